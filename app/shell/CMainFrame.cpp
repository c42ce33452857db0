// The main window's parts, panes and hand-over.
#include "app/shell/CMainFrame.h"

#include "app/document/BusyGate.h"
#include "app/document/CUserSettings.h"
#include "app/document/RegistryAccess.h"
#include "app/document/SettingsHost.h"
#include "app/document/AppRoutines.h"
#include "app/document/CCarvonaDoc.h"
#include "app/document/CProgressDialogBase.h"
#include "app/shell/CCarvonaView.h"
#include "app/shell/CTAVDropTarget.h"
#include "app/shell/CTAVSplashWnd.h"
#include "app/shell/CTAVSplitter.h"
#include "app/shell/InstanceHandOver.h"
#include "app/shell/WindowPlacement.h"
#include "app/resources/ControlPictures.h"
#include "app/resources/StringTable.h"
#include "app/document/Units.h"

#include "platform/CNumber.h"

#include <QAction>
#include <QCloseEvent>
#include <QIcon>
#include <QPixmap>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>
#include <cstring>

namespace {

/// The window's placement between runs: the normal rectangle as "left top right bottom" and
/// whether it was maximised.
constexpr const char* kPlacementKey = "Software\\Velmor Corporation\\Carvona 1.1\\Window size";
constexpr const char* kPlacementRect = "Rect";
constexpr const char* kPlacementMax = "max";
/// How long the window manager is given to frame the window before the placement is fitted to
/// the frame.
constexpr int kFrameSettleMs = 300;
/// "Closing the open window opens this file: %1".
constexpr int kIdsOpenWhenFree = 43240;

// The id ties a command's parts together: it becomes the QAction's object name, which Command and
// connectDocumentCommands search for, and it is also the number of the string resource with the
// status text. The text carries the label and, after an optional tab, the shortcut.
struct MenuItem {
    int id; // 0: separator
    const char* text;
};

// Entry 57616 becomes an empty submenu rather than an action. Texts without a tab, such as the one
// for 32832, get no shortcut.
constexpr MenuItem kFileMenu[] = {
    {57601, "開く(&O)...\tCtrl+O"},
    {57603, "上書き保存(&S)\tCtrl+S"},
    {57604, "名前を付けて保存(&A)..."},
    {0, nullptr},
    {32832, "切削プレビュー(&W)"},
    {32842, "切削(&V)..."},
    {0, nullptr},
    {32843, "環境設定(&F)..."},
    {0, nullptr},
    {57616, "最近使ったファイル"},
    {0, nullptr},
    {57665, "終了(&X)"},
};
// 59392 and 59393 start as plain actions here; createToolBar and createStatusBar look them up
// later and make them check marks that show or hide their bar.
constexpr MenuItem kViewMenu[] = {
    {32784, "ワイヤーフレーム(&W)"},
    {32786, "シェーディング(&H)"},
    {32788, "画面フィット(&F)"},
    {32790, "視点を戻す(&B)"},
    {0, nullptr},
    {32792, "透視図(&P)"},
    {32794, "上面図(&U)"},
    {32856, "正面図(&N)"},
    {0, nullptr},
    {32796, "側面図(&I)"},
    {0, nullptr},
    {59392, "ツール バー(&T)"},
    {59393, "ステータス バー(&S)"},
};
constexpr MenuItem kOptionMenu[] = {
    {32845, "材料の追加と削除(&M)..."}, {32847, "ツールの追加と削除(&T)..."},
    {32849, "切削条件の修正(&P)..."},   {32851, "マイツール(&L)..."},
    {32870, "マガジン編集(&A)..."},     {0, nullptr},
    {32852, "面出し(&U)..."},           {32853, "穴あけ(&H)..."},
};
constexpr MenuItem kHelpMenu[] = {{32841, "目次(&C)"}, {57664, "バージョン情報 Carvona(&A)..."}};
// The order must match the images in the tool bar bitmaps, since a button takes the cell at its
// own position. An id inserted in the middle shifts the pictures of the buttons after it unless
// the bitmaps change too.
constexpr int kToolBarCommands[] = {57603, 32784, 32786, 32821, 32822, 32823, 32788, 32790};
/// Commands the shell handles itself; the others belong to the document and stay disabled
/// until it handles them.
constexpr int kShellCommands[] = {57665, 59392, 59393, 32841, 57664, 57616};

// Decides the state an action is created with. A document command starts disabled and waits for
// UpdateCommandStates; a command listed above is enabled from the start.
bool isShellCommand(int id)
{
    return std::find(std::begin(kShellCommands), std::end(kShellCommands), id) != std::end(kShellCommands);
}

// For "上書き保存(&S)\tCtrl+S" this yields Ctrl+S. Without a tab it returns an empty sequence, which Qt
// takes as no shortcut.
QKeySequence shortcutOf(const char* text)
{
    const char* tab = std::strchr(text, '\t');
    return tab != nullptr ? QKeySequence(QString::fromUtf8(tab + 1)) : QKeySequence();
}

// Cuts the text at the tab, so that "開く(&O)...\tCtrl+O" becomes "開く(&O)...". The ampersand stays
// because Qt reads it as the mnemonic mark.
QString menuText(const char* text)
{
    QString label = QString::fromUtf8(text);
    return label.section('\t', 0, 0);
}

// Built afresh on each call, so a changed unit shows the next time the pane is written. Unit 0
// stands in while there is no settings host or it has no settings.
LengthFormat userLengthFormat()
{
    SettingsHost* host = GetSettingsHost();
    const int unit = host != nullptr && host->Settings() != nullptr ? host->Settings()->unit : 0;
    return LengthFormat{unit, InterfaceDecimalMark()};
}

} // namespace

// The document is borrowed, not owned, and may be null; the destructor still calls it, so a given
// document has to outlive the window. The view and the panel are created without a parent and get
// one when they join the splitter.
CMainFrame::CMainFrame(CCarvonaDoc* document, const CMainPanel::PageFactory& pages, QWidget* parent) :
    QMainWindow(parent), m_pDocument(document), m_pSplitter(new CTAVSplitter(this)),
    m_pView(new CCarvonaView(document)), m_pPanel(new CMainPanel(document)), m_pDropTarget(new CTAVDropTarget(this))
{
    setObjectName(kMainWindowClass);
    setWindowTitle(
        QString::fromStdString((document != nullptr ? document->GetTitle() : std::string("無題")) + " - Carvona"));
    // The menus come first because the tool bar and the status bar look up menu actions through
    // Command. With the order reversed, the tool bar would find no menu action to follow and the
    // two show/hide toggles would stay unconnected.
    createMenus();
    createToolBar();
    createStatusBar();
    if (SettingsHost* host = GetSettingsHost(); host != nullptr && host->Settings() != nullptr)
        SetMachinePane(host->Settings()->machine);

    // addWidget makes the splitter the parent, and so the owner, of the view and then of the
    // panel. The order fixes the indexes used for the stretch factors: 0 is the view, 1 the panel.
    m_pSplitter->addWidget(m_pView);
    m_pSplitter->addWidget(m_pPanel);
    // Extra width goes to the view when the window grows, while the panel column keeps its own.
    m_pSplitter->setStretchFactor(0, 1);
    m_pSplitter->setStretchFactor(1, 0);
    m_pPanel->SetSplitter(m_pSplitter);
    setCentralWidget(m_pSplitter);
    m_pPanel->OnInitialUpdate(pages);

    m_pDropTarget->Register();
    // Installed on the application, not on this window, so that eventFilter sees key presses
    // whichever widget has the focus.
    qApp->installEventFilter(this);
    // This is the size a first start keeps; ShowPlaced replaces it when a stored placement can be
    // used.
    resize(1280, 800);
    // Has to come after the menus and the tool bar, because it finds the actions by name among the
    // window's children. An action created later gets no handler from it.
    connectDocumentCommands();
}

CMainFrame::~CMainFrame()
{
    qApp->removeEventFilter(this);
    if (m_pDocument != nullptr) {
        // The document holds a pointer to this window and a listener that captures it. Both are
        // cleared so that a later title change does not call into a destroyed window.
        m_pDocument->SetMainWindow(nullptr);
        m_pDocument->SetTitleListener(nullptr);
    }
}

void CMainFrame::connectDocumentCommands()
{
    // Without a document neither the handlers nor the timer are set up, so the document's commands
    // stay disabled as they were created.
    if (m_pDocument == nullptr)
        return;
    m_pDocument->SetMainWindow(this);
    // The size pane is refreshed along with the title, so a model change that comes with a new
    // title shows in both places.
    m_pDocument->SetTitleListener([this](const std::string& title) {
        setWindowTitle(QString::fromStdString(title + " - Carvona"));
        SetModelSizePane();
    });
    // Plain local pointers let the handlers capture by value. The handlers are copied into the
    // connections and outlive this function, so a reference to a local would dangle.
    CCarvonaDoc* doc = m_pDocument;
    CCarvonaView* view = m_pView;
    const std::pair<int, std::function<void()>> handlers[] = {
        {57601, [doc] { doc->OnFileOpen(); }},
        {57603, [doc] { doc->OnFileSave(); }},
        {57604, [doc] { doc->OnFileSaveAs(); }},
        {32784, [view] { view->ShowWireframe(); }},
        {32786, [view] { view->ShowShaded(); }},
        {32788, [doc] { doc->FitView(); }},
        {32790, [view] { view->ReapplyViewPreset(); }},
        {32821, [view] { view->ToggleMode(1); }},
        {32822, [view] { view->ToggleMode(3); }},
        {32823, [view] { view->ToggleMode(4); }},
        {32794, [doc] { doc->ViewTop(); }},
        {32856, [doc] { doc->ViewFront(); }},
        {32796, [doc] { doc->ViewSide(); }},
        {32792, [doc] { doc->ViewPerspective(); }},
        {32862, [doc] { doc->ToggleToolPaths(); }},
        {32861, [doc] { doc->ToggleModel(); }},
        {32863, [doc] { doc->ToggleSimulationResult(); }},
        {32832, [doc] { doc->OnCutPreview(); }},
        {32842, [doc] { doc->OnCut(); }},
        {32843, [doc] { doc->OnSettings(); }},
        {32845, [doc] { doc->OnMaterialDB(); }},
        {32847, [doc] { doc->OnToolDB(); }},
        {32849, [doc] { doc->OnConditionDB(); }},
        {32851, [doc] { doc->OnMyToolDB(); }},
        {32870, [doc] { doc->OnEditMagazine(); }},
        {32852, [doc] { doc->OnCutFace(); }},
        {32853, [doc] { doc->OnMakeHole(); }},
        {32864, [doc] { doc->UpdateAllViews(kHintAddProcess); }},
        {32865, [doc] { doc->UpdateAllViews(kHintDeleteProcess); }},
    };
    // One handler may serve two separate actions: for 57603 the menu entry "57603" and the tool
    // bar's "57603-button". An id with no action of either name is passed over without an error.
    for (const auto& [id, handler] : handlers) {
        for (QAction* action : findChildren<QAction*>()) {
            const QString name = action->objectName();
            if (name == QString::number(id) || name == QString::number(id) + "-button")
                connect(action, &QAction::triggered, this, handler);
        }
    }
    // Enabling and check marks follow the document, as the idle update of a menu would.
    auto* idle = new QTimer(this);
    connect(idle, &QTimer::timeout, this, [this] { UpdateCommandStates(); });
    // States are polled four times a second, so a command may lag behind the document by up to
    // about 250 ms.
    idle->start(250);
}

void CMainFrame::UpdateCommandStates()
{
    if (m_pDocument == nullptr)
        return;
    for (QAction* action : findChildren<QAction*>()) {
        bool ok = false;
        // The part before the dash is the id, so "57603-button" and "57603" both give 57603 and
        // stay in step. A name that is empty or not a number fails the conversion, and its action
        // is skipped.
        const int id = action->objectName().section('-', 0, 0).toInt(&ok);
        if (!ok || !CCarvonaDoc::IsDocumentCommand(id))
            continue;
        bool checked = false;
        // checked starts false for each action, so a command whose check state the document does
        // not set counts as unchecked.
        action->setEnabled(m_pDocument->IsCommandEnabled(id, &checked));
        // An action becomes checkable the first time the document reports it checked and remains
        // so, which lets a later pass take the mark off again. setChecked emits toggled but not
        // triggered, so this update does not run the command handlers.
        if (action->isCheckable() || checked) {
            action->setCheckable(true);
            action->setChecked(checked);
        }
    }
}

bool CMainFrame::ListenForHandOver()
{
    // The server calls back into OnCopyData, whose result says whether the file was taken. The
    // callback captures this window, which owns the server.
    m_pHandOver = std::make_unique<HandOverServer>([this](const QByteArray& frame) { return OnCopyData(frame); });
    return m_pHandOver->listen();
}

void CMainFrame::createMenus()
{
    // The items parameter is generic so that each table arrives as an array with its own length,
    // which the range loop needs.
    const auto addMenu = [this](const char* title, const auto& items) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(title));
        for (const MenuItem& item : items) {
            if (item.id == 0) {
                menu->addSeparator();
                continue;
            }
            // The name goes on the QMenu, not on an action, so Command(57616) returns null; the
            // submenu is reached through RecentFileMenu.
            if (item.id == 57616) {
                m_pRecentMenu = menu->addMenu(menuText(item.text));
                m_pRecentMenu->setObjectName(QString::number(item.id));
                continue;
            }
            QAction* action = menu->addAction(menuText(item.text));
            action->setObjectName(QString::number(item.id));
            action->setShortcut(shortcutOf(item.text));
            action->setEnabled(isShellCommand(item.id));
            // The string resource holds two parts split by a line feed: the first is the status
            // text used here, the second the short text the tool bar uses as its tip.
            action->setStatusTip(QString::fromStdString(LoadString(item.id)).section('\n', 0, 0));
        }
    };
    addMenu("ファイル(&F)", kFileMenu);
    addMenu("表示(&V)", kViewMenu);
    addMenu("オプション(&O)", kOptionMenu);
    addMenu("ヘルプ(&H)", kHelpMenu);
    if (QAction* exit = Command(57665))
        connect(exit, &QAction::triggered, this, &QWidget::close);
}

void CMainFrame::createToolBar()
{
    QToolBar* bar = addToolBar("128");
    bar->setObjectName("128");
    bar->setIconSize(QSize(kToolButtonSize, kToolButtonSize));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Bitmap 201 holds the buttons' images side by side, 199 their disabled look; yellow is
    // the see-through colour.
    const QImage normal = WithTransparentColor(LoadBitmapResource(201), qRgb(255, 255, 0));
    const QImage disabled = WithTransparentColor(LoadBitmapResource(199), qRgb(255, 255, 0));
    int image = 0;
    for (int id : kToolBarCommands) {
        const QString entry = LoadQString(id);
        QAction* menuAction = Command(id);
        // A command that is in no menu, such as 32821, gets an action of its own that is not
        // shown. It carries the plain id as its name, so Command finds such commands too.
        QAction* action = menuAction != nullptr ? menuAction : new QAction(this);
        if (menuAction == nullptr) {
            action->setObjectName(QString::number(id));
            action->setEnabled(isShellCommand(id));
            action->setText(entry.section('\n', 1, 1));
        }
        QIcon icon;
        // The cell moves one button width per image: the first starts at x = 0, the third at 2 *
        // 36 = 72. The same cell is cut from both bitmaps, so they need the same layout.
        const QRect cell(image * kToolButtonSize, 0, kToolButtonSize, kToolButtonSize);
        icon.addPixmap(QPixmap::fromImage(normal.copy(cell)), QIcon::Normal);
        icon.addPixmap(QPixmap::fromImage(disabled.copy(cell)), QIcon::Disabled);
        ++image;
        // The button is an action separate from the one named by the plain id. The "-button"
        // suffix keeps Command from returning it, while connectDocumentCommands and
        // UpdateCommandStates still recognise it.
        QAction* button = bar->addAction(icon, entry.section('\n', 1, 1));
        button->setObjectName(QString::number(id) + "-button");
        button->setToolTip(entry.section('\n', 1, 1));
        button->setStatusTip(entry.section('\n', 0, 0));
        // Copies the state just once; after that UpdateCommandStates sets the button by its own
        // name.
        button->setEnabled(action->isEnabled());
    }
    if (QAction* toggle = Command(59392)) {
        toggle->setCheckable(true);
        // Set before the connection is made, so the initial check mark does not itself trigger a
        // visibility change.
        toggle->setChecked(true);
        connect(toggle, &QAction::toggled, bar, &QWidget::setVisible);
    }
}

void CMainFrame::createStatusBar()
{
    // The panes are at least their widths and grow with a longer text (a model of some inches
    // in inch units) rather than cut it.
    m_pMachinePane = new QLabel(this);
    m_pMachinePane->setObjectName("pane1");
    m_pMachinePane->setMinimumWidth(kMachinePaneWidth);
    m_pModelSizePane = new QLabel(this);
    m_pModelSizePane->setObjectName("pane2");
    m_pModelSizePane->setMinimumWidth(kModelSizePaneWidth);
    // Permanent widgets sit at the right and are not covered by temporary messages, so both panes
    // stay readable while a status tip or the waiting-file text is shown.
    statusBar()->addPermanentWidget(m_pMachinePane);
    statusBar()->addPermanentWidget(m_pModelSizePane);
    if (QAction* toggle = Command(59393)) {
        toggle->setCheckable(true);
        toggle->setChecked(true);
        connect(toggle, &QAction::toggled, statusBar(), &QWidget::setVisible);
    }
}

QAction* CMainFrame::Command(int id) const
{
    // Searches all descendants for the exact name, which reaches actions owned by the menus as
    // well as those owned by the window.
    return findChild<QAction*>(QString::number(id));
}

void CMainFrame::SetMachinePane(const CMachineConfig& machine)
{
    if (machine.machine_name.empty())
        return;
    // With atc_id 2 and rotation_id 0 the text is the name, then string 42901 followed by 42898,
    // then string 42900 followed by 42899: 42898 marks a unit that is configured, 42899 one that
    // is not.
    const std::string text = machine.machine_name + ", " + LoadString(42901) +
                             LoadString(machine.atc_id != 0 ? 42898 : 42899) + ", " + LoadString(42900) +
                             LoadString(machine.rotation_id != 0 ? 42898 : 42899);
    m_pMachinePane->setText(QString::fromStdString(text));
}

void CMainFrame::SetModelSizePane()
{
    TPMBox3D box;
    if (m_pDocument == nullptr || !m_pDocument->GetModelBox(box)) {
        m_pModelSizePane->clear(); // no model: no size, not the last one's
        return;
    }
    // Sizes are differences of the box corners, so the model's position does not matter: x from
    // -10 to 40 gives 50, shown in millimetres as "  50.00".
    const double x = box.GetMax().x - box.GetMin().x;
    const double y = box.GetMax().y - box.GetMin().y;
    const double z = box.GetMax().z - box.GetMin().z;
    const LengthFormat format = userLengthFormat();
    const std::string times = LoadString(42902);
    std::string text;
    if (!format.isInch()) {
        text = format.localise(
            platform::formatC("%7.2lf %s%7.2lf %s%7.2lf %s", x, times.c_str(), y, times.c_str(), z, "[mm]"));
    } else {
        // The same raw lengths are handed over here, and the conversion is left to the format
        // object. The unit is written once, at the end.
        text = format.format(x, true) + " " + times + " " + format.format(y, true) + " " + times + " " +
               format.format(z, true) + " [inch]";
    }
    m_pModelSizePane->setText(QString::fromStdString(text));
}

QString CMainFrame::MachinePaneText() const
{
    return m_pMachinePane->text();
}

QString CMainFrame::ModelSizePaneText() const
{
    return m_pModelSizePane->text();
}

bool CMainFrame::OpenFile(const std::string& path)
{
    return m_pDocument != nullptr && m_pDocument->OpenFile(path);
}

bool CMainFrame::OnCopyData(const QByteArray& frame)
{
    // The flag is set when a frame is taken and stays set through any waiting until OnOpenRequest
    // ends, so a frame arriving in between is refused rather than queued.
    if (m_bOpening != 0)
        return false; // one hand-over at a time: the second start says it was not taken
    if (isMinimized())
        showNormal();
    else
        activateWindow();
    raise();
    activateWindow();
    // Taken now, opened once the second start has its answer: the open may ask questions, and
    // the second start must not wait for the user to answer them.
    m_bOpening = 1;
    // The frame is captured by value because the caller's reference may be gone when the timer
    // fires. With the window as context, the call is dropped if the window is destroyed first.
    QTimer::singleShot(0, this, [this, frame] { openHandOverWhenFree(frame); });
    return true;
}

QString CMainFrame::WaitingOpenText() const
{
    return m_waitingOpenText;
}

// Waits by re-arming a single-shot timer rather than looping, so the event loop keeps running and
// the user can answer the open box.
void CMainFrame::openHandOverWhenFree(const QByteArray& frame)
{
    // A box, a progress dialog or a panel that holds the busy gate is answered first: the file
    // is kept, the status bar says so, and it opens when the last of them has gone.
    constexpr int kRetryMs = 200;
    if (!IsDropOpenAllowed(1)) {
        // The text doubles as the mark that the wait has been announced: the first refused try
        // fills it and shows the message, and later tries just re-arm the timer.
        if (m_waitingOpenText.isEmpty()) {
            std::string path;
            (void)ReadHandOverFrame(frame, path);
            m_waitingOpenText = QString::fromStdString(LoadString(kIdsOpenWhenFree)).arg(QString::fromStdString(path));
            statusBar()->showMessage(m_waitingOpenText);
        }
        QTimer::singleShot(kRetryMs, this, [this, frame] { openHandOverWhenFree(frame); });
        return;
    }
    // The status bar is cleared only if this wait wrote to it, so a file that opens at once does
    // not wipe another message.
    if (!m_waitingOpenText.isEmpty()) {
        m_waitingOpenText.clear();
        statusBar()->clearMessage();
    }
    (void)OnOpenRequest(frame);
}

// A result of 1 means the gate was open, not that a file was opened: an unreadable frame, an empty
// path, a missing document or a failed open also give 1.
int CMainFrame::OnOpenRequest(const QByteArray& frame)
{
    m_bOpening = 1;
    // Tested again here because the function is public and may be called without the waiting step.
    // The flag is released on this way out too, or later hand-overs would be refused for good.
    if (!IsDropOpenAllowed(1)) {
        m_bOpening = 0;
        return 0;
    }
    std::string path;
    if (ReadHandOverFrame(frame, path) && !path.empty() && m_pDocument != nullptr)
        (void)m_pDocument->OpenFile(path);
    // Released after OpenFile returns, so a frame that arrives while the open is asking the user
    // something is still turned down.
    m_bOpening = 0;
    return 1;
}

std::uintptr_t CMainFrame::OnPowerBroadcast(std::uint32_t event, std::uintptr_t /*data*/)
{
    // The denial needs both the suspend query and running output; other events, and a query while
    // nothing runs, get 1.
    if (event == kSuspendQuery && IsOutputRunning())
        return kBroadcastQueryDeny;
    return 1;
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    // The event type is tested first because the cast to QKeyEvent is valid only for key events.
    // Delete acts on the process list only in the process tree step with the detail tree focused,
    // so it keeps its normal meaning elsewhere.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete &&
        m_pDocument != nullptr && m_pDocument->m_nCurrentStep == CCarvonaDoc::kStepProcessTree &&
        m_pDocument->m_bDetailTreeFocused) {
        // Only once per key press, however many widgets the event passes on its way.
        if (watched == QApplication::focusWidget() || (QApplication::focusWidget() == nullptr && watched == this))
            m_pDocument->UpdateAllViews(kHintDeleteProcess);
    }
    // The key press is not consumed: the base result is passed on, and the focused widget still
    // receives the key.
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // A window gets a show event each time it is shown again, for example after being hidden, so
    // the flag limits the splash to the first one.
    if (!m_bSplashShown) {
        m_bSplashShown = true;
        CTAVSplashWnd::ShowSplashScreen(this);
    }
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // The panel and the save-changes question may keep the window open.
    if (m_pDocument != nullptr && !m_pDocument->CanCloseFrame()) {
        // An ignored close event leaves the window open, and returning here also skips saving the
        // placement and cancelling runs.
        event->ignore();
        return;
    }
    // Saved before the base class handles the close, while the window still reports its current
    // geometry and maximised state.
    SavePlacement();
    QMainWindow::closeEvent(event);
    // Closed while a calculation, simulation or import runs: the run's own loop is the one
    // dispatching now, and its dialog would outlive the window and keep the program alive without
    // one. The run is cancelled, and the program ends once it has stopped.
    bool running = false;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* progress = qobject_cast<CProgressDialogBase*>(top); progress != nullptr && progress->isVisible()) {
            progress->RequestCancel();
            running = true;
        }
    }
    if (running)
        QCoreApplication::exit(0);
}

void CMainFrame::ShowPlaced()
{
    std::string rect;
    // If nothing is stored, this whole block is skipped and the constructor's size stands.
    if (RegReadString(RegRoot::CurrentUser, kPlacementKey, kPlacementRect, rect)) {
        // The placement is fitted to the screens there are now: the last run may have had
        // another display, and the value may be anything a hand or a tool wrote.
        QList<QRect> screens;
        if (QScreen* primary = QGuiApplication::primaryScreen(); primary != nullptr)
            screens.push_back(primary->availableGeometry());
        // The primary screen was put at the head of the list above, so it is left out here and
        // appears once.
        for (QScreen* screen : QGuiApplication::screens()) {
            if (screen != QGuiApplication::primaryScreen())
                screens.push_back(screen->availableGeometry());
        }
        if (const std::optional<QRect> placed = shell::fitPlacement(rect, screens))
            setGeometry(*placed);
        // The window manager's frame is known only once it has framed the window: then the
        // placement is fitted again with it, so that the title bar stays on the screen.
        QTimer::singleShot(kFrameSettleMs, this, [this, rect, screens] {
            // While the window is maximised or minimised, its geometry is not the normal
            // rectangle, so the second fit is left out.
            if (isMaximized() || isMinimized())
                return;
            const QRect outer = frameGeometry();
            const QRect inner = geometry();
            // Each margin is the gap between the outer and inner edges: an outer corner at (92,
            // 70) with the inner one at (100, 100) gives 8 at the left and 30 at the top.
            const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                                 outer.bottom() - inner.bottom());
            // With no margins at all there is no frame to allow for, and the first fit stands.
            if (frame.isNull())
                return;
            // Starts again from the stored text rather than from the present geometry, so the
            // second fit does not add to the shift made by the first.
            if (const std::optional<QRect> placed = shell::fitPlacement(rect, screens, frame))
                setGeometry(*placed);
        });
    }
    std::int32_t maximised = 0;
    (void)RegReadDword(RegRoot::CurrentUser, kPlacementKey, kPlacementMax, maximised);
    // Maximising comes after setGeometry, so the placed rectangle is what the window returns to
    // when it is restored.
    if (maximised != 0)
        showMaximized();
    else
        show();
}

void CMainFrame::SavePlacement() const
{
    // A maximised window's geometry is the filled screen and would be lost as a normal size, so
    // normalGeometry supplies the rectangle to restore to.
    const QRect normal = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    // An invalid rectangle is not written, which leaves the last stored one in place. Right and
    // bottom are stored as left plus width and top plus height: 1280 x 800 at (100, 50) gives
    // "0100 0050 1380 0850".
    if (normal.isValid()) {
        (void)RegWriteString(kPlacementKey, kPlacementRect,
                             platform::formatC("%04d %04d %04d %04d", normal.left(), normal.top(),
                                               normal.left() + normal.width(), normal.top() + normal.height()));
    }
    (void)RegWriteDword(kPlacementKey, kPlacementMax, isMaximized() ? 1u : 0u);
}
