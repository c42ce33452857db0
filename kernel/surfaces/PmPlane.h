// A plane with a drawing extent: a frame (x and y directions, normal and origin as the rows of
// a matrix that maps plane coordinates into the model) and a width and height that size the
// rectangle drawn for it. As geometry the plane is unbounded: only the drawing and the corner
// points read the extent.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmGeom.h"
#include "kernel/values/SpMat44.h"

class SpLine3;

inline constexpr int kPmPlaneId = 1231;

class KQ_EXPORT PmPlane : public PmGeom {
public:
    /// The frame through origin with that normal (three doubles each).
    PmPlane(const double* origin, const double* normal, double width, double height);
    PmPlane(const SpCoord3& origin, const SpCoord3& normal, double width, double height);
    /// The frame with origin o, x axis towards px and py on the positive y side.
    PmPlane(const SpCoord3& o, const SpCoord3& px, const SpCoord3& py, double width, double height);
    /// The frame matrix as given (plane to model coordinates).
    PmPlane(const SpMat44& frame, double width, double height);
    /// Count 0; frame and extent copied.
    explicit PmPlane(const PmPlane* other);
    PmPlane(const PmPlane& other) :
        PmGeom(), frame(other.frame), planeWidth(other.planeWidth), planeHeight(other.planeHeight)
    {
    }
    PmPlane& operator=(const PmPlane& other);

    /// The unit frame with a 10 by 10 extent, for the object factory.
    static PmObject* newObject() { return new PmPlane(); }
    SpMat44& planeData() { return frame; }
    SpCoord3 origin() const;
    SpCoord3 normal() const;
    /// The rectangle of `createPlaneRect` for this plane.
    void planeGetPoint(SpCoord3* points) const;
    /// Its four edges, then the marker line.
    void planeGetLine(SpLine3* lines) const;
    /// The corners O + f X + g Y, O - f X + g Y, O - f X - g Y, O + f X - g Y (f, g half the
    /// width and height) and a marker from O - 0.9 f X - 0.9 g Y, 0.1 f long along X.
    static void createPlaneRect(const double m[4][4], double width, double height, SpCoord3* out);

    int isA() const override { return kPmPlaneId; }
    int savePart(PrFile* file) override;
    int loadPart(PrFile* file) override;
    PmObject* duplicate() const override;

    int changeArrangement(Pm_geom_arrangement kind, double* extra) override;
    int geometryId() override { return 11; }
    int geometryType() override { return kGeomTypePlane; }
    /// A composite of the outline's four lines and a short marker at the (+x, +y) corner.
    PmGeom* drawingGeom() override;
    int isPlane() override { return 1; }
    /// Every pick hits a plane; no output is written.
    int pickUpCheck(Pm_project_a_point* pick, SpMat44* view, SpMat44* second, double* parameter, double* point,
                    int& index) override;
    double length() override { return 0.0; }
    GtIntersect* intersect(SpCoord3& p) override;
    GtIntersect* intersect(PmGeom* other) override;
    /// The four corners in the outline's order.
    PmList* endPoint() override;
    PmPoint* centerPoint() override;
    PmPoint* originPoint() override;
    SpCoord3 startP() override { return origin(); }
    SpCoord3 endP() override { return origin(); }
    SpCoord3 middleP() override { return origin(); }
    SpCoord3 getTangent(double /*t*/) override { return origin(); }
    int isStart(double& /*t*/) override { return 0; }
    int isStart(SpCoord3& /*p*/) override { return 0; }
    int isEnd(double& /*t*/) override { return 0; }
    int isEnd(SpCoord3& /*p*/) override { return 0; }
    /// 1 when p lies within 1e-6 of the plane, whatever the extent.
    int isOnEntity(SpCoord3& p) override;
    /// The frame followed by the matrix; the extent stays.
    void transform(SpMat44* matrix, int kind) override;
    int getPlane(SpCoord3& point, SpCoord3& origin, SpCoord3& normal) override;

    virtual double width(double w);
    virtual double width();
    virtual double height(double h);
    virtual double height();

protected:
    PmPlane() = default;
    ~PmPlane() override = default;

private:
    /// The frame through origin with that normal, mapping plane to model coordinates.
    void frameFrom(const SpCoord3& origin, const SpCoord3& normal);

    SpMat44 frame;
    double planeWidth = 10.0;
    double planeHeight = 10.0;
};
