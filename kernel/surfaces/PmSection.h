// A section: a planar contour that also carries the frame of the cut (an origin and unit x and
// y directions), drawn as two axis arrows beside the contour's own arrow head.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/surfaces/PmContour.h"

inline constexpr int kPmCompCurveSectionId = 1172;

/// The display composite of a section: the contour's drawing, its arrow and the frame axes.
class KQ_EXPORT PmCompCurveDrawSection : public PmCompCurveDrawContour {
public:
    PmCompCurveDrawSection() = default;
    int geometryId() override { return 33; }
    /// As the composite's; the index is -1 for the contour's arrow, -2 for the x axis arrow,
    /// -3 for the y axis arrow.
    int pickUpCheckComposit(Pm_project_a_point* pick, SpMat44* view, SpMat44* second, double* parameter, double* point,
                            int* path) override;
    /// Replaces both axis arrows; nothing changes when the x arrow cannot be placed, and the
    /// y arrow is left out when it cannot.
    virtual void setFrameAxes(const SpCoord3& origin, const SpCoord3& xDirection, double xLength,
                              const SpCoord3& yDirection, double yLength, const SpCoord3& normal, double wingLength,
                              double wingAngle);

protected:
    ~PmCompCurveDrawSection() override;

private:
    static constexpr int kXLines = 3;
    static constexpr int kFrameLines = 7;
    /// x wing 1, x wing 2, x shaft, y wing 1, y wing 2, y head closure, y shaft.
    PmLine* frame[kFrameLines] = {};
};

class KQ_EXPORT PmCompCurveSection : public PmCompCurveContour {
public:
    PmCompCurveSection() = default;
    /// The frame from planeToWorld's origin and x and y axes.
    PmCompCurveSection(const SpMat44& worldToPlane, const SpMat44& planeToWorld);
    explicit PmCompCurveSection(const std::uint8_t* record);
    static PmObject* newObject() { return new PmCompCurveSection(); }

    int isA() const override { return kPmCompCurveSectionId; }
    int savePart(PrFile* file) override;
    int loadPart(PrFile* file) override;
    PmObject* duplicate() const override { return new PmCompCurveSection(this); }
    int geometryId() override { return 23; }
    PmGeom* drawingGeom() override;
    /// The contour and the section frame; a mirror turns the plane frame keeping its z.
    void transform(SpMat44* matrix, int kind) override;
    int geomType() override { return 302; }
    int geomData(void* destination) override;
    /// The contour's arrow and both axis arrows as lines (lengths from the axis-length fields).
    PmList* makeDrawGeomList() override;

    /// The curve alone moves; plane frame and section frame stay.
    void transformCurve(SpMat44* matrix) { PmCompCurve::transform(matrix, 0); }
    void transformCurveMirror(SpMat44* matrix) { PmCompCurve::transform(matrix, 3); }

    SpCoord3& sectionOrigin() { return origin; }
    SpCoord3& sectionDirectionX() { return dirX; }
    SpCoord3& sectionDirectionY() { return dirY; }
    double axisLengthX() const { return values[0]; }
    double axisLengthY() const { return values[1]; }
    double axisArrowLengthX() const { return values[2]; }
    double axisArrowLengthY() const { return values[3]; }
    double axisArrowAngleX() const { return values[4]; }
    double axisArrowAngleY() const { return values[5]; }

protected:
    explicit PmCompCurveSection(const PmCompCurveSection* other);
    ~PmCompCurveSection() override = default;

private:
    SpCoord3 origin;
    SpCoord3 dirX;
    SpCoord3 dirY;
    /// Axis lengths x and y, axis arrow lengths x and y, axis arrow angles x and y.
    double values[6] = {20.0, 20.0, 10.0, 10.0, 0.3, 0.3};
};
