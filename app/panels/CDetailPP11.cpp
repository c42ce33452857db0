// The path-method page of rotary-axis processes.
#include "app/panels/CDetailPP11.h"

#include "app/gui/ControlMap.h"
#include "app/gui/DialogResult.h"
#include "app/panels/DetailControls.h"
#include "app/panels/ProcessKindPictures.h"
#include "app/shell/CCarvonaDoc.h"
#include "app/shell/StringTable.h"

#include "core/job/TAVProcess.h"

#include <QGridLayout>
#include <QGroupBox>

using namespace detail_controls;

namespace {

/// Cut types of the direction lists: entry 0 axial, entry 1 around.
constexpr int kAxial = 6;
constexpr int kAround = 5;
constexpr int kStartLeft = 4;
constexpr int kStartRight = 5;

} // namespace

CDetailPP11::CDetailPP11(CPanelSet* owner, QWidget* parent)
    : CPanelDetail(kDialogId, owner, parent), m_pScan(new QRadioButton("走査線", this)),
      m_pOneWay(new QRadioButton("単方向", this)), m_pStart(new QComboBox(this)),
      m_pScanDirection(new QComboBox(this)), m_pOneWayDirection(new QComboBox(this)), m_pPicture(new QLabel(this))
{
    const std::pair<QWidget*, int> ids[] = {
        {m_pScan, kIdScan},   {m_pOneWay, kIdOneWay}, {m_pStart, kIdStart}, {m_pScanDirection, kIdScanDirection},
        {m_pOneWayDirection, kIdOneWayDirection},     {m_pPicture, kIdPicture},
    };
    for (const auto& [widget, id] : ids)
        gui::setControlId(widget, id);
    auto* group = new QButtonGroup(this);
    group->addButton(m_pScan);
    group->addButton(m_pOneWay);
    auto* grid = new QGridLayout;
    grid->addWidget(m_pScan, 0, 0);
    grid->addWidget(m_pScanDirection, 0, 1);
    grid->addWidget(m_pOneWay, 1, 0);
    grid->addWidget(m_pOneWayDirection, 1, 1);
    Body()->addLayout(grid);
    auto* start = new QGroupBox("切削の開始位置", this);
    auto* startLayout = new QHBoxLayout(start);
    startLayout->addWidget(m_pPicture);
    startLayout->addWidget(m_pStart);
    Body()->addWidget(start);
    FixSize();

    connect(m_pScan, &QRadioButton::clicked, this, [this] { onMethod(0); });
    connect(m_pOneWay, &QRadioButton::clicked, this, [this] { onMethod(1); });
    connect(m_pStart, &QComboBox::activated, this, [this](int entry) {
        showPicture(entry == 0 ? kPictureLeft : kPictureRight);
        EnableApply(true);
    });
    for (QComboBox* list : {m_pScanDirection, m_pOneWayDirection})
        connect(list, &QComboBox::activated, this, [this] { EnableApply(true); });
}

bool CDetailPP11::OnInitDialog()
{
    (void)CPanelDetail::OnInitDialog();
    fill(m_pStart, {{LoadQString(42833), kStartLeft}, {LoadQString(42834), kStartRight}});
    fill(m_pScanDirection, {{LoadQString(42840), kAxial}, {LoadQString(42841), kAround}});
    fill(m_pOneWayDirection, {{LoadQString(42840), kAxial}, {LoadQString(42841), kAround}});
    for (QComboBox* list : {m_pStart, m_pScanDirection, m_pOneWayDirection})
        list->setCurrentIndex(0);
    selectOnly(m_pScan);
    m_pOneWayDirection->setEnabled(false);
    return true;
}

int CDetailPP11::PictureShown() const
{
    return m_pPicture->property("bitmapId").toInt();
}

void CDetailPP11::showPicture(int bitmap)
{
    m_pPicture->setPixmap(DetailPicture(bitmap));
    m_pPicture->setProperty("bitmapId", bitmap);
}

void CDetailPP11::onMethod(int method)
{
    m_pScanDirection->setEnabled(method == 0);
    m_pOneWayDirection->setEnabled(method == 1);
    const TAVProcess* process = LeavingProcess();
    if (process != nullptr && process->GetCutMethod() != method)
        EnableApply(true);
}

bool CDetailPP11::LoadFromProcess()
{
    TAVProcess* process = ShownProcess();
    if (process == nullptr)
        return false;
    const int m = process->GetCutMethod();
    const int t = process->GetCutType();
    const int s = process->GetStartPosition();
    if (m == 0)
        selectOnly(m_pScan);
    else if (m == 1)
        selectOnly(m_pOneWay);
    QComboBox* list = m == 0 ? m_pScanDirection : m_pOneWayDirection;
    if (t == kAround)
        list->setCurrentIndex(1);
    else if (t == kAxial)
        list->setCurrentIndex(0);
    m_pScanDirection->setEnabled(m == 0);
    m_pOneWayDirection->setEnabled(m != 0);
    if (s == kStartLeft) {
        showPicture(kPictureLeft);
        m_pStart->setCurrentIndex(0);
    } else if (s == kStartRight) {
        showPicture(kPictureRight);
        m_pStart->setCurrentIndex(1);
    }
    return true;
}

void CDetailPP11::WriteToProcess(TAVProcess* process)
{
    process->ClearCLPath();
    if (m_pScan->isChecked()) {
        process->SetCutMethod(TAVProcess::CUTMETHOD_SCAN);
        process->SetCutType(TAVProcess::TAVPRO_CUTTYPE(m_pScanDirection->currentData().toInt()));
    } else if (m_pOneWay->isChecked()) {
        process->SetCutMethod(TAVProcess::CUTMETHOD_ONEWAY);
        process->SetCutType(TAVProcess::TAVPRO_CUTTYPE(m_pOneWayDirection->currentData().toInt()));
    }
    process->SetStartPosition(TAVProcess::TAVPRO_STARTPOSITION(m_pStart->currentData().toInt()));
}

void CDetailPP11::RefreshModified()
{
    const TAVProcess* process = LeavingProcess();
    if (process == nullptr)
        return;
    bool modified = false;
    if (m_pScan->isChecked() || m_pOneWay->isChecked()) {
        const QComboBox* list = m_pScan->isChecked() ? m_pScanDirection : m_pOneWayDirection;
        modified = process->GetCutMethod() != (m_pScan->isChecked() ? 0 : 1) ||
                   process->GetCutType() != list->currentData().toInt() ||
                   process->GetStartPosition() != m_pStart->currentData().toInt();
    }
    m_bModified = modified;
}

bool CDetailPP11::OnSetActive()
{
    (void)LoadFromProcess();
    EnableApply(false);
    return true;
}

bool CDetailPP11::OnApply()
{
    return ApplyClearingPath();
}

bool CDetailPP11::OnKillActive()
{
    return LeaveAsking();
}
