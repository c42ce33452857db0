// The common search page of the wizard and the settings sheet: a short clip plays while, after
// 1500 ms, the machines are searched for on a worker thread; the page moves on once the clip has
// stopped and the search is done, whichever comes last.
#pragma once

#include "app/settings/CTSYPropSheet.h"

#include <functional>
#include <future>

class QLabel;
class QTimer;
namespace platform {
class Clock;
}

class CMachineSearchPage : public CPropertyPage {
    Q_OBJECT
public:
    static constexpr int kClipFrames = 8;
    static constexpr int kFrameMs = 500;
    static constexpr int kSearchDelayMs = 1500;
    static constexpr int kClipWidth = 211;
    static constexpr int kClipHeight = 76;

    CMachineSearchPage(const QString& caption, platform::Clock* clock, QWidget* parent = nullptr);
    ~CMachineSearchPage() override;

    /// Moves the clip and the search on by the clock; the page's timer calls it.
    void Tick();
    [[nodiscard]] bool SearchDone() const { return m_bSearchDone; }
    [[nodiscard]] int ClipFrame() const { return m_frame; }
    /// Frame `index` of the clip: a probe sweeping from the computer to the machine.
    [[nodiscard]] static QImage ClipFrameImage(int index);

protected:
    /// Starts the clip and the timer.
    void StartSearch();
    /// Stops both without moving on.
    void StopSearch();
    /// The search itself, on the worker thread: it must not touch widgets. Returns a count.
    virtual int Search() = 0;
    /// On the UI thread, once the clip has stopped and the search is done.
    virtual void SearchFinished(int count) = 0;

    QLabel* m_pClip;

private:
    platform::Clock& clock() const;

    platform::Clock* m_pClock;
    QTimer* m_pTimer;
    std::chrono::steady_clock::time_point m_start;
    std::future<int> m_search;
    bool m_bRunning = false;
    bool m_bSearchStarted = false;
    bool m_bSearchDone = false;
    int m_nCount = 0;
    int m_frame = 0;
};
