// Chunk writing and all-or-nothing reads over the object file.
#include "kernel/model/ChunkIo.h"

#include "kernel/model/PmObject.h"
#include "kernel/model/PrFile.h"
#include "kernel/model/PrHash.h"
#include "kernel/values/SpBox.h"
#include "kernel/values/SpCoord3.h"
#include "platform/LittleEndian.h"

#include <cstdint>
#include <cstring>
#include <algorithm>
#include <vector>

namespace kq {

int writeChunk(PrFile* file, int id, const platform::ByteWriter& payload)
{
    if (file == nullptr)
        return 0;
    const auto& bytes = payload.data();
    return file->writeChunk(id, static_cast<int>(bytes.size()), bytes.data());
}

void putCoord(platform::ByteWriter& w, const SpCoord3& p)
{
    w.f64(p.xcd());
    w.f64(p.ycd());
    w.f64(p.zcd());
}

void putBox(platform::ByteWriter& w, const SpBox& box)
{
    // The box converts to a pointer to its six doubles, minimum corner first; readBox relies on
    // this order when it passes v and v + 3.
    const double* v = box;
    for (int i = 0; i < 6; ++i)
        w.f64(v[i]);
}

bool readExact(PrFile* file, int n, void* out)
{
    if (file == nullptr || n < 0 || file->left() < n) {
        // The skip asks for at least one byte more than is left, even for a negative n: with 10
        // bytes left, n = 24 skips 24 and n = -1 skips 11.
        if (file != nullptr)
            file->skip(std::max<std::int64_t>(n, file->left() + 1)); // to the end, noted as short
        return false;
    }
    return file->read(n, out) == n;
}

// The upper bound on n keeps n * 8 within an int: 268435455 is the largest count let through.
bool readDoubles(PrFile* file, double* out, int n)
{
    // The bytes land in out itself and are turned into doubles in place, each read whole
    // before its slot is written.
    if (n < 0 || n > INT32_MAX / 8 || !readExact(file, n * 8, out))
        return false;
    auto* raw = reinterpret_cast<const std::uint8_t*>(out);
    for (int i = 0; i < n; ++i)
        out[i] = platform::loadDouble(raw + 8 * static_cast<std::size_t>(i));
    return true;
}

bool readCoord(PrFile* file, SpCoord3& p)
{
    // Reading into a local array leaves p as it was when the file is too short.
    double v[3];
    if (!readDoubles(file, v, 3))
        return false;
    p.set(v);
    return true;
}

bool readBox(PrFile* file, SpBox& box)
{
    double v[6];
    if (!readDoubles(file, v, 6))
        return false;
    box.initialize(v, v + 3);
    return true;
}

std::int32_t savedIdentity(const PmObject* object)
{
    if (object == nullptr || PmObject::hash_entity == nullptr)
        return 0;
    // The identity travels as a signed 32-bit value; resolveReference and loadedObject cast it
    // back to unsigned, which restores the same bits even when the stored number is negative.
    return static_cast<std::int32_t>(PmObject::hash_entity->identityOf(object));
}

PmObject* resolveReference(std::int32_t identity, int classId)
{
    if (identity == 0 || PmObject::hash_entity == nullptr)
        return nullptr;
    return PmObject::hash_entity->resolve(static_cast<std::uint32_t>(identity), classId);
}

PmObject* loadedObject(std::int32_t identity)
{
    if (identity == 0 || PmObject::hash_entity == nullptr)
        return nullptr;
    return PmObject::hash_entity->objectOf(static_cast<std::uint32_t>(identity));
}

} // namespace kq
