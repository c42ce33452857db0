// The owner-drawn buttons: state colours and shades, the grey icon, hover looks of the flat
// button, the step button's picture, round windows and their shaded rims, and the colour choice.
#include "app/controls/CColorButton.h"
#include "app/controls/CIConButton.h"
#include "app/controls/CMainPanelButton.h"
#include "app/controls/CRoundButton.h"
#include "app/resources/ControlPictures.h"
#include "app/controls/SystemColors.h"

#include "app/gui/ScriptedServices.h"
#include "app/document/ProgramServices.h"
#include "app/controls/tests/ControlRender.h"

#include <QApplication>
#include <QEnterEvent>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using app::test::renderControl;

TEST(CIConButtonTest, StateColoursRefuseBadIndexAndShade)
{
    CIConButton button;
    ASSERT_EQ(button.SetStateColor(CIConButton::BTNST_COLOR_BK_OUT, 0x3264C8), CIConButton::BTNST_OK); // (200, 100, 50)
    std::uint32_t before[6] = {};
    for (int i = 0; i < 6; ++i)
        ASSERT_EQ(button.GetStateColor(i, before[i]), CIConButton::BTNST_OK);

    EXPECT_EQ(button.SetStateColor(6, 0x123456), CIConButton::BTNST_INVALIDINDEX);
    EXPECT_EQ(button.SetStateColor(-1, 0x123456), CIConButton::BTNST_INVALIDINDEX);
    EXPECT_EQ(button.ShadeStateColor(2, 256), CIConButton::BTNST_BADPARAM);
    EXPECT_EQ(button.ShadeStateColor(2, -256), CIConButton::BTNST_BADPARAM);
    EXPECT_EQ(button.SetImageAlignment(4), CIConButton::BTNST_INVALIDALIGN);
    EXPECT_EQ(button.SetPressOffsetStyle(2), CIConButton::BTNST_INVALIDPRESSEDSTYLE);
    for (int i = 0; i < 6; ++i) {
        std::uint32_t now = 0;
        ASSERT_EQ(button.GetStateColor(i, now), CIConButton::BTNST_OK);
        EXPECT_EQ(now, before[i]) << i;
    }

    const struct {
        int shade;
        std::uint32_t expected;
    } cases[] = {
        {100, 0x699BFF},  // +55: red reaches 255 -> (255, 155, 105)
        {-100, 0x003296}, // -50: blue reaches 0 -> (150, 50, 0)
        {0, 0x3264C8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shade);
        ASSERT_EQ(button.SetStateColor(2, 0x3264C8), CIConButton::BTNST_OK);
        ASSERT_EQ(button.ShadeStateColor(2, c.shade), CIConButton::BTNST_OK);
        std::uint32_t shaded = 0;
        ASSERT_EQ(button.GetStateColor(2, shaded), CIConButton::BTNST_OK);
        EXPECT_EQ(shaded, c.expected);
    }
}

TEST(CIConButtonTest, GreyIconKeepsBlackAndAlpha)
{
    QImage icon(3, 1, QImage::Format_ARGB32);
    icon.setPixel(0, 0, qRgba(10, 200, 30, 255));
    icon.setPixel(1, 0, qRgba(0, 0, 0, 255));
    icon.setPixel(2, 0, qRgba(255, 0, 0, 128));
    const QImage grey = CIConButton::MakeGrayIcon(icon);
    EXPECT_EQ(grey.pixel(0, 0), qRgba(124, 124, 124, 255)); // 0.299·10 + 0.587·200 + 0.114·30 = 123.81
    EXPECT_EQ(grey.pixel(1, 0), qRgba(0, 0, 0, 255));
    EXPECT_EQ(grey.pixel(2, 0), qRgba(76, 76, 76, 128)); // 76.245
}

TEST(CIConButtonTest, FlatButtonShowsItsBorderOnlyWhileHovered)
{
    CIConButton button;
    button.setText("OK");
    button.resize(60, 24);
    const QColor face = GetSysColor(button.palette(), COLOR_BTNFACE);
    const QColor light = GetSysColor(button.palette(), COLOR_BTNHIGHLIGHT);
    ASSERT_NE(face, light);
    EXPECT_EQ(renderControl(button).pixel(0, 0), face.rgb());

    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&button, &enter);
    ASSERT_TRUE(button.isHovered());
    EXPECT_EQ(renderControl(button).pixel(0, 0), light.rgb());

    QEvent deactivated(QEvent::ActivationChange); // the window is not active
    QApplication::sendEvent(&button, &deactivated);
    EXPECT_FALSE(button.isHovered());
    QApplication::sendEvent(&button, &enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_FALSE(button.isHovered());
    EXPECT_EQ(renderControl(button).pixel(0, 0), face.rgb());
}

/// A parent that paints a left half red and a right half blue.
class TwoColourParent : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(0, 0, width() / 2, height(), Qt::red);
        painter.fillRect(width() / 2, 0, width() - width() / 2, height(), Qt::blue);
    }
};

TEST(CIConButtonTest, TransparentButtonShowsTheParentsPixels)
{
    TwoColourParent parent;
    parent.resize(100, 40);
    CIConButton button(&parent);
    button.setGeometry(40, 10, 20, 20);                                        // straddles the two halves
    EXPECT_EQ(button.CaptureBackground(nullptr), CIConButton::BTNST_BADPARAM); // not transparent yet
    button.EnableTransparentDrawing();
    const QImage image = renderControl(button);
    EXPECT_EQ(image.pixel(5, 10), QColor(Qt::red).rgb());
    EXPECT_EQ(image.pixel(15, 10), QColor(Qt::blue).rgb());

    QImage green(parent.size(), QImage::Format_RGB32);
    green.fill(Qt::green);
    ASSERT_EQ(button.CaptureBackground(&green), CIConButton::BTNST_OK);
    EXPECT_EQ(renderControl(button).pixel(5, 10), QColor(Qt::green).rgb());
}

TEST(CIConButtonTest, CheckBoxModeTogglesOnClick)
{
    CIConButton button;
    button.resize(40, 20);
    button.SetChecked(true);
    EXPECT_FALSE(button.IsChecked()); // only in check-box mode
    button.SubclassStyle(/*checkBox=*/true, /*defaultPush=*/false);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_TRUE(button.IsChecked());
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_FALSE(button.IsChecked());
}

TEST(CMainPanelButtonTest, DrawsNothingWithoutItsPicture)
{
    CMainPanelButton button;
    button.resize(160, 30);
    EXPECT_TRUE(app::test::isUnpainted(renderControl(button)));
    EXPECT_FALSE(button.LoadBitmaps(999, 42824));
    EXPECT_TRUE(app::test::isUnpainted(renderControl(button)));

    ASSERT_TRUE(button.LoadBitmaps(137, 42824));
    EXPECT_EQ(button.caption(), "モデルのサイズと向き");
    const QImage image = renderControl(button);
    EXPECT_EQ(image.pixel(0, 0), GetSysColor(button.palette(), COLOR_BTNHIGHLIGHT).rgb());
    EXPECT_EQ(image.pixel(159, 29), GetSysColor(button.palette(), COLOR_3DDKSHADOW).rgb());
    EXPECT_EQ(image.pixel(3, 15), GetSysColor(button.palette(), COLOR_BTNFACE).rgb()); // left of the picture
}

TEST(CRoundButtonTest, BecomesASquareRoundWindow)
{
    CRoundButton button;
    button.resize(60, 40);
    button.show();
    EXPECT_EQ(button.size(), QSize(40, 40));
    EXPECT_EQ(button.radius(), 19);
    EXPECT_EQ(button.centre(), QPoint(20, 20));
    EXPECT_TRUE(button.mask().contains(QPoint(20, 20)));
    EXPECT_FALSE(button.mask().contains(QPoint(1, 1)));

    // Light from the top left: the top of the outer rim is brighter than its bottom.
    const QImage raised = renderControl(button);
    EXPECT_GT(raised.pixelColor(20, 1).lightness(), raised.pixelColor(20, 39).lightness());
    button.setFlat(true);
    const QImage flat = renderControl(button);
    EXPECT_EQ(flat.pixelColor(20, 1), QColor(Qt::black));
    EXPECT_EQ(flat.pixel(20, 2), GetSysColor(button.palette(), COLOR_BTNHIGHLIGHT).rgb());
}

TEST(CRoundButtonTest, HelpButtonShowsThePictureOfItsState)
{
    CRoundButtonQM button;
    button.resize(40, 40);
    button.show();
    const QColor normal = QImage(LoadBitmapResource(136)).pixelColor(1, 12);
    const QColor pressed = QImage(LoadBitmapResource(135)).pixelColor(1, 12);
    // A 24-pixel picture centred in 40: it starts at x = 8.
    EXPECT_EQ(renderControl(button).pixelColor(9, 20), normal);
    button.setDown(true);
    EXPECT_EQ(renderControl(button).pixelColor(10, 20), pressed); // one pixel further right
}

TEST(CColorButtonTest, ChosenColourIsStoredAndShown)
{
    gui::ScriptedFileService files;
    // The running program, lending its chooser to the controls for this test only.
    struct LentChooser final : ProgramHost {
        explicit LentChooser(gui::FileService* chooser) : files(chooser) { SetCurrentProgram(this); }
        ~LentChooser() override { SetCurrentProgram(nullptr); }
        gui::FileService* Files() const override { return files; }
        bool HasMenuExtension() const override { return false; }
        void ShowModelSize() override { }
        QWidget* MainWindow() const override { return nullptr; }
        bool GemworksSwitch() const override { return false; }
        gui::FileService* files;
    } lent{&files};
    CColorButton button;
    button.resize(40, 24);
    button.SetColor(0x00FF00);
    files.script({"#ff8000", ""});
    ASSERT_TRUE(button.ChooseColor());
    EXPECT_EQ(button.GetColor(), 0x0080FFu);
    EXPECT_EQ(renderControl(button).pixelColor(20, 12), QColor(0xFF, 0x80, 0x00));
    EXPECT_FALSE(button.ChooseColor());
    EXPECT_EQ(button.GetColor(), 0x0080FFu);
}

} // namespace
