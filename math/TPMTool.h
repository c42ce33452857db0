// A milling cutter as a solid of revolution about a vertical axis: a tip at the bottom, a stack
// of shank steps above the shank start height and a stack of holder steps above the tool
// length. Heights run upward from the lowest point of the tip, in the job's length unit.
#pragma once

#include <cstdint>
#include <vector>

#include "math/PmToolTaper.h"

/// Shape of a cutter's tip.
enum class PmToolType : std::int32_t {
    None = 0,         ///< no tip set
    Ball = 1,         ///< ball end: D = 2R
    CornerRadius = 2, ///< bull nose: R > 0 and D differs from 2R
    Taper = 3,        ///< tapered tip described by the taper record
    NoShape = 4,      ///< set by nothing here; treated as a tip without shape
    Flat = 5,         ///< flat end: R = 0
};

/// Tool geometry. A plain value type: copying copies both step lists element by element;
/// `Copy` is the filtering copy that drops degenerate steps.
class TPMTool {
public:
    /// No tip, all sizes 0, no steps.
    TPMTool() = default;
    /// As above, then `SetToolTip` (D, R).
    TPMTool(double tipDia, double cornerRad);
    TPMTool(const TPMTool&) = default;
    TPMTool& operator=(const TPMTool&) = default;
    ~TPMTool();

    /// Stores D and R. Negative sizes (below -1e-7, R tested first) leave the tip type and the
    /// tip-set flag as they were; otherwise the type follows from the sizes (flat when R < 1e-7,
    /// ball when |D - 2R| < 1e-7, else corner radius) and the tip is set.
    void SetToolTip(double tipDia, double cornerRad);
    /// A tapered tip from two radii and a half angle in degrees (`valueIsAngle`) or a length.
    /// D becomes twice the upper radius, R 0.
    void SetToolTipTaper(double lowerRad, double upperRad, double value, bool valueIsAngle);
    /// A tapered tip taking the record as it is, shape code included.
    void SetToolTipTaper(const PmToolTaper& taper);
    void SetToolTipLength(double tipLength) { tipLength_ = tipLength; }
    /// Grows the tip by the allowance t (stock to leave): the tip's surface moves outward by t.
    /// Shank and holder are not touched.
    void ModifyAddThick(double t);

    /// Height of the tip shape: R for ball and corner-radius tips, the taper length for a tapered
    /// tip, 0 otherwise.
    double GetToolTipLength() const;
    PmToolType GetToolTipType() const { return tipType_; }
    bool IsSetToolTip() const { return tipSet_; }
    double GetTipDia() const { return tipDia_; }
    double GetTipCornerRad() const { return cornerRad_; }
    /// Width (a diameter) of the tip's flat bottom: D - 2R.
    double GetTipInnerRad() const { return tipDia_ - 2.0 * cornerRad_; }
    const PmToolTaper& GetToolTaper() const { return taper_; }

    void SetShankLength(double height) { shankStart_ = height; }
    double GetShankLength() const { return shankStart_; }
    /// Appends a step built from two radii and a half angle in degrees; ignored when the angle or
    /// the upper radius is below 1e-7.
    void AddShank(double lowerRad, double upperRad, double halfAngleDeg);
    /// Appends a copy; ignored when its length or its upper radius is below 1e-7.
    void AddShank(const PmToolTaper& step);
    const std::vector<PmToolTaper>& GetShankGroup() const { return shank_; }
    /// Step i (the caller keeps i in range).
    PmToolTaper GetShank(int i) const { return shank_[static_cast<std::size_t>(i)]; }
    bool IsEmptyOfShank() const { return shank_.empty(); }
    /// Sum of the shank steps' lengths.
    double GetSettingShankLength() const;

    void SetToolLength(double height) { toolLength_ = height; }
    double GetToolLength() const { return toolLength_; }
    /// As `AddShank`, on the holder list.
    void AddHolder(double lowerRad, double upperRad, double halfAngleDeg);
    void AddHolder(const PmToolTaper& step);
    const std::vector<PmToolTaper>& GetHolderGroup() const { return holder_; }
    PmToolTaper GetHolder(int i) const { return holder_[static_cast<std::size_t>(i)]; }
    bool IsEmptyOfHolder() const { return holder_.empty(); }
    /// Sum of the holder steps' lengths.
    double GetHolderLength() const;

    /// Takes the other tool's tip: sizes, tip length, taper record, type and tip-set flag.
    void CopyTip(const TPMTool& other);
    /// Replaces this tool by the other's tip, heights and steps, dropping degenerate steps.
    void Copy(const TPMTool& other);
    /// Zero sizes and heights, no tip, no steps; the taper record is kept.
    void DeleteTool();
    /// Writes into `out` a copy whose shank does not reach past the tool length (the step that
    /// crosses it is cut there, here as well as in `out`). The tip type of `out` is derived from
    /// D and R alone, so a tapered tip comes out flat.
    void OptiTool(TPMTool& out);
    /// Normalises this tool the same way.
    void OptiTool();
    /// Writes into `out` the envelope of this tool with the shank grown by d and the holder by h
    /// (for clearance checks); the tip is not grown. `out` is normalised with `OptiTool`.
    void OffsetTool(double shankOffset, double holderOffset, TPMTool& out) const;

private:
    double tipDia_ = 0.0;
    double cornerRad_ = 0.0;
    double tipLength_ = 0.0;
    bool tipSet_ = false;
    PmToolType tipType_ = PmToolType::None;
    PmToolTaper taper_;
    double shankStart_ = 0.0;
    std::vector<PmToolTaper> shank_;
    double toolLength_ = 0.0;
    std::vector<PmToolTaper> holder_;
};
