// Pictures drawn with QPainter, so no picture file has to travel with the program.
#include "app/resources/ControlPictures.h"

#include "app/resources/SettingsPictures.h"
#include "app/resources/ToolBarPictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>
#include <utility>

namespace {

constexpr int kStepSize = 19;
constexpr int kHelpSize = 24;

QImage helpPicture(bool pressed)
{
    QImage image(kHelpSize, kHelpSize, QImage::Format_RGB32);
    image.fill(pressed ? QColor(0x3A, 0x6E, 0xA5) : QColor(0x4F, 0x8F, 0xD0));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font;
    font.setPixelSize(18);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("?"));
    return image;
}

/// The step pictures: one sign each on white (white is their transparent colour).
QImage stepPicture(int id)
{
    QImage image(kStepSize, kStepSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x20, 0x50, 0x90), 2));
    painter.setBrush(QColor(0xFF, 0x82, 0x04));
    switch (id) {
    case 137: // model size and direction: a block
        painter.drawRect(4, 6, 11, 8);
        break;
    case 140: // what to make: a target
        painter.drawEllipse(QPoint(9, 9), 6, 6);
        break;
    case 141: { // cutting data: a tool
        painter.drawRect(7, 2, 5, 10);
        QPainterPath tip;
        tip.moveTo(7, 12);
        tip.lineTo(12, 12);
        tip.lineTo(9.5, 17);
        tip.closeSubpath();
        painter.drawPath(tip);
        break;
    }
    case 138: // check the result: a tick
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(QPolygon({QPoint(3, 10), QPoint(8, 15), QPoint(16, 4)}));
        break;
    case 139: // cut: a play sign
        painter.drawPolygon(QPolygon({QPoint(5, 3), QPoint(15, 9), QPoint(5, 15)}));
        break;
    default:
        break;
    }
    return image;
}

/// The conversion tolerance (278): a curved surface, the polygon that stands for it, and the
/// largest distance between them marked with a double arrow.
QImage tolerancePicture()
{
    constexpr int kWidth = 200;
    constexpr int kHeight = 90;
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The surface: an arc bulging upwards, with the solid below it shaded.
    QPainterPath surface;
    surface.moveTo(10, 78);
    surface.cubicTo(40, 8, 160, 8, 190, 78);
    QPainterPath solid = surface;
    solid.lineTo(10, 78);
    painter.fillPath(solid, QColor(0xDC, 0xE8, 0xF4));
    painter.setPen(QPen(QColor(0x20, 0x50, 0x90), 2));
    painter.drawPath(surface);
    // The polygon: chords between points on the surface.
    const QPointF corners[] = {surface.pointAtPercent(0.0), surface.pointAtPercent(0.25), surface.pointAtPercent(0.5),
                               surface.pointAtPercent(0.75), surface.pointAtPercent(1.0)};
    painter.setPen(QPen(QColor(0xE0, 0x60, 0x00), 1.5));
    painter.drawPolyline(corners, 5);
    painter.setBrush(QColor(0xE0, 0x60, 0x00));
    for (const QPointF& corner : corners)
        painter.drawEllipse(corner, 2.5, 2.5);
    // The distance: from the middle of the chord to the surface above it.
    const QPointF chordMiddle = (corners[1] + corners[2]) / 2.0;
    const QPointF onSurface = surface.pointAtPercent(0.375);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(chordMiddle, onSurface);
    const QPointF along = (onSurface - chordMiddle) / std::max(1.0, QLineF(chordMiddle, onSurface).length());
    const QPointF across(-along.y(), along.x());
    for (const auto& [tip, back] : {std::pair{onSurface, -along}, std::pair{chordMiddle, along}}) {
        const QPointF head[] = {tip, tip + back * 6.0 + across * 3.0, tip + back * 6.0 - across * 3.0};
        painter.setBrush(Qt::black);
        painter.drawPolygon(head, 3);
    }
    return image;
}

} // namespace

QImage LoadBitmapResource(int id)
{
    switch (id) {
    case 135:
        return helpPicture(/*pressed=*/true);
    case 136:
        return helpPicture(/*pressed=*/false);
    case 137:
    case 138:
    case 139:
    case 140:
    case 141:
        return stepPicture(id);
    case 278:
        return tolerancePicture();
    case 199:
    case 201:
        return ToolBarPicture(/*disabled=*/id == 199);
    default:
        return SettingsPicture(id);
    }
}

QImage WithTransparentColor(const QImage& bitmap, QRgb key)
{
    QImage image = bitmap.convertToFormat(QImage::Format_ARGB32);
    key &= 0xFFFFFFu;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((line[x] & 0xFFFFFFu) == key)
                line[x] = 0;
        }
    }
    return image;
}

bool LoadCursorResource(int id, QCursor& cursor)
{
    if (id != 188)
        return false;
    // A pointing hand: the palm and the raised finger.
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    QPainterPath hand;
    hand.addRoundedRect(QRectF(5.5, 0.5, 5, 14), 2.5, 2.5);
    hand.addRoundedRect(QRectF(3.5, 11.5, 15, 12), 4, 4);
    painter.drawPath(hand.simplified());
    painter.end();
    cursor = QCursor(picture, 8, 1);
    return true;
}
