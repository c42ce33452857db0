// Circle constructions from given geometry: the common base that holds the input entities,
// the pick points, the solutions (as circle values and as new circle entities), a state word
// and the chosen circle; and the single-entity constructions built on it: circles of a radius
// through a point with their centre on an entity (`GtCirTanp`), circles about a centre that
// touch an entity (`GtCirTant`) and circles of a radius touching a direction at a point
// (`GtCirTang`).
//
// Use: construct with the entities, give pick points where the tool uses them, `execute`,
// read `getState` (1 = circles found; 0 = none; 2 = failed or not supported), then take
// `circleList` or `getCircle`.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/tools/GtTools.h"
#include "kernel/values/SpAngle.h"
#include "kernel/values/SpCircle3.h"
#include "kernel/values/SpCoord3.h"
#include "kernel/values/SpMat44.h"
#include "kernel/values/TpArray.h"

class PmGeom;
class PmList;
class PmObject;

class KQ_EXPORT GtCirGeom : public GtTools {
public:
    /// The circle tools run through `calculate`; 0.
    int doit() override { return 0; }
    virtual void calculate() { }
    virtual void selectCircle() { }
    virtual void setPickPoints(SpCoord3& /*p1*/, SpCoord3& /*p2*/, SpCoord3& /*p3*/) { }
    virtual void setPickPoints(SpCoord3& /*p1*/, SpCoord3& /*p2*/) { }
    virtual void setPickPoint(SpCoord3& /*p*/) { }

    void execute() { calculate(); }
    /// The chosen circle (no reference added), or null.
    PmObject* getCircle();
    /// The circle entities found (no reference added).
    [[nodiscard]] PmList* circleList() const { return circles_; }
    [[nodiscard]] int getState() const { return state; }
    [[nodiscard]] int getCircleCount() const { return circleCount; }
    /// The solutions as values, invalid ones included.
    [[nodiscard]] const TpArray<SpCircle3>& circleValues() const { return circles; }

protected:
    GtCirGeom();
    explicit GtCirGeom(PmObject* e1);
    GtCirGeom(PmObject* e1, PmObject* e2);
    GtCirGeom(PmObject* e1, PmObject* e2, PmObject* e3);
    ~GtCirGeom() override;

    /// Appends a new circle entity for every valid solution of `circles`; `state` 1 and
    /// `circleCount` the list's size when the list holds any, else `circleCount` 0.
    void createCircleEntities();
    /// Replaces the entity held in slot by e (reference taken on e, the old one released).
    static void replaceEntity(PmObject*& slot, PmObject* e);
    /// Holds c (one reference) as the chosen circle, releasing an earlier one.
    void choose(PmObject* c);
    /// Chooses a copy of the member of `circleList` nearest to p (none for an empty list).
    void chooseNearest(SpCoord3& p);

    PmObject* entity1 = nullptr;
    PmObject* entity2 = nullptr;
    PmObject* entity3 = nullptr;
    SpCoord3 pickPoint1, pickPoint2, pickPoint3;
    int state = 0;
    int circleCount = 0;
    int selectedIndex = 0;
    TpArray<SpCircle3> circles;
    PmObject* chosenCircle = nullptr;
    SpMat44 workMatrix;
    double offsetTolerance = 0.01;

private:
    PmList* circles_ = nullptr;
};

/// Circles of `radius` through a point whose centres lie on an entity.
class KQ_EXPORT GtCirTanp : public GtCirGeom {
public:
    GtCirTanp(PmGeom* entity, SpCoord3* point, double* radius, SpCoord3* normal);
    void calculate() override;
    void selectCircle() override;
    void setPickPoint(SpCoord3& p) override { pickPoint1 = p; }

protected:
    ~GtCirTanp() override;

private:
    SpCoord3 throughPoint;
    SpCoord3 normal;
    double radius = 0.0;
    TpArray<SpCoord3> crossPoints;
    PmObject* radiusCircle = nullptr;
};

/// Circles about a given centre touching an entity.
class KQ_EXPORT GtCirTant : public GtCirGeom {
public:
    GtCirTant(PmGeom* entity, SpCoord3* centre, SpCoord3* normal);
    void calculate() override;
    void selectCircle() override;
    void setPickPoint(SpCoord3& p) override { pickPoint1 = p; }

protected:
    ~GtCirTant() override = default;

private:
    void touchPoint();
    void touchCircle();
    /// The circle through the foot of the centre on e (plane: 1 for a plane entity).
    void touchNearest(PmGeom* e, const SpCoord3& q, int plane);

    SpCoord3 centre;
    SpCoord3 normal;
};

/// Circles of `radius` touching, at a point, the line of a given direction.
class KQ_EXPORT GtCirTang : public GtCirGeom {
public:
    /// The direction is the x axis of the numeric frame of normal turned by angle + pi/2.
    GtCirTang(SpCoord3* point, double* radius, SpAngle* angle, SpCoord3* normal);
    /// The direction is (cos a, sin a, 0); axes are x, y and z (the normal).
    GtCirTang(SpCoord3* point, double* radius, SpAngle* angle, const SpCoord3& x, const SpCoord3& y, const SpCoord3& z);
    void calculate() override;
    void selectCircle() override;
    void setPickPoint(SpCoord3& p) override { pickPoint1 = p; }

protected:
    ~GtCirTang() override = default;

private:
    SpCoord3 tangentPoint;
    SpCoord3 xAxis;
    SpCoord3 normal;
    SpCoord3 direction;
    double radius = 0.0;
};
