// The cutting-condition editor.
#include "app/settings/CTAVDBCondition.h"

#include "app/controls/NumericEdit.h"
#include "app/gui/ControlMap.h"
#include "app/gui/ReadOnlyField.h"
#include "app/document/BusyGate.h"
#include "app/document/BusyMessageBox.h"
#include "app/document/CProcessBuilder.h"
#include "app/settings/RangeError.h"
#include "app/settings/CToolSpecEditor.h"
#include "app/document/CUserSettings.h"
#include "app/settings/CuttingDBFiles.h"
#include "app/resources/DbEditorPictures.h"
#include "app/settings/InitialCondition.h"
#include "app/document/AppRoutines.h"
#include "app/document/CCarvonaDoc.h"
#include "app/resources/StringTable.h"
#include "app/document/Units.h"
#include "conddb/CTAVdbCuttingDB.h"
#include "conddb/CTAVdbTool.h"
#include "core/job/TAVFile.h"
#include "core/job/TAVMillingEnv.h"
#include "core/job/TAVProcess.h"
#include "core/job/TAVProject.h"

#include "platform/CNumber.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// These two ids name the captions that writeSummary() loads from the string table and puts before
// the tool type and the diameter.
constexpr int kIdsToolType = 42994;
constexpr int kIdsDiameter = 42995;
constexpr int kIdsPathsChanged = 43027;
constexpr int kFieldChars = 10;
// Added to the upper limit of every length check, so that a value that gained a little in unit
// conversion or display rounding still passes. A 20 mm blade accepts entries up to 20.002 mm.
constexpr double kLengthSlackMm = 0.002;
// Lower limit for cutting depth and path spacing, neither of which may be zero. The finishing
// allowance is checked from 0.0 instead.
constexpr double kMinStepMm = 0.01;
constexpr int kMaxDwellSec = 60;

// What the lock picture means, written beside it.
constexpr const char* kReasonBuiltIn = "標準の材料とツールの組み合わせの切削条件は変更できません。\n"
                                       "新規に追加した材料かツールを選ぶと、［編集］で変更できます。";
// Shown whenever blank() runs, that is, when there is no selection, no database or no stored
// condition for the pair.
constexpr const char* kReasonNone = "この材料とツールの組み合わせの切削条件はありません。";
constexpr const char* kReasonViewing = "［編集］をクリックすると変更できます。";
constexpr const char* kReasonEditing = "値を変更して［登録］をクリックしてください。";

using Value = CTAVdbCondition::ConditionValue;

/// The fields of the roughing and finishing columns and the drilling column, with the rows'
/// labels, pictures and unit labels that go with them.
constexpr int kMillingOnly[] = {1274, 1275, 1293, 1294, 1286, 1122, 1279, 1280, 1281, 1144, 1140, 1145,
                                1142, 1147, 1141, 1146, 1143, 1148, 1350, 1392, 1347, 1348, 1349};
// The captions of feed, spindle speed and cutting depth (1276 to 1278) are in neither list,
// because those rows serve milling and drilling alike and stay visible.
constexpr int kDrillingOnly[] = {1289, 1296, 1290, 1295, 1288, 1149, 1150, 1151, 1351, 1393, 1352, 1353};
// Edit fields only, without labels. Each one also belongs to exactly one of the two lists above,
// so a field added here needs an entry there to be shown and hidden with its column.
constexpr int kAllFields[] = {1281, 1144, 1288, 1140, 1145, 1149, 1142, 1147, 1150, 1141, 1146, 1143, 1148, 1151};

/// value + 0.5 cut toward zero.
int rounded(double value)
{
    // Halves go up for positive input: 12.4 + 0.5 is cut to 12, and 12.5 + 0.5 gives 13. The
    // result must fit an int, as converting a larger double is undefined in C++.
    return static_cast<int>(value + 0.5);
}

/// The same kept as a double, so that a value beyond the range of int compares as it is.
double roundedValue(double value)
{
    return std::trunc(value + 0.5);
}

QString q(const std::string& s)
{
    return QString::fromStdString(s);
}

} // namespace

// Builds the controls, loads both lists, fills the boxes and shows the condition of the first
// pair. What initialIndex refers to depends on the mode: an entry of m_tools when the tool is
// fixed, an entry of m_materials when the material is fixed, and nothing otherwise.
CTAVDBCondition::CTAVDBCondition(CCarvonaDoc* doc, int mode, int initialIndex, QWidget* parent) :
    QDialog(parent), m_nInitialIndex(initialIndex), m_nMode(mode), m_pDoc(doc)
{
    // Held for the whole life of the dialog; the destructor makes the matching call.
    DisableDropOpen();
    build();
    CTAVdbCuttingDB* db = CToolSpecEditor::Database();
    if (db != nullptr) {
        m_nMaterials = db->EnumMaterialInfo(m_materials);
        m_nTools = db->EnumToolInfo(m_tools);
    }
    // Needs the controls that build() created under these ids, and must come before fillBoxes(),
    // which adds its entries through the pairs.
    m_materialPair.Init(this, kMaterial, kMaterialText);
    m_toolPair.Init(this, kTool, kToolText);
    fillBoxes();
    // Taken from the lists as fillBoxes() left them. The change handlers return early when either
    // box is empty, so this decides below between a lookup and a blank display.
    const bool haveBoth = m_nShownTools > 0 && m_nShownMaterials > 0;
    if (m_nMode == kModeToolFixed) {
        // m_nInitialPos is a position in the filtered box, not the index the caller passed in;
        // fillBoxes() translates one to the other.
        m_toolPair.SetCurSel(m_nInitialPos);
        m_materialPair.SetCurSel(m_nShownMaterials > 0 ? 0 : -1);
        m_toolPair.SetEditable(false);
        m_materialPair.SetEditable(true);
    } else {
        m_toolPair.SetCurSel(m_nShownTools > 0 ? 0 : -1);
        m_materialPair.SetCurSel(m_nMode == kModeMaterialFixed ? m_nInitialPos : (m_nShownMaterials > 0 ? 0 : -1));
        m_toolPair.SetEditable(true);
        m_materialPair.SetEditable(m_nMode != kModeMaterialFixed);
        // Narrows the tools to those that suit the selected material. With neither side fixed,
        // OnToolChanged() then narrows the materials to the tool that is left selected.
        OnMaterialChanged();
    }
    if (m_nMode != kModeMaterialFixed)
        OnToolChanged();
    writeSummary();
    if (haveBoth)
        lookUpAndShow();
    else
        blank();
    // Must precede setLockReason(), which gives its tooltip only to fields that are read-only at
    // that moment.
    setFieldsWritable(false);
    // A dash in the roughing feed is the mark left by blank(), so it tells a missing condition
    // from one that is merely locked. The state of the edit button, set by show(), then separates
    // editable pairs from built-in ones.
    setLockReason(field(kFeedRough)->text() == QLatin1String("-")       ? kReasonNone
                  : gui::control<QPushButton>(this, kEdit)->isEnabled() ? kReasonViewing
                                                                        : kReasonBuiltIn);
    // Reset and register work only while editing; OnEdit() turns them on and OnRegister() turns
    // them off again.
    gui::control<QPushButton>(this, kReset)->setEnabled(false);
    gui::control<QPushButton>(this, kRegister)->setEnabled(false);
    const QString unit = q(UserLengthFormat().unitText());
    // Only the length rows follow the user's unit, replacing the mm written by build(). Feed
    // labels keep mm/min.
    for (int id : {1347, 1348, 1349, 1352})
        gui::control<QLabel>(this, id)->setText(unit);
    gui::control<QComboBox>(this, kMaterial)->setFocus();
    applyLayout();
}

CTAVDBCondition::~CTAVDBCondition()
{
    EnableDropOpen();
}

// Creates every control and tags it with its id. The rest of the class finds controls by id, so
// this has to run before any other method that touches them.
void CTAVDBCondition::build()
{
    setWindowTitle("切削条件の修正");
    auto* layout = new QVBoxLayout(this);
    auto* top = new QGridLayout;
    layout->addLayout(top);
    const auto addLabel = [this](QGridLayout* grid, const char* text, int id, int row, int column) {
        auto* label = new QLabel(QString::fromUtf8(text), this);
        if (id != 0)
            gui::setControlId(label, id);
        grid->addWidget(label, row, column);
        return label;
    };
    addLabel(top, "材料（&W）:", 1258, 0, 0);
    addLabel(top, "ツール（&T）:", 1233, 1, 0);
    // The box and its text label share one grid cell; the constructor later hands both ids to the
    // same pair object.
    for (const auto& [box, text, row] : {std::tuple{kMaterial, kMaterialText, 0}, std::tuple{kTool, kToolText, 1}}) {
        auto* combo = new QComboBox(this);
        gui::setControlId(combo, box);
        top->addWidget(combo, row, 1);
        auto* label = new QLabel(this);
        gui::setControlId(label, text);
        top->addWidget(label, row, 1);
    }
    auto* summary = new QPlainTextEdit(this);
    gui::setControlId(summary, kSummary);
    summary->setReadOnly(true);
    summary->setMaximumHeight(48);
    top->addWidget(summary, 2, 0, 1, 2);
    auto* lock = new QLabel(this);
    gui::setControlId(lock, kLock);
    lock->setPixmap(LockPicture(true));
    top->addWidget(lock, 0, 2);
    auto* reason = new QLabel(this);
    gui::setControlId(reason, kLockReason);
    reason->setWordWrap(true);
    reason->setMinimumWidth(260);
    top->addWidget(reason, 0, 3, 2, 1);
    auto* edit = new QPushButton("編集", this);
    gui::setControlId(edit, kEdit);
    top->addWidget(edit, 1, 2);

    auto* group = new QGroupBox("切削条件", this);
    gui::setControlId(group, 1273);
    layout->addWidget(group);
    auto* grid = new QGridLayout(group);
    addLabel(grid, "荒削り", 1274, 0, 2);
    addLabel(grid, "仕上げ", 1275, 0, 3);
    addLabel(grid, "穴あけ", 1289, 0, 5);
    // One grid line. A zero id means that the row has no control in that place: the dwell row has
    // only a drill field, while the spacing and allowance rows have none.
    struct Row {
        int picture;
        const char* caption;
        int labelId;
        int rough;
        int finish;
        int unit;
        int drill;
        int drillUnit;
        const char* unitText;
    };
    const Row rows[] = {
        {1283, "切削速度（&F）:", 1276, kFeedRough, kFeedFinish, 1350, kFeedDrill, 1351, "mm/min"},
        {1284, "スピンドル（&S）:", 1277, kRevRough, kRevFinish, 1392, kRevDrill, 1393, "rpm"},
        {1285, "切り込み量（&C）:", 1278, kDownRough, kDownFinish, 1347, kDownDrill, 1352, "mm"},
        {1286, "パス間隔（&P）:", 1279, kOverRough, kOverFinish, 1348, 0, 0, "mm"},
        {1122, "仕上げ代（&M）:", 1280, kAllowRough, kAllowFinish, 1349, 0, 0, "mm"},
        {1290, "穴底に停留（&D）:", 1295, 0, 0, 0, kDwell, 1353, "sec"},
    };
    int r = 1;
    for (const Row& row : rows) {
        addLabel(grid, "", row.picture, r, 0);
        addLabel(grid, row.caption, row.labelId, r, 1);
        for (const auto& [id, column] : {std::pair{row.rough, 2}, std::pair{row.finish, 3}, std::pair{row.drill, 5}}) {
            if (id == 0)
                continue;
            auto* e = new QLineEdit(this);
            gui::setControlId(e, id);
            e->setMaxLength(kFieldChars);
            e->setAlignment(Qt::AlignRight);
            grid->addWidget(e, r, column);
            // The test looks at the row's milling unit label rather than the field, so the
            // drilling depth, which sits in the row with label 1347, is filtered like the two
            // milling depths. Dwell gets 0 places; feeds and speeds get 2.
            const int places = id == kDwell ? 0 : (row.unit == 1347 || row.unit == 1348 || row.unit == 1349) ? -1 : 2;
            // The pointer and the number of places are captured by value, because both locals are
            // gone by the time the user types.
            connect(e, &QLineEdit::textChanged, this, [e, places] { (void)FilterNumericEdit(e, 0, places); });
        }
        if (row.unit != 0)
            addLabel(grid, row.unitText, row.unit, r, 4);
        if (row.drillUnit != 0)
            addLabel(grid, row.unitText, row.drillUnit, r, 6);
        ++r;
    }
    // After six rows r is 7, so these labels land below the last one. They have to exist even
    // though they are empty, since applyLayout() looks up their ids.
    addLabel(grid, "", 1293, r, 2);
    addLabel(grid, "", 1294, r, 3);
    addLabel(grid, "", 1296, r, 5);

    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    auto* reset = new QPushButton("初期値に戻す", this);
    gui::setControlId(reset, kReset);
    auto* registerButton = new QPushButton("登録", this);
    gui::setControlId(registerButton, kRegister);
    registerButton->setDefault(true);
    auto* close = new QPushButton("閉じる", this);
    gui::setControlId(close, kClose);
    buttons->addWidget(reset);
    buttons->addStretch(1);
    buttons->addWidget(registerButton);
    buttons->addWidget(close);

    // QComboBox emits activated only for a choice made by the user. The handlers can therefore
    // refill and reselect the boxes without calling each other in a loop.
    connect(gui::control<QComboBox>(this, kMaterial), &QComboBox::activated, this, [this] { OnMaterialChanged(); });
    connect(gui::control<QComboBox>(this, kTool), &QComboBox::activated, this, [this] { OnToolChanged(); });
    connect(edit, &QPushButton::clicked, this, [this] { OnEdit(); });
    connect(reset, &QPushButton::clicked, this, [this] { OnReset(); });
    connect(registerButton, &QPushButton::clicked, this, [this] { (void)OnRegister(); });
    connect(close, &QPushButton::clicked, this, [this] { reject(); });
}

QLineEdit* CTAVDBCondition::field(int id) const
{
    return gui::control<QLineEdit>(this, id);
}

// Takes millimetres and writes them in the user's length unit and number style.
void CTAVDBCondition::setLength(int id, double mm)
{
    const LengthFormat format = UserLengthFormat();
    field(id)->setText(q(format.localise(format.format(mm, /*convert=*/true))));
}

// ---- Boxes ----

void CTAVDBCondition::fillBoxes()
{
    // Without settings the limit is 0.0 and the level 0, so tools with a positive diameter and
    // materials above level 0 are left out.
    const CUserSettings* settings = CToolSpecEditor::Settings();
    const double limit = settings != nullptr ? settings->machine.GetToolLimit() : 0.0;
    const std::int32_t level = settings != nullptr ? settings->machine.machine_level : 0;
    m_toolPair.ResetContent();
    m_toolMap.clear();
    for (int i = 0; i < m_nTools; ++i) {
        const TAVdbToolInfo& tool = m_tools[static_cast<std::size_t>(i)];
        if (tool.m_lfDiameter > limit)
            continue;
        // Has to come before the push_back, while the map's size is still the position this tool
        // will get. If tool 1 of 0, 1, 2 is too wide, tool 2 finds a size of 1 and becomes
        // position 1.
        if (m_nMode == kModeToolFixed && i == m_nInitialIndex)
            m_nInitialPos = static_cast<int>(m_toolMap.size());
        m_toolMap.push_back(i);
        m_toolPair.AddString(q(tool.m_strName));
    }
    m_nShownTools = static_cast<int>(m_toolMap.size());
    m_materialPair.ResetContent();
    m_materialMap.clear();
    for (int i = 0; i < m_nMaterials; ++i) {
        const CTAVdbMaterial& material = m_materials[static_cast<std::size_t>(i)];
        if (material.m_nLevel > level)
            continue;
        if (m_nMode == kModeMaterialFixed && i == m_nInitialIndex)
            m_nInitialPos = static_cast<int>(m_materialMap.size());
        m_materialMap.push_back(i);
        m_materialPair.AddString(q(material.m_strName));
    }
    m_nShownMaterials = static_cast<int>(m_materialMap.size());
}

// Translates the box position into an index of m_tools, or -1 when nothing is selected. Callers
// must test for -1 before indexing; the box position itself is never an index into m_tools.
int CTAVDBCondition::SelectedTool() const
{
    const int pos = m_toolPair.GetCurSel();
    return pos >= 0 && pos < m_nShownTools ? m_toolMap[static_cast<std::size_t>(pos)] : -1;
}

int CTAVDBCondition::SelectedMaterial() const
{
    const int pos = m_materialPair.GetCurSel();
    return pos >= 0 && pos < m_nShownMaterials ? m_materialMap[static_cast<std::size_t>(pos)] : -1;
}

// Rebuilds the tool box for a material, or for the machine limit alone when material is null. The
// selected tool is kept if it still qualifies; otherwise the first one is selected, or none if the
// list is empty.
void CTAVDBCondition::refillTools(const CTAVdbMaterial* material)
{
    const CUserSettings* settings = CToolSpecEditor::Settings();
    const double limit = settings != nullptr ? settings->machine.GetToolLimit() : 0.0;
    // Read before the box and the map are cleared, because SelectedTool() depends on both.
    const int previous = SelectedTool();
    const platform::Guid previousGuid =
        previous >= 0 ? m_tools[static_cast<std::size_t>(previous)].m_uuid : platform::Guid();
    m_toolPair.ResetContent();
    m_toolMap.clear();
    int again = 0;
    for (int i = 0; i < m_nTools; ++i) {
        const TAVdbToolInfo& tool = m_tools[static_cast<std::size_t>(i)];
        // A tool suits a material when its level is at least the material's: a level 2 material
        // drops level 1 tools and keeps those of level 2 and 3.
        if (tool.m_lfDiameter > limit || (material != nullptr && tool.m_nLevel < material->m_nLevel))
            continue;
        if (previous >= 0 && tool.m_uuid == previousGuid)
            again = static_cast<int>(m_toolMap.size());
        m_toolMap.push_back(i);
        m_toolPair.AddString(q(tool.m_strName));
    }
    m_nShownTools = static_cast<int>(m_toolMap.size());
    m_toolPair.SetCurSel(m_nShownTools > 0 ? again : -1);
}

// Mirror of refillTools() with the level test turned round: a material must not exceed the level
// of the machine, nor that of the tool when one is given.
void CTAVDBCondition::refillMaterials(const TAVdbToolInfo* tool)
{
    const CUserSettings* settings = CToolSpecEditor::Settings();
    const std::int32_t level = settings != nullptr ? settings->machine.machine_level : 0;
    const int previous = SelectedMaterial();
    const platform::Guid previousGuid =
        previous >= 0 ? m_materials[static_cast<std::size_t>(previous)].m_uuid : platform::Guid();
    m_materialPair.ResetContent();
    m_materialMap.clear();
    int again = 0;
    for (int i = 0; i < m_nMaterials; ++i) {
        const CTAVdbMaterial& material = m_materials[static_cast<std::size_t>(i)];
        if (material.m_nLevel > level || (tool != nullptr && material.m_nLevel > tool->m_nLevel))
            continue;
        if (previous >= 0 && material.m_uuid == previousGuid)
            again = static_cast<int>(m_materialMap.size());
        m_materialMap.push_back(i);
        m_materialPair.AddString(q(material.m_strName));
    }
    m_nShownMaterials = static_cast<int>(m_materialMap.size());
    m_materialPair.SetCurSel(m_nShownMaterials > 0 ? again : -1);
}

// Leaves everything as it is when either box has no selection. A fixed tool is never refiltered,
// so in that mode only the condition is looked up again.
void CTAVDBCondition::OnMaterialChanged()
{
    const int material = SelectedMaterial();
    if (material < 0 || SelectedTool() < 0)
        return;
    const int toolBefore = SelectedTool();
    if (m_nMode != kModeToolFixed)
        refillTools(&m_materials[static_cast<std::size_t>(material)]);
    lookUpAndShow();
    // Compares indexes of m_tools, not box positions: tool 5 may move from position 3 to 1 and
    // still count as unchanged. The summary and the visible columns depend on the tool alone, so
    // they are redone only if it was replaced.
    if (SelectedTool() != toolBefore) {
        writeSummary();
        applyLayout();
    }
}

// Counterpart of OnMaterialChanged(). The tool is what changed here, so summary and layout are
// always redrawn, after the refill and lookup.
void CTAVDBCondition::OnToolChanged()
{
    const int tool = SelectedTool();
    if (tool < 0 || SelectedMaterial() < 0)
        return;
    if (m_nMode != kModeMaterialFixed)
        refillMaterials(&m_tools[static_cast<std::size_t>(tool)]);
    lookUpAndShow();
    writeSummary();
    applyLayout();
}

// ---- Showing ----

void CTAVDBCondition::lookUpAndShow()
{
    const int tool = SelectedTool();
    const int material = SelectedMaterial();
    CTAVdbCuttingDB* db = CToolSpecEditor::Database();
    CTAVdbCondition condition;
    // The order of the tests matters: the indexes are used for the key only after both are known
    // not to be -1. The key is the tool's Guid followed by the material's.
    if (tool < 0 || material < 0 || db == nullptr ||
        !db->LookupCondition(CTAVdbConditionKey(m_tools[static_cast<std::size_t>(tool)].m_uuid,
                                                m_materials[static_cast<std::size_t>(material)].m_uuid),
                             condition)) {
        blank();
        return;
    }
    show(condition);
}

// Fills all three columns, including those hidden for the current tool, because OnRegister() reads
// every field back. Sets 0, 1 and 2 are roughing, finishing and drilling. Nothing is stored here,
// so OnReset() can use it for a proposal.
void CTAVDBCondition::show(const CTAVdbCondition& condition)
{
    const LengthFormat format = UserLengthFormat();
    const auto fixed2 = [&](double v) { return q(format.localise(platform::formatC("%.2lf", v))); };
    const Value* sets = condition.m_aValue;
    const int feeds[] = {kFeedRough, kFeedFinish, kFeedDrill};
    const int revs[] = {kRevRough, kRevFinish, kRevDrill};
    const int downs[] = {kDownRough, kDownFinish, kDownDrill};
    for (int p = 0; p < CTAVdbCondition::kProcessCount; ++p) {
        field(feeds[p])->setText(fixed2(sets[p].m_lfFeed));
        field(revs[p])->setText(QString::number(sets[p].m_nRev));
        setLength(downs[p], sets[p].m_lfStepDown);
    }
    // Spacing and allowance exist for the two milling sets only, and dwell for the drilling set
    // only.
    setLength(kOverRough, sets[0].m_lfStepOver);
    setLength(kOverFinish, sets[1].m_lfStepOver);
    setLength(kAllowRough, sets[0].m_lfAllowance);
    setLength(kAllowFinish, sets[1].m_lfAllowance);
    field(kDwell)->setText(QString::number(sets[2].m_nStayatHoleBottom));
    const int tool = SelectedTool();
    const int material = SelectedMaterial();
    // One user-defined side is enough: a built-in material with a user's own tool can be edited,
    // while two built-in entries stay locked.
    const bool editable = (tool >= 0 && m_tools[static_cast<std::size_t>(tool)].m_nUserDef != 0) ||
                          (material >= 0 && m_materials[static_cast<std::size_t>(material)].m_nUserDef != 0);
    gui::control<QLabel>(this, kLock)->setPixmap(LockPicture(!editable));
    gui::control<QLabel>(this, kLock)->setProperty("locked", !editable);
    gui::control<QPushButton>(this, kEdit)->setEnabled(editable);
    // During editing the fields are writable and the editing hint stays, for instance when
    // OnReset() shows the initial values.
    if (field(kFeedRough)->isReadOnly())
        setLockReason(editable ? kReasonViewing : kReasonBuiltIn);
}

// The constructor recognises a missing condition by the dash written here. Disabling the edit
// button also keeps register out of reach, since only OnEdit() enables that.
void CTAVDBCondition::blank()
{
    for (int id : kAllFields)
        field(id)->setText("-");
    gui::control<QLabel>(this, kLock)->setPixmap(LockPicture(true));
    gui::control<QLabel>(this, kLock)->setProperty("locked", true);
    gui::control<QPushButton>(this, kEdit)->setEnabled(false);
    setLockReason(kReasonNone);
}

void CTAVDBCondition::writeSummary()
{
    const int tool = SelectedTool();
    auto* summary = gui::control<QPlainTextEdit>(this, kSummary);
    if (tool < 0) {
        summary->setPlainText({});
        return;
    }
    const TAVdbToolInfo& t = m_tools[static_cast<std::size_t>(tool)];
    std::string type;
    (void)GetToolTypeText(t.m_nType, type);
    const LengthFormat format = UserLengthFormat();
    // The temporary strings behind these c_str() pointers live until the end of the full
    // expression, so they are valid throughout the formatC call. Splitting the call up would need
    // named strings.
    const std::string text = platform::formatC(
        "%s%s\r\n%s%s%s", LoadString(kIdsToolType).c_str(), type.c_str(), LoadString(kIdsDiameter).c_str(),
        format.localise(format.format(t.m_lfDiameter, true)).c_str(), (" " + format.unitText()).c_str());
    summary->setPlainText(q(text));
}

// False without a selected tool, so an empty dialog shows the milling columns.
bool CTAVDBCondition::isDrill() const
{
    const int tool = SelectedTool();
    return tool >= 0 && m_tools[static_cast<std::size_t>(tool)].m_nType == CTAVdbTool::kDrill;
}

// Only changes visibility; hidden fields keep their text.
void CTAVDBCondition::applyLayout()
{
    const bool drill = isDrill();
    for (int id : kDrillingOnly)
        gui::control<QWidget>(this, id)->setVisible(drill);
    for (int id : kMillingOnly)
        gui::control<QWidget>(this, id)->setVisible(!drill);
}

void CTAVDBCondition::setFieldsWritable(bool writable)
{
    for (int id : kAllFields)
        gui::setFieldWritable(*field(id), writable);
}

// Call it after setFieldsWritable(): the tooltip is decided by each field's read-only state at
// this moment, and writable fields get an empty one.
void CTAVDBCondition::setLockReason(const char* text)
{
    const QString reason = QString::fromUtf8(text);
    gui::control<QLabel>(this, kLockReason)->setText(reason);
    gui::control<QLabel>(this, kLock)->setToolTip(reason);
    for (int id : kAllFields)
        field(id)->setToolTip(field(id)->isReadOnly() ? reason : QString());
}

void CTAVDBCondition::unlockByMode()
{
    m_toolPair.SetEditable(m_nMode != kModeToolFixed);
    m_materialPair.SetEditable(m_nMode != kModeMaterialFixed);
}

// ---- Editing ----

void CTAVDBCondition::OnEdit()
{
    gui::control<QPushButton>(this, kReset)->setEnabled(true);
    gui::control<QPushButton>(this, kRegister)->setEnabled(true);
    gui::control<QPushButton>(this, kEdit)->setEnabled(false);
    // Both boxes are locked while editing because OnRegister() builds its key from the current
    // selection. Changing it midway would store the values under another pair.
    m_toolPair.SetEditable(false);
    m_materialPair.SetEditable(false);
    setFieldsWritable(true);
    setLockReason(kReasonEditing);
}

// Computes the starting values for the selected pair, clamps them for the tool and displays them.
// The database stays untouched until the user registers.
void CTAVDBCondition::OnReset()
{
    const int tool = SelectedTool();
    const int material = SelectedMaterial();
    CTAVdbCuttingDB* db = CToolSpecEditor::Database();
    const CUserSettings* settings = CToolSpecEditor::Settings();
    if (tool < 0 || material < 0 || db == nullptr)
        return;
    CTAVdbCondition initial = ComputeInitialCondition(m_tools, m_materials, tool, material, *db,
                                                      settings != nullptr ? settings->machine.machine_id : 0);
    ClampInitialCondition(initial, m_tools[static_cast<std::size_t>(tool)]);
    show(initial);
}

// Checks a field that is not a length. On failure it moves the focus there, reports the range and
// returns false.
bool CTAVDBCondition::checkWhole(int id, double low, double high, int unitKind)
{
    // Carries over only the user's decimal mark, not the length unit, so that a feed or speed is
    // not converted as if it were a length.
    const LengthFormat plain{0, UserLengthFormat().decimalMark};
    const double value = roundedValue(plain.parse(field(id)->text().toStdString(), false));
    // Entry and limits are compared as whole numbers. With a maximum of 3600, an entry of 3600.4
    // becomes 3600 and passes, while 3600.5 becomes 3601 and is refused.
    if (value >= std::trunc(low) && value <= std::trunc(high))
        return true;
    field(id)->setFocus();
    (void)ShowRangeError(1, low, high, false, false, std::string(), unitKind);
    return false;
}

bool CTAVDBCondition::checkLength(int id, double low, double high, double limitMm)
{
    const LengthFormat format = UserLengthFormat();
    const std::string text = field(id)->text().toStdString();
    // Parsed without rounding, so the check sees the exact entry; OnRegister() parses with
    // rounding when it stores the value.
    const double x = format.parse(text, /*round=*/false);
    if (x >= low && x <= high)
        return true;
    // The upper limit typed as it is shown passes too.
    const std::string shownLimit =
        format.localise(format.isInch() ? platform::formatC("%.4lf", (limitMm + kLengthSlackMm) / kMmPerInch)
                                        : platform::formatC("%.2lf", limitMm));
    // Display rounding can lift the limit above itself. For a 20 mm blade in inches, 20.002 / 25.4
    // is written 0.7875, which stands for 20.0025 mm and fails the numeric test. In millimetres,
    // 12.346 is shown as 12.35, above 12.348. The text comparison lets both through.
    if (QString::fromStdString(text).compare(q(shownLimit), Qt::CaseInsensitive) == 0)
        return true;
    field(id)->setFocus();
    (void)ShowRangeError(1, low, high, false, false, std::string(), kUnitLength);
    return false;
}

// Checks only the fields of the current tool kind and stops at the first bad one, so the user sees
// one message at a time. Without a tool or settings there are no limits to check against, and it
// returns false.
bool CTAVDBCondition::validate()
{
    const int tool = SelectedTool();
    const CUserSettings* settings = CToolSpecEditor::Settings();
    if (tool < 0 || settings == nullptr)
        return false;
    const TAVdbToolInfo& t = m_tools[static_cast<std::size_t>(tool)];
    const CMachineConfig& machine = settings->machine;
    const bool drill = isDrill();
    const auto ids = [drill](std::initializer_list<int> milling, int drilling) {
        return drill ? std::vector<int>{drilling} : std::vector<int>(milling);
    };
    for (int id : ids({kFeedRough, kFeedFinish}, kFeedDrill)) {
        if (!checkWhole(id, machine.min_feed, machine.max_feed, kUnitFeed))
            return false;
    }
    for (int id : ids({kRevRough, kRevFinish}, kRevDrill)) {
        if (!checkWhole(id, machine.spindle_min_speed, machine.spindle_max_speed, kUnitSpindle))
            return false;
    }
    // The blade length caps both the cutting depth and the allowance; the path spacing is capped
    // by the tool diameter.
    const double blade = t.m_lfBladeLength;
    for (int id : ids({kDownRough, kDownFinish}, kDownDrill)) {
        if (!checkLength(id, kMinStepMm, blade + kLengthSlackMm, blade))
            return false;
    }
    if (!drill) {
        for (int id : {kAllowRough, kAllowFinish}) {
            if (!checkLength(id, 0.0, blade + kLengthSlackMm, blade))
                return false;
        }
        for (int id : {kOverRough, kOverFinish}) {
            if (!checkLength(id, kMinStepMm, t.m_lfDiameter + kLengthSlackMm, t.m_lfDiameter))
                return false;
        }
        return true;
    }
    return checkWhole(kDwell, 0.0, kMaxDwellSec, kUnitSeconds);
}

// Validates, ends editing, stores the condition and brings the open job into line. If validation
// fails, the dialog stays in editing mode with nothing stored.
bool CTAVDBCondition::OnRegister()
{
    if (!validate())
        return false;
    gui::control<QPushButton>(this, kEdit)->setEnabled(true);
    gui::control<QPushButton>(this, kRegister)->setEnabled(false);
    gui::control<QPushButton>(this, kReset)->setEnabled(false);
    setFieldsWritable(false);
    setLockReason(kReasonViewing);
    unlockByMode();

    const LengthFormat format = UserLengthFormat();
    const LengthFormat plain{0, format.decimalMark};
    const auto number = [&](int id) { return plain.parse(field(id)->text().toStdString(), false); };
    // Writes the rounded number back, so the field shows what is stored. Speeds and dwell go
    // through here; feeds are stored with their decimals.
    const auto whole = [&](int id) {
        const int value = rounded(number(id));
        field(id)->setText(QString::number(value));
        return value;
    };
    const auto length = [&](int id) { return format.parse(field(id)->text().toStdString(), /*round=*/true); };
    CTAVdbCondition condition;
    // Both indexes are valid when the register button leads here: it is enabled by OnEdit(), whose
    // button show() enables only after a lookup with both sides selected.
    condition.m_aKey = CTAVdbConditionKey(m_tools[static_cast<std::size_t>(SelectedTool())].m_uuid,
                                          m_materials[static_cast<std::size_t>(SelectedMaterial())].m_uuid);
    Value* sets = condition.m_aValue;
    sets[0].m_lfFeed = number(kFeedRough);
    sets[1].m_lfFeed = number(kFeedFinish);
    sets[2].m_lfFeed = number(kFeedDrill);
    sets[0].m_nRev = whole(kRevRough);
    sets[1].m_nRev = whole(kRevFinish);
    sets[2].m_nRev = whole(kRevDrill);
    sets[0].m_lfStepDown = length(kDownRough);
    sets[1].m_lfStepDown = length(kDownFinish);
    sets[2].m_lfStepDown = length(kDownDrill);
    sets[0].m_lfStepOver = length(kOverRough);
    sets[1].m_lfStepOver = length(kOverFinish);
    sets[0].m_lfAllowance = length(kAllowRough);
    sets[1].m_lfAllowance = length(kAllowFinish);
    sets[2].m_nStayatHoleBottom = whole(kDwell);

    CTAVdbCuttingDB* db = CToolSpecEditor::Database();
    CUserSettings* settings = CToolSpecEditor::Settings();
    if (db != nullptr) {
        (void)db->ReplaceCondition(condition.m_aKey, condition);
        if (settings != nullptr)
            (void)ReportSaveFailure(SaveUserCuttingDB(*db, settings->machine, 0));
    }
    // Comes after ReplaceCondition() because applyToJob() receives only the key; the new values
    // reach the processes through the database. The message appears only if at least one process
    // was changed.
    if (applyToJob(condition.m_aKey) > 0) {
        (void)BusyMessageBox(kIdsPathsChanged);
        m_bProcessesChanged = true;
    }
    return true;
}

// Updates the job's processes that use this tool and material, and returns how many there were.
// Without a document, job, project or process it returns 0.
int CTAVDBCondition::applyToJob(const CTAVdbConditionKey& key)
{
    TAVFile* job = m_pDoc != nullptr ? m_pDoc->GetTAVFile() : nullptr;
    TAVProject* project = job != nullptr ? job->GetTAVProject() : nullptr;
    if (project == nullptr || project->GetProcessNumber() == 0)
        return 0;
    CProcessBuilder builder(m_pDoc);
    (void)builder.SelectTools();
    // A job has one cutting material for all its processes. Without milling data an empty Guid
    // takes its place in the comparison.
    const platform::Guid material =
        job->GetMilling() != nullptr ? job->GetMilling()->GetCuttingMaterial() : platform::Guid();
    int changed = 0;
    for (std::int32_t i = 0; i < project->GetProcessNumber(); ++i) {
        TAVProcess* process = project->GetProcess(i);
        if (material != key.m_uuidMaterial || process->GetToolID() != key.m_uuidTool)
            continue;
        (void)builder.ApplyDbCondition(process);
        // The stored path was made with the earlier condition, so it is dropped once the new one
        // has been applied.
        process->ClearCLPath();
        ++changed;
    }
    return changed;
}
