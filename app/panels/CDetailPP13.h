// The rotary cutting-range page "CutPartR": the whole work, or an interval along X (lengths in the
// user's unit) and an interval of rotation angles. The X interval shows as a line in the front
// view, whose ends the user drags; the angles show as a ring sector in the side view.
#pragma once

#include "app/panels/CPanelDetail.h"

#include <array>

class CIConButton;
class QLabel;
class QLineEdit;
class QRadioButton;

class CDetailPP13 : public CPanelDetail {
    Q_OBJECT
public:
    static constexpr int kDialogId = 194;
    enum ControlId {
        kIdWhole = 1071,
        kIdPart = 1072,
        kIdLeft = 1195,
        kIdRight = 1196,
        kIdStartAngle = 1197,
        kIdEndAngle = 1198,
        kIdLeftUnit = 1074,
        kIdRightUnit = 1076,
        kIdStartUnit = 1078,
        kIdEndUnit = 1080,
        kIdFrontView = 1288,
        kIdSideView = 1289,
    };
    static constexpr double kAngleLimitDeg = 720.0;
    static constexpr double kNoLimitMm = 9999000000.0;
    /// The overlay colours (0xRRGGBB) of outer arc, inner arc, start line and end line.
    static constexpr std::array<std::uint32_t, 4> kSectorColours{0xFF0000, 0x0000FF, 0xFFFF00, 0xFF00FF};
    static constexpr double kSectorWidth = 2.5;
    static constexpr std::int32_t kPickMode = 5;

    explicit CDetailPP13(CPanelSet* owner, QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void UpdateUnitLabels() override;
    bool OnSetActive() override;
    bool OnApply() override;
    bool OnKillActive() override;
    void OnViewLButtonDown(const TPMVec3D& point, const QPoint& window) override;
    void OnViewLButtonUp(const TPMVec3D& point, const QPoint& window) override;
    void OnViewMouseMove(const TPMVec3D& point, const QPoint& window) override;

    /// Corrects edit `id` into its limits and against its partner; nothing during a view drag.
    void ClampRangeEdit(int id);
    /// Front view with the X line (mode 0) and side view with the sector (mode 1).
    void SwitchToFrontView();
    void SwitchToSideView();
    [[nodiscard]] int ViewMode() const { return m_nViewMode; }
    /// The sector's four polylines as drawn last (outer arc, inner arc, start line, end line).
    [[nodiscard]] const std::array<std::vector<TPMVec3D>, 4>& SectorLines() const { return m_SectorLines; }

protected:
    bool LoadFromProcess() override;
    void WriteToProcess(TAVProcess* process) override;
    void RefreshModified() override;

private:
    [[nodiscard]] bool editsFilled() const;
    void limitsX(double& low, double& high) const;
    void redrawDisplays();
    void drawXLine();
    void removeXLine();
    void drawSector();
    void removeSector();
    bool hitTestRangeEnds();
    void moveEnd();
    void cleanUpView();
    void onLengthChanged();
    void onLengthFocusLost(int id);
    void onRadio(int range);

    std::array<QLineEdit*, 4> m_edits{};
    QRadioButton* m_pWhole;
    QRadioButton* m_pPart;
    std::array<QLabel*, 2> m_unitLabels{};
    double m_dLeftX = 0.0;
    double m_dRightX = 0.0;
    double m_dStartAngle = 0.0;
    double m_dEndAngle = 0.0;
    double m_dInnerRadius = 0.0;
    double m_dOuterRadius = 0.0;
    int m_nViewMode = -1;
    bool m_bFilling = false;
    bool m_bSkipOnce = false;
    std::array<std::vector<TPMVec3D>, 4> m_SectorLines;
};
