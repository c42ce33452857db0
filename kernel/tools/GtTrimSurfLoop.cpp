// The trimmed-surface tool: closed loops walked by left-most turns from shape to shape, outer
// loops and holes, the face of the trimmed surface, and the divided run that makes one surface
// per region.
#include "kernel/evalcore/PmTolerance.h"
#include "kernel/evalcore/PmVector.h"
#include "kernel/model/PmBezier.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmPCset.h"
#include "kernel/surfaces/PmBezSurf.h"
#include "kernel/tools/GtTrimSurf.h"
#include "kernel/tools/TrimPacks.h"
#include "kernel/values/SpBox.h"
#include "kernel/values/SpLine3.h"

#include <cmath>

namespace {

// A shape cannot start a walk once it is out of use (0x0001), used (0x0002) or has failed as a
// start in the divided run (0x0004).
bool startable(ShapePack* s)
{
    return (s->getFlag() & 0x0007) == 0;
}

void clearMakingFlag(std::vector<ShapePack*>& s)
{
    for (ShapePack* shape : s)
        shape->setFlag(shape->getFlag() & ~0x0008);
}

PmList* listOf(const std::vector<ShapePack*>& shapes)
{
    auto* list = new PmList();
    for (ShapePack* s : shapes)
        list->appendLast(s);
    return list;
}

// Curve parameter (on [0, 1]): a pick whose foot lies this near an end of the chosen shape
// starts the walk at the crossing nearest that foot, as the end itself is a crossing.
constexpr double kAtShapeEnd = 0.0001;

} // namespace

// Signed angle from a to b in the parameter plane, ignoring pz. The sign matters to the callers: a
// larger angle is a turn further to the left.
double GtTrimSurf::angleVector(SpCoord3& a, SpCoord3& b)
{
    const double va[2] = {a.px, a.py};
    const double vb[2] = {b.px, b.py};
    return pm_vector2__angle_between(va, vb);
}

// --- Single loops ---------------------------------------------------------------------------------

PmList* GtTrimSurf::makeAllLoop(Shapes& s, Isects& c)
{
    // Cleared here because makeOneLoopList only ever sets it.
    userLoopMade = 0;
    const int* type = baseSurface->getPatchData().gettype();
    const bool closed = type[0] != 0 || type[1] != 0;
    auto* loops = new PmList();
    loops->ref();
    // Entry i holds the direction of loop i, 0 for an outer loop and 1 for a hole. Whatever
    // appends a loop must append its direction too, or the inside tests read the wrong one.
    std::vector<int> directions;
    bool outerMade = false;
    long steps = 0;
    const long limit = 4 * static_cast<long>(s.size()) + 16;
    for (;;) {
        ShapePack* start = pickGiven == 1 ? searchShapeFromPick(s, c) : searchShapeYoung(s);
        if (start == nullptr)
            break;
        if (!stepAllowed(steps, limit)) {
            // Running out of steps discards the loops already made, since the code below returns
            // null when no outer loop is recorded.
            outerMade = false;
            break;
        }
        // A start is dropped if it lies inside a hole, or if outer loops exist and it lies in none
        // of them. Before the first outer loop the second call yields -5, not -1, so the first
        // start is not refused.
        if (checkShapeInsideAll(loops, directions, start, 1) == 1 ||
            checkShapeInsideAll(loops, directions, start, 0) == -1) {
            start->setFlag(start->getFlag() | 0x0001);
            continue;
        }
        Shapes walked = makeOneLoopList(s, start);
        if (walked.empty()) {
            // Bit 0x0002 bars the shape from starting again, which keeps the search moving, and
            // also hides it from searchJointShape in later walks.
            start->setFlag(start->getFlag() | 0x0002);
            continue;
        }
        PmLoop* loop = makeLoopFromList(walked);
        loops->appendLast(loop);
        int d = loop->checkDirection();
        // In this mode a loop that runs as a hole is turned round and counted as an outer one.
        if (trimMode == kAllOuter && d == 1) {
            loop->reverse();
            d = 0;
        }
        loop->setLoopDirection(d);
        directions.push_back(d);
        if (d == 0) {
            // On a patch closed in either direction, one region can be cut by the seam into
            // several outer loops, so the matching ones are gathered at once.
            if (closed)
                appendOtherOutsideLoop(loops, directions, s, walked, 0);
            outerMade = true;
        }
    }
    if (!outerMade) {
        loops->unref();
        return nullptr;
    }
    return loops;
}

// Tests the midpoint of s only. A loop turns through about 2 pi around a point inside it and about
// 0 around one outside, so pi separates the two; the absolute value makes the answer the same for
// either direction of the loop.
int GtTrimSurf::checkShapeInside(PmLoop* loop, ShapePack* s)
{
    SpCoord3 mid;
    s->getBezier().getPointByParam(0.5, mid);
    double uv[2] = {mid.px, mid.py};
    int ok = 1;
    return std::fabs(loop->d2AngleWithPoint(uv, kPmParamTol, &ok)) > M_PI ? 1 : 0;
}

// Returns 1 if s lies inside some loop of the given direction, -1 if such loops exist but none
// contains it, and -5 if there are none to test against.
int GtTrimSurf::checkShapeInsideAll(PmList* loops, const std::vector<int>& directions, ShapePack* s, int direction)
{
    const std::vector<PmLoop*> all = pmListItems<PmLoop>(loops);
    bool any = false;
    for (size_t i = 0; i < all.size() && i < directions.size(); ++i) {
        if (directions[i] != direction)
            continue;
        any = true;
        if (checkShapeInside(all[i], s) == 1)
            return 1;
    }
    return any ? -1 : -5;
}

// Shapes carrying bit 0x0020 go first, in list order; the others are considered only when none of
// those can start.
ShapePack* GtTrimSurf::searchShapeYoung(Shapes& s)
{
    for (ShapePack* shape : s) {
        if (startable(shape) && (shape->getFlag() & 0x0020) != 0)
            return shape;
    }
    for (ShapePack* shape : s) {
        if (startable(shape))
            return shape;
    }
    return nullptr;
}

// Takes the startable shape nearest to the pick in parameter space and turns it so that the walk
// keeps the pick on its left. Shapes of the patch itself are returned with the direction they
// already have.
ShapePack* GtTrimSurf::searchShapeFromPick(Shapes& s, Isects& c)
{
    ShapePack* chosen = nullptr;
    double best = 999.0, param = 0.0;
    SpCoord3 nearest;
    for (ShapePack* shape : s) {
        if (!startable(shape))
            continue;
        double t = 0.0;
        SpCoord3 foot;
        if (shape->getBezier().getNearestPointOfCurve(pickPoint, &t, foot) == -1)
            continue;
        const double d = foot.distance(pickPoint);
        // A user or closed shape passing right through the pick gives no side to choose, so it is
        // left out.
        const bool userOrClosed = (shape->getAttr() & (ShapePack::kAttrUser | ShapePack::kAttrClosed)) != 0;
        if (userOrClosed && d < kPmParamTol)
            continue;
        if (d < best) {
            best = d;
            chosen = shape;
            param = t;
            nearest = foot;
        }
    }
    if (chosen == nullptr)
        return nullptr;
    if ((chosen->getAttr() & (ShapePack::kAttrBaseEdge | ShapePack::kAttrBaseTrim)) != 0)
        return chosen;
    if (param < kAtShapeEnd || param > 1.0 - kAtShapeEnd) {
        IsectPack* closest = nullptr;
        double d = 0.0;
        for (IsectPack* x : c) {
            if (x->getIsectNum() == -1)
                continue;
            const double dx = x->getIsectPoint().distance(nearest);
            if (closest == nullptr || dx < d) {
                closest = x;
                d = dx;
            }
        }
        if (closest == nullptr)
            return nullptr;
        const int k = closest->getIsectNum();
        Shapes candidates = searchJointShape(s, k);
        // A temporary line from the pick to the foot plays the part of the arriving shape, so that
        // the usual left-most choice settles which shape leaves the crossing. Its number -1 keeps
        // it apart from real shapes.
        auto* probe = new ShapePack(SpBezier(SpLine3(pickPoint, nearest)), -1, 0);
        probe->ref();
        ShapePack* answer = selectLeftShape(candidates, probe, k);
        probe->unref();
        return answer;
    }
    SpCoord3 point, tangent, normal, binormal, centre;
    double radius = 0.0;
    chosen->getBezier().frenetFrame(param, point, tangent, normal, binormal, &radius, centre);
    SpCoord3 toCurve = nearest - pickPoint;
    // Seen from the pick, the curve must run to the left. With the curve straight above the pick,
    // toCurve is (0,1); a tangent (1,0) gives a negative angle and the shape is inverted, after
    // which it runs along (-1,0).
    if (angleVector(toCurve, tangent) < 0.0)
        chosen->directionInvert();
    return chosen;
}

// Walks from shape to shape until the end number equals the number the walk began with. For (1,2),
// (2,3), (3,1) it starts from 1 and stops at the third shape. Returns an empty list if the walk
// does not close, and only a closed walk marks its shapes as used.
GtTrimSurf::Shapes GtTrimSurf::makeOneLoopList(Shapes& s, ShapePack* start)
{
    Shapes loop;
    const int a = start->getEndPointNum()[0];
    ShapePack* current = start;
    bool userMet = false;
    bool closedLoop = false;
    for (size_t guard = 0; guard <= s.size(); ++guard) {
        loop.push_back(current);
        // Bit 0x0008 hides the shape from searchJointShape, so the walk cannot take it twice. This
        // also hides the start, which is why closing is tested by number before the next search.
        current->setFlag(current->getFlag() | 0x0008);
        if ((current->getAttr() & ShapePack::kAttrUser) != 0)
            userMet = true;
        const int c = current->getEndPointNum()[1];
        if (c == a) {
            closedLoop = true;
            break;
        }
        Shapes candidates = searchJointShape(s, c);
        for (auto it = candidates.begin(); it != candidates.end(); ++it) {
            if ((*it)->getBezNum() == current->getBezNum()) {
                candidates.erase(it);
                break;
            }
        }
        // A dead end still counts as a loop if the current shape is closed in itself.
        if (candidates.empty()) {
            closedLoop = (current->getAttr() & ShapePack::kAttrClosed) != 0;
            break;
        }
        current = selectLeftShape(candidates, current, c);
        if (current == nullptr)
            break;
    }
    // Has to happen on failure too, otherwise the shapes of this walk would stay hidden from the
    // next one.
    clearMakingFlag(s);
    if (!closedLoop)
        return {};
    // Sets 0x0002 for used and 0x0080 for walked; checkUsedCount reads the latter to decide
    // whether a user shape may be walked once more.
    for (ShapePack* shape : loop)
        shape->setFlag(shape->getFlag() | 0x0082);
    if (userMet)
        userLoopMade = 1;
    return loop;
}

// Chooses the shape that leaves crossing c furthest to the left, and leaves it directed so that
// its first end is at c. The walk depends on this, as it reads the second end as the next
// crossing. Candidates not chosen get their old direction back.
ShapePack* GtTrimSurf::selectLeftShape(Shapes& candidates, ShapePack* arriving, int c)
{
    Shapes work;
    for (ShapePack* cand : candidates) {
        if (cand->getEndPointNum()[0] != c) {
            cand->directionInvert();
            // Bit 0x0010 records the temporary inversion, so that the loop below knows which
            // shapes to turn back.
            cand->setFlag(cand->getFlag() ^ 0x0010);
        }
        work.push_back(cand);
        // A closed shape leaves the crossing at both of its ends, so a reversed twin with the same
        // number stands for the other way round.
        if ((cand->getAttr() & ShapePack::kAttrClosed) != 0) {
            ShapePack* twin = newShape(cand->getBezier(), cand->getBezNum(), cand->getAttr());
            twin->setEndPointNum(cand->getEndPointNum());
            twin->setFlag(0x0040);
            twin->directionInvert();
            work.push_back(twin);
        }
    }
    ShapePack* chosen = chooseByDirection(work, arriving);
    ShapePack* answer = nullptr;
    for (ShapePack* cand : candidates) {
        // The comparison is by number because the chosen entry may be a twin. In that case the
        // real shape is inverted to match it, and the caller receives the real shape, not the
        // twin.
        if (chosen != nullptr && answer == nullptr && cand->getBezNum() == chosen->getBezNum()) {
            cand->setFlag(cand->getFlag() & ~0x0010);
            if (chosen != cand)
                cand->directionInvert();
            answer = cand;
        } else if ((cand->getFlag() & 0x0010) != 0) {
            cand->directionInvert();
            cand->setFlag(cand->getFlag() ^ 0x0010);
        }
    }
    return answer;
}

ShapePack* GtTrimSurf::chooseByDirection(Shapes& list, ShapePack* arriving)
{
    if (list.empty())
        return nullptr;
    // A sole candidate is taken whatever its angle.
    if (list.size() == 1)
        return list[0];
    SpCoord3 v0 = endDirection(arriving, 1);
    ShapePack* choice = nullptr;
    double best = -M_PI;
    for (ShapePack* entry : list) {
        SpCoord3 v = endDirection(entry, 0);
        const double angle = angleVector(v0, v);
        // The largest signed angle wins: among turns of 90, 0 and -90 degrees the first is taken.
        // The comparison is strict from -pi, so a shape heading exactly back at that angle is not
        // chosen, and null is returned if there is no other.
        if (angle > best) {
            best = angle;
            choice = entry;
        }
    }
    return choice;
}

// Averages the offsets of up to eight control points from the end, which is steadier than a
// tangent when the first points nearly coincide. For the far end the curve is reversed first, and
// the result is turned back into the direction of travel.
SpCoord3 GtTrimSurf::endDirection(ShapePack* shape, int reversed)
{
    constexpr int n = 8;
    SpBezier curve = shape->getBezier();
    if (reversed != 0)
        curve.reverseDirection();
    SpCoord3 s0, sum(0, 0, 0);
    curve.startPoint(s0);
    const int k = curve.getnc(), ns = curve.getns();
    // Fewer than two points per segment would make the divisor k - 1 zero below.
    if (k < 2)
        return sum;
    for (int i = 1; i <= n; ++i) {
        const int seg = (i - 1) / (k - 1);
        if (seg >= ns)
            continue;
        SpCoord3 p;
        // Each segment stores its own first point, equal to the last of the one before, and the
        // index steps over it. With k = 4 and three segments the points read are 1, 2, 3, 5, 6, 7,
        // 9 and 10.
        curve.getPoint(seg * k + ((i - 1) % (k - 1)) + 1, p);
        sum += p - s0;
    }
    sum.unit();
    if (reversed != 0)
        sum.directionInvert();
    return sum;
}

PmLoop* GtTrimSurf::makeLoopFromList(Shapes& loop)
{
    auto* result = new PmLoop(0);
    const size_t n = loop.size();
    for (size_t i = 0; i < n; ++i) {
        SpBezier curve = loop[i]->getBezier();
        // The last point of each curve is moved onto the start of the next in px and py, keeping
        // its pz, so the loop has no gaps. The modulo joins the last curve to the first, and a
        // single curve to itself.
        SpCoord3 next, last;
        loop[(i + 1) % n]->getBezier().startPoint(next);
        const int lastIndex = curve.numberOfPoint() - 1;
        curve.getPoint(lastIndex, last);
        curve.setPoint(lastIndex, SpCoord3(next.px, next.py, last.pz));
        // The shape takes the adjusted curve as well, so later tests on the shapes agree with the
        // loop.
        loop[i]->setBezier(curve);
        result->addPCurve(new PmBezier(curve));
    }
    return result;
}

// Tells whether two straight pieces along an axis cover the same stretch. The distance between
// them is not looked at, so pieces on opposite sides of the square, such as u = 0 and u = 1,
// match.
int GtTrimSurf::touchCheck(const SpBezier& a, const SpBezier& b)
{
    SpBox ba, bb;
    a.boundingBox(ba);
    b.boundingBox(bb);
    auto within = [](double lo, double hi, double olo, double ohi) {
        // One range must contain the other. Ranges 0 to 1 and 0.2 to 0.6 match; 0 to 0.5 and 0.2
        // to 0.8 do not, although they overlap.
        return lo >= olo - kPmParamTol && hi <= ohi + kPmParamTol;
    };
    auto overlaps = [&](double alo, double ahi, double blo, double bhi) {
        return within(alo, ahi, blo, bhi) || within(blo, bhi, alo, ahi);
    };
    const bool verticalA = ba.xmax() - ba.xmin() < kPmParamTol, verticalB = bb.xmax() - bb.xmin() < kPmParamTol;
    const bool flatA = ba.ymax() - ba.ymin() < kPmParamTol, flatB = bb.ymax() - bb.ymin() < kPmParamTol;
    if (verticalA && verticalB && overlaps(ba.ymin(), ba.ymax(), bb.ymin(), bb.ymax()))
        return 1;
    if (flatA && flatB && overlaps(ba.xmin(), ba.xmax(), bb.xmin(), bb.xmax()))
        return 1;
    return 0;
}

int GtTrimSurf::touchCheckAll(Shapes& loop, ShapePack* k)
{
    for (ShapePack* shape : loop) {
        if ((shape->getAttr() & ShapePack::kAttrSeam) != 0 && touchCheck(shape->getBezier(), k->getBezier()) != 0) {
            return 1;
        }
    }
    return 0;
}

// Finds the loops that continue outer across the seam, then does the same from each loop found.
// Walked shapes are no longer startable, so a loop is not gathered twice.
void GtTrimSurf::appendOtherOutsideLoop(PmList* loops, std::vector<int>& directions, Shapes& s, Shapes& outer,
                                        int depth)
{
    if (depth > static_cast<int>(s.size()))
        return;
    for (size_t i = 0; i < s.size(); ++i) {
        ShapePack* k = s[i];
        if (!startable(k) || (k->getAttr() & ShapePack::kAttrSeam) == 0 || touchCheckAll(outer, k) == 0)
            continue;
        Shapes walked = makeOneLoopList(s, k);
        if (walked.empty()) {
            k->setFlag(k->getFlag() | 0x0002);
            continue;
        }
        PmLoop* loop = makeLoopFromList(walked);
        // The direction is set to outer without being measured, because touching an outer loop
        // across the seam decides it.
        loop->setLoopDirection(0);
        loops->appendLast(loop);
        directions.push_back(0);
        appendOtherOutsideLoop(loops, directions, s, walked, depth + 1);
    }
}

void GtTrimSurf::registLoopToFace(PmList* loops)
{
    auto* face = new PmFace();
    face->ref();
    for (PmLoop* loop : pmListItems<PmLoop>(loops))
        face->addPCurve(loop);
    auto* surface = new PmBezSurf(baseSurface->getPatchData(), face);
    face->unref();
    surface->umesh(parameter.umesh());
    surface->wmesh(parameter.wmesh());
    // This reference belongs to resultSurface, and the surface held there before is released in
    // exchange.
    surface->ref();
    if (resultSurface != nullptr)
        resultSurface->unref();
    resultSurface = surface;
    trimSurfList->appendLast(surface);
}

// --- Divided trimming -------------------------------------------------------------------------------

void GtTrimSurf::trimSurfaceDivide(int* end)
{
    *end = -1;
    Shapes s;
    Isects c;
    // Every way out after this point goes through finish, so the end code is set and the run
    // released in each case.
    auto finish = [&](int code) {
        *end = code;
        releaseRun();
    };
    if (!cutShapes(s, c))
        return finish(-1);
    // User shapes whose midpoint the base surface reports as -1 are retired before the clean-up,
    // so that they neither bridge whiskers nor form loops.
    for (ShapePack* shape : s) {
        if ((shape->getAttr() & ShapePack::kAttrUser) == 0)
            continue;
        SpCoord3 mid;
        shape->getBezier().getPointByParam(0.5, mid);
        if (baseSurface->inclusionCheck(mid.px, mid.py) == -1)
            shape->setFlag(shape->getFlag() | 0x0001);
    }
    deleteSamePoint(c, s);
    // A stop leaves the status at -2 and the run goes on; the caller then reports failure.
    if (cleanUpShapes(s, c) != 0 && status != -2)
        return finish(-1);
    if (!userShapesLeft(s))
        return finish(-1);
    PmList* records = makeAllLoopDivide(s);
    if (records == nullptr)
        return finish(-1);
    // The faces take their loops from the records, so the records may be released only after this
    // call.
    registLoopToFaceDivide(records);
    records->unref();
    result = 0;
    finish(0);
}

// Makes one record per closed walk, beginning each time with the longest startable shape. The
// returned list carries a reference that the caller must release; null means the step budget ran
// out.
PmList* GtTrimSurf::makeAllLoopDivide(Shapes& s)
{
    auto* records = new PmList();
    records->ref();
    long steps = 0;
    const long limit = 4 * static_cast<long>(s.size()) + 16;
    while (ShapePack* start = searchShapeLong(s)) {
        if (!stepAllowed(steps, limit)) {
            records->unref();
            return nullptr;
        }
        Shapes walked = makeOneLoopList(s, start);
        if (walked.empty()) {
            // Bit 0x0004 only bars the shape as a start. searchJointShape ignores this bit, so a
            // later walk may still pass through it.
            start->setFlag(start->getFlag() | 0x0004);
            continue;
        }
        auto* record = new LoopPack();
        PmLoop* loop = makeLoopFromList(walked);
        record->setLoop(loop);
        record->setDirec(loop->checkDirection());
        // The counts must go up before checkUsedCount, which decides from them whether a shape is
        // spent.
        for (ShapePack* shape : walked)
            shape->setCount(shape->getCount() + 1);
        checkUsedCount(walked);
        PmList* list = listOf(walked);
        record->setShapeList(list);
        records->appendLast(record);
    }
    return records;
}

ShapePack* GtTrimSurf::searchShapeLong(Shapes& s)
{
    ShapePack* longest = nullptr;
    double best = 0.0;
    for (ShapePack* shape : s) {
        if (!startable(shape))
            continue;
        const double length = shape->getBezier().length();
        // Starting from zero with a strict comparison means a shape of no length never begins a
        // walk.
        if (length > best) {
            best = length;
            longest = shape;
        }
    }
    return longest;
}

// A user shape borders two regions and may be walked twice, once each way; other shapes are spent
// after one walk. After the first walk the count is 1, so the marks 0x0082 are cleared and the
// shape inverted; after the second it is 2, and 0x0002 stays.
void GtTrimSurf::checkUsedCount(Shapes& loop)
{
    for (ShapePack* shape : loop) {
        const int flag = shape->getFlag();
        if ((shape->getAttr() & ShapePack::kAttrUser) == 0) {
            shape->setFlag(shape->getCount() > 0 ? flag | 0x0002 : flag & ~0x0002);
        } else if ((flag & 0x0080) != 0) {
            if (shape->getCount() < 2) {
                shape->setFlag(flag & ~0x0082);
                shape->directionInvert();
            } else {
                shape->setFlag((flag & ~0x0080) | 0x0002);
            }
        }
    }
}

// Builds one surface per outer record still open to use, from that loop, the outer loops joined to
// it across a seam, and the holes lying directly inside them.
void GtTrimSurf::registLoopToFaceDivide(PmList* records)
{
    std::vector<LoopPack*> outers, holes;
    for (LoopPack* r : pmListItems<LoopPack>(records))
        (r->isOuter() != 0 ? outers : holes).push_back(r);
    const int* type = baseSurface->getPatchData().gettype();
    const bool closed = type[0] != 0 || type[1] != 0;
    for (LoopPack* r : outers) {
        if (r->isOk() == 0)
            continue;
        std::vector<LoopPack*> group{r};
        r->countUp();
        if (closed)
            appendOtherOutsideLoopDivide(outers, r, group);
        const std::vector<LoopPack*> inner = appendInnerLoop(holes, group);
        auto* face = new PmFace();
        face->ref();
        for (LoopPack* g : group)
            face->addPCurve(g->getLoop());
        for (LoopPack* h : inner)
            face->addPCurve(h->getLoop());
        auto* surface = new PmBezSurf(baseSurface->getPatchData(), face);
        face->unref();
        surface->umesh(parameter.umesh());
        surface->wmesh(parameter.wmesh());
        trimSurfList->appendLast(surface);
    }
}

void GtTrimSurf::appendOtherOutsideLoopDivide(std::vector<LoopPack*>& outers, LoopPack* r,
                                              std::vector<LoopPack*>& group)
{
    for (LoopPack* r2 : outers) {
        if (r2->isOk() == 0 || r2->isClose() == 0 || touchdCheckAllDivide(r, r2) == 0)
            continue;
        // The count goes up before the recursion. Two loops touching each other would otherwise
        // call back and forth, so ending depends on isOk or isClose turning zero for a record
        // already taken.
        r2->countUp();
        group.push_back(r2);
        appendOtherOutsideLoopDivide(outers, r2, group);
    }
}

int GtTrimSurf::touchdCheckAllDivide(LoopPack* r, LoopPack* r2)
{
    const std::vector<ShapePack*> other = pmListItems<ShapePack>(r2->getShapeList());
    bool touch = false;
    for (ShapePack* a : pmListItems<ShapePack>(r->getShapeList())) {
        if ((a->getAttr() & ShapePack::kAttrSeam) == 0)
            continue;
        for (ShapePack* b : other) {
            if (touchCheck(a->getBezier(), b->getBezier()) != 0)
                touch = true;
        }
    }
    // Loops that share a shape lie on its two sides and are separate regions, so they are not
    // joined even if they touch along the seam.
    return touch && sameShapeUsed(r, r2) == 0 ? 1 : 0;
}

int GtTrimSurf::sameShapeUsed(LoopPack* a, LoopPack* b)
{
    const std::vector<ShapePack*> bs = pmListItems<ShapePack>(b->getShapeList());
    for (ShapePack* x : pmListItems<ShapePack>(a->getShapeList())) {
        for (ShapePack* y : bs) {
            if (x->getBezNum() == y->getBezNum())
                return 1;
        }
    }
    return 0;
}

// Returns the holes that belong directly to the group: those inside one of its loops, without the
// holes nested in another hole.
std::vector<LoopPack*> GtTrimSurf::appendInnerLoop(std::vector<LoopPack*>& holes, std::vector<LoopPack*>& group)
{
    std::vector<LoopPack*> candidates;
    for (LoopPack* g : group) {
        for (LoopPack* h : holes) {
            // A closed user shape walked both ways yields an outer loop and a hole over the same
            // curve. That hole belongs to the region outside, so it is not cut from this one.
            if (sameShapeUsed(g, h) != 0)
                continue;
            auto* first = static_cast<ShapePack*>(h->getShapeList()->topItem());
            if (first != nullptr && checkShapeInside(g->getLoop(), first) == 1)
                candidates.push_back(h);
        }
    }
    if (candidates.size() <= 1)
        return candidates;
    // For holes A, B and C, each inside the one before, A marks B and C, and only A is kept. What
    // lies within A is covered by other outer records.
    for (LoopPack* i : candidates) {
        if (i->getInnerFlag() != 0)
            continue;
        for (LoopPack* j : candidates) {
            if (j == i)
                continue;
            auto* first = static_cast<ShapePack*>(j->getShapeList()->topItem());
            if (first != nullptr && checkShapeInside(i->getLoop(), first) == 1)
                j->setInnerFlag();
        }
    }
    std::vector<LoopPack*> out;
    for (LoopPack* h : candidates) {
        if (h->getInnerFlag() != 0) {
            // The mark is cleared because the same hole records are tested again for the next
            // outer loop.
            h->clearInnerFlag();
        } else {
            out.push_back(h);
        }
    }
    return out;
}
