// The hole-position page "CutPosition" of a drilling process: the X and Y of the chosen hole,
// typed or dragged in the top view within the machine's work area, holes added and deleted, and
// a circle-and-cross marker of every hole in the view.
#pragma once

#include "app/panels/CPanelDetail.h"

#include "app/panels/WorkArea.h"

class CIConButton;
class QComboBox;
class QLabel;
class QLineEdit;

class CDetailPP14 : public CPanelDetail {
    Q_OBJECT
public:
    static constexpr int kDialogId = 333;
    enum ControlId {
        kIdX = 1397,
        kIdY = 1398,
        kIdXUnit = 1408,
        kIdYUnit = 1409,
        kIdAdd = 1406,
        kIdDelete = 1407,
        kIdHoles = 1405,
    };
    static constexpr double kLimitSlackMm = 0.005;
    static constexpr std::uint32_t kCurrentColour = 0xFF0000;
    static constexpr std::uint32_t kOtherColour = 0xFFB0FF;
    static constexpr std::int32_t kPickMode = 3;
    static constexpr int kPickedHole = 8;

    explicit CDetailPP14(CPanelSet* owner, QWidget* parent = nullptr);

    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnApply() override;
    bool OnKillActive() override;
    void UpdateUnitLabels() override;
    void OnViewLButtonDown(const TPMVec3D& point, const QPoint& window) override;
    void OnViewLButtonUp(const TPMVec3D& point, const QPoint& window) override;
    void OnViewMouseMove(const TPMVec3D& point, const QPoint& window) override;

    /// The colours (0xRRGGBB) the markers were drawn in last (hole centres, the current hole
    /// last).
    [[nodiscard]] const std::vector<std::uint32_t>& MarkerColours() const { return m_markerColours; }
    [[nodiscard]] const panels::WorkArea& Limits() const { return m_limits; }

protected:
    bool LoadFromProcess() override;
    void WriteToProcess(TAVProcess* process) override { store(process); }

private:
    void fillList();
    void store(TAVProcess* process);
    void RefreshModified() override;
    void onEditChanged(bool x);
    void onEditFocusLost(bool x);
    void onHoleChosen(int index);
    void onAdd();
    void onDelete();
    void drawMarkers(bool hide);
    bool hitTest();
    void dragStep();
    void refreshTreeLabels(TAVProcess* process);

    QLineEdit* m_pX;
    QLineEdit* m_pY;
    std::array<QLabel*, 2> m_unitLabels{};
    CIConButton* m_pAdd;
    CIConButton* m_pDelete;
    QComboBox* m_pHoles;
    double m_dPosX = 0.0;
    double m_dPosY = 0.0;
    panels::WorkArea m_limits;
    int m_nLastSelection = 0;
    bool m_bSuppressRangeMessages = false;
    bool m_bInKillFocusCheck = false;
    bool m_bRangeErrorPending = false;
    std::vector<TPMVec3D> m_markerCentres;
    std::vector<std::uint32_t> m_markerColours;
};
