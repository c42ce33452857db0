// The tool-centre surface of the generated 100 000-triangle part under a ball of 6 mm, on all
// cores: (a) building every block's mesh, (b) refined contours at 20 levels, (c) scan lines at
// a pick of 0.2 mm; beside the baseline of the same blocks' Z-maps and plain marching squares
// over them at the same levels. Reports seconds per phase, (a + b) against the baseline and
// (a + b) per level.
#include "core/engine/InvOffset.h"
#include "core/engine/IofCutMeshModel.h"
#include "core/engine/IofPathPrecision.h"
#include "core/engine/IofTargetShape.h"
#include "core/engine/IofZmap.h"
#include "core/engine/tests/EngineTestUtil.h"
#include "core/engine/tests/GeneratedModels.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

// Both the number of heights cut and the divisor that spaces them, so contours, baseline and the
// per-level figure stay in step when it changes.
constexpr int kLevels = 20;

// Wall time elapsed since the given start, on a clock that never runs backwards.
double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

const std::string& partFile()
{
    // A function-local static, so the part is generated and written on the first call only and
    // later calls reuse the path.
    static const std::string path = enginetest::writeFile(
        "bench-part.stl", enginetest::binaryStl(enginetest::splitTriangles(enginetest::benchPartTriangles())));
    return path;
}

// Cuts the box's height into kLevels equal slices and takes the middle of each, from the top down.
// For a box from z 0 to 20 this gives 19.5, 18.5, ... 0.5, so no level touches the top or bottom
// of a box with height.
std::vector<double> levels(const double* box)
{
    std::vector<double> z;
    z.reserve(kLevels);
    for (int i = 0; i < kLevels; ++i)
        z.push_back(box[5] - (i + 0.5) * (box[5] - box[2]) / kLevels);
    return z;
}

/// Segments of plain marching squares over a grid at height z (no joining): their count.
std::size_t marchingSquares(const std::vector<float>& h, int w, int rows, double pitch, double z,
                            std::vector<double>& out)
{
    out.clear();
    // Heights lie row by row, w to a row; the index is widened before multiplying so that a large
    // grid can't overflow an int.
    const auto at = [&](int c, int r) { return static_cast<double>(h[static_cast<std::size_t>(r) * w + c]); };
    for (int r = 0; r + 1 < rows; ++r) {
        for (int c = 0; c + 1 < w; ++c) {
            const double v[4] = {at(c, r), at(c + 1, r), at(c + 1, r + 1), at(c, r + 1)};
            // Corner offsets in the same order round the cell as v, so entries k and (k + 1) % 4
            // are always the ends of one side.
            const int corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            double pts[4][2];
            int n = 0;
            for (int k = 0; k < 4; ++k) {
                const double a = v[k] - z, b = v[(k + 1) % 4] - z;
                // A corner exactly at z counts as above. Past this test the signs differ, so a - b
                // below can't be zero.
                if ((a < 0) == (b < 0))
                    continue;
                // The crossing's share of the way along the side: with a = -1 and b = 3, t = -1 /
                // -4 = 0.25.
                const double t = a / (a - b);
                pts[n][0] = (c + corners[k][0] + t * (corners[(k + 1) % 4][0] - corners[k][0])) * pitch;
                pts[n][1] = (r + corners[k][1] + t * (corners[(k + 1) % 4][1] - corners[k][1])) * pitch;
                ++n;
            }
            // Going round a closed cell the sign changes an even number of times, so n is 0, 2 or
            // 4 and the points pair up. With 4, the pairs simply follow side order.
            for (int k = 0; k + 1 < n; k += 2)
                out.insert(out.end(), {pts[k][0], pts[k][1], pts[k + 1][0], pts[k + 1][1]});
        }
    }
    return out.size() / 4;
}

void BM_SurfaceContoursScans(benchmark::State& state)
{
    SetPathPrecision(1);
    const int type = static_cast<int>(state.range(0));
    double build = 0, contour = 0, scan = 0, zmaps = 0, marching = 0;
    // These counts add up over rounds while the times hold the last round's, so the two match
    // because the benchmark is registered for a single iteration.
    std::size_t contourPoints = 0, scanPoints = 0, segments = 0;
    int blocks = 0;
    for (auto _ : state) {
        InvOffset inv(type);
        (void)inv.SetTool(InvOffset::BALL, 6, 0, 0, 0, 0);
        (void)inv.SetTargetShape(partFile().c_str(), 2);
        int nx = 0, ny = 0;
        // The clock starts after the tool and target are set, which keeps writing and loading the
        // part out of the build time.
        auto t0 = std::chrono::steady_clock::now();
        std::unique_ptr<IofMeshModel> model(inv.CreateIofMesh(&nx, &ny, nullptr, 4000, true));
        for (int iy = 0; iy < ny; ++iy)
            for (int ix = 0; ix < nx; ++ix)
                if (inv.SetBlockMesh(ix, iy, model.get(), 1, 0) != 0)
                    state.SkipWithError("block mesh failed");
        build = seconds(t0);
        blocks = nx * ny;
        // Copied out while the mesh model exists; the baseline uses the same levels after the
        // model has been released.
        const std::vector<double> heights = levels(model->m_box);

        t0 = std::chrono::steady_clock::now();
        for (int iy = 0; iy < ny; ++iy)
            for (int ix = 0; ix < nx; ++ix) {
                (void)model->ActivateBlock(ix, iy);
                // Made anew for each block once that block is active, so its set-up counts towards
                // the contour time.
                IofCutMeshModel cut(model.get());
                std::vector<std::vector<IofHoPolyline>> contours;
                std::vector<int> failed;
                if (cut.GetContPolyline(heights, contours, failed, true) < 0)
                    state.SkipWithError("contours failed");
                for (const auto& list : contours)
                    for (const auto& c : list)
                        contourPoints += static_cast<std::size_t>(c.m_nCount);
            }
        contour = seconds(t0);

        t0 = std::chrono::steady_clock::now();
        for (int iy = 0; iy < ny; ++iy)
            for (int ix = 0; ix < nx; ++ix) {
                (void)model->ActivateBlock(ix, iy);
                IofCutMeshModel cut(model.get());
                std::vector<IofPolyline> lines;
                (void)cut.GetScanPolyline({0, 0}, {1, 0}, 0.2, lines);
                for (const auto& l : lines)
                    scanPoints += l.m_points.size();
            }
        scan = seconds(t0);

        // Baseline: the same blocks' Z-maps, then plain marching squares at the same levels.
        model.reset();
        std::vector<double> seg;
        // Summed block by block below, unlike the other phases, which are timed in one piece, so
        // both must start from zero.
        zmaps = marching = 0;
        for (int iy = 0; iy < ny; ++iy)
            for (int ix = 0; ix < nx; ++ix) {
                double box[6];
                (void)inv.SetBlock(ix, iy, box);
                // Restarted after SetBlock, which leaves choosing the block out of the baseline's
                // time.
                t0 = std::chrono::steady_clock::now();
                const double c1[3] = {box[0], box[1], box[2]};
                const double c2[3] = {box[3], box[4], box[5]};
                (void)inv.m_pZmap->SetTargetFig(c1, c2, true);
                (void)inv.m_pZmap->CreateZmap(ix * 1000 + iy, 0, 1);
                inv.m_pZmap->ClearTargetFig();
                zmaps += seconds(t0);
                t0 = std::chrono::steady_clock::now();
                // One buffer serves every level: each call clears it, and only the returned
                // segment count is kept.
                for (double z : heights)
                    segments += marchingSquares(inv.m_pZmap->m_heights, inv.m_nDotX, inv.m_nDotY, inv.m_dPitch, z, seg);
                marching += seconds(t0);
            }
    }
    state.counters["blocks"] = blocks;
    state.counters["a_build_s"] = build;
    state.counters["b_contours_s"] = contour;
    state.counters["c_scans_s"] = scan;
    state.counters["zmaps_s"] = zmaps;
    state.counters["marching_s"] = marching;
    // Below 1, building the mesh and contouring it took less time than the Z-maps with marching
    // squares; scan lines are left out.
    state.counters["ab_over_baseline"] = (build + contour) / (zmaps + marching);
    // Spreads the one-off build over the levels, so the figure would fall with more levels even at
    // a constant contour cost.
    state.counters["ab_per_level_s"] = (build + contour) / kLevels;
    state.counters["contour_points"] = static_cast<double>(contourPoints);
    state.counters["scan_points"] = static_cast<double>(scanPoints);
    state.counters["marching_segments"] = static_cast<double>(segments);
}

} // namespace

BENCHMARK(BM_SurfaceContoursScans)->Arg(1)->Arg(2)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
