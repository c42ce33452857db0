// One move of one body through the grid stock: classification, the two skip tests, the rapid
// clearance test, and the vertical-axis kernels (flat, ball, corner radius, cone, insert).
//
// Every vertical kernel is one scan: per row, the columns whose centres lie within the body's
// outer radius of the move's XY segment (the capsule), and per cell the lower envelope Z of the
// swept body over the cell centre. Column- and row-wise scans of the same move meet the same
// cells with the same heights, so one scan serves both.

#include "diravu/lib/CutMove.h"

#include "core/sim/Op5Sol3.h"
#include "diravu/lib/CutGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>

namespace tavdiravu {

// A NaN is not below zero, so it prints nothing and comes back as NaN; only true negatives are
// turned into 0.
double guardedSqrt(double x)
{
    if (x < 0) {
        std::printf("sqrt %.9lf\n", x);
        return 0;
    }
    return std::sqrt(x);
}

namespace {

using namespace cutgeometry;

// CutMove uses the same limit to pick the length of a corner move, so the length and the kernel
// branch change over at the same rise.
constexpr double kCornerInclined = 0.005; // a corner move rising less than this is level

// Which height limit scan applies when it looks for stock above the flute. Inclined and Level
// belong to the cutting ends and answer to kFlagFluteCheck alone; the Body kinds belong to the
// conical body and answer to bit 0x20 or 0x40. None leaves the limit infinite, so it never fires.
enum class Flute { None, Inclined, Level, BodyLevel, BodyInclined, BodyPlunge };

// What differs between the vertical kernels apart from the envelope itself. Each kernel fills one
// of these and hands it to scan, which holds the shared loop. With neither meanDepth nor angle
// set, the engagement values stay at the zeros CutMove wrote.
struct KernelSetup {
    bool usePrefilter = true;
    double prefilter = 0; // the top must exceed this (+ K)
    // Compares against the bare prefilter height even when the tolerance is negative.
    bool prefilterWithoutK = false;
    bool checkBottom = true;
    // Overwrites the low four class bits even when the pass code carries class 0, which would
    // otherwise leave the old class in place.
    bool replaceClass = false;
    // A positive tolerance then decides only whether the move counts at all; once one cell exceeds
    // it, the scan runs at tolerance 0.
    bool restart = false;
    bool meanDepth = false;
    bool angle = false;       // engagement angle of the level kernels
    bool cornerRatio = false; // engagement[1] of the corner level kernel
    bool conicalCount = false;
    Flute flute = Flute::None;
    double fluteRadius = 0; // radius in the inclined flute term
    double tipLift = 0;     // added to the engaged height (R for balls, r for corners)
};

// The inputs of one CutMove call. Solid, body and state are references, so a kernel's changes
// reach the caller directly. The index ranges are half-open. A kernel must set scanRadius to its
// envelope's full reach before calling scan, since cells outside that capsule are not visited.
struct KernelIo {
    Op5Sol3& solid;
    ToolBody& body;
    CutState& state;
    int flags;
    int passCode;
    int i0, i1, j0, j1;
    double scanRadius;
};

// Runs one kernel's scan with envelope `env(cell) -> Z` (infinite when the cell is not covered).
template <class Envelope>
int scan(KernelIo& io, const Frame& f, const KernelSetup& setup, double tolerance, double& volume, double engagement[2],
         Envelope env)
{
    Op5Sol3& sol = io.solid;
    const auto& hd = sol.header;
    const int cols = hd.cols;
    const double ox = hd.originX, sx = hd.pitchX, sy = hd.pitchY;
    // The role mask leaves out 0x80, so a pass code that carries only a class and the jig mark
    // still cuts.
    const int role = io.passCode & 0x70;
    const bool cutting = role == 0;
    const bool interference = (role & kPassInterference) != 0;
    const std::uint8_t pass = static_cast<std::uint8_t>(io.passCode & 0xff);
    // With class 0 in the pass code the new bits are merged in: 0x23 with pass 0x10 gives 0x33.
    // With replaceClass set, the same pass gives 0x30.
    const bool keepClass = (io.passCode & 0x0f) == 0 && !setup.replaceClass;
    const bool fluteOn = setup.flute == Flute::Inclined || setup.flute == Flute::Level
                             ? (io.flags & kFlagFluteCheck) != 0
                             : (io.flags & 0x60) != 0;
    const bool downwards = (io.flags & kFlagDownwards) != 0;

    // One run over the grid. As a probe it returns 1 at the first cell deeper than tol, before
    // anything is written; otherwise it updates cells, body, state, volume and engagement, and
    // returns the hit bits.
    auto pass1 = [&](double tol, bool probe) -> int {
        // K is the negative part of the tolerance. At tol -0.1 the threshold drops by 0.1, so
        // cells whose top lies just under the surface still reach the depth test; for a positive
        // tol K is 0.
        const double K = tol < 0 ? tol : 0;
        const double threshold = setup.prefilter + (setup.prefilterWithoutK ? 0 : K);
        int hits = 0;
        long count = 0;
        double sum = 0;
        double vmin = kInf, vmax = -kInf;
        double highest = -kInf;
        for (int j = io.j0; j < io.j1; ++j) {
            const double y = sol.cellY(j); // cell centres in single precision, as the grid stores them
            double lo, hi;
            if (!capsuleRow(y, f, io.scanRadius, lo, hi))
                continue;
            // The 1e-4 slack keeps a column whose centre sits on the capsule's edge from being
            // lost to rounding: a quotient of 3.00005 still gives column 3. The envelope later
            // rejects a cell taken in by mistake.
            const int c0 = cellIndex(std::ceil((lo - ox) / sx - 1e-4), io.i0, io.i1);
            const int c1 = cellIndex(std::floor((hi - ox) / sx + 1e-4) + 1, io.i0, io.i1);
            for (int i = c0; i < c1; ++i) {
                const std::size_t at = static_cast<std::size_t>(j) * cols + i;
                const double T = sol.top[at];
                if (setup.usePrefilter && !(T > threshold))
                    continue;
                if (setup.checkBottom && !(sol.top[at] > sol.bottom[at]))
                    continue;
                const Cell c = cellOf(f, sol.cellX(i), y);
                const double Z = env(c);
                // Written as a negation so that a NaN height is skipped along with an infinite
                // one.
                if (!(Z < kInf))
                    continue;
                const double d = T - Z;
                if (!(d > tol))
                    continue;
                // Must stay ahead of every write below, or the probe would mark or lower cells of
                // a move that is then rejected.
                if (probe)
                    return 1;
                std::uint8_t& flag = sol.code[at];
                // The flute and jig tests have to come before the cell's class is rewritten
                // further down; their marks 0x20 and 0x80 lie in the high bits, which that rewrite
                // keeps.
                if (fluteOn) {
                    double zf = kInf;
                    switch (setup.flute) {
                    case Flute::None:
                        break;
                    case Flute::Level:
                    case Flute::BodyLevel:
                        zf = f.az + io.body.length;
                        break;
                    case Flute::Inclined:
                    case Flute::BodyInclined: {
                        // The limit follows the slope. The term is largest at u = 0: with radius 5
                        // and m = 0.2 it is 1, taken off the limit for a climbing move and added
                        // for a descending one. The max keeps the root real where u exceeds the
                        // radius.
                        const double q = c.u / setup.fluteRadius;
                        const double term = std::sqrt(std::max(0.0, 1 - q * q)) * setup.fluteRadius * f.m;
                        zf = f.az + f.m * c.s + (downwards ? term : -term) + io.body.length;
                        break;
                    }
                    case Flute::BodyPlunge:
                        // Here the body's own surface over the cell is compared with the length,
                        // not the stock top, and engagedHeight is left alone.
                        if (Z > f.az + io.body.length) {
                            flag |= 0x20;
                            hits |= kHitFlute;
                        }
                        break;
                    }
                    if (setup.flute != Flute::BodyPlunge && T > zf) {
                        flag |= 0x20;
                        hits |= kHitFlute;
                        // Adding the length back turns the overshoot into the height engaged above
                        // the reference point. For a level move at 0 with length 20, a top at 23
                        // and tipLift 5, this gives 3 + 20 + 5 = 28.
                        io.body.engagedHeight =
                            std::max(io.body.engagedHeight, T - zf + io.body.length + setup.tipLift);
                    }
                }
                // Reads the class the cell had before this pass; class 3 is the one that raises
                // the jig hit.
                if ((io.flags & kFlagJigCheck) && (flag & 0x0f) == 3) {
                    hits |= kHitJig;
                    flag |= 0x80;
                }
                // Only this branch lowers the stock and adds to the sum, so checking passes report
                // a volume of 0.
                if (cutting) {
                    ++count;
                    // With a negative tolerance the depth is counted from the lowered threshold:
                    // at K = -0.1 a cell 0.2 deep adds 0.3, and one 0.05 short of contact adds
                    // 0.05 while its top stays as it is.
                    sum += setup.conicalCount ? d : d - K;
                    if (setup.conicalCount || d > 0)
                        sol.top[at] = static_cast<float>(Z);
                    vmin = std::min(vmin, c.v);
                    vmax = std::max(vmax, c.v);
                } else if (interference) {
                    hits |= kHitInterference;
                    io.state.assemblyInterference = std::max(io.state.assemblyInterference, d);
                    io.body.engagedHeight = std::max(io.body.engagedHeight, d);
                    io.body.interferenceDepth = std::max(io.body.interferenceDepth, d);
                } else {
                    hits |= kHitTouch;
                }
                // The replacing form keeps the high four bits: 0x23 with pass 0x42 becomes 0x62.
                flag = keepClass ? static_cast<std::uint8_t>(flag | pass)
                                 : static_cast<std::uint8_t>((flag & 0xf0) | pass);
                highest = std::max(highest, T);
            }
        }
        if (probe)
            return 0;
        if (setup.meanDepth && count > 0)
            engagement[0] = sum / static_cast<double>(count);
        // The extreme v values of the cells cut become angles through acos. With R = 10 and v from
        // 5 to 10 the angles are 60 and 0 degrees, so the engagement is 60. The clamp keeps acos
        // in its domain if v slightly exceeds R.
        if (setup.angle && count > 0) {
            const double R = io.body.radius;
            const double amax = std::acos(std::clamp(vmax / R, -1.0, 1.0));
            const double amin = std::acos(std::clamp(vmin / R, -1.0, 1.0));
            engagement[0] = std::fabs(amax - amin) * 180.0 / std::numbers::pi;
            // The ratio is half the sine of the wider angle up to 90 degrees, then 1: 60 degrees
            // gives 0.433, 90 gives 0.5, anything beyond gives 1.
            if (setup.cornerRatio)
                engagement[1] = amin <= 1.5707963267948966 ? 0.5 * std::sin(amin) : 1.0;
        }
        volume = sum * sx * sy;
        // If no cell was met, highest is still minus infinity and the running maximum does not
        // change. Checking passes raise it too.
        io.state.largestCutHeight = std::max(io.state.largestCutHeight, highest);
        return hits;
    };

    // With tolerance 0.01 and cells 0.005 and 0.02 deep, the probe finds the second and the full
    // run then takes both. If all are shallower than 0.01 the stock is untouched and the volume
    // stays at the 0 set by CutMove.
    if (setup.restart && tolerance > 0) {
        if (!pass1(tolerance, /*probe=*/true))
            return 0;
        tolerance = 0;
    }
    return pass1(tolerance, /*probe=*/false);
}

// The previous move has already cut the disc at A. Once CutMove has swapped the ends of a
// descending move, that disc lies at B instead, which endCut reports; the two are never true
// together.
bool startCut(int flags)
{
    return (flags & 3) == 1;
}
bool endCut(int flags)
{
    return (flags & 3) == 3;
}

// Flat end: the bottom disc swept along the move.
int flatKernel(KernelIo& io, const Frame& f, bool plunge, double tol, double& volume, double eng[2])
{
    const double R = io.body.radius;
    const int flags = io.flags;
    KernelSetup setup;
    setup.prefilter = f.az;
    setup.meanDepth = plunge || f.dz >= io.state.workingMm;
    setup.angle = !setup.meanDepth;
    setup.flute = plunge ? Flute::None : (f.dz >= io.state.workingMm ? Flute::Inclined : Flute::Level);
    setup.fluteRadius = R;
    io.scanRadius = R;
    if (plunge)
        return scan(io, f, setup, tol, volume, eng, [&](const Cell& c) { return c.rhoA <= R ? f.az : kInf; });
    if (f.dz < io.state.workingMm) {
        return scan(io, f, setup, tol, volume, eng, [&](const Cell& c) {
            if (c.s >= 0 && c.s <= f.h && c.u <= R)
                return f.az;
            if (c.s < 0 && c.rhoA <= R)
                return startCut(flags) ? kInf : f.az;
            if (c.s > f.h && c.rhoB <= R)
                return endCut(flags) ? kInf : f.az;
            return kInf;
        });
    }
    // A is the lower end, so a cell is cut deepest when the disc's front edge first reaches it.
    // With R = 5, u = 3, m = 0.1 and s = 10 the half chord is 4 and the height is az + 0.1 * 6 =
    // az + 0.6. The max covers cells reached before the centre has left A.
    return scan(io, f, setup, tol, volume, eng, [&](const Cell& c) {
        if (c.rhoA <= R)
            return startCut(flags) ? kInf : f.az;
        if (c.s >= 0 && c.u <= R && (c.s <= f.h || c.rhoB <= R))
            return std::max(f.az, f.az + f.m * (c.s - std::sqrt(R * R - c.u * c.u)));
        return kInf;
    });
}

// Ball end: the capsule around the move. A cell takes the sphere at the end its lowest contact
// falls behind, otherwise the tilted cylinder.
int ballKernel(KernelIo& io, const Frame& f, bool plunge, double tol, double& volume, double eng[2])
{
    const double R = io.body.radius;
    const int flags = io.flags;
    KernelSetup setup;
    setup.prefilter = f.az - R;
    setup.replaceClass = true;
    // A plunge applies the tolerance cell by cell; a travelling ball uses it only to decide
    // whether the move cuts.
    setup.restart = !plunge;
    setup.flute = plunge ? Flute::None : (f.dz >= io.state.workingMm ? Flute::Inclined : Flute::Level);
    setup.fluteRadius = R;
    setup.tipLift = R;
    io.scanRadius = R;
    auto sphere = [&](double z, double rho) { return z - std::sqrt(std::max(0.0, R * R - rho * rho)); };
    if (plunge)
        return scan(io, f, setup, tol, volume, eng,
                    [&](const Cell& c) { return c.rhoA < R ? sphere(f.az, c.rhoA) : kInf; });
    // Stretches the radius to the vertical half-height of the tilted cylinder: m = 0.75 gives
    // 1.25, so R = 5 reaches 6.25 below the axis line.
    const double slant = std::sqrt(1 + f.m * f.m);
    return scan(io, f, setup, tol, volume, eng, [&](const Cell& c) {
        // The offset t is where sphere and cylinder meet, so the surface has no step. With R = 5,
        // sinTilt 0.6, m 0.75 and u = 0, t is 3: the sphere gives az - 4 there, and the cylinder
        // az + 2.25 - 6.25, the same.
        const double t = c.u <= R ? R * f.sinTilt * std::sqrt(std::max(0.0, 1 - (c.u / R) * (c.u / R))) : 0;
        if (c.rhoA <= R && (c.s < 0 || (c.u <= R && c.s <= t)))
            return startCut(flags) ? kInf : sphere(f.az, c.rhoA);
        if (c.s > f.h && (c.u > R || c.s - f.h > t)) {
            if (c.rhoB > R)
                return kInf;
            return endCut(flags) ? kInf : sphere(f.bz, c.rhoB);
        }
        if (c.u > R || c.s < 0)
            return kInf;
        return f.az + f.m * c.s - std::sqrt(std::max(0.0, 1 - (c.u / R) * (c.u / R))) * R * slant;
    });
}

// Corner radius: a torus of tube r around the circle R - r over a flat disc.
int cornerKernel(KernelIo& io, const Frame& f, bool plunge, double tol, double& volume, double eng[2])
{
    const double R = io.body.radius, r = io.body.cornerRadius;
    const int flags = io.flags;
    const bool inclined = !plunge && f.dz >= kCornerInclined;
    KernelSetup setup;
    setup.prefilter = f.az - r;
    setup.replaceClass = true;
    // Unlike the ball, a plunging corner cutter is probed first as well.
    setup.restart = true;
    setup.meanDepth = plunge || inclined;
    setup.angle = !setup.meanDepth;
    setup.cornerRatio = setup.angle;
    setup.flute = plunge ? Flute::None : (inclined ? Flute::Inclined : Flute::Level);
    setup.fluteRadius = R;
    setup.tipLift = r;
    io.scanRadius = R;
    if (plunge)
        return scan(io, f, setup, tol, volume, eng,
                    [&](const Cell& c) { return c.rhoA < R ? f.az + torus(c.rhoA, R, r) : kInf; });
    if (!inclined) {
        return scan(io, f, setup, tol, volume, eng, [&](const Cell& c) {
            if (c.s >= 0 && c.s <= f.h && c.u <= R) {
                // The level cross-section is flat out to R - r and then an arc. With R = 10, r = 2
                // and u = 9.2, q is 0.6 and the height az - 1.6. Testing r first avoids dividing
                // by zero for a sharp corner.
                const double inner = R - r;
                if (c.u <= inner || r <= 0)
                    return f.az - r;
                const double q = (c.u - inner) / r;
                return f.az - r * std::sqrt(std::max(0.0, 1 - q * q));
            }
            if (c.s < 0)
                return startCut(flags) ? kInf : f.az + torus(c.rhoA, R, r);
            if (c.s > f.h) {
                if (endCut(flags))
                    return kInf;
                return c.rhoB <= R - r ? f.az - r : f.bz + torus(c.rhoB, R, r);
            }
            return kInf;
        });
    }
    // Inclined: an approximation of the swept torus whose lower edge is an ellipse of
    // half-height W; for a level move it is the torus itself.
    const double W = ((f.l3 - f.dz) * r + f.dz * R) / f.h;
    // Stretches the ellipses around A and B that separate the end shapes from the swept middle.
    // With R = 10, r = 2, dz = 3 and l3 = 5 it is 10 / 9.2, about 1.087.
    const double k = R / (R - r * (1 - f.dz / f.l3));
    double flat = -1;
    // On slopes up to 0.05 a central strip is treated as flat, growing as the slope falls. With m
    // = 0.025, R = 10 and W = 2.5 it is 0.5 * 0.75 = 0.375 of the radius. A value near 1 is
    // dropped because 1 - flat is a divisor below; a negative one is ignored by the flat >= 0
    // test.
    if (f.m <= 0.05) {
        flat = (0.05 - f.m) / 0.05 * (R - W) / R;
        if (flat > 0.9999)
            flat = -1;
    }
    return scan(io, f, setup, tol, volume, eng, [&](const Cell& c) {
        const bool inA = c.s * c.s * k * k + c.u * c.u <= R * R;
        const double sb = c.s - f.h;
        const bool inB = sb * sb * k * k + c.u * c.u <= R * R;
        if (c.s < 0 || c.rhoA <= R - r || inA)
            return startCut(flags) ? kInf : f.az + torus(c.rhoA, R, r);
        if (c.s > f.h && !inB && c.rhoB < R)
            return endCut(flags) ? kInf : f.bz + torus(c.rhoB, R, r);
        if (c.u > R)
            return kInf;
        double t = c.u / R;
        // Rescales the rest so the surface still rises to the rim: with flat = 0.375, t = 0.6875
        // becomes 0.5 and t = 1 stays 1.
        if (flat >= 0)
            t = t < flat ? 0 : (t - flat) / (1 - flat);
        return f.az + f.m * c.s - std::sqrt(std::max(0.0, 1 - t * t)) * W;
    });
}

// Conical body: a bottom disc of radius R widening to R' over the height H.
int coneKernel(KernelIo& io, const Frame& f, bool plunge, double tol, double& volume, double eng[2])
{
    const ToolBody& b = io.body;
    // Ro is never below R, so a body without a wider top acts as a plain cylinder. The upper part
    // uses lengthRadius when it is given, otherwise Ro.
    const double R = b.radius, Ro = std::max(b.outerRadius, b.radius), H = b.coneHeight;
    const double RL = b.lengthRadius > 0 ? b.lengthRadius : Ro;
    const int flags = io.flags;
    const bool inclined = !plunge && f.dz >= io.state.workingMm;
    KernelSetup setup;
    // In a plunge neither quick rejection applies; coverage by the profile and the depth against
    // the tolerance decide alone.
    setup.usePrefilter = !plunge;
    setup.checkBottom = !plunge;
    setup.prefilter = f.az;
    setup.prefilterWithoutK = true;
    setup.conicalCount = true;
    setup.flute = plunge ? Flute::BodyPlunge : (inclined ? Flute::BodyInclined : Flute::BodyLevel);
    setup.fluteRadius = RL;
    io.scanRadius = Ro;
    auto P = [&](double rho) { return coneProfile(rho, R, Ro, H); };
    if (plunge)
        return scan(io, f, setup, tol, volume, eng,
                    [&](const Cell& c) { return c.rhoA <= Ro ? f.az + P(c.rhoA) : kInf; });
    if (!inclined) {
        return scan(io, f, setup, tol, volume, eng, [&](const Cell& c) {
            if (c.s >= 0 && c.s <= f.h && c.u < Ro)
                return f.az + P(c.u);
            if (c.s < 0 && c.rhoA < Ro)
                return startCut(flags) ? kInf : f.az + P(c.rhoA);
            if (c.s > f.h && c.rhoB < Ro)
                return endCut(flags) ? kInf : f.az + P(c.rhoB);
            return kInf;
        });
    }
    // The slope of the cone's flank. With H = 10, R = 10 and Ro = 15 it is 2, and on a steeper
    // move the cells under the outer radius at A take their height from the body standing at A.
    // Without widening it is infinite and that branch is never taken.
    const double steep = Ro - R > 0 ? H / (Ro - R) : kInf;
    return scan(io, f, setup, tol, volume, eng, [&](const Cell& c) {
        if (c.s < 0)
            return c.rhoA < Ro && !startCut(flags) ? f.az + P(c.rhoA) : kInf;
        if (c.rhoA <= R)
            return startCut(flags) ? kInf : f.az;
        if (c.rhoA < Ro && f.m > steep)
            return f.az + P(c.rhoA);
        // The flat end's leading-edge height without its floor at az. None is needed: cells with
        // rhoA <= R have already returned, and at that border, say R = 10, u = 6, s = 8, the
        // formula gives exactly az.
        auto bottomDisc = [&](double u) {
            return f.az + f.m * c.s - std::sqrt(std::max(0.0, 1 - (u / R) * (u / R))) * R * f.m;
        };
        if (c.s > f.h) {
            if (!(c.rhoB < Ro))
                return kInf;
            return c.rhoB > R ? f.az + f.m * c.s + P(c.rhoB) : bottomDisc(c.u);
        }
        if (c.u > RL)
            return kInf;
        const double q = c.u / RL;
        // The first candidate is the straight part above the cone, starting H over the bottom. The
        // cone at A and then the moving bottom disc or flank can only lower it, so the result is
        // the lowest surface passing over the cell.
        double z = std::max(f.az + H + f.m * c.s - std::sqrt(std::max(0.0, 1 - q * q)) * RL * f.m, f.az + H);
        if (c.rhoA < Ro)
            z = std::min(z, f.az + P(c.rhoA));
        if (c.u <= R)
            z = std::min(z, bottomDisc(c.u));
        else if (c.u < Ro)
            z = std::min(z, f.az + f.m * c.s + P(c.u));
        return z;
    });
}

// Indexable-insert cutter: stamps of the cutter's end along the move.
int insertKernel(Op5Sol3& sol, const float a[3], const float b[3], ToolBody& body, int flags, int passCode, double tol,
                 double& volume, double& length, CutState& state)
{
    const double w = state.workingMm;
    const double dx = std::fabs(double(b[0]) - a[0]), dy = std::fabs(double(b[1]) - a[1]);
    const double dz = std::fabs(double(b[2]) - a[2]);
    length = std::sqrt(dx * dx + dy * dy + dz * dz);
    // A pure vertical move cuts nothing here, though its length is already set.
    if (dz > w && dx + dy < w)
        return 0;
    const auto& hd = sol.header;
    const double R = body.radius, r = body.cornerRadius, Ri = body.insertRadius, Hi = body.insertHeight;
    const int n = InsertStampSteps(dx, dy, hd.pitchX, hd.pitchY, w);
    if (n < 0)
        return 0; // a move far beyond any grid
    const bool stepping = n > 0;
    const bool square = r < w;
    // Wide means the insert body reaches to within the full tube width of the rim, so the tube's
    // inner half is modelled too. With R = 20 and r = 4 the limit is 12: an insertRadius of 13 is
    // wide, 10 is not and keeps a flat floor at r below the point.
    const bool wide = !square && Ri - (R - 2 * r) > -w;
    const double centre = square ? std::min(Ri, R) : wide ? Ri : std::min(Ri, R - r);
    // The point is the centre of the corner arc, so heights measured from the underside lose r.
    // With insertHeight 8 and r = 2, a single stamp tolerates stock up to 6 above the point;
    // stepping moves use the lower limits set next.
    double bodyRise = square ? Hi : Hi - r;
    if (stepping)
        bodyRise = square ? 0 : wide ? Hi - r : -r;
    const bool flute = (flags & kFlagFluteCheck) != 0;
    const std::uint8_t pass = static_cast<std::uint8_t>(passCode & 0xff);
    int hits = 0;
    double sum = 0;
    double highest = -kInf;
    for (int k = 0; k <= n; ++k) {
        float p[3];
        if (n == 0) {
            std::copy(b, b + 3, p);
        } else {
            // The last stamp takes b itself, so interpolation rounding cannot shift the end of the
            // move.
            for (int q = 0; q < 3; ++q)
                p[q] = k == n ? b[q] : static_cast<float>(a[q] + (double(b[q]) - a[q]) * k / n);
        }
        const int j0 = cellIndex((p[1] - R - hd.originY) / hd.pitchY, 0, hd.rows);
        const int j1 = cellIndex((p[1] + R - hd.originY) / hd.pitchY + 1, 0, hd.rows);
        for (int j = j0; j < j1; ++j) {
            const double y = sol.cellY(j);
            const double q = R * R - (y - p[1]) * (y - p[1]);
            if (q < 0)
                continue;
            const double half = std::sqrt(q);
            const int i0 = cellIndex((p[0] - half - hd.originX) / hd.pitchX + 0.9999, 0, hd.cols);
            const int i1 = cellIndex((p[0] + half - hd.originX) / hd.pitchX + 1, 0, hd.cols);
            for (int i = i0; i < i1; ++i) {
                const std::size_t at = static_cast<std::size_t>(j) * hd.cols + i;
                const double x = sol.cellX(i);
                const double rho = std::hypot(x - p[0], y - p[1]);
                if (rho > R)
                    continue;
                const double T = sol.top[at];
                std::uint8_t& flag = sol.code[at];
                // Cells under the centre are never lowered; stock standing above the body limit
                // there is only marked and reported.
                if (rho <= centre) {
                    if (flute && T > p[2] + bodyRise + tol) {
                        flag |= 0x20;
                        hits |= kHitInsertBody;
                    }
                    continue;
                }
                double Z = p[2];
                if (!square) {
                    // With inner = 16, r = 4 and rho = 13.6 a wide insert reaches sqrt(16 - 5.76)
                    // = 3.2 below the point.
                    const double inner = R - r;
                    if (rho < inner)
                        Z = wide ? p[2] - std::sqrt(std::max(0.0, r * r - (inner - rho) * (inner - rho))) : p[2] - r;
                    else
                        Z = p[2] + torus(rho, R, r);
                }
                if (!(Z < kInf))
                    continue;
                const double d = T - Z;
                if (!(d > tol))
                    continue;
                if (flute && stepping && T > p[2] + body.length) {
                    flag |= 0x20;
                    hits |= kHitFlute;
                    body.engagedHeight = std::max(body.engagedHeight, T - p[2] + (square ? 0 : r));
                }
                if ((flags & kFlagJigCheck) && (flag & 0x0f) == 3) {
                    hits |= kHitJig;
                    flag |= 0x80;
                }
                const int role = passCode & 0x70;
                // The full depth is summed, without the negative-tolerance shift that scan
                // applies.
                if (role == 0) {
                    sum += d;
                    sol.top[at] = static_cast<float>(Z);
                } else if (role & kPassInterference) {
                    hits |= kHitInterference;
                    state.assemblyInterference = std::max(state.assemblyInterference, d);
                    body.engagedHeight = std::max(body.engagedHeight, d);
                    body.interferenceDepth = std::max(body.interferenceDepth, d);
                } else {
                    hits |= kHitTouch;
                }
                flag = static_cast<std::uint8_t>((flag & 0xf0) | pass);
                highest = std::max(highest, T);
            }
        }
    }
    volume = sum * hd.pitchX * hd.pitchY;
    state.largestCutHeight = std::max(state.largestCutHeight, highest);
    return hits;
}

} // namespace

// With dx = 1.05 and a cell of 0.1 the division truncates to 10 steps, which cover only 1.0, so an
// eleventh is added. dx = 3 and dy = 4 on a 0.5 grid give 8.
int InsertStampSteps(double dx, double dy, double sx, double sy, double workingMm)
{
    if (dx + dy < workingMm)
        return 0;
    const double along = std::max(dx, dy);
    const double cell = dy >= dx ? sy : sx;
    // Keeps the cast to int in range; the negated form also sends a NaN to -1.
    if (!(along / cell < 1e7))
        return -1;
    int n = static_cast<int>(along / cell);
    if (n * cell < along)
        ++n;
    return n;
}

// Plane 0 judges a alone, so a must be the end that matters: CutMove passes the lower one for
// bodies it has swapped. Contact without overlap counts as beyond.
bool MoveBeyondStock(const Op5Sol3& solid, const float a[3], const float b[3], double R, double r, double cutTolerance,
                     const CutState& state)
{
    // A negative tolerance raises the stock for this test: a top of 10 at -0.2 is cleared only
    // from 10.2 upwards.
    const double K = cutTolerance < 0 ? cutTolerance : 0;
    const auto& hd = solid.header;
    const double top = hd.maxZ;
    if (state.plane == 0)
        return top - K <= a[2] - r;
    // With a horizontal axis the body hangs a full radius below its centre, hence R here instead
    // of r.
    if (top <= a[2] - R)
        return true;
    const double xEnd = hd.originX + hd.cols * double(hd.pitchX);
    const double yEnd = hd.originY + hd.rows * double(hd.pitchY);
    // Both ends must lie past the face the tool comes from; one end inside keeps the move.
    switch (state.plane) {
    case 1:
        return a[0] - r >= xEnd && b[0] - r >= xEnd;
    case 2:
        return a[0] + r <= hd.originX && b[0] + r <= hd.originX;
    case 3:
        return a[1] - r >= yEnd && b[1] - r >= yEnd;
    case 4:
        return a[1] + r <= hd.originY && b[1] + r <= hd.originY;
    default:
        return false;
    }
}

// Depends on the direction of travel, so CutMove passes the original points and not the swapped
// ones. A zero-length move also counts as a retract.
bool IsAxialRetract(const float p0[3], const float p1[3], const CutState& state)
{
    const float w = static_cast<float>(state.workingMm);
    const float dx = p1[0] - p0[0], dy = p1[1] - p0[1], dz = p1[2] - p0[2];
    switch (state.plane) {
    case 0:
        return std::fabs(dx) < w && std::fabs(dy) < w && dz > -w;
    case 1:
        return std::fabs(dy) < w && dz > -w && p0[0] <= p1[0];
    case 2:
        return std::fabs(dy) < w && dz > -w && p0[0] >= p1[0];
    case 3:
        return std::fabs(dx) < w && dz > -w && p0[1] <= p1[1];
    case 4:
        return std::fabs(dx) < w && dz > -w && p0[1] >= p1[1];
    default:
        return false;
    }
}

int CutMove(int flags, Op5Sol3& solid, const float p0[3], const float p1[3], ToolBody& body, int passCode,
            double cutTolerance, double& volume, double& length, double engagement[2], CutState& state)
{
    volume = 0;
    engagement[0] = engagement[1] = 0;
    // On this exit length is left unwritten, for a grid without cells as well as for an absent
    // body.
    if (body.shape < 0 || !solid.hasCells())
        return 0;
    // Drops the start-cut, flute and jig flags for a horizontal axis. It comes before the swap so
    // that the downward flag can still be set.
    if (state.plane != 0)
        flags = 0;
    const float* A = p0;
    const float* B = p1;
    // The vertical kernels rely on A being the lower end. The flag is added, not or-ed, so callers
    // must not pass it in already set.
    if (body.shape != ToolBody::kInsert && p1[2] < p0[2]) {
        A = p1;
        B = p0;
        flags += kFlagDownwards;
    }
    const double w = state.workingMm;
    const float fdx = std::fabs(B[0] - A[0]), fdy = std::fabs(B[1] - A[1]), fdz = std::fabs(B[2] - A[2]);
    const double dx = fdx, dy = fdy, dz = fdz;
    const double l3 = std::sqrt(dx * dx + dy * dy + dz * dz);
    const bool beyond = body.shape == ToolBody::kInsert
                            ? MoveBeyondStock(solid, B, A, body.radius, body.cornerRadius, cutTolerance, state)
                            : MoveBeyondStock(solid, A, B, body.radius, body.cornerRadius, cutTolerance, state);
    if (beyond || IsAxialRetract(p0, p1, state)) {
        length = l3;
        return 0;
    }
    // Stands in for a vanishing horizontal length, which is a divisor in the footprint narrowing
    // below.
    double h = std::sqrt(dx * dx + dy * dy);
    if (h < w)
        h = 1;

    // A near-level rapid is answered from the height query alone, leaving the grid untouched. The
    // 0.0001 margin makes a body resting exactly on the highest top count as a hit.
    if (state.optMode == 0 && state.autoClG00 == 1 && (passCode & kPassTouch) && dz < 0.001) {
        const double highest = StockHeightUnderMove(solid, p0, p1, body, state);
        length = h;
        return p0[2] - body.cornerRadius - 0.0001 < highest ? passCode : 0;
    }

    // Footprint box, narrowed on A's side to the perpendicular diameter of A's disc when the
    // previous move has already cut that disc.
    const auto& hd = solid.header;
    const double Ro = std::max(body.outerRadius, body.radius);
    double xmin = std::min(A[0], B[0]) - Ro, xmax = std::max(A[0], B[0]) + Ro;
    double ymin = std::min(A[1], B[1]) - Ro, ymax = std::max(A[1], B[1]) + Ro;
    // For dx = 3, dy = 4 and Ro = 10 the A side reaches back only 8 in x and 6 in y. A swapped
    // start-cut move has flag value 3 and keeps the full box; its kernels leave out the disc at B
    // through endCut where they test for it.
    if ((flags & 3) == 1) {
        if (A[0] <= B[0])
            xmin = A[0] - Ro * dy / h;
        else
            xmax = A[0] + Ro * dy / h;
        if (A[1] <= B[1])
            ymin = A[1] - Ro * dx / h;
        else
            ymax = A[1] + Ro * dx / h;
    }
    KernelIo io{solid, body, state, flags, passCode, 0, 0, 0, 0, Ro};
    // Index ranges in single precision, as the grid's own coordinates are.
    auto first = [](double v, float origin, float pitch, int n) { return cellIndex(float(v - origin) / pitch, 0, n); };
    // One past the last index, since the ranges are half-open.
    auto last = [](double v, float origin, float pitch, int n) {
        return cellIndex(float(v - origin) / pitch + 1.0f, 0, n);
    };
    io.i0 = first(xmin, hd.originX, hd.pitchX, hd.cols);
    io.i1 = last(xmax, hd.originX, hd.pitchX, hd.cols);
    io.j0 = first(ymin, hd.originY, hd.pitchY, hd.rows);
    io.j1 = last(ymax, hd.originY, hd.pitchY, hd.rows);

    const bool plunge = dx + dy < w;
    const Frame f = frameOf(A, B);
    const bool sidePlane = state.plane >= 1 && state.plane <= 4;
    const bool planeRows = state.plane == 1 || state.plane == 2;
    const int firstLine = planeRows ? io.j0 : io.i0;
    const int endLine = planeRows ? io.j1 : io.i1;
    int hits = 0;
    // Cases that return skip the side sweep after the switch; those that break go through it.
    switch (body.shape) {
    case ToolBody::kFlat:
        if (sidePlane)
            return sidecut::flat(firstLine, endLine, solid, A, B, body, passCode, cutTolerance, volume, length, state);
        // For a start-cut plunge the disc at A is already cut, so only the length is reported. A
        // descending plunge carries flag value 3 and does reach the kernel.
        if (plunge) {
            length = dz;
            return startCut(flags) ? 0 : flatKernel(io, f, true, cutTolerance, volume, engagement);
        }
        length = dz >= w ? l3 : std::sqrt(dx * dx + dy * dy);
        return flatKernel(io, f, false, cutTolerance, volume, engagement);
    case ToolBody::kBall:
        if (plunge) {
            length = dz;
            if (!startCut(flags))
                hits = ballKernel(io, f, true, cutTolerance, volume, engagement);
        } else {
            // A ball counts horizontal travel only: dx = 3 and dz = 4 give 3, where a flat end
            // gives 5.
            length = std::sqrt(dx * dx + dy * dy);
            hits = ballKernel(io, f, false, cutTolerance, volume, engagement);
        }
        break;
    case ToolBody::kCornerRadius:
        if (sidePlane) {
            hits = sidecut::corner(solid, A, B, body, passCode, cutTolerance, volume, length, state);
            break;
        }
        if (plunge) {
            length = dz;
            return startCut(flags) ? 0 : cornerKernel(io, f, true, cutTolerance, volume, engagement);
        }
        length = dz >= kCornerInclined ? l3 : std::sqrt(dx * dx + dy * dy);
        return cornerKernel(io, f, false, cutTolerance, volume, engagement);
    case ToolBody::kInsert:
        hits = insertKernel(solid, A, B, body, flags, passCode, cutTolerance, volume, length, state);
        break;
    // Any other non-negative shape is handled as a conical body.
    default:
        if (plunge) {
            length = dz;
            if (!startCut(flags))
                hits = coneKernel(io, f, true, cutTolerance, volume, engagement);
        } else {
            length = dz >= w ? l3 : std::sqrt(dx * dx + dy * dy);
            hits = coneKernel(io, f, false, cutTolerance, volume, engagement);
        }
        break;
    }
    if (sidePlane)
        sidecut::sweep(firstLine, endLine, solid, A, B, body, passCode, cutTolerance, state);
    return hits;
}

} // namespace tavdiravu
