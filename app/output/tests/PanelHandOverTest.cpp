// Hand-over to the control-panel program with a stand-in panel that records what it gets:
// numbered spool copies inside the spool folder, the panel started only when it does not run,
// its answer, and every failure shown with its exact text.
#include "app/output/PanelHandOver.h"

#include "app/gui/ScriptedServices.h"
#include "app/document/tests/ScriptedProgram.h"
#include "app/resources/StringTable.h"
#include "app/document/tests/AppTestSupport.h"

#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

namespace fs = std::filesystem;
using platform::Hive;

fs::path fakePanel()
{
    return fs::read_symlink("/proc/self/exe").parent_path() / "CarvonaTestDpAlder";
}

// Each test gets a fresh object of this class. The members are built in the order they are
// declared: output and log take their path from hives, job takes its path from output, and program
// is handed messages and files, so moving a member up can make it read one that does not exist
// yet.
class PanelHandOverTest : public testing::Test {
protected:
    PanelHandOverTest()
    {
        // This makes run/Output and run/Output/Job but not the spool folder. The tests can then
        // tell whether the code under test made it.
        fs::create_directories(job.parent_path());
        std::ofstream(job, std::ios::binary) << "G90\r\nM30\r\n";
        std::ofstream{log}.close(); // the panel only appends to it
        // A child process inherits the environment it is started with, so these variables must be
        // set before a test sends its first file.
        setenv("FAKE_DPALDER_LOG", log.c_str(), 1);
        // The variables belong to the whole test process. PanelThatCannotBeHadIsShown sets this
        // one, and without the reset a later test would start a silent panel.
        unsetenv("FAKE_DPALDER_SILENT");
        setenv("FAKE_DPALDER_DELAY", "200", 1);
    }
    // Runs after the test body. It takes the clock back, removes the run folder with the log in
    // it, then polls for up to 100 × 50 ms, about 5 seconds, until the panel is no longer seen
    // running.
    ~PanelHandOverTest() override
    {
        // The manual clock is a local of the test body and is already gone here, so the pointer to
        // it must be dropped before anything asks for the time.
        SetPanelHandOverClock(nullptr);
        std::error_code failed;
        // The overload with an error code reports through it instead of throwing a filesystem
        // error out of a destructor. A failed removal then shows up as a failed expectation.
        fs::remove_all(hives.root() / "run", failed);
        EXPECT_FALSE(failed) << failed.message();
        // A panel started here ends once its log is gone; the next test must not find it.
        for (int i = 0; i < 100 && IsPanelProgramRunning(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }

    // Writes the path as given and does not check that the program exists, which lets a test
    // install a panel that is not there.
    void installPanel(const fs::path& program) { hives.text(Hive::LocalMachine, kPanelProgramKey, "Path", program); }
    [[nodiscard]] std::string panelLog() const { return app::test::fileText(log); }
    // Gives the texts of the message boxes in the order they were shown, as plain strings, so one
    // comparison checks their number, order and wording.
    [[nodiscard]] std::vector<std::string> shownTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& box : messages.shown())
            texts.push_back(box.text.toStdString());
        return texts;
    }

    app::test::TempHives hives;
    fs::path output = hives.root() / "run" / "Output";
    fs::path job = output / "Job" / "a.prn";
    fs::path log = hives.root() / "run" / "panel.log";
    gui::ScriptedMessageService messages;
    gui::ScriptedFileService files;
    app::test::ScriptedProgram program{messages, files};
};

TEST_F(PanelHandOverTest, SpoolCopiesAreNumberedInTheSpoolFolder)
{
    const fs::path spool = output / "Spool";
    // With reset the numbering starts at 0000, without it the next number is taken. The count is
    // shared by all job names: Finish gets 0002 although it is the first copy of that name.
    EXPECT_EQ(MakeSpoolCopy(job, "Rough1", /*reset=*/true), (spool / "tavp_0000_Rough1.prn").string());
    EXPECT_EQ(MakeSpoolCopy(job, "Rough1", false), (spool / "tavp_0001_Rough1.prn").string());
    EXPECT_EQ(MakeSpoolCopy(job, "Finish", false), (spool / "tavp_0002_Finish.prn").string());
    EXPECT_EQ(MakeSpoolCopy(job, "Rough1", true), (spool / "tavp_0000_Rough1.prn").string());
    // Read after the second reset: going back to 0000 leaves the copy numbered 0001 in the folder
    // with its content intact.
    EXPECT_EQ(app::test::fileText(spool / "tavp_0001_Rough1.prn"), "G90\r\nM30\r\n");
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(PanelHandOverTest, JobNameNeverLeavesTheSpoolFolder)
{
    const std::string longName(300, 'n');
    // Separators and control characters are dropped, not replaced, so "a/b\c" becomes "abc". The
    // whole name is held to 254 bytes: "tavp_0000_" and ".prn" take 14, which leaves 240 for the
    // job name. The three Japanese characters take 3 bytes each in UTF-8, so 254 - 14 - 9 = 231
    // letters follow them.
    const struct {
        std::string name;
        std::string copy;
    } cases[] = {
        {"../../x", "tavp_0000_x.prn"},
        {"a/b\\c", "tavp_0000_abc.prn"},
        {"tab\there\n", "tavp_0000_tabhere.prn"},
        {"..", "tavp_0000_.prn"},
        {longName, "tavp_0000_" + std::string(254 - 14, 'n') + ".prn"},
        {"荒取り" + longName, "tavp_0000_荒取り" + std::string(254 - 14 - 9, 'n') + ".prn"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string copy = MakeSpoolCopy(job, c.name, true);
        EXPECT_EQ(copy, (output / "Spool" / c.copy).string());
        EXPECT_TRUE(fs::is_regular_file(copy));
    }
}

TEST_F(PanelHandOverTest, FileNamedSpoolIsReplacedByTheFolder)
{
    // The temporary stream is closed at the end of this statement, so the file is complete on disk
    // before the copy is asked for.
    std::ofstream(output / "Spool") << "in the way";
    EXPECT_EQ(MakeSpoolCopy(job, "Rough1", true), (output / "Spool" / "tavp_0000_Rough1.prn").string());
    EXPECT_TRUE(fs::is_directory(output / "Spool"));
}

TEST_F(PanelHandOverTest, FailedCopiesAreShownAndGiveNothing)
{
    const fs::path missing = output / "Job" / "missing.prn";
    EXPECT_EQ(MakeSpoolCopy(missing, "Rough1", true), "");
    const fs::path target = output / "Spool" / "tavp_0000_Rough1.prn";
    // Here the source exists and the target's parent folder does not. Missing folders on the way
    // are not created, and the copy fails.
    EXPECT_FALSE(CopyFileToFolder(job, (output / "none" / "deeper").string()));
    EXPECT_EQ(shownTexts(),
              (std::vector<std::string>{"Could not copy file from" + missing.string() + " to " + target.string(),
                                        "Could not copy file from" + job.string() + " to " +
                                            (output / "none" / "deeper" / "a.prn").string()}));

    // With an existing folder the copy keeps the file name of its source, here a.prn.
    ASSERT_TRUE(CopyFileToFolder(job, output.string()));
    EXPECT_EQ(app::test::fileText(output / "a.prn"), "G90\r\nM30\r\n");
}

TEST_F(PanelHandOverTest, PanelIsStartedOnceAndGetsThePath)
{
    installPanel(fakePanel());
    // A panel left over from another test would take the file without being started, and the log
    // would lack its "start" line.
    ASSERT_FALSE(IsPanelProgramRunning());
    EXPECT_EQ(SendFileToPanel(nullptr, job, "Rough1", true, /*warn=*/false), 1);
    ASSERT_TRUE(IsPanelProgramRunning());
    EXPECT_EQ(SendFileToPanel(nullptr, job, "Rough1", false, false), 1);
    const std::string spool = (output / "Spool").string();
    // One "start" and two copies prove that the second send reached the panel already running. The
    // "\\0" is a backslash and a zero as two characters of the log, not a null byte.
    EXPECT_EQ(panelLog(),
              "start\ncopy " + spool + "/tavp_0000_Rough1.prn\\0\ncopy " + spool + "/tavp_0001_Rough1.prn\\0\n");
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(PanelHandOverTest, BusyAnswerWarnsOnlyWhenAsked)
{
    installPanel(fakePanel());
    const struct {
        const char* answer;
        bool warn;
        bool warned;
    } cases[] = {{"0", true, false}, {"1", false, false}, {"1", true, true}, {"-7", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.answer << " " << c.warn);
        // Opening the stream empties the file, so each case replaces the answer of the case
        // before. It must be written before the send that is to receive it.
        std::ofstream(log.string() + ".answer") << c.answer;
        // Messages pile up over the cases, so each case counts only what its own send has added.
        const std::size_t before = messages.shown().size();
        // The result is 1 whatever the panel answers. The answer decides only about the warning,
        // and -7 counts as busy just as 1 does.
        ASSERT_EQ(SendFileToPanel(nullptr, job, "Rough1", false, c.warn), 1);
        ASSERT_EQ(messages.shown().size() - before, c.warned ? 1u : 0u);
        if (c.warned) {
            EXPECT_EQ(messages.shown().back().text, LoadQString(43060));
        }
    }
}

TEST_F(PanelHandOverTest, PanelThatCannotBeHadIsShown)
{
    // No key at all.
    EXPECT_EQ(SendFileToPanel(nullptr, job, "Rough1", true, true), 0);
    // A program that is not there.
    const fs::path nowhere = hives.root() / "nowhere" / "DpAlder";
    installPanel(nowhere);
    EXPECT_EQ(SendFileToPanel(nullptr, job, "Rough1", true, true), 0);
    // One that runs but never opens its window: the wait gives up after a minute of its clock.
    installPanel(fakePanel());
    setenv("FAKE_DPALDER_SILENT", "1", 1);
    // The wait measures its minute on this clock, so the test does not have to sit through it in
    // real time.
    platform::ManualClock clock;
    SetPanelHandOverClock(&clock);
    EXPECT_EQ(SendFileToPanel(nullptr, job, "Rough1", true, true), 0);
    EXPECT_GE(clock.steadyNow().time_since_epoch(), std::chrono::milliseconds(kPanelStartWaitMs));

    EXPECT_EQ(shownTexts(),
              (std::vector<std::string>{"Registry key not found - SOFTWARE\\Velmor Corporation\\DpAlder\\Folder",
                                        LoadString(43061) + nowhere.string(), LoadString(43062)}));
    // None of the three failures leaves a spool folder behind: the file is not copied before there
    // is a panel to take it.
    EXPECT_FALSE(fs::exists(output / "Spool"));
}

TEST_F(PanelHandOverTest, FolderChooserGoesThroughTheService)
{
    std::string folder = "/start";
    // The two answers are used up in order, one for each call. The second one makes the call
    // return false, and the folder chosen before must then stay as it was.
    files.script({"/chosen/folder", ""});
    EXPECT_TRUE(BrowseForFolder(nullptr, "出力先", folder));
    EXPECT_EQ(folder, "/chosen/folder");
    EXPECT_FALSE(BrowseForFolder(nullptr, "出力先", folder));
    EXPECT_EQ(folder, "/chosen/folder");
    EXPECT_EQ(files.titles(), (std::vector<QString>{"出力先", "出力先"}));
}

} // namespace
