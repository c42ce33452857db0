// Axis and box line composites and the auxiliary drawing holder.
#include "kernel/milling/KQDisplayLines.h"

#include "kernel/model/PmLine.h"
#include "kernel/model/PmList.h"
#include "kernel/model/tests/ObjectStream.h"
#include "kernel/values/SpBox.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The members' end points as (start, end) pairs of coordinates.
std::vector<SpLine3> lines(PmComposit* c)
{
    std::vector<SpLine3> out;
    // The list carries its own cursor, so walking it here moves the position for anyone else who
    // uses the same list.
    PmList* m = c->memberList();
    // top() already stands on the first member, so the loop reads before it advances. A missing or
    // empty list gives an empty vector.
    if (m && m->top())
        do {
            // EXPECT does not stop the function, so the null check below is still needed when a
            // member is not a line.
            auto* line = dynamic_cast<PmLine*>(m->item());
            EXPECT_NE(line, nullptr);
            if (line)
                out.push_back(line->lineData());
        } while (m->next());
    return out;
}

SpBox span(const std::vector<SpLine3>& ls)
{
    // Seeded from the first line so that the origin is not drawn into the box. at() throws on an
    // empty vector, so callers check the count first.
    SpBox box(ls.at(0).s, ls.at(0).e);
    for (const SpLine3& l : ls) {
        box.marge(l.s);
        box.marge(l.e);
    }
    return box;
}

} // namespace

// Members 0 to 2 are the axes, and a style adds four lines after them. The indices used below rely
// on that order.
TEST(AxisLines, StylesAddASquareOrADiamondAtAQuarterOfTheAxes)
{
    const double lengths[3] = {40, 40, 40};
    kqtest::Held<KQAxisLines> plain(new KQAxisLines(lengths, nullptr, 0));
    EXPECT_EQ(lines(plain.p).size(), 3u);

    kqtest::Held<KQAxisLines> square(new KQAxisLines(lengths, nullptr, KQAxisLines::kRectangle));
    const auto s = lines(square.p);
    ASSERT_EQ(s.size(), 7u);
    EXPECT_EQ(s[2].e.pz, 40);
    // Only the four added lines are measured; the axes reach 40 and would hide the size of the
    // mark.
    const std::vector<SpLine3> mark(s.begin() + 3, s.end());
    const SpBox box = span(mark);
    // A quarter of 40 is 10, so the square runs from -10 to 10 and lies in the plane z = 0.
    EXPECT_EQ(box.xmin(), -10);
    EXPECT_EQ(box.ymax(), 10);
    EXPECT_EQ(box.zmax(), 0);

    kqtest::Held<KQAxisLines> diamond(new KQAxisLines(lengths, nullptr, KQAxisLines::kDiamond));
    const auto d = lines(diamond.p);
    ASSERT_EQ(d.size(), 7u);
    // Each diamond line must start at the next corner, going from the x axis towards y.
    const double corners[4][2] = {{10, 0}, {0, 10}, {-10, 0}, {0, -10}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(d[3 + i].s.px, corners[i][0]);
        EXPECT_EQ(d[3 + i].s.py, corners[i][1]);
    }

    // The placement moves every member, and a transform keeps the matrix in step.
    double shift[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    kqtest::Held<KQAxisLines> placed(new KQAxisLines(lengths, shift, 0));
    EXPECT_EQ(lines(placed.p)[0].s.px, 5);
    // The same shift is applied a second time, so y becomes 6 + 6 = 12 and the z entry of the
    // matrix 7 + 7 = 14.
    SpMat44 more(shift);
    placed->transform(&more, 0);
    EXPECT_EQ(lines(placed.p)[0].s.py, 12);
    EXPECT_EQ(placed->matrix().m[3][2], 14);
}

TEST(CubicLines, TwelveEdgesOfTheBoxRebuiltWholeOnEachChange)
{
    // The position is the low corner: x runs from 1 to 1 + 10 = 11, y from 2 to 22 and z from 3 to
    // 8.
    const double size[3] = {10, 20, 5}, at[3] = {1, 2, 3};
    kqtest::Held<KQCubicLines> cube(new KQCubicLines(size, at));
    auto edges = lines(cube.p);
    ASSERT_EQ(edges.size(), 12u);
    SpBox box = span(edges);
    EXPECT_EQ(box.xmin(), 1);
    EXPECT_EQ(box.ymin(), 2);
    EXPECT_EQ(box.zmin(), 3);
    EXPECT_EQ(box.xmax(), 11);
    EXPECT_EQ(box.ymax(), 22);
    EXPECT_EQ(box.zmax(), 8);

    const double flat[3] = {10, 0, 5};
    EXPECT_EQ(cube->changeSizeAndPosition(flat, at), -1);
    // The refused change must leave the old edges in place, so y still ends at 22.
    EXPECT_EQ(span(lines(cube.p)).ymax(), 22);

    const double other[3] = {4, 4, -4};
    EXPECT_EQ(cube->changeSize(other), 0); // not checked: the box is built anyway
    edges = lines(cube.p);
    ASSERT_EQ(edges.size(), 12u);
    box = span(edges);
    // A negative size extends downwards from the position: 3 - 4 = -1.
    EXPECT_EQ(box.zmin(), -1);
    EXPECT_EQ(box.xmax(), 5);

    // With a zero size the constructor cannot report failure, so the composite exists but has no
    // members.
    kqtest::Held<KQCubicLines> empty(new KQCubicLines(flat, at));
    EXPECT_EQ(lines(empty.p).size(), 0u);
}

TEST(AuxDrawing, VisibilityPenSettingsAndHeldObjects)
{
    const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
    kqtest::Held<PmLine> base(new PmLine(a, b));
    kqtest::Held<PmLine> geom(new PmLine(a, b));
    kqtest::Held<KQAuxDrawing> aux(new KQAuxDrawing(base.p, geom.p));
    // One reference belongs to the test and one to the drawing.
    EXPECT_EQ(base->refCount(), 2);
    EXPECT_EQ(aux->IsVisible(), 1);
    // The setters return the value they replace, which also reveals the initial settings:
    // visibility 255, colour 6 and line width 1.
    EXPECT_EQ(aux->SetSystemVisible(0), 255);
    EXPECT_EQ(aux->IsVisible(), 0);
    EXPECT_EQ(aux->SetSystemVisible(1), 0);
    EXPECT_EQ(aux->IsVisible(), 1);
    EXPECT_EQ(aux->SetColor(3), 6);
    EXPECT_EQ(aux->SetLineWidth(2), 1);
    int v = 7;
    // The valid slots are 0 to 3; outside them nothing is written and the output keeps its 7.
    EXPECT_EQ(aux->SetAuxData(4, 1), -1);
    EXPECT_EQ(aux->GetAuxData(-1, v), -1);
    EXPECT_EQ(v, 7);
    EXPECT_EQ(aux->SetAuxData(3, 9), 0);
    {
        // A copy takes its own reference to the shared base, and its destructor gives that one
        // back at the end of the scope.
        KQAuxDrawing copy(*aux.p);
        EXPECT_EQ(base->refCount(), 3);
        EXPECT_EQ(copy.GetColor(), 3);
        EXPECT_EQ(copy.GetAuxData(3, v), 0);
        EXPECT_EQ(v, 9);
    }
    EXPECT_EQ(base->refCount(), 2);
    // The base is replaced by itself, so its count must stay at 2, while the null drops the
    // drawing's reference to the other line.
    aux->ReplaceObject(base.p, nullptr);
    EXPECT_EQ(base->refCount(), 2);
    EXPECT_EQ(geom->refCount(), 1);
}
