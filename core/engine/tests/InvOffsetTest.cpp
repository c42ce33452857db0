// Inverse-offset set-up: grid layout from the target and the tool, tool checks with tapers,
// block boxes and the mesh model it hands out.
#include "core/engine/InvOffset.h"
#include "core/engine/IofMeshModel.h"
#include "core/engine/IofPathPrecision.h"
#include "core/engine/IofTargetShape.h"
#include "core/engine/tests/EngineTestUtil.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

/// An STL file of the box [0, sx] x [0, sy] x [0, sz].
std::string boxStl(const std::string& name, double sx, double sy, double sz)
{
    // The result of writeFile is handed on unchanged, and the tests pass it to SetTargetShape as
    // the file name. The box has its low corner at 0, so a negative grid origin comes wholly from
    // the margin added around the target.
    return enginetest::writeFile(name, enginetest::textStl(enginetest::boxTriangles(sx, sy, sz)));
}

// Path precision is shared state reached through free functions, so a level left behind would
// change the pitch in later tests. The old level is read in the initialiser, before the body sets
// the new one, and the destructor puts it back even when an ASSERT leaves the test early.
struct PrecisionGuard {
    explicit PrecisionGuard(int level) : saved(GetPathPrecision()) { SetPathPrecision(level); }
    ~PrecisionGuard() { SetPathPrecision(saved); }
    int saved;
};

} // namespace

TEST(InvOffset, PathPrecisionIsClamped)
{
    // The level 1 set here is overwritten at once; the guard is wanted for putting the earlier
    // level back at the end.
    PrecisionGuard guard(1);
    SetPathPrecision(-5);
    EXPECT_EQ(GetPathPrecision(), 0);
    SetPathPrecision(7);
    EXPECT_EQ(GetPathPrecision(), 2);
}

TEST(InvOffset, BlockLayoutFollowsTargetExtentAndTool)
{
    PrecisionGuard guard(1);
    struct Case {
        double sx, sy;
        int segments, level, blocksX, blocksY, dotsX, dotsY;
    };
    // A block edge is a multiple of the segment count plus one closing dot: 1793 = 14 * 128 + 1
    // and 1025 = 1 * 1024 + 1. With 1000 mm in X, eight blocks of 2048 pitches reach only about
    // 1002.7 mm, less than the target plus its margins, so a ninth is needed. The level halves the
    // segments down to two: 128 / 2^6 and 1024 / 2^9.
    const Case cases[] = {
        {100, 80, 128, 6, 1, 1, 1793, 1537},
        {1000, 800, 1024, 9, 9, 13, 2049, 1025},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sx);
        InvOffset inv(1);
        ASSERT_EQ(inv.SetTool(InvOffset::BALL, 6, 0, 0, 0, 0), 0);
        ASSERT_EQ(inv.SetTargetShape(boxStl("layout.stl", c.sx, c.sy, 10).c_str(), 2), 0);
        ASSERT_EQ(inv.InitializeBlock(true), 0);
        EXPECT_NEAR(inv.m_dPitch, 0.0612, 5e-5);
        // The cusp step is four pitches here, 4 * 0.0612 = 0.2448.
        EXPECT_NEAR(inv.GetCuspStep(), 0.2448, 5e-5);
        EXPECT_EQ(inv.m_nSegment, c.segments);
        EXPECT_EQ(inv.m_nDetailLevel, c.level);
        // The origin does not depend on the target's size: it lies the ball radius 3 plus 0.153,
        // which is two and a half pitches, below the target's low edge at 0.
        EXPECT_NEAR(inv.m_origin[0], -3.153, 5e-4);
        EXPECT_EQ(inv.m_nBlockX, c.blocksX);
        EXPECT_EQ(inv.m_nBlockY, c.blocksY);
        EXPECT_EQ(inv.m_nDotX, c.dotsX);
        EXPECT_EQ(inv.m_nDotY, c.dotsY);
    }
}

TEST(InvOffset, StockAndPrecisionSetThePitch)
{
    struct Case {
        int level;
        double stock;
        int segments;
        double pitch;
    };
    // Stock 0.05 keeps four segments; 0.25 gives f / p < 3, which rounds up to four shorter
    // segments instead of an odd count that no mesh level can halve.
    const Case cases[] = {
        {1, 0.05, 4, 0.0},
        {1, 0.25, 4, 0.0},
        {0, 0.0, 4, 0.0612 / 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stock);
        // Built inside the loop because each row has its own level; the earlier one is back before
        // the next row starts.
        PrecisionGuard guard(c.level);
        InvOffset inv(1);
        ASSERT_EQ(inv.SetTool(InvOffset::BALL, 10, 0, 0, 0, 0), 0);
        inv.stock = inv.stock2 = c.stock;
        ASSERT_EQ(inv.SetTargetShape(boxStl("pitch.stl", 8, 8, 2).c_str(), 2), 0);
        ASSERT_EQ(inv.InitializeBlock(true), 0);
        EXPECT_EQ(inv.m_nSegment % 2, 0);
        if (c.level == 1 && c.stock == 0.25) {
            EXPECT_EQ(inv.m_nSegment, 4);
            EXPECT_EQ(inv.m_nDetailLevel, 1);
            // The pitch is derived from the cusp step and the final segment count, so rounding
            // three segments up to four makes the pitch finer and leaves the cusp step whole.
            EXPECT_NEAR(inv.m_dPitch, inv.GetCuspStep() / 4, 1e-12);
        }
    }
}

// Takes the tool, box and stock of the 0.25 row above through CreateIofMesh, which does the block
// set-up itself. Three segments would be refused by IofMeshModel::Initialize with -3, so this
// guards the rounding up to four.
TEST(InvOffset, SmallJobWithThreeSegmentsGetsAUsableModel)
{
    PrecisionGuard guard(1);
    InvOffset inv(2);
    ASSERT_EQ(inv.SetTool(InvOffset::BALL, 10, 0, 0, 0, 0), 0);
    inv.stock = inv.stock2 = 0.25;
    ASSERT_EQ(inv.SetTargetShape(boxStl("small.stl", 8, 8, 2).c_str(), 2), 0);
    int nx = 0;
    int ny = 0;
    // The caller owns the returned model, hence the unique_ptr; nx and ny receive the block
    // counts.
    std::unique_ptr<IofMeshModel> model(inv.CreateIofMesh(&nx, &ny, nullptr, 0, true));
    ASSERT_TRUE(model);
    EXPECT_EQ(nx, 1);
    EXPECT_EQ(ny, 1);
    EXPECT_EQ(model->m_levelCells[0], 4);
    EXPECT_EQ(model->ActivateBlock(0, 0), 1);
}

TEST(InvOffset, ToolChecks)
{
    struct Case {
        int kind;
        double d, r;
        int taperKind;
        double angle, value;
        int status;
        const char* line;
    };
    // The meaning of the last value depends on the taper kind: for 1 it is the diameter at the
    // taper's end, for 2 the taper's length. A taper diameter of 6 on a 6 mm tool does not widen
    // and gives -5. With kind 1, angle 0.001 and diameter 12, the length works out near 3 / 0.001
    // = 3000, so it fails with the length status -6.
    const Case cases[] = {
        {0, 0.04, 0, 0, 0, 0, -1, "### InvOffset::SetTool : too small ToolDiameter.\n"},
        {2, 6, -1, 0, 0, 0, -2, "### InvOffset::SetTool : bad ToolRadius.\n"},
        {2, 6, 3, 0, 0, 0, -3, "### InvOffset::SetTool : bad ToolRadius.\n"},
        {0, 6, 0, 2, 1.3, 10, -4, "### InvOffset::SetTool : too large ToolTaperAngle\n"},
        {0, 6, 0, 1, 0.2, 6, -5, "### InvOffset::SetTool : bad ToolTaperDia\n"},
        {0, 6, 0, 1, 0.001, 12, -6, "### InvOffset::SetTool : bad ToolTaperLen\n"},
        {0, 6, 0, 2, 0.2, 600, -6, "### InvOffset::SetTool : bad ToolTaperLen\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        enginetest::CapturedLog log("settool.log");
        InvOffset inv(1);
        log.attach(inv);
        EXPECT_EQ(inv.SetTool(c.kind, c.d, c.r, c.taperKind, c.angle, c.value), c.status);
        // The whole log text is compared, so a refused tool must write exactly this one line.
        EXPECT_EQ(log.text(), c.line);
    }

    InvOffset inv(1);
    ASSERT_EQ(inv.SetTool(InvOffset::RADIUS, 6, 1, 1, 0.2, 12), 0);
    // The length is counted from the tool tip. The taper touches the corner circle at radius 2 +
    // cos 0.2 = 2.9801 and height 1 - sin 0.2 = 0.8013; widening from there to radius 6 takes
    // 3.0199 / tan 0.2 = 14.8978, together 15.6991.
    EXPECT_NEAR(inv.m_dTaperLength, 15.6991, 1e-4);
    EXPECT_NEAR(inv.m_dTaperRadius, 6.0, 1e-9);
}

TEST(InvOffset, BlockBoxesAndFailures)
{
    PrecisionGuard guard(1);
    InvOffset inv(1);
    enginetest::CapturedLog log("blocks.log");
    log.attach(inv);
    double box[6];
    EXPECT_EQ(inv.SetBlock(0, 0, box), -1);
    EXPECT_EQ(inv.CreateIofMesh(nullptr, nullptr, nullptr, 0, true), nullptr);
    EXPECT_EQ(inv.SetTargetShape(enginetest::writeFile("empty.stl", "solid x\nendsolid x\n").c_str(), 2), -1);
    ASSERT_EQ(inv.SetTool(InvOffset::BALL, 6, 0, 0, 0, 0), 0);
    EXPECT_EQ(inv.CreateIofMesh(nullptr, nullptr, nullptr, 0, true), nullptr);
    // The text is taken before the successful set-up below, so the lines looked for come from the
    // failed calls. They are searched one by one, which leaves their order and any further lines
    // open.
    const std::string text = log.text();
    EXPECT_NE(text.find("### InvOffset::CreateIofMesh : TargetShape not setted\n"), std::string::npos);
    EXPECT_NE(text.find("### InvOffset::SetTargetShape : status = -1\n"), std::string::npos);
    EXPECT_NE(text.find("### InvOffset::InitializeBlock : bad TargetShape\n"), std::string::npos);

    inv.stock2 = 0.5;
    ASSERT_EQ(inv.SetTargetShape(boxStl("blocks.stl", 1000, 800, 10).c_str(), 2), 0);
    int nx = 0;
    int ny = 0;
    std::unique_ptr<IofMeshModel> model(inv.CreateIofMesh(&nx, &ny, nullptr, 0, true));
    ASSERT_TRUE(model);
    // Block indices start at 0, so nx and ny are the first ones out of range; X answers -1 and Y
    // answers -2.
    EXPECT_EQ(inv.SetBlock(nx, 0, box), -1);
    EXPECT_EQ(inv.SetBlock(0, ny, box), -2);
    ASSERT_EQ(inv.SetBlock(nx - 1, ny - 1, box), 0);
    // The top of the box is the ball radius 3 plus the target's top plus stock2; a target top of
    // 10 gives 13.5.
    EXPECT_DOUBLE_EQ(box[5], 3 + inv.m_pTarget->m_box[5] + 0.5);
    EXPECT_NEAR(box[3] - box[0], inv.m_dPitch * (inv.m_nDotX - 1), 1e-9);
    // Holds only if neighbouring blocks share their edge dots: the last block then ends exactly nx
    // block widths from the origin, with no gap between blocks.
    EXPECT_NEAR(box[3], inv.m_origin[0] + nx * inv.m_dPitch * (inv.m_nDotX - 1), 1e-9);
}

TEST(IofMeshModel, InitializeChecksAndLevels)
{
    struct Case {
        int segments, levels, status;
    };
    // The segment count must be positive (-2) and even (-3), and the number of levels must lie in
    // range (-4 for both 0 and 10).
    const Case cases[] = {{6, 3, 0}, {3, 2, -3}, {7, 2, -3}, {0, 2, -2}, {6, 10, -4}, {6, 0, -4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.segments);
        IofMeshModel model(nullptr, 0);
        EXPECT_EQ(model.Initialize(1, 1, c.segments, c.levels, nullptr, nullptr, 0, 6, 3), c.status);
        if (c.status == 0) {
            // Each level halves the one before, rounding down: 6, 3, 3 / 2 = 1. Only the first
            // count has to be even.
            EXPECT_EQ(model.m_levelCells[0], 6);
            EXPECT_EQ(model.m_levelCells[1], 3);
            EXPECT_EQ(model.m_levelCells[2], 1);
            EXPECT_EQ(model.ActivateBlock(0, 0), 1);
        } else {
            // A failed Initialize leaves no blocks, so ActivateBlock answers -1 instead of working
            // on a half-built model.
            EXPECT_EQ(model.m_nBlockX, 0);
            EXPECT_EQ(model.ActivateBlock(0, 0), -1);
        }
    }
    IofMeshModel model(nullptr, 0);
    EXPECT_EQ(model.Initialize(0, 1, 4, 2, nullptr, nullptr, 0, 6, 3), -1);
}
