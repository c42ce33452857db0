/*
 * Intersects a point or a curve with a Bezier patch and, where they do not meet, finds the places
 * of closest approach. The constructors do all the work: they copy the patch, turn a curve entity
 * into a Bezier curve and fill the result arrays. A curve is tested for crossings first, span by
 * span; if there are none and more than a first hit is wanted, Newton searches from a grid of
 * starts look for stationary distances. A point goes straight to the patch's nearest-point
 * routine. The arrays are oversized during a pass, so the counts decide which entries are valid.
 */
#include "kernel/tools/SurfaceIsectPack.h"

#include "kernel/evalcore/PmBezier.h"
#include "kernel/evalcore/PmBox.h"
#include "kernel/evalcore/PmIntersect.h"
#include "kernel/evalcore/PmVector.h"
#include "kernel/model/PmArc.h"
#include "kernel/model/PmBezier.h"
#include "kernel/model/PmCircle.h"
#include "kernel/model/PmEllipse.h"
#include "kernel/model/PmGeom.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmPoint.h"
#include "kernel/model/PmSurface.h"
#include "kernel/numeric/PmBezierFit.h"
#include "kernel/numeric/PmNumTolerance.h"
#include "kernel/numeric/PmPatchPower.h"
#include "kernel/surfaces/PmBezSurf.h"
#include "kernel/values/SpBezPatch.h"
#include "kernel/values/SpBezier.h"
#include "kernel/values/SpBox.h"
#include "kernel/values/SpLine3.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr double kPi = 3.141592653589793;
// Working size of the result arrays while a pass runs.
constexpr int kRoom = 100;
// Two crossings this near (mm, on every axis) are one where the curve grazes the surface: a
// grazing curve's solver lands its crossings up to some hundredths of a millimetre apart.
constexpr double kGrazingDistance = 0.01;
// The curve grazes where its tangent lies within this (rad, about 5.7 degrees) of the
// surface's tangent plane: steeper crossings are apart however near they lie.
constexpr double kGrazingAngle = 0.1;
// Candidates held while the nearest-approach starts are gathered.
constexpr int kHeldCandidates = 40;
// Newton on the nearest approach has settled when no step moves u, w or t by more than this
// (parameter units on [0, 1]): a hundredth of the point equality on a patch of unit size.
constexpr double kSettledStep = 1e-8;
// Collapsed edges pull the search range in by this (parameter units): the derivatives vanish
// on the edge, and ten times the point equality keeps the Jacobian regular.
constexpr double kNavelMargin = 1e-5;
// A start within this of a closed direction's end (parameter units) is put at its start, so
// one point of the seam is not searched twice; only the rounding of 1.0 is meant.
constexpr double kSeamEnd = 1e-10;

} // namespace

/// One result: the point on the curve (or the crossing point), the point on the patch, and
/// the parameters on both.
struct SurfaceIsectPack::Hit {
    // Set by the crossing search only; nearest-approach results carry just the two separate points
    // and their parameters.
    SpCoord3 point;
    SpCoord3 onCurve;
    SpCoord3 onSurface;
    double t = 0.0;
    double u = 0.0;
    double w = 0.0;
    // Distance between the two points of the pair. It ranks duplicate crossings by quality, and
    // for nearest approaches it is the distance being minimised.
    [[nodiscard]] double gap() const { return onCurve.distance(onSurface); }
};

void pm_surface__get_patch(PmSurface* surface, SpBezPatch& out)
{
    // The trimmed test comes first because it decides which class the pointer is cast to. A
    // surface of neither kind leaves out untouched, which is why the callers check isInitialized()
    // before using the patch.
    if (surface->isTrimed() != 0) {
        out = static_cast<PmBezSurf*>(surface)->bezierPatchData();
    } else if (surface->isA() == kPmBezPatchId) {
        out = static_cast<PmBezPatch*>(surface)->bezierPatchData();
    }
}

void pm_surface__extend_param(PmSurface* surface, double& u, double& w)
{
    if (surface->isExtended() == 0)
        return;
    // For a range of 2 to 6, u = 0.25 becomes 0.25 * 4 + 2 = 3. The input must still be
    // normalised, so each pair may pass through here only once.
    u = u * (surface->uHighParam() - surface->uLowParam()) + surface->uLowParam();
    w = w * (surface->wHighParam() - surface->wLowParam()) + surface->wLowParam();
}

SurfaceIsectPack::SurfaceIsectPack(PmSurface* s, PmGeom* o, int first) : surface(s), other(o), firstHit(first)
{
    // Spans are checked against the trimming face only when the first hit is wanted; with firstHit
    // 0 the whole patch is searched, trimmed or not.
    trimAware = firstHit != 0 && surface->isTrimed() != 0 ? 1 : 0;
    if (other->geometryType() != kGeomTypePoint) {
        calcCurve();
    } else {
        calcPoint();
    }
}

SurfaceIsectPack::SurfaceIsectPack(PmSurface* s, const SpCoord3& point) : surface(s)
{
    // The pack holds its own reference to this point and the destructor gives it back. The
    // surface, and an entity passed to the other constructor, are held as plain pointers without a
    // reference.
    ownPoint = new PmPoint(point);
    ownPoint->ref();
    other = ownPoint;
    trimAware = surface->isTrimed() != 0 ? 1 : 0;
    calcPoint();
}

SurfaceIsectPack::~SurfaceIsectPack()
{
    if (ownPoint != nullptr)
        ownPoint->unref();
}

void SurfaceIsectPack::resize(int crossSize, int nearSize)
{
    // A size of zero leaves the arrays as they are, so after a pass without results they keep
    // their working size. Readers must go by getCrossCount() and getNearCount(), not by the array
    // lengths.
    if (crossSize > 0)
        crossPoints.resize(crossSize);
    if (nearSize > 0) {
        nearSurfPoints.resize(nearSize);
        nearOtherPoints.resize(nearSize);
        uParams.resize(nearSize);
        wParams.resize(nearSize);
        tParams.resize(nearSize);
    }
}

void SurfaceIsectPack::crossingsFromApproaches()
{
    // An approach closer than tolerance counts as a crossing, placed halfway between the two
    // points. With no approaches the distance is 0.0 and the test passes, but nearCount is 0 and
    // no crossing results. crossPoints must still have its working size here, so this runs before
    // the final resize.
    if (distance < tolerance) {
        crossCount = nearCount;
        for (int i = 0; i < crossCount; ++i) {
            crossPoints[i] = SpCoord3::middlePoint(nearSurfPoints[i], nearOtherPoints[i]);
        }
    } else {
        crossCount = 0;
    }
}

void SurfaceIsectPack::calcPoint()
{
    SpBezPatch patch;
    pm_surface__get_patch(surface, patch);
    resize(kRoom, kRoom);
    if (patch.isInitialized() == 0)
        return;
    const SpCoord3 point = static_cast<PmPoint*>(other)->pointData();
    int count = 0;
    SpArrayD us(kRoom), ws(kRoom);
    std::array<SpCoord3, kRoom> feet;
    if (patch.getNearestPointOfPatchMany(point, &count, us, ws, feet.data(), kPmPointTol) == -1) {
        resize(0, 0);
        return;
    }
    // The arrays hold kRoom entries, so a larger reported count is cut to that.
    nearCount = std::min(count, kRoom);
    for (int i = 0; i < nearCount; ++i) {
        nearSurfPoints[i] = feet[i];
        nearOtherPoints[i] = point;
        // A point has no curve parameter; the entry is filled so that tParams stays parallel to
        // the other arrays.
        tParams[i] = 0.0;
        uParams[i] = us[i];
        wParams[i] = ws[i];
        pm_surface__extend_param(surface, uParams[i], wParams[i]);
    }
    // The first foot stands for all of them when the distance is taken.
    distance = nearCount > 0 ? point.distance(nearSurfPoints[0]) : 0.0;
    crossingsFromApproaches();
    resize(crossCount, nearCount);
}

void SurfaceIsectPack::calcCurve()
{
    SpBezPatch patch;
    pm_surface__get_patch(surface, patch);
    SpBezier curve;
    // The patch must be fetched before this call, since a line is stretched according to the
    // patch's bounding box.
    const int made = toBezier(patch, curve, kPmPointTol);
    resize(kRoom, kRoom);
    if (made != 0 || patch.isInitialized() == 0 || curve.numberOfPoint() == 0)
        return;
    findCrossings(patch, curve, kPmPointTol);
    // The search's return code is not consulted: crossings gathered before a full table or a
    // solver error still count as the result.
    if (crossCount > 0) {
        distance = 0.0;
        // Crossings also fill the nearest-point arrays, with the same point on both sides, so a
        // caller that reads only the nearest results sees them at distance 0.
        nearCount = crossCount;
        for (int i = 0; i < crossCount; ++i) {
            nearSurfPoints[i] = crossPoints[i];
            nearOtherPoints[i] = crossPoints[i];
        }
    } else if (firstHit == 0) {
        if (findNearest(patch, curve, kPmPointTol) != 0) {
            nearCount = 0;
            crossCount = 0;
            distance = 0.0;
        } else {
            for (int i = 0; i < nearCount; ++i) {
                pm_surface__extend_param(surface, uParams[i], wParams[i]);
            }
            crossingsFromApproaches();
        }
    }
    resize(crossCount, nearCount);
}

int SurfaceIsectPack::toBezier(const SpBezPatch& patch, SpBezier& out, double tol)
{
    const int kind = other->geometryType();
    switch (kind) {
    case kGeomTypePoint:
        return 0;
    case kGeomTypeLine: {
        if (other->isA() != kPmLineId)
            return kind;
        // A line meets the surface wherever its carrier does: stretch it well past the box.
        SpLine3 line = static_cast<PmLine*>(other)->lineData();
        SpBox box;
        patch.boundingBox(box);
        // The longest box side sets the scale: sides of 20, 50 and 10 give side = 50 and a stretch
        // of 50000.
        const double side = std::max({box.xmax() - box.xmin(), box.ymax() - box.ymin(), box.zmax() - box.zmin()});
        line.expandLine(1000.0 * side, 0, 1);
        out.convertLineToBezier(line);
        return 0;
    }
    case kGeomTypeArc: {
        if (other->isA() != kPmArcId)
            return kind;
        SpArc3& arc = static_cast<PmArc*>(other)->arcData();
        // The full circle takes the arc's place, so the crossings and their t refer to the circle
        // and not to the arc's sweep. The conversion's code is dropped; calcCurve checks for a
        // curve without points instead.
        const SpCircle3 whole(arc.corigin(), arc.cradius(), arc.cnormal());
        (void)out.convertCircleToBezier(whole, tol);
        return 0;
    }
    case kGeomTypeCircle:
        if (other->isA() != kPmCircleId)
            return kind;
        return out.convertCircleToBezier(static_cast<PmCircle*>(other)->circleData(), tol);
    case kGeomTypeEllipse:
        if (other->isA() != kPmEllipseId)
            return kind;
        return out.convertEllipseToBezier(static_cast<PmEllipse*>(other)->ellipseData(), tol);
    case kGeomTypeEllArc: {
        if (other->isA() != kPmEllArcId)
            return kind;
        // As for the arc, the whole ellipse is searched and t runs along it.
        SpEllipse3 whole;
        whole.convertFromEllipticalArc(static_cast<PmEllArc*>(other)->ellarcData());
        (void)out.convertEllipseToBezier(whole, tol);
        return 0;
    }
    case kGeomTypeBezier:
        if (other->isA() != kPmBezierId)
            return kind;
        out = static_cast<PmBezier*>(other)->bezierData();
        return 0;
    default:
        return kind;
    }
}

int SurfaceIsectPack::findCrossings(const SpBezPatch& patch, const SpBezier& curve, double tol)
{
    const int nc = curve.getnc();
    const int ns = curve.getns();
    const double* cknots = curve.getknotp();
    const double* cvp = curve.getcvp();
    const int nu = patch.getnu(), nw = patch.getnw();
    const int npu = patch.getnpu(), npw = patch.getnpw();
    const double* uk = patch.getuknotp();
    const double* wk = patch.getwknotp();
    const double* pvp = patch.getcvp();
    static constexpr double kUnit[2] = {0.0, 1.0};
    static constexpr double kUnitRect[4] = {0.0, 0.0, 1.0, 1.0};

    // hits and keptPoints run in parallel: hit n has its coordinates at keptPoints[3 * n], in the
    // flat form the proximity lookup takes. Every change to one must be made to the other.
    std::vector<Hit> hits;
    std::vector<double> keptPoints;
    int status = 0;
    for (int i = 0; i < npu && status == 0; ++i) {
        for (int j = 0; j < npw && status == 0; ++j) {
            if (trimAware != 0) {
                // The rectangle between neighbouring knots is tested as a whole, before any curve
                // segment is looked at.
                double box[2][2] = {{uk[i], wk[j]}, {uk[i + 1], wk[j + 1]}};
                if (surface->inclusionCheck(box) == -1)
                    continue;
            }
            // Control points are stored span by span with the w index running fastest. With npw =
            // 3 and 4 by 4 points, span (1, 2) is block 5 and starts 3 * 16 * 5 = 240 doubles in.
            const double* block = pvp + 3 * nu * nw * (i * npw + j);
            double patchBox[6];
            pm_points__bounding_box_grid(block, nu, nw, patchBox);
            const PmPatchRecord pr{block, nu, nw, kUnitRect};
            for (int k = 0; k < ns; ++k) {
                const double* seg = cvp + 3 * nc * k;
                double segBox[6];
                pm_points__bounding_box(seg, nc, segBox);
                // Boxes that stay apart even with the margin tol cannot hold a crossing, which
                // spares most far pairs the costlier solver.
                if (pm_box__disjoint_with_margin(patchBox, segBox, tol) == -1)
                    continue;
                const PmCurveRecord cr{seg, nc, kUnit};
                // Any answer other than -1 skips the pair: a segment running within the patch has
                // no isolated crossing points to report.
                if (pm_bezier__lies_on_patch(cr, pr, tol) != -1)
                    continue;
                int count = 0;
                double pts[3 * kIntersectTableSize], ts[kIntersectTableSize];
                double us[kIntersectTableSize], ws[kIntersectTableSize];
                double sp[3 * kIntersectTableSize], cp[3 * kIntersectTableSize];
                const int solved = pm_bezier__intersect_patch(cr, pr, tol, 0.0, &count, pts, ts, us, ws, sp, cp);
                for (int m = 0; m < count; ++m) {
                    Hit h;
                    h.point.set(pts[3 * m], pts[3 * m + 1], pts[3 * m + 2]);
                    h.onSurface.set(sp[3 * m], sp[3 * m + 1], sp[3 * m + 2]);
                    h.onCurve.set(cp[3 * m], cp[3 * m + 1], cp[3 * m + 2]);
                    // The solver works on [0, 1] within one segment and one span, so its
                    // parameters are scaled back to the knot interval. Between knots 0.25 and 0.5
                    // a local 0.4 becomes 0.25 + 0.25 * 0.4 = 0.35.
                    h.t = cknots[k] + (cknots[k + 1] - cknots[k]) * ts[m];
                    h.u = uk[i] + (uk[i + 1] - uk[i]) * us[m];
                    h.w = wk[j] + (wk[j + 1] - wk[j]) * ws[m];
                    // A crossing met again (from a neighbouring patch or segment) keeps the
                    // better of the two.
                    int at = -1;
                    if (!hits.empty() && pm_vector__find_within(h.point, keptPoints.data(),
                                                                static_cast<int>(hits.size()), tol, &at) == 1) {
                        if (h.gap() < hits[at].gap()) {
                            hits[at] = h;
                            std::copy_n(static_cast<const double*>(h.point), 3, keptPoints.data() + 3 * at);
                        }
                        continue;
                    }
                    hits.push_back(h);
                    keptPoints.insert(keptPoints.end(), {h.point.xcd(), h.point.ycd(), h.point.zcd()});
                    // The search ends as the thirtieth distinct crossing is stored, so a curve
                    // with exactly 30 also reports kTooManyCrossings.
                    if (static_cast<int>(hits.size()) == kMaxCrossings) {
                        status = kTooManyCrossings;
                        break;
                    }
                    if (firstHit != 0) {
                        status = 1;
                        break;
                    }
                }
                if (status != 0)
                    break;
                // Tested only after the loop above, so the points the solver delivered before
                // failing are kept.
                if (solved < 0) {
                    status = solved;
                    break;
                }
            }
        }
    }
    // A full table and the first hit keep what they have; every other end is filtered.
    if (status != kTooManyCrossings && status != 1)
        dropGrazing(patch, curve, hits);
    crossCount = static_cast<int>(hits.size());
    for (int m = 0; m < crossCount; ++m) {
        crossPoints[m] = hits[m].point;
        tParams[m] = hits[m].t;
        uParams[m] = hits[m].u;
        wParams[m] = hits[m].w;
    }
    // Status 1 is only the internal signal that the first hit was found; callers see it as
    // success.
    return status == 1 ? 0 : status;
}

void SurfaceIsectPack::dropGrazing(const SpBezPatch& patch, const SpBezier& curve, std::vector<Hit>& hits) const
{
    const int n = static_cast<int>(hits.size());
    if (n < 2)
        return;
    // Dropped hits are marked and not erased, so the indices of both loops stay valid. Once r
    // itself is dropped the inner loop ends.
    std::vector<char> alive(n, 1);
    for (int r = 0; r < n; ++r) {
        for (int s = r + 1; s < n && alive[r] != 0; ++s) {
            if (alive[s] == 0)
                continue;
            if (pm_vector__equal_within(hits[r].point, hits[s].point, kGrazingDistance) == 0) {
                continue;
            }
            SpCoord3 d[2];
            // d[1] is the tangent at hit r. It is scaled to unit length because the angle routine
            // expects unit vectors.
            curve.getDifferentialVectorsFromPara(hits[r].t, d, 1);
            d[1].unit();
            SpCoord3 normal;
            patch.getNormalVector(hits[r].u, hits[r].w, normal);
            const double angle = pm_vector__angle_between_units(d[1], normal);
            // A tangent lying in the surface makes a right angle with the normal. An angle of 1.50
            // is about 0.07 off pi / 2 and counts as grazing; 1.40 is about 0.17 off, so both
            // crossings stay.
            if (std::fabs(std::fabs(angle) - kPi / 2) >= kGrazingAngle)
                continue;
            // On equal gaps the later hit survives.
            if (hits[s].gap() > hits[r].gap()) {
                alive[s] = 0;
            } else {
                alive[r] = 0;
            }
        }
    }
    std::vector<Hit> kept;
    for (int i = 0; i < n; ++i) {
        if (alive[i] != 0)
            kept.push_back(hits[i]);
    }
    hits.swap(kept);
}

int SurfaceIsectPack::findNearest(SpBezPatch& patch, const SpBezier& curve, double tol)
{
    std::vector<Hit> candidates;
    if (nearestCandidates(patch, curve, candidates) != 0 || candidates.empty())
        return -1;
    std::vector<Hit> kept = {candidates[0]};
    double best = candidates[0].gap();
    for (std::size_t i = 1; i < candidates.size(); ++i) {
        const double d = candidates[i].gap();
        // Candidates are compared with the smallest gap so far. With tol = 0.001, gaps of 5.0 and
        // 5.0005 are both kept; a following 4.0 discards them and starts a new list, and a later
        // 4.5 is ignored.
        if (std::fabs(d - best) <= tol) {
            kept.push_back(candidates[i]);
            best = std::min(best, d);
        } else if (d < best - tol) {
            kept.assign(1, candidates[i]);
            best = d;
        }
    }
    nearCount = static_cast<int>(kept.size());
    for (int i = 0; i < nearCount; ++i) {
        nearOtherPoints[i] = kept[i].onCurve;
        nearSurfPoints[i] = kept[i].onSurface;
        tParams[i] = kept[i].t;
        uParams[i] = kept[i].u;
        wParams[i] = kept[i].w;
    }
    distance = best;
    return 0;
}

namespace {

/// Surface point and derivatives S, Su, Sw, Suu, Suw, Sww at global (u, w).
void surfaceDerivs(const SpBezPatch& patch, double u, double w, SpCoord3* s)
{
    // A direction with n control points has degree n - 1, so no higher derivative is requested
    // than the patch has. A patch linear in u gives du = 1, and Suu then comes from the default
    // vector in at().
    const int du = std::min(2, patch.getnu() - 1);
    const int dw = std::min(2, patch.getnw() - 1);
    double out[27] = {};
    patch.getDifferentialVectors(u, w, out, du, dw);
    const auto at = [&](int i, int j) {
        if (i > du || j > dw)
            return SpCoord3();
        // The rows are dw + 1 vectors long, not always three. With du = 1 and dw = 2, Suw is
        // vector 1 * 3 + 1 = 4 and begins at out[12].
        const double* v = out + 3 * (i * (dw + 1) + j);
        return SpCoord3(v[0], v[1], v[2]);
    };
    s[0] = at(0, 0);
    s[1] = at(1, 0);
    s[2] = at(0, 1);
    s[3] = at(2, 0);
    s[4] = at(1, 1);
    s[5] = at(0, 2);
}

bool inUnit(double v)
{
    return v >= 0.0 && v <= 1.0;
}

/// Newton steps on the gradient of |S(u, w) - C(t)|^2 / 2 from (u, w, t): true with a
/// stationary point inside the unit cube.
bool newtonStationary(const SpBezPatch& patch, const SpBezier& curve, double* p)
{
    constexpr int kRecorded = 10;
    std::vector<double> iterates[3];
    double previous[3] = {0.0, 0.0, 0.0};
    const auto inside = [p] { return inUnit(p[0]) && inUnit(p[1]) && inUnit(p[2]); };
    // The limit of the recorded iterates, when they lie inside.
    const auto accelerated = [&] {
        if (!inside())
            return false;
        for (int k = 0; k < 3; ++k) {
            pm_num__accelerate_sequence(static_cast<int>(iterates[k].size()), iterates[k].data(), &p[k]);
        }
        return inside();
    };
    for (int step = 1; step <= 60; ++step) {
        // The first five steps may wander outside the unit cube; from then on leaving it ends the
        // search. Evaluation uses clamped parameters meanwhile, while p itself keeps the unclamped
        // values.
        if (step >= 6 && !inside())
            return false;
        SpCoord3 s[6];
        surfaceDerivs(patch, std::clamp(p[0], 0.0, 1.0), std::clamp(p[1], 0.0, 1.0), s);
        SpCoord3 c[3];
        if (curve.getDifferentialVectorsFromPara(std::clamp(p[2], 0.0, 1.0), c, 2) == 0) {
            return false;
        }
        const SpCoord3 d = s[0] - c[0];
        const SpCoord3 &su = s[1], &sw = s[2], &c1 = c[1];
        const auto dot = [](const SpCoord3& x, const SpCoord3& y) { return x.scalarProduct(y); };
        // The Hessian of |S - C|^2 / 2 in (u, w, t), stored by columns.
        double a[9] = {
            dot(su, su) + dot(d, s[3]),
            dot(su, sw) + dot(d, s[4]),
            dot(su, c1),
            dot(su, sw) + dot(d, s[4]),
            dot(sw, sw) + dot(d, s[5]),
            dot(sw, c1),
            -dot(su, c1),
            -dot(sw, c1),
            dot(d, c[2]) - dot(c1, c1),
        };
        // The third equation is d . C' = 0, the t component of the gradient with its sign turned.
        // The third row of the matrix is turned likewise, so the two must be changed together.
        double delta[3] = {-dot(d, su), -dot(d, sw), -dot(d, c1)};
        int singular = 0;
        pm_line__solve(a, delta, 3, 1, singular);
        if (singular != 0) {
            // With three or more iterates recorded the limit can be extrapolated. Before that, a
            // singular system is accepted only where surface and curve already meet within the
            // point tolerance.
            if (iterates[0].size() > 2)
                return accelerated();
            return d.length() < kPmPointTol && inside();
        }
        // From the ninth step on, a correction that grows in any one parameter is taken as
        // divergence.
        if (step >= 9) {
            for (int k = 0; k < 3; ++k) {
                if (std::fabs(delta[k]) > std::fabs(previous[k]))
                    return false;
            }
        }
        for (int k = 0; k < 3; ++k) {
            p[k] += delta[k];
            previous[k] = delta[k];
        }
        // Recording starts at step 7, leaving out the unsettled beginning. A slowly converging run
        // thus has its ten values at step 16, where the extrapolated limit decides.
        if (step >= 7) {
            for (int k = 0; k < 3; ++k)
                iterates[k].push_back(p[k]);
        }
        const bool settled = std::fabs(delta[0]) <= kSettledStep && std::fabs(delta[1]) <= kSettledStep &&
                             std::fabs(delta[2]) <= kSettledStep;
        if (settled)
            return inside();
        if (static_cast<int>(iterates[0].size()) >= kRecorded)
            return accelerated();
    }
    return false;
}

/// Merges (u, w, t) triples within 1e-10 and keeps at most cap.
void makeUnique(std::vector<std::array<double, 3>>& c, std::size_t cap)
{
    int n = static_cast<int>(c.size());
    if (n > 0) {
        std::vector<double> u(n), w(n), t(n);
        for (int i = 0; i < n; ++i) {
            u[i] = c[i][0];
            w[i] = c[i][1];
            t[i] = c[i][2];
        }
        // n goes in as the number of triples and comes back as the number left, packed at the
        // front of the three arrays.
        pm_surf__add_unique_solution(&n, u.data(), w.data(), t.data());
        c.resize(n);
        for (int i = 0; i < n; ++i)
            c[i] = {u[i], w[i], t[i]};
    }
    if (c.size() > cap)
        c.resize(cap);
}

} // namespace

int SurfaceIsectPack::nearestCandidates(SpBezPatch& patch, const SpBezier& curve, std::vector<Hit>& out) const
{
    // Collapsed edges pull the ranges in a little: the derivatives vanish there.
    double uLow = 0.0, uHigh = 1.0, wLow = 0.0, wHigh = 1.0;
    const int* navel = patch.getnavel();
    if (navel[0] != 0)
        wLow += kNavelMargin;
    if (navel[1] != 0)
        wHigh -= kNavelMargin;
    if (navel[2] != 0)
        uLow += kNavelMargin;
    if (navel[3] != 0)
        uHigh -= kNavelMargin;
    const int* type = patch.gettype();
    const bool closedU = type[0] != 0, closedW = type[1] != 0;
    const bool closedT = curve.terminationType() == 1;

    std::vector<std::array<double, 3>> found;
    // An open direction is started at 0, 1/4, 1/2, 3/4 and 1. A closed one leaves out the last,
    // which is the same place as the first. All open gives 125 starts, all closed 64.
    const int iu = closedU ? 3 : 4, iw = closedW ? 3 : 4, it = closedT ? 3 : 4;
    for (int i = 0; i <= iu; ++i) {
        for (int j = 0; j <= iw; ++j) {
            for (int k = 0; k <= it; ++k) {
                double p[3] = {uLow + i * (uHigh - uLow) / 4, wLow + j * (wHigh - wLow) / 4, k / 4.0};
                if (newtonStationary(patch, curve, p))
                    found.push_back({p[0], p[1], p[2]});
            }
        }
    }
    makeUnique(found, kMaxCandidates);

    // The curve's end points against the surface.
    int lastStatus = 0;
    // Newton yields only stationary points, and the closest approach may lie at an end of the
    // curve where the distance is still falling along t. Both ends are therefore projected onto
    // the patch as well.
    for (int end = 0; end < 2 && found.size() < kHeldCandidates; ++end) {
        SpCoord3 q;
        if (end == 0) {
            curve.startPoint(q);
        } else {
            curve.endPoint(q);
        }
        int count = 0;
        SpArrayD us(kRoom), ws(kRoom);
        std::array<SpCoord3, kRoom> feet;
        lastStatus = patch.getNearestPointOfPatchMany(q, &count, us, ws, feet.data(), kPmPointTol);
        if (lastStatus != 1 && lastStatus != 3)
            continue;
        for (int m = 0; m < count && found.size() < kHeldCandidates; ++m) {
            found.push_back({us[m], ws[m], static_cast<double>(end)});
        }
    }
    // Moving seam values to 0 has to come before the second merge, which otherwise sees 0 and 1 as
    // different solutions.
    for (auto& c : found) {
        if (closedU && std::fabs(c[0] - 1.0) < kSeamEnd)
            c[0] = 0.0;
        if (closedW && std::fabs(c[1] - 1.0) < kSeamEnd)
            c[1] = 0.0;
        if (closedT && std::fabs(c[2] - 1.0) < kSeamEnd)
            c[2] = 0.0;
    }
    makeUnique(found, kMaxCandidates);

    for (const auto& c : found) {
        Hit h;
        h.u = c[0];
        h.w = c[1];
        h.t = c[2];
        double xyz[3];
        patch.getPointVector(h.u, h.w, xyz);
        h.onSurface.set(xyz[0], xyz[1], xyz[2]);
        curve.getPointByParam(h.t, h.onCurve);
        out.push_back(h);
    }
    if (!out.empty())
        return 0;
    // This can be 0 with nothing collected, so findNearest also checks for an empty list.
    return lastStatus == 1 || lastStatus == 3 ? 0 : lastStatus;
}
