// Rotary scan roughing: the cutting levels, the slicing of a projected pass into the levels, and
// whole roughing scans of a cylinder of radius 10 about X.
#include "core/strategy/TAVCL4AxisScanRoughCP.h"
#include "core/strategy/tests/RotaryScanTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using rotarytest::Job;
using rotarytest::ScanRun;

namespace {

// A roughing record set up by hand: heights 15 to 10 by 1, clearance 20.
class RoughProbe : public TAVCL4AxisScanRoughCP {
public:
    RoughProbe() : TAVCL4AxisScanRoughCP("")
    {
        SetStartHeight(15.0);
        SetEndHeight(10.0);
        SetZPitch(1.0);
        SetClearanceZ(20.0);
        MakeSliceLevels();
    }
};

TPMPntsLine lineOf(std::initializer_list<TPMVec3D> pts)
{
    TPMPntsLine line;
    for (const TPMVec3D& p : pts)
        line.AddPoint(p);
    return line;
}

ScanRun runRough(const Job& job, const TAVTriModel& model)
{
    Job rough = job;
    rough.rough = true;
    return rotarytest::runJob<TAVCL4AxisScanRoughCP>(rough, model);
}

} // namespace

TEST(RotaryScanRoughTest, LevelsFromStartToEnd)
{
    RoughProbe probe;
    const std::vector<double> expected{15, 14, 13, 12, 11, 10};
    ASSERT_EQ(probe.GetSliceLevels().GetSize(), static_cast<int>(expected.size()));
    for (std::size_t k = 0; k < expected.size(); ++k)
        EXPECT_DOUBLE_EQ(probe.GetSliceLevels()[static_cast<int>(k)], expected[k]);

    probe.SetEndHeight(10.5);
    probe.MakeSliceLevels();
    EXPECT_EQ(probe.GetSliceLevels().GetSize(), 6);
    EXPECT_DOUBLE_EQ(probe.GetSliceLevels().GetLast(), 10.5);
}

TEST(RotaryScanRoughTest, SlicingAPass)
{
    RoughProbe probe;
    std::vector<TPMPntsLineGroup> slices;

    // A pass at height 12.5 along X 0..4: levels 15 .. 13 lie above it and become straight
    // passes at the level; level 12 lies below its lowest point and gets the whole pass (its
    // upper bound, level 13, is above all of it); the lower levels are not visited.
    probe.MakeRoughSlicePathGroup(lineOf({{0, 0, 12.5}, {2, 0, 12.5}, {4, 0, 12.5}}), slices, true);
    ASSERT_EQ(slices.size(), 4u);
    for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(slices[static_cast<std::size_t>(k)].GetSize(), 1);
        const TPMPntsLine& l = slices[static_cast<std::size_t>(k)][0];
        ASSERT_EQ(l.GetSize(), 2);
        EXPECT_TRUE(l[0].IsEqual(TPMVec3D(0, 0, 15 - k), 1e-12));
        EXPECT_TRUE(l[1].IsEqual(TPMVec3D(4, 0, 15 - k), 1e-12));
    }
    EXPECT_EQ(slices[3].GetSize(), 1);
    EXPECT_EQ(slices[3][0].GetSize(), 3);

    // The first level takes the whole pass whatever its height: a pass rising to 40 crosses
    // the start height 15, and the stretch above it goes over at the clearance with vertical
    // moves at both ends.
    probe.MakeRoughSlicePathGroup(lineOf({{0, 0, 14}, {1, 0, 14}, {2, 0, 40}, {3, 0, 40}, {4, 0, 14}, {5, 0, 14}}),
                                  slices, false);
    ASSERT_FALSE(slices.empty());
    ASSERT_EQ(slices[0].GetSize(), 1);
    const TPMPntsLine& first = slices[0][0];
    std::vector<double> heights;
    heights.reserve(static_cast<std::size_t>(first.GetSize()));
    for (int i = 0; i < first.GetSize(); ++i)
        heights.push_back(first[i].z);
    // 15 .. crossing at 15 .. up to 20 .. over at 20 .. down at the far crossing .. 15.
    ASSERT_GE(heights.size(), 6u);
    EXPECT_DOUBLE_EQ(heights.front(), 15.0);
    EXPECT_DOUBLE_EQ(heights.back(), 15.0);
    int atClearance = 0;
    for (double h : heights)
        atClearance += h == 20.0 ? 1 : 0;
    EXPECT_GE(atClearance, 2);
    for (int i = 0; i + 1 < first.GetSize(); ++i)
        if (first[i].z == 20.0 || first[i + 1].z == 20.0) {
            EXPECT_TRUE(first[i].z == first[i + 1].z || first[i].x == first[i + 1].x) << i;
        }
}

TEST(RotaryScanRoughTest, ClosedSliceLinesAreNotExtended)
{
    RoughProbe probe;
    TPMPntsLineGroup base;
    base.AddElm(lineOf({{0, 11, 0.0}, {0, 10, 0.1}, {0, 10, 0.2}, {0, 11, 0.3}}));
    TPMPntsLineGroupSet slices(1);
    slices[0].AddElm(lineOf({{0, 10, 0.1}, {0, 10, 0.2}}));
    slices[0].AddElm(lineOf({{0, 10, 0.1}, {0, 10.5, 0.15}, {0, 10, 0.1}}));
    probe.ExpandTrimElm(base, slices);
    EXPECT_EQ(slices[0][0].GetSize(), 4);
    EXPECT_DOUBLE_EQ(slices[0][0][0].z, 0.0);
    EXPECT_DOUBLE_EQ(slices[0][0][3].z, 0.3);
    EXPECT_EQ(slices[0][1].GetSize(), 3);
}

TEST(RotaryScanRoughTest, RoughingACylinder)
{
    const TAVTriModel model = rotarytest::cylinder();
    for (const int dir : {0, 1}) {
        SCOPED_TRACE(dir);
        Job job;
        job.scanDir = dir;
        job.startHeight = 13.0;
        job.endHeight = 9.0;
        job.pitch = 2.0;
        job.xMin = -4.0;
        job.xMax = 4.0;
        job.endAngle = 90.0;
        const ScanRun run = runRough(job, model);
        ASSERT_TRUE(run.ok);
        // Levels 13, 12, 11, 10, 9: the cylinder's surface (10) stops the lowest level.
        std::vector<int> cutsPerLevel(5, 0);
        for (int i = 0; i < run.path.GetSize(); ++i) {
            const TPMCLPathElm& e = run.path.GetElm(i);
            if (e.GetElmMode() != 550)
                continue;
            const int k = e.GetSegmentID();
            ASSERT_GE(k, 0);
            ASSERT_LT(k, 5);
            EXPECT_EQ(e.GetGroupID(), k);
            ++cutsPerLevel[static_cast<std::size_t>(k)];
            // A level cuts between itself (or the surface, when that is higher) and the level above.
            for (int p = 0; p < e.GetSize(); ++p) {
                EXPECT_GE(e[p].y, std::max(13.0 - k, 10.0) - 0.01);
                EXPECT_LE(e[p].y, 13.0 - k + (k == 0 ? 0.0 : 1.0) + 1e-6);
            }
        }
        for (int k = 0; k < 5; ++k)
            EXPECT_GT(cutsPerLevel[static_cast<std::size_t>(k)], 0) << k;
        // Level by level: the level of the cut elements never rises.
        int last = 0;
        for (int i = 0; i < run.path.GetSize(); ++i)
            if (run.path.GetElm(i).GetElmMode() == 550) {
                EXPECT_GE(run.path.GetElm(i).GetSegmentID(), last);
                last = run.path.GetElm(i).GetSegmentID();
            }
    }

    Job zeroStart;
    zeroStart.startHeight = 0.0;
    zeroStart.endHeight = -5.0;
    EXPECT_FALSE(runRough(zeroStart, model).ok);
}

TEST(RotaryScanRoughTest, KeptTurnedHeightsGiveThePlainFile)
{
    // A lumpy part with ridges whose flanks stand radially: the moves around the axis across
    // them get exact points, and the levels ask for the same X and angles again and again.
    const TAVTriModel model = rotarytest::revolvedModel(
        [](double x, double a) {
            return 8.0 + 1.5 * std::sin(x * 0.7) * std::cos(3.0 * a) + (std::sin(4.0 * a) > 0.5 ? 1.5 : 0.0);
        },
        -12.0, 12.0, 120, 40);
    struct Tool {
        const char* name;
        double dia, corner;
    };
    const Tool tools[] = {{"ball", 3.0, 1.5}, {"flat", 3.0, 0.0}};
    for (const Tool& tool : tools) {
        SCOPED_TRACE(tool.name);
        Job job;
        job.rough = true;
        job.scanDir = 1;
        job.toolDia = tool.dia;
        job.corner = tool.corner;
        job.stock = 0.3;
        job.pitch = 2.0;
        job.zPitch = 1.0;
        job.startHeight = 12.0;
        job.endHeight = 5.0;
        job.xMin = -4.0;
        job.xMax = 4.0;
        job.endAngle = 120.0;
        const ScanRun plain = rotarytest::runJob<TAVCL4AxisScanRoughCP>(job, model, 1, true, /*reuse=*/false);
        ASSERT_TRUE(plain.ok);
        ASSERT_FALSE(plain.file.empty());
        for (const int threads : {1, 4}) {
            SCOPED_TRACE(threads);
            const ScanRun kept = rotarytest::runJob<TAVCL4AxisScanRoughCP>(job, model, threads);
            ASSERT_TRUE(kept.ok);
            EXPECT_TRUE(kept.file == plain.file);
        }
    }
}
