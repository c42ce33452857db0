// A document and panel pages that record what reaches them, for the shell's window tests.
#pragma once

#include "app/panels/CMainPP1.h"
#include "app/panels/CMainPP2.h"
#include "app/panels/CMainPP2D_1.h"
#include "app/panels/CMainPP2D_2.h"
#include "app/panels/CMainPP3.h"
#include "app/panels/CMainPP3D.h"
#include "app/panels/CMainPP4.h"
#include "app/panels/CMainPP5.h"
#include "app/panels/CPanelPage.h"
#include "app/document/CCarvonaDoc.h"

#include <map>
#include <string>
#include <vector>

namespace app::test {

/// A document with a model box of the test's choosing; OpenFile only records the paths.
class RecordingDocument : public CCarvonaDoc {
public:
    // Nothing is read from disk and the answer is always true. Paths are kept in call order, and
    // opening the same path twice records it twice.
    bool OpenFile(const std::string& path) override
    {
        opened.push_back(path);
        return true;
    }
    [[nodiscard]] const std::vector<std::string>& OpenedFiles() const { return opened; }
    std::vector<std::string> opened;
    // While hasModel is false the caller's box is left untouched, so its contents mean something
    // only after a true result.
    bool GetModelBox(TPMBox3D& box) const override
    {
        if (!hasModel)
            return false;
        box = modelBox;
        return true;
    }
    bool hasModel = false;
    TPMBox3D modelBox;
};

/// What happened to the pages, by page name.
struct PageLog {
    // Pages sharing one log append here in call order, so a test can check the order between pages
    // as well as within one.
    std::vector<std::string> calls;
    void add(const std::string& page, const std::string& call) { calls.push_back(page + "." + call); }
    // Matches the whole entry, page name included: after add("2nd", "KillActive"),
    // count("2nd.KillActive") is 1 and count("KillActive") is 0.
    [[nodiscard]] int count(const std::string& entry) const
    {
        return static_cast<int>(std::count(calls.begin(), calls.end(), entry));
    }
};

/// A detail page whose leaving can be refused.
class RecordingDetailPage : public gui::Page {
public:
    bool OnKillActive() override { return allowLeave; }
    bool allowLeave = true;
};

// The overrides do not call Base's versions, so a page's own work in these handlers does not run;
// only the log entry and the answer remain.
template <typename Base> class Recording : public Base {
public:
    // The log is held by reference and must outlive the page.
    Recording(std::string name, PageLog& log) : name_(std::move(name)), log_(log) { }
    bool OnSetActive() override
    {
        log_.add(name_, "SetActive");
        return true;
    }
    bool OnKillActive() override
    {
        // Logged before the answer, so a refused leave is counted too.
        log_.add(name_, "KillActive");
        return allowLeave;
    }
    void OnJobReset() override { log_.add(name_, "JobReset"); }
    void OnCuttingDBChanged() override { log_.add(name_, "CuttingDBChanged"); }
    bool allowLeave = true;

protected:
    std::string name_;
    PageLog& log_;
};

class RecordingPP2 : public Recording<CMainPP2> {
public:
    using Recording::Recording;
    // Shares allowLeave with OnKillActive: setting it to false refuses both, and the log tells
    // which one was asked.
    bool CommitChoices() override
    {
        log_.add(name_, "CommitChoices");
        return allowLeave;
    }
};

class RecordingPP3 : public Recording<CMainPP3> {
public:
    using Recording::Recording;
    void OnJobReset() override { log_.add(name_, "JobReset"); }
    void StoreModelOffset() override { log_.add(name_, "StoreModelOffset"); }
};

class RecordingPP3D : public Recording<CMainPP3D> {
public:
    using Recording::Recording;
    // Leaves no log entry.
    gui::Page* GetActiveDetailPage() override { return detail; }
    void OnAddProcess() override { log_.add(name_, "AddProcess"); }
    void OnDeleteProcess() override { log_.add(name_, "DeleteProcess"); }
    // Not deleted here; whoever sets it keeps the page alive while it is in use.
    gui::Page* detail = nullptr;
};

class RecordingPP4 : public Recording<CMainPP4> {
public:
    using Recording::Recording;
    void StartPreview() override { log_.add(name_, "StartPreview"); }
};

class RecordingPP5 : public Recording<CMainPP5> {
public:
    using Recording::Recording;
    // The entry is shorter than the method's name: look for "5th.Cut".
    void OnBnClickedCut() override { log_.add(name_, "Cut"); }
};

/// The page factory of the panel: recording pages of every kind.
inline CPanelPage* makeRecordingPage(const std::string& name, PageLog& log)
{
    if (name == "2nd")
        return new RecordingPP2(name, log);
    if (name == "3rd")
        return new RecordingPP3(name, log);
    if (name == "Detail")
        return new RecordingPP3D(name, log);
    if (name == "4th")
        return new RecordingPP4(name, log);
    if (name == "5th")
        return new RecordingPP5(name, log);
    if (name == "1st")
        return new Recording<CMainPP1>(name, log);
    if (name == "Support")
        return new Recording<CMainPP2D_1>(name, log);
    // Any other name, even a misspelt one, ends here instead of giving null, and its calls are
    // logged under the name as passed.
    return new Recording<CMainPP2D_2>(name, log);
}

} // namespace app::test
