// The path-method page of 3-axis finishing.
#include "app/panels/CDetailPP10.h"

#include "app/gui/ControlMap.h"
#include "app/gui/DialogResult.h"
#include "app/panels/DetailControls.h"
#include "app/resources/ProcessKindPictures.h"
#include "app/document/CCarvonaDoc.h"
#include "app/resources/StringTable.h"

#include "core/job/TAVProcess.h"

#include <QGridLayout>
#include <QGroupBox>

using namespace detail_controls;

CDetailPP10::CDetailPP10(CPanelSet* owner, QWidget* parent) :
    CDetailPathMethodPage(kDialogId, owner, parent), m_pContour(new QRadioButton("等高線", this)),
    m_pCutSense(new QComboBox(this)), m_pScanAngleMode(new QComboBox(this))
{
    gui::setControlId(m_pContour, kIdContour);
    gui::setControlId(m_pCutSense, kIdCutSense);
    gui::setControlId(m_pScanAngleMode, kIdScanAngleMode);
    m_pScan->group()->addButton(m_pContour);
    // The contour method's own list (what else it cuts) beside it; its cut sense (up or down
    // cut) below, named by its label.
    Methods()->addWidget(m_pContour, 2, 0);
    Methods()->addWidget(m_pScanAngleMode, 2, 1);
    auto* cutSenseLabel = new QLabel("切削方向:", this);
    cutSenseLabel->setBuddy(m_pCutSense);
    Methods()->addWidget(cutSenseLabel, 3, 0, Qt::AlignRight);
    Methods()->addWidget(m_pCutSense, 3, 1);
    FixSize();

    connect(m_pScan, &QRadioButton::clicked, this, [this] { onMethod(0); });
    connect(m_pOneWay, &QRadioButton::clicked, this, [this] { onMethod(1); });
    connect(m_pContour, &QRadioButton::clicked, this, [this] { onMethod(3); });
    connect(m_pStart, &QComboBox::activated, this, [this](int entry) {
        showPicture(kScanPictures[std::clamp(entry, 0, 3)]);
        EnableApply(true);
    });
    for (QComboBox* list : {m_pCutSense, m_pScanAngleMode})
        connect(list, &QComboBox::activated, this, [this] { EnableApply(true); });
}

bool CDetailPP10::OnInitDialog()
{
    (void)CPanelDetail::OnInitDialog();
    fill(m_pStart,
         {{LoadQString(42829), 0}, {LoadQString(42832), 1}, {LoadQString(42830), 2}, {LoadQString(42831), 3}});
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
    enableApplyForMethod(method);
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
    writeScanMethod(process);
    if (m_pContour->isChecked()) {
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
        modified = scanMethodDiffers(*process);
    } else if (m_pContour->isChecked()) {
        modified = process->GetCutMethod() != 3 || process->GetCutType() != m_pCutSense->currentData().toInt() ||
                   process->GetScanAngle() != m_pScanAngleMode->currentData().toInt();
    }
    m_bModified = modified;
}
