// The settings sheet's commit: what counts as a change of the machine, the job's consent, the
// My Tools a new machine needs, and the path precision.
#include "app/settings/CSettingsPS.h"
#include "app/settings/CTAVDBMyTool.h"
#include "app/settings/tests/DbEditorFixture.h"

namespace app::test {
namespace {

class SettingsCommitTest : public DbEditorTest {
protected:
    SettingsCommitTest()
    {
        services.live = &host.settings;
        services.commit = [this](const CUserSettings& settings) {
            host.settings = settings;
            return host.settings.Save();
        };
        services.messages = &messages;
    }
    std::unique_ptr<CSettingsPS> sheet()
    {
        auto made = std::make_unique<CSettingsPS>(42849, /*coloursOnly=*/false, services);
        made->m_pDoc = &document;
        return made;
    }
    SettingsServices services;
};

TEST_F(SettingsCommitTest, ColoursAloneAskNothing)
{
    (void)document.makeJob();
    auto s = sheet();
    s->m_settings.colours[CUserSettings::kPath] = 0x00ff00;
    EXPECT_TRUE(s->ApplySettings());
    EXPECT_TRUE(texts().empty());
    EXPECT_EQ(host.settings.colours[CUserSettings::kPath], 0x00ff00u);
}

TEST_F(SettingsCommitTest, ANewMachineWithoutAUsableMyToolOpensMyToolsAndCancelKeepsTheOldOne)
{
    auto s = sheet();
    s->m_settings.machine.machine_id = 8;
    s->m_settings.machine.machine_name = "Mill-B";
    bool opened = false;
    double limit = 0.0;
    files.scriptDialogs([&](QDialog& shown) {
        opened = true;
        limit = dynamic_cast<CTAVDBMyTool&>(shown).m_lfMaxDiameter;
        return int(gui::IDCANCEL);
    });
    EXPECT_FALSE(s->ApplySettings());
    EXPECT_TRUE(opened);
    EXPECT_DOUBLE_EQ(limit, 10.001) << "the new machine's limit";
    EXPECT_EQ(texts(),
              std::vector<std::string>{"切削機で使えるツールが1本もありません。\n刃径10.00(mm)以下のツールをマイ"
                                       "ツールに登録してください。"});
    EXPECT_EQ(host.settings.machine.machine_id, 3);

    (void)addUserTool("U3", 0, 3.0);
    opened = false;
    EXPECT_TRUE(s->ApplySettings()) << "with a usable My Tool";
    EXPECT_FALSE(opened);
    EXPECT_EQ(host.settings.machine.machine_id, 8);
}

TEST_F(SettingsCommitTest, WithoutTheMachineInformationLibraryAnyMyToolLetsTheMachineChange)
{
    struct RestoreLibrary {
        ~RestoreLibrary() { CUserSettings::SetMachineInfoLibraryName("TAVext.dll"); }
    } restore;
    CUserSettings::SetMachineInfoLibraryName("CarvonaNoSuchMachineInfo.dll");
    (void)addUserTool("U3", 0, 3.0);
    auto s = sheet();
    s->m_settings.machine.machine_id = 8;
    s->m_settings.machine.machine_name = "Mill-B";
    bool opened = false;
    files.scriptDialogs([&](QDialog&) {
        opened = true;
        return int(gui::IDCANCEL);
    });
    EXPECT_TRUE(s->ApplySettings());
    EXPECT_FALSE(opened);
    EXPECT_TRUE(texts().empty());
    EXPECT_EQ(host.settings.machine.machine_id, 8);
}

TEST_F(SettingsCommitTest, SwitchingOffTheToolLimitIsAChangeTheJobMustAccept)
{
    (void)document.makeJob();
    auto s = sheet();
    s->m_bAdvancedShown = true;
    s->m_nPathPrecision = host.settings.path_precision;
    s->m_expertFlags[CSettingsPS::kNoToolLimit] = true;
    messages.script({gui::IDNO});
    EXPECT_FALSE(s->ApplySettings());
    EXPECT_EQ(texts(),
              std::vector<std::string>{"切削機の機器構成が変わりました。変更後の装備だと成り立たない設定内容や工程"
                                       "は、削除あるいは変更されます。\nよろしいですか？"});
    EXPECT_FALSE(host.settings.machine.no_tool_limit);
}

TEST_F(SettingsCommitTest, APathPrecisionIsStoredEvenWhenThePathsStay)
{
    auto s = sheet();
    s->m_bAdvancedShown = true;
    s->m_nPathPrecision = host.settings.path_precision + 1;
    EXPECT_TRUE(s->ApplySettings());
    EXPECT_EQ(host.settings.path_precision, s->m_nPathPrecision);
}

} // namespace
} // namespace app::test
