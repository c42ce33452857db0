// The frame page: margins and slope of the area the tool may enter.
#include "app/panels/CDetailPP8.h"

#include "app/controls/NumericEdit.h"
#include "app/gui/ControlMap.h"
#include "app/gui/DialogResult.h"
#include "app/document/BusyMessageBox.h"
#include "app/document/PanelServices.h"
#include "app/resources/ProcessKindPictures.h"
#include "app/settings/RangeError.h"
#include "app/panels/WorkArea.h"
#include "app/document/CCarvonaDoc.h"
#include "app/resources/StringTable.h"

#include "core/job/TAVFile.h"
#include "core/job/TAVProcess.h"
#include "core/model/TAVModel.h"
#include "core/job/TAVMolderFlask.h"
#include "core/job/TAVSupport.h"
#include "core/model/TAVTriModel.h"
#include "core/model/TAVWorkModel.h"
#include "platform/CNumber.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

constexpr double kRadPerDeg = std::numbers::pi / 180.0;
/// Slack that keeps a value typed at a limit from failing on the last bit.
constexpr double kEdgeSlackMm = 0.001;
// How far beyond the frame checkClamps() probes for a clamp when it tests a margin.
constexpr double kClampProbeMm = 10.0;
// Added to the typed slope for a first, wider test; the exact angle limit is then worked out only
// for the sides that fail it.
constexpr double kSlopeTestExtraDeg = 10.0;
// Below this angle checkClamps() reports that no slope is possible instead of naming a limit.
constexpr double kSmallestSlopeDeg = 0.014;
constexpr int kIdsClampMargin = 42947;
constexpr int kIdsClampSlope = 61209;
constexpr int kIdsClampSlopeOff = 43030;
constexpr int kIdsDegree = 61208;

double degrees(double rad)
{
    return rad / kRadPerDeg;
}

bool isOneOf(int id, std::initializer_list<int> ids)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

} // namespace

// The two flags live in m_nMarginFlag and m_nSlopeFlag; the check boxes only mirror them through
// updateEnables().
CDetailPP8::CDetailPP8(CPanelSet* owner, QWidget* parent) :
    CPanelDetail(kDialogId, owner, parent), m_pMarginFlag(new QCheckBox("余白を付ける", this)),
    m_pSlopeFlag(new QCheckBox("傾斜を付ける(&S)", this)), m_pAutoFill(new QPushButton("自動入力", this)),
    m_pAngle(new QLineEdit(this))
{
    gui::setControlId(m_pMarginFlag, kIdMarginFlag);
    gui::setControlId(m_pSlopeFlag, kIdSlopeFlag);
    gui::setControlId(m_pAutoFill, kIdAutoFill);
    gui::setControlId(m_pAngle, kIdAngle);
    auto* top = new QHBoxLayout;
    top->addWidget(m_pMarginFlag);
    top->addWidget(m_pAutoFill);
    Body()->addLayout(top);
    auto* grid = new QGridLayout;
    // The order left, right, top, bottom is shared by m_margins, readEdits(), writeEdits() and the
    // side loops of checkWorkArea(). Changing it in one place would mix up the sides.
    const std::array<int, 4> editIds{kIdLeft, kIdRight, kIdTop, kIdBottom};
    const std::array<int, 4> unitIds{kIdLeftUnit, kIdRightUnit, kIdTopUnit, kIdBottomUnit};
    const std::array<const char*, 4> captions{"左", "右", "上", "下"};
    for (std::size_t i = 0; i < 4; ++i) {
        auto* edit = new QLineEdit(this);
        gui::setControlId(edit, editIds[i]);
        edit->setMaxLength(10);
        m_margins[i] = edit;
        m_unitLabels[i] = new QLabel("inch", this);
        gui::setControlId(m_unitLabels[i], unitIds[i]);
        const int row = static_cast<int>(i);
        grid->addWidget(new QLabel(captions[i], this), row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(m_unitLabels[i], row, 2);
        // textChanged also fires when the program calls setText(), so writeEdits() enables Apply
        // as a side effect. LoadFromProcess() relies on disabling it again at its end.
        connect(edit, &QLineEdit::textChanged, this, [this, edit] {
            (void)FilterNumericEdit(edit, 0, -1);
            EnableApply(true);
        });
    }
    // Both pictures occupy the same grid cells; LoadFromProcess() shows the one that fits the
    // process and hides the other.
    for (const auto& [id, bitmap] : {std::pair{kIdFlatPicture, 154}, std::pair{kIdRotaryPicture, 295}}) {
        auto* picture = new QLabel(this);
        gui::setControlId(picture, id);
        picture->setPixmap(DetailPicture(bitmap, 96, 72));
        grid->addWidget(picture, 0, 3, 4, 1);
    }
    Body()->addLayout(grid);
    auto* slope = new QHBoxLayout;
    auto* slopePicture = new QLabel(this);
    gui::setControlId(slopePicture, kIdSlopePicture);
    slopePicture->setPixmap(DetailPicture(155, 64, 48));
    m_pAngle->setMaxLength(10);
    auto* degree = new QLabel("度", this);
    gui::setControlId(degree, kIdAngleUnit);
    slope->addWidget(m_pSlopeFlag);
    slope->addWidget(m_pAngle);
    slope->addWidget(degree);
    slope->addWidget(slopePicture);
    Body()->addLayout(slope);
    FixSize();

    // clicked is emitted for user actions and not for setChecked(), so updateEnables() can set the
    // box without flipping the flag a second time.
    connect(m_pMarginFlag, &QCheckBox::clicked, this, [this] {
        m_nMarginFlag = m_nMarginFlag == 1 ? 0 : 1;
        updateEnables();
        EnableApply(true);
    });
    connect(m_pSlopeFlag, &QCheckBox::clicked, this, [this] {
        m_nSlopeFlag = m_nSlopeFlag == 1 ? 0 : 1;
        updateEnables();
        EnableApply(true);
    });
    connect(m_pAutoFill, &QPushButton::clicked, this, [this] { autoFill(); });
    connect(m_pAngle, &QLineEdit::textChanged, this, [this] {
        (void)FilterNumericEdit(m_pAngle, 1, 2);
        EnableApply(true);
    });
}

bool CDetailPP8::OnInitDialog()
{
    return CPanelDetail::OnInitDialog();
}

void CDetailPP8::UpdateUnitLabels()
{
    ShowLengthUnit(m_unitLabels);
}

// Copies the edits into the members without any range test. The checks and WriteToProcess() work
// on these members, so they are only as fresh as the last call. An empty angle field reads as 0.
void CDetailPP8::readEdits()
{
    const LengthFormat format = UserLengthFormat();
    m_dLeft = format.parse(m_margins[0]->text().toStdString(), false);
    m_dRight = format.parse(m_margins[1]->text().toStdString(), false);
    m_dTop = format.parse(m_margins[2]->text().toStdString(), false);
    m_dBottom = format.parse(m_margins[3]->text().toStdString(), false);
    m_dSlopeAngle = std::atof(m_pAngle->text().toStdString().c_str());
}

void CDetailPP8::writeEdits()
{
    const LengthFormat format = UserLengthFormat();
    const std::array<double, 4> values{m_dLeft, m_dRight, m_dTop, m_dBottom};
    for (std::size_t i = 0; i < 4; ++i)
        m_margins[i]->setText(QString::fromStdString(format.format(values[i], /*convert=*/true)));
    m_pAngle->setText(QString::fromStdString(format.localise(platform::formatC("%.2lf", m_dSlopeAngle))));
}

// Brings boxes and edits in line with the flags; call it after each change of a flag.
void CDetailPP8::updateEnables()
{
    m_pMarginFlag->setChecked(m_nMarginFlag == 1);
    for (QLineEdit* edit : m_margins)
        edit->setEnabled(m_nMarginFlag == 1);
    m_pSlopeFlag->setChecked(m_nSlopeFlag == 1);
    m_pAngle->setEnabled(m_nSlopeFlag == 1);
}

bool CDetailPP8::LoadFromProcess()
{
    TAVProcess* process = ShownProcess();
    if (process == nullptr)
        return false;
    const bool rotary = process->Get4AxisMode() != 0;
    // A rotary frame has margins along X only, so the top and bottom fields and the flat picture
    // are hidden for it.
    for (int id : {kIdTop, kIdTopUnit, kIdBottom, kIdBottomUnit, kIdFlatPicture})
        gui::control<QWidget>(this, id)->setVisible(!rotary);
    gui::control<QWidget>(this, kIdRotaryPicture)->setVisible(rotary);
    m_dLeft = process->GetMgnLeft();
    m_dRight = process->GetMgnRight();
    m_dTop = rotary ? 0.0 : process->GetMgnTop();
    m_dBottom = rotary ? 0.0 : process->GetMgnBtm();
    m_dSlopeAngle = process->GetSlopeAngle();
    writeEdits();
    UpdateUnitLabels();
    m_bModified = false;
    // Enabled first, because an earlier load with another machine setting may have greyed them.
    for (QWidget* widget : {static_cast<QWidget*>(m_pAutoFill), static_cast<QWidget*>(m_pSlopeFlag),
                            static_cast<QWidget*>(m_pMarginFlag)})
        widget->setEnabled(true);
    if (panels::configuredMachineCopy().IsRotaryId7or9or23()) {
        // These units hold the stock so that no margin fits beside it.
        process->SetMgnFlag(false);
        m_pMarginFlag->setChecked(false);
        m_pSlopeFlag->setChecked(false);
        for (QWidget* widget : {static_cast<QWidget*>(m_pAutoFill), static_cast<QWidget*>(m_pSlopeFlag),
                                static_cast<QWidget*>(m_pMarginFlag)})
            widget->setEnabled(false);
    }
    // Read after the machine test above, so a margin flag cleared there also arrives in the
    // member.
    m_nMarginFlag = process->GetMgnFlag() ? 1 : 0;
    m_nSlopeFlag = process->GetSlopeFlag() ? 1 : 0;
    updateEnables();
    // Has to follow writeEdits(), whose setText() calls have enabled Apply.
    EnableApply(false);
    return true;
}

bool CDetailPP8::OnSetActive()
{
    (void)LoadFromProcess();
    return CPanelDetail::OnSetActive();
}

// Suggests a margin just wide enough for the tool to pass around the part with its finishing
// margin on both sides.
void CDetailPP8::autoFill()
{
    const TAVProcess* process = ShownProcess();
    if (process == nullptr)
        return;
    readEdits();
    // A finishing margin of 0.5 and a tool of diameter 6 give 2 * 0.5 + 6 + 0.2 = 7.2.
    const double m = 2.0 * process->GetMargin() + process->GetToolDia() + 0.2;
    if (m_dLeft != m || m_dRight != m || m_dTop != m || m_dBottom != m) // EXACT: any change at all
        EnableApply(true);
    const CMachineConfig machine = panels::configuredMachineCopy();
    const bool rotary = process->Get4AxisMode() != 0;
    // These rotary units get no margin on the left side.
    m_dLeft = machine.IsRotaryId11or25() ? 0.0 : m;
    m_dRight = m;
    m_dTop = m_dBottom = rotary ? 0.0 : m;
    writeEdits();
}

// Tests the typed text itself, not the members, and reports the first field out of range after
// giving it the focus. Values whose flag is off are not tested.
bool CDetailPP8::CheckRanges()
{
    const LengthFormat format = UserLengthFormat();
    const TAVProcess* process = ShownProcess();
    double limit = kMaxMarginMm;
    // These units limit the margin to the autoFill() value plus ten percent: 7.2 gives 7.92, and
    // 7.921 with the slack.
    if (process != nullptr && panels::configuredMachineCopy().IsRotaryId6or22())
        limit = RoundTo2Places((process->GetToolDia() + 2.0 * process->GetMargin() + 0.2) * 1.1) + kEdgeSlackMm;
    if (m_nMarginFlag == 1) {
        for (QLineEdit* edit : m_margins) {
            const double value = format.parse(edit->text().toStdString(), true);
            if (value < 0.0 || value > limit) {
                edit->setFocus();
                const double low = 0.0;
                const int unit = kUnitLength;
                (void)ShowRangeError(2, &low, &limit, &unit);
                return false;
            }
        }
    }
    if (m_nSlopeFlag == 1) {
        const double angle = std::atof(m_pAngle->text().toStdString().c_str());
        if (angle < 0.0 || angle > kMaxSlopeDeg) {
            m_pAngle->setFocus();
            const double low = 0.0;
            const double high = kMaxSlopeDeg;
            (void)ShowAngleRangeError(4, &low, &high);
            return false;
        }
    }
    return true;
}

// Height over which a sloped wall spreads outwards. A flat job uses the model's Z extent, so Z
// from -20 to 5 gives 25. A rotary job uses the depth of its first region if that has cut depth 1,
// otherwise the second value from GetDspInOutR(). Without a model, or for a negative difference,
// the result is 0.
double CDetailPP8::slopeHeight(const TAVProcess& process) const
{
    const CCarvonaDoc* document = GetDocument();
    const TAVFile* file = document != nullptr ? document->GetTAVFile() : nullptr;
    const TAVModel* model = file != nullptr ? file->GetModel() : nullptr;
    double h = 0.0;
    if (process.Get4AxisMode() != 0) {
        if (process.GetRegionCount() > 0 && process.GetCutDepth(0) == 1) {
            h = process.GetStartHeight(0) - process.GetEndHeight(0);
        } else if (model != nullptr) {
            double inner = 0.0;
            model->GetDspInOutR(inner, h);
        }
    } else if (model != nullptr) {
        const TPMBox3D box = model->GetDspMinMax();
        h = box.GetMax().z - box.GetMin().z;
    }
    return std::max(h, 0.0);
}

// Tests whether the frame, and then its sloped walls, stay inside the machine's work area. Works
// on the members, so readEdits() must come first. Without a file or a frame there is nothing to
// compare and the test passes.
bool CDetailPP8::checkWorkArea(const TAVProcess& process)
{
    const CCarvonaDoc* document = GetDocument();
    const TAVFile* file = document != nullptr ? document->GetTAVFile() : nullptr;
    const TAVMolderFlask* flask = process.GetMolderFlask();
    if (file == nullptr || flask == nullptr)
        return true;
    const TPMBox3D base = flask->GetBaseMinMax();
    const bool on = m_nMarginFlag == 1;
    // With margins switched off the frame is the bare base box, which the slope test below still
    // needs.
    const std::array<double, 4> margins{on ? m_dLeft : 0.0, on ? m_dRight : 0.0, on ? m_dTop : 0.0,
                                        on ? m_dBottom : 0.0};
    // Left, right, top, bottom: the frame's edges and the work area's.
    const std::array<double, 4> frame{base.GetMin().x - margins[0], base.GetMax().x + margins[1],
                                      base.GetMax().y + margins[2], base.GetMin().y - margins[3]};
    const panels::WorkArea area = panels::workArea();
    const std::array<double, 4> edge{area.xMin, area.xMax, area.yMax, area.yMin};
    // Sign pointing away from the work area on each side. It turns every difference into a
    // positive overhang, so one formula serves all four sides.
    const std::array<double, 4> outward{-1.0, 1.0, 1.0, -1.0};
    const bool inch = UserLengthFormat().isInch();
    const TAVWorkModel* stock = file->GetWorkModel();
    if (on) {
        for (std::size_t side = 0; side < 4; ++side) {
            // With a left limit of -50, a base edge of -48 and a margin of 5, the frame lies at
            // -53: (-53 + 50) * -1 gives an overhang of 3.
            const double overhang = (frame[side] - edge[side]) * outward[side];
            if (overhang <= 0.0)
                continue;
            const bool alongY = side >= 2;
            // The two Y sides count only when there is stock with a height above 0.
            if (alongY && (stock == nullptr || !(stock->GetWorkSize().z > 0.0)))
                continue;
            // In that example 5 - 3 - 0.001 = 1.999 is what remains of the margin. The typed 5
            // exceeds it, so the message names the reduced value.
            double allowed = margins[side] - overhang - kEdgeSlackMm;
            double margin = margins[side];
            if (!inch) {
                allowed = RoundTo2Places(allowed);
                margin = RoundTo2Places(margin);
            } else if (alongY) {
                allowed -= 0.0006;
            }
            if (allowed < (alongY ? margin - kEdgeSlackMm : margin)) {
                const int unit = kUnitLength;
                (void)ShowRangeError(6, &allowed, &allowed, &unit);
                m_margins[side]->setFocus();
                return false;
            }
        }
    }
    if (m_nSlopeFlag == 1 && m_dSlopeAngle > 0.0) {
        const double h = slopeHeight(process);
        // Sideways growth of the wall at the height h. A slope of 5 degrees is tested as 15, which
        // at h = 20 gives about 5.4 mm, unless the maximum slope caps the angle.
        const double widen = std::tan(std::min(m_dSlopeAngle + kSlopeTestExtraDeg, kMaxSlopeDeg) * kRadPerDeg) * h;
        double smallest = 90.0;
        bool out = false;
        for (std::size_t side = 0; side < 4; ++side) {
            // A side that stays inside even with the enlarged slope cannot limit the angle.
            if ((frame[side] + widen * outward[side] - edge[side]) * outward[side] <= 0.0)
                continue;
            out = true;
            // Steepest wall that still ends at the limit: 2 mm of room at h = 20 gives
            // atan2(1.995, 20), about 5.70 degrees. The tightest side decides.
            smallest = std::min(smallest, degrees(std::atan2(std::fabs(edge[side] - frame[side]) - 0.005, h)));
        }
        // The enlarged slope alone refuses nothing. In the example a slope of 5 passes and one of
        // 6 is refused with 5.69 as the limit.
        if (out && smallest < m_dSlopeAngle) {
            const double limit = RoundTo2Places(std::max(smallest - 0.005, 0.0));
            (void)ShowAngleRangeError(6, &limit, &limit);
            m_pAngle->setFocus();
            return false;
        }
    }
    return true;
}

// Tests margins and slope along X against the clamps holding the stock. Shows one message at most,
// as the first failing side ends the test. Without stock or model it passes.
bool CDetailPP8::checkClamps(const TAVProcess& process)
{
    CCarvonaDoc* document = GetDocument();
    const TAVFile* file = document != nullptr ? document->GetTAVFile() : nullptr;
    const TAVWorkModel* stock = file != nullptr ? file->GetWorkModel() : nullptr;
    const TAVModel* model = file != nullptr ? file->GetModel() : nullptr;
    if (stock == nullptr || model == nullptr)
        return true;
    const LengthFormat format = UserLengthFormat();
    const int rotaryId = panels::configuredMachineCopy().rotation_id;
    const TPMBox3D box = model->GetDspMinMax();
    const bool on = m_nMarginFlag == 1;
    const double extentMin = box.GetMin().x - (on ? m_dLeft : 0.0);
    const double extentMax = box.GetMax().x + (on ? m_dRight : 0.0);
    // Returns true if the margin runs into a clamp, after telling the user the largest one that
    // fits. When a clamp is found and the unit is not inch, the margin is also rounded in place,
    // which changes m_dLeft or m_dRight and rewrites the edit to match.
    const auto tooWide = [&](double probe, double modelEdge, double& margin, QLineEdit* edit) {
        double limit = 0.0;
        if (!stock->IsCollisionClamp(probe, limit))
            return false;
        // With the model edge at -30 and the clamp limit at -34 the room is 4, and 4 + 0.005 -
        // 0.01 leaves 3.995 as the allowed margin.
        double allowed = std::max(std::fabs(limit - modelEdge) + 0.005, 0.0) - 0.01;
        if (!format.isInch()) {
            allowed = RoundTo2Places(allowed);
            margin = RoundTo2Places(margin);
            edit->setText(QString::fromStdString(format.format(margin, /*convert=*/true)));
        }
        allowed = std::max(allowed, 0.0);
        if (!(margin - kEdgeSlackMm > allowed))
            return false;
        const std::string text =
            platform::formatC(LoadString(kIdsClampMargin).c_str(), format.format(allowed, /*convert=*/true).c_str(),
                              format.unitText().c_str());
        (void)BusyMessageBox(QString::fromStdString(text), gui::MB_OK);
        return true;
    };
    if (on && !isOneOf(rotaryId, {7, 9, 23, 8, 10, 24, 19, 36})) {
        // The probe lies beyond the margin itself: a model edge of -30 with a margin of 5 is
        // probed at -45.
        if (tooWide(extentMin - kClampProbeMm, box.GetMin().x, m_dLeft, m_margins[0]))
            return false;
        if (!isOneOf(rotaryId, {11, 25}) && tooWide(extentMax + kClampProbeMm, box.GetMax().x, m_dRight, m_margins[1]))
            return false;
    }
    if (m_nSlopeFlag == 1 && !isOneOf(rotaryId, {7, 9, 23, 19, 36})) {
        const double h = slopeHeight(process);
        const double widen = std::tan(std::min(m_dSlopeAngle + kSlopeTestExtraDeg, kMaxSlopeDeg) * kRadPerDeg) * h;
        // The sign makes the distance from frame to clamp positive on both sides: 1 for the left,
        // where the clamp has the smaller X, and -1 for the right.
        const auto tooSteep = [&](double probe, double edge, double sign) {
            double limit = 0.0;
            if (!stock->IsCollisionClamp(probe, limit))
                return false;
            // A clamp 2 mm outside the frame at h = 20 allows about 5.68 degrees. A clamp reaching
            // inside the frame gives a negative angle, which the next test refuses for any slope.
            const double largest = RoundTo2Places(degrees(std::atan2(sign * (edge - limit) - 0.01, h)) - 0.005);
            if (!(largest < m_dSlopeAngle || largest < kSmallestSlopeDeg))
                return false;
            // The text saying that no slope fits is the default; it is replaced when there is room
            // for a usable angle.
            std::string text = LoadString(kIdsClampSlopeOff);
            if (largest >= kSmallestSlopeDeg) {
                text = platform::formatC(LoadString(kIdsClampSlope).c_str(),
                                         platform::formatC("%.2lf", largest).c_str(), LoadString(kIdsDegree).c_str());
            }
            (void)BusyMessageBox(QString::fromStdString(text), gui::MB_OK);
            return true;
        };
        if (tooSteep(extentMin - widen, extentMin, 1.0))
            return false;
        if (rotaryId != 11 && tooSteep(extentMax + widen, extentMax, -1.0))
            return false;
    }
    return true;
}

bool CDetailPP8::CheckWorkAreaAndClamps()
{
    const TAVProcess* process = ShownProcess();
    // Both tests work on the members, so the edits are read first. Without a process the result is
    // true.
    readEdits();
    return process == nullptr || (checkWorkArea(*process) && checkClamps(*process));
}

void CDetailPP8::RefreshModified()
{
    const TAVProcess* process = LeavingProcess();
    if (process == nullptr)
        return;
    readEdits();
    const auto differs = [](double a, double b) { return std::fabs(a - b) >= kChangeTolerance; };
    // A rotary frame has no top or bottom: their edits are hidden and hold 0 whatever the
    // process keeps, so they are no change the user made.
    const bool rotary = process->Get4AxisMode() != 0;
    const bool topOrBottom =
        !rotary && (differs(m_dTop, process->GetMgnTop()) || differs(m_dBottom, process->GetMgnBtm()));
    // The angle is compared only while the slope is on in both places. If it is on in just one,
    // the flags already differ; if it is off in both, the greyed angle does not matter.
    m_bModified = (m_nMarginFlag == 1) != process->GetMgnFlag() || differs(m_dLeft, process->GetMgnLeft()) ||
                  differs(m_dRight, process->GetMgnRight()) || topOrBottom ||
                  (m_nSlopeFlag == 1) != process->GetSlopeFlag() ||
                  (m_nSlopeFlag == 1 && process->GetSlopeFlag() && differs(m_dSlopeAngle, process->GetSlopeAngle()));
}

void CDetailPP8::WriteToProcess(TAVProcess* process)
{
    // The old path was calculated for the previous frame, so it goes before the new values are
    // set.
    process->ClearCLPath();
    process->SetMgnFlag(m_nMarginFlag == 1);
    process->SetSlopeFlag(m_nSlopeFlag == 1);
    // Margins and angle are stored even with their flag off, so the typed values are there when
    // the flag is switched on again.
    process->SetMgnLeft(m_dLeft);
    process->SetMgnRight(m_dRight);
    process->SetMgnTop(m_dTop);
    process->SetMgnBtm(m_dBottom);
    process->SetSlopeAngle(m_dSlopeAngle);
}

// Rebuilds what depends on the frame. The new margins must already be in the process, because
// UpdateMolderFlask() runs on the process itself.
void CDetailPP8::afterStore(TAVProcess* process)
{
    CCarvonaDoc* document = GetDocument();
    TAVFile* file = document != nullptr ? document->GetTAVFile() : nullptr;
    if (file == nullptr)
        return;
    process->UpdateMolderFlask(file);
    // Pulls the cut range back into the new frame: a left edge of -60 with the frame's lower box
    // starting at -55 becomes -55. A range already inside is unchanged.
    if (process->GetCutRange() == 1 && process->GetMolderFlask() != nullptr) {
        const TPMBox3D under = process->GetMolderFlask()->GetUnderMinMax();
        process->SetLeftX(std::max(process->GetLeftX(), under.GetMin().x));
        process->SetRightX(std::min(process->GetRightX(), under.GetMax().x));
    }
    CMillingChoice choice;
    document->GetMillingChoice(choice);
    const double angle = process->GetCuttingOptAngle();
    if (choice.add_support == 1 && file->GetSupport() != nullptr) {
        file->GetSupport()->SetUpDisplay(file, process);
        // The support is set up for this process before its display is built. The triangle model
        // passed along is a local one, discarded afterwards.
        TAVTriModel scratch;
        file->GetSupport()->UpdateDisplay(scratch, file, angle);
    }
    if (file->GetWorkModel() != nullptr)
        file->GetWorkModel()->UpdateDisplay(file, angle);
    // Last, so that the views draw the updated support and stock.
    document->RedrawViews();
}

// Runs the tests without writing to the process. The order is fixed: CheckRanges() looks at the
// text, readEdits() then fills the members, and the geometry tests use those.
bool CDetailPP8::storeChecked(TAVProcess* process)
{
    if (!CheckRanges())
        return false;
    readEdits();
    return checkWorkArea(*process) && checkClamps(*process);
}

bool CDetailPP8::OnApply()
{
    TAVProcess* process = ShownProcess();
    if (process == nullptr || !storeChecked(process))
        return false;
    // Nothing is rebuilt or redrawn unless this step succeeds, so afterStore() does not run after
    // a refusal.
    if (!ApplyClearingPath())
        return false;
    afterStore(process);
    return true;
}
