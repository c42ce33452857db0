// The flat or 3-D button of the detail pages: an optional icon or bitmap beside or above its
// caption, six state colours, hover tracking, a check-box mode and a link target opened on click.
#pragma once

#include <QCursor>
#include <QImage>
#include <QPushButton>
#include <QString>

#include <cstdint>
#include <optional>

class CIConButton : public QPushButton {
    Q_OBJECT
public:
    /// Results of the operations.
    enum Result : int {
        BTNST_OK = 0,
        BTNST_INVALIDRESOURCE = 1,
        BTNST_FAILEDMASK = 2,
        BTNST_INVALIDINDEX = 3,
        BTNST_INVALIDALIGN = 4,
        BTNST_BADPARAM = 5,
        BTNST_INVALIDPRESSEDSTYLE = 6,
    };
    /// The six state colours.
    enum StateColor : int {
        BTNST_COLOR_BK_IN = 0,  ///< background, hovered or pressed
        BTNST_COLOR_FG_IN = 1,  ///< text, hovered or pressed
        BTNST_COLOR_BK_OUT = 2, ///< background, normal
        BTNST_COLOR_FG_OUT = 3, ///< text, normal
        BTNST_COLOR_BK_FOCUS = 4,
        BTNST_COLOR_FG_FOCUS = 5,
        BTNST_MAX_COLORS = 6,
    };
    /// Where the image sits against the caption.
    enum ImageAlignment : int {
        ST_ALIGN_HORIZ = 0,       ///< left of the caption
        ST_ALIGN_VERT = 1,        ///< above it
        ST_ALIGN_HORIZ_RIGHT = 2, ///< right of it
        ST_ALIGN_OVERLAP = 3,     ///< no placement
    };
    /// The second-icon value that asks for a grey copy of the first.
    static constexpr int kGrayIcon = -2;

    explicit CIConButton(QWidget* parent = nullptr);

    /// What the button takes from its dialog style when attached: the check-box style turns
    /// check-box mode on, the default-push style sets the default flag.
    void SubclassStyle(bool checkBox, bool defaultPush);

    int ResetColors(bool repaint = true);
    /// Colour 0..5 (packed RGB); BTNST_INVALIDINDEX and no change for another index.
    int SetStateColor(int index, std::uint32_t colour, bool repaint = true);
    int GetStateColor(int index, std::uint32_t& colour) const;
    /// Adds one amount to red, green and blue: the largest amount of the shade's sign, at most
    /// its size, that keeps all three within 0..255. BTNST_BADPARAM for a shade beyond ±255.
    int ShadeStateColor(int index, int shade, bool repaint = true);
    /// Only in check-box mode.
    int SetChecked(bool checked, bool repaint = true);
    [[nodiscard]] bool IsChecked() const { return m_bChecked; }
    /// Opened with the desktop on click; up to 260 characters; none clears it.
    int SetLinkTarget(const std::optional<QString>& target);
    /// Transparent mode: the background is the parent's pixels under the button, taken again at
    /// the next paint.
    int EnableTransparentDrawing(bool repaint = true);
    /// Takes the background again from `parentImage` (the parent's client area); BTNST_BADPARAM
    /// when not in transparent mode or without an image.
    int CaptureBackground(const QImage* parentImage);
    [[nodiscard]] bool IsDefaultButton() const { return m_bIsDefault; }
    void SetTrackAlways(bool always) { m_bAlwaysTrack = always; }
    /// The tool tip; a string id whose text is empty does nothing.
    int SetTipText(const QString& text, bool activate = true);
    int SetTipText(int stringId, bool activate = true);
    void EnableTip(bool activate);
    /// The cursor shown over the button (0 none); BTNST_INVALIDRESOURCE when it cannot be loaded.
    int SetHoverCursor(int cursorId, bool repaint = true);
    int SetFlatStyle(bool flat, bool repaint = true);
    int SetBorderVisible(bool visible, bool repaint = true);
    int SetFlatFocusVisible(bool visible, bool repaint = true);
    int SetImageAlignment(int alignment, bool repaint = true);
    /// 0: pressed content moves by (1, 1); 1: by (0, 2).
    int SetPressOffsetStyle(int style, bool repaint = true);
    /// The first icon for hovered or pressed, the second for the normal state (none: the first
    /// serves both; kGrayIcon as id: a grey copy of the first).
    int SetIcons(const QImage& icon, const QImage& second);
    int SetIcons(int iconId, int secondId);
    /// Bitmaps with their transparent colours (packed RGB), first for hovered or pressed.
    int SetBitmapImages(const QImage& bitmap, std::uint32_t transparent, const QImage& second,
                        std::uint32_t secondTransparent);
    int SetBitmapImages(int bitmapId, std::uint32_t transparent, int secondId, std::uint32_t secondTransparent);
    /// Resizes to the icon's size, else the bitmap's, and sets the image margins to 0.
    int FitToImage();

    [[nodiscard]] bool isHovered() const { return m_bMouseOnButton; }

    /// Every non-black pixel becomes grey round(0.299 R + 0.587 G + 0.114 B); black stays black
    /// and the alpha is kept.
    [[nodiscard]] static QImage MakeGrayIcon(const QImage& icon);

protected:
    virtual void PaintBackground(QPainter& painter, const QRect& rect);
    virtual void PaintBorder(QPainter& painter, const QRect& rect);
    virtual void PaintIcon(QPainter& painter, const QRect& image);
    virtual void PaintBitmap(QPainter& painter, const QRect& image);
    virtual void PaintCaption(QPainter& painter, const QRect& caption);

    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void onClicked();
    void setHover(bool hover);
    void repaintIf(bool repaint);
    /// Where the image and the caption go inside `rect`.
    void placeImage(const QRect& rect, const QSize& image, bool hasCaption, QRect& imageRect, QRect& captionRect) const;
    [[nodiscard]] bool pressedLook() const;
    [[nodiscard]] QColor stateColor(int index) const { return QColor::fromRgb(m_crColors[index]); }

    bool m_bEmbossDisabled = true;
    int m_nMarginX = 3;
    int m_nMarginY = 3;
    int m_nPressOffsetX = 1;
    int m_nPressOffsetY = 1;
    bool m_bIsFlat = true;
    bool m_bMouseOnButton = false;
    bool m_bTransparent = false;
    bool m_bIsDefault = false;
    bool m_bCheckBox = false;
    int m_nAlign = ST_ALIGN_HORIZ;
    bool m_bDrawBorder = true;
    bool m_bDrawFlatFocus = false;
    /// As QRgb (0xAARRGGBB) for drawing; read and written as packed RGB.
    QRgb m_crColors[BTNST_MAX_COLORS] = {};
    QCursor m_hoverCursor;
    bool m_bHasHoverCursor = false;
    QImage m_background;
    bool m_bAlwaysTrack = true;
    bool m_bChecked = false;
    QString m_strLinkTarget;
    QImage m_icons[2];
    QImage m_bitmaps[2];
    bool m_bTipActive = false;
    QString m_strTip;
};
