// Drawing, hover tracking and clicks of the icon button.
#include "app/controls/CIConButton.h"

#include "app/resources/ControlPictures.h"
#include "app/controls/SystemColors.h"
#include "app/resources/StringTable.h"

#include "platform/Desktop.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMaxLinkTarget = 260;
constexpr int kMaxShade = 255;

QImage transparentBitmap(const QImage& bitmap, std::uint32_t transparent)
{
    return WithTransparentColor(bitmap, FromPackedRgb(transparent).rgb());
}

} // namespace

CIConButton::CIConButton(QWidget* parent) : QPushButton(parent)
{
    setMouseTracking(true);
    ResetColors(false);
    connect(this, &QAbstractButton::clicked, this, &CIConButton::onClicked);
}

void CIConButton::SubclassStyle(bool checkBox, bool defaultPush)
{
    m_bCheckBox = checkBox;
    m_bIsDefault = defaultPush;
}

int CIConButton::ResetColors(bool repaint)
{
    const QRgb face = GetSysColor(palette(), COLOR_BTNFACE).rgb();
    const QRgb text = GetSysColor(palette(), COLOR_BTNTEXT).rgb();
    for (int i = 0; i < BTNST_MAX_COLORS; ++i)
        m_crColors[i] = i % 2 == 0 ? face : text;
    repaintIf(repaint);
    return BTNST_OK;
}

int CIConButton::SetStateColor(int index, std::uint32_t colour, bool repaint)
{
    if (index < 0 || index >= BTNST_MAX_COLORS)
        return BTNST_INVALIDINDEX;
    m_crColors[index] = FromPackedRgb(colour).rgb();
    repaintIf(repaint);
    return BTNST_OK;
}

int CIConButton::GetStateColor(int index, std::uint32_t& colour) const
{
    if (index < 0 || index >= BTNST_MAX_COLORS)
        return BTNST_INVALIDINDEX;
    colour = ToPackedRgb(QColor::fromRgb(m_crColors[index]));
    return BTNST_OK;
}

int CIConButton::ShadeStateColor(int index, int shade, bool repaint)
{
    if (index < 0 || index >= BTNST_MAX_COLORS)
        return BTNST_INVALIDINDEX;
    if (shade < -kMaxShade || shade > kMaxShade)
        return BTNST_BADPARAM;
    const QColor colour = QColor::fromRgb(m_crColors[index]);
    int amount = shade;
    for (const int channel : {colour.red(), colour.green(), colour.blue()}) {
        if (shade > 0)
            amount = std::min(amount, 255 - channel);
        else
            amount = std::max(amount, -channel);
    }
    m_crColors[index] = qRgb(colour.red() + amount, colour.green() + amount, colour.blue() + amount);
    repaintIf(repaint);
    return BTNST_OK;
}

int CIConButton::SetChecked(bool checked, bool repaint)
{
    if (m_bCheckBox) {
        m_bChecked = checked;
        repaintIf(repaint);
    }
    return BTNST_OK;
}

int CIConButton::SetLinkTarget(const std::optional<QString>& target)
{
    m_strLinkTarget = target ? target->left(kMaxLinkTarget) : QString();
    return BTNST_OK;
}

int CIConButton::EnableTransparentDrawing(bool repaint)
{
    m_bTransparent = true;
    m_background = QImage(); // taken again at the next paint
    repaintIf(repaint);
    return BTNST_OK;
}

int CIConButton::CaptureBackground(const QImage* parentImage)
{
    if (!m_bTransparent || parentImage == nullptr)
        return BTNST_BADPARAM;
    m_background = parentImage->copy(geometry());
    return BTNST_OK;
}

int CIConButton::SetTipText(const QString& text, bool activate)
{
    m_strTip = text;
    EnableTip(activate);
    return BTNST_OK;
}

int CIConButton::SetTipText(int stringId, bool activate)
{
    const QString text = LoadQString(stringId);
    if (text.isEmpty())
        return BTNST_OK;
    return SetTipText(text, activate);
}

void CIConButton::EnableTip(bool activate)
{
    m_bTipActive = activate;
    setToolTip(activate ? m_strTip : QString());
}

int CIConButton::SetHoverCursor(int cursorId, bool repaint)
{
    m_bHasHoverCursor = false;
    unsetCursor();
    if (cursorId != 0) {
        if (!LoadCursorResource(cursorId, m_hoverCursor))
            return BTNST_INVALIDRESOURCE;
        m_bHasHoverCursor = true;
        setCursor(m_hoverCursor);
    }
    repaintIf(repaint);
    return BTNST_OK;
}

int CIConButton::SetFlatStyle(bool flat, bool repaint)
{
    m_bIsFlat = flat;
    repaintIf(repaint);
    return BTNST_OK;
}

int CIConButton::SetBorderVisible(bool visible, bool repaint)
{
    m_bDrawBorder = visible;
    repaintIf(repaint);
    return BTNST_OK;
}

int CIConButton::SetFlatFocusVisible(bool visible, bool repaint)
{
    m_bDrawFlatFocus = visible;
    repaintIf(repaint);
    return BTNST_OK;
}

int CIConButton::SetImageAlignment(int alignment, bool repaint)
{
    if (alignment < ST_ALIGN_HORIZ || alignment > ST_ALIGN_OVERLAP)
        return BTNST_INVALIDALIGN;
    m_nAlign = alignment;
    repaintIf(repaint);
    return BTNST_OK;
}

int CIConButton::SetPressOffsetStyle(int style, bool repaint)
{
    switch (style) {
    case 0:
        m_nPressOffsetX = 1;
        m_nPressOffsetY = 1;
        break;
    case 1:
        m_nPressOffsetX = 0;
        m_nPressOffsetY = 2;
        break;
    default:
        return BTNST_INVALIDPRESSEDSTYLE;
    }
    repaintIf(repaint);
    return BTNST_OK;
}

int CIConButton::SetIcons(const QImage& icon, const QImage& second)
{
    m_icons[0] = icon.convertToFormat(QImage::Format_ARGB32);
    m_icons[1] = second.isNull() ? QImage() : second.convertToFormat(QImage::Format_ARGB32);
    m_bitmaps[0] = m_bitmaps[1] = QImage();
    update();
    return BTNST_OK;
}

int CIConButton::SetIcons(int iconId, int secondId)
{
    const QImage icon = LoadBitmapResource(iconId);
    if (icon.isNull())
        return BTNST_INVALIDRESOURCE;
    QImage second;
    if (secondId == kGrayIcon)
        second = MakeGrayIcon(icon);
    else if (secondId != 0) {
        second = LoadBitmapResource(secondId);
        if (second.isNull())
            return BTNST_INVALIDRESOURCE;
    }
    return SetIcons(icon, second);
}

int CIConButton::SetBitmapImages(const QImage& bitmap, std::uint32_t transparent, const QImage& second,
                                 std::uint32_t secondTransparent)
{
    if (bitmap.isNull())
        return BTNST_INVALIDRESOURCE;
    m_bitmaps[0] = transparentBitmap(bitmap, transparent);
    m_bitmaps[1] = second.isNull() ? QImage() : transparentBitmap(second, secondTransparent);
    m_icons[0] = m_icons[1] = QImage();
    update();
    return BTNST_OK;
}

int CIConButton::SetBitmapImages(int bitmapId, std::uint32_t transparent, int secondId, std::uint32_t secondTransparent)
{
    const QImage bitmap = LoadBitmapResource(bitmapId);
    const QImage second = secondId != 0 ? LoadBitmapResource(secondId) : QImage();
    if (bitmap.isNull() || (secondId != 0 && second.isNull()))
        return BTNST_INVALIDRESOURCE;
    return SetBitmapImages(bitmap, transparent, second, secondTransparent);
}

int CIConButton::FitToImage()
{
    const QImage& image = !m_icons[0].isNull() ? m_icons[0] : m_bitmaps[0];
    if (!image.isNull())
        resize(image.size());
    m_nMarginX = 0;
    m_nMarginY = 0;
    return BTNST_OK;
}

QImage CIConButton::MakeGrayIcon(const QImage& icon)
{
    QImage grey = icon.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const QRgb pixel = line[x];
            if ((pixel & 0xFFFFFFu) == 0)
                continue; // black stays black
            const int value =
                static_cast<int>(std::lround(0.299 * qRed(pixel) + 0.587 * qGreen(pixel) + 0.114 * qBlue(pixel)));
            line[x] = qRgba(value, value, value, qAlpha(pixel));
        }
    }
    return grey;
}

// ---- Drawing ----

bool CIConButton::pressedLook() const
{
    return isDown() || (m_bCheckBox && m_bChecked);
}

void CIConButton::repaintIf(bool repaint)
{
    if (repaint)
        update();
}

void CIConButton::placeImage(const QRect& rect, const QSize& image, bool hasCaption, QRect& imageRect,
                             QRect& captionRect) const
{
    captionRect = rect;
    int x = rect.left() + (rect.width() - image.width()) / 2;
    int y = rect.top() + (rect.height() - image.height()) / 2;
    switch (m_nAlign) {
    case ST_ALIGN_HORIZ:
        if (hasCaption) {
            x = rect.left() + m_nMarginX;
            captionRect.setLeft(x + image.width());
        }
        break;
    case ST_ALIGN_VERT:
        if (hasCaption) {
            y = rect.top() + m_nMarginY;
            captionRect.setTop(y + image.height());
        }
        break;
    case ST_ALIGN_HORIZ_RIGHT:
        if (hasCaption) {
            x = rect.right() + 1 - m_nMarginX - image.width();
            captionRect.setRight(x - 1);
        }
        break;
    default:
        break;
    }
    if (pressedLook() && !m_bCheckBox) {
        x += m_nPressOffsetX;
        y += m_nPressOffsetY;
    }
    imageRect = QRect(QPoint(x, y), image);
}

void CIConButton::PaintBackground(QPainter& painter, const QRect& rect)
{
    const int index = m_bMouseOnButton || pressedLook() ? BTNST_COLOR_BK_IN
                      : hasFocus()                      ? BTNST_COLOR_BK_FOCUS
                                                        : BTNST_COLOR_BK_OUT;
    painter.fillRect(rect, stateColor(index));
}

void CIConButton::PaintBorder(QPainter& painter, const QRect& rect)
{
    const bool pressed = pressedLook();
    const QColor topLeft = GetSysColor(palette(), pressed ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT);
    const QColor bottomRight = GetSysColor(palette(), pressed ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW);
    painter.setPen(topLeft);
    painter.drawLine(rect.topLeft(), rect.topRight());
    painter.drawLine(rect.topLeft(), rect.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    painter.drawLine(rect.topRight(), rect.bottomRight());
}

void CIConButton::PaintIcon(QPainter& painter, const QRect& image)
{
    const bool first = m_icons[1].isNull() || m_bMouseOnButton || pressedLook();
    const QImage& icon = first ? m_icons[0] : m_icons[1];
    painter.drawImage(image.topLeft(), isEnabled() ? icon : MakeGrayIcon(icon));
}

void CIConButton::PaintBitmap(QPainter& painter, const QRect& image)
{
    const bool first = m_bitmaps[1].isNull() || m_bMouseOnButton || pressedLook();
    const QImage& bitmap = first ? m_bitmaps[0] : m_bitmaps[1];
    if (isEnabled() || !m_bEmbossDisabled) {
        painter.drawImage(image.topLeft(), bitmap);
        return;
    }
    painter.fillRect(image, Qt::white);
    painter.drawImage(image.topLeft(), MakeGrayIcon(bitmap));
}

void CIConButton::PaintCaption(QPainter& painter, const QRect& caption)
{
    const QString text = this->text();
    if (text.isEmpty())
        return;
    QRect area = caption;
    if (pressedLook() && !m_bCheckBox)
        area.translate(m_nPressOffsetX, m_nPressOffsetY);
    const int flags = Qt::TextWordWrap | Qt::AlignCenter;
    painter.setFont(font());
    if (!isEnabled()) {
        painter.setPen(GetSysColor(palette(), COLOR_BTNHIGHLIGHT));
        painter.drawText(area.translated(1, 1), flags, text);
        painter.setPen(GetSysColor(palette(), COLOR_BTNSHADOW));
        painter.drawText(area, flags, text);
        return;
    }
    const bool in = m_bMouseOnButton || pressedLook();
    painter.setPen(stateColor(in ? BTNST_COLOR_FG_IN : BTNST_COLOR_FG_OUT));
    painter.drawText(area, flags, text);
}

void CIConButton::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    QRect item = rect();
    const bool pressed = pressedLook();
    const bool focused = hasFocus();
    if (!m_bIsFlat && (focused || m_bIsDefault)) {
        painter.setPen(Qt::black);
        painter.drawRect(item.adjusted(0, 0, -1, -1));
        item.adjust(1, 1, -1, -1);
    }
    if (m_bTransparent) {
        if (m_background.isNull() && parentWidget() != nullptr) {
            // The parent's own pixels under the button, without its children (this button).
            QWidget* parent = parentWidget();
            m_background = QImage(size(), QImage::Format_RGB32);
            m_background.fill(parent->palette().color(parent->backgroundRole()));
            parent->render(&m_background, QPoint(), QRegion(geometry()), QWidget::DrawWindowBackground);
        }
        painter.drawImage(QPoint(0, 0), m_background);
    } else {
        PaintBackground(painter, item);
    }
    if (pressed) {
        if (!m_bIsFlat) {
            painter.setPen(GetSysColor(palette(), COLOR_BTNSHADOW));
            painter.drawRect(item.adjusted(0, 0, -1, -1));
        } else if (m_bDrawBorder) {
            PaintBorder(painter, item);
        }
    } else if (!m_bIsFlat) {
        painter.setPen(GetSysColor(palette(), COLOR_BTNHIGHLIGHT));
        painter.drawLine(item.topLeft(), item.topRight());
        painter.drawLine(item.topLeft(), item.bottomLeft());
        painter.setPen(GetSysColor(palette(), COLOR_3DLIGHT));
        painter.drawLine(item.left() + 1, item.top() + 1, item.right() - 1, item.top() + 1);
        painter.drawLine(item.left() + 1, item.top() + 1, item.left() + 1, item.bottom() - 1);
        painter.setPen(GetSysColor(palette(), COLOR_3DDKSHADOW));
        painter.drawLine(item.bottomLeft(), item.bottomRight());
        painter.drawLine(item.topRight(), item.bottomRight());
        painter.setPen(GetSysColor(palette(), COLOR_BTNSHADOW));
        painter.drawLine(item.left() + 1, item.bottom() - 1, item.right() - 1, item.bottom() - 1);
        painter.drawLine(item.right() - 1, item.top() + 1, item.right() - 1, item.bottom() - 1);
    } else if (m_bMouseOnButton && m_bDrawBorder) {
        PaintBorder(painter, item);
    }

    const QString caption = text();
    QRect captionRect = item;
    const bool hasIcon = !m_icons[0].isNull();
    const bool hasBitmap = !hasIcon && !m_bitmaps[0].isNull();
    if (hasIcon || hasBitmap) {
        QRect imageRect;
        placeImage(item, (hasIcon ? m_icons[0] : m_bitmaps[0]).size(), !caption.isEmpty(), imageRect, captionRect);
        if (hasIcon)
            PaintIcon(painter, imageRect);
        else
            PaintBitmap(painter, imageRect);
    }
    PaintCaption(painter, captionRect);

    if (focused && (!m_bIsFlat || m_bDrawFlatFocus)) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = item.adjusted(3, 3, -3, -3);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

// ---- Hover, clicks and state changes ----

void CIConButton::setHover(bool hover)
{
    if (m_bMouseOnButton == hover)
        return;
    m_bMouseOnButton = hover;
    update();
}

void CIConButton::enterEvent(QEnterEvent* event)
{
    QPushButton::enterEvent(event);
    if (!m_bIsFlat)
        return;
    if ((QApplication::mouseButtons() & Qt::LeftButton) && !m_bMouseOnButton)
        return;
    setHover(m_bAlwaysTrack || QApplication::activeWindow() != nullptr);
}

void CIConButton::mouseMoveEvent(QMouseEvent* event)
{
    QPushButton::mouseMoveEvent(event);
    if (!m_bIsFlat)
        return;
    if ((event->buttons() & Qt::LeftButton) && !m_bMouseOnButton)
        return;
    const bool over = rect().contains(event->position().toPoint());
    setHover(over && (m_bAlwaysTrack || QApplication::activeWindow() != nullptr));
}

void CIConButton::leaveEvent(QEvent* event)
{
    QPushButton::leaveEvent(event);
    setHover(false);
}

void CIConButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event); // a double click counts as one more click
}

void CIConButton::focusOutEvent(QFocusEvent* event)
{
    QPushButton::focusOutEvent(event);
    setHover(false);
}

void CIConButton::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    switch (event->type()) {
    case QEvent::ActivationChange:
        if (!isActiveWindow())
            setHover(false);
        break;
    case QEvent::EnabledChange:
        if (!isEnabled()) {
            if (hasFocus() && parentWidget() != nullptr)
                focusNextPrevChild(/*next=*/true);
            setHover(false);
        }
        break;
    case QEvent::PaletteChange:
        m_background = QImage();
        ResetColors(true);
        break;
    default:
        break;
    }
}

void CIConButton::onClicked()
{
    setFocus(Qt::MouseFocusReason);
    if (m_bCheckBox) {
        m_bChecked = !m_bChecked;
        update();
        return;
    }
    if (!m_strLinkTarget.isEmpty())
        (void)platform::openWithDesktop(m_strLinkTarget.toStdString());
}
