// Measuring the mounted stock with the machine: the measuring wizard's steps and results over a
// machine whose position the test moves, and the "3rd" page taking the measured size over.
#include "app/panels/CMainPP3.h"

#include "app/gui/ControlMap.h"
#include "app/gui/DialogResult.h"
#include "app/machines/CVLRMachine.h"
#include "app/output/CTAVWorkSenseDlg.h"
#include "app/panels/CPanelSet.h"
#include "app/document/tests/JobTestSupport.h"
#include "app/resources/StringTable.h"
#include "app/document/TraceLog.h"

#include "core/job/TAVProcess.h"
#include "core/job/TAVProject.h"
#include "core/model/TAVWorkModel.h"
#include "math/TPMCLPath.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty string, not an error, so a search in the result just
// finds nothing.
std::string readFile(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// The machine under the tool: where it is, whether it answers, what it carries.
struct Probe {
    // 0 means the machine answers. The tests use 1 and -1 for a machine that does not.
    std::int32_t connect = 0;
    bool rotary = false;
    TPMVec3D position{0.0, 0.0, 0.0};
    int origins = 0;
    TPMVec3D origin{0.0, 0.0, 0.0};
    // True when the trace line about the origin was already in the file at the moment the origin
    // was set.
    bool tracedFirst = false;
    fs::path trace;
};

// Keeps no state of its own but works on the fixture's Probe. A test can therefore move the tool
// or silence the machine while the wizard runs, and can still read the recorded origin after the
// machine object is gone.
class ProbeMachine : public CVLRMachine {
public:
    explicit ProbeMachine(Probe& probe) : probe_(probe) { }
    std::int32_t Connect(const std::string&) override { return probe_.connect; }
    bool IsErrorFree() override { return true; }
    bool HasRotaryAxisUnit() override { return probe_.rotary; }
    TPMVec3D GetPosition(int) override { return probe_.position; }
    int SetOriginAt(int, double x, double y, double z) override
    {
        ++probe_.origins;
        probe_.origin = {x, y, z};
        // The trace is read here, inside the call, because afterwards the file could no longer
        // tell which came first, the trace line or the origin.
        probe_.tracedFirst =
            readFile(probe_.trace).find("CMainPP3::OnBnClickedGetSize : Set Origin") != std::string::npos;
        return 1;
    }

private:
    Probe& probe_;
};

class MeasureTest : public testing::Test {
protected:
    MeasureTest() : set(&host, &document)
    {
        CPanelSet::SetAnimationEnabled(false);
        CTAVWorkSenseDlg::SetAnimationEnabled(false);
        // The factory captures `this`, so the destructor has to take it away again before the
        // fixture is gone.
        CVLRMachine::SetFactory([this] { return std::make_unique<ProbeMachine>(probe); });
        probe.trace = env.hives.root() / "trace.log";
        SetTraceLog(true, probe.trace.string());
        env.host.database = &db;
        machine().machine_id = 7;
        machine().work_sense = true;
        machine().tool_limit = 10.0;
        for (int axis = 0; axis < 3; ++axis)
            machine().stroke[axis] = 300.0;
        TAVFile& job = document.makeModelJob(env.hives.root());
        auto* process = new TAVProcess;
        // The touch positions in the tests are built on this 6 mm diameter: a side touch stands 3
        // mm, the tool radius, away from the face it touches.
        process->SetToolDia(6.0);
        process->SetOutPutFlag(true);
        process->SetYCLFileName(job.GetFullFileName("p.ycl"));
        job.GetTAVProject()->Append(process);
        (void)set.AddPage("2nd", new CPanelPage(nullptr, /*stepButtons=*/true));
        (void)set.AddPage("3rd", page = new CMainPP3);
        host.resize(330, 900);
        host.show();
    }
    // The trace, the factory and the animation switches are not members and would carry over into
    // the next test, so they are put back here. The body runs before the members are destroyed, so
    // the trace ends while `env` still exists.
    ~MeasureTest() override
    {
        EndTraceLog();
        CVLRMachine::SetFactory({});
        CTAVWorkSenseDlg::SetAnimationEnabled(true);
        CPanelSet::SetAnimationEnabled(true);
    }

    CMachineConfig& machine() { return env.host.settings.machine; }
    TAVWorkModel& stock() { return *document.GetTAVFile()->GetWorkModel(); }
    TAVProcess& process() { return *document.GetTAVFile()->GetTAVProject()->GetProcess(0); }
    // Going to "2nd" first makes the step to "3rd" a real entry, even when a loop calls this with
    // "3rd" already showing.
    void enter(const CMillingChoice& choice)
    {
        (void)document.SetMillingEnv(choice);
        document.SetStepIndex(3);
        ASSERT_TRUE(set.SetActive("2nd"));
        ASSERT_TRUE(set.SetActive("3rd"));
    }
    // The path goes through the process's own file: one move is written there and ReadCLPath loads
    // it, which leaves the process with a path that is not empty.
    void givePath()
    {
        TPMCLPath path;
        TPMCLPathElm move;
        move.AddPoint(0, 0, 0);
        move.AddPoint(1, 0, 0);
        path.AddElm(move);
        ASSERT_TRUE(path.WriteYCLFormat(process().GetYCLFileName().c_str()));
        ASSERT_TRUE(process().ReadCLPath());
    }
    /// The wizard is answered by touching at `touches` in turn, then finishing.
    void touchAt(const std::vector<TPMVec3D>& touches)
    {
        // The script runs later, when the page opens the wizard, so `touches` is copied into it. A
        // reference would point to an argument that no longer exists by then.
        env.files.scriptDialogs([this, touches](QDialog& shown) {
            // The cast to a reference throws if some other dialog is shown, so a wrong dialog
            // cannot pass as the wizard.
            auto& wizard = dynamic_cast<CTAVWorkSenseDlg&>(shown);
            ++wizards;
            wizard.OnBnClickedBtnNext(); // the tool is mounted
            for (const TPMVec3D& touch : touches) {
                probe.position = touch;
                wizard.OnBnClickedBtnNext();
            }
            wizard.OnBnClickedBtnNext(); // done
            return wizard.IsMeasured() ? static_cast<int>(gui::IDOK) : static_cast<int>(gui::IDCANCEL);
        });
    }
    /// Touches of a block on the table whose size comes out as `size` with the 6 mm tool.
    void touchBlock(const TPMVec3D& size)
    {
        // The order is base, top, right, left, front, back. For 50 x 40 x 20 the right touch is at
        // 59 and the left at 3, so 59 - 3 - 6 = 50; the back is at 44 and the front at -2, so 46 -
        // 6 = 40. The small changes in the other coordinates keep neighbouring touches apart,
        // since a touch without movement is refused.
        touchAt({{0, 0, 0}, {1, 0, size.z}, {3 + size.x + 6, 0, 1}, {3, 0, 2}, {2, -2, 3}, {2, -2 + size.y + 6, 4}});
    }

    // Declared first and therefore destroyed last, because the job and the trace file lie under
    // its directory. `document` and `host` must likewise stand before `set`, which is built from
    // their addresses.
    app::test::ProgramRig env;
    CTAVdbCuttingDB db;
    app::test::PanelDocument document;
    QStackedWidget host;
    CPanelSet set;
    CMainPP3* page = nullptr;
    Probe probe;
    int wizards = 0;
};

// The two choices differ only in the third value: 1 gives a block, 0 a cylinder.
const CMillingChoice kBlock{0, 1, 1, 0, 0, 0};
const CMillingChoice kCylinder{0, 1, 0, 0, 0, 0};

TEST_F(MeasureTest, TableTouchesGiveTheStockSize)
{
    enter(kBlock);
    // Base 0, top 20, right 105, left 3, front -2, back 62 with a 6 mm tool.
    touchAt({{0, 0, 0}, {0, 0, 20}, {105, 0, 20}, {3, 0, 20}, {3, -2, 20}, {3, 62, 20}});
    page->OnBnClickedGetSize();
    ASSERT_EQ(wizards, 1);
    EXPECT_TRUE(env.texts().empty());
    const TPMVec3D size = stock().GetWorkSize();
    // 105 - 3 leaves 102 between the tool centres, less the 6 mm tool gives 96. Across Y it is 62
    // + 2 - 6 = 58, and the height is top minus base, 20 - 0.
    EXPECT_DOUBLE_EQ(size.x, 96.0);
    EXPECT_DOUBLE_EQ(size.y, 58.0);
    EXPECT_DOUBLE_EQ(size.z, 20.0);
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_TRUE(page->IsEntered(axis)) << axis;
    EXPECT_EQ(gui::control<QLineEdit>(page, CMainPP3::kIdSizeX)->text().toStdString(), "96.00");
    EXPECT_TRUE(document.IsModified());
    EXPECT_EQ(probe.origins, 0) << "no origin is set without a rotary unit";
}

TEST_F(MeasureTest, ATouchWithoutMovingOrWithoutAnswerDoesNotCount)
{
    enter(kBlock);
    // The wizard is driven directly here, without the page, so that its step can be read after
    // each press.
    CTAVWorkSenseDlg wizard(&document);
    wizard.m_nMode = CTAVWorkSenseDlg::kTable;
    ASSERT_TRUE(wizard.OnInitDialog());
    wizard.OnBnClickedBtnNext();
    probe.position = {1, 2, 3};
    wizard.OnBnClickedBtnNext();
    EXPECT_EQ(wizard.Step(), 2);
    // The position is still that of the touch before, so the step stays at 2 and a message
    // appears.
    wizard.OnBnClickedBtnNext();
    EXPECT_EQ(wizard.Step(), 2);
    ASSERT_EQ(env.texts().size(), 1U);
    EXPECT_EQ(env.texts()[0], "未設定です。");
    // A machine that stops answering: the touch is not taken.
    probe.connect = 1;
    // The tool has moved this time, which leaves the missing answer as the only ground for
    // refusal.
    probe.position = {4, 5, 6};
    wizard.OnBnClickedBtnNext();
    EXPECT_EQ(wizard.Step(), 2);
    EXPECT_EQ(env.texts().back(), "切削機から応答がありません。\n切削機の電源をオンにしてください。");
}

TEST_F(MeasureTest, OnlyAZChangeClearsThePaths)
{
    struct Case {
        const char* name;
        TPMVec3D measured;
        bool pathsKept;
    };
    const Case cases[] = {
        {"a thousandth longer", {50.001, 40, 20}, true},
        {"a hundredth higher", {50, 40, 20.01}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A complete stock whose paths were created.
        enter(kBlock);
        stock().SetWorkSize(TPMVec3D(50, 40, 20));
        // The stock was set behind the page's back, so the page is told by hand that paths may be
        // created.
        page->EnableCreate(true);
        givePath();
        touchBlock(c.measured);
        page->OnBnClickedGetSize();
        // Compared with a tolerance because the size comes from sums and differences such as 3 +
        // 50.001 + 6 - 3 - 6, which need not be exact in floating point.
        EXPECT_NEAR(stock().GetWorkSize().x, c.measured.x, 1e-9);
        EXPECT_NEAR(stock().GetWorkSize().z, c.measured.z, 1e-9);
        EXPECT_EQ(process().GetCLPath() != nullptr && !process().GetCLPath()->IsEmpty(), c.pathsKept);
    }
}

TEST_F(MeasureTest, CylinderBelowItsMinimumIsRefused)
{
    // The setting and the probe must both have the rotary unit, otherwise the page refuses before
    // the wizard opens.
    machine().rotation_id = 2;
    probe.rotary = true;
    enter(kCylinder);
    stock().SetWorkLength(70.0);
    stock().SetWorkRadius(15.0);
    stock().SetMinLength(50.0);
    stock().SetMinDiam(25.0);
    // Right end at x 60 + 3 past the reference; top at 4 above the axis: diameter 8.
    double stroke[3];
    // The right end is measured from this reference, so the touch is built on it and the expected
    // length of 60 does not depend on its value.
    double reference = 0.0;
    (void)env.host.settings.GetTableStroke(0, 2, 0, stroke, reference);
    touchAt({{0, 0, 4}, {reference + 60.0 + 3.0, 0, 4}});
    page->OnBnClickedGetSize();
    ASSERT_EQ(env.texts().size(), 1U);
    EXPECT_EQ(env.texts()[0], "X: 60.000, Φ(&D):8.000\n\n" + LoadString(42924));
    // The length of 60 would pass the minimum of 50, but the diameter of 8 is below 25. The
    // refusal is for the whole measurement: the length is not taken over either.
    EXPECT_EQ(stock().GetWorkLength(), 70.0);
    EXPECT_EQ(stock().GetWorkRadius(), 15.0);
    EXPECT_EQ(probe.origins, 0);
}

TEST_F(MeasureTest, MountedOptionsMustMatchTheSettings)
{
    enter(kBlock);
    // Touches are ready although none should be used: `wizards` staying 0 then proves that the
    // wizard was never opened.
    touchBlock({50, 40, 20});
    probe.rotary = true; // the machine carries a rotary unit the settings lack
    page->OnBnClickedGetSize();
    EXPECT_EQ(wizards, 0);
    ASSERT_EQ(env.texts().size(), 1U);
    EXPECT_EQ(env.texts()[0], "接続先の切削機のオプション構成が設定内容と異なります。\n[環境設定]ダイアログの[切削機]"
                              "タブの設定内容をご確認してください。");
    // Nobody answering and no menu extension: refused before the wizard too.
    probe.rotary = false;
    // The options match again, so only the silent machine can be the cause of this message.
    probe.connect = -1;
    page->OnBnClickedGetSize();
    EXPECT_EQ(wizards, 0);
    EXPECT_EQ(env.texts().back(), "切削機から応答がありません。\n切削機の電源をオンにしてください。");
}

TEST_F(MeasureTest, WithARotaryUnitTheRightEndBecomesTheOrigin)
{
    machine().rotation_id = 2;
    probe.rotary = true;
    enter(kBlock);
    // Starts away from zero so that the reset of the centre can be seen below.
    stock().SetWorkCenter(TPMVec3D(5, 5, 5));
    double stroke[3];
    double reference = 0.0;
    (void)env.host.settings.GetTableStroke(0, 2, 0, stroke, reference);
    // Top 10 above the axis, right end 80 + 3 past the reference, front and back 40 apart.
    touchAt({{0, 0, 10}, {reference + 80.0 + 3.0, 0, 10}, {0, -23, 10}, {0, 23, 10}});
    page->OnBnClickedGetSize();
    // The streamed text is evaluated only when the assertion fails, so front() is not called on an
    // empty list.
    ASSERT_TRUE(env.texts().empty()) << env.texts().front();
    const TPMVec3D size = stock().GetWorkSize();
    EXPECT_DOUBLE_EQ(size.x, 80.0);
    // The front and back touches are 46 apart, less the 6 mm tool is 40. The height is twice the
    // 10 above the axis.
    EXPECT_DOUBLE_EQ(size.y, 40.0);
    EXPECT_DOUBLE_EQ(size.z, 20.0);
    EXPECT_EQ(stock().GetWorkCenter().x, 0.0);
    EXPECT_EQ(stock().GetWorkCenter().z, 0.0);
    ASSERT_EQ(probe.origins, 1);
    EXPECT_TRUE(probe.tracedFirst);
    // The origin is the end face itself, 3 mm short of where the tool centre stood when it
    // touched.
    EXPECT_DOUBLE_EQ(probe.origin.x, reference + 80.0);
    EXPECT_EQ(probe.origin.y, 0.0);
}

} // namespace
