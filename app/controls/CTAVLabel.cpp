// The wizard's grid boxes.
#include "app/controls/CTAVLabel.h"

#include "app/controls/SystemColors.h"

#include <QPainter>

void CTAVLabel::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), FromPackedRgb(m_crBackground));
    painter.setPen(QPen(FromPackedRgb(m_crLine), 1));
    // Right and bottom are the exclusive limits: those two sides fall outside the box.
    const int right = width();
    const int bottom = height();
    const QPoint outline[] = {{0, bottom}, {right, bottom}, {right, 0}, {0, 0}, {0, bottom}};
    painter.drawPolyline(outline, 5);
}
