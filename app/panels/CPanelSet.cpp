// Page switching in the panel column.
#include "app/panels/CPanelSet.h"

#include "app/panels/CPanelPage.h"
#include "app/shell/TraceLog.h"

CPanelSet::CPanelSet(QStackedWidget* owner, CCarvonaDoc* document) : m_pOwner(owner), m_pDocument(document) {}

void CPanelSet::AddPage(const std::string& name, CPanelPage* page)
{
    page->m_pDocument = m_pDocument;
    page->setObjectName(QString::fromStdString(name));
    m_pOwner->addWidget(page);
    m_pages[name] = page;
    (void)page->OnInitDialog();
}

bool CPanelSet::SetActive(const std::string& name)
{
    TraceLog("CPanelSet::SetActive", name.c_str());
    CPanelPage* next = GetPage(name);
    if (next == nullptr)
        return false;
    if (m_pActive != nullptr && !m_pActive->OnKillActive())
        return false;
    m_pActive = next;
    m_pOwner->setCurrentWidget(next);
    (void)next->OnSetActive();
    return true;
}

std::int32_t CPanelSet::UpdateStepButtons()
{
    return m_pActive != nullptr ? m_pActive->UpdateStepButtons() : 0;
}

void CPanelSet::UpdateAllPages(bool reset)
{
    for (auto& [name, page] : m_pages)
        page->UpdatePage(reset);
}

CPanelPage* CPanelSet::GetPage(const std::string& name) const
{
    const auto found = m_pages.find(name);
    return found != m_pages.end() ? found->second : nullptr;
}

std::string CPanelSet::GetActiveName() const
{
    for (const auto& [name, page] : m_pages) {
        if (page == m_pActive)
            return name;
    }
    return {};
}
