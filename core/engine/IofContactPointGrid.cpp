// Contact heights over a small grid of points at once: the highest contact of all the elements
// of each point's cell, without the point query's height slack for low vertices. The points of
// one cell share that cell's elements, prepared once for the rectangle of points from the
// geometry kept beside the cell lists: a face answers only where the contact point with its
// plane, an affine function of the point, lies inside it; an edge is bounded by the contact with
// its line. Faces, edges and vertices are sorted by the highest contact each can give anywhere
// in the rectangle. Every point first tries the element that gave its neighbour's height, then
// stops each list at the first element not above its best height and tests the others with
// those bounds before any exact contact: the height is the highest contact whatever the order.
// For a ball, edges and vertices that a neighbouring face or side hides everywhere in the
// rectangle are left out: the ball cannot rest on them alone. The points go in small blocks,
// in a large rectangle within squares of four blocks, each with its own lists taken from the
// larger one's above a floor that every point of it reaches: vertices within reach of all of
// it, and for a tool with a flat bottom the highest point of the model under the disc that all
// its points' bottoms share.
#include "core/engine/IofContactPoint.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace {

constexpr double kNoContact = -1e9;
/// Margin on every bound for the rounding of the exact contacts (mm).
constexpr double kBoundSlackMm = 1e-7;
/// Least penetration (mm, or mm^2 for a vertex's product) that leaves an element out as hidden
/// by a neighbouring face or side.
constexpr double kHiddenSlack = 1e-9;
/// How far inside the flat tool's disc a sloping edge's higher end must lie to leave the edge
/// out: the rim's crossing with the edge then lies beyond that end by this much at least.
constexpr double kEndInsideMm = 1e-5;
/// A ball's edge rising by less than this part of its length may be a level side (which rises
/// by 1.5e-5 of it at most): its bounds take half its rise as well.
constexpr double kNearLevelSide = 1e-4;
/// Off its box only a ball's contact on a side rising by less than this part of its length may
/// lie.
constexpr double kShallowSide = 1e-3;
/// How far along a level side beyond its ends a ball's foot may lie in the grid's bound (mm):
/// the contact's own test allows kEdgeEndMm in X and in Y, and this covers both.
constexpr double kLevelFootMm = 1e-5;
/// How far beyond the reach along the line a flat end's point is still tried against an edge
/// (mm): ten times the rim's end slack.
constexpr double kPastReachMm = 1e-5;
/// A face's side shorter than this in XY has no inside terms: the face's own test decides (mm).
constexpr double kShortSideMm = 1e-9;
/// Room on the reach that bounds a tapered tool's face contact, for its rounding (mm).
constexpr double kTaperReachRoomMm = 1e-8;
/// A face whose third corner lies within this of the edge's line (mm), or whose direction from
/// it stands within this of square to the line's plane (a part of a unit vector), bounds no
/// side of a ball's band.
constexpr double kInFaceMm = 1e-9;
constexpr double kSquareFace = 1e-9;
/// How far a vertex entry's float position may lie from its vertex (mm): the first, coarse
/// test of the entries on their floats grows the reach box by this, and the vertex's own
/// coordinates then decide (kVertexBoxRoomMm). Far over a float's rounding at a few thousand
/// mm (some 1e-4 mm), so no vertex the exact test takes is lost.
constexpr double kVertexEntryRoomMm = 0.001;
/// How much less than a face entry's distance from the block its bound takes (mm): the face's
/// contact point may lie kFaceBoxGrowMm outside its box, and the float box is rounded (some
/// 1e-5 mm at 100 mm); half as much again covers both.
constexpr double kFaceEntryNearMm = 0.00015;
/// How far off a side's box, in X and in Y, its contact may lie in the grid's bound (mm): a
/// ball's contact on a side rising less than kShallowSide may lie 0.001 mm off along the side,
/// and any contact passes an end by the end slack; this covers both in both axes.
constexpr double kSideOffBoxMm = 0.003;

using iofcontact::kContactSlackMm;
using iofcontact::kEdgeEndMm;
using iofcontact::kFaceBoxGrowMm;
using iofcontact::kInsideSlackRoom;
using iofcontact::kLevelEdge;
using iofcontact::kLevelNormal;
using iofcontact::kRadiusBracketMm;
using iofcontact::kReachInsideMm;
using iofcontact::kRoundingMm;
using iofcontact::kShortEdgeMm;
using iofcontact::kSteepNormal;
using iofcontact::kUnitNormal;
using iofcontact::kVertexBoxRoomMm;
using iofcontact::kWellInsideMm;

/// A face: its contact height is the plane bound h(q) = a0 + ax qx + ay qy (level faces: a0),
/// reached where the plane's contact point P(q) lies inside the triangle. P's signed distance
/// from side i is s0[i] + sx[i] qx + sy[i] qy (positive inside); below -out[i] the face's own
/// inside test rejects it for sure.
struct FaceItem {
    double a0, ax, ay, xmin, ymin, xmax, ymax;
    double s0[3], sx[3], sy[3], out[3];
    double plane[4], stepX, stepY, centreTop, levelRise; // as the face's geometry has them
    double reach[4];                                     // the points the face may answer
    unsigned char contact;
    bool sides; // the side distances hold (else s0 1, sx, sy, out 0)
    const IofFace* face;
};
/// The items of a rectangle: the first `count` of `item` and `cap`, which keep the room of the
/// largest rectangle so far (a rectangle writes its items in place).
struct FaceSet {
    std::vector<FaceItem> item;
    std::vector<double> cap; // the highest contact anywhere in the rectangle, item by item
    std::size_t count = 0;
};

/// An edge: the contact with its line over q bounds its contact.
struct EdgeItem {
    double ax, ay, ex, ey, az, dz, slope, invCos, margin, sinSlope, zlo, zhi, len;
    double wlo, whi;  // signed distances from the line at which the edge may answer
    double torusRise; // a corner-radius tool's rise above the line's height at the foot, at most
    double touchMm;   // where from the axis a corner-radius tool about touches the line
    double hx, hy;    // the higher end in XY as the parameter along the line reaches it
    float box[4];
    bool level; // level for the tool kind's own edge contact
    bool even;  // both ends at the same height, to the last bit
    const IofEdge* edge;
};
/// Numbers of items: the first `count` of `room`, which keeps the room of the longest list so
/// far (a list is written in place, so a list made anew costs no clearing).
struct IdList {
    std::vector<int> room;
    std::size_t count = 0;
    /// The list's places, room for at least n; the first `count` are kept.
    int* places(std::size_t n)
    {
        if (room.size() < n)
            room.resize(n);
        return room.data();
    }
    const int* begin() const { return room.data(); }
    const int* end() const { return room.data() + count; }
    std::size_t size() const { return count; }
    int operator[](std::size_t k) const { return room[k]; }
    void swap(IdList& other)
    {
        room.swap(other.room);
        std::swap(count, other.count);
    }
};
struct EdgeSet {
    std::vector<EdgeItem> item;
    std::vector<double> cap;
    std::size_t count = 0;
    IdList order;
};

/// Empties `set` for a rectangle of at most `most` items, keeping its room.
template <class Set> void startSet(Set& set, std::size_t most)
{
    set.count = 0;
    if (set.item.size() < most) {
        set.item.resize(most);
        set.cap.resize(most);
    }
}

struct Scratch {
    FaceSet faces;
    EdgeSet edges;
    std::vector<const IofVertex*> vertices;
    std::vector<double> vertexX, vertexY, vertexZ;
    std::vector<double> vertexBound;
    std::vector<double> vertexFar;
    IdList vertexOrder;
    IdList faceOrder;
    IdList subLists[3], midLists[3]; // faces, edges, vertices of a block and of its square
    IdList floorFaces, floorEdges;   // the previous block's lists, which set a flat end's floor
    std::vector<std::uint64_t> keyed, keyedSpare;
};

/// The least float not below v: std::nextafter's step up, without the library call.
float floatAbove(double v)
{
    float f = static_cast<float>(v);
    if (static_cast<double>(f) < v) {
        if (f == 0.0f) // EXACT: either zero steps to the least positive float
            return std::numeric_limits<float>::denorm_min();
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(f);
        f = std::bit_cast<float>(f > 0.0f ? bits + 1 : bits - 1);
    }
    return f;
}

/// The greatest float not above v.
float floatBelow(double v)
{
    return -floatAbove(-v);
}

/// Sorts keys whose low 32 bits are distinct and ascending in the input: by bytes of the high
/// 32 bits, stable, so in the order std::sort gives. Short lists go to std::sort.
void sortKeys(std::vector<std::uint64_t>& keys, std::vector<std::uint64_t>& spare)
{
    constexpr std::size_t kRadixFrom = 64;
    const std::size_t n = keys.size();
    if (n < kRadixFrom) {
        std::sort(keys.begin(), keys.end());
        return;
    }
    spare.resize(n);
    std::uint64_t* from = keys.data();
    std::uint64_t* to = spare.data();
    for (int shift = 32; shift < 64; shift += 8) {
        std::size_t count[256] = {};
        for (std::size_t k = 0; k < n; ++k)
            ++count[(from[k] >> shift) & 0xff];
        if (count[(from[0] >> shift) & 0xff] == n)
            continue; // one byte value throughout
        std::size_t at = 0;
        for (std::size_t& c : count) {
            const std::size_t here = c;
            c = at;
            at += here;
        }
        for (std::size_t k = 0; k < n; ++k)
            to[count[(from[k] >> shift) & 0xff]++] = from[k];
        std::swap(from, to);
    }
    if (from != keys.data())
        keys.swap(spare);
}

/// Entries ahead of the one at hand whose geometry is asked for early: the entries' elements
/// lie scattered in the geometry lists.
constexpr std::size_t kAhead = 8;

void prefetch(const void* at)
{
    __builtin_prefetch(at);
}

/// Asks early for the entry of `span` 3 kAhead places on and the geometry of the one kAhead on.
template <class Span, class Geometry> void prefetchAhead(const Span& span, std::size_t at, const Geometry& geometry)
{
    if (at + 3 * kAhead < span.count)
        prefetch(&span.entries[span.ids[at + 3 * kAhead]]);
    if (at + kAhead < span.count)
        prefetch(&geometry[span.ids[at + kAhead]]);
}

/// The cell index of a coordinate, as CellAt computes it.
int cellIndex(double v, double origin, double size, int n)
{
    const double f = std::trunc((v - origin) / size);
    return static_cast<int>(std::clamp(f, 0.0, static_cast<double>(n - 1)));
}

double sq(double v)
{
    return v * v;
}

/// How many entries of `order` (bounds `cap` non-increasing along it) stand above `low`.
std::size_t cutAt(const IdList& order, const std::vector<double>& cap, double low)
{
    return static_cast<std::size_t>(
        std::partition_point(order.begin(), order.end(), [&](int k) { return cap[k] > low; }) - order.begin());
}

bool boxMeets(const float* b, double x0, double y0, double x1, double y1)
{
    return !(b[0] > x1 || b[2] < x0 || b[1] > y1 || b[3] < y0);
}

} // namespace

/// The grid query over one cell's rectangle of points for one tool kind, as a drop-cutter keeps
/// one small class per cutter: the rectangle's lists of faces, edges and vertices, prepared once
/// from the cell's, and the exact contact of each kind of element over a point.
template <int Kind> class IofContactPoint::CellRectQuery {
public:
    CellRectQuery(const IofContactPoint& owner, const double* xsIn, int nxIn, const double* ysIn, int nyIn,
                  int strideIn, double* zOut, int* statusOut, Scratch& scratch) :
        cp(owner),
        sc(scratch), fs(scratch.faces), es(scratch.edges), xs(xsIn), ys(ysIn), nx(nxIn), ny(nyIn), stride(strideIn),
        z(zOut), status(statusOut), R(owner.m_dReachRad), r(owner.m_dCornerRad), Rb(owner.m_dToolRadF),
        Rt(owner.m_dToolRad2), x0(xs[0]), x1(xs[nx - 1]), y0(ys[0]), y1(ys[ny - 1]), reach(Kind == BALL ? r : Rt),
        rtAbove(Rt + kRoundingMm), squares(nx >= 4 * kSubBlock && ny >= 4 * kSubBlock),
        midRows(parts(ny, squares ? 2 * kSubBlock : std::max(nx, ny))),
        midColumns(parts(nx, squares ? 2 * kSubBlock : std::max(nx, ny)))
    {
    }

    /// The heights and statuses of the rectangle's points from the cell's faces, edges and
    /// vertices: 0, or the first failed contact's negative status.
    int run(const CellSpan* lists)
    {
        gatherVertices(lists[2]);
        raiseFloorOverSquares();
        keepVerticesAboveFloor();
        gatherFaces(lists[0]);
        gatherEdges(lists[1]);
        sortBy(es.order, es.cap, es.count);
        sortBy(sc.vertexOrder, sc.vertexBound, vertexCount);
        sortBy(sc.faceOrder, fs.cap, fs.count);

        // The points go in blocks of kSubBlock a side, each with the entries that can reach it
        // above a floor of its own, as the rectangle's were chosen: a cell is wider than the tool,
        // and a point tests fewer entries of a block's lists than of the whole rectangle's.
        if (nx <= kSubBlock && ny <= kSubBlock)
            return runBlock(0, nx, 0, ny, floorZ, sc.faceOrder, es.order, sc.vertexOrder);
        return runSquares();
    }

private:
    /// The blocks of dots (below), in a rectangle of four blocks a side or more within squares
    /// of about 2 kSubBlock a side.
    static constexpr int kSubBlock = 4;
    /// A span of n dots goes in parts of about `size` dots, as even as they come: a remainder
    /// of a dot or two would cost a part's choice of entries for few dots.
    static int parts(int n, int size) { return std::max(1, (n + size / 2) / size); }
    static int partAt(int n, int count, int k) { return static_cast<int>(static_cast<long long>(n) * k / count); }

    enum : int { kFace, kEdge, kVertex, kNone };
    struct Winner {
        int kind = kNone;
        int index = 0;
    };

    /// Height of the reference point above a point the tool touches at the horizontal distance
    /// dMm, and the distance of a box (min x, min y, max x, max y) from the rectangle of points.
    double reachAbove(double dMm) const
    {
        if (dMm <= Rb)
            return r;
        const double t = dMm - Rb;
        return t >= r ? 0.0 : std::sqrt(cp.m_dCornerRad2 - t * t);
    }
    double rectDistance(double bx0, double by0, double bx1, double by1) const
    {
        const double dx = std::max({0.0, bx0 - x1, x0 - bx1});
        const double dy = std::max({0.0, by0 - y1, y0 - by1});
        return std::sqrt(dx * dx + dy * dy);
    }
    /// reachAbove of a box's distance less `less`, without the distance for a flat tool.
    double boxReach(double bx0, double by0, double bx1, double by1, double less) const
    {
        return r == 0.0 ? 0.0 : reachAbove(rectDistance(bx0, by0, bx1, by1) - less);
    }

    /// A ball touching a vertex V with its centre C rests on it alone only if no side V W runs
    /// into the ball, (C - V) . (W - V) <= 0: otherwise the points of the side next to V lie
    /// inside the ball and some element of that side stands strictly higher. With
    /// C - V = (q - V, S), S = sqrt(r^2 - |q - V|^2), the product's least value over the
    /// rectangle, above zero, leaves the vertex out for every point of it.
    bool ballVertexHidden(const IofVertex* v, double nearMm, double farMm) const
    {
        const double sLo = farMm < r ? std::sqrt(cp.m_dCornerRad2 - farMm * farMm) : 0.0;
        const double sHi = nearMm < r ? std::sqrt(cp.m_dCornerRad2 - nearMm * nearMm) : 0.0;
        for (const IofEdgeNode* node = v->edges; node; node = node->next) {
            const IofEdge* e = node->edge;
            const IofVertex* w = e->vertex1 == v ? e->vertex2 : e->vertex1;
            const double gx = w->x - v->x, gy = w->y - v->y, gz = w->z - v->z;
            const double least = std::min(gx * (x0 - v->x), gx * (x1 - v->x)) +
                                 std::min(gy * (y0 - v->y), gy * (y1 - v->y)) + (gz >= 0 ? sLo : sHi) * gz;
            if (least > kHiddenSlack)
                return true;
        }
        return false;
    }
    /// The floor `low` raised by the vertex k of the rectangle's lists for the dots of the box
    /// (bx0, by0) - (bx1, by1): every one stands at least as high as the vertex's contact at
    /// the farthest of them, where all of them lie within the reach.
    double vertexFloor(double bx0, double bx1, double by0, double by1, std::size_t k, double low) const
    {
        const double vx = sc.vertexX[k], vy = sc.vertexY[k];
        const double far2 = std::max(sq(bx0 - vx), sq(bx1 - vx)) + std::max(sq(by0 - vy), sq(by1 - vy));
        if (far2 >= R * R)
            return low;
        const double farMm = std::sqrt(far2);
        return farMm < R - kReachInsideMm ? std::max(low, sc.vertexZ[k] + reachAbove(farMm) - kRoundingMm) : low;
    }

    /// Vertices, and the tile's floor: every point stands at least as high as the contact of a
    /// vertex at its farthest distance from the rectangle. The lists keep their room: the first
    /// vertexCount places hold the rectangle's vertices.
    void gatherVertices(const CellSpan& cellVertices)
    {
        auto room = [most = cellVertices.count](auto& list) {
            if (list.size() < most)
                list.resize(most);
        };
        room(sc.vertices);
        room(sc.vertexX);
        room(sc.vertexY);
        room(sc.vertexZ);
        room(sc.vertexBound);
        room(sc.vertexFar);
        vertexCount = 0;
        floorZ = kNoContact;
        // The entries' float positions lie within kVertexEntryRoomMm of the vertices'.
        const double vx0 = x0 - R - kVertexEntryRoomMm, vx1 = x1 + R + kVertexEntryRoomMm;
        const double vy0 = y0 - R - kVertexEntryRoomMm, vy1 = y1 + R + kVertexEntryRoomMm;
        for (std::size_t at = 0; at < cellVertices.count; ++at) {
            const CellEntry& ce = cellVertices.entries[cellVertices.ids[at]];
            prefetchAhead(cellVertices, at, cp.m_vertexGeometry);
            if constexpr (Kind == BALL) {
                // The hidden test walks the vertex's edges: their records, asked for early too.
                if (at + 2 * kAhead < cellVertices.count)
                    prefetch(cellVertices.entries[cellVertices.ids[at + 2 * kAhead]].item);
                if (at + kAhead < cellVertices.count)
                    for (const IofEdgeNode* node =
                             static_cast<const IofVertex*>(cellVertices.entries[cellVertices.ids[at + kAhead]].item)
                                 ->edges;
                         node; node = node->next)
                        prefetch(node->edge);
            }
            if (ce.xmin < vx0 || ce.xmin > vx1 || ce.ymin < vy0 || ce.ymin > vy1)
                continue;
            const VertexGeometry& v = cp.m_vertexGeometry[ce.id];
            if (v.x >= x0 - R - kVertexBoxRoomMm && v.x <= x1 + R + kVertexBoxRoomMm &&
                v.y >= y0 - R - kVertexBoxRoomMm && v.y <= y1 + R + kVertexBoxRoomMm) {
                const double farMm =
                    std::sqrt(std::max(sq(x0 - v.x), sq(x1 - v.x)) + std::max(sq(y0 - v.y), sq(y1 - v.y)));
                if (farMm < R - kReachInsideMm)
                    floorZ = std::max(floorZ, v.z + reachAbove(farMm) - kRoundingMm);
                sc.vertices[vertexCount] = static_cast<const IofVertex*>(ce.item);
                sc.vertexX[vertexCount] = v.x;
                sc.vertexY[vertexCount] = v.y;
                sc.vertexZ[vertexCount] = v.z;
                sc.vertexBound[vertexCount] = v.z + kBoundSlackMm + boxReach(v.x, v.y, v.x, v.y, 0.0);
                sc.vertexFar[vertexCount] = farMm;
                ++vertexCount;
            }
        }
    }

    /// Every dot lies in a square, so the lowest of the squares' floors that their vertices
    /// set (each as the rectangle's own) is a floor of the whole rectangle: the elements that
    /// cannot rise above it need no preparing. Over more squares the lowest is seldom worth it.
    void raiseFloorOverSquares()
    {
        if (squares && midRows * midColumns <= 4) {
            double least = std::numeric_limits<double>::infinity();
            for (int mj = 0; mj < midRows && least > floorZ; ++mj) {
                const double my0 = ys[partAt(ny, midRows, mj)], my1 = ys[partAt(ny, midRows, mj + 1) - 1];
                for (int mi = 0; mi < midColumns && least > floorZ; ++mi) {
                    const double mx0 = xs[partAt(nx, midColumns, mi)], mx1 = xs[partAt(nx, midColumns, mi + 1) - 1];
                    double low = floorZ;
                    for (std::size_t k = 0; k < vertexCount; ++k)
                        low = vertexFloor(mx0, mx1, my0, my1, k, low);
                    least = std::min(least, low);
                }
            }
            floorZ = std::max(floorZ, least);
        }
    }

    /// Vertices no higher than the floor are never tried; hidden ones need not be.
    void keepVerticesAboveFloor()
    {
        std::size_t kept = 0;
        for (std::size_t k = 0; k < vertexCount; ++k) {
            const IofVertex* v = sc.vertices[k];
            const double px = sc.vertexX[k], py = sc.vertexY[k];
            if (sc.vertexBound[k] <= floorZ ||
                (Kind == BALL && ballVertexHidden(v, rectDistance(px, py, px, py), sc.vertexFar[k])))
                continue;
            sc.vertices[kept] = v;
            sc.vertexX[kept] = px;
            sc.vertexY[kept] = py;
            sc.vertexZ[kept] = sc.vertexZ[k];
            sc.vertexBound[kept] = sc.vertexBound[k];
            ++kept;
        }
        vertexCount = kept;
    }

    /// Faces some point's query square meets, their contacts' bounds over the rectangle and the
    /// slack of their inside tests there.
    void gatherFaces(const CellSpan& cellFaces)
    {
        startSet(fs, cellFaces.count);
        for (std::size_t at = 0; at < cellFaces.count; ++at) {
            const CellEntry& ce = cellFaces.entries[cellFaces.ids[at]];
            prefetchAhead(cellFaces, at, cp.m_faceGeometry);
            if (ce.xmin > x1 + R || ce.xmax < x0 - R || ce.ymin > y1 + R || ce.ymax < y0 - R)
                continue;
            // The entry's top (the face's box) bounds the face's contacts by itself.
            const double topMm = static_cast<double>(ce.zmax) + kFaceBoxGrowMm + kBoundSlackMm;
            const double faceReach = boxReach(ce.xmin, ce.ymin, ce.xmax, ce.ymax, kFaceEntryNearMm);
            if (topMm + faceReach <= floorZ)
                continue;
            const auto* f = static_cast<const IofFace*>(ce.item);
            const FaceGeometry& g = cp.m_faceGeometry[ce.id];
            if (g.reach[0] > x1 || g.reach[2] < x0 || g.reach[1] > y1 || g.reach[3] < y0)
                continue; // no point of the rectangle has its contact point in the face's box
            // Faces that cannot rise above the tile's floor height can be left out.
            const double hi = g.a0 + std::max(g.ax * x0, g.ax * x1) + std::max(g.ay * y0, g.ay * y1);
            const double faceCap = std::min({hi, g.cap, g.topSlack + faceReach});
            if (faceCap <= floorZ)
                continue;
            double out[3] = {0, 0, 0};
            if (g.sides) {
                double far[3]; // farthest XY distance of P from each corner
                for (int i = 0; i < 3; ++i)
                    far[i] = std::sqrt(std::max(sq(x0 - g.vx[i]), sq(x1 - g.vx[i])) +
                                       std::max(sq(y0 - g.vy[i]), sq(y1 - g.vy[i])));
                for (int i = 0; i < 3; ++i)
                    out[i] =
                        kInsideSlack * far[i] * far[(i + 1) % 3] / g.denom[i] * (1 + kInsideSlackRoom) + kRoundingMm;
            }
            const double* const s0 = g.s0;
            const double* const sx = g.sx;
            const double* const sy = g.sy;
            // The contact point moves with q by a translation: a face that no point of the
            // rectangle sees inside answers none of them.
            bool seen = true;
            for (int i = 0; i < 3 && seen; ++i)
                seen = s0[i] + std::max(sx[i] * x0, sx[i] * x1) + std::max(sy[i] * y0, sy[i] * y1) >= -out[i];
            if (!seen)
                continue;
            fs.cap[fs.count] = faceCap;
            FaceItem& item = fs.item[fs.count++];
            item.sides = g.sides;
            item.a0 = g.a0;
            item.ax = g.ax;
            item.ay = g.ay;
            item.xmin = ce.xmin;
            item.ymin = ce.ymin;
            item.xmax = ce.xmax;
            item.ymax = ce.ymax;
            for (int i = 0; i < 4; ++i)
                item.reach[i] = g.reach[i];
            for (int i = 0; i < 3; ++i) {
                item.s0[i] = s0[i];
                item.sx[i] = sx[i];
                item.sy[i] = sy[i];
                item.out[i] = -out[i];
            }
            for (int i = 0; i < 4; ++i)
                item.plane[i] = g.plane[i];
            item.stepX = g.stepX;
            item.stepY = g.stepY;
            item.centreTop = g.centreTop;
            item.levelRise = g.levelRise;
            item.contact = g.contact;
            item.face = f;
        }
    }

    /// Edges: the contact with the line bounds the contact with the segment. Nearly level edges
    /// answer their mid-height, up to half their rise above the line.
    void gatherEdges(const CellSpan& cellEdges)
    {
        startSet(es, cellEdges.count);
        for (std::size_t at = 0; at < cellEdges.count; ++at) {
            const CellEntry& ce = cellEdges.entries[cellEdges.ids[at]];
            prefetchAhead(cellEdges, at, cp.m_edgeGeometry);
            if (ce.xmin > x1 + R || ce.xmax < x0 - R || ce.ymin > y1 + R || ce.ymax < y0 - R)
                continue;
            const auto* e = static_cast<const IofEdge*>(ce.item);
            const EdgeGeometry& g = cp.m_edgeGeometry[ce.id];
            const double* a = g.a;
            const double* b = g.b;
            const double dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
            const double l = std::sqrt(dx * dx + dy * dy);
            if (l < kShortEdgeMm)
                continue; // no contact at all
            const double L3 = std::sqrt(dx * dx + dy * dy + dz * dz);
            const double slope = dz / l;
            double wlo = -reach, whi = reach;
            // How far from its foot a ball's touch point may lie and the contact still count: the
            // tilt of the line, the slack on a level side's ends, and on a sloping one the 1e-6 mm
            // slack on the ends' heights.
            const bool ballLevel = l / L3 > 0.9999999999;
            const double margin = kBoundSlackMm + 2 * kEdgeEndMm * std::fabs(slope) +
                                  (std::fabs(dz) < kNearLevelSide * L3 ? std::fabs(dz) / 2 : 0.0);
            double bandCap = 1e300;
            if constexpr (Kind == BALL) {
                // The signed distance w = (q - A) . (-ey, ex) and the foot's parameter t along the
                // line are affine in q; the ball touches the line within r |sin slope| of the foot.
                const double along =
                    r * std::fabs(dz) / L3 + 0.01 + (ballLevel ? 0.0 : 2 * kEdgeEndMm * l / std::fabs(dz));
                const double ux = dx / l, uy = dy / l;
                const double wMin =
                    std::min(-uy * (x0 - a[0]), -uy * (x1 - a[0])) + std::min(ux * (y0 - a[1]), ux * (y1 - a[1]));
                const double wMax =
                    std::max(-uy * (x0 - a[0]), -uy * (x1 - a[0])) + std::max(ux * (y0 - a[1]), ux * (y1 - a[1]));
                const double tMin =
                    std::min(ux * (x0 - a[0]), ux * (x1 - a[0])) + std::min(uy * (y0 - a[1]), uy * (y1 - a[1]));
                const double tMax =
                    std::max(ux * (x0 - a[0]), ux * (x1 - a[0])) + std::max(uy * (y0 - a[1]), uy * (y1 - a[1]));
                if (wMax < wlo || wMin > whi || tMax < -along || tMin > l + along)
                    continue;
                wlo = g.wlo, whi = g.whi;
                if (wlo > whi || wMax < wlo || wMin > whi)
                    continue;
                // The centre stands r n above the touch point, whose height passes the higher end
                // by 1e-6 mm at most; n's upward part is sqrt(1 - (w / r)^2) cos(slope), and |w|
                // is at least the distance of 0 from the rectangle's part of the band.
                const double wNear = std::max({0.0, std::max(wlo, wMin), -std::min(whi, wMax)});
                bandCap = std::max(a[2], b[2]) + kEdgeEndMm + kRoundingMm + margin +
                          std::sqrt(std::max(0.0, cp.m_dCornerRad2 - wNear * wNear)) * (l / L3);
            }
            // Off its box only a ball's contact on a side rising less than 1 in 1000 may lie: up
            // to 0.001 mm along the side, as its height may pass an end's by 1e-6 mm; others stay
            // within the box (kSideOffBoxMm covers either in both axes).
            const bool near = Kind != BALL || std::fabs(dz) >= kShallowSide * L3 || l / L3 > 0.9999999999;
            const double topMm = g.top + kBoundSlackMm + kEdgeEndMm * std::fabs(slope);
            const double edgeCap = std::min(
                near ? topMm + boxReach(ce.xmin, ce.ymin, ce.xmax, ce.ymax, kSideOffBoxMm) : topMm + r, bandCap);
            if (edgeCap <= floorZ)
                continue;
            es.cap[es.count] = edgeCap;
            EdgeItem& item = es.item[es.count++];
            item.ax = a[0];
            item.ay = a[1];
            item.ex = dx / l;
            item.ey = dy / l;
            item.az = a[2];
            item.dz = dz;
            item.slope = slope;
            if constexpr (Kind == BALL) {
                item.invCos = L3 / l;
                item.sinSlope = dz / L3;
            }
            item.margin = margin;
            item.zlo = std::min(a[2], b[2]);
            item.zhi = std::max(a[2], b[2]);
            item.len = l;
            item.wlo = wlo;
            item.whi = whi;
            // The corner circle resting on the line a distance a from the foot (along it) stands
            // at most sqrt(r^2 - (a - Rb)^2) above the line there (a beyond Rb), so the contact
            // rises at most |slope| a + that: at most |slope| Rb + r sqrt(1 + slope^2), with the
            // reach's 1e-6 mm of slack.
            if constexpr (Kind == RADIUS) {
                item.torusRise = std::fabs(slope) * (Rb + kContactSlackMm) + r * std::sqrt(1.0 + slope * slope);
                // Over a line of slope m passing under the axis the corner circle touches where its
                // normal stands square to it: r m / sqrt(1 + m^2) beyond the flat bottom.
                item.touchMm = Rb + r * std::fabs(slope) / std::sqrt(1.0 + slope * slope);
            }
            item.level = Kind == BALL ? ballLevel : std::fabs(dz) / L3 < kLevelEdge;
            item.even = dz == 0.0; // EXACT
            item.hx = slope <= 0 ? a[0] : a[0] + l * item.ex;
            item.hy = slope <= 0 ? a[1] : a[1] + l * item.ey;
            item.box[0] = ce.xmin, item.box[1] = ce.ymin, item.box[2] = ce.xmax, item.box[3] = ce.ymax;
            item.edge = e;
        }
    }

    /// Highest first, ties in a fixed order. Each bound is rounded up to a float first and kept
    /// so (a bound still), which makes the bound and the element's place one integer key.
    void sortBy(IdList& order, std::vector<double>& key, std::size_t n)
    {
        std::vector<std::uint64_t>& keyed = sc.keyed;
        keyed.resize(n);
        for (std::size_t k = 0; k < n; ++k) {
            const float f = floatAbove(key[k]);
            key[k] = f;
            // The float's bits in ascending order of its value, reversed.
            const std::uint32_t bits = std::bit_cast<std::uint32_t>(f);
            const std::uint32_t ascending = bits & 0x80000000u ? ~bits : bits | 0x80000000u;
            keyed[k] = static_cast<std::uint64_t>(~ascending) << 32 | static_cast<std::uint32_t>(k);
        }
        sortKeys(keyed, sc.keyedSpare);
        int* const at = order.places(n);
        for (std::size_t k = 0; k < n; ++k)
            at[k] = static_cast<int>(static_cast<std::uint32_t>(keyed[k]));
        order.count = n;
    }

    /// GetFaceContactZInside, from the face's item: the same sums in the same order.
    __attribute__((always_inline)) int insideContact(const FaceItem& it, const double q[2], double best,
                                                     double& h) const
    {
        switch (it.contact) {
        case kFaceTilted: {
            const double tx = q[0] - it.stepX;
            const double ty = q[1] - it.stepY;
            const double w = it.plane[0] * tx + it.plane[1] * ty + it.plane[2] * it.centreTop + it.plane[3];
            if (w < r - kContactSlackMm)
                return 1;
            h = it.centreTop - (w - r) / it.plane[2];
            if (h > it.centreTop)
                return 1;
            break;
        }
        case kFaceLevel:
            h = -(it.plane[3] + it.plane[0] * q[0] + it.plane[1] * q[1]) / it.plane[2] + it.levelRise + r;
            break;
        case kFaceTooSteep:
            return 1;
        default:
            return cp.GetFaceContactZInside(it.face, q, best, h);
        }
        return h <= best ? 1 : 0;
    }

    // The exact contacts, one kind of element each, from the element's item: negative on a
    // failed contact, else whether the element set a new best height.
    __attribute__((always_inline)) int tryFace(const double q[2], int k, double& best) const
    {
        if (q[0] < fs.item[k].reach[0] || q[0] > fs.item[k].reach[2] || q[1] < fs.item[k].reach[1] ||
            q[1] > fs.item[k].reach[3])
            return 0;
        // The plane's contact point must lie inside the face, within the inside test's slack
        // (the rounding of this sum is far below the margin).
        double least = 1e300;
        for (int e = 0; e < 3; ++e) {
            const double side = fs.item[k].s0[e] + fs.item[k].sx[e] * q[0] + fs.item[k].sy[e] * q[1];
            if (side - fs.item[k].out[e] < -kRoundingMm)
                return 0;
            least = std::min(least, side);
        }
        if (fs.item[k].a0 + fs.item[k].ax * q[0] + fs.item[k].ay * q[1] <= best)
            return 0;
        double h;
        // Well inside the face (the sums' rounding is far below the distance), the contact
        // point passes the test against the corners.
        const int s = fs.item[k].sides && least >= kWellInsideMm ? insideContact(fs.item[k], q, best, h)
                                                                 : cp.GetFaceContactZ(fs.item[k].face, q, best, h);
        if (s < 0) {
            cp.m_log << "### IofContactPoint::GetContactZ : status = -4\n";
            return -4;
        }
        if (s != 0)
            return 0;
        best = h;
        return 1;
    }
    /// A bound on edge `it`'s contact over a point at the distance w from its line, its foot
    /// tf along the line at the line's height zf, for each tool kind: kNoBound where the tool
    /// cannot rest on the edge there, or its contact there stands no higher than `best`.
    static constexpr double kNoBound = -std::numeric_limits<double>::infinity();
    __attribute__((always_inline)) double ballEdgeBound(const EdgeItem& it, double w, double tf, double zf) const
    {
        const double S = std::sqrt(std::max(0.0, cp.m_dCornerRad2 - w * w));
        const double bound = zf + S * it.invCos;
        // The ball touches the line at t = tf + S sin(slope), there at the height
        // zc; the edge contact needs zc within the ends' heights (1e-6 slack), or
        // for a level edge the foot within the ends.
        if (it.level) {
            if (tf < -kLevelFootMm || tf > it.len + kLevelFootMm)
                return kNoBound;
        } else {
            const double zc = it.az + it.slope * (tf + S * it.sinSlope);
            if (zc < it.zlo - kEdgeEndMm - kRoundingMm || zc > it.zhi + kEdgeEndMm + kRoundingMm)
                return kNoBound;
        }
        return bound;
    }
    /// For a flat end also how far along the line the rim crosses it (rimRoot).
    __attribute__((always_inline)) double flatEdgeBound(const EdgeItem& it, double w, double tf, double zf, double best,
                                                        double& rimRoot) const
    {
        // Without the root first: the bound with the whole radius, and a level edge's
        // height (below), are bounds as well.
        if (zf + std::fabs(it.slope) * rtAbove + it.margin <= best || (it.even && it.az + r <= best))
            return kNoBound;
        const double s = std::sqrt(std::max(0.0, Rt * Rt - w * w));
        rimRoot = s;
        const double bound = zf + std::fabs(it.slope) * s;
        // The rim rests on the line at the crossing on the higher side, which
        // must not lie before the higher end (1e-6 slack).
        if (!it.level &&
            (it.slope <= 0 ? tf - s < -kEdgeEndMm - kRoundingMm : tf + s > it.len + kEdgeEndMm + kRoundingMm))
            return kNoBound;
        return bound;
    }
    __attribute__((always_inline)) double radiusEdgeBound(const EdgeItem& it, double w, double tf, double zf,
                                                          double best) const
    {
        // The corner circle rests on the segment at a distance a along the line from the
        // foot towards the higher end, where the contact is zf + m a + G(a), G(a) the
        // circle's height over the flat bottom's plane at p = sqrt(a^2 + w^2) from the axis:
        // r up to Rb, sqrt(r^2 - (p - Rb)^2) beyond, 0 past the rim (rounding). The exact
        // contact looks for it between the flat bottom's crossing aLo (0 beyond it) and the
        // rim's, and no farther than 1e-6 past the higher end.
        const double m = std::fabs(it.slope);
        const double Ro = Rt + kContactSlackMm;
        // Without a root first: the line's rise over the whole reach and the full corner.
        if (zf + std::min(m * Ro + r, it.torusRise) + it.margin <= best)
            return kNoBound;
        const double uf = it.slope <= 0 ? tf : it.len - tf;
        const double aHi = std::min(std::sqrt(std::max(0.0, Ro * Ro - w * w)), uf + kEdgeEndMm + kRadiusBracketMm);
        const double aLo =
            std::max(w < Rb - kContactSlackMm - kRoundingMm ? std::sqrt(Rb * Rb - w * w) - kRoundingMm : 0.0,
                     uf - it.len - kEdgeEndMm - kRadiusBracketMm);
        if (aHi < aLo)
            return kNoBound; // the span searched lies off the segment: no contact
        const double t = std::max(0.0, w - Rb);
        const double gTop = std::sqrt(std::max(0.0, cp.m_dCornerRad2 - t * t));
        // G falls as a grows: the line's rise and the circle's at their own highest.
        double rise = std::min(m * aHi + gTop, it.torusRise);
        if (zf + rise + it.margin <= best)
            return kNoBound;
        // m a + G(a) is concave up to the rim (G is a concave falling function of the
        // convex p), so below the tangent at a0 near the top; past the rim it is m a.
        const double pCap = Rb + 0.99 * r;
        const double p0 = std::min(std::max(it.touchMm, w), pCap);
        double a0 = std::sqrt(std::max(0.0, p0 * p0 - w * w));
        a0 = std::clamp(a0, aLo, aHi);
        const double p = std::sqrt(a0 * a0 + w * w);
        if (p <= pCap) {
            const double tc = p - Rb;
            double g = r, dg = 0.0;
            if (tc > 0.0) {
                g = std::sqrt(cp.m_dCornerRad2 - tc * tc);
                dg = p > 0.0 ? -tc * a0 / (g * p) : 0.0;
            }
            const double tangent =
                std::max({m * aLo + g + dg * (aLo - a0), m * aHi + g + dg * (aHi - a0), m * aHi}) + kBoundSlackMm;
            rise = std::min(rise, tangent);
        }
        return zf + rise;
    }
    /// GetFlatEdgeContactZ from the edge's item: 0 with the contact height h, or 1 where the
    /// flat end does not rest on the edge above `best`.
    __attribute__((always_inline)) int flatEdgeContact(const EdgeItem& it, const double q[2], double w, double tf,
                                                       double rimRoot, double best, double& h) const
    {
        if (it.level) {
            // GetFlatEdgeContactZ on a level edge (GetLevelEdgeContactZ), from its item: the
            // mid-height, or the highest point of the edge under the flat bottom; beyond
            // its ends the bottom must cover one of them.
            const double sb = std::sqrt(std::max(0.0, Rb * Rb - w * w));
            const double lo = std::max(0.0, tf - sb), hi = std::min(it.len, tf + sb);
            auto zLine = [&](double t) { return it.az + it.dz * (t / it.len); };
            const double under = lo <= hi ? std::max(zLine(lo), zLine(hi)) : zLine(std::clamp(tf, 0.0, it.len));
            const double az = it.az, bz = it.zlo == az ? it.zhi : it.zlo;
            h = std::max((az + bz) / 2, under) + r;
            int s = h <= best ? 1 : 0;
            if (s == 0 && (tf < -kEdgeEndMm || tf > it.len + kEdgeEndMm)) {
                const double lim = Rb - kContactSlackMm;
                if (!(std::hypot(q[0] - it.ax, q[1] - it.ay) <= lim ||
                      std::hypot(q[0] - it.edge->vertex2->x, q[1] - it.edge->vertex2->y) <= lim))
                    s = 1;
            }
            return s;
        }
        // GetFlatEdgeContactZ on a sloping edge, from its item: the rim's crossing on
        // the higher side, which must lie on the segment (1e-6 slack).
        const double sp = it.slope <= 0 ? tf - rimRoot : tf + rimRoot;
        if (it.slope <= 0 ? sp < -kEdgeEndMm : sp > it.len + kEdgeEndMm)
            return 1;
        h = it.az + it.dz * (sp / it.len);
        return h < it.zlo || h <= best ? 1 : 0;
    }
    __attribute__((always_inline)) int tryEdge(const double q[2], int k, double& best) const
    {
        const double px = q[0] - es.item[k].ax, py = q[1] - es.item[k].ay;
        const double ws = py * es.item[k].ex - px * es.item[k].ey;
        if (ws < es.item[k].wlo || ws > es.item[k].whi)
            return 0;
        // A flat end's tests below hold the point within the reach of the segment itself.
        if (Kind != FLAT && !boxMeets(es.item[k].box, q[0] - R, q[1] - R, q[0] + R, q[1] + R))
            return 0;
        const double w = std::fabs(ws);
        const double tf = px * es.item[k].ex + py * es.item[k].ey;
        if (Kind == FLAT && (tf < -rtAbove - kPastReachMm || tf > es.item[k].len + rtAbove + kPastReachMm))
            return 0;
        const double zf = es.item[k].az + es.item[k].slope * tf;
        double rimRoot = 0.0; // a flat end's: how far along the line the rim crosses it
        const double bound = Kind == BALL   ? ballEdgeBound(es.item[k], w, tf, zf)
                             : Kind == FLAT ? flatEdgeBound(es.item[k], w, tf, zf, best, rimRoot)
                                            : radiusEdgeBound(es.item[k], w, tf, zf, best);
        if (bound + es.item[k].margin <= best)
            return 0;
        // EXACT: where the flat bottom rests on an edge with both ends at one height, the
        // contact is that height plus the corner radius to the last bit (its mid-height and
        // every height along it are the ends').
        if (es.item[k].even && (Kind == FLAT || (Kind == RADIUS && w < Rb - kContactSlackMm)) &&
            es.item[k].az + r <= best)
            return 0;
        const IofEdge* e = es.item[k].edge;
        double h;
        int s;
        switch (Kind) {
        case BALL:
            s = cp.GetBallEdgeContactZ(e, q, best, h);
            break;
        case FLAT:
            s = flatEdgeContact(es.item[k], q, w, tf, rimRoot, best, h);
            break;
        default:
            s = cp.GetRadiusEdgeContactZ(e, q, best, h);
            break;
        }
        if (s < 0) {
            cp.m_log << "### IofContactPoint::GetContactZ : status = -5\n";
            return -5;
        }
        if (s != 0 || h <= best)
            return 0;
        best = h;
        return 1;
    }
    __attribute__((always_inline)) int tryVertex(const double q[2], int k, double& best) const
    {
        const double dx = q[0] - sc.vertexX[k], dy = q[1] - sc.vertexY[k];
        if (std::fabs(dx) > R + kVertexBoxRoomMm || std::fabs(dy) > R + kVertexBoxRoomMm || dx * dx + dy * dy > R * R)
            return 0;
        // GetVertexContactZ from the vertex's copy, within the reach (no cone without a taper).
        const double p = std::sqrt(dx * dx + dy * dy);
        double h;
        if (p <= Rb) {
            h = sc.vertexZ[k] + r;
        } else if (p <= cp.m_dTangentRad) {
            const double u = p - Rb;
            h = sc.vertexZ[k] + std::sqrt(std::max(0.0, cp.m_dCornerRad2 - u * u));
        } else if (cp.GetVertexContactZ(sc.vertices[k], q, best, h) != 0) {
            return 0;
        }
        if (h <= best)
            return 0;
        best = h;
        return 1;
    }
    __attribute__((always_inline)) int tryElement(const double q[2], const Winner& w, double& best) const
    {
        switch (w.kind) {
        case kFace:
            return tryFace(q, w.index, best);
        case kEdge:
            return tryEdge(q, w.index, best);
        case kVertex:
            return tryVertex(q, w.index, best);
        default:
            return 0;
        }
    }

    /// The points of a block of the rectangle against lists in the order of the cell's, from
    /// the floor `low` up.
    int runBlock(int i0, int i1, int j0, int j1, double low, const IdList& faceList, const IdList& edgeList,
                 const IdList& vertexList)
    {
        // Each point tries the element that gave its neighbour's height first: nearby points
        // mostly rest on the same element, and its height there lets the lists, highest bound
        // first, stop early. The height is the highest contact whatever the order.
        double best = kNoContact;
        bool found = false;
        Winner rowFirst = won;
        for (int j = j0; j < j1; ++j) {
            won = rowFirst;
            for (int i = i0; i < i1; ++i) {
                const double q[2] = {xs[i], ys[j]};
                // Below the floor nothing can matter: the vertex that sets it, or an element
                // that hides it and stands higher, is found below.
                best = low;
                found = false;
                const Winner hint = won;
                won = Winner{};
                auto visit = [&](int kind, int k, int s) __attribute__((always_inline))
                {
                    if (s > 0) {
                        found = true;
                        won = {kind, k};
                    }
                    return s;
                };
                if (const int s = visit(hint.kind, hint.index, tryElement(q, hint, best)); s < 0)
                    return s;
                for (int k : faceList) {
                    if (fs.cap[k] <= best)
                        break;
                    if (hint.kind == kFace && hint.index == k)
                        continue;
                    if (visit(kFace, k, tryFace(q, k, best)) < 0)
                        return -4;
                }
                for (int k : edgeList) {
                    if (es.cap[k] <= best)
                        break;
                    if (hint.kind == kEdge && hint.index == k)
                        continue;
                    if (visit(kEdge, k, tryEdge(q, k, best)) < 0)
                        return -5;
                }
                for (int k : vertexList) {
                    if (sc.vertexBound[k] <= best)
                        break;
                    if (hint.kind == kVertex && hint.index == k)
                        continue;
                    visit(kVertex, k, tryVertex(q, k, best));
                }
                if (!found && best > kNoContact) {
                    // Only the floor was reached: a lower bound, not a contact. The point
                    // query finds the contact that stands there.
                    IofPoint3d p{q[0], q[1], 0.0};
                    const int s = cp.GetContactZ(p);
                    if (s < 0)
                        return s;
                    best = p.z;
                    found = s == 0;
                }
                if (i == i0)
                    rowFirst = won;
                z[j * stride + i] = best;
                status[j * stride + i] = found ? 0 : 1;
            }
        }
        return 0;
    }

    /// The floor of the block (bx0, by0) - (bx1, by1) from `base` up: a vertex raises it by at
    /// most its bound over the rectangle (its contact at the nearest distance), and none once
    /// the bounds, highest first, fall to it.
    double floorOf(double bx0, double bx1, double by0, double by1, double base, const IdList& vertexList) const
    {
        double low = base;
        for (int k : vertexList) {
            if (sc.vertexBound[k] <= low)
                break;
            if (sc.vertexZ[k] + r - kRoundingMm <= low)
                continue;
            low = vertexFloor(bx0, bx1, by0, by1, static_cast<std::size_t>(k), low);
        }
        if constexpr (Kind != BALL) {
            // The flat bottom over any point of the block reaches every point of the model
            // within Rb - hd of the block's centre, hd its half diagonal: the highest of them
            // plus r is a floor too. On a face it lies where the plane's contact of that
            // smaller disc lies inside the face, on an edge at an end of the chord the disc
            // cuts from it. The elements the previous block kept, near this one, are tried;
            // a floor a little too high would only send a point to the point query.
            const double cx = 0.5 * (bx0 + bx1), cy = 0.5 * (by0 + by1);
            const double hd = 0.5 * std::sqrt(sq(bx1 - bx0) + sq(by1 - by0));
            const double rho = Rb - hd - kReachInsideMm;
            if (rho > 0.0) {
                for (int k : sc.floorFaces) {
                    if (fs.cap[k] <= low)
                        continue;
                    const FaceItem& it = fs.item[k];
                    if (!it.sides || it.xmin > cx + rho || it.xmax < cx - rho || it.ymin > cy + rho ||
                        it.ymax < cy - rho)
                        continue;
                    // The plane's contact over q lies Rb + r nxy uphill of q (n the unit
                    // normal) and stands r nz below the contact height: the point rho uphill
                    // of the centre is the contact over q = centre + (rho - Rb - r nxy) g. A
                    // face the geometry takes as level (nxy below 1e-10) touches over q itself,
                    // so the centre's own contact is the one.
                    const double gl = std::sqrt(it.ax * it.ax + it.ay * it.ay);
                    const double nz = 1.0 / std::sqrt(1.0 + gl * gl);
                    const double back = gl * nz >= kLevelNormal ? (rho - Rb - r * gl * nz) / gl : 0.0;
                    const double qx = cx + back * it.ax, qy = cy + back * it.ay;
                    bool inside = true;
                    for (int e = 0; e < 3; ++e)
                        inside &= it.s0[e] + it.sx[e] * qx + it.sy[e] * qy >= kRoundingMm;
                    if (inside)
                        low = std::max(low, it.a0 + it.ax * qx + it.ay * qy + r * (1.0 - nz) - 2 * kBoundSlackMm -
                                                kContactSlackMm);
                }
                for (int k : sc.floorEdges) {
                    if (es.cap[k] <= low)
                        continue;
                    const EdgeItem& it = es.item[k];
                    if (it.box[0] > cx + rho || it.box[2] < cx - rho || it.box[1] > cy + rho || it.box[3] < cy - rho)
                        continue;
                    const double px = cx - it.ax, py = cy - it.ay;
                    const double w = py * it.ex - px * it.ey;
                    if (std::fabs(w) >= rho)
                        continue;
                    const double tf = px * it.ex + py * it.ey;
                    const double s = std::sqrt(rho * rho - w * w);
                    const double lo = std::max(0.0, tf - s), hi = std::min(it.len, tf + s);
                    if (lo <= hi)
                        low = std::max(low,
                                       it.az + it.slope * (it.slope > 0.0 ? hi : lo) + r - it.margin - kContactSlackMm);
                }
            }
        }
        return low;
    }

    /// The entries of the lists `in` (highest bound first, so they end where the bounds fall to
    /// the floor) that can reach the block above `low`, into `out`; the tests are taken whole
    /// for each entry and the entries kept without a branch. An entry left out for a block is
    /// left out for every part of it.
    void select(double bx0, double bx1, double by0, double by1, double low, const IdList& inFaces,
                const IdList& inEdges, const IdList& inVertices, IdList* out) const
    {
        const IdList* const in[3] = {&inFaces, &inEdges, &inVertices};
        std::size_t kept = 0;
        const std::size_t cut0 = cutAt(*in[0], fs.cap, low);
        int* const to0 = out[0].places(cut0);
        for (std::size_t p = 0; p < cut0; ++p) {
            const int k = (*in[0])[p];
            const FaceItem& it = fs.item[k];
            bool pass = !(it.reach[0] > bx1) & !(it.reach[2] < bx0) & !(it.reach[1] > by1) & !(it.reach[3] < by0) &
                        !(it.a0 + std::max(it.ax * bx0, it.ax * bx1) + std::max(it.ay * by0, it.ay * by1) <= low);
            for (int e = 0; e < 3; ++e)
                pass &= it.s0[e] + std::max(it.sx[e] * bx0, it.sx[e] * bx1) + std::max(it.sy[e] * by0, it.sy[e] * by1) -
                            it.out[e] >=
                        -kRoundingMm;
            to0[kept] = k;
            kept += pass;
        }
        out[0].count = kept;
        const double ex0 = bx0 - R, ey0 = by0 - R, ex1 = bx1 + R, ey1 = by1 + R;
        const double mx = 0.5 * (bx0 + bx1), my = 0.5 * (by0 + by1), hx = 0.5 * (bx1 - bx0), hy = 0.5 * (by1 - by0);
        kept = 0;
        const std::size_t cut1 = cutAt(*in[1], es.cap, low);
        int* const to1 = out[1].places(cut1);
        for (std::size_t p = 0; p < cut1; ++p) {
            const int k = (*in[1])[p];
            const EdgeItem& it = es.item[k];
            // The signed distance from the line, affine in the point, over the block: at its
            // middle, give or take the half extent (the rounding lies far inside the 1e-9).
            const double wMid = it.ex * (my - it.ay) - it.ey * (mx - it.ax);
            const double wHalf = std::fabs(it.ey) * hx + std::fabs(it.ex) * hy;
            const double wMin = wMid - wHalf, wMax = wMid + wHalf;
            bool pass =
                boxMeets(it.box, ex0, ey0, ex1, ey1) & !(wMax < it.wlo - kRoundingMm) & !(wMin > it.whi + kRoundingMm);
            if constexpr (Kind == FLAT) {
                // The rim rests on a sloping edge only where its higher end lies outside
                // the disc: not anywhere in the block when that end lies within Rt - 1e-5
                // of all of it (the rim's crossing then passes the end by 1e-5 at least,
                // far beyond the test's 1e-6 and its rounding).
                const double far2 =
                    std::max(sq(bx0 - it.hx), sq(bx1 - it.hx)) + std::max(sq(by0 - it.hy), sq(by1 - it.hy));
                pass &= it.level | !(far2 < sq(Rt - kEndInsideMm));
            }
            to1[kept] = k;
            kept += pass;
        }
        out[1].count = kept;
        const double vx0 = bx0 - R - kVertexBoxRoomMm, vx1 = bx1 + R + kVertexBoxRoomMm;
        const double vy0 = by0 - R - kVertexBoxRoomMm, vy1 = by1 + R + kVertexBoxRoomMm;
        kept = 0;
        const std::size_t cut2 = cutAt(*in[2], sc.vertexBound, low);
        int* const to2 = out[2].places(cut2);
        for (std::size_t p = 0; p < cut2; ++p) {
            const int k = (*in[2])[p];
            const double vx = sc.vertexX[k], vy = sc.vertexY[k];
            to2[kept] = k;
            kept += !(vx < vx0) & !(vx > vx1) & !(vy < vy0) & !(vy > vy1);
        }
        out[2].count = kept;
    }

    /// The points go in blocks of about kSubBlock a side, each with the entries that can reach
    /// it above a floor of its own: a cell is wider than the tool, and a point tests fewer
    /// entries of a block's lists than of the whole rectangle's. In a rectangle of four blocks a
    /// side or more they are chosen from those of the square of about 2 kSubBlock a side the block
    /// lies in, chosen in turn from the rectangle's.
    int runSquares()
    {
        sc.floorFaces.count = 0;
        sc.floorEdges.count = 0;
        for (int mj = 0; mj < midRows; ++mj) {
            const int mj0 = partAt(ny, midRows, mj), mj1 = partAt(ny, midRows, mj + 1);
            for (int mi = 0; mi < midColumns; ++mi) {
                const int mi0 = partAt(nx, midColumns, mi), mi1 = partAt(nx, midColumns, mi + 1);
                const double mx0 = xs[mi0], mx1 = xs[mi1 - 1], my0 = ys[mj0], my1 = ys[mj1 - 1];
                double midLow = floorZ;
                if (squares) {
                    midLow = floorOf(mx0, mx1, my0, my1, floorZ, sc.vertexOrder);
                    select(mx0, mx1, my0, my1, midLow, sc.faceOrder, es.order, sc.vertexOrder, sc.midLists);
                }
                const IdList& midFaces = squares ? sc.midLists[0] : sc.faceOrder;
                const IdList& midEdges = squares ? sc.midLists[1] : es.order;
                const IdList& midVertices = squares ? sc.midLists[2] : sc.vertexOrder;
                const int rows = parts(mj1 - mj0, kSubBlock), columns = parts(mi1 - mi0, kSubBlock);
                for (int bj = 0; bj < rows; ++bj) {
                    const int j0 = mj0 + partAt(mj1 - mj0, rows, bj), j1 = mj0 + partAt(mj1 - mj0, rows, bj + 1);
                    for (int bi = 0; bi < columns; ++bi) {
                        const int i0 = mi0 + partAt(mi1 - mi0, columns, bi),
                                  i1 = mi0 + partAt(mi1 - mi0, columns, bi + 1);
                        const double bx0 = xs[i0], bx1 = xs[i1 - 1], by0 = ys[j0], by1 = ys[j1 - 1];
                        const double low = floorOf(bx0, bx1, by0, by1, midLow, midVertices);
                        select(bx0, bx1, by0, by1, low, midFaces, midEdges, midVertices, sc.subLists);
                        if (const int s = runBlock(i0, i1, j0, j1, low, sc.subLists[0], sc.subLists[1], sc.subLists[2]);
                            s != 0)
                            return s;
                        if constexpr (Kind != BALL) {
                            sc.floorFaces.swap(sc.subLists[0]);
                            sc.floorEdges.swap(sc.subLists[1]);
                        }
                    }
                }
            }
        }
        return 0;
    }

    const IofContactPoint& cp;
    Scratch& sc;
    FaceSet& fs;
    EdgeSet& es;
    const double* const xs;
    const double* const ys;
    const int nx, ny, stride;
    double* const z;
    int* const status;
    /// The tool: its reach, corner radius, flat radius and outer radius (mm).
    const double R, r, Rb, Rt;
    /// The rectangle of points.
    const double x0, x1, y0, y1;
    const double reach;
    /// At least any root of Rt^2 less a square, rounding and all.
    const double rtAbove;
    const bool squares;
    const int midRows, midColumns;
    /// The first vertexCount places of the scratch's vertex lists hold the rectangle's vertices.
    std::size_t vertexCount = 0;
    double floorZ = kNoContact;
    /// The element that gave the last point its height.
    Winner won;
};

template <int Kind>
int IofContactPoint::QueryCellRectOf(const CellSpan* lists, const double* xs, int nx, const double* ys, int ny,
                                     int stride, double* z, int* status, void* work) const
{
    CellRectQuery<Kind> query(*this, xs, nx, ys, ny, stride, z, status, *static_cast<Scratch*>(work));
    return query.run(lists);
}

void IofContactPoint::MakeFaceGeometry(const IofFace* f, const double x[3], const double y[3], const double sideLen[3],
                                       const double sideX[3], const double sideY[3], FaceGeometry& g) const
{
    // Over the plane n . X + d = 0 the corner circle's centre C = (q - Rb u, h), u the downhill
    // direction, stands r off the plane: h = (r - d + Rb |n_xy| - n_xy . q) / n_z, touching at
    // P = q - (Rb / |n_xy| + r) n_xy; a level face (no horizontal normal to speak of) touches
    // over q itself.
    const double r = m_dCornerRad;
    const double Rb = m_dToolRadF;
    const double* n = f->plane;
    const double top = f->box[5];
    g.cap = top + kFaceBoxGrowMm + r + kBoundSlackMm;
    g.topSlack = top + kFaceBoxGrowMm + kBoundSlackMm;
    const double nxy = std::sqrt(n[0] * n[0] + n[1] * n[1]);
    const bool level = nxy < kLevelNormal;
    g.ax = -n[0] / n[2];
    g.ay = -n[1] / n[2];
    g.a0 = (r - n[3] + Rb * nxy) / n[2] + kBoundSlackMm;
    // The inside test takes the cross products of unit vectors towards the corners on the axis
    // k of n's largest component; for P in the plane side i's product times n_k is
    // l_i dist_i n_k^2 / (n_z |V_i - P| |V_i+1 - P|), with l_i and dist_i measured in XY, and a
    // distance in 3D is at most n_z^-1 times the one in XY.
    const double nk = std::max({std::fabs(n[0]), std::fabs(n[1]), n[2]});
    const double k = level ? 0.0 : Rb / nxy + r;
    const double scale = n[2] * nk * nk;
    g.sides = true;
    for (int i = 0; i < 3; ++i) {
        g.vx[i] = x[i] + k * n[0];
        g.vy[i] = y[i] + k * n[1];
        const double cx = x[i], cy = y[i];
        const double ex = x[(i + 1) % 3] - cx, ey = y[(i + 1) % 3] - cy;
        const double l = sideLen[i];
        g.sides = g.sides && !(l < kShortSideMm);
        // dist = (e x (P - A)) / l with P = q - k n_xy.
        g.sx[i] = sideX[i];
        g.sy[i] = sideY[i];
        g.s0[i] = (ex * (-k * n[1] - cy) - ey * (-k * n[0] - cx)) / l;
        g.denom[i] = l * scale;
    }
    if (!g.sides)
        for (int i = 0; i < 3; ++i)
            g.s0[i] = 1, g.sx[i] = g.sy[i] = 0;
    for (int i = 0; i < 4; ++i)
        g.plane[i] = n[i];
    // The contact point P = q - k n_xy must lie within the face's box grown by kFaceBoxGrowMm
    // (FaceContact), so q within that box moved by k n_xy; a taper's cone moves it otherwise,
    // but never beyond the reach.
    const double grow = m_nTaper ? m_dReachRad + kTaperReachRoomMm : kFaceBoxGrowMm + kBoundSlackMm;
    const double mx = m_nTaper ? 0.0 : k * n[0], my = m_nTaper ? 0.0 : k * n[1];
    g.reach[0] = floatBelow(f->box[0] + mx - grow);
    g.reach[1] = floatBelow(f->box[1] + my - grow);
    g.reach[2] = floatAbove(f->box[3] + mx + grow);
    g.reach[3] = floatAbove(f->box[4] + my + grow);
    g.stepX = g.stepY = g.centreTop = g.levelRise = 0.0;
    if (n[2] <= kSteepNormal) {
        g.contact = kFaceTooSteep;
    } else if (level) {
        g.contact = std::fabs(n[2] - 1.0) >= kUnitNormal ? kFaceCallsContact : kFaceLevel;
        g.levelRise = Rb * nxy / n[2];
    } else {
        g.contact = m_nTaper ? kFaceCallsContact : kFaceTilted;
        g.stepX = Rb * (n[0] / nxy);
        g.stepY = Rb * (n[1] / nxy);
        g.centreTop = r + top;
    }
}

void IofContactPoint::BallEdgeBand(const IofEdge* e, double ex, double ey, double sinS, double cosS, double& wlo,
                                   double& whi) const
{
    // A ball resting on an edge's line touches it at P with the unit normal n = (C - P) / r
    // square to the line. If n leans into a face F of the edge, n . u > 0 with u the direction
    // within F square to the edge, the points of F next to P lie inside the ball and an element
    // of F stands strictly higher. In the plane square to the line, with the horizontal axis
    // e1 = (-ey, ex, 0) and the upward axis e2, n = (w, sqrt(r^2 - w^2)) / r for the signed
    // distance w of q from the line, so each face bounds w on one side: w <= -r (u . e2) when
    // u . e1 > 0, w >= r (u . e2) when u . e1 < 0.
    const double r = m_dCornerRad;
    const IofVertex* a = e->vertex1;
    const double d[3] = {ex * cosS, ey * cosS, sinS};
    const double e2[3] = {-sinS * ex, -sinS * ey, cosS};
    for (const IofFace* f : {e->face1, e->face2}) {
        if (!f)
            continue;
        const IofVertex* v = nullptr;
        for (const IofVertex* c : f->vertex)
            if (c != e->vertex1 && c != e->vertex2)
                v = c;
        if (!v)
            continue;
        const double g[3] = {v->x - a->x, v->y - a->y, v->z - a->z};
        const double along = g[0] * d[0] + g[1] * d[1] + g[2] * d[2];
        const double u[3] = {g[0] - along * d[0], g[1] - along * d[1], g[2] - along * d[2]};
        const double len = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
        if (len < kInFaceMm)
            continue;
        const double a1 = (-u[0] * ey + u[1] * ex) / len;
        const double a2 = (u[0] * e2[0] + u[1] * e2[1] + u[2] * e2[2]) / len;
        if (a1 > kSquareFace)
            whi = std::min(whi, -r * a2 + kHiddenSlack);
        else if (a1 < -kSquareFace)
            wlo = std::max(wlo, r * a2 - kHiddenSlack);
    }
}

int IofContactPoint::GetContactGrid(const double* xs, int nx, const double* ys, int ny, double* z, int* status) const
{
    if (m_nTaper || m_cells.empty() || m_dToolRad2 < 0 || m_dCornerRad < 0 || m_dFiledCornerRad != m_dCornerRad ||
        m_dFiledFlatRad != m_dToolRadF) {
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                IofPoint3d p{xs[i], ys[j], 0.0};
                const int s = GetContactZ(p);
                if (s < 0)
                    return s;
                z[j * nx + i] = p.z;
                status[j * nx + i] = s;
            }
        return 0;
    }
    if (!m_bFiled) { // the cells are empty
        for (int k = 0; k < nx * ny; ++k) {
            z[k] = kNoContact;
            status[k] = 1;
        }
        return 0;
    }
    thread_local Scratch scratch;
    for (int j0 = 0; j0 < ny;) {
        const int cj = cellIndex(ys[j0], m_gridBox[1], m_dCellY, m_nCellsY);
        int j1 = j0 + 1;
        while (j1 < ny && cellIndex(ys[j1], m_gridBox[1], m_dCellY, m_nCellsY) == cj)
            ++j1;
        for (int i0 = 0; i0 < nx;) {
            const int ci = cellIndex(xs[i0], m_gridBox[0], m_dCellX, m_nCellsX);
            int i1 = i0 + 1;
            while (i1 < nx && cellIndex(xs[i1], m_gridBox[0], m_dCellX, m_nCellsX) == ci)
                ++i1;
            const std::size_t c = static_cast<std::size_t>(cj) * m_nCellsX + ci;
            const int s = QueryCellRect(c, xs + i0, i1 - i0, ys + j0, j1 - j0, nx, z + j0 * nx + i0,
                                        status + j0 * nx + i0, &scratch);
            if (s < 0)
                return s;
            i0 = i1;
        }
        j0 = j1;
    }
    return 0;
}

int IofContactPoint::QueryCellRect(std::size_t c, const double* xs, int nx, const double* ys, int ny, int stride,
                                   double* z, int* status, void* work) const
{
    CellSpan lists[3]; // faces, edges, vertices
    for (int l = 0; l < 3; ++l) {
        const FilingList& filing = m_filing[l];
        lists[l].entries = filing.entries.data();
        lists[l].ids = filing.cellItems.data() + filing.cellOffsets[c];
        lists[l].count = filing.cellOffsets[c + 1] - filing.cellOffsets[c];
    }
    switch (m_nToolKind) {
    case BALL:
        return QueryCellRectOf<BALL>(lists, xs, nx, ys, ny, stride, z, status, work);
    case FLAT:
        return QueryCellRectOf<FLAT>(lists, xs, nx, ys, ny, stride, z, status, work);
    default:
        return QueryCellRectOf<RADIUS>(lists, xs, nx, ys, ny, stride, z, status, work);
    }
}
