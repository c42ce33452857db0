// Processes: identity and CL file name, status rules, value access through the blocks, the
// milling area, target lists, copies, cutting direction and the process record.
#include "kernel/milling/KQCamParameter.h"
#include "kernel/milling/KQPolyline.h"
#include "kernel/milling/KQProfile.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmPoint.h"
#include "kernel/model/PrFile.h"

#include "kernel/model/tests/ObjectStream.h"

#include "platform/ByteWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Takes the base class, so one deleter serves both the processes and the points. It gives back a
// single reference and does not delete.
struct Unref {
    void operator()(const PmObject* p) const { p->unref(); }
};
using Held = std::unique_ptr<KQProfile, Unref>;

// A point entity held for the test's life.
std::unique_ptr<PmPoint, Unref> newPoint()
{
    // The reference taken on the next line is the one the deleter returns. The test keeps it while
    // the raw pointer is passed to several SetMillingArea calls.
    auto* point = new PmPoint(SpCoord3(1, 2, 3));
    point->ref();
    return std::unique_ptr<PmPoint, Unref>(point);
}

// The type given here is what GetMillingMode returns, and the id decides the CL file name. Tests
// that depend on neither use the defaults.
Held newProfile(int project = 3, int type = 2, int id = 7)
{
    auto* p = new KQProfile;
    p->ref();
    p->Create(project, type, id, "rough");
    return Held(p);
}

} // namespace

TEST(KQProfile, IdentityAndClFileName)
{
    Held p = newProfile(3, 2, 7);
    EXPECT_STREQ(p->GetCLFileName(), "clf0007.clf");
    EXPECT_EQ(p->GetParentProjectId(), 3);
    EXPECT_EQ(p->GetMillingMode(), 2);
    // Changing the id returns the one before it, and the file name follows at once: 7 becomes 12,
    // clf0007.clf becomes clf0012.clf. ChangeParent returns its earlier value in the same way.
    EXPECT_EQ(p->SetProfileId(12), 7);
    EXPECT_STREQ(p->GetCLFileName(), "clf0012.clf");
    EXPECT_EQ(p->SetProfileId(12345), 12);
    // The number is padded to four digits but not cut to them, so 12345 keeps all five.
    EXPECT_STREQ(p->GetCLFileName(), "clf12345.clf");
    EXPECT_EQ(p->ChangeParent(9), 3);

    p->SetProfileId(5);
    // An ineffective process is marked by the sign of its id. Asking twice for the same state must
    // not flip the sign back, so each call is made twice: 5, -5, -5, then 5, 5.
    p->SetEffective(0);
    EXPECT_EQ(p->GetProfileId(), -5);
    p->SetEffective(0);
    EXPECT_EQ(p->GetProfileId(), -5);
    p->SetEffective(1);
    EXPECT_EQ(p->GetProfileId(), 5);
    p->SetEffective(1);
    EXPECT_EQ(p->GetProfileId(), 5);

    int v = 0;
    EXPECT_EQ(p->GetValue("kq_forcing_out_within_a_helical_length_flag", v), 0);
    EXPECT_EQ(v, 1);
}

TEST(KQProfile, StatusRules)
{
    Held p = newProfile();
    EXPECT_EQ(p->GetRequirement(), 1);
    struct Case {
        int status;
        int requirement;
    };
    // Requirement 1 asks for CL data, 2 for a simulation, and 0 for neither.
    const Case cases[] = {{1, 1}, {11, 1}, {10, 2}, {22, 2}, {20, 0}, {21, 0}, {0, 0}, {3, 0}};
    for (const Case& c : cases) {
        // The mark is set again before each status, because status 11 clears it and would
        // otherwise hide what the later ones do.
        p->SetRecovered(1);
        p->SetStatus(c.status);
        EXPECT_EQ(p->GetRequirement(), c.requirement) << c.status;
        EXPECT_EQ(p->GetRecovered(), c.status == 11 ? 0 : 1) << c.status;
    }
    // The loop ends on status 3, whose requirement is 0, so neither step is asked for.
    EXPECT_EQ(p->RequireCLGenerate(), 0);
    EXPECT_EQ(p->RequireSimulation(), 0);

    p->SetOptimizeResultText("ok");
    p->SetStatus(21);
    EXPECT_STREQ(p->GetOptimizeResultText(), "ok");
    // Asking for a simulation on a finished process moves it from 21 to 10 and drops the
    // optimiser's text, which is then null and not empty.
    EXPECT_EQ(p->SetRequireSimulation(), 2);
    EXPECT_EQ(p->GetStatus(), 10);
    EXPECT_EQ(p->GetOptimizeResultText(), nullptr);

    EXPECT_EQ(p->SetRequireCLGenerate(), 1);
    EXPECT_EQ(p->GetStatus(), 1);
    // CL data is already needed here, and that requirement comes first: the call answers 1 and
    // does not lower it to 2.
    EXPECT_EQ(p->SetRequireSimulation(), 1);

    // Started at 9 so that the -1 is seen to be written by the call that reports no result.
    int r = 9;
    EXPECT_FALSE(p->GetSimulationResult(r));
    EXPECT_EQ(r, -1);
    // A result of 0 counts as a result, so whether one exists cannot be told from its value alone.
    p->SetSimulationResult(0);
    EXPECT_TRUE(p->GetSimulationResult(r));
    double len = 0;
    EXPECT_FALSE(p->GetToolOverHangLength(len));
    p->SetToolOverHangLength(true, 42.0);
    EXPECT_TRUE(p->GetToolOverHangLength(len));
    EXPECT_EQ(len, 42.0);
}

TEST(KQProfile, ValuesByName)
{
    Held p = newProfile();
    p->SetStatus(20);
    // With a last argument of 0 the value is stored and the status stays at 20. The same kind of
    // call with 1, further down, sends the process back to status 1.
    EXPECT_EQ(p->SetValue("cm_cutter_size", 6.0, 0), 0);
    EXPECT_EQ(p->GetStatus(), 20);
    double d = 0;
    p->GetToolBlock()->GetParameter("cm_cutter_size", d);
    EXPECT_EQ(d, 6.0);
    // The flag is 1 here, yet the status stays at 20: a name that is not found changes nothing.
    EXPECT_EQ(p->SetValue("unknown_name", 1, 1), -1);
    EXPECT_EQ(p->SetValue(static_cast<const char*>(nullptr), 1, 1), -1);
    EXPECT_EQ(p->GetStatus(), 20);
    EXPECT_EQ(p->SetValue("cm_escape_speed", 100.0, 1), 0);
    EXPECT_EQ(p->GetStatus(), 1);

    // Every block is asked: the packed word decodes through the process too.
    EXPECT_EQ(p->SetValue("cm_sf_cut_pitch_type", 1, 0), 0);
    int v = -1;
    EXPECT_EQ(p->GetValue("cm_sf_cut_pitch_type", v), 0);
    EXPECT_EQ(v, 1);
    // Written by name and read back by its index, 1, which ties the name to that place in the
    // auxiliary block.
    EXPECT_EQ(p->SetValue("kq_profile_version", 4, 0), 0);
    EXPECT_EQ(p->GetAuxBlock()->GetParameter(1, v), 0);
    EXPECT_EQ(v, 4);

    // Optimiser keys go to the optimiser block only and leave the status.
    p->SetStatus(20);
    // The last argument is 1, which for a process value would reset the status; for an optimiser
    // key it does not.
    EXPECT_EQ(p->SetOptValue("VERSION", 3, 1), 0);
    EXPECT_EQ(p->GetStatus(), 20);
    EXPECT_EQ(p->GetOptValue("VERSION", v), 0);
    EXPECT_EQ(v, 3);
    EXPECT_EQ(p->GetValue("cm_sf_clearance_zflag", v), 0);
    EXPECT_EQ(v, 0);
    // The two lookups do not fall back on each other: GetValue has just found this name, and the
    // optimiser block does not know it.
    EXPECT_EQ(p->GetOptValue("cm_sf_clearance_zflag", v), -1);
}

TEST(KQProfile, MillingAreaAndTargets)
{
    Held p = newProfile();
    p->SetStatus(20);
    // Type 5 is not taken over: the call still returns 0 and the type reads 0. As it was 0 before,
    // nothing changed and the status is kept, whereas type 1 below is a change and resets it.
    EXPECT_EQ(p->SetMillingAreaType(5), 0);
    EXPECT_EQ(p->GetMillingAreaType(), 0);
    EXPECT_EQ(p->GetStatus(), 20); // no change of type
    EXPECT_EQ(p->SetMillingAreaType(1), 0);
    EXPECT_EQ(p->GetStatus(), 1);

    const auto point = newPoint();
    p->SetStatus(20);
    // Appending to a process without an area starts one.
    PmGeom* first = p->SetMillingArea(point.get(), 1);
    // The area holds an object other than the point passed in, so the same point can be added
    // again below.
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, point.get());
    EXPECT_EQ(p->GetStatus(), 1);
    // The last argument chooses between appending and replacing: 1 takes the area to two items,
    // and the 0 further down leaves a single new one.
    p->SetMillingArea(point.get(), 1);
    EXPECT_EQ(p->GetMillingArea()->itemCount(), 2);
    EXPECT_EQ(p->GetMillingAreaForDrawing(), first);
    p->SetMillingArea(point.get(), 0);
    EXPECT_EQ(p->GetMillingArea()->itemCount(), 1);

    Held other = newProfile();
    // The items themselves are copied, not shared, as the differing top items show. Changing one
    // process's area must not reach the other's.
    other->CopyMillingArea(p->GetMillingArea());
    EXPECT_EQ(other->GetMillingArea()->itemCount(), 1);
    EXPECT_NE(other->GetMillingArea()->topItem(), p->GetMillingArea()->topItem());

    // Points become a closed polyline; append without an area starts one.
    const double square[12] = {0, 0, 0, 10, 0, 0, 10, 10, 0, 0, 10, 0};
    Held fresh = newProfile();
    auto* polyline = dynamic_cast<KQPolyline*>(fresh->SetMillingArea(4, square, 1));
    ASSERT_NE(polyline, nullptr);
    EXPECT_EQ(polyline->IsClosed(), 1);
    // Being closed is a mark on the polyline and not a repeated first point: four xyz triples go
    // in and four points are counted.
    EXPECT_EQ(polyline->GetCount(), 4);
    EXPECT_EQ(fresh->GetMillingArea()->itemCount(), 1);
    EXPECT_EQ(fresh->GetStatus(), 1);

    EXPECT_EQ(p->ResetMillingArea(), 0);
    EXPECT_EQ(p->GetMillingArea(), nullptr);
    EXPECT_EQ(p->GetMillingAreaType(), 0);
    EXPECT_EQ(p->GetMillingAreaForDrawing(), nullptr);

    // The pointer is fetched once and used through all the changes below, so adding, deleting and
    // clearing work on the same list object.
    KQCamSurfaceProperty* targets = p->GetSurfaceProperty();
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(p->AddTargetSurface(100 + i, i), i);
    // Count and capacity move differently. Eleven entries leave room for 20; deleting one takes
    // count to 10 and capacity to 19; clearing sets the count to 0 and keeps the 19.
    EXPECT_EQ(targets->Capacity(), 20);
    EXPECT_EQ(p->AddTargetCurve(5, 0), 0);
    EXPECT_EQ(targets->Delete(100), 0);
    // The entity went with the first call, so deleting it again finds nothing and returns -1.
    EXPECT_EQ(targets->Delete(100), -1);
    EXPECT_EQ(targets->Count(), 10);
    EXPECT_EQ(targets->Capacity(), 19);
    // Deleting closes the gap, and entity and value move together: 101 and its value 1 are now at
    // index 0.
    EXPECT_EQ(targets->EntityArray()[0], 101);
    EXPECT_EQ(targets->Value(0), 1);
    p->ClearTargetSurfaces();
    EXPECT_EQ(targets->Count(), 0);
    EXPECT_EQ(targets->Capacity(), 19);
    // Index 3 lies past the count of 0 but inside the capacity of 19, so it can be read. Clearing
    // also wipes the old entries.
    EXPECT_EQ(targets->EntityArray()[3], 0);
    // Curves have a list of their own, which clearing the surfaces leaves alone.
    EXPECT_EQ(p->GetTargetCurveProperty()->Count(), 1);
}

TEST(KQProfile, CopiesAndTemplates)
{
    Held p = newProfile();
    const auto point = newPoint();
    p->SetMillingArea(point.get(), 0);
    p->AddTargetSurface(4, 1);
    p->SetValue("cm_cutter_size", 3.0, 0);
    p->SetOptimizeResultText("done");
    p->SetStatus(20);
    p->SetRecovered(1);
    p->SetToolOverHangLength(true, 5);

    Held copy(static_cast<KQProfile*>(p->duplicate()));
    // The reference is taken right after duplicate(), because Held will give one back.
    copy->ref();
    EXPECT_EQ(copy->GetStatus(), 0);
    // Status 0 set through SetStatus gives requirement 0, but a fresh copy asks for CL data all
    // the same. The requirement is therefore not simply read off the status.
    EXPECT_EQ(copy->GetRequirement(), 1);
    EXPECT_EQ(copy->GetRecovered(), 0);
    // The copy gets the source's status before its text is asked for, so both are compared under
    // the same status. The text is empty, not "done".
    copy->SetStatus(20);
    EXPECT_STREQ(copy->GetOptimizeResultText(), "");
    double d = 0;
    EXPECT_FALSE(copy->GetToolOverHangLength(d));
    EXPECT_NE(copy->GetToolBlock(), p->GetToolBlock());
    copy->GetValue("cm_cutter_size", d);
    EXPECT_EQ(d, 3.0);
    EXPECT_EQ(copy->GetSurfaceProperty()->Count(), 1);
    EXPECT_EQ(copy->GetMillingArea()->itemCount(), 1);

    Held other = newProfile();
    other->SetStatus(22);
    // Copies the values into the target's own blocks, so the block pointers still differ
    // afterwards. Unlike a duplicate, the target keeps its status of 22.
    other->CopyParams(*p);
    other->GetValue("cm_cutter_size", d);
    EXPECT_EQ(d, 3.0);
    EXPECT_NE(other->GetToolBlock(), p->GetToolBlock());
    EXPECT_EQ(other->GetStatus(), 22);

    // A template keeps settings and status but loses what belongs to one job: the area, the target
    // surfaces and the result text.
    p->CutOutForTemplate();
    EXPECT_EQ(p->GetMillingArea(), nullptr);
    EXPECT_EQ(p->GetSurfaceProperty()->Count(), 0);
    EXPECT_EQ(p->GetStatus(), 20);
    EXPECT_STREQ(p->GetOptimizeResultText(), "");
}

TEST(KQProfile, CuttingDirection)
{
    struct Case {
        int type;
        const char* name; // an int set before asking, or null
        int value;
        int state, property;
    };
    // The type decides first, and types 8 and 10 give 0 for both. Within type 6 the path direction
    // changes the state, 5 giving 1 and 4 giving 3, while the property stays 1.
    const Case cases[] = {
        {1, nullptr, 0, 1, 3},
        {1, "kq_milling_type", 1, 2, 3},
        {3, nullptr, 0, 1, 1},
        {6, "cm_sf_path_direction", 5, 1, 1},
        {6, "cm_sf_path_direction", 4, 3, 1},
        {10, nullptr, 0, 0, 0},
        {8, nullptr, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // A new process for each case keeps a value set for one from showing in the next.
        Held p = newProfile(1, c.type, 1);
        if (c.name)
            p->SetValue(c.name, c.value, 0);
        EXPECT_EQ(p->GetCuttingDirectionState(), c.state) << c.type;
        EXPECT_EQ(p->GetCuttingDirectionProperty(), c.property) << c.type;
    }

    // Residual cutting: the direction policy chooses what makes it 3.
    struct Residual {
        int policy, parallel, direction, state;
    };
    // Policy 2 looks at the path direction alone, policy 1 at the parallel policy alone, and
    // policy 0 at both, where a 2 in either gives state 3. For example {2, 2, 1} stays at 1
    // because policy 2 ignores the parallel value.
    const Residual residual[] = {{2, 0, 1, 1}, {2, 0, 2, 3}, {2, 2, 1, 1}, {1, 2, 1, 3},
                                 {1, 0, 2, 1}, {0, 0, 2, 3}, {0, 2, 0, 3}, {0, 0, 0, 1}};
    for (const Residual& r : residual) {
        Held p = newProfile(1, 5, 1);
        p->SetValue("kq_residual_cutting_direction_policy_flag", r.policy, 0);
        p->SetValue("kq_residual_cutting_parallel_direction_policy", r.parallel, 0);
        p->SetValue("cm_sf_path_direction", r.direction, 0);
        EXPECT_EQ(p->GetCuttingDirectionState(), r.state) << r.policy << r.parallel << r.direction;
    }
}

TEST(KQProfile, RecordRoundTrip)
{
    Held p = newProfile(3, 2, 7);
    p->SetToolName("ball");
    p->SetMaterialName("oak wood");
    const auto point = newPoint();
    p->SetMillingArea(point.get(), 0);
    p->AddTargetSurface(4, 1);
    p->AddTargetCurve(6, 2);
    p->SetValue("cm_cutter_size", 3.0, 0);
    p->SetOptValue("DIAM", 3.0, 0);
    p->SetOptimizeResultText("done");
    p->SetStatus(21);
    p->SetRecovered(1);
    p->SetSimulationResult(2);
    p->SetToolOverHangLength(true, 5);

    const auto stream = kqtest::saveObjects({p.get()});
    const auto words = kqtest::words(stream);
    ASSERT_GE(words.size(), 4u);
    EXPECT_EQ(words[2], 6005);
    // "rough", "clf0007.clf", "ball", "oak wood": N = 8, 12, 8, 12.
    EXPECT_EQ(words[3], 8 + 12 + 8 + 12 + 104);

    kqtest::LoadedObjects loaded(stream);
    auto* back = dynamic_cast<KQProfile*>(loaded.object(1));
    ASSERT_NE(back, nullptr);
    EXPECT_STREQ(back->GetProfileName(), "rough");
    EXPECT_STREQ(back->GetCLFileName(), "clf0007.clf");
    EXPECT_STREQ(back->GetToolName(), "ball");
    EXPECT_STREQ(back->GetMaterialName(), "oak wood");
    EXPECT_EQ(back->GetProfileId(), 7);
    EXPECT_EQ(back->GetParentProjectId(), 3);
    EXPECT_EQ(back->GetStatus(), 21);
    EXPECT_STREQ(back->GetOptimizeResultText(), "done");
    EXPECT_EQ(back->GetRecovered(), 1);
    int r = 0;
    EXPECT_TRUE(back->GetSimulationResult(r));
    EXPECT_EQ(r, 2);
    double d = 0;
    EXPECT_TRUE(back->GetToolOverHangLength(d));
    EXPECT_EQ(d, 5.0);
    back->GetValue("cm_cutter_size", d);
    EXPECT_EQ(d, 3.0);
    back->GetOptValue("DIAM", d);
    EXPECT_EQ(d, 3.0);
    ASSERT_NE(back->GetMillingArea(), nullptr);
    EXPECT_EQ(back->GetMillingArea()->itemCount(), 1);
    EXPECT_EQ(back->GetSurfaceProperty()->Count(), 1);
    EXPECT_EQ(back->GetTargetCurveProperty()->EntityArray()[0], 6);
    // Saving the loaded process must give the same bytes, which also catches fields altered in
    // loading that have no check of their own above.
    EXPECT_EQ(kqtest::saveObjects({back}), stream);
}

TEST(KQProfile, ShortAndOlderRecords)
{
    // A record that ends after the target surfaces: the rest takes the defaults.
    platform::ByteWriter w;
    w.i32(6005);
    // The length leaves out the id and itself: four texts of a 4 byte count plus 4 bytes each,
    // then 13 words, 32 + 52 = 84.
    w.i32(4 * 8 + 52);
    for (int i = 0; i < 4; ++i) {
        w.i32(4);
        w.bytes("ab\0\0", 4);
    }
    for (int v : {7, 2, 3, 1, 20, 0, 0, 0, 0, 0, 0, 0, 0})
        w.i32(v);
    {
        PrFile file(w.data());
        // Lives on the stack without Held or Create, so loadPart has to fill a bare process.
        KQProfile p;
        ASSERT_EQ(p.loadPart(&file), 1);
        EXPECT_EQ(p.GetProfileId(), 7);
        ASSERT_NE(p.GetTargetCurveProperty(), nullptr);
        EXPECT_EQ(p.GetTargetCurveProperty()->Count(), 0);
        ASSERT_NE(p.GetOptimizeBlock(), nullptr);
        // The record holds no optimiser block, yet the process ends up with a full one, so later
        // lookups by key have somewhere to go.
        EXPECT_EQ(p.GetOptimizeBlock()->integerCount(), 70);
        EXPECT_EQ(p.GetOptimizeResultText(), nullptr);
        EXPECT_EQ(p.GetRecovered(), 0);
        int r = 0;
        EXPECT_FALSE(p.GetSimulationResult(r));
        double d = 0;
        EXPECT_FALSE(p.GetToolOverHangLength(d));
    }

    // An earlier record carries the result text itself, followed by the recovered mark.
    platform::ByteWriter old;
    old.i32(6005);
    // Two more words than the record above, then the text's count, its 8 bytes and the mark: 84 +
    // 8 + 4 + 8 + 4 = 108. The word written last lies outside this length.
    old.i32(4 * 8 + 52 + 8 + 4 + 8 + 4);
    for (int i = 0; i < 4; ++i) {
        old.i32(4);
        old.bytes("ab\0\0", 4);
    }
    for (int v : {7, 2, 3, 1, 20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})
        old.i32(v);
    old.i32(8);
    old.bytes("result\0\0", 8);
    old.i32(1);
    old.i32(0x7FFFFFFF); // the next record's first word: never read as the overhang flag
    {
        PrFile file(old.data());
        KQProfile p;
        ASSERT_EQ(p.loadPart(&file), 1);
        EXPECT_STREQ(p.GetOptimizeResultText(), "result");
        EXPECT_EQ(p.GetRecovered(), 1);
        double d = 0;
        EXPECT_FALSE(p.GetToolOverHangLength(d));
        // Loading stops at the record's declared length, and the 4 bytes of the following word are
        // still unread. Taking them would put the reader out of step with the next record.
        EXPECT_EQ(file.left(), 4);
    }

    // A length of 0, or another chunk, fails.
    for (const std::vector<std::int32_t>& bad :
         {std::vector<std::int32_t>{6005, 0}, std::vector<std::int32_t>{6004, 4, 0}}) {
        platform::ByteWriter bw;
        for (std::int32_t x : bad)
            bw.i32(x);
        PrFile file(bw.take());
        KQProfile p;
        EXPECT_EQ(p.loadPart(&file), 0);
    }
}
