// The shared part of the path-method pages.
#include "app/panels/CDetailPathMethodPage.h"

#include "app/gui/ControlMap.h"
#include "app/resources/ProcessKindPictures.h"

#include "core/job/TAVProcess.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

// Builds the controls for scanning both ways or one way and moves their choice to and from a
// process. Each radio has its own direction list, whose item data is the cut type to store.
// Subclasses extend the method grid, pick the start picture and call the write and compare helpers
// from their own steps.
CDetailPathMethodPage::CDetailPathMethodPage(int dialogId, CPanelSet* owner, QWidget* parent) :
    CPanelDetail(dialogId, owner, parent), m_pScan(new QRadioButton("走査線", this)),
    m_pOneWay(new QRadioButton("単方向", this)), m_pStart(new QComboBox(this)), m_pScanDirection(new QComboBox(this)),
    m_pOneWayDirection(new QComboBox(this)), m_pPicture(new QLabel(this)), m_pMethods(new QGridLayout)
{
    const std::pair<QWidget*, int> ids[] = {
        {m_pScan, kIdScan},
        {m_pOneWay, kIdOneWay},
        {m_pStart, kIdStart},
        {m_pScanDirection, kIdScanDirection},
        {m_pOneWayDirection, kIdOneWayDirection},
        {m_pPicture, kIdPicture},
    };
    for (const auto& [widget, id] : ids)
        gui::setControlId(widget, id);
    auto* group = new QButtonGroup(this);
    group->addButton(m_pScan);
    group->addButton(m_pOneWay);
    m_pMethods->addWidget(m_pScan, 0, 0);
    m_pMethods->addWidget(m_pScanDirection, 0, 1);
    m_pMethods->addWidget(m_pOneWay, 1, 0);
    m_pMethods->addWidget(m_pOneWayDirection, 1, 1);
    Body()->addLayout(m_pMethods);
    auto* start = new QGroupBox("切削の開始位置", this);
    auto* startLayout = new QHBoxLayout(start);
    startLayout->addWidget(m_pPicture);
    startLayout->addWidget(m_pStart);
    Body()->addWidget(start);
    // The start list gets no handler here; these two lists do nothing but switch Apply on.
    for (QComboBox* list : {m_pScanDirection, m_pOneWayDirection})
        connect(list, &QComboBox::activated, this, [this] { EnableApply(true); });
}

int CDetailPathMethodPage::PictureShown() const
{
    // A property that was never set converts to 0.
    return m_pPicture->property("bitmapId").toInt();
}

void CDetailPathMethodPage::showPicture(int bitmap)
{
    m_pPicture->setPixmap(DetailPicture(bitmap));
    // The id is stored beside the pixmap because it cannot be read back from the picture.
    m_pPicture->setProperty("bitmapId", bitmap);
}

void CDetailPathMethodPage::enableApplyForMethod(int method)
{
    // Switches Apply on but never off, so an earlier change on the page stays pending.
    const TAVProcess* process = LeavingProcess();
    if (process != nullptr && process->GetCutMethod() != method)
        EnableApply(true);
}

void CDetailPathMethodPage::writeScanMethod(TAVProcess* process) const
{
    // With neither radio checked, the process keeps its method and cut type. The start position is
    // not written here.
    if (m_pScan->isChecked()) {
        process->SetCutMethod(TAVProcess::CUTMETHOD_SCAN);
        process->SetCutType(TAVProcess::TAVPRO_CUTTYPE(m_pScanDirection->currentData().toInt()));
    } else if (m_pOneWay->isChecked()) {
        process->SetCutMethod(TAVProcess::CUTMETHOD_ONEWAY);
        process->SetCutType(TAVProcess::TAVPRO_CUTTYPE(m_pOneWayDirection->currentData().toInt()));
    }
}

bool CDetailPathMethodPage::scanMethodDiffers(const TAVProcess& process) const
{
    // Any state other than a checked scan radio is compared as one way, so the result has meaning
    // only while one of the two is chosen.
    const QComboBox* list = m_pScan->isChecked() ? m_pScanDirection : m_pOneWayDirection;
    return process.GetCutMethod() != (m_pScan->isChecked() ? 0 : 1) ||
           process.GetCutType() != list->currentData().toInt() ||
           process.GetStartPosition() != m_pStart->currentData().toInt();
}

bool CDetailPathMethodPage::OnSetActive()
{
    (void)LoadFromProcess();
    // Comes after the load, so that filling the controls cannot leave Apply on.
    EnableApply(false);
    return true;
}

bool CDetailPathMethodPage::OnApply()
{
    return ApplyClearingPath();
}

bool CDetailPathMethodPage::OnKillActive()
{
    return LeaveAsking();
}
