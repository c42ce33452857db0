/*
 * Joins the worker, the view and the shared DrawingSwitch in one window. Images and progress
 * arrive through queued signals, while the view's new sizes go back to the worker. Each change of
 * window state rewrites the switch and the title. Placement is read in activate and written when a
 * close is accepted, which needs allowClose first.
 */
#include "diravu/window/CMainFrame.h"

#include "diravu/window/CAboutDlg.h"
#include "diravu/window/CDiravu5View.h"
#include "diravu/window/CViewPointDlg.h"
#include "diravu/window/Diravu5Drawing.h"
#include "platform/Registry.h"

#include <QAction>
#include <QCloseEvent>
#include <QStatusBar>
#include <QToolBar>

#include <cstdio>

CMainFrame::CMainFrame(DrawingSwitch& drawing, Diravu5Drawing& worker, platform::Registry& registry, QWidget* parent) :
    QMainWindow(parent), drawing_(drawing), registry_(registry)
{
    setWindowTitle(QStringLiteral("diravu5"));
    view_ = new CDiravu5View(this);
    setCentralWidget(view_);
    statusBar()->showMessage(QStringLiteral("レディ"));
    QToolBar* bar = addToolBar(QStringLiteral("Toolbar"));
    bar->setObjectName(QStringLiteral("128"));
    QAction* viewPoint = bar->addAction(QStringLiteral("視点"));
    viewPoint->setObjectName(QString::number(ID_VIEW_POINT));
    viewPoint->setToolTip(QStringLiteral("視点の変更"));
    connect(viewPoint, &QAction::triggered, this, &CMainFrame::showViewPoint);
    QAction* about = bar->addAction(QStringLiteral("?"));
    about->setToolTip(QStringLiteral("バージョン情報"));
    connect(about, &QAction::triggered, this, [this] {
        auto* box = new CAboutDlg(this);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->show();
    });
    // Queued, so the slots run from the event loop of the thread that owns the widgets, not inside
    // the worker's emit.
    connect(&worker, &Diravu5Drawing::imageReady, view_, &CDiravu5View::showImage, Qt::QueuedConnection);
    connect(&worker, &Diravu5Drawing::progressChanged, this, &CMainFrame::showProgress, Qt::QueuedConnection);
    // The lambda holds a reference to the worker, which must therefore outlive the view's resize
    // events.
    connect(view_, &CDiravu5View::resized, this, [&worker](int w, int h) { worker.setViewSize(w, h); });
}

// The view-point dialog goes while the frame is whole: it clears the frame's pointer to it as it
// goes, which it could not do once the window's own teardown deletes it as a child.
CMainFrame::~CMainFrame()
{
    delete viewPoint_;
}

QRect CMainFrame::savedRect() const
{
    std::string text;
    int l = 0, t = 0, r = 0, b = 0;
    // A failed read, fewer than four numbers or a rectangle with r <= l or b <= t gives the
    // default. "0010 0010 0500 0400" reads as decimal 10, 10, 500, 400.
    if (registry_.getString(platform::Hive::CurrentUser, kPlacementKey, "Rect", text) == platform::RegistryStatus::Ok &&
        std::sscanf(text.c_str(), "%d %d %d %d", &l, &t, &r, &b) == 4 && r > l && b > t)
        return QRect(QPoint(l, t), QPoint(r, b));
    return kDefaultRect;
}

void CMainFrame::activate()
{
    std::uint32_t icon = 0, max = 0;
    (void)registry_.getDword(platform::Hive::CurrentUser, kPlacementKey, "icon", icon);
    (void)registry_.getDword(platform::Hive::CurrentUser, kPlacementKey, "max", max);
    // Set before the state and show(), so that this is the rectangle a restore returns to.
    setGeometry(savedRect());
    // The window always starts minimised; restoring brings back the saved state.
    setWindowState(max ? (Qt::WindowMinimized | Qt::WindowMaximized) : Qt::WindowMinimized);
    show();
}

void CMainFrame::savePlacement()
{
    // The normal geometry, not the current one, so a maximised or minimised window still saves its
    // restored rectangle.
    const QRect r = normalGeometry();
    char text[64];
    std::snprintf(text, sizeof text, "%04d %04d %04d %04d", r.left(), r.top(), r.right(), r.bottom());
    (void)registry_.setString(platform::Hive::CurrentUser, kPlacementKey, "Rect", text);
    (void)registry_.setDword(platform::Hive::CurrentUser, kPlacementKey, "icon", isMinimized() ? 1 : 0);
    (void)registry_.setDword(platform::Hive::CurrentUser, kPlacementKey, "max", isMaximized() ? 1 : 0);
}

void CMainFrame::showViewPoint()
{
    if (!viewPoint_) {
        viewPoint_ = new CViewPointDlg(drawing_, this);
        viewPoint_->setAttribute(Qt::WA_DeleteOnClose);
        // Closing deletes the dialog; clearing the pointer lets the next command create a new one.
        connect(viewPoint_, &QObject::destroyed, this, [this] { viewPoint_ = nullptr; });
    }
    viewPoint_->show();
    viewPoint_->raise();
    viewPoint_->activateWindow();
}

void CMainFrame::showProgress(int percent)
{
    percent_ = percent;
    // The plain title is kept once, before any percentage is added, so repeated calls don't pile
    // up: 40 then 41 gives "diravu5  41 %".
    if (!title_)
        title_ = windowTitle();
    if (isMinimized())
        setWindowTitle(*title_ + QStringLiteral("  %1 %").arg(percent));
    else
        setWindowTitle(*title_);
}

void CMainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    const bool minimised = isMinimized();
    // Minimised gives flag 1 and mode 0, restored the reverse; both are set before showFlag is
    // called.
    drawing_.viewPointFlag = minimised ? 1 : 0;
    drawing_.animMode = minimised ? 0 : 1;
    if (viewPoint_)
        viewPoint_->showFlag();
    // Puts the percentage in or takes it out at once; -1 means no progress has come yet.
    if (percent_ >= 0)
        showProgress(percent_);
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (!closable_) {
        event->ignore();
        return;
    }
    savePlacement();
    event->accept();
}
