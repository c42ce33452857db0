// The trimmed-surface tool: cuts a Bezier surface by boundary curves given in model space and
// delivers a trimmed surface (a `PmBezSurf` on the same patch with a face of trimming loops).
// The curves are projected into the surface's (u, w) square, cut at their mutual crossings and
// at the surface's own edges, free ends ("whiskers", hige) are bridged or shaved, and closed
// loops are walked by left-most turns. A divided run makes one surface per region, and an
// already trimmed surface can be checked for faults.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/tools/GtTools.h"
#include "kernel/values/SpArrayI.h"
#include "kernel/values/SpCoord3.h"
#include "kernel/values/TpArray.h"

#include <vector>

class IsectPack;
class LoopPack;
class PmList;
class PmLoop;
class PmSurface;
class ShapePack;
class SpBezier;
class SpBox;

class KQ_EXPORT GtTrimSurf : public GtGenSurf {
public:
    /// Kind of boundary data. Other values behave as `kPlain`.
    enum TrimMode { kPlain = 0, kAllOuter = 2, kOuterAndHoles = 3 };
    /// Verdict of the validity check.
    enum TrimCheck { kCheckNotRun = -1, kCheckOk = 0, kCheckFaults = 1, kCheckFatal = 2 };

    // Run codes (`result`).
    static constexpr int kNoShape = -5;
    static constexpr int kNoUserShape = -6;
    static constexpr int kNoOuterLoop = -7;
    static constexpr int kNoUserLoop = -10;
    /// A loop walk or whisker pass needed more steps than the shapes can account for.
    static constexpr int kRunaway = -11;

    /// Parameter units (the (u, w) square): a point of one trimming curve within this of
    /// another lies on it, so the two coincide there (a duplicate, or a curve that folds back
    /// onto its successor). A hundred times the crossings' own accuracy (1e-6), far below any
    /// gap drawn on purpose.
    static constexpr double kOnCurveParam = 0.0001;

    GtTrimSurf();
    explicit GtTrimSurf(const CaGenSurf& settings);
    GtTrimSurf(const GtTrimSurf& other);
    GtTrimSurf& operator=(const GtTrimSurf& other);

    void setTrimTol(double t);
    void setHigeLength(double l) { higeLength = l; }
    void setHigeNoCheck(int f) { higeNoCheck = f; }
    void setNoProjectNear() { noProjectNear = 1; }
    [[nodiscard]] double getMaxDistance() const { return maxDistance; }
    [[nodiscard]] double getTrimTol() const { return trimTol; }
    [[nodiscard]] double getHigeLength() const { return higeLength; }
    [[nodiscard]] int getTrimMode() const { return trimMode; }

    /// Outer boundary of the first outerCount curves, holes after them (mode 3).
    void setEntryList(PmSurface* surface, PmList* boundaries, int outerCount, int unused);
    /// Every curve is outer boundary; the list must not be null.
    void setEntryList(PmSurface* surface, PmList* boundaries, TrimMode mode);
    /// The region holding the model-space point is kept.
    void setEntryList(PmSurface* surface, PmList* boundaries, SpCoord3& pick);
    /// The region holding the parameter-plane point (u, w) is kept.
    void setEntryList(PmSurface* surface, PmList* boundaries, double u, double w);
    /// The surface to be judged by `doitCheck`.
    void setEntryCheck(PmSurface* surface);

    /// One trimming run: 1 when a trimmed surface was made, else 0 (the code in `result`).
    int doit() override;
    /// One divided run: true when at least one surface was made.
    bool doitDivide();
    /// Judges the stored surface: false without one, else true (verdict in `getTrimCheck`).
    bool doitCheck();
    /// The same, the faults (code and model-space point, latest first) into the arrays.
    bool doitCheck(SpArrayI& codes, TpArray<SpCoord3>& points);
    void getTrimCheck(TrimCheck* check, SpCoord3& point) const;

    /// The first surface made by the tool, or null.
    PmSurface* getTrimSurface();
    /// Every surface made, in order (owned by the tool).
    [[nodiscard]] PmList* getTrimSurfList() const { return trimSurfList; }
    [[nodiscard]] PmSurface* getResultSurface() const { return resultSurface; }
    [[nodiscard]] const SpCoord3& getPickPoint() const { return pickPoint; }
    [[nodiscard]] int isPickGiven() const { return pickGiven; }

    /// Drawing hooks of the check: no effect.
    static void drawBox(SpBox& box, int colour);
    static void drawLine(SpCoord3& a, SpCoord3& b, int colour);
    /// Signed angle from a to b in the x-y plane, in (-pi, pi]; 0 for a zero vector.
    static double angleVector(SpCoord3& a, SpCoord3& b);
    /// 1 for a faulty curve: collapsed to a point, or (strict) two consecutive control points
    /// of a segment closer than 1e-6.
    static int checkErrorShape(const SpBezier& curve, int strict);

protected:
    ~GtTrimSurf() override;

    using Shapes = std::vector<ShapePack*>;
    using Isects = std::vector<IsectPack*>;

    /// The run behind `doit`; code 0 or -1 in end.
    void trimSurface(int* end);
    void trimSurfaceDivide(int* end);

    // Shapes and crossings.
    /// The shapes of the boundary curves and of the surface cut at their crossings (steps
    /// shared by both runs): false when no curve gave a shape or the run was stopped.
    bool cutShapes(Shapes& s, Isects& c);
    /// true while a usable user shape is left; else no result surface and `kNoUserShape`.
    bool userShapesLeft(Shapes& s);
    void userBezierNumber(Shapes& w);
    void surfaceBezierNumber(Shapes& w);
    void checkSelfClose(ShapePack* s);
    void checkCloseShape(ShapePack* s);
    void checkNavel(ShapePack* s);
    void makeIsectList(Shapes& w, Isects& c);
    void appendIsectList(ShapePack* a, ShapePack* b, Isects& c);
    /// Cuts the base surface's edges at every crossing of other shapes that lies on them: boundary
    /// curves that run along an edge (a seam) cross each other where the edge shows no crossing,
    /// since the search finds none between two lines that overlap; uncut, the edge is no twin
    /// of the pieces along it, and both stay.
    void splitEdgesAtCrossings(Shapes& w, Isects& c);
    /// The parameter area the loops keep: outer loops (direction 0) add theirs, holes take
    /// theirs away.
    static double keptArea(PmList* loops);
    static int checkBoundBox(ShapePack* a, ShapePack* b);
    static int segmentCross(const SpBezier& a, const SpBezier& b);
    void divideShapeBezier(Shapes& w, Isects& c, Shapes& s);
    static void deleteSamePoint(Isects& c, Shapes& s);

    // Whiskers and clean-up.
    static Shapes searchJointShape(Shapes& s, int k);
    static void setHigeFlag(Shapes& s);
    /// 0, or -1 after an interrupt (status -2).
    int higeTreatment(Shapes& s, Isects& c);
    ShapePack* getNearShapeFromHige(Shapes& s, ShapePack* p, int e, SpCoord3& pt, double* t);
    int expandHige(ShapePack* p, IsectPack* x, int e);
    void devideShapeByPoint(Shapes& s, Isects& c, ShapePack* target, double t);
    /// 0, or -1 when interrupted or the passes ran away (result set).
    int higeShaving(Shapes& s, Isects& c);
    static void userTrimBoundCut(Shapes& s);
    void accumulateShapeCut(Shapes& s);
    static int countUserTrim(Shapes& s);
    /// The clean-up sequence between cutting and loop building: 0, or -1 (end the run).
    int cleanUpShapes(Shapes& s, Isects& c);

    // Further list operations on shapes (no run calls them).
    static void clearStartError(PmList* list);
    static void copyInvalid(PmList* a, PmList* b);
    static ShapePack* discoverHige(PmList* list);
    static PmList* makeHigeList(PmList* list);
    int checkOutsideLoop(PmLoop* loop);
    static int GetHigeUserCount(PmList* list);

    // Loops.
    /// The loops made (a new list of `PmLoop`s), or null when no outer loop resulted.
    PmList* makeAllLoop(Shapes& s, Isects& c);
    ShapePack* searchShapeYoung(Shapes& s);
    ShapePack* searchShapeFromPick(Shapes& s, Isects& c);
    /// The walked shapes in order; empty when the walk failed.
    Shapes makeOneLoopList(Shapes& s, ShapePack* start);
    ShapePack* selectLeftShape(Shapes& candidates, ShapePack* arriving, int c);
    static ShapePack* chooseByDirection(Shapes& list, ShapePack* arriving);
    static SpCoord3 endDirection(ShapePack* shape, int reversed);
    static PmLoop* makeLoopFromList(Shapes& loop);
    static int checkShapeInside(PmLoop* loop, ShapePack* s);
    static int checkShapeInsideAll(PmList* loops, const std::vector<int>& directions, ShapePack* s, int direction);
    void appendOtherOutsideLoop(PmList* loops, std::vector<int>& directions, Shapes& s, Shapes& outer, int depth);
    static int touchCheck(const SpBezier& a, const SpBezier& b);
    static int touchCheckAll(Shapes& loop, ShapePack* k);
    void registLoopToFace(PmList* loops);

    // Divided trimming.
    /// The loop records (a new list, one reference held for the caller); null when the walks ran
    /// away (`kRunaway`).
    PmList* makeAllLoopDivide(Shapes& s);
    static ShapePack* searchShapeLong(Shapes& s);
    static void checkUsedCount(Shapes& loop);
    void registLoopToFaceDivide(PmList* records);
    void appendOtherOutsideLoopDivide(std::vector<LoopPack*>& outers, LoopPack* r, std::vector<LoopPack*>& group);
    static int touchdCheckAllDivide(LoopPack* r, LoopPack* r2);
    static int sameShapeUsed(LoopPack* a, LoopPack* b);
    static std::vector<LoopPack*> appendInnerLoop(std::vector<LoopPack*>& holes, std::vector<LoopPack*>& group);

    // Validity check.
    void checkTrimSurf(SpArrayI& codes, TpArray<SpCoord3>& points);
    int trimCheckFatal(PmList* curves, SpArrayI& codes, TpArray<SpCoord3>& points);
    int trimCheckAccumlate(PmList* curves, SpArrayI& codes, TpArray<SpCoord3>& points);

private:
    void init();
    void copyFrom(const GtTrimSurf& other);
    void releaseHeld();
    void storeInputs(PmSurface* surface, PmList* boundaries);
    void readinessCheck();
    /// The patch's model-space point at the parameter-plane point (u, w) = (x, y).
    SpCoord3 patchPoint(const SpCoord3& uw);
    /// A new shape owned by the run (kept in `owned`).
    ShapePack* newShape(const SpBezier& curve, int number, int attr);
    IsectPack* newIsect(const SpCoord3& point, int number);
    /// Releases every record of the run.
    void releaseRun();
    /// One more step of a bounded pass: false (result `kRunaway`) when the pass ran away.
    bool stepAllowed(long& steps, long limit);

    PmList* boundaryList = nullptr;
    PmList* pickList = nullptr;
    PmList* trimSurfList = nullptr;
    PmSurface* baseSurface = nullptr;
    PmSurface* resultSurface = nullptr;
    SpCoord3 pickPoint;
    SpCoord3 checkPoint;
    double projectTol = 0.01;
    double trimTol = 0.01;
    double maxDistance = 0.0;
    double higeLength = -1.0;
    int higeNoCheck = 0;
    int trimMode = kPlain;
    int trimCheck = kCheckNotRun;
    int noProjectNear = 0;
    int userLoopMade = 0;
    int pickGiven = 0;
    int shapeCounter = 0;
    int isectCounter = 0;
    int outerCount = 0;

    // Records made by the current run; released at its end.
    std::vector<ShapePack*> ownedShapes;
    std::vector<IsectPack*> ownedIsects;
};
