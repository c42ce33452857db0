#include "app/output/CTAVHoleView.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

TPMBox3D Box(double x0, double y0, double x1, double y1)
{
    TPMBox3D b;
    b.Merge(TPMVec3D(x0, y0, 0));
    b.Merge(TPMVec3D(x1, y1, 10));
    return b;
}

// First and last dark pixel of a row, -1 when there is none.
std::pair<int, int> DarkSpan(const QImage& img, int y)
{
    int first = -1, last = -1;
    for (int x = 0; x < img.width(); ++x)
        if (qGray(img.pixel(x, y)) < 64) {
            if (first < 0)
                first = x;
            last = x;
        }
    return {first, last};
}

} // namespace

TEST(CTAVHoleView, StockFillsTheHeightAtTheScaleOfItsLargerSide)
{
    CTAVHoleView view;
    view.resize(300, 200);
    view.InitResources();
    ASSERT_TRUE(view.LoadBoxes(Box(-30, -20, 30, 20), TPMBox3D(), TPMBox3D()));
    EXPECT_DOUBLE_EQ(view.Scale(), 196.0 / 60.0);
    const QImage img = view.grab().toImage();
    // Below the origin marker: the stock runs 196 px across, centred.
    const auto [first, last] = DarkSpan(img, 130);
    EXPECT_EQ(first, 150 - 98);
    EXPECT_EQ(last - first + 1, 196);
    EXPECT_EQ(img.pixel(5, 100), qRgb(255, 255, 255));
}

TEST(CTAVHoleView, TheScaleFollowsTheControlsSizeAndKeepsTheStockWhole)
{
    // Boxes loaded before the layout settles: the scale follows each new size, and a control
    // narrower than tall shows the stock's sides too.
    CTAVHoleView view;
    view.resize(300, 200);
    view.InitResources();
    ASSERT_TRUE(view.LoadBoxes(Box(-30, -20, 30, 20), TPMBox3D(), TPMBox3D()));
    view.show();
    view.resize(400, 300);
    EXPECT_DOUBLE_EQ(view.Scale(), 294.0 / 60.0);
    view.resize(150, 250);
    EXPECT_DOUBLE_EQ(view.Scale(), 147.0 / 60.0);
    const QImage img = view.grab().toImage();
    const auto [first, last] = DarkSpan(img, 150);
    EXPECT_GT(first, 0) << "the stock's left side is inside the control";
    EXPECT_LT(last, 149) << "and its right side";
}

TEST(CTAVHoleView, HolesOutsideTheStockShrinkTheScaleAndArePaintedGrey)
{
    CTAVHoleView view;
    view.resize(300, 200);
    view.InitResources();
    view.SetHoleRadius(4.0);
    view.SetHoles({TPMVec3D(40, 0, 0), TPMVec3D(40, -10, 0)});
    ASSERT_TRUE(view.LoadBoxes(Box(-30, -20, 30, 20), TPMBox3D(), TPMBox3D()));
    EXPECT_DOUBLE_EQ(view.Scale(), 196.0 / 88.0);
    const QImage img = view.grab().toImage();
    // Inside the second hole, off its cross.
    const int x = 150 + static_cast<int>(40 * view.Scale()) + 4;
    const int y = 100 + static_cast<int>(10 * view.Scale()) + 4;
    EXPECT_EQ(img.pixel(x, y), qRgb(128, 128, 128));
}

TEST(CTAVHoleView, StaysBlankWithoutAJobOrWithoutSize)
{
    CTAVHoleView view;
    view.resize(300, 200);
    view.InitResources();
    EXPECT_FALSE(view.LoadBoxes());
    EXPECT_FALSE(view.IsValid());
    // Boxes that are a single point give nothing to scale by.
    EXPECT_FALSE(view.LoadBoxes(Box(0, 0, 0, 0), TPMBox3D(), TPMBox3D()));
    const QImage img = view.grab().toImage();
    EXPECT_EQ(DarkSpan(img, 100).first, -1);
    EXPECT_NE(img.pixel(150, 100), qRgb(255, 255, 0));
}
