// The single-bar progress dialog.
#include "app/document/CCalcProgressDialog.h"

#include "app/gui/ControlMap.h"
#include "app/resources/StringTable.h"

#include "platform/CNumber.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kIdsBusy = 42876;
constexpr int kIdsModelText = 42889;
constexpr int kIdsReadingFile = 129;

} // namespace

CCalcProgressDialog::CCalcProgressDialog(platform::Clock* clock, int titleId) :
    CProgressDialogBase(clock), m_nTitleId(titleId != 0 ? titleId : kIdsBusy),
    m_pText(new QLabel("切削モデルを作成しています", this)), m_pBar(new QProgressBar(this)),
    m_pPercent(new QLabel(this)), m_pCancel(new QPushButton("キャンセル", this))
{
    setWindowTitle("処理中");
    gui::setControlId(m_pText, kIdText);
    gui::setControlId(m_pBar, kIdBar);
    gui::setControlId(m_pPercent, kIdPercent);
    gui::setControlId(m_pCancel, kIdCancel);
    m_pBar->setTextVisible(false);
    m_pBar->setRange(m_low, m_high);
    m_pBar->setValue(m_low);
    connect(m_pCancel, &QPushButton::clicked, this, [this] {
        RequestCancel();
        m_pCancel->setEnabled(false);
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pText);
    auto* row = new QHBoxLayout;
    row->addWidget(m_pBar, 1);
    HoldPercentWidth(m_pPercent);
    row->addWidget(m_pPercent);
    layout->addLayout(row);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(ElapsedLine(), 1);
    bottom->addWidget(m_pCancel, 0, Qt::AlignRight);
    layout->addLayout(bottom);
}

void CCalcProgressDialog::SetRange(int low, int high)
{
    m_low = low;
    m_high = high;
    m_pBar->setRange(low, high);
}

void CCalcProgressDialog::SetPos(int position)
{
    CProgressDialogBase::PumpMessages();
    m_pBar->setValue(position);
    (void)ShowPercent(m_pPercent, position, m_low, m_high);
    m_position = position;
    m_shown.push_back(position);
}

void CCalcProgressDialog::SetSubRange(int low, int high)
{
    m_subLow = std::max(low, m_low);
    m_subHigh = std::min(high, m_high);
}

void CCalcProgressDialog::SetSubPos(int low, int high, int current)
{
    if (high == low)
        return; // an empty span has no position: the bar stays where it is
    const double perStep = static_cast<double>(m_subHigh - m_subLow) / static_cast<double>(high - low);
    SetPos(m_subLow + static_cast<int>(std::trunc(perStep * static_cast<double>(current - low))));
}

void CCalcProgressDialog::SetText(const QString& text)
{
    m_pText->setText(text);
}

void CCalcProgressDialog::SetModelText(const std::string& processName)
{
    SetText(QString::fromStdString(platform::formatC(LoadString(kIdsModelText).c_str(), processName.c_str())));
}

void CCalcProgressDialog::SetFileText(const std::string& fileName)
{
    SetText(QString::fromStdString(
        platform::formatC("%c %s %c %s", '[', fileName.c_str(), ']', LoadString(kIdsReadingFile).c_str())));
}

void CCalcProgressDialog::PumpMessages(int passes)
{
    waitPasses(passes, 10, /*pauseAfterLast=*/true);
}

void CCalcProgressDialog::onPump()
{
    if (m_pumpHook)
        m_pumpHook(*this);
}
