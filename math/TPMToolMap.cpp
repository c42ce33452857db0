// Tool maps built from the height-map offsets: the tip by its shape, every shank and holder step
// as a tapered (or straight) offset of the surface lowered to the height where the step starts.
#include "math/TPMToolMap.h"

#include <cmath>
#include <vector>

#include "math/PmToolTaper.h"
#include "math/TavMathDefs.h"
#include "math/TPMTool.h"
#include "math/TPMZMap.h"

namespace {

constexpr double kSameRadius = 1e-7;

// Applies a stack of steps starting `start` above the tool's lowest point. The source is lowered
// to each step's start height relative to the reference point and raised back at the end.
bool applySteps(TPMZMap& source, const TPMTool& tool, TPMZMap& out, double offset, double start,
                const std::vector<PmToolTaper>& steps, bool skipFirstAtTipRadius)
{
    double h = start - (tool.GetToolTipLength() + offset);
    source.TranslateZ(-h);
    bool ok = out.Copy(source, /*withFlags=*/false);
    for (std::size_t i = 0; ok && i < steps.size(); ++i) {
        if (i > 0) {
            source.TranslateZ(-steps[i - 1].length);
            h += steps[i - 1].length;
        }
        const PmToolTaper& step = steps[i];
        if (step.shapeCode == PmToolTaper::kShapeStraight) {
            bool same = false;
            if (i > 0)
                same = std::fabs(step.upperRad - steps[i - 1].upperRad) < kSameRadius;
            else if (skipFirstAtTipRadius && tool.GetToolTipType() != PmToolType::None)
                same = std::fabs(step.upperRad - tool.GetTipDia() / 2.0) < kSameRadius;
            if (same)
                continue;
        }
        ok = source.OffsetTaper(step.lowerRad, step.upperRad, step.length, out);
    }
    source.TranslateZ(h);
    return ok;
}

} // namespace

bool TPMToolMap::MakeToolTipMap(const TPMZMap& source, const TPMTool& tool, TPMZMap& out, double offset)
{
    const double d = tool.GetTipDia();
    const double r = tool.GetTipCornerRad();
    switch (tool.GetToolTipType()) {
    case PmToolType::Ball:
        return source.OffsetBall(r + offset, out);
    case PmToolType::CornerRadius:
        if (!out.Copy(source, /*withFlags=*/false))
            return false;
        return source.OffsetRound(d + 2.0 * offset, r + offset, out);
    case PmToolType::Flat: {
        // The source is raised by the allowance while the output is made, then put back.
        auto& surface = const_cast<TPMZMap&>(source);
        const bool raise = offset > tavmath::kEqualTol; // an allowance this small is none
        if (raise)
            surface.TranslateZ(offset);
        bool ok = out.Copy(surface, /*withFlags=*/false);
        ok = ok && surface.OffsetFlat(d / 2.0 + offset, out);
        if (raise)
            surface.TranslateZ(-offset);
        return ok;
    }
    case PmToolType::Taper:
    case PmToolType::NoShape:
        return true;
    case PmToolType::None:
        return false;
    }
    return false;
}

bool TPMToolMap::MakeToolShankMap(const TPMZMap& source, const TPMTool& tool, TPMZMap& out, double offset)
{
    if (tool.IsEmptyOfShank() || tool.GetShankLength() < 0.001)
        return true;
    return applySteps(const_cast<TPMZMap&>(source), tool, out, offset, tool.GetShankLength(), tool.GetShankGroup(),
                      /*skipFirstAtTipRadius=*/true);
}

bool TPMToolMap::MakeToolHolderMap(const TPMZMap& source, const TPMTool& tool, TPMZMap& out, double offset)
{
    if (tool.IsEmptyOfHolder())
        return true;
    return applySteps(const_cast<TPMZMap&>(source), tool, out, offset, tool.GetToolLength(), tool.GetHolderGroup(),
                      /*skipFirstAtTipRadius=*/false);
}

bool TPMToolMap::MakeToolMap(const TPMZMap& source, const TPMTool& tool, TPMZMap& out, double offset)
{
    TPMZMap work;
    if (!work.Copy(source, /*withFlags=*/false))
        return false;
    if (!MakeToolShankMap(source, tool, work, offset))
        return false;
    return MakeToolHolderMap(work, tool, out, offset);
}

bool TPMToolMap::MakeAllToolMap(const TPMZMap& source, const TPMTool& tool, TPMZMap& out, double offset)
{
    if (!MakeToolMap(source, tool, out, offset))
        return false;
    TPMZMap tip;
    if (!tip.Copy(source, /*withFlags=*/false))
        return false;
    if (!MakeToolTipMap(source, tool, tip, offset))
        return false;
    return out.Merge(tip);
}
