// The view's background.
#include "app/shell/CCarvonaView.h"

#include "app/settings/SettingsHost.h"
#include "app/settings/CUserSettings.h"

#include <QLinearGradient>
#include <QPainter>

namespace {

QColor fromColorRef(COLORREF colour)
{
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

} // namespace

CCarvonaView::CCarvonaView(CCarvonaDoc* document, QWidget* parent) : QWidget(parent), m_pDocument(document)
{
    if (m_pDocument != nullptr)
        m_pDocument->AddView(this);
}

CCarvonaView::~CCarvonaView()
{
    if (m_pDocument != nullptr)
        m_pDocument->RemoveView(this);
}

void CCarvonaView::OnUpdate(int /*hint*/)
{
    update();
}

void CCarvonaView::paintEvent(QPaintEvent* /*event*/)
{
    COLORREF top = 0x00505050;
    COLORREF bottom = 0x00C8C8C8;
    if (SettingsHost* host = GetSettingsHost(); host != nullptr && host->Settings() != nullptr) {
        top = host->Settings()->GetColor(CUserSettings::kBackTop);
        bottom = host->Settings()->GetColor(CUserSettings::kBackBottom);
    }
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0.0, fromColorRef(top));
    gradient.setColorAt(1.0, fromColorRef(bottom));
    painter.fillRect(rect(), gradient);
}
