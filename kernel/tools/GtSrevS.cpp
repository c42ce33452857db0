/*
 * Sweeps a guide curve about an axis into a set of Bezier patches. Setting the guide arms the
 * tool; a run then takes the guide's Bezier form and computes one patch set from it. That
 * computation projects each control point onto the axis, turns it to each span boundary and puts
 * two handle rows between neighbouring boundaries, so that each span is a cubic arc. The guide and
 * the result list are reference counted, and each tool object holds one reference on both.
 */
#include "kernel/tools/GtSrevS.h"

#include "kernel/evalcore/PmVector.h"
#include "kernel/model/PmBezier.h"
#include "kernel/model/PmGeom.h"
#include "kernel/model/PmList.h"
#include "kernel/surfaces/PmBezSurf.h"
#include "kernel/values/SpAngle.h"
#include "kernel/values/SpBezPatch.h"
#include "kernel/values/SpBezier.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kTwoPi = SpAngle::kTwoPi;
// A control point this near the axis turns on the spot.
constexpr double kOnAxis = 1e-6;
// Start and end angles within the kernel's angle equality (radians) sweep the whole turn.
constexpr double kSameAngleRad = 1e-6;

void put(std::vector<double>& out, const double* p)
{
    out.insert(out.end(), p, p + 3);
}

} // namespace

GtSrevS::GtSrevS(const CaGenSurf& settings) : GtGenSurf(settings) { }

// The copy shares the guide and the result list with `other`. It takes its own reference on each,
// because each destructor gives one up.
GtSrevS::GtSrevS(const GtSrevS& other) :
    GtGenSurf(other), guide(other.guide), fullTurn(other.fullTurn), origin(other.origin), axis(other.axis),
    startAngle(other.startAngle), endAngle(other.endAngle)
{
    if (guide != nullptr)
        guide->ref();
    if (PmList* list = surfaceListHeld())
        list->ref();
}

GtSrevS& GtSrevS::operator=(const GtSrevS& other)
{
    if (this == &other)
        return *this;
    // The new guide is referenced before the old one is released: when both are the same entity,
    // its count cannot reach zero in between. The lists below follow the same order.
    if (other.guide != nullptr)
        other.guide->ref();
    if (guide != nullptr)
        guide->unref();
    if (PmList* list = other.surfaceListHeld())
        list->ref();
    // This has to come before the base assignment, so that the reference given up belongs to this
    // object's old list.
    releaseResults();
    GtGenSurf::operator=(other);
    guide = other.guide;
    fullTurn = other.fullTurn;
    origin = other.origin;
    axis = other.axis;
    startAngle = other.startAngle;
    endAngle = other.endAngle;
    return *this;
}

GtSrevS::~GtSrevS()
{
    if (guide != nullptr)
        guide->unref();
    releaseResults();
}

void GtSrevS::releaseResults()
{
    if (PmList* list = surfaceListHeld())
        list->unref();
    // Clearing the pointer makes a second call harmless: it finds no list to release.
    setSurfaceList(nullptr);
}

int GtSrevS::setGuideEntity(PmGeom* g)
{
    // Referencing first lets the guide already held be set again without its count dropping to
    // zero.
    if (g != nullptr)
        g->ref();
    if (guide != nullptr)
        guide->unref();
    guide = g;
    status = 1;
    return 0;
}

void GtSrevS::setVector(const SpCoord3& v)
{
    axis = v;
    axis.unit();
}

// An end below the start moves the start back by a turn: 270 to 90 degrees becomes -90 to 90, a
// sweep of 180. For equal angles the stored range runs from s down to about s - 2 pi, so `endAngle
// - startAngle` is negative there and `fullTurn` has to be read with it.
void GtSrevS::setAngle(const SpAngle& start, const SpAngle& end)
{
    double s = SpAngle::fcoang(start);
    const double e = SpAngle::fcoang(end);
    if (std::fabs(e - s) < kSameAngleRad) {
        fullTurn = 1;
        startAngle = s;
        endAngle = e - kTwoPi;
        return;
    }
    if (e < s)
        s -= kTwoPi;
    startAngle = s;
    endAngle = e;
    fullTurn = e - s >= kTwoPi ? 1 : 0;
}

int GtSrevS::doit()
{
    if (status != 1)
        return -1;
    // The tool keeps one reference on its result list, so a caller that never takes the list
    // loses nothing and one that does keeps it past the tool.
    releaseResults();
    auto* list = new PmList();
    list->ref();
    setSurfaceList(list);

    // Failure is recorded before the work starts, so each early return below leaves the tool
    // needing a new guide. The result list then exists but is empty.
    status = -1;
    result = -1;
    PmBezier* curve = getBezierCurve(guide);
    if (curve == nullptr)
        return -1;
    curve->ref();
    SpBezPatch patch;
    const int code = revolutionPatch(curve->bezierData(), fullTurn, origin, axis, startAngle, endAngle,
                                     parameter.tolerance(), patch);
    curve->unref();
    if (code != 0) {
        // The detailed code is kept in `result`; the return value is -1 for each kind of failure.
        result = code;
        return -1;
    }
    list->append(new PmBezPatch(patch));
    result = 0;
    status = 2;
    return 0;
}

PmSurface* GtSrevS::createRevolutionSurface(const SpBezier& guide, int fullTurn, const SpCoord3& origin,
                                            const SpCoord3& axis, double start, double end, double step)
{
    SpBezPatch patch;
    if (revolutionPatch(guide, fullTurn, origin, axis, start, end, step, patch) != 0) {
        return nullptr;
    }
    return new PmBezPatch(patch);
}

int GtSrevS::revolutionPatch(const SpBezier& guide, int fullTurn, const SpCoord3& originIn, const SpCoord3& axisIn,
                             double start, double end, double step, SpBezPatch& out)
{
    // The step comes from the import's tolerance formula, which can give 0; a tiny one would
    // ask for an unbounded number of spans.
    if (!(step > 0.0) || !std::isfinite(step))
        return kBadStep;
    // A full turn may be stored as a falling range, so the span count uses 2 pi instead of end -
    // start.
    const double sweep = fullTurn != 0 ? kTwoPi : end - start;
    // A span's handles come from the half angle between its two radii, which only tells angles
    // below a half turn: a coarse step (a tolerance of a few millimetres) gets more spans, each
    // under half a turn, instead of handles of nothing or pointing the wrong way.
    const double spans = std::max(std::ceil(sweep / step), std::floor(2.0 * sweep / kTwoPi) + 1.0);
    // Checked while still a double, since converting an out-of-range value to int is undefined.
    if (!std::isfinite(spans) || spans > kMaxSpans)
        return kTooManySpans;
    // A falling range without `fullTurn` gives a count below one and ends here.
    if (!(spans >= 1.0))
        return -1;
    SpCoord3 axisUnit = axisIn;
    if (!(axisUnit.unit() > 0.0))
        return kNoAxis;

    const int n = static_cast<int>(spans);
    // Signed: a full turn stored as a falling range steps through falling angles.
    const double span = (end - start) / n;
    const int nc = guide.getnc();
    const int ns = guide.getns();
    const int count = nc * ns;
    if (count < 2)
        return -1;
    const double* cvp = guide.getcvp();
    const double* o = originIn;
    const double* a = axisUnit;

    // Feet on the axis; only the guide's two ends may lie on it.
    std::vector<double> feet(3 * count);
    // The first row marks whether the guide's start and its end lie on the axis; the second row
    // stays zero.
    int navel[2][2] = {{0, 0}, {0, 0}};
    std::vector<char> onAxis(count, 0);
    for (int k = 0; k < count; ++k) {
        const double* p = cvp + 3 * k;
        double* f = feet.data() + 3 * k;
        ortho(o, a, p, f);
        const double r[3] = {p[0] - f[0], p[1] - f[1], p[2] - f[2]};
        if (std::sqrt(pm_vector__dot_product(r, r)) > kOnAxis)
            continue;
        // An inner control point on the axis is refused; only the first and the last may collapse
        // to a point.
        if (k != 0 && k != count - 1)
            return -1;
        onAxis[k] = 1;
        navel[0][k == 0 ? 0 : 1] = 1;
    }

    // Every control point turned by each span boundary angle.
    std::vector<double> turned(3 * count * (n + 1));
    // Boundary r occupies `count` consecutive points, so control point k at boundary r starts at 3
    // * (r * count + k).
    for (int r = 0; r <= n; ++r) {
        // A full turn ends where it began: the closing column repeats the first bit for bit.
        const int from = fullTurn != 0 && r == n ? 0 : r;
        const double angle = start + from * span;
        for (int k = 0; k < count; ++k) {
            double* q = turned.data() + 3 * (r * count + k);
            if (from != r) {
                std::copy_n(turned.data() + 3 * k, 3, q);
            } else if (onAxis[k] != 0) {
                // The foot stands in for a point near the axis, so each boundary gets exactly the
                // same coordinates there.
                std::copy_n(feet.data() + 3 * k, 3, q);
            } else {
                // `rotate` turns by the negative of its angle, so the minus sign here gives a turn
                // by +angle about the axis.
                rotate(a, cvp + 3 * k, feet.data() + 3 * k, -angle, q);
            }
        }
    }

    std::vector<double> points;
    points.reserve(static_cast<std::size_t>(12) * count * n);
    // Points are written by span, then guide segment, then the four rows around the axis, then the
    // points along the guide. This order has to agree with the 4, nc, n and ns passed to
    // `initialize`.
    for (int r = 0; r < n; ++r) {
        const double* row0 = turned.data() + 3 * r * count;
        const double* row1 = row0 + 3 * count;
        for (int j = 0; j < ns; ++j) {
            const int first = j * nc;
            for (int row = 0; row < 4; ++row) {
                for (int i = first; i < first + nc; ++i) {
                    const double* p0 = row0 + 3 * i;
                    const double* p1 = row1 + 3 * i;
                    if (onAxis[i] != 0) {
                        put(points, feet.data() + 3 * i);
                        continue;
                    }
                    double p[3];
                    // Rows 0 and 3 are the span's boundary points; rows 1 and 2 are those points
                    // plus the handle leaving the first and the handle pointing back from the
                    // second.
                    if (row == 0 || row == 3) {
                        std::copy_n(row == 0 ? p0 : p1, 3, p);
                    } else {
                        double h[3];
                        delta(feet.data() + 3 * i, p0, p1, row == 1 ? 1 : -1, h);
                        const double* base = row == 1 ? p0 : p1;
                        for (int c = 0; c < 3; ++c)
                            p[c] = base[c] + h[c];
                    }
                    put(points, p);
                }
            }
        }
    }

    std::vector<double> uknots(n + 1);
    // Evenly spaced from 0 to 1: four spans give 0, 0.25, 0.5, 0.75 and 1.
    for (int r = 0; r <= n; ++r)
        uknots[r] = static_cast<double>(r) / n;
    const int type[2] = {fullTurn != 0 ? 1 : 0, guide.terminationType()};
    return out.initialize(type, navel, 4, nc, points.data(), n, ns, uknots.data(), guide.getknotp()) == 0 ? 0 : -1;
}

void GtSrevS::ortho(const double* origin, const double* axis, const double* point, double* foot)
{
    const double d[3] = {point[0] - origin[0], point[1] - origin[1], point[2] - origin[2]};
    // The projection is a plain dot product, which holds only for an axis of unit length.
    const double t = pm_vector__dot_product(d, axis);
    for (int c = 0; c < 3; ++c)
        foot[c] = origin[c] + axis[c] * t;
}

void GtSrevS::rotate(const double* axis, const double* point, const double* foot, double angle, double* out)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double x = axis[0];
    const double y = axis[1];
    const double z = axis[2];
    // This is the transpose of the usual axis-angle matrix, hence the opposite sense: about +z
    // with the foot at the origin, an angle of 90 degrees takes (1,0,0) to (0,-1,0).
    const double m[3][3] = {
        {c + x * x * (1 - c), x * y * (1 - c) + z * s, x * z * (1 - c) - y * s},
        {x * y * (1 - c) - z * s, c + y * y * (1 - c), y * z * (1 - c) + x * s},
        {x * z * (1 - c) + y * s, y * z * (1 - c) - x * s, c + z * z * (1 - c)},
    };
    const double v[3] = {point[0] - foot[0], point[1] - foot[1], point[2] - foot[2]};
    for (int r = 0; r < 3; ++r)
        out[r] = foot[r] + pm_vector__dot_product(m[r], v);
}

// For a quarter turn of radius 1 from (1,0,0) to (0,1,0), cosHalf and sinHalf are both 0.7071 and
// k is 0.5523; sign 1 gives (0,0.5523,0) and sign -1 gives (0.5523,0,0). The handle stays zero
// when the radius is zero, when the points coincide, or when they are opposite and leave no
// bisector.
void GtSrevS::delta(const double* foot, const double* p0, const double* p1, int sign, double* out)
{
    out[0] = out[1] = out[2] = 0.0;
    const double r0[3] = {p0[0] - foot[0], p0[1] - foot[1], p0[2] - foot[2]};
    const double r1[3] = {p1[0] - foot[0], p1[1] - foot[1], p1[2] - foot[2]};
    double chord[3] = {sign * (p1[0] - p0[0]), sign * (p1[1] - p0[1]), sign * (p1[2] - p0[2])};
    double bisector[3] = {(r0[0] + r1[0]) / 2, (r0[1] + r1[1]) / 2, (r0[2] + r1[2]) / 2};
    const double radius2 = pm_vector__dot_product(r0, r0);
    if (radius2 == 0.0)
        return;
    // Half the arc's angle from the bisector's length: cos(phi/2) = |bisector| / radius.
    const double ratio = std::min(1.0, pm_vector__dot_product(bisector, bisector) / radius2);
    const double cosHalf = std::sqrt(ratio);
    const double sinHalf = std::sqrt(1.0 - ratio);
    if (sinHalf == 0.0)
        return;
    const double k = 4.0 * (1.0 - cosHalf) / (3.0 * sinHalf);
    if (pm_vector__normalize(bisector) == 0.0 || pm_vector__normalize(chord) == 0.0)
        return;
    // The chord turned back by phi/2 in the arc's plane lies on the circle's tangent.
    double normal[3];
    pm_vector__cross_product(bisector, chord, normal);
    double side[3];
    pm_vector__cross_product(normal, chord, side);
    double tangent[3];
    for (int c = 0; c < 3; ++c)
        tangent[c] = chord[c] * cosHalf - side[c] * sinHalf;
    if (pm_vector__normalize(tangent) == 0.0)
        return;
    const double length = std::sqrt(radius2) * k;
    for (int c = 0; c < 3; ++c)
        out[c] = tangent[c] * length;
}
