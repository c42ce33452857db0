/*
 * Draws the stock, the tool and the figures of the current move into one reused image and emits a
 * copy cut to the view size. prepare has to come first, as it allocates the image and stores the
 * solid and the tool; until then moved returns at once. moved then decides by the drawing mode and
 * the time since the last image whether redraw runs. Each redraw takes a fresh projection from the
 * atomic angles and view size, so changes made by the window show in the next image.
 */
#include "diravu/window/Diravu5Drawing.h"

#include "core/sim/Op5Sol3.h"
#include "diravu/lib/ToolAssembly.h"

#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace {

// The 16-colour palette as 0x00BBGGRR values.
constexpr std::array<unsigned, 16> kPalette = {0x000000, 0xff0000, 0x0000ff, 0xff00ff, 0x00ff00, 0xffff00,
                                               0x00ffff, 0xffffff, 0xa8a8a8, 0x8e2323, 0xf3adf3, 0x8f8fbc,
                                               0x32cc99, 0x93db70, 0x3232cc, 0x7f7f7f};
constexpr double kInch = 25.399986284;

// The low byte is red and the high byte blue, so entry 1, 0xff0000, comes out as pure blue. An
// index outside 0 to 15 takes entry 15 instead of reading past the table.
QColor paletteColour(int index)
{
    const unsigned v = kPalette[static_cast<std::size_t>(index < 0 || index > 15 ? 15 : index)];
    return QColor(int(v & 0xff), int((v >> 8) & 0xff), int((v >> 16) & 0xff));
}

} // namespace

// The pixel size and the fixed-width font keep the text lines matched to the pixel positions that
// redraw passes to drawText.
Diravu5Drawing::Diravu5Drawing(DrawingSwitch& drawing, QObject* parent) : QObject(parent), switch_(drawing)
{
    font_ = QFont(QStringLiteral("Liberation Mono"));
    font_.setPixelSize(15);
    font_.setWeight(QFont::Medium);
}

// Keeps pointers, not copies: the solid and the tool have to outlive the last call of moved, and
// cuts made in the solid meanwhile show up in the next image.
void Diravu5Drawing::prepare(const Op5Sol3* solid, const tavdiravu::ToolAssembly* tool, int animColor, int inchMode)
{
    solid_ = solid;
    tool_ = tool;
    inchMode_ = inchMode;
    // Takes one hex digit per drawing colour, the highest digit for colour 0. 0x2154367 is
    // 02154367 in eight digits, so colour 1 maps to palette entry 2 and colour 3 to entry 5.
    for (int c = 0; c < 8; ++c)
        map_[static_cast<std::size_t>(c)] = (animColor >> (4 * (7 - c))) & 0xf;
    image_ = QImage(kImageSize, kImageSize, QImage::Format_RGB32);
    image_.fill(Qt::black);
}

// The upper bound keeps the copied rectangle inside the image, and the lower bound of 1 keeps the
// scale above zero.
void Diravu5Drawing::setViewSize(int width, int height)
{
    viewWidth_ = std::clamp(width, 1, kImageSize);
    viewHeight_ = std::clamp(height, 1, kImageSize);
}

QColor Diravu5Drawing::colour(int index) const
{
    if (index >= 0 && index <= 7)
        return paletteColour(map_[static_cast<std::size_t>(index)]);
    return paletteColour(index); // 8 to 15 directly, anything else 15
}

// Does not look at the drawing mode, so the percentage still goes out while no images are drawn.
void Diravu5Drawing::progress(int percent)
{
    Q_EMIT progressChanged(percent);
}

// Turns the point about z, tilts it, then scales it about the centre; screen y grows downwards,
// hence the subtraction. Without tilt and turn, x runs right and z up: with scale 2, centre 0 and
// a view of 500 x 400, the point (10, 0, 5) lands at (270, 190).
QPointF Diravu5Drawing::Projection::map(double x, double y, double z) const
{
    const double xp = x * cosB + y * sinB;
    const double yp = (y * cosB - x * sinB) * sinA + z * cosA;
    return QPointF((xp - cx) * scale + width / 2.0, height / 2.0 - scale * (yp - cy));
}

// Fits the stock's box into the view by projecting its eight corners at the current angles and
// centring their extent. Without cells it returns scale 1 about the origin.
Diravu5Drawing::Projection Diravu5Drawing::projection() const
{
    Projection p;
    p.width = viewWidth_;
    p.height = viewHeight_;
    const double a = switch_.tiltDeg.load() * std::numbers::pi / 180,
                 b = switch_.turnDeg.load() * std::numbers::pi / 180;
    p.sinA = std::sin(a);
    p.cosA = std::cos(a);
    p.sinB = std::sin(b);
    p.cosB = std::cos(b);
    if (!solid_ || !solid_->hasCells())
        return p;
    const auto& hd = solid_->header;
    // The cells are sampled at grid points, so the length is one pitch less than cols times pitch:
    // 161 columns at 0.25 span 40.
    const double x1 = (hd.cols - 1) * double(hd.pitchX), y1 = (hd.rows - 1) * double(hd.pitchY);
    double lo[2] = {1e30, 1e30}, hi[2] = {-1e30, -1e30};
    p.scale = 1;
    for (double x : {0.0, x1})
        for (double y : {0.0, y1})
            for (double z : {double(hd.minZ), double(hd.maxZ)}) {
                const double xp = x * p.cosB + y * p.sinB;
                const double yp = (y * p.cosB - x * p.sinB) * p.sinA + z * p.cosA;
                lo[0] = std::min(lo[0], xp);
                hi[0] = std::max(hi[0], xp);
                lo[1] = std::min(lo[1], yp);
                hi[1] = std::max(hi[1], yp);
            }
    // The margin of 8 is in model units and also keeps the divisors above zero for a flat extent.
    // Extents of 40 and 20 in 500 x 400 give min(500 / 48, 400 / 28), about 10.4.
    const double w = hi[0] - lo[0] + 8, h = hi[1] - lo[1] + 8;
    p.scale = std::min(p.width / w, p.height / h);
    p.cx = (lo[0] + hi[0]) / 2;
    p.cy = (lo[1] + hi[1]) / 2;
    return p;
}

void Diravu5Drawing::moved(const float from[3], const float to[3], const tavdiravu::ClRecord& record, double feed,
                           double spindle, int outside)
{
    if (switch_.animMode.load() <= 0 || image_.isNull())
        return;
    const auto now = std::chrono::steady_clock::now();
    // The integer division gives a spacing of 33 ms. A move that comes sooner gets no image of its
    // own, and last_ stays as it is, so frequent moves cannot postpone the next image forever.
    if (now - last_ < std::chrono::milliseconds(1000 / kImagesPerSecond))
        return;
    last_ = now;
    redraw(from, to, record, feed, spindle, outside);
    ++drawn_;
    // copy makes a deep copy, so a receiver that handles the signal later does not see image_
    // being overwritten by the next redraw.
    Q_EMIT imageReady(image_.copy(0, 0, viewWidth_, viewHeight_));
}

// Paints from back to front without a depth test: the bottom face, the surface lines, the tool,
// then the text, each covering what came before.
void Diravu5Drawing::redraw(const float from[3], const float to[3], const tavdiravu::ClRecord& record, double feed,
                            double spindle, int outside)
{
    (void)from;
    image_.fill(Qt::black);
    QPainter painter(&image_);
    const Projection p = projection();
    if (solid_ && solid_->hasCells()) {
        const auto& hd = solid_->header;
        const double sx = hd.pitchX, sy = hd.pitchY, bottom = hd.minZ;
        const double x1 = (hd.cols - 1) * sx, y1 = (hd.rows - 1) * sy;
        painter.setPen(Qt::NoPen);
        painter.setBrush(paletteColour(8));
        painter.drawPolygon(
            QPolygonF({p.map(0, 0, bottom), p.map(x1, 0, bottom), p.map(x1, y1, bottom), p.map(0, y1, bottom)}));
        // The top surface every k-th cell, along the rows and along the columns.
        int k = 1;
        // Thins the grid until at most 2500 points remain or k reaches 19. For 161 x 161 = 25921
        // cells, k = 3 still leaves 2880 and k = 4 leaves 1620, so every fourth line is drawn.
        if (p.scale >= 0.0001)
            while (k < 19 && double(hd.cols) * hd.rows / (double(k) * k) > 2500)
                ++k;
        // Colours the segment that ends at this cell by the low four bits of its code. A code of 0
        // or a step down keeps the previous colour, so a falling wall is drawn like the higher
        // surface it starts from. last and lastTop belong to the caller and must be reset for each
        // line.
        auto segmentColour = [&](int i, int j, int& last, float& lastTop) {
            const std::uint8_t flag = solid_->codeAt(i, j);
            const float top = solid_->top[static_cast<std::size_t>(solid_->index(i, j))];
            int state = flag & 0x0f;
            if (state == 0 || top < lastTop)
                state = last;
            last = state;
            lastTop = top;
            return state;
        };
        // The first pass follows the rows and the second the columns; i stays the column index and
        // j the row index in both.
        for (int pass = 0; pass < 2; ++pass) {
            const int lines = pass == 0 ? hd.rows : hd.cols;
            const int along = pass == 0 ? hd.cols : hd.rows;
            for (int l = 0; l < lines; l += k) {
                int last = 2;
                float lastTop = -1e30f;
                QPointF prev;
                for (int a = 0; a < along; a += k) {
                    const int i = pass == 0 ? a : l, j = pass == 0 ? l : a;
                    const QPointF q = p.map(i * sx, j * sy, solid_->top[static_cast<std::size_t>(solid_->index(i, j))]);
                    const int state = segmentColour(i, j, last, lastTop);
                    // The first point of a line has no predecessor to connect to.
                    if (a > 0) {
                        painter.setPen(QPen(colour(state > 15 ? 1 : state), 1));
                        painter.drawLine(prev, q);
                    }
                    prev = q;
                }
            }
        }
    }
    // The tool at its position: circles of its cutting part and shank.
    if (tool_) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(colour(7), 1));
        for (int index : {0, 6}) {
            const tavdiravu::ToolBody& b = tool_->body(index);
            if (!b.present())
                continue;
            QPolygonF ring;
            // 25 points at 15 degree steps: the last repeats the first and closes the polyline.
            for (int s = 0; s <= 24; ++s) {
                const double t = s * 2 * std::numbers::pi / 24;
                ring << p.map(to[0] + b.radius * std::cos(t), to[1] + b.radius * std::sin(t), to[2] + b.axialOffset);
            }
            painter.drawPolyline(ring);
        }
    }
    painter.setFont(font_);
    painter.setPen(colour(7));
    const bool inch = inchMode_ == 2;
    // Lengths are divided by kInch in inch mode and by 1 otherwise, so the same expressions serve
    // both formats. The feed is converted too, the spindle value is not.
    const double u = inch ? kInch : 1.0;
    char text[200];
    std::snprintf(text, sizeof text, inch ? "    X:%8.4f  Y:%8.4f  Z:%8.4f" : "    X:%8.3f  Y:%8.3f  Z:%8.3f",
                  to[0] / u, to[1] / u, to[2] / u);
    painter.drawText(8, 16, QString::fromLatin1(text));
    // Type 200 brings its own motion number in word 1, type 211 counts as 3 and the rest as 2. The
    // clamp below keeps the G code to one digit from 0 to 3.
    const int motion = record.type() == 200 ? record.word(1) : (record.type() == 211 ? 3 : 2);
    std::snprintf(text, sizeof text,
                  inch ? "G0%d X:%8.4f  Y:%8.4f  Z:%8.4f  F:%5.2f  S:%4.lf"
                       : "G0%d X:%8.3f  Y:%8.3f  Z:%8.3f  F:%4.f  S:%4.lf",
                  std::clamp(motion, 0, 3), to[0] / u, to[1] / u, to[2] / u, inch ? feed / u : feed, spindle);
    painter.drawText(8, 30, QString::fromLatin1(text));
    // A record of type 200 shows the straight distance between the two positions; other types show
    // three values stored in the record.
    if (record.type() == 200) {
        const double length = std::sqrt((to[0] - from[0]) * (to[0] - from[0]) + (to[1] - from[1]) * (to[1] - from[1]) +
                                        (to[2] - from[2]) * (to[2] - from[2]));
        std::snprintf(text, sizeof text, inch ? "Length %8.4lf" : "Length %8.3lf", length / u);
    } else {
        std::snprintf(text, sizeof text, inch ? "I:%8.4f  J:%8.4f  K:%8.4f" : "I:%8.3f  J:%8.3f  K:%8.3f",
                      record.real(6) / u, record.real(7) / u, record.real(8) / u);
    }
    painter.drawText(36, 44, QString::fromLatin1(text));
    if (compensation_ > 0) {
        painter.setPen(colour(5));
        painter.drawText(288, 44, QStringLiteral("C%1").arg(compensation_));
    }
    if (outside != 0) {
        painter.setPen(colour(4));
        painter.drawText(309, 44, outside > 0 ? QStringLiteral("Z+") : QStringLiteral("Z-"));
    }
}
