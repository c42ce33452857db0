#include "kernel/tools/GtOffset.h"

#include "kernel/evalcore/PmTolerance.h"
#include "kernel/model/PmArc.h"
#include "kernel/model/PmBezier.h"
#include "kernel/model/PmGeom.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmPoint.h"
#include "kernel/numeric/PmRelation2d.h"
#include "kernel/tools/GtChainElement.h"
#include "kernel/tools/GtIntersect.h"
#include "kernel/tools/GtTrim.h"
#include "kernel/values/SpArc3.h"
#include "kernel/values/SpAngle.h"
#include "kernel/values/SpArrayD.h"
#include "kernel/values/SpBezier.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

/// mm: points closer than this are one, and an element shorter than this has no direction (a
/// ratio of lengths is held to it too). The shared point tolerance's value.
constexpr double kPointTol = 1e-6;
/// Angles closer than this count as equal (radians).
constexpr double kAngleTol = 1e-6;

bool samePoint(const SpCoord3& a, const SpCoord3& b)
{
    return a.distance(b) <= kPointTol;
}

void release(PmList*& list)
{
    if (list != nullptr)
        list->unref();
    list = nullptr;
}

GtChainElement* elementOf(PmGeom* curve, int direction)
{
    auto* e = new GtChainElement(curve);
    e->setDirection(direction);
    return e;
}

bool isBezier(PmGeom* g)
{
    return g->geometryType() == kGeomTypeBezier;
}

/// The stand-in of a piece for the corner test: a line leaving the piece's end that meets the
/// corner (`atEnd` 1: its chain end, 0: its chain start), pointing away from the piece, so that
/// a crossing ahead of it has a parameter above 0. Bezier curves leave along their tangent;
/// other curves stand for themselves (null). Count 0.
PmGeom* cornerStandIn(GtChainElement* piece, int atEnd)
{
    PmGeom* g = piece->geometry();
    const SpCoord3& corner = atEnd != 0 ? piece->chainEndPoint() : piece->chainStartPoint();
    const SpCoord3& other = atEnd != 0 ? piece->chainStartPoint() : piece->chainEndPoint();
    if (isBezier(g)) {
        return static_cast<PmBezier*>(g)->getBezierTantLine(samePoint(corner, g->endP()) ? 1.0 : 0.0);
    }
    if (g->geometryType() == kGeomTypeLine)
        return new PmLine(corner, corner + (corner - other));
    return nullptr;
}

/// The index of the crossing nearest to both points, or -1.
int nearestCrossing(GtIntersect* x, const SpCoord3& pa, const SpCoord3& pb)
{
    int best = -1;
    double bestSum = 0.0;
    for (int i = 0; i < x->numOfCorssPoint(); ++i) {
        const SpCoord3& p = x->crossPoint(i);
        const double sum = p.distance(pa) + p.distance(pb);
        if (best < 0 || sum < bestSum) {
            best = i;
            bestSum = sum;
        }
    }
    return best;
}

/// The angle of p about the arc's centre, in the arc's own frame (its x axis, normal x x axis).
double angleOnArc(const SpArc3& arc, const SpCoord3& p)
{
    const SpCoord3 v = p - arc.corigin();
    const SpCoord3 y = SpCoord3::vectorProduct(arc.cnormal(), arc.cxaxis());
    return std::atan2(v.scalarProduct(y), v.scalarProduct(arc.cxaxis()));
}

/// Whether c lies on the extension of the piece beyond its chain end (`pastEnd`) or before its
/// chain start. A line's extension is its own line; an arc's is the rest of its circle, of
/// which the half next to that end counts. Other curves are not judged (true).
bool liesAhead(GtChainElement* piece, const SpCoord3& c, bool pastEnd)
{
    PmGeom* g = piece->geometry();
    const SpCoord3& s = piece->chainStartPoint();
    const SpCoord3& e = piece->chainEndPoint();
    if (g->geometryType() == kGeomTypeLine) {
        const SpCoord3 along = e - s;
        const double length = along.length();
        if (length <= kPointTol)
            return true;
        const double beyond = pastEnd ? (c - e).scalarProduct(along) : (s - c).scalarProduct(along);
        return beyond / length >= -kPointTol;
    }
    if (g->geometryType() == kGeomTypeArc) {
        const SpArc3& arc = static_cast<PmArc*>(g)->arcData();
        // The traversal runs with the arc's angles when the chain starts at the arc's start.
        const double sense = samePoint(s, g->startP()) ? 1.0 : -1.0;
        const double gap = SpAngle::kTwoPi - arc.angle();
        const double at = angleOnArc(arc, c);
        const double off = pastEnd ? SpAngle::fcoang(sense * (at - angleOnArc(arc, e)))
                                   : SpAngle::fcoang(sense * (angleOnArc(arc, s) - at));
        return off <= gap / 2 || off >= SpAngle::kTwoPi - kAngleTol;
    }
    return true;
}

/// The Bezier curve's parameter nearest to p, or -1.
double nearestParam(PmBezier* b, const SpCoord3& p)
{
    double t = -1.0;
    SpCoord3 foot;
    if (b->bezierData().getNearestPointOfCurve(p, &t, foot) != 1)
        return -1.0;
    return t;
}

/// One end of a Bezier curve cut at (code 0) or extended tangentially to (code 1) the corner
/// point, at parameter `end` (0 or 1); `keep` is a point the kept part must hold. A new curve
/// (count 0), or null when the end stays.
PmBezier* bezierEndWork(PmBezier* b, double end, int code, const SpCoord3& corner, const SpCoord3& keep)
{
    if (code == 1) {
        SpBezier out;
        b->bezierData().expandBezierTant(end, corner, out);
        return new PmBezier(out);
    }
    if (code != 0)
        return nullptr;
    const double t = nearestParam(b, corner);
    if (t < 0.0 || t <= kPmParamTol || t >= 1.0 - kPmParamTol)
        return nullptr;
    SpArrayD at(1);
    at[0] = t;
    PmList* parts = b->getDivideList(at);
    if (parts == nullptr)
        return nullptr;
    parts->ref();
    PmBezier* kept = nullptr;
    SpCoord3 c = corner;
    SpCoord3 k = keep;
    for (PmBezier* part : pmListItems<PmBezier>(parts)) {
        if (part->isOnEntity(c) != 0 && part->isOnEntity(k) != 0) {
            kept = new PmBezier(part->bezierData());
            break;
        }
    }
    parts->unref();
    return kept;
}

// The clearance of the joined offset. Joining compares neighbours only, so a piece may still
// come nearer to the chain than the distance: where a short element lies between two others,
// where an arc is tighter than the distance, or where the chain turns back sharply. Each
// result piece is cut where its distance from the chain (the least over the chain's elements)
// passes the distance less a margin, and the nearer parts are dropped. The cuts are found per
// element: for lines and arcs against lines and arcs, as crossings with the boundary of the
// element's neighbourhood (two parallels or two concentric circles, and the circles about its
// ends); otherwise by bisection on the distance sampled along the piece. Between two
// neighbouring cuts no element's distance passes its bound, so one point decides the span.

/// How much nearer than the distance a piece made of lines and arcs may come to the chain
/// before it is cut (mm); pieces against or of Bezier curves use the curve offset's tolerance.
constexpr double kClearanceTol = 1e-6;
/// Parameter spans narrower than this are one point.
constexpr double kParamTol = 1e-12;
/// Sampling of a piece for the distance bisection: at least this many steps, no step longer
/// than the distance over kStepsPerDistance, and no more than kMaxSteps.
constexpr int kMinSteps = 32;
constexpr int kMaxSteps = 2048;
constexpr double kStepsPerDistance = 16.0;
/// How much longer than its chord a step of a piece may be.
constexpr double kStepSlack = 1.5;
constexpr double kGolden = 0.6180339887498949;

/// A line, arc or Bezier curve in the XY plane, read once: a point at a parameter u in [0, 1]
/// from the curve's start to its end, and the distance of a point from it.
struct ClearShape {
    enum class Kind { Line, Arc, Curve, Other };
    Kind kind = Kind::Other;
    PmGeom* geometry = nullptr;
    SpCoord3 a, b;      // ends
    SpArc3 arc;         // Kind::Arc
    double sweep = 0.0; // arc angle
    const SpBezier* curve = nullptr;
    double lo[2] = {0, 0}; // box
    double hi[2] = {0, 0};

    explicit ClearShape(PmGeom* g) : geometry(g)
    {
        a = g->startP();
        b = g->endP();
        const int type = g->geometryType();
        if (type == kGeomTypeLine) {
            kind = Kind::Line;
            box({a, b});
        } else if (type == kGeomTypeArc) {
            arc = static_cast<PmArc*>(g)->arcData();
            // Only arcs in the plane of the offset are read as arcs.
            if (std::fabs(std::fabs(arc.cnormal().zcd()) - 1.0) <= kAngleTol) {
                kind = Kind::Arc;
                sweep = arc.angle();
                const SpCoord3& o = arc.corigin();
                const double r = arc.cradius();
                box({SpCoord3(o.xcd() - r, o.ycd() - r, 0), SpCoord3(o.xcd() + r, o.ycd() + r, 0)});
            }
        } else if (type == kGeomTypeBezier) {
            kind = Kind::Curve;
            curve = &static_cast<PmBezier*>(g)->bezierData();
            std::vector<SpCoord3> hull;
            const double* p = curve->getcvp();
            for (int i = 0; i < curve->numberOfPoint(); ++i)
                hull.emplace_back(p[3 * i], p[3 * i + 1], 0.0);
            box(hull); // a Bezier curve lies in the hull of its control points
        }
    }

    void box(const std::vector<SpCoord3>& pts)
    {
        lo[0] = hi[0] = pts.front().xcd();
        lo[1] = hi[1] = pts.front().ycd();
        for (const SpCoord3& p : pts) {
            lo[0] = std::min(lo[0], p.xcd());
            hi[0] = std::max(hi[0], p.xcd());
            lo[1] = std::min(lo[1], p.ycd());
            hi[1] = std::max(hi[1], p.ycd());
        }
    }

    [[nodiscard]] bool exact() const { return kind == Kind::Line || kind == Kind::Arc; }

    [[nodiscard]] SpCoord3 at(double u) const
    {
        SpCoord3 p;
        switch (kind) {
        case Kind::Line:
            return a + (b - a) * u;
        case Kind::Arc:
            arc.getPointByParam(arc.cangleS().radian() + sweep * u, p);
            return p;
        case Kind::Curve:
            curve->getPointByParam(std::clamp(u, 0.0, 1.0), p);
            return p;
        case Kind::Other:
            break;
        }
        return a;
    }

    /// The parameter of a point on the line or the arc's circle, or -1 off the arc.
    [[nodiscard]] double paramOf(const SpCoord3& p) const
    {
        if (kind == Kind::Line) {
            const SpCoord3 d = b - a;
            const double dd = d.scalarProduct(d);
            return dd > 0.0 ? (p - a).scalarProduct(d) / dd : -1.0;
        }
        const double off = SpAngle::fcoang(angleOnArc(arc, p) - arc.cangleS().radian());
        return sweep > 0.0 && off <= sweep ? std::max(off, 0.0) / sweep : -1.0;
    }

    /// The distance of p from the curve in the XY plane.
    [[nodiscard]] double distance(const SpCoord3& q) const
    {
        const SpCoord3 p(q.xcd(), q.ycd(), 0.0);
        const SpCoord3 pa(a.xcd(), a.ycd(), 0.0);
        const SpCoord3 pb(b.xcd(), b.ycd(), 0.0);
        double best = std::min(p.distance(pa), p.distance(pb));
        switch (kind) {
        case Kind::Line: {
            const SpCoord3 d = pb - pa;
            const double dd = d.scalarProduct(d);
            if (dd > 0.0) {
                const double t = (p - pa).scalarProduct(d) / dd;
                if (t > 0.0 && t < 1.0)
                    best = std::min(best, p.distance(pa + d * t));
            }
            break;
        }
        case Kind::Arc: {
            if (paramOf(p) >= 0.0) {
                const SpCoord3& o = arc.corigin();
                best = std::min(best, std::fabs(p.distance(SpCoord3(o.xcd(), o.ycd(), 0.0)) - arc.cradius()));
            }
            break;
        }
        case Kind::Curve: {
            double t = 0.0;
            SpCoord3 foot;
            if (curve->getNearestPointOfCurve(SpCoord3(q.xcd(), q.ycd(), a.zcd()), &t, foot) == 1)
                best = std::min(best, p.distance(SpCoord3(foot.xcd(), foot.ycd(), 0.0)));
            break;
        }
        case Kind::Other:
            break;
        }
        return best;
    }

    /// Whether any point of the shape may lie within `reach` of the other's box.
    [[nodiscard]] bool near(const ClearShape& o, double reach) const
    {
        for (int k = 0; k < 2; ++k) {
            if (lo[k] > o.hi[k] + reach || o.lo[k] > hi[k] + reach)
                return false;
        }
        return true;
    }
};

/// A line through two points, or a circle (x, y in the plane).
struct Boundary {
    bool circle = false;
    double p[2] = {0, 0}; // a point of the line, or the centre
    double q[2] = {0, 0}; // the line's second point
    double radius = 0.0;
};

Boundary lineBoundary(const SpCoord3& p, const SpCoord3& q)
{
    return {false, {p.xcd(), p.ycd()}, {q.xcd(), q.ycd()}, 0.0};
}

Boundary circleBoundary(const SpCoord3& c, double r)
{
    return {true, {c.xcd(), c.ycd()}, {0, 0}, r};
}

/// The crossings of a line or arc piece with the boundary, as parameters inside the piece.
void crossBoundary(const ClearShape& piece, const Boundary& b, std::vector<double>& out)
{
    if (b.circle && b.radius <= 0.0)
        return;
    double pts[4] = {0, 0, 0, 0};
    int status = 0;
    int count = 0;
    if (piece.kind == ClearShape::Kind::Line) {
        const double a2[2] = {piece.a.xcd(), piece.a.ycd()};
        const double b2[2] = {piece.b.xcd(), piece.b.ycd()};
        if (b.circle) {
            pm_rel2__line_circle(b.p, b.radius, a2, b2, status, pts);
            count = status;
        } else {
            double dist = 0.0, t1 = 0.0, t2 = 0.0;
            pm_rel2__line_line(a2, b2, b.p, b.q, status, dist, pts, t1, t2);
            count = status == 1 || status == 2 ? 1 : 0;
        }
    } else {
        const double o2[2] = {piece.arc.corigin().xcd(), piece.arc.corigin().ycd()};
        if (b.circle)
            pm_rel2__circle_circle(o2, piece.arc.cradius(), b.p, b.radius, status, pts);
        else
            pm_rel2__line_circle(o2, piece.arc.cradius(), b.p, b.q, status, pts);
        count = status;
    }
    for (int k = 0; k < count; ++k) {
        if (const double u = piece.paramOf(SpCoord3(pts[2 * k], pts[2 * k + 1], piece.a.zcd())); u > 0.0 && u < 1.0)
            out.push_back(u);
    }
}

/// Where a line or arc piece may pass the distance r from a line or arc element: its
/// crossings with the boundary of the element's neighbourhood of radius r.
void boundaryCrossings(const ClearShape& piece, const ClearShape& element, double r, std::vector<double>& out)
{
    crossBoundary(piece, circleBoundary(element.a, r), out);
    crossBoundary(piece, circleBoundary(element.b, r), out);
    if (element.kind == ClearShape::Kind::Line) {
        const SpCoord3 d(element.b.xcd() - element.a.xcd(), element.b.ycd() - element.a.ycd(), 0.0);
        const double len = d.length();
        if (len <= 0.0)
            return;
        const SpCoord3 n(-d.ycd() / len * r, d.xcd() / len * r, 0.0);
        crossBoundary(piece, lineBoundary(element.a + n, element.b + n), out);
        crossBoundary(piece, lineBoundary(element.a - n, element.b - n), out);
    } else {
        crossBoundary(piece, circleBoundary(element.arc.corigin(), element.arc.cradius() + r), out);
        crossBoundary(piece, circleBoundary(element.arc.corigin(), element.arc.cradius() - r), out);
    }
}

/// Where the distance of the piece from the element may pass r, found on samples: the sign
/// changes between samples, and the minima that a dip between samples may hide, each refined
/// by bisection.
void sampledCrossings(const ClearShape& piece, const ClearShape& element, double r, double distance,
                      std::vector<double>& out)
{
    const double length = std::max(piece.geometry->length(), 0.0);
    const int n = std::clamp(static_cast<int>(std::ceil(length * kStepsPerDistance / distance)), kMinSteps, kMaxSteps);
    auto f = [&](double u) { return element.distance(piece.at(u)) - r; };
    auto root = [&](double lo, double hi, double flo) {
        for (int k = 0; k < 100 && hi - lo > kParamTol; ++k) {
            const double mid = 0.5 * (lo + hi);
            const double fm = f(mid);
            if ((fm < 0.0) == (flo < 0.0)) {
                lo = mid;
                flo = fm;
            } else {
                hi = mid;
            }
        }
        out.push_back(0.5 * (lo + hi));
    };
    std::vector<double> u(n + 1), v(n + 1);
    std::vector<SpCoord3> p(n + 1);
    for (int i = 0; i <= n; ++i) {
        u[i] = static_cast<double>(i) / n;
        p[i] = piece.at(u[i]);
        v[i] = element.distance(p[i]) - r;
    }
    for (int i = 0; i < n; ++i) {
        if ((v[i] < 0.0) != (v[i + 1] < 0.0))
            root(u[i], u[i + 1], v[i]);
    }
    // A dip below r between two samples above it: the distance changes no faster than the
    // point moves, so only a step shorter than the sum of its two values can hide one. Its
    // least value is searched by golden section (the step is short enough for one minimum).
    for (int i = 0; i < n; ++i) {
        const double step = kStepSlack * p[i].distance(p[i + 1]);
        if (v[i] < 0.0 || v[i + 1] < 0.0 || v[i] + v[i + 1] >= step)
            continue;
        const double speed = step / (u[i + 1] - u[i]);
        double a = u[i], b = u[i + 1];
        double x1 = b - kGolden * (b - a), x2 = a + kGolden * (b - a);
        double f1 = f(x1), f2 = f(x2);
        while (b - a > kParamTol && std::min(f1, f2) >= 0.0 && std::min(f1, f2) < speed * (b - a)) {
            if (f1 < f2) {
                b = x2;
                x2 = x1;
                f2 = f1;
                x1 = b - kGolden * (b - a);
                f1 = f(x1);
            } else {
                a = x1;
                x1 = x2;
                f1 = f2;
                x2 = a + kGolden * (b - a);
                f2 = f(x2);
            }
        }
        if (std::min(f1, f2) >= 0.0)
            continue;
        const double m = f1 < f2 ? x1 : x2;
        root(u[i], m, v[i]);
        root(m, u[i + 1], std::min(f1, f2));
    }
}

/// The spans [u0, u1] of the piece that keep the distance from every element, in the order of
/// the curve; one span [0, 1] when the whole piece keeps it.
std::vector<std::pair<double, double>> clearSpans(const ClearShape& piece, const std::vector<ClearShape>& elements,
                                                  double distance, double curveTolerance)
{
    auto bound = [&](const ClearShape& e) {
        return distance - (piece.exact() && e.exact() ? kClearanceTol : curveTolerance);
    };
    std::vector<double> cuts{0.0, 1.0};
    std::vector<const ClearShape*> nearby;
    for (const ClearShape& e : elements) {
        if (e.kind == ClearShape::Kind::Other || !piece.near(e, distance))
            continue;
        nearby.push_back(&e);
        if (piece.exact() && e.exact())
            boundaryCrossings(piece, e, bound(e), cuts);
        else
            sampledCrossings(piece, e, bound(e), distance, cuts);
    }
    std::sort(cuts.begin(), cuts.end());
    std::vector<std::pair<double, double>> spans;
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        const double u0 = cuts[i];
        const double u1 = cuts[i + 1];
        if (u1 - u0 <= kParamTol)
            continue;
        const SpCoord3 mid = piece.at(0.5 * (u0 + u1));
        const bool clear = std::none_of(nearby.begin(), nearby.end(),
                                        [&](const ClearShape* e) { return e->distance(mid) < bound(*e); });
        if (!clear)
            continue;
        if (!spans.empty() && spans.back().second >= u0 - kParamTol)
            spans.back().second = u1;
        else
            spans.emplace_back(u0, u1);
    }
    // Leftovers no longer than a point are no pieces.
    std::erase_if(spans, [&](const std::pair<double, double>& s) {
        return piece.at(s.first).distance(piece.at(s.second)) <= kPointTol &&
               piece.geometry->length() * (s.second - s.first) <= kPointTol;
    });
    return spans;
}

/// The part of a line or arc between two parameters (count 0).
PmGeom* partOf(const ClearShape& piece, double u0, double u1)
{
    if (piece.kind == ClearShape::Kind::Line)
        return new PmLine(piece.at(u0), piece.at(u1));
    const SpArc3& arc = piece.arc;
    const double s = arc.cangleS().radian();
    return new PmArc(SpArc3(arc.corigin(), arc.cradius(), arc.cnormal(), SpAngle::fcoang(s + piece.sweep * u0),
                            SpAngle::fcoang(s + piece.sweep * u1)));
}

/// The parts of a Bezier curve within the spans (each with one reference for the caller); the
/// whole curve when it cannot be divided, as a failed trim keeps a piece uncut.
std::vector<PmGeom*> curveParts(PmBezier* b, const std::vector<std::pair<double, double>>& spans)
{
    if (spans.empty())
        return {};
    std::vector<double> at;
    for (const auto& [u0, u1] : spans) {
        if (u0 > kParamTol)
            at.push_back(u0);
        if (u1 < 1.0 - kParamTol)
            at.push_back(u1);
    }
    std::vector<PmGeom*> out;
    SpArrayD params(static_cast<int>(at.size()));
    for (size_t i = 0; i < at.size(); ++i)
        params[static_cast<int>(i)] = at[i];
    PmList* parts = b->getDivideList(params);
    if (parts == nullptr) {
        b->ref();
        out.push_back(b);
        return out;
    }
    parts->ref();
    for (PmBezier* part : pmListItems<PmBezier>(parts)) {
        SpCoord3 mid;
        part->bezierData().getPointByParam(0.5, mid);
        const double t = nearestParam(b, mid);
        const bool kept = std::any_of(spans.begin(), spans.end(),
                                      [&](const std::pair<double, double>& s) { return t > s.first && t < s.second; });
        if (kept) {
            part->ref();
            out.push_back(part);
        }
    }
    parts->unref();
    return out;
}

} // namespace

GtOffset::GtOffset() = default;

GtOffset::GtOffset(PmGeom* curve, SpCoord3& params, double dist, int sideValue, int mode) :
    distance(dist), side(sideValue), cornerMode(2), offsetMode(mode)
{
    chain = new PmList();
    chain->ref();
    // The side is taken along the traversal: side -1 runs the curve backwards and offsets it
    // to side 1. Both sides (2) keep the curve's own sense.
    chain->appendLast(elementOf(curve, sideValue == -1 ? -1 : 1));
    offsetParams[0] = params.xcd();
    offsetParams[1] = params.ycd();
    offsetParams[2] = params.zcd();
}

GtOffset::GtOffset(PmList* list, double dist, int sideValue, int mode) :
    chain(list), distance(dist), side(sideValue), offsetMode(mode)
{
    if (chain != nullptr)
        chain->ref();
    const int n = chain != nullptr ? chain->countItem() : 0;
    single = n > 1 ? 1 : 0;
    cornerMode = n > 1 ? 0 : 2;
    if (n > 1) {
        // A chain that returns to its start is a loop: its last and first pieces meet at a
        // corner like any other two neighbours.
        const std::vector<GtChainElement*> elements = pmListItems<GtChainElement>(chain);
        closed = samePoint(elements.front()->chainStartPoint(), elements.back()->chainEndPoint()) ? 1 : 0;
    }
}

GtOffset::~GtOffset()
{
    release(chain);
    release(jointPoints);
    release(resultList);
}

void GtOffset::setCornerMode(int mode)
{
    cornerMode = chain != nullptr && chain->countItem() == 1 ? 2 : mode;
}

int GtOffset::doit()
{
    release(resultList);
    resultList = new PmList();
    resultList->ref();
    produced = 0;
    if (chain == nullptr)
        return 0;
    const int first = side == 2 ? 1 : side;
    for (int s : {first, -1}) {
        const int before = resultList->countItem();
        PmList* pieces = offsetSide(s);
        if (pieces->countItem() == 1 || cornerMode == 2) {
            resultList->appendFromList(pieces, 1);
        } else {
            joinCorners(pieces);
        }
        pieces->unref();
        if (cornerMode != 2) {
            keepClearance(before);
            if (resultList->countItem() == before)
                produced = 0; // every piece of the side came too near the chain
        }
        if (side != 2)
            break;
    }
    return produced;
}

PmList* GtOffset::offsetSide(int s)
{
    release(jointPoints);
    jointPoints = new PmList();
    jointPoints->ref();
    auto* pieces = new PmList();
    pieces->ref();
    for (GtChainElement* element : pmListItems<GtChainElement>(chain)) {
        PmGeom* curve = element->geometry();
        if (curve == nullptr)
            continue;
        const int e = element->direction() == -1 ? -s : s;
        bool reversed = false;
        if (curve->geometryType() == kGeomTypeBezier) {
            offsetParams[0] = bezierTolerance;
            reversed = curve->isEnd(element->chainEndPoint()) == 0;
        }
        PmList* offsets = curve->offsetEntity(planeMatrix, offsetParams, distance, e, offsetMode);
        if (offsets == nullptr)
            continue;
        offsets->ref();
        std::vector<PmGeom*> items = pmListItems<PmGeom>(offsets);
        if (reversed)
            std::reverse(items.begin(), items.end());
        for (PmGeom* piece : items) {
            jointPoints->appendLast(new PmPoint(element->chainEndPoint()));
            pieces->appendLast(elementOf(piece, element->direction()));
        }
        offsets->unref();
    }
    produced = pieces->countItem() > 0 ? 1 : 0;
    return pieces;
}

// Corner codes: 0 the pieces cross (cut back to c), 1 they meet on their extensions (extended
// to c), 2 a gap closed by an arc about the input corner.
void GtOffset::classify(GtChainElement* a, GtChainElement* b, int& code, SpCoord3& c)
{
    code = 2;
    const SpCoord3& pa = a->chainEndPoint();
    const SpCoord3& pb = b->chainStartPoint();
    GtIntersect* x = a->geometry()->intersect(b->geometry());
    bool trueCross = false;
    if (x != nullptr) {
        x->ref();
        if (const int i = nearestCrossing(x, pa, pb); i >= 0) {
            c = x->crossPoint(i);
            trueCross = x->isTruecross(i) != 0;
            if (trueCross) {
                code = 0;
            } else if (!isBezier(a->geometry()) && !isBezier(b->geometry())) {
                // Extending both pieces to a crossing behind either would run them back
                // along themselves.
                code = cornerMode == 0 && liesAhead(a, c, true) && liesAhead(b, c, false) ? 1 : 2;
            }
        }
        x->unref();
    }
    if (trueCross || (!isBezier(a->geometry()) && !isBezier(b->geometry())))
        return;

    // A Bezier curve that does not cross its neighbour: test the crossing of the stand-ins
    // leaving the two ends at the corner.
    PmGeom* sa = cornerStandIn(a, 1);
    PmGeom* sb = cornerStandIn(b, 0);
    PmGeom* ga = sa != nullptr ? sa : a->geometry();
    PmGeom* gb = sb != nullptr ? sb : b->geometry();
    ga->ref();
    gb->ref();
    if (GtIntersect* y = ga->intersect(gb); y != nullptr) {
        y->ref();
        if (const int i = nearestCrossing(y, pa, pb); i >= 0 && cornerMode == 0) {
            bool ahead = false;
            if (sa != nullptr) {
                ahead = y->param_of_cross_EntF(i) > 0.0 && (sb == nullptr || y->param_of_cross_EntS(i) > 0.0);
            } else if (sb != nullptr) {
                ahead = y->param_of_cross_EntS(i) > 0.0;
            }
            if (ahead) {
                code = 1;
                c = y->crossPoint(i);
            }
        }
        y->unref();
    }
    ga->unref();
    gb->unref();
}

// The piece cut or extended to run from `from` to `to` (one reference held for the caller), or
// null when it stays as it is.
PmGeom* GtOffset::cutPiece(GtChainElement* piece, const SpCoord3& from, const SpCoord3& to)
{
    PmGeom* curve = piece->geometry();
    if (samePoint(from, piece->chainStartPoint()) && samePoint(to, piece->chainEndPoint()))
        return nullptr;
    if (samePoint(from, to))
        return nullptr;
    if (curve->geometryType() == kGeomTypeLine) {
        auto* line = new PmLine(from, to);
        line->ref();
        return line;
    }
    if (isBezier(curve))
        return nullptr; // cut by bezierCut

    auto* b1 = new PmPoint(from);
    auto* b2 = new PmPoint(to);
    auto* trim = new GtTrim(curve, b1, b2);
    trim->ref();
    trim->setPickPoints(piece->chainEndPoint(), from, to);
    trim->setTrimBoth(1);
    PmGeom* chosen = nullptr;
    if (trim->trimCurve() != 0 && trim->pieces() != nullptr) {
        const std::vector<PmGeom*> parts = pmListItems<PmGeom>(trim->pieces());
        if (parts.size() == 1) {
            chosen = parts[0];
        } else {
            SpCoord3 mid = curve->startP();
            if (PmList* halves = curve->getPointsByDivideCount(2); halves != nullptr) {
                halves->ref();
                const auto pts = pmListItems<PmPoint>(halves);
                if (pts.size() >= 2)
                    mid = pts[1]->pointData();
                halves->unref();
            }
            const bool holdsBoth = curve->isOnEntity(const_cast<SpCoord3&>(from)) != 0 &&
                                   curve->isOnEntity(const_cast<SpCoord3&>(to)) != 0;
            for (PmGeom* p : parts) {
                const SpCoord3 s = p->startP();
                const SpCoord3 e = p->endP();
                const bool between =
                    (samePoint(s, from) && samePoint(e, to)) || (samePoint(s, to) && samePoint(e, from));
                if (!between)
                    continue;
                if (holdsBoth && chosen == nullptr)
                    chosen = p;
                if (p->isOnEntity(mid) != 0)
                    chosen = p;
            }
        }
    }
    if (chosen != nullptr)
        chosen->ref(); // the caller's reference, past the tool
    trim->unref();
    return chosen;
}

void GtOffset::addCornerArc(GtChainElement* piece, const SpCoord3& centre, const SpCoord3& from, const SpCoord3& to)
{
    if (samePoint(from, to))
        return;
    SpCoord3 u = to - centre;
    SpCoord3 v = from - centre;
    u = SpCoord3(u.xcd(), u.ycd(), 0);
    v = SpCoord3(v.xcd(), v.ycd(), 0);
    SpCoord3 n = SpCoord3::vectorProduct(u, v);
    n.unit();
    const bool upward = samePoint(n, SpCoord3(0, 0, 1));
    SpArc3 arc;
    const int rc = upward ? arc.createByOSE(centre, to, from, distance) : arc.createByOSE(centre, from, to, distance);
    if (rc < 0)
        return;
    auto* entity = new PmArc(arc);
    // The chain runs from the piece's end to the next start.
    const int direction = samePoint(entity->startP(), from) ? 1 : -1;
    resultList->appendLast(elementOf(entity, direction));
    (void)piece;
}

// A Bezier piece cut or extended at its start, then at its end (codes as in `classify`; 3 for
// an open end): a new curve with one reference held for the caller, or null when it stays.
static PmGeom* bezierCut(GtChainElement* piece, int startCode, const SpCoord3& from, int endCode, const SpCoord3& to)
{
    auto* b = static_cast<PmBezier*>(piece->geometry());
    b->ref();
    const double startEnd = samePoint(b->startP(), piece->chainStartPoint()) ? 0.0 : 1.0;
    if (PmBezier* done = bezierEndWork(b, startEnd, startCode, from, piece->chainEndPoint()); done != nullptr) {
        done->ref();
        b->unref();
        b = done;
    }
    const double endEnd = 1.0 - startEnd; // cutting and extending keep the curve's sense
    if (PmBezier* done = bezierEndWork(b, endEnd, endCode, to, from); done != nullptr) {
        done->ref();
        b->unref();
        b = done;
    }
    if (b == piece->geometry()) {
        b->unref();
        return nullptr;
    }
    return b;
}

void GtOffset::joinCorners(PmList* pieceList)
{
    const std::vector<GtChainElement*> pieces = pmListItems<GtChainElement>(pieceList);
    const std::vector<PmPoint*> joints = pmListItems<PmPoint>(jointPoints);
    const size_t n = pieces.size();
    // Corner i lies after piece i. An open chain has none after its last piece; a loop's last
    // corner joins its last piece to its first, about the chain's start point.
    const bool loop = closed != 0 && n > 1;
    const size_t cornerCount = loop ? n : n - 1;
    std::vector<int> codes(cornerCount, 2);
    std::vector<SpCoord3> corners(cornerCount);
    for (size_t i = 0; i < cornerCount; ++i)
        classify(pieces[i], pieces[(i + 1) % n], codes[i], corners[i]);

    for (size_t i = 0; i < n; ++i) {
        GtChainElement* p = pieces[i];
        const bool hasBefore = i > 0 || loop;
        const size_t before = i > 0 ? i - 1 : cornerCount - 1;
        const bool hasAfter = i < cornerCount;
        SpCoord3 from = p->chainStartPoint();
        SpCoord3 to = p->chainEndPoint();
        if (hasBefore && codes[before] != 2)
            from = corners[before];
        if (hasAfter && codes[i] != 2)
            to = corners[i];
        PmGeom* cut = nullptr;
        if (isBezier(p->geometry())) {
            cut = bezierCut(p, hasBefore ? codes[before] : 3, from, hasAfter ? codes[i] : 3, to);
        } else {
            cut = cutPiece(p, from, to);
        }
        if (cut != nullptr) {
            // Run the cut curve the way the chain does (a line is made that way already).
            resultList->appendLast(elementOf(cut, samePoint(cut->startP(), from) ? 1 : -1));
            cut->unref();
        } else {
            resultList->appendLast(p);
        }
        if (hasAfter && codes[i] == 2 && i < joints.size()) {
            GtChainElement* next = pieces[(i + 1) % n];
            addCornerArc(p, joints[i]->pointData(), to, next->chainStartPoint());
        }
    }
}

void GtOffset::keepClearance(int firstResult)
{
    std::vector<ClearShape> elements;
    for (GtChainElement* e : pmListItems<GtChainElement>(chain)) {
        if (e->geometry() != nullptr)
            elements.emplace_back(e->geometry());
    }
    // The side's pieces after the cut, each held once, with the ends that the cut made.
    struct Kept {
        GtChainElement* element;
        bool cutStart;
        bool cutEnd;
    };
    std::vector<Kept> side;
    const std::vector<GtChainElement*> results = pmListItems<GtChainElement>(resultList);
    for (size_t i = static_cast<size_t>(std::max(firstResult, 0)); i < results.size(); ++i) {
        GtChainElement* r = results[i];
        const ClearShape piece(r->geometry());
        const std::vector<std::pair<double, double>> spans =
            piece.kind == ClearShape::Kind::Other ? std::vector<std::pair<double, double>>{{0.0, 1.0}}
                                                  : clearSpans(piece, elements, distance, bezierTolerance);
        if (spans.size() == 1 && spans[0].first <= kParamTol && spans[0].second >= 1.0 - kParamTol) {
            r->ref(); // wholly clear: the piece as it is
            side.push_back({r, false, false});
            continue;
        }
        std::vector<PmGeom*> parts;
        if (piece.kind == ClearShape::Kind::Curve) {
            parts = curveParts(static_cast<PmBezier*>(r->geometry()), spans);
        } else {
            for (const auto& [u0, u1] : spans) {
                PmGeom* g = partOf(piece, u0, u1);
                g->ref();
                parts.push_back(g);
            }
        }
        // A piece walked backwards gives its parts in the reverse order of its curve.
        if (r->direction() != 1)
            std::reverse(parts.begin(), parts.end());
        for (PmGeom* g : parts) {
            GtChainElement* e = elementOf(g, r->direction());
            e->ref();
            g->unref();
            side.push_back({e, !samePoint(e->chainStartPoint(), r->chainStartPoint()),
                            !samePoint(e->chainEndPoint(), r->chainEndPoint())});
        }
    }
    // Two neighbours that both lost the ends between them may now cross a little short of
    // those ends: they are cut back to the crossing, as at a corner of crossing pieces.
    for (size_t i = 0; i + 1 < side.size(); ++i) {
        if (side[i].cutEnd && side[i + 1].cutStart)
            meetAtCrossing(side[i].element, side[i + 1].element);
    }
    auto* kept = new PmList();
    kept->ref();
    for (size_t i = 0; i < results.size() && static_cast<int>(i) < firstResult; ++i)
        kept->appendLast(results[i]);
    for (const Kept& k : side) {
        kept->appendLast(k.element);
        k.element->unref();
    }
    release(resultList);
    resultList = kept;
}

void GtOffset::meetAtCrossing(GtChainElement*& a, GtChainElement*& b)
{
    GtIntersect* x = a->geometry()->intersect(b->geometry());
    if (x == nullptr)
        return;
    x->ref();
    const SpCoord3& pa = a->chainEndPoint();
    const SpCoord3& pb = b->chainStartPoint();
    int best = -1;
    double bestSum = 0.0;
    for (int i = 0; i < x->numOfCorssPoint(); ++i) {
        const SpCoord3& p = x->crossPoint(i);
        if (x->isTruecross(i) == 0 || samePoint(p, pa) || samePoint(p, pb))
            continue;
        if (const double sum = p.distance(pa) + p.distance(pb); best < 0 || sum < bestSum) {
            best = i;
            bestSum = sum;
        }
    }
    const SpCoord3 c = best >= 0 ? x->crossPoint(best) : SpCoord3();
    x->unref();
    if (best < 0)
        return;
    const SpCoord3 aStart = a->chainStartPoint();
    const SpCoord3 bEnd = b->chainEndPoint();
    PmGeom* ca = isBezier(a->geometry()) ? bezierCut(a, 3, aStart, 0, c) : cutPiece(a, aStart, c);
    PmGeom* cb = isBezier(b->geometry()) ? bezierCut(b, 0, c, 3, bEnd) : cutPiece(b, c, bEnd);
    if (ca != nullptr && cb != nullptr) {
        GtChainElement* na = elementOf(ca, samePoint(ca->startP(), aStart) ? 1 : -1);
        GtChainElement* nb = elementOf(cb, samePoint(cb->startP(), c) ? 1 : -1);
        na->ref();
        nb->ref();
        a->unref();
        b->unref();
        a = na;
        b = nb;
    }
    if (ca != nullptr)
        ca->unref();
    if (cb != nullptr)
        cb->unref();
}
