#include "kernel/model/SfGeomMask.h"

const int SfGeomMask::kGeometryIds[] = {0,  1,  2,  3,   4,   5,   6,   7,   8,   9,   10,  11,  21, 22,
                                        23, 24, 41, 100, 101, 102, 103, 104, 105, 106, 110, 200, 210};
const int SfGeomMask::kGeometryIdCount = sizeof kGeometryIds / sizeof kGeometryIds[0];

PmObject* SfGeomMask::duplicate() const
{
    auto* copy = new SfGeomMask();
    copy->word = word;
    copy->defaultMode = defaultMode;
    copy->entries = entries;
    for (int i = 0; i < 5; ++i)
        copy->switches[i] = switches[i];
    copy->further[0] = further[0];
    copy->further[1] = further[1];
    copy->ids = ids;
    copy->modes = modes;
    return copy;
}

void SfGeomMask::acceptAll()
{
    entries = 0;
    defaultMode = 1;
}

void SfGeomMask::rejectAll()
{
    entries = 0;
    defaultMode = 2;
}

int SfGeomMask::accepts(int geometryId) const
{
    for (int i = 0; i < entries; ++i)
        if (ids[i] == geometryId)
            return modes[i] == 1 ? 1 : 0;
    return defaultMode == 1 ? 1 : 0;
}

void SfGeomMask::setMode(int geometryId, int mode)
{
    for (int i = 0; i < entries; ++i)
        if (ids[i] == geometryId) {
            modes[i] = mode;
            return;
        }
    if (entries == 255)
        return; // the entry count is one byte
    if (entries >= ids.arraySize()) {
        ids.resize(ids.arraySize() + 10);
        modes.resize(modes.arraySize() + 10);
    }
    ids[entries] = geometryId;
    modes[entries] = mode;
    ++entries;
}

void SfGeomMask::combine(const SfGeomMask& a, const SfGeomMask& b, bool both)
{
    // a or b may be this mask: read them before resetting it.
    const SfGeomMask left = a, right = b;
    rejectAll();
    for (int i = 0; i < kGeometryIdCount; ++i) {
        const int id = kGeometryIds[i];
        const bool ok = both ? left.accepts(id) && right.accepts(id) : left.accepts(id) || right.accepts(id);
        if (ok)
            accept(id);
    }
    for (int i = 0; i < 5; ++i)
        switches[i] = static_cast<std::uint8_t>(both ? left.switches[i] & right.switches[i]
                                                     : left.switches[i] | right.switches[i]);
    further[0] = right.further[0];
    further[1] = right.further[1];
}

void SfGeomMask::intersect(const SfGeomMask& a, const SfGeomMask& b)
{
    combine(a, b, true);
}

void SfGeomMask::unite(const SfGeomMask& a, const SfGeomMask& b)
{
    combine(a, b, false);
}
