// The drilling-condition page "ConditionHole": feed, spindle speed, peck depth and the dwell at
// the bottom of the hole, checked against the machine and the process's drill.
#pragma once

#include "app/panels/CDetailConditionPage.h"

class CDetailPP15 : public CDetailConditionPage {
    Q_OBJECT
public:
    static constexpr int kDialogId = 334;
    enum ControlId {
        kIdFeed = 1399,
        kIdSpindle = 1400,
        kIdZPitch = 1401,
        kIdDwell = 1396,
        kIdZPitchUnit = 1403,
    };
    static constexpr int kMaxDwellSec = 60;

    explicit CDetailPP15(CPanelSet* owner, QWidget* parent = nullptr);

    void UpdateUnitLabels() override;

protected:
    bool LoadFromProcess() override;
    void WriteToProcess(TAVProcess* process) override;
    void RefreshModified() override;
    bool readConditions(TAVProcess* process, bool check) override;

private:
    QLineEdit* m_pDwell;
    int m_nDwell = 0;
};
