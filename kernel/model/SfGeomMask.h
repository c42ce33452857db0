// A filter over geometry kinds (`geometryId`): which kinds a selection accepts.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmObject.h"
#include "kernel/values/TpArray.h"

#include <cstdint>

inline constexpr int kSfGeomMaskId = 126;

class KQ_EXPORT SfGeomMask : public PmObject {
public:
    /// Accepts every kind.
    SfGeomMask() = default;

    int isA() const override { return kSfGeomMaskId; }
    PmObject* duplicate() const override;

    void acceptAll();
    void rejectAll();
    /// The mode of the first entry for the id, or the default mode when none: 1 accepts.
    int accepts(int geometryId) const;
    void setMode(int geometryId, int mode);
    void accept(int geometryId) { setMode(geometryId, 1); }
    void reject(int geometryId) { setMode(geometryId, 2); }
    /// This mask becomes the kinds both (`intersect`) or either (`unite`) accept; the switches
    /// are combined with and / or, the two further bytes taken from b.
    void intersect(const SfGeomMask& a, const SfGeomMask& b);
    void unite(const SfGeomMask& a, const SfGeomMask& b);

    /// The geometry ids of the kernel's kinds.
    static const int kGeometryIds[];
    static const int kGeometryIdCount;

private:
    void combine(const SfGeomMask& a, const SfGeomMask& b, bool both);

    std::int32_t word = 0;
    std::uint8_t defaultMode = 1; // 1 accept what is not listed, 2 reject it
    std::uint8_t entries = 0;
    std::uint8_t switches[5] = {1, 3, 1, 1, 1};
    std::uint8_t further[2] = {1, 0};
    TpArray<int> ids;
    TpArray<int> modes;
};
