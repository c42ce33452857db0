// The cutting-condition page "Condition" of a milling process: feed, spindle speed, cut depth,
// path interval and finishing margin, checked against the machine and the process's tool.
#pragma once

#include "app/panels/CDetailConditionPage.h"

#include <array>

class CDetailPP7 : public CDetailConditionPage {
    Q_OBJECT
public:
    static constexpr int kDialogId = 114;
    enum ControlId {
        kIdFeed = 1078,
        kIdSpindle = 1095,
        kIdZPitch = 1080,
        kIdXYPitch = 1081,
        kIdMargin = 1082,
        kIdZPitchLabel = 1214,
        kIdXYPitchLabel = 1215,
        kIdZPitchUnit = 1074,
        kIdXYPitchUnit = 1075,
        kIdMarginUnit = 1076,
    };

    explicit CDetailPP7(CPanelSet* owner, QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void UpdateUnitLabels() override;

protected:
    bool LoadFromProcess() override;
    void WriteToProcess(TAVProcess* process) override;
    void RefreshModified() override;
    bool readConditions(TAVProcess* process, bool check) override;

private:
    QLineEdit* m_pXYPitch;
    QLineEdit* m_pMargin;
    std::array<QLabel*, 3> m_unitLabels{};
    double m_dXYPitch = 0.0;
    double m_dMargin = 0.0;
};
