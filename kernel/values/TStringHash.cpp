// The chained string hash table, instantiated for int values.
#include "kernel/values/TStringHash.h"

#include <cstring>

// Links each entry into two lists: its bucket's chain, which get searches, and one list of the
// whole table, newest first, which forwardDo, top and next, and the destructor walk. A count of
// buckets below 1 becomes 1, so the modulo has a nonzero divisor.
template <class V>
TStringHash<V>::TStringHash(int n, IndexFunction fn) :
    buckets(new Entry*[n > 0 ? n : 1]()), bucketCount(n > 0 ? n : 1), indexFunction(fn)
{
}

template <class V> TStringHash<V>::~TStringHash()
{
    for (Entry* e = head; e;) {
        // Read before the delete, which takes the link with it.
        Entry* older = e->listNext;
        if (cleanUpFunction)
            cleanUpFunction(e->value);
        delete e;
        e = older;
    }
    delete[] buckets;
}

template <class V> unsigned TStringHash<V>::default_index_function(const char* key, int n)
{
    unsigned sum = 0;
    for (const char* c = key; *c; ++c)
        sum += static_cast<unsigned char>(*c);
    // Byte order does not matter: "ab" and "ba" both sum to 195, bucket 5 of 10.
    return sum % static_cast<unsigned>(n);
}

template <class V> unsigned TStringHash<V>::index(const char* key, int n) const
{
    // A caller's index function is trusted for its value but not for its range.
    const unsigned i = indexFunction ? indexFunction(key, n) : default_index_function(key, n);
    return i % static_cast<unsigned>(n);
}

template <class V> V TStringHash<V>::set(const char* key, V value)
{
    // An existing key is not replaced: the newer entry shadows the older in get, but both remain
    // in walks.
    Entry* e = new Entry;
    e->key = key;
    e->value = value;
    Entry*& bucket = buckets[index(e->key, bucketCount)];
    e->chainNext = bucket;
    bucket = e;
    e->listNext = head;
    head = e;
    return value;
}

template <class V> V TStringHash<V>::get(const char* key) const
{
    for (Entry* e = buckets[index(key, bucketCount)]; e; e = e->chainNext) {
        if (std::strcmp(e->key, key) == 0)
            return e->value;
    }
    // A stored -1 looks the same as a missing key.
    return static_cast<V>(-1);
}

template <class V> void TStringHash<V>::forwardDo(int (*fn)(V value, void* user), void* user)
{
    for (Entry* e = head; e; e = e->listNext) {
        if (fn(e->value, user) != 0)
            return;
    }
}

template <class V> V TStringHash<V>::top()
{
    // The table has one cursor, so nested walks disturb each other.
    cursor = head;
    return cursor ? cursor->value : V{};
}

template <class V> V TStringHash<V>::next()
{
    if (cursor)
        cursor = cursor->listNext;
    return cursor ? cursor->value : V{};
}

template <class V> void TStringHash<V>::clean_up_function(void (*fn)(V&))
{
    cleanUpFunction = fn;
}

// The member bodies are in this source, so another value type needs its own line here.
template class TStringHash<int>;
