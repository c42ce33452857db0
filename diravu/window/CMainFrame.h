// The optimiser's main window: created minimised with a status bar and the view-point toolbar,
// it shows the progress in its title while minimised, draws only while restored, refuses to be
// closed while the run goes on, and keeps its placement under "Window size" in the user's
// registry.
#pragma once

#include <QMainWindow>
#include <QRect>
#include <QString>

#include <optional>

struct DrawingSwitch;
class CDiravu5View;
class CViewPointDlg;
class Diravu5Drawing;

namespace platform {
class Registry;
}

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int ID_VIEW_POINT = 32771;
    static constexpr char kPlacementKey[] = "Software\\pellmark inc.\\CAM\\Window size";
    static constexpr QRect kDefaultRect{QPoint(10, 10), QPoint(500, 400)};

    CMainFrame(DrawingSwitch& drawing, Diravu5Drawing& worker, platform::Registry& registry, QWidget* parent = nullptr);
    ~CMainFrame() override;

    /// First activation: restores the saved placement, then minimises the window.
    void activate();
    /// The normal-position rectangle saved under "Rect", or the default (10, 10, 500, 400).
    [[nodiscard]] QRect savedRect() const;
    /// Saves the normal rectangle, "icon" and "max".
    void savePlacement();
    /// Shows (creating when needed) the modeless view-point dialog; command 32771.
    void showViewPoint();
    [[nodiscard]] CViewPointDlg* viewPointDialog() const { return viewPoint_; }
    [[nodiscard]] CDiravu5View* view() const { return view_; }
    /// The run has ended: the window may close.
    void allowClose() { closable_ = true; }
    /// The percentage of the run (UI thread): the title shows it while minimised.
    void showProgress(int percent);

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    DrawingSwitch& drawing_;
    platform::Registry& registry_;
    CDiravu5View* view_ = nullptr;
    CViewPointDlg* viewPoint_ = nullptr;
    std::optional<QString> title_;
    int percent_ = -1;
    bool closable_ = false;
};
