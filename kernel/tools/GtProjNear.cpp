// The projection tool's records, its settings and the projection of single points with the
// seam, collapsed-edge and jump tests; sampling of a curve into sections of projected points.
#include "kernel/tools/GtProjNear.h"

#include "kernel/model/PmList.h"
#include "kernel/model/PmSurface.h"
#include "kernel/numeric/PmNumTolerance.h"

#include <algorithm>
#include <cmath>

namespace {

// The search for the edge of the projectable part of a curve stops when two steps project
// within this of each other in the surface's parameter plane (parameter units, on [0, 1]): a
// tenth of the point equality, so the section's end is found finer than points are told apart.
constexpr double kEdgeSearchParameter = 1e-7;

// Millimetres: a projected point this close to the point of a collapsed edge lies at that
// navel, where the parameter plane has no single place for it, and the projection refuses it;
// the 0.001 mm a machine resolves.
constexpr double kNavelReachMm = 0.001;

// Millimetres: a patch is closed across u (or w) when every point of its first edge lies within
// this of the matching point of its last; a tenth of the machine's resolution, so that edges
// built to meet count as one seam and edges that merely come close do not.
constexpr double kClosedEdgeGapMm = 0.0001;

} // namespace

// ---- PointPack ----

PointPack::PointPack(const PointPack* other) : PmObject(other)
{
    copyFrom(other);
}

// The place on the curve and the valid flag travel with the coordinates, so the sampler can keep
// its last accepted sample in a stack record and compare the next one with it.
void PointPack::copyFrom(const PointPack* other)
{
    if (other == nullptr)
        return;
    uw = other->uw;
    point = other->point;
    param = other->param;
    valid = other->valid;
}

// ---- BezPack ----

BezPack::BezPack(const BezPack* other) : PmObject(other), bezier(other->bezier)
{
    // A source without a list leaves points null. Otherwise the duplicate goes through setPoints,
    // which takes the reference that the destructor later releases.
    if (other->points != nullptr)
        setPoints(static_cast<PmList*>(other->points->duplicate()));
}

BezPack::~BezPack()
{
    if (points != nullptr)
        points->unref();
}

void BezPack::setPoints(PmList* list)
{
    // The new list is referenced before the old one is released, so handing in the list already
    // held cannot free it on the way.
    if (list != nullptr)
        list->ref();
    if (points != nullptr)
        points->unref();
    points = list;
}

// ---- BezPointPack ----

BezPointPack::BezPointPack()
{
    // The record holds one reference on each list from the start, so sections and fits can be
    // appended at once; the destructor gives the references back.
    uwFits = static_cast<PmList*>((new PmList())->ref());
    fits3d = static_cast<PmList*>((new PmList())->ref());
    sections = static_cast<PmList*>((new PmList())->ref());
}

BezPointPack::BezPointPack(const BezPointPack* other) : PmObject(other), bezier(other->bezier)
{
    // A list that is null in the source stays null; the others are duplicated, so appending to the
    // copy's lists leaves the source's lists as they are.
    auto copyList = [](PmList* l) -> PmList* {
        return l == nullptr ? nullptr : static_cast<PmList*>(l->duplicate()->ref());
    };
    uwFits = copyList(other->uwFits);
    fits3d = copyList(other->fits3d);
    sections = copyList(other->sections);
}

BezPointPack::~BezPointPack()
{
    for (PmList* l : {uwFits, fits3d, sections}) {
        if (l != nullptr)
            l->unref();
    }
}

// ---- GtProjNear: settings and entries ----

GtProjNear::GtProjNear()
{
    results = static_cast<PmList*>((new PmList())->ref());
}

GtProjNear::~GtProjNear()
{
    if (surface != nullptr)
        surface->unref();
    if (entries != nullptr)
        entries->unref();
    if (results != nullptr)
        results->unref();
    if (piece != nullptr)
        piece->unref();
}

void GtProjNear::setEntry(PmSurface* s, PmList* e, int samples)
{
    // Both new references are taken before the old ones go, because the same surface or list may
    // be set again.
    if (s != nullptr)
        s->ref();
    if (e != nullptr)
        e->ref();
    if (surface != nullptr)
        surface->unref();
    if (entries != nullptr)
        entries->unref();
    surface = s;
    entries = e;
    checkSamples = std::clamp(samples, 1, 5);
    checkReady();
}

void GtProjNear::checkReady()
{
    if (surface != nullptr && entries != nullptr)
        status = 1;
}

SpBezPatch& GtProjNear::patchOf(PmSurface* s)
{
    return s->getPatchData();
}

void GtProjNear::setPiece(PmSurface* s)
{
    if (s != nullptr)
        s->ref();
    if (piece != nullptr)
        piece->unref();
    piece = s;
    // The flags belong to the previous piece and fall back to 0 first. With a check mode other
    // than 0 they stay 0, which leaves checkJump without effect.
    closedU = closedW = 0;
    if (piece == nullptr)
        return;
    if (checkMode == 0)
        checkClosed(piece);
    // The navel points have to be rebuilt for each piece, since checkNavelPoint and divideAtNavel
    // measure against them wherever the piece flags a collapsed edge.
    makeNavelSegments();
}

// ---- Point projection and its tests ----

int GtProjNear::projectOnePoint(const SpCoord3& p, PointPack& pk)
{
    double u = 0.0, w = 0.0;
    SpCoord3 q;
    // Every rejection returns before pk is written, so a fresh record keeps valid at 0.
    if (patchOf(piece).getNearestPointOfPatch(p, &u, &w, q, kPmPointTol, 0) != 1)
        return -1;
    if (checkMode != 0) {
        const double d = p.distance(q);
        // The largest distance is recorded before the limit is tested, so getMaxDistance also
        // covers points refused for lying too far away.
        if (maxDistance < d)
            maxDistance = d;
        if (distanceLimit < d)
            return -1;
    }
    // On a trimmed surface that is not extended, a foot outside the accepted region is refused
    // even though the patch underneath has a point there.
    if (piece->isTrimed() != 0 && piece->isExtended() == 0 && piece->inclusionCheck(u, w) != 1) {
        return -1;
    }
    pk.point = q;
    pk.uw.set(u, w, 0.0);
    pk.valid = 1;
    // The record must be filled by now, as snapSeam reads pk.uw and may change it. pk.point needs
    // no change, because both sides of the seam are the same place in space within the point
    // tolerance.
    if (checkMode == 0)
        snapSeam(pk);
    return 0;
}

void GtProjNear::snapSeam(PointPack& pk)
{
    // The flag describes just the last point tested; projectPoint reads it right after the
    // projection to decide on a second result.
    seamHit = 0;
    const SpBezPatch& patch = patchOf(piece);
    SpCoord3 p, q;
    patch.getPointVector(pk.uw.x(), pk.uw.y(), p);
    // The point lies on the seam when the surface at its u and at u = 0 coincide. So u = 1 becomes
    // 0, while u = 0 stays as it is but still sets seamHit.
    if (closedU != 0) {
        patch.getPointVector(0.0, pk.uw.y(), q);
        if (p.distance(q) < kPmPointTol) {
            seamHit = 1;
            if (pk.uw.x() > 0.89)
                pk.uw.x() = 0.0;
        }
    }
    // This test runs with u already moved, so the corner (1, 1) of a piece closed both ways ends
    // at (0, 0).
    if (closedW != 0) {
        patch.getPointVector(pk.uw.x(), 0.0, q);
        if (p.distance(q) < kPmPointTol) {
            seamHit = 1;
            if (pk.uw.y() > 0.89)
                pk.uw.y() = 0.0;
        }
    }
}

int GtProjNear::checkNavelPoint(const PointPack& pk) const
{
    // navelPoint[e] is filled only for flagged edges, so the flag has to be tested before the
    // distance. The edge numbers are those of makeNavelSegments.
    const int* navel = patchOf(piece).getnavel();
    for (int e = 0; e < 4; ++e) {
        if (navel[e] != 0 && pk.point.distance(navelPoint[e]) < kNavelReachMm)
            return -1;
    }
    return 0;
}

int GtProjNear::checkNavelPoint(const SpCoord3& p) const
{
    const int* navel = patchOf(piece).getnavel();
    for (int e = 0; e < 4; ++e) {
        if (navel[e] != 0 && p.distance(navelPoint[e]) < kPmPointTol)
            return -1;
    }
    return 0;
}

int GtProjNear::checkJump(const PointPack& pk, const PointPack& previous) const
{
    // The first sample of a section has no predecessor to compare with.
    if (previous.param == -1.0)
        return 0;
    // A large difference between neighbouring samples means the curve ran over the seam: from u =
    // 0.97 to u = 0.02 it is 0.95, above the limit.
    if (closedU != 0 && std::fabs(previous.uw.xcd() - pk.uw.xcd()) > 0.89)
        return -1;
    if (closedW != 0 && std::fabs(previous.uw.ycd() - pk.uw.ycd()) > 0.89)
        return -1;
    return 0;
}

void GtProjNear::checkPatchClosed(const SpBezPatch& patch, int* flags)
{
    const int nu = patch.getnu(), nw = patch.getnw();
    const int npu = patch.getnpu(), npw = patch.getnpw();
    const double* cvp = patch.getcvp();
    // The points lie patch by patch, w running fastest in both the patch and the point index. With
    // npw = 2 and nu = nw = 4, at(0, 1, 1, 3) is point ((0 * 2 + 1) * 4 + 1) * 4 + 3 = 23, at
    // offset 69.
    auto at = [&](int pu, int pw, int i, int j) {
        const double* v = cvp + 3 * (((pu * npw + pw) * nu + i) * nw + j);
        return SpCoord3(v[0], v[1], v[2]);
    };
    // For w, the first row of the first patch is compared with the last row of the last patch, for
    // each patch along u. One pair too far apart settles it, and the outer loop stops.
    flags[1] = 1;
    for (int pu = 0; pu < npu && flags[1] != 0; ++pu) {
        for (int i = 0; i < nu; ++i) {
            if (at(pu, 0, i, 0).distance(at(pu, npw - 1, i, nw - 1)) > kClosedEdgeGapMm)
                flags[1] = 0;
        }
    }
    flags[0] = 1;
    for (int pw = 0; pw < npw && flags[0] != 0; ++pw) {
        for (int j = 0; j < nw; ++j) {
            if (at(0, pw, 0, j).distance(at(npu - 1, pw, nu - 1, j)) > kClosedEdgeGapMm)
                flags[0] = 0;
        }
    }
}

void GtProjNear::checkClosed(PmSurface* s)
{
    int flags[2] = {0, 0};
    checkPatchClosed(patchOf(s), flags);
    closedU = flags[0];
    closedW = flags[1];
}

void GtProjNear::makeNavelSegments()
{
    const SpBezPatch& patch = patchOf(piece);
    const int* navel = const_cast<SpBezPatch&>(patch).getnavel();
    // The (u, w) middle of each edge: edge 0 is w = 0, 1 is w = 1, 2 is u = 0 and 3 is u = 1. A
    // collapsed edge is one point in space, so its middle stands for all of it.
    static const double at[4][2] = {{0.5, 0.0}, {0.5, 1.0}, {0.0, 0.5}, {1.0, 0.5}};
    for (int e = 0; e < 4; ++e) {
        if (navel[e] == 0)
            continue;
        SpCoord3 p, tu, tw, n;
        patch.getFrameData(at[e][0], at[e][1], p, tu, tw, n);
        navelPoint[e] = p;
        // The segment passes through the navel along n, reaching the length of n to both sides;
        // divideAtNavel looks for the curve's crossings with it.
        navelSegment[e][0] = p - n;
        navelSegment[e][1] = p + n;
    }
}

// ---- Sampling ----

namespace {

/// The open section's count of valid points.
int validCount(PmList* section)
{
    int n = 0;
    for (PointPack* pk : pmListItems<PointPack>(section))
        n += pk->valid;
    return n;
}

} // namespace

int GtProjNear::sampleCurve(BezPointPack* bp)
{
    const SpBezier& curve = bp->getBezier();
    PointPack previous;
    previous.param = -1.0;
    int nearNavelSeen = 0;
    PmList* open = nullptr;
    // The bound lets in one value past 1, which is then pulled back, so the curve's end is sampled
    // whatever the step: 0.3 gives 0, 0.3, 0.6, 0.9 and 1.
    for (double t = 0.0; t < 1.0 + step; t += step) {
        if (t > 1.0)
            t = 1.0;
        SpCoord3 p;
        curve.getPointByParam(t, p);
        auto* pk = new PointPack();
        pk->ref();
        int r = projectOnePoint(p, *pk);
        if (r == 0) {
            r = checkNavelPoint(*pk);
            // The first sample near a navel is rejected, which ends an open section. After that
            // such samples are kept with valid 0: they hold their place in the section but do not
            // count as usable.
            if (r == -1 && nearNavelSeen == 1) {
                pk->valid = 0;
                r = 0;
            } else if (r == -1) {
                nearNavelSeen = 1;
            }
        }
        if (r == 0 && checkMode == 0)
            r = checkJump(*pk, previous);
        if (r == 0) {
            if (open == nullptr)
                open = new PmList();
            pk->param = t;
            open->appendLast(pk);
            previous.copyFrom(pk);
        } else if (open != nullptr && validCount(open) > 0) {
            // A rejected sample closes the section, and t steps back so that the same sample is
            // tried again without a predecessor. One refused only for jumping the seam thus starts
            // the next section; one that fails again finds no open section, and the loop moves on.
            bp->sections->appendLast(open);
            open = nullptr;
            previous.param = -1.0;
            t -= step;
        }
        // An accepted sample lives on through the section's reference; a rejected one ends here.
        pk->unref();
    }
    if (open != nullptr) {
        if (validCount(open) > 0) {
            bp->sections->appendLast(open);
        } else {
            open->unref();
        }
    }
    return bp->sections->itemCount() > 0 ? 0 : -1;
}

void GtProjNear::extendSections(BezPointPack* bp)
{
    const SpBezier& curve = bp->getBezier();
    for (PmList* section : pmListItems<PmList>(bp->sections)) {
        PointPack* first = nullptr;
        PointPack* last = nullptr;
        for (PointPack* pk : pmListItems<PointPack>(section)) {
            if (pk->valid == 0)
                continue;
            if (first == nullptr)
                first = pk;
            last = pk;
        }
        if (first == nullptr)
            continue;
        // Sampling finds the ends only to within one step. With step 0.01 and a first valid sample
        // at 0.37, the start is searched for between 0.36 and 0.37. A section that reaches 0 or 1
        // needs no search on that side.
        const double firstParam = first->param, lastParam = last->param;
        if (firstParam > 0.0) {
            auto* pk = new PointPack();
            if (searchBoundary(curve, firstParam - step, firstParam, *pk, 0) == 0) {
                section->insertTop(pk);
            } else {
                pk->unref();
            }
        }
        if (lastParam < 1.0) {
            auto* pk = new PointPack();
            if (searchBoundary(curve, lastParam, lastParam + step, *pk, 1) == 0) {
                section->appendLast(pk);
            } else {
                pk->unref();
            }
        }
    }
}

int GtProjNear::searchBoundary(const SpBezier& curve, double lo, double hi, PointPack& out, int side)
{
    // The curve has no points outside [0, 1]: the search stays inside.
    lo = std::clamp(lo, 0.0, 1.0);
    hi = std::clamp(hi, 0.0, 1.0);
    const double start = side == 0 ? hi : lo;
    SpCoord3 p;
    curve.getPointByParam(start, p);
    // The anchor keeps the default param 0, not -1, so checkJump does compare with it and the
    // search cannot slip over the seam.
    PointPack anchor;
    projectOnePoint(p, anchor);
    SpCoord3 prevUw = anchor.uw;
    for (int k = 0; k < 50; ++k) {
        // One end of the interval projects, the other is taken not to. For side 1 from 0.40 to
        // 0.41 and an edge at 0.4062, 0.405 passes and becomes lo, then 0.4075 and 0.40625 fail
        // and become hi in turn.
        const double m = (lo + hi) / 2.0;
        curve.getPointByParam(m, p);
        PointPack pk;
        int r = projectOnePoint(p, pk);
        if (r == 0)
            r = checkNavelPoint(pk);
        if (r == 0 && checkMode == 0)
            r = checkJump(pk, anchor);
        if (r != 0) {
            (side == 0 ? lo : hi) = m;
            continue;
        }
        (side == 0 ? hi : lo) = m;
        // Only accepted midpoints are compared; a run of rejections goes on halving until the
        // rounds are used up.
        if (prevUw.distance(pk.uw) < kEdgeSearchParameter)
            break;
        prevUw = pk.uw;
    }
    const double s = side == 0 ? hi : lo;
    // No midpoint was accepted, so the sample itself is the end and the caller adds no point.
    if (s == start)
        return -1;
    // s is the last accepted parameter, so the added point lies on the usable side of the edge.
    curve.getPointByParam(s, p);
    projectOnePoint(p, out);
    out.param = s;
    return 0;
}
