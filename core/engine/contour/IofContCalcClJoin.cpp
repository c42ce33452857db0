// Joining the contour pieces traced block by block on the offset mesh into whole contours.
#include "core/engine/contour/IofContCalcCl.h"

#include "core/engine/IofContourLoops.h"
#include "core/engine/IofCutMeshModel.h"
#include "core/engine/IofElements.h"
#include "core/engine/IofHoPolyline.h"
#include "core/engine/IofMeshModel.h"
#include "core/engine/IofParallel.h"
#include "core/engine/IofTolerances.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

namespace {

/// mm: ends of contour pieces on a shared block border this close are one point, and the
/// pieces are chained there. Both blocks end their pieces on the same border points (the
/// refinement moves an end along the border only), so only rounding parts them.
constexpr double kPieceEndsMm = 0.0003;

// Two piece ends less than this apart close a chain on itself. A gap of exactly 1.0 still links
// two different chains, but a chain whose own ends are 1.0 apart counts as open.
constexpr double kGap = 1.0;
/// mm: the room of the knots' crossings (the boxes that may meet, a crossing at a segment's
/// end) and of a chain's end on the area's border. The polylines' merge distance, the same
/// value (ioftol::kPolylinePointMm): a twentieth of the tightest bound (0.002 mm), so no two
/// things a path keeps apart are taken for one, and far over the rounding of crossings.
constexpr double kJoinTolMm = 0.0001;
/// mm: how far past the middle of two crossings a point that untangles a loop is moved along
/// the bisector, first the nearer try, then the farther: a few times the tightest bound, so the
/// moved segments clear each other by more than the crossings' tolerance.
constexpr double kUntangleMm[2] = {0.005, 0.01};
// Marks a piece whose points went wholly into a joint. The value sits in borderRun, which
// otherwise holds small point counts, so it cannot be mistaken for a trim count.
constexpr int kConsumed = INT_MIN;

double distance(const IofPoint2d& a, const IofPoint2d& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

const IofPoint2d& firstPoint(const ContPieceInfo* p)
{
    return p->polyline->m_pPoints[0];
}
const IofPoint2d& lastPoint(const ContPieceInfo* p)
{
    return p->polyline->m_pPoints[p->polyline->m_nCount - 1];
}
int count(const ContPieceInfo* p)
{
    return p->polyline->m_nCount;
}
bool consumed(const ContPieceInfo* p)
{
    return p->borderRun[0] == kConsumed;
}
void consume(ContPieceInfo* p)
{
    p->borderRun[0] = p->borderRun[1] = kConsumed;
}

// Keeps `n` points of a polyline from index `from`.
void keepPoints(IofHoPolyline& poly, int from, int n)
{
    // The ranges may overlap. std::copy allows this because the destination starts before the
    // source, which `from > 0` ensures. The storage is not shrunk, just the count, and n = 0
    // leaves an empty polyline.
    if (from > 0 && n > 0)
        std::copy(poly.m_pPoints + from, poly.m_pPoints + from + n, poly.m_pPoints);
    poly.m_nCount = n;
    poly.UpdateBox();
}

// The side of a block that an end kind touches, in x and in y (-1, 0, 1).
void sides(int kind, int& sx, int& sy)
{
    // Kinds of magnitude 1 and 2 touch a single side, so one axis stays 0. Magnitudes 3 and 4 are
    // corners and set both axes. For example, -3 is the corner at low x and high y.
    switch (kind) {
    case -1:
        sx = -1;
        sy = 0;
        break;
    case 1:
        sx = 1;
        sy = 0;
        break;
    case -2:
        sx = 0;
        sy = -1;
        break;
    case 2:
        sx = 0;
        sy = 1;
        break;
    case -4:
        sx = -1;
        sy = -1;
        break;
    case -3:
        sx = -1;
        sy = 1;
        break;
    case 4:
        sx = 1;
        sy = -1;
        break;
    case 3:
        sx = 1;
        sy = 1;
        break;
    // Kind 0 touches no side, so such an end can face nothing in another block.
    default:
        sx = sy = 0;
        break;
    }
}

// An end of kind a in block (c, r) can meet a start of kind b in block (ec, er) when, along
// every axis in which the blocks differ, the two ends lie on facing sides.
bool facing(int a, int c, int r, int b, int ec, int er)
{
    // For example, an end of kind 1 in block (2, 5) and a start of kind -1 in block (3, 5) give ax
    // = 1 and bx = -1. The columns differ and the sides face, the rows are equal so y is not
    // tested, and the result is true. A start of kind 2 there has bx = 0 and is refused.
    int ax = 0, ay = 0, bx = 0, by = 0;
    sides(a, ax, ay);
    sides(b, bx, by);
    if (ec != c && (ax == 0 || bx != -ax))
        return false;
    if (er != r && (ay == 0 || by != -ay))
        return false;
    return true;
}

IofHoLine segment(const IofPoint2d* p, int i)
{
    return IofHoLine(p[i], p[i + 1], 0.0);
}

bool boxesOverlap(const IofPoint2d* p, int i, int k)
{
    auto lo = [](double a, double b) { return std::min(a, b); };
    auto hi = [](double a, double b) { return std::max(a, b); };
    // A cheap rejection ahead of the exact crossing test. The boxes are widened by the tolerance
    // that test also uses, so a touch at a segment's end is not lost here.
    return lo(p[i].x, p[i + 1].x) <= hi(p[k].x, p[k + 1].x) + kJoinTolMm &&
           lo(p[k].x, p[k + 1].x) <= hi(p[i].x, p[i + 1].x) + kJoinTolMm &&
           lo(p[i].y, p[i + 1].y) <= hi(p[k].y, p[k + 1].y) + kJoinTolMm &&
           lo(p[k].y, p[k + 1].y) <= hi(p[i].y, p[i + 1].y) + kJoinTolMm;
}

IofPoint2d unit(const IofPoint2d& a, const IofPoint2d& b)
{
    IofPoint2d d{b.x - a.x, b.y - a.y};
    const double l = std::hypot(d.x, d.y);
    // A vector too short to have a reliable direction is returned unscaled instead of being
    // divided by a length near zero. In removeKnots this leaves the moved vertex practically at
    // the middle of the crossings when both segments run the same way.
    if (l > ioftol::kUnitLengthMm) {
        d.x /= l;
        d.y /= l;
    }
    return d;
}

// Removes small knots: where segment k crosses a later segment i and its successor g crosses i
// or the segment before i, the vertex between k and g moves to the middle of the two crossings.
void removeKnots(std::vector<IofPoint2d>& pts)
{
    // m is the number of segments, so `pts` must not be empty. In a closed polyline the first
    // point is stored again as point m.
    const int m = static_cast<int>(pts.size()) - 1;
    const bool closed = std::fabs(pts[0].x - pts[m].x) < ioftol::kPolylinePointMm &&
                        std::fabs(pts[0].y - pts[m].y) < ioftol::kPolylinePointMm;
    // Crossings are tested on this copy while the moves are written to `pts`. A vertex already
    // moved therefore never influences a later test, and the grid stays valid for the whole scan.
    const std::vector<IofPoint2d> orig = pts; // the segments are built once
    const IofPoint2d* p = orig.data();
    // Only segments whose boxes meet can cross: they are found in a grid, in ascending order
    // as a scan over all would meet them.
    const IofSegmentGrid grid(p, static_cast<std::size_t>(m), kJoinTolMm);
    std::vector<std::size_t> near;
    for (int k = 0; k < m; ++k) {
        // The last segment of an open polyline has no successor, so there is no vertex after it
        // that could be moved.
        if (!closed && k == m - 1)
            break;
        // The neighbours wrap round in a closed polyline and are -1 where an open one ends. With m
        // = 6 and k = 5 in a closed polyline, g is 0, prev is 4 and after is 1.
        const int g = (k + 1) % m;
        const int prev = k > 0 ? k - 1 : (closed ? m - 1 : -1);
        const int after = (!closed && g == m - 1) ? -1 : (g + 1) % m;
        bool moved = false;
        grid.Near(static_cast<std::size_t>(k), near);
        for (std::size_t at = 0; at < near.size() && !moved; ++at) {
            const int i = static_cast<int>(near[at]);
            // Segments next to k share a vertex with it and would be reported as crossing it at
            // that vertex.
            if (i == prev || i == k || i == g || !boxesOverlap(p, i, k))
                continue;
            IofPoint2d x1;
            if (IofCutMeshModel::IntersectSegments2d(segment(p, k), segment(p, i), x1, true, kJoinTolMm) != 1)
                continue;
            const int before = i > 0 ? i - 1 : (closed ? m - 1 : -1);
            // The index t picks the segment tested against g and also the distance of the move:
            // 0.005 for the segment before i, 0.01 for i itself.
            const int candidates[2] = {before, i};
            for (int t = 0; t < 2 && !moved; ++t) {
                const int G = candidates[t];
                if (G < 0 || G == after)
                    continue;
                IofPoint2d x2;
                if (IofCutMeshModel::IntersectSegments2d(segment(p, g), segment(p, G), x2, true, kJoinTolMm) != 1)
                    continue;
                const IofPoint2d ug = unit(p[g], p[g + 1]);
                const IofPoint2d uk = unit(p[k], p[k + 1]);
                // The difference of the directions points into the bend at vertex g, back across
                // the crossed segment. With k from (0, 0) to (1, 1), g from (1, 1) to (2, 0) and i
                // along y = 0.5, the crossings are (0.5, 0.5) and (1.5, 0.5) and d is (0, -1). The
                // vertex moves from (1, 1) to (1, 0.49), so the path no longer reaches over i.
                const IofPoint2d d = unit({0, 0}, {ug.x - uk.x, ug.y - uk.y});
                const IofPoint2d to{(x1.x + x2.x) / 2 + kUntangleMm[t] * d.x, (x1.y + x2.y) / 2 + kUntangleMm[t] * d.y};
                pts[static_cast<std::size_t>(g)] = to;
                // Vertex 0 is stored twice in a closed polyline. Moving one copy alone would open
                // the contour.
                if (closed && g == 0)
                    pts[static_cast<std::size_t>(m)] = to;
                moved = true;
            }
        }
        // Segment g starts at the vertex just moved, so its original course, which the tests read,
        // no longer holds and it is not taken as the next k.
        if (moved)
            ++k; // the scan goes on two segments further
    }
}

} // namespace

int IofContCalcCl::ConcatContour(IofCutMeshModel* cut, std::list<ContPieceInfo*>& pieces,
                                 std::list<IofHoPolyline*>& out)
{
    std::list<Chain> chains;
    const int status = JoinLevelPieces(cut, pieces, chains);
    // `cut` and its mesh are dereferenced here only after a status of 0, which JoinLevelPieces
    // does not return when either is null.
    return status != 0 ? status : ConcatChains(*cut->m_pMesh, chains, out);
}

int IofContCalcCl::JoinLevelPieces(IofCutMeshModel* cut, std::list<ContPieceInfo*>& pieces, std::list<Chain>& chains)
{
    if (pieces.empty() || !cut || !cut->m_pMesh) {
        m_log << "### IofContCalcCl::ConcatContour : status = -1\n";
        return -1;
    }
    const IofMeshModel& mesh = *cut->m_pMesh;
    if (RecovOrderContInfo(mesh.m_nBlockX, mesh.m_nBlockY, pieces, kPieceEndsMm, chains) != 0) {
        m_log << "### IofContCalcCl::ConcatContour : status = -2\n";
        // The chains hold plain pointers to pieces that `pieces` still owns, so clearing them
        // frees nothing. The polylines may already be trimmed at joints found before the failure.
        chains.clear();
        return -2;
    }
    // Every piece may have been dropped as too small: the level then has no contour, which is
    // no failure.
    if (!chains.empty() && JoinOrderContInfo(cut, chains) != 0) {
        m_log << "### IofContCalcCl::ConcatContour : status = -3\n";
        chains.clear();
        return -3;
    }
    // From here on nothing can fail, and ownership passes from `pieces` to the chains. Pieces in
    // no chain are those dropped as too small and those whose points went wholly into joints; they
    // must be deleted here because nothing else refers to them once the list is cleared.
    std::set<ContPieceInfo*> chained;
    for (const Chain& c : chains)
        chained.insert(c.begin(), c.end());
    for (ContPieceInfo* p : pieces)
        if (!chained.count(p))
            delete p;
    pieces.clear();
    return 0;
}

int IofContCalcCl::ConcatChains(const IofMeshModel& mesh, std::list<Chain>& chains, std::list<IofHoPolyline*>& out)
{
    double size = 0.05;
    if (mesh.m_nToolKind == 0) {
        const double r = mesh.m_dCornerRadius;
        // The width of a ball of radius r at the foot height h above its lowest point. With r = 5
        // and a height of, say, 0.01, it is 2 * sqrt(25 - 24.9001), about 0.63. The max with 0
        // keeps the root defined when h exceeds 2r.
        size = 2 * std::sqrt(std::max(r * r - (r - ioftol::kBallFootHeightMm) * (r - ioftol::kBallFootHeightMm), 0.0));
    } else {
        // A twentieth of the flat part's radius, but at least 0.05. A diameter of 10 with a corner
        // radius of 1 gives 0.05 * (5 - 1) = 0.2.
        size = std::max(0.05 * (mesh.m_dToolDiameter / 2 - mesh.m_dCornerRadius), 0.05);
    }
    const double x0 = mesh.m_box[0], y0 = mesh.m_box[1], x1 = mesh.m_box[3], y1 = mesh.m_box[4];
    auto onAreaBox = [&](const IofPoint2d& q) {
        return std::fabs(q.x - x0) < kJoinTolMm || std::fabs(q.x - x1) < kJoinTolMm ||
               std::fabs(q.y - y0) < kJoinTolMm || std::fabs(q.y - y1) < kJoinTolMm;
    };
    int status = 0;
    for (Chain& chain : chains) {
        // After a failure no further contour is built, but the loop runs on so that the pieces of
        // the remaining chains are still deleted. Contours already put into `out` stay there.
        IofHoPolyline* poly = status == 0 ? ConcatContourOnce(chain) : nullptr;
        if (poly) {
            bool keep = false;
            if (poly->IsClosed(ioftol::kPolylinePointMm)) {
                keep = IsPolylineWiderThan(poly, size);
            } else if (poly->m_nCount < 1) {
                m_log << "### IofContCalcCl::ConcatContour : status = -4\n";
                status = -4;
            } else {
                // An open contour is legitimate where the area's border cuts it, so both of its
                // ends must lie on a border line. Otherwise it is dropped without changing the
                // status.
                keep = onAreaBox(poly->m_pPoints[0]) && onAreaBox(poly->m_pPoints[poly->m_nCount - 1]);
            }
            if (keep)
                out.push_back(poly);
            else
                delete poly;
        }
        // This frees the traced pieces and the joint pieces alike. The contour has its own copy of
        // the points.
        for (ContPieceInfo* p : chain)
            delete p;
        chain.clear();
    }
    return status;
}

bool IofContCalcCl::JoinContPieces(ContPieceInfo* v, ContPieceInfo* e, double tol)
{
    const int a = v->kind[1];
    const int b = e->kind[0];
    if (a == 0 || b == 0)
        return false;
    // Two ends on plain sides meet only on opposite sides, such as 1 with -1. When a corner is
    // involved, the decision is left to facing(), which knows the two blocks.
    if (std::abs(a) <= 2 && std::abs(b) <= 2 && b != -a)
        return false;
    IofHoPolyline& pv = *v->polyline;
    IofHoPolyline& pe = *e->polyline;
    for (int k = 0; k < v->neighbourCount[1]; ++k) {
        const ContPieceInfo::Block& nb = v->neighbours[1][k];
        if (nb.column != e->column || nb.row != e->row)
            continue;
        if (!facing(a, v->column, v->row, b, e->column, e->row))
            continue;
        int matchV = -1;
        int matchE = -1;
        const int nv = pv.m_nCount;
        // Only the last borderRun points of v and the first borderRun points of e are compared.
        // The outer loop does not stop at a match, so the smallest matching index of v wins. If v
        // has 10 points and its points 9 and 8 equal e's points 0 and 1, the result is matchV = 8
        // and matchE = 1, and the doubled stretch is cut from both.
        for (int i = nv - 1; i >= 0 && i >= nv - v->borderRun[1]; --i) {
            for (int j = 0; j < pe.m_nCount && j < e->borderRun[0]; ++j) {
                if (std::fabs(pv.m_pPoints[i].x - pe.m_pPoints[j].x) < tol &&
                    std::fabs(pv.m_pPoints[i].y - pe.m_pPoints[j].y) < tol) {
                    matchV = i;
                    matchE = j;
                    break;
                }
            }
        }
        if (matchV < 0)
            continue;
        // Both pieces keep the shared point, which is why ConcatContourOnce leaves out the first
        // point of a following piece. A run of 1 records that a single border point remains at
        // this end. Nothing is trimmed unless a match was found.
        keepPoints(pv, 0, matchV + 1);
        keepPoints(pe, matchE, pe.m_nCount - matchE);
        v->borderRun[1] = 1;
        e->borderRun[0] = 1;
        return true;
    }
    return false;
}

bool IofContCalcCl::IsChainOnGridBorder(int nx, int ny, const Chain& chain)
{
    if (chain.empty())
        return false;
    // A piece passes only in a corner block of the grid, with its end on one of that block's outer
    // sides or its outer corner. An open chain ending elsewhere on the outer border goes through
    // the gap search, and comes out still open if no other end is near.
    auto passes = [&](const ContPieceInfo* p, int kind) {
        const int c = p->column, r = p->row;
        if (c == 0 && r == 0 && (kind == -4 || kind == -2 || kind == -1))
            return true;
        if (c == nx - 1 && r == 0 && (kind == 4 || kind == -2 || kind == 1))
            return true;
        if (c == nx - 1 && r == ny - 1 && (kind == 3 || kind == 2 || kind == 1))
            return true;
        return c == 0 && r == ny - 1 && (kind == -3 || kind == 2 || kind == -1);
    };
    return passes(chain.front(), chain.front()->kind[0]) && passes(chain.back(), chain.back()->kind[1]);
}

int IofContCalcCl::RecovOrderContInfo(int nx, int ny, const std::list<ContPieceInfo*>& pieces, double tol,
                                      std::list<Chain>& chains)
{
    std::list<ContPieceInfo*> work;
    for (ContPieceInfo* p : pieces) {
        // A start of kind 0 lies on no block side: the piece is a contour by itself and needs no
        // partner.
        if (p->kind[0] == 0)
            chains.push_back(Chain{p});
        else
            work.push_back(p);
    }
    std::list<Chain> pending;
    while (!work.empty()) {
        Chain chain{work.front()};
        work.pop_front();
        // The tail changes with each piece added, so the search starts again from the front of
        // `work`. Leaving the inner loop right after the erase keeps the erased iterator from
        // being used.
        for (bool found = true; found;) {
            found = false;
            for (auto it = work.begin(); it != work.end(); ++it) {
                if (JoinContPieces(chain.back(), *it, tol)) {
                    // joinMark tells how a piece goes on to the next one: 0 not at all, 1 through
                    // a shared point, 2 across a gap. On the last piece of a chain it refers to
                    // the first piece, so a non-zero value there means the chain is closed.
                    chain.back()->joinMark = 1;
                    chain.push_back(*it);
                    work.erase(it);
                    found = true;
                    break;
                }
            }
        }
        // Closing is tried before growing at the start, since a closed chain has no free start
        // left to extend.
        if (JoinContPieces(chain.back(), chain.front(), tol)) {
            chain.back()->joinMark = 1;
            chains.push_back(std::move(chain));
            continue;
        }
        for (bool found = true; found;) {
            found = false;
            for (auto it = work.begin(); it != work.end(); ++it) {
                if (JoinContPieces(*it, chain.front(), tol)) {
                    (*it)->joinMark = 1;
                    chain.push_front(*it);
                    work.erase(it);
                    found = true;
                    break;
                }
            }
        }
        if (IsChainOnGridBorder(nx, ny, chain))
            chains.push_back(std::move(chain));
        else
            pending.push_back(std::move(chain));
    }
    if (!pending.empty() && RecoverOrderContInfo(pending, chains) != 0) {
        m_log << "### IofContCalcCl::RecovOrderContInfo : status = -1\n";
        return -1;
    }
    return 0;
}

int IofContCalcCl::RecoverOrderContInfo(std::list<Chain>& pending, std::list<Chain>& chains)
{
    while (!pending.empty()) {
        Chain c = std::move(pending.front());
        pending.pop_front();
        const double d = distance(lastPoint(c.back()), firstPoint(c.front()));
        if (d < kGap) {
            if (c.size() == 1 && count(c.front()) < 4)
                continue; // too small to be a contour; freed with the unchained pieces
            c.back()->joinMark = 2;
            chains.push_back(std::move(c));
            continue;
        }
        std::list<Chain> w;
        w.push_back(std::move(c));
        const int end = GetRecoverContInfo(true, pending, w);
        if (end < 0) {
            m_log << "### IofContCalcCl::RecoverOrderContInfo : status = -1\n";
            return -1;
        }
        if (end == 1) {
            // Growing at the end stopped because no pending chain starts within kGap of it. A
            // chain added at the start therefore cannot close the whole, and any result other than
            // 1 is a failure.
            if (GetRecoverContInfo(false, pending, w) != 1) {
                m_log << "### IofContCalcCl::RecoverOrderContInfo : status = -2\n";
                return -2;
            }
            // For w = A, B, C the base is C, then B and A are inserted before it, which restores
            // the order A, B, C. A and B get mark 2 at their ends while C keeps 0, so the chain
            // stays open.
            Chain base = std::move(w.back());
            w.pop_back();
            for (auto it = w.rbegin(); it != w.rend(); ++it) {
                it->back()->joinMark = 2;
                base.insert(base.begin(), it->begin(), it->end());
            }
            chains.push_back(std::move(base));
        } else {
            // Here the last chain is marked as well: with A, B, C all three ends get mark 2, and
            // the mark on C stands for the gap back to A.
            Chain base = std::move(w.front());
            w.pop_front();
            base.back()->joinMark = 2;
            for (Chain& other : w) {
                other.back()->joinMark = 2;
                base.insert(base.end(), other.begin(), other.end());
            }
            chains.push_back(std::move(base));
        }
    }
    return 0;
}

int IofContCalcCl::GetRecoverContInfo(bool atEnd, std::list<Chain>& pending, std::list<Chain>& work)
{
    if (work.empty()) {
        m_log << "### IofContCalcCl::GetRecoverContInfo : status = -1\n";
        return -1;
    }
    IofPoint2d target = atEnd ? lastPoint(work.front().back()) : firstPoint(work.front().front());
    while (!pending.empty()) {
        // Starting above kGap means that `nearest` is dereferenced below only when a chain was
        // really found.
        double best = 1e9;
        auto nearest = pending.end();
        for (auto it = pending.begin(); it != pending.end(); ++it) {
            const IofPoint2d& q = atEnd ? firstPoint(it->front()) : lastPoint(it->back());
            const double d = distance(q, target);
            if (d < best) {
                best = d;
                nearest = it;
            }
        }
        if (best > kGap)
            break;
        // The new target must be read before the chain is moved into `work`, which leaves the
        // pending entry without its pieces.
        target = atEnd ? lastPoint(nearest->back()) : firstPoint(nearest->front());
        if (atEnd)
            work.push_back(std::move(*nearest));
        else
            work.push_front(std::move(*nearest));
        pending.erase(nearest);
    }
    return distance(lastPoint(work.back().back()), firstPoint(work.front().front())) >= kGap ? 1 : 0;
}

int IofContCalcCl::RefineJoint(IofCutMeshModel* cut, IofHoPolyline* joint)
{
    return cut->SetContDetailPoint(joint, true);
}

void IofContCalcCl::ConcatLevels(IofCutMeshModel* cut, std::vector<std::list<ContPieceInfo*>>& pieces,
                                 const std::vector<int>& levels, int threads,
                                 std::vector<std::list<IofHoPolyline*>>& out, std::vector<int>& statuses,
                                 const std::function<void(int level)>& after)
{
    // `statuses` and `chains` go by the position j, whereas `pieces` and `out` go by the level
    // number levels[j]. `out` is not resized here, so it must already have an entry for each level
    // asked for.
    const int count = static_cast<int>(levels.size());
    statuses.assign(levels.size(), 0);
    // The joints are refined on the contact model one after the other, each on a region of
    // its own that it registers: the chains of the levels are made in turn here.
    std::vector<std::list<Chain>> chains(levels.size());
    for (int j = 0; j < count; ++j) {
        const auto k = static_cast<std::size_t>(levels[static_cast<std::size_t>(j)]);
        // A level that failed keeps its pieces in its list, for the caller to free, and has
        // no chains.
        statuses[static_cast<std::size_t>(j)] = JoinLevelPieces(cut, pieces[k], chains[static_cast<std::size_t>(j)]);
    }
    // Each level's chains then become its contours on their own, on all cores.
    IofParallelFor(threads, count, 1, [&](int begin, int end) {
        // A range writes only to the entries of its own levels, so no locking is needed for them.
        // `after` may run for several levels at the same time and has to allow for that.
        for (int j = begin; j < end; ++j) {
            const auto k = static_cast<std::size_t>(levels[static_cast<std::size_t>(j)]);
            int& status = statuses[static_cast<std::size_t>(j)];
            if (status == 0)
                status = ConcatChains(*cut->m_pMesh, chains[static_cast<std::size_t>(j)], out[k]);
            if (status == 0 && after)
                after(static_cast<int>(k));
        }
    });
}

int IofContCalcCl::JoinOrderContInfo(IofCutMeshModel* cut, std::list<Chain>& chains)
{
    if (chains.empty()) {
        m_log << "### IofContCalcCl::JoinOrderContInfo : status = -1\n";
        return -1;
    }
    if (chains.front().empty()) {
        m_log << "### IofContCalcCl::JoinOrderContInfo : status = -2\n";
        return -2;
    }
    const double z = chains.front().front()->polyline->GetZ();
    // The joint pieces made so far, in the chains already rebuilt and in `order`: they belong
    // to no one else, so a failure frees them and empties the chains; the chained pieces stay
    // with the caller's list.
    std::vector<ContPieceInfo*> made;
    auto fail = [&](int status) {
        for (ContPieceInfo* p : made)
            delete p;
        chains.clear();
        return status;
    };
    for (Chain& chainList : chains) {
        std::vector<ContPieceInfo*> chain(chainList.begin(), chainList.end());
        const int size = static_cast<int>(chain.size());
        if (size == 0)
            continue;
        // A lone piece gets a joint only if it started on a block border, was joined to itself and
        // has more than 3 points. Otherwise its chain stays as it is.
        if (size == 1 && !(chain[0]->kind[0] != 0 && chain[0]->joinMark != 0 && count(chain[0]) > 3))
            continue;
        bool allShort = true;
        for (const ContPieceInfo* p : chain)
            allShort = allShort && count(p) <= 7;
        const bool closed = chain.back()->joinMark != 0;

        std::vector<ContPieceInfo*> order;
        int idx = 0;
        bool wrapped = false;
        while (idx < size && !wrapped) {
            ContPieceInfo* h = chain[static_cast<std::size_t>(idx)];
            if (h->joinMark == 0)
                break;
            // In a closed chain a joint should begin at a piece of at least 8 points; short ones
            // passed over here are taken up when the last joint wraps round. With counts 3, 12, 9
            // the joints run from the 12 to the 9, then from the 9 through the 3 to the 12. If all
            // are short, only the first is passed over.
            if (count(h) < 8 && closed && (!allShort || idx == 0)) {
                ++idx;
                continue;
            }
            auto joint = std::make_unique<IofHoPolyline>(z, 20);
            auto append = [&](const IofPoint2d* pts, int from, int to) {
                for (int i = from; i < to; ++i) {
                    const bool repeat =
                        joint->m_nCount > 0 &&
                        std::fabs(joint->m_pPoints[joint->m_nCount - 1].x - pts[i].x) < ioftol::kPolylinePointMm &&
                        std::fabs(joint->m_pPoints[joint->m_nCount - 1].y - pts[i].y) < ioftol::kPolylinePointMm;
                    if (!repeat)
                        joint->AddPoint(pts[i], false, 0.0);
                }
            };
            const int nh = count(h);
            bool hConsumed = false;
            if (nh >= 8) {
                // Eight points are enough to give four to the joint at each end without overlap.
                // The last point is left out after a shared-point join, as the next piece begins
                // with it, but kept across a gap, where the two ends differ.
                append(h->polyline->m_pPoints, nh - 4, h->joinMark == 2 ? nh : nh - 1);
                h->borderRun[1] = 4;
            } else {
                append(h->polyline->m_pPoints, 0, h->joinMark == 2 ? nh : nh - 1);
                consume(h);
                hConsumed = true;
            }
            int gi = idx;
            ContPieceInfo* g = nullptr;
            // Short pieces are swallowed whole until a long one, or the end of the chain, finishes
            // the joint. The guard bounds the walk to a little over one round.
            for (int guard = 0; guard <= size; ++guard) {
                gi = gi + 1;
                if (gi == size) {
                    gi = 0;
                    wrapped = true;
                }
                g = chain[static_cast<std::size_t>(gi)];
                const int ng = count(g);
                if (ng >= 8) {
                    append(g->polyline->m_pPoints, 0, 4);
                    g->borderRun[0] = 4;
                    break;
                }
                // When all pieces are short, the joint becomes the whole contour. The piece
                // reached on wrapping then keeps its last point, because that point closes the
                // joint on its start.
                const bool dropLast = g->joinMark != 0 && !(allShort && wrapped);
                append(g->polyline->m_pPoints, 0, dropLast ? ng - 1 : ng);
                consume(g);
                if (!((!allShort || !wrapped) && g->joinMark != 0))
                    break;
            }
            joint->UpdateBox();
            if (RefineJoint(cut, joint.get()) != 0) {
                m_log << "### IofContCalcCl::JoinOrderContInfo : status = -1\n";
                return fail(-1);
            }
            if (CrankSmoothing(joint.get(), cut->m_pMesh) != 0) {
                m_log << "### UofContour::SmoothContPolyline : status = -1\n";
                m_log << "### IofContCalcCl::JoinOrderContInfo : status = -2\n";
                return fail(-2);
            }
            if (CrankSmoothing(joint.get()) != 0) {
                m_log << "### UofContour::SmoothContPolyline : status = -2\n";
                m_log << "### IofContCalcCl::JoinOrderContInfo : status = -2\n";
                return fail(-2);
            }
            // The piece is held by `owned` until `made` has recorded it, so a throwing push_back
            // does not leak it. Its column stays -1, which later tells joint pieces from traced
            // ones.
            auto owned = std::make_unique<ContPieceInfo>();
            made.push_back(owned.get());
            ContPieceInfo* piece = owned.release();
            piece->polyline = joint.release();
            piece->borderRun[0] = piece->borderRun[1] = 1;
            piece->joinMark = 1;
            // The joint now bridges any gap after h, so h goes on to it through a shared point.
            h->joinMark = 1;
            if (!hConsumed && (order.empty() || order.back() != h))
                order.push_back(h);
            order.push_back(piece);
            // A long g at the front of `order` is the piece the first joint began with. Adding it
            // again would put it into the closed chain twice.
            if (!consumed(g) && (order.empty() || order.front() != g))
                order.push_back(g);
            if (wrapped)
                break;
            idx = gi;
        }
        if (order.empty())
            continue;

        // Pieces whose points went wholly into joints leave the chain; they are freed with the
        // other unchained pieces.
        Chain rebuilt;
        for (ContPieceInfo* p : order) {
            if (p->column >= 0) {
                // Trimming waits until all joints of the chain are made, since they read the
                // untrimmed points and counts. Both runs must be at least 1. A piece of 12 points
                // with runs 4 and 4 keeps 12 + 2 - 8 = 6 points from index 3, that is 3 to 8, so
                // it shares one point with the joint on either side.
                const int n = count(p) + 2 - p->borderRun[0] - p->borderRun[1];
                if (n < 0) {
                    m_log << "### IofContCalcCl::JoinOrderContInfo : status =  -1\n";
                    return fail(-1);
                }
                keepPoints(*p->polyline, p->borderRun[0] - 1, n);
                p->borderRun[0] = p->borderRun[1] = 1;
            }
            rebuilt.push_back(p);
        }
        chainList = std::move(rebuilt);
    }
    return 0;
}

IofHoPolyline* IofContCalcCl::ConcatContourOnce(const Chain& chain)
{
    if (chain.empty()) {
        m_log << "### IofContCalcCl::ConcatContourOnce : status = -1\n";
        return nullptr;
    }
    std::vector<IofPoint2d> pts;
    std::size_t summed = 0;
    const ContPieceInfo* current = nullptr;
    for (const ContPieceInfo* p : chain) {
        summed += static_cast<std::size_t>(count(p));
        if (!current) {
            pts.assign(p->polyline->m_pPoints, p->polyline->m_pPoints + count(p));
        } else {
            if (current->joinMark == 0)
                break;
            // The first point of a following piece repeats the last one of the piece before and is
            // skipped. The min keeps the range valid for a piece without points.
            pts.insert(pts.end(), p->polyline->m_pPoints + std::min(1, count(p)), p->polyline->m_pPoints + count(p));
        }
        current = p;
    }
    if (pts.size() > static_cast<std::size_t>(INT_MAX / 2)) {
        m_log << "### IofContCalcCl::ConcatContourOnce : status = -3\n";
        return nullptr;
    }
    if (pts.size() > 5)
        removeKnots(pts);
    const int capacity = static_cast<int>(std::max(summed, pts.size()));
    // The caller owns the new polyline. `summed` still counts the skipped shared points, so the
    // capacity covers all points, with room for at least 2.
    auto* poly = new IofHoPolyline(chain.front()->polyline->GetZ(), std::max(capacity, 2));
    for (const IofPoint2d& q : pts)
        poly->AddPoint(q, false, 0.0);
    poly->UpdateBox();
    return poly;
}
