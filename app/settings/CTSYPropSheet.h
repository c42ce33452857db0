// The property sheet of the settings dialogs: pages on a stacked widget, shown either as tabs
// (OK, Cancel, Apply) or as a wizard (Back, Next, Finish, Cancel, set by the pages). Pages can be
// added and removed while the sheet is shown; only pages that were activated apply, in sheet
// order. The sheet and its pages use one dialog font that holds the Japanese texts.
#pragma once

#include "app/gui/Page.h"

#include <QDialog>
#include <QString>

#include <vector>

class QPushButton;
class QStackedWidget;
class QTabBar;
class CTSYPropSheet;

/// A page of a CTSYPropSheet: the page base plus the wizard moves.
class CPropertyPage : public gui::Page {
    Q_OBJECT
public:
    /// Answers of the wizard moves: the default move, stay on the page, or a page index (>= 0).
    static constexpr int kDefaultMove = -1;
    static constexpr int kStay = -2;

    explicit CPropertyPage(const QString& caption, QWidget* parent = nullptr);

    [[nodiscard]] const QString& Caption() const { return m_caption; }
    /// The sheet the page is in, or null.
    [[nodiscard]] CTSYPropSheet* Sheet() const { return m_pSheet; }

    virtual int OnWizardBack() { return kDefaultMove; }
    virtual int OnWizardNext() { return kDefaultMove; }
    /// True lets the sheet close with the Finish result.
    virtual bool OnWizardFinish() { return true; }
    /// The Cancel button was pressed and the sheet closes.
    virtual void OnReset() { }

    /// Marks the page changed (the sheet's Apply button follows).
    void SetModified(bool changed = true);
    [[nodiscard]] bool IsModified() const { return m_bModified; }

private:
    friend class CTSYPropSheet;
    QString m_caption;
    CTSYPropSheet* m_pSheet = nullptr;
    bool m_bModified = false;
};

class CTSYPropSheet : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Tabs, Wizard };
    /// Wizard buttons.
    enum WizardButton : unsigned { PSWIZB_BACK = 1, PSWIZB_NEXT = 2, PSWIZB_FINISH = 4, PSWIZB_DISABLEDFINISH = 8 };
    /// The result of Finish.
    static constexpr int ID_WIZFINISH = 12325;

    CTSYPropSheet(const QString& caption, Mode mode, QWidget* parent = nullptr, int firstPage = 0);
    ~CTSYPropSheet() override;

    /// The font of the sheet and every page: one face that holds the Japanese texts.
    [[nodiscard]] static QFont DialogFont();

    /// Adds `page` (the sheet owns it from now on). On a shown sheet it becomes usable at once.
    void AddPage(CPropertyPage* page);
    /// Takes page `index` out of the sheet without deleting it (the caller owns it again). The
    /// active page cannot be removed unless another one can be activated.
    void RemovePage(int index);
    [[nodiscard]] int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    [[nodiscard]] CPropertyPage* GetPage(int index) const;
    [[nodiscard]] int GetPageIndex(const CPropertyPage* page) const;
    [[nodiscard]] int GetActiveIndex() const { return m_active; }
    [[nodiscard]] CPropertyPage* GetActivePage() const { return GetPage(m_active); }

    /// Leaves the active page (which may refuse) and activates page `index` (which may refuse:
    /// the sheet then stays where it was). True when `index` is active afterwards.
    bool SetActivePage(int index);
    /// Activates the first page when the sheet has none active yet.
    void Start();

    void SetWizardButtons(unsigned buttons);
    [[nodiscard]] unsigned WizardButtons() const { return m_wizardButtons; }
    /// The Cancel button (its text and state are the pages' to set).
    [[nodiscard]] QPushButton* CancelButton() const { return m_pCancel; }
    [[nodiscard]] QPushButton* OkButton() const { return m_pOk; }
    [[nodiscard]] QPushButton* NextButton() const { return m_pNext; }
    [[nodiscard]] QPushButton* FinishButton() const { return m_pFinish; }

    // The buttons' actions, as a click runs them.
    void PressBack();
    void PressNext();
    void PressFinish();
    void PressCancel();
    void PressOk();
    /// Applies every activated page in sheet order; false when one refused (it is then shown).
    bool PressApply();

    /// Called when a page's changed state moves.
    void PageModified();

    /// Starts the first page before the sheet takes its size, so that the size fits what the
    /// page shows.
    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void wizardMove(int answer, int step);
    void refreshButtons();
    /// Grows the shown sheet to the height its active page needs at the sheet's width (wrapped
    /// texts take more lines when a page sets a longer one).
    void fitActivePage();

    struct Entry {
        CPropertyPage* page = nullptr;
        bool initialised = false;
        bool activated = false;
    };
    std::vector<Entry> m_pages;
    Mode m_mode;
    int m_firstPage;
    int m_active = -1;
    /// The Escape being pressed came while a list was open: it closes the list only.
    bool m_bEscapeInPopup = false;
    unsigned m_wizardButtons = PSWIZB_NEXT;
    QStackedWidget* m_pStack;
    QTabBar* m_pTabs = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
    QPushButton* m_pApply = nullptr;
    QPushButton* m_pBack = nullptr;
    QPushButton* m_pNext = nullptr;
    QPushButton* m_pFinish = nullptr;
};
