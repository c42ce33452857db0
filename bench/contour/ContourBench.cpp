// Contour library speed: an inward offset stack (0.4 steps until nothing is left) and the
// two-contour intersection on wavy outlines of 1 000, 10 000 and 44 000 line elements, each
// beside the outside clipper on the same polygons; the crossing search beside its plain
// all-pairs twin; the clip of a contour to a parent that shares most of its outline.
#include "core/engine/contour/ContourChain.h"
#include "core/engine/contour/ContourGeometry.h"
#include "core/engine/contour/ContourIntersect.h"
#include "core/engine/contour/ContourOffset.h"
#include "core/engine/contour/ContourState.h"
#include "core/engine/contour/tests/ContourShapeGen.h"

#include <benchmark/benchmark.h>
#include <clipper.hpp>

#include <cmath>
#include <random>
#include <utility>

namespace {

using namespace contour;

constexpr double kStep = 0.4;
constexpr double kScale = 1e6;

// A wavy closed outline of n vertices about c: radius 20 with slow waves, and radial noise of a
// quarter of the vertex spacing, as on a sliced surface.
std::vector<Pnt> WavyOutline(int n, unsigned seed, Pnt c = {}, double turn = 0.0)
{
    std::mt19937 rng(seed);
    const double spacing = kTwoPi * 20.0 / n;
    std::uniform_real_distribution<double> noise(-0.25 * spacing, 0.25 * spacing);
    std::vector<Pnt> p;
    for (int i = 0; i < n; ++i) {
        double a = turn + kTwoPi * i / n;
        double r = 20.0 + 3.0 * std::sin(7.0 * a) + 1.5 * std::sin(23.0 * a + 1.0) + noise(rng);
        p.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
    }
    return p;
}

ClipperLib::Path ToPath(const std::vector<Pnt>& pts)
{
    ClipperLib::Path p;
    for (Pnt q : pts)
        p.push_back({static_cast<ClipperLib::cInt>(std::llround(q.x * kScale)),
                     static_cast<ClipperLib::cInt>(std::llround(q.y * kScale))});
    return p;
}

void OffsetStack(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    test::Shape start = test::Polygon(WavyOutline(n, 7));
    long long elements = 0, steps = 0;
    for (auto _ : state) {
        std::vector<Contour> level{{start.kinds, start.elems}};
        elements = steps = 0;
        while (!level.empty()) {
            std::vector<Contour> next;
            for (const Contour& c : level) {
                elements += c.size();
                OffsetResult r;
                (void)OffsetCont(kStep, 0, c.size(), c.kinds.data(), c.elems.data(), r);
                for (int i = 0, at = 0; i < r.contourCount(); at += r.info[i].count, ++i)
                    next.push_back(
                        {std::vector<int>(r.kinds.begin() + at, r.kinds.begin() + at + r.info[i].count),
                         std::vector<ContElem>(r.elems.begin() + at, r.elems.begin() + at + r.info[i].count)});
            }
            level = std::move(next);
            ++steps;
        }
        benchmark::DoNotOptimize(elements);
    }
    state.counters["steps"] = static_cast<double>(steps);
    state.counters["elements"] =
        benchmark::Counter(static_cast<double>(elements) * state.iterations(), benchmark::Counter::kIsRate);
}

void ClipperOffsetStack(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    ClipperLib::Paths start{ToPath(WavyOutline(n, 7))};
    long long vertices = 0, steps = 0;
    for (auto _ : state) {
        ClipperLib::Paths level = start;
        vertices = steps = 0;
        while (!level.empty()) {
            for (const auto& p : level)
                vertices += static_cast<long long>(p.size());
            ClipperLib::ClipperOffset off(2.0);
            off.AddPaths(level, ClipperLib::jtMiter, ClipperLib::etClosedPolygon);
            ClipperLib::Paths next;
            off.Execute(next, -kStep * kScale);
            level = std::move(next);
            ++steps;
        }
        benchmark::DoNotOptimize(vertices);
    }
    state.counters["steps"] = static_cast<double>(steps);
    state.counters["elements"] =
        benchmark::Counter(static_cast<double>(vertices) * state.iterations(), benchmark::Counter::kIsRate);
}

struct IntersectInput {
    int counts[2];
    std::vector<int> kinds;
    std::vector<ContElem> elems;
    std::vector<Pnt> a, b;
};

// The two polygons, the first tagged 0 and the second 1, in the intersection's flat form.
IntersectInput MakePair(std::vector<Pnt> a, std::vector<Pnt> b)
{
    IntersectInput in;
    in.a = std::move(a);
    in.b = std::move(b);
    test::Shape sa = test::Polygon(in.a, 0.0), sb = test::Polygon(in.b, 1.0);
    in.counts[0] = sa.n();
    in.counts[1] = sb.n();
    in.kinds = sa.kinds;
    in.kinds.insert(in.kinds.end(), sb.kinds.begin(), sb.kinds.end());
    in.elems = sa.elems;
    in.elems.insert(in.elems.end(), sb.elems.begin(), sb.elems.end());
    return in;
}

IntersectInput MakeIntersectInput(int n)
{
    return MakePair(WavyOutline(n, 11), WavyOutline(n, 12, {3.0, 1.0}, 0.2));
}

void Intersect(benchmark::State& state)
{
    IntersectInput in = MakeIntersectInput(static_cast<int>(state.range(0)));
    MultiLoop out;
    for (auto _ : state) {
        int status = IntersectContRegions(2, in.counts, in.kinds.data(), in.elems.data(), out);
        benchmark::DoNotOptimize(status);
    }
    double area = 0.0;
    for (int i = 0; i < out.loopCount(); ++i) {
        int s = out.loopStart(i);
        area -= GetContAreaIntegral(out.counts[i], out.kinds.data() + s, out.elems.data() + s);
    }
    ClipperLib::Clipper c;
    c.AddPath(ToPath(in.a), ClipperLib::ptSubject, true);
    c.AddPath(ToPath(in.b), ClipperLib::ptClip, true);
    ClipperLib::Paths ref;
    c.Execute(ClipperLib::ctIntersection, ref, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    double refArea = 0.0;
    for (const auto& p : ref)
        refArea += ClipperLib::Area(p) / (kScale * kScale);
    state.counters["loops"] = out.loopCount();
    state.counters["area_rel_err"] = std::fabs(area - refArea) / refArea;
}

// A contour and its parent that share most of their outline, as the levels along a wall do:
// the parent is the contour with every other eighth of it pushed out by 0.1.
IntersectInput MakeAlikeInput(int n)
{
    std::vector<Pnt> a = WavyOutline(n, 11), b = a;
    const int eighth = n / 8 + 1;
    for (int i = 0; i < n; ++i)
        if ((i / eighth) % 2 == 1) {
            Pnt& p = b[static_cast<std::size_t>(i)];
            const double r = std::hypot(p.x, p.y);
            p = {p.x * (r + 0.1) / r, p.y * (r + 0.1) / r};
        }
    return MakePair(std::move(a), std::move(b));
}

// The clip of a level contour to its parent (strict pieces, one thread): most of the two
// outlines lie along each other, so most elements cross or overlap one of the other's.
void ClipToAlikeParent(benchmark::State& state)
{
    IntersectInput in = MakeAlikeInput(static_cast<int>(state.range(0)));
    StrictPiecesScope strict;
    MultiLoop out;
    for (auto _ : state) {
        int status = IntersectContRegions(2, in.counts, in.kinds.data(), in.elems.data(), out);
        benchmark::DoNotOptimize(status);
    }
    state.counters["loops"] = out.loopCount();
    state.counters["elements"] =
        benchmark::Counter(static_cast<double>(in.counts[0] + in.counts[1]) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

void ClipperIntersect(benchmark::State& state)
{
    IntersectInput in = MakeIntersectInput(static_cast<int>(state.range(0)));
    ClipperLib::Path a = ToPath(in.a), b = ToPath(in.b);
    for (auto _ : state) {
        ClipperLib::Clipper c;
        c.AddPath(a, ClipperLib::ptSubject, true);
        c.AddPath(b, ClipperLib::ptClip, true);
        ClipperLib::Paths out;
        c.Execute(ClipperLib::ctIntersection, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        benchmark::DoNotOptimize(out.data());
    }
}

template <bool kAllPairs> void Crossings(benchmark::State& state)
{
    IntersectInput in = MakeIntersectInput(static_cast<int>(state.range(0)));
    const int na = in.counts[0], nb = in.counts[1];
    double L = GetContLength(na, in.kinds.data(), in.elems.data());
    std::vector<CrossRec> rec;
    std::vector<ContPos> pos;
    for (auto _ : state) {
        rec.clear();
        pos.clear();
        int k = kAllPairs ? CrossContsAllPairs(L, na, in.kinds.data(), in.elems.data(), nb, in.kinds.data() + na,
                                               in.elems.data() + na, rec, pos)
                          : CrossConts(L, na, in.kinds.data(), in.elems.data(), nb, in.kinds.data() + na,
                                       in.elems.data() + na, rec, pos);
        benchmark::DoNotOptimize(k);
    }
    state.counters["crossings"] = static_cast<double>(rec.size());
}

#define SIZES ->Arg(1000)->Arg(10000)->Arg(44000)->Unit(benchmark::kMillisecond)
BENCHMARK(OffsetStack) SIZES;
BENCHMARK(ClipperOffsetStack) SIZES;
BENCHMARK(Intersect) SIZES;
BENCHMARK(ClipperIntersect) SIZES;
BENCHMARK(ClipToAlikeParent)->Arg(1000)->Arg(4000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(Crossings<false>) SIZES;
BENCHMARK(Crossings<true>) SIZES->Iterations(1);

} // namespace
