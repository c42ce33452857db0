// The object file: a job stream that writes a graph of persistent objects by reference and
// re-links the graph after loading. References in the file are small numbers given out per save
// (1, 2, 3, ... in the order objects are first referenced; 0 for none), never addresses.
#pragma once

#include "core/TAVCoreFileIO.h"
#include "core/TAVCoreObjectFileException.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class TAVObject;

/// Writing: the owner writes its header, `WriteObject` for each top object (root), then
/// `WriteObjects`, then its end marker. Data parts queue the objects they refer to with
/// `WriteObject(object, false)`. Reading: each loaded object registers its saved reference with
/// `RegisterPointer`; afterwards `FindPointer` turns saved references into loaded objects. The
/// file never owns the objects it writes or registers.
class TAVCoreObjectFile : public TAVCoreFileIO {
public:
    TAVCoreObjectFile() = default;

    /// As the base, and starts a new numbering of references and empty object sets.
    bool OpenWrite(const std::string& path) override;
    /// As the base's OpenWriteDescriptor, and starts a new numbering as OpenWrite does.
    bool OpenWriteDescriptor(int descriptor, const std::string& name);
    /// As the base, and starts with an empty reference table.
    bool OpenRead(const std::string& path) override;

    /// Writes the reference of `object` (0 for null). False when not open for writing; throws
    /// `TAVCoreObjectFileException` 10 when it cannot be written.
    [[nodiscard]] bool WritePointer(const TAVObject* object);
    /// Reads a reference. False when not open for reading; throws `TAVCoreObjectFileException`
    /// 20 when it does not come.
    [[nodiscard]] bool ReadPointer(std::int32_t& reference);
    /// Writes the reference of `object` like `WritePointer` and queues the object for
    /// `WriteObjects`, among the roots or the members. An object already queued is not queued
    /// again; a null object writes 0 and queues nothing.
    [[nodiscard]] bool WriteObject(TAVObject* object, bool root);
    /// Saves every queued root object, then every queued member (members queued while saving
    /// are saved too). Returns 0, or -1 when a `SaveObject` reported false; such a failure ends
    /// the walk of its set, but a failure among the roots does not stop the members.
    [[nodiscard]] int WriteObjects();

    /// Records that the object saved under `reference` is now `object`.
    void RegisterPointer(std::int32_t reference, TAVObject* object);
    /// The object registered first under `reference`; null when there is none.
    [[nodiscard]] TAVObject* FindPointer(std::int32_t reference) const;

    /// The reference that `object` has in this save (giving it the next number when it has
    /// none yet); 0 for null.
    std::int32_t ReferenceOf(const TAVObject* object);

private:
    void startNumbering();
    /// Saves the not yet saved objects of `set` in reference order; false on the first failure.
    [[nodiscard]] bool saveSet(const std::map<std::int32_t, TAVObject*>& set);

    // Queued objects keyed by their reference, so that a file's record order follows the order
    // in which objects were first referenced and is the same from one save to the next.
    std::map<std::int32_t, TAVObject*> rootObjects;
    std::map<std::int32_t, TAVObject*> memberObjects;
    std::vector<std::pair<std::int32_t, TAVObject*>> pointerTable;

    std::map<const TAVObject*, std::int32_t> references;
    std::vector<bool> saved; // indexed by reference
    std::int32_t lastReference = 0;
};
