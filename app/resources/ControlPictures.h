// The pictures of the owner-drawn controls, drawn by the program itself: the round help
// button's question marks (135 pressed, 136 normal), the five workflow step pictures (137 to
// 141, 19 × 19 on white, the transparent colour), the conversion tolerance's illustration (278)
// and the link cursor (188); the settings dialogs' pictures (SettingsPictures.h) and the tool
// bar's (199, 201, ToolBarPictures.h) are found by their ids here too.
#pragma once

#include <QCursor>
#include <QImage>

/// The bitmap `id`; a null image for an id the program has no picture for.
[[nodiscard]] QImage LoadBitmapResource(int id);
/// `bitmap` with every pixel of colour `key` (alpha ignored) made fully transparent: a bitmap
/// drawn "through its mask".
[[nodiscard]] QImage WithTransparentColor(const QImage& bitmap, QRgb key);
/// The link cursor (188); false for any other id.
[[nodiscard]] bool LoadCursorResource(int id, QCursor& cursor);
