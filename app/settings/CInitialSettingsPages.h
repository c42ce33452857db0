// The pages of the first-run wizard.
#pragma once

#include "app/settings/CMachineSearchPage.h"
#include "app/settings/CTSYPropSheet.h"
#include "app/machines/CVLRMachine.h"
#include "app/settings/CToolSpecEditor.h"
#include "app/settings/CuttingDBFiles.h"

class CInitialSettingsPS;
class CMachineOptions;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QVBoxLayout;

/// A wizard page: the heading static, the common page-leave and cancel.
class CInitialSettingsPage : public CPropertyPage {
    Q_OBJECT
public:
    static constexpr int kHeadingId = 1162;
    /// The pictures of the welcome, no-driver and aborted pages: the machine, drawn through its
    /// mask over the side band.
    static constexpr int kMachinePictureId = 1220;
    static constexpr int kBandPictureId = 1353;
    /// `heading` goes into the bold heading static, `lines` below it; with `pictures` the page
    /// shows the machine and the side band to the left of its texts.
    CInitialSettingsPage(CInitialSettingsPS& wizard, const char* heading, const QStringList& lines,
                         bool pictures = false);

    bool OnKillActive() override;
    bool OnQueryCancel() override;

protected:
    [[nodiscard]] CInitialSettingsPS& Wizard() const { return m_wizard; }
    QVBoxLayout* m_pLayout;

private:
    CInitialSettingsPS& m_wizard;
};

class CInitialSettingsPP1 final : public CInitialSettingsPage {
    Q_OBJECT
public:
    explicit CInitialSettingsPP1(CInitialSettingsPS& wizard);
    bool OnInitDialog() override;
    bool OnSetActive() override;
    int OnWizardNext() override;
};

class CInitialSettingsPP2 final : public CMachineSearchPage {
    Q_OBJECT
public:
    explicit CInitialSettingsPP2(CInitialSettingsPS& wizard);
    bool OnSetActive() override;
    bool OnKillActive() override;

protected:
    int Search() override;
    void SearchFinished(int count) override;

private:
    CInitialSettingsPS& m_wizard;
    std::vector<CVLRMachineInfo> m_supported;
    std::vector<CVLRMachineInfo> m_connected;
};

class CInitialSettingsPP3 final : public CInitialSettingsPage {
    Q_OBJECT
public:
    static constexpr int kListId = 1172;
    static constexpr int kConnectedId = 1351;
    static constexpr int kSupportedId = 1352;
    static constexpr int kSearchAgainId = 1171;
    explicit CInitialSettingsPP3(CInitialSettingsPS& wizard);
    bool OnSetActive() override;
    int OnWizardBack() override;
    int OnWizardNext() override;

private:
    void fillList();
    QListWidget* m_pList;
    QRadioButton* m_pConnected;
    QRadioButton* m_pSupported;
    /// Says which entries of the list write command files into a folder.
    QLabel* m_pFileOutputNote;
};

class CInitialSettingsPP4 final : public CInitialSettingsPage {
    Q_OBJECT
public:
    static constexpr int kModelId = 1221;
    static constexpr int kPrinterId = 1228;
    explicit CInitialSettingsPP4(CInitialSettingsPS& wizard);
    bool OnSetActive() override;
    bool OnKillActive() override;
    int OnWizardNext() override;
    [[nodiscard]] CMachineOptions& Options() const { return *m_pOptions; }

private:
    QLabel* m_pModel;
    QLineEdit* m_pPrinter;
    CMachineOptions* m_pOptions;
};

class CInitialSettingsPP5 final : public CInitialSettingsPage {
    Q_OBJECT
public:
    static constexpr int kSummaryId = 1357;
    explicit CInitialSettingsPP5(CInitialSettingsPS& wizard);
    bool OnSetActive() override;
    int OnWizardBack() override;
    int OnWizardNext() override;

private:
    /// The spindle unit the machine is set up with: the machine page's choice for the models
    /// that have one, else the model's first; its name goes into the record too.
    void chooseSpindle();

    QLabel* m_pSummary;
};

class CInitialSettingsPP6 final : public CInitialSettingsPage {
    Q_OBJECT
public:
    static constexpr int kMillimetreId = 1148;
    static constexpr int kInchId = 1356;
    explicit CInitialSettingsPP6(CInitialSettingsPS& wizard);
    bool OnSetActive() override;
    int OnWizardNext() override;

private:
    void setUnit(int unit);
    QRadioButton* m_pMillimetre;
    QRadioButton* m_pInch;
};

/// My Tools: the user ticks the tools they own and creates missing ones; leaving forward checks
/// the ticks against the machine, saves the databases and completes every machine's
/// conditions.
class CInitialSettingsPP7 final : public CInitialSettingsPage {
    Q_OBJECT
public:
    explicit CInitialSettingsPP7(CInitialSettingsPS& wizard);
    bool OnInitDialog() override;
    bool OnSetActive() override;
    int OnWizardNext() override;
    int OnWizardBack() override;
    bool OnQueryCancel() override;
    void OnMyToolItemChanged(int row);
    void OnDeleteMyTool();
    /// Takes back the tools registered and deleted since the page last saved (the wizard was
    /// aborted).
    void UndoUnsaved();
    /// Completes and saves the conditions of every installed machine; the first failed save.
    DbSaveResult CompleteAllMachineConditions();

    [[nodiscard]] CToolSpecEditor& Editor() const { return *m_pEditor; }

private:
    /// Makes the ticked rows My Tools and the others not; counts the ticked tools within the
    /// limit, drills apart.
    void applyTicks(int& mills, int& drills);
    /// Saves the application's and the other machines' databases; false (told) on failure.
    bool saveDatabases();
    void backToViewing();

    CToolSpecEditor* m_pEditor;
    std::vector<platform::Guid> m_added;
    std::vector<platform::Guid> m_deleted;
};

class CInitialSettingsPP8 final : public CInitialSettingsPage {
    Q_OBJECT
public:
    explicit CInitialSettingsPP8(CInitialSettingsPS& wizard);
    bool OnSetActive() override;
    int OnWizardBack() override;
    bool OnWizardFinish() override;
};

class CInitialSettingsPP9 final : public CInitialSettingsPage {
    Q_OBJECT
public:
    explicit CInitialSettingsPP9(CInitialSettingsPS& wizard);
    bool OnSetActive() override;
    bool OnQueryCancel() override { return true; }
};

class CInitialSettingsPP10 final : public CInitialSettingsPage {
    Q_OBJECT
public:
    explicit CInitialSettingsPP10(CInitialSettingsPS& wizard);
    bool OnSetActive() override;
    bool OnKillActive() override { return true; }
    int OnWizardBack() override;
    bool OnQueryCancel() override;
};
