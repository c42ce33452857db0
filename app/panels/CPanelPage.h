// The pages of the workflow panel and the page operations the panel host calls. Until the step
// pages are built they are empty pages with their names; each override point is here so that
// the host's routing is complete and tests can record what reaches the pages.
#pragma once

#include "app/gui/Page.h"

#include "math/TPMVec3D.h"

#include <QPoint>

#include <cstdint>

class CCarvonaDoc;

class CPanelPage : public gui::Page {
    Q_OBJECT
public:
    explicit CPanelPage(QWidget* parent = nullptr) : gui::Page(parent) {}

    /// Enables the step buttons below the document's reachable step; the page's result.
    virtual std::int32_t UpdateStepButtons() { return 0; }
    virtual void OnViewLButtonDown(const TPMVec3D& point, const QPoint& window) { (void)point, (void)window; }
    virtual void OnViewMouseMove(const TPMVec3D& point, const QPoint& window) { (void)point, (void)window; }
    virtual void OnViewLButtonUp(const TPMVec3D& point, const QPoint& window) { (void)point, (void)window; }
    virtual void OnCuttingDBChanged() {}
    virtual void OnJobReset() {}

    /// The page's ready flag, set and cleared by the panel host.
    bool m_bCommitted = false;
    CCarvonaDoc* m_pDocument = nullptr;
};

/// "1st": the model.
class CMainPP1 : public CPanelPage {
    Q_OBJECT
public:
    using CPanelPage::CPanelPage;
    /// Refreshes the unit labels and the model size.
    virtual void RefreshSizes() {}
};

/// "2nd": the workflow choices.
class CMainPP2 : public CPanelPage {
    Q_OBJECT
public:
    using CPanelPage::CPanelPage;
    /// Confirms changed choices; false when the user keeps the old ones.
    virtual bool CommitChoices() { return true; }
};

/// "Support" and "Center": the support bars and the centre of a two-sided job.
class CMainPP2D_1 : public CPanelPage {
    Q_OBJECT
public:
    using CPanelPage::CPanelPage;
};

class CMainPP2D_2 : public CPanelPage {
    Q_OBJECT
public:
    using CPanelPage::CPanelPage;
};

/// "3rd": the stock.
class CMainPP3 : public CPanelPage {
    Q_OBJECT
public:
    using CPanelPage::CPanelPage;
    /// The job was reset: placement values back to their start.
    void OnJobReset() override {}
    /// Writes the stock values into the job.
    virtual void CommitStockValues() {}
};

/// "Detail": the process tree and its detail pages.
class CMainPP3D : public CPanelPage {
    Q_OBJECT
public:
    using CPanelPage::CPanelPage;
    /// The detail page shown, or null.
    [[nodiscard]] virtual gui::Page* GetActiveDetailPage() { return nullptr; }
    virtual void OnAddProcess() {}
    virtual void OnDeleteProcess() {}
};

/// "4th": the preview.
class CMainPP4 : public CPanelPage {
    Q_OBJECT
public:
    using CPanelPage::CPanelPage;
    virtual void StartPreview() {}
};

/// "5th": the output.
class CMainPP5 : public CPanelPage {
    Q_OBJECT
public:
    using CPanelPage::CPanelPage;
    virtual void OnBnClickedCut() {}
};
