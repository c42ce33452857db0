// The document facade's index from entity number to picture: a fixed table of 2047 chains.
// Each atom holds one reference on its object; deleting an atom releases it.
#pragma once

#include "kernel/KqExport.h"

class PmObject;

/// One entry of a chain: the key, the object (one reference held) and the next entry.
class KQ_EXPORT KQPictureSearchAtom {
public:
    KQPictureSearchAtom(int key, PmObject* object, KQPictureSearchAtom* next);
    ~KQPictureSearchAtom();
    KQPictureSearchAtom(const KQPictureSearchAtom&) = delete;
    KQPictureSearchAtom& operator=(const KQPictureSearchAtom&) = delete;

    [[nodiscard]] int key() const { return key_; }
    [[nodiscard]] PmObject* object() const { return object_; }
    /// Releases the old object and holds the new one.
    void setObject(PmObject* object);
    [[nodiscard]] KQPictureSearchAtom* next() const { return next_; }
    void setNext(KQPictureSearchAtom* next) { next_ = next; }

private:
    int key_;
    PmObject* object_;
    KQPictureSearchAtom* next_;
};

class KQ_EXPORT KQPictureSearch {
public:
    static constexpr int kBuckets = 2047;

    KQPictureSearch() = default;
    ~KQPictureSearch();
    KQPictureSearch(const KQPictureSearch&) = delete;
    KQPictureSearch& operator=(const KQPictureSearch&) = delete;

    /// Puts a new atom at the head of the key's chain, without looking for the key first.
    void add(int key, PmObject* object);
    /// The object of the first atom with that key, or null.
    [[nodiscard]] PmObject* find(int key) const;
    /// Gives the first atom with that key the new object: 1, or 0 when there is none.
    int replace(int key, PmObject* object);
    /// Unlinks and deletes the first atom with that key: 1, or 0 when there is none.
    int remove(int key);

private:
    [[nodiscard]] static int bucketOf(int key);
    [[nodiscard]] KQPictureSearchAtom* firstAtom(int key) const;

    KQPictureSearchAtom* heads_[kBuckets] = {};
};
