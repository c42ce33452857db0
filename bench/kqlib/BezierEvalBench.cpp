// Point plus first and second derivative of Bezier segments per second: the evaluation core
// against the outside modeller's Geom_BezierCurve::D2 on the same polygons and parameters, in
// the same run. Each benchmark reports the largest difference from the other evaluation,
// relative to the size of the control points.
#include "kernel/evalcore/PmBezier.h"

#include <Geom_BezierCurve.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// Each timed pass evaluates 64 x 256 = 16384 curve points, the factor both benchmarks use for
// their item count.
constexpr int kPolygons = 64;
constexpr int kParameters = 256;

// Entry k of polygons and of curves describes the same segment, so the two vectors must be filled
// in step. A polygon is a flat run of x, y, z triples.
struct Workload {
    int order = 0;
    std::vector<std::vector<double>> polygons;
    std::vector<Handle(Geom_BezierCurve)> curves;
    std::vector<double> params;
    double scale = 1.0;
};

// Builds the data for one order on first use and hands out the same object afterwards, so both
// evaluations see identical input. The order indexes the cache directly and must lie in 0..16; the
// seed depends on it, so runs repeat.
const Workload& workload(int order)
{
    static Workload cache[17];
    Workload& w = cache[order];
    if (w.order == order)
        return w;
    w.order = order;
    std::mt19937 rng(4242 + order);
    std::uniform_real_distribution<double> coord(-100.0, 100.0);
    std::uniform_real_distribution<double> param(0.0, 1.0);
    for (int k = 0; k < kPolygons; ++k) {
        std::vector<double> p(3 * order);
        for (double& v : p)
            v = coord(rng);
        // OCCT pole arrays count from 1 here, hence the shift to i + 1 below.
        TColgp_Array1OfPnt poles(1, order);
        for (int i = 0; i < order; ++i)
            poles.SetValue(i + 1, gp_Pnt(p[3 * i], p[3 * i + 1], p[3 * i + 2]));
        w.curves.push_back(new Geom_BezierCurve(poles));
        // The move empties p, so it has to follow the pole copy above.
        w.polygons.push_back(std::move(p));
    }
    for (int i = 0; i < kParameters; ++i)
        w.params.push_back(param(rng));
    // Each coordinate of a second difference P0 - 2 P1 + P2 is at most 4 x 100, and degree n
    // multiplies it by n (n - 1). Order 4 gives 100 x 3 x 2 x 4 = 2400, order 8 gives 16800.
    // Orders below 3 would give zero, which largestDifference divides by.
    w.scale = 100.0 * (order - 1) * (order - 2) * 4.0; // second-derivative size of the polygons
    return w;
}

// Largest difference of point, first and second derivative between the two evaluations.
double largestDifference(const Workload& w)
{
    double worst = 0.0;
    for (int k = 0; k < kPolygons; ++k) {
        for (double t : w.params) {
            // Compared as point, first derivative, second derivative, three doubles each.
            double ours[9];
            pm_bezier__derivatives(w.polygons[k].data(), w.order, t, ours, 2);
            gp_Pnt p;
            gp_Vec d1, d2;
            w.curves[k]->D2(t, p, d1, d2);
            const double theirs[9] = {p.X(), p.Y(), p.Z(), d1.X(), d1.Y(), d1.Z(), d2.X(), d2.Y(), d2.Z()};
            for (int i = 0; i < 9; ++i)
                worst = std::fmax(worst, std::fabs(ours[i] - theirs[i]));
        }
    }
    // One scale serves all nine values: for a cubic, an absolute difference of 2.4e-9 is reported
    // as 1e-12.
    return worst / w.scale;
}

void BM_KernelD2(benchmark::State& state)
{
    // Fetched ahead of the loop so that building the curves is not timed; the comparison likewise
    // waits until the loop has ended.
    const Workload& w = workload(static_cast<int>(state.range(0)));
    double out[9];
    for (auto _ : state) {
        for (int k = 0; k < kPolygons; ++k) {
            const double* p = w.polygons[k].data();
            for (double t : w.params) {
                pm_bezier__derivatives(p, w.order, t, out, 2);
                benchmark::DoNotOptimize(out);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kPolygons * kParameters);
    state.counters["largest_relative_difference"] = largestDifference(w);
}

void BM_ModellerD2(benchmark::State& state)
{
    const Workload& w = workload(static_cast<int>(state.range(0)));
    gp_Pnt p;
    gp_Vec d1, d2;
    for (auto _ : state) {
        for (int k = 0; k < kPolygons; ++k) {
            const Geom_BezierCurve& curve = *w.curves[k];
            for (double t : w.params) {
                curve.D2(t, p, d1, d2);
                benchmark::DoNotOptimize(p);
                benchmark::DoNotOptimize(d1);
                benchmark::DoNotOptimize(d2);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kPolygons * kParameters);
    state.counters["largest_relative_difference"] = largestDifference(w);
}

// The argument is the order, one more than the degree, so a cubic is 4.
BENCHMARK(BM_KernelD2)->Name("cubic/kernel_D2")->Arg(4);
BENCHMARK(BM_ModellerD2)->Name("cubic/modeller_D2")->Arg(4);
BENCHMARK(BM_KernelD2)->Name("order8/kernel_D2")->Arg(8);
BENCHMARK(BM_ModellerD2)->Name("order8/modeller_D2")->Arg(8);

} // namespace
