// The shape model: the document's numbered entities in insertion order, a table that finds an
// entity by its number, the group list and the template whose attributes new entities copy.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmObject.h"

#include <cstdint>
#include <vector>

class SfEntity;
class SfGroupList;

inline constexpr int kSfModelId = 101;
inline constexpr int kSfEntityTableId = 112;
/// The factory's id of the model list; the list itself answers and is stored as a plain list.
inline constexpr int kSfEntListId = 113;

/// The model list: stores only the entities that are not marked ineffective (0).
class KQ_EXPORT SfEntList : public PmList {
public:
    SfEntList() = default;
    /// A list sharing the other list's items (each referenced again).
    explicit SfEntList(const PmList* other) : PmList(other, 0) { }
    void registerSave() override;
    int savePart(PrFile* file) override;
};

/// Entities by number in blocks of 2048 slots; holds no references.
class KQ_EXPORT SfEntityTable : public PmObject {
public:
    static constexpr int kBlockSlots = 2048;

    int isA() const override { return kSfEntityTableId; }
    /// Stores the entity (null clears), growing to number / 2048 + 1 blocks when needed.
    void setEntity(int number, SfEntity* entity);
    void clearEntity(int number);
    /// The entity of a number; null for an empty slot or beyond the table.
    SfEntity* entity(int number) const;
    /// Grows to `blocks` blocks of empty slots, keeping the others.
    void expand(int blocks);
    int blockCount() const { return static_cast<int>(blocks.size()); }
    /// Renumbers the entities from 1 without gaps (slot 0 stays); returns their count.
    int compact();

private:
    std::vector<std::vector<SfEntity*>> blocks;
};

class KQ_EXPORT SfModel : public PmObject {
public:
    /// An empty model; `setupList` makes it usable.
    SfModel() = default;

    int isA() const override { return kSfModelId; }
    void registerSave() override;
    /// Completes a loaded model: the table rebuilt from the list, entities without geometry
    /// reported and dropped.
    int registerLoad() override;
    int savePart(PrFile* file) override;
    int loadPart(PrFile* file) override;
    PmObject* duplicate() const override;
    virtual SfEntList* modelList() { return list; }

    /// Makes what is missing: the list, the group list, the table and the template (entered
    /// under number 0).
    void setupList();
    /// A copy of the template: not numbered, not in the model, no reference.
    SfEntity* newEntity();
    /// Numbers the entity with the next number and adds it (the list takes the first
    /// reference): 0, or -1 when the numbers are used up.
    int addList(SfEntity* entity);
    /// Out of the table and the list: 0 when it was in the list, else -1.
    int removeList(SfEntity* entity);
    /// Out of the table and marked for removal (effective 2); stays in the list until
    /// `removeNoEffectEntity`.
    void removeSet(SfEntity* entity);
    /// 1 when the object's `isEffective` answers 2.
    static int removeEntity(PmObject* object, void* unused);
    /// Removes the entities marked for removal; returns how many.
    int removeNoEffectEntity();
    SfEntity* getTemplate() { return templ; }
    SfGroupList* groupList() { return groups; }
    SfEntityTable* entityTable() { return table; }
    SfEntity* getSfEntity(int number) const;
    /// Renumbers the entities from 1 without gaps; returns their count.
    int compact();
    /// Recounts every group's members. Returns 1.
    int countGroup();
    std::uint32_t lastEntityNo() const { return lastNo; }
    /// Removes the entities a load dropped; the document root calls it once the load's table
    /// is done with its objects.
    void finishLoad();

protected:
    ~SfModel() override;

private:
    SfEntList* list = nullptr;
    SfGroupList* groups = nullptr;
    SfEntityTable* table = nullptr;
    SfEntity* templ = nullptr;
    std::int32_t reserved = 0;
    std::uint32_t lastNo = 0;
    bool purgeAfterLoad = false;
};
