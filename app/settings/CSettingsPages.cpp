// The settings sheet's pages.
#include "app/settings/CSettingsPages.h"

#include "app/controls/CColorButton.h"
#include "app/controls/CStaticTransparent.h"
#include "app/gui/ControlMap.h"
#include "app/gui/DialogResult.h"
#include "app/settings/CMachineOptions.h"
#include "app/settings/CSettingsPS.h"
#include "app/settings/MachineSelection.h"
#include "app/document/BusyMessageBox.h"
#include "app/document/RegistryAccess.h"
#include "app/resources/ControlPictures.h"
#include "app/resources/SettingsPictures.h"
#include "app/resources/StringTable.h"

#include "platform/PrinterQueues.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

constexpr const char* kSystemKey = "Software\\Velmor Corporation\\Carvona 1.1\\Settings\\System";

QComboBox* idCombo(QWidget* page, int id)
{
    auto* box = new QComboBox(page);
    gui::setControlId(box, id);
    return box;
}

template <typename T> T* withId(T* widget, int id)
{
    gui::setControlId(widget, id);
    return widget;
}

/// Picture control `id` showing bitmap `bitmapId` through its mask.
CStaticTransparent* maskedPicture(QWidget* parent, int id, int bitmapId)
{
    auto* picture = withId(new CStaticTransparent(parent), id);
    picture->SetBitmap(LoadBitmapResource(bitmapId));
    picture->SubclassDlgItem();
    picture->setFixedSize(picture->GetBitmap().size());
    return picture;
}

/// The language's own name, as the system gives it.
QString languageName(int languageId)
{
    switch (languageId) {
    case 1041:
        return QLocale(QLocale::Japanese, QLocale::Japan).nativeLanguageName();
    case 1033:
        return QLocale(QLocale::English, QLocale::UnitedStates).nativeLanguageName();
    case 1036:
        return QLocale(QLocale::French, QLocale::France).nativeLanguageName();
    case 1031:
        return QLocale(QLocale::German, QLocale::Germany).nativeLanguageName();
    case 1040:
        return QLocale(QLocale::Italian, QLocale::Italy).nativeLanguageName();
    case 1034:
        return QLocale(QLocale::Spanish, QLocale::Spain).nativeLanguageName();
    case 2052:
        return QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China).nativeLanguageName();
    case 1028:
        return QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Taiwan).nativeLanguageName();
    default:
        return QString::number(languageId);
    }
}

} // namespace

// ---- General ----

CSettingsPP1::CSettingsPP1(CSettingsPS& sheet) :
    CPropertyPage("全般"), m_sheet(sheet),
    m_pMillimetre(withId(new QRadioButton("ミリメートル(&M)", this), kMillimetreId)),
    m_pInch(withId(new QRadioButton("インチ(&I)", this), kInchId)), m_pLanguage(idCombo(this, kLanguageId)),
    m_pRotate(idCombo(this, kRotateId)), m_pPan(idCombo(this, kPanId)), m_pZoom(idCombo(this, kZoomId))
{
    auto* layout = new QVBoxLayout(this);
    auto* unit = new QGroupBox("単位", this);
    auto* unitLayout = new QHBoxLayout(unit);
    unitLayout->addWidget(m_pMillimetre);
    unitLayout->addWidget(m_pInch);
    unitLayout->addStretch(1);
    layout->addWidget(unit);
    auto* display = new QGroupBox("表示", this);
    auto* displayLayout = new QGridLayout(display);
    displayLayout->addWidget(new QLabel("言語(&L) :", display), 0, 0);
    displayLayout->addWidget(m_pLanguage, 0, 1);
    displayLayout->addWidget(new QLabel("※再起動後に有効です", display), 1, 1);
    layout->addWidget(display);
    auto* keys = new QGroupBox("キー割り当て", this);
    auto* keyLayout = new QGridLayout(keys);
    keyLayout->addWidget(new QLabel("回転(&R) :", keys), 0, 0);
    keyLayout->addWidget(m_pRotate, 0, 1);
    keyLayout->addWidget(maskedPicture(keys, kRotatePictureId, kBitmapKeyRotate), 0, 2);
    keyLayout->addWidget(new QLabel("移動(&V) :", keys), 1, 0);
    keyLayout->addWidget(m_pPan, 1, 1);
    keyLayout->addWidget(maskedPicture(keys, kPanPictureId, kBitmapKeyMove), 1, 2);
    keyLayout->addWidget(new QLabel("ズーム(&Z) :", keys), 2, 0);
    keyLayout->addWidget(m_pZoom, 2, 1);
    keyLayout->addWidget(maskedPicture(keys, kZoomPictureId, kBitmapKeyZoom), 2, 2);
    keyLayout->setColumnStretch(3, 1);
    layout->addWidget(keys);
    layout->addStretch(1);
    const auto unitClicked = [this](int unit) {
        const bool changed = m_sheet.m_settings.unit != unit;
        m_sheet.m_settings.unit = unit;
        m_pMillimetre->setChecked(unit == 0);
        m_pInch->setChecked(unit != 0);
        if (changed)
            SetModified(true);
    };
    connect(m_pMillimetre, &QRadioButton::clicked, this, [unitClicked] { unitClicked(0); });
    connect(m_pInch, &QRadioButton::clicked, this, [unitClicked] { unitClicked(1); });
    connect(m_pRotate, &QComboBox::currentIndexChanged, this, [this](int line) { OnKeyChanged(kRotateId, line); });
    connect(m_pPan, &QComboBox::currentIndexChanged, this, [this](int line) { OnKeyChanged(kPanId, line); });
    connect(m_pZoom, &QComboBox::currentIndexChanged, this, [this](int line) { OnKeyChanged(kZoomId, line); });
    connect(m_pLanguage, &QComboBox::activated, this, [this] {
        SetModified(true);
        m_bLanguageChanged = true;
    });
}

bool CSettingsPP1::OnInitDialog()
{
    m_bInitialising = true;
    const CUserSettings& settings = m_sheet.m_settings;
    m_pMillimetre->setChecked(settings.unit == 0);
    m_pInch->setChecked(settings.unit != 0);
    for (QComboBox* box : {m_pRotate, m_pPan, m_pZoom}) {
        for (int id : {42884, 42885, 42886})
            box->addItem(LoadQString(id));
    }
    int line = 0;
    for (int i = 0; i < static_cast<int>(std::size(kLanguages)); ++i) {
        m_pLanguage->addItem(languageName(kLanguages[i]));
        if (kLanguages[i] == m_sheet.m_services.languageId)
            line = i;
    }
    m_pLanguage->setCurrentIndex(line);
    m_pRotate->setCurrentIndex(settings.key_rotate - 1);
    m_pPan->setCurrentIndex(settings.key_pan - 1);
    m_pZoom->setCurrentIndex(settings.key_zoom - 1);
    m_bInitialising = false;
    return true;
}

void CSettingsPP1::OnKeyChanged(int comboId, int line)
{
    if (m_bInitialising || line < 0)
        return;
    CUserSettings& s = m_sheet.m_settings;
    struct Key {
        QComboBox* combo;
        std::int32_t* value;
    };
    const Key rotate{m_pRotate, &s.key_rotate};
    const Key pan{m_pPan, &s.key_pan};
    const Key zoom{m_pZoom, &s.key_zoom};
    // The changed key, then the other two in the order they are looked at.
    const Key order[3][3] = {{rotate, zoom, pan}, {pan, zoom, rotate}, {zoom, rotate, pan}};
    const Key* keys = order[comboId == kRotateId ? 0 : comboId == kPanId ? 1 : 2];
    const std::int32_t previous = *keys[0].value;
    *keys[0].value = line + 1;
    SetModified(true);
    for (int i = 1; i < 3; ++i) {
        if (keys[i].combo->currentIndex() == line) {
            *keys[i].value = previous;
            m_bInitialising = true;
            keys[i].combo->setCurrentIndex(previous - 1);
            m_bInitialising = false;
            break;
        }
    }
}

bool CSettingsPP1::OnSetActive()
{
    return m_sheet.m_bPagesEnabled;
}

bool CSettingsPP1::OnKillActive()
{
    m_sheet.m_settings.unit = m_pMillimetre->isChecked() ? 0 : 1;
    return true;
}

bool CSettingsPP1::writeLanguage()
{
    if (!m_bLanguageChanged)
        return true;
    const int line = m_pLanguage->currentIndex();
    if (line < 0 || line >= static_cast<int>(std::size(kLanguages)))
        return true;
    if (!RegWriteDword(kSystemKey, "lang", static_cast<std::uint32_t>(kLanguages[line])))
        return false;
    m_bLanguageChanged = false;
    return true;
}

bool CSettingsPP1::OnApply()
{
    // With the machine tab shown its page commits; the language is still this page's to write.
    if (m_sheet.m_bMachinePageShown)
        return writeLanguage();
    if (!m_sheet.ApplySettings())
        return false;
    if (!m_sheet.CommitToApplication())
        return false;
    return writeLanguage();
}

// ---- Machine ----

CSettingsPP2::CSettingsPP2(CSettingsPS& sheet) :
    CPropertyPage("切削機"), m_sheet(sheet), m_pModel(idCombo(this, kModelId)), m_pPrinter(idCombo(this, kPrinterId)),
    m_pState(withId(new QLabel(this), kStateId)), m_pType(withId(new QLabel(this), kTypeId)),
    m_pPlace(withId(new QLabel(this), kPlaceId))
{
    auto* layout = new QVBoxLayout(this);
    auto* model = new QGroupBox("機種設定", this);
    auto* grid = new QGridLayout(model);
    grid->addWidget(new QLabel("機種名(&M) :", model), 0, 0);
    grid->addWidget(m_pModel, 0, 1);
    m_pOptions = new CMachineOptions(CMachineOptions::Variant::Settings, CMachineOptions::kSettingsControls, this, grid,
                                     1, sheet.m_settings, sheet.m_settings.machine);
    layout->addWidget(model);
    auto* printer = new QGroupBox("プリンタ設定", this);
    auto* printerGrid = new QGridLayout(printer);
    printerGrid->addWidget(new QLabel("プリンタ名(&N) :", printer), 0, 0);
    printerGrid->addWidget(m_pPrinter, 0, 1);
    auto* search = withId(new QPushButton("検索", printer), kSearchId);
    printerGrid->addWidget(search, 0, 2);
    printerGrid->addWidget(new QLabel("状態 :", printer), 1, 0);
    printerGrid->addWidget(m_pState, 1, 1);
    printerGrid->addWidget(new QLabel("種類 :", printer), 2, 0);
    printerGrid->addWidget(m_pType, 2, 1);
    printerGrid->addWidget(new QLabel("場所 :", printer), 3, 0);
    printerGrid->addWidget(m_pPlace, 3, 1);
    layout->addWidget(printer);
    layout->addStretch(1);
    connect(m_pOptions, &CMachineOptions::modified, this, [this] { SetModified(true); });
    connect(m_pModel, &QComboBox::activated, this, &CSettingsPP2::OnModelSelected);
    connect(m_pPrinter, &QComboBox::activated, this, &CSettingsPP2::OnPrinterSelected);
    connect(search, &QPushButton::clicked, this, [this] { m_sheet.SwapMachineTab(m_sheet.m_pSearch); });
}

bool CSettingsPP2::fillModels()
{
    CUserSettings& settings = m_sheet.m_settings;
    std::unique_ptr<CVLRMachine> facade = CVLRMachine::Create();
    m_machineList.clear();
    m_pModel->clear();
    std::vector<CTAVIdAndName> all;
    (void)settings.EnumMachine(all);
    int selected = -1;
    for (const CTAVIdAndName& model : all) {
        // The configured model stays listed when its queue is not found (the print server may
        // be down): the sheet shows the machine the job is for, not another that happens to be.
        if (model.id != settings.machine.machine_id && !facade->IsModelInstalled(model.name))
            continue;
        if (model.id == settings.machine.machine_id)
            selected = static_cast<int>(m_machineList.size());
        m_machineList.push_back(model);
        m_pModel->addItem(QString::fromStdString(model.name));
    }
    if (m_machineList.empty()) {
        (void)m_sheet.Message(43088, gui::MB_OK | gui::MB_ICONWARNING);
        return false;
    }
    if (selected < 0) {
        selected = 0;
        settings.machine.machine_id = m_machineList.front().id;
    }
    m_pModel->setCurrentIndex(selected);
    m_pOptions->m_nOption = settings.GetMachineOption(settings.machine.machine_id);
    return true;
}

void CSettingsPP2::fillPrinters()
{
    CUserSettings& settings = m_sheet.m_settings;
    m_pPrinter->clear();
    for (QLabel* label : {m_pState, m_pType, m_pPlace})
        label->clear();
    const std::string model = m_pModel->currentText().toStdString();
    std::unique_ptr<CVLRMachine> facade = CVLRMachine::Create();
    std::vector<CVLRMachineInfo> entries;
    (void)facade->GetSortedList(model, entries);
    for (const CVLRMachineInfo& entry : entries)
        m_pPrinter->addItem(QString::fromStdString(entry.printerName));
    std::string& output = settings.machine.output;
    if (output.empty() && !entries.empty()) {
        output = facade->FindPrinterName(model);
        if (!settings.SaveOutput(nullptr))
            (void)ShowSettingsText(m_sheet.m_services, this, QString::fromUtf8(kSettingsNotSavedText),
                                   gui::MB_OK | gui::MB_ICONERROR);
    }
    int line = m_pPrinter->findText(QString::fromStdString(output));
    if (line < 0 && !entries.empty()) {
        line = 0;
        output = entries.front().printerName;
    }
    m_pPrinter->setCurrentIndex(line);
    const bool any = !output.empty();
    for (QWidget* w : std::initializer_list<QWidget*>{m_pPrinter, m_pState, m_pType, m_pPlace})
        w->setEnabled(any);
    if (any)
        showPrinterState(output);
}

void CSettingsPP2::showPrinterState(const std::string& printer)
{
    std::vector<platform::PrinterQueue> queues;
    m_pType->clear();
    m_pPlace->clear();
    if (platform::listPrinterQueues(queues)) {
        for (const platform::PrinterQueue& queue : queues) {
            if (queue.name == printer) {
                m_pType->setText(QString::fromStdString(queue.makeAndModel));
                m_pPlace->setText(QString::fromStdString(queue.deviceUri));
            }
        }
    }
    // A queue's machine cannot answer without the print server, whatever its driver says; and
    // the page says on only for a machine the search for connected machines finds, not for a
    // queue that merely opens under the driver an unknown name falls back to.
    std::unique_ptr<CVLRMachine> facade = CVLRMachine::Create();
    const std::string model = m_pModel->currentText().toStdString();
    const bool answers = CVLRMachine::PrintServerAnswers() && facade->CreateMachine(model, printer) &&
                         facade->MachineAnswers(model, printer);
    m_pState->setText(LoadQString(answers ? 43025 : 43026));
}

bool CSettingsPP2::OnSetActive()
{
    CMachineConfig& config = m_sheet.m_settings.machine;
    if (config.machine_id == 14)
        config.atc_id = 4;
    m_pOptions->m_bRotary = config.rotation_id > 0;
    m_pOptions->m_bAtc = config.atc_id > 0;
    if (!fillModels())
        return false;
    m_pOptions->FillTables();
    m_pOptions->FillRotaryUnits();
    m_pOptions->FillAtc();
    fillPrinters();
    m_pOptions->FillSpindles();
    m_sheet.m_bMachinePageShown = true;
    return true;
}

void CSettingsPP2::OnModelSelected(int index)
{
    if (index < 0 || index >= static_cast<int>(m_machineList.size()))
        return;
    CUserSettings& settings = m_sheet.m_settings;
    CMachineConfig& config = settings.machine;
    m_pModel->setCurrentIndex(index);
    config.machine_id = m_machineList[static_cast<std::size_t>(index)].id;
    config.machine_name = m_machineList[static_cast<std::size_t>(index)].name;
    m_pOptions->m_nOption = settings.GetMachineOption(config.machine_id);
    config.option_set &= m_pOptions->m_nOption;
    m_pOptions->FillTables();
    if (config.table_id == 10 && config.rotation_id == 0) {
        m_pOptions->m_bRotary = true;
        config.rotation_id = 6;
    }
    m_pOptions->FillRotaryUnits();
    m_pOptions->FillAtc();
    fillPrinters();
    m_pOptions->FillSpindles();
    SetModified(true);
}

void CSettingsPP2::OnPrinterSelected(int index)
{
    if (index < 0)
        return;
    const std::string printer = m_pPrinter->itemText(index).toStdString();
    showPrinterState(printer);
    m_sheet.m_settings.machine.output = printer;
    SetModified(true);
}

bool CSettingsPP2::OnApply()
{
    m_pOptions->Commit();
    (void)m_sheet.m_settings.LoadMachineInfo(/*resetMagazine=*/true);
    if (!m_sheet.ApplySettings())
        return false;
    if (m_sheet.m_services.showMachinePane)
        m_sheet.m_services.showMachinePane();
    return true;
}

// ---- Search ----

CSettingsPP2_1::CSettingsPP2_1(CSettingsPS& sheet) :
    CMachineSearchPage("切削機", sheet.m_services.clock), m_sheet(sheet)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(withId(new QLabel("検索しています。しばらくお待ちください...", this), 1162));
    layout->addWidget(m_pClip, 0, Qt::AlignCenter);
    layout->addStretch(1);
}

bool CSettingsPP2_1::OnSetActive()
{
    m_sheet.OkButton()->setEnabled(false);
    m_sheet.CancelButton()->setEnabled(false);
    if (CPropertyPage* first = m_sheet.GetPage(0))
        first->SetModified(false);
    StartSearch();
    return true;
}

int CSettingsPP2_1::Search()
{
    std::unique_ptr<CVLRMachine> facade = CVLRMachine::Create();
    m_found.clear();
    return facade->EnumInstalled(m_found);
}

void CSettingsPP2_1::SearchFinished(int count)
{
    m_sheet.m_connectedList = m_found;
    m_sheet.OkButton()->setEnabled(true);
    m_sheet.CancelButton()->setEnabled(true);
    // A search that could not list the printers or found nobody leads back to the machine page.
    if (count <= 0 || m_found.empty()) {
        m_sheet.SwapMachineTab(m_sheet.m_pMachine);
        (void)m_sheet.Message(42922, gui::MB_OK | gui::MB_ICONWARNING);
        return;
    }
    m_sheet.SwapMachineTab(m_sheet.m_pConnected);
}

// ---- Connected machines ----

CSettingsPP2_2::CSettingsPP2_2(CSettingsPS& sheet) :
    CPropertyPage("切削機"), m_sheet(sheet), m_pList(withId(new QListWidget(this), kListId)),
    m_pSummary(withId(new QLabel(this), kSummaryId))
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(withId(new QLabel("コンピュータには下記の切削機が接続されています。", this), 1162));
    layout->addWidget(m_pList, 1);
    layout->addWidget(new QLabel("設定内容：", this));
    m_pSummary->setFrameShape(QFrame::StyledPanel);
    m_pSummary->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(m_pSummary, 1);
    layout->addWidget(new QLabel("接続された切削機の設定に変更する場合は [適用] を押してください。", this));
    connect(m_pList, &QListWidget::currentRowChanged, this, &CSettingsPP2_2::showSummary);
}

void CSettingsPP2_2::showSummary(int row)
{
    if (row < 0 || row >= static_cast<int>(m_records.size()))
        return;
    m_pSummary->setText(FormatMachineSummary(m_records[static_cast<std::size_t>(row)],
                                             m_sheet.m_connectedList[static_cast<std::size_t>(row)].printerName));
}

bool CSettingsPP2_2::OnSetActive()
{
    m_sheet.m_bPagesEnabled = false;
    {
        const QSignalBlocker block(m_pList);
        m_pList->clear();
        for (const CVLRMachineInfo& info : m_sheet.m_connectedList)
            m_pList->addItem(QString::fromStdString(info.displayName));
    }
    if (m_sheet.m_connectedList.empty())
        return false;
    CUserSettings* live = m_sheet.m_services.live;
    m_records.assign(m_sheet.m_connectedList.size(), CMachineConfig{});
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        // The live settings answer and end as they were: their output is put back.
        const std::string output = live != nullptr ? live->machine.output : std::string();
        std::unique_ptr<CVLRMachine> facade = CVLRMachine::Create();
        CUserSettings& queries = live != nullptr ? *live : m_sheet.m_settings;
        FillMachineConfig(*facade, queries, live, m_sheet.m_connectedList[i], m_records[i]);
        if (live != nullptr)
            live->machine.output = output;
    }
    {
        const QSignalBlocker block(m_pList);
        m_pList->setCurrentRow(0);
    }
    showSummary(0);
    SetModified(true);
    return true;
}

bool CSettingsPP2_2::OnApply()
{
    const int row = m_pList->currentRow();
    if (row < 0 || row >= static_cast<int>(m_records.size()) || !m_pList->currentItem()->isSelected()) {
        (void)m_sheet.Message(42967, gui::MB_OK | gui::MB_ICONWARNING);
        return false;
    }
    CUserSettings& settings = m_sheet.m_settings;
    (void)settings.SetMachineConfig(m_records[static_cast<std::size_t>(row)]);
    (void)settings.LoadMachineInfo(/*resetMagazine=*/true);
    settings.machine.output = m_sheet.m_connectedList[static_cast<std::size_t>(row)].printerName;
    m_sheet.m_bPagesEnabled = true;
    m_sheet.SwapMachineTab(m_sheet.m_pMachine);
    (void)m_sheet.m_pMachine->OnApply();
    m_sheet.m_pMachine->SetModified(false);
    return false;
}

bool CSettingsPP2_2::OnQueryCancel()
{
    m_sheet.m_bPagesEnabled = true;
    m_sheet.SwapMachineTab(m_sheet.m_pMachine);
    m_sheet.OkButton()->setEnabled(true);
    m_sheet.CancelButton()->setEnabled(true);
    return false;
}

// ---- Advanced ----

CSettingsPP3::CSettingsPP3(CSettingsPS& sheet) : CPropertyPage("詳細"), m_sheet(sheet)
{
    auto* layout = new QVBoxLayout(this);
    auto* note =
        new QLabel("切削機を安全に使うための各種制限を解除します。\r\nスピンドルが回転軸と干渉する恐れがあります"
                   "ので、\r\n切削機の特性を熟知した上で解除してください。",
                   this);
    auto* caution = withId(new QLabel(this), kCautionPictureId);
    caution->setPixmap(QPixmap::fromImage(LoadBitmapResource(kBitmapCaution)));
    auto* top = new QHBoxLayout;
    top->addWidget(caution, 0, Qt::AlignTop);
    top->addWidget(note, 1);
    layout->addLayout(top);
    auto* limits = new QGroupBox("各種制限の解除", this);
    auto* limitLayout = new QVBoxLayout(limits);
    const char* labels[] = {"回転軸の使用範囲の制限を解除する(&R)", "回転軸での材料サイズの制限を解除する(&M)",
                            "ツールの刃径の制限を解除する(&T)", "加工時に装着オプションの整合性を検査しない(&O)"};
    for (int i = 0; i < 4; ++i) {
        m_pFlags[i] = withId(new QCheckBox(QString::fromUtf8(labels[i]), limits), kFlagIds[i]);
        limitLayout->addWidget(m_pFlags[i]);
        connect(m_pFlags[i], &QCheckBox::clicked, this, [this, i](bool checked) {
            SetModified(true);
            m_sheet.m_expertFlags[i] = checked;
        });
    }
    layout->addWidget(limits);
    auto* precision = new QGroupBox("ツールパスの精度", this);
    auto* precisionLayout = new QHBoxLayout(precision);
    const char* names[] = {"細かく", "標準", "粗く"};
    for (int i = 0; i < 3; ++i) {
        m_pPrecision[i] = withId(new QRadioButton(QString::fromUtf8(names[i]), precision), kPrecisionIds[i]);
        precisionLayout->addWidget(m_pPrecision[i]);
        connect(m_pPrecision[i], &QRadioButton::clicked, this, [this, i] {
            SetModified(true);
            m_sheet.m_nPathPrecision = i;
        });
    }
    layout->addWidget(precision);
    layout->addStretch(1);
}

bool CSettingsPP3::OnSetActive()
{
    if (!m_sheet.m_bPagesEnabled)
        return false;
    if (m_bRead)
        return true;
    m_bRead = true;
    const CMachineConfig& machine = m_sheet.m_settings.machine;
    const bool flags[4] = {machine.no_clamp, machine.no_yz_check, machine.no_tool_limit,
                           machine.no_check_machine_option};
    for (int i = 0; i < 4; ++i) {
        m_sheet.m_expertFlags[i] = flags[i];
        m_pFlags[i]->setChecked(flags[i]);
    }
    m_sheet.m_nPathPrecision = m_sheet.m_settings.path_precision;
    if (m_sheet.m_nPathPrecision >= 0 && m_sheet.m_nPathPrecision < 3)
        m_pPrecision[m_sheet.m_nPathPrecision]->setChecked(true);
    m_sheet.m_bAdvancedShown = true;
    return true;
}

// ---- Colours ----

CSettingsPP4::CSettingsPP4(CSettingsPS& sheet) : CPropertyPage("色"), m_sheet(sheet)
{
    auto* layout = new QGridLayout(this);
    const char* labels[] = {
        "ワイヤフレーム(&W):", "シェーディング(&D):", "型枠(&F):", "背景[上](&U):", "背景[下](&G):",
        "ツールパス(&T):",     "切削プレビュー(&P):", "支え(&S):", "材料(&M):",     "クランプ(&L):"};
    for (int i = 0; i < 10; ++i) {
        m_pButtons[i] = withId(new CColorButton(this), kButtonIds[i]);
        m_pButtons[i]->setFixedSize(48, 22);
        layout->addWidget(new QLabel(QString::fromUtf8(labels[i]), this), i % 5, (i / 5) * 2);
        layout->addWidget(m_pButtons[i], i % 5, (i / 5) * 2 + 1);
        connect(m_pButtons[i], &QPushButton::clicked, this, [this, i] { OnColourClicked(i); });
    }
    layout->addWidget(maskedPicture(this, kViewPictureId, kBitmapViewColours), 0, 4, 5, 1, Qt::AlignTop);
    layout->setColumnStretch(5, 1);
    layout->setRowStretch(5, 1);
}

bool CSettingsPP4::OnInitDialog()
{
    for (int i = 0; i < 10; ++i)
        m_pButtons[i]->SetColor(m_sheet.m_settings.GetColor(i));
    return true;
}

void CSettingsPP4::OnColourClicked(int index)
{
    if (!m_pButtons[index]->ChooseColor())
        return;
    (void)m_sheet.m_settings.SetColor(static_cast<unsigned>(index), m_pButtons[index]->GetColor());
    m_pButtons[index]->update();
    SetModified(true);
}

bool CSettingsPP4::OnSetActive()
{
    return m_sheet.m_bPagesEnabled;
}

bool CSettingsPP4::OnApply()
{
    m_sheet.m_bSaveFailed = false;
    (void)m_sheet.ApplySettings();
    if (m_sheet.m_services.repaint)
        m_sheet.m_services.repaint();
    // Whatever else the commit decided, colours that could not be stored keep the sheet open.
    return !m_sheet.m_bSaveFailed;
}
