// The material editor.
#include "app/settings/CTAVDBMaterial.h"

#include "app/gui/ControlMap.h"
#include "app/document/BusyGate.h"
#include "app/document/BusyMessageBox.h"
#include "app/settings/CTAVDBCondition.h"
#include "app/settings/CTAVDBMaterialType.h"
#include "app/settings/CToolSpecEditor.h"
#include "app/document/CUserSettings.h"
#include "app/resources/DbEditorPictures.h"
#include "app/settings/EmptyClickKeepsRow.h"
#include "app/settings/ModalRun.h"
#include "app/settings/ToolFormRules.h"
#include "app/resources/StringTable.h"
#include "conddb/CTAVdbCuttingDB.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// String table ids: the first two supply text for the names suggested by OnNew and OnCopy, the
// last two are the messages OnRegister shows when it refuses a name.
constexpr int kIdsNewMaterial = 43000;
constexpr int kIdsCopyPrefix = 42907;
constexpr int kIdsEnterMaterialName = 43037;
constexpr int kIdsMaterialNameUsed = 43002;

} // namespace

// Builds the controls, connects them, then fills the list from the database. Throughout the dialog
// a list row, its index in m_materials and m_nCurrent mean the same position, so the code that
// adds or removes a row also calls listMaterials to keep them in step. Adding a material takes two
// steps: OnNew or OnCopy prepares a name and a source, and OnRegister stores the result.
CTAVDBMaterial::CTAVDBMaterial(CCarvonaDoc* doc, QWidget* parent) :
    QDialog(parent), m_pDoc(doc), m_pList(new QListWidget(this))
{
    // Paired with EnableDropOpen in the destructor, so the block lasts exactly as long as the
    // dialog object, not just while it is shown.
    DisableDropOpen();
    setWindowTitle("材料の追加と削除");
    auto* layout = new QHBoxLayout(this);
    gui::setControlId(m_pList, kList);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setIconSize(QSize(18, 16));
    new EmptyClickKeepsRow(m_pList, [this] { return m_nCurrent; });
    layout->addWidget(m_pList, 1);
    auto* side = new QVBoxLayout;
    layout->addLayout(side);
    auto* label = new QLabel("材料名(&N):", this);
    gui::setControlId(label, 1262);
    side->addWidget(label);
    auto* name = new QLineEdit(this);
    gui::setControlId(name, kName);
    name->setReadOnly(true);
    side->addWidget(name);
    const std::pair<int, const char*> buttons[] = {{kNew, "新規作成"},        {kCopy, "コピー"},   {kDelete, "削除"},
                                                   {kConditions, "切削条件"}, {kRegister, "登録"}, {kOk, "OK"},
                                                   {kCancel, "キャンセル"}};
    // Each button gets its control id here because the connections below, and later the enabling
    // code, find it by that id.
    for (const auto& [id, text] : buttons) {
        auto* button = new QPushButton(QString::fromUtf8(text), this);
        gui::setControlId(button, id);
        side->addWidget(button);
    }
    side->addStretch(1);
    gui::control<QPushButton>(this, kOk)->setDefault(true);
    connect(gui::control<QPushButton>(this, kNew), &QPushButton::clicked, this, [this] { OnNew(); });
    connect(gui::control<QPushButton>(this, kCopy), &QPushButton::clicked, this, [this] { OnCopy(); });
    connect(gui::control<QPushButton>(this, kDelete), &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(gui::control<QPushButton>(this, kConditions), &QPushButton::clicked, this, [this] { OnConditions(); });
    connect(gui::control<QPushButton>(this, kRegister), &QPushButton::clicked, this, [this] { (void)OnRegister(); });
    connect(gui::control<QPushButton>(this, kOk), &QPushButton::clicked, this, [this] { OnOk(); });
    connect(gui::control<QPushButton>(this, kCancel), &QPushButton::clicked, this, [this] { OnCancel(); });
    // Connected before the list is filled, so the first setCurrentRow already sets m_nCurrent. A
    // change to row -1 is ignored: m_nCurrent keeps the last real row unless OnDelete clears it.
    connect(m_pList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) {
            m_nCurrent = row;
            ShowRow(row);
        }
    });

    listMaterials();
    if (CTAVdbCuttingDB* db = CToolSpecEditor::Database())
        m_nTools = db->EnumToolInfo(m_tools);
    for (int i = 0; i < m_nMaterials; ++i)
        insertRow(i);
    if (m_nMaterials > 0) {
        ShowRow(0);
        m_pList->setCurrentRow(0);
        m_pList->setFocus();
    }
    // Register stays off until preparing(true), since there is nothing to store before a new
    // material or a copy has been started.
    gui::control<QPushButton>(this, kRegister)->setEnabled(false);
    (void)m_others.LoadOtherMachineDBs();
}

CTAVDBMaterial::~CTAVDBMaterial()
{
    EnableDropOpen();
}

// Without settings the level is 0, so every material with a level above 0 then counts as out of
// range.
std::int32_t CTAVDBMaterial::machineLevel() const
{
    const CUserSettings* settings = CToolSpecEditor::Settings();
    return settings != nullptr ? settings->machine.machine_level : 0;
}

void CTAVDBMaterial::listMaterials()
{
    m_materials.clear();
    m_nMaterials = 0;
    if (CTAVdbCuttingDB* db = CToolSpecEditor::Database())
        m_nMaterials = db->EnumMaterialInfo(m_materials);
}

// Expects m_materials to hold the entry at this index already, so listMaterials must run first. A
// material above the machine's level is still listed, but in the out-of-range colour; ShowRow
// disables the actions on it.
void CTAVDBMaterial::insertRow(int row)
{
    const CTAVdbMaterial& material = m_materials[static_cast<std::size_t>(row)];
    auto* item =
        new QListWidgetItem(RowIcon(material.m_nUserDef == 0 ? 1 : 0), QString::fromStdString(material.m_strName));
    item->setData(Qt::UserRole, row);
    if (material.m_nLevel > machineLevel())
        item->setForeground(OutOfRangeTextColor());
    m_pList->insertItem(row, item);
}

// The comparison is exact, so names differing only in case or spacing count as different.
bool CTAVDBMaterial::IsMaterialNameUsed(const std::string& name) const
{
    return std::any_of(m_materials.begin(), m_materials.end(),
                       [&](const CTAVdbMaterial& m) { return m.m_strName == name; });
}

void CTAVDBMaterial::ShowRow(int row)
{
    if (row < 0 || row >= m_nMaterials)
        return;
    const CTAVdbMaterial& material = m_materials[static_cast<std::size_t>(row)];
    auto* name = gui::control<QLineEdit>(this, kName);
    name->setText(QString::fromStdString(material.m_strName));
    name->setReadOnly(true);
    // A material of level 2 on a level 1 machine can be looked at but not copied, edited or
    // deleted. Delete also needs a user-defined material, so built-in ones stay.
    const bool within = material.m_nLevel <= machineLevel();
    gui::control<QPushButton>(this, kCopy)->setEnabled(within);
    gui::control<QPushButton>(this, kConditions)->setEnabled(within);
    gui::control<QPushButton>(this, kDelete)->setEnabled(within && material.m_nUserDef != 0);
}

// Switches between browsing and naming a prepared material. The list is locked while naming, so
// the current row cannot move away and overwrite the typed name through ShowRow.
void CTAVDBMaterial::preparing(bool on)
{
    gui::control<QLineEdit>(this, kName)->setReadOnly(!on);
    for (int id : {kNew, kConditions, kCopy})
        gui::control<QPushButton>(this, id)->setEnabled(!on);
    m_pList->setEnabled(!on);
    gui::control<QPushButton>(this, kRegister)->setEnabled(on);
    // Delete is only switched off here, not back on: whether it is allowed depends on the selected
    // material, so the ShowRow that follows a selection change decides it.
    if (on)
        gui::control<QPushButton>(this, kDelete)->setEnabled(false);
}

void CTAVDBMaterial::OnNew()
{
    CTAVDBMaterialType type(this);
    type.m_nMachineLevel = machineLevel();
    if (type.DoModal() != 1)
        return;
    preparing(true);
    m_nMaterialType = type.m_nMaterialType;
    // The value -1 marks a material made from a type; addConditions and OnRegister then use
    // m_nMaterialType instead of a list entry.
    m_nCopySource = -1;
    gui::control<QLineEdit>(this, kName)
        ->setText(QString::fromStdString(FirstFreeName(
            LoadString(kIdsNewMaterial), [this](const std::string& n) { return IsMaterialNameUsed(n); })));
}

void CTAVDBMaterial::OnCopy()
{
    m_nCopySource = m_nCurrent;
    // With no current row the first one is copied. In an empty list the source becomes 0, which is
    // not below the count of 0, so the method returns before the dialog enters the naming state.
    if (m_nCopySource < 0) {
        m_nCopySource = 0;
        m_pList->setCurrentRow(0);
    }
    if (m_nCopySource >= m_nMaterials)
        return;
    preparing(true);
    gui::control<QLineEdit>(this, kName)
        ->setText(QString::fromStdString(CopyName(LoadString(kIdsCopyPrefix),
                                                  m_materials[static_cast<std::size_t>(m_nCopySource)].m_strName,
                                                  [this](const std::string& n) { return IsMaterialNameUsed(n); })));
}

// Copies the source material's conditions to the added one within a single database, tool by tool,
// under a key with the same tool and the new material. The tools come from the application's
// database even when db belongs to another machine. A tool without a stored condition for the
// source is skipped: with three tools and two stored conditions, two are added.
void CTAVDBMaterial::addConditions(CTAVdbCuttingDB& db, const CTAVdbMaterial& added) const
{
    platform::Guid source;
    if (m_nCopySource >= 0) {
        source = m_materials[static_cast<std::size_t>(m_nCopySource)].m_uuid;
    } else {
        // The type's base as this database knows it.
        CTAVdbMaterial base;
        if (!db.SearchBaseMaterial(m_nMaterialType, base))
            return;
        source = base.m_uuid;
    }
    for (const TAVdbToolInfo& tool : m_tools) {
        CTAVdbCondition stored;
        if (!db.LookupCondition(CTAVdbConditionKey(tool.m_uuid, source), stored))
            continue;
        CTAVdbCondition condition;
        condition.m_aKey = CTAVdbConditionKey(tool.m_uuid, added.m_uuid);
        // The copy is marked as user-defined even when the source condition is built in; only the
        // values are carried over.
        condition.m_nUserDef = 1;
        std::copy(std::begin(stored.m_aValue), std::end(stored.m_aValue), std::begin(condition.m_aValue));
        (void)db.AddNewCondition(condition);
    }
}

bool CTAVDBMaterial::OnRegister()
{
    const std::string name = gui::control<QLineEdit>(this, kName)->text().toStdString();
    if (name.empty()) {
        (void)BusyMessageBox(kIdsEnterMaterialName);
        return false;
    }
    if (IsMaterialNameUsed(name)) {
        (void)BusyMessageBox(kIdsMaterialNameUsed);
        return false;
    }
    CTAVdbCuttingDB* db = CToolSpecEditor::Database();
    if (db == nullptr)
        return false;
    CTAVdbMaterial material;
    material.m_strName = name;
    material.m_nUserDef = 1;
    if (m_nCopySource >= 0) {
        // A copy keeps the built-in material its source stands on, so the type stays one the
        // database can resolve.
        const CTAVdbMaterial& source = m_materials[static_cast<std::size_t>(m_nCopySource)];
        material.m_uuidBaseMaterial = source.m_uuid;
        material.m_nLevel = source.m_nLevel;
        material.m_nGuidMatrial = source.m_nGuidMatrial;
    } else {
        material.m_nGuidMatrial = m_nMaterialType;
        CTAVdbMaterial base;
        if (db->SearchBaseMaterial(m_nMaterialType, base)) {
            material.m_uuidBaseMaterial = base.m_uuid;
            material.m_nLevel = base.m_nLevel;
        }
    }
    (void)db->AddMaterial(material);
    // The list is read again so that it includes the new material, which is taken to be its last
    // entry: with 12 materials before, it becomes row 12 of 13. m_nCopySource still points at its
    // source because earlier entries keep their places.
    listMaterials();
    insertRow(m_nMaterials - 1);
    m_added.push_back(material.m_uuid);
    addConditions(*db, material);
    // The other machines' databases receive only the conditions here; the material itself is added
    // to the application's database alone.
    for (const ToolConditionDeriver::MachineDB& other : m_others.MachineDBs())
        addConditions(*other.db, material);
    preparing(false);
    // Selecting the new row runs ShowRow, which makes the name read-only again and sets the Delete
    // button.
    m_pList->setCurrentRow(m_nMaterials - 1);
    m_pList->scrollToBottom();
    m_pList->setFocus();
    return true;
}

void CTAVDBMaterial::OnDelete()
{
    const int row = m_nCurrent;
    CTAVdbCuttingDB* db = CToolSpecEditor::Database();
    if (row < 0 || row >= m_nMaterials || db == nullptr)
        return;
    // Taken as a copy because listMaterials rebuilds m_materials below, while the id is still
    // needed for the other databases and for m_deleted.
    const platform::Guid g = m_materials[static_cast<std::size_t>(row)].m_uuid;
    (void)db->DeleteMaterial(g);
    (void)db->DeleteConditionByMaterial(g);
    listMaterials();
    for (const ToolConditionDeriver::MachineDB& other : m_others.MachineDBs())
        (void)other.db->DeleteConditionByMaterial(g);
    {
        // Signals are held back while the row is removed, so that no intermediate selection
        // reaches ShowRow. Clearing the current row makes the selection after the block a real
        // change, which emits the signal and sets m_nCurrent again.
        const QSignalBlocker quiet(m_pList);
        delete m_pList->takeItem(row);
        m_pList->setCurrentRow(-1);
        // Item data are list indexes: those after the row moved up by one.
        for (int i = 0; i < m_pList->count(); ++i)
            m_pList->item(i)->setData(Qt::UserRole, i);
    }
    m_nCurrent = -1;
    // Moves to the row above, or to the new first row when row 0 was deleted; deleting row 3
    // selects row 2. If the list is now empty, m_nCurrent stays -1.
    const int next = row > 0 ? row - 1 : 0;
    if (next < m_pList->count())
        m_pList->setCurrentRow(next);
    m_deleted.push_back(g);
}

void CTAVDBMaterial::OnConditions()
{
    if (m_nCurrent < 0)
        return;
    // The editor expects an index into the database's material list, which the current row is.
    CTAVDBCondition editor(m_pDoc, CTAVDBCondition::kModeMaterialFixed, m_nCurrent);
    (void)RunModalDialog(editor);
    // Only ever set, so a change made in one editor run is still reported after later runs without
    // changes.
    if (editor.m_bProcessesChanged)
        m_bConditionsChanged = true;
}

void CTAVDBMaterial::OnOk()
{
    CTAVdbCuttingDB* db = CToolSpecEditor::Database();
    CUserSettings* settings = CToolSpecEditor::Settings();
    // The application's database is written first, and is skipped when it or the settings are
    // absent. If the other machines' save then fails, the dialog stays open with the first file
    // already written, and the next OK writes both again.
    if (db != nullptr && settings != nullptr && !ReportSaveFailure(SaveUserCuttingDB(*db, settings->machine, 0)))
        return;
    if (!ReportSaveFailure(m_others.Save()))
        return;
    done(1);
}

void CTAVDBMaterial::OnCancel()
{
    if (CTAVdbCuttingDB* db = CToolSpecEditor::Database()) {
        // Deleted materials are revived before added ones are removed. One that was added and then
        // deleted in this session is in both lists: it is revived here and deleted again below, so
        // it ends up gone. In the reverse order it would survive the cancel.
        for (const platform::Guid& g : m_deleted) {
            (void)db->ReviveConditionByMaterial(g);
            (void)db->ReviveMaterial(g);
        }
        listMaterials();
        for (const platform::Guid& g : m_added) {
            (void)db->DeleteConditionByMaterial(g);
            (void)db->DeleteMaterial(g);
        }
        listMaterials();
    }
    done(2);
}
