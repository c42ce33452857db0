// The surface entities: parametric spline (114), ruled (118), tabulated cylinder (122),
// rational B-spline (128) and offset (140) surfaces. 114 and 128 convert inside the library;
// 118, 120 and 122 go to the generators the importer installs.
#pragma once

#include "iges/base/UtArray.h"
#include "iges/entities/IgEntity.h"

#include <vector>

class SgGeometry;

class IgParametricSplineSurface : public IgEntity {
public:
    explicit IgParametricSplineSurface(Directory* entry);
    static IgEntity* craeteInstance(Directory* entry);
    int getLastError() const override { return last_error; }
    int getParameters() override;
    SgBezierSurface* getBezierPatch() override;

    int ctype = 0, ptype = 0, m = 0, n = 0;
    UtDoubleArray ubreaks;
    UtDoubleArray vbreaks;
    /// Block i * N + j of 48 doubles per patch; the coefficient of u^p v^q at point 4p + q.
    UtDoubleArray coefficients;
    static int last_error;
};

class IgRuledSurface : public IgEntity {
public:
    using Generator = SgBezierSurface* (*)(IgRuledSurface*);
    explicit IgRuledSurface(Directory* entry);
    static IgEntity* craeteInstance(Directory* entry);
    int getParameters() override;
    SgBezierSurface* getBezierPatch() override;
    /// The rails (a point entity as its point), each with one reference for the caller.
    SgGeometry* getFirstCurve() const;
    SgGeometry* getSecondCurve() const;
    int developableFlag() const { return devflg; }
    static void setupGenerator(Generator generator) { ruled_generator = generator; }

    int first_curve = 0, second_curve = 0, direction = 0, devflg = 0;
    static Generator ruled_generator;
};

class IgTabulatedCylinder : public IgEntity {
public:
    using Generator = SgBezierSurface* (*)(IgTabulatedCylinder*);
    explicit IgTabulatedCylinder(Directory* entry);
    static IgEntity* craeteInstance(Directory* entry);
    int getParameters() override;
    SgBezierSurface* getBezierPatch() override;
    /// The directrix, with one reference for the caller.
    SgGeometry* getGeneratrixCurve() const;
    double* terminatePoint() { return terminate; }
    static void setupGenerator(Generator generator) { tabcyl_generator = generator; }

    int directrix = 0;
    double terminate[3] = {0, 0, 0};
    static Generator tabcyl_generator;
};

/// A piece of one knot span of a B-spline surface's direction: span index a (the span
/// S(a + M)..S(a + M + 1)) and the part of it taken.
struct IgPatchPiece {
    int span = 0;
    double from = 0.0, to = 0.0;
};

class IgRationalBSplineSurface : public IgEntity {
public:
    explicit IgRationalBSplineSurface(Directory* entry);
    static IgEntity* craeteInstance(Directory* entry);
    int getLastError() const override { return last_error; }
    int getParameters() override;
    SgBezierSurface* getBezierPatch() override;

    int numberOfUKnot() const { return k1 + m1 + 2; }
    int numberOfVKnot() const { return k2 + m2 + 2; }
    int numberOfCvp() const { return (k1 + 1) * (k2 + 1); }
    /// u and v ranges: the knot ends with domain_base_type 1, else (U0, U1) and (V0, V1); 0.
    int GetSurfaceDomain(double* u, double* v) const;
    /// The u and v ranges the Bezier patch set of this surface spans, (S(M1), S(K1 + 1)) and
    /// (T(M2), T(K2 + 1)): what parameter-space curves on it are mapped onto. Without usable
    /// knots, `GetSurfaceDomain`. 0.
    int GetPatchDomain(double* u, double* v) const;
    /// For each direction the surface is periodic in (PROP4 for u, PROP5 for v): when the box
    /// (least u, least v, greatest u, greatest v) of parameter-space curves on it lies outside
    /// the patch set's span but within one period, the patch set is made to run once round from
    /// the last knot before the curves (or from where they start, when that knot leaves them
    /// short) and its domain is moved by whole periods onto them. Call before `getBezierPatch`.
    void fitPeriodicWindow(const double* box);
    /// The pieces of the knot spans of a direction in the order of the patch set: every
    /// non-empty span, or from the window's start once round.
    std::vector<IgPatchPiece> patchPieces(int direction) const;

    int k1 = 0, k2 = 0, m1 = 0, m2 = 0;
    int prop1 = 0, prop2 = 0, prop3 = 0, prop4 = 0, prop5 = 0;
    UtDoubleArray uknots;
    UtDoubleArray vknots;
    UtDoubleArray weights;
    /// Point (i, j) at (K1 + 1) * j + i, three doubles.
    UtDoubleArray control_points;
    double u0 = 0.0, u1 = 1.0, v0 = 0.0, v1 = 1.0;
    /// Per direction: whether the patch set runs from a window's start, that start (in the
    /// knots' span) and the whole periods the domain is moved by (`fitPeriodicWindow`).
    bool window_set[2] = {false, false};
    double window_start[2] = {0.0, 0.0};
    double window_shift[2] = {0.0, 0.0};
    static int last_error;
};

class IgOffsetSurface : public IgEntity {
public:
    explicit IgOffsetSurface(Directory* entry);
    static IgEntity* craeteInstance(Directory* entry);
    int getParameters() override;
    /// The base surface's patch, without offset.
    SgBezierSurface* getBezierPatch() override;
    /// The offset patch; the base patch when the offset cannot be made.
    SgBezierSurface* getOffsetBezierPatch() override;
    int isOffsetSurface() override { return 1; }
    IgEntity* GetBaseSurface() const;

    double indicator[3] = {0, 0, 0};
    double distance = 0.0;
    int base_surface = 0;
};

/// The first curve of an entity (a point entity as its point) for the importer's generators;
/// rational curves come as their polynomial approximation, with one reference for the caller.
/// Null when it cannot be made.
SgGeometry* surfaceDefiningCurve(int sequence, bool pointAllowed);
/// Hands a generated patch back with the entity's matrix applied.
SgBezierSurface* applyEntityMatrix(IgEntity* entity, SgBezierSurface* patch);
