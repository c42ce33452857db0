// The modeless view-point dialog: fast mode (no drawing) and the four buttons that tilt and turn
// the view by 5 degrees.
#pragma once

#include <QDialog>

struct DrawingSwitch;

class CViewPointDlg : public QDialog {
    Q_OBJECT
public:
    enum ControlId { IDC_FAST = 1000, IDC_UP = 1005, IDC_DOWN = 1006, IDC_LEFT = 1007, IDC_RIGHT = 1008 };

    CViewPointDlg(DrawingSwitch& drawing, QWidget* parent = nullptr);
    /// Shows the view-point flag in the check box (the frame calls it when minimised).
    void showFlag();

private:
    void step(double tiltDeg, double turnDeg);

    DrawingSwitch& drawing_;
};
