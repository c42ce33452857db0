// One element of a cutter-location path: tool positions that share one motion kind (the CL
// code), one feed and one spindle state. An element can also stand for a circular arc (its points
// are then the arc's polyline, its circle record is what the CL file keeps) or a 4-axis move.
#pragma once

#include <cstdint>

#include "math/TPMCircleInfo.h"
#include "math/TPMIDPntsLine.h"

/// Motion class of a CL code.
enum class PmCLCuttingMode : std::int32_t {
    Other = 0,
    Cutting = 1,
    Connection = 2,
    Approach = 3,
    Retract = 4,
    Rapid = 5,     ///< rapid and link moves: no feed of their own
    Cutting4X = 6, ///< 4-axis cutting (code 552, from `GetClMode4X` only)
};

/// A CL element. Copying copies every field, points and circle record included; moving takes the
/// points along, so lists of elements grow and reorder without copying them.
class TPMCLPathElm : public TPMIDPntsLine {
public:
    /// Element types.
    static constexpr std::int32_t kTypePolyLine = 0;
    static constexpr std::int32_t kTypeCircle = 1;
    static constexpr std::int32_t kTypePolyLine4Axis = 3;
    /// The cutting code that new elements carry.
    static constexpr std::int32_t kCodeCutting = 550;

    TPMCLPathElm() = default;
    TPMCLPathElm(const TPMCLPathElm&) = default;
    TPMCLPathElm(TPMCLPathElm&&) noexcept = default;
    TPMCLPathElm& operator=(const TPMCLPathElm&) = default;
    TPMCLPathElm& operator=(TPMCLPathElm&&) noexcept = default;
    ~TPMCLPathElm() override = default;

    /// Removes the points, resets the ids and every field to its default; the circle record is
    /// left as it was.
    void Clear();
    /// Removes the points only.
    void ClearPoints();
    /// Ids, priority list, feed, unit, spindle, code, segment id and type; the circle record only
    /// when the other is a circle element. Neither the points nor the dwell time.
    void CopyParam(const TPMCLPathElm& other);
    /// `CopyParam`, then the points.
    void Copy(const TPMCLPathElm& other);

    void SetFeed(const int& unitFeed, const float& feed)
    {
        unitFeed_ = unitFeed;
        feed_ = feed;
    }
    void SetCuttingInfo(const int& unitFeed, const float& feed, const int& spindle);
    void SetSpindle(const int& spindle) { spindle_ = spindle; }
    /// The CL code of the element's moves.
    void SetElmMode(const int& code) { elmMode_ = code; }
    void SetSegmentID(const int& id) { segmentId_ = id; }
    /// Dwell at the end of the element, in the time unit of the machine.
    void SetDwellTime(const double& time) { dwellTime_ = time; }
    void SetPolyLineType() { elmType_ = kTypePolyLine; }
    /// Points in 4-axis form (x along the rotary axis, y the radius, z the angle in radians).
    void Set4AxisPoliLineType() { elmType_ = kTypePolyLine4Axis; }

    int GetUnitFeed() const { return unitFeed_; }
    int GetSpindle() const { return spindle_; }
    int GetElmMode() const { return elmMode_; }
    int GetSegmentID() const { return segmentId_; }
    double GetDwellTime() const { return dwellTime_; }
    int GetElmType() const { return elmType_; }
    const TPMCircleInfo& GetCircleInfo() const { return circle_; }
    bool IsSetDwell() const { return dwellTime_ > 0.0; }

    /// Class of a CL code, with 552 counted as connection.
    static PmCLCuttingMode GetClMode(int code);
    /// Class of a CL code, with 552 counted as 4-axis cutting.
    static PmCLCuttingMode GetClMode4X(int code);
    PmCLCuttingMode GetClMode() const { return GetClMode(elmMode_); }
    PmCLCuttingMode GetClMode4X() const { return GetClMode4X(elmMode_); }
    /// The element's feed; false for rapid moves and codes of no class, which have none.
    bool GetFeed(float& feed) const;
    /// The feed as it was set, whatever the code.
    float GetFeedValue() const { return feed_; }
    /// Length of the move: the arc length for a circle element, the Cartesian length of a 4-axis
    /// polyline, otherwise the polyline length.
    double GetLength() const;

    /// Makes this a circle element: stores the record and replaces the points by the arc's
    /// polyline within the chord tolerance (counter-clockwise unless the record's direction is 0).
    void SetCircleElm(const TPMCircleInfo& circle, const double& chordTol);
    /// Replaces the circle record and nothing else: for a piece or a moved copy of an arc whose
    /// points are already in place.
    void SetCircleRecord(const TPMCircleInfo& circle) { circle_ = circle; }

private:
    float feed_ = 0.0f;
    std::int32_t unitFeed_ = 0;
    std::int32_t spindle_ = 0;
    std::int32_t elmMode_ = kCodeCutting;
    std::int32_t segmentId_ = 0;
    double dwellTime_ = 0.0;
    std::int32_t elmType_ = kTypePolyLine;
    TPMCircleInfo circle_;
};
