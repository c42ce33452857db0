// The pin-hole dialog: its first-use values, where the holes go, the position buttons at the
// limits and the refusals at OK.
#include "app/output/CTAVMakeHoleDlg.h"

#include "app/controls/CStaticTransparent.h"
#include "app/controls/CTAVLabel.h"
#include "app/controls/SystemColors.h"
#include "app/gui/ControlMap.h"
#include "app/document/tests/JobTestSupport.h"
#include "app/document/AppRoutines.h"

#include "core/job/TAVProcess.h"
#include "core/job/TAVProject.h"
#include "core/model/TAVWorkModel.h"
#include "platform/ScratchFile.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSlider>

#include <filesystem>

namespace {

class MakeHoleDialogTest : public testing::Test {
protected:
    MakeHoleDialogTest()
    {
        env.host.database = &db;
        machine().machine_level = 3;
        machine().tool_limit = 10.0;
        machine().stroke[2] = 100.0;
        // Cases run as parallel processes: the seed alone can repeat between two of them.
        folder = std::filesystem::temp_directory_path() /
                 ("carvona-make-hole-" + std::to_string(platform::currentProcessId()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        TAVFile& job = document.makeModelJob(folder);
        job.GetWorkModel()->SetWorkSize(TPMVec3D(60, 40, 20));
        auto* process = new TAVProcess;
        process->SetProcessName("荒削り1");
        job.GetTAVProject()->Append(process);
        wax = addMaterial("Wax");
    }
    ~MakeHoleDialogTest() override { std::filesystem::remove_all(folder); }
    CMachineConfig& machine() { return env.host.settings.machine; }
    platform::Guid addMaterial(const std::string& name)
    {
        CTAVdbMaterial material;
        material.m_strName = name;
        (void)db.AddMaterial(material);
        return material.m_uuid;
    }

    app::test::ProgramRig env;
    CTAVdbCuttingDB db;
    app::test::PanelDocument document;
    std::filesystem::path folder;
    platform::Guid wax;
};

TEST_F(MakeHoleDialogTest, HolesSitBetweenTheFramesAndTheStockEdge)
{
    // Stock 60 x 40, frames reaching y = ±12, bottom margin not the smaller one.
    const auto two = CTAVMakeHoleDlg::Place(60, 40, 2, 5.9, false, -12, 12);
    EXPECT_DOUBLE_EQ(two.hy, 16.0);
    EXPECT_DOUBLE_EQ(two.maxHole, 8.0);
    EXPECT_DOUBLE_EQ(two.hx, 0.0);
    const auto four = CTAVMakeHoleDlg::Place(60, 40, 4, 5.9, true, -10, 12);
    EXPECT_DOUBLE_EQ(four.hx, 30 - 5.9);
    EXPECT_DOUBLE_EQ(four.hy, 16.0) << "the frame's top edge when the bottom margin is smaller";
}

TEST_F(MakeHoleDialogTest, FirstUseValuesAndTheRefusalsAtOk)
{
    (void)app::test::addTool(db, wax, "ball 2.0", 1, 2.0, 1.0);
    (void)app::test::addTool(db, wax, "flat 4.0", 0, 4.0);
    CTAVMakeHoleDlg dialog(&document);
    ASSERT_TRUE(dialog.OnInitDialog());
    EXPECT_EQ(dialog.m_pPin->text().toStdString(), "6.00");
    EXPECT_DOUBLE_EQ(dialog.m_dAdjust, -0.1);
    EXPECT_EQ(dialog.m_pSlider->value(), 0);
    EXPECT_EQ(dialog.m_pHoleCount->currentText().toStdString(), "2");
    EXPECT_EQ(dialog.m_pDirection->currentText().toStdString(), "Up Cut");
    EXPECT_EQ(dialog.m_pDepth->text().toStdString(), "0.00");
    // Below 6.0 / 1.5 = 4 strictly, ball type first.
    EXPECT_EQ(dialog.m_pTool->currentText().toStdString(), "ball 2.0");

    dialog.accept();
    EXPECT_EQ(dialog.result(), 0);
    ASSERT_EQ(env.texts().size(), 1u);
    EXPECT_EQ(env.texts().back(), "0.01 から 99.99 (mm) の範囲を入力してください。");

    dialog.m_pTool->setCurrentIndex(dialog.m_pTool->findText("flat 4.0"));
    dialog.m_pPin->setText("5.9");
    dialog.m_pDepth->setText("3");
    dialog.accept();
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(env.texts().back(), "6.00 (mm) 以上の数値を入力してください。");
}

TEST_F(MakeHoleDialogTest, ARefusedPlacementSaysWhichLimitAndWhatToChange)
{
    // Stock 60 x 40 without frames: the band beside the frames is 20 mm wide.
    (void)app::test::addTool(db, wax, "flat 2.0", 0, 2.0);
    struct Case {
        const char* what;
        int holeRow;
        const char* pin;
        double offsetX; // < 0: as placed
        const char* reason;
    };
    const Case cases[] = {
        {"pin wider than the band", 0, "25", -1,
         "穴の直径 24.90 mm に対して、型枠と材料の端の間は 20.00 mm しかありません。\n"
         "ピンの直径を小さくするか、Y の大きい材料を使ってください。"},
        {"four holes overlapping", 1, "6", 2.0,
         "穴の直径 5.90 mm に対して、左右の穴が近すぎます（中心から 2.00 mm）。\n"
         "［穴位置の変更］で穴を外側へ移すか、ピンの直径を小さくしてください。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTAVMakeHoleDlg dialog(&document);
        ASSERT_TRUE(dialog.OnInitDialog());
        dialog.m_pDepth->setText("3");
        dialog.m_pHoleCount->setCurrentIndex(c.holeRow);
        dialog.m_nHoleCount = c.holeRow == 0 ? 2 : 4;
        dialog.m_pPin->setText(c.pin);
        dialog.m_dPinDia = std::stod(c.pin);
        ASSERT_TRUE(dialog.PlaceHoles());
        if (c.offsetX >= 0)
            dialog.m_dOffsetX = c.offsetX;
        const std::size_t before = env.texts().size();
        dialog.accept();
        EXPECT_EQ(dialog.result(), 0);
        ASSERT_EQ(env.texts().size(), before + 1);
        EXPECT_EQ(env.texts().back(), std::string("材料に穴を配置することができません。\n") + c.reason);
    }
}

TEST_F(MakeHoleDialogTest, OuterLimitKeepsTheOffsetAndInMovesBack)
{
    (void)app::test::addTool(db, wax, "flat 2.0", 0, 2.0);
    CTAVMakeHoleDlg dialog(&document);
    ASSERT_TRUE(dialog.OnInitDialog());
    dialog.m_pHoleCount->setCurrentIndex(1);
    dialog.m_dPinDia = 6.0;
    dialog.m_dAdjust = -0.1;
    ASSERT_TRUE(dialog.PlaceHoles());
    const double limit = 30 - 5.9;
    EXPECT_DOUBLE_EQ(dialog.m_dOffsetX, limit);
    dialog.MoveHolesOut();
    EXPECT_DOUBLE_EQ(dialog.m_dOffsetX, limit);
    EXPECT_TRUE(dialog.m_bOuterLimit);
    dialog.MoveHolesIn();
    EXPECT_NEAR(dialog.m_dOffsetX, limit - 8.85, 1e-9);
    EXPECT_FALSE(dialog.m_bOuterLimit);
}

TEST_F(MakeHoleDialogTest, ADrillUsesItsOwnDiameterAndTheValuesAreKept)
{
    (void)app::test::addTool(db, wax, "flat 2.0", 0, 2.0);
    const platform::Guid drill = app::test::addTool(db, wax, "drill 3.0", CTAVMakeHoleDlg::kDrill, 3.0);
    {
        CTAVMakeHoleDlg dialog(&document);
        ASSERT_TRUE(dialog.OnInitDialog());
        EXPECT_TRUE(dialog.m_pPin->isEnabled());
        const auto shown = [&dialog] {
            std::vector<int> indexes;
            for (const int id : {CTAVMakeHoleDlg::kIdPinPicture, CTAVMakeHoleDlg::kIdAdjustPicture,
                                 CTAVMakeHoleDlg::kIdPositionPicture, CTAVMakeHoleDlg::kIdDepthPicture})
                indexes.push_back(gui::control<CStaticTransparent>(&dialog, id)->GetImageIndex());
            return indexes;
        };
        EXPECT_EQ(shown(), (std::vector<int>{1, 1, 1, 1}));
        dialog.m_pTool->setCurrentIndex(dialog.m_pTool->findText("drill 3.0"));
        EXPECT_FALSE(dialog.m_pPin->isEnabled());
        EXPECT_FALSE(dialog.m_pSlider->isEnabled());
        EXPECT_DOUBLE_EQ(dialog.HoleDiameter(), 3.0);
        EXPECT_EQ(shown(), (std::vector<int>{0, 0, 1, 1})) << "the pin and undersize pictures fade";
        dialog.m_pHoleCount->setCurrentIndex(1);
        dialog.m_pDepth->setText("4.5");
        dialog.accept();
        ASSERT_EQ(dialog.result(), QDialog::Accepted) << (env.texts().empty() ? "" : env.texts().back());
    }
    std::string key;
    (void)GetAppRegistryKey(key, nullptr);
    key += "\\Settings\\Value";
    std::string text;
    ASSERT_EQ(env.hives.registry().getString(platform::Hive::CurrentUser, key, "make_hole_depth", text),
              platform::RegistryStatus::Ok);
    EXPECT_EQ(text, "4.500000");
    ASSERT_EQ(env.hives.registry().getString(platform::Hive::CurrentUser, key, "make_hole_tool", text),
              platform::RegistryStatus::Ok);
    EXPECT_EQ(text, drill.toRpcString()) << "the RPC form, lower-case without braces";
    ASSERT_EQ(env.hives.registry().getString(platform::Hive::CurrentUser, key, "make_hole_material", text),
              platform::RegistryStatus::Ok);
    EXPECT_EQ(text, wax.toRpcString());
    env.hives.text(platform::Hive::CurrentUser, key, "make_hole_depth", "2,25");
    CTAVMakeHoleDlg again(&document);
    ASSERT_TRUE(again.OnInitDialog());
    EXPECT_EQ(again.m_choice.m_tool.m_uuid, drill);
    EXPECT_EQ(again.m_nHoleCount, 4);
    EXPECT_EQ(again.m_pDepth->text().toStdString(), "2.25");
    EXPECT_FALSE(again.m_pPin->isEnabled());
}

TEST_F(MakeHoleDialogTest, TheLegendsShowTheModelMarginAndStockColours)
{
    (void)app::test::addTool(db, wax, "flat 2.0", 0, 2.0);
    // Colours as the settings keep them (0x00BBGGRR).
    (void)env.host.settings.SetColor(1, 0x00C08040);
    (void)env.host.settings.SetColor(2, 0x0080C0C0);
    (void)env.host.settings.SetColor(8, 0x0090C8E8);
    CTAVMakeHoleDlg dialog(&document);
    ASSERT_TRUE(dialog.OnInitDialog());
    struct Case {
        int id;
        QColor colour;
    };
    for (const Case& c : {Case{1300, QColor(0x40, 0x80, 0xC0)}, Case{1301, QColor(0xC0, 0xC0, 0x80)},
                          Case{1122, QColor(0xE8, 0xC8, 0x90)}}) {
        SCOPED_TRACE(c.id);
        auto* label = gui::control<CTAVLabel>(&dialog, c.id);
        ASSERT_NE(label, nullptr);
        // Each component truncated from its 0..1 value: at most one step below.
        const QColor got = FromPackedRgb(label->m_crBackground);
        EXPECT_NEAR(got.red(), c.colour.red(), 1);
        EXPECT_NEAR(got.green(), c.colour.green(), 1);
        EXPECT_NEAR(got.blue(), c.colour.blue(), 1);
    }
}

TEST_F(MakeHoleDialogTest, AJobWithoutProcessesCancels)
{
    (void)app::test::addTool(db, wax, "flat 2.0", 0, 2.0);
    document.makeJob();
    CTAVMakeHoleDlg dialog(&document);
    EXPECT_FALSE(dialog.OnInitDialog());
    ASSERT_FALSE(env.texts().empty());
    EXPECT_EQ(env.texts().back(), "工程が未作成の為、穴の位置が定義できません。");
}

} // namespace
