// The single-bar progress dialog.
#include "app/panels/CCalcProgressDialog.h"

#include "app/output/BusyGate.h"
#include "app/shell/StringTable.h"

#include "platform/CNumber.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

CCalcProgressDialog::CCalcProgressDialog(platform::Clock* clock)
    : m_clock(clock != nullptr ? *clock : platform::systemClock()), m_pText(new QLabel(this)),
      m_pBar(new QProgressBar(this)), m_pPercent(new QLabel(this))
{
    setWindowTitle("Carvona");
    setModal(false);
    m_pText->setObjectName(QString::number(kIdText));
    m_pBar->setObjectName(QString::number(kIdBar));
    m_pBar->setTextVisible(false);
    m_pPercent->setObjectName(QString::number(kIdPercent));
    auto* cancel = new QPushButton("キャンセル", this);
    cancel->setObjectName(QString::number(kIdCancel));
    connect(cancel, &QPushButton::clicked, this, [this] { RequestCancel(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pText);
    auto* row = new QHBoxLayout;
    row->addWidget(m_pBar, 1);
    row->addWidget(m_pPercent);
    layout->addLayout(row);
    layout->addWidget(cancel, 0, Qt::AlignRight);
    SetRange(0, 100);
}

CCalcProgressDialog::~CCalcProgressDialog()
{
    if (m_bCreated)
        EnableDropOpen();
}

bool CCalcProgressDialog::Create(QWidget* owner)
{
    if (owner != nullptr)
        setParent(owner, windowFlags() | Qt::Dialog);
    if (!m_bCreated) {
        DisableDropOpen();
        m_bCreated = true;
    }
    return true;
}

void CCalcProgressDialog::SetRange(int low, int high)
{
    m_low = low;
    m_high = high;
    m_subLow = low;
    m_subHigh = high;
    m_pBar->setRange(low, high);
}

void CCalcProgressDialog::SetPos(int position)
{
    m_position = std::clamp(position, m_low, std::max(m_low, m_high));
    m_pBar->setValue(m_position);
    const int span = m_high - m_low;
    const int percent = span > 0 ? (m_position - m_low) * 100 / span : 0;
    m_pPercent->setText(QString("%1%").arg(percent));
    m_shown.push_back(m_position);
}

void CCalcProgressDialog::SetSubRange(int low, int high)
{
    m_subLow = std::clamp(low, m_low, m_high);
    m_subHigh = std::clamp(high, m_low, m_high);
}

void CCalcProgressDialog::SetSubPos(int low, int high, int current)
{
    if (high == low)
        return;
    const double ratio = static_cast<double>(current - low) / static_cast<double>(high - low);
    SetPos(m_subLow + static_cast<int>(ratio * (m_subHigh - m_subLow)));
}

void CCalcProgressDialog::SetText(const QString& text)
{
    m_pText->setText(text);
}

void CCalcProgressDialog::SetModelText(const std::string& processName)
{
    SetText(QString::fromStdString(platform::formatC(LoadString(42889).c_str(), processName.c_str())));
}

void CCalcProgressDialog::SetFileText(const std::string& fileName)
{
    SetText(QString::fromStdString("[" + fileName + "]" + LoadString(129)));
}

void CCalcProgressDialog::PumpMessages(int cycles)
{
    for (int i = 0; i < cycles; ++i) {
        QApplication::processEvents();
        if (m_pumpHook)
            m_pumpHook(*this);
        m_clock.sleepFor(std::chrono::milliseconds(10));
    }
}

bool CCalcProgressDialog::TakeCancel()
{
    QApplication::processEvents();
    if (m_pumpHook)
        m_pumpHook(*this);
    return std::exchange(m_bCancel, false);
}
