// Page switching in the panel column.
#include "app/panels/CPanelSet.h"

#include "app/panels/CMainPP3D.h"
#include "app/panels/CMainPP3DTreeCtrl.h"
#include "app/panels/CMainPP2D_1.h"
#include "app/panels/CMainPP2D_2.h"
#include "app/panels/CPanelPage.h"
#include "app/document/CCarvonaDoc.h"
#include "app/document/TraceLog.h"

#include "core/job/TAVFile.h"
#include "core/job/TAVMillingEnv.h"

#include <QPropertyAnimation>

namespace {

bool g_bAnimate = true;

// The sub-panels slide in over their step page.
bool isSubPanel(const CPanelPage* page)
{
    return dynamic_cast<const CMainPP3D*>(page) != nullptr || dynamic_cast<const CMainPP2D_1*>(page) != nullptr ||
           dynamic_cast<const CMainPP2D_2*>(page) != nullptr;
}

} // namespace

void CPanelSet::SetAnimationEnabled(bool enabled)
{
    g_bAnimate = enabled;
}

CPanelSet::CPanelSet(QStackedWidget* owner, CCarvonaDoc* document) : m_pOwner(owner), m_pDocument(document) { }

bool CPanelSet::AddPage(const std::string& name, CPanelPage* page)
{
    page->m_pPanelSet = this;
    page->m_pDocument = m_pDocument;
    page->setObjectName(QString::fromStdString(name));
    m_pOwner->addWidget(page);
    bool replaced = false;
    for (auto& [pageName, slot] : m_pages) {
        if (pageName == name) {
            slot = page;
            replaced = true;
        }
    }
    if (!replaced)
        m_pages.emplace_back(name, page);
    (void)page->OnInitDialog();
    return true;
}

bool CPanelSet::SetActive(const std::string& name)
{
    return activate(name, /*onlyReachable=*/false);
}

bool CPanelSet::SetActiveStep(const std::string& name)
{
    return activate(name, /*onlyReachable=*/true);
}

bool CPanelSet::isReachable(const std::string& name) const
{
    const auto& names = CPanelPage::kStepPageNames;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (name == names[i])
            return m_pDocument == nullptr || static_cast<std::int32_t>(i) < m_pDocument->GetStepIndex();
    }
    return true;
}

bool CPanelSet::activate(const std::string& name, bool onlyReachable)
{
    TraceLog("CPanelSet::SetActive", name.c_str());
    CPanelPage* next = GetPage(name);
    if (next == nullptr || next == m_pActive)
        return true;
    CPanelPage* old = m_pActive;
    Transition transition = Transition::Plain;
    if (old != nullptr) {
        if (!old->OnKillActive())
            return false;
        if (onlyReachable && !isReachable(name)) {
            (void)old->OnSetActive();
            return false;
        }
        old->setEnabled(false);
        if (isSubPanel(old))
            transition = Transition::Leave;
    }
    m_pActive = next;
    if (isSubPanel(next))
        transition = Transition::Enter;
    next->setEnabled(true);
    if (transition == Transition::Leave && m_pDocument != nullptr)
        m_pDocument->SetPickMode(kPickModeNone);
    else if (transition == Transition::Enter && m_pDocument != nullptr)
        m_pDocument->SetPickMode(kPickModeSubPanel);
    slideIn(next, transition);
    m_lastTransition = transition;
    (void)next->OnSetActive();
    return true;
}

void CPanelSet::slideIn(CPanelPage* page, Transition transition)
{
    m_pOwner->setCurrentWidget(page);
    if (transition == Transition::Plain || !g_bAnimate)
        return;
    // Entering a sub-panel it comes in from the right, leaving one the step page from the left.
    const int width = m_pOwner->width();
    const QPoint start(transition == Transition::Enter ? width : -width, 0);
    auto* slide = new QPropertyAnimation(page, "pos", page);
    slide->setDuration(kSlideMs);
    slide->setStartValue(start);
    slide->setEndValue(QPoint(0, 0));
    page->move(start);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

std::int32_t CPanelSet::UpdateStepButtons()
{
    if (m_pActive != nullptr)
        m_pActive->EnableStepButtons();
    return 0;
}

void CPanelSet::UpdateAllPages(bool reset)
{
    if (!reset && m_pDocument != nullptr && m_pDocument->GetTAVFile() != nullptr) {
        if (const TAVMillingEnv* env = m_pDocument->GetTAVFile()->GetMilling(); env != nullptr)
            m_bCylinderStock = env->EnqGetWorkShape() == 0;
    }
    for (auto& [name, page] : m_pages)
        page->UpdatePage(reset);
}

void CPanelSet::NotifyProcessListChanged()
{
    for (auto& [name, page] : m_pages)
        page->OnProcessListChanged();
}

CPanelPage* CPanelSet::GetPage(const std::string& name) const
{
    for (const auto& [pageName, page] : m_pages) {
        if (pageName == name)
            return page;
    }
    return nullptr;
}

std::string CPanelSet::GetActiveName() const
{
    for (const auto& [name, page] : m_pages) {
        if (page == m_pActive)
            return name;
    }
    return {};
}

TAVProcess* CPanelSet::GetCurrentProcess() const
{
    const auto* node = static_cast<const ProcessTreeNode*>(m_pCurrentItem);
    return node != nullptr ? node->process : nullptr;
}

TAVProcess* CPanelSet::GetCurrentItemData() const
{
    const auto* node =
        static_cast<const ProcessTreeNode*>(m_pCurrentSubItem != nullptr ? m_pCurrentSubItem : m_pCurrentItem);
    return node != nullptr ? node->process : nullptr;
}

void CPanelSet::RefreshCurrentSubItem(int how)
{
    (void)how;
    if (m_pTree != nullptr && m_pCurrentSubItem != nullptr)
        m_pTree->UpdateItem(static_cast<ProcessTreeNode*>(m_pCurrentSubItem), /*withProcessItem=*/false);
}

void CPanelSet::RefreshSubItem(TAVProcess* process, const int* kind)
{
    if (process == nullptr || kind == nullptr || m_pTree == nullptr)
        return;
    if (ProcessTreeNode* node = m_pTree->FindNode(process, kind))
        m_pTree->UpdateItem(node, /*withProcessItem=*/false);
}
