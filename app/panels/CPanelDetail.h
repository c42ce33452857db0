// The base of the detail pages of the "Detail" panel: the light-green background, edits that show
// and read lengths in the user's unit, the panel's Apply button, the view's mouse events and the
// overlays a page drew, and the question a page asks before it lets go of changed values.
#pragma once

#include "app/gui/DialogResult.h"
#include "app/gui/Page.h"

#include "math/TPMBox3D.h"
#include "math/TPMVec3D.h"

#include <QPoint>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

class QLineEdit;

class CCarvonaDoc;
class CPanelSet;
class QComboBox;
class QVBoxLayout;
class TAVProcess;

class CPanelDetail : public gui::Page {
    Q_OBJECT
public:
    /// The page background, RGB(192, 255, 192).
    static constexpr std::uint32_t kBackgroundColorRef = 0xC0FFC0;
    /// The "適用" button of the Detail panel.
    static constexpr int kIdApply = 1061;
    /// Leave questions: plain, and for a process with a calculated path.
    static constexpr int kIdsAskApply = 42874;
    static constexpr int kIdsAskApplyPath = 42875;
    /// A shown and a stored value differ from this on.
    static constexpr double kChangeTolerance = 0.005;

    /// `dialogId` names the page's template; `owner` is the main panel set.
    CPanelDetail(int dialogId, CPanelSet* owner, QWidget* parent = nullptr);

    /// Background colour; true.
    bool OnInitDialog() override;
    /// Marks the document modified; true.
    bool OnApply() override;

    virtual void OnViewLButtonDown(const TPMVec3D& point, const QPoint& window) { (void)point, (void)window; }
    virtual void OnViewLButtonUp(const TPMVec3D& point, const QPoint& window) { (void)point, (void)window; }
    virtual void OnViewMouseMove(const TPMVec3D& point, const QPoint& window) { (void)point, (void)window; }
    /// The condition database was edited.
    virtual void OnCuttingDBChanged() { }
    /// Writes the user's length unit into the page's unit labels.
    virtual void UpdateUnitLabels() { }
    /// `mm` in the user's unit ("%.2lf" mm, "%.4lf" inch) into edit `id`, caret at the end.
    virtual void SetEditLength(int id, const double* mm);
    /// "%.2lf" of the value, no conversion.
    virtual void SetEditNumber(int id, const double* value);
    virtual void SetEditAngle(int id, const double* degrees);
    /// The edit's number in the user's unit, in mm; rounded to the unit's places when asked.
    /// While the edit still shows what `SetEditLength` wrote, the length it was given.
    virtual double GetEditLength(int id, const bool* round);
    /// The edit's leading number (0 when there is none), no conversion. While the edit still
    /// shows what `SetEditNumber` wrote, the number it was given.
    virtual double GetEditNumber(int id);

    /// Enables or disables "適用" of the owner's active page (the Detail panel).
    void EnableApply(bool enable);
    /// Removes the page's overlays (ids kept as -1), pick mode 7, skip the next fit and give
    /// the saved view state back.
    void ClearOverlays();

    [[nodiscard]] CPanelSet* Owner() const { return m_pOwner; }
    [[nodiscard]] CCarvonaDoc* GetDocument() const;

    std::vector<int> m_Overlays;
    TPMBox3D m_ModelBox{TPMVec3D(0, 0, 0), TPMVec3D(10, 10, 10)};
    TPMBox3D m_FrameBox{TPMVec3D(0, 0, 0), TPMVec3D(10, 10, 10)};
    int m_nPickIndex = -1;
    TPMVec3D m_vPickPoint{0.0, 0.0, 0.0};
    bool m_bButtonDown = false;
    TPMVec3D m_vSecondPoint{0.0, 0.0, 0.0};
    /// Set while the user drags something of the page in the view.
    bool m_bViewDrag = false;
    bool m_bSpare = false;
    int m_nItemIndex = -1;
    /// The controls hold values that differ from the process and were not applied.
    bool m_bModified = false;

protected:
    /// The process a switch goes to.
    [[nodiscard]] TAVProcess* ShownProcess() const;
    /// The process being left (the shown one when no switch runs).
    [[nodiscard]] TAVProcess* LeavingProcess() const;
    /// The leave question for `process` (42875 for a path-changing page while the process has a
    /// calculated path), Yes, No, Cancel with Enter on `defaultButton`; the answer.
    int AskLeaveQuestion(TAVProcess* process, bool pathPage,
                         gui::DefaultButton defaultButton = gui::DefaultButton::First);
    /// Where the page puts its controls.
    [[nodiscard]] QVBoxLayout* Body() const { return m_pBody; }
    /// The page's size follows its controls (as a dialog template fixes it).
    void FixSize();
    /// The leave protocol of the path-changing pages: a re-selection lets go at once; else the
    /// modified flag is refreshed and the question asked (Yes writes, No reloads, Cancel keeps
    /// the page, Enter on `defaultButton`); a page that lets go redraws the tree item being left.
    bool LeaveAsking(gui::DefaultButton defaultButton = gui::DefaultButton::First);
    /// The leave question of a page whose modified flag is up to date: with `process` and the
    /// flag set, Yes, No, Cancel with Enter on `defaultButton`. Yes writes the process
    /// (CheckBeforeWrite, WriteToProcess, the base apply, OnLeaveWritten), No reloads the
    /// controls, Cancel refuses. true when the page may let go.
    bool AskApplyOnLeave(TAVProcess* process, gui::DefaultButton defaultButton = gui::DefaultButton::First);
    /// A choice `index` in the page's list of items (regions, holes), `current` being the
    /// process's current item: choosing it again only remembers it. Otherwise the modified flag
    /// is refreshed and the leave question asked with Enter on Cancel; Cancel refreshes the flag
    /// and puts the list back on `lastSelection`. Then `select` makes the item current (false:
    /// nothing more happens), the list shows it, `refresh` redraws the tree's labels, the choice
    /// is remembered and Apply is switched off.
    void ChooseItem(QComboBox* list, int index, int current, int& lastSelection, const std::function<bool(int)>& select,
                    const std::function<void()>& refresh);
    /// Apply of the path-changing pages: the shown process, the question about its calculated
    /// path (No reloads the controls and refuses), then written and the document modified.
    bool ApplyClearingPath();
    /// Hooks of LeaveAsking.
    virtual void RefreshModified() { }
    virtual bool LoadFromProcess() { return true; }
    virtual void WriteToProcess(TAVProcess* process) { (void)process; }
    /// Before Yes to the leave question writes `process`: false keeps the page (a value was
    /// refused and reported).
    virtual bool CheckBeforeWrite(TAVProcess* process)
    {
        (void)process;
        return true;
    }
    /// The view's mouse protocol of the pages that drag something they draw: a press on it
    /// (`hitTest` true) starts a drag and takes the mouse from the view, a move drags or only
    /// updates the cursor, the release ends the drag (and, in mouse mode 4, the view's own use of
    /// it). `dragStep` moves what was hit to the pick point, which each call sets first.
    void DragButtonDown(const TPMVec3D& point, const std::function<bool()>& hitTest,
                        const std::function<void()>& dragStep);
    void DragMouseMove(const TPMVec3D& point, const std::function<bool()>& hitTest,
                       const std::function<void()>& dragStep);
    void DragButtonUp(const TPMVec3D& point, const std::function<void()>& dragStep);
    /// After Yes to the leave question wrote `process`.
    virtual void OnLeaveWritten(TAVProcess* process) { (void)process; }

private:
    /// What a Set... wrote into an edit: its text and the value it stands for. A shown value is
    /// rounded; a field the user did not touch must read back as the value itself, or a mere
    /// look would count as a change.
    struct Written {
        QString text;
        double value = 0.0;
    };
    void remember(int id, const QLineEdit& edit, double value);
    [[nodiscard]] const Written* unchanged(int id, const QLineEdit& edit) const;

    int m_nDialogId;
    CPanelSet* m_pOwner;
    QVBoxLayout* m_pBody;
    std::map<int, Written> m_written;
};

/// The blank page "Blank" (no process in the job), and the stand-in of the pages that come later.
class CDetailPP12 : public CPanelDetail {
    Q_OBJECT
public:
    static constexpr int kDialogId = 193;
    explicit CDetailPP12(CPanelSet* owner, int dialogId = kDialogId, QWidget* parent = nullptr) :
        CPanelDetail(dialogId, owner, parent)
    {
    }
};
