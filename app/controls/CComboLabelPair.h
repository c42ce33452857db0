// A combo box and a static text of a dialog that take turns, so that a choice can be shown
// read-only as plain text.
#pragma once

#include <QString>

class QComboBox;
class QLabel;
class QWidget;

class CComboLabelPair {
public:
    /// Takes the dialog's two controls by id and hides the static until SetEditable(false).
    void Init(QWidget* dialog, int comboId, int staticId);
    /// True hides the static and shows the combo; false copies the combo's text into the static,
    /// hides the combo and shows the static.
    void SetEditable(bool editable);
    /// The combo's own operations, whichever of the two is shown.
    void ResetContent();
    void AddString(const QString& text);
    void SetCurSel(int index);
    [[nodiscard]] int GetCurSel() const;

private:
    [[nodiscard]] QComboBox* combo() const;
    [[nodiscard]] QLabel* label() const;

    QWidget* m_pDialog = nullptr;
    int m_nComboId = 0;
    int m_nStaticId = 0;
};
