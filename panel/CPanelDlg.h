// The panel's main dialog: position display, jog pad, spindle, speed and step choice, reference
// points and moves to them, and the doors to the other dialogs. The machine reports nothing
// back, so the panel keeps its own idea of the tool position in machine steps, valid from a
// confirmed Return to Origin on.
#pragma once

#include <QDialog>

#include <string>

class CPanelApp;
class PanelHandOverReceiver;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;

class CPanelDlg : public QDialog {
    Q_OBJECT
public:
    enum ControlId {
        IDOK = 1,
        IDC_STEP_1 = 1001,
        IDC_STEP_10 = 1002,
        IDC_STEP_100 = 1003,
        IDC_SELECT_MACHINE = 1006,
        IDC_RETURN_ORIGIN = 1007,
        IDC_OUTPUT = 1008,
        IDC_LOW_SPEED = 1010,
        IDC_HIGH_SPEED = 1011,
        IDC_JOG_FIRST = 1013, // 1013 to 1022: "-X", "+X", "+Y", "-Y", "+Z", "-Z", "+X+Y", "+X-Y", "-X-Y", "-X+Y"
        IDC_POS_X = 1029,
        IDC_UNIT_X = 1030,
        IDC_POS_Y = 1032,
        IDC_UNIT_Y = 1033,
        IDC_POS_Z = 1035,
        IDC_UNIT_Z = 1036,
        IDC_UNIT = 1037,
        IDC_COORDINATES = 1038,
        IDC_MOVE_TARGET = 1043,
        IDC_TO = 1044,
        IDC_MOVE = 1045,
        IDC_REFERENCE_GROUP = 1047,
        IDC_SET_TARGET = 1049,
        IDC_SET = 1055,
        IDC_SPINDLE = 1059,
    };
    /// The jog directions, in the order the pad is searched.
    enum Jog { PlusX, MinusX, PlusY, MinusY, PlusZ, MinusZ, PlusXPlusY, PlusXMinusY, MinusXPlusY, MinusXMinusY };
    /// Pad pictures: 0 normal, 12 disabled, else the pressed direction's code.
    static constexpr int kPadNormal = 0;
    static constexpr int kPadDisabled = 12;

    explicit CPanelDlg(CPanelApp& app, QWidget* parent = nullptr);
    ~CPanelDlg() override;

    // What the other dialogs and the application read and change.
    [[nodiscard]] int position(int axis) const { return position_[axis]; }
    [[nodiscard]] int previous(int axis) const { return previous_[axis]; }
    [[nodiscard]] int origin(int axis) const { return origin_[axis]; }
    [[nodiscard]] int stepsPerMm(int axis) const { return stepsPerMm_[axis]; }
    [[nodiscard]] int areaMin(int axis) const { return areaMin_[axis]; }
    [[nodiscard]] int areaMax(int axis) const { return areaMax_[axis]; }
    [[nodiscard]] int unit() const { return unit_; }
    [[nodiscard]] int coordinateSystem() const { return coordinateSystem_; }
    [[nodiscard]] int modelId() const { return modelId_; }
    [[nodiscard]] const std::string& printerName() const { return printerName_; }
    [[nodiscard]] bool initialised() const { return initialised_; }
    [[nodiscard]] bool afterOutput() const { return afterOutput_; }
    [[nodiscard]] bool pending() const { return pending_; }
    [[nodiscard]] bool spindleOn() const { return spindleOn_; }
    [[nodiscard]] double speed() const { return speed_; }
    [[nodiscard]] int padPicture() const { return padPicture_; }
    [[nodiscard]] CPanelApp& app() { return app_; }

    /// Stores a new tool position (each axis keeps its old value as previous), shows it and
    /// sends it as a target move; on a failed send the position and the previous one are put
    /// back, as the machine did not move. The send's result.
    bool moveTo(const int target[3]);
    /// Shows the position in the current unit and coordinate system.
    void refreshDisplay();
    /// The text shown for `steps` in the panel's unit ("%d", value / 1016 with four decimals,
    /// value / 40 with three).
    [[nodiscard]] static QString formatPosition(int steps, int unit);

    /// One press on the jog pad.
    void jog(Jog direction);
    /// The end of a press on the pad.
    void releaseJog();

    /// Takes a path handed over by the main program into the pending list.
    void receiveFile(const std::string& path);

private:
    void build();
    void resetState();
    void applyProfile();
    void setPad(int picture);
    void enableControls(bool enable);
    void setPositionAxis(int axis, int value);
    /// Sends the current position as a jog (true) or target move (false); message 3002 on
    /// failure.
    bool send(bool jog);
    void afterOutputMove();

    void onSpindle();
    void onUnit(int index);
    void onCoordinates(int index);
    void onSet();
    void onMove();
    void onReturnOrigin();
    void onSelectMachine();
    void onOutput();
    void onAbout();

    CPanelApp& app_;
    bool initialised_ = false;
    bool afterOutput_ = false;
    int position_[3] = {0, 0, 0};
    int previous_[3] = {0, 0, 0};
    int origin_[3] = {0, 0, 0};
    bool originSet_[3] = {false, false, false};
    int stepsPerMm_[3] = {40, 40, 40};
    int areaMin_[3] = {0, 0, 0};
    int areaMax_[3] = {0, 0, 0};
    int stepChoice_ = 2;
    double speed_ = 15.0;
    bool spindleOn_ = false;
    bool liftAllowed_ = true;
    bool skipZRaise_ = true;
    int coordinateSystem_ = 0;
    int unit_ = 0;
    int modelId_ = 11;
    std::string printerName_;
    bool pending_ = false;
    int padPicture_ = kPadDisabled;

    QLabel* positionLabels_[3] = {};
    QLabel* unitLabels_[3] = {};
    QPushButton* jogButtons_[10] = {};
    PanelHandOverReceiver* receiver_ = nullptr;
};
