// Drilling strategy: the moves of the peck cycles, the refusals, and the YCL file it writes.
#include "core/strategy/TAVCLFixedCycleCP.h"

#include "core/strategy/StrategyNotes.h"
#include "core/TAVCAMCommon.h"
#include "math/TPMCLPath.h"
#include "platform/NamedSemaphore.h"
#include "platform/SharedMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// Drives the drilling strategy end to end. A `Drilling` value is turned into a link file, the
// strategy reads it back and computes a path, and the tests compare that path move by move with
// expected codes and heights. `run` is the usual route and also reads the written YCL file back,
// so most path checks cover both the path in memory and the file. The progress channel is set up
// once for the suite, while each test gets its own temporary folder. Refused input is checked
// through the return value of `Execute`, the notes it leaves and the absence of an output file.
class Scratch {
public:
    Scratch()
    {
        // The counter keeps folder names apart within one process even if the random source
        // repeats a number.
        static std::atomic<int> counter{0};
        std::random_device seed;
        path = std::filesystem::temp_directory_path() /
               ("carvona-drill-" + std::to_string(seed()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(path);
    }
    ~Scratch()
    {
        // The overload with an error code is needed here: a throwing `remove_all` in a destructor
        // would end the whole test program.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string file(const char* name) const { return (path / name).string(); }
    std::filesystem::path path;
};

// `depth` is a positive distance down from `top`, not a z value: top -1 with depth 4 has its
// bottom at z -5.
struct Hole {
    double x, y, top, depth;
};

// The defaults describe one complete peck cycle, so a test changes only the numbers it is about.
// Changing a default shifts the expected moves of the tests that rely on it.
struct Drilling {
    std::vector<Hole> holes{{5.0, 6.0, 0.0, 10.0}};
    double pitch = 3.0;
    double rHeight = 2.0;
    double dwell = 0.5;
    double toolDia = 4.0;
    double fromZ = 20.0;
};

// Writes the drilling link file of `d` and returns the YCL name it names.
std::string writeLinkFile(const Scratch& s, const Drilling& d)
{
    TAVCalcFixedCycleCLCPInfo record(s.file("drill.ylk").c_str());
    record.SetYCLFileName(s.file("drill.ycl").c_str());
    record.SetToolDia(d.toolDia);
    record.SetFeed(200.0f, 0);
    record.SetAppFeed(80.0f);
    record.SetSpindle(10000);
    record.SetFromPoint(0.0, 0.0, d.fromZ);
    record.SetClearanceZ(15.0);
    record.SetShiftPitch(d.pitch);
    record.SetRHeight(d.rHeight);
    record.SetDowelTime(d.dwell);
    for (const Hole& h : d.holes) {
        TPMHoleInfo hole;
        hole.SetPoint(h.x, h.y, h.top);
        hole.SetDia(d.toolDia);
        hole.SetDepth(h.depth);
        record.GetHoleList().push_back(hole);
    }
    // EXPECT, not ASSERT, because ASSERT can only be used in functions that return void. After a
    // failure the caller still gets the YCL name.
    EXPECT_TRUE(record.WriteYLK());
    return s.file("drill.ycl");
}

// One move: CL code and the z of its two ends (x and y stay on the hole within a move).
struct Move {
    int code;
    double z0, z1;
    bool operator==(const Move& o) const
    {
        // The tolerance hides differences below 1e-6, so 3.0000005 and 3 count as the same height.
        return code == o.code && std::abs(z0 - o.z0) < 1e-6 && std::abs(z1 - o.z1) < 1e-6;
    }
};

// Lets GoogleTest print readable moves when two lists differ. It must stay in the namespace of
// `Move` to be found.
std::ostream& operator<<(std::ostream& os, const Move& m)
{
    return os << "{" << m.code << ", " << m.z0 << " -> " << m.z1 << "}";
}

std::vector<Move> movesOf(const TPMCLPath& path)
{
    std::vector<Move> moves;
    for (int i = 0; i < path.GetSize(); ++i) {
        const TPMCLPathElm& e = path.GetElm(i);
        moves.push_back({e.GetElmMode(), e.GetFirst().z, e.GetLast().z});
    }
    return moves;
}

// Exposes the computed path so that tests see each move's own start, which the YCL file does
// not keep (a move there starts where the previous one ended).
class InspectableDrilling : public TAVCLFixedCycleCP {
public:
    using TAVCLFixedCycleCP::TAVCLFixedCycleCP;
    // The pointer is only borrowed from the strategy and must not outlive it, which is why `run`
    // copies the path out.
    const TPMCLPath* path() const { return m_pCLPath.get(); }
};

class DrillingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // A channel of its own, so that tests running side by side do not share one.
        const std::string tag = std::to_string(std::random_device{}());
        blockName() = "DrillingTest_Mem_" + tag;
        semaphoreName() = "DrillingTest_Sem_" + tag;
        // The names must be set before the channel is created, otherwise it would be created under
        // other names.
        TAVCAMCommon::UseObjectNames(blockName(), semaphoreName());
        EXPECT_TRUE(TAVCAMCommon::CreateCommonShareMem());
    }
    static void TearDownTestSuite()
    {
        TAVCAMCommon::CloseCommonShareMem();
        platform::NamedSemaphore::remove(semaphoreName());
        platform::SharedMemory::remove(blockName());
    }
    // Suite setup and teardown are static and have no fixture object, so the names live in
    // function statics instead of members.
    static std::string& blockName()
    {
        static std::string name;
        return name;
    }
    static std::string& semaphoreName()
    {
        static std::string name;
        return name;
    }

    // Runs the strategy on `d`; `path` receives the computed path. The YCL file it wrote must
    // hold the same moves, ending where they end.
    bool run(const Drilling& d, TPMCLPath& path)
    {
        // Returns false as soon as the strategy refuses, leaving `path` as the caller passed it.
        // Mismatches between file and path are recorded as test failures and do not change the
        // result.
        const std::string ycl = writeLinkFile(scratch, d);
        InspectableDrilling strategy(scratch.file("drill.ylk").c_str());
        if (!strategy.Execute())
            return false;
        path = *strategy.path();
        TPMCLPath written;
        EXPECT_TRUE(written.ReadYCLFormat(ycl.c_str()));
        EXPECT_EQ(written.GetSize(), path.GetSize());
        // The size check above does not stop the test, so the loop runs to the shorter of the two
        // paths and never indexes past an end.
        for (int i = 0; i < std::min(written.GetSize(), path.GetSize()); ++i) {
            EXPECT_EQ(written.GetElm(i).GetElmMode(), path.GetElm(i).GetElmMode()) << i;
            EXPECT_NEAR(written.GetElm(i).GetLast().z, path.GetElm(i).GetLast().z, 1e-6) << i;
            EXPECT_DOUBLE_EQ(written.GetElm(i).GetDwellTime(), path.GetElm(i).GetDwellTime()) << i;
        }
        return true;
    }

    // GoogleTest builds a new fixture for each test, so files never carry over between tests.
    // Cases looped inside one test do share the folder and overwrite each other's link file.
    Scratch scratch;
};

TEST_F(DrillingTest, PeckCycleOfOneHole)
{
    TPMCLPath path;
    // Depth 10 at pitch 3 gives full pecks to -3, -6 and -9 and a last one of 1 to -10. The tool
    // retracts to the R height 2 between pecks, and to the from height 20 after the last.
    ASSERT_TRUE(run(Drilling{}, path));
    // From point at z 20; tool 4 gives an approach length of 3.
    const std::vector<Move> expected = {
        {400, 20, 20}, {401, 20, 3},  {410, 3, 0},  {550, 0, -3},   {451, -3, 2},   {550, -3, -6},
        {451, -6, 2},  {550, -6, -9}, {451, -9, 2}, {550, -9, -10}, {451, -10, 20}, {450, 20, 20},
    };
    EXPECT_EQ(movesOf(path), expected);
    // Move 9 is the feed that reaches the bottom at -10; the dwell belongs there and not to the
    // earlier pecks.
    EXPECT_DOUBLE_EQ(path.GetElm(9).GetDwellTime(), 0.5);
    for (int i = 0; i < path.GetSize(); ++i) {
        if (i != 9) {
            EXPECT_DOUBLE_EQ(path.GetElm(i).GetDwellTime(), 0.0) << i;
        }
    }
    float feed = 0.0f;
    // The approach move 410 runs at the approach feed, the drilling move 550 at the cutting feed.
    ASSERT_TRUE(path.GetElm(2).GetFeed(feed));
    EXPECT_FLOAT_EQ(feed, 80.0f);
    ASSERT_TRUE(path.GetElm(3).GetFeed(feed));
    EXPECT_FLOAT_EQ(feed, 200.0f);
    EXPECT_DOUBLE_EQ(path.GetElm(3).GetFirst().x, 5.0);
    EXPECT_DOUBLE_EQ(path.GetElm(3).GetFirst().y, 6.0);
    EXPECT_DOUBLE_EQ(path.GetLast().GetLast().x, 0.0);
    EXPECT_DOUBLE_EQ(path.GetClearanceZ(), 15.0);
    EXPECT_EQ(path.GetPathPos(), 1);
}

TEST_F(DrillingTest, PecksApproachAndDwellFollowTheNumbers)
{
    struct Case {
        const char* name;
        Drilling d;
        std::vector<Move> moves;
    };
    // The R height is not a parameter and stays at its default of 2. The hole sits at the origin,
    // right below the from point.
    auto drilling = [](double depth, double pitch, double dwell, double toolDia, double fromZ) {
        Drilling d;
        d.holes = {{0.0, 0.0, 0.0, depth}};
        d.pitch = pitch;
        d.dwell = dwell;
        d.toolDia = toolDia;
        d.fromZ = fromZ;
        return d;
    };
    // In the first case the third peck ends at -9, which is already the bottom, so it retracts
    // straight to 20 with no extra feed from -9 to -9. In the last case the from point lies only
    // 0.0000005 above the approach height 3, so move 401 is left out and the approach starts from
    // the from point itself.
    const Case cases[] = {
        {"bottom on a peck level: no zero-length feed",
         drilling(9, 3, 0.5, 4, 20),
         {{400, 20, 20},
          {401, 20, 3},
          {410, 3, 0},
          {550, 0, -3},
          {451, -3, 2},
          {550, -3, -6},
          {451, -6, 2},
          {550, -6, -9},
          {451, -9, 20},
          {450, 20, 20}}},
        {"pitch at least the depth: no peck",
         drilling(3, 5, 0, 4, 20),
         {{400, 20, 20}, {401, 20, 3}, {410, 3, 0}, {550, 0, -3}, {451, -3, 20}, {450, 20, 20}}},
        {"tool 10: approach length 5.2",
         drilling(2, 5, 0, 10, 20),
         {{400, 20, 20}, {401, 20, 5.2}, {410, 5.2, 0}, {550, 0, -2}, {451, -2, 20}, {450, 20, 20}}},
        {"approach height at the from point: no rapid descent",
         drilling(2, 5, 0, 4, 3.0000005),
         {{400, 3.0000005, 3.0000005},
          {410, 3.0000005, 0},
          {550, 0, -2},
          {451, -2, 3.0000005},
          {450, 3.0000005, 3.0000005}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPMCLPath path;
        ASSERT_TRUE(run(c.d, path));
        EXPECT_EQ(movesOf(path), c.moves);
        for (int i = 0; i < path.GetSize(); ++i) {
            // The last two moves are the retract and the return, so the third from the end is the
            // feed to the bottom. For the first case that is move 7 of 10, from -6 to -9. The
            // other cases have dwell 0 and expect none.
            const bool dwellExpected = c.d.dwell > 0 && i == path.GetSize() - 3;
            EXPECT_EQ(path.GetElm(i).GetDwellTime() > 0.0, dwellExpected) << i;
        }
    }
}

TEST_F(DrillingTest, TwoHolesAreJoinedByARapidAtTheFromHeight)
{
    Drilling d;
    // A pitch above both depths gives one feed per hole, which keeps the sequence short.
    d.pitch = 20.0;
    d.holes = {{1.0, 2.0, 0.0, 4.0}, {11.0, 12.0, -1.0, 4.0}};
    TPMCLPath path;
    ASSERT_TRUE(run(d, path));
    std::vector<int> codes;
    for (const Move& m : movesOf(path))
        codes.push_back(m.code);
    EXPECT_EQ(codes, (std::vector<int>{400, 401, 410, 550, 451, 500, 401, 410, 550, 451, 450}));
    // Move 5 is the link between the holes. It has to stay at the from height 20 while x goes from
    // 1 to 11.
    const TPMCLPathElm& rapid = path.GetElm(5);
    EXPECT_DOUBLE_EQ(rapid.GetFirst().x, 1.0);
    EXPECT_DOUBLE_EQ(rapid.GetLast().x, 11.0);
    EXPECT_DOUBLE_EQ(rapid.GetLast().z, 20.0);
    // The second hole starts at top -1, so its depth of 4 ends at -5: depth counts from the hole's
    // own top.
    EXPECT_DOUBLE_EQ(path.GetElm(8).GetLast().z, -5.0);
    EXPECT_DOUBLE_EQ(path.GetLast().GetFirst().x, 11.0);
}

TEST_F(DrillingTest, UnsoundInputMakesNoPath)
{
    struct Case {
        const char* name;
        Drilling d;
        const char* says; // what the strategy's message names
    };
    Drilling zeroPitch;
    zeroPitch.pitch = 0.0;
    Drilling negativePitch;
    negativePitch.pitch = -1.0;
    // A pitch that vanishes against the depth would step in place for ever.
    Drilling vanishingPitch;
    vanishingPitch.pitch = 1e-30;
    vanishingPitch.holes = {{0.0, 0.0, 0.0, 1e10}};
    // Depths off by orders of magnitude would need more pecks than memory holds.
    Drilling deepHole;
    // At the default pitch of 3 this would take over 300 thousand million pecks.
    deepHole.holes = {{0.0, 0.0, 0.0, 1e12}};
    Drilling justTooMany;
    justTooMany.pitch = 1.0;
    // The first hole needs just 2 pecks and is fine; the second needs 1000002. The message must
    // therefore name hole 2, which also shows that holes are counted from 1.
    justTooMany.holes = {{0.0, 0.0, 0.0, 2.0}, {5.0, 0.0, 0.0, 1e6 + 2.0}};
    const Case cases[] = {{"pitch 0", zeroPitch, "CUT_SHIFT_PITCH"},
                          {"negative pitch", negativePitch, "CUT_SHIFT_PITCH"},
                          {"vanishing pitch", vanishingPitch, "CUT_SHIFT_PITCH"},
                          {"depth 1e12", deepHole, "hole 1 at (0.000, 0.000)"},
                          {"second hole over a million pecks", justTooMany, "hole 2 at (5.000, 0.000)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPMCLPath path;
        (void)StrategyNotes::take();
        EXPECT_FALSE(run(c.d, path));
        // The notes were emptied before the run, so exactly one here means that this refusal left
        // one message and no leftovers are counted.
        const std::vector<std::string> notes = StrategyNotes::take();
        ASSERT_EQ(notes.size(), 1U);
        // `rfind` with position 0 only matches at the start, so this is a prefix test.
        EXPECT_EQ(notes[0].rfind("TAVCLFixedCycleCP: ", 0), 0U) << notes[0];
        EXPECT_NE(notes[0].find(c.says), std::string::npos) << notes[0];
        // No case in this loop may write the file, so the check stays valid for later cases
        // although they share the folder.
        EXPECT_FALSE(std::filesystem::exists(scratch.file("drill.ycl")));
    }
}

TEST_F(DrillingTest, MalformedOrMissingLinkFileMakesNoPath)
{
    const std::string ycl = scratch.file("drill.ycl");
    const std::string texts[] = {
        // No hole at all.
        "SECTION CONDITION\n   YCLFILE_NAME \"" + ycl +
            "\"\n   CUTTING_MODE 4\n"
            "   CUT_SHIFT_PITCH 1\nENDSECTION\n",
        // A line too long to be a link-file line.
        "SECTION CONDITION\n   YCLFILE_NAME \"" + ycl + "\"\n   CUT_SHIFT_PITCH 1\n" + std::string(400, 'x') +
            "\nENDSECTION\n",
    };
    for (const std::string& text : texts) {
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before the strategy opens the file.
        std::ofstream(scratch.file("bad.ylk"), std::ios::binary) << text;
        TAVCLFixedCycleCP strategy(scratch.file("bad.ylk").c_str());
        EXPECT_FALSE(strategy.Execute());
        EXPECT_FALSE(std::filesystem::exists(ycl));
    }
    // Constructing with a missing file is allowed; the failure shows only in `Execute`.
    TAVCLFixedCycleCP missing(scratch.file("missing.ylk").c_str());
    EXPECT_FALSE(missing.Execute());
}

TEST_F(DrillingTest, YclWriteFailureIsReported)
{
    Drilling d;
    writeLinkFile(scratch, d);
    // The input is sound, so the false result must come from the write: a file cannot be opened
    // for writing where a folder has that name.
    std::filesystem::create_directory(scratch.file("drill.ycl")); // a folder in the way
    TAVCLFixedCycleCP strategy(scratch.file("drill.ylk").c_str());
    EXPECT_FALSE(strategy.Execute());
}

TEST_F(DrillingTest, CopiesOwnTheirPath)
{
    writeLinkFile(scratch, Drilling{});
    InspectableDrilling original(scratch.file("drill.ylk").c_str());
    ASSERT_TRUE(original.Execute());
    InspectableDrilling copy(original);
    ASSERT_NE(copy.path(), nullptr);
    // Different addresses show that the copy holds a path of its own. Sharing one would let a
    // change in either object reach the other.
    EXPECT_NE(copy.path(), original.path());
    EXPECT_EQ(copy.path()->GetSize(), original.path()->GetSize());
    // This link file does not exist and `Execute` is not called on the object, so the single hole
    // found after the assignment can only come from `original`.
    InspectableDrilling assigned(scratch.file("other.ylk").c_str());
    assigned = original;
    EXPECT_NE(assigned.path(), original.path());
    EXPECT_EQ(assigned.GetHoleList().size(), 1u);
}

} // namespace
