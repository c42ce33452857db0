// The tip the tool-centre kernel models under a cone: a V-bit's point has no width, and the
// kernel's tool shapes and contact heights need a flat or a corner to stand on.
#pragma once

namespace ioftaper {

/// The narrowest tip of a tapered tool the kernel models, in mm. A point stands in as a flat of
/// this width under the same cone moved out by half of it: that tool holds the pointed one
/// (its section at every height is the point's grown by 0.0025 across), so it never reaches
/// deeper, and it stands at most 0.0025 mm off the surface the point would touch.
inline constexpr double kNarrowestTipMm = 0.005;

/// Widens a tapered tool's tip `tipDiameterMm` narrower than kNarrowestTipMm to it; for taper
/// kind 1 `taperValue` is the diameter at the cone's top, which grows by as much (the cone
/// keeps its angle and its length). Other tips are left as they are.
inline void widenPointedTip(double& tipDiameterMm, int taperKind, double& taperValue)
{
    if (!(tipDiameterMm < kNarrowestTipMm))
        return;
    if (taperKind == 1)
        taperValue += kNarrowestTipMm - tipDiameterMm;
    tipDiameterMm = kNarrowestTipMm;
}

} // namespace ioftaper
