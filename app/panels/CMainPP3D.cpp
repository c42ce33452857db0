// The "Detail" panel.
#include "app/panels/CMainPP3D.h"

#include "app/gui/ControlMap.h"
#include "app/gui/DialogResult.h"
#include "app/gui/FileService.h"
#include "app/document/BusyGate.h"
#include "app/document/BusyMessageBox.h"
#include "app/panels/CDetailPP1.h"
#include "app/panels/CDetailPP10.h"
#include "app/panels/CDetailPP11.h"
#include "app/panels/CDetailPP13.h"
#include "app/panels/CDetailPP14.h"
#include "app/panels/CDetailPP15.h"
#include "app/panels/CDetailPP3.h"
#include "app/panels/CDetailPP4.h"
#include "app/panels/CDetailPP5.h"
#include "app/panels/CDetailPP6.h"
#include "app/panels/CDetailPP7.h"
#include "app/panels/CDetailPP8.h"
#include "app/panels/CDetailPP9.h"
#include "app/panels/CDetailPP2.h"
#include "app/panels/CMainPP3DTreeCtrl.h"
#include "app/panels/CNewProcessDialog.h"
#include "app/panels/CPanelDetail.h"
#include "app/panels/CPanelSet.h"
#include "app/panels/CPanelSetDetail.h"
#include "app/document/CProcessBuilder.h"
#include "app/document/ProgramServices.h"
#include "app/document/CCarvonaDoc.h"
#include "app/resources/StringTable.h"

#include "core/job/TAVFile.h"
#include "core/job/TAVProcess.h"
#include "core/job/TAVProject.h"
#include "core/job/TAVMolderFlask.h"
#include "core/job/TAVSupport.h"
#include "platform/CNumber.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Message shown by OnCloseButton when the job's process list is empty.
constexpr int kIdsNoProcess = 43004;
// Text put in front of a copied process's name, repeated until the name is free.
constexpr int kIdsCopyPrefix = 42907;

// One button of the top row: its control id, the number by which buttonIcon chooses the drawing,
// and the string table id of its tooltip.
struct ButtonDef {
    int id;
    int icon;
    int tip;
};
// The order here is the order of the buttons from left to right. The constructor connects them by
// id, so reordering is harmless, but a new entry also needs its own connect call and a case in
// buttonIcon.
constexpr ButtonDef kButtons[] = {
    {CMainPP3D::kIdNewProcess, 185, 42850},  {CMainPP3D::kIdToggleOutput, 186, 42852},
    {CMainPP3D::kIdCopyProcess, 190, 42853}, {CMainPP3D::kIdDeleteProcess, 187, 42854},
    {CMainPP3D::kIdMoveUp, 188, 42855},      {CMainPP3D::kIdMoveDown, 189, 42856},
};

/// Our own icons of the six buttons.
QIcon buttonIcon(int icon)
{
    QPixmap image(20, 20);
    // A new QPixmap has undefined contents, so without this fill the drawing would sit on random
    // pixels.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 90, 40), 2));
    switch (icon) {
    case 185: // new: a plus
        painter.drawLine(10, 3, 10, 17);
        painter.drawLine(3, 10, 17, 10);
        break;
    case 186: // on / off: a switch
        painter.drawEllipse(QRect(4, 4, 12, 12));
        painter.drawLine(10, 2, 10, 10);
        break;
    case 190: // copy: two sheets
        painter.drawRect(QRect(3, 3, 10, 10));
        painter.drawRect(QRect(7, 7, 10, 10));
        break;
    case 187: // delete: a cross
        painter.setPen(QPen(QColor(180, 40, 40), 2));
        painter.drawLine(4, 4, 16, 16);
        painter.drawLine(16, 4, 4, 16);
        break;
    case 188: // up
        painter.drawPolyline(QPolygon({QPoint(4, 13), QPoint(10, 6), QPoint(16, 13)}));
        break;
    // Takes 189 and also every number without a case above, so an icon number that is not handled
    // shows a down arrow.
    default: // down
        painter.drawPolyline(QPolygon({QPoint(4, 7), QPoint(10, 14), QPoint(16, 7)}));
        break;
    }
    return QIcon(image);
}

constexpr int kTreeMinimumHeight = 96;

} // namespace

// The widgets are children of this page, so Qt deletes them with it. The detail pages are not made
// here but in OnInitDialog, which needs the document and the panel set.
CMainPP3D::CMainPP3D(QWidget* parent) :
    CPanelPage(parent, /*stepButtons=*/true), m_pTree(new CMainPP3DTreeCtrl(this)), m_pFrame(new QFrame(this)),
    m_pApply(new QPushButton("適用", this))
{
    auto* buttons = new QHBoxLayout;
    for (const ButtonDef& def : kButtons) {
        auto* button = new QPushButton(this);
        gui::setControlId(button, def.id);
        button->setIcon(buttonIcon(def.icon));
        button->setIconSize(QSize(20, 20));
        button->setFixedSize(30, 28);
        button->setToolTip(LoadQString(def.tip));
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    Body()->addLayout(buttons);
    // The tree scrolls its own rows: at the default window it leaves the detail pages and the
    // 適用 and 閉じる row in sight, and it grows with a taller window.
    m_pTree->setMinimumHeight(kTreeMinimumHeight);
    // The stretch factors 2 and 3 divide the height between tree and frame until a minimum stops
    // them. 1000 pixels for the two give 400 and 600; with 500 the frame's share of 300 is below
    // its minimum of 330, so the tree gets only 170.
    Body()->addWidget(m_pTree, 2);
    gui::setControlId(m_pFrame, kIdFrame);
    m_pFrame->setFrameShape(QFrame::StyledPanel);
    m_pFrame->setMinimumHeight(330);
    Body()->addWidget(m_pFrame, 3);
    auto* closeRow = new QHBoxLayout;
    auto* close = new QPushButton("閉じる", this);
    gui::setControlId(m_pApply, kIdApply);
    gui::setControlId(close, kIdClose);
    closeRow->addStretch(1);
    closeRow->addWidget(m_pApply);
    closeRow->addWidget(close);
    Body()->addLayout(closeRow);

    // The six buttons have no members and are looked up by the ids given in the loop above, so
    // these connections must come after it.
    connect(gui::control<QPushButton>(this, kIdNewProcess), &QPushButton::clicked, this, [this] { OnAddProcess(); });
    connect(gui::control<QPushButton>(this, kIdToggleOutput), &QPushButton::clicked, this,
            [this] { OnToggleOutput(); });
    connect(gui::control<QPushButton>(this, kIdCopyProcess), &QPushButton::clicked, this, [this] { OnCopyProcess(); });
    connect(gui::control<QPushButton>(this, kIdDeleteProcess), &QPushButton::clicked, this,
            [this] { OnDeleteProcess(); });
    connect(gui::control<QPushButton>(this, kIdMoveUp), &QPushButton::clicked, this, [this] { OnMoveProcessUp(); });
    connect(gui::control<QPushButton>(this, kIdMoveDown), &QPushButton::clicked, this, [this] { OnMoveProcessDown(); });
    connect(m_pApply, &QPushButton::clicked, this, [this] { OnApplyButton(); });
    connect(close, &QPushButton::clicked, this, [this] { OnCloseButton(); });
}

// A page destroyed while still active gives back the gate that OnSetActive took; otherwise
// DisableDropOpen would stay without its counterpart.
CMainPP3D::~CMainPP3D()
{
    if (m_bGateHeld)
        EnableDropOpen();
}

// Uses m_pDocument and m_pPanelSet, so both must be set before this runs. The tree gets its owners
// first, and the panel set learns of the tree before the detail pages are created.
bool CMainPP3D::OnInitDialog()
{
    (void)CPanelPage::OnInitDialog();
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(192, 255, 192));
    setPalette(palette);
    m_pTree->SetOwners(m_pDocument, m_pPanelSet, this);
    if (m_pPanelSet != nullptr)
        m_pPanelSet->SetProcessTree(m_pTree);
    // Until this line m_pDetailSet is null, which is why the view, database and button handlers
    // test it before use.
    m_pDetailSet = std::make_unique<CPanelSetDetail>(this, m_pDocument);
    // The detail pages receive the outer panel set, which also holds the current process, and not
    // the detail set that they are added to.
    CPanelSet* owner = m_pPanelSet;
    CPanelSetDetail& set = *m_pDetailSet;
    // Every page under its key, in this order; pages not built yet are blank pages.
    (void)set.AddPage("Mode", new CDetailPP1(owner));
    (void)set.AddPage("CutFace", new CDetailPP2(owner));
    (void)set.AddPage("CutPart", new CDetailPP3(owner));
    (void)set.AddPage("CutHight", new CDetailPP4(owner));
    (void)set.AddPage("Tool", new CDetailPP5(owner));
    (void)set.AddPage("Type", new CDetailPP6(owner));
    (void)set.AddPage("Condition", new CDetailPP7(owner));
    (void)set.AddPage("Frame", new CDetailPP8(owner));
    (void)set.AddPage("Rough", new CDetailPP9(owner));
    (void)set.AddPage("Finish", new CDetailPP10(owner));
    (void)set.AddPage("Round", new CDetailPP11(owner));
    (void)set.AddPage("Blank", new CDetailPP12(owner));
    (void)set.AddPage("CutPartR", new CDetailPP13(owner));
    (void)set.AddPage("CutPosition", new CDetailPP14(owner));
    (void)set.AddPage("ConditionHole", new CDetailPP15(owner));
    m_pTree->InitImages();
    return true;
}

TAVFile* CMainPP3D::job() const
{
    return m_pDocument != nullptr ? m_pDocument->GetTAVFile() : nullptr;
}

TAVProject* CMainPP3D::project() const
{
    TAVFile* file = job();
    return file != nullptr ? file->GetTAVProject() : nullptr;
}

// Null until OnInitDialog has created the detail set.
gui::Page* CMainPP3D::GetActiveDetailPage()
{
    return m_pDetailSet != nullptr ? m_pDetailSet->GetActivePage() : nullptr;
}

// Takes the gate, switches the document to this panel's step and fills the tree, which UpdatePage
// and OnProcessListChanged leave empty. OnKillActive undoes the gate and the step index, so a
// change to one method usually needs the matching change in the other.
bool CMainPP3D::OnSetActive()
{
    // The flag keeps the gate calls paired: a second activation without a leave in between must
    // not disable twice, as OnKillActive enables only once.
    if (!m_bGateHeld) {
        DisableDropOpen();
        m_bGateHeld = true;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (m_pDocument != nullptr) {
        m_pDocument->m_nCurrentStep = kActivePanelCode;
        // SaveStepIndex has to run before the index is set to 0, because OnKillActive relies on
        // RestoreStepIndex to bring back the earlier value.
        SaveStepIndex();
        m_pDocument->SetStepIndex(0);
    }
    m_pApply->setEnabled(false);
    m_pTree->RebuildTree();
    const bool force = true;
    m_pTree->RotateModelToProcess(&force);
    if (m_pDocument != nullptr)
        m_pDocument->RedrawViews();
    QApplication::restoreOverrideCursor();
    return CPanelPage::OnSetActive();
}

// Never refuses to leave: it returns true in every case. The question whether the active detail
// page can be left is put earlier, in OnCloseButton.
bool CMainPP3D::OnKillActive()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    RestoreStepIndex();
    TAVFile* file = job();
    if (m_pDocument != nullptr && file != nullptr) {
        CMillingChoice choice;
        m_pDocument->GetMillingChoice(choice);
        // The support's display is set up again only when the job's choice asks for a support and
        // one exists. It runs through WithViewContext, like the other display work here.
        if (choice.add_support == 1 && file->GetSupport() != nullptr)
            m_pDocument->WithViewContext([&] { file->GetSupport()->SetUpDisplay(file, nullptr); });
    }
    const double zero = 0.0;
    m_pTree->UpdateModelDisplay(&zero);
    if (m_pDocument != nullptr)
        m_pDocument->RedrawViews();
    if (m_bGateHeld) {
        EnableDropOpen();
        m_bGateHeld = false;
    }
    QApplication::restoreOverrideCursor();
    return true;
}

// Both values of `reset` do the same: the rows are dropped, and the next OnSetActive builds them
// from the job.
void CMainPP3D::UpdatePage(bool reset)
{
    (void)reset;
    m_pTree->ClearTree();
}

void CMainPP3D::OnProcessListChanged()
{
    m_pTree->ClearTree();
}

void CMainPP3D::OnViewLButtonDown(const TPMVec3D& point, const QPoint& window)
{
    if (m_pDetailSet != nullptr)
        m_pDetailSet->OnViewLButtonDown(point, window);
}

void CMainPP3D::OnViewLButtonUp(const TPMVec3D& point, const QPoint& window)
{
    if (m_pDetailSet != nullptr)
        m_pDetailSet->OnViewLButtonUp(point, window);
}

void CMainPP3D::OnViewMouseMove(const TPMVec3D& point, const QPoint& window)
{
    if (m_pDetailSet != nullptr)
        m_pDetailSet->OnViewMouseMove(point, window);
}

// The detail pages take up the changed database first, then the tree rows are built anew.
void CMainPP3D::OnCuttingDBChanged()
{
    if (m_pDetailSet != nullptr)
        m_pDetailSet->OnCuttingDBChanged();
    m_pTree->RebuildTree();
}

void CMainPP3D::markSimulationStale()
{
    if (TAVFile* file = job())
        file->SetCreateSimMode(true);
}

// A runner in m_dialogRunner replaces the modal display and its answer is returned unchanged.
// Without a program or its file service the answer is Cancel, so OnAddProcess gives the reserved
// numbers back and adds nothing.
int CMainPP3D::runNewProcessDialog(CNewProcessDialog& dialog)
{
    if (m_dialogRunner)
        return m_dialogRunner(dialog);
    ProgramHost* app = CurrentProgram();
    if (app == nullptr || app->Files() == nullptr)
        return gui::IDCANCEL;
    return app->Files()->runModal(dialog);
}

void CMainPP3D::OnAddProcess()
{
    TAVFile* file = job();
    TAVProject* list = project();
    if (list == nullptr)
        return;
    // With no process in the list yet, the detail area shows the blank page while the dialog is
    // open.
    if (list->GetProcessNumber() == 0 && m_pDetailSet != nullptr)
        (void)m_pDetailSet->SetActive("Blank");
    CNewProcessDialog dialog(m_pDocument, window());
    if (runNewProcessDialog(dialog) != gui::IDOK) {
        // The dialog holds numbers while it is open. On cancel they are returned for all kinds,
        // while after OK only the chosen kind is returned, just before the builder numbers the
        // process.
        list->DecrementAllProcIndex();
        list->DecrementAllProcNameIndex();
        return;
    }
    const std::string name = dialog.GetProcessName();
    const auto kind = static_cast<TAVProject::ProcType>(dialog.GetKind());
    auto* process = new TAVProcess();
    process->SetProcessName(name);
    // The same dialog value serves as ProcType and as cut mode, so the two enumerations must keep
    // matching values for roughing, finishing and drilling.
    process->SetCutMode(static_cast<TAVProcess::TAVPRO_CUTMODE>(dialog.GetKind()));
    // The builder numbers the process itself: it takes the number the dialog held.
    list->DecrementProcIndex(kind);
    list->DecrementProcNameIndex(kind);
    process->SetMolderFlask(new TAVMolderFlask());
    if (file->GetModel() != nullptr)
        m_pDocument->WithViewContext([&] { process->UpdateMolderFlask(file); });
    CProcessBuilder builder(m_pDocument);
    (void)builder.SelectTools();
    // The builder appends the process first: one it cannot give a tool stays with its defaults.
    (void)builder.SetupProcess(process, /*append=*/true);
    // Set a second time so that the name from the dialog stands, whatever name SetupProcess gave.
    process->SetProcessName(name);
    // The new process has no row until the tree is rebuilt, so the selection must follow.
    m_pTree->RebuildTree();
    m_pTree->SelectProcess(process);
    m_pDocument->SetModifiedFlag(true);
    // As for the processes the second step builds: a tool too short for its depth is said.
    if (const std::string tooShort = builder.ReachWarningText(process); !tooShort.empty())
        (void)BusyMessageBox(QString::fromStdString(tooShort));
}

void CMainPP3D::OnToggleOutput()
{
    TAVProcess* process = m_pPanelSet != nullptr ? m_pPanelSet->GetCurrentProcess() : nullptr;
    if (process == nullptr)
        return;
    process->SetOutPutFlag(!process->GetOutPutFlag());
    m_pTree->UpdateCurrentItem(/*withProcessItem=*/true);
    markSimulationStale();
    m_pDocument->SetModifiedFlag(true);
    // The set of output processes has changed, so the total time is reset.
    if (TAVProject* list = project())
        list->ResetTotalTime();
}

void CMainPP3D::OnCopyProcess()
{
    TAVProcess* source = m_pPanelSet != nullptr ? m_pPanelSet->GetCurrentProcess() : nullptr;
    TAVProject* list = project();
    TAVFile* file = job();
    if (source == nullptr || list == nullptr)
        return;
    auto* copy = new TAVProcess(source);
    // The copy gets a flask object of its own, which is then fitted to the model if there is one.
    copy->SetMolderFlask(new TAVMolderFlask());
    if (file->GetModel() != nullptr)
        m_pDocument->WithViewContext([&] { copy->UpdateMolderFlask(file); });
    // Stays -1 when the source is not in the list; the copy then goes to the end instead of
    // directly behind its source.
    std::int32_t place = -1;
    for (std::int32_t i = 0; i < list->GetProcessNumber(); ++i) {
        if (list->GetProcess(i) == source)
            place = i;
    }
    if (place >= 0)
        list->InsertAfter(place, copy);
    else
        list->Append(copy);
    // Roughing is the default: cut mode 1 selects finishing, 2 drilling, and any other value keeps
    // this text and kind.
    int typeText = 42887;
    auto kind = TAVProject::Rough;
    if (copy->GetCutMode() == 1) {
        typeText = 42888;
        kind = TAVProject::Finish;
    } else if (copy->GetCutMode() == 2) {
        typeText = 140;
        kind = TAVProject::Drill;
    }
    const std::int32_t number = list->GetProcIndex(kind);
    std::string name = copy->GetProcessName();
    // Searches the whole list, which already contains the copy itself under its old name.
    const auto taken = [&](const std::string& candidate) {
        for (std::int32_t i = 0; i < list->GetProcessNumber(); ++i) {
            const TAVProcess* process = list->GetProcess(i);
            if (process != nullptr && process->GetProcessName() == candidate)
                return true;
        }
        return false;
    };
    // The prefix is added at least once, so a copy of "A" becomes prefix + "A", and prefix +
    // prefix + "A" if that exists. The loop ends because the name grows each round, so the prefix
    // text must not be empty.
    do {
        name = LoadString(kIdsCopyPrefix) + name;
    } while (taken(name));
    copy->SetProcessName(name);
    const std::string base = LoadString(typeText);
    // The three files share one stem, and the number is padded to at least three digits: 7 gives
    // 007, 1234 stays 1234.
    copy->SetYCLFileName(file->GetFullFileName(platform::formatC("%s%3.3d.ycl", base.c_str(), number)));
    copy->SetYlkFileName(file->GetFullFileName(platform::formatC("%s%3.3d.ylk", base.c_str(), number)));
    copy->SetPrnFileName(file->GetFullFileName(platform::formatC("%s%3.3d.prn", base.c_str(), number)));
    // The copy starts without a tool path, so its path has to be calculated anew.
    copy->ClearCLPath();
    m_pTree->RebuildTree();
    m_pTree->SelectProcess(copy);
    m_pDocument->SetModifiedFlag(true);
}

void CMainPP3D::OnDeleteProcess()
{
    TAVProcess* process = m_pPanelSet != nullptr ? m_pPanelSet->GetCurrentProcess() : nullptr;
    // The output flag is read while the process still exists; the pointer must not be used after
    // DeleteCurrentProcess.
    if (process != nullptr && process->GetOutPutFlag())
        markSimulationStale();
    if (m_pTree->DeleteCurrentProcess())
        m_pDocument->SetModifiedFlag(true);
}

void CMainPP3D::OnMoveProcessUp()
{
    if (m_pTree->MoveCurrentProcessUp())
        m_pDocument->SetModifiedFlag(true);
    markSimulationStale();
}

void CMainPP3D::OnMoveProcessDown()
{
    if (m_pTree->MoveCurrentProcessDown())
        m_pDocument->SetModifiedFlag(true);
    markSimulationStale();
}

void CMainPP3D::OnApplyButton()
{
    // The result of OnApply is not used: the current row is refreshed either way, also when no
    // detail page is active.
    if (CPanelDetail* page = m_pDetailSet != nullptr ? m_pDetailSet->GetActivePage() : nullptr)
        (void)page->OnApply();
    m_pTree->UpdateCurrentItem(/*withProcessItem=*/false);
}

void CMainPP3D::OnCloseButton()
{
    TAVProject* list = project();
    // Only a list that exists and is empty keeps the panel open. Without a job `list` is null and
    // closing goes on.
    if (list != nullptr && list->GetProcessNumber() == 0) {
        (void)BusyMessageBox(kIdsNoProcess, gui::MB_OK | gui::MB_ICONWARNING);
        return;
    }
    // The current sub item is dropped before the detail page is asked to close, so the page's
    // OnKillActive already runs without one.
    if (m_pPanelSet != nullptr)
        m_pPanelSet->SetCurrentSubItem(nullptr);
    if (CPanelDetail* page = m_pDetailSet != nullptr ? m_pDetailSet->GetActivePage() : nullptr) {
        // The detail page can refuse; the panel then stays, with the tool paths and the list
        // untouched.
        if (!page->OnKillActive())
            return;
    }
    if (m_pDocument != nullptr)
        m_pDocument->ShowToolPaths(false);
    if (list != nullptr) {
        list->Erase();
        list->EraseMolderFlask();
    }
    if (m_pPanelSet != nullptr)
        (void)m_pPanelSet->SetActive("3rd");
}
