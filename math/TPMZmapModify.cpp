// Corner-radius offsets and cutting maps, built from the ball and flat offsets by negating the
// surface: the lower envelope of a cutter is the negated offset of the negated surface.
#include "math/TPMZmapModify.h"

#include "math/TPMTool.h"

// Derives corner-radius offsets, cutting maps and after-cutting maps from the ball and flat
// offsets. An offset takes maxima, so negating a surface, offsetting it and negating it back
// yields a lower envelope instead. The operator borrows the rows of its source, and the public map
// members wrap it, substituting a copy when source and output are the same map.
TPMZmapModify::TPMZmapModify(const TPMZMap& source)
{
    ShareRows(source);
}

TPMZmapModify::~TPMZmapModify()
{
    ReleaseRows();
}

// Tip types without a case of their own end in the two-step form: a flat disc, then a ball applied
// to that result. For d = 10 and r = 2 the disc has radius 3 and the ball adds 2, reaching the
// full radius of 5.
bool TPMZmapModify::RoundOffset(const TPMTool& tool, TPMZMap& out) const
{
    const double d = tool.GetTipDia();
    const double r = tool.GetTipCornerRad();
    switch (tool.GetToolTipType()) {
    case PmToolType::Ball:
        return OffsetBall(r, out);
    case PmToolType::Flat:
        return OffsetFlat(d / 2.0, out);
    case PmToolType::None:
    case PmToolType::CornerRadius:
    case PmToolType::Taper:
    case PmToolType::NoShape:
        break;
    }
    const bool flatDone = OffsetFlat((d - 2.0 * r) / 2.0, out);
    // Runs even if the flat step failed; both results decide the return value.
    const bool ballDone = out.Offset(r);
    return flatDone && ballDone;
}

bool TPMZmapModify::Cutting(const TPMTool& tool, TPMZMap& out) const
{
    const double d = tool.GetTipDia();
    const double r = tool.GetTipCornerRad();
    switch (tool.GetToolTipType()) {
    case PmToolType::Ball: {
        if (!out.Copy(*this, /*withFlags=*/false))
            return false;
        out.Reverse();
        const bool done = out.Offset(r);
        // Negated back before returning even when the offset failed, so `out` keeps the sign of
        // its heights.
        out.Reverse();
        return done;
    }
    case PmToolType::CornerRadius: {
        if (!out.Copy(*this, /*withFlags=*/false))
            return false;
        out.Reverse();
        const bool done = out.OffsetRound(d, r);
        out.Reverse();
        return done;
    }
    // The flat offset reads one map and raises another, so `out` starts as a copy of the negated
    // surface. Heights 1 and 4 under one disc become -1 and -4, the maximum is -1, and negating
    // back gives the lower height, 1.
    case PmToolType::Flat: {
        TPMZMap negated;
        if (!negated.Copy(*this, /*withFlags=*/false))
            return false;
        negated.Reverse();
        if (!out.Copy(negated, /*withFlags=*/false))
            return false;
        const bool done = negated.OffsetFlat(d / 2.0, out);
        out.Reverse();
        return done;
    }
    case PmToolType::None:
    case PmToolType::Taper:
    case PmToolType::NoShape:
        break;
    }
    return false;
}

// Grows the surface by t, then cuts the grown map with the tool itself.
bool TPMZmapModify::AfterCutting(const TPMTool& tool, double t, TPMZMap& out) const
{
    const double d = tool.GetTipDia();
    const double r = tool.GetTipCornerRad();
    switch (tool.GetToolTipType()) {
    case PmToolType::Ball: {
        if (!out.Copy(*this, /*withFlags=*/false))
            return false;
        // With r = 3 and t = 1, the surface is offset by 4 and then cut back by 3.
        const bool grown = OffsetBall(t + r, out);
        out.Reverse();
        const bool cut = out.Offset(r);
        out.Reverse();
        return grown && cut;
    }
    case PmToolType::CornerRadius: {
        if (!out.Copy(*this, /*withFlags=*/false))
            return false;
        // Adding t to the corner radius and 2t to the diameter leaves the flat part alone: d = 10,
        // r = 2, t = 1 gives (12 - 6) / 2 = 3, the same as (10 - 4) / 2.
        const bool grown = OffsetRound(d + 2.0 * t, r + t, out);
        out.Reverse();
        const bool cut = out.OffsetRound(d, r);
        out.Reverse();
        return grown && cut;
    }
    case PmToolType::Flat: {
        if (!out.Copy(*this, /*withFlags=*/false))
            return false;
        // A flat disc adds no height of its own, so t is applied vertically here and sideways
        // through the wider disc below.
        out.TranslateZ(t);
        TPMZMap work;
        if (!work.Copy(out, /*withFlags=*/false))
            return false;
        const bool grown = out.OffsetFlat(d / 2.0 + t, work);
        work.Reverse();
        if (!out.Copy(work, /*withFlags=*/false))
            return false;
        const bool cut = work.OffsetFlat(d / 2.0, out);
        out.Reverse();
        return grown && cut;
    }
    case PmToolType::None:
    case PmToolType::Taper:
    case PmToolType::NoShape:
        break;
    }
    return false;
}

bool TPMZMap::OffsetRound(double d, double cr, TPMZMap& out) const
{
    const TPMTool tool(d, cr);
    // The operator reads the source's rows while `out` is being raised; on a single map it would
    // pick up heights already offset.
    if (&out == this) {
        TPMZMap copy;
        if (!copy.Copy(*this, /*withFlags=*/false))
            return false;
        return TPMZmapModify(copy).RoundOffset(tool, out);
    }
    return TPMZmapModify(*this).RoundOffset(tool, out);
}

bool TPMZMap::OffsetRound(double d, double cr)
{
    TPMZMap copy;
    if (!copy.Copy(*this, /*withFlags=*/false))
        return false;
    // The copy is the source, and this map, still holding its own heights, is the output to be
    // raised.
    return copy.OffsetRound(d, cr, *this);
}

bool TPMZMap::CuttingMap(const TPMTool& tool, TPMZMap& out) const
{
    if (&out == this) {
        TPMZMap copy;
        return copy.Copy(*this, /*withFlags=*/false) && TPMZmapModify(copy).Cutting(tool, out);
    }
    return TPMZmapModify(*this).Cutting(tool, out);
}

bool TPMZMap::CuttingMap(double d, double cr, TPMZMap& out) const
{
    return CuttingMap(TPMTool(d, cr), out);
}

bool TPMZMap::AfterCuttingMap(const TPMTool& tool, double t, TPMZMap& out) const
{
    // AfterCutting starts by overwriting `out` and may read its source again afterwards, so the
    // two must not share rows.
    if (&out == this) {
        TPMZMap copy;
        return copy.Copy(*this, /*withFlags=*/false) && TPMZmapModify(copy).AfterCutting(tool, t, out);
    }
    return TPMZmapModify(*this).AfterCutting(tool, t, out);
}

bool TPMZMap::AfterCuttingMap(double d, double cr, double t, TPMZMap& out) const
{
    return AfterCuttingMap(TPMTool(d, cr), t, out);
}
