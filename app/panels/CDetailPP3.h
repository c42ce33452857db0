// The cutting-range page "CutPart" of a 3-axis process: the whole area or a list of rectangular
// regions, each typed into four fields or dragged in the top view by a corner, an edge or its
// inside. Regions are added, deleted and chosen with two buttons and a list, and shown as
// outlines in the view.
#pragma once

#include "app/panels/CPanelDetail.h"

#include <array>

class CIConButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

class CDetailPP3 : public CPanelDetail {
    Q_OBJECT
public:
    static constexpr int kDialogId = 110;
    enum ControlId {
        kIdWhole = 1071,
        kIdPart = 1072,
        kIdMinX = 1140,
        kIdMinY = 1141,
        kIdMaxX = 1077,
        kIdMaxY = 1079,
        kIdMinXUnit = 1074,
        kIdMinYUnit = 1076,
        kIdMaxXUnit = 1078,
        kIdMaxYUnit = 1080,
        kIdAdd = 1388,
        kIdDelete = 1387,
        kIdRegions = 1040,
    };
    /// Drag handles: the four corners from the lower left anticlockwise, the right, left, top and
    /// bottom edges, and the whole region.
    enum Handle : int {
        kLowerLeft = 0,
        kLowerRight = 1,
        kUpperRight = 2,
        kUpperLeft = 3,
        kRightEdge = 4,
        kLeftEdge = 5,
        kTopEdge = 6,
        kBottomEdge = 7,
        kInside = 8,
    };
    static constexpr double kMinimumSizeMm = 0.1;
    static constexpr double kFrameSlackMm = 0.005;
    static constexpr std::uint32_t kCurrentColour = 0xFF0000;
    static constexpr std::uint32_t kOtherColour = 0xFFB0FF;
    static constexpr double kOutlineWidth = 2.0;
    static constexpr std::int32_t kPickMode = 3;

    /// One outline as drawn: its points and colour (0xRRGGBB).
    struct Outline {
        std::vector<TPMVec3D> points;
        std::uint32_t colour = 0;
    };

    explicit CDetailPP3(CPanelSet* owner, QWidget* parent = nullptr);

    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnApply() override;
    bool OnKillActive() override;
    void UpdateUnitLabels() override;
    void OnViewLButtonDown(const TPMVec3D& point, const QPoint& window) override;
    void OnViewLButtonUp(const TPMVec3D& point, const QPoint& window) override;
    void OnViewMouseMove(const TPMVec3D& point, const QPoint& window) override;

    /// Redraws the outlines (only removes them with `erase`).
    void DrawRegions(bool erase);
    /// The cursor of the view's mouse mode, else `kind`.
    void RestoreViewCursor(int kind);
    /// The outlines drawn last, in drawing order.
    [[nodiscard]] const std::vector<Outline>& Outlines() const { return m_Outlines; }

protected:
    bool LoadFromProcess() override;
    void WriteToProcess(TAVProcess* process) override { saveRangeToProcess(process); }

private:
    [[nodiscard]] TAVProcess* itemProcess() const { return LeavingProcess(); }
    void updateControls();
    void fillRegionList();
    bool selectRegion(int index);
    /// Redraws the process's range and depth items in the tree.
    void refreshRegionItems(TAVProcess* process);
    void RefreshModified() override;
    void saveRangeToProcess(TAVProcess* process);
    void onFieldChanged(std::size_t field);
    void onFieldFocusLost(std::size_t field);
    void onWhole();
    void onPart();
    void onRegionChosen(int index);
    void onAdd();
    void onDelete();
    bool readFieldRectangle();
    bool hitTestHandle();
    void dragHandle();
    void writeFields();

    std::array<QLineEdit*, 4> m_fields{};
    std::array<QLabel*, 4> m_unitLabels{};
    QRadioButton* m_pWhole;
    QRadioButton* m_pPart;
    CIConButton* m_pAdd;
    CIConButton* m_pDelete;
    QComboBox* m_pRegions;
    bool m_bSuppressRangeMessages = false;
    bool m_bInKillFocusCheck = false;
    bool m_bRangeErrorPending = false;
    /// Min X, min Y, max X, max Y of the current region as shown, and as read from the fields.
    std::array<double, 4> m_rect{};
    std::array<double, 4> m_fieldRect{};
    int m_nRangeMode = 0;
    int m_nLastSelection = 0;
    std::vector<Outline> m_Outlines;
};
