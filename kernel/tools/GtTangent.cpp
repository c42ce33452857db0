/*
 * Finds a line tangent to two entities, or from a point to one, and uses the picks to choose among
 * several solutions. Each solving method for circles or curves first sets `found` to 0, and
 * `setLine` sets it to 1 when a line is stored, so an early return means no line. Circles are
 * solved by plane geometry; other curves become rational Beziers, whose solvers deliver candidate
 * lines to be scored against the picks. Two free functions build lines from a near point on an
 * entity instead and report success as 1 or 0.
 */
#include "kernel/tools/GtTangent.h"

#include "kernel/evalcore/PmTolerance.h"
#include "kernel/model/PmArc.h"
#include "kernel/model/PmBezier.h"
#include "kernel/model/PmCircle.h"
#include "kernel/model/PmEllipse.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmPoint.h"
#include "kernel/numeric/PmTangentCircle.h"
#include "kernel/tools/GtIntersect.h"
#include "kernel/values/SpCircle3.h"
#include "kernel/values/SpEllipse3.h"
#include "kernel/values/SpLine3.h"
#include "kernel/values/SpMat44.h"
#include "kernel/values/SpRBezier.h"

#include <cmath>

namespace {

// Room made for the curve solvers' answers; the loops that read them also stop at the array's
// size.
constexpr int kMaxLines = 30;
/// A point that stands no further than this (mm) outside a circle lies on it: its two tangent
/// points would be itself, found through the square root of a rounding error. The rounding of
/// its distance from the centre, far under the point tolerance.
constexpr double kOnCircle = 1e-12;

/// The whole circle of an arc or circle entity.
bool circleOf(PmGeom* g, SpCircle3& out)
{
    if (g->isA() == kPmCircleId) {
        out = static_cast<PmCircle*>(g)->circleData();
        return true;
    }
    if (g->isA() == kPmArcId) {
        // The arc counts as its whole circle, so a tangent may touch beyond the arc's ends.
        out.convertFromArc(static_cast<PmArc*>(g)->arcData());
        return true;
    }
    return false;
}

/// The curve of an entity for the conic solvers: Bezier curves as they are, arcs and elliptic
/// arcs as their whole conics (exact rational forms).
bool curveOf(PmGeom* g, SpRBezier& out)
{
    // The conic cases only fill `e`, which is converted after the switch; a Bezier curve returns
    // at once. Other entity types give false, and the callers then leave `found` at 0.
    SpEllipse3 e;
    switch (g->isA()) {
    case kPmBezierId:
        out = static_cast<PmBezier*>(g)->bezierData();
        return true;
    case kPmArcId:
        e.convertFromArc(static_cast<PmArc*>(g)->arcData());
        break;
    case kPmCircleId:
        e.convertFromCircle(static_cast<PmCircle*>(g)->circleData());
        break;
    case kPmEllipseId:
        e = static_cast<PmEllipse*>(g)->ellipseData();
        break;
    case kPmEllArcId:
        e.convertFromEllipticalArc(static_cast<PmEllArc*>(g)->ellarcData());
        break;
    default:
        return false;
    }
    out = SpRBezier(e);
    return true;
}

SpCoord3 pointOf(PmGeom* g)
{
    return g->startP();
}

} // namespace

// 2 differs from both outcomes of a calculation, which are 0 and 1.
GtTangent::GtTangent() : found(2) { }

GtTangent::GtTangent(PmGeom* g1, PmGeom* g2, SpCoord3& p1, SpCoord3& p2) : GtGeom2(g1, g2), pick1(p1), pick2(p2)
{
    toolsDoCalcrate();
}

GtTangent::GtTangent(SpCoord3& point, PmGeom* g2, SpCoord3& p2) : pick1(point), pick2(p2)
{
    // The bare point is wrapped in an entity so that the calculation sees two entities in either
    // constructor; the point itself serves as the first pick.
    setFirst(new PmPoint(point));
    setSecond(g2);
    toolsDoCalcrate();
}

void GtTangent::setLine(const SpCoord3& from, const SpCoord3& to)
{
    line = new PmLine(from, to);
    found = 1;
}

void GtTangent::pointAndPoint()
{
    setLine(pointOf(first()), pointOf(second()));
}

// `pointFirst` tells which entity is the point. It also sets the direction, since the line runs
// from the first entity to the second.
void GtTangent::pointToCircle(bool pointFirst)
{
    found = 0;
    PmGeom* pointGeom = pointFirst ? first() : second();
    PmGeom* circleGeom = pointFirst ? second() : first();
    const SpCoord3& pick = pointFirst ? pick2 : pick1;
    SpCircle3 c;
    if (!circleOf(circleGeom, c))
        return;
    SpCoord3 n = c.cnormal();
    if (n.unit() <= 0)
        return;
    // The point projected into the circle's plane, then the Thales construction over the
    // segment from the centre to it.
    const SpCoord3 p = pointOf(pointGeom);
    // The height above the circle's plane is removed, and the line begins or ends at this
    // projection q, not at the point itself.
    const SpCoord3 q = p - n * (p - c.corigin()).scalarProduct(n);
    SpCoord3 u = q - c.corigin();
    const double d = u.length();
    const double r = c.cradius();
    // From inside the circle there is no tangent, and on it the two tangent points fall together;
    // `found` stays 0.
    if (d <= r + kOnCircle || r <= 0)
        return;
    u *= 1.0 / d;
    const SpCoord3 w = SpCoord3::vectorProduct(n, u);
    // With r = 3 and d = 5, `along` is 1.8 and `across` is 2.4: the tangent points lie 1.8 from
    // the centre towards q and 2.4 to either side.
    const double along = r * r / d;
    const double across = r * std::sqrt(1.0 - (r / d) * (r / d));
    const SpCoord3 t1 = c.corigin() + u * along + w * across;
    const SpCoord3 t2 = c.corigin() + u * along - w * across;
    // When both are equally far from the pick, t1 is taken.
    const SpCoord3 touch = pick.distance(t2) < pick.distance(t1) ? t2 : t1;
    if (pointFirst) {
        setLine(q, touch);
    } else {
        setLine(touch, q);
    }
}

void GtTangent::circleToCircle()
{
    found = 0;
    SpCircle3 c1;
    SpCircle3 c2;
    if (!circleOf(first(), c1) || !circleOf(second(), c2))
        return;
    SpCoord3 n1 = c1.cnormal();
    SpCoord3 n2 = c2.cnormal();
    // The length of the cross product ignores sign, so circles with opposite normals are accepted
    // too. The planes must be parallel but may differ in height.
    if (n1.unit() <= 0 || n2.unit() <= 0 || SpCoord3::vectorProduct(n1, n2).length() > kPmParallelTol)
        return;
    // In the first circle's frame its centre is the origin, and both circles can be treated in x
    // and y alone.
    SpMat44 toWorld;
    toWorld.setFrame(n1, c1.corigin());
    SpMat44 toLocal = SpMat44::inverse(toWorld, kNumVanishing);
    SpCoord3 a1 = pick1;
    SpCoord3 a2 = pick2;
    SpCoord3 o2 = c2.corigin();
    a1.affineConvert(&toLocal);
    a2.affineConvert(&toLocal);
    o2.affineConvert(&toLocal);
    const double centre1[2] = {0.0, 0.0};
    const double centre2[2] = {o2.xcd(), o2.ycd()};
    int count = 0;
    // Room for four lines of four numbers each: start x, y and end x, y.
    double lines[16] = {};
    pm_circle2d__common_tangents(centre1, c1.cradius(), centre2, c2.cradius(), count, lines);
    // Separate circles have four common tangents and crossing circles two; with another count no
    // line is chosen.
    if (count != 2 && count != 4)
        return;
    // On the first circle's plane: the picks' heights do not count.
    const SpCoord3 q1(a1.xcd(), a1.ycd(), 0);
    const SpCoord3 q2(a2.xcd(), a2.ycd(), 0);
    int best = 0;
    double bestScore = 0;
    for (int k = 0; k < count; ++k) {
        const SpCoord3 s(lines[4 * k], lines[4 * k + 1], 0);
        const SpCoord3 e(lines[4 * k + 2], lines[4 * k + 3], 0);
        // The two tangents of crossing circles mirror each other across the line of centres, so
        // the first pick alone tells them apart. Of four, both picks are needed, one at each end
        // of the line.
        if (count == 2) {
            const double score = q1.distance(s);
            if (k == 0 || score < bestScore) {
                best = k;
                bestScore = score;
            }
        } else {
            const double score = q1.distance(s) + q2.distance(e);
            // An equal score moves on to the later line here, whereas the two-line case keeps the
            // earlier one.
            if (k == 0 || score <= bestScore) {
                best = k;
                bestScore = score;
            }
        }
    }
    SpCoord3 s(lines[4 * best], lines[4 * best + 1], 0);
    SpCoord3 e(lines[4 * best + 2], lines[4 * best + 3], 0);
    // The local height is 0, so the finished line lies in the first circle's plane even when the
    // second circle is at another height.
    s.affineConvert(&toWorld);
    e.affineConvert(&toWorld);
    setLine(s, e);
}

void GtTangent::selectLine(const std::vector<SpLine3>& lines)
{
    found = 0;
    int best = -1;
    double bestScore = 0;
    for (int k = 0; k < static_cast<int>(lines.size()); ++k) {
        const SpCoord3& s = lines[k].cstart();
        const SpCoord3& e = lines[k].cend();
        // The picks may match the line's ends in either order; the one nearer to the start is
        // paired with it. For a line from (0,0,0) to (10,0,0) with pick1 at (9,0,0) and pick2 at
        // (1,0,0) the score is 1 + 1 = 2, not 9 + 9. The line keeps its own direction, and an
        // empty list leaves `found` at 0.
        const double score = pick2.distance(s) > pick1.distance(s) ? pick1.distance(s) + pick2.distance(e)
                                                                   : pick2.distance(s) + pick1.distance(e);
        if (best < 0 || score < bestScore) {
            best = k;
            bestScore = score;
        }
    }
    if (best >= 0)
        setLine(lines[best].cstart(), lines[best].cend());
}

void GtTangent::pointToCurve(bool pointFirst)
{
    found = 0;
    SpRBezier curve;
    if (!curveOf(pointFirst ? second() : first(), curve))
        return;
    const SpCoord3 p = pointOf(pointFirst ? first() : second());
    int count = 0;
    TpArray<SpLine3> found3;
    found3.resize(kMaxLines);
    if (curve.getTantCurveAndPoint(p, &count, found3) < 0)
        return;
    std::vector<SpLine3> lines;
    for (int k = 0; k < count && k < found3.arraySize(); ++k) {
        // Start and end are exchanged when the point is the first entity; otherwise the solver's
        // direction is kept.
        lines.push_back(pointFirst ? SpLine3(found3[k].cend(), found3[k].cstart()) : found3[k]);
    }
    selectLine(lines);
}

void GtTangent::curveToCurve()
{
    found = 0;
    SpRBezier a;
    SpRBezier b;
    if (!curveOf(first(), a) || !curveOf(second(), b))
        return;
    int count = 0;
    TpArray<SpLine3> found3;
    found3.resize(kMaxLines);
    if (a.getTantCurveAndCurve(b, &count, found3) < 0)
        return;
    std::vector<SpLine3> lines;
    // The lines keep the direction in which the solver gives them.
    for (int k = 0; k < count && k < found3.arraySize(); ++k)
        lines.push_back(found3[k]);
    selectLine(lines);
}

int gt_tangent_line_at_foot(PmGeom* entity, SpCoord3& point, SpCoord3& further, SpLine3& out)
{
    if (entity == nullptr)
        return 0;
    PmGeom* curve = entity;
    // An elliptic arc is replaced by its whole ellipse, so the near point may lie beyond the arc's
    // ends.
    if (entity->geometryType() == kGeomTypeEllArc) {
        const SpEllArc3& a = static_cast<PmEllArc*>(entity)->ellarcData();
        curve =
            new PmEllipse(SpEllipse3(a.corigin(), a.cradiusLong(), a.cradiusShort(), a.cself().radian(), a.cnormal()));
    }
    // Only the temporary ellipse is counted; the caller's entity keeps its count, and the matching
    // release below frees the ellipse.
    if (curve != entity)
        curve->ref();
    int ok = 0;
    GtIntersect* near = curve->intersect(point);
    if (near != nullptr) {
        near->ref();
        if (near->numOfNearPoint() > 0) {
            const SpCoord3 b = near->nearPoint_EntF(0);
            double t = near->param_of_near_EntF(0);
            SpCoord3 v;
            curve->tangentVector(t, v, 0);
            const double vv = v.scalarProduct(v);
            // A vanishing tangent gives no direction and would divide by zero below, so the answer
            // stays 0.
            if (vv > 0.0) {
                // `further` is projected onto the tangent: with b at the origin, v = (2,0,0) and
                // further = (3,4,0) the factor is 6 / 4 = 1.5 and the foot (3,0,0). The scale of v
                // cancels out.
                const SpCoord3 foot = b + v * ((further - b).scalarProduct(v) / vv);
                // `out` is written before it is checked, so its content counts only when 1 is
                // returned.
                out = SpLine3(b, foot);
                ok = out.checkLine() == 0 ? 1 : 0;
            }
        }
        near->unref();
    }
    if (curve != entity)
        curve->unref();
    return ok;
}

namespace {

/// v turned by `radians` about the unit axis n, counter-clockwise seen against n.
SpCoord3 turned(const SpCoord3& v, const SpCoord3& n, double radians)
{
    const double c = std::cos(radians);
    const double sn = std::sin(radians);
    return v * c + SpCoord3::vectorProduct(n, v) * sn + n * (n.scalarProduct(v) * (1.0 - c));
}

/// The reference line turned about the axis n through `pivot`, then moved to start at `start`.
SpLine3 turnedLineAt(const SpLine3& reference, const SpCoord3& pivot, const SpCoord3& n, double radians,
                     const SpCoord3& start)
{
    const SpCoord3 s = pivot + turned(reference.cstart() - pivot, n, radians);
    const SpCoord3 e = pivot + turned(reference.cend() - pivot, n, radians);
    // Only the difference e - s is used, so the line keeps the reference's length and turned
    // direction wherever it starts.
    return SpLine3(start, start + (e - s));
}

} // namespace

int gt_line_at_angle(PmGeom* entity, const SpLine3& reference, const SpCoord3& pivot, const SpCoord3& pick,
                     SpCoord3& further, double degrees, SpLine3& out)
{
    if (entity == nullptr)
        return 0;
    SpCoord3 planePoint = pick;
    SpCoord3 origin;
    SpCoord3 normal;
    // The test also brings the normal to unit length, which the turns below rely on.
    if (entity->getPlane(planePoint, origin, normal) == 0 || normal.unit() <= 0.0)
        return 0;
    const double angle = degrees * std::acos(-1.0) / 180.0;
    // The helper line stands at right angles to the wanted direction and starts at the plane's
    // origin. If that is a circle's centre, the helper meets the circle where its tangent has the
    // wanted direction. For 30 degrees the helper is turned by 120 and the final line by 30.
    const SpLine3 across = turnedLineAt(reference, pivot, normal, angle + std::acos(-1.0) / 2, origin);
    auto* acrossLine = new PmLine(across.cstart(), across.cend());
    acrossLine->ref();
    auto* meet = new GtIntersect(entity, acrossLine, 0);
    meet->ref();
    SpCoord3 foot;
    bool haveFoot = false;
    // Near points take precedence; crossings are looked at only when there are none. In both cases
    // the pick decides between several.
    if (meet->numOfNearPoint() > 0) {
        foot = meet->nearPoint_EntF(meet->getNearForTwoPick(pick, pick));
        haveFoot = true;
    } else if (meet->numOfCorssPoint() > 0) {
        haveFoot = meet->getCrossForPick(pick, foot, 0) == 0;
    }
    meet->unref();
    acrossLine->unref();
    if (!haveFoot)
        return 0;
    const SpLine3 along = turnedLineAt(reference, pivot, normal, angle, foot);
    auto* alongLine = new PmLine(along.cstart(), along.cend());
    alongLine->ref();
    int ok = 0;
    // The final line ends at the near point of `further`, so `further` sets how far it reaches
    // while its direction stays fixed by the angle.
    GtIntersect* near = alongLine->intersect(further);
    if (near != nullptr) {
        near->ref();
        if (near->numOfNearPoint() > 0) {
            out = SpLine3(foot, near->nearPoint_EntF(0));
            ok = out.checkLine() == 0 ? 1 : 0;
        }
        near->unref();
    }
    alongLine->unref();
    return ok;
}
