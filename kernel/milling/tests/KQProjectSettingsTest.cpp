// Project settings: the milling constraint and which changes send every process back for new
// CL data, and the settings kept as records of the extension list (made on first use, found
// again after loading, extended when an older record is shorter).
#include "kernel/milling/KQDisplayLines.h"
#include "kernel/milling/KQGeneralParameter.h"
#include "kernel/milling/KQProfile.h"
#include "kernel/milling/KQProject.h"
#include "kernel/model/PmList.h"
#include "kernel/values/SpBox.h"

#include "kernel/model/tests/ObjectStream.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Deleter that gives back one reference instead of deleting, because kernel objects are reference
// counted and a list may still share them.
struct Unref {
    void operator()(const PmObject* p) const { p->unref(); }
};
template <class T> using Held = std::unique_ptr<T, Unref>;

// Takes a reference first, so the unref at the end of the scope is balanced for new objects and
// for objects that a list also refers to.
template <class T> Held<T> hold(T* p)
{
    p->ref();
    return Held<T>(p);
}

// A project with one effective and one removed process, neither needing new CL data.
Held<KQProject> projectWithProcesses()
{
    Held<KQProject> project = hold(new KQProject);
    project->Create(1, "p", 1);
    // The ids differ in sign: 1 is the effective process and -2 the removed one, and both go into
    // the same profile list.
    for (int id : {1, -2}) {
        auto* process = new KQProfile;
        process->Create(1, 1, id, "a");
        project->profiles()->appendLast(process);
    }
    return project;
}

// Sets the status of both kinds of process back to 0, so that the next marked() shows only what
// the call in between did. The walk moves the list's own cursor, so it must not run inside another
// walk of the same list.
void settle(KQProject& project)
{
    PmList* list = project.profiles();
    for (int more = list->top(); more; more = list->next())
        static_cast<KQProfile*>(list->item())->SetStatus(0);
}

// Which processes (effective or removed) need new CL data.
std::vector<int> marked(KQProject& project)
{
    // Results come in list order, the effective process first and the removed one second, which is
    // the order kAll and kNone are compared in.
    std::vector<int> marks;
    PmList* list = project.profiles();
    for (int more = list->top(); more; more = list->next())
        marks.push_back(static_cast<KQProfile*>(list->item())->RequireCLGenerate());
    return marks;
}

// One entry for each process of projectWithProcesses(); adding a process there means extending
// both vectors.
const std::vector<int> kAll{1, 1};
const std::vector<int> kNone{0, 0};

std::vector<int> typesOf(const KQProject& project)
{
    // Uses EXPECT because a fatal ASSERT cannot stand in a function that returns a value.
    int t[4];
    EXPECT_EQ(project.GetMillingConstraintType(t), 4);
    return {t[0], t[1], t[2], t[3]};
}

// Counts only records standing directly in the list. Items of another class fail the cast and are
// skipped, and records inside a nested list are not seen.
int countRecords(PmList* list, int id)
{
    int n = 0;
    for (int more = list->top(); more; more = list->next())
        if (auto* r = dynamic_cast<KQGeneralParameter*>(list->item()); r && r->getID() == id)
            ++n;
    return n;
}

// Counts nested lists by their exact type id, which shows whether a setting made a second list
// instead of finding its first.
int countLists(PmList* list)
{
    int n = 0;
    for (int more = list->top(); more; more = list->next())
        n += list->item()->isA() == PmList::kTypeId;
    return n;
}

} // namespace

TEST(ProjectSettings, ConstraintChangesMarkEveryProcessOnlyWhenSomethingChanged)
{
    Held<KQProject> p = projectWithProcesses();
    settle(*p);
    // The project starts with the constraint off, so writing 0 changes nothing. The setter returns
    // the value now set.
    EXPECT_EQ(p->SetMillingConstraint(0), 0);
    EXPECT_EQ(marked(*p), kNone);
    EXPECT_EQ(p->SetMillingConstraint(1), 1);
    EXPECT_EQ(marked(*p), kAll); // the removed process too

    settle(*p);
    // Only -1 survives as "no wall"; 5 and 0 are both stored as 1, so {5, -1, 0, -1} reads back as
    // {1, -1, 1, -1}.
    const int odd[4] = {5, -1, 0, -1};
    EXPECT_EQ(p->SetMillingConstraintType(odd), 4);
    EXPECT_EQ(typesOf(*p), (std::vector<int>{1, -1, 1, -1}));
    EXPECT_EQ(marked(*p), kAll);
    settle(*p);
    // 7 also becomes 1, so this equals the stored {1, -1, 1, -1}. The comparison must use the
    // converted values, or the processes would be marked for nothing.
    const int same[4] = {7, -1, 1, -1};
    p->SetMillingConstraintType(same);
    EXPECT_EQ(marked(*p), kNone);

    const double ranges[4] = {5, 6, 7, 8};
    EXPECT_EQ(p->SetMillingConstraintRange(ranges), 1);
    EXPECT_EQ(marked(*p), kAll);
    settle(*p);
    // The return value is 1 again although nothing changed, so it cannot tell a caller whether the
    // processes were marked.
    EXPECT_EQ(p->SetMillingConstraintRange(ranges), 1);
    EXPECT_EQ(marked(*p), kNone);
    const double tapers[4] = {0.1, 0, 0, 0};
    EXPECT_EQ(p->SetMillingConstraintTaper(tapers), 1);
    EXPECT_EQ(marked(*p), kAll);
}

TEST(ProjectSettings, WallTaperSwitchWritesZeroOrOneOnEverySide)
{
    Held<KQProject> p = projectWithProcesses();
    // With -1 on the four sides there is no wall, so IsCreateWall() is false even with the
    // constraint switched on.
    const int none[4] = {-1, -1, -1, -1};
    p->SetMillingConstraintType(none);
    p->SetMillingConstraint(1);
    EXPECT_FALSE(p->IsCreateWall());
    settle(*p);

    // Passing 0 still has an effect: the four sides go from -1 to 1, which marks the processes and
    // makes IsCreateWall() true, while the taper switch itself reads 0.
    EXPECT_EQ(p->EnableWallTaper(0), 0);
    EXPECT_EQ(marked(*p), kAll);
    EXPECT_TRUE(p->IsCreateWall());
    EXPECT_EQ(typesOf(*p), (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(p->IsEnableWallTaper(), 0);

    settle(*p);
    // The argument comes back as given, 3, but the stored switch is 1. That is why
    // EnableWallTaper(1) below finds nothing to change.
    EXPECT_EQ(p->EnableWallTaper(3), 3);
    EXPECT_EQ(p->IsEnableWallTaper(), 1);
    EXPECT_EQ(marked(*p), kAll);
    settle(*p);
    p->EnableWallTaper(1);
    EXPECT_EQ(marked(*p), kNone);

    // The sides still have their walls here; switching the constraint off is enough to make
    // IsCreateWall() false.
    p->SetMillingConstraint(0);
    EXPECT_FALSE(p->IsCreateWall());
}

TEST(ProjectSettings, SolidMeshAndRaisedBottomRecordsAreMadeOnFirstUse)
{
    Held<KQProject> p = hold(new KQProject);
    // Reading alone creates the record with its default of 500 divisions.
    EXPECT_EQ(p->GetSolidMeshDivisionNumber(), 500);
    EXPECT_EQ(countRecords(p->GetExtensionList(), 6), 1);
    // With type 0 the mesh size is the longest side over the division number: 60 / 500 = 0.12.
    const double size[3] = {40, 60, 10};
    double mesh = 0;
    EXPECT_EQ(p->GetMeshSize(size, mesh), 0);
    EXPECT_DOUBLE_EQ(mesh, 0.12);
    // These setters return the former value: type 0, length 0.5 and, below, 500 divisions. With
    // type 2 the length 0.8 is used directly, whatever the size.
    EXPECT_EQ(p->SetSolidMeshType(2), 0);
    EXPECT_DOUBLE_EQ(p->SetSolidMeshLength(0.8), 0.5);
    EXPECT_EQ(p->GetMeshSize(size, mesh), 2);
    EXPECT_DOUBLE_EQ(mesh, 0.8);
    EXPECT_EQ(p->SetSolidMeshDivisionNumber(100), 500);

    EXPECT_EQ(p->GetRaisedBottomType(), 0);
    EXPECT_EQ(countRecords(p->GetExtensionList(), 7), 1);
    EXPECT_EQ(p->SetRaisedBottomType(3), 0);
    EXPECT_DOUBLE_EQ(p->SetRaisedBottomHeight(2.5), 0.0);
    EXPECT_EQ(p->GetRaisedBottomType(), 3);

    // The records travel with the project; the caches fill again after loading.
    kqtest::LoadedObjects loaded(kqtest::saveObjects({p.get()}));
    auto* back = dynamic_cast<KQProject*>(loaded.object(1));
    ASSERT_NE(back, nullptr);
    // The values differ from the defaults 0, 500 and 0.0, so they can only come from the loaded
    // records.
    EXPECT_EQ(back->GetSolidMeshType(), 2);
    EXPECT_EQ(back->GetSolidMeshDivisionNumber(), 100);
    EXPECT_DOUBLE_EQ(back->GetRaisedBottomHeight(), 2.5);
    // A getter that missed the loaded record would have made another one, and the count would be
    // 2.
    EXPECT_EQ(countRecords(back->GetExtensionList(), 6), 1);
    EXPECT_EQ(countRecords(back->GetExtensionList(), 7), 1);
}

TEST(ProjectSettings, RaisedBottomPreviewLiesBeyondTheBottomFace)
{
    struct Case {
        // Even up values place the preview below the box on its axis, odd ones above it: up 2 with
        // height 2 spans x from -1 to 1, up 3 spans 11 to 13. A height of 0 still gives a
        // thickness of 1.
        int up;
        double height;
        double corner[3];
        double extents[3];
    };
    // The box at (1, 2, 3) of size (10, 20, 5).
    const Case cases[] = {
        {0, 0.0, {1, 2, 2}, {10, 20, 1}}, {1, 2.0, {1, 2, 8}, {10, 20, 2}}, {2, 2.0, {-1, 2, 3}, {2, 20, 5}},
        {3, 2.0, {11, 2, 3}, {2, 20, 5}}, {4, 2.0, {1, 0, 3}, {10, 2, 5}},  {5, 2.0, {1, 22, 3}, {10, 2, 5}},
    };
    const double position[3] = {1, 2, 3}, size[3] = {10, 20, 5};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.up);
        Held<KQProject> p = hold(new KQProject);
        // The direction must be set before the preview is asked for, as it selects the face. Size
        // comes before position here but after it in the next call, and the compiler cannot catch
        // a swap.
        p->SetMillingDirection(c.up, 0, size, position);
        Held<KQCubicLines> box = hold(p->GetRaisedBottomPreviewData(position, size, c.height));
        SpBox bounds;
        ASSERT_EQ(box->getBoundary(bounds), 0);
        const double low[3] = {bounds.xmin(), bounds.ymin(), bounds.zmin()};
        const double high[3] = {bounds.xmax(), bounds.ymax(), bounds.zmax()};
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(low[k], c.corner[k], 1e-12) << k;
            EXPECT_NEAR(high[k] - low[k], c.extents[k], 1e-12) << k;
        }
    }
}

TEST(ProjectSettings, PositioningHolesComeBackInTheOrderAdded)
{
    Held<KQProject> p = hold(new KQProject);
    KQPosHoleParameter info;
    EXPECT_EQ(p->GetPosHoleInfo(info), -1);
    info.i0 = 1;
    info.i1 = 2;
    info.i2 = 3;
    info.i3 = 4;
    info.r[11] = 9.5;
    EXPECT_EQ(p->SetPosHoleInfo(info), 0);
    EXPECT_EQ(p->ClearAllPosHoleItem(), 0);
    // Each row is a position of three coordinates followed by the two further values of the hole.
    const double holes[3][5] = {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}, {11, 12, 13, 14, 15}};
    for (const auto& h : holes)
        EXPECT_EQ(p->SetPosHoleItem(h, h[3], h[4]), 0);

    // The record keeps the fields in its own order.
    auto* list = static_cast<PmList*>(p->GetExtData(101));
    ASSERT_NE(list, nullptr);
    // The information record heads the list and the holes follow it. Its integer slot 1 holds i2,
    // hence 3 and not 2.
    auto* record = static_cast<KQGeneralParameter*>(list->topItem());
    int second = 0;
    record->getInteger(1, second);
    EXPECT_EQ(second, 3);

    KQPosHoleParameter back;
    EXPECT_EQ(p->GetPosHoleInfo(back), 0);
    EXPECT_EQ(std::vector<int>({back.i0, back.i1, back.i2, back.i3}), std::vector<int>({1, 2, 3, 4}));
    EXPECT_EQ(back.r[5], 5.0); // the default came through unchanged
    EXPECT_EQ(back.r[11], 9.5);
    EXPECT_EQ(p->GetNumberOfPosHoleItem(), 3);
    // Successive calls step through the holes; once the third is delivered, the next call returns
    // -1.
    for (const auto& h : holes) {
        double at[3], a = 0, b = 0;
        ASSERT_EQ(p->GetPosHoleItem(at, a, b), 0);
        EXPECT_EQ(std::vector<double>({at[0], at[1], at[2], a, b}), std::vector<double>(h, h + 5));
    }
    double at[3], a, b;
    EXPECT_EQ(p->GetPosHoleItem(at, a, b), -1);

    // Clearing keeps the information record; an item of another kind is reported.
    p->ClearAllPosHoleItem();
    EXPECT_EQ(p->GetNumberOfPosHoleItem(), 0);
    list->appendLast(new KQGeneralParameter(5, 1, 1));
    // The count does not look at the kind of item, so the foreign record counts as 1 and only
    // reading it gives -3.
    EXPECT_EQ(p->GetNumberOfPosHoleItem(), 1);
    EXPECT_EQ(p->GetPosHoleItem(at, a, b), -3);
}

TEST(ProjectSettings, PositioningInfoOfALoadedProjectWritesTheExistingRecord)
{
    Held<KQProject> p = hold(new KQProject);
    KQPosHoleParameter info;
    info.i0 = 7;
    p->SetPosHoleInfo(info);
    const double hole[3] = {1, 1, 1};
    p->SetPosHoleItem(hole, 2, 3);

    kqtest::LoadedObjects loaded(kqtest::saveObjects({p.get()}));
    auto* back = dynamic_cast<KQProject*>(loaded.object(1));
    ASSERT_NE(back, nullptr);
    info.i0 = 8;
    EXPECT_EQ(back->SetPosHoleInfo(info), 0);
    // A second list here would mean that the loaded one was not found. The hole saved with it must
    // also survive the rewrite.
    EXPECT_EQ(countLists(back->GetExtensionList()), 1);
    KQPosHoleParameter read;
    EXPECT_EQ(back->GetPosHoleInfo(read), 0);
    EXPECT_EQ(read.i0, 8);
    EXPECT_EQ(back->GetNumberOfPosHoleItem(), 1);
}

TEST(ProjectSettings, SurfacingRecordOfFourteenRealsIsExtended)
{
    Held<KQProject> p = hold(new KQProject);
    KQSurfacingParameter s;
    EXPECT_EQ(p->GetSurfacingParameter(s), -1);

    // An older record: 5 ints, 14 reals, in an extension list the note text made.
    p->SetNoteString("");
    // An extension list exists now, but without a surfacing record the answer is still -1.
    EXPECT_EQ(p->GetSurfacingParameter(s), -1);
    auto* old = new KQGeneralParameter(0, 5, 14);
    // Integer slot 0 is read as s2 and slot 2 as s0, so the two values come back crossed over.
    old->setInteger(0, 30);
    old->setInteger(2, 10);
    old->setReal(13, 1.5);
    p->GetExtensionList()->appendLast(old);
    // A marker that must be overwritten: the old record ends at real 13, and the missing real 14
    // has to read as 0.
    s.d[14] = 99;
    EXPECT_EQ(p->GetSurfacingParameter(s), 0);
    EXPECT_EQ(s.s0, 10);
    EXPECT_EQ(s.s2, 30);
    EXPECT_EQ(s.d[13], 1.5);
    EXPECT_EQ(s.d[14], 0.0);

    s.d[14] = 4.25;
    s.s4 = 6;
    EXPECT_EQ(p->SetSurfacingParameter(s), 0);
    // The same object grew from 14 to 15 reals, so the pointer kept by the test sees the change
    // and no second record appears.
    EXPECT_EQ(old->realCount(), 15);
    EXPECT_EQ(countRecords(p->GetExtensionList(), 0), 1);
    KQSurfacingParameter back;
    EXPECT_EQ(p->GetSurfacingParameter(back), 0);
    EXPECT_EQ(back.d[14], 4.25);
    EXPECT_EQ(back.s4, 6);
    EXPECT_EQ(back.s0, 10);
}

TEST(ProjectSettings, LightsLiveInOneListHeadedByTheModel)
{
    Held<KQProject> p = hold(new KQProject);
    KQLightParameter light;
    EXPECT_EQ(p->GetLightParameter(0, &light), -1);
    EXPECT_EQ(p->GetLightModelParameter(nullptr), -1);

    // A null light makes the list, a zero model record and a zero light record numbered 0.
    EXPECT_EQ(p->SetLightParameter(3, nullptr), 0);
    KQLightModelParameter model;
    EXPECT_EQ(p->GetLightModelParameter(&model), 0);
    EXPECT_EQ(model.c[0], 0.0f);
    EXPECT_EQ(model.k6, 0);
    // The light made above has number 0 although 3 was asked for. A null output is accepted, which
    // turns the getter into a test for existence.
    EXPECT_EQ(p->GetLightParameter(0, nullptr), 0);
    EXPECT_EQ(p->GetLightParameter(3, nullptr), -1);

    light.lightNumber = 3;
    light.lightOption = 2;
    light.f20 = 7.0f;
    light.f31 = -2.0f;
    EXPECT_EQ(p->SetLightParameter(3, &light), 0);
    EXPECT_EQ(p->SetLightParameter(3, &light), 0); // found again, not appended
    // Left at its defaults apart from c[3]; the k6 of 1 read at the end comes from here and
    // replaces the 0 of the zero record.
    KQLightModelParameter bright;
    bright.c[3] = 0.5f;
    EXPECT_EQ(p->SetLightModelParameter(&bright), 0);
    EXPECT_EQ(countLists(p->GetExtensionList()), 1);

    auto* list = static_cast<PmList*>(p->GetExtData(201));
    ASSERT_NE(list, nullptr);
    // The model record, light 0 and light 3; appending light 3 twice would give 4.
    EXPECT_EQ(list->countItem(), 3);
    // The record orders the reals its own way: slot 4 holds f20.
    list->current(2);
    double slot4 = 0;
    static_cast<KQGeneralParameter*>(list->item())->getReal(4, slot4);
    EXPECT_EQ(slot4, 7.0);

    KQLightParameter back;
    EXPECT_EQ(p->GetLightParameter(3, &back), 0);
    EXPECT_EQ(back.lightOption, 2);
    EXPECT_EQ(back.f20, 7.0f);
    EXPECT_EQ(back.f31, -2.0f);
    // Never set by the test: the default of 180 made the trip through the record.
    EXPECT_EQ(back.f27, 180.0f);
    EXPECT_EQ(p->GetLightModelParameter(&model), 0);
    EXPECT_EQ(model.c[3], 0.5f);
    EXPECT_EQ(model.k6, 1);
}
