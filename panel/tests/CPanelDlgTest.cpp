// The main panel headless: what each movement sends to the machine's queue, the position model
// and its display, and the start of the program.
#include "panel/tests/PanelTestSupport.h"

#include "panel/CMovePointDlg.h"

#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

namespace {

using namespace panel_test;

// Most tests press the panel's controls and then compare the text of the jobs that reached the
// queue. The job shows what the machine was told, position() and the labels show what the panel
// believes, and the two have to agree.
class CPanelDlgTest : public PanelTest {
protected:
    QString shown(int id) const { return gui::control<QLabel>(panel.get(), id)->text(); }
    // Plays a user's choice in a combo box. setCurrentIndex alone does not emit activated, so the
    // panel would go on with its former choice.
    void choose(int comboId, int index)
    {
        auto* combo = gui::control<QComboBox>(panel.get(), comboId);
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
    }
};

TEST_F(CPanelDlgTest, DefaultProfileGivesStepsAndArea)
{
    startPanel();
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_EQ(panel->stepsPerMm(axis), 40);
    // In mm at 40 steps: X 8128 / 40 = 203.2, Y 6096 / 40 = 152.4 and Z from -60.5 up to 0. Z is 0
    // at the top and negative below.
    EXPECT_EQ(panel->areaMin(0), 0);
    EXPECT_EQ(panel->areaMin(2), -2420);
    EXPECT_EQ(panel->areaMax(0), 8128);
    EXPECT_EQ(panel->areaMax(1), 6096);
    EXPECT_EQ(panel->areaMax(2), 0);
}

TEST_F(CPanelDlgTest, EachMovementIsOneJobOfItsCommands)
{
    startPanel();
    panel->jog(CPanelDlg::PlusX);
    panel->releaseJog();
    panel->jog(CPanelDlg::MinusZ);
    // 100 steps down are -100 / 40 = -2.5 mm.
    EXPECT_EQ(shown(CPanelDlg::IDC_POS_Z), "-2.500");
    panel->jog(CPanelDlg::PlusX); // previous z is now -100: the job raises Z first
    choose(CPanelDlg::IDC_SET_TARGET, 4);
    click(CPanelDlg::IDC_SET); // reference point at (200, 0, -100)
    panel->jog(CPanelDlg::PlusXPlusY);
    choose(CPanelDlg::IDC_MOVE_TARGET, 3); // XY origin: x and y change, so the move is lifted
    click(CPanelDlg::IDC_MOVE);
    click(CPanelDlg::IDC_SPINDLE);

    // Eight actions, six jobs: releasing the jog button and setting the reference point send
    // nothing.
    const std::vector<std::string> jobs = capturedJobs(6);
    ASSERT_EQ(jobs.size(), 6u);
    EXPECT_EQ(jobs[0], "^DF;!MC0;!PZ0,0;V15.0;Z100,0,0;");
    // This move starts from z 0, so the job has no ^PR part in front, although it ends at -100.
    // The z before the move decides, not the one it leads to.
    EXPECT_EQ(jobs[1], "^DF;!MC0;!PZ0,0;V15.0;Z100,0,-100;");
    EXPECT_EQ(jobs[2], "^DF;!MC0;V15.0;^PR;Z0,0,0;^PA;!PZ0,0;V15.0;Z200,0,-100;");
    EXPECT_EQ(jobs[3], "^DF;!MC0;V15.0;^PR;Z0,0,0;^PA;!PZ0,0;V15.0;Z300,100,-100;");
    // The lifted move from (300,100,-100) in its steps: up by a relative 6050, across to (200,0)
    // at height 0 with V15.0, then down to -100 with V5.0. Without the lift the tool would cross
    // the area at -100. ^PA must follow each ^PR part, or the coordinates after it would be taken
    // as distances.
    EXPECT_EQ(jobs[4], "^DF;!MC0;V15.0;^PR;Z0,0,0;^PA;!PZ0,0;V15.0;^PR;Z0,0,6050;^PA;V15.0;Z200,0,0;V5.0;Z200,0,-100;");
    // The spindle button sends the current position again. Only !MC1 in place of !MC0 differs from
    // a job that stays where it is.
    EXPECT_EQ(jobs[5], "^DF;!MC1;V15.0;^PR;Z0,0,0;^PA;!PZ0,0;V15.0;Z200,0,-100;");
}

TEST_F(CPanelDlgTest, JogsStopAtTheAreaAndTheDisplayFollowsUnitAndSystem)
{
    startPanel();
    panel->jog(CPanelDlg::MinusX); // from 0 outwards: stays on the limit
    EXPECT_EQ(panel->position(0), 0);
    choose(CPanelDlg::IDC_UNIT, 2);
    gui::control<QRadioButton>(panel.get(), CPanelDlg::IDC_STEP_10)->click();
    panel->jog(CPanelDlg::PlusY);
    EXPECT_EQ(shown(CPanelDlg::IDC_POS_Y), "10");
    EXPECT_EQ(gui::control<QLabel>(panel.get(), CPanelDlg::IDC_UNIT_Y)->text(), "step");
    choose(CPanelDlg::IDC_UNIT, 1);
    EXPECT_EQ(shown(CPanelDlg::IDC_POS_Y), "0.0098") << "10 / 1016 with four decimals";
    // The origin is set where Y stands, at 10, so in user coordinates the label returns to zero
    // while the machine position remains 10.
    choose(CPanelDlg::IDC_SET_TARGET, 1);
    click(CPanelDlg::IDC_SET);
    choose(CPanelDlg::IDC_COORDINATES, 1);
    EXPECT_EQ(shown(CPanelDlg::IDC_POS_Y), "0.0000");
    gui::control<QRadioButton>(panel.get(), CPanelDlg::IDC_STEP_100)->click();
    // From 10, 60 presses of 100 steps reach 6010, and the last one would reach 6110 but is cut to
    // 6096.
    for (int i = 0; i < 61; ++i)
        panel->jog(CPanelDlg::PlusY);
    EXPECT_EQ(panel->position(1), 6096) << "a jog past the area ends on the limit";
    // One jog outwards in X, one of 10 steps and 61 of 100 make 63. Changing the unit, the origin
    // or the coordinates sends nothing.
    const std::vector<std::string> jobs = capturedJobs(63);
    ASSERT_EQ(jobs.size(), 63u) << "every press is its own job, also one from the limit outwards";
    EXPECT_EQ(jobs.front(), "^DF;!MC0;!PZ0,0;V15.0;Z0,0,0;");
    EXPECT_EQ(jobs.back(), "^DF;!MC0;!PZ0,0;V15.0;Z0,6096,0;");
}

TEST_F(CPanelDlgTest, FailedSendKeepsTheOldPosition)
{
    startPanel();
    panel->jog(CPanelDlg::PlusX);
    // The first job must have arrived before the queue begins to refuse, or the refusal could hit
    // the wrong jog.
    ASSERT_EQ(capturedJobs(1).size(), 1u);
    ASSERT_TRUE(server.rejectJobs(kQueue)) << server.error();
    panel->jog(CPanelDlg::MinusZ);
    EXPECT_EQ(shownTexts(), (std::vector<QString>{"Output failed."}));
    // The machine did not move, so the new position must not be kept. Position, previous position,
    // label and pad all go back together: a leftover previous z would alter the next job's
    // commands.
    EXPECT_EQ(panel->position(2), 0);
    EXPECT_EQ(panel->position(0), 100);
    EXPECT_EQ(panel->previous(0), 0) << "previous as before the failed send";
    EXPECT_EQ(shown(CPanelDlg::IDC_POS_Z), "0.000");
    EXPECT_EQ(panel->padPicture(), CPanelDlg::kPadNormal);

    choose(CPanelDlg::IDC_MOVE_TARGET, 0);
    // A target that was never set gives a message and no job, so the count stays at one.
    click(CPanelDlg::IDC_MOVE);
    EXPECT_EQ(shownTexts().back(), "The Specified point is not set. ");
    EXPECT_EQ(capturedJobs(1).size(), 1u);
}

TEST_F(CPanelDlgTest, NothingMovesBeforeReturnToOriginAndOutputStopsJogging)
{
    startApp();
    panel = std::make_unique<CPanelDlg>(*app);
    EXPECT_FALSE(gui::control<QPushButton>(panel.get(), CPanelDlg::IDC_MOVE)->isEnabled());
    EXPECT_TRUE(gui::control<QPushButton>(panel.get(), CPanelDlg::IDC_RETURN_ORIGIN)->isEnabled());
    // The call goes past the disabled buttons, so jog itself has to refuse while the origin is
    // unknown.
    panel->jog(CPanelDlg::PlusX);
    EXPECT_EQ(panel->position(0), 0);

    // One script serves both dialogs that open below, and tells them apart by their type.
    files.scriptDialogs([](QDialog& dialog) {
        if (dynamic_cast<CReturnOriginDlg*>(&dialog) != nullptr)
            gui::control<QPushButton>(&dialog, gui::IDOK)->click();
        else
            dialog.done(gui::IDOK); // the Output dialog with nothing listed
        return dialog.result();
    });
    click(CPanelDlg::IDC_RETURN_ORIGIN);
    click(CPanelDlg::IDC_OUTPUT);
    // Closing the Output dialog with OK is enough for this state, even with nothing listed and
    // nothing sent.
    EXPECT_TRUE(panel->afterOutput());
    panel->jog(CPanelDlg::PlusX);
    EXPECT_EQ(panel->position(0), 0) << "no jog after an output";
    choose(CPanelDlg::IDC_MOVE_TARGET, 5);
    // The new script must replace the former one before Move is pressed, because entry 5 opens the
    // Move dialog, which the first script would close without moving.
    files.scriptDialogs([this](QDialog& dialog) {
        auto& move = dynamic_cast<CMovePointDlg&>(dialog);
        move.onMove(); // to the current point: after an output still lifted
        gui::control<QPushButton>(&dialog, gui::IDOK)->click();
        return dialog.result();
    });
    click(CPanelDlg::IDC_MOVE);
    EXPECT_FALSE(panel->afterOutput());
    const std::vector<std::string> jobs = capturedJobs(1);
    // The only job is the move: neither Return to Origin, nor the empty output, nor the two
    // refused jogs sent one.
    ASSERT_EQ(jobs.size(), 1u);
    // Start and target are the same point, yet the job lifts and lowers. After an output the panel
    // does not know where the job left the tool, so the next move must not run straight.
    EXPECT_EQ(jobs[0], "^DF;!MC0;!PZ0,0;V15.0;^PR;Z0,0,6050;^PA;V15.0;Z0,0,0;V5.0;Z0,0,0;");
    // The move has ended the state after the output, and jogs work again.
    panel->jog(CPanelDlg::PlusX);
    EXPECT_EQ(panel->position(0), 100);
}

TEST_F(CPanelDlgTest, ProfilesDecideTheStart)
{
    // Only the Alder profile: the program cannot start.
    fs::remove(profiles / "Hazel.mcn");
    app = std::make_unique<CPanelApp>(*registry, messages, files, folder.path(), profiles);
    EXPECT_FALSE(app->start());
    EXPECT_EQ(shownTexts(),
              (std::vector<QString>{QString::fromStdString(
                  "A required file was not found.\nPlease reinstall.\nnone of the machine profiles in \"" +
                  profiles.string() + "\" has the id 11: \"Alder.mcn\" has 12")}));

    // An empty profile is an Alder (id 12) with the default area.
    writeFile(profiles / "Hazel.mcn", "[MachineProfile]\neID=11\nszName=Hazel\nvReso=0.05\n");
    writeFile(profiles / "Alder.mcn", "");
    app = std::make_unique<CPanelApp>(*registry, messages, files, folder.path(), profiles);
    ASSERT_TRUE(app->start());
    // Asserted, because the next line dereferences the result.
    ASSERT_NE(app->profiles().find(12), nullptr);
    EXPECT_EQ(app->profiles().find(12)->name, "Alder");
    panel = std::make_unique<CPanelDlg>(*app);
    EXPECT_EQ(panel->stepsPerMm(0), 20) << "the Hazel profile's X resolution";
    EXPECT_EQ(panel->stepsPerMm(1), 40);
    EXPECT_EQ(panel->areaMax(0), 4064);
}

TEST_F(CPanelDlgTest, CloseKeepsUnitModelAndPrinter)
{
    startApp();
    // run() hands the panel to this function, which plays the user and returns the result that
    // run() passes on.
    const int result = app->run([this](CPanelDlg& dialog) {
        auto* units = gui::control<QComboBox>(&dialog, CPanelDlg::IDC_UNIT);
        units->setCurrentIndex(1);
        Q_EMIT units->activated(1);
        gui::control<QPushButton>(&dialog, CPanelDlg::IDOK)->click();
        return dialog.result();
    });
    EXPECT_EQ(result, gui::IDOK);
    std::uint32_t unit = 0;
    // Reads the registry itself and not the settings in memory, so the value must really have been
    // written on closing. The variable starts at 0, so a 1 can only come from there.
    ASSERT_EQ(registry->getDword(platform::Hive::CurrentUser, "Software\\Velmor Corporation\\DpAlder\\Preference",
                                 "nUnit", unit),
              platform::RegistryStatus::Ok);
    EXPECT_EQ(unit, 1u);
}

} // namespace
