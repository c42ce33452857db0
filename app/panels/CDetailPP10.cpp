// The path-method page of 3-axis finishing.
#include "app/panels/CDetailPP10.h"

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

CDetailPP10::CDetailPP10(CPanelSet* owner, QWidget* parent)
    : CPanelDetail(kDialogId, owner, parent), m_pScan(new QRadioButton("走査線", this)),
      m_pOneWay(new QRadioButton("単方向", this)), m_pContour(new QRadioButton("等高線", this)),
      m_pStart(new QComboBox(this)), m_pScanDirection(new QComboBox(this)), m_pOneWayDirection(new QComboBox(this)),
      m_pCutSense(new QComboBox(this)), m_pScanAngleMode(new QComboBox(this)), m_pPicture(new QLabel(this))
{
    const std::pair<QWidget*, int> ids[] = {
        {m_pScan, kIdScan},           {m_pOneWay, kIdOneWay},
        {m_pContour, kIdContour},     {m_pStart, kIdStart},
        {m_pScanDirection, kIdScanDirection}, {m_pOneWayDirection, kIdOneWayDirection},
        {m_pCutSense, kIdCutSense},   {m_pScanAngleMode, kIdScanAngleMode},
        {m_pPicture, kIdPicture},
    };
    for (const auto& [widget, id] : ids)
        gui::setControlId(widget, id);
    auto* group = new QButtonGroup(this);
    for (QRadioButton* radio : {m_pScan, m_pOneWay, m_pContour})
        group->addButton(radio);
    auto* grid = new QGridLayout;
    grid->addWidget(m_pScan, 0, 0);
    grid->addWidget(m_pScanDirection, 0, 1);
    grid->addWidget(m_pOneWay, 1, 0);
    grid->addWidget(m_pOneWayDirection, 1, 1);
    grid->addWidget(m_pContour, 2, 0);
    grid->addWidget(m_pCutSense, 2, 1);
    grid->addWidget(new QLabel("切削方向:", this), 3, 0, Qt::AlignRight);
    grid->addWidget(m_pScanAngleMode, 3, 1);
    Body()->addLayout(grid);
    auto* start = new QGroupBox("切削の開始位置", this);
    auto* startLayout = new QHBoxLayout(start);
    startLayout->addWidget(m_pPicture);
    startLayout->addWidget(m_pStart);
    Body()->addWidget(start);
    FixSize();

    connect(m_pScan, &QRadioButton::clicked, this, [this] { onMethod(0); });
    connect(m_pOneWay, &QRadioButton::clicked, this, [this] { onMethod(1); });
    connect(m_pContour, &QRadioButton::clicked, this, [this] { onMethod(3); });
    connect(m_pStart, &QComboBox::activated, this, [this](int entry) {
        showPicture(kScanPictures[std::clamp(entry, 0, 3)]);
        EnableApply(true);
    });
    for (QComboBox* list : {m_pScanDirection, m_pOneWayDirection, m_pCutSense, m_pScanAngleMode})
        connect(list, &QComboBox::activated, this, [this] { EnableApply(true); });
}

bool CDetailPP10::OnInitDialog()
{
    (void)CPanelDetail::OnInitDialog();
    fill(m_pStart, {{LoadQString(42829), 0}, {LoadQString(42832), 1}, {LoadQString(42830), 2}, {LoadQString(42831), 3}});
    fill(m_pScanDirection, {{LoadQString(42837), 0}, {LoadQString(42838), 1}, {LoadQString(42839), 2}});
    fill(m_pOneWayDirection, {{LoadQString(42837), 0}, {LoadQString(42838), 1}});
    fill(m_pCutSense, {{LoadQString(42835), 4}, {LoadQString(42836), 3}});
    fill(m_pScanAngleMode, {{LoadQString(43105), 0}, {LoadQString(43104), 1}, {LoadQString(43103), 2}});
    for (QComboBox* list : {m_pStart, m_pScanDirection, m_pOneWayDirection, m_pCutSense})
        list->setCurrentIndex(0);
    m_pScanAngleMode->setCurrentIndex(2);
    m_pScanDirection->setEnabled(true);
    enable({m_pOneWayDirection, m_pCutSense, m_pScanAngleMode}, false);
    selectOnly(m_pScan);
    return true;
}

int CDetailPP10::PictureShown() const
{
    return m_pPicture->property("bitmapId").toInt();
}

void CDetailPP10::showPicture(int bitmap)
{
    m_pPicture->setPixmap(DetailPicture(bitmap));
    m_pPicture->setProperty("bitmapId", bitmap);
}

void CDetailPP10::onMethod(int method)
{
    m_pScanDirection->setEnabled(method == 0);
    m_pOneWayDirection->setEnabled(method == 1);
    m_pCutSense->setEnabled(method == 3);
    m_pScanAngleMode->setEnabled(method == 3);
    const int corner = std::clamp(m_pStart->currentIndex(), 0, 3);
    m_pPicture->setEnabled(method != 3);
    m_pStart->setEnabled(method != 3);
    showPicture(method == 3 ? kContourPictures[corner] : kScanPictures[corner]);
    const TAVProcess* process = LeavingProcess();
    if (process != nullptr && process->GetCutMethod() != method)
        EnableApply(true);
}

bool CDetailPP10::LoadFromProcess()
{
    TAVProcess* process = ShownProcess();
    if (process == nullptr)
        return false;
    const int m = process->GetCutMethod();
    const int t = process->GetCutType();
    const int s = process->GetStartPosition();
    const int a = process->GetScanAngle();
    if (m == 0)
        selectOnly(m_pScan);
    else if (m == 1)
        selectOnly(m_pOneWay);
    else if (m == 3)
        selectOnly(m_pContour);
    if (m == 0) {
        if (t >= 0 && t <= 2)
            m_pScanDirection->setCurrentIndex(t);
        m_pScanDirection->setEnabled(true);
        enable({m_pOneWayDirection, m_pCutSense}, false);
    } else if (m == 1) {
        if (t == 0 || t == 1)
            m_pOneWayDirection->setCurrentIndex(t);
        m_pOneWayDirection->setEnabled(true);
        enable({m_pScanDirection, m_pCutSense}, false);
    } else if (m == 3) {
        if (t == 3)
            m_pCutSense->setCurrentIndex(1);
        else if (t == 4)
            m_pCutSense->setCurrentIndex(0);
        m_pCutSense->setEnabled(true);
        enable({m_pScanDirection, m_pOneWayDirection}, false);
    }
    if (s >= 0 && s <= 3) {
        m_pStart->setCurrentIndex(s);
        if (m == 0 || m == 1) {
            showPicture(kScanPictures[s]);
            enable({m_pPicture, m_pStart}, true);
        } else if (m == 3) {
            showPicture(kContourPictures[s]);
            enable({m_pPicture, m_pStart}, false);
        }
    }
    if (m == 3)
        m_pScanAngleMode->setEnabled(true);
    else if (m == 0 || m == 1)
        m_pScanAngleMode->setEnabled(false);
    if (a >= 0 && a <= 2)
        m_pScanAngleMode->setCurrentIndex(a);
    return true;
}

void CDetailPP10::WriteToProcess(TAVProcess* process)
{
    process->ClearCLPath();
    if (m_pScan->isChecked()) {
        process->SetCutMethod(TAVProcess::CUTMETHOD_SCAN);
        process->SetCutType(TAVProcess::TAVPRO_CUTTYPE(m_pScanDirection->currentData().toInt()));
    } else if (m_pOneWay->isChecked()) {
        process->SetCutMethod(TAVProcess::CUTMETHOD_ONEWAY);
        process->SetCutType(TAVProcess::TAVPRO_CUTTYPE(m_pOneWayDirection->currentData().toInt()));
    } else if (m_pContour->isChecked()) {
        process->SetCutMethod(TAVProcess::CUTMETHOD_CONTOUR);
        process->SetCutType(TAVProcess::TAVPRO_CUTTYPE(m_pCutSense->currentData().toInt()));
        process->SetScanAngle(TAVProcess::TAVPRO_SCANANGLEMODE(m_pScanAngleMode->currentData().toInt()));
    }
    process->SetStartPosition(TAVProcess::TAVPRO_STARTPOSITION(m_pStart->currentData().toInt()));
}

void CDetailPP10::RefreshModified()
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
    } else if (m_pContour->isChecked()) {
        modified = process->GetCutMethod() != 3 || process->GetCutType() != m_pCutSense->currentData().toInt() ||
                   process->GetScanAngle() != m_pScanAngleMode->currentData().toInt();
    }
    m_bModified = modified;
}

bool CDetailPP10::OnSetActive()
{
    (void)LoadFromProcess();
    EnableApply(false);
    return true;
}

bool CDetailPP10::OnApply()
{
    return ApplyClearingPath();
}

bool CDetailPP10::OnKillActive()
{
    return LeaveAsking();
}
