// The tool add/delete dialog.
#include "app/settings/CTAVDBTool.h"

#include "app/gui/ControlMap.h"
#include "app/document/BusyGate.h"
#include "app/document/BusyMessageBox.h"
#include "app/settings/CTAVDBCondition.h"
#include "app/document/CUserSettings.h"
#include "app/settings/CuttingDBFiles.h"
#include "app/settings/ModalRun.h"
#include "conddb/CTAVdbCuttingDB.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kIdsLastMyTool = 43014;
constexpr int kIdsLastDrill = 43102;

} // namespace

CTAVDBTool::CTAVDBTool(CCarvonaDoc* doc, QWidget* parent) :
    QDialog(parent), m_pDoc(doc), m_pEditor(new CToolSpecEditor(CToolSpecEditor::Host::ToolDialog, this))
{
    DisableDropOpen();
    setWindowTitle("ツールの追加と削除");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pEditor);
    auto* buttons = new QHBoxLayout;
    auto* conditions = new QPushButton("切削条件", this);
    gui::setControlId(conditions, kConditions);
    auto* ok = new QPushButton("OK", this);
    gui::setControlId(ok, kOk);
    ok->setDefault(true);
    auto* cancel = new QPushButton("キャンセル", this);
    gui::setControlId(cancel, kCancel);
    buttons->addWidget(conditions);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    m_pEditor->m_pConditions = conditions;
    m_pEditor->m_onToolAdded = [this](const platform::Guid& tool) { m_added.push_back(tool); };
    connect(conditions, &QPushButton::clicked, this, [this] { OnConditions(); });
    connect(ok, &QPushButton::clicked, this, [this] { OnSaveAndClose(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(m_pEditor->Button(CToolSpecEditor::kDelete), &QPushButton::clicked, this, [this] { OnDeleteTool(); });
    connect(m_pEditor->List(), &QListWidget::currentRowChanged, this, [this](int row) { OnToolItemChanged(row); });

    m_pEditor->InitForm();
    m_pEditor->ShowTool(m_pEditor->m_nTools - 1);
    m_pEditor->List()->setCurrentRow(0);
    m_pEditor->List()->setFocus();
    (void)m_pEditor->m_others.LoadOtherMachineDBs();
    m_pEditor->m_bNewTool = false;
}

CTAVDBTool::~CTAVDBTool()
{
    EnableDropOpen();
}

void CTAVDBTool::OnToolItemChanged(int row)
{
    if (row < 0)
        return;
    m_pEditor->m_nCurrent = row;
    m_pEditor->ShowTool(row);
    m_pEditor->UpdateCopyButton(row);
}

void CTAVDBTool::OnConditions()
{
    if (m_pEditor->m_nCurrent < 0)
        return;
    CTAVDBCondition editor(m_pDoc, CTAVDBCondition::kModeToolFixed, m_pEditor->m_nCurrent);
    (void)RunModalDialog(editor);
    if (editor.m_bProcessesChanged)
        m_bConditionsChanged = true;
}

void CTAVDBTool::OnDeleteTool()
{
    const int row = m_pEditor->m_nCurrent;
    CTAVdbCuttingDB* db = CToolSpecEditor::Database();
    if (row < 0 || row >= m_pEditor->m_nTools || db == nullptr)
        return;
    const TAVdbToolInfo tool = m_pEditor->m_tools[static_cast<std::size_t>(row)];
    const platform::Guid g = tool.m_uuid;
    const double limit = m_pEditor->ToolLimit();
    const bool myTool = db->IsMyTool(g);
    std::vector<TAVdbToolInfo> listed;
    if (tool.m_nType != CTAVdbTool::kDrill) {
        if (db->EnumMyToolInfo(listed, limit) == 1 && myTool) {
            (void)BusyMessageBox(kIdsLastMyTool);
            return;
        }
    } else if (m_bDrillRequired && db->EnumMyToolDrillInfo(listed, limit) == 1 && myTool) {
        (void)BusyMessageBox(kIdsLastDrill);
        return;
    }
    m_deleted.push_back(m_pEditor->DeleteToolOfRow(row));
}

void CTAVDBTool::OnSaveAndClose()
{
    CTAVdbCuttingDB* db = CToolSpecEditor::Database();
    CUserSettings* settings = CToolSpecEditor::Settings();
    if (db != nullptr && settings != nullptr && !ReportSaveFailure(SaveUserCuttingDB(*db, settings->machine, 0)))
        return;
    if (!ReportSaveFailure(m_pEditor->m_others.Save()))
        return;
    if (settings != nullptr)
        settings->RefreshAtcStock();
    m_pEditor->ReturnToViewing(/*withDelete=*/false);
    done(gui::IDOK);
}

void CTAVDBTool::OnCancel()
{
    m_pEditor->TakeBack(m_deleted, m_added);
    done(gui::IDCANCEL);
}
