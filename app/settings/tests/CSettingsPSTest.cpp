// The settings sheet over a scripted machine facade: mouse keys kept apart, the language value,
// the colours-only sheet, the tool limit, the advanced page read once, the machine search and
// its connected machines, and the machine page's printer and model rules.
#include "app/settings/CSettingsPS.h"

#include "app/gui/ControlMap.h"
#include "app/settings/CMachineOptions.h"
#include "app/settings/CSettingsPages.h"
#include "app/document/RegistryAccess.h"
#include "app/settings/tests/PictureCheck.h"
#include "app/settings/tests/SettingsDialogFixture.h"
#include "app/gui/tests/LayoutCheck.h"
#include "app/document/CCarvonaDoc.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>

namespace {

using app::test::machineInfo;
// The common root of the stored settings; the tests append "\\System", "\\Color" or "\\Machine" to
// it.
const std::string kSettingsKey = "Software\\Velmor Corporation\\Carvona 1.1\\Settings";

// Opens the settings sheet on a configured machine and follows values through three places: the
// live settings in `host`, the sheet's working copy m_settings, and the registry. A test changes
// `host`, `services`, `script` or `queues` before open(), works the controls, and then checks how
// far a value has come. Most changes stay in the working copy until OK or Apply, but a missing
// printer and a machine taken from the search are stored earlier.
class CSettingsPSTest : public app::test::SettingsDialogTest {
protected:
    CSettingsPSTest()
    {
        host.settings.machine.machine_id = 2;
        host.settings.machine.spindle_id = 21;
        host.settings.machine.table_id = 22;
        host.settings.machine.output = "q2";
        // The lister is shared by the whole class CVLRMachine, not by one object, and holds this
        // fixture's pointer. It reads `queues` at each call, so the list can be filled after this
        // line and a test can still add to it.
        CVLRMachine::SetQueueLister([this](std::vector<platform::PrinterQueue>& list) {
            list = queues;
            return true;
        });
        // The queue names match the printers of the scripted models, which lets the machine page
        // find the printer that belongs to model 2 or model 6.
        queues = {{"q2", "Velmor Maple", "usb://Velmor/Maple", false},
                  {"q6", "Velmor Aspen", "usb://Velmor/Aspen", false}};
        script.supported = {machineInfo(2, "Maple", "q2"), machineInfo(6, "Aspen", "q6")};
    }
    // Takes the lister out again, since it would otherwise call into a fixture that no longer
    // exists when the next test lists printers.
    ~CSettingsPSTest() override { CVLRMachine::SetQueueLister({}); }

    std::unique_ptr<CSettingsPS> open(bool coloursOnly = false)
    {
        auto sheet = std::make_unique<CSettingsPS>(42849, coloursOnly, services);
        // The document is set before Start(), so it is in place when the pages come up.
        sheet->m_pDoc = &doc;
        sheet->Start();
        return sheet;
    }

    // `key` is appended to the root and so begins with a backslash. The result is -1 when the
    // value cannot be read.
    std::int32_t hiveDword(const std::string& key, const std::string& name)
    {
        std::int32_t value = -1;
        (void)RegReadDword(RegRoot::CurrentUser, kSettingsKey + key, name, value);
        return value;
    }

    std::vector<platform::PrinterQueue> queues;
    CCarvonaDoc doc;
};

TEST_F(CSettingsPSTest, AKeyTakenFromAnotherComboGivesItTheOldKey)
{
    struct Case {
        int combo;
        int line;
        std::int32_t rotate, pan, zoom;
    };
    // Start: rotate 1 (Shift), pan 2 (Ctrl), zoom 3 (Shift+Ctrl).
    const Case cases[] = {
        {CSettingsPP1::kRotateId, 2, 3, 2, 1},
        {CSettingsPP1::kPanId, 0, 2, 1, 3},
        {CSettingsPP1::kZoomId, 1, 1, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.combo);
        // Set again for each case, so that every swap starts from the same three keys.
        host.settings.key_rotate = 1;
        host.settings.key_pan = 2;
        host.settings.key_zoom = 3;
        auto sheet = open();
        gui::control<QComboBox>(sheet->m_pGeneral, c.combo)->setCurrentIndex(c.line);
        EXPECT_EQ(sheet->m_settings.key_rotate, c.rotate);
        EXPECT_EQ(sheet->m_settings.key_pan, c.pan);
        EXPECT_EQ(sheet->m_settings.key_zoom, c.zoom);
        // The boxes have to follow the swap as well, including the one the user did not touch.
        EXPECT_EQ(gui::control<QComboBox>(sheet->m_pGeneral, CSettingsPP1::kRotateId)->currentIndex(), c.rotate - 1);
        EXPECT_EQ(gui::control<QComboBox>(sheet->m_pGeneral, CSettingsPP1::kZoomId)->currentIndex(), c.zoom - 1);
    }
}

TEST_F(CSettingsPSTest, TheLanguageIsWrittenWhicheverPageCommits)
{
    for (const bool machineTab : {false, true}) {
        SCOPED_TRACE(machineTab ? "after the machine tab" : "general page alone");
        auto sheet = open();
        auto* language = gui::control<QComboBox>(sheet->m_pGeneral, CSettingsPP1::kLanguageId);
        ASSERT_EQ(language->count(), 8);
        EXPECT_EQ(language->currentIndex(), 0) << "1041 is the first line";
        language->setCurrentIndex(machineTab ? 2 : 1);
        // Qt sends `activated` only for a choice made by the user, not for setCurrentIndex(), so
        // the test sends it itself.
        Q_EMIT language->activated(language->currentIndex());
        if (machineTab) {
            // Leaves the general page before OK. The language was chosen there and must still be
            // written when another page is the active one.
            ASSERT_TRUE(sheet->SetActivePage(1));
        }
        sheet->PressOk();
        EXPECT_EQ(sheet->result(), gui::IDOK);
        EXPECT_EQ(hiveDword("\\System", "lang"), machineTab ? 1036 : 1033);
    }
}

TEST_F(CSettingsPSTest, TheWindowHearsOfTheUnitWhicheverPageCommits)
{
    for (const bool machineTab : {false, true}) {
        SCOPED_TRACE(machineTab ? "after the machine tab" : "general page alone");
        int heard = 0;
        services.unitChanged = [&heard] { ++heard; };
        auto sheet = open();
        if (machineTab) {
            ASSERT_TRUE(sheet->SetActivePage(1));
        }
        sheet->PressOk();
        EXPECT_EQ(sheet->result(), gui::IDOK);
        // At least once and not exactly once, because more than one page may report the unit
        // during the same OK.
        EXPECT_GE(heard, 1);
    }
}

TEST_F(CSettingsPSTest, ColoursOnlyHasOnePageAndOkCommitsAndRepaints)
{
    int repaints = 0;
    services.repaint = [&repaints] { ++repaints; };
    auto sheet = open(/*coloursOnly=*/true);
    ASSERT_EQ(sheet->GetPageCount(), 1);
    EXPECT_EQ(sheet->GetActivePage(), sheet->m_pColour);
    // Put straight into the working copy, which stands in for a choice in the colour dialog; the
    // live settings must not take it over until OK.
    sheet->m_settings.colours[CUserSettings::kBackTop] = 0x00ABCDEF;
    sheet->PressOk();
    EXPECT_EQ(sheet->result(), gui::IDOK);
    EXPECT_EQ(repaints, 1);
    EXPECT_EQ(host.settings.GetColor(CUserSettings::kBackTop), 0x00ABCDEFu);
    EXPECT_EQ(hiveDword("\\Color", "back_top"), 0x00ABCDEF);

    // Replaced before the second sheet is opened, since the services are handed over when a sheet
    // is created.
    services.commit = [](const CUserSettings&) { return false; };
    auto unwritable = open(/*coloursOnly=*/true);
    unwritable->PressOk();
    EXPECT_NE(unwritable->result(), gui::IDOK) << "a hive that cannot be written keeps the sheet open";
    EXPECT_NE(messages.shown().back().text.indexOf("保存できませんでした"), -1);
}

// A limit of -1 means that none could be found, whether the machine is unknown or the library
// cannot be loaded. Lifting the limit comes before any lookup: with the library still missing, the
// same machine then gives 100.01 instead of -1.
TEST_F(CSettingsPSTest, TheToolLimitComesFromTheLastSpindleUnlessLifted)
{
    auto sheet = open();
    EXPECT_DOUBLE_EQ(sheet->GetMaxToolDiameter(2), 6.001);
    EXPECT_DOUBLE_EQ(sheet->GetMaxToolDiameter(99), -1.0) << "an unknown machine";
    CUserSettings::SetMachineInfoLibraryName("CarvonaNoSuchMachineInfo.dll");
    EXPECT_DOUBLE_EQ(sheet->GetMaxToolDiameter(2), -1.0);
    sheet->m_settings.machine.no_tool_limit = true;
    EXPECT_DOUBLE_EQ(sheet->GetMaxToolDiameter(2), 100.01) << "no library needed";
}

// The page reads the settings on its first showing only. If it read them again on the way back
// from another tab, the tick not yet committed would be lost; here it has to survive the switch
// and reach the live settings at OK.
TEST_F(CSettingsPSTest, TheAdvancedPageKeepsItsChangesAcrossTabSwitches)
{
    host.settings.path_precision = 1;
    auto sheet = open();
    const int advanced = sheet->GetPageIndex(sheet->m_pAdvanced);
    ASSERT_TRUE(sheet->SetActivePage(advanced));
    auto* noToolLimit = gui::control<QCheckBox>(sheet->m_pAdvanced, 1252);
    noToolLimit->click();
    EXPECT_TRUE(sheet->m_expertFlags[CSettingsPS::kNoToolLimit]);
    ASSERT_TRUE(sheet->SetActivePage(0));
    ASSERT_TRUE(sheet->SetActivePage(advanced));
    EXPECT_TRUE(noToolLimit->isChecked());
    // The precision was never touched, so it must still be the value the settings had when the
    // sheet was opened.
    EXPECT_EQ(sheet->m_nPathPrecision, 1);
    sheet->PressOk();
    EXPECT_TRUE(host.settings.machine.no_tool_limit);
}

TEST_F(CSettingsPSTest, ASearchThatFindsNobodyReturnsToTheMachinePage)
{
    for (const bool listable : {true, false}) {
        SCOPED_TRACE(listable ? "nobody answers" : "printers cannot be listed");
        script.listable = listable;
        auto sheet = open();
        ASSERT_TRUE(sheet->SetActivePage(1));
        gui::control<QPushButton>(sheet->m_pMachine, CSettingsPP2::kSearchId)->click();
        ASSERT_EQ(sheet->GetActivePage(), sheet->m_pSearch);
        EXPECT_FALSE(sheet->OkButton()->isEnabled());
        // While the search runs the sheet is locked in two ways: OK is disabled and a change of
        // tab is refused. Both have to be lifted when it ends.
        EXPECT_FALSE(sheet->SetActivePage(0)) << "the search cannot be left";
        finishSearch(*sheet);
        EXPECT_EQ(sheet->GetActivePage(), sheet->m_pMachine);
        // The search page exists only for the search; a count of 4 shows that it is not left
        // behind among the tabs.
        EXPECT_EQ(sheet->GetPageCount(), 4);
        EXPECT_TRUE(sheet->OkButton()->isEnabled());
        EXPECT_EQ(shownTexts().back(), "切削機から応答がありません。\n切削機の電源をオンにしてください。");
    }
}

TEST_F(CSettingsPSTest, ConnectedMachinesNeedASelectionAndApplyThroughTheMachinePage)
{
    // Model 6 is listed first although the sheet is set to model 2, so the pick of row 0 below is
    // a real change of machine.
    script.connected = {machineInfo(6, "Aspen", "q6"), machineInfo(2, "Maple", "q2")};
    script.rotary = true;
    auto sheet = open();
    ASSERT_TRUE(sheet->SetActivePage(1));
    gui::control<QPushButton>(sheet->m_pMachine, CSettingsPP2::kSearchId)->click();
    finishSearch(*sheet);
    ASSERT_EQ(sheet->GetActivePage(), sheet->m_pConnected);
    EXPECT_FALSE(sheet->SetActivePage(0)) << "other tabs wait";
    // The search has to connect through other printers, so the live output is restored afterwards;
    // otherwise a search alone would change the user's printer.
    EXPECT_EQ(host.settings.machine.output, "q2") << "the live output is put back";
    auto* list = gui::control<QListWidget>(sheet->m_pConnected, CSettingsPP2_2::kListId);
    ASSERT_EQ(list->count(), 2);
    // Cleared explicitly, so the refusal is tested whatever row the page has selected by itself.
    list->clearSelection();
    EXPECT_FALSE(sheet->PressApply());
    EXPECT_EQ(shownTexts().back(), "切削機を選択してください。");
    list->setCurrentRow(0);
    // False does not mean that nothing was applied. The sheet moves to the machine page, and the
    // picked machine is already in the live settings, with rotary unit 31 because the script
    // reports one.
    EXPECT_FALSE(sheet->PressApply()) << "the machine page takes over";
    EXPECT_EQ(sheet->GetActivePage(), sheet->m_pMachine);
    EXPECT_EQ(host.settings.machine.machine_id, 6);
    EXPECT_EQ(host.settings.machine.rotation_id, 31);
    EXPECT_EQ(host.settings.machine.output, "q6");
}

// Opening the machine page is enough to repair an empty printer. Both the working copy and the
// registry are checked without OK or Apply having been pressed, and the queue chosen is the one
// belonging to model 2, not simply any installed one.
TEST_F(CSettingsPSTest, AMissingPrinterIsFilledAndWrittenAtOnce)
{
    host.settings.machine.output.clear();
    auto sheet = open();
    ASSERT_TRUE(sheet->SetActivePage(1));
    EXPECT_EQ(sheet->m_settings.machine.output, "q2");
    std::string stored;
    EXPECT_TRUE(RegReadString(RegRoot::CurrentUser, kSettingsKey + "\\Machine", "output", stored));
    EXPECT_EQ(stored, "q2");
    EXPECT_EQ(gui::control<QComboBox>(sheet->m_pMachine, CSettingsPP2::kPrinterId)->currentText().toStdString(), "q2");
}

// Going from model 6 to model 2 takes the option set from 3 to 2, disables the rotary box and
// changes the printer from q6 to q2. Carrying the old values over would describe options the new
// model lacks and send its jobs to another machine's queue.
TEST_F(CSettingsPSTest, AModelChangeKeepsOnlyTheOptionsTheNewModelHas)
{
    host.settings.machine.machine_id = 6;
    host.settings.machine.option_set = 3;
    host.settings.machine.output = "q6";
    auto sheet = open();
    ASSERT_TRUE(sheet->SetActivePage(1));
    auto& page = dynamic_cast<CSettingsPP2&>(*sheet->m_pMachine);
    ASSERT_EQ(page.m_machineList.size(), 2u) << "the installed models";
    // The order of the list is not assumed. Having just two entries, checked above, is what makes
    // "not the first" mean the second.
    const int mill2 = page.m_machineList[0].id == 2 ? 0 : 1;
    page.OnModelSelected(mill2);
    EXPECT_EQ(sheet->m_settings.machine.machine_id, 2);
    EXPECT_EQ(sheet->m_settings.machine.option_set, 2);
    EXPECT_EQ(sheet->m_settings.machine.output, "q2") << "the new model's printer";
    EXPECT_FALSE(page.Options().m_pRotary->isEnabled());
}

// The stored settings say there is no changer, yet showing the page corrects that to changer 4
// with a stock of 10, and a click cannot remove it. The wizard's settings page keeps the same
// rule.
TEST_F(CSettingsPSTest, Machine14ForcesItsChangerOnTheSettingsPage)
{
    host.settings.machine.machine_id = 14;
    host.settings.machine.atc_id = 0;
    queues.push_back({"q14", "Velmor Willow", "usb://Velmor/Willow", false});
    auto sheet = open();
    ASSERT_TRUE(sheet->SetActivePage(1));
    auto& options = dynamic_cast<CSettingsPP2&>(*sheet->m_pMachine).Options();
    EXPECT_EQ(sheet->m_settings.machine.atc_id, 4);
    EXPECT_EQ(sheet->m_settings.machine.atc_stock, 10) << "the single stock count";
    options.m_pAtc->click();
    EXPECT_TRUE(options.m_pAtc->isChecked());
}

TEST_F(CSettingsPSTest, GeneralAdvancedAndColourPagesShowTheirPictures)
{
    struct Case {
        const char* page;
        int id;
        int bitmap;
        bool masked;
    };
    const Case cases[] = {
        {"全般", CSettingsPP1::kRotatePictureId, 224, true}, {"全般", CSettingsPP1::kPanPictureId, 226, true},
        {"全般", CSettingsPP1::kZoomPictureId, 225, true},   {"詳細", CSettingsPP3::kCautionPictureId, 332, false},
        {"色", CSettingsPP4::kViewPictureId, 210, true},
    };
    auto sheet = open();
    for (const Case& c : cases) {
        // Pages are found by their caption; a caption that matches no page leaves the pointer
        // null, and the test stops there instead of using it.
        const CPropertyPage* page = nullptr;
        for (int i = 0; i < sheet->GetPageCount(); ++i) {
            if (sheet->GetPage(i)->Caption() == QString::fromUtf8(c.page))
                page = sheet->GetPage(i);
        }
        ASSERT_NE(page, nullptr) << c.page;
        app::test::expectPicture(page, c.id, c.bitmap, c.masked);
    }
}

TEST_F(CSettingsPSTest, EveryTabShowsWholeAtTheSheetsOwnSize)
{
    auto sheet = open();
    sheet->show();
    for (int page = 0; page < sheet->GetPageCount(); ++page) {
        SCOPED_TRACE(page);
        // Any refused tab ends the test at once. Only the regular tabs are visited, as the search
        // and its list of connected machines are not among the pages when the sheet opens.
        ASSERT_TRUE(sheet->SetActivePage(page));
        QApplication::processEvents();
        app::test::expectTidyLayout(sheet.get());
    }
}

} // namespace
