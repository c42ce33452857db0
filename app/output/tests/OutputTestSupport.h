// A driver for the output tests: scripted status words, every send recorded, sends that can be
// refused or held until the job is cancelled.
#pragma once

#include "app/document/tests/ScriptedProgram.h"
#include "app/gui/ControlMap.h"
#include "app/gui/ScriptedServices.h"
#include "app/machines/CTAVMachine.h"
#include "app/machines/CCuttingProgressDlg.h"

#include <QProgressBar>

#include <condition_variable>
#include <deque>
#include <functional>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace output::test {

/// The running program as the output side meets it: scripted boxes and choosers, and the machine
/// drivers made while it lasts keeping the windows alive in their waits, as in the program.
class ScriptedOutputProgram {
public:
    ScriptedOutputProgram(gui::ScriptedMessageService& messages, gui::ScriptedFileService& files) :
        m_program(messages, files)
    {
        CTAVMachine::SetDefaultPump(CTAVMachine::UiThreadPump());
    }
    ~ScriptedOutputProgram() { CTAVMachine::SetDefaultPump({}); }
    ScriptedOutputProgram(const ScriptedOutputProgram&) = delete;
    ScriptedOutputProgram& operator=(const ScriptedOutputProgram&) = delete;

private:
    app::test::ScriptedProgram m_program;
};

inline void writeBytes(const std::filesystem::path& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary) << bytes;
}

/// A hook for the sending dialog: records each new bar position and presses Cancel once when
/// `cancelWhen` (if set) says so for the position shown.
inline std::function<void(CCuttingProgressDlg&)> watchDialog(std::vector<int>& positions,
                                                             std::function<bool(int)>& cancelWhen)
{
    return [&positions, &cancelWhen](CCuttingProgressDlg& dialog) {
        dialog.m_pumpHook = [&positions, &cancelWhen](CCuttingProgressDlg& shown) {
            const int value = gui::control<QProgressBar>(&shown, CCuttingProgressDlg::kIdBar)->value();
            if (positions.empty() || positions.back() != value)
                positions.push_back(value);
            if (cancelWhen && cancelWhen(value)) {
                cancelWhen = {};
                shown.RequestCancel();
            }
        };
    };
}

class ScriptedDriver : public CTAVMachine {
public:
    enum Status { kReady = 2, kBusy = 3, kError = 4, kStopped = 5, kUnreadable = -1 };

    explicit ScriptedDriver(std::int32_t kind) { m_nKind = kind; }

    int IsReady(int status) override { return status == kReady ? 1 : 0; }
    int IsBusy(int status) override { return status == kBusy ? 1 : 0; }
    int IsError(int status) override { return status == kError ? 1 : 0; }
    int IsStopped(int status) override { return status == kStopped ? 1 : 0; }
    int IsNCCodeMode() override { return ncCode ? 1 : 0; }

    /// The next status words, in order; the last one stays.
    void script(std::initializer_list<int> words)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_statuses.assign(words);
    }
    int GetStatus(int* status) override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        const int word = m_statuses.empty() ? kReady : m_statuses.front();
        if (m_statuses.size() > 1)
            m_statuses.pop_front();
        if (word == kUnreadable)
            return 0;
        *status = word;
        return 1;
    }
    int SendText(const char* text) override { return take(text); }
    int SendBytes(const void* data, int length) override
    {
        return take(std::string(static_cast<const char*>(data), static_cast<std::size_t>(length)));
    }
    int CancelJob() override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        ++m_cancels;
        m_released.notify_all();
        return 1;
    }
    int Close() override
    {
        ++closes;
        return CTAVMachine::Close();
    }

    std::vector<std::string> sends()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_sends;
    }
    int cancels()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_cancels;
    }
    /// Lets a held send go on.
    void release()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_holdUntilCancel = false;
        m_released.notify_all();
    }

    /// The send of this number (1-based) is refused.
    int refuseSend = 0;
    /// Sends are held until the job is cancelled (or released).
    bool holdUntilCancel = false;
    /// Sends are held until release(), cancel or not.
    bool holdUntilReleased = false;
    bool ncCode = false;
    int closes = 0;

private:
    int take(std::string bytes)
    {
        std::unique_lock<std::mutex> hold(m_lock);
        m_sends.push_back(std::move(bytes));
        if (holdUntilReleased) {
            m_holdUntilCancel = true;
            m_released.wait(hold, [this] { return !m_holdUntilCancel; });
        } else if (holdUntilCancel) {
            m_released.wait(hold, [this] { return m_cancels > 0; });
        }
        return static_cast<int>(m_sends.size()) == refuseSend ? 0 : 1;
    }

    std::mutex m_lock;
    std::condition_variable m_released;
    std::deque<int> m_statuses{kReady};
    std::vector<std::string> m_sends;
    int m_cancels = 0;
    bool m_holdUntilCancel = false;
};

} // namespace output::test
