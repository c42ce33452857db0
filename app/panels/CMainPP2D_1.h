// The "Support" sub-panel of step 2: the width and thickness of the support bars that tie the
// model to the stock, typed or stepped, and each bar's position and length dragged in the view.
// Five buttons turn the view; Apply stores the sizes, leaving asks about what was not applied.
#pragma once

#include "app/panels/CPanelPage.h"

#include <QAbstractSpinBox>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class TAVFile;
class TAVSupport;

/// The arrows beside an edit: each step is reported as a delta, the edit keeps the value.
class CSpinArrows : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit CSpinArrows(QWidget* parent = nullptr);
    void stepBy(int steps) override;

Q_SIGNALS:
    void delta(int steps);

protected:
    [[nodiscard]] StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }
};

class CMainPP2D_1 : public CPanelPage {
    Q_OBJECT
public:
    enum ControlId {
        kIdWidth = 1208,
        kIdWidthSpin = 1218,
        kIdThickness = 1140,
        kIdThicknessSpin = 1220,
        kIdWidthUnit = 1074,
        kIdThicknessUnit = 1075,
        kIdTop = 1209,
        kIdFront = 1210,
        kIdBack = 1212,
        kIdRight = 1213,
        kIdLeft = 1214,
        kIdApply = 1219,
        kIdClose = 1060,
    };
    static constexpr double kMinSizeMm = 0.1;
    static constexpr double kSpinStepMm = 0.5;
    static constexpr std::int32_t kPickMode = 1;

    explicit CMainPP2D_1(QWidget* parent = nullptr);

    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnKillActive() override;
    bool OnApply() override;
    void UpdateUnitLabels() override;
    void OnViewLButtonDown(const TPMVec3D& point, const QPoint& window) override;
    void OnViewLButtonUp(const TPMVec3D& point, const QPoint& window) override;
    void OnViewMouseMove(const TPMVec3D& point, const QPoint& window) override;

    /// The largest width and thickness the stock allows (mm).
    [[nodiscard]] double WidthLimit() const { return 2.0 * m_dHalfWidthLimit; }
    /// The drag code of the view's preset (top 0, front 6, right 5, back 7, left 4), -1 when the
    /// preset allows no dragging.
    [[nodiscard]] int ViewCode() const;

private:
    void onSizeChanged(bool width);
    void onSpin(bool width, int steps);
    bool checkSize(bool width, bool focus);
    bool hitTest();
    void loadEdits();
    [[nodiscard]] TAVFile* job() const;
    [[nodiscard]] bool isModified();

    QLineEdit* m_pWidth;
    QLineEdit* m_pThickness;
    CSpinArrows* m_pWidthSpin;
    CSpinArrows* m_pThicknessSpin;
    std::array<QLabel*, 2> m_unitLabels{};
    std::array<QPushButton*, 5> m_viewButtons{};
    QPushButton* m_pApply;
    TAVSupport* m_pSupport = nullptr;
    double m_dWidth = kMinSizeMm;
    double m_dThickness = kMinSizeMm;
    TPMVec3D m_vDragStart{0.0, 0.0, 0.0};
    TPMVec3D m_vDragEnd{0.0, 0.0, 0.0};
    int m_nViewChoice = 0;
    std::array<double, 3> m_maxWork{};
    double m_dHalfWidthLimit = 0.0;
    double m_dThicknessLimit = 0.0;
    bool m_bGateEntered = false;
};
