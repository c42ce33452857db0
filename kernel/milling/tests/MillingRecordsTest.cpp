// Work pieces and their text list, layer tables, general parameter records and CAM polylines.
#include "kernel/milling/KQGeneralParameter.h"
#include "kernel/milling/KQLayerInfo.h"
#include "kernel/milling/KQPolyline.h"
#include "kernel/milling/KQWorkPiece.h"
#include "kernel/model/PmComposit.h"
#include "kernel/model/PmGLPoints.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmParam.h"
#include "kernel/model/tests/ObjectStream.h"
#include "kernel/numeric/KernelNotes.h"
#include "kernel/values/SpMat44.h"
#include "platform/PrivateTempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

// Reads a work-piece list of that exact content; the names of the accepted work pieces in order
// (each with its box and comment checked by the caller through `pieces`).
std::vector<KQWorkPiece*> readList(const std::string& content, PmList*& list)
{
    // The folder has to outlive the load. The pieces are used after it is gone, so nothing below
    // may go back to the file.
    platform::PrivateTempFolder folder("kqstock");
    const std::string path = (folder.path() / "stock.txt").string();
    // The stream is a temporary that closes at the end of this statement, so the text is on disk
    // before the loader opens the path. Binary mode keeps "\r\n" and a missing last line end
    // exactly as the test wrote them.
    std::ofstream(path, std::ios::binary) << content;
    list = KQWorkPiece::loadFromTextFile(path.c_str());
    std::vector<KQWorkPiece*> out;
    if (list) {
        // Takes a hold for the caller, who must unref a non-null list when done. The returned
        // pointers add no hold of their own and are good only while the list lives.
        list->ref();
        // The list keeps its own cursor: top() sets it to the first item and fails on an empty
        // list, item() reads it and next() moves it, hence the do/while.
        if (list->top())
            do
                out.push_back(dynamic_cast<KQWorkPiece*>(list->item()));
            while (list->next());
    }
    return out;
}

} // namespace

// Sizes from 0.01 to 10000 are accepted with both ends included. A size below gives -1 and a size
// above gives -2.
TEST(WorkPiece, CreateChecksTheSizeLowerBoundFirst)
{
    struct Case {
        double size[3];
        int expected;
    };
    // The fifth case breaks both limits, 0.001 in x and 20000 in y, and must report -1. The last
    // puts the bad value in z, so a check of x alone would not pass.
    const Case cases[] = {{{0.01, 5, 5}, 0},     {{0.009, 5, 5}, -1},     {{5, 10000, 5}, 0},
                          {{5, 10000.5, 5}, -2}, {{0.001, 20000, 5}, -1}, {{5, 5, -1}, -1}};
    for (const Case& c : cases) {
        kqtest::Held<KQWorkPiece> piece(new KQWorkPiece);
        const double at[3] = {1, 2, 3};
        EXPECT_EQ(piece->Create(4, "w", c.size, at), c.expected) << c.size[0] << " " << c.size[1];
        if (c.expected == 0) {
            double size[3], pos[3];
            piece->GetSize(size);
            piece->GetPosition(pos);
            EXPECT_NEAR(size[1], c.size[1], 1e-9);
            EXPECT_EQ(pos[2], 3);
            ASSERT_NE(piece->GetBoundaryComposit(), nullptr);
            // Twelve members, as many as a box has edges.
            EXPECT_EQ(piece->GetBoundaryComposit()->memberList()->countItem(), 12);
        }
    }
}

// The sign of the id carries the flag: 3 is effective, -3 is not.
TEST(WorkPiece, EffectiveFlagNegatesTheIdOnce)
{
    kqtest::Held<KQWorkPiece> piece(new KQWorkPiece);
    const double size[3] = {1, 1, 1}, at[3] = {0, 0, 0};
    ASSERT_EQ(piece->Create(3, "w", size, at), 0);
    piece->SetEffective(0);
    // The repeated call must leave -3 alone; a plain negation would turn the piece effective
    // again.
    piece->SetEffective(0);
    EXPECT_EQ(piece->GetWorkPieceId(), -3);
    piece->SetEffective(1);
    EXPECT_EQ(piece->GetWorkPieceId(), 3);
}

TEST(WorkPiece, NameAndCommentAreSavedPaddedToFourBytes)
{
    // Three lengths around the padding step: 3 is padded to 4, 4 to 8 and the empty name to 4.
    for (const char* name : {"abc", "abcd", ""}) {
        kqtest::Held<KQWorkPiece> piece(new KQWorkPiece);
        const double size[3] = {10, 20, 30}, at[3] = {-1, 0, 1};
        ASSERT_EQ(piece->Create(2, name, size, at), 0);
        piece->SetComment("oak\tdry");
        piece->SetCurrentProjectId(5);
        const auto stream = kqtest::saveObjects({piece.p});
        // Rounds down to a multiple of four and then adds four, so at least one byte is left for
        // the terminator even when the length is already a multiple: "abcd" gives 4 + 4 = 8.
        const int nameSize = (static_cast<int>(std::string(name).size()) / 4) * 4 + 4;
        // The 8 is the comment's padded size by the same rule: "oak\tdry" has 7 characters, 4 + 4
        // = 8. For "abc" the chunk is therefore 72 + 4 + 8 = 84 bytes long. An offset below the
        // stream's size means that the chunk was found.
        EXPECT_LT(kqtest::chunkAt(stream, KQWorkPiece::kTypeId, 72 + nameSize + 8), stream.size()) << name;
        kqtest::LoadedObjects loaded(stream);
        auto* back = dynamic_cast<KQWorkPiece*>(loaded.object(1));
        ASSERT_NE(back, nullptr);
        EXPECT_STREQ(back->GetName(), name);
        EXPECT_STREQ(back->GetComment(), "oak\tdry");
        EXPECT_EQ(back->GetCurrentProjectId(), 5);
        EXPECT_EQ(back->GetWorkPieceId(), 2);
        SpBox box;
        back->GetBoundary(box);
        EXPECT_EQ(box.xmin(), -1);
        // The position is the lower corner of the box, so the top lies at 1 + 30 = 31.
        EXPECT_EQ(box.zmax(), 31);
        ASSERT_NE(back->GetBoundaryComposit(), nullptr);
    }
}

TEST(WorkPieceList, AcceptsWholeLinesOfNameAndThreeNumbers)
{
    const std::string longName(590, 'n');
    PmList* list = nullptr;
    // Accepted are block1, oak, crlf and the tail of the long line. The remark has the right
    // fields and is refused for its '#' alone, "two" lacks a number, "bad" has a field that is no
    // number, and "last" has no line end.
    const auto pieces = readList("block1\t100\t50\t20\n"
                                 "# a remark\t1\t2\t3\n"
                                 "\n"
                                 "two\t1\t2\n"
                                 "bad\t1\tx\t3\n"
                                 "oak\t1.5\t2\t3\toak\tdry\r\n"
                                 "crlf\t4\t5\t6\r\n" +
                                     longName + "\t1\t2\t3\n" + "last\t7\t8\t9",
                                 list);
    ASSERT_NE(list, nullptr);
    // The 590-character line is read in two pieces: the first has no line end, the rest is
    // "...n\t1\t2\t3" from character 511 on.
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_STREQ(pieces[0]->GetName(), "block1");
    EXPECT_STREQ(pieces[0]->GetComment(), "");
    SpBox box;
    pieces[0]->GetBoundary(box);
    // The list gives sizes only, and the pieces are placed at the origin.
    EXPECT_EQ(box.xmin(), 0);
    EXPECT_EQ(box.xmax(), 100);
    EXPECT_EQ(box.ymax(), 50);
    EXPECT_EQ(box.zmax(), 20);
    EXPECT_EQ(pieces[0]->GetDrawingGeometry(), nullptr);
    // All text after the third number is the comment, inner tabs included, while the carriage
    // return is dropped.
    EXPECT_STREQ(pieces[1]->GetComment(), "oak\tdry");
    pieces[1]->GetBoundary(box);
    EXPECT_EQ(box.xmax(), 1.5);
    EXPECT_STREQ(pieces[2]->GetName(), "crlf");
    pieces[2]->GetBoundary(box);
    EXPECT_EQ(box.zmax(), 6);
    // 79 characters of the name remain, and with the three numbers behind them they make a valid
    // line.
    EXPECT_EQ(std::string(pieces[3]->GetName()), std::string(590 - 511, 'n'));
    // Drops the hold taken in readList. It must come before the next call, which overwrites the
    // pointer, and the pieces may not be used after it.
    list->unref();

    // Without one accepted line the loader returns null instead of an empty list, the same answer
    // as for a file that cannot be opened.
    EXPECT_EQ(readList("# nothing\n\nx\t1\t2\n", list).size(), 0u);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(KQWorkPiece::loadFromTextFile("/nonexistent/stock.txt"), nullptr);
}

TEST(TextRecord, SplitsByTabsAndBySpaces)
{
    char spaced[] = "a b";
    KQTextRecord r;
    r.SetTextRecord(spaced);
    EXPECT_STREQ(r.GetItemSP(), "a");
    EXPECT_STREQ(r.GetItemSP(), "b");
    // The split by spaces ends with null, and this failed read is not counted: the item number
    // stays 2.
    EXPECT_EQ(r.GetItemSP(), nullptr);
    EXPECT_EQ(r.GetItemNumber(), 2);

    char tabbed[] = "12\t2.5";
    r.SetTextRecord(tabbed);
    int i = 0;
    double d = 0;
    EXPECT_STREQ(r.GetItem(), "12");
    EXPECT_EQ(r.FormatInteger(i), 0);
    EXPECT_EQ(i, 12);
    EXPECT_STREQ(r.GetItem(), "2.5");
    EXPECT_EQ(r.FormatReal(d), 0);
    EXPECT_EQ(d, 2.5);
    // Unlike the split by spaces, GetItem keeps returning empty strings past the end, so a loop
    // waiting for null would not stop here.
    EXPECT_STREQ(r.GetItem(), "");
    EXPECT_STREQ(r.GetItem(), "");
    // Two real items and two empty ones. The count started again with the new text, otherwise it
    // would be 6.
    EXPECT_EQ(r.GetItemNumber(), 4);
    // The current item is empty, so the conversion fails and leaves the caller's number untouched.
    EXPECT_EQ(r.FormatReal(d), -1);
    EXPECT_EQ(d, 2.5);
    r.SetTextRecord(nullptr);
    EXPECT_EQ(r.GetItem(), nullptr);
}

TEST(LayerTable, NewLayersTakeFreeSlotsAndGrowByTen)
{
    kqtest::Held<KQLayerInfo> t(new KQLayerInfo);
    EXPECT_EQ(t->NewLayer("dxf_body"), 0);
    EXPECT_TRUE(t->SetCurrentLayerIndex(0));
    // Slot 1 exists among the first ten but holds no layer yet, so it cannot become current.
    EXPECT_FALSE(t->SetCurrentLayerIndex(1));
    for (int i = 1; i < 10; ++i)
        EXPECT_EQ(t->NewLayer("x"), i);
    EXPECT_EQ(t->GetSize(), 10);
    EXPECT_EQ(t->NewLayer("eleventh"), 10);
    EXPECT_EQ(t->GetSize(), 20);

    kqtest::Held<KQLayerInfo> n(new KQLayerInfo);
    // The overload taking a number uses it as the slot and its digits as the name. The table grows
    // to the number plus ten: 25 + 10 = 35.
    EXPECT_EQ(n->NewLayer(25), 25);
    EXPECT_EQ(n->GetSize(), 35);
    SpString name;
    EXPECT_TRUE(n->GetLayerName(25, name));
    EXPECT_STREQ(name, "25");
    EXPECT_TRUE(n->DeleteLayerIndex(25));
    EXPECT_FALSE(n->IsExist(25));
    // A named layer takes the lowest free slot, not the one freed last.
    EXPECT_EQ(n->NewLayer("reuse"), 0);
}

// Entities keep their layer in 16 bits: a larger number names no layer, and a table grown to
// it (number + 10 slots, 2147483647 + 10 overflowing) would take gigabytes or write past its end.
TEST(LayerTable, LayerNumbersBeyondSixteenBitsAreRefused)
{
    // Each row gives the number asked for, the index returned and the slots afterwards. A refused
    // number returns -1 and leaves the table at its first ten slots.
    struct Case {
        int number, index, size;
    } const cases[] = {
        {KQLayerInfo::kMaxLayerNumber, KQLayerInfo::kMaxLayerNumber, KQLayerInfo::kMaxLayerNumber + 10},
        {KQLayerInfo::kMaxLayerNumber + 1, -1, 10},
        {100000000, -1, 10},
        {2147483647, -1, 10},
        {-1, -1, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        (void)kernelNotes().take();
        kqtest::Held<KQLayerInfo> t(new KQLayerInfo);
        EXPECT_EQ(t->NewLayer(c.number), c.index);
        EXPECT_EQ(t->GetSize(), c.size);
        EXPECT_EQ(t->GetLayerCount(), c.index < 0 ? 0 : 1);
        const std::vector<std::string> notes = kernelNotes().take();
        // A note is required only for numbers above the limit; for -1 the test fixes just the
        // result and the unchanged table.
        if (c.number > KQLayerInfo::kMaxLayerNumber) {
            ASSERT_EQ(notes.size(), 1u);
            EXPECT_NE(notes[0].find(std::to_string(c.number)), std::string::npos) << notes[0];
        }
    }

    // A saved list naming such layers: they are skipped by name, the others read.
    kqtest::Held<PmListTag> list(new PmListTag("__layer__"));
    auto add = [&](const char* text, int number, int value) {
        auto* p = new PmParamStr(text, number);
        p->setValue(value);
        list->appendLast(p);
    };
    // The entry numbered -1 is no layer: its value is the index of the current layer, here 4.
    add("__layer__", -1, 4);
    add("huge", 2147483647, 1);
    add("big", 100000000, 1);
    add("four", 4, 1);
    (void)kernelNotes().take();
    kqtest::Held<KQLayerInfo> back(new KQLayerInfo);
    // Skipping entries does not make the load fail.
    EXPECT_EQ(back->GetLayerInfo(list.p), 0);
    EXPECT_EQ(back->GetSize(), 10);
    EXPECT_EQ(back->GetLayerCount(), 1);
    EXPECT_TRUE(back->IsExist("four"));
    EXPECT_EQ(back->GetCurrentLayerIndex(), 4);
    const std::vector<std::string> notes = kernelNotes().take();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_NE(notes[0].find("2147483647"), std::string::npos) << notes[0];
    EXPECT_NE(notes[1].find("100000000"), std::string::npos) << notes[1];
}

TEST(LayerTable, ComposeUniqueSkipsPrefixesInUseEvenByRemovedLayers)
{
    kqtest::Held<KQLayerInfo> t(new KQLayerInfo);
    t->NewLayer("A1-body");
    t->NewLayer("A2-body");
    kqtest::Held<KQLayerInfo> other(new KQLayerInfo);
    other->NewLayer("top");
    other->NewLayer("gone");
    other->NewLayer("side");
    other->DeleteLayerIndex(1);
    TpArray<int> map;
    // The result is the number of layers copied: "top" and "side", without the deleted "gone".
    EXPECT_EQ(t->ComposeUnique(other.p, map), 2);
    // The map has one entry for each slot of the source table, not for each layer. It gives the
    // new index here, or -1 where the source has no layer.
    ASSERT_EQ(map.arraySize(), 10);
    EXPECT_EQ(map[0], 2);
    EXPECT_EQ(map[1], -1);
    EXPECT_EQ(map[2], 3);
    SpString name;
    t->GetLayerName(3, name);
    // One prefix serves all layers of a call: with A1 and A2 taken, "top" and "side" both get A3.
    EXPECT_STREQ(name, "A3-side");

    t->DeleteLayerIndex(2); // "A3-top" stays in its slot and keeps its prefix taken
    t->ComposeUnique(other.p, map);
    // The index is read from the map because the slot chosen by the second call is not what is
    // tested, only the name.
    t->GetLayerName(map[0], name);
    EXPECT_STREQ(name, "A4-top");
}

TEST(LayerTable, SavedListReadsBackAndCopiesReportVisibilityChanges)
{
    kqtest::Held<KQLayerInfo> t(new KQLayerInfo);
    t->CreateDefaultLayer();
    EXPECT_EQ(t->NewLayer(3), 3);
    t->SetVisible(3, false);
    t->SetCurrentLayerIndex(3);
    kqtest::Held<PmListTag> list(new PmListTag("old"));
    list->appendLast(new PmParamStr("stale", 1));
    // The list is renamed and its old entries are dropped. The 7 is the work id, which comes back
    // in GetWorkId below.
    EXPECT_EQ(t->CreateSaveList(list.p, 7), 0);
    EXPECT_STREQ(list->name(), "__layer__");
    // Two layers make four entries, since the list also carries values of the table as a whole,
    // such as the current layer.
    EXPECT_EQ(list->countItem(), 4);

    kqtest::Held<KQLayerInfo> back(new KQLayerInfo);
    back->NewLayer("to be cleared");
    EXPECT_EQ(back->GetLayerInfo(list.p), 0);
    EXPECT_EQ(back->GetWorkId(), 7);
    EXPECT_EQ(back->GetCurrentLayerIndex(), 3);
    EXPECT_EQ(back->GetLayerCount(), 2);
    EXPECT_TRUE(back->IsVisible(0));
    EXPECT_FALSE(back->IsVisible(3));
    EXPECT_TRUE(back->IsExist("wbx_default"));
    EXPECT_FALSE(back->IsExist("to be cleared"));
    // The cast picks the overload that reads a list, as GetLayerInfo also accepts another table.
    EXPECT_EQ(back->GetLayerInfo(static_cast<PmListTag*>(nullptr)), -1);

    kqtest::Held<KQLayerInfo> copy(new KQLayerInfo);
    copy->CreateDefaultLayer();
    copy->NewLayer(3);
    // Returns whether a visibility changed: layer 3 goes from visible to hidden, so the first copy
    // reports true and the second, finding nothing different, false.
    EXPECT_TRUE(copy->GetLayerInfo(t.p, true));
    EXPECT_FALSE(copy->IsVisible(3));
    EXPECT_FALSE(copy->GetLayerInfo(t.p, true));
}

TEST(LayerTable, WorkPieceKeepsOneSavedListInTheStatusList)
{
    kqtest::Held<KQWorkPiece> piece(new KQWorkPiece);
    const double size[3] = {1, 1, 1}, at[3] = {0, 0, 0};
    piece->Create(4, "w", size, at);
    kqtest::Held<KQLayerInfo> table(new KQLayerInfo);
    table->NewLayer("cut");
    piece->SetLayerTable(table.p);
    kqtest::Held<PmList> status(new PmList);
    // With false the piece writes its table into the status list, with true it reads it back. The
    // second write replaces the first, so the count stays 1.
    EXPECT_TRUE(piece->SyncLayerTable(false, status.p));
    EXPECT_TRUE(piece->SyncLayerTable(false, status.p));
    EXPECT_EQ(status->countItem(), 1);

    kqtest::Held<KQWorkPiece> other(new KQWorkPiece);
    other->Create(5, "v", size, at);
    EXPECT_FALSE(other->SyncLayerTable(true, status.p));
    kqtest::Held<KQWorkPiece> same(new KQWorkPiece);
    same->Create(4, "w", size, at);
    // A separate piece with the same id finds the list, and gets a layer table although none was
    // set on it.
    EXPECT_TRUE(same->SyncLayerTable(true, status.p));
    ASSERT_NE(same->GetLayerInfo(), nullptr);
    EXPECT_TRUE(same->GetLayerInfo()->IsExist("cut"));
}

TEST(GeneralParameter, SlotsAndRecord)
{
    // Counts of zero still leave one usable slot of reals: index 0 is accepted and index 1
    // refused.
    kqtest::Held<KQGeneralParameter> empty(new KQGeneralParameter(7, 0, 0));
    EXPECT_EQ(empty->setReal(1, 1.0), -1);
    EXPECT_EQ(empty->setReal(0, 1.0), 0);
    // The result is the highest index set, not a count, so -1 stands for none.
    EXPECT_EQ(empty->getMaxRealUsed(), 0);
    EXPECT_EQ(empty->getMaxIntegerUsed(), -1);

    // Id 9 with two integers and three reals.
    kqtest::Held<KQGeneralParameter> p(new KQGeneralParameter(9, 2, 3));
    EXPECT_EQ(p->setInteger(1, -4), 0);
    EXPECT_EQ(p->setInteger(0, 8), 0);
    EXPECT_EQ(p->getMaxIntegerUsed(), 1);
    EXPECT_EQ(p->setReal(2, 0.25), 0);
    EXPECT_EQ(p->setSubID(3), 0);
    int i = 99;
    // Slot 2 is past the two integers: the call fails and leaves i at 99.
    EXPECT_EQ(p->getInteger(2, i), -1);
    EXPECT_EQ(i, 99);
    const auto stream = kqtest::saveObjects({p.p});
    EXPECT_LT(kqtest::chunkAt(stream, KQGeneralParameter::kTypeId, 72), stream.size());
    kqtest::LoadedObjects loaded(stream);
    auto* back = dynamic_cast<KQGeneralParameter*>(loaded.object(1));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getID(), 9);
    EXPECT_EQ(back->getSubID(), 3);
    EXPECT_EQ(back->getMaxRealUsed(), 2);
    EXPECT_EQ(back->integerCount(), 2);
    double r = 0;
    EXPECT_EQ(back->getReal(2, r), 0);
    EXPECT_EQ(r, 0.25);
    EXPECT_EQ(back->getInteger(1, i), 0);
    EXPECT_EQ(i, -4);
    // Saving the loaded object again must give the same bytes, which also covers fields not
    // compared one by one.
    EXPECT_EQ(kqtest::saveObjects({back}), stream);
}

TEST(CamPolyline, DisplayOnTheWorkPlaneAndRecord)
{
    // Four corners of a rectangle at heights 1 to 4, so that flattening shows.
    const double xyz[12] = {0, 0, 1, 10, 0, 2, 10, 5, 3, 0, 5, 4};
    for (int closed : {1, 0}) {
        kqtest::Held<KQPolyline> line(new KQPolyline(4, xyz, closed));
        SpMat44 identity;
        PmGLPoints* shown = line->drawingGeomOnWorkPlane(&identity, &identity);
        ASSERT_NE(shown, nullptr);
        const TpArray<float>& pts = shown->pointData();
        // Three floats for each point; a closed line repeats its first point at the end, giving 15
        // values instead of 12.
        ASSERT_EQ(pts.arraySize(), 3 * (closed ? 5 : 4));
        // Index 6 is the x of the third point (10, 5, 3), and index 8 its height.
        EXPECT_EQ(pts[3 * 2], 10);
        EXPECT_EQ(pts[3 * 2 + 2], 0); // flattened
        if (closed) {
            EXPECT_EQ(pts[3 * 4 + 1], pts[1]);
        }
        // The geometry comes back without a hold for the caller. Taking one and dropping it
        // deletes the object if nobody else holds it, so pts must not be used after this.
        shown->ref();
        shown->unref();
    }
    kqtest::Held<KQPolyline> three(new KQPolyline(3, xyz, 0));
    const auto stream = kqtest::saveObjects({three.p});
    EXPECT_LT(kqtest::chunkAt(stream, KQPolyline::kTypeId, 88), stream.size());
    kqtest::LoadedObjects loaded(stream);
    auto* back = dynamic_cast<KQPolyline*>(loaded.object(1));
    ASSERT_NE(back, nullptr);
    TpArray<SpCoord3> pts;
    EXPECT_EQ(back->GetPoints(pts), 3);
    EXPECT_EQ(pts[2].py, 5);
    kqtest::Held<KQPolyline> none(new KQPolyline);
    // An empty line returns 0 and also clears the array, which still held three points from the
    // call before.
    EXPECT_EQ(none->GetPoints(pts), 0);
    EXPECT_EQ(pts.arraySize(), 0);
}
