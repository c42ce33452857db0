// The "1st" page: the model's size and orientation.
#include "app/panels/CMainPP1.h"

#include "app/controls/CRoundButton.h"
#include "app/controls/CStaticTransparent.h"
#include "app/controls/NumericEdit.h"
#include "app/gui/ControlMap.h"
#include "app/gui/DialogResult.h"
#include "app/document/BusyMessageBox.h"
#include "app/panels/CPanelSet.h"
#include "app/panels/EditFocusFilter.h"
#include "app/document/PanelServices.h"
#include "app/settings/RangeError.h"
#include "app/document/ProgramServices.h"
#include "app/document/CCarvonaDoc.h"
#include "app/document/HelpViewer.h"
#include "app/resources/StringTable.h"
#include "app/document/Units.h"

#include "core/job/TAVFile.h"
#include "core/job/TAVMillingEnv.h"
#include "core/job/TAVProcess.h"
#include "core/job/TAVProject.h"
#include "core/model/TAVModel.h"
#include "core/job/TAVSupport.h"
#include "core/model/TAVWorkModel.h"
#include "platform/CNumber.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace {

// Lets the user set a model's size, top face and turn about Z, and keeps the job's settings, the
// displayed model and the size fields in step. A typed size is range-checked first; then, like a
// new face or turn, it asks before calculated paths are cleared, is stored in the job and goes
// through ApplyOrientation, which rebuilds the matrix and measures the new box. The saved texts,
// face and rotation are the state a refused change returns to, so they have to be renewed after
// each accepted one.
constexpr int kIdsHintRotary = 42904;
constexpr int kIdsHintTable = 42903;
constexpr int kIdsModelTooLarge = 43032;
// Has to stay outside 1 to 6, which OnTimer takes as the six faces.
constexpr int kTimerControls = 10;
constexpr int kHelpTopic = 1007;
// ValidateSize lets a size fall short of this by up to 0.0005 mm.
constexpr double kMinSizeMm = 0.1;
/// The angles as the single-precision values the transforms have always used.
constexpr double kPi = 3.1415927410125732;
constexpr double kHalfPi = 1.5707963705062866;
constexpr double kThreeHalfPi = 4.71238899230957;
/// Ratios this close to 100 are the loaded size.
constexpr double kFullScaleTolerance = 1e-7;
/// A loaded extent at or below this (mm) is no extent: the model is flat along that axis.
constexpr double kFlatMm = 1e-9;
/// Kept and edited sizes this close are unchanged (mm, or percent).
constexpr double kUnchangedSize = 0.005;
/// The coarsest surface-to-polygon distance the import offers (mm): a scaled model whose
/// polygons lie farther from its surfaces than this is offered to be read again.
constexpr double kCoarsestSurfaceToleranceMm = 0.1;
/// A size change by more than this factor fits the model into the view again.
constexpr double kFitAfterFactor = 2.0;
constexpr double kFitMargin = 10.0;
constexpr const char* kFinerSurfacesQuestion =
    "このモデルの曲面は、最大距離 %s mm のポリゴンで近似して読み込まれました。\n"
    "%s 倍に拡大したため、最大距離は %s mm になり、丸い形が角張ります。\n"
    "拡大した大きさで曲面を近似し直しますか？";
/// Below this every size field shows 0.00 (mm).
constexpr double kShownAsZeroMm = 0.005;
constexpr const char* kTooSmallToShow =
    "モデルが小さすぎるため、大きさが 0.00 と表示されます（X %s × Y %s × Z %s mm）。\n"
    "X、Y、Z に仕上がりの大きさを入力してください。";
/// The fields' names in the range messages.
constexpr std::array<const char*, 3> kAxisNames{"X", "Y", "Z"};

/// a - b <= tol; false when the comparison is unordered.
bool IsWithin(double a, double b, double tol)
{
    return a - b <= tol;
}

/// Rounded down to what the display shows: 0.01 mm, or 0.0001 inch.
double floorToUnit(double mm, bool inch)
{
    // Limits are rounded down so that the limit a message shows is not above the real one: 12.349
    // mm becomes 12.34. In inch the rounding is done on the inch value and the result converted
    // back to mm.
    return inch ? std::floor(10000.0 * mm / kMmPerInch) / 10000.0 * kMmPerInch : std::floor(100.0 * mm) / 100.0;
}

double roundToUnit(double mm, bool inch)
{
    // Rounds to the nearest step, unlike floorToUnit, because it is meant for sizes: the rotary
    // limit is then worked out from the value the user sees.
    return inch ? RoundToPlaces(mm / kMmPerInch, 4) * kMmPerInch : RoundTo2Places(mm);
}

/// The number of a text as typed (either decimal mark), 0 for none.
double textNumber(const QString& text)
{
    return LengthFormat{0, InterfaceDecimalMark()}.parse(text.toStdString(), /*round=*/false);
}

/// The model axis shown in displayed X, Y, Z for each orientation class.
constexpr int kClassAxes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};

int orientationClass(int face, int rotation)
{
    // Opposite faces share a class because turning a model upside down changes signs but not which
    // axis lies where; the same holds for rotations 0 and 2, and 1 and 3. Face 4 with rotation 0
    // gives class 1, so displayed Y shows loaded Z. With rotation 1 it gives class 4, so displayed
    // X shows loaded Z.
    const bool quarter = rotation == 1 || rotation == 3;
    if (face == 4 || face == 5)
        return quarter ? 4 : 1;
    if (face == 2 || face == 3)
        return quarter ? 3 : 5;
    return quarter ? 2 : 0;
}

/// The two pictures of the page: greyed without a model.
QImage pagePicture(bool face)
{
    QImage picture(96, 48, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it has to be filled before anything is drawn.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(90, 140, 200), 2));
    if (face) {
        painter.drawRect(QRect(30, 14, 36, 28));
        painter.drawLine(48, 12, 48, 2);
        painter.drawLine(48, 2, 44, 6);
        painter.drawLine(48, 2, 52, 6);
    } else {
        painter.drawRect(QRect(10, 10, 40, 28));
        painter.drawRect(QRect(56, 4, 32, 40));
    }
    return picture;
}

/// The picture of face radio `face`: the model's side that comes up, drawn on a box seen
/// from the front (top, bottom, the two ends, front and back).
QIcon facePicture(int face)
{
    QPixmap picture(22, 22);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::darkGray, 1));
    painter.setBrush(QColor(225, 235, 250));
    const QRect box(3, 3, 16, 16);
    painter.drawRect(box);
    painter.setPen(QPen(QColor(210, 60, 50), 3));
    painter.setBrush(QColor(210, 60, 50));
    // The first four faces are drawn as a thick edge of the box. The two that lie in the drawing
    // plane have no edge to mark: face 4 gets a dot and face 5 a cross.
    switch (face) {
    case 0:
        painter.drawLine(box.topLeft(), box.topRight());
        break;
    case 1:
        painter.drawLine(box.bottomLeft(), box.bottomRight());
        break;
    case 2:
        painter.drawLine(box.topRight(), box.bottomRight());
        break;
    case 3:
        painter.drawLine(box.topLeft(), box.bottomLeft());
        break;
    case 4:
        painter.drawEllipse(box.center(), 2, 2);
        break;
    default:
        painter.drawLine(box.center() - QPoint(3, 3), box.center() + QPoint(3, 3));
        painter.drawLine(box.center() + QPoint(-3, 3), box.center() + QPoint(3, -3));
        break;
    }
    return QIcon(picture);
}

} // namespace

CMainPP1::CMainPP1(QWidget* parent) :
    CPanelPage(parent, /*stepButtons=*/true), m_pKeepRatio(new QCheckBox("比率\n固定", this)),
    m_pScaleMode(new QCheckBox("倍率", this)), m_pRotation(new QComboBox(this)), m_pHint(new QLabel(this)),
    m_pPictureSize(new CStaticTransparent(this)), m_pPictureFace(new CStaticTransparent(this))
{
    // Controls are registered under their ids because SetUnitLabels and EnableModelControls look
    // them up by id later; a control without its id would be missed there.
    auto* open = new QPushButton("開く...", this);
    gui::setControlId(open, kIdOpen);
    gui::setControlId(m_pKeepRatio, kIdKeepRatio);
    gui::setControlId(m_pScaleMode, kIdScaleMode);
    gui::setControlId(m_pRotation, kIdRotation);
    gui::setControlId(m_pHint, kIdHint);
    gui::setControlId(m_pPictureSize, kIdPictureSize);
    gui::setControlId(m_pPictureFace, kIdPictureFace);
    m_pPictureSize->SetBitmap(pagePicture(false));
    m_pPictureFace->SetBitmap(pagePicture(true));
    const auto label = [this](const char* text, int id) {
        auto* widget = new QLabel(QString::fromUtf8(text), this);
        gui::setControlId(widget, id);
        return widget;
    };

    Body()->addWidget(open, 0, Qt::AlignLeft);
    auto* sizeTitle = new QHBoxLayout;
    sizeTitle->addWidget(label("モデルの大きさを入力して下さい。", 1185), 1);
    auto* help = new CRoundButtonQM(this);
    gui::setControlId(help, kIdHelp);
    help->setFixedSize(20, 20);
    sizeTitle->addWidget(help);
    Body()->addLayout(sizeTitle);
    auto* sizes = new QGridLayout;
    const char* axisLabels[] = {"X(&X):", "Y(&Y):", "Z(&Z):"};
    for (int axis = 0; axis < 3; ++axis) {
        auto* edit = new QLineEdit(this);
        gui::setControlId(edit, kSizeIds[axis]);
        edit->setMaxLength(10);
        m_pSizes[axis] = edit;
        sizes->addWidget(label(axisLabels[axis], 1186 + axis), axis, 0);
        sizes->addWidget(edit, axis, 1);
        // The text is a placeholder: SetUnitLabels replaces it with the user's unit or a percent
        // sign.
        sizes->addWidget(label("mm", kUnitLabelIds[axis]), axis, 2);
        // textChanged also fires for setText, so the filter sees the texts the page writes itself.
        // The filter asks scaleMode() at each change, since the allowed number of decimals depends
        // on it.
        connect(edit, &QLineEdit::textChanged, this,
                [this, edit] { (void)FilterNumericEdit(edit, 0, scaleMode() ? 2 : -1); });
        // Losing the focus is what commits a size; typing alone changes nothing in the job.
        new panels::EditFocusFilter(
            edit, [this, axis] { OnEnKillFocusSize(axis); }, /*selectOnFocusIn=*/true);
    }
    auto* checks = new QVBoxLayout;
    checks->addWidget(m_pKeepRatio);
    checks->addWidget(m_pScaleMode);
    auto* fullScale = new QPushButton("1/1 スケール", this);
    gui::setControlId(fullScale, kIdFullScale);
    checks->addWidget(fullScale);
    sizes->addLayout(checks, 0, 3, 3, 1);
    sizes->addWidget(m_pPictureSize, 0, 4, 3, 1);
    Body()->addLayout(sizes);

    Body()->addWidget(label("モデルの上面を選んでください。", 1190));
    Body()->addWidget(label("最初に削る面を上に向けます。", 1191));
    auto* faces = new QGridLayout;
    auto* faceGroup = new QButtonGroup(this);
    for (int face = 0; face < 6; ++face) {
        auto* radio = new QRadioButton(this);
        radio->setIcon(facePicture(face));
        radio->setIconSize(QSize(22, 22));
        gui::setControlId(radio, kFaceIds[face]);
        faceGroup->addButton(radio);
        faces->addWidget(radio, face / 3, face % 3);
        m_pFaces[face] = radio;
        // clicked is not emitted by setChecked, so setFace can move the radios without starting
        // another change of face.
        connect(radio, &QRadioButton::clicked, this, [this, face] { OnBnClickedFace(face); });
    }
    faces->addWidget(m_pPictureFace, 0, 3, 2, 1);
    Body()->addLayout(faces);
    Body()->addWidget(label("モデルの向きをセットして下さい。", 1192));
    Body()->addWidget(m_pHint);
    auto* rotation = new QHBoxLayout;
    rotation->addWidget(label("Z軸を中心に", 1193));
    rotation->addWidget(m_pRotation);
    rotation->addWidget(label("度 回転", 1194));
    rotation->addStretch(1);
    Body()->addLayout(rotation);

    connect(open, &QPushButton::clicked, this, [this] { OnBnClickedOpen(); });
    connect(m_pKeepRatio, &QCheckBox::clicked, this, [this] { OnBnClickedKeepRatio(); });
    connect(m_pScaleMode, &QCheckBox::clicked, this, [this] { OnBnClickedScaleMode(); });
    connect(fullScale, &QPushButton::clicked, this, [this] { OnBnClickedFullScale(); });
    // activated reports the user's picks alone. Setting the index from the job therefore does not
    // ask about clearing paths.
    connect(m_pRotation, &QComboBox::activated, this, [this] { OnCbnSelchangeRotation(); });
    connect(help, &QPushButton::clicked, this, [] { ShowHelpTopic(kHelpTopic); });
}

CMainPP1::~CMainPP1() = default;

// ---- Helpers ----

TAVFile* CMainPP1::job() const
{
    return m_pDocument != nullptr ? m_pDocument->GetTAVFile() : nullptr;
}

TAVMillingEnv* CMainPP1::env() const
{
    TAVFile* file = job();
    return file != nullptr ? file->GetMilling() : nullptr;
}

bool CMainPP1::scaleMode() const
{
    // The box decides what the fields show, while ApplyAxisValue goes by the scale type in the
    // job. OnBnClickedScaleMode and UpdatePage keep the two equal.
    return m_pScaleMode->isChecked();
}

bool CMainPP1::keepRatio() const
{
    // The job's flag wins over the box, which counts only while there is no job.
    const TAVMillingEnv* milling = env();
    return milling != nullptr ? milling->GetFixRatio() != 0 : m_pKeepRatio->isChecked();
}

int CMainPP1::Rotation() const
{
    return m_pRotation->currentIndex();
}

void CMainPP1::setFace(int face)
{
    // A face outside 0 to 5 is remembered but leaves the radios as they are.
    m_nFace = face;
    if (face >= 0 && face < 6)
        m_pFaces[static_cast<std::size_t>(face)]->setChecked(true);
}

void CMainPP1::focusEdit(int axis)
{
    sizeEdit(axis)->setFocus();
    sizeEdit(axis)->selectAll();
}

void CMainPP1::restoreEdit(int axis)
{
    // The saved text is put back as it stood, without a round trip through a number, so the field
    // compares as unchanged afterwards.
    sizeEdit(axis)->setText(m_savedTexts[static_cast<std::size_t>(axis)]);
    focusEdit(axis);
}

void CMainPP1::updateHint()
{
    const bool rotary = panels::configuredMachineCopy().HasRotaryUnit();
    m_pHint->setText(LoadQString(rotary ? kIdsHintRotary : kIdsHintTable));
}

bool CMainPP1::OnInitDialog()
{
    (void)CPanelPage::OnInitDialog();
    // The position in the list is the rotation code stored in the job: item 3, "270", is the code
    // 3 that BuildTransform uses as an index into its table of turns. Adding or reordering items
    // would change what stored jobs mean. Clearing first keeps a second call from doubling the
    // list.
    m_pRotation->clear();
    for (const char* item : {"0", "90", "180", "270"})
        m_pRotation->addItem(item);
    m_pRotation->setCurrentIndex(0);
    setFace(0);
    return true;
}

void CMainPP1::SetUnitLabels(bool scale)
{
    const QString unit = scale ? QStringLiteral("%") : QString::fromStdString(UserLengthFormat().unitText());
    for (const int id : kUnitLabelIds)
        gui::control<QLabel>(this, id)->setText(unit);
}

void CMainPP1::SaveEditTexts()
{
    // These texts are the baseline for FindChangedEdit and restoreEdit. Without a call after the
    // page has rewritten the fields, a mere change of format would count as an edit by the user.
    for (int axis = 0; axis < 3; ++axis)
        m_savedTexts[static_cast<std::size_t>(axis)] = sizeEdit(axis)->text();
}

int CMainPP1::FindChangedEdit()
{
    // Returns the axis plus one so that 0 can mean no change: an edited Y gives 2. Texts are
    // compared, not numbers, so "10" typed over "10.00" counts as changed. With several changed
    // fields the first one is returned.
    for (int axis = 0; axis < 3; ++axis) {
        if (sizeEdit(axis)->text().compare(m_savedTexts[static_cast<std::size_t>(axis)], Qt::CaseInsensitive) != 0)
            return axis + 1;
    }
    return 0;
}

void CMainPP1::ReadEditValues(double& x, double& y, double& z)
{
    // The numbers are in whatever the fields show, be it mm, inch or percent; the caller converts
    // them.
    x = textNumber(sizeEdit(0)->text());
    y = textNumber(sizeEdit(1)->text());
    z = textNumber(sizeEdit(2)->text());
}

void CMainPP1::EnableModelControls()
{
    const TAVFile* file = job();
    // A job without a model still counts as nothing to edit.
    const bool enabled = file != nullptr && file->GetModel() != nullptr;
    m_pPictureSize->SetImageIndex(enabled ? 1 : 0);
    m_pPictureFace->SetImageIndex(enabled ? 1 : 0);
    for (const int id : kModelControlIds) {
        if (auto* widget = gui::control<QWidget>(this, id))
            widget->setEnabled(enabled);
    }
}

void CMainPP1::OnJobReset()
{
    const TAVFile* file = job();
    // While a model is loaded its sizes stay; the fields are emptied only when there is nothing
    // left to describe.
    if (file != nullptr && file->GetModel() != nullptr)
        return;
    for (QLineEdit* edit : m_pSizes)
        edit->clear();
    EnableModelControls();
}

void CMainPP1::RefreshSizes()
{
    SetUnitLabels(scaleMode());
    updateHint();
    const TAVMillingEnv* milling = env();
    if (milling != nullptr && !scaleMode()) {
        // The current size comes from the displayed model's box and is already in displayed order,
        // so no axis mapping is needed here, unlike in RefreshSizeEdits. In percent mode the texts
        // stay as they are.
        const TPMVec3D size = milling->GetCurrentSize();
        for (int axis = 0; axis < 3; ++axis)
            sizeEdit(axis)->setText(QString::fromStdString(UserLengthFormat().format(size[axis], /*convert=*/true)));
    }
    SaveEditTexts();
}

// ---- Orientation ----

int CMainPP1::GetLoadedAxis(int axis) const
{
    // The job's direction and angle win over the page's own choices, which serve only while there
    // is no job. With direction 2 and angle 0 the class is 5, so displayed X is loaded axis 2 and
    // displayed Z is loaded axis 0.
    const TAVMillingEnv* milling = env();
    const int face = milling != nullptr ? milling->GetDirection() : m_nFace;
    const int rotation = milling != nullptr ? milling->GetAngle() : Rotation();
    return kClassAxes[orientationClass(face, rotation)][axis];
}

TPMTrsf CMainPP1::BuildTransform() const
{
    const TAVMillingEnv* milling = env();
    TPMTrsf transform;
    if (milling == nullptr)
        return transform;
    // The scale comes before the rotations because the ratios belong to the loaded axes; applied
    // after a turn, unequal ratios would stretch the wrong sides. Ratios are percentages, so 250
    // becomes the factor 2.5.
    transform.Scale(milling->GetScaleRatio(0) / 100.0, milling->GetScaleRatio(1) / 100.0,
                    milling->GetScaleRatio(2) / 100.0, TPMVec3D(0.0, 0.0, 0.0));
    TPMTrsf face;
    // Faces 2 and 3 turn about Y and so exchange X and Z; faces 4 and 5 turn about X and exchange
    // Y and Z. The table behind GetLoadedAxis has to agree with these turns, or the size fields
    // would scale the wrong axis.
    switch (milling->GetDirection()) {
    case 1:
        (void)face.MakeRotate(TPMVec3D(1, 0, 0), kPi);
        break;
    case 2:
        (void)face.MakeRotate(TPMVec3D(0, 1, 0), -kHalfPi);
        break;
    case 3:
        (void)face.MakeRotate(TPMVec3D(0, 1, 0), kHalfPi);
        break;
    case 4:
        (void)face.MakeRotate(TPMVec3D(1, 0, 0), kHalfPi);
        break;
    case 5:
        (void)face.MakeRotate(TPMVec3D(1, 0, 0), -kHalfPi);
        break;
    default:
        face.Unit();
        break;
    }
    transform.NextTransform(face);
    const double turns[] = {0.0, kHalfPi, kPi, kThreeHalfPi};
    const int rotation = milling->GetAngle();
    // Code 0 needs no turn, and a code outside the table must not be used as an index.
    if (rotation > 0 && rotation < 4) {
        TPMTrsf turn;
        (void)turn.MakeRotate(TPMVec3D(0, 0, 1), turns[rotation]);
        transform.NextTransform(turn);
    }
    return transform;
}

void CMainPP1::RefreshSizeEdits()
{
    // Writes the fields from the stored ratios or lengths but leaves the saved texts alone; the
    // caller decides when the new texts become the baseline for change detection.
    const TAVMillingEnv* milling = env();
    if (milling == nullptr)
        return;
    const LengthFormat format = UserLengthFormat();
    for (int axis = 0; axis < 3; ++axis) {
        // The stored values are per loaded axis, the fields per displayed axis.
        const int m = GetLoadedAxis(axis);
        QString text;
        if (scaleMode()) {
            // Written with two places, read back and written without the trailing zeros.
            const double shown =
                textNumber(QString::fromStdString(platform::formatC("%.2lf", milling->GetScaleRatio(m))));
            text = FormatNumberTrimmed(shown);
        } else if (format.isInch()) {
            text = QString::fromStdString(format.format(milling->GetScaleLength(m), /*convert=*/true));
        } else {
            text = QString::fromStdString(format.localise(platform::formatC("%.2lf", milling->GetScaleLength(m))));
        }
        sizeEdit(axis)->setText(text);
    }
    if (ProgramHost* app = CurrentProgram(); app != nullptr)
        app->ShowModelSize();
}

void CMainPP1::ApplyAxisValue(int axis, double value)
{
    // Takes one displayed axis and a value in the job's own mode, percent or mm, and changes the
    // stored numbers only; the model follows when ApplyOrientation runs. A length of 50 mm at 100
    // percent set to 75 gives the factor 1.5, so that axis ends at 150 percent.
    TAVMillingEnv* milling = env();
    if (milling == nullptr)
        return;
    const int m = GetLoadedAxis(axis);
    const bool ratios = milling->GetScaleType() != 0;
    const double current = ratios ? milling->GetScaleRatio(m) : milling->GetScaleLength(m);
    if (std::fabs(current) <= kFlatMm)
        return; // a flat axis has nothing to scale (ValidateSize refuses its edits)
    const double ratio = value / current;
    if (keepRatio()) {
        // One common factor keeps the present proportions, even when the ratios differ already:
        // 100, 200 and 100 times 1.5 become 150, 300 and 150.
        for (int i = 0; i < 3; ++i) {
            milling->SetScaleRatio(i, milling->GetScaleRatio(i) * ratio);
            milling->SetScaleLength(i, milling->GetScaleLength(i) * ratio);
        }
        return;
    }
    // Ratio and length describe the same size and have to change together. The typed one is stored
    // as given and the other is multiplied, so the typed number does not pick up rounding from a
    // conversion.
    if (ratios) {
        milling->SetScaleRatio(m, value);
        milling->SetScaleLength(m, milling->GetScaleLength(m) * ratio);
    } else {
        milling->SetScaleLength(m, value);
        milling->SetScaleRatio(m, milling->GetScaleRatio(m) * ratio);
    }
}

void CMainPP1::RestoreOrientation()
{
    // The quiet counterpart of ApplyOrientation: it rebuilds the matrix, the displayed model and
    // the current size, but checks no range, leaves stock and supports alone and does not move the
    // step. It serves a refused commit and a fresh reading of the surfaces.
    TAVFile* file = job();
    if (file == nullptr || file->GetModel() == nullptr || env() == nullptr)
        return;
    TAVModel* model = file->GetModel();
    model->SetBaseMatrix(BuildTransform());
    model->SetMoveMatrix(TPMVec3D(0.0, 0.0, 0.0));
    // False only for a model without surfaces, which leaves nothing to draw.
    m_pDocument->WithViewContext([model] { (void)model->CreateAISObject(0.0); });
    if (m_pDocument->m_pView != nullptr)
        m_pDocument->m_pView->UpdateModelBox();
    m_pDocument->UpdateViewBackground();
    // Measured after the new matrix is set, so that the current size belongs to the new
    // orientation.
    const TPMBox3D box = model->GetDspMinMax();
    env()->SetCurrentSize(TPMVec3D(box.GetRange(0), box.GetRange(1), box.GetRange(2)));
    file->SetIsMainPP2D_2Edit(false);
    RefreshSizeEdits();
}

void CMainPP1::ApplyOrientation(int changedAxis)
{
    // changedAxis is the field just edited, or -1 for a change of face, rotation or whole scale.
    // With an edited axis, a refused size leaves the step where it is. With -1 the checks merely
    // tell the user, and the step goes to 2 whatever they return.
    panels::WaitCursor wait;
    TAVFile* file = job();
    TAVMillingEnv* milling = env();
    if (file == nullptr || milling == nullptr || file->GetModel() == nullptr)
        return;
    TAVModel* model = file->GetModel();
    model->SetBaseMatrix(BuildTransform());
    // Drops any translation the model had; the path in UpdatePage for an already prepared job
    // keeps it instead.
    model->SetMoveMatrix(TPMVec3D(0.0, 0.0, 0.0));
    // False only for a model without surfaces, which leaves nothing to draw.
    m_pDocument->WithViewContext([model] { (void)model->CreateAISObject(0.0); });
    // Stock on display is initialised and set up again for the changed model, then marked as not
    // displayed. Stock that is not shown is left alone.
    if (TAVWorkModel* work = file->GetWorkModel(); work != nullptr && work->IsDisplay()) {
        work->ResetIsCreate();
        work->Init();
        m_pDocument->WithViewContext([work] { work->SetUpDisplay(); });
        work->SetIsDisplay(false);
    }
    milling->ChangeModelStatus(true);
    if (TAVSupport* support = file->GetSupport(); support != nullptr && support->IsDisplay()) {
        support->Init();
        m_pDocument->WithViewContext([support, file] { support->SetUpDisplay(file, nullptr); });
        support->Erase();
    }
    if (m_pPanelSet != nullptr) {
        if (CPanelPage* stockPage = m_pPanelSet->GetPage("3rd"))
            stockPage->OnJobReset();
    }
    if (m_pDocument->m_pView != nullptr)
        m_pDocument->m_pView->UpdateModelBox();
    m_pDocument->UpdateViewBackground();
    const TPMBox3D box = model->GetDspMinMax();
    const TPMVec3D size(box.GetRange(0), box.GetRange(1), box.GetRange(2));
    milling->SetCurrentSize(size);
    file->SetIsMainPP2D_2Edit(false);
    RefreshSizeEdits();

    // Measured sizes in mm and in displayed order, which is why the checks below run in mode 0
    // even when the fields show percent.
    const double values[3] = {size.x, size.y, size.z};
    // The edited axis is checked first, so that a message names the field the user has just left:
    // after an edit of Y the order is Y, Z, X. The first refusal ends the checks, which keeps it
    // to one message.
    static constexpr int orders[3][3] = {{0, 1, 2}, {1, 2, 0}, {2, 1, 0}};
    bool failed = false;
    if (changedAxis >= 0 && changedAxis < 3) {
        for (const int axis : orders[changedAxis]) {
            if (!ValidateSize(axis, values, 0)) {
                failed = true;
                break;
            }
        }
    } else {
        (void)ValidateAll(values);
    }
    if (!failed) {
        m_pDocument->SetStepIndex(2);
        EnableStepButtons();
    }
}

// ---- Checks ----

bool CMainPP1::ValidateSize(int axis, const double values[3], int mode)
{
    // Expects values in displayed order, in mm for mode 0 and in percent for mode 1. The limit
    // comes from the work size, narrowed for Y and Z on a rotary unit, and is compared in mm in
    // both modes. A refusal tells the user the allowed range and returns false.
    CUserSettings* settings = panels::appSettings();
    TAVFile* file = job();
    const bool inch = UserLengthFormat().isInch();
    double limits[3] = {0.0, 0.0, 0.0};
    if (settings != nullptr)
        (void)settings->GetMaxWorkSize(limits[0], limits[1], limits[2]);
    double limit = limits[axis];
    double mm[3] = {values[0], values[1], values[2]};
    // Percentages are turned into mm through the loaded length: 200 percent of a loaded 30 mm is
    // 60 mm.
    if (mode == 1 && file != nullptr) {
        for (int i = 0; i < 3; ++i)
            mm[i] = file->GetInitLength(GetLoadedAxis(i)) * values[i] / 100.0;
    }
    const auto refuse = [&](int messageMode) {
        // The message takes the focus off the edit, and focus handling can lead back here while it
        // is open. The inner call then fails silently instead of opening a second message.
        if (m_bRangeMessage)
            return false;
        m_bRangeMessage = true;
        int answer = gui::IDOK;
        const double loaded = file != nullptr ? file->GetInitLength(GetLoadedAxis(axis)) : 0.0;
        const std::string field = kAxisNames[static_cast<std::size_t>(axis)];
        if (messageMode == 1) {
            // The range in percent is kept inside the real one. For a loaded length of 30 mm and a
            // limit of 100 mm, the low end is 0.333 plus 0.005, so that rounding to two places
            // cannot go below it, and the high end is cut to 333.33. The loaded length is not zero
            // here, since a flat axis is refused with the message in mm.
            const double low = kMinSizeMm / loaded * 100.0 + 0.005;
            const double high = std::floor(10000.0 * limit / loaded) / 100.0;
            answer = ShowPlainRangeError(&low, &high, QStringLiteral("%"),
                                         FieldValueLead(field, FormatNumberTrimmed(values[axis]).toStdString(), "(%)"));
        } else {
            const double low = kMinSizeMm;
            const LengthFormat format = UserLengthFormat();
            const int length = kUnitLength;
            answer = ShowLengthRangeError(
                1, &low, &limit,
                FieldValueLead(field, format.format(mm[axis], /*convert=*/true), GetUnitSuffix(&length)));
        }
        if (answer == gui::IDOK) {
            m_bRangeMessage = false;
            focusEdit(axis);
        }
        return false;
    };
    // A flat model has no extent along an axis: no size or percentage can scale it, so that
    // axis keeps 0 and the other axes scale on their own.
    if (file != nullptr && file->GetInitLength(GetLoadedAxis(axis)) <= kFlatMm)
        return std::fabs(values[axis]) <= kFlatMm ? true : refuse(0);
    double d = 0.0;
    // The rotary limit ties Y and Z together; X keeps the plain work size.
    const bool rotaryLimit = axis != 0 && settings != nullptr && settings->HasRotaryYZLimit();
    if (rotaryLimit) {
        (void)settings->GetRotaryYZSize(d);
        if (keepRatio() && file != nullptr && file->GetModel() != nullptr) {
            // The model keeps its proportions: the largest Y and Z lie on the circle's diagonal
            // through the model's Y-Z extents.
            const TPMBox3D box = file->GetModel()->GetDspMinMax();
            // The angle of the model's Y-Z diagonal. An extent of 30 by 40 has cosine 0.6 and sine
            // 0.8, so with d at 100 the largest Y is 60 and the largest Z 80, before rounding
            // down.
            const double theta = std::atan2(box.GetRange(2), box.GetRange(1));
            const double yL = floorToUnit(d * std::cos(theta), inch);
            const double zL = floorToUnit(d * std::sin(theta), inch);
            if (axis == 1) {
                if (inch && mode == 1) {
                    limit = std::floor(1000.0 * yL) / 1000.0;
                } else {
                    // Y and Z are rounded down separately, which can upset the proportion. If the
                    // Z that belongs to the rounded Y would exceed its own limit, that Z is
                    // rounded down first and Y is worked back from it, so that both fit. With d at
                    // 10 and equal extents both limits are 7.07 and the first case applies.
                    const double zPrime = yL * std::tan(theta);
                    limit = IsWithin(zPrime, zL, 1e-6) ? yL
                                                       : floorToUnit(floorToUnit(zPrime, inch) / std::tan(theta), inch);
                }
            } else if (inch && mode == 1) {
                limit = std::floor(1000.0 * zL) / 1000.0;
            } else {
                // The same test with the roles exchanged: Z is the edited size and Y follows from
                // it.
                const double yPrime = zL / std::tan(theta);
                limit =
                    IsWithin(yPrime, yL, 1e-6) ? zL : floorToUnit(floorToUnit(yPrime, inch) * std::tan(theta), inch);
            }
        } else {
            // With free proportions, Y and Z limit each other through their actual sizes. The work
            // size is the starting value for both, and zChanged tells which of the two is being
            // edited.
            double maxY = limits[1];
            double maxZ = limits[2];
            (void)settings->GetRotaryModelLimit(roundToUnit(mm[1], inch), roundToUnit(mm[2], inch), maxY, maxZ,
                                                /*zChanged=*/axis == 2);
            limit = floorToUnit(axis == 1 ? maxY : maxZ, inch);
        }
        // In inch the limit also stays 0.005 mm below d rounded down to the display step.
        if (inch)
            limit = std::min(limit, floorToUnit(d, true) - 0.005);
    } else if (inch) {
        limit = floorToUnit(limit, true);
    }
    const double value = mm[axis];
    // Small tolerances absorb rounding in the display: 0.0996 mm passes as 0.1, while 0.099 does
    // not. A value that is not a number fails both comparisons and is refused.
    if (IsWithin(kMinSizeMm, value, 0.0005) && IsWithin(value, limit, 0.001))
        return true;
    return refuse(mode == 1 && file != nullptr ? 1 : 0);
}

bool CMainPP1::ValidateAll(const double values[3])
{
    // Takes sizes in mm, starts with Z and stops at the first refusal, so that the user gets one
    // message and one field to correct.
    for (const int axis : {2, 1, 0}) {
        if (!ValidateSize(axis, values, 0))
            return false;
    }
    return true;
}

bool CMainPP1::CheckWithinWorkArea()
{
    // Checks the model's current size, not the typed texts, for a page that is left with no size
    // field in focus. Without a job or settings there is nothing to compare with, and the answer
    // is true.
    TAVMillingEnv* milling = env();
    CUserSettings* settings = panels::appSettings();
    if (milling == nullptr || settings == nullptr)
        return true;
    const TPMVec3D current = milling->GetCurrentSize();
    double limits[3] = {0.0, 0.0, 0.0};
    (void)settings->GetMaxWorkSize(limits[0], limits[1], limits[2]);
    // On a rotary unit the limits for Y and Z are worked out from the pair of current sizes; the
    // limit for X stays.
    if (settings->HasRotaryYZLimit())
        (void)settings->GetRotaryModelLimit(current.y, current.z, limits[1], limits[2], /*zChanged=*/false);
    bool failed = false;
    // The message names each axis that does not fit, with its size and range.
    std::string axes;
    const LengthFormat format = UserLengthFormat();
    const int length = kUnitLength;
    // Runs through all axes instead of stopping, so that one message lists each size that does not
    // fit. restoreEdit moves the focus every time: with X and Z too large, it ends on Z.
    for (int axis = 0; axis < 3; ++axis) {
        if (!IsWithin(current[axis], limits[axis], kUnchangedSize)) {
            restoreEdit(axis);
            failed = true;
            axes += "\n" +
                    FieldValueLead(kAxisNames[static_cast<std::size_t>(axis)], format.format(current[axis], true),
                                   GetUnitSuffix(&length)) +
                    FormatRangeError(1, format.formatTrunc(kMinSizeMm, /*round=*/false),
                                     format.format(limits[axis], /*convert=*/true), GetUnitSuffix(&length));
        }
    }
    // The loop above looks at upper limits alone, with a slack of 0.005 mm. ValidateAll adds the
    // lower limit and the rules for fixed proportions.
    if (!failed) {
        const double values[3] = {current.x, current.y, current.z};
        return ValidateAll(values);
    }
    // No message while the document is closing, but the result is still false.
    if (m_pDocument == nullptr || !m_pDocument->m_bClosing)
        (void)BusyMessageBox(LoadQString(kIdsModelTooLarge) + QString::fromStdString(axes));
    return false;
}

// ---- Handlers ----

void CMainPP1::OnBnClickedOpen()
{
    if (m_pDocument != nullptr)
        (void)m_pDocument->OpenFile("");
    // The texts written while a model was opened become the baseline; otherwise they would pass
    // for edits by the user.
    SaveEditTexts();
}

void CMainPP1::OnBnClickedFace(int face)
{
    m_nFace = face;
    // Ids 1 to 6 stand for faces 0 to 5. The radio changes at once, but the job and the model
    // follow when the timer reaches OnTimer. When m_startTimer is set, it replaces the Qt timer.
    const int id = face + 1;
    if (m_startTimer) {
        m_startTimer(id, kFaceDelayMs);
        return;
    }
    QTimer::singleShot(kFaceDelayMs, this, [this, id] { OnTimer(id); });
}

void CMainPP1::OnTimer(int id)
{
    if (id >= 1 && id <= 6)
        SetTopFace(id - 1);
    else if (id == kTimerControls)
        loadChoices();
}

void CMainPP1::loadChoices()
{
    const TAVMillingEnv* milling = env();
    if (milling == nullptr)
        return;
    setFace(milling->GetDirection());
    m_pRotation->setCurrentIndex(milling->GetAngle());
}

void CMainPP1::SetTopFace(int face)
{
    // m_nSavedFace is the face in effect, so choosing it again asks nothing and clears nothing.
    TAVMillingEnv* milling = env();
    if (face == m_nSavedFace || milling == nullptr)
        return;
    // Asked before the job is touched: after a No it is enough to put the radio back.
    if (m_pDocument->ConfirmClearPaths(nullptr, /*clearOnYes=*/true) == gui::IDNO) {
        setFace(m_nSavedFace);
        m_pFaces[static_cast<std::size_t>(m_nSavedFace)]->setFocus();
        return;
    }
    // The document counts as modified, and the step falls back to 3, only when the stored
    // direction really changes.
    if (milling->GetDirection() != face) {
        m_pDocument->SetModifiedFlag();
        if (m_pDocument->GetStepIndex() > 3)
            m_pDocument->SetStepIndex(3);
    }
    // Has to be stored before the two calls below, because the axis mapping and the matrix both
    // read the direction from the job.
    milling->SetDirection(face);
    RefreshSizeEdits();
    ApplyOrientation(-1);
    m_nSavedFace = face;
    SaveEditTexts();
}

void CMainPP1::OnCbnSelchangeRotation()
{
    TAVMillingEnv* milling = env();
    const int rotation = Rotation();
    if (rotation == m_nSavedRotation || milling == nullptr)
        return;
    if (m_pDocument->ConfirmClearPaths(nullptr, /*clearOnYes=*/true) == gui::IDNO) {
        // The list goes back to the rotation in effect. Setting the index does not emit activated,
        // so the question is not asked twice.
        m_pRotation->setCurrentIndex(m_nSavedRotation);
        return;
    }
    if (milling->GetAngle() != rotation) {
        m_pDocument->SetModifiedFlag();
        if (m_pDocument->GetStepIndex() > 3)
            m_pDocument->SetStepIndex(3);
    }
    // As with the face, the angle is stored first because the fields and the matrix are derived
    // from it.
    milling->SetAngle(rotation);
    RefreshSizeEdits();
    ApplyOrientation(-1);
    m_nSavedRotation = rotation;
    SaveEditTexts();
}

void CMainPP1::OnBnClickedFullScale()
{
    TAVMillingEnv* milling = env();
    TAVFile* file = job();
    if (milling == nullptr)
        return;
    // A model already at its loaded size returns before the question, so its calculated paths
    // survive the click.
    bool full = true;
    for (int i = 0; i < 3; ++i)
        full = full && std::fabs(milling->GetScaleRatio(i) - 100.0) < kFullScaleTolerance;
    if (full)
        return;
    if (m_pDocument->ConfirmClearPaths(nullptr, /*clearOnYes=*/true) == gui::IDNO)
        return;
    // Both tables and the loaded lengths are indexed by loaded axis, so no mapping is needed.
    // Ratio and length are reset together to keep them consistent.
    for (int i = 0; i < 3; ++i) {
        milling->SetScaleRatio(i, 100.0);
        milling->SetScaleLength(i, file->GetInitLength(i));
    }
    RefreshSizeEdits();
    if (m_pDocument->GetStepIndex() > 3)
        m_pDocument->SetStepIndex(3);
    ApplyOrientation(-1);
    SaveEditTexts();
    m_bKillFocusGuard = false;
}

void CMainPP1::OnBnClickedKeepRatio()
{
    // Affects later edits and leaves the present sizes alone: ratios that differ stay different
    // and are then multiplied by one common factor.
    panels::WaitCursor wait;
    TAVMillingEnv* milling = env();
    if (milling == nullptr)
        return;
    const std::int32_t checked = m_pKeepRatio->isChecked() ? 1 : 0;
    if (checked != milling->GetFixRatio())
        m_pDocument->SetModifiedFlag();
    milling->SetFixRatio(checked);
    SaveEditTexts();
}

void CMainPP1::OnBnClickedScaleMode()
{
    // Changes how sizes are shown and typed, not the model: an axis of 30 mm enlarged to 45 shows
    // either 45.00 or 150. No path has to be cleared, and the matrix stays.
    panels::WaitCursor wait;
    TAVMillingEnv* milling = env();
    if (milling == nullptr)
        return;
    const std::int32_t checked = m_pScaleMode->isChecked() ? 1 : 0;
    if (checked != milling->GetScaleType())
        m_pDocument->SetModifiedFlag();
    milling->SetScaleType(checked);
    RefreshSizeEdits();
    SetUnitLabels(checked != 0);
    // Without this, the texts in the new unit would count as edits when a field next loses the
    // focus.
    SaveEditTexts();
}

void CMainPP1::OnEnKillFocusSize(int axis)
{
    // OnKillActive clears m_bCommitted while it commits the fields itself. The guard covers the
    // messages below, which take the focus and would start this handler again from inside.
    if (!m_bCommitted || m_bKillFocusGuard)
        return;
    m_bKillFocusGuard = true;
    // The destructor clears the guard on every way out, including the early returns; a guard left
    // set would make the fields ignore later edits.
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{m_bKillFocusGuard};
    TAVMillingEnv* milling = env();
    if (milling == nullptr)
        return;
    double values[3];
    ReadEditValues(values[0], values[1], values[2]);
    const int mode = milling->GetScaleType();
    // Percentages have no unit and mm needs no conversion, so this is for inch lengths alone. The
    // limits are in mm.
    if (mode == 0 && UserLengthFormat().isInch()) {
        for (double& value : values)
            value = UserLengthFormat().displayToMm(value, /*round=*/false);
    }
    // A field left as the user found it holds a size that was checked (and, when refused, told)
    // as it was set: checking it again on every focus change would tell it again and pull the
    // focus back, so that the user could not reach the field or box that fixes it.
    if (sizeEdit(axis)->text().compare(m_savedTexts[static_cast<std::size_t>(axis)], Qt::CaseInsensitive) == 0)
        return;
    if (!ValidateSize(axis, values, mode)) {
        restoreEdit(axis);
        return;
    }
    if (FindChangedEdit() == 0)
        return;
    // Asked after the range check, so that a size which would be refused anyway does not cost the
    // user the calculated paths.
    if (m_pDocument->ConfirmClearPaths(nullptr, /*clearOnYes=*/true) == gui::IDNO) {
        restoreEdit(axis);
        return;
    }
    m_pDocument->SetModifiedFlag();
    if (m_pDocument->GetStepIndex() > 3)
        m_pDocument->SetStepIndex(3);
    // Has to be read before ApplyOrientation, which overwrites the current size; AfterSizeChange
    // compares the two.
    const double largestBefore = largestExtentMm();
    ApplyAxisValue(axis, values[axis]);
    ApplyOrientation(axis);
    SaveEditTexts();
    AfterSizeChange(largestBefore);
}

void CMainPP1::warnIfTooSmallToShow()
{
    // A model whose every extent shows as 0.00 (a file drawn in metres, say) would look empty
    // and its size fields say nothing: the actual size is told, and where to give the real one.
    const TAVMillingEnv* milling = env();
    if (milling == nullptr || m_pDocument == nullptr || m_pDocument->m_bClosing)
        return;
    const TPMVec3D size = milling->GetCurrentSize();
    const double largest = std::max({size.x, size.y, size.z});
    // Written as negations so that a size that is not a number returns as well. An extent of 0.004
    // mm brings the message, while 0.005 and an empty 0 do not.
    if (!(largest < kShownAsZeroMm) || !(largest > 0.0))
        return;
    (void)BusyMessageBox(QString::fromStdString(
        platform::formatC(kTooSmallToShow, platform::formatC("%g", size.x).c_str(),
                          platform::formatC("%g", size.y).c_str(), platform::formatC("%g", size.z).c_str())));
}

double CMainPP1::largestExtentMm() const
{
    const TAVMillingEnv* milling = env();
    if (milling == nullptr)
        return 0.0;
    const TPMVec3D size = milling->GetCurrentSize();
    return std::max({size.x, size.y, size.z});
}

void CMainPP1::AfterSizeChange(double largestBeforeMm)
{
    // Runs once a new size has been stored and displayed. It fits the view after a large change,
    // then offers to read the surfaces again when scaling has made their polygons too coarse.
    TAVMillingEnv* milling = env();
    if (milling == nullptr || m_pDocument == nullptr)
        return;
    // Growth from 10 to 25 mm passes the factor of 2 and fits the view, and so does shrinking from
    // 10 to 4; going from 10 to 15 leaves the view alone.
    const double largest = largestExtentMm();
    // A model made many times larger (or smaller) would fill the view or vanish from it.
    if (largestBeforeMm > 0.0 && largest > 0.0 &&
        (largest > kFitAfterFactor * largestBeforeMm || largest * kFitAfterFactor < largestBeforeMm))
        m_pDocument->FitViewWithMargin(kFitMargin);

    const double tolerance = m_pDocument->SurfaceToleranceMm();
    // Without a positive tolerance there is no distance to scale, and no question is asked.
    if (!(tolerance > 0.0))
        return;
    // The largest ratio counts, because the axis stretched most has the widest gap between polygon
    // and surface.
    double scale = 0.0;
    for (int i = 0; i < 3; ++i)
        scale = std::max(scale, milling->GetScaleRatio(i) / 100.0);
    // A tolerance of 0.05 mm at three times the size gives 0.15 mm, above 0.1, so the user is
    // asked. After a No, 3 is remembered: sizes up to three times ask nothing, four times asks
    // again.
    if (!(tolerance * scale > kCoarsestSurfaceToleranceMm) || scale <= m_dKeptPolygonsScale)
        return;
    const std::string question = platform::formatC(kFinerSurfacesQuestion, platform::formatC("%.4g", tolerance).c_str(),
                                                   platform::formatC("%.4g", scale).c_str(),
                                                   platform::formatC("%.4g", tolerance * scale).c_str());
    if (BusyMessageBox(QString::fromStdString(question), gui::MB_YESNO | gui::MB_ICONQUESTION) != gui::IDYES) {
        m_dKeptPolygonsScale = scale;
        return;
    }
    // Read at the tolerance that gives, at this size, the distance the user chose on import.
    {
        panels::WaitCursor wait;
        // Dividing by the scale cancels the enlargement: 0.05 mm at three times the size is read
        // at about 0.0167 mm, which is 0.05 again once scaled.
        if (!m_pDocument->ReimportSurfaces(tolerance / scale)) {
            // A failed reading is treated like a No, so that the same size does not bring the
            // question back.
            m_dKeptPolygonsScale = scale;
            return;
        }
    }
    // The new polygons take the transform the old ones had; the sizes were checked (and told)
    // as they were set.
    RestoreOrientation();
    SaveEditTexts();
}

bool CMainPP1::CommitSizeEdits()
{
    // Commits a size still being typed when the page is left, since OnKillActive has switched the
    // focus handler off by then. A result of false keeps the user on the page.
    TAVMillingEnv* milling = env();
    if (job() == nullptr || milling == nullptr)
        return true;
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
        if (sizeEdit(i)->hasFocus())
            axis = i;
    }
    // With no field in focus there is no edit in progress, and what remains is to check the
    // current size.
    if (axis < 0)
        return CheckWithinWorkArea();

    // The final checks work on the changed job, so ratios and lengths are copied first and can be
    // put back after a refusal.
    double keptRatios[3];
    double keptLengths[3];
    milling->GetScaleRatio(keptRatios[0], keptRatios[1], keptRatios[2]);
    milling->GetScaleLength(keptLengths[0], keptLengths[1], keptLengths[2]);
    // Puts back the texts and the stored numbers, not the displayed model; the refusal at the end
    // therefore calls RestoreOrientation as well.
    const auto restore = [&] {
        for (int i = 0; i < 3; ++i)
            sizeEdit(i)->setText(m_savedTexts[static_cast<std::size_t>(i)]);
        milling->SetScaleRatio(keptRatios[0], keptRatios[1], keptRatios[2]);
        milling->SetScaleLength(keptLengths[0], keptLengths[1], keptLengths[2]);
    };
    const int mode = milling->GetScaleType();
    if (FindChangedEdit() != 0) {
        double values[3];
        for (int i = 0; i < 3; ++i) {
            const QString text = sizeEdit(i)->text();
            values[i] = mode == 0 ? UserLengthFormat().parse(text.toStdString(), /*round=*/true) : textNumber(text);
        }
        if (!ValidateSize(axis, values, mode)) {
            restoreEdit(axis);
            return false;
        }
        ApplyAxisValue(axis, values[axis]);
    }
    RefreshSizeEdits();
    double edited[3];
    if (mode == 0)
        milling->GetScaleLength(edited[0], edited[1], edited[2]);
    else
        milling->GetScaleRatio(edited[0], edited[1], edited[2]);
    const double* kept = mode == 0 ? keptLengths : keptRatios;
    // Compared in the unit being edited. Retyping the same size, or one within 0.005 of it, leaves
    // without a question and without clearing paths; the kept values return so that tiny
    // differences do not add up.
    if (TPMVec3D(edited[0], edited[1], edited[2]).IsEqual(TPMVec3D(kept[0], kept[1], kept[2]), kUnchangedSize)) {
        restore();
        return true;
    }
    double lengths[3];
    // The stored lengths are per loaded axis, while ValidateAll expects displayed order.
    for (int i = 0; i < 3; ++i)
        lengths[i] = milling->GetScaleLength(GetLoadedAxis(i));
    // The question follows only if all sizes pass, because && stops at the first false.
    if (ValidateAll(lengths) && m_pDocument->ConfirmClearPaths(nullptr, /*clearOnYes=*/true) != gui::IDNO) {
        // Still the old size: ApplyAxisValue changed ratios and lengths, and ApplyOrientation has
        // yet to replace the current size.
        const double largestBefore = largestExtentMm();
        ApplyOrientation(-1);
        m_pDocument->SetModifiedFlag();
        SaveEditTexts();
        AfterSizeChange(largestBefore);
        return true;
    }
    restore();
    RestoreOrientation();
    return false;
}

// ---- Page interface ----

void CMainPP1::applyRotationChoice(int rotation)
{
    m_pRotation->setCurrentIndex(rotation);
    if (TAVMillingEnv* milling = env())
        milling->SetAngle(rotation);
}

void CMainPP1::UpdatePage(bool reset)
{
    // With reset, the job's orientation and scale are overwritten with starting values for a newly
    // loaded model; otherwise page and model are rebuilt from what the job holds. Without a model,
    // nothing but the enabled state is refreshed.
    EnableModelControls();
    TAVFile* file = job();
    TAVMillingEnv* milling = env();
    if (file == nullptr || milling == nullptr || file->GetModel() == nullptr)
        return;
    TAVModel* model = file->GetModel();
    if (reset) {
        // Scale 1 is the size the surfaces were read at, so AfterSizeChange does not ask until the
        // model is enlarged beyond it.
        m_dKeptPolygonsScale = 1.0;
        const TPMBox3D loaded = model->GetTriMdl().GetBox3D();
        milling->SetCurrentSize(TPMVec3D(loaded.GetRange(0), loaded.GetRange(1), loaded.GetRange(2)));
        m_pScaleMode->setChecked(false);
        milling->SetScaleType(0);
        SetUnitLabels(false);
        m_pKeepRatio->setChecked(true);
        milling->SetFixRatio(1);
        int face = 0;
        int rotation = 0;
        const CMachineConfig machine = panels::configuredMachineCopy();
        const CUserSettings* settings = panels::appSettings();
        if ((machine.IsMachineId9or10() || machine.IsMachineId11()) && settings != nullptr &&
            settings->IsInitModelDir()) {
            // Models of the jewellery units start turned the way their unit holds them.
            const std::int32_t unit = machine.rotation_id;
            if (panels::isOneOf(unit, {6, 22, 13, 26, 8, 10, 24})) {
                rotation = 3;
            } else if (panels::isOneOf(unit, {7, 9, 23})) {
                face = 5;
                // Face 5 with rotation 3 falls into class 4: displayed X, Y and Z then show loaded
                // Z, X and Y.
                rotation = 3;
            } else if (panels::isOneOf(unit, {11, 25})) {
                // Rotation stays 0 here, which is class 5: displayed X and Z change places and Y
                // stays.
                face = 3;
            }
        }
        // Direction, angle and ratios all have to be in the job before ApplyOrientation, since
        // BuildTransform reads them from there.
        milling->SetDirection(face);
        setFace(face);
        applyRotationChoice(rotation);
        for (int i = 0; i < 3; ++i) {
            milling->SetScaleRatio(i, 100.0);
            milling->SetScaleLength(i, file->GetInitLength(i));
        }
        // False only for a model without surfaces, which leaves nothing to draw.
        if (face == 0 && rotation == 0)
            m_pDocument->WithViewContext([model] { (void)model->CreateAISObject(0.0); });
        else
            ApplyOrientation(-1);
        RefreshSizeEdits();
        milling->SetFileOpend(true);
        milling->ChangeModelStatus(true);
        warnIfTooSmallToShow();
    } else {
        m_pKeepRatio->setChecked(milling->GetFixRatio() != 0);
        // Set before the labels and fields are refreshed, because both ask scaleMode(), which
        // reads this box.
        m_pScaleMode->setChecked(milling->GetScaleType() != 0);
        loadChoices();
        SetUnitLabels(scaleMode());
        RefreshSizeEdits();
        // The model's translation is kept: it carries the eccentric offset of a rotary job.
        model->SetBaseMatrix(BuildTransform());
        // False only for a model without surfaces, which leaves nothing to draw.
        m_pDocument->WithViewContext([model] { (void)model->CreateAISObject(0.0); });
        const CMachineConfig machine = panels::configuredMachineCopy();
        if (TAVWorkModel* work = file->GetWorkModel()) {
            // The stock gets the new box before its position and display are set up, so that it is
            // placed around the model as now turned and scaled.
            work->SetTargetModelBox(model->GetDspMinMax());
            const std::int32_t zPos = milling->GetModelZPos();
            // The first match wins: table 11 comes before rotary unit 11, and both come before the
            // stored Z position. There, 0 and 2 align with the top and bottom, and any other value
            // centres the model.
            const int position = machine.table_id == 11      ? TAVWorkModel::TAV_POSITION_TOP_ABOVE_MODEL
                                 : machine.rotation_id == 11 ? TAVWorkModel::TAV_POSITION_MODEL_MAX_XY
                                 : zPos == 0                 ? TAVWorkModel::TAV_POSITION_TOP_AT_MODEL
                                 : zPos == 2                 ? TAVWorkModel::TAV_POSITION_BOTTOM_AT_MODEL
                                                             : TAVWorkModel::TAV_POSITION_CENTER;
            work->SetModelPosition(position);
            m_pDocument->WithViewContext([work] {
                work->SetUpDisplay();
                work->Display();
                work->Display2();
            });
        }
        const TPMBox3D box = model->GetDspMinMax();
        milling->SetCurrentSize(TPMVec3D(box.GetRange(0), box.GetRange(1), box.GetRange(2)));
        milling->ChangeModelStatus(false);
        if (TAVProject* project = file->GetTAVProject()) {
            for (std::int32_t i = 0; i < project->GetProcessNumber(); ++i) {
                TAVProcess* process = project->GetProcess(i);
                m_pDocument->WithViewContext([process, file] { process->UpdateMolderFlask(file); });
                process->Erase();
            }
        }
        if (m_pDocument->m_pView != nullptr)
            m_pDocument->m_pView->UpdateModelBox();
        if (ProgramHost* app = CurrentProgram(); app != nullptr)
            app->ShowModelSize();
    }
    // The saved choices have to match what either branch has set. With stale ones, clicking the
    // face in effect would ask about clearing paths, and a No would return to the wrong face.
    m_nSavedFace = m_nFace;
    m_nSavedRotation = Rotation();
    SaveEditTexts();
    TAVProject* project = file->GetTAVProject();
    // A step beyond 2 is not kept for a job without any process.
    if (m_pDocument->GetStepIndex() > 2 && (project == nullptr || project->GetProcessNumber() == 0))
        m_pDocument->SetStepIndex(2);
    if (panels::configuredMachineCopy().machine_name.find("Cedar") != std::string::npos &&
        m_pDocument->GetStepIndex() > 3)
        (void)PredictCuttingTime();
}

bool CMainPP1::OnSetActive()
{
    m_bKillFocusGuard = false;
    if (m_pDocument != nullptr)
        m_pDocument->m_nCurrentStep = 1;
    updateHint();
    EnableModelControls();
    SetUnitLabels(scaleMode());
    RefreshSizeEdits();
    if (m_pDocument != nullptr) {
        // Set here for machines with a rotary unit and cleared again in OnKillActive; the views
        // are redrawn after either change.
        m_pDocument->m_bShowRotaryAxis = panels::configuredMachineCopy().HasRotaryUnit();
        m_pDocument->RedrawViews();
    }
    // Follows RefreshSizeEdits, so that the texts just written are the ones later edits are
    // compared with.
    SaveEditTexts();
    return CPanelPage::OnSetActive();
}

bool CMainPP1::OnKillActive()
{
    // Makes OnEnKillFocusSize return at once while CommitSizeEdits opens messages or moves the
    // focus, so that one edit is not handled twice. After a refusal the flag is set again, because
    // the page stays and its fields have to respond.
    m_bCommitted = false;
    if (!CommitSizeEdits()) {
        m_bCommitted = true;
        return false;
    }
    if (m_pDocument != nullptr) {
        m_pDocument->m_bShowRotaryAxis = false;
        m_pDocument->RedrawViews();
    }
    SaveEditTexts();
    return CPanelPage::OnKillActive();
}
