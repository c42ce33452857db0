// The import program's conversions end to end, single-threaded, on one height field of one
// million triangles (a 500 x 1000 grid of cells, two triangles each, fixed-seed waves): the DXF
// file holds one 3DFACE per triangle, the binary STL file the same triangles. The DXF conversion
// parses, merges the shared corners and writes the model; the STL one reads and writes, on one
// thread like the DXF one, and once more with the reader's default of one worker per hardware
// thread. CPU times are those of the whole process, so that workers count. Each run reports the
// conversion's peak resident memory above what the process held before it. The corner merge
// alone is measured too: it bounds from below what any DXF conversion can reach.
#include "cadio/CDXFReader.h"
#include "core/model/TAVTriModel.h"
#include "kernel/model/PmPolygonSurface.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kCellsX = 500;
constexpr int kCellsY = 1000;
constexpr int kTriangles = 2 * kCellsX * kCellsY;
constexpr double kPitchMm = 0.25;

struct Corner {
    double x, y, z;
};

class HeightField {
public:
    HeightField()
    {
        std::mt19937 rng(20261218);
        std::uniform_real_distribution<double> phase(0.0, 6.283185307179586);
        p1 = phase(rng);
        p2 = phase(rng);
    }
    [[nodiscard]] Corner at(int i, int j) const
    {
        return {i * kPitchMm, j * kPitchMm, 5.0 * std::sin(i * 0.05 + p1) * std::cos(j * 0.031 + p2) + 0.001 * (i % 7)};
    }
    /// Calls f(a, b, c) for every triangle of the field, row by row.
    template <class F> void forEachTriangle(F f) const
    {
        for (int i = 0; i < kCellsX; ++i) {
            for (int j = 0; j < kCellsY; ++j) {
                const Corner a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
                f(a, b, c);
                f(a, c, d);
            }
        }
    }

private:
    double p1 = 0.0, p2 = 0.0;
};

void appendNumber(std::string& out, double v)
{
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 6);
    out.append(text, end);
}

/// The field as a DXF text of 3DFACEs in the form common writers use (codes right-aligned in
/// three columns, six decimals), the fourth corner repeating the third.
void writeDxf(const HeightField& field, const fs::path& path)
{
    std::ofstream out(path, std::ios::binary);
    std::string text = "  0\nSECTION\n  2\nENTITIES\n";
    static const char* const kCodes[4][3] = {
        {" 10", " 20", " 30"}, {" 11", " 21", " 31"}, {" 12", " 22", " 32"}, {" 13", " 23", " 33"}};
    field.forEachTriangle([&](const Corner& a, const Corner& b, const Corner& c) {
        text += "  0\n3DFACE\n  8\n0\n";
        const Corner* corners[4] = {&a, &b, &c, &c};
        for (int k = 0; k < 4; ++k) {
            const double xyz[3] = {corners[k]->x, corners[k]->y, corners[k]->z};
            for (int axis = 0; axis < 3; ++axis) {
                text += kCodes[k][axis];
                text += '\n';
                appendNumber(text, xyz[axis]);
                text += '\n';
            }
        }
        if (text.size() > (1 << 22)) {
            out << text;
            text.clear();
        }
    });
    text += "  0\nENDSEC\n  0\nEOF\n";
    out << text;
}

void writeStl(const HeightField& field, const fs::path& path)
{
    TAVTriModel model;
    TAVTriSurface surface;
    surface.Reserve(kTriangles);
    field.forEachTriangle([&](const Corner& a, const Corner& b, const Corner& c) {
        surface.AddTriangle(TPMVec3D(a.x, a.y, a.z), TPMVec3D(b.x, b.y, b.z), TPMVec3D(c.x, c.y, c.z));
    });
    model.AddTriSurface(surface);
    if (!model.WriteBinarySTLModel(path.c_str()))
        std::abort();
}

struct Files {
    fs::path folder;
    fs::path dxf;
    fs::path stl;
    fs::path output;

    Files()
    {
        std::random_device rd;
        folder = fs::temp_directory_path() / ("carvona-bench-cadio-" + std::to_string(rd()));
        fs::create_directories(folder);
        dxf = folder / "field-1M.dxf";
        stl = folder / "field-1M.stl";
        output = folder / "model.tvm";
        const HeightField field;
        writeDxf(field, dxf);
        writeStl(field, stl);
    }
    ~Files()
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

Files& files()
{
    static Files f;
    return f;
}

/// A value in KiB from /proc/self/status ("VmHWM:", "VmRSS:").
long statusKb(const std::string& key)
{
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == key) {
            long kb = 0;
            status >> kb;
            return kb;
        }
        status.ignore(1 << 10, '\n');
    }
    return -1;
}

/// Starts a fresh peak: the kernel sets the high-water mark back to the present size.
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

template <class Convert> void runConversion(benchmark::State& state, const fs::path& input, Convert convert)
{
    long extraPeakKb = 0;
    for (auto _ : state) {
        resetPeak();
        const long before = statusKb("VmRSS:");
        if (!convert(input, files().output))
            state.SkipWithError("the conversion failed");
        extraPeakKb = std::max(extraPeakKb, statusKb("VmHWM:") - before);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * fs::file_size(input)));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kTriangles);
    state.counters["peakKb"] = static_cast<double>(extraPeakKb);
}

void BM_DxfConversion(benchmark::State& state)
{
    runConversion(state, files().dxf, [](const fs::path& in, const fs::path& out) {
        CDXFReader reader;
        CDXFReader::setCurrent(&reader);
        return reader.run(in.string(), out.string()) == CDXFReader::kDone;
    });
}

/// The argument is the STL reader's thread count (0: its default, one per hardware thread).
void BM_StlConversion(benchmark::State& state)
{
    const int threads = static_cast<int>(state.range(0));
    runConversion(state, files().stl, [threads](const fs::path& in, const fs::path& out) {
        TAVTriModel model;
        return model.ReadBinarySTLModel(in.c_str(), threads) && model.WriteModel(out.c_str());
    });
}

// The floor under any DXF conversion: the kernel's surface merging the corners of the same
// triangles, already in memory as doubles (no text, no model file).
void BM_CornerMergeOnly(benchmark::State& state)
{
    std::vector<double> xyz;
    xyz.reserve(9 * std::size_t{kTriangles});
    double box[6] = {1e300, 1e300, 1e300, -1e300, -1e300, -1e300};
    HeightField().forEachTriangle([&](const Corner& a, const Corner& b, const Corner& c) {
        for (const Corner* p : {&a, &b, &c}) {
            const double v[3] = {p->x, p->y, p->z};
            for (int k = 0; k < 3; ++k) {
                xyz.push_back(v[k]);
                box[k] = std::min(box[k], v[k]);
                box[k + 3] = std::max(box[k + 3], v[k]);
            }
        }
    });
    for (auto _ : state) {
        auto* surface = new PmPolygonSurface(kTriangles, box);
        surface->ref();
        for (std::size_t t = 0; t < xyz.size(); t += 9)
            surface->AddStlPolygonEx(xyz.data() + t, nullptr);
        benchmark::DoNotOptimize(surface->NumberOfPolygon());
        surface->unref();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kTriangles);
}

// Blocks placed within each other: a chain of blocks, each holding a face and placing the next,
// placed once from the entities. Every block is counted and the first 64 levels are placed (the
// rest is left out with one console line): the time grows with the chain's length, not with its
// square.
void BM_DxfBlockChain(benchmark::State& state)
{
    const auto levels = static_cast<int>(state.range(0));
    std::string text = "0\nSECTION\n2\nBLOCKS\n";
    for (int b = 0; b < levels; ++b) {
        const std::string x = std::to_string(b);
        text += "0\nBLOCK\n2\nC" + x +
                "\n10\n0\n20\n0\n30\n0\n0\n3DFACE\n10\n0\n20\n0\n30\n0\n11\n1\n21\n0\n31\n0\n"
                "12\n0\n22\n1\n32\n0\n13\n0\n23\n1\n33\n0\n0\nINSERT\n2\nC" +
                std::to_string(b + 1) + "\n10\n2\n20\n0\n30\n0\n0\nENDBLK\n";
    }
    text += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nC0\n0\nENDSEC\n0\nEOF\n";
    const fs::path out = fs::temp_directory_path() / "carvona-bench-block-chain.tvm";
    for (auto _ : state) {
        CDXFReader reader;
        CDXFReader::setCurrent(&reader);
        if (reader.runText(text, out.c_str()) != CDXFReader::kDone)
            state.SkipWithError("the conversion failed");
    }
    fs::remove(out);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * levels);
}

BENCHMARK(BM_StlConversion)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_DxfConversion)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_CornerMergeOnly)->Unit(benchmark::kMillisecond)->Iterations(3)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_DxfBlockChain)->ArgName("levels")->Arg(1000)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

} // namespace
