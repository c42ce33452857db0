// The chamfer of two lines: its failures, the choice among the candidates by the picks and the
// lines trimmed back to the chosen chamfer.
#include "kernel/model/PmArc.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmList.h"
#include "kernel/tools/GtChamfer.h"
#include "kernel/tools/tests/ToolFixtures.h"
#include "kernel/values/SpLine3.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

PmLine* line(double x0, double y0, double x1, double y1)
{
    return held(new PmLine(SpCoord3(x0, y0, 0), SpCoord3(x1, y1, 0)));
}

void expectPoint(const SpCoord3& got, double x, double y)
{
    EXPECT_NEAR(got.xcd(), x, 1e-9);
    EXPECT_NEAR(got.ycd(), y, 1e-9);
}

int chamferResultOf(PmGeom* a, PmGeom* b, double distance)
{
    auto* tool = held(new GtChamfer(a, b, &distance, SpCoord3(), SpCoord3()));
    tool->calculate();
    const int r = tool->getChamferResult();
    if (r != 0) {
        EXPECT_EQ(tool->chooseChamfer(), nullptr);
        EXPECT_EQ(tool->trimLine(1), nullptr);
    }
    tool->unref();
    return r;
}

} // namespace

TEST(GtChamfer, Refusals)
{
    PmLine* a = line(0, 0, 10, 0);
    PmLine* parallel = line(0, 3, 10, 3);
    PmLine* b = line(5, -5, 5, 5);
    PmLine* skew = held(new PmLine(SpCoord3(5, -5, 1), SpCoord3(5, 5, 1)));
    const double c[3] = {0, 0, 0}, n[3] = {0, 0, 1};
    auto* arc = held(new PmArc(c, 5.0, n, 0.0, 1.0));
    EXPECT_EQ(chamferResultOf(a, parallel, 1.0), -2);
    EXPECT_EQ(chamferResultOf(a, arc, 1.0), -3);
    EXPECT_EQ(chamferResultOf(arc, a, 1.0), -3);
    EXPECT_EQ(chamferResultOf(a, b, 0.0), -3); // both ends at the corner
    EXPECT_NE(chamferResultOf(a, skew, 1.0), 0);
    EXPECT_EQ(chamferResultOf(a, b, 1.0), 0);
    for (PmGeom* g : std::initializer_list<PmGeom*>{a, parallel, b, skew, arc})
        g->unref();
}

TEST(GtChamfer, PicksChooseAmongFourCandidatesAndTrim)
{
    // Two lines crossing at (5, 5); each crosses the circle of radius 2 twice.
    PmLine* a = line(0, 5, 10, 5);
    PmLine* b = line(5, 0, 5, 10);
    struct Case {
        SpCoord3 pick1, pick2;
        SpCoord3 start, end; // expected chamfer ends on line1 and line2
    };
    const Case cases[] = {
        {{8, 5, 0}, {5, 8, 0}, {7, 5, 0}, {5, 7, 0}},
        {{2, 5, 0}, {5, 8, 0}, {3, 5, 0}, {5, 7, 0}},
        {{8, 5, 0}, {5, 2, 0}, {7, 5, 0}, {5, 3, 0}},
        {{2, 5, 0}, {5, 2, 0}, {3, 5, 0}, {5, 3, 0}},
        // picks swapped to the other line: the candidate reversed still counts
        {{5, 8, 0}, {8, 5, 0}, {7, 5, 0}, {5, 7, 0}},
    };
    for (const Case& c : cases) {
        double d = 2.0;
        auto* tool = held(new GtChamfer(a, b, &d, c.pick1, c.pick2));
        tool->calculate();
        ASSERT_EQ(tool->getChamferResult(), 0);
        expectPoint(tool->getCorner(), 5, 5);
        EXPECT_EQ(pmListItems<PmGeom>(tool->getCandidates()).size(), 4u);
        PmGeom* chamfer = tool->chooseChamfer();
        ASSERT_NE(chamfer, nullptr);
        expectPoint(chamfer->startP(), c.start.xcd(), c.start.ycd());
        expectPoint(chamfer->endP(), c.end.xcd(), c.end.ycd());

        // Each line keeps its part beyond the chamfer end, away from the corner.
        for (int which : {1, 2}) {
            PmGeom* kept = tool->trimLine(which);
            ASSERT_NE(kept, nullptr);
            kept->ref();
            const SpCoord3 end = which == 1 ? c.start : c.end;
            const SpCoord3 far = which == 1 ? (end.xcd() > 5 ? SpCoord3(10, 5, 0) : SpCoord3(0, 5, 0))
                                            : (end.ycd() > 5 ? SpCoord3(5, 10, 0) : SpCoord3(5, 0, 0));
            const bool forward = kept->startP().equ(end, 1e-9) != 0;
            expectPoint(forward ? kept->startP() : kept->endP(), end.xcd(), end.ycd());
            expectPoint(forward ? kept->endP() : kept->startP(), far.xcd(), far.ycd());
            kept->unref();
        }
        tool->unref();
    }
    a->unref();
    b->unref();
}

// Chamfers on degenerate corners, judged by what a chamfer is: a segment from the point at the
// distance from the corner on the first line to the point at that distance on the second, with
// each line kept beyond its end; or a refusal by name. The corner at the lines' ends, lines
// too short for the distance, nearly parallel lines, one line twice, a line of no length.
TEST(GtChamfer, ChamfersEndAtTheDistanceOnBothLinesOrAreRefused)
{
    struct Case {
        const char* name;
        SpCoord3 a0, a1, b0, b1, pickA, pickB;
        double distance;
        int result;
    };
    const Case cases[] = {
        {"crossing", {0, 5, 0}, {10, 5, 0}, {5, 0, 0}, {5, 10, 0}, {8, 5, 0}, {5, 8, 0}, 2, 0},
        {"corner at the ends", {0, 0, 0}, {10, 0, 0}, {0, 0, 0}, {0, 10, 0}, {5, 0, 0}, {0, 5, 0}, 1, 0},
        {"corner beyond the ends", {2, 0, 0}, {10, 0, 0}, {0, 2, 0}, {0, 10, 0}, {5, 0, 0}, {0, 5, 0}, 3, 0},
        {"acute", {0, 0, 0}, {10, 0, 0}, {0, 0, 0}, {10, 1, 0}, {5, 0, 0}, {5, 0.5, 0}, 2, 0},
        {"nearly parallel", {0, 0, 0}, {10, 0, 0}, {0, 0, 0}, {10, 1e-2, 0}, {5, 0, 0}, {5, 0, 0}, 2, 0},
        // 1e-4 rad apart, 10 long: within the line relation's parallel tolerance
        {"parallel to the kernel", {0, 0, 0}, {10, 0, 0}, {0, 0, 0}, {10, 1e-3, 0}, {5, 0, 0}, {5, 0, 0}, 2, -2},
        {"a line just long enough", {0, 0, 0}, {2.5, 0, 0}, {0, 0, 0}, {0, 10, 0}, {2, 0, 0}, {0, 5, 0}, 2, 0},
        {"a line too short", {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 10, 0}, {1, 0, 0}, {0, 5, 0}, 2, -3},
        {"one line twice", {0, 0, 0}, {10, 0, 0}, {0, 0, 0}, {10, 0, 0}, {3, 0, 0}, {7, 0, 0}, 1, -2},
        {"a line of no length", {0, 0, 0}, {10, 0, 0}, {3, 0, 0}, {3, 0, 0}, {5, 0, 0}, {3, 0, 0}, 1, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PmLine* a = held(new PmLine(c.a0, c.a1));
        PmLine* b = held(new PmLine(c.b0, c.b1));
        double distance = c.distance;
        auto* tool = held(new GtChamfer(a, b, &distance, c.pickA, c.pickB));
        tool->calculate();
        EXPECT_EQ(tool->getChamferResult(), c.result);
        if (tool->getChamferResult() == 0) {
            PmGeom* chamfer = tool->chooseChamfer();
            ASSERT_NE(chamfer, nullptr);
            const SpCoord3 corner = tool->getCorner();
            const SpCoord3 ends[2] = {chamfer->startP(), chamfer->endP()};
            const SpLine3 lines[2] = {SpLine3(c.a0, c.a1), SpLine3(c.b0, c.b1)};
            for (int i = 0; i < 2; ++i) {
                SCOPED_TRACE(i == 0 ? "first line" : "second line");
                EXPECT_NEAR(ends[i].distance(corner), c.distance, 1e-9);
                int status = 0;
                SpCoord3 foot;
                lines[i].getPointByParam(lines[i].parameter(ends[i], status), foot);
                EXPECT_LT(foot.distance(ends[i]), 1e-9); // on the line
                PmGeom* kept = tool->trimLine(i + 1);
                ASSERT_NE(kept, nullptr);
                kept->ref();
                // The piece kept runs from the chamfer's end away from the corner.
                const bool forward = kept->startP().distance(ends[i]) < 1e-9;
                EXPECT_LT((forward ? kept->startP() : kept->endP()).distance(ends[i]), 1e-9);
                const SpCoord3 far = forward ? kept->endP() : kept->startP();
                EXPECT_GT(far.distance(corner), c.distance);
                kept->unref();
            }
        }
        tool->unref();
        a->unref();
        b->unref();
    }
}
