// A flat spiral between two radii, turned into the polyline of a spiral tool path.
#pragma once

#include "math/TPMVec3D.h"

#include <cstdint>

class TPMPntsLine;

class TPMSpiralCircle {
public:
    /// The spiral lies in the plane z = center.z.
    TPMVec3D center;
    double outerRadius = 0.0;
    double innerRadius = 0.0;
    /// Stored with the spiral; the polyline does not use it.
    TPMVec3D axis;
    /// Travel direction of the finished polyline (true = counter-clockwise in plan).
    bool ccw = false;
    /// Direction the turns are generated in, worked out by GetPolyLine.
    bool generationDir = false;
    /// True: the path runs from the inner radius outward.
    bool startInside = true;
    double startAngleDeg = 0.0;
    /// Largest radius increase per turn.
    double pitch = 0.0;
    /// 0 none, 1 a full circle at the inner radius, 2 at the outer radius, 3 both.
    std::int32_t addCircleMode = 0;

    TPMSpiralCircle(const TPMVec3D& c, double outer, double pitch_, double inner, const TPMVec3D& axis_) :
        center(c), outerRadius(outer), innerRadius(inner), axis(axis_), pitch(pitch_)
    {
    }
    TPMSpiralCircle(const TPMSpiralCircle&) = default;
    TPMSpiralCircle& operator=(const TPMSpiralCircle&) = default;
    ~TPMSpiralCircle() = default;

    void SetCCWDir(bool b) { ccw = b; }
    /// 1 starts at the inner radius; any other value at the outer one.
    void SetStartPos(int v) { startInside = v == 1; }
    void SetStartAngle(double deg) { startAngleDeg = deg; }
    void AddCircleMode(std::int32_t m) { addCircleMode = m; }

    /// The spiral within the chord tolerance tol (0 < tol < 2 outer radius; pitch > 0). Inputs
    /// outside those ranges give an empty polyline.
    void GetPolyLine(TPMPntsLine& line, double tol);

protected:
    TPMVec3D GetSpiralPos(double r, double a) const;
    /// Appends the points at a0, a0 + step, ... below a0 + 2 pi at radius r.
    void AddCircle(double a0, double step, double r, TPMPntsLine& line) const;
};
