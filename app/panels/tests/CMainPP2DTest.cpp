// The "Support" and "Center" sub-panels of step 2: the limits of the bar sizes and the spin
// steps, the views a cylinder leaves, what leaving keeps or puts back; the eccentric position
// held inside the model's outer circle, typed or dragged.
#include "app/panels/CMainPP2D_1.h"
#include "app/panels/CMainPP2D_2.h"

#include "app/gui/ControlMap.h"
#include "app/gui/DialogResult.h"
#include "app/document/BusyGate.h"
#include "app/panels/CMainPP2.h"
#include "app/panels/CPanelSet.h"
#include "app/document/tests/JobTestSupport.h"

#include "core/job/TAVFile.h"
#include "core/job/TAVMillingEnv.h"
#include "core/model/TAVModel.h"
#include "core/job/TAVSupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

/// A model whose outline about the X axis is the circle of radius 10: four edges at the
/// circle's quarter points, from X -10 to 10.
void writeRoundModel(const std::string& path)
{
    TAVTriSurface surface;
    const TPMVec3D q[4] = {TPMVec3D(0, 10, 0), TPMVec3D(0, 0, 10), TPMVec3D(0, -10, 0), TPMVec3D(0, 0, -10)};
    for (int i = 0; i < 4; ++i) {
        const TPMVec3D& a = q[i];
        const TPMVec3D& b = q[(i + 1) % 4];
        surface.AddTriangle(TPMVec3D(-10, a.y, a.z), TPMVec3D(10, a.y, a.z), TPMVec3D(10, b.y, b.z));
        surface.AddTriangle(TPMVec3D(-10, a.y, a.z), TPMVec3D(10, b.y, b.z), TPMVec3D(-10, b.y, b.z));
    }
    surface.SettingBox();
    TAVTriModel model;
    model.AddTriSurface(surface);
    ASSERT_TRUE(model.WriteModel(path.c_str()));
}

/// Step 2 without its own checks on entering and leaving: only the eccentric position it takes
/// from the panel is under test.
class PlainStep2 : public CMainPP2 {
public:
    bool OnSetActive() override { return CPanelPage::OnSetActive(); }
    bool OnKillActive() override { return true; }
};

class CMainPP2DTest : public testing::Test {
protected:
    CMainPP2DTest() : set(&host, &document)
    {
        CPanelSet::SetAnimationEnabled(false);
        machine().machine_id = 1;
        machine().stroke[0] = 200.0;
        machine().stroke[1] = 150.0;
        machine().stroke[2] = 100.0;
        TAVFile& job = document.makeJob();
        const std::string workSpace = (env.hives.root() / "ws").string();
        std::filesystem::create_directories(workSpace);
        job.SetTargetWorkSpaceName(workSpace, true);
        writeRoundModel(workSpace + "/round.mdl");
        EXPECT_EQ(job.OpenTavMdlFile(workSpace + "/round.mdl", true), 0);
        (void)job.GetModel()->CreateAISObject(0.0);
        (void)set.AddPage("2nd", step2 = new PlainStep2);
        (void)set.AddPage("Support", support = new CMainPP2D_1);
        (void)set.AddPage("Center", centre = new CMainPP2D_2);
        host.resize(330, 900);
        host.show();
        host.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&host));
    }
    ~CMainPP2DTest() override
    {
        // Leave a panel still shown, so that the busy gate is left too.
        env.messages.script({gui::IDNO});
        (void)set.SetActive("2nd");
        CPanelSet::SetAnimationEnabled(true);
    }

    CMachineConfig& machine() { return env.host.settings.machine; }
    TAVFile& job() { return *document.GetTAVFile(); }
    QLineEdit* edit(QWidget* page, int id) { return gui::control<QLineEdit>(page, id); }
    void stockShape(int workShape)
    {
        CMillingChoice choice;
        choice.work_shape = workShape;
        (void)document.SetMillingEnv(choice);
    }

    app::test::ProgramRig env;
    app::test::PanelDocument document;
    QStackedWidget host;
    CPanelSet set;
    CMainPP2* step2 = nullptr;
    CMainPP2D_1* support = nullptr;
    CMainPP2D_2* centre = nullptr;
};

// ---- Centre ----

TEST_F(CMainPP2DTest, CentreStaysInsideTheOuterCircle)
{
    stockShape(0);
    ASSERT_TRUE(set.SetActive("Center"));
    ASSERT_NEAR(centre->OuterRadius(), 10.0, 1e-9);
    QLineEdit* y = edit(centre, CMainPP2D_2::kIdY);
    QLineEdit* z = edit(centre, CMainPP2D_2::kIdZ);
    struct Case {
        const char* y;
        const char* z;
        bool typeY; ///< the coordinate typed last
        const char* shownY;
        const char* shownZ;
    };
    const Case cases[] = {
        {"0", "8", true, "0", "8"},
        {"8", "8", true, "6.00", "8"},
        {"0", "12", false, "0", "10.00"},
        {"-8", "8", true, "-6.00", "8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.y) + " " + c.z);
        y->setText("0");
        z->setText("0");
        if (c.typeY) {
            z->setText(c.z);
            y->setText(c.y);
        } else {
            y->setText(c.y);
            z->setText(c.z);
        }
        EXPECT_EQ(y->text(), c.shownY);
        EXPECT_EQ(z->text(), c.shownZ);
    }
    const TPMVec3D move = job().GetModel()->GetMoveMatrix();
    EXPECT_DOUBLE_EQ(move.y, -6.0);
    EXPECT_DOUBLE_EQ(move.z, 8.0);
}

TEST_F(CMainPP2DTest, CentreAsksOnlyAboutThePositionAndRefusesARadiusOfZero)
{
    stockShape(0);
    ASSERT_TRUE(set.SetActive("Center"));
    EXPECT_EQ(ModalDepth(), 1) << "drops refused while the panel is up";
    QLineEdit* r = edit(centre, CMainPP2D_2::kIdR);
    r->setText("4");
    EXPECT_DOUBLE_EQ(job().GetModel()->GetTempRadius(), 4.0);
    ASSERT_TRUE(set.SetActive("2nd"));
    EXPECT_TRUE(env.texts().empty()) << "R alone is no change";
    EXPECT_EQ(ModalDepth(), 0);

    ASSERT_TRUE(set.SetActive("Center"));
    r->setFocus();
    r->setText("0");
    edit(centre, CMainPP2D_2::kIdY)->setFocus();
    ASSERT_FALSE(env.texts().empty());
    EXPECT_EQ(env.texts().back(), "0.00 (mm) より大きい数値を入力してください。");
    EXPECT_TRUE(r->hasFocus());

    r->setText("5");
    edit(centre, CMainPP2D_2::kIdZ)->setText("3");
    env.messages.script({gui::IDCANCEL});
    EXPECT_FALSE(set.SetActive("2nd"));
    EXPECT_EQ(ModalDepth(), 1);
    env.messages.script({gui::IDNO});
    ASSERT_TRUE(set.SetActive("2nd"));
    EXPECT_DOUBLE_EQ(job().GetModel()->GetMoveMatrix().z, 0.0) << "No puts the model back";
    EXPECT_DOUBLE_EQ(step2->m_dEccentricZ, 0.0);

    ASSERT_TRUE(set.SetActive("Center"));
    edit(centre, CMainPP2D_2::kIdZ)->setText("3");
    gui::control<QPushButton>(centre, CMainPP2D_2::kIdApply)->click();
    ASSERT_TRUE(set.SetActive("2nd"));
    EXPECT_DOUBLE_EQ(step2->m_dEccentricZ, 3.0);
    EXPECT_TRUE(document.IsModified());
}

TEST_F(CMainPP2DTest, DraggingTheCentreMovesItWithoutRefitting)
{
    stockShape(0);
    ASSERT_TRUE(set.SetActive("Center"));
    const QPoint window;
    centre->OnViewMouseMove(TPMVec3D(0, 3, 3), window);
    EXPECT_EQ(document.m_nCursorKind, -1) << "away from the green point";
    centre->OnViewMouseMove(TPMVec3D(0, 0, 0), window);
    EXPECT_EQ(document.m_nCursorKind, 4) << "on the green point";
    document.m_dFitMargin = -1.0;
    centre->OnViewLButtonDown(TPMVec3D(0, 0, 0), window);
    centre->OnViewMouseMove(TPMVec3D(0, 2, -3), window);
    EXPECT_EQ(edit(centre, CMainPP2D_2::kIdY)->text(), "2.00");
    EXPECT_EQ(edit(centre, CMainPP2D_2::kIdZ)->text(), "-3.00");
    EXPECT_DOUBLE_EQ(centre->GuideCentre().y, 2.0);
    centre->OnViewLButtonUp(TPMVec3D(0, 2, -4), window);
    EXPECT_DOUBLE_EQ(job().GetModel()->GetMoveMatrix().z, -4.0);
    EXPECT_DOUBLE_EQ(document.m_dFitMargin, -1.0) << "no refit while dragging";
    centre->OnViewMouseMove(TPMVec3D(0, 5, 5), window);
    EXPECT_EQ(edit(centre, CMainPP2D_2::kIdZ)->text(), "-4.00") << "the drag ended";
}

// ---- Support ----

TEST_F(CMainPP2DTest, SupportSizesStepWithinTheStock)
{
    stockShape(0);
    job().SetSupport(new TAVSupport(0.3, 1.0));
    ASSERT_TRUE(set.SetActive("Support"));
    EXPECT_NEAR(support->WidthLimit(), 20.0, 1e-9) << "twice the outer radius of a cylinder";
    for (int id : {CMainPP2D_1::kIdBack, CMainPP2D_1::kIdRight, CMainPP2D_1::kIdLeft})
        EXPECT_FALSE(gui::control<QWidget>(support, id)->isEnabled()) << id;
    EXPECT_TRUE(gui::control<QWidget>(support, CMainPP2D_1::kIdFront)->isEnabled());

    auto* spin = gui::control<CSpinArrows>(support, CMainPP2D_1::kIdWidthSpin);
    QLineEdit* width = edit(support, CMainPP2D_1::kIdWidth);
    EXPECT_EQ(width->text(), "0.30");
    spin->stepBy(-1);
    EXPECT_EQ(width->text(), "0.10");
    EXPECT_NEAR(job().GetSupport()->GetSupportSize(), 0.1, 1e-9);
    width->setText("19.80");
    spin->stepBy(1);
    EXPECT_EQ(width->text(), "20.00");
    spin->stepBy(1);
    EXPECT_EQ(width->text(), "20.00") << "up from the limit stays there";

    width->setFocus();
    width->setText("25");
    edit(support, CMainPP2D_1::kIdThickness)->setFocus();
    ASSERT_FALSE(env.texts().empty());
    EXPECT_EQ(env.texts().back(), "20.00 (mm) 以下の数値を入力してください。");
    EXPECT_TRUE(width->hasFocus());
}

TEST_F(CMainPP2DTest, SupportIsometricViewPicksNoBarAndLeavingPutsBarsBack)
{
    stockShape(1);
    job().GetMilling()->SetCurrentSize(TPMVec3D(30.0, 30.0, 12.0));
    job().SetSupport(new TAVSupport(1.0, 1.0));
    job().GetSupport()->SetUpDisplay(&job(), nullptr);
    ASSERT_TRUE(set.SetActive("Support"));
    const double depth = job().GetSupport()->GetSupportDepth();
    document.SetViewPreset(3);
    EXPECT_EQ(support->ViewCode(), -1);
    const QPoint window;
    support->OnViewMouseMove(TPMVec3D(0, 0, 0), window);
    support->OnViewLButtonDown(TPMVec3D(0, 0, 0), window);
    EXPECT_TRUE(document.m_bPanZoomInPick) << "the view keeps the mouse";

    edit(support, CMainPP2D_1::kIdThickness)->setText("2");
    ASSERT_NEAR(job().GetSupport()->GetSupportDepth(), 2.0, 1e-9);
    env.messages.script({gui::IDCANCEL});
    EXPECT_FALSE(set.SetActive("2nd"));
    EXPECT_EQ(set.GetActivePage(), support);
    EXPECT_EQ(ModalDepth(), 1);
    env.messages.script({gui::IDNO});
    ASSERT_TRUE(set.SetActive("2nd"));
    EXPECT_DOUBLE_EQ(job().GetSupport()->GetSupportDepth(), depth) << "No restores the bars";
    EXPECT_EQ(ModalDepth(), 0);
}

/// Where the four bars sit and how far they reach.
struct Bars {
    std::array<TPMVec3D, 4> pos;
    std::array<double, 4> length{};
};

Bars barsOf(const TAVSupport& bars)
{
    Bars out;
    double size = 0.0, depth = 0.0, left = 0.0, right = 0.0, front = 0.0, back = 0.0;
    bars.GetRetriveData(size, depth, left, right, front, back, out.pos.data(), out.length.data());
    return out;
}

void expectBars(const Bars& actual, const Bars& expected)
{
    for (int k = 0; k < 4; ++k) {
        EXPECT_TRUE(actual.pos[k].IsEqual(expected.pos[k], 1e-9))
            << "bar " << k << " at " << actual.pos[k].x << ", " << actual.pos[k].y << ", " << actual.pos[k].z;
        EXPECT_NEAR(actual.length[k], expected.length[k], 1e-9) << "bar " << k;
    }
}

/// A 30 x 30 block around the round model: bars 10 wide from the stock faces at X -20 and 20
/// (bars 0 and 1, along X) and Y 20 and -20 (bars 2 and 3, along Y) in to the centre.
class SupportDragTest : public CMainPP2DTest {
protected:
    void SetUp() override
    {
        stockShape(1);
        job().GetMilling()->SetCurrentSize(TPMVec3D(30.0, 30.0, 12.0));
        job().SetSupport(new TAVSupport(1.0, 1.0));
        job().GetSupport()->SetUpDisplay(&job(), nullptr);
        ASSERT_TRUE(set.SetActive("Support"));
        placed = barsOf(*job().GetSupport());
    }
    void drag(int preset, const TPMVec3D& from, const TPMVec3D& to)
    {
        document.SetViewPreset(preset);
        const QPoint window;
        support->OnViewMouseMove(from, window);
        support->OnViewLButtonDown(from, window);
        support->OnViewMouseMove(to, window);
        support->OnViewLButtonUp(to, window);
    }

    Bars placed;
};

TEST_F(SupportDragTest, EachViewDragsWhatItShows)
{
    struct Case {
        const char* name;
        int preset;
        TPMVec3D from, to;
        int bar;
        TPMVec3D pos;
        double length;
    };
    const Case cases[] = {
        {"top: bar 0's side moves it across", 0, TPMVec3D(-10, 0, 0), TPMVec3D(-10, 3, 0), 0, TPMVec3D(0, 3, 0), 0.0},
        {"top: bar 0's inner end sets its reach", 0, TPMVec3D(0, 0, 0), TPMVec3D(-4, 0, 0), 0, TPMVec3D(), 4.0},
        {"top: bar 2 along Y moves across X", 0, TPMVec3D(0, 10, 0), TPMVec3D(3, 10, 0), 2, TPMVec3D(3, 0, 0), 0.0},
        {"front: bar 0 moves up", 1, TPMVec3D(-10, 0, 0), TPMVec3D(-10, 0, 2), 0, TPMVec3D(0, 0, 2), 0.0},
        {"top: out of the model's box stays", 0, TPMVec3D(-10, 0, 0), TPMVec3D(-10, 30, 0), 0, TPMVec3D(), 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        drag(c.preset, c.from, c.to);
        EXPECT_EQ(job().GetSupport()->GetCurrentSupport(), c.bar);
        Bars expected = placed;
        expected.pos[c.bar] = c.pos;
        expected.length[c.bar] = c.length;
        expectBars(barsOf(*job().GetSupport()), expected);
        job().GetSupport()->Undo();
    }
}

TEST_F(SupportDragTest, CancelKeepsDraggedBarsAndALaterNoPutsThemBack)
{
    drag(0, TPMVec3D(-10, 0, 0), TPMVec3D(-10, 3, 0));
    drag(0, TPMVec3D(0, 10, 0), TPMVec3D(3, 10, 0));
    EXPECT_TRUE(gui::control<QWidget>(support, CMainPP2D_1::kIdApply)->isEnabled());
    Bars dragged = placed;
    dragged.pos[0] = TPMVec3D(0, 3, 0);
    dragged.pos[2] = TPMVec3D(3, 0, 0);

    env.messages.script({gui::IDCANCEL});
    EXPECT_FALSE(set.SetActive("2nd"));
    EXPECT_EQ(set.GetActivePage(), support);
    EXPECT_EQ(ModalDepth(), 1) << "the busy gate stays with the panel";
    expectBars(barsOf(*job().GetSupport()), dragged);

    env.messages.script({gui::IDNO});
    ASSERT_TRUE(set.SetActive("2nd"));
    expectBars(barsOf(*job().GetSupport()), placed);
    EXPECT_EQ(ModalDepth(), 0);
}

} // namespace
