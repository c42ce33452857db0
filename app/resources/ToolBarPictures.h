// The main window's tool bar pictures, drawn by the program itself: bitmap 201 holds the
// buttons' images and bitmap 199 the same images for disabled buttons, side by side in the tool
// bar's order, each 36 × 36 on yellow (RGB 255, 255, 0), the transparent colour.
#pragma once

#include <QImage>

/// Bitmap 201 (`disabled` false) or 199 (`disabled` true).
[[nodiscard]] QImage ToolBarPicture(bool disabled);
/// The number of images in a tool bar picture.
inline constexpr int kToolBarImageCount = 8;
/// The side of one image (pixels).
inline constexpr int kToolBarImageSize = 36;
