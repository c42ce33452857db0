// The rational Bezier curve as an entity: the exact free-form form of arcs, circles, ellipses
// and elliptic arcs that those entities hand out for drawing and picking. It is transient: the
// object file never holds its data, and one loaded from a file is empty.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmCurve.h"
#include "kernel/values/SpRBezier.h"

inline constexpr int kPmRBezierId = 1152;

class KQ_EXPORT PmRBezier : public PmPCurve {
public:
    /// Copies the curve and takes its box.
    explicit PmRBezier(const SpRBezier& curve);
    PmRBezier(const PmRBezier& other) = default;
    PmRBezier& operator=(const PmRBezier& other) = default;

    static PmObject* newObject() { return new PmRBezier(); }
    SpRBezier& rbezierData() { return rbezier_data; }
    /// Recomputes the box after the curve was changed through `rbezierData`.
    void updateRBezierData();
    /// `SpRBezier::getNearestPointOfCurve`: 0 with t and the foot, or its negative code.
    int getNearestPointAndParam(SpCoord3& p, double* t, SpCoord3& foot, double tolerance);

    int isA() const override { return kPmRBezierId; }
    // Never saved: each of the three prints a notice; nothing is registered, written or read.
    void registerSave() override;
    int savePart(PrFile* file) override;
    int loadPart(PrFile* file) override;
    PmObject* duplicate() const override;

    int geometryId() override { return 8; }
    /// 1 for a closed curve (termination type set and not 0).
    int isClose() override;
    int pickUpCheck(Pm_project_a_point* pick, SpMat44* view, SpMat44* second, double* parameter, double* point,
                    int& index) override;
    /// 1 inside, -1 outside; across the border 4 when the start is inside, 3 when the end is,
    /// else 0.
    int fenceCheck(CaFencePara& fence) override;
    // The point and length queries read the control points without their weights.
    double length() override;
    PmList* endPoint() override;
    PmPoint* centerPoint() override;
    PmPoint* originPoint() override;
    SpCoord3 startP() override;
    SpCoord3 endP() override;
    SpCoord3 middleP() override;
    SpCoord3 getTangent(double t) override;
    int isStart(double& t) override;
    int isStart(SpCoord3& p) override;
    int isEnd(double& t) override;
    int isEnd(SpCoord3& p) override;
    double startParameter() override { return 0.0; }
    double endParameter() override { return 1.0; }
    int isNearEndPoint(SpCoord3& p) override;
    /// The same curve run the other way: control points and their weights reversed.
    void reverseGeom() override;
    void tangentVector(double& t, SpCoord3& out, int flag) override;
    int directionVectorOfStart(SpCoord3& out, int flag) override;
    int directionVectorOfEnd(SpCoord3& out, int flag) override;
    /// Moves the control points; the weights stay.
    void transform(SpMat44* matrix, int kind) override;
    PmList* getPointsByDivideCount(int n) override;
    PmList* getPointsByDistance(double step, SpCoord3& near) override;
    void getPointByDistance(double d, SpCoord3& out, int fromStart) override;
    /// Stretches the polynomial form; an accepted result replaces the curve with unit weights.
    PmGeom* stretchEnt(SpCoord3& pick, SpCoord3& target) override;
    // The 2-D operations and `mapThenCreate` keep the parametric curve's empty answers.

protected:
    /// An empty curve, for the object factory.
    PmRBezier() = default;
    /// A deep copy with the source's box; count 0.
    explicit PmRBezier(const PmRBezier* other);
    ~PmRBezier() override = default;

private:
    const SpBezier& polynomial() const { return rbezier_data; }

    SpRBezier rbezier_data;
};
