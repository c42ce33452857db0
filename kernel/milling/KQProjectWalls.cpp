// Preview geometry of a project's stock: the constraint walls as outlines and as shaded bands
// between the stock's outline and the walls, and the rectangles of a process's milling heights.
// Everything is built in the stock frame (the stock from (0, 0, -H) to (W, D, 0)) and handed
// out in model coordinates.
//
// The walls are chosen by a side mask (bit i set when side i has a wall). Corners are numbered
// 0 = (0, 0), 1 = (0, D), 2 = (W, D), 3 = (W, 0); side i runs from corner i to corner i + 1.
// A wall ends at the inner corner where the neighbouring side has a wall too, else it runs out to
// the stock's outline.
#include "kernel/milling/KQProject.h"
#include "kernel/model/ObjectRefs.h"
#include "kernel/model/PmComposit.h"
#include "kernel/model/PmGLPoints.h"
#include "kernel/model/PmList.h"
#include "kernel/values/SpPolyg3v.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

using Point = std::array<double, 3>;

// The four corner arrays of the preview (x, y, z per corner).
struct Corners {
    const double* outerTop;
    const double* innerTop;
    const double* outerBottom;
    const double* innerBottom;

    // Reads the three doubles of one corner. The index wraps, so callers may pass side + 1 without
    // reducing it: corner 4 is corner 0 again. Negative indices are not covered by the wrap. The
    // struct only borrows its arrays, so they must outlive it.
    static Point at(const double* array, int corner)
    {
        const double* p = array + 3 * (corner % 4);
        return {p[0], p[1], p[2]};
    }
    [[nodiscard]] Point o(int k) const { return at(outerTop, k); }
    [[nodiscard]] Point i(int k) const { return at(innerTop, k); }
    [[nodiscard]] Point ob(int k) const { return at(outerBottom, k); }
    [[nodiscard]] Point ib(int k) const { return at(innerBottom, k); }
};

// Wraps like Corners::at, which lets callers ask for the previous side as side + 3 instead of side
// - 1, so the shift count never goes negative. For mask 9 and side 1, side + 3 is 4, wraps to 0
// and finds a wall.
bool hasWall(int mask, int side)
{
    return (mask >> (side % 4) & 1) != 0;
}

// The ends of one wall: top and bottom at its first corner (start) and its second (end).
struct WallEnds {
    Point topStart, bottomStart, topEnd, bottomEnd;
};

// Where the wall of side meets corner k: the inner corner when the other side there has a wall,
// else the point of the wall's line on the outer corner's y (sides 0, 2) or x (sides 1, 3).
void wallEnd(const Corners& c, int mask, int side, int k, Point& top, Point& bottom)
{
    // The neighbour at the start corner is the previous side, at the end corner the next one. For
    // side 0 that is side 3 at corner 0 and side 1 at corner 1.
    const int other = k == side ? (side + 3) % 4 : (side + 1) % 4;
    top = c.i(k);
    bottom = c.ib(k);
    if (hasWall(mask, other))
        return;
    const int along = side % 2 == 0 ? 0 : 1; // the coordinate that holds the wall's line
    Point outerTop = c.o(k), outerBottom = c.ob(k);
    // Only the coordinate across the wall comes from the inner corner, so the range of a missing
    // neighbour has no effect here. With only side 0 present, ranges 5 and 8 on sides 0 and 3, and
    // a foot at x = 7, the inner corner (5, 8) gives way to (5, 0) on top and (7, 0) at the
    // bottom.
    outerTop[along] = top[along];
    outerBottom[along] = bottom[along];
    top = outerTop;
    bottom = outerBottom;
}

// Both ends are worked out from the same mask, so two walls that meet get the identical inner
// corner and leave no gap between them.
WallEnds wallEnds(const Corners& c, int mask, int side)
{
    WallEnds e;
    wallEnd(c, mask, side, side, e.topStart, e.bottomStart);
    wallEnd(c, mask, side, (side + 1) % 4, e.topEnd, e.bottomEnd);
    return e;
}

// Draws just the points given; a closed outline needs its first point repeated at the end. The
// object is allocated here and each caller passes it straight to addMember.
PmGLPoints* polyline(const std::vector<Point>& points)
{
    auto* line = new PmGLPoints(PmGLPoints::kPolyline);
    line->resizePoints(static_cast<int>(points.size()));
    for (std::size_t n = 0; n < points.size(); ++n)
        line->setPoint(static_cast<int>(n), points[n][0], points[n][1], points[n][2]);
    return line;
}

// Members of each outline: walls in order, then the corners whose top lines and bottom lines
// follow (all top lines first).
struct OutlinePlan {
    std::vector<int> walls;
    std::vector<int> corners;
};

// Indexed by side mask. Corner k is listed exactly when sides k - 1 and k both have walls, since
// only there does a line run from the inner to the outer corner. Mask 11 has sides 0, 1 and 3,
// which meet at corners 0 and 1; mask 5 has two opposite walls and no such corner.
const OutlinePlan kOutlinePlans[16] = {
    {{}, {}},      {{0}, {}},           {{1}, {}},           {{0, 1}, {1}},
    {{2}, {}},     {{2, 0}, {}},        {{1, 2}, {2}},       {{0, 1, 2}, {1, 2}},
    {{3}, {}},     {{0, 3}, {0}},       {{1, 3}, {}},        {{0, 3, 1}, {0, 1}},
    {{3, 2}, {3}}, {{0, 3, 2}, {0, 3}}, {{1, 2, 3}, {2, 3}}, {{0, 1, 2, 3}, {0, 1, 2, 3}},
};

// The mask indexes the plan table unchecked and must be 0 to 15. Each wall becomes one closed
// five-point member and each shared corner adds two short lines, so mask 3 gives 2 + 1 + 1 = 4
// members.
PmComposit* wallOutline(int mask, double* o, double* i, double* ob, double* ib)
{
    // Aggregate initialisation follows the field order of Corners. All four arrays have the same
    // type, so swapping two of them would still compile and silently mix up top and bottom or
    // inner and outer.
    const Corners c{o, i, ob, ib};
    const OutlinePlan& plan = kOutlinePlans[mask];
    auto* composite = new PmComposit;
    for (int side : plan.walls) {
        const WallEnds e = wallEnds(c, mask, side);
        composite->addMember(polyline({e.topStart, e.topEnd, e.bottomEnd, e.bottomStart, e.topStart}));
    }
    for (int k : plan.corners)
        composite->addMember(polyline({c.i(k), c.o(k)}));
    for (int k : plan.corners)
        composite->addMember(polyline({c.ib(k), c.ob(k)}));
    return composite;
}

// A growing chain of shaded quads, each new one linked in front.
class QuadChain {
public:
    // The corners must run around the quad's edge. One normal is repeated at all four vertices,
    // which shades the quad as a flat face.
    void add(const Point (&v)[4], const Point& normal)
    {
        float vertices[4][6];
        for (int n = 0; n < 4; ++n) {
            // Each vertex is six floats, the position first and the normal after it. The doubles
            // are narrowed only here, after all geometry has been computed.
            for (int k = 0; k < 3; ++k) {
                vertices[n][k] = static_cast<float>(v[n][k]);
                vertices[n][3 + k] = static_cast<float>(normal[k]);
            }
        }
        auto* node = new SpPolyg3v_list;
        node->polygonData().setVertex(4, vertices);
        head_ = node->link(head_);
    }
    /// A composite whose one member shows the chain (handed over).
    PmComposit* release()
    {
        auto* polygons = new PmGLPoints(PmGLPoints::kPolygons);
        polygons->setPolygonList(head_);
        // The list now belongs to the polygon object. Clearing the head makes a later add start a
        // fresh chain instead of extending the one already handed out.
        head_ = nullptr;
        auto* composite = new PmComposit;
        composite->addMember(polygons);
        return composite;
    }

private:
    SpPolyg3v_list* head_ = nullptr;
};

// The sides of one run of walls in the order its quads are made.
const std::vector<int> kPolygonRuns[16] = {
    {},  {0},    {1}, {0, 1},    {2},    {},        {1, 2},    {0, 1, 2},
    {3}, {0, 3}, {},  {3, 0, 1}, {2, 3}, {2, 3, 0}, {1, 2, 3}, {0, 1, 2, 3},
};

// Unit normal of the sloping wall face, pointing into the stock and, for a positive taper,
// upwards. On side 0 the face drops along (tan a, 0, -1), and its product with (cos a, 0, sin a)
// is sin a - sin a = 0. A taper of 0 gives the plain horizontal normal.
Point wallNormal(int side, double taperRad)
{
    const double c = std::cos(taperRad), s = std::sin(taperRad);
    switch (side) {
    case 0:
        return {c, 0, s};
    case 1:
        return {0, -c, s};
    case 2:
        return {-c, 0, s};
    default:
        return {0, c, s};
    }
}

// Outward normals of the stock's faces at the start and at the end of a run on each side.
const Point kStartCapNormal[4] = {{0, -1, 0}, {-1, 0, 0}, {0, 1, 0}, {1, 0, 0}};
const Point kEndCapNormal[4] = {{0, 1, 0}, {1, 0, 0}, {0, -1, 0}, {-1, 0, 0}};

// Builds the quads in four passes: the top strip of each wall, its sloping face, then the caps at
// open starts and open ends. Mask 3 gives 2 + 2 + 1 + 1 = 6 quads; mask 15 closes on itself and
// gives 8 with no caps. The tapers are angles in radians, not the offsets at the foot.
PmComposit* wallBands(int mask, double* tapers, double* o, double* i, double* ob, double* ib)
{
    const Corners c{o, i, ob, ib};
    const std::vector<int>& run = kPolygonRuns[mask];
    QuadChain chain;
    const Point up{0, 0, 1};
    for (int side : run) {
        const WallEnds e = wallEnds(c, mask, side);
        const int k = side, l = (side + 1) % 4;
        // The four cases differ only in the vertex they start from. Each one goes counterclockwise
        // seen from above, which agrees with the upward normal; keep that direction when changing
        // a case.
        switch (side) {
        case 0:
            chain.add({c.o(k), e.topStart, e.topEnd, c.o(l)}, up);
            break;
        case 1:
            chain.add({e.topStart, e.topEnd, c.o(2), c.o(1)}, up);
            break;
        case 2:
            chain.add({e.topStart, e.topEnd, c.o(3), c.o(2)}, up);
            break;
        default:
            chain.add({c.o(3), e.topStart, e.topEnd, c.o(0)}, up);
            break;
        }
    }
    for (int side : run) {
        const WallEnds e = wallEnds(c, mask, side);
        // Going down at the start and back up at the end turns the face's front towards the inside
        // of the stock, the same way as wallNormal.
        chain.add({e.topStart, e.bottomStart, e.bottomEnd, e.topEnd}, wallNormal(side, tapers[side]));
    }
    for (int side : run) {
        // A wall on the previous side covers this end, and a cap there would lie inside the band.
        // Only an end that reaches the stock's outline is closed.
        if (hasWall(mask, side + 3))
            continue;
        const WallEnds e = wallEnds(c, mask, side);
        const int k = side;
        if (side == 2)
            chain.add({c.o(k), e.topStart, e.bottomStart, c.ob(k)}, kStartCapNormal[side]);
        else
            chain.add({c.o(k), c.ob(k), e.bottomStart, e.topStart}, kStartCapNormal[side]);
    }
    for (int side : run) {
        // Same test for the far end, against the next side. A single wall passes both tests and
        // gets two caps.
        if (hasWall(mask, side + 1))
            continue;
        const WallEnds e = wallEnds(c, mask, side);
        const int k = (side + 1) % 4;
        chain.add({c.o(k), e.topEnd, e.bottomEnd, c.ob(k)}, kEndCapNormal[side]);
    }
    return chain.release();
}

// Two opposite walls: the first's composite with the second's member added.
PmComposit* oppositeBands(int first, int second, double* t, double* o, double* i, double* ob, double* ib)
{
    PmComposit* result = wallBands(first, t, o, i, ob, ib);
    // The second composite is only a carrier for its member. It is held while the member is added
    // to the result and released afterwards; releasing it earlier would leave the list being read
    // without its owner.
    PmComposit* other = kq::held(wallBands(second, t, o, i, ob, ib));
    PmList* members = other->memberList();
    // top() has to come first, as it sets the list to its first entry, which item() then returns.
    // Without a member the result shows the first run alone.
    if (members && members->top())
        result->addMember(static_cast<PmGeom*>(members->item()));
    kq::release(other);
    return result;
}

// Only -1 means no wall; any other type, 0 included, sets the bit. Types {0, -1, 2, -1} give 1 + 4
// = 5. The result stays within 0 to 15, as the 16-entry tables require.
int sideMask(const int* types)
{
    int mask = 0;
    for (int side = 0; side < 4; ++side)
        if (types[side] != -1)
            mask |= 1 << side;
    return mask;
}

} // namespace

// The number in each of these names is the side mask it passes on: WallPolyline6 draws sides 1 and
// 2. They give every mask a function of one signature for the table below.
PmComposit* KQProject::WallPolyline1(double* o, double* i, double* ob, double* ib)
{
    return wallOutline(1, o, i, ob, ib);
}
PmComposit* KQProject::WallPolyline2(double* o, double* i, double* ob, double* ib)
{
    return wallOutline(2, o, i, ob, ib);
}
PmComposit* KQProject::WallPolyline3(double* o, double* i, double* ob, double* ib)
{
    return wallOutline(3, o, i, ob, ib);
}
PmComposit* KQProject::WallPolyline4(double* o, double* i, double* ob, double* ib)
{
    return wallOutline(4, o, i, ob, ib);
}
PmComposit* KQProject::WallPolyline5(double* o, double* i, double* ob, double* ib)
{
    return wallOutline(5, o, i, ob, ib);
}
PmComposit* KQProject::WallPolyline6(double* o, double* i, double* ob, double* ib)
{
    return wallOutline(6, o, i, ob, ib);
}
PmComposit* KQProject::WallPolyline7(double* o, double* i, double* ob, double* ib)
{
    return wallOutline(7, o, i, ob, ib);
}
PmComposit* KQProject::WallPolyline8(double* o, double* i, double* ob, double* ib)
{
    return wallOutline(8, o, i, ob, ib);
}
PmComposit* KQProject::WallPolyline9(double* o, double* i, double* ob, double* ib)
{
    return wallOutline(9, o, i, ob, ib);
}
PmComposit* KQProject::WallPolyline10(double* o, double* i, double* ob, double* ib)
{
    return wallOutline(10, o, i, ob, ib);
}
PmComposit* KQProject::WallPolyline11(double* o, double* i, double* ob, double* ib)
{
    return wallOutline(11, o, i, ob, ib);
}
PmComposit* KQProject::WallPolyline12(double* o, double* i, double* ob, double* ib)
{
    return wallOutline(12, o, i, ob, ib);
}
PmComposit* KQProject::WallPolyline13(double* o, double* i, double* ob, double* ib)
{
    return wallOutline(13, o, i, ob, ib);
}
PmComposit* KQProject::WallPolyline14(double* o, double* i, double* ob, double* ib)
{
    return wallOutline(14, o, i, ob, ib);
}
PmComposit* KQProject::WallPolyline15(double* o, double* i, double* ob, double* ib)
{
    return wallOutline(15, o, i, ob, ib);
}

// Numbered by mask like the polylines. The extra first argument holds the four taper angles, which
// wallBands needs for the normals.
PmComposit* KQProject::WallPolygon1(double* t, double* o, double* i, double* ob, double* ib)
{
    return wallBands(1, t, o, i, ob, ib);
}
PmComposit* KQProject::WallPolygon2(double* t, double* o, double* i, double* ob, double* ib)
{
    return wallBands(2, t, o, i, ob, ib);
}
PmComposit* KQProject::WallPolygon3(double* t, double* o, double* i, double* ob, double* ib)
{
    return wallBands(3, t, o, i, ob, ib);
}
PmComposit* KQProject::WallPolygon4(double* t, double* o, double* i, double* ob, double* ib)
{
    return wallBands(4, t, o, i, ob, ib);
}
// Sides 0 and 2 do not touch, so the mask is split into 1 and 4.
PmComposit* KQProject::WallPolygon5(double* t, double* o, double* i, double* ob, double* ib)
{
    return oppositeBands(1, 4, t, o, i, ob, ib);
}
PmComposit* KQProject::WallPolygon6(double* t, double* o, double* i, double* ob, double* ib)
{
    return wallBands(6, t, o, i, ob, ib);
}
PmComposit* KQProject::WallPolygon7(double* t, double* o, double* i, double* ob, double* ib)
{
    return wallBands(7, t, o, i, ob, ib);
}
PmComposit* KQProject::WallPolygon8(double* t, double* o, double* i, double* ob, double* ib)
{
    return wallBands(8, t, o, i, ob, ib);
}
PmComposit* KQProject::WallPolygon9(double* t, double* o, double* i, double* ob, double* ib)
{
    return wallBands(9, t, o, i, ob, ib);
}
// Sides 1 and 3, split into masks 2 and 8 for the same reason.
PmComposit* KQProject::WallPolygon10(double* t, double* o, double* i, double* ob, double* ib)
{
    return oppositeBands(2, 8, t, o, i, ob, ib);
}
PmComposit* KQProject::WallPolygon11(double* t, double* o, double* i, double* ob, double* ib)
{
    return wallBands(11, t, o, i, ob, ib);
}
PmComposit* KQProject::WallPolygon12(double* t, double* o, double* i, double* ob, double* ib)
{
    return wallBands(12, t, o, i, ob, ib);
}
PmComposit* KQProject::WallPolygon13(double* t, double* o, double* i, double* ob, double* ib)
{
    return wallBands(13, t, o, i, ob, ib);
}
PmComposit* KQProject::WallPolygon14(double* t, double* o, double* i, double* ob, double* ib)
{
    return wallBands(14, t, o, i, ob, ib);
}
PmComposit* KQProject::WallPolygon15(double* t, double* o, double* i, double* ob, double* ib)
{
    return wallBands(15, t, o, i, ob, ib);
}

// The position in the table is the side mask, so the entries must stay in numeric order. Entry 0
// is null, and callers must test for an empty mask before calling through it.
const KQProject::WallPolylineBuilder KQProject::wall_preview_polyline[16] = {
    nullptr,        WallPolyline1,  WallPolyline2,  WallPolyline3,  WallPolyline4,  WallPolyline5,
    WallPolyline6,  WallPolyline7,  WallPolyline8,  WallPolyline9,  WallPolyline10, WallPolyline11,
    WallPolyline12, WallPolyline13, WallPolyline14, WallPolyline15,
};

const KQProject::WallPolygonBuilder KQProject::wall_preview_polygon[16] = {
    nullptr,       WallPolygon1,  WallPolygon2,  WallPolygon3,  WallPolygon4,  WallPolygon5,
    WallPolygon6,  WallPolygon7,  WallPolygon8,  WallPolygon9,  WallPolygon10, WallPolygon11,
    WallPolygon12, WallPolygon13, WallPolygon14, WallPolygon15,
};

// Fills four arrays of 12 doubles, three per corner in corner order, and always returns 0. Types,
// ranges and tapers are read without a null check; the two callers put the project's own values in
// place of missing ones first.
int KQProject::CreateWallPreviewPoints(const double* size, const double* /*position*/, const int* types,
                                       const double* ranges, const double* tapers, double* outerTop, double* innerTop,
                                       double* outerBottom, double* innerBottom)
{
    // Starting from size keeps every element defined, whatever the call below leaves unchanged.
    // Its result is ignored.
    double work[3] = {size[0], size[1], size[2]};
    (void)GetWorkSolidSize(size, nullptr, work);
    const double W = work[0], D = work[1], H = work[2];
    const double* r = ranges;
    // Here t is the distance the wall's foot moves inwards over the full height, not an angle.
    // With H = 20 and a taper of 0.1 rad it is 20 * tan(0.1), about 2.007. Sides without a wall
    // get 0 and their taper is not read.
    double t[4];
    for (int side = 0; side < 4; ++side)
        t[side] = types[side] != -1 ? H * std::tan(tapers[side]) : 0.0;
    const double outer[4][2] = {{0, 0}, {0, D}, {W, D}, {W, 0}};
    // Inner corner k is where the lines of sides k - 1 and k cross. With W = 100, D = 60 and
    // ranges {5, 10, 0, 8} the corners are (5, 8), (5, 50), (100, 50) and (100, 8). The range of a
    // side without a wall still counts here; wallEnd replaces that coordinate later.
    const double inner[4][2] = {{r[0], r[3]}, {r[0], D - r[1]}, {W - r[2], D - r[1]}, {W - r[2], r[3]}};
    const double foot[4][2] = {{r[0] + t[0], r[3] + t[3]},
                               {r[0] + t[0], D - r[1] - t[1]},
                               {W - r[2] - t[2], D - r[1] - t[1]},
                               {W - r[2] - t[2], r[3] + t[3]}};
    for (int k = 0; k < 4; ++k) {
        const double ot[3] = {outer[k][0], outer[k][1], 0.0};
        const double it[3] = {inner[k][0], inner[k][1], 0.0};
        const double obt[3] = {outer[k][0], outer[k][1], -H};
        const double ibt[3] = {foot[k][0], foot[k][1], -H};
        std::copy(ot, ot + 3, outerTop + 3 * k);
        std::copy(it, it + 3, innerTop + 3 * k);
        std::copy(obt, obt + 3, outerBottom + 3 * k);
        std::copy(ibt, ibt + 3, innerBottom + 3 * k);
    }
    return 0;
}

// Types, ranges and tapers each fall back to the project's own array on their own, so a caller may
// override just one of them. Without any wall the result is an empty composite, not null.
PmComposit* KQProject::CreateWallPolyline(const double* size, const double* position, const int* types,
                                          const double* ranges, const double* tapers)
{
    const int* ty = types ? types : constraintType;
    double o[12], i[12], ob[12], ib[12];
    CreateWallPreviewPoints(size, position, ty, ranges ? ranges : constraintRange, tapers ? tapers : constraintTaper, o,
                            i, ob, ib);
    const int mask = sideMask(ty);
    PmComposit* result = mask != 0 ? wall_preview_polyline[mask](o, i, ob, ib) : nullptr;
    if (result == nullptr)
        return new PmComposit;
    // Must come last: the builders work in the stock frame, and this step puts the finished
    // composite into model coordinates.
    result->transform(&modelToStock, 0);
    return result;
}

PmComposit* KQProject::CreateWallPolygonWithNormal(const double* size, const double* position, const int* types,
                                                   const double* ranges, const double* tapers)
{
    const int* ty = types ? types : constraintType;
    double t[4];
    // The builders take a non-const array, so the angles are copied. The same copy feeds the
    // corner points and the normals, which keeps each normal perpendicular to its sloping face.
    std::copy_n(tapers ? tapers : constraintTaper, 4, t);
    double o[12], i[12], ob[12], ib[12];
    CreateWallPreviewPoints(size, position, ty, ranges ? ranges : constraintRange, t, o, i, ob, ib);
    const int mask = sideMask(ty);
    PmComposit* result = mask != 0 ? wall_preview_polygon[mask](t, o, i, ob, ib) : nullptr;
    if (result == nullptr)
        return new PmComposit;
    result->transform(&modelToStock, 0);
    return result;
}

// Milling heights -----------------------------------------------------------------------------------------

namespace {

// The levels that were given, top first, and the rectangle around the stock.
struct HeightFrame {
    std::vector<double> levels;
    double x0, y0, x1, y1;
};

// Both heights are shifted by the z of the offset origin. The order of the levels follows the
// arguments and is not sorted by height.
HeightFrame heightFrame(const KQProject& project, const double* size, const double* top, const double* bottom,
                        double factor)
{
    double origin[3];
    project.GetOffsetOrign(origin);
    HeightFrame f{};
    if (top)
        f.levels.push_back(*top + origin[2]);
    if (bottom)
        f.levels.push_back(*bottom + origin[2]);
    double work[3] = {size[0], size[1], size[2]};
    (void)project.GetWorkSolidSize(size, nullptr, work);
    // One margin serves both axes, taken from the larger of the two sizes as passed in, while the
    // far corner uses the work solid's size. With factor 0.1 and 100 x 60 for both, the rectangle
    // runs from (-10, -10) to (110, 70).
    const double margin = factor * std::max(size[0], size[1]);
    f.x0 = -margin;
    f.y0 = -margin;
    f.x1 = work[0] + margin;
    f.y1 = work[1] + margin;
    return f;
}

} // namespace

// Returns null when neither height is given, unlike the wall previews with their empty composite,
// so callers must check. Each given height adds one closed rectangle as its own member.
PmComposit* KQProject::CreateMillingHeightPolyline(const double* size, const double* /*position*/, const double* top,
                                                   const double* bottom, double factor)
{
    if (top == nullptr && bottom == nullptr)
        return nullptr;
    const HeightFrame f = heightFrame(*this, size, top, bottom, factor);
    auto* composite = new PmComposit;
    for (double z : f.levels)
        composite->addMember(polyline({Point{f.x0, f.y0, z}, Point{f.x1, f.y0, z}, Point{f.x1, f.y1, z},
                                       Point{f.x0, f.y1, z}, Point{f.x0, f.y0, z}}));
    composite->transform(&modelToStock, 0);
    return composite;
}

// Follows the same null rule as the outline version, but puts all levels into one chain and so
// into a single member. Both rectangles face upwards, the bottom one too.
PmComposit* KQProject::CreateMillingHeightPolygon(const double* size, const double* /*position*/, const double* top,
                                                  const double* bottom, double factor)
{
    if (top == nullptr && bottom == nullptr)
        return nullptr;
    const HeightFrame f = heightFrame(*this, size, top, bottom, factor);
    QuadChain chain;
    for (double z : f.levels)
        chain.add({Point{f.x0, f.y0, z}, Point{f.x1, f.y0, z}, Point{f.x1, f.y1, z}, Point{f.x0, f.y1, z}},
                  Point{0, 0, 1});
    PmComposit* composite = chain.release();
    composite->transform(&modelToStock, 0);
    return composite;
}
