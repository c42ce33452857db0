// The parameter record at the head of every tool path: which calculation made it, where it is
// placed, the tool and its codes, feeds, spindle, coolant, tolerances, pitches, start point and
// bounding box. The link-file records of the path strategies derive from it.
#pragma once

#include <cstdint>
#include <string>

#include "math/PmToolTaper.h"
#include "math/TPMBox3D.h"
#include "math/TPMTool.h"
#include "math/TPMTrsf.h"
#include "math/TPMVec3D.h"

/// Path parameters. A plain value type: copies take every field, the transform and the tool.
/// Feeds are in the unit named by the unit feed, lengths in the job's length unit.
class TPMPathInfo {
public:
    /// Longest edit-mode comment kept, in bytes.
    static constexpr std::size_t kMaxEditModeComment = 1023;

    TPMPathInfo();
    TPMPathInfo(const TPMPathInfo&) = default;
    TPMPathInfo& operator=(const TPMPathInfo&) = default;
    ~TPMPathInfo();

    void SetCLVer(const int& ver) { clVer_ = ver; }
    int GetCLVer() const { return clVer_; }
    /// Kind of calculation that made the path; 2 marks a 4-axis path.
    void SetTAVCuttingType(const int& type) { cuttingType_ = type; }
    int GetTAVCuttingType() const { return cuttingType_; }
    /// Rotary-axis angle of an indexed cut (-1 when none).
    void SetTAVIndexCuttingAngle(const double& angle) { indexCuttingAngle_ = angle; }
    double GetTAVIndexCuttingAngle() const { return indexCuttingAngle_; }
    /// Where the CL points lie on the tool; non-zero means the bottom of the tool.
    void SetPathPos(const int& pos) { pathPos_ = pos; }
    int GetPathPos() const { return pathPos_; }
    /// Edit state: a version and a comment; comments longer than 1023 bytes are cut.
    void SetEditMode(const int& ver, const char* comment);
    int GetEditModeVer() const { return editModeVer_; }
    const char* GetEditModeComment() const { return editModeComment_.c_str(); }
    void SetTrsfMatrix(const TPMTrsf& trsf) { trsf_ = trsf; }
    /// The transform from its 12 values in the order of the CL file.
    void SetTrsfMatrix(const double matrix[12]) { trsf_.SetYCLMatrix(matrix); }
    const TPMTrsf& GetTrsfMatrix() const { return trsf_; }
    TPMTrsf& GetTrsfMatrix() { return trsf_; }
    void SetProfileMode(const int& mode) { profileMode_ = mode; }
    int GetProfileMode() const { return profileMode_; }
    void SetCLInfoKey(const int& key) { clInfoKey_ = key; }
    int GetCLInfoKey() const { return clInfoKey_; }
    void SetCoolKind(const int& kind) { coolKind_ = kind; }
    int GetCoolKind() const { return coolKind_; }
    /// Start (and home) point of the path.
    void SetFromPoint(const TPMVec3D& p) { fromPoint_ = p; }
    void SetFromPoint(const double& x, const double& y, const double& z) { fromPoint_.Set(x, y, z); }
    const TPMVec3D& GetFromPoint() const { return fromPoint_; }
    /// Tool number, length offset number, diameter offset number and a fourth code.
    void SetCode(const int& code1, const int& code2, const int& code3, const int& code4);
    void GetToolCode(int& code1, int& code2, int& code3, int& code4) const;
    void SetDirRot(const int& dir) { toolRotDir_ = dir; }
    int GetToolRotDir() const { return toolRotDir_; }
    void SetGCode(const int& code) { gCode_ = code; }
    int GetGCode() const { return gCode_; }
    /// Spindle speed (-1 when not set).
    void SetSpindle(const int& speed) { mainSpindle_ = speed; }
    int GetMainSpindle() const { return mainSpindle_; }
    void SetFeed(const float& feed, const int& unit)
    {
        mainFeed_ = feed;
        unitFeed_ = unit;
    }
    void GetMainFeed(float& feed, int& unit) const
    {
        feed = mainFeed_;
        unit = unitFeed_;
    }
    int GetUnitFeed() const { return unitFeed_; }
    void SetAppFeed(const float& feed) { appFeed_ = feed; }
    double GetAppFeed() const { return appFeed_; }
    /// Rapid-traverse feed, used for moves without a feed of their own.
    void SetFastFeed(const float& feed) { fastFeed_ = feed; }
    float GetFastFeed() const { return fastFeed_; }
    void SetToolDia(const double& dia) { toolDia_ = dia; }
    double GetToolDia() const { return toolDia_; }
    void SetToolConerR(const double& rad) { toolCornerR_ = rad; }
    double GetToolConerR() const { return toolCornerR_; }
    /// Stock left on the part.
    void SetMgn(const double& margin) { margin_ = margin; }
    double GetMgn() const { return margin_; }
    void SetThick(const double& thick) { thick_ = thick; }
    double GetThick() const { return thick_; }
    /// Calculation tolerance.
    void SetTol(const double& tol) { tol_ = tol; }
    double GetTol() const { return tol_; }
    /// Safe height for links.
    void SetClearanceZ(const double& z) { clearanceZ_ = z; }
    double GetClearanceZ() const { return clearanceZ_; }
    void SetXYPitch(const double& pitch) { xyPitch_ = pitch; }
    double GetXYPitch() const { return xyPitch_; }
    void SetZPitch(const double& pitch) { zPitch_ = pitch; }
    double GetZPitch() const { return zPitch_; }
    void SetDwellTime(const double& time) { dwellTime_ = time; }
    /// Bounding box of the path's points.
    const TPMBox3D& GetMinMax() const { return minMax_; }
    TPMVec3D GetMin() const { return minMax_.GetMin(); }
    TPMVec3D GetMax() const { return minMax_.GetMax(); }

    /// Gives the tool a tapered tip from two diameters and a half angle in degrees
    /// (`valueIsAngle`) or a length; the tool diameter becomes the upper diameter, the corner
    /// radius 0.
    void SetToolTaper(const double& lowerDia, const double& upperDia, const double& value, const bool& valueIsAngle);
    /// Gives the tool the tapered tip of the record.
    void SetToolTaper(const PmToolTaper& taper);
    const PmToolTaper& GetToolTaper() const { return tool_.GetToolTaper(); }
    bool IsTipTaper() const { return tool_.GetToolTipType() == PmToolType::Taper; }
    /// The cutter: the embedded tool when it is tapered, otherwise a tool made from the tool
    /// diameter and corner radius.
    TPMTool GetPmTool() const;

    /// Back to the defaults, except the cutting type, edit-mode comment, transform, fast feed,
    /// tolerance, clearance Z and dwell time, which keep their values.
    void Initialize();
    void Clear() { Initialize(); }
    /// `Clear`, then everything taken from the other record, the tool by a filtering copy.
    void CopyParam(const TPMPathInfo& other);

protected:
    void SetMinMax(const TPMBox3D& box) { minMax_ = box; }

private:
    std::int32_t clVer_ = -1;
    std::int32_t cuttingType_ = 1;
    double indexCuttingAngle_ = -1.0;
    std::int32_t pathPos_ = 0;
    std::int32_t editModeVer_ = -1;
    std::string editModeComment_ = "UnDef";
    TPMTrsf trsf_;
    std::int32_t profileMode_ = -1;
    std::int32_t clInfoKey_ = -1;
    std::int32_t coolKind_ = -1;
    TPMVec3D fromPoint_;
    std::int32_t toolCode_[4] = {-1, -1, -1, -1};
    std::int32_t toolRotDir_ = 0;
    std::int32_t gCode_ = -1;
    std::int32_t mainSpindle_ = -1;
    float mainFeed_ = 0.0f;
    float appFeed_ = 0.0f;
    std::int32_t unitFeed_ = 0;
    float fastFeed_ = 10000.0f;
    double toolDia_ = 0.0;
    double toolCornerR_ = 0.0;
    TPMTool tool_;
    double margin_ = 0.0;
    double thick_ = 0.0;
    double tol_ = 0.001;
    double clearanceZ_ = 0.0;
    double xyPitch_ = 0.0;
    double zPitch_ = 0.0;
    double dwellTime_ = 0.0;
    TPMBox3D minMax_;
};
