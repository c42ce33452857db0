// The tool paths of the two quick operations done on a raw block before a job: facing its top
// with a rectangular inward spiral at several depths, and milling positioning holes for the pins
// that put a turned-over block back in place. Both work on the cutter-location heights of the
// machine's Z origin at the block's top face: a pass touching that face lies at z = the tool's
// corner radius. No window code here.
#pragma once

#include "math/TPMCLPath.h"
#include "math/TPMPntsLine.h"

#include <memory>
#include <vector>

/// The cutting values of one condition and the tool that the quick operations read.
struct QuickPathTool {
    int type = 0; ///< 3 tapered, 4 drill
    double diameter = 0.0;
    double cornerRadius = 0.0;
    double tipWidth = 0.0; ///< tapered tools only
    double tipAngle = 0.0; ///< tapered tools only
};

struct QuickPathCondition {
    double feed = 0.0; ///< mm/min
    int spindle = 0;
    double stepDown = 0.0; ///< Z pitch
    double stepOver = 0.0; ///< XY pitch
};

/// True when a condition can drive a path: both pitches above 0 (a zero pitch would never end
/// the spiral legs or the depth levels).
bool IsUsableQuickCondition(const QuickPathCondition& cond);

/// The facing path over the area 0..sizeX × 0..sizeY.
class CCutFacePath {
public:
    QuickPathTool tool;
    QuickPathCondition cond;
    int direction = 0; ///< 0 counter-clockwise (first edge +X), 1 clockwise (first edge +Y)
    double sizeX = 0.0;
    double sizeY = 0.0;
    double depth = 0.0;
    bool rotaryUnit = false; ///< the configured machine has a rotary-axis unit

    /// The whole path: pattern, depth passes, approaches and descents, clearance links. Null
    /// when the condition is not usable.
    std::unique_ptr<TPMCLPath> BuildPath() const;

    /// The pattern alone at z = 0 (outer lap and inner legs).
    TPMPntsLine BuildPattern() const;
    /// The approach of pass `index` starting at p0 = (0, 0, z0): a ramp along the first edge
    /// from the approach's top down to p0, or a plunge on a short first edge.
    TPMPntsLine MakeApproach(int index, double z0) const;

    double HighHeight() const { return tool.cornerRadius + 10.0; }
    double ClearanceHeight() const { return tool.cornerRadius + 1.0; }

private:
    void SetupPathInfo(TPMCLPath& path) const;
    void AddDepthPasses(TPMCLPath& path) const;
    void InsertApproaches(TPMCLPath& path) const;
};

/// The pin holes: a helical descent, a small circle and a spiral out to the finishing radius
/// on every depth level of every hole.
class CMakeHolePath {
public:
    QuickPathTool tool;
    QuickPathCondition cond;
    int direction = 0; ///< 0 "Up Cut": every part runs clockwise; 1 counter-clockwise
    int holeCount = 2; ///< 2 or 4
    double pinDiameter = 0.0;
    double adjustment = 0.0; ///< added to the pin diameter (a small negative value)
    double depth = 0.0;
    double hx = 0.0;
    double hy = 0.0;
    bool rotaryUnit = false;

    /// Radius of the tool centre on the finishing turn.
    double OuterRadius() const { return (pinDiameter + adjustment) / 2.0 - tool.diameter / 2.0; }
    double InnerRadius() const { return tool.diameter / 5.0; }
    /// The hole centres (x, y) at z = corner radius, in cutting order.
    std::vector<TPMVec3D> HoleCentres() const;

    /// The helical path; null when the condition is not usable.
    std::unique_ptr<TPMCLPath> BuildHelicalPath() const;
    /// The machining settings every hole path carries (also the drilled one's).
    void SetupPathInfo(TPMCLPath& path) const;

    /// One element per depth level of the hole at c, appended to the path.
    void MakeHole(const TPMVec3D& c, TPMCLPath& path) const;

private:
    void MakeHelix(const TPMPntsLine& circle, double z, double top, TPMPntsLine& out) const;
    static void LinkLevels(TPMCLPath& path, const TPMCLPathElm& linkTemplate);
};
