// The path-method page "Finish" of a 3-axis finishing process: scan lines both ways or one way
// with their direction, or contour lines with their cut sense and what else they cover, and the
// start corner with its picture. Applying a change clears the process's calculated path.
#pragma once

#include "app/panels/CDetailPathMethodPage.h"

class CDetailPP10 : public CDetailPathMethodPage {
    Q_OBJECT
public:
    static constexpr int kDialogId = 117;
    enum ControlId {
        kIdContour = 1114,
        kIdCutSense = 1118,
        kIdScanAngleMode = 1119,
    };
    /// Start pictures by corner (lower left, lower right, upper left, upper right).
    static constexpr int kScanPictures[4] = {145, 147, 146, 148};
    static constexpr int kContourPictures[4] = {160, 162, 161, 163};

    explicit CDetailPP10(CPanelSet* owner, QWidget* parent = nullptr);

    bool OnInitDialog() override;

protected:
    bool LoadFromProcess() override;
    void WriteToProcess(TAVProcess* process) override;
    void RefreshModified() override;

private:
    void onMethod(int method);

    QRadioButton* m_pContour;
    QComboBox* m_pCutSense;
    QComboBox* m_pScanAngleMode;
};
