// The effective tool of a calculation as point polygons: its circles, torus and taper cone,
// each within a chord tolerance, for drawing the inverted tool shapes into Z-maps.
#pragma once

#include "core/engine/IofObject.h"
#include "core/engine/IofPoint.h"

#include <vector>

class IofBasePolygon : public IofObject {
public:
    enum ToolKind { BALL = 0, FLAT = 1, RADIUS = 2 };

    /// `zmapType` 0 (OpenGL) raises the taper ring's tolerance.
    explicit IofBasePolygon(int zmapType);
    ~IofBasePolygon() override;

    /// Checks the tool and builds its polygons. 0, or -1, -2, -3, -20, -21, -22.
    [[nodiscard]] int Create(double diameter, double cornerRadius, double taperAngle, double taperLength, double stock);

    /// Segment count for an arc of radius q, sweep s and chord height e.
    static int SegmentCount(double q, double sweep, double chord);

    /// The chord tolerance (mm), the most a polygon's side lies inside its circle: this part of
    /// the tool's radius, held between the two bounds. The upper is half the tightest bound a
    /// path keeps (0.002 mm), so a large tool's polygons never show; the lower keeps a small
    /// tool's circles from needing ever more sides as it shrinks, where finer would only cost
    /// drawing time.
    static constexpr double kChordPerRadius = 0.0001;
    static constexpr double kLeastChordMm = 0.0001;
    static constexpr double kMostChordMm = 0.001;

    int m_nZmapType = 0;
    int m_nToolKind = BALL;
    double m_dDiameter = 0.0;   ///< D = diameter + 2 stock
    double m_dToolRad = 0.0;    ///< r = D / 2
    double m_dCornerRad = 0.0;  ///< R
    double m_dTaperAngle = 0.0; ///< a
    double m_dTaperEnd = 0.0;   ///< H = stock + taper length
    double m_dFlatRad = 0.0;    ///< c = r - R
    double m_dTol = kMostChordMm;

    int m_nHalfCircle = 0;
    double m_dHalfCircleStep = 0.0;
    std::vector<IofPoint3d> m_halfCircle;

    int m_nFlatCircle = 0;
    double m_dFlatCircleStep = 0.0;
    std::vector<IofPoint3d> m_flatCircle;

    int m_nTorusMeridians = 0;
    double m_dTorusMeridianStep = 0.0;
    int m_nTorusProfile = 0;
    double m_dTorusProfileStep = 0.0;
    /// n_a meridians of n_m + 1 points each, meridian by meridian.
    std::vector<IofPoint3d> m_torus;

    static constexpr int kSemiLevels = 5;
    int m_nSemi[kSemiLevels] = {0, 0, 0, 0, 0};
    double m_dSemiStep[kSemiLevels] = {0, 0, 0, 0, 0};
    std::vector<IofPoint3d> m_semi[kSemiLevels];

    /// Holds n + 1; the array has n + 2 points (one step past 90 degrees).
    int m_nQuarterArc = 0;
    double m_dQuarterArcStep = 0.0;
    std::vector<IofPoint3d> m_quarterArc;

    int m_nTaperRing = 0;
    double m_dTaperRingStep = 0.0;
    double m_dTaperRingTol = 0.0;
    /// Four points per segment: inner tangent, tangent, end, inner end.
    std::vector<IofPoint3d> m_taperRing;

private:
    void MakeTorus();
    void MakeHalfCircle();
    void MakeFlatCircle();
    void MakeSemiLevels();
    void MakeQuarterArc();
    void MakeTaperRing();
};
