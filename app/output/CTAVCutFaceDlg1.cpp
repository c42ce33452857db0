// The facing parameter dialog and the material and tool lists of the quick operations.
#include "app/output/CTAVCutFaceDlg1.h"

#include "app/controls/CStaticTransparent.h"
#include "app/controls/NumericEdit.h"
#include "app/gui/ControlMap.h"
#include "app/gui/DialogResult.h"
#include "app/gui/FileService.h"
#include "app/document/BusyGate.h"
#include "app/document/BusyMessageBox.h"
#include "app/document/PanelServices.h"
#include "app/settings/RangeError.h"
#include "app/document/RegistryAccess.h"
#include "app/document/AppRoutines.h"
#include "app/document/ProgramServices.h"
#include "app/resources/StringTable.h"

#include "conddb/CTAVdbCuttingDB.h"
#include "platform/CNumber.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QImage>
#include <QPushButton>

namespace {

constexpr int kIdsNoCondition = 42964;
constexpr int kIdsNoUsableTool = 43055;
constexpr int kIdsUpCut = 42835;
constexpr int kIdsDownCut = 42836;
constexpr int kRangeMessage = 3;
// Passed to SearchBaseMaterial when the ordinary lists leave no usable tool; the material it finds
// then replaces the whole material list.
constexpr int kFallbackMaterial = 4;
constexpr int kEditLimit = 10;

// Gives 0 when no machine is configured, so fillMaterials then keeps only materials of level 0 or
// below.
int machineLevel()
{
    const CMachineConfig* machine = panels::configuredMachine();
    return machine != nullptr ? machine->machine_level : 0;
}

/// The facing picture: a block whose top is cut by a rectangular spiral.
QImage facingPicture()
{
    QImage picture(120, 90, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so the fill has to come before any drawing.
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const QPolygon top({QPoint(10, 35), QPoint(70, 15), QPoint(110, 35), QPoint(50, 55)});
    p.setPen(QPen(Qt::darkGray, 1));
    p.setBrush(QColor(214, 190, 150));
    p.drawPolygon(top);
    p.setBrush(QColor(180, 150, 110));
    p.drawPolygon(QPolygon({QPoint(10, 35), QPoint(50, 55), QPoint(50, 80), QPoint(10, 60)}));
    p.setBrush(QColor(150, 120, 85));
    p.drawPolygon(QPolygon({QPoint(50, 55), QPoint(110, 35), QPoint(110, 60), QPoint(50, 80)}));
    p.setPen(QPen(QColor(30, 90, 200), 2));
    // The rings are the top face scaled about its middle (60, 35) by 1.0, 0.72 and 0.44. The left
    // corner at x = 10 thus moves to 24 and then to 38.
    for (int i = 0; i < 3; ++i) {
        const double s = 1.0 - 0.28 * i;
        QPolygonF ring;
        for (const QPoint& corner : top)
            ring << QPointF(60 + (corner.x() - 60) * s, 35 + (corner.y() - 35) * s);
        p.drawPolygon(ring);
    }
    return picture;
}

} // namespace

// ---- QuickToolChoice ----

std::string QuickToolChoice::ValueKey()
{
    // Runs before each read and write of the stored values. The check looks at Settings\System,
    // but the copy takes the whole Settings tree. Source and target paths are equal because the
    // last argument, not the path, tells the copy where to read from. Existing entries are not
    // overwritten.
    std::string key;
    GetAppRegistryKey(key, nullptr);
    if (!RegKeyExists(RegRoot::CurrentUser, key + "\\Settings\\System"))
        (void)RegCopyTree(key + "\\Settings", key + "\\Settings", /*overwrite=*/false, /*fromCurrentUser=*/false);
    return key + "\\Settings\\Value";
}

double QuickToolChoice::ToolLimit()
{
    const CMachineConfig* machine = panels::configuredMachine();
    return machine != nullptr ? machine->GetToolLimit() : 0.0;
}

void QuickToolChoice::ReportNoUsableTool(double limit)
{
    const LengthFormat format = UserLengthFormat();
    // The limit goes in as text in the user's length unit, followed by the unit's name. The
    // temporary strings live until formatC returns, so their c_str pointers stay valid for the
    // call.
    const std::string text =
        platform::formatC(LoadString(kIdsNoUsableTool).c_str(), format.format(limit, /*convert=*/true).c_str(),
                          format.unitText().c_str());
    (void)BusyMessageBox(QString::fromStdString(text), gui::MB_OK);
}

// Must run before InitLists, which only filters the vectors loaded here. A missing condition
// database counts as zero usable tools and so brings up the same message.
bool QuickToolChoice::LoadChoices(bool allKinds)
{
    CTAVdbCuttingDB* db = panels::conditionDatabase();
    if (db != nullptr)
        (void)db->EnumMaterialInfo(m_materials);
    const double limit = ToolLimit();
    const int usable = db == nullptr ? 0
                       : allKinds    ? db->EnumMyToolAllInfo(m_tools, limit)
                                     : db->EnumMyToolInfo(m_tools, limit);
    if (usable == 0) {
        ReportNoUsableTool(limit);
        return false;
    }
    return true;
}

// Rebuilds the list from m_materials with rows and indices kept in step. With levels 1, 5, 2 and
// maxLevel 3, m_materialRows becomes {0, 2}, so list row 1 means material 2. If `keep` is null or
// filtered out, row 0 is selected; an empty list gets -1.
void QuickToolChoice::fillMaterials(int maxLevel, const platform::Guid* keep)
{
    // Without the blocker, clearing and filling would fire currentIndexChanged and re-enter
    // OnMaterialChanged while the row map is half built. Callers must therefore copy the new
    // selection into m_material themselves.
    const QSignalBlocker blocker(m_pMaterials);
    m_pMaterials->clear();
    m_materialRows.clear();
    int selected = 0;
    for (std::size_t i = 0; i < m_materials.size(); ++i) {
        if (m_materials[i].m_nLevel > maxLevel)
            continue;
        // The size is taken before the push below, so it is the row this material is about to get.
        if (keep != nullptr && m_materials[i].m_uuid == *keep)
            selected = static_cast<int>(m_materialRows.size());
        m_materialRows.push_back(static_cast<int>(i));
        m_pMaterials->addItem(QString::fromStdString(m_materials[i].m_strName));
    }
    m_pMaterials->setCurrentIndex(m_materialRows.empty() ? -1 : selected);
}

// The counterpart of fillMaterials for tools: a tool stays when its level is at least minLevel and
// its diameter is within the machine's limit. It leaves m_tool alone, and callers read the
// selected row back.
void QuickToolChoice::fillTools(int minLevel, const platform::Guid* keep)
{
    const QSignalBlocker blocker(m_pToolList);
    const double limit = ToolLimit();
    m_pToolList->clear();
    m_toolRows.clear();
    int selected = 0;
    for (std::size_t i = 0; i < m_tools.size(); ++i) {
        if (m_tools[i].m_nLevel < minLevel || m_tools[i].m_lfDiameter > limit)
            continue;
        if (keep != nullptr && m_tools[i].m_uuid == *keep)
            selected = static_cast<int>(m_toolRows.size());
        m_toolRows.push_back(static_cast<int>(i));
        m_pToolList->addItem(QString::fromStdString(m_tools[i].m_strName));
    }
    m_pToolList->setCurrentIndex(m_toolRows.empty() ? -1 : selected);
}

// The order of `types` outweighs size: with types {0, 1}, a 3 mm tool of type 0 beats a 6 mm tool
// of type 1. Among equal diameters the first row wins. The result is a list row, not an index into
// `tools`.
int QuickToolChoice::DefaultToolRow(const std::vector<TAVdbToolInfo>& tools, const std::vector<int>& rows,
                                    const DefaultRule& rule)
{
    const double limit = rule.limit < 0.0 ? ToolLimit() : rule.limit;
    for (const int type : rule.types) {
        int best = -1;
        for (std::size_t row = 0; row < rows.size(); ++row) {
            const TAVdbToolInfo& tool = tools[static_cast<std::size_t>(rows[row])];
            // With a limit of 6, a 6 mm tool passes normally but is skipped when `strict` is set,
            // so a 4 mm tool could win instead.
            if (tool.m_nType != type || tool.m_lfDiameter > limit || (rule.strict && !(tool.m_lfDiameter < limit)))
                continue;
            if (best < 0 ||
                tool.m_lfDiameter > tools[static_cast<std::size_t>(rows[static_cast<std::size_t>(best)])].m_lfDiameter)
                best = static_cast<int>(row);
        }
        if (best >= 0)
            return best;
    }
    return -1;
}

// Selects by stored key first, then by fallback material, then by default tool, and finally lets
// each list narrow the other. It still returns true when no tool row is left; both indices need
// not be valid then, and accept checks them.
bool QuickToolChoice::InitLists(const std::string& materialKey, const std::string& toolKey, const DefaultRule& rule)
{
    CTAVdbCuttingDB* db = panels::conditionDatabase();
    if (db == nullptr)
        return false;
    platform::Guid storedMaterial;
    platform::Guid storedTool;
    // A key that does not parse counts as nothing stored, and the fill functions then get a null
    // `keep`.
    const bool haveMaterial = ParseRegGuid(materialKey, storedMaterial);
    const bool haveTool = ParseRegGuid(toolKey, storedTool);
    fillMaterials(machineLevel(), haveMaterial ? &storedMaterial : nullptr);
    // The fill blocked its signals, so the chosen material is copied by hand; fillTools below
    // needs its level.
    if (const int row = m_pMaterials->currentIndex(); row >= 0)
        m_material = m_materials[static_cast<std::size_t>(m_materialRows[static_cast<std::size_t>(row)])];
    if (m_materialRows.empty()) {
        // No material within the machine's level: no tool can be offered either.
        const QSignalBlocker blocker(m_pToolList);
        m_pToolList->clear();
        m_toolRows.clear();
    } else {
        fillTools(m_material.m_nLevel, haveTool ? &storedTool : nullptr);
    }
    // Covers both an empty material list and a material that no listed tool can cut. The base
    // material replaces all loaded ones, and passing its own level as the maximum makes sure it is
    // listed even above the machine's level.
    if (m_toolRows.empty()) {
        CTAVdbMaterial base;
        if (db->SearchBaseMaterial(kFallbackMaterial, base)) {
            m_materials.assign(1, base);
            m_material = base;
            fillMaterials(base.m_nLevel, nullptr);
            fillTools(base.m_nLevel, haveTool ? &storedTool : nullptr);
        }
    }
    // The current index cannot answer this: fillTools selects row 0 both when the stored tool is
    // the first row and when it is not listed at all.
    bool toolFound = false;
    for (const int index : m_toolRows)
        toolFound = toolFound || (haveTool && m_tools[static_cast<std::size_t>(index)].m_uuid == storedTool);
    if (!toolFound && !m_toolRows.empty()) {
        const int row = DefaultToolRow(m_tools, m_toolRows, rule);
        const QSignalBlocker blocker(m_pToolList);
        m_pToolList->setCurrentIndex(row >= 0 ? row : 0);
    }
    // Called directly because the selections above were made with signals blocked. The material
    // goes first, as it settles the tool list and m_tool; the tool then limits the materials.
    OnMaterialChanged();
    OnToolChanged();
    return true;
}

bool QuickToolChoice::InitLists(const std::string& materialKey, const std::string& toolKey)
{
    return InitLists(materialKey, toolKey, DefaultRule());
}

// Refills the tools for the new material's level and keeps the current tool if it still qualifies,
// otherwise row 0 is taken. Does nothing while either list has no selection.
void QuickToolChoice::OnMaterialChanged()
{
    const int materialRow = m_pMaterials->currentIndex();
    const int toolRow = m_pToolList->currentIndex();
    if (materialRow < 0 || toolRow < 0)
        return;
    m_material = m_materials[static_cast<std::size_t>(m_materialRows[static_cast<std::size_t>(materialRow)])];
    // Copied before the refill, since fillTools rebuilds m_toolRows and the old row number would
    // then point to another tool.
    const platform::Guid previous =
        m_tools[static_cast<std::size_t>(m_toolRows[static_cast<std::size_t>(toolRow)])].m_uuid;
    fillTools(m_material.m_nLevel, &previous);
    if (const int row = m_pToolList->currentIndex(); row >= 0)
        m_tool = m_tools[static_cast<std::size_t>(m_toolRows[static_cast<std::size_t>(row)])];
}

// The reverse of OnMaterialChanged: the new tool decides which materials remain, and the current
// material is kept when it is among them.
void QuickToolChoice::OnToolChanged()
{
    const int materialRow = m_pMaterials->currentIndex();
    const int toolRow = m_pToolList->currentIndex();
    if (materialRow < 0 || toolRow < 0)
        return;
    m_tool = m_tools[static_cast<std::size_t>(m_toolRows[static_cast<std::size_t>(toolRow)])];
    const platform::Guid previous = m_material.m_uuid;
    // The stricter level counts: a machine of level 5 with a tool of level 3 offers materials up
    // to level 3.
    fillMaterials(std::min(machineLevel(), m_tool.m_nLevel), &previous);
    // Happens when the fallback material lies above the machine's level. With a level 4 material
    // on a level 2 machine, the maximum is at most 2 and filters it out, so it is put back without
    // a level check.
    if (m_materialRows.empty()) {
        // Only the built-in fallback suits this machine and tool: it stays the one row.
        const QSignalBlocker blocker(m_pMaterials);
        m_materials.assign(1, m_material);
        m_materialRows.assign(1, 0);
        m_pMaterials->addItem(QString::fromStdString(m_material.m_strName));
        m_pMaterials->setCurrentIndex(0);
    }
    if (const int row = m_pMaterials->currentIndex(); row >= 0)
        m_material = m_materials[static_cast<std::size_t>(m_materialRows[static_cast<std::size_t>(row)])];
}

// ---- CTAVCutFaceDlg1 ----

CTAVCutFaceDlg1::CTAVCutFaceDlg1(CCarvonaDoc* document, QWidget* parent) :
    QDialog(parent), m_pMaterial(new QComboBox(this)), m_pTool(new QComboBox(this)), m_pDirection(new QComboBox(this)),
    m_pDepth(new QLineEdit(this)), m_pX(new QLineEdit(this)), m_pY(new QLineEdit(this)), m_choice(m_pMaterial, m_pTool),
    m_pDocument(document)
{
    // Paired with EnableDropOpen in the destructor, so file dropping stays off for the life of the
    // object, not just while it is shown.
    DisableDropOpen();
    setWindowTitle("面出し");
    gui::setControlId(m_pMaterial, kIdMaterial);
    gui::setControlId(m_pTool, kIdTool);
    gui::setControlId(m_pDirection, kIdDirection);
    gui::setControlId(m_pDepth, kIdDepth);
    gui::setControlId(m_pX, kIdX);
    gui::setControlId(m_pY, kIdY);
    auto* picture = new CStaticTransparent(this);
    gui::setControlId(picture, kIdPicture);
    picture->SetBitmap(facingPicture());
    picture->SubclassDlgItem();
    picture->setMinimumSize(120, 90);

    const QString unit = QString::fromStdString(UserLengthFormat().unitText());
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("材料", this), 0, 0);
    grid->addWidget(m_pMaterial, 0, 1, 1, 2);
    grid->addWidget(new QLabel("ツール(&T):", this), 1, 0);
    grid->addWidget(m_pTool, 1, 1, 1, 2);
    grid->addWidget(new QLabel("周回方向", this), 2, 0);
    grid->addWidget(m_pDirection, 2, 1, 1, 2);
    int row = 3;
    for (const auto& [label, edit] :
         {std::pair<const char*, QLineEdit*>{"面出し量(&S):", m_pDepth}, {"X:", m_pX}, {"Y:", m_pY}}) {
        grid->addWidget(new QLabel(label, this), row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(new QLabel(unit, this), row, 2);
        edit->setMaxLength(kEditLimit);
        // The lambda takes its own copy of the pointer, because `edit` belongs to the loop and is
        // gone when the text changes.
        connect(edit, &QLineEdit::textChanged, this, [e = edit] { (void)FilterNumericEdit(e, 0, -1); });
        ++row;
    }
    // After the loop `row` is 6, so the picture spans rows 0 to 5 and the buttons take row 6.
    grid->addWidget(picture, 0, 3, row, 1, Qt::AlignCenter);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton("キャンセル", QDialogButtonBox::RejectRole);
    gui::setControlId(ok, 1);
    gui::setControlId(cancel, 2);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &CTAVCutFaceDlg1::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CTAVCutFaceDlg1::reject);
    grid->addWidget(buttons, row, 0, 1, 4);
    setLayout(grid);

    // m_choice works on these same two combo boxes. Its refills block signals, so a change in one
    // list does not bounce back through the other's handler.
    connect(m_pMaterial, &QComboBox::currentIndexChanged, this, [this] { m_choice.OnMaterialChanged(); });
    connect(m_pTool, &QComboBox::currentIndexChanged, this, [this] { m_choice.OnToolChanged(); });
    connect(m_pDirection, &QComboBox::currentIndexChanged, this, [this](int r) { m_nDirection = r; });
}

CTAVCutFaceDlg1::~CTAVCutFaceDlg1()
{
    EnableDropOpen();
}

void CTAVCutFaceDlg1::readRegistry()
{
    const std::string key = QuickToolChoice::ValueKey();
    (void)RegReadDouble(RegRoot::CurrentUser, key, "cut_face_x", m_dSizeX);
    (void)RegReadDouble(RegRoot::CurrentUser, key, "cut_face_y", m_dSizeY);
    (void)RegReadDouble(RegRoot::CurrentUser, key, "cut_face_z", m_dDepth);
    std::int32_t direction = 0;
    // Any stored value other than 1 becomes 0, which keeps the index valid for the two entries of
    // the direction list.
    if (RegReadDword(RegRoot::CurrentUser, key, "cut_face_dir", direction))
        m_nDirection = direction == 1 ? 1 : 0;
    (void)RegReadString(RegRoot::CurrentUser, key, "cut_face_material", m_strMaterialKey);
    (void)RegReadString(RegRoot::CurrentUser, key, "cut_face_tool", m_strToolKey);
}

void CTAVCutFaceDlg1::writeRegistry() const
{
    const std::string key = QuickToolChoice::ValueKey();
    (void)RegWriteDouble(key, "cut_face_x", m_dSizeX);
    (void)RegWriteDouble(key, "cut_face_y", m_dSizeY);
    (void)RegWriteDouble(key, "cut_face_z", m_dDepth);
    (void)RegWriteDword(key, "cut_face_dir", static_cast<std::uint32_t>(m_nDirection));
    (void)RegWriteString(key, "cut_face_material", m_strMaterialKey);
    (void)RegWriteString(key, "cut_face_tool", m_strToolKey);
}

bool CTAVCutFaceDlg1::OnInitDialog()
{
    // The order matters: the loaded vectors and the stored keys must both be there before
    // InitLists filters and selects.
    if (!m_choice.LoadChoices(/*allKinds=*/false)) {
        reject();
        return false;
    }
    readRegistry();
    if (!m_choice.InitLists(m_strMaterialKey, m_strToolKey)) {
        reject();
        return false;
    }
    {
        // Adding the first item to an empty combo box makes it current. Unblocked, that signal
        // would set m_nDirection to 0 and lose a stored 1 before it is selected below.
        const QSignalBlocker blocker(m_pDirection);
        m_pDirection->clear();
        m_pDirection->addItem(QString::fromStdString(LoadString(kIdsUpCut)));
        m_pDirection->addItem(QString::fromStdString(LoadString(kIdsDownCut)));
        m_pDirection->setCurrentIndex(m_nDirection);
    }
    // The members hold millimetres; format converts them to the user's unit, and editMm turns the
    // text back.
    const LengthFormat format = UserLengthFormat();
    m_pX->setText(QString::fromStdString(format.format(m_dSizeX, true)));
    m_pY->setText(QString::fromStdString(format.format(m_dSizeY, true)));
    m_pDepth->setText(QString::fromStdString(format.format(m_dDepth, true)));
    return true;
}

int CTAVCutFaceDlg1::DoModal()
{
    // Initialisation runs before the modal loop, so a failure returns IDCANCEL without the dialog
    // being run. A missing program or file service gives the same result.
    if (!OnInitDialog())
        return gui::IDCANCEL;
    ProgramHost* app = CurrentProgram();
    return app != nullptr && app->Files() != nullptr ? app->Files()->runModal(*this) : static_cast<int>(gui::IDCANCEL);
}

double CTAVCutFaceDlg1::editMm(const QLineEdit* edit) const
{
    return UserLengthFormat().parse(edit->text().toStdString(), /*round=*/false);
}

// Checks depth, then X, then Y, and stops at the first failure. The margins let through small
// rounding from unit conversion: with an X stroke of 150, 150.0005 passes and 150.002 fails. Depth
// may be 0, while X and Y must be at least 0.009.
int CTAVCutFaceDlg1::CheckValues(double depth, double x, double y, const double stroke[3])
{
    if (depth < -0.001 || depth > stroke[2] + 0.001)
        return kIdDepth;
    if (x < 0.009 || x > stroke[0] + 0.001)
        return kIdX;
    if (y < 0.009 || y > stroke[1] + 0.001)
        return kIdY;
    return 0;
}

bool CTAVCutFaceDlg1::Validate()
{
    // Without settings the strokes stay 0. No X can then be both at least 0.009 and at most 0.001,
    // so validation fails.
    double stroke[3] = {0.0, 0.0, 0.0};
    if (const CUserSettings* settings = panels::appSettings())
        settings->GetStroke(stroke);
    const int failed = CheckValues(editMm(m_pDepth), editMm(m_pX), editMm(m_pY), stroke);
    if (failed == 0)
        return true;
    const int unit = kUnitLength;
    // These are the nominal bounds shown to the user, without the small margins CheckValues
    // allows.
    const double low = failed == kIdDepth ? 0.0 : 0.01;
    const double high = failed == kIdDepth ? stroke[2] : failed == kIdX ? stroke[0] : stroke[1];
    (void)ShowRangeError(kRangeMessage, &low, &high, &unit);
    QLineEdit* edit = failed == kIdDepth ? m_pDepth : failed == kIdX ? m_pX : m_pY;
    edit->selectAll();
    edit->setFocus();
    return false;
}

// Each failure returns without closing, so the user can correct the input. The condition is looked
// up before the numbers are checked, and the registry is written only once everything has passed.
void CTAVCutFaceDlg1::accept()
{
    // An empty list has index -1, which must not reach the row maps below.
    if (m_pMaterial->currentIndex() < 0 || m_pTool->currentIndex() < 0)
        return;
    // The list row goes through m_toolRows to reach the tool, as filtering makes rows and vector
    // indices differ.
    m_choice.m_tool =
        m_choice
            .m_tools[static_cast<std::size_t>(m_choice.m_toolRows[static_cast<std::size_t>(m_pTool->currentIndex())])];
    const CTAVdbMaterial& material = m_choice.m_materials[static_cast<std::size_t>(
        m_choice.m_materialRows[static_cast<std::size_t>(m_pMaterial->currentIndex())])];
    m_strMaterialKey = RegGuidText(material.m_uuid);
    m_strToolKey = RegGuidText(m_choice.m_tool.m_uuid);
    CTAVdbCuttingDB* db = panels::conditionDatabase();
    CTAVdbCondition::ConditionValue condition;
    // A zero pitch would never finish the path: such a condition counts as missing.
    if (db == nullptr || !db->GetProcessCondition(0, material.m_uuid, m_choice.m_tool, condition, 0) ||
        !(condition.m_lfStepOver > 0.0) || !(condition.m_lfStepDown > 0.0)) {
        (void)BusyMessageBox(kIdsNoCondition);
        return;
    }
    m_condition = condition;
    if (!Validate())
        return;
    // The size and depth members change only after validation, so a rejected entry leaves the
    // previous values in place.
    m_dSizeX = editMm(m_pX);
    m_dSizeY = editMm(m_pY);
    m_dDepth = editMm(m_pDepth);
    // Saved before closing, so the next opening starts from these values; cancelling does not come
    // through here.
    writeRegistry();
    QDialog::accept();
}
