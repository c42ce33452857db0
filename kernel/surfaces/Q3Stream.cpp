/*
 * Writes and reads a flat file of geometry records. Q3Stream owns the file handle and the header,
 * whose word 2 stays 1 until close rewrites it as 0. Q3GeomStream adds the geometry: when writing,
 * an attribute block is filled first and then goes into each record that writeGeometry emits; when
 * reading, each record lands in one shared buffer and createGeometry builds the object from a
 * copy. Both directions recurse through composites and must agree on the order, the composite's
 * record first and its members' right after. A failed read travels upwards as kind -2 with a null
 * result.
 */
#include "kernel/surfaces/Q3Stream.h"

#include "kernel/model/PmArc.h"
#include "kernel/model/PmBezier.h"
#include "kernel/model/PmCircle.h"
#include "kernel/model/PmEllipse.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmPoint.h"
#include "kernel/model/PrRootNode.h"
#include "kernel/model/SfEntity.h"
#include "kernel/model/SfModel.h"
#include "kernel/model/SfCompCurveSet.h"
#include "kernel/surfaces/PmCompCurve.h"
#include "kernel/model/PmComposit.h"
#include "kernel/surfaces/PmContour.h"
#include "kernel/surfaces/PmSection.h"
#include "kernel/model/SfPicture.h"
#include "platform/ByteCursor.h"
#include "platform/ByteWriter.h"

#include <cstring>

namespace {

constexpr char kMagic[Q3Stream::kMagicBytes] = {'Q', '3', '+', 0, 0, 0, 0, 0};
// Composites inside composites deeper than this are taken for a damaged file.
constexpr int kMaxDepth = 64;

// The caller must have checked that data holds 8 n bytes; the cases of createGeometry do so before
// they call.
std::vector<double> doublesOf(const std::uint8_t* data, int n)
{
    platform::ByteCursor c(data, static_cast<std::size_t>(n) * 8);
    std::vector<double> v(static_cast<std::size_t>(n));
    for (double& d : v)
        d = c.f64();
    return v;
}

} // namespace

// ---- Q3Stream ----

Q3Stream::Q3Stream(const char* path, int writeMode, int value) : mode(writeMode)
{
    if (mode != 0) {
        file = path != nullptr ? std::fopen(path, "wb") : nullptr;
        if (file == nullptr) {
            state = -1;
            return;
        }
        head[0] = 4 * kHeaderWords;
        // Marks the file as still being written. A reader that finds this 1 reports status 1.
        head[2] = 1;
        head[4] = value;
        platform::ByteWriter w;
        w.bytes(kMagic, sizeof kMagic);
        for (std::int32_t h : head)
            w.i32(h);
        write(static_cast<int>(w.size()), w.data().data());
        state = 0;
        return;
    }
    file = path != nullptr ? std::fopen(path, "rb") : nullptr;
    if (file == nullptr) {
        state = -4;
        return;
    }
    // The size is kept for bytesLeft, which readRecord uses to judge record lengths. If this seek
    // fails the size stays 0 and records with a body are refused.
    if (std::fseek(file, 0, SEEK_END) == 0)
        fileSize = std::ftell(file);
    std::fseek(file, 0, SEEK_SET);
    std::uint8_t start[kStartBytes];
    if (std::fread(start, 1, sizeof start, file) != sizeof start) {
        std::fclose(file);
        // The other methods test this pointer, so after a failed open they return 0 instead of
        // touching a closed handle.
        file = nullptr;
        state = -2;
        return;
    }
    // The magic is compared as a string: what follows its terminating zero is not looked at.
    if (std::strncmp(reinterpret_cast<const char*>(start), kMagic, 4) != 0) {
        std::fclose(file);
        file = nullptr;
        state = -3;
        return;
    }
    platform::ByteCursor c(start + kMagicBytes, 4 * kHeaderWords);
    for (std::int32_t& h : head)
        h = c.i32();
    state = head[2] == 1 ? 1 : 0;
}

// Closes the handle without touching the header. A written stream that is destroyed without
// close() therefore keeps word 2 at 1 and looks unfinished to a reader.
Q3Stream::~Q3Stream()
{
    if (file != nullptr)
        std::fclose(file);
}

void Q3Stream::close()
{
    if (file == nullptr)
        return;
    // Steps back to just behind the magic and writes all 64 words again from memory, with only
    // word 2 changed. The handle is cleared afterwards, so a second call does nothing.
    if (mode != 0 && std::fseek(file, kMagicBytes, SEEK_SET) == 0) {
        head[2] = 0;
        platform::ByteWriter w;
        for (std::int32_t h : head)
            w.i32(h);
        std::fwrite(w.data().data(), 1, w.size(), file);
    }
    std::fclose(file);
    file = nullptr;
}

long Q3Stream::bytesLeft() const
{
    if (file == nullptr || mode != 0)
        return 0;
    const long at = std::ftell(file);
    // A failed position query or a position beyond the recorded size counts as nothing left, which
    // keeps the result from going negative.
    return at < 0 || at > fileSize ? 0 : fileSize - at;
}

int Q3Stream::readHead(int* length, int* kind)
{
    if (mode != 0 || file == nullptr)
        return 0;
    std::uint8_t raw[8];
    if (std::fread(raw, 1, sizeof raw, file) != sizeof raw)
        return 0;
    platform::ByteCursor c(raw, sizeof raw);
    *length = c.i32();
    *kind = c.i32();
    return 1;
}

int Q3Stream::read(int length, void* data)
{
    if (mode != 0 || file == nullptr || length < 0)
        return 0;
    // A length of 0 succeeds, because fread then returns the 0 that was asked for. readRecord
    // depends on this for a record of length 8, which has no body.
    return std::fread(data, 1, static_cast<std::size_t>(length), file) == static_cast<std::size_t>(length) ? 1 : 0;
}

int Q3Stream::write(int length, const void* data)
{
    if (mode == 0 || file == nullptr || length < 0)
        return 0;
    return std::fwrite(data, 1, static_cast<std::size_t>(length), file) == static_cast<std::size_t>(length) ? 1 : 0;
}

int Q3Stream::seek(long offset, int whence)
{
    if (file == nullptr)
        return 0;
    return std::fseek(file, offset, whence) == 0 ? 1 : 0;
}

// ---- Q3GeomStream ----

int Q3GeomStream::writeEntity(SfEntity* entity, int flag)
{
    // Clearing first keeps settings of the previous entity out of this one. The block then serves
    // the records of the geometry and of its members alike.
    std::memset(attribute, 0, sizeof attribute);
    attribute[0] = static_cast<std::uint8_t>(entity->lineColor());
    attribute[1] = static_cast<std::uint8_t>(entity->lineStyle());
    // Only the low byte of the layer number is stored: layer 300 is written as 44.
    attribute[2] = static_cast<std::uint8_t>(entity->layerNo() & 0xFF);
    attribute[3] = static_cast<std::uint8_t>(entity->penNo());
    attribute[4] = static_cast<std::uint8_t>(entity->fillColor());
    attribute[5] = static_cast<std::uint8_t>(entity->fillStyle());
    attribute[8] = static_cast<std::uint8_t>(flag);
    if (PmGeom* g = entity->geometry())
        writeGeometry(g);
    return 1;
}

int Q3GeomStream::writeGeometry(PmGeom* g)
{
    if (g == nullptr)
        return 1;
    // A geometry without a data block gets no record of its own, but its parts or members are
    // still visited below.
    const int n = g->geomDataSize();
    if (n > 0) {
        if (buffer.size() < static_cast<std::size_t>(n))
            buffer.resize(static_cast<std::size_t>(n));
        g->geomData(buffer.data());
        platform::ByteWriter w;
        // The length counts the two head words and the attribute block too: a point with 24 data
        // bytes gives 24 + 8 + 16 = 48.
        w.i32(n + 8 + kAttributeBytes);
        w.i32(g->geomType());
        w.bytes(attribute, sizeof attribute);
        w.bytes(buffer.data(), static_cast<std::size_t>(n));
        write(static_cast<int>(w.size()), w.data().data());
    }
    if (g->isA() == kPmCompSurf) {
        auto* surf = static_cast<PmCompSurf*>(g);
        writeGeometry(surf->drawContour());
        if (PmComposit* edges = surf->extendedEdges()) {
            // Byte 1 is the line style that the following records carry. It is changed in place
            // for each group of parts and stays at 5 after a surface, until writeEntity or
            // takePictureAttributes fills the block again.
            attribute[1] = 6;
            writeGeometry(edges);
        }
        attribute[1] = 1;
        writeGeometry(surf->markerGeom());
        attribute[1] = 5;
        writeGeometry(surf->meshPartU());
        writeGeometry(surf->meshPartW());
    } else if (g->isComposit() != 0) {
        // The walk moves the member list's own cursor, so a caller that is itself iterating over
        // this list would lose its place. A member that is not a geometry becomes null in the cast
        // and writes nothing.
        PmList* members = static_cast<PmComposit*>(g)->memberList();
        if (members != nullptr && members->top() != 0) {
            do
                writeGeometry(dynamic_cast<PmGeom*>(members->item()));
            while (members->next() != 0);
        }
    }
    return 1;
}

int Q3GeomStream::readRecord(int* length, int* kind)
{
    int n = 0;
    int k = 0;
    if (readHead(&n, &k) == 0)
        return 0;
    *kind = k;
    *length = n;
    // The body must fit into the rest of the file before the buffer grows, so a damaged length
    // cannot ask for a huge allocation. Kind and length are already set by then, even though the
    // result is 0.
    if (n < 8 || n - 8 > bytesLeft())
        return 0;
    const auto size = static_cast<std::size_t>(n - 8);
    // The buffer grows but does not shrink, so it may hold bytes of an earlier, longer record
    // behind the current one. Use the record's length, not the buffer's size, to find the end of
    // the body.
    if (buffer.size() < size)
        buffer.resize(size);
    return read(n - 8, buffer.data());
}

SfEntity* Q3GeomStream::readEntity(PrRootNode* root, int* kind)
{
    int length = 0;
    if (readRecord(&length, kind) == 0 || length < 8 + kAttributeBytes) {
        *kind = -2;
        return nullptr;
    }
    std::uint8_t attributes[kAttributeBytes];
    std::memcpy(attributes, buffer.data(), sizeof attributes);
    // A copy is needed because building a composite reads its members into the same buffer. With a
    // length of 48 the body is 40 bytes, and bytes 16 to 39 are the geometry's data.
    const std::vector<std::uint8_t> data(buffer.begin() + kAttributeBytes, buffer.begin() + (length - 8));
    PmGeom* g = createGeometry(root, kind, data.data(), static_cast<int>(data.size()), 0);
    if (g == nullptr)
        return nullptr;
    SfModel* model = root != nullptr ? root->getModel() : nullptr;
    if (model == nullptr) {
        // Nobody holds the new geometry yet, so taking a reference and releasing it is what frees
        // it. The kind is not set to -2 here, as the record itself was sound.
        g->ref();
        g->unref();
        return nullptr;
    }
    SfEntity* entity = model->newEntity();
    entity->geometry(g);
    // Bytes 0 to 5 go back to the setters matching those writeEntity read from; the flag in byte 8
    // is not applied to the entity.
    entity->lineColor(attributes[0]);
    entity->lineStyle(attributes[1]);
    entity->layerNo(attributes[2]);
    entity->penNo(attributes[3]);
    entity->fillColor(attributes[4]);
    entity->fillStyle(attributes[5]);
    if (model->addList(entity) != 0) {
        entity->ref();
        entity->unref();
        return nullptr;
    }
    // attachCurveSet finds the entity through the model by its number, so it is called after
    // addList has accepted it. A section answers 23 here and gets no curve set.
    if (g->geometryId() == 22 || g->geometryId() == 24)
        attachCurveSet(root, entity->entityNo());
    return entity;
}

PmGeom* Q3GeomStream::createGeometry(PrRootNode* root, int* kind, const std::uint8_t* data, int size)
{
    return createGeometry(root, kind, data, size, 0);
}

// For a composite, kind is reused for each member record, so on return it holds the kind read last
// rather than the composite's own.
PmGeom* Q3GeomStream::createGeometry(PrRootNode* root, int* kind, const std::uint8_t* data, int size, int depth)
{
    // A block shorter than its kind's layout is a damaged record.
    auto need = [&](int bytes) {
        // Only a minimum is asked for; bytes beyond the layout are ignored.
        if (size >= bytes)
            return true;
        *kind = -2;
        return false;
    };
    switch (*kind) {
    case 201: {
        if (!need(24))
            return nullptr;
        const auto v = doublesOf(data, 3);
        return new PmPoint(v.data());
    }
    case 202: {
        if (!need(48))
            return nullptr;
        const auto v = doublesOf(data, 6);
        return new PmLine(v.data(), v.data() + 3);
    }
    case 203: {
        if (!need(56))
            return nullptr;
        const auto v = doublesOf(data, 7);
        return new PmCircle(v.data(), v[3], v.data() + 4);
    }
    case 204: {
        if (!need(96))
            return nullptr;
        const auto v = doublesOf(data, 12);
        return new PmArc(v.data(), v[3], v.data() + 4, v.data() + 7, v[10], v[11]);
    }
    case 205: {
        if (!need(96))
            return nullptr;
        const auto v = doublesOf(data, 12);
        return new PmEllipse(v.data(), v[3], v[4], v[5], v.data() + 6, v.data() + 9);
    }
    case 206: {
        if (!need(112))
            return nullptr;
        const auto v = doublesOf(data, 14);
        return new PmEllArc(v.data(), v[3], v[4], v[5], v.data() + 6, v.data() + 9, v[12], v[13]);
    }
    case 207: {
        if (!need(8))
            return nullptr;
        platform::ByteCursor c(data, static_cast<std::size_t>(size));
        // The block starts with two 16-bit counts, has a byte at offset 4 that is handed on as it
        // is, and continues with doubles from offset 8. The counts are widened to 64 bits because
        // 3 * 65535 * 65535 does not fit into 32.
        const std::int64_t order = c.u16();
        const std::int64_t segments = c.u16();
        const std::int64_t knots = segments + 1;
        const std::int64_t points = 3 * order * segments;
        // Order 4 with 2 segments needs 3 knots and 24 coordinates, so 8 + 8 * 27 = 224 bytes.
        // Once this holds, the sum is bounded by size and can be narrowed to int below.
        if (8 + 8 * (knots + points) > size) {
            *kind = -2;
            return nullptr;
        }
        const auto v = doublesOf(data + 8, static_cast<int>(knots + points));
        return new PmBezier(static_cast<int>(order), static_cast<int>(segments), v.data(), v.data() + knots, data[4]);
    }
    case 301:
    case 302:
    case 303: {
        if (!need(PmCompCurve::kRecordBytes))
            return nullptr;
        const std::int32_t count = platform::ByteCursor(data, 4).i32();
        // Composites are accepted at depths 0 to 63. The count has no upper limit here; one that
        // is too large ends in the loop, when the next record cannot be read.
        if (count < 0 || depth >= kMaxDepth) {
            *kind = -2;
            return nullptr;
        }
        PmCompCurve* curve = nullptr;
        if (*kind == 301)
            curve = new PmCompCurveContourQ3(data);
        else if (*kind == 302)
            curve = new PmCompCurveSection(data);
        else
            curve = new PmCompCurveContour3d(data);
        // The new curve has no holder yet: a failure below lets it go by a reference and its
        // release.
        for (std::int32_t i = 0; i < count; ++i) {
            int length = 0;
            if (readRecord(&length, kind) == 0 || length < 8 + kAttributeBytes) {
                *kind = -2;
                curve->ref();
                curve->unref();
                return nullptr;
            }
            // Each level keeps its own copy of the member's data, since a nested composite
            // overwrites the buffer while it reads its members.
            const std::vector<std::uint8_t> member(buffer.begin() + kAttributeBytes, buffer.begin() + (length - 8));
            PmGeom* m = createGeometry(root, kind, member.data(), static_cast<int>(member.size()), depth + 1);
            // The kind is tested, not the pointer: a null member with another kind is merely one
            // the stream does not carry, and it is skipped. With -2 there is no member to free,
            // only the curve.
            if (*kind == -2) {
                curve->ref();
                curve->unref();
                return nullptr;
            }
            // A member the curve refuses is freed at once, and reading goes on with the next one.
            if (m != nullptr && curve->addMember(m) != 0) {
                m->ref();
                m->unref();
            }
        }
        // Records were announced but none became a member, so the curve is treated as damaged. A
        // count of 0 is accepted and gives an empty curve.
        if (count > 0 && curve->memberList() == nullptr) {
            *kind = -2;
            curve->ref();
            curve->unref();
            return nullptr;
        }
        // Members in chain order, the arrow along the last member at its end.
        curve->atomListNormalize();
        if (PmList* members = curve->memberList(); members != nullptr && members->itemCount() > 0) {
            if (auto* last = dynamic_cast<PmGeom*>(members->lastItem())) {
                double t = last->endParameter();
                SpCoord3 tangent;
                last->tangentVector(t, tangent, 0);
                // The tangent follows the last member's own parameter direction, so it is turned
                // round for loop direction 1: (1, 0, 0) becomes (-1, 0, 0).
                if (curve->loopDirection() == 1)
                    tangent = tangent * -1.0;
                curve->arrowDirection(tangent);
            }
        }
        return curve;
    }
    default:
        return nullptr;
    }
}

int Q3GeomStream::takePictureAttributes(SfPicture* picture)
{
    // Also wipes a line style that writeGeometry may have left behind from a surface.
    std::memset(attribute, 0, sizeof attribute);
    attribute[0] = static_cast<std::uint8_t>(picture->lineColor());
    attribute[1] = static_cast<std::uint8_t>(picture->lineStyle());
    attribute[2] = static_cast<std::uint8_t>(picture->layerNo() & 0xFF);
    attribute[3] = 0;
    attribute[4] = static_cast<std::uint8_t>(picture->fillColor());
    attribute[5] = static_cast<std::uint8_t>(picture->fillStyle());
    attribute[8] = static_cast<std::uint8_t>(picture->isSelect());
    return picture->isSelect();
}

SfCompCurveSet* Q3GeomStream::attachCurveSet(PrRootNode* root, int number)
{
    SfModel* model = root != nullptr ? root->getModel() : nullptr;
    SfEntity* entity = model != nullptr ? model->getSfEntity(number) : nullptr;
    if (entity == nullptr)
        return nullptr;
    // An entity that already has auxiliary objects is not given a new set, so a repeated call
    // returns the existing one and leaves its values alone.
    if (PmList* aux = entity->getAux())
        return dynamic_cast<SfCompCurveSet*>(aux->searchItem(kSfCompCurveSetId));
    auto* curve = dynamic_cast<PmCompCurve*>(entity->geometry());
    // A geometry that is not a composite curve still gets a set, with no elements.
    const int members = curve != nullptr ? curve->memberCount() : 0;
    auto* set = new SfCompCurveSet(members);
    entity->addAux(set);
    if (auto* contour = dynamic_cast<PmCompCurveContourQ3*>(curve)) {
        // The angle is taken over only when this byte is set, and each element gets the same one:
        // an attribute value of 120 gives 30. The byte is then cleared on the contour itself, so
        // the call changes the geometry as well as the entity.
        if (contour->attributeByte2() != 0) {
            for (int i = 0; i < members; ++i)
                set->setSectionAngle(i, contour->attributeValue1() - 90.0);
            contour->attributeByte2(0);
        }
        // Height and range are copied whether or not the angle byte was set. For other curve kinds
        // the set keeps the values it was constructed with.
        set->setContourZ(contour->attributeValue2());
        set->setRangeTop(contour->attributeValue3());
        set->setRangeBottom(contour->attributeValue4());
    }
    return set;
}
