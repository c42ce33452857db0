/*
 * Parses CL records in memory into segments, bounds and cutter data, then edits them and checks
 * the words a reader gets back. Parsed fills the file and runs calcBoundary, which builds the
 * segment list that the later calls work on. Edits through moveData and removeSeg reuse the words
 * of the old record or segment when the new data fit, and otherwise splice in a separate block
 * that readers follow. The helpers records and summary show the result in reading order, so a
 * splice is visible just by its block count. A last test damages each word in turn and runs the
 * parse and the reader over it.
 */
#include "kernel/milling/cl/PmClFile.h"

#include "kernel/milling/cl/PmCoord3.h"
#include "kernel/milling/cl/PmPath.h"
#include "kernel/milling/cl/PmSegment.h"
#include "kernel/milling/cl/tests/ClRecorder.h"
#include "kernel/model/PmArrowContour3d.h"
#include "kernel/model/PmList.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <limits>
#include <memory>

using cltest::asFloat;
using cltest::Bytes;

namespace {

struct Parsed {
    explicit Parsed(const Bytes& bytes) : file(new PmClFile("memory"))
    {
        file->ref();
        cltest::fill(*file, bytes);
        // EXPECT is used because the fatal ASSERT macros contain a return statement that a
        // constructor cannot have.
        EXPECT_EQ(file->calcBoundary(), 1);
    }
    ~Parsed() { file->unref(); }
    // Reads the list anew on each call. After removeSeg or another calcBoundary, call it again
    // instead of keeping an earlier vector.
    std::vector<PmSegment*> segments() const { return pmListItems<PmSegment>(file->getSegList()); }
    PmClFile* operator->() const { return file; }
    PmClFile* file;
};

// The records a reader delivers from the start, as words.
std::vector<std::vector<std::int32_t>> records(PmCld2& data)
{
    std::vector<std::vector<std::int32_t>> out;
    std::int32_t* rec = nullptr;
    // The reader keeps its position between calls, so it is rewound first to make repeated calls
    // give the same list.
    data.rewindCld();
    // The cap of 1000 records ends the loop even if damaged data keep the reader from reaching its
    // end. recordWords refers to the record just read and includes its leading type word.
    while (out.size() < 1000 && data.readCld(&rec) != 0)
        out.emplace_back(rec, rec + data.recordWords());
    return out;
}

// Turns expected bytes into words, so that a whole record can be compared with one delivered by
// the reader.
std::vector<std::int32_t> w(const Bytes& b)
{
    return cltest::words(b.data);
}

const float kUp[3] = {0, 0, 1};

TEST(PmClFile, ParsesSegmentsBoundsRangesAndTheCutter)
{
    const float arcEnd[3] = {20, 20, -2}, arcCentre[3] = {20, 15, -2};
    Parsed f(Bytes()
                 .version(12)
                 .zmode(1)
                 .comment("F DIAM=6.0,RADI=3.0")
                 .start(0, 0, 50)
                 .code(400)
                 .move(0, 10, 10, 50)
                 .feed(500)
                 .code(550)
                 .segment(1, -2.0f)
                 .move(1, 10, 10, -2)
                 .move(1, 20, 10, -2)
                 .arc(1, 0, arcEnd, arcCentre, kUp)
                 .segment(0, 0)
                 .move(1, 30, 20, -4)
                 .end());
    EXPECT_EQ(f->getClVer(), 12);
    EXPECT_EQ(f->getZMode(), 1);
    EXPECT_DOUBLE_EQ(f->getDiam(), 6.0);
    EXPECT_DOUBLE_EQ(f->getRadi(), 3.0);
    // One rapid, three lines and one arc make 5; feeds, codes and segment starts do not count.
    EXPECT_EQ(f->getCount(), 5);
    const auto segs = f.segments();
    ASSERT_EQ(segs.size(), 3u);
    // The rapid before the first start record opens a segment of its own.
    EXPECT_EQ(segs[0]->kind(), PmSegment::kImplicit);
    EXPECT_EQ(segs[0]->moveCount(), 1);
    EXPECT_DOUBLE_EQ(segs[0]->markerPoint().z(), 50.0);
    EXPECT_EQ(segs[1]->kind(), PmSegment::kLevel);
    EXPECT_FLOAT_EQ(segs[1]->level(), -2.0f);
    EXPECT_EQ(segs[1]->moveCount(), 3);
    EXPECT_EQ(segs[1]->clCode(), 550);
    EXPECT_FLOAT_EQ(segs[1]->feed(), 500.0f);
    // The start position is where the tool stood before the segment's first move, here the end of
    // the rapid at Z 50. The startPoint call below gives the end of that first move instead, at Z
    // -2.
    EXPECT_DOUBLE_EQ(segs[1]->startPosition()[2], 50.0);
    EXPECT_EQ(segs[2]->kind(), PmSegment::kNoLevel);
    EXPECT_EQ(segs[2]->moveCount(), 1);
    EXPECT_DOUBLE_EQ(f->getCutZmin(), -4.0);
    // The upper value is the height of the start and the rapid, so this range is not limited to
    // feed moves.
    EXPECT_DOUBLE_EQ(f->getCutZmax(), 50.0);
    // The one arc runs from (20,10) to (20,20) around (20,15), so the smallest and largest radius
    // are both 5.
    EXPECT_DOUBLE_EQ(f->getRmin(), 5.0);
    EXPECT_DOUBLE_EQ(f->getRmax(), 5.0);
    SpBox& box = f->getBoundary();
    // The zero comes from the start record; the moves themselves begin at x = 10.
    EXPECT_DOUBLE_EQ(box.xmin(), 0.0);
    EXPECT_DOUBLE_EQ(box.zmin(), -4.0);
    EXPECT_DOUBLE_EQ(box.xmax(), 30.0);
    EXPECT_DOUBLE_EQ(box.ymax(), 20.0);
    EXPECT_DOUBLE_EQ(box.zmax(), 50.0);
    EXPECT_EQ(f->boundaryValid(), 1);

    double p[3];
    EXPECT_EQ(f->startPoint(segs[1], p), 1);
    EXPECT_DOUBLE_EQ(p[2], -2.0);
    EXPECT_EQ(f->endPoint(segs[1], p), 1);
    EXPECT_DOUBLE_EQ(p[1], 20.0) << "the arc's end, before the next start record";

    // The copy has its own data and segments of the same shape.
    std::unique_ptr<PmClFile, void (*)(PmClFile*)> copy(static_cast<PmClFile*>(f->duplicate()), [](PmClFile* c) {
        // The copy is used without a reference being taken, so the deleter takes one and gives it
        // back, the same pairing that releases the other files here.
        c->ref();
        c->unref();
    });
    EXPECT_NE(copy->page(), f->page());
    EXPECT_EQ(pmListItems<PmSegment>(copy->getSegList()).size(), 3u);
    EXPECT_DOUBLE_EQ(copy->getRadi(), 3.0);
}

TEST(PmClFile, SegmentRulesOfOlderAndOddFiles)
{
    struct Case {
        const char* what;
        Bytes bytes;
        std::vector<int> kinds;
    };
    // The kinds are plain numbers: 3 for an implicit segment, 1 for one with a level, 0 for one
    // without. In the last case the segment record brings no level of its own, and the level is
    // taken from the next move, Z -7, past the feed record between them.
    const Case cases[] = {
        {"no start record: one implicit segment", Bytes().start(0, 0, 0).move(1, 1, 0, 0).move(1, 2, 0, 0).end(), {3}},
        {"version 9 splits at {630, 8, 4, 1}",
         Bytes().version(9).move(1, 1, 0, 0).i(630).i(8).i(4).i(1).move(1, 2, 0, 0).end(),
         {3, 0}},
        {"version 10 does not", Bytes().version(10).move(1, 1, 0, 0).i(630).i(8).i(4).i(1).move(1, 2, 0, 0).end(), {3}},
        {"level from the next move",
         Bytes().version(9).segment(0, 0).i(630).i(8).i(5).i(0).feed(1).move(1, 1, 1, -7).end(),
         {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Parsed f(c.bytes);
        std::vector<int> kinds;
        for (PmSegment* s : f.segments())
            kinds.push_back(s->kind());
        EXPECT_EQ(kinds, c.kinds);
    }
    // This and the check below pick their cases by index, so reordering the table means changing 3
    // and 0 as well.
    Parsed level(cases[3].bytes);
    EXPECT_FLOAT_EQ(level.segments()[0]->level(), -7.0f);
    Parsed implicit(cases[0].bytes);
    // The start record takes words 0 to 3, so the first move begins at word 4.
    EXPECT_EQ(implicit.segments()[0]->wordPosition(), 4) << "opened at its first move";
}

TEST(PmClFile, ClampsCoordinatesAndCanLeaveRapidsOutOfTheBox)
{
    // An x of 2000000 is cut to 1000000, and the file remembers that this happened.
    Parsed far(Bytes().start(0, 0, 0).move(1, 2000000, -3, 0).end());
    EXPECT_EQ(far->isClamped(), 1);
    EXPECT_DOUBLE_EQ(far->getBoundary().xmax(), 1000000.0);

    Parsed rapids(Bytes().start(5, 5, 5).move(0, 9, 9, 9).move(0, 7, 7, 7).end());
    PmAttr attr;
    attr.showFlags[0] = 0;
    // With rapids left out and no feed move, nothing enters the box and it stays at zero; not even
    // the start point at 5 counts.
    ASSERT_EQ(rapids->calcBoundary(attr), 1);
    EXPECT_DOUBLE_EQ(rapids->getBoundary().xmax(), 0.0);
    EXPECT_DOUBLE_EQ(rapids->getBoundary().xmin(), 0.0);
    // The rapid's end enters once a feed move starts there.
    Parsed then(Bytes().start(5, 5, 5).move(0, 9, 9, 9).move(1, 3, 3, 3).end());
    then->calcBoundary(attr);
    EXPECT_DOUBLE_EQ(then->getBoundary().xmax(), 9.0);
    EXPECT_EQ(then->recalcBoundary(attr), 1);
    EXPECT_DOUBLE_EQ(then->getBoundary().xmax(), 9.0);

    // A comment that names the diameter alone leaves the corner radius at 0.
    Parsed noRadius(Bytes().comment("F DIAM=4.5").end());
    EXPECT_DOUBLE_EQ(noRadius->getDiam(), 4.5);
    EXPECT_DOUBLE_EQ(noRadius->getRadi(), 0.0);
}

TEST(PmClFile, MovesAreBlankedMovedOrReplacedInPlace)
{
    const Bytes data = Bytes().start(0, 0, 0).move(1, 1, 0, 0).move(1, 2, 0, 0).end();
    // Builds a handle for the first move, which begins at word 4 after the four-word start record.
    // Its points stay at their defaults, so page and word position are what lead moveData to the
    // record. The caller gives the reference back with unref.
    auto pathAt = [](PmClFile* f) {
        auto* path = new PmPathLine(1, {}, {}, 0.0, f->page(), 4, 0, 0);
        path->ref();
        return path;
    };
    {
        Parsed f(data);
        PmPath* path = pathAt(f.file);
        // With no points the record is blanked: the reader steps over it, and the records around
        // it come through unchanged.
        EXPECT_EQ(f->moveData(path, 0, nullptr), 1);
        EXPECT_EQ(records(*f.file), (std::vector<std::vector<std::int32_t>>{
                                        w(Bytes().start(0, 0, 0)), w(Bytes().move(1, 2, 0, 0)), w(Bytes().end())}));
        path->unref();
    }
    {
        Parsed f(data);
        PmPath* path = pathAt(f.file);
        PmCoord3 a(SpCoord3(5, 5, 5)), b(SpCoord3(6, 6, 6)), c(SpCoord3(7, 7, 7));
        PmCoord3* one[1] = {&a};
        // One point fits the five words of the old move and overwrites them, so the word position
        // in path still holds for the next call.
        f->moveData(path, 1, one);
        EXPECT_EQ(records(*f.file)[1], w(Bytes().move(1, 5, 5, 5)));
        PmCoord3* three[3] = {&a, &b, &c};
        // Three moves need fifteen words where the old record has five, so they go into a block of
        // their own that the reader enters at this place.
        EXPECT_EQ(f->moveData(path, 3, three), 1);
        EXPECT_EQ(f->subListCount(), 1);
        EXPECT_EQ(records(*f.file),
                  (std::vector<std::vector<std::int32_t>>{w(Bytes().start(0, 0, 0)), w(Bytes().move(1, 5, 5, 5)),
                                                          w(Bytes().move(1, 6, 6, 6)), w(Bytes().move(1, 7, 7, 7)),
                                                          w(Bytes().move(1, 2, 0, 0)), w(Bytes().end())}));
        // The original words stay: 4 for the start, 5 for each of two moves and 1 for the end make
        // 15. The spliced moves add another 15.
        EXPECT_EQ(f->getDataSize(), 15 + 15);
        // The copy follows the splice into its own block.
        PmClFile* copy = static_cast<PmClFile*>(f->duplicate());
        copy->ref();
        EXPECT_EQ(records(*copy), records(*f.file));
        // Three spliced moves and the untouched one to (2,0,0).
        EXPECT_EQ(copy->getCount(), 4);
        copy->unref();
        path->unref();
    }
}

// Codes of the 630 records and the end points of the moves, in reading order.
std::string summary(PmCld2& data)
{
    std::string s;
    for (const auto& r : records(data)) {
        // A byte count of 4 marks a record with a single code. Segment starts and other 630
        // records have a different length and are left out.
        if (r[0] == 630 && r[1] == 4)
            s += "c" + std::to_string(r[2]) + " ";
        // An f stands for feed and an r for rapid. The coordinates are cut to integers, so the
        // test data need whole numbers. Feeds and arcs do not appear, so a match says nothing
        // about them.
        if (r[0] == 200)
            s += std::string(r[1] ? "f" : "r") + std::to_string(int(asFloat(r[2]))) + "," +
                 std::to_string(int(asFloat(r[3]))) + "," + std::to_string(int(asFloat(r[4]))) + " ";
    }
    return s;
}

TEST(PmClFile, DeletingSegmentsJoinsTheNeighbours)
{
    // Leaves the tool at (9,0,-1), the point from which links have to start when the segment after
    // it is removed.
    const Bytes head =
        Bytes().version(12).start(0, 0, 50).code(550).feed(100).segment(1, -1).move(1, 0, 0, -1).move(1, 9, 0, -1);
    struct Case {
        const char* what;
        Bytes bytes;
        // The index of the segment to remove. The field subBlocks further down is 0 when the
        // replacement fits the removed words, and 1 when it had to be spliced in.
        int remove;
        std::string after;
        int subBlocks;
    };
    // A closed segment returns to the point where its loop began. If that is also where the
    // previous one ended, nothing is needed; otherwise 520 travels at the old height and 510 goes
    // down, as from (9,0,-1) to (5,5,-1) to (5,5,-3). Those links take at least sixteen words, two
    // codes of three and two moves of five, too many for a segment with one move. The open segment
    // runs from (5,5) to (6,5), so the path rises at (9,0), crosses at Z 100 and comes down where
    // the removed segment ended.
    const Case cases[] = {
        {"closed middle segment at the same Z leaves nothing behind",
         Bytes(head).segment(1, -1).move(1, 5, 5, -1).move(1, 9, 0, -1).segment(1, -1).move(1, 1, 1, -1).end(), 1,
         "c550 f0,0,-1 f9,0,-1 f1,1,-1 ", 0},
        {"closed middle segment above the next one: two links",
         Bytes(head)
             .segment(1, -1)
             .code(400)
             .move(0, 5, 5, -1)
             .code(550)
             .move(1, 6, 5, -1)
             .move(1, 5, 5, -1)
             .code(460)
             .move(1, 5, 5, -3)
             .segment(1, -3)
             .move(1, 1, 1, -3)
             .end(),
         1, "c550 f0,0,-1 f9,0,-1 c520 f5,5,-1 c510 f5,5,-3 f1,1,-3 ", 0},
        {"closed middle segment with too little room: the links are spliced in",
         Bytes(head).segment(1, -1).move(1, 9, 0, -5).segment(1, -5).move(1, 1, 1, -5).end(), 1,
         "c550 f0,0,-1 f9,0,-1 c520 f9,0,-1 c510 f9,0,-5 f1,1,-5 ", 1},
        {"open middle segment escapes over the clearance height, spliced in",
         Bytes(head)
             .segment(1, -1)
             .code(400)
             .move(0, 5, 5, -1)
             .code(550)
             .move(1, 6, 5, -1)
             .segment(1, -5)
             .move(1, 1, 1, -5)
             .end(),
         1, "c550 f0,0,-1 f9,0,-1 c451 r9,0,100 c500 r6,5,100 c401 r6,5,-1 f1,1,-5 ", 1},
        {"the only segment goes up to the escape start",
         Bytes()
             .version(12)
             .start(0, 0, 50)
             .code(550)
             .segment(1, -1)
             .move(1, 0, 0, -1)
             .move(1, 9, 0, -1)
             .code(450)
             .move(0, 9, 0, 50)
             .end(),
         0, "c550 c450 r9,0,50 ", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Parsed f(c.bytes);
        const auto segs = f.segments();
        const int before = static_cast<int>(segs.size());
        // The vector was taken before the removal, so the new count is read from a fresh list
        // below.
        EXPECT_EQ(f->removeSeg(segs[static_cast<std::size_t>(c.remove)]), 1);
        EXPECT_EQ(f.segments().size(), static_cast<std::size_t>(before - 1));
        EXPECT_EQ(summary(*f.file), c.after);
        EXPECT_EQ(f->subListCount(), c.subBlocks);
        ASSERT_EQ(f->calcBoundary(), 1) << "the edited data parse again";
    }
}

TEST(PmClFile, DeletingTheFirstSegmentRebuildsTheApproach)
{
    Parsed f(Bytes()
                 .version(12)
                 .start(0, 0, 50)
                 .code(550)
                 .segment(1, -1)
                 .move(1, 0, 0, -1)
                 .move(1, 9, 0, -1)
                 .segment(1, -2)
                 .move(1, 3, 3, -2)
                 .end());
    const auto segs = f.segments();
    ASSERT_EQ(f->removeSeg(segs[0]), 1);
    // The new approach goes to the remaining segment's XY at the start height 50, then down to -2.
    // The old move to (3,3,-2) stays behind it, now without length.
    EXPECT_EQ(summary(*f.file), "c550 c400 r3,3,50 c401 r3,3,-2 f3,3,-2 ");
    ASSERT_EQ(f.segments().size(), 1u);
    EXPECT_EQ(f.segments()[0]->startPosition()[2], 50.0);

    // An implicit first segment holding the approach: its replacement takes a start record and
    // both approach feeds (travels 2 and 4), more than its words can hold.
    Parsed g(Bytes()
                 .version(12)
                 .start(0, 0, 50)
                 .code(401)
                 .move(0, 0, 0, 5)
                 .code(410)
                 .feed(200)
                 .move(1, 0, 0, 3)
                 .code(411)
                 .feed(100)
                 .move(1, 0, 0, -1)
                 .code(550)
                 .segment(1, -1)
                 .move(1, 9, 0, -1)
                 .segment(1, -2)
                 .move(1, 3, 3, -2)
                 .end());
    const auto gsegs = g.segments();
    ASSERT_EQ(gsegs.size(), 3u);
    ASSERT_EQ(g->removeSeg(gsegs[0]), 1);
    // The approach ends at Z -1 over (9,0). Working upwards, the travel of 4 puts the last feed's
    // start at 3, and the travel of 2 puts the first one's at 5, where the rapid stops. The
    // leading c401 stands before the first move, where the implicit segment opens, so it is not
    // part of the removed words.
    EXPECT_EQ(summary(*g.file), "c401 c400 r9,0,50 c401 r9,0,5 c410 f9,0,3 c411 f9,0,-1 f9,0,-1 f3,3,-2 ");
    EXPECT_EQ(g->subListCount(), 1);
    ASSERT_EQ(g->calcBoundary(), 1);
    EXPECT_EQ(g.segments().size(), 2u);
}

TEST(PmClFile, EscapeRecords)
{
    Parsed f(Bytes().code(460).feed(250).start(0, 0, 0).move(1, 0, 0, 4).end());
    // The feed move under 460 rises from Z 0 to Z 4, which gives the travel used below.
    ASSERT_DOUBLE_EQ(f->info().escapeTravel, 4.0);
    std::int32_t words[32] = {};
    const double p[3] = {1, 2, 3};
    // Writing begins at word 2, and the result is the index after the last word written. The feed
    // move rises by the travel, 3 + 4 = 7, and the rapid goes on to 20.
    EXPECT_EQ(f->setEscape(words, 2, p, 20.0), 2 + 19);
    EXPECT_EQ(std::vector<std::int32_t>(words + 2, words + 21),
              w(Bytes().code(460).feed(250).move(1, 1, 2, 7).code(451).move(0, 1, 2, 20)));
    // The target equals the height of p, so a three-word code and a five-word move remain.
    EXPECT_EQ(f->setEscape(words, 0, p, 3.0), 8) << "no escape feed move when already at that height";
}

// Every word of a valid path at the limits of its type: the parse, its bounds and segments end
// cleanly, whatever a damaged file holds.
TEST(PmClFile, EveryWordAtItsLimitsParsesCleanly)
{
    Bytes whole;
    whole.comment("F DIAM=6,RADI=3")
        .code(400)
        .start(0, 0, 10)
        .segment(1, 2)
        .move(0, 1, 1, 1)
        .arc(1, 0, std::array<float, 3>{3, 1, 1}.data(), std::array<float, 3>{2, 1, 1}.data(), kUp)
        .feed(500)
        .move(1, 4, 1, 1)
        .end();
    for (std::size_t at = 0; at + 4 <= whole.data.size(); at += 4) {
        for (const std::int32_t value :
             {std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min(), -1, 0}) {
            SCOPED_TRACE(testing::Message() << "word " << at / 4 << " = " << value);
            // Each round starts from an undamaged copy, so exactly one word differs from the valid
            // path.
            Bytes damaged = whole;
            std::memcpy(damaged.data.data() + at, &value, 4);
            // Parsed is not used here because it expects calcBoundary to return 1, which damaged
            // data need not give. For the same reason the result is dropped.
            PmClFile* file = new PmClFile("memory");
            file->ref();
            cltest::fill(*file, damaged);
            (void)file->calcBoundary();
            for (PmSegment* segment : pmListItems<PmSegment>(file->getSegList()))
                EXPECT_NE(segment, nullptr);
            (void)records(*file);
            file->unref();
        }
    }
}

} // namespace
