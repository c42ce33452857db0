// The conic arc entity (104): A x^2 + B x y + C y^2 + D x + E y + F = 0 in the plane z = ZT,
// from a start to an end point. The conic is analysed once, on first use.
#pragma once

#include "iges/convert/ConicAnalysis.h"
#include "iges/entities/IgEntity.h"

class IgConicArc : public IgEntity {
public:
    explicit IgConicArc(Directory* entry);
    static IgEntity* craeteInstance(Directory* entry);
    int getLastError() const override { return last_error; }
    static int getLastErrorStatic() { return last_error; }
    int getParameters() override;

    /// The conic type (see ConicAnalysis::Type), analysing first.
    virtual int typeOfConicArc();
    /// The arc of a circular conic with the entity's matrix, or null.
    virtual SgArc* getArc();
    SgList* getBezierCurve(double* u, double* w) override;
    SgList* getBoundaryCurves(double* u, double* w) override;
    SgEllArc* getEllipticArc() override;

    void checkConicArc();
    const ConicAnalysis& analysis() const { return conic; }
    double getZt() const { return zt; }
    const double* getDcentr() const { return conic.centre; }
    const double* getDradus() const { return conic.radius; }
    const double* getDangle() const { return conic.angle; }
    const double* getDvnorm() const { return conic.frame; }
    const double* getDconpw() const { return conic.segments; }

    double a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
    double zt = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    ConicAnalysis conic;
    int analysed = 0;
    static int last_error;
};
