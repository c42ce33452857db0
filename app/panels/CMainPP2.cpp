// The "2nd" page: what to make.
#include "app/panels/CMainPP2.h"

#include "app/controls/CRoundButton.h"
#include "app/controls/CStaticFinishPreview.h"
#include "app/gui/ControlMap.h"
#include "app/gui/DialogResult.h"
#include "app/document/BusyMessageBox.h"
#include "app/panels/CPanelSet.h"
#include "app/document/CProcessBuilder.h"
#include "app/document/PanelServices.h"
#include "app/document/CMachineConfig.h"
#include "app/document/CUserSettings.h"
#include "app/document/SettingsHost.h"
#include "app/document/CCarvonaDoc.h"
#include "app/document/HelpViewer.h"

#include "conddb/CTAVdbCuttingDB.h"
#include "core/job/TAVFile.h"
#include "core/job/TAVMillingEnv.h"
#include "core/job/TAVProject.h"
#include "core/model/TAVModel.h"
#include "core/job/TAVSupport.h"
#include "core/model/TAVWorkModel.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>
#include <initializer_list>

namespace {

using panels::conditionDatabase;
using panels::configuredMachine;
using panels::isOneOf;

constexpr int kIdsNoMyTools = 43007;
/// The help topics of the three questions.
constexpr int kHelpShape = 1000;
constexpr int kHelpDetail = 1001;
constexpr int kHelpStock = 1002;
constexpr int kIdsBuildFailed = 42954;
// Below this a move component counts as zero, so setStock treats the model as already on the axis
// and skips the redraw.
constexpr double kZeroMoveMm = 1e-07;
/// Slack for the decimal eccentric tolerance held in binary.
constexpr double kEccentricSlackMm = 1e-9;

/// Checks or clears `button` even when it is the checked one of an exclusive group.
void setRadio(QRadioButton* button, bool checked)
{
    // Qt refuses to uncheck the checked button of an exclusive group, so exclusivity is lifted
    // around setChecked. While it is lifted, checking one button does not clear its partner, which
    // is why UpdateControls sets both buttons of a pair.
    QButtonGroup* group = button->group();
    if (group != nullptr)
        group->setExclusive(false);
    button->setChecked(checked);
    if (group != nullptr)
        group->setExclusive(true);
}

/// The answer pictures: a small drawing of each answer.
QPixmap answerPicture(int id)
{
    QPixmap picture(120, 64);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor stock(205, 170, 125);
    const QColor model(90, 140, 200);
    const QColor support(220, 80, 60);
    painter.setPen(QPen(Qt::darkGray, 1));
    // Fills from `top` down to 8 px above the lower edge: a top of 16 gives a height of 64 - 16 -
    // 8 = 40. The cut-face lines at y 14 and 58 then lie just outside the block.
    const auto block = [&](int top) { painter.fillRect(QRect(20, top, 80, 64 - top - 8), stock); };
    // The end ellipses are centred on the left and right edges of the rectangle, x 20 and 100,
    // which makes it read as a lying cylinder.
    const auto cylinder = [&] {
        painter.setBrush(stock);
        painter.drawRect(QRect(20, 16, 80, 32));
        painter.drawEllipse(QRect(12, 16, 16, 32));
        painter.drawEllipse(QRect(92, 16, 16, 32));
    };
    const auto supports = [&](int y) {
        painter.setBrush(support);
        painter.drawRect(QRect(28, y, 64, 4));
    };
    switch (id) {
    case CMainPP2::kPicFine:
    case CMainPP2::kPicQuick: {
        // The spacing of the vertical lines carries the message: across the 72 px ellipse a pitch
        // of 4 gives 18 lines and a pitch of 12 only 6.
        const int pitch = id == CMainPP2::kPicFine ? 4 : 12;
        painter.setBrush(model);
        painter.drawEllipse(QRect(24, 8, 72, 48));
        for (int x = 24; x < 96; x += pitch)
            painter.drawLine(x, 8, x, 56);
        break;
    }
    case CMainPP2::kPicFlat:
        painter.setBrush(model);
        painter.drawRect(QRect(30, 16, 60, 32));
        break;
    case CMainPP2::kPicCurved:
        painter.setBrush(model);
        painter.drawEllipse(QRect(30, 12, 60, 40));
        break;
    case CMainPP2::kPicBlockTop:
    case CMainPP2::kPicBlockBoth:
    case CMainPP2::kPicBlockBothSupport:
        // Three answers share this drawing: the stock first, then a line for each side that gets
        // cut, then the supports on top so that the stock does not cover them.
        block(16);
        painter.setPen(QPen(model, 3));
        painter.drawLine(24, 14, 96, 14);
        if (id != CMainPP2::kPicBlockTop)
            painter.drawLine(24, 58, 96, 58);
        if (id == CMainPP2::kPicBlockBothSupport)
            supports(34);
        break;
    case CMainPP2::kPicCylinder:
    case CMainPP2::kPicCylinderSupport:
        cylinder();
        if (id == CMainPP2::kPicCylinderSupport)
            supports(30);
        break;
    default:
        // Not answered yet: the model in its stock, outlined in grey, with nothing chosen.
        painter.setPen(QPen(QColor(170, 170, 170), 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(16, 8, 88, 48));
        painter.drawEllipse(QRect(32, 16, 56, 32));
        break;
    }
    return picture;
}

} // namespace

// Builds the controls, gives them their ids, pairs the radios, connects the handlers and lays out
// three question boxes. The raw pointers need no delete, because Qt parents own the widgets.
CMainPP2::CMainPP2(QWidget* parent) :
    CPanelPage(parent, /*stepButtons=*/true), m_pFine(new QRadioButton("時間をかけても細部まで削る", this)),
    m_pQuick(new QRadioButton("時間をかけずに大まかに削る", this)),
    m_pFlat(new QRadioButton("モデルは平面の多い形状", this)),
    m_pCurved(new QRadioButton("モデルは曲面の多い形状", this)),
    m_pCylinder(new QRadioButton("用意した材料の形は円柱", this)),
    m_pBlock(new QRadioButton("用意した材料の形はブロック", this)), m_pTopSide(new QRadioButton("表側を削る", this)),
    m_pBothSides(new QRadioButton("裏側も削る", this)), m_pSupport(new QCheckBox("モデルに支えを付ける", this)),
    m_pEditSupport(new QPushButton("編集...", this)), m_pEccentric(new QPushButton("偏心...", this)),
    m_pPictureDetail(new CStaticFinishPreview(this)), m_pPictureShape(new CStaticFinishPreview(this)),
    m_pPictureStock(new CStaticFinishPreview(this))
{
    const std::pair<QWidget*, int> ids[] = {
        {m_pFine, kIdFine},
        {m_pQuick, kIdQuick},
        {m_pFlat, kIdFlat},
        {m_pCurved, kIdCurved},
        {m_pCylinder, kIdCylinder},
        {m_pBlock, kIdBlock},
        {m_pTopSide, kIdTopSide},
        {m_pBothSides, kIdBothSides},
        {m_pSupport, kIdSupport},
        {m_pEditSupport, kIdEditSupport},
        {m_pEccentric, kIdEccentric},
        {m_pPictureDetail, kIdPictureDetail},
        {m_pPictureShape, kIdPictureShape},
        {m_pPictureStock, kIdPictureStock},
    };
    // setPicture finds its label through these ids, so a picture control missing from the table
    // could not be updated.
    for (const auto& [widget, id] : ids)
        gui::setControlId(widget, id);
    // Each two-way question gets a group of its own. Radios under one parent otherwise exclude
    // each other across questions, and setRadio can only clear a checked button through a group
    // whose exclusivity it lifts.
    for (const auto& pair : {std::pair{m_pFine, m_pQuick}, std::pair{m_pFlat, m_pCurved},
                             std::pair{m_pCylinder, m_pBlock}, std::pair{m_pTopSide, m_pBothSides}}) {
        auto* group = new QButtonGroup(this);
        group->addButton(pair.first);
        group->addButton(pair.second);
    }
    // The handlers hang on clicked, which Qt emits for user action but not for setChecked.
    // UpdateControls can therefore set radios without re-entering them, and applyMachineDefaults
    // has to call them itself.
    connect(m_pFine, &QRadioButton::clicked, this, [this] { onDetail(0); });
    connect(m_pQuick, &QRadioButton::clicked, this, [this] { onDetail(1); });
    connect(m_pFlat, &QRadioButton::clicked, this, [this] { onShape(0); });
    connect(m_pCurved, &QRadioButton::clicked, this, [this] { onShape(1); });
    connect(m_pCylinder, &QRadioButton::clicked, this, [this] { onCylinder(); });
    connect(m_pBlock, &QRadioButton::clicked, this, [this] { onBlock(); });
    connect(m_pTopSide, &QRadioButton::clicked, this, [this] { onSide(0); });
    connect(m_pBothSides, &QRadioButton::clicked, this, [this] { onSide(1); });
    connect(m_pSupport, &QCheckBox::clicked, this, [this] { onSupport(); });
    connect(m_pEditSupport, &QPushButton::clicked, this, [this] { openSubPanel("Support"); });
    connect(m_pEccentric, &QPushButton::clicked, this, [this] { openSubPanel("Center"); });

    const auto helpButton = [this](int id, int topic) {
        auto* button = new CRoundButtonQM(this);
        gui::setControlId(button, id);
        button->setFixedSize(20, 20);
        connect(button, &QPushButton::clicked, this, [topic] { ShowHelpTopic(topic); });
        return button;
    };
    const auto question = [&](std::initializer_list<QWidget*> rows, int help, int topic, QWidget* picture) {
        auto* box = new QGroupBox(this);
        auto* grid = new QGridLayout(box);
        // Ends up as the number of rows, which the picture then spans. The widgets must be added
        // first; the stock question, for example, reaches 5.
        int row = 0;
        for (QWidget* widget : rows)
            grid->addWidget(widget, row++, 0);
        grid->addWidget(helpButton(help, topic), 0, 1, Qt::AlignRight | Qt::AlignTop);
        if (picture != nullptr)
            grid->addWidget(picture, 0, 2, row, 1);
        Body()->addWidget(box);
    };
    question({m_pFine, m_pQuick}, kIdHelpDetail, kHelpDetail, m_pPictureDetail);
    question({m_pFlat, m_pCurved}, kIdHelpShape, kHelpShape, m_pPictureShape);
    auto* sideRow = new QWidget(this);
    auto* sideLayout = new QHBoxLayout(sideRow);
    sideLayout->setContentsMargins(16, 0, 0, 0);
    sideLayout->addWidget(m_pTopSide);
    sideLayout->addWidget(m_pBothSides);
    auto* buttonRow = new QWidget(this);
    auto* buttonLayout = new QHBoxLayout(buttonRow);
    buttonLayout->setContentsMargins(16, 0, 0, 0);
    buttonLayout->addWidget(m_pEditSupport);
    buttonLayout->addWidget(m_pEccentric);
    question({m_pCylinder, m_pBlock, sideRow, m_pSupport, buttonRow}, kIdHelpStock, kHelpStock, m_pPictureStock);
    // Same size as the pixmap from answerPicture, so a drawing fills its label exactly.
    for (CStaticFinishPreview* picture : {m_pPictureDetail, m_pPictureShape, m_pPictureStock})
        picture->setFixedSize(120, 64);
}

// Defined here because the unique_ptr member needs the complete TAVSupport to delete it, and the
// header only forward-declares that class.
CMainPP2::~CMainPP2() = default;

// ---- Machine ----

bool CMainPP2::hasRotaryUnit() const
{
    // Without a configured machine the answer is no, which makes OnSetActive preset block stock.
    const CMachineConfig* machine = configuredMachine();
    return machine != nullptr && machine->HasRotaryUnit();
}

// True also implies that a machine is configured. UpdateControls and applyMachineDefaults depend
// on this when they dereference their own machine pointer without a check.
bool CMainPP2::isJewelleryOr11() const
{
    const CMachineConfig* machine = configuredMachine();
    return machine != nullptr && (machine->IsMachineId9or10() || machine->IsMachineId11());
}

// ---- Pictures ----

int CMainPP2::PictureOf(int pictureControl) const
{
    // An answer that is neither 0 nor 1 gives the unanswered picture. The default branch serves
    // the stock picture: a cylinder ignores cut_face, while a block needs it, so work_shape 1 with
    // cut_face -1 still counts as unanswered.
    switch (pictureControl) {
    case kIdPictureDetail:
        return m_Choice.detail_type == 0 ? kPicFine : m_Choice.detail_type == 1 ? kPicQuick : kPicUnanswered;
    case kIdPictureShape:
        return m_Choice.shape == 0 ? kPicFlat : m_Choice.shape == 1 ? kPicCurved : kPicUnanswered;
    default:
        if (m_Choice.work_shape == 0)
            return m_Choice.add_support == 1 ? kPicCylinderSupport : kPicCylinder;
        if (m_Choice.work_shape == 1 && m_Choice.cut_face == 0)
            return kPicBlockTop;
        if (m_Choice.work_shape == 1 && m_Choice.cut_face == 1)
            return m_Choice.add_support == 1 ? kPicBlockBothSupport : kPicBlockBoth;
        return kPicUnanswered;
    }
}

void CMainPP2::setPicture(int control, int picture)
{
    auto* label = gui::control<CStaticFinishPreview>(this, control);
    label->setPixmap(answerPicture(picture));
    // The id is kept as a property because the pixmap itself does not tell which answer it shows.
    label->setProperty("bitmapId", picture);
}

void CMainPP2::showPictures()
{
    for (const int control : {kIdPictureDetail, kIdPictureShape, kIdPictureStock})
        setPicture(control, PictureOf(control));
}

// ---- Handlers ----

void CMainPP2::setChoice(std::int32_t& field, std::int32_t value)
{
    // Compared before the assignment, so clicking the radio that is already chosen does not mark
    // the document as modified.
    if (field != value && m_pDocument != nullptr)
        m_pDocument->SetModifiedFlag();
    field = value;
}

void CMainPP2::onDetail(std::int32_t value)
{
    // The answer is stored first, because UpdateControls derives the enabled controls, the
    // reachable step and the document's copy from m_Choice.
    setChoice(m_Choice.detail_type, value);
    (void)UpdateControls(false);
    setPicture(kIdPictureDetail, PictureOf(kIdPictureDetail));
}

void CMainPP2::onShape(std::int32_t value)
{
    setChoice(m_Choice.shape, value);
    (void)UpdateControls(false);
    setPicture(kIdPictureShape, PictureOf(kIdPictureShape));
}

void CMainPP2::onSide(std::int32_t value)
{
    setChoice(m_Choice.cut_face, value);
    (void)UpdateControls(false);
    // Drawn after UpdateControls, which may clear add_support or force cut_face; drawn earlier,
    // the picture could show an answer that no longer holds.
    setPicture(kIdPictureStock, PictureOf(kIdPictureStock));
}

void CMainPP2::onCylinder()
{
    setStock(0);
}

void CMainPP2::onBlock()
{
    setStock(1);
}

void CMainPP2::setStock(std::int32_t workShape)
{
    // Remembered before setChoice overwrites it, since the clean-up below depends on which stock
    // was chosen previously.
    const std::int32_t before = m_Choice.work_shape;
    setChoice(m_Choice.work_shape, workShape);
    if (m_pPanelSet != nullptr)
        m_pPanelSet->SetCylinderStock(workShape == 0);
    TAVFile* job = m_pDocument != nullptr ? m_pDocument->GetTAVFile() : nullptr;
    // A first answer (-1 to 0 or 1) or a repeated one leaves the model alone. Going from 0 to 1
    // puts the model back on the axis and erases the displayed stock; going from 1 to 0 only
    // erases the stock.
    if (job != nullptr && before != -1 && before != workShape) {
        TAVModel* model = job->GetModel();
        if (workShape == 1 && model != nullptr) {
            // A block has no eccentric position: the model goes back onto the axis.
            const TPMVec3D move = model->GetMoveMatrix();
            if (std::fabs(move.x) > kZeroMoveMm || std::fabs(move.y) > kZeroMoveMm || std::fabs(move.z) > kZeroMoveMm) {
                model->SetMoveMatrix(TPMVec3D(0.0, 0.0, 0.0));
                // False only for a model without surfaces, which leaves nothing to draw.
                m_pDocument->WithViewContext([model] { (void)model->CreateAISObject(0.0); });
                m_pDocument->SuppressNextFit();
                m_pDocument->FitView();
            }
        }
        // The displayed stock belongs to the previous shape. RestoreModelState shows it again if
        // the answers return to those on entry and it was visible then.
        if (TAVWorkModel* work = job->GetWorkModel())
            work->Erase();
        m_pDocument->RedrawViews();
    }
    (void)UpdateControls(false);
    setPicture(kIdPictureStock, PictureOf(kIdPictureStock));
    // False keeps the support settings as they are and only refreshes the display; true would call
    // Init on them first.
    const bool init = false;
    UpdateSupportDisplay(&init);
}

void CMainPP2::onSupport()
{
    // Toggled from the stored answer and not read from the check box: 1 becomes 0, anything else
    // becomes 1. UpdateControls afterwards sets the box from the field.
    m_Choice.add_support = m_Choice.add_support == 1 ? 0 : 1;
    if (m_pDocument != nullptr)
        m_pDocument->SetModifiedFlag();
    const bool init = false;
    UpdateSupportDisplay(&init);
    setPicture(kIdPictureStock, PictureOf(kIdPictureStock));
    (void)UpdateControls(false);
}

void CMainPP2::openSubPanel(const char* name)
{
    // Set before the switch because OnKillActive and OnSetActive both test it. While it is set,
    // leaving does not rebuild the processes and coming back does not take a new snapshot. A
    // failed switch clears it, so the next leave is treated as a real one.
    m_bSubPanel = true;
    if (m_pPanelSet != nullptr && !m_pPanelSet->SetActive(name))
        m_bSubPanel = false;
}

// ---- State ----

void CMainPP2::readRadios()
{
    // With neither button checked the field keeps its value, so an unanswered -1 survives and is
    // not mistaken for 0.
    const auto read = [](QRadioButton* first, QRadioButton* second, std::int32_t& field) {
        if (first->isChecked())
            field = 0;
        else if (second->isChecked())
            field = 1;
    };
    read(m_pFine, m_pQuick, m_Choice.detail_type);
    read(m_pFlat, m_pCurved, m_Choice.shape);
    read(m_pCylinder, m_pBlock, m_Choice.work_shape);
    read(m_pTopSide, m_pBothSides, m_Choice.cut_face);
}

// The order matters: radios and enabled states first, then the step, then the restoring of the
// model, then the machine's own limits, and last the copy to the document. HasChoicesChanged is
// called on the way and reads the radios back into m_Choice.
bool CMainPP2::UpdateControls(bool setRadios)
{
    CMillingChoice& c = m_Choice;
    // Pages that load answers from elsewhere must pass true. Otherwise the radios keep the old
    // state, and the next readRadios copies it over the loaded answers.
    if (setRadios) {
        setRadio(m_pFine, c.detail_type == 0);
        setRadio(m_pQuick, c.detail_type == 1);
        setRadio(m_pFlat, c.shape == 0);
        setRadio(m_pCurved, c.shape == 1);
        setRadio(m_pCylinder, c.work_shape == 0);
        setRadio(m_pBlock, c.work_shape == 1);
        setRadio(m_pTopSide, c.cut_face == 0);
        setRadio(m_pBothSides, c.cut_face == 1);
    }
    // Lets the end of the support rules notice that they cleared the answer, so the displayed
    // supports are refreshed only in that case.
    const std::int32_t supportBefore = c.add_support;
    const bool stockAnswered = c.work_shape == 0 || c.work_shape == 1;
    if (c.work_shape == 0) {
        m_pEccentric->setEnabled(true);
        m_pBothSides->setEnabled(false);
    } else if (c.work_shape == 1) {
        m_pEccentric->setEnabled(false);
        m_pTopSide->setEnabled(true);
        m_pBothSides->setEnabled(true);
    } else {
        m_pTopSide->setEnabled(false);
        m_pBothSides->setEnabled(false);
        setRadio(m_pTopSide, false);
        setRadio(m_pBothSides, false);
    }
    m_pSupport->setChecked(c.add_support == 1);
    m_pSupport->setEnabled(stockAnswered);
    // Example: supports chosen for a two-sided block, then "one side" clicked without a rotary
    // unit. add_support drops from 1 to 0, the box is cleared and disabled, and the supports
    // vanish from the view below.
    if (c.work_shape == 1 && c.cut_face == 0 && !hasRotaryUnit()) {
        // One side on a table without a rotary unit: nothing to hold the model by.
        c.add_support = 0;
        m_pSupport->setChecked(false);
        m_pSupport->setEnabled(false);
    }
    const CMachineConfig* machine = configuredMachine();
    // Only the machine decides whether a cylinder can be chosen; without a configured machine the
    // radio is disabled.
    m_pCylinder->setEnabled(machine != nullptr && machine->cylinder_stock);
    if (c.work_shape == 0)
        m_pBothSides->setEnabled(false);
    else if (c.work_shape == 1)
        m_pBothSides->setEnabled(true);
    m_pEditSupport->setEnabled(stockAnswered && c.add_support == 1);
    if (c.add_support != supportBefore) {
        const bool init = false;
        UpdateSupportDisplay(&init);
    }

    // The side question counts only for a block: detail 0, shape 1 and a cylinder are complete
    // with cut_face -1, while the same answers with a block are not.
    const bool complete =
        c.detail_type != -1 && c.shape != -1 && (c.work_shape == 0 || (c.work_shape == 1 && c.cut_face != -1));
    // Incomplete answers hold the document at step 2, complete ones allow step 3, and unchanged
    // ones give back the later step reached before. Entered at step 5, changing fine to quick sets
    // 3, and changing back sets 5 again.
    if (m_pDocument != nullptr) {
        if (!complete)
            m_pDocument->SetStepIndex(2);
        else if (m_nSavedStep >= 4 && !HasChoicesChanged())
            m_pDocument->SetStepIndex(m_nSavedStep);
        else
            m_pDocument->SetStepIndex(3);
    }
    // Undoing a change by hand must also undo its side effects: cylinder to block and back brings
    // back the eccentric move that setStock zeroed.
    if (!HasChoicesChanged())
        RestoreModelState();

    // These limits come after the general rules because they override controls enabled there.
    if (isJewelleryOr11()) {
        if (machine->IsTableId11or13()) {
            m_pBothSides->setEnabled(false);
            c.cut_face = 0;
        }
        if (!machine->IsRotaryId19or36()) {
            m_pEditSupport->setEnabled(false);
            m_pSupport->setChecked(false);
            m_pSupport->setEnabled(false);
        }
        m_pEccentric->setEnabled(false);
        // Eccentric positioning was just switched off and returns only if three things hold:
        // cylinder stock, one of the listed rotation ids, and a job whose model origin adjustment
        // type is 0.
        const TAVFile* job = m_pDocument != nullptr ? m_pDocument->GetTAVFile() : nullptr;
        if (c.work_shape == 0 && isOneOf(machine->rotation_id, {6, 22, 13, 26, 8, 10, 24, 11, 25, 19, 36}) &&
            job != nullptr && job->GetTypeAdjustModelOrigin() == 0)
            m_pEccentric->setEnabled(true);
    }
    // Stored last, so the document receives the answers after the rules above have corrected them.
    if (m_pDocument != nullptr)
        (void)m_pDocument->SetMillingEnv(c);
    return complete;
}

bool CMainPP2::HasChoicesChanged()
{
    // The radios are the source here, so this query can itself change m_Choice. That is why the
    // method is not const.
    readRadios();
    const CMillingChoice& c = m_Choice;
    const CMillingChoice& s = m_SavedChoice;
    if (c.shape != s.shape || c.detail_type != s.detail_type || c.work_shape != s.work_shape)
        return true;
    const TAVFile* job = m_pDocument != nullptr ? m_pDocument->GetTAVFile() : nullptr;
    const TAVSupport* support = job != nullptr ? job->GetSupport() : nullptr;
    // Supports are compared only while they are in use and a copy from entry exists; editing them
    // counts as a change even if all the answers stay the same.
    const bool supportMoved =
        c.add_support == 1 && support != nullptr && m_pSavedSupport != nullptr && !support->IsEqual(*m_pSavedSupport);
    if (c.work_shape == 1) {
        if (c.cut_face != s.cut_face)
            return true;
        // UpdateControls forces add_support to 0 in this case, so a difference from the saved
        // value is not the user's doing and must not trigger the question about tool paths.
        if (c.cut_face == 0 && !hasRotaryUnit())
            return false;
        return c.add_support != s.add_support || supportMoved;
    }
    if (c.work_shape == 0) {
        // The slack makes a move of exactly the tolerance count as a change: 1.005 - 1.0 gives
        // slightly less than 0.005 in binary, yet still exceeds the limit. A move of 0.004 stays
        // below it.
        const double limit = kEccentricToleranceMm - kEccentricSlackMm;
        return c.add_support != s.add_support || std::fabs(m_dEccentricY - m_dSavedEccentricY) >= limit ||
               std::fabs(m_dEccentricZ - m_dSavedEccentricZ) >= limit || supportMoved;
    }
    return false;
}

void CMainPP2::RestoreModelState()
{
    TAVFile* job = m_pDocument != nullptr ? m_pDocument->GetTAVFile() : nullptr;
    // UpdateControls also gets here during the first activation, while the machine defaults are
    // being applied; nothing is rolled back then.
    if (m_bFirstActivation || job == nullptr)
        return;
    if (TAVModel* model = job->GetModel()) {
        // Only Y and Z are remembered on entry, so X is set to 0. The page's own offsets follow,
        // so that HasChoicesChanged sees no difference afterwards.
        model->SetMoveMatrix(TPMVec3D(0.0, m_dSavedEccentricY, m_dSavedEccentricZ));
        m_dEccentricY = m_dSavedEccentricY;
        m_dEccentricZ = m_dSavedEccentricZ;
        // False only for a model without surfaces, which leaves nothing to draw.
        m_pDocument->WithViewContext([model] { (void)model->CreateAISObject(0.0); });
    }
    if (TAVWorkModel* work = job->GetWorkModel()) {
        if (m_bSavedStockShown)
            work->Display();
        else
            work->Erase();
    }
    if (TAVSupport* support = job->GetSupport(); support != nullptr && m_pSavedSupport != nullptr) {
        // Copied into the job's existing object, so the saved copy stays with the page for further
        // restores. The display is then set up again from the restored data.
        support->Set(*m_pSavedSupport);
        m_pDocument->WithViewContext([support, job] { support->SetUpDisplay(job, nullptr); });
    }
    m_pDocument->RedrawViews();
}

void CMainPP2::UpdateSupportDisplay(const bool* init)
{
    TAVFile* job = m_pDocument != nullptr ? m_pDocument->GetTAVFile() : nullptr;
    TAVSupport* support = job != nullptr ? job->GetSupport() : nullptr;
    if (support == nullptr)
        return;
    // `init` is dereferenced when supports are wanted, so it must not be null. Any answer other
    // than 1 hides the supports without discarding their data.
    if (m_Choice.add_support == 1) {
        if (*init)
            support->Init();
        m_pDocument->WithViewContext([support, job] { support->SetUpDisplay(job, nullptr); });
        support->SetIsDisplay(true);
    } else {
        support->SetIsDisplay(false);
    }
    m_pDocument->RedrawViews();
}

void CMainPP2::RevertChoices()
{
    // The radios still show the refused answers after this. Callers follow up with refuseLeaving;
    // without it the next readRadios would bring those answers back.
    m_Choice = m_SavedChoice;
    if (m_pDocument != nullptr)
        (void)m_pDocument->SetMillingEnv(m_Choice);
    RestoreModelState();
}

bool CMainPP2::EnsureMaterial()
{
    CTAVdbCuttingDB* db = conditionDatabase();
    TAVFile* job = m_pDocument != nullptr ? m_pDocument->GetTAVFile() : nullptr;
    TAVMillingEnv* env = job != nullptr ? job->GetMilling() : nullptr;
    if (db == nullptr || env == nullptr)
        return false;
    // A material already set in the job wins, then the saved one, then the first in the database.
    // Only a missing database, a missing milling environment or an empty material list gives
    // false.
    if (!env->GetCuttingMaterial().isNil())
        return true;
    CProcessBuilder builder(m_pDocument);
    if (builder.LoadSavedMaterial())
        return true;
    std::vector<CTAVdbMaterial> materials;
    // Also protects front() below, which is undefined on an empty vector.
    if (db->EnumMaterialInfo(materials) == 0)
        return false;
    env->SetCuttingMaterial(materials.front().m_uuid);
    return true;
}

void CMainPP2::refuseLeaving()
{
    (void)UpdateControls(true);
    showPictures();
    const bool init = false;
    UpdateSupportDisplay(&init);
}

// Runs from OnSetActive on the first activation only, and does nothing for machines outside
// isJewelleryOr11. Each radio is set before its handler is called, because the handler's
// UpdateControls reads the answers back from the radios.
void CMainPP2::applyMachineDefaults()
{
    const CMachineConfig* machine = configuredMachine();
    if (!isJewelleryOr11())
        return;
    setRadio(m_pFine, true);
    onDetail(0);
    setRadio(m_pCurved, true);
    onShape(1);
    // The first matching branch decides; a machine that matches none keeps its stock answer. For a
    // block the stock is set before the side, since UpdateControls clears both side radios while
    // the stock is unanswered.
    if (isOneOf(machine->rotation_id, {6, 22, 13, 26, 8, 10, 24, 11, 25})) {
        setRadio(m_pCylinder, true);
        onCylinder();
    } else if (machine->IsRotaryId7or9or23()) {
        setRadio(m_pBlock, true);
        onBlock();
        setRadio(m_pBothSides, true);
        onSide(1);
    } else if (machine->IsTableId11or13()) {
        setRadio(m_pBlock, true);
        onBlock();
        setRadio(m_pTopSide, true);
        onSide(0);
    }
}

// ---- Page interface ----

bool CMainPP2::OnSetActive()
{
    TAVFile* job = m_pDocument != nullptr ? m_pDocument->GetTAVFile() : nullptr;
    // The snapshot is taken only on a real entry. Coming back from a sub-panel keeps the old one,
    // so edits made there are still recognised as changes and can be reverted.
    if (!m_bSubPanel) {
        if (m_pDocument != nullptr) {
            // Read before UpdateControls runs below, because that call may lower the document's
            // step index.
            m_nSavedStep = m_pDocument->GetStepIndex();
            m_pDocument->m_nCurrentStep = 2;
            SaveStepIndex();
            m_pDocument->GetMillingChoice(m_SavedChoice);
        }
        if (job != nullptr && job->GetModel() != nullptr) {
            const TPMVec3D move = job->GetModel()->GetMoveMatrix();
            m_dEccentricY = m_dSavedEccentricY = move.y;
            m_dEccentricZ = m_dSavedEccentricZ = move.z;
        }
        m_bSavedStockShown = job != nullptr && job->GetWorkModel() != nullptr && job->GetWorkModel()->IsDisplay();
        m_pSavedSupport.reset();
        // A copy and not a pointer, because the job's supports can be edited while the page is in
        // use.
        if (job != nullptr && job->GetSupport() != nullptr)
            m_pSavedSupport = std::make_unique<TAVSupport>(*job->GetSupport());
        m_Choice = m_SavedChoice;
        // Only the current answer is forced to block. If the saved one differs, HasChoicesChanged
        // reports a change and leaving the page rebuilds the processes.
        if (!hasRotaryUnit())
            m_Choice.work_shape = 1;
        showPictures();
    }
    (void)UpdateControls(true);
    const bool init = false;
    UpdateSupportDisplay(&init);
    // Follows UpdateControls and precedes the clearing of the flag, so RestoreModelState stays
    // idle while the defaults go in.
    if (m_bFirstActivation)
        applyMachineDefaults();
    m_bFirstActivation = false;
    m_bSubPanel = false;
    return CPanelPage::OnSetActive();
}

void CMainPP2::UpdatePage(bool reset)
{
    if (m_pDocument != nullptr)
        m_pDocument->GetMillingChoice(m_Choice);
    // A reset only arms the first activation; the machine defaults are applied when the page is
    // next shown.
    if (reset) {
        m_bFirstActivation = true;
        return;
    }
    TAVFile* job = m_pDocument != nullptr ? m_pDocument->GetTAVFile() : nullptr;
    const TAVMillingEnv* env = job != nullptr ? job->GetMilling() : nullptr;
    // The milling environment takes precedence over the answers just read from the document, and
    // the result is written back so that both agree.
    if (env != nullptr) {
        m_Choice.detail_type = env->EnqGetDetailType();
        m_Choice.shape = env->EnqGetShape();
        m_Choice.work_shape = env->EnqGetWorkShape();
        m_Choice.cut_face = env->EnqGetCutFace();
        m_Choice.decided = env->EnqGetDecidede();
        m_Choice.add_support = env->EnqGetAddSupport();
        (void)m_pDocument->SetMillingEnv(m_Choice);
        if (TAVSupport* support = job->GetSupport(); support != nullptr && env->GetSupportMethod(support)) {
            m_pDocument->WithViewContext([support, job] { support->SetUpDisplay(job, nullptr); });
            support->SetIsDisplay(m_Choice.add_support == 1);
        }
    }
    m_bFirstActivation = false;
}

bool CMainPP2::OnKillActive()
{
    CTAVdbCuttingDB* db = conditionDatabase();
    const CMachineConfig* machine = configuredMachine();
    std::vector<TAVdbToolInfo> myTools;
    // Checked before anything is removed: with no database or an empty tool list the page stays
    // and the existing processes survive.
    if (db == nullptr || db->EnumMyToolInfo(myTools, machine != nullptr ? machine->GetToolLimit() : 0.0) == 0) {
        (void)MessageBoxById(kIdsNoMyTools);
        if (m_pDocument != nullptr)
            (void)m_pDocument->SetMillingEnv(m_SavedChoice);
        return false;
    }
    TAVFile* job = m_pDocument != nullptr ? m_pDocument->GetTAVFile() : nullptr;
    // Opening a sub-panel is not leaving the step, so no question is asked and the processes stay.
    if (m_bSubPanel || job == nullptr)
        return true;
    TAVProject* project = job->GetTAVProject();
    // Unchanged answers are not enough to skip the build: a project without processes still gets
    // its default ones.
    if (!HasChoicesChanged() && project->GetProcessNumber() > 0)
        return true;
    // Asked before the removal below, so a refusal only has to put the answers, model and supports
    // back.
    if (m_pDocument->ConfirmClearPaths(nullptr, true) == gui::IDNO) {
        RevertChoices();
        refuseLeaving();
        return false;
    }
    if (m_pPanelSet != nullptr)
        m_pPanelSet->NotifyProcessListChanged();
    // The builder is to start from an empty project with reset indices, so this comes before
    // BuildAll.
    project->Remove();
    project->ResetAllProcIndex();
    project->ResetAllProcNameIndex();

    // EnsureMaterial stands first because it is needed for its effect even when no machine is
    // configured.
    if (EnsureMaterial() && machine != nullptr) {
        TAVMillingEnv* env = job->GetMilling();
        CTAVdbMaterial chosen;
        if (db->GetMaterialInfo(env->GetCuttingMaterial(), chosen) && machine->machine_level < chosen.m_nLevel) {
            std::vector<CTAVdbMaterial> materials;
            (void)db->EnumMaterialInfo(materials);
            for (const CTAVdbMaterial& material : materials) {
                // Takes the first material in database order that the machine can handle, not the
                // highest. With machine level 2 and materials of level 3, 1 and 2, the level 1
                // entry is chosen. If none fits, the material stays.
                if (material.m_nLevel <= machine->machine_level) {
                    env->SetCuttingMaterial(material.m_uuid);
                    break;
                }
            }
        }
    }
    CProcessBuilder builder(m_pDocument);
    if (!builder.BuildAll()) {
        (void)MessageBoxById(kIdsBuildFailed);
        (void)m_pDocument->SetMillingEnv(m_SavedChoice);
        return false;
    }
    // Only a notice: the processes are built and the page is left whatever the text says.
    if (const std::string tooShort = builder.ReachWarningText(); !tooShort.empty())
        (void)BusyMessageBox(QString::fromStdString(tooShort));
    return CPanelPage::OnKillActive();
}

bool CMainPP2::CommitChoices()
{
    // HasChoicesChanged is evaluated first so that the radios are read into m_Choice, which is
    // stored further down even when nothing changed.
    if (HasChoicesChanged() && m_pDocument != nullptr) {
        const int answer = m_pDocument->ConfirmClearPaths(nullptr, true);
        if (answer == gui::IDNO) {
            RevertChoices();
            refuseLeaving();
            return false;
        }
        // With the processes gone, a step of 4 or more must not be offered again; 2 keeps
        // UpdateControls from restoring it.
        if (answer == gui::IDYES)
            m_nSavedStep = 2;
        // Nothing is built here. The empty project makes OnKillActive build the default processes
        // later, even if the answers then count as unchanged.
        if (TAVFile* job = m_pDocument->GetTAVFile(); job != nullptr)
            job->GetTAVProject()->Remove();
    }
    if (m_pDocument != nullptr)
        (void)m_pDocument->SetMillingEnv(m_Choice);
    return true;
}
