// The geometry stream: a flat little-endian exchange file of drawn geometry. An 8-byte magic
// ("Q3+" and five zero bytes), 64 int32 header words, then records of {int32 length (the whole
// record), int32 kind, body}. A geometry record's body is a 16-byte attribute block followed by
// the geometry's flat data block; a composite curve's record is followed by its members' records.
#pragma once

#include "kernel/KqExport.h"

#include <cstdint>
#include <cstdio>
#include <vector>

class PmGeom;
class PrRootNode;
class SfCompCurveSet;
class SfEntity;
class SfPicture;

class KQ_EXPORT Q3Stream {
public:
    static constexpr int kHeaderWords = 64;
    static constexpr int kMagicBytes = 8;
    static constexpr int kStartBytes = kMagicBytes + 4 * kHeaderWords;

    /// mode non-zero creates the file and writes magic and header (h4 = value); mode 0 opens it
    /// for reading and checks them. See `status`.
    Q3Stream(const char* path, int mode, int value);
    Q3Stream(const Q3Stream&) = delete;
    Q3Stream& operator=(const Q3Stream&) = delete;
    virtual ~Q3Stream();

    /// 0 open; 1 open for reading but the writer never closed it; -1 cannot create; -2 magic
    /// or header too short; -3 wrong magic; -4 cannot open.
    [[nodiscard]] int status() const { return state; }
    [[nodiscard]] const std::int32_t* header() const { return head; }

    /// A written file gets h2 = 0 in its header; then the file is closed.
    void close();
    /// Reads a record head: 1 when both words were read.
    int readHead(int* length, int* kind);
    /// 1 when the whole block was transferred in the stream's mode.
    int read(int length, void* data);
    int write(int length, const void* data);
    /// 1 when the file is open and the seek succeeded.
    int seek(long offset, int whence);
    /// Bytes from the read position to the end of the file (0 when not reading).
    [[nodiscard]] long bytesLeft() const;

protected:
    int mode;
    int state = 0;
    std::int32_t head[kHeaderWords] = {};
    std::FILE* file = nullptr;
    long fileSize = 0;
};

class KQ_EXPORT Q3GeomStream : public Q3Stream {
public:
    static constexpr int kAttributeBytes = 16;

    Q3GeomStream(const char* path, int mode) : Q3Stream(path, mode, 100) { }

    /// The entity's display attributes and the flag into the attribute block, then its geometry.
    int writeEntity(SfEntity* entity, int flag);
    /// The picture's line colour, line style, layer, fill colour and fill style, pen 0, and its
    /// selection state as the flag into the attribute block; returns the selection state.
    int takePictureAttributes(SfPicture* picture);
    /// One record of the geometry's data block (when it has one), then a composite's parts or
    /// members. Returns 1.
    int writeGeometry(PmGeom* g);
    /// Reads one record's body into the buffer: 1, or 0 when the head is missing, its length is
    /// below 8 or the body is not complete in the file.
    int readRecord(int* length, int* kind);
    /// A new entity of the root's model from the next record (and its members): null with kind
    /// -2 when a read failed or a record was malformed, null with kind unchanged for a kind the
    /// stream does not carry.
    SfEntity* readEntity(PrRootNode* root, int* kind);
    /// The geometry of a record of that kind from its data block (size bytes); composite
    /// members are read from the stream.
    PmGeom* createGeometry(PrRootNode* root, int* kind, const std::uint8_t* data, int size);

    /// The curve set of the contour entity of that number: its first one when the entity has
    /// auxiliary objects (null when none of them is a set), else a new one with an element per
    /// member, filled from the machining contour's attribute values.
    SfCompCurveSet* attachCurveSet(PrRootNode* root, int number);

    std::uint8_t* attributeBlock() { return attribute; }
    [[nodiscard]] const std::vector<std::uint8_t>& body() const { return buffer; }

private:
    PmGeom* createGeometry(PrRootNode* root, int* kind, const std::uint8_t* data, int size, int depth);

    std::vector<std::uint8_t> buffer;
    std::uint8_t attribute[kAttributeBytes] = {};
};
