// The optimiser's view: shows the latest image the worker drew, on black.
#pragma once

#include <QImage>
#include <QWidget>

class CDiravu5View : public QWidget {
    Q_OBJECT
public:
    explicit CDiravu5View(QWidget* parent = nullptr);
    /// Takes a finished image (queued from the worker).
    void showImage(const QImage& image);
    [[nodiscard]] int imagesShown() const { return shown_; }

Q_SIGNALS:
    void resized(int width, int height);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage image_;
    int shown_ = 0;
};
