// Hint routing of the panel column.
#include "app/shell/CMainPanel.h"

#include "app/gui/ControlMap.h"
#include "app/panels/CMainPP1.h"
#include "app/panels/CMainPP2.h"
#include "app/panels/CMainPP3.h"
#include "app/panels/CMainPP3D.h"
#include "app/panels/CMainPP2D_1.h"
#include "app/panels/CMainPP2D_2.h"
#include "app/panels/CMainPP4.h"
#include "app/panels/CMainPP5.h"
#include "app/panels/CPanelPage.h"
#include "app/panels/CPanelSet.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>

#include <algorithm>
#include <iterator>

namespace {

constexpr const char* kPageNames[] = {"1st", "2nd", "Support", "Center", "3rd", "Detail", "4th", "5th"};
constexpr const char* kStepPages[] = {"1st", "2nd", "3rd", "4th", "5th"};
constexpr int kMinColumnWidth = 10;

CPanelPage* emptyPage(const std::string& name)
{
    if (name == "1st")
        return new CMainPP1;
    if (name == "2nd")
        return new CMainPP2;
    if (name == "Support")
        return new CMainPP2D_1;
    if (name == "Center")
        return new CMainPP2D_2;
    if (name == "3rd")
        return new CMainPP3;
    if (name == "Detail")
        return new CMainPP3D;
    if (name == "4th")
        return new CMainPP4;
    return new CMainPP5;
}

} // namespace

CMainPanel::CMainPanel(CCarvonaDoc* document, QWidget* parent) :
    QWidget(parent), m_pDocument(document), m_pPageHost(new QStackedWidget), m_pScroll(new QScrollArea(this))
{
    gui::setControlId(m_pPageHost, kPageHostId);
    m_pPageHost->setFixedWidth(kPageHostWidth);
    m_pScroll->setFrameShape(QFrame::NoFrame);
    m_pScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pScroll->setWidgetResizable(true);
    m_pScroll->setWidget(m_pPageHost);
    m_pScroll->viewport()->setAutoFillBackground(false);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(kMarginWidth / 2, 0, kMarginWidth / 2, 0);
    layout->addWidget(m_pScroll);
    connect(m_pPageHost, &QStackedWidget::currentChanged, this, [this] {
        fitToShownPage();
        fitColumn();
    });
    setMinimumWidth(kMinColumnWidth);
    if (m_pDocument != nullptr)
        m_pDocument->AddView(this);
}

CMainPanel::~CMainPanel()
{
    if (m_pDocument != nullptr)
        m_pDocument->RemoveView(this);
}

int CMainPanel::WantedWidth() const
{
    const bool scrolls = m_pPageHost->minimumSizeHint().height() > height();
    return m_pPageHost->width() + kMarginWidth + (scrolls ? m_pScroll->verticalScrollBar()->sizeHint().width() : 0);
}

void CMainPanel::fitToShownPage()
{
    // The stack is as tall as the page it shows, not as its tallest page: the others give up
    // their height while hidden.
    for (int index = 0; index < m_pPageHost->count(); ++index) {
        QWidget* page = m_pPageHost->widget(index);
        QSizePolicy policy = page->sizePolicy();
        policy.setVerticalPolicy(index == m_pPageHost->currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored);
        page->setSizePolicy(policy);
    }
    m_pPageHost->updateGeometry();
}

std::int32_t CMainPanel::OnInitialUpdate(const PageFactory& factory)
{
    m_pPanelSet = std::make_unique<CPanelSet>(m_pPageHost, m_pDocument);
    for (const char* name : kPageNames)
        m_pPanelSet->AddPage(name, factory ? factory(name) : emptyPage(name));
    // The column is as wide as its widest page needs at the interface font, so that no page's
    // texts are cut.
    m_pPageHost->setFixedWidth(std::max(kPageHostWidth, m_pPageHost->minimumSizeHint().width()));
    (void)m_pPanelSet->SetActive("1st");
    fitToShownPage();
    return m_pPanelSet->UpdateStepButtons();
}

CPanelPage* CMainPanel::GetActivePage() const
{
    return m_pPanelSet != nullptr ? m_pPanelSet->GetActivePage() : nullptr;
}

void CMainPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Not from inside the resize itself: a splitter move made while this resize is delivered
    // lands before the column's own layout has run, and before the window first shows it is
    // kept as a pending resize that never reaches the layout, leaving the scroll area at its
    // old width.
    QMetaObject::invokeMethod(this, &CMainPanel::fitColumn, Qt::QueuedConnection);
}

void CMainPanel::fitColumn()
{
    if (m_pSplitter == nullptr)
        return;
    const int wanted = WantedWidth();
    const int client = m_pSplitter->width();
    if (width() != wanted && client > wanted)
        m_pSplitter->setSizes({std::max(client - wanted, kMinColumnWidth), std::max(wanted, kMinColumnWidth)});
}

void CMainPanel::OnUpdate(int hint)
{
    if (m_pPanelSet == nullptr)
        return;
    CPanelSet& set = *m_pPanelSet;
    (void)set.UpdateStepButtons();
    const std::string active = set.GetActiveName();
    CPanelPage* page = set.GetActivePage();
    switch (hint) {
    case kHintNewJob:
    case kHintReload:
        set.UpdateAllPages(hint == kHintNewJob);
        (void)set.SetActive("1st");
        (void)set.UpdateStepButtons();
        break;
    case kHintJobReset: {
        set.GetPage("1st")->OnJobReset();
        const std::int32_t step = m_pDocument->m_nCurrentStep;
        (void)set.GetPage("2nd")->OnSetActive();
        m_pDocument->m_nCurrentStep = step;
        set.GetPage("3rd")->OnJobReset();
        break;
    }
    case kHintCommitPage:
        commitActivePage();
        break;
    case kHintSelectStepPage:
        selectStepPage();
        break;
    case kHintAddProcess:
        if (active == "Detail")
            static_cast<CMainPP3D*>(page)->OnAddProcess();
        break;
    case kHintDeleteProcess:
        if (active == "Detail")
            static_cast<CMainPP3D*>(page)->OnDeleteProcess();
        break;
    case kHintCuttingDBChanged:
        if (page != nullptr)
            page->OnCuttingDBChanged();
        break;
    case kHintCloseRequest:
        closeRequest();
        break;
    case kHintPageReady:
        if (page != nullptr)
            page->m_bCommitted = true;
        break;
    case kHintViewButtonDown:
    case kHintViewMouseMove:
    case kHintViewButtonUp:
        if (page == nullptr)
            break;
        if (hint == kHintViewButtonDown)
            page->OnViewLButtonDown(m_pDocument->m_vEventPoint, m_pDocument->m_EventWindowPoint);
        else if (hint == kHintViewMouseMove)
            page->OnViewMouseMove(m_pDocument->m_vEventPoint, m_pDocument->m_EventWindowPoint);
        else
            page->OnViewLButtonUp(m_pDocument->m_vEventPoint, m_pDocument->m_EventWindowPoint);
        break;
    case kHintRefreshActivePage:
        if (active == "1st")
            static_cast<CMainPP1*>(page)->RefreshSizes();
        else if (active == "3rd" || active == "5th")
            (void)page->OnSetActive();
        else if (active == "4th")
            static_cast<CMainPP4*>(page)->ShowEstimate(); // the machine or its magazine changed
        break;
    case kHintStartPreview:
        (void)set.SetActive("4th");
        if (set.GetActiveName() == "4th")
            static_cast<CMainPP4*>(set.GetActivePage())->StartPreview();
        break;
    case kHintStartCut:
        (void)set.SetActive("5th");
        if (set.GetActiveName() == "5th")
            static_cast<CMainPP5*>(set.GetActivePage())->OnBnClickedCut();
        break;
    default:
        break;
    }
}

void CMainPanel::commitActivePage()
{
    CPanelSet& set = *m_pPanelSet;
    const std::string active = set.GetActiveName();
    CPanelPage* page = set.GetActivePage();
    if (active == "1st" || active == "3rd" || active == "2nd") {
        const bool accepted = active == "2nd" ? static_cast<CMainPP2*>(page)->CommitChoices() : page->OnKillActive();
        if (!accepted) {
            m_pDocument->m_bCommitOk = false;
            return;
        }
        page->m_bCommitted = true;
    }
    static_cast<CMainPP3*>(set.GetPage("3rd"))->StoreModelOffset();
}

void CMainPanel::selectStepPage()
{
    CPanelSet& set = *m_pPanelSet;
    const std::int32_t index = m_pDocument->m_nStepPageToSelect;
    if (index < 0 || index >= static_cast<std::int32_t>(std::size(kStepPages)))
        return;
    if (set.GetActiveName() == "Detail") {
        gui::Page* detail = static_cast<CMainPP3D*>(set.GetActivePage())->GetActiveDetailPage();
        if (detail != nullptr && !detail->OnKillActive()) {
            m_pDocument->m_bPageSwitched = false;
            return;
        }
    }
    m_pDocument->m_bPageSwitched = set.SetActive(kStepPages[index]);
}

void CMainPanel::closeRequest()
{
    CPanelSet& set = *m_pPanelSet;
    const std::string active = set.GetActiveName();
    CPanelPage* page = set.GetActivePage();
    if (active == "Detail") {
        gui::Page* detail = static_cast<CMainPP3D*>(page)->GetActiveDetailPage();
        if (detail != nullptr) {
            set.SetCurrentSubItem(nullptr);
            if (!detail->OnKillActive()) {
                m_pDocument->m_bCloseAllowed = 0;
                return;
            }
            (void)set.SetActive("3rd");
            m_pDocument->m_bCloseAllowed = 1;
            return;
        }
    }
    if (active == "Support" || active == "Center") {
        m_pDocument->m_bCloseAllowed = set.SetActive("2nd") ? 1 : 0;
        return;
    }
    if (page != nullptr)
        page->m_bCommitted = false;
    m_pDocument->m_bCloseAllowed = 1;
}
