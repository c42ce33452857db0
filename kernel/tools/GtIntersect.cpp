// The intersection tool: its result stores, the pair algorithms of points, lines, conics and
// planes over the numeric relation routines, Bezier curves and surfaces over their
// intersection packs, the queries on the results and its installation as the entities' service.
#include "kernel/tools/GtIntersect.h"

#include "kernel/model/GtIntersect.h"
#include "kernel/model/PmArc.h"
#include "kernel/model/PmBezier.h"
#include "kernel/model/PmCircle.h"
#include "kernel/model/PmEllipse.h"
#include "kernel/model/PmGeom.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmPoint.h"
#include "kernel/model/PmSurface.h"
#include "kernel/numeric/KernelNotes.h"
#include "kernel/numeric/PmConicRelation.h"
#include "kernel/numeric/PmEllipsePair.h"
#include "kernel/numeric/PmLineConic.h"
#include "kernel/numeric/PmNumTolerance.h"
#include "kernel/numeric/PmRelation.h"
#include "kernel/surfaces/PmPlane.h"
#include "kernel/tools/SurfaceIsectPack.h"
#include "kernel/values/BezierIsectPack.h"
#include "kernel/values/NearPointPack.h"
#include "kernel/values/SpArc3.h"
#include "kernel/values/SpBezier.h"
#include "kernel/values/SpCircle3.h"
#include "kernel/values/SpEllArc3.h"
#include "kernel/values/SpEllipse3.h"
#include "kernel/values/SpLine3.h"
#include "kernel/values/SpPlane.h"
#include "kernel/values/SpRelation.h"
#include "platform/CNumber.h"

#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

// Feeds the substitute angles given to completeFeet, which lie half a turn apart: 0 and kPi on a
// circle, kPi / 2 and 3 * kPi / 2 on an ellipse. All angles in these calculations are in radians.
constexpr double kPi = 3.14159265358979323846;
// Sizes both the local buffers of the nearest point search and the scratch arrays its callers pass
// in. The search result is cut to this count before it is copied, so the two sizes have to stay
// equal.
constexpr int kMaxBezierParams = 30; // parameters of one point on a Bezier curve

// The cast is unchecked. It relies on the pair table having chosen the handler by the entity's
// kind, so these helpers must not be called with another kind or with null. The reference leads
// into the entity's own data, so writing through it would change the model.
SpCoord3& pointOf(PmGeom* g)
{
    return static_cast<PmPoint*>(g)->pointData();
}
SpLine3& lineOf(PmGeom* g)
{
    return static_cast<PmLine*>(g)->lineData();
}
// Builds a plane value from the entity's origin and normal, so unlike the point and line helpers
// it gives the caller an object of its own.
SpPlane planeOf(PmGeom* g)
{
    auto* plane = static_cast<PmPlane*>(g);
    return SpPlane(plane->origin(), plane->normal());
}

/// The whole circle of a circle or arc entity.
SpCircle3 circleOf(PmGeom* g)
{
    // Widens an arc to its full circle, so the solvers can report points outside the arc's span.
    // isTruecross() is the query that asks the entities themselves afterwards. Any kind other than
    // an arc is taken for a circle.
    if (g->geometryType() == kGeomTypeArc) {
        SpCircle3 c;
        c.convertFromArc(static_cast<PmArc*>(g)->arcData());
        return c;
    }
    return static_cast<PmCircle*>(g)->circleData();
}

/// The whole ellipse of any conic entity.
SpEllipse3 ellipseOf(PmGeom* g)
{
    SpEllipse3 e;
    // Brings four kinds to one form, so a single ellipse routine can serve every pair of conics.
    // The default branch casts to PmEllipse without a test, so only conics may come here.
    switch (g->geometryType()) {
    case kGeomTypeArc:
        e.convertFromArc(static_cast<PmArc*>(g)->arcData());
        break;
    case kGeomTypeCircle:
        e.convertFromCircle(static_cast<PmCircle*>(g)->circleData());
        break;
    case kGeomTypeEllArc:
        e.convertFromEllipticalArc(static_cast<PmEllArc*>(g)->ellarcData());
        break;
    default:
        e = static_cast<PmEllipse*>(g)->ellipseData();
        break;
    }
    return e;
}

// Separates the kinds for which InterSBezierAndOther recomputes the other entity's parameters
// point by point from those whose parameters it takes straight from the pack.
bool isConic(int kind)
{
    return kind == kGeomTypeArc || kind == kGeomTypeCircle || kind == kGeomTypeEllipse || kind == kGeomTypeEllArc;
}

/// The candidates at the smallest distance, ties within 1e-6 of the last kept one included,
/// in the solver's order.
std::vector<int> keepNearest(const double* d, int n)
{
    std::vector<int> kept;
    // With no candidates the list stays empty, and callers test for that before they read the
    // distance of its first index.
    if (n <= 0)
        return kept;
    double x = d[0];
    kept.push_back(0);
    for (int j = 1; j < n; ++j) {
        // Each candidate is compared with the last kept distance, not with the first, so close
        // values can form a chain: 1.0, 1.0000008 and 1.0000016 are all kept although the ends
        // differ by more than the tolerance. The tie test comes first so that a slightly smaller
        // value joins the list instead of replacing it.
        if (std::fabs(d[j] - x) < NearPointPack::kTieTolerance) {
            kept.push_back(j);
            x = d[j];
        } else if (d[j] < x) {
            // A clearly smaller distance discards everything kept so far. With distances 5, 5 and
            // 3 the list goes from {0} to {0, 1} and then to {2}.
            kept.assign(1, j);
            x = d[j];
        }
    }
    return kept;
}

// Reads the i-th point of a flat coordinate array: for i = 2 these are the elements 6, 7 and 8.
SpCoord3 pointAt(const double* xyz, int i)
{
    return SpCoord3(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]);
}

} // namespace

/// A line against a whole circle or ellipse: crossings, else the filtered nearest candidates.
/// cls in the circle routine's classes (1 pierces the plane at the centre, 2 the axis, 3 in
/// the plane through the centre, 4 parallel to the axis, 5 parallel to the plane; -1 failure).
struct LineConicPack {
    int cls = 0;
    int crossCount = 0;
    int pairCount = 0;
    // Four candidates are the most these arrays hold, with three coordinates for each point, and
    // finish() cuts the counts to fit before anything reads them.
    double dist[4] = {};
    double conicPts[12] = {};
    double linePts[12] = {};
    double vectors[12] = {};
    double crossPts[12] = {};
    double angles[4] = {};
    double params[4] = {};
    // Indices into the candidate arrays, not copies. One index selects the distance, both points,
    // the angle and the parameter of the same candidate.
    std::vector<int> kept;

    LineConicPack(const SpLine3& line, const SpCircle3& c)
    {
        double toPlane = 0.0;
        // The circle routine returns the number of pairs before the number of crossings, while the
        // ellipse routine returns them the other way round. Both are plain integers, so a mistaken
        // order would compile without complaint.
        pm_rel__line_circle(c.corigin(), c.cradius(), c.cnormal(), line.cstart(), line.cend(), cls, pairCount,
                            crossCount, dist, conicPts, linePts, vectors, crossPts, angles, params, toPlane);
        finish();
    }
    LineConicPack(const SpLine3& line, SpEllipse3& e)
    {
        double w = e.self().radian(), lineAngle = 0.0;
        int code = 0;
        pm_rel__line_ellipse(e.origin(), e.radius(), w, e.normal(), line.cstart(), line.cend(), code, crossCount,
                             pairCount, dist, conicPts, linePts, vectors, crossPts, angles, params, lineAngle);
        // The ellipse routine's codes in the circle routine's classes.
        switch (code) {
        // Code 1 has no entry and falls to 0, so class 1 comes from the circle routine alone.
        case -1:
            cls = -1;
            break;
        case 2:
            cls = 2;
            break;
        case 3:
            cls = 3;
            break;
        case 4:
            cls = 4;
            break;
        case 5:
            cls = 5;
            break;
        default:
            cls = 0;
            break;
        }
        finish();
    }
    void finish()
    {
        // A negative count is treated as no crossing, and more than two are cut to two, the most a
        // line can have with a circle or ellipse.
        if (crossCount < 0)
            crossCount = 0;
        if (crossCount > 2)
            crossCount = 2;
        if (pairCount > 4)
            pairCount = 4;
        // Runs after the cut to four, so the filter stays inside dist. Without pairs the list
        // remains empty, which InterSLineAndCircle uses to recognise a line along the axis.
        if (pairCount > 0)
            kept = keepNearest(dist, pairCount);
    }
};

// ---------------------------------------------------------------------------------------------
// Result stores

void GtIntersect_data::clearDataMember()
{
    // Resets the state and the counts but leaves the arrays as they are. Old entries become
    // unreachable through the accessors, because these check the counts first.
    mode = kindF = kindS = result = status = numCross = 0;
    dist = 0.0;
    numNear = 0;
}

void GtIntersect_data::reallocCrossArea(int n)
{
    // Results are added one at a time and the arrays grow by one with each, so the earlier entries
    // have to survive the resize. The parameters get one value per point here; a surface needs two
    // and has its array enlarged separately.
    crossPoints.resize(n);
    crossParamF.resize(n);
    crossParamS.resize(n);
}

void GtIntersect_data::reallocNearArea(int n)
{
    nearPointF.resize(n);
    nearPointS.resize(n);
    nearParamF.resize(n);
    nearParamS.resize(n);
}

void GtIntersect_data::setCrossinfo(const SpCoord3& p, double tF, double tS)
{
    // Writes to the last counted slot, so the caller raises the count first. With a count of 0 the
    // index would be -1, hence the early return.
    if (numCross < 1)
        return;
    if (crossPoints.arraySize() < numCross)
        reallocCrossArea(numCross);
    crossPoints[numCross - 1] = p;
    crossParamF[numCross - 1] = tF;
    crossParamS[numCross - 1] = tS;
    // Each crossing is also a nearest pair whose two points coincide. The pair goes to slot
    // numNear - 1, so numNear has to be raised along with numCross or this would overwrite an
    // earlier pair or store nothing.
    setNearinfo(p, p, tF, tS);
}

void GtIntersect_data::setCrossinfo(TpArray<SpCoord3>& pts, SpArrayD& tF, SpArrayD& tS)
{
    // Takes a whole set at once: the counts must already be final and the source arrays at least
    // that long. The nearest pairs are read from the same arrays but counted by numNear, so the
    // caller sets both counts equal.
    if (crossPoints.arraySize() < numCross)
        reallocCrossArea(numCross);
    for (int i = 0; i < numCross; ++i) {
        crossPoints[i] = pts[i];
        crossParamF[i] = tF[i];
        crossParamS[i] = tS[i];
    }
    setNearinfo(pts, pts, tF, tS);
}

void GtIntersect_data::setNearinfo(const SpCoord3& pF, const SpCoord3& pS, double tF, double tS)
{
    if (numNear < 1)
        return;
    // Only the first point array is measured, on the understanding that the four near arrays grow
    // together in reallocNearArea.
    if (nearPointF.arraySize() < numNear)
        reallocNearArea(numNear);
    nearPointF[numNear - 1] = pF;
    nearPointS[numNear - 1] = pS;
    nearParamF[numNear - 1] = tF;
    nearParamS[numNear - 1] = tS;
}

void GtIntersect_data::setNearinfo(TpArray<SpCoord3>& pF, TpArray<SpCoord3>& pS, SpArrayD& tF, SpArrayD& tS)
{
    if (nearPointF.arraySize() < numNear)
        reallocNearArea(numNear);
    // Replaces the entries from index 0 on, unlike the single form, which writes only the last
    // slot.
    for (int i = 0; i < numNear; ++i) {
        nearPointF[i] = pF[i];
        nearPointS[i] = pS[i];
        nearParamF[i] = tF[i];
        nearParamS[i] = tS[i];
    }
}

// ---------------------------------------------------------------------------------------------
// Construction and results

GtIntersect::GtIntersect() = default;

GtIntersect::GtIntersect(PmGeom* g1, PmGeom* g2, int mode) : GtGeom2(g1, g2)
{
    // The calculation happens right here. The constructor records the mode and the kinds, then the
    // dispatcher picks a handler, which reads the pair through first() and second() and fills
    // data. The call must stay in this body and after these assignments: the overrides are active
    // only now, and the handlers read data.mode.
    data.mode = mode;
    // A null entity gets kind -1 and the dispatch is skipped, so the tool exists without results
    // and its accessors report a bad index.
    data.kindF = g1 != nullptr ? g1->geometryType() : -1;
    data.kindS = g2 != nullptr ? g2->geometryType() : -1;
    if (g1 != nullptr && g2 != nullptr)
        toolsDoCalcrate();
}

GtIntersect::GtIntersect(PmGeom* g, const SpCoord3& p)
{
    data.kindF = g != nullptr ? g->geometryType() : -1;
    data.kindS = kGeomTypePoint;
    setFirst(g);
    // The point is wrapped in an entity so that the same pair table can serve it. The base takes
    // the reference that keeps it alive, and it is always the second entity, so results for g are
    // read from the first side.
    setSecond(new PmPoint(p));
    if (g != nullptr)
        toolsDoCalcrate();
}

// The copy shares the two entities and takes over the finished results; nothing is computed again.
GtIntersect::GtIntersect(const GtIntersect& other) : GtGeom2(other), data(other.data) { }

GtIntersect& GtIntersect::operator=(const GtIntersect& other)
{
    // Assignment to itself ends here, before the base part exchanges any entity.
    if (this == &other)
        return *this;
    GtGeom2::operator=(other);
    data = other.data;
    return *this;
}

SpCoord3& GtIntersect::badPoint(const char* name, int i)
{
    kernelNotes().add(platform::formatC("Error !! GtIntersect::%s(%d): no such result", name, i));
    // The accessors return references, so a bad index still needs an object to refer to. The
    // neutral point is set to zero on every bad call, which wipes anything a caller wrote into it
    // earlier, and all bad references from one tool lead to the same object.
    neutralPoint.set(0.0, 0.0, 0.0);
    return neutralPoint;
}

double& GtIntersect::badValue(const char* name, int i)
{
    kernelNotes().add(platform::formatC("Error !! GtIntersect::%s(%d): no such result", name, i));
    neutralValue = 0.0;
    return neutralValue;
}

namespace {

/// Values per result in a parameter array: 2 on a surface.
int paramsPerResult(int kind)
{
    // Scales the index limits of the parameter accessors. A surface stores the pair (u, w) for
    // result i at 2 * i and 2 * i + 1, so three crossings allow the indices 0 to 5, while any
    // other kind allows 0 to 2.
    return kind == kGeomTypeSurface ? 2 : 1;
}

} // namespace

SpCoord3& GtIntersect::crossPoint(int i)
{
    // Checks the count as well as the array size, since the array may be longer than the valid
    // results. A failed check leaves a note and returns the neutral point, so reading past the end
    // does not fail loudly.
    if (i < 0 || i >= data.numCross || i >= data.crossPoints.arraySize())
        return badPoint("crossPoint", i);
    return data.crossPoints[i];
}

double& GtIntersect::param_of_cross_EntF(int i)
{
    // The index counts values, not crossings, and the two differ when the first entity is a
    // surface.
    if (i < 0 || i >= data.numCross * paramsPerResult(data.kindF) || i >= data.crossParamF.arraySize())
        return badValue("param_of_cross_EntF", i);
    return data.crossParamF[i];
}

double& GtIntersect::param_of_cross_EntS(int i)
{
    if (i < 0 || i >= data.numCross * paramsPerResult(data.kindS) || i >= data.crossParamS.arraySize())
        return badValue("param_of_cross_EntS", i);
    return data.crossParamS[i];
}

SpCoord3& GtIntersect::nearPoint_EntF(int i)
{
    if (i < 0 || i >= data.numNear || i >= data.nearPointF.arraySize())
        return badPoint("nearPoint_EntF", i);
    return data.nearPointF[i];
}

SpCoord3& GtIntersect::nearPoint_EntS(int i)
{
    if (i < 0 || i >= data.numNear || i >= data.nearPointS.arraySize())
        return badPoint("nearPoint_EntS", i);
    return data.nearPointS[i];
}

double& GtIntersect::param_of_near_EntF(int i)
{
    // Follows the rule of the crossing parameters but is limited by numNear. After a crossing is
    // stored, the nearest arrays mirror it and can be read in the same way.
    if (i < 0 || i >= data.numNear * paramsPerResult(data.kindF) || i >= data.nearParamF.arraySize())
        return badValue("param_of_near_EntF", i);
    return data.nearParamF[i];
}

double& GtIntersect::param_of_near_EntS(int i)
{
    if (i < 0 || i >= data.numNear * paramsPerResult(data.kindS) || i >= data.nearParamS.arraySize())
        return badValue("param_of_near_EntS", i);
    return data.nearParamS[i];
}

// ---------------------------------------------------------------------------------------------
// The pair table

void GtIntersect::pointAndPoint()
{
    InterSPointAndPoint();
}
void GtIntersect::pointAndLine()
{
    // The argument tells the algorithm which side its leading entity is on: 1 when it is the first
    // entity of the tool, 0 when it is the second. Here the leading entity is the line, which
    // stands second, so 0 is passed and the results are stored exchanged.
    InterSLineAndPoint(0);
}
void GtIntersect::pointAndArc()
{
    // In the algorithms for a point with a conic or a plane the point leads, so 1 is right for the
    // point first, and an arc goes the same way as a circle.
    InterSPointAndCircle(1);
}
void GtIntersect::pointAndCircle()
{
    InterSPointAndCircle(1);
}
void GtIntersect::pointAndEllipse()
{
    InterSPointAndEllipse(1);
}
void GtIntersect::pointAndEllipticalArc()
{
    InterSPointAndEllipse(1);
}
void GtIntersect::pointAndBezier()
{
    // The Bezier curve leads in this algorithm, so 0 is passed whenever it is the second entity,
    // whatever the first one is.
    InterSBezierAndOther(0);
}
void GtIntersect::pointAndPolyline()
{
    polylineFirstPoint(0);
}
void GtIntersect::pointAndPlane()
{
    InterSPointAndPlane(1);
}
void GtIntersect::pointAndSurface()
{
    // The surface leads here, in the same way as the Bezier curve in its own algorithm.
    InterSSurfAndOther(0);
}
void GtIntersect::lineAndPoint()
{
    InterSLineAndPoint(1);
}
void GtIntersect::lineAndLine()
{
    InterSLineAndLine();
}
void GtIntersect::lineAndArc()
{
    InterSLineAndCircle(1);
}
void GtIntersect::lineAndCircle()
{
    InterSLineAndCircle(1);
}
void GtIntersect::lineAndEllipse()
{
    InterSLineAndEllipse(1);
}
void GtIntersect::lineAndEllipticalArc()
{
    InterSLineAndEllipse(1);
}
void GtIntersect::lineAndBezier()
{
    InterSBezierAndOther(0);
}
void GtIntersect::lineAndPolyline()
{
    InterSPolylineAndOther(0);
}
void GtIntersect::lineAndPlane()
{
    InterSLineAndPlane(1);
}
void GtIntersect::lineAndSurface()
{
    InterSSurfAndOther(0);
}
void GtIntersect::arcAndPoint()
{
    InterSPointAndCircle(0);
}
void GtIntersect::arcAndLine()
{
    InterSLineAndCircle(0);
}
void GtIntersect::arcAndArc()
{
    // Pairs of conics need no side argument: both are turned into ellipses in the tool's own
    // order, and the results come back in that order.
    InterSEllipseAndEllipse();
}
void GtIntersect::arcAndCircle()
{
    InterSEllipseAndEllipse();
}
void GtIntersect::arcAndEllipse()
{
    InterSEllipseAndEllipse();
}
void GtIntersect::arcAndEllipticalArc()
{
    InterSEllipseAndEllipse();
}
void GtIntersect::arcAndBezier()
{
    InterSBezierAndOther(0);
}
void GtIntersect::arcAndPolyline()
{
    InterSPolylineAndOther(0);
}
void GtIntersect::arcAndPlane()
{
    // Against a plane the conic leads, so an arc or circle in first place passes 1.
    InterSCircleAndPlane(1);
}
void GtIntersect::arcAndSurface()
{
    InterSSurfAndOther(0);
}
void GtIntersect::circleAndPoint()
{
    InterSPointAndCircle(0);
}
void GtIntersect::circleAndLine()
{
    InterSLineAndCircle(0);
}
void GtIntersect::circleAndArc()
{
    InterSEllipseAndEllipse();
}
void GtIntersect::circleAndCircle()
{
    InterSEllipseAndEllipse();
}
void GtIntersect::circleAndEllipse()
{
    InterSEllipseAndEllipse();
}
void GtIntersect::circleAndEllipticalArc()
{
    InterSEllipseAndEllipse();
}
void GtIntersect::circleAndBezier()
{
    InterSBezierAndOther(0);
}
void GtIntersect::circleAndPolyline()
{
    InterSPolylineAndOther(0);
}
void GtIntersect::circleAndPlane()
{
    InterSCircleAndPlane(1);
}
void GtIntersect::circleAndSurface()
{
    InterSSurfAndOther(0);
}
void GtIntersect::ellipseAndPoint()
{
    InterSPointAndEllipse(0);
}
void GtIntersect::ellipseAndLine()
{
    InterSLineAndEllipse(0);
}
void GtIntersect::ellipseAndArc()
{
    InterSEllipseAndEllipse();
}
void GtIntersect::ellipseAndCircle()
{
    InterSEllipseAndEllipse();
}
void GtIntersect::ellipseAndEllipse()
{
    InterSEllipseAndEllipse();
}
void GtIntersect::ellipseAndEllipticalArc()
{
    InterSEllipseAndEllipse();
}
void GtIntersect::ellipseAndBezier()
{
    InterSBezierAndOther(0);
}
void GtIntersect::ellipseAndPolyline()
{
    InterSPolylineAndOther(0);
}
void GtIntersect::ellipseAndPlane()
{
    InterSEllipseAndPlane(1);
}
void GtIntersect::ellipseAndSurface()
{
    InterSSurfAndOther(0);
}
void GtIntersect::ellipticalArcAndPoint()
{
    InterSPointAndEllipse(0);
}
void GtIntersect::ellipticalArcAndLine()
{
    InterSLineAndEllipse(0);
}
void GtIntersect::ellipticalArcAndArc()
{
    InterSEllipseAndEllipse();
}
void GtIntersect::ellipticalArcAndCircle()
{
    InterSEllipseAndEllipse();
}
void GtIntersect::ellipticalArcAndEllipse()
{
    InterSEllipseAndEllipse();
}
void GtIntersect::ellipticalArcAndEllipticalArc()
{
    InterSEllipseAndEllipse();
}
void GtIntersect::ellipticalArcAndBezier()
{
    InterSBezierAndOther(0);
}
void GtIntersect::ellipticalArcAndPolyline()
{
    InterSPolylineAndOther(0);
}
void GtIntersect::ellipticalArcAndPlane()
{
    InterSEllipseAndPlane(1);
}
void GtIntersect::ellipticalArcAndSurface()
{
    InterSSurfAndOther(0);
}
void GtIntersect::bezierAndPoint()
{
    InterSBezierAndOther(1);
}
void GtIntersect::bezierAndLine()
{
    InterSBezierAndOther(1);
}
void GtIntersect::bezierAndArc()
{
    InterSBezierAndOther(1);
}
void GtIntersect::bezierAndCircle()
{
    InterSBezierAndOther(1);
}
void GtIntersect::bezierAndEllipse()
{
    InterSBezierAndOther(1);
}
void GtIntersect::bezierAndEllipticalArc()
{
    InterSBezierAndOther(1);
}
void GtIntersect::bezierAndBezier()
{
    // With two Bezier curves the first one leads, and the second is handled as the other entity.
    InterSBezierAndOther(1);
}
void GtIntersect::bezierAndPolyline()
{
    InterSPolylineAndOther(0);
}
void GtIntersect::bezierAndPlane()
{
    InterSBezierAndOther(1);
}
void GtIntersect::bezierAndSurface()
{
    InterSSurfAndOther(0);
}
void GtIntersect::polylineAndPoint()
{
    polylineFirstPoint(1);
}
void GtIntersect::polylineAndLine()
{
    InterSPolylineAndOther(1);
}
void GtIntersect::polylineAndArc()
{
    InterSPolylineAndOther(1);
}
void GtIntersect::polylineAndCircle()
{
    InterSPolylineAndOther(1);
}
void GtIntersect::polylineAndEllipse()
{
    InterSPolylineAndOther(1);
}
void GtIntersect::polylineAndEllipticalArc()
{
    InterSPolylineAndOther(1);
}
void GtIntersect::polylineAndBezier()
{
    InterSPolylineAndOther(1);
}
void GtIntersect::polylineAndPolyline()
{
    InterSPolylineAndPolyline();
}
void GtIntersect::polylineAndPlane() { }
void GtIntersect::polylineAndSurface() { }
void GtIntersect::planeAndPoint()
{
    InterSPointAndPlane(0);
}
void GtIntersect::planeAndLine()
{
    InterSLineAndPlane(0);
}
void GtIntersect::planeAndArc()
{
    InterSCircleAndPlane(0);
}
void GtIntersect::planeAndCircle()
{
    InterSCircleAndPlane(0);
}
void GtIntersect::planeAndEllipse()
{
    InterSEllipseAndPlane(0);
}
void GtIntersect::planeAndEllipticalArc()
{
    InterSEllipseAndPlane(0);
}
void GtIntersect::planeAndBezier()
{
    InterSBezierAndOther(0);
}
void GtIntersect::planeAndPolyline() { }
void GtIntersect::planeAndPlane()
{
    InterSPlaneAndPlane();
}
void GtIntersect::planeAndSurface() { }
void GtIntersect::surfaceAndPoint()
{
    InterSSurfAndOther(1);
}
void GtIntersect::surfaceAndLine()
{
    InterSSurfAndOther(1);
}
void GtIntersect::surfaceAndArc()
{
    InterSSurfAndOther(1);
}
void GtIntersect::surfaceAndCircle()
{
    InterSSurfAndOther(1);
}
void GtIntersect::surfaceAndEllipse()
{
    InterSSurfAndOther(1);
}
void GtIntersect::surfaceAndEllipticalArc()
{
    InterSSurfAndOther(1);
}
void GtIntersect::surfaceAndBezier()
{
    InterSSurfAndOther(1);
}
void GtIntersect::surfaceAndPolyline() { }
void GtIntersect::surfaceAndPlane() { }
void GtIntersect::surfaceAndSurface() { }

void GtIntersect::polylineFirstPoint(int a)
{
    InterSPolylineAndOther(a);
    // The nearest point search runs only if the first pass left result at 0, so a crossing already
    // found is not followed by further nearest pairs.
    if (data.result == 0)
        InterSPolyPointNear(a);
}

// ---------------------------------------------------------------------------------------------
// Stores in the tool's order

void GtIntersect::addCross(const SpCoord3& p, double tA, double tB, int a)
{
    // Both counts go up before the store, because the store writes at count - 1 and mirrors the
    // crossing among the nearest pairs.
    ++data.numCross;
    ++data.numNear;
    // The algorithms name their entities A and B, while the results are kept as first and second.
    // For a circle with a line the line is A and a = 0, so a line parameter of 0.25 and an angle
    // of 1.5 are stored as first 1.5 and second 0.25.
    if (a == 1)
        data.setCrossinfo(p, tA, tB);
    else
        data.setCrossinfo(p, tB, tA);
}

void GtIntersect::addNear(const SpCoord3& pA, double tA, const SpCoord3& pB, double tB, int a)
{
    ++data.numNear;
    // Points and parameters are exchanged together, so each point stays with the parameter on its
    // own entity.
    if (a == 1)
        data.setNearinfo(pA, pB, tA, tB);
    else
        data.setNearinfo(pB, pA, tB, tA);
}

void GtIntersect::crossPointReSetCheck(const SpCoord3& p, double tF, double tS)
{
    // Skips a point that equals a stored crossing, so an end point the solver has already found is
    // not entered twice. The parameters play no part in the comparison.
    for (int i = 0; i < data.numCross; ++i)
        if (data.crossPoints[i] == p)
            return;
    addCross(p, tF, tS, 1);
}

void GtIntersect::nearPointReSetCheck(const SpCoord3& p, double tF, double tS)
{
    // Either side of a stored pair is enough to count as a duplicate. A new point is entered as a
    // pair with itself on both sides.
    for (int i = 0; i < data.numNear; ++i)
        if (data.nearPointF[i] == p || data.nearPointS[i] == p)
            return;
    addNear(p, tF, p, tS, 1);
}

namespace {

/// Start and end parameters of an open curve: an arc's or elliptic arc's own angles, else 0
/// and 1 (the line's convention).
void endParameters(PmGeom* g, double& s, double& e)
{
    // The defaults fit a line, whose parameter runs from 0 at its start to 1 at its end. Arcs
    // replace them with their own angles, so that an end point gets the same kind of parameter as
    // a solver result.
    s = 0.0;
    e = 1.0;
    if (g->geometryType() == kGeomTypeArc) {
        SpArc3& arc = static_cast<PmArc*>(g)->arcData();
        s = arc.angleS().radian();
        e = arc.angleE().radian();
    } else if (g->geometryType() == kGeomTypeEllArc) {
        SpEllArc3& arc = static_cast<PmEllArc*>(g)->ellarcData();
        s = arc.angleS().radian();
        e = arc.angleE().radian();
    }
}

} // namespace

void GtIntersect::arcEndpCheck()
{
    PmGeom* f = first();
    PmGeom* s = second();
    // A closed curve has no ends to share, so the check concerns two open curves. It runs after
    // the solver's crossings are stored and adds the ends that both curves share.
    if (f->isClose() != 0 || s->isClose() != 0)
        return;
    PmList* ends = f->endPoint();
    if (ends == nullptr)
        return;
    // The reference keeps the list alive while it is read, and the release below lets it go again.
    // The end points are copied out before that, because the items may disappear with the list.
    ends->ref();
    SpCoord3 s1, e1;
    bool two = false;
    if (ends->countItem() == 2) {
        // The items are checked by type, and unless both are points the method leaves without
        // adding anything.
        auto* a = dynamic_cast<PmPoint*>(ends->topItem());
        auto* b = dynamic_cast<PmPoint*>(ends->lastItem());
        if (a != nullptr && b != nullptr) {
            s1 = a->pointData();
            e1 = b->pointData();
            two = true;
        }
    }
    ends->unref();
    if (!two)
        return;
    double fs = 0, fe = 1, ss = 0, se = 1;
    endParameters(f, fs, fe);
    endParameters(s, ss, se);
    // The end of the first curve is compared with the start and then the end of the second, and
    // the matching parameters are paired. If a line's end meets an arc's start, for example, the
    // line's parameter 1 goes with the arc's start angle. The values are already in the tool's
    // order, so no side argument is needed.
    if (s->isStart(s1) != 0)
        crossPointReSetCheck(s1, fs, ss);
    else if (s->isEnd(s1) != 0)
        crossPointReSetCheck(s1, fs, se);
    if (s->isStart(e1) != 0)
        crossPointReSetCheck(e1, fe, ss);
    else if (s->isEnd(e1) != 0)
        crossPointReSetCheck(e1, fe, se);
}

// ---------------------------------------------------------------------------------------------
// Points, lines, conics and planes

void GtIntersect::InterSPointAndPoint()
{
    SpCoord3& p = pointOf(first());
    SpCoord3& q = pointOf(second());
    data.dist = p.distance(q);
    // Mode 2 asks for nearest points only, so even coinciding points are stored as a pair there
    // and result stays unset. The other handlers follow the same rule.
    if (data.mode != 2 && data.dist < kPmPointTol) {
        data.result = 1;
        addCross(p, 0.0, 0.0, 1);
        return;
    }
    addNear(p, 0.0, q, 0.0, 1);
}

void GtIntersect::InterSLineAndPoint(int a)
{
    SpLine3& line = lineOf(a == 1 ? first() : second());
    SpCoord3& p = pointOf(a == 1 ? second() : first());
    const SpPointSegmentRelation rel(line, p);
    data.dist = rel.distance;
    // Only a point on the line counts as a crossing, and the foot is stored for it rather than the
    // given point. Otherwise the foot and the point form the nearest pair; a point entity has no
    // parameter and gets 0.
    if (data.mode != 2 && rel.onLine == 1) {
        data.result = 1;
        addCross(rel.foot, rel.t, 0.0, a);
        return;
    }
    addNear(rel.foot, rel.t, p, 0.0, a);
}

namespace {

/// Feet the relation routine leaves unset (a point at the centre or on the axis): curve points
/// at the reported distances, with their angles asked of the curve again.
template <class Conic>
void completeFeet(NearPointPack& pack, const SpCoord3& p, const Conic& conic, double a0, double a1)
{
    for (int k = 0; k < pack.count; ++k) {
        // A foot is accepted if its distance to the point agrees with the reported one. If the
        // routine reports 5 but the foot lies 0 away, the difference of 5 exceeds the tolerance
        // and the foot is replaced by a curve point at a0 or a1.
        if (std::fabs(pack.feet[k].distance(p) - pack.distances[k]) < kPmPointTol)
            continue;
        conic.getPointByParam(k == 0 ? a0 : a1, pack.feet[k]);
        // The vector depends on the foot, so it has to be renewed with it.
        pack.vectors[k] = pack.feet[k] - p;
    }
}

} // namespace

void GtIntersect::InterSPointAndCircle(int a)
{
    SpCoord3& p = pointOf(a == 1 ? first() : second());
    const SpCircle3 circle = circleOf(a == 1 ? second() : first());
    NearPointPack pack(circle, p, 0);
    // Classes 2 and 4 are those in which feet may be left unset. The other classes use the
    // routine's results unchanged.
    if (pack.classCode == 2 || pack.classCode == 4) {
        completeFeet(pack, p, circle, 0.0, kPi);
        // The angles are computed anew from the finished feet, by asking the same routine about a
        // point on the circle. They thus follow its own convention and not the parameter passed to
        // getPointByParam, which need not be the same.
        for (int k = 0; k < pack.count; ++k)
            pack.angles[k] = NearPointPack(circle, pack.feet[k], 0).angles[0];
    }
    storePointConic(pack, p, a);
}

void GtIntersect::InterSPointAndEllipse(int a)
{
    SpCoord3& p = pointOf(a == 1 ? first() : second());
    const SpEllipse3 ellipse = ellipseOf(a == 1 ? second() : first());
    NearPointPack pack(ellipse, p);
    pack.uniqueParams();
    if (pack.classCode == 2 || pack.classCode == 4) {
        // Works as for the circle but starts from other angles, a quarter turn and three quarters
        // of a turn.
        completeFeet(pack, p, ellipse, kPi / 2.0, 3.0 * kPi / 2.0);
        for (int k = 0; k < pack.count; ++k) {
            NearPointPack at(ellipse, pack.feet[k]);
            at.uniqueParams();
            // The second query may return no angle, and in that case the earlier one is kept.
            if (at.count > 0)
                pack.angles[k] = at.angles[0];
        }
    }
    storePointConic(pack, p, a);
}

void GtIntersect::storePointConic(const NearPointPack& pack, const SpCoord3& p, int a)
{
    // Class 5 means that the point lies on the curve. In mode 2 such a point is handled with the
    // nearest pairs below.
    if (data.mode != 2 && pack.classCode == 5) {
        data.result = 1;
        addCross(pack.onPoint, 0.0, pack.angles[0], a);
        return;
    }
    if (pack.classCode < 0) {
        data.status = -2;
        return;
    }
    // Translates the routine's classes into the tool's own status numbers, which differ: class 2
    // becomes 4, class 3 becomes 5 and class 4 becomes 2. The status only adds information, since
    // the nearest pairs are still stored.
    if (pack.classCode == 2)
        data.status = 4;
    else if (pack.classCode == 3)
        data.status = 5;
    else if (pack.classCode == 4)
        data.status = 2;
    if (pack.count > 0)
        data.dist = pack.distances[0];
    for (int k = 0; k < pack.count; ++k)
        addNear(p, 0.0, pack.feet[k], pack.angles[k], a);
}

void GtIntersect::InterSPointAndPlane(int a)
{
    SpCoord3& p = pointOf(a == 1 ? first() : second());
    const SpPlane plane = planeOf(a == 1 ? second() : first());
    const SpPointLineRelation rel(p, plane);
    if (data.mode != 2 && rel.onBase == 1) {
        data.result = 1;
        // Both parameters are 0, since neither a point nor a plane has one here, so the side
        // argument makes no difference for the crossing. The nearest pair below does need it, to
        // keep its two points on their proper sides.
        addCross(rel.foot, 0.0, 0.0, 1);
        return;
    }
    // Any answer other than 0 or 1 is a failure of the relation routine and gives status -2
    // without results.
    if (rel.onBase != 0 && rel.onBase != 1) {
        data.status = -2;
        return;
    }
    data.dist = rel.along;
    addNear(p, 0.0, rel.foot, 0.0, a);
}

void GtIntersect::InterSLineAndLine()
{
    SpLine3& l1 = lineOf(first());
    SpLine3& l2 = lineOf(second());
    const SpLineCrossRelation rel(l1, l2);
    if (rel.relation < 0) {
        data.status = 7;
        return;
    }
    // The crossing is tested before the remaining relations, so a pair reported as crossing is
    // stored as such whatever its relation number.
    if (data.mode != 2 && rel.crossing == 1) {
        data.result = 1;
        addCross(rel.middle, rel.paramA, rel.paramB, 1);
        return;
    }
    if (rel.relation == 3) {
        data.status = -1;
        return;
    }
    // Parallel lines have no single closest pair, so the start of the first line and its foot on
    // the second stand for all of them. The start has parameter 0, but the foot's parameter is
    // stored as 0 too.
    if (rel.relation == 2) {
        data.status = 3;
        data.dist = rel.distance;
        const SpPointSegmentRelation foot(l2, l1.cstart());
        addNear(l1.cstart(), 0.0, foot.foot, 0.0, 1);
        return;
    }
    data.dist = rel.distance;
    addNear(rel.closestA, rel.paramA, rel.closestB, rel.paramB, 1);
}

namespace {

/// The tool's status of a line against a conic that does not cross it.
int lineConicStatus(int cls)
{
    // Classes without an entry, among them class 3, give 0, meaning no special position.
    switch (cls) {
    case 1:
        return 2;
    case 2:
        return 4;
    case 4:
        return 6;
    case 5:
        return 3;
    default:
        return 0;
    }
}

} // namespace

void GtIntersect::InterSLineAndCircle(int a)
{
    SpLine3& line = lineOf(a == 1 ? first() : second());
    const SpCircle3 circle = circleOf(a == 1 ? second() : first());
    LineConicPack pack(line, circle);
    // The routine offers neither crossings nor pairs in this case, so a pair is made here: the
    // foot of the centre on the line and the circle point at parameter 0. For a circle of radius 5
    // the distance becomes 5.
    if (pack.cls == 2 && pack.crossCount <= 0 && pack.kept.empty()) {
        // The line is the axis: every circle point lies at the same distance from the centre.
        data.status = lineConicStatus(pack.cls);
        const SpPointSegmentRelation centre(line, circle.corigin());
        SpCoord3 onCircle;
        circle.getPointByParam(0.0, onCircle);
        // Asks the point routine for the angle, so that it follows the same convention as the
        // other circle results.
        const double angle = NearPointPack(circle, onCircle, 0).angles[0];
        data.dist = circle.cradius();
        addNear(centre.foot, centre.t, onCircle, angle, a);
        return;
    }
    storeLineConic(pack, a);
}

void GtIntersect::InterSLineAndEllipse(int a)
{
    SpLine3& line = lineOf(a == 1 ? first() : second());
    SpEllipse3 ellipse = ellipseOf(a == 1 ? second() : first());
    LineConicPack pack(line, ellipse);
    storeLineConic(pack, a);
}

void GtIntersect::storeLineConic(const LineConicPack& pack, int a)
{
    // Failure is tested first, because the other fields have no meaning after it.
    if (pack.cls < 0) {
        data.status = -2;
        return;
    }
    if (data.mode != 2 && pack.crossCount > 0) {
        data.result = 1;
        for (int i = 0; i < pack.crossCount; ++i)
            addCross(pointAt(pack.crossPts, i), pack.params[i], pack.angles[i], a);
        // Has to follow the loop: it compares shared end points with the crossings already stored,
        // and before the loop there would be nothing to compare with.
        arcEndpCheck();
        return;
    }
    data.status = lineConicStatus(pack.cls);
    if (pack.crossCount > 0) {
        // Nearest points only of a crossing pair: the routine gives the crossings alone.
        for (int i = 0; i < pack.crossCount; ++i)
            addNear(pointAt(pack.crossPts, i), pack.params[i], pointAt(pack.crossPts, i), pack.angles[i], a);
        return;
    }
    // The kept distances lie within the tie tolerance of their neighbours, so the first one stands
    // for all of them.
    if (!pack.kept.empty())
        data.dist = pack.dist[pack.kept[0]];
    for (int k : pack.kept)
        addNear(pointAt(pack.linePts, k), pack.params[k], pointAt(pack.conicPts, k), pack.angles[k], a);
}

void GtIntersect::InterSLineAndPlane(int a)
{
    SpLine3& line = lineOf(a == 1 ? first() : second());
    SpPlane plane = planeOf(a == 1 ? second() : first());
    int count = 0, cls = 0, third = 0;
    double dist = 0.0, t = 0.0, angle = 0.0;
    SpCoord3 point, vector, point2;
    pm_rel__line_plane(line.cstart(), line.cend(), plane.corigin(), plane.cnormal(), count, cls, third, dist, point,
                       vector, point2, t, angle);
    // The count also carries failure: a negative value means the routine could not decide, while 0
    // simply means no crossing.
    if (count < 0) {
        data.status = -2;
        return;
    }
    if (data.mode != 2 && count > 0) {
        data.result = 1;
        addCross(point, t, 0.0, a);
        return;
    }
    // When no crossing is stored, the start of the line and its foot on the plane form the nearest
    // pair, so the line's parameter is 0.
    const SpPointLineRelation rel(line.cstart(), plane);
    data.dist = rel.along;
    addNear(line.cstart(), 0.0, rel.foot, 0.0, a);
}

void GtIntersect::InterSEllipseAndEllipse()
{
    SpEllipse3 e1 = ellipseOf(first());
    SpEllipse3 e2 = ellipseOf(second());
    const double w1 = e1.self().radian(), w2 = e2.self().radian();
    int pairs = 0, code = 0;
    // The buffers are generous for the limits applied below: at most 4 crossings and 16 pairs are
    // read. Points take three values each, so 96 values hold 32 points and the 48 of x hold 16.
    std::vector<double> dist(32), p1(96), p2(96), x(48), a1(32), a2(32), t1(16), t2(16);
    pm_rel__ellipse_ellipse(e1.origin(), e1.radius(), e1.normal(), w1, e2.origin(), e2.radius(), e2.normal(), w2, pairs,
                            code, dist.data(), p1.data(), p2.data(), x.data(), a1.data(), a2.data(), t1.data(),
                            t2.data());
    // A negative code gives a status instead of results: -1 becomes 3, -2 becomes -1, and any
    // other becomes -2. A positive code is the number of crossings.
    if (code < 0) {
        data.status = code == -1 ? 3 : (code == -2 ? -1 : -2);
        return;
    }
    if (code > 4)
        code = 4;
    if (data.mode != 2 && code > 0) {
        data.result = 1;
        // Crossings take their parameters from t1 and t2, while the nearest pairs further down use
        // a1 and a2. The two sets are separate outputs and must not be mixed.
        for (int i = 0; i < code; ++i)
            addCross(pointAt(x.data(), i), t1[i], t2[i], 1);
        arcEndpCheck();
        return;
    }
    if (code > 0) { // nearest points only of a crossing pair: the crossings
        for (int i = 0; i < code; ++i)
            addNear(pointAt(x.data(), i), t1[i], pointAt(x.data(), i), t2[i], 1);
        return;
    }
    if (pairs > 16)
        pairs = 16;
    const std::vector<int> kept = keepNearest(dist.data(), pairs);
    if (!kept.empty())
        data.dist = dist[kept[0]];
    for (int k : kept)
        addNear(pointAt(p1.data(), k), a1[k], pointAt(p2.data(), k), a2[k], 1);
}

/// A whole conic (a = b for a circle) against a plane.
struct ConicPlanePack {
    // This count and pairCount are cut to the four places of the arrays. A negative crossing count
    // passes the cut, and the reader treats it as none because it tests for values above 0.
    int crossCount = 0;
    int cls = 0;
    int pairCount = 0;
    double dist[4] = {};
    double conicPts[12] = {};
    double planePts[12] = {};
    double vectors[12] = {};
    double crossPts[12] = {};
    double pairAngles[4] = {};
    double crossAngles[4] = {};
    std::vector<int> kept;

    ConicPlanePack(const SpCoord3& c, double a, double b, const SpCoord3& n, double q, const SpPlane& plane)
    {
        double normalAngle = 0.0;
        pm_rel__conic_plane(c, a, b, n, q, plane.corigin(), plane.cnormal(), crossCount, cls, pairCount, dist, conicPts,
                            planePts, vectors, crossPts, pairAngles, crossAngles, normalAngle);
        if (crossCount > 4)
            crossCount = 4;
        if (pairCount > 4)
            pairCount = 4;
        if (pairCount > 0)
            kept = keepNearest(dist, pairCount);
    }
};

void GtIntersect::InterSCircleAndPlane(int a)
{
    const SpCircle3 circle = circleOf(a == 1 ? first() : second());
    const SpPlane plane = planeOf(a == 1 ? second() : first());
    // A circle is passed as a conic with both radii equal and a rotation of 0, so one routine
    // serves both shapes.
    const ConicPlanePack pack(circle.corigin(), circle.cradius(), circle.cradius(), circle.cnormal(), 0.0, plane);
    storeConicPlane(pack, a);
}

void GtIntersect::InterSEllipseAndPlane(int a)
{
    SpEllipse3 e = ellipseOf(a == 1 ? first() : second());
    const SpPlane plane = planeOf(a == 1 ? second() : first());
    const ConicPlanePack pack(e.corigin(), e.cradiusLong(), e.cradiusShort(), e.cnormal(), e.self().radian(), plane);
    storeConicPlane(pack, a);
}

void GtIntersect::storeConicPlane(const ConicPlanePack& pack, int a)
{
    if (pack.cls < 0) {
        data.status = -2;
        return;
    }
    if (data.mode != 2 && pack.crossCount > 0) {
        data.result = 1;
        for (int i = 0; i < pack.crossCount; ++i)
            addCross(pointAt(pack.crossPts, i), pack.crossAngles[i], 0.0, a);
        return;
    }
    // Classes 1, 2 and 3 become the statuses 6, 3 and 5, and anything else becomes 0. This comes
    // after the crossing branch, so a stored crossing leaves the status as it was.
    data.status = pack.cls == 1 ? 6 : (pack.cls == 2 ? 3 : (pack.cls == 3 ? 5 : 0));
    // Reached with crossings only in mode 2: each crossing point is stored as a nearest pair on
    // both entities.
    if (pack.crossCount > 0) {
        for (int i = 0; i < pack.crossCount; ++i)
            addNear(pointAt(pack.crossPts, i), pack.crossAngles[i], pointAt(pack.crossPts, i), 0.0, a);
        return;
    }
    if (!pack.kept.empty())
        data.dist = pack.dist[pack.kept[0]];
    for (int k : pack.kept)
        addNear(pointAt(pack.conicPts, k), pack.pairAngles[k], pointAt(pack.planePts, k), 0.0, a);
}

void GtIntersect::InterSPlaneAndPlane()
{
    const SpPlane p1 = planeOf(first());
    const SpPlane p2 = planeOf(second());
    int count = 0, cls = 0, third = 0;
    double dist = 0.0, angle = 0.0;
    SpCoord3 vector, point;
    pm_rel__plane_plane(p1.corigin(), p1.cnormal(), p2.corigin(), p2.cnormal(), count, cls, third, dist, vector, point,
                        angle);
    // Class 3 and every failure end with status -1 and no results.
    if (cls == 3 || cls < 0 || count < 0) {
        data.status = -1;
        return;
    }
    // Clearing the count for class 2 keeps these planes out of the crossing branch, whatever the
    // routine returned, and sends them on to the nearest pair with status 3.
    if (cls == 2)
        count = 0;
    if (data.mode != 2 && count >= 1) {
        data.result = 1;
        // One point stands for the whole common line of the two planes; its direction is not
        // stored.
        addCross(point, 0.0, 0.0, 1);
        return;
    }
    if (cls == 2)
        data.status = 3;
    const SpPointLineRelation rel(p1.corigin(), p2);
    data.dist = rel.along;
    addNear(p1.corigin(), 0.0, rel.foot, 0.0, 1);
}

// ---------------------------------------------------------------------------------------------
// Bezier curves and surfaces

double GtIntersect::getParameterForBezierPoint(PmGeom* entity, const SpCoord3& p)
{
    // Runs a small point query on the entity and uses only its parameter. A crossing is preferred,
    // then the first nearest foot, and 0 is returned if neither exists. The reference taken here
    // is given back before the return, so the value is read first.
    auto* query = new GtIntersect(entity, p);
    query->ref();
    double t = 0.0;
    if (query->data.numCross > 0)
        t = query->data.crossParamF[0];
    else if (query->data.numNear > 0)
        t = query->data.nearParamF[0];
    query->unref();
    return t;
}

int GtIntersect::reCalcParameterRbezToBez(const SpBezier& c, const SpCoord3& p, SpArrayD& params)
{
    int count = 0;
    double t[kMaxBezierParams] = {}, d[kMaxBezierParams] = {};
    SpCoord3 feet[kMaxBezierParams];
    c.getNearestPointOfCurveMany(p, &count, t, feet, d);
    if (count > kMaxBezierParams)
        count = kMaxBezierParams;
    if (count < 0)
        count = 0;
    // The caller's array needs room for kMaxBezierParams values. More than one parameter can come
    // back for a single point, for instance where a curve passes through it twice.
    for (int i = 0; i < count; ++i)
        params[i] = t[i];
    return count;
}

int GtIntersect::reCalcParameterRbezToOther(PmGeom* g, const SpCoord3& p, SpArrayD& params)
{
    // A Bezier curve may return several parameters, while any other entity gives exactly one, so
    // callers loop over the returned count.
    if (g->geometryType() == kGeomTypeBezier)
        return reCalcParameterRbezToBez(static_cast<PmBezier*>(g)->bezierData(), p, params);
    params[0] = getParameterForBezierPoint(g, p);
    return 1;
}

void GtIntersect::setCrossInfoByBezier(PmGeom* o, BezierIsectPack& r, int a)
{
    data.result = 1;
    // The counts start from 0 because addCross raises them itself. A point with several parameters
    // on the other entity becomes several crossings, so the final count can exceed the pack's.
    data.numCross = 0;
    data.numNear = 0;
    SpArrayD scratch(kMaxBezierParams);
    for (int i = 0; i < r.crossingCount; ++i) {
        const SpCoord3 p = r.coordOfCross(i);
        const int k = reCalcParameterRbezToOther(o, p, scratch);
        for (int j = 0; j < k; ++j)
            addCross(p, r.param(i), scratch[j], a);
    }
}

void GtIntersect::setNearInfoByBezier(PmGeom* o, BezierIsectPack& r, int a)
{
    data.numNear = 0;
    SpArrayD scratch(kMaxBezierParams);
    for (int i = 0; i < r.approachCount; ++i) {
        // The parameter is recomputed for the point on the other entity, not for the one on the
        // curve, as the two differ unless they touch.
        const SpCoord3 onOther = r.coordOfNearBZ2(i);
        const int k = reCalcParameterRbezToOther(o, onOther, scratch);
        for (int j = 0; j < k; ++j)
            addNear(r.coordOfNearBZ1(i), r.param(i), onOther, scratch[j], a);
    }
}

void GtIntersect::InterSBezierAndOther(int a)
{
    PmGeom* bez = a == 1 ? first() : second();
    PmGeom* o = a == 1 ? second() : first();
    const SpBezier c = static_cast<PmBezier*>(bez)->bezierData();
    // Only modes 1 and 2 are passed on to the pack; any other value becomes 0.
    const int m = data.mode == 1 ? 1 : (data.mode == 2 ? 2 : 0);
    BezierIsectPack r;
    const int kind = o->geometryType();
    switch (kind) {
    case kGeomTypePoint:
        r.calcPoint(c, pointOf(o), m);
        break;
    case kGeomTypeLine:
        r.calcLine(c, lineOf(o), m);
        break;
    case kGeomTypeArc:
        r.calcArc(c, static_cast<PmArc*>(o)->arcData(), m);
        break;
    case kGeomTypeCircle:
        r.calcCircle(c, static_cast<PmCircle*>(o)->circleData(), m);
        break;
    case kGeomTypeEllipse:
        r.calcEllipse(c, static_cast<PmEllipse*>(o)->ellipseData(), m);
        break;
    case kGeomTypeEllArc:
        r.calcEllArc(c, static_cast<PmEllArc*>(o)->ellarcData(), m);
        break;
    case kGeomTypeBezier:
        r.calcBezier(c, static_cast<PmBezier*>(o)->bezierData(), m);
        break;
    case kGeomTypePlane:
        r.calcPlane(c, planeOf(o), m);
        break;
    default:
        return;
    }
    data.dist = r.distance;
    const bool crossed = data.mode != 2 && r.crossingCount > 0;
    // For conics the parameter is asked again through the point query, so that it follows the
    // convention of the other conic results. The remaining kinds use the pack's own values
    // directly.
    if (isConic(kind)) {
        if (crossed)
            setCrossInfoByBezier(o, r, a);
        else
            setNearInfoByBezier(o, r, a);
        return;
    }
    if (crossed) {
        data.result = 1;
        // The pack's parameter arrays serve crossings and nearest pairs alike: the nearest
        // pairs mirror the crossings.
        data.numCross = data.numNear = r.crossingCount;
        if (a == 1)
            data.setCrossinfo(r.crossPoints, r.paramsOnCurve, r.paramsOnOther);
        else
            data.setCrossinfo(r.crossPoints, r.paramsOnOther, r.paramsOnCurve);
        return;
    }
    // The arrays are exchanged as whole sets according to the side of the curve. The counts are
    // set first because the store reads numNear to know how much to copy.
    data.numCross = 0;
    data.numNear = r.approachCount;
    if (a == 1)
        data.setNearinfo(r.pointsOnCurve, r.pointsOnOther, r.paramsOnCurve, r.paramsOnOther);
    else
        data.setNearinfo(r.pointsOnOther, r.pointsOnCurve, r.paramsOnOther, r.paramsOnCurve);
}

void GtIntersect::setCrossinfoSurf(TpArray<SpCoord3>& pts, SpArrayD& u, SpArrayD& w, int a)
{
    const int n = data.numCross;
    data.reallocCrossArea(n);
    data.reallocNearArea(data.numNear);
    SpArrayD& surfCross = a == 1 ? data.crossParamF : data.crossParamS;
    SpArrayD& surfNear = a == 1 ? data.nearParamF : data.nearParamS;
    SpArrayD& otherCross = a == 1 ? data.crossParamS : data.crossParamF;
    SpArrayD& otherNear = a == 1 ? data.nearParamS : data.nearParamF;
    // Runs after the area calls, which size each parameter array for one value per result; in the
    // opposite order the surface's array would be cut back. With n = 3 it gets 6 places, and the
    // last crossing uses 4 and 5.
    surfCross.resize(2 * data.numNear > 2 * n ? 2 * data.numNear : 2 * n);
    surfNear.resize(2 * data.numNear > 2 * n ? 2 * data.numNear : 2 * n);
    PmGeom* other = a == 1 ? second() : first();
    for (int i = 0; i < n; ++i) {
        data.crossPoints[i] = pts[i];
        data.nearPointF[i] = pts[i];
        data.nearPointS[i] = pts[i];
        surfCross[2 * i] = surfNear[2 * i] = u[i];
        surfCross[2 * i + 1] = surfNear[2 * i + 1] = w[i];
        // The pack's parameters describe the surface only, so the other entity's parameter comes
        // from a separate point query for each crossing.
        otherCross[i] = otherNear[i] = getParameterForBezierPoint(other, pts[i]);
    }
}

void GtIntersect::setNearinfoSurf(TpArray<SpCoord3>& ps, TpArray<SpCoord3>& po, SpArrayD& u, SpArrayD& w, int a)
{
    const int n = data.numNear;
    if (data.nearPointF.arraySize() < n)
        data.reallocNearArea(n);
    SpArrayD& surfNear = a == 1 ? data.nearParamF : data.nearParamS;
    SpArrayD& otherNear = a == 1 ? data.nearParamS : data.nearParamF;
    TpArray<SpCoord3>& surfPts = a == 1 ? data.nearPointF : data.nearPointS;
    TpArray<SpCoord3>& otherPts = a == 1 ? data.nearPointS : data.nearPointF;
    // Enlarged after the general allocation, since the surface needs two values per pair. The
    // other side keeps one.
    surfNear.resize(2 * n);
    PmGeom* other = a == 1 ? second() : first();
    for (int i = 0; i < n; ++i) {
        surfPts[i] = ps[i];
        surfNear[2 * i] = u[i];
        surfNear[2 * i + 1] = w[i];
        otherPts[i] = po[i];
        otherNear[i] = getParameterForBezierPoint(other, po[i]);
    }
}

void GtIntersect::InterSSurfAndOther(int a)
{
    auto* surface = static_cast<PmSurface*>(a == 1 ? first() : second());
    PmGeom* other = a == 1 ? second() : first();
    SurfaceIsectPack pack(surface, other, 0);
    data.dist = pack.getDistance();
    // Negative counts become 0 here, so the loops and array sizes further on never see them.
    data.numCross = pack.getCrossCount() > 0 ? pack.getCrossCount() : 0;
    data.numNear = pack.getNearCount() > 0 ? pack.getNearCount() : 0;
    if (data.mode != 2 && data.numCross > 0) {
        data.result = 1;
        // Must precede the store, which allocates the nearest arrays by numNear but fills them for
        // every crossing.
        data.numNear = data.numCross; // the nearest pairs mirror the crossings
        setCrossinfoSurf(pack.getCrossPoints(), pack.getUParams(), pack.getWParams(), a);
        return;
    }
    data.numCross = 0;
    setNearinfoSurf(pack.getNearSurfPoints(), pack.getNearOtherPoints(), pack.getUParams(), pack.getWParams(), a);
}

// ---------------------------------------------------------------------------------------------
// Queries on the results

int GtIntersect::getNearForTwoPick(const SpCoord3& pickF, const SpCoord3& pickS) const
{
    // Returns 0 for a single pair and also when there is none, so the caller has to check the
    // number of pairs before using the index.
    if (data.numNear <= 1)
        return 0;
    // Only one of the two picks is used: the first, unless the first entity is a point. A point
    // offers the same position in every pair and could not tell them apart.
    const bool onFirst = data.kindF != kGeomTypePoint;
    const SpCoord3& pick = onFirst ? pickF : pickS;
    int best = 0;
    double bestDist = 0.0;
    for (int i = 0; i < data.numNear; ++i) {
        const double d = (onFirst ? data.nearPointF[i] : data.nearPointS[i]).distance(pick);
        if (i == 0 || d < bestDist) {
            best = i;
            bestDist = d;
        }
    }
    return best;
}

int GtIntersect::getCrossForTwoPick(const SpCoord3& pick1, const SpCoord3& pick2, SpCoord3& out, int far) const
{
    // Returns -1 and leaves out untouched when there is no crossing; 0 means success and is not an
    // index.
    if (data.numCross <= 0)
        return -1;
    int best = 0;
    double bestDist = 0.0;
    for (int i = 0; i < data.numCross; ++i) {
        // Ranks the crossings by the sum of both distances. With distances (1, 6) and (3, 3) the
        // sums are 7 and 6, so the second is chosen when far is 0 and the first otherwise. On
        // equal sums the earlier one stays.
        const double d = data.crossPoints[i].distance(pick1) + data.crossPoints[i].distance(pick2);
        if (i == 0 || (far == 0 ? d < bestDist : d > bestDist)) {
            best = i;
            bestDist = d;
        }
    }
    out = data.crossPoints[best];
    return 0;
}

int GtIntersect::getCrossForPick(const SpCoord3& pick, SpCoord3& out, int far) const
{
    if (data.numCross <= 0)
        return -1;
    int best = 0;
    double bestDist = 0.0;
    for (int i = 0; i < data.numCross; ++i) {
        const double d = data.crossPoints[i].distance(pick);
        if (i == 0 || (far == 0 ? d < bestDist : d > bestDist)) {
            best = i;
            bestDist = d;
        }
    }
    out = data.crossPoints[best];
    return 0;
}

void GtIntersect::useByTrim()
{
    // Turns the first nearest pair into a crossing, so that callers working with crossings can use
    // a point that lies off the curve. It acts only if nothing was found yet, one entity is a
    // point and a pair exists.
    if (data.result == 1)
        return;
    if (data.kindF != kGeomTypePoint && data.kindS != kGeomTypePoint)
        return;
    if (data.numNear < 1)
        return;
    data.result = 1;
    data.numCross = 1;
    if (data.crossPoints.arraySize() < 1)
        data.reallocCrossArea(1);
    // Takes the foot on the other entity rather than the given point, so the crossing lies on the
    // curve or surface.
    data.crossPoints[0] = data.kindF != kGeomTypePoint ? data.nearPointF[0] : data.nearPointS[0];
    data.crossParamF[0] = data.nearParamF[0];
    data.crossParamS[0] = data.nearParamS[0];
}

int GtIntersect::checkOnPrimary(SpCoord3& p)
{
    if (first() == nullptr)
        return 0;
    // A point entity is accepted without a test, and a missing entity answers 0, so no crossing
    // counts as true without both.
    return first()->geometryType() == kGeomTypePoint ? 1 : first()->isOnEntity(p);
}

int GtIntersect::checkOnSecondary(SpCoord3& p)
{
    if (second() == nullptr)
        return 0;
    return second()->geometryType() == kGeomTypePoint ? 1 : second()->isOnEntity(p);
}

int GtIntersect::isTruecross()
{
    for (int i = 0; i < data.numCross; ++i)
        if (isTruecross(i) != 0)
            return 1;
    return 0;
}

int GtIntersect::isTruecross(int i)
{
    if (i < 0 || i >= data.numCross)
        return 0;
    // Works on a copy, because the checks take a reference that is not const and the stored result
    // must not change. Conics are solved as whole curves, so this is where a crossing outside an
    // arc can be told from one on it.
    SpCoord3 p = data.crossPoints[i];
    return checkOnPrimary(p) != 0 && checkOnSecondary(p) != 0 ? 1 : 0;
}

void GtIntersect::SortCrossPointByParam()
{
    // A surface's (u, w) pairs are not ordered by one value: only one-value parameters sort.
    if (paramsPerResult(data.kindF) != 1 || paramsPerResult(data.kindS) != 1)
        return;
    // Sorts in ascending order of the first entity's parameter by exchanging all three arrays
    // together, so 0.7 and 0.2 become 0.2 and 0.7 with their points. The nearest pairs are not
    // moved, so an index may no longer name the same result in both sets.
    for (int i = 0; i < data.numCross; ++i) {
        for (int j = i + 1; j < data.numCross; ++j) {
            if (!(data.crossParamF[j] < data.crossParamF[i]))
                continue;
            std::swap(data.crossPoints[i], data.crossPoints[j]);
            std::swap(data.crossParamF[i], data.crossParamF[j]);
            std::swap(data.crossParamS[i], data.crossParamS[j]);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The entities' service

namespace {

// Passes the calls of the service interface on to the tool. It has no state of its own, so one
// static object is enough for all callers.
class IntersectService final : public GtIntersectService {
public:
    GtIntersect* create(PmGeom* first, PmGeom* second, int mode) override
    {
        return new GtIntersect(first, second, mode);
    }
    GtIntersect* create(PmGeom* geometry, const SpCoord3& point) override { return new GtIntersect(geometry, point); }
    int numOfCorssPoint(GtIntersect* tool) override { return tool->numOfCorssPoint(); }
    SpCoord3 nearPoint_EntF(GtIntersect* tool, int i) override { return tool->nearPoint_EntF(i); }
    double param_of_cross_EntF(GtIntersect* tool) override
    {
        // Without a crossing the foot's own parameter: the nearest point's callers read the
        // parameter of the foot they take, and a crossing's was 0 there.
        if (tool->numOfCorssPoint() > 0)
            return tool->param_of_cross_EntF(0);
        // With neither a crossing nor a nearest pair the answer is 0, which cannot be told from a
        // true parameter of 0.
        return tool->numOfNearPoint() > 0 ? tool->param_of_near_EntF(0) : 0.0;
    }
    double dist_of_Ent(GtIntersect* tool) override { return tool->dist_of_Ent(); }
    void release(GtIntersect* tool) override { tool->unref(); }
};

// Defined before the installing constant, since objects in one source file are initialised in
// order and the service has to exist when its address is handed over.
IntersectService service;

// The tool is the entities' service as soon as the library is loaded.
const bool installedAtLoad = [] {
    // The value is not important; the initialiser is there for its side effect at load time.
    installGtIntersect();
    return true;
}();

} // namespace

void installGtIntersect()
{
    // Hands over the address of a static object, so the receiver has nothing to free. Calling this
    // again passes the same address.
    setGtIntersectService(&service);
}

// Named to the linker by the static kernel library, so that programs linking it statically
// keep this file, and with it the installation above, even when they never name the tool.
extern "C" KQ_EXPORT const int kq_gt_intersect_anchor = 1;
