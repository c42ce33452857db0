// Object graphs in the job stream: references numbered per save, queues of objects to write and
// the table that re-links loaded references.
#include "core/TAVCoreObjectFile.h"

#include "core/TAVObject.h"

bool TAVCoreObjectFile::OpenWrite(const std::string& path)
{
    // Runs before the open, so references and queues of an earlier save are gone even when opening
    // throws.
    startNumbering();
    return TAVCoreFileIO::OpenWrite(path);
}

bool TAVCoreObjectFile::OpenWriteDescriptor(int descriptor, const std::string& name)
{
    startNumbering();
    return TAVCoreFileIO::OpenWriteDescriptor(descriptor, name);
}

void TAVCoreObjectFile::startNumbering()
{
    rootObjects.clear();
    memberObjects.clear();
    references.clear();
    saved.clear();
    lastReference = 0;
}

bool TAVCoreObjectFile::OpenRead(const std::string& path)
{
    // The table is emptied here and not on closing, so `FindPointer` still works after the file
    // has been closed.
    pointerTable.clear();
    return TAVCoreFileIO::OpenRead(path);
}

std::int32_t TAVCoreObjectFile::ReferenceOf(const TAVObject* object)
{
    if (object == nullptr)
        return 0;
    // The next number is used up only when the object is new: referencing A, B and A again gives
    // 1, 2, 1.
    const auto [it, added] = references.try_emplace(object, lastReference + 1);
    if (added)
        ++lastReference;
    return it->second;
}

bool TAVCoreObjectFile::WritePointer(const TAVObject* object)
{
    if (!IsOpen() || !IsWrite())
        return false;
    try {
        return WriteInt(ReferenceOf(object));
    } catch (const TAVCoreFileIOException&) {
        // Translated so that callers of the reference primitives meet one exception type; the two
        // types are unrelated.
        throw TAVCoreObjectFileException{10};
    }
}

bool TAVCoreObjectFile::ReadPointer(std::int32_t& reference)
{
    if (!IsOpen() || !IsRead())
        return false;
    try {
        if (ReadInt(reference))
            return true;
    } catch (const TAVCoreFileIOException&) {
    }
    // Reached both when `ReadInt` throws and when it returns false at the end of the stream, since
    // a reference that is expected must be there.
    throw TAVCoreObjectFileException{20};
}

bool TAVCoreObjectFile::WriteObject(TAVObject* object, bool root)
{
    if (!WritePointer(object))
        return false;
    if (object != nullptr) {
        // `WritePointer` has already numbered the object, so this returns the same number that
        // went into the file.
        const std::int32_t reference = ReferenceOf(object);
        (root ? rootObjects : memberObjects).emplace(reference, object);
    }
    return true;
}

bool TAVCoreObjectFile::saveSet(const std::map<std::int32_t, TAVObject*>& set)
{
    // Saving may queue further objects into `set` (members that refer to members); std::map
    // keeps iterators valid on insertion, and the outer loop picks up what was queued behind us.
    bool progress = true;
    while (progress) {
        progress = false;
        for (const auto& [reference, object] : set) {
            // The vector is indexed by reference, so reference 3 needs four slots; slot 0 stays
            // unused because numbering starts at 1.
            if (saved.size() <= static_cast<std::size_t>(reference))
                saved.resize(static_cast<std::size_t>(reference) + 1, false);
            // The marks are shared by both sets, so an object queued as root and as member is
            // saved once, with the roots.
            if (saved[static_cast<std::size_t>(reference)])
                continue;
            saved[static_cast<std::size_t>(reference)] = true;
            // Requests another pass. While member 5 is saved it may queue an object numbered 3
            // earlier, which lands behind the iterator and is found only next time round.
            progress = true;
            if (!object->SaveObject(*this))
                return false;
        }
    }
    return true;
}

int TAVCoreObjectFile::WriteObjects()
{
    // Each result gets its own variable, so a failure among the roots cannot short-circuit the
    // members.
    const bool rootsSaved = saveSet(rootObjects);
    const bool membersSaved = saveSet(memberObjects);
    return rootsSaved && membersSaved ? 0 : -1;
}

void TAVCoreObjectFile::RegisterPointer(std::int32_t reference, TAVObject* object)
{
    pointerTable.emplace_back(reference, object);
}

TAVObject* TAVCoreObjectFile::FindPointer(std::int32_t reference) const
{
    // A linear search in order of registration, so the first entry wins when a reference was
    // registered twice.
    for (const auto& [savedReference, object] : pointerTable)
        if (savedReference == reference)
            return object;
    return nullptr;
}
