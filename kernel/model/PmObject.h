// The root of every object the kernel keeps in a document or writes to its object file: an
// intrusive reference count (the object deletes itself when the last holder lets go) and the
// persistence protocol of type id, registration before a save, chunked parts and the fix-up
// after a load.
#pragma once

#include "kernel/KqExport.h"

#include <cstdint>

class PrFile;
class PrHash;
class SpString;

class KQ_EXPORT PmObject {
public:
    /// Adds one reference and returns the object itself.
    PmObject* ref() const;
    /// Drops one reference (a count of 0 stays 0); the object deletes itself when the count is
    /// then 0, so an object nobody referenced goes with a single unref.
    void unref() const;
    [[nodiscard]] int refCount() const { return refs_; }

    /// Prints the title (when given) and one line with the object, its type id and its count.
    void print(const char* title = nullptr) const;

    /// Reads the next chunk head (id, length). The length when the id is `id`; -1 at the end of
    /// the file ("FileEnd" message) or for another id (message; the chunk is skipped).
    int loadCheck(PrFile* file, int id);
    /// Reads the next chunk head: 1 when both id and length match; -1 at the end of the file;
    /// otherwise 0 with a message, the chunk skipped.
    int loadCheck(PrFile* file, int id, int length);

    /// The class's type id, which is also the id of the chunk it writes.
    [[nodiscard]] virtual int isA() const;
    /// Enters the object and everything it refers to into the save table `hash_entity`.
    virtual void registerSave();
    /// Called on every loaded object once the whole file has been read. 1 by default.
    virtual int registerLoad();
    /// Writes the object's chunks, its base classes' first. Non-zero when all was written.
    virtual int savePart(PrFile* file);
    /// Reads the chunks savePart wrote. Non-zero when read; 0 stops the loading of the file.
    virtual int loadPart(PrFile* file);
    /// A new object (count 0) equal to this one, or null where the class cannot copy itself.
    [[nodiscard]] virtual PmObject* duplicate() const;
    virtual ~PmObject();

    /// The identity table of the save or load in progress; null outside one.
    static PrHash* hash_entity;

protected:
    PmObject() = default;
    /// A new object of count 0; `other` is not read.
    explicit PmObject(const PmObject* other);
    /// Value copies copy the members as they stand, the count included; only value members
    /// of persistent classes are ever copied this way.
    PmObject(const PmObject&) = default;
    PmObject& operator=(const PmObject&) = default;

    /// Writes a text chunk: the characters and their NUL, not padded.
    static int saveTextChunk(PrFile* file, int id, const SpString& text);
    /// Reads a text chunk of that id into `text`, up to its first NUL or its end (or the end of
    /// the file). 0 when the chunk head is not that id.
    int loadTextChunk(PrFile* file, int id, SpString& text);

private:
    mutable std::int32_t refs_ = 0;
};

/// A chunk head as the object file stores it: the writing class level's type id and the byte
/// count of the payload that follows.
constexpr int kChunkHeadBytes = 8;
