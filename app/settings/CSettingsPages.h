// The pages of the settings sheet: general, machine (with its search and connected-machines
// stand-ins), advanced and colours.
#pragma once

#include "app/machines/CVLRMachine.h"
#include "app/settings/CMachineSearchPage.h"
#include "app/settings/CTSYPropSheet.h"
#include "app/document/CUserSettings.h"

#include <vector>

class CSettingsPS;
class CMachineOptions;
class CColorButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QRadioButton;

/// General: unit, language and mouse keys.
class CSettingsPP1 final : public CPropertyPage {
    Q_OBJECT
public:
    static constexpr int kMillimetreId = 1128;
    static constexpr int kInchId = 1129;
    static constexpr int kLanguageId = 1138;
    static constexpr int kRotateId = 1130;
    static constexpr int kPanId = 1132;
    static constexpr int kZoomId = 1136;
    /// The mouse pictures beside the key combos.
    static constexpr int kRotatePictureId = 1131;
    static constexpr int kPanPictureId = 1133;
    static constexpr int kZoomPictureId = 1137;
    /// The language ids of the language lines, in order.
    static constexpr int kLanguages[] = {1041, 1033, 1036, 1031, 1040, 1034, 2052, 1028};

    explicit CSettingsPP1(CSettingsPS& sheet);
    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnKillActive() override;
    bool OnApply() override;
    /// The key line `line` was chosen on `combo` (1130, 1132 or 1136).
    void OnKeyChanged(int comboId, int line);

private:
    bool writeLanguage();
    CSettingsPS& m_sheet;
    QRadioButton* m_pMillimetre;
    QRadioButton* m_pInch;
    QComboBox* m_pLanguage;
    QComboBox* m_pRotate;
    QComboBox* m_pPan;
    QComboBox* m_pZoom;
    bool m_bInitialising = false;
    bool m_bLanguageChanged = false;
};

/// The machine: model, options and printer.
class CSettingsPP2 final : public CPropertyPage {
    Q_OBJECT
public:
    static constexpr int kModelId = 1133;
    static constexpr int kPrinterId = 1136;
    static constexpr int kStateId = 1330;
    static constexpr int kTypeId = 1331;
    static constexpr int kPlaceId = 1332;
    static constexpr int kSearchId = 1329;

    explicit CSettingsPP2(CSettingsPS& sheet);
    bool OnSetActive() override;
    bool OnApply() override;
    void OnModelSelected(int index);
    void OnPrinterSelected(int index);
    [[nodiscard]] CMachineOptions& Options() const { return *m_pOptions; }

    std::vector<CTAVIdAndName> m_machineList;

private:
    bool fillModels();
    void fillPrinters();
    void showPrinterState(const std::string& printer);

    CSettingsPS& m_sheet;
    QComboBox* m_pModel;
    QComboBox* m_pPrinter;
    QLabel* m_pState;
    QLabel* m_pType;
    QLabel* m_pPlace;
    CMachineOptions* m_pOptions;
};

/// The search standing in for the machine page.
class CSettingsPP2_1 final : public CMachineSearchPage {
    Q_OBJECT
public:
    explicit CSettingsPP2_1(CSettingsPS& sheet);
    bool OnSetActive() override;
    bool OnKillActive() override { return false; }

protected:
    int Search() override;
    void SearchFinished(int count) override;

private:
    CSettingsPS& m_sheet;
    std::vector<CVLRMachineInfo> m_found;
};

/// The machines that answered, one of which may replace the configured one.
class CSettingsPP2_2 final : public CPropertyPage {
    Q_OBJECT
public:
    static constexpr int kListId = 1172;
    static constexpr int kSummaryId = 1357;
    explicit CSettingsPP2_2(CSettingsPS& sheet);
    bool OnSetActive() override;
    bool OnApply() override;
    bool OnQueryCancel() override;

private:
    void showSummary(int row);
    CSettingsPS& m_sheet;
    QListWidget* m_pList;
    QLabel* m_pSummary;
    std::vector<CMachineConfig> m_records;
};

/// Advanced: the expert limits and the tool-path precision.
class CSettingsPP3 final : public CPropertyPage {
    Q_OBJECT
public:
    static constexpr int kFlagIds[] = {1250, 1251, 1252, 1253};
    static constexpr int kPrecisionIds[] = {1148, 1149, 1150};
    static constexpr int kCautionPictureId = 1353;
    explicit CSettingsPP3(CSettingsPS& sheet);
    bool OnSetActive() override;

private:
    CSettingsPS& m_sheet;
    QCheckBox* m_pFlags[4];
    QRadioButton* m_pPrecision[3];
    bool m_bRead = false;
};

/// Colours of the view.
class CSettingsPP4 final : public CPropertyPage {
    Q_OBJECT
public:
    static constexpr int kButtonIds[] = {1010, 1217, 1009, 1014, 1015, 1011, 1012, 1013, 1016, 1017};
    static constexpr int kViewPictureId = 1216;
    explicit CSettingsPP4(CSettingsPS& sheet);
    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnApply() override;
    /// Button `index` was clicked.
    void OnColourClicked(int index);

private:
    CSettingsPS& m_sheet;
    CColorButton* m_pButtons[10];
};
