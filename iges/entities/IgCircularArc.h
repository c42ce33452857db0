// The circular arc entity (100): centre, start and end in the plane z = ZT, counter-clockwise.
#pragma once

#include "iges/entities/IgEntity.h"

class IgCircularArc : public IgEntity {
public:
    explicit IgCircularArc(Directory* entry);
    static IgEntity* craeteInstance(Directory* entry);
    int getLastError() const override { return last_error; }
    int getParameters() override;
    /// 1 when start and end coincide within the file's resolution.
    int isCircle() const;
    /// The arc with the entity's matrix.
    SgArc* getArcCurve() override;
    SgArc* getArcCurveWithoutMatrix();
    SgList* getBezierCurve(double* u, double* w) override;
    SgList* getBoundaryCurves(double* u, double* w) override;

    double zt = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0;
    static int last_error;
};
