// Layer tables: which layers exist, their names, their visibility and the current one. The
// document, each work piece and each project keep a table; tables are stored as "__layer__"
// lists of string parameters in the document's status list, never as objects of their own.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmObject.h"
#include "kernel/values/SpString.h"
#include "kernel/values/TpArray.h"

#include <vector>

class PmListTag;

/// One slot of a layer table. Removing a layer clears only the in-use flag; the name stays.
struct KQ_EXPORT KQLayerElemnt {
    bool inUse = false;
    int number = -1;
    SpString name;
    unsigned visible = 0;
};

class KQ_EXPORT KQLayerInfo : public PmObject {
public:
    static constexpr int kTypeId = 6206;
    static constexpr int kGrowth = 10;
    /// The largest layer number: an entity and its picture keep their layer in 16 bits, so a
    /// larger number (which the saved list's 32 bits can hold) names no layer of any entity,
    /// and a table sized by it would take gigabytes.
    static constexpr int kMaxLayerNumber = 65535;

    KQLayerInfo();
    int isA() const override { return kTypeId; }
    /// Tables travel as status lists: nothing is written or read.
    int savePart(PrFile*) override { return 0; }
    int loadPart(PrFile*) override { return 0; }
    PmObject* duplicate() const override;

    [[nodiscard]] int GetCurrentLayerIndex() const { return current_; }
    bool SetCurrentLayerIndex(int index);
    [[nodiscard]] bool IsVisible(int index) const;
    bool SetVisible(int index, bool visible);
    [[nodiscard]] bool IsExist(int index) const;
    [[nodiscard]] bool IsExist(const char* name) const;
    bool GetLayerName(int index, SpString& name) const;
    bool SetLayerName(int index, const char* name);
    /// The first free slot (the table grows by 10 when full); returns its index.
    int NewLayer(const char* name);
    /// A layer named after its number at that index (0 to `kMaxLayerNumber`), overwriting one
    /// there; -1 (with a note on `kernelNotes()`) for any other number.
    int NewLayer(int index);
    [[nodiscard]] int GetLayerCount() const;
    int GetLayerIndex(TpArray<int>& indices) const;
    void SetTagString(const char* tag) { tag_ = tag ? tag : ""; }
    void GetTagString(SpString& tag) const { tag = tag_; }
    [[nodiscard]] int GetWorkId() const { return workId_; }
    [[nodiscard]] int GetSize() const { return static_cast<int>(slots_.size()); }
    void CreateDefaultLayer();
    bool SetDefaultLayer(int index);
    bool DeleteLayerIndex(int index);
    /// Copies the current index and the slots (or only their visible flags) of `source`; true
    /// when a visible flag differed.
    bool GetLayerInfo(const KQLayerInfo* source, bool visibilityOnly);
    /// Reads a saved "__layer__" list: -1 without a list, else 0.
    int GetLayerInfo(PmListTag* list);
    /// Replaces the list's records by the table's saved form: -1 without a list, else 0.
    int CreateSaveList(PmListTag* list, int workId) const;
    int RollbackLayer(const KQLayerInfo* other);
    /// Adds every layer of `other` under a fresh "A<n>-" prefix; map[i] is the new index of
    /// other's slot i (or -1). Returns the number added.
    int ComposeUnique(const KQLayerInfo* other, TpArray<int>& map);

protected:
    int ReallocTable(int size);

private:
    [[nodiscard]] bool inRange(int index) const { return index >= 0 && index < GetSize(); }
    void setSlot(int index, const char* name);

    int workId_ = 0;
    SpString tag_;
    int current_ = -1;
    std::vector<KQLayerElemnt> slots_;
};
