// The milling-information root of a kernel document. Until the milling data exists it is an
// empty record that saves and loads as one empty chunk, so that documents keep their root and
// later readers find a well-formed record.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmObject.h"

class KQ_EXPORT KQMillingInfo : public PmObject {
public:
    static constexpr int kTypeId = 6001;

    KQMillingInfo() = default;
    int isA() const override { return kTypeId; }
    int savePart(PrFile* file) override;
    /// Reads the record's chunk whatever its length (newer files carry the milling data).
    int loadPart(PrFile* file) override;
    PmObject* duplicate() const override { return new KQMillingInfo; }
};
