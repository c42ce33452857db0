// The settings dialogs' test bench: temporary hives, the application's settings registered as
// live settings, scripted boxes, a hand-driven clock, the wizard's machine-information library
// and a machine facade whose lists, probes and mounted units come from a script.
#pragma once

#include "app/gui/ScriptedServices.h"
#include "app/machines/CVLRMachine.h"
#include "app/settings/CMachineSearchPage.h"
#include "app/settings/CTSYPropSheet.h"
#include "app/settings/SettingsServices.h"
#include "app/document/tests/AppTestSupport.h"

#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace app::test {

/// What the fake facade answers.
struct MachineScript {
    /// RefreshList's result: -1 for "cannot list", else the supported list's size.
    bool listable = true;
    std::vector<CVLRMachineInfo> supported;
    std::vector<CVLRMachineInfo> connected;
    bool rotary = false;
    bool atc = false;
    std::int32_t mounted = -1;
    std::int32_t table = -1;
    std::vector<std::string> connects;
};

class FakeMachine final : public CVLRMachine {
public:
    explicit FakeMachine(MachineScript& script) : m_script(script) { }
    int RefreshList(std::vector<CVLRMachineInfo>& list) override
    {
        list = m_script.supported;
        return m_script.listable ? static_cast<int>(list.size()) : -1;
    }
    int EnumInstalled(std::vector<CVLRMachineInfo>& list) override
    {
        if (!m_script.listable)
            return -1;
        list.insert(list.end(), m_script.connected.begin(), m_script.connected.end());
        return static_cast<int>(m_script.connected.size());
    }
    std::int32_t Connect(const std::string& model) override
    {
        m_script.connects.push_back(model);
        return 0;
    }
    bool HasRotaryAxisUnit() override { return m_script.rotary; }
    bool HasATC() override { return m_script.atc; }
    bool GetMountedClamp(std::int32_t& id) override
    {
        id = m_script.mounted;
        return m_script.mounted >= 0;
    }
    std::int32_t GetTableId(std::int32_t machineId) override
    {
        const std::int32_t listed = CVLRMachine::GetTableId(machineId);
        return listed >= 0 ? listed : m_script.table;
    }

private:
    MachineScript& m_script;
};

inline CVLRMachineInfo machineInfo(std::int32_t id, const std::string& model, const std::string& printer)
{
    return {id, model + " (" + printer + ")", model, "Velmor " + model, printer};
}

class SettingsDialogTest : public testing::Test {
protected:
    SettingsDialogTest()
    {
        CUserSettings::SetMachineInfoLibraryName("CarvonaWizardMachineInfo.dll");
        CVLRMachine::SetFactory([this] { return std::make_unique<FakeMachine>(script); });
        services.live = &host.settings;
        services.commit = [this](const CUserSettings& settings) {
            ++commits;
            host.settings = settings;
            return host.settings.Save();
        };
        services.reloadDb = [this] {
            ++reloads;
            return true;
        };
        services.showMachinePane = [this] { ++panes; };
        services.messages = &messages;
        services.clock = &clock;
    }
    ~SettingsDialogTest() override
    {
        CVLRMachine::SetFactory({});
        CUserSettings::SetMachineInfoLibraryName("TAVext.dll");
    }

    /// Runs the clip and the search of the active search page to their end.
    /// Ticks the search page until done() holds. The search itself runs on a thread of its own,
    /// so the wait is bounded by the wall clock (generous, for loaded and sanitized builds), not
    /// by a count of ticks.
    template <typename Done> static void tickUntil(CMachineSearchPage& page, Done done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            page.Tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    void finishSearch(CTSYPropSheet& sheet)
    {
        auto* page = dynamic_cast<CMachineSearchPage*>(sheet.GetActivePage());
        ASSERT_NE(page, nullptr);
        clock.advance(std::chrono::milliseconds(CMachineSearchPage::kClipFrames * CMachineSearchPage::kFrameMs));
        tickUntil(*page, [&] { return sheet.GetActivePage() != page; });
        ASSERT_NE(sheet.GetActivePage(), page) << "the search never ended";
    }

    [[nodiscard]] std::vector<std::string> shownTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& box : messages.shown())
            texts.push_back(box.text.toStdString());
        return texts;
    }

    TempHives hives;
    TestSettingsHost host;
    MachineScript script;
    gui::ScriptedMessageService messages;
    platform::ManualClock clock;
    SettingsServices services;
    int commits = 0;
    int reloads = 0;
    int panes = 0;
};

} // namespace app::test
