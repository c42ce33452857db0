// The measuring wizard: the machine measures the mounted stock. Step by step the user jogs the
// tool until it touches a face of the stock and clicks Next; the dialog reads the machine's
// position at each touch and at the end computes the stock's size, centre and right end.
#pragma once

#include "math/TPMVec3D.h"

#include <QDialog>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CCarvonaDoc;
class CVLRMachine;
class QLabel;
class QPushButton;

class CTAVWorkSenseDlg : public QDialog {
    Q_OBJECT
public:
    enum ControlId {
        kIdCancel = 2,
        kIdNext = 1240,
        kIdStepText = 1241,
        kIdInstruction = 1242,
        kIdPicture = 1243,
        kIdSlidePicture = 1244,
        kIdBack = 1245,
        kIdNote = 1377,
    };
    /// What is measured: a block on the rotary axis, a cylinder on the rotary axis, a block on
    /// the table.
    enum Mode : int { kRotaryBlock = 0, kRotaryCylinder = 1, kTable = 2 };
    /// The slide-in of each step's picture.
    static constexpr int kSlideMs = 300;

    CTAVWorkSenseDlg(CCarvonaDoc* document, QWidget* parent = nullptr);
    ~CTAVWorkSenseDlg() override;
    CTAVWorkSenseDlg(const CTAVWorkSenseDlg&) = delete;
    CTAVWorkSenseDlg& operator=(const CTAVWorkSenseDlg&) = delete;

    /// Switches the picture's slide-in on or off for every dialog (tests switch it off).
    static void SetAnimationEnabled(bool enabled);

    /// Connects to the machine and sets up the steps of the mode; false when the dialog ends at
    /// once (no machine and no menu extension, or no job).
    bool OnInitDialog();
    /// OnInitDialog, then the dialog through the application's modal runner.
    int DoModal();
    void OnBnClickedBtnNext();
    void OnBnClickedBtnBack();

    void GetSize(double& x, double& y, double& z) const { get(m_vec3Size, x, y, z); }
    void GetCenter(double& x, double& y, double& z) const { get(m_vec3Center, x, y, z); }
    void GetRight(double& x, double& y, double& z) const { get(m_vec3Right, x, y, z); }

    [[nodiscard]] int Step() const { return m_nStep; }
    [[nodiscard]] int StepCount() const { return static_cast<int>(m_Steps.size()); }
    [[nodiscard]] bool IsMeasured() const { return m_bMeasured; }

    int m_nMode = kTable;

private:
    struct StepInfo {
        int text = 0;
        int picture = 0;
    };
    static void get(const TPMVec3D& v, double& x, double& y, double& z)
    {
        x = v.x;
        y = v.y;
        z = v.z;
    }
    void showStep();
    void computeResults();
    [[nodiscard]] bool rotaryUnit() const;

    CCarvonaDoc* m_pDocument;
    std::unique_ptr<CVLRMachine> m_pMachine;
    std::vector<StepInfo> m_Steps;
    QString m_strFirstText;
    int m_nStep = 0;
    std::array<TPMVec3D, 6> m_MachinePos{};
    std::array<TPMVec3D, 6> m_UserPos{};
    double m_lfToolDiameter = 0.0;
    bool m_bOffline = false;
    TPMVec3D m_vec3Size{0.0, 0.0, 0.0};
    TPMVec3D m_vec3Center{0.0, 0.0, 0.0};
    TPMVec3D m_vec3Right{0.0, 0.0, 0.0};
    bool m_bMeasured = false;
    QLabel* m_pStepText;
    QLabel* m_pInstruction;
    QLabel* m_pPicture;
    QLabel* m_pSlidePicture;
    QLabel* m_pNote;
    QPushButton* m_pNext;
    QPushButton* m_pBack;
};
