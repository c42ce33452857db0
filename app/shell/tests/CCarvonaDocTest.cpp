// The document headless: opening, importing and saving jobs through the real import program,
// the failures an open reports, the workflow state and the hints it sends, and which commands
// are enabled.
#include "app/shell/CCarvonaDoc.h"

#include "app/panels/CCalcProgressDialog.h"
#include "app/shell/tests/DocumentTestSupport.h"

#include "core/job/TAVFile.h"
#include "core/job/TAVMillingEnv.h"
#include "core/model/TAVModel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using app::test::DocumentRig;
using app::test::HintRecorder;

const fs::path kSpider = "/usr/share/assimp/models/STL/Spider_binary.stl";
const std::string kUntitled = "無題";

class CCarvonaDocTest : public testing::Test {
protected:
    /// The spider, copied under `name` into the test's folder.
    fs::path spiderAs(const std::string& name)
    {
        const fs::path target = rig.hives.root() / name;
        fs::copy_file(kSpider, target, fs::copy_options::overwrite_existing);
        return target;
    }
    void SetUp() override
    {
        if (!fs::exists(kSpider))
            GTEST_SKIP() << kSpider << " is missing (package assimp-testmodels)";
    }

    DocumentRig rig;
    CCarvonaDoc& doc = rig.document;
};

TEST_F(CCarvonaDocTest, ImportedModelIsUntitledProjectBesideItUntilSavedAs)
{
    const fs::path model = spiderAs("model.StL");
    HintRecorder view(doc);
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
    ASSERT_NE(newJob, view.hints.end());
    EXPECT_NE(std::find(newJob, view.hints.end(), kHintFit), view.hints.end());

    // Save on an imported job asks where, as Save As does.
    const fs::path project = rig.hives.root() / "saved.tpj";
    rig.files.script({QString::fromStdString(project.string())});
    doc.OnFileSave();
    ASSERT_EQ(rig.files.titles().size(), 1u) << "the save dialog was shown";
    ASSERT_TRUE(fs::exists(project));
    EXPECT_FALSE(doc.IsModified());
    EXPECT_FALSE(doc.m_bImportedNotSaved);
    EXPECT_EQ(doc.GetTitle(), "saved.tpj");
    doc.OnFileSave();
    EXPECT_EQ(rig.files.titles().size(), 1u) << "a saved project is written without a dialog";

    // Opened again: the same step, and the same machine asks nothing.
    ASSERT_TRUE(doc.OpenFile(project.string()));
    EXPECT_TRUE(rig.boxes().empty()) << ::testing::PrintToString(rig.boxes());
    EXPECT_EQ(doc.GetStepIndex(), 2);
    EXPECT_EQ(doc.GetTitle(), "saved.tpj");
    EXPECT_FALSE(doc.IsModified());
    EXPECT_FALSE(doc.m_bImportedNotSaved);
}

TEST_F(CCarvonaDocTest, FailedOpensSayWhyAndKeepOrDropTheJobAsTheyShould)
{
    const fs::path notAnArchive = rig.hives.root() / "a.tpj";
    std::ofstream(notAnArchive) << "solid nothing here\n";
    const fs::path newer = rig.hives.root() / "newer.tpj";
    {
        std::ofstream out(newer, std::ios::binary);
        const unsigned char header[] = {0x4A, 0x56, 0x41, 0x54, 0xE7, 0x03, 0x00, 0x00};
        out.write(reinterpret_cast<const char*>(header), sizeof header);
    }
    const fs::path unknown = rig.hives.root() / "a.step";
    std::ofstream(unknown) << "ISO-10303-21;";
    struct Case {
        const char* name;
        fs::path path;
        std::string box;
        bool jobDropped;
    };
    const Case cases[] = {
        {"a .tpj without the archive magic goes to the import, which cannot read it", notAnArchive,
         "不正または未対応のデータが含まれています。このファイルは開けません。", true},
        {"an archive of a later version", newer, "このバージョンのファイルは開けません。", true},
        {"a kind no program opens", unknown, "この形式のファイルは開けません。", false},
        {"a missing file", rig.hives.root() / "gone.stl", "ファイルが見つかりません。", false},
    };
    ASSERT_TRUE(doc.OpenFile(spiderAs("kept.stl").string()));
    doc.SetModifiedFlag(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = rig.boxes().size();
        const bool hadJob = doc.GetTAVFile() != nullptr;
        EXPECT_FALSE(doc.OpenFile(c.path.string()));
        ASSERT_EQ(rig.boxes().size(), before + 1);
        EXPECT_EQ(rig.boxes().back(), c.box);
        if (c.jobDropped) {
            EXPECT_EQ(doc.GetTAVFile(), nullptr);
            EXPECT_EQ(doc.GetTitle(), kUntitled);
            EXPECT_EQ(doc.GetStepIndex(), 1);
        } else {
            EXPECT_EQ(doc.GetTAVFile() != nullptr, hadJob) << "the old job stays";
        }
    }
}

TEST_F(CCarvonaDocTest, CancelWhileAProjectLoadsLeavesNoJob)
{
    ASSERT_TRUE(doc.OpenFile(spiderAs("m.stl").string()));
    const fs::path project = rig.hives.root() / "p.tpj";
    ASSERT_TRUE(doc.OnSaveDocument(project.string()));
    rig.dialogMade = [](QObject& dialog) {
        if (auto* progress = dynamic_cast<CCalcProgressDialog*>(&dialog))
            progress->m_pumpHook = [](CCalcProgressDialog& d) { d.RequestCancel(); };
    };
    EXPECT_FALSE(doc.OpenFile(project.string()));
    EXPECT_EQ(doc.GetTAVFile(), nullptr);
    EXPECT_EQ(doc.GetTitle(), kUntitled);
    EXPECT_TRUE(rig.boxes().empty()) << "a cancelled load says nothing";
}

TEST_F(CCarvonaDocTest, ModifiedJobAsksBeforeAnotherOpens)
{
    ASSERT_TRUE(doc.OpenFile(spiderAs("first.stl").string()));
    rig.messages.script({gui::IDCANCEL});
    EXPECT_FALSE(doc.OpenFile(spiderAs("second.stl").string()));
    ASSERT_EQ(rig.boxes().size(), 1u);
    EXPECT_EQ(rig.boxes()[0], "first.tpj への変更を保存しますか？");
    EXPECT_EQ(doc.GetTitle(), "first.tpj") << "Cancel keeps the job";

    rig.messages.script({gui::IDNO});
    EXPECT_TRUE(doc.OpenFile(spiderAs("second.stl").string()));
    EXPECT_EQ(doc.GetTitle(), "second.tpj");
}

} // namespace
