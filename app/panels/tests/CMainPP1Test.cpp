// The "1st" page headless: which loaded axis each orientation shows, scaling with and without
// kept proportions, leaving without a real change, refused sizes told once by field, back to the
// loaded size, surface models read again when scaled beyond their polygons, a model too small
// to show its size, the start orientation of the jewellery units, the rotary unit's limits in
// inches and a flat model.
#include "app/panels/CMainPP1.h"

#include "app/gui/ControlMap.h"
#include "app/panels/CPanelSet.h"
#include "app/document/tests/JobTestSupport.h"
#include "app/document/HelpViewer.h"

#include "core/job/TAVProcess.h"
#include "core/job/TAVProject.h"
#include "math/TPMCLPath.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>

namespace {

namespace fs = std::filesystem;
using Page = CMainPP1;

const std::string kPathQuestion = "設定が変わったため、作成済みのツールパスを削除します。";

class StepPage : public CPanelPage {
public:
    StepPage() : CPanelPage(nullptr, /*stepButtons=*/true) { }
};

/// A document whose surfaces are "read again" by recording the tolerance asked for.
class SurfaceDocument : public app::test::PanelDocument {
public:
    bool ReimportSurfaces(double toleranceMm) override
    {
        reimports.push_back(toleranceMm);
        m_dSurfaceToleranceMm = toleranceMm;
        return true;
    }
    std::vector<double> reimports;
};

class CMainPP1Test : public testing::Test {
protected:
    CMainPP1Test() : set(&host, &document)
    {
        CPanelSet::SetAnimationEnabled(false);
        CUserSettings::SetMachineInfoLibraryName("CarvonaPanelMachineInfo.dll");
        unsetenv("CARVONA_TEST_ROTARY_SIZE");
        env.host.database = &db;
        machine().machine_id = 1;
        machine().stroke[0] = 200.0;
        machine().stroke[1] = 150.0;
        machine().stroke[2] = 100.0;
        (void)set.AddPage("1st", page = new CMainPP1);
        (void)set.AddPage("2nd", new StepPage);
        (void)set.AddPage("3rd", new StepPage);
        page->SetTimerStarter([this](int id, int ms) { timers[id] = ms; });
        host.resize(330, 900);
        host.show();
        host.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&host));
    }
    ~CMainPP1Test() override
    {
        CPanelSet::SetAnimationEnabled(true);
        CUserSettings::SetMachineInfoLibraryName("TAVext.dll");
        unsetenv("CARVONA_TEST_ROTARY_SIZE");
    }

    CMachineConfig& machine() { return env.host.settings.machine; }
    TAVMillingEnv& milling() { return *document.GetTAVFile()->GetMilling(); }
    QLineEdit* field(int axis) { return gui::control<QLineEdit>(page, Page::kSizeIds[axis]); }
    std::vector<std::string> shown()
    {
        return {field(0)->text().toStdString(), field(1)->text().toStdString(), field(2)->text().toStdString()};
    }

    /// A new job whose model, centred on load, is `x` by `y` by `z` (top and bottom faces),
    /// loaded as a new model is and shown on the page.
    void loadModel(double x, double y, double z)
    {
        TAVFile& job = document.makeJob();
        const fs::path workSpace = env.hives.root() / "ws";
        fs::create_directories(workSpace);
        job.SetTargetWorkSpaceName(workSpace.string(), true);
        TAVTriSurface surface;
        for (double h : {0.0, z}) {
            surface.AddTriangle(TPMVec3D(0, 0, h), TPMVec3D(x, 0, h), TPMVec3D(x, y, h));
            surface.AddTriangle(TPMVec3D(0, 0, h), TPMVec3D(x, y, h), TPMVec3D(0, y, h));
        }
        surface.SettingBox();
        TAVTriModel model;
        model.AddTriSurface(surface);
        ASSERT_TRUE(model.WriteModel((workSpace / "m.mdl").c_str()));
        ASSERT_EQ(job.OpenTavMdlFile((workSpace / "m.mdl").string(), true), 0);
        (void)job.GetModel()->CreateAISObject(0.0);
        page->UpdatePage(/*reset=*/true);
        document.SetStepIndex(2);
        ASSERT_TRUE(set.SetActive("2nd"));
        ASSERT_TRUE(set.SetActive("1st"));
    }
    void type(int axis, const QString& value)
    {
        field(axis)->setFocus();
        field(axis)->selectAll();
        QTest::keyClicks(field(axis), value);
        field(axis == 0 ? 1 : 0)->setFocus();
    }
    void clickFace(int face)
    {
        gui::control<QRadioButton>(page, Page::kFaceIds[face])->click();
        ASSERT_EQ(timers[face + 1], Page::kFaceDelayMs);
        page->OnTimer(face + 1);
    }
    void chooseRotation(int index)
    {
        gui::control<QComboBox>(page, Page::kIdRotation)->setCurrentIndex(index);
        page->OnCbnSelchangeRotation();
    }
    /// A process with a computed path, so that changes ask first.
    void addCalculatedProcess()
    {
        TAVFile& job = *document.GetTAVFile();
        auto* process = new TAVProcess;
        process->SetOutPutFlag(true);
        process->SetYCLFileName(job.GetFullFileName("p.ycl"));
        TPMCLPath path;
        TPMCLPathElm move;
        move.AddPoint(0, 0, 0);
        move.AddPoint(1, 0, 0);
        path.AddElm(move);
        ASSERT_TRUE(path.WriteYCLFormat(process->GetYCLFileName().c_str()));
        ASSERT_TRUE(process->ReadCLPath());
        job.GetTAVProject()->Append(process);
    }
    void expectRatios(double x, double y, double z)
    {
        EXPECT_NEAR(milling().GetScaleRatio(0), x, 1e-9);
        EXPECT_NEAR(milling().GetScaleRatio(1), y, 1e-9);
        EXPECT_NEAR(milling().GetScaleRatio(2), z, 1e-9);
    }

    app::test::ProgramRig env;
    CTAVdbCuttingDB db;
    SurfaceDocument document;
    QStackedWidget host;
    CPanelSet set;
    CMainPP1* page = nullptr;
    std::map<int, int> timers;
};

TEST_F(CMainPP1Test, EachOrientationShowsTheLoadedAxisThatLiesAlongIt)
{
    struct Case {
        int face, rotation;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {0, 0, {"20.00", "30.00", "10.00"}},
        {4, 1, {"10.00", "20.00", "30.00"}}, // loaded Z, X, Y
        {2, 0, {"10.00", "30.00", "20.00"}},
        {1, 2, {"20.00", "30.00", "10.00"}},
    };
    loadModel(20, 30, 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.face) + "/" + std::to_string(c.rotation));
        if (c.face != page->Face())
            clickFace(c.face);
        if (c.rotation != page->Rotation())
            chooseRotation(c.rotation);
        EXPECT_EQ(shown(), c.texts);
        // The model shown has those extents.
        const TPMBox3D box = document.GetTAVFile()->GetModel()->GetDspMinMax();
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(box.GetRange(axis), std::stod(c.texts[static_cast<std::size_t>(axis)]), 1e-4);
        EXPECT_EQ(document.GetStepIndex(), 2) << "every change leaves step 2 reachable";
    }
    EXPECT_TRUE(env.texts().empty());
}

TEST_F(CMainPP1Test, KeepingTheRatioScalesEveryAxis)
{
    loadModel(20, 30, 10);
    type(0, "40");
    EXPECT_EQ(shown(), (std::vector<std::string>{"40.00", "60.00", "20.00"}));
    expectRatios(200, 200, 200);

    QTest::mouseClick(gui::control<QAbstractButton>(page, Page::kIdKeepRatio), Qt::LeftButton);
    EXPECT_EQ(milling().GetFixRatio(), 0);
    type(0, "20");
    EXPECT_EQ(shown(), (std::vector<std::string>{"20.00", "60.00", "20.00"}));
    expectRatios(100, 200, 200);

    QTest::mouseClick(gui::control<QAbstractButton>(page, Page::kIdScaleMode), Qt::LeftButton);
    EXPECT_EQ(shown(), (std::vector<std::string>{"100", "200", "200"})) << "percentages without trailing zeros";
}

TEST_F(CMainPP1Test, LeavingAfterRetypingTheSameSizeKeepsEverythingAndAsksNothing)
{
    loadModel(12, 30, 10);
    addCalculatedProcess();
    field(0)->setFocus();
    field(0)->selectAll();
    QTest::keyClicks(field(0), "12");
    ASSERT_EQ(field(0)->text(), "12");
    EXPECT_TRUE(set.SetActive("2nd"));
    EXPECT_EQ(field(0)->text(), "12.00");
    expectRatios(100, 100, 100);
    EXPECT_TRUE(env.texts().empty());
}

TEST_F(CMainPP1Test, ARefusedSizeIsToldOnceWithItsFieldAndTheUserMayLeaveIt)
{
    // Keeping the ratio, an X that fits (110 of 200) makes Y 165 on a table of 150: the message
    // names Y and its value, and leaving Y as it stands does not tell it again or pull back.
    loadModel(20, 30, 10);
    type(0, "110");
    ASSERT_EQ(env.texts(), std::vector<std::string>{"Y の値 165.00 (mm) は範囲外です。\n"
                                                    "0.10 から 150.00 (mm) の範囲を入力してください。"});
    EXPECT_TRUE(field(1)->hasFocus());
    for (const int axis : {0, 2, 0}) {
        field(axis)->setFocus();
        EXPECT_TRUE(field(axis)->hasFocus());
    }
    EXPECT_EQ(env.texts().size(), 1u);
    type(0, "90");
    EXPECT_EQ(env.texts().size(), 1u);
    EXPECT_EQ(shown(), (std::vector<std::string>{"90.00", "135.00", "45.00"}));

    // A model far larger than the machine: moving between its fields tells nothing; leaving the
    // page names every axis that does not fit, once, and keeps the page.
    loadModel(5000, 5000, 5000);
    const std::size_t before = env.texts().size();
    for (const int axis : {0, 1, 2, 1})
        field(axis)->setFocus();
    EXPECT_EQ(env.texts().size(), before);
    field(1)->clearFocus(); // as the step button takes it
    EXPECT_FALSE(set.SetActive("2nd"));
    ASSERT_EQ(env.texts().size(), before + 1);
    EXPECT_EQ(env.texts().back(), "モデルが切削範囲を超えています。\n"
                                  "X の値 5000.00 (mm) は範囲外です。0.10 から 200.00 (mm) の範囲を入力してください。\n"
                                  "Y の値 5000.00 (mm) は範囲外です。0.10 から 150.00 (mm) の範囲を入力してください。\n"
                                  "Z の値 5000.00 (mm) は範囲外です。0.10 から 100.00 (mm) の範囲を入力してください。");

    // A value typed out of range is still refused, named and put back.
    type(2, "400");
    ASSERT_EQ(env.texts().size(), before + 2);
    EXPECT_EQ(env.texts().back().rfind("Z の値 400.00 (mm) は範囲外です。", 0), 0u) << env.texts().back();
    EXPECT_EQ(field(2)->text(), "5000.00");
}

TEST_F(CMainPP1Test, ASurfaceModelScaledBeyondItsPolygonsIsOfferedToBeReadAgain)
{
    // Imported from a surface file with polygons at most 0.05 mm off the surfaces.
    const auto surfaceJob = [this](double x, double y, double z) {
        loadModel(x, y, z);
        document.m_strSurfaceSource = "/models/part.igs";
        document.m_dSurfaceToleranceMm = 0.05;
    };
    surfaceJob(20, 30, 10);
    type(0, "40"); // twice: 0.1 mm, as coarse as the import offers
    EXPECT_TRUE(env.texts().empty());
    env.messages.script({gui::IDNO});
    type(0, "100"); // five times: 0.25 mm
    ASSERT_EQ(env.texts().size(), 1u);
    EXPECT_EQ(env.texts().back(), "このモデルの曲面は、最大距離 0.05 mm のポリゴンで近似して読み込まれました。\n"
                                  "5 倍に拡大したため、最大距離は 0.25 mm になり、丸い形が角張ります。\n"
                                  "拡大した大きさで曲面を近似し直しますか？");
    type(0, "90");
    EXPECT_EQ(env.texts().size(), 1u) << "kept at five times: not asked again below it";
    EXPECT_TRUE(document.reimports.empty());

    // A model imported tiny and scaled up 790 times is read again at 0.05 / 790 mm.
    surfaceJob(0.1, 0.15, 0.05);
    env.messages.script({gui::IDYES});
    type(0, "79");
    ASSERT_EQ(document.reimports.size(), 1u);
    EXPECT_NEAR(document.reimports.front(), 0.05 / 790, 1e-12);
    EXPECT_EQ(shown(), (std::vector<std::string>{"79.00", "118.50", "39.50"})) << "the size stays";
    const std::size_t asked = env.texts().size();
    type(0, "80");
    EXPECT_EQ(env.texts().size(), asked) << "the new polygons fit the new size";

    // A job from any other file has no surfaces to read again.
    loadModel(20, 30, 10);
    type(0, "100");
    EXPECT_EQ(env.texts().size(), asked);
}

TEST_F(CMainPP1Test, AModelTooSmallToShowItsSizeSaysSoOnImport)
{
    loadModel(0.001, 0.002, 0.001);
    ASSERT_EQ(env.texts().size(), 1u);
    EXPECT_EQ(env.texts().front(),
              "モデルが小さすぎるため、大きさが 0.00 と表示されます（X 0.001 × Y 0.002 × Z 0.001 mm）。\n"
              "X、Y、Z に仕上がりの大きさを入力してください。");
}

TEST_F(CMainPP1Test, FullScaleGoesBackToTheLoadedSizeOnlyWhenScaled)
{
    loadModel(20, 30, 10);
    addCalculatedProcess();
    page->OnBnClickedFullScale();
    EXPECT_TRUE(env.texts().empty()) << "at 100 % nothing happens";

    milling().SetScaleRatio(2, 150.0);
    milling().SetScaleLength(2, 15.0);
    QTest::mouseClick(gui::control<QPushButton>(page, Page::kIdFullScale), Qt::LeftButton);
    EXPECT_EQ(env.texts(), std::vector<std::string>{kPathQuestion});
    expectRatios(100, 100, 100);
    EXPECT_DOUBLE_EQ(milling().GetScaleLength(2), 10.0);
    EXPECT_EQ(shown(), (std::vector<std::string>{"20.00", "30.00", "10.00"}));
}

TEST_F(CMainPP1Test, AJewelleryUnitTurnsANewModelAsItHoldsIt)
{
    machine().machine_id = 9;
    machine().rotation_id = 7;
    env.host.settings.init_model_dir = 1;
    loadModel(20, 30, 10);
    EXPECT_TRUE(gui::control<QRadioButton>(page, 1018)->isChecked());
    EXPECT_EQ(gui::control<QComboBox>(page, Page::kIdRotation)->currentText(), "270");
    EXPECT_EQ(milling().GetDirection(), 5);
    EXPECT_EQ(milling().GetAngle(), 3);
}

TEST_F(CMainPP1Test, InchLimitsOfARotaryUnitStayInsideItsDiameter)
{
    setenv("CARVONA_TEST_ROTARY_SIZE", "50", 1);
    machine().rotation_id = 2;
    env.host.settings.unit = 1;
    loadModel(20, 30, 0.1);
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "keeping the ratio" : "free");
        milling().SetFixRatio(keep ? 1 : 0);
        const double tooLarge[3] = {20.0, 49.9949 + 0.0011, 0.1};
        const std::size_t before = env.texts().size();
        EXPECT_FALSE(page->ValidateSize(1, tooLarge, 0));
        ASSERT_EQ(env.texts().size(), before + 1);
        // The limit named is 49.9949 mm or less: 1.9683 inch.
        const std::string text = env.texts().back();
        const double high = std::stod(text.substr(text.find("から ") + std::string("から ").size()));
        EXPECT_LE(high * 25.4, 49.9949 + 1e-9) << text;
    }
}

TEST_F(CMainPP1Test, AFlatModelKeepsItsZeroAxisWhileTheOthersScale)
{
    loadModel(20, 30, 0);
    type(0, "40");
    EXPECT_EQ(shown(), (std::vector<std::string>{"40.00", "60.00", "0.00"}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(std::isfinite(milling().GetScaleRatio(i)));
        EXPECT_TRUE(std::isfinite(milling().GetScaleLength(i)));
    }
    EXPECT_TRUE(env.texts().empty());
    type(2, "5");
    ASSERT_EQ(env.texts().size(), 1u);
    EXPECT_EQ(env.texts().front(), "Z の値 5.00 (mm) は範囲外です。\n0.10 から 100.00 (mm) の範囲を入力してください。")
        << env.texts().front();
    EXPECT_EQ(field(2)->text(), "0.00");
    EXPECT_EQ(milling().GetScaleLength(2), 0.0);
}

TEST_F(CMainPP1Test, HelpButtonOpensTheTopicOfSizeAndOrientation)
{
    std::vector<int> topics;
    SetHelpOpener([&](int topic, int) { topics.push_back(topic); });
    QTest::mouseClick(gui::control<QAbstractButton>(page, CMainPP1::kIdHelp), Qt::LeftButton);
    SetHelpOpener({});
    EXPECT_EQ(topics, std::vector<int>{1007});
}

} // namespace
