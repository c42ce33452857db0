// What the two path-method pages share: scan lines both ways or one way, each with its direction
// list, the start list with its picture, and the load, write and leave protocol of a page whose
// change clears the calculated path.
#pragma once

#include "app/panels/CPanelDetail.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QRadioButton;

class CDetailPathMethodPage : public CPanelDetail {
    Q_OBJECT
public:
    enum ControlId {
        kIdScan = 1111,
        kIdOneWay = 1112,
        kIdStart = 1115,
        kIdScanDirection = 1116,
        kIdOneWayDirection = 1117,
        kIdPicture = 1123,
    };

    bool OnSetActive() override;
    bool OnApply() override;
    bool OnKillActive() override;
    /// The start picture shown (a bitmap id), 0 before any.
    [[nodiscard]] int PictureShown() const;

protected:
    CDetailPathMethodPage(int dialogId, CPanelSet* owner, QWidget* parent);
    /// The method rows go here (row 0 scan, row 1 one way); the start group follows it.
    [[nodiscard]] QGridLayout* Methods() const { return m_pMethods; }
    void showPicture(int bitmap);
    /// Method 0 or 1 with the cut type of its list, when one of the two radios is chosen.
    void writeScanMethod(TAVProcess* process) const;
    /// Whether method, cut type or start position of the chosen scan radio differ from `process`.
    [[nodiscard]] bool scanMethodDiffers(const TAVProcess& process) const;
    /// Enables Apply when the radio's method differs from the process's.
    void enableApplyForMethod(int method);

    QRadioButton* m_pScan;
    QRadioButton* m_pOneWay;
    QComboBox* m_pStart;
    QComboBox* m_pScanDirection;
    QComboBox* m_pOneWayDirection;
    QLabel* m_pPicture;

private:
    QGridLayout* m_pMethods;
};
