// Pictures of the process kinds and of the detail pages.
#include "app/resources/ProcessKindPictures.h"

#include <QPainter>
#include <QPainterPath>

QPixmap ProcessKindPicture(int kind)
{
    QPixmap picture(48, 32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::darkGray, 1));
    painter.setBrush(QColor(205, 170, 125));
    painter.drawRect(QRect(4, 14, 40, 14));
    painter.setPen(QPen(QColor(60, 110, 190), 2));
    switch (kind) {
    case 0: // stepped terraces
        painter.drawPolyline(
            QPolygon({QPoint(4, 14), QPoint(14, 14), QPoint(14, 8), QPoint(34, 8), QPoint(34, 14), QPoint(44, 14)}));
        break;
    case 1: { // a smooth surface
        QPainterPath path(QPointF(4, 14));
        path.cubicTo(QPointF(16, 2), QPointF(32, 2), QPointF(44, 14));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
        break;
    }
    default: // holes
        for (const int x : {12, 24, 36})
            painter.drawLine(x, 4, x, 24);
        break;
    }
    return picture;
}

QPixmap DetailPicture(int id, int width, int height)
{
    QPixmap picture(width, height);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setPen(QPen(Qt::darkGray, 1));
    painter.setBrush(QColor(205, 170, 125));
    painter.drawRect(QRect(8, 8, width - 17, height - 17));
    painter.setPen(QPen(QColor(200, 40, 40), 3));
    // Start corners of the scan pictures (145..148) and of the contour pictures (160..163), and
    // the start sides of the rotary pictures (150 left, 149 right).
    const QPoint corners[] = {QPoint(8, height - 9), QPoint(width - 9, height - 9), QPoint(8, 8), QPoint(width - 9, 8)};
    int corner = -1;
    switch (id) {
    case 145:
    case 160:
        corner = 0;
        break;
    case 147:
    case 162:
        corner = 1;
        break;
    case 146:
    case 161:
        corner = 2;
        break;
    case 148:
    case 163:
        corner = 3;
        break;
    default:
        break;
    }
    if (corner >= 0) {
        painter.drawEllipse(corners[corner], 3, 3);
        painter.setPen(QPen(QColor(60, 110, 190), 1));
        if (id >= 160) {
            for (int inset = 12; inset < height / 2; inset += 6)
                painter.drawRect(QRect(inset, inset, width - 2 * inset - 1, height - 2 * inset - 1));
        } else {
            for (int y = 12; y < height - 10; y += 5)
                painter.drawLine(10, y, width - 11, y);
        }
    } else if (id == 149 || id == 150) {
        const int x = id == 150 ? 8 : width - 9;
        painter.drawLine(x, 8, x, height - 9);
    }
    return picture;
}
