// The process list: ordering operations, counters, the tool list and its persistent form.
#include "core/job/TAVProject.h"

#include "core/TAVCoreObjectFile.h"
#include "core/job/TAVProcess.h"
#include "core/tests/TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using coretest::TempDir;

// Appending hands a process over to the project, which is why the fixture deletes none of them. A
// test that takes one out with Erase has to delete it itself.
struct ThreeProcesses : ::testing::Test {
    ThreeProcesses()
    {
        for (TAVProcess* p : {a, b, c})
            project.Append(p);
    }
    std::vector<TAVProcess*> order() const
    {
        std::vector<TAVProcess*> out;
        // The count is signed; a negative one converted to size_t would ask for an enormous
        // reservation, hence the lower bound of 0.
        out.reserve(static_cast<std::size_t>(std::max(project.GetProcessNumber(), 0)));
        for (std::int32_t i = 0; i < project.GetProcessNumber(); ++i)
            out.push_back(project.GetProcess(i));
        return out;
    }
    TAVProject project;
    TAVProcess* a = new TAVProcess;
    TAVProcess* b = new TAVProcess;
    TAVProcess* c = new TAVProcess;
};

TEST_F(ThreeProcesses, InsertBeforAndAfterMoveOnePlace)
{
    // The process at the given index changes places with the one before it: c at 2 moves to 1 and
    // b slides to 2.
    project.InsertBefor(2, c);
    EXPECT_EQ(order(), (std::vector<TAVProcess*>{a, c, b}));
    project.InsertBefor(2, b);
    EXPECT_EQ(order(), (std::vector<TAVProcess*>{a, b, c}));
    // Index 0 has no predecessor, so nothing moves. The same holds for InsertAfter at the last
    // index, and a negative index or a null process is ignored too.
    project.InsertBefor(0, c);
    EXPECT_EQ(order(), (std::vector<TAVProcess*>{a, b, c}));
    project.InsertAfter(0, a);
    EXPECT_EQ(order(), (std::vector<TAVProcess*>{b, a, c}));
    project.InsertAfter(0, b);
    EXPECT_EQ(order(), (std::vector<TAVProcess*>{a, b, c}));
    project.InsertAfter(2, c);
    EXPECT_EQ(order(), (std::vector<TAVProcess*>{a, b, c}));
    project.InsertAfter(-1, c);
    project.InsertBefor(1, nullptr);
    EXPECT_EQ(order(), (std::vector<TAVProcess*>{a, b, c}));
}

TEST_F(ThreeProcesses, RemoveForgetsTheTotalTimeEraseDoesNot)
{
    project.SaveTotalTime(120);
    // With three processes 3 is one past the end: nothing is removed, so the total time stays as
    // well.
    project.Remove(3);
    EXPECT_EQ(project.GetProcessNumber(), 3);
    EXPECT_EQ(project.GetTotalTime(), 120);
    project.Erase(b);
    EXPECT_EQ(project.GetTotalTime(), 120);
    // The deletion must come after Erase, or the list would keep a dangling pointer.
    delete b;
    project.Remove(0);
    EXPECT_EQ(order(), (std::vector<TAVProcess*>{c}));
    EXPECT_EQ(project.GetTotalTime(), -1);
    // A bad index gives null here, on both sides of the range, unlike the regions of a process,
    // which throw.
    EXPECT_EQ(project.GetProcess(-1), nullptr);
    EXPECT_EQ(project.GetProcess(1), nullptr);
}

TEST_F(ThreeProcesses, ToolListCountsOnlyNewTools)
{
    a->SetToolID(platform::Guid::create());
    b->SetToolID(platform::Guid::create());
    c->SetToolID(a->GetToolID());
    std::vector<platform::Guid> tools{a->GetToolID()};
    // The given list already holds the tool shared by a and c, so only b's is new. The call also
    // appends it, which makes the size 2 and the count of the second call 0.
    EXPECT_EQ(project.GetToolNumberInAllProcess(tools), 1);
    EXPECT_EQ(tools.size(), 2u);
    EXPECT_EQ(project.GetToolNumberInAllProcess(tools), 0);
}

TEST_F(ThreeProcesses, SetDisplayShowsOnlyTheGivenProcess)
{
    // Something has to be shown first, or the check that a gets hidden would prove nothing.
    a->SetIsDisplay(true);
    project.SetDisplay(b);
    EXPECT_FALSE(a->IsDisplay());
    EXPECT_EQ(b->IsDisplay(), b->GetAISIndex() > 0);
    // Without an argument Erase only hides: the processes stay alive, so b can still be asked.
    project.Erase();
    EXPECT_FALSE(b->IsDisplay());
}

TEST(TAVProjectCounters, NameAndFileCountersPerKind)
{
    TAVProject project;
    project.ResetAllProcNameIndex();
    // Reading a counter returns its value and then raises it. After 0 and 1 it stands at 2, the
    // decrement makes it 1, and 1 is handed out again.
    EXPECT_EQ(project.GetProcNameIndex(TAVProject::Finish), 0);
    EXPECT_EQ(project.GetProcNameIndex(TAVProject::Finish), 1);
    project.DecrementProcNameIndex(TAVProject::Finish);
    EXPECT_EQ(project.GetProcNameIndex(TAVProject::Finish), 1);
    EXPECT_EQ(project.GetProcIndex(TAVProject::Drill), 0);
    // There is no stop at zero: the drilling counter goes from 1 to 0, while the roughing counter,
    // not used yet, goes from 0 to -1.
    project.DecrementAllProcIndex();
    EXPECT_EQ(project.GetProcIndex(TAVProject::Drill), 0);
    EXPECT_EQ(project.GetProcIndex(TAVProject::Rough), -1);
    double top = 0, bottom = 0, left = 0, right = 0;
    // Without processes the four results are the very low value a maximum search starts from, not
    // the zeros passed in.
    project.GetMaxFrameMgn(top, bottom, left, right);
    for (double v : {top, bottom, left, right})
        EXPECT_EQ(v, -9.999e9);
}

/// Saves `project` and its processes as an object file and loads them back the way the project
/// file reader does: records by id, then the list's references re-linked.
struct Loaded {
    std::unique_ptr<TAVProject> project;
    // Members are destroyed in reverse order, so these go before the project whose list points to
    // them. They must be erased from the list first, or they would be deleted twice.
    std::vector<std::unique_ptr<TAVProcess>> owned;
};

Loaded saveAndLoad(const TempDir& dir, TAVProject& project)
{
    const std::string path = dir.file("project.bin");
    {
        TAVCoreObjectFile out;
        EXPECT_TRUE(out.OpenWrite(path));
        EXPECT_TRUE(out.WriteObject(&project, true));
        EXPECT_EQ(out.WriteObjects(), 0);
        // The 0 stands where the next record's id would be and ends the reading loop below.
        EXPECT_TRUE(out.WriteInt(0));
        out.Close();
    }
    Loaded loaded;
    TAVCoreObjectFile in;
    EXPECT_TRUE(in.OpenRead(path));
    std::int32_t reference = 0, id = 0, end = 0;
    // The project's reference comes before its record. Its value is not needed, but it must be
    // read to reach the first id.
    EXPECT_TRUE(in.ReadPointer(reference));
    while (in.ReadInt(id) && id != 0) {
        if (id == TAVObjectIds::kProject) {
            loaded.project = std::make_unique<TAVProject>();
            EXPECT_TRUE(loaded.project->LoadObjectDataPart(in));
        } else {
            EXPECT_EQ(id, TAVObjectIds::kProcess);
            loaded.owned.push_back(std::make_unique<TAVProcess>());
            EXPECT_TRUE(loaded.owned.back()->LoadObjectDataPart(in));
        }
        EXPECT_TRUE(in.ReadInt(end));
        EXPECT_EQ(end, TAVObjectIds::kEndOfRecord);
    }
    // Linking has to wait until all records are read, because the project's record can refer to
    // processes that come later in the file.
    loaded.project->RemapPointer(in);
    return loaded;
}

TEST(TAVProjectPersistence, ProcessesAndCountersRoundTrip)
{
    TempDir dir;
    TAVProject project;
    for (const char* name : {"first", "second"}) {
        auto* p = new TAVProcess;
        p->SetProcessName(name);
        project.Append(p);
    }
    // These two calls are made for their side effect: each raises its counter from 0 to 1, which
    // is what the loaded project must return.
    project.GetProcIndex(TAVProject::Drill);
    project.GetProcNameIndex(TAVProject::Finish);
    Loaded loaded = saveAndLoad(dir, project);
    ASSERT_EQ(loaded.project->GetProcessNumber(), 2);
    EXPECT_EQ(loaded.project->GetProcess(0)->GetProcessName(), "first");
    EXPECT_EQ(loaded.project->GetProcess(1)->GetProcessName(), "second");
    // The same address is expected: the list points to the loaded objects themselves, in the order
    // of their records.
    EXPECT_EQ(loaded.project->GetProcess(0), loaded.owned[0].get());
    EXPECT_EQ(loaded.project->GetProcIndex(TAVProject::Drill), 1);
    EXPECT_EQ(loaded.project->GetProcNameIndex(TAVProject::Finish), 1);
    EXPECT_EQ(loaded.project->GetProcNameIndex(TAVProject::Drill), 0);
    // The list does not own what the test loaded.
    for (auto& p : loaded.owned)
        loaded.project->Erase(p.get());
}

TEST(TAVProjectPersistence, Version1200LeavesDrillingCountersUnset)
{
    TempDir dir;
    const std::string path = dir.file("old.bin");
    {
        TAVCoreObjectFile out;
        EXPECT_TRUE(out.OpenWrite(path));
        EXPECT_TRUE(TAVProject().TAVObject::SaveObjectDataPart(out));
        // After the id and the version come the older fields, with nothing for drilling. No end
        // marker is needed, since the load is called directly and nothing reads past it.
        for (std::int32_t v : {1002, 1200, 0, 4, 5, 6, 7, 0})
            EXPECT_TRUE(out.WriteInt(v));
        out.Close();
    }
    TAVCoreObjectFile in;
    EXPECT_TRUE(in.OpenRead(path));
    TAVProject loaded;
    ASSERT_TRUE(loaded.LoadObjectDataPart(in));
    EXPECT_EQ(loaded.GetProcIndex(TAVProject::Rough), 5);
    // The largest number written is 7, so the 8 shows that this counter is not taken over from the
    // file unchanged.
    EXPECT_EQ(loaded.GetProcNameIndex(TAVProject::Finish), 8);
    EXPECT_EQ(loaded.GetProcIndex(TAVProject::Drill), 0);
    EXPECT_EQ(loaded.GetProcNameIndex(TAVProject::Drill), 0);
}

} // namespace
