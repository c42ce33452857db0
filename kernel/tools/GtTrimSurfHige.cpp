// The trimmed-surface tool: free curve ends (whiskers) bridged to the shape they point at or
// shaved off, and the clean-up of shapes outside the square and of coincident duplicates.
#include "kernel/evalcore/PmArray.h"
#include "kernel/evalcore/PmTolerance.h"
#include "kernel/model/PmBezier.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmPCset.h"
#include "kernel/tools/GtTrimSurf.h"
#include "kernel/tools/TrimPacks.h"
#include "kernel/values/BezierIsectPack.h"
#include "kernel/values/SpArrayD.h"
#include "kernel/values/SpBox.h"
#include "kernel/values/SpLine3.h"

#include <cmath>
#include <cstdio>

namespace {

// Bit 0x0001 marks a shape as out of use. Such shapes stay in the list, so indices and pointers
// into it keep their meaning, and the passes have to skip them by this test.
bool valid(ShapePack* s)
{
    return (s->getFlag() & 0x0001) == 0;
}

// The number -1 stands for an end that no other shape shares; other numbers name a crossing in the
// list of IsectPacks.
bool hasFreeEnd(ShapePack* s)
{
    return s->getEndPointNum()[0] == -1 || s->getEndPointNum()[1] == -1;
}

bool isWhisker(ShapePack* s)
{
    return valid(s) && (s->getAttr() & ShapePack::kAttrClosed) == 0 && hasFreeEnd(s);
}

// The budget of one whisker or shaving pass: every shape may be split, extended and shaved a
// few times; more steps than this mean the pass is running in circles.
long passLimit(size_t shapes)
{
    return 16 * static_cast<long>(shapes) + 64;
}

// Parameter units: with outer boundary and holes, a duplicate along the surface's edge or seam
// is found this loosely, ten times the usual kOnCurveParam: a boundary drawn along the edge
// comes to the patch's own edge curve only as closely as its projection puts it.
constexpr double kOnEdgeCurveParam = 0.001;

} // namespace

// Collects the shapes that still meet at crossing k. The mask 0x000b leaves out shapes that are
// out of use (0x0001), already used in a loop (0x0002) or part of the walk in progress (0x0008). A
// shape with both ends at k appears once.
GtTrimSurf::Shapes GtTrimSurf::searchJointShape(Shapes& s, int k)
{
    Shapes out;
    for (ShapePack* shape : s) {
        if ((shape->getFlag() & 0x000b) != 0)
            continue;
        const int* ends = shape->getEndPointNum();
        if (ends[0] == k || ends[1] == k)
            out.push_back(shape);
    }
    return out;
}

// Frees each end whose crossing no other usable shape reaches. The search also finds the shape
// itself, so a result of one means it stands alone there: with shapes (1,2) and (2,3), crossings 1
// and 3 are freed and 2 stays.
void GtTrimSurf::setHigeFlag(Shapes& s)
{
    for (ShapePack* shape : s) {
        if ((shape->getAttr() & ShapePack::kAttrClosed) != 0)
            continue;
        int ends[2] = {shape->getEndPointNum()[0], shape->getEndPointNum()[1]};
        for (int& e : ends) {
            if (e != -1 && searchJointShape(s, e).size() <= 1)
                e = -1;
        }
        shape->setEndPointNum(ends);
    }
}

// Tries to bridge each free end to a target shape. On success the whisker is extended to a new
// crossing and the target is split there. Returns 0 at the end of the pass and -1 if the step
// budget runs out or the user stops it.
int GtTrimSurf::higeTreatment(Shapes& s, Isects& c)
{
    long steps = 0;
    const long limit = passLimit(s.size());
    // The size is read afresh on each turn because splitting a target appends its pieces, and a
    // piece that inherits a free end must be visited too. The budget stays at the value taken from
    // the starting size.
    for (size_t idx = 0; idx < s.size(); ++idx) {
        if (!stepAllowed(steps, limit))
            return -1;
        ShapePack* p = s[idx];
        if (!isWhisker(p))
            continue;
        if (pm_interrupt__is_stop() != 0) {
            status = -2;
            return -1;
        }
        for (int e = 0; e < 2; ++e) {
            if (p->getEndPointNum()[e] != -1)
                continue;
            SpCoord3 pt;
            double t = 0.0;
            ShapePack* target = getNearShapeFromHige(s, p, e, pt, &t);
            if (target == nullptr)
                continue;
            IsectPack* x = newIsect(pt, isectCounter++);
            const int numbers[2] = {p->getBezNum(), target->getBezNum()};
            x->setIsectBezNum(numbers);
            // The crossing has to be in the list before the target is split, since
            // devideShapeByPoint finds the end numbers of the pieces by looking through this list.
            c.push_back(x);
            if (expandHige(p, x, e) == 0)
                break;
            devideShapeByPoint(s, c, target, t);
        }
    }
    deleteSamePoint(c, s);
    return 0;
}

// Finds the shape that end e of p should be joined to, giving the point in pt and the parameter on
// the target in t. The first pass follows the end's direction to a crossing, the second takes the
// nearest point on another shape with a free end. Null means nothing suitable was found, and pt
// and t are then of no use.
ShapePack* GtTrimSurf::getNearShapeFromHige(Shapes& s, ShapePack* p, int e, SpCoord3& pt, double* t)
{
    const SpBezier& curve = p->getBezier();
    SpCoord3 end, dir;
    if (e == 1) {
        curve.endPoint(end);
        curve.directionVectorOfEnd(dir, 0);
    } else {
        curve.startPoint(end);
        curve.directionVectorOfStart(dir, 0);
    }
    const SpBezier ray(SpLine3(end, end + dir));
    SpBox rayBox;
    ray.boundingBox(rayBox);
    // Crossings are found in parameter space, but lengths are compared between the mapped patch
    // points, so higeLength is a distance on the patch and not in the unit square.
    const SpCoord3 q0 = patchPoint(end);

    ShapePack* target = nullptr;
    double best = 999.0;
    for (ShapePack* m : s) {
        if (!valid(m) || m->getBezNum() == p->getBezNum())
            continue;
        SpBox box;
        m->getBezier().boundingBox(box);
        if (box.isBoundCross(rayBox) == 0)
            continue;
        SpBezIntcv x;
        x.tolerance = kPmParamTol;
        x.calcBezier(ray, m->getBezier(), 1);
        if (x.crossingCount == 0)
            continue;
        const double d = q0.distance(patchPoint(x.crossPoints[0]));
        if (d < best) {
            best = d;
            target = m;
            pt = x.crossPoints[0];
            *t = x.paramsOnOther[0];
        }
    }
    // With higeNoCheck set, the nearest crossing is taken at whatever distance, and the second
    // pass is never tried, even when there was no crossing.
    if (higeNoCheck == 1)
        return target;
    if (higeLength > best)
        return target;

    // The best distance starts again, so a crossing rejected as too far cannot compete with the
    // nearest points. A new target overwrites the point and parameter along with it.
    best = 999.0;
    for (ShapePack* m : s) {
        if (!valid(m) || m->getBezNum() == p->getBezNum() || !hasFreeEnd(m))
            continue;
        double sParam = 0.0;
        SpCoord3 a;
        if (m->getBezier().getNearestPointOfCurve(end, &sParam, a) == -1)
            continue;
        if ((m->getAttr() & ShapePack::kAttrNavel) != 0)
            continue;
        const double d = q0.distance(patchPoint(a));
        if (d < best) {
            best = d;
            target = m;
            pt = a;
            *t = sParam;
        }
    }
    if (higeLength > best) {
        SpCoord3 other;
        if (e == 1) {
            curve.startPoint(other);
        } else {
            curve.endPoint(other);
        }
        // The join must not lie behind the whisker as seen from its other end. With dir (1,0), the
        // other end at (0.4,0.5) and pt at (0.3,0.5), the product is -0.1 and the join is refused.
        if (dir.scalarProduct(pt - other) < 0.0)
            return nullptr;
        return target;
    }
    return nullptr;
}

// Returns 1 on success and 0 on failure, and on failure the shape keeps its old curve and free
// end.
int GtTrimSurf::expandHige(ShapePack* p, IsectPack* x, int e)
{
    SpBezier extended;
    if (p->getBezier().expandToPoint(x->getIsectPoint(), e, extended) != 0) {
        std::printf("expandToPointエラー発生！\n");
        return 0;
    }
    p->setBezier(extended);
    // The array is written in place through the returned pointer, so the new number takes effect
    // without a call to setEndPointNum.
    p->getEndPointNum()[e] = x->getIsectNum();
    return 1;
}

// Replaces target by the pieces it falls into at parameter t. The pieces inherit its attributes
// but get shape numbers of their own. If the division yields nothing, target stays in use
// unchanged.
void GtTrimSurf::devideShapeByPoint(Shapes& s, Isects& c, ShapePack* target, double t)
{
    auto* entity = new PmBezier(target->getBezier());
    entity->ref();
    SpArrayD at(1);
    at[0] = t;
    PmList* pieces = entity->divideByParamTrimSurf(at);
    entity->unref();
    if (pieces == nullptr)
        return;
    pieces->ref();
    const int former = target->getFlag();
    std::vector<ShapePack*> made;
    for (PmBezier* piece : pmListItems<PmBezier>(pieces)) {
        ShapePack* shape = newShape(piece->bezierData(), shapeCounter++, target->getAttr());
        // The ends start out free and receive a number only where a listed crossing equals the end
        // point, so a piece holding the target's own free end is still a whisker afterwards.
        int ends[2] = {-1, -1};
        SpCoord3 a, b;
        piece->bezierData().startPoint(a);
        piece->bezierData().endPoint(b);
        for (IsectPack* x : c) {
            if (x->getIsectNum() == -1)
                continue;
            if (x->getIsectPoint() == a)
                ends[0] = x->getIsectNum();
            if (x->getIsectPoint() == b)
                ends[1] = x->getIsectNum();
        }
        shape->setEndPointNum(ends);
        if ((former & 0x0020) != 0)
            shape->setFlag(former);
        made.push_back(shape);
    }
    pieces->unref();
    if (made.empty())
        return;
    // The target is retired rather than erased, because higeTreatment is walking the same list by
    // index.
    target->setFlag(former | 0x0001);
    s.insert(s.end(), made.begin(), made.end());
}

int GtTrimSurf::higeShaving(Shapes& s, Isects& c)
{
    // Every shave cuts one shape away, so the restarts are bounded by the shapes there are;
    // the whisker treatment between them only adds pieces for free ends it bridges.
    long shaves = 0;
    size_t idx = 0;
    while (idx < s.size()) {
        ShapePack* shape = s[idx];
        const int* ends = shape->getEndPointNum();
        // Besides shapes with a free end, an open shape that returns to its own crossing is shaved
        // as well; a shape marked closed may do so.
        const bool shave = valid(shape) && (hasFreeEnd(shape) ||
                                            ((shape->getAttr() & ShapePack::kAttrClosed) == 0 && ends[0] == ends[1]));
        if (!shave) {
            ++idx;
            continue;
        }
        if (!stepAllowed(shaves, passLimit(s.size())))
            return -1;
        // The shape is retired before the joint is searched, so that it is not counted among its
        // own partners. The extra bit 0x2000 lets GetHigeUserCount tell shaved shapes from others
        // out of use.
        shape->setFlag(shape->getFlag() | 0x2001);
        const int joint = ends[1] != -1 ? ends[1] : ends[0];
        if (joint != -1) {
            Shapes partners = searchJointShape(s, joint);
            // A single remaining partner has just lost its neighbour, so its end becomes free.
            // Take A (-1,5) and B (5,6): shaving A turns B into (-1,6), which is bridged now or
            // shaved on a later round. With two or more partners the joint still holds.
            if (partners.size() == 1) {
                int* pe = partners[0]->getEndPointNum();
                if (pe[0] == joint)
                    pe[0] = -1;
                if (pe[1] == joint)
                    pe[1] = -1;
                if (higeTreatment(s, c) != 0)
                    return -1;
            }
        }
        // The newly freed end may belong to a shape earlier in the list, so the scan begins again.
        idx = 0;
    }
    return 0;
}

// Judges each shape by its midpoint alone. The square is widened by kPmParamTol, so that shapes
// lying on its border are kept.
void GtTrimSurf::userTrimBoundCut(Shapes& s)
{
    const SpBox square(SpCoord3(-kPmParamTol, -kPmParamTol, 0), SpCoord3(1.0 + kPmParamTol, 1.0 + kPmParamTol, 0));
    for (ShapePack* shape : s) {
        if (!valid(shape))
            continue;
        SpCoord3 mid;
        shape->getBezier().getPointByParam(0.5, mid);
        if (square.isOut(mid) != 0)
            shape->setFlag(shape->getFlag() | 0x0001);
    }
}

void GtTrimSurf::accumulateShapeCut(Shapes& s)
{
    for (size_t i = 0; i < s.size(); ++i) {
        ShapePack* p = s[i];
        if (!valid(p))
            continue;
        for (size_t j = i + 1; j < s.size(); ++j) {
            ShapePack* q = s[j];
            if (!valid(q))
                continue;
            const int* pe = p->getEndPointNum();
            const int* qe = q->getEndPointNum();
            // Each end of p may match either end of q, so a duplicate running the opposite way is
            // found too.
            auto endOfQ = [&](int k) { return k == qe[0] || k == qe[1]; };
            if (!endOfQ(pe[0]) || !endOfQ(pe[1]))
                continue;
            SpCoord3 mid, foot;
            double t = 0.0;
            p->getBezier().getPointByParam(0.5, mid);
            if (q->getBezier().getNearestPointOfCurve(mid, &t, foot) == -1)
                continue;
            const int edgeBits = ShapePack::kAttrBaseEdge | ShapePack::kAttrSeam;
            const bool edge = ((p->getAttr() | q->getAttr()) & edgeBits) != 0;
            // A midpoint 0.0005 away counts as coincident on an edge or seam in this mode, but not
            // elsewhere.
            const double threshold = edge && trimMode == kOuterAndHoles ? kOnEdgeCurveParam : kOnCurveParam;
            if (mid.distance(foot) >= threshold)
                continue;
            ShapePack* removed = nullptr;
            // With outer boundary and holes, the drawn boundary survives over the patch's own
            // edge; in other modes the user's shape gives way. If p is an edge and q a user shape,
            // the first case removes p and the second q.
            if (trimMode == kOuterAndHoles) {
                removed = (q->getAttr() & ShapePack::kAttrBaseEdge) != 0 ? q : p;
            } else {
                removed = (q->getAttr() & ShapePack::kAttrUser) != 0 ? q : p;
            }
            ShapePack* kept = removed == q ? p : q;
            removed->setFlag(removed->getFlag() | 0x1001);
            // Without bit 0x0020 the survivor loses its priority as a starting shape in
            // searchShapeYoung.
            kept->setFlag(kept->getFlag() & ~0x0020);
        }
    }
}

int GtTrimSurf::countUserTrim(Shapes& s)
{
    int n = 0;
    for (ShapePack* shape : s) {
        if ((shape->getFlag() & 0x0003) != 0)
            continue;
        if ((shape->getAttr() & (ShapePack::kAttrUser | ShapePack::kAttrClosed)) != 0)
            ++n;
    }
    return n;
}

// --- Further list operations ---------------------------------------------------------------------

void GtTrimSurf::clearStartError(PmList* list)
{
    for (ShapePack* s : pmListItems<ShapePack>(list))
        s->setFlag(s->getFlag() & ~0x0004);
}

void GtTrimSurf::copyInvalid(PmList* a, PmList* b)
{
    const std::vector<ShapePack*> as = pmListItems<ShapePack>(a);
    const std::vector<ShapePack*> bs = pmListItems<ShapePack>(b);
    // The shapes are paired by position, so both lists must hold them in the same order. Marks are
    // only added to the first list, never taken away.
    for (size_t i = 0; i < bs.size() && i < as.size(); ++i) {
        const bool userOrClosed = (bs[i]->getAttr() & (ShapePack::kAttrUser | ShapePack::kAttrClosed)) != 0;
        if (userOrClosed && (bs[i]->getFlag() & 0x0001) != 0)
            as[i]->setFlag(as[i]->getFlag() | 0x0001);
    }
}

ShapePack* GtTrimSurf::discoverHige(PmList* list)
{
    // Unlike isWhisker, this does not look at bit 0x0001, so a shape out of use can be returned as
    // well.
    for (ShapePack* s : pmListItems<ShapePack>(list)) {
        if (hasFreeEnd(s) && (s->getAttr() & ShapePack::kAttrClosed) == 0)
            return s;
    }
    return nullptr;
}

PmList* GtTrimSurf::makeHigeList(PmList* list)
{
    auto* out = new PmList();
    for (ShapePack* s : pmListItems<ShapePack>(list)) {
        if (isWhisker(s))
            out->appendLast(s);
    }
    return out;
}

int GtTrimSurf::checkOutsideLoop(PmLoop* loop)
{
    double uv[2] = {pickPoint.px, pickPoint.py};
    int ok = 1;
    const double angle = loop->d2AngleWithPoint(uv, kPmParamTol, &ok);
    // The angle is compared with its sign, whereas checkShapeInside takes the absolute value; a
    // negative angle therefore counts as outside here.
    return angle <= M_PI && ok != 0 ? 1 : 0;
}

int GtTrimSurf::GetHigeUserCount(PmList* list)
{
    int n = 0;
    for (ShapePack* s : pmListItems<ShapePack>(list)) {
        // Both bits of 0x2001 must be set, which is what higeShaving leaves; duplicates retired
        // with 0x1001 do not count. The length is in parameter units.
        if ((s->getAttr() & ShapePack::kAttrUser) != 0 && (s->getFlag() & 0x2001) == 0x2001 &&
            s->getBezier().length() > 0.1) {
            ++n;
        }
    }
    return n;
}
