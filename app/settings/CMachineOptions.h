// The controls and rules shared by the wizard's machine settings page and the settings sheet's
// machine page: spindle, table, rotary unit, tool changer and its stock count of one machine
// record, with the fixed rules that tie tables, rotary units and changers of certain models.
#pragma once

#include "app/document/CUserSettings.h"

#include <QObject>

#include <vector>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QWidget;

class CMachineOptions : public QObject {
    Q_OBJECT
public:
    enum class Variant { Wizard, Settings };
    /// Control ids and labels of one page.
    struct Controls {
        int spindle, table, rotarySwitch, rotaryUnit, atcSwitch, atcUnit, stock;
        const char* spindleLabel;
        const char* tableLabel;
        const char* rotaryLabel;
        const char* atcLabel;
        const char* stockLabel;
    };
    static const Controls kWizardControls;
    static const Controls kSettingsControls;

    /// Makes the controls on `page` into `grid` from `row` on; `queries` answers the library
    /// questions and `config` is the record being edited (both outlive this object).
    CMachineOptions(Variant variant, const Controls& ids, QWidget* page, QGridLayout* grid, int row,
                    CUserSettings& queries, CMachineConfig& config);

    void FillSpindles();
    void FillTables();
    void FillRotaryUnits();
    void FillAtc();

    // The handlers, as the controls' user actions run them.
    void OnSpindleSelected(int index);
    void OnRotarySwitch();
    void OnRotaryUnitSelected(int index);
    void OnAtcSwitch();
    void OnTableSelected(int index);

    /// The rotary and changer choices into the record, as the wizard's Next and the settings
    /// page's Apply take them.
    void Commit();

    /// Set-up on activation: flags from the record, the machine's options, then every list.
    void Activate();

    int m_nOption = 0;
    std::int32_t m_nRotaryId = 0;
    std::int32_t m_nAtcId = 0;
    bool m_bRotary = false;
    bool m_bAtc = false;
    std::vector<CTAVIdAndName> m_spindleList;
    std::vector<CTAVIdAndName> m_tableList;
    std::vector<CTAVIdAndName> m_rotaryList;

    QComboBox* m_pSpindle;
    QComboBox* m_pTable;
    QCheckBox* m_pRotary;
    QComboBox* m_pRotaryUnit;
    QCheckBox* m_pAtc;
    QComboBox* m_pAtcUnit;
    QComboBox* m_pStock;

Q_SIGNALS:
    /// A user choice changed the record.
    void modified();

private:
    [[nodiscard]] std::int32_t stockFromCombo() const;

    Variant m_variant;
    CUserSettings& m_queries;
    CMachineConfig& m_config;
};
