/*
 * Keeps the last image given to showImage, repaints it unscaled from the top-left corner, and
 * reports size changes through resized.
 */
#include "diravu/window/CDiravu5View.h"

#include <QPainter>
#include <QResizeEvent>

CDiravu5View::CDiravu5View(QWidget* parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setCursor(Qt::ArrowCursor);
}

void CDiravu5View::showImage(const QImage& image)
{
    image_ = image;
    ++shown_;
    update();
}

void CDiravu5View::paintEvent(QPaintEvent*)
{
    // Until the first image arrives, only the black auto-filled background shows.
    if (image_.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, image_);
}

void CDiravu5View::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Q_EMIT resized(event->size().width(), event->size().height());
}
