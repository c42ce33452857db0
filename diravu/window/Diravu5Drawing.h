// The optimiser's progress drawing: the worker draws the stock, the tool and the current move
// into a 1028 x 1028 image and hands each finished image to the window by a queued signal.
// Nothing is drawn while the drawing switch (ANIM-MODE) is 0, as while the window is minimised.
#pragma once

#include "diravu/lib/RunLoop.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QObject>

#include <array>
#include <atomic>
#include <chrono>
#include <mutex>

class Op5Sol3;

namespace tavdiravu {
class ToolAssembly;
}

/// What the window and the worker share without locks.
struct DrawingSwitch {
    std::atomic<int> animMode{0};      ///< ANIM-MODE: 0 no drawing, above 0 draw after every move
    std::atomic<int> viewPointFlag{1}; ///< 1 while minimised or in fast mode
    std::atomic<double> tiltDeg{35.0};
    std::atomic<double> turnDeg{45.0};
};

class Diravu5Drawing : public QObject, public tavdiravu::RunObserver {
    Q_OBJECT
public:
    static constexpr int kImageSize = 1028;
    /// At most this many images per second reach the window; the drawing serves display only.
    static constexpr int kImagesPerSecond = 30;

    Diravu5Drawing(DrawingSwitch& drawing, QObject* parent = nullptr);

    /// Set before the run loop starts (worker): the solid, the tool, ANIM-COLOR and INCH-MODE.
    void prepare(const Op5Sol3* solid, const tavdiravu::ToolAssembly* tool, int animColor, int inchMode);
    /// The view's size in pixels (UI thread); the next redraw uses it.
    void setViewSize(int width, int height);

    /// The palette colour of a drawing colour 0 to 7 through the ANIM-COLOR map (15 outside).
    [[nodiscard]] QColor colour(int index) const;
    [[nodiscard]] int imagesDrawn() const { return drawn_.load(); }

    void started(const Op5Sol3& solid, const tavdiravu::ToolAssembly& tool, int animColor, int inchMode) override
    {
        prepare(&solid, &tool, animColor, inchMode);
    }
    void progress(int percent) override;
    void moved(const float from[3], const float to[3], const tavdiravu::ClRecord& record, double feed, double spindle,
               int outside) override;
    void compensation(int value) override { compensation_ = value; }

Q_SIGNALS:
    void imageReady(const QImage& image);
    void progressChanged(int percent);

private:
    struct Projection {
        double scale = 1, cx = 0, cy = 0;
        double sinA = 0, cosA = 1, sinB = 0, cosB = 1;
        int width = 1, height = 1;
        [[nodiscard]] QPointF map(double x, double y, double z) const;
    };
    [[nodiscard]] Projection projection() const;
    void redraw(const float from[3], const float to[3], const tavdiravu::ClRecord& record, double feed, double spindle,
                int outside);

    DrawingSwitch& switch_;
    const Op5Sol3* solid_ = nullptr;
    const tavdiravu::ToolAssembly* tool_ = nullptr;
    std::array<int, 8> map_{};
    int inchMode_ = 0;
    int compensation_ = 0;
    std::atomic<int> viewWidth_{500}, viewHeight_{400};
    QImage image_;
    QFont font_;
    std::chrono::steady_clock::time_point last_{};
    std::atomic<int> drawn_{0};
};
