/*
 * Saves, streams and draws a circle that has a record attached. putRecord alone lays out the
 * record's bytes for both the file chunk and the memory stream, and loadPart reads that same
 * layout back. In either form the circle's own data comes first, handled by the base class.
 */
#include "kernel/surfaces/PmHole.h"

#include "kernel/model/ChunkIo.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmPoint.h"
#include "kernel/model/PrFile.h"
#include "platform/ByteCursor.h"
#include "platform/LittleEndian.h"

#include <cstring>
#include <numbers>
#include <vector>

void PmHoleDraw::fill(PmCircle& circle)
{
    setMemberList(new PmList());
    // The copy is a plain circle, so its drawingGeom is the circle's own. PmHole::drawingGeom
    // passes itself here, and the virtual call on it would come straight back to fill without end.
    PmCircle* copy = new PmCircle(&circle);
    copy->ref();
    if (PmGeom* drawn = copy->drawingGeom())
        addMember(drawn);
    copy->unref();
    const double q = std::numbers::pi / 4.0;
    SpCoord3 a;
    SpCoord3 b;
    // The parameters pair up as pi/4 with 5pi/4, then 3pi/4 with 7pi/4. Each pair is half a turn
    // apart, so both lines are diameters.
    for (int k = 0; k < 2; ++k) {
        circle.circleData().getPointByParam((1 + 2 * k) * q, a);
        circle.circleData().getPointByParam((5 + 2 * k) * q, b);
        addMember(new PmLine(a, b));
    }
}

PmHole::PmHole(const PmHole* other) : PmCircle(other)
{
    record.value1 = other->record.value1;
    record.value2 = other->record.value2;
    std::memcpy(record.attribute, other->record.attribute, sizeof record.attribute);
    record.text = other->record.text;
}

PmObject* PmHole::duplicate() const
{
    return new PmHole(this);
}

void PmHole::putRecord(platform::ByteWriter& w) const
{
    w.f64(record.value1);
    w.f64(record.value2);
    w.bytes(record.attribute, sizeof record.attribute);
    w.bytes(record.reserved, sizeof record.reserved);
    // The count includes the terminating zero: "AB" gives 3, and a record of 31 bytes.
    const int n = record.text.length() + 1;
    w.i32(n);
    w.bytes(static_cast<const char*>(record.text), static_cast<std::size_t>(n));
}

int PmHole::savePart(PrFile* file)
{
    if (PmCircle::savePart(file) == 0)
        return 0;
    platform::ByteWriter w;
    putRecord(w);
    return kq::writeChunk(file, kPmHoleId, w);
}

int PmHole::loadPart(PrFile* file)
{
    if (PmCircle::loadPart(file) == 0)
        return 0;
    const int length = loadCheck(file, kPmHoleId);
    if (length < 28)
        return 0;
    std::uint8_t head[28];
    if (!kq::readExact(file, 28, head))
        return 0;
    // Values are gathered in a local first, so a failed read leaves the record as it was, although
    // the circle part has been loaded by then.
    platform::ByteCursor c(head, sizeof head);
    HoleInfo read;
    read.value1 = c.f64();
    read.value2 = c.f64();
    std::memcpy(read.attribute, head + 16, 3);
    std::memcpy(read.reserved, head + 19, 5);
    const std::int32_t n = platform::loadI32(head + 24);
    // The text is what the chunk holds after the head (read in pieces, so a length the file
    // cannot back allocates nothing), up to the count's zero byte.
    std::vector<char> text;
    for (int rest = length - 28; rest > 0;) {
        const int piece = rest < 4096 ? rest : 4096;
        const std::size_t at = text.size();
        text.resize(at + static_cast<std::size_t>(piece));
        if (!kq::readExact(file, piece, text.data() + at))
            return 0;
        rest -= piece;
    }
    // This extra zero ends the text even when the stored count is negative or too large to use.
    text.push_back('\0');
    if (n >= 0 && static_cast<std::size_t>(n) < text.size())
        text[static_cast<std::size_t>(n)] = '\0';
    read.text = text.data();
    record.value1 = read.value1;
    record.value2 = read.value2;
    std::memcpy(record.attribute, read.attribute, 3);
    std::memcpy(record.reserved, read.reserved, 5);
    record.text = read.text;
    return 1;
}

PmGeom* PmHole::drawingGeom()
{
    auto* draw = new PmHoleDraw();
    draw->fill(*this);
    return draw;
}

PmList* PmHole::endPoint()
{
    auto* list = new PmList();
    list->append(centerPoint());
    return list;
}

int PmHole::geomDataSize()
{
    // 29 is the 28 fixed bytes plus the text's zero, and must stay equal to what putRecord writes.
    return PmCircle::geomDataSize() + record.text.length() + 29;
}

int PmHole::geomData(void* destination)
{
    PmCircle::geomData(destination);
    platform::ByteWriter w;
    putRecord(w);
    // The qualified call gives the circle's size alone, which is where the record starts.
    std::memcpy(static_cast<std::uint8_t*>(destination) + PmCircle::geomDataSize(), w.data().data(), w.size());
    return 1;
}
