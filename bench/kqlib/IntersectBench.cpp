// Curve/patch crossings and point-to-grid nearest points per second: the kernel's searches
// against the outside modeller's GeomAPI_IntCS and GeomAPI_ProjectPointOnSurf on the same data
// in the same run. Each benchmark reports the largest disagreement in space between the two.
#include "kernel/evalcore/PmIntersect.h"
#include "kernel/evalcore/PmNearest.h"

#include <GeomAPI_IntCS.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_BezierSurface.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Pnt.hxx>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr int kGrid = 4; // patches per direction
constexpr int kCurves = 32;
constexpr int kPoints = 64;
constexpr double kTol = 1e-7;

// Nets and surfaces list the same patches in the same order, and curves and occtCurves the same
// curves; the comparisons pair them by index alone.
struct Workload {
    std::vector<double> nets; // kGrid x kGrid bicubic nets, w-patch index fastest
    std::vector<Handle(Geom_BezierSurface)> surfaces;
    std::vector<std::vector<double>> curves;
    std::vector<Handle(Geom_BezierCurve)> occtCurves;
    std::vector<std::vector<double>> points;
    double knots[kGrid + 1];
};

// The data is built once, inside the initialiser of a static, from a fixed seed; all four
// benchmarks and both comparisons share it.
const Workload& workload()
{
    static const Workload w = [] {
        Workload r;
        std::mt19937 rng(4820);
        std::uniform_real_distribution<double> z(-0.3, 0.3), xy(0.2, kGrid - 0.2), up(0.2, 0.6), dz(-1.0, 1.0);
        // Neighbouring patches share their border control points, so four cubic patches need 3 x 4
        // + 1 = 13 heights per direction, not 16.
        const int side = 3 * kGrid + 1;
        std::vector<double> heights(side * side);
        for (double& h : heights)
            h = z(rng);
        r.nets.resize(static_cast<size_t>(kGrid) * kGrid * 48);
        for (int pi = 0; pi < kGrid; ++pi) {
            for (int pj = 0; pj < kGrid; ++pj) {
                // A net takes 4 x 4 points of 3 doubles, 48 in all. Patch pi = 1, pj = 2 is number
                // 6 and starts at 288.
                double* net = r.nets.data() + (pi * kGrid + pj) * 48;
                TColgp_Array2OfPnt poles(1, 4, 1, 4);
                for (int i = 0; i < 4; ++i) {
                    for (int j = 0; j < 4; ++j) {
                        double* q = net + 3 * (4 * i + j);
                        // Evenly spaced control points make x and y linear in the parameters, so
                        // each patch is a height field over its own unit square.
                        q[0] = pi + i / 3.0;
                        q[1] = pj + j / 3.0;
                        // Border rows meet here: pi = 0, i = 3 and pi = 1, i = 0 both read row 3,
                        // which joins the patches without gaps.
                        q[2] = heights[(3 * pi + i) * side + 3 * pj + j];
                        poles.SetValue(i + 1, j + 1, gp_Pnt(q[0], q[1], q[2]));
                    }
                }
                r.surfaces.push_back(new Geom_BezierSurface(poles));
            }
        }
        // Knots 0, 1, 2, 3, 4 make the grid parameters coincide with x and y.
        for (int k = 0; k <= kGrid; ++k)
            r.knots[k] = k;
        // Curve control points stay 0.2 inside the footprint and range over heights -1 to 1, while
        // the surface stays within -0.3 to 0.3; a curve may therefore cross it several times or
        // not at all.
        for (int c = 0; c < kCurves; ++c) {
            std::vector<double> p(12);
            TColgp_Array1OfPnt poles(1, 4);
            for (int i = 0; i < 4; ++i) {
                p[3 * i] = xy(rng);
                p[3 * i + 1] = xy(rng);
                p[3 * i + 2] = dz(rng);
                poles.SetValue(i + 1, gp_Pnt(p[3 * i], p[3 * i + 1], p[3 * i + 2]));
            }
            r.curves.push_back(p);
            r.occtCurves.push_back(new Geom_BezierCurve(poles));
        }
        // Braced initialisers are evaluated left to right, so the draws go to x, y and z in a
        // fixed order.
        for (int k = 0; k < kPoints; ++k)
            r.points.push_back({xy(rng), xy(rng), up(rng)});
        return r;
    }();
    return w;
}

// Crossings are searched patch by patch, each on its own 0..1 domain, unlike the nearest-point
// search, which uses the grid knots.
const double kUnit[2] = {0.0, 1.0};
const double kUnitRect[4] = {0.0, 0.0, 1.0, 1.0};

// Kernel crossings of curve c with every patch: their points appended to out.
void kernelCrossings(const Workload& w, int c, std::vector<gp_Pnt>* out)
{
    const PmCurveRecord cr{w.curves[c].data(), 4, kUnit};
    for (int s = 0; s < kGrid * kGrid; ++s) {
        const PmPatchRecord sr{w.nets.data() + 48 * s, 4, 4, kUnitRect};
        int count = 0;
        // Putting a cubic curve into a bicubic height field gives a polynomial of degree 18 in t,
        // so a patch has at most 18 isolated crossings, within the 30 slots.
        double pts[90], ts[30], us[30], ws[30], sp[90], cp[90];
        pm_bezier__intersect_patch(cr, sr, kTol, 0, &count, pts, ts, us, ws, sp, cp);
        // The timed loops pass null, which keeps the cost of collecting points out of the
        // measurement.
        if (out != nullptr) {
            for (int i = 0; i < count; ++i)
                out->emplace_back(pts[3 * i], pts[3 * i + 1], pts[3 * i + 2]);
        }
        benchmark::DoNotOptimize(count);
    }
}

// Goes patch by patch like kernelCrossings, so a crossing on a shared edge can turn up in both
// lists more than once.
void modellerCrossings(const Workload& w, int c, std::vector<gp_Pnt>* out)
{
    for (int s = 0; s < kGrid * kGrid; ++s) {
        GeomAPI_IntCS inter(w.occtCurves[c], w.surfaces[s]);
        if (out != nullptr) {
            for (int k = 1; k <= inter.NbPoints(); ++k)
                out->push_back(inter.Point(k));
        }
        benchmark::DoNotOptimize(inter.NbPoints());
    }
}

// Largest distance from a point of either set to the nearest of the other (crossings on a
// shared patch edge count once per patch on both sides).
double crossingDisagreement(const Workload& w)
{
    double worst = 0.0;
    for (int c = 0; c < kCurves; ++c) {
        std::vector<gp_Pnt> a, b;
        kernelCrossings(w, c, &a);
        modellerCrossings(w, c, &b);
        // Run in both directions, because a crossing that only one side found shows up only when
        // starting from that side. If the other set is empty, best stays at 1e9 and that becomes
        // the reported value; an empty x adds nothing.
        auto oneWay = [&](const std::vector<gp_Pnt>& x, const std::vector<gp_Pnt>& y) {
            for (const gp_Pnt& p : x) {
                double best = 1e9;
                for (const gp_Pnt& q : y)
                    best = std::min(best, p.Distance(q));
                worst = std::max(worst, best);
            }
        };
        oneWay(a, b);
        oneWay(b, a);
    }
    return worst;
}

// One call searches the whole grid. The point in out is meaningful only when the result is true.
bool kernelNearest(const Workload& w, int k, gp_Pnt* out)
{
    double uw[2], point[3];
    const int r = pm_bezier_patch__nearest_point(w.nets.data(), 4, 4, kGrid, kGrid, w.knots, w.knots, 0,
                                                 w.points[k].data(), 0, 0, uw, point);
    if (out != nullptr)
        *out = gp_Pnt(point[0], point[1], point[2]);
    return r == 1;
}

// Projects onto each patch in turn and keeps the closest foot, which matches the kernel's single
// search over the grid. A best still at 1e300 means that no patch gave a projection.
bool modellerNearest(const Workload& w, int k, gp_Pnt* out)
{
    const gp_Pnt q(w.points[k][0], w.points[k][1], w.points[k][2]);
    double best = 1e300;
    for (const Handle(Geom_BezierSurface) & s : w.surfaces) {
        GeomAPI_ProjectPointOnSurf proj(q, s);
        // The count is tested first, so the distance is not asked for when there are no
        // projections.
        if (proj.NbPoints() > 0 && proj.LowerDistance() < best) {
            best = proj.LowerDistance();
            if (out != nullptr)
                *out = proj.NearestPoint();
        }
    }
    return best < 1e300;
}

// Compares positions, not distances, so two equally near spots far apart would count as a large
// disagreement. Points for which either side has no answer are left out.
double nearestDisagreement(const Workload& w)
{
    double worst = 0.0;
    for (int k = 0; k < kPoints; ++k) {
        gp_Pnt a, b;
        if (kernelNearest(w, k, &a) && modellerNearest(w, k, &b))
            worst = std::max(worst, a.Distance(b));
    }
    return worst;
}

void BM_KernelCrossings(benchmark::State& state)
{
    const Workload& w = workload();
    for (auto _ : state) {
        for (int c = 0; c < kCurves; ++c)
            kernelCrossings(w, c, nullptr);
    }
    // An item is one curve against all 16 patches, not one crossing.
    state.SetItemsProcessed(state.iterations() * kCurves);
    state.counters["largest_disagreement"] = crossingDisagreement(w);
}

void BM_ModellerCrossings(benchmark::State& state)
{
    const Workload& w = workload();
    for (auto _ : state) {
        for (int c = 0; c < kCurves; ++c)
            modellerCrossings(w, c, nullptr);
    }
    state.SetItemsProcessed(state.iterations() * kCurves);
    state.counters["largest_disagreement"] = crossingDisagreement(w);
}

void BM_KernelNearest(benchmark::State& state)
{
    const Workload& w = workload();
    for (auto _ : state) {
        for (int k = 0; k < kPoints; ++k)
            benchmark::DoNotOptimize(kernelNearest(w, k, nullptr));
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
    state.counters["largest_disagreement"] = nearestDisagreement(w);
}

void BM_ModellerNearest(benchmark::State& state)
{
    const Workload& w = workload();
    for (auto _ : state) {
        for (int k = 0; k < kPoints; ++k)
            benchmark::DoNotOptimize(modellerNearest(w, k, nullptr));
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
    state.counters["largest_disagreement"] = nearestDisagreement(w);
}

BENCHMARK(BM_KernelCrossings)->Name("curve_patch_grid/kernel");
BENCHMARK(BM_ModellerCrossings)->Name("curve_patch_grid/modeller");
BENCHMARK(BM_KernelNearest)->Name("point_grid_nearest/kernel");
BENCHMARK(BM_ModellerNearest)->Name("point_grid_nearest/modeller");

} // namespace
