// The material-type chooser of the material editor: the built-in material a new material is
// based on, offered by the configured machine's level.
#pragma once

#include <QDialog>

#include <cstdint>

class CTAVDBMaterialType : public QDialog {
    Q_OBJECT
public:
    enum ControlId : int { kLightMetalLabel = 1269, kOk = 1, kCancel = 2 };
    /// Radio buttons and the material type each one chooses, in the dialog's order.
    struct Choice {
        int id;
        std::int32_t type;
        const char* text;
    };
    static const Choice kChoices[7];

    explicit CTAVDBMaterialType(QWidget* parent = nullptr);

    /// Offers the types the machine level allows and disables OK until one is chosen.
    void OnInitDialog();
    /// OnInitDialog, then the modal run; the result (IDOK, IDCANCEL).
    int DoModal();

    std::int32_t m_nMaterialType = -1;
    std::int32_t m_nMachineLevel = 100;
};
