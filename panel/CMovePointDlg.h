// Move the tool tip to Specified Point: moves the tool to typed coordinates (machine or user)
// or by a typed distance, in the panel's unit, each move sent at once; stays open for more.
#pragma once

#include <QDialog>

class CExprEdit;
class CPanelDlg;

/// The checks of the dialog's number fields: a number in the first seven characters, within
/// bounds given in mm and compared in the field's unit.
class CPropertyPageDlg : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

    /// Reads `edit` (its first seven characters): blanks and tabs around one number and nothing
    /// else; zero only when written with a leading "0". False after message 3100, with the focus
    /// back in the field.
    bool exchangeValue(CExprEdit* edit, double& value);
    /// Checks `value` against `lowerMm` .. `upperMm` converted to the unit. False after message
    /// 3101 naming the bounds, with the focus back in `edit`.
    bool checkRange(CExprEdit* edit, double value, double lowerMm, double upperMm);

    /// 0 mm, 1 inch, 2 step.
    int unit_ = 0;
    /// Set by Escape, so that a field losing the focus then is not checked.
    bool cancelPressed_ = false;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    /// Shows message `id`; the panel's message service.
    virtual void message(int id, const std::string& first = {}, const std::string& second = {}) = 0;
};

class CMovePointDlg : public CPropertyPageDlg {
    Q_OBJECT
public:
    enum ControlId {
        IDC_COORDINATES_MODE = 1012,
        IDC_RELATIVE_MODE = 1013,
        IDC_EDIT_X = 1015,
        IDC_EDIT_Y = 1017,
        IDC_EDIT_Z = 1019,
        IDC_MOVE = 1022,
        IDC_COORDINATES = 1026,
        IDC_UNIT_X = 1030,
        IDC_UNIT_Y = 1033,
        IDC_UNIT_Z = 1036,
    };

    CMovePointDlg(CPanelDlg& panel, QWidget* parent = nullptr);

    /// Reads and checks the three fields; on success writes them back with the precision.
    bool exchangeAndValidate();
    /// "Move": the typed point or distance becomes the tool position and is sent.
    void onMove();
    /// True once "Move" was pressed.
    [[nodiscard]] bool moved() const { return moved_; }
    [[nodiscard]] double entered(int axis) const { return entered_[axis]; }
    [[nodiscard]] int mode() const { return mode_; }
    void setMode(int mode);

protected:
    void message(int id, const std::string& first, const std::string& second) override;

private:
    void showValues();
    [[nodiscard]] double baseMm(int axis) const;

    CPanelDlg& panel_;
    int coordinateSystem_ = 0;
    int precision_ = 3;
    int mode_ = 0;
    int position_[3] = {};
    int stepsPerMm_[3] = {};
    int origin_[3] = {};
    int areaMin_[3] = {};
    int areaMax_[3] = {};
    double areaMinMm_[3] = {};
    double areaMaxMm_[3] = {};
    double entered_[3] = {};
    bool moved_ = false;
    CExprEdit* edits_[3] = {};
};
