/*
 * Finds where a ball of fixed radius can touch two curves at once and turns each stretch of such
 * positions into lists of arcs. setInput copies both curves as Bezier data and has to come before
 * doit, which samples the first curve coarsely, groups neighbouring valid samples into runs,
 * pushes the run ends outward by bisection and samples each run again at the arc pitch. These
 * stages get their samples from centreAt, which finds the second contact and both centres. A
 * position where the ball does not fit gives an invalid CenterPack, not an error.
 */
#include "kernel/tools/GtBallOrbit.h"

#include "kernel/evalcore/PmArray.h"
#include "kernel/evalcore/PmTolerance.h"
#include "kernel/model/PmArc.h"
#include "kernel/model/PmBezier.h"
#include "kernel/model/PmCircle.h"
#include "kernel/model/PmList.h"
#include "kernel/surfaces/PmPlane.h"
#include "kernel/tools/GtIntersect.h"
#include "kernel/values/BezierPlanePack.h"
#include "kernel/values/SpPlane.h"

#include <cmath>
#include <vector>

namespace {

// A sample parameter this near the curve's end (within the parameter tolerance of 1) is taken
// at the end itself, so rounding in the steps never leaves the last sample just short of it.
constexpr double kEndParam = 1.0 - kPmParamTol;
constexpr int kContactSteps = 50;
constexpr int kEdgeSteps = 30;

/// Point and unit tangent of the curve at t: false where the curve has no tangent there.
bool frameAt(const SpBezier& c, double t, SpCoord3& p, SpCoord3& tangent)
{
    SpCoord3 normal, binormal, centre;
    double r = 0;
    return c.frenetFrame(t, p, tangent, normal, binormal, &r, centre) > 0;
}

/// The curve data of a Bezier curve entity, or of any curve convertible into one.
SpBezier bezierOf(PmGeom* g)
{
    if (g == nullptr)
        return SpBezier();
    if (auto* b = dynamic_cast<PmBezier*>(g))
        return b->bezierData();
    PmBezier* converted = GtTools::getBezierCurve(g);
    if (converted == nullptr)
        return SpBezier();
    // The converted entity is held while its data is copied and then let go; the returned SpBezier
    // is a value and does not depend on it.
    converted->ref();
    SpBezier out = converted->bezierData();
    converted->unref();
    return out;
}

// The list comes back with one reference that belongs to the caller, so each member filled from
// here needs exactly one unref in its destructor.
PmList* newHeldList()
{
    auto* list = new PmList();
    list->ref();
    return list;
}

} // namespace

// --- records -----------------------------------------------------------------------------------

CenterPack::CenterPack(const CenterPack& o) :
    PmObject(), centre_(o.centre_), otherCentre_(o.otherCentre_), contactPoint1_(o.contactPoint1_),
    contactPoint2_(o.contactPoint2_), arc_(o.arc_), otherArc_(o.otherArc_), parameter1_(o.parameter1_),
    parameter2_(o.parameter2_), valid_(o.valid_)
{
}

// The second arc swaps the contact points, so the two arcs run in opposite senses. This method can
// only clear `valid_`, which is why centreAt sets it to 1 before the call.
int CenterPack::createArcs(double r)
{
    const int first = arc_.createBy2p(contactPoint1_, contactPoint2_, centre_, r);
    const int second = otherArc_.createBy2p(contactPoint2_, contactPoint1_, otherCentre_, r);
    if (first != 0 || second != 0)
        valid_ = 0;
    return second;
}

ArcsListPack::ArcsListPack() : arcsList(newHeldList()), runList(newHeldList()) { }
// The base is built afresh instead of copied, and each shared list gains a reference to match the
// unref in this copy's own destructor.
ArcsListPack::ArcsListPack(const ArcsListPack& o) : PmObject(), arcsList(o.arcsList), runList(o.runList)
{
    if (arcsList != nullptr)
        arcsList->ref();
    if (runList != nullptr)
        runList->ref();
}
ArcsListPack::~ArcsListPack()
{
    if (arcsList != nullptr)
        arcsList->unref();
    if (runList != nullptr)
        runList->unref();
}

ArcPack::ArcPack() : list_(newHeldList()) { }
ArcPack::ArcPack(const ArcPack& o) : PmObject(), list_(o.list_)
{
    if (list_ != nullptr)
        list_->ref();
}
ArcPack::~ArcPack()
{
    if (list_ != nullptr)
        list_->unref();
}
// The new list is referenced before the old one is released, so passing the list already held does
// not destroy it in between. Null is accepted and leaves the pack without a list.
void ArcPack::setArcList(PmList* list)
{
    if (list != nullptr)
        list->ref();
    if (list_ != nullptr)
        list_->unref();
    list_ = list;
}

// --- the tool ----------------------------------------------------------------------------------

GtBallOrbit::GtBallOrbit() : arcLists_(newHeldList()), otherArcLists_(newHeldList()) { }

GtBallOrbit::~GtBallOrbit()
{
    arcLists_->unref();
    otherArcLists_->unref();
}

void GtBallOrbit::setInput(PmGeom* c1, PmGeom* c2, double r, double pitch, double tol)
{
    curve1 = c1;
    curve2 = c2;
    bezier1 = bezierOf(c1);
    bezier2 = bezierOf(c2);
    radius = r;
    arcPitch = pitch;
    orbitTolerance = tol;
    checkReady();
}

void GtBallOrbit::checkReady()
{
    if (curve1 != nullptr && curve2 != nullptr && radius > 0 && orbitTolerance != 0)
        status = 1;
}

int GtBallOrbit::doit()
{
    if (status != 1)
        return 0;
    orbit();
    return arcLists_->itemCount() > 0 && otherArcLists_->itemCount() > 0 ? 1 : 0;
}

int GtBallOrbit::refineContact(const SpCoord3& p1, const SpCoord3& q, double& t2)
{
    // Bisect between the first contact and the crossing for the point as far from the second
    // curve as from the first contact: the centre of a ball touching both there.
    SpCoord3 lo = p1;
    SpCoord3 hi = q;
    SpCoord3 m;
    SpCoord3 e;
    double t = 0;
    for (int i = 0; i < kContactSteps; ++i) {
        m = lo + (hi - lo) * 0.5;
        if (bezier2.getNearestPointOfCurve(m, &t, e) < 0)
            return -1;
        const double toFirst = m.distance(p1);
        const double toSecond = m.distance(e);
        if (std::fabs(toFirst - toSecond) < kPmPointTol)
            break;
        if (toSecond < toFirst) {
            hi = m;
        } else {
            lo = m;
        }
    }
    SpCoord3 p2, tangent2;
    if (!frameAt(bezier2, t, p2, tangent2))
        return -1;
    // The equal distance found must not exceed the ball's radius; otherwise this position counts
    // as one where the ball does not fit.
    if (m.distance(e) > radius)
        return -1;
    // A true foot point has its connecting line square to the tangent. A nearest point that is
    // merely an end of the second curve usually fails this and is refused.
    if (std::fabs((m - e).scalarProduct(tangent2)) >= kPmPointTol)
        return -1;
    t2 = t;
    return 0;
}

// Cuts the second curve with the plane normal to the first one at x. Only the first crossing is
// tried, so a later crossing is not considered when refineContact refuses that one. `t2` is
// written only on success.
int GtBallOrbit::matchParameter(double x, double& t2)
{
    SpCoord3 p1, tangent1;
    if (!frameAt(bezier1, x, p1, tangent1))
        return -1;
    const BezierPlanePack crossing(SpPlane(p1, tangent1), bezier2);
    if (crossing.crossCount < 1)
        return -1;
    return refineContact(p1, crossing.crossPoints[0], t2);
}

// Never returns null: when a step fails, the record comes back with its `parameter1` set and
// `valid` still 0, and callers must test that before using centres or arcs.
CenterPack* GtBallOrbit::centreAt(double x)
{
    auto* sample = new CenterPack();
    sample->setParameter1(x);
    double t2 = 0;
    if (matchParameter(x, t2) != 0)
        return sample;
    SpCoord3 p1, tangent1, p2, tangent2;
    if (!frameAt(bezier1, x, p1, tangent1) || !frameAt(bezier2, t2, p2, tangent2))
        return sample;
    // Candidate centres lie on the circle of the ball's radius around p1, in the plane normal to
    // the first curve.
    auto* c1 = new PmCircle(p1, radius, tangent1);
    c1->ref();
    PmGeom* other = nullptr;
    // With crossing tangents, the normal plane at p2 cuts this circle in the candidate centres.
    // With parallel tangents the two normal planes are parallel or the same and give no such cut,
    // so a second circle around p2 is used instead.
    if (SpCoord3::vectorProduct(tangent1, tangent2).length() < kPmParallelTol) {
        other = new PmCircle(p2, radius, tangent2);
    } else {
        other = new PmPlane(p2, tangent2, 10.0, 10.0);
    }
    other->ref();
    auto* meet = new GtIntersect(c1, other, 0);
    meet->ref();
    sample->contactPoint1() = p1;
    sample->contactPoint2() = p2;
    sample->setParameter2(t2);
    // Two intersection points are required, since a sample needs both a centre and an other
    // centre; a single touching point leaves it invalid.
    if (meet->numOfCorssPoint() > 1) {
        const SpCoord3 s0 = meet->crossPoint(0);
        const SpCoord3 s1 = meet->crossPoint(1);
        // The sign decides which point is the chosen centre, whatever order the intersection
        // returns them in, so neighbouring samples do not swap sides. With p1 at the origin,
        // tangent (0,0,1) and p2 at (2,0,0), the cross product is (0,2,0); s0 at (1,-1,0) gives -2
        // and becomes the centre.
        const bool firstSide = (s0 - p1).scalarProduct(SpCoord3::vectorProduct(tangent1, p2 - p1)) < 0;
        sample->centre() = firstSide ? s0 : s1;
        sample->otherCentre() = firstSide ? s1 : s0;
        sample->setValid(1);
        sample->createArcs(radius);
    }
    meet->unref();
    other->unref();
    c1->unref();
    return sample;
}

// The stages must run in this order, because buildArcs takes the limits of each run from the edges
// that extendRuns adds. The runs die with the pack, while the finished arcs live on in the two
// member lists.
void GtBallOrbit::orbit()
{
    auto* pack = new ArcsListPack();
    pack->ref();
    if (sampleRuns(pack->runList)) {
        extendRuns(pack->runList);
        buildArcs(pack->runList);
    }
    pack->unref();
}

// With the default step of 0.1 this takes eleven samples, at 0, 0.1 and so on to 1. An invalid
// sample closes the open run, so a run never spans a gap seen at this step; a gap narrower than
// the step can go unnoticed.
bool GtBallOrbit::sampleRuns(PmList* runs)
{
    PmList* run = nullptr;
    const int steps = static_cast<int>(std::ceil((1.0 + sampleStep) / sampleStep)) + 1;
    for (int i = 0; i <= steps; ++i) {
        double x = i * sampleStep;
        if (!(x < 1.0 + sampleStep))
            break;
        if (x >= kEndParam)
            x = 1.0;
        CenterPack* sample = centreAt(x);
        sample->ref();
        if (sample->valid() != 0) {
            if (run == nullptr)
                run = new PmList();
            run->appendLast(sample);
        } else if (run != nullptr) {
            runs->appendLast(run);
            run = nullptr;
        }
        sample->unref();
        // The exact comparison works because a value near or past the end was set to 1.0 above.
        if (x == 1.0)
            break;
    }
    // A run still open at the curve's end has not been stored yet.
    if (run != nullptr)
        runs->appendLast(run);
    return runs->itemCount() > 0;
}

// `inside` must be a parameter with a valid sample, since that sample is the first `best` and is
// returned if no midpoint is valid. From 0.3 inside and 0.2 outside the first try is 0.25; if
// valid, 0.225 follows, if not, 0.275. The result therefore stays on the valid side of the edge.
CenterPack* GtBallOrbit::findRunEdge(double inside, double outside)
{
    CenterPack* best = centreAt(inside);
    best->ref();
    for (int i = 0; i < kEdgeSteps; ++i) {
        const double d = 0.5 * (inside + outside);
        CenterPack* s = centreAt(d);
        s->ref();
        if (s->valid() != 0) {
            const double moved =
                std::fmax(s->centre().distance(best->centre()), s->otherCentre().distance(best->otherCentre()));
            inside = d;
            best->unref();
            best = s;
            // Once both centres have settled to the point tolerance, further halving gains
            // nothing.
            if (moved < kPmPointTol)
                break;
        } else {
            outside = d;
            s->unref();
        }
    }
    return best; // one reference, the caller's
}

void GtBallOrbit::extendRuns(PmList* runs)
{
    for (PmList* run : pmListItems<PmList>(runs)) {
        auto* first = static_cast<CenterPack*>(run->topItem());
        // A run that starts at 0 or ends at 1 already reaches the curve's end and has no edge to
        // search for.
        if (first->parameter1() > 0) {
            CenterPack* edge = findRunEdge(first->parameter1(), first->parameter1() - sampleStep);
            run->insertTop(edge);
            edge->unref();
        }
        auto* last = static_cast<CenterPack*>(run->lastItem());
        if (last->parameter1() < 1) {
            CenterPack* edge = findRunEdge(last->parameter1(), last->parameter1() + sampleStep);
            run->appendLast(edge);
            edge->unref();
        }
    }
}

// Converts the pitch into a parameter step by dividing by the whole curve's length. With length
// 200 and pitch 10 the step is 0.05, so a run from 0.2 to 0.43 is sampled at 0.2, 0.25, 0.3, 0.35,
// 0.4 and 0.43. The run must not be empty.
PmList* GtBallOrbit::resampleRun(PmList* run)
{
    auto* out = new PmList();
    const double a = static_cast<CenterPack*>(run->topItem())->parameter1();
    const double b = static_cast<CenterPack*>(run->lastItem())->parameter1();
    const double length = bezier1.length();
    // Written as negations so that a NaN is refused along with zero and negative values; the empty
    // list then makes buildArcs add nothing for this run.
    if (!(length > 0) || !(arcPitch > 0))
        return out;
    const double s = arcPitch / length;
    // A fine pitch on a long curve is bounded by the number of steps it asks for.
    const double steps = std::ceil((b - a) / s) + 1;
    for (int i = 0; i <= steps; ++i) {
        double f = a + i * s;
        if (!(f < b + s))
            break;
        // The step past the run's end, or one within the parameter tolerance short of it, is
        // taken at the end itself: the run's last arc stands on its refined edge, wherever the
        // run ends (at the curve's end the same as the curve's end snap).
        if (f >= b - kPmParamTol)
            f = b;
        CenterPack* sample = centreAt(f);
        sample->ref();
        if (sample->valid() != 0)
            out->appendLast(sample);
        sample->unref();
        if (f == b)
            break;
    }
    return out;
}

void GtBallOrbit::buildArcs(PmList* runs)
{
    for (PmList* run : pmListItems<PmList>(runs)) {
        PmList* samples = resampleRun(run);
        samples->ref();
        auto* arcs = new PmList();
        auto* others = new PmList();
        arcs->ref();
        others->ref();
        // Both lists are filled in step, so equal positions in `arcs` and `others` come from the
        // same sample.
        for (CenterPack* c : pmListItems<CenterPack>(samples)) {
            arcs->appendLast(new PmArc(c->arc()));
            others->appendLast(new PmArc(c->otherArc()));
        }
        // A run without arcs is left out of both results, which keeps arcLists_ and otherArcLists_
        // matched index by index.
        if (arcs->itemCount() > 0 && others->itemCount() > 0) {
            arcLists_->appendLast(arcs);
            otherArcLists_->appendLast(others);
        }
        arcs->unref();
        others->unref();
        samples->unref();
    }
}

void GtBallOrbit::showSample(CenterPack& sample, int other)
{
    auto* arc = new PmArc(other != 0 ? sample.otherArc() : sample.arc());
    arc->ref();
    pm_debug__show_object(arc, 0, 0);
    arc->unref();
}

int GtBallOrbit::sameSampleArc(CenterPack& a, CenterPack& b)
{
    // Two invalid samples are reported as different, even if their arcs would compare equal.
    if (a.valid() == 0 && b.valid() == 0) {
        return 0;
    }
    const SpArc3& p = a.arc();
    const SpArc3& q = b.arc();
    return (p.corigin() == q.corigin()) != 0 && p.cradius() == q.cradius() && (p.cnormal() == q.cnormal()) != 0 &&
                   (p.cangleS() == q.cangleS()) != 0 && (p.cangleE() == q.cangleE()) != 0
               ? 1
               : 0;
}
