// The path-method page "Round" of a process on the rotary axis: scan lines both ways or one way,
// each axial or around, and the start side with its picture. Applying a change clears the
// process's calculated path.
#pragma once

#include "app/panels/CDetailPathMethodPage.h"

class CDetailPP11 : public CDetailPathMethodPage {
    Q_OBJECT
public:
    static constexpr int kDialogId = 119;
    static constexpr int kPictureLeft = 150;
    static constexpr int kPictureRight = 149;

    explicit CDetailPP11(CPanelSet* owner, QWidget* parent = nullptr);

    bool OnInitDialog() override;

protected:
    bool LoadFromProcess() override;
    void WriteToProcess(TAVProcess* process) override;
    void RefreshModified() override;

private:
    void onMethod(int method);
};
