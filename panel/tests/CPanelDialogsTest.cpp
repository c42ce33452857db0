// The panel's smaller dialogs headless: Move to a typed point with its field checks, Select
// Machine against the tests' print server, and the language the panel takes from the main program.
#include "panel/tests/PanelTestSupport.h"

#include "panel/CExprEdit.h"
#include "panel/CMovePointDlg.h"
#include "panel/CSelectMachineDlg.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <fstream>
#include <optional>

namespace {

using namespace panel_test;

// The dialogs are tested without being shown: a test sets the text of a field, then calls the
// dialog's own check or move and compares the panel's position in steps. At the default 40 steps
// per mm, 1000 steps are 25 mm.
class CPanelDialogsTest : public PanelTest {
protected:
    static CExprEdit* edit(QDialog& dialog, int id) { return gui::control<CExprEdit>(&dialog, id); }
};

TEST_F(CPanelDialogsTest, MoveFieldsReadSevenCharactersWithinTheArea)
{
    startPanel();
    CMovePointDlg dialog(*panel);
    EXPECT_EQ(edit(dialog, CMovePointDlg::IDC_EDIT_X)->text(), "0.000");

    // The upper limit is the X area in mm: 8128 steps / 40 = 203.2. The value 204 lies above it
    // and gives the range message, while a text that is no number gives the other one.
    edit(dialog, CMovePointDlg::IDC_EDIT_X)->setText("204");
    EXPECT_FALSE(dialog.exchangeAndValidate());
    EXPECT_EQ(shownTexts().back(), "Please enter a number between 0.00 and 203.20.");

    // A blank inside the text makes it no number: it is read neither as 20 nor as 200.
    edit(dialog, CMovePointDlg::IDC_EDIT_X)->setText("20 0");
    EXPECT_FALSE(dialog.exchangeAndValidate());
    EXPECT_EQ(shownTexts().back(), "Please enter a number.");
    edit(dialog, CMovePointDlg::IDC_EDIT_X)->setText(".0");
    EXPECT_FALSE(dialog.exchangeAndValidate()) << "a zero is written with a leading 0";

    // Only the first seven characters count: 203.2004 is read as 203.200.
    edit(dialog, CMovePointDlg::IDC_EDIT_X)->setText("203.2009");
    // The eighth character is cut off and not rounded in, as 203.201 would lie past the limit.
    // What remains is the limit itself, which is allowed, and the field is rewritten with the
    // value that was read.
    ASSERT_TRUE(dialog.exchangeAndValidate());
    EXPECT_DOUBLE_EQ(dialog.entered(0), 203.2);
    EXPECT_EQ(edit(dialog, CMovePointDlg::IDC_EDIT_X)->text(), "203.200");
    dialog.onMove();
    // 203.2 mm x 40 steps = 8128, the last step of the area.
    EXPECT_EQ(panel->position(0), 8128);
    EXPECT_TRUE(dialog.moved());
}

TEST_F(CPanelDialogsTest, AFieldThatHoldsNoFiniteNumberMovesNothing)
{
    // With the origin in X at 100, a field read as 0 (or as NaN, which every range check lets
    // pass) would send the machine to the origin.
    startPanel();
    panel->jog(CPanelDlg::PlusX);
    click(CPanelDlg::IDC_SET);
    panel->jog(CPanelDlg::PlusX);
    auto* coordinates = gui::control<QComboBox>(panel.get(), CPanelDlg::IDC_COORDINATES);
    coordinates->setCurrentIndex(1);
    // Qt emits activated only when a user picks an entry, not on setCurrentIndex, so the tests
    // emit it themselves to make the panel take the new choice.
    Q_EMIT coordinates->activated(1);
    const int x = panel->position(0);
    // The machine stands at 200 and the origin at 100, so a field wrongly taken as 0 would show as
    // a move to 100.
    ASSERT_EQ(x, 200);
    struct Case {
        const char* typed;
        bool evaluated; // the field's arithmetic runs on it first, as when it loses the focus
    };
    // Common number readers accept nan and inf as numbers, so a successful conversion is not
    // enough. The product reaches NaN by arithmetic: 1e99999 overflows a double to infinity, and 0
    // times infinity is NaN.
    const Case cases[] = {{"nan", false},      {"-nan", false}, {"inf", false},
                          {"0*1e99999", true}, {"abc", false},  {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        CMovePointDlg dialog(*panel);
        CExprEdit* field = edit(dialog, CMovePointDlg::IDC_EDIT_X);
        field->setText(QString::fromLatin1(c.typed));
        if (c.evaluated)
            (void)field->evaluateText();
        // Messages add up over the cases, so each case counts from here: one from the check, and a
        // second from onMove, which checks again by itself and must not rely on the call before
        // it.
        const std::size_t shown = shownTexts().size();
        EXPECT_FALSE(dialog.exchangeAndValidate());
        ASSERT_EQ(shownTexts().size(), shown + 1);
        EXPECT_EQ(shownTexts().back(), "Please enter a number.");
        dialog.onMove();
        ASSERT_EQ(shownTexts().size(), shown + 2);
        EXPECT_EQ(shownTexts().back(), "Please enter a number.");
        EXPECT_EQ(panel->position(0), x);
        EXPECT_FALSE(dialog.moved());
    }
}

TEST_F(CPanelDialogsTest, MoveInUserCoordinatesAndRelative)
{
    startPanel();
    gui::control<QRadioButton>(panel.get(), CPanelDlg::IDC_STEP_100)->click();
    // 81 presses of 100 steps reach 8100, and the last one is cut to the limit of 8128.
    for (int i = 0; i < 82; ++i)
        panel->jog(CPanelDlg::PlusX); // to the X limit, 8128
    ASSERT_EQ(panel->position(0), 8128);
    click(CPanelDlg::IDC_SET); // X origin at the limit
    auto* coordinates = gui::control<QComboBox>(panel.get(), CPanelDlg::IDC_COORDINATES);
    coordinates->setCurrentIndex(1);
    Q_EMIT coordinates->activated(1);

    CMovePointDlg dialog(*panel);
    // The sign counts among the seven characters, so only two decimals are left. With the origin
    // at 8128, -203.2 mm x 40 = -8128 steps leads to machine position 0, the other end of the
    // area.
    edit(dialog, CMovePointDlg::IDC_EDIT_X)->setText("-203.209");
    ASSERT_TRUE(dialog.exchangeAndValidate()) << "read as -203.20, inside the area seen from the origin";
    EXPECT_DOUBLE_EQ(dialog.entered(0), -203.2);
    dialog.onMove();
    EXPECT_EQ(panel->position(0), 0);

    // Relative mode sets the fields back to zero, as they now hold distances. The choice of
    // coordinates is disabled, since a distance does not depend on an origin.
    gui::control<QRadioButton>(&dialog, CMovePointDlg::IDC_RELATIVE_MODE)->click();
    EXPECT_EQ(edit(dialog, CMovePointDlg::IDC_EDIT_Y)->text(), "0.000");
    EXPECT_FALSE(gui::control<QComboBox>(&dialog, CMovePointDlg::IDC_COORDINATES)->isEnabled());
    edit(dialog, CMovePointDlg::IDC_EDIT_X)->setText("12.5*2");
    edit(dialog, CMovePointDlg::IDC_EDIT_Y)->setText("500");
    // Setting the text does not make the field lose the focus, so its arithmetic is run by hand:
    // 12.5 x 2 = 25 mm, which is 1000 steps from x 0.
    EXPECT_TRUE(edit(dialog, CMovePointDlg::IDC_EDIT_X)->evaluateText());
    EXPECT_EQ(edit(dialog, CMovePointDlg::IDC_EDIT_X)->text(), "25.000");
    dialog.onMove();
    EXPECT_EQ(panel->position(0), 1000);
    // 500 mm would be 20000 steps. In absolute mode such a value is refused with a message, but a
    // distance is accepted and the target cut to the area.
    EXPECT_EQ(panel->position(1), 6096) << "a relative move past the area ends on the limit";
}

TEST_F(CPanelDialogsTest, InchFieldsShowTheProfileAndMoveWithFixedSteps)
{
    startApp();
    writeFile(profiles / "Hazel.mcn", "[MachineProfile]\neID=11\nvReso=0.05,0.05,0.05\n");
    // The profiles are read at the start of the program, so after the file is rewritten a new
    // CPanelApp is needed. The unit is then set before the panel is built on it.
    app = std::make_unique<CPanelApp>(*registry, messages, files, folder.path(), profiles);
    ASSERT_TRUE(app->start());
    app->settings.unit = 1;
    panel = std::make_unique<CPanelDlg>(*app);
    // Answers the Return to Origin dialog. Until that has been confirmed the panel ignores jogs,
    // and the position would stay 0.
    files.scriptDialogs([](QDialog& dialog) {
        gui::control<QPushButton>(&dialog, gui::IDOK)->click();
        return dialog.result();
    });
    click(CPanelDlg::IDC_RETURN_ORIGIN);
    panel->jog(CPanelDlg::PlusX);
    CMovePointDlg dialog(*panel);
    EXPECT_EQ(edit(dialog, CMovePointDlg::IDC_EDIT_X)->text(), "0.1969") << "100 / (20 x 25.4)";
    EXPECT_EQ(gui::control<QLabel>(&dialog, CMovePointDlg::IDC_UNIT_X)->text(), "inch");
    edit(dialog, CMovePointDlg::IDC_EDIT_X)->setText("1");
    dialog.onMove();
    // One inch is sent as 25.4 x 40 = 1016 steps, while the display above divides by the profile's
    // 20 steps per mm, 508 to the inch. Display and move use different factors here, so a change
    // to one does not carry over to the other.
    EXPECT_EQ(panel->position(0), 1016);
}

TEST_F(CPanelDialogsTest, SelectMachineFindsTheModelsQueueAndShowsItsDetails)
{
    // Two added queues have Hazel in their names, but only Hazel-B is given the driver text that
    // names the model, and it is the one expected.
    ASSERT_TRUE(server.addQueue("Hazel-B", "Velmor Hazel Driver")) << server.error();
    ASSERT_TRUE(server.addQueue("Hazel-C")) << server.error();
    ASSERT_TRUE(server.describeQueue("Hazel-B", "bench 2")) << server.error();
    startApp("");
    // 11 is the id of the Hazel profile. The empty printer name means that nothing was chosen
    // before, so prepare() has to find a queue by itself.
    CSelectMachineDlg dialog(*app, 11, "");
    ASSERT_TRUE(dialog.prepare());
    EXPECT_EQ(dialog.printerName(), "Hazel-B");
    EXPECT_EQ(gui::control<QComboBox>(&dialog, CSelectMachineDlg::IDC_MODEL)->currentText(), "Hazel");
    EXPECT_EQ(gui::control<QLabel>(&dialog, CSelectMachineDlg::IDC_STATUS)->text(), "ready");
    EXPECT_EQ(gui::control<QLabel>(&dialog, CSelectMachineDlg::IDC_TYPE)->text(), "Velmor Hazel Driver");
    EXPECT_EQ(gui::control<QLabel>(&dialog, CSelectMachineDlg::IDC_LOCATION)->text().toStdString(), server.deviceUri());
    EXPECT_EQ(gui::control<QLabel>(&dialog, CSelectMachineDlg::IDC_COMMENT)->text(), "bench 2");

    // Choosing the Alder model through the panel resets it and keeps the chosen queue.
    panel = std::make_unique<CPanelDlg>(*app);
    files.scriptDialogs([](QDialog& shown) {
        auto* model = gui::control<QComboBox>(&shown, CSelectMachineDlg::IDC_MODEL);
        model->setCurrentIndex(1);
        Q_EMIT model->activated(1);
        auto* printer = gui::control<QComboBox>(&shown, CSelectMachineDlg::IDC_PRINTER);
        // findText gives -1 for a queue that is not in the list. That would clear the selection,
        // and the printer name checks below would fail.
        const int alder = printer->findText(kQueue);
        printer->setCurrentIndex(alder);
        Q_EMIT printer->activated(alder);
        gui::control<QPushButton>(&shown, gui::IDOK)->click();
        return shown.result();
    });
    click(CPanelDlg::IDC_SELECT_MACHINE);
    EXPECT_EQ(panel->modelId(), 12);
    EXPECT_EQ(panel->printerName(), kQueue);
    EXPECT_EQ(app->settings.printerName, kQueue);
    // After a change of machine the known position is void, so the panel must go through Return to
    // Origin again before it moves.
    EXPECT_FALSE(panel->initialised());
}

TEST_F(CPanelDialogsTest, SelectMachineWithoutQueuesIsCancelled)
{
    startApp("");
    platform::test::TestPrintServer empty; // points the program at a server with no queue
    ASSERT_TRUE(empty.running()) << empty.error();
    CSelectMachineDlg dialog(*app, 11, "");
    // prepare() returns false and has already told the user, so the caller has only to leave the
    // dialog unopened.
    EXPECT_FALSE(dialog.prepare());
    EXPECT_EQ(shownTexts(), (std::vector<QString>{"Cannot get driver information."}));
}

TEST_F(CPanelDialogsTest, OneLanguageAsTheMainProgramShowsIt)
{
    // The main program's "lang": Japanese unless it names a language whose texts are installed.
    const std::string key = "Software\\Velmor Corporation\\Carvona 1.1\\Settings\\System";
    const fs::path program = folder.path() / "bin";
    fs::create_directories(program / "lang");
    struct Case {
        const char* what;
        // An empty optional leaves the value out of that registry hive altogether, which is not
        // the same as writing 0.
        std::optional<std::uint32_t> user, machine;
        bool englishTexts;
        int language;
    };
    // 1033 is the Windows language id of English and 1041 that of Japanese. In the last row the
    // English texts are installed and the machine asks for them, so only the user's own setting
    // can lead to Japanese.
    const Case cases[] = {
        {"no setting", std::nullopt, std::nullopt, true, kLanguageJapanese},
        {"English without its texts", 1033u, std::nullopt, false, kLanguageJapanese},
        {"English from the machine", std::nullopt, 1033u, true, kLanguageEnglish},
        {"the user's Japanese over the machine's English", 1041u, 1033u, true, kLanguageJapanese},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has its own pair of registry files, named after it, so that a value written by
        // one case cannot reach the next.
        platform::Registry hives(folder.path() / (std::string(c.what) + ".user.reg"),
                                 folder.path() / (std::string(c.what) + ".machine.reg"));
        if (c.user) {
            ASSERT_EQ(hives.setDword(platform::Hive::CurrentUser, key, "lang", *c.user), platform::RegistryStatus::Ok);
        }
        if (c.machine) {
            ASSERT_EQ(hives.setDword(platform::Hive::LocalMachine, key, "lang", *c.machine),
                      platform::RegistryStatus::Ok);
        }
        // The case before may have left the texts there, and the second case needs them gone.
        // Removing a file that does not exist is no error.
        fs::remove(program / "lang" / "CarvonaLoc_1033.txt");
        // The stream is a temporary that closes at the end of its statement, so the file is
        // complete before the language is asked for.
        if (c.englishTexts)
            std::ofstream(program / "lang" / "CarvonaLoc_1033.txt") << "43035\tUntitled\n";
        EXPECT_EQ(PanelLanguageOfMainProgram(hives, program), c.language);
    }

    // In Japanese the windows and the messages are Japanese; names and units stay.
    SetPanelLanguage(kLanguageJapanese);
    startApp();
    CPanelDlg panel(*app);
    EXPECT_EQ(panel.windowTitle(), "Velmor Alder 操作パネル");
    EXPECT_EQ(gui::control<QPushButton>(&panel, CPanelDlg::IDC_SELECT_MACHINE)->text(), "機種の選択...");
    EXPECT_EQ(gui::control<QComboBox>(&panel, CPanelDlg::IDC_COORDINATES)->itemText(0), "機械座標");
    EXPECT_EQ(PanelText(3002), "出力に失敗しました。");
    EXPECT_EQ(PanelText(1100), "mm");
    CSelectMachineDlg select(*app, 11, kQueue);
    EXPECT_EQ(select.windowTitle(), "機種の選択");
    SetPanelLanguage(kLanguageEnglish);
    // The two values fill the places in the text in the order given, the lower limit first.
    EXPECT_EQ(FillText(PanelText(3101), "0.00", "203.20"), "Please enter a number between 0.00 and 203.20.");
}

} // namespace
