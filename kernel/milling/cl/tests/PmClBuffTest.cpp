/*
 * Runs small CL byte streams through PmClBuff and compares what the reader delivers, first with
 * merging on, then after a rewind, then through its direction look-ahead. Each test builds its
 * records with Bytes, writes them to a file in a Folder and calls openCld before it reads. The
 * merging cases drain the buffer with readAll, which reduces the records to type and end point for
 * expectDelivered to compare.
 */
#include "kernel/milling/cl/PmClBuff.h"

#include "kernel/milling/cl/tests/ClBytes.h"

#include <gtest/gtest.h>

using cltest::asFloat;
using cltest::Bytes;

namespace {

struct Delivered {
    int type;
    float x, y, z;
};

// Stops after 100 reads, so a reader that never reports its end gives a failed comparison, not a
// hang. Coordinates are kept for 200 records; other types get zeros, so for them a comparison
// checks the type alone.
std::vector<Delivered> readAll(PmClBuff& buff)
{
    std::vector<Delivered> out;
    std::int32_t* rec = nullptr;
    for (int guard = 0; guard < 100 && buff.readBuff(&rec) > 0; ++guard) {
        if (rec[0] == 200)
            out.push_back({200, asFloat(rec[2]), asFloat(rec[3]), asFloat(rec[4])});
        else
            out.push_back({rec[0], 0, 0, 0});
    }
    return out;
}

void expectDelivered(const std::vector<Delivered>& got, const std::vector<Delivered>& want)
{
    // The sizes must agree before the loop, because one index runs through both vectors.
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].type, want[i].type);
        EXPECT_FLOAT_EQ(got[i].x, want[i].x);
        EXPECT_FLOAT_EQ(got[i].y, want[i].y);
        EXPECT_FLOAT_EQ(got[i].z, want[i].z);
    }
}

TEST(PmClBuff, MergesCollinearCuttingMovesOnly)
{
    cltest::Folder dir;
    // The moves to x = 1 and x = 2 lie on one line and arrive as a single move to (2,0,0); the
    // move to (2,1,0) turns off and stays separate.
    const Bytes square = Bytes().start(0, 0, 0).move(1, 1, 0, 0).move(1, 2, 0, 0).move(1, 2, 1, 0);
    struct Case {
        const char* what;
        Bytes bytes;
        std::vector<Delivered> want;
    };
    const Case cases[] = {
        {"corner splits the run",
         Bytes(square).end(),
         {{100, 0, 0, 0}, {200, 2, 0, 0}, {200, 2, 1, 0}, {900, 0, 0, 0}}},
        {"no end record still delivers the last move", square, {{100, 0, 0, 0}, {200, 2, 0, 0}, {200, 2, 1, 0}}},
        {"a comment ends the merge",
         Bytes().start(0, 0, 0).move(1, 1, 0, 0).comment("x").move(1, 2, 0, 0).end(),
         {{100, 0, 0, 0}, {200, 1, 0, 0}, {610, 0, 0, 0}, {200, 2, 0, 0}, {900, 0, 0, 0}}},
        {"rapids are never merged",
         Bytes().start(0, 0, 0).move(0, 1, 0, 0).move(0, 2, 0, 0).end(),
         {{100, 0, 0, 0}, {200, 1, 0, 0}, {200, 2, 0, 0}, {900, 0, 0, 0}}},
        {"a move of no length merges with nothing",
         Bytes().start(0, 0, 0).move(1, 1, 0, 0).move(1, 1, 0, 0).move(1, 2, 0, 0).end(),
         {{100, 0, 0, 0}, {200, 1, 0, 0}, {200, 1, 0, 0}, {200, 2, 0, 0}, {900, 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PmClBuff buff(dir.write("m.ycl", c.bytes.data).c_str());
        ASSERT_EQ(buff.openCld(1), 1);
        buff.setRureziion(1);
        expectDelivered(readAll(buff), c.want);
    }
}

TEST(PmClBuff, RewindSwitchesMergingOff)
{
    cltest::Folder dir;
    PmClBuff buff(dir.write("r.ycl", Bytes().start(0, 0, 0).move(1, 1, 0, 0).move(1, 2, 0, 0).end().data).c_str());
    ASSERT_EQ(buff.openCld(1), 1);
    buff.setRureziion(1);
    int v301 = 0, v302 = 0;
    // After getVersion the merge setting reads 0, so the following pass delivers both collinear
    // moves: start, two moves and end make 4 records, where merging would give 3.
    EXPECT_EQ(buff.getVersion(&v301, &v302, 0), 1);
    EXPECT_EQ(buff.rureziion(), 0);
    buff.rewindCld();
    EXPECT_EQ(readAll(buff).size(), 4u);
}

TEST(PmClBuff, LooksAheadForTheNextDirectionAndKeepsThePosition)
{
    cltest::Folder dir;
    const float end[3] = {0, 1, 0}, centre[3] = {0, 0, 0}, normal[3] = {0, 0, 1};
    PmClBuff buff(
        dir.write("v.ycl", Bytes().feed(100).arc(1, 0, end, centre, normal).move(1, 5, 5, 0).end().data).c_str());
    ASSERT_EQ(buff.openCld(1), 1);
    const float from[3] = {1, 0, 0};
    float dir3[3];
    // The feed record is passed over. The arc leaves (1,0,0) around the origin with its normal
    // along +Z, so its direction there is (0,1,0).
    EXPECT_EQ(buff.getNextVect(from, dir3), 1);
    EXPECT_FLOAT_EQ(dir3[0], 0.0f);
    EXPECT_FLOAT_EQ(dir3[1], 1.0f);
    EXPECT_EQ(buff.position(), 0);

    PmClBuff line(dir.write("l.ycl", Bytes().start(1, 1, 1).move(1, 4, 5, 1).data).c_str());
    ASSERT_EQ(line.openCld(1), 1);
    // The start record replaces the point passed in: (4,5,1) less (1,1,1) gives (3,4,0), which is
    // not scaled to unit length.
    EXPECT_EQ(line.getNextVect(from, dir3), 1);
    EXPECT_FLOAT_EQ(dir3[0], 3.0f);
    EXPECT_FLOAT_EQ(dir3[1], 4.0f);

    PmClBuff none(dir.write("n.ycl", Bytes().feed(1).end().move(1, 1, 1, 1).data).c_str());
    ASSERT_EQ(none.openCld(1), 1);
    // The end record stops the search, so the move behind it is not found.
    EXPECT_EQ(none.getNextVect(from, dir3), 0);
}

} // namespace
