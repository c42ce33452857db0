// The "5th" page: the used tools, the magazine, and the checks before output.
#include "app/panels/CMainPP5.h"

#include "app/gui/ControlMap.h"
#include "app/gui/DialogResult.h"
#include "app/gui/FileService.h"
#include "app/machines/CVLRMachine.h"
#include "app/output/COutputWizardPS.h"
#include "app/document/BusyMessageBox.h"
#include "app/document/RegistryAccess.h"
#include "app/settings/CAtcMagazineDlg.h"
#include "app/document/PanelServices.h"
#include "app/document/ProgramServices.h"
#include "app/document/CCarvonaDoc.h"
#include "app/output/PanelHandOver.h"
#include "app/resources/StringTable.h"

#include "core/job/TAVFile.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kIdsNoSlot = 43092;
constexpr int kIdsNoAnswer = 42922;
constexpr const char* kPrintServerGone =
    "プリンタの一覧を取得できません。\n印刷サービス（CUPS）が動いているか確かめてください。";
constexpr int kIdsMachineError = 43046;
constexpr int kIdsNcCommands = 43059;
constexpr int kIdsOptionsDiffer = 42946;
constexpr int kIdsClampDiffers = 43087;
constexpr int kIdsOutputAnyway = 43098;
constexpr int kIdsChooseOutputFolder = 43193;
constexpr const char* kContinueOffline = "機械と接続できていませんが続行しますか？";
// The file caption goes with the ticked check box only; the machine caption also serves machines
// that take their data as files in a folder.
constexpr const char* kMachineCaption = "AA";
constexpr const char* kFileCaption = "BB";
/// Where the page keeps the user's last "ファイルへ出力" choice, so that a user who always
/// writes files finds it ticked again in the next job and the next run.
constexpr const char* kToFileKey = "Software\\Velmor Corporation\\Carvona 1.1\\Settings\\Value";
constexpr const char* kToFileValue = "output_to_file";

} // namespace

CMainPP5::CMainPP5(QWidget* parent) :
    CPanelPage(parent, /*stepButtons=*/true), m_pCut(new QPushButton("切削開始...", this)),
    m_pToFile(new QCheckBox("ファイルへ出力", this)), m_pList(new QTreeWidget(this)),
    m_pMagazine(new QPushButton("マガジン編集...", this))
{
    gui::setControlId(m_pCut, kIdCut);
    gui::setControlId(m_pToFile, kIdToFile);
    gui::setControlId(m_pList, kIdTools);
    gui::setControlId(m_pMagazine, kIdMagazine);
    auto* intro = new QLabel("切削データを切削機へ出力し、切削をはじめます。", this);
    intro->setWordWrap(true);
    Body()->addWidget(intro);
    Body()->addWidget(m_pCut);
    auto* note =
        new QLabel("（ツールの交換など切削中に指示が表示されることがあります。指示が表示されたときは、それに従って"
                   "作業をしてください。）",
                   this);
    note->setWordWrap(true);
    Body()->addWidget(note);
    Body()->addWidget(m_pToFile);
    Body()->addWidget(new QLabel("使用するツール", this));
    m_pList->setRootIsDecorated(false);
    m_pList->setMinimumHeight(160);
    Body()->addWidget(m_pList);
    Body()->addWidget(m_pMagazine, 0, Qt::AlignRight);
    connect(m_pCut, &QPushButton::clicked, this, &CMainPP5::OnBnClickedCut);
    connect(m_pMagazine, &QPushButton::clicked, this, &CMainPP5::OnBnClickedMagazine);
    // Qt emits clicked for the user's action but not for setChecked, so UpdatePage can restore the
    // box without writing the value back.
    connect(m_pToFile, &QCheckBox::clicked, this,
            [](bool checked) { (void)RegWriteDword(kToFileKey, kToFileValue, checked ? 1u : 0u); });
}

bool CMainPP5::OnInitDialog()
{
    (void)CPanelPage::OnInitDialog();
    // Grid lines and whole-row selection.
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The selected row's look is given with the items' style, or its text would not show.
    m_pList->setStyleSheet("QTreeWidget::item { border: 1px solid #d0d0d0; }"
                           "QTreeWidget::item:selected { background: palette(highlight);"
                           " color: palette(highlighted-text); }");
    return true;
}

void CMainPP5::UpdatePage(bool reset)
{
    (void)reset;
    // Starts at 0 so that the box is unticked when no choice has been stored yet.
    std::int32_t toFile = 0;
    (void)RegReadDword(RegRoot::CurrentUser, kToFileKey, kToFileValue, toFile);
    m_pToFile->setChecked(toFile != 0);
}

bool CMainPP5::OnSetActive()
{
    if (m_pDocument != nullptr)
        m_pDocument->m_nCurrentStep = 5;
    // The list is built anew on every visit, because the job's tools and the magazine may have
    // changed since the last one.
    RefreshToolList();
    m_pList->header()->setEnabled(false);
    return CPanelPage::OnSetActive();
}

// Fills the list from the job's tools and a magazine: the one passed in while the magazine dialog
// is open, otherwise the one in the settings. With neither, the magazine stays
// default-constructed. The result is kept in m_UsedTools, which OnBnClickedCut hands to the
// wizard, so the wizard gets the tools the user sees.
void CMainPP5::RefreshToolList(const CAtcStock* stock)
{
    m_pList->clear();
    // Enabled first, so that a lock set by an earlier call does not outlast its cause; only the
    // branch with a tool changer locks it again.
    m_pCut->setEnabled(true);
    const CMachineConfig machine = panels::configuredMachineCopy();
    const CUserSettings* settings = panels::appSettings();
    const TAVFile* job = m_pDocument != nullptr ? m_pDocument->GetTAVFile() : nullptr;
    CAtcStock magazine;
    if (stock != nullptr)
        magazine = *stock;
    else if (settings != nullptr)
        magazine = settings->AtcStock();
    m_UsedTools = CUsedToolList{};

    if (machine.HasATC()) {
        m_pMagazine->show();
        // The columns are rebuilt only when the list last had the other layout. The count goes to
        // 0 first, so that the new columns do not join the old ones.
        if (m_nLayout != kLayoutWithSlots) {
            m_pList->setColumnCount(0);
            InsertAtcStockColumns(m_pList, /*withLength=*/true);
            m_nLayout = kLayoutWithSlots;
        }
        if (job != nullptr)
            BuildUsedToolList(m_UsedTools, *job, magazine);
        for (const CUsedToolInfo& tool : m_UsedTools.rows) {
            auto* item = new QTreeWidgetItem(m_pList);
            // A stock_no of 0 means that the tool is in no slot; a text takes the place of the
            // number.
            item->setText(0, tool.stock_no != 0 ? QString::number(tool.stock_no) : LoadQString(kIdsNoSlot));
            item->setTextAlignment(0, Qt::AlignHCenter);
            item->setText(1, QString::fromStdString(tool.tool_name));
            item->setText(2, QString::fromStdString(tool.length_text));
        }
        // One tool without a slot is enough to block the cut: slots 1, 0 and 4 disable the button.
        // An empty list blocks nothing.
        const bool unplaced = std::any_of(m_UsedTools.rows.begin(), m_UsedTools.rows.end(),
                                          [](const CUsedToolInfo& tool) { return tool.stock_no == 0; });
        if (unplaced)
            m_pCut->setEnabled(false);
        return;
    }
    m_pMagazine->hide();
    m_nLayout = kLayoutWithoutSlots;
    m_pList->setColumnCount(0);
    InsertToolColumns(m_pList, /*withLength=*/true);
    if (job != nullptr)
        BuildUsedToolList(m_UsedTools, *job, magazine);
    for (const CUsedToolInfo& tool : m_UsedTools.rows) {
        auto* item = new QTreeWidgetItem(m_pList);
        // There is no slot column in this layout, so the name moves to column 0 and the length to
        // column 1.
        item->setText(0, QString::fromStdString(tool.tool_name));
        item->setText(1, QString::fromStdString(tool.length_text));
    }
}

void CMainPP5::OnBnClickedMagazine()
{
    CAtcMagazineDlg dialog(window());
    // The dialog passes its edited magazine through this callback, so the list and the cut button
    // follow each change while it is open.
    dialog.SetRefresh([this](const CAtcStock& stock) { RefreshToolList(&stock); });
    // Only an accepted edit drops the predicted time; after a cancel the earlier prediction still
    // fits the magazine.
    if (dialog.DoModal() == gui::IDOK && m_pDocument != nullptr)
        m_pDocument->ForgetPredictedTime();
    // Called without a magazine, this reads the settings again, which takes back what the callback
    // showed if the dialog was cancelled.
    RefreshToolList();
}

// Needs a document, since it is dereferenced without a test; OnBnClickedCut checks that first. A
// runner set in m_wizardRunner takes the place of the dialog and gets the same request.
void CMainPP5::runWizard(const WizardRequest& request)
{
    if (m_wizardRunner) {
        (void)m_wizardRunner(*m_pDocument, request);
        return;
    }
    ProgramHost* app = CurrentProgram();
    if (app == nullptr || app->Files() == nullptr)
        return;
    COutputWizardPS wizard(m_pDocument, request.caption, window(), 0, request.folder);
    wizard.SetUsedTools(request.tools);
    if (request.fileOutput)
        wizard.SetFileOutputMode(true);
    (void)app->Files()->runModal(wizard);
}

// Decides whether output goes on although settings and machine differ; true means continue. The
// order of the tests counts: a lenient configuration asks the user even when offline, an offline
// one otherwise passes silently as no machine answered, and in the remaining case the message is
// shown and output stops.
bool CMainPP5::acceptMismatch(bool lenient, bool offline, int stopMessage)
{
    if (lenient)
        return BusyMessageBox(kIdsOutputAnyway, gui::MB_YESNO) == gui::IDYES;
    if (offline)
        return true;
    (void)BusyMessageBox(stopMessage, gui::MB_OK);
    return false;
}

// Picks one of three routes: a file on request, a folder for machines set to file output, or the
// connected machine. The first two end before any connection is tried, so they also work with the
// machine switched off.
void CMainPP5::OnBnClickedCut()
{
    if (m_pDocument == nullptr)
        return;
    WizardRequest request;
    request.tools = m_UsedTools;
    if (m_pToFile->isChecked()) {
        request.caption = kFileCaption;
        request.fileOutput = true;
        runWizard(request);
        return;
    }
    CUserSettings* settings = panels::appSettings();
    ProgramHost* app = CurrentProgram();
    // On this route the request carries the folder and the machine caption, but fileOutput is not
    // set. Closing the chooser without a folder ends the action with nothing written.
    if (settings != nullptr && settings->IsFileOutput(-1)) {
        std::string folder;
        // The chooser's title says why a folder is asked for: this machine takes files.
        if (!BrowseForFolder(this, LoadString(kIdsChooseOutputFolder), folder))
            return;
        request.caption = kMachineCaption;
        request.folder = QString::fromStdString(folder);
        runWizard(request);
        return;
    }

    const std::unique_ptr<CVLRMachine> facade = CVLRMachine::Create();
    const std::int32_t connected = facade->Connect("");
    bool offline = false;
    // A negative result and 1 both count as not connected; any other value goes on to the status
    // checks.
    if (connected < 0 || connected == 1) {
        // Going on without a machine is offered only when the program has its menu extension;
        // everyone else gets a message and stops. The print server is asked only after a negative
        // result, so a result of 1 leads straight to the no-answer message.
        if (app == nullptr || !app->HasMenuExtension()) {
            // Without the print server no queue's machine can answer: saying the machine is off
            // would send the user to the wrong switch.
            if (connected < 0 && !CVLRMachine::PrintServerAnswers())
                (void)BusyMessageBox(QString::fromUtf8(kPrintServerGone), gui::MB_OK);
            else
                (void)BusyMessageBox(kIdsNoAnswer, gui::MB_OK);
            return;
        }
        if (BusyMessageBox(kContinueOffline, gui::MB_YESNO) != gui::IDYES)
            return;
        // Remembered for the comparisons below, where a mismatch then says nothing about the real
        // machine.
        offline = true;
    } else {
        if (!facade->IsErrorFree()) {
            (void)BusyMessageBox(kIdsMachineError, gui::MB_OK);
            return;
        }
        if (!facade->IsNativeCommandMode()) {
            (void)BusyMessageBox(kIdsNcCommands, gui::MB_OK);
            return;
        }
    }

    const CMachineConfig machine = panels::configuredMachineCopy();
    const bool lenient = machine.no_check_machine_option;
    // The && shows a question or message only when the two sides really differ. A lenient setup
    // with both a rotary unit and a tool changer mismatch is asked twice, and one refusal ends the
    // output.
    if (machine.work_sense) {
        // The machine reports what is mounted: it must be what the settings say.
        if (facade->HasRotaryAxisUnit() != machine.HasRotaryUnit() &&
            !acceptMismatch(lenient, offline, kIdsOptionsDiffer))
            return;
        if (facade->HasATC() != machine.HasATC() && !acceptMismatch(lenient, offline, kIdsOptionsDiffer))
            return;
    } else if (panels::isOneOf(machine.machine_id, {9, 10, 11})) {
        // For these machine ids without work_sense, the configured table and rotation unit are
        // checked as a pair instead; other ids go on unchecked.
        if (!facade->IsClampAllowed(machine.table_id, machine.rotation_id) &&
            !acceptMismatch(lenient, offline, kIdsClampDiffers))
            return;
    }
    request.caption = kMachineCaption;
    // Reached online after all checks, or offline after the user agreed to continue.
    runWizard(request);
}
