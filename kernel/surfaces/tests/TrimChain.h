// A trimming curve for the surface tests: a chain of Bezier segments in (u, w) handed out
// segment by segment; its 2-D queries work on the chords between control points, exact for
// segments of two points (straight trim edges).
#pragma once

#include "kernel/model/PmCurve.h"
#include "kernel/model/PmD2Result.h"
#include "kernel/values/SpBox.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace kqtest {

using Uw = std::array<double, 2>;

// All segments share one point vector, and a joint is stored once: two segments of order 4 take 4
// + 1 * 3 = 7 points. There must be at least one point, and the order must be 2 or more for the
// drawing loop to advance.
class TrimChain : public PmPCurve {
public:
    /// Segments of order points each, sharing their end points: order + (segments - 1) *
    /// (order - 1) points.
    TrimChain(std::vector<Uw> points, int order) : pts(std::move(points)), nc(order) { updateBox(); }

    PmObject* duplicate() const override { return new TrimChain(pts, nc); }
    // Because joints are shared, reversing the points reverses the whole chain. The set of points
    // stays the same, so the box needs no update.
    void reverseGeom() override { std::reverse(pts.begin(), pts.end()); }
    SpCoord3 startP() override { return SpCoord3(pts.front()[0], pts.front()[1], 0); }

    void drawAtParamc(PmSegmentOutput out, PmDrawBracket begin, PmDrawBracket end, int) override {
        begin(2);
        // Steps by order - 1 so that each segment starts at the previous one's last point: 7
        // points of order 4 give s = 0 and 3. The buffer lives only for the duration of the out
        // call.
        for (size_t s = 0; s + 1 < pts.size(); s += nc - 1) {
            std::vector<double> seg;
            for (int i = 0; i < nc; ++i) seg.insert(seg.end(), {pts[s + i][0], pts[s + i][1], 0.0});
            out(seg.data(), nc);
        }
        end(2);
    }

    // Adds up the signed angles under which p sees the chords. From the centre of a unit square
    // each edge, taken counter-clockwise, gives a quarter turn, so a full loop adds up to 2 pi.
    double d2AngleWithPoint(double* p, double tol, int* status) override {
        double sum = 0.0;
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            const double ax = pts[i][0] - p[0], ay = pts[i][1] - p[1];
            const double bx = pts[i + 1][0] - p[0], by = pts[i + 1][1] - p[1];
            // A point on the chain stops the sum and sets the status to 0; otherwise the status is
            // left alone, so the caller has to preset it. Checking first also keeps a point on a
            // corner away from the angle formula.
            if (distance(pts[i], pts[i + 1], p) <= tol) {
                *status = 0;
                return sum;
            }
            sum += std::atan2(ax * by - ay * bx, ax * bx + ay * by);
        }
        return sum;
    }

    int d2Pick(double* r, double tol) override {
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            // The rectangle r holds the low x and y, then the high x and y, and is widened by tol
            // on every side.
            if (segmentMeetsRect(pts[i], pts[i + 1], r[0] - tol, r[1] - tol, r[2] + tol, r[3] + tol)) return 1;
        }
        return 0;
    }

    Pm_d2_result_type1* d2CrossWithVertical(double c, double) override { return crossings(c, 0); }
    Pm_d2_result_type1* d2CrossWithHorizon(double c, double) override { return crossings(c, 1); }

private:
    void updateBox() {
        // Starts from the first point and not from an empty box, so the origin is not drawn in by
        // accident.
        SpBox box(SpCoord3(pts[0][0], pts[0][1], 0), SpCoord3(pts[0][0], pts[0][1], 0));
        for (const Uw& p : pts) box.marge(SpCoord3(p[0], p[1], 0));
        setBoundary(box);
    }

    static double distance(const Uw& a, const Uw& b, const double* p) {
        const double dx = b[0] - a[0], dy = b[1] - a[1];
        const double len2 = dx * dx + dy * dy;
        // A chord without length would divide by zero; t = 0 then measures the distance to its
        // single point.
        double t = len2 > 0 ? ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / len2 : 0.0;
        t = std::clamp(t, 0.0, 1.0);
        return std::hypot(a[0] + t * dx - p[0], a[1] + t * dy - p[1]);
    }

    // Liang-Barsky clip of the segment against the rectangle.
    static bool segmentMeetsRect(const Uw& a, const Uw& b, double x0, double y0, double x1, double y1) {
        double t0 = 0, t1 = 1;
        const double d[2] = {b[0] - a[0], b[1] - a[1]};
        const double lo[2] = {x0, y0}, hi[2] = {x1, y1};
        for (int k = 0; k < 2; ++k) {
            // A chord parallel to this axis' limits cannot be divided by d[k]. It is either
            // outside for good or sets no limit on t.
            if (d[k] == 0) {
                if (a[k] < lo[k] || a[k] > hi[k]) return false;
                continue;
            }
            double ta = (lo[k] - a[k]) / d[k], tb = (hi[k] - a[k]) / d[k];
            if (ta > tb) std::swap(ta, tb);
            t0 = std::max(t0, ta);
            t1 = std::min(t1, tb);
            // The comparison is strict, so a chord that only touches the border still counts as a
            // hit.
            if (t0 > t1) return false;
        }
        return true;
    }

    // Points where the chords meet x = c (axis 0) or y = c (axis 1).
    Pm_d2_result_type1* crossings(double c, int axis) {
        Pm_d2_result_type1* head = nullptr;
        for (size_t i = 0; i + 1 < pts.size(); ++i) {
            const double a = pts[i][axis], b = pts[i + 1][axis];
            // Skips chords wholly on one side and those running along the line, which also keeps a
            // zero out of the division. A corner exactly on the line passes for both of its chords
            // and gives two nodes.
            if ((a - c) * (b - c) > 0 || a == b) continue;
            const double t = (c - a) / (b - a);
            // For c = 0.4 on the edge from (0.3, 0.7) to (0.7, 0.7), t = 0.1 / 0.4 = 0.25 and the
            // other coordinate is 0.7.
            const double other = pts[i][1 - axis] + t * (pts[i + 1][1 - axis] - pts[i][1 - axis]);
            // The nodes come from malloc, so they have to be released with free and not with
            // delete.
            auto* n = static_cast<Pm_d2_result_type1*>(std::malloc(sizeof(Pm_d2_result_type1)));
            n->xmin = n->xmax = axis == 0 ? c : other;
            n->ymin = n->ymax = axis == 0 ? other : c;
            n->next = head;
            head = n;
        }
        // Nodes were put in front one by one and stand in reverse chord order; this call sorts
        // them along the line.
        return axis == 0 ? d2_result__sort_merge_vertical(head) : d2_result__sort_merge_horizon(head);
    }

    std::vector<Uw> pts;
    int nc;
};

/// A closed polygon loop of straight trim edges, one curve per edge.
template <class Loop>
Loop* polygonLoop(const std::vector<Uw>& corners) {
    auto* loop = new Loop();
    for (size_t i = 0; i < corners.size(); ++i) {
        // The modulo leads the last edge back to the first corner. Order 2 makes each curve a
        // single straight chord.
        loop->addPCurve(new TrimChain({corners[i], corners[(i + 1) % corners.size()]}, 2));
    }
    return loop;
}

}  // namespace kqtest
