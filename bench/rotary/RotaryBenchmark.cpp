// X-scan finishing of a part of about 40 mm diameter and 100 mm length (100 000 triangles, a
// wavy surface of revolution about X) with a 6 mm ball at a pitch of 0.2 mm. The plain form
// turns every triangle at every angle and runs on one thread; the sorted candidates run on one
// thread and on all cores. Reports CL points per second, whether the paths equal the plain
// form's, and the time of one exact contact drop on the unturned part, for scale. Beside it,
// roughing around the axis on a real propeller, its exact heights kept per X and angle against
// the plain form that turns the strip for every one.
#include "core/engine/IofContactPoint.h"
#include "core/engine/IofPoint.h"
#include "core/engine/IofTargetShape.h"
#include "core/linkfile/TAVCalc4AxisScanCPInfo.h"
#include "core/model/TAVTriModel.h"
#include "core/strategy/RotaryStripIndex.h"
#include "core/strategy/TAVCL4AxisScanCP.h"
#include "core/strategy/TAVCL4AxisScanRoughCP.h"

#include "bench/LoadAverage.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kAround = 500;
constexpr int kAlong = 100;

double radiusAt(double x, double a)
{
    return 20.0 + 1.2 * std::sin(x * 0.15) + 0.6 * std::cos(3.0 * a + x * 0.05);
}

TAVTriModel part()
{
    TAVTriSurface surface;
    auto at = [](int i, int j) {
        const double x = -50.0 + 100.0 * i / kAlong;
        const double a = 2.0 * std::numbers::pi * j / kAround;
        const double r = radiusAt(x, a);
        return TPMVec3D(x, r * std::sin(a), r * std::cos(a));
    };
    for (int i = 0; i < kAlong; ++i)
        for (int j = 0; j < kAround; ++j) {
            surface.AddTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            surface.AddTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    TAVTriModel model;
    model.AddTriSurface(surface);
    model.Setting();
    return model;
}

struct Job {
    std::filesystem::path dir;
    std::string ylk, ycl;
    TAVTriModel model = part();
    Job()
    {
        dir =
            std::filesystem::temp_directory_path() / ("carvona-bench-rotary-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir);
        const std::string mdl = (dir / "CalcModel.mdl").string();
        ylk = (dir / "job.ylk").string();
        ycl = (dir / "job.ycl").string();
        (void)model.WriteModel(mdl.c_str());
        TAVCalc4AxisScanCPInfo record(ylk.c_str());
        record.SetTargetMdlName(mdl.c_str());
        record.SetYCLFileName(ycl.c_str());
        record.SetToolDia(6.0);
        record.SetToolConerR(3.0);
        record.SetFeed(1000.0f, 0);
        record.SetSpindle(12000);
        record.SetXYPitch(0.2);
        record.SetZPitch(1.0);
        record.SetCutZRate(300.0);
        record.SetClearanceZ(30.0);
        record.SetStartHeight(28.0);
        record.SetEndHeight(0.0);
        record.SetStartAngle(0.0);
        record.SetEndAngle(360.0);
        record.SetXMinRange(-45.0);
        record.SetXMaxRange(45.0);
        record.SetFromPoint(0.0, 0.0, 40.0);
        (void)record.WriteYLK();
    }
    ~Job()
    {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

Job& job()
{
    static Job j;
    return j;
}

long cutPoints(const TPMCLPath& path)
{
    long n = 0;
    for (int i = 0; i < path.GetSize(); ++i)
        if (path.GetElm(i).GetElmMode() == 550)
            n += path.GetElm(i).GetSize();
    return n;
}

bool samePaths(const TPMCLPath& a, const TPMCLPath& b)
{
    if (a.GetSize() != b.GetSize())
        return false;
    for (int i = 0; i < a.GetSize(); ++i) {
        const TPMCLPathElm& p = a.GetElm(i);
        const TPMCLPathElm& q = b.GetElm(i);
        if (p.GetElmMode() != q.GetElmMode() || p.GetSize() != q.GetSize())
            return false;
        for (int k = 0; k < p.GetSize(); ++k)
            if (p[k].x != q[k].x || p[k].y != q[k].y || p[k].z != q[k].z) // EXACT
                return false;
    }
    return true;
}

// The path of the plain form, computed once, that the other runs are compared with.
const TPMCLPath& plainPath()
{
    static TPMCLPath path = [] {
        TAVCL4AxisScanCP s(job().ylk.c_str());
        s.SetThreadCount(1);
        s.SetUseStripIndex(false);
        (void)s.Execute();
        return *s.GetCLPath();
    }();
    return path;
}

// range(0): 1 sorted candidates, 0 plain; range(1): threads (0 all cores).
void BM_XScanFinish(benchmark::State& state)
{
    const bool indexed = state.range(0) != 0;
    const int threads = static_cast<int>(state.range(1));
    long points = 0;
    bool same = true;
    for (auto _ : state) {
        TAVCL4AxisScanCP s(job().ylk.c_str());
        s.SetThreadCount(threads);
        s.SetUseStripIndex(indexed);
        if (!s.Execute()) {
            state.SkipWithError("the scan failed");
            return;
        }
        points = cutPoints(*s.GetCLPath());
        state.PauseTiming();
        same = same && samePaths(*s.GetCLPath(), plainPath());
        state.ResumeTiming();
    }
    state.counters["cl_points"] = static_cast<double>(points);
    state.counters["cl_points_per_s"] =
        benchmark::Counter(static_cast<double>(points) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["same_as_plain"] = same ? 1 : 0;
}
BENCHMARK(BM_XScanFinish)
    ->ArgNames({"indexed", "threads"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// The link file of the job's part for roughing or finishing, along the axis (X scan) or around
// it (Y scan, a plane pitch of 1 mm), beside the finishing job's.
std::string variantLinkFile(bool rough, int scanDir)
{
    std::string ylk = (job().dir / ("job-" + std::to_string(rough) + std::to_string(scanDir) + ".ylk")).string();
    TAVCalc4AxisScanCPInfo record(job().ylk.c_str());
    if (!std::filesystem::exists(ylk)) {
        (void)record.ReadYLK();
        record.SetYlkFileName(ylk.c_str());
        if (rough) {
            record.SetRoughMode();
            record.SetMgn(0.3);
            record.SetXYPitch(1.0);
            record.SetZPitch(2.0);
        }
        record.SetScanDir(scanDir);
        if (scanDir != 0)
            record.SetXYPitch(1.0);
        (void)record.WriteYLK();
    }
    return ylk;
}

// range(0): 1 roughing, 0 finishing; range(1): 1 around the axis, 0 along it. Sorted
// candidates on all cores.
void BM_RotaryRun(benchmark::State& state)
{
    const bool rough = state.range(0) != 0;
    const std::string ylk = variantLinkFile(rough, static_cast<int>(state.range(1)));
    long points = 0;
    for (auto _ : state) {
        std::unique_ptr<TAVCL4AxisScanCP> s = rough ? std::make_unique<TAVCL4AxisScanRoughCP>(ylk.c_str())
                                                    : std::make_unique<TAVCL4AxisScanCP>(ylk.c_str());
        if (!s->Execute()) {
            state.SkipWithError("the scan failed");
            return;
        }
        points = cutPoints(*s->GetCLPath());
    }
    state.counters["cl_points"] = static_cast<double>(points);
}
BENCHMARK(BM_RotaryRun)
    ->ArgNames({"rough", "around"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

// Roughing around the axis on a real model nobody here made: OpenCASCADE's sample propeller,
// 38 mm across with its hub along X, a 6 mm ball, stock 0.3, plane pitch and levels of 2. The
// moves around the axis get their exact heights by turning the model's strip about each pass's
// X: once for each X and angle (reuse 1), or again for every line that asks (reuse 0, the plain
// form); on one thread and on all cores. `same_file` says whether the YCL file is byte for byte
// the plain form's on one thread.
constexpr const char* kPropeller = "/usr/share/opencascade/data/stl/propeller.stl";

struct PropellerJob {
    std::filesystem::path dir;
    std::string ylk, plainFile;
    bool ok = false;
    PropellerJob()
    {
        dir = std::filesystem::temp_directory_path() /
              ("carvona-bench-propeller-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir);
        TAVTriModel file;
        if (!file.ReadSTLModel(kPropeller))
            return;
        TAVTriSurface surface;
        const auto place = [](const TPMVec3D& v) { return TPMVec3D((v.z + 26.25) * 0.04, v.x * 0.04, v.y * 0.04); };
        for (int s = 0; s < file.GetSurfaceNumber(); ++s)
            for (const TPMTriangle& t : file.GetSurface(s).GetTriangles())
                surface.AddTriangle(place(t.GetVtx(0)), place(t.GetVtx(1)), place(t.GetVtx(2)));
        TAVTriModel model;
        model.AddTriSurface(surface);
        model.Setting();
        const std::string mdl = (dir / "CalcModel.mdl").string();
        ylk = (dir / "job.ylk").string();
        if (!model.WriteModel(mdl.c_str()))
            return;
        double rMin = 0.0, rMax = 0.0;
        TAVCL4AxisScanCP::GetModelR(model, rMin, rMax);
        const TPMBox3D box = model.GetBox3D();
        TAVCalc4AxisScanCPInfo record(ylk.c_str());
        record.SetRoughMode();
        record.SetTargetMdlName(mdl.c_str());
        record.SetYCLFileName((dir / "job.ycl").string().c_str());
        record.SetToolDia(6.0);
        record.SetToolConerR(3.0);
        record.SetFeed(500.0f, 0);
        record.SetSpindle(12000);
        record.SetMgn(0.3);
        record.SetXYPitch(2.0);
        record.SetZPitch(2.0);
        record.SetCutZRate(100.0);
        record.SetClearanceZ(rMax + 5.0);
        record.SetStartHeight(rMax + 1.0);
        record.SetEndHeight(0.0);
        record.SetStartAngle(0.0);
        record.SetEndAngle(360.0);
        record.SetXMinRange(box.min.x - 6.0);
        record.SetXMaxRange(box.max.x + 6.0);
        record.SetScanDir(1);
        record.SetCuttingDir(1);
        record.SetCuttingPos(0);
        record.SetFromPoint(0.0, 0.0, rMax + 10.0);
        ok = record.WriteYLK();
    }
    ~PropellerJob()
    {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    // Runs the roughing and returns the YCL file's bytes but its date, empty when it failed.
    [[nodiscard]] std::string run(bool reuse, int threads) const
    {
        TAVCL4AxisScanRoughCP s(ylk.c_str());
        s.SetThreadCount(threads);
        s.SetReuseTurnedHeights(reuse);
        if (!s.Execute())
            return {};
        std::ifstream in(dir / "job.ycl", std::ios::binary);
        std::string file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        // The header's "F DATE=" record holds the minute of the run.
        if (const std::size_t date = file.find("F DATE="); date != std::string::npos)
            file.erase(date, file.find('\0', date) - date);
        return file;
    }
};

PropellerJob& propellerJob()
{
    static PropellerJob j;
    return j;
}

// range(0): 1 the heights kept per X and angle, 0 plain; range(1): threads (0 all cores).
void BM_RoughAroundPropeller(benchmark::State& state)
{
    PropellerJob& j = propellerJob();
    if (!j.ok) {
        state.SkipWithError("the propeller model is not installed");
        return;
    }
    std::string file;
    for (auto _ : state)
        file = j.run(state.range(0) != 0, static_cast<int>(state.range(1)));
    if (file.empty()) {
        state.SkipWithError("the roughing failed");
        return;
    }
    if (j.plainFile.empty())
        j.plainFile = state.range(0) == 0 && state.range(1) == 1 ? file : j.run(false, 1);
    state.counters["same_file"] = file == j.plainFile ? 1 : 0;
    state.counters["ycl_bytes"] = static_cast<double>(file.size());
    state.counters["load"] = bench::loadAverage();
}
BENCHMARK(BM_RoughAroundPropeller)
    ->ArgNames({"reuse", "threads"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The scan box of the finishing run and its index.
const TPMBox3D& scanBox()
{
    static const TPMBox3D box = [] {
        TPMBox3D b(TPMVec3D(-45.0, 0.0, 0.0), TPMVec3D(45.0, 0.0, 0.0));
        b.Offset2D(3.6);
        return b;
    }();
    return box;
}

const RotaryStripIndex& scanIndex()
{
    static const RotaryStripIndex index(job().model, scanBox(), 0.001);
    return index;
}

// The k-th of the angles the benchmarks turn to, spread round the part.
TPMTrsf turnNumber(int k)
{
    TPMTrsf trsf;
    (void)trsf.MakeRotate(TPMVec3D(1.0, 0.0, 0.0), 0.0137 * (k % 459));
    return trsf;
}

// The turning alone: the triangles kept at an angle, found by turning every triangle (range 0)
// or only the sorted candidates of the angle (range 1), for the scan box of the finishing run.
void BM_TurnToAngle(benchmark::State& state)
{
    const TAVTriModel& m = job().model;
    const TPMBox3D& box = scanBox();
    const RotaryStripIndex& index = scanIndex();
    std::vector<double> records;
    std::vector<std::int32_t> work;
    int k = 0, kept = 0;
    for (auto _ : state) {
        const TPMTrsf trsf = turnNumber(k++);
        records.clear();
        kept = state.range(0) ? index.CollectTurned(trsf, records, work)
                              : RotaryStripIndex::CollectTurnedPlain(m, trsf, box, 0.001, records);
        benchmark::DoNotOptimize(records.data());
    }
    state.counters["kept"] = kept;
}
BENCHMARK(BM_TurnToAngle)->ArgName("sorted")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The target shape of one angle's kept triangles, built by searching for the shared vertices
// (range 0) or from the index's vertex numbers (range 1), then registered for the scan line.
void BM_AngleShape(benchmark::State& state)
{
    const RotaryStripIndex& index = scanIndex();
    std::vector<double> records;
    std::vector<std::int32_t> ids, work;
    IofTargetShape shape;
    IofContactPoint contact;
    (void)contact.SetTool(6.0, 3.0, 0.0, 0, 0.0, 0.0);
    const double line[6] = {-45.01, -0.01, -0.01, 45.01, 0.01, 0.01};
    int k = 0;
    for (auto _ : state) {
        const TPMTrsf trsf = turnNumber(k++);
        records.clear();
        ids.clear();
        const int kept = index.CollectTurned(trsf, records, ids, work);
        if (state.range(0))
            (void)shape.SetShapeInRangeNumbered(records.data(), ids.data(), kept * 3, index.VertexCount());
        else
            (void)shape.SetShapeInRange(records.data(), kept * 3);
        contact.m_pTarget = &shape;
        contact.m_dFloorZ = shape.m_box[2];
        if (state.range(1))
            benchmark::DoNotOptimize(contact.SetTargetFig(line, true));
    }
}
BENCHMARK(BM_AngleShape)
    ->ArgNames({"numbered", "register"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMicrosecond);

// The queries of one angle's sampling line (every 0.2 mm along the scan line) on the registered
// shape of the angle: each point afresh (range 0) or starting from the element that gave the
// last height (range 1), as the sorted form does.
void BM_AngleQueries(benchmark::State& state)
{
    const RotaryStripIndex& index = scanIndex();
    std::vector<double> records;
    std::vector<std::int32_t> ids, work;
    constexpr int kTurns = 8;
    std::vector<IofTargetShape> shapes(kTurns);
    std::vector<IofContactPoint> contacts(kTurns);
    const double line[6] = {-45.01, -0.01, -0.01, 45.01, 0.01, 0.01};
    for (int t = 0; t < kTurns; ++t) {
        records.clear();
        ids.clear();
        const int kept = index.CollectTurned(turnNumber(57 * t), records, ids, work);
        (void)shapes[t].SetShapeInRangeNumbered(records.data(), ids.data(), kept * 3, index.VertexCount());
        contacts[t].m_pTarget = &shapes[t];
        contacts[t].m_dFloorZ = shapes[t].m_box[2];
        (void)contacts[t].SetTool(6.0, 3.0, 0.0, 0, 0.0, 0.0);
        (void)contacts[t].SetTargetFig(line, true);
    }
    const bool hinted = state.range(0) != 0;
    long queries = 0;
    int t = 0;
    for (auto _ : state) {
        const IofContactPoint& contact = contacts[t++ % kTurns];
        IofContactPoint::QueryHint hint;
        for (double x = -45.0; x <= 45.0; x += 0.2) {
            IofPoint3d q{x, 0.0, 0.0};
            benchmark::DoNotOptimize(hinted ? contact.GetContactZNear(q, hint) : contact.GetContactZ(q));
            benchmark::DoNotOptimize(q.z);
            ++queries;
        }
    }
    state.counters["queries_per_s"] = benchmark::Counter(static_cast<double>(queries), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AngleQueries)->ArgName("hinted")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One exact drop of the same ball on the unturned part, at points over its top.
void BM_ContactDrop(benchmark::State& state)
{
    std::vector<double> pts;
    const TAVTriModel& m = job().model;
    for (const TPMTriangle& t : m.GetSurface(0).GetTriangles())
        for (int k = 0; k < 3; ++k)
            pts.insert(pts.end(), {t.GetVtx(k).x, t.GetVtx(k).y, t.GetVtx(k).z});
    IofTargetShape shape;
    (void)shape.SetShapeInRange(pts.data(), static_cast<int>(pts.size() / 3));
    IofContactPoint contact;
    contact.m_pTarget = &shape;
    contact.m_dFloorZ = shape.m_box[2];
    (void)contact.SetTool(6.0, 3.0, 0.0, 0, 0.0, 0.0);
    (void)contact.SetTargetFig(shape.m_box, false);
    std::mt19937 random(11);
    std::uniform_real_distribution<double> x(-45.0, 45.0), y(-3.0, 3.0);
    std::vector<IofPoint3d> queries(4096);
    for (IofPoint3d& q : queries)
        q = {x(random), y(random), 0.0};
    std::size_t i = 0;
    for (auto _ : state) {
        IofPoint3d q = queries[i++ % queries.size()];
        benchmark::DoNotOptimize(contact.GetContactZ(q));
        benchmark::DoNotOptimize(q.z);
    }
    state.counters["drops_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ContactDrop)->Unit(benchmark::kMicrosecond);

} // namespace
