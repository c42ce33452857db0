// Line and arrow entities.
#include "kernel/model/PmLine.h"

#include "kernel/evalcore/PmPolylineFence.h"
#include "kernel/evalcore/PmTolerance.h"
#include "kernel/model/ChunkIo.h"
#include "kernel/model/GtIntersect.h"
#include "kernel/model/PmGLPoints.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmPoint.h"
#include "kernel/model/PrFile.h"
#include "kernel/values/SpArrayD.h"
#include "kernel/values/SpBezier.h"
#include "kernel/values/SpMat44.h"
#include "kernel/values/SpRelation.h"
#include "platform/LittleEndian.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Appends a new line a-b when the segment is valid.
void appendValid(PmList* list, const SpCoord3& a, const SpCoord3& b)
{
    const SpLine3 piece(a, b);
    // Callers may pass coincident points: a rejected piece is simply not added, so their result
    // can be an empty list rather than null.
    if (piece.checkLine() == 0)
        list->append(new PmLine(piece));
}

SpCoord3 unitDirection(const SpLine3& l)
{
    SpCoord3 d = l.cend() - l.cstart();
    d.unit();
    return d;
}

} // namespace

// Unlike the constructors that take end points, this one does not compute the box, so it stays
// empty until something sets it.
PmLine::PmLine() : line(SpCoord3(0, 0, 0), SpCoord3(1, 1, 1)) { }

PmLine::PmLine(const double* start, const double* end)
{
    line.s.set(start);
    line.e.set(end);
    newBoundary();
}

PmLine::PmLine(const SpLine3& l) : line(l)
{
    newBoundary();
}

PmLine::PmLine(const SpCoord3& start, const SpCoord3& end) : line(start, end)
{
    newBoundary();
}

PmLine::PmLine(const PmLine* other) : PmCurve(other), line(other->line) { }

// Refreshes the cached box from the current ends. An edit that moves an end point must call this
// afterwards, or the old box stays in use; reversing the line needs no call because the box is the
// same.
void PmLine::newBoundary()
{
    (void)line.boundingBox(boundary);
}

int PmLine::savePart(PrFile* file)
{
    // The base part is written first and loadPart() reads in the same order, so the two must
    // change together. The line's own chunk is 48 bytes: start x, y, z, then end x, y, z.
    if (PmCurve::savePart(file) == 0)
        return 0;
    platform::ByteWriter w;
    w.reserve(48);
    kq::putCoord(w, line.s);
    kq::putCoord(w, line.e);
    return kq::writeChunk(file, kPmLineId, w);
}

int PmLine::loadPart(PrFile* file)
{
    if (PmCurve::loadPart(file) == 0)
        return 0;
    if (loadCheck(file, kPmLineId, 48) == 0)
        return 0;
    // Read into a local array first, so that a failed read leaves both end points as they were
    // instead of a mix of old and new.
    double v[6];
    if (kq::readDoubles(file, v, 6)) {
        line.s.set(v);
        line.e.set(v + 3);
    }
    return 1;
}

PmObject* PmLine::duplicate() const
{
    return new PmLine(this);
}

int PmLine::changeArrangement(Pm_geom_arrangement kind, double* /*extra*/)
{
    // Both ends get the same exchange: kind 0 turns (1,2,3)-(4,5,6) into (2,1,3)-(5,4,6). An
    // unknown kind moves nothing and still answers 0.
    for (SpCoord3* p : {&line.s, &line.e}) {
        switch (kind) {
        case 0:
            p->swapXY();
            break;
        case 1:
            p->swapXZ();
            break;
        case 2:
            p->swapYZ();
            break;
        default:
            break;
        }
    }
    newBoundary();
    return 0;
}

PmGeom* PmLine::drawingGeom()
{
    // Unlike the default, this is not a duplicate of the entity but a display object holding
    // copies of the coordinates, so later edits of the line do not reach it.
    auto* points = new PmGLPoints(PmGLPoints::kPolyline);
    points->dimension = 3;
    points->resizePoints(2);
    points->setPoint(0, line.s.xcd(), line.s.ycd(), line.s.zcd());
    points->setPoint(1, line.e.xcd(), line.e.ycd(), line.e.zcd());
    return points;
}

int PmLine::pickUpCheck(Pm_project_a_point* pick, SpMat44* view, SpMat44* second, double* parameter, double* hit,
                        int& /*index*/)
{
    return pickSegment(line.s, line.e, pick, view, second, parameter, hit);
}

int PmLine::pickSegment(const SpCoord3& s, const SpCoord3& e, Pm_project_a_point* pick, SpMat44* view, SpMat44* second,
                        double* parameter, double* hit)
{
    // The segment as a degree-1 Bezier curve: the curve's pick handles aperture and depth.
    const double knots[2] = {0.0, 1.0};
    // With knots 0 and 1 the curve has the same parameter range as startParameter() to
    // endParameter().
    const double points[6] = {s.xcd(), s.ycd(), s.zcd(), e.xcd(), e.ycd(), e.zcd()};
    SpBezier curve;
    if (curve.initialize(2, 1, knots, points, 0) != 0)
        return -1;
    // Any answer other than 1 is folded into a miss, as is a curve that could not be set up.
    return curve.projectApointAtWorkc(pick, parameter, hit, view, second, nullptr) == 1 ? 1 : -1;
}

int PmLine::fenceCheck(CaFencePara& fence)
{
    const SpCoord3 ends[2] = {line.s, line.e};
    return fenceCheckPolyline(fence, ends, 2);
}

int PmLine::fenceCheckPolyline(CaFencePara& fence, const SpCoord3* points, int n)
{
    if (n < 1)
        return -1;
    // Frame coordinates are packed in pairs: point i fills entries 2i and 2i + 1, so a plain line
    // needs four.
    std::vector<double> xy(2 * static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        fence.toFrame(points[i], &xy[2 * static_cast<std::size_t>(i)]);
    double rect[4];
    fence.rectangle(rect);
    // A nonzero state is the final answer. Zero means the border is crossed, and only then do the
    // end points decide between 4, 3 and 0.
    const int state = pm_polyline2d__fence_check(xy.data(), n, rect, fence.tolerance);
    if (state != 0)
        return state;
    // The start is tested first, so a path that leaves the fence and returns, with both ends
    // inside, answers 4 and not 3.
    if (fence.checkPoint(points[0]) == 1)
        return 4;
    if (fence.checkPoint(points[n - 1]) == 1)
        return 3;
    return 0;
}

GtIntersect* PmLine::intersect(SpCoord3& p)
{
    return newGtIntersect(this, p);
}
GtIntersect* PmLine::intersect(PmGeom* other)
{
    return newGtIntersect(this, other, 0);
}

PmList* PmLine::endPoint()
{
    auto* list = new PmList();
    list->append(new PmPoint(line.s));
    list->append(new PmPoint(line.e));
    return list;
}

PmPoint* PmLine::centerPoint()
{
    return new PmPoint(SpCoord3::middlePoint(line.s, line.e));
}
PmPoint* PmLine::originPoint()
{
    return new PmPoint(line.s);
}

SpCoord3 PmLine::middleP()
{
    // Walks half the length from the start: for (0,0,0)-(4,0,0) that is (1,0,0) times 2, giving
    // (2,0,0).
    return line.s + unitDirection(line) * (line.length() / 2.0);
}

SpCoord3 PmLine::getTangent(double /*t*/)
{
    return unitDirection(line);
}

int PmLine::isStart(double& t)
{
    // The parameter is turned into a point first, so the tolerance is a distance in the model and
    // not a difference in t. On a longer line it therefore covers a smaller range of t.
    SpCoord3 p;
    line.getPointByParam(t, p);
    return isStart(p);
}

int PmLine::isStart(SpCoord3& p)
{
    return p.equ(line.s, kPmPointTol);
}

int PmLine::isEnd(double& t)
{
    SpCoord3 p;
    line.getPointByParam(t, p);
    return isEnd(p);
}

int PmLine::isEnd(SpCoord3& p)
{
    return p.equ(line.e, kPmPointTol);
}

int PmLine::isNearEndPoint(SpCoord3& p)
{
    return line.isNearEndPoint(p);
}

int PmLine::isOnEntity(SpCoord3& p)
{
    const SpPointSegmentRelation rel(line, p);
    // Being on the line is not enough: the parameter must also lie within 0 to 1. Both ends count
    // as on the entity, but there is no slack beyond them.
    return rel.onLine == 1 && rel.t >= 0.0 && rel.t <= 1.0 ? 1 : 0;
}

void PmLine::tangentVector(double& t, SpCoord3& out, int flag)
{
    line.tangentVector(t, out, flag);
}
int PmLine::directionVectorOfStart(SpCoord3& out, int flag)
{
    return line.directionVectorOfStart(out, flag);
}
int PmLine::directionVectorOfEnd(SpCoord3& out, int flag)
{
    return line.directionVectorOfEnd(out, flag);
}

void PmLine::transform(SpMat44* matrix, int /*kind*/)
{
    line.affineConvert(matrix);
    // The box is rebuilt from the converted ends; converting the old box instead could give a
    // looser one after a rotation.
    newBoundary();
}

// The parameters are neither sorted nor checked against 0 to 1. On a line from x = 0 to x = 10,
// {0.3, 0.7} gives 0-3, 3-7 and 7-10, while {0.7, 0.3} gives 0-7, 7-3 and 3-10, which overlap.
// With no parameters the answer is null, not the whole line.
PmList* PmLine::divideByparam(SpArrayD& params)
{
    const int n = params.arraySize();
    if (n < 1)
        return nullptr;
    const SpCoord3 d = line.e - line.s;
    auto* list = new PmList();
    SpCoord3 from = line.s;
    for (int i = 0; i < n; ++i) {
        const SpCoord3 to = line.s + d * params[i];
        appendValid(list, from, to);
        // Moves on even when the piece was left out, so a repeated parameter just drops the piece
        // between its two equal points.
        from = to;
    }
    appendValid(list, from, line.e);
    return list;
}

// Cuts when both parameters are on the line and lengthens towards those that are not. The examples
// below use a line from x = 0 to x = 10.
PmList* PmLine::divideByParamForTrimBoth(double a, double b, PmGeom* g1, PmGeom* /*g2*/)
{
    const bool aOn = line.isInLine(a) != 0, bOn = line.isInLine(b) != 0;
    const bool same = std::fabs(a - b) < kPmPointTol;
    // Both on the line: an ordinary division. Equal parameters are passed once, giving two pieces
    // instead of three.
    if (aOn && bOn) {
        SpArrayD params;
        params.resize(same ? 1 : 2);
        params[0] = a;
        if (!same)
            params[1] = b;
        return divideByparam(params);
    }
    SpCoord3 pa, pb;
    line.getPointByParam(a, pa);
    line.getPointByParam(b, pb);
    // Both off the line at the same place: there is one point to extend to, so expand() answers
    // with a single line.
    if (!aOn && !bOn && same)
        return expand(g1, a, a);
    auto* list = new PmList();
    if (!aOn && !bOn) {
        // Two different points off the line give one piece between them: a = -0.5 and b = 1.5 give
        // -5 to 15.
        appendValid(list, pa, pb);
    } else if (aOn) {
        // Only a is on the line: a = 0.4 and b = 1.5 give 0-4 and 4-15, the second piece reaching
        // past the old end.
        appendValid(list, line.s, pa);
        appendValid(list, pa, pb);
    } else {
        // The mirror case, only b on the line: a = -0.5 and b = 0.4 give -5 to 4 and 4 to 10.
        appendValid(list, pa, pb);
        appendValid(list, pb, line.e);
    }
    return list;
}

PmList* PmLine::expand(PmGeom* /*goal*/, double& t, double& /*t2*/)
{
    SpCoord3 p = line.s + (line.e - line.s) * t;
    auto* list = new PmList();
    // The end nearer to the new point is the one replaced. On a line from x = 0 to x = 10, t = 1.5
    // gives 0-15 and t = -0.5 gives -5 to 10.
    if (isNearEndPoint(p) != 0) {
        list->append(new PmLine(line.s, p));
    } else {
        list->append(new PmLine(p, line.e));
    }
    return list;
}

PmList* PmLine::offsetEntity(SpMat44& /*matrix*/, double* /*extra*/, double& distance, int side, int /*option*/)
{
    // Offsets lie in the XY plane: n = unit(Z x u) points to the left of the direction u.
    SpCoord3 n = SpCoord3::vectorProduct(SpCoord3(0, 0, 1), unitDirection(line));
    // A segment of no length, or one along Z, has no side in plan to offset to: moved by a
    // zero n it came back as itself, an "offset" lying on the curve.
    if (!(n.unit() > 0.0))
        return nullptr;
    auto* list = new PmList();
    // n has length 1 and no Z part, so each end keeps its height. For a line along +X, n is
    // (0,1,0): distance 2 gives y + 2 for side 1 and y - 2 for side -1. Any other side than these
    // and 2 leaves the list empty.
    auto moved = [&](double by) { list->append(new PmLine(line.s + n * by, line.e + n * by)); };
    if (side == 1 || side == 2)
        moved(distance);
    if (side == -1 || side == 2)
        moved(-distance);
    return list;
}

int PmLine::getPlane(SpCoord3& point, SpCoord3& origin, SpCoord3& normal)
{
    // Set before the checks, so the origin is written even when the answer is 0. It is the start
    // point, not the foot of the perpendicular.
    origin = line.s;
    const SpPointSegmentRelation rel(line, point);
    SpCoord3 toPoint = point - rel.foot;
    // A point on the line, even one off it by rounding only, spans no plane: normalising its
    // tiny offset first would turn noise into a unit normal.
    if (toPoint.length() <= kPmPointTol) {
        normal = SpCoord3::vectorProduct(unitDirection(line), toPoint);
        return 0;
    }
    toPoint.unit();
    // For a line along X and the point (3,2,0), the foot is (3,0,0), the offset becomes (0,1,0)
    // and the normal (0,0,1).
    normal = SpCoord3::vectorProduct(unitDirection(line), toPoint);
    if (normal.length() <= kPmParallelTol)
        return 0; // the point lies on the line: no plane
    normal.unit();
    return 1;
}

PmList* PmLine::getPointsByDivideCount(int n)
{
    if (n < 1)
        return nullptr;
    auto* list = new PmList();
    // n parts need n + 1 points: n = 4 takes t = 0, 0.25, 0.5 and 0.75 here. The last point is
    // then copied from the stored end, free of rounding.
    for (int i = 0; i < n; ++i) {
        SpCoord3 p;
        line.getPointByParam(static_cast<double>(i) / n, p);
        list->append(new PmPoint(p));
    }
    list->append(new PmPoint(line.e));
    return list;
}

PmList* PmLine::getPointsByDistance(double step, SpCoord3& near)
{
    const double len = line.length();
    // Written as a negated comparison so that a NaN step is refused along with zero and negative
    // ones.
    if (!(step > 0.0) || len < step)
        return nullptr;
    // Measuring begins at the end closer to near, so any remainder shorter than a step falls at
    // the far end.
    const int fromStart = line.isNearEndPoint(near) != 0 ? 0 : 1;
    // The extra one is the point at distance 0: length 10 and step 3 give four points, at 0, 3, 6
    // and 9.
    const int count = static_cast<int>(len / step) + 1;
    auto* list = new PmList();
    for (int i = 0; i < count; ++i) {
        SpCoord3 p;
        line.getPointByDistance(step * i, p, fromStart);
        list->append(new PmPoint(p));
    }
    return list;
}

void PmLine::getPointByDistance(double d, SpCoord3& out, int fromStart)
{
    // Beyond the line's length nothing is written, so out keeps the caller's value and no error is
    // reported.
    if (d <= line.length())
        line.getPointByDistance(d, out, fromStart);
}

PmPoint* PmLine::getPointByParam(double t, double /*t2*/)
{
    if (t < 0.0 || t > 1.0)
        return nullptr;
    SpCoord3 p;
    line.getPointByParam(t, p);
    return new PmPoint(p);
}

PmGeom* PmLine::stretchEnt(SpCoord3& pick, SpCoord3& target)
{
    // The change is tried on a copy, so a target that would make an invalid segment leaves the
    // entity and its box untouched. When pick is equally far from both ends, the start moves.
    SpLine3 moved = line;
    if (pick.distance(line.e) < pick.distance(line.s)) {
        moved.e = target;
    } else {
        moved.s = target;
    }
    if (moved.checkLine() != 0)
        return nullptr;
    line = moved;
    newBoundary();
    return this;
}

int PmLine::geomData(void* destination)
{
    auto* out = static_cast<std::uint8_t*>(destination);
    // The start fills bytes 0 to 23 of the record and the end bytes 24 to 47, matching
    // geomDataSize().
    const double v[6] = {line.s.xcd(), line.s.ycd(), line.s.zcd(), line.e.xcd(), line.e.ycd(), line.e.zcd()};
    for (int i = 0; i < 6; ++i)
        platform::storeDouble(out + 8 * i, v[i]);
    return 1;
}

// ---- PmArrow ----

void PmArrow::setDefaultStyle()
{
    // Entry 4 is the byte that label() overwrites, so a new arrow starts with label code 0.
    constexpr std::uint8_t kDefault[8] = {8, 4, 5, 0, 0, 0, 0, 0};
    std::memcpy(arrowStyle, kDefault, sizeof arrowStyle);
}

PmArrow::PmArrow()
{
    setDefaultStyle();
}
PmArrow::PmArrow(const double* start, const double* end) : PmLine(start, end)
{
    setDefaultStyle();
}
PmArrow::PmArrow(const SpLine3& l) : PmLine(l)
{
    setDefaultStyle();
}
PmArrow::PmArrow(const SpCoord3& start, const SpCoord3& end) : PmLine(start, end)
{
    setDefaultStyle();
}
PmArrow::PmArrow(const PmArrow* other) : PmLine(other)
{
    std::memcpy(arrowStyle, other->arrowStyle, sizeof arrowStyle);
}

int PmArrow::savePart(PrFile* file)
{
    if (PmLine::savePart(file) == 0)
        return 0;
    platform::ByteWriter w;
    w.bytes(arrowStyle, sizeof arrowStyle);
    return kq::writeChunk(file, kPmArrowId, w);
}

int PmArrow::loadPart(PrFile* file)
{
    if (PmLine::loadPart(file) == 0)
        return 0;
    if (loadCheck(file, kPmArrowId, 8) == 0)
        return 0;
    // A failed read leaves the style bytes the arrow already had, such as the defaults set by its
    // constructor.
    std::uint8_t raw[8];
    if (kq::readExact(file, 8, raw))
        std::memcpy(arrowStyle, raw, sizeof arrowStyle);
    return 1;
}

PmObject* PmArrow::duplicate() const
{
    return new PmArrow(this);
}

int pm_axis__direction_label(const std::uint8_t* record, int size, char* out)
{
    static const char* const kLabels[] = {"U+", "U-", "W+", "W-", "X+", "X-", "Y+", "Y-", "Z+", "Z-"};
    const int code = record[4];
    if (code < 128) {
        if (size < 2)
            return 0;
        out[0] = static_cast<char>(code);
        out[1] = '\0';
        return 1;
    }
    if (code >= 144 && code <= 153 && size >= 3) {
        // Three bytes cover the two characters and the terminator: code 147 picks entry 3, "W-",
        // and the answer is 2.
        std::memcpy(out, kLabels[code - 144], 3);
        return 2;
    }
    // Reached for codes 128 to 143, codes above 153, and a buffer too small for a two-character
    // label.
    return 0;
}
