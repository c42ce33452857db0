// Fitting the sections of projected points: thinning, chunked fits in model space refined
// against the surface, the same in the parameter plane, folded straight fits rebuilt, fits cut
// at collapsed edges, and the results handed out as parameter-plane curves.
#include "kernel/evalcore/PmInterrupt.h"
#include "kernel/model/PmBezier.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmSurface.h"
#include "kernel/tools/GtProjNear.h"
#include "kernel/values/BezierIsectPack.h"
#include "kernel/values/SpArrayD.h"
#include "kernel/values/TpArray.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The fits live in the surface's parameter plane, [0, 1]² (parameter units, no length). Each of
// these is the kernel's equality, 1e-6, in the unit it is compared in:
// - a fitted curve's joints must meet within this angle (radians), else it is a broken fit;
constexpr double kJointAngleRad = 1e-6;
// - two fits go to the cubic form for joining within this (parameter units);
constexpr double kCubicFormTolerance = 1e-6;
// - points of a fit this near the line of its first two points make it a straight line;
constexpr double kOnTheLine = 1e-6;
// - points whose u agree within this are ordered by w instead;
constexpr double kSameU = 1e-6;
// - a fit is cut where it crosses the parameter square's edges, found to this.
constexpr double kEdgeCrossingTolerance = 1e-6;
// Curve parameter (on [0, 1]): a fit is not refined between two neighbouring samples closer than
// this, so a fit that cannot meet the tolerance there stops splitting instead of going on.
constexpr double kLeastRefinedSpan = 0.001;
// Parameter units: fits that reach this far beyond the parameter square are still inside it
// for the cut at collapsed edges, which the fits approach only to the fit's accuracy.
constexpr double kSquareSlack = 0.001;

/// Distance of p from the line through a and b (from a when they coincide).
double distanceToLine(const SpCoord3& a, const SpCoord3& b, const SpCoord3& p)
{
    // unit() leaves d with length one and returns the length it had, so the cross product's length
    // is the perpendicular distance itself. The line has no ends here: with a (0, 0), b (2, 0) and
    // p (5, 3) the result is 3, although p lies beyond b.
    SpCoord3 d = b - a;
    const double len = d.unit();
    SpCoord3 v = p - a;
    if (len == 0.0)
        return v.length();
    return SpCoord3::vectorProduct(d, v).length();
}

} // namespace

// Sends every section through thinSection() and a mode 0 fit. A null fit has two meanings: with
// stopFlag set the work was interrupted and the loop ends, otherwise this section has no usable
// fit and the next one is tried. So fits3d can gain fewer fits than there are sections.
void GtProjNear::fitSections(BezPointPack* bp)
{
    for (PmList* section : pmListItems<PmList>(bp->sections)) {
        PmList* thin = thinSection(bp->getBezier(), section);
        thin->ref();
        BezPack* fit = fitInChunks(bp->getBezier(), thin, 0);
        thin->unref();
        if (fit != nullptr) {
            bp->fits3d->appendLast(fit);
        } else if (stopFlag != 0) {
            return;
        }
    }
}

// Replaces the section's points by copies of its two end points and newly projected points at the
// curve's knots between them. The section stays unchanged. The list comes back with no reference
// taken, so the caller must take one. An empty section gives an empty list, which fitInChunks()
// answers with null.
PmList* GtProjNear::thinSection(const SpBezier& curve, PmList* section)
{
    const std::vector<PointPack*> items = pmListItems<PointPack>(section);
    auto* out = new PmList();
    if (items.empty())
        return out;
    PointPack* first = items.front();
    PointPack* last = items.back();
    auto addAt = [&](double t) {
        SpCoord3 p;
        curve.getPointByParam(t, p);
        auto* pk = new PointPack();
        // A point whose projection or navel check does not return 0 is dropped, so the list may
        // end up shorter than planned. The curve parameter is stored because fitRange() picks
        // points by it.
        if (projectOnePoint(p, *pk) == 0 && checkNavelPoint(*pk) == 0) {
            pk->param = t;
            out->appendLast(pk);
        } else {
            pk->unref();
        }
    };
    out->appendLast(new PointPack(first));
    const double* knots = curve.getknotp();
    for (int k = 0; k < curve.numberOfKnot(); ++k) {
        // Knots within 0.1 of either end are passed over: for a section from 0 to 1, knots at 0.05
        // and 0.95 are skipped and one at 0.5 is used.
        if (first->param + 0.1 < knots[k] && knots[k] < last->param - 0.1)
            addAt(knots[k]);
    }
    // The count includes the first point but not yet the last, so fewer than four usable knots
    // lead here. The list is then started afresh with quarter points: a section from 0.2 to 1.0
    // gets 0.4, 0.6 and 0.8.
    if (out->itemCount() < 5) {
        out->unref();
        out = new PmList();
        out->appendLast(new PointPack(first));
        for (int j = 1; j <= 3; ++j)
            addAt(first->param + (last->param - first->param) * j / 4.0);
    }
    out->appendLast(new PointPack(last));
    return out;
}

// Fits the points in runs that share their end point, refines each run and joins it to those
// before it. Mode 0 works on the model-space points, any other mode on the parameter-plane ones.
// One run that fails or is interrupted makes the whole result null. The list passed in is not
// changed, because fitRange() gives each run a list of its own, and refineFit() adds to that one.
BezPack* GtProjNear::fitInChunks(const SpBezier& curve, PmList* points, int mode)
{
    const std::vector<PointPack*> items = pmListItems<PointPack>(points);
    const int count = static_cast<int>(items.size());
    if (count == 0)
        return nullptr;
    BezPack* joined = nullptr;
    int i = 0;
    do {
        PointPack* a = items[i];
        // A run has eleven points, but the last takes all that is left, up to 20, so no short
        // remainder is fitted alone. With 25 points the runs are items 0 to 10 and 10 to 24; then
        // the loop test sees 20 < 15 and stops. That test fails exactly when this line has chosen
        // items.back(), so the two must be changed together.
        PointPack* b = count - i > 20 ? items[i + 10] : items.back();
        BezPack* f = fitRange(points, a->param, b->param, mode);
        // f is held during refineFit(), which works on the point list that f owns.
        BezPack* r = f != nullptr ? (f->ref(), refineFit(curve, f, mode)) : nullptr;
        if (f != nullptr)
            f->unref();
        if (r == nullptr) {
            if (joined != nullptr)
                joined->unref();
            return nullptr;
        }
        r->ref();
        BezPack* next = joinFits(joined, r);
        r->unref();
        if (joined != nullptr)
            joined->unref();
        joined = next;
        joined->ref();
        i += 10;
    } while (i < count - 10);
    // Handed over with count 0.
    auto* out = static_cast<BezPack*>(joined->duplicate());
    joined->unref();
    return out;
}

// Both ends are included, so the point where one run ends is also the first of the next.
// joinFits() relies on that shared point.
BezPack* GtProjNear::fitRange(PmList* points, double lo, double hi, int mode)
{
    auto* range = new PmList();
    range->ref();
    for (PointPack* pk : pmListItems<PointPack>(points)) {
        if (lo <= pk->param && pk->param <= hi)
            range->appendLast(pk);
    }
    BezPack* out = fitPoints(range, mode);
    range->unref();
    return out;
}

// Builds the curve from the points with valid equal to 1, yet stores the complete list in the
// pack, invalid points included. Null means that no segment came out or that the joints failed the
// angle check.
BezPack* GtProjNear::fitPoints(PmList* points, int mode)
{
    TpArray<SpCoord3> positions;
    std::vector<SpCoord3> kept;
    for (PointPack* pk : pmListItems<PointPack>(points)) {
        if (pk->valid == 1)
            kept.push_back(mode == 0 ? pk->point : pk->uw);
    }
    positions.resize(static_cast<int>(kept.size()));
    for (int i = 0; i < positions.arraySize(); ++i)
        positions[i] = kept[i];
    SpBezier curve;
    curve.constructFromPointArray(positions, 0);
    if (curve.getns() < 1 || curve.checkSplineConnection(kJointAngleRad) == -2)
        return nullptr;
    auto* out = new BezPack();
    out->setBezier(curve);
    out->setPoints(points);
    return out;
}

// Tests the fit span by span between neighbouring points and adds a point wherever it strays by
// more than fitTolerance. It edits the list owned by fit, so the caller must hold fit throughout.
// Null means either an interrupt, with stopFlag set, or a refit that failed.
BezPack* GtProjNear::refineFit(const SpBezier& curve, BezPack* fit, int mode)
{
    PmList* list = fit->getPoints();
    SpBezier g = fit->getBezier();
    const int k = checkSamples;
    const SpBezPatch& patch = piece->getPatchData();
    int s = 0;
    while (s < list->countItem() - 1) {
        if (PmInterrupt::IsStop() != 0) {
            stopFlag = 1;
            return nullptr;
        }
        list->current(s);
        auto* a = static_cast<PointPack*>(list->item());
        auto* b = static_cast<PointPack*>(list->nextItem());
        const double p0 = a->param, p1 = b->param;
        // This floor is what ends the splitting. With three samples a span of 0.1 is halved at
        // most seven times, down to about 0.0008.
        if (std::fabs(p1 - p0) < kLeastRefinedSpan) {
            ++s;
            continue;
        }
        std::vector<PointPack*> q(k);
        double worst = 0.0;
        for (int i = 1; i <= k; ++i) {
            // With k = 3 on the span 0.2 to 0.6 the samples lie at 0.3, 0.4 and 0.5.
            const double t = p0 + i * (p1 - p0) / (k + 1);
            SpCoord3 p;
            curve.getPointByParam(t, p);
            auto* pk = new PointPack();
            pk->ref();
            pk->param = t;
            q[i - 1] = pk;
            // A sample that cannot be projected, or for which no nearest curve point is found
            // below, adds nothing to worst.
            if (projectOnePoint(p, *pk) != 0)
                continue;
            if (checkNavelPoint(*pk) != 0) {
                pk->valid = 0;
                continue;
            }
            double u = 0.0;
            SpCoord3 foot;
            if (mode == 0) {
                if (g.getNearestPointOfCurve(pk->point, &u, foot) != 1)
                    continue;
                worst = std::max(worst, foot.distance(pk->point));
            } else {
                // The nearest point is sought in the parameter plane, but the distance is taken
                // after mapping it onto the surface, so fitTolerance is a model-space length in
                // both modes.
                if (g.getNearestPointOfCurve(pk->uw, &u, foot) != 1)
                    continue;
                SpCoord3 onSurface;
                patch.getPointVector(foot.xcd(), foot.ycd(), onSurface);
                worst = std::max(worst, onSurface.distance(pk->point));
            }
        }
        bool refit = false;
        if (worst > fitTolerance) {
            // The position is set to s again so that the sample lands between a and b and the list
            // stays in order of param. For odd k, q[k / 2] is the middle sample. If it was marked
            // invalid it still splits the span, though fitPoints() leaves it out of the curve. s
            // does not advance after a refit, so both halves are tested against the new curve.
            list->current(s);
            list->append(q[k / 2]);
            refit = true;
        }
        for (PointPack* pk : q)
            pk->unref();
        if (!refit) {
            ++s;
            continue;
        }
        BezPack* again = fitPoints(list, mode);
        if (again == nullptr)
            return nullptr;
        g = again->getBezier();
        again->unref();
    }
    // Builds the result from the final list, so the pack carries the points added above along with
    // the curve.
    return fitPoints(list, mode);
}

// Returns a new pack in either case, for the first run a duplicate of next. The caller still has
// to release both arguments.
BezPack* GtProjNear::joinFits(BezPack* joined, BezPack* next)
{
    if (joined == nullptr)
        return static_cast<BezPack*>(next->duplicate());
    auto* points = new PmList();
    for (PointPack* pk : pmListItems<PointPack>(joined->getPoints()))
        points->appendLast(pk);
    const std::vector<PointPack*> tail = pmListItems<PointPack>(next->getPoints());
    // Starts at 1 because the first point of next is already there as the last point of joined.
    for (std::size_t i = 1; i < tail.size(); ++i)
        points->appendLast(tail[i]);

    SpBezier a, b;
    // Both are cubic chains; a copy keeps the form when it already is one.
    if (a.create4DegreeCurve(joined->getBezier(), kCubicFormTolerance) != 0)
        a = joined->getBezier();
    if (b.create4DegreeCurve(next->getBezier(), kCubicFormTolerance) != 0)
        b = next->getBezier();
    const int na = a.numberOfPoint(), nb = b.numberOfPoint();
    SpArrayD cvp(3 * (na + nb));
    std::copy(a.getcvp(), a.getcvp() + 3 * na, cvp.data);
    std::copy(b.getcvp(), b.getcvp() + 3 * nb, cvp.data + 3 * na);
    // A segment has four control points of its own, so a joint is stored twice. When two segments
    // meet one, na is 8 and nb is 4, and point 7 is overwritten with the first point of b. The two
    // runs were fitted separately, and this makes them meet exactly.
    std::copy(b.getcvp(), b.getcvp() + 3, cvp.data + 3 * (na - 1));
    const int segments = a.getns() + b.getns();
    SpBezier joinedCurve;
    joinedCurve.setKnotArrayFromCvpArray(cvp.data, 4, segments);
    // The knots are copied out first because initialize() rebuilds the curve they belong to.
    SpArrayD knots = joinedCurve.knot();
    (void)joinedCurve.initialize(4, segments, knots.data, cvp.data, 0);

    auto* out = new BezPack();
    out->setBezier(joinedCurve);
    out->setPoints(points);
    return out;
}

// Starts from the points the model-space fit ended with, so those added by its refinement are used
// again. A null fit is left out, so uwFits and fits3d need not match index by index.
void GtProjNear::fitUvCurves(BezPointPack* bp)
{
    for (BezPack* f : pmListItems<BezPack>(bp->fits3d)) {
        BezPack* uv = fitInChunks(bp->getBezier(), f->getPoints(), 1);
        if (uv != nullptr)
            bp->uwFits->appendLast(uv);
        if (stopFlag != 0)
            return;
    }
}

// Answers 1 when the points lie on one line but the curve turns back along it. Points with u 0,
// 0.6 and 0.3 at equal w pass the line test; a tangent at a later knot that points against the
// starting one then shows the fold.
int GtProjNear::isFoldedLine(BezPack* fit)
{
    const std::vector<PointPack*> items = pmListItems<PointPack>(fit->getPoints());
    if (items.size() < 2)
        return 0;
    const SpCoord3 a = items[0]->uw, b = items[1]->uw;
    for (std::size_t i = 1; i < items.size(); ++i) {
        if (distanceToLine(a, b, items[i]->uw) >= kOnTheLine)
            return 0;
    }
    SpBezier& c = fit->getBezier();
    SpCoord3 p, t0, n, bn, centre;
    double r = 0.0;
    c.frenetFrame(0.0, p, t0, n, bn, &r, centre);
    const double* knots = c.getknotp();
    for (int k = 1; k < c.numberOfKnot(); ++k) {
        SpCoord3 t;
        c.frenetFrame(knots[k], p, t, n, bn, &r, centre);
        if (t0.scalarProduct(t) < 0.0)
            return 1;
    }
    return 0;
}

// Replaces the curve of a folded fit in place and leaves its point list as it was.
void GtProjNear::straightenFolded(BezPointPack* bp)
{
    for (BezPack* fit : pmListItems<BezPack>(bp->uwFits)) {
        if (isFoldedLine(fit) != 1)
            continue;
        std::vector<SpCoord3> order;
        SpCoord3 ref;
        bool haveRef = false;
        for (PointPack* pk : pmListItems<PointPack>(fit->getPoints())) {
            const SpCoord3 uw = pk->uw;
            if (!haveRef) {
                ref = uw;
                haveRef = true;
            }
            // ref is the foremost point so far and stands at the front of order. A point before it
            // takes the front, any other joins the back: u values 0.2, 0.5, 0.1 become 0.1, 0.2,
            // 0.5. On a line of constant u the differences in u are mere rounding, so w decides.
            const double du = uw.xcd() - ref.xcd();
            const bool before = std::fabs(du) < kSameU ? uw.ycd() < ref.ycd() : uw.xcd() < ref.xcd();
            if (before) {
                order.insert(order.begin(), uw);
                ref = uw;
            } else {
                order.push_back(uw);
            }
        }
        TpArray<SpCoord3> points(static_cast<int>(order.size()));
        for (int i = 0; i < points.arraySize(); ++i)
            points[i] = order[i];
        SpBezier curve;
        curve.getNearSortPointCurve(points, 0);
        fit->setBezier(curve);
    }
}

// Edges 0 and 1 run along w = 0 and w = 1, edges 2 and 3 along u = 0 and u = 1, and the navel
// flags are read by the same index. Control points at thirds let the parameter run evenly along
// the line.
void GtProjNear::makeEdgeLine(int edge, SpBezier& out)
{
    static const double ends[4][4] = {{0, 0, 1, 0}, {0, 1, 1, 1}, {0, 0, 0, 1}, {1, 0, 1, 1}};
    const double* e = ends[edge];
    double cvp[12];
    for (int i = 0; i < 4; ++i) {
        cvp[3 * i] = e[0] + (e[2] - e[0]) * i / 3.0;
        cvp[3 * i + 1] = e[1] + (e[3] - e[1]) * i / 3.0;
        cvp[3 * i + 2] = 0.0;
    }
    const double knots[2] = {0.0, 1.0};
    (void)out.initialize(4, 1, knots, cvp, 0);
}

void GtProjNear::cutAtNavelEdges(BezPointPack* bp)
{
    const int* navel = piece->getPatchData().getnavel();
    std::vector<SpBezier> edges;
    for (int e = 0; e < 4; ++e) {
        if (navel[e] == 0)
            continue;
        edges.emplace_back();
        makeEdgeLine(e, edges.back());
    }
    if (edges.empty())
        return;
    auto inside = [](const SpCoord3& p) {
        return p.xcd() >= -kSquareSlack && p.xcd() <= 1.0 + kSquareSlack && p.ycd() >= -kSquareSlack &&
               p.ycd() <= 1.0 + kSquareSlack;
    };
    // The fits are held here because the list is emptied next and then filled again from them.
    std::vector<BezPack*> fits = pmListItems<BezPack>(bp->uwFits);
    for (BezPack* f : fits)
        f->ref();
    while (bp->uwFits->top() != 0)
        bp->uwFits->remove();
    for (BezPack* f : fits) {
        const SpBezier& c = f->getBezier();
        std::vector<double> params;
        for (const SpBezier& edge : edges) {
            BezierIsectPack pack;
            pack.tolerance = kEdgeCrossingTolerance;
            pack.calcBezier(c, edge, 1);
            for (int i = 0; i < pack.crossingCount; ++i)
                params.push_back(pack.paramsOnCurve[i]);
        }
        // The crossings were gathered edge by edge, so they are put in order along the curve
        // before it is divided.
        std::sort(params.begin(), params.end());
        SpArrayD at(static_cast<int>(params.size()));
        for (int i = 0; i < at.arraySize(); ++i)
            at[i] = params[i];
        auto* whole = new PmBezier(c);
        whole->ref();
        PmList* pieces = params.empty() ? nullptr : whole->divideByParamTrimSurf(at);
        if (pieces != nullptr)
            pieces->ref();
        if (pieces != nullptr && pieces->itemCount() > 1) {
            for (PmBezier* pc : pmListItems<PmBezier>(pieces)) {
                // Inner points decide, since a cut end lies on the edge itself. If a fit leaves
                // through u = 1 and the middle of its second piece is at u = 1.1, that piece is
                // beyond 1.001 and is dropped. A fit that was not divided goes back whole, without
                // this test.
                SpCoord3 q1, q2, q3;
                pc->bezierData().getPointByParam(0.25, q1);
                pc->bezierData().getPointByParam(0.5, q2);
                pc->bezierData().getPointByParam(0.75, q3);
                if (!inside(q1) || !inside(q2) || !inside(q3))
                    continue;
                // The new packs get a curve but no points, so straightenFolded(), which reads the
                // points, has to run before this.
                auto* kept = new BezPack();
                kept->setBezier(pc->bezierData());
                bp->uwFits->appendLast(kept);
            }
        } else {
            auto* kept = new BezPack();
            kept->setBezier(c);
            bp->uwFits->appendLast(kept);
        }
        if (pieces != nullptr)
            pieces->unref();
        whole->unref();
    }
    for (BezPack* f : fits)
        f->unref();
}

void GtProjNear::emitResults(PmList* uwFits)
{
    for (BezPack* fit : pmListItems<BezPack>(uwFits)) {
        SpBezier c = fit->getBezier();
        if (piece->isExtended() != 0) {
            const double u0 = piece->uLowParam(), u1 = piece->uHighParam();
            const double w0 = piece->wLowParam(), w1 = piece->wHighParam();
            // Maps the unit square linearly to the piece's own range: with u0 = -0.5 and u1 = 1.5,
            // a control point at u 0.25 moves to 0. A Bezier curve follows such a map of its
            // control points exactly, so the knots stay. c is a copy, and the fit itself is not
            // remapped.
            double* p = c.getcvp();
            for (int i = 0; i < c.numberOfPoint(); ++i) {
                p[3 * i] = p[3 * i] * (u1 - u0) + u0;
                p[3 * i + 1] = p[3 * i + 1] * (w1 - w0) + w0;
            }
        }
        results->appendLast(new PmBezier(c));
    }
}
