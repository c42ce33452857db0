#include "core/engine/contour/IofContCalcCl.h"

#include "core/engine/IofHoPolyline.h"
#include "core/engine/IofMeshModel.h"
#include "core/engine/IofTolerances.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

/// mm: a polyline whose ends are this close is closed, as the kernel's polylines close.
constexpr double kClosedTol = ioftol::kPolylinePointMm;
/// mm: a coordinate this close to the milling area's border lies on it.
constexpr double kBorderTol = ioftol::kSamePointMm;
constexpr double kSin1 = 0.01745240643728351;
constexpr double kSin2 = 0.03489949670250097;
constexpr double kSin3 = 0.052335956242943835;
constexpr double kSin5 = 0.08715574274765818;
constexpr double kCos2 = 0.9993908270190958;
constexpr double kCos5 = 0.9961946980917455;
constexpr double kCos40 = 0.766044443118978;

struct Segment {
    double dx = 0;
    double dy = 0;
    double length = 0;
};

double cross(const Segment& a, const Segment& b)
{
    return a.dx * b.dy - a.dy * b.dx;
}
double dot(const Segment& a, const Segment& b)
{
    return a.dx * b.dx + a.dy * b.dy;
}

// The segments of a polyline as the filters walk it: segment k runs from point k-1 to point k;
// on a closed polyline (last point = first) the indices wrap, so segment 0 is the closing
// segment and segment n stands for the one from point 0 to point 1. Each segment is measured
// once, when the walk first reaches it, as a ring of recent segments would hold it.
class SegmentWalk {
public:
    SegmentWalk(IofHoPolyline& poly, bool closed) :
        m_p(poly.m_pPoints), m_n(poly.m_nCount), m_closed(closed), m_cache(static_cast<std::size_t>(poly.m_nCount) + 4)
    {
    }

    // Point index of a (possibly wrapped) index of a closed polyline.
    int point(int i) const
    {
        if (!m_closed)
            return i;
        const int m = m_n - 1; // distinct points
        return ((i % m) + m) % m;
    }

    const Segment& segment(int k)
    {
        auto& slot = m_cache[static_cast<std::size_t>(k + 2)];
        if (!slot.second) {
            const IofPoint2d& a = m_p[point(k - 1)];
            const IofPoint2d& b = m_p[point(k)];
            Segment s{b.x - a.x, b.y - a.y, 0};
            s.length = std::sqrt(s.dx * s.dx + s.dy * s.dy);
            if (s.length >= ioftol::kUnitLengthMm) {
                s.dx /= s.length;
                s.dy /= s.length;
            }
            slot = {s, true};
        }
        return slot.first;
    }

    // Moves point i (wrapped) and, on a closed polyline, its duplicate.
    void move(int i, const IofPoint2d& to)
    {
        const int j = point(i);
        m_p[j] = to;
        if (m_closed && j == 0)
            m_p[m_n - 1] = to;
    }
    const IofPoint2d& at(int i) const { return m_p[point(i)]; }

private:
    IofPoint2d* m_p;
    int m_n;
    bool m_closed;
    std::vector<std::pair<Segment, bool>> m_cache;
};

double distance(const IofPoint2d& a, const IofPoint2d& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// mm: a zigzag's short middle segment is pulled in to its middle, its ends left this far from
// it along their neighbours: half the tightest bound a path keeps (0.002 mm), so the two ends
// stay apart (their segment keeps a direction) and the path moves by no more than a bound sees.
constexpr double kZigzagEndMm = 0.001;

// M moved towards `to` by kZigzagEndMm, or by half the distance when that is shorter.
IofPoint2d stepTowards(const IofPoint2d& m, const IofPoint2d& to)
{
    const double d = distance(m, to);
    if (d <= 0)
        return m;
    const double h = d < kZigzagEndMm ? d / 2 : kZigzagEndMm;
    return {m.x + h * (to.x - m.x) / d, m.y + h * (to.y - m.y) / d};
}

bool near(double a, double b)
{
    return std::fabs(a - b) < kBorderTol;
}

} // namespace

ContPieceInfo::~ContPieceInfo()
{
    delete polyline;
}

int IofContCalcCl::CrankSmoothing(IofHoPolyline* polyline, const IofMeshModel* mesh)
{
    return CrankSmoothing(polyline, mesh ? mesh->m_dPitch[0] : 0.0);
}

int IofContCalcCl::CrankSmoothing(IofHoPolyline* polyline, double pitch)
{
    if (!polyline) {
        m_log << "### IofContCalcCl::CrankSmoothing : status = -1\n";
        return -1;
    }
    const int n = polyline->m_nCount;
    if (n <= 2)
        return 0;
    const bool closed = polyline->IsClosed(kClosedTol);
    const double limit = 2 * pitch;
    SegmentWalk walk(*polyline, closed);
    const int last = closed ? n : n - 1;
    if (closed) {
        walk.segment(-1);
        walk.segment(0);
    }
    for (int k = 1; k <= last; ++k) {
        const Segment c = walk.segment(k);
        if (k < (closed ? 2 : 3))
            continue;
        const Segment a = walk.segment(k - 2);
        const Segment b = walk.segment(k - 1);
        if (b.length > limit)
            continue;
        const double ab = cross(a, b);
        const double bc = cross(b, c);
        if (std::fabs(ab) < kSin5 || std::fabs(bc) < kSin5 || ab * bc >= 0 || dot(a, c) < kCos40)
            continue;
        const int p = k - 2;
        const int q = k - 1;
        const IofPoint2d& pp = walk.at(p);
        const IofPoint2d& qq = walk.at(q);
        const IofPoint2d m{(pp.x + qq.x) / 2, (pp.y + qq.y) / 2};
        // The points beyond the middle; on a closed polyline the indices wrap (point n-2 before
        // point 0, point 1 after point n-1).
        const IofPoint2d w = walk.at(k - 3);
        const IofPoint2d v = walk.at(k);
        if (distance(w, m) < b.length || distance(v, m) < b.length)
            continue;
        walk.move(p, stepTowards(m, w));
        walk.move(q, stepTowards(m, v));
    }
    return 0;
}

int IofContCalcCl::CrankSmoothing(IofHoPolyline* polyline)
{
    if (!polyline) {
        m_log << "### IofContCalcCl::CrankSmoothing : status = -1\n";
        return -1;
    }
    const int n = polyline->m_nCount;
    if (n <= 3)
        return 0;
    const bool closed = polyline->IsClosed(kClosedTol);
    SegmentWalk walk(*polyline, closed);
    const int last = closed ? n : n - 1;
    if (closed) {
        walk.segment(-1);
        walk.segment(0);
    }
    for (int k = 1; k <= last; ++k) {
        const Segment d3 = walk.segment(k);
        if (k < (closed ? 2 : 4))
            continue;
        const Segment d0 = walk.segment(k - 3);
        const Segment d1 = walk.segment(k - 2);
        const Segment d2 = walk.segment(k - 1);
        const double c01 = cross(d0, d1);
        const double c12 = cross(d1, d2);
        const double c23 = cross(d2, d3);
        const double d03 = dot(d0, d3);
        if (std::fabs(c01) < kSin1 || std::fabs(c12) < kSin3 || std::fabs(c23) < kSin1 || c01 * c12 >= 0 ||
            c12 * c23 >= 0 || d03 < 0)
            continue;
        if (d03 < kCos2) {
            if (std::fabs(c01) < kSin2 || std::fabs(c23) < kSin2)
                continue;
            if (d03 < kCos5 && c12 * cross(d0, d3) > 0)
                continue;
            if (dot(d0, d1) < 0 || dot(d1, d2) < 0 || dot(d2, d3) < 0)
                continue;
        }
        // On a closed polyline index -1 wraps to point n-2.
        const IofPoint2d& before = walk.at(k - 3);
        const IofPoint2d& after = walk.at(k - 1);
        walk.move(k - 2, {(before.x + after.x) / 2, (before.y + after.y) / 2});
    }
    return 0;
}

ContPieceInfo* IofContCalcCl::CreateContInfo(int nx, int ny, int column, int row, const double box[5],
                                             IofHoPolyline* polyline)
{
    if (!polyline) {
        m_log << "### IofContCalcCl::CreateContInfo : status = -1\n";
        return nullptr;
    }
    const int n = polyline->m_nCount;
    if (n < 2) {
        m_log << "### IofContCalcCl::CreateContInfo : status = -3\n";
        return nullptr;
    }
    auto* info = new ContPieceInfo;
    info->column = column;
    info->row = row;
    info->polyline = polyline;
    if (polyline->IsClosed(kClosedTol))
        return info;

    const double x0 = box[0], y0 = box[1], x1 = box[3], y1 = box[4];
    const IofPoint2d* pts = polyline->m_pPoints;
    for (int end = 0; end < 2; ++end) {
        const IofPoint2d& p = pts[end == 0 ? 0 : n - 1];
        const int sx = near(p.x, x0) ? -1 : near(p.x, x1) ? 1 : 0;
        const int sy = near(p.y, y0) ? -1 : near(p.y, y1) ? 1 : 0;
        short kind = 0;
        if (sx != 0 && sy != 0)
            kind = static_cast<short>(sx < 0 ? (sy < 0 ? -4 : -3) : (sy < 0 ? 4 : 3));
        else if (sx != 0)
            kind = static_cast<short>(sx);
        else if (sy != 0)
            kind = static_cast<short>(2 * sy);
        if (kind == 0) {
            info->polyline = nullptr; // the caller keeps its polyline
            delete info;
            return nullptr;
        }
        info->kind[end] = kind;
        // Neighbour blocks across the edge (or, at a corner, across both edges and the corner
        // itself), so that pieces meeting anywhere on a block border join by adjacency.
        int& count = info->neighbourCount[end];
        auto add = [&](int c, int r) {
            if (c >= 0 && c < nx && r >= 0 && r < ny && count < 3)
                info->neighbours[end][count++] = {c, r};
        };
        if (sx != 0)
            add(column + sx, row);
        if (sx != 0 && sy != 0)
            add(column + sx, row + sy);
        if (sy != 0)
            add(column, row + sy);

        int run = 1;
        const int step = end == 0 ? 1 : -1;
        const int from = end == 0 ? 1 : n - 2;
        if (std::abs(kind) != 2)
            for (int i = from; i >= 0 && i < n && (near(pts[i].x, x0) || near(pts[i].x, x1)); i += step)
                ++run;
        if (std::abs(kind) != 1)
            for (int i = from; i >= 0 && i < n && (near(pts[i].y, y0) || near(pts[i].y, y1)); i += step)
                ++run;
        info->borderRun[end] = run;
    }
    return info;
}

bool IofContCalcCl::IsPolylineWiderThan(const IofHoPolyline* polyline, double size)
{
    if (!polyline || polyline->m_nCount < 2)
        return false;
    const double t = std::max(size, 0.1);
    const IofPoint2d* p = polyline->m_pPoints;
    const int n = polyline->m_nCount;
    double minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (int i = 1; i < n; ++i) {
        minX = std::min(minX, p[i].x);
        maxX = std::max(maxX, p[i].x);
        minY = std::min(minY, p[i].y);
        maxY = std::max(maxY, p[i].y);
    }
    if (maxX - minX > t || maxY - minY > t)
        return true;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (distance(p[i], p[j]) > t)
                return true;
    return false;
}
