// The path-method page "Round" of a process on the rotary axis: scan lines both ways or one way,
// each axial or around, and the start side with its picture. Applying a change clears the
// process's calculated path.
#pragma once

#include "app/panels/CPanelDetail.h"

class QComboBox;
class QLabel;
class QRadioButton;

class CDetailPP11 : public CPanelDetail {
    Q_OBJECT
public:
    static constexpr int kDialogId = 119;
    enum ControlId {
        kIdScan = 1111,
        kIdOneWay = 1112,
        kIdStart = 1115,
        kIdScanDirection = 1116,
        kIdOneWayDirection = 1117,
        kIdPicture = 1123,
    };
    static constexpr int kPictureLeft = 150;
    static constexpr int kPictureRight = 149;

    explicit CDetailPP11(CPanelSet* owner, QWidget* parent = nullptr);

    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnApply() override;
    bool OnKillActive() override;
    [[nodiscard]] int PictureShown() const;

protected:
    bool LoadFromProcess() override;
    void WriteToProcess(TAVProcess* process) override;
    void RefreshModified() override;

private:
    void onMethod(int method);
    void showPicture(int bitmap);

    QRadioButton* m_pScan;
    QRadioButton* m_pOneWay;
    QComboBox* m_pStart;
    QComboBox* m_pScanDirection;
    QComboBox* m_pOneWayDirection;
    QLabel* m_pPicture;
};
