// The pages of the workflow panel shown one at a time in the panel host's stacked widget: the
// active page must let go before another is shown, and sub-panels slide in over their step.
#pragma once

#include <QStackedWidget>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CCarvonaDoc;
class CMainPP3DTreeCtrl;
class CPanelPage;
class TAVProcess;

class CPanelSet {
public:
    /// How the last page change showed the new page.
    enum class Transition { None, Plain, Enter, Leave };
    /// The slide's length.
    static constexpr int kSlideMs = 200;
    /// Pick modes the document gets when a sub-panel is entered or left.
    static constexpr std::int32_t kPickModeSubPanel = 7;
    static constexpr std::int32_t kPickModeNone = 0;

    /// `owner` hosts the pages; `document` is handed to each page.
    CPanelSet(QStackedWidget* owner, CCarvonaDoc* document);
    virtual ~CPanelSet() = default;
    CPanelSet(const CPanelSet&) = delete;
    CPanelSet& operator=(const CPanelSet&) = delete;

    /// Places `page` in the owner under `name` and initialises it; a second page under a name
    /// replaces the first in the map. True.
    virtual bool AddPage(const std::string& name, CPanelPage* page);
    /// Leaves the active page (false, nothing changed, when it refuses) and shows `name`; an
    /// unknown name or the active page is a success that changes nothing.
    virtual bool SetActive(const std::string& name);
    /// SetActive for a step button: leaving the active page can take away the step (a leave
    /// that deletes the tool paths leaves the 4th and 5th steps out of reach); a step out of
    /// reach once the page was left is not shown, and the page that was left is shown again
    /// (false).
    bool SetActiveStep(const std::string& name);
    /// The active page's step buttons; 0.
    virtual std::int32_t UpdateStepButtons();
    /// Every page updates itself, in the order they were added; without `reset` the cylinder
    /// flag follows the job's stock first.
    void UpdateAllPages(bool reset);
    /// Every page hears that the process list was rebuilt, in the order they were added.
    void NotifyProcessListChanged();

    [[nodiscard]] CPanelPage* GetPage(const std::string& name) const;
    [[nodiscard]] CPanelPage* GetActivePage() const { return m_pActive; }
    /// The name of the active page, empty when none.
    [[nodiscard]] std::string GetActiveName() const;
    [[nodiscard]] CCarvonaDoc* GetDocument() const { return m_pDocument; }

    /// The current process item and sub-item of the process tree (null clears).
    void SetCurrentItem(void* item) { m_pCurrentItem = item; }
    void SetCurrentSubItem(void* item) { m_pCurrentSubItem = item; }
    [[nodiscard]] void* GetCurrentItem() const { return m_pCurrentItem; }
    [[nodiscard]] void* GetCurrentSubItem() const { return m_pCurrentSubItem; }
    /// Both items set and the same.
    [[nodiscard]] bool IsProcessItemCurrent() const
    {
        return m_pCurrentItem != nullptr && m_pCurrentItem == m_pCurrentSubItem;
    }
    /// The process of the current item (the item a switch goes to), or null.
    [[nodiscard]] TAVProcess* GetCurrentProcess() const;
    /// The process of the sub-item (the item being left) when one is set, else that of the
    /// current item, else null.
    [[nodiscard]] TAVProcess* GetCurrentItemData() const;
    /// The process tree of the "Detail" panel, registered by the panel; may be null.
    void SetProcessTree(CMainPP3DTreeCtrl* tree) { m_pTree = tree; }
    /// Redraws the label of the sub-item in the tree (nothing without tree or sub-item).
    void RefreshCurrentSubItem(int how);
    /// Redraws the tree item of kind `*kind` of `process` (nothing for a null process).
    void RefreshSubItem(TAVProcess* process, const int* kind);

    /// True when the job's stock is a cylinder.
    [[nodiscard]] bool IsCylinderStock() const { return m_bCylinderStock; }
    void SetCylinderStock(bool cylinder) { m_bCylinderStock = cylinder; }

    [[nodiscard]] Transition LastTransition() const { return m_lastTransition; }
    /// Slides run as animations (off in tests: the page is placed at once).
    static void SetAnimationEnabled(bool enabled);

private:
    bool activate(const std::string& name, bool onlyReachable);
    /// Whether the step page `name` is within the document's reachable steps; other pages are.
    [[nodiscard]] bool isReachable(const std::string& name) const;
    void slideIn(CPanelPage* page, Transition transition);

    QStackedWidget* m_pOwner;
    CCarvonaDoc* m_pDocument;
    /// Pages in the order they were added.
    std::vector<std::pair<std::string, CPanelPage*>> m_pages;
    CPanelPage* m_pActive = nullptr;
    void* m_pCurrentItem = nullptr;
    void* m_pCurrentSubItem = nullptr;
    CMainPP3DTreeCtrl* m_pTree = nullptr;
    bool m_bCylinderStock = false;
    Transition m_lastTransition = Transition::None;
};
