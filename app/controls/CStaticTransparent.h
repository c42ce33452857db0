// The pictures of the panel, wizard and settings pages: the control's bitmap drawn with a
// transparent colour, or faded (every other pixel showing the background) when switched off.
#pragma once

#include <QImage>
#include <QLabel>

#include <cstdint>

class CStaticTransparent : public QLabel {
    Q_OBJECT
public:
    /// No tint.
    static constexpr std::int64_t kNoTint = -1;

    explicit CStaticTransparent(QWidget* parent = nullptr);

    /// The control's bitmap (as its picture was set on the dialog); a null image clears it.
    void SetBitmap(const QImage& bitmap);
    [[nodiscard]] const QImage& GetBitmap() const { return m_bitmap; }
    /// Attaches to the dialog's picture: the transparent colour becomes the bitmap's pixel (0, 0).
    void SubclassDlgItem();
    /// 1 normal, 0 faded; the parent repaints its background under the control first.
    void SetImageIndex(int shown);
    [[nodiscard]] int GetImageIndex() const { return m_nShown; }
    /// Faded pixels in one colour (packed RGB) instead of the bitmap's; kNoTint for none.
    void SetTint(std::int64_t tint)
    {
        m_tint = tint;
        update();
    }
    [[nodiscard]] std::uint32_t GetTransparentColor() const { return m_transparent; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::int64_t m_tint = kNoTint;
    std::uint32_t m_transparent = 0;
    int m_nShown = 1;
    QImage m_bitmap;
};
