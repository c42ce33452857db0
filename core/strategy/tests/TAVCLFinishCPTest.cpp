// The 3-axis finishing strategy piece by piece: the per-area set-up, the element file, the height
// lists, clean-up, grouping, level order, joining, removal of covered scans and linking, on small
// hand-made passes and, for linking, a plate with a ridge.
#include "core/strategy/TAVCLFinishCP.h"

#include "core/engine/IofContactPoint.h"
#include "core/engine/IofHoPolyline.h"
#include "core/engine/InvOffset.h"
#include "core/model/TAVTriModel.h"
#include "core/strategy/StrategyNotes.h"
#include "core/strategy/tests/RotaryScanTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <list>
#include <numbers>
#include <random>
#include <tuple>
#include <vector>

namespace {

using rotarytest::Scratch;

TPMCLPathElm pass(std::initializer_list<TPMVec3D> points, int group = 0)
{
    TPMCLPathElm e;
    for (const TPMVec3D& p : points)
        e.AddPoint(p);
    e.SetGroupID(group);
    return e;
}

/// A strategy on a link file that is never read, with one cutting area (0, 0)-(40, 30).
struct Strategy : TAVCLFinishCP {
    Strategy() : TAVCLFinishCP("unused.ylk")
    {
        AddCuttingBox(TPMBox3D(TPMVec3D(0, 0, 0), TPMVec3D(40, 30, 10)));
        AddStartEndHeight(1, 10.0, 0.0);
        SetToolDia(6.0);
        SetToolConerR(3.0);
        SetXYPitch(0.5);
        SetZPitch(0.5);
        SetFeed(800.0f, 0);
        SetCutZRate(200.0);
        SetFromPoint(0.0, 0.0, 50.0);
        SetClearanceZ(30.0);
    }
    void setArea(const TPMBox3D& box) { CuttingBoxAt(0) = box; }
    void work(std::initializer_list<TPMCLPathElm> elms)
    {
        m_WorkPath = std::make_unique<TPMCLPath>();
        for (const TPMCLPathElm& e : elms)
            m_WorkPath->AddElm(e);
    }
};

TEST(TAVCLFinishCPTest, AreaSetUpPlacesTheScanFromTheStartCorner)
{
    Strategy s;
    s.SetStartPos(3);
    s.InitializeParameter(0);
    ASSERT_TRUE(s.SettingAreaData());
    EXPECT_DOUBLE_EQ(s.m_ScanStart[0], 40.0);
    EXPECT_DOUBLE_EQ(s.m_ScanStart[1], 30.0);
    EXPECT_DOUBLE_EQ(s.m_FarPoint[0], 1040.0);
    EXPECT_DOUBLE_EQ(s.m_FarPoint[1], 1030.0);
    s.SetStartPos(4);
    EXPECT_FALSE(s.SettingAreaData());

    struct Case {
        double dirX, dirY, pitch;
        double endX, endY, width;
        bool remainder;
    };
    // 0.4 leaves a remainder just under the pitch in binary.
    const Case cases[] = {
        {1, 0, 0.5, 0, 30, 30, false},         {1, 0, 0.7, 0, 30, 30, true},     {1, 0, 0.4, 0, 30, 30, true},
        {0.995, 0.009, 0.5, 0, 30, 30, false}, {0.98, 0, 0.5, 40, 0, 40, false}, {0, 1, 0.7, 40, 0, 40, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dirX << ", " << c.dirY << " pitch " << c.pitch);
        Strategy t;
        t.SetXYPitch(c.pitch);
        t.InitializeParameter(0);
        ASSERT_TRUE(t.SettingAreaData());
        t.SetUpReverseCalc(c.dirX, c.dirY);
        EXPECT_DOUBLE_EQ(t.m_ScanEnd[0], c.endX);
        EXPECT_DOUBLE_EQ(t.m_ScanEnd[1], c.endY);
        EXPECT_DOUBLE_EQ(t.m_PickWidth, c.width);
        EXPECT_EQ(t.m_PickRemainder, c.remainder);
    }
}

TEST(TAVCLFinishCPTest, ToolCodesAndHeightLifts)
{
    const struct {
        double radius;
        int code;
    } tools[] = {{3.0, 0}, {0.0, 1}, {1.0, 2}};
    for (const auto& t : tools) {
        Strategy s;
        s.SetToolConerR(t.radius);
        EXPECT_EQ(s.ToolShapeCode(), t.code) << t.radius;
    }
    for (const int depth : {0, 1, 2}) {
        SCOPED_TRACE(depth);
        TAVCLFinishCP s("unused.ylk");
        s.AddCuttingBox(TPMBox3D(TPMVec3D(0, 0, 0), TPMVec3D(40, 30, 10)));
        s.AddStartEndHeight(depth, 10.0, 2.0);
        s.SetToolDia(6.0);
        s.SetToolConerR(2.0);
        s.InitializeParameter(0);
        ASSERT_TRUE(s.SettingAreaData());
        EXPECT_DOUBLE_EQ(s.m_StartZ, depth == 0 ? 13.0 : 12.0);
        EXPECT_DOUBLE_EQ(s.m_EndZ, 4.0);
        EXPECT_DOUBLE_EQ(s.m_AreaBoxMax[2], 10.0);
        EXPECT_DOUBLE_EQ(s.m_AreaBoxMin[2], 2.0);
    }
}

TEST(TAVCLFinishCPTest, HeightListsAndFinePitch)
{
    EXPECT_EQ(TAVCLFinishCP::MakeHeights(10, 7.5, 1), (std::vector<double>{10, 9, 8, 7.5}));
    EXPECT_EQ(TAVCLFinishCP::MakeHeights(10, 7, 1), (std::vector<double>{10, 9, 8, 7}));
    EXPECT_TRUE(TAVCLFinishCP::MakeHeights(7, 10, 1).empty());
    EXPECT_TRUE(TAVCLFinishCP::MakeHeights(10, 7, 0).empty());

    // The angle as the contour-plus-scan pattern leaves it: 90 less the link file's.
    const struct {
        double linkAngle, zPitch, fine;
    } cases[] = {{30, 0.5, 0.2}, {30, 0.2, 0.0}, {5, 0.5, 0.02}};
    for (const auto& c : cases) {
        Strategy s;
        s.SetDivideAngle(90 - c.linkAngle);
        s.SetZPitch(c.zPitch);
        EXPECT_DOUBLE_EQ(s.FinePitch(), c.fine) << c.linkAngle << " " << c.zPitch;
    }
}

TEST(TAVCLFinishCPTest, ElementFileRoundTripAndDamage)
{
    Scratch scratch;
    Strategy s;
    TPMCLPath path;
    TPMCLPathElm a = pass({{0, 0, 0}, {1, 2, 3}, {4, 5, 6}}, 7);
    a.SetElmMode(552);
    path.AddElm(a);
    path.AddElm(pass({{9, 8, 7}}, 3));
    const std::string file = scratch.file("passes.elm");
    ASSERT_TRUE(s.WriteElmData(file.c_str(), path));
    EXPECT_EQ(std::filesystem::file_size(file), 124u);
    TPMCLPath back;
    ASSERT_TRUE(s.ReadElmData(file.c_str(), back));
    ASSERT_EQ(back.GetSize(), 2);
    EXPECT_EQ(back.GetElm(0).GetElmMode(), 552);
    EXPECT_EQ(back.GetElm(0).GetGroupID(), 7);
    EXPECT_EQ(back.GetElm(1).GetPointNumber(), 1);
    EXPECT_TRUE(back.GetElm(0)[2] == TPMVec3D(4, 5, 6));

    // Cut short inside the last point, and a count the file cannot hold: both refused.
    std::filesystem::resize_file(file, 120);
    EXPECT_FALSE(s.ReadElmData(file.c_str(), back));
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        const unsigned char huge[] = {0xff, 0xff, 0xff, 0x7f, 1, 0, 0, 0};
        out.write(reinterpret_cast<const char*>(huge), sizeof huge);
    }
    EXPECT_FALSE(s.ReadElmData(file.c_str(), back));
    EXPECT_FALSE(s.ReadElmData(scratch.file("missing.elm").c_str(), back));
    // An empty path writes nothing.
    EXPECT_TRUE(s.WriteElmData(scratch.file("none.elm").c_str(), TPMCLPath()));
    EXPECT_FALSE(std::filesystem::exists(scratch.file("none.elm")));
}

TEST(TAVCLFinishCPTest, DivideAngleCutsOutSteepFlanks)
{
    const double rise = std::tan(50.0 / 180.0 * std::numbers::pi);
    Strategy s;
    s.SetDivideAngle(45);
    s.SetRemoveTol(0.1);
    // Level, a 50-degree flank, level; then a pass with a 0.08 piece before its flank and a 0.08
    // piece after it.
    s.work({pass({{0, 0, 0}, {2, 0, 0}, {3, 0, rise}, {5, 0, rise}}, 4),
            pass({{0, 1, 0}, {0.08, 1, 0}, {1.08, 1, rise}, {1.16, 1, rise}}, 5)});
    ASSERT_TRUE(s.DivideAngle());
    const TPMCLPath& w = *s.m_WorkPath;
    ASSERT_EQ(w.GetSize(), 3);
    EXPECT_DOUBLE_EQ(w.GetElm(0).GetLast().x, 2.0);
    EXPECT_DOUBLE_EQ(w.GetElm(1).GetFirst().x, 3.0);
    EXPECT_EQ(w.GetElm(1).GetGroupID(), 4);
    EXPECT_DOUBLE_EQ(w.GetElm(2).GetFirst().x, 1.08);
    EXPECT_EQ(w.GetElm(2).GetGroupID(), 5);
}

TEST(TAVCLFinishCPTest, DivideTrimKeepsSteepPiecesOfAPitchOrMore)
{
    Strategy s;
    s.SetZPitch(0.5);
    s.SetDivideAngle(60); // limit 0.5 / sin 30 = 1.0
    s.m_ConstHeights = {10.0};
    const double steep = 10.0 / 180.0 * std::numbers::pi; // 10 degrees from the vertical
    auto chord = [&](double x, double length, double fromVertical) {
        return pass({{x, 0, 0}, {x + length * std::sin(fromVertical), 0, length * std::cos(fromVertical)}});
    };
    s.work({chord(0, 1.0001, steep), chord(5, 0.9, steep), chord(10, 0.3, 70.0 / 180.0 * std::numbers::pi)});
    ASSERT_TRUE(s.DivideTrim());
    ASSERT_EQ(s.m_WorkPath->GetSize(), 2);
    EXPECT_DOUBLE_EQ(s.m_WorkPath->GetElm(0).GetFirst().x, 0.0);
    EXPECT_DOUBLE_EQ(s.m_WorkPath->GetElm(1).GetFirst().x, 10.0);
    s.m_ConstHeights.clear();
    EXPECT_FALSE(s.DivideTrim());
}

TEST(TAVCLFinishCPTest, OrderingsByGroupIdAndFromTheStartCorner)
{
    Strategy s;
    s.work({pass({{0, 0, 0}, {1, 0, 0}}, 3), pass({{0, 1, 0}, {1, 1, 0}}, 1), pass({{0, 2, 0}, {1, 2, 0}}, 3),
            pass({{0, 3, 0}, {1, 3, 0}}, 2)});
    ASSERT_TRUE(s.SortGroupIndex());
    const double ys[] = {1, 3, 0, 2};
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(s.m_WorkPath->GetElm(i).GetFirst().y, ys[i]) << i;

    // The index of pass ends gives the plain scan's order on a field of scattered passes.
    std::mt19937 random(5);
    std::uniform_real_distribution<double> at(0, 100);
    TPMCLPath field;
    for (int i = 0; i < 2000; ++i) {
        const double x = at(random), y = at(random);
        field.AddElm(pass({{x, y, 0}, {x + at(random) / 20, y + at(random) / 50, 0}}, i));
    }
    // Passes sharing an end, for the ties.
    field.AddElm(pass({{50, 50, 0}, {60, 50, 0}}, 2000));
    field.AddElm(pass({{50, 50, 0}, {40, 50, 0}}, 2001));
    for (const double corner : {-1000.0, 1100.0}) {
        Strategy plain, indexed;
        plain.m_FarPoint[0] = indexed.m_FarPoint[0] = corner;
        plain.m_FarPoint[1] = indexed.m_FarPoint[1] = -1000;
        plain.m_WorkPath = std::make_unique<TPMCLPath>(field);
        indexed.m_WorkPath = std::make_unique<TPMCLPath>(field);
        ASSERT_TRUE(plain.SortPasses(false));
        ASSERT_TRUE(indexed.SortPasses(true));
        for (int i = 0; i < field.GetSize(); ++i)
            ASSERT_EQ(indexed.m_WorkPath->GetElm(i).GetGroupID(), plain.m_WorkPath->GetElm(i).GetGroupID()) << i;
    }
    // Passes no distance can reach end the sort without an order.
    Strategy lost;
    lost.work({pass({{1e300, 0, 0}, {-1e300, 0, 0}})});
    EXPECT_FALSE(lost.Sort());
}

TEST(TAVCLFinishCPTest, RemoveMinuteElemKeepsFloorLoops)
{
    const TPMCLPathElm loop = pass({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}});
    const TPMCLPathElm raised = pass({{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 0, 1}});
    for (const int depth : {0, 1}) {
        Strategy s;
        s.m_CutDepthType = depth;
        s.SetRemoveTol(0.1);
        s.work({loop, raised, pass({{0, 0, 2}, {0.5, 0, 2}})});
        ASSERT_TRUE(s.RemoveMinuteElem(nullptr));
        EXPECT_EQ(s.m_WorkPath->GetSize(), depth == 0 ? 2 : 1) << depth;
    }
}

TEST(TAVCLFinishCPTest, MergeJoinsPassesEndToStart)
{
    const TPMVec3D a(0, 0, 0), b(1, 0, 0), c(2, 0, 0), d(3, 0, 0);
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        Strategy s;
        TPMCLPathElm first = pass({a, b}, 9);
        if (reversed)
            s.work({pass({b, c}), first});
        else
            s.work({first, pass({b, c})});
        bool more = false;
        ASSERT_TRUE(s.Merge(more, nullptr));
        EXPECT_TRUE(more);
        ASSERT_EQ(s.m_WorkPath->GetSize(), 1);
        EXPECT_EQ(s.m_WorkPath->GetElm(0).GetPointNumber(), 3);
        EXPECT_EQ(s.m_WorkPath->GetElm(0).GetGroupID(), 9);
    }
    Strategy s;
    s.work({pass({a, b}), pass({c, d}), pass({b, c})});
    bool more = false;
    ASSERT_TRUE(s.Merge(more, nullptr));
    EXPECT_TRUE(more);
    EXPECT_EQ(s.m_WorkPath->GetSize(), 2);
    ASSERT_TRUE(s.Merge(more, nullptr));
    EXPECT_TRUE(more);
    ASSERT_EQ(s.m_WorkPath->GetSize(), 1);
    EXPECT_TRUE(s.m_WorkPath->GetElm(0).GetLast() == d);
    ASSERT_TRUE(s.Merge(more, nullptr));
    EXPECT_FALSE(more);
}

// The joining as plainly as it can be said: each element in order joins the first chain that
// starts where it ends (in front) or ends where it starts (behind), by a walk of every chain.
std::vector<std::vector<TPMVec3D>> plainJoin(const TPMCLPath& path, std::vector<int>& groups)
{
    std::vector<std::vector<TPMVec3D>> chains;
    groups.clear();
    std::vector<bool> indexed;
    for (int i = 0; i < path.GetSize(); ++i) {
        const TPMCLPathElm& e = path.GetElm(i);
        std::vector<TPMVec3D> points;
        for (int k = 0; k < e.GetPointNumber(); ++k)
            points.push_back(e[k]);
        std::size_t best = chains.size();
        for (std::size_t c = 0; c < chains.size() && !points.empty(); ++c)
            if (indexed[c] &&
                (chains[c].front().IsEqual(points.back(), 1e-7) || chains[c].back().IsEqual(points.front(), 1e-7))) {
                best = c;
                break;
            }
        if (best == chains.size()) {
            chains.push_back(points);
            groups.push_back(e.GetGroupID());
            indexed.push_back(!points.empty());
        } else if (chains[best].front().IsEqual(points.back(), 1e-7)) {
            points.insert(points.end(), chains[best].begin() + 1, chains[best].end());
            chains[best] = points;
            groups[best] = e.GetGroupID();
        } else {
            chains[best].insert(chains[best].end(), points.begin() + 1, points.end());
        }
    }
    return chains;
}

// Passes between the points of a small grid meet at many ends at once, both ways, with empty and
// single-point elements among them: the join gives the plain join's chains in its order, the
// first element's parameters with each, whatever the threads do.
TEST(TAVCLFinishCPTest, MergeOfManyMeetingPassesIsThePlainJoin)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> coord(0, 5);
    TPMCLPath field;
    for (int i = 0; i < 3000; ++i) {
        TPMCLPathElm e;
        e.SetGroupID(i);
        const int points = i % 97 == 0 ? 0 : (i % 89 == 0 ? 1 : 2 + i % 3);
        for (int k = 0; k < points; ++k)
            e.AddPoint(TPMVec3D(coord(random), coord(random), 0.5 * (i % 2)));
        field.AddElm(std::move(e));
    }
    std::vector<int> groups;
    const std::vector<std::vector<TPMVec3D>> plain = plainJoin(field, groups);
    ASSERT_LT(plain.size(), 2000u) << "the field should join";
    Strategy s;
    s.m_WorkPath = std::make_unique<TPMCLPath>(field);
    bool more = false;
    ASSERT_TRUE(s.Merge(more, nullptr));
    EXPECT_TRUE(more);
    const TPMCLPath& joined = *s.m_WorkPath;
    ASSERT_EQ(joined.GetSize(), static_cast<int>(plain.size()));
    for (int c = 0; c < joined.GetSize(); ++c) {
        SCOPED_TRACE(c);
        const TPMCLPathElm& e = joined.GetElm(c);
        ASSERT_EQ(e.GetGroupID(), groups[static_cast<std::size_t>(c)]);
        ASSERT_EQ(e.GetPointNumber(), static_cast<int>(plain[static_cast<std::size_t>(c)].size()));
        for (int k = 0; k < e.GetPointNumber(); ++k)
            ASSERT_TRUE(e[k] == plain[static_cast<std::size_t>(c)][static_cast<std::size_t>(k)]);
    }
}

TEST(TAVCLFinishCPTest, GroupingCollectsNeighbouringLines)
{
    Strategy s;
    s.SetDirX(1.0);
    // Lines 3, 3 and 7 start three groups; line 4 continues the first. A 0.05 pass is dropped.
    s.work({pass({{0, 0, 0}, {5, 0, 0}}, 3), pass({{20, 0, 0}, {25, 0, 0}}, 3), pass({{0, 9, 0}, {5, 9, 0}}, 7),
            pass({{5, 0.5, 0}, {0, 0.5, 0}}, 4), pass({{30, 5, 0}, {30.05, 5, 0}}, 9)});
    ASSERT_TRUE(s.Grouping());
    const TPMCLPath& w = *s.m_WorkPath;
    // Emitted by the first pass's line, the later group first among equals.
    const double xs[] = {20, 0, 5, 0};
    ASSERT_EQ(w.GetSize(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(w.GetElm(i).GetFirst().x, xs[i]) << i;
        EXPECT_EQ(w.GetElm(i).GetGroupID(), i);
    }
    EXPECT_EQ(w.GetElm(1).GetSegmentID(), w.GetElm(2).GetSegmentID());
    EXPECT_NE(w.GetElm(0).GetSegmentID(), w.GetElm(1).GetSegmentID());

    GroupRecord group{{pass({{0, 0, 0}, {10, 0, 0}}, 1)}, 0};
    EXPECT_FALSE(s.AppendToGroup(group, pass({{10, 0.5, 0}, {0, 0.5, 0}}, 3), 0.5, 0.5));
    EXPECT_TRUE(s.AppendToGroup(group, pass({{10, 0.5, 0}, {0, 0.5, 0}}, 2), 0.5, 0.5));
    EXPECT_TRUE(TAVCLFinishCP::IsSpanOverlap(group, pass({{0, 0, 0}, {10, 0, 0}}), pass({{10, 1, 0}, {20, 1, 0}})));
    EXPECT_FALSE(TAVCLFinishCP::IsSpanOverlap(group, pass({{0, 0, 0}, {10, 0, 0}}), pass({{10.01, 1, 0}, {20, 1, 0}})));
}

// The grouping one pass at a time, as AppendToGroup says it: each pass joins the first live group
// it continues, or begins one; the groups come out by their first pass's line, the later group
// first among equals, without their points and short passes. Each output pass as its first point,
// point count, group and segment.
std::vector<std::tuple<TPMVec3D, int, int, int>> plainGrouping(const Strategy& s, TPMCLPath path, int direction)
{
    std::vector<TPMCLPathElm> sorted;
    for (int i = 0; i < path.GetSize(); ++i)
        sorted.push_back(path.GetElm(i));
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TPMCLPathElm& a, const TPMCLPathElm& b) { return a.GetGroupID() < b.GetGroupID(); });
    std::vector<GroupRecord> groups;
    for (const TPMCLPathElm& e : sorted) {
        bool taken = false;
        for (GroupRecord& g : groups)
            if (g.Elms.back().GetGroupID() >= e.GetGroupID() - 1 &&
                s.AppendToGroup(g, e, s.GetXYPitch(), s.GetZPitch())) {
                taken = true;
                break;
            }
        if (!taken && e.GetPointNumber() >= 2)
            groups.push_back({{e}, direction});
    }
    std::vector<std::size_t> order(groups.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return groups[a].Elms.front().GetGroupID() < groups[b].Elms.front().GetGroupID();
    });
    // Among equal first lines the later group comes first.
    for (std::size_t a = 0; a < order.size();) {
        std::size_t b = a;
        while (b < order.size() &&
               groups[order[b]].Elms.front().GetGroupID() == groups[order[a]].Elms.front().GetGroupID())
            ++b;
        std::reverse(order.begin() + static_cast<std::ptrdiff_t>(a), order.begin() + static_cast<std::ptrdiff_t>(b));
        a = b;
    }
    std::vector<std::tuple<TPMVec3D, int, int, int>> out;
    int segment = 0, id = 0;
    for (const std::size_t k : order) {
        for (const TPMCLPathElm& e : groups[k].Elms)
            if (e.GetPointNumber() > 1 && e.GetLength() >= 0.1)
                out.emplace_back(e.GetFirst(), e.GetPointNumber(), id++, segment);
        ++segment;
    }
    return out;
}

// Many passes on neighbouring lines, some of them empty, single points, too short, too long or
// too far to join, out of line order: the grouping on the cores is the one-by-one grouping.
TEST(TAVCLFinishCPTest, GroupingOfManyPassesIsThePlainGrouping)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> x(0.0, 40.0), len(0.02, 12.0), z(0.0, 0.6);
    std::uniform_int_distribution<int> line(0, 150), points(0, 5);
    Strategy s;
    s.SetDirX(1.0);
    TPMCLPath field;
    for (int i = 0; i < 3000; ++i) {
        TPMCLPathElm e;
        const int l = line(random);
        e.SetGroupID(l);
        const int n = points(random);
        const double x0 = x(random), x1 = x0 + (i % 2 ? len(random) : -len(random)), z0 = z(random);
        for (int k = 0; k < n; ++k)
            e.AddPoint(TPMVec3D(x0 + (x1 - x0) * k / std::max(1, n - 1), 0.5 * l, z0));
        field.AddElm(std::move(e));
    }
    const auto plain = plainGrouping(s, field, 0);
    ASSERT_GT(plain.size(), 100u);
    s.m_WorkPath = std::make_unique<TPMCLPath>(field);
    ASSERT_TRUE(s.Grouping());
    const TPMCLPath& w = *s.m_WorkPath;
    ASSERT_EQ(w.GetSize(), static_cast<int>(plain.size()));
    int joined = 0;
    for (int i = 0; i < w.GetSize(); ++i) {
        SCOPED_TRACE(i);
        const auto& [first, count, id, segment] = plain[static_cast<std::size_t>(i)];
        const TPMCLPathElm& e = w.GetElm(i);
        ASSERT_TRUE(e.GetFirst() == first);
        ASSERT_EQ(e.GetPointNumber(), count);
        ASSERT_EQ(e.GetGroupID(), id);
        ASSERT_EQ(e.GetSegmentID(), segment);
        joined += i > 0 && w.GetElm(i - 1).GetSegmentID() == segment;
    }
    EXPECT_GT(joined, 50) << "the field should hold groups of several passes";
}

TEST(TAVCLFinishCPTest, ZSortGroupsContoursByLevel)
{
    Strategy s;
    auto ring = [](double z, double x) { return pass({{x, 0, z}, {x + 1, 0, z}, {x + 1, 1, z}, {x, 0, z}}); };
    s.work({ring(5, 0), ring(4, 1), ring(4 + 5e-8, 2), ring(3, 3), ring(4, 4)});
    ASSERT_TRUE(s.ZSort(nullptr));
    ASSERT_EQ(s.m_ZSortLists.size(), 3u);
    EXPECT_EQ(s.m_ZSortLists[1].Elms.size(), 3u);
    const double xs[] = {0, 1, 2, 4, 3};
    const int segments[] = {0, 1, 1, 1, 2};
    for (int i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(s.m_WorkPath->GetElm(i).GetFirst().x, xs[i]) << i;
        EXPECT_EQ(s.m_WorkPath->GetElm(i).GetSegmentID(), segments[i]) << i;
    }
    std::vector<TPMCLPathElm> upper, lower;
    EXPECT_TRUE(s.GetNearestConst(upper, lower, 4.5));
    EXPECT_EQ(upper.size(), 1u);
    EXPECT_EQ(lower.size(), 3u);
    EXPECT_FALSE(s.GetNearestConst(upper, lower, 2.0));
    EXPECT_TRUE(upper.empty() && lower.empty());

    // Sorted without keeping the levels, the path is the same and no level holds a copy.
    Strategy bare;
    bare.work({ring(5, 0), ring(4, 1), ring(4 + 5e-8, 2), ring(3, 3), ring(4, 4)});
    ASSERT_TRUE(bare.ZSort(nullptr, /*keepLevels=*/false));
    EXPECT_TRUE(bare.m_ZSortLists.empty());
    ASSERT_EQ(bare.m_WorkPath->GetSize(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(bare.m_WorkPath->GetElm(i).GetFirst(), s.m_WorkPath->GetElm(i).GetFirst()) << i;
        EXPECT_EQ(bare.m_WorkPath->GetElm(i).GetSegmentID(), s.m_WorkPath->GetElm(i).GetSegmentID()) << i;
        EXPECT_EQ(bare.m_WorkPath->GetElm(i).GetGroupID(), s.m_WorkPath->GetElm(i).GetGroupID()) << i;
    }
}

// The contours of a level list become elements in the list's order, each at its height (plus
// the offset asked for), turned for the climb cut and thinned as one would be alone; the
// polylines are freed and the list is left holding none. Enough contours for several pieces
// on the kernel's workers, a null one among them.
TEST(TAVCLFinishCPTest, ProcessingConstTakesTheContoursInTheirOrder)
{
    for (const int way : {0, 1}) {
        SCOPED_TRACE(way);
        Strategy s;
        s.SetCuttingWayConst(way);
        std::list<IofHoPolyline*> contours;
        std::vector<TPMCLPathElm> expected;
        for (int c = 0; c < 300; ++c) {
            if (c == 77) {
                contours.push_back(nullptr);
                continue;
            }
            auto* poly = new IofHoPolyline(c * 0.5, 0);
            TPMCLPathElm e;
            for (int k = 0; k < 3 + c % 29; ++k) {
                const IofPoint2d p{c + k * 0.25, (k % 4 == 0) ? 1.0 : 0.0};
                poly->AddPoint(p, false, 0.0);
                e.AddPoint(p.x, p.y, c * 0.5 + 0.125);
            }
            if (way == 1)
                e.Reverse();
            e.RureziionByTol(s.GetReadRureziion());
            expected.push_back(e);
            contours.push_back(poly);
        }
        TPMCLPath path;
        ASSERT_TRUE(s.ProcessingConst(&path, contours, /*addOffset=*/true, 0.125));
        EXPECT_TRUE(std::all_of(contours.begin(), contours.end(), [](const IofHoPolyline* p) { return !p; }));
        ASSERT_EQ(path.GetSize(), static_cast<int>(expected.size()));
        for (int i = 0; i < path.GetSize(); ++i) {
            SCOPED_TRACE(i);
            const TPMCLPathElm& e = path.GetElm(i);
            ASSERT_EQ(e.GetSize(), expected[static_cast<std::size_t>(i)].GetSize());
            for (int k = 0; k < e.GetSize(); ++k)
                ASSERT_EQ(e[k], expected[static_cast<std::size_t>(i)][k]);
        }
    }
}

TEST(TAVCLFinishCPTest, OmitAreaKeepsTheWindow)
{
    Strategy s;
    s.InitializeParameter(0);
    s.work({pass({{-5, 10, 1}, {45, 10, 1}})});
    EXPECT_FALSE(s.OmitArea(3, nullptr));
    EXPECT_EQ(s.m_WorkPath->GetElm(0).GetFirst().x, -5);
    ASSERT_TRUE(s.OmitArea(0, nullptr));
    ASSERT_EQ(s.m_WorkPath->GetSize(), 1);
    EXPECT_NEAR(s.m_WorkPath->GetElm(0).GetFirst().x, 0, 1e-9);
    EXPECT_NEAR(s.m_WorkPath->GetElm(0).GetLast().x, 40, 1e-9);

    // A scan line on the window's edge stays in a scan.
    s.SetCalcType(1);
    s.SetDirX(1.0);
    s.work({pass({{5, 0, 1}, {15, 0, 1}})});
    ASSERT_TRUE(s.OmitArea(0, nullptr));
    EXPECT_EQ(s.m_WorkPath->GetSize(), 1);
}

TEST(TAVCLFinishCPTest, OmitAreaOfManyPassesGivesThePiecesOfOneTrim)
{
    // 200 wavy passes across the window (0, 0)-(40, 30), each leaving and re-entering it: the
    // passes are trimmed run by run on several cores, and the pieces must be those of one trim
    // of the whole path, in its order.
    Strategy s;
    s.InitializeParameter(0);
    s.SetCalcType(4);
    s.m_WorkPath = std::make_unique<TPMCLPath>();
    std::mt19937 random(5);
    std::uniform_real_distribution<double> wobble(-6.0, 6.0);
    for (int i = 0; i < 200; ++i) {
        TPMCLPathElm line;
        const double y = -2 + 0.17 * i;
        for (double x = -5; x <= 45; x += 2.5)
            line.AddPoint(x, y + wobble(random), 1 + 0.01 * i);
        line.SetGroupID(i);
        s.m_WorkPath->AddElm(line);
    }
    TPMCLPath expected(*s.m_WorkPath);
    TPMPntsLine window;
    for (const TPMVec3D& v :
         {TPMVec3D(0, 0, 0), TPMVec3D(40, 0, 0), TPMVec3D(40, 30, 0), TPMVec3D(0, 30, 0), TPMVec3D(0, 0, 0)})
        window.AddPoint(v);
    ASSERT_TRUE(expected.Trimed(window, 0));
    ASSERT_TRUE(s.OmitArea(0, nullptr));
    ASSERT_GT(expected.GetSize(), 200);
    ASSERT_EQ(s.m_WorkPath->GetSize(), expected.GetSize());
    for (int i = 0; i < expected.GetSize(); ++i) {
        const TPMCLPathElm& a = s.m_WorkPath->GetElm(i);
        const TPMCLPathElm& b = expected.GetElm(i);
        ASSERT_EQ(a.GetGroupID(), b.GetGroupID()) << i;
        ASSERT_EQ(a.GetPointNumber(), b.GetPointNumber()) << i;
        for (int k = 0; k < a.GetPointNumber(); ++k)
            EXPECT_TRUE(a[k] == b[k]) << i << " " << k;
    }
}

// Two contour levels half a pitch apart, 0.1 apart in plan: a steep wall along Y at x = 10.
// The upper level runs at x = 10, the lower at x = 10.1, both from y = -2.5 to 2.5.
struct Wall : Strategy {
    Wall()
    {
        SetDivideAngle(60);
        SetZPitch(0.5);
        contours.AddElm(pass({{10, -2.5, 0.5}, {10, 2.5, 0.5}}));
        contours.AddElm(pass({{10.1, -2.5, 0}, {10.1, 2.5, 0}}));
        for (int i = 0; i < contours.GetSize(); ++i)
            ZSORT_InsertElm(contours.GetElm(i));
    }
    TPMCLPath contours;
};

TEST(TAVCLFinishCPTest, ScansOverCoveredWallsAreRemovedOrCut)
{
    // A pass along the wall is covered at every sample.
    Wall along;
    std::vector<TPMCLPathElm> pieces{pass({{10.05, -2, 0.25}, {10.05, 2, 0.25}})};
    EXPECT_TRUE(along.IsRemovePath(&along.contours, pieces));

    // A pass leaving the wall along X: its first three samples (x = 10.05, 11.05, 12.05) see the
    // wall through a diagonal plane, the rest do not. It is cut to start next to the third.
    Wall away;
    TPMCLPathElm leaving;
    for (double x = 10.05; x < 17.06; x += 0.5)
        leaving.AddPoint(x, 0, 0.25);
    pieces = {leaving};
    EXPECT_FALSE(away.IsRemovePath(&away.contours, pieces));
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_NEAR(pieces[0].GetFirst().x, 11.55, 1e-9);
    EXPECT_NEAR(pieces[0].GetLast().x, 17.05, 1e-9);

    // Far from the wall nothing is covered.
    Wall apart;
    pieces = {pass({{30, 0, 0.25}, {30, 10, 0.25}})};
    EXPECT_FALSE(apart.IsRemovePath(&apart.contours, pieces));
    EXPECT_EQ(pieces[0].GetPointNumber(), 2);
}

TEST(TAVCLFinishCPTest, RemovalThroughTheLevelGridMatchesCuttingEveryContour)
{
    // A steep cone (radius 10 - 0.3 z over z 0..5) with wobbly rings every 0.5, and scan lines
    // across it that climb its flank: whatever each sample sees, both searches must see it.
    std::mt19937 random(11);
    std::uniform_real_distribution<double> wobble(-0.05, 0.05);
    TPMCLPath rings;
    for (int level = 10; level >= 0; --level) {
        const double z = level * 0.5;
        TPMCLPathElm ring;
        for (int k = 0; k <= 90; ++k) {
            const double a = 2 * std::numbers::pi * (k % 90) / 90, r = 10 - 0.3 * z + (k % 90 ? wobble(random) : 0.0);
            ring.AddPoint(r * std::cos(a), r * std::sin(a), z);
        }
        rings.AddElm(ring);
    }
    // Pieces of 3 mm, so that some lie on the flank whole and some leave it.
    TPMCLPath scans;
    for (double y = -9.5; y <= 9.5; y += 0.7) {
        TPMCLPathElm line;
        for (double x = -12; x <= 12; x += 0.25) {
            const double rho = std::hypot(x, y);
            line.AddPoint(x, y, std::clamp((10 - rho) / 0.3, 0.0, 5.2) + wobble(random));
            if (line.GetPointNumber() == 13) {
                scans.AddElm(line);
                line.ClearPoints();
                line.AddPoint(x, y, scans.GetLast().GetLast().z);
            }
        }
    }
    int before = 0;
    for (int i = 0; i < scans.GetSize(); ++i)
        before += scans.GetElm(i).GetPointNumber();
    std::vector<TPMCLPath> results;
    for (const bool indexed : {false, true}) {
        Strategy s;
        s.SetDivideAngle(60);
        s.SetZPitch(0.5);
        s.m_IndexedRemoval = indexed;
        for (int i = 0; i < rings.GetSize(); ++i)
            s.ZSORT_InsertElm(rings.GetElm(i));
        s.m_WorkPath = std::make_unique<TPMCLPath>(scans);
        ASSERT_TRUE(s.RemovePath(&rings));
        results.push_back(*s.m_WorkPath);
    }
    ASSERT_EQ(results[0].GetSize(), results[1].GetSize());
    int after = 0;
    for (int i = 0; i < results[0].GetSize(); ++i)
        after += results[0].GetElm(i).GetPointNumber();
    EXPECT_LT(results[0].GetSize(), scans.GetSize()); // pieces on the flank went
    EXPECT_LT(after, before);
    for (int i = 0; i < results[0].GetSize(); ++i) {
        ASSERT_EQ(results[0].GetElm(i).GetPointNumber(), results[1].GetElm(i).GetPointNumber()) << i;
        for (int k = 0; k < results[0].GetElm(i).GetPointNumber(); ++k)
            EXPECT_TRUE(results[0].GetElm(i)[k] == results[1].GetElm(i)[k]) << i << " " << k;
    }
}

TEST(TAVCLFinishCPTest, ExtraSamplesOnLongLevelStretches)
{
    // Ten level segments of 7 mm (longer than the tool) along X: six midpoints at most, each
    // in its place along the line.
    Strategy s;
    TPMCLPathElm line;
    for (int k = 0; k <= 10; ++k)
        line.AddPoint(7.0 * k, 0, 1);
    TPMPntsLine samples(line);
    samples.DistributePoints(8);
    s.MoreSamplingPoint(line, 36.0, samples);
    ASSERT_EQ(samples.GetPointNumber(), 14);
    for (int k = 1; k < samples.GetPointNumber(); ++k)
        EXPECT_GT(samples[k].x, samples[k - 1].x) << k;
}

TEST(TAVCLFinishCPTest, LengthPoints)
{
    const TPMCLPathElm line = pass({{0, 0, 0}, {10, 0, 0}});
    TPMVec3D p;
    ASSERT_TRUE(TAVCLFinishCP::GetLengthPoint(line, 4, p));
    EXPECT_TRUE(p.IsEqual(TPMVec3D(4, 0, 0), 1e-12));
    ASSERT_TRUE(TAVCLFinishCP::GetLengthPoint(line, 10, p));
    EXPECT_TRUE(p.IsEqual(TPMVec3D(10, 0, 0), 1e-12));
    EXPECT_FALSE(TAVCLFinishCP::GetLengthPoint(line, 10.5, p));
}

// Linking over a plate 40 x 30 with its top at z 0 and a thin wall 2 high across it at
// x 19.9..20.1.
class TAVCLFinishCPLinking : public testing::Test {
protected:
    void SetUp() override
    {
        TAVTriModel model;
        auto box = [&](double x0, double y0, double z0, double x1, double y1, double z1) {
            TAVTriSurface surface;
            surface.MakeSurfaceByBox(TPMBox3D(TPMVec3D(x0, y0, z0), TPMVec3D(x1, y1, z1)));
            model.AddTriSurface(surface);
        };
        box(0, 0, -2, 40, 30, 0);
        box(19.9, 0, 0, 20.1, 30, 2);
        ASSERT_TRUE(model.WriteModel(scratch.file("plate.mdl").c_str()));
        s.SetXYPitch(0.3);
        s.InitializeParameter(0);
        ASSERT_TRUE(s.SettingAreaData());
        s.m_InvOffset = std::make_unique<InvOffset>(1);
        ASSERT_EQ(s.m_InvOffset->SetTargetShape(scratch.file("plate.mdl").c_str(), -99), 0);
    }
    /// The CL codes of the linked path.
    std::vector<int> link(std::initializer_list<TPMCLPathElm> passes)
    {
        TPMCLPath path;
        for (const TPMCLPathElm& e : passes)
            path.AddElm(e);
        EXPECT_TRUE(s.InsertConnect(&path));
        std::vector<int> codes;
        for (int i = 0; i < path.GetSize(); ++i) {
            codes.push_back(path.GetElm(i).GetElmMode());
            EXPECT_EQ(path.GetElm(i).GetGroupID(), i);
        }
        return codes;
    }
    Scratch scratch;
    Strategy s;
};

TEST_F(TAVCLFinishCPLinking, PassesAreJoinedByPicksOverLowGroundAndRapidsElsewhere)
{
    // Ball centre 3 above the plate.
    EXPECT_EQ(link({pass({{1, 1, 3}, {10, 1, 3}})}), (std::vector<int>{410, 410, 550}));
    EXPECT_EQ(link({pass({{1, 1, 3}, {10, 1, 3}}), pass({{10, 1, 3}, {12, 1, 3}})}),
              (std::vector<int>{410, 410, 550, 550}));
    // Neighbouring lines 0.3 apart over the plate: a pick.
    EXPECT_EQ(link({pass({{1, 1, 3}, {10, 1, 3}}), pass({{10, 1.3, 3}, {1, 1.3, 3}})}),
              (std::vector<int>{410, 410, 550, 552, 550}));
    // Lines along Y 0.3 apart on either side of the wall: the link would cross its top, 2 above
    // the plate, so it is a rapid and a plunge.
    EXPECT_EQ(link({pass({{19.85, 1, 3}, {19.85, 10, 3}}), pass({{20.15, 10, 3}, {20.15, 1, 3}})}),
              (std::vector<int>{410, 410, 550, 451, 410, 550}));
    // Two pieces of one scan line: always a rapid.
    EXPECT_EQ(link({pass({{1, 1, 3}, {5, 1, 3}}), pass({{5.2, 1, 3}, {10, 1, 3}})}),
              (std::vector<int>{410, 410, 550, 451, 410, 550}));
}

TEST_F(TAVCLFinishCPLinking, ContourGapsAreJudgedByTheZPitch)
{
    s.SetZPitch(0.5);
    s.InitializeParameter(0);
    // Contour passes, the second starting `gap` across from where the first ends.
    auto pair = [&](double gap) {
        TPMCLPathElm a = pass({{1, 1, 3}, {10, 1, 3}}), b = pass({{10, 1 + gap, 3}, {1, 1 + gap, 3}});
        a.SetSubGroupID(2);
        b.SetSubGroupID(2);
        return link({a, b})[3];
    };
    EXPECT_EQ(pair(1.7), 552);
    EXPECT_EQ(pair(1.8), 451);
}

TEST_F(TAVCLFinishCPLinking, ProbeToolAndFailedQueries)
{
    const struct {
        double rate, d, r;
    } cases[] = {{0.9, 5.4, 2.7}, {0.0, 5.94, 2.97}, {2.5, 5.94, 2.97}};
    for (const auto& c : cases) {
        s.SetToolDiamRateColCheck(c.rate);
        double d = 0, r = 0;
        s.ProbeTool(d, r);
        EXPECT_NEAR(d, c.d, 1e-12) << c.rate;
        EXPECT_NEAR(r, c.r, 1e-12) << c.rate;
    }

    ContactProbe probe(s.m_InvOffset->m_pTarget);
    ASSERT_EQ(probe.SetTool(6, 3, 0, 0.005), 0);
    double h = 0;
    // Off the plate nothing is under the tool: the last height carries on.
    ASSERT_TRUE(probe.GetLinkHeight(TPMVec3D(30, 5, 3), TPMVec3D(60, 5, 3), h));
    EXPECT_NEAR(h, 3.0, 1e-6);
    EXPECT_FALSE(probe.QueryFailed);
    ASSERT_TRUE(probe.GetLinkHeight(TPMVec3D(19, 5, 3), TPMVec3D(21, 5, 3), h));
    EXPECT_NEAR(h, 5.0, 0.01); // the wall top seen from samples 0.5 apart
    // A query that fails tells nothing about the ground: the probe says so.
    probe.ContactPoint->m_dCornerRad = -1;
    EXPECT_FALSE(probe.GetLinkHeight(TPMVec3D(1, 5, 3), TPMVec3D(2, 5, 3), h));
    EXPECT_TRUE(probe.QueryFailed);
}

// Scan patterns over the plate (the wall left out of the area, x 0..15).
TEST_F(TAVCLFinishCPLinking, ScanLinesAndTheirTags)
{
    auto prepared = [&](double pitch, double dirX, double dirY) {
        auto t = std::make_unique<Strategy>();
        t->SetTargetMdlName(scratch.file("plate.mdl").c_str());
        t->SetYlkFileName(scratch.file("scan.ylk").c_str());
        t->setArea(TPMBox3D(TPMVec3D(0, 0, 0), TPMVec3D(15, 10, 10)));
        t->SetXYPitch(pitch);
        t->SetDirX(dirX);
        t->SetDirY(dirY);
        t->SetCalcType(1);
        t->InitializeParameter(0);
        EXPECT_TRUE(t->CalcModel());
        t->SetUpReverseCalc(dirX, dirY);
        return t;
    };
    // Pitch 0.7 over a width of 10: lines at 0, 0.7 .. 9.8, and one more through the far side
    // (the lines run over the whole model; the window is cut later).
    auto t = prepared(0.7, 1.0, 0.0);
    ASSERT_TRUE(t->m_PickRemainder);
    ASSERT_TRUE(t->CreateScan());
    std::vector<double> ys;
    for (int i = 0; i < t->m_WorkPath->GetSize(); ++i)
        if (const double y = t->m_WorkPath->GetElm(i).GetFirst().y; y > -1e-9 && y < 10 + 1e-9)
            ys.push_back(y);
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end(), [](double a, double b) { return std::fabs(a - b) < 1e-9; }), ys.end());
    ASSERT_EQ(ys.size(), 16u);
    EXPECT_NEAR(ys[14], 9.8, 1e-9);
    EXPECT_NEAR(ys[15], 10.0, 1e-9);

    // Passes along X within 1e-7 are tagged as such, others not.
    for (const auto& [dirX, dirY, kind] : {std::tuple{1.0000000001, 0.0, 0}, std::tuple{0.99, 0.14, 1}}) {
        auto u = prepared(1.0, dirX, dirY);
        ASSERT_TRUE(u->CalcScan());
        int passes = 0;
        for (int i = 0; i < u->m_ResultPath->GetSize(); ++i)
            if (u->m_ResultPath->GetElm(i).GetElmMode() == 550) {
                EXPECT_EQ(u->m_ResultPath->GetElm(i).GetSubGroupID(), kind) << dirX;
                ++passes;
            }
        EXPECT_GT(passes, 5);
    }

    // A cross scan: X passes first (tag 0), then Y passes (tag 1), reached by a rapid link.
    auto cross = prepared(1.0, 1.0, 0.0);
    cross->SetCalcType(2);
    ASSERT_TRUE(cross->CalcScanScan());
    int firstY = -1, marked = 0;
    int last = 0;
    for (int i = 0; i < cross->m_ResultPath->GetSize(); ++i) {
        const TPMCLPathElm& e = cross->m_ResultPath->GetElm(i);
        if (e.GetElmMode() != 550)
            continue;
        EXPECT_GE(e.GetSubGroupID(), last);
        last = e.GetSubGroupID();
        if (e.GetSubGroupID() == 1 && firstY < 0)
            firstY = i;
        marked += e.GetCLIndex() == 2;
    }
    ASSERT_GT(firstY, 0);
    EXPECT_EQ(marked, 1);
    EXPECT_EQ(cross->m_ResultPath->GetElm(firstY).GetCLIndex(), 2);
    EXPECT_EQ(cross->m_ResultPath->GetElm(firstY - 1).GetElmMode(), 410);
}

// Whole jobs on the plate with its wall, for what makes them fail or leaves them empty.
TEST_F(TAVCLFinishCPLinking, JobsThatFailWriteNoPath)
{
    auto job = [&](int type, int areas, double divideAngle = 30.0) {
        TAVCalcFinishCLCPInfo record(scratch.file("job.ylk").c_str());
        record.SetYCLFileName(scratch.file("job.ycl").c_str());
        record.SetTargetMdlName(scratch.file("plate.mdl").c_str());
        record.SetToolDia(6.0);
        record.SetToolConerR(3.0);
        record.SetXYPitch(1.0);
        record.SetZPitch(1.0);
        record.SetFromPoint(0.0, 0.0, 50.0);
        record.SetClearanceZ(30.0);
        record.SetCalcType(type);
        record.SetDivideAngle(divideAngle);
        for (int i = 0; i < areas; ++i) {
            record.AddCuttingBox(TPMBox3D(TPMVec3D(5, 5, 0), TPMVec3D(35, 25, 4)));
            record.AddStartEndHeight(1, 4.0, 0.0);
        }
        EXPECT_TRUE(record.WriteYLK());
        std::filesystem::remove(scratch.file("job.ycl"));
        return TAVCLFinishCP(scratch.file("job.ylk").c_str());
    };
    // A trace that fails part-way fails the area, whether the strategy or the engine traces, and
    // a note says which.
    (void)StrategyNotes::take();
    for (const int type : {0, 3, 4}) {
        TAVCLFinishCP broken = job(type, 1);
        broken.m_ForceTraceFailure = true;
        EXPECT_FALSE(broken.Execute()) << type;
        EXPECT_FALSE(std::filesystem::exists(scratch.file("job.ycl"))) << type;
        const std::vector<std::string> notes = StrategyNotes::take();
        ASSERT_FALSE(notes.empty()) << type;
        EXPECT_TRUE(notes.back().find("contour tracing of block (0, 0) failed") != std::string::npos ||
                    notes.back() == "finishing: the contour-line run of area 0 failed")
            << type << ": " << notes.back();
    }
    EXPECT_FALSE(job(5, 1).Execute());
    EXPECT_FALSE(std::filesystem::exists(scratch.file("job.ycl")));

    // No area: a path without elements.
    ASSERT_TRUE(job(1, 0).Execute());
    TPMCLPath empty;
    ASSERT_TRUE(empty.ReadYCLFormat(scratch.file("job.ycl").c_str()));
    EXPECT_EQ(empty.GetSize(), 0);

    // Contours plus scans with no dividing angle: contours only, each at one height.
    ASSERT_TRUE(job(3, 1, 0.0).Execute());
    TPMCLPath contoursOnly;
    ASSERT_TRUE(contoursOnly.ReadYCLFormat(scratch.file("job.ycl").c_str()));
    int levels = 0;
    for (int i = 0; i < contoursOnly.GetSize(); ++i) {
        const TPMCLPathElm& e = contoursOnly.GetElm(i);
        if (e.GetElmMode() != 550)
            continue;
        ++levels;
        EXPECT_NEAR(e.GetMin(2), e.GetMax(2), 1e-5) << i;
    }
    EXPECT_GT(levels, 1);

    // The same whose fine-pitch link file cannot be written (a folder has its name): a note says
    // so and the coarse contours alone make the path.
    std::filesystem::create_directory(scratch.file("job.ylk_m"));
    (void)StrategyNotes::take();
    ASSERT_TRUE(job(3, 1, 0.0).Execute());
    const std::vector<std::string> notes = StrategyNotes::take();
    EXPECT_NE(std::find(notes.begin(), notes.end(),
                        "finishing: the fine-pitch link file " + scratch.file("job.ylk_m") + " was not written"),
              notes.end());
    TPMCLPath coarse;
    ASSERT_TRUE(coarse.ReadYCLFormat(scratch.file("job.ycl").c_str()));
    EXPECT_GT(coarse.GetSize(), 0);
    std::filesystem::remove(scratch.file("job.ylk_m"));

    // Two areas of contours: both cut, the second after the first.
    ASSERT_TRUE(job(0, 2).Execute());
    TPMCLPath two;
    ASSERT_TRUE(two.ReadYCLFormat(scratch.file("job.ycl").c_str()));
    int cuts = 0;
    for (int i = 0; i < two.GetSize(); ++i)
        cuts += two.GetElm(i).GetElmMode() == 550;
    EXPECT_GE(cuts, 4);
}

} // namespace
