// Help links.
#include "app/controls/CStaticLink.h"

#include "app/resources/ControlPictures.h"
#include "app/controls/SystemColors.h"
#include "app/document/HelpViewer.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr std::uint32_t kVisitedColor = 0x8B1A55; // purple
constexpr std::uint32_t kLinkColor = 0xFF0000;    // blue

} // namespace

CStaticLink::CStaticLink(QWidget* parent) : QLabel(parent) { }

void CStaticLink::paintEvent(QPaintEvent* /*event*/)
{
    // Transparent: the parent's background shows through.
    QPainter painter(this);
    QFont underlined = font();
    underlined.setUnderline(true);
    painter.setFont(underlined);
    painter.setPen(FromPackedRgb(m_nVisited > 0 ? kVisitedColor : kLinkColor));
    painter.drawText(rect(), static_cast<int>(alignment()) | Qt::TextWordWrap, text());
}

void CStaticLink::enterEvent(QEnterEvent* event)
{
    if (!m_bCursorLoaded) {
        QCursor link;
        if (LoadCursorResource(188, link))
            setCursor(link);
        m_bCursorLoaded = true;
    }
    QLabel::enterEvent(event);
}

void CStaticLink::mouseReleaseEvent(QMouseEvent* event)
{
    const QString target = m_link.isEmpty() ? text() : m_link;
    if (!target.isEmpty() && m_nHelpTopic != 0)
        ShowHelpTopic(m_nHelpTopic, HH_HELP_CONTEXT);
    QLabel::mouseReleaseEvent(event);
}
