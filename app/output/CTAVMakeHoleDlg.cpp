// The pin-hole drilling dialog.
#include "app/output/CTAVMakeHoleDlg.h"

#include "app/controls/CStaticTransparent.h"
#include "app/controls/CTAVLabel.h"
#include "app/controls/NumericEdit.h"
#include "app/controls/SystemColors.h"
#include "app/gui/ControlMap.h"
#include "app/gui/DialogResult.h"
#include "app/gui/FileService.h"
#include "app/document/BusyGate.h"
#include "app/output/CTAVHoleView.h"
#include "app/document/BusyMessageBox.h"
#include "app/document/PanelServices.h"
#include "app/settings/RangeError.h"
#include "app/document/RegistryAccess.h"
#include "app/document/AppRoutines.h"
#include "app/document/ProgramServices.h"
#include "app/document/CCarvonaDoc.h"
#include "app/resources/StringTable.h"
#include "app/document/Units.h"

#include "conddb/CTAVdbCuttingDB.h"
#include "core/job/TAVFile.h"
#include "core/job/TAVProject.h"
#include "core/model/TAVWorkModel.h"
#include "platform/CNumber.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSlider>

#include <cmath>

namespace {

// String table numbers: the first three go to the message boxes raised while placing the holes and
// collecting values, and the last two fill the cutting direction list.
constexpr int kIdsNoProcess = 42963;
constexpr int kIdsCannotPlace = 42962;
constexpr int kIdsNoCondition = 42964;
constexpr int kIdsUpCut = 42835;
constexpr int kIdsDownCut = 42836;
constexpr int kAtLeastMessage = 8;
constexpr int kRangeMessage = 3;
constexpr int kEditLimit = 10;
// Pin diameter in mm used when the stored one is not above zero; m_dPinDia itself starts at -1.
constexpr double kDefaultPin = 6.0;

/// The position buttons' pictures: two holes move sideways together, four spread or gather.
QIcon holeIcon(bool fourHoles, bool outward)
{
    QPixmap picture(32, 20);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 2));
    // The sign turns each arrow round. With four holes the outward tips lie at x = 2 and 30, the
    // inward ones at 14 and 18. With two holes outward means left (tip at 6), matching
    // MoveHolesOut, which lowers the x offset in that case.
    const int dir = outward ? 1 : -1;
    if (fourHoles) {
        for (const int side : {-1, 1}) {
            const int x = 16 + side * 8;
            p.drawLine(x, 10, x + side * dir * 6, 10);
            p.drawLine(x + side * dir * 6, 10, x + side * dir * 2, 6);
            p.drawLine(x + side * dir * 6, 10, x + side * dir * 2, 14);
        }
    } else {
        const int tip = 16 + dir * -10;
        p.drawLine(16 + dir * 8, 10, tip, 10);
        p.drawLine(tip, 10, tip + dir * 4, 6);
        p.drawLine(tip, 10, tip + dir * 4, 14);
    }
    return QIcon(picture);
}

CTAVLabel* legend(QWidget* parent, int id, int colourIndex, const char* text)
{
    // Black stays in force when there are no settings to read a colour from. The components are
    // treated as 0 to 1 and scaled to 0 to 255 below.
    float rgb[3] = {0.0f, 0.0f, 0.0f};
    if (const CUserSettings* settings = panels::appSettings())
        (void)settings->GetColor(colourIndex, rgb);
    auto* swatch = new CTAVLabel(parent);
    gui::setControlId(swatch, id);
    swatch->setFixedSize(14, 14);
    swatch->m_crBackground = ToPackedRgb(
        QColor(static_cast<int>(rgb[0] * 255), static_cast<int>(rgb[1] * 255), static_cast<int>(rgb[2] * 255)));
    swatch->setToolTip(text);
    return swatch;
}

/// The small pictures beside the fields, on white (their transparent colour): the pin and its
/// diameter, the hole made a little smaller than the pin, where the holes sit in the stock, and
/// how deep they go.
QImage holePicture(int id)
{
    QImage picture(64, 44, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor stock(214, 190, 150);
    const QColor steel(170, 175, 190);
    const QPen dimension(QColor(30, 90, 200), 1);
    // Draws a dimension line with a head at both ends. d is the unit vector along the line and n
    // its normal, so the two points must differ or the division by the length has no meaning. Each
    // head runs 4 back along the line and 2.5 to either side.
    const auto arrow = [&p](QPointF from, QPointF to) {
        p.drawLine(from, to);
        const QPointF d = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
        const QPointF n(-d.y(), d.x());
        for (const QPointF& tip : {to, from}) {
            const QPointF back = tip == to ? -d : d;
            p.drawLine(tip, tip + back * 4 + n * 2.5);
            p.drawLine(tip, tip + back * 4 - n * 2.5);
        }
    };
    p.setPen(QPen(Qt::black, 1));
    switch (id) {
    case CTAVMakeHoleDlg::kIdPinPicture: // a pin standing up, its diameter across
        p.setBrush(steel);
        p.drawRect(QRectF(22, 8, 20, 30));
        p.drawEllipse(QRectF(22, 4, 20, 8));
        p.setPen(dimension);
        arrow(QPointF(20, 40), QPointF(44, 40));
        break;
    case CTAVMakeHoleDlg::kIdAdjustPicture: // the hole (stock) around the pin, a little tighter than it
        p.setBrush(stock);
        p.drawRect(QRectF(6, 6, 52, 32));
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(32, 22), 12, 12);
        p.setBrush(steel);
        p.setPen(QPen(Qt::black, 1, Qt::DashLine));
        p.drawEllipse(QPointF(32, 22), 13.5, 13.5);
        break;
    case CTAVMakeHoleDlg::kIdPositionPicture: // the stock from above with two holes beside the model
        p.setBrush(stock);
        p.drawRect(QRectF(4, 4, 56, 36));
        p.setBrush(QColor(64, 128, 192));
        p.drawRect(QRectF(20, 14, 24, 16));
        p.setBrush(QColor(90, 70, 50));
        p.drawEllipse(QPointF(32, 9), 3, 3);
        p.drawEllipse(QPointF(32, 35), 3, 3);
        break;
    default: // 1312: a section through the block, the hole's depth down from the top
        p.setBrush(stock);
        p.drawPolygon(QPolygonF({QPointF(4, 12), QPointF(26, 12), QPointF(26, 30), QPointF(38, 30), QPointF(38, 12),
                                 QPointF(60, 12), QPointF(60, 40), QPointF(4, 40)}));
        p.setPen(dimension);
        arrow(QPointF(48, 12), QPointF(48, 30));
        break;
    }
    return picture;
}

} // namespace

// m_choice is built from the material and tool combo boxes, so those two members must stay
// declared before it in the class: members are initialised in declaration order, whatever order
// this list has. The widgets are children of the dialog, which deletes them.
CTAVMakeHoleDlg::CTAVMakeHoleDlg(CCarvonaDoc* document, QWidget* parent) :
    QDialog(parent), m_pPin(new QLineEdit(this)), m_pSlider(new QSlider(Qt::Horizontal, this)),
    m_pHoleCount(new QComboBox(this)), m_pOut(new QPushButton(this)), m_pIn(new QPushButton(this)),
    m_pDepth(new QLineEdit(this)), m_pTool(new QComboBox(this)), m_pMaterial(new QComboBox(this)),
    m_pDirection(new QComboBox(this)), m_pPreview(new CTAVHoleView(this)), m_choice(m_pMaterial, m_pTool),
    m_pDocument(document)
{
    // Paired with EnableDropOpen in the destructor, so the setting lasts for the life of the
    // dialog object, not just while it is on screen.
    DisableDropOpen();
    setWindowTitle("穴あけ");
    gui::setControlId(m_pPin, kIdPin);
    gui::setControlId(m_pSlider, kIdSlider);
    gui::setControlId(m_pHoleCount, kIdHoleCount);
    gui::setControlId(m_pOut, kIdOut);
    gui::setControlId(m_pIn, kIdIn);
    gui::setControlId(m_pDepth, kIdDepth);
    gui::setControlId(m_pTool, kIdTool);
    gui::setControlId(m_pMaterial, kIdMaterial);
    gui::setControlId(m_pDirection, kIdDirection);
    gui::setControlId(m_pPreview, kIdPreview);
    m_pPreview->setMinimumSize(260, 200);
    m_pSlider->setMinimumWidth(110);
    m_pPin->setMaxLength(kEditLimit);
    m_pDepth->setMaxLength(kEditLimit);

    const LengthFormat format = UserLengthFormat();
    const QString unit = QString::fromStdString(format.unitText());
    auto* grid = new QGridLayout;
    auto* pinLabel = new QLabel("ピンの直径", this);
    auto* pinUnit = new QLabel(unit, this);
    grid->addWidget(pinLabel, 0, 0);
    grid->addWidget(m_pPin, 0, 1);
    grid->addWidget(pinUnit, 0, 2);
    auto* adjustLabel = new QLabel("穴径の調整", this);
    // In inch mode the mm value is converted by the formatter; otherwise the literal text is used.
    // Both go through localise before being shown.
    const QString low =
        QString::fromStdString(format.localise(format.isInch() ? format.format(-0.1, true) : "-0.1")) + " " + unit;
    const QString high =
        QString::fromStdString(format.localise(format.isInch() ? format.format(-0.05, true) : "-0.05"));
    auto* lowLabel = new QLabel(low, this);
    auto* midLabel = new QLabel(high, this);
    auto* pinEnd = new QLabel("ピン径", this);
    grid->addWidget(adjustLabel, 1, 0);
    auto* sliderRow = new QHBoxLayout;
    sliderRow->addWidget(lowLabel);
    sliderRow->addWidget(m_pSlider, 1);
    sliderRow->addWidget(midLabel);
    sliderRow->addWidget(pinEnd);
    grid->addLayout(sliderRow, 1, 1, 1, 2);
    grid->addWidget(new QLabel("穴の数（&H）:", this), 2, 0);
    grid->addWidget(m_pHoleCount, 2, 1);
    grid->addWidget(new QLabel("穴位置の変更", this), 3, 0);
    auto* moveRow = new QHBoxLayout;
    moveRow->addWidget(m_pOut);
    moveRow->addWidget(m_pIn);
    moveRow->addStretch();
    grid->addLayout(moveRow, 3, 1, 1, 2);
    grid->addWidget(new QLabel("深さ（&D）:", this), 4, 0);
    grid->addWidget(m_pDepth, 4, 1);
    grid->addWidget(new QLabel(unit, this), 4, 2);
    grid->addWidget(new QLabel("ツール（&T）:", this), 5, 0);
    grid->addWidget(m_pTool, 5, 1, 1, 2);
    grid->addWidget(new QLabel("材料:", this), 6, 0);
    grid->addWidget(m_pMaterial, 6, 1, 1, 2);
    auto* directionLabel = new QLabel("切削方向:", this);
    grid->addWidget(directionLabel, 7, 0);
    grid->addWidget(m_pDirection, 7, 1, 1, 2);
    auto* right = new QVBoxLayout;
    right->addWidget(m_pPreview, 1);
    auto* legends = new QHBoxLayout;
    struct Legend {
        int id, colour;
        const char* text;
    };
    for (const Legend& entry : {Legend{1300, 1, "モデル"}, Legend{1301, 2, "余白"}, Legend{1122, 8, "材料"}}) {
        legends->addWidget(legend(this, entry.id, entry.colour, entry.text));
        legends->addWidget(new QLabel(entry.text, this));
    }
    legends->addStretch();
    right->addLayout(legends);
    // Pairs of control id and grid row. The hole count in row 2 has no picture.
    for (const auto& [id, row] : {std::pair<int, int>{kIdPinPicture, 0},
                                  {kIdAdjustPicture, 1},
                                  {kIdPositionPicture, 3},
                                  {kIdDepthPicture, 4}}) {
        auto* picture = new CStaticTransparent(this);
        gui::setControlId(picture, id);
        picture->SetBitmap(holePicture(id));
        picture->SubclassDlgItem();
        picture->setFixedSize(64, 44);
        grid->addWidget(picture, row, 3);
        m_pictures.push_back(picture);
    }
    grid->addLayout(right, 0, 4, 8, 1);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton("キャンセル", QDialogButtonBox::RejectRole);
    gui::setControlId(ok, 1);
    gui::setControlId(cancel, 2);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &CTAVMakeHoleDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CTAVMakeHoleDlg::reject);
    grid->addWidget(buttons, 8, 0, 1, 5);
    setLayout(grid);
    // What enableForTool greys out while a drill is chosen: the pin diameter, the adjustment and
    // the cutting direction. Hole count, positions and depth stay usable, because they apply to a
    // drill as well.
    m_pinControls = {m_pSlider, pinLabel, m_pPin, pinUnit,        adjustLabel,
                     lowLabel,  midLabel, pinEnd, directionLabel, m_pDirection};

    connect(m_pPin, &QLineEdit::textChanged, this, [this] { (void)FilterNumericEdit(m_pPin, 0, -1); });
    connect(m_pDepth, &QLineEdit::textChanged, this, [this] { (void)FilterNumericEdit(m_pDepth, 0, -1); });
    // Placement waits for the end of editing, so half-typed diameters do not move the holes;
    // textChanged above just filters the characters.
    connect(m_pPin, &QLineEdit::editingFinished, this, &CTAVMakeHoleDlg::onPinEdited);
    connect(m_pOut, &QPushButton::clicked, this, &CTAVMakeHoleDlg::MoveHolesOut);
    connect(m_pIn, &QPushButton::clicked, this, &CTAVMakeHoleDlg::MoveHolesIn);
    connect(m_pSlider, &QSlider::valueChanged, this, &CTAVMakeHoleDlg::onSlider);
    connect(m_pHoleCount, &QComboBox::currentIndexChanged, this, [this](int row) {
        // Clearing a combo box reports row -1, which has no text to turn into a count.
        if (row < 0)
            return;
        m_nHoleCountIndex = row;
        // The count comes from the item text, "2" or "4", while the row is what the registry
        // keeps. PlaceHoles then starts again from the default position, dropping sideways moves
        // made with the buttons.
        m_nHoleCount = m_pHoleCount->itemText(row).toInt();
        setIcons();
        (void)PlaceHoles();
    });
    connect(m_pMaterial, &QComboBox::currentIndexChanged, this, [this] { m_choice.OnMaterialChanged(); });
    connect(m_pTool, &QComboBox::currentIndexChanged, this, &CTAVMakeHoleDlg::onToolChanged);
    connect(m_pDirection, &QComboBox::currentIndexChanged, this, [this](int row) { m_nDirection = row; });
}

CTAVMakeHoleDlg::~CTAVMakeHoleDlg()
{
    EnableDropOpen();
}

void CTAVMakeHoleDlg::readRegistry()
{
    const std::string key = QuickToolChoice::ValueKey();
    (void)RegReadDouble(RegRoot::CurrentUser, key, "make_hole_pin_dia", m_dPinDia);
    (void)RegReadDouble(RegRoot::CurrentUser, key, "make_hole_depth", m_dDepth);
    std::int32_t value = 0;
    // The index later selects one of the eleven entries in m_adjustValues, so a stored number
    // outside 0 to 10 is ignored and the present index kept.
    if (RegReadDword(RegRoot::CurrentUser, key, "make_hole_adjust", value) && value >= 0 && value <= 10)
        m_nAdjustIndex = value;
    // Direction and hole count are two-way choices: a stored 1 picks the second row and any other
    // number the first, which keeps both indexes valid for their lists.
    if (RegReadDword(RegRoot::CurrentUser, key, "make_hole_dir", value))
        m_nDirection = value == 1 ? 1 : 0;
    if (RegReadDword(RegRoot::CurrentUser, key, "make_hole_hole_number", value))
        m_nHoleCountIndex = value == 1 ? 1 : 0;
    (void)RegReadString(RegRoot::CurrentUser, key, "make_hole_material", m_strMaterialKey);
    (void)RegReadString(RegRoot::CurrentUser, key, "make_hole_tool", m_strToolKey);
}

// Called from accept once the checks have passed, so a cancelled or refused dialog stores nothing.
// Adjustment, direction and hole count are stored as list positions, not as lengths or counts.
// With a drill chosen, the pin diameter written here is the drill's own.
void CTAVMakeHoleDlg::writeRegistry() const
{
    const std::string key = QuickToolChoice::ValueKey();
    (void)RegWriteDouble(key, "make_hole_pin_dia", m_dPinDia);
    (void)RegWriteDouble(key, "make_hole_depth", m_dDepth);
    (void)RegWriteDword(key, "make_hole_adjust", static_cast<std::uint32_t>(m_nAdjustIndex));
    (void)RegWriteDword(key, "make_hole_dir", static_cast<std::uint32_t>(m_nDirection));
    (void)RegWriteDword(key, "make_hole_hole_number", static_cast<std::uint32_t>(m_nHoleCountIndex));
    (void)RegWriteString(key, "make_hole_material", m_strMaterialKey);
    (void)RegWriteString(key, "make_hole_tool", m_strToolKey);
}

// Must run before the dialog is shown, as DoModal does. The order matters: stored values are read
// first, the pin diameter settles the default tool limit, the tool decides whether pin and
// adjustment apply, and only then can the holes be placed. Each failure rejects the dialog and
// returns false.
bool CTAVMakeHoleDlg::OnInitDialog()
{
    if (!m_choice.LoadChoices(/*allKinds=*/true)) {
        reject();
        return false;
    }
    m_pPreview->SetDocument(m_pDocument);
    m_pPreview->InitResources();
    readRegistry();
    // Filling the controls would otherwise run the change handlers, and the hole count handler
    // would place holes before tool and diameter are known. Since the handlers stay silent, the
    // matching members are set by hand below.
    const QSignalBlocker blockCount(m_pHoleCount);
    const QSignalBlocker blockDirection(m_pDirection);
    const QSignalBlocker blockSlider(m_pSlider);
    m_pDepth->setText(QString::fromStdString(UserLengthFormat().format(m_dDepth, true)));
    m_pHoleCount->clear();
    m_pHoleCount->addItems({"2", "4"});
    m_pHoleCount->setCurrentIndex(m_nHoleCountIndex);
    m_nHoleCount = m_pHoleCount->currentText().toInt();
    m_pDirection->clear();
    m_pDirection->addItem(QString::fromStdString(LoadString(kIdsUpCut)));
    m_pDirection->addItem(QString::fromStdString(LoadString(kIdsDownCut)));
    m_pDirection->setCurrentIndex(m_nDirection);
    // Written as a negated comparison so that NaN is replaced along with zero and negative values.
    // It must come before the rule below, which divides this diameter.
    if (!(m_dPinDia > 0.0))
        m_dPinDia = kDefaultPin;
    QuickToolChoice::DefaultRule rule;
    rule.types = {1, 0, 2, 3, 4};
    // Mirrors the check in validateFields that the pin is at least 1.5 times the tool diameter: a
    // 6 mm pin gives a limit of 6 / 1.5 = 4 mm.
    rule.limit = m_dPinDia > 0.0 ? m_dPinDia / 1.5 : QuickToolChoice::ToolLimit() + 0.01;
    rule.strict = true;
    {
        // Keeps onToolChanged from running while the lists fill; its work for the initial tool is
        // done further down by enableForTool and the drill branch.
        const QSignalBlocker blockTool(m_pTool);
        const QSignalBlocker blockMaterial(m_pMaterial);
        if (!m_choice.InitLists(m_strMaterialKey, m_strToolKey, rule)) {
            reject();
            return false;
        }
    }
    // setText does not emit editingFinished, so onPinEdited is not triggered here.
    m_pPin->setText(QString::fromStdString(UserLengthFormat().format(m_dPinDia, true)));
    m_adjustValues.clear();
    // Eleven adjustments in mm, one for each slider position: 0 gives -0.1, 5 gives -0.05 and 10
    // gives 0, a hole as wide as the pin.
    for (int i = 0; i <= 10; ++i)
        m_adjustValues.push_back(i * 0.01 - 0.1);
    m_pSlider->setRange(0, 10);
    m_pSlider->setTickInterval(1);
    m_pSlider->setTickPosition(QSlider::TicksBelow);
    m_pSlider->setValue(m_nAdjustIndex);
    m_dAdjust = m_adjustValues[static_cast<std::size_t>(m_nAdjustIndex)];
    enableForTool();
    // A drill cuts its own diameter, so it replaces the pin diameter in the calculation. The pin
    // field keeps its text, from which collect restores the value when another kind of tool is
    // chosen.
    if (isDrill()) {
        m_dPinDia = m_choice.m_tool.m_lfDiameter;
        m_dAdjust = 0.0;
    }
    if (!PlaceHoles()) {
        reject();
        return false;
    }
    setIcons();
    return true;
}

int CTAVMakeHoleDlg::DoModal()
{
    // A failed initialisation never reaches the modal loop. Without a program host or its file
    // service the result is likewise a cancel.
    if (!OnInitDialog())
        return gui::IDCANCEL;
    ProgramHost* app = CurrentProgram();
    return app != nullptr && app->Files() != nullptr ? app->Files()->runModal(*this) : static_cast<int>(gui::IDCANCEL);
}

void CTAVMakeHoleDlg::setIcons()
{
    const bool four = m_nHoleCount == 4;
    m_pOut->setIcon(holeIcon(four, true));
    m_pIn->setIcon(holeIcon(four, false));
    m_pOut->setIconSize(QSize(32, 20));
    m_pIn->setIconSize(QSize(32, 20));
}

void CTAVMakeHoleDlg::enableForTool()
{
    // Relies on m_choice.m_tool being current, so it is called after the tool has been set.
    for (QWidget* control : m_pinControls)
        control->setEnabled(!isDrill());
    // A drill makes holes of its own size: the pin and undersize pictures fade.
    for (CStaticTransparent* picture : m_pictures) {
        const int id = gui::controlId(picture);
        if (id == kIdPinPicture || id == kIdAdjustPicture)
            picture->SetImageIndex(isDrill() ? 0 : 1);
    }
}

double CTAVMakeHoleDlg::editMm(const QLineEdit* edit) const
{
    // Turns text in the user's unit into mm without rounding; validateFields rounds before it
    // compares with the limits.
    return UserLengthFormat().parse(edit->text().toStdString(), /*round=*/false);
}

void CTAVMakeHoleDlg::onToolChanged()
{
    // Both values must be taken before m_choice.OnToolChanged, which may replace the tool.
    // Comparing the ids afterwards lets a change that ends on the same tool leave the hole
    // positions alone.
    const platform::Guid previous = m_choice.m_tool.m_uuid;
    const bool wasDrill = isDrill();
    m_choice.OnToolChanged();
    if (m_choice.m_tool.m_uuid == previous)
        return;
    if (isDrill()) {
        enableForTool();
        m_dPinDia = m_choice.m_tool.m_lfDiameter;
        m_dAdjust = 0.0;
        (void)PlaceHoles();
    } else if (wasDrill) {
        // Leaving a drill: m_dPinDia still holds the drill's diameter, so collect reads pin and
        // slider again before the holes are placed with the new diameter. A change from one
        // non-drill tool to another does neither, since the hole size does not depend on such a
        // tool.
        enableForTool();
        (void)collect(/*forOk=*/false);
        (void)PlaceHoles();
    }
}

void CTAVMakeHoleDlg::onPinEdited()
{
    const double value = editMm(m_pPin);
    // Leaving the field also ends editing when nothing was typed. Differences under 0.005 mm, such
    // as those from rounding the displayed text, are ignored so that they do not reset holes moved
    // with the buttons: 6.004 against 6.0 changes nothing.
    if (std::fabs(value - m_dPinDia) < 0.005)
        return;
    m_dPinDia = value;
    if (!PlaceHoles())
        m_pPin->setFocus();
}

void CTAVMakeHoleDlg::onSlider(int position)
{
    if (position < 0 || position >= static_cast<int>(m_adjustValues.size()))
        return;
    const double value = m_adjustValues[static_cast<std::size_t>(position)];
    // Returning to the value already in use must not reset the hole positions.
    if (std::fabs(value - m_dAdjust) < 1e-7)
        return;
    m_nAdjustIndex = position;
    m_dAdjust = value;
    if (!PlaceHoles())
        m_pSlider->setFocus();
}

// Computes the offsets afresh from stock, frames and hole diameter, so earlier sideways moves are
// lost. On failure the offsets and the preview stay as they were.
bool CTAVMakeHoleDlg::PlaceHoles()
{
    TAVFile* job = m_pDocument != nullptr ? m_pDocument->GetTAVFile() : nullptr;
    TAVProject* project = job != nullptr ? job->GetTAVProject() : nullptr;
    TAVWorkModel* stock = job != nullptr ? job->GetWorkModel() : nullptr;
    if (project == nullptr || stock == nullptr || project->GetProcessNumber() == 0) {
        (void)BusyMessageBox(kIdsNoProcess);
        return false;
    }
    double top = 0.0, bottom = 0.0, left = 0.0, right = 0.0;
    project->GetMaxFrameMgn(top, bottom, left, right);
    double wx = stock->GetWorkSize().x;
    double wy = stock->GetWorkSize().y;
    // The stock size is kept as entered, including zero, before the substitutes below are applied.
    m_dStockWidth = wx;
    m_dStockDepth = wy;
    // A zero size is replaced by the stock's minimum size. Adding half a hundredth before rounding
    // leans the result upwards, so it does not fall short of the minimum: 80.123 becomes 80.128
    // and then 80.13.
    if (wx == 0.0)
        wx = RoundTo2Places(stock->GetMinSize().x + 0.005);
    if (wy == 0.0)
        wy = RoundTo2Places(stock->GetMinSize().y + 0.005);
    TPMBox3D frame;
    (void)project->GetAllMolderFlaskMinMax(frame);
    const Placement placed =
        Place(wx, wy, m_nHoleCount, HoleDiameter(), bottom < top, frame.GetMin().y, frame.GetMax().y);
    m_dOffsetX = placed.hx;
    m_dOffsetY = placed.hy;
    m_dMaxHole = placed.maxHole;
    updatePreview();
    return true;
}

CTAVMakeHoleDlg::Placement CTAVMakeHoleDlg::Place(double wx, double wy, int holes, double d, bool bottomSmaller,
                                                  double frameMinY, double frameMaxY)
{
    Placement placed;
    // The origin is the middle of the stock, so its edges lie at wx / 2 and wy / 2. Four holes
    // start one diameter in from the side edges: for wx = 100 and d = 5.9, hx = 50 - 5.9 = 44.1,
    // leaving half a diameter of material outside the hole. Two holes start on the centre line.
    placed.hx = holes == 4 ? wx / 2 - d : 0.0;
    const double t = bottomSmaller ? frameMaxY : std::fabs(frameMinY);
    // The hole centre lies midway between frame edge and stock edge, and maxHole is the width of
    // that band. For wy = 80 and a frame edge at 20, hy = (40 + 20) / 2 = 30 and maxHole = 40 - 20
    // = 20. A frame reaching past the stock makes maxHole negative, which validatePlacement
    // reports.
    placed.hy = (wy / 2 + t) / 2;
    placed.maxHole = wy / 2 - t;
    return placed;
}

void CTAVMakeHoleDlg::stepTowardsOuterLimit(double limit, double step)
{
    // From the inner limit a move returns to the saved offset instead of adding a step, which
    // undoes the shortened last move exactly.
    if (m_dOffsetX + step <= limit) {
        m_dOffsetX = m_bInnerLimit ? m_dSavedOffset : m_dOffsetX + step;
        m_bOuterLimit = m_bInnerLimit = false;
    } else {
        // Saved on first arrival only; pressing again at the limit would otherwise overwrite the
        // offset to return to with the limit itself.
        if (!m_bOuterLimit)
            m_dSavedOffset = m_dOffsetX;
        m_dOffsetX = limit;
        m_bOuterLimit = true;
        m_bInnerLimit = false;
    }
}

void CTAVMakeHoleDlg::MoveHolesOut()
{
    if (m_pMaterial->currentIndex() < 0 || m_pTool->currentIndex() < 0)
        return;
    TAVFile* job = m_pDocument != nullptr ? m_pDocument->GetTAVFile() : nullptr;
    const double wx = job != nullptr && job->GetWorkModel() != nullptr ? job->GetWorkModel()->GetWorkSize().x : 0.0;
    const double d = HoleDiameter();
    // One press moves the holes by one and a half diameters, so neighbouring positions do not
    // overlap.
    const double step = 1.5 * d;
    if (m_nHoleCount == 4) {
        stepTowardsOuterLimit(wx / 2 - d, step);
    } else {
        // Two holes share one x offset, so moving out means going left, down to one diameter from
        // the left edge; here the inner limit flag marks that left end. With wx = 100 and d = 5.9
        // the step is 8.85 and the limit -44.1. From -35.4 the next step would reach -44.25, so
        // -35.4 is saved and -44.1 used. MoveHolesIn then goes back to -35.4, not to -35.25.
        const double limit = d - wx / 2;
        if (m_dOffsetX - step >= limit) {
            m_dOffsetX = m_bOuterLimit ? m_dSavedOffset : m_dOffsetX - step;
            m_bOuterLimit = m_bInnerLimit = false;
        } else {
            if (!m_bInnerLimit)
                m_dSavedOffset = m_dOffsetX;
            m_dOffsetX = limit;
            m_bInnerLimit = true;
            m_bOuterLimit = false;
        }
    }
    updatePreview();
}

void CTAVMakeHoleDlg::MoveHolesIn()
{
    if (m_pMaterial->currentIndex() < 0 || m_pTool->currentIndex() < 0)
        return;
    TAVFile* job = m_pDocument != nullptr ? m_pDocument->GetTAVFile() : nullptr;
    const double wx = job != nullptr && job->GetWorkModel() != nullptr ? job->GetWorkModel()->GetWorkSize().x : 0.0;
    const double d = HoleDiameter();
    const double step = 1.5 * d;
    if (m_nHoleCount == 4) {
        // Four holes may come in until the centres are half a diameter from the middle line, where
        // left and right holes touch. A step that would pass this is not shortened: the holes stay
        // and the flag is set. The offset before each completed step is saved, so the first move
        // out afterwards returns to it. With d = 5.9, a hole at 8.7 stays, since 8.7 - 8.85 is
        // below 2.95.
        if (d / 2 <= m_dOffsetX - step) {
            m_dSavedOffset = m_dOffsetX;
            m_dOffsetX -= step;
            m_bOuterLimit = m_bInnerLimit = false;
        } else {
            m_bInnerLimit = true;
            m_bOuterLimit = false;
        }
    } else {
        // For two holes this is a move to the right, ending one diameter from the right edge.
        stepTowardsOuterLimit(wx / 2 - d, step);
    }
    updatePreview();
}

void CTAVMakeHoleDlg::updatePreview()
{
    const double hx = m_dOffsetX;
    const double hy = m_dOffsetY;
    m_pPreview->SetHoleRadius(HoleDiameter() / 2);
    // Four holes are mirrored about both axes. Two are mirrored in y alone and share hx, which is
    // why they move sideways together.
    if (m_nHoleCount == 4)
        m_pPreview->SetHoles({TPMVec3D(hx, hy, 0), TPMVec3D(-hx, hy, 0), TPMVec3D(hx, -hy, 0), TPMVec3D(-hx, -hy, 0)});
    else
        m_pPreview->SetHoles({TPMVec3D(hx, hy, 0), TPMVec3D(hx, -hy, 0)});
    (void)m_pPreview->LoadBoxes();
    m_pPreview->update();
}

bool CTAVMakeHoleDlg::collect(bool forOk)
{
    // Reads the controls again rather than relying on the handlers, so a pin diameter or depth
    // typed just before OK is included. For a drill the values from pin field and slider are then
    // replaced.
    m_dPinDia = editMm(m_pPin);
    m_dAdjust = m_adjustValues.empty() ? 0.0 : m_adjustValues[static_cast<std::size_t>(m_pSlider->value())];
    if (isDrill()) {
        m_dPinDia = m_choice.m_tool.m_lfDiameter;
        m_dAdjust = 0.0;
    }
    m_nHoleCount = m_pHoleCount->currentIndex() > 0 ? 4 : 2;
    m_dDepth = editMm(m_pDepth);
    // onToolChanged needs just the fields; the condition lookup and the checks, which can show
    // messages, belong to OK.
    if (!forOk)
        return true;
    CTAVdbCuttingDB* db = panels::conditionDatabase();
    CTAVdbCondition::ConditionValue condition;
    // A zero pitch would never finish the helix: such a condition counts as missing.
    if (db == nullptr || !db->GetProcessCondition(0, m_choice.m_material.m_uuid, m_choice.m_tool, condition, 0) ||
        !(condition.m_lfStepOver > 0.0) || !(condition.m_lfStepDown > 0.0)) {
        (void)BusyMessageBox(kIdsNoCondition);
        return false;
    }
    // Stored after the lookup has succeeded, so a failed OK leaves the previous condition in
    // place.
    m_condition = condition;
    m_nDirection = m_pDirection->currentIndex();
    // The field checks run only if the placement passes, so one press of OK shows one message at
    // most.
    return validatePlacement() && validateFields();
}

bool CTAVMakeHoleDlg::validatePlacement()
{
    const double d = HoleDiameter();
    // Left and right centres are twice the x offset apart, so the holes overlap once the radius
    // exceeds that offset: d = 5.9 with an offset of 2 fails because 2.95 > 2. Touching holes
    // pass. Two holes have no such neighbour.
    const bool overlap = m_nHoleCount == 4 && d / 2 > std::fabs(m_dOffsetX);
    if (!overlap && !(d > m_dMaxHole))
        return true;
    // The message says which limit the holes break and what to change.
    const LengthFormat format = UserLengthFormat();
    const auto length = [&](double mm) {
        return format.localise(format.format(mm, /*convert=*/true)) + " " + format.unitText();
    };
    std::string reason;
    // Overlap is reported first when both limits are broken. The other two messages differ by
    // whether the band has any width, since a smaller pin helps only if it does.
    if (overlap) {
        reason = platform::formatC("穴の直径 %s に対して、左右の穴が近すぎます（中心から %s）。\n"
                                   "［穴位置の変更］で穴を外側へ移すか、ピンの直径を小さくしてください。",
                                   length(d).c_str(), length(std::fabs(m_dOffsetX)).c_str());
    } else if (m_dMaxHole > 0.0) {
        reason = platform::formatC("穴の直径 %s に対して、型枠と材料の端の間は %s しかありません。\n"
                                   "ピンの直径を小さくするか、Y の大きい材料を使ってください。",
                                   length(d).c_str(), length(m_dMaxHole).c_str());
    } else {
        reason = "型枠と材料の端の間に穴を置く場所がありません。\n"
                 "Y の大きい材料を使うか、型枠の余白を小さくしてください。";
    }
    (void)BusyMessageBox(LoadQString(kIdsCannotPlace) + "\n" + QString::fromStdString(reason));
    return false;
}

bool CTAVMakeHoleDlg::validateFields()
{
    const double pin = RoundTo2Places(m_dPinDia);
    const int unit = kUnitLength;
    if (!isDrill()) {
        // A 4 mm tool needs a pin of at least 6 mm. Both sides are rounded to hundredths and the
        // small tolerance absorbs floating-point noise, so 5.999 passes as 6.00 while 5.99 is
        // refused. A drill skips this, as its hole is the tool's own size.
        const double minimum = RoundTo2Places(1.5 * m_choice.m_tool.m_lfDiameter);
        if (minimum - pin > 0.00127) {
            m_pPin->setFocus();
            (void)ShowRangeError(kAtLeastMessage, &minimum, &minimum, &unit);
            return false;
        }
    }
    // Without settings the stroke stays zero, the upper limit becomes negative and no depth is
    // accepted.
    double stroke[3] = {0.0, 0.0, 0.0};
    if (const CUserSettings* settings = panels::appSettings())
        settings->GetStroke(stroke);
    const double depth = RoundTo2Places(m_dDepth);
    const double low = 0.01;
    // The depth must stay a hundredth below the stroke: for a stroke of 40 the limit is 39.991, so
    // 39.99 passes and 40.00 does not.
    const double high = stroke[2] - 0.009;
    if (depth < low || depth > high) {
        m_pDepth->setFocus();
        m_pDepth->selectAll();
        (void)ShowRangeError(kRangeMessage, &low, &high, &unit);
        return false;
    }
    return true;
}

void CTAVMakeHoleDlg::accept()
{
    if (m_pMaterial->currentIndex() < 0 || m_pTool->currentIndex() < 0)
        return;
    // A combo box row is not a position in the tool list: m_toolRows translates one into the
    // other, and m_materialRows does the same for materials. Both choices must be settled before
    // collect, which looks up the condition for them.
    m_choice.m_tool =
        m_choice
            .m_tools[static_cast<std::size_t>(m_choice.m_toolRows[static_cast<std::size_t>(m_pTool->currentIndex())])];
    m_choice.m_material = m_choice.m_materials[static_cast<std::size_t>(
        m_choice.m_materialRows[static_cast<std::size_t>(m_pMaterial->currentIndex())])];
    m_strMaterialKey = RegGuidText(m_choice.m_material.m_uuid);
    m_strToolKey = RegGuidText(m_choice.m_tool.m_uuid);
    // Returning here keeps the dialog open so the user can correct the values. The keys set above
    // reach the registry only after the checks pass.
    if (!collect(/*forOk=*/true))
        return;
    writeRegistry();
    QDialog::accept();
}
