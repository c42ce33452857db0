// The height grid: area set-up, heights from trimmed and plain patches, and the grid file.
#include "kernel/model/PmList.h"
#include "kernel/surfaces/PmBezSurf.h"
#include "kernel/surfaces/PmOptSolid.h"
#include "kernel/surfaces/tests/TrimLoops.h"
#include "kernel/values/SpMat44.h"
#include "platform/LittleEndian.h"
#include "platform/ScratchFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace {

// Takes a reference that the destructor gives back, so the grid is released on every way out of a
// test, including the return a failed ASSERT makes.
struct Solid {
    Solid() : s(new PmOptSolid()) { s->ref(); }
    ~Solid() { s->unref(); }
    PmOptSolid* operator->() const { return s; }
    PmOptSolid* s;
};

TEST(PmOptSolid, AreaSetUp)
{
    Solid g;
    // Three whole pitches of 3 fit into 10 and one more cell is added, giving 4. The area grows to
    // whole cells, so its upper x, area()[3], becomes 4 * 3 = 12 and not the 10 passed in.
    ASSERT_EQ(g->setAreaByPitch(SpCoord3(0, 0, 0), SpCoord3(10, 10, 0), 3.0, 3.0, 0.1), 1);
    EXPECT_EQ(g->cellsX(), 4);
    EXPECT_EQ(g->cellsY(), 4);
    EXPECT_DOUBLE_EQ(g->area()[3], 12.0);
    // Corners given the other way round give the same area.
    ASSERT_EQ(g->setAreaByPitch(SpCoord3(10, 10, 0), SpCoord3(0, 0, 0), 3.0, 3.0, 0.1), 1);
    EXPECT_DOUBLE_EQ(g->area()[0], 0.0);
    EXPECT_DOUBLE_EQ(g->area()[4], 12.0);
    ASSERT_EQ(g->setAreaByPitch(SpCoord3(0, 10, 0), SpCoord3(10, 0, 0), 3.0, 3.0, 0.1), 1);
    EXPECT_DOUBLE_EQ(g->area()[1], 0.0);
    EXPECT_DOUBLE_EQ(g->area()[3], 12.0);

    // The 5000 cells asked for along x are capped at 2048. Along y the size is the extent divided
    // by one less than the count: 20 / (5 - 1) = 5.
    ASSERT_EQ(g->setAreaByCount(SpCoord3(0, 0, 0), SpCoord3(10, 20, 0), 5000, 5, 0.1), 1);
    EXPECT_EQ(g->cellsX(), 2048);
    EXPECT_EQ(g->cellsY(), 5);
    EXPECT_DOUBLE_EQ(g->cellSizeY(), 5.0);
    // One less than a count of 1 would mean dividing by zero; the size expected is the whole
    // extent of 10.
    ASSERT_EQ(g->setAreaByCount(SpCoord3(0, 0, 0), SpCoord3(10, 20, 0), 1, 1, 0.1), 1);
    EXPECT_DOUBLE_EQ(g->cellSizeX(), 10.0);
    // 1e9 / 1e-3 asks for 1e12 cells, more than a 32-bit int holds, and has to end at the same
    // cap.
    ASSERT_EQ(g->setAreaByPitch(SpCoord3(0, 0, 0), SpCoord3(1e9, 1, 0), 1e-3, 1.0, 0.1), 1);
    EXPECT_EQ(g->cellsX(), 2048);

    // Refused: nothing changes.
    const double inf = std::numeric_limits<double>::infinity();
    // A refused call returns 0. The 2048 checked at the end was left by the last accepted call, so
    // the order of these blocks matters.
    EXPECT_EQ(g->setAreaByPitch(SpCoord3(0, 0, 0), SpCoord3(10, 10, 0), 0.0, 1.0, 0.1), 0);
    EXPECT_EQ(g->setAreaByPitch(SpCoord3(0, 0, 0), SpCoord3(10, 10, 0), 1.0, NAN, 0.1), 0);
    EXPECT_EQ(g->setAreaByPitch(SpCoord3(0, 0, 0), SpCoord3(inf, 10, 0), 1.0, 1.0, 0.1), 0);
    EXPECT_EQ(g->setAreaByCount(SpCoord3(0, 0, 0), SpCoord3(10, 10, 0), 0, 3, 0.1), 0);
    EXPECT_EQ(g->cellsX(), 2048);
}

TEST(PmOptSolid, HeightsOfATrimmedPatchAndTheGridFile)
{
    // A flat 10 x 10 patch lifted to z 5 with a square hole over [4, 6]², and a plain one at z 2
    // over [0, 3]² in the second list, which keeps the lower height.
    auto* ring = new PmBezSurf(kqtest::flatPatch(10.0), kqtest::ringFace(0.4, 0.6));
    auto* first = new PmList();
    first->ref();
    first->append(ring);
    auto* low = new PmBezPatch(kqtest::flatPatch(3.0));
    // The patch itself goes down to z -3; the matrix handed to build then lifts both lists by 5,
    // which puts this patch at 2 and the ring at 5.
    SpMat44 down;
    down.createMoveMatrix(SpCoord3(0, 0, -3));
    low->transform(&down, 0);
    auto* second = new PmList();
    second->ref();
    second->append(low);
    SpMat44 up;
    up.createMoveMatrix(SpCoord3(0.05, 0.05, 5));

    Solid g;
    ASSERT_EQ(g->setAreaByPitch(SpCoord3(0, 0, 0), SpCoord3(11, 11, 0), 1.0, 1.0, 0.01), 1);
    g->build(&up, first, second, nullptr);
    ASSERT_EQ(g->cellsX(), 12);
    // Cells are stored row by row along x, so cell (8, 8) is entry 8 * 12 + 8 = 104. The literal
    // 12 relies on the cellsX() check above.
    auto at = [&](int ix, int iy) { return g->heights()[static_cast<std::size_t>(iy * 12 + ix)]; };
    auto marked = [&](int ix, int iy) { return g->cellMask()[static_cast<std::size_t>(iy * 12 + ix)] != 0; };
    EXPECT_FLOAT_EQ(at(8, 8), 5.0f);
    EXPECT_EQ(g->cellItems()[8 * 12 + 8], 0);
    EXPECT_FALSE(marked(5, 5));
    EXPECT_EQ(g->cellItems()[5 * 12 + 5], -1);
    EXPECT_FLOAT_EQ(at(1, 1), 2.0f);
    EXPECT_TRUE(marked(1, 1));
    EXPECT_FALSE(marked(11, 11));

    const auto dir =
        std::filesystem::temp_directory_path() / ("optsolid-" + std::to_string(platform::currentProcessId()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "grid.bin").string();
    g->useFloor(1, -50.0);
    ASSERT_EQ(g->buildFile(path.c_str(), &up, first, second, nullptr), 0);
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> b{std::istreambuf_iterator<char>(in), {}};
    // A header of 1024 bytes, then 144 four-byte heights, then 144 mask bytes: 1744 in all. The
    // mask therefore starts at 1024 + 576 = 1600.
    ASSERT_EQ(b.size(), 1024u + 144u * 4u + 144u);
    const struct {
        std::size_t at;
        std::int32_t word;
    } words[] = {{0, 2000}, {4, 1024}, {8, 12}, {12, 12}, {512, 35}, {516, 45}, {520, 50}, {524, 30}, {528, 0}};
    for (const auto& w : words)
        EXPECT_EQ(platform::loadI32(b.data() + w.at), w.word) << w.at;
    EXPECT_FLOAT_EQ(platform::loadFloat(b.data() + 16), 1.0f);
    EXPECT_FLOAT_EQ(platform::loadFloat(b.data() + 24), 0.5f);
    EXPECT_FLOAT_EQ(platform::loadFloat(b.data() + 32), -50.0f);
    EXPECT_FLOAT_EQ(platform::loadFloat(b.data() + 40), 5.0f);
    // The hole's cell got the floor, the mask says it was not covered.
    EXPECT_FLOAT_EQ(platform::loadFloat(b.data() + 1024 + 4 * (5 * 12 + 5)), -50.0f);
    EXPECT_EQ(b[1024 + 4 * 144 + 5 * 12 + 5], 0);
    EXPECT_NE(b[1024 + 4 * 144 + 8 * 12 + 8], 0);
    // buildFile leaves no heights in memory, so the checks through at() have to come before it.
    EXPECT_TRUE(g->heights().empty());

    // The directory "no" does not exist, so the file cannot be opened and the call answers -1.
    EXPECT_EQ(g->buildFile((dir / "no" / "grid.bin").string().c_str(), &up, first, nullptr, nullptr), -1);
    std::filesystem::remove_all(dir);
    first->unref();
    second->unref();
}

} // namespace
