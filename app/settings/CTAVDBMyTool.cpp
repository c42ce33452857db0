// The My Tools dialog.
#include "app/settings/CTAVDBMyTool.h"

#include "app/gui/ControlMap.h"
#include "app/gui/ReadOnlyField.h"
#include "app/document/BusyGate.h"
#include "app/document/BusyMessageBox.h"
#include "app/settings/CToolSpecEditor.h"
#include "app/document/CUserSettings.h"
#include "app/settings/CuttingDBFiles.h"
#include "app/resources/DbEditorPictures.h"
#include "app/settings/EmptyClickKeepsRow.h"
#include "app/settings/ModalRun.h"
#include "app/settings/RangeError.h"
#include "app/document/AppRoutines.h"
#include "app/resources/StringTable.h"
#include "app/document/Units.h"
#include "conddb/CTAVdbCuttingDB.h"
#include "conddb/CTAVdbTool.h"

#include "platform/CNumber.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

constexpr int kIdsInMagazine = 43096;
constexpr int kIdsNoDrill = 43101;
constexpr int kIdsNoEndMill = 43100;
constexpr int kIdsNoUsableTool = 43055;

QString q(const std::string& s)
{
    return QString::fromStdString(s);
}

} // namespace

CTAVDBMyTool::CTAVDBMyTool(QWidget* parent) : QDialog(parent), m_pList(new QListWidget(this))
{
    DisableDropOpen();
    setWindowTitle("マイツール");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("手持ちのツールにチェックを入れてください。", this));
    auto* body = new QHBoxLayout;
    layout->addLayout(body);
    gui::setControlId(m_pList, kList);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setIconSize(QSize(18, 16));
    body->addWidget(m_pList, 1);
    auto* group = new QGroupBox("ツール仕様", this);
    gui::setControlId(group, 1252);
    body->addWidget(group, 2);
    auto* grid = new QGridLayout(group);
    struct Row {
        int labelId;
        const char* caption;
        int id;
        int unitId;
    };
    const Row rows[] = {{1260, "ツール名(&N):", kName, 0},      {1233, "ツールタイプ :", kTypeText, 0},
                        {1258, "材質:", kMaterialText, 0},      {1259, "刃径[d]:", kDiameter, 1229},
                        {1085, "刃長[l]:", kBladeLength, 1088}, {1082, "コーナー半径[r]:", kCornerRadius, 1087},
                        {1083, "刃先幅[w]:", kTipWidth, 1089},  {1084, "刃先角度[a]:", kTipAngle, 1090}};
    int r = 0;
    for (const Row& row : rows) {
        auto* label = new QLabel(QString::fromUtf8(row.caption), group);
        gui::setControlId(label, row.labelId);
        grid->addWidget(label, r, 0);
        auto* edit = new QLineEdit(group);
        gui::setControlId(edit, row.id);
        gui::setFieldWritable(*edit, false);
        grid->addWidget(edit, r, 1);
        if (row.unitId != 0) {
            auto* unit = new QLabel(row.unitId == 1090 ? "度" : "mm", group);
            gui::setControlId(unit, row.unitId);
            grid->addWidget(unit, r, 2);
        }
        ++r;
    }
    auto* picture = new QLabel(group);
    gui::setControlId(picture, kPicture);
    picture->setPixmap(ToolTypePicture(0));
    grid->addWidget(picture, 0, 3, r, 1);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton("OK", this);
    gui::setControlId(ok, kOk);
    ok->setDefault(true);
    auto* cancel = new QPushButton("キャンセル", this);
    gui::setControlId(cancel, kCancel);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    new EmptyClickKeepsRow(m_pList, [this] { return m_nCurrent; });
    connect(ok, &QPushButton::clicked, this, [this] { (void)OnOk(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_pList, &QListWidget::currentRowChanged, this, [this](int row) { OnItemChanged(row); });
    connect(m_pList, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) { OnTickChanged(item); });
}

CTAVDBMyTool::~CTAVDBMyTool()
{
    EnableDropOpen();
}

void CTAVDBMyTool::OnInitDialog()
{
    const LengthFormat format = UserLengthFormat();
    for (int id : {1229, 1088, 1087, 1089})
        gui::control<QLabel>(this, id)->setText(q(format.unitText()));
    m_tools.clear();
    m_nTools = 0;
    if (CTAVdbCuttingDB* db = CToolSpecEditor::Database())
        m_nTools = db->EnumToolInfo(m_tools);
    const CUserSettings* settings = CToolSpecEditor::Settings();
    if (m_lfMaxDiameter < 0.0)
        m_lfMaxDiameter = settings != nullptr ? settings->machine.GetToolLimit() : 0.0;
    {
        const QSignalBlocker quiet(m_pList);
        m_pList->clear();
        for (const TAVdbToolInfo& tool : m_tools) {
            auto* item = new QListWidgetItem(RowIcon(tool.m_nUserDef == 0 ? 1 : 0), q(tool.m_strName));
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(tool.m_nMyTool != 0 ? Qt::Checked : Qt::Unchecked);
            if (tool.m_lfDiameter > m_lfMaxDiameter)
                item->setForeground(OutOfRangeTextColor());
            m_pList->addItem(item);
        }
    }
    if (m_nTools > 0) {
        m_pList->setCurrentRow(0);
        m_pList->setFocus();
    }
    if (settings != nullptr)
        (void)settings->GetAtcStock(m_atcStock);
    m_bInitialising = false;
}

int CTAVDBMyTool::DoModal()
{
    OnInitDialog();
    return RunModalDialog(*this);
}

void CTAVDBMyTool::OnItemChanged(int row)
{
    if (row < 0 || row == m_nCurrent)
        return;
    m_nCurrent = row;
    ShowTool(row);
    if (m_pList->currentRow() != row)
        m_pList->setCurrentRow(row);
}

void CTAVDBMyTool::OnTickChanged(QListWidgetItem* item)
{
    const int row = m_pList->row(item);
    if (row < 0 || row >= m_nTools)
        return;
    OnItemChanged(row);
    if (m_bInitialising)
        return;
    TAVdbToolInfo& tool = m_tools[static_cast<std::size_t>(row)];
    const bool ticked = item->checkState() == Qt::Checked;
    if (!ticked && tool.m_nMyTool != 0 && m_atcStock.FindTool(tool.m_uuid) != 0 &&
        BusyMessageBox(kIdsInMagazine, gui::MB_YESNO) == gui::IDNO) {
        const QSignalBlocker quiet(m_pList);
        item->setCheckState(Qt::Checked);
        return;
    }
    tool.m_nMyTool = ticked ? 1 : 0;
}

void CTAVDBMyTool::ShowTool(int row)
{
    if (row < 0 || row >= m_nTools)
        return;
    const TAVdbToolInfo& t = m_tools[static_cast<std::size_t>(row)];
    const LengthFormat format = UserLengthFormat();
    const auto length = [&](double mm) { return q(format.localise(format.format(mm, /*convert=*/true))); };
    const auto set = [this](int id, const QString& text) { gui::control<QLineEdit>(this, id)->setText(text); };
    const auto enable = [this](std::initializer_list<int> ids, bool on) {
        for (int id : ids)
            gui::control<QWidget>(this, id)->setEnabled(on);
    };
    std::string type;
    std::string material;
    (void)GetToolTypeText(t.m_nType, type);
    (void)GetToolMaterialText(t.m_nMaterial, material);
    set(kName, q(t.m_strName));
    set(kTypeText, q(type));
    gui::control<QLabel>(this, kPicture)->setPixmap(ToolTypePicture(t.m_nType));
    set(kMaterialText, q(material));
    set(kDiameter, length(t.m_lfDiameter));
    set(kBladeLength, length(t.m_lfBladeLength));
    const bool radius = t.m_nType == CTAVdbTool::kCornerRadius;
    const bool conical = t.m_nType == CTAVdbTool::kTapered;
    set(kCornerRadius, length(radius ? t.m_lfTipRadius : 0.0));
    enable({1082, kCornerRadius, 1087}, radius);
    set(kTipWidth, length(conical ? t.m_lfTipWidth : 0.0));
    enable({1083, kTipWidth, 1089}, conical);
    set(kTipAngle, q(format.localise(platform::formatC("%.2lf", t.m_lfTipAngle))));
    enable({1084, kTipAngle, 1090}, conical);
}

bool CTAVDBMyTool::OnOk()
{
    int drills = 0;
    int mills = 0;
    for (int i = 0; i < m_nTools; ++i) {
        const TAVdbToolInfo& tool = m_tools[static_cast<std::size_t>(i)];
        if (m_pList->item(i)->checkState() != Qt::Checked || tool.m_lfDiameter > m_lfMaxDiameter)
            continue;
        ++(tool.m_nType == CTAVdbTool::kDrill ? drills : mills);
    }
    int refusal = 0;
    if (m_bDrillRequired && drills == 0)
        refusal = kIdsNoDrill;
    else if (drills > 0 && mills == 0)
        refusal = kIdsNoEndMill;
    else if (!m_bDrillRequired && drills == 0 && mills == 0)
        refusal = kIdsNoUsableTool;
    if (refusal == kIdsNoUsableTool) {
        const LengthFormat format = UserLengthFormat();
        (void)BusyMessageBox(q(platform::formatC(LoadString(kIdsNoUsableTool).c_str(),
                                                 format.localise(format.format(m_lfMaxDiameter, true)).c_str(),
                                                 format.unitText().c_str())));
        return false;
    }
    if (refusal != 0) {
        (void)BusyMessageBox(refusal);
        return false;
    }
    CTAVdbCuttingDB* db = CToolSpecEditor::Database();
    CUserSettings* settings = CToolSpecEditor::Settings();
    if (db != nullptr) {
        for (int i = 0; i < m_nTools; ++i) {
            const platform::Guid& g = m_tools[static_cast<std::size_t>(i)].m_uuid;
            const bool ticked = m_pList->item(i)->checkState() == Qt::Checked;
            if (ticked && !db->IsMyTool(g))
                (void)db->AddMyTool(g);
            else if (!ticked && db->IsMyTool(g))
                (void)db->DeleteMyTool(g);
        }
        if (settings != nullptr && !ReportSaveFailure(SaveUserCuttingDB(*db, settings->machine, 1)))
            return false;
    }
    if (settings != nullptr)
        settings->RefreshAtcStock();
    done(gui::IDOK);
    return true;
}
