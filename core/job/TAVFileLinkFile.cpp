// Preparing a process for the calculation program: the calculation model "CalcModel.mdl" (the
// triangles the tool must respect) and the process's YLK link file, filled from the process,
// the job and the core settings.
//
// The records write their numbers in the C locale whatever the process locale is, so nothing
// here switches the locale.
#include "core/job/TAVFile.h"

#include "core/job/TAVCoreSetting.h"
#include "core/job/TAVProcess.h"
#include "core/linkfile/TAVCalc4AxisScanCPInfo.h"
#include "core/linkfile/TAVCalcFinishCLCPInfo.h"
#include "core/linkfile/TAVCalcFixedCycleCLCPInfo.h"
#include "core/linkfile/TAVZLScRoughingCPInfo.h"
#include "core/job/TAVMolderFlask.h"
#include "core/job/TAVSupport.h"
#include "core/model/TAVTriSurface.h"
#include "math/TPMCylinder.h"
#include "math/TPMTrsf.h"

#include <algorithm>
#include <array>
#include <exception>

namespace {

const char* const kCalcModelFileName = "CalcModel.mdl";
constexpr double kPi = 3.141592653589793;
/// The path tolerance of the calculation (mm).
constexpr double kPathTolerance = 0.001;
/// The machine whose roughing and finishing use the job's own reduction tolerance.
constexpr std::int32_t kRureziionMachineId = 14;
/// Squared move lengths below this count as no move (mm²).
constexpr double kZeroLength2 = 1e-14;
/// Tessellation tolerance of the centre cylinder (mm).
constexpr double kCylinderTolerance = 0.001;
/// Without a frame the calculation area reaches this far beyond the model in X and Y (mm).
constexpr double kAreaWithoutFrame = 6.85;
/// The frame's bottom lies this far below the deepest point the tool reaches (mm).
constexpr double kFrameBottomClearance = 0.1;
/// The floor under a finishing model is added only when the process ends this far above the
/// model's bottom (mm).
constexpr double kFloorClearance = 0.00001;
/// Rotary heights never go below this (mm).
constexpr double kRotaryLowestHeight = 0.01;
/// A slope angle up to this (degrees) cuts the rotary area without the 0.1 mm allowance.
constexpr double kSteepSlopeDeg = 89.9;
constexpr double kRotaryAllowance = 0.1;
/// Extra shrink of the finishing and rotary finishing area (mm).
constexpr double kFinishAreaExtra = 0.05;
/// Shrink of the roughing area short of margin + diameter (mm).
constexpr double kRoughAreaReduction = 0.005;
/// Clearance above the model's top for finishing and rotary finishing (mm).
constexpr double kFinishClearance = 5.2;

constexpr std::int32_t kCutTypeUpCut = 4;
constexpr std::int32_t kCutTypeRotaryScanX = 5;
constexpr std::int32_t kStartPositionRotaryOther = 4;

double cornerRadius(const TAVProcess& process)
{
    return process.GetToolType() == TAVProcess::TOOLTYPE_BALL ? process.GetToolDia() / 2.0 : process.GetCornerR();
}

/// The depth a process cuts to when its depth mode is not its own heights: zero, less the
/// corner radius of a ball tool (mode 2), or the calculation area's bottom (mode 0).
double defaultEndHeight(const TAVProcess& process, TAVProcess::TAVPRO_CUTDEPTH mode, const TPMBox3D& calcArea)
{
    if (mode == TAVProcess::CUTDEPTH_ZERO)
        return process.GetToolType() == TAVProcess::TOOLTYPE_BALL ? -cornerRadius(process) : 0.0;
    return calcArea.min.z;
}

/// The tool, feeds, pitches and names every record but the drilling one takes.
void fillCommon(TAVCuttingProjectInfo& record, const TAVProcess& process, const std::string& ylk,
                const std::string& calcModelPath)
{
    if (process.GetToolType() == TAVProcess::TOOLTYPE_TAPER) {
        record.SetToolTaper(process.GetToolTipWidth(), process.GetToolDia(), process.GetToolTipAngle(), true);
    } else {
        record.SetToolDia(process.GetToolDia());
        record.SetToolConerR(cornerRadius(process));
    }
    record.SetSpindle(process.GetSpindle());
    record.SetFeed(static_cast<float>(process.GetCutFeed()), 0);
    record.SetMgn(process.GetMargin());
    record.SetXYPitch(process.GetXYPitch());
    record.SetZPitch(process.GetZPitch());
    record.SetTol(kPathTolerance);
    record.SetYlkFileName(ylk.c_str());
    record.SetTargetMdlName(calcModelPath.c_str());
    record.SetYCLFileName(process.GetYCLFileName().c_str());
    record.SetProcessName(process.GetProcessName().c_str());
}

void setClearance(TAVCuttingProjectInfo& record, double clearance, double fromZ)
{
    record.SetClearanceZ(clearance);
    record.SetFromPoint(0.0, 0.0, fromZ);
}

/// A user region's rectangle cut down to `area` in X and Y, with the Z range of `zRange`.
TPMBox3D regionBox(const TAVProcess& process, std::int32_t index, const TPMBox3D& area, const TPMBox3D& zRange)
{
    TPMBox3D box(TPMVec3D(std::max(process.GetMinX(index), area.min.x), std::max(process.GetMinY(index), area.min.y),
                          zRange.min.z),
                 TPMVec3D(std::min(process.GetMaxX(index), area.max.x), std::min(process.GetMaxY(index), area.max.y),
                          zRange.max.z));
    return box;
}

std::int32_t regionCount(const TAVProcess& process)
{
    return process.GetCutRange() == TAVProcess::CUTRANGE_WHOLE ? 1 : process.GetRegionCount();
}

/// The fields both 4-axis scan records take from the process: the common ones and the feed,
/// scan axis, cutting direction and start side.
void fillScanCommon(TAVCalc4AxisScanCPInfo& record, const TAVProcess& process, const std::string& ylk,
                    const std::string& modelPath)
{
    fillCommon(record, process, ylk, modelPath);
    record.SetCutZRate(process.GetCutFeed());
    record.SetScanDir(process.GetCutType() == kCutTypeRotaryScanX ? 1 : 0);
    record.SetCuttingDir(process.GetCutMethod() != TAVProcess::CUTMETHOD_ONEWAY ? 1 : 0);
    record.SetCuttingPos(process.GetStartPosition() != kStartPositionRotaryOther ? 1 : 0);
}

/// The X range and angles of a 4-axis scan: `calcArea` shrunk by the allowance, margin, tool
/// radius and `extraMm`; a partial range is clamped into it.
void setScanRange(TAVCalc4AxisScanCPInfo& record, const TAVProcess& process, const TPMBox3D& calcArea, double extraMm)
{
    const double allowance =
        process.GetSlopeFlag() && process.GetSlopeAngle() <= kSteepSlopeDeg ? 0.0 : kRotaryAllowance;
    TPMBox3D area = calcArea;
    area.Offset2D(-(allowance + process.GetMargin() + process.GetToolDia() / 2.0 + extraMm));
    if (process.GetCutRange() == TAVProcess::CUTRANGE_WHOLE) {
        record.SetXMinRange(area.min.x);
        record.SetXMaxRange(area.max.x);
        record.SetStartAngle(0.0);
        record.SetEndAngle(360.0);
    } else {
        record.SetXMinRange(std::clamp(process.GetLeftX(), area.min.x, std::max(area.min.x, area.max.x)));
        record.SetXMaxRange(std::clamp(process.GetRightX(), area.min.x, std::max(area.min.x, area.max.x)));
        record.SetStartAngle(process.GetStartAngle());
        record.SetEndAngle(process.GetEndAngle());
    }
}

} // namespace

TPMBox3D TAVFile::workBox() const
{
    return workModel ? workModel->GetDspMinMax() : TPMBox3D();
}

double TAVFile::workTop(const TAVProcess& process) const
{
    const TPMBox3D w = workBox();
    const double angle = process.GetCuttingOptAngle();
    if (!(angle > 0.0))
        return w.max.z;
    TPMTrsf turn;
    if (!turn.MakeRotate(TPMVec3D(1.0, 0.0, 0.0), angle * kPi / 180.0))
        return w.max.z;
    const std::array<TPMVec3D, 4> corners{TPMVec3D(w.min.x, w.min.y, w.min.z), TPMVec3D(w.max.x, w.min.y, w.min.z),
                                          TPMVec3D(w.min.x, w.max.y, w.min.z), TPMVec3D(w.max.x, w.max.y, w.min.z)};
    double top = turn.GetTransformPoint(corners[0]).z;
    for (const TPMVec3D& corner : corners)
        top = std::max(top, turn.GetTransformPoint(corner).z);
    return top;
}

bool TAVFile::WriteYLKFile(TAVProcess* process, const WriteYLKFileOption& option)
{
    linkFileError.clear();
    if (process == nullptr)
        return false;
    // A process whose region or hole lists are empty cannot be described; the accessors say so
    // by throwing, which ends here as a failed write.
    try {
        if (!setCalcModel(*process))
            return false;
        const std::string ylk = process->GetYLKFileName();
        switch (process->GetYlkCuttingMode()) {
        case TAVProcess::ZLevelRough:
            return WriteYlkCLZLScRoughCP(*process, ylk);
        case TAVProcess::Scan4AxisFinish:
            return WriteYlkCL4AxisScanCP(*process, ylk);
        case TAVProcess::Scan4AxisRough:
            return WriteYlkCL4AxisScanRoughCP(*process, ylk);
        case TAVProcess::Finish:
            return WriteYlkCLFinishCP(*process, ylk, option.finishing);
        case TAVProcess::Drilling:
            return WriteYlkCLFixedCycle(*process, ylk, option.drilling);
        default:
            return false;
        }
    } catch (const std::exception& error) {
        linkFileError = error.what();
        return false;
    }
}

bool TAVFile::SetCalcModel(TAVProcess* process)
{
    linkFileError.clear();
    if (process == nullptr)
        return false;
    try {
        return setCalcModel(*process);
    } catch (const std::exception& error) {
        linkFileError = error.what();
        return false;
    }
}

bool TAVFile::setCalcModel(TAVProcess& process)
{
    if (!model)
        return false;
    calcModelPath = GetFullFileName(kCalcModelFileName);
    TAVTriModel m;
    model->GetMillingMdl(m, 0.0);
    calcArea = model->IsTransformMdl() ? m.GetBox3D() : model->GetTriMdl().GetBox3D();

    const double angle = process.GetCuttingOptAngle();
    if (angle > 0.0) {
        if (m.IsEmpty())
            m.Copy(model->GetTriMdl());
        m.TransformIndexCutting(angle, TPMVec3D(0.0, 0.0, 0.0));
        calcArea = m.GetBox3D();
    }
    if (model->IsSupport() && support && !support->GetTriMdl().IsEmpty()) {
        if (m.IsEmpty())
            m.Copy(model->GetTriMdl());
        // Built for the calculation only: no display list is compiled while it is prohibited.
        support->SetIsDspProhibition(true);
        support->SetUpDisplay(this, nullptr);
        TAVTriModel turned;
        support->UpdateDisplay(turned, this, angle);
        m.AddTriMdl(turned);
    }

    if (hasCenterCylinder) {
        TPMCylinder cylinder(centerCylinderStart, centerCylinderEnd, centerCylinderRadius);
        TAVTriSurface surface;
        surface.MakeSurfaceByCylinder(cylinder, 0, kCylinderTolerance);
        surface.SettingBox();
        m.AddTriSurface(surface);
    }

    const bool fourAxis = process.Get4AxisMode() != 0;
    const TAVMolderFlask* frame = process.GetMolderFlask();
    if (frame != nullptr && !frame->GetTriMdl().IsEmpty()) {
        if (process.GetCutMode() == TAVProcess::CUTMODE_FINISH) {
            const bool margins = process.GetMgnFlag();
            const TPMBox2D xy =
                GetSupportXYRange(calcArea, margins ? process.GetMgnLeft() : 0.0, margins ? process.GetMgnRight() : 0.0,
                                  margins ? process.GetMgnTop() : 0.0, margins ? process.GetMgnBtm() : 0.0);
            calcArea.min.x = xy.min.x;
            calcArea.min.y = xy.min.y;
            calcArea.max.x = xy.max.x;
            calcArea.max.y = xy.max.y;
        } else {
            calcArea = frame->GetTriMdl().GetBox3D();
        }
        if (m.IsEmpty())
            m.Copy(model->GetTriMdl());
        m.AddTriMdl(frame->GetTriMdl());
        if (!fourAxis) {
            // The frame's bottom face goes flat below the deepest point the tool reaches, so the
            // calculation never sees it as part to keep.
            TAVTriSurface& bottom = m.GetSurface(m.GetSurfaceNumber() - 1);
            const double lastEnd = process.GetLastEndHeight();
            const double below = cornerRadius(process) + process.GetMargin() + kFrameBottomClearance;
            const double z = lastEnd < m.GetBox3D().min.z ? lastEnd - below : bottom.GetMinMax().min.z - below;
            bottom.ZProjection(z);
            m.Setting();
        }
    } else {
        // Without a frame the area reaches past the model.
        calcArea.Offset2D(kAreaWithoutFrame);
    }

    if (process.GetCutMode() == TAVProcess::CUTMODE_FINISH && !fourAxis && !m.IsEmpty()) {
        const TPMBox3D box = m.GetBox3D();
        if (process.GetLastEndHeight() >= box.min.z + kFloorClearance) {
            // A floor under the model, so that the finishing pass does not fall off its edges.
            const double z = box.min.z - process.GetMargin();
            TAVTriSurface floor;
            floor.AddTriangle(TPMVec3D(box.min.x, box.min.y, z), TPMVec3D(box.max.x, box.min.y, z),
                              TPMVec3D(box.max.x, box.max.y, z));
            floor.AddTriangle(TPMVec3D(box.min.x, box.min.y, z), TPMVec3D(box.max.x, box.max.y, z),
                              TPMVec3D(box.min.x, box.max.y, z));
            floor.SettingBox();
            m.AddTriSurface(floor);
        }
    }

    if (cuttingArea.IsEmpty())
        cuttingArea = calcArea;
    else
        cuttingArea.Merge(calcArea);

    const TAVTriModel& written = m.IsEmpty() ? model->GetTriMdl() : m;
    written.GetInOutR(innerRadius, outerRadius);
    return written.WriteModel(calcModelPath.c_str());
}

bool TAVFile::WriteYlkCLZLScRoughCP(TAVProcess& process, const std::string& ylk)
{
    TAVZLScRoughingCPInfo record;
    fillCommon(record, process, ylk, calcModelPath);
    if (coreSetting->GetMachineID() == kRureziionMachineId)
        record.SetTol(rureziionTol);
    record.SetTAVIndexCuttingAngle(process.GetCuttingOptAngle());
    const double feed = process.GetCutFeed();
    record.SetCutUpDown(process.GetCutType() == kCutTypeUpCut ? 1 : 0);
    record.SetCutXYRate(feed);
    record.SetCutSlantRate(feed);

    TPMBox3D base = calcArea;
    base.Offset2D(-(process.GetMargin() + process.GetToolDia() - kRoughAreaReduction));
    const double top = workTop(process);
    const std::int32_t count = regionCount(process);
    for (std::int32_t i = 0; i < count; ++i) {
        record.AddCuttingBox(
            process.GetCutRange() == TAVProcess::CUTRANGE_WHOLE ? base : regionBox(process, i, base, calcArea));
        const TAVProcess::TAVPRO_CUTDEPTH mode = process.GetCutDepth(i);
        if (mode == TAVProcess::CUTDEPTH_OWN)
            record.AddStartEndHeight(process.GetStartHeight(i), process.GetEndHeight(i));
        else
            record.AddStartEndHeight(top, defaultEndHeight(process, mode, calcArea));
    }

    const double margin = process.GetMargin();
    double highest = 0.0;
    for (std::int32_t i = 0; i < std::max(process.GetRegionCount(), 1); ++i) {
        const double start = record.GetStartHeight(i);
        const double t = start > margin + top ? start : top + margin;
        highest = i == 0 ? t : std::max(highest, t);
    }
    const double clearance = process.GetZPitch() + highest;
    setClearance(record, clearance, clearance);
    return record.WriteYLK();
}

bool TAVFile::WriteYlkCL4AxisScanCP(TAVProcess& process, const std::string& ylk)
{
    TAVCalc4AxisScanCPInfo record;
    record.SetFinishMode();
    fillScanCommon(record, process, ylk, calcModelPath);

    const double radius = outerRadius;
    setScanRange(record, process, calcArea, kFinishAreaExtra);

    const TAVProcess::TAVPRO_CUTDEPTH mode = process.GetCutDepth(0);
    if (mode == TAVProcess::CUTDEPTH_OWN) {
        record.SetStartHeight(process.GetStartHeight(0));
        record.SetEndHeight(std::max(process.GetEndHeight(0), 0.0));
    } else {
        record.SetStartHeight(radius + process.GetZPitch());
        record.SetEndHeight(mode == TAVProcess::CUTDEPTH_ZERO ? std::max(process.GetEndHeight(0), kRotaryLowestHeight)
                                                              : kRotaryLowestHeight);
    }
    const double clearance = radius + kFinishClearance;
    setClearance(record, clearance, clearance);
    return record.WriteYLK();
}

bool TAVFile::WriteYlkCL4AxisScanRoughCP(TAVProcess& process, const std::string& ylk)
{
    TAVCalc4AxisScanCPInfo record;
    record.SetRoughMode();
    fillScanCommon(record, process, ylk, calcModelPath);

    const double radius = workModel ? workModel->GetWorkRadius() : 0.0;
    const double corner = cornerRadius(process);
    setScanRange(record, process, calcArea, 0.0);

    const TAVProcess::TAVPRO_CUTDEPTH mode = process.GetCutDepth(0);
    double start = 0.0;
    double end = 0.0;
    if (mode == TAVProcess::CUTDEPTH_OWN) {
        start = process.GetStartHeight(0);
        end = process.GetEndHeight(0);
    } else {
        start = radius;
        end = mode == TAVProcess::CUTDEPTH_ZERO ? process.GetEndHeight(0) : -corner;
        end = std::max(end, kRotaryLowestHeight);
    }
    start = std::max(start, process.GetMargin() + radius + process.GetZPitch());
    if (end <= kRotaryLowestHeight)
        end = kRotaryLowestHeight;
    record.SetStartHeight(start);
    record.SetEndHeight(end);
    setClearance(record, start + corner, process.GetZPitch() + start + 2.0 * corner);
    return record.WriteYLK();
}

bool TAVFile::WriteYlkCLFinishCP(TAVProcess& process, const std::string& ylk, bool finishingOption)
{
    TAVCalcFinishCLCPInfo record;
    fillCommon(record, process, ylk, calcModelPath);
    if (coreSetting->GetMachineID() == kRureziionMachineId)
        record.SetTol(rureziionTol);
    record.SetTAVIndexCuttingAngle(process.GetCuttingOptAngle());
    const double corner = cornerRadius(process);
    record.SetCutZRate(static_cast<float>(process.GetCutFeed() / 2.0));
    record.SetRemoveTol(corner / 2.0);
    record.SetToolDiamRateColCheck(coreSetting->GetToolDiamRateColCheck());

    // The finishing option takes the frame's box; a process without a frame keeps the
    // calculation area.
    const TAVMolderFlask* frame = process.GetMolderFlask();
    TPMBox3D base = finishingOption && frame != nullptr ? frame->GetDspMinMax() : calcArea;
    base.Offset2D(-(process.GetMargin() + process.GetToolDia() / 2.0 + kFinishAreaExtra));
    const bool whole = process.GetCutRange() == TAVProcess::CUTRANGE_WHOLE;
    record.SetAreaType(whole ? 0 : 1);
    const std::int32_t count = regionCount(process);
    for (std::int32_t i = 0; i < count; ++i) {
        record.AddCuttingBox(whole ? base : regionBox(process, i, base, calcArea));
        const TAVProcess::TAVPRO_CUTDEPTH mode = process.GetCutDepth(i);
        if (mode == TAVProcess::CUTDEPTH_OWN)
            record.AddStartEndHeight(1, process.GetStartHeight(i), process.GetEndHeight(i));
        else
            record.AddStartEndHeight(mode == TAVProcess::CUTDEPTH_ZERO ? 1 : 0, process.GetZPitch() + calcArea.max.z,
                                     defaultEndHeight(process, mode, calcArea));
    }

    switch (process.GetCutMethod()) {
    case TAVProcess::CUTMETHOD_SCAN:
        record.SetCalcType(1);
        record.SetCuttingWay(0);
        break;
    case TAVProcess::CUTMETHOD_ONEWAY:
        record.SetCalcType(1);
        record.SetCuttingWay(1);
        break;
    case TAVProcess::CUTMETHOD_CONTOUR:
        record.SetCalcType(3);
        record.SetCuttingWay(0);
        break;
    default:
        break;
    }
    const std::int32_t cutType = process.GetCutType();
    record.SetDirX(cutType == 1 ? 0.0 : 1.0);
    record.SetDirY(cutType == 1 ? 1.0 : 0.0);
    if (cutType == 2) {
        record.SetCalcType(2);
        record.SetCuttingWay(0);
    } else if (cutType == 3) {
        record.SetCuttingWayConst(0);
    } else if (cutType == 4) {
        record.SetCuttingWayConst(1);
    }
    const std::int32_t startPosition = process.GetStartPosition();
    if (startPosition >= 0 && startPosition <= 3)
        record.SetStartPos(startPosition);
    switch (static_cast<std::int32_t>(process.GetScanAngle())) {
    case 0:
        record.SetDivideAngle(0.0);
        break;
    case 1:
        record.SetDivideAngle(5.05);
        break;
    case 2:
        record.SetDivideAngle(20.05);
        break;
    default:
        record.SetDivideAngle(20.0);
        break;
    }
    const double clearance = calcArea.max.z + kFinishClearance + corner;
    setClearance(record, clearance, std::max(clearance, workTop(process)));
    return record.WriteYLK();
}

bool TAVFile::WriteYlkCLFixedCycle(TAVProcess& process, const std::string& ylk, bool drillingOption)
{
    TAVCalcFixedCycleCLCPInfo record;
    record.SetToolDia(process.GetToolDia());
    const auto feed = static_cast<float>(process.GetCutFeed());
    record.SetFeed(feed, 0);
    record.SetAppFeed(feed);
    record.SetSpindle(process.GetSpindle());
    record.SetMgn(process.GetMargin());
    record.SetTol(kPathTolerance);
    record.SetTAVIndexCuttingAngle(process.GetCuttingOptAngle());
    record.SetYlkFileName(ylk.c_str());
    record.SetTargetMdlName(calcModelPath.c_str());
    record.SetYCLFileName(process.GetYCLFileName().c_str());
    record.SetProcessName(process.GetProcessName().c_str());
    record.SetDowelTime(process.GetDwellTime());
    record.SetShiftPitch(process.GetZPitch());
    record.SetRHeight(process.GetToolDia());

    // Holes of depth mode 2 go down to Z 0, which with the drilling option lies the work top
    // below the new zero.
    const double work = workTop(process);
    double top = work;
    double bottom = calcArea.min.z;
    double bottomAtZero = 0.0;
    if (drillingOption) {
        top = 0.0;
        bottom = -(work - calcArea.min.z);
        bottomAtZero = -work;
    }
    process.ConvertToHoleInfo(top, bottom, bottomAtZero);
    record.GetHoleList() = process.GetHoleInfo();

    double highest = top;
    for (const TPMHoleInfo& hole : record.GetHoleList())
        highest = std::max(highest, hole.GetPoint().z);
    const double clearance = 3.0 * process.GetToolDia() + highest;
    setClearance(record, clearance, clearance);
    return record.WriteYLK();
}
