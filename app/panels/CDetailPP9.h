// The contour-line page "Rough": whether contour roughing cuts up or down.
#pragma once

#include "app/panels/CPanelDetail.h"

// Declares a page with one list, which supplies its own load, write and compare steps and leaves
// applying and leaving to helpers of the base class.
class QComboBox;

class CDetailPP9 : public CPanelDetail {
    Q_OBJECT
public:
    static constexpr int kDialogId = 118;
    static constexpr int kIdCutType = 1118;

    explicit CDetailPP9(CPanelSet* owner, QWidget* parent = nullptr);

    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnApply() override { return ApplyClearingPath(); }
    // When LeaveAsking returns false, the base's OnKillActive is not called.
    bool OnKillActive() override { return LeaveAsking() && CPanelDetail::OnKillActive(); }

protected:
    bool LoadFromProcess() override;
    void WriteToProcess(TAVProcess* process) override;
    void RefreshModified() override;

private:
    QComboBox* m_pCutType;
};
