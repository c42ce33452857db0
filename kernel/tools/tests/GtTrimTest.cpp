// Curve trimming: dividing at a crossing, extending to a crossing beyond the end, refusing
// closed curves, trimming between two boundaries, and choosing pieces by direction.
#include "kernel/model/PmArc.h"
#include "kernel/model/PmCircle.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmList.h"
#include "kernel/tools/GtTrim.h"
#include "kernel/tools/tests/HeldFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

TEST(GtTrim, OneBoundaryDividesExtendsOrRefuses)
{
    auto curve = line(0, 0, 10, 0);
    auto inside = line(4, -5, 4, 5);
    auto beyond = line(14, -5, 14, 5);
    Held<PmCircle> circle(new PmCircle(SpCoord3(0, 0, 0), 3.0, SpCoord3(0, 0, 1)));

    { // crossing inside: two pieces meeting there
        Held<GtTrim> t(new GtTrim(curve.get(), inside.get(), nullptr));
        t->setPickPoints(SpCoord3(1, 0, 0), SpCoord3(4, 0, 0));
        ASSERT_EQ(t->trimCurve(), 1);
        const auto pieces = pmListItems<PmGeom>(t->pieces());
        ASSERT_EQ(pieces.size(), 2u);
        expectPoint(pieces[0]->startP(), 0, 0);
        expectPoint(pieces[0]->endP(), 4, 0);
        expectPoint(pieces[1]->startP(), 4, 0);
        expectPoint(pieces[1]->endP(), 10, 0);
    }
    { // crossing on the extension: the line runs on to it, the far end kept
        Held<GtTrim> t(new GtTrim(curve.get(), beyond.get(), nullptr));
        t->setPickPoints(SpCoord3(1, 0, 0), SpCoord3(14, 0, 0));
        ASSERT_EQ(t->doit(), 2);
        const auto pieces = pmListItems<PmGeom>(t->pieces());
        ASSERT_EQ(pieces.size(), 1u);
        expectPoint(pieces[0]->startP(), 0, 0);
        expectPoint(pieces[0]->endP(), 14, 0);
    }
    { // a closed curve is not cut at one crossing
        Held<GtTrim> u(new GtTrim(circle.get(), curve.get(), nullptr));
        u->setPickPoints(SpCoord3(0, 3, 0), SpCoord3(3, 0, 0));
        EXPECT_EQ(u->trimCurve(), 0);
        EXPECT_EQ(u->pieces(), nullptr);
    }
    { // no crossing at all (parallel boundary)
        auto parallel = line(0, 2, 10, 2);
        Held<GtTrim> t(new GtTrim(curve.get(), parallel.get(), nullptr));
        EXPECT_EQ(t->getTrimResult(), -1);
        EXPECT_EQ(t->trimCurve(), 0);
    }
}

TEST(GtTrim, TwoBoundariesTrimBetweenInParameterOrder)
{
    auto curve = line(0, 0, 10, 0);
    auto at2 = line(2, -5, 2, 5);
    auto at7 = line(7, -5, 7, 5);
    for (bool swapped : {false, true}) {
        PmGeom* b1 = swapped ? at7.get() : at2.get();
        PmGeom* b2 = swapped ? at2.get() : at7.get();
        Held<GtTrim> t(new GtTrim(curve.get(), b1, b2));
        t->setPickPoints(SpCoord3(5, 0, 0), b1->startP(), b2->startP());
        ASSERT_EQ(t->trimCurve(), 1) << swapped;
        EXPECT_EQ(t->crossingCount(), 2);
        expectPoint(t->crossPoint(0), swapped ? 7 : 2, 0);
        // The line keeps the pieces between and beyond the crossings, in order along it.
        const auto pieces = pmListItems<PmGeom>(t->pieces());
        ASSERT_EQ(pieces.size(), 3u);
        expectPoint(pieces[1]->startP(), 2, 0);
        expectPoint(pieces[1]->endP(), 7, 0);
    }
    // Boundaries meeting the curve within 1e-6 of each other count as one crossing.
    auto near2 = line(2 + 5e-7, -5, 2 + 5e-7, 5);
    Held<GtTrim> t(new GtTrim(curve.get(), at2.get(), near2.get()));
    t->setPickPoints(SpCoord3(5, 0, 0), SpCoord3(2, 0, 0), SpCoord3(2, 0, 0));
    EXPECT_EQ(t->trimCurve(), 1);
    EXPECT_EQ(t->crossingCount(), 1);
    EXPECT_EQ(pmListItems<PmGeom>(t->pieces()).size(), 2u);
    // Forced to trim at both ends with only one boundary: the trim at that crossing.
    Held<GtTrim> forced(new GtTrim(curve.get(), at7.get(), nullptr));
    forced->setTrimBoth(1);
    forced->setPickPoints(SpCoord3(1, 0, 0), SpCoord3(7, 0, 0));
    EXPECT_EQ(forced->trimCurve(), 1);
    EXPECT_EQ(pmListItems<PmGeom>(forced->pieces()).size(), 2u);
}

// One-boundary trims on degenerate cutters, judged by what a trim must give: pieces (result 1)
// that are real, run end to end along the curve and add up to it, cut at a point on both the
// curve and the cutter; or an extension (2) to a point on the cutter; or nothing (0). Cutters
// that touch (a tangent line, a tangent circle), lie along the curve, or cross it at its ends.
TEST(GtTrim, TrimsOnTouchingAndCoincidentCuttersKeepTheCurve)
{
    const SpCoord3 up(0, 0, 1);
    struct Case {
        const char* name;
        std::function<PmGeom*()> curve, cutter;
        SpCoord3 pickCurve, pickCutter;
    };
    const auto segment = [](double x0, double y0, double x1, double y1) {
        return [=] { return static_cast<PmGeom*>(new PmLine(SpCoord3(x0, y0, 0), SpCoord3(x1, y1, 0))); };
    };
    const auto arc = [&](double cx, double cy, double r, double s, double e) {
        return [=] { return static_cast<PmGeom*>(new PmArc(SpCoord3(cx, cy, 0), r, up, s, e)); };
    };
    const auto circle = [&](double cx, double cy, double r) {
        return [=] { return static_cast<PmGeom*>(new PmCircle(SpCoord3(cx, cy, 0), r, up)); };
    };
    const Case cases[] = {
        {"line across", segment(0, 0, 10, 0), segment(4, -5, 4, 5), {1, 0, 0}, {4, 0, 0}},
        {"cutter through the start", segment(0, 0, 10, 0), segment(0, -5, 0, 5), {5, 0, 0}, {0, 0, 0}},
        {"cutter through the end", segment(0, 0, 10, 0), segment(10, -5, 10, 5), {5, 0, 0}, {10, 0, 0}},
        {"cutter ending on the line", segment(0, 0, 10, 0), segment(4, 0, 4, 5), {1, 0, 0}, {4, 0, 0}},
        {"cutter along the line", segment(0, 0, 10, 0), segment(2, 0, 7, 0), {1, 0, 0}, {4, 0, 0}},
        {"cutter on the line's carrier", segment(0, 0, 10, 0), segment(12, 0, 15, 0), {1, 0, 0}, {13, 0, 0}},
        {"line tangent to the arc", arc(0, 0, 2, 0, 3), segment(-5, 2, 5, 2), {2, 0, 0}, {0, 2, 0}},
        {"arc touching the line", segment(-5, 0, 5, 0), arc(1, 2, 2, 3.5, 6), {-4, 0, 0}, {1, 0, 0}},
        {"circle inside touching the arc", arc(0, 0, 3, 0, 3), circle(1, 0, 2), {0, 3, 0}, {3, 0, 0}},
        {"arc on the arc's circle", arc(0, 0, 2, 0, 3), arc(0, 0, 2, 1, 2), {2, 0, 0}, {0, 2, 0}},
        {"a line of no length", segment(3, 3, 3, 3), segment(3, 0, 3, 5), {3, 3, 0}, {3, 3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Held<PmGeom> curve(c.curve()), cutter(c.cutter());
        Held<GtTrim> t(new GtTrim(curve.get(), cutter.get(), nullptr));
        t->setPickPoints(c.pickCurve, c.pickCutter);
        const int result = t->trimCurve();
        ASSERT_TRUE(result == 0 || result == 1 || result == 2) << result;
        const auto pieces = pmListItems<PmGeom>(t->pieces());
        if (result == 0) {
            EXPECT_TRUE(pieces.empty());
            continue;
        }
        ASSERT_FALSE(pieces.empty()) << "result " << result << " with no piece";
        const SpCoord3 at = t->crossPoint(0);
        SpCoord3 onCutter = at;
        EXPECT_EQ(cutter->isOnEntity(onCutter), 1);
        for (PmGeom* piece : pieces)
            EXPECT_GT(piece->length(), 1e-6);
        if (result == 1) {
            SpCoord3 onCurve = at;
            EXPECT_EQ(curve->isOnEntity(onCurve), 1);
            double sum = 0.0;
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                sum += pieces[i]->length();
                if (i > 0) {
                    EXPECT_LT(pieces[i]->startP().distance(pieces[i - 1]->endP()), 1e-9);
                }
            }
            EXPECT_NEAR(sum, curve->length(), 1e-9);
            EXPECT_LT(pieces.front()->startP().distance(curve->startP()), 1e-9);
            EXPECT_LT(pieces.back()->endP().distance(curve->endP()), 1e-9);
        } else {
            ASSERT_EQ(pieces.size(), 1u);
            const bool toEnd = pieces[0]->endP().distance(at) < 1e-9;
            EXPECT_LT((toEnd ? pieces[0]->endP() : pieces[0]->startP()).distance(at), 1e-9);
        }
    }
}

TEST(GtTrimFillet, PiecesChosenByBoundaryOrDirection)
{
    auto curve = line(0, 0, 10, 0);
    { // an arc ending tangentially on the line at x = 4, running on in +x
        const double centre[3] = {4, 2, 0}, normal[3] = {0, 0, 1}, xaxis[3] = {1, 0, 0};
        Held<PmArc> arc(new PmArc(centre, 2.0, normal, xaxis, M_PI, 1.5 * M_PI));
        expectPoint(arc->endP(), 4, 0);
        Held<GtTrimFillet> t(new GtTrimFillet(curve.get(), arc.get(), nullptr));
        t->setPickPoints(SpCoord3(1, 0, 0), SpCoord3(4, 0, 0));
        PmGeom* piece = t->pieceAlongBoundary();
        ASSERT_NE(piece, nullptr);
        expectPoint(piece->startP(), 4, 0);
        expectPoint(piece->endP(), 10, 0);
        expectPoint(t->referenceDirection(), 1, 0);
    }
    { // a boundary crossing at an angle continues neither piece
        auto slanted = line(2, -2, 6, 2);
        Held<GtTrimFillet> t(new GtTrimFillet(curve.get(), slanted.get(), nullptr));
        t->setPickPoints(SpCoord3(1, 0, 0), SpCoord3(4, 0, 0));
        EXPECT_EQ(t->pieceAlongBoundary(), nullptr);
    }
    auto upright = line(4, -4, 4, 4);
    struct Case {
        double angle; // of the direction against +x
        bool found;
    };
    const double q = M_PI / 4;
    for (const Case& c : {Case{0.2, true}, Case{q - 1e-9, true}, Case{q + 1e-9, false}, Case{M_PI / 2, false},
                          Case{M_PI - 0.2, true}}) {
        Held<GtTrimFillet> t(new GtTrimFillet(curve.get(), upright.get(), nullptr));
        t->setPickPoints(SpCoord3(1, 0, 0), SpCoord3(4, 0, 0));
        PmGeom* piece = t->pieceAlongDirection(SpCoord3(std::cos(c.angle), std::sin(c.angle), 0));
        ASSERT_EQ(piece != nullptr, c.found) << c.angle;
        // The piece leaving the crossing towards +x ends at 10, the other one starts at 0.
        if (piece != nullptr)
            expectPoint(c.angle < M_PI / 2 ? piece->endP() : piece->startP(), c.angle < M_PI / 2 ? 10 : 0, 0);
    }
    // Exactly 45 degrees (the unit diagonal) is outside the strict cone.
    SpCoord3 diagonal(1, 1, 0);
    diagonal.unit();
    Held<GtTrimFillet> t(new GtTrimFillet(curve.get(), upright.get(), nullptr));
    t->setPickPoints(SpCoord3(1, 0, 0), SpCoord3(4, 0, 0));
    EXPECT_EQ(t->pieceAlongDirection(diagonal), nullptr);
}
