// Where the main window opens: the placement the last run left in the registry, fitted to the
// screens there are now. A placement larger than every screen, outside all of them or beyond
// what an int holds would make a window the display cannot show (or a buffer of gigabytes).
#pragma once

#include <QList>
#include <QMargins>
#include <QRect>

#include <optional>
#include <string_view>

namespace shell {

/// The smallest side a stored placement may have, in pixels; a smaller one is not used.
inline constexpr int kMinPlacedSide = 200;

/// The window rectangle for the stored placement `text` ("left top right bottom", four whole
/// numbers, the window's client area) on the screens whose available areas are `screens` (the
/// primary one first): the stored size cut to the screen the rectangle overlaps most (the
/// primary one when it overlaps none), moved as little as needed to lie wholly on it together
/// with the window manager's `frame` around it (its title bar above), so that the title bar can
/// be grabbed. None when the text is not four whole numbers, a side is below kMinPlacedSide, or
/// there is no screen.
[[nodiscard]] std::optional<QRect> fitPlacement(std::string_view text, const QList<QRect>& screens,
                                                const QMargins& frame = {});

} // namespace shell
