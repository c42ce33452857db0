// The table of the 256 layer names of a shape model's document.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmObject.h"
#include "kernel/values/SpString.h"

inline constexpr int kSfLayerAtrId = 136;

class KQ_EXPORT SfLayerAtr : public PmObject {
public:
    static constexpr int kLayers = 256;

    SfLayerAtr() = default;

    int isA() const override { return kSfLayerAtrId; }
    int savePart(PrFile* file) override;
    /// Checks only the chunk's class id, then reads 256 counted names.
    int loadPart(PrFile* file) override;
    PmObject* duplicate() const override;

    void clearNames();
    /// 1, or 0 for an index outside 0 to 255.
    int setName(int index, const char* name);
    /// A copy of the name; name 0 for an index outside 0 to 255.
    SpString name(int index) const;

private:
    SpString names[kLayers];
};
