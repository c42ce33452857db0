// The tiles of the contact cells: a cell is at least a tool radius wide and holds every element
// that a point anywhere in it may touch, about three times what one point can reach. A tile
// (a sixteenth of a cell) keeps a height that every point in it is sure to reach, and of the
// cell's entries only those that can hold the tool above that height somewhere in the tile,
// so that a point query visits tens of entries instead of thousands, in the cell's order.
//
// Why the height stays the plain visit's: the plain visit keeps the highest contact of the
// entries it does not pass over, and passes over an entry only when the entry's bound lies
// under the best height so far. A height that every point reaches for sure (in each sixteenth
// of the tile the contact of a vertex at the part's corner farthest from it; the lowest of
// those) may stand in for the best height from the start, less the room of the hinted visit
// for the rounding of the bounds: an entry that cannot rise above it cannot give the answer
// either, and the query falls back on the plain visit should the height not be reached. Each
// bound below is one that the entry's own contact test enforces, with room for rounding.
#include "core/engine/IofContactPoint.h"

#include "core/engine/IofParallel.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {

using iofcontact::kEdgeEndMm;
using iofcontact::kFaceBoxGrowMm;
using iofcontact::kFloatRoundingPerMm;
using iofcontact::kKeyRoomMm;
using iofcontact::kLevelNormal;
using iofcontact::kReachInsideMm;
using iofcontact::kRoundingMm;
using iofcontact::kShortEdgeMm;
using iofcontact::kSkipRoomMm;
using iofcontact::kSkipRoomPerMm;
using iofcontact::kSteepNormal;
using iofcontact::kUnitNormal;
using iofcontact::kVertexBoxRoomMm;
using iofcontact::kVerticalEdge;
/// Room for the rounding of a product with a length, a part of it.
constexpr double kRelativeRounding = 1e-9;
/// Half a level side's rise (a ball's edge whose horizontal part is above 0.9999999999 of its
/// length rises by at most 1.5e-5 of it) is under this part of its box's width and depth.
constexpr double kLevelSideRise = 1e-5;
/// How far an edge's contact may stand above its top, beyond half its rise and the corner
/// radius (mm): the contact tests' end slack on a sloping edge, ten times over.
constexpr double kEdgeAboveTopMm = 1e-5;
/// The room of an edge's key on how far its touch point may lie off the segment (mm), for the
/// ends it keeps as floats and the rounding of the query's sums on them.
constexpr double kEdgeKeyRoomMm = 1e-4;

double sq(double v)
{
    return v * v;
}

} // namespace

bool IofContactPoint::TilePlace(const Cell& cell, double x, double y, std::size_t& c, int& ti, int& tj) const
{
    // A taper's reach is not monotonic in the height, and a corner radius edge's search can
    // fail: an entry left out must not hide that failure.
    if (!m_tiles || m_nTaper || m_nToolKind == RADIUS)
        return false;
    c = static_cast<std::size_t>(&cell - m_cells.data());
    if (c >= m_cells.size())
        return false;
    const int ci = static_cast<int>(c % static_cast<std::size_t>(m_nCellsX));
    const int cj = static_cast<int>(c / static_cast<std::size_t>(m_nCellsX));
    const double fi = std::floor((x - (m_gridBox[0] + ci * m_dCellX)) / (m_dCellX / kTileSplit));
    const double fj = std::floor((y - (m_gridBox[1] + cj * m_dCellY)) / (m_dCellY / kTileSplit));
    if (!(fi >= 0 && fi < kTileSplit && fj >= 0 && fj < kTileSplit))
        return false; // beyond the grid, in a border cell
    ti = static_cast<int>(fi);
    tj = static_cast<int>(fj);
    return true;
}

const IofContactPoint::Tile* IofContactPoint::SlotTile(std::size_t c, int split, int i, int j, const Tile* parent) const
{
    static_assert(kTileSplit == 4 && kTileSlots == 4 + 16, "halves, then quarters");
    const std::size_t offset = split == 2 ? 0 : 4;
    std::atomic<Tile*>& slot = m_tiles[c * kTileSlots + offset + static_cast<std::size_t>(j * split + i)];
    if (const Tile* tile = slot.load(std::memory_order_acquire))
        return tile;
    const int ci = static_cast<int>(c % static_cast<std::size_t>(m_nCellsX));
    const int cj = static_cast<int>(c / static_cast<std::size_t>(m_nCellsX));
    const double cx0 = m_gridBox[0] + ci * m_dCellX;
    const double cy0 = m_gridBox[1] + cj * m_dCellY;
    // Grown a little, so that the points the division puts in the tile lie inside it.
    constexpr double kGrowMm = 1e-6;
    const double w = m_dCellX / split, h = m_dCellY / split;
    const double rect[4] = {cx0 + i * w - kGrowMm, cy0 + j * h - kGrowMm, cx0 + (i + 1) * w + kGrowMm,
                            cy0 + (j + 1) * h + kGrowMm};
    auto made = std::make_unique<Tile>();
    MakeTile(m_cells[c], rect, parent, split == kTileSplit, *made);
    {
        // Listed before it is filled: a slot listed twice is emptied once.
        FilledList& list = m_filled[MakerGroup()];
        const std::lock_guard<std::mutex> lock(list.lock);
        list.slots.push_back(static_cast<std::size_t>(&slot - m_tiles.get()));
    }
    Tile* expected = nullptr;
    if (slot.compare_exchange_strong(expected, made.get(), std::memory_order_acq_rel))
        return made.release();
    return expected; // another thread made the same tile first
}

const IofContactPoint::Tile* IofContactPoint::TileAt(const Cell& cell, double x, double y) const
{
    std::size_t c = 0;
    int ti = 0, tj = 0;
    if (!TilePlace(cell, x, y, c, ti, tj))
        return nullptr;
    constexpr int kHalf = kTileSplit / 2;
    const Tile* half = SlotTile(c, 2, ti / kHalf, tj / kHalf, nullptr);
    return SlotTile(c, kTileSplit, ti, tj, half);
}

void IofContactPoint::MakeTilesAt(const std::vector<std::vector<IofPoint3d>>& polylines) const
{
    if (!m_tiles)
        return;
    // The quarters the points lie in, found line by line on the filing threads (a quarter
    // wanted by several lines is marked by each, to the same mark).
    std::vector<char> wanted(m_tileCount, 0);
    const int lines = static_cast<int>(polylines.size());
    IofParallelFor(FilingThreads(lines), lines, 1, [&](int b, int e) {
        for (int n = b; n < e; ++n)
            for (const IofPoint3d& p : polylines[static_cast<std::size_t>(n)]) {
                const Cell* cell = CellAt(p.x, p.y);
                std::size_t c = 0;
                int ti = 0, tj = 0;
                if (cell && TilePlace(*cell, p.x, p.y, c, ti, tj))
                    std::atomic_ref<char>(wanted[c * kTileSlots + 4 + static_cast<std::size_t>(tj * kTileSplit + ti)])
                        .store(1, std::memory_order_relaxed);
            }
    });
    // The halves that hold wanted quarters, each made with its wanted quarters on one thread (a
    // quarter is made from its half), each once.
    constexpr int kHalf = kTileSplit / 2;
    std::vector<std::size_t> halves;
    for (std::size_t c = 0; c < m_tileCount / kTileSlots; ++c)
        for (int h = 0; h < 4; ++h) {
            const int hi = h % 2, hj = h / 2;
            bool any = false;
            for (int q = 0; q < 4 && !any; ++q)
                any = wanted[c * kTileSlots + 4 +
                             static_cast<std::size_t>((hj * kHalf + q / 2) * kTileSplit + hi * kHalf + q % 2)] != 0;
            if (any)
                halves.push_back(c * kTileSlots + static_cast<std::size_t>(h));
        }
    const int count = static_cast<int>(halves.size());
    IofParallelFor(FilingThreads(count), count, 1, [&](int b, int e) {
        for (int n = b; n < e; ++n) {
            const std::size_t c = halves[static_cast<std::size_t>(n)] / kTileSlots;
            const int h = static_cast<int>(halves[static_cast<std::size_t>(n)] % kTileSlots);
            const int hi = h % 2, hj = h / 2;
            const Tile* half = SlotTile(c, 2, hi, hj, nullptr);
            for (int q = 0; q < 4; ++q) {
                const int ti = hi * kHalf + q % 2, tj = hj * kHalf + q / 2;
                if (wanted[c * kTileSlots + 4 + static_cast<std::size_t>(tj * kTileSplit + ti)])
                    (void)SlotTile(c, kTileSplit, ti, tj, half);
            }
        }
    });
}

/// Makes a tile over a rectangle from the entries of its parent, or of the cell's lists without
/// one: the height every point of it reaches, then the faces, edges and vertices that may hold
/// the tool above it somewhere in it, each with its key where asked.
class IofContactPoint::TileMaker {
public:
    TileMaker(const IofContactPoint& owner, const Cell& cellIn, const double rect[4], const Tile* parentIn, bool keysIn,
              Tile& tileOut) :
        cp(owner),
        cell(cellIn), parent(parentIn), keys(keysIn), tile(tileOut), x0(rect[0]), y0(rect[1]), x1(rect[2]), y1(rect[3]),
        R(owner.m_dReachRad), r(owner.m_dCornerRad), Rb(owner.m_dToolRadF),
        from(parentIn ? parentIn->index.data() : nullptr), pf(parentIn ? parentIn->faceEnd : 0),
        pe(parentIn ? parentIn->edgeEnd : 0), pv(parentIn ? static_cast<std::uint32_t>(parentIn->index.size()) : 0u)
    {
    }

    void run()
    {
        setLow(floorOfParts());
        startLists();
        forEach(cell.faces.size(), 0, pf, [this](std::size_t k) { takeFace(k); });
        tile.faceEnd = static_cast<std::uint32_t>(tile.index.size());
        forEach(cell.edges.size(), pf, pe, [this](std::size_t k) { takeEdge(k); });
        tile.edgeEnd = static_cast<std::uint32_t>(tile.index.size());
        forEach(cell.vertices.size(), pe, pv, [this](std::size_t k) { takeVertex(k); });
    }

private:
    // The keys are floats from the origin, rounded outwards and given kKeyRoomMm for the
    // rounding of the query's own arithmetic on them.
    static constexpr float kInf = HUGE_VALF;
    static float down(double v) { return std::nextafter(static_cast<float>(v - kKeyRoomMm), -HUGE_VALF); }
    static float up(double v) { return std::nextafter(static_cast<float>(v + kKeyRoomMm), HUGE_VALF); }

    /// Height of the reference point above a point the tool touches at the horizontal distance
    /// dMm: the vertex contact's profile, falling with the distance. Any element's contact is
    /// the height of its touch point plus the profile at the touch point's distance.
    double reachAbove(double dMm) const
    {
        if (dMm <= Rb)
            return r;
        const double u = dMm - Rb;
        return std::sqrt(std::max(0.0, cp.m_dCornerRad2 - u * u));
    }
    /// Nearest horizontal distance of the box (min x, min y, max x, max y) from the tile.
    double nearest(double bx0, double by0, double bx1, double by1) const
    {
        const double dx = std::max({0.0, bx0 - x1, x0 - bx1});
        const double dy = std::max({0.0, by0 - y1, y0 - by1});
        return std::sqrt(dx * dx + dy * dy);
    }
    /// Nearest horizontal distance of the segment a b from the tile: none where it crosses the
    /// tile, else from an end or a corner of the tile.
    double nearestSegment(double ax, double ay, double bx, double by) const
    {
        double t0 = 0, t1 = 1;
        const double dx = bx - ax, dy = by - ay;
        auto clip = [&](double p, double q) { // p t <= q
            if (p == 0)                       // EXACT: parallel to the side
                return q >= 0;
            const double t = q / p;
            if (p < 0)
                t0 = std::max(t0, t);
            else
                t1 = std::min(t1, t);
            return t0 <= t1;
        };
        if (clip(-dx, ax - x0) && clip(dx, x1 - ax) && clip(-dy, ay - y0) && clip(dy, y1 - ay))
            return 0.0;
        double d = std::min(nearest(ax, ay, ax, ay), nearest(bx, by, bx, by));
        const double dd = dx * dx + dy * dy;
        for (const double cx : {x0, x1})
            for (const double cy : {y0, y1}) {
                const double t = dd > 0 ? std::clamp(((cx - ax) * dx + (cy - ay) * dy) / dd, 0.0, 1.0) : 0.0;
                const double ex = ax + t * dx - cx, ey = ay + t * dy - cy;
                d = std::min(d, std::sqrt(ex * ex + ey * ey));
            }
        return d;
    }
    /// The outside rule of the query passes over an entry whose box misses the query square.
    bool outsideAll(const CellEntry& ce) const
    {
        return ce.xmin > x1 + R || ce.xmax < x0 - R || ce.ymin > y1 + R || ce.ymax < y0 - R;
    }
    /// What the entry alone tells, before its element is read: a face's or an edge's contact
    /// (its touch point within 0.1 of its box, the box grown by 0.0001 in floats) lies within
    /// the reach of the point and no higher than r above the box's top, but for a level side's
    /// half rise (under 1e-5 of its length) and rounding.
    bool belowOrBeyond(const CellEntry& ce) const
    {
        if (nearest(ce.xmin, ce.ymin, ce.xmax, ce.ymax) > R + 0.1)
            return true;
        const double rise = kLevelSideRise * ((ce.xmax - ce.xmin) + (ce.ymax - ce.ymin));
        return low > -HUGE_VAL && ce.zmax + r * (1 + kRelativeRounding) + kFaceBoxGrowMm + rise < low;
    }
    /// Calls `take` with each entry to look at of a list of `count`: the parent's (its index
    /// range [begin, end)), or all of the cell's.
    template <class Take> void forEach(std::size_t count, std::uint32_t begin, std::uint32_t end, Take&& take) const
    {
        if (parent)
            for (std::uint32_t n = begin; n < end; ++n)
                take(static_cast<std::size_t>(from[n]));
        else
            for (std::size_t k = 0; k < count; ++k)
                take(k);
    }

    /// Every point of a part of the tile reaches the contact of a vertex at the part's corner
    /// farthest from it, and every point of the tile lies in one of the parts: the lowest of
    /// the parts' highest such contacts. A vertex that the parent left out stands under the
    /// parent's height, which no tile in it lowers.
    double floorOfParts() const
    {
        constexpr int kParts = 4;
        double partFloor[kParts * kParts];
        std::fill(partFloor, partFloor + kParts * kParts, -HUGE_VAL);
        const double pw = (x1 - x0) / kParts, ph = (y1 - y0) / kParts;
        forEach(cell.vertices.size(), pe, pv, [&](std::size_t k) {
            const auto* v = static_cast<const IofVertex*>(cell.vertices[k].item);
            for (int j = 0; j < kParts; ++j) {
                const double py0 = y0 + j * ph, py1 = j + 1 == kParts ? y1 : py0 + ph;
                const double fy = std::max(sq(py0 - v->y), sq(py1 - v->y));
                for (int i = 0; i < kParts; ++i) {
                    double& part = partFloor[j * kParts + i];
                    if (v->z + r <= part)
                        continue; // cannot raise it
                    const double px0 = x0 + i * pw, px1 = i + 1 == kParts ? x1 : px0 + pw;
                    const double farMm = std::sqrt(std::max(sq(px0 - v->x), sq(px1 - v->x)) + fy);
                    if (farMm < R - kReachInsideMm)
                        part = std::max(part, v->z + reachAbove(farMm));
                }
            }
        });
        return *std::min_element(partFloor, partFloor + kParts * kParts);
    }
    /// The tile's height from the parts' floor, less the room of the hinted visit (the skipping
    /// rules measure by the entries' float tops), and at least the parent's.
    void setLow(double floorZ)
    {
        tile.low = floorZ > -HUGE_VAL ? floorZ - (kSkipRoomMm + kSkipRoomPerMm * std::fabs(floorZ)) : -HUGE_VAL;
        if (parent)
            tile.low = std::max(tile.low, parent->low);
        low = tile.low;
    }
    /// Empties the tile's lists and sets the origin of its keys.
    void startLists()
    {
        tile.index.clear();
        tile.faceKey.clear(), tile.edgeKey.clear(), tile.vertexKey.clear();
        tile.origin[0] = x0, tile.origin[1] = y0, tile.origin[2] = low > -HUGE_VAL ? low : 0.0;
        o = tile.origin;
    }

    void takeFace(std::size_t k)
    {
        const CellEntry& ce = cell.faces[k];
        if (outsideAll(ce) || belowOrBeyond(ce))
            return;
        const auto* f = static_cast<const IofFace*>(ce.item);
        const double* n = f->plane;
        if (n[2] <= kSteepNormal)
            return; // never a contact
        const double nxy = std::sqrt(n[0] * n[0] + n[1] * n[1]);
        const bool level = nxy < kLevelNormal;
        if (level && std::fabs(n[2] - 1.0) >= kUnitNormal) {
            tile.index.push_back(static_cast<std::uint32_t>(k)); // the face's failure stays
            if (keys)
                tile.faceKey.insert(tile.faceKey.end(), {kInf, -kInf, -kInf, kInf, kInf});
            return;
        }
        double bound;
        if (!faceBound(f, nxy, level, bound))
            return;
        tile.index.push_back(static_cast<std::uint32_t>(k));
        if (keys) {
            // The contact point is the point moved by -(Rb / |n_xy| + r) n_xy (a level face: the
            // point itself), and the face answers only where it lies in the grown box.
            const double shift = level ? 0.0 : Rb / nxy + r;
            const double sx = shift * n[0], sy = shift * n[1];
            const double slack = kRoundingMm * (1 + std::fabs(f->box[0]) + std::fabs(f->box[1]) + shift);
            tile.faceKey.insert(tile.faceKey.end(),
                                {up(bound + kRoundingMm - o[2]), down(f->box[0] - kFaceBoxGrowMm + sx - slack - o[0]),
                                 down(f->box[1] - kFaceBoxGrowMm + sy - slack - o[1]),
                                 up(f->box[3] + kFaceBoxGrowMm + sx + slack - o[0]),
                                 up(f->box[4] + kFaceBoxGrowMm + sy + slack - o[1])});
        }
    }
    /// The face's highest contact over the tile into `bound`; false where it is out of reach of
    /// every point or cannot rise to the tile's height.
    bool faceBound(const IofFace* f, double nxy, bool level, double& bound) const
    {
        const double* n = f->plane;
        constexpr double g = kFaceBoxGrowMm;
        // The highest contact: the contact point lies under the top of the face's box (grown by
        // 0.0001), r n_z under the reference point (a level face: r).
        const double top = level ? f->box[5] + g + r + kRoundingMm * (1 + Rb)
                                 : std::min(f->box[5] + g + r * n[2] + kRoundingMm * (1 + r), r + f->box[5]);
        bound = top;
        if (!(low > -HUGE_VAL))
            return true;
        // The contact point lies in the face's box grown by 0.0001, Rb + r |n_xy| from the
        // point across and r n_z under the reference point; a level face answers only over
        // that box.
        const double boxMm = nearest(f->box[0] - g, f->box[1] - g, f->box[3] + g, f->box[4] + g);
        if (boxMm > Rb + r * nxy + kRoundingMm * (1 + R))
            return false; // out of reach of every point
        // The plane's contact height, affine in the point: its highest over the tile.
        const double ax = -n[0] / n[2];
        const double ay = -n[1] / n[2];
        const double a0 = (r - n[3] + Rb * nxy) / n[2];
        const double plane = a0 + std::max(ax * x0, ax * x1) + std::max(ay * y0, ay * y1) +
                             kRoundingMm * (1 + std::fabs(n[3]) + std::fabs(x0) + std::fabs(y0) + R) / n[2];
        bound = std::min(bound, plane);
        return !(bound + kRoundingMm < low);
    }

    void takeEdge(std::size_t k)
    {
        const CellEntry& ce = cell.edges[k];
        if (outsideAll(ce) || belowOrBeyond(ce))
            return;
        const auto* e = static_cast<const IofEdge*>(ce.item);
        const IofVertex* a = e->vertex1;
        const IofVertex* b = e->vertex2;
        double pastMm, highest;
        if (!edgeReach(a, b, pastMm, highest))
            return;
        tile.index.push_back(static_cast<std::uint32_t>(k));
        if (keys) {
            const double zTop = std::max(a->z, b->z);
            tile.edgeKey.insert(tile.edgeKey.end(),
                                {up(highest - o[2]), static_cast<float>(a->x - o[0]), static_cast<float>(a->y - o[1]),
                                 static_cast<float>(a->z - o[2]), static_cast<float>(b->x - o[0]),
                                 static_cast<float>(b->y - o[1]), static_cast<float>(b->z - o[2]),
                                 up(pastMm + kEdgeKeyRoomMm + kFloatRoundingPerMm * std::fabs(zTop - o[2]))});
        }
    }
    /// How far the edge a b's touch point may lie from the segment and its highest contact
    /// over the tile; false where it is never a contact, out of reach of every point or cannot
    /// rise to the tile's height.
    bool edgeReach(const IofVertex* a, const IofVertex* b, double& pastMm, double& highest) const
    {
        // As the contact tests measure the edge.
        const double dx = b->x - a->x;
        const double dy = b->y - a->y;
        const double dz = b->z - a->z;
        const double l = std::sqrt(dx * dx + dy * dy);
        if (l < kShortEdgeMm)
            return false; // never a contact
        const double L3 = std::sqrt(dx * dx + dy * dy + dz * dz);
        const double zTop = std::max(a->z, b->z);
        // Never above its top by more than the corner radius and the slack below.
        if (low > -HUGE_VAL &&
            zTop + std::fabs(dz) / 2 + kEdgeAboveTopMm + r * (1 + kRelativeRounding) + kRoundingMm < low)
            return false;
        const double segMm = nearestSegment(a->x, a->y, b->x, b->y);
        if (cp.m_nToolKind == BALL) {
            const double c = l / L3;
            if (c <= kVerticalEdge)
                return false; // never a contact
            // The touch point: on a sloping edge within 1e-6 of the ends' heights, that is
            // 1e-6 / |sin(slope)| along the line past an end; on a level side the foot within
            // 1e-6 of the ends, at the mid-height, up to half the side's rise above the edge.
            const bool side = c > 0.9999999999;
            const double pastZ = side ? std::fabs(dz) / 2 + kRoundingMm : kEdgeEndMm;
            const double pastXY = side ? 2 * kEdgeEndMm : kEdgeEndMm * l / std::fabs(dz) + kEdgeEndMm;
            const double nearMm = std::max(0.0, segMm - pastXY - kRoundingMm);
            if (nearMm > r)
                return false; // out of reach of every point
            // A level side's contact over the foot stands S / cos(slope) above the line.
            highest = zTop + pastZ + reachAbove(nearMm) * (1 + kRelativeRounding) + kRoundingMm;
            if (low > -HUGE_VAL && highest < low)
                return false;
            pastMm = side ? std::fabs(dz) / 2 + 2 * kEdgeEndMm : kEdgeEndMm * L3 / std::fabs(dz);
            return true;
        }
        // The rim rests on the segment within 1e-6 along it of its ends.
        if (segMm > cp.m_dToolRad2 + 2 * kEdgeEndMm + kRoundingMm)
            return false;
        highest = zTop + kEdgeEndMm * std::fabs(dz) / l + kRoundingMm;
        if (low > -HUGE_VAL && highest < low)
            return false;
        pastMm = std::fabs(dz) / 2 + 2 * kEdgeEndMm + kEdgeEndMm * L3 / l;
        return true;
    }

    void takeVertex(std::size_t k)
    {
        const CellEntry& ce = cell.vertices[k];
        const auto* v = static_cast<const IofVertex*>(ce.item);
        if (v->x < x0 - R - kVertexBoxRoomMm || v->x > x1 + R + kVertexBoxRoomMm || v->y < y0 - R - kVertexBoxRoomMm ||
            v->y > y1 + R + kVertexBoxRoomMm)
            return;
        const double nearMm = std::max(0.0, nearest(v->x, v->y, v->x, v->y) - kRoundingMm);
        if (nearMm > R)
            return; // out of reach of every point
        const double highest = v->z + reachAbove(nearMm) + kRoundingMm;
        if (low > -HUGE_VAL && highest < low)
            return;
        tile.index.push_back(static_cast<std::uint32_t>(k));
        if (keys)
            tile.vertexKey.insert(tile.vertexKey.end(),
                                  {up(highest - o[2]), static_cast<float>(v->x - o[0]), static_cast<float>(v->y - o[1]),
                                   static_cast<float>(v->z - o[2])});
    }

    const IofContactPoint& cp;
    const Cell& cell;
    const Tile* const parent;
    const bool keys;
    Tile& tile;
    const double x0, y0, x1, y1;
    const double R, r, Rb;
    /// The parent's entries and its lists' ends.
    const std::uint32_t* const from;
    const std::uint32_t pf, pe, pv;
    /// The tile's height and the origin of its keys, once set.
    double low = -HUGE_VAL;
    const double* o = nullptr;
};

void IofContactPoint::MakeTile(const Cell& cell, const double rect[4], const Tile* parent, bool keys, Tile& tile) const
{
    TileMaker(*this, cell, rect, parent, keys, tile).run();
}
