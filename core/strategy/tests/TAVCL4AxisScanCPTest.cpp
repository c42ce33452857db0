// Rotary scan finishing: the geometry of the passes, their output as CL elements, and whole
// scans of a cylinder of radius 10 about X.
#include "core/strategy/TAVCL4AxisScanCP.h"
#include "core/strategy/RotaryStripIndex.h"
#include "core/strategy/TAVCL4AxisScanRoughCP.h"
#include "core/strategy/tests/RotaryScanTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

using rotarytest::Job;
using rotarytest::ScanRun;
using rotarytest::Scratch;

namespace {

ScanRun runJob(const Job& job, const TAVTriModel& model, int threads = 0, bool index = true)
{
    return rotarytest::runJob<TAVCL4AxisScanCP>(job, model, threads, index);
}

} // namespace

namespace {

TPMPntsLine lineOf(std::initializer_list<TPMVec3D> pts)
{
    TPMPntsLine line;
    for (const TPMVec3D& p : pts)
        line.AddPoint(p);
    return line;
}

// Opens the protected steps of the strategy on a record set up by hand.
class Probe : public TAVCL4AxisScanCP {
public:
    Probe() : TAVCL4AxisScanCP("")
    {
        m_ApproachDist = 3.0;
        m_HalfPlungeFeed = 50.0;
        SetCutZRate(100.0);
        SetFeed(500.0f, 0);
        SetSpindle(12000);
        SetStartHeight(15.0);
        SetXYPitch(1.0);
        (void)InitalizeCLPath();
    }
    using TAVCL4AxisScanCP::CopyCuttingElement;
    using TAVCL4AxisScanCP::MakeElm;
    using TAVCL4AxisScanCP::SafetyConect;
    using TAVCL4AxisScanCP::SetG00NextElmForXScan;
    using TAVCL4AxisScanCP::SetG01NextElmForXScan;
    using TAVCL4AxisScanCP::SetG01NextElmForYScan;
    TPMCLPath& path() { return *m_pCLPath; }
    std::map<double, TPMPntsLineGroup>& profiles() { return m_ConnectProfiles; }
};

bool same(const TPMVec3D& a, const TPMVec3D& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z; // EXACT
}

std::vector<int> codes(const TPMCLPath& path)
{
    std::vector<int> out;
    out.reserve(static_cast<std::size_t>(path.GetSize()));
    for (int i = 0; i < path.GetSize(); ++i)
        out.push_back(path.GetElm(i).GetElmMode());
    return out;
}

} // namespace

TEST(RotaryScanGeometryTest, TrimLowerZElm)
{
    struct Case {
        const char* name;
        TPMPntsLine in, expected;
    };
    const Case cases[] = {
        {"wholly below: the straight line at the height between the ends", lineOf({{0, 0, 1}, {1, 0, 2}, {2, 0, 1}}),
         lineOf({{0, 0, 3}, {2, 0, 3}})},
        {"a dip becomes the straight run between its crossings", lineOf({{0, 0, 5}, {1, 0, 1}, {2, 0, 5}}),
         lineOf({{0, 0, 5}, {0.5, 0, 3}, {1.5, 0, 3}, {2, 0, 5}})},
        {"a run within the tolerance of the height is dropped with the part below",
         lineOf({{0, 0, 5}, {1, 0, 1}, {2, 0, 3.00005}, {3, 0, 2.99995}, {4, 0, 1}, {5, 0, 5}}),
         lineOf({{0, 0, 5}, {0.5, 0, 3}, {4.5, 0, 3}, {5, 0, 5}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPMPntsLine out;
        TAVCL4AxisScanCP::TrimLowerZElm(3.0, c.in, out);
        ASSERT_EQ(out.GetSize(), c.expected.GetSize());
        for (int i = 0; i < out.GetSize(); ++i)
            EXPECT_TRUE(out[i].IsEqual(c.expected[i], 1e-9)) << i;
    }
}

TEST(RotaryScanGeometryTest, UpperTrimsLeaveNothingOfASinglePointBelow)
{
    // The limit is 10: one point below it is no pass.
    TPMPntsLine cart = lineOf({{1, 0, 5}});
    TAVCL4AxisScanCP::TrimUpperZ(10.0, 30.0, cart);
    EXPECT_TRUE(cart.IsEmpty());
    TPMPntsLine axis4 = lineOf({{0, 5, 0.2}});
    TAVCL4AxisScanCP::TrimUpperZXZA(10.0, 30.0, axis4);
    EXPECT_TRUE(axis4.IsEmpty());
    TPMPntsLine ends = lineOf({{0, 0, 20}, {1, 0, 5}, {2, 0, 20}});
    TAVCL4AxisScanCP::DeleteUpperZBothEnd(10.0, ends, false);
    EXPECT_TRUE(ends.IsEmpty());

    // A hump over the limit is lifted to the escape height between its two crossings.
    TPMPntsLine hump = lineOf({{0, 0, 5}, {1, 0, 15}, {2, 0, 5}});
    TAVCL4AxisScanCP::TrimUpperZ(10.0, 30.0, hump);
    const TPMPntsLine expected =
        lineOf({{0, 0, 5}, {0.5, 0, 10}, {0.5, 0, 30}, {1, 0, 30}, {1.5, 0, 30}, {1.5, 0, 10}, {2, 0, 5}});
    ASSERT_EQ(hump.GetSize(), expected.GetSize());
    for (int i = 0; i < hump.GetSize(); ++i)
        EXPECT_TRUE(hump[i].IsEqual(expected[i], 1e-9)) << i;
}

TEST(RotaryScanGeometryTest, CrossingsWithPlanesAndCircles)
{
    EXPECT_FALSE(TAVCL4AxisScanCP::CheckCrossPointByZPlane(3.0, 3.0000005, 2.9999995, 1e-6));
    EXPECT_TRUE(TAVCL4AxisScanCP::CheckCrossPointByZPlane(3.0, 3.0000005, 5.0, 1e-6));
    EXPECT_TRUE(TAVCL4AxisScanCP::CheckCrossPointByZPlane(3.0, 1.0, 5.0, 1e-6));
    EXPECT_FALSE(TAVCL4AxisScanCP::CheckCrossPointByZPlane(3.0, 4.0, 5.0, 1e-6));

    TPMVec3D out;
    const TPMVec3D onCircle(2.0, 10.0 + 5e-11, 0.4), inside(2.0, 4.0, 0.9);
    ASSERT_TRUE(TAVCL4AxisScanCP::GetCrossPointAtoB(10.0, onCircle, inside, out));
    EXPECT_EQ(out.y, onCircle.y);
    EXPECT_EQ(out.z, onCircle.z);
    ASSERT_TRUE(TAVCL4AxisScanCP::GetCrossPointAtoB(10.0, inside, onCircle, out));
    EXPECT_EQ(out.y, onCircle.y);
    // A chord outside the circle whose line does not reach it.
    const TPMVec3D a(2.0, 12.0, 0.2), b(2.0, 12.0, 0.3);
    ASSERT_TRUE(TAVCL4AxisScanCP::GetCrossPointAtoB(10.0, a, b, out));
    EXPECT_TRUE(same(out, a));

    // Crossings of chords at several angles: the point lies on the circle and on the chord.
    const TPMVec3D chords[][2] = {{{0, 12, 0.1}, {0, 8, 0.3}},
                                  {{0, 6, -0.4}, {0, 14, 0.2}},
                                  {{0, 12, -0.5}, {0, 7, -0.1}},
                                  {{0, 13, 3.0}, {0, 8, 3.5}}};
    for (const auto& chord : chords) {
        ASSERT_TRUE(TAVCL4AxisScanCP::GetCrossPointAtoB(10.0, chord[0], chord[1], out));
        EXPECT_DOUBLE_EQ(out.y, 10.0);
        EXPECT_GE(out.z, std::min(chord[0].z, chord[1].z));
        EXPECT_LE(out.z, std::max(chord[0].z, chord[1].z));
        const TPMVec3D p = TAVCL4AxisScanCP::Conv4AxisPos(out);
        const TPMVec3D c0 = TAVCL4AxisScanCP::Conv4AxisPos(chord[0]);
        const TPMVec3D c1 = TAVCL4AxisScanCP::Conv4AxisPos(chord[1]);
        const TPMVec3D u = (c1 - c0).UnitVec();
        const TPMVec3D rel = p - c0;
        EXPECT_NEAR((rel - u * rel.Dot(u)).Length(), 0.0, 1e-9);
    }
}

TEST(RotaryScanOutputTest, CutAndRapidRuns)
{
    struct Case {
        const char* name;
        std::vector<double> heights;
        std::vector<int> codes;
        std::vector<int> sizes;
    };
    // Clearance 10: heights at or above it are rapid.
    const Case cases[] = {
        {"all below", {5, 5, 5}, {550}, {3}},
        {"a rise of two points", {5, 5, 12, 13, 14, 5, 5}, {550, 451, 451, 410, 550}, {2, 1, 2, 1, 2}},
        {"a rise of one point", {5, 5, 12, 5, 5}, {550, 451, 550}, {2, 1, 2}},
        {"starting above", {12, 5, 5}, {451, 550}, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Probe probe;
        TPMPntsLine pass;
        for (std::size_t i = 0; i < c.heights.size(); ++i)
            pass.AddPoint(static_cast<double>(i), c.heights[i], 0.5);
        probe.CopyCuttingElement(&probe.path(), &pass, 10.0);
        EXPECT_EQ(codes(probe.path()), c.codes);
        for (int i = 0; i < probe.path().GetSize() && i < static_cast<int>(c.sizes.size()); ++i)
            EXPECT_EQ(probe.path().GetElm(i).GetSize(), c.sizes[static_cast<std::size_t>(i)]) << i;
    }
}

TEST(RotaryScanOutputTest, XScanPassesPlungeLinkAndRetract)
{
    Probe probe;
    int index = 0;
    double angle = 0.5, c = 20.0;
    TPMPntsLineGroup first;
    first.AddElm(lineOf({{0, 0, 10}, {1, 0, 10}}));
    probe.SetG00NextElmForXScan(index, angle, c, first);
    // Plunge in two steps (20 -> 13 -> 10), the cut, the retract.
    EXPECT_EQ(codes(probe.path()), (std::vector<int>{410, 410, 550, 460}));
    EXPECT_DOUBLE_EQ(probe.path().GetElm(0).GetLast().y, 13.0);

    // A pass starting at or above the clearance: no plunge, the link ends on its first point.
    index = 1;
    TPMPntsLineGroup high;
    high.AddElm(lineOf({{2, 0, 20}, {3, 0, 10}}));
    probe.SetG00NextElmForXScan(index, angle, c, high);
    const std::vector<int> expected{410, 410, 550, 460, 521, 451, 550, 460};
    EXPECT_EQ(codes(probe.path()), expected);
    EXPECT_TRUE(probe.path().GetElm(4).GetLast().IsEqual(TPMVec3D(2, 20, 0.5), 1e-12));
    EXPECT_EQ(probe.path().GetElm(4).GetGroupID(), 1);
}

TEST(RotaryScanOutputTest, SurfaceLinksFallBackToTheClearance)
{
    // The profile at X = 1 runs over heights 10 at angles 0.5 .. 0.7; a link along it stays
    // below the start height 15 unless the profile rises to 16.
    for (const double profileHeight : {10.0, 16.0}) {
        SCOPED_TRACE(profileHeight);
        Probe probe;
        TPMPntsLineGroup profile;
        profile.AddElm(lineOf({{1, profileHeight, 0.5}, {1, profileHeight, 0.6}, {1, profileHeight, 0.7}}));
        probe.profiles()[1.0] = profile;
        int index = 0;
        double angle = 0.5, c = 20.0;
        TPMPntsLineGroup pass;
        pass.AddElm(lineOf({{0, 0, 10}, {1, 0, 10}}));
        probe.SetG00NextElmForXScan(index, angle, c, pass);
        index = 1;
        angle = 0.7;
        TPMPntsLineGroup back;
        back.AddElm(lineOf({{1, 0, 10}, {0, 0, 10}}));
        ASSERT_TRUE(probe.SetG01NextElmForXScan(index, angle, c, back));
        const std::vector<int> viaSurface{410, 410, 550, 552, 550};
        const std::vector<int> viaClearance{410, 410, 550, 451, 500, 410, 550};
        EXPECT_EQ(codes(probe.path()), profileHeight < 15.0 ? viaSurface : viaClearance);
    }

    // Y scan: a link between X positions further apart than the pitch (1) is refused and the
    // retract that was taken off is put back.
    for (const double nextX : {1.0, 1.5}) {
        SCOPED_TRACE(nextX);
        Probe probe;
        TPMPntsLineGroup profile;
        profile.AddElm(lineOf({{0, 0, 10}, {0.5, 0, 10}, {1, 0, 10}, {1.5, 0, 10}}));
        probe.profiles()[0.0] = profile;
        probe.path().AddElm(Probe::MakeElm(lineOf({{0, 10, 1.0}, {0, 10, 0.0}}), 550, 500.0f, 12000));
        probe.path().AddElm(Probe::MakeElm(lineOf({{0, 10, 0.0}, {0, 20, 0.0}}), 460, 0.0f, 12000));
        const TPMPntsLine next = lineOf({{nextX, 10, 0.0}, {nextX, 10, 1.0}});
        const bool linked = probe.SetG01NextElmForYScan(&next, 20.0);
        EXPECT_EQ(linked, nextX == 1.0);
        EXPECT_EQ(codes(probe.path()), linked ? (std::vector<int>{550, 552, 550}) : (std::vector<int>{550, 460}));
    }
}

TEST(RotaryScanOutputTest, SafetyConnections)
{
    // Start point (0, 30, 0). The first element starts there: no start elements; the second
    // does not meet the first: rise, rapid and plunge at the safety height.
    Probe probe;
    probe.SetFromPoint(0.0, 30.0, 0.0);
    probe.path().AddElm(Probe::MakeElm(lineOf({{0, 30, 0}, {0, 10, 0}, {5, 10, 0}}), 550, 500.0f, 1));
    probe.path().AddElm(Probe::MakeElm(lineOf({{5, 10, 0.002}, {0, 10, 0.5}}), 550, 500.0f, 1));
    probe.path().AddElm(Probe::MakeElm(lineOf({{0, 10, 0.5}, {0, 30, 0.5}}), 460, 0.0f, 1));
    ASSERT_TRUE(probe.SafetyConect());
    EXPECT_EQ(codes(probe.path()), (std::vector<int>{550, 550, 460, 451, 450}));

    Probe apart;
    apart.SetFromPoint(0.0, 30.0, 0.0);
    apart.path().AddElm(Probe::MakeElm(lineOf({{0, 10, 0}, {5, 10, 0}}), 550, 500.0f, 1));
    apart.path().AddElm(Probe::MakeElm(lineOf({{5, 10, 0.01}, {0, 10, 0.5}}), 550, 500.0f, 1));
    ASSERT_TRUE(apart.SafetyConect());
    EXPECT_EQ(codes(apart.path()), (std::vector<int>{400, 410, 550, 451, 500, 410, 550, 451, 450}));
    EXPECT_TRUE(apart.path().GetElm(4).GetLast().IsEqual(TPMVec3D(5, 30, 0.01), 1e-12));
}

namespace {

// The angles of the cut elements, in path order, one per pass.
std::vector<double> passAngles(const TPMCLPath& path)
{
    std::vector<double> out;
    for (int i = 0; i < path.GetSize(); ++i) {
        const TPMCLPathElm& e = path.GetElm(i);
        if (e.GetElmMode() == 550 && (out.empty() || std::fabs(out.back() - e.GetFirst().z) > 1e-9))
            out.push_back(e.GetFirst().z);
    }
    return out;
}

} // namespace

TEST(RotaryScanFinishTest, XScanOfACylinder)
{
    const TAVTriModel model = rotarytest::cylinder();
    for (const double stock : {0.0, 0.5}) {
        SCOPED_TRACE(stock);
        Job job;
        job.stock = stock;
        const ScanRun run = runJob(job, model);
        ASSERT_TRUE(run.ok);
        const std::vector<double> angles = passAngles(run.path);
        // Pitch 1 at radius 10 over a full turn: 63 passes at 2 pi / 63 (and the last at 2 pi).
        ASSERT_EQ(angles.size(), 64u);
        for (std::size_t i = 0; i < angles.size(); ++i)
            EXPECT_NEAR(angles[i], i * 2.0 * std::numbers::pi / 63.0, 1e-6) << i;
        int cutPoints = 0;
        for (int i = 0; i < run.path.GetSize(); ++i) {
            const TPMCLPathElm& e = run.path.GetElm(i);
            if (e.GetElmMode() != 550)
                continue;
            for (int k = 0; k < e.GetSize(); ++k, ++cutPoints) {
                EXPECT_NEAR(e[k].y, 10.0 + stock, 0.01);
                EXPECT_GE(e[k].x, -15.0 - 1e-9);
                EXPECT_LE(e[k].x, 15.0 + 1e-9);
            }
        }
        EXPECT_GT(cutPoints, 0);
        // Zigzag: odd passes run from X max to X min.
        for (int i = 0; i < run.path.GetSize(); ++i) {
            const TPMCLPathElm& e = run.path.GetElm(i);
            if (e.GetElmMode() != 550)
                continue;
            const int pass = static_cast<int>(std::lround(e.GetFirst().z / (2.0 * std::numbers::pi / 63.0)));
            EXPECT_EQ(e.GetFirst().x < e.GetLast().x, pass % 2 == 0) << i;
        }
    }
}

TEST(RotaryScanFinishTest, ScanVariants)
{
    const TAVTriModel model = rotarytest::cylinder();
    struct Case {
        const char* name;
        Job job;
        bool ok;
        int passes; // -1: not checked
    };
    Job single;
    single.startAngle = single.endAngle = 30.0;
    Job singleY = single;
    singleY.scanDir = 1;
    Job narrowX;
    narrowX.xMin = narrowX.xMax = 3.0;
    Job narrowY = narrowX;
    narrowY.scanDir = 1;
    narrowY.endAngle = 90.0;
    Job zeroPitch;
    zeroPitch.pitch = 0.0;
    Job bigStock;
    bigStock.stock = 25.0;
    const Case cases[] = {
        {"equal angles, X scan: one pass", single, true, 1},
        {"equal angles, Y scan: refused", singleY, false, -1},
        {"X range under 0.001, X scan: refused", narrowX, false, -1},
        {"pitch 0: refused", zeroPitch, false, -1},
        {"stock the kernel refuses", bigStock, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ScanRun run = runJob(c.job, model);
        EXPECT_EQ(run.ok, c.ok);
        EXPECT_EQ(run.written, c.ok);
        if (c.passes >= 0) {
            EXPECT_EQ(static_cast<int>(passAngles(run.path).size()), c.passes);
        }
    }

    // An X range under 0.001 is widened for the Y scan, which cuts round the axis at X 3.
    const ScanRun widened = runJob(narrowY, model);
    EXPECT_TRUE(widened.ok);
    int cut = 0;
    for (int i = 0; i < widened.path.GetSize(); ++i)
        if (widened.path.GetElm(i).GetElmMode() == 550) {
            ++cut;
            EXPECT_NEAR(widened.path.GetElm(i).GetFirst().x, 3.0, 1e-6);
            EXPECT_NEAR(widened.path.GetElm(i).GetFirst().y, 10.0, 0.01);
        }
    EXPECT_GT(cut, 0);

    // A model on the axis (every corner at radius 0) has no radius to step by.
    TAVTriSurface flat;
    flat.AddTriangle(TPMVec3D(0, 0, 0), TPMVec3D(1, 0, 0), TPMVec3D(2, 0, 0));
    TAVTriModel onAxis;
    onAxis.AddTriSurface(flat);
    onAxis.Setting();
    EXPECT_FALSE(runJob(Job{}, onAxis).ok);
}

TEST(RotaryScanFinishTest, DirectionsAndEmptyScans)
{
    const TAVTriModel model = rotarytest::cylinder();
    // One-way passes run from X min to X max; CAM_CUTTING_POS 1 turns them all round.
    for (const int pos : {0, 1}) {
        Job job;
        job.cuttingDir = 0;
        job.cuttingPos = pos;
        job.endAngle = 40.0;
        const ScanRun run = runJob(job, model);
        ASSERT_TRUE(run.ok);
        int cuts = 0;
        for (int i = 0; i < run.path.GetSize(); ++i) {
            const TPMCLPathElm& e = run.path.GetElm(i);
            if (e.GetElmMode() == 550) {
                ++cuts;
                EXPECT_EQ(e.GetFirst().x < e.GetLast().x, pos == 0);
            }
            // One-way: every link goes through the clearance.
            EXPECT_NE(e.GetElmMode(), 552);
        }
        EXPECT_GT(cuts, 1);
    }

    // Beyond the ends of the cylinder (X 20 plus the ball's radius 1) nothing lies under the
    // tool: the pass runs on the end height.
    Job wide;
    wide.startAngle = wide.endAngle = 0.0;
    wide.xMin = -30.0;
    wide.xMax = 30.0;
    wide.endHeight = 2.0;
    const ScanRun beyond = runJob(wide, model);
    ASSERT_TRUE(beyond.ok);
    int outside = 0;
    for (int i = 0; i < beyond.path.GetSize(); ++i) {
        const TPMCLPathElm& e = beyond.path.GetElm(i);
        if (e.GetElmMode() != 550)
            continue;
        for (int k = 0; k < e.GetSize(); ++k)
            if (std::fabs(e[k].x) > 21.01) {
                EXPECT_DOUBLE_EQ(e[k].y, 2.0) << e[k].x;
                ++outside;
            } else if (std::fabs(e[k].x) < 19.0) {
                EXPECT_NEAR(e[k].y, 10.0, 0.01) << e[k].x;
            }
    }
    EXPECT_GE(outside, 2);

    // A start height below the model: every pass is lifted away, the path is empty, and the
    // empty path is still written.
    Job below;
    below.startHeight = 5.0;
    below.endHeight = -3.0;
    const ScanRun empty = runJob(below, model);
    EXPECT_TRUE(empty.ok);
    EXPECT_TRUE(empty.written);
    EXPECT_EQ(empty.path.GetSize(), 0);

    // Y scan around X positions -15, -14, ... 15: the lines alternate their direction of turn.
    Job y;
    y.scanDir = 1;
    y.xMin = -2.0;
    y.xMax = 2.0;
    y.endHeight = -5.0; // raised to 0
    const ScanRun ry = runJob(y, model);
    ASSERT_TRUE(ry.ok);
    std::vector<const TPMCLPathElm*> cuts;
    for (int i = 0; i < ry.path.GetSize(); ++i)
        if (ry.path.GetElm(i).GetElmMode() == 550)
            cuts.push_back(&ry.path.GetElm(i));
    ASSERT_EQ(cuts.size(), 5u);
    for (std::size_t k = 0; k < cuts.size(); ++k) {
        EXPECT_NEAR(cuts[k]->GetFirst().x, -2.0 + static_cast<double>(k), 1e-9);
        EXPECT_EQ(cuts[k]->GetFirst().z > cuts[k]->GetLast().z, k % 2 == 0) << k;
        for (int p = 0; p < cuts[k]->GetSize(); ++p)
            EXPECT_NEAR((*cuts[k])[p].y, 10.0, 0.01);
    }
}

TEST(RotaryScanFinishTest, SortedCandidatesAndThreadsGiveThePlainPath)
{
    // A lumpy part: the radius changes with X and the angle, so every angle keeps other
    // triangles.
    const TAVTriModel model = rotarytest::revolvedModel(
        [](double x, double a) { return 8.0 + 1.5 * std::sin(x * 0.7) * std::cos(3.0 * a) + 0.5 * std::sin(5.0 * a); },
        -12.0, 12.0, 90, 40);
    Job job;
    job.toolDia = 3.0;
    job.corner = 1.5;
    job.pitch = 1.5;
    job.xMin = -10.0;
    job.xMax = 10.0;
    for (const int dir : {0, 1}) {
        SCOPED_TRACE(dir);
        job.scanDir = dir;
        const ScanRun plain = runJob(job, model, 1, false);
        const ScanRun fast = runJob(job, model, 4, true);
        ASSERT_TRUE(plain.ok);
        ASSERT_TRUE(fast.ok);
        ASSERT_EQ(plain.path.GetSize(), fast.path.GetSize());
        for (int i = 0; i < plain.path.GetSize(); ++i) {
            const TPMCLPathElm& a = plain.path.GetElm(i);
            const TPMCLPathElm& b = fast.path.GetElm(i);
            ASSERT_EQ(a.GetElmMode(), b.GetElmMode()) << i;
            ASSERT_EQ(a.GetSize(), b.GetSize()) << i;
            for (int k = 0; k < a.GetSize(); ++k)
                ASSERT_TRUE(same(a[k], b[k])) << i << " " << k;
        }
    }

    // The kept triangles themselves, at angles all round, including ones near the wrap.
    TPMBox3D box(TPMVec3D(-10, 0, 0), TPMVec3D(10, 0, 0));
    box.Offset2D(2.0);
    RotaryStripIndex index(model, box, 0.5);
    // The seam's corners (2 pi against 0) differ by rounding and still share a number, so the
    // runs above built their shapes from the numbers.
    EXPECT_TRUE(index.NumbersMergeAs(0.001));
    std::vector<double> plain, fast;
    std::vector<std::int32_t> work;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> angle(-7.0, 7.0);
    for (int k = 0; k < 200; ++k) {
        const double a = k < 4 ? (k - 2) * 1e-8 : angle(random);
        TPMTrsf trsf;
        (void)trsf.MakeRotate(TPMVec3D(1, 0, 0), a);
        plain.clear();
        fast.clear();
        const int n = RotaryStripIndex::CollectTurnedPlain(model, trsf, box, 0.5, plain);
        EXPECT_EQ(index.CollectTurned(trsf, fast, work), n);
        ASSERT_EQ(plain, fast) << a;
    }
}

TEST(RotaryScanFinishTest, VertexNumbersOnlyWhereEveryTurnMergesAlike)
{
    // Two triangles on the top whose corners near (1, 0, 10) lie `gap` apart: one number, or
    // numbers the target shape keeps apart at every turn, or neither.
    struct Case {
        double gap;
        int numbers;
        bool merges;
    };
    const Case cases[] = {{0.0, 4, true}, {5e-6, 4, true}, {0.0015, 5, false}, {0.003, 5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gap);
        TAVTriSurface surface;
        surface.AddTriangle(TPMVec3D(0, 0, 10), TPMVec3D(1, 0, 10), TPMVec3D(0, 1, 10));
        surface.AddTriangle(TPMVec3D(1 + c.gap, 0, 10), TPMVec3D(1, 1, 10), TPMVec3D(0, 1, 10));
        TAVTriModel model;
        model.AddTriSurface(surface);
        model.Setting();
        TPMBox3D box(TPMVec3D(-5, 0, 0), TPMVec3D(5, 0, 0));
        box.Offset2D(2.0);
        const RotaryStripIndex index(model, box, 0.5);
        EXPECT_EQ(index.VertexCount(), c.numbers);
        EXPECT_EQ(index.NumbersMergeAs(0.001), c.merges);
        std::vector<double> records;
        std::vector<std::int32_t> ids, work;
        TPMTrsf trsf;
        (void)trsf.MakeRotate(TPMVec3D(1, 0, 0), 0.1);
        ASSERT_EQ(index.CollectTurned(trsf, records, ids, work), 2);
        EXPECT_EQ(ids[0], 0);
        EXPECT_EQ(ids[5], 2); // (0, 1, 10) in both triangles
        EXPECT_EQ(ids[3] == ids[1], c.numbers == 4);
    }
}

namespace {

// A 10 mm cube with an edge on the axis (from the origin to (10, 10, 10)) between two end
// discs of radius 14.2 about the axis at X -3.8 and 13.8: a part placed across the axis with
// the faces that close its ends, as the job writes it. The discs stand upright under the tool
// at every angle.
TAVTriModel cubeAcrossTheAxis()
{
    TAVTriSurface cube;
    const double c[8][3] = {{0, 0, 0},  {10, 0, 0},  {10, 10, 0},  {0, 10, 0},
                            {0, 0, 10}, {10, 0, 10}, {10, 10, 10}, {0, 10, 10}};
    const int t[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                          {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    const auto at = [&](int k) { return TPMVec3D(c[k][0], c[k][1], c[k][2]); };
    for (const auto& f : t)
        cube.AddTriangle(at(f[0]), at(f[1]), at(f[2]));
    TAVTriModel model;
    model.AddTriSurface(cube);
    for (const double x : {-3.8, 13.8}) {
        TAVTriSurface disc;
        constexpr int kFan = 60;
        for (int k = 0; k < kFan; ++k) {
            const double a0 = 2.0 * std::numbers::pi * k / kFan, a1 = 2.0 * std::numbers::pi * (k + 1) / kFan;
            disc.AddTriangle(TPMVec3D(x, 14.2 * std::sin(a0), 14.2 * std::cos(a0)),
                             TPMVec3D(x, 14.2 * std::sin(a1), 14.2 * std::cos(a1)), TPMVec3D(x, 0.0, 0.0));
        }
        model.AddTriSurface(disc);
    }
    model.Setting();
    return model;
}

} // namespace

TEST(RotaryScanFinishTest, APartAcrossTheAxisIsCalculatedAtAnglesWhereOnlyItsEndFacesAreUnderTheTool)
{
    // Turned so that the cube lies under the axis, the strip under the tool holds only the end
    // discs' triangles, which the kernel leaves out as upright: nothing to touch, where the
    // kernel's refusal to search an empty shape once ended the scan.
    const TAVTriModel model = cubeAcrossTheAxis();
    for (const bool rough : {false, true})
        for (const int dir : {0, 1}) {
            SCOPED_TRACE(std::string(rough ? "roughing" : "finishing") + (dir == 0 ? ", along" : ", around"));
            Job job;
            job.rough = rough;
            job.scanDir = dir;
            job.toolDia = 3.0;
            job.corner = 1.5;
            job.stock = rough ? 0.2 : 0.0;
            job.pitch = 0.9;
            job.zPitch = 0.75;
            job.xMin = -2.0;
            job.xMax = 12.0;
            job.startHeight = 15.95;
            job.endHeight = 0.01;
            job.clearance = 17.45;
            job.fromZ = 19.7;
            const ScanRun run = rough ? rotarytest::runJob<TAVCL4AxisScanRoughCP>(job, model) : runJob(job, model);
            ASSERT_TRUE(run.ok);
            int cutting = 0;
            for (int i = 0; i < run.path.GetSize(); ++i)
                cutting += run.path.GetElm(i).GetElmMode() == 550 ? 1 : 0;
            EXPECT_GT(cutting, 0);
        }
}
