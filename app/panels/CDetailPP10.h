// The path-method page "Finish" of a 3-axis finishing process: scan lines both ways or one way
// with their direction, or contour lines with their cut sense and what else they cover, and the
// start corner with its picture. Applying a change clears the process's calculated path.
#pragma once

#include "app/panels/CPanelDetail.h"

class QComboBox;
class QLabel;
class QRadioButton;

class CDetailPP10 : public CPanelDetail {
    Q_OBJECT
public:
    static constexpr int kDialogId = 117;
    enum ControlId {
        kIdScan = 1111,
        kIdOneWay = 1112,
        kIdContour = 1114,
        kIdStart = 1115,
        kIdScanDirection = 1116,
        kIdOneWayDirection = 1117,
        kIdCutSense = 1118,
        kIdScanAngleMode = 1119,
        kIdPicture = 1123,
    };
    /// Start pictures by corner (lower left, lower right, upper left, upper right).
    static constexpr int kScanPictures[4] = {145, 147, 146, 148};
    static constexpr int kContourPictures[4] = {160, 162, 161, 163};

    explicit CDetailPP10(CPanelSet* owner, QWidget* parent = nullptr);

    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnApply() override;
    bool OnKillActive() override;
    /// The picture shown (a bitmap id), 0 before any.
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
    QRadioButton* m_pContour;
    QComboBox* m_pStart;
    QComboBox* m_pScanDirection;
    QComboBox* m_pOneWayDirection;
    QComboBox* m_pCutSense;
    QComboBox* m_pScanAngleMode;
    QLabel* m_pPicture;
};
