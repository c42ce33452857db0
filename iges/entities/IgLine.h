// The line entity (110).
#pragma once

#include "iges/entities/IgEntity.h"

class SgLine;

class IgLine : public IgEntity {
public:
    explicit IgLine(Directory* entry);
    static IgEntity* craeteInstance(Directory* entry);
    int getParameters() override;
    /// The line as read (no matrix applied).
    virtual SgLine* getLine();
    /// One straight curve, with the entity's matrix; in the parameter square with both ranges.
    SgList* getBezierCurve(double* u, double* w) override;
    SgList* getBoundaryCurves(double* u, double* w) override;
    const double* startPoint() const { return start; }
    const double* endPoint() const { return end; }

    double start[3] = {0, 0, 0};
    double end[3] = {0, 0, 0};
};
