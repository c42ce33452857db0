// What the quick-operation tests share: a job on a 60 x 40 stock with one process, a flat tool in
// the database, a machine that keeps what it was sent, and answers for the operations' dialogs.
#pragma once

#include "app/output/QuickOperations.h"

#include "app/gui/DialogResult.h"
#include "app/machines/CVLRMachine.h"
#include "app/output/COutputWizardPS.h"
#include "app/output/COutputWizardPages.h"
#include "app/output/CTAVCutFaceDlg1.h"
#include "app/output/tests/WizardTestJob.h"
#include "app/settings/CAtcMagazineDlg.h"
#include "app/document/tests/JobTestSupport.h"
#include "app/document/AppRoutines.h"
#include "app/resources/StringTable.h"

#include "core/job/TAVProject.h"
#include "core/model/TAVWorkModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace quick::test {

namespace fs = std::filesystem;

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// The absolute moves of a command file, in machine steps.
inline std::vector<std::array<long, 3>> absoluteMoves(const std::string& text)
{
    std::vector<std::array<long, 3>> moves;
    bool relative = false;
    std::stringstream in(text);
    std::string token;
    while (std::getline(in, token, ';')) {
        token.erase(0, token.find_first_not_of("\r\n"));
        if (token == "^PR" || token == "^PA")
            relative = token == "^PR";
        std::array<long, 3> p{};
        if (!relative && std::sscanf(token.c_str(), "Z%ld,%ld,%ld", &p[0], &p[1], &p[2]) == 3)
            moves.push_back(p);
    }
    return moves;
}

struct Extent {
    long minX = LONG_MAX, maxX = LONG_MIN, minY = LONG_MAX, maxY = LONG_MIN;
};
inline Extent extentOf(const std::string& text)
{
    Extent e;
    for (const auto& p : absoluteMoves(text)) {
        e.minX = std::min(e.minX, p[0]);
        e.maxX = std::max(e.maxX, p[0]);
        e.minY = std::min(e.minY, p[1]);
        e.maxY = std::max(e.maxY, p[1]);
    }
    return e;
}

struct Sent {
    std::vector<std::string> files;
    std::vector<std::string> titles;
    int connects = 0;
    std::int32_t connect = 0;
};

class RecordingMachine : public CVLRMachine {
public:
    explicit RecordingMachine(Sent& sent) : sent_(sent) { }
    std::int32_t Connect(const std::string&) override
    {
        ++sent_.connects;
        return sent_.connect;
    }
    bool OutputFile(std::string path, QWidget*, const std::string& title, const std::string&, int, int, int,
                    int) override
    {
        sent_.files.push_back(readFile(path));
        sent_.titles.push_back(title);
        return true;
    }
    bool OutputFileDirect(std::string path) override
    {
        sent_.files.push_back(readFile(path));
        return true;
    }
    bool CheckReadyForOutput() override { return sent_.connect == 0; }

private:
    Sent& sent_;
};

class QuickOperationsTest : public testing::Test {
protected:
    QuickOperationsTest()
    {
        CVLRMachine::SetFactory([this] { return std::make_unique<RecordingMachine>(sent); });
        env.host.database = &db;
        CTAVdbMaterial wax;
        wax.m_strName = "Wax";
        (void)db.AddMaterial(wax);
        material = wax.m_uuid;
        machine().machine_id = 7;
        machine().machine_name = "Maple";
        machine().machine_level = 3;
        machine().tool_limit = 10.0;
        machine().resolution = 0.01;
        machine().max_feed = 1000.0;
        machine().stroke[0] = 200.0;
        machine().stroke[1] = 150.0;
        machine().stroke[2] = 100.0;
        flat = app::test::addTool(db, material, "flat 3.0", 0, 3.0);
        TAVFile& job = document.makeModelJob(env.hives.root());
        job.GetWorkModel()->SetWorkSize(TPMVec3D(60, 40, 20));
        job.GetTAVProject()->Append(output::test::makeOutputProcess(job, "rough"));
    }
    ~QuickOperationsTest() override { CVLRMachine::SetFactory({}); }

    CMachineConfig& machine() { return env.host.settings.machine; }
    TAVdbToolInfo toolInfo(const platform::Guid& id) { return app::test::toolInfo(db, id); }
    /// A tool changer of 4 places; `tool` in place `place` (1-based) when above 0.
    void magazine(const platform::Guid& tool, int place)
    {
        machine().atc_id = 1;
        CAtcStock stock;
        stock.port = "P";
        stock.num_stock = 4;
        if (place > 0)
            (void)stock.SetSlot(place - 1, toolInfo(tool));
        env.host.settings.SetAtcStock(stock);
    }

    /// Answers the facing dialogs: 100 x 60, depth 0.5, the flat tool, origin `origin`, to a file
    /// when `toFile`. Records the start dialogs it saw.
    void answerFacing(int origin, bool toFile = false)
    {
        env.files.scriptDialogs([this, origin, toFile](QDialog& shown) {
            if (auto* parameters = dynamic_cast<CTAVCutFaceDlg1*>(&shown))
                return answerFacingParameters(*parameters);
            auto& start = dynamic_cast<CQuickStartDlg&>(shown);
            return answerStart(start, origin, toFile);
        });
    }
    static int answerFacingParameters(CTAVCutFaceDlg1& parameters)
    {
        parameters.m_pDepth->setText("0.5");
        parameters.m_pX->setText("100");
        parameters.m_pY->setText("60");
        parameters.accept();
        return parameters.result();
    }
    /// Answers the pin-hole dialogs: 2 holes 1 deep with the flat tool and the dialog's defaults.
    void answerHoles(int origin, bool toFile = false)
    {
        env.files.scriptDialogs([this, origin, toFile](QDialog& shown) {
            if (auto* holes = dynamic_cast<CTAVMakeHoleDlg*>(&shown)) {
                holes->m_pDepth->setText("1");
                holes->accept();
                return holes->result();
            }
            return answerStart(dynamic_cast<CQuickStartDlg&>(shown), origin, toFile);
        });
    }
    int answerStart(CQuickStartDlg& start, int origin, bool toFile)
    {
        starts.push_back({start.m_pText->text().toStdString(), start.m_pCentre->isEnabled(),
                          start.m_pCorner->isEnabled(), start.m_pCorner->isChecked()});
        if (origin >= 0)
            (origin == 1 ? start.m_pCorner : start.m_pCentre)->click();
        start.m_pToFile->setChecked(toFile);
        if (!start.m_pStart->isEnabled())
            return static_cast<int>(gui::IDCANCEL);
        start.m_pStart->click();
        return start.result();
    }

    struct StartSeen {
        std::string text;
        bool centreEnabled, cornerEnabled, cornerChecked;
    };

    app::test::ProgramRig env;
    CTAVdbCuttingDB db;
    platform::Guid material, flat;
    app::test::PanelDocument document;
    Sent sent;
    std::vector<StartSeen> starts;
};

} // namespace quick::test
