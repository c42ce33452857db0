// Saving objects into a real object file and reading them back from its inflated stream, for
// the entity tests: what the document root does, without the root.
#pragma once

#include "kernel/model/PmObject.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace kqtest {

/// Holds one reference for the test's lifetime.
template <class T> struct Held {
    explicit Held(T* o) : p(o) { p->ref(); }
    ~Held() { p->unref(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    T* operator->() const { return p; }
    T* p;
};

/// Registers the roots (and what they refer to), writes their records first and then every
/// other pending one, and returns the inflated stream. Fails the test when a write fails.
std::vector<std::uint8_t> saveObjects(std::initializer_list<PmObject*> roots);

/// The stream as int32 words (trailing bytes dropped).
std::vector<std::int32_t> words(const std::vector<std::uint8_t>& stream);

/// Offset of the first chunk head in the stream with that id and length; the stream's size
/// when there is none.
std::size_t chunkAt(const std::vector<std::uint8_t>& stream, int id, int length);

/// Loads every record of the stream; the objects stay alive (each gets one reference, dropped
/// by the destructor) and are reachable by their identity.
class LoadedObjects {
public:
    explicit LoadedObjects(const std::vector<std::uint8_t>& stream);
    ~LoadedObjects();
    LoadedObjects(const LoadedObjects&) = delete;
    LoadedObjects& operator=(const LoadedObjects&) = delete;

    /// The object of the k-th identity of the save (k from 1); null for a record skipped.
    PmObject* object(int k) const;
    int recordsRead() const { return read; }

private:
    std::vector<PmObject*> kept;
    int read = 0;
};

} // namespace kqtest
