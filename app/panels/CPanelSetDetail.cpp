// Showing the detail pages one at a time.
#include "app/panels/CPanelSetDetail.h"

#include "app/gui/ControlMap.h"
#include "app/panels/CPanelDetail.h"

#include <QWidget>

bool CPanelSetDetail::AddPage(const std::string& key, CPanelDetail* page)
{
    page->setParent(m_pParent);
    page->setObjectName(QString::fromStdString(key));
    page->hide();
    page->setEnabled(false);
    bool replaced = false;
    for (auto& [name, slot] : m_pages) {
        if (name == key) {
            slot = page;
            replaced = true;
        }
    }
    if (!replaced)
        m_pages.emplace_back(key, page);
    (void)page->OnInitDialog();
    return true;
}

QPoint CPanelSetDetail::PlaceInFrame(const QRect& frame, const QSize& page)
{
    const int slackX = frame.width() - page.width();
    const int slackY = frame.height() - page.height();
    return {frame.left() + slackX / 2, frame.top() + static_cast<int>(slackY * 0.75)};
}

bool CPanelSetDetail::SetActive(const std::string& key)
{
    CPanelDetail* next = GetPage(key);
    if (next == nullptr)
        return true;
    if (m_pActive != nullptr) {
        if (!m_pActive->OnKillActive())
            return false;
        m_pActive->setEnabled(false);
        m_pActive->hide();
    }
    m_pActive = next;
    // A page is sized when it is made, before it has its final fonts and pictures: it takes
    // the size its contents need now, so that nothing at its bottom is cut off.
    next->ensurePolished();
    next->resize(next->size().expandedTo(next->sizeHint()));
    if (const QWidget* frame = gui::control<QWidget>(m_pParent, kIdFrame)) {
        const QRect inParent(frame->mapTo(m_pParent, QPoint(0, 0)), frame->size());
        next->move(PlaceInFrame(inParent, next->size()));
    }
    next->setEnabled(true);
    next->show();
    next->raise();
    (void)next->OnSetActive();
    return true;
}

void CPanelSetDetail::OnViewLButtonDown(const TPMVec3D& point, const QPoint& window)
{
    if (m_pActive != nullptr)
        m_pActive->OnViewLButtonDown(point, window);
}

void CPanelSetDetail::OnViewLButtonUp(const TPMVec3D& point, const QPoint& window)
{
    if (m_pActive != nullptr)
        m_pActive->OnViewLButtonUp(point, window);
}

void CPanelSetDetail::OnViewMouseMove(const TPMVec3D& point, const QPoint& window)
{
    if (m_pActive != nullptr)
        m_pActive->OnViewMouseMove(point, window);
}

void CPanelSetDetail::OnCuttingDBChanged()
{
    if (m_pActive != nullptr)
        m_pActive->OnCuttingDBChanged();
}

CPanelDetail* CPanelSetDetail::GetPage(const std::string& key) const
{
    for (const auto& [name, page] : m_pages) {
        if (name == key)
            return page;
    }
    return nullptr;
}

std::string CPanelSetDetail::GetActiveKey() const
{
    for (const auto& [name, page] : m_pages) {
        if (page == m_pActive)
            return name;
    }
    return {};
}
