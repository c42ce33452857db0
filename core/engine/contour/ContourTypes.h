// Plain value types of the 2-D contour library: points, boxes, the six-double element with its
// kind codes, positions on a contour, and the library's fixed tolerances.
#pragma once

#include <cmath>
#include <vector>

namespace contour {

/// Element kinds. Anything other than a line is a circular arc.
constexpr int kKindLine = 3;
constexpr int kKindCircle = 6;
constexpr int kKindArc = 7;
/// Inside the offset only: an arc that collapsed into one point, stored as a zero-length line.
constexpr int kKindCollapsed = -3;

constexpr double kTwoPi = 6.28318530717959;
constexpr double kHalfPi = 1.5707963267949;
constexpr double kPi = 3.14159265358979;

/// Coincidence of points, degenerate lengths and radii, position codes, box padding.
constexpr double kTol = 1e-6;
/// Per-axis equality of `PntsDiffer` (kTol divided by the square root of 2).
constexpr double kAxisTol = 7.07106781186545e-7;
/// Closure of a contour in `IsContOpen`.
constexpr double kCloseTol = 5e-5;
/// Degenerate areas, short arcs of move output, probe step of point location: a length (mm),
/// area (mm^2) or angle (radians) under this is none. The tightest bound a path keeps
/// (0.002 mm): an element, pitch or tool that small has nothing a path could show, and the
/// passes built on it would divide by noise.
constexpr double kDegenerate = 0.002;
/// Tangency in the fine intersection variants.
constexpr double kFineTol = 1e-8;
/// Start value of minimum searches and boxes.
constexpr double kHuge = 1e20;
/// mm: the clean-up tolerance before an offset: elements shorter than this go and neighbours
/// within it merge. A tenth of the tightest bound, so nothing a path could show is lost, and
/// far over kTol, so the offset meets no sliver whose direction is rounding noise.
constexpr double kCleanTol = 0.0002;
/// mm along a contour: two crossings whose distances from the contour's start differ by less
/// than this are one crossing, and one this near the contour's length lies at its start. Five
/// times kTol, since each distance sums the rounding of every element before it.
constexpr double kSameLengthTol = 5e-6;
/// mm: a point this near a line (its cross product with the line's unit direction) lies on
/// it. Wider than kTol: the points tested are ends of other elements, offset and clipped.
constexpr double kOnLineTol = 0.00002;
/// Radians: a ramp's slant angle under this is none (the ramp would never come down), and the
/// pass is refused.
constexpr double kLeastSlantRad = 0.00002;

struct Pnt {
    double x = 0.0;
    double y = 0.0;
};

inline Pnt operator+(Pnt a, Pnt b)
{
    return {a.x + b.x, a.y + b.y};
}
inline Pnt operator-(Pnt a, Pnt b)
{
    return {a.x - b.x, a.y - b.y};
}
inline Pnt operator*(double s, Pnt a)
{
    return {s * a.x, s * a.y};
}
inline double Dot(Pnt a, Pnt b)
{
    return a.x * b.x + a.y * b.y;
}
inline double Cross(Pnt a, Pnt b)
{
    return a.x * b.y - a.y * b.x;
}
/// Length of a vector (a plain square root: hypot's extra care costs more than it gives here).
inline double Norm(Pnt a)
{
    return std::sqrt(a.x * a.x + a.y * a.y);
}

/// {xmin, xmax, ymin, ymax}.
struct Box {
    double xmin = kHuge;
    double xmax = -kHuge;
    double ymin = kHuge;
    double ymax = -kHuge;
};

inline Box Grown(Box b, double d)
{
    return {b.xmin - d, b.xmax + d, b.ymin - d, b.ymax + d};
}

/// One contour element. Line (kind 3): x0, y0, z0, x1, y1, z1. Arc (other kinds): cx, cy, cz,
/// signed radius, a0, a1, stored counter-clockwise from a0 to a1; a negative radius runs
/// clockwise from a1 to a0. The third value carries a boolean routine's source tag.
struct ContElem {
    double v[6] = {0, 0, 0, 0, 0, 0};

    static ContElem Line(Pnt a, Pnt b, double za = 0.0, double zb = 0.0) { return {{a.x, a.y, za, b.x, b.y, zb}}; }
    static ContElem Arc(Pnt c, double r, double a0, double a1, double cz = 0.0) { return {{c.x, c.y, cz, r, a0, a1}}; }
    Pnt p0() const { return {v[0], v[1]}; }
    Pnt p1() const { return {v[3], v[4]}; }
    Pnt centre() const { return {v[0], v[1]}; }
    double r() const { return v[3]; }
    double a0() const { return v[4]; }
    double a1() const { return v[5]; }
};

/// Where a point lies on a contour: element index and position code on that element
/// (1 at its start, 2 at its end, 0 inside).
struct ContPos {
    int index = 0;
    int code = 0;
};

/// One contour held in growable storage: a kind per element and the elements.
struct Contour {
    std::vector<int> kinds;
    std::vector<ContElem> elems;

    int size() const { return static_cast<int>(elems.size()); }
    void push(int kind, const ContElem& e)
    {
        kinds.push_back(kind);
        elems.push_back(e);
    }
    void resize(int n)
    {
        kinds.resize(n);
        elems.resize(n);
    }
    void clear()
    {
        kinds.clear();
        elems.clear();
    }
};

/// Counter-clockwise sweep of a stored angle range.
inline double ArcSweep(double a0, double a1)
{
    double s = a1 - a0;
    if (s < 0.0)
        s += kTwoPi;
    return s;
}

/// Lines, and the collapsed arcs of the offset that are stored as lines.
inline bool IsLine(int kind)
{
    return kind == kKindLine || kind == kKindCollapsed;
}

} // namespace contour
