// The "Center" sub-panel of step 2 for a cylinder stock on the rotary axis: how far the model's
// centre lies from the rotation axis in Y and Z, typed or dragged in the view, and the radius of
// a guide circle drawn around that position. The position never leaves the model's outer circle.
#pragma once

#include "app/panels/CPanelPage.h"

#include "math/TPMBox3D.h"

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class TAVFile;

class CMainPP2D_2 : public CPanelPage {
    Q_OBJECT
public:
    enum ControlId {
        kIdY = 1211,
        kIdZ = 1140,
        kIdR = 1141,
        kIdYUnit = 1074,
        kIdZUnit = 1075,
        kIdRUnit = 1076,
        kIdApply = 1219,
        kIdClose = 1060,
    };
    static constexpr std::int32_t kPickMode = 2;
    static constexpr std::int32_t kRightPreset = 2;

    explicit CMainPP2D_2(QWidget* parent = nullptr);

    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnKillActive() override;
    bool OnApply() override;
    void UpdateUnitLabels() override;
    void OnViewLButtonDown(const TPMVec3D& point, const QPoint& window) override;
    void OnViewLButtonUp(const TPMVec3D& point, const QPoint& window) override;
    void OnViewMouseMove(const TPMVec3D& point, const QPoint& window) override;

    /// The model's outer radius about the rotation axis, as the panel limits the position.
    [[nodiscard]] double OuterRadius() const { return m_dOuterRadius; }
    /// Where the guides were drawn last: the eccentric centre (Y, Z, relative to the applied
    /// position).
    [[nodiscard]] TPMVec3D GuideCentre() const { return m_vGuideCentre; }

private:
    [[nodiscard]] bool editsFilled() const;
    void readEdits();
    void writeEdits(double y, double z, double r);
    void takeEditsIntoModel();
    void onPositionChanged(bool yChanged);
    void onRadiusChanged();
    void onRadiusFocusLost();
    void followPointer();
    bool hitTest();
    void drawGuides(bool full);
    void removeGuides();
    void refit();
    [[nodiscard]] TAVFile* job() const;
    [[nodiscard]] bool isModified();

    QLineEdit* m_pY;
    QLineEdit* m_pZ;
    QLineEdit* m_pR;
    std::array<QLabel*, 3> m_unitLabels{};
    QPushButton* m_pApply;
    double m_dCurrentY = 0.0;
    double m_dCurrentZ = 0.0;
    double m_dCurrentR = 0.0;
    double m_dAppliedY = 0.0;
    double m_dAppliedZ = 0.0;
    double m_dAppliedR = 0.0;
    double m_dEditY = 0.0;
    double m_dEditZ = 0.0;
    double m_dEditR = 0.0;
    std::array<int, 5> m_guideIds{-1, -1, -1, -1, -1};
    double m_dOuterRadius = 0.0;
    double m_dOuterRadiusSquared = 0.0;
    const TAVFile* m_pRadiusFile = nullptr;
    TPMBox3D m_ModelBox;
    bool m_bWritingEdits = false;
    bool m_bGateEntered = false;
    TPMVec3D m_vGuideCentre{0.0, 0.0, 0.0};
    double m_dGuideRadius = 0.0;
};
