// Height-map cutting and interference. The stock simulation lowers its map once per CL element,
// so every stamp visits only the nodes under its own window, skips nodes that already lie below
// the cutter, and compares and stores heights as floats. Raster moves (paths in a vertical plane)
// are cut slice by slice along the grid lines, which touches each node of the swept band once per
// element instead of once per move. The flat, corner-radius and tapered ends are swept exactly
// in TPMZMapSweep.cpp.
#include "math/TPMZMapCheck.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <utility>
#include <vector>

#include "math/PmToolTaper.h"
#include "math/TPMCylinder.h"
#include "math/TPMTool.h"
#include "math/TPMZMapOffset.h"
#include "math/TavMathDefs.h"
#include "math/ZMapNodeRange.h"

using zmapcut::chordRows;
using zmapcut::highIndex;
using zmapcut::isVertical;
using zmapcut::lowIndex;

namespace {

constexpr double kTiny = 1e-7;
// Slices of one element are shared among workers only when there is this much work.
constexpr double kParallelWork = 100000.0;
// Slices handed out together, so that neighbouring slices sharing a cache line stay on one worker.
constexpr int kSliceChunk = 16;

// Calls column(i, dx, m, j0, j1) for every column of the disc window of radius R at (px, py)
// that lies in columns iLo..iHi (m = R^2 - dx^2 >= 0, rows j0..j1 non-empty). A false return
// ends the walk.
template <typename Column>
void forDiscWindow(const TPMMap2D& g, int iLo, int iHi, double px, double py, double R, Column column)
{
    const int ni = g.GetNi();
    const int nj = g.GetNj();
    const double ox = g.GetOx(), oy = g.GetOy(), dxp = g.GetDx(), dyp = g.GetDy();
    const int i0 = std::max(lowIndex((px - R - ox) / dxp, ni), iLo);
    const int i1 = std::min(highIndex((px + R - ox) / dxp, ni), iHi);
    const double r2 = R * R;
    for (int i = i0; i <= i1; ++i) {
        const double dx = i * dxp + ox - px;
        const double m = r2 - dx * dx;
        if (m < 0.0)
            continue;
        int j0, j1;
        chordRows(py, std::sqrt(m), oy, dyp, nj, j0, j1);
        if (j0 > j1)
            continue;
        if (!column(i, dx, m, j0, j1))
            return;
    }
}

int workerCount(double work)
{
    if (work < kParallelWork)
        return 1;
    int n = TPMZMapOffset::GetWorkerCount();
    if (n <= 0)
        n = static_cast<int>(std::thread::hardware_concurrency());
    return std::max(1, n);
}

} // namespace

bool zmapcut::isVertical(const TPMVec3D& a, const TPMVec3D& b)
{
    // The same test by which the swept cylinder refuses a segment without plan length.
    return TPMVec2D(b.x - a.x, b.y - a.y).Length() <= tavmath::kLengthTol;
}

// ---- operator ---------------------------------------------------------------------------------

TPMZMapCheck::TPMZMapCheck(TPMZMap& target)
{
    ShareRows(target);
}

TPMZMapCheck::~TPMZMapCheck()
{
    ReleaseRows();
}

void TPMZMapCheck::RegisterId(int key, int id)
{
    for (int k = 0; k + 1 < m_ids.GetSize(); k += 2) {
        if (m_ids[k] == key) {
            m_ids[k + 1] = id;
            SetCurrentKey(m_currentKey);
            return;
        }
    }
    m_ids.Add(key);
    m_ids.Add(id);
    SetCurrentKey(m_currentKey);
}

int TPMZMapCheck::GetId(int key) const
{
    for (int k = 0; k + 1 < m_ids.GetSize(); k += 2) {
        if (m_ids[k] == key)
            return m_ids[k + 1];
    }
    return tavmath::kUnsetInt;
}

void TPMZMapCheck::SetCurrentKey(int key)
{
    m_currentKey = key;
    const int id = GetId(key);
    m_markByte = id == tavmath::kUnsetInt ? -1 : (id & 0xFF);
}

void TPMZMapCheck::SetColumnWindow(int i0, int i1)
{
    m_colLo = std::max(i0, 0);
    m_colHi = std::min(i1, GetNi() - 1);
    m_windowed = true;
    // A move whose plan extent, widened by the tool, ends a pitch or more short of these
    // bounds reaches no node of the window.
    m_windowLoX = m_colLo > 0 ? GetX(m_colLo) - GetDx() : -std::numeric_limits<double>::infinity();
    m_windowHiX = m_colHi < GetNi() - 1 ? GetX(m_colHi) + GetDx() : std::numeric_limits<double>::infinity();
}

int TPMZMapCheck::firstColumn(double q) const
{
    return std::max(lowIndex(q, GetNi()), m_colLo);
}

int TPMZMapCheck::lastColumn(double q) const
{
    return std::min(highIndex(q, GetNi()), m_colHi);
}

bool TPMZMapCheck::reachesWindow(const TPMVec3D& a, const TPMVec3D& b, double reach) const
{
    return std::max(a.x, b.x) + reach >= m_windowLoX && std::min(a.x, b.x) - reach <= m_windowHiX;
}

void TPMZMapCheck::collectIndex(int index)
{
    m_collectedIndices.AddNonSame(index);
}

bool TPMZMapCheck::StampBall(const TPMVec3D& p, double r)
{
    if (m_z == nullptr)
        return true;
    const double low = p.z - r;
    const double oy = GetOy(), dyp = GetDy();
    const bool cut = m_mode == kModeCut;
    bool clean = true;
    forDiscWindow(m_grid, m_colLo, m_colHi, p.x, p.y, r, [&](int i, double, double m, int j0, int j1) {
        float* row = m_z[i];
        for (int j = j0; j <= j1; ++j) {
            const float h = row[j];
            if (h < low)
                continue;
            const double dy = j * dyp + oy - p.y;
            const double q = m - dy * dy;
            if (q < 0.0)
                continue;
            const float zb = static_cast<float>(p.z - std::sqrt(q));
            if (h > zb) {
                clean = false;
                if (!cut)
                    return false;
                row[j] = zb;
                markCell(i, j);
            }
        }
        return true;
    });
    return clean;
}

bool TPMZMapCheck::StampFlat(const TPMVec3D& p, double r)
{
    if (m_z == nullptr)
        return true;
    const float zp = static_cast<float>(p.z);
    const bool cut = m_mode == kModeCut;
    bool clean = true;
    forDiscWindow(m_grid, m_colLo, m_colHi, p.x, p.y, r, [&](int i, double, double, int j0, int j1) {
        float* row = m_z[i];
        for (int j = j0; j <= j1; ++j) {
            if (row[j] >= p.z) {
                clean = false;
                if (!cut)
                    return false;
                row[j] = zp;
                markCell(i, j);
            }
        }
        return true;
    });
    return clean;
}

bool TPMZMapCheck::StampRadius(const TPMVec3D& p, double rt, double rc)
{
    if (m_z == nullptr)
        return true;
    const double b = p.z - rc;
    const float fb = static_cast<float>(b);
    // A corner radius above the tool radius leaves a spherical cap cut off at rt: no flat
    // bottom, rather than one as wide as the overhang.
    const double ri = std::max(0.0, rt - rc);
    const double ri2 = ri * ri;
    const double rc2 = rc * rc;
    const double oy = GetOy(), dyp = GetDy();
    const int nj = GetNj();
    const bool cut = m_mode == kModeCut;
    const bool marking = m_marking && m_flag != nullptr;
    bool clean = true;
    forDiscWindow(m_grid, m_colLo, m_colHi, p.x, p.y, rt, [&](int i, double dx, double, int j0, int j1) {
        float* row = m_z[i];
        int in0 = nj, in1 = -1;
        const double mi = ri2 - dx * dx;
        if (mi > 0.0)
            chordRows(p.y, std::sqrt(mi), oy, dyp, nj, in0, in1);
        for (int j = j0; j <= j1; ++j) {
            const float h = row[j];
            if (h < b)
                continue;
            const bool inner = j >= in0 && j <= in1;
            float z;
            if (inner) {
                z = fb;
            } else {
                const double dy = j * dyp + oy - p.y;
                const double e = std::sqrt(dx * dx + dy * dy) - ri;
                const double q = rc2 - e * e;
                if (q < 0.0)
                    continue;
                z = static_cast<float>(p.z - std::sqrt(q));
            }
            if (h > z) {
                clean = false;
                if (!cut)
                    return false;
                row[j] = z;
                if (marking) {
                    SetCurrentKey(inner ? kKeyRadiusFlat : kKeyRadiusCorner);
                    markCell(i, j);
                }
            }
        }
        return true;
    });
    return clean;
}

bool TPMZMapCheck::StampTaper(const TPMVec3D& p, double r1, double r2, double l)
{
    if (std::fabs(r1 - r2) < kTiny || r1 > r2)
        return StampFlat(p, r1);
    if (m_z == nullptr)
        return true;
    const double k = l / (r2 - r1);
    const float zp = static_cast<float>(p.z);
    const double r12 = r1 * r1;
    const double oy = GetOy(), dyp = GetDy();
    const int nj = GetNj();
    const bool cut = m_mode == kModeCut;
    bool clean = true;
    forDiscWindow(m_grid, m_colLo, m_colHi, p.x, p.y, r2, [&](int i, double dx, double, int j0, int j1) {
        float* row = m_z[i];
        int in0 = nj, in1 = -1;
        const double mi = r12 - dx * dx;
        if (mi > 0.0)
            chordRows(p.y, std::sqrt(mi), oy, dyp, nj, in0, in1);
        for (int j = j0; j <= j1; ++j) {
            const float h = row[j];
            if (h < p.z)
                continue;
            float z;
            if (j >= in0 && j <= in1) {
                z = zp;
            } else {
                const double dy = j * dyp + oy - p.y;
                z = static_cast<float>(p.z + (std::sqrt(dx * dx + dy * dy) - r1) * k);
            }
            if (h > z) {
                clean = false;
                if (!cut)
                    return false;
                row[j] = z;
                markCell(i, j);
            }
        }
        return true;
    });
    return clean;
}

namespace {

// The swept ball's frame as the cylinder describes it. The fast sweep and the plain one take every
// value from here, so the heights they compute for a node are the same to the bit.
struct BallSweepFrame {
    TPMCylinder cyl;
    double planLen = 0.0;
    double ddx = 0.0, ddy = 0.0; // plan direction
    double slope = 0.0;          // dz per plan length
    double shift = 0.0;          // sine of the climb: the contact point trails by c * shift
    double upZ = 0.0;
    double r2 = 0.0;
    double low = 0.0; // lowest point of the swept ball

    // False for a vertical move, which sweeps nothing beyond its end balls.
    bool set(const TPMVec3D& a, const TPMVec3D& b, double r)
    {
        cyl.SettingPram(a, b, r);
        if (!cyl.Setting2DParam())
            return false;
        const TPMVec3D axis = b - a;
        planLen = std::sqrt(axis.x * axis.x + axis.y * axis.y);
        ddx = axis.x / planLen;
        ddy = axis.y / planLen;
        slope = axis.z / planLen;
        const TPMVec3D up = TPMVec3D(ddy, -ddx, 0.0).Cross(axis).UnitVec();
        shift = -(up.x * ddx + up.y * ddy);
        upZ = up.z;
        r2 = r * r;
        low = cyl.GetMin();
        return true;
    }
};

// Relative margin of the square-root-free decisions: far above the rounding of the few operations
// they stand for, far below any difference that matters on a grid.
constexpr double kDecideMargin = 1e-9;
// Parameter guard added to the start of the certain end-ball stretch, so that rounding in
// planLen never puts a node there that still lies on the plan segment.
constexpr double kBallFromGuard = 1e-12;
// Widening (mm) of the per-column node ranges of the fast sweep.
constexpr double kRangeSlack = 1e-6;
// Below this a plan direction component is treated as zero when clipping a column.
constexpr double kFlatCoef = 1e-9;
constexpr double kHuge = 1e300;

} // namespace

bool TPMZMapCheck::SweepBallReference(const TPMVec3D& a, const TPMVec3D& b, double r)
{
    if (m_z == nullptr)
        return true;
    BallSweepFrame f;
    if (!f.set(a, b, r))
        return true;
    const double planLen = f.planLen, ddx = f.ddx, ddy = f.ddy, slope = f.slope;
    const double shift = f.shift, upZ = f.upZ, r2 = f.r2, low = f.low;

    const int nj = GetNj();
    const double ox = GetOx(), oy = GetOy(), dxp = GetDx(), dyp = GetDy();
    const TPMBox2D& box = f.cyl.GetBox2D();
    const int i0 = firstColumn((box.GetMin().x - ox) / dxp);
    const int i1 = lastColumn((box.GetMax().x - ox) / dxp);
    const bool cut = m_mode == kModeCut;
    bool clean = true;
    for (int i = i0; i <= i1; ++i) {
        const double x = i * dxp + ox;
        double y0, y1;
        if (!f.cyl.GetYRangeByZView(x, y0, y1))
            continue;
        const int j0 = lowIndex((y0 - oy) / dyp, nj);
        const int j1 = highIndex((y1 - oy) / dyp, nj);
        const double dx = x - a.x;
        float* row = m_z[i];
        for (int j = j0; j <= j1; ++j) {
            const float h = row[j];
            if (h < low)
                continue;
            const double dy = j * dyp + oy - a.y;
            const double off = dy * ddx - dx * ddy;
            const double q = r2 - off * off;
            if (q < 0.0)
                continue;
            const double c = std::sqrt(q);
            const double t = dx * ddx + dy * ddy;
            const double u = t - c * shift;
            if (u < 0.0)
                continue;
            double z;
            if (u < planLen) {
                z = a.z - c * upZ + u * slope;
            } else {
                const double e = t - planLen;
                const double q2 = q - e * e;
                if (q2 <= 0.0)
                    continue;
                z = b.z - std::sqrt(q2);
            }
            if (z < h) {
                clean = false;
                if (!cut)
                    return false;
                row[j] = static_cast<float>(z);
                markCell(i, j);
            }
        }
    }
    return clean;
}

// The same nodes and heights as SweepBallReference, with the square roots left out wherever the
// outcome is already certain without them. Most of a short move's band lies under the end ball,
// ahead of the segment: there the branch is known from t alone, and whether the ball reaches
// below the node follows from comparing squares (q2 against (b.z - h)^2). Only nodes that are
// lowered, and the few near the segment whose branch hangs on the contact point, take a root.
// The final heights do not depend on the order of the stores (each is the least candidate), so
// skipping a node that the plain sweep would have left alone changes nothing.
bool TPMZMapCheck::SweepBall(const TPMVec3D& a, const TPMVec3D& b, double r)
{
    if (m_z == nullptr)
        return true;
    BallSweepFrame f;
    if (!f.set(a, b, r))
        return true;
    const double planLen = f.planLen, ddx = f.ddx, ddy = f.ddy, slope = f.slope;
    const double shift = f.shift, upZ = f.upZ, r2 = f.r2, low = f.low;
    // Beyond this t the node is certainly on the end ball (u >= planLen): with shift <= 0 the
    // contact point never trails t; otherwise it trails it by at most r * shift.
    const double ballFrom = shift > 0.0 ? planLen + r * shift * (1.0 + kDecideMargin) + kBallFromGuard : planLen;
    const double shift2 = shift * shift * (1.0 + kDecideMargin);
    // Per column, only the nodes that can take a height are visited: those within r of b (the end
    // ball) and those of the strip along the segment whose contact point may lie on it,
    // t in [-r |shift|, ballFrom], |off| <= r. Both are widened by kRangeSlack, far beyond the
    // rounding of off and t, so every node the plain sweep would lower is still visited.
    const double rr = r + kRangeSlack;
    const double rr2 = rr * rr;
    const double tLo = -r * std::fabs(shift) * (1.0 + kDecideMargin) - kRangeSlack;
    const double tHi = ballFrom + kRangeSlack;

    const int nj = GetNj();
    const double ox = GetOx(), oy = GetOy(), dxp = GetDx(), dyp = GetDy();
    const TPMBox2D& box = f.cyl.GetBox2D();
    const int i0 = firstColumn((box.GetMin().x - ox) / dxp);
    const int i1 = lastColumn((box.GetMax().x - ox) / dxp);
    const bool cut = m_mode == kModeCut;
    bool clean = true;
    for (int i = i0; i <= i1; ++i) {
        const double x = i * dxp + ox;
        double y0, y1;
        if (!f.cyl.GetYRangeByZView(x, y0, y1))
            continue;
        const double dx = x - a.x;
        // Plan interval of the column, relative to a.y, that can take a height.
        double lo = kHuge, hi = -kHuge;
        const double dxb = x - b.x;
        const double md = rr2 - dxb * dxb;
        if (md > 0.0) {
            const double hc = std::sqrt(md);
            lo = b.y - a.y - hc;
            hi = b.y - a.y + hc;
        }
        double slo = -kHuge, shi = kHuge;
        // dy * ddx within dx * ddy -+ rr; dy * ddy within [tLo, tHi] - dx * ddx.
        zmapcut::clipLinear(ddx, dx * ddy - rr, dx * ddy + rr, kFlatCoef, slo, shi);
        zmapcut::clipLinear(ddy, tLo - dx * ddx, tHi - dx * ddx, kFlatCoef, slo, shi);
        if (slo <= shi) {
            lo = std::min(lo, slo);
            hi = std::max(hi, shi);
        }
        if (lo > hi)
            continue;
        const int j0 = std::max(lowIndex((y0 - oy) / dyp, nj), lowIndex((a.y + lo - kRangeSlack - oy) / dyp, nj));
        const int j1 = std::min(highIndex((y1 - oy) / dyp, nj), highIndex((a.y + hi + kRangeSlack - oy) / dyp, nj));
        float* row = m_z[i];
        for (int j = j0; j <= j1; ++j) {
            const float h = row[j];
            if (h < low)
                continue;
            const double dy = j * dyp + oy - a.y;
            const double off = dy * ddx - dx * ddy;
            const double q = r2 - off * off;
            if (q < 0.0)
                continue;
            const double t = dx * ddx + dy * ddy;
            double z;
            bool onBall = t >= ballFrom;
            if (!onBall) {
                // u = t - c * shift < 0 for certain: behind the start, the ball at a covers it.
                if (t < 0.0 && (shift >= 0.0 || t * t > q * shift2))
                    continue;
                // Past the end by more than the trail: certainly on the end ball.
                if (shift > 0.0 && t >= planLen && (t - planLen) * (t - planLen) > q * shift2)
                    onBall = true;
            }
            if (onBall) {
                const double e = t - planLen;
                const double q2 = q - e * e;
                if (q2 <= 0.0)
                    continue;
                const double above = b.z - h;
                if (above > 0.0 && q2 * (1.0 + kDecideMargin) < above * above)
                    continue; // the ball's lowest point over the node stays above it
                z = b.z - std::sqrt(q2);
            } else {
                const double c = std::sqrt(q);
                const double u = t - c * shift;
                if (u < 0.0)
                    continue;
                if (u < planLen) {
                    z = a.z - c * upZ + u * slope;
                } else {
                    const double e = t - planLen;
                    const double q2 = q - e * e;
                    if (q2 <= 0.0)
                        continue;
                    z = b.z - std::sqrt(q2);
                }
            }
            if (z < h) {
                clean = false;
                if (!cut)
                    return false;
                row[j] = static_cast<float>(z);
                markCell(i, j);
            }
        }
    }
    return clean;
}

bool TPMZMapCheck::StampAndSweepBall(const TPMPntsLine& path, double r)
{
    const int n = path.GetPointNumber();
    if (n == 0)
        return true;
    bool clean = StampBall(path.GetPoint(0), r);
    if (!clean && m_mode != kModeCut)
        return false;
    for (int k = 0; k + 1 < n; ++k) {
        const TPMVec3D& a = path.GetPoint(k);
        const TPMVec3D& b = path.GetPoint(k + 1);
        if (!reachesWindow(a, b, r))
            continue;
        const bool segmentClean = isVertical(a, b) ? StampBall(a.z < b.z ? a : b, r) : SweepBall(a, b, r);
        if (!segmentClean) {
            clean = false;
            if (m_mode != kModeCut)
                return false;
        }
    }
    return clean;
}

bool TPMZMapCheck::CollectStampAndSweepBall(const TPMPntsLine& path, double r)
{
    const int saved = m_mode;
    m_mode = kModeCheck;
    const int n = path.GetPointNumber();
    if (n > 0 && !StampBall(path.GetPoint(0), r)) {
        m_collectedPoints.AddPoint(path.GetPoint(0));
        m_collectedIndices.AddNonSame(0);
    }
    for (int k = 0; k + 1 < n; ++k) {
        const TPMVec3D& a = path.GetPoint(k);
        const TPMVec3D& b = path.GetPoint(k + 1);
        if (isVertical(a, b) ? StampBall(a.z < b.z ? a : b, r) : SweepBall(a, b, r))
            continue;
        const int last = m_collectedPoints.GetPointNumber() - 1;
        const bool repeat = last >= 0 && std::fabs(m_collectedPoints[last].x - a.x) < kTiny &&
                            std::fabs(m_collectedPoints[last].y - a.y) < kTiny &&
                            std::fabs(m_collectedPoints[last].z - a.z) < kTiny;
        if (!repeat) {
            m_collectedPoints.AddPoint(a);
            m_collectedIndices.AddNonSame(k);
        }
        m_collectedPoints.AddPoint(b);
        m_collectedIndices.AddNonSame(k + 1);
    }
    m_mode = saved;
    return m_collectedPoints.IsEmpty();
}

int TPMZMapCheck::PlaneAxis(const TPMPntsLine& path)
{
    int axis = 0;
    if (path.CheckXYConst(axis) && IsMonotoneInPlane(path, axis))
        return axis;
    return -1;
}

void TPMZMapCheck::CutBallPath(const TPMPntsLine& path, double r, int planeAxis)
{
    if (planeAxis >= 0)
        SliceBall(path, r, planeAxis);
    else
        StampAndSweepBall(path, r);
}

bool TPMZMapCheck::IsMonotoneInPlane(const TPMPntsLine& path, int axis)
{
    const int n = path.GetPointNumber();
    if (n < 2)
        return true;
    const int c = axis == 0 ? 1 : 0;
    const double sign = path.GetLast()[c] < path.GetFirst()[c] ? -1.0 : 1.0;
    for (int k = 0; k + 1 < n; ++k) {
        if (sign * (path.GetPoint(k + 1)[c] - path.GetPoint(k)[c]) < -kTiny)
            return false;
    }
    return true;
}

bool TPMZMapCheck::cutSlice(const std::vector<ProfilePoint>& profile, int base, int first, int last, int n, double r,
                            double rho2, bool alongJ, int fixed)
{
    const double rho = std::sqrt(rho2);
    const double os = alongJ ? GetOy() : GetOx();
    const double ds = alongJ ? GetDy() : GetDx();
    const int count = alongJ ? GetNj() : GetNi();
    // Nodes along i stay inside the column window.
    const int lo = alongJ ? 0 : std::max(m_colLo, 0);
    const int hi = alongJ ? count - 1 : std::min(m_colHi, count - 1);
    const bool cut = m_mode == kModeCut;
    const bool collect = m_mode == kModeCollect;
    bool clean = true;
    auto rec = [&](int k) -> const ProfilePoint& { return profile[static_cast<std::size_t>(k - base)]; };
    auto cell = [&](int k) -> float& { return alongJ ? m_z[fixed][k] : m_z[k][fixed]; };
    auto mark = [&](int k) {
        if (alongJ)
            markCell(fixed, k);
        else
            markCell(k, fixed);
    };

    // Arc of point k between its start and end on the s axis.
    auto arc = [&](int k) -> bool {
        const ProfilePoint& p = rec(k);
        const double from = k == 0 ? p.s - rho : p.s + rho * rec(k - 1).sn;
        const double to = k == n - 1 ? p.s + rho : p.s + rho * p.sn;
        const int a0 = std::max(lowIndex((from - os) / ds, count), lo);
        const int a1 = std::min(highIndex((to - os) / ds, count), hi);
        const double top = p.zb + r;
        bool hit = false;
        for (int m = a0; m <= a1; ++m) {
            const double e = m * ds + os - p.s;
            const double q = rho2 - e * e;
            const float z = static_cast<float>(q > 0.0 ? top - std::sqrt(q) : top);
            float& h = cell(m);
            if (z < h) {
                hit = true;
                if (!cut)
                    break;
                h = z;
                mark(m);
            }
        }
        if (hit && collect)
            collectIndex(p.index);
        return !hit;
    };
    // Offset segment of the pair (k, k + 1).
    auto segment = [&](int k) -> bool {
        const ProfilePoint& p = rec(k);
        const double from = p.s + rho * p.sn;
        const double to = rec(k + 1).s + rho * p.sn;
        const double start = p.zb - rho * p.cs + r;
        const int a0 = std::max(lowIndex((from - os) / ds, count), lo);
        const int a1 = std::min(highIndex((to - os) / ds, count), hi);
        bool hit = false;
        for (int m = a0; m <= a1; ++m) {
            const float z = static_cast<float>(start + (m * ds + os - from) * p.slope);
            float& h = cell(m);
            if (z < h) {
                hit = true;
                if (!cut)
                    break;
                h = z;
                mark(m);
            }
        }
        if (hit && collect) {
            collectIndex(p.index);
            collectIndex(rec(k + 1).index);
        }
        return !hit;
    };

    // Arc of the first point, then for each pair its offset segment and the later point's arc.
    if (!arc(first)) {
        clean = false;
        if (m_mode == kModeCheck)
            return false;
    }
    for (int k = first; k <= last && k + 1 < n; ++k) {
        if (!segment(k)) {
            clean = false;
            if (m_mode == kModeCheck)
                return false;
        }
        if (k + 1 <= last && !arc(k + 1)) {
            clean = false;
            if (m_mode == kModeCheck)
                return false;
        }
    }
    return clean;
}

bool TPMZMapCheck::SliceBall(const TPMPntsLine& path, double r, int axis)
{
    const int n = path.GetPointNumber();
    if (m_z == nullptr || n == 0)
        return true;
    m_ballRadius = r;
    m_profileRadius = r;
    const int c = axis == 0 ? 1 : 0; // the coordinate that varies along the plane
    const bool reversed = path.GetLast()[c] < path.GetFirst()[c];
    auto pointAt = [&](int k) -> const TPMVec3D& { return path.GetPoint(reversed ? n - 1 - k : k); };

    // Slices: grid lines parallel to the plane within r of it.
    const bool alongJ = axis == 0; // X shared: slices are columns i, nodes run along j
    const double c0 = path.GetFirst()[axis];
    const double o = axis == 0 ? GetOx() : GetOy();
    const double d = axis == 0 ? GetDx() : GetDy();
    const int ns = axis == 0 ? GetNi() : GetNj();
    int s0 = lowIndex((c0 - r - o) / d, ns);
    int s1 = highIndex((c0 + r - o) / d, ns);
    if (alongJ) {
        s0 = std::max(s0, m_colLo);
        s1 = std::min(s1, m_colHi);
    }
    if (s0 > s1)
        return true;

    // Points whose arcs or offset segments reach the window's nodes (all points without a
    // window). Extra points change nothing: a node takes the least height of all candidates.
    int first = 0, last = n - 1;
    if (m_windowed && !alongJ) {
        const double lo = GetX(std::max(m_colLo, 0)) - GetDx() - r;
        const double hi = GetX(std::min(m_colHi, GetNi() - 1)) + GetDx() + r;
        first = n;
        last = -1;
        for (int k = 0; k < n; ++k) {
            const double sk = pointAt(k)[c];
            double sMin = sk, sMax = sk;
            if (k + 1 < n) {
                const double next = pointAt(k + 1)[c];
                sMin = std::min(sMin, next);
                sMax = std::max(sMax, next);
            }
            if (sMax >= lo && sMin <= hi) {
                first = std::min(first, k);
                last = k;
            }
        }
        if (first > last)
            return true;
    }

    const int base = std::max(first - 1, 0);
    const int top = std::min(last + 1, n - 1);
    std::vector<ProfilePoint> profile(static_cast<std::size_t>(top - base + 1));
    for (int k = base; k <= top; ++k) {
        const TPMVec3D& p = pointAt(k);
        profile[static_cast<std::size_t>(k - base)] = {p[c], p.z - m_ballRadius,      0.0, 1.0,
                                                       0.0,  reversed ? n - 1 - k : k};
    }
    for (int k = base; k < top; ++k) {
        ProfilePoint& p = profile[static_cast<std::size_t>(k - base)];
        const ProfilePoint& q = profile[static_cast<std::size_t>(k - base + 1)];
        const double ds = q.s - p.s;
        const double dz = q.zb - p.zb;
        const double len = std::sqrt(ds * ds + dz * dz);
        if (len >= kTiny) {
            p.sn = dz / len;
            p.cs = ds / len;
        }
        p.slope = std::fabs(ds) < kTiny ? 0.0 : dz / ds;
    }

    const double r2 = m_profileRadius * m_profileRadius;
    auto rhoOf = [&](int idx) {
        const double dist = c0 - (idx * d + o);
        return r2 - dist * dist;
    };
    auto slice = [&](int idx) { return cutSlice(profile, base, first, last, n, r, rhoOf(idx), alongJ, idx); };

    const double span = std::fabs(profile.back().s - profile.front().s) + 2.0 * r;
    const double work = (s1 - s0 + 1) * (span / (alongJ ? GetDy() : GetDx()) + n);
    const int workers =
        m_mode == kModeCut && !m_windowed ? std::min(workerCount(work), (s1 - s0) / kSliceChunk + 1) : 1;
    if (workers > 1) {
        // Each slice owns its own line of nodes, so slices can be cut in any order.
        std::atomic<int> next{s0};
        auto run = [&] {
            for (int chunk = next.fetch_add(kSliceChunk); chunk <= s1; chunk = next.fetch_add(kSliceChunk)) {
                for (int idx = chunk; idx <= std::min(s1, chunk + kSliceChunk - 1); ++idx) {
                    if (rhoOf(idx) > 0.0)
                        slice(idx);
                }
            }
        };
        std::vector<std::thread> pool;
        pool.reserve(static_cast<std::size_t>(workers - 1));
        for (int t = 1; t < workers; ++t)
            pool.emplace_back(run);
        run();
        for (auto& t : pool)
            t.join();
        return true; // the cut result is not reported
    }

    bool clean = true;
    for (int idx = s0; idx <= s1; ++idx) {
        if (!(rhoOf(idx) > 0.0))
            continue;
        if (!slice(idx)) {
            clean = false;
            if (m_mode == kModeCheck)
                return false;
        }
    }
    if (m_mode == kModeCollect && !m_collectedIndices.IsEmpty()) {
        for (int k = 0; k < m_collectedIndices.GetSize(); ++k)
            m_collectedPoints.AddPoint(path.GetPoint(m_collectedIndices[k]));
        return false;
    }
    return clean;
}

// ---- height-map members -----------------------------------------------------------------------

void TPMZMap::CuttingUpdateMapByBall(const TPMPntsLine& path, const double& r, bool mark, int id)
{
    if (m_z == nullptr || path.IsEmpty())
        return;
    TPMZMapCheck op(*this);
    op.SetMode(TPMZMapCheck::kModeCut);
    if (mark) {
        op.SetMarking(true);
        op.RegisterId(TPMZMapCheck::kKeyBall, id);
        op.SetCurrentKey(TPMZMapCheck::kKeyBall);
    }
    op.CutBallPath(path, r, TPMZMapCheck::PlaneAxis(path));
}

void TPMZMap::CuttingUpdateMapByFlat(const TPMPntsLine& path, const double& r, bool mark, int id)
{
    if (m_z == nullptr || path.IsEmpty())
        return;
    TPMZMapCheck op(*this);
    op.SetMode(TPMZMapCheck::kModeCut);
    if (mark) {
        op.SetMarking(true);
        op.RegisterId(TPMZMapCheck::kKeyFlat, id);
        op.SetCurrentKey(TPMZMapCheck::kKeyFlat);
    }
    op.CutFlatPath(path, r);
}

void TPMZMap::CuttingUpdateMapByRadius(const TPMPntsLine& path, const double& rt, const double& rc, bool mark, int id,
                                       int id2)
{
    if (m_z == nullptr || path.IsEmpty())
        return;
    TPMZMapCheck op(*this);
    op.SetMode(TPMZMapCheck::kModeCut);
    if (mark) {
        // The flat bottom carries the first id, the corner the second.
        op.SetMarking(true);
        op.RegisterId(TPMZMapCheck::kKeyRadiusCorner, id2);
        op.RegisterId(TPMZMapCheck::kKeyRadiusFlat, id);
        op.SetCurrentKey(TPMZMapCheck::kKeyRadiusFlat);
    }
    op.CutRadiusPath(path, rt, rc);
}

void TPMZMap::CuttingUpdateMapByTaper(const TPMPntsLine& path, const double& r1, const double& r2, const double& l,
                                      bool mark, int id)
{
    if (m_z == nullptr || path.IsEmpty())
        return;
    TPMZMapCheck op(*this);
    op.SetMode(TPMZMapCheck::kModeCut);
    if (mark) {
        op.SetMarking(true);
        op.RegisterId(TPMZMapCheck::kKeyTaper, id);
        op.SetCurrentKey(TPMZMapCheck::kKeyTaper);
    }
    op.CutTaperPath(path, r1, r2, l);
}

namespace {

// Densified copy of a path for the stamp-sampled whole-tool update.
TPMPntsLine densified(const TPMPntsLine& path, double pitch)
{
    TPMPntsLine out(path);
    out.InsertConstPitch(pitch);
    return out;
}

} // namespace

bool TPMZMap::CuttingUpdateMapByTool(const TPMPntsLine& path, const TPMTool& tool, const TPMZMap* reference, bool mark,
                                     int shankId, int holderId)
{
    if (m_z == nullptr || path.IsEmpty())
        return false;
    TPMZMapCheck op(*this);
    op.SetMode(TPMZMapCheck::kModeCut);
    if (mark) {
        op.SetMarking(true);
        op.RegisterId(TPMZMapCheck::kKeyShank, shankId);
        op.RegisterId(TPMZMapCheck::kKeyHolder, holderId);
    }
    auto applySteps = [&](const TPMVec3D& p, double z, const std::vector<PmToolTaper>& steps) {
        for (const PmToolTaper& step : steps) {
            const TPMVec3D at(p.x, p.y, z);
            if (step.shapeCode == PmToolTaper::kShapeStraight)
                op.StampFlat(at, step.lowerRad);
            else if (step.shapeCode == PmToolTaper::kShapeTapered)
                op.StampTaper(at, step.lowerRad, step.upperRad, step.length);
            z += step.length;
        }
    };
    const TPMPntsLine pts = densified(path, GetDx());
    bool applied = false;
    for (int k = 0; k < pts.GetPointNumber(); ++k) {
        const TPMVec3D& p = pts[k];
        double top = 0.0;
        if (reference != nullptr && reference->GetMaxZ(p.x, p.y, top) && p.z > top)
            continue;
        applied = true;
        const double lowest = p.z - tool.GetToolTipLength();
        op.SetCurrentKey(TPMZMapCheck::kKeyShank);
        applySteps(p, lowest + tool.GetShankLength(), tool.GetShankGroup());
        op.SetCurrentKey(TPMZMapCheck::kKeyHolder);
        applySteps(p, lowest + tool.GetToolLength(), tool.GetHolderGroup());
    }
    return applied;
}

bool TPMZMap::CollisionCheckBall(const TPMVec3D& p, const double& r)
{
    TPMZMapCheck op(*this);
    op.SetMode(TPMZMapCheck::kModeCheck);
    return op.StampBall(p, r);
}

bool TPMZMap::CollisionLineCheckBall(const TPMVec3D& from, const TPMVec3D& to, const double& r)
{
    TPMZMapCheck op(*this);
    op.SetMode(TPMZMapCheck::kModeCheck);
    return op.SweepBall(from, to, r);
}

bool TPMZMap::CollisionBallCheck(const TPMPntsLine& path, const double& r)
{
    TPMZMapCheck op(*this);
    op.SetMode(TPMZMapCheck::kModeCheck);
    const int axis = TPMZMapCheck::PlaneAxis(path);
    if (axis >= 0)
        return op.SliceBall(path, r, axis);
    return op.StampAndSweepBall(path, r);
}

bool TPMZMap::CollisionBallCheck(const TPMPntsLine& path, const double& r, TPMPntsLine& hits)
{
    hits.Clear();
    TPMZMapCheck op(*this);
    const int axis = TPMZMapCheck::PlaneAxis(path);
    if (axis >= 0) {
        op.SetMode(TPMZMapCheck::kModeCollect);
        if (!op.SliceBall(path, r, axis))
            hits = op.GetCollectedPoints();
    } else {
        op.CollectStampAndSweepBall(path, r);
        hits = op.GetCollectedPoints();
    }
    return hits.IsEmpty();
}

bool TPMZMap::CollisionSpeedLineCheck(const TPMPntsLine& path, const double& r, int axis)
{
    TPMZMapCheck op(*this);
    op.SetMode(TPMZMapCheck::kModeCheck);
    if (TPMZMapCheck::IsMonotoneInPlane(path, axis))
        return op.SliceBall(path, r, axis);
    return op.StampAndSweepBall(path, r);
}
