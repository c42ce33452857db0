// The arrow head drawn on a contour to show its direction, and the drawing attributes of the
// cutter-location display.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmCurve.h"
#include "kernel/values/SpCoord3.h"

#include <cstdint>

inline constexpr int kPmArrowContour3dId = 1312;

/// What an arrow head stores: tip, back point, direction, head length and half opening angle
/// (radians) and its type (1: never picked).
struct PmArrowContour3dData {
    SpCoord3 arrowStartPoint;
    SpCoord3 arrowEndPoint;
    SpCoord3 arrowDirection;
    double arrowLength = 0.0;
    double arrowAngle = 5.0;
    std::int32_t type = 0;
    std::int32_t word = 0;
};

class KQ_EXPORT PmArrowContour3d : public PmCurve {
public:
    PmArrowContour3d(const double* tip, const double* back);
    PmArrowContour3d(const SpCoord3& tip, const SpCoord3& back);
    /// Copies the data; count 0.
    explicit PmArrowContour3d(const PmArrowContour3d* other);
    PmArrowContour3d(const PmArrowContour3d& other) = default;
    PmArrowContour3d& operator=(const PmArrowContour3d& other) = default;
    static PmObject* newObject() { return new PmArrowContour3d(); }

    void arrowStartPoint(const SpCoord3& p) { data.arrowStartPoint = p; }
    void arrowEndPoint(const SpCoord3& p) { data.arrowEndPoint = p; }
    void arrowDirection(const SpCoord3& v) { data.arrowDirection = v; }
    void arrowLength(double v) { data.arrowLength = v; }
    void arrowAngle(double v) { data.arrowAngle = v; }
    void type(int v) { data.type = v; }
    double arrowLength() const { return data.arrowLength; }
    double arrowAngle() const { return data.arrowAngle; }
    int type() const { return data.type; }
    PmArrowContour3dData& arrowData() { return data; }
    SpCoord3& arrowStartPoint() { return data.arrowStartPoint; }
    SpCoord3& arrowEndPoint() { return data.arrowEndPoint; }
    SpCoord3& arrowDirection() { return data.arrowDirection; }

    int isA() const override { return kPmArrowContour3dId; }
    int savePart(PrFile* file) override;
    int loadPart(PrFile* file) override;
    PmObject* duplicate() const override { return new PmArrowContour3d(this); }
    int geometryId() override { return 112; }
    int geometryType() override { return kGeomTypeDisplay; }
    /// The box of the tip alone; 0.
    int getBoundary(SpBox& box) override;
    /// A hit on either side of the head (never for type 1): 1, else -1.
    int pickUpCheck(Pm_project_a_point* pick, SpMat44* view, SpMat44* back, double* parameter, double* hit,
                    int& index) override;
    /// The fence's point test of the tip.
    int fenceCheck(CaFencePara& fence) override;
    /// Points as points, the direction as a unit vector; the kind is ignored.
    void transform(SpMat44* matrix, int kind) override;

protected:
    PmArrowContour3d() = default;
    ~PmArrowContour3d() override = default;

private:
    PmArrowContour3dData data;
};

/// Drawing attributes of the cutter-location display.
struct KQ_EXPORT PmAttr {
    static constexpr int kIndexColors = 15;

    std::uint8_t showFlags[4] = {1, 1, 1, 1};
    std::uint8_t pickMask = 3; ///< bit 0 records pickable, bit 1 markers
    std::uint8_t colorMode = 0;
    std::uint8_t solidLine = 1;
    std::uint8_t showLabels = 0;
    std::int32_t codeColor400 = 1;
    std::int32_t codeColor450 = 1;
    std::int32_t codeColor551 = 1;
    std::int32_t fixedColor = 1;
    std::int32_t firstColorIndex = 1;
    std::int32_t indexColors[kIndexColors] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    std::int32_t drawLimit = 10000;

    /// Mode 0 the fixed colour, 1 the given colour, 2 the colour at the index (entry 3 for an
    /// index outside the table), any other mode entry 3.
    int getColor(int color, int index) const;
};
