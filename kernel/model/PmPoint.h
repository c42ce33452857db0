// Entities anchored at one point: the model-space point that every query handing out points
// returns, a text label at a point, and a dimension that shows the measure of another entity.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmGeom.h"
#include "kernel/values/SpString.h"

#include <cstdint>

inline constexpr int kPmPointId = 1101;
inline constexpr int kGmStringId = 1341;
inline constexpr int kGmStringChunkId = 2;
inline constexpr int kPmDimId = 1351;

class KQ_EXPORT PmPoint : public PmGeom {
public:
    explicit PmPoint(const double* xyz);
    explicit PmPoint(const SpCoord3& p);
    /// Count 0, the other's point.
    explicit PmPoint(const PmPoint* other);
    PmPoint(const PmPoint& other) : PmGeom(), point(other.point) { }
    PmPoint& operator=(const PmPoint& other)
    {
        point = other.point;
        return *this;
    }

    SpCoord3& pointData() { return point; }
    /// A new point at the origin, for the object factory.
    static PmObject* newObject() { return new PmPoint(); }

    int isA() const override { return kPmPointId; }
    int savePart(PrFile* file) override;
    int loadPart(PrFile* file) override;
    PmObject* duplicate() const override;

    int changeArrangement(Pm_geom_arrangement kind, double* extra) override;
    int geometryId() override { return 0; }
    int geometryType() override { return kGeomTypePoint; }
    /// The degenerate box at the point; 0.
    int getBoundary(SpBox& box) override;
    int isPoint() override { return 1; }
    /// Hit when the point seen through view lies within the aperture of the pick ray.
    int pickUpCheck(Pm_project_a_point* pick, SpMat44* view, SpMat44* second, double* parameter, double* hit,
                    int& index) override;
    int fenceCheck(CaFencePara& fence) override;
    double length() override { return 0.0; }
    GtIntersect* intersect(SpCoord3& p) override;
    GtIntersect* intersect(PmGeom* other) override;
    PmList* endPoint() override;
    PmPoint* centerPoint() override;
    PmPoint* originPoint() override;
    SpCoord3 startP() override { return point; }
    SpCoord3 endP() override { return point; }
    SpCoord3 middleP() override { return point; }
    /// The point itself, not a direction.
    SpCoord3 getTangent(double /*t*/) override { return point; }
    int isStart(double& /*t*/) override { return 0; }
    int isStart(SpCoord3& p) override;
    int isEnd(double& /*t*/) override { return 0; }
    int isEnd(SpCoord3& p) override;
    int isOnEntity(SpCoord3& p) override;
    void tangentVector(double& t, SpCoord3& out, int flag) override;
    int directionVectorOfStart(SpCoord3& out, int flag) override;
    int directionVectorOfEnd(SpCoord3& out, int flag) override;
    void transform(SpMat44* matrix, int kind) override;
    int geomType() override { return 201; }
    int geomDataSize() override { return 24; }
    int geomData(void* destination) override;

protected:
    /// The origin; made by the object factory.
    PmPoint() = default;
    ~PmPoint() override = default;

    SpCoord3 point;
};

/// A text label anchored at a point.
class KQ_EXPORT GmString : public PmPoint {
public:
    GmString(const double* xyz, const char* text, int a, int b);
    GmString(const SpCoord3& p, const char* text, int a, int b);
    /// The text is number with digits decimals.
    GmString(const SpCoord3& p, double number, int digits, int a, int b);
    /// Copies position, text and all four flag bytes.
    explicit GmString(const GmString* other);
    GmString(const GmString&) = delete;
    GmString& operator=(const GmString&) = delete;

    const char* textData() const { return text; }
    int flagB() const { return textFlags[1]; }
    /// The text becomes number printed with digits decimals ("%.<digits>lf"), however long.
    void setValueText(double number, int digits);

    int isA() const override { return kGmStringId; }
    int savePart(PrFile* file) override;
    int loadPart(PrFile* file) override;
    PmObject* duplicate() const override;
    int geometryId() override { return 200; }
    int geometryType() override { return kGeomTypeText; }
    int isPoint() override { return 0; }
    /// Hit when the ray passes the text's box: 8 pixels per character wide, 18 pixels high
    /// below the anchor, widened by the aperture.
    int pickUpCheck(Pm_project_a_point* pick, SpMat44* view, SpMat44* second, double* parameter, double* hit,
                    int& index) override;

    /// A new empty text, for the object factory.
    static PmObject* newObject() { return new GmString(); }

protected:
    GmString() = default;
    ~GmString() override = default;
    /// The text-box test alone.
    int textPick(Pm_project_a_point* pick, SpMat44* view, double* parameter, double* hit);

    std::uint8_t textFlags[4] = {};
    SpString text;
};

/// A dimension: a number shown at a point, tied to the entity it measures (one reference).
class KQ_EXPORT PmDim : public GmString {
public:
    /// Text of value with 3 decimals, flags 1 and 0, no entity.
    PmDim(const SpCoord3& anchor, double value);
    /// Copies value, style and spare; deep 1 also duplicates the measured entity.
    PmDim(const PmDim* other, int deep);
    PmDim(const PmDim&) = delete;
    PmDim& operator=(const PmDim&) = delete;

    /// Drops the reference to the current entity and references the new one (null allowed).
    void setDimEntity(PmGeom* entity);
    PmGeom* dimEntity() const { return measured; }
    double dimValue() const { return value; }

    int isA() const override { return kPmDimId; }
    void registerSave() override;
    int savePart(PrFile* file) override;
    int loadPart(PrFile* file) override;
    PmObject* duplicate() const override;
    int geometryId() override { return 210; }
    int geometryType() override { return kGeomTypePoint; }
    int getBoundary(SpBox& box) override;
    PmGeom* drawingGeom() override;
    int pickUpCheck(Pm_project_a_point* pick, SpMat44* view, SpMat44* second, double* parameter, double* hit,
                    int& index) override;
    int fenceCheck(CaFencePara& fence) override;
    /// Moves the anchor and the entity, then shows the entity's new measure.
    void transform(SpMat44* matrix, int kind) override;

    static PmObject* newObject() { return new PmDim(); }

protected:
    PmDim();
    ~PmDim() override;

private:
    double value = 0.0;
    std::uint8_t dimStyle[16] = {};
    PmGeom* measured = nullptr;
    std::int32_t dimSpare = 0;
};
