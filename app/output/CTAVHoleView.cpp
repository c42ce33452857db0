#include "app/output/CTAVHoleView.h"

#include "app/document/CUserSettings.h"
#include "app/document/SettingsHost.h"
#include "app/document/CCarvonaDoc.h"
#include "core/job/TAVFile.h"
#include "core/job/TAVProject.h"
#include "core/model/TAVModel.h"
#include "core/model/TAVWorkModel.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Settings colour indices of the three boxes.
constexpr int kModelColour = 1;
constexpr int kFrameColour = 2;
constexpr int kStockColour = 8;

QColor fromRgb(const float rgb[3])
{
    return QColor(static_cast<int>(rgb[0] * 255), static_cast<int>(rgb[1] * 255), static_cast<int>(rgb[2] * 255));
}

// The rectangle whose outline starts at `a` and ends one pixel before `b`, as the box spans
// b - a pixels.
QRect spanRect(QPoint a, QPoint b)
{
    return QRect(a, QSize(b.x() - a.x() - 1, b.y() - a.y() - 1));
}

} // namespace

CTAVHoleView::CTAVHoleView(QWidget* parent) : QFrame(parent) { }

void CTAVHoleView::InitResources()
{
    if (SettingsHost* host = GetSettingsHost(); host != nullptr && host->Settings() != nullptr) {
        CUserSettings* settings = host->Settings();
        (void)settings->GetColor(kModelColour, m_modelColour);
        (void)settings->GetColor(kFrameColour, m_frameColour);
        (void)settings->GetColor(kStockColour, m_stockColour);
    }
    // A bold 18-pixel UI font for the axis letters.
    m_font = font();
    m_font.setPixelSize(18);
    m_font.setBold(true);
}

void CTAVHoleView::SetHoles(const std::vector<TPMVec3D>& centres)
{
    if (centres.empty())
        return;
    m_holes = centres;
    m_holeBox.Initalize();
    const double r = m_holeRadius;
    for (const TPMVec3D& c : m_holes) {
        m_holeBox.Merge(TPMVec3D(c.x - r, c.y - r, 0.0));
        m_holeBox.Merge(TPMVec3D(c.x + r, c.y + r, 0.0));
    }
}

bool CTAVHoleView::LoadBoxes()
{
    m_valid = false;
    TAVFile* job = m_pDoc != nullptr ? m_pDoc->GetTAVFile() : nullptr;
    if (job == nullptr || job->GetModel() == nullptr || job->GetWorkModel() == nullptr ||
        job->GetTAVProject() == nullptr)
        return false;
    TPMBox3D frame;
    (void)job->GetTAVProject()->GetAllMolderFlaskMinMax(frame);
    return LoadBoxes(job->GetWorkModel()->GetDspMinMax(), job->GetModel()->GetDspMinMax(), frame);
}

bool CTAVHoleView::LoadBoxes(const TPMBox3D& stock, const TPMBox3D& model, const TPMBox3D& frame)
{
    m_stockBox = stock;
    m_modelBox = model;
    m_frameBox = frame;
    m_allBox = stock;
    m_allBox.Merge(model);
    m_allBox.Merge(frame);
    m_allBox.Merge(m_holeBox);
    ComputeScale();
    return m_valid;
}

void CTAVHoleView::ComputeScale()
{
    const TPMVec3D& lo = m_allBox.GetMin();
    const TPMVec3D& hi = m_allBox.GetMax();
    const double w = 2.0 * std::max(std::fabs(hi.x), std::fabs(lo.x));
    const double h = 2.0 * std::max(std::fabs(hi.y), std::fabs(lo.y));
    const double extent = std::max(w, h);
    // Nothing with a size to show: stay blank rather than divide by zero.
    m_valid = !m_allBox.IsEmpty() && extent > 0.0 && std::isfinite(extent);
    if (!m_valid)
        return;
    // The shorter side of the control sets the scale, so that a wide stock in a narrow control
    // is not cut off at its sides.
    m_scale = std::trunc(0.98 * std::min(height(), width())) / extent;
    m_cx = width() / 2;
    m_cy = height() / 2;
}

QPoint CTAVHoleView::toScreen(double x, double y) const
{
    return QPoint(static_cast<int>(std::trunc(x * m_scale)) + m_cx, m_cy - static_cast<int>(std::trunc(y * m_scale)));
}

void CTAVHoleView::fillBox(QPainter& p, const TPMBox3D& box, const float rgb[3]) const
{
    if (box.IsEmpty())
        return;
    p.setBrush(fromRgb(rgb));
    p.drawRect(spanRect(toScreen(box.GetMin().x, box.GetMax().y), toScreen(box.GetMax().x, box.GetMin().y)));
}

void CTAVHoleView::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // The boxes may come before the dialog's layout has given the control its size.
    if (m_valid)
        ComputeScale();
}

void CTAVHoleView::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (!m_valid)
        return;
    QPainter p(this);
    const int H = height();
    p.fillRect(rect(), Qt::white);
    p.setPen(QPen(Qt::black, 1));
    fillBox(p, m_stockBox, m_stockColour);
    fillBox(p, m_frameBox, m_frameColour);
    fillBox(p, m_modelBox, m_modelColour);

    const QColor red(255, 0, 0), green(0, 255, 0);
    p.setPen(QPen(red, m_originPenWidth));
    p.drawLine(10, H - 10, 40, H - 10);
    p.setPen(QPen(green, m_originPenWidth));
    p.drawLine(10, H - 10, 10, H - 40);
    p.setFont(m_font);
    p.setPen(red);
    p.drawText(QPoint(30, H - 30 + m_font.pixelSize()), "X");
    p.setPen(green);
    p.drawText(QPoint(10, H - 55 + m_font.pixelSize()), "Y");

    // The origin marker widens the axis pens for every later paint too.
    m_originPenWidth = 3;
    const int cx = width() / 2, cy = height() / 2;
    p.setPen(QPen(red, 3));
    p.drawLine(cx, cy, cx + 25, cy);
    p.setPen(QPen(green, 3));
    p.drawLine(cx, cy, cx, cy - 25);
    p.fillRect(QRect(QPoint(cx - 2, cy - 2), QPoint(cx + 2, cy + 2)), QColor(255, 255, 0));

    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(128, 128, 128));
    const double r = m_holeRadius;
    for (const TPMVec3D& c : m_holes) {
        p.drawEllipse(spanRect(toScreen(c.x - r, c.y + r), toScreen(c.x + r, c.y - r)));
        const QPoint s = toScreen(c.x, c.y);
        p.drawLine(s.x() - 10, s.y(), s.x() + 10, s.y());
        p.drawLine(s.x(), s.y() - 10, s.x(), s.y() + 10);
    }
}
