// Milling-area loops from a work area and a milling area.
#include "core/engine/contour/MillingArea.h"

#include "core/engine/contour/ContourGeometry.h"
#include "core/engine/contour/tests/ContourTestShapes.h"

#include <gtest/gtest.h>

namespace contour {
namespace {

using test::Polygon;
using test::Rect;
using test::Shape;

std::unique_ptr<ElemList> ListOf(const Shape& s)
{
    auto list = NewElemList(0);
    for (const ContElem& e : s.elems)
        AddElem(*list, e, 1);
    return list;
}

double ListArea(const ElemList& l)
{
    return -GetElemListArea(l);
}

TEST(MillingArea, AreaLoopsTable)
{
    const MillingAreaParams tool{6.0, 3.0, 0.0};
    struct Case {
        const char* name;
        Shape work, milling;
        int status;
        int loops;
        double area;
        std::vector<int> tags; // expected tags of loop 0 (empty: not checked)
    };
    const Case cases[] = {
        // Coinciding boundaries (the milling one split at a point): the cleaned work area.
        {"identical", Rect(0, 0, 10, 5), Polygon({{0, 0}, {5, 0}, {10, 0}, {10, 5}, {0, 5}}), 0, 1, 50.0, {0, 0, 0, 0}},
        {"milling area widened by 2", Rect(0, 0, 10, 5), Rect(-2, -2, 12, 7), 0, 1, 50.0, {0, 0, 0, 0}},
        {"milling area inside", Rect(0, 0, 10, 5), Rect(2, 1, 4, 3), 0, 1, 4.0, {1, 1, 1, 1}},
        {"clockwise work area", Rect(0, 0, 10, 5, /*cw=*/true), Rect(-2, -2, 12, 7), 0, 1, 50.0, {}},
        // Milling area over the right half: starts at its first milling-area stretch.
        {"crossing", Rect(0, 0, 10, 5), Rect(5, -1, 12, 6), 0, 1, 25.0, {1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto out = NewElemListSet(0);
        ASSERT_EQ(CreateMillingAreaLists(tool, *ListOf(c.work), *ListOf(c.milling), *out), c.status);
        ASSERT_EQ(out->count, c.loops);
        const ElemList& l = *out->lists[0];
        EXPECT_NEAR(ListArea(l), c.area, 1e-9); // positive: counter-clockwise
        if (!c.tags.empty()) {
            EXPECT_EQ(std::vector<int>(l.tags.begin(), l.tags.begin() + l.count), c.tags);
        }
        EXPECT_EQ(l.capacity, 4 * (c.work.n() + c.milling.n()));
    }
}

TEST(MillingArea, RefusesSmallToolsAndEmptyLists)
{
    auto out = NewElemListSet(0);
    auto work = ListOf(Rect(0, 0, 10, 5));
    EXPECT_EQ(CreateMillingAreaLists({0.001, 0.0005, 0.0}, *work, *work, *out), -20);
    EXPECT_EQ(CreateMillingAreaLists({6.0, 3.0, 0.0}, *NewElemList(0), *work, *out), -10);
    EXPECT_EQ(out->count, 0);
    Contour a, b;
    MultiLoop loops;
    EXPECT_EQ(CreateAreaConts({6.0, 0.001, 0.0}, a, b, loops), -10);
}

TEST(MillingArea, TidyJoinsRunsAndStartsAtTheMillingStretch)
{
    // A rectangle whose work-area bottom came in two collinear pieces.
    Shape s = Polygon({{0, 0}, {4, 0}, {10, 0}, {10, 5}, {0, 5}});
    const int tags[] = {0, 0, 1, 1, 0};
    Contour out;
    std::vector<int> outTags;
    ASSERT_EQ(TidyAreaCont({6.0, 3.0, 0.0}, 5, s.kinds.data(), s.elems.data(), tags, out, outTags), 0);
    EXPECT_EQ(outTags, (std::vector<int>{1, 1, 0, 0}));
    EXPECT_EQ(out.elems[3].p1().x, 10.0); // left and the two bottom pieces: top, right stay
}

} // namespace
} // namespace contour
