// The Bezier curve entity: construction, persistence, queries, picking and the 2-D operations
// in a surface's parameter plane. The editing operations are in PmBezierEdit.cpp.
#include "kernel/model/PmBezier.h"

#include "kernel/evalcore/PmCurveSubdivide.h"
#include "kernel/evalcore/PmVector.h"
#include "kernel/model/ChunkIo.h"
#include "kernel/model/GtIntersect.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmPoint.h"
#include "kernel/model/PrFile.h"
#include "kernel/values/BezierIsectPack.h"
#include "kernel/values/SpBox.h"
#include "kernel/values/SpMat44.h"
#include "kernel/values/SpRelation.h"
#include "platform/ByteWriter.h"
#include "platform/LittleEndian.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace {

/// Two points count as the same end when every coordinate differs by less than this.
constexpr double kSameEnd = 1e-6;
/// Model units (mm): a point within this of the curve lies on it. A hundredth of a millimetre,
/// as near as a picked or snapped point comes to a drawn curve; tighter would miss points that
/// were put on the curve.
constexpr double kOnCurveTol = 0.01;
/// Crossings of the area edges closer than this in length are not searched.
constexpr double kEdgeMinLength = 1e-12;
/// Intervals of the area walk shorter than this are skipped.
constexpr double kShortestPart = 1e-6;
/// Largest order the 2-D routines of the evaluation core take.
constexpr int kPlanMaxOrder = 24;
/// Bytes before the knots in the chunk and in the stream record.
constexpr int kCountBytes = 8;

/// Segment i's control points as x, y pairs; false when the order is beyond the 2-D routines.
bool planSegment(const SpBezier& c, int i, std::vector<double>& xy)
{
    // xy is resized only when the order fits; after a false answer it still holds the previous
    // segment and must not be used.
    const int nc = c.getnc();
    if (nc > kPlanMaxOrder)
        return false;
    xy.resize(2 * static_cast<size_t>(nc));
    // Each segment has its own nc points of three doubles, joints included, so in a cubic (nc = 4)
    // segment 1 begins at double 12.
    const double* p = c.getcvp() + 3 * nc * i;
    for (int j = 0; j < nc; ++j) {
        xy[2 * j] = p[3 * j];
        xy[2 * j + 1] = p[3 * j + 1];
    }
    return true;
}

/// The x, y box of segment i's control points: xmin, ymin, xmax, ymax.
void planBox(const SpBezier& c, int i, double* box)
{
    // A Bezier segment lies within the convex hull of its control points, so this box encloses the
    // curve itself, though not always tightly.
    const int nc = c.getnc();
    const double* p = c.getcvp() + 3 * nc * i;
    box[0] = box[2] = p[0];
    box[1] = box[3] = p[1];
    for (int j = 1; j < nc; ++j) {
        box[0] = std::min(box[0], p[3 * j]);
        box[1] = std::min(box[1], p[3 * j + 1]);
        box[2] = std::max(box[2], p[3 * j]);
        box[3] = std::max(box[3], p[3 * j + 1]);
    }
}

/// True when the box keeps clear of the square point +- tol.
bool clearOf(const double* box, const double* point, double tol)
{
    // A point exactly tol outside the box does not count as clear. For a point that is clear, the
    // curve in the box cannot wind round it, which is what lets d2AngleWithPoint use chords.
    return point[0] + tol < box[0] || point[0] - tol > box[2] || point[1] + tol < box[1] || point[1] - tol > box[3];
}

/// The signed angle from (a - point) to (b - point) in the plane.
double chordAngle(const double* a, const double* b, const double* point)
{
    const double u[2] = {a[0] - point[0], a[1] - point[1]};
    const double v[2] = {b[0] - point[0], b[1] - point[1]};
    return pm_vector2__angle_between(u, v);
}

bool insideArea(const SpCoord3& p, const double* area)
{
    // area is xmin, ymin, xmax, ymax. The comparisons are strict, so a point on an edge is
    // outside.
    return area[0] < p.xcd() && p.xcd() < area[2] && area[1] < p.ycd() && p.ycd() < area[3];
}

PmPoint* newPoint(const SpCoord3& p)
{
    return new PmPoint(p);
}

} // namespace

PmBezier::PmBezier() = default;

PmBezier::PmBezier(const SpBezier& curve) : bezier(curve)
{
    updateBezierData();
}

PmBezier::PmBezier(int order, int segments, const double* knots, const double* points, int terminationType)
{
    (void)bezier.initialize(order, segments, knots, points, terminationType);
    updateBezierData();
}

PmBezier::PmBezier(const PmBezier* source) : PmPCurve(source), bezier(source->bezier) { }

PmBezier::PmBezier(const PmBezier& other) : PmPCurve(other), bezier(other.bezier) { }

PmBezier& PmBezier::operator=(const PmBezier& other)
{
    if (this != &other) {
        PmPCurve::operator=(other);
        bezier = other.bezier;
    }
    return *this;
}

// Must follow every change to the control points: the 2-D crossing, angle and pick methods decide
// from the box first and would reject or accept wrongly with an old one. A curve without points
// leaves the box as it was.
void PmBezier::updateBezierData()
{
    if (bezier.numberOfPoint() < 1)
        return;
    SpBox box;
    (void)bezier.boundingBox(box);
    setBoundary(box);
}

// ---- persistence ----

int PmBezier::savePart(PrFile* file)
{
    if (PmPCurve::savePart(file) == 0)
        return 0;
    const int nc = bezier.getnc(), ns = bezier.getns();
    platform::ByteWriter w;
    w.reserve(static_cast<size_t>(bezier.dataSize()));
    // The layout loadPart expects: order and segment count in 16 bits each, the termination type
    // in 32, then the knots, then the points. A cubic of two segments takes 8 + 8 * 3 + 24 * 4 * 2
    // = 224 bytes. The counts are narrowed here, so neither may exceed 65535.
    w.u16(static_cast<std::uint16_t>(nc));
    w.u16(static_cast<std::uint16_t>(ns));
    w.i32(bezier.terminationType());
    const double* knots = bezier.getknotp();
    for (int i = 0; i < bezier.knot().arraySize(); ++i)
        w.f64(knots[i]);
    const double* points = bezier.getcvp();
    for (int i = 0; i < 3 * bezier.numberOfPoint(); ++i)
        w.f64(points[i]);
    return kq::writeChunk(file, kPmBezierId, w) != 0 ? 1 : 0;
}

int PmBezier::loadPart(PrFile* file)
{
    if (PmPCurve::loadPart(file) == 0)
        return 0;
    const int length = loadCheck(file, kPmBezierId);
    if (length < 0)
        return 0;
    std::uint8_t head[kCountBytes];
    if (length < kCountBytes || !kq::readExact(file, kCountBytes, head)) {
        // The failure paths skip what the chunk's length promises, so that reading can go on
        // behind it.
        file->skip(std::max(length, 0));
        return 0;
    }
    const int nc = platform::loadU16(head);
    const int ns = platform::loadU16(head + 2);
    const int type = platform::loadI32(head + 4);
    // The counts must account for the whole chunk, and the chunk must lie in the file, before
    // anything is allocated from them.
    const std::int64_t expected =
        kCountBytes + 8 * (static_cast<std::int64_t>(ns) + 1) + 24 * static_cast<std::int64_t>(nc) * ns;
    // The sum is taken in 64 bits because two 16-bit counts times 24 can exceed the range of int.
    // An order below 2 or a curve without segments is refused as well.
    if (expected != length || nc < 2 || ns < 1 || file->left() < length - kCountBytes) {
        file->skip(length - kCountBytes);
        return 0;
    }
    // Knots and points in one read: (ns + 1) knots followed by 3 nc ns coordinates.
    const int values = (length - kCountBytes) / 8;
    std::vector<double> data(static_cast<size_t>(values));
    if (!kq::readDoubles(file, data.data(), values))
        return 0;
    // The points begin right behind the ns + 1 knots. initialize answers 0 for success, which is
    // turned into the 1 used here.
    return bezier.initialize(nc, ns, data.data(), data.data() + ns + 1, type) == 0 ? 1 : 0;
}

PmObject* PmBezier::duplicate() const
{
    return new PmBezier(this);
}

// Writes the same order of counts, knots and points as savePart, but with the termination type in
// one byte followed by three zero bytes. The size of the destination is not checked: the caller
// must provide 8 bytes plus 8 for each knot and 24 for each control point.
int PmBezier::geomData(void* destination)
{
    const int nc = bezier.getnc(), ns = bezier.getns();
    auto* out = static_cast<std::uint8_t*>(destination);
    platform::storeU16(out, static_cast<std::uint16_t>(nc));
    platform::storeU16(out + 2, static_cast<std::uint16_t>(ns));
    out[4] = static_cast<std::uint8_t>(bezier.terminationType());
    out[5] = out[6] = out[7] = 0;
    std::uint8_t* at = out + kCountBytes;
    const double* knots = bezier.getknotp();
    for (int i = 0; i < bezier.knot().arraySize(); ++i, at += 8)
        platform::storeDouble(at, knots[i]);
    const double* points = bezier.getcvp();
    for (int i = 0; i < 3 * bezier.numberOfPoint(); ++i, at += 8) {
        platform::storeDouble(at, points[i]);
    }
    return 1;
}

// ---- geometry interface ----

int PmBezier::changeArrangement(Pm_geom_arrangement kind, double* /*extra*/)
{
    int a = 0, b = 0;
    if (kind == 0) {
        a = 0, b = 1;
    } else if (kind == 1) {
        a = 0, b = 2;
    } else if (kind == 2) {
        a = 1, b = 2;
    } else {
        return 0;
    }
    double* p = bezier.getcvp();
    for (int i = 0; i < bezier.numberOfPoint(); ++i)
        std::swap(p[3 * i + a], p[3 * i + b]);
    updateBezierData();
    return 0;
}

PmGeom* PmBezier::createPickTestGeometry()
{
    return static_cast<PmGeom*>(duplicate());
}

int PmBezier::pickUpCheck(Pm_project_a_point* pick, SpMat44* view, SpMat44* second, double* parameter, double* point,
                          int& /*index*/)
{
    // The stored box goes along with the curve, so it has to match the present control points.
    return bezier.projectApointAtWorkc(pick, parameter, point, view, second, &boundary);
}

// Asks each segment for its state in the fence's frame. If all segments give the same non-zero
// state, that is the answer; otherwise the curve's ends decide. A curve without segments or points
// gives -1.
int PmBezier::fenceCheck(CaFencePara& fence)
{
    const int nc = bezier.getnc(), ns = bezier.getns();
    if (ns < 1 || nc < 1)
        return -1;
    double rect[4];
    fence.rectangle(rect);
    std::vector<double> xy(2 * static_cast<size_t>(nc));
    int common = 0;
    bool agreed = true;
    for (int i = 0; i < ns && agreed; ++i) {
        const double* p = bezier.getcvp() + 3 * nc * i;
        for (int j = 0; j < nc; ++j)
            fence.toFrame(SpCoord3(p[3 * j], p[3 * j + 1], p[3 * j + 2]), &xy[2 * j]);
        // An order beyond the 2-D routines counts as state 0, which ends the loop and leaves the
        // decision to the end points.
        const int state = nc > kPlanMaxOrder ? 0 : pm_bezier2d__fence_check(xy.data(), nc, rect, fence.tolerance);
        if (state == 0 || (i > 0 && state != common))
            agreed = false;
        common = state;
    }
    if (agreed)
        return common;
    // The start is tested first, so a curve with both ends in the fence but no common state gives
    // 4, not 3.
    if (fence.checkPoint(startP()) == 1)
        return 4;
    if (fence.checkPoint(endP()) == 1)
        return 3;
    return 0;
}

GtIntersect* PmBezier::intersect(SpCoord3& point)
{
    return newGtIntersect(this, point);
}

GtIntersect* PmBezier::intersect(PmGeom* other)
{
    return newGtIntersect(this, other, 0);
}

PmList* PmBezier::endPoint()
{
    auto* list = new PmList();
    list->append(newPoint(startP()));
    list->append(newPoint(endP()));
    return list;
}

PmPoint* PmBezier::centerPoint()
{
    // Half-way by length along the curve, which in general is not the point at parameter 0.5. p
    // begins as the start point because the result of the call below is not looked at.
    SpCoord3 p = startP();
    (void)bezier.getPointByDistance(length() / 2.0, p, 1);
    return newPoint(p);
}

PmPoint* PmBezier::originPoint()
{
    return newPoint(startP());
}

SpCoord3 PmBezier::startP()
{
    SpCoord3 p;
    bezier.startPoint(p);
    return p;
}

SpCoord3 PmBezier::endP()
{
    SpCoord3 p;
    bezier.endPoint(p);
    return p;
}

SpCoord3 PmBezier::middleP()
{
    SpCoord3 p = startP();
    (void)bezier.getPointByDistance(length() / 2.0, p, 1);
    return p;
}

SpCoord3 PmBezier::getTangent(double t)
{
    SpCoord3 v;
    bezier.tangentVector(t, v, 0);
    return v;
}

int PmBezier::isStart(SpCoord3& p)
{
    return bezier.numberOfPoint() > 0 && startP().equ(p, kSameEnd) != 0 ? 1 : 0;
}

int PmBezier::isEnd(SpCoord3& p)
{
    return bezier.numberOfPoint() > 0 && endP().equ(p, kSameEnd) != 0 ? 1 : 0;
}

// Compares positions, not parameters: on a closed curve t = 1 also counts as the start. The
// negated range test turns away NaN too.
int PmBezier::isStart(double& t)
{
    if (!(t >= 0.0 && t <= 1.0))
        return 0;
    SpCoord3 p;
    bezier.getPointByParam(t, p);
    return isStart(p);
}

int PmBezier::isEnd(double& t)
{
    if (!(t >= 0.0 && t <= 1.0))
        return 0;
    SpCoord3 p;
    bezier.getPointByParam(t, p);
    return isEnd(p);
}

int PmBezier::isNearEndPoint(SpCoord3& p)
{
    return bezier.isNearEndPoint(p);
}

int PmBezier::isOnEntity(SpCoord3& p)
{
    // Searches the curve for places within the tolerance of p; one is enough.
    const BezierIsectPack pack(bezier, p, 0, kOnCurveTol);
    return pack.crossingCount > 0 ? 1 : 0;
}

void PmBezier::tangentVector(double& t, SpCoord3& out, int flag)
{
    bezier.tangentVector(t, out, flag);
}

int PmBezier::directionVectorOfStart(SpCoord3& out, int flag)
{
    return bezier.directionVectorOfStart(out, flag);
}

int PmBezier::directionVectorOfEnd(SpCoord3& out, int flag)
{
    return bezier.directionVectorOfEnd(out, flag);
}

void PmBezier::transform(SpMat44* matrix, int /*kind*/)
{
    bezier.affineConvert(matrix);
    // The box is computed anew from the converted curve rather than converted itself, since a
    // turned box would no longer lie along the axes.
    updateBezierData();
}

int PmBezier::getPlane(SpCoord3& /*unused*/, SpCoord3& point, SpCoord3& normal)
{
    return bezier.getPlane(point, normal);
}

// Gives n + 1 points, equally spaced by length. For length 10 and n = 4 they lie at 0, 2.5, 5 and
// 7.5, followed by the end. With n of 0 or less the loop does not run and only the end point is
// listed.
PmList* PmBezier::getPointsByDivideCount(int n)
{
    auto* list = new PmList();
    const double total = length();
    for (int i = 0; i < n; ++i) {
        SpCoord3 p = startP();
        (void)bezier.getPointByDistance(i * total / n, p, 1);
        list->append(newPoint(p));
    }
    // Taken from the curve directly, so the last point is free of the rounding in the distances.
    list->append(newPoint(endP()));
    return list;
}

PmList* PmBezier::getPointsByDistance(double step, SpCoord3& near)
{
    const double total = length();
    // A step longer than the curve gives null, unlike a zero step, which gives an empty list;
    // callers have to handle both.
    if (step > total)
        return nullptr;
    auto* list = new PmList();
    if (step == 0.0)
        return list; // EXACT: only a zero step gives no points
    // One point at the starting end plus one for each whole step: length 10 and step 3 give 4
    // points, at 0, 3, 6 and 9. The far end gets a point only when the step divides the length.
    const double steps = std::floor(total / step) + 1.0;
    // Has to come before the cast, because converting a double outside the range of int is
    // undefined. It also catches NaN and negative counts.
    if (!(steps >= 0.0) || steps > std::numeric_limits<int>::max())
        return list;
    const int n = static_cast<int>(steps);
    const SpCoord3 start = startP(), end = endP();
    // Distances run from whichever end is closer to near; a tie goes to the start.
    const int fromStart = near.distance(end) < near.distance(start) ? 0 : 1;
    for (int i = 0; i < n; ++i) {
        SpCoord3 p = fromStart != 0 ? start : end;
        (void)bezier.getPointByDistance(i * step, p, fromStart);
        list->append(newPoint(p));
    }
    return list;
}

void PmBezier::getPointByDistance(double d, SpCoord3& out, int fromStart)
{
    // Beyond the curve's length out keeps the caller's value, and nothing reports this.
    if (d > length())
        return;
    (void)bezier.getPointByDistance(d, out, fromStart);
}

PmPoint* PmBezier::getPointByParam(double t, double /*unused*/)
{
    if (!(t >= 0.0 && t <= 1.0))
        return nullptr;
    SpCoord3 p;
    bezier.getPointByParam(t, p);
    return newPoint(p);
}

// ---- 2-D operations ----

PmList* PmBezier::d2AbstractByAnArea(double* area)
{
    const int nc = bezier.getnc(), ns = bezier.getns();
    auto* list = new PmList();
    if (ns < 1 || nc < 2)
        return list;
    std::vector<double> params;
    params.reserve(4 * static_cast<size_t>(nc) * ns + 2);
    // A curve that starts outside needs no 0: its part before the first crossing is outside
    // anyway. The end is treated likewise.
    if (insideArea(startP(), area))
        params.push_back(0.0);
    const double x0 = area[0], y0 = area[1], x1 = area[2], y1 = area[3];
    const double edges[4][4] = {{x0, y0, x1, y0}, {x0, y1, x1, y1}, {x0, y0, x0, y1}, {x1, y0, x1, y1}};
    for (const auto& edge : edges) {
        double* found = nullptr;
        int count = 0;
        (void)bezier.d2CrossPointsWithALine(edge, edge + 2, kEdgeMinLength, &found, &count);
        if (found != nullptr)
            params.insert(params.end(), found, found + count);
        // The array becomes this method's to free, once for each edge; deleting null does nothing.
        delete[] found;
    }
    std::sort(params.begin(), params.end());
    // Added after the sort, since 1 is the end of the parameter range and belongs last.
    if (insideArea(endP(), area))
        params.push_back(1.0);
    for (size_t i = 0; i + 1 < params.size(); ++i) {
        const double range[2] = {params[i], params[i + 1]};
        // The same crossing found on two edges, as at a corner of the area, would otherwise give a
        // piece of almost no length.
        if (range[1] - range[0] < kShortestPart)
            continue;
        SpCoord3 mid;
        bezier.getPointByParam((range[0] + range[1]) / 2.0, mid);
        if (!insideArea(mid, area))
            continue;
        SpBezier part;
        // A piece that cannot be extracted is left out and the others are still returned.
        if (bezier.abstractByDefArea(part, range) == 0)
            list->appendLast(new PmBezier(part));
    }
    return list;
}

namespace {

using CrossRoutine = PmCrossingNode* (*)(const double*, int, double, double);

// Joins the crossings of all segments into one chain in segment order. tail points at the link to
// fill next, so the first chain and later ones are attached alike and a segment without crossings
// changes nothing. Segments whose order is too high for the 2-D routines are passed over.
Pm_d2_result_type1* crossings(const SpBezier& c, CrossRoutine cross, double value, double tol)
{
    Pm_d2_result_type1* head = nullptr;
    Pm_d2_result_type1** tail = &head;
    std::vector<double> xy;
    for (int i = 0; i < c.getns(); ++i) {
        if (!planSegment(c, i, xy))
            continue;
        Pm_d2_result_type1* chain = d2_result__from_crossings(cross(xy.data(), c.getnc(), value, tol));
        *tail = chain;
        while (*tail != nullptr)
            tail = &(*tail)->next;
    }
    return head;
}

} // namespace

Pm_d2_result_type1* PmBezier::d2CrossWithVertical(double x, double tol)
{
    // The box, widened by tol, settles most misses without looking at a segment.
    if (x < boundary.xmin() - tol || x > boundary.xmax() + tol)
        return nullptr;
    return d2_result__sort_merge_vertical(crossings(bezier, pm_bezier2d__cross_with_vertical, x, tol));
}

Pm_d2_result_type1* PmBezier::d2CrossWithHorizon(double y, double tol)
{
    if (y < boundary.ymin() - tol || y > boundary.ymax() + tol)
        return nullptr;
    return d2_result__sort_merge_horizon(crossings(bezier, pm_bezier2d__cross_with_horizontal, y, tol));
}

// The signed angle the curve sweeps as seen from the point, in x and y. For a closed curve it
// comes to whole turns, 0 when the curve does not go round the point.
double PmBezier::d2AngleWithPoint(double* point, double tol, int* state)
{
    const int nc = bezier.getnc(), ns = bezier.getns();
    if (nc < 1 || ns < 1) {
        *state = 1;
        return 0.0;
    }
    const double* cp = bezier.getcvp();
    const double whole[4] = {boundary.xmin(), boundary.ymin(), boundary.xmax(), boundary.ymax()};
    // With the point clear of the whole box the angle depends only on the two ends. state keeps
    // the caller's value on this path.
    if (clearOf(whole, point, tol)) {
        return chordAngle(cp, cp + 3 * (bezier.numberOfPoint() - 1), point);
    }
    // Runs of segments whose joint box stays clear of the point add their chord's angle; a
    // single segment near the point is measured exactly.
    double sum = 0.0;
    bool inRun = false;
    double runBox[4] = {};
    const double* runStart = nullptr;
    const double* runEnd = nullptr;
    std::vector<double> xy;
    int i = 0;
    while (i < ns) {
        const double* first = cp + 3 * nc * i;
        const double* last = first + 3 * (nc - 1);
        double box[4];
        planBox(bezier, i, box);
        if (inRun) {
            const double joint[4] = {std::min(runBox[0], box[0]), std::min(runBox[1], box[1]),
                                     std::max(runBox[2], box[2]), std::max(runBox[3], box[3])};
            // The joint box is tested, not just the new segment's: two boxes can each be clear of
            // the point while the box around both contains it, and then one chord could miss a
            // turn.
            if (clearOf(joint, point, tol)) {
                std::copy(joint, joint + 4, runBox);
                runEnd = last;
                ++i;
                continue;
            }
            sum += chordAngle(runStart, runEnd, point);
            // i stays where it is, so the next pass looks at this segment again. With no run open,
            // that pass always moves i on, so the loop ends.
            inRun = false;
            continue; // a new run starts at the segment that broke this one
        }
        if (clearOf(box, point, tol)) {
            std::copy(box, box + 4, runBox);
            runStart = first;
            runEnd = last;
            inRun = true;
            ++i;
            continue;
        }
        if (planSegment(bezier, i, xy)) {
            sum += pm_bezier2d__angle_around_point(xy.data(), nc, point, tol, state);
            // State 0 ends the walk at once; the sum then covers only the segments up to here and
            // is not the angle of the whole curve.
            if (*state == 0)
                return sum;
        }
        ++i;
    }
    // A run still open at the last segment has not been added yet.
    if (inRun)
        sum += chordAngle(runStart, runEnd, point);
    return sum;
}

int PmBezier::d2Pick(double* rect, double tol)
{
    const double x0 = rect[0], y0 = rect[1], x1 = rect[2], y1 = rect[3];
    // A box that merely touches the rectangle's edge already counts as a miss.
    if (boundary.xmin() >= x1 || boundary.ymin() >= y1 || boundary.xmax() <= x0 || boundary.ymax() <= y0) {
        return -1;
    }
    // With the box strictly inside, the whole curve is inside, and no segment needs testing.
    if (boundary.xmin() > x0 && boundary.ymin() > y0 && boundary.xmax() < x1 && boundary.ymax() < y1) {
        return 1;
    }
    int result = -1;
    std::vector<double> xy;
    for (int i = 0; i < bezier.getns(); ++i) {
        if (!planSegment(bezier, i, xy))
            return -1;
        result = pm_bezier2d__pick(xy.data(), bezier.getnc(), rect, tol);
        if (result == 1)
            return 1;
    }
    return result;
}

void PmBezier::drawAtParamc(PmSegmentOutput drawSegment, PmDrawBracket begin, PmDrawBracket end, int /*mode*/)
{
    const int nc = bezier.getnc();
    begin(2);
    // The callback receives a pointer into the curve's own points, nc triples of x, y, z. begin
    // and end are called even when there are no segments.
    for (int i = 0; i < bezier.getns(); ++i)
        drawSegment(bezier.getcvp() + 3 * nc * i, nc);
    end(2);
}
