// The My Tools dialog: the sets of ticks it refuses and why, and the magazine question.
#include "app/gui/ControlMap.h"
#include "app/document/CAtcStock.h"
#include "app/settings/CTAVDBMyTool.h"
#include "app/settings/tests/DbEditorFixture.h"

#include <QListWidget>

namespace app::test {
namespace {

/// Ticks exactly the rows of the named tools.
void tickOnly(CTAVDBMyTool& dialog, std::initializer_list<const char*> names)
{
    for (int i = 0; i < dialog.m_nTools; ++i) {
        const std::string& name = dialog.m_tools[static_cast<std::size_t>(i)].m_strName;
        const bool wanted = std::any_of(names.begin(), names.end(), [&](const char* n) { return name == n; });
        dialog.List()->item(i)->setCheckState(wanted ? Qt::Checked : Qt::Unchecked);
    }
}

struct TickCase {
    const char* what;
    std::initializer_list<const char*> ticked;
    bool drillRequired;
    const char* message;
};

TEST_F(DbEditorTest, MyToolsRefuseTicksThatCannotServe)
{
    const TickCase cases[] = {
        {"only tools above the limit",
         {"S10"},
         false,
         "切削機で使えるツールが1本もありません。\n刃径6.00(mm)以下のツールをマイツールに登録してください。"},
        {"a drilling job with end mills only",
         {"S2"},
         true,
         "工程で使えるツールが1本もありません。\nドリルをマイツールに登録してください。"},
        {"drills only",
         {"D1"},
         false,
         "工程で使えるツールが1本もありません。\nエンドミルをマイツールに登録してください。"},
        {"an end mill and a drill", {"S2", "D1"}, true, nullptr},
    };
    for (const TickCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t shown = messages.shown().size();
        CTAVDBMyTool dialog;
        dialog.m_bDrillRequired = c.drillRequired;
        dialog.OnInitDialog();
        tickOnly(dialog, c.ticked);
        const bool closed = dialog.OnOk();
        if (c.message == nullptr) {
            EXPECT_TRUE(closed);
            EXPECT_TRUE(database->IsMyTool(dialog.m_tools[0].m_uuid));
            EXPECT_TRUE(fs::exists(user + "/user_db1.dbt"));
            continue;
        }
        EXPECT_FALSE(closed);
        ASSERT_EQ(messages.shown().size(), shown + 1);
        EXPECT_EQ(messages.shown().back().text.toStdString(), c.message);
        EXPECT_FALSE(database->IsMyTool(dialog.m_tools[0].m_uuid)) << "nothing written";
    }
}

TEST_F(DbEditorTest, UntickingAMagazineToolAsksFirst)
{
    const platform::Guid tool = addUserTool("U3", 0, 3.0);
    CTAVDBMyTool dialog;
    dialog.OnInitDialog();
    (void)dialog.m_atcStock.Reset(3, 4, "port");
    TAVdbToolInfo slot;
    slot.m_uuid = tool;
    ASSERT_TRUE(dialog.m_atcStock.SetSlot(0, slot));
    const int row = toolRow("U3");
    messages.script({gui::IDNO});
    dialog.List()->item(row)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(dialog.List()->item(row)->checkState(), Qt::Checked) << "No keeps the tick";
    EXPECT_EQ(texts(),
              std::vector<std::string>{"このツールはATCマガジンに設定されています。\nマイツールから削除するとATC"
                                       "マガジンからも削除されます。\n続行しますか？"});
    messages.script({gui::IDYES});
    dialog.List()->item(row)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(dialog.List()->item(row)->checkState(), Qt::Unchecked);
    EXPECT_EQ(dialog.m_tools[static_cast<std::size_t>(row)].m_nMyTool, 0);
    dialog.reject();
    EXPECT_TRUE(database->IsMyTool(tool)) << "Cancel leaves the My Tools as they were";
}

TEST_F(DbEditorTest, ProcessesWhoseToolIsNoLongerAMyToolGetAnother)
{
    const platform::Guid kept = addUserTool("U3", 0, 3.0);
    const platform::Guid dropped = addUserTool("U5", 0, 5.0);
    TAVFile& job = document.makeJob();
    job.GetMilling()->SetCuttingMaterial(wax);
    auto* process = new TAVProcess;
    process->SetToolID(dropped);
    process->SetCutMode(TAVProcess::CUTMODE_ROUGH);
    job.GetTAVProject()->Append(process);
    files.scriptDialogs([](QDialog& shown) {
        auto& dialog = dynamic_cast<CTAVDBMyTool&>(shown);
        tickOnly(dialog, {"U3"});
        (void)dialog.OnOk();
        return dialog.result();
    });
    document.OnMyToolDB();
    EXPECT_FALSE(database->IsMyTool(dropped));
    EXPECT_EQ(process->GetToolID(), kept);
    EXPECT_EQ(texts(),
              std::vector<std::string>{"切削に使うツールが削除されたかマイツールでなくなりました。他のツールに変更"
                                       "します。"});
}

} // namespace
} // namespace app::test
