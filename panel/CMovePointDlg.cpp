/*
 * Lets the operator type a target for three axes, checks it and asks the panel to move there. The
 * constructor copies the panel's position, origin, area and unit, from which setMode() and
 * showValues() fill the fields. Leaving a field runs exchangeAndValidate(), which takes the fields
 * in turn through exchangeValue() and checkRange(). onMove() reads the fields again for itself,
 * converts them to steps and clamps them to the area. The unit decides how a number is read: 1 is
 * inches, 2 is machine steps and other values are millimetres.
 */
#include "panel/CMovePointDlg.h"

#include "panel/CExprEdit.h"
#include "panel/CMachineProfile.h"
#include "panel/CPanelApp.h"
#include "panel/CPanelDlg.h"
#include "panel/PanelUiText.h"

#include "app/gui/ControlMap.h"
#include "app/gui/DialogResult.h"

#include "platform/CNumber.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int kIdsEnterNumber = 3100;
constexpr int kIdsEnterBetween = 3101;
// exchangeValue() looks at no more than this many characters of a field, so "123.4567" is read as
// 123.456.
constexpr std::size_t kReadChars = 7;
constexpr double kInchPerMm = 0.03937007874015748;
constexpr double kStepsPerMmFixed = 40.0;
// This is 40 steps per mm times 25.4 mm per inch.
constexpr double kStepsPerInchFixed = 1016.0;
constexpr double kRangeSlack = 0.00001;
constexpr int kEditIds[3] = {CMovePointDlg::IDC_EDIT_X, CMovePointDlg::IDC_EDIT_Y, CMovePointDlg::IDC_EDIT_Z};
constexpr int kUnitIds[3] = {CMovePointDlg::IDC_UNIT_X, CMovePointDlg::IDC_UNIT_Y, CMovePointDlg::IDC_UNIT_Z};

/// `value` printed with `decimals` and read back: the rounding the dialog compares with.
double rounded(double value, int decimals)
{
    double result = 0.0;
    (void)platform::parseDouble(platform::formatC("%.*f", decimals, value), result);
    return result;
}

/// atof in the C locale.
double leadingDouble(const std::string& text)
{
    double value = 0.0;
    std::size_t used = 0;
    return platform::parseDoublePrefix(text, value, used) ? value : 0.0;
}

/// The integer part of a number printed with `decimals`, read back as atoi reads it.
int integerPartOf(double value, int decimals)
{
    // Rounding in print first keeps a product just under a whole step from losing it: 507.9999
    // with 3 decimals prints as "508.000" and gives 508, where a plain cast would give 507.
    const std::string printed = platform::formatC("%.*f", decimals, value);
    std::int64_t whole = 0;
    std::size_t used = 0;
    if (!platform::parseInt64Prefix(printed, whole, used))
        return 0;
    return static_cast<int>(std::clamp<std::int64_t>(whole, INT32_MIN, INT32_MAX));
}

} // namespace

void CPropertyPageDlg::keyPressEvent(QKeyEvent* event)
{
    // The flag has to be set before the base class handles Escape, because closing the dialog can
    // take the focus from a field, and the focusLost handler would then validate a value the
    // operator is abandoning.
    if (event->key() == Qt::Key_Escape)
        cancelPressed_ = true;
    QDialog::keyPressEvent(event);
}

// Accepts a field only when it holds one finite number with nothing but blanks around it. On
// failure it shows the message, puts the focus back in the field and leaves `value` untouched.
bool CPropertyPageDlg::exchangeValue(CExprEdit* edit, double& value)
{
    const std::string text = edit->text().toStdString().substr(0, kReadChars);
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    double read = 0.0;
    std::size_t used = 0;
    bool ok = at < text.size() && text[at] != ' ' &&
              platform::parseDoublePrefix(std::string_view(text).substr(at), read, used);
    // `used` counts from `at`, so the rest of the text starts at their sum. A trailing letter, as
    // in "12x", rejects the field.
    if (ok) {
        for (std::size_t i = at + used; i < text.size(); ++i)
            ok = ok && (text[i] == ' ' || text[i] == '\t');
        ok = ok && (read != 0.0 || text[at] == '0'); // EXACT: a zero must be written as one
        // "nan", "inf", or what the field's arithmetic made of "0*1e99999": no place to move to
        // (every range check lets a NaN pass).
        ok = ok && std::isfinite(read);
    }
    if (!ok) {
        message(kIdsEnterNumber);
        edit->setFocus();
        return false;
    }
    value = read;
    return true;
}

// Brings the value and both limits to the same unit and the same number of decimals before
// comparing them, so that a limit typed as displayed is accepted. An upper limit of 203.2 mm
// becomes 8.0000 in inches and 8128 in steps. `value` is a local copy, so the caller's number is
// not rounded.
bool CPropertyPageDlg::checkRange(CExprEdit* edit, double value, double lowerMm, double upperMm)
{
    double lower = 0.0;
    double upper = 0.0;
    std::string lowerText;
    std::string upperText;
    switch (unit_) {
    case 1:
        value = rounded(value, 4);
        lower = rounded(lowerMm * kInchPerMm, 4);
        upper = rounded(upperMm * kInchPerMm, 4);
        lowerText = platform::formatC("%.4f", lower);
        upperText = platform::formatC("%.4f", upper);
        break;
    case 2:
        value = rounded(value, 1);
        lower = rounded(lowerMm * kStepsPerMmFixed, 1);
        upper = rounded(upperMm * kStepsPerMmFixed, 1);
        lowerText = platform::formatC("%d", static_cast<int>(lower));
        upperText = platform::formatC("%d", static_cast<int>(upper));
        break;
    default:
        value = rounded(value, 3);
        lower = rounded(lowerMm, 3);
        upper = rounded(upperMm, 3);
        lowerText = platform::formatC("%.2f", lower);
        upperText = platform::formatC("%.2f", upper);
        break;
    }
    // The slack is taken off and compared against, so an excess up to about 0.00002 passes as
    // floating-point noise. In millimetres 203.201 against 203.200 exceeds by 0.001 and is
    // refused.
    if (lower - value - kRangeSlack > kRangeSlack || value - upper - kRangeSlack > kRangeSlack) {
        message(kIdsEnterBetween, lowerText, upperText);
        edit->setFocus();
        return false;
    }
    return true;
}

CMovePointDlg::CMovePointDlg(CPanelDlg& panel, QWidget* parent) : CPropertyPageDlg(parent), panel_(panel)
{
    setWindowTitle(PanelUiText("Move the tool tip to Specified Point", "指定位置へツール先端を移動"));
    coordinateSystem_ = panel.coordinateSystem();
    unit_ = panel.unit();
    // These decimals match the unit: four for inches, none for steps and three for millimetres.
    precision_ = unit_ == 1 ? 4 : (unit_ == 2 ? 0 : 3);
    for (int axis = 0; axis < 3; ++axis) {
        position_[axis] = panel.position(axis);
        stepsPerMm_[axis] = panel.stepsPerMm(axis);
        origin_[axis] = panel.origin(axis);
        areaMin_[axis] = panel.areaMin(axis);
        areaMax_[axis] = panel.areaMax(axis);
        // The cast keeps this from being an integer division: -2420 steps at 40 per mm must give
        // -60.5, not -60.
        areaMinMm_[axis] = static_cast<double>(areaMin_[axis]) / stepsPerMm_[axis];
        areaMaxMm_[axis] = static_cast<double>(areaMax_[axis]) / stepsPerMm_[axis];
    }

    auto* layout = new QVBoxLayout(this);
    auto* modes = new QHBoxLayout;
    auto* coordinatesMode = new QRadioButton(PanelUiText("Coordinates", "座標"), this);
    auto* relativeMode = new QRadioButton(PanelUiText("Amount of relative movement", "相対移動量"), this);
    gui::setControlId(coordinatesMode, IDC_COORDINATES_MODE);
    gui::setControlId(relativeMode, IDC_RELATIVE_MODE);
    modes->addWidget(coordinatesMode);
    modes->addWidget(relativeMode);
    auto* coordinates = new QComboBox(this);
    gui::setControlId(coordinates, IDC_COORDINATES);
    coordinates->addItems({QString::fromStdString(PanelText(1200)), QString::fromStdString(PanelText(1201))});
    coordinates->setCurrentIndex(coordinateSystem_);
    modes->addWidget(coordinates);
    layout->addLayout(modes);
    // Relative movement is not offered after an output; the dialog opens in coordinates mode, so
    // the disabled button is never the selected one at the start.
    if (panel.afterOutput())
        relativeMode->setEnabled(false);

    auto* grid = new QGridLayout;
    const char* labels[3] = {"X(&X)", "Y(&Y)", "Z(&Z)"};
    for (int axis = 0; axis < 3; ++axis) {
        grid->addWidget(new QLabel(QString::fromLatin1(labels[axis]), this), axis, 0);
        edits_[axis] = new CExprEdit(this);
        gui::setControlId(edits_[axis], kEditIds[axis]);
        edits_[axis]->setPrecision(precision_);
        grid->addWidget(edits_[axis], axis, 1);
        auto* unitLabel = new QLabel(QString::fromStdString(PanelText(1100 + unit_)), this);
        gui::setControlId(unitLabel, kUnitIds[axis]);
        grid->addWidget(unitLabel, axis, 2);
        // Leaving one field checks all three, and evaluateText() runs on them only when all have
        // passed. After Escape nothing is checked, so no message gets in the way of closing.
        connect(edits_[axis], &CExprEdit::focusLost, this, [this] {
            if (!cancelPressed_ && exchangeAndValidate()) {
                for (CExprEdit* edit : edits_)
                    (void)edit->evaluateText();
            }
        });
    }
    layout->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    auto* move = new QPushButton(PanelUiText("Move", "移動"), this);
    auto* close = new QPushButton(PanelUiText("Close", "閉じる"), this);
    gui::setControlId(move, IDC_MOVE);
    gui::setControlId(close, gui::IDOK);
    buttons->addStretch();
    buttons->addWidget(move);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    connect(coordinatesMode, &QRadioButton::clicked, this, [this] { setMode(0); });
    connect(relativeMode, &QRadioButton::clicked, this, [this] { setMode(1); });
    connect(coordinates, &QComboBox::activated, this, [this](int index) {
        coordinateSystem_ = index;
        showValues();
    });
    connect(move, &QPushButton::clicked, this, &CMovePointDlg::onMove);
    connect(close, &QPushButton::clicked, this, [this] { done(gui::IDOK); });
    // This comes last because setMode() looks the controls up by their ids and fills the edits,
    // which must all exist by then.
    setMode(0);
}

void CMovePointDlg::setMode(int mode)
{
    mode_ = mode;
    // setChecked() does not emit clicked, so selecting the button from here does not call
    // setMode() again.
    gui::control<QRadioButton>(this, mode == 0 ? IDC_COORDINATES_MODE : IDC_RELATIVE_MODE)->setChecked(true);
    gui::control<QComboBox>(this, IDC_COORDINATES)->setEnabled(mode == 0);
    showValues();
}

// In relative mode the fields start at zero, which means no movement. Otherwise they show the
// position, less the origin in coordinate system 1: position 4064 and origin 1016 at 40 steps per
// mm leave 3048 steps, shown as "76.200" in millimetres or "3.0000" in inches.
void CMovePointDlg::showValues()
{
    for (int axis = 0; axis < 3; ++axis) {
        std::string text;
        if (mode_ == 1) {
            text = unit_ == 2 ? "0" : (unit_ == 1 ? "0.0000" : "0.000");
        } else {
            const int shown = coordinateSystem_ == 1 ? position_[axis] - origin_[axis] : position_[axis];
            if (unit_ == 2)
                text = platform::formatC("%d", shown);
            else if (unit_ == 1)
                text = platform::formatC("%.4f", shown / (stepsPerMm_[axis] * 25.4));
            else
                text = platform::formatC("%.3f", static_cast<double>(shown) / stepsPerMm_[axis]);
        }
        edits_[axis]->setText(QString::fromStdString(text));
        entered_[axis] = leadingDouble(text);
    }
}

double CMovePointDlg::baseMm(int axis) const
{
    int steps = 0;
    if (coordinateSystem_ == 1)
        steps = origin_[axis];
    else if (mode_ == 1)
        steps = position_[axis];
    else
        return 0.0;
    return rounded(static_cast<double>(steps) / stepsPerMm_[axis], 3);
}

// Works in two passes so that a bad field leaves entered_ and the texts of all three as they were.
// The first failure ends the check, with the focus on the field concerned.
bool CMovePointDlg::exchangeAndValidate()
{
    double values[3];
    for (int axis = 0; axis < 3; ++axis) {
        if (!exchangeValue(edits_[axis], values[axis]))
            return false;
        // The area limits are moved into the coordinates of the typed value. In coordinates mode
        // with system 1, an origin at 25.4 mm turns an area of 0 to 203.2 into -25.4 to 177.8.
        const double base = baseMm(axis);
        if (!checkRange(edits_[axis], values[axis], areaMinMm_[axis] - base, areaMaxMm_[axis] - base))
            return false;
    }
    for (int axis = 0; axis < 3; ++axis) {
        entered_[axis] = values[axis];
        edits_[axis]->setText(QString::fromStdString(platform::formatC("%.*f", precision_, values[axis])));
    }
    return true;
}

void CMovePointDlg::onMove()
{
    // A field that holds no number (or one that is not finite) names no place: the machine is
    // not moved, rather than sent to 0 of the field's coordinates.
    double values[3];
    // All three fields are parsed before anything is converted or sent, so a bad Z cannot leave a
    // move that took only X and Y.
    for (int axis = 0; axis < 3; ++axis) {
        std::size_t used = 0;
        if (!platform::parseDoublePrefix(edits_[axis]->text().toStdString(), values[axis], used) ||
            !std::isfinite(values[axis])) {
            message(kIdsEnterNumber, {}, {});
            edits_[axis]->setFocus();
            return;
        }
    }
    moved_ = true;
    int target[3];
    for (int axis = 0; axis < 3; ++axis) {
        const double value = values[axis];
        int steps = 0;
        // The clamp precedes the cast because converting a double outside the int range is
        // undefined; a fraction of a step is dropped.
        if (unit_ == 2)
            steps = static_cast<int>(std::clamp(value, -2147483648.0, 2147483647.0));
        else if (unit_ == 1)
            steps = integerPartOf(value * kStepsPerInchFixed, 4);
        else
            steps = integerPartOf(value * kStepsPerMmFixed, 3);
        // The sum is formed in 64 bits, since a large typed count plus a position or origin could
        // overflow an int.
        long long wanted = steps;
        if (mode_ == 1)
            wanted += position_[axis];
        else if (coordinateSystem_ == 1)
            wanted += origin_[axis];
        // A target outside the area is pulled to its edge rather than refused here: 9000 with a
        // maximum of 8128 goes to 8128.
        target[axis] = clampToArea(wanted, areaMin_[axis], areaMax_[axis]);
    }
    (void)panel_.moveTo(target);
    // Reading the position back gives the next relative move its new starting point. The fields
    // are not refilled here, so pressing Move again in relative mode asks for the same distance
    // once more.
    for (int axis = 0; axis < 3; ++axis)
        position_[axis] = panel_.position(axis); // unchanged when the send failed
}

void CMovePointDlg::message(int id, const std::string& first, const std::string& second)
{
    panel_.app().message(this, id, first, second);
}
