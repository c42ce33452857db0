// The tool bar's images: save, wireframe, shading, rotate, pan, zoom, fit and back to the
// first view, in that order.
#include "app/resources/ToolBarPictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>

namespace {

constexpr QRgb kTransparent = qRgb(255, 255, 0);

struct Ink {
    QColor line;
    QColor fill;
    QColor shade;
};

/// A box seen from above at an angle: front face, top and side.
void drawBox(QPainter& painter, const Ink& ink, bool shaded)
{
    const QPolygonF front({{8, 15}, {24, 15}, {24, 29}, {8, 29}});
    const QPolygonF top({{8, 15}, {14, 9}, {30, 9}, {24, 15}});
    const QPolygonF side({{24, 15}, {30, 9}, {30, 23}, {24, 29}});
    painter.setPen(QPen(ink.line, 1.5));
    if (shaded) {
        painter.setBrush(ink.fill);
        painter.drawPolygon(front);
        painter.setBrush(ink.fill.lighter(130));
        painter.drawPolygon(top);
        painter.setBrush(ink.shade);
        painter.drawPolygon(side);
        return;
    }
    painter.setBrush(Qt::NoBrush);
    painter.drawPolygon(front);
    painter.drawPolygon(top);
    painter.drawPolygon(side);
    // The hidden edges too: a wire frame shows them.
    painter.setPen(QPen(ink.line, 1.0, Qt::DotLine));
    painter.drawLine(QPointF(14, 9), QPointF(14, 23));
    painter.drawLine(QPointF(14, 23), QPointF(8, 29));
    painter.drawLine(QPointF(14, 23), QPointF(30, 23));
}

void drawArrowHead(QPainter& painter, QPointF tip, double angleRad, double size)
{
    const QPointF left(tip.x() - size * std::cos(angleRad - 0.5), tip.y() - size * std::sin(angleRad - 0.5));
    const QPointF right(tip.x() - size * std::cos(angleRad + 0.5), tip.y() - size * std::sin(angleRad + 0.5));
    painter.drawPolygon(QPolygonF({tip, left, right}));
}

void drawImage(QPainter& painter, int index, const Ink& ink)
{
    painter.setPen(QPen(ink.line, 1.5));
    painter.setBrush(ink.fill);
    switch (index) {
    case 0: { // save: a disk with its label and shutter
        painter.drawRoundedRect(QRectF(6, 6, 24, 24), 2, 2);
        painter.setBrush(Qt::white);
        painter.drawRect(QRectF(10, 6, 16, 9));
        painter.setBrush(ink.shade);
        painter.drawRect(QRectF(11, 21, 14, 9));
        break;
    }
    case 1: // wireframe
        drawBox(painter, ink, /*shaded=*/false);
        break;
    case 2: // shading
        drawBox(painter, ink, /*shaded=*/true);
        break;
    case 3: { // rotate: a circling arrow
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(ink.line, 2.5));
        painter.drawArc(QRectF(8, 8, 20, 20), 60 * 16, 280 * 16);
        painter.setPen(QPen(ink.line, 1.0));
        painter.setBrush(ink.line);
        drawArrowHead(painter, QPointF(25, 8.5), 0.0, 7.0);
        break;
    }
    case 4: { // pan: arrows to the four sides
        painter.setPen(QPen(ink.line, 2.5));
        painter.drawLine(QPointF(18, 7), QPointF(18, 29));
        painter.drawLine(QPointF(7, 18), QPointF(29, 18));
        painter.setPen(QPen(ink.line, 1.0));
        painter.setBrush(ink.line);
        constexpr double kPi = 3.14159265358979;
        drawArrowHead(painter, QPointF(18, 4), -kPi / 2, 7.0);
        drawArrowHead(painter, QPointF(18, 32), kPi / 2, 7.0);
        drawArrowHead(painter, QPointF(4, 18), kPi, 7.0);
        drawArrowHead(painter, QPointF(32, 18), 0.0, 7.0);
        break;
    }
    case 5: { // zoom: a magnifier
        painter.setPen(QPen(ink.line, 4.0, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(21, 21), QPointF(30, 30));
        painter.setPen(QPen(ink.line, 2.0));
        painter.setBrush(Qt::white);
        painter.drawEllipse(QPointF(15, 15), 9, 9);
        break;
    }
    case 6: { // fit: a box between four corner marks
        painter.setBrush(ink.fill);
        painter.drawRect(QRectF(12, 12, 12, 12));
        painter.setPen(QPen(ink.line, 2.0));
        for (const QPointF corner : {QPointF(5, 5), QPointF(31, 5), QPointF(5, 31), QPointF(31, 31)}) {
            const double dx = corner.x() < 18 ? 6.0 : -6.0;
            const double dy = corner.y() < 18 ? 6.0 : -6.0;
            painter.drawLine(corner, QPointF(corner.x() + dx, corner.y()));
            painter.drawLine(corner, QPointF(corner.x(), corner.y() + dy));
        }
        break;
    }
    case 7: { // back to the first view: a house
        painter.drawPolygon(QPolygonF({{18, 6}, {31, 18}, {27, 18}, {27, 30}, {9, 30}, {9, 18}, {5, 18}}));
        painter.setBrush(Qt::white);
        painter.drawRect(QRectF(15, 21, 6, 9));
        break;
    }
    default:
        break;
    }
}

} // namespace

QImage ToolBarPicture(bool disabled)
{
    QImage strip(kToolBarImageSize * kToolBarImageCount, kToolBarImageSize, QImage::Format_RGB32);
    strip.fill(kTransparent);
    const Ink ink = disabled ? Ink{QColor(128, 128, 128), QColor(192, 192, 192), QColor(160, 160, 160)}
                             : Ink{QColor(0x20, 0x40, 0x70), QColor(0x4F, 0x8F, 0xD0), QColor(0x2F, 0x5F, 0x98)};
    QPainter painter(&strip);
    for (int index = 0; index < kToolBarImageCount; ++index) {
        painter.save();
        painter.translate(index * kToolBarImageSize, 0);
        // Anti-aliasing would blend the edges into the yellow that turns transparent.
        painter.setRenderHint(QPainter::Antialiasing, false);
        drawImage(painter, index, ink);
        painter.restore();
    }
    return strip;
}
