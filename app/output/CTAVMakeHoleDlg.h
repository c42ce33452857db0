// The pin-hole drilling job's parameters: pin diameter and undersize, depth, number and position
// of the holes, tool, material and cutting direction, with the holes previewed over the stock.
// The holes are placed in the band between the frames of the job's processes and the stock edge.
#pragma once

#include "app/output/CTAVCutFaceDlg1.h"

#include <QDialog>

#include <string>
#include <vector>

class CCarvonaDoc;
class CStaticTransparent;
class CTAVHoleView;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSlider;

class CTAVMakeHoleDlg : public QDialog {
    Q_OBJECT
public:
    enum ControlId {
        kIdPin = 1319,
        kIdSlider = 1302,
        kIdHoleCount = 1043,
        kIdOut = 1305,
        kIdIn = 1306,
        kIdDepth = 1140,
        kIdTool = 1213,
        kIdMaterial = 1041,
        kIdDirection = 1308,
        kIdPreview = 1345,
        kIdPinPicture = 1391,
        kIdAdjustPicture = 1303,
        kIdPositionPicture = 1304,
        kIdDepthPicture = 1312,
    };
    static constexpr int kDrill = 4;

    explicit CTAVMakeHoleDlg(CCarvonaDoc* document, QWidget* parent = nullptr);
    ~CTAVMakeHoleDlg() override;
    CTAVMakeHoleDlg(const CTAVMakeHoleDlg&) = delete;
    CTAVMakeHoleDlg& operator=(const CTAVMakeHoleDlg&) = delete;

    /// False (the dialog cancelled) without a usable tool, a condition database or processes.
    bool OnInitDialog();
    int DoModal();
    /// OK: values collected and checked, then stored.
    void accept() override;

    /// Places the holes from the stock and the frames; false (after 42963) without processes.
    bool PlaceHoles();
    /// hx, hy and the largest hole for a stock of `wx` × `wy`, holes of diameter `d` and frames
    /// from `frameMinY` to `frameMaxY`; the frame's top edge counts when the bottom margin is the
    /// smaller one.
    struct Placement {
        double hx = 0.0, hy = 0.0, maxHole = 0.0;
    };
    [[nodiscard]] static Placement Place(double wx, double wy, int holes, double d, bool bottomSmaller,
                                         double frameMinY, double frameMaxY);
    void MoveHolesOut();
    void MoveHolesIn();
    /// The hole diameter: pin diameter plus adjustment.
    [[nodiscard]] double HoleDiameter() const { return m_dPinDia + m_dAdjust; }

    std::string m_strMaterialKey, m_strToolKey;
    CTAVdbCondition::ConditionValue m_condition;
    bool m_bOuterLimit = false, m_bInnerLimit = false;
    int m_nDirection = 0;
    int m_nHoleCount = 2;
    int m_nAdjustIndex = 0;
    int m_nHoleCountIndex = 0;
    double m_dPinDia = -1.0;
    double m_dAdjust = -0.1;
    double m_dDepth = 0.0;
    double m_dSavedOffset = 0.0;
    double m_dMaxHole = 0.0;
    double m_dOffsetX = 0.0, m_dOffsetY = 0.0;
    double m_dStockWidth = 0.0, m_dStockDepth = 0.0;
    std::vector<double> m_adjustValues;

    QLineEdit* m_pPin;
    QSlider* m_pSlider;
    QComboBox* m_pHoleCount;
    QPushButton* m_pOut;
    QPushButton* m_pIn;
    QLineEdit* m_pDepth;
    QComboBox* m_pTool;
    QComboBox* m_pMaterial;
    QComboBox* m_pDirection;
    CTAVHoleView* m_pPreview;
    QuickToolChoice m_choice;

private:
    void readRegistry();
    void writeRegistry() const;
    /// hx one step up, or to `limit` (the outer limit flag set, the offset saved) past it.
    void stepTowardsOuterLimit(double limit, double step);
    void setIcons();
    void enableForTool();
    void onToolChanged();
    void onPinEdited();
    void onSlider(int position);
    bool collect(bool forOk);
    bool validatePlacement();
    bool validateFields();
    void updatePreview();
    [[nodiscard]] double editMm(const QLineEdit* edit) const;
    [[nodiscard]] bool isDrill() const { return m_choice.m_tool.m_nType == kDrill; }

    CCarvonaDoc* m_pDocument;
    std::vector<QWidget*> m_pinControls;
    std::vector<CStaticTransparent*> m_pictures;
};
