// Renders a control off screen over a known colour, so a test can tell what it painted and what
// it left alone.
#pragma once

#include <QImage>
#include <QWidget>

namespace app::test {

/// The sentinel the controls are rendered over.
inline const QColor kUnpainted(1, 2, 3);

/// `widget` rendered into an image filled with kUnpainted, without its background.
inline QImage renderControl(QWidget& widget)
{
    widget.ensurePolished();
    QImage image(widget.size(), QImage::Format_RGB32);
    image.fill(kUnpainted);
    widget.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

/// True when nothing of `image` was painted.
inline bool isUnpainted(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y) != kUnpainted)
                return false;
        }
    }
    return true;
}

} // namespace app::test
