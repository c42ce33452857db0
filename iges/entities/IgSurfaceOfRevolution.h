// The surface of revolution entity (120): its axis, generatrix and angles for the importer's
// generator, with optional shrunk ranges set from the trimming curves.
#pragma once

#include "iges/entities/IgEntity.h"

class SgGeometry;

class IgSurfaceOfRevolution : public IgEntity {
public:
    using Generator = SgBezierSurface* (*)(IgSurfaceOfRevolution*);
    explicit IgSurfaceOfRevolution(Directory* entry);
    static IgEntity* craeteInstance(Directory* entry);
    int getParameters() override;
    SgBezierSurface* getBezierPatch() override;

    /// Start point and unit direction of the axis line; -1 when the axis is not a line.
    int getAxisVector(double* point, double* direction) const;
    /// The generatrix, with one reference for the caller.
    SgGeometry* getGeneratrixCurve() const;
    /// The angles in [0, 2 pi] (the shrunk ones when set).
    double startAngle() const;
    double endAngle() const;
    /// The angle range, ascending; 0.
    int GetSurfaceDomain(double* d) const;
    /// The generatrix's parameter range; -1 when it cannot be told.
    int GetBaseCurveDomain(double* d, int mode) const;
    void UseShrinkAngle(double start, double end);
    void UseShrinkGeneratix(double start, double end);
    static void setupGenerator(Generator generator) { srev_generator = generator; }

    double shrink_start_angle = 0.0, shrink_end_angle = 1.0;
    double shrink_generatrix_start = 0.0, shrink_generatrix_end = 1.0;
    int use_shrink_angle = 0, use_shrink_generatrix = 0;
    int axis = 0, generatrix = 0;
    double sa = 0.0, ta = 0.0;

    /// 1 unless the file comes from a system without known conventions.
    static int shrink_surface;
    static Generator srev_generator;
};
