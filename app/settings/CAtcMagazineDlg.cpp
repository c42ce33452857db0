// The magazine editor.
#include "app/settings/CAtcMagazineDlg.h"

#include "app/controls/CComboListCtrl.h"
#include "app/gui/ControlMap.h"
#include "app/gui/DialogResult.h"
#include "app/gui/FileService.h"
#include "app/document/BusyGate.h"
#include "app/document/BusyMessageBox.h"
#include "app/document/PanelServices.h"
#include "app/settings/RangeError.h"
#include "app/document/AppRoutines.h"
#include "app/document/ProgramServices.h"
#include "app/resources/ControlPictures.h"
#include "app/resources/SettingsPictures.h"
#include "app/resources/StringTable.h"

#include "conddb/CTAVdbCuttingDB.h"
#include "platform/CNumber.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kIdsNoUsableTool = 43055;
constexpr int kIdsStockNo = 42943;
constexpr int kIdsToolName = 42944;
constexpr int kIdsType = 43093;
constexpr int kIdsDiameter = 43094;
constexpr int kIdsRelease = 43095;
constexpr int kListWidth = 420;

} // namespace

CAtcMagazineDlg::CAtcMagazineDlg(QWidget* parent) : QDialog(parent), m_pList(new CComboListCtrl(this))
{
    DisableDropOpen();
    setWindowTitle("マガジン編集");
    gui::setControlId(m_pList, kIdList);
    m_pList->setRootIsDecorated(false);
    m_pList->setMinimumSize(kListWidth, 200);
    // Grid lines and whole-row selection; every row shows the slot image.
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setAllColumnsShowFocus(true);
    // A style for the items takes the selection's look from the style too: it is given whole,
    // or the text is drawn in the selection's text colour on no selection colour at all.
    m_pList->setStyleSheet("QTreeWidget::item { border-right: 1px solid #d0d0d0; border-bottom: 1px solid #d0d0d0; }"
                           "QTreeWidget::item:selected { background: palette(highlight);"
                           " color: palette(highlighted-text); }");
    const QImage slotImage = LoadBitmapResource(kBitmapMagazineSlot);
    m_pList->setIconSize(slotImage.size());
    m_slotIcon = QIcon(QPixmap::fromImage(WithTransparentColor(slotImage, qRgb(255, 255, 255))));
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton("キャンセル", QDialogButtonBox::RejectRole);
    gui::setControlId(ok, kIdOk);
    gui::setControlId(cancel, kIdCancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &CAtcMagazineDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CAtcMagazineDlg::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pList);
    layout->addWidget(buttons);
    connect(m_pList, &CComboListCtrl::choicesRequested, this,
            [this](int row, int column, QStringList* choices) { FillChoices(row, column, *choices); });
    connect(m_pList, &CComboListCtrl::comboEditEnded, this,
            [this](int row, int /*column*/, int index, const QString& /*text*/, bool cancelled) {
                if (!cancelled && index >= 0)
                    OnChoice(row, index);
            });
}

CAtcMagazineDlg::~CAtcMagazineDlg()
{
    EnableDropOpen();
}

bool CAtcMagazineDlg::OnInitDialog()
{
    const CMachineConfig* machine = panels::configuredMachine();
    const double limitMm = machine != nullptr ? machine->GetToolLimit() : 0.0;
    CTAVdbCuttingDB* db = panels::conditionDatabase();
    m_myTools.clear();
    if (db == nullptr || db->EnumMyToolAllInfo(m_myTools, limitMm) == 0) {
        m_myTools.clear();
        const LengthFormat format = UserLengthFormat();
        const std::string text =
            platform::formatC(LoadString(kIdsNoUsableTool).c_str(), format.format(limitMm, /*convert=*/true).c_str(),
                              format.unitText().c_str());
        (void)BusyMessageBox(QString::fromStdString(text), gui::MB_OK);
        return false;
    }
    if (const CUserSettings* settings = panels::appSettings())
        (void)settings->GetAtcStock(m_stock);

    m_pList->clear();
    m_pList->setColumnCount(4);
    m_pList->setHeaderLabels(
        {LoadQString(kIdsStockNo), LoadQString(kIdsToolName), LoadQString(kIdsType), LoadQString(kIdsDiameter)});
    m_pList->setColumnWidth(0, 70);
    m_pList->setColumnWidth(1, kListWidth - 180);
    m_pList->setColumnWidth(2, 60);
    m_pList->setColumnWidth(3, 50);
    // No sorting or resizing by the header.
    m_pList->header()->setEnabled(false);
    m_pList->header()->setSectionsClickable(false);
    m_pList->header()->setSectionResizeMode(QHeaderView::Fixed);
    for (std::int32_t slot = 0; slot < m_stock.num_stock; ++slot) {
        auto* item = new QTreeWidgetItem(m_pList);
        item->setText(0, QString::number(slot + 1));
        item->setIcon(0, m_slotIcon);
        showRow(slot);
    }
    m_pList->SetComboColumn(1, true);
    return true;
}

int CAtcMagazineDlg::DoModal()
{
    if (!OnInitDialog())
        return gui::IDCANCEL;
    ProgramHost* app = CurrentProgram();
    return app != nullptr && app->Files() != nullptr ? app->Files()->runModal(*this) : static_cast<int>(gui::IDCANCEL);
}

void CAtcMagazineDlg::showRow(int row)
{
    QTreeWidgetItem* item = m_pList->topLevelItem(row);
    if (item == nullptr)
        return;
    TAVdbToolInfo tool;
    if (!m_stock.GetSlot(row, tool)) {
        for (int column = 1; column < 4; ++column)
            item->setText(column, QString());
        return;
    }
    std::string type;
    (void)GetToolTypeText(tool.m_nType, type);
    item->setText(1, QString::fromStdString(tool.m_strName));
    item->setText(2, QString::fromStdString(type));
    item->setText(3, QString::fromStdString(UserLengthFormat().format(tool.m_lfDiameter, /*convert=*/true)));
}

void CAtcMagazineDlg::FindCandidates(int row)
{
    m_candidates.clear();
    for (std::size_t i = 0; i < m_myTools.size(); ++i) {
        const std::int32_t slot = m_stock.FindTool(m_myTools[i].m_uuid);
        if (slot == 0 || slot == row + 1)
            m_candidates.push_back(static_cast<int>(i));
    }
}

void CAtcMagazineDlg::FillChoices(int row, int column, QStringList& choices)
{
    FindCandidates(row);
    choices.clear();
    // Only while the user works in the list itself.
    const QWidget* focus = QApplication::focusWidget();
    if (column != 1 || (focus != nullptr && focus != m_pList && !m_pList->isAncestorOf(focus)))
        return;
    choices.append(LoadQString(kIdsRelease));
    for (const int index : m_candidates)
        choices.append(QString::fromStdString(m_myTools[static_cast<std::size_t>(index)].m_strName));
}

void CAtcMagazineDlg::OnChoice(int row, int index)
{
    FindCandidates(row);
    if (index == 0) {
        (void)m_stock.ClearSlot(row);
    } else if (index - 1 < static_cast<int>(m_candidates.size())) {
        (void)m_stock.SetSlot(row,
                              m_myTools[static_cast<std::size_t>(m_candidates[static_cast<std::size_t>(index - 1)])]);
    } else {
        return;
    }
    showRow(row);
    if (m_refresh)
        m_refresh(m_stock);
}

void CAtcMagazineDlg::accept()
{
    // A stock that cannot be stored is said, and the dialog stays open: Cancel leaves the
    // settings as they were.
    if (!ReportSettingsSaveFailure(m_stock.Save()))
        return;
    if (CUserSettings* settings = panels::appSettings())
        settings->SetAtcStock(m_stock);
    QDialog::accept();
}
