#include "kernel/evalcore/PmWindowClip.h"

#include <cmath>
#include <utility>

namespace {

constexpr int kAbove = 1;
constexpr int kBelow = 2;
constexpr int kRight = 4;
constexpr int kLeft = 8;
/// Units of the window's coordinates: two ends closer than this in x (or y) make a vertical (or
/// horizontal) segment, and a segment with both is a point. The point tolerance, so a line
/// whose ends coincide is never given a slope made of their rounding.
constexpr double kTiny = 1e-6;

struct Window {
    double xmin, ymin, xmax, ymax;

    int code(double x, double y) const { return pm_clip__outcode(x, y, xmin, ymin, xmax, ymax); }
    /// Moves (x, y) onto the border named by the lowest set bit of its code, along the
    /// segment to (ox, oy).
    void moveToBorder(int c, double& x, double& y, double ox, double oy) const
    {
        if (c & kAbove) {
            x = x + (ox - x) * (ymax - y) / (oy - y);
            y = ymax;
        } else if (c & kBelow) {
            x = x + (ox - x) * (ymin - y) / (oy - y);
            y = ymin;
        } else if (c & kRight) {
            y = y + (oy - y) * (xmax - x) / (ox - x);
            x = xmax;
        } else if (c & kLeft) {
            y = y + (oy - y) * (xmin - x) / (ox - x);
            x = xmin;
        }
    }
};

void put(double x1, double y1, double x2, double y2, double* ox1, double* oy1, double* ox2, double* oy2)
{
    *ox1 = x1;
    *oy1 = y1;
    *ox2 = x2;
    *oy2 = y2;
}

/// The point of the line through (x1, y1), (x2, y2) at x, moved onto y = 0 or y = height
/// when it lies below or above the window.
void lineAt(double x1, double y1, double x2, double y2, double x, double height, double& px, double& py)
{
    px = x;
    py = y1 + (y2 - y1) * (x - x1) / (x2 - x1);
    if (py < 0.0 || py > height) {
        const double y = py < 0.0 ? 0.0 : height;
        px = x1 + (x2 - x1) * (y - y1) / (y2 - y1);
        py = y;
    }
}

/// Rejections shared by the line and ray routines: both points beyond one border, or one
/// point given twice.
bool rejected(double x1, double y1, double x2, double y2, double width, double height)
{
    const int c1 = pm_clip__outcode_by_size(x1, y1, width, height);
    const int c2 = pm_clip__outcode_by_size(x2, y2, width, height);
    return (c1 & c2) != 0 || (std::fabs(x1 - x2) < kTiny && std::fabs(y1 - y2) < kTiny);
}

} // namespace

int pm_clip__outcode(double x, double y, double xmin, double ymin, double xmax, double ymax)
{
    int c = 0;
    if (y > ymax) {
        c |= kAbove;
    } else if (y < ymin) {
        c |= kBelow;
    }
    if (x > xmax) {
        c |= kRight;
    } else if (x < xmin) {
        c |= kLeft;
    }
    return c;
}

int pm_clip__outcode_by_size(double x, double y, double width, double height)
{
    return pm_clip__outcode(x, y, 0.0, 0.0, width, height);
}

int pm_clip__line_by_window(double x1, double y1, double x2, double y2, double xmin, double ymin, double xmax,
                            double ymax, double* ox1, double* oy1, double* ox2, double* oy2)
{
    const Window w{xmin, ymin, xmax, ymax};
    bool exchanged = false;
    // Each step puts one point on a border it lay beyond, so four steps per point suffice.
    for (int step = 0; step < 16; ++step) {
        int c1 = w.code(x1, y1), c2 = w.code(x2, y2);
        if ((c1 & c2) != 0)
            return 0;
        if (c1 == 0 && c2 == 0) {
            if (exchanged) {
                put(x2, y2, x1, y1, ox1, oy1, ox2, oy2);
            } else {
                put(x1, y1, x2, y2, ox1, oy1, ox2, oy2);
            }
            return 1;
        }
        if (c1 == 0) {
            std::swap(x1, x2);
            std::swap(y1, y2);
            std::swap(c1, c2);
            exchanged = !exchanged;
        }
        w.moveToBorder(c1 & -c1, x1, y1, x2, y2);
    }
    return 0;
}

int pm_clip__line_by_size(double x1, double y1, double x2, double y2, double width, double height, double* ox1,
                          double* oy1, double* ox2, double* oy2)
{
    const Window w{0.0, 0.0, width, height};
    for (int step = 0; step < 16; ++step) {
        const int c1 = w.code(x1, y1), c2 = w.code(x2, y2);
        if ((c1 & c2) != 0)
            return 0;
        if (c1 == 0 && c2 == 0) {
            put(x1, y1, x2, y2, ox1, oy1, ox2, oy2);
            return 1;
        }
        if (c1 != 0) {
            w.moveToBorder(c1 & -c1, x1, y1, x2, y2);
        } else {
            w.moveToBorder(c2 & -c2, x2, y2, x1, y1);
        }
    }
    return 0;
}

int pm_clip__line_through_window(double x1, double y1, double x2, double y2, double width, double height, double* ox1,
                                 double* oy1, double* ox2, double* oy2)
{
    if (rejected(x1, y1, x2, y2, width, height))
        return 0;
    double ax, ay, bx, by;
    if (std::fabs(y1 - y2) < kTiny) {
        ax = 0.0, ay = y1, bx = width, by = y1;
    } else if (std::fabs(x1 - x2) < kTiny) {
        ax = x1, ay = 0.0, bx = x1, by = height;
    } else {
        lineAt(x1, y1, x2, y2, 0.0, height, ax, ay);
        lineAt(x1, y1, x2, y2, width, height, bx, by);
    }
    // From the first point's side to the second's.
    if ((bx - ax) * (x2 - x1) + (by - ay) * (y2 - y1) < 0.0) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    put(ax, ay, bx, by, ox1, oy1, ox2, oy2);
    return 1;
}

int pm_clip__ray_to_window(double x1, double y1, double x2, double y2, double width, double height, double* ox1,
                           double* oy1, double* ox2, double* oy2)
{
    if (rejected(x1, y1, x2, y2, width, height))
        return 0;
    double ex, ey;
    if (std::fabs(y1 - y2) < kTiny) {
        ex = x2 < x1 ? 0.0 : width, ey = y1;
    } else if (std::fabs(x1 - x2) < kTiny) {
        ex = x1, ey = y2 < y1 ? 0.0 : height;
    } else {
        lineAt(x1, y1, x2, y2, x2 < x1 ? 0.0 : width, height, ex, ey);
    }
    put(x1, y1, ex, ey, ox1, oy1, ox2, oy2);
    return 1;
}

void pm_vector__construct_zero(double* v)
{
    v[0] = v[1] = v[2] = 0.0;
}
