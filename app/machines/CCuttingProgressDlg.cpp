// The sending progress dialog.
#include "app/machines/CCuttingProgressDlg.h"

#include "app/gui/ControlMap.h"
#include "app/resources/StringTable.h"

#include "platform/CNumber.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kIdsDefault = 43005;

} // namespace

CCuttingProgressDlg::CCuttingProgressDlg(platform::Clock* clock, int stringId) :
    CProgressDialogBase(clock), m_nStringId(stringId != 0 ? stringId : kIdsDefault), m_pBar(new QProgressBar(this)),
    m_pPercent(new QLabel("100%", this)), m_pProcess(new QLabel("工程名", this)), m_pTool(new QLabel("ツール名", this)),
    m_pTime(new QLabel("1.0h", this)), m_pCancel(new QPushButton("中止", this))
{
    setWindowTitle("切削中");
    gui::setControlId(m_pBar, kIdBar);
    gui::setControlId(m_pPercent, kIdPercent);
    gui::setControlId(m_pProcess, kIdProcess);
    gui::setControlId(m_pTool, kIdTool);
    gui::setControlId(m_pTime, kIdTime);
    gui::setControlId(m_pCancel, kIdCancel);
    m_pBar->setTextVisible(false);
    connect(m_pCancel, &QPushButton::clicked, this, [this] {
        m_pCancel->setEnabled(false);
        RequestCancel();
    });
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("工程 :", this), 0, 0);
    grid->addWidget(m_pProcess, 0, 1);
    grid->addWidget(new QLabel("ツール :", this), 1, 0);
    grid->addWidget(m_pTool, 1, 1);
    grid->addWidget(new QLabel("終了まで :", this), 2, 0);
    grid->addWidget(m_pTime, 2, 1);
    auto* row = new QHBoxLayout;
    row->addWidget(m_pBar, 1);
    HoldPercentWidth(m_pPercent);
    row->addWidget(m_pPercent);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(row);
    layout->addWidget(m_pCancel, 0, Qt::AlignRight);
}

bool CCuttingProgressDlg::OnInitDialog()
{
    m_pBar->setRange(m_low, m_high);
    m_pBar->setValue(m_low);
    (void)TakeCancelRequest();
    m_pProcess->setText(
        QString::fromStdString(platform::formatC("%s (%d/%d)", m_strProcessName.c_str(), m_nJobIndex, m_nJobCount)));
    std::string tool = m_strToolName;
    if (m_nStockNo != 0)
        tool += platform::formatC(" (%d)", m_nStockNo);
    m_pTool->setText(QString::fromStdString(tool));
    m_pTime->setText(QString::number(m_nMinutes));
    return true;
}

void CCuttingProgressDlg::SetCancelText(int stringId)
{
    m_pCancel->setText(LoadQString(stringId));
}

void CCuttingProgressDlg::SetRange(const int* low, const int* high)
{
    m_low = *low;
    m_high = *high;
    m_pBar->setRange(m_low, m_high);
}

void CCuttingProgressDlg::SetPos(int position)
{
    PumpMessages();
    m_pBar->setValue(position);
    m_position = position;
    UpdateTexts(position);
}

int CCuttingProgressDlg::RemainingMinutes(int percent, int minutes)
{
    if (percent == 100)
        return 0;
    // Seconds left, plus 31 so that anything from half a minute on counts as the next minute.
    const int seconds = static_cast<int>((100 - percent) * minutes * 60 * 0.01 + 31);
    return std::max(seconds / 60, 1);
}

void CCuttingProgressDlg::UpdateTexts(int position)
{
    int percent = 0;
    if (!ShowPercent(m_pPercent, position, m_low, m_high, &percent))
        return; // an empty range has no percent: the texts stay
    m_pTime->setText(QString::fromStdString(platform::formatC("%d min", RemainingMinutes(percent, m_nMinutes))));
}

void CCuttingProgressDlg::onPump()
{
    if (m_pumpHook)
        m_pumpHook(*this);
}
