// The start dialogs of the quick operations.
#include "app/output/CQuickStartDlg.h"

#include "app/controls/CStaticTransparent.h"
#include "app/gui/ControlMap.h"
#include "app/gui/DialogResult.h"
#include "app/gui/FileService.h"
#include "app/settings/CAtcMagazineDlg.h"
#include "app/document/PanelServices.h"
#include "app/document/CAtcStock.h"
#include "app/document/ProgramServices.h"
#include "app/resources/StringTable.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Asks for the origin and the output target before a facing or drilling run and shows the one tool
// it needs. A Form supplies the texts, control ids, colour and picture that differ, and the
// derived classes add the instruction and, for drilling, the limits on the origin. DoModal fills
// the widgets through OnInitDialog and then runs the dialog, so tool, origin mode and wizard flag
// have to be set before it. With a tool changer, UpdateToolStock keeps Start disabled while the
// tool has no slot. The answers are left in m_nOriginMode and m_bOutputToFile.
constexpr int kIdsFacingText = 42909;
constexpr int kIdsDrillingText = 61211;
constexpr int kIdsDrillingFromWizard = 42908;
constexpr int kIdsNoSlot = 43092;
constexpr int kSlotColumnWidth = 70;

// Filled by position, so the order has to follow the fields of Form. Of the two numbers near the
// end, 1246 is the picture's control id and 251 the bitmap id given to QuickStartPicture.
const CQuickStartDlg::Form kFacingForm{"面出し",
                                       "面出し開始",
                                       CTAVCutFaceDlg2::kIdStart,
                                       CTAVCutFaceDlg2::kIdCancel,
                                       CTAVCutFaceDlg2::kIdCentre,
                                       CTAVCutFaceDlg2::kIdCorner,
                                       QColor(102, 255, 255),
                                       1246,
                                       251,
                                       true};
// The bitmap id 294 is what QuickStartPicture tests for; with another number here the drilling
// dialog would show the facing sketch.
const CQuickStartDlg::Form kDrillingForm{"穴あけ",
                                         "穴あけ開始",
                                         gui::IDOK,
                                         gui::IDCANCEL,
                                         CTAVMakeHoleStartDlg::kIdCentre,
                                         CTAVMakeHoleStartDlg::kIdCorner,
                                         QColor(125, 255, 190),
                                         1331,
                                         294,
                                         false};

} // namespace

QImage QuickStartPicture(int id)
{
    // A block seen from the front left, with the two places of the origin marked on its top
    // face and the tool above it (a drill bit for the holes, an end mill for facing).
    QImage picture(150, 110, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // Pixel positions with y growing downwards, inside the 150 by 110 image; the side faces repeat
    // the front edges 12 pixels lower.
    const QPointF a(15, 70), b(95, 95), c(140, 65), d(60, 45); // top face: left, front, right, back
    p.setPen(QPen(Qt::darkGray, 1));
    p.setBrush(QColor(214, 190, 150));
    p.drawPolygon(QPolygonF({a, b, c, d}));
    p.setBrush(QColor(180, 150, 110));
    p.drawPolygon(QPolygonF({a, b, b + QPointF(0, 12), a + QPointF(0, 12)}));
    p.setBrush(QColor(150, 120, 85));
    p.drawPolygon(QPolygonF({b, c, c + QPointF(0, 12), b + QPointF(0, 12)}));
    // The middle of the left-right diagonal, (77.5, 67.5); the tool is drawn around the same x.
    const QPointF centre = (a + c) / 2;
    if (id == 294) {
        // Two pin holes on the centre line.
        p.setBrush(QColor(90, 70, 50));
        // Starts halfway along the left-back edge at (37.5, 57.5) and moves a quarter and three
        // quarters along the long direction (80, 20), giving (57.5, 62.5) and (97.5, 72.5), the
        // same distance either side of the centre mark.
        for (const double t : {0.25, 0.75})
            p.drawEllipse(a + (d - a) * 0.5 + (c - d) * t, 5, 3);
    }
    // The centre mark in the colour of the centre radio, the corner mark plain.
    p.setPen(QPen(Qt::black, 1));
    // The same colours as centreColour in the two forms; change them together, or the mark no
    // longer matches its radio button.
    p.setBrush(id == 294 ? QColor(125, 255, 190) : QColor(102, 255, 255));
    p.drawEllipse(centre, 4.5, 4.5);
    p.setBrush(Qt::white);
    // Moved 8 percent along the front edge, to about (21, 72), so that the mark lies just inside
    // the corner.
    p.drawEllipse(a + (b - a) * 0.08, 4.5, 4.5);
    // The tool over the centre.
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(200, 200, 210));
    p.drawRect(QRectF(centre.x() - 7, 5, 14, 22));
    p.setBrush(QColor(160, 160, 175));
    // Both tools hang from the holder's lower edge at y 27. The drill tapers to a point at 52 and
    // the end mill ends flat at 51, clear of the centre mark.
    if (id == 294) {
        p.drawPolygon(QPolygonF({QPointF(centre.x() - 4, 27), QPointF(centre.x() + 4, 27), QPointF(centre.x() + 4, 44),
                                 QPointF(centre.x(), 52), QPointF(centre.x() - 4, 44)}));
    } else {
        p.drawRect(QRectF(centre.x() - 4, 27, 8, 24));
    }
    return picture;
}

CQuickStartDlg::CQuickStartDlg(const Form& form, QWidget* parent) :
    QDialog(parent), m_pText(new QLabel(this)), m_pCentre(new QRadioButton("中心", this)),
    m_pCorner(new QRadioButton("左手前", this)), m_pToFile(new QCheckBox("ファイルへ出力", this)),
    m_pMagazine(new QPushButton("マガジン編集...", this)), m_pStart(new QPushButton(form.startText, this)),
    m_pTools(new QTreeWidget(this))
{
    setWindowTitle(form.caption);
    gui::setControlId(m_pText, kIdText);
    gui::setControlId(m_pCentre, form.centreId);
    gui::setControlId(m_pCorner, form.cornerId);
    gui::setControlId(m_pToFile, kIdToFile);
    gui::setControlId(m_pMagazine, kIdMagazine);
    gui::setControlId(m_pStart, form.startId);
    gui::setControlId(m_pTools, kIdTools);
    m_pText->setWordWrap(true);
    m_pText->setMinimumWidth(300);
    // The centre radio carries the colour of the centre mark in the picture.
    m_pCentre->setStyleSheet(QString("QRadioButton { background-color: %1; }").arg(form.centreColour.name()));

    // Either kind of picture ends up in the same QLabel pointer, so id, size and layout are
    // handled once below.
    QLabel* picture = nullptr;
    if (form.transparentPicture) {
        auto* transparent = new CStaticTransparent(this);
        transparent->SetBitmap(QuickStartPicture(form.bitmap));
        transparent->SubclassDlgItem();
        picture = transparent;
    } else {
        picture = new QLabel(this);
        picture->setPixmap(QPixmap::fromImage(QuickStartPicture(form.bitmap)));
    }
    gui::setControlId(picture, form.pictureId);
    picture->setMinimumSize(150, 110);

    auto* origins = new QHBoxLayout;
    origins->addWidget(m_pCentre);
    origins->addWidget(m_pCorner);
    origins->addStretch();
    auto* toolGroup = new QGroupBox("使用するツール", this);
    auto* toolBox = new QVBoxLayout(toolGroup);
    m_pTools->setRootIsDecorated(false);
    m_pTools->setMaximumHeight(60);
    toolBox->addWidget(m_pTools);
    toolBox->addWidget(m_pMagazine, 0, Qt::AlignRight);

    auto* grid = new QGridLayout;
    grid->addWidget(m_pText, 0, 0);
    grid->addWidget(picture, 0, 1, 2, 1, Qt::AlignCenter);
    grid->addLayout(origins, 1, 0);
    grid->addWidget(toolGroup, 2, 0, 1, 2);
    grid->addWidget(m_pToFile, 3, 0);
    auto* buttons = new QHBoxLayout;
    auto* cancel = new QPushButton("キャンセル", this);
    gui::setControlId(cancel, form.cancelId);
    buttons->addStretch();
    buttons->addWidget(m_pStart);
    buttons->addWidget(cancel);
    m_pStart->setDefault(true);
    grid->addLayout(buttons, 4, 0, 1, 2);
    setLayout(grid);

    connect(m_pStart, &QPushButton::clicked, this, &CQuickStartDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CQuickStartDlg::reject);
    connect(m_pMagazine, &QPushButton::clicked, this, &CQuickStartDlg::OnMagazine);
    // The origin mode changes at the click, so it keeps the new value even if the dialog is then
    // cancelled; the file option is read only in accept.
    connect(m_pCentre, &QRadioButton::clicked, this, [this] { m_nOriginMode = 0; });
    connect(m_pCorner, &QRadioButton::clicked, this, [this] { m_nOriginMode = 1; });
}

// Holds what the constructor cannot do: the virtual InstructionId and EnableOrigins would not
// reach the derived class from there, and the tool and origin mode are set on the finished object.
bool CQuickStartDlg::OnInitDialog()
{
    m_pText->setText(LoadQString(InstructionId()));
    (m_nOriginMode == 1 ? m_pCorner : m_pCentre)->setChecked(true);
    EnableOrigins();
    m_pTools->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTools->setColumnCount(0);
    const CMachineConfig machine = panels::configuredMachineCopy();
    if (machine.HasATC()) {
        InsertAtcStockColumns(m_pTools, /*withLength=*/false);
        m_pTools->setColumnWidth(0, kSlotColumnWidth);
        m_pTools->headerItem()->setTextAlignment(0, Qt::AlignHCenter);
        // Without program settings a default-constructed stock is searched instead, so the list
        // still gets its row.
        const CUserSettings* settings = panels::appSettings();
        UpdateToolStock(settings != nullptr ? settings->AtcStock() : CAtcStock{});
    } else {
        // Without a tool changer there is no magazine to edit and no slot to find: the row shows
        // just the name, and Start is not tied to the stock.
        m_pMagazine->hide();
        InsertToolColumns(m_pTools, /*withLength=*/false);
        auto* row = new QTreeWidgetItem(m_pTools);
        row->setText(0, QString::fromStdString(m_tool.m_strName));
    }
    // The columns were sized before the dialog was shown: the name takes the rest.
    m_pTools->header()->setStretchLastSection(true);
    m_pTools->header()->setEnabled(false);
    m_pTools->header()->setSectionsClickable(false);
    return true;
}

// Initialises on each call before showing. Without a running program or its file service the
// dialog cannot be shown, and the caller gets the same answer as for a cancel.
int CQuickStartDlg::DoModal()
{
    if (!OnInitDialog())
        return gui::IDCANCEL;
    ProgramHost* app = CurrentProgram();
    return app != nullptr && app->Files() != nullptr ? app->Files()->runModal(*this) : static_cast<int>(gui::IDCANCEL);
}

void CQuickStartDlg::UpdateToolStock(const CAtcStock& stock)
{
    m_pTools->clear();
    // Enabled first and disabled again below if needed, so that giving the tool a slot in the
    // magazine dialog brings Start back.
    m_pStart->setEnabled(true);
    const std::int32_t slot = stock.FindTool(m_tool.m_uuid);
    auto* row = new QTreeWidgetItem(m_pTools);
    // Slots count from 1, so anything lower means that the tool is not in the magazine. Slot 3
    // shows "3" and leaves Start enabled; 0 shows the message in place of the number and blocks
    // Start.
    if (slot < 1) {
        m_pStart->setEnabled(false);
        row->setText(0, LoadQString(kIdsNoSlot));
    } else {
        row->setText(0, QString::number(slot));
    }
    row->setTextAlignment(0, Qt::AlignHCenter);
    row->setText(1, QString::fromStdString(m_tool.m_strName));
}

void CQuickStartDlg::OnMagazine()
{
    CAtcMagazineDlg dialog;
    // Lets the magazine dialog update the row and Start while it is still open. Capturing this is
    // sound because the dialog is a local and ends before this object does.
    dialog.SetRefresh([this](const CAtcStock& stock) { UpdateToolStock(stock); });
    (void)dialog.DoModal();
    // Reads the stock from the settings again whatever the dialog returned, so that the row ends
    // up showing the stored state and not the last one passed to the refresh.
    const CUserSettings* settings = panels::appSettings();
    UpdateToolStock(settings != nullptr ? settings->AtcStock() : CAtcStock{});
}

void CQuickStartDlg::accept()
{
    // Has to be read before the base call ends the dialog. A cancel does not come through here and
    // leaves the former value.
    m_bOutputToFile = m_pToFile->isChecked();
    QDialog::accept();
}

// ---- Facing ----

CTAVCutFaceDlg2::CTAVCutFaceDlg2(QWidget* parent) : CQuickStartDlg(kFacingForm, parent) { }

int CTAVCutFaceDlg2::InstructionId() const
{
    return kIdsFacingText;
}

// ---- Drilling ----

CTAVMakeHoleStartDlg::CTAVMakeHoleStartDlg(QWidget* parent) : CQuickStartDlg(kDrillingForm, parent) { }

int CTAVMakeHoleStartDlg::InstructionId() const
{
    // The wizard flag chooses the text when OnInitDialog asks for it, so setting it after DoModal
    // has begun has no effect on the text.
    return m_bFromWizard ? kIdsDrillingFromWizard : kIdsDrillingText;
}

void CTAVMakeHoleStartDlg::EnableOrigins()
{
    // From the wizard the origin is already set on the machine: only its choice stays.
    m_pCentre->setEnabled(!m_bFromWizard || m_nOriginMode == 0);
    // With mode 1 from the wizard, the corner stays enabled and the centre is greyed out; outside
    // the wizard both can be chosen.
    m_pCorner->setEnabled(!m_bFromWizard || m_nOriginMode == 1);
}
