// The frame page "Frame": margins that widen the area the tool may enter around the model on
// each side, filled automatically from the tool, and an optional slope of the frame's walls;
// checked against fixed ranges, the machine's work area and the stock's clamps before they are
// stored.
#pragma once

#include "app/panels/CPanelDetail.h"

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CDetailPP8 : public CPanelDetail {
    Q_OBJECT
public:
    static constexpr int kDialogId = 115;
    enum ControlId {
        kIdMarginFlag = 1099,
        kIdSlopeFlag = 1103,
        kIdAutoFill = 1100,
        kIdLeft = 1073,
        kIdRight = 1074,
        kIdTop = 1077,
        kIdBottom = 1076,
        kIdAngle = 1069,
        kIdLeftUnit = 1340,
        kIdRightUnit = 1341,
        kIdTopUnit = 1342,
        kIdBottomUnit = 1343,
        kIdAngleUnit = 1344,
        kIdFlatPicture = 1122,
        kIdRotaryPicture = 1123,
        kIdSlopePicture = 1124,
    };
    static constexpr double kMaxMarginMm = 9999.9;
    static constexpr double kMaxSlopeDeg = 89.0;

    explicit CDetailPP8(CPanelSet* owner, QWidget* parent = nullptr);

    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnApply() override;
    bool OnKillActive() override { return LeaveAsking() && CPanelDetail::OnKillActive(); }
    void UpdateUnitLabels() override;

    /// The fixed ranges of the margins (when on) and the slope (when on); false after the
    /// message with the focus on the edit.
    bool CheckRanges();
    /// The margins and slope as typed keep the frame within the work area and clear of the
    /// clamps; false after the message.
    bool CheckWorkAreaAndClamps();

protected:
    bool LoadFromProcess() override;
    void WriteToProcess(TAVProcess* process) override;
    void RefreshModified() override;
    bool CheckBeforeWrite(TAVProcess* process) override { return storeChecked(process); }
    void OnLeaveWritten(TAVProcess* process) override { afterStore(process); }

private:
    void readEdits();
    void writeEdits();
    void updateEnables();
    void autoFill();
    [[nodiscard]] double slopeHeight(const TAVProcess& process) const;
    bool checkWorkArea(const TAVProcess& process);
    bool checkClamps(const TAVProcess& process);
    void afterStore(TAVProcess* process);
    bool storeChecked(TAVProcess* process);

    QCheckBox* m_pMarginFlag;
    QCheckBox* m_pSlopeFlag;
    QPushButton* m_pAutoFill;
    /// Left, right, top, bottom.
    std::array<QLineEdit*, 4> m_margins{};
    QLineEdit* m_pAngle;
    std::array<QLabel*, 4> m_unitLabels{};
    int m_nMarginFlag = -1;
    int m_nSlopeFlag = -1;
    double m_dLeft = 0.0;
    double m_dRight = 0.0;
    double m_dTop = 0.0;
    double m_dBottom = 0.0;
    double m_dSlopeAngle = 0.0;
};
