// Pictures of the settings dialogs, drawn with QPainter in the colours of the program's other
// pictures, so that no picture file has to travel with the program.
#include "app/resources/SettingsPictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace {

const QColor kOutline(0x20, 0x50, 0x90);
const QColor kAccent(0xFF, 0x82, 0x04);
const QColor kLight(0xDC, 0xE8, 0xF4);
const QColor kMetal(0xB4, 0xBC, 0xC8);
const QColor kDark(0x10, 0x28, 0x4A);

/// An image of `width` × `height` filled with `fill`.
QImage blank(int width, int height, const QColor& fill)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

/// An arrow head at `tip`, pointing along `angleRad` (0 along +x, counter-clockwise with y down
/// read as the screen shows it), `length` long.
void arrowHead(QPainter& painter, QPointF tip, double angleRad, double length)
{
    const double spread = 0.5;
    const QPointF back1(tip.x() - length * std::cos(angleRad - spread), tip.y() + length * std::sin(angleRad - spread));
    const QPointF back2(tip.x() - length * std::cos(angleRad + spread), tip.y() + length * std::sin(angleRad + spread));
    const QPointF head[] = {tip, back1, back2};
    painter.drawPolygon(head, 3);
}

/// The wizard's machine (211): a benchtop mill with a block on its table, on white.
QImage wizardMachine()
{
    QImage image = blank(132, 150, Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(kDark, 2));
    // Base and column.
    painter.setBrush(kLight);
    painter.drawRect(10, 124, 112, 18);
    painter.drawRect(86, 14, 26, 110);
    // The head on the column, the spindle and the tool below it.
    painter.drawRect(30, 22, 70, 32);
    painter.setBrush(kMetal);
    painter.drawRect(54, 54, 16, 16);
    painter.drawRect(59, 70, 6, 20);
    // The table and the block being cut.
    painter.drawRect(18, 112, 80, 10);
    painter.setBrush(kAccent);
    painter.drawRect(34, 92, 48, 20);
    // The head's lamp.
    painter.setBrush(kAccent);
    painter.drawEllipse(QPoint(42, 38), 4, 4);
    return image;
}

/// The wizard's side band (193): the program's blue, lighter towards the bottom, with a
/// zig-zag tool path fading into it.
QImage wizardBand()
{
    constexpr int kWidth = 150;
    constexpr int kHeight = 300;
    QImage image = blank(kWidth, kHeight, kOutline);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient shade(0, 0, 0, kHeight);
    shade.setColorAt(0.0, kOutline);
    shade.setColorAt(1.0, QColor(0x4F, 0x8F, 0xD0));
    painter.fillRect(image.rect(), shade);
    painter.setPen(QPen(QColor(0x7F, 0xAF, 0xE0), 1.5));
    QPainterPath path(QPointF(12, 212));
    for (int row = 0; row < 6; ++row) {
        const double y = 212 + row * 14.0;
        path.lineTo(row % 2 == 0 ? kWidth - 12 : 12, y);
        if (row < 5)
            path.lineTo(row % 2 == 0 ? kWidth - 12 : 12, y + 14.0);
    }
    painter.drawPath(path);
    return image;
}

/// A mouse on the left of a 48 × 28 picture, its left button marked, on white.
QImage mouseWithSign()
{
    QImage image = blank(48, 28, Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(kDark, 1));
    painter.setBrush(kLight);
    painter.drawRoundedRect(2, 3, 14, 22, 6, 6);
    painter.drawLine(9, 3, 9, 11);
    painter.drawLine(2, 11, 16, 11);
    painter.setBrush(kAccent);
    painter.drawRect(3, 5, 5, 5);
    return image;
}

/// The mouse-key pictures: rotate (224), zoom (225) and move (226).
QImage keyPicture(int id)
{
    QImage image = mouseWithSign();
    QPainter painter(&image);
    painter.setPen(QPen(kOutline, 2));
    painter.setBrush(kOutline);
    const QPointF centre(34, 14);
    switch (id) {
    case kBitmapKeyRotate: {
        // Most of a circle, an arrow head where it ends.
        painter.setBrush(Qt::NoBrush);
        painter.drawArc(QRectF(centre.x() - 9, centre.y() - 9, 18, 18), 60 * 16, 280 * 16);
        painter.setBrush(kOutline);
        const double end = 60.0 * std::numbers::pi / 180.0;
        arrowHead(painter, QPointF(centre.x() + 9 * std::cos(end), centre.y() - 9 * std::sin(end)),
                  end + std::numbers::pi / 2.0 + std::numbers::pi, 5);
        break;
    }
    case kBitmapKeyZoom:
        // A magnifier with a plus.
        painter.setBrush(Qt::white);
        painter.drawEllipse(QPointF(centre.x() - 2, centre.y() - 2), 7, 7);
        painter.drawLine(QPointF(centre.x() + 3, centre.y() + 3), QPointF(centre.x() + 9, centre.y() + 10));
        painter.setPen(QPen(kAccent, 2));
        painter.drawLine(QPointF(centre.x() - 6, centre.y() - 2), QPointF(centre.x() + 2, centre.y() - 2));
        painter.drawLine(QPointF(centre.x() - 2, centre.y() - 6), QPointF(centre.x() - 2, centre.y() + 2));
        break;
    case kBitmapKeyMove:
        // Four arrows from the centre.
        painter.drawLine(QPointF(centre.x() - 9, centre.y()), QPointF(centre.x() + 9, centre.y()));
        painter.drawLine(QPointF(centre.x(), centre.y() - 9), QPointF(centre.x(), centre.y() + 9));
        for (int quarter = 0; quarter < 4; ++quarter) {
            const double angle = quarter * std::numbers::pi / 2.0;
            arrowHead(painter, QPointF(centre.x() + 11 * std::cos(angle), centre.y() - 11 * std::sin(angle)), angle, 5);
        }
        break;
    default:
        break;
    }
    return image;
}

/// The advanced page's caution (332): a warning sign beside a spindle that comes down on the
/// rotary axis.
QImage cautionPicture()
{
    QImage image = blank(120, 64, Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The sign.
    const QPointF sign[] = {QPointF(30, 6), QPointF(56, 56), QPointF(4, 56)};
    painter.setPen(QPen(kDark, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(QColor(0xFF, 0xD2, 0x30));
    painter.drawPolygon(sign, 3);
    painter.setPen(QPen(kDark, 4, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(30, 22), QPointF(30, 40));
    painter.drawPoint(QPointF(30, 49));
    // The rotary axis seen from its end, a block held in it, and the spindle above.
    painter.setPen(QPen(kOutline, 1.5));
    painter.setBrush(kLight);
    painter.drawEllipse(QPointF(92, 46), 14, 14);
    painter.setBrush(kAccent);
    painter.drawRect(QRectF(84, 38, 16, 16));
    painter.setBrush(kMetal);
    painter.drawRect(QRectF(84, 2, 16, 16));
    painter.drawRect(QRectF(89, 18, 6, 12));
    // Where they meet.
    painter.setPen(QPen(QColor(200, 0, 0), 1.5));
    painter.drawLine(QPointF(100, 28), QPointF(110, 22));
    painter.drawLine(QPointF(101, 33), QPointF(113, 33));
    painter.drawLine(QPointF(84, 28), QPointF(74, 22));
    return image;
}

/// The colour page's sketch of the view (210): the background from its top to its bottom
/// colour, the stock in its clamps, the model standing out of it and a tool path over it.
QImage viewColoursPicture()
{
    QImage image = blank(120, 90, Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(kDark, 1));
    QLinearGradient background(0, 4, 0, 86);
    background.setColorAt(0.0, QColor(0x9C, 0xB8, 0xDC));
    background.setColorAt(1.0, QColor(0xF0, 0xF4, 0xFA));
    painter.setBrush(background);
    painter.drawRect(4, 4, 111, 81);
    // Clamps and stock.
    painter.setBrush(kMetal);
    painter.drawRect(12, 58, 10, 16);
    painter.drawRect(98, 58, 10, 16);
    painter.setBrush(QColor(0xE6, 0xC8, 0x96));
    painter.drawRect(22, 56, 76, 20);
    // The model's dome and its wire frame.
    QPainterPath dome(QPointF(32, 56));
    dome.cubicTo(QPointF(40, 26), QPointF(80, 26), QPointF(88, 56));
    dome.closeSubpath();
    painter.setBrush(QColor(0x8C, 0xA8, 0xC8));
    painter.drawPath(dome);
    painter.setPen(QPen(kOutline, 1));
    painter.drawLine(60, 34, 60, 56);
    painter.drawLine(42, 44, 78, 44);
    // The tool path over it.
    painter.setPen(QPen(kAccent, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(
        QPolygon({QPoint(26, 20), QPoint(94, 20), QPoint(94, 26), QPoint(26, 26), QPoint(26, 32), QPoint(94, 32)}));
    return image;
}

/// The magazine list's image (293): a tool held in its pocket, 18 × 16 on white.
QImage magazineSlot()
{
    QImage image = blank(18, 16, Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(kDark, 1));
    painter.setBrush(kAccent);
    painter.drawRect(4, 1, 9, 4);
    painter.setBrush(kMetal);
    painter.drawRect(6, 5, 5, 4);
    painter.drawRect(7, 9, 3, 5);
    return image;
}

} // namespace

QImage SettingsPicture(int id)
{
    switch (id) {
    case kBitmapWizardBand:
        return wizardBand();
    case kBitmapViewColours:
        return viewColoursPicture();
    case kBitmapWizardMachine:
        return wizardMachine();
    case kBitmapKeyRotate:
    case kBitmapKeyZoom:
    case kBitmapKeyMove:
        return keyPicture(id);
    case kBitmapMagazineSlot:
        return magazineSlot();
    case kBitmapCaution:
        return cautionPicture();
    default:
        return {};
    }
}
