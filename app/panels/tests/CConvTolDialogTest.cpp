// The tolerance question of an imported surface model: the eleven distances of its slider, the
// slider left where the last OK put it, and the picture of the distance above it.
#include "app/panels/CConvTolDialog.h"

#include "app/gui/DialogResult.h"
#include "app/gui/ScriptedServices.h"

#include <QDialog>
#include <QLabel>
#include <QSlider>

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(CConvTolDialog, ElevenDistancesAndTheLastChoiceKept)
{
    const std::vector<double> distances = CConvTolDialog::Distances();
    ASSERT_EQ(distances.size(), 11u);
    EXPECT_DOUBLE_EQ(distances[0], 0.1);
    EXPECT_DOUBLE_EQ(distances[5], 0.05);
    EXPECT_NEAR(distances[6], 0.0402, 1e-12);
    EXPECT_NEAR(distances[10], 0.001, 1e-12);

    gui::ScriptedFileService files;
    int openedAt = -1;
    files.scriptDialogs([&](QDialog& dialog) {
        auto& tolerance = static_cast<CConvTolDialog&>(dialog);
        openedAt = tolerance.Slider()->value();
        tolerance.Slider()->setValue(9);
        tolerance.accept();
        return gui::IDOK;
    });
    double chosen = 0.0;
    ASSERT_TRUE(CConvTolDialog::Ask(files, nullptr, chosen));
    EXPECT_NEAR(chosen, 0.0108, 1e-12);
    EXPECT_EQ(openedAt, 5) << "the first dialog opens in the middle";
    ASSERT_TRUE(CConvTolDialog::Ask(files, nullptr, chosen));
    EXPECT_EQ(openedAt, 9) << "later ones where the last OK left the slider";

    files.scriptDialogs([](QDialog&) { return gui::IDCANCEL; });
    chosen = 1.0;
    EXPECT_FALSE(CConvTolDialog::Ask(files, nullptr, chosen));
    EXPECT_EQ(chosen, 1.0);
}

TEST(CConvTolDialog, ThePictureOfTheDistanceStandsAboveTheSlider)
{
    CConvTolDialog dialog(nullptr);
    dialog.show();
    const auto* picture = dialog.findChild<QLabel*>(QString::number(CConvTolDialog::kIdPicture));
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(picture->pixmap().isNull());
    EXPECT_GE(picture->pixmap().width(), 150) << "large enough to read";
    EXPECT_LT(picture->geometry().bottom(), dialog.Slider()->geometry().top());
}

} // namespace
