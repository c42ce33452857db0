// 3-axis finishing of the generated 100 000-triangle part (100 x 100 x 40 mm) with a ball of
// 6 mm: contours at a Z pitch of 0.5, then scans along X at picks of 0.2 and 0.1 cleaned the way
// the angle-divided pattern cleans them (window, division at the contour levels and by angle,
// removal over the contours, grouping) and linked. Seconds per stage, the strategy's stages
// together against building the surface, and CL points per second; the intake's processor time
// on all threads besides its wall time. Beside it, the exact height queries that hold the passes
// on the tool-centre surface, on their own.
//
// Speed goal: with the surface built, the strategy's own stages take at most 2.5 times longer
// when the pass count doubles (pick 0.1 against 0.2), and never longer than the surface.
#include "core/TAVCAMCommon.h"
#include "core/engine/InvOffset.h"
#include "core/engine/IofContactPoint.h"
#include "core/engine/IofTargetShape.h"
#include "core/engine/tests/EngineTestUtil.h"
#include "core/engine/tests/GeneratedModels.h"
#include "core/linkfile/TAVCalcFinishCLCPInfo.h"
#include "core/model/TAVTriModel.h"
#include "core/strategy/TAVCLFinishCP.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <filesystem>

namespace {

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

/// The part as the system's model file and a finishing link file over all of it.
std::string prepare(double pick)
{
    const auto dir = enginetest::scratchDir() / "bench-finish";
    std::filesystem::create_directories(dir);
    const std::string model = (dir / "part.mdl").string();
    if (!std::filesystem::exists(model)) {
        const std::vector<double> tris = enginetest::benchPartTriangles();
        TAVTriModel part;
        TAVTriSurface surface;
        for (std::size_t k = 0; k + 9 <= tris.size(); k += 9)
            surface.AddTriangle(TPMVec3D(tris[k], tris[k + 1], tris[k + 2]),
                                TPMVec3D(tris[k + 3], tris[k + 4], tris[k + 5]),
                                TPMVec3D(tris[k + 6], tris[k + 7], tris[k + 8]));
        part.AddTriSurface(surface);
        if (!part.WriteModel(model.c_str()))
            return {};
    }
    const std::string link = (dir / "finish.ylk").string();
    TAVCalcFinishCLCPInfo record(link.c_str());
    record.SetYCLFileName((dir / "finish.ycl").string().c_str());
    record.SetTargetMdlName(model.c_str());
    record.SetToolDia(6.0);
    record.SetToolConerR(3.0);
    record.SetFeed(800.0f, 0);
    record.SetCutZRate(200.0);
    record.SetFromPoint(0.0, 0.0, 60.0);
    record.SetClearanceZ(50.0);
    record.SetXYPitch(pick);
    record.SetZPitch(0.5);
    record.SetTol(0.005);
    record.SetCalcType(4);
    record.SetDirX(1.0);
    record.SetDirY(0.0);
    record.SetDivideAngle(30.0);
    record.SetAreaType(1);
    record.AddCuttingBox(TPMBox3D(TPMVec3D(0, 0, 0), TPMVec3D(100, 100, 40)));
    record.AddStartEndHeight(1, 40.0, 0.0);
    return record.WriteYLK() ? link : std::string{};
}

struct Stages {
    double surface = 0, contours = 0, intake = 0, intakeCpu = 0, sorting = 0, window = 0, division = 0, removal = 0,
           grouping = 0, linking = 0;
    int passes = 0, points = 0;
};

bool buildBlocks(TAVCLFinishCP& s, int cellFaces)
{
    for (int y = 0; y < s.m_BlockNumberY; ++y)
        for (int x = 0; x < s.m_BlockNumberX; ++x)
            if (s.m_InvOffset->SetBlockMesh(x, y, s.m_MeshModel.get(), 1, cellFaces) != 0)
                return false;
    return true;
}

bool run(const std::string& link, bool plain, Stages& st)
{
    TAVCLFinishCP s(link.c_str());
    s.m_IndexedRemoval = !plain;
    if (!s.ReadYLK())
        return false;
    s.InitializeParameter(0);
    s.SetRemoveTol(0.1);
    auto t = std::chrono::steady_clock::now();
    if (!s.CalcModel() || !buildBlocks(s, 1))
        return false;
    st.surface = seconds(t);

    // Contours at the Z pitch, in level order: what the removal of covered scans measures against.
    t = std::chrono::steady_clock::now();
    if (!s.CreateConst())
        return false;
    std::unique_ptr<TPMCLPath> contours = std::move(s.m_WorkPath);
    st.contours = seconds(t);

    s.SetDivideAngle(90.0 - s.GetDivideAngle());
    s.SetUpReverseCalc(1.0, 0.0);
    t = std::chrono::steady_clock::now();
    const std::clock_t cpu = std::clock();
    s.m_WorkPath = s.NewPath();
    if (!s.ScanIntake(*s.m_WorkPath, 1.0, 0.0, 1))
        return false;
    if (s.m_BlockNumberX != 1 || s.m_BlockNumberY != 1)
        s.MergeAll(s.m_WorkPath.get());
    st.intake = seconds(t);
    st.intakeCpu = static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC;
    st.passes = s.m_WorkPath->GetSize();

    t = std::chrono::steady_clock::now();
    (void)s.SortPasses(/*indexed=*/!plain);
    s.ZigZag();
    for (int i = 0; i < s.m_WorkPath->GetSize(); ++i)
        s.m_WorkPath->GetElm(i).SetGroupID(i);
    st.sorting = seconds(t);

    t = std::chrono::steady_clock::now();
    s.SetCalcType(1);
    (void)s.OmitArea(0, nullptr);
    (void)s.OmitArea(2, nullptr);
    s.SetCalcType(4);
    st.window = seconds(t);

    t = std::chrono::steady_clock::now();
    (void)s.DivideTrim();
    s.MergeAll(s.m_WorkPath.get());
    (void)s.DivideAngle();
    st.division = seconds(t);

    t = std::chrono::steady_clock::now();
    (void)s.RemovePath(contours.get());
    st.removal = seconds(t);

    t = std::chrono::steady_clock::now();
    (void)s.Grouping();
    st.grouping = seconds(t);

    t = std::chrono::steady_clock::now();
    if (!s.InsertConnect(s.m_WorkPath.get()))
        return false;
    st.linking = seconds(t);
    for (int i = 0; i < s.m_WorkPath->GetSize(); ++i)
        st.points += s.m_WorkPath->GetElm(i).GetPointNumber();
    return true;
}

void BM_FinishingStages(benchmark::State& state)
{
    TAVCAMCommon::UseObjectNames("carvona-bench-finish-no-block", "carvona-bench-finish-no-sem");
    const double pick = state.range(0) / 10.0;
    const std::string link = prepare(pick);
    if (link.empty()) {
        state.SkipWithError("cannot write the part or the link file");
        return;
    }
    Stages st;
    for (auto _ : state)
        if (!run(link, state.range(1) != 0, st)) {
            state.SkipWithError("the finishing stages failed");
            return;
        }
    const double own = st.intake + st.sorting + st.window + st.division + st.removal + st.grouping + st.linking;
    state.counters["pick_mm"] = pick;
    state.counters["plain"] = static_cast<double>(state.range(1));
    state.counters["surface_s"] = st.surface;
    state.counters["contours_s"] = st.contours;
    state.counters["intake_s"] = st.intake;
    // The processor time of all threads: what the exact checks of the passes cost.
    state.counters["intake_cpu_s"] = st.intakeCpu;
    state.counters["sorting_s"] = st.sorting;
    state.counters["window_s"] = st.window;
    state.counters["division_s"] = st.division;
    state.counters["removal_s"] = st.removal;
    state.counters["grouping_s"] = st.grouping;
    state.counters["linking_s"] = st.linking;
    state.counters["strategy_s"] = own;
    state.counters["strategy_over_surface"] = st.surface > 0 ? own / st.surface : 0;
    state.counters["passes"] = st.passes;
    state.counters["cl_points_per_s"] = own > 0 ? st.points / own : 0;
}

/// Exact heights of the ball D 6 over a strip of the part 20 mm wide along scan lines along X
/// at the pick of the finishing run (0.2 mm), a sample every 0.1 mm as the passes are checked,
/// on one thread: 0 the plain visit of the cells' lists (the baseline), 1 the tiled query, 2 the
/// tiled query with the hint of the line's last height (as the scan passes ask). The tiles are
/// made as the queries come; the sum of the heights shows that all three give the same.
void BM_ExactQueries(benchmark::State& state)
{
    static IofTargetShape shape;
    if (shape.m_pMeshList == nullptr || shape.m_pMeshList->count == 0) {
        const std::vector<double> tris = enginetest::benchPartTriangles();
        if (shape.SetShapeInRange(tris.data(), static_cast<int>(tris.size() / 3)) != 0) {
            state.SkipWithError("cannot make the part's mesh");
            return;
        }
    }
    const int mode = static_cast<int>(state.range(0));
    long queries = 0;
    double sum = 0;
    for (auto _ : state) {
        state.PauseTiming();
        IofContactPoint cp;
        cp.m_nThreads = 0;
        cp.m_pTarget = &shape;
        if (cp.SetTool(6.0, 3.0, 0, 0, 0, 0) != 0 || cp.SetTargetFig(shape.m_box, false) != 0) {
            state.SkipWithError("cannot register the part");
            return;
        }
        state.ResumeTiming();
        for (double y = 40.05; y < 60; y += 0.2) {
            IofContactPoint::QueryHint hint;
            for (double x = -3; x < 103; x += 0.1) {
                IofPoint3d p{x, y, 0};
                const int s = mode == 0   ? cp.GetContactZPlain(p)
                              : mode == 1 ? cp.GetContactZ(p)
                                          : cp.GetContactZNear(p, hint);
                sum += s == 0 ? p.z : 0;
                ++queries;
            }
        }
    }
    benchmark::DoNotOptimize(sum);
    state.counters["queries_per_s"] = benchmark::Counter(static_cast<double>(queries), benchmark::Counter::kIsRate);
    state.counters["height_sum"] = sum;
}

} // namespace

// Picks of 0.2 and 0.1 mm (in tenths); then the same with the plain nearest-pass scan and the
// plain covered-scan removal that cuts every contour, the baseline of the indexed forms.
BENCHMARK(BM_FinishingStages)
    ->Args({2, 0})
    ->Args({1, 0})
    ->Args({2, 1})
    ->Args({1, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK(BM_ExactQueries)->Arg(0)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
