// Detail vertices on the grid edges of a block mesh: where the tool-centre surface bends
// between two grid dots, candidate points on the edge get their exact heights, and those that
// lie noticeably below the straight model divide the edge. Points found on a line shared with
// a neighbouring block are handed to it, so that both meshes use the same vertices.
#include "core/engine/IofContactPoint.h"
#include "core/engine/IofMeshModel.h"
#include "core/engine/IofParallel.h"
#include "core/engine/IofTolerances.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>

namespace {

constexpr double kCos1 = 0.9998476951563913;
constexpr double kCos3 = 0.9986295347545738;
constexpr double kCos5 = 0.9961946980917455;
constexpr double kCos10 = 0.984807753012208;
constexpr double kCos30 = 0.8660254037844386;
constexpr double kCos50 = 0.6427876096865394;
constexpr double kSin1 = 0.01745240643728351;
constexpr double kSin5 = 0.08715574274765818;
constexpr double kNoContact = -1e8;
// None: the cross product of two directions in a plane below which they are parallel and have no
// crossing (it would lie 1e14 times their offset away).
constexpr double kParallelCross = 1e-14;
// None: below this two nearly parallel directions' crossing is checked from the second line
// too, since rounding moves it along them.
constexpr double kNearParallelCross = 1e-10;
// None: a grid segment whose unit direction rises by less than this is flat (a rise of 0.0001
// mm a millimetre): only the rounding of equal heights stays under it.
constexpr double kFlatRise = 0.0001;
// mm: a candidate divides its edge only where it lies more than this under the straight model
// (the lines through the dots): half the tightest bound a path keeps (0.002 mm), so a bend the
// model already holds within it adds no vertex, and one a path could see always does.
constexpr double kUnderModelMm = 0.001;
// mm: a flat end's candidate beside a steep grid edge divides it while it lies no more than
// this over the dot's height next to it: a flat's contact stays at that height up to the
// wall, and a tenth of the tightest bound is far over the heights' rounding.
constexpr double kFlatOverDotMm = 0.0002;
// mm: the least distance along a grid edge between a concave corner's point and the edge's dots
// or another candidate: the tightest bound, below which a point adds nothing a path could see.
constexpr double kLeastSpacingMm = 0.002;

/// Whether a face on either side of edge `e` of block `b` lies off the level `levelFilter` asks
/// for: its detail is left then.
bool offLevel(const IofMeshBlock& b, const IofMeshEdge& e, int levelFilter)
{
    return (e.left != kIofNone && b.faces[e.left].Level() != levelFilter) ||
           (e.right != kIofNone && b.faces[e.right].Level() != levelFilter);
}

double along(const IofPoint3d& p, int axis)
{
    return axis == 0 ? p.x : p.y;
}

IofPoint3d shifted(const IofPoint3d& p, int axis, double d)
{
    IofPoint3d q = p;
    (axis == 0 ? q.x : q.y) += d;
    return q;
}

IofPoint3d unitOf(const IofPoint3d& a, const IofPoint3d& b)
{
    IofPoint3d d{b.x - a.x, b.y - a.y, b.z - a.z};
    const double len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (len >= ioftol::kUnitLengthMm)
        d = {d.x / len, d.y / len, d.z / len};
    return d;
}

double dot(const IofPoint3d& a, const IofPoint3d& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

int grade(double w)
{
    if (w > kCos3)
        return 3;
    if (w > kCos5)
        return 2;
    if (w > kCos10)
        return 1;
    if (w < -kCos3)
        return -3;
    if (w < -kCos5)
        return -2;
    if (w < -kCos10)
        return -1;
    return 0;
}

/// Height of the line through `from` with direction `u` at the axis position of `c`.
double lineZ(const IofPoint3d& from, const IofPoint3d& u, const IofPoint3d& c, int axis)
{
    return from.z + (along(c, axis) - along(from, axis)) * u.z / along(u, axis);
}

/// Candidates a grid edge takes at most.
constexpr std::size_t kMostEdgeCandidates = 20;

/// Appends to `out` the candidates `points` (n of them, in order along the grid edge with the
/// frame q, u, g) that divide the edge: those where the line through the kept ones bends
/// enough, with those beside a flat next to a steep edge laid onto the flat's height.
void dividingPoints(const IofPoint3d q[4], const IofPoint3d u[3], const int g[3], int n, const IofPoint3d* points,
                    std::vector<IofPoint3d>& out)
{
    const bool steep = g[1] != 0;
    const bool flatBefore = std::fabs(u[0].z) < kFlatRise;
    const bool flatAfter = std::fabs(u[2].z) < kFlatRise;
    const double tau = steep ? kCos1 : kCos3;
    const std::size_t first = out.size();
    if (n == 1) {
        out.push_back(points[0]);
    } else {
        for (int i = 0; i < n; ++i) {
            const IofPoint3d& p = points[i];
            const bool none = out.size() == first;
            const IofPoint3d& prev = none ? q[1] : out.back();
            const IofPoint3d& next = i + 1 < n ? points[i + 1] : q[2];
            const IofPoint3d din = unitOf(prev, p);
            IofPoint3d dout = unitOf(p, next);
            bool keep;
            if (steep && flatBefore && none) {
                keep = dot(dout, u[0]) < tau;
            } else {
                if (steep && flatAfter && i == n - 1)
                    dout = u[2];
                keep = dot(din, dout) < tau;
            }
            if (keep)
                out.push_back(p);
        }
    }
    if (steep && (flatBefore || flatAfter)) {
        const int axis = std::fabs(q[2].x - q[1].x) > std::fabs(q[2].y - q[1].y) ? 0 : 1;
        const auto slope = [axis](const IofPoint3d& p, const IofPoint3d& from) {
            const double d = std::fabs(along(p, axis) - along(from, axis));
            return d > 0 ? std::fabs(p.z - from.z) / d : HUGE_VAL;
        };
        for (std::size_t k = first; k < out.size(); ++k) {
            IofPoint3d& p = out[k];
            if (flatBefore && slope(p, q[1]) < kSin5)
                p.z = q[1].z;
            if (flatAfter && slope(p, q[2]) < kSin5)
                p.z = q[2].z;
        }
    }
}

} // namespace

// The candidates' exact heights are the work: they are found for every grid edge at once, with
// the points that divide each edge, and the edges are then divided in their order. Finding
// changes nothing, and dividing an edge changes nothing another edge's candidates depend on: the
// grid heights and vertices stay, and a face whose kind a division clears keeps the level it is
// looked at by (0 with cell faces; without, it leaves the level and its later edges are passed
// over here as they would be one by one). The pass in order visits only the edges that may
// change the mesh: those with detail and the block's border edges. It decides which edges are
// divided and where their pieces go; the pieces are then written on all cores, each edge's where
// the pass in order would have put them. Failures are found again one by one, so the log tells
// the first as it always has.
class IofMeshModel::DetailVertices {
public:
    explicit DetailVertices(IofMeshModel& model) :
        owner(model), b(*model.m_pActive), levelFilter(model.m_bCellFaces ? 0 : model.m_nLevelCount)
    {
    }

    int run()
    {
        findFirstPieced();
        findDetail();
        reserveRoom();
        // An edge that fails, or whose detail is found again, sends the block back to the pass
        // one by one, the pass in order's clears undone.
        const bool planned = owner.m_bCellFaces ? planOnCores() : planInOrder();
        if (planned) {
            if (const int status = handOn(); status != 0)
                return status;
            writeSplits();
            freeRuns();
            return 0;
        }
        undoClears();
        return divideOneByOne();
    }

private:
    struct Visit {
        IofMeshIndex edge;
        /// GetEdgeDetail's status; with 0, whether it kept candidates.
        int status;
        bool detail;
        /// The candidates were more than an edge takes: they are divided (and refused) in order.
        bool many;
        /// The dividing points (or with `many` the candidates, or on a border edge the points
        /// the neighbouring block left) in the run's list.
        std::uint32_t first, count;
        /// On a border edge GetBlkBndCntPnt's status (0 points left by the neighbour, 1 none),
        /// -2 on an edge of no face; 1 elsewhere.
        int store;
    };
    struct Run {
        std::vector<Visit> visits;
        std::vector<IofPoint3d> points;
    };
    struct Split {
        IofMeshIndex edge;
        int count;
        const IofPoint3d* points;
        /// The places of its first vertex and first piece past the lists' ends.
        std::size_t at;
        /// Its points may go to the neighbouring block too.
        bool handOn;
    };
    // The edges with detail lie together (along walls and creases): short runs spread them over
    // the cores, where a few long runs of them ended the search on one or two.
    static constexpr int kRun = 512;

    /// The grid edges come first, up to the first edge with pieces: looked for in runs on all
    /// cores (a large block's edges took a millisecond's pass on one), each run passed over once
    /// an earlier one has found it.
    void findFirstPieced()
    {
        const auto edgeCount = static_cast<IofMeshIndex>(b.edges.size());
        constexpr IofMeshIndex kGridRun = 65536;
        const int gridRuns = static_cast<int>((edgeCount + kGridRun - 1) / kGridRun);
        std::atomic<IofMeshIndex> firstPieced{edgeCount};
        IofParallelFor(IofThreadCount(owner.m_nThreads, gridRuns), gridRuns, 1, [&](int r0, int r1) {
            for (auto r = static_cast<IofMeshIndex>(r0); r < static_cast<IofMeshIndex>(r1); ++r) {
                const IofMeshIndex e0 = r * kGridRun, e1 = std::min(edgeCount, e0 + kGridRun);
                IofMeshIndex seen = firstPieced.load(std::memory_order_relaxed);
                if (seen <= e0)
                    return;
                IofMeshIndex e = e0;
                while (e < e1 && b.edges[e].pieces == 0)
                    ++e;
                while (e < e1 && e < seen && !firstPieced.compare_exchange_weak(seen, e, std::memory_order_relaxed)) { }
            }
        });
        grid = firstPieced.load(std::memory_order_relaxed);
    }

    /// Each grid edge's candidates and dividing points, and each border edge's points the
    /// neighbouring block left, in runs on all cores; the logs stay quiet meanwhile.
    void findDetail()
    {
        runs = static_cast<int>((grid + kRun - 1) / kRun);
        found.resize(static_cast<std::size_t>(runs));
        IofLogFile* const ownLog = owner.m_log.Get();
        IofLogFile* const contactLog = owner.m_pContact ? owner.m_pContact->m_log.Get() : nullptr;
        owner.m_log.Attach(nullptr);
        if (owner.m_pContact)
            owner.m_pContact->m_log.Attach(nullptr);
        IofParallelFor(IofThreadCount(owner.m_nThreads, runs), runs, 1, [&](int r0, int r1) {
            std::vector<IofPoint3d> border, kept;
            EdgeFrame frame;
            for (int r = r0; r < r1; ++r) {
                Run& run = found[static_cast<std::size_t>(r)];
                for (IofMeshIndex ei = static_cast<IofMeshIndex>(r) * kRun;
                     ei < std::min<IofMeshIndex>(grid, static_cast<IofMeshIndex>(r + 1) * kRun); ++ei) {
                    const IofMeshEdge& e = b.edges[ei];
                    const bool onBorder = e.left == kIofNone || e.right == kIofNone;
                    Visit visit{ei, 0, false, false, 0, 0, 1};
                    if (owner.WantsEdgeDetail(ei, levelFilter, border)) {
                        visit.status = owner.GetEdgeDetail(ei, frame, kept);
                        visit.detail = visit.status != 0 || !kept.empty();
                    }
                    if (!visit.detail && !onBorder)
                        continue; // straight enough
                    visit.first = static_cast<std::uint32_t>(run.points.size());
                    if (e.left == kIofNone && e.right == kIofNone)
                        visit.store = -2;
                    else if (onBorder)
                        visit.store = owner.GetBlkBndCntPnt(ei, border);
                    if (visit.store == 0)
                        run.points.insert(run.points.end(), border.begin(), border.end());
                    if (visit.status == 0 && visit.detail) {
                        visit.many = kept.size() > kMostEdgeCandidates;
                        if (visit.many)
                            run.points.insert(run.points.end(), kept.begin(), kept.end());
                        else
                            dividingPoints(frame.q, frame.u, frame.g, static_cast<int>(kept.size()), kept.data(),
                                           run.points);
                    }
                    visit.count = static_cast<std::uint32_t>(run.points.size() - visit.first);
                    run.visits.push_back(visit);
                }
            }
        });
        owner.m_log.Attach(ownLog);
        if (owner.m_pContact)
            owner.m_pContact->m_log.Attach(contactLog);
    }

    /// Room for the pieces: each dividing point, and each point a neighbouring block left on a
    /// shared line (the runs hold both), makes at most one vertex and one edge; lists grown piece
    /// by piece would be copied again and again, and a list that has to move is copied on all
    /// cores.
    void reserveRoom()
    {
        std::size_t pieces = 0;
        for (const Run& run : found)
            pieces += run.points.size();
        IofReserveOnCores(b.edges, b.edges.size() + pieces, owner.m_nThreads);
        IofReserveOnCores(b.vertices, b.vertices.size() + pieces, owner.m_nThreads);
    }

    /// A division clears the kind of a square (kinds 1 and 2) on either side of the edge.
    bool clearsKind(IofMeshIndex face) const
    {
        return face != kIofNone && (b.faces[face].Kind() == 1 || b.faces[face].Kind() == 2);
    }

    /// Plans one run's visits as the pass in order takes them: its divisions placed from `added`
    /// on, `clear(face)` for each kind a division clears; false where the block goes one by one.
    template <class Splits, class Clear> bool planRun(const Run& run, Splits& out, std::size_t& added, Clear&& clear)
    {
        for (const Visit& visit : run.visits) {
            const IofMeshEdge& e = b.edges[visit.edge];
            const IofPoint3d* points = run.points.data() + visit.first;
            const auto count = static_cast<int>(visit.count);
            if (visit.store < 0)
                return false;
            if (visit.store == 0) {
                if (count > 0)
                    out.push_back({visit.edge, count, points, std::exchange(added, added + count), false});
                continue;
            }
            if (offLevel(b, e, levelFilter))
                continue;
            if (!visit.detail)
                continue; // straight enough
            if (visit.status != 0 || visit.many)
                return false;
            for (IofMeshIndex face : {e.left, e.right})
                if (clearsKind(face))
                    clear(face);
            // Only a border edge's points may go to a neighbour (a grid edge has a direction).
            const bool onBorder = e.left == kIofNone || e.right == kIofNone;
            if (count > 0)
                out.push_back({visit.edge, count, points, std::exchange(added, added + count), onBorder});
        }
        return true;
    }

    /// With cell faces a cleared face keeps the level it is looked at by, so no edge's check
    /// depends on the divisions before it: the runs are planned on all cores, each from its own
    /// start, then placed one after the other, and the kinds are cleared at the end. False where
    /// the block goes one by one.
    bool planOnCores()
    {
        struct Plan {
            std::vector<Split> splits;
            std::vector<IofMeshIndex> clears;
            std::size_t added = 0;
            bool inOrder = true;
        };
        std::vector<Plan> plans(found.size());
        IofParallelFor(IofThreadCount(owner.m_nThreads, runs), runs, 1, [&](int r0, int r1) {
            for (auto r = static_cast<std::size_t>(r0); r < static_cast<std::size_t>(r1); ++r) {
                Plan& plan = plans[r];
                plan.inOrder = planRun(found[r], plan.splits, plan.added,
                                       [&plan](IofMeshIndex face) { plan.clears.push_back(face); });
            }
        });
        if (!std::all_of(plans.begin(), plans.end(), [](const Plan& plan) { return plan.inOrder; }))
            return false;
        // Each plan's place among the splits and the pieces follows from the plans before it:
        // they are placed at once. A face may be cleared by two plans, to the same kind.
        std::vector<std::size_t> firstSplit(plans.size()), firstAdded(plans.size());
        std::size_t count = 0;
        for (std::size_t r = 0; r < plans.size(); ++r) {
            firstSplit[r] = count;
            firstAdded[r] = added;
            count += plans[r].splits.size();
            added += plans[r].added;
        }
        splits.resize(count);
        IofParallelFor(IofThreadCount(owner.m_nThreads, runs), runs, 1, [&](int r0, int r1) {
            for (auto r = static_cast<std::size_t>(r0); r < static_cast<std::size_t>(r1); ++r) {
                Plan& plan = plans[r];
                for (std::size_t k = 0; k < plan.splits.size(); ++k) {
                    Split split = plan.splits[k];
                    split.at += firstAdded[r];
                    splits[firstSplit[r] + k] = split;
                }
                for (IofMeshIndex face : plan.clears)
                    std::atomic_ref<std::uint8_t>(b.faces[face].kindLevel).store(0, std::memory_order_relaxed);
                // Let go here: the calling thread freed the plans' lists one by one.
                plan = Plan{};
            }
        });
        return true;
    }

    /// Without cell faces the runs are planned in order, the kinds cleared as the pass goes (the
    /// level checks of later edges see them) and kept to be undone. False where the block goes
    /// one by one.
    bool planInOrder()
    {
        for (const Run& run : found)
            if (!planRun(run, splits, added, [&](IofMeshIndex face) {
                    cleared.emplace_back(face, b.faces[face].kindLevel);
                    b.faces[face].kindLevel = 0;
                }))
                return false;
        return true;
    }

    /// The points of shared lines handed on in order, from each edge as it stands before its
    /// division: 0, or -11 (logged).
    int handOn()
    {
        for (const Split& split : splits)
            if (split.handOn && owner.SetBlkBndCntPnt(split.edge, split.count, split.points) != 0) {
                owner.m_log << "### IofMeshModel::DivideEdge : status = -3\n";
                owner.m_log << "### IofMeshModel::SetDetailVertex : status = -11\n";
                return -11;
            }
        return 0;
    }

    /// Every split's pieces written on all cores where the pass in order puts them.
    void writeSplits()
    {
        const std::size_t firstVertex = b.vertices.size(), firstPiece = b.edges.size();
        IofResizeUnmade(b.vertices, firstVertex + added);
        IofResizeUnmade(b.edges, firstPiece + added);
        constexpr int kSplits = 512;
        const int splitRuns = static_cast<int>((splits.size() + kSplits - 1) / kSplits);
        IofParallelFor(IofThreadCount(owner.m_nThreads, splitRuns), splitRuns, 1, [&](int r0, int r1) {
            for (std::size_t k = static_cast<std::size_t>(r0) * kSplits;
                 k < std::min(splits.size(), static_cast<std::size_t>(r1) * kSplits); ++k) {
                const Split& split = splits[k];
                owner.WriteSplit(split.edge, split.count, split.points,
                                 static_cast<IofMeshIndex>(firstVertex + split.at),
                                 static_cast<IofMeshIndex>(firstPiece + split.at));
            }
        });
    }

    /// The runs' lists, made on the threads that searched them, are let go on the cores too: on
    /// the calling thread, one by one, they took a stretch of every block.
    void freeRuns()
    {
        constexpr int kRunsFreed = 32;
        IofParallelFor(IofThreadCount(owner.m_nThreads, runs / kRunsFreed), runs, kRunsFreed, [&](int r0, int r1) {
            for (int r = r0; r < r1; ++r)
                found[static_cast<std::size_t>(r)] = Run{};
        });
    }

    /// The kinds the pass in order cleared, as they were.
    void undoClears()
    {
        for (auto it = cleared.rbegin(); it != cleared.rend(); ++it)
            b.faces[it->first].kindLevel = it->second;
    }

    /// The pass one by one over the visited edges, each divided as it comes and its detail found
    /// again where finding it failed: 0, or the first failure's status (logged).
    int divideOneByOne()
    {
        std::vector<IofPoint3d> border;
        EdgeFrame frame;
        for (const Run& run : found)
            for (const Visit& visit : run.visits) {
                const IofMeshIndex ei = visit.edge;
                const IofMeshEdge e = b.edges[ei];
                if (e.left == kIofNone && e.right == kIofNone) {
                    owner.m_log << "### IofMeshModel::SetDetailVertex : status = -2\n";
                    return -2;
                }
                if (e.left == kIofNone || e.right == kIofNone) {
                    const int status = owner.GetBlkBndCntPnt(ei, border);
                    if (status < 0) {
                        owner.m_log << "### IofMeshModel::SetDetailVertex : status = -4\n";
                        return -4;
                    }
                    if (status == 0) {
                        if (!border.empty() &&
                            owner.SplitEdge(ei, static_cast<int>(border.size()), border.data()) != 0) {
                            owner.m_log << "### IofMeshModel::SetDetailVertex : status = -3\n";
                            return -3;
                        }
                        continue;
                    }
                }
                if (offLevel(b, e, levelFilter))
                    continue;
                if (!visit.detail)
                    continue; // straight enough
                const IofPoint3d* points = run.points.data() + visit.first;
                int count = static_cast<int>(visit.count);
                bool divided = !visit.many;
                std::vector<IofPoint3d> again;
                if (visit.status != 0) {
                    const int status = owner.GetEdgeDetail(ei, frame, again);
                    if (status != 0)
                        return status;
                    if (again.empty())
                        continue;
                    points = again.data();
                    count = static_cast<int>(again.size());
                    divided = false;
                } else if (visit.many && owner.GetEdgeFrame(ei, frame) != 0) {
                    return -5;
                }
                for (IofMeshIndex face : {e.left, e.right})
                    if (clearsKind(face))
                        b.faces[face].kindLevel = 0;
                const int status = divided ? owner.SplitDividedEdge(ei, count, points)
                                           : owner.DivideEdge(ei, frame.q, frame.u, frame.g, count, points);
                if (status != 0) {
                    owner.m_log << "### IofMeshModel::SetDetailVertex : status = -11\n";
                    return -11;
                }
            }
        return 0;
    }

    IofMeshModel& owner;
    IofMeshBlock& b;
    const int levelFilter;
    /// The grid edges (up to the first with pieces), and the runs they are searched in.
    IofMeshIndex grid = 0;
    int runs = 0;
    std::vector<Run> found;
    /// Every split is written where it is placed: the list grows without a pass of zeros.
    std::vector<Split, IofUnsetAllocator<Split>> splits;
    /// The kinds the pass in order cleared, with what they were.
    std::vector<std::pair<IofMeshIndex, std::uint8_t>> cleared;
    /// The pieces the splits add.
    std::size_t added = 0;
};

int IofMeshModel::SetDetailVertex()
{
    IofMeshBlock& b = *m_pActive;
    if (!b.heights || !b.rowBorders || !b.colBorders) {
        m_log << "### IofMeshModel::SetDetailVertex : status = -1\n";
        return -1;
    }
    return DetailVertices(*this).run();
}

bool IofMeshModel::WantsEdgeDetail(IofMeshIndex edge, int levelFilter, std::vector<IofPoint3d>& border)
{
    const IofMeshBlock& b = *m_pActive;
    const IofMeshEdge& e = b.edges[edge];
    if (e.left == kIofNone && e.right == kIofNone)
        return false;
    if ((e.left == kIofNone || e.right == kIofNone) && GetBlkBndCntPnt(edge, border) != 1)
        return false;
    return !offLevel(b, e, levelFilter);
}

int IofMeshModel::GetEdgeFrame(IofMeshIndex edge, EdgeFrame& frame)
{
    const IofMeshBlock& b = *m_pActive;
    const IofMeshEdge& e = b.edges[edge];
    if (GetPreNextEdgePnt(edge, frame.q) != 0)
        return -5;
    const IofPoint3d* q = frame.q;
    frame.axis = b.vertices[e.start].row == b.vertices[e.end].row ? 0 : 1;
    IofPoint3d* u = frame.u;
    u[0] = unitOf(q[0], q[1]);
    u[1] = unitOf(q[1], q[2]);
    u[2] = unitOf(q[2], q[3]);
    int* g = frame.g;
    for (int k = 0; k < 3; ++k)
        g[k] = grade(u[k].z);
    if (u[0].z < -kCos30 && u[2].z > kCos30)
        for (int k = 0; k < 3; ++k)
            if (g[k] == 0)
                g[k] = u[k].z > kCos30 ? 1 : (u[k].z < -kCos30 ? -1 : 0);
    return 0;
}

int IofMeshModel::GetEdgeDetail(IofMeshIndex edge, EdgeFrame& frame, std::vector<IofPoint3d>& kept)
{
    kept.clear();
    if (GetEdgeFrame(edge, frame) != 0) {
        m_log << "### IofMeshModel::SetDetailVertex : status = -5\n";
        return -5;
    }
    const int axis = frame.axis;
    const IofPoint3d* q = frame.q;
    const IofPoint3d* u = frame.u;
    const int* g = frame.g;
    const auto turn = [axis](const IofPoint3d& a, const IofPoint3d& c) {
        return axis == 0 ? -(a.z * c.x - a.x * c.z) : (a.y * c.z - a.z * c.y);
    };
    const double t0 = turn(u[0], u[1]);
    const double t1 = turn(u[1], u[2]);
    if (std::fabs(t0) < kSin1 && std::fabs(t1) < kSin1 && dot(u[0], u[1]) > 0 && dot(u[1], u[2]) > 0)
        return 0;
    const double hi = g[1] != 0 ? kCos5 : kCos10;
    const double lo = g[1] != 0 ? kCos10 : kCos30;
    if (t0 > 0 && t1 > 0) {
        const double s = dot(u[0], u[2]);
        if (s > hi)
            return 0;
        if (GetDetailPntHeko(axis, q, u, g, s > lo, kept) != 0) {
            m_log << "### IofMeshModel::SetDetailVertex : status = -6\n";
            return -6;
        }
    } else if (t0 < 0 && t1 < 0) {
        const double s = dot(u[0], u[2]);
        if (s > hi)
            return 0;
        if (GetDetailPntTotu(axis, q, u, g, s > lo, kept) != 0) {
            m_log << "### IofMeshModel::SetDetailVertex : status = -7\n";
            return -7;
        }
    } else {
        const double s0 = dot(u[0], u[1]);
        const double s1 = dot(u[1], u[2]);
        if (s0 < hi && s1 < hi) {
            if (GetDetailPntOreSE(axis, q, u, g, t0 > 0, s0 > lo && s1 > lo, kept) != 0) {
                m_log << "### IofMeshModel::SetDetailVertex : status = -8\n";
                return -8;
            }
        } else if (s0 < hi) {
            if (GetDetailPntOreS(axis, q, u, g, t0 > 0, s0 > lo, kept) != 0) {
                m_log << "### IofMeshModel::SetDetailVertex : status = -9\n";
                return -9;
            }
        } else if (s1 < hi) {
            if (GetDetailPntOreE(axis, q, u, g, t1 > 0, s1 > lo, kept) != 0) {
                m_log << "### IofMeshModel::SetDetailVertex : status = -10\n";
                return -10;
            }
        }
    }
    return 0;
}

int IofMeshModel::GetPreNextEdgePnt(IofMeshIndex edge, IofPoint3d q[4])
{
    const IofMeshBlock& b = *m_pActive;
    const IofMeshVertex& s = b.vertices[b.edges[edge].start];
    const IofMeshVertex& t = b.vertices[b.edges[edge].end];
    if (s.col == kIofNoLine || s.row == kIofNoLine || t.col == kIofNoLine || t.row == kIofNoLine) {
        m_log << "### IofMeshModel::GetPreNextEdgePnt : status = -1\n";
        return -1;
    }
    const int dc = t.col - s.col;
    const int dr = t.row - s.row;
    q[0] = DotPoint(s.col - dc, s.row - dr);
    q[1] = GetVertexPoint(s);
    q[2] = GetVertexPoint(t);
    q[3] = DotPoint(t.col + dc, t.row + dr);
    return 0;
}

int IofMeshModel::DivideEdge(IofMeshIndex edge, const IofPoint3d q[4], const IofPoint3d u[3], const int g[3], int n,
                             const IofPoint3d* points)
{
    if (n > static_cast<int>(kMostEdgeCandidates)) {
        m_log << "### IofMeshModel::DivideEdge : status = -1\n";
        return -1;
    }
    std::vector<IofPoint3d> kept;
    dividingPoints(q, u, g, n, points, kept);
    return SplitDividedEdge(edge, static_cast<int>(kept.size()), kept.data());
}

int IofMeshModel::SplitDividedEdge(IofMeshIndex edge, int count, const IofPoint3d* points)
{
    if (count == 0)
        return 0;
    if (SplitEdge(edge, count, points) != 0) {
        m_log << "### IofMeshModel::DivideEdge : status = -2\n";
        return -2;
    }
    if (SetBlkBndCntPnt(edge, count, points) != 0) {
        m_log << "### IofMeshModel::DivideEdge : status = -3\n";
        return -3;
    }
    return 0;
}

int IofMeshModel::SplitEdge(IofMeshIndex edge, int n, const IofPoint3d* points)
{
    IofMeshBlock& b = *m_pActive;
    const std::size_t firstVertex = b.vertices.size(), firstPiece = b.edges.size();
    b.vertices.resize(firstVertex + static_cast<std::size_t>(n));
    b.edges.resize(firstPiece + static_cast<std::size_t>(n));
    WriteSplit(edge, n, points, static_cast<IofMeshIndex>(firstVertex), static_cast<IofMeshIndex>(firstPiece));
    return 0;
}

void IofMeshModel::WriteSplit(IofMeshIndex edge, int n, const IofPoint3d* points, IofMeshIndex firstVertex,
                              IofMeshIndex firstPiece)
{
    IofMeshBlock& b = *m_pActive;
    IofMeshEdge& whole = b.edges[edge];
    const IofMeshVertex s = b.vertices[whole.start];
    const IofMeshIndex last = whole.end;
    const bool alongX = s.row == b.vertices[last].row;
    for (int k = 0; k < n; ++k) {
        IofMeshVertex v;
        v.col = alongX ? kIofNoLine : s.col;
        v.row = alongX ? s.row : kIofNoLine;
        v.free = static_cast<float>(alongX ? points[k].x : points[k].y);
        v.z = static_cast<float>(points[k].z);
        b.vertices[firstVertex + static_cast<IofMeshIndex>(k)] = v;
    }
    for (int k = 0; k < n; ++k) {
        IofMeshEdge piece;
        piece.start = firstVertex + static_cast<IofMeshIndex>(k);
        piece.end = k + 1 < n ? piece.start + 1 : last;
        piece.left = whole.left;
        piece.right = whole.right;
        piece.pieces = -1;
        if (k + 1 < n)
            piece.next = firstPiece + static_cast<IofMeshIndex>(k + 1);
        b.edges[firstPiece + static_cast<IofMeshIndex>(k)] = piece;
    }
    whole.end = firstVertex;
    whole.pieces = n;
    whole.next = firstPiece;
}

IofBorderPointStore* IofMeshModel::SideStore(const IofMeshEdge& e, bool alongX)
{
    if (e.left != kIofNone && e.right != kIofNone)
        return nullptr;
    if (e.left != kIofNone)
        return m_sideStores[alongX ? 0 : 3];
    return m_sideStores[alongX ? 1 : 2];
}

int IofMeshModel::SetBlkBndCntPnt(IofMeshIndex edge, int n, const IofPoint3d* points)
{
    const IofMeshBlock& b = *m_pActive;
    const IofMeshEdge& e = b.edges[edge];
    const IofMeshVertex& s = b.vertices[e.start];
    const IofMeshVertex& t = b.vertices[e.end];
    const bool alongX = s.row == t.row;
    if ((alongX && s.col == t.col) || (!alongX && s.col != t.col)) {
        m_log << "### IofMeshModel::SetBlkBndCntPnt : status = -1\n";
        return -1;
    }
    IofBorderPointStore* store = SideStore(e, alongX);
    if (!store || store->mode != 0)
        return 0;
    const std::size_t segment = static_cast<std::size_t>(alongX ? s.col : s.row);
    if (segment >= store->count.size())
        return 0;
    store->first[segment] = static_cast<int>(store->points.size() / 2);
    store->count[segment] = n;
    for (int k = 0; k < n; ++k) {
        store->points.push_back(alongX ? points[k].x : points[k].y);
        store->points.push_back(points[k].z);
    }
    return 0;
}

int IofMeshModel::GetBlkBndCntPnt(IofMeshIndex edge, std::vector<IofPoint3d>& points)
{
    const IofMeshBlock& b = *m_pActive;
    const IofMeshEdge& e = b.edges[edge];
    const IofMeshVertex& s = b.vertices[e.start];
    const IofMeshVertex& t = b.vertices[e.end];
    points.clear();
    const bool alongX = s.row == t.row;
    if ((alongX && s.col == t.col) || (!alongX && s.col != t.col)) {
        m_log << "### IofMeshModel::GetBlkBndCntPnt : status = -1\n";
        return -1;
    }
    const IofBorderPointStore* store = SideStore(e, alongX);
    if (!store || store->mode != 1)
        return 1;
    const std::size_t segment = static_cast<std::size_t>(alongX ? s.col : s.row);
    if (segment >= store->count.size())
        return 1;
    const double p = m_dPitch[0];
    for (int k = 0; k < store->count[segment]; ++k) {
        const std::size_t at = 2 * static_cast<std::size_t>(store->first[segment] + k);
        const double c = store->points[at];
        const double z = store->points[at + 1];
        points.push_back(alongX ? IofPoint3d{c, b.box[1] + s.row * p, z} : IofPoint3d{b.box[0] + s.col * p, c, z});
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Candidates.

int IofMeshModel::QueryHeights(std::vector<IofPoint3d>& pts, double fallback)
{
    if (pts.empty())
        return 0;
    std::vector<double> xyz(pts.size() * 3);
    for (std::size_t i = 0; i < pts.size(); ++i) {
        xyz[3 * i] = pts[i].x;
        xyz[3 * i + 1] = pts[i].y;
    }
    if (!m_pContact || m_pContact->GetContactPnts(xyz.data(), static_cast<int>(pts.size())) < 0)
        return -1;
    for (std::size_t i = 0; i < pts.size(); ++i)
        pts[i].z = xyz[3 * i + 2] < kNoContact ? fallback : xyz[3 * i + 2];
    return 0;
}

double IofMeshModel::GetSteepBound(bool upward, const IofPoint3d& c, const IofPoint3d& q1, const IofPoint3d& q2,
                                   int axis) const
{
    const double k = m_dPitch[0] > m_dCornerRadius ? 0.8 : 0.4;
    if (!upward)
        return m_nToolKind == 1 ? q1.z + kFlatOverDotMm : q1.z - (along(c, axis) - along(q1, axis)) * k;
    return m_nToolKind == 1 ? q2.z + kFlatOverDotMm : q2.z - (along(q2, axis) - along(c, axis)) * k;
}

bool IofMeshModel::IntersectLinesInPlane(const IofPoint3d& p, const IofPoint3d& d, const IofPoint3d& q,
                                         const IofPoint3d& e, int plane, IofPoint3d& out)
{
    const auto uw = [plane](const IofPoint3d& v) {
        return plane == 0 ? std::pair{v.x, v.y} : (plane == 1 ? std::pair{v.x, v.z} : std::pair{v.y, v.z});
    };
    const auto [pu, pw] = uw(p);
    const auto [du, dw] = uw(d);
    const auto [qu, qw] = uw(q);
    const auto [eu, ew] = uw(e);
    const double cross = du * ew - dw * eu;
    if (std::fabs(cross) < kParallelCross)
        return false;
    const double t = ((qu - pu) * ew - (qw - pw) * eu) / cross;
    const double ru = pu + t * du;
    const double rw = pw + t * dw;
    if (std::fabs(cross) < kNearParallelCross) {
        const double s = ((qu - pu) * dw - (qw - pw) * du) / cross;
        if (std::fabs(qu + s * eu - ru) > ioftol::kSamePointMm || std::fabs(qw + s * ew - rw) > ioftol::kSamePointMm)
            return false;
    }
    out = p;
    switch (plane) {
    case 0:
        out.x = ru;
        out.y = rw;
        break;
    case 1:
        out.x = ru;
        out.z = rw;
        break;
    default:
        out.y = ru;
        out.z = rw;
        break;
    }
    return true;
}

int IofMeshModel::GetDetailPntHeko(int axis, const IofPoint3d q[4], const IofPoint3d u[3], const int g[3], bool mild,
                                   std::vector<IofPoint3d>& out)
{
    IofPoint3d k;
    if (!IntersectLinesInPlane(q[1], u[0], q[2], u[2], axis == 0 ? 1 : 2, k)) {
        m_log << "### IofMeshModel::GetDetailPntHeko : status = -2\n";
        return -2;
    }
    const double a1 = along(q[1], axis);
    const double a2 = along(q[2], axis);
    if (along(k, axis) < a1 + kLeastSpacingMm)
        k = shifted(k, axis, a1 + kLeastSpacingMm - along(k, axis));
    else if (along(k, axis) > a2 - kLeastSpacingMm)
        k = shifted(k, axis, a2 - kLeastSpacingMm - along(k, axis));
    const double o = along(k, axis) - a1;
    const double v = a2 - along(k, axis);
    const double p = m_dPitch[0];
    const bool wallFoot = std::fabs(u[0].z) < kSin5 && u[2].z > kCos50;
    const bool wallTop = u[0].z < -kCos50 && std::fabs(u[2].z) < kSin5;
    std::vector<IofPoint3d> c;
    const auto before = [&](std::initializer_list<double> shifts) {
        for (double s : shifts)
            c.push_back(shifted(k, axis, -s));
    };
    const auto after = [&](std::initializer_list<double> shifts) {
        for (double s : shifts)
            c.push_back(shifted(k, axis, s));
    };
    if (g[0] != 0 || g[1] != 0 || g[2] != 0) {
        const int ik = static_cast<int>(o / (p / 10)) + 1;
        for (int i = 1; i <= 9; ++i) {
            if (i == ik)
                c.push_back(k);
            if (i == 3 || i == 5 || i == 7)
                continue;
            const IofPoint3d s = shifted(q[1], axis, i * p / 10);
            if (std::fabs(along(s, axis) - along(k, axis)) >= kLeastSpacingMm)
                c.push_back(s);
        }
    } else if (mild) {
        if (o > p / 3)
            before({p / 5});
        else if (o > p / 5)
            before({p / 10});
        else if (o > p / 20)
            before({o / 2});
        c.push_back(k);
        if (v > p / 3)
            after({p / 5});
        else if (v > p / 5)
            after({p / 10});
        else if (v > p / 20)
            after({v / 2});
    } else if (wallFoot) {
        c.push_back(k);
        if (v > p / 3)
            after({p / 10, p / 5});
        else if (v > p / 5)
            after({p / 10});
        else if (v > p / 20)
            after({v / 2});
    } else if (wallTop) {
        if (o > p / 3)
            before({p / 5, p / 10});
        else if (o > p / 5)
            before({p / 10});
        else if (o > p / 20)
            before({o / 2});
        c.push_back(k);
    } else {
        if (o > p / 5)
            before({p / 10});
        else if (o > p / 20)
            before({o / 2});
        c.push_back(k);
        if (v > p / 5)
            after({p / 10});
        else if (v > p / 20)
            after({v / 2});
    }
    if (QueryHeights(c, std::min(q[1].z, q[2].z)) != 0) {
        m_log << "### IofScanModel::GetDetailPntHeko : status = -3\n";
        return -3;
    }
    for (const auto& pt : c) {
        const double bound =
            g[1] != 0 ? GetSteepBound(g[1] > 0, pt, q[1], q[2], axis) : lineZ(q[1], u[1], pt, axis) - kUnderModelMm;
        if (bound > pt.z)
            out.push_back(pt);
    }
    return 0;
}

int IofMeshModel::KeepCandidates(const char* routine, int axis, const IofPoint3d q[4], const int g[3],
                                 std::vector<IofPoint3d>& c, const std::function<double(const IofPoint3d&)>& plainBound,
                                 std::vector<IofPoint3d>& out)
{
    if (QueryHeights(c, std::min(q[1].z, q[2].z)) != 0) {
        m_log << "### IofScanModel::" << routine << " : status = -1\n";
        return -1;
    }
    if (c.size() == 4 && g[1] != 0 && AddWallDetailPnt(axis, q, g, c) != 0) {
        m_log << "### IofScanModel::" << routine << " : status = -2\n";
        return -2;
    }
    for (const auto& pt : c) {
        const double bound = g[1] != 0 ? GetSteepBound(g[1] > 0, pt, q[1], q[2], axis) : plainBound(pt);
        if (bound > pt.z)
            out.push_back(pt);
    }
    return 0;
}

int IofMeshModel::GetDetailPntTotu(int axis, const IofPoint3d q[4], const IofPoint3d u[3], const int g[3], bool mild,
                                   std::vector<IofPoint3d>& out)
{
    const double p = m_dPitch[0];
    std::vector<IofPoint3d> c;
    if (mild) {
        c.push_back(shifted(q[1], axis, p / 2));
    } else {
        c.push_back(shifted(q[1], axis, p / 3));
        c.push_back(shifted(q[2], axis, -p / 3));
    }
    const auto bound = [&](const IofPoint3d& pt) {
        return std::min(lineZ(q[1], u[0], pt, axis), lineZ(q[2], u[2], pt, axis)) - kUnderModelMm;
    };
    return KeepCandidates("GetDetailPntTotu", axis, q, g, c, bound, out);
}

namespace {

/// Q1 shifted by p/5, 2p/5, 3p/5 and 4p/5: the candidates of a steep folded edge.
void fifths(std::vector<IofPoint3d>& c, const IofPoint3d& q1, int axis, double p)
{
    for (int i = 1; i <= 4; ++i)
        c.push_back(shifted(q1, axis, i * p / 5));
}

/// The candidates of a fold on a steep edge (fifths) or a mild one (a third from either end);
/// false for the others.
bool foldCandidates(std::vector<IofPoint3d>& c, const IofPoint3d q[4], int axis, double p, bool steep, bool mild)
{
    if (steep) {
        fifths(c, q[1], axis, p);
    } else if (mild) {
        c.push_back(shifted(q[1], axis, p / 3));
        c.push_back(shifted(q[2], axis, -p / 3));
    } else {
        return false;
    }
    return true;
}

} // namespace

int IofMeshModel::GetDetailPntOreSE(int axis, const IofPoint3d q[4], const IofPoint3d u[3], const int g[3],
                                    bool concave, bool mild, std::vector<IofPoint3d>& out)
{
    const double p = m_dPitch[0];
    std::vector<IofPoint3d> c;
    if (mild || g[1] == 0) {
        c.push_back(shifted(q[1], axis, p / 3));
        c.push_back(shifted(q[2], axis, -p / 3));
    } else {
        fifths(c, q[1], axis, p);
    }
    const auto bound = [&](const IofPoint3d& pt) {
        const double line = concave ? lineZ(q[2], u[2], pt, axis) : lineZ(q[1], u[0], pt, axis);
        return std::min(line, std::max(q[1].z, q[2].z)) - kUnderModelMm;
    };
    return KeepCandidates("GetDetailPntOreSE", axis, q, g, c, bound, out);
}

int IofMeshModel::GetDetailPntOreS(int axis, const IofPoint3d q[4], const IofPoint3d u[3], const int g[3], bool concave,
                                   bool mild, std::vector<IofPoint3d>& out)
{
    const double p = m_dPitch[0];
    std::vector<IofPoint3d> c;
    if (!foldCandidates(c, q, axis, p, g[1] != 0, mild)) {
        if (concave) {
            for (double s : {p / 10, p / 5, 2 * p / 5, 3 * p / 5})
                c.push_back(shifted(q[1], axis, s));
        } else {
            c.push_back(shifted(q[1], axis, p / 4));
            c.push_back(shifted(q[1], axis, p / 2));
        }
    }
    const auto bound = [&](const IofPoint3d& pt) {
        return lineZ(q[1], concave ? u[1] : u[0], pt, axis) - kUnderModelMm;
    };
    return KeepCandidates("GetDetailPntOreS", axis, q, g, c, bound, out);
}

int IofMeshModel::GetDetailPntOreE(int axis, const IofPoint3d q[4], const IofPoint3d u[3], const int g[3], bool concave,
                                   bool mild, std::vector<IofPoint3d>& out)
{
    const double p = m_dPitch[0];
    std::vector<IofPoint3d> c;
    if (!foldCandidates(c, q, axis, p, g[1] != 0, mild)) {
        if (concave) {
            for (double s : {2 * p / 5, 3 * p / 5, 4 * p / 5})
                c.push_back(shifted(q[1], axis, s));
            c.push_back(shifted(q[2], axis, -p / 10));
        } else {
            c.push_back(shifted(q[2], axis, -p / 2));
            c.push_back(shifted(q[2], axis, -p / 4));
        }
    }
    const auto bound = [&](const IofPoint3d& pt) {
        return lineZ(q[2], concave ? u[1] : u[2], pt, axis) - kUnderModelMm;
    };
    return KeepCandidates("GetDetailPntOreE", axis, q, g, c, bound, out);
}

int IofMeshModel::AddWallDetailPnt(int axis, const IofPoint3d q[4], const int g[3], std::vector<IofPoint3d>& candidates)
{
    const double d = 0.3 * std::fabs(q[2].z - q[1].z);
    std::vector<IofPoint3d> seq;
    seq.push_back(q[1]);
    seq.insert(seq.end(), candidates.begin(), candidates.end());
    seq.push_back(q[2]);
    std::vector<std::size_t> walls;
    for (std::size_t i = 0; i + 1 < seq.size() && walls.size() < 2; ++i)
        if (std::fabs(seq[i + 1].z - seq[i].z) > d)
            walls.push_back(i);
    std::vector<IofPoint3d> wall;
    for (auto it = walls.rbegin(); it != walls.rend(); ++it) {
        wall.clear();
        if (GetWallDetailPnt(std::abs(g[1]), axis, m_dPitch[6], seq[*it], seq[*it + 1], wall) != 0) {
            m_log << "### IofScanModel::AddWallDetailPnt : status = -1\n";
            return -1;
        }
        candidates.insert(candidates.begin() + static_cast<std::ptrdiff_t>(*it), wall.begin(), wall.end());
    }
    return 0;
}

int IofMeshModel::GetWallDetailPnt(int type, int axis, double span, const IofPoint3d& lower, const IofPoint3d& upper,
                                   std::vector<IofPoint3d>& out)
{
    const double fallback = std::min(lower.z, upper.z);
    const auto single = [&](IofPoint3d pt, IofPoint3d& result) {
        const int s = m_pContact ? m_pContact->GetContactZ(pt) : -1;
        if (s < 0)
            return false;
        if (s == 1 || pt.z < kNoContact)
            pt.z = fallback;
        result = pt;
        return true;
    };
    out.clear();
    if (type == 1) {
        IofPoint3d pt;
        if (!single(shifted(lower, axis, span / 2), pt)) {
            m_log << "### IofScanModel::GetWallDetailPnt : status = -2\n";
            return -2;
        }
        out.push_back(pt);
        return 0;
    }
    out.push_back(shifted(lower, axis, span / 3));
    out.push_back(shifted(lower, axis, 2 * span / 3));
    if (QueryHeights(out, fallback) != 0) {
        m_log << "### IofScanModel::GetWallDetailPnt : status = -1\n";
        return -1;
    }
    if (type == 3) {
        const IofPoint3d ends[4] = {lower, out[0], out[1], upper};
        const double half = std::fabs(lower.z - upper.z) / 2;
        for (int i = 0; i < 3; ++i) {
            if (std::fabs(ends[i + 1].z - ends[i].z) > half) {
                IofPoint3d pt;
                if (!single(shifted(ends[i], axis, span / 6), pt)) {
                    m_log << "### IofScanModel::GetWallDetailPnt : status = -2\n";
                    return -2;
                }
                out.insert(out.begin() + i, pt);
                break;
            }
        }
    }
    return 0;
}
