// Regions, holes, the cutter-location path and its display list of a machining process.
#include "core/job/TAVProcess.h"

#include "core/TAVLocale.h"

#include <GL/gl.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdexcept>

namespace {

/// Rectangles and holes closer than this (mm) on every coordinate count as the same.
constexpr double kSameXYToleranceMm = 0.005;

template <typename Record>
std::size_t checkedIndex(const std::vector<Record>& list, std::int32_t index, std::int32_t current, const char* what)
{
    const std::int32_t i = index == -1 ? current : index;
    if (i < 0 || static_cast<std::size_t>(i) >= list.size())
        throw std::out_of_range(what);
    return static_cast<std::size_t>(i);
}

} // namespace

TAVProcess::TAVPRO_REGION_INFO& TAVProcess::region(std::int32_t index)
{
    return regions[checkedIndex(regions, index, currentRegion, "TAVProcess: region index out of range")];
}

const TAVProcess::TAVPRO_REGION_INFO& TAVProcess::region(std::int32_t index) const
{
    return regions[checkedIndex(regions, index, currentRegion, "TAVProcess: region index out of range")];
}

TAVProcess::TAVPRO_POSITION_INFO& TAVProcess::hole(std::int32_t index)
{
    return holes[checkedIndex(holes, index, currentHole, "TAVProcess: hole index out of range")];
}

const TAVProcess::TAVPRO_POSITION_INFO& TAVProcess::hole(std::int32_t index) const
{
    return holes[checkedIndex(holes, index, currentHole, "TAVProcess: hole index out of range")];
}

void TAVProcess::CreateNewBoxRegion(TAVPRO_REGION_INFO& info)
{
    regions.push_back(info);
    currentRegion = GetRegionCount() - 1;
}

void TAVProcess::DeleteBoxRegion(std::int32_t index)
{
    regions.erase(regions.begin() + static_cast<std::ptrdiff_t>(checkedIndex(regions, index, currentRegion,
                                                                             "TAVProcess: region index out of range")));
}

void TAVProcess::DeleteCurrentRegion()
{
    DeleteBoxRegion(currentRegion);
    currentRegion = 0;
}

bool TAVProcess::IsExistSameXYRegion(TAVPRO_REGION_INFO& info) const
{
    return std::any_of(regions.begin(), regions.end(), [&](const TAVPRO_REGION_INFO& r) {
        return std::fabs(r.minX - info.minX) < kSameXYToleranceMm &&
               std::fabs(r.maxX - info.maxX) < kSameXYToleranceMm &&
               std::fabs(r.minY - info.minY) < kSameXYToleranceMm && std::fabs(r.maxY - info.maxY) < kSameXYToleranceMm;
    });
}

void TAVProcess::SetAllCutDepth(const TAVPRO_CUTDEPTH& mode, const double& start, const double& end)
{
    for (TAVPRO_REGION_INFO& r : regions) {
        r.cutDepth = mode;
        r.startHeight = start;
        r.endHeight = end;
    }
}

void TAVProcess::CreateNewHole(TAVPRO_POSITION_INFO& info)
{
    holes.push_back(info);
    currentHole = GetHoleCount() - 1;
}

void TAVProcess::DeleteHole(std::int32_t index)
{
    holes.erase(holes.begin() + static_cast<std::ptrdiff_t>(
                                    checkedIndex(holes, index, currentHole, "TAVProcess: hole index out of range")));
}

void TAVProcess::DeleteCurrentHole()
{
    DeleteHole(currentHole);
    currentHole = 0;
}

bool TAVProcess::IsExistSameXYHole(TAVPRO_POSITION_INFO& info) const
{
    return std::any_of(holes.begin(), holes.end(), [&](const TAVPRO_POSITION_INFO& h) {
        return std::fabs(h.x - info.x) < kSameXYToleranceMm && std::fabs(h.y - info.y) < kSameXYToleranceMm;
    });
}

void TAVProcess::SetAllHoleCutDepth(const TAVPRO_CUTDEPTH& mode, const double& start, const double& end)
{
    for (TAVPRO_POSITION_INFO& h : holes) {
        h.cutDepth = mode;
        h.startHeight = start;
        h.endHeight = end;
    }
}

void TAVProcess::SetCutMode(const TAVPRO_CUTMODE& mode)
{
    cutMode = mode;
    holes.clear();
    if (mode == CUTMODE_DRILL) {
        holes.emplace_back();
        currentHole = 0;
    } else {
        currentHole = -1;
    }
}

double TAVProcess::GetLastEndHeight() const
{
    if (cutMode < CUTMODE_ROUGH || cutMode > CUTMODE_DRILL)
        return 0.0;
    if (cutMode == CUTMODE_DRILL) {
        double lowest = hole(0).endHeight;
        if (cutRange != CUTRANGE_WHOLE && holes.size() >= 2)
            for (const TAVPRO_POSITION_INFO& h : holes)
                lowest = std::min(lowest, h.endHeight);
        return lowest;
    }
    double lowest = region(0).endHeight;
    if (cutRange != CUTRANGE_WHOLE && regions.size() >= 2)
        for (const TAVPRO_REGION_INFO& r : regions)
            lowest = std::min(lowest, r.endHeight);
    return lowest;
}

void TAVProcess::ConvertToHoleInfo(double top, double bottom0, double bottom2)
{
    holeInfo.clear();
    for (const TAVPRO_POSITION_INFO& h : holes) {
        double s = 0.0;
        double e = 0.0;
        switch (static_cast<std::int32_t>(h.cutDepth)) {
        case CUTDEPTH_BOTTOM:
            s = top;
            e = bottom0;
            break;
        case CUTDEPTH_OWN:
            s = h.startHeight;
            e = h.endHeight;
            break;
        case CUTDEPTH_ZERO:
            s = top;
            e = bottom2;
            break;
        default:
            break;
        }
        TPMHoleInfo info;
        info.SetPoint(h.x, h.y, s);
        info.SetDia(toolDia);
        info.SetDepth(s - e);
        holeInfo.push_back(info);
    }
}

TPMCLPath* TAVProcess::GetCLPath()
{
    return clPath.IsEmpty() ? nullptr : &clPath;
}

bool TAVProcess::ReadCLPath()
{
    SetClassicLocale();
    const bool read = clPath.ReadYCLFormat(yclFileName.c_str());
    SetLanguageLocale();
    return read;
}

void TAVProcess::ClearCLPath()
{
    clPath.Clear();
    if (aisIndex > 0)
        glDeleteLists(static_cast<GLuint>(aisIndex), 1);
}

double TAVProcess::CalcCuttingTime(const float& feedFactor)
{
    if (clPath.IsEmpty())
        return 0.0;
    clPath.SetFastFeed(feedFactor);
    return clPath.GetCuttingTime();
}

bool TAVProcess::CreateCLAISObject(std::int32_t twoDecimals)
{
    if (clPath.IsEmpty())
        return false;
    const bool rotary = clPath.GetTAVCuttingType() == 2;
    const double cornerRadius = clPath.GetToolConerR();
    auto round = [twoDecimals](double v) { return twoDecimals == 1 ? GetFloatValue(v) : v; };
    glNewList(static_cast<GLuint>(aisIndex), GL_COMPILE);
    bool afterCutting = false;
    for (int i = 0; i < clPath.GetSize(); ++i) {
        const TPMCLPathElm& elm = clPath.GetElm(i);
        const PmCLCuttingMode mode = elm.GetClMode();
        bool draw = false;
        if (mode == PmCLCuttingMode::Cutting) {
            afterCutting = true;
            draw = true;
        } else if (mode == PmCLCuttingMode::Connection) {
            draw = rotary && afterCutting;
        } else {
            afterCutting = false;
        }
        if (!draw)
            continue;
        glBegin(GL_LINE_STRIP);
        for (int p = 0; p < elm.GetSize(); ++p) {
            const TPMVec3D& v = elm[p];
            if (rotary)
                glVertex3d(round(v.x), round(v.y * std::sin(v.z)), round(v.y * std::cos(v.z)));
            else
                glVertex3d(round(v.x), round(v.y), round(v.z - cornerRadius));
        }
        glEnd();
    }
    glEndList();
    return true;
}
