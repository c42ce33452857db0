// The document headless: opening, importing and saving jobs through the real import program,
// the failures an open reports, the workflow state and the hints it sends, and which commands
// are enabled.
#include "app/document/CCarvonaDoc.h"

#include "app/document/CCalcProgressDialog.h"
#include "app/document/tests/DocumentTestSupport.h"

#include "app/document/CAtcStock.h"
#include "app/document/CMillingChoice.h"
#include "app/document/CUserSettings.h"

#include "conddb/CTAVdbCuttingDB.h"
#include "conddb/CTAVdbMaterial.h"
#include "core/job/TAVCoreSetting.h"

#include "core/job/TAVFile.h"
#include "core/job/TAVMillingEnv.h"
#include "core/job/TAVProcess.h"
#include "core/job/TAVProject.h"
#include "core/model/TAVModel.h"
#include "core/model/TAVTriModel.h"

#include "platform/Process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;
using app::test::DocumentRig;
using app::test::HintRecorder;

// A real model outside the source tree. The tests work on copies of it, so what they write beside
// a model stays out of the system folder.
const fs::path kSpider = "/usr/share/assimp/models/STL/Spider_binary.stl";
// The title the document goes back to when it holds no job.
const std::string kUntitled = "無題";

class CCarvonaDocTest : public testing::Test {
protected:
    /// The spider, copied under `name` into the test's folder.
    fs::path spiderAs(const std::string& name)
    {
        // The project of an import takes its path from the model's folder and stem, so the copy's
        // name decides the title a test expects: "kept.stl" gives "kept.tpj".
        fs::path target = rig.hives.root() / name;
        fs::copy_file(kSpider, target, fs::copy_options::overwrite_existing);
        return target;
    }
    // A skip in SetUp keeps the test body from running. Fixtures derived from this one inherit it,
    // including their tests that bring their own geometry.
    void SetUp() override
    {
        if (!fs::exists(kSpider))
            GTEST_SKIP() << kSpider << " is missing (package assimp-testmodels)";
    }

    DocumentRig rig;
    // Bound to a member of `rig`, so `rig` has to be declared first: members are built in the
    // order of their declaration.
    CCarvonaDoc& doc = rig.document;
};

TEST_F(CCarvonaDocTest, ImportedModelIsUntitledProjectBesideItUntilSavedAs)
{
    const fs::path model = spiderAs("model.StL");
    HintRecorder view(doc);
    // An import runs to its end inside OpenFile, so the state can be checked straight after. The
    // boxes are printed on failure because they hold the reason the user would have read.
    ASSERT_TRUE(doc.OpenFile(model.string())) << ::testing::PrintToString(rig.boxes());
    EXPECT_TRUE(rig.boxes().empty());
    ASSERT_NE(doc.GetTAVFile(), nullptr);
    EXPECT_GT(doc.GetTAVFile()->GetModel()->GetTriMdl().GetBox3D().GetMax().x, 0.0) << "the spider was loaded";
    EXPECT_EQ(doc.GetTitle(), "model.tpj");
    EXPECT_EQ(doc.GetPathName(), (model.parent_path() / "model.tpj").string());
    EXPECT_EQ(rig.host.recent, std::vector<std::string>{model.string()});
    EXPECT_EQ(doc.GetStepIndex(), 2);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(doc.m_bImportedNotSaved);
    // The view is told to take the new job, then to fit it.
    const auto newJob = std::find(view.hints.begin(), view.hints.end(), kHintNewJob);
    // Has to hold before the next check, which starts its search at this hint. Starting there is
    // what proves the order: a fit sent before the new job would not be found.
    ASSERT_NE(newJob, view.hints.end());
    EXPECT_NE(std::find(newJob, view.hints.end(), kHintFit), view.hints.end());

    // Save on an imported job asks where, as Save As does.
    const fs::path project = rig.hives.root() / "saved.tpj";
    // The answer is queued before the command runs, since the save dialog takes it from the script
    // instead of waiting for a user.
    rig.files.script({QString::fromStdString(project.string())});
    doc.OnFileSave();
    ASSERT_EQ(rig.files.titles().size(), 1u) << "the save dialog was shown";
    ASSERT_TRUE(fs::exists(project));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_FALSE(doc.m_bImportedNotSaved);
    EXPECT_EQ(doc.GetTitle(), "saved.tpj");
    doc.OnFileSave();
    // The count of shown dialogs is still 1 after two saves, so the second one wrote to the known
    // path.
    EXPECT_EQ(rig.files.titles().size(), 1u) << "a saved project is written without a dialog";

    // Opened again: the same step, and the same machine asks nothing.
    ASSERT_TRUE(doc.OpenFile(project.string()));
    // The save above cleared the modified flag, so no question about saving comes up here either.
    EXPECT_TRUE(rig.boxes().empty()) << ::testing::PrintToString(rig.boxes());
    EXPECT_EQ(doc.GetStepIndex(), 2);
    EXPECT_EQ(doc.GetTitle(), "saved.tpj");
    EXPECT_FALSE(doc.IsModified());
    EXPECT_FALSE(doc.m_bImportedNotSaved);
}

TEST_F(CCarvonaDocTest, TwoProgramsOverOneUserFolderKeepEachOthersJob)
{
    // A second document stands for a second program over the same user folder (another machine
    // on a network home): its open must not empty the first one's work space.
    ASSERT_TRUE(doc.OpenFile(spiderAs("a.stl").string()));
    const std::string firstSpace = doc.GetTAVFile()->GetTargetWorkSpaceName();
    const std::string firstModel = doc.GetTAVFile()->GetModel()->GetMdlFileName();
    // Wired to the same window, message, file, clock and host doubles as the first document, so
    // that two documents run side by side over one user folder.
    app::test::TestDocument second;
    second.SetMainWindow(&rig.window);
    second.SetServices(&rig.messages, &rig.files);
    second.SetClock(&rig.clock);
    second.SetHost(&rig.host);
    // The runner gets the rig's environment, as the real import program is started from here too.
    // The captured fixture outlives `second`, which is local to the test.
    second.SetRunnerFactory([this] { return std::make_unique<CCalcRunner>(rig.environment()); });
    ASSERT_TRUE(second.OpenFile(spiderAs("b.stl").string()));
    EXPECT_NE(second.GetTAVFile()->GetTargetWorkSpaceName(), firstSpace);
    EXPECT_TRUE(fs::exists(firstModel)) << "the first job's model stays in its work space";

    const fs::path project = rig.hives.root() / "a.tpj";
    ASSERT_TRUE(doc.OnSaveDocument(project.string()));
    TAVFile reopened;
    const fs::path elsewhere = rig.hives.root() / "elsewhere";
    fs::create_directories(elsewhere);
    // A folder of its own, so that a model found after the open comes out of the project file and
    // not out of the first job's work space.
    reopened.SetTargetWorkSpaceName(elsewhere.string(), false);
    // The open reports success as 0, not as true.
    ASSERT_EQ(reopened.OpeneTAVFile(project.string()), 0);
    ASSERT_NE(reopened.GetModel(), nullptr) << "the project carries the model the window shows";

    // A program that does not hold to the claim empties the work space: the save refuses to
    // write a project without the model, says which file is gone, and keeps the job modified.
    TAVFile::DeleteAllFiles(firstSpace);
    const fs::path lacking = rig.hives.root() / "lacking.tpj";
    // The document still holds its job in memory at this point; what is gone is the model file on
    // disk that the project would pack.
    EXPECT_FALSE(doc.OnSaveDocument(lacking.string()));
    EXPECT_FALSE(fs::exists(lacking));
    ASSERT_FALSE(rig.boxes().empty());
    // A reverse search that starts at position 0 can match at the start of the text alone, so this
    // checks a prefix and lets the box go on after it.
    EXPECT_EQ(rig.boxes().back().rfind("プロジェクトを保存できませんでした。\n" + lacking.string() +
                                           "\n作業フォルダのファイル " + firstModel + " がありません。",
                                       0),
              0u)
        << rig.boxes().back();
}

TEST_F(CCarvonaDocTest, FailedOpensSayWhyAndKeepTheOpenJob)
{
    const fs::path notAnArchive = rig.hives.root() / "a.tpj";
    std::ofstream(notAnArchive) << "solid nothing here\n";
    const fs::path newer = rig.hives.root() / "newer.tpj";
    {
        // The inner block closes the stream, which puts the bytes on disk before the document
        // reads them.
        std::ofstream out(newer, std::ios::binary);
        const unsigned char header[] = {0x4A, 0x56, 0x41, 0x54, 0xE7, 0x03, 0x00, 0x00};
        out.write(reinterpret_cast<const char*>(header), sizeof header);
    }
    const fs::path cut = rig.hives.root() / "cut.tpj";
    {
        std::ofstream out(cut, std::ios::binary);
        // This header differs from the one above in its fifth and sixth bytes alone. That is
        // enough to get past the version message, so the open fails on the missing rest instead.
        const unsigned char header[] = {0x4A, 0x56, 0x41, 0x54, 0x07, 0x00, 0x00, 0x00};
        out.write(reinterpret_cast<const char*>(header), sizeof header);
    }
    const fs::path unknown = rig.hives.root() / "a.step";
    std::ofstream(unknown) << "ISO-10303-21;";
    const fs::path refused = rig.hives.root() / "refused.stl";
    std::ofstream(refused) << "solid x\nfacet normal nonsense\nendsolid x\n";
    // Nobody writes to it: reading it kept the program at its splash without a word.
    const fs::path fifo = rig.hives.root() / "fifo.tpj";
    {
        platform::Process make;
        // The FIFO is made by the system tool, and its exit is awaited so that the path exists
        // before the table below is run.
        ASSERT_TRUE(make.start("/usr/bin/mkfifo", {fifo.string()})) << make.error();
        ASSERT_EQ(make.wait(10000), platform::Process::WaitResult::Exited);
    }
    struct Case {
        const char* name;
        fs::path path;
        std::string box;
    };
    // The general text for unreadable data. Where the cause is known it follows after an empty
    // line, as in the first case; otherwise the text stands alone.
    const std::string unreadable = "不正または未対応のデータが含まれています。このファイルは開けません。";
    const Case cases[] = {
        {"a model the import refuses, with the import's reason", refused,
         unreadable + "\n\nSTL の三角形（ファセット）が 1 つもありません。STL ファイルでないか、壊れています。"},
        {"a .tpj without the archive magic goes to the import, which cannot read it", notAnArchive, unreadable},
        {"an archive of a later version", newer, "このバージョンのファイルは開けません。"},
        {"an archive cut short after its header", cut, unreadable},
        {"a kind no program opens", unknown, "この形式のファイルは開けません。"},
        {"a missing file", rig.hives.root() / "gone.stl", "ファイルが見つかりません。"},
        {"a FIFO named as a project", fifo,
         "この形式のファイルは開けません。\n\"" + fifo.string() + "\" is not a regular file (it is a FIFO)"},
    };
    // Without a job a failed open leaves the document as a close does.
    EXPECT_FALSE(doc.OpenFile(refused.string()));
    // No half-loaded job may remain: the job pointer, the title and the step index all go back to
    // their values for an empty document.
    EXPECT_EQ(doc.GetTAVFile(), nullptr);
    EXPECT_EQ(doc.GetTitle(), kUntitled);
    EXPECT_EQ(doc.GetStepIndex(), 1);

    ASSERT_TRUE(doc.OpenFile(spiderAs("kept.stl").string()));
    // An import leaves the job modified, and opening over a modified job asks about saving. With
    // the flag cleared, the one box counted per case is the failure's own.
    doc.SetModifiedFlag(false);
    // Kept as a pointer, so the checks below prove that the very same job object stays, not an
    // equal one loaded again.
    const TAVFile* kept = doc.GetTAVFile();
    const std::string modelFile = kept->GetModel()->GetMdlFileName();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = rig.boxes().size();
        EXPECT_FALSE(doc.OpenFile(c.path.string()));
        // Exactly one more box: a failure may be neither silent nor reported twice. As an ASSERT
        // it also makes sure that the last box belongs to this case.
        ASSERT_EQ(rig.boxes().size(), before + 1);
        EXPECT_EQ(rig.boxes().back(), c.box);
        EXPECT_EQ(doc.GetTAVFile(), kept) << "the open job stays";
        EXPECT_EQ(doc.GetTitle(), "kept.tpj");
        EXPECT_EQ(doc.GetStepIndex(), 2);
        // A failed open must not clear the work space of the job that stays, or a later save would
        // lack its model file.
        EXPECT_TRUE(fs::exists(modelFile)) << "its working files stay too";
    }
    // The next good open takes the place of the kept job, and the one after it again (the
    // imported job before it is left unsaved).
    for (const char* name : {"next.stl", "again.stl"}) {
        // On the second pass the job from "next.stl" is an import nobody saved, so the open asks
        // about saving first; No drops that job and lets the open go on.
        rig.messages.script({gui::IDNO});
        ASSERT_TRUE(doc.OpenFile(spiderAs(name).string())) << ::testing::PrintToString(rig.boxes());
        // Letting go of the old job must not take the new job's working files with it.
        EXPECT_TRUE(fs::exists(doc.GetTAVFile()->GetModel()->GetMdlFileName()));
    }
}

TEST_F(CCarvonaDocTest, CancelOrAnErrorWhileAProjectLoadsKeepsTheOpenJob)
{
    ASSERT_TRUE(doc.OpenFile(spiderAs("m.stl").string()));
    const fs::path project = rig.hives.root() / "p.tpj";
    // Saving straight to a path needs no chooser. It also names the job "p.tpj" and leaves it
    // unmodified, so the opens below start loading without a question.
    ASSERT_TRUE(doc.OnSaveDocument(project.string()));
    const TAVFile* kept = doc.GetTAVFile();
    // The rig calls this for dialogs as they are made; the cast picks out the progress dialog and
    // leaves others alone. The hook then asks for the cancel from inside the dialog's own cycle,
    // while the load is under way.
    rig.dialogMade = [](QObject& dialog) {
        if (auto* progress = dynamic_cast<CCalcProgressDialog*>(&dialog))
            progress->m_pumpHook = [](CCalcProgressDialog& d) { d.RequestCancel(); };
    };
    EXPECT_FALSE(doc.OpenFile(project.string()));
    EXPECT_EQ(doc.GetTAVFile(), kept);
    EXPECT_EQ(doc.GetTitle(), "p.tpj");
    EXPECT_TRUE(rig.boxes().empty()) << "a cancelled load says nothing";

    // An error that stops the load while it runs (after the dialog's first cycle) is named in
    // the failed-open box; the open job stays.
    rig.dialogMade = [](QObject& dialog) {
        if (auto* progress = dynamic_cast<CCalcProgressDialog*>(&dialog))
            progress->m_pumpHook = [cycles = 0](CCalcProgressDialog&) mutable {
                // The counter starts at 0 with each progress dialog. The first cycle makes it 1
                // and passes, the second makes it 2 and throws, so the load has already begun when
                // the error comes.
                if (++cycles > 1)
                    throw std::runtime_error("no memory for the bar");
            };
    };
    EXPECT_FALSE(doc.OpenFile(project.string()));
    EXPECT_EQ(doc.GetTAVFile(), kept);
    // The whole list is compared, so this also shows that the cancelled load before it added no
    // box.
    EXPECT_EQ(rig.boxes(),
              (std::vector<std::string>{
                  "不正または未対応のデータが含まれています。このファイルは開けません。\n\nno memory for the bar"}));
}

TEST_F(CCarvonaDocTest, WhatAnOpenLeftOutIsNamedInOneBox)
{
    ASSERT_TRUE(doc.OpenFile(spiderAs("m.stl").string()));
    // The model file the project packs is damaged before the save.
    const std::string modelFile = doc.GetTAVFile()->GetModel()->GetMdlFileName();
    ASSERT_TRUE(fs::exists(modelFile)) << modelFile;
    // The file still exists, only its content is spoilt. A save refuses a missing model file but
    // packs this one as it is, so the damage shows when the project is opened.
    std::ofstream(modelFile, std::ios::trunc) << "damaged";
    const fs::path project = rig.hives.root() / "damaged.tpj";
    ASSERT_TRUE(doc.OnSaveDocument(project.string()));
    // The open succeeds in spite of the unreadable model: what could not be loaded is reported,
    // not treated as a failed open.
    ASSERT_TRUE(doc.OpenFile(project.string()));
    ASSERT_EQ(rig.boxes().size(), 1u);
    EXPECT_EQ(rig.boxes()[0].rfind("次のものは読み込めませんでした。\n", 0), 0u) << rig.boxes()[0];
    // The item is looked for by file name without its folder and anywhere after the heading, so
    // further text in the box does not break the check.
    EXPECT_NE(rig.boxes()[0].find(fs::path(modelFile).filename().string() + " : モデルファイルを読み込めません。"),
              std::string::npos)
        << rig.boxes()[0];
}

TEST_F(CCarvonaDocTest, ModifiedJobAsksBeforeAnotherOpens)
{
    ASSERT_TRUE(doc.OpenFile(spiderAs("first.stl").string()));
    // Cancel gives up the open itself: OpenFile returns false and the second model does not
    // replace the first.
    rig.messages.script({gui::IDCANCEL});
    EXPECT_FALSE(doc.OpenFile(spiderAs("second.stl").string()));
    ASSERT_EQ(rig.boxes().size(), 1u);
    EXPECT_EQ(rig.boxes()[0], "first.tpj への変更を保存しますか？");
    EXPECT_EQ(doc.GetTitle(), "first.tpj") << "Cancel keeps the job";

    // The cancelled attempt left the job modified, so the same question comes again and needs an
    // answer of its own.
    rig.messages.script({gui::IDNO});
    EXPECT_TRUE(doc.OpenFile(spiderAs("second.stl").string()));
    EXPECT_EQ(doc.GetTitle(), "second.tpj");
}

TEST_F(CCarvonaDocTest, AYesToSavingThatSavesNothingKeepsTheJob)
{
    // An imported job is saved through Save As; cancelling its chooser is no save.
    ASSERT_TRUE(doc.OpenFile(spiderAs("first.stl").string()));
    const TAVFile* kept = doc.GetTAVFile();
    rig.messages.script({gui::IDYES});
    // An empty path is what a cancelled chooser returns. Yes followed by no path counts as not
    // saved, and the open stops there.
    rig.files.script({QString()});
    EXPECT_FALSE(doc.OpenFile(spiderAs("second.stl").string()));
    EXPECT_EQ(doc.GetTAVFile(), kept);
    EXPECT_EQ(doc.GetTitle(), "first.tpj");
    EXPECT_TRUE(doc.IsModified());
    rig.messages.script({gui::IDYES});
    rig.files.script({QString()});
    // The same question asked without an open: false tells the caller that the changes are not
    // settled and it must not go on.
    EXPECT_FALSE(doc.SaveModified()) << "closing the window waits for a save";

    // A project that cannot be written says so, and the job keeps its name and its changes.
    const fs::path notAFolder = rig.hives.root() / "plain-file";
    std::ofstream(notAFolder) << "x";
    const fs::path unwritable = notAFolder / "first.tpj";
    const std::size_t before = rig.boxes().size();
    rig.files.script({QString::fromStdString(unwritable.string())});
    doc.OnFileSave();
    ASSERT_EQ(rig.boxes().size(), before + 1);
    EXPECT_EQ(rig.boxes().back(), "プロジェクトを保存できませんでした。\n" + unwritable.string() +
                                      "\n保存先のフォルダに書き込めるか、空きがあるか確かめてください。");
    EXPECT_EQ(doc.GetTitle(), "first.tpj");
    EXPECT_TRUE(doc.IsModified());
    // The failed save must not count as the first one. With this flag still set the next save asks
    // for a path again, and the chooser answers scripted below rely on that.
    EXPECT_TRUE(doc.m_bImportedNotSaved);
    rig.messages.script({gui::IDYES});
    rig.files.script({QString::fromStdString(unwritable.string())});
    EXPECT_FALSE(doc.OpenFile(spiderAs("second.stl").string()));
    EXPECT_EQ(doc.GetTAVFile(), kept);

    // Saved where it can be, the next open goes ahead.
    const fs::path project = rig.hives.root() / "first.tpj";
    rig.messages.script({gui::IDYES});
    rig.files.script({QString::fromStdString(project.string())});
    EXPECT_TRUE(doc.OpenFile(spiderAs("second.stl").string()));
    EXPECT_TRUE(fs::exists(project));
    EXPECT_EQ(doc.GetTitle(), "second.tpj");
}

// Tests of the document's state that need no import: the job is built by hand and handed over, so
// they run without the spider and without starting the import program.
class CCarvonaDocStateTest : public testing::Test {
protected:
    /// A job whose model is a box from z -2 to 10.
    void giveJob()
    {
        auto job = std::make_unique<TAVFile>();
        const fs::path workSpace = rig.hives.root() / "ws";
        fs::create_directories(workSpace);
        job->SetTargetWorkSpaceName(workSpace.string(), true);
        {
            std::ofstream out(rig.hives.root() / "box.stl");
            // Two triangles are enough, one at z 10 and one at z -2, since the tests built on this
            // job read the height range and not the shape between.
            out << "solid b\nfacet normal 0 0 1\nouter loop\nvertex 0 0 10\nvertex 20 0 10\nvertex 0 20 10\n"
                   "endloop\nendfacet\nfacet normal 0 0 -1\nouter loop\nvertex 0 0 -2\nvertex 0 20 -2\n"
                   "vertex 20 0 -2\nendloop\nendfacet\nendsolid b\n";
        }
        TAVTriModel model;
        // The text STL is first turned into the model's own format, because the job opens an .mdl
        // file. ASSERT can be used here since giveJob returns void.
        ASSERT_TRUE(model.ReadTxtSTLModel((rig.hives.root() / "box.stl").c_str()));
        ASSERT_TRUE(model.WriteModel((workSpace / "box.mdl").c_str()));
        ASSERT_EQ(job->OpenTavMdlFile((workSpace / "box.mdl").string(), true), 0);
        // The model is placed centred on z 0; with a move of -4 it spans -2 to 10. The display box
        // is measured while the model's display list is made.
        job->GetModel()->SetMoveMatrix(TPMVec3D(0.0, 0.0, -4.0));
        ASSERT_TRUE(job->GetModel()->CreateAISObject(0.0));
        // The document takes over the job here; the tests reach it through GetTAVFile from then
        // on.
        rig.document.AdoptJob(std::move(job));
    }

    DocumentRig rig;
    CCarvonaDoc& doc = rig.document;
};

TEST_F(CCarvonaDocStateTest, StepIndexAndChoices)
{
    // The step is remembered although there is no job to show it: it reads as 1 now and as 4 once
    // a job is adopted.
    doc.SetStepIndex(4);
    EXPECT_EQ(doc.GetStepIndex(), 1) << "without a job";
    giveJob();
    EXPECT_EQ(doc.GetStepIndex(), 4);
    doc.SetStepIndex(3);
    EXPECT_EQ(doc.GetTAVFile()->GetFileState(), 3) << "the job keeps the step too";

    // Makes the job differ from the document's own choices. The result of SetMillingEnv compares
    // against those choices, so it is false, yet the 7 in the job is still overwritten.
    doc.GetTAVFile()->GetMilling()->EnqSetShape(7);
    const CMillingChoice same{};
    EXPECT_FALSE(doc.SetMillingEnv(same)) << "the same six choices";
    EXPECT_EQ(doc.GetTAVFile()->GetMilling()->EnqGetShape(), -1) << "stored all the same";
    CMillingChoice other = same;
    // One differing choice out of the six is enough for a true result, and the choice reaches the
    // model as well.
    other.add_support = 1;
    EXPECT_TRUE(doc.SetMillingEnv(other));
    EXPECT_TRUE(doc.GetTAVFile()->GetModel()->IsSupport());
}

TEST_F(CCarvonaDocStateTest, DefaultCutRangeOfAProcess)
{
    giveJob();
    const TPMBox3D box = doc.GetTAVFile()->GetModel()->GetDspMinMax();
    // The expected heights below are built on these two values, so the test stops here if the box
    // is another one.
    ASSERT_EQ(box.GetMin().z, -2.0);
    ASSERT_EQ(box.GetMax().z, 10.0);
    TAVProcess process;
    process.SetCutMode(TAVProcess::CUTMODE_FINISH);
    process.SetCornerR(3.0);
    process.SetMargin(0.5);
    process.SetToolType(TAVProcess::TOOLTYPE_BALL);
    struct Case {
        const char* name;
        int workShape, cutFace;
        double start, end;
        TAVProcess::TAVPRO_CUTDEPTH depth;
    };
    // In the first case the start lies 3.6 above the model's top at 10, of which 3.5 equals the
    // corner radius 3.0 plus the margin 0.5. In the second case neither value moves the start,
    // which is the top itself.
    const Case cases[] = {
        {"top face of a block: above the model by the finish allowance", 1, 1, 13.6, -2.0, TAVProcess::CUTDEPTH_ZERO},
        {"other faces: the model's height range", 1, 0, 10.0, -2.0, TAVProcess::CUTDEPTH_BOTTOM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh choice for each case, so that nothing set for one case carries over into the
        // next.
        CMillingChoice choice;
        choice.work_shape = c.workShape;
        choice.cut_face = c.cutFace;
        (void)doc.SetMillingEnv(choice);
        TAVProcess::TAVPRO_REGION_INFO region;
        ASSERT_TRUE(GetDefaultCutRange(doc, process, region));
        // Compared with a tolerance, as sums such as 13.6 have no exact binary value.
        EXPECT_NEAR(region.startHeight, c.start, 1e-9);
        EXPECT_NEAR(region.endHeight, c.end, 1e-9);
        EXPECT_EQ(region.cutDepth, c.depth);
    }
    CMillingChoice cylinder;
    cylinder.work_shape = 0;
    (void)doc.SetMillingEnv(cylinder);
    TAVProcess::TAVPRO_REGION_INFO region;
    ASSERT_TRUE(GetDefaultCutRange(doc, process, region));
    EXPECT_EQ(region.maxX, 0.0);
    EXPECT_EQ(region.maxY, 360.0) << "a cylindrical stock takes the whole turn";
    // The model's bottom at -2 does not count for a cylinder: the range ends at 0.
    EXPECT_EQ(region.endHeight, 0.0);
}

TEST_F(CCarvonaDocStateTest, CommandsDuringAPagePickAndWithoutMagazineSlots)
{
    giveJob();
    // The pick stays active through the whole table, so the differences between its rows come from
    // the command and the pan-zoom flag.
    doc.SetPickMode(3);
    struct Case {
        int id;
        bool panZoomInPick;
        bool enabled;
    };
    // Two commands, 32822 and 32823, are listed twice: the pick disables them until the flag
    // allows pan and zoom. 32788 stays enabled without the flag.
    const Case cases[] = {
        {32821, false, false}, {32790, false, false}, {32794, false, false}, {32792, false, false},
        {32822, false, false}, {32823, false, false}, {32822, true, true},   {32823, true, true},
        {57601, false, false}, {32788, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        doc.m_bPanZoomInPick = c.panZoomInPick;
        // Starts as true so that a false afterwards proves that the call wrote it. For enabled
        // commands the mark is left unchecked.
        bool checked = true;
        EXPECT_EQ(doc.IsCommandEnabled(c.id, &checked), c.enabled);
        if (!c.enabled) {
            EXPECT_FALSE(checked) << "no check mark";
        }
    }
    // The pick has to end before the checks below, which are about tools and magazine slots and
    // not about picking.
    doc.SetPickMode(0);

    auto* process = new TAVProcess;
    process->SetToolName("T-3");
    doc.GetTAVFile()->GetTAVProject()->Append(process);
    doc.SetStepIndex(4);
    EXPECT_TRUE(doc.IsCommandEnabled(32842));
    // Nothing in the job changes between the two checks; this setting alone turns the command off.
    rig.settings.settings.machine.atc_id = 41;
    EXPECT_FALSE(doc.IsCommandEnabled(32842)) << "a used tool without a magazine slot";
    EXPECT_TRUE(doc.IsCommandEnabled(32832)) << "the preview needs no slots";
    // The magazine editor needs a magazine.
    EXPECT_FALSE(doc.IsCommandEnabled(32870));
    CAtcStock magazine;
    // One stock entry in the settings is enough to enable the editor.
    magazine.num_stock = 1;
    rig.settings.settings.SetAtcStock(magazine);
    EXPECT_TRUE(doc.IsCommandEnabled(32870));
}

TEST_F(CCarvonaDocStateTest, ViewStateComesBackOnceInItsOrder)
{
    HintRecorder view(doc);
    TPMTrsf turned;
    turned.origin = TPMVec3D(1.0, 2.0, 3.0);
    // No model view is attached here, so the transform passed in is the one that is kept. The next
    // test attaches one, and the view's own transform wins.
    doc.SaveViewState(turned);
    // Drops what was recorded so far, so the list compared below holds the hints of the restore
    // alone.
    view.hints.clear();
    doc.RestoreViewState(false);
    // The exact order counts, and the mouse mode is sent twice: once before the scale and pan and
    // once after them.
    EXPECT_EQ(view.hints, (std::vector<int>{kHintApplyPreset, kHintApplyMatrix, kHintApplyMouseMode, kHintApplyScalePan,
                                            kHintApplyMouseMode}));
    EXPECT_EQ(doc.m_ApplyMatrix.origin.x, 1.0);
    view.hints.clear();
    // The first restore used up the saved state, so this call finds nothing to give back and sends
    // no hint, though it passes the other argument.
    doc.RestoreViewState(true);
    EXPECT_TRUE(view.hints.empty()) << "restored once";
}

TEST_F(CCarvonaDocStateTest, TheViewStateKeepsTheTransformTheViewShows)
{
    // A sub-panel keeps the view as it finds it and gives it back when it closes: the pages
    // pass the transform restored last, which is not the one the user turned to since.
    struct TurnedView final : CModelView {
        int GetManipulationMode() const override { return 1; }
        int GetViewType() const override { return 3; }
        bool IsShaded() const override { return true; }
        void UpdateModelBox() override { }
        // A quarter turn about z: the X axis points along +y and the Y axis along -x. The checks
        // below look for these two values.
        TPMTrsf GetViewMatrix() const override
        {
            TPMTrsf turned;
            turned.X = TPMVec3D(0.0, 1.0, 0.0);
            turned.Y = TPMVec3D(-1.0, 0.0, 0.0);
            return turned;
        }
    } shown;
    doc.m_pView = &shown;
    // Passes the transform restored last, as the pages do. If the document stored this argument
    // instead of asking the view, the turned axes would not come back.
    doc.SaveViewState(doc.m_ApplyMatrix);
    doc.RestoreViewState(false);
    EXPECT_EQ(doc.m_ApplyMatrix.X.y, 1.0);
    EXPECT_EQ(doc.m_ApplyMatrix.Y.x, -1.0);
    // `shown` is local and the document outlives it, so the pointer is cleared before the test
    // ends.
    doc.m_pView = nullptr;
}

/// The panel's side of a step-page request: always granted.
class GrantingPanel : public CDocumentView {
public:
    // Joins the document's views when built and leaves them when destroyed, so it has to go before
    // the document does.
    explicit GrantingPanel(CCarvonaDoc& document) : document_(document) { document_.AddView(this); }
    ~GrantingPanel() override { document_.RemoveView(this); }
    // The grant is written while the hint is being handled, so the document finds its request
    // answered as soon as the hint returns.
    void OnUpdate(int hint) override
    {
        if (hint == kHintSelectStepPage)
            document_.m_bPageSwitched = true;
    }

private:
    CCarvonaDoc& document_;
};

class CCarvonaDocMachineTest : public CCarvonaDocTest {
protected:
    // The library name is held statically and outlasts a fixture, so the constructor sets the
    // test's library and the destructor puts the usual name back for the tests that follow.
    CCarvonaDocMachineTest() { CUserSettings::SetMachineInfoLibraryName("CarvonaTestMachineInfo.dll"); }
    ~CCarvonaDocMachineTest() override { CUserSettings::SetMachineInfoLibraryName("TAVext.dll"); }

    /// A project of machine 1 ("Mill-R") with one process, saved; the user then configures
    /// machine 2.
    fs::path projectOfMachine1()
    {
        // A reference into the rig's settings: assigning to it is how these tests play a user who
        // configures another machine.
        CMachineConfig& machine = rig.settings.settings.machine;
        machine.machine_id = 1;
        // EXPECT and not ASSERT, because ASSERT returns without a value and this helper returns a
        // path.
        EXPECT_TRUE(doc.OpenFile(spiderAs("m.stl").string()));
        auto* process = new TAVProcess;
        process->SetProcessName("rough");
        doc.GetTAVFile()->GetTAVProject()->Append(process);
        fs::path project = rig.hives.root() / "machine1.tpj";
        EXPECT_TRUE(doc.OnSaveDocument(project.string()));
        // Changed after the save, so the project on disk names machine 1 while the settings name
        // machine 2. The saved job is still open but unmodified, so the next open does not ask
        // about saving.
        machine.machine_id = 2;
        return project;
    }
    std::int32_t jobMachine()
    {
        // GetMachineData fills six values at once; the other five are taken just to make the call.
        std::int32_t machine = 0, spindle = 0, rotation = 0, atc = 0, stock = 0, table = 0;
        doc.GetTAVFile()->GetCoreSetting()->GetMachineData(machine, spindle, rotation, atc, stock, table);
        return machine;
    }

    // Declared in the derived fixture, so it is destroyed before the rig and the document it is
    // registered with.
    GrantingPanel panel{doc};
};

TEST_F(CCarvonaDocMachineTest, MachineNotInstalledIsNamedOnceAndTheCurrentOneAdopted)
{
    const fs::path project = projectOfMachine1();
    // With the driver missing there is no choice to offer: the box informs, the open goes on and
    // the current machine is used.
    rig.host.installed = false;
    ASSERT_TRUE(doc.OpenFile(project.string()));
    EXPECT_EQ(rig.boxes(),
              std::vector<std::string>{"Mill-R : 切削機のドライバが見つかりません。モデルデータだけを読み込みます。"});
    EXPECT_EQ(jobMachine(), 2);
    // projectOfMachine1 saved one process, so 0 here means it was dropped on loading.
    EXPECT_EQ(doc.GetTAVFile()->GetTAVProject()->GetProcessNumber(), 0) << "the machine differed: processes removed";
    EXPECT_EQ(doc.GetStepIndex(), 2);
    EXPECT_EQ(rig.settings.settings.machine.machine_id, 2) << "the user's machine stays";
}

TEST_F(CCarvonaDocMachineTest, AMachineNoDriverKnowsIsNamedByItsId)
{
    CMachineConfig& machine = rig.settings.settings.machine;
    machine.machine_id = 1;
    ASSERT_TRUE(doc.OpenFile(spiderAs("m.stl").string()));
    // Set between the import and the save: the project takes the machine from the settings at the
    // time of the save, so the file names 9999 although the job began with 1.
    machine.machine_id = 9999; // saved with the job
    const fs::path project = rig.hives.root() / "unknown.tpj";
    ASSERT_TRUE(doc.OnSaveDocument(project.string()));
    machine.machine_id = 2;
    rig.host.installed = false;
    ASSERT_TRUE(doc.OpenFile(project.string()));
    // No name can be found for this id, so the box shows the id where the test before has
    // "Mill-R".
    EXPECT_EQ(rig.boxes(),
              std::vector<std::string>{"ID 9999 : 切削機のドライバが見つかりません。モデルデータだけを読み込みます。"});
}

TEST_F(CCarvonaDocMachineTest, NoKeepsTheUsersMachineAndYesTakesTheProjects)
{
    const fs::path project = projectOfMachine1();
    // Answers the question whether to take the project's machine. The open succeeds either way;
    // the answer decides which machine the job and the settings end up with.
    rig.messages.script({gui::IDNO});
    ASSERT_TRUE(doc.OpenFile(project.string()));
    ASSERT_EQ(rig.boxes().size(), 1u);
    EXPECT_EQ(rig.boxes()[0].rfind("このファイルの切削機（機器構成）が現在の設定と異なります。", 0), 0u);
    EXPECT_EQ(jobMachine(), 2);
    EXPECT_EQ(rig.host.replaced, 0);
    EXPECT_EQ(rig.host.connected, 0);

    // No to saving the changed job, then Yes to the project's machine.
    rig.messages.script({gui::IDNO, gui::IDYES});
    ASSERT_TRUE(doc.OpenFile(project.string()));
    EXPECT_EQ(rig.settings.settings.machine.machine_id, 1) << "the settings take the project's machine";
    EXPECT_EQ(rig.host.replaced, 1);
    EXPECT_EQ(rig.host.reloaded, 1);
    EXPECT_EQ(rig.host.connected, 1) << "the project's machine picks its output queue";
    EXPECT_EQ(jobMachine(), 1);
    // The job and the settings now agree on machine 1, so the saved process is kept.
    EXPECT_EQ(doc.GetTAVFile()->GetTAVProject()->GetProcessNumber(), 1) << "nothing to reset";
}

/// A text STL of a 10 mm cube whose lowest corner is `corner`.
void writeCube(const fs::path& file, const TPMVec3D& corner)
{
    std::ofstream out(file);
    out << "solid cube\n";
    // Corners in units of the edge length, scaled by 10 when written. With `corner` at (20, 30,
    // 40), corner 6 becomes (30, 40, 50).
    const int at[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    // Two triangles to a face, with their corners counter-clockwise as seen from outside. {0, 2,
    // 1} on the bottom face, for example, points along -z. The order matters because the normals
    // are written as zeros.
    const int triangles[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7}, {0, 1, 5}, {0, 5, 4},
                                  {1, 2, 6}, {1, 6, 5}, {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};
    for (const auto& t : triangles) {
        out << "facet normal 0 0 0\nouter loop\n";
        for (int v : t)
            out << "vertex " << corner.x + 10 * at[v][0] << ' ' << corner.y + 10 * at[v][1] << ' '
                << corner.z + 10 * at[v][2] << "\n";
        out << "endloop\nendfacet\n";
    }
    out << "endsolid cube\n";
}

TEST_F(CCarvonaDocMachineTest, TheClampAskedAgainPlacesTheModelAsAnImportWithThatAnswer)
{
    // A Willow with the Tube; a 10 mm cube from (20, 30, 40), imported with its centre at the
    // origin, and one process.
    CMachineConfig& machine = rig.settings.settings.machine;
    machine.machine_id = 9;
    machine.table_id = 10;
    machine.rotation_id = 6;
    const fs::path cube = rig.hives.root() / "offset-cube.stl";
    writeCube(cube, TPMVec3D(20.0, 30.0, 40.0));
    ASSERT_TRUE(doc.OpenFile(cube.string()));
    // The reference stays good through the test because asking for the clamp again changes the
    // open job in place and does not replace it.
    TAVFile& job = *doc.GetTAVFile();
    // One process, so that a reset of the job shows as a count of 0.
    job.GetTAVProject()->Append(new TAVProcess);
    // The dialog: OK or Cancel, the no-shift answer, and the rotary unit of the clamp chosen
    // (which the dialog itself stores in the settings).
    struct Answer {
        bool ok;
        bool noShift;
        std::int32_t rotation;
    };
    std::vector<Answer> answers;
    std::size_t asked = 0;
    CCarvonaDoc::JobDialogs dialogs;
    dialogs.clamp = [&](gui::FileService&, QWidget*, int machineId, bool& noShift) {
        EXPECT_EQ(machineId, 9);
        // `at` throws when the dialog is asked more often than answers were given, so an
        // unexpected second question cannot pass unnoticed.
        const Answer answer = answers.at(asked++);
        noShift = answer.noShift;
        // Written even when the answer is Cancel, so a test that cancels has to put the old value
        // back itself.
        machine.rotation_id = answer.rotation;
        return answer.ok;
    };
    CCarvonaDoc::SetJobDialogs(dialogs);
    int letGo = 0;
    // Starts a new list of answers and returns what AskClampAgain reports. The callback counts how
    // often the document lets go of the job's display, or whatever its caller holds, before a
    // change.
    const auto askAgain = [&](std::vector<Answer> given) {
        answers = std::move(given);
        asked = 0;
        return doc.AskClampAgain([&] { ++letGo; });
    };
    const auto expectCubeFrom = [&](const TPMVec3D& lo) {
        const TPMBox3D box = job.GetModel()->GetTriMdl().GetBox3D();
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(box.GetMin()[axis], lo[axis], 1e-9) << axis;
            EXPECT_NEAR(box.GetMax()[axis], lo[axis] + 10.0, 1e-9) << axis;
        }
    };
    // A 10 mm cube with its centre at the origin runs from -5 to 5 on each axis.
    const TPMVec3D centred(-5.0, -5.0, -5.0);
    expectCubeFrom(centred);

    // Cancelled, or the clamp and the centre as they are: nothing changes.
    EXPECT_FALSE(askAgain({{false, true, 7}}));
    // The cancelled dialog left 7 in the settings. With 6 back in place, the answer 6 that follows
    // is no change of the clamp.
    machine.rotation_id = 6;
    EXPECT_FALSE(askAgain({{true, false, 6}}));
    // The callback did not run in either case, so a caller keeps what it holds as long as the job
    // is not changed.
    EXPECT_EQ(letGo, 0);
    EXPECT_EQ(job.GetTAVProject()->GetProcessNumber(), 1);
    expectCubeFrom(centred);

    // 「モデルの中心を原点に」 unticked: the cube where its file has it, the job from step 1 again.
    EXPECT_TRUE(askAgain({{true, true, 6}}));
    EXPECT_EQ(letGo, 1);
    // The job records the answer: 1 for the position of the file, 0 for centred. The model moves
    // by (25, 35, 45) from its centred place.
    EXPECT_EQ(job.GetTypeAdjustModelOrigin(), 1);
    expectCubeFrom(TPMVec3D(20.0, 30.0, 40.0));
    EXPECT_EQ(job.GetTAVProject()->GetProcessNumber(), 0);
    EXPECT_EQ(doc.GetStepIndex(), 2);

    // Ticked again with another clamp: centred again, and the job takes the clamp.
    EXPECT_TRUE(askAgain({{true, false, 7}}));
    EXPECT_EQ(job.GetTypeAdjustModelOrigin(), 0);
    // The same numbers as after the import: placing the model again starts from the file's
    // position, so the shifts do not add up.
    expectCubeFrom(centred);
    std::int32_t id = 0, spindle = 0, rotation = 0, atc = 0, stock = 0, table = 0;
    job.GetCoreSetting()->GetMachineData(id, spindle, rotation, atc, stock, table);
    EXPECT_EQ(rotation, 7);
    // The dialogs are set for the class and not for one document, and this one refers to locals of
    // the test. Empty dialogs take it out again.
    CCarvonaDoc::SetJobDialogs({});
}

TEST_F(CCarvonaDocMachineTest, ProjectMaterialOfATakenNameMergesUnderANewOne)
{
    CTAVdbCuttingDB user;
    // The host hands this database to the document as the user's own, so it has to be in place
    // before the merge.
    rig.host.database = &user;
    CTAVdbMaterial wax;
    // The id is newly made, so the project's materials below share the name "Wax" with this one
    // but not its identity.
    wax.m_uuid = platform::Guid::create();
    wax.m_strName = "Wax";
    (void)user.AddCopyMaterial(wax);

    // The first pass finds "Wax" taken and gets "Wax-1"; the second finds both taken and gets
    // "Wax-2". The user's database is shared by the passes, the job is not.
    for (const char* expected : {"Wax-1", "Wax-2"}) {
        SCOPED_TRACE(expected);
        rig.document.AdoptJob(std::make_unique<TAVFile>());
        CTAVdbMaterial projects;
        projects.m_uuid = platform::Guid::create();
        projects.m_strName = "Wax";
        (void)doc.GetTAVFile()->GetCuttingDB()->AddCopyMaterial(projects);
        // The job refers to its material by id, not by name.
        doc.GetTAVFile()->GetMilling()->SetCuttingMaterial(projects.m_uuid);
        doc.MergeProjectDB();
        CTAVdbMaterial merged;
        // Found under the id it had in the project: the merge changes the name alone, so the job's
        // reference to its material still holds.
        ASSERT_TRUE(user.SearchMaterialByMaterialID(projects.m_uuid, merged));
        EXPECT_EQ(merged.m_strName, expected);
    }
    // One save of the user's database for each of the two merges.
    EXPECT_EQ(rig.host.saved, 2);
}

} // namespace
