/*
 * Thins polylines and lists of heights by dropping entries that add less than a tolerance. Both
 * polyline reducers build the result in a separate vector: thinPass works along the stretch, then
 * closeTest looks at the seam of a closed outline, which thinPass cannot judge. The input is
 * overwritten only after both succeed, so a failure status leaves the points as they were.
 */
#include "core/engine/IofReduce.h"

#include "core/engine/IofHoPolyline.h"
#include "core/engine/IofObject.h"
#include "core/engine/IofTolerances.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// False, with d untouched, when the points are closer than `minimum`. A step no longer than
// kUnitLengthMm is handed back undivided, so d is not of unit length then.
bool unitOf(const IofPoint2d& a, const IofPoint2d& b, IofPoint2d& d, double minimum)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double l = std::hypot(dx, dy);
    if (l < minimum)
        return false;
    d = l > ioftol::kUnitLengthMm ? IofPoint2d{dx / l, dy / l} : IofPoint2d{dx, dy};
    return true;
}

double lineDistance(const IofPoint2d& p, const IofPoint2d& a, const IofPoint2d& d)
{
    // The cross product is a distance only because d has unit length. It measures to the endless
    // line, not the segment: from (5, 0.3) to the x axis it gives 0.3.
    return std::fabs(d.x * (p.y - a.y) - d.y * (p.x - a.x));
}

/// The kept points strictly between f and l. False when a chord is degenerate.
bool thinPass(const IofPoint2d* p, int f, int l, double tolerance, double cosAngle, std::vector<IofPoint2d>& out)
{
    // k is the last kept point; counter reaches 3 once two usable segments follow it, the least
    // that leaves a point to test.
    int k = f;
    int counter = 1;
    IofPoint2d prev{0, 0};
    for (int j = f + 1; j <= l; ++j) {
        IofPoint2d cur;
        if (!unitOf(p[j - 1], p[j], cur, ioftol::kPolylinePointMm))
            continue;
        ++counter;
        if (counter > 2) {
            IofPoint2d chord;
            if (!unitOf(p[k], p[j], chord, ioftol::kPolylinePointMm))
                return false;
            // The turn between neighbouring segments must stay below the angle, so its cosine must
            // lie above cosAngle.
            bool drop = prev.x * cur.x + prev.y * cur.y > cosAngle;
            // Every point passed since k is measured against the new chord, so small deviations
            // cannot add up along a slow curve.
            for (int m = k + 1; drop && m <= j - 1; ++m)
                drop = lineDistance(p[m], p[k], chord) < tolerance;
            if (!drop) {
                out.push_back(p[j - 1]);
                k = j - 1;
                // The segment ending at j already starts at the new k, so the next usable one is
                // tested at once.
                counter = 2;
            }
        }
        prev = cur;
    }
    return true;
}

/// The closing point test of a closed output: 0 and the output shortened by its first point
/// when that point lies on the line through its neighbours; 1..3 the degenerate segment
/// (last, first, chord).
int closeTest(std::vector<IofPoint2d>& out, double tolerance, double cosAngle)
{
    // Needs at least four points with the last repeating the first: the seam's neighbours are then
    // out[n - 2] and out[1].
    const std::size_t n = out.size();
    IofPoint2d d1, d2, chord;
    if (!unitOf(out[n - 2], out[n - 1], d1, ioftol::kPolylinePointMm))
        return 1;
    if (!unitOf(out[0], out[1], d2, ioftol::kPolylinePointMm))
        return 2;
    if (d1.x * d2.x + d1.y * d2.y <= cosAngle)
        return 0;
    if (!unitOf(out[n - 2], out[1], chord, ioftol::kPolylinePointMm))
        return 3;
    if (lineDistance(out[0], out[1], chord) < tolerance) {
        out.erase(out.begin());
        // The repeated end point must follow the new start to keep the outline closed: A B C D A
        // becomes B C D B.
        out.back() = out.front();
    }
    return 0;
}

} // namespace

int IofObject::ReducePoints2d(IofPoint2d* points, int& count, double tolerance, double angle, bool closed) const
{
    if (count < 3)
        return 0;
    const double cosAngle = std::cos(angle);
    std::vector<IofPoint2d> out;
    out.reserve(static_cast<std::size_t>(count));
    out.push_back(points[0]);
    if (!thinPass(points, 0, count - 1, tolerance, cosAngle, out)) {
        m_log << "### IofObject::ReducePoints2d : status = -1\n";
        return -1;
    }
    out.push_back(points[count - 1]);
    if (closed && out.size() >= 4 && std::fabs(out.front().x - out.back().x) < ioftol::kPolylinePointMm &&
        std::fabs(out.front().y - out.back().y) < ioftol::kPolylinePointMm) {
        if (const int bad = closeTest(out, tolerance, cosAngle); bad != 0) {
            m_log << "### IofObject::ReducePoints2d : status = " << -(bad + 1) << "\n";
            // Statuses -2 to -4 tell which seam segment was degenerate; -1 is left to thinPass.
            return -(bad + 1);
        }
    }
    std::copy(out.begin(), out.end(), points);
    count = static_cast<int>(out.size());
    return 0;
}

int IofReduceContPolyline(const IofObject& logger, IofHoPolyline* polyline, double tolerance, double angle, int head,
                          int tail, int open)
{
    const auto fail = [&logger](int status) {
        logger.m_log << "### IofCalcCl::ReduceContPolyline : status = " << status << "\n";
        return status;
    };
    if (!polyline)
        return fail(-1);
    if (head < 0 || tail < 0)
        return fail(-2);
    const bool closed = polyline->IsClosed(ioftol::kPolylinePointMm) && open == 0;
    const int count = polyline->m_nCount;
    if (count < 3)
        return 0;
    const IofPoint2d* p = polyline->m_pPoints;
    int f = 0;
    int l = count - 1;
    if (!closed) {
        // Head and tail points are protected on open polylines only. With 10 points, head 2 and
        // tail 1, f is 2 and l is 8, so only points 3 to 7 can go.
        f = head;
        l = count - tail - 1;
        if (l < f + 2)
            return 0;
    }
    const double cosAngle = std::cos(angle);
    std::vector<IofPoint2d> out(p, p + f + 1);
    if (!thinPass(p, f, l, tolerance, cosAngle, out))
        return fail(-3);
    out.insert(out.end(), p + l, p + count);
    if (closed && out.size() >= 4)
        if (const int bad = closeTest(out, tolerance, cosAngle); bad != 0)
            return fail(-(bad + 3));
    polyline->SetPoints(out.data(), static_cast<int>(out.size()), count);
    return 0;
}

// Each height is compared with the last one kept, not with its neighbour: 0, 0.6, 1.2 at tolerance
// 1 leaves 0 and 1.2. The order decides which height of a close group survives, the lowest when
// ascending, the highest when descending.
void IofSortLevels(std::vector<double>& heights, bool ascending, double tolerance)
{
    std::sort(heights.begin(), heights.end());
    if (!ascending)
        std::reverse(heights.begin(), heights.end());
    std::vector<double> kept;
    for (double z : heights)
        if (kept.empty() || std::fabs(z - kept.back()) > tolerance)
            kept.push_back(z);
    heights.swap(kept);
}
