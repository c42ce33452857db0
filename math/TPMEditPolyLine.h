// Internal working copy of a polyline that carries the trimming, even distribution and 4-axis
// reduction algorithms. Not part of the library's interface.
#pragma once

#include "math/TPMPntsLine.h"

class TPMEditPolyLine : public TPMPntsLine {
public:
    /// Copies the points of source (not owned; must outlive this object).
    explicit TPMEditPolyLine(const TPMPntsLine* source);
    TPMEditPolyLine(const TPMEditPolyLine&) = delete;
    TPMEditPolyLine& operator=(const TPMEditPolyLine&) = delete;
    ~TPMEditPolyLine() override;

    void RureziionOn4Axis(double tolAngle, double tolRadius);
    void DistributePoints(int count);
    void EdgeTrimBy3DLength(double length, int mode);
    void EdgeTrimByZAngle(double angleDeg, double length, bool flatStart, int mode);

private:
    void trimStart(double length);
    void trimEnd(double length);
    /// Index of the point to keep from (start) or to (end) for a steep plunge, or -1.
    int steepStart(double sinLimit, double length, bool flatStart) const;
    int steepEnd(double sinLimit, double length) const;

    const TPMPntsLine* source_;
};
