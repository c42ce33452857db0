// The "Detail" panel: the workshop for the job's processes. The process tree lists every process
// with its setting items, the detail set beside it shows the page of the selected item, and a row
// of buttons adds, switches on or off, copies, deletes and moves processes. "適用" applies the
// shown page; "閉じる" goes back to the third step. While the panel is shown the busy gate is
// held once and the step buttons stay disabled.
#pragma once

#include "app/panels/CPanelPage.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CMainPP3DTreeCtrl;
class CNewProcessDialog;
class CPanelSetDetail;
class QFrame;
class QPushButton;

class CMainPP3D : public CPanelPage {
    Q_OBJECT
public:
    enum ControlId {
        kIdTree = 1051,
        kIdNewProcess = 1052,
        kIdToggleOutput = 1054,
        kIdCopyProcess = 1055,
        kIdDeleteProcess = 1056,
        kIdMoveUp = 1057,
        kIdMoveDown = 1058,
        kIdClose = 1060,
        kIdApply = 1061,
        kIdFrame = 1063,
    };
    /// The document's active-panel code while the panel is shown.
    static constexpr std::int32_t kActivePanelCode = 31;

    explicit CMainPP3D(QWidget* parent = nullptr);
    ~CMainPP3D() override;

    /// The tree's images, the button icons and tips, the detail set with its fifteen pages.
    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnKillActive() override;
    /// Empties the tree.
    void UpdatePage(bool reset) override;
    void OnProcessListChanged() override;
    void OnViewLButtonDown(const TPMVec3D& point, const QPoint& window) override;
    void OnViewLButtonUp(const TPMVec3D& point, const QPoint& window) override;
    void OnViewMouseMove(const TPMVec3D& point, const QPoint& window) override;
    /// The shown page hears it, then the tree is rebuilt.
    void OnCuttingDBChanged() override;

    /// The detail page shown, or null.
    [[nodiscard]] virtual gui::Page* GetActiveDetailPage();
    /// "新規工程": asks for kind and name, builds the process and selects it.
    virtual void OnAddProcess();
    /// "工程の削除", with the tree's question.
    virtual void OnDeleteProcess();
    void OnApplyButton();
    /// Back to "3rd" once the shown page lets go; 43004 when the job has no process.
    void OnCloseButton();
    void OnToggleOutput();
    /// Inserts a copy ("コピー～" before the name until it is unique) behind the process.
    void OnCopyProcess();
    void OnMoveProcessUp();
    void OnMoveProcessDown();

    [[nodiscard]] CPanelSetDetail* GetDetailSet() const { return m_pDetailSet.get(); }
    [[nodiscard]] CMainPP3DTreeCtrl* GetTree() const { return m_pTree; }
    /// Runs the new-process dialog (through the application's dialog service unless set).
    void SetDialogRunner(std::function<int(CNewProcessDialog&)> runner) { m_dialogRunner = std::move(runner); }

private:
    [[nodiscard]] class TAVFile* job() const;
    [[nodiscard]] class TAVProject* project() const;
    void markSimulationStale();
    int runNewProcessDialog(CNewProcessDialog& dialog);

    CMainPP3DTreeCtrl* m_pTree;
    QFrame* m_pFrame;
    QPushButton* m_pApply;
    std::unique_ptr<CPanelSetDetail> m_pDetailSet;
    std::function<int(CNewProcessDialog&)> m_dialogRunner;
    bool m_bGateHeld = false;
};
