// The two-bar calculation progress dialog.
#include "app/output/CTAVProgressDlg.h"

#include "app/output/BusyGate.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

CTAVProgressDlg::CTAVProgressDlg(platform::Clock* clock)
    : m_clock(clock != nullptr ? *clock : platform::systemClock()), m_pText(new QLabel(this)),
      m_pBar(new QProgressBar(this)), m_pBar2(new QProgressBar(this))
{
    setWindowTitle("Carvona");
    setModal(false);
    m_pText->setObjectName(QString::number(kIdText));
    m_pBar->setObjectName(QString::number(kIdBar));
    m_pBar2->setObjectName(QString::number(kIdBar2));
    m_pBar->setRange(0, 100);
    auto* cancel = new QPushButton("キャンセル", this);
    cancel->setObjectName(QString::number(kIdCancel));
    connect(cancel, &QPushButton::clicked, this, [this] { RequestCancel(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pText);
    layout->addWidget(m_pBar);
    layout->addWidget(m_pBar2);
    layout->addWidget(cancel, 0, Qt::AlignRight);
}

CTAVProgressDlg::~CTAVProgressDlg()
{
    if (m_bCreated)
        EnableDropOpen();
}

bool CTAVProgressDlg::Create(QWidget* parent)
{
    if (parent != nullptr)
        setParent(parent, windowFlags() | Qt::Dialog);
    if (!m_bCreated) {
        DisableDropOpen();
        m_bCreated = true;
    }
    return true;
}

void CTAVProgressDlg::SetRange(int low, int high)
{
    m_pBar2->setRange(low, high);
}

void CTAVProgressDlg::SetPos(int position)
{
    m_pBar->setValue(position);
    m_pBar->setFormat(QString("%1%").arg(position));
    m_shown.push_back(position);
}

void CTAVProgressDlg::SetPos2(int position)
{
    m_pBar2->setValue(position);
    m_shown2.push_back(position);
}

void CTAVProgressDlg::SetText(const std::string& processName)
{
    m_pText->setText(QString::fromStdString(processName));
}

void CTAVProgressDlg::Wait(int cycles)
{
    for (int i = 0; i < cycles; ++i) {
        QApplication::processEvents();
        if (m_pumpHook)
            m_pumpHook(*this);
        m_clock.sleepFor(std::chrono::milliseconds(5));
    }
}

bool CTAVProgressDlg::CheckCancel()
{
    QApplication::processEvents();
    if (m_pumpHook)
        m_pumpHook(*this);
    return std::exchange(m_bCancel, false);
}
