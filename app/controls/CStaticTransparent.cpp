// Transparent and faded pictures.
#include "app/controls/CStaticTransparent.h"

#include "app/controls/SystemColors.h"

#include <QPainter>

namespace {

/// Row y of the checkerboard: 0xAA on even rows, 0x55 on odd ones, a set bit (most significant
/// first) marking a pixel that shows the background.
bool checkerboardBit(int x, int y)
{
    const unsigned char row = y % 2 == 0 ? 0xAA : 0x55;
    return (row >> (7 - x % 8)) & 1u;
}

} // namespace

CStaticTransparent::CStaticTransparent(QWidget* parent) : QLabel(parent)
{
    m_transparent = ToPackedRgb(GetSysColor(palette(), COLOR_BTNFACE));
}

void CStaticTransparent::SetBitmap(const QImage& bitmap)
{
    m_bitmap = bitmap.convertToFormat(QImage::Format_RGB32);
    // The picture is drawn at its own size: the layout must not give it less, or its bottom or
    // side is cut off (the pictures of the 上面 page, the size picture beside 比率固定).
    setMinimumSize(m_bitmap.size());
    update();
}

void CStaticTransparent::SubclassDlgItem()
{
    if (!m_bitmap.isNull())
        m_transparent = ToPackedRgb(QColor::fromRgb(m_bitmap.pixel(0, 0)));
}

void CStaticTransparent::SetImageIndex(int shown)
{
    m_nShown = shown;
    if (parentWidget() != nullptr)
        parentWidget()->update(geometry());
    update();
}

void CStaticTransparent::paintEvent(QPaintEvent* /*event*/)
{
    if (m_bitmap.isNull())
        return;
    QImage out(m_bitmap.size(), QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    if (m_nShown == 1) {
        // The key is read from the picture at paint time.
        const QRgb key = m_bitmap.pixel(0, 0) & 0xFFFFFFu;
        for (int y = 0; y < m_bitmap.height(); ++y) {
            for (int x = 0; x < m_bitmap.width(); ++x) {
                const QRgb pixel = m_bitmap.pixel(x, y);
                if ((pixel & 0xFFFFFFu) != key)
                    out.setPixel(x, y, pixel | 0xFF000000u);
            }
        }
    } else {
        const QRgb key = FromPackedRgb(m_transparent).rgb() & 0xFFFFFFu;
        const QRgb tint = m_tint != kNoTint ? FromPackedRgb(static_cast<std::uint32_t>(m_tint)).rgb() : 0;
        for (int y = 0; y < m_bitmap.height(); ++y) {
            for (int x = 0; x < m_bitmap.width(); ++x) {
                const QRgb pixel = m_bitmap.pixel(x, y);
                if (checkerboardBit(x, y) || (pixel & 0xFFFFFFu) == key)
                    continue;
                out.setPixel(x, y, m_tint != kNoTint ? tint : pixel | 0xFF000000u);
            }
        }
    }
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), out);
}
