// The fifth workflow step, "cut": the tools the job uses (with their magazine places on a machine
// with a tool changer), the magazine editor, and the cut command, which checks the machine
// (connection, errors, command mode, mounted options and clamps) before it hands the job to the
// output wizard.
#pragma once

#include "app/panels/CPanelPage.h"
#include "app/document/CAtcStock.h"

#include <QString>

#include <functional>

class QCheckBox;
class QPushButton;
class QTreeWidget;

class CMainPP5 : public CPanelPage {
    Q_OBJECT
public:
    enum ControlId {
        kIdCut = 1050,
        kIdToFile = 1250,
        kIdTools = 1164,
        kIdMagazine = 1009,
    };
    /// Column layouts of the tool list.
    enum Layout : int { kLayoutNone = 0, kLayoutWithoutSlots = 2, kLayoutWithSlots = 3 };

    /// What the output wizard is started with: its caption ("AA" for the machine, "BB" for file
    /// output), the folder a file-output machine writes into, whether every file goes to a file
    /// the user names, and the used tools.
    struct WizardRequest {
        QString caption;
        QString folder;
        bool fileOutput = false;
        CUsedToolList tools;
    };
    /// Runs the output wizard modally; its result.
    using WizardRunner = std::function<int(CCarvonaDoc& document, const WizardRequest& request)>;

    explicit CMainPP5(QWidget* parent = nullptr);

    bool OnInitDialog() override;
    bool OnSetActive() override;
    void UpdatePage(bool reset) override;

    /// Rebuilds the tool list: with magazine places from `stock` (the settings' magazine when
    /// null) on a machine with a tool changer, else without. "切削開始..." is disabled while a
    /// used tool has no place.
    void RefreshToolList(const CAtcStock* stock = nullptr);
    /// "マガジン編集...": the magazine editor, the list following its changes.
    void OnBnClickedMagazine();
    /// The cut command: checks the machine, then runs the output wizard.
    virtual void OnBnClickedCut();

    /// Replaces how the output wizard runs (tests record the request).
    void SetWizardRunner(WizardRunner runner) { m_wizardRunner = std::move(runner); }

    [[nodiscard]] int ListLayout() const { return m_nLayout; }

private:
    /// Whether output goes on after a mounted option or clamp differs from the settings.
    bool acceptMismatch(bool lenient, bool offline, int stopMessage);
    void runWizard(const WizardRequest& request);

    QPushButton* m_pCut;
    QCheckBox* m_pToFile;
    QTreeWidget* m_pList;
    QPushButton* m_pMagazine;
    CUsedToolList m_UsedTools;
    int m_nLayout = kLayoutNone;
    WizardRunner m_wizardRunner;
};
