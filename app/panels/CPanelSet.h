// A named set of panel pages shown one at a time in the panel column: the active page must let
// go before another is shown.
#pragma once

#include <QStackedWidget>

#include <cstdint>
#include <map>
#include <string>

class CCarvonaDoc;
class CPanelPage;

class CPanelSet {
public:
    /// `owner` hosts the pages; `document` is handed to each page.
    CPanelSet(QStackedWidget* owner, CCarvonaDoc* document);

    /// Places `page` (without caption) in the owner under `name`.
    void AddPage(const std::string& name, CPanelPage* page);
    /// The active page must accept leaving, then `name` is shown and told so; false when the old
    /// page refuses or the name is unknown.
    bool SetActive(const std::string& name);
    /// The active page's step buttons; its result (0 without an active page).
    std::int32_t UpdateStepButtons();
    /// Every page updates itself.
    void UpdateAllPages(bool reset);
    [[nodiscard]] CPanelPage* GetPage(const std::string& name) const;
    [[nodiscard]] CPanelPage* GetActivePage() const { return m_pActive; }
    /// The name of the active page, empty when none.
    [[nodiscard]] std::string GetActiveName() const;
    /// The current process-tree sub-item (region, hole), or null.
    void SetCurrentSubItem(void* item) { m_pCurrentSubItem = item; }
    [[nodiscard]] void* GetCurrentSubItem() const { return m_pCurrentSubItem; }

private:
    QStackedWidget* m_pOwner;
    CCarvonaDoc* m_pDocument;
    std::map<std::string, CPanelPage*> m_pages;
    CPanelPage* m_pActive = nullptr;
    void* m_pCurrentSubItem = nullptr;
};
