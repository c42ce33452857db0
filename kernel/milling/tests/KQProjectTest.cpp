// Projects: the process list and its order rules, extension records and the layer link, the
// project record, and the placement of the stock by up direction, corner and offset origin.
#include "kernel/milling/KQDisplayLines.h"
#include "kernel/milling/KQGeneralParameter.h"
#include "kernel/milling/KQLayerInfo.h"
#include "kernel/milling/KQProfile.h"
#include "kernel/milling/KQProject.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmParam.h"
#include "kernel/model/PrFile.h"
#include "kernel/values/SpCoord3.h"

#include "kernel/model/tests/ObjectStream.h"

#include "platform/ByteWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Deleter for Held. It gives back one reference instead of deleting, because a list or a project
// may still hold the object when the test lets go of it.
struct Unref {
    void operator()(const PmObject* p) const { p->unref(); }
};
template <class T> using Held = std::unique_ptr<T, Unref>;

// Takes a reference before wrapping, so that the unref in Unref has a ref to match. A fresh object
// handed over this way ends up with a count of 1.
template <class T> Held<T> hold(T* p)
{
    p->ref();
    return Held<T>(p);
}

// A project holding processes of the given ids (negative ones removed), current `current`.
Held<KQProject> projectWith(std::initializer_list<int> ids, int current)
{
    Held<KQProject> project = hold(new KQProject);
    project->Create(1, "abc", 1);
    for (int id : ids) {
        auto* p = new KQProfile;
        p->Create(1, 1, id, "p");
        project->SetCurrentPorfile(0);
        // Appends straight to the list rather than through AddProfile, which inserts after the
        // current process, so the ids {1, 2, 3} stay in the order given. A negative id goes in as
        // it is and makes an entry that counts as removed.
        project->profiles()->appendLast(p);
    }
    // Comes after the loop, which resets the current process to 0 for each one it adds.
    project->SetCurrentPorfile(current);
    return project;
}

std::vector<int> order(const KQProject& project)
{
    std::vector<int> ids;
    PmList* list = project.profiles();
    // The list carries its own cursor: top() and next() move it and answer 0 at the end, and
    // item() reads at it. A second walk of the same list inside this loop would therefore upset
    // the first.
    for (int more = list->top(); more; more = list->next())
        ids.push_back(static_cast<KQProfile*>(list->item())->GetProfileId());
    return ids;
}

// Clears every process's requirement so that later marks show.
void clearMarks(KQProject& project)
{
    // Status 20 is one for which GetRequirement() answers 0, the value marked() takes as unmarked.
    // Tests call this between steps as well, since marks left by an earlier step would otherwise
    // be counted with the new ones.
    PmList* list = project.profiles();
    for (int more = list->top(); more; more = list->next())
        static_cast<KQProfile*>(list->item())->SetStatus(20);
}

std::vector<int> marked(KQProject& project)
{
    std::vector<int> ids;
    PmList* list = project.profiles();
    for (int more = list->top(); more; more = list->next()) {
        auto* p = static_cast<KQProfile*>(list->item());
        // Removed processes are not skipped, so a mark on one would show up as a negative id. An
        // expected result without negative ids therefore also says that removed processes stayed
        // unmarked.
        if (p->GetRequirement() != 0)
            ids.push_back(p->GetProfileId());
    }
    return ids;
}

// The conversion changes its argument in place. Taking the point by value keeps the caller's
// point, which the placement cases use again for the opposite direction.
SpCoord3 map(const double* m, SpCoord3 p)
{
    const SpMat44 matrix(m);
    matrix.affineConvertPointVector(p);
    return p;
}

void expectNear(const SpCoord3& a, const SpCoord3& b, const char* what)
{
    EXPECT_NEAR(a.xcd(), b.xcd(), 1e-9) << what;
    EXPECT_NEAR(a.ycd(), b.ycd(), 1e-9) << what;
    EXPECT_NEAR(a.zcd(), b.zcd(), 1e-9) << what;
}

} // namespace

TEST(KQProject, NewProjectDefaults)
{
    Held<KQProject> p = hold(new KQProject);
    EXPECT_EQ(p->GetFormatFlag(), 1);
    EXPECT_EQ(p->GetAxisLength(), 20.0);
    EXPECT_EQ(p->profiles()->itemCount(), 0);
    // 0 means that no process is current; RemoveCurrentPorfile answers the same 0 once none is
    // left.
    EXPECT_EQ(p->GetCurrentPorfile(), 0);
    EXPECT_EQ(SpMat44(p->GetModelToStock()).isUnit(), 1);
    // The list does not exist until something is stored in it, so a reader of a new project has to
    // expect null.
    EXPECT_EQ(p->GetExtensionList(), nullptr);
    // Setting 5 answers 0 and the direction still reads 1 afterwards: the value is not taken over.
    EXPECT_EQ(p->SetMillingDirection(5), 0);
    EXPECT_EQ(p->GetMillingDirection(), 1);
    EXPECT_EQ(p->SetMillingTypeDependedMaterial(0), 0);
    EXPECT_EQ(p->SetPolygonSmooth(257), 0);
    EXPECT_EQ(p->GetPolygonSmooth(), 1);
}

TEST(KQProject, AddingProcessesInsertsAfterTheCurrentOne)
{
    Held<KQProject> project = hold(new KQProject);
    auto make = [](int id) {
        auto* p = new KQProfile;
        p->Create(1, 1, id, "p");
        return p;
    };
    // The first process added becomes current, and later ones do not replace it. So 2 goes in
    // behind 1, then 3 goes in behind 1 as well and pushes 2 back, which gives 1, 3, 2.
    project->AddProfile(make(1));
    EXPECT_EQ(project->GetCurrentPorfile(), 1);
    project->AddProfile(make(2));
    project->AddProfile(make(3));
    EXPECT_EQ(order(*project), (std::vector<int>{1, 3, 2}));

    // The copy also lands behind the current process 1, not behind its source 3. Its CL file name
    // is built from the new id padded to four digits, so it differs from the name of the source.
    EXPECT_EQ(project->DuplicateProfile(3, 9), 0);
    EXPECT_EQ(order(*project), (std::vector<int>{1, 9, 3, 2}));
    EXPECT_STREQ(project->GetProfile(9)->GetCLFileName(), "clf0009.clf");
    EXPECT_EQ(project->DuplicateProfile(7, 10), -1);
    // The cast picks the overload that takes a process instead of an id; a null process is
    // answered with -1, like an unknown id.
    EXPECT_EQ(project->DuplicateProfile(static_cast<const KQProfile*>(nullptr), 10), -1);
}

TEST(KQProject, RemovingRevivingAndOrdering)
{
    Held<KQProject> project = projectWith({1, 2, 3}, 2);
    clearMarks(*project);
    // Removal keeps the entry and negates its id, so 2 becomes -2 in its old place. The next
    // process, 3, becomes current and is marked, since it now follows a different one.
    EXPECT_EQ(project->RemoveCurrentPorfile(), 3);
    EXPECT_EQ(order(*project), (std::vector<int>{1, -2, 3}));
    EXPECT_EQ(marked(*project), std::vector<int>{3});
    clearMarks(*project);
    // Nothing comes after 3, so the current process falls back over the removed -2 to 1, and there
    // is no later process to mark. Removing 1 then leaves none, and a further call does no more
    // than answer 0.
    EXPECT_EQ(project->RemoveCurrentPorfile(), 1);
    EXPECT_TRUE(marked(*project).empty());
    EXPECT_EQ(project->RemoveCurrentPorfile(), 0);
    EXPECT_EQ(project->RemoveCurrentPorfile(), 0);

    // Reviving takes the positive id, turns the stored -2 back into 2 and makes it current.
    EXPECT_EQ(project->RevivePorfile(2), 0);
    EXPECT_EQ(project->GetCurrentPorfile(), 2);
    EXPECT_EQ(project->GetProfile(2)->GetProfileId(), 2);
    EXPECT_EQ(project->RevivePorfile(7), -1);

    Held<KQProject> ordered = projectWith({1, -2, 3}, 1);
    clearMarks(*ordered);
    // The current process is already first, so the call answers its id without moving or marking
    // anything.
    EXPECT_EQ(ordered->OrderUpCurrentPorfile(), 1);
    EXPECT_EQ(order(*ordered), (std::vector<int>{1, -2, 3}));
    EXPECT_TRUE(marked(*ordered).empty());
    // Moving down exchanges 1 with the next process still in use and skips the removed one, so -2
    // keeps the middle place. Both exchanged processes are marked, and 1 stays current, which lets
    // the later move up undo the exchange.
    EXPECT_EQ(ordered->OrderDownCurrentPorfile(), 1);
    EXPECT_EQ(order(*ordered), (std::vector<int>{3, -2, 1}));
    EXPECT_EQ(marked(*ordered), (std::vector<int>{3, 1}));
    clearMarks(*ordered);
    EXPECT_EQ(ordered->OrderUpCurrentPorfile(), 1);
    EXPECT_EQ(order(*ordered), (std::vector<int>{1, -2, 3}));
    EXPECT_EQ(marked(*ordered), (std::vector<int>{1, 3}));

    Held<KQProject> pruned = projectWith({-1, -2, 3}, 3);
    // The returned list leaves out removed processes, so it has one item although the project
    // stores three entries.
    Held<PmList> effective = hold(pruned->GetProfileList());
    EXPECT_EQ(effective->itemCount(), 1);
    SpArrayI statuses(3);
    EXPECT_EQ(pruned->RestoreProfileStatus(statuses), 0);
    // Saving sizes the array to the processes in use: one entry here, for process 3.
    EXPECT_EQ(pruned->SaveProfileStatus(statuses), 1);
    EXPECT_EQ(statuses.arraySize(), 1);
    // Drops the negated entries from the list itself; after this they can no longer be revived.
    pruned->RemoveNotEffectiveProfile();
    EXPECT_EQ(order(*pruned), std::vector<int>{3});
}

TEST(KQProject, ExtensionsAndLayerTable)
{
    Held<KQProject> project = hold(new KQProject);
    SpString note;
    project->GetNoteString(note);
    EXPECT_STREQ(note, "");
    project->SetNoteString("hello");
    project->GetNoteString(note);
    EXPECT_STREQ(note, "hello");
    EXPECT_EQ(project->GetExtensionList()->itemCount(), 1);
    EXPECT_EQ(project->GetExtData(0), nullptr);

    // The first general record answers id 0 whatever its own id.
    auto* mesh = new KQGeneralParameter(6, 5, 5);
    project->GetExtensionList()->appendLast(mesh);
    project->GetExtensionList()->appendLast(new KQGeneralParameter(0, 5, 15));
    // The mesh record is found although its own id is 6 and a later record does carry id 0, so the
    // order of appending matters here.
    EXPECT_EQ(project->GetExtData(0), mesh);
    auto* holes = new PmList;
    holes->appendLast(new KQGeneralParameter(101, 5, 5));
    project->GetExtensionList()->appendLast(holes);
    // For a list of general records the lookup matches the id of the record inside but answers the
    // list, so a caller must check which type it got.
    EXPECT_EQ(project->GetExtData(101), holes);
    EXPECT_EQ(project->GetExtData(201), nullptr);

    // The flag gives the direction: true reads the layer table from the extension records, false
    // saves it to them. Reading fails while no layer record has been saved.
    EXPECT_FALSE(project->SyncLayerTable(true));
    Held<KQLayerInfo> layers = hold(new KQLayerInfo);
    layers->NewLayer("top");
    EXPECT_FALSE(project->SetLayerTable(layers.get()));
    EXPECT_TRUE(project->SyncLayerTable(false));
    // Saving again must replace the earlier record. The count of "__layer__" records below would
    // be 2 if it were appended.
    EXPECT_TRUE(project->SyncLayerTable(false));
    int saved = 0;
    PmList* ext = project->GetExtensionList();
    // The type is checked before the cast because the list mixes note, general and layer records
    // with plain lists.
    for (int more = ext->top(); more; more = ext->next())
        if (ext->item()->isA() == PmListTag::kTypeId && static_cast<PmListTag*>(ext->item())->name() == "__layer__")
            ++saved;
    EXPECT_EQ(saved, 1);
    EXPECT_TRUE(project->SyncLayerTable(true));
    EXPECT_TRUE(project->GetLayerTableObject()->IsExist("top"));
}

TEST(KQProject, RecordRoundTrip)
{
    Held<KQProject> project = projectWith({1, 2}, 2);
    const double size[3] = {100, 50, 20}, at[3] = {0, 0, 0};
    project->SetMillingDirection(2, 1, size, at);
    const double offset[3] = {1, 2, 3};
    project->SetOffsetOrign(offset);
    project->SetNoteString("n");
    const int types[4] = {-1, 1, -1, 1};
    project->SetMillingConstraintType(types);

    const auto stream = kqtest::saveObjects({project.get()});
    const auto words = kqtest::words(stream);
    EXPECT_EQ(words[2], 6004);
    // The stored length is 4 less than the bytes that follow it. 452 is 444 fixed bytes plus 4 for
    // "abc" with its end mark and 4 for the padded empty material.
    EXPECT_EQ(words[3], 452); // "abc" and an empty material: 456 bytes follow

    kqtest::LoadedObjects loaded(stream);
    auto* back = dynamic_cast<KQProject*>(loaded.object(1));
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->GetProjectName(), "abc");
    EXPECT_EQ(order(*back), (std::vector<int>{1, 2}));
    EXPECT_EQ(back->GetCurrentPorfile(), 2);
    EXPECT_EQ(back->GetUpDirection(), 2);
    EXPECT_EQ(back->GetBaseOrigin(), 1);
    // The matrices are compared exactly, without a tolerance, since a stored double must come back
    // with the same bits.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(back->GetModelToWorkMatrix()[i], project->GetModelToWorkMatrix()[i]) << i;
    int backTypes[4];
    back->GetMillingConstraintType(backTypes);
    EXPECT_EQ(std::vector<int>(backTypes, backTypes + 4), std::vector<int>(types, types + 4));
    SpString note;
    back->GetNoteString(note);
    EXPECT_STREQ(note, "n");
    // Saving the loaded project must give the same bytes, which also covers the fields not
    // compared one by one above.
    EXPECT_EQ(kqtest::saveObjects({back}), stream);
}

TEST(KQProject, RecordWithoutOffsetOrigin)
{
    // "abc", empty material, format flag 0: the record ends after the reserved ints.
    platform::ByteWriter w;
    w.i32(6004);
    // The same sum as for a full record, 444 + 8, less 24 for the three doubles of the offset
    // origin: 428, with 432 bytes following.
    w.i32(444 + 8 - 24);
    w.i32(4);
    w.bytes("abc\0", 4);
    w.i32(4);
    w.zeros(4);
    w.i32(0);
    w.i32(0);
    w.i32(0);
    w.bytes("\0\0\0\0", 4);
    w.zeros(16);
    for (int v : {7, 1, 0, 0, 0, 0})
        w.i32(v);
    // Elements 0, 5, 10 and 15 are the diagonal, so both matrices are the identity.
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 16; ++k)
            w.f64(k % 5 == 0 ? 1.0 : 0.0);
    w.f64(20);
    w.zeros(4 + 16 + 32 + 32 + 12);
    w.f64(99); // the next record: never read as the offset origin
    PrFile file(w.take());
    Held<KQProject> p = hold(new KQProject);
    ASSERT_EQ(p->loadPart(&file), 1);
    EXPECT_EQ(p->GetProjectId(), 7);
    // The record was written with flag 0, yet the loaded project has 1, the same as a new one.
    EXPECT_EQ(p->GetFormatFlag(), 1);
    // Starts at 5 so that the zeros found afterwards must have been written by the call.
    double o[3] = {5, 5, 5};
    p->GetOffsetOrign(o);
    EXPECT_EQ(o[0], 0.0);
    EXPECT_EQ(o[2], 0.0);
    // The 8 bytes left are the trailing 99, so loading stopped exactly at the end of the record.
    EXPECT_EQ(file.left(), 8);
}

TEST(KQProject, StockPlacement)
{
    // One placement: the origin expected in model coordinates, and a single point given in both
    // the stock and the model frame.
    struct Case {
        int up, corner, reverse;
        double size[3];
        SpCoord3 origin, stockPoint, modelPoint;
    };
    const Case cases[] = {
        {0, 0, 0, {100, 50, 20}, {0, 0, 20}, {10, 10, -5}, {10, 10, 15}},
        {0, 2, 0, {100, 50, 20}, {100, 50, 20}, {10, 0, 0}, {90, 50, 20}},
        {2, 0, 0, {10, 20, 30}, {10, 0, 30}, {0, 0, -10}, {0, 0, 30}},
        {1, 0, 0, {10, 20, 30}, {10, 0, 0}, {1, 0, 0}, {9, 0, 0}},
        {1, 0, 1, {10, 20, 30}, {0, 20, 0}, {0, 1, 0}, {0, 19, 0}},
        {4, 1, 0, {10, 20, 30}, {0, 20, 0}, {1, 2, 0}, {2, 20, 1}},
        {5, 3, 0, {10, 20, 30}, {10, 0, 0}, {1, 2, -3}, {8, 3, 1}},
        {9, 0, 0, {10, 20, 30}, {0, 0, 30}, {1, 2, 3}, {1, 2, 33}},
    };
    for (const Case& c : cases) {
        // The reverse axis type is static and so shared by all projects. It has to be set before
        // the placement is computed and put back to 0 after the loop, or later tests would place
        // their stock differently.
        KQProject::SetReverseAxisType(c.reverse);
        Held<KQProject> p = hold(new KQProject);
        const double at[3] = {0, 0, 0};
        EXPECT_EQ(p->SetMillingDirection(c.up, c.corner, c.size, at), 0);
        double origin[3];
        p->GetOrigin(origin);
        expectNear(SpCoord3(origin[0], origin[1], origin[2]), c.origin, "origin");
        // Despite its name, GetModelToStock() takes stock coordinates to model coordinates, and
        // GetStockToModel() goes the other way. In the first case the stock point z -5 lies below
        // the top at 20 and maps to model z 15. The case with up direction 9 is placed as for 0.
        expectNear(map(p->GetModelToStock(), c.stockPoint), c.modelPoint, "stock to model");
        expectNear(map(p->GetStockToModel(), c.modelPoint), c.stockPoint, "model to stock");
    }
    KQProject::SetReverseAxisType(0);

    // A corner outside 0..3 gives the identity.
    Held<KQProject> odd = hold(new KQProject);
    // The position is not zero, so a translation would show if the placement were applied.
    const double size[3] = {1, 2, 3}, at[3] = {4, 5, 6};
    odd->SetMillingDirection(0, 4, size, at);
    EXPECT_EQ(SpMat44(odd->GetModelToStock()).isUnit(), 1);
}

TEST(KQProject, SidesFollowTheCornerAndOffsetOriginKeepsMarks)
{
    Held<KQProject> p = projectWith({1}, 1);
    const double size[3] = {100, 50, 20}, at[3] = {0, 0, 0};
    p->SetMillingDirection(0, 0, size, at);
    const int types[4] = {1, -1, -1, -1};
    p->SetMillingConstraintType(types);
    const double ranges[4] = {1, 2, 3, 4};
    p->SetMillingConstraintRange(ranges);

    // Going from corner 0 to corner 1 hands each side the values of the next one: ranges {1, 2, 3,
    // 4} become {2, 3, 4, 1}, and the wall on side 0 is now on side 3. Returning to corner 0 turns
    // them back.
    p->SetMillingDirection(0, 1, size, at);
    int t[4];
    double r[4];
    p->GetMillingConstraintType(t);
    p->GetMillingConstraintRange(r);
    EXPECT_EQ(std::vector<int>(t, t + 4), (std::vector<int>{-1, -1, -1, 1}));
    EXPECT_EQ(std::vector<double>(r, r + 4), (std::vector<double>{2, 3, 4, 1}));
    p->SetMillingDirection(0, 0, size, at);
    p->GetMillingConstraintType(t);
    EXPECT_EQ(std::vector<int>(t, t + 4), std::vector<int>(types, types + 4));

    // Turning over with the reverse axis type 1 exchanges sides 1 and 3; type 0 does not.
    KQProject::SetReverseAxisType(1);
    p->SetMillingDirection(1, 0, size, at);
    p->GetMillingConstraintRange(r);
    EXPECT_EQ(std::vector<double>(r, r + 4), (std::vector<double>{1, 4, 3, 2}));
    KQProject::SetReverseAxisType(0);
    p->SetMillingDirection(0, 0, size, at);
    p->GetMillingConstraintRange(r);
    EXPECT_EQ(std::vector<double>(r, r + 4), (std::vector<double>{1, 4, 3, 2}));

    clearMarks(*p);
    const double offset[3] = {5, 0, 0};
    p->SetOffsetOrign(offset);
    const double* work = p->GetModelToWorkMatrix();
    // Elements 12 to 14 hold the translation: the stock origin (0, 0, 20) plus the offset (5, 0,
    // 0). The inverse therefore takes (5, 0, 20) to zero.
    EXPECT_EQ(work[12], 5.0);
    EXPECT_EQ(work[13], 0.0);
    EXPECT_EQ(work[14], 20.0);
    expectNear(map(p->GetWorkToModelMatrix(), SpCoord3(5, 0, 20)), SpCoord3(0, 0, 0), "work origin");
    EXPECT_TRUE(marked(*p).empty());
    // Even an unchanged size and position marks the process, whereas moving the offset origin did
    // not.
    p->ChangeWorkSizeAndPosition(size, at);
    EXPECT_EQ(marked(*p), std::vector<int>{1});

    // The drawn axes sit on the work matrix and are rebuilt with the axis length.
    KQAxisLines* axes = p->GetAxis();
    ASSERT_NE(axes, nullptr);
    // A second call answers the same object, so the axes are kept between calls.
    EXPECT_EQ(axes, p->GetAxis());
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(static_cast<const double*>(axes->matrix())[i], p->GetModelToWorkMatrix()[i]) << i;
    // 0.0005 is refused and the old length stays, while 0.001 is still accepted.
    p->SetAxisLength(0.0005);
    EXPECT_EQ(p->GetAxisLength(), 20.0);
    p->SetAxisLength(0.001);
    EXPECT_EQ(p->GetAxisLength(), 0.001);
}

TEST(KQProject, CopiesKeepWhatTheyShould)
{
    Held<KQProject> source = projectWith({1, 2}, 1);
    const double size[3] = {10, 20, 30}, at[3] = {0, 0, 0};
    source->SetMillingDirection(3, 2, size, at);
    const double offset[3] = {1, 1, 1};
    source->SetOffsetOrign(offset);
    const double taper[4] = {0.5, 0, 0, 0};
    source->SetMillingConstraintTaper(taper);
    source->SetMaterial("oak");

    Held<KQProject> copy = hold(static_cast<KQProject*>(source->duplicate()));
    // duplicate() returns an object without a counted reference; the one counted here comes from
    // hold().
    EXPECT_EQ(copy->refCount(), 1);
    EXPECT_EQ(order(*copy), (std::vector<int>{1, 2}));
    // The processes are copied as well, so changing one in the copy leaves the source alone.
    EXPECT_NE(copy->GetProfile(1), source->GetProfile(1));
    double t[4];
    copy->GetMillingConstraintTaper(t);
    EXPECT_EQ(t[0], 0.5);
    double o[3];
    copy->GetOffsetOrign(o);
    EXPECT_EQ(o[1], 1.0);
    EXPECT_EQ(copy->GetLayerTableObject(), nullptr);

    Held<KQProject> other = projectWith({5}, 5);
    other->SetProjectName("mine");
    // Takes over the material, up direction and matrices but keeps the target's own name and
    // processes.
    other->CopyPropertyOnly(source.get(), 0);
    EXPECT_STREQ(other->GetProjectName(), "mine");
    EXPECT_EQ(order(*other), std::vector<int>{5});
    EXPECT_STREQ(other->GetMaterial(), "oak");
    EXPECT_EQ(other->GetUpDirection(), 3);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(other->GetWorkToModelMatrix()[i], source->GetWorkToModelMatrix()[i]);
}

TEST(KQProject, CutShortDocumentsLoadWithoutHarm)
{
    // A project with two processes (their blocks, targets, area and result texts) cut off at
    // every length, and with every word in turn replaced by a large value.
    Held<KQProject> project = projectWith({1, 2}, 1);
    const double square[12] = {0, 0, 0, 10, 0, 0, 10, 10, 0, 0, 10, 0};
    project->GetProfile(1)->SetMillingArea(4, square, 0);
    project->GetProfile(2)->AddTargetSurface(3, 1);
    project->SetNoteString("note");
    const auto stream = kqtest::saveObjects({project.get()});
    // There are no expectations in these loops; the test passes when each load and the release
    // after it finish. Steps of 3 also place cuts inside the 4-byte words, and length 0 is an
    // empty document.
    for (std::size_t n = 0; n < stream.size(); n += 3) {
        const std::vector<std::uint8_t> cut(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(n));
        kqtest::LoadedObjects loaded(cut);
    }
    for (std::size_t at = 0; at + 4 <= stream.size(); at += 4) {
        std::vector<std::uint8_t> bent = stream;
        // In a little-endian word this is the highest byte, so a count of 2 becomes 0x7F000002:
        // huge but still positive, and not caught by a mere test for negative numbers.
        bent[at + 3] = 0x7F;
        kqtest::LoadedObjects loaded(bent);
    }
}
