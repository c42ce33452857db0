// Exact circles and arcs, and ellipses and elliptic arcs, as the importer builds its own curves
// from them. The importer reads the fields directly, so their order stays as it is.
#pragma once

#include "iges/base/SgGeometry.h"

class IgCircularArc;
class IgConicArc;

class SgArc : public SgGeometry {
public:
    int getLastError() const override { return last_error; }
    static int getLastErrorStatic() { return last_error; }
    void affineConvert(const double* matrix) override;

    /// The arc of a circular arc entity, with its matrix when `applyMatrix`; null on failure
    /// (last error 2003 for a radius below 1e-6, 2002 for a coordinate beyond +-1e6).
    static SgArc* construct(IgCircularArc* entity, int applyMatrix);
    /// The arc of a conic entity that is a circle; null when it is not one.
    static SgArc* construct(IgConicArc* entity, int applyMatrix);
    int legalCheck() const;

    const double* getCenterPoint() const { return center; }
    double getRadius() const { return radius; }
    const double* getNormalVector() const { return normal; }
    const double* getXaxisVector() const { return x_axis; }
    double getStartAngle() const { return start_angle; }
    double getEndAngle() const { return end_angle; }
    int isCircle() const { return circle_flag; }

    double center[3] = {0, 0, 0};
    double radius = 0;
    double normal[3] = {0, 0, 1};
    double x_axis[3] = {1, 0, 0};
    double start_angle = 0;
    double end_angle = 0;
    double start_point[3] = {0, 0, 0};
    double end_point[3] = {0, 0, 0};
    int circle_flag = 0;

    static int last_error;
};

class SgEllArc : public SgGeometry {
public:
    int getLastError() const override { return last_error; }
    static int getLastErrorStatic() { return last_error; }
    /// Moves the ellipse; start and end stay polar angles from the long axis (a rigid motion
    /// keeps them). An ellipse whose transformed axes are degenerate is left unchanged.
    void affineConvert(const double* matrix) override;

    /// The ellipse of a conic entity that is an ellipse; null (2004) when it is not one.
    static SgEllArc* construct(IgConicArc* entity, int applyMatrix);
    int legalCheck() const;

    const double* getCenterPoint() const { return center; }
    double getLongRadius() const { return long_radius; }
    double getShortRadius() const { return short_radius; }
    double getRotaionAngle() const { return rotation; }
    const double* getNormalVector() const { return normal; }
    const double* getXaxisVector() const { return x_axis; }
    double getStartAngle() const { return start_angle; }
    double getEndAngle() const { return end_angle; }
    int isEllipse() const { return ellipse_flag; }

    double center[3] = {0, 0, 0};
    double long_radius = 0;
    double short_radius = 0;
    double rotation = 0;
    double normal[3] = {0, 0, 1};
    double x_axis[3] = {1, 0, 0};
    double start_angle = 0;
    double end_angle = 0;
    int ellipse_flag = 0;

    static int last_error;
};

/// The first axis of the canonical frame of a plane with normal n (components below
/// `relativeZero` of the largest count as 0).
void canonicalXAxis(const double* n, double relativeZero, double* xAxis);
