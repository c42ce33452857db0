// The Output to File dialog headless: the list, its checks and limits, and sending shifted
// copies of the listed files to the machine's queue.
#include "panel/tests/PanelTestSupport.h"

#include "panel/COutputDlg.h"
#include "panel/CProgressDlg.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

namespace {

using namespace panel_test;

// The tests drive the dialog in two ways: they build COutputDlg directly on the panel, or press
// the panel's Output button and answer the modal dialog from a script. Messages are collected
// rather than shown, and shownTexts() returns them in order, so a comparison with it also proves
// that no further message appeared.
class COutputDlgTest : public PanelTest {
protected:
    // Writes a list candidate into the test's own folder. The default text passes checkFile and
    // holds one Z command, so a shift by the origin can be seen in the job. A second call with the
    // same name has to replace the text, as ContentCheck writes c.prn anew for each case.
    fs::path commandFile(const std::string& name, const std::string& text = ";;^IN;V15.0;Z10,20,-30;")
    {
        fs::path path = folder.path() / name;
        writeFile(path, text);
        return path;
    }
    // Reads the rows the user sees and not the dialog's entries(), so that a test can compare the
    // two.
    static QStringList names(COutputDlg& dialog)
    {
        QStringList all;
        auto* list = gui::control<QListWidget>(&dialog, COutputDlg::IDC_NAMES);
        for (int i = 0; i < list->count(); ++i)
            all << list->item(i)->text();
        return all;
    }
};

TEST_F(COutputDlgTest, ContentCheck)
{
    struct Case {
        const char* text;
        COutputDlg::FileCheck result;
    };
    // A leading blank, an escape character or line breaks do not spoil a file. The opening ^DF;
    // does, even with a valid Z command after it, and so does a text that ends after ^IN; or holds
    // nothing.
    const Case cases[] = {
        {";;Z1,2,3;", COutputDlg::FileOk},
        {" V15.0;", COutputDlg::FileOk},
        {"\x1b!MC1;", COutputDlg::FileOk},
        {"\r\nMC", COutputDlg::FileOk},
        {"^DF;Z1,2,3;", COutputDlg::FileWrongFormat},
        {";;^IN;", COutputDlg::FileWrongFormat},
        {"", COutputDlg::FileWrongFormat},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(COutputDlg::checkFile(commandFile("c.prn", c.text).string()), c.result);
    }
    // A missing path, a folder and a device without an end must all give FileUnreadable, apart
    // from a wrong format, because the user gets a different message. Reading /dev/zero up to its
    // end would never return.
    EXPECT_EQ(COutputDlg::checkFile((folder.path() / "missing.prn").string()), COutputDlg::FileUnreadable);
    EXPECT_EQ(COutputDlg::checkFile(folder.path().string()), COutputDlg::FileUnreadable);
    EXPECT_EQ(COutputDlg::checkFile("/dev/zero"), COutputDlg::FileUnreadable);
}

TEST_F(COutputDlgTest, AFifoChosenWithAddIsRefusedWithoutWaiting)
{
    // Nobody writes the FIFO: opened as a file it would hold the panel's window thread for ever.
    startPanel();
    COutputDlg dialog(*panel);
    const fs::path fifo = folder.path() / "pipe.prn";
    platform::Process mkfifo;
    ASSERT_TRUE(mkfifo.start("mkfifo", {fifo.string()})) << mkfifo.error();
    // The FIFO must exist before Add is pressed. A missing file gives the same message, so the
    // test would otherwise pass without having met a FIFO.
    ASSERT_EQ(mkfifo.wait(10000), platform::Process::WaitResult::Exited);
    // Should the test hang, a writer lets it go on after a while, and the check fails it.
    std::atomic<bool> checked{false};
    // Opening a FIFO for reading blocks until somebody opens it for writing. This thread does so
    // only after ten seconds without an answer, and the limit of five seconds below then fails the
    // test instead of leaving it stuck.
    std::thread release([&] {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!checked && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!checked)
            std::ofstream(fifo) << ";;Z1,2,3;";
    });
    // The answer of the file chooser must be laid down before the click, since the chooser runs
    // inside it.
    files.script({QString::fromStdString(fifo.string())});
    const auto started = std::chrono::steady_clock::now();
    click(COutputDlg::IDC_ADD, &dialog);
    const auto waited = std::chrono::steady_clock::now() - started;
    // Set before join(): otherwise the thread would wait out its ten seconds and then open the
    // FIFO for writing with no reader left, which blocks for good.
    checked = true;
    release.join();
    EXPECT_LT(waited, std::chrono::seconds(5));
    EXPECT_TRUE(names(dialog).isEmpty());
    EXPECT_EQ(shownTexts(), (std::vector<QString>{"Unable to open  pipe.prn  for reading"}));
    // The path must still be a FIFO, which shows what was refused and that nothing replaced it.
    EXPECT_TRUE(fs::is_fifo(fifo));
}

TEST_F(COutputDlgTest, AFileWhoseNumbersCannotBeMovedExactlyIsNotSent)
{
    startPanel();
    panel->jog(CPanelDlg::PlusX);
    auto* setTarget = gui::control<QComboBox>(panel.get(), CPanelDlg::IDC_SET_TARGET);
    setTarget->setCurrentIndex(0);
    click(CPanelDlg::IDC_SET); // origin x 100
    const fs::path fraction = commandFile("fraction.prn", ";;^IN;\r\nZ10,20,-30;\r\nZ10.5,0,0;\r\n");
    app->settings.setSavedList({fraction.string()});
    // The jog above has already sent a job, so the output's jobs are counted from this number.
    const std::size_t before = capturedJobs(1).size();
    // The dialog is modal, so its script must be in place before the Output button is pressed. The
    // script plays the user and returns the dialog's result.
    files.scriptDialogs([this](QDialog& dialog) {
        click(gui::IDOK, &dialog);
        return dialog.result();
    });
    click(CPanelDlg::IDC_OUTPUT);
    EXPECT_EQ(shownTexts(), (std::vector<QString>{
                                "File format is different.\n\nfraction.prn\nline 3: the command \"Z10.5,0,0;\" cannot "
                                "be moved by the origin exactly: it holds a fraction, which the machine's steps do "
                                "not have"}));
    EXPECT_EQ(capturedJobs(before).size(), before) << "nothing was sent";
    // The source must stay byte for byte as it was, line ends included.
    EXPECT_EQ(readFile(fraction), ";;^IN;\r\nZ10,20,-30;\r\nZ10.5,0,0;\r\n");
}

TEST_F(COutputDlgTest, AddChecksEachFileAndStopsAtFifty)
{
    startPanel();
    COutputDlg dialog(*panel);
    EXPECT_EQ(gui::control<QLineEdit>(&dialog, COutputDlg::IDC_PORT)->text().toStdString(), server.deviceUri());
    const fs::path good = commandFile("good.prn");
    const fs::path bad = commandFile("bad.prn", "^DF;Z1;");
    // One answer of the chooser carries several paths, separated by line breaks. Each is checked
    // on its own: the refused bad.prn does not keep gone.prn from being looked at, and the
    // messages come in the order of the files.
    files.script(
        {QString::fromStdString(good.string() + "\n" + bad.string() + "\n" + (folder.path() / "gone.prn").string())});
    click(COutputDlg::IDC_ADD, &dialog);
    EXPECT_EQ(names(dialog), QStringList{"good.prn"});
    EXPECT_EQ(shownTexts(),
              (std::vector<QString>{"File format is different.\n\nbad.prn", "Unable to open  gone.prn  for reading"}));
    // The folder of the chosen files is kept in the settings.
    EXPECT_EQ(app->settings.dataFolder, folder.path().string());

    // One entry is already listed, so 60 more run past kMaxEntries and the surplus is left out.
    // They all bear the same path, which shows that duplicates are not merged. Add stays disabled
    // until entries are removed.
    dialog.addFiles(std::vector<std::string>(60, good.string()));
    EXPECT_EQ(names(dialog).size(), COutputDlg::kMaxEntries);
    EXPECT_FALSE(gui::control<QPushButton>(&dialog, COutputDlg::IDC_ADD)->isEnabled());
    EXPECT_TRUE(gui::control<QPushButton>(&dialog, COutputDlg::IDC_UP)->isEnabled()) << "the last entry is selected";
    EXPECT_FALSE(gui::control<QPushButton>(&dialog, COutputDlg::IDC_DOWN)->isEnabled());
    click(COutputDlg::IDC_ALL_DEL, &dialog);
    EXPECT_TRUE(names(dialog).isEmpty());
    EXPECT_TRUE(gui::control<QPushButton>(&dialog, COutputDlg::IDC_ADD)->isEnabled());
}

TEST_F(COutputDlgTest, ListEditingKeepsNamesAndPathsTogether)
{
    startPanel();
    COutputDlg dialog(*panel);
    // The entry added last, c.prn, is the selected one, and the buttons below act on the
    // selection.
    dialog.addFiles({commandFile("a.prn").string(), commandFile("b.prn").string(), commandFile("c.prn").string()});
    click(COutputDlg::IDC_UP, &dialog); // c above b
    EXPECT_EQ(names(dialog), (QStringList{"a.prn", "c.prn", "b.prn"}));
    // The selection travels with the moved entry: Up takes c.prn to the top and Down brings that
    // same entry back to the middle. Were the selection to stay on its row, Down would move
    // another file.
    click(COutputDlg::IDC_UP, &dialog);
    click(COutputDlg::IDC_DOWN, &dialog);
    EXPECT_EQ(names(dialog), (QStringList{"a.prn", "c.prn", "b.prn"}));
    click(COutputDlg::IDC_DEL, &dialog);
    EXPECT_EQ(names(dialog), (QStringList{"a.prn", "b.prn"}));
    // The names alone could look right while the paths kept their old order, and then the wrong
    // file would be sent. Both must lose c.prn.
    EXPECT_EQ(dialog.entries(),
              (std::vector<std::string>{(folder.path() / "a.prn").string(), (folder.path() / "b.prn").string()}));
}

TEST_F(COutputDlgTest, HandAddedFilesAreShiftedSentAndKept)
{
    startPanel();
    panel->jog(CPanelDlg::PlusX);
    auto* setTarget = gui::control<QComboBox>(panel.get(), CPanelDlg::IDC_SET_TARGET);
    setTarget->setCurrentIndex(0);
    click(CPanelDlg::IDC_SET); // origin x 100
    // The origin's 100 is added to x in Z as well as in PU: Z10 becomes Z110 and PU5 becomes
    // PU105, while y and z stay, since the origin is 0 there. Commands without coordinates pass
    // unchanged.
    const fs::path first = commandFile("first.prn", ";;^IN;Z10,20,-30;PU5,5;");
    const fs::path second = commandFile("second.prn", ";;V7.0;Z0,0,0;");
    // A file of the user's that bears the shifted copy's name stays as it was.
    const fs::path usersOwn = commandFile("first_mod.prn", "the user's own");
    app->settings.setSavedList({first.string(), second.string()});
    const std::size_t before = capturedJobs(1).size();

    files.scriptDialogs([this](QDialog& dialog) {
        // The cast to a reference throws if another dialog opens, so the script cannot press OK in
        // the wrong window.
        auto& output = dynamic_cast<COutputDlg&>(dialog);
        EXPECT_EQ(names(output), (QStringList{"first.prn", "second.prn"}));
        click(gui::IDOK, &dialog);
        return dialog.result();
    });
    click(CPanelDlg::IDC_OUTPUT);
    // Each listed file becomes a job of its own, in the order of the list, after the one job of
    // the jog.
    const std::vector<std::string> jobs = capturedJobs(before + 2);
    ASSERT_EQ(jobs.size(), before + 2);
    EXPECT_EQ(jobs[before], ";;^IN;Z110,20,-30;PU105,5;");
    EXPECT_EQ(jobs[before + 1], ";;V7.0;Z100,0,0;");
    EXPECT_TRUE(fs::exists(first)) << "files added by hand are never deleted";
    EXPECT_EQ(readFile(usersOwn), "the user's own");
    EXPECT_FALSE(fs::exists(folder.path() / "second_mod.prn")) << "no copy is left beside the source";
    EXPECT_EQ(app->settings.savedList(), (std::vector<std::string>{first.string(), second.string()}));
    // After an output the panel is in a state of its own: the pad is disabled until a move has
    // been made.
    EXPECT_TRUE(panel->afterOutput());
    EXPECT_EQ(panel->padPicture(), CPanelDlg::kPadDisabled);
}

TEST_F(COutputDlgTest, HandedOverFilesGoAfterSendingAndTheListIsEmptied)
{
    startPanel();
    const fs::path handed = commandFile("tavp_0000_job.prn");
    // receiveFile is the second way into the list. Unlike the paths of the saved list, a file that
    // comes this way belongs to the panel: it is deleted once sent, and both the pending and the
    // saved list end up empty.
    panel->receiveFile(handed.string());
    files.scriptDialogs([this](QDialog& dialog) {
        click(gui::IDOK, &dialog);
        return dialog.result();
    });
    click(CPanelDlg::IDC_OUTPUT);
    const std::vector<std::string> jobs = capturedJobs(1);
    ASSERT_EQ(jobs.size(), 1u);
    // No origin was set, so the shift is 0 and the job equals the file's text.
    EXPECT_EQ(jobs[0], ";;^IN;V15.0;Z10,20,-30;");
    EXPECT_FALSE(fs::exists(handed));
    EXPECT_TRUE(app->settings.savedList().empty());
    EXPECT_TRUE(app->pending.empty());
    EXPECT_FALSE(panel->pending());
}

TEST_F(COutputDlgTest, OneUnreadableFileSendsNoneAndKeepsThePendingList)
{
    startPanel();
    const fs::path a = commandFile("a.prn");
    const fs::path b = commandFile("b.prn");
    panel->receiveFile(a.string());
    panel->receiveFile(b.string());
    // The good file stands first in the list. Were the files read and sent one after the other,
    // a.prn would already be in the queue when b.prn fails, so every file has to be read before
    // the first job goes out.
    files.scriptDialogs([&](QDialog& dialog) {
        fs::remove(b); // gone between listing and sending
        click(gui::IDOK, &dialog);
        return dialog.result();
    });
    click(CPanelDlg::IDC_OUTPUT);
    EXPECT_EQ(shownTexts(), (std::vector<QString>{"Unable to open  b.prn  for reading"}));
    EXPECT_TRUE(server.capturedJobIds().empty());
    EXPECT_TRUE(fs::exists(a));
    EXPECT_EQ(app->pending.size(), 2u) << "nothing was sent: the handed-over files still wait";
    EXPECT_TRUE(panel->pending());
    // A failed output must not count as one, or the panel would stop jogging although nothing was
    // sent.
    EXPECT_FALSE(panel->afterOutput());
}

TEST_F(COutputDlgTest, CancelInTheProgressWindowSendsNothing)
{
    startPanel();
    const fs::path a = commandFile("a.prn");
    app->settings.setSavedList({a.string()});
    files.scriptDialogs([&](QDialog& dialog) {
        auto& output = dynamic_cast<COutputDlg&>(dialog);
        // The hook must be set before OK is pressed, as the progress window opens and closes
        // within that click. It receives the window and presses Cancel in it.
        output.setProgressHook([this](CProgressDlg& progress) { click(gui::IDCANCEL, &progress); });
        click(gui::IDOK, &dialog);
        return dialog.result();
    });
    click(CPanelDlg::IDC_OUTPUT);
    EXPECT_TRUE(server.capturedJobIds().empty());
    // A cancelled output leaves the source file where it is.
    EXPECT_TRUE(fs::exists(a));
}

TEST_F(COutputDlgTest, MissingFilesAndQueueAreReported)
{
    startPanel("NoSuchQueue");
    app->settings.setSavedList({(folder.path() / "gone.prn").string()});
    // The constructor alone looks up the queue and checks the saved paths, so both messages are
    // there before any button is pressed, the queue's first. The missing file is dropped from the
    // list.
    COutputDlg dialog(*panel);
    EXPECT_EQ(shownTexts(),
              (std::vector<QString>{
                  "Cannot get driver information.",
                  "A required file was deleted or there is a possibility that the name is changed. \n\ngone.prn"}));
    EXPECT_TRUE(names(dialog).isEmpty());
    EXPECT_FALSE(gui::control<QPushButton>(&dialog, gui::IDOK)->isEnabled());
}

TEST(CProgressDlgTest, PercentText)
{
    EXPECT_EQ(CProgressDlg::percentText(0, 4, 0), "0%");
    EXPECT_EQ(CProgressDlg::percentText(0, 4, 2), "50%");
    EXPECT_EQ(CProgressDlg::percentText(0, 4, 4), "100%");
    // The end itself must stay 100%, so wrapping begins only beyond it: 5 in a range of 4 counts
    // as 1, a quarter.
    EXPECT_EQ(CProgressDlg::percentText(0, 4, 5), "25%") << "past the end wraps";
}

} // namespace
