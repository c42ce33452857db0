// The tool, its shank, chucks and holder as a stack of bodies of revolution around the tool axis.
#pragma once

#include <array>

namespace tavdiravu {

class ParameterStore;

// One body of revolution. Heights are along the tool axis from the tool point (tip + r).
struct ToolBody {
    static constexpr int kAbsent = -1;
    static constexpr int kFlat = 1;
    static constexpr int kBall = 2;
    static constexpr int kCornerRadius = 3;
    static constexpr int kInsert = 4;
    static constexpr int kCone = 10;

    int shape = kAbsent;     // 0: built but not used by the checks
    double radius = 0;       // R
    double cornerRadius = 0; // r
    double taperStart = 0;
    double outerRadius = 0;  // R', the larger radius of a cone
    double coneHeight = 0;   // H
    double lengthRadius = 0; // radius of a cone at its body length
    double length = 0;       // usable length above the lowest point
    double insertHeight = 0;
    double insertRadius = 0;
    double radiusSquared = 0;
    double axialOffset = 0; // of the lowest point from the tool point
    double topHeight = 0;   // the axial offset of the next body above
    double engagedHeight = 0;
    double interferenceDepth = 0;

    [[nodiscard]] bool present() const { return shape >= kFlat; }
};

// Bodies: 0 cutting part, 1 taper cone or safety disc, 2 unused, 3 to 5 copies of 0 to 2 widened
// by the approach safety distance, 6 shank, 7 to 14 tapers and cylinders of chucks 1 to 4,
// 15 and 16 holder taper and holder.
class ToolAssembly {
public:
    static constexpr int kBodies = 17;
    static constexpr double kLarge = 1000000;

    // Builds every body from the parameters; may lower TAPER-Z (first build only) and shorten
    // TOOL_EDGE_LENG to a cone that ends below the flute. holderSafetyMm widens the holder bodies.
    void build(ParameterStore& parameters, double holderSafetyMm, double toleranceMm = 0.0001);

    [[nodiscard]] const ToolBody& body(int index) const { return bodies_[index]; }
    /// The cutting core raises a body's engaged height and interference depth.
    [[nodiscard]] ToolBody& mutableBody(int index) { return bodies_[index]; }
    /// Adds `byMm` to every radius of every body (negative: shrinks, not below 0).
    void widenAll(double byMm);
    /// A move's points shifted by the body's axial offset along the tool axis of the cutting
    /// plane (0 +Z, 1 +X, 2 -X, 3 +Y, 4 -Y). False, with the points unchanged, for an absent body.
    bool offsetAlongAxis(int index, int plane, const float start[3], const float end[3], float outStart[3],
                         float outEnd[3]) const;
    [[nodiscard]] bool taperLowered() const { return taperLowered_; }
    [[nodiscard]] double holderSafetyMm() const { return holderSafetyMm_; }

private:
    void classify(ToolBody& body) const;
    void buildTaper(ParameterStore& parameters);
    void buildHolder(const ParameterStore& parameters);

    std::array<ToolBody, kBodies> bodies_{};
    double holderSafetyMm_ = 0;
    double toleranceMm_ = 0.0001;
    bool taperLowered_ = false;
};

} // namespace tavdiravu
