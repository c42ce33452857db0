// The conversion-tolerance dialog.
#include "app/panels/CConvTolDialog.h"

#include "app/gui/DialogResult.h"
#include "app/gui/FileService.h"
#include "app/resources/ControlPictures.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Resource number of the picture shown above the slider.
constexpr int kToleranceBitmap = 278;

// The slider position of the last OK, for the rest of the run.
int g_lastPosition = 5;

} // namespace

CConvTolDialog::CConvTolDialog(QWidget* parent) : QDialog(parent), m_pSlider(new QSlider(Qt::Horizontal, this))
{
    setWindowTitle("曲面をポリゴンで近似");
    m_pSlider->setObjectName(QString::number(kIdSlider));
    // Eleven positions, one for each entry of Distances; the two must change together.
    m_pSlider->setRange(0, 10);
    m_pSlider->setTickInterval(1);
    m_pSlider->setTickPosition(QSlider::TicksAbove);
    // Opens where the last OK left it. The first time this is position 5, which stands for 0.05
    // mm.
    m_pSlider->setValue(g_lastPosition);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText("キャンセル");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("曲面からの最大距離", this));
    auto* picture = new QLabel(this);
    picture->setObjectName(QString::number(kIdPicture));
    picture->setPixmap(QPixmap::fromImage(LoadBitmapResource(kToleranceBitmap)));
    layout->addWidget(picture, 0, Qt::AlignHCenter);
    auto* row = new QHBoxLayout;
    // The largest distance is on the left because position 0 is the coarsest.
    row->addWidget(new QLabel("最大", this));
    row->addWidget(m_pSlider, 1);
    row->addWidget(new QLabel("最小", this));
    layout->addLayout(row);
    layout->addWidget(buttons);
}

// Builds the distances in ascending order and reverses them at the end, so that moving the slider
// right means a finer approximation.
std::vector<double> CConvTolDialog::Distances()
{
    std::vector<double> values;
    // Gives 0.001, 0.0108, 0.0206, 0.0304 and 0.0402, in steps of 0.0098 towards 0.05.
    for (int i = 0; i <= 4; ++i)
        values.push_back(0.001 + 0.0098 * i);
    values.push_back(0.05);
    // Gives 0.06, 0.07, 0.08 and 0.09: for i = 6 it is 0.05 + 0.01 * 1.
    for (int i = 6; i <= 9; ++i)
        values.push_back(0.05 + ((0.1 - 0.05) / 5) * (i - 5));
    values.push_back(0.1);
    std::reverse(values.begin(), values.end());
    return values;
}

// Turns the position into a distance, for example 6 into 0.0402 mm, with 0.05 as the fallback for
// a position outside the list. The position is remembered here and not in reject, so cancelling
// does not alter the next opening.
void CConvTolDialog::accept()
{
    const int position = m_pSlider->value();
    const std::vector<double> values = Distances();
    m_dTolerance =
        position >= 0 && position < static_cast<int>(values.size()) ? values[static_cast<std::size_t>(position)] : 0.05;
    g_lastPosition = position;
    QDialog::accept();
}

// On cancel toleranceMm keeps the caller's value.
bool CConvTolDialog::Ask(gui::FileService& files, QWidget* parent, double& toleranceMm)
{
    CConvTolDialog dialog(parent);
    if (files.runModal(dialog) != gui::IDOK)
        return false;
    toleranceMm = dialog.m_dTolerance;
    return true;
}
