// Fitting a stored window placement to the screens, in 64-bit sums so that no stored number
// can overflow them.
#include "app/shell/WindowPlacement.h"

#include "platform/CNumber.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

namespace shell {

namespace {

/// The four numbers of "left top right bottom", separated by blanks.
bool readFour(std::string_view text, std::array<std::int64_t, 4>& values)
{
    std::size_t at = 0;
    for (std::int64_t& value : values) {
        at = text.find_first_not_of(" \t", at);
        if (at == std::string_view::npos)
            return false;
        const std::size_t end = std::min(text.find_first_of(" \t", at), text.size());
        if (!platform::parseInt64(text.substr(at, end - at), value))
            return false;
        at = end;
    }
    return text.find_first_not_of(" \t", at) == std::string_view::npos;
}

/// The area two spans share on one axis; 0 when they do not meet.
std::int64_t overlap(std::int64_t a0, std::int64_t a1, std::int64_t b0, std::int64_t b1)
{
    return std::max<std::int64_t>(0, std::min(a1, b1) - std::max(a0, b0));
}

/// `start` moved as little as needed for a span of `length` to lie in [low, low + room).
std::int64_t placedIn(std::int64_t start, std::int64_t length, std::int64_t low, std::int64_t room)
{
    return std::clamp(start, low, low + room - length);
}

} // namespace

std::optional<QRect> fitPlacement(std::string_view text, const QList<QRect>& screens, const QMargins& frame)
{
    std::array<std::int64_t, 4> v{};
    if (screens.isEmpty() || !readFour(text, v))
        return std::nullopt;
    const auto [left, top, right, bottom] = v;
    // The numbers come from a file: each is at most 2^63 in size, so their difference is
    // computed only when it cannot overflow.
    constexpr std::int64_t kFar = std::int64_t{1} << 40;
    if (std::any_of(v.begin(), v.end(), [](std::int64_t n) { return n < -kFar || n > kFar; }))
        return std::nullopt;
    const std::int64_t width = right - left;
    const std::int64_t height = bottom - top;
    if (width < kMinPlacedSide || height < kMinPlacedSide)
        return std::nullopt;

    QRect screen = screens.front();
    std::int64_t best = 0;
    for (const QRect& s : screens) {
        const std::int64_t shared = overlap(left, right, s.left(), s.left() + std::int64_t{s.width()}) *
                                    overlap(top, bottom, s.top(), s.top() + std::int64_t{s.height()});
        if (shared > best) {
            best = shared;
            screen = s;
        }
    }
    // The client area lies inside the frame: the screen's room for it is less by the frame's sides.
    const QRect room = screen.marginsRemoved(frame);
    if (room.width() < kMinPlacedSide || room.height() < kMinPlacedSide)
        return std::nullopt;
    const std::int64_t fittedWidth = std::min<std::int64_t>(width, room.width());
    const std::int64_t fittedHeight = std::min<std::int64_t>(height, room.height());
    return QRect(static_cast<int>(placedIn(left, fittedWidth, room.left(), room.width())),
                 static_cast<int>(placedIn(top, fittedHeight, room.top(), room.height())),
                 static_cast<int>(fittedWidth), static_cast<int>(fittedHeight));
}

} // namespace shell
