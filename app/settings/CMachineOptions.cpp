// Machine option rules and their controls.
#include "app/settings/CMachineOptions.h"

#include "app/gui/ControlMap.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

// Ties the spindle, table, rotary, tool changer and stock controls of a page to one machine
// configuration, in a Wizard and a Settings variant. Activate reads the switch states and the
// machine's option bits, so it has to run before the Fill methods, which build their lists from
// them and replace a spindle or table id that is not on offer. A user's choice enters through the
// On handlers, which update the configuration and then refill the controls that depend on it.
// Commit finally reads the controls back into the configuration.
const CMachineOptions::Controls CMachineOptions::kWizardControls = {1222,
                                                                    1229,
                                                                    1224,
                                                                    1223,
                                                                    1226,
                                                                    1225,
                                                                    1227,
                                                                    "スピンドルユニット(&S) :",
                                                                    "テーブル(&T) :",
                                                                    "回転軸ユニット(&R)",
                                                                    "ATC(Auto Tool Changer)(&A)",
                                                                    "ストック数 :"};
// Values are positional and follow the same field order as the wizard's set. The letter after & is
// the keyboard shortcut: T belongs to the table in the wizard but to the ATC switch here, where
// the table takes L.
const CMachineOptions::Controls CMachineOptions::kSettingsControls = {1134,
                                                                      1141,
                                                                      1135,
                                                                      1137,
                                                                      1138,
                                                                      1139,
                                                                      1140,
                                                                      "スピンドルユニット(&S) :",
                                                                      "テーブル(&L) :",
                                                                      "回転軸ユニット(&R) :",
                                                                      "ATC (&T) :",
                                                                      "ストック数 (&O):"};

namespace {

// The page is the box's parent and deletes it, so nothing here has to.
QComboBox* combo(QWidget* page, int id)
{
    auto* box = new QComboBox(page);
    gui::setControlId(box, id);
    box->setMinimumWidth(200);
    return box;
}

/// Refills `box` from `list`; an empty list leaves it empty and disabled.
void fillNames(QComboBox* box, const std::vector<CTAVIdAndName>& list)
{
    const QSignalBlocker block(box);
    box->clear();
    for (const CTAVIdAndName& entry : list)
        box->addItem(QString::fromStdString(entry.name));
}

// Gives the row of the first entry with this id, or -1. Since fillNames adds entries in list
// order, the result is also the row in the combo box.
int indexOf(const std::vector<CTAVIdAndName>& list, std::int32_t id)
{
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].id == id)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace

// Lays out five rows, from `row` to `row` + 4, and leaves the lists empty. `queries` and `config`
// are used by later calls too, so both must outlive this object.
CMachineOptions::CMachineOptions(Variant variant, const Controls& ids, QWidget* page, QGridLayout* grid, int row,
                                 CUserSettings& queries, CMachineConfig& config) :
    QObject(page),
    m_pSpindle(combo(page, ids.spindle)), m_pTable(combo(page, ids.table)),
    m_pRotary(new QCheckBox(QString::fromUtf8(ids.rotaryLabel), page)), m_pRotaryUnit(combo(page, ids.rotaryUnit)),
    m_pAtc(new QCheckBox(QString::fromUtf8(ids.atcLabel), page)), m_pAtcUnit(combo(page, ids.atcUnit)),
    m_pStock(combo(page, ids.stock)), m_variant(variant), m_queries(queries), m_config(config)
{
    gui::setControlId(m_pRotary, ids.rotarySwitch);
    gui::setControlId(m_pAtc, ids.atcSwitch);
    grid->addWidget(new QLabel(QString::fromUtf8(ids.spindleLabel), page), row, 0);
    grid->addWidget(m_pSpindle, row, 1);
    grid->addWidget(new QLabel(QString::fromUtf8(ids.tableLabel), page), row + 1, 0);
    grid->addWidget(m_pTable, row + 1, 1);
    grid->addWidget(m_pRotary, row + 2, 0);
    grid->addWidget(m_pRotaryUnit, row + 2, 1);
    grid->addWidget(m_pAtc, row + 3, 0);
    grid->addWidget(m_pAtcUnit, row + 3, 1);
    grid->addWidget(new QLabel(QString::fromUtf8(ids.stockLabel), page), row + 4, 0);
    grid->addWidget(m_pStock, row + 4, 1);
    // activated fires only on user action, so setCurrentIndex in the Fill methods does not
    // re-enter these handlers. It also fires when the current entry is picked again. The stock box
    // has no handler; its value is read when needed.
    connect(m_pSpindle, &QComboBox::activated, this, &CMachineOptions::OnSpindleSelected);
    connect(m_pTable, &QComboBox::activated, this, &CMachineOptions::OnTableSelected);
    connect(m_pRotaryUnit, &QComboBox::activated, this, &CMachineOptions::OnRotaryUnitSelected);
    // The signal is emitted here and not in OnRotarySwitch, because OnTableSelected calls that
    // method too and reports the change itself.
    connect(m_pRotary, &QCheckBox::clicked, this, [this] {
        OnRotarySwitch();
        if (m_variant == Variant::Settings)
            Q_EMIT modified();
    });
    connect(m_pAtc, &QCheckBox::clicked, this, [this] {
        OnAtcSwitch();
        if (m_variant == Variant::Settings)
            Q_EMIT modified();
    });
}

void CMachineOptions::Activate()
{
    m_bRotary = m_config.rotation_id > 0;
    m_bAtc = m_config.atc_id > 0;
    m_nOption = m_queries.GetMachineOption(m_config.machine_id);
}

void CMachineOptions::FillSpindles()
{
    // The request combines 2 for the tool changer and 1 for the rotary unit, each only if switched
    // on and offered by the machine. With both on, option 3 asks for 3, but option 1 asks for 1.
    std::int32_t bits = (m_bAtc && (m_nOption & 2) != 0) ? 2 : 0;
    if (m_bRotary && (m_nOption & 1) != 0)
        bits += 1;
    m_spindleList.clear();
    (void)m_queries.EnumSpindle(m_config.machine_id, bits, m_spindleList);
    fillNames(m_pSpindle, m_spindleList);
    m_pSpindle->setEnabled(!m_spindleList.empty());
    if (m_spindleList.empty())
        return;
    int index = indexOf(m_spindleList, m_config.spindle_id);
    // A stored spindle missing from the new list gives way to the first entry, in the
    // configuration as well, so box and record agree. An empty list returns earlier and leaves the
    // id alone.
    if (index < 0) {
        index = 0;
        m_config.spindle_id = m_spindleList.front().id;
    }
    m_pSpindle->setCurrentIndex(index);
}

void CMachineOptions::FillTables()
{
    m_tableList.clear();
    (void)m_queries.EnumTable(m_config.machine_id, m_tableList);
    // A fitted rotary unit dictates the table on these machines, so the id is forced before the
    // lookup below. If the list lacks it, the first table still wins.
    if (m_config.rotation_id != 0) {
        if (m_config.IsMachineId9or10())
            m_config.table_id = 10;
        else if (m_config.IsMachineId11())
            m_config.table_id = 12;
    }
    fillNames(m_pTable, m_tableList);
    m_pTable->setEnabled(!m_tableList.empty());
    if (m_tableList.empty())
        return;
    int index = indexOf(m_tableList, m_config.table_id);
    if (index < 0) {
        index = 0;
        m_config.table_id = m_tableList.front().id;
    }
    m_pTable->setCurrentIndex(index);
}

void CMachineOptions::FillRotaryUnits()
{
    {
        const QSignalBlocker block(m_pRotaryUnit);
        m_pRotaryUnit->clear();
    }
    // Without option bit 1 the machine takes no rotary unit. m_bRotary keeps its value, which is
    // why FillSpindles tests the option bit as well.
    if ((m_nOption & 1) == 0) {
        m_pRotary->setChecked(false);
        m_pRotary->setEnabled(false);
        m_pRotaryUnit->setEnabled(false);
        return;
    }
    m_pRotary->setChecked(m_bRotary);
    m_pRotary->setEnabled(true);
    m_rotaryList.clear();
    (void)m_queries.EnumRotationUnit(m_config.machine_id, m_rotaryList);
    fillNames(m_pRotaryUnit, m_rotaryList);
    m_pRotaryUnit->setEnabled(m_bRotary && !m_rotaryList.empty());
    if (m_rotaryList.empty())
        return;
    // The wizard remembers the unit in m_nRotaryId, which survives switching the rotary off, when
    // rotation_id becomes 0. Settings starts from the stored configuration. An id of 0 or one not
    // listed selects the first unit.
    const std::int32_t reference = m_variant == Variant::Wizard ? m_nRotaryId : m_config.rotation_id;
    int index = reference != 0 ? indexOf(m_rotaryList, reference) : -1;
    if (index < 0)
        index = 0;
    m_nRotaryId = m_rotaryList[static_cast<std::size_t>(index)].id;
    m_pRotaryUnit->setCurrentIndex(index);
}

void CMachineOptions::FillAtc()
{
    {
        const QSignalBlocker block(m_pAtcUnit);
        m_pAtcUnit->clear();
    }
    if ((m_nOption & 2) == 0) {
        m_pAtc->setChecked(false);
        m_pAtc->setEnabled(false);
        m_pAtcUnit->setEnabled(false);
        m_pStock->setEnabled(false);
        return;
    }
    // On the settings page machine 14 always has its tool changer, so the switch is forced on
    // before the controls are set from m_bAtc.
    if (m_variant == Variant::Settings && m_config.machine_id == 14) {
        m_config.atc_id = 4;
        m_bAtc = true;
    }
    m_pAtc->setEnabled(true);
    m_pAtc->setChecked(m_bAtc);
    m_pAtcUnit->setEnabled(m_bAtc);
    m_pStock->setEnabled(m_bAtc);
    m_nAtcId = m_queries.GetATCOption(m_config.machine_id);
    std::string name;
    std::int32_t count = 0;
    std::vector<std::int32_t> sizes;
    (void)m_queries.GetATCInfo(m_nAtcId, name, count, sizes);
    // On machine 6 a rotary unit leaves only the first stock size, so sizes of 10 and 20 become
    // just 10. This makes the result depend on m_bRotary, and OnRotarySwitch therefore calls this
    // method again.
    if (m_config.machine_id == 6 && m_bRotary && sizes.size() > 1)
        sizes.resize(1);
    {
        const QSignalBlocker block(m_pAtcUnit);
        m_pAtcUnit->addItem(QString::fromStdString(name));
        m_pAtcUnit->setCurrentIndex(0);
    }
    const QSignalBlocker block(m_pStock);
    m_pStock->clear();
    for (std::int32_t size : sizes)
        m_pStock->addItem(QString::number(size));
    if (sizes.empty()) {
        m_pStock->setEnabled(false);
        return;
    }
    // A stock of 0 has not been chosen yet, and a single size leaves no choice; in both cases the
    // first size is stored.
    if (m_variant == Variant::Settings && m_bAtc && (m_config.atc_stock == 0 || sizes.size() == 1))
        m_config.atc_stock = sizes.front();
    // The first size stays selected unless the stored one is found. The match is on the whole
    // text, so 6 does not select 16.
    m_pStock->setCurrentIndex(0);
    const int match = m_pStock->findText(QString::number(m_config.atc_stock));
    if (match >= 0)
        m_pStock->setCurrentIndex(match);
}

void CMachineOptions::OnSpindleSelected(int index)
{
    if (index < 0 || index >= static_cast<int>(m_spindleList.size()))
        return;
    const std::int32_t id = m_spindleList[static_cast<std::size_t>(index)].id;
    if (m_variant == Variant::Wizard && id == m_config.spindle_id)
        return;
    m_config.spindle_id = id;
    // The table comes first because it may change with the refill; each of these calls reads the
    // configuration just updated.
    FillTables();
    FillRotaryUnits();
    FillAtc();
    if (m_variant == Variant::Settings)
        Q_EMIT modified();
}

void CMachineOptions::OnRotarySwitch()
{
    if (m_pRotary->isChecked()) {
        if (m_config.IsTableId11or13())
            m_config.table_id = 12;
        // rotation_id must be set before FillTables runs, since a nonzero value makes that method
        // force the table.
        m_config.rotation_id = m_nRotaryId;
        m_bRotary = true;
        m_pRotaryUnit->setEnabled(!m_rotaryList.empty());
    } else {
        // Clearing rotation_id first keeps FillTables from forcing the rotary table again, so the
        // table 11 set below can stand.
        m_config.rotation_id = 0;
        m_bRotary = false;
        m_pRotaryUnit->setEnabled(false);
        if (m_config.IsMachineId9or10())
            m_config.table_id = 11;
    }
    FillTables();
    FillAtc();
}

void CMachineOptions::OnRotaryUnitSelected(int index)
{
    if (index < 0 || index >= static_cast<int>(m_rotaryList.size()))
        return;
    const std::int32_t id = m_rotaryList[static_cast<std::size_t>(index)].id;
    // The wizard stores the unit at once. Settings holds it in m_nRotaryId until the switch
    // handler or Commit writes it, and reports only a real change.
    if (m_variant == Variant::Wizard) {
        m_nRotaryId = id;
        m_config.rotation_id = id;
        return;
    }
    const bool changed = id != m_nRotaryId;
    m_nRotaryId = id;
    if (changed)
        Q_EMIT modified();
}

void CMachineOptions::OnAtcSwitch()
{
    // The tool changer of machine 14 cannot be switched off, so the tick is put back and nothing
    // else changes.
    if (m_config.machine_id == 14) {
        m_pAtc->setChecked(true);
        return;
    }
    m_bAtc = m_pAtc->isChecked();
    m_pAtcUnit->setEnabled(m_bAtc);
    m_pStock->setEnabled(m_bAtc && m_pStock->count() > 0);
    // Settings records the switch immediately, while the wizard waits for Commit. Switching off
    // keeps atc_stock here; Commit is what sets it to 0.
    if (m_variant == Variant::Settings) {
        if (m_bAtc) {
            m_config.atc_id = m_nAtcId;
            m_config.atc_stock = stockFromCombo();
        } else {
            m_config.atc_id = 0;
        }
    }
    // The spindles on offer depend on the tool changer bit, so the list is rebuilt after m_bAtc
    // has changed.
    FillSpindles();
}

void CMachineOptions::OnTableSelected(int index)
{
    if (index < 0 || index >= static_cast<int>(m_tableList.size()))
        return;
    const CTAVIdAndName& entry = m_tableList[static_cast<std::size_t>(index)];
    if (m_variant == Variant::Wizard && entry.id == m_config.table_id)
        return;
    m_config.table_id = entry.id;
    m_config.table_name = entry.name;
    // This sets the rotary tick from m_bRotary, so it has to come before the table rules below,
    // which override the tick.
    FillRotaryUnits();
    if (m_config.IsTableId11or13()) {
        // setChecked does not emit clicked, so the handler is called directly to carry the new
        // state into the configuration. Table 10 switches the rotary on in the same way; other
        // tables leave it as it was.
        m_pRotary->setChecked(false);
        OnRotarySwitch();
    } else if (m_config.table_id == 10) {
        m_pRotary->setChecked(true);
        OnRotarySwitch();
    }
    // Both lists depend on m_bRotary, which the table rules above may just have changed.
    FillAtc();
    FillSpindles();
    if (m_variant == Variant::Settings)
        Q_EMIT modified();
}

std::int32_t CMachineOptions::stockFromCombo() const
{
    // An empty box yields 0, because toInt returns 0 for text that is not a number.
    return m_pStock->currentText().toInt();
}

void CMachineOptions::Commit()
{
    if (m_pRotary->isChecked()) {
        m_config.rotation_id = m_nRotaryId;
        m_bRotary = true;
        if (m_variant == Variant::Wizard) {
            // The query fills all of these, but only the name is kept.
            bool cylinder = false;
            double stroke[3] = {};
            double further = 0.0;
            std::string name;
            (void)m_queries.GetRotationUnitInfoEx(m_config.rotation_id, name, cylinder, stroke, further);
            m_config.rotation_name = name;
        }
    } else {
        m_config.rotation_id = 0;
        m_bRotary = false;
    }
    // FillTables and OnRotarySwitch can change the table id without its name, so the name is
    // looked up again from the final id. It stays as it was if the lookup fails.
    if (m_variant == Variant::Wizard) {
        std::string name;
        if (m_queries.GetTableName(m_config.table_id, name))
            m_config.table_name = name;
    }
    if (m_pAtc->isChecked()) {
        m_config.atc_id = m_nAtcId;
        m_config.atc_stock = stockFromCombo();
        m_bAtc = true;
    } else {
        m_config.atc_id = 0;
        m_config.atc_stock = 0;
        m_bAtc = false;
    }
    // Settings takes the spindle from the box once more; with nothing selected, index -1 keeps the
    // stored id.
    if (m_variant == Variant::Settings) {
        const int index = m_pSpindle->currentIndex();
        if (index >= 0 && index < static_cast<int>(m_spindleList.size()))
            m_config.spindle_id = m_spindleList[static_cast<std::size_t>(index)].id;
    }
}
