// The quick operations headless: their start dialogs with the tool's magazine place and the
// origin choice, the whole runs through scripted dialogs, and where the command file goes on each
// route, posted around the origin the user chose.
#include "app/output/tests/QuickOperationsTestSupport.h"

#include "app/document/BusyGate.h"

namespace {

namespace fs = std::filesystem;
using namespace quick::test;

TEST_F(QuickOperationsTest, StartDialogsShowTheToolsMagazinePlace)
{
    struct Case {
        const char* name;
        int place; ///< -1 no tool changer, 0 not in the magazine
        const char* firstColumn;
        bool start, magazineButton;
    };
    // Without a tool changer the list has no place column and the name comes first. With one the
    // place comes first and the name second, and a tool without a place keeps the start button
    // off.
    const Case cases[] = {
        {"no tool changer", -1, "flat 3.0", true, false},
        {"not in the magazine", 0, "未設定", false, true},
        {"in place 3", 3, "3", true, true},
    };
    for (const bool facing : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(facing ? "facing, " : "drilling, ") + c.name);
            // The cases share one fixture, so the tool changer set up by the case before is taken
            // away again.
            machine().atc_id = 0;
            if (c.place >= 0)
                magazine(flat, c.place);
            std::unique_ptr<CQuickStartDlg> dialog;
            if (facing)
                dialog = std::make_unique<CTAVCutFaceDlg2>();
            else
                dialog = std::make_unique<CTAVMakeHoleStartDlg>();
            // The tool must be set before OnInitDialog, which builds the list and sets the buttons
            // from it.
            dialog->m_tool = toolInfo(flat);
            ASSERT_TRUE(dialog->OnInitDialog());
            ASSERT_EQ(dialog->m_pTools->topLevelItemCount(), 1);
            EXPECT_EQ(dialog->m_pTools->topLevelItem(0)->text(0).toStdString(), c.firstColumn);
            if (c.place >= 0) {
                EXPECT_EQ(dialog->m_pTools->topLevelItem(0)->text(1).toStdString(), "flat 3.0");
            }
            EXPECT_EQ(dialog->m_pStart->isEnabled(), c.start);
            // The dialog is never shown, and Qt calls a child of an unshown window not visible.
            // isHidden tells only whether the button itself was hidden.
            EXPECT_EQ(!dialog->m_pMagazine->isHidden(), c.magazineButton);
            EXPECT_FALSE(dialog->m_pTools->header()->isEnabled());
        }
    }
}

TEST_F(QuickOperationsTest, PlacingTheToolWithTheMagazineEditorEnablesStart)
{
    magazine(flat, 0);
    CTAVCutFaceDlg2 dialog;
    dialog.m_tool = toolInfo(flat);
    ASSERT_TRUE(dialog.OnInitDialog());
    ASSERT_FALSE(dialog.m_pStart->isEnabled());
    env.files.scriptDialogs([&dialog](QDialog& shown) {
        auto& editor = dynamic_cast<CAtcMagazineDlg&>(shown);
        // Both numbers count from 0, so the second 1 means the place shown as "2".
        editor.OnChoice(1, 1); // the flat tool into place 2
        EXPECT_TRUE(dialog.m_pStart->isEnabled()) << "the list follows the editor at once";
        editor.accept();
        return static_cast<int>(gui::IDOK);
    });
    // The click returns only after the scripted editor has been answered, so the checks below see
    // the finished change.
    dialog.m_pMagazine->click();
    EXPECT_EQ(dialog.m_pTools->topLevelItem(0)->text(0).toStdString(), "2");
    EXPECT_TRUE(dialog.m_pStart->isEnabled());
}

TEST_F(QuickOperationsTest, FacingIsPostedAroundTheChosenOrigin)
{
    struct Case {
        int origin;
        long minX, maxX, minY, maxY;
    };
    // 100 x 60 at 0.01 mm a step: centred, or from the left front corner.
    for (const Case& c : {Case{0, -5000, 5000, -3000, 3000}, Case{1, 0, 10000, 0, 6000}}) {
        SCOPED_TRACE(c.origin);
        // The fixture lives through both cases, so what the first one sent and recorded is
        // cleared.
        sent = Sent{};
        starts.clear();
        // The answers must be in place before Run, which opens both dialogs and waits for their
        // results.
        answerFacing(c.origin);
        CCutFaceOperation operation(&document);
        EXPECT_TRUE(operation.Run());
        ASSERT_EQ(sent.files.size(), 1u);
        EXPECT_EQ(sent.titles[0], "面出し");
        const Extent e = extentOf(sent.files[0]);
        EXPECT_EQ(e.minX, c.minX);
        EXPECT_EQ(e.maxX, c.maxX);
        EXPECT_EQ(e.minY, c.minY);
        EXPECT_EQ(e.maxY, c.maxY);
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0].text, LoadString(42909));
        EXPECT_TRUE(starts[0].centreEnabled && starts[0].cornerEnabled);
        // The file in the job's folder must be the same, byte for byte, as the one that was sent.
        EXPECT_EQ(readFile(document.GetTAVFile()->GetFullFileName("CutFace.prn")), sent.files[0]);
    }
}

TEST_F(QuickOperationsTest, TheMagazineToolIsSelectedAndReturned)
{
    for (const int place : {3, 0}) {
        SCOPED_TRACE(place);
        sent = Sent{};
        magazine(flat, place);
        // Not in the magazine the start button stays off; the run is forced on past it.
        answerFacing(0);
        if (place == 0) {
            // Takes the place of the answers set just above. The pointer cast tells the parameter
            // dialog from the start dialog, and the reference cast after it throws if some other
            // dialog turns up.
            env.files.scriptDialogs([](QDialog& shown) {
                if (auto* parameters = dynamic_cast<CTAVCutFaceDlg1*>(&shown))
                    return answerFacingParameters(*parameters);
                auto& start = dynamic_cast<CQuickStartDlg&>(shown);
                EXPECT_FALSE(start.m_pStart->isEnabled());
                start.accept(); // as if the tool were mounted by hand
                return start.result();
            });
        }
        CCutFaceOperation operation(&document);
        (void)operation.Run();
        ASSERT_EQ(sent.files.size(), 1u);
        const std::string& file = sent.files[0];
        if (place == 3) {
            // Selected before the first move, returned after the last.
            ASSERT_NE(file.find("J3;"), std::string::npos);
            // The first "J3;" must stand before the first line that begins with Z, and the last
            // "J0;" after the last such line.
            EXPECT_LT(file.find("J3;"), file.find("\nZ"));
            EXPECT_GT(file.rfind("J0;"), file.rfind("\nZ"));
        } else {
            // A tool without a place leaves no selecting and no returning command in the file.
            EXPECT_EQ(file.find("J3;"), std::string::npos);
            EXPECT_EQ(file.find("J0;"), std::string::npos);
        }
    }
}

TEST_F(QuickOperationsTest, PinHolesAreShiftedIntoTheStockFromTheLeftFrontCorner)
{
    std::vector<std::string> files;
    for (const int origin : {0, 1}) {
        sent = Sent{};
        answerHoles(origin);
        CMakeHoleOperation operation(&document, nullptr);
        EXPECT_TRUE(operation.Run(false, 0));
        ASSERT_EQ(sent.files.size(), 1u);
        files.push_back(sent.files[0]);
    }
    const auto centred = absoluteMoves(files[0]);
    const auto corner = absoluteMoves(files[1]);
    // The loop below reads both lists with one index, so they must be equally long. The check for
    // more than 10 moves keeps an empty file from passing.
    ASSERT_EQ(centred.size(), corner.size());
    ASSERT_GT(centred.size(), 10u);
    // The 60 x 40 stock: every point moves by (30, 20) mm.
    for (std::size_t i = 0; i < centred.size(); ++i) {
        // The shift is half the stock, 30 mm, and 30 / 0.01 is 3000 steps. Heights do not change,
        // as the origin moves only in the plane.
        EXPECT_EQ(corner[i][0] - centred[i][0], 3000) << i;
        EXPECT_EQ(corner[i][1] - centred[i][1], 2000) << i;
        EXPECT_EQ(corner[i][2], centred[i][2]) << i;
    }
    // Both runs write to the same name, so the file holds the second one, posted from the corner.
    EXPECT_EQ(readFile(document.GetTAVFile()->GetFullFileName("MakeHole.prn")), files[1]);
}

TEST_F(QuickOperationsTest, FromTheWizardOnlyItsOriginCanBeChosen)
{
    struct Case {
        bool fromWizard;
        int wizardOrigin;
        int textId;
        bool centre, corner, cornerChecked;
    };
    // Started on its own the operation offers both origins and begins with the centre. From the
    // wizard the origin is fixed: the other choice is disabled, and the matching one is already
    // checked.
    const Case cases[] = {
        {false, 0, 61211, true, true, false},
        {true, 1, 42908, true, false, false}, // the first two wizard origins are centred
        {true, 2, 42908, false, true, true},
        {true, 3, 42908, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fromWizard << " " << c.wizardOrigin);
        starts.clear();
        answerHoles(-1);
        CMakeHoleOperation operation(&document, nullptr);
        (void)operation.Run(c.fromWizard, c.wizardOrigin);
        ASSERT_EQ(starts.size(), 1u);
        EXPECT_EQ(starts[0].text, LoadString(c.textId));
        EXPECT_EQ(starts[0].centreEnabled, c.centre);
        EXPECT_EQ(starts[0].cornerEnabled, c.corner);
        EXPECT_EQ(starts[0].cornerChecked, c.cornerChecked);
        // The operation keeps the choice as 1 for the corner and 0 for the centre.
        EXPECT_EQ(operation.m_nOriginMode, c.cornerChecked ? 1 : 0);
    }
}

TEST_F(QuickOperationsTest, CedarFilesSavedByTheUserCarryTheJobNameAndThePrediction)
{
    machine().machine_name = "Cedar";
    struct Case {
        bool facing;
        const char* jobName;
    };
    for (const Case& c : {Case{true, "(@QCL SET JOBNAME=SURFACE)"}, Case{false, "(@QCL SET JOBNAME=HOLE)"}}) {
        SCOPED_TRACE(c.jobName);
        const fs::path target = env.hives.root() / (c.facing ? "face.prn" : "holes.prn");
        // This is the path the file dialog will answer with. It differs from the name the dialog
        // offers, which is checked separately below.
        env.files.script({QString::fromStdString(target.string())});
        if (c.facing) {
            answerFacing(0, /*toFile=*/true);
            CCutFaceOperation operation(&document);
            (void)operation.Run();
        } else {
            answerHoles(0, /*toFile=*/true);
            CMakeHoleOperation operation(&document, nullptr);
            EXPECT_TRUE(operation.Run(false, 0));
        }
        EXPECT_EQ(env.files.offered().back().toStdString(), c.facing ? "面出し.prn" : "穴あけ.prn");
        const std::string saved = readFile(target.string());
        // rfind with position 0 finds the text only at the very start, so this asks for the
        // predicted time as the first thing in the file. The job name may stand anywhere.
        EXPECT_EQ(saved.rfind("(@QCL SET TOTALTIME=", 0), 0u) << saved.substr(0, 80);
        EXPECT_NE(saved.find(c.jobName), std::string::npos);
        // Saving to a file takes the place of sending, so no connection to the machine may be
        // opened.
        EXPECT_TRUE(sent.files.empty());
        EXPECT_EQ(sent.connects, 0);
    }
}

TEST_F(QuickOperationsTest, ACommandFileThatCannotBeSavedWhereChosenSaysSo)
{
    // The chosen place is a folder that does not exist: the copy fails, and the user is told.
    const fs::path target = env.hives.root() / "no such folder" / "face.prn";
    env.files.script({QString::fromStdString(target.string())});
    answerFacing(0, /*toFile=*/true);
    CCutFaceOperation operation(&document);
    (void)operation.Run();
    EXPECT_FALSE(fs::exists(target));
    // Posting into the job's folder comes first and the copy second, so the message names the
    // posted file as its source.
    const std::string posted = document.GetTAVFile()->GetFullFileName("CutFace.prn");
    ASSERT_EQ(env.texts().size(), 1u);
    EXPECT_EQ(env.texts()[0], "Could not copy file from" + posted + " to " + target.string());
}

TEST_F(QuickOperationsTest, WithoutAJobTheCommandFileIsWrittenToTheUserDataFolder)
{
    std::string folder;
    ASSERT_TRUE(GetUserDataFolder(folder));
    const fs::path expected = fs::path(folder) / "CutFace.prn";
    // Without a document there is no job folder to write to, and the path falls back to the user's
    // data folder. The run below, with a document that has no job, must end at the same place and
    // still be sent.
    EXPECT_EQ(QuickCommandFilePath(nullptr, "CutFace.prn"), expected.string());
    app::test::PanelDocument empty;
    answerFacing(1);
    CCutFaceOperation operation(&empty);
    (void)operation.Run();
    ASSERT_EQ(sent.files.size(), 1u);
    EXPECT_EQ(readFile(expected.string()), sent.files[0]);
}

TEST_F(QuickOperationsTest, AFileOutputMachineCopiesIntoTheChosenFolder)
{
    machine().machine_id = 15; // takes its jobs as files
    const fs::path folder = env.hives.root() / "out";
    fs::create_directories(folder);
    // The cancelled browser must come first. In the other order the copy from the first round
    // would still lie in the folder and the check for no file would fail.
    for (const bool chosen : {false, true}) {
        SCOPED_TRACE(chosen);
        env.files.script({chosen ? QString::fromStdString(folder.string()) : QString()});
        answerHoles(0);
        CMakeHoleOperation operation(&document, nullptr);
        EXPECT_TRUE(operation.Run(false, 0)) << "a cancelled folder browser is no failure";
        EXPECT_EQ(fs::exists(folder / "MakeHole.prn"), chosen);
        // The command file is posted into the job's folder in both rounds. The browser decides
        // only about the additional copy.
        EXPECT_TRUE(fs::exists(document.GetTAVFile()->GetFullFileName("MakeHole.prn")));
        EXPECT_EQ(sent.connects, 0);
    }
}

TEST_F(QuickOperationsTest, AFailedPostSendsAndSavesNothing)
{
    TPMCLPath path; // never given a spindle speed: not posted
    TPMCLPathElm move;
    move.AddPoint(0, 0, 0);
    move.AddPoint(10, 0, 0);
    path.AddElm(move);
    const fs::path target = env.hives.root() / "saved.prn";
    for (const bool toFile : {true, false}) {
        SCOPED_TRACE(toFile);
        if (toFile)
            env.files.script({QString::fromStdString(target.string())});
        QuickOutput output;
        // Only the address of the local path is handed over, so the path is declared outside the
        // loop and outlives both outputs.
        output.path = &path;
        output.fileName = "CutFace.prn";
        output.titleId = 43064;
        output.jobKind = 3;
        output.outputToFile = toFile;
        EXPECT_FALSE(PostAndSendQuickPath(&document, output));
        EXPECT_FALSE(fs::exists(target));
        EXPECT_TRUE(sent.files.empty());
        EXPECT_FALSE(fs::exists(document.GetTAVFile()->GetFullFileName("CutFace.prn")));
    }
    // One message for each round, on either route. Only the start of the text is compared, so the
    // reason after it may vary.
    ASSERT_EQ(env.texts().size(), 2u);
    EXPECT_EQ(env.texts()[0].rfind("面出し: 切削データを作成できませんでした。", 0), 0u);
}

TEST_F(QuickOperationsTest, CancelInEitherDialogEndsQuietly)
{
    int shown = 0;
    for (const int cancelAt : {1, 2}) {
        SCOPED_TRACE(cancelAt);
        shown = 0;
        env.files.scriptDialogs([&shown, cancelAt](QDialog& dialog) {
            ++shown;
            // The check for the cancel comes before the cast. The second dialog is the start
            // dialog, and the cast to the parameter dialog would throw for it.
            if (shown == cancelAt)
                return static_cast<int>(gui::IDCANCEL);
            return answerFacingParameters(dynamic_cast<CTAVCutFaceDlg1&>(dialog));
        });
        CCutFaceOperation operation(&document);
        // Cancelling is not a failure, so Run still returns true.
        EXPECT_TRUE(operation.Run());
        EXPECT_EQ(shown, cancelAt);
        // The path is built between the two dialogs: there is none after a cancel in the first,
        // and there is one after a cancel in the second.
        EXPECT_EQ(operation.Path() != nullptr, cancelAt == 2);
        EXPECT_TRUE(sent.files.empty());
        EXPECT_TRUE(env.texts().empty());
    }
}

TEST_F(QuickOperationsTest, DropsAndOpensAreRefusedForTheOperationsWholeLife)
{
    // The depth is compared with its value at the start instead of 0, so the test checks only what
    // the operations add and give back.
    const int before = ModalDepth();
    {
        CCutFaceOperation facing(&document);
        EXPECT_EQ(ModalDepth(), before + 1);
        EXPECT_FALSE(IsDropOpenAllowed());
    }
    EXPECT_EQ(ModalDepth(), before);
    {
        CMakeHoleOperation holes(&document, nullptr);
        // The check asks only for more than before, not for exactly one level. What matters is
        // that the whole amount is given back when the operation goes.
        EXPECT_GT(ModalDepth(), before);
        EXPECT_FALSE(IsDropOpenAllowed());
    }
    EXPECT_EQ(ModalDepth(), before);
    EXPECT_TRUE(IsDropOpenAllowed());
}

TEST_F(QuickOperationsTest, TheDocumentEnablesTheQuickOperations)
{
    EXPECT_TRUE(document.IsCommandEnabled(32852));
    EXPECT_TRUE(document.IsCommandEnabled(32853));
    (void)document.SetMillingEnv(CMillingChoice{0, 0, 0, 0, 0, 0});
    EXPECT_FALSE(document.IsCommandEnabled(32852)) << "a cylinder turned by the rotary unit";
    machine().rotation_id = 6;
    EXPECT_FALSE(document.IsCommandEnabled(32853));
    // The rotary unit is put back first, so that its setting cannot be what refuses the command
    // when the stock gets a height of 0.
    machine().rotation_id = 0;
    document.GetTAVFile()->GetWorkModel()->SetWorkSize(TPMVec3D(60, 40, 0));
    EXPECT_FALSE(document.IsCommandEnabled(32853));
    app::test::PanelDocument empty;
    // The two commands differ without a job: 32853 needs one, 32852 is open in an empty document
    // as well.
    EXPECT_FALSE(empty.IsCommandEnabled(32853));
    EXPECT_TRUE(empty.IsCommandEnabled(32852));
}

} // namespace
