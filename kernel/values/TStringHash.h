// A chained hash table from strings to values; the milling document keeps its name-to-index
// tables in it. Entries live until the table is destroyed; a key set again hides the older
// entry from `get`. Tables own their entries and cannot be copied.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/values/SpString.h"

template <class V> class KQ_EXPORT TStringHash {
public:
    using IndexFunction = unsigned (*)(const char* key, int bucketCount);

    /// bucketCount empty buckets; fn (may be null) replaces the byte-sum index.
    TStringHash(int bucketCount, IndexFunction fn);
    /// 101 buckets and the byte-sum index.
    TStringHash() : TStringHash(101, nullptr) { }
    ~TStringHash();
    TStringHash(const TStringHash&) = delete;
    TStringHash& operator=(const TStringHash&) = delete;

    /// Adds an entry in front of its bucket's chain and of the list of all entries; returns
    /// value.
    V set(const char* key, V value);
    /// Value of the newest entry with that key, or -1.
    V get(const char* key) const;
    /// Calls fn from the newest entry to the oldest, stopping after a call that returns
    /// non-zero.
    void forwardDo(int (*fn)(V value, void* user), void* user);
    /// Cursor at the newest entry: its value, or 0 when empty.
    V top();
    /// Cursor one entry older: its value, or 0 at the end.
    V next();
    /// Function the destructor calls for each value, newest first.
    void clean_up_function(void (*fn)(V&));

protected:
    struct Entry {
        Entry* chainNext = nullptr;
        Entry* listNext = nullptr;
        V value{};
        SpString key;
    };

    /// Sum of the key's bytes as unsigned values 0-255, modulo n.
    static unsigned default_index_function(const char* key, int n);
    unsigned index(const char* key, int n) const;

    Entry** buckets = nullptr;
    Entry* head = nullptr;
    Entry* cursor = nullptr;
    int bucketCount = 0;
    IndexFunction indexFunction = nullptr;
    void (*cleanUpFunction)(V&) = nullptr;
};

extern template class TStringHash<int>;
