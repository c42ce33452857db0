// Finishing strategy: contour intake, division of passes by steepness, by the contour levels and
// by the contour loops, removal of tiny elements, and the orderings from the start corner and by
// group id.
#include "core/strategy/TAVCLFinishCP.h"

#include "core/engine/IofHoPolyline.h"
#include "core/engine/IofParallel.h"
#include "math/TPMVec2D.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr double kSamePointMm = 1e-7;
constexpr double kThinTolMm = 1e-6;
/// Contours handed to a worker at a time when they become elements.
constexpr int kContoursPerPiece = 16;
/// A pass farther than this from the reference point is never taken by the sort.
constexpr double kSortReachMm = 99999999999999.0;

double degToRad(double deg)
{
    return deg / 180.0 * std::numbers::pi;
}

/// The retention rule of the steep-piece division: two distinct ends, and a chord at least
/// `minLength` long or at least `minAngleDeg` away from the vertical.
bool keepPiece(const TPMCLPathElm& e, double minLength, double minAngleDeg)
{
    if (e.GetPointNumber() < 2)
        return false;
    const TPMVec3D a = e.GetFirst(), b = e.GetLast();
    if (a.IsEqual(b, kSamePointMm))
        return false;
    TPMVec3D chord = b - a;
    if (chord.Length2() >= minLength * minLength)
        return true;
    if (chord.z < 0)
        chord = chord * -1.0;
    return chord.GetBetweenAng(TPMVec3D(0, 0, 1)) >= minAngleDeg;
}

} // namespace

bool TAVCLFinishCP::ProcessingConst(std::list<IofHoPolyline*>& polylines, const bool& addOffset, const double& offset)
{
    return m_ConstPath && ProcessingConst(m_ConstPath.get(), polylines, addOffset, offset);
}

bool TAVCLFinishCP::ProcessingConst(TPMCLPath* path, std::list<IofHoPolyline*>& polylines, const bool& addOffset,
                                    const double& offset)
{
    if (!path || polylines.empty())
        return false;
    // Each contour becomes its element and is thinned and freed on its own, on all cores; the
    // elements join the path in the list's order.
    std::vector<IofHoPolyline*> contours(polylines.begin(), polylines.end());
    for (IofHoPolyline*& poly : polylines)
        poly = nullptr;
    const int count = static_cast<int>(contours.size());
    std::vector<TPMCLPathElm> elms(contours.size());
    const bool reverse = GetCuttingWayConst() == 1;
    const bool reduce = m_ReducePoints;
    const double tolerance = GetReadRureziion();
    IofParallelFor(IofThreadCount(0, count / kContoursPerPiece), count, kContoursPerPiece, [&](int begin, int end) {
        for (int i = begin; i < end; ++i) {
            IofHoPolyline* poly = contours[static_cast<std::size_t>(i)];
            if (!poly)
                continue;
            TPMCLPathElm& e = elms[static_cast<std::size_t>(i)];
            const double z = poly->GetZ() + (addOffset ? offset : 0.0);
            e.Reserve(poly->m_nCount);
            for (int k = 0; k < poly->m_nCount; ++k)
                e.AddPoint(poly->m_pPoints[k].x, poly->m_pPoints[k].y, z);
            if (reverse)
                e.Reverse();
            if (reduce)
                e.RureziionByTol(tolerance);
            delete poly;
        }
    });
    if (path->IsEmpty())
        path->ReserveElms(static_cast<std::size_t>(
            std::count_if(contours.begin(), contours.end(), [](const IofHoPolyline* p) { return p != nullptr; })));
    for (std::size_t i = 0; i < contours.size(); ++i)
        if (contours[i])
            path->AddElm(std::move(elms[i]));
    return true;
}

bool TAVCLFinishCP::DivideAngle()
{
    if (!m_WorkPath)
        return false;
    const double c = std::cos(degToRad(GetDivideAngle()));
    TPMCLPathElmSet out;
    auto retain = [&](TPMPntsLine& piece, int group) {
        piece.RureziionByTol(kThinTolMm);
        TPMCLPathElm e;
        e.SetPointsLine(piece);
        e.SetGroupID(group);
        out.push_back(std::move(e));
    };
    auto addPoint = [](TPMPntsLine& piece, const TPMVec3D& p) {
        if (piece.IsEmpty() || !piece.GetLast().IsEqual(p, kSamePointMm))
            piece.AddPoint(p);
    };
    for (int i = 0; i < m_WorkPath->GetSize(); ++i) {
        const TPMCLPathElm& pass = m_WorkPath->GetElm(i);
        TPMPntsLine piece;
        bool lastSteep = false;
        for (int k = 1; k < pass.GetPointNumber(); ++k) {
            const TPMVec3D a = pass[k - 1], b = pass[k];
            const double len = a.Dist(b);
            const bool steep = len > 0.0 && std::fabs(b.z - a.z) / len > c;
            lastSteep = steep;
            if (!steep) {
                addPoint(piece, a);
                addPoint(piece, b);
                continue;
            }
            if (piece.GetPointNumber() > 1 && piece.GetLength() > GetRemoveTol())
                retain(piece, pass.GetGroupID());
            piece.Clear();
        }
        if (!lastSteep && piece.GetPointNumber() > 1)
            retain(piece, pass.GetGroupID());
    }
    m_WorkPath->UpdatePathElem(std::move(out));
    return true;
}

bool TAVCLFinishCP::DivideTrim()
{
    if (!m_WorkPath || m_ConstHeights.empty())
        return false;
    const double a = degToRad(90.0 - GetDivideAngle());
    const double minLength = GetZPitch() / std::sin(a);
    TPMCLPathElmSet kept;
    for (const double h : m_ConstHeights) {
        TPMCLPath lower, upper;
        (void)m_WorkPath->DivideZ(h, lower, upper);
        for (int i = 0; i < lower.GetSize(); ++i)
            if (keepPiece(lower.GetElm(i), minLength, GetDivideAngle()))
                kept.push_back(std::move(lower.GetElm(i)));
        // What lies above goes on to the next height: its settings copied, its pieces taken.
        TPMCLPathElmSet above;
        above.reserve(static_cast<std::size_t>(upper.GetSize()));
        for (int i = 0; i < upper.GetSize(); ++i)
            above.push_back(std::move(upper.GetElm(i)));
        m_WorkPath->Clear();
        m_WorkPath->CopyParam(upper);
        m_WorkPath->UpdatePathElem(std::move(above));
    }
    for (int i = 0; i < m_WorkPath->GetSize(); ++i)
        kept.push_back(std::move(m_WorkPath->GetElm(i)));
    if (kept.empty())
        return false;
    m_WorkPath->UpdatePathElem(std::move(kept));
    return true;
}

bool TAVCLFinishCP::Divide(const TPMCLPath* contours)
{
    if (!m_WorkPath || m_WorkPath->IsEmpty())
        return false;
    std::vector<TPMCLPathElm> loops;
    if (!GetOmitArea(contours, loops) || loops.empty())
        return true;
    const double angle = GetDivideAngle();
    const double minLength = GetZPitch() / std::tan(degToRad(angle));
    TPMCLPath w(*m_WorkPath);
    for (const TPMCLPathElm& loop : loops) {
        if (loop.GetPointNumber() < 2 || !loop.GetFirst().IsEqual(loop.GetLast(), kSamePointMm))
            continue;
        TPMCLPath inside, outside;
        (void)w.TrimInOut(loop, inside, outside);
        w.ElmClear();
        for (const TPMCLPath* part : {&outside, &inside})
            for (int i = 0; i < part->GetSize(); ++i)
                if (keepPiece(part->GetElm(i), minLength, 90.0 - angle))
                    w.AddElm(part->GetElm(i));
    }
    m_WorkPath->Copy(w);
    return true;
}

bool TAVCLFinishCP::GetOmitArea(const TPMCLPath* path, std::vector<TPMCLPathElm>& loops)
{
    loops.clear();
    if (!path || path->IsEmpty())
        return false;
    for (int i = 0; i < path->GetSize(); ++i) {
        const TPMCLPathElm& e = path->GetElm(i);
        if (std::none_of(loops.begin(), loops.end(), [&](const TPMCLPathElm& l) { return IsEqualConstElm(l, e); }))
            loops.push_back(e);
    }
    return true;
}

bool TAVCLFinishCP::IsEqualConstElm(const TPMCLPathElm& a, const TPMCLPathElm& b) const
{
    const TPMBox3D ba = a.GetMinMax(), bb = b.GetMinMax();
    const double tol = GetXYPitch();
    return TPMVec2D(ba.min.x, ba.min.y).IsEqual(TPMVec2D(bb.min.x, bb.min.y), tol) &&
           TPMVec2D(ba.max.x, ba.max.y).IsEqual(TPMVec2D(bb.max.x, bb.max.y), tol);
}

bool TAVCLFinishCP::SortGroupIndex()
{
    if (!m_WorkPath || m_WorkPath->IsEmpty())
        return false;
    TPMCLPathElmSet sorted;
    for (int i = 0; i < m_WorkPath->GetSize(); ++i)
        sorted.push_back(std::move(m_WorkPath->GetElm(i)));
    // An insertion sort that puts a pass before the first larger id is a stable sort.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TPMCLPathElm& a, const TPMCLPathElm& b) { return a.GetGroupID() < b.GetGroupID(); });
    m_WorkPath->UpdatePathElem(std::move(sorted));
    return true;
}

bool TAVCLFinishCP::RemoveMinuteElem(TPMCLPath* path)
{
    TPMCLPath* p = path ? path : m_WorkPath.get();
    if (!p)
        return false;
    p->SettingMinMax();
    const double z0 = p->GetMin().z;
    const double tol2 = GetRemoveTol() * GetRemoveTol();
    TPMCLPathElmSet kept;
    for (int i = 0; i < p->GetSize(); ++i) {
        const TPMCLPathElm& e = p->GetElm(i);
        if (e.IsEmpty())
            continue;
        const bool onFloor = m_CutDepthType == 0 && std::fabs(e.GetMin(2) - z0) <= 0.0001;
        if (onFloor || e.GetFirst().Dist2To(e.GetLast()) > tol2)
            kept.push_back(e);
    }
    p->UpdatePathElem(kept);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Nearest-first order

namespace {

struct SortEnds {
    TPMVec3D first, last;
};

/// XY distance from r to the nearer end of a pass.
double passDistance(const SortEnds& e, double rx, double ry)
{
    const double d0 = std::hypot(e.first.x - rx, e.first.y - ry);
    const double d1 = std::hypot(e.last.x - rx, e.last.y - ry);
    return std::min(d0, d1);
}

/// The reference point after taking a pass: the end at which the tool leaves it, the one
/// farther from where it came.
void leaveEnd(const SortEnds& e, double& rx, double& ry)
{
    const double d0 = std::hypot(e.first.x - rx, e.first.y - ry);
    const double d1 = std::hypot(e.last.x - rx, e.last.y - ry);
    const TPMVec3D& p = d1 <= d0 ? e.first : e.last;
    rx = p.x;
    ry = p.y;
}

/// Pass ends in a uniform grid; a nearest query walks rings of cells outwards until no
/// unvisited cell can hold a nearer (or equally near) end.
class EndGrid {
public:
    EndGrid(const std::vector<SortEnds>& ends) : ends_(ends)
    {
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
        int count = 0;
        for (const SortEnds& e : ends)
            for (const TPMVec3D* p : {&e.first, &e.last})
                if (std::isfinite(p->x) && std::isfinite(p->y)) {
                    x0 = std::min(x0, p->x);
                    y0 = std::min(y0, p->y);
                    x1 = std::max(x1, p->x);
                    y1 = std::max(y1, p->y);
                    ++count;
                }
        if (count == 0)
            return;
        x0_ = x0;
        y0_ = y0;
        const double w = std::max(x1 - x0, 1e-9), h = std::max(y1 - y0, 1e-9);
        cell_ = std::max(std::sqrt(w * h / std::max(count, 1)), std::max(w, h) / 4096.0);
        if (!std::isfinite(cell_) || cell_ <= 0.0)
            cell_ = 1.0;
        nx_ = static_cast<int>(std::min(4096.0, std::floor(w / cell_) + 1));
        ny_ = static_cast<int>(std::min(4096.0, std::floor(h / cell_) + 1));
        cells_.assign(static_cast<std::size_t>(nx_) * static_cast<std::size_t>(ny_), {});
        for (std::size_t i = 0; i < ends.size(); ++i)
            for (const TPMVec3D* p : {&ends[i].first, &ends[i].last})
                if (std::isfinite(p->x) && std::isfinite(p->y))
                    cells_[index(cellX(p->x), cellY(p->y))].push_back(static_cast<int>(i));
    }

    /// The untaken pass nearest to (rx, ry) (the later on a tie), or -1.
    int nearest(double rx, double ry, const std::vector<char>& taken, int left) const
    {
        if (cells_.empty())
            return -1;
        const int cx = cellX(rx), cy = cellY(ry);
        double best = std::numeric_limits<double>::infinity();
        int bestIndex = -1;
        const int maxRing = std::max(nx_, ny_);
        long visited = 0;
        auto visit = [&](int x, int y) {
            for (const int i : cells_[index(x, y)]) {
                if (taken[static_cast<std::size_t>(i)])
                    continue;
                const double d = passDistance(ends_[static_cast<std::size_t>(i)], rx, ry);
                if (d < best || (d == best && i > bestIndex)) { // EXACT: ties go to the later pass
                    best = d;
                    bestIndex = i;
                }
            }
        };
        // The reference point lies inside the grid (it is a pass end): cells k rings out hold
        // only ends at least (k - 1) cells away.
        for (int k = 0; k <= maxRing; ++k) {
            if (bestIndex >= 0 && best < (k - 1) * cell_)
                break;
            // Far from every remaining end: walking empty rings would cost more than a scan.
            if (visited > 8L * left + 64)
                return -2;
            for (int x = cx - k; x <= cx + k; ++x)
                for (int y = cy - k; y <= cy + k; ++y) {
                    if (std::max(std::abs(x - cx), std::abs(y - cy)) != k || x < 0 || y < 0 || x >= nx_ || y >= ny_)
                        continue;
                    ++visited;
                    visit(x, y);
                }
        }
        return bestIndex;
    }

private:
    int cellX(double x) const { return std::clamp(static_cast<int>(std::floor((x - x0_) / cell_)), 0, nx_ - 1); }
    int cellY(double y) const { return std::clamp(static_cast<int>(std::floor((y - y0_) / cell_)), 0, ny_ - 1); }
    std::size_t index(int x, int y) const
    {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(nx_) + static_cast<std::size_t>(x);
    }

    const std::vector<SortEnds>& ends_;
    double x0_ = 0, y0_ = 0, cell_ = 1;
    int nx_ = 0, ny_ = 0;
    std::vector<std::vector<int>> cells_;
};

/// The untaken pass nearest to r by scanning them all (the later on a tie), or -1.
int scanNearest(const std::vector<SortEnds>& ends, const std::vector<char>& taken, double rx, double ry)
{
    double best = std::numeric_limits<double>::infinity();
    int bestIndex = -1;
    for (std::size_t i = 0; i < ends.size(); ++i) {
        if (taken[i])
            continue;
        const double d = passDistance(ends[i], rx, ry);
        if (d <= best) {
            best = d;
            bestIndex = static_cast<int>(i);
        }
    }
    return bestIndex;
}

} // namespace

bool TAVCLFinishCP::SortPasses(bool indexed)
{
    if (!m_WorkPath)
        return false;
    const int n = m_WorkPath->GetSize();
    std::vector<SortEnds> ends(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const TPMCLPathElm& e = m_WorkPath->GetElm(i);
        if (!e.IsEmpty())
            ends[static_cast<std::size_t>(i)] = {e.GetFirst(), e.GetLast()};
        else
            ends[static_cast<std::size_t>(i)] = {TPMVec3D(NAN, NAN, NAN), TPMVec3D(NAN, NAN, NAN)};
    }
    std::vector<char> taken(static_cast<std::size_t>(n), 0);
    std::unique_ptr<EndGrid> grid = indexed ? std::make_unique<EndGrid>(ends) : nullptr;
    std::vector<int> order;
    order.reserve(static_cast<std::size_t>(n));
    double rx = m_FarPoint[0], ry = m_FarPoint[1];
    for (int step = 0; step < n; ++step) {
        // The far point lies outside the passes: the first pass is found by a scan.
        int i = grid && step > 0 ? grid->nearest(rx, ry, taken, n - step) : -2;
        if (i == -2)
            i = scanNearest(ends, taken, rx, ry);
        if (i < 0 || !(passDistance(ends[static_cast<std::size_t>(i)], rx, ry) <= kSortReachMm))
            return false;
        taken[static_cast<std::size_t>(i)] = 1;
        order.push_back(i);
        leaveEnd(ends[static_cast<std::size_t>(i)], rx, ry);
    }
    // The passes are taken over once the whole order stands: a sort that fails leaves them.
    TPMCLPathElmSet sorted;
    sorted.reserve(order.size());
    for (const int i : order)
        sorted.push_back(std::move(m_WorkPath->GetElm(i)));
    m_WorkPath->UpdatePathElem(std::move(sorted));
    return true;
}

bool TAVCLFinishCP::Sort()
{
    return SortPasses(true);
}
