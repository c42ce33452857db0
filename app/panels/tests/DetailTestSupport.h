// The Detail panel headless in a panel set with "3rd" beside it, over a job with the block model,
// with scripted boxes: what the detail tests share.
#pragma once

#include "app/gui/ControlMap.h"
#include "app/panels/CMainPP3.h"
#include "app/panels/CMainPP3D.h"
#include "app/panels/CMainPP3DTreeCtrl.h"
#include "app/panels/CPanelDetail.h"
#include "app/panels/CPanelSet.h"
#include "app/panels/CPanelSetDetail.h"
#include "app/document/tests/JobTestSupport.h"

#include "core/job/TAVProcess.h"
#include "core/job/TAVProject.h"
#include "core/model/TAVWorkModel.h"
#include "math/TPMCLPath.h"

#include <QApplication>
#include <QStackedWidget>

#include <gtest/gtest.h>

namespace app::test {

/// The step page the panel goes back to, without the stock page's own checks and messages.
class StepPage : public CPanelPage {
public:
    StepPage() : CPanelPage(nullptr, /*stepButtons=*/true) { }
};

class DetailTest : public testing::Test {
protected:
    DetailTest() : set(&host, &document)
    {
        CPanelSet::SetAnimationEnabled(false);
        env.host.database = &db;
        CTAVdbMaterial wax;
        wax.m_strName = "Wax";
        (void)db.AddMaterial(wax);
        material = wax.m_uuid;
        machine().machine_id = 1;
        machine().tool_limit = 10.0;
        (void)addTool(db, material, "flat 3.0", 0, 3.0);
        document.makeModelJob(env.hives.root());
        document.GetTAVFile()->GetMilling()->SetCuttingMaterial(material);
        (void)set.AddPage("3rd", new StepPage);
        (void)set.AddPage("Detail", panel = new CMainPP3D);
        host.resize(330, 900);
        host.show();
    }
    ~DetailTest() override
    {
        (void)set.SetActive("3rd");
        CPanelSet::SetAnimationEnabled(true);
    }

    CMachineConfig& machine() { return env.host.settings.machine; }
    TAVProject& project() { return *document.GetTAVFile()->GetTAVProject(); }
    /// A process of `mode` named `name` appended to the job (on the rotary axis when asked).
    TAVProcess* addProcess(const std::string& name, int mode, bool rotary = false)
    {
        auto* process = new TAVProcess();
        process->SetProcessName(name);
        process->SetCutMode(static_cast<TAVProcess::TAVPRO_CUTMODE>(mode));
        if (rotary)
            process->Set4AxisMode();
        project().Append(process);
        return process;
    }
    /// Gives `process` a calculated path of one move.
    void givePath(TAVProcess* process, const std::string& file)
    {
        TPMCLPath path;
        TPMCLPathElm move;
        move.AddPoint(0, 0, 0);
        move.AddPoint(1, 0, 0);
        path.AddElm(move);
        const std::string name = (env.hives.root() / file).string();
        ASSERT_TRUE(path.WriteYCLFormat(name.c_str()));
        process->SetYCLFileName(name);
        ASSERT_TRUE(process->ReadCLPath());
        ASSERT_NE(process->GetCLPath(), nullptr);
    }
    /// A stock 60 mm long in X, centred on the model (X -10 to 10), held by a 10 mm clamp at
    /// each end: the cutter may go from X -20 to 20 (less the clamp's own 0.001 of clearance).
    void clampedStock()
    {
        TAVWorkModel* stock = document.GetTAVFile()->GetWorkModel();
        ASSERT_NE(stock, nullptr);
        stock->SetWorkSize(TPMVec3D(60.0, 40.0, 10.0));
        stock->SetWorkLength(60.0);
        stock->SetWorkRadius(15.0);
        stock->SetIsClamp(true);
        stock->SetWorkClampType(TAVWorkModel::TAV_CLAMP_BOTH);
        stock->SetClampLength(10.0);
    }
    /// Enters the panel from "3rd".
    void enter()
    {
        ASSERT_TRUE(set.SetActive("3rd"));
        ASSERT_TRUE(set.SetActive("Detail"));
    }
    CMainPP3DTreeCtrl& tree() { return *panel->GetTree(); }
    CPanelSetDetail& details() { return *panel->GetDetailSet(); }
    std::string shownKey() { return details().GetActiveKey(); }
    ProcessTreeNode* node(TAVProcess* process, int kind) { return tree().FindNode(process, &kind); }
    /// Selects the item of `process` and `kind` as the program does.
    void select(TAVProcess* process, int kind)
    {
        ProcessTreeNode* found = node(process, kind);
        ASSERT_NE(found, nullptr);
        tree().setCurrentItem(found->item);
    }
    template <typename T> T* page(const std::string& key) { return dynamic_cast<T*>(details().GetPage(key)); }
    template <typename T> T* control(QWidget* root, int id) { return gui::control<T>(root, id); }
    bool applyEnabled() { return gui::control<QWidget>(panel, CMainPP3D::kIdApply)->isEnabled(); }
    void clickApply() { panel->OnApplyButton(); }

    ProgramRig env;
    CTAVdbCuttingDB db;
    platform::Guid material;
    PanelDocument document;
    QStackedWidget host;
    CPanelSet set;
    CMainPP3D* panel = nullptr;
};

} // namespace app::test
