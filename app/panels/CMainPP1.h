// The first workflow step, "size and orientation of the model": opening a model, its finished
// size along X, Y and Z as lengths or as percentages of the loaded size (with or without keeping
// the proportions), which of six faces points up and the turn about Z. Sizes are checked against
// the machine's work area and, with a rotary unit, the diameter it holds; a change deletes the
// tool paths only after the user agrees.
#pragma once

#include "app/panels/CPanelPage.h"

#include "math/TPMTrsf.h"
#include "math/TPMVec3D.h"

#include <QString>

#include <array>
#include <functional>

class CStaticTransparent;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class TAVFile;
class TAVMillingEnv;

class CMainPP1 : public CPanelPage {
    Q_OBJECT
public:
    enum ControlId {
        kIdOpen = 1008,
        kIdSizeX = 1010,
        kIdSizeY = 1011,
        kIdSizeZ = 1189,
        kIdKeepRatio = 1013,
        kIdScaleMode = 1014,
        kIdFullScale = 1015,
        kIdHelp = 1029,
        kIdPictureSize = 1180,
        kIdPictureFace = 1024,
        kIdRotation = 1022,
        kIdHint = 1023,
    };
    static constexpr std::array<int, 3> kUnitLabelIds{1181, 1182, 1183};
    static constexpr std::array<int, 3> kSizeIds{kIdSizeX, kIdSizeY, kIdSizeZ};
    /// The face radios by face index.
    static constexpr std::array<int, 6> kFaceIds{1016, 1017, 1020, 1019, 1021, 1018};
    /// The controls that need a model.
    static constexpr std::array<int, 26> kModelControlIds{1185, 1186, 1187, 1188, 1010, 1011, 1189, 1181, 1182,
                                                          1183, 1013, 1014, 1015, 1190, 1191, 1016, 1019, 1018,
                                                          1017, 1020, 1021, 1192, 1023, 1193, 1022, 1194};
    /// The face radios act this long after the click.
    static constexpr int kFaceDelayMs = 100;
    /// Starts one-shot timer `id` of `ms`; the page's OnTimer(id) is to run when it fires.
    using TimerStarter = std::function<void(int id, int ms)>;

    explicit CMainPP1(QWidget* parent = nullptr);
    ~CMainPP1() override;

    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnKillActive() override;
    void UpdatePage(bool reset) override;
    void OnJobReset() override;
    /// Unit labels, hint and sizes again (settings or magazine changed).
    virtual void RefreshSizes();

    /// Timers go through `starter` (tests fire them themselves); null: Qt's single-shot timers.
    void SetTimerStarter(TimerStarter starter) { m_startTimer = std::move(starter); }
    /// Timer 1..6: the face of that number - 1; timer 10: the controls from the fields.
    void OnTimer(int id);

    void OnBnClickedOpen();
    void OnBnClickedFace(int face);
    void OnBnClickedKeepRatio();
    void OnBnClickedScaleMode();
    void OnBnClickedFullScale();
    void OnCbnSelchangeRotation();
    void OnEnKillFocusSize(int axis);

    void EnableModelControls();
    void SetUnitLabels(bool scaleMode);
    void SaveEditTexts();
    /// 1, 2 or 3 for the first of X, Y, Z whose text changed; 0 when none did.
    int FindChangedEdit();
    void ReadEditValues(double& x, double& y, double& z);
    /// The model axis (0..2 as loaded) shown along displayed axis `axis`.
    [[nodiscard]] int GetLoadedAxis(int axis) const;
    /// The transform of the scale ratios, the face and the turn.
    [[nodiscard]] TPMTrsf BuildTransform() const;

    void RefreshSizeEdits();
    void ApplyAxisValue(int axis, double value);
    void ApplyOrientation(int changedAxis);
    void RestoreOrientation();
    /// Whether values[axis] (mm, or percent in mode 1) fits; shows the range message once.
    bool ValidateSize(int axis, const double values[3], int mode);
    bool ValidateAll(const double values[3]);
    bool CheckWithinWorkArea();
    bool CommitSizeEdits();
    void SetTopFace(int face);
    /// After an accepted size change: a surface model made larger than its polygons allow is
    /// offered to be read again at the new size (once per scale), and a size that changed a
    /// lot is fitted into the view. `largestBeforeMm` is the largest extent before the change.
    void AfterSizeChange(double largestBeforeMm);

    [[nodiscard]] int Face() const { return m_nFace; }
    [[nodiscard]] int Rotation() const;

private:
    [[nodiscard]] TAVFile* job() const;
    [[nodiscard]] TAVMillingEnv* env() const;
    [[nodiscard]] QLineEdit* sizeEdit(int axis) const { return m_pSizes.at(static_cast<std::size_t>(axis)); }
    [[nodiscard]] bool scaleMode() const;
    [[nodiscard]] bool keepRatio() const;
    [[nodiscard]] double largestExtentMm() const;
    void warnIfTooSmallToShow();
    void setFace(int face);
    void focusEdit(int axis);
    void restoreEdit(int axis);
    void updateHint();
    void applyRotationChoice(int rotation);
    /// Writes the face and rotation controls from the environment.
    void loadChoices();

    std::array<QLineEdit*, 3> m_pSizes{};
    std::array<QRadioButton*, 6> m_pFaces{};
    QCheckBox* m_pKeepRatio;
    QCheckBox* m_pScaleMode;
    QComboBox* m_pRotation;
    QLabel* m_pHint;
    CStaticTransparent* m_pPictureSize;
    CStaticTransparent* m_pPictureFace;
    int m_nFace = 0;
    int m_nSavedFace = 0;
    int m_nSavedRotation = 0;
    std::array<QString, 3> m_savedTexts;
    bool m_bKillFocusGuard = false;
    bool m_bRangeMessage = false;
    /// The largest scale (times the loaded size) at which the user kept the loaded polygons.
    double m_dKeptPolygonsScale = 1.0;
    TimerStarter m_startTimer;
};
