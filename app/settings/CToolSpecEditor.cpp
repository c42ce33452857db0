// The shared tool list and tool form.
#include "app/settings/CToolSpecEditor.h"

#include "app/controls/NumericEdit.h"
#include "app/gui/ControlMap.h"
#include "app/gui/ReadOnlyField.h"
#include "app/document/BusyMessageBox.h"
#include "app/settings/RangeError.h"
#include "app/document/CUserSettings.h"
#include "app/resources/DbEditorPictures.h"
#include "app/settings/EmptyClickKeepsRow.h"
#include "app/document/SettingsHost.h"
#include "app/settings/ToolFormRules.h"
#include "app/document/AppRoutines.h"
#include "app/resources/StringTable.h"
#include "app/document/Units.h"
#include "conddb/CTAVdbCuttingDB.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

constexpr int kIdsNewTool = 42966;
constexpr int kIdsCopyPrefix = 42907;
constexpr int kIdsEnterToolName = 43036;
constexpr int kIdsToolNameUsed = 43001;
// The limit covers the five number fields listed in kNumberFields; the name field keeps the length
// Qt gives it.
constexpr int kFieldChars = 10;
// Types are numbered 0 to 4 and tool materials 0 and 1. The boxes are filled in that order, so a
// box index is also the number stored in a tool.
constexpr int kTypeCount = 5;
constexpr int kToolMaterialCount = 2;
// The default lengths are in millimetres and reach the form through setLength, which converts them
// to the user's unit. The tip angle is a ready text because angles are not converted.
constexpr double kDefaultDiameterMm = 6.0;
constexpr double kDefaultBladeMm = 25.0;
constexpr double kDefaultCornerMm = 0.5;
constexpr double kDefaultTipWidthMm = 0.2;
constexpr const char* kDefaultTipAngle = "30.00";
/// Level of a tool made by New.
constexpr std::int32_t kNewToolLevel = 200;

constexpr int kNumberFields[] = {CToolSpecEditor::kDiameter, CToolSpecEditor::kBladeLength,
                                 CToolSpecEditor::kCornerRadius, CToolSpecEditor::kTipWidth,
                                 CToolSpecEditor::kTipAngle};

// Tool names and resource texts are taken as UTF-8, which matches the toStdString calls that read
// the fields back.
QString text(const std::string& s)
{
    return QString::fromStdString(s);
}

} // namespace

CToolSpecEditor::CToolSpecEditor(Host host, QWidget* parent) : QWidget(parent), m_host(host)
{
    // The form must be built first: the connection below needs m_pList, which buildForm creates.
    buildForm();
    if (m_host == Host::WizardPage) {
        // On the My Tools list the sign follows the tick: a tool not ticked is none of the user's.
        connect(m_pList, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
            // Setting an icon changes the item and would emit itemChanged again, calling this
            // handler from within itself, so the list is silenced for the change.
            const QSignalBlocker quiet(m_pList);
            item->setIcon(myToolIcon(*item));
        });
    }
}

QIcon CToolSpecEditor::myToolIcon(const QListWidgetItem& item)
{
    return RowIcon(item.checkState() == Qt::Checked ? 0 : 1);
}

CToolSpecEditor::~CToolSpecEditor() = default;

void CToolSpecEditor::buildForm()
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pList = new QListWidget(this);
    gui::setControlId(m_pList, kList);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setIconSize(QSize(18, 16));
    m_pList->setMinimumWidth(200);
    // The row is read from m_nCurrent at the time of the call, not now. This class itself only
    // resets m_nCurrent to -1, so the host has to store the current row there when the selection
    // moves.
    new EmptyClickKeepsRow(m_pList, [this] { return m_nCurrent; });
    layout->addWidget(m_pList, 1);

    auto* group = new QGroupBox("ツール仕様", this);
    gui::setControlId(group, kGroup);
    layout->addWidget(group, 2);
    auto* grid = new QGridLayout(group);
    // Adds a caption to the grid. Id 0 means that nothing looks the label up later, so it gets no
    // control id.
    const auto label = [&](const char* caption, int id, int row, int column) {
        auto* l = new QLabel(QString::fromUtf8(caption), group);
        if (id != 0)
            gui::setControlId(l, id);
        grid->addWidget(l, row, column);
        return l;
    };
    // Each field starts read-only; ApplyTypeRules and the Prepare methods open the ones that may
    // be typed in.
    const auto lineEdit = [&](int id, int row, int column) {
        auto* e = new QLineEdit(group);
        gui::setControlId(e, id);
        gui::setFieldWritable(*e, false);
        grid->addWidget(e, row, column);
        return e;
    };
    label("ツール名(&N):", 0, 0, 0);
    auto* name = lineEdit(kName, 0, 1);
    // The field already sits in one cell from lineEdit; adding it again moves it to a span of
    // three columns.
    grid->addWidget(name, 0, 1, 1, 3);
    m_pPicture = new QLabel(group);
    gui::setControlId(m_pPicture, kPicture);
    m_pPicture->setPixmap(ToolTypePicture(0));
    grid->addWidget(m_pPicture, 1, 4, 6, 1);
    label(m_host == Host::ToolDialog ? "ツールタイプ :" : "ツールタイプ:", 0, 1, 0);
    auto* type = new QComboBox(group);
    gui::setControlId(type, kType);
    grid->addWidget(type, 1, 1, 1, 2);
    // The label shares the grid cell of the box. InitForm joins the two by their ids in
    // m_typePair, and SetEditable then switches between choosing and viewing. The material row is
    // built the same way.
    auto* typeText = new QLabel(group);
    gui::setControlId(typeText, kTypeText);
    grid->addWidget(typeText, 1, 1, 1, 2);
    label("材質:", 0, 2, 0);
    auto* material = new QComboBox(group);
    gui::setControlId(material, kMaterial);
    grid->addWidget(material, 2, 1, 1, 2);
    auto* materialText = new QLabel(group);
    gui::setControlId(materialText, kMaterialText);
    grid->addWidget(materialText, 2, 1, 1, 2);
    struct Field {
        const char* caption;
        int labelId;
        int id;
        int unitId;
    };
    // The units written here are only a start: InitForm replaces the four length units with the
    // user's unit, while the angle stays in degrees.
    const Field fields[] = {{"刃径[d]:", 0, kDiameter, kDiameterUnit},
                            {"刃長[l]:", 0, kBladeLength, kBladeUnit},
                            {"コーナー半径[r]:", kCornerLabel, kCornerRadius, kCornerUnit},
                            {"刃先幅[w]:", kTipWidthLabel, kTipWidth, kTipWidthUnit},
                            {"刃先角度[a]:", kTipAngleLabel, kTipAngle, kTipAngleUnit}};
    int row = 3;
    for (const Field& field : fields) {
        label(field.caption, field.labelId, row, 0);
        QLineEdit* e = lineEdit(field.id, row, 1);
        e->setAlignment(Qt::AlignRight);
        label(field.id == kTipAngle ? "度" : "mm", field.unitId, row, 2);
        ++row;
    }
    auto* buttons = new QHBoxLayout;
    const std::pair<int, const char*> buttonTexts[] = {
        {kRegister, "登録"}, {kNew, "新規作成"}, {kCopy, "コピー"}, {kDelete, "削除"}};
    for (const auto& [id, caption] : buttonTexts) {
        auto* b = new QPushButton(QString::fromUtf8(caption), group);
        gui::setControlId(b, id);
        buttons->addWidget(b);
    }
    grid->addLayout(buttons, row, 0, 1, 5);
    enable({kTipWidthLabel, kTipAngleLabel}, false);

    connect(Button(kNew), &QPushButton::clicked, this, [this] { OnNew(); });
    connect(Button(kCopy), &QPushButton::clicked, this, [this] { OnCopy(); });
    connect(Button(kRegister), &QPushButton::clicked, this, [this] { (void)OnRegister(); });
    // The activated signal comes only from a choice of the user's, so SetCurSel calls in ShowTool
    // and the Prepare methods do not reset the lengths to the defaults of the type. Choosing the
    // same type again does reset them.
    connect(type, &QComboBox::activated, this, [this] { OnTypeChanged(); });
    // The textChanged signal also fires when code sets a new text. Filling the diameter of a ball
    // or conical tool therefore rewrites its radius or blade length at once, and methods that fill
    // the form must write those dependent fields after the diameter.
    connect(edit(kDiameter), &QLineEdit::textChanged, this, [this] {
        numberChanged(kDiameter, false);
        if (selectedType() == CTAVdbTool::kBall)
            UpdateBallRadius();
        else if (selectedType() == CTAVdbTool::kTapered)
            UpdateConicalBladeLength();
    });
    for (int id : {kTipWidth, kTipAngle}) {
        connect(edit(id), &QLineEdit::textChanged, this, [this, id] {
            numberChanged(id, id == kTipAngle);
            if (selectedType() == CTAVdbTool::kTapered)
                UpdateConicalBladeLength();
        });
    }
    // These two fields are results of the updates above, so their own changes are only filtered.
    // Writing a computed radius or blade length starts no further calculation.
    for (int id : {kBladeLength, kCornerRadius})
        connect(edit(id), &QLineEdit::textChanged, this, [this, id] { (void)FilterNumericEdit(edit(id), 0, -1); });
}

// ---- Access ----

CTAVdbCuttingDB* CToolSpecEditor::Database()
{
    // There may be no host, and then there is no database either; callers get null in both cases.
    SettingsHost* host = GetSettingsHost();
    return host != nullptr ? host->CuttingDB() : nullptr;
}

CUserSettings* CToolSpecEditor::Settings()
{
    SettingsHost* host = GetSettingsHost();
    return host != nullptr ? host->Settings() : nullptr;
}

double CToolSpecEditor::ToolLimit() const
{
    const CUserSettings* settings = Settings();
    // Without settings the limit is 0, so any tool with a positive diameter then counts as beyond
    // it.
    return settings != nullptr ? settings->machine.GetToolLimit() : 0.0;
}

QPushButton* CToolSpecEditor::Button(int id) const
{
    return gui::control<QPushButton>(this, id);
}

QLineEdit* CToolSpecEditor::edit(int id) const
{
    return gui::control<QLineEdit>(this, id);
}

LengthFormat CToolSpecEditor::lengthFormat() const
{
    return UserLengthFormat();
}

double CToolSpecEditor::readLength(int id, bool round) const
{
    // The text is in the user's unit and the result is used as millimetres throughout, the reverse
    // of setLength. ValidateSpec asks for the unrounded value, AddTool for the rounded one.
    return lengthFormat().parse(edit(id)->text().toStdString(), round);
}

double CToolSpecEditor::tipAngle() const
{
    // Degrees are never converted: read as a plain number in either unit.
    const LengthFormat plain{0, lengthFormat().decimalMark};
    // Only the unit is left out; the decimal mark is still the user's, as the field is written
    // with it.
    return plain.parse(edit(kTipAngle)->text().toStdString(), /*round=*/false);
}

void CToolSpecEditor::setLength(int id, double mm)
{
    edit(id)->setText(text(lengthFormat().localise(lengthFormat().format(mm, /*convert=*/true))));
}

void CToolSpecEditor::enable(std::initializer_list<int> ids, bool on)
{
    // An id that has no widget is skipped here, whereas setWritable needs an existing line edit
    // for each id it is given.
    for (int id : ids) {
        if (QWidget* w = gui::control<QWidget>(this, id))
            w->setEnabled(on);
    }
}

void CToolSpecEditor::setWritable(std::initializer_list<int> ids, bool writable)
{
    for (int id : ids)
        gui::setFieldWritable(*edit(id), writable);
}

int CToolSpecEditor::selectedType() const
{
    return m_typePair.GetCurSel();
}

void CToolSpecEditor::showPicture(int type)
{
    m_pPicture->setPixmap(ToolTypePicture(type));
}

void CToolSpecEditor::numberChanged(int id, bool angle)
{
    (void)FilterNumericEdit(edit(id), angle ? 1 : 0, -1);
    // A negative selection is shown as picture 0, the same one buildForm starts with.
    showPicture(std::max(selectedType(), 0));
}

// ---- The form ----

void CToolSpecEditor::InitForm()
{
    // QLineEdit cuts texts set by code to this length as well, so a formatted value has to fit in
    // 10 characters.
    for (int id : kNumberFields)
        edit(id)->setMaxLength(kFieldChars);
    const QString unit = text(lengthFormat().unitText());
    for (int id : {kDiameterUnit, kBladeUnit, kCornerUnit, kTipWidthUnit})
        gui::control<QLabel>(this, id)->setText(unit);
    m_tools.clear();
    m_materials.clear();
    if (CTAVdbCuttingDB* db = Database()) {
        m_nTools = db->EnumToolInfo(m_tools);
        m_nMaterials = db->EnumMaterialInfo(m_materials);
    }
    m_pList->clear();
    for (int i = 0; i < m_nTools; ++i)
        InsertToolRow(i);
    m_typePair.Init(this, kType, kTypeText);
    m_materialPair.Init(this, kMaterial, kMaterialText);
    m_typePair.ResetContent();
    // AddString is called in the order of the type numbers, which lets SetCurSel take m_nType
    // directly and selectedType return it. Sorting or skipping an entry would break both; the same
    // goes for the materials below.
    for (int type = 0; type < kTypeCount; ++type) {
        std::string name;
        (void)GetToolTypeText(type, name);
        m_typePair.AddString(text(name));
    }
    m_materialPair.ResetContent();
    for (int material = 0; material < kToolMaterialCount; ++material) {
        std::string name;
        (void)GetToolMaterialText(material, name);
        m_materialPair.AddString(text(name));
    }
}

void CToolSpecEditor::ListTools()
{
    m_tools.clear();
    // The count is reset too, so that without a database no row index passes the range checks
    // against m_nTools.
    m_nTools = 0;
    if (CTAVdbCuttingDB* db = Database())
        m_nTools = db->EnumToolInfo(m_tools);
}

void CToolSpecEditor::InsertToolRow(int row)
{
    const TAVdbToolInfo& tool = m_tools[static_cast<std::size_t>(row)];
    // The icon tells user-defined tools from the others. On the wizard page it is replaced below
    // by the one that follows the tick.
    auto* item = new QListWidgetItem(RowIcon(tool.m_nUserDef == 0 ? 1 : 0), text(tool.m_strName));
    if (m_host == Host::WizardPage) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The item is not in the list yet, so this tick emits no itemChanged. That is why the
        // matching icon has to be set here by hand.
        item->setCheckState(tool.m_nMyTool != 0 ? Qt::Checked : Qt::Unchecked);
        item->setIcon(myToolIcon(*item));
    }
    // A tool exactly at the limit is still in range. With a limit of 10 mm, a 10 mm tool keeps its
    // normal colour and a 12 mm tool is listed in the other one.
    if (tool.m_lfDiameter > ToolLimit())
        item->setForeground(OutOfRangeTextColor());
    m_pList->insertItem(row, item);
}

void CToolSpecEditor::RefreshRowColours()
{
    // Setting a row's colours is no edit of the row, so the list's change signals stay quiet
    // meanwhile: the dialogs that watch them for ticks and for the current tool would take it
    // for one.
    const QSignalBlocker quiet(m_pList);
    const double limit = ToolLimit();
    // Both bounds are needed because ListTools can change m_tools while the rows stay, so the two
    // lengths may differ for a time.
    for (int i = 0; i < m_pList->count() && i < m_nTools; ++i) {
        QListWidgetItem* item = m_pList->item(i);
        // An empty brush gives a row its default colour back when a raised limit brings its tool
        // into range again.
        item->setForeground(m_tools[static_cast<std::size_t>(i)].m_lfDiameter > limit ? QBrush(OutOfRangeTextColor())
                                                                                      : QBrush());
    }
}

void CToolSpecEditor::ShowTool(int row)
{
    // An empty list has m_nTools 0, so a call with m_nTools - 1 passes -1 and leaves the form as
    // it is.
    if (row < 0 || row >= m_nTools)
        return;
    const TAVdbToolInfo& t = m_tools[static_cast<std::size_t>(row)];
    edit(kName)->setText(text(t.m_strName));
    // The type has to be set before the numbers, because the textChanged handlers ask selectedType
    // which dependent field to recalculate.
    m_typePair.SetCurSel(t.m_nType);
    showPicture(t.m_nType);
    m_materialPair.SetCurSel(t.m_nMaterial);
    m_typePair.SetEditable(false);
    m_materialPair.SetEditable(false);
    // Only user-defined tools within the machine's limit can be deleted.
    Button(kDelete)->setEnabled(t.m_nUserDef != 0 && t.m_lfDiameter <= ToolLimit());
    Button(kRegister)->setEnabled(false);
    setLength(kDiameter, t.m_lfDiameter);
    const bool radius = t.m_nType == CTAVdbTool::kCornerRadius;
    const bool conical = t.m_nType == CTAVdbTool::kTapered;
    // This comes after the diameter on purpose: for a ball tool that call has just put half the
    // diameter here, and viewing shows a radius only for the corner radius type.
    setLength(kCornerRadius, radius ? t.m_lfTipRadius : 0.0);
    enable({kCornerRadius, kCornerLabel, kCornerUnit}, radius);
    setLength(kTipWidth, conical ? t.m_lfTipWidth : 0.0);
    edit(kTipAngle)->setText(conical ? text(lengthFormat().localise(FormatFixed2(t.m_lfTipAngle))) : "0.00");
    enable({kTipWidth, kTipAngle, kTipWidthLabel, kTipAngleLabel, kTipWidthUnit, kTipAngleUnit}, conical);
    // The blade length is written last, since the diameter, tip width and tip angle of a conical
    // tool each trigger a recalculation that would overwrite the stored value.
    setLength(kBladeLength, t.m_lfBladeLength);
    setWritable({kName, kDiameter, kBladeLength, kCornerRadius, kTipWidth, kTipAngle}, false);
}

void CToolSpecEditor::ApplyTypeRules(int type)
{
    enable({kDiameter, kBladeLength}, true);
    // The blade length is opened here for all types and closed again for a conical one by the last
    // call, so that call must stay after this one.
    setWritable({kDiameter, kBladeLength}, true);
    const bool radius = type == CTAVdbTool::kCornerRadius;
    const bool conical = type == CTAVdbTool::kTapered;
    enable({kCornerRadius, kCornerLabel, kCornerUnit}, radius);
    setWritable({kCornerRadius}, radius);
    enable({kTipWidth, kTipAngle, kTipWidthLabel, kTipAngleLabel, kTipWidthUnit, kTipAngleUnit}, conical);
    setWritable({kTipWidth, kTipAngle}, conical);
    // A conical tool's blade length follows from its geometry.
    setWritable({kBladeLength}, !conical);
}

void CToolSpecEditor::OnTypeChanged()
{
    const int type = selectedType();
    showPicture(type);
    // A ball tool's radius follows from the diameter already entered, while the corner radius type
    // starts from its default and the other types from 0.
    if (type == CTAVdbTool::kBall)
        UpdateBallRadius();
    else
        setLength(kCornerRadius, type == CTAVdbTool::kCornerRadius ? kDefaultCornerMm : 0.0);
    setLength(kTipWidth, type == CTAVdbTool::kTapered ? kDefaultTipWidthMm : 0.0);
    if (type == CTAVdbTool::kTapered)
        edit(kTipAngle)->setText(text(lengthFormat().localise(kDefaultTipAngle)));
    if (type == CTAVdbTool::kTapered && m_bNewTool)
        UpdateConicalBladeLength();
    else
        setLength(kBladeLength, kDefaultBladeMm);
    ApplyTypeRules(type);
}

void CToolSpecEditor::UpdateBallRadius()
{
    // A diameter of 6 mm gives a radius of 3 mm.
    setLength(kCornerRadius, readLength(kDiameter, /*round=*/true) / 2.0);
}

void CToolSpecEditor::UpdateConicalBladeLength()
{
    // The length is worked out from the values as the form displays them, so that it agrees with
    // the numbers the user sees.
    const double diameter = RoundedAsShown(readLength(kDiameter, /*round=*/true));
    const double tipWidth = RoundedAsShown(readLength(kTipWidth, /*round=*/true));
    // When the entries give no length, for instance while a number is half typed, the field keeps
    // its last value.
    if (const auto length = ConicalBladeLength(diameter, tipWidth, tipAngle()))
        setLength(kBladeLength, *length);
}

// ---- New and Copy ----

bool CToolSpecEditor::IsToolNameUsed(const std::string& name) const
{
    // The comparison is exact, including upper and lower case, and covers all listed tools, not
    // only user-defined ones. It sees m_tools as of the last listing.
    return std::any_of(m_tools.begin(), m_tools.end(), [&](const TAVdbToolInfo& t) { return t.m_strName == name; });
}

void CToolSpecEditor::OnNew()
{
    PrepareNew();
    // With no copy source, OnRegister derives the cutting conditions instead of copying them, and
    // AddTool uses the level for new tools.
    m_nCopySource = -1;
    // While a tool is being prepared the list is locked, so that a click on another row cannot
    // replace the form.
    m_pList->setEnabled(false);
    Button(kRegister)->setEnabled(true);
    enable({kNew, kCopy, kDelete}, false);
    m_bNewTool = true;
    if (m_onPrepare)
        m_onPrepare();
}

void CToolSpecEditor::PrepareNew()
{
    Button(kRegister)->setEnabled(true);
    // The proposed name is already free, so registering without editing it passes the name check.
    const std::string name =
        FirstFreeName(LoadString(kIdsNewTool), [this](const std::string& n) { return IsToolNameUsed(n); });
    edit(kName)->setText(text(name));
    setWritable({kName}, true);
    m_typePair.SetEditable(true);
    m_materialPair.SetEditable(true);
    // Type 0 is selected before the lengths are written, so the textChanged handlers work with it
    // and not with the type of the tool shown before.
    m_typePair.SetCurSel(0);
    m_materialPair.SetCurSel(0);
    showPicture(0);
    setLength(kDiameter, kDefaultDiameterMm);
    setLength(kBladeLength, kDefaultBladeMm);
    setLength(kCornerRadius, 0.0);
    enable({kCornerRadius}, false);
    setLength(kTipWidth, 0.0);
    enable({kTipWidth}, false);
    edit(kTipAngle)->setText(text(lengthFormat().localise("0.00")));
    if (m_pConditions != nullptr)
        m_pConditions->setEnabled(false);
    ApplyTypeRules(0);
}

void CToolSpecEditor::OnCopy()
{
    int row = m_nCurrent;
    // Without a current row the first tool is copied, and it is also selected so that the list
    // shows the source.
    if (row < 0) {
        row = 0;
        m_pList->setCurrentRow(0);
    }
    PrepareCopy(row);
    m_pList->setEnabled(false);
    // The index stays valid until registration because the list is locked. AddTool takes the level
    // from this tool and OnRegister its conditions.
    m_nCopySource = row;
    if (m_onPrepare)
        m_onPrepare();
}

void CToolSpecEditor::PrepareCopy(int row)
{
    if (row < 0 || row >= m_nTools)
        return;
    const TAVdbToolInfo& s = m_tools[static_cast<std::size_t>(row)];
    Button(kRegister)->setEnabled(true);
    enable({kNew, kCopy, kDelete}, false);
    edit(kName)->setText(text(
        CopyName(LoadString(kIdsCopyPrefix), s.m_strName, [this](const std::string& n) { return IsToolNameUsed(n); })));
    setWritable({kName}, true);
    m_typePair.SetEditable(true);
    m_typePair.SetCurSel(s.m_nType);
    showPicture(s.m_nType);
    m_materialPair.SetEditable(true);
    m_materialPair.SetCurSel(s.m_nMaterial);
    // The order matters as in ShowTool: radius and blade length are written after the diameter, so
    // the copy starts with the source's stored values and not with recalculated ones.
    setLength(kDiameter, s.m_lfDiameter);
    enable({kDiameter}, true);
    setWritable({kDiameter}, true);
    setLength(kCornerRadius, s.m_lfTipRadius);
    setLength(kTipWidth, s.m_lfTipWidth);
    edit(kTipAngle)->setText(text(lengthFormat().localise(FormatFixed2(s.m_lfTipAngle))));
    // All type-dependent fields are switched off first; ApplyTypeRules at the end turns on those
    // that belong to the copied type.
    enable({kCornerRadius, kCornerLabel, kCornerUnit, kTipWidth, kTipWidthLabel, kTipWidthUnit, kTipAngle,
            kTipAngleLabel, kTipAngleUnit},
           false);
    setLength(kBladeLength, s.m_lfBladeLength);
    enable({kBladeLength}, true);
    setWritable({kBladeLength}, true);
    if (m_pConditions != nullptr)
        m_pConditions->setEnabled(false);
    ApplyTypeRules(s.m_nType);
}

// ---- Registration ----

bool CToolSpecEditor::OnRegister()
{
    const std::string name = edit(kName)->text().toStdString();
    // The name and the numbers are checked before anything is written. A refusal leaves the
    // database untouched and the form prepared, so the user can correct it and try again.
    if (name.empty()) {
        (void)BusyMessageBox(kIdsEnterToolName);
        return false;
    }
    if (IsToolNameUsed(name)) {
        (void)BusyMessageBox(kIdsToolNameUsed);
        return false;
    }
    if (!ValidateSpec())
        return false;
    // The host is told after the checks but before the database changes.
    if (m_onRegistered)
        m_onRegistered();
    AddTool();
    CTAVdbCuttingDB* db = Database();
    const CUserSettings* settings = Settings();
    if (db != nullptr && settings != nullptr && m_nTools > 0) {
        const std::optional<double> ceiling = m_host == Host::ToolDialog
                                                  ? std::optional<double>(settings->machine.GetToolLimitRaw() + 0.004)
                                                  : std::nullopt;
        // The deriver is built after AddTool, so that m_tools already includes the new tool.
        const ToolConditionDeriver deriver(m_tools, m_materials, m_host, ceiling);
        if (m_nCopySource >= 0) {
            deriver.CopyToolConditions(m_nCopySource, *db);
            deriver.CopyToolConditionsToOtherMachines(m_nCopySource, m_others.MachineDBs());
        } else {
            deriver.DeriveConditions(*db);
            deriver.DeriveConditionsForOtherMachines(m_others.MachineDBs(), settings->machine.machine_id);
        }
    }
    if (m_pConditions != nullptr)
        m_pConditions->setEnabled(true);
    // The new tool is taken to be the last one listed; AddTool relies on the same order when it
    // inserts the row.
    const int last = m_nTools - 1;
    ShowTool(last);
    Button(kRegister)->setEnabled(false);
    enable({kNew, kCopy, kDelete}, true);
    m_pList->setEnabled(true);
    // The selection moves only after the form and buttons are back in the viewing state, because
    // it signals the host, which may react at once.
    m_pList->setCurrentRow(last);
    m_pList->scrollToBottom();
    m_pList->setFocus();
    m_bNewTool = false;
    return true;
}

bool CToolSpecEditor::ValidateSpec()
{
    ToolFormInput form;
    form.type = selectedType();
    form.diameterMm = readLength(kDiameter, false);
    form.bladeLengthMm = readLength(kBladeLength, false);
    form.cornerRadiusMm = readLength(kCornerRadius, false);
    form.tipWidthMm = readLength(kTipWidth, false);
    form.tipAngleDeg = tipAngle();
    // The check gives one failed range with the field it belongs to; after the message the focus
    // goes to that field.
    const std::optional<ToolFormRange> failure = ValidateToolForm(form, ToolLimit());
    if (!failure)
        return true;
    // Angles and lengths take different messages, as only a length has limits in the user's length
    // unit.
    if (failure->angle)
        (void)ShowRangeErrorDefault(1, failure->low, failure->high);
    else
        (void)ShowRangeError(1, failure->low, failure->high, false, false, std::string(), kUnitLength);
    edit(failure->focusId)->setFocus();
    return false;
}

void CToolSpecEditor::AddTool()
{
    CTAVdbCuttingDB* db = Database();
    if (db == nullptr)
        return;
    CTAVdbTool tool;
    tool.m_strName = edit(kName)->text().toStdString();
    // The source's level must be read before ListTools below, which empties and refills m_tools.
    tool.m_nLevel = m_nCopySource >= 0 ? m_tools[static_cast<std::size_t>(m_nCopySource)].m_nLevel : kNewToolLevel;
    tool.m_nUserDef = 1;
    tool.m_nReferenceTool = 0;
    tool.m_nType = selectedType();
    tool.m_nMaterial = m_materialPair.GetCurSel();
    tool.m_lfDiameter = readLength(kDiameter, true);
    tool.m_lfBladeLength = readLength(kBladeLength, true);
    // In the tool dialog a ball's radius is half the stored diameter, 3 mm for 6 mm; on the wizard
    // page it is read from the field that UpdateBallRadius fills.
    tool.m_lfTipRadius = m_host == Host::ToolDialog && tool.m_nType == CTAVdbTool::kBall
                             ? tool.m_lfDiameter / 2.0
                             : readLength(kCornerRadius, true);
    tool.m_lfTipWidth = readLength(kTipWidth, true);
    tool.m_lfTipAngle = tipAngle();
    (void)db->AddNewTool(tool, /*addToMyTools=*/true);
    ListTools();
    InsertToolRow(m_nTools - 1);
    if (m_onToolAdded)
        m_onToolAdded(tool.m_uuid);
}

// ---- List ----

void CToolSpecEditor::UpdateCopyButton(int row)
{
    // A row outside the list disables both buttons, just as a tool beyond the limit does.
    const bool within =
        row >= 0 && row < m_nTools && m_tools[static_cast<std::size_t>(row)].m_lfDiameter <= ToolLimit();
    Button(kCopy)->setEnabled(within);
    if (m_pConditions != nullptr)
        m_pConditions->setEnabled(within);
}

void CToolSpecEditor::ReturnToViewing(bool withDelete)
{
    ShowTool(m_nTools - 1);
    Button(kRegister)->setEnabled(false);
    enable({kNew, kCopy}, true);
    if (withDelete)
        enable({kDelete}, true);
    m_pList->setEnabled(true);
    m_bNewTool = false;
}

void CToolSpecEditor::RemoveRowAndSelectPrevious(int row)
{
    {
        // The list's own move of its current row is not a choice of the user's.
        const QSignalBlocker quiet(m_pList);
        // The list gives up ownership with takeItem, so the item has to be deleted here.
        delete m_pList->takeItem(row);
        // Clearing the current row makes the selection below a real change, so the host is
        // signalled even if Qt had already moved to that same row.
        m_pList->setCurrentRow(-1);
    }
    m_nCurrent = -1;
    // Removing row 3 selects row 2, and removing row 0 selects the new row 0. When the list
    // becomes empty nothing is selected and m_nCurrent stays -1.
    const int next = row > 0 ? row - 1 : 0;
    if (next < m_pList->count())
        m_pList->setCurrentRow(next);
}

platform::Guid CToolSpecEditor::DeleteToolOfRow(int row)
{
    CTAVdbCuttingDB* db = Database();
    // The GUID is copied, as ListTools clears m_tools before the last uses of it. The row must be
    // a listed one and a database must be present.
    const platform::Guid g = m_tools[static_cast<std::size_t>(row)].m_uuid;
    (void)db->DeleteConditionByTool(g);
    (void)db->DeleteTool(g);
    if (db->IsMyTool(g))
        (void)db->DeleteMyTool(g);
    ListTools();
    for (const ToolConditionDeriver::MachineDB& other : m_others.MachineDBs())
        (void)other.db->DeleteConditionByTool(g);
    // The row goes only after m_tools was listed again, so that the host finds rows and tools in
    // step when the new selection signals it.
    RemoveRowAndSelectPrevious(row);
    return g;
}

void CToolSpecEditor::TakeBack(const std::vector<platform::Guid>& deleted, const std::vector<platform::Guid>& added)
{
    CTAVdbCuttingDB* db = Database();
    if (db == nullptr)
        return;
    // Reviving comes before deleting, so a tool that is in both lists ends up deleted.
    for (const platform::Guid& g : deleted) {
        (void)db->ReviveConditionByTool(g);
        (void)db->ReviveTool(g);
        (void)db->ReviveMyTool(g);
    }
    ListTools();
    for (const platform::Guid& g : added) {
        (void)db->DeleteConditionByTool(g);
        (void)db->DeleteTool(g);
        (void)db->DeleteMyTool(g);
    }
    ListTools();
}
