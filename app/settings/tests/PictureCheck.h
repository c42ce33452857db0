// Checks of a dialog's pictures: the control with the id shows the bitmap it is given, through its
// mask or plainly, and a masked bitmap leaves no half-white edge when the white is taken away.
#pragma once

#include "app/controls/CStaticTransparent.h"
#include "app/gui/ControlMap.h"
#include "app/resources/ControlPictures.h"

#include <QLabel>
#include <QPixmap>

#include <gtest/gtest.h>

namespace app::test {

/// Picture `id` below `root` shows bitmap `bitmapId`: a masked picture holds the bitmap with
/// white as its mask colour, a plain one shows the bitmap as it is.
inline void expectPicture(const QWidget* root, int id, int bitmapId, bool masked)
{
    SCOPED_TRACE(testing::Message() << "picture " << id << ", bitmap " << bitmapId);
    const QImage bitmap = LoadBitmapResource(bitmapId).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(bitmap.isNull());
    if (masked) {
        auto* picture = gui::control<CStaticTransparent>(root, id);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->GetBitmap(), bitmap);
        EXPECT_EQ(picture->size(), bitmap.size());
        EXPECT_EQ(picture->GetTransparentColor(), 0xFFFFFFu) << "white is the mask";
        int shown = 0;
        for (int y = 0; y < bitmap.height(); ++y) {
            for (int x = 0; x < bitmap.width(); ++x) {
                const QColor colour = bitmap.pixelColor(x, y);
                if (colour == Qt::white)
                    continue;
                ++shown;
                ASSERT_FALSE(colour.red() > 0xF0 && colour.green() > 0xF0 && colour.blue() > 0xF0)
                    << "a half-white edge pixel at " << x << "," << y;
            }
        }
        EXPECT_GT(shown, bitmap.width() * bitmap.height() / 20) << "something is drawn";
    } else {
        auto* picture = gui::control<QLabel>(root, id);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->pixmap().toImage().convertToFormat(QImage::Format_RGB32), bitmap);
    }
}

} // namespace app::test
