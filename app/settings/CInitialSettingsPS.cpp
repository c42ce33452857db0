// The one-page machine choice of a first run.
#include "app/settings/CInitialSettingsPS.h"

#include "app/gui/ControlMap.h"
#include "app/machines/CVLRMachine.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

CInitialSettingsPS::CInitialSettingsPS(const QString& caption, const CUserSettings& settings,
                                       std::function<bool(const CUserSettings&)> commit, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_commit(std::move(commit)), m_pList(new QListWidget(this))
{
    setWindowTitle(caption);
    gui::setControlId(m_pList, kMachineListId);
    std::vector<CTAVIdAndName> all;
    (void)m_settings.EnumMachine(all);
    CVLRMachine facade;
    for (const CTAVIdAndName& machine : all) {
        if (facade.IsModelInstalled(machine.name)) {
            m_machines.push_back(machine);
            m_pList->addItem(QString::fromStdString(machine.name));
        }
    }
    if (m_pList->count() > 0)
        m_pList->setCurrentRow(0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("使用する切削機を選択してください。", this));
    layout->addWidget(m_pList);
    layout->addWidget(buttons);
}

bool CInitialSettingsPS::Finish(int index)
{
    if (index < 0 || index >= static_cast<int>(m_machines.size()))
        return false;
    CMachineConfig record = m_settings.machine;
    record.machine_id = m_machines[index].id;
    record.machine_name = m_machines[index].name;
    std::vector<CTAVIdAndName> spindles;
    record.spindle_id = m_settings.EnumSpindle(record.machine_id, 0, spindles) > 0 ? spindles.front().id : 0;
    std::vector<std::int32_t> tables;
    record.table_id = m_settings.EnumTableIds(record.machine_id, tables) > 0 ? tables.front() : 0;
    record.rotation_id = 0;
    record.atc_id = 0;
    record.atc_stock = 0;
    CVLRMachine facade;
    record.output = m_settings.IsFileOutput(record.machine_id) ? std::string() : facade.FindPrinterName(record.machine_name);
    (void)m_settings.SetMachineConfig(record);
    return m_commit && m_commit(m_settings);
}

void CInitialSettingsPS::accept()
{
    if (Finish(m_pList->currentRow()))
        QDialog::accept();
}
