// The milling data root: its record, its lists and its counters.
#include "kernel/milling/KQMillingInfo.h"

#include "kernel/milling/KQProfile.h"
#include "kernel/milling/KQProject.h"
#include "kernel/milling/KQWorkPiece.h"

#include "kernel/model/PmList.h"
#include "kernel/model/PrFile.h"
#include "kernel/model/tests/ObjectStream.h"
#include "platform/ByteWriter.h"

#include <gtest/gtest.h>

namespace {

// Gives each test a new root with one reference, released when the test ends, also when an ASSERT
// leaves it early.
struct Held : kqtest::Held<KQMillingInfo> {
    Held() : kqtest::Held<KQMillingInfo>(new KQMillingInfo) { }
};

// Builds a root chunk by hand, so that the length word can be made to disagree with the fields
// behind it.
std::vector<std::uint8_t> rootChunk(int length)
{
    platform::ByteWriter w;
    w.i32(KQMillingInfo::kTypeId);
    w.i32(length);
    // Six doubles and seven integers are 48 + 28 = 76 bytes, the one length that loadPart accepts.
    for (int i = 0; i < 6; ++i)
        w.f64(1.5 + i);
    // The two zeros stand where the list references go and resolve to nothing. The values 3 to 7
    // all differ, so two fields read in the wrong order would be noticed.
    for (int v : {0, 0, 3, 4, 5, 6, 7})
        w.i32(v);
    // Pads only when the stated length is longer than the fields: 80 adds one zero word. For 72
    // nothing is cut, so the chunk merely claims less than it holds.
    while (static_cast<int>(w.size()) < 8 + length)
        w.i32(0);
    return w.take();
}

} // namespace

// Saves a root, loads it and saves it again. Comparing the two streams covers fields that have no
// getter here.
TEST(MillingRoot, SavesSeventySixBytesAndLoadsItsFieldsAndLists)
{
    Held root;
    const double a[2] = {1, 2}, c[2] = {5, 6};
    // A null axis is left alone, so y keeps its default of 10 while x and z change.
    root->SetMarginOfNewWorkPiece(a, nullptr, c);
    double x[2], y[2], z[2];
    root->GetMarginOfNewWorkPiece(x, y, z);
    EXPECT_EQ(x[1], 2);
    EXPECT_EQ(y[0], 10.0);
    EXPECT_EQ(z[0], 5);

    const auto stream = kqtest::saveObjects({root.p});
    // chunkAt looks for a chunk with this type and length; a position before the end of the stream
    // means it was found.
    EXPECT_LT(kqtest::chunkAt(stream, KQMillingInfo::kTypeId, 76), stream.size());

    kqtest::LoadedObjects loaded(stream);
    auto* back = dynamic_cast<KQMillingInfo*>(loaded.object(1));
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->workPieceList(), nullptr);
    ASSERT_NE(back->projectList(), nullptr);
    // Two empty lists look alike, so this checks that both references were not resolved to the
    // same one.
    EXPECT_NE(back->workPieceList(), back->projectList());
    back->GetMarginOfNewWorkPiece(x, y, z);
    EXPECT_EQ(x[0], 1);
    EXPECT_EQ(z[1], 6);
    EXPECT_EQ(back->GetNextProfileId(), 1);
    EXPECT_EQ(kqtest::saveObjects({back}), stream);
}

TEST(MillingRoot, LoadAcceptsOnlyTheExactLength)
{
    // 72 and 80 lie one word to either side of 76, so neither a shorter nor a longer record gets
    // through.
    for (int length : {72, 76, 80}) {
        PrFile file(rootChunk(length));
        Held root;
        EXPECT_EQ(root->loadPart(&file), length == 76 ? 1 : 0) << length;
        if (length == 76) {
            EXPECT_EQ(root->GetCurrentWorkPiecId(), 3);
            EXPECT_EQ(root->GetCurrentProjectId(), 4);
            EXPECT_EQ(root->GetNextProjectId(), 5);
            EXPECT_EQ(root->GetNextWorkPieceId(), 6);
            EXPECT_EQ(root->GetNextProfileId(), 7);
            EXPECT_NE(root->workPieceList(), nullptr); // unresolved lists come back empty
        }
    }
}

// Removing a work piece only takes it out of use. It can be revived until RemoveNotEffective drops
// it, and its number stays taken even after that.
TEST(MillingRoot, WorkPieceIdsAreNeverReusedAndTheCurrentOneFollowsRemoval)
{
    Held root;
    const double size[3] = {100, 50, 20}, tiny[3] = {0.001, 5, 5}, at[3] = {0, 0, 0};
    EXPECT_EQ(root->NewWorkPiece("bad", tiny, at), -1);
    // The piece with a side of 0.001 was refused before a number was drawn, so the first valid
    // piece still gets 1.
    EXPECT_EQ(root->GetNextWorkPieceId(), 1);
    EXPECT_EQ(root->NewWorkPiece("block1", size, at), 1);
    EXPECT_EQ(root->GetCurrentWorkPiecId(), 1);
    EXPECT_EQ(root->NewWorkPiece("block2", size, at), 2);
    EXPECT_EQ(root->GetCurrentWorkPiecId(), 1); // the second does not take over

    EXPECT_EQ(root->RemoveWorkPiece(1), 0);
    EXPECT_EQ(root->GetWorkPiece(1), nullptr);
    // With the current piece gone, the remaining one takes its place.
    EXPECT_EQ(root->GetCurrentWorkPiecId(), 2);
    EXPECT_EQ(root->RemoveWorkPiece(1), -1);
    // Revival also makes the piece current again, although piece 2 had taken over in the meantime.
    EXPECT_EQ(root->ReviveWorkPiece(1), 0);
    EXPECT_NE(root->GetWorkPiece(1), nullptr);
    EXPECT_EQ(root->GetCurrentWorkPiecId(), 1);

    EXPECT_EQ(root->RemoveWorkPiece(1), 0);
    EXPECT_EQ(root->RemoveWorkPiece(2), 0);
    // 0 stands for no current piece; real ids start at 1.
    EXPECT_EQ(root->GetCurrentWorkPiecId(), 0);
    EXPECT_EQ(root->GetCurrentProjectId(), 0);
    // With no piece in use the answer is null and not an empty list, so callers must test it
    // before counting.
    EXPECT_EQ(root->GetWorkList(), nullptr);
    // Until this call the removed pieces are still in the stored list. Afterwards the list is
    // empty and revival fails.
    root->RemoveNotEffective();
    EXPECT_EQ(root->workPieceList()->countItem(), 0);
    EXPECT_EQ(root->ReviveWorkPiece(1), -1);
    // The counter goes on at 3 although the list is empty, so an old id cannot come to mean a new
    // piece.
    EXPECT_EQ(root->NewWorkPiece("block3", size, at), 3);
    PmList* list = root->GetWorkList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->countItem(), 1);
    list->ref();
    list->unref();
}

TEST(MillingRoot, WorkPieceRecordRoundTripsToTheSameBytes)
{
    Held root;
    const double size[3] = {100, 50, 20}, at[3] = {0, 0, 0};
    ASSERT_EQ(root->NewWorkPiece("block1", size, at), 1);
    const auto stream = kqtest::saveObjects({root.p});
    EXPECT_LT(kqtest::chunkAt(stream, KQWorkPiece::kTypeId, 84), stream.size());
    kqtest::LoadedObjects loaded(stream);
    auto* back = dynamic_cast<KQMillingInfo*>(loaded.object(1));
    ASSERT_NE(back, nullptr);
    KQWorkPiece* piece = back->GetWorkPiece(1);
    ASSERT_NE(piece, nullptr);
    EXPECT_STREQ(piece->GetName(), "block1");
    double got[3];
    piece->GetSize(got);
    EXPECT_EQ(got[0], 100);
    EXPECT_EQ(got[2], 20);
    // The drawing geometry is not part of the record; a loaded piece has none until it is created.
    EXPECT_EQ(piece->GetDrawingGeometry(), nullptr);
    EXPECT_NE(piece->CreateDrawingGeomtery(), nullptr);
    // Saved after the drawing was created, so equal bytes also prove that the drawing does not
    // leak into the file.
    EXPECT_EQ(kqtest::saveObjects({back}), stream);
}

namespace {

// A root whose NewProject is reachable, as the document facade reaches it.
struct Root : KQMillingInfo {
    using KQMillingInfo::NewProject;
};

// The same holder for the derived root, whose NewProject can be called from a test.
struct HeldRoot : kqtest::Held<Root> {
    HeldRoot() : kqtest::Held<Root>(new Root) { }
};

} // namespace

// Pieces, projects and processes are each numbered by a counter of their own. The current project
// has to belong to the current work piece, so most steps here change one and check the other.
TEST(MillingRoot, ProjectAndProcessIdsAndTheCurrentProject)
{
    HeldRoot root;
    const double size[3] = {100, 50, 20}, at[3] = {0, 0, 0};
    // Work piece 0 means the current one. Without a current piece the call fails and uses up no
    // number.
    EXPECT_EQ(root->NewProject("early", 0), -1); // no current work piece
    EXPECT_EQ(root->GetNextProjectId(), 1);
    // NewProfile and DuplicateProfile report failure as 0, unlike the -1 of NewProject.
    EXPECT_EQ(root->NewProfile(1, "p", 1), 0); // no such project
    EXPECT_EQ(root->NewWorkPiece("block1", size, at), 1);
    EXPECT_EQ(root->NewWorkPiece("block2", size, at), 2);
    // The first project of the current piece becomes the current project; projects 2 and 3 do not
    // displace it.
    EXPECT_EQ(root->NewProject("abc", 0), 1);
    EXPECT_EQ(root->GetCurrentProjectId(), 1);
    EXPECT_EQ(root->NewProject("other", 2), 2);
    EXPECT_EQ(root->GetCurrentProjectId(), 1);
    // Project 2 belongs to piece 2 while piece 1 is current, so the current project stays 1.
    EXPECT_EQ(root->SetCurrentProjectId(2), 0); // a project of another work piece
    EXPECT_EQ(root->GetCurrentProjectId(), 1);
    EXPECT_EQ(root->NewProject("abc2", 1), 3);

    EXPECT_EQ(root->NewProfile(1, "first", 1), 1);
    // The last argument is the project, as the parent id below confirms. This is process 2 in
    // project 3, so process ids run across projects.
    EXPECT_EQ(root->NewProfile(1, "second", 3), 2);
    ASSERT_NE(root->GetProfile(2), nullptr);
    EXPECT_EQ(root->GetProfile(2)->GetParentProjectId(), 3);
    int version = 0;
    EXPECT_EQ(root->GetProfile(1)->GetValue("kq_profile_version", version), 0);
    EXPECT_EQ(version, 9);
    EXPECT_EQ(root->DuplicateProfile(1, 1), 3);
    EXPECT_EQ(root->DuplicateProfile(3, 1, 2), 0); // process 2 belongs to project 3
    // The copy gets 4, directly after 3, so the refused copy before it used no number. It lies in
    // project 3 although process 1 lies in project 1.
    EXPECT_EQ(root->DuplicateProfile(3, 1, 1), 4);
    EXPECT_EQ(root->GetProfile(4)->GetParentProjectId(), 3);
    EXPECT_EQ(root->DuplicateProfile(9, 1), 0);

    PmList* projects = root->GetProjectList(0);
    ASSERT_NE(projects, nullptr);
    // For the current piece 1 these are projects 1 and 3; project 2 is left out.
    EXPECT_EQ(projects->countItem(), 2);
    projects->ref();
    projects->unref();

    EXPECT_EQ(root->RemoveProject(1), 0);
    EXPECT_EQ(root->GetProject(1), nullptr);
    // The successor is project 3, not the lower number 2, since it must come from the same work
    // piece.
    EXPECT_EQ(root->GetCurrentProjectId(), 3);
    EXPECT_EQ(root->ReviveProject(1), 0);
    EXPECT_EQ(root->GetCurrentProjectId(), 1);

    // Removing a work piece takes its projects when the removed objects are dropped.
    EXPECT_EQ(root->RemoveWorkPiece(1), 0);
    EXPECT_EQ(root->GetCurrentWorkPiecId(), 2);
    EXPECT_EQ(root->GetCurrentProjectId(), 0); // block2 never had a current project
    root->RemoveNotEffective();
    // Projects 1 and 3 went with piece 1, which leaves project 2 alone.
    EXPECT_EQ(root->projectList()->countItem(), 1);
    EXPECT_EQ(root->GetProject(2)->GetWorkPieceId(), 2);
    EXPECT_EQ(root->NewWorkPiece("block3", size, at), 3);
    // Three projects were created before, so the counter gives 4 although only one is left.
    EXPECT_EQ(root->NewProject("next", 3), 4);
}

// A value out of range gives -1 and an unknown project -2, so a caller can tell the two apart. The
// -2 cases use the valid value 0, which leaves the project as the only cause.
TEST(MillingRoot, PlacementChecksItsArguments)
{
    HeldRoot root;
    const double size[3] = {100, 50, 20}, at[3] = {0, 0, 0};
    ASSERT_EQ(root->NewWorkPiece("block1", size, at), 1);
    ASSERT_EQ(root->NewProject("abc", 0), 1);
    EXPECT_EQ(root->SetUpperDirection(1, 6), -1);
    EXPECT_EQ(root->SetUpperDirection(1, -1), -1);
    EXPECT_EQ(root->SetBaseOrign(1, 4), -1);
    EXPECT_EQ(root->SetUpperDirection(7, 0), -2);
    EXPECT_EQ(root->SetBaseOrign(7, 0), -2);
    EXPECT_EQ(root->SetUpperDirection(1, 2), 0);
    EXPECT_EQ(root->SetBaseOrign(1, 3), 0);
    EXPECT_EQ(root->GetProject(1)->GetUpDirection(), 2);
    EXPECT_EQ(root->GetProject(1)->GetBaseOrigin(), 3);
}

TEST(MillingRoot, WholeMillingDataSavesTheSameBytesAfterAReload)
{
    HeldRoot root;
    const double size[3] = {100, 50, 20}, at[3] = {0, 0, 0};
    ASSERT_EQ(root->NewWorkPiece("block1", size, at), 1);
    ASSERT_EQ(root->NewProject("abc", 0), 1);
    ASSERT_EQ(root->GetProject(1)->SetMaterial(""), 0);
    ASSERT_EQ(root->NewProfile(1, "rough", 1), 1);
    // The two processes have different first arguments, 1 and 3, so the reload is tried on both.
    ASSERT_EQ(root->NewProfile(3, "finish", 1), 2);
    const auto first = kqtest::saveObjects({root.p});
    EXPECT_LT(kqtest::chunkAt(first, KQMillingInfo::kTypeId, 76), first.size());
    EXPECT_LT(kqtest::chunkAt(first, KQWorkPiece::kTypeId, 84), first.size());
    EXPECT_LT(kqtest::chunkAt(first, KQProject::kTypeId, 452), first.size());

    kqtest::LoadedObjects loaded(first);
    auto* back = dynamic_cast<KQMillingInfo*>(loaded.object(1));
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->GetProject(1), nullptr);
    ASSERT_NE(back->GetProfile(2), nullptr);
    EXPECT_EQ(back->GetNextProfileId(), 3);
    // Equal bytes require the ids, the links between the objects and their order in the file all
    // to survive the reload.
    EXPECT_EQ(kqtest::saveObjects({back}), first);
}
