// A report list whose chosen columns are edited in place with a drop-down list of choices the
// parent supplies. One in-place combo serves the whole program; it is shown over the cell being
// edited and reports the end of the edit once, with the row and column.
#pragma once

#include <QComboBox>
#include <QStringList>
#include <QTreeWidget>

#include <cstdint>
#include <vector>

class CComboListCtrl;

/// The in-place combo: shown over one cell at a time. Escape ends the edit with the cell's
/// previous text; Enter, closing the drop-down and a click elsewhere end it with the current
/// text.
class CInPlaceCombo : public QComboBox {
    Q_OBJECT
public:
    /// The one instance (made when there is none).
    static CInPlaceCombo* GetInstance();
    /// Destroys the instance.
    static void DeleteInstance();

    /// Starts an edit of cell (`item`, `column`) of `list` in `rect` (viewport coordinates): the
    /// choices replace the entries, the previous text is the choice at `selection` (when not -1)
    /// or else `defaultText` (when not empty), and the entry at `selection` is selected. The
    /// combo takes the list's font and the keyboard focus.
    bool ShowComboCtrl(const QRect& rect, CComboListCtrl* list, int item, int column, const QStringList& choices,
                       const QString& defaultText, int selection);

    [[nodiscard]] int item() const { return m_nItem; }
    [[nodiscard]] int column() const { return m_nColumn; }
    [[nodiscard]] const QString& previousText() const { return m_strPreviousText; }
    /// Whether an edit is under way.
    [[nodiscard]] bool isEditing() const { return m_bEditing; }

    /// Ends the edit: reports it to the list once and hides the combo.
    void EndEdit();

    void hidePopup() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    explicit CInPlaceCombo(QWidget* parent);
    void focusList();

    CComboListCtrl* m_pList = nullptr;
    int m_nItem = -1;
    int m_nColumn = -1;
    bool m_bCancelled = false;
    bool m_bEditing = false;
    QString m_strPreviousText;
    QStringList m_choices;
};

/// The list: a report view whose combo columns open the in-place combo on a click into a
/// focused row. The Windows notifications are signals with the same values.
class CComboListCtrl : public QTreeWidget {
    Q_OBJECT
public:
    /// The smallest column width that may open the combo.
    static constexpr int kMinComboColumnWidth = 10;

    explicit CComboListCtrl(QWidget* parent = nullptr);
    ~CComboListCtrl() override;

    /// Adds the column to the combo columns (once), or removes it.
    void SetComboColumn(int column, bool enable);
    [[nodiscard]] bool IsComboColumn(int column) const;

    /// The cell under `point` (viewport coordinates); false on empty space.
    bool HitTestEx(const QPoint& point, int& item, int& column) const;
    /// Opens the combo over the cell; null when the column does not exist or is narrower than
    /// kMinComboColumnWidth.
    CInPlaceCombo* ShowInPlaceCombo(int item, int column, const QStringList& choices, const QString& defaultText,
                                    int selection);
    /// Scrolls so that `column` is visible and narrows `rect` to it.
    void ScrollToColumn(int column, QRect& rect);

    /// The row `item`'s text in `column` ("" when there is none).
    [[nodiscard]] QString cellText(int item, int column) const;

Q_SIGNALS:
    /// The parent fills `choices` for the cell, in drop-down order.
    void choicesRequested(int item, int column, QStringList* choices);
    /// A cell edit ended: the selected entry (-1 none) and the text to store (the previous text
    /// when the edit was cancelled).
    void comboEditEnded(int item, int column, int selectedIndex, const QString& text, bool cancelled);
    /// A label edit of the list itself ended; the item already holds the text.
    void labelEditEnded(int item, int column, const QString& text);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;

private:
    friend class CInPlaceCombo;
    void reportComboEdit(int item, int column, int selectedIndex, const QString& text, bool cancelled);
    void commitData(QWidget* editor) override;

    std::vector<int> m_comboColumns;
    std::vector<int> m_readOnlyColumns;
};
