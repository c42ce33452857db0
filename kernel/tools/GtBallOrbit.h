// The path of a ball of given radius that touches a first curve while it is held against a
// second one: per run of positions where the ball fits, the cross-section arcs of the ball
// between the two contact points, about the chosen centres and about the other centres.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/tools/GtTools.h"
#include "kernel/values/SpArc3.h"
#include "kernel/values/SpBezier.h"
#include "kernel/values/SpCoord3.h"

class PmGeom;
class PmList;

/// One sample of the ball: its two possible centres, the contact points and the arcs.
class KQ_EXPORT CenterPack : public PmObject {
public:
    CenterPack() = default;
    CenterPack(const CenterPack& other);
    CenterPack& operator=(const CenterPack&) = delete;
    [[nodiscard]] PmObject* duplicate() const override { return new CenterPack(*this); }

    SpCoord3& centre() { return centre_; }
    SpCoord3& otherCentre() { return otherCentre_; }
    SpCoord3& contactPoint1() { return contactPoint1_; }
    SpCoord3& contactPoint2() { return contactPoint2_; }
    SpArc3& arc() { return arc_; }
    SpArc3& otherArc() { return otherArc_; }
    [[nodiscard]] double parameter1() const { return parameter1_; }
    [[nodiscard]] double parameter2() const { return parameter2_; }
    [[nodiscard]] int valid() const { return valid_; }
    void setParameter1(double t) { parameter1_ = t; }
    void setParameter2(double t) { parameter2_ = t; }
    void setValid(int v) { valid_ = v; }

    /// The arc from P1 to P2 about the centre and from P2 to P1 about the other centre, both of
    /// radius r; a failure of either clears `valid`. Returns the second answer.
    int createArcs(double r);

private:
    SpCoord3 centre_;
    SpCoord3 otherCentre_;
    SpCoord3 contactPoint1_;
    SpCoord3 contactPoint2_;
    SpArc3 arc_;
    SpArc3 otherArc_;
    double parameter1_ = 0.0;
    double parameter2_ = 0.0;
    int valid_ = 0;
};

/// Runs of samples (`runList`, each a `PmList` of `CenterPack`) and arc lists.
class KQ_EXPORT ArcsListPack : public PmObject {
public:
    ArcsListPack();
    /// Shares the lists.
    ArcsListPack(const ArcsListPack& other);
    ArcsListPack& operator=(const ArcsListPack&) = delete;
    ~ArcsListPack() override;
    [[nodiscard]] PmObject* duplicate() const override { return new ArcsListPack(*this); }

    PmList* arcsList = nullptr;
    PmList* runList = nullptr;
};

/// One list of arcs.
class KQ_EXPORT ArcPack : public PmObject {
public:
    ArcPack();
    /// Shares the list.
    ArcPack(const ArcPack& other);
    ArcPack& operator=(const ArcPack&) = delete;
    ~ArcPack() override;
    [[nodiscard]] PmObject* duplicate() const override { return new ArcPack(*this); }
    void setArcList(PmList* list);
    [[nodiscard]] PmList* arcList() const { return list_; }

private:
    PmList* list_ = nullptr;
};

class KQ_EXPORT GtBallOrbit : public GtTools {
public:
    GtBallOrbit();
    ~GtBallOrbit() override;
    GtBallOrbit(const GtBallOrbit&) = delete;
    GtBallOrbit& operator=(const GtBallOrbit&) = delete;

    /// Takes the curves (not referenced: they must outlive the tool's use; their curve data is
    /// copied now) and the settings; `status` 1 when both curves are set, the radius is above
    /// 0 and the tolerance is not 0.
    void setInput(PmGeom* curve1, PmGeom* curve2, double radius, double arcPitch, double orbitTolerance);
    /// 1 when runs were found (each call appends further runs), 0 when none or not ready.
    int doit() override;

    /// Per run, a `PmList` of `PmArc`s about the chosen centres.
    [[nodiscard]] PmList* arcLists() const { return arcLists_; }
    /// Per run, a `PmList` of `PmArc`s about the other centres.
    [[nodiscard]] PmList* otherArcLists() const { return otherArcLists_; }

    /// The sample at parameter x of the first curve (a new record, count 0).
    CenterPack* centreAt(double x);
    /// Hands the sample's arc (its other arc when `other` is set), as a temporary `PmArc`, to
    /// the kernel's debug display.
    static void showSample(CenterPack& sample, int other);
    /// 1 when at least one of the samples is valid and both carry the same arc: centres within
    /// 1e-6, radii exactly equal, equal normals and equal start and end angles; else 0.
    static int sameSampleArc(CenterPack& a, CenterPack& b);

private:
    void checkReady();
    /// The parameter on the second curve of the ball touching the first one at x, or -1.
    int matchParameter(double x, double& t2);
    int refineContact(const SpCoord3& p1, const SpCoord3& q, double& t2);
    void orbit();
    bool sampleRuns(PmList* runs);
    void extendRuns(PmList* runs);
    CenterPack* findRunEdge(double inside, double outside);
    PmList* resampleRun(PmList* run);
    void buildArcs(PmList* runs);

    PmGeom* curve1 = nullptr;
    PmGeom* curve2 = nullptr;
    SpBezier bezier1;
    SpBezier bezier2;
    double radius = 0.0;
    double orbitTolerance = 0.01;
    double sampleStep = 0.1;
    double arcPitch = 0.0;
    PmList* arcLists_ = nullptr;
    PmList* otherArcLists_ = nullptr;
};
