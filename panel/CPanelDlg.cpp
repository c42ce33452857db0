/*
 * Drives the machine by hand: button presses become new positions in steps, and each is sent to
 * the printer queue as a CMachineJob. The position is dead reckoning, kept here and never read
 * back, so a failed send must restore it. The state moves in stages: after resetState() nearly
 * everything is disabled, onReturnOrigin() sets zero and enables the controls, and a finished
 * output blocks jogging until a move by position or a new origin return. refreshDisplay() also
 * derives a job flag, so it runs between changing the position and send().
 */
#include "panel/CPanelDlg.h"

#include "panel/CAboutDlg.h"
#include "panel/CMachineJob.h"
#include "panel/CMachineProfile.h"
#include "panel/CMovePointDlg.h"
#include "panel/COutputDlg.h"
#include "panel/CPanelApp.h"
#include "panel/CReturnOriginDlg.h"
#include "panel/CSelectMachineDlg.h"
#include "panel/PanelHandOverReceiver.h"
#include "panel/PanelUiText.h"

#include "app/gui/ControlMap.h"
#include "app/gui/DialogResult.h"
#include "app/gui/FileService.h"
#include "app/gui/MessageService.h"

#include "platform/CNumber.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include <tuple>

#include <exception>

namespace {

constexpr int kIdsOutputFailed = 3002;
constexpr int kIdsNoOrigin = 3102;
constexpr int kIdsVersion = 4000;
constexpr int kIdsCoordinateFont = 402;
constexpr double kLowSpeed = 7.0;
constexpr double kHighSpeed = 15.0;
constexpr int kPositionIds[3] = {CPanelDlg::IDC_POS_X, CPanelDlg::IDC_POS_Y, CPanelDlg::IDC_POS_Z};
constexpr int kUnitIds[3] = {CPanelDlg::IDC_UNIT_X, CPanelDlg::IDC_UNIT_Y, CPanelDlg::IDC_UNIT_Z};

/// The jog pad in search order: button id, direction per axis, picture code while pressed.
struct JogKey {
    int id;
    const char* text;
    int direction[3];
    // setPad() compares this code for equality to find the button to draw pressed, so each button
    // needs its own value, different from kPadDisabled.
    int picture;
    int row;
    int column;
};
// build() casts an entry's index to Jog and jog() uses that value to find the entry again, so the
// order here and the Jog enum belong together. The ids cannot serve as an index: 1014 stands
// before 1013, and 1022 before 1021.
constexpr JogKey kJogKeys[10] = {
    {1014, "+X", {1, 0, 0}, 1, 1, 2},      {1013, "-X", {-1, 0, 0}, 2, 1, 0},    {1015, "+Y", {0, 1, 0}, 4, 0, 1},
    {1016, "-Y", {0, -1, 0}, 8, 2, 1},     {1017, "+Z", {0, 0, 1}, 16, 0, 4},    {1018, "-Z", {0, 0, -1}, 17, 2, 4},
    {1019, "+X+Y", {1, 1, 0}, 32, 0, 2},   {1020, "+X-Y", {1, -1, 0}, 33, 2, 2}, {1022, "-X+Y", {-1, 1, 0}, 34, 0, 0},
    {1021, "-X-Y", {-1, -1, 0}, 35, 2, 0},
};
// Indexed by stepChoice_, so the order must match the step radio buttons made in build().
constexpr int kStepSizes[3] = {1, 10, 100};

QString text(int id)
{
    return QString::fromStdString(PanelText(id));
}

// Hands the widget back so that it can be created, numbered and added to a layout in one
// expression; gui::control() later finds it by this id.
template <typename T> T* withId(T* widget, int id)
{
    gui::setControlId(widget, id);
    return widget;
}

} // namespace

// The order matters: build() makes the widgets that resetState() looks up, resetState() reads
// printerName_ to decide about the origin button, and applyProfile() needs modelId_. The receiver
// comes last because its callback works on this finished object.
CPanelDlg::CPanelDlg(CPanelApp& app, QWidget* parent) : QDialog(parent), app_(app)
{
    setWindowTitle(PanelUiText("Velmor Alder Panel", "Velmor Alder 操作パネル"));
    unit_ = app_.settings.unit;
    modelId_ = app_.settings.modelId;
    printerName_ = app_.settings.printerName;
    build();
    resetState();
    applyProfile();
    refreshDisplay();
    // The main program's dialogs open centred over its window with their buttons at their lower
    // right, among them the output wizard that starts the panel: the panel opens in the upper
    // left corner of the screen's free area, clear of them.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().topLeft());
    // From here on the main program may hand files over.
    receiver_ = new PanelHandOverReceiver([this](const std::string& path) { receiveFile(path); }, this);
    (void)receiver_->listen();
}

// The receiver is also a Qt child, but the base class would delete it only after this class's
// members are gone, while its callback still writes to them.
CPanelDlg::~CPanelDlg()
{
    delete receiver_; // no more hand-overs while the dialog goes
    receiver_ = nullptr;
    // Still set when no output has ended with OK since the last hand-over.
    if (pending_)
        COutputDlg::discardPending(*this);
}

void CPanelDlg::build()
{
    auto* layout = new QVBoxLayout(this);

    auto* display = new QGridLayout;
    const char* axisNames[3] = {"X", "Y", "Z"};
    for (int axis = 0; axis < 3; ++axis) {
        // The axis captions get the ids 1028, 1031 and 1034.
        display->addWidget(withId(new QLabel(QString::fromLatin1(axisNames[axis]), this), 1028 + 3 * axis), axis, 0);
        positionLabels_[axis] = withId(new QLabel(this), kPositionIds[axis]);
        positionLabels_[axis]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        positionLabels_[axis]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        positionLabels_[axis]->setMinimumWidth(140);
        display->addWidget(positionLabels_[axis], axis, 1);
        unitLabels_[axis] = withId(new QLabel(text(1100), this), kUnitIds[axis]);
        display->addWidget(unitLabels_[axis], axis, 2);
    }
    auto* coordinates = withId(new QComboBox(this), IDC_COORDINATES);
    coordinates->addItems({text(1200), text(1201)});
    display->addWidget(coordinates, 0, 3);
    auto* units = withId(new QComboBox(this), IDC_UNIT);
    // The item index is the unit_ value itself: it selects the case in formatPosition() and, added
    // to 1100, the label text beside each position.
    units->addItems({text(1110), text(1111), text(1112)});
    display->addWidget(units, 1, 3);
    auto* spindle = withId(new QPushButton(PanelUiText("Spindle", "スピンドル"), this), IDC_SPINDLE);
    // The button keeps no state of its own; spindleOn_ alone says whether the spindle is on.
    spindle->setCheckable(false);
    display->addWidget(spindle, 2, 3);
    layout->addLayout(display);

    auto* middle = new QHBoxLayout;
    auto* pad = new QGridLayout;
    for (int i = 0; i < 10; ++i) {
        const JogKey& key = kJogKeys[i];
        jogButtons_[i] = withId(new QPushButton(QString::fromLatin1(key.text), this), key.id);
        jogButtons_[i]->setFixedSize(52, 40);
        pad->addWidget(jogButtons_[i], key.row, key.column);
        const auto direction = static_cast<Jog>(i);
        // The move goes out on the press, one per press however long the button is held; the
        // release only restores the pad's look.
        connect(jogButtons_[i], &QPushButton::pressed, this, [this, direction] { jog(direction); });
        connect(jogButtons_[i], &QPushButton::released, this, [this] { releaseJog(); });
    }
    middle->addLayout(pad);
    auto* choices = new QVBoxLayout;
    const std::tuple<int, const char*, const char*> steps[] = {{IDC_STEP_1, "1step", "1ステップ"},
                                                               {IDC_STEP_10, "10steps", "10ステップ"},
                                                               {IDC_STEP_100, "100steps", "100ステップ"}};
    auto* stepGroup = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        const auto& [id, english, japanese] = steps[i];
        auto* radio = withId(new QRadioButton(PanelUiText(english, japanese), this), id);
        stepGroup->addButton(radio);
        choices->addWidget(radio);
        // clicked comes from the user and not from setChecked(), so resetState() has to set
        // stepChoice_ and speed_ itself beside the radio buttons.
        connect(radio, &QRadioButton::clicked, this, [this, i] { stepChoice_ = i; });
    }
    auto* speedGroup = new QButtonGroup(this);
    auto* low = withId(new QRadioButton(PanelUiText("Low Speed", "低速"), this), IDC_LOW_SPEED);
    auto* high = withId(new QRadioButton(PanelUiText("High Speed", "高速"), this), IDC_HIGH_SPEED);
    speedGroup->addButton(low);
    speedGroup->addButton(high);
    choices->addWidget(low);
    choices->addWidget(high);
    connect(low, &QRadioButton::clicked, this, [this] { speed_ = kLowSpeed; });
    connect(high, &QRadioButton::clicked, this, [this] { speed_ = kHighSpeed; });
    middle->addLayout(choices);
    layout->addLayout(middle);

    auto* moveRow = new QHBoxLayout;
    auto* moveTarget = withId(new QComboBox(this), IDC_MOVE_TARGET);
    // onMove() decides by index: 0 to 4 stand for the same axis choices as in the Set list below,
    // and the additional entry 5 opens the move-to-point dialog.
    moveTarget->addItems({text(1120), text(1121), text(1122), text(1123), text(1124), text(1125)});
    moveRow->addWidget(withId(new QLabel(PanelUiText("To", "移動先"), this), IDC_TO));
    moveRow->addWidget(moveTarget);
    moveRow->addWidget(withId(new QPushButton(PanelUiText("Move", "移動"), this), IDC_MOVE));
    layout->addLayout(moveRow);

    auto* reference =
        withId(new QGroupBox(PanelUiText("Reference-Point Settings", "原点の設定"), this), IDC_REFERENCE_GROUP);
    auto* referenceRow = new QHBoxLayout(reference);
    auto* setTarget = withId(new QComboBox(reference), IDC_SET_TARGET);
    setTarget->addItems({text(1120), text(1121), text(1122), text(1123), text(1124)});
    referenceRow->addWidget(withId(new QLabel(PanelUiText("Set the", "現在の位置を"), reference), 1048));
    referenceRow->addWidget(setTarget);
    referenceRow->addWidget(withId(new QLabel(PanelUiText("here", "に"), reference), 1050));
    referenceRow->addWidget(withId(new QPushButton(PanelUiText("Set", "設定"), reference), IDC_SET));
    layout->addWidget(reference);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(
        withId(new QPushButton(PanelUiText("Select Machine...", "機種の選択..."), this), IDC_SELECT_MACHINE));
    buttons->addWidget(
        withId(new QPushButton(PanelUiText("Return to origin...", "原点復帰..."), this), IDC_RETURN_ORIGIN));
    buttons->addWidget(withId(new QPushButton(PanelUiText("Output...", "出力..."), this), IDC_OUTPUT));
    buttons->addWidget(withId(new QPushButton(PanelUiText("Close", "閉じる"), this), IDOK));
    layout->addLayout(buttons);

    connect(spindle, &QPushButton::clicked, this, &CPanelDlg::onSpindle);
    // activated is emitted for a user's choice and not for setCurrentIndex(), so resetState() can
    // set both lists without running these handlers.
    connect(units, &QComboBox::activated, this, &CPanelDlg::onUnit);
    connect(coordinates, &QComboBox::activated, this, &CPanelDlg::onCoordinates);
    connect(gui::control<QPushButton>(this, IDC_SET), &QPushButton::clicked, this, &CPanelDlg::onSet);
    connect(gui::control<QPushButton>(this, IDC_MOVE), &QPushButton::clicked, this, &CPanelDlg::onMove);
    connect(gui::control<QPushButton>(this, IDC_RETURN_ORIGIN), &QPushButton::clicked, this,
            &CPanelDlg::onReturnOrigin);
    connect(gui::control<QPushButton>(this, IDC_SELECT_MACHINE), &QPushButton::clicked, this,
            &CPanelDlg::onSelectMachine);
    connect(gui::control<QPushButton>(this, IDC_OUTPUT), &QPushButton::clicked, this, &CPanelDlg::onOutput);
    // Ends with OK, the result on which CPanelApp::run() takes over unit, model and printer.
    connect(gui::control<QPushButton>(this, IDOK), &QPushButton::clicked, this, [this] { done(gui::IDOK); });

    // The version box, where the system menu had it.
    if (!PanelText(kIdsVersion).empty()) {
        auto* about = new QAction(text(kIdsVersion), this);
        connect(about, &QAction::triggered, this, &CPanelDlg::onAbout);
        addAction(about);
        setContextMenuPolicy(Qt::ActionsContextMenu);
    }
}

// Returns to the state before the first origin return, at construction and when another model is
// chosen. The members and the widgets showing them are set together, because setting the widgets
// from code does not run the handlers that would update the members.
void CPanelDlg::resetState()
{
    initialised_ = false;
    afterOutput_ = false;
    for (int axis = 0; axis < 3; ++axis) {
        position_[axis] = previous_[axis] = origin_[axis] = 0;
        originSet_[axis] = false;
    }
    // Index 2 is 100 steps, the same choice the loop below checks.
    stepChoice_ = 2;
    speed_ = kHighSpeed;
    spindleOn_ = false;
    liftAllowed_ = true;
    skipZRaise_ = true;
    coordinateSystem_ = 0;
    unit_ = app_.settings.unit;
    for (int i = 0; i < 3; ++i)
        gui::control<QRadioButton>(this, IDC_STEP_1 + i)->setChecked(i == 2);
    gui::control<QRadioButton>(this, IDC_HIGH_SPEED)->setChecked(true);
    gui::control<QComboBox>(this, IDC_COORDINATES)->setCurrentIndex(0);
    // A stored unit outside 0 to 2 shows as entry 0, which agrees with the default case of
    // formatPosition(). Without the test, a value such as 7 would select no entry and ask for
    // label text 1107.
    gui::control<QComboBox>(this, IDC_UNIT)->setCurrentIndex(unit_ >= 0 && unit_ <= 2 ? unit_ : 0);
    gui::control<QComboBox>(this, IDC_MOVE_TARGET)->setCurrentIndex(0);
    gui::control<QComboBox>(this, IDC_SET_TARGET)->setCurrentIndex(0);
    for (int axis = 0; axis < 3; ++axis)
        unitLabels_[axis]->setText(text(1100 + (unit_ >= 0 && unit_ <= 2 ? unit_ : 0)));
    enableControls(false);
    // Kept out of enableControls() because this button is the way to get the others enabled; it
    // needs just a printer to send to.
    gui::control<QPushButton>(this, IDC_RETURN_ORIGIN)->setEnabled(!printerName_.empty());
    setPad(kPadDisabled);
}

// Covers the controls that need a known position. The jog buttons follow setPad() instead, while
// Select Machine and Close stay usable throughout.
void CPanelDlg::enableControls(bool enable)
{
    for (const int id : {IDC_COORDINATES, IDC_UNIT, IDC_MOVE_TARGET, IDC_SET_TARGET})
        gui::control<QComboBox>(this, id)->setEnabled(enable);
    gui::control<QGroupBox>(this, IDC_REFERENCE_GROUP)->setEnabled(enable);
    for (const int id : {IDC_STEP_1, IDC_STEP_10, IDC_STEP_100, IDC_LOW_SPEED, IDC_HIGH_SPEED})
        gui::control<QRadioButton>(this, id)->setEnabled(enable);
    for (const int id : {IDC_SPINDLE, IDC_MOVE, IDC_SET, IDC_OUTPUT})
        gui::control<QPushButton>(this, id)->setEnabled(enable);
}

// Copies the limits of the profile for modelId_, so it must run again after each change of that
// id.
void CPanelDlg::applyProfile()
{
    // A default-built profile supplies the limits when the list has none for modelId_, so the
    // three arrays are filled in either case.
    CMachineProfile fallback;
    const CMachineProfile* profile = app_.profiles().find(modelId_);
    const ProfileLimits limits = profileLimits(profile != nullptr ? *profile : fallback);
    for (int axis = 0; axis < 3; ++axis) {
        stepsPerMm_[axis] = limits.stepsPerMm[axis];
        areaMin_[axis] = limits.areaMin[axis];
        areaMax_[axis] = limits.areaMax[axis];
    }
}

// Sets the look of the whole pad at once. With picture 4 all ten buttons are enabled and +Y is
// drawn down; kPadDisabled turns them all off. setDown() emits no pressed or released signal, so
// this does not start another jog.
void CPanelDlg::setPad(int picture)
{
    padPicture_ = picture;
    for (int i = 0; i < 10; ++i) {
        jogButtons_[i]->setEnabled(picture != kPadDisabled);
        jogButtons_[i]->setDown(kJogKeys[i].picture == picture);
    }
}

// Positions stay whole steps everywhere; units exist only in this text. For example, 1016 steps
// read "25.400" in unit 0, "1.0000" in unit 1 and "1016" in unit 2. The divisors are floating
// point, so fractions of a unit are kept.
QString CPanelDlg::formatPosition(int steps, int unit)
{
    switch (unit) {
    case 2:
        return QString::fromStdString(platform::formatC("%d", steps));
    case 1:
        return QString::fromStdString(platform::formatC("%.4f", steps / 1016.0));
    default:
        return QString::fromStdString(platform::formatC("%.3f", steps / 40.0));
    }
}

void CPanelDlg::refreshDisplay()
{
    for (int axis = 0; axis < 3; ++axis) {
        // System 1 counts from the point stored by onSet(): position 1500 with origin 500 gives
        // 1000 steps, shown as "25.000" in unit 0. The stored position does not change.
        const int shown = coordinateSystem_ == 1 ? position_[axis] - origin_[axis] : position_[axis];
        positionLabels_[axis]->setText(formatPosition(shown, unit_));
    }
    // send() passes this flag to the job, so a new position must go through here first. It looks
    // at the Z height before the move, not at the target.
    skipZRaise_ = previous_[2] == 0;
}

// The old value must be saved before it is overwritten. Callers pass all three axes, including
// unchanged ones, so that previous_ describes one single earlier point.
void CPanelDlg::setPositionAxis(int axis, int value)
{
    previous_[axis] = position_[axis];
    position_[axis] = value;
}

// Sends position_, which the caller has already set to the target, along with the current speed
// and flags. A refusal and an exception are both reported to the user here and come back as false,
// so callers restore their state without another message.
bool CPanelDlg::send(bool jog)
{
    CMachineJob job;
    job.queueName = printerName_;
    job.speed = speed_;
    job.spindleOn = spindleOn_;
    job.liftAllowed = liftAllowed_;
    job.skipZRaise = skipZRaise_;
    job.afterOutput = afterOutput_;
    job.previousX = previous_[0];
    job.previousY = previous_[1];
    for (int axis = 0; axis < 3; ++axis)
        job.areaMax[axis] = areaMax_[axis];
    try {
        if (job.run(position_, jog))
            return true;
        app_.message(this, kIdsOutputFailed);
    } catch (const std::exception& error) {
        app_.messages().messageBox(this, QString::fromLocal8Bit(error.what()), QStringLiteral("DpAlder"), gui::MB_OK);
    }
    return false;
}

// Takes the target as the new position first, since send() reads the members, and puts both old
// points back if the job fails. The target is used as given, without the area limits that jog()
// applies.
bool CPanelDlg::moveTo(const int target[3])
{
    int oldPosition[3];
    int oldPrevious[3];
    for (int axis = 0; axis < 3; ++axis) {
        oldPosition[axis] = position_[axis];
        oldPrevious[axis] = previous_[axis];
    }
    for (int axis = 0; axis < 3; ++axis)
        setPositionAxis(axis, target[axis]);
    refreshDisplay();
    if (send(/*jog=*/false))
        return true;
    // The machine did not move: later moves must start from where it is.
    for (int axis = 0; axis < 3; ++axis) {
        position_[axis] = oldPosition[axis];
        previous_[axis] = oldPrevious[axis];
    }
    // Besides the labels, this recomputes skipZRaise_ from the restored Z.
    refreshDisplay();
    return false;
}

// Moves by one step size along the button's direction. The guard refuses it before the first
// origin return, when the position is unknown, and after an output until a move by position has
// succeeded.
void CPanelDlg::jog(Jog direction)
{
    if (!initialised_ || afterOutput_)
        return;
    const JogKey& key = kJogKeys[direction];
    const int step = kStepSizes[stepChoice_];
    int oldPosition[3];
    int oldPrevious[3];
    for (int axis = 0; axis < 3; ++axis) {
        oldPosition[axis] = position_[axis];
        oldPrevious[axis] = previous_[axis];
    }
    for (int axis = 0; axis < 3; ++axis) {
        // The sum is formed in long long, so a position near the int limit cannot overflow before
        // clampToArea() has seen it. With step 100, "+X-Y" adds 100 to X, takes 100 from Y and
        // leaves Z alone.
        const long long wanted = static_cast<long long>(position_[axis]) + key.direction[axis] * step;
        setPositionAxis(axis, clampToArea(wanted, areaMin_[axis], areaMax_[axis]));
    }
    refreshDisplay();
    setPad(key.picture);
    if (send(/*jog=*/true))
        return;
    // After a success the button stays drawn down until releaseJog(); a failure raises it at once.
    setPad(kPadNormal);
    for (int axis = 0; axis < 3; ++axis) {
        position_[axis] = oldPosition[axis];
        previous_[axis] = oldPrevious[axis];
    }
    refreshDisplay();
}

void CPanelDlg::releaseJog()
{
    // Without this test, releasing a button would enable a pad that has to stay disabled.
    if (initialised_ && !afterOutput_)
        setPad(kPadNormal);
}

void CPanelDlg::onSpindle()
{
    if (!initialised_)
        return;
    spindleOn_ = !spindleOn_;
    // Lifting is barred for this one job, which repeats the current position to switch the
    // spindle. The flag is set back before the result is examined, so later moves may lift again
    // even if this job failed.
    liftAllowed_ = false;
    const bool sent = send(/*jog=*/true);
    liftAllowed_ = true;
    if (!sent)
        setPad(kPadNormal);
}

// Changes the display alone; position, origins and step sizes stay in steps.
void CPanelDlg::onUnit(int index)
{
    unit_ = index;
    for (int axis = 0; axis < 3; ++axis)
        unitLabels_[axis]->setText(text(1100 + index));
    if (initialised_) {
        refreshDisplay();
        // After an output the pad must stay disabled, whatever unit is chosen.
        if (!afterOutput_)
            setPad(kPadNormal);
    }
}

void CPanelDlg::onCoordinates(int index)
{
    if (!initialised_)
        return;
    coordinateSystem_ = index;
    refreshDisplay();
}

void CPanelDlg::onSet()
{
    if (!initialised_)
        return;
    const int choice = gui::control<QComboBox>(this, IDC_SET_TARGET)->currentIndex();
    // Rows follow the entries of the Set list, columns are X, Y, Z. Choice 3 at position 400, 800,
    // 50 stores 400 and 800 as the X and Y origin and leaves the Z origin as it was.
    const bool axes[5][3] = {
        {true, false, false}, {false, true, false}, {false, false, true}, {true, true, false}, {true, true, true}};
    // currentIndex() is -1 when nothing is selected, which must not index the table.
    if (choice < 0 || choice > 4)
        return;
    for (int axis = 0; axis < 3; ++axis) {
        if (axes[choice][axis]) {
            origin_[axis] = position_[axis];
            originSet_[axis] = true;
        }
    }
    // In the relative system the axes just set now read zero.
    refreshDisplay();
}

// Lifts the lock that onOutput() placed on the pad, step sizes and speeds.
void CPanelDlg::afterOutputMove()
{
    setPad(kPadNormal);
    for (const int id : {IDC_STEP_1, IDC_STEP_10, IDC_STEP_100, IDC_LOW_SPEED, IDC_HIGH_SPEED})
        gui::control<QRadioButton>(this, id)->setEnabled(true);
    afterOutput_ = false;
}

// Entry 5 lets a dialog ask for the point; the others go to the stored origin of the chosen axes.
void CPanelDlg::onMove()
{
    if (!initialised_)
        return;
    const int choice = gui::control<QComboBox>(this, IDC_MOVE_TARGET)->currentIndex();
    if (choice == 5) {
        CMovePointDlg dialog(*this, this);
        const int result = app_.files().runModal(dialog);
        // OK alone does not unlock the pad: the dialog must also report that a move took place.
        if (result == gui::IDOK && afterOutput_ && dialog.moved())
            afterOutputMove();
        return;
    }
    if (!originSet_[0] && !originSet_[1] && !originSet_[2]) {
        app_.message(this, kIdsNoOrigin);
        return;
    }
    const bool useX = choice == 0 || choice == 3 || choice == 4;
    const bool useY = choice == 1 || choice == 3 || choice == 4;
    const bool useZ = choice == 2 || choice == 4;
    // Starts from the current position so that an axis which is not chosen, or has no origin yet,
    // stays where it is. Choice 4 with just X and Y set moves those two and keeps Z.
    int target[3] = {position_[0], position_[1], position_[2]};
    const bool use[3] = {useX, useY, useZ};
    for (int axis = 0; axis < 3; ++axis) {
        if (use[axis] && originSet_[axis])
            target[axis] = origin_[axis];
    }
    const bool sent = moveTo(target);
    // afterOutput_ is cleared after the send, not before, because the first move after an output
    // has to carry the flag in its job. If that move fails, the flag stays and the next attempt
    // carries it too.
    if (afterOutput_ && sent)
        afterOutputMove();
    else if (!sent)
        setPad(afterOutput_ ? kPadDisabled : kPadNormal);
}

void CPanelDlg::onReturnOrigin()
{
    // The spindle is switched off before the origin dialog opens; onSpindle() toggles, hence the
    // test.
    if (spindleOn_)
        onSpindle();
    CReturnOriginDlg dialog(this);
    if (app_.files().runModal(dialog) == gui::IDOK) {
        initialised_ = true;
        enableControls(true);
    }
    if (initialised_) {
        // Positions count from zero again and the stored origins are dropped, so onMove() asks for
        // a new origin before it goes to one.
        for (int axis = 0; axis < 3; ++axis) {
            setPositionAxis(axis, 0);
            origin_[axis] = 0;
            originSet_[axis] = false;
        }
        refreshDisplay();
        setPad(kPadNormal);
        QFont font(text(kIdsCoordinateFont));
        font.setPointSize(16);
        for (QLabel* label : positionLabels_)
            label->setFont(font);
    }
    // Jogging is allowed again, as the position no longer depends on where the output ended.
    afterOutput_ = false;
}

void CPanelDlg::onSelectMachine()
{
    CSelectMachineDlg dialog(app_, modelId_, printerName_, this);
    if (!dialog.prepare())
        return; // told the user; taken as cancelled
    if (app_.files().runModal(dialog) != gui::IDOK)
        return;
    if (!dialog.printerName().empty()) {
        gui::control<QPushButton>(this, IDC_RETURN_ORIGIN)->setEnabled(true);
        // Must come before resetState(), which reads printerName_ to enable or disable the origin
        // button. The copy in the settings keeps the choice even if the panel does not end with
        // OK.
        printerName_ = dialog.printerName();
        app_.settings.printerName = printerName_;
    }
    // Another model means an unknown position, so the panel falls back to the stage before the
    // origin return, with empty position labels. Choosing the same model again keeps position and
    // origins.
    if (dialog.modelId() != modelId_) {
        resetState();
        for (QLabel* label : positionLabels_)
            label->clear();
    }
    // Assigned after the comparison above and before applyProfile(), which looks the limits up by
    // it.
    modelId_ = dialog.modelId();
    applyProfile();
}

void CPanelDlg::onOutput()
{
    COutputDlg dialog(*this, this);
    if (app_.files().runModal(dialog) != gui::IDOK)
        return;
    // The handed-over files count as sent once the dialog ends with OK. After a cancel they stay
    // pending for another attempt, or for the destructor to discard.
    if (pending_) {
        app_.pending.clear();
        pending_ = false;
    }
    // From here jog() refuses to work and the next job is marked as following an output. The Move
    // button stays enabled, since a successful move is what ends this state.
    afterOutput_ = true;
    setPad(kPadDisabled);
    for (const int id : {IDC_STEP_1, IDC_STEP_10, IDC_STEP_100, IDC_LOW_SPEED, IDC_HIGH_SPEED})
        gui::control<QRadioButton>(this, id)->setEnabled(false);
}

void CPanelDlg::onAbout()
{
    CAboutDlg dialog(this);
    (void)app_.files().runModal(dialog);
}

// Called by the receiver for each path. It just stores the path and starts no output; the flag
// tells onOutput() and the destructor that there is something to clear.
void CPanelDlg::receiveFile(const std::string& path)
{
    app_.pending.push_back(path);
    pending_ = true;
}
