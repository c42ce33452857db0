// Geometry shared by the cutting kernels and the stock queries: a move's frame, where a cell
// centre lies relative to it, the row stretch within a radius of the move, and the lower
// profiles of the corner-radius and conical bodies.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace tavdiravu::cutgeometry {

inline constexpr double kInf = std::numeric_limits<double>::infinity();

// A cell index from a real one, truncated towards zero and kept within [lo, hi]; coordinates that
// are not numbers or lie far outside the grid never reach an integer conversion.
inline int cellIndex(double v, int lo, int hi)
{
    if (!(v > lo))
        return lo;
    if (!(v < hi))
        return hi;
    return static_cast<int>(v);
}

// Geometry of a move, A the lower end.
struct Frame {
    double ax, ay, az, bx, by, bz;
    double dx, dy, dz; // B - A
    double h;          // horizontal length (may be 0)
    double ex, ey;     // unit horizontal direction, (1, 0) without horizontal motion
    double m;          // dz / h, 0 without horizontal motion
    double sinTilt;    // dz / L3
    double l3;
};

inline Frame frameOf(const float a[3], const float b[3])
{
    Frame f{};
    f.ax = a[0];
    f.ay = a[1];
    f.az = a[2];
    f.bx = b[0];
    f.by = b[1];
    f.bz = b[2];
    f.dx = f.bx - f.ax;
    f.dy = f.by - f.ay;
    f.dz = f.bz - f.az;
    f.h = std::sqrt(f.dx * f.dx + f.dy * f.dy);
    f.l3 = std::sqrt(f.h * f.h + f.dz * f.dz);
    if (f.h > 0) {
        f.ex = f.dx / f.h;
        f.ey = f.dy / f.h;
        f.m = f.dz / f.h;
    } else {
        f.ex = 1;
        f.ey = 0;
    }
    f.sinTilt = f.l3 > 0 ? f.dz / f.l3 : 0;
    return f;
}

// Where one cell centre lies relative to the move.
struct Cell {
    double s;    // along the move from A
    double v;    // signed distance from the line, positive on the right
    double u;    // |v|
    double rhoA; // horizontal distance from A
    double rhoB; // from B
};

inline Cell cellOf(const Frame& f, double x, double y)
{
    Cell c{};
    const double rx = x - f.ax, ry = y - f.ay;
    c.s = rx * f.ex + ry * f.ey;
    c.v = rx * f.ey - ry * f.ex;
    c.u = std::fabs(c.v);
    c.rhoA = std::sqrt(rx * rx + ry * ry);
    const double qx = x - f.bx, qy = y - f.by;
    c.rhoB = std::sqrt(qx * qx + qy * qy);
    return c;
}

// The x interval of the row at y that lies within `radius` of the segment a-b.
inline bool capsuleRow(double y, const Frame& f, double radius, double& lo, double& hi)
{
    lo = kInf;
    hi = -kInf;
    auto disc = [&](double cx, double cy) {
        const double q = radius * radius - (y - cy) * (y - cy);
        if (q >= 0) {
            const double w = std::sqrt(q);
            lo = std::min(lo, cx - w);
            hi = std::max(hi, cx + w);
        }
    };
    disc(f.ax, f.ay);
    disc(f.bx, f.by);
    if (f.h > 0) {
        // Points A + s e + u n with n = (-ey, ex), s in [0, h], u in [-radius, radius].
        const double nx = -f.ey, ny = f.ex;
        if (std::fabs(f.ey) < 1e-12) {
            if (std::fabs(y - f.ay) <= radius) {
                lo = std::min(lo, std::min(f.ax, f.bx));
                hi = std::max(hi, std::max(f.ax, f.bx));
            }
        } else {
            const double s0 = (y - f.ay) / f.ey, ds = -ny / f.ey;
            double ulo = -radius, uhi = radius;
            bool any = true;
            if (std::fabs(ds) < 1e-15) {
                any = s0 >= 0 && s0 <= f.h;
            } else {
                const double u1 = -s0 / ds, u2 = (f.h - s0) / ds;
                ulo = std::max(ulo, std::min(u1, u2));
                uhi = std::min(uhi, std::max(u1, u2));
                any = ulo <= uhi;
            }
            if (any) {
                const double x1 = f.ax + (s0 + ds * ulo) * f.ex + ulo * nx;
                const double x2 = f.ax + (s0 + ds * uhi) * f.ex + uhi * nx;
                lo = std::min(lo, std::min(x1, x2));
                hi = std::max(hi, std::max(x1, x2));
            }
        }
    }
    return lo <= hi;
}

// The lower profile of a corner-radius body at the distance rho from its axis, relative to its
// reference point (-r over the flat disc); infinite beyond R.
inline double torus(double rho, double R, double r)
{
    const double inner = R - r;
    if (rho <= inner)
        return -r;
    if (rho >= R)
        return kInf;
    const double q = rho - inner;
    return -std::sqrt(std::max(0.0, r * r - q * q));
}

inline double coneProfile(double rho, double R, double Rout, double H)
{
    if (rho <= R)
        return 0;
    if (rho > Rout || Rout - R <= 0)
        return kInf;
    return (rho - R) / (Rout - R) * H;
}

} // namespace tavdiravu::cutgeometry
