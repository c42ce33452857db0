// The depth page "CutHight": the whole depth or the start and end heights of the current region
// (or hole), previewed in the front view (around the rotation axis for rotary processes) where
// the two height markers are dragged, copied to every region or hole on request, and refused
// when an inclined rotary frame would reach into a clamp.
#pragma once

#include "app/panels/CPanelDetail.h"

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CDetailPP4 : public CPanelDetail {
    Q_OBJECT
public:
    static constexpr int kDialogId = 111;
    enum ControlId {
        kIdWhole = 1071,
        kIdPart = 1072,
        kIdStart = 1077,
        kIdEnd = 1075,
        kIdStartUnit = 1074,
        kIdEndUnit = 1076,
        kIdApplyToAll = 1393,
    };
    static constexpr std::uint32_t kMarkerColour = 0xFF0000;
    static constexpr std::uint32_t kSideColour = 0xFFB0FF;
    static constexpr double kPreviewWidth = 2.5;

    /// One preview line as drawn: its points and colour (0xRRGGBB).
    struct PreviewLine {
        std::vector<TPMVec3D> points;
        std::uint32_t colour = 0;
    };

    explicit CDetailPP4(CPanelSet* owner, QWidget* parent = nullptr);

    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnApply() override;
    bool OnKillActive() override;
    void UpdateUnitLabels() override;
    void OnViewLButtonDown(const TPMVec3D& point, const QPoint& window) override;
    void OnViewLButtonUp(const TPMVec3D& point, const QPoint& window) override;
    void OnViewMouseMove(const TPMVec3D& point, const QPoint& window) override;

    /// 1: the clamp check refused the heights (after its message); 0 otherwise.
    int CheckClampCollision();
    /// The preview lines drawn last.
    [[nodiscard]] const std::vector<PreviewLine>& Preview() const { return m_preview; }

protected:
    bool LoadFromProcess() override;

private:
    [[nodiscard]] bool isRotary() const { return m_nRotaryMode == 1; }
    void updateApplyAllButton();
    void saveDepthToProcess(TAVProcess* process);
    void RefreshModified() override;
    void WriteToProcess(TAVProcess* process) override { saveDepthToProcess(process); }
    /// Yes to the leave question writes only when the clamps leave room.
    bool CheckBeforeWrite(TAVProcess* process) override;
    bool validateStart();
    bool validateEnd();
    /// Puts the stored height back into field `id`, shows the range message and keeps the focus
    /// there; false.
    bool refuseHeight(int id, const double& stored, QLineEdit* edit, int kind, double value);
    void resetItemToWholeDepth();
    [[nodiscard]] double slopeDepth() const;
    void frameXRange(double left, double right, double slopeDeg, double& low, double& high) const;
    void onWhole();
    void onPart();
    void onApplyToAll();
    void onChanged(bool start);
    void onFocusLost(bool start);
    bool readHeightFields();
    void updatePreviewRange();
    void redrawPreview();
    void drawFlatPreview(bool erase);
    void drawRotaryPreview(bool erase);
    void removePreview(std::array<int, 4>& ids);
    void clearPreview();
    bool hitTestHeightMarker();
    void dragHeightMarker();
    void refreshApplyAllEnable();

    QRadioButton* m_pWhole;
    QRadioButton* m_pPart;
    QLineEdit* m_pStart;
    QLineEdit* m_pEnd;
    std::array<QLabel*, 2> m_unitLabels{};
    QPushButton* m_pApplyToAll;
    int m_nRotaryMode = 0;
    double m_dStartHeight = 0.0;
    double m_dEndHeight = 0.0;
    double m_dFieldStart = 0.0;
    double m_dFieldEnd = 0.0;
    double m_dDragRadius = 0.0;
    double m_dOuterRadius = 0.0;
    double m_dWorkRadius = 0.0;
    double m_dWholeRadius = 0.0;
    double m_dArcStart = 0.0;
    double m_dArcEnd = 0.0;
    double m_dPreviewLeft = 0.0;
    double m_dPreviewRight = 0.0;
    std::array<int, 4> m_flatIds{-1, -1, -1, -1};
    std::array<int, 4> m_rotaryIds{-1, -1, -1, -1};
    std::vector<PreviewLine> m_preview;
};
