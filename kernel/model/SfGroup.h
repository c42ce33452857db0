// Named groups of shape-model entities: a group is a named, numbered parameter with a member
// count; the group list finds groups by number (slot = number) and by name (64 buckets).
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmParam.h"
#include "kernel/values/TpArray.h"

class PmList;

inline constexpr int kSfGroupId = 171;
inline constexpr int kSfGroupListId = 172;

class KQ_EXPORT SfGroup : public PmParamStr {
public:
    SfGroup() = default;
    SfGroup(const char* name, int number) : PmParamStr(name, number) { }

    int isA() const override { return kSfGroupId; }
    int savePart(PrFile* file) override;
    int loadPart(PrFile* file) override;
    PmObject* duplicate() const override;

    int memberCount() const { return members; }
    void memberCount(int n) { members = n; }

protected:
    explicit SfGroup(const SfGroup* other);

private:
    int members = 0;
    int word = 0;
};

class KQ_EXPORT SfGroupList : public PmObject {
public:
    static constexpr int kBuckets = 64;

    SfGroupList();
    ~SfGroupList() override;
    SfGroupList(const SfGroupList&) = delete;
    SfGroupList& operator=(const SfGroupList&) = delete;

    int isA() const override { return kSfGroupListId; }
    void registerSave() override;
    /// Files every group of the number slots into its name's bucket. Returns 1.
    int registerLoad() override;
    int savePart(PrFile* file) override;
    /// A chunk of another class is skipped and counts as read (the model then makes a fresh
    /// list). Groups are numbered by their slots.
    int loadPart(PrFile* file) override;
    PmObject* duplicate() const override;

    /// Flag 2: into the number slot (the slots grow to number + 10); flag 1: into the bucket of
    /// its name. Returns 1.
    int addGroup(SfGroup* group, int flags);
    /// A new group under the lowest free number from 1 (the slot count when none is free).
    SfGroup* newGroup(const char* name);
    /// Out of its bucket and its slot: 1 when its number was within the slots, else 0.
    int removeGroup(SfGroup* group);
    /// Removes the groups without members; returns how many groups have members.
    int purgeGroups();
    int renameGroup(SfGroup* group, const char* name);
    /// The sum of the name's bytes (unsigned) modulo 64.
    static int hashName(const char* name);
    /// The group of a number; null for an empty slot or a number outside the slots.
    SfGroup* group(int number) const;
    /// The first group of the name (byte for byte), or null.
    SfGroup* findGroup(const char* name) const;
    int clearCount();
    /// Counts one member more for the group of a number: the new count, or -1 without group.
    int countUp(int number);

protected:
    explicit SfGroupList(const SfGroupList* other);

private:
    TpArray<SfGroup*> slots; // no references: the buckets hold them
    PmList* buckets[kBuckets] = {};
};
