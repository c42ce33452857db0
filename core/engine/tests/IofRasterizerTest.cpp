// Software Z-buffer rasteriser: coverage rules, the maximum rule, grid modes and the vertex
// store limit.
#include "core/engine/IofRasterizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct Frame {
    int w, h;
    std::vector<float> buf;
    Frame(int width, int height) : w(width), h(height), buf(static_cast<std::size_t>(width) * height, 0.0f) { }
    float at(int i, int j) const { return buf[static_cast<std::size_t>(j) * w + i]; }
};

void triangle(IofRasterizer& r, std::initializer_list<IofPoint3d> pts)
{
    r.Begin(IofRasterizer::POLYGON);
    for (const IofPoint3d& p : pts)
        r.Vertex(p);
    r.End();
}

} // namespace

TEST(IofRasterizerTest, TriangleOnDotsCoversThem)
{
    Frame f(10, 10);
    IofRasterizer r(1.0, 0, 0, 0, f.w, f.h, f.buf.data(), 0, 1);
    triangle(r, {{2, 2, 5}, {6, 2, 5}, {2, 6, 5}});
    EXPECT_EQ(f.at(2, 2), 5);
    EXPECT_EQ(f.at(6, 2), 5);
    EXPECT_EQ(f.at(2, 6), 5);
    EXPECT_EQ(f.at(4, 4), 5); // on the hypotenuse
    EXPECT_EQ(f.at(5, 5), 0);
    EXPECT_EQ(f.at(1, 2), 0);
    EXPECT_EQ(r.GetStatus(), IofRasterizer::OK);
}

TEST(IofRasterizerTest, HigherSurfaceWinsInEitherOrder)
{
    for (bool lowFirst : {true, false}) {
        Frame f(8, 8);
        IofRasterizer r(1.0, 0, 0, 0, f.w, f.h, f.buf.data(), 0, 1);
        auto low = [&] { triangle(r, {{0, 0, 1}, {7, 0, 1}, {0, 7, 1}}); };
        auto high = [&] { triangle(r, {{0, 0, 2}, {7, 0, 4}, {0, 7, 2}}); };
        if (lowFirst) {
            low();
            high();
        } else {
            high();
            low();
        }
        EXPECT_EQ(f.at(0, 0), 2);
        EXPECT_NEAR(f.at(1, 1), 2 + 2.0 / 7, 1e-5);
        EXPECT_NEAR(f.at(7, 0), 4, 1e-5);
    }
}

TEST(IofRasterizerTest, SpanEndTolerance)
{
    struct Case {
        double left;
        bool written;
    };
    // The span's left end lies just right of dot 3.
    for (const Case& c : {Case{3.00002, false}, Case{3.000005, true}}) {
        SCOPED_TRACE(c.left);
        Frame f(10, 4);
        IofRasterizer r(1.0, 0, 0, 0, f.w, f.h, f.buf.data(), 0, 1);
        r.Begin(IofRasterizer::POLYGON);
        r.Vertex(IofPoint3d{c.left, 0, 1});
        r.Vertex(IofPoint3d{8, 0, 1});
        r.Vertex(IofPoint3d{8, 3, 1});
        r.Vertex(IofPoint3d{c.left, 3, 1});
        r.End();
        EXPECT_EQ(f.at(3, 1) == 1, c.written);
        EXPECT_EQ(f.at(4, 1), 1);
    }
}

TEST(IofRasterizerTest, HorizontalEdgeAndFanMatchSingleTriangles)
{
    Frame a(12, 12);
    Frame b(12, 12);
    IofRasterizer ra(1.0, 0, 0, 0, a.w, a.h, a.buf.data(), 0, 1);
    IofRasterizer rb(1.0, 0, 0, 0, b.w, b.h, b.buf.data(), 0, 1);
    const IofPoint3d c{5.5, 5.5, 3};
    const IofPoint3d ring[] = {{1, 1, 1}, {10, 1, 2}, {10, 10, 1}, {1, 10, 2}, {1, 1, 1}};
    ra.Begin(IofRasterizer::TRIANGLE_FAN);
    ra.Vertex(c);
    for (const IofPoint3d& p : ring)
        ra.Vertex(p);
    ra.End();
    for (int i = 0; i + 1 < 5; ++i)
        triangle(rb, {c, ring[i], ring[i + 1]});
    EXPECT_EQ(a.buf, b.buf);
    EXPECT_GT(a.at(5, 1), 1.0f); // the bottom side (equal y) is filled between the others
}

TEST(IofRasterizerTest, GridModeOneWritesEveryThirdRow)
{
    Frame f(12, 12);
    IofRasterizer r(1.0, 0, 0, 0, f.w, f.h, f.buf.data(), 1, 3);
    r.Begin(IofRasterizer::POLYGON);
    r.Vertex(IofPoint3d{-1, -1, 7});
    r.Vertex(IofPoint3d{13, -1, 7});
    r.Vertex(IofPoint3d{13, 13, 7});
    r.Vertex(IofPoint3d{-1, 13, 7});
    r.End();
    std::vector<int> rows;
    for (int j = 0; j < f.h; ++j)
        if (f.at(5, j) == 7)
            rows.push_back(j);
    EXPECT_EQ(rows, (std::vector<int>{1, 4, 7, 10}));
}

TEST(IofRasterizerTest, VertexStoreLimit)
{
    Frame f(4, 4);
    IofRasterizer r(1.0, 0, 0, 0, f.w, f.h, f.buf.data(), 0, 1);
    r.Begin(IofRasterizer::QUAD_STRIP);
    for (int i = 0; i < IofRasterizer::kMaxVertices; ++i)
        r.Vertex(IofPoint3d{double(i % 2), double(i / 2) * 1e-4, 0});
    EXPECT_EQ(r.GetStatus(), IofRasterizer::OK);
    r.Vertex(IofPoint3d{0, 0, 0});
    EXPECT_EQ(r.GetStatus(), IofRasterizer::OVERFLOW);
    r.End();
    r.Begin(IofRasterizer::POLYGON);
    EXPECT_EQ(r.GetStatus(), IofRasterizer::OVERFLOW); // stays set
}

TEST(IofRasterizerTest, FarAndBrokenInputNeverWritesOutside)
{
    // Guard cells around the buffer catch any write outside it.
    std::vector<float> mem(6 * 6 + 200, -5.0f);
    float* buf = mem.data() + 100;
    std::fill(buf, buf + 36, 0.0f);
    IofRasterizer r(1.0, 0, 0, 0, 6, 6, buf, 3, 4);
    triangle(r, {{-1e30, -1e30, 9}, {1e30, -1e30, 9}, {0, 1e30, 9}});
    triangle(r, {{-100, -100, 9}, {100, -100, 9}, {0, 100, 9}});
    r.Begin(IofRasterizer::POLYGON);
    r.Vertex(IofPoint3d{std::nan(""), 0, 1});
    r.End();
    for (int k = 0; k < 100; ++k) {
        EXPECT_EQ(mem[k], -5.0f);
        EXPECT_EQ(mem[136 + k], -5.0f);
    }
    EXPECT_EQ(r.GetStatus(), IofRasterizer::OVERFLOW);
}

// A buffer of a few rows of the grid takes the dots that the whole buffer takes on those rows,
// to the last bit, writes nothing beside it, and tells when a shape reached other rows.
TEST(IofRasterizerTest, RowWindowTakesTheWholeBuffersDotsOnItsRows)
{
    for (int gridMode : {0, 1}) {
        SCOPED_TRACE(gridMode);
        Frame whole(12, 12);
        IofRasterizer all(0.7, -1.3, 2.1, 0, whole.w, whole.h, whole.buf.data(), gridMode, 2);
        constexpr int kFirst = 3, kRows = 5, kGuard = 24;
        std::vector<float> mem(static_cast<std::size_t>(kRows) * whole.w + 2 * kGuard, -5.0f);
        float* rows = mem.data() + kGuard;
        std::fill(rows, rows + kRows * whole.w, 0.0f);
        IofRasterizer part(0.7, -1.3, 2.1, 0, whole.w, whole.h, rows, gridMode, 2);
        part.SetRowWindow(kFirst, kRows);

        // Inside the window's rows only: nothing left out.
        for (IofRasterizer* r : {&all, &part})
            triangle(*r, {{0.1, 4.6, 1.3}, {5.2, 4.4, 2.9}, {2.3, 6.3, 1.7}});
        EXPECT_FALSE(part.Clipped());
        // A sloped triangle over every row.
        for (IofRasterizer* r : {&all, &part})
            triangle(*r, {{-0.4, 1.7, 0.5}, {7.9, 3.2, 4.25}, {1.9, 11.3, 2.75}});
        EXPECT_TRUE(part.Clipped());

        for (int j = 0; j < kRows; ++j)
            for (int i = 0; i < whole.w; ++i)
                EXPECT_EQ(rows[j * whole.w + i], whole.at(i, kFirst + j)) << i << ", " << j;
        for (int k = 0; k < kGuard; ++k) {
            EXPECT_EQ(mem[static_cast<std::size_t>(k)], -5.0f);
            EXPECT_EQ(mem[mem.size() - 1 - static_cast<std::size_t>(k)], -5.0f);
        }
        EXPECT_GT(whole.at(4, kFirst + 2), 0.0f); // the window's rows were drawn on
    }
}

// A window whose rows were never filled, with each row's span of written dots kept: inside a
// span every dot is the whole buffer's, to the last bit, the dots a span gains between two
// shapes among them; outside it the whole buffer has only the floor, and nothing is written there.
TEST(IofRasterizerTest, RowWindowBySpansWritesOnlyItsSpansAndTheFloorInThem)
{
    constexpr float kFloor = 0.25f, kUnset = -5.0f;
    for (int gridMode : {0, 3}) {
        SCOPED_TRACE(gridMode);
        Frame whole(16, 12);
        std::fill(whole.buf.begin(), whole.buf.end(), kFloor);
        IofRasterizer all(0.7, -1.3, 2.1, kFloor, whole.w, whole.h, whole.buf.data(), gridMode, 2);
        constexpr int kFirst = 2, kRows = 7;
        std::vector<float> rows(static_cast<std::size_t>(kRows) * whole.w, kUnset);
        std::vector<int> spans;
        for (int j = 0; j < kRows; ++j)
            spans.insert(spans.end(), {whole.w, -1});
        IofRasterizer part(0.7, -1.3, 2.1, kFloor, whole.w, whole.h, rows.data(), gridMode, 2);
        part.SetRowWindow(kFirst, kRows, spans.data());

        // On the right, then on the left of the same rows (the span grows to the left and takes
        // the dots between), then one reaching further right, and one under the floor.
        for (IofRasterizer* r : {&all, &part}) {
            triangle(*r, {{6.5, 4.0, 1.5}, {8.9, 4.2, 2.5}, {7.2, 6.2, 2.0}});
            triangle(*r, {{-0.9, 4.1, 1.0}, {1.2, 3.9, 1.75}, {0.2, 5.9, 1.25}});
            triangle(*r, {{7.0, 5.0, 3.0}, {9.3, 5.1, 0.5}, {8.0, 6.0, 1.0}});
            triangle(*r, {{2.0, 3.9, -1.0}, {4.0, 4.5, -2.0}, {3.0, 5.2, -1.5}});
        }
        EXPECT_FALSE(part.Clipped());
        int drawnRows = 0;
        for (int j = 0; j < kRows; ++j) {
            const int first = spans[2 * static_cast<std::size_t>(j)], last = spans[2 * static_cast<std::size_t>(j) + 1];
            drawnRows += first <= last;
            for (int i = 0; i < whole.w; ++i) {
                const float dot = rows[static_cast<std::size_t>(j) * whole.w + i];
                if (first <= i && i <= last)
                    EXPECT_EQ(dot, whole.at(i, kFirst + j)) << i << ", " << j;
                else {
                    EXPECT_EQ(dot, kUnset) << i << ", " << j;
                    EXPECT_EQ(whole.at(i, kFirst + j), kFloor) << i << ", " << j;
                }
            }
        }
        EXPECT_GT(drawnRows, 2);
        EXPECT_LT(drawnRows, kRows); // the window's first rows are left alone
    }
}
