// The two-bar calculation progress dialog.
#include "app/document/CTAVProgressDlg.h"

#include "app/gui/ControlMap.h"
#include "app/resources/StringTable.h"

#include "platform/CNumber.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kIdsBusy = 42876;
constexpr int kIdsMakingPath = 42883;

// The bar's own text is off because the label beside it carries the percent. The row has no parent
// yet; the caller's addLayout takes ownership.
QHBoxLayout* barRow(QProgressBar* bar, QLabel* percent)
{
    bar->setTextVisible(false);
    bar->setRange(0, 100);
    bar->setValue(0);
    CProgressDialogBase::HoldPercentWidth(percent);
    auto* row = new QHBoxLayout;
    row->addWidget(bar, 1);
    row->addWidget(percent);
    return row;
}

} // namespace

CTAVProgressDlg::CTAVProgressDlg(platform::Clock* clock, int captionId) :
    CProgressDialogBase(clock), m_pText(new QLabel("ツールパスを生成しています", this)), m_pBar(new QProgressBar(this)),
    m_pBar2(new QProgressBar(this)), m_pPercent(new QLabel("0 %", this)), m_pPercent2(new QLabel("0 %", this))
{
    setWindowTitle(LoadQString(captionId != 0 ? captionId : kIdsBusy));
    auto* heading = new QLabel("ツールパスを生成しています", this);
    auto* cancel = new QPushButton("キャンセル", this);
    gui::setControlId(heading, kIdHeading);
    gui::setControlId(m_pText, kIdText);
    gui::setControlId(m_pBar, kIdBar);
    gui::setControlId(m_pBar2, kIdBar2);
    gui::setControlId(m_pPercent, kIdPercent);
    gui::setControlId(m_pPercent2, kIdPercent2);
    gui::setControlId(cancel, kIdCancel);
    // The click just sets the flag in the base; the dialog stays open until its driver polls
    // CheckCancel and stops.
    connect(cancel, &QPushButton::clicked, this, [this] { RequestCancel(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(m_pText);
    layout->addLayout(barRow(m_pBar, m_pPercent));
    layout->addLayout(barRow(m_pBar2, m_pPercent2));
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(ElapsedLine(), 1);
    bottom->addWidget(cancel, 0, Qt::AlignRight);
    layout->addLayout(bottom);
}

// Affects the lower bar alone; the upper one keeps 0..100. Later calls of SetPos2 work out their
// percent from this range.
void CTAVProgressDlg::SetRange(int low, int high)
{
    m_pBar2->setRange(low, high);
}

// Pending events and the pump hook run before the bar moves, so a hook still sees the previous
// position.
void CTAVProgressDlg::SetPos(int position)
{
    PumpMessages();
    m_pBar->setValue(position);
    (void)ShowPercent(m_pPercent, position, m_pBar->minimum(), m_pBar->maximum());
    // Records the position asked for, even one outside the range, which QProgressBar ignores.
    m_shown.push_back(position);
}

void CTAVProgressDlg::SetPos2(int position)
{
    PumpMessages();
    m_pBar2->setValue(position);
    (void)ShowPercent(m_pPercent2, position, m_pBar2->minimum(), m_pBar2->maximum());
    m_shown2.push_back(position);
}

// For a process named A the line starts with "[ A ]", followed by the loaded string.
void CTAVProgressDlg::SetText(const std::string& processName)
{
    m_pText->setText(QString::fromStdString(
        platform::formatC("%c %s %c %s", '[', processName.c_str(), ']', LoadString(kIdsMakingPath).c_str())));
}

// Reached from PumpMessages, and so from SetPos, SetPos2, Wait and CheckCancel. The hook gets the
// dialog itself and can call RequestCancel; a hook that calls SetPos would dispatch again from
// inside the dispatch.
void CTAVProgressDlg::onPump()
{
    if (m_pumpHook)
        m_pumpHook(*this);
}
