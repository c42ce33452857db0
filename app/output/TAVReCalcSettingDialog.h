// The question the "4th" step asks when grooves or holes may have stayed uncut because the tool
// is too thick: recalculate with a thinner tool, read about it, or leave things as they are.
// While the dialog exists, drops and open requests of other instances are refused.
#pragma once

#include <QDialog>

class TAVReCalcSettingDialog : public QDialog {
    Q_OBJECT
public:
    enum ControlId {
        kIdOk = 1,
        kIdCancel = 2,
        kIdDetails = 1363,
        kIdMessage = 1364,
        kIdIcon = 1365,
    };

    explicit TAVReCalcSettingDialog(QWidget* parent = nullptr);
    ~TAVReCalcSettingDialog() override;
    TAVReCalcSettingDialog(const TAVReCalcSettingDialog&) = delete;
    TAVReCalcSettingDialog& operator=(const TAVReCalcSettingDialog&) = delete;

    /// The details button: the dialog ends with IDCANCEL and the details flag set.
    void OnDetails();
    /// Cancel, Escape and the close box: IDCANCEL, details flag cleared.
    void reject() override;

    /// Whether the dialog ended by the details button.
    [[nodiscard]] bool WantsDetails() const { return m_bDetails; }

private:
    bool m_bDetails = false;
};
