#include "diravu/lib/ToolAssembly.h"

#include "diravu/lib/ParameterStore.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace tavdiravu {
namespace {

double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

ToolBody clearedBody()
{
    ToolBody body;
    body.length = ToolAssembly::kLarge;
    return body;
}

void widen(ToolBody& body, double byMm)
{
    body.radius += byMm;
    body.outerRadius += byMm;
    body.radiusSquared = body.radius * body.radius;
    body.engagedHeight = 0;
}

} // namespace

void ToolAssembly::classify(ToolBody& b) const
{
    const double tol = toleranceMm_;
    b.radiusSquared = b.radius * b.radius;
    b.outerRadius = std::max(b.outerRadius, b.radius);
    if (b.insertHeight > tol)
        b.shape = ToolBody::kInsert;
    else if (b.cornerRadius < tol)
        b.shape = ToolBody::kFlat;
    else if (b.radius - b.cornerRadius < tol)
        b.shape = ToolBody::kBall;
    else
        b.shape = ToolBody::kCornerRadius;
    if (b.coneHeight > tol) {
        b.shape = ToolBody::kCone;
        b.lengthRadius =
            b.length < b.coneHeight ? b.radius + b.length * (b.outerRadius - b.radius) / b.coneHeight : b.outerRadius;
        b.length -= b.axialOffset + b.cornerRadius;
    } else {
        b.length -= b.axialOffset;
    }
    b.length = std::max(b.length, 0.0);
}

void ToolAssembly::build(ParameterStore& p, double holderSafetyMm, double toleranceMm)
{
    toleranceMm_ = toleranceMm;
    holderSafetyMm_ = holderSafetyMm;
    bodies_.fill(clearedBody());
    const double tol = toleranceMm_;

    // A taper measured from its upper face is moved to its lower face once.
    const double taperTan = std::tan(radians(p.real("TAPER-ANG")));
    if (p.integer("TAPER-REF") == 1 && taperTan > tol && !taperLowered_) {
        const double drop = (p.real("TAPER-DIAM") - p.real("DIAM")) / 2 / taperTan;
        p.setReal("TAPER-Z", p.real("TAPER-Z") > drop ? p.real("TAPER-Z") - drop : 0, /*markGiven=*/false);
        taperLowered_ = true;
    }

    ToolBody& tip = bodies_[0];
    tip.radius = p.real("DIAM") / 2;
    tip.cornerRadius = p.real("RADIUS");
    tip.length = p.real("EDGE") - p.real("RADIUS");
    tip.taperStart = p.real("TAPER-Z");
    tip.outerRadius = p.real("TAPER-DIAM") / 2;
    tip.coneHeight = 0;
    tip.insertHeight = p.real("THROUGH-H");
    tip.insertRadius = p.real("THROUGH-D") / 2;
    tip.axialOffset = 0;
    classify(tip);

    if (p.real("TAPER-DIAM") / 2 - tip.radius < tol || p.real("TAPER-ANG") < tol) {
        tip.outerRadius = tip.radius;
    } else {
        buildTaper(p);
        if (holderSafetyMm_ > 0.001) {
            if (bodies_[1].shape < 0) {
                bodies_[1] = tip;
                bodies_[1].cornerRadius = 0;
                bodies_[1].length = 0;
                bodies_[1].axialOffset = tip.length;
                bodies_[1].shape = ToolBody::kFlat;
            }
            for (int i = 1; i <= 2; ++i) {
                if (bodies_[i].shape >= 0)
                    widen(bodies_[i], holderSafetyMm_);
            }
        }
    }
    for (int i = 0; i <= 2; ++i)
        bodies_[i].outerRadius = std::max(bodies_[i].outerRadius, bodies_[i].radius);

    buildHolder(p);
    for (int i = 6; i < kBodies; ++i) {
        if (bodies_[i].present())
            widen(bodies_[i], holderSafetyMm_);
        bodies_[i].outerRadius = std::max(bodies_[i].outerRadius, bodies_[i].radius);
    }

    bool topmost = true;
    double above = 0;
    for (int i = kBodies - 1; i >= 0; --i) {
        if ((i >= 3 && i <= 5) || !bodies_[i].present())
            continue;
        bodies_[i].topHeight = topmost ? bodies_[i].axialOffset + 10 : above;
        above = bodies_[i].axialOffset;
        topmost = false;
    }

    const double approachSafetyMm = p.real("SAFETY-DIST");
    for (int i = 0; i <= 2; ++i) {
        ToolBody copy = bodies_[i];
        if (copy.present()) {
            copy.radius += approachSafetyMm;
            copy.outerRadius += approachSafetyMm;
            classify(copy);
        }
        bodies_[i + 3] = copy;
    }
}

void ToolAssembly::buildTaper(ParameterStore& p)
{
    const double tol = toleranceMm_;
    ToolBody& tip = bodies_[0];
    ToolBody& cone = bodies_[1];
    const double angle = radians(p.real("TAPER-ANG"));
    const double a = std::tan(angle);
    const double g = tip.outerRadius - tip.radius;
    const double r = tip.cornerRadius;
    const double t = tip.taperStart;
    const bool flat = tip.shape == ToolBody::kFlat;
    double o = g / a;
    if (!flat && r > t)
        o = (g + (1 - std::cos(angle)) * r) / a;

    if (r > t && flat) {
        tip.coneHeight = o;
        tip.shape = ToolBody::kCone;
        classify(tip);
        return;
    }
    if (r > t) {
        cone = tip;
        cone.radius -= (1 - std::cos(angle)) * r;
        cone.cornerRadius = 0;
        cone.axialOffset = -std::sin(angle) * r;
        cone.coneHeight = o;
        cone.length = std::max(p.real("EDGE") - p.real("RADIUS") + std::sin(angle) * r, 0.0);
        cone.shape = ToolBody::kCone;
        classify(cone);
        return;
    }
    if (r < tol && t < tol) {
        // A flat tool tapered from its tip: the cone may end below the flute.
        if (o < p.real("EDGE"))
            p.setReal("EDGE", o, /*markGiven=*/false);
        const double edge = p.real("EDGE");
        tip.shape = ToolBody::kCone;
        tip.length = edge;
        tip.axialOffset = 0;
        tip.outerRadius = tip.radius + g * edge / o;
        tip.coneHeight = edge;
        classify(tip);
        cone = tip;
        cone.radius = tip.outerRadius;
        cone.length = 0;
        cone.axialOffset = edge;
        cone.coneHeight = o - edge;
        if (o - edge < tol) {
            cone.shape = 0;
        } else {
            cone.shape = ToolBody::kCone;
            classify(cone);
        }
        return;
    }
    cone = tip;
    cone.axialOffset = t - r;
    cone.length = std::max(p.real("EDGE") - t, 0.0);
    cone.coneHeight = o;
    cone.shape = ToolBody::kCone;
    classify(cone);
}

void ToolAssembly::buildHolder(const ParameterStore& p)
{
    const double tol = toleranceMm_;
    for (int i = 6; i < kBodies; ++i)
        bodies_[i] = clearedBody();
    const double h0 = p.real("TOOL-LEN") - p.real("RADIUS");
    double widest = p.real("DIAM");

    auto cylinder = [&](int index, double diameter, double offset) {
        ToolBody& body = bodies_[index];
        body.shape = ToolBody::kFlat;
        body.radius = body.outerRadius = diameter / 2;
        body.radiusSquared = body.radius * body.radius;
        body.axialOffset = offset;
    };

    if (widest < p.real("SHANK-DIAM")) {
        cylinder(6, p.real("SHANK-DIAM"), h0 - p.real("SHANK-LEN"));
        widest = p.real("SHANK-DIAM");
    }

    struct Stage {
        const char* bottomDiam;
        const char* topDiam;
        const char* taperLength;
        const char* length;
    };
    static constexpr Stage kStages[] = {
        {"CHUCK-BDIAM1", "CHUCK-DIAM1", "CHUCK-TLEN1", "CHUCK-LEN1"},
        {"CHUCK-BDIAM2", "CHUCK-DIAM2", "CHUCK-TLEN2", "CHUCK-LEN2"},
        {"CHUCK-BDIAM3", "CHUCK-DIAM3", "CHUCK-TLEN3", "CHUCK-LEN3"},
        {"HOLD_CHUCK4_BOT_DIAM", "HOLD_CHUCK4_TOP_DIAM", "HOLD_CHUCK4_ORG_HEIGHT", "HOLD_CHUCK4_USEFUL_LENG"},
        {"HOLDER-BDIAM", "HOLDER-DIAM", "HOLDER-TLEN", "HOLDER-LEN"},
    };
    double base = h0;
    for (int stage = 0; stage < 5; ++stage) {
        const Stage& s = kStages[stage];
        const int taperIndex = 7 + 2 * stage;
        const double top = p.real(s.topDiam);
        const double bottom = p.real(s.bottomDiam);
        const double taperLength = p.real(s.taperLength);
        double cylinderOffset = base;
        if (taperLength > tol && widest < top && top > bottom) {
            ToolBody& cone = bodies_[taperIndex];
            cone.radius = bottom / 2;
            cone.outerRadius = top / 2;
            cone.coneHeight = taperLength;
            cone.axialOffset = base;
            cone.length = base + taperLength;
            classify(cone);
            cylinderOffset += taperLength;
        }
        if (widest < top) {
            cylinder(taperIndex + 1, top, cylinderOffset);
            widest = top;
        }
        base += p.real(s.length);
    }
}

void ToolAssembly::widenAll(double byMm)
{
    for (ToolBody& b : bodies_) {
        if (b.shape < 0)
            continue;
        b.radius = std::max(0.0, b.radius + byMm);
        b.outerRadius = std::max(0.0, b.outerRadius + byMm);
        if (b.lengthRadius > 0)
            b.lengthRadius = std::max(0.0, b.lengthRadius + byMm);
        if (b.insertRadius > 0)
            b.insertRadius = std::max(0.0, b.insertRadius + byMm);
        b.cornerRadius = std::min(b.cornerRadius, b.radius);
        b.radiusSquared = b.radius * b.radius;
    }
}

bool ToolAssembly::offsetAlongAxis(int index, int plane, const float start[3], const float end[3], float outStart[3],
                                   float outEnd[3]) const
{
    std::copy(start, start + 3, outStart);
    std::copy(end, end + 3, outEnd);
    const ToolBody& b = bodies_[index];
    if (b.shape < 0)
        return false;
    static constexpr int kAxis[5] = {2, 0, 0, 1, 1};
    static constexpr double kSign[5] = {1, 1, -1, 1, -1};
    const int p = plane >= 0 && plane <= 4 ? plane : 0;
    const double d = kSign[p] * b.axialOffset;
    outStart[kAxis[p]] = static_cast<float>(outStart[kAxis[p]] + d);
    outEnd[kAxis[p]] = static_cast<float>(outEnd[kAxis[p]] + d);
    return true;
}

} // namespace tavdiravu
