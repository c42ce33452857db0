// Contours the CAM side works with: a planar contour with its plane frame, a spatial contour
// and the machining contour with its hole, start and end marks and attributes; each drawn
// through a display composite that adds its arrows and marks and tells in picking whether an
// arrow was hit.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/surfaces/PmCompCurve.h"
#include "kernel/values/SpMat44.h"

#include <cstdint>

class PmLine;

inline constexpr int kPmCompCurveContourId = 1171;
inline constexpr int kPmCompCurveContour3dId = 1173;
inline constexpr int kPmCompCurveContourQ3Id = 1176;

/// The two wing points of an arrow head at tip pointing along direction, in the plane with
/// that normal: 0, or -1 when the length is below 1e-6, a vector is null or the direction is
/// not perpendicular to the normal.
KQ_EXPORT int arrowWingPoints(const SpCoord3& tip, const SpCoord3& direction, const SpCoord3& normal, double length,
                              double angle, SpCoord3& wing1, SpCoord3& wing2);

/// The display composite of a planar contour: the members' drawing plus an arrow head.
class KQ_EXPORT PmCompCurveDrawContour : public PmComposit {
public:
    PmCompCurveDrawContour() = default;
    int geometryId() override { return 32; }
    /// As the composite's; a hit on a wing of the arrow reports index -1.
    int pickUpCheckComposit(Pm_project_a_point* pick, SpMat44* view, SpMat44* second, double* parameter, double* point,
                            int* path) override;
    /// Replaces the arrow head; nothing changes when its wings cannot be placed.
    virtual void setArrow(const SpCoord3& tip, const SpCoord3& direction, const SpCoord3& normal, double length,
                          double angle);

protected:
    ~PmCompCurveDrawContour() override;
    /// Removes a held member line from the members and releases it.
    void dropLine(PmLine*& line);
    /// A new line held here and added as a member.
    PmLine* addLine(const SpCoord3& a, const SpCoord3& b);

    PmLine* wings[2] = {};
};

/// The display composite of a machining contour: adds the hole mark.
class KQ_EXPORT PmCompCurveDrawContourQ3 : public PmCompCurveDrawContour {
public:
    PmCompCurveDrawContourQ3() = default;
    int geometryId() override { return 34; }
    /// Two circles of radius r and r/2 at the hole and a line from it to target.
    virtual void setHoleMark(const SpCoord3& hole, double radius, const SpCoord3& normal, const SpCoord3& target);

protected:
    ~PmCompCurveDrawContourQ3() override = default;
};

/// The display composite of a spatial contour: arrows at both ends.
class KQ_EXPORT PmCompCurveDrawContour3d : public PmComposit {
public:
    PmCompCurveDrawContour3d() = default;
    int geometryId() override { return 31; }
    /// As the composite's; a hit on an arrow reports index -1.
    int pickUpCheckComposit(Pm_project_a_point* pick, SpMat44* view, SpMat44* second, double* parameter, double* point,
                            int* path) override;
    /// Replaces the arrows: an unpickable one at the start, one at the end.
    virtual void setArrows(const SpCoord3& start, const SpCoord3& end, const SpCoord3& direction, double length,
                           double angle);

protected:
    ~PmCompCurveDrawContour3d() override = default;
};

/// A contour lying in a plane, with the plane's frame.
class KQ_EXPORT PmCompCurveContour : public PmCompCurve {
public:
    PmCompCurveContour() = default;
    PmCompCurveContour(const SpMat44& worldToPlane, const SpMat44& planeToWorld);
    explicit PmCompCurveContour(const std::uint8_t* record);
    static PmObject* newObject() { return new PmCompCurveContour(); }

    int isA() const override { return kPmCompCurveContourId; }
    int savePart(PrFile* file) override;
    int loadPart(PrFile* file) override;
    PmObject* duplicate() const override { return new PmCompCurveContour(this); }
    int geometryId() override { return 22; }
    PmGeom* drawingGeom() override;
    void transform(SpMat44* matrix, int kind) override;
    /// Second point the contour start, third the plane's normal; 1.
    int getPlane(SpCoord3& point, SpCoord3& origin, SpCoord3& normal) override;
    int geomDataSize() override { return kRecordBytes; }
    int geomData(void* destination) override;

    const SpMat44& worldToPlane() const { return toPlane; }
    const SpMat44& planeToWorld() const { return toWorld; }
    /// The plane's unit normal.
    SpCoord3 planeNormal() const;

protected:
    explicit PmCompCurveContour(const PmCompCurveContour* other);
    ~PmCompCurveContour() override = default;
    /// Moves the plane frame with the matrix (mirrored with the given flag for kind 3).
    void transformFrame(SpMat44* matrix, int kind, int mirrorFlag);

    SpMat44 toPlane;
    SpMat44 toWorld;
};

/// A spatial contour, drawn with arrows at both ends.
class KQ_EXPORT PmCompCurveContour3d : public PmCompCurve {
public:
    PmCompCurveContour3d() = default;
    explicit PmCompCurveContour3d(const std::uint8_t* record) : PmCompCurve(record) { }
    /// A closed rectangle with corner arcs in the plane of planeToWorld.
    PmCompCurveContour3d(const SpCoord3& corner1, const SpCoord3& corner2, double radius, const SpMat44& unused,
                         const SpMat44& planeToWorld);
    /// An open rectangular spiral in the plane of planeToWorld.
    PmCompCurveContour3d(const SpCoord3& corner1, const SpCoord3& corner2, double pitch, int unusedInt,
                         const SpMat44& unused, const SpMat44& planeToWorld);
    static PmObject* newObject() { return new PmCompCurveContour3d(); }

    int isA() const override { return kPmCompCurveContour3dId; }
    PmObject* duplicate() const override { return new PmCompCurveContour3d(this); }
    int geometryId() override { return 21; }
    int geomType() override { return 303; }
    PmGeom* drawingGeom() override;

protected:
    explicit PmCompCurveContour3d(const PmCompCurveContour3d* other) : PmCompCurve(other) { }
    ~PmCompCurveContour3d() override = default;
    /// Installs a member list and recomputes the box from all its members.
    void itemList(PmList* list);
};

/// The machining contour: a planar contour with hole, start and end marks and attributes.
class KQ_EXPORT PmCompCurveContourQ3 : public PmCompCurveContour {
public:
    PmCompCurveContourQ3() = default;
    PmCompCurveContourQ3(const SpMat44& worldToPlane, const SpMat44& planeToWorld) :
        PmCompCurveContour(worldToPlane, planeToWorld)
    {
    }
    PmCompCurveContourQ3(const SpCoord3& corner1, const SpCoord3& corner2, double radius, const SpMat44& worldToPlane,
                         const SpMat44& planeToWorld);
    PmCompCurveContourQ3(const SpCoord3& corner1, const SpCoord3& corner2, double pitch, int unusedInt,
                         const SpMat44& worldToPlane, const SpMat44& planeToWorld);
    explicit PmCompCurveContourQ3(const std::uint8_t* record);
    static PmObject* newObject() { return new PmCompCurveContourQ3(); }

    int isA() const override { return kPmCompCurveContourQ3Id; }
    int savePart(PrFile* file) override;
    int loadPart(PrFile* file) override;
    PmObject* duplicate() const override { return new PmCompCurveContourQ3(this); }
    int geometryId() override { return 24; }
    PmGeom* drawingGeom() override;
    void transform(SpMat44* matrix, int kind) override;
    int geomData(void* destination) override;
    /// The two wing lines at the contour's end, or null.
    PmList* makeDrawGeomList() override;

    void setHole(const SpCoord3& p) override;
    void setStart(const SpCoord3& p) override;
    void setEnd(const SpCoord3& p) override;
    int infoHole(SpCoord3& p) override;
    /// The start mark and its flag; without a mark the contour start, or for a closed contour
    /// of other than one member the middle of its first member.
    int infoStart(SpCoord3& p) override;
    int infoEnd(SpCoord3& p) override;

    void clearHoleStartEnd() { holeFlag = startFlag = endFlag = 0; }
    void clearHole() { holeFlag = 0; }
    void clearStart() { startFlag = 0; }
    void clearEnd() { endFlag = 0; }
    int attributeByte1() const { return attrBytes[0]; }
    int attributeByte2() const { return attrBytes[1]; }
    int attributeByte3() const { return attrBytes[2]; }
    double attributeValue1() const { return attrValues[0]; }
    double attributeValue2() const { return attrValues[1]; }
    double attributeValue3() const { return attrValues[2]; }
    double attributeValue4() const { return attrValues[3]; }
    void attributeByte1(int v) { attrBytes[0] = static_cast<std::uint8_t>(v); }
    void attributeByte2(int v) { attrBytes[1] = static_cast<std::uint8_t>(v); }
    void attributeByte3(int v) { attrBytes[2] = static_cast<std::uint8_t>(v); }
    void attributeValue1(double v) { attrValues[0] = v; }
    void attributeValue2(double v) { attrValues[1] = v; }
    void attributeValue3(double v) { attrValues[2] = v; }
    void attributeValue4(double v) { attrValues[3] = v; }
    /// The curve and the marks move; the plane frame stays.
    void transformCurve(SpMat44* matrix);
    void transformCurveMirror(SpMat44* matrix);

protected:
    explicit PmCompCurveContourQ3(const PmCompCurveContourQ3* other);
    ~PmCompCurveContourQ3() override = default;

private:
    void transformMarks(SpMat44* matrix);
    /// The fallback of `infoStart` and `infoEnd` without a mark.
    SpCoord3 markFallback(const SpCoord3& contourPoint);

    SpCoord3 hole;
    SpCoord3 startMark;
    SpCoord3 endMark;
    double attrValues[4] = {};
    std::uint8_t holeFlag = 0;
    std::uint8_t startFlag = 0;
    std::uint8_t endFlag = 0;
    std::uint8_t attrBytes[3] = {};
    std::uint8_t reservedQ3[2] = {};
};
