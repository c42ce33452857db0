// The "3rd" page: its controls, the path state, the field snapshot, loading from the job, and
// entering and leaving the page.
#include "app/panels/CMainPP3.h"

#include "app/controls/CRoundButton.h"
#include "app/controls/NumericEdit.h"
#include "app/gui/ControlMap.h"
#include "app/gui/DialogResult.h"
#include "app/machines/CVLRMachine.h"
#include "app/document/BusyMessageBox.h"
#include "app/panels/CPanelSet.h"
#include "app/panels/EditFocusFilter.h"
#include "app/document/PanelServices.h"
#include "app/settings/RangeError.h"
#include "app/document/ProgramServices.h"
#include "app/document/CCarvonaDoc.h"
#include "app/document/HelpViewer.h"
#include "app/resources/StringTable.h"

#include "conddb/CTAVdbCuttingDB.h"
#include "core/job/TAVCoreSetting.h"
#include "core/job/TAVFile.h"
#include "core/job/TAVMillingEnv.h"
#include "core/job/TAVProcess.h"
#include "core/job/TAVProject.h"
#include "core/model/TAVModel.h"
#include "core/job/TAVSupport.h"
#include "core/model/TAVWorkModel.h"
#include "math/TPMCLPath.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kIdsPathNone = 42890;
/// A size within this of the stock's own (mm) is no change.
constexpr double kUnchangedStockMm = 1e-7;
constexpr int kIdsPathSome = 42891;
constexpr int kIdsPathAll = 42892;
constexpr int kIdsNoMyTools = 43007;
constexpr int kIdsLabelY = 43039;
constexpr int kIdsLabelDiameter = 42910;
constexpr int kIdsFrom = 42931;
constexpr int kIdsPlaceTop = 43106;
constexpr int kIdsPlaceCentre = 43108;
constexpr int kIdsPlaceBottom = 43107;
constexpr int kHelpTopic = 1008;
/// A model offset that moved by this much or more (mm) invalidates the tool paths.
constexpr double kOffsetToleranceMm = 1e-7;
/// Minimum sizes at or below this (mm) are unset.
constexpr double kUnsetMinimumMm = 1e-4;
// Longest text a size field takes, in characters, counting any decimal point.
constexpr int kFieldCharacters = 10;
/// The way back from a stock the clamp cannot hold.
constexpr const char* kAskClampAgain = "クランプのタイプと「モデルの中心を原点に」を選び直しますか？\n"
                                       "選び直すと、モデルを配置し直して「モデルのサイズと向き」からやり直します。";

/// The path-state pictures: red, amber and green discs.
QPixmap pathPicture(int state)
{
    // Indexed by the path state in the same order as the texts in ShowPathStatus, so a state must
    // be 0, 1 or 2 and the two tables must change together.
    static const QColor colours[] = {QColor(210, 60, 50), QColor(230, 170, 40), QColor(60, 170, 80)};
    QPixmap picture(24, 24);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::darkGray, 1));
    painter.setBrush(colours[state]);
    painter.drawEllipse(QRect(2, 2, 20, 20));
    return picture;
}

// A path object that exists but is empty counts as no path, so a process counts as calculated only
// once its path has content.
bool hasPath(TAVProcess& process)
{
    const TPMCLPath* path = process.GetCLPath();
    return path != nullptr && !path->IsEmpty();
}

} // namespace

CMainPP3::CMainPP3(QWidget* parent) :
    CPanelPage(parent, /*stepButtons=*/true), m_pMaterial(new QComboBox(this)), m_pPlacement(new QComboBox(this)),
    m_pPlacementLabel(new QLabel("モデルの配置を選択してください。", this)), m_pLabelY(new QLabel("Y(&Y):", this)),
    m_pCreate(new QPushButton("切削データ作成", this)), m_pEdit(new QPushButton("編集...", this)),
    m_pGetSize(new QPushButton("サイズ計測...", this)), m_pPathPicture(new QLabel(this)), m_pPathText(new QLabel(this))
{
    auto* labelX = new QLabel("X(&X):", this);
    auto* labelZ = new QLabel("Z(&Z):", this);
    const std::pair<QWidget*, int> ids[] = {
        {m_pMaterial, kIdMaterial},
        {m_pPlacement, kIdPlacement},
        {m_pPlacementLabel, kIdPlacementLabel},
        {labelX, kIdLabelX},
        {m_pLabelY, kIdLabelY},
        {labelZ, kIdLabelZ},
        {m_pCreate, kIdCreate},
        {m_pEdit, kIdEdit},
        {m_pGetSize, kIdGetSize},
        {m_pPathPicture, kIdPathPicture},
        {m_pPathText, kIdPathText},
    };
    // The ids are what gui::control looks widgets up by later, for example in focusField and when
    // the minimum-size hints are filled in.
    for (const auto& [widget, id] : ids)
        gui::setControlId(widget, id);

    Body()->addWidget(new QLabel("材料の材質を選んでください。", this));
    Body()->addWidget(m_pMaterial);
    auto* sizeTitle = new QHBoxLayout;
    sizeTitle->addWidget(new QLabel("材料を用意し、サイズを入力してください。", this), 1);
    auto* help = new CRoundButtonQM(this);
    gui::setControlId(help, kIdHelp);
    help->setFixedSize(20, 20);
    sizeTitle->addWidget(help);
    Body()->addLayout(sizeTitle);

    auto* grid = new QGridLayout;
    const std::array<QLabel*, 3> labels{labelX, m_pLabelY, labelZ};
    const std::array<int, 3> hints{kIdHintX, kIdHintY, kIdHintZ};
    // The axis number 0, 1, 2 ties together the label, size field, unit and hint ids and m_pSizes.
    // Methods further down index kSizeIds and m_pSizes with the same number, so the X, Y, Z order
    // must hold in all of them.
    for (int axis = 0; axis < 3; ++axis) {
        auto* edit = new QLineEdit(this);
        gui::setControlId(edit, kSizeIds[axis]);
        edit->setMaxLength(kFieldCharacters);
        auto* unit = new QLabel("mm", this);
        gui::setControlId(unit, kUnitLabelIds[axis]);
        auto* hint = new QLabel("(***.**)", this);
        gui::setControlId(hint, hints[axis]);
        grid->addWidget(labels[axis], axis, 0);
        grid->addWidget(edit, axis, 1);
        grid->addWidget(unit, axis, 2);
        grid->addWidget(hint, axis, 3);
        m_pSizes[axis] = edit;
        // textChanged also fires when the code itself sets a text, so restored, loaded and
        // proposed values go through the same filter as typed ones.
        connect(edit, &QLineEdit::textChanged, this, [edit] { (void)FilterNumericEdit(edit, 0, -1); });
        new panels::EditFocusFilter(
            edit, [this, axis] { commitField(axis); }, /*selectOnFocusIn=*/false);
        // The four widgets of the Z row are kept together because a cylinder has only length and
        // diameter, and showZRow hides them as one.
        if (axis == 2)
            m_zRow = {labelZ, edit, unit, hint};
    }
    Body()->addLayout(grid);
    Body()->addWidget(m_pGetSize, 0, Qt::AlignRight);
    Body()->addWidget(m_pPlacementLabel);
    Body()->addWidget(m_pPlacement);
    Body()->addSpacing(8);
    Body()->addWidget(new QLabel("切削データ（ツールパス）を作ってください。", this));
    Body()->addWidget(new QLabel("パスの作成には時間がかかります。", this));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_pCreate);
    buttons->addWidget(m_pEdit);
    Body()->addLayout(buttons);
    auto* status = new QHBoxLayout;
    status->addWidget(m_pPathPicture);
    status->addWidget(m_pPathText, 1);
    Body()->addLayout(status);

    connect(m_pEdit, &QPushButton::clicked, this, [this] { OnBnClickedEdit(); });
    connect(m_pCreate, &QPushButton::clicked, this, [this] { OnBnClickedCreate(); });
    connect(help, &QPushButton::clicked, this, [this] { OnBnClickedHelp(); });
    connect(m_pGetSize, &QPushButton::clicked, this, [this] { OnBnClickedGetSize(); });
    // Both combo boxes use activated, which Qt emits only for a choice by the user. The
    // setCurrentIndex calls in RestoreFieldSnapshot and OnSetActive therefore do not run these
    // handlers.
    connect(m_pMaterial, &QComboBox::activated, this, [this] { OnCbnSelchangeMaterial(); });
    connect(m_pPlacement, &QComboBox::activated, this, [this] { OnCbnSelchangePlacement(); });
}

CMainPP3::~CMainPP3() = default;

// ---- Small helpers ----

TAVFile* CMainPP3::job() const
{
    return m_pDocument != nullptr ? m_pDocument->GetTAVFile() : nullptr;
}

// Null when there is no document, no job or no stock. A non-null result also proves that
// m_pDocument is set, which rebuildStockDisplay relies on.
TAVWorkModel* CMainPP3::stock() const
{
    TAVFile* file = job();
    return file != nullptr ? file->GetWorkModel() : nullptr;
}

QLineEdit* CMainPP3::sizeEdit(int axis) const
{
    return m_pSizes.at(static_cast<std::size_t>(axis));
}

void CMainPP3::redraw()
{
    if (m_pDocument != nullptr)
        m_pDocument->RedrawViews();
}

// Without a document the answer is -1, neither yes nor no. Callers stop only on IDNO and reset the
// path picture only on IDYES, so -1 lets the change go through quietly.
int CMainPP3::askClearPaths()
{
    // The document's flag says "ask"; the page's says "only announce".
    return m_pDocument != nullptr ? m_pDocument->ConfirmClearAllPaths(!m_bNoticeOnly) : -1;
}

void CMainPP3::rebuildStockDisplay(bool second)
{
    TAVWorkModel* work = stock();
    if (work == nullptr)
        return;
    // The stock is drawn inside WithViewContext, and SetUpDisplay runs before Display so that what
    // is drawn comes from the sizes just stored in the stock.
    m_pDocument->WithViewContext([work, second] {
        work->SetUpDisplay();
        work->Display();
        if (second)
            work->Display2();
    });
}

void CMainPP3::focusField(int id)
{
    auto* edit = gui::control<QLineEdit>(this, id);
    if (edit == nullptr)
        return;
    edit->setFocus();
    edit->selectAll();
}

// The rows are hidden explicitly, so isHidden() on the Z field in FindChangedField tells block
// from cylinder even while the page itself is not on screen.
void CMainPP3::showZRow(bool show)
{
    for (QWidget* widget : m_zRow)
        widget->setHidden(!show);
}

// For a cylinder the Y field holds the diameter, not a width. The code that stores it therefore
// halves it to get the radius.
void CMainPP3::setYLabel(bool cylinder)
{
    const QString text = LoadQString(cylinder ? kIdsLabelDiameter : kIdsLabelY);
    m_pLabelY->setText(text);
    // The diameter sign sits a little to the left of the Y label's place.
    m_pLabelY->setContentsMargins(0, 0, cylinder && text.startsWith(QString::fromUtf8("Φ")) ? 4 : 0, 0);
}

// ---- Page object ----

bool CMainPP3::OnInitDialog()
{
    (void)CPanelPage::OnInitDialog();
    ShowPathStatus(kPathNone);
    m_YLabelRect = m_pLabelY->geometry();
    m_bFieldCommit = false;
    // The row number doubles as the job's GetModelZPos value: 0 top, 1 centre, 2 bottom.
    // stockModelPosition reads 0 and 2 the same way, so the order of these entries must not
    // change.
    m_pPlacement->clear();
    for (const int id : {kIdsPlaceTop, kIdsPlaceCentre, kIdsPlaceBottom})
        m_pPlacement->addItem(LoadQString(id));
    m_pPlacement->setCurrentIndex(1);
    return true;
}

void CMainPP3::OnBnClickedHelp()
{
    ShowHelpTopic(kHelpTopic);
}

// The path state also decides how far the user can go: step 5 when all output processes have a
// path, otherwise step 3. The document must get the new index before the step buttons are
// refreshed. Without a document only the picture and text change.
void CMainPP3::ShowPathStatus(int state)
{
    static const int texts[] = {kIdsPathNone, kIdsPathSome, kIdsPathAll};
    m_pPathPicture->setPixmap(pathPicture(state));
    m_pPathPicture->setProperty("bitmapState", state);
    m_pPathText->setText(LoadQString(texts[state]));
    m_nReachableStep = state == kPathAll ? 5 : 3;
    if (m_pDocument != nullptr) {
        m_pDocument->SetStepIndex(m_nReachableStep);
        EnableStepButtons();
    }
    redraw();
}

// Only processes flagged for output are counted. With three of them, two calculated gives
// kPathSome, three kPathAll and none kPathNone; no output process at all is also kPathNone. This
// is more than a query: when a path is missing it also switches the job's simulation mode on.
int CMainPP3::GetPathState()
{
    TAVFile* file = job();
    TAVProject* project = file != nullptr ? file->GetTAVProject() : nullptr;
    if (project == nullptr)
        return kPathNone;
    int outputs = 0;
    int calculated = 0;
    for (std::int32_t i = 0; i < project->GetProcessNumber(); ++i) {
        TAVProcess* process = project->GetProcess(i);
        if (process == nullptr || !process->GetOutPutFlag())
            continue;
        ++outputs;
        if (hasPath(*process))
            ++calculated;
    }
    if (outputs == 0)
        return kPathNone;
    if (calculated != outputs)
        file->SetCreateSimMode(true);
    if (calculated == outputs)
        return kPathAll;
    return calculated > 0 ? kPathSome : kPathNone;
}

// Acts only on a real change of state. Going from off to on drops the job's tool paths, so the
// early return is what lets OnSetActive call this with true on each visit without losing
// calculated paths.
void CMainPP3::EnableCreate(bool on)
{
    if (on == m_pCreate->isEnabled())
        return;
    m_pCreate->setEnabled(on);
    m_pEdit->setEnabled(on);
    TAVFile* file = job();
    if (file == nullptr)
        return;
    if (on && file->GetTAVProject() != nullptr)
        file->GetTAVProject()->ClearCLPath();
    file->SetCreateSimMode(true);
}

// The texts and the stock size are taken together so that a refused edit can put both back in
// step. If there is no stock, the size saved earlier stays.
void CMainPP3::SaveFieldSnapshot()
{
    m_Snapshot.material = m_pMaterial->currentIndex();
    for (int axis = 0; axis < 3; ++axis)
        m_Snapshot.texts[axis] = sizeEdit(axis)->text();
    if (TAVWorkModel* work = stock())
        m_Snapshot.size = work->GetWorkSize();
}

void CMainPP3::RestoreFieldSnapshot()
{
    // Disarming makes the next OnJobReset only arm itself and return. RefocusField calls
    // OnSetActive right after this, and an armed reset there could wipe the sizes just put back.
    m_bResetArmed = false;
    m_pMaterial->setCurrentIndex(m_Snapshot.material);
    for (int axis = 0; axis < 3; ++axis)
        sizeEdit(axis)->setText(m_Snapshot.texts[axis]);
    if (TAVWorkModel* work = stock()) {
        work->SetWorkSize(m_Snapshot.size);
        work->SetWorkLength(m_Snapshot.size.x);
        // Y is the diameter for a cylinder, so a saved size of 27 restores a radius of 13.5.
        work->SetWorkRadius(m_Snapshot.size.y / 2.0);
    }
    TAVFile* file = job();
    if (file != nullptr && file->GetMilling() != nullptr && file->GetMilling()->GetModelZPos() >= 0)
        m_pPlacement->setCurrentIndex(file->GetMilling()->GetModelZPos());
}

// Returns 0 for the material, 1 to 3 for X, Y and Z, and -1 for no change. The first difference
// wins, so a new material hides a size changed along with it. Texts are compared, not numbers: 27
// and 27.0 differ here, and CommitFields compares the values later.
int CMainPP3::FindChangedField()
{
    if (m_pMaterial->currentIndex() != m_Snapshot.material)
        return 0;
    const auto differs = [this](int axis) {
        return sizeEdit(axis)->text().compare(m_Snapshot.texts[axis], Qt::CaseInsensitive) != 0;
    };
    if (differs(0))
        return 1;
    if (differs(1))
        return 2;
    if (!sizeEdit(2)->isHidden() && differs(2))
        return 3;
    return -1;
}

void CMainPP3::UpdatePage(bool reset)
{
    // Set before the early return, so a plain reset also makes askClearPaths announce instead of
    // ask. The flag stays up until the next activation ends and EndActivation clears it.
    m_bNoticeOnly = true;
    TAVFile* file = job();
    if (reset || file == nullptr || file->GetMilling() == nullptr)
        return;
    if (TAVWorkModel* work = file->GetWorkModel()) {
        file->GetMilling()->GetWorkMethod(work);
        m_pDocument->WithViewContext([work, file] { work->UpdateDisplay(file, 0.0); });
        work->Erase();
    }
    LoadFromJob();
    // The buttons are enabled directly and not through EnableCreate, which would clear the tool
    // paths of the job just loaded. The next EnableCreate(true) then finds them enabled and
    // returns early.
    m_pCreate->setEnabled(true);
    m_pEdit->setEnabled(true);
    SaveFieldSnapshot();
}

// Fills the m_Cur values from what the job has stored. At the next activation RememberJobState
// moves them to the m_Prev values, so OnSetActive compares the stored job with the present machine
// and choice.
void CMainPP3::LoadFromJob()
{
    TAVFile* file = job();
    if (file == nullptr || file->GetMilling() == nullptr)
        return;
    const TAVMillingEnv& env = *file->GetMilling();
    if (const TAVCoreSetting* core = file->GetCoreSetting()) {
        std::int32_t atcStock = 0;
        core->GetMachineData(m_CurMachine.machine_id, m_CurMachine.spindle_id, m_CurMachine.rotation_id,
                             m_CurMachine.atc_id, atcStock, m_CurMachine.table_id);
        m_CurMachine.atc_stock = atcStock;
    }
    m_vCurOffset = env.GetPP3TransVec();
    m_CurChoice.detail_type = env.EnqGetDetailType();
    m_CurChoice.shape = env.EnqGetShape();
    m_CurChoice.work_shape = env.EnqGetWorkShape();
    m_CurChoice.cut_face = env.EnqGetCutFace();
    m_CurChoice.decided = env.EnqGetDecidede();
    m_CurChoice.add_support = env.EnqGetAddSupport();
    TAVWorkModel* work = file->GetWorkModel();
    if (work == nullptr)
        return;
    m_bEntered = {true, true, true};
    // Sizes below this count as not set. The fields are then left alone and the stock, drawn a
    // moment before, is erased again.
    constexpr double kSetMm = 1e-6;
    const TPMVec3D size = work->GetWorkSize();
    if (isBlock()) {
        showZRow(true);
        setYLabel(false);
        m_pDocument->WithViewContext([work] { work->Display(); });
        if (size.x >= kSetMm && size.y >= kSetMm && size.z >= kSetMm) {
            for (int axis = 0; axis < 3; ++axis)
                SetEditLength(kSizeIds[axis], size[axis]);
            OnEnKillfocusSizeX();
        } else {
            work->Erase();
        }
    } else {
        showZRow(false);
        setYLabel(true);
        m_pDocument->WithViewContext([work] { work->Display(); });
        if (work->GetWorkLength() >= kSetMm && work->GetWorkRadius() >= kSetMm) {
            SetEditLength(kIdSizeX, work->GetWorkLength());
            // The stock stores a radius but the field shows a diameter: a radius of 13.5 appears
            // as 27.
            SetEditLength(kIdSizeY, 2.0 * work->GetWorkRadius());
            OnEnKillfocusSizeX();
        } else {
            work->Erase();
        }
    }
}

// The material list is refilled from the changed database, and the path state is counted anew from
// the job instead of being taken from the last picture shown.
void CMainPP3::OnCuttingDBChanged()
{
    FillMaterialCombo();
    ShowPathStatus(GetPathState());
}

void CMainPP3::OnJobReset()
{
    // The first call only arms the reset; a later one zeroes the stock and empties the fields. It
    // stays armed until RestoreFieldSnapshot disarms it, and a caller that needs the wipe at once
    // must set the flag first, as offerClampAgain does.
    if (!m_bResetArmed) {
        m_bResetArmed = true;
        return;
    }
    if (TAVWorkModel* work = stock()) {
        work->SetWorkSize(TPMVec3D(0.0, 0.0, 0.0));
        work->SetWorkCenter(TPMVec3D(0.0, 0.0, 0.0));
        work->SetWorkRadius(0.0);
        work->SetWorkLength(0.0);
        m_bEntered = {false, false, false};
        for (QLineEdit* edit : m_pSizes)
            edit->clear();
    }
}

// Writes the offset remembered at activation into the job, where LoadFromJob reads it back as the
// base for the next comparison.
void CMainPP3::StoreModelOffset()
{
    TAVFile* file = job();
    if (file == nullptr || file->GetMilling() == nullptr)
        return;
    file->GetMilling()->SetPP3TransVec(m_vCurOffset);
    InvalidateEmptyStock();
}

void CMainPP3::OnBnClickedEdit()
{
    panels::WaitCursor wait;
    TAVFile* file = job();
    CTAVdbCuttingDB* db = panels::conditionDatabase();
    if (file == nullptr || file->GetMilling() == nullptr || db == nullptr)
        return;
    std::vector<TAVdbToolInfo> tools;
    const CMachineConfig machine = panels::configuredMachineCopy();
    // The detail panel opens only if the search succeeds and finds at least one tool for the job's
    // material within the machine's tool limit. Otherwise the page stays and a message appears.
    if (db->EnableToolList(file->GetMilling()->GetCuttingMaterial(), tools, machine.GetToolLimit()) && !tools.empty()) {
        if (m_pPanelSet != nullptr)
            (void)m_pPanelSet->SetActive("Detail");
        return;
    }
    (void)BusyMessageBox(kIdsNoMyTools);
}

// ---- Activation and leaving ----

void CMainPP3::RememberJobState()
{
    TAVFile* file = job();
    if (file == nullptr || file->GetModel() == nullptr)
        return;
    if (TAVProject* project = file->GetTAVProject())
        m_pDocument->WithViewContext([project, file] { project->SetUpMolderFlask(file); });
    if (TAVWorkModel* work = file->GetWorkModel())
        work->SetIsDisplay(true);
    // The old values must move to m_Prev before m_Cur is read afresh, or each later comparison in
    // OnSetActive would find no difference. For the same reason this runs once per activation.
    m_PrevMachine = m_CurMachine;
    m_vPrevOffset = m_vCurOffset;
    m_PrevChoice = m_CurChoice;
    m_CurMachine = panels::configuredMachineCopy();
    m_vCurOffset = file->GetModel()->GetMoveMatrix();
    m_pDocument->GetMillingChoice(m_CurChoice);
}

// Checks the stored stock, not the texts, and shows no message. With no stock there is nothing to
// exceed, so the answer is true.
bool CMainPP3::AreSizesWithinLimits()
{
    TAVWorkModel* work = stock();
    if (work == nullptr)
        return true;
    const TPMVec3D size = work->GetWorkSize();
    for (int axis = 0; axis < 3; ++axis) {
        if (!CheckMaxSize(axis, size, /*showMessage=*/false))
            return false;
    }
    return true;
}

namespace {

/// The stock's model position for the configured table and rotary unit and the placement.
int stockModelPosition(const CMachineConfig& machine, std::int32_t modelZPos)
{
    // The order of the tests matters: the table wins over the rotary unit, and both win over the
    // user's placement. A placement other than 0 or 2, including a negative unset one, gives the
    // centre.
    if (machine.table_id == 11)
        return TAVWorkModel::TAV_POSITION_TOP_ABOVE_MODEL;
    if (machine.rotation_id == 11)
        return TAVWorkModel::TAV_POSITION_MODEL_MAX_XY;
    if (modelZPos == 0)
        return TAVWorkModel::TAV_POSITION_TOP_AT_MODEL;
    if (modelZPos == 2)
        return TAVWorkModel::TAV_POSITION_BOTTOM_AT_MODEL;
    return TAVWorkModel::TAV_POSITION_CENTER;
}

} // namespace

// Compares the job as last remembered with the present state, then wipes, reshapes or keeps the
// stock before it sets up the fields and buttons. The commit code calls it again to redraw the
// page after restoring values, and a call made while one is still running returns false at once.
bool CMainPP3::OnSetActive()
{
    if (m_bActivating)
        return false;
    panels::WaitCursor wait;
    m_bActivating = true;
    // The destructor clears both flags on each way out, including the early returns below. If
    // m_bActivating stayed set, the page could never be activated again.
    struct EndActivation {
        CMainPP3& page;
        ~EndActivation()
        {
            page.m_bActivating = false;
            page.m_bNoticeOnly = false;
        }
    } end{*this};

    if (m_pDocument == nullptr)
        return false;
    m_pDocument->m_nCurrentStep = 3;
    SaveStepIndex();
    FillMaterialCombo();
    m_CurMachine = panels::configuredMachineCopy();
    const bool hidePlacement =
        m_CurMachine.IsMachineId9or10() || m_CurMachine.IsMachineId11() || m_CurMachine.HasRotaryUnit();
    m_pPlacement->setHidden(hidePlacement);
    m_pPlacementLabel->setHidden(hidePlacement);

    TAVFile* file = job();
    if (file == nullptr)
        return false;
    TAVMillingEnv* env = file->GetMilling();
    if (env != nullptr && env->GetModelZPos() >= 0)
        m_pPlacement->setCurrentIndex(env->GetModelZPos());
    if (TAVProject* project = file->GetTAVProject())
        project->Erase();
    TAVModel* model = file->GetModel();
    if (model == nullptr)
        return false;
    TAVWorkModel* work = file->GetWorkModel();
    if (work != nullptr) {
        work->SetIsDisplay(true);
        // The model box and the stock's place relative to it are set before SetUpStockShape can
        // run below.
        work->SetTargetModelBox(model->GetDspMinMax());
        work->SetModelPosition(stockModelPosition(m_CurMachine, env != nullptr ? env->GetModelZPos() : 1));
    }
    RememberJobState();

    const bool modelMoved = !m_vPrevOffset.IsEqual(m_vCurOffset, kOffsetToleranceMm);
    // A changed model or stock shape, a moved model or a stock over the limits makes the old sizes
    // meaningless, so a reset is requested and the paths are cleared. An offset that differs by
    // 1e-8 mm still counts as unmoved.
    if ((env != nullptr && env->IsChangeModelStatus()) || m_PrevChoice.work_shape != m_CurChoice.work_shape ||
        modelMoved || !AreSizesWithinLimits()) {
        OnJobReset();
        if (env != nullptr)
            env->ChangeModelStatus(false);
        if (file->GetTAVProject() != nullptr)
            file->GetTAVProject()->ClearCLPath();
        m_bRebuildStock = true;
    } else if (m_PrevMachine.machine_id != m_CurMachine.machine_id ||
               m_PrevMachine.HasRotaryUnit() != m_CurMachine.HasRotaryUnit() || m_PrevMachine.HasRotaryUnit() ||
               !(m_PrevChoice == m_CurChoice)) {
        m_bRebuildStock = true;
    }
    if (m_bRebuildStock)
        SetUpStockShape();
    m_bRebuildStock = false;
    TPMVec3D minimum = work != nullptr ? work->GetMinSize() : TPMVec3D(0.0, 0.0, 0.0);
    // If a minimum is still unset, the shape is set up once more to obtain it. Z counts only for a
    // block, since a cylinder has no Z field.
    if (work != nullptr &&
        (minimum.x <= kUnsetMinimumMm || minimum.y <= kUnsetMinimumMm || (isBlock() && minimum.z <= kUnsetMinimumMm))) {
        SetUpStockShape();
        minimum = work->GetMinSize();
    }

    const LengthFormat format = UserLengthFormat();
    const std::array<int, 3> hints{kIdHintX, kIdHintY, kIdHintZ};
    for (int axis = 0; axis < 3; ++axis) {
        const std::string text = "(" + format.format(minimum[axis], /*convert=*/true) + LoadString(kIdsFrom) + ")";
        gui::control<QLabel>(this, hints[axis])->setText(QString::fromStdString(text));
    }

    // The stock is kept only if its shape is the same as before and it reaches the minimum size.
    // Otherwise it is reset and hidden, and creating paths is disabled until a usable size is
    // entered.
    if (m_PrevChoice.work_shape == m_CurChoice.work_shape && IsStockAtLeastMinimum(isBlock())) {
        rebuildStockDisplay(/*second=*/false);
        redraw();
        EnableCreate(true);
    } else {
        OnJobReset();
        if (work != nullptr) {
            work->ResetIsCreate();
            work->SetIsDisplay(false);
        }
        redraw();
        EnableCreate(false);
    }
    RefreshSizeFields();

    if (m_CurMachine.work_sense) {
        const std::unique_ptr<CVLRMachine> machine = CVLRMachine::Create();
        m_pGetSize->setEnabled(true);
        const ProgramHost* app = CurrentProgram();
        // The button is enabled first and taken back when Connect returns non-zero, unless the
        // running program has a menu extension.
        if (machine->Connect("") != 0 && !(app != nullptr && app->HasMenuExtension()))
            m_pGetSize->setEnabled(false);
    } else {
        m_pGetSize->setEnabled(false);
    }

    // Stays false when the stock does not fit, so no size is proposed into fields that were just
    // disabled.
    bool allEmpty = false;
    if (!CheckStockFitsMachine()) {
        for (QLineEdit* edit : m_pSizes)
            edit->setEnabled(false);
        m_pGetSize->setEnabled(false);
        EnableCreate(false);
        ShowPathStatus(GetPathState());
        // What made the stock too big (the clamp, the model's place in it) was chosen at the
        // import: the way back is offered once the page is up.
        if ((m_CurMachine.IsMachineId9or10() || m_CurMachine.IsMachineId11()) && !m_bClampOfferPending) {
            // Activation can run several times before the timer fires; the flag keeps a second
            // question from being queued while one is waiting.
            m_bClampOfferPending = true;
            QTimer::singleShot(0, this, [this] { offerClampAgain(); });
        }
    } else {
        const bool xyEmpty = sizeEdit(0)->text().isEmpty() && sizeEdit(1)->text().isEmpty();
        allEmpty = IsCylinder() ? xyEmpty : xyEmpty && sizeEdit(2)->text().isEmpty();
        for (QLineEdit* edit : m_pSizes)
            edit->setEnabled(true);
    }
    if (work != nullptr)
        work->SetIs4Axis(IsCylinder());

    const double x = sizeFieldMm(0, false);
    const double y = sizeFieldMm(1, false);
    const double z = sizeFieldMm(2, false);
    // A stock is shown only if all sizes its shape needs are above zero; for a cylinder Z is
    // ignored. A partly filled page has its stock erased.
    if (x > 0.0 && y > 0.0 && (IsCylinder() || z > 0.0))
        OnEnKillfocusSizeX();
    else if (work != nullptr)
        work->Erase();
    // Taken before a stock is proposed, so it holds the fields as the activation left them.
    SaveFieldSnapshot();

    if (allEmpty && m_CurMachine.IsMachineId9or10()) {
        m_bCommitted = true;
        proposeJewelleryStock();
        m_bCommitted = false;
    }
    return CPanelPage::OnSetActive();
}

void CMainPP3::offerClampAgain()
{
    m_bClampOfferPending = false;
    // Only while this page still shows the stock that does not fit.
    if (m_pDocument == nullptr || m_pPanelSet == nullptr || m_pPanelSet->GetActivePage() != this ||
        sizeEdit(0)->isEnabled())
        return;
    if (BusyMessageBox(QString::fromUtf8(kAskClampAgain), gui::MB_YESNO | gui::MB_ICONQUESTION) != gui::IDYES)
        return;
    // The stock of the old placement goes with it: the page lets go without a question.
    (void)m_pDocument->AskClampAgain([this] {
        // Arms the reset by hand so that the next call wipes the sizes immediately instead of only
        // arming.
        m_bResetArmed = true;
        OnJobReset();
    });
}

// Setting the text moves no focus, so the commit that normally follows leaving the field has to be
// called here. The value is given in mm and written in the user's unit, cut off and not rounded.
void CMainPP3::setFieldAndCommit(int axis, double mm)
{
    std::string text = UserLengthFormat().formatTrunc(mm, /*round=*/false);
    sizeEdit(axis)->setText(QString::fromStdString(text));
    commitField(axis);
}

void CMainPP3::proposeJewelleryStock()
{
    TAVFile* file = job();
    TAVWorkModel* work = stock();
    if (file == nullptr || work == nullptr || file->GetModel() == nullptr)
        return;
    const TPMBox3D box = file->GetModel()->GetDspMinMax();
    double d[3];
    // The smallest size centred on the origin that still covers the model. A box from -10 to 25
    // gives 2 × 25 = 50, not its own width of 35.
    for (int axis = 0; axis < 3; ++axis)
        d[axis] = 2.0 * std::max(std::fabs(box.GetMin()[axis]), box.GetMax()[axis]);
    const TPMVec3D m = work->GetMinSize();
    const std::int32_t unit = m_CurMachine.rotation_id;
    switch (unit) {
    case 6:
        // The fixed size is proposed only if the required minimum fits into it. A minimum of 150
        // by 25 gets 155 by 27, while one of 150 by 30 leaves both fields empty for the user.
        if (m.x <= 155.0 && m.y <= 27.0 && IsCylinder()) {
            setFieldAndCommit(0, 155.0);
            setFieldAndCommit(1, 27.0);
        }
        return;
    case 7:
        // All three sizes are proposed together or not at all. A model needing 50, 60 and 14 gets
        // 58, 64 and 16; one needing 18 in Z gets nothing. Unlike the other units, this one and
        // unit 9 go by the centred size of the model and not by the stock's minimum.
        if (d[0] <= 58.0 && d[1] <= 64.0 && d[2] <= 16.0) {
            setFieldAndCommit(0, 58.0);
            setFieldAndCommit(1, 64.0);
            setFieldAndCommit(2, 16.0);
        }
        return;
    case 9:
        if (d[0] <= 45.0 && d[1] <= 37.0 && d[2] <= 16.0) {
            setFieldAndCommit(0, 45.0);
            setFieldAndCommit(1, 37.0);
            setFieldAndCommit(2, 16.0);
        }
        return;
    case 8:
    case 10:
        // Only X is proposed for these units; the remaining sizes are left for the user to type.
        if (m.x <= 16.0)
            setFieldAndCommit(0, 16.0);
        return;
    case 11:
        // X stays empty here. A cylinder needs only its diameter, while a block gets Y and Z, and
        // only if both minimums fit.
        if (IsCylinder()) {
            if (m.y <= 27.0)
                setFieldAndCommit(1, 27.0);
        } else if (m.y <= 27.0 && m.z <= 27.0) {
            setFieldAndCommit(1, 27.0);
            setFieldAndCommit(2, 27.0);
        }
        return;
    default:
        if (m_CurMachine.table_id == 11 && m.y <= 27.0 && m.z <= 27.0) {
            setFieldAndCommit(1, 27.0);
            setFieldAndCommit(2, 27.0);
        }
        return;
    }
}

bool CMainPP3::OnKillActive()
{
    panels::WaitCursor wait;
    m_bCommitted = false;
    // A refused commit returns false so that the page stays active with the old values back. The
    // snapshot is saved only after a successful commit and becomes the base against which the next
    // change is measured.
    if (!CommitFields()) {
        m_bCommitted = true;
        return false;
    }
    SaveFieldSnapshot();
    InvalidateEmptyStock();
    return CPanelPage::OnKillActive();
}

// True means the field is empty and may stay so. False means the caller should read a number,
// either because there is text or because the user answered no and the old value has been put
// back, which CommitFields then reads.
bool CMainPP3::AcceptEmptyField(int id)
{
    if (id != kIdSizeX && id != kIdSizeY && id != kIdSizeZ)
        return false;
    auto* edit = gui::control<QLineEdit>(this, id);
    if (!edit->text().isEmpty())
        return false;
    const int answer = askClearPaths();
    if (answer != gui::IDNO) {
        if (answer == gui::IDYES)
            ShowPathStatus(kPathNone);
        return true;
    }
    RestoreFieldSnapshot();
    (void)OnSetActive();
    (void)RefocusField(id, /*withMessage=*/false);
    return false;
}

// The result is passed on as the result of CommitFields. True lets the commit pass with the fields
// as they are, when the too-small message is not answered with OK. False means the old values are
// back and the page must stay. A negative id restores without moving the focus.
bool CMainPP3::RefocusField(int id, bool withMessage)
{
    if (withMessage && ShowStockTooSmall() != gui::IDOK)
        return true;
    RestoreFieldSnapshot();
    (void)OnSetActive();
    if (id >= 0)
        focusField(id);
    return false;
}

bool CMainPP3::CommitFields()
{
    const std::array<QString, 3> texts{sizeEdit(0)->text(), sizeEdit(1)->text(), sizeEdit(2)->text()};
    const bool xyEmpty = texts[0].isEmpty() && texts[1].isEmpty();
    // An entirely empty page is a valid state and may be left once the user agrees to lose the
    // paths. For a cylinder only X and Y are looked at, because the Z row is hidden.
    if (IsCylinder() ? xyEmpty : xyEmpty && texts[2].isEmpty()) {
        const int answer = askClearPaths();
        if (answer == gui::IDNO)
            return RefocusField(kIdSizeX, /*withMessage=*/true);
        if (answer == gui::IDYES)
            ShowPathStatus(kPathNone);
        return true;
    }

    // -1 marks a size that was accepted as empty. The allSet test below looks for values of at
    // least 0, so one empty field is enough to keep the stored stock untouched.
    TPMVec3D v(-1.0, -1.0, -1.0);
    std::array<bool, 3> read{false, false, false};
    if (!AcceptEmptyField(kIdSizeX)) {
        v.x = sizeFieldMm(0, false);
        read[0] = true;
    }
    if (!AcceptEmptyField(kIdSizeY)) {
        v.y = sizeFieldMm(1, false);
        read[1] = true;
    }
    if (isBlock()) {
        if (!AcceptEmptyField(kIdSizeZ)) {
            v.z = sizeFieldMm(2, false);
            read[2] = true;
        }
    } else {
        // A cylinder is as deep as it is wide: length 155 and diameter 27 give the size (155, 27,
        // 27). An empty diameter carries its -1 over to Z.
        v.z = v.y;
    }
    for (int axis = 0; axis < (isBlock() ? 3 : 2); ++axis) {
        if (!read[axis])
            continue;
        // Only fields actually read are checked, in X, Y, Z order, and the first failure ends the
        // commit. The maximum check shows its own message, so RefocusField is told to stay silent;
        // for the minimum it is RefocusField that shows one.
        if (!CheckMaxSize(axis, v, /*showMessage=*/true))
            return RefocusField(kSizeIds[axis], /*withMessage=*/false);
        if (!CheckMinSize(axis, sizeEdit(axis)->text()))
            return RefocusField(kSizeIds[axis], /*withMessage=*/true);
    }

    const int which = FindChangedField();
    // With no text or material changed since the snapshot, the page is left without touching the
    // paths, the stock or the document's modified flag.
    if (which == -1)
        return true;
    // The user is asked about the paths for a new material or Z size, and for a new Y size on a
    // cylinder or with a rotary unit. A change in X alone, or in Y on a plain block, passes
    // without a question.
    const bool asks = which == 0 || which == 3 || (which == 2 && (IsCylinder() || m_CurMachine.HasRotaryUnit()));
    if (asks) {
        const int answer = askClearPaths();
        // The field numbers 1 to 3 map to kSizeIds 0 to 2, so the focus returns to the field that
        // was refused. The material has no size field, hence -1.
        if (answer == gui::IDNO)
            return RefocusField(which == 0 ? -1 : kSizeIds[which - 1], /*withMessage=*/false);
        if (answer == gui::IDYES)
            ShowPathStatus(kPathNone);
    }
    TAVFile* file = job();
    TAVWorkModel* work = stock();
    const bool allSet = v.x >= 0.0 && v.y >= 0.0 && (IsCylinder() || v.z >= 0.0);
    // A text that reads as the stored size (a refused value put back, a field rewritten in its
    // display precision) changes nothing the job must be saved for.
    bool changed = work == nullptr || !allSet;
    if (work != nullptr && allSet) {
        const TPMVec3D stored = work->GetWorkSize();
        for (int axis = 0; axis < 3; ++axis)
            changed = changed || std::fabs(stored[axis] - v[axis]) >= kUnchangedStockMm;
    }
    if (work != nullptr && allSet) {
        // Size, length and radius describe the same stock and are set together, before the display
        // is rebuilt from them. RestoreFieldSnapshot writes the same three.
        work->SetWorkSize(v);
        work->SetWorkLength(v.x);
        work->SetWorkRadius(v.y / 2.0);
        rebuildStockDisplay(/*second=*/false);
    }
    if (file != nullptr) {
        TAVSupport* support = file->GetSupport();
        // Supports that are on display are set up again after the stock has its new size; hidden
        // ones are left alone.
        if (support != nullptr && support->IsDisplay())
            m_pDocument->WithViewContext([support, file] { support->SetUpDisplay(file, nullptr); });
    }
    if (changed)
        m_pDocument->SetModifiedFlag();
    redraw();
    return true;
}
