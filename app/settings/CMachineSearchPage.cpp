// Search page: clip, timer and worker.
#include "app/settings/CMachineSearchPage.h"

#include "app/gui/ControlMap.h"

#include "platform/Clock.h"

#include <QLabel>
#include <QPainter>
#include <QTimer>

namespace {
constexpr int kAnimationId = 1149;
constexpr int kPollMs = 40;
} // namespace

CMachineSearchPage::CMachineSearchPage(const QString& caption, platform::Clock* clock, QWidget* parent) :
    CPropertyPage(caption, parent), m_pClip(new QLabel(this)), m_pClock(clock), m_pTimer(new QTimer(this))
{
    gui::setControlId(m_pClip, kAnimationId);
    m_pClip->setFixedSize(kClipWidth, kClipHeight);
    m_pClip->setPixmap(QPixmap::fromImage(ClipFrameImage(0)));
    m_pTimer->setInterval(kPollMs);
    connect(m_pTimer, &QTimer::timeout, this, &CMachineSearchPage::Tick);
}

CMachineSearchPage::~CMachineSearchPage()
{
    if (m_search.valid())
        m_search.wait();
}

platform::Clock& CMachineSearchPage::clock() const
{
    return m_pClock != nullptr ? *m_pClock : platform::systemClock();
}

QImage CMachineSearchPage::ClipFrameImage(int index)
{
    QImage image(kClipWidth, kClipHeight, QImage::Format_RGB32);
    image.fill(QColor(255, 255, 255));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The computer on the left, the machine on the right.
    painter.setPen(QPen(QColor(60, 60, 60), 2));
    painter.setBrush(QColor(200, 215, 235));
    painter.drawRect(10, 18, 44, 30);
    painter.drawRect(24, 50, 16, 6);
    painter.setBrush(QColor(225, 225, 225));
    painter.drawRect(156, 14, 44, 50);
    painter.drawLine(178, 22, 178, 38);
    painter.setBrush(QColor(120, 120, 120));
    painter.drawRect(170, 52, 16, 6);
    // The probe moves along the cable, one step a frame.
    painter.setPen(QPen(QColor(150, 150, 150), 1, Qt::DashLine));
    painter.drawLine(56, 38, 154, 38);
    const int step = (index % kClipFrames);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(230, 120, 30));
    painter.drawEllipse(QPointF(62.0 + step * 12.5, 38.0), 5.0, 5.0);
    return image;
}

void CMachineSearchPage::StartSearch()
{
    if (m_search.valid())
        m_search.wait();
    m_search = {};
    m_start = clock().steadyNow();
    m_bRunning = true;
    m_bSearchStarted = false;
    m_bSearchDone = false;
    m_frame = 0;
    m_pClip->setPixmap(QPixmap::fromImage(ClipFrameImage(0)));
    m_pTimer->start();
}

void CMachineSearchPage::StopSearch()
{
    m_pTimer->stop();
    m_bRunning = false;
}

void CMachineSearchPage::Tick()
{
    if (!m_bRunning)
        return;
    const auto elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(clock().steadyNow() - m_start).count();
    const int frame = static_cast<int>(std::min<long long>(elapsedMs / kFrameMs, kClipFrames - 1));
    if (frame != m_frame) {
        m_frame = frame;
        m_pClip->setPixmap(QPixmap::fromImage(ClipFrameImage(frame)));
    }
    if (!m_bSearchStarted && elapsedMs >= kSearchDelayMs) {
        m_bSearchStarted = true;
        m_search = std::async(std::launch::async, [this] { return Search(); });
    }
    if (m_bSearchStarted && !m_bSearchDone && m_search.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        m_nCount = m_search.get();
        m_bSearchDone = true;
    }
    const bool clipStopped = elapsedMs >= static_cast<long long>(kClipFrames) * kFrameMs;
    if (m_bSearchDone && clipStopped) {
        StopSearch();
        SearchFinished(m_nCount);
    }
}
