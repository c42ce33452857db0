// Nesting of level contours, thinning and the winding tests behind it.
#include "core/engine/contour/InvContourMap.h"

#include "core/engine/IofHoPolyline.h"
#include "core/engine/IofParallel.h"
#include "core/engine/contour/ContourGeometry.h"
#include "core/engine/contour/ContourIntersect.h"
#include "core/engine/contour/ContourState.h"
#include "core/engine/contour/RangeTree.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <exception>
#include <map>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.141592653589793;
/// mm^2: a segment whose squared length is under this has no line to project onto.
constexpr double kNoLengthMm2 = 1e-11;
/// mm: a thinning distance this small or smaller is no distance (the call is refused).
constexpr double kNoDistanceMm = 1e-10;
/// Degrees: a thinning angle this small or smaller asks for the default of 5 degrees.
constexpr double kNoAngleDeg = 1e-10;
/// mm: the least distance the indexed inside test takes; a smaller one is looked at point by
/// point, as the plain test does.
constexpr double kLeastIndexedMm = 1e-9;
/// The tree's reach is the distance grown by this part of it and by kReachHairMm, for the
/// rounding of the box distances against the plain walk's segment distances.
constexpr double kReachGrowth = 1e-9;
constexpr double kReachHairMm = 1e-12;

/// Angle between the directions a->b and b->c; 0 when either segment has no length.
double TurnAngle(const IofPoint2d& a, const IofPoint2d& b, const IofPoint2d& c)
{
    const double ux = b.x - a.x, uy = b.y - a.y, vx = c.x - b.x, vy = c.y - b.y;
    const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
    if (lu <= 0 || lv <= 0)
        return 0;
    const double dot = (ux * vx + uy * vy) / (lu * lv);
    if (dot <= -1)
        return kPi;
    if (dot >= 1)
        return 0;
    return std::acos(dot);
}

bool BoxTouchesSquare(double minX, double maxX, double minY, double maxY, const IofPoint2d& p, double d)
{
    return maxX >= p.x - d && minX <= p.x + d && maxY >= p.y - d && minY <= p.y + d;
}

/// True when p lies within d of segment a-b (of its inner part or of either end).
bool NearSegment(const IofPoint2d& a, const IofPoint2d& b, const IofPoint2d& p, double d)
{
    IofPoint2d foot;
    double t = 0, dist = 0;
    if (ProjectPntOnLine(a, b, p, foot, t, dist) == 0 && dist <= d && t >= 0 && t <= 1)
        return true;
    return std::hypot(p.x - b.x, p.y - b.y) <= d || std::hypot(p.x - a.x, p.y - a.y) <= d;
}

IofPoint2d Minus(const IofPoint2d& a, const IofPoint2d& b)
{
    return {a.x - b.x, a.y - b.y};
}

/// Line elements through consecutive points, tagged by their third values; zero-length
/// segments are left out.
void AppendLines(const IofHoPolyline& poly, double tag, std::vector<int>& kinds, std::vector<contour::ContElem>& elems)
{
    for (int i = 0; i + 1 < poly.m_nCount; ++i) {
        const IofPoint2d a = poly.m_pPoints[i], b = poly.m_pPoints[i + 1];
        if (a.x == b.x && a.y == b.y)
            continue;
        kinds.push_back(contour::kKindLine);
        elems.push_back(contour::ContElem::Line({a.x, a.y}, {b.x, b.y}, tag, tag));
    }
}

} // namespace

int ProjectPntOnLine(const IofPoint2d& a, const IofPoint2d& b, const IofPoint2d& p, IofPoint2d& foot, double& t,
                     double& distance)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    if (len2 < kNoLengthMm2)
        return -1;
    t = (dx * (p.x - a.x) + dy * (p.y - a.y)) / len2;
    foot = {a.x + t * dx, a.y + t * dy};
    distance = std::hypot(foot.x - p.x, foot.y - p.y);
    return 0;
}

int ThinContPolyline(IofHoPolyline* poly, double distance, double angleDeg)
{
    if (distance <= kNoDistanceMm)
        return -1;
    const int n = poly->m_nCount;
    if (n <= 4)
        return 0;
    if (angleDeg <= kNoAngleDeg)
        angleDeg = 5;
    const double limit = angleDeg / 180 * kPi;
    const IofPoint2d* p = poly->m_pPoints;
    std::vector<IofPoint2d> kept;
    kept.reserve(static_cast<std::size_t>(n));
    int j = 0;
    while (j < n - 1) {
        kept.push_back(p[j]);
        if (j + 1 >= n - 1)
            break;
        int lastPassed = -1;
        double angleSum = 0, distanceSum = 0;
        for (int t = 0; j + t + 2 <= n - 1; ++t) {
            const int i1 = j + t + 1, i2 = j + t + 2;
            const double theta = TurnAngle(p[j + t], p[i1], p[i2]);
            IofPoint2d foot;
            double u = 0, e = 0;
            const bool projected = ProjectPntOnLine(p[j], p[i2], p[i1], foot, u, e) == 0;
            angleSum += theta;
            distanceSum += e;
            if (!projected || theta > limit || angleSum > limit || e > distance || distanceSum > distance)
                break;
            lastPassed = i1;
        }
        j = lastPassed >= 0 ? lastPassed : j + 1;
    }
    kept.push_back(p[n - 1]);
    const int count = static_cast<int>(kept.size());
    poly->SetPoints(kept.data(), count, count);
    poly->SetBox();
    return 0;
}

double GetPolylineAreaIntegral(const IofHoPolyline& poly)
{
    if (poly.m_nCount < 4)
        return 0;
    double sum = 0;
    for (int i = 0; i + 1 < poly.m_nCount; ++i) {
        const IofPoint2d a = poly.m_pPoints[i], b = poly.m_pPoints[i + 1];
        sum += (b.x - a.x) * (a.y + (b.y - a.y) / 2);
    }
    return sum;
}

double GetSignedVecAngle(const IofPoint2d& u, const IofPoint2d& v)
{
    if ((u.x == 0 && u.y == 0) || (v.x == 0 && v.y == 0))
        return 0;
    return std::atan2(u.x * v.y - u.y * v.x, u.x * v.x + u.y * v.y);
}

double GetPolylineWinding(const IofHoPolyline& poly, const IofPoint2d& p, double distance, bool& on)
{
    on = false;
    const int n = poly.m_nCount;
    if (n < 2)
        return 0;
    const IofPoint2d* pts = poly.m_pPoints;
    const double* box = poly.m_box;
    if (!BoxTouchesSquare(box[0], box[3], box[1], box[4], p, distance))
        return GetSignedVecAngle(Minus(pts[0], p), Minus(pts[n - 1], p));
    double sum = 0;
    int a = 0;
    while (a < n - 1) {
        double minX = pts[a].x, maxX = minX, minY = pts[a].y, maxY = minY;
        int k = a + 1;
        for (; k < n; ++k) {
            minX = std::min(minX, pts[k].x);
            maxX = std::max(maxX, pts[k].x);
            minY = std::min(minY, pts[k].y);
            maxY = std::max(maxY, pts[k].y);
            if (BoxTouchesSquare(minX, maxX, minY, maxY, p, distance))
                break;
        }
        if (k == n) {
            // The rest of the polyline keeps clear of p.
            sum += GetSignedVecAngle(Minus(pts[a], p), Minus(pts[n - 1], p));
            break;
        }
        if (k == a + 1) {
            if (NearSegment(pts[a], pts[k], p, distance)) {
                on = true;
                return sum;
            }
            sum += GetSignedVecAngle(Minus(pts[a], p), Minus(pts[k], p));
            a = k;
        } else {
            sum += GetSignedVecAngle(Minus(pts[a], p), Minus(pts[k - 1], p));
            a = k - 1;
        }
    }
    return sum;
}

namespace {

/// Points from which a containment test shares its points out to the kernel's workers.
constexpr int kParallelPoints = 512;
constexpr int kPointGrain = 128;
/// The parent searches of a level's contours handed out at a time: a search of short contours
/// takes less than waking a worker for it.
constexpr int kFewParentSearches = 2;
/// The same once the outline tests are made: a search is a walk of the tree's boxes.
constexpr int kManyParentSearches = 64;

/// Whether `holds(i)` for every i in [0, count): on all cores for long polylines, each piece
/// stopping once any point has failed. The answer does not depend on the split.
template <class Holds> bool allPointsHold(int count, Holds&& holds)
{
    if (count < kParallelPoints) {
        for (int i = 0; i < count; ++i)
            if (!holds(i))
                return false;
        return true;
    }
    std::atomic<bool> failed{false};
    IofParallelForOnIdleWorkers(IofThreadCount(0, count / kPointGrain), count, kPointGrain, [&](int begin, int end) {
        for (int i = begin; i < end && !failed.load(std::memory_order_relaxed); ++i)
            if (!holds(i))
                failed = true;
    });
    return !failed;
}

} // namespace

namespace {

/// Whether p lies inside `outer` by its winding angle, or within `distance` of it.
bool insideByWinding(const IofHoPolyline& outer, const IofPoint2d& p, double distance)
{
    bool on = false;
    return std::fabs(GetPolylineWinding(outer, p, distance, on)) >= kPi || on;
}

/// The plain test walks the whole of `outer` for each point of `inner`; from this many points
/// of each on, the segments of `outer` are filed in a box tree first.
constexpr int kIndexedPoints = 64;

} // namespace

namespace {

/// Whether the tree gives the plain answer point by point: `outer` closed (for an open one the
/// winding angle is no multiple of a turn), both long enough and the distance a length.
bool indexable(const IofHoPolyline& outer, const IofHoPolyline& inner, double distance)
{
    const int n = outer.m_nCount;
    const IofPoint2d* const pts = outer.m_pPoints;
    const bool closed = n >= 4 && pts[0].x == pts[n - 1].x && pts[0].y == pts[n - 1].y; // EXACT: one point
    return closed && n >= kIndexedPoints && inner.m_nCount >= kIndexedPoints && distance > kLeastIndexedMm;
}

/// Whether the first `count` points of `inner` lie inside `outer` by their winding angles, or
/// within `distance` of it, point by point as insideByWinding; `outer` and `inner` indexable.
bool indexedPointsInside(const IofHoPolyline& outer, const IofHoPolyline& inner, int count, double distance)
{
    const int n = outer.m_nCount;
    const IofPoint2d* const pts = outer.m_pPoints;
    std::vector<contour::Box> boxes(static_cast<std::size_t>(n) - 1);
    for (int s = 0; s + 1 < n; ++s)
        boxes[static_cast<std::size_t>(s)] = {std::min(pts[s].x, pts[s + 1].x), std::max(pts[s].x, pts[s + 1].x),
                                              std::min(pts[s].y, pts[s + 1].y), std::max(pts[s].y, pts[s + 1].y)};
    contour::RangeTree tree;
    tree.build(boxes);
    // The plain walk reports a point as on `outer` exactly when a segment lies within the
    // distance of it (it looks at every segment whose box meets the point's square); such a
    // segment's box lies within the distance too, so the tree finds it, given a hair more for
    // the rounding of the box distance.
    const double reach = distance * (1 + kReachGrowth) + kReachHairMm;
    auto near = [&](const IofPoint2d& p) {
        return tree.any({p.x, p.x, p.y, p.y}, reach,
                        [&](int s) { return NearSegment(pts[s], pts[s + 1], p, distance); });
    };
    // Elsewhere the walk's angle is a whole number of turns, which stays the same along a way
    // that crosses no segment: a point takes the answer of the one before it when no segment's
    // box meets the way between them, and is walked otherwise.
    std::atomic<bool> failed{false};
    auto piece = [&](int begin, int end) {
        bool known = false, inside = false;
        IofPoint2d last{};
        std::vector<int> crossed;
        for (int i = begin; i < end && !failed.load(std::memory_order_relaxed); ++i) {
            const IofPoint2d p = inner.m_pPoints[i];
            if (near(p))
                continue;
            if (known) {
                crossed.clear();
                tree.alongSegment({last.x, last.y}, {p.x, p.y}, crossed);
            }
            if (!known || !crossed.empty()) {
                inside = insideByWinding(outer, p, distance);
                known = true;
            }
            last = p;
            if (!inside)
                failed = true;
        }
    };
    if (count < kParallelPoints)
        piece(0, count);
    else
        IofParallelForOnIdleWorkers(IofThreadCount(0, count / kPointGrain), count, kPointGrain, piece);
    return !failed;
}

} // namespace

bool PolylineInside(const IofHoPolyline& outer, const IofHoPolyline& inner, double distance)
{
    if (!indexable(outer, inner, distance))
        return allPointsHold(inner.m_nCount - 1,
                             [&](int i) { return insideByWinding(outer, inner.m_pPoints[i], distance); });
    return indexedPointsInside(outer, inner, inner.m_nCount - 1, distance);
}

namespace {

/// mm: how near the outline a point counts as inside for PolylineInsideOrNear.
constexpr double kNearMm = 0.5;

/// Whether p lies inside `outer`, or within 0.5 of its outline.
bool insideOrNear(const IofHoPolyline& outer, const IofPoint2d& p)
{
    bool on = false;
    if (std::fabs(GetPolylineWinding(outer, p, 0.01, on)) >= kPi || on)
        return true;
    (void)GetPolylineWinding(outer, p, kNearMm, on);
    return on;
}

} // namespace

bool PolylineInsideOrNear(const IofHoPolyline& outer, const IofHoPolyline& inner)
{
    // A point within 0.5 of a closed outline holds; one farther off holds when its winding
    // angle is a turn, whichever distance the walk stops at: the indexed test at 0.5 gives the
    // same answers.
    if (indexable(outer, inner, kNearMm))
        return indexedPointsInside(outer, inner, inner.m_nCount, kNearMm);
    return allPointsHold(inner.m_nCount, [&](int i) { return insideOrNear(outer, inner.m_pPoints[i]); });
}

int PointsInsideOrNear(const IofHoPolyline& outer, const IofHoPolyline& inner)
{
    int held = 0;
    for (int i = 0; i < inner.m_nCount; ++i)
        held += insideOrNear(outer, inner.m_pPoints[i]) ? 1 : 0;
    return held;
}

namespace {

/// A contour's clip to its parent, made but not yet applied: whether it replaces the contour's
/// points, and by which loops (the first for the contour, the others its pieces).
struct ParentClip {
    bool applies = false;
    std::vector<std::vector<IofPoint2d>> loops;
};

ParentClip clipToParent(const IofHoPolyline& contour, const IofHoPolyline& parent, double spacing)
{
    ParentClip clip;
    std::vector<int> kinds;
    std::vector<contour::ContElem> elems;
    const std::size_t most = static_cast<std::size_t>(std::max(0, contour.m_nCount + parent.m_nCount));
    kinds.reserve(most);
    elems.reserve(most);
    AppendLines(contour, 0.0, kinds, elems);
    const int own = static_cast<int>(elems.size());
    AppendLines(parent, 1.0, kinds, elems);
    const int counts[2] = {own, static_cast<int>(elems.size()) - own};
    if (counts[0] < 3 || counts[1] < 3)
        return clip;
    const bool clockwise = contour::IsContClockwise(counts[0], kinds.data(), elems.data()) == 1;
    if (clockwise)
        contour::ReverseCont(counts[0], kinds.data(), elems.data());
    if (contour::IsContClockwise(counts[1], kinds.data() + own, elems.data() + own) == 1)
        contour::ReverseCont(counts[1], kinds.data() + own, elems.data() + own);

    contour::MultiLoop common;
    int status = 0;
    {
        contour::StrictPiecesScope strict;
        status = contour::IntersectContRegions(2, counts, kinds.data(), elems.data(), common);
    }
    const int segments = contour.m_nCount - 1;
    if (status < 0 || common.loopCount() == 0)
        return clip;
    // The common part of two simple loops has no holes, so every loop it has is an outline;
    // where the contour is cut in pieces (a neck narrower than the parent leaves), each piece
    // is kept. Loops too small to hold a point of the path are slivers of the clip.
    std::vector<std::vector<IofPoint2d>>& loops = clip.loops;
    int total = 0;
    for (int l = 0, at = 0; l < common.loopCount(); at += common.counts[static_cast<std::size_t>(l)], ++l) {
        const int n = common.counts[static_cast<std::size_t>(l)];
        int* k = common.kinds.data() + at;
        contour::ContElem* e = common.elems.data() + at;
        total += n;
        if (n < 3)
            continue;
        if ((contour::IsContClockwise(n, k, e) == 1) != clockwise)
            contour::ReverseCont(n, k, e);
        std::vector<IofPoint2d> points;
        points.reserve(static_cast<std::size_t>(n) + 1);
        for (int i = 0; i < n; ++i) {
            contour::Pnt a, b;
            (void)contour::GetElemEndPnts(k[i], e[i], a, b);
            if (points.empty() || std::hypot(a.x - points.back().x, a.y - points.back().y) > spacing)
                points.push_back({a.x, a.y});
        }
        points.push_back(points.front());
        if (points.size() < 4)
            continue;
        loops.push_back(std::move(points));
    }
    clip.applies =
        !loops.empty() && total >= static_cast<int>(segments * 0.5) && total <= static_cast<int>(segments * 1.5);
    if (!clip.applies)
        loops.clear();
    return clip;
}

/// Whether the clip leaves the contour's points as they are and cuts off no piece.
bool leavesAsItWas(const ParentClip& clip, const IofHoPolyline& contour)
{
    if (!clip.applies)
        return true;
    if (clip.loops.size() != 1)
        return false;
    const std::vector<IofPoint2d>& points = clip.loops.front();
    if (static_cast<int>(points.size()) != contour.m_nCount)
        return false;
    for (int i = 0; i < contour.m_nCount; ++i)
        if (points[static_cast<std::size_t>(i)].x != contour.m_pPoints[i].x ||
            points[static_cast<std::size_t>(i)].y != contour.m_pPoints[i].y) // EXACT: the same points
            return false;
    return true;
}

/// Gives the contour the clip's first loop, and `others` (when given) the rest.
void applyParentClip(IofHoPolyline& contour, ParentClip& clip, std::vector<std::unique_ptr<IofHoPolyline>>* others)
{
    if (!clip.applies)
        return;
    std::vector<std::vector<IofPoint2d>>& loops = clip.loops;
    if (!others)
        loops.resize(1);
    const double z = contour.GetZ();
    for (std::size_t l = 1; l < loops.size(); ++l) {
        const int count = static_cast<int>(loops[l].size());
        auto piece = std::make_unique<IofHoPolyline>(z, count);
        piece->SetPoints(loops[l].data(), count, count);
        piece->SetBox();
        others->push_back(std::move(piece));
    }
    const int count = static_cast<int>(loops.front().size());
    contour.SetPoints(loops.front().data(), count, count);
    contour.SetBox();
}

/// Of a node's parents (the parent's outline and the pieces its clip cut it into), the one
/// its clip reads: the piece that holds the contour where there are pieces; null for none.
const IofHoPolyline* holdingParent(const std::vector<IofHoPolyline*>& parents, const IofHoPolyline& contour)
{
    const IofHoPolyline* parent = parents.empty() ? nullptr : parents.front();
    if (parents.size() > 1)
        for (const IofHoPolyline* p : parents)
            if (PolylineInside(*p, contour, 0.5))
                return p;
    return parent;
}

/// mm: the spacing below which a clip's loops drop points: half the tightest bound a path
/// keeps (0.002 mm), so a dropped point moves no path by what a bound can see.
constexpr double kClipSpacingMm = 0.001;

} // namespace

int MergeWithParentPolyline(IofHoPolyline& contour, const IofHoPolyline& parent, double spacing,
                            std::vector<std::unique_ptr<IofHoPolyline>>* others)
{
    ParentClip clip = clipToParent(contour, parent, spacing);
    applyParentClip(contour, clip, others);
    return 0;
}

void InvContourElement::Set(int level, double z, IofHoPolyline* poly)
{
    m_nLevel = level;
    m_z = z;
    m_pPolyline = poly;
    m_nCounterClockwise = poly && GetPolylineAreaIntegral(*poly) < 0 ? 1 : 0;
}

namespace {

/// Whether the box of `inner` lies within the box of `outer` widened by 1.0: FindParent's test
/// of a node of the level one off.
bool boxFits(const IofHoPolyline& outer, const IofHoPolyline& inner)
{
    const double* o = outer.m_box;
    const double* i = inner.m_box;
    return i[0] >= o[0] - 1.0 && i[3] <= o[3] + 1.0 && i[1] >= o[1] - 1.0 && i[4] <= o[4] + 1.0;
}

} // namespace

void InvContourTree::FindParent(const InvContourTree& node, int mode, InvContourTree*& found)
{
    const int target = mode == 1 ? node.m_nLevel - 1 : node.m_nLevel + 1;
    if (m_nLevel != target) {
        for (auto& child : m_children)
            child->FindParent(node, mode, found);
        return;
    }
    if (!m_pPolyline) {
        found = this;
        return;
    }
    if (boxFits(*m_pPolyline, *node.m_pPolyline) && !found)
        found = this;
}

int InvContourTree::AddChild(std::unique_ptr<InvContourTree> child)
{
    child->m_pParent = this;
    m_children.push_back(std::move(child));
    return ChildCount();
}

void InvContourTree::ThinNode(double distance)
{
    if (m_pPolyline)
        (void)ThinContPolyline(m_pPolyline, distance, 5);
}

bool InvContourTree::ClipNode(const std::vector<IofHoPolyline*>& parents, std::vector<IofHoPolyline*>& own,
                              std::vector<std::unique_ptr<IofHoPolyline>>& pieces)
{
    if (!m_pPolyline)
        return true;
    bool kept = true;
    if (const IofHoPolyline* parent = holdingParent(parents, *m_pPolyline)) {
        ParentClip clip = clipToParent(*m_pPolyline, *parent, kClipSpacingMm);
        kept = leavesAsItWas(clip, *m_pPolyline);
        applyParentClip(*m_pPolyline, clip, &pieces);
    }
    own.push_back(m_pPolyline);
    for (auto& piece : pieces)
        own.push_back(piece.get());
    return kept;
}

void InvContourTree::TuneNode(const std::vector<IofHoPolyline*>& parents, double distance,
                              std::vector<IofHoPolyline*>& own, std::vector<std::unique_ptr<IofHoPolyline>>& pieces)
{
    ThinNode(distance);
    ClipNode(parents, own, pieces);
}

void InvContourTree::Tune(const std::vector<IofHoPolyline*>& parents, double distance,
                          std::vector<std::pair<int, std::unique_ptr<IofHoPolyline>>>& pieces)
{
    std::vector<IofHoPolyline*> own;
    std::vector<std::unique_ptr<IofHoPolyline>> mine;
    TuneNode(parents, distance, own, mine);
    for (auto& piece : mine)
        pieces.emplace_back(m_nLevel, std::move(piece));
    for (auto& child : m_children)
        child->Tune(own, distance, pieces);
}

namespace {

/// Contour points from which a clip is worth the kernel's workers to itself (eight pieces of
/// the crossing's 128 elements): such a node is tuned with all the workers free, and smaller
/// ones of a depth side by side.
constexpr int kSharedClipPoints = 1024;

/// One node's share of the tuning: the outlines it is clipped to (its parent's), and what it
/// gives its children and its level.
struct TuneItem {
    InvContourTree* node = nullptr;
    const std::vector<IofHoPolyline*>* parents = nullptr;
    const TuneItem* parent = nullptr;
    std::vector<IofHoPolyline*> own;
    std::vector<std::unique_ptr<IofHoPolyline>> pieces;
    /// The node's clip left its thinned polyline as it was and cut off no piece.
    bool kept = false;
};

/// A node's clip made ahead, against its parent's thinned polyline: it is the node's clip
/// wherever the parent's own clip leaves that polyline as it was.
struct TrialClip {
    bool made = false;
    bool kept = false;
    ParentClip clip;
};

bool clipsOnAllCores(const TuneItem& item)
{
    if (!item.node->m_pPolyline)
        return false;
    if (item.node->m_pPolyline->m_nCount >= kSharedClipPoints)
        return true;
    for (const IofHoPolyline* p : *item.parents)
        if (p->m_nCount >= kSharedClipPoints)
            return true;
    return false;
}

/// A tree's tuning once its nodes are thinned and their clips made ahead: the walk a depth at
/// a time is left.
struct TuneRun {
    InvContourTree* root = nullptr;
    std::vector<TrialClip> trials;
    std::unordered_map<const InvContourTree*, TrialClip*> trialOf;
};

/// The most points of a polyline of the tree.
int mostPoints(const InvContourTree& root)
{
    int most = 0;
    for (std::vector<const InvContourTree*> stack{&root}; !stack.empty();) {
        const InvContourTree* node = stack.back();
        stack.pop_back();
        if (node->m_pPolyline)
            most = std::max(most, node->m_pPolyline->m_nCount);
        for (int c = 0; c < node->ChildCount(); ++c)
            stack.push_back(node->Child(c));
    }
    return most;
}

/// InvContourTree::Tune from `root`, on all cores: prepareTune, then walkTune. A node's thinning
/// reads its own polyline only, which nothing else changes before the node's clip, so every node is
/// thinned at once first. A clip reads its parent's outlines as the parent's own clip left them, so
/// a chain of clips would go one at a time; but most clips leave their contour as it was, and then
/// the child's clip reads what it would have read before. So every clip is first made at once
/// against the parent's thinned polyline, each on one thread. Then the clips go a depth at a time:
/// a node whose parent kept its thinned polyline takes the clip made ahead, the others are clipped
/// again to their parent's outlines as its clip left them, those of one depth at once (a node whose
/// clip shares itself out to the workers on its own, with the workers free). Each node keeps its
/// own pieces, which are handed on in the order of one core's walk.
TuneRun prepareTune(InvContourTree& root, double distance)
{
    TuneRun run{&root, {}, {}};
    std::vector<InvContourTree*> nodes;
    for (std::vector<InvContourTree*> stack{&root}; !stack.empty();) {
        InvContourTree* node = stack.back();
        stack.pop_back();
        nodes.push_back(node);
        for (int c = 0; c < node->ChildCount(); ++c)
            stack.push_back(node->Child(c));
    }
    const int nodeCount = static_cast<int>(nodes.size());
    IofParallelFor(IofThreadCount(0, nodeCount), nodeCount, 1, [&](int begin, int end) {
        for (int k = begin; k < end; ++k)
            nodes[static_cast<std::size_t>(k)]->ThinNode(distance);
    });
    std::vector<TrialClip>& trials = run.trials;
    trials.resize(nodes.size());
    for (int k = 0; k < nodeCount; ++k)
        run.trialOf[nodes[static_cast<std::size_t>(k)]] = &trials[static_cast<std::size_t>(k)];
    // On one core a clip made ahead saves no time, and one its parent's clip undoes costs it.
    const int threads = IofThreadCount(0, nodeCount);
    const int ahead = threads > 1 ? nodeCount : 0;
    IofParallelFor(threads, ahead, 1, [&](int begin, int end) {
        for (int k = begin; k < end; ++k) {
            const InvContourTree* node = nodes[static_cast<std::size_t>(k)];
            if (!node->m_pPolyline || !node->m_pParent || !node->m_pParent->m_pPolyline)
                continue;
            TrialClip& trial = trials[static_cast<std::size_t>(k)];
            trial.clip = clipToParent(*node->m_pPolyline, *node->m_pParent->m_pPolyline, kClipSpacingMm);
            trial.kept = leavesAsItWas(trial.clip, *node->m_pPolyline);
            if (trial.kept && trial.clip.applies)
                trial.clip.loops.clear();
            trial.made = true;
        }
    });
    return run;
}

/// The walk of a prepared tree's tuning. Its steps on all cores take the kernel's workers when
/// they are free and run on the calling thread when another tree's walk holds them.
void walkTune(TuneRun& run, std::vector<std::pair<int, std::unique_ptr<IofHoPolyline>>>& out)
{
    static const std::vector<IofHoPolyline*> kNone;
    InvContourTree& root = *run.root;
    auto& trialOf = run.trialOf;
    // The clip made ahead stands where the parent kept its thinned polyline (its outlines are
    // that polyline alone).
    const auto takeTrial = [&](TuneItem& item) {
        TrialClip& trial = *trialOf[item.node];
        if (!trial.made || !item.parent || !item.parent->kept || item.parents->size() != 1 ||
            item.parents->front() != item.node->m_pParent->m_pPolyline)
            return false;
        IofHoPolyline& poly = *item.node->m_pPolyline;
        if (trial.kept) {
            // The clip gives the polyline its own points again, and its box.
            if (trial.clip.applies) {
                poly.SetPoints(poly.m_pPoints, poly.m_nCount, poly.m_nCount);
                poly.SetBox();
            }
        } else {
            applyParentClip(poly, trial.clip, &item.pieces);
        }
        item.kept = trial.kept;
        item.own.push_back(&poly);
        for (auto& piece : item.pieces)
            item.own.push_back(piece.get());
        return true;
    };
    std::deque<std::vector<TuneItem>> depths;
    depths.emplace_back();
    depths.back().push_back({&root, &kNone, nullptr, {}, {}, false});
    std::unordered_map<const InvContourTree*, TuneItem*> itemOf;
    while (!depths.back().empty()) {
        std::vector<TuneItem>& depth = depths.back();
        std::vector<TuneItem*> together;
        for (TuneItem& item : depth) {
            if (takeTrial(item))
                continue;
            if (clipsOnAllCores(item))
                item.kept = item.node->ClipNode(*item.parents, item.own, item.pieces);
            else
                together.push_back(&item);
        }
        const int count = static_cast<int>(together.size());
        IofParallelForOnIdleWorkers(IofThreadCount(0, count), count, 1, [&](int begin, int end) {
            for (int k = begin; k < end; ++k) {
                TuneItem& item = *together[static_cast<std::size_t>(k)];
                item.kept = item.node->ClipNode(*item.parents, item.own, item.pieces);
            }
        });
        std::vector<TuneItem> next;
        for (TuneItem& item : depth) {
            itemOf[item.node] = &item;
            for (int c = 0; c < item.node->ChildCount(); ++c)
                next.push_back({item.node->Child(c), &item.own, &item, {}, {}, false});
        }
        depths.push_back(std::move(next));
    }
    std::vector<const InvContourTree*> walk{&root};
    while (!walk.empty()) {
        const InvContourTree* node = walk.back();
        walk.pop_back();
        for (auto& piece : itemOf[node]->pieces)
            out.emplace_back(node->m_nLevel, std::move(piece));
        for (int c = node->ChildCount() - 1; c >= 0; --c)
            walk.push_back(node->Child(c));
    }
}

} // namespace

InvContourMap::InvContourMap() = default;

void InvContourMap::Add(InvContourTree& root, int mode, int level, double z, const std::list<IofHoPolyline*>& contours)
{
    // The parents are one level off, in the tree already: each contour of the level finds its
    // own on all cores (a long one, whose containment test shares itself out, with the workers
    // free), and the contours join the tree below in their order, as on one core.
    struct Joining {
        std::unique_ptr<InvContourTree> node;
        InvContourTree* parent = nullptr;
    };
    std::vector<Joining> joining;
    for (IofHoPolyline* poly : contours) {
        if (!poly)
            continue;
        auto node = std::make_unique<InvContourTree>();
        node->Set(level, z, poly);
        if (node->m_nCounterClockwise == mode)
            joining.push_back({std::move(node), nullptr});
    }
    const auto findParent = [&](Joining& j) {
        InvContourTree* found = nullptr;
        root.FindParent(*j.node, mode, found);
        j.parent = &root;
        if (found && found->m_pPolyline && PolylineInside(*found->m_pPolyline, *j.node->m_pPolyline, 0.5))
            j.parent = found;
    };
    std::vector<Joining*> together;
    for (Joining& j : joining) {
        if (j.node->m_pPolyline->m_nCount >= kParallelPoints)
            findParent(j);
        else
            together.push_back(&j);
    }
    const int count = static_cast<int>(together.size());
    IofParallelFor(IofThreadCount(0, count / kFewParentSearches), count, kFewParentSearches, [&](int begin, int end) {
        for (int k = begin; k < end; ++k)
            findParent(*together[static_cast<std::size_t>(k)]);
    });
    for (Joining& j : joining)
        j.parent->AddChild(std::move(j.node));
}

void InvContourMap::AddLevels(const std::vector<InvContourLevel>& levels)
{
    // A contour's parent is the first node one level off, in the tree's order, whose box its box
    // fits, when the contour lies inside that node's outline (else the root). Which node comes
    // first depends on the tree the levels before built, but the outline test does not: it is
    // made ahead against every node one level off whose box fits, for all levels at once, and the
    // trees are then built level by level as AddDescending and AddAscending build them.
    struct Joining {
        std::unique_ptr<InvContourTree> node;
        IofHoPolyline* poly = nullptr;
        const InvContourLevel* level = nullptr;
        InvContourTree* parent = nullptr;
        std::size_t firstTest = 0, endTest = 0;
    };
    std::vector<std::vector<Joining>> joining(levels.size());
    std::vector<Joining*> all;
    for (std::size_t k = 0; k < levels.size(); ++k)
        if (levels[k].contours)
            for (IofHoPolyline* poly : *levels[k].contours)
                if (poly)
                    joining[k].push_back({std::make_unique<InvContourTree>(), poly, &levels[k]});
    for (std::vector<Joining>& level : joining)
        for (Joining& j : level)
            all.push_back(&j);
    // Each node's orientation, from its area, on all cores.
    const int count = static_cast<int>(all.size());
    IofParallelFor(IofThreadCount(0, count / kFewParentSearches), count, kFewParentSearches, [&](int begin, int end) {
        for (int i = begin; i < end; ++i) {
            Joining& j = *all[static_cast<std::size_t>(i)];
            j.node->Set(j.level->level, j.level->z, j.poly);
        }
    });
    // The nodes of each tree by level: those the tree holds already, and those to come.
    InvContourTree* const roots[2] = {&m_cw, &m_ccw}; // by mode
    std::map<int, std::vector<const InvContourTree*>> byLevel[2];
    for (int mode = 0; mode < 2; ++mode)
        for (std::vector<const InvContourTree*> stack{roots[mode]}; !stack.empty();) {
            const InvContourTree* node = stack.back();
            stack.pop_back();
            if (node->m_pPolyline)
                byLevel[mode][node->m_nLevel].push_back(node);
            for (int c = node->ChildCount() - 1; c >= 0; --c)
                stack.push_back(node->Child(c));
        }
    for (const Joining* j : all)
        if (j->node->m_nCounterClockwise == 0 || j->node->m_nCounterClockwise == 1)
            byLevel[j->node->m_nCounterClockwise][j->node->m_nLevel].push_back(j->node.get());
    struct Test {
        const InvContourTree* outer;
        const InvContourTree* inner;
        char holds = 0;
    };
    std::vector<Test> tests;
    for (Joining* j : all) {
        const InvContourTree& node = *j->node;
        j->firstTest = tests.size();
        if (node.m_nCounterClockwise == 0 || node.m_nCounterClockwise == 1) {
            const int mode = node.m_nCounterClockwise;
            const auto above = byLevel[mode].find(mode == 1 ? node.m_nLevel - 1 : node.m_nLevel + 1);
            if (above != byLevel[mode].end())
                for (const InvContourTree* outer : above->second)
                    if (boxFits(*outer->m_pPolyline, *node.m_pPolyline))
                        tests.push_back({outer, &node});
        }
        j->endTest = tests.size();
    }
    // The longest tests first, so that none is left to run alone at the end.
    std::vector<std::size_t> order(tests.size());
    for (std::size_t t = 0; t < order.size(); ++t)
        order[t] = t;
    const auto cost = [&](std::size_t t) {
        return static_cast<long long>(tests[t].outer->m_pPolyline->m_nCount) + tests[t].inner->m_pPolyline->m_nCount;
    };
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return cost(a) > cost(b); });
    const int testCount = static_cast<int>(tests.size());
    IofParallelFor(IofThreadCount(0, testCount), testCount, 1, [&](int begin, int end) {
        for (int i = begin; i < end; ++i) {
            Test& test = tests[order[static_cast<std::size_t>(i)]];
            test.holds = PolylineInside(*test.outer->m_pPolyline, *test.inner->m_pPolyline, 0.5) ? 1 : 0;
        }
    });
    const auto join = [&](int mode, std::vector<Joining>& level) {
        InvContourTree& root = *roots[mode];
        std::vector<Joining*> mine;
        for (Joining& j : level)
            if (j.node && j.node->m_nCounterClockwise == mode) // the other tree's joined already
                mine.push_back(&j);
        const int n = static_cast<int>(mine.size());
        IofParallelFor(IofThreadCount(0, n / kManyParentSearches), n, kManyParentSearches, [&](int begin, int end) {
            for (int i = begin; i < end; ++i) {
                Joining& j = *mine[static_cast<std::size_t>(i)];
                InvContourTree* found = nullptr;
                root.FindParent(*j.node, mode, found);
                j.parent = &root;
                if (!found || !found->m_pPolyline)
                    continue;
                const auto made = std::find_if(tests.begin() + static_cast<std::ptrdiff_t>(j.firstTest),
                                               tests.begin() + static_cast<std::ptrdiff_t>(j.endTest),
                                               [&](const Test& t) { return t.outer == found; });
                const bool holds = made != tests.begin() + static_cast<std::ptrdiff_t>(j.endTest)
                                       ? made->holds != 0
                                       : PolylineInside(*found->m_pPolyline, *j.node->m_pPolyline, 0.5);
                if (holds)
                    j.parent = found;
            }
        });
        for (Joining* j : mine)
            j->parent->AddChild(std::move(j->node));
    };
    for (std::size_t k = 0; k < levels.size(); ++k)
        join(1, joining[k]);
    for (std::size_t k = levels.size(); k-- > 0;)
        join(0, joining[k]);
}

void InvContourMap::AddDescending(int level, double z, const std::list<IofHoPolyline*>& contours)
{
    Add(m_ccw, 1, level, z, contours);
}

void InvContourMap::AddAscending(int level, double z, const std::list<IofHoPolyline*>& contours)
{
    Add(m_cw, 0, level, z, contours);
}

std::vector<std::pair<int, std::unique_ptr<IofHoPolyline>>> InvContourMap::Tune(double distance)
{
    // The two trees share no contour. Where no clip of either shares itself out to the workers
    // (no polyline of either has that many points, before its thinning as after), each is
    // thinned and clipped ahead on all cores in turn, and then both are walked at once, the
    // counter-clockwise one on a thread of its own. A clip that shares itself out would run on
    // one thread while the other walk holds the workers: such trees are tuned one after the
    // other, each with the workers to itself, as on one core. The clockwise tree's pieces come
    // first.
    std::vector<std::pair<int, std::unique_ptr<IofHoPolyline>>> pieces, ccwPieces;
    if (IofThreadCount(0, 2) < 2 || std::max(mostPoints(m_cw), mostPoints(m_ccw)) >= kSharedClipPoints) {
        for (InvContourTree* root : {&m_cw, &m_ccw}) {
            TuneRun run = prepareTune(*root, distance);
            walkTune(run, pieces);
        }
        return pieces;
    }
    TuneRun cw = prepareTune(m_cw, distance);
    TuneRun ccw = prepareTune(m_ccw, distance);
    const auto walkCcw = [&] { walkTune(ccw, ccwPieces); };
    std::exception_ptr ccwFailure;
    const auto walkCcwKeepingFailure = [&]() noexcept {
        try {
            walkCcw();
        } catch (...) {
            ccwFailure = std::current_exception();
        }
    };
    std::thread beside;
    try {
        beside = std::thread(walkCcwKeepingFailure);
    } catch (const std::system_error&) {
    }
    try {
        walkTune(cw, pieces);
    } catch (...) {
        if (beside.joinable())
            beside.join();
        throw;
    }
    if (beside.joinable())
        beside.join();
    else
        walkCcw();
    if (ccwFailure)
        std::rethrow_exception(ccwFailure);
    for (auto& piece : ccwPieces)
        pieces.push_back(std::move(piece));
    return pieces;
}
