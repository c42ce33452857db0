// Reference counting, chunk checks and the defaults of the persistence protocol.
#include "kernel/model/PmObject.h"

#include "kernel/model/PrFile.h"
#include "kernel/model/PrHash.h"
#include "kernel/values/SpString.h"

#include <algorithm>
#include <cstdio>
#include <string>

// Keeps the reference count of kernel objects, checks chunk heads on loading and supplies the
// defaults of the persistence calls. Both forms of loadCheck read the head through readChunkHead
// and skip the payload of a chunk they refuse, so the file then stands behind that chunk. A
// payload is read only after its head was accepted, as loadTextChunk does. Registration before a
// save goes through the shared table hash_entity and does nothing while that is null.
PrHash* PmObject::hash_entity = nullptr;

PmObject::PmObject(const PmObject*) { }

PmObject::~PmObject() = default;

PmObject* PmObject::ref() const
{
    ++refs_;
    return const_cast<PmObject*>(this);
}

void PmObject::unref() const
{
    // The guard lets an object of count 0 reach the delete without the count turning negative:
    // both 1 and 0 end in deletion, while 2 becomes 1 and the object lives on.
    if (refs_ > 0)
        --refs_;
    if (refs_ == 0)
        delete this;
}

void PmObject::print(const char* title) const
{
    if (title)
        std::fputs(title, stdout);
    std::printf("%p ID:%d REF:%d\n", static_cast<const void*>(this), isA(), refs_);
}

namespace {

// Reads a chunk head; false (with the end-of-file message) when fewer than 8 bytes are left.
bool readChunkHead(PrFile* file, int expectedId, std::int32_t& id, std::int32_t& length)
{
    const int position = file ? file->tell() : -1;
    if (!file || !file->readInt(id) || !file->readInt(length)) {
        std::printf("ERROR : FileEnd ID (%d) POS (%d)\n", expectedId, position);
        return false;
    }
    return true;
}

} // namespace

int PmObject::loadCheck(PrFile* file, int id)
{
    std::int32_t foundId = 0, length = 0;
    if (!readChunkHead(file, id, foundId, length))
        return -1;
    if (foundId == id)
        return length;
    std::printf("ERROR : ID (%d:%d)\n", id, foundId);
    file->skip(length);
    return -1;
}

int PmObject::loadCheck(PrFile* file, int id, int length)
{
    std::int32_t foundId = 0, foundLength = 0;
    if (!readChunkHead(file, id, foundId, foundLength))
        return -1;
    if (foundId == id && foundLength == length)
        return 1;
    std::printf("ERROR : ID (%d:%d) : LEN (%d:%d)\n", id, foundId, length, foundLength);
    file->skip(foundLength);
    return 0;
}

int PmObject::isA() const
{
    return 1;
}

void PmObject::registerSave()
{
    if (hash_entity)
        hash_entity->registerObject(this);
}

int PmObject::registerLoad()
{
    return 1;
}

int PmObject::savePart(PrFile*)
{
    std::printf("savePart が定義されていません。%p : %d\n", static_cast<const void*>(this), isA());
    return 0;
}

int PmObject::loadPart(PrFile*)
{
    std::printf("loadPart が定義されていません。%p : %d\n", static_cast<const void*>(this), isA());
    return 0;
}

PmObject* PmObject::duplicate() const
{
    std::printf("duplicate が定義されていません。%p : %d\n", static_cast<const void*>(this), isA());
    return nullptr;
}

int PmObject::saveTextChunk(PrFile* file, int id, const SpString& text)
{
    return file->writeChunk(id, text.length() + 1, text.data);
}

int PmObject::loadTextChunk(PrFile* file, int id, SpString& text)
{
    const int length = loadCheck(file, id);
    if (length < 0)
        return 0;
    // The buffer is capped by what is left in the file, so a head announcing 100 bytes with 12
    // remaining allocates and reads 12. The string's own terminator ends the text when the payload
    // holds no NUL.
    std::string bytes(static_cast<std::size_t>(std::min<std::int64_t>(length, file->left())), '\0');
    file->read(static_cast<int>(bytes.size()), bytes.data());
    text = bytes.c_str();
    return 1;
}
