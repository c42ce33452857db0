// Common points and stationary pairs of two circles in space.
#include "kernel/numeric/PmCirclePair.h"

#include "kernel/numeric/NumericState.h"
#include "kernel/numeric/PmBicubic.h"
#include "kernel/numeric/PmConicRelation.h"
#include "kernel/numeric/PmLevels.h"
#include "kernel/numeric/PmNumMatrix.h"
#include "kernel/numeric/PmNumVector.h"
#include "kernel/numeric/PmRelation2d.h"

#include <algorithm>
#include <cmath>

namespace {

/// Radians: an angle this far below its quadrant's start still counts as in it, so a solution on
/// the border between two quadrants, rounded to either side, is found in one of them. The
/// solutions' angles carry some 1e-8 of rounding (the square root of the relative zero).
constexpr double kQuarterMargin = 1e-8;
// Candidate pairs of the stationary search: a pair can be found in up to four neighbouring
// quadrant pairs before duplicates merge.
constexpr int kStationaryCandidateRoom = 32;
// Room the engine gets for the solutions of one quadrant pair.
constexpr int kEngineRoom = 64;
// Pair angles the relation keeps from the stationary search.
constexpr int kRelationPairRoom = 12;

double dot(const double* a, const double* b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
double len(const double* a)
{
    return std::sqrt(dot(a, a));
}

// Row r of the column-ordered frame lies at stride 4. Rows 0 to 2 are the axes in world
// coordinates; only their first three entries are copied, so the fourth column is never read here.
void frameRow(const double* f, int r, double* out)
{
    for (int k = 0; k < 3; ++k)
        out[k] = f[4 * k + r];
}

// Computes x, y, z times the three axis rows plus the origin row: the 1.0 in the row vector is
// what adds the origin, and without it the result would be a direction instead of a point.
void toWorld(const double* f, double x, double y, double z, double* out)
{
    const double row[4] = {x, y, z, 1.0};
    double w[4];
    pm_matrix__multiply_n(row, f, 1, 4, 4, w);
    for (int k = 0; k < 3; ++k)
        out[k] = w[k];
}

// The fallback is preloaded into angle, so it is what comes back if `pm_vector2__polar` sets no
// angle; the status it reports is not passed on.
double polar(double x, double y, double fallback = 0.0)
{
    int status = 0;
    double length = 0.0, angle = fallback;
    pm_vector2__polar(x, y, status, length, angle);
    return angle;
}

// cos a and sin a of quarter q times (1 + t^2), as quadratics in t.
void quarterPolys(int q, double* cosPoly, double* sinPoly)
{
    // With b the angle inside the quarter and t = tan(b / 2), cos b (1 + t^2) = 1 - t^2 and sin b
    // (1 + t^2) = 2t. Each later quarter turns this by pi/2. For q = 2, t = 0 gives (0, 1), the
    // angle pi/2, and t = 1 gives (-2, 0) over 2, the angle pi. So t in [0, 1] covers one quarter
    // and never needs an infinite half tangent.
    const double cf[3] = {1, 0, -1}, sf[3] = {0, 2, 0};
    for (int i = 0; i < 3; ++i) {
        switch (q) {
        case 1:
            cosPoly[i] = cf[i], sinPoly[i] = sf[i];
            break;
        case 2:
            cosPoly[i] = -sf[i], sinPoly[i] = cf[i];
            break;
        case 3:
            cosPoly[i] = -cf[i], sinPoly[i] = -sf[i];
            break;
        default:
            cosPoly[i] = sf[i], sinPoly[i] = -cf[i];
            break;
        }
    }
}

// a += k P(t1) Q(t2): entry (i, j) multiplies t2^(i-1) t1^(j-1).
void addProduct(double* a, double k, const double* p, const double* q)
{
    // The column index j carries t1 and the row index i carries t2, which makes t1 the engine's s
    // and t2 its t. Swapping p and q would exchange the two circles in the solutions. The cubic
    // row and column are left alone, so they keep the zeros the array was cleared to.
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i)
            a[4 * j + i] += k * p[j] * q[i];
    }
}

// The angle of quarter q whose cosine is c.
double quarterAngle(int q, double c)
{
    // acos covers only [0, pi], so quarters 3 and 4 mirror it: q = 3 with c = -0.5 gives 2pi -
    // 2pi/3 = 4pi/3. The clamp keeps a cosine rounded just past 1 from turning into NaN.
    const double a = std::acos(std::clamp(c, -1.0, 1.0));
    return q <= 2 ? a : 2.0 * std::acos(-1.0) - a;
}

} // namespace

int pm_matrix__zero_two_4x4(double* a, double* b)
{
    std::fill(a, a + 16, 0.0);
    std::fill(b, b + 16, 0.0);
    return 0;
}

int pm_angle__from_half_tangents(const double& t1, const double& t2, double& c1, double& s1, double& c2, double& s2)
{
    // The factored form stays accurate as t nears 1, where subtracting a rounded t^2 from 1 would
    // lose digits. t = 0.5 gives c = 0.75 / 1.25 = 0.6 and s = 1 / 1.25 = 0.8.
    c1 = (1.0 + t1) * (1.0 - t1) / (1.0 + t1 * t1);
    s1 = 2.0 * t1 / (1.0 + t1 * t1);
    c2 = (1.0 + t2) * (1.0 - t2) / (1.0 + t2 * t2);
    s2 = 2.0 * t2 / (1.0 + t2 * t2);
    return 0;
}

int pm_rel__circle_pair_products(const int& caseCode, const double* f1, const double* f2, const double* d,
                                 const double& cn, double* out)
{
    double x1[3], y1[3], x2[3], y2[3];
    frameRow(f1, 0, x1);
    frameRow(f1, 1, y1);
    frameRow(f2, 0, x2);
    frameRow(f2, 1, y2);
    // The references name the slots of out, so the snapping below writes straight into the result.
    // The caller reads the same order back by index; changing one side alone would mix up the
    // coefficients.
    double& y1d = out[0];
    double& my2d = out[1];
    double& mx1d = out[2];
    double& x2d = out[3];
    double& y1x2 = out[4];
    double& y1y2 = out[5];
    double& x1x2 = out[6];
    double& x1y2 = out[7];
    // d runs from centre 2 to centre 1 in the stationary search. Two of the products are stored
    // negated, because that is the sign with which they enter the derivatives there.
    y1d = dot(y1, d);
    my2d = -dot(y2, d);
    mx1d = -dot(x1, d);
    x2d = dot(x2, d);
    y1x2 = dot(y1, x2);
    y1y2 = dot(y1, y2);
    x1x2 = dot(x1, x2);
    x1y2 = dot(x1, y2);
    // For parallel normals the mixed axis products become exactly 0 and the like ones exactly 1 in
    // size; only x1x2 takes the sign of cn.
    auto parallelNormals = [&]() {
        y1x2 = x1y2 = 0.0;
        y1y2 = 1.0;
        x1x2 = cn > 0.0 ? 1.0 : -1.0;
    };
    // Products that the case code declares zero are set to exactly 0, so rounding residue does not
    // survive as tiny coefficients in the polynomials. Cases 1 to 3 and 6 drop every centre term,
    // 8 and 11 those of circle 1's axes, 9 and 12 those of circle 2's.
    switch (caseCode) {
    case 1:
    case 2:
    case 3:
        y1d = my2d = mx1d = x2d = 0.0;
        if (caseCode == 2)
            parallelNormals();
        break;
    case 4:
    case 5:
    case 6:
        parallelNormals();
        if (caseCode == 6)
            y1d = my2d = mx1d = x2d = 0.0;
        break;
    case 8:
    case 11:
        y1d = mx1d = 0.0;
        break;
    case 9:
    case 12:
        my2d = x2d = 0.0;
        break;
    default:
        break;
    }
    return 0;
}

int pm_rel__circle_circle_stationary(const double* o1, const double& r1, const double* n1, const double* o2,
                                     const double& r2, const double* n2, int& caseCode, int& touch, int& pairs,
                                     double* dist, double* p1, double* p2, double* d, double* x, double* a1, double* a2,
                                     double* t1, double* t2, const int& capacity, int& surplus)
{
    surplus = 0;
    // The body can run once per tolerance level, so it starts by resetting pairs and touch and
    // rebuilds everything else. surplus is cleared outside it, so a 1 raised at any level stays.
    // Returning true ends the levels.
    pm_levels__run([&](double tol) {
        const double halfPi = std::acos(0.0);
        pairs = 0;
        touch = 0;
        double f1[16], f2[16], w[3];
        pm_frame__from_normal(n1, o1, f1);
        pm_frame__from_normal(n2, o2, f2);
        for (int k = 0; k < 3; ++k)
            w[k] = o1[k] - o2[k];
        double length = 0.0, angle = 0.0;
        pm_rel__circle_pair_case(o1, o2, n1, n2, w, dot(n1, n2), dot(n1, n1), dot(n2, n2), caseCode, length, angle);
        // The normals may have any length, so the cosine is divided by both lengths before its
        // sign is used for snapping.
        const double cn = dot(n1, n2) / std::sqrt(dot(n1, n1) * dot(n2, n2));
        double k[8];
        pm_rel__circle_pair_products(caseCode, f1, f2, w, cn, k);
        const double y1d = k[0], my2d = k[1], mx1d = k[2], x2d = k[3];
        const double y1x2 = k[4], y1y2 = k[5], x1x2 = k[6], x1y2 = k[7];
        if (caseCode == 2 || caseCode == 6) {
            // Concentric circles in one plane, or coaxial ones: distances only.
            const double h = caseCode == 6 ? len(w) : 0.0;
            // Here the distance is stationary for every angle at the same or opposite direction,
            // so no single points exist and p1, p2, a1 and a2 stay unwritten. With h = 3, r1 = 5
            // and r2 = 1 the distances are sqrt(9 + 16) = 5 and sqrt(9 + 36), about 6.71.
            if (capacity >= 2) {
                dist[0] = std::sqrt(h * h + (r1 - r2) * (r1 - r2));
                dist[1] = std::sqrt(h * h + (r1 + r2) * (r1 + r2));
                pairs = 2;
            } else {
                surplus = 1;
            }
            if (caseCode == 2 && std::fabs(r1 - r2) < tol)
                touch = -1;
            return false;
        }
        double candA1[kStationaryCandidateRoom], candA2[kStationaryCandidateRoom];
        int nc = 0;
        // This is 1 + t^2. Terms depending on one angle only are multiplied by it for the other
        // angle, so every term carries the same factor (1 + t1^2)(1 + t2^2). That factor is
        // positive, so dropping it leaves the zeros unchanged.
        const double one[3] = {1, 0, 1};
        // Each circle is split into quarters, and all 16 combinations are solved separately with
        // both half tangents in [0, 1].
        for (int q1 = 1; q1 <= 4; ++q1) {
            for (int q2 = 1; q2 <= 4; ++q2) {
                double g2[16], g1[16], c1[3], s1[3], c2[3], s2[3];
                pm_matrix__zero_two_4x4(g2, g1);
                quarterPolys(q1, c1, s1);
                quarterPolys(q2, c2, s2);
                // G1: d/da1 of half the squared distance over r1.
                addProduct(g1, mx1d, s1, one);
                // With D = P1 - P2, the derivative of P1 over r1 is -sin a1 x1 + cos a1 y1. Its
                // dot product with D yields these six terms; r1 itself drops out because x1 and y1
                // are perpendicular and of equal length.
                addProduct(g1, y1d, c1, one);
                addProduct(g1, r2 * x1x2, s1, c2);
                addProduct(g1, r2 * x1y2, s1, s2);
                addProduct(g1, -r2 * y1x2, c1, c2);
                addProduct(g1, -r2 * y1y2, c1, s2);
                // G2: minus d/da2 over r2.
                addProduct(g2, x2d, one, s2);
                // The derivative of D by a2 over r2 is sin a2 x2 - cos a2 y2, and its dot product
                // with D yields these six terms. An overall sign would not move the zeros.
                addProduct(g2, my2d, one, c2);
                addProduct(g2, r1 * x1x2, c1, s2);
                addProduct(g2, r1 * y1x2, s1, s2);
                addProduct(g2, -r1 * x1y2, c1, c2);
                addProduct(g2, -r1 * y1y2, s1, c2);
                int status = 0, count = 0, engineSurplus = 0;
                double sl[kEngineRoom], tl[kEngineRoom];
                // sl receives circle 1's half tangents and tl circle 2's. A status other than 1,
                // which includes a shared factor, contributes no candidates from this quarter
                // pair.
                pm_bicubic__common_zeros(g2, g1, 0.0, 1.0, 0.0, 1.0, status, count, sl, tl, kEngineRoom, engineSurplus);
                if (engineSurplus != 0)
                    surplus = 1;
                if (status != 1)
                    continue;
                for (int i = 0; i < count; ++i) {
                    double cf1, sf1, cf2, sf2;
                    pm_angle__from_half_tangents(sl[i], tl[i], cf1, sf1, cf2, sf2);
                    // Turns the cosine inside the quarter into that of the full angle with the
                    // same case table as `quarterPolys`; the two must change together.
                    const double cos1 = q1 == 1 ? cf1 : (q1 == 2 ? -sf1 : (q1 == 3 ? -cf1 : sf1));
                    const double cos2 = q2 == 1 ? cf2 : (q2 == 2 ? -sf2 : (q2 == 3 ? -cf2 : sf2));
                    const double b1 = quarterAngle(q1, cos1), b2 = quarterAngle(q2, cos2);
                    // The upper end is excluded, so a root at t = 1 of quarter 1, the angle pi/2,
                    // is rejected there and taken at t = 0 of quarter 2. Likewise 2pi from quarter
                    // 4 is left to quarter 1 as 0.
                    const bool in1 = (q1 - 1) * halfPi - kQuarterMargin <= b1 && b1 < q1 * halfPi;
                    const bool in2 = (q2 - 1) * halfPi - kQuarterMargin <= b2 && b2 < q2 * halfPi;
                    if (!in1 || !in2)
                        continue;
                    if (nc == kStationaryCandidateRoom) {
                        surplus = 1;
                        continue;
                    }
                    candA1[nc] = b1;
                    candA2[nc] = b2;
                    ++nc;
                }
            }
        }
        for (int i = 0; i < nc; ++i) {
            bool dup = false;
            // Two candidates are the same only when both angles agree within tol, since one angle
            // may belong to several pairs. The first found is kept, so the pairs come out in
            // quarter order, not by distance.
            for (int j = 0; j < pairs && !dup; ++j) {
                dup = std::fabs(a1[j] - candA1[i]) < tol && std::fabs(a2[j] - candA2[i]) < tol;
            }
            if (dup)
                continue;
            if (pairs == capacity) {
                surplus = 1;
                continue;
            }
            a1[pairs] = candA1[i];
            a2[pairs] = candA2[i];
            ++pairs;
        }
        for (int i = 0; i < pairs; ++i) {
            double* q1 = p1 + 3 * i;
            double* q2 = p2 + 3 * i;
            double* di = d + 3 * i;
            // Angles are measured in each circle's own frame, so circle 1 must use f1 and circle 2
            // f2, both at height 0.
            toWorld(f1, r1 * std::cos(a1[i]), r1 * std::sin(a1[i]), 0.0, q1);
            toWorld(f2, r2 * std::cos(a2[i]), r2 * std::sin(a2[i]), 0.0, q2);
            for (int j = 0; j < 3; ++j)
                di[j] = q1[j] - q2[j];
            dist[i] = len(di);
            // A touching pair stays in the pair list with distance 0 as well as being counted.
            // touch keeps counting past the room of x, t1 and t2, so a caller must limit it before
            // using it as a list length.
            if (dist[i] < tol) {
                dist[i] = 0.0;
                ++touch;
                if (touch <= kCircleCommonPointRoom) {
                    for (int j = 0; j < 3; ++j)
                        x[3 * (touch - 1) + j] = (q1[j] + q2[j]) / 2.0;
                    t1[touch - 1] = a1[i];
                    t2[touch - 1] = a2[i];
                } else {
                    surplus = 1;
                }
            }
        }
        return touch > 0;
    });
    return 0;
}

int pm_rel__circle_circle_crossing(const double* o1, const double& r1, const double* n1, const double* o2,
                                   const double& r2, const double* n2, int& caseCode, int& touch, double* x, double* a1,
                                   double* a2, int& surplus)
{
    surplus = 0;
    // Circle 2's point is written as r2 (u, v) in its own frame with u^2 + v^2 = 1. Solving for
    // circle 2 on the cylinder over circle 1 and then testing the height over circle 1's plane
    // avoids working with the line where the planes meet.
    pm_levels__run([&](double tol) {
        caseCode = 0;
        touch = 0;
        double f1[16], f2[16], x1[3], y1[3], z1[3], x2[3], y2[3], d[3];
        pm_frame__from_normal(n1, o1, f1);
        pm_frame__from_normal(n2, o2, f2);
        frameRow(f1, 0, x1);
        frameRow(f1, 1, y1);
        frameRow(f1, 2, z1);
        frameRow(f2, 0, x2);
        frameRow(f2, 1, y2);
        for (int k = 0; k < 3; ++k)
            d[k] = o2[k] - o1[k];
        const double x1x2 = dot(x1, x2), x1y2 = dot(x1, y2), y1x2 = dot(y1, x2), y1y2 = dot(y1, y2);
        const double z1x2 = dot(z1, x2), z1y2 = dot(z1, y2);
        const double x1d = dot(x1, d), y1d = dot(y1, d), z1d = dot(z1, d);
        // Circle 2's point (u, v) on the cylinder over circle 1, and on the unit circle.
        double cyl[16] = {}, unit[16] = {};
        // These are the coefficients of x^2 + y^2 - r1^2 in circle 1's frame, with u as the
        // engine's s and v as its t. v^2 is replaced by 1 - u^2, which moves its part into the
        // constant and the u^2 entry and leaves the equation linear in v.
        cyl[0] = y1d * y1d + x1d * x1d + r2 * r2 * (y1y2 * y1y2 + x1y2 * x1y2) - r1 * r1;
        cyl[4] = 2.0 * r2 * (y1x2 * y1d + x1x2 * x1d);
        cyl[8] = r2 * r2 * (y1x2 * y1x2 - y1y2 * y1y2 + x1x2 * x1x2 - x1y2 * x1y2);
        cyl[1] = 2.0 * r2 * (y1y2 * y1d + x1y2 * x1d);
        cyl[5] = 2.0 * r2 * r2 * (y1x2 * y1y2 + x1x2 * x1y2);
        unit[0] = -1.0;
        unit[8] = 1.0;
        unit[2] = 1.0;
        int status = 0, count = 0, engineSurplus = 0;
        double ul[kEngineRoom], vl[kEngineRoom];
        pm_bicubic__common_zeros(cyl, unit, -1.0, 1.0, -1.0, 1.0, status, count, ul, vl, kEngineRoom, engineSurplus);
        // The second attempt swaps the equations, not the variables, so ul still holds u and vl
        // still holds v.
        if (status != 1) {
            pm_bicubic__common_zeros(unit, cyl, -1.0, 1.0, -1.0, 1.0, status, count, ul, vl, kEngineRoom,
                                     engineSurplus);
        }
        if (engineSurplus != 0)
            surplus = 1;
        if (status != 1)
            return false;
        for (int i = 0; i < count; ++i) {
            const double px = r2 * ul[i], py = r2 * vl[i];
            // Height over circle 1's plane. With both radii 1, x2 = x1, y2 = z1 and d = x1, the
            // equations give u = 0, v = 1 and -1: on the cylinder, but at heights 1 and -1, so
            // both are dropped. The negated test also drops NaN.
            const double w = z1x2 * px + z1y2 * py + z1d;
            if (!(std::fabs(w) < tol))
                continue;
            if (touch == kCircleCommonPointRoom) {
                surplus = 1; // only rounding near a tangent position gives a third point
                continue;
            }
            const double u = x1x2 * px + x1y2 * py + x1d;
            const double v = y1x2 * px + y1y2 * py + y1d;
            a1[touch] = polar(u, v);
            a2[touch] = polar(px, py);
            // foot is the point's projection into circle 1's plane, so the two differ only by the
            // height w. The reported point lies halfway, within tol / 2 of either plane.
            double foot[3], point[3];
            toWorld(f1, u, v, 0.0, foot);
            toWorld(f2, px, py, 0.0, point);
            for (int j = 0; j < 3; ++j)
                x[3 * touch + j] = (foot[j] + point[j]) / 2.0;
            ++touch;
        }
        // Near a tangent position one contact can come out as two close points. They are merged
        // into entry 0, and the angles must be averaged with it to keep describing the same point.
        if (touch == 2) {
            double g[3];
            for (int j = 0; j < 3; ++j)
                g[j] = x[j] - x[3 + j];
            if (len(g) < tol) {
                for (int j = 0; j < 3; ++j)
                    x[j] = (x[j] + x[3 + j]) / 2.0;
                a1[0] = pm_angle__mean_across_zero(a1[0], a1[1]);
                a2[0] = pm_angle__mean_across_zero(a2[0], a2[1]);
                touch = 1;
            }
        }
        return touch > 0;
    });
    return 0;
}

double pm_angle__mean_across_zero(const double& a, const double& b)
{
    const PmNumConstants& k = pm_num__constants();
    if (!(std::fabs(a - b) > k.pi))
        return (a + b) / 2.0;
    // For 0.1 and 6.0 the plain mean 3.05 would lie on the opposite side. Here m = (6.1 - 6.283) /
    // 2 = -0.092, and adding 2pi brings it back into range as about 6.19.
    const double m = (a + b - k.twoPi) / 2.0;
    return m < 0.0 ? m + k.twoPi : m;
}

int pm_frame__map_midpoint(const double* a, const double* b, const double* f, double* w)
{
    const double row[4] = {(a[0] + b[0]) / 2.0, (a[1] + b[1]) / 2.0, (a[2] + b[2]) / 2.0, 1.0};
    pm_matrix__multiply_n(row, f, 1, 4, 4, w);
    return 0;
}

int pm_rel__circle_circle_parallel(const int& sense, const double& big, const double* p, const double& small,
                                   const double* f, int& touch, int& pairs, double* dist, double* pBig, double* pSmall,
                                   double* dw, double* x, double* aBig, double* aSmall)
{
    pm_levels__run([&](double tol) {
        // Signs that turn a direction in the big circle's frame into the small circle's own frame,
        // whose x or y axis points the other way when the normals are opposite. They apply only to
        // the small circle's angles.
        const double fx = sense == 2 ? -1.0 : 1.0, fy = sense == 1 ? -1.0 : 1.0;
        touch = 0;
        pairs = 0;
        const double h = std::hypot(p[0], p[1]);
        if (h < tol) {
            // Coaxial: every pair at one angle is a nearest pair.
            dist[0] = std::sqrt(p[2] * p[2] + (big - small) * (big - small));
            // Only dist[0] is set, without points or angles, because no angle is preferred. p[2] =
            // 3 with radii 5 and 1 gives 5 and pairs = -1; a distance below tol means the circles
            // coincide.
            if (dist[0] >= tol) {
                pairs = -1;
            } else {
                touch = -1;
                dist[0] = 0.0;
            }
            return false;
        }
        const double e[2] = {p[0] / h, p[1] / h};
        // Both tests use the circles projected into one plane and include tangency within tol. big
        // must not be less than small, or the inside test would miss the larger circle surrounding
        // the other.
        const bool apart = std::fabs(h - (big + small)) < tol || big + small < h;
        const bool inside = !apart && (std::fabs(h + small - big) < tol || h + small < big);
        if (apart || inside) {
            // The nearest points lie on the line of centres, k being the small circle's point on
            // it. For big = 5, small = 2: h = 10 gives k = 8, a gap of 3 in the plane; h = 1 gives
            // k = 3, a gap of 2. Seen from its own centre the small circle's point faces back when
            // apart and outward when inside.
            const double k = apart ? h - small : h + small;
            const double qb[4] = {big * e[0], big * e[1], 0.0, 1.0};
            const double qs[4] = {k * e[0], k * e[1], p[2], 1.0};
            aBig[0] = polar(e[0], e[1]);
            aSmall[0] = apart ? polar(-small * e[0] / fx, -small * e[1] / fy) : polar(e[0] / fx, e[1] / fy);
            double ws[4], wb[4], diff[3], g = 0.0;
            pm_frame__map_two_points(qs, qb, f, ws, wb, diff, g);
            if (g >= tol) {
                pairs = 1;
                dist[0] = g;
                for (int j = 0; j < 3; ++j) {
                    pBig[j] = wb[j];
                    pSmall[j] = ws[j];
                    dw[j] = ws[j] - wb[j];
                }
            } else {
                touch = 1;
                double w[4];
                pm_frame__map_midpoint(qs, qb, f, w);
                for (int j = 0; j < 3; ++j)
                    x[j] = w[j];
            }
            return touch > 0;
        }
        int status = 0;
        double pts[4];
        const double origin[2] = {0.0, 0.0};
        // The projections cross here. Each crossing is a common point when the planes coincide
        // within tol, and otherwise a nearest pair lying straight above one another at distance
        // |p[2]|.
        pm_rel2__circle_circle(origin, big, p, small, status, pts);
        const int n = status == 2 ? 2 : (status == 1 ? 1 : 0);
        for (int j = 0; j < n; ++j) {
            const double xj = pts[2 * j], yj = pts[2 * j + 1];
            aBig[j] = polar(xj, yj);
            aSmall[j] = polar((xj - p[0]) / fx, (yj - p[1]) / fy);
            if (std::fabs(p[2]) >= tol) {
                dist[j] = std::fabs(p[2]);
                toWorld(f, xj, yj, 0.0, pBig + 3 * j);
                toWorld(f, xj, yj, p[2], pSmall + 3 * j);
                for (int k = 0; k < 3; ++k)
                    dw[3 * j + k] = pSmall[3 * j + k] - pBig[3 * j + k];
                pairs = j + 1;
            } else {
                toWorld(f, xj, yj, p[2] / 2.0, x + 3 * j);
                touch = j + 1;
            }
        }
        return touch > 0;
    });
    return 0;
}

int pm_rel__circle_circle(const double* o1, const double& r1, const double* n1, const double* o2, const double& r2,
                          const double* n2, int& touch, int& pairs, double* dist, double* p1, double* p2, double* d,
                          double* x, double* a1, double* a2, const int& capacity, int& surplus)
{
    touch = 0;
    pairs = 0;
    surplus = 0;
    int rel = 0;
    pm_vector__direction_relation(n1, n2, rel);
    if (rel != 2) {
        // The crossing routine resets this to 0, the value the stationary search expects on entry.
        int caseCode = rel;
        pm_rel__circle_circle_crossing(o1, r1, n1, o2, r2, n2, caseCode, touch, x, a1, a2, surplus);
        if (touch != 0)
            return 0;
        double pa1[kRelationPairRoom], pa2[kRelationPairRoom], ta1[2], ta2[2];
        // Limits the search to the local angle arrays as well as to the caller's lists; a negative
        // capacity becomes 0.
        const int room = std::clamp(capacity, 0, kRelationPairRoom);
        int stationarySurplus = 0;
        pm_rel__circle_circle_stationary(o1, r1, n1, o2, r2, n2, caseCode, touch, pairs, dist, p1, p2, d, x, pa1, pa2,
                                         ta1, ta2, room, stationarySurplus);
        if (stationarySurplus != 0)
            surplus = 1;
        if (touch == 0) {
            for (int k = 0; k < pairs; ++k)
                a1[k] = pa1[k], a2[k] = pa2[k];
        } else {
            // Common points and pairs exclude each other in the result, so the pairs found along
            // the way are no longer reported.
            pairs = 0;
            if (touch > kCircleCommonPointRoom) {
                // Near a tangent position rounding splits one common point into several
                // touching pairs; two are kept.
                touch = kCircleCommonPointRoom;
                surplus = 1;
            }
            for (int k = 0; k < touch; ++k)
                a1[k] = ta1[k], a2[k] = ta2[k];
        }
        return 0;
    }
    int sense = 0;
    // Normals exactly along z are told apart from the rest because a different frame axis is
    // flipped for them: (0, 0, 1) with (0, 0, -2) gives 1, (1, 1, 0) with (-1, -1, 0) gives 2.
    if (n1[0] != 0.0 || n1[1] != 0.0 || n2[0] != 0.0 || n2[1] != 0.0) {
        for (int i = 0; i < 3; ++i) {
            if (n1[i] * n2[i] < 0.0)
                sense = 2;
        }
    } else if (n1[2] * n2[2] < 0.0) {
        sense = 1;
    }
    // On equal radii circle 1 counts as the big one. Everything passed on and copied back below
    // depends on this flag, since the parallel routine knows only big and small.
    const bool secondBig = r2 > r1;
    const double* ob = secondBig ? o2 : o1;
    const double* os = secondBig ? o1 : o2;
    double f[16], rows[3][3], p[3], diff[3];
    pm_frame__from_normal(secondBig ? n2 : n1, ob, f);
    for (int k = 0; k < 3; ++k) {
        frameRow(f, k, rows[k]);
        diff[k] = os[k] - ob[k];
    }
    for (int k = 0; k < 3; ++k)
        p[k] = dot(diff, rows[k]);
    // Cleared first because all six values are copied out later, so an entry without a pair
    // reaches the caller as zeros.
    double wb[6] = {}, ws[6] = {}, wd[6] = {}, ab[2] = {}, as[2] = {};
    pm_rel__circle_circle_parallel(sense, secondBig ? r2 : r1, p, secondBig ? r1 : r2, f, touch, pairs, dist, wb, ws,
                                   wd, x, ab, as);
    if (pairs > capacity) {
        pairs = capacity;
        surplus = 1;
    }
    double* aBig = secondBig ? a2 : a1;
    double* aSmall = secondBig ? a1 : a2;
    // The markers -1 for touch and pairs must not act as lengths; the maximum with 0 makes them
    // copy no angles.
    const int angles = std::max(std::max(touch, pairs), 0);
    for (int k = 0; k < angles; ++k)
        aBig[k] = ab[k], aSmall[k] = as[k];
    if (touch == 0) {
        if (secondBig) {
            // The routine returns small minus big. When circle 2 is the big one that is p1 - p2,
            // so the sign is turned to give p2 - p1 in both arrangements.
            for (double& v : wd)
                v = -v;
        }
        std::copy(secondBig ? ws : wb, (secondBig ? ws : wb) + 6, p1);
        std::copy(secondBig ? wb : ws, (secondBig ? wb : ws) + 6, p2);
        std::copy(wd, wd + 6, d);
    } else {
        std::fill(p1, p1 + 6, 0.0);
        std::fill(p2, p2 + 6, 0.0);
        std::fill(d, d + 6, 0.0);
    }
    return 0;
}

int pm_circle__tangent_from_point(const double* c, const double* n, const double& r, const double* hint,
                                  const double* p, double* start, double* touch, int& status)
{
    double w[3];
    for (int k = 0; k < 3; ++k)
        w[k] = c[k] - p[k];
    const double dd = len(w);
    // Written negated so that a NaN distance is refused too. start and touch stay unwritten for
    // every negative status.
    if (!(r + pm_num__constants().epsilon < dd)) {
        status = -1;
        return 0;
    }
    const double mid[3] = {(c[0] + p[0]) / 2.0, (c[1] + p[1]) / 2.0, (c[2] + p[2]) / 2.0};
    int common = 0, pairs = 0, surplus = 0;
    double dist[2], p1[6], p2[6], d[6], x[6], a1[2], a2[2];
    // The circle with the segment from centre to P as diameter sees that segment under a right
    // angle, so where it meets the given circle the radius is perpendicular to the line to P. With
    // r = 3 and P at distance 5, the tangent length is 4.
    pm_rel__circle_circle(c, r, n, mid, dd / 2.0, n, common, pairs, dist, p1, p2, d, x, a1, a2, 2, surplus);
    // Two common points are required. P clearly off the circle's plane gives pairs instead, and P
    // barely outside the circle gives a single merged contact; both end with -2.
    if (common != 2) {
        status = -2;
        return 0;
    }
    double g0[3], g1[3];
    for (int k = 0; k < 3; ++k) {
        g0[k] = x[k] - hint[k];
        g1[k] = x[3 + k] - hint[k];
    }
    // When both points are equally far from the hint, the first one is kept.
    const double* chosen = len(g1) < len(g0) ? x + 3 : x;
    std::copy(p, p + 3, start);
    std::copy(chosen, chosen + 3, touch);
    status = 0;
    return 0;
}
