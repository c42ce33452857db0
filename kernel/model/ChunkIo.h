// Small helpers the entity classes share to write and read their chunks: a payload built with
// a ByteWriter goes out as one chunk; fixed payloads are read whole or not at all, so an entity
// keeps its constructed values when the file ends early. References to other objects travel as
// saved identities through the save or load table in progress.
#pragma once

#include "platform/ByteWriter.h"

#include <cstdint>

class PmObject;
class PrFile;
class SpBox;
class SpCoord3;

namespace kq {

/// Writes id, the payload's length and the payload: non-zero when all was written.
int writeChunk(PrFile* file, int id, const platform::ByteWriter& payload);

void putCoord(platform::ByteWriter& w, const SpCoord3& p);
/// Minimum corner, then maximum corner.
void putBox(platform::ByteWriter& w, const SpBox& box);

/// Reads exactly n bytes into out: true, or false (out untouched, the file at its end) when
/// fewer are left.
bool readExact(PrFile* file, int n, void* out);
/// Reads n little-endian doubles: all or nothing, as `readExact`.
bool readDoubles(PrFile* file, double* out, int n);
bool readCoord(PrFile* file, SpCoord3& p);
bool readBox(PrFile* file, SpBox& box);

/// The identity under which the save in progress writes object: 0 for none, or when no save
/// is running or the object was not registered.
std::int32_t savedIdentity(const PmObject* object);
/// The object loaded under identity, checked to be of class classId (or derived from the
/// class that id names); null for identity 0, outside a load or when nothing fits.
PmObject* resolveReference(std::int32_t identity, int classId);
/// The object already made for identity by the load in progress, whatever its class; null
/// when there is none. Makes nothing.
PmObject* loadedObject(std::int32_t identity);

} // namespace kq
