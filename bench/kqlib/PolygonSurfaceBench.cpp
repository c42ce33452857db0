// Filling a triangle mesh: 1 000 000 triangles of a wavy height field (1000 x 500 squares at a
// 0.1 mm pitch) added to a polygon surface with corner merging, in row order (sorted along x, as
// DXF meshes arrive) and shuffled; against the slab trees the merging used before (kept here as
// the baseline, row order only) and against an outside STL reader that also merges nodes, on the
// same mesh written once as a binary STL.
#include "kernel/model/PmPolygonSurface.h"

#include "kernel/values/SpBox.h"
#include "platform/ByteWriter.h"

#include <RWStl.hxx>
#include <Poly_Triangulation.hxx>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Triangle = std::array<double, 9>;

// 1000 x 500 squares have 1001 x 501 = 501501 distinct corners, the figure to compare the vertices
// counters with.
constexpr int kColumns = 1000; // along x
constexpr int kRows = 500;     // along y
constexpr double kPitch = 0.1;

// Depends on i and j alone, so triangles that share a corner get bit-identical coordinates for it.
double height(int i, int j)
{
    return 5.0 + 2.0 * std::sin(i * 0.031) * std::cos(j * 0.023) + 0.3 * std::sin((i + j) * 0.09);
}

/// Two triangles per square, squares column by column: the triangles arrive sorted along x.
const std::vector<Triangle>& rowOrdered()
{
    static const std::vector<Triangle> mesh = [] {
        std::vector<Triangle> m;
        m.reserve(2ull * kColumns * kRows);
        auto p = [](int i, int j) { return std::array<double, 3>{i * kPitch, j * kPitch, height(i, j)}; };
        auto tri = [&](std::array<double, 3> a, std::array<double, 3> b, std::array<double, 3> c) {
            m.push_back({a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2]});
        };
        // The outer loop runs along x, so the 1000 triangles of one column use only two x values.
        for (int i = 0; i < kColumns; ++i)
            for (int j = 0; j < kRows; ++j) {
                // Both halves share the diagonal from (i, j) to (i + 1, j + 1) and run
                // counterclockwise seen from above.
                tri(p(i, j), p(i + 1, j), p(i + 1, j + 1));
                tri(p(i, j), p(i + 1, j + 1), p(i, j + 1));
            }
        return m;
    }();
    return mesh;
}

// Whole triangles change places in a copy of the ordered mesh, so the set of corners is unchanged;
// the fixed seed repeats the same order.
const std::vector<Triangle>& shuffled()
{
    static const std::vector<Triangle> mesh = [] {
        std::vector<Triangle> m = rowOrdered();
        std::shuffle(m.begin(), m.end(), std::mt19937(20141));
        return m;
    }();
    return mesh;
}

// Three minima followed by three maxima, computed on the first call. It serves the shuffled mesh
// too, since order does not affect the box.
const double* meshBox()
{
    static double box[6];
    static bool made = false;
    if (!made) {
        const auto& m = rowOrdered();
        std::fill(box, box + 3, 1e30);
        std::fill(box + 3, box + 6, -1e30);
        for (const Triangle& t : m)
            for (int k = 0; k < 9; ++k) {
                box[k % 3] = std::min(box[k % 3], t[k]);
                box[3 + k % 3] = std::max(box[3 + k % 3], t[k]);
            }
        made = true;
    }
    return box;
}

// Creating the surface and dropping the reference to it fall inside the timed loop, along with the
// insertions.
void fill(benchmark::State& state, const std::vector<Triangle>& mesh)
{
    const double* box = meshBox();
    int vertices = 0;
    for (auto _ : state) {
        auto* s = new PmPolygonSurface(static_cast<int>(mesh.size()), box);
        s->ref();
        for (const Triangle& t : mesh)
            s->AddStlPolygonEx(t.data(), nullptr);
        // Read before unref, after which s must not be used.
        vertices = s->GetVertexCount();
        benchmark::DoNotOptimize(vertices);
        s->unref();
    }
    state.counters["vertices"] = vertices;
    state.counters["triangles/s"] =
        benchmark::Counter(double(mesh.size()) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_PolygonSurfaceRowOrder(benchmark::State& state)
{
    fill(state, rowOrdered());
}
void BM_PolygonSurfaceShuffled(benchmark::State& state)
{
    fill(state, shuffled());
}

/// The merging as it was: per slab and side of the centre, an unbalanced tree keyed on x
/// (y for the first node below the slab), which degenerates into lists on meshes whose
/// columns share one x.
class SlabTrees {
public:
    SlabTrees(int capacity, const double* box)
    {
        // A million triangles give 1000 slabs. The box is 100 by 50 mm, so they are cut along x
        // and are 0.1 mm wide, the same as the column pitch.
        cells = std::clamp(capacity / 1000, 10, 10000);
        const double xe = box[3] - box[0], ye = box[4] - box[1];
        axis = xe < ye ? 1 : 0;
        axisMax = box[3 + axis];
        size = (axis ? ye : xe) / cells;
        centreX = (box[0] + box[3]) / 2;
        roots.assign(2ull * cells, -1);
    }
    // Returns the index of a matching point on the search path, or appends the point as a new
    // leaf. An exact repeat takes the same branches as before and so meets its earlier node.
    int vertex(const double* p)
    {
        // Slabs count down from the box maximum: x = 25.05 gives 74.95 / 0.1, slab 749. A box
        // without extent uses slab 0.
        int cell = size > 0 ? static_cast<int>((axisMax - p[axis]) / size) : 0;
        // The point at the box minimum computes to 1000, one past the last slab, and is pulled
        // back to 999.
        cell = std::clamp(cell, 0, cells - 1);
        int* link = &roots[2 * cell + (centreX > p[0] ? 0 : 1)];
        bool first = true;
        while (*link >= 0) {
            Node& n = nodes[*link];
            const double* v = points[n.vertex].data();
            if (std::fabs(v[0] - p[0]) < 1e-6 && std::fabs(v[1] - p[1]) < 1e-6 && std::fabs(v[2] - p[2]) < 1e-6)
                return n.vertex;
            const int k = first && axis == 1 ? 1 : 0;
            // Equal keys go right, so corners that share one x form a chain, which each search
            // walks node by node.
            link = v[k] < p[k] ? &n.left : &n.right;
            first = false;
        }
        *link = static_cast<int>(nodes.size());
        // The link had to be written before this push_back: it may point into nodes, whose storage
        // can move when it grows.
        nodes.push_back(Node{-1, -1, static_cast<int>(points.size())});
        points.push_back({p[0], p[1], p[2]});
        return nodes.back().vertex;
    }
    int count() const { return static_cast<int>(points.size()); }

private:
    struct Node {
        int left, right, vertex;
    };
    int cells, axis;
    double axisMax, size, centreX;
    std::vector<int> roots;
    std::vector<Node> nodes;
    std::vector<std::array<double, 3>> points;
};

void BM_SlabTreesRowOrderBaseline(benchmark::State& state)
{
    const auto& mesh = rowOrdered();
    int vertices = 0;
    for (auto _ : state) {
        SlabTrees trees(static_cast<int>(mesh.size()), meshBox());
        for (const Triangle& t : mesh)
            for (int k = 0; k < 3; ++k)
                benchmark::DoNotOptimize(trees.vertex(t.data() + 3 * k));
        vertices = trees.count();
    }
    state.counters["vertices"] = vertices;
    state.counters["triangles/s"] =
        benchmark::Counter(double(mesh.size()) * state.iterations(), benchmark::Counter::kIsRate);
}

// An existing file is reused as it is, so a change to the mesh reaches the outside reader only
// after that file has been removed.
std::string meshAsStl()
{
    const auto path = std::filesystem::temp_directory_path() / "carvona-bench-polygon-surface-1m.stl";
    if (std::filesystem::exists(path))
        return path.string();
    const auto& mesh = rowOrdered();
    platform::ByteWriter w;
    // Binary STL has an 80-byte header and a 4-byte count, then 50 bytes per triangle: 12 for the
    // normal, 36 for the corners, 2 for attributes.
    w.reserve(84 + 50 * mesh.size());
    w.zeros(80);
    w.u32(static_cast<std::uint32_t>(mesh.size()));
    for (const Triangle& t : mesh) {
        w.zeros(12);
        for (double v : t)
            w.f32(static_cast<float>(v));
        w.zeros(2);
    }
    const auto tmp = path.string() + ".part";
    // The unnamed stream is destroyed at the end of this statement, which closes the file before
    // the rename.
    std::ofstream(tmp, std::ios::binary)
        .write(reinterpret_cast<const char*>(w.data().data()), static_cast<std::streamsize>(w.size()));
    // The final name appears only after writing, so an interrupted run leaves just the .part file,
    // which the existence test ignores.
    std::filesystem::rename(tmp, path);
    return path.string();
}

void BM_OutsideStlReader(benchmark::State& state)
{
    // Writing the file is not timed, but each iteration reads it from disk, unlike the benchmarks
    // that work from memory.
    const std::string path = meshAsStl();
    int nodes = 0;
    for (auto _ : state) {
        Handle(Poly_Triangulation) t = RWStl::ReadFile(path.c_str());
        if (t.IsNull()) {
            state.SkipWithError("outside reader failed");
            // Leaving the loop is required, since the null handle would be dereferenced next.
            break;
        }
        nodes = t->NbNodes();
        benchmark::DoNotOptimize(nodes);
    }
    state.counters["vertices"] = nodes;
    state.counters["triangles/s"] =
        benchmark::Counter(double(rowOrdered().size()) * state.iterations(), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_PolygonSurfaceRowOrder)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PolygonSurfaceShuffled)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OutsideStlReader)->Unit(benchmark::kMillisecond)->UseRealTime();
// Limited to a single pass, as the chains in the slabs make each insertion walk up to hundreds of
// nodes.
BENCHMARK(BM_SlabTreesRowOrderBaseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
