// The plain records a project exchanges with its callers for the settings it keeps in its
// extension list: positioning holes, surfacing, the light model and one light. The kernel stores
// and returns the values without reading them; the caller owns each record.
#pragma once

#include <cstdint>

struct KQPosHoleParameter {
    std::int32_t i0 = 0, i1 = 0, i2 = 0, i3 = 0;
    double r[12] = {0.0, 0.0, 0.0, 0.0, 0.0, 5.0, 0.01, 0.0, 0.0, 5.0, 0.0, 0.0};
};

struct KQSurfacingParameter {
    std::int32_t s0 = 0, s1 = 0, s2 = 0, s3 = 0, s4 = 0;
    double d[15] = {};
};

struct KQLightModelParameter {
    std::int32_t k0 = 0;
    float c[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    std::int32_t k5 = 0;
    std::int32_t k6 = 1;
};

/// 33 words; f7 is the light number and the last word the light option.
struct KQLightParameter {
    float f0 = 0.0f, f1 = 0.0f, f2 = 100.0f, f3 = 1.0f;
    float f4 = 0.0f, f5 = 0.0f, f6 = -1.0f;
    std::int32_t lightNumber = -1;
    float f8 = 0.0f, f9 = 0.0f, f10 = 0.0f, f11 = 1.0f;
    float f12 = 1.0f, f13 = 1.0f, f14 = 1.0f, f15 = 1.0f;
    float f16 = 1.0f, f17 = 1.0f, f18 = 1.0f, f19 = 1.0f;
    float f20 = 0.0f, f21 = 0.0f, f22 = 100.0f, f23 = 1.0f;
    float f24 = 0.0f, f25 = 0.0f, f26 = -1.0f;
    float f27 = 180.0f;
    float f28 = 0.0f;
    float f29 = 1.0f;
    float f30 = 0.0f, f31 = 0.0f;
    std::int32_t lightOption = 0;
};
