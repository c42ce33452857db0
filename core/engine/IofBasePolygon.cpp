// Tool polygons: a segment count from the chord tolerance, then points on circles, the torus
// and the taper cone in the tool's frame (origin on the axis at corner-centre height).
#include "core/engine/IofBasePolygon.h"

#include "core/engine/IofTaperTip.h"
#include "core/engine/IofTolerances.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr double kPi = std::numbers::pi;
/// mm: the taper ring's chord tolerance: one and a half times the tool's, never under the
/// first; in the OpenGL frame, which draws in floats and widens its pieces by as much, the
/// second. Both far under the tightest bound a path keeps (0.002 mm).
constexpr double kLeastRingChordMm = 0.0002;
constexpr double kGlRingChordMm = 0.0005;
} // namespace

IofBasePolygon::IofBasePolygon(int zmapType) : m_nZmapType(zmapType) { }

IofBasePolygon::~IofBasePolygon() = default;

// A chord across the angle 2h strays from a circle of radius q by q(1 - cos h), so h is the widest
// half angle that keeps within the tolerance. Rounding down and adding 1 keeps the real step at or
// under it: q = 5, chord = 0.01 and a full turn give 6.283 / 0.1265 = 49.7, so 50 segments. A
// chord of 0 or less gives h = 0 and returns 1 instead of dividing by zero.
int IofBasePolygon::SegmentCount(double q, double sweep, double chord)
{
    const double h = std::acos(std::clamp((q - chord) / q, -1.0, 1.0));
    if (h <= 0.0)
        return 1;
    return 1 + static_cast<int>(std::trunc(sweep / (2.0 * h)));
}

int IofBasePolygon::Create(double diameter, double cornerRadius, double taperAngle, double taperLength, double stock)
{
    if (diameter > 300) {
        m_log << "### IofBasePolygon::Create : too large ToolDiameter\n";
        return -1;
    }
    if (stock > 20) {
        m_log << "### IofBasePolygon::Create : too large Stock\n";
        return -2;
    }
    m_dDiameter = diameter + 2 * stock;
    if (m_dDiameter < (taperAngle > 0.0 ? ioftaper::kNarrowestTipMm : 0.05)) {
        m_log << "### IofBasePolygon::Create : too small ToolDiameter\n";
        return -3;
    }
    m_dToolRad = m_dDiameter / 2;
    // Stock rounds the edge of a flat tool, so the kind is decided anew from the grown sizes: a
    // flat 10 mm tool with 0.5 of stock has radius 5.5 and R = 0.5 and becomes RADIUS. Negative
    // stock can bring R down to 0 instead.
    double R = stock + cornerRadius;
    if (R < ioftol::kToolSizeMm)
        R = 0;
    else if (R > m_dToolRad - ioftol::kToolSizeMm)
        R = m_dToolRad;
    if (std::fabs(m_dToolRad - R) < ioftol::kToolSizeMm) {
        m_nToolKind = BALL;
        R = m_dToolRad;
    } else if (R < ioftol::kToolSizeMm) {
        m_nToolKind = FLAT;
        R = 0;
    } else {
        m_nToolKind = RADIUS;
    }
    m_dCornerRad = R;
    double a = taperAngle;
    if (a < ioftol::kLeastTaperRad)
        a = 0;
    if (a > 1.23) {
        m_log << "### IofBasePolygon::Create : too large ToolTaperAngle\n";
        return -20;
    }
    m_dTaperAngle = a;
    if (a > 0) {
        if (taperLength < 0.1 || taperLength > 500) {
            m_log << "### IofBasePolygon::Create : bad ToolTaperLen\n";
            return -21;
        }
        m_dTaperEnd = stock + taperLength;
        // The end is measured from the grown tip, so a value under R would put the top of the cone
        // within the height of the rounding.
        if (m_nToolKind != FLAT && m_dTaperEnd < R) {
            m_log << "### IofBasePolygon::Create : bad ToolTaperLen\n";
            return -22;
        }
    }
    m_dFlatRad = m_dToolRad - R;
    // Below 0.1 mm of stock the tolerance shrinks in proportion, to half at 0.05; for zero or
    // negative stock the clamp lifts it to kLeastChordMm. The Make methods below read it, so it
    // must be settled before the switch.
    m_dTol = m_dToolRad * kChordPerRadius;
    if (stock < 0.1)
        m_dTol *= stock * 10;
    m_dTol = std::clamp(m_dTol, kLeastChordMm, kMostChordMm);

    switch (m_nToolKind) {
    case BALL:
        MakeTorus();
        MakeHalfCircle();
        break;
    case FLAT:
        MakeFlatCircle();
        break;
    case RADIUS:
        MakeTorus();
        MakeSemiLevels();
        MakeQuarterArc();
        break;
    }
    if (a > 0)
        MakeTaperRing();
    return 0;
}

void IofBasePolygon::MakeHalfCircle()
{
    const double R = m_dCornerRad;
    m_nHalfCircle = SegmentCount(R, kPi, m_dTol / 2);
    m_dHalfCircleStep = kPi / m_nHalfCircle;
    m_halfCircle.resize(static_cast<std::size_t>(m_nHalfCircle) + 1);
    for (int j = 0; j < m_nHalfCircle; ++j)
        m_halfCircle[j] = {R * std::cos(j * m_dHalfCircleStep), R * std::sin(j * m_dHalfCircleStep), 0};
    // Written out exactly, because the sine of a rounded pi is not quite 0.
    m_halfCircle[m_nHalfCircle] = {-R, 0, 0};
}

void IofBasePolygon::MakeFlatCircle()
{
    const double r = m_dToolRad;
    m_nFlatCircle = SegmentCount(r, 2 * kPi, m_dTol);
    m_dFlatCircleStep = 2 * kPi / m_nFlatCircle;
    // As many points as segments: the last joins back to the first, unlike the half circle, which
    // stores both ends.
    m_flatCircle.resize(static_cast<std::size_t>(m_nFlatCircle));
    for (int j = 0; j < m_nFlatCircle; ++j)
        m_flatCircle[j] = {r * std::cos(j * m_dFlatCircleStep), r * std::sin(j * m_dFlatCircleStep), 0};
}

// Point j of meridian i is stored at i * per + j. A profile runs from the bottom of the corner at
// z = R to the widest circle at z = 0, so +z points towards the tip; that last point keeps the
// vectors' starting values. For a ball c is 0, and each meridian starts at the same point (0, 0,
// R).
void IofBasePolygon::MakeTorus()
{
    const double R = m_dCornerRad;
    const double c = m_dFlatRad;
    m_nTorusMeridians = SegmentCount(m_dToolRad, 2 * kPi, m_dTol);
    m_dTorusMeridianStep = 2 * kPi / m_nTorusMeridians;
    m_nTorusProfile = SegmentCount(R, kPi / 2, m_dTol / 2);
    m_dTorusProfileStep = (kPi / 2) / m_nTorusProfile;
    const int per = m_nTorusProfile + 1;
    // One meridian's profile, the same for every meridian: a fine tool has tens of thousands of
    // points, whose sines were taken again for each.
    std::vector<double> rho(static_cast<std::size_t>(per), m_dToolRad);
    std::vector<double> z(static_cast<std::size_t>(per), 0.0);
    for (int j = 0; j < m_nTorusProfile; ++j) {
        rho[static_cast<std::size_t>(j)] = c + R * std::sin(j * m_dTorusProfileStep);
        z[static_cast<std::size_t>(j)] = R * std::cos(j * m_dTorusProfileStep);
    }
    m_torus.resize(static_cast<std::size_t>(m_nTorusMeridians) * per);
    for (int i = 0; i < m_nTorusMeridians; ++i) {
        const double ct = std::cos(i * m_dTorusMeridianStep);
        const double st = std::sin(i * m_dTorusMeridianStep);
        for (int j = 0; j <= m_nTorusProfile; ++j) {
            const auto k = static_cast<std::size_t>(j);
            m_torus[static_cast<std::size_t>(i) * per + k] = {rho[k] * ct, rho[k] * st, z[k]};
        }
    }
}

void IofBasePolygon::MakeSemiLevels()
{
    static const double kFactors[kSemiLevels] = {0.5, 0.3, 0.15, 0.05, 0.01};
    const double c = m_dFlatRad;
    for (int k = 0; k < kSemiLevels; ++k) {
        // The count grows about with 1 / sqrt(chord), so the factor 0.01 takes some seven times
        // the segments of 0.5. It is worked out for the tool radius while the points lie on the
        // smaller flat radius, which keeps them within the tolerance.
        m_nSemi[k] = SegmentCount(m_dToolRad, kPi, m_dTol * kFactors[k]);
        m_dSemiStep[k] = kPi / m_nSemi[k];
        m_semi[k].resize(static_cast<std::size_t>(m_nSemi[k]) + 1);
        for (int j = 0; j < m_nSemi[k]; ++j)
            m_semi[k][j] = {c * std::cos(j * m_dSemiStep[k]), c * std::sin(j * m_dSemiStep[k]), 0};
        m_semi[k][m_nSemi[k]] = {-c, 0, 0};
    }
}

void IofBasePolygon::MakeQuarterArc()
{
    const double R = m_dCornerRad;
    const double c = m_dFlatRad;
    const int n = SegmentCount(R, kPi / 2, m_dTol / 2);
    m_dQuarterArcStep = (kPi / 2) / n;
    m_nQuarterArc = n + 1;
    // One point more than the quarter needs: the last lies a full step past 90 degrees, and
    // m_nQuarterArc counts that extra segment.
    m_quarterArc.resize(static_cast<std::size_t>(n) + 2);
    for (int j = 0; j <= n + 1; ++j)
        m_quarterArc[j] = {c + R * std::cos(j * m_dQuarterArcStep), R * std::sin(j * m_dQuarterArcStep), 0};
}

// Each step stores four points: the circle where cone and corner meet (radius t, height w), the
// cone's top (radius m, height R - H), and for each a twin drawn in by tol. A flat 10 mm tool
// without stock and with a 5 mm cone at 45 degrees has t = 5, w = 0, s = 5 and m = 10, with its
// top at z = -5.
void IofBasePolygon::MakeTaperRing()
{
    const double a = m_dTaperAngle;
    const double R = m_dCornerRad;
    const double H = m_dTaperEnd;
    double tol = std::max(1.5 * m_dTol, kLeastRingChordMm);
    if (m_nZmapType == 0)
        tol = kGlRingChordMm;
    m_dTaperRingTol = tol;
    const double t = m_dFlatRad + R * std::cos(a);
    const double w = R * std::sin(a);
    const double s = R * std::sin(a) + (H - R);
    const double m = t + s * std::tan(a);
    // Counted at the cone's top, its widest circle, so the same number of segments follows the
    // narrower lower circle even more closely.
    m_nTaperRing = SegmentCount(m, 2 * kPi, m_dTol);
    m_dTaperRingStep = 2 * kPi / m_nTaperRing;
    m_taperRing.resize(static_cast<std::size_t>(m_nTaperRing) * 4);
    for (int j = 0; j < m_nTaperRing; ++j) {
        const double ct = std::cos(j * m_dTaperRingStep);
        const double st = std::sin(j * m_dTaperRingStep);
        m_taperRing[4 * j + 0] = {(t - tol) * ct, (t - tol) * st, w};
        m_taperRing[4 * j + 1] = {t * ct, t * st, w};
        m_taperRing[4 * j + 2] = {m * ct, m * st, R - H};
        m_taperRing[4 * j + 3] = {(m - tol) * ct, (m - tol) * st, R - H};
    }
}
