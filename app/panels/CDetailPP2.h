// The cut-face page "CutFace": the side of the work from which a 3-axis or drilling process
// cuts (top, bottom, front, back or any angle). Which sides can be chosen follows the machine's
// rotary unit and the two-sided answer of the second step. Applying a change clears the path and
// turns the process's frame and model; leaving checks the frame against the clamp.
#pragma once

#include "app/panels/CPanelDetail.h"

#include <array>

class QLabel;
class QLineEdit;
class QRadioButton;

class CDetailPP2 : public CPanelDetail {
    Q_OBJECT
public:
    static constexpr int kDialogId = 109;
    enum ControlId {
        kIdTop = 1064,
        kIdBottom = 1065,
        kIdFront = 1066,
        kIdBack = 1067,
        kIdAngle = 1068,
        kIdAngleEdit = 1069,
        kIdDegree = 1369,
    };
    static constexpr double kMaxAngleDeg = 360.0;

    explicit CDetailPP2(CPanelSet* owner, QWidget* parent = nullptr);

    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnApply() override;
    bool OnKillActive() override;
    /// With "任意の角度から指定" chosen: an angle outside 0..360 shows 42932 and takes the focus.
    bool CheckAngle();

protected:
    bool LoadFromProcess() override;
    void WriteToProcess(TAVProcess* process) override;
    void RefreshModified() override;
    void OnLeaveWritten(TAVProcess* process) override;

private:
    void onFace(int face);
    void onAngleChanged();
    void rebuildFrameAndModel(TAVProcess* process);
    void checkClampCollision();
    [[nodiscard]] int selectedFace() const;

    std::array<QRadioButton*, 5> m_faces{};
    QLineEdit* m_pAngle;
    QLabel* m_pDegree;
    double m_dAngle = 0.0;
};
