// The first-run wizard's pages and their moves.
#include "app/settings/CInitialSettingsPages.h"

#include "app/controls/CStaticTransparent.h"
#include "app/controls/CXColorStatic.h"
#include "app/gui/ControlMap.h"
#include "app/gui/DialogResult.h"
#include "app/settings/CInitialSettingsPS.h"
#include "app/settings/CMachineOptions.h"
#include "app/settings/MachineSelection.h"
#include "app/document/BusyMessageBox.h"
#include "app/settings/RangeError.h"
#include "app/document/CUserSettings.h"
#include "conddb/CTAVdbCuttingDB.h"
#include "conddb/CTAVdbTool.h"
#include "platform/CNumber.h"
#include "app/resources/ControlPictures.h"
#include "app/resources/SettingsPictures.h"
#include "app/resources/StringTable.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

constexpr const char* kCaption = "初期設定ウィザード";
constexpr int kIdsNoUsableTool = 43055;
constexpr int kIdsNoEndMill = 43100;
constexpr const char* kCloseText = "ウィザードを閉じるには、「閉じる」をクリックしてください。";
constexpr const char* kConnectedHeading = "コンピュータには下記の切削機が接続されています。";
constexpr const char* kSupportedHeading = "下記の切削機に対応しています。";
/// Marks the machines that are reached through no printer: their command files go into a folder.
constexpr const char* kFileOutputMark = "　［ファイル出力］";
constexpr const char* kFileOutputNote = "［ファイル出力］の切削機には、切削データをファイルに書き出して渡します。";
constexpr int kDisplayNameRole = Qt::UserRole;

QLabel* textLine(QWidget* page, const QString& text)
{
    auto* label = new QLabel(text, page);
    label->setWordWrap(true);
    return label;
}

} // namespace

// ---- Common ----

CInitialSettingsPage::CInitialSettingsPage(CInitialSettingsPS& wizard, const char* heading, const QStringList& lines,
                                           bool pictures) :
    CPropertyPage(QString::fromUtf8(kCaption)),
    m_pLayout(pictures ? new QVBoxLayout : new QVBoxLayout(this)), m_wizard(wizard)
{
    if (pictures) {
        auto* row = new QHBoxLayout(this);
        auto* band = new QLabel(this);
        gui::setControlId(band, kBandPictureId);
        const QImage bandPicture = LoadBitmapResource(kBitmapWizardBand);
        band->setPixmap(QPixmap::fromImage(bandPicture));
        // The band runs the page's whole height, however tall the texts make it.
        band->setScaledContents(true);
        band->setFixedWidth(bandPicture.width());
        band->setMinimumHeight(bandPicture.height());
        band->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        // The machine is the band's child, so that the band shows where the machine's mask is.
        auto* machine = new CStaticTransparent(band);
        gui::setControlId(machine, kMachinePictureId);
        machine->SetBitmap(LoadBitmapResource(kBitmapWizardMachine));
        machine->SubclassDlgItem();
        machine->setFixedSize(machine->GetBitmap().size());
        machine->move((bandPicture.width() - machine->width()) / 2, 24);
        row->addWidget(band);
        row->addLayout(m_pLayout, 1);
    }
    if (heading != nullptr) {
        auto* title = new CXColorStatic(this);
        gui::setControlId(title, kHeadingId);
        title->setText(QString::fromUtf8(heading));
        title->setWordWrap(true);
        title->SetBold(true);
        m_pLayout->addWidget(title);
    }
    for (const QString& line : lines)
        m_pLayout->addWidget(textLine(this, line));
}

bool CInitialSettingsPage::OnKillActive()
{
    m_wizard.RememberReturnPage();
    return true;
}

bool CInitialSettingsPage::OnQueryCancel()
{
    (void)m_wizard.SetActivePage(CInitialSettingsPS::kAborted);
    return false;
}

// ---- Welcome ----

CInitialSettingsPP1::CInitialSettingsPP1(CInitialSettingsPS& wizard) :
    CInitialSettingsPage(wizard,
                         "切削機のドライバはインストール済みですか？\n切削機のドライバをインストールしていない場合"
                         "は、「キャンセル」をクリックして、このウィザードを閉じてから、ドライバをインストール"
                         "してください。",
                         {}, /*pictures=*/true)
{
    m_pLayout->insertWidget(0, textLine(this, "このウィザードでは、次の項目の設定を行います。"));
    m_pLayout->insertWidget(1, textLine(this, "・ 接続されている切削機と装着オプションを設定します。"));
    m_pLayout->insertWidget(2, textLine(this, "・ 長さの単位を設定します。"));
    m_pLayout->insertWidget(3, textLine(this, "・ 手持ちのツールをマイツールに登録します。"));
    m_pLayout->addStretch(1);
    m_pLayout->addWidget(textLine(this, "続行するには、「次へ」をクリックしてください。"));
}

bool CInitialSettingsPP1::OnInitDialog()
{
    Wizard().m_strCancelText = Wizard().CancelButton()->text();
    return true;
}

bool CInitialSettingsPP1::OnSetActive()
{
    Wizard().SetWizardButtons(CTSYPropSheet::PSWIZB_NEXT);
    Wizard().RestoreCancel();
    return true;
}

int CInitialSettingsPP1::OnWizardNext()
{
    Wizard().SetWizardButtons(CTSYPropSheet::PSWIZB_BACK | CTSYPropSheet::PSWIZB_NEXT);
    return kDefaultMove;
}

// ---- Search ----

CInitialSettingsPP2::CInitialSettingsPP2(CInitialSettingsPS& wizard) :
    CMachineSearchPage(QString::fromUtf8(kCaption), wizard.m_services.clock), m_wizard(wizard)
{
    auto* layout = new QVBoxLayout(this);
    auto* heading = new CXColorStatic(this);
    gui::setControlId(heading, CInitialSettingsPage::kHeadingId);
    heading->setText("検索しています。しばらくお待ちください...");
    heading->SetBold(true);
    layout->addWidget(heading);
    layout->addWidget(textLine(this, "コンピュータに接続されている切削機と装着オプションを検索しています。"));
    layout->addWidget(m_pClip, 0, Qt::AlignCenter);
    layout->addStretch(1);
}

bool CInitialSettingsPP2::OnSetActive()
{
    m_wizard.SetWizardButtons(0);
    m_wizard.CancelButton()->setEnabled(false);
    StartSearch();
    return true;
}

bool CInitialSettingsPP2::OnKillActive()
{
    StopSearch();
    m_wizard.RememberReturnPage();
    return true;
}

int CInitialSettingsPP2::Search()
{
    CVLRMachine& machine = *m_wizard.m_machine;
    m_supported.clear();
    m_connected.clear();
    const int installed = machine.RefreshList(m_supported);
    (void)machine.EnumInstalled(m_connected);
    return installed;
}

void CInitialSettingsPP2::SearchFinished(int count)
{
    m_wizard.m_supportedList = m_supported;
    m_wizard.m_connectedList = m_connected;
    m_wizard.m_nInstalled = count;
    // Nothing listed, also when not even the printers could be listed: the list page would be
    // a dead end, the no-driver page says why.
    if (count <= 0) {
        (void)m_wizard.SetActivePage(CInitialSettingsPS::kNoDriver);
        return;
    }
    (void)m_wizard.SetActivePage(CInitialSettingsPS::kMachineList);
    m_wizard.CancelButton()->setEnabled(true);
}

// ---- Machine list ----

CInitialSettingsPP3::CInitialSettingsPP3(CInitialSettingsPS& wizard) :
    CInitialSettingsPage(wizard, kConnectedHeading, {}), m_pList(new QListWidget(this)),
    m_pConnected(new QRadioButton("接続されている切削機から選ぶ", this)),
    m_pSupported(new QRadioButton("対応している切削機から選ぶ", this))
{
    m_pFileOutputNote = textLine(this, QString::fromUtf8(kFileOutputNote));
    gui::setControlId(m_pList, kListId);
    gui::setControlId(m_pConnected, kConnectedId);
    gui::setControlId(m_pSupported, kSupportedId);
    auto* again = new QPushButton("再検索", this);
    gui::setControlId(again, kSearchAgainId);
    m_pLayout->addWidget(m_pList, 1);
    m_pLayout->addWidget(m_pFileOutputNote);
    m_pLayout->addWidget(textLine(this, "一覧に無いときは、次のいずれかの操作をします。"));
    m_pLayout->addWidget(textLine(this, "1. 切削機の電源をオンにして[再検索]をクリックする。"));
    m_pLayout->addWidget(textLine(this, "2. [対応している切削機から選ぶ]をクリックして、切削機を選ぶ。"));
    auto* row = new QHBoxLayout;
    row->addWidget(m_pConnected);
    row->addWidget(m_pSupported);
    row->addStretch(1);
    row->addWidget(again);
    m_pLayout->addLayout(row);
    connect(m_pConnected, &QRadioButton::clicked, this, [this] { fillList(); });
    connect(m_pSupported, &QRadioButton::clicked, this, [this] { fillList(); });
    connect(again, &QPushButton::clicked, this, [this] { (void)Wizard().SetActivePage(CInitialSettingsPS::kSearch); });
}

void CInitialSettingsPP3::fillList()
{
    const bool supported = m_pSupported->isChecked();
    const auto& list = supported ? Wizard().m_supportedList : Wizard().m_connectedList;
    findChild<QLabel*>(QString::number(kHeadingId))
        ->setText(QString::fromUtf8(supported ? kSupportedHeading : kConnectedHeading));
    m_pList->clear();
    bool anyFileOutput = false;
    for (const CVLRMachineInfo& info : list) {
        // The entry is found again by its display name; what is shown may say more.
        auto* item = new QListWidgetItem(m_pList);
        item->setData(kDisplayNameRole, QString::fromStdString(info.displayName));
        QString text = QString::fromStdString(info.displayName);
        if (Wizard().m_settings.IsFileOutput(info.id)) {
            text += QString::fromUtf8(kFileOutputMark);
            anyFileOutput = true;
        }
        item->setText(text);
    }
    m_pFileOutputNote->setVisible(anyFileOutput);
}

bool CInitialSettingsPP3::OnSetActive()
{
    Wizard().SetWizardButtons(CTSYPropSheet::PSWIZB_BACK | CTSYPropSheet::PSWIZB_NEXT);
    Wizard().RestoreCancel();
    m_pConnected->setChecked(true);
    fillList();
    return true;
}

int CInitialSettingsPP3::OnWizardBack()
{
    return CInitialSettingsPS::kWelcome;
}

int CInitialSettingsPP3::OnWizardNext()
{
    QListWidgetItem* item = m_pList->currentItem();
    if (item == nullptr || !item->isSelected()) {
        (void)Wizard().Message(42967, gui::MB_OK | gui::MB_ICONWARNING);
        return kStay;
    }
    const bool supported = m_pSupported->isChecked();
    const auto& list = supported ? Wizard().m_supportedList : Wizard().m_connectedList;
    const std::string text = item->data(kDisplayNameRole).toString().toStdString();
    bool found = false;
    for (const CVLRMachineInfo& info : list) {
        if (info.displayName == text) {
            Wizard().m_chosen = info;
            Wizard().m_bFromSupportedList = supported;
            found = true;
            break;
        }
    }
    if (!found)
        return kStay;
    FillMachineConfig(*Wizard().m_machine, Wizard().m_settings, Wizard().m_services.live, Wizard().m_chosen,
                      Wizard().m_config);
    const std::int32_t id = Wizard().m_config.machine_id;
    if (supported || id == 5 || id == 6)
        return CInitialSettingsPS::kMachineSettings;
    return CInitialSettingsPS::kSummary;
}

// ---- Machine settings ----

CInitialSettingsPP4::CInitialSettingsPP4(CInitialSettingsPS& wizard) :
    CInitialSettingsPage(wizard, "切削機の設定", {}), m_pModel(new QLabel(this)), m_pPrinter(new QLineEdit(this))
{
    gui::setControlId(m_pModel, kModelId);
    gui::setControlId(m_pPrinter, kPrinterId);
    m_pPrinter->setReadOnly(true);
    m_pPrinter->setFocusPolicy(Qt::NoFocus);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("機種名 :", this), 0, 0);
    grid->addWidget(m_pModel, 0, 1);
    m_pOptions = new CMachineOptions(CMachineOptions::Variant::Wizard, CMachineOptions::kWizardControls, this, grid, 1,
                                     wizard.m_settings, wizard.m_config);
    grid->addWidget(new QLabel("プリンタ名(&N) :", this), 6, 0);
    grid->addWidget(m_pPrinter, 6, 1);
    m_pLayout->addLayout(grid);
    m_pLayout->addStretch(1);
}

bool CInitialSettingsPP4::OnSetActive()
{
    CInitialSettingsPS& wizard = Wizard();
    CMachineConfig& config = wizard.m_config;
    wizard.SetWizardButtons(CTSYPropSheet::PSWIZB_BACK | CTSYPropSheet::PSWIZB_NEXT);
    wizard.RestoreCancel();
    m_pModel->setText(QString::fromStdString(wizard.m_chosen.displayName));
    const auto table10WithoutRotary = [&config] {
        return config.IsMachineId9or10() && config.table_id == 10 && config.rotation_id == 0;
    };
    if (table10WithoutRotary())
        config.rotation_id = 6;
    if (config.machine_id == 14)
        config.atc_id = 4;
    m_pOptions->Activate();
    config.option_set = m_pOptions->m_nOption;
    m_pOptions->FillTables();
    m_pOptions->FillRotaryUnits();
    m_pOptions->FillAtc();
    m_pOptions->FillSpindles();
    m_pPrinter->setText(QString::fromStdString(MachineOutputName(wizard.m_settings, wizard.m_chosen)));
    if (table10WithoutRotary()) {
        config.rotation_id = 6;
        m_pOptions->m_pRotary->setChecked(true);
        m_pOptions->OnRotarySwitch();
    }
    return true;
}

bool CInitialSettingsPP4::OnKillActive()
{
    Wizard().RememberReturnPage();
    Wizard().m_config.output = MachineOutputName(Wizard().m_settings, Wizard().m_chosen);
    return true;
}

int CInitialSettingsPP4::OnWizardNext()
{
    m_pOptions->Commit();
    return kDefaultMove;
}

// ---- Summary ----

CInitialSettingsPP5::CInitialSettingsPP5(CInitialSettingsPS& wizard) :
    CInitialSettingsPage(wizard, "次の切削機が選択されました。", {"設定内容 :"}), m_pSummary(new QLabel(this))
{
    gui::setControlId(m_pSummary, kSummaryId);
    m_pSummary->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pSummary->setFrameShape(QFrame::StyledPanel);
    m_pLayout->addWidget(m_pSummary, 1);
}

bool CInitialSettingsPP5::OnSetActive()
{
    Wizard().SetWizardButtons(CTSYPropSheet::PSWIZB_BACK | CTSYPropSheet::PSWIZB_NEXT);
    Wizard().RestoreCancel();
    chooseSpindle();
    CInitialSettingsPS& wizard = Wizard();
    m_pSummary->setText(FormatMachineSummary(wizard.m_config, MachineOutputName(wizard.m_settings, wizard.m_chosen),
                                             wizard.m_config.spindle_name));
    return true;
}

void CInitialSettingsPP5::chooseSpindle()
{
    CInitialSettingsPS& wizard = Wizard();
    CMachineConfig& config = wizard.m_config;
    std::vector<CTAVIdAndName> spindles;
    if (wizard.m_settings.EnumSpindle(config.machine_id, config.option_set, spindles) <= 0 || spindles.empty())
        return;
    if (config.machine_id != 5 && config.machine_id != 6)
        config.spindle_id = spindles.front().id;
    for (const CTAVIdAndName& spindle : spindles) {
        if (spindle.id == config.spindle_id)
            config.spindle_name = spindle.name;
    }
}

int CInitialSettingsPP5::OnWizardBack()
{
    return Wizard().m_bFromSupportedList ? kDefaultMove : CInitialSettingsPS::kMachineList;
}

int CInitialSettingsPP5::OnWizardNext()
{
    CInitialSettingsPS& wizard = Wizard();
    CMachineConfig& config = wizard.m_config;
    chooseSpindle();
    (void)wizard.m_settings.SetMachineConfig(config);
    (void)wizard.m_settings.LoadMachineInfo(/*resetMagazine=*/true);
    if (!wizard.CommitSettings())
        return kStay;
    if (wizard.m_services.reloadDb)
        (void)wizard.m_services.reloadDb();
    return kDefaultMove;
}

// ---- Unit ----

CInitialSettingsPP6::CInitialSettingsPP6(CInitialSettingsPS& wizard) :
    CInitialSettingsPage(wizard, "単位系を設定してください。", {}),
    m_pMillimetre(new QRadioButton("ミリメートル(&M)", this)), m_pInch(new QRadioButton("インチ(&I)", this))
{
    gui::setControlId(m_pMillimetre, kMillimetreId);
    gui::setControlId(m_pInch, kInchId);
    m_pMillimetre->setAutoExclusive(false);
    m_pInch->setAutoExclusive(false);
    m_pLayout->addWidget(m_pMillimetre);
    m_pLayout->addWidget(m_pInch);
    m_pLayout->addStretch(1);
    connect(m_pMillimetre, &QRadioButton::clicked, this, [this] { setUnit(0); });
    connect(m_pInch, &QRadioButton::clicked, this, [this] { setUnit(1); });
}

void CInitialSettingsPP6::setUnit(int unit)
{
    m_pMillimetre->setChecked(unit == 0);
    m_pInch->setChecked(unit != 0);
    Wizard().m_settings.unit = unit;
    if (Wizard().m_services.live != nullptr)
        Wizard().m_services.live->unit = unit;
}

bool CInitialSettingsPP6::OnSetActive()
{
    Wizard().SetWizardButtons(CTSYPropSheet::PSWIZB_BACK | CTSYPropSheet::PSWIZB_NEXT);
    Wizard().RestoreCancel();
    m_pMillimetre->setChecked(Wizard().m_settings.unit == 0);
    m_pInch->setChecked(Wizard().m_settings.unit != 0);
    return true;
}

int CInitialSettingsPP6::OnWizardNext()
{
    return kDefaultMove;
}

// ---- My Tools ----

CInitialSettingsPP7::CInitialSettingsPP7(CInitialSettingsPS& wizard) :
    CInitialSettingsPage(
        wizard, "お手持ちのツールをマイツールに登録します。",
        {"お手持ちのツールにチェックを入れてください。", "一覧にない場合は、[新規作成]してください。"}),
    m_pEditor(new CToolSpecEditor(CToolSpecEditor::Host::WizardPage, this))
{
    m_pLayout->addWidget(m_pEditor, 1);
    m_pEditor->m_onPrepare = [this] { Wizard().SetWizardButtons(CTSYPropSheet::PSWIZB_BACK); };
    m_pEditor->m_onRegistered = [this] {
        Wizard().SetWizardButtons(CTSYPropSheet::PSWIZB_BACK | CTSYPropSheet::PSWIZB_NEXT);
    };
    m_pEditor->m_onToolAdded = [this](const platform::Guid& tool) { m_added.push_back(tool); };
    connect(m_pEditor->List(), &QListWidget::currentRowChanged, this, [this](int row) { OnMyToolItemChanged(row); });
    connect(m_pEditor->List(), &QListWidget::itemChanged, this,
            [this](QListWidgetItem* item) { OnMyToolItemChanged(m_pEditor->List()->row(item)); });
    connect(m_pEditor->Button(CToolSpecEditor::kDelete), &QPushButton::clicked, this, [this] { OnDeleteMyTool(); });
}

bool CInitialSettingsPP7::OnInitDialog()
{
    m_pEditor->InitForm();
    m_pEditor->List()->setCurrentRow(0);
    m_pEditor->ShowTool(m_pEditor->List()->currentRow());
    return true;
}

bool CInitialSettingsPP7::OnSetActive()
{
    Wizard().SetWizardButtons(CTSYPropSheet::PSWIZB_BACK | CTSYPropSheet::PSWIZB_NEXT);
    Wizard().RestoreCancel();
    const QString unit = QString::fromStdString(UserLengthFormat().unitText());
    for (int id : {CToolSpecEditor::kDiameterUnit, CToolSpecEditor::kBladeUnit, CToolSpecEditor::kCornerUnit,
                   CToolSpecEditor::kTipWidthUnit})
        gui::control<QLabel>(m_pEditor, id)->setText(unit);
    m_pEditor->ListTools();
    m_pEditor->RefreshRowColours();
    (void)m_pEditor->m_others.LoadOtherMachineDBs();
    const int row = m_pEditor->List()->currentRow();
    m_pEditor->Button(CToolSpecEditor::kCopy)
        ->setEnabled(row >= 0 && row < m_pEditor->m_nTools &&
                     m_pEditor->m_tools[static_cast<std::size_t>(row)].m_lfDiameter <= m_pEditor->ToolLimit());
    m_pEditor->ShowTool(row);
    m_pEditor->m_bNewTool = false;
    return true;
}

void CInitialSettingsPP7::OnMyToolItemChanged(int row)
{
    if (row < 0 || row == m_pEditor->m_nCurrent)
        return;
    m_pEditor->m_nCurrent = row;
    m_pEditor->ShowTool(row);
    m_pEditor->UpdateCopyButton(row);
    if (m_pEditor->List()->currentRow() != row)
        m_pEditor->List()->setCurrentRow(row);
}

void CInitialSettingsPP7::OnDeleteMyTool()
{
    CTAVdbCuttingDB* db = CToolSpecEditor::Database();
    const int row = m_pEditor->List()->currentRow();
    if (db == nullptr || row < 0 || row >= m_pEditor->m_nTools)
        return;
    // Kept so that an abort of the wizard can take the delete back.
    m_deleted.push_back(m_pEditor->DeleteToolOfRow(row));
}

void CInitialSettingsPP7::applyTicks(int& mills, int& drills)
{
    mills = 0;
    drills = 0;
    CTAVdbCuttingDB* db = CToolSpecEditor::Database();
    if (db == nullptr)
        return;
    const double limit = m_pEditor->ToolLimit();
    QListWidget* list = m_pEditor->List();
    for (int i = 0; i < list->count() && i < m_pEditor->m_nTools; ++i) {
        const TAVdbToolInfo& tool = m_pEditor->m_tools[static_cast<std::size_t>(i)];
        if (list->item(i)->checkState() == Qt::Checked) {
            if (!db->IsMyTool(tool.m_uuid))
                (void)db->AddMyTool(tool.m_uuid);
            if (tool.m_lfDiameter <= limit)
                ++(tool.m_nType == CTAVdbTool::kDrill ? drills : mills);
        } else if (db->IsMyTool(tool.m_uuid)) {
            (void)db->DeleteMyTool(tool.m_uuid);
        }
    }
}

bool CInitialSettingsPP7::saveDatabases()
{
    CTAVdbCuttingDB* db = CToolSpecEditor::Database();
    CUserSettings* settings = CToolSpecEditor::Settings();
    if (db != nullptr && settings != nullptr && !ReportSaveFailure(SaveUserCuttingDB(*db, settings->machine, 0)))
        return false;
    if (!ReportSaveFailure(m_pEditor->m_others.Save()))
        return false;
    m_added.clear();
    m_deleted.clear();
    return true;
}

void CInitialSettingsPP7::backToViewing()
{
    m_pEditor->ReturnToViewing(/*withDelete=*/false);
}

DbSaveResult CInitialSettingsPP7::CompleteAllMachineConditions()
{
    CUserSettings* settings = CToolSpecEditor::Settings();
    DbSaveResult first;
    if (settings == nullptr)
        return first;
    const ToolConditionDeriver deriver(m_pEditor->m_tools, m_pEditor->m_materials,
                                       ToolConditionDeriver::Host::WizardPage, std::nullopt);
    std::vector<CTAVIdAndName> machines;
    const int count = settings->EnumMachine(machines);
    for (int i = 0; i < count; ++i) {
        const CTAVIdAndName& machine = machines[static_cast<std::size_t>(i)];
        CTAVdbCuttingDB db;
        if (LoadCuttingDBFiles(db, machine.name) == DbLoadResult::MachineFileMissing) {
            // Its user condition file was never read: completing and saving would write over it.
            (void)BusyMessageBox(QString::fromStdString(MachineDBFailureText(db)));
            continue;
        }
        (void)deriver.CompleteMissingConditions(db, ReadMachineToolLimits(machine.id));
        const DbSaveResult saved = SaveMachineConditions(db, machine.name);
        if (first.ok && !saved.ok)
            first = saved;
    }
    return first;
}

int CInitialSettingsPP7::OnWizardNext()
{
    int mills = 0;
    int drills = 0;
    applyTicks(mills, drills);
    if (mills == 0 && drills == 0) {
        const LengthFormat format = UserLengthFormat();
        (void)ShowSettingsText(
            Wizard().m_services, this,
            QString::fromStdString(platform::formatC(
                LoadString(kIdsNoUsableTool).c_str(),
                format.localise(format.format(m_pEditor->ToolLimit(), true)).c_str(), format.unitText().c_str())),
            gui::MB_OK);
        return kStay;
    }
    if (mills == 0) {
        (void)Wizard().Message(kIdsNoEndMill, gui::MB_OK);
        return kStay;
    }
    if (!saveDatabases() || !ReportSaveFailure(CompleteAllMachineConditions()))
        return kStay;
    m_pEditor->ReturnToViewing(/*withDelete=*/true);
    return kDefaultMove;
}

int CInitialSettingsPP7::OnWizardBack()
{
    backToViewing();
    int mills = 0;
    int drills = 0;
    applyTicks(mills, drills);
    if (!saveDatabases())
        return kStay;
    return kDefaultMove;
}

bool CInitialSettingsPP7::OnQueryCancel()
{
    backToViewing();
    (void)Wizard().SetActivePage(CInitialSettingsPS::kAborted);
    return false;
}

void CInitialSettingsPP7::UndoUnsaved()
{
    m_pEditor->TakeBack(m_deleted, m_added);
    m_added.clear();
    m_deleted.clear();
}

// ---- Finish ----

CInitialSettingsPP8::CInitialSettingsPP8(CInitialSettingsPS& wizard) :
    CInitialSettingsPage(wizard, "初期設定ウイザードを完了します。", {"初回起動時の環境設定を終了します。"})
{
    m_pLayout->addStretch(1);
}

bool CInitialSettingsPP8::OnSetActive()
{
    Wizard().SetWizardButtons(CTSYPropSheet::PSWIZB_BACK | CTSYPropSheet::PSWIZB_FINISH);
    Wizard().RestoreCancel();
    return true;
}

int CInitialSettingsPP8::OnWizardBack()
{
    Wizard().SetWizardButtons(CTSYPropSheet::PSWIZB_BACK | CTSYPropSheet::PSWIZB_NEXT);
    return kDefaultMove;
}

bool CInitialSettingsPP8::OnWizardFinish()
{
    if (!Wizard().CommitSettings())
        return false;
    if (Wizard().m_services.showMachinePane)
        Wizard().m_services.showMachinePane();
    return true;
}

// ---- No driver ----

CInitialSettingsPP9::CInitialSettingsPP9(CInitialSettingsPS& wizard) :
    CInitialSettingsPage(wizard,
                         "切削機のドライバがインストールされていません。\n\n切削機のドライバをインストール後、"
                         "初期設定ウィザードを実行してください。",
                         {}, /*pictures=*/true)
{
    m_pLayout->insertWidget(0, textLine(this, "初期設定ウィザードを続行できません。"));
    m_pLayout->addStretch(1);
    m_pLayout->addWidget(textLine(this, kCloseText));
}

bool CInitialSettingsPP9::OnSetActive()
{
    Wizard().SetWizardButtons(0);
    Wizard().CancelButton()->setText(LoadQString(42969));
    Wizard().CancelButton()->setEnabled(true);
    return true;
}

// ---- Aborted ----

CInitialSettingsPP10::CInitialSettingsPP10(CInitialSettingsPS& wizard) :
    CInitialSettingsPage(wizard,
                         "初期設定が完了していません。\n\n次に起動したとき、もう一度初期設定ウィザードが"
                         "実行されます。",
                         {}, /*pictures=*/true)
{
    m_pLayout->insertWidget(0, textLine(this, "初期設定ウィザードを中止します。"));
    m_pLayout->addStretch(1);
    m_pLayout->addWidget(textLine(this, kCloseText));
}

bool CInitialSettingsPP10::OnSetActive()
{
    Wizard().SetWizardButtons(CTSYPropSheet::PSWIZB_BACK);
    Wizard().CancelButton()->setText(LoadQString(42969));
    Wizard().CancelButton()->setEnabled(true);
    return true;
}

int CInitialSettingsPP10::OnWizardBack()
{
    return Wizard().m_nReturnPage;
}

bool CInitialSettingsPP10::OnQueryCancel()
{
    Wizard().Abort();
    return true;
}
