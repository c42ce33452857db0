// Round windows, shaded rims and the help button's picture.
#include "app/controls/CRoundButton.h"

#include "app/resources/ControlPictures.h"
#include "app/controls/SystemColors.h"

#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace {

/// Light falls from the top left: the angle of a pixel is measured from there.
constexpr double kLightAngle = -2.356;
constexpr double kHalfTurn = 3.1415;
constexpr double kFullTurn = 6.293;
/// The picture keeps twice the border width from each edge.
constexpr int kPictureInset = 2;

/// Calls `plot` for each pixel of the midpoint circle of `radius` around the origin.
template <typename Plot> void midpointCircle(int radius, Plot plot)
{
    int x = 0;
    int y = radius;
    int decision = 1 - radius;
    while (x <= y) {
        for (const auto& [px, py] : {std::pair{x, y}, {y, x}, {-x, y}, {-y, x}, {x, -y}, {y, -x}, {-x, -y}, {-y, -x}})
            plot(px, py);
        ++x;
        if (decision < 0) {
            decision += 2 * x + 1;
        } else {
            --y;
            decision += 2 * (x - y) + 1;
        }
    }
}

} // namespace

CRoundButton::CRoundButton(QWidget* parent) : QPushButton(parent) { }

void CRoundButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    const int side = std::min(width(), height());
    if (width() != height())
        resize(side, side);
    m_ptCentre = QPoint(side / 2, side / 2);
    m_nRadius = side / 2 - 1;
    setMask(QRegion(0, 0, side, side, QRegion::Ellipse));
}

void CRoundButton::DrawShadedCircle(QPainter& painter, QPoint centre, int radius, const QColor& c1, const QColor& c2)
{
    midpointCircle(radius, [&](int dx, int dy) {
        double d = kLightAngle - std::atan2(static_cast<double>(dy), static_cast<double>(dx));
        if (d > kHalfTurn)
            d -= kFullTurn;
        else if (d < -kHalfTurn)
            d += kFullTurn;
        const double w = (std::cos(d) + 1.0) / 2.0;
        auto mix = [w](int a, int b) { return static_cast<int>(a * w + b * (1.0 - w)); };
        painter.setPen(QColor(mix(c1.red(), c2.red()), mix(c1.green(), c2.green()), mix(c1.blue(), c2.blue())));
        painter.drawPoint(centre.x() + dx, centre.y() + dy);
    });
}

void CRoundButton::DrawFlatCircle(QPainter& painter, QPoint centre, int radius, const QColor& colour)
{
    painter.setPen(colour);
    midpointCircle(radius, [&](int dx, int dy) { painter.drawPoint(centre.x() + dx, centre.y() + dy); });
}

void CRoundButton::paintRims(QPainter& painter)
{
    const QPalette& colours = palette();
    if (isFlat()) {
        DrawFlatCircle(painter, m_ptCentre, m_nRadius, Qt::black);
        DrawFlatCircle(painter, m_ptCentre, m_nRadius - 1, GetSysColor(colours, COLOR_BTNHIGHLIGHT));
        return;
    }
    const QColor highlight = GetSysColor(colours, COLOR_BTNHIGHLIGHT);
    const QColor darkShadow = GetSysColor(colours, COLOR_3DDKSHADOW);
    const QColor light = GetSysColor(colours, COLOR_3DLIGHT);
    const QColor shadow = GetSysColor(colours, COLOR_BTNSHADOW);
    if (isDown()) {
        DrawShadedCircle(painter, m_ptCentre, m_nRadius, darkShadow, highlight);
        DrawShadedCircle(painter, m_ptCentre, m_nRadius - 1, shadow, light);
    } else {
        DrawShadedCircle(painter, m_ptCentre, m_nRadius, highlight, darkShadow);
        DrawShadedCircle(painter, m_ptCentre, m_nRadius - 1, light, shadow);
    }
}

void CRoundButton::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    paintRims(painter);
    const QString caption = text();
    if (caption.isEmpty())
        return;
    QPainterPath clip;
    clip.addEllipse(QPointF(m_ptCentre), m_nRadius - 2, m_nRadius - 2);
    painter.setClipPath(clip);
    QRect area = rect();
    if (isDown())
        area.translate(1, 1);
    painter.setFont(font());
    painter.setPen(isEnabled() ? palette().color(QPalette::ButtonText)
                               : palette().color(QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(area, Qt::AlignCenter | Qt::TextSingleLine, caption);
}

void CRoundButtonQM::paintEvent(QPaintEvent* /*event*/)
{
    if (m_normal.isNull()) {
        m_pressed = LoadBitmapResource(135);
        m_normal = LoadBitmapResource(136);
    }
    QPainter painter(this);
    const bool pressed = isDown();
    const QImage& picture = pressed ? m_pressed : m_normal;
    // Centred, at least twice the border width from each edge, cropped centred when larger.
    const QRect room = rect().adjusted(kPictureInset, kPictureInset, -kPictureInset, -kPictureInset);
    const int w = std::min(picture.width(), room.width());
    const int h = std::min(picture.height(), room.height());
    const QRect source((picture.width() - w) / 2, (picture.height() - h) / 2, w, h);
    QPoint at(room.left() + (room.width() - w) / 2, room.top() + (room.height() - h) / 2);
    if (pressed)
        at.rx() += 1;
    painter.drawImage(at, picture, source);
    if (isFlat()) {
        paintRims(painter);
        return;
    }
    const QPalette& colours = palette();
    if (pressed)
        DrawShadedCircle(painter, centre(), radius(), GetSysColor(colours, COLOR_3DDKSHADOW),
                         GetSysColor(colours, COLOR_BTNHIGHLIGHT));
    else
        DrawShadedCircle(painter, centre(), radius(), GetSysColor(colours, COLOR_BTNFACE),
                         GetSysColor(colours, COLOR_3DDKSHADOW));
}
