// Coloured statics.
#include "app/controls/CXColorStatic.h"

#include "app/controls/SystemColors.h"

#include <QPainter>
#include <QStyle>

CXColorStatic::CXColorStatic(QWidget* parent) : QLabel(parent)
{
    m_textColor = GetSysColor(palette(), COLOR_BTNTEXT);
    m_backgroundColor = GetSysColor(palette(), COLOR_BTNFACE);
}

void CXColorStatic::SetFont(const QFont& font, bool redraw)
{
    QFont made = font;
    made.setWeight(m_bBold ? QFont::Bold : QFont::Normal); // 700 : 400
    setFont(made);
    redrawIf(redraw);
}

void CXColorStatic::SetBold(bool bold, bool redraw)
{
    m_bBold = bold;
    SetFont(font(), redraw);
}

void CXColorStatic::SetBackgroundColor(std::uint32_t colour, bool redraw)
{
    m_backgroundColor = FromPackedRgb(colour);
    redrawIf(redraw);
}

void CXColorStatic::SetCenterImage(bool centre, bool redraw)
{
    m_bCenterImage = centre;
    redrawIf(redraw);
}

void CXColorStatic::redrawIf(bool redraw)
{
    if (redraw)
        repaint();
}

void CXColorStatic::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const QRect client = rect();
    painter.fillRect(client, m_backgroundColor);
    if (!m_icon.isNull()) {
        const int side = style()->pixelMetric(QStyle::PM_LargeIconSize, nullptr, this);
        const QRect at(client.center().x() - side / 2 + 1, client.center().y() - side / 2 + 1, side, side);
        m_icon.paint(&painter, at);
        return;
    }
    int flags = alignment() & Qt::AlignHorizontal_Mask;
    if (flags == 0)
        flags = Qt::AlignLeft;
    flags |= m_bCenterImage ? (Qt::TextSingleLine | Qt::AlignVCenter) : (Qt::TextWordWrap | Qt::AlignTop);
    painter.setFont(font());
    painter.setPen(m_textColor);
    painter.drawText(client.translated(m_nMarginX, m_nMarginY), flags, text());
}
