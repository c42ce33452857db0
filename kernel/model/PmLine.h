// The straight-segment entity and the arrow drawn as a line with a head. Queries that build
// pieces (division, trimming, extension, offset) make new lines and leave the entity as it is.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmCurve.h"
#include "kernel/values/SpLine3.h"

#include <cstdint>

inline constexpr int kPmLineId = 1111;
inline constexpr int kPmArrowId = 1311;

class KQ_EXPORT PmLine : public PmCurve {
public:
    PmLine(const double* start, const double* end);
    explicit PmLine(const SpLine3& line);
    PmLine(const SpCoord3& start, const SpCoord3& end);
    /// Copies line and box; count 0.
    explicit PmLine(const PmLine* other);
    PmLine(const PmLine& other) = default;
    PmLine& operator=(const PmLine& other) = default;

    SpLine3& lineData() { return line; }
    /// A line (0,0,0)-(1,1,1) with an empty box, for the object factory.
    static PmObject* newObject() { return new PmLine(); }

    int isA() const override { return kPmLineId; }
    int savePart(PrFile* file) override;
    int loadPart(PrFile* file) override;
    PmObject* duplicate() const override;

    int changeArrangement(Pm_geom_arrangement kind, double* extra) override;
    int geometryId() override { return 1; }
    int geometryType() override { return kGeomTypeLine; }
    /// A two-point display polyline, start and end.
    PmGeom* drawingGeom() override;
    int pickUpCheck(Pm_project_a_point* pick, SpMat44* view, SpMat44* second, double* parameter, double* hit,
                    int& index) override;
    /// 1 inside, -1 outside; across the border 4 when the start is inside, 3 when the end is,
    /// else 0.
    int fenceCheck(CaFencePara& fence) override;
    /// Ray pick of the segment from s to e: 1 hit, -1 miss.
    static int pickSegment(const SpCoord3& s, const SpCoord3& e, Pm_project_a_point* pick, SpMat44* view,
                           SpMat44* second, double* parameter, double* hit);
    /// Fence test of the polyline through n points, answered as fenceCheck does for a line, with
    /// the first point as its start and the last as its end.
    static int fenceCheckPolyline(CaFencePara& fence, const SpCoord3* points, int n);
    double length() override { return line.length(); }
    GtIntersect* intersect(SpCoord3& p) override;
    GtIntersect* intersect(PmGeom* other) override;
    PmList* endPoint() override;
    PmPoint* centerPoint() override;
    PmPoint* originPoint() override;
    SpCoord3 startP() override { return line.s; }
    SpCoord3 endP() override { return line.e; }
    SpCoord3 middleP() override;
    /// The unit direction from start to end, whatever t.
    SpCoord3 getTangent(double t) override;
    int isStart(double& t) override;
    int isStart(SpCoord3& p) override;
    int isEnd(double& t) override;
    int isEnd(SpCoord3& p) override;
    double startParameter() override { return 0.0; }
    double endParameter() override { return 1.0; }
    int isNearEndPoint(SpCoord3& p) override;
    int isOnEntity(SpCoord3& p) override;
    void reverseGeom() override { line.reverseDirection(); }
    void tangentVector(double& t, SpCoord3& out, int flag) override;
    int directionVectorOfStart(SpCoord3& out, int flag) override;
    int directionVectorOfEnd(SpCoord3& out, int flag) override;
    void transform(SpMat44* matrix, int kind) override;
    /// Pieces between the parameters in the order given; pieces shorter than 1e-6 are left out.
    PmList* divideByparam(SpArrayD& params) override;
    PmList* divideByParamForTrimBoth(double a, double b, PmGeom* g1, PmGeom* g2) override;
    /// The line from the nearer end to the point at t.
    PmList* expand(PmGeom* goal, double& t, double& t2) override;
    /// Lines moved in the XY plane by distance to the left (side 1), right (-1) or both (2).
    PmList* offsetEntity(SpMat44& matrix, double* extra, double& distance, int side, int option) override;
    int getPlane(SpCoord3& point, SpCoord3& origin, SpCoord3& normal) override;
    PmList* getPointsByDivideCount(int n) override;
    PmList* getPointsByDistance(double step, SpCoord3& near) override;
    void getPointByDistance(double d, SpCoord3& out, int fromStart) override;
    PmPoint* getPointByParam(double t, double t2) override;
    PmGeom* stretchEnt(SpCoord3& pick, SpCoord3& target) override;
    int geomType() override { return 202; }
    int geomDataSize() override { return 48; }
    int geomData(void* destination) override;

protected:
    PmLine();
    ~PmLine() override = default;
    void newBoundary();

    SpLine3 line;
};

/// A line drawn with an arrow head; the eight style bytes are kept for the drawing code.
class KQ_EXPORT PmArrow : public PmLine {
public:
    PmArrow(const double* start, const double* end);
    explicit PmArrow(const SpLine3& line);
    PmArrow(const SpCoord3& start, const SpCoord3& end);
    explicit PmArrow(const PmArrow* other);

    static PmObject* newObject() { return new PmArrow(); }
    const std::uint8_t* style() const { return arrowStyle; }
    /// The label byte (the first byte of the style's second word), a character code.
    void label(std::uint8_t code) { arrowStyle[4] = code; }

    int isA() const override { return kPmArrowId; }
    int savePart(PrFile* file) override;
    int loadPart(PrFile* file) override;
    PmObject* duplicate() const override;
    int geometryId() override { return 110; }
    int geometryType() override { return kGeomTypeDisplay; }

protected:
    PmArrow();
    ~PmArrow() override = default;

private:
    void setDefaultStyle();
    std::uint8_t arrowStyle[8] = {};
};

/// The label of an axis key code: the first byte of the record's second 32-bit word. Codes
/// below 128 give that one character (size at least 2), codes 144 to 153 give U+, U-, W+, W-,
/// X+, X-, Y+, Y-, Z+, Z- (size at least 3). The label's length, or 0 (nothing written).
int pm_axis__direction_label(const std::uint8_t* record, int size, char* out);
