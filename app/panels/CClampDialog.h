// The clamp-type questions of the jewellery models while a model is imported, in their least
// form until the clamp choices are built: the model-centre-as-origin check box (1250), OK and
// Cancel. The no-shift choice is the inverse of the check box.
#pragma once

#include <QDialog>

class QCheckBox;

namespace gui {
class FileService;
}

class CClampDialog : public QDialog {
    Q_OBJECT
public:
    enum ControlId { kIdCentreOrigin = 1250 };

    /// `caption` names the model; the check box starts checked exactly when `noShift` is off.
    CClampDialog(const QString& caption, bool noShift, QWidget* parent = nullptr);
    ~CClampDialog() override;

    [[nodiscard]] bool NoShift() const;
    [[nodiscard]] QCheckBox* CentreOrigin() const { return m_pCentre; }

    /// Runs the dialog of machine `machineId` (9 and 10: Willow, else Hawthorn) through `files`;
    /// true and the no-shift choice on OK.
    static bool Ask(gui::FileService& files, QWidget* parent, int machineId, bool& noShift);

private:
    QCheckBox* m_pCentre;
};

/// Machines 9 and 10.
class CWillowClamp : public CClampDialog {
    Q_OBJECT
public:
    explicit CWillowClamp(bool noShift, QWidget* parent = nullptr)
        : CClampDialog("Willow クランプ選択", noShift, parent) {}
};

/// Machine 11.
class CHawthornClamp : public CClampDialog {
    Q_OBJECT
public:
    explicit CHawthornClamp(bool noShift, QWidget* parent = nullptr)
        : CClampDialog("Hawthorn クランプ選択", noShift, parent) {}
};
