// The trimmed-surface tool: set-up, the run and the trimming shapes with their crossings.
#include "kernel/tools/GtTrimSurf.h"

#include "kernel/evalcore/PmTolerance.h"
#include "kernel/model/PmBezier.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmPCset.h"
#include "kernel/model/PmPoint.h"
#include "kernel/model/PmSurface.h"
#include "kernel/surfaces/PmBezSurf.h"
#include "kernel/tools/GtProjNear.h"
#include "kernel/tools/TrimPacks.h"
#include "kernel/values/BezierIsectPack.h"
#include "kernel/values/SpArrayD.h"
#include "kernel/values/SpBezPatch.h"
#include "kernel/values/SpBox.h"
#include "kernel/values/SpLine3.h"

#include <algorithm>
#include <cmath>

namespace {

// A kept region of less than this share of the parameter square is none.
constexpr double kEmptyRegionArea = 1e-12;

// Gives back one reference and nulls the pointer, so a second call on the same member does
// nothing.
template <class T> void release(T*& object)
{
    if (object != nullptr)
        object->unref();
    object = nullptr;
}

} // namespace

GtTrimSurf::GtTrimSurf()
{
    init();
}

GtTrimSurf::GtTrimSurf(const CaGenSurf& settings) : GtGenSurf(settings)
{
    init();
    projectTol = settings.tolerance();
}

// The result list exists from construction on, empty at first, which lets doitDivide count its
// items without a null test.
void GtTrimSurf::init()
{
    trimSurfList = new PmList();
    trimSurfList->ref();
    projectTol = parameter.tolerance();
}

GtTrimSurf::GtTrimSurf(const GtTrimSurf& other) : GtGenSurf(other)
{
    copyFrom(other);
}

GtTrimSurf& GtTrimSurf::operator=(const GtTrimSurf& other)
{
    if (this == &other)
        return *this;
    GtGenSurf::operator=(other);
    // Held references go back before copyFrom overwrites the pointers, otherwise they would be
    // lost. Objects that both tools share survive this, as `other` still holds its own references.
    releaseHeld();
    copyFrom(other);
    return *this;
}

// Both surfaces, the boundary list and the result list are shared, each with a reference that
// releaseHeld gives back later. The shapes and crossings of a run are not copied, because each
// tool frees its own in releaseRun. The caller must have released the old pointers first.
void GtTrimSurf::copyFrom(const GtTrimSurf& o)
{
    boundaryList = o.boundaryList;
    pickList = o.pickList;
    trimSurfList = o.trimSurfList;
    baseSurface = o.baseSurface;
    resultSurface = o.resultSurface;
    if (baseSurface != nullptr)
        baseSurface->ref();
    if (boundaryList != nullptr)
        boundaryList->ref();
    if (trimSurfList != nullptr)
        trimSurfList->ref();
    if (resultSurface != nullptr)
        resultSurface->ref();
    pickPoint = o.pickPoint;
    checkPoint = o.checkPoint;
    projectTol = o.projectTol;
    trimTol = o.trimTol;
    maxDistance = o.maxDistance;
    higeLength = o.higeLength;
    higeNoCheck = o.higeNoCheck;
    trimMode = o.trimMode;
    trimCheck = o.trimCheck;
    noProjectNear = o.noProjectNear;
    userLoopMade = o.userLoopMade;
    pickGiven = o.pickGiven;
    shapeCounter = o.shapeCounter;
    isectCounter = o.isectCounter;
    outerCount = o.outerCount;
}

void GtTrimSurf::releaseHeld()
{
    release(trimSurfList);
    release(boundaryList);
    release(resultSurface);
    release(baseSurface);
}

GtTrimSurf::~GtTrimSurf()
{
    releaseRun();
    releaseHeld();
}

void GtTrimSurf::setTrimTol(double t)
{
    trimTol = t;
    // A negative higeLength counts as unset and takes the trim tolerance. Once it is set, later
    // calls change trimTol alone: 0.01 and then 0.05 leave higeLength at 0.01.
    if (higeLength < 0.0)
        higeLength = t;
}

// The base surface is held for the tool's life (one reference, given back when the tool ends
// or takes another); the caller keeps its own reference, as the surface outlives the tool.
void GtTrimSurf::storeInputs(PmSurface* surface, PmList* boundaries)
{
    // A null argument leaves the input already held in place. New objects are referenced before
    // the old ones are released, so handing in the current one again does not destroy it.
    if (boundaries != nullptr) {
        boundaries->ref();
        release(boundaryList);
        boundaryList = boundaries;
    }
    if (surface != nullptr) {
        PmSurface* stored = surface;
        // An extended surface is replaced by a duplicate with the extension reset, which leaves
        // the caller's surface extended. baseSurface is then a different object from the one
        // passed in.
        if (surface->isExtended() != 0) {
            stored = static_cast<PmSurface*>(surface->duplicate());
            stored->extendedReset();
        }
        stored->ref();
        release(baseSurface);
        baseSurface = stored;
    }
}

// State 1 is what doit and doitDivide ask for before they run. With either input still missing,
// the status stays as it was.
void GtTrimSurf::readinessCheck()
{
    if (boundaryList != nullptr && baseSurface != nullptr)
        status = 1;
}

void GtTrimSurf::setEntryList(PmSurface* surface, PmList* boundaries, int count, int /*unused*/)
{
    storeInputs(surface, boundaries);
    pickGiven = 0;
    // The number of leading boundaries whose projected shapes userBezierNumber flags as 0x0020.
    outerCount = count;
    trimMode = kOuterAndHoles;
    readinessCheck();
}

void GtTrimSurf::setEntryList(PmSurface* surface, PmList* boundaries, TrimMode mode)
{
    storeInputs(surface, boundaries);
    pickGiven = 0;
    // All boundaries fall under the limit here: with 3 of them, indices 0 to 2 pass the test
    // against outerCount.
    outerCount = boundaries != nullptr ? boundaries->countItem() : 0;
    trimMode = mode;
    readinessCheck();
}

// Takes the pick as a point in space and projects it onto the base surface to get its parameters.
// If the projection yields no point, pickGiven stays 0 and the tool can still run, just without a
// pick.
void GtTrimSurf::setEntryList(PmSurface* surface, PmList* boundaries, SpCoord3& pick)
{
    // The old boundaries go first, so a null list does not keep them, unlike in the two overloads
    // without a pick.
    release(boundaryList);
    release(resultSurface);
    storeInputs(surface, boundaries);
    pickGiven = 0;
    if (baseSurface != nullptr) {
        pickList = new PmList();
        pickList->ref();
        pickList->append(new PmPoint(pick));
        auto* projection = new GtProjNear();
        projection->ref();
        projection->setTolerance(projectTol);
        projection->setEntry(baseSurface, pickList, 1);
        if (projection->project() == 1) {
            PmList* results = projection->getResultList();
            auto* first = results != nullptr ? dynamic_cast<PmPoint*>(results->topItem()) : nullptr;
            if (first != nullptr) {
                // The projected point carries surface parameters in px and py, the form in which
                // trimSurface passes them to inclusionCheck.
                pickPoint = first->pointData();
                pickGiven = 1;
            }
        }
        projection->unref();
        release(pickList);
    }
    readinessCheck();
}

void GtTrimSurf::setEntryList(PmSurface* surface, PmList* boundaries, double u, double w)
{
    release(boundaryList);
    release(resultSurface);
    storeInputs(surface, boundaries);
    // The pick is already given in surface parameters, so no projection is needed and pickGiven
    // can be set at once.
    pickPoint = SpCoord3(u, w, 0.0);
    pickGiven = 1;
    readinessCheck();
}

// Stores the surface without the readiness check, so this call alone does not move the tool to
// state 1.
void GtTrimSurf::setEntryCheck(PmSurface* surface)
{
    storeInputs(surface, nullptr);
}

PmSurface* GtTrimSurf::getTrimSurface()
{
    return trimSurfList != nullptr ? static_cast<PmSurface*>(trimSurfList->topItem()) : nullptr;
}

int GtTrimSurf::doit()
{
    if (status != 1)
        return 0;
    int end = -1;
    trimSurface(&end);
    // Success needs three things: an end code of 0, a result surface, and a status that no stopped
    // projection has turned to -2.
    return end == 0 && resultSurface != nullptr && status != -2 ? 1 : 0;
}

bool GtTrimSurf::doitDivide()
{
    if (status != 1)
        return false;
    int end = -1;
    trimSurfaceDivide(&end);
    return end == 0 && trimSurfList->countItem() > 0 && status != -2;
}

// The reference taken here belongs to the run. The vectors handed from step to step hold bare
// pointers, which are valid until releaseRun, so nothing may keep a shape beyond that. newIsect
// follows the same rule for crossings.
ShapePack* GtTrimSurf::newShape(const SpBezier& curve, int number, int attr)
{
    auto* s = new ShapePack(curve, number, attr);
    s->ref();
    ownedShapes.push_back(s);
    return s;
}

IsectPack* GtTrimSurf::newIsect(const SpCoord3& point, int number)
{
    auto* x = new IsectPack(point, number);
    x->ref();
    ownedIsects.push_back(x);
    return x;
}

void GtTrimSurf::releaseRun()
{
    for (ShapePack* s : ownedShapes)
        s->unref();
    for (IsectPack* x : ownedIsects)
        x->unref();
    ownedShapes.clear();
    ownedIsects.clear();
}

// Guards loops that might not end. The caller owns the counter; with a limit of 3 the first three
// calls return true, and the fourth sets kRunaway and returns false.
bool GtTrimSurf::stepAllowed(long& steps, long limit)
{
    if (++steps <= limit)
        return true;
    result = kRunaway;
    return false;
}

// Maps a parameter point, u in px and w in py, to space on the base patch; pz is ignored.
SpCoord3 GtTrimSurf::patchPoint(const SpCoord3& uw)
{
    double p[3] = {0.0, 0.0, 0.0};
    baseSurface->getPatchData().getPointVector(uw.px, uw.py, p);
    return SpCoord3(p[0], p[1], p[2]);
}

// Fills `s` with pieces cut from the uncut shapes in `w`. The order is fixed: the user's curves
// are numbered first and the surface's own curves continue from them, crossings then refer to
// curves by those numbers, and the division needs all the crossings.
bool GtTrimSurf::cutShapes(Shapes& s, Isects& c)
{
    Shapes w;
    userBezierNumber(w);
    if (result == kNoShape || status == -2)
        return false;
    surfaceBezierNumber(w);
    makeIsectList(w, c);
    divideShapeBezier(w, c, s);
    return true;
}

bool GtTrimSurf::userShapesLeft(Shapes& s)
{
    // Clean-up can use up the user's pieces. With none left the run ends under its own result
    // code, and the result surface is dropped.
    if (countUserTrim(s) != 0)
        return true;
    release(resultSurface);
    result = kNoUserShape;
    return false;
}

// Runs the whole trim: cut the curves, merge equal crossings, clean up, build loops, check them
// and register them to the face. All exits pass through `finish`, which writes the end code and
// frees the shapes and crossings of the run, so neither vector may be used after it.
void GtTrimSurf::trimSurface(int* end)
{
    *end = -1;
    Shapes s;
    Isects c;
    auto finish = [&](int code) {
        *end = code;
        releaseRun();
    };
    if (!cutShapes(s, c))
        return finish(-1);
    // Coinciding crossings are merged before clean-up, so that pieces meeting at one point carry
    // the same end number from there on.
    deleteSamePoint(c, s);
    if (cleanUpShapes(s, c) != 0 || !userShapesLeft(s))
        return finish(-1);
    PmList* loops = makeAllLoop(s, c);
    if (loops == nullptr) {
        release(resultSurface);
        // A runaway loop search has already set its own code, which must not be overwritten by the
        // general one.
        if (result != kRunaway)
            result = kNoOuterLoop;
        return finish(-1);
    }
    if (userLoopMade == 0) {
        loops->unref();
        release(resultSurface);
        result = kNoUserLoop;
        return finish(-1);
    }
    if (keptArea(loops) <= kEmptyRegionArea) {
        // Holes that cover the outer loops leave nothing to keep: no trimmed surface, not an
        // empty one passed off as the face.
        loops->unref();
        release(resultSurface);
        result = kNoOuterLoop;
        return finish(-1);
    }
    registLoopToFace(loops);
    loops->unref();
    // The pick can be tested only now, because inclusionCheck is asked of the surface that carries
    // the registered loops.
    if (pickGiven == 1 && resultSurface->inclusionCheck(pickPoint.px, pickPoint.py) != 1) {
        result = kNoOuterLoop;
        return finish(-1);
    }
    result = 0;
    finish(0);
}

// Net area in the parameter square: loops of direction 0 add, the others subtract. An outer loop
// of 1.0 with holes of 0.25 and 0.15 leaves 0.6. The sign of signedArea is dropped, so the
// direction alone decides.
double GtTrimSurf::keptArea(PmList* loops)
{
    double area = 0.0;
    for (PmLoop* loop : pmListItems<PmLoop>(loops)) {
        const double a = std::abs(loop->signedArea());
        area += loop->loopDirection() == 0 ? a : -a;
    }
    return area;
}

// Treatment and shaving run once on the raw pieces and again after userTrimBoundCut and
// accumulateShapeCut, since those two work on the shapes in between. A non-zero code from any of
// the four checked calls stops the run, so 0 means that all of them passed.
int GtTrimSurf::cleanUpShapes(Shapes& s, Isects& c)
{
    if (higeTreatment(s, c) != 0)
        return -1;
    if (higeShaving(s, c) != 0)
        return -1;
    userTrimBoundCut(s);
    accumulateShapeCut(s);
    setHigeFlag(s);
    if (higeTreatment(s, c) != 0)
        return -1;
    return higeShaving(s, c);
}

// --- Shapes -----------------------------------------------------------------------------------

void GtTrimSurf::userBezierNumber(Shapes& w)
{
    // `i` counts projected boundaries for the test against outerCount, `j` numbers the shapes. The
    // two drift apart when one boundary gives several curves: if boundary 0 yields shapes 0 and 1,
    // boundary 1 starts at shape 2.
    int i = 0, j = 0;
    for (PmObject* item : pmListItems<PmObject>(boundaryList)) {
        auto* geom = dynamic_cast<PmGeom*>(item);
        // Without projection the boundaries are used as they are, as curves in the surface's
        // parameters. Entities other than Bezier curves are skipped, and these shapes do not get
        // the 0x0020 flag.
        if (noProjectNear != 0) {
            auto* curve = dynamic_cast<PmBezier*>(geom);
            if (curve == nullptr)
                continue;
            ShapePack* shape = newShape(curve->bezierData(), j++, ShapePack::kAttrUser);
            checkSelfClose(shape);
            w.push_back(shape);
            continue;
        }
        auto* projection = new GtProjNear();
        projection->ref();
        projection->setTolerance(projectTol);
        projection->setStep(0.1);
        projection->setCheckMode(1);
        projection->setDistanceLimit(trimTol);
        // Each boundary is projected in a list of its own, so the resulting curves can be tied to
        // its index.
        auto* one = new PmList();
        one->ref();
        if (geom != nullptr)
            one->append(geom);
        projection->setEntry(baseSurface, one, 1);
        if (projection->project() == 1) {
            for (PmObject* r : pmListItems<PmObject>(projection->getResultList())) {
                auto* curve = dynamic_cast<PmBezier*>(r);
                if (curve == nullptr)
                    continue;
                ShapePack* shape = newShape(curve->bezierData(), j++, ShapePack::kAttrUser);
                checkSelfClose(shape);
                // Shapes from the first outerCount boundaries are flagged, but only in runs
                // without a pick.
                if (pickGiven == 0 && i < outerCount)
                    shape->setFlag(shape->getFlag() | 0x0020);
                w.push_back(shape);
            }
        }
        maxDistance = std::max(maxDistance, projection->getMaxDistance());
        // The status is read before the unref, as the projection may be gone afterwards. A -2 is
        // passed on to this tool, which makes cutShapes and doit fail.
        const int stopped = projection->getStatus() == -2;
        one->unref();
        projection->unref();
        if (stopped) {
            status = -2;
            return;
        }
        ++i;
    }
    if (w.empty())
        result = kNoShape;
}

void GtTrimSurf::surfaceBezierNumber(Shapes& w)
{
    PmList* curves = baseSurface->getUWShapeCurve(kPmParamTol);
    if (curves == nullptr)
        return;
    curves->ref();
    // Curves of a surface that is already trimmed are tagged apart from plain edges: only the trim
    // curves are screened for collapsed ones below, and only plain edges are cut in
    // splitEdgesAtCrossings.
    const int attr = baseSurface->isTrimed() != 0 ? ShapePack::kAttrBaseTrim : ShapePack::kAttrBaseEdge;
    // Numbers continue after the last user shape: with user shapes 0 to 4 the first surface curve
    // gets 5. They must be unique, because crossings find their curves by number.
    int number = w.empty() ? 0 : w.back()->getBezNum() + 1;
    for (PmObject* item : pmListItems<PmObject>(curves)) {
        auto* curve = dynamic_cast<PmBezier*>(item);
        if (curve == nullptr)
            continue;
        if (attr == ShapePack::kAttrBaseTrim && checkErrorShape(curve->bezierData(), 0) != 0)
            continue;
        ShapePack* shape = newShape(curve->bezierData(), number++, attr);
        checkSelfClose(shape);
        checkCloseShape(shape);
        checkNavel(shape);
        w.push_back(shape);
    }
    curves->unref();
}

void GtTrimSurf::checkSelfClose(ShapePack* s)
{
    SpBezier& b = s->getBezier();
    if (b.numberOfPoint() == 0)
        return;
    SpCoord3 a, e;
    b.startPoint(a);
    b.endPoint(e);
    // Equal ends alone would also fit a curve shrunk to a point; the length of its control net
    // rules that out.
    if (a == e && b.lengthOfBnet() > kPmParamTol)
        s->setAttr(s->getAttr() | ShapePack::kAttrClosed);
}

// Tags a shape that runs along a seam, where the patch is joined to itself. A non-zero type[0] has
// it compared with the full sides u = 0 and u = 1, a non-zero type[1] with w = 0 and w = 1.
void GtTrimSurf::checkCloseShape(ShapePack* s)
{
    const int* type = baseSurface->getPatchData().gettype();
    auto matches = [&](double x0, double y0, double x1, double y1) {
        const SpBezier line(SpLine3(SpCoord3(x0, y0, 0), SpCoord3(x1, y1, 0)));
        return s->getBezier().isSameBezier(line, kPmParamTol) != 0;
    };
    bool seam = false;
    if (type[0] != 0)
        seam = matches(0, 0, 0, 1) || matches(1, 0, 1, 1);
    if (!seam && type[1] != 0)
        seam = matches(0, 0, 1, 0) || matches(0, 1, 1, 1);
    if (seam)
        s->setAttr(s->getAttr() | ShapePack::kAttrSeam);
}

// Tags a shape whose start point lies on a patch corner with a non-zero navel entry; the end point
// is not looked at. The entries follow the order of `corners`, so a start at (1, 0) reads
// navel[3].
void GtTrimSurf::checkNavel(ShapePack* s)
{
    const int* navel = baseSurface->getPatchData().getnavel();
    if (navel[0] == 0 && navel[1] == 0 && navel[2] == 0 && navel[3] == 0)
        return;
    SpCoord3 p;
    s->getBezier().startPoint(p);
    // Snaps a coordinate to side 0 or 1 within the tolerance. Values in between become -1, which
    // matches no corner.
    auto level = [](double v) { return v < kPmParamTol ? 0 : (v > 1.0 - kPmParamTol ? 1 : -1); };
    const int corners[4][2] = {{0, 0}, {1, 1}, {0, 1}, {1, 0}};
    for (int k = 0; k < 4; ++k) {
        if (level(p.px) == corners[k][0] && level(p.py) == corners[k][1] && navel[k] != 0) {
            s->setAttr(s->getAttr() | ShapePack::kAttrNavel);
            return;
        }
    }
}

// Returns 1 for a curve that cannot serve as a shape: one without points, or one whose control
// points all lie at its start. A real closed curve passes, since at least one control point leaves
// the start. With `strict`, two coinciding neighbours within a segment are refused too.
int GtTrimSurf::checkErrorShape(const SpBezier& curve, int strict)
{
    const int nc = curve.getnc(), ns = curve.getns();
    if (curve.numberOfPoint() == 0)
        return 1;
    SpCoord3 p, q;
    if (strict != 0) {
        for (int seg = 0; seg < ns; ++seg) {
            for (int i = 0; i + 1 < nc; ++i) {
                // Each segment stores its own nc points, so with nc = 4 segment 2 begins at index
                // 8. The comparison stays inside a segment, because the last point of one and the
                // first of the next normally coincide.
                curve.getPoint(seg * nc + i, p);
                curve.getPoint(seg * nc + i + 1, q);
                if (p.distance(q) < kPmParamTol)
                    return 1;
            }
        }
    }
    SpCoord3 start, end;
    curve.startPoint(start);
    curve.endPoint(end);
    if (start.distance(end) >= kPmParamTol)
        return 0;
    for (int i = 1; i < curve.numberOfPoint(); ++i) {
        curve.getPoint(i, p);
        if (p.distance(start) >= kPmParamTol)
            return 0;
    }
    return 1;
}

// --- Crossings ----------------------------------------------------------------------------------

void GtTrimSurf::makeIsectList(Shapes& w, Isects& c)
{
    isectCounter = 0;
    c.clear();
    // Each pair is tested once, and no curve is tested against itself.
    for (size_t i = 0; i < w.size(); ++i) {
        for (size_t j = i + 1; j < w.size(); ++j)
            appendIsectList(w[i], w[j], c);
    }
    // Has to follow the full pair search, as it checks the crossings found there against the edges
    // they do not name.
    splitEdgesAtCrossings(w, c);
    for (ShapePack* s : w) {
        if ((s->getAttr() & ShapePack::kAttrClosed) == 0)
            continue;
        SpCoord3 start;
        s->getBezier().startPoint(start);
        // A closed curve gets a crossing at its own start. Start and end coincide, so even a loop
        // that nothing else crosses has a crossing number at both ends after the division.
        IsectPack* x = newIsect(start, isectCounter++);
        const double params[2] = {0.0, 0.0};
        const int numbers[2] = {s->getBezNum(), s->getBezNum()};
        x->setIsectParam(params);
        x->setIsectBezNum(numbers);
        c.push_back(x);
    }
}

void GtTrimSurf::appendIsectList(ShapePack* a, ShapePack* b, Isects& c)
{
    if (checkBoundBox(a, b) == 0)
        return;
    SpBezIntcv x;
    x.tolerance = kPmParamTol;
    x.calcBezier(a->getBezier(), b->getBezier(), 2);
    // Curves that only come near each other are not crossings: the distance has to be within
    // kPmParamTol.
    if (x.crossingCount == 0 || x.distance > kPmParamTol)
        return;
    for (int i = 0; i < x.approachCount; ++i) {
        IsectPack* pack = newIsect(x.pointsOnCurve[i], isectCounter++);
        // Entry 0 of both arrays belongs to `a`, entry 1 to `b`. divideShapeBezier relies on this
        // pairing to pick the right parameter for a curve.
        const double params[2] = {x.paramsOnCurve[i], x.paramsOnOther[i]};
        const int numbers[2] = {a->getBezNum(), b->getBezNum()};
        pack->setIsectParam(params);
        pack->setIsectBezNum(numbers);
        c.push_back(pack);
    }
}

// Cuts a surface edge where two other curves cross on it but the pair search recorded no crossing
// with the edge itself. Without that cut the edge would run past the point, and no piece of it
// would end there.
void GtTrimSurf::splitEdgesAtCrossings(Shapes& w, Isects& c)
{
    // Fixes the range before the loop, because the crossings added below make `c` grow and must
    // not be examined in turn.
    const size_t found = c.size();
    for (ShapePack* edge : w) {
        if ((edge->getAttr() & ShapePack::kAttrBaseEdge) == 0 || (edge->getFlag() & 0x0001) != 0)
            continue;
        const int number = edge->getBezNum();
        SpBox box;
        edge->getBezier().boundingBox(box);
        // A cheap box test ahead of the nearest-point search. The point is tested at z = 0, hence
        // the range from -1 to 1.
        const SpBox near(SpCoord3(box.xmin() - kPmParamTol, box.ymin() - kPmParamTol, -1.0),
                         SpCoord3(box.xmax() + kPmParamTol, box.ymax() + kPmParamTol, 1.0));
        for (size_t i = 0; i < found; ++i) {
            const int* nums = c[i]->getIsectBezNum();
            if (nums[0] == number || nums[1] == number)
                continue;
            const SpCoord3 at = c[i]->getIsectPoint();
            if (near.isOut(SpCoord3(at.px, at.py, 0.0)) != 0)
                continue;
            double t = 0.0;
            SpCoord3 foot;
            // The crossing must lie on the edge and strictly inside it; a cut at t near 0 or 1
            // would split off a piece of next to no length.
            if (edge->getBezier().getNearestPointOfCurve(at, &t, foot) == -1 || foot.distance(at) >= kPmParamTol ||
                t < kPmParamTol || t > 1.0 - kPmParamTol)
                continue;
            // Searches all of `c`, including crossings added in this pass, so several crossings at
            // one place cut the edge once.
            const bool known = std::any_of(c.begin(), c.end(), [&](IsectPack* x) {
                const int* n = x->getIsectBezNum();
                return (n[0] == number && std::abs(x->getIsectParam()[0] - t) < kPmParamTol) ||
                       (n[1] == number && std::abs(x->getIsectParam()[1] - t) < kPmParamTol);
            });
            if (known)
                continue;
            // The edge's own number twice: only the edge is cut here, the curves are already.
            IsectPack* pack = newIsect(at, isectCounter++);
            const double params[2] = {t, t};
            const int numbers[2] = {number, number};
            pack->setIsectParam(params);
            pack->setIsectBezNum(numbers);
            c.push_back(pack);
        }
    }
}

namespace {

SpBox scaledBox(const SpBox& box)
{
    // The copy is enlarged a little so that rounding does not part boxes that just touch.
    SpBox b = box;
    b.scale(1.00001);
    return b;
}

} // namespace

int GtTrimSurf::checkBoundBox(ShapePack* a, ShapePack* b)
{
    // Shapes flagged 0x0001 take no part in crossings; splitEdgesAtCrossings skips such edges as
    // well.
    if ((a->getFlag() & 0x0001) != 0 || (b->getFlag() & 0x0001) != 0)
        return 0;
    SpBox ba, bb;
    a->getBezier().boundingBox(ba);
    b->getBezier().boundingBox(bb);
    if (scaledBox(ba).isBoundInCross(scaledBox(bb), kPmParamTol) == 0)
        return 0;
    // The box of a long curve covers much empty room, so from 50 segments on in either curve the
    // boxes of single segments decide. With 49 in both, overlapping whole boxes are enough.
    if (a->getBezier().getns() >= 50 || b->getBezier().getns() >= 50) {
        return segmentCross(a->getBezier(), b->getBezier());
    }
    return 1;
}

// Returns 1 as soon as two segment boxes meet, which means the curves may cross, not that they do.
// A Bezier segment stays within the hull of its control points, so 0 rules a crossing out.
int GtTrimSurf::segmentCross(const SpBezier& a, const SpBezier& b)
{
    auto boxes = [](const SpBezier& curve) {
        std::vector<SpBox> out;
        const int nc = curve.getnc();
        for (int seg = 0; seg < curve.getns(); ++seg) {
            SpCoord3 p;
            curve.getPoint(seg * nc, p);
            SpBox box(SpCoord3(p.px, p.py, 0), SpCoord3(p.px, p.py, 0));
            for (int i = 1; i < nc; ++i) {
                curve.getPoint(seg * nc + i, p);
                box.marge(SpCoord3(p.px, p.py, 0));
            }
            out.push_back(scaledBox(box));
        }
        return out;
    };
    const std::vector<SpBox> ba = boxes(a), bb = boxes(b);
    for (const SpBox& x : ba) {
        for (const SpBox& y : bb) {
            if (x.isBoundInCross(y, kPmParamTol) != 0)
                return 1;
        }
    }
    return 0;
}

namespace {

// The crossing number at the point among the crossings (merged ones skipped), the last match
// winning; -1 when none lies there.
int crossingAt(const std::vector<IsectPack*>& crossings, const SpCoord3& p)
{
    int number = -1;
    for (IsectPack* x : crossings) {
        if (x->getIsectNum() != -1 && x->getIsectPoint() == p)
            number = x->getIsectNum();
    }
    return number;
}

// The pieces of the curve cut at the parameters, or none when the split fails.
std::vector<SpBezier> cutCurve(const SpBezier& curve, SpArrayD& params)
{
    std::vector<SpBezier> out;
    // The division is a method of the entity, so the curve is wrapped in a temporary one. The
    // references on it and on the list of pieces let both go at the end, after the pieces have
    // been copied out.
    auto* entity = new PmBezier(curve);
    entity->ref();
    PmList* pieces = entity->divideByParamTrimSurf(params);
    if (pieces != nullptr) {
        pieces->ref();
        for (PmBezier* piece : pmListItems<PmBezier>(pieces))
            out.push_back(piece->bezierData());
        pieces->unref();
    }
    entity->unref();
    return out;
}

} // namespace

// Cuts each shape at its crossings and numbers the pieces anew from 0, so a piece's number no
// longer matches the curve numbers stored in the crossings. Pieces inherit the attributes and
// flags of their shape.
void GtTrimSurf::divideShapeBezier(Shapes& w, Isects& c, Shapes& s)
{
    shapeCounter = 0;
    s.clear();
    for (ShapePack* shape : w) {
        const int number = shape->getBezNum();
        std::vector<std::pair<double, IsectPack*>> own;
        for (IsectPack* x : c) {
            const int* nums = x->getIsectBezNum();
            // A crossing that names the curve twice, as for edge cuts and closed starts, is
            // entered once through the first branch.
            if (nums[0] == number) {
                own.emplace_back(x->getIsectParam()[0], x);
            } else if (nums[1] == number) {
                own.emplace_back(x->getIsectParam()[1], x);
            }
        }
        std::stable_sort(own.begin(), own.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first - kPmParamTol; });
        SpArrayD params(static_cast<int>(own.size()));
        std::vector<IsectPack*> mine;
        for (size_t k = 0; k < own.size(); ++k) {
            params[static_cast<int>(k)] = own[k].first;
            mine.push_back(own[k].second);
        }
        const std::vector<SpBezier> pieces = cutCurve(shape->getBezier(), params);
        int attr = shape->getAttr();
        // A closed curve cut into two or more pieces yields open ones, so the attribute goes. Cut
        // only at its start it stays one closed piece and keeps it.
        if ((attr & ShapePack::kAttrClosed) != 0 && pieces.size() >= 2)
            attr &= ~ShapePack::kAttrClosed;
        for (const SpBezier& piece : pieces) {
            ShapePack* p = newShape(piece, shapeCounter++, attr);
            p->setFlag(shape->getFlag());
            SpCoord3 a, e;
            piece.startPoint(a);
            piece.endPoint(e);
            // Ends find their crossing by position among this curve's own crossings; an end where
            // none lies gets -1. Curves meeting at one point may still carry different numbers
            // here, which deleteSamePoint evens out.
            const int ends[2] = {crossingAt(mine, a), crossingAt(mine, e)};
            p->setEndPointNum(ends);
            s.push_back(p);
        }
    }
}

// Merges crossings at the same point into the first of them and renumbers the piece ends to match.
// If crossings 2, 5 and 7 coincide, ends numbered 5 and 7 become 2.
void GtTrimSurf::deleteSamePoint(Isects& c, Shapes& s)
{
    for (size_t i = 0; i < c.size(); ++i) {
        for (size_t j = i + 1; j < c.size(); ++j) {
            const int ni = c[i]->getIsectNum(), nj = c[j]->getIsectNum();
            if (ni == -1 || nj == -1)
                continue;
            if (!(c[i]->getIsectPoint() == c[j]->getIsectPoint()))
                continue;
            for (ShapePack* shape : s) {
                int* ends = shape->getEndPointNum();
                if (ends[0] == nj)
                    ends[0] = ni;
                if (ends[1] == nj)
                    ends[1] = ni;
            }
            // The merged crossing stays in the list with number -1, which makes this loop and
            // crossingAt pass over it.
            c[j]->setIsectNum(-1);
        }
    }
}

void GtTrimSurf::drawBox(SpBox& box, int colour)
{
    // The corners go round the box in order at z = 0, so the four lines close the outline.
    SpCoord3 a(box.xmin(), box.ymin(), 0), b(box.xmax(), box.ymin(), 0);
    SpCoord3 c(box.xmax(), box.ymax(), 0), d(box.xmin(), box.ymax(), 0);
    drawLine(a, b, colour);
    drawLine(b, c, colour);
    drawLine(c, d, colour);
    drawLine(d, a, colour);
}

void GtTrimSurf::drawLine(SpCoord3& /*a*/, SpCoord3& /*b*/, int /*colour*/) { }
