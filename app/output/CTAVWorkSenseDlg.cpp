// The measuring wizard.
#include "app/output/CTAVWorkSenseDlg.h"

#include "app/gui/ControlMap.h"
#include "app/gui/DialogResult.h"
#include "app/gui/FileService.h"
#include "app/machines/CVLRMachine.h"
#include "app/document/BusyGate.h"
#include "app/output/COutputWizardPS.h"
#include "app/document/BusyMessageBox.h"
#include "app/document/PanelServices.h"
#include "app/settings/RangeError.h"
#include "app/document/ProgramServices.h"
#include "app/document/CCarvonaDoc.h"
#include "app/resources/StringTable.h"
#include "app/document/TraceLog.h"

#include "core/job/TAVFile.h"
#include "core/job/TAVProcess.h"
#include "core/job/TAVProject.h"
#include "platform/CNumber.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kIdsDiameter = 42920;
constexpr int kIdsMountTool = 42921;
constexpr int kIdsSetButton = 42893;
constexpr int kIdsFinishButton = 42894;
constexpr int kIdsAfterMounting = 42895;
constexpr int kIdsAfterWork = 42896;
constexpr int kIdsNotSet = 43034;
constexpr int kIdsNoAnswer = 42922;
constexpr int kPictureWidth = 240;
constexpr int kPictureHeight = 160;
constexpr double kInchMm = 25.4;

bool& animationEnabled()
{
    static bool enabled = true;
    return enabled;
}

bool hasMenuExtension()
{
    ProgramHost* app = CurrentProgram();
    return app != nullptr && app->HasMenuExtension();
}

void trace(const char* where, const char* format, const TPMVec3D& v)
{
    const std::string text = platform::formatC(format, v.x, v.y, v.z);
    (void)TraceLog(where, text.c_str());
}

} // namespace

CTAVWorkSenseDlg::CTAVWorkSenseDlg(CCarvonaDoc* document, QWidget* parent) :
    QDialog(parent), m_pDocument(document), m_pStepText(new QLabel(this)), m_pInstruction(new QLabel(this)),
    m_pPicture(new QLabel(this)), m_pSlidePicture(new QLabel(this)),
    m_pNote(new QLabel("<注意>\n回転中心にY原点を設定していないときは、\n計測のまえに設定してください。", this)),
    m_pNext(new QPushButton("次へ", this)), m_pBack(new QPushButton("戻る", this))
{
    DisableDropOpen();
    setWindowTitle("計測ウィザード");
    auto* cancel = new QPushButton("キャンセル", this);
    const std::pair<QWidget*, int> ids[] = {
        {m_pStepText, kIdStepText}, {m_pInstruction, kIdInstruction},
        {m_pPicture, kIdPicture},   {m_pSlidePicture, kIdSlidePicture},
        {m_pNote, kIdNote},         {m_pNext, kIdNext},
        {m_pBack, kIdBack},         {cancel, kIdCancel},
    };
    for (const auto& [widget, id] : ids)
        gui::setControlId(widget, id);
    m_pStepText->setWordWrap(true);
    m_pInstruction->setWordWrap(true);
    auto* pictures = new QWidget(this);
    pictures->setFixedSize(kPictureWidth, kPictureHeight);
    m_pPicture->setParent(pictures);
    m_pSlidePicture->setParent(pictures);
    m_pPicture->setGeometry(0, 0, kPictureWidth, kPictureHeight);
    m_pSlidePicture->setGeometry(0, 0, kPictureWidth, kPictureHeight);
    m_pSlidePicture->hide();
    auto* texts = new QVBoxLayout;
    texts->addWidget(m_pStepText);
    texts->addStretch(1);
    texts->addWidget(m_pNote);
    texts->addWidget(m_pInstruction);
    auto* top = new QHBoxLayout;
    top->addWidget(pictures);
    top->addLayout(texts, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_pBack);
    buttons->addWidget(m_pNext);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    connect(m_pNext, &QPushButton::clicked, this, &CTAVWorkSenseDlg::OnBnClickedBtnNext);
    connect(m_pBack, &QPushButton::clicked, this, &CTAVWorkSenseDlg::OnBnClickedBtnBack);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

CTAVWorkSenseDlg::~CTAVWorkSenseDlg()
{
    EnableDropOpen();
}

void CTAVWorkSenseDlg::SetAnimationEnabled(bool enabled)
{
    animationEnabled() = enabled;
}

bool CTAVWorkSenseDlg::rotaryUnit() const
{
    return panels::configuredMachineCopy().HasRotaryUnit();
}

bool CTAVWorkSenseDlg::OnInitDialog()
{
    m_pMachine = CVLRMachine::Create();
    const std::int32_t connected = m_pMachine->Connect("");
    m_bOffline = connected != 0;
    if (m_bOffline && !hasMenuExtension())
        return false;
    TAVFile* job = m_pDocument != nullptr ? m_pDocument->GetTAVFile() : nullptr;
    TAVProject* project = job != nullptr ? job->GetTAVProject() : nullptr;
    if (project == nullptr)
        return false;
    static const std::vector<StepInfo> kRotaryBlockSteps = {{42919, 246}, {42913, 235}, {42914, 249},
                                                            {42916, 247}, {42917, 248}, {42897, 246}};
    static const std::vector<StepInfo> kRotaryCylinderSteps = {{42919, 236}, {42913, 238}, {42914, 237}, {42897, 236}};
    static const std::vector<StepInfo> kTableSteps = {{42919, 239}, {42918, 254}, {42913, 245}, {42914, 244},
                                                      {42915, 242}, {42916, 241}, {42917, 243}, {42897, 239}};
    m_Steps = m_nMode == kRotaryBlock      ? kRotaryBlockSteps
              : m_nMode == kRotaryCylinder ? kRotaryCylinderSteps
                                           : kTableSteps;
    m_nStep = 0;
    m_bMeasured = false;
    m_lfToolDiameter = project->GetProcessNumber() > 0 ? project->GetProcess(0)->GetToolDia() : 0.0;
    const LengthFormat format = UserLengthFormat();
    const bool inch = format.isInch();
    const std::string diameter = inch ? platform::formatC("%.4lf %s", m_lfToolDiameter / kInchMm, "inch")
                                      : platform::formatC("%.2lf %s", m_lfToolDiameter, "mm");
    m_strFirstText = LoadQString(m_Steps[0].text) + "\n" + LoadQString(kIdsDiameter) +
                     QString::fromStdString(diameter) + LoadQString(kIdsMountTool);
    m_pInstruction->setText(LoadQString(kIdsAfterMounting));
    m_pNote->setVisible(rotaryUnit());
    m_pBack->setEnabled(false);
    showStep();
    return true;
}

int CTAVWorkSenseDlg::DoModal()
{
    if (!OnInitDialog()) {
        m_pMachine.reset();
        return gui::IDCANCEL;
    }
    ProgramHost* app = CurrentProgram();
    const int result =
        app != nullptr && app->Files() != nullptr ? app->Files()->runModal(*this) : static_cast<int>(gui::IDCANCEL);
    m_pMachine.reset();
    return result;
}

void CTAVWorkSenseDlg::showStep()
{
    const StepInfo& step = m_Steps[static_cast<std::size_t>(m_nStep)];
    m_pStepText->setText(m_nStep == 0 ? m_strFirstText : LoadQString(step.text));
    const QPixmap picture = CWizardPicture::Picture(step.picture);
    m_pPicture->setPixmap(picture);
    m_pPicture->setProperty("bitmap", step.picture);
    m_pSlidePicture->setPixmap(picture);
    m_pSlidePicture->hide();
    if (!animationEnabled()) {
        m_pPicture->move(0, 0);
        return;
    }
    auto* slide = new QPropertyAnimation(m_pPicture, "pos", m_pPicture);
    slide->setDuration(kSlideMs);
    slide->setStartValue(QPoint(0, -kPictureHeight));
    slide->setEndValue(QPoint(0, 0));
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void CTAVWorkSenseDlg::computeResults()
{
    const std::array<TPMVec3D, 6>& m = m_MachinePos;
    const std::array<TPMVec3D, 6>& u = m_UserPos;
    const double d = m_lfToolDiameter;
    const double r = d / 2.0;
    double reference = 0.0;
    if (CUserSettings* settings = panels::appSettings()) {
        double stroke[3] = {0.0, 0.0, 0.0};
        const CMachineConfig& machine = settings->machine;
        (void)settings->GetTableStroke(machine.table_id, machine.rotation_id, machine.atc_id, stroke, reference);
    }
    switch (m_nMode) {
    case kRotaryBlock:
        m_vec3Size = {m[1].x - r - reference, u[3].y - u[2].y - d, 2.0 * u[0].z};
        m_vec3Center = {reference + m_vec3Size.x / 2.0, 0.0, 0.0};
        m_vec3Right = {reference + m_vec3Size.x, 0.0, 0.0};
        break;
    case kRotaryCylinder:
        m_vec3Size = {m[1].x - r - reference, 2.0 * u[0].z, 2.0 * u[0].z};
        m_vec3Center = {reference + m_vec3Size.x / 2.0, 0.0, 0.0};
        m_vec3Right = {reference + m_vec3Size.x, 0.0, 0.0};
        break;
    default:
        // Right minus left and back minus front, each less the tool's width; top minus base.
        m_vec3Size = {m[2].x - m[3].x - d, m[5].y - m[4].y - d, m[1].z - m[0].z};
        m_vec3Center = {0.0, 0.0, 0.0};
        break;
    }
}

void CTAVWorkSenseDlg::OnBnClickedBtnNext()
{
    const int count = StepCount();
    if (m_nStep + 1 >= count) {
        computeResults();
        m_bMeasured = true;
        const char* where = "CTAVWorkSenseDlg::OnBnClickedBtnNext - OK";
        trace(where, "(SIZE) m_vec3Size %lf,%lf,%lf", m_vec3Size);
        trace(where, "(CENTER) m_vec3Center %lf,%lf,%lf", m_vec3Center);
        trace(where, "(RIGHT) m_vec3Right %lf,%lf,%lf", m_vec3Right);
        m_pMachine.reset();
        done(gui::IDOK);
        return;
    }
    if (m_nStep == 0) {
        if (rotaryUnit())
            m_pNote->hide();
        m_pInstruction->setText(LoadQString(kIdsAfterWork));
        m_pBack->setEnabled(true);
    } else {
        const std::size_t entry = static_cast<std::size_t>(m_nStep - 1);
        const bool connected = m_pMachine != nullptr && m_pMachine->Connect("") == 0;
        if (connected) {
            const TPMVec3D machine = m_pMachine->GetPosition(0);
            const TPMVec3D user = m_pMachine->GetPosition(1);
            const char* where = "CTAVWorkSenseDlg::OnBnClickedBtnNext";
            (void)TraceLog(where, platform::formatC("Index %d", m_nStep).c_str());
            trace(where, "GetPos(Machine Coordinate %lf,%lf,%lf", machine);
            trace(where, "GetPos(User Coordinate %lf,%lf,%lf", user);
            // EXACT: the machine has not moved since the last touch.
            if (entry > 0 && machine.x == m_MachinePos[entry - 1].x && machine.y == m_MachinePos[entry - 1].y &&
                machine.z == m_MachinePos[entry - 1].z) {
                (void)BusyMessageBox(kIdsNotSet, gui::MB_OK);
                return;
            }
            m_MachinePos[entry] = machine;
            m_UserPos[entry] = user;
        } else if (!hasMenuExtension()) {
            // A touch that was not read would give sizes from nothing.
            (void)BusyMessageBox(kIdsNoAnswer, gui::MB_OK);
            return;
        }
    }
    if (m_nStep + 2 == count) {
        m_pNext->setText(LoadQString(kIdsFinishButton));
        m_pInstruction->clear();
    } else {
        m_pInstruction->setText(LoadQString(kIdsAfterWork));
    }
    ++m_nStep;
    showStep();
}

void CTAVWorkSenseDlg::OnBnClickedBtnBack()
{
    if (m_nStep <= 0)
        return;
    if (m_nStep == 1) {
        if (rotaryUnit())
            m_pNote->show();
        m_pInstruction->setText(LoadQString(kIdsAfterMounting));
        m_pBack->setEnabled(false);
    } else if (m_nStep == StepCount() - 1) {
        m_pNext->setText(LoadQString(kIdsSetButton));
        m_pInstruction->setText(LoadQString(kIdsAfterWork));
    } else {
        m_pInstruction->setText(LoadQString(kIdsAfterWork));
    }
    --m_nStep;
    showStep();
}
