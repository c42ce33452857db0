// The third workflow step, "create the cutting data": the stock material, the stock size (a
// block by X, Y and Z, or a cylinder on the rotary axis by length and diameter) checked against
// the smallest stock that holds the model and the largest the machine takes, where the model sits
// in the stock's height, the path state, and the button that calculates every tool path.
#pragma once

#include "app/panels/CPanelPage.h"
#include "app/document/CMachineConfig.h"
#include "app/document/CMillingChoice.h"

#include "math/TPMBox3D.h"
#include "math/TPMVec3D.h"

#include <QRect>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class CTAVdbMaterial;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TAVFile;
class TAVWorkModel;

class CMainPP3 : public CPanelPage {
    Q_OBJECT
public:
    enum ControlId {
        kIdMaterial = 1212,
        kIdLabelX = 1323,
        kIdSizeX = 1010,
        kIdUnitX = 1181,
        kIdHintX = 1184,
        kIdLabelY = 1324,
        kIdSizeY = 1011,
        kIdUnitY = 1182,
        kIdHintY = 1185,
        kIdLabelZ = 1325,
        kIdSizeZ = 1189,
        kIdUnitZ = 1183,
        kIdHintZ = 1186,
        kIdHelp = 1029,
        kIdGetSize = 1041,
        kIdCreate = 1042,
        kIdEdit = 1043,
        kIdPathPicture = 1237,
        kIdPathText = 1238,
        kIdPlacementLabel = 1394,
        kIdPlacement = 1040,
    };
    /// The size edits and their unit labels by axis.
    static constexpr std::array<int, 3> kSizeIds{kIdSizeX, kIdSizeY, kIdSizeZ};
    static constexpr std::array<int, 3> kUnitLabelIds{kIdUnitX, kIdUnitY, kIdUnitZ};
    /// Path states: no path, some paths, every output process has its path.
    enum PathState : int { kPathNone = 0, kPathSome = 1, kPathAll = 2 };
    /// The registry values under "\Settings\Value" of the application key.
    static constexpr const char* kLastMaterialValue = "cutting_material";
    static constexpr const char* kRureziionValue = "path_rureziion_L1";

    explicit CMainPP3(QWidget* parent = nullptr);
    ~CMainPP3() override;

    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnKillActive() override;
    /// A new or reloaded job: with `reset` only the notice-only flag, else the page reads the job.
    void UpdatePage(bool reset) override;
    void OnCuttingDBChanged() override;
    /// The model was replaced: the stock's sizes and the fields are cleared (the first reset
    /// after a snapshot restore only re-arms).
    void OnJobReset() override;
    /// The job is being committed (saved or left): the model offset seen at activation goes into
    /// the job, and a stock with an empty field becomes invalid.
    virtual void StoreModelOffset();

    // ---- Page object ----
    /// Picture and text of `state` (0, 1, 2) and the reachable step (3, or 5 for state 2).
    void ShowPathStatus(int state);
    /// 0 without output processes or with none calculated, 1 some, 2 all.
    int GetPathState();
    /// Enables or disables Create and Edit; enabling clears every tool path.
    void EnableCreate(bool on);
    void SaveFieldSnapshot();
    void RestoreFieldSnapshot();
    /// 0 material, 1 X, 2 Y, 3 Z (when shown): the first field that differs from the snapshot;
    /// -1 when none.
    int FindChangedField();
    void LoadFromJob();
    void OnBnClickedEdit();
    void OnBnClickedHelp();
    /// "サイズ計測...": the machine measures the mounted stock, which then takes the measured size.
    void OnBnClickedGetSize();

    // ---- Activation and leaving ----
    void RememberJobState();
    bool AreSizesWithinLimits();
    /// Checks and stores the three fields; false keeps the page.
    bool CommitFields();
    bool AcceptEmptyField(int id);
    /// With the message: the stock-too-small box (true when it was not answered with OK); then
    /// the snapshot back and the focus on field `id` (none for -1); false.
    bool RefocusField(int id, bool withMessage);

    // ---- Size fields ----
    /// Whether v[axis] fits the machine's largest stock (floored to the display precision).
    bool CheckMaxSize(int axis, const TPMVec3D& v, bool showMessage);
    /// Whether `text` reaches the stock's smallest size along `axis`; rewrites the field.
    bool CheckMinSize(int axis, const QString& text);
    int ShowStockTooSmall();
    /// False when the field was empty (then handled) or without a stock.
    bool HandleEmptiedField(int axis, const QString& text);
    void OnEnKillfocusSizeX() { commitField(0); }
    void OnEnKillfocusSizeY() { commitField(1); }
    void OnEnKillfocusSizeZ() { commitField(2); }
    void InvalidateEmptyStock();
    void RefreshSizeFields();
    void SetUnitLabels();

    // ---- Required stock ----
    /// The union of every process's frame box and the largest left margin; false without
    /// processes.
    bool GetProcessFrameBox(TPMBox3D& box, double& maxLeftMargin);
    /// The smallest stock (mm) that holds the model and the frames on the configured machine.
    TPMVec3D GetRequiredStockSize();
    void SetUpStockShape();
    bool IsStockAtLeastMinimum(bool block);
    bool IsSizeAtLeastMinimum(bool block, const TPMVec3D& values);
    /// False (after message 43033) when the smallest stock exceeds the machine's largest.
    bool CheckStockFitsMachine();

    // ---- Material and placement ----
    void FillMaterialCombo();
    int MaterialToComboIndex(int count, const std::vector<CTAVdbMaterial>& list, int index);
    int GetMinToolLevel();
    void OnCbnSelchangeMaterial();
    void ReloadConditions();
    void OnCbnSelchangePlacement();

    // ---- Creating the cutting data ----
    void OnBnClickedCreate() { (void)CreateCuttingData(); }
    /// Calculates every missing tool path; true when every output process has its path.
    bool CreateCuttingData();
    /// The rureziion tolerance of the job from the registry; false only without a job.
    bool LoadPathRureziion();
    void SaveLastMaterial();

    /// The step the last path-status update granted (3 or 5).
    [[nodiscard]] int ReachableStep() const { return m_nReachableStep; }
    [[nodiscard]] bool IsEntered(int axis) const { return m_bEntered.at(static_cast<std::size_t>(axis)); }
    [[nodiscard]] bool IsCylinder() const { return m_CurChoice.work_shape == 0; }

private:
    void commitField(int axis);
    void focusField(int id);
    [[nodiscard]] QLineEdit* sizeEdit(int axis) const;
    /// The size field of `axis` in mm: the stock's own size while the field shows just that
    /// (inch display cannot hold a size in mm exactly), else what it holds, read as
    /// `GetEditLength` reads it.
    [[nodiscard]] double sizeFieldMm(int axis, bool toUnitPlaces);
    [[nodiscard]] TAVFile* job() const;
    [[nodiscard]] TAVWorkModel* stock() const;
    [[nodiscard]] bool isBlock() const { return !IsCylinder(); }
    [[nodiscard]] int askClearPaths();
    /// The path question of a combo change; false (selection restored) when refused.
    bool confirmComboChange();
    void showZRow(bool show);
    void setYLabel(bool cylinder);
    void redraw();
    /// Runs display-list work with the view's context current.
    void rebuildStockDisplay(bool second);
    void proposeJewelleryStock();
    /// While the stock the model needs does not fit the jewellery machine's clamp: the question
    /// whether to choose the clamp and the model's origin again, and the clamp dialog on Yes.
    void offerClampAgain();
    void setFieldAndCommit(int axis, double mm);

    struct Snapshot {
        int material = -1;
        std::array<QString, 3> texts;
        TPMVec3D size{0.0, 0.0, 0.0};
    };

    QComboBox* m_pMaterial;
    QComboBox* m_pPlacement;
    QLabel* m_pPlacementLabel;
    QLabel* m_pLabelY;
    QPushButton* m_pCreate;
    QPushButton* m_pEdit;
    QPushButton* m_pGetSize;
    QLabel* m_pPathPicture;
    QLabel* m_pPathText;
    std::array<QLineEdit*, 3> m_pSizes{};
    std::array<QWidget*, 4> m_zRow{};

    bool m_bActivating = false;
    bool m_bNoticeOnly = false;
    CMachineConfig m_PrevMachine;
    CMachineConfig m_CurMachine;
    TPMVec3D m_vPrevOffset{0.0, 0.0, 0.0};
    TPMVec3D m_vCurOffset{0.0, 0.0, 0.0};
    CMillingChoice m_PrevChoice;
    CMillingChoice m_CurChoice;
    bool m_bRebuildStock = false;
    QRect m_YLabelRect;
    std::array<bool, 3> m_bEntered{false, false, false};
    bool m_bRangeMessage = false;
    bool m_bFieldCommit = false;
    int m_nReachableStep = 3;
    bool m_bResetArmed = true;
    bool m_bClampOfferPending = false;
    Snapshot m_Snapshot;
    std::vector<int> m_PositionMap;
    int m_nUsedPositions = 0;
};
