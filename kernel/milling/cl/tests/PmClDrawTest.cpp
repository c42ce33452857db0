/*
 * Parses CL records held in memory, then draws or picks them and checks the elements that come
 * out. Parsed fills a PmClFile and runs calcBoundary, which has to come before drawData2 or
 * pickData2 here. Drawing goes to a Recorder, which logs kinds, colours, modes and flushes in
 * order; picking fills the list in Results with path objects. In the kinds string L is a line, A
 * an arc, B a spline and M a marker.
 */
#include "kernel/milling/cl/PmClFile.h"

#include "kernel/milling/cl/PmPath.h"
#include "kernel/milling/cl/PmSegment.h"
#include "kernel/milling/cl/tests/ClRecorder.h"
#include "kernel/model/PmArrowContour3d.h"
#include "kernel/model/PmList.h"

#include <gtest/gtest.h>

using cltest::Bytes;
using cltest::Recorder;

namespace {

// Holds one reference to the file from construction to destruction, so words, segments and page
// pointers taken from it are to be used while this object lives.
struct Parsed {
    explicit Parsed(const Bytes& bytes) : file(new PmClFile("memory"))
    {
        file->ref();
        cltest::fill(*file, bytes);
        file->calcBoundary();
    }
    ~Parsed() { file->unref(); }
    PmClFile* operator->() const { return file; }
    PmClFile* file;
};

// The member initializer of list runs before the constructor body, so ref() finds the new list
// although the member is declared last.
struct Results {
    Results() { list->ref(); }
    ~Results() { list->unref(); }
    std::vector<PmObject*> items() const { return pmListItems<PmObject>(list); }
    PmList* list = new PmList;
};

// Used where a test compares the exact kinds or hits, which markers would otherwise add to.
PmAttr quietAttr()
{
    PmAttr attr;
    attr.showFlags[1] = 0; // no markers
    return attr;
}

// A single cubic span through (0,0,0), (1,1,0), (2,1,0), (3,0,0) as a spline record.
Bytes& spline(Bytes& b)
{
    // The second word is the byte count after the first two words: six integers (24), twelve
    // doubles (96) and four points of three doubles (96) make 216. Adding or removing a value
    // means changing it too.
    b.i(240).i(216).i(3).i(3).i(0).i(0).i(0).i(0);
    for (int i = 4; i < 16; ++i)
        b.d(i == 8 ? 1.0 : 0.0);
    const double cp[4][3] = {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}};
    for (const auto& p : cp)
        b.d(p[0]).d(p[1]).d(p[2]);
    return b;
}

TEST(PmClDraw, SegmentColoursRunToThirtyOneThenWrapToFour)
{
    Bytes b;
    b.code(550);
    for (int i = 0; i < 40; ++i)
        b.segment(0, 0).move(1, float(i), 0, 0);
    Parsed f(b.end());
    PmAttr attr = quietAttr();
    attr.colorMode = 1;
    Recorder canvas;
    EXPECT_EQ(f->drawData2(&canvas, attr, 0), 1);
    // Forty segments use colours 1 to 31 once, then the 32nd goes back to 4, not 1, and the 40th
    // gets 12.
    std::vector<int> want;
    for (int i = 1; i <= 31; ++i)
        want.push_back(i);
    for (int i = 4; i <= 12; ++i)
        want.push_back(i);
    EXPECT_EQ(canvas.colours, want);
    EXPECT_EQ(canvas.paintModes, std::vector<int>{1});
    EXPECT_EQ(canvas.flushes, 0) << "batch drawing flushes nothing per element";
}

TEST(PmClDraw, LargeFilesShowTheirBoxUnlessDrawnInFull)
{
    Parsed f(Bytes().code(550).segment(0, 0).move(1, 1, 2, 3).move(1, 4, 0, 0).move(1, 0, 0, 0).end());
    PmAttr attr = quietAttr();
    // Three moves exceed the limit of 2, so the twelve edges of the bounding box are drawn in
    // colour 7. The last argument of 1 overrides the limit and brings back the three lines.
    attr.drawLimit = 2;
    Recorder box;
    f->drawData2(&box, attr, 0);
    EXPECT_EQ(box.kinds(), std::string(12, 'L'));
    EXPECT_EQ(box.colours, std::vector<int>{7});
    Recorder all;
    f->drawData2(&all, attr, 1);
    EXPECT_EQ(all.kinds(), "LLL");
}

TEST(PmClDraw, CodesAndFlagsChooseWhatIsDrawnAndInWhichColour)
{
    const float arcEnd[3] = {2, 0, 0}, centre[3] = {1, 0, 0}, up[3] = {0, 0, 1};
    Parsed f(Bytes()
                 .start(0, 0, 0)
                 .code(400)
                 .move(0, 0, 0, 5)
                 .code(410)
                 .move(1, 0, 0, 0)
                 .arc(1, 0, arcEnd, centre, up)
                 .code(550)
                 .move(0, 3, 0, 0)
                 .move(1, 4, 0, 0)
                 .end());
    PmAttr attr = quietAttr();
    attr.showFlags[0] = 0; // rapid moves hidden
    attr.showFlags[2] = 0; // link feed moves hidden
    attr.solidLine = 0;    // flush after each element
    attr.codeColor400 = 3;
    attr.fixedColor = 2;
    Recorder canvas;
    f->drawData2(&canvas, attr, 1);
    // The approach rapid and feed go; the approach arc comes in the approach colour; a rapid
    // under cutting keeps the canvas colour (3), the cut gets the fixed colour.
    ASSERT_EQ(canvas.kinds(), "ALL");
    EXPECT_EQ(canvas.drawn[0].colour, 3);
    EXPECT_EQ(canvas.drawn[1].colour, 3);
    EXPECT_EQ(canvas.drawn[1].style, 2);
    EXPECT_EQ(canvas.drawn[2].colour, 2);
    EXPECT_EQ(canvas.drawn[2].style, 1);
    EXPECT_EQ(canvas.flushes, 3);
    EXPECT_EQ(canvas.paintModes, std::vector<int>{3});

    // Picking treats rapids differently from drawing: a rapid under 550 was drawn above with the
    // same flags, but is not hit here. The point x = 9 lies on the rapid and 1 unit before the
    // feed line that starts at 10, so the feed line is the single result.
    Parsed rapid(Bytes().code(550).start(0, 0, 0).move(0, 10, 0, 0).move(1, 20, 0, 0).end());
    Results picked;
    EXPECT_EQ(rapid->pickData2(&canvas, 9, 0, attr, picked.list), 1);
    ASSERT_EQ(picked.items().size(), 1u) << "hidden rapids are not picked";
    EXPECT_EQ(static_cast<PmPathLine*>(picked.items()[0])->moveFlag(), 1);
}

TEST(PmClDraw, SplinesAndMarkersAreDrawnWhereTheyLie)
{
    Bytes b;
    b.code(550).segment(1, 0).start(0, 0, 0);
    spline(b).move(1, 3, 5, 0).end();
    Parsed f(b);
    PmAttr attr;
    attr.showLabels = 1; // end marks
    Recorder canvas;
    f->drawData2(&canvas, attr, 1);
    // The start marker comes first and the end mark last, with the spline and the line between
    // them in record order.
    ASSERT_EQ(canvas.kinds(), "MBLM");
    EXPECT_DOUBLE_EQ(canvas.drawn[1].to.x(), 3.0);
    EXPECT_DOUBLE_EQ(canvas.drawn[2].from.x(), 3.0) << "the line starts at the spline's last control point";
    EXPECT_DOUBLE_EQ(canvas.drawn[2].from.y(), 0.0);
    EXPECT_EQ(canvas.drawModes, (std::vector<int>{3, 4}));
}

TEST(PmClPick, LineEndsAreHitWithinFiveScreenUnits)
{
    struct Case {
        float endX;
        std::size_t hits;
    };
    // Identity view: model x is the screen x. The pick point is 4.5 or 5.5 past the end.
    for (const Case c : {Case{100.5f, 1}, Case{99.5f, 0}}) {
        SCOPED_TRACE(c.endX);
        Parsed f(Bytes().code(550).start(0, 0, 0).move(1, c.endX, 0, 0).end());
        Recorder canvas;
        PmAttr attr = quietAttr();
        Results picked;
        EXPECT_EQ(f->pickData2(&canvas, 105, 0, attr, picked.list), 1);
        EXPECT_EQ(picked.items().size(), c.hits);
    }
    // The temporary file and both arrays live until the end of the full expression, so the
    // pointers from data() stay valid during the call.
    EXPECT_EQ(
        Parsed(Bytes().end())->pickCheck(0, 3, std::array<double, 2>{0, 0}.data(), std::array<double, 2>{0, 0}.data()),
        1);
}

TEST(PmClPick, StopsAtTwentyResults)
{
    Bytes b;
    b.code(550).start(0, 0, 0);
    // The ends alternate between x = 10 and x = 0, so each of the thirty lines passes through the
    // pick point x = 5.
    for (int i = 0; i < 30; ++i)
        b.move(1, i % 2 == 0 ? 10.0f : 0.0f, 0, 0);
    Parsed f(b.end());
    Recorder canvas;
    PmAttr attr = quietAttr();
    Results picked;
    // The result 0 tells that the search broke off at the limit; the other picks in these tests
    // run to the end and return 1.
    EXPECT_EQ(f->pickData2(&canvas, 5, 0, attr, picked.list), 0);
    EXPECT_EQ(picked.items().size(), 20u);
}

TEST(PmClPick, AnArcEndsTheSegmentsScanLinesDoNot)
{
    const float arcEnd[3] = {0, 0, 0}, centre[3] = {5, 0, 0}, up[3] = {0, 0, 1};
    Parsed f(Bytes()
                 .code(550)
                 .start(0, 0, 0)
                 .move(1, 0, 0, 0) // no length: never picked
                 .move(1, 10, 0, 0)
                 .move(1, 0, 0, 0)
                 .arc(1, 0, arcEnd, centre, up) // full circle through (0, 0) and (10, 0)
                 .move(1, 10, 0, 0)
                 .end());
    Recorder canvas;
    PmAttr attr = quietAttr();
    Results picked;
    // The point (10,0) touches the second and third moves, the arc and the last move. Scanning
    // leaves the segment once the arc is hit, so the last move is missing and three results
    // remain.
    EXPECT_EQ(f->pickData2(&canvas, 10, 0, attr, picked.list), 1);
    const auto items = picked.items();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->isA(), PmPathLine::kTypeId);
    EXPECT_EQ(items[1]->isA(), PmPathLine::kTypeId);
    EXPECT_EQ(items[2]->isA(), PmPathArc::kTypeId);
    auto* line = static_cast<PmPathLine*>(items[0]);
    // A pick result refers back to its record by page and word index, and the word at that index
    // is the record type. Editing a picked move relies on this pair.
    EXPECT_EQ(line->block(), f->page());
    EXPECT_EQ(f->page()[line->wordPosition()], 200);
    EXPECT_EQ(f->page()[static_cast<PmPath*>(items[2])->wordPosition()], 210);
    // The pick result draws itself in its colour and style.
    Recorder again;
    EXPECT_EQ(line->draw(&again, 1, PmPath::kDrawColour | PmPath::kDrawStyle), 1);
    EXPECT_EQ(again.kinds(), "L");
}

TEST(PmClPick, MarkersOfVisibleSegments)
{
    Parsed f(Bytes().code(550).start(0, 0, 0).segment(0, 0).move(1, 50, 0, 0).segment(0, 0).move(1, 50, 50, 0).end());
    Recorder canvas;
    PmAttr attr;
    attr.pickMask = 2; // markers only
    Results picked;
    // The point (50,2) is 2 units from (50,0), where the second segment begins. The line ending
    // there is near as well, but the mask leaves lines out.
    EXPECT_EQ(f->pickData2(&canvas, 50, 2, attr, picked.list), 1);
    ASSERT_EQ(picked.items().size(), 1u);
    EXPECT_EQ(picked.items()[0]->isA(), PmPathMarker::kTypeId);
    SpCoord3 at;
    static_cast<PmPath*>(picked.items()[0])->startPoint(at);
    EXPECT_DOUBLE_EQ(at.x(), 50.0);
    // Hiding the second segment removes its marker from picking, although the records themselves
    // are unchanged.
    pmListItems<PmSegment>(f->getSegList())[1]->setVisible(0);
    Results none;
    f->pickData2(&canvas, 50, 2, attr, none.list);
    EXPECT_TRUE(none.items().empty());
}

} // namespace
