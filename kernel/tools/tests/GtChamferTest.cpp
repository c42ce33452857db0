// The chamfer of two lines: its failures, the choice among the candidates by the picks and the
// lines trimmed back to the chosen chamfer.
#include "kernel/model/PmArc.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmList.h"
#include "kernel/tools/GtChamfer.h"
#include "kernel/tools/tests/ToolFixtures.h"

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
