/*
 * Asks which clamp a jewellery model is held in and turns a new answer into a changed machine
 * configuration. Ask picks one of two subclasses by machine id, and both share this code and
 * differ in the table that Types returns. The index into that table is the common key: it is the
 * radio button's group id, the result of ChoiceFor and the value accept compares with the opening
 * choice. Settings, flags and callbacks come in through the ClampContext, and accept writes the
 * no-shift flag and commits a changed configuration before the dialog closes.
 */
#include "app/panels/CClampDialog.h"

#include "app/gui/DialogResult.h"
#include "app/gui/FileService.h"
#include "app/document/BusyGate.h"
#include "app/document/CUserSettings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// The position of an entry is its choice number, and other code relies on it: ChoiceFor returns 6
// and 8 as fixed results, and onRadio treats 0 and 1 specially. Reordering a table means changing
// those too. The tables are static, so the returned reference stays valid.
const std::vector<CClampDialog::Type>& CClampDialog::Types(bool willow)
{
    static const std::vector<Type> hawthorn = {
        {1383, "なし（テーブル）", 12, 0},
        {1384, "モデリング", 12, 21},
        {1158, "リング", 12, 26},
        {1149, "スクエア（枠）", 12, 23},
        {1150, "スクエア（先端）", 12, 24},
        {1155, "スイベル（回転軸装着）", 12, 25},
        {1156, "スイベル（テーブル）", 13, 0},
        {1148, "チューブ", 12, 22},
        {1157, "カスタム", 12, 36},
    };
    static const std::vector<Type> willowTypes = {
        {1148, "チューブ", 10, 6},
        {1149, "スクエア（大、枠）", 10, 7},
        {1150, "スクエア（大、先端）", 10, 8},
        {1153, "スクエア（小、枠）", 10, 9},
        {1154, "スクエア（小、先端）", 10, 10},
        {1155, "スイベル（回転軸装着）", 10, 11},
        {1156, "スイベル（テーブル）", 11, 0},
        {1158, "リング", 10, 13},
        {1157, "カスタム", 10, 19},
    };
    return willow ? willowTypes : hawthorn;
}

// Finds the radio button for a configuration, so the dialog opens on the clamp in use. For Willow,
// table 10 with rotary unit 9 gives choice 3; for Hawthorn, table 12 with rotary unit 23 gives
// choice 3 as well.
int CClampDialog::ChoiceFor(bool willow, int tableId, int rotaryId)
{
    if (willow) {
        if (tableId == 11)
            return 6;
        const auto& types = Types(true);
        // Entry 6 is skipped because it is recognised by its table id alone; its rotary id 0 would
        // otherwise match a configuration without a rotary unit. The table id is not compared
        // here, and an unlisted rotary id ends at 8, the custom type.
        for (int i = 0; i < static_cast<int>(types.size()); ++i)
            if (i != 6 && types[static_cast<std::size_t>(i)].rotary == rotaryId)
                return i;
        return 8;
    }
    if (tableId == 13)
        return 6;
    // Hawthorn falls back to choice 0 for an unknown table, and below for an unlisted rotary unit,
    // where Willow falls back to the custom type.
    if (tableId != 12)
        return 0;
    const auto& types = Types(false);
    // The search can start at 1, since entry 0 is also the result when nothing matches.
    for (int i = 1; i < static_cast<int>(types.size()); ++i)
        if (i != 6 && types[static_cast<std::size_t>(i)].rotary == rotaryId)
            return i;
    return 0;
}

CClampDialog::CClampDialog(const QString& caption, bool willow, const ClampContext& context, QWidget* parent) :
    QDialog(parent), m_willow(willow), m_context(context), m_pCentre(new QCheckBox("モデルの中心を原点に", this))
{
    DisableDropOpen();
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("クランプのタイプを選択してください", this));
    auto* group = new QButtonGroup(this);
    const auto& types = Types(willow);
    for (int i = 0; i < static_cast<int>(types.size()); ++i) {
        auto* radio = new QRadioButton(QString::fromUtf8(types[static_cast<std::size_t>(i)].text), this);
        radio->setObjectName(QString::number(types[static_cast<std::size_t>(i)].control));
        group->addButton(radio, i);
        layout->addWidget(radio);
        m_radios.push_back(radio);
    }
    // idClicked reports user clicks and not setChecked, so the constructor calls onRadio itself
    // after selecting the opening choice.
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { onRadio(id); });
    m_pCentre->setObjectName(QString::number(kIdCentreOrigin));
    layout->addWidget(m_pCentre);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText("キャンセル");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Opening: the check box shows the inverse of the no-shift flag; the choice follows the
    // configured table and rotary unit.
    const bool noShift = m_context.appNoShift != nullptr ? *m_context.appNoShift : true;
    m_pCentre->setChecked(!noShift);
    // This happens on opening, so the flag stays cleared even when the dialog is then cancelled.
    if (willow && m_context.gemworks != nullptr)
        *m_context.gemworks = false;
    int choice = 0;
    if (m_context.settings != nullptr)
        choice = ChoiceFor(willow, m_context.settings->machine.table_id, m_context.settings->machine.rotation_id);
    m_initialChoice = choice;
    m_radios[static_cast<std::size_t>(choice)]->setChecked(true);
    onRadio(choice);
}

CClampDialog::~CClampDialog()
{
    EnableDropOpen();
}

// Keeps the check box in step with the Hawthorn choice; Willow leaves it free. Moving from choice
// 1 to 2 enables the box again but leaves it ticked, as the earlier state is not remembered.
void CClampDialog::onRadio(int choice)
{
    if (m_willow)
        return;
    // On the table and the modelling unit the model centre is always the origin.
    if (choice == 0 || choice == 1) {
        m_pCentre->setChecked(true);
        m_pCentre->setEnabled(false);
    } else {
        m_pCentre->setEnabled(true);
    }
}

int CClampDialog::Choice() const
{
    for (std::size_t i = 0; i < m_radios.size(); ++i)
        if (m_radios[i]->isChecked())
            return static_cast<int>(i);
    return 0;
}

bool CClampDialog::NoShift() const
{
    return !m_pCentre->isChecked();
}

void CClampDialog::accept()
{
    const int choice = Choice();
    // For Hawthorn choices 0 and 1 the tick is forced, so the application's flag keeps its value;
    // the caller of Ask still receives false from NoShift.
    if (m_context.appNoShift != nullptr && (m_willow || choice > 1))
        *m_context.appNoShift = NoShift();
    m_changed = choice != m_initialChoice;
    if (m_changed && m_context.settings != nullptr) {
        // The changes go into a copy, and the new configuration leaves the dialog through commit.
        CUserSettings copy(*m_context.settings);
        if (m_willow) {
            // Machine 9 or 10 is kept as configured; another id becomes 9, so that the table and
            // rotary ids below belong to a Willow machine.
            if (!copy.machine.IsMachineId9or10())
                copy.machine.machine_id = 9;
        } else if (!copy.machine.IsMachineId11()) {
            copy.machine.machine_id = 11;
        }
        const Type& type = Types(m_willow)[static_cast<std::size_t>(choice)];
        copy.machine.table_id = type.table;
        copy.machine.rotation_id = type.rotary;
        (void)copy.LoadMachineInfo(true);
        if (m_context.commit)
            (void)m_context.commit(copy);
        if (m_context.showMachine)
            m_context.showMachine();
    }
    QDialog::accept();
}

// On cancel noShift keeps the caller's value. Machine ids other than 9 and 10 get the Hawthorn
// dialog.
bool CClampDialog::Ask(gui::FileService& files, QWidget* parent, int machineId, bool& noShift,
                       const ClampContext& context)
{
    const bool willow = machineId == 9 || machineId == 10;
    std::unique_ptr<CClampDialog> dialog;
    if (willow)
        dialog = std::make_unique<CWillowClamp>(context, parent);
    else
        dialog = std::make_unique<CHawthornClamp>(context, parent);
    if (files.runModal(*dialog) != gui::IDOK)
        return false;
    noShift = dialog->NoShift();
    return true;
}
