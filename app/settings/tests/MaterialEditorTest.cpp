// The material editor and its type chooser: proposed names, what a machine's level offers, the
// conditions a new material and a copy take on every machine, and Cancel after a delete.
#include "app/gui/ControlMap.h"
#include "app/settings/CTAVDBMaterial.h"
#include "app/settings/CTAVDBMaterialType.h"
#include "app/resources/DbEditorPictures.h"
#include "app/settings/tests/DbEditorFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace app::test {
namespace {

/// The type chooser picks `radio`; whether light metal was offered is noted.
void chooseType(gui::ScriptedFileService& files, int radio, bool* lightMetalOffered = nullptr)
{
    files.scriptDialogs([=](QDialog& shown) {
        auto& chooser = dynamic_cast<CTAVDBMaterialType&>(shown);
        if (lightMetalOffered != nullptr)
            *lightMetalOffered = gui::control<QRadioButton>(&chooser, 1154)->isEnabled();
        gui::control<QRadioButton>(&chooser, radio)->click();
        gui::control<QPushButton>(&chooser, CTAVDBMaterialType::kOk)->click();
        return chooser.result();
    });
}

QString nameField(CTAVDBMaterial& d)
{
    return gui::control<QLineEdit>(&d, CTAVDBMaterial::kName)->text();
}

TEST_F(DbEditorTest, NewMaterialsAreNamedInTurnAndTheMachineLevelLimitsWhatIsOffered)
{
    CTAVDBMaterial dialog(&document);
    EXPECT_EQ(dialog.List()->item(1)->foreground().color(), OutOfRangeTextColor()) << "Alu is level 200";
    dialog.List()->setCurrentRow(1);
    EXPECT_FALSE(gui::control<QPushButton>(&dialog, CTAVDBMaterial::kCopy)->isEnabled());
    EXPECT_FALSE(gui::control<QPushButton>(&dialog, CTAVDBMaterial::kConditions)->isEnabled());
    dialog.List()->setCurrentRow(0);
    EXPECT_FALSE(gui::control<QPushButton>(&dialog, CTAVDBMaterial::kDelete)->isEnabled()) << "shipped";

    bool lightMetal = true;
    chooseType(files, 1149, &lightMetal);
    dialog.OnNew();
    EXPECT_FALSE(lightMetal);
    EXPECT_EQ(nameField(dialog).toStdString(), "新規材料-1");
    ASSERT_TRUE(dialog.OnRegister());
    chooseType(files, 1149);
    dialog.OnNew();
    EXPECT_EQ(nameField(dialog).toStdString(), "新規材料-2");
}

TEST_F(DbEditorTest, ACopyThenANewTakeTheirOwnSourcesConditionsOnEveryMachine)
{
    host.settings.machine.machine_level = 200;
    CTAVDBMaterial dialog(&document);
    dialog.List()->setCurrentRow(1); // Alu
    dialog.OnCopy();
    EXPECT_EQ(nameField(dialog).toStdString(), "コピー～Alu");
    ASSERT_TRUE(dialog.OnRegister());
    const CTAVdbMaterial copy = dialog.m_materials.back();
    EXPECT_EQ(copy.m_nGuidMatrial, 7) << "a copy keeps its source's material type";
    EXPECT_EQ(copy.m_uuidBaseMaterial, alu);
    chooseType(files, 1149); // modelling wax: based on Wax
    dialog.OnNew();
    ASSERT_TRUE(dialog.OnRegister());
    const CTAVdbMaterial made = dialog.m_materials.back();
    const platform::Guid s2 = dialog.m_tools[0].m_uuid;
    EXPECT_DOUBLE_EQ(condition(*database, s2, copy.m_uuid)->m_aValue[0].m_lfFeed, 20.0) << "Alu's";
    EXPECT_DOUBLE_EQ(condition(*database, s2, made.m_uuid)->m_aValue[0].m_lfFeed, 200.0) << "Wax's, not Alu's";
    dialog.OnOk();
    EXPECT_EQ(dialog.result(), 1);
    CTAVdbCuttingDB other;
    ASSERT_EQ(LoadCuttingDBFiles(other, "Mill-B"), DbLoadResult::Loaded);
    EXPECT_TRUE(condition(other, s2, made.m_uuid).has_value());
    EXPECT_TRUE(condition(other, s2, copy.m_uuid).has_value());
}

TEST_F(DbEditorTest, DeletingAMaterialAndCancellingBringsItBackWithItsConditions)
{
    const platform::Guid mine = addMaterial(*database, "Mine", 4, 100, wax, /*userDef=*/1);
    std::vector<TAVdbToolInfo> tools;
    (void)database->EnumToolInfo(tools);
    addCondition(*database, tools[0].m_uuid, mine, {}); // S2
    {
        CTAVDBMaterial dialog(&document);
        dialog.List()->setCurrentRow(2);
        ASSERT_TRUE(gui::control<QPushButton>(&dialog, CTAVDBMaterial::kDelete)->isEnabled());
        dialog.OnDelete();
        EXPECT_EQ(dialog.m_nMaterials, 2);
        EXPECT_TRUE(condition(*database, tools[0].m_uuid, mine)->IsDeleted());
        dialog.OnCancel();
    }
    CTAVdbMaterial back;
    EXPECT_TRUE(database->GetMaterialInfo(mine, back));
    EXPECT_FALSE(condition(*database, tools[0].m_uuid, mine)->IsDeleted());
}

TEST_F(DbEditorTest, AJobWhoseMaterialWasDeletedFallsBackToModellingWax)
{
    const platform::Guid mine = addMaterial(*database, "Mine", 4, 100, wax, /*userDef=*/1);
    const platform::Guid tool = addUserTool("U3", 0, 3.0);
    TAVFile& job = document.makeJob();
    job.GetMilling()->SetCuttingMaterial(mine);
    auto* process = new TAVProcess;
    process->SetToolID(tool);
    process->SetCutMode(TAVProcess::CUTMODE_ROUGH);
    job.GetTAVProject()->Append(process);
    files.scriptDialogs([](QDialog& shown) {
        auto& dialog = dynamic_cast<CTAVDBMaterial&>(shown);
        dialog.List()->setCurrentRow(2);
        dialog.OnDelete();
        dialog.OnOk();
        return dialog.result();
    });
    document.OnMaterialDB();
    EXPECT_EQ(texts(), std::vector<std::string>{"未登録の材料が指定されています。\n登録済みの材料に変更します。"});
    EXPECT_EQ(job.GetMilling()->GetCuttingMaterial(), wax);
    EXPECT_DOUBLE_EQ(process->GetCutFeed(), 300.0) << "the Wax condition of the process's tool";
    EXPECT_TRUE(document.IsModified());
}

TEST_F(DbEditorTest, AJobWithoutAMaterialYetKeepsItQuietlyAfterTheEditor)
{
    // A model just imported has no material until the stock step: looking at the materials
    // before then neither warns of a lost material nor picks one.
    TAVFile& job = document.makeJob();
    ASSERT_TRUE(job.GetMilling()->GetCuttingMaterial().isNil());
    files.scriptDialogs([](QDialog& shown) {
        auto& dialog = dynamic_cast<CTAVDBMaterial&>(shown);
        dialog.OnCancel();
        return dialog.result();
    });
    document.OnMaterialDB();
    EXPECT_TRUE(texts().empty());
    EXPECT_TRUE(job.GetMilling()->GetCuttingMaterial().isNil());
    EXPECT_FALSE(document.IsModified());
}

} // namespace
} // namespace app::test
