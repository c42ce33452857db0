// Tool geometry: tip classification, allowance growth, and the shank/holder normalisation used
// by the height-map and clearance code.
#include "math/TPMTool.h"

#include <cmath>

#include "math/TavMathDefs.h"

using tavmath::kEqualTol;

namespace {

// Holds a tool as a tip, a stack of shank steps starting at shankStart_ and holder steps tied to
// toolLength_, and derives changed tools from it. The tip setters choose tipType_, which decides
// how ModifyAddThick grows the tip and what GetToolTipLength returns. OptiTool cuts the shank at
// toolLength_ and drops zones without a usable height. OffsetTool lowers both heights, widens the
// steps and passes the result through OptiTool. Ready-made steps with a length or upper radius
// below kEqualTol are dropped, also while copying.
bool isDegenerateStep(const PmToolTaper& step)
{
    return step.length < kEqualTol || step.upperRad < kEqualTol;
}

PmToolTaper offsetStep(const PmToolTaper& step, double d)
{
    PmToolTaper grown;
    grown.lowerRad = step.lowerRad + d;
    grown.upperRad = step.upperRad + d;
    grown.length = step.length;
    // Worked out from the grown radii, since OptiTool reads the code when it cuts a step.
    grown.shapeCode = PmToolTaper::ShapeCodeFor(grown.lowerRad, grown.upperRad);
    return grown;
}

} // namespace

TPMTool::TPMTool(double tipDia, double cornerRad)
{
    SetToolTip(tipDia, cornerRad);
}

TPMTool::~TPMTool()
{
    DeleteTool();
}

void TPMTool::SetToolTip(double tipDia, double cornerRad)
{
    tipDia_ = tipDia;
    cornerRad_ = cornerRad;
    if (cornerRad < -kEqualTol || tipDia < -kEqualTol)
        return;
    // The corner test comes first, so a tip with both values 0 is Flat, not Ball. Diameter 10
    // gives Ball with corner 5 and CornerRadius with corner 2.
    if (cornerRad < kEqualTol)
        tipType_ = PmToolType::Flat;
    else if (std::fabs(tipDia - 2.0 * cornerRad) < kEqualTol)
        tipType_ = PmToolType::Ball;
    else
        tipType_ = PmToolType::CornerRadius;
    tipSet_ = true;
}

void TPMTool::SetToolTipTaper(double lowerRad, double upperRad, double value, bool valueIsAngle)
{
    PmToolTaper taper;
    taper.Set(lowerRad, upperRad, value, valueIsAngle);
    SetToolTipTaper(taper);
}

void TPMTool::SetToolTipTaper(const PmToolTaper& taper)
{
    tipType_ = PmToolType::Taper;
    taper_ = taper;
    tipDia_ = 2.0 * taper.upperRad;
    cornerRad_ = 0.0;
    tipSet_ = true;
}

void TPMTool::ModifyAddThick(double t)
{
    switch (tipType_) {
    case PmToolType::Ball:
        cornerRad_ += t;
        tipDia_ = 2.0 * cornerRad_;
        break;
    case PmToolType::CornerRadius:
        // Both grow by the same amount on each side, so the flat bottom keeps its width.
        tipDia_ += 2.0 * t;
        // Diameter 10 and corner 2 grown by 0.5 become 11 and 2.5: the flat stays 6 wide.
        cornerRad_ += t;
        break;
    case PmToolType::Taper:
        taper_.Set(taper_.lowerRad + t, taper_.upperRad + t, taper_.length,
                   /*valueIsAngle=*/false);
        tipDia_ = 2.0 * taper_.upperRad;
        cornerRad_ = 0.0;
        break;
    case PmToolType::Flat:
        tipDia_ += 2.0 * t;
        break;
    case PmToolType::None:
    case PmToolType::NoShape:
        break;
    }
}

double TPMTool::GetToolTipLength() const
{
    switch (tipType_) {
    case PmToolType::Ball:
    case PmToolType::CornerRadius:
        return cornerRad_;
    case PmToolType::Taper:
        return taper_.length;
    case PmToolType::None:
    case PmToolType::NoShape:
    case PmToolType::Flat:
        return 0.0;
    }
    return 0.0;
}

void TPMTool::AddShank(double lowerRad, double upperRad, double halfAngleDeg)
{
    if (halfAngleDeg < kEqualTol || upperRad < kEqualTol)
        return;
    // This flag has the opposite sense to the one of PmToolTaper::Set: false marks the value as an
    // angle.
    shank_.emplace_back(lowerRad, upperRad, halfAngleDeg, /*valueIsLength=*/false);
}

void TPMTool::AddShank(const PmToolTaper& step)
{
    if (!isDegenerateStep(step))
        shank_.push_back(step);
}

double TPMTool::GetSettingShankLength() const
{
    double sum = 0.0;
    for (const PmToolTaper& step : shank_)
        sum += step.length;
    return sum;
}

void TPMTool::AddHolder(double lowerRad, double upperRad, double halfAngleDeg)
{
    if (halfAngleDeg < kEqualTol || upperRad < kEqualTol)
        return;
    holder_.emplace_back(lowerRad, upperRad, halfAngleDeg, /*valueIsLength=*/false);
}

void TPMTool::AddHolder(const PmToolTaper& step)
{
    if (!isDegenerateStep(step))
        holder_.push_back(step);
}

double TPMTool::GetHolderLength() const
{
    double sum = 0.0;
    for (const PmToolTaper& step : holder_)
        sum += step.length;
    return sum;
}

void TPMTool::CopyTip(const TPMTool& other)
{
    SetToolTip(other.tipDia_, other.cornerRad_);
    tipLength_ = other.tipLength_;
    taper_ = other.taper_;
    // SetToolTip has just classified the tip from two numbers, which makes a taper (corner 0) look
    // Flat, so the source's type must be put back after it.
    tipType_ = other.tipType_;
    tipSet_ = other.tipSet_;
}

void TPMTool::Copy(const TPMTool& other)
{
    if (&other == this)
        return;
    DeleteTool();
    CopyTip(other);
    shankStart_ = other.shankStart_;
    for (const PmToolTaper& step : other.shank_)
        AddShank(step);
    toolLength_ = other.toolLength_;
    for (const PmToolTaper& step : other.holder_)
        AddHolder(step);
}

void TPMTool::DeleteTool()
{
    tipDia_ = 0.0;
    cornerRad_ = 0.0;
    tipLength_ = 0.0;
    shankStart_ = 0.0;
    toolLength_ = 0.0;
    tipSet_ = false;
    tipType_ = PmToolType::None;
    shank_.clear();
    holder_.clear();
}

void TPMTool::OptiTool(TPMTool& out)
{
    if (&out == this) {
        OptiTool();
        return;
    }
    out.DeleteTool();
    out.SetToolTip(tipDia_, cornerRad_);
    out.tipLength_ = tipLength_;

    // Shank: a tool without shank steps still gets a start height just above the tip, so that
    // the shank zone is never empty below a real tool length.
    const double start = shank_.empty() ? kEqualTol : shankStart_;
    // A start height above the tool length, or one too low for existing steps, leaves out with
    // start 0 and no shank.
    if ((!shank_.empty() && shankStart_ < kEqualTol) || start > toolLength_) {
        out.shankStart_ = 0.0;
    } else {
        out.shankStart_ = start;
        double top = shankStart_;
        for (PmToolTaper& step : shank_) {
            top += step.length;
            // A tool length of 0.1 or less means "not given": nothing is cut then.
            if (toolLength_ > 0.1 && top > toolLength_) {
                // Start 10, step length 20 and tool length 18: top is 30, so 8 is kept. A step
                // beginning exactly at the tool length keeps 0 and is left out.
                const double kept = step.length - (top - toolLength_);
                if (kept > 0.0) {
                    // The upper radius is interpolated at the cut: radii 5 and 10 with 8 of 20
                    // kept give 7. This must run before the length is overwritten.
                    if (step.shapeCode == PmToolTaper::kShapeTapered)
                        step.upperRad = step.lowerRad + kept * (step.upperRad - step.lowerRad) / step.length;
                    step.length = kept;
                    out.AddShank(step);
                }
                break;
            }
            out.AddShank(step);
        }
    }

    // Without a tool length the holder has no height to sit at, so its steps are not passed on.
    if (toolLength_ < kEqualTol) {
        out.toolLength_ = 0.0;
    } else {
        out.toolLength_ = toolLength_;
        for (const PmToolTaper& step : holder_)
            out.AddHolder(step);
    }
}

void TPMTool::OptiTool()
{
    // OptiTool(out) empties out before reading the members, so an in-place run needs a separate
    // target.
    TPMTool normalised;
    OptiTool(normalised);
    Copy(normalised);
}

void TPMTool::OffsetTool(double shankOffset, double holderOffset, TPMTool& out) const
{
    TPMTool envelope;
    envelope.CopyTip(*this);
    // An offset of 2 turns a start height of 30 into 28 and a step radius of 5 into 7, so the
    // envelope grows downwards as well as sideways; step lengths stay.
    envelope.shankStart_ = shankStart_ - shankOffset;
    for (const PmToolTaper& step : shank_)
        envelope.AddShank(offsetStep(step, shankOffset));
    envelope.toolLength_ = toolLength_ - holderOffset;
    for (const PmToolTaper& step : holder_)
        envelope.AddHolder(offsetStep(step, holderOffset));
    envelope.OptiTool();
    out = envelope;
}
