// A small stored record of numbers keyed by an id and a sub-id: an array of integers and an
// array of reals, remembering the highest slot of each that was written. What the slots mean
// belongs to whoever chose the id.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmObject.h"
#include "kernel/values/SpArrayD.h"
#include "kernel/values/SpArrayI.h"

class KQ_EXPORT KQGeneralParameter : public PmObject {
public:
    static constexpr int kTypeId = 6203;

    /// An empty record, filled by loadPart.
    KQGeneralParameter() = default;
    /// Sub-id 0; at least one slot of each kind.
    KQGeneralParameter(int id, int integers, int reals);

    int isA() const override { return kTypeId; }
    int savePart(PrFile* file) override;
    int loadPart(PrFile* file) override;
    PmObject* duplicate() const override;

    [[nodiscard]] int getID() const { return id_; }
    [[nodiscard]] int getSubID() const { return subId_; }
    /// Stores the sub-id and returns the one it replaced.
    int setSubID(int subId);
    /// 0, or -1 for a slot out of range (value untouched).
    int getInteger(int slot, int& value) const;
    int getReal(int slot, double& value) const;
    int setInteger(int slot, int value);
    int setReal(int slot, double value);
    [[nodiscard]] int getMaxIntegerUsed() const { return maxInteger_; }
    [[nodiscard]] int getMaxRealUsed() const { return maxReal_; }
    [[nodiscard]] int integerCount() const { return integers_.arraySize(); }
    [[nodiscard]] int realCount() const { return reals_.arraySize(); }
    int changeIntegerSize(int size);
    int changeRealSize(int size);

private:
    int id_ = 0;
    int subId_ = 0;
    int maxInteger_ = -1;
    int maxReal_ = -1;
    SpArrayI integers_;
    SpArrayD reals_;
};
