// The identity table of one save or load of the object file. Saving enters every reachable
// object once and gives it a small identity of its own; loading turns the identities stored in
// the file back into objects, making each with the class factory the first time it is met.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmObject.h"

#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

class SfModel;

/// One entry of the table: an identity, the class it is to be made as, and the object.
class KQ_EXPORT PrPtr : public PmObject {
public:
    PrPtr(std::uint32_t key, int classId, PmObject* object);
    PrPtr(std::uint32_t key, int classId);
    int isA() const override { return 82; }

    /// The entry's object, made first by the factory from the class id when there is none;
    /// null (with a message, every time) for a class id the factory does not make.
    PmObject* newObject();
    void set(PmObject* object) { object_ = object; }
    /// 1 while the object's record is still to be written.
    [[nodiscard]] int get() const { return pending_ ? 1 : 0; }

    [[nodiscard]] std::uint32_t key() const { return key_; }
    [[nodiscard]] int classId() const { return classId_; }
    [[nodiscard]] PmObject* object() const { return object_; }

private:
    friend class PrHash;
    int classId_;
    std::uint32_t key_;
    PmObject* object_; // not referenced: the table owns nothing it makes
    bool pending_ = true;
};

class KQ_EXPORT PrHash : public PmObject {
public:
    /// The bucket count every save and load uses.
    static constexpr int kDocumentBuckets = 2048;
    /// Identities of a save are kFirstIdentity + kIdentityStep * k for k = 1, 2, ...: above
    /// every chunk length, so that a record head can be told from a chunk head.
    static constexpr std::uint32_t kFirstIdentity = 0x00C00000u;
    static constexpr std::uint32_t kIdentityStep = 16;
    /// Chunk lengths stay at or below this value; a larger second word is an identity.
    static constexpr std::uint32_t kMaxChunkLength = 0x00BFFFFFu;

    explicit PrHash(int bucketCount);
    PrHash();
    ~PrHash() override;
    PrHash(const PrHash&) = delete;
    PrHash& operator=(const PrHash&) = delete;
    int isA() const override { return 81; }

    /// Saving: enters the object with the next identity, once. Null does nothing.
    void registerObject(PmObject* object);
    /// The identity an object was registered under; 0 for none or an unregistered object.
    [[nodiscard]] std::uint32_t identityOf(const PmObject* object) const;

    /// Loading: a new entry, without looking for an existing one.
    void add(std::uint32_t identity, int classId, PmObject* object);
    /// The object of an identity, made by the factory the first time; null for identity 0, for
    /// a class the factory does not make, and (with a message) when the identity was first
    /// met as another class than `classId`.
    PmObject* resolve(std::uint32_t identity, int classId);
    /// The object already made for an identity, whatever its class; null when there is none.
    /// Makes nothing: for references that name a base class and are looked up once every
    /// record has been read.
    [[nodiscard]] PmObject* objectOf(std::uint32_t identity) const;
    /// Releases the slot's object, then stores the resolved one with a reference of its own.
    void resolveInto(PmObject*& slot, std::uint32_t identity, int classId);
    /// 0 for identity 0; 1 when the identity is unknown or known as `classId`; otherwise -1
    /// when its object exists and -2 when not.
    [[nodiscard]] int checkId(std::uint32_t identity, int classId) const;
    /// Replaces the class and object of an identity, or adds them; the table holds the object
    /// (a reference) until it is released. 0 for identity 0, else 1.
    int setObject(std::uint32_t identity, int classId, PmObject* object);
    /// The number of entries.
    [[nodiscard]] int count() const { return static_cast<int>(entries_.size()); }

    /// Writes the record of one registered object unless written already (then 1). 0 when it
    /// is not registered or a write or its savePart failed.
    int saveObject(PrFile* file, PmObject* object);
    /// Writes every record still pending, in table order. A record that fails is reported and
    /// the others are still written; the result is 1 only when every record was written.
    int saveAll(PrFile* file);
    /// Lets every loaded object fix itself up, in table order. Returns 1.
    int registerLoadAll();
    /// Marks the load in progress as damaged: an object found, while fixing itself up, that
    /// the file's references tie into a shape the objects cannot have (a composite among its
    /// own members). The document is then refused.
    void markDamaged() { damaged_ = true; }
    [[nodiscard]] bool damaged() const { return damaged_; }
    /// Puts the loaded geometry into `model` (its lists made first), in table order: one new
    /// entity for each point and curve (type ids 1101 to 1151), plane, and Bezier patch or
    /// trimmed surface with patch data (a trimmed surface as a new patch of its data). Prints
    /// and returns the number of entities made.
    int collectGeometry(SfModel* model);

    /// Drops the hold the table keeps on every object it made while loading, so that the
    /// objects nothing else took a reference on (records nothing refers to) go, and forgets
    /// every entry's object. Call it last; the destructor does it too.
    void releaseUnreferenced();

    /// Loading: reads records until fewer than a head's 8 bytes are left. Each record's object
    /// reads its chunks; a record the factory cannot make is skipped. A loadPart that fails
    /// stops the reading. Returns the number of records whose object read its chunks.
    int loadRecords(PrFile* file);
    /// Skips the chunks of a record of type `typeId` whose head has been read: up to and with
    /// its own chunk, or up to the next record head. 1, or 0 at the end of the file.
    static int skipRecord(PrFile* file, int typeId);

private:
    PrPtr* find(std::uint32_t identity) const;
    PrPtr* insert(std::uint32_t identity, int classId, PmObject* object);
    bool writeRecord(PrFile* file, PrPtr* entry);
    /// The entries in table order: by bucket (identity / 16 modulo the bucket count), and in
    /// each bucket in the order they were entered.
    std::vector<PrPtr*> tableOrder();

    // Identity to entry. The identities of our own saves count up from one base: those go
    // into an array by their number, so a load that meets them in order walks it in order.
    // Any others (files from elsewhere, made-up files) go into an open-addressed table.
    class IdentityIndex {
    public:
        PrPtr* find(std::uint32_t identity) const;
        /// Keeps the first entry of an identity.
        void insert(PrPtr* entry);
        /// Room for about `entries` more entries.
        void reserve(std::size_t entries);

    private:
        struct Slot {
            std::uint32_t identity;
            PrPtr* entry; // null: a free slot
        };
        /// The number k of an identity of the form first + step * k, or -1.
        std::int64_t numberOf(std::uint32_t identity) const;
        std::size_t slotOf(std::uint32_t identity) const;
        void grow(std::size_t entries);

        std::vector<PrPtr*> counted_;
        std::size_t countedEntries_ = 0;
        std::size_t countedLimit_ = 1024;
        std::vector<Slot> slots_;
        std::size_t used_ = 0;
        int shift_ = 64;
    };

    // Entries in the order they were entered, in one store rather than one allocation each;
    // the indexes find an entry by identity or, while saving, by object.
    std::deque<PrPtr> entries_;
    // One reference on each object the table made: a holder that lets go of an object during
    // the load (a record read twice) must not delete what the table still hands out.
    std::vector<PmObject*> made_;
    IdentityIndex byIdentity_;
    std::unordered_map<const PmObject*, PrPtr*> byObject_;
    bool damaged_ = false;
    std::uint32_t bucketCount_ = 1;
    std::uint32_t nextIdentity_ = kFirstIdentity;
};
