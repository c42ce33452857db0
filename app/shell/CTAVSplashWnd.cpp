// The splash: the program's name and version on the view's colours.
#include "app/shell/CTAVSplashWnd.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>

namespace {

bool g_bSplashEnabled = true;
CTAVSplashWnd* g_pSplashWnd = nullptr;

} // namespace

void CTAVSplashWnd::EnableSplashScreen(bool enable)
{
    g_bSplashEnabled = enable;
}

CTAVSplashWnd* CTAVSplashWnd::Current()
{
    return g_pSplashWnd;
}

void CTAVSplashWnd::ShowSplashScreen(QWidget* parent)
{
    if (!g_bSplashEnabled || g_pSplashWnd != nullptr)
        return;
    g_pSplashWnd = new CTAVSplashWnd(parent);
    g_pSplashWnd->show();
    g_pSplashWnd->repaint();
}

CTAVSplashWnd::CTAVSplashWnd(QWidget* parent) :
    QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), m_pOwner(parent), m_bitmap(splashImage())
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(m_bitmap.size());
    if (parent != nullptr) {
        const QRect owner = parent->frameGeometry();
        move(owner.center() - QPoint(width() / 2, height() / 2));
    }
    QTimer::singleShot(kShowMs, this, &CTAVSplashWnd::HideSplashScreen);
}

CTAVSplashWnd::~CTAVSplashWnd()
{
    if (g_pSplashWnd == this)
        g_pSplashWnd = nullptr;
}

void CTAVSplashWnd::HideSplashScreen()
{
    close();
    if (m_pOwner != nullptr)
        m_pOwner->update();
}

void CTAVSplashWnd::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_bitmap);
}

QPixmap CTAVSplashWnd::splashImage()
{
    QPixmap image(420, 240);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, image.height());
    gradient.setColorAt(0.0, QColor(40, 64, 104));
    gradient.setColorAt(1.0, QColor(150, 170, 200));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::white);
    QFont title = painter.font();
    title.setPointSize(28);
    title.setBold(true);
    painter.setFont(title);
    painter.drawText(QRect(0, 60, image.width(), 60), Qt::AlignCenter, "Carvona");
    QFont version = painter.font();
    version.setPointSize(11);
    version.setBold(false);
    painter.setFont(version);
    painter.drawText(QRect(0, 130, image.width(), 30), Qt::AlignCenter, "V1.30");
    return image;
}
