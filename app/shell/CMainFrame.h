// The main window: the 3D view and the panel column side by side, the tool bar, the status bar
// with the configured machine and the model size, the drop target, and the receiving end of
// files handed over by a second start of the program.
#pragma once

#include "app/document/CMachineConfig.h"
#include "app/shell/CMainPanel.h"

#include <QByteArray>
#include <QMainWindow>

#include <cstdint>
#include <memory>
#include <string>

class CCarvonaDoc;
class CCarvonaView;
class CTAVDropTarget;
class CTAVSplitter;
class HandOverServer;
class QAction;
class QLabel;
class QMenu;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    /// Power events as the output side knows them.
    static constexpr std::uint32_t kSuspendQuery = 0;
    static constexpr std::uintptr_t kBroadcastQueryDeny = 0x424D5144;
    static constexpr int kMachinePaneWidth = 400;
    static constexpr int kModelSizePaneWidth = 200;
    static constexpr int kToolButtonSize = 36;

    /// Builds the window for `document`; `pages`, when given, makes the panel pages.
    explicit CMainFrame(CCarvonaDoc* document, const CMainPanel::PageFactory& pages = {}, QWidget* parent = nullptr);
    ~CMainFrame() override;

    /// Shows the window where and as it was when it last closed (maximised or not); a first
    /// start shows it at its built-in size.
    void ShowPlaced();
    /// Keeps the normal rectangle and the maximised state for the next start.
    void SavePlacement() const;

    /// Starts taking files from second starts; false when the socket cannot be made.
    bool ListenForHandOver();

    /// Pane 1: machine name, whether a tool changer and a rotary unit are configured. An empty
    /// name leaves the pane as it is.
    void SetMachinePane(const CMachineConfig& machine);
    /// Pane 2: the model's size in the user's unit; empty without job or model.
    void SetModelSizePane();
    [[nodiscard]] QString MachinePaneText() const;
    [[nodiscard]] QString ModelSizePaneText() const;

    /// Opens `path` through the document; false without one.
    bool OpenFile(const std::string& path);

    /// A frame from a second start: taken when no hand-over open is running or waiting (the
    /// window then comes to the front). True when it was taken; the file opens from the event
    /// loop, after the sender has its answer, and while a modal box or progress dialog is up it
    /// waits, said in the status bar, until the last one has gone.
    bool OnCopyData(const QByteArray& frame);
    /// The status-bar text of a handed-over file that waits for a box; empty when none waits.
    [[nodiscard]] QString WaitingOpenText() const;
    /// Opens the frame's path; 0 when the gate closed meanwhile, else 1.
    int OnOpenRequest(const QByteArray& frame);
    /// Refuses the suspend query while machine output runs.
    [[nodiscard]] static std::uintptr_t OnPowerBroadcast(std::uint32_t event, std::uintptr_t data);

    [[nodiscard]] CMainPanel* Panel() const { return m_pPanel; }
    /// The menu or tool-bar command `id`, or null.
    [[nodiscard]] QAction* Command(int id) const;
    /// Enables the document's commands and sets their check marks.
    void UpdateCommandStates();
    /// The recent-file menu, filled by the application.
    [[nodiscard]] QMenu* RecentFileMenu() const { return m_pRecentMenu; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createMenus();
    void createToolBar();
    void createStatusBar();
    void connectDocumentCommands();
    /// Opens the waiting hand-over once no modal box or progress dialog is up.
    void openHandOverWhenFree(const QByteArray& frame);

    CCarvonaDoc* m_pDocument;
    CTAVSplitter* m_pSplitter;
    CCarvonaView* m_pView;
    CMainPanel* m_pPanel;
    CTAVDropTarget* m_pDropTarget;
    std::unique_ptr<HandOverServer> m_pHandOver;
    std::int32_t m_bOpening = 0;
    QString m_waitingOpenText;
    QLabel* m_pMachinePane = nullptr;
    QLabel* m_pModelSizePane = nullptr;
    QMenu* m_pRecentMenu = nullptr;
    bool m_bSplashShown = false;
};
