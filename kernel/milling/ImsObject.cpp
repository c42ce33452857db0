// Writing and reading the IMS surface-model file. The writer streams chunks and records to the
// end of the file, each one's offset being the position it starts at; the reader takes the
// whole file into memory and checks every offset, count and size against it before use.
#include "kernel/milling/ImsObject.h"

#include "kernel/model/PmArc.h"
#include "kernel/model/PmBezier.h"
#include "kernel/model/PmCircle.h"
#include "kernel/model/PmComposit.h"
#include "kernel/model/PmEllipse.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmPCset.h"
#include "kernel/model/PmPolygonSurface.h"
#include "kernel/numeric/PmNumTolerance.h"
#include "kernel/surfaces/PmBezSurf.h"
#include "kernel/values/SpBezPatch.h"
#include "kernel/values/SpBezier.h"
#include "kernel/values/SpBox.h"
#include "kernel/values/SpCoord3.h"
#include "platform/LittleEndian.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

// Carries surfaces to and from one binary file through a process-wide context that is idle,
// reading or writing. For writing, the calls run begin, model, body, loop, add surfaces, end
// surface, end: geometry goes to disk when a loop's surfaces are ended, while bodies, loops,
// planes and names wait in the Writer until im_object__end writes them and the directory. For
// reading, begin loads the bytes and hashes the loop records found through the directory; the
// import calls then build geometry from those bytes on demand. Chunks refer to each other by byte
// offset, and offset 0 means nothing there.
constexpr std::uint32_t kMagic = 0x696D7366;
// Stored at byte 8 of the header. The reader demands the completion word at byte 12 for versions
// above 1, so a file of this version is refused until finishWriting has set that word.
constexpr std::int32_t kVersion = 4;
// The header is padded with zeros to this size, so the first chunk starts at 4096 and no chunk can
// have the offset 0 that stands for nothing.
constexpr int kHeaderSize = 4096;
// Four 32-bit words open each chunk and record: its own offset, a count, a kind or type, and its
// size with the head included. Field offsets in the reading code therefore start at +16.
constexpr int kHeadSize = 16;
constexpr int kBuckets = 1001;
/// Millimetres: bounds of a trimmed surface read back are computed to this tolerance. The box
/// only bounds the surface; five times the 0.001 mm a machine resolves visits fewer cells than a
/// finer bound would while reading.
constexpr double kBoundaryToleranceMm = 0.005;

// These values sit in the third head word, at +8, the same word that holds the type of a record,
// so a reader can tell an array from a record before touching its contents.
enum ChunkKind : std::int32_t { kIntArray = 1, kDoubleArray = 2, kString = 3 };

// One surface of one loop. A loop with three surfaces has three entries with the same body and
// loop numbers, and each becomes a loop record of its own.
struct LoopEntry {
    std::int32_t body = 0;
    std::int32_t loop = 0;
    // Held without taking a reference, so the caller must keep the surface alive until
    // im_object__export_loop_end_surface has written it; that call sets the pointer back to null.
    PmGeom* surface = nullptr;
    // Stays 0 when the loop has no surface or its surface was refused. The loop record is still
    // written, and on reading it yields a null slot.
    std::int32_t surfaceOffset = 0;
};

struct Body {
    std::int32_t number = 0;
    std::string name;
    std::vector<LoopEntry> loops;
};

struct WorkingPlane {
    std::int32_t number = 0;
    std::int32_t value = 0;
    std::string name;
    // Stays all zeros when the caller gives no matrix; no identity is filled in.
    double matrix[16] = {};
};

// State of the file being written. Once failed is set, append refuses everything, so most steps
// need not check their own results: finishWriting sees the flag and removes the file.
struct Writer {
    std::FILE* file = nullptr;
    std::string path;
    // Bytes appended so far, hence the offset of the next chunk. It has to match the real end of
    // the file, which is why the header words patched at the end bypass append.
    std::int64_t position = 0;
    bool failed = false;
    bool hasModel = false;
    std::string modelName;
    std::vector<Body> bodies;
    std::vector<WorkingPlane> planes; // most recently added first
    // Index into bodies, or -1 before the first body. An index survives the growth of the vector,
    // where a pointer would not.
    int currentBody = -1;
    // First and last index, within the current body's loops, of the entries of the open loop; both
    // are -1 when no loop is open.
    int loopFirst = -1;
    int loopLast = -1;
    double matrix[16] = {};
    bool matrixSet = false;
    std::vector<std::pair<std::int32_t, std::int32_t>> records; // (offset, type), in write order
    std::int32_t loopCount = 0;
    std::int32_t emptyCount = 0;
};

struct RegisteredLoop {
    std::int32_t body = 0;
    std::int32_t loop = 0;
    std::int32_t surfaceOffset = 0;
};

struct Reader {
    std::vector<std::uint8_t> data;
    // True when the magic number came out byte-reversed, so each number read has to be turned
    // round.
    bool swapped = false;
    /// Each bucket in registration order; the list runs from its last element (the head).
    std::vector<std::vector<RegisteredLoop>> buckets;
};

/// The process-wide context: one file open at a time.
struct ImsContext {
    int mode = 0; // 0 idle, 1 reading, 2 writing
    Writer writer;
    Reader reader;
    void (*callback)(void*) = nullptr;
};

ImsContext& context()
{
    // Built on first use and shared by all the functions below. Its initialisation is thread-safe
    // by the language, but the fields carry no lock, so calls must not overlap.
    static ImsContext ctx;
    return ctx;
}

// ---------------------------------------------------------------------------------------------
// Writing

class RecordBytes {
public:
    void i32(std::int32_t v)
    {
        std::uint8_t b[4];
        platform::storeI32(b, v);
        bytes.insert(bytes.end(), b, b + 4);
    }
    void i16(std::int16_t v)
    {
        std::uint8_t b[2];
        platform::storeI16(b, v);
        bytes.insert(bytes.end(), b, b + 2);
    }
    void f64(double v)
    {
        std::uint8_t b[8];
        platform::storeDouble(b, v);
        bytes.insert(bytes.end(), b, b + 8);
    }
    std::vector<std::uint8_t> bytes;
};

/// Appends the bytes at the end of the file: the offset they start at, or 0 after a failure
/// (then every later write is refused too).
std::int32_t append(Writer& w, const std::vector<std::uint8_t>& bytes)
{
    // The 0 returned here can't be confused with a real chunk, except for the header, which does
    // start at 0; beginWriting therefore tests failed instead of the result.
    if (w.failed || w.file == nullptr)
        return 0;
    const std::int64_t start = w.position;
    // Offsets are stored in 32 signed bits, so a chunk that would end past 2147483647 is refused
    // before it is written.
    if (start + static_cast<std::int64_t>(bytes.size()) > std::numeric_limits<std::int32_t>::max() ||
        std::fwrite(bytes.data(), 1, bytes.size(), w.file) != bytes.size()) {
        w.failed = true;
        return 0;
    }
    w.position += static_cast<std::int64_t>(bytes.size());
    return static_cast<std::int32_t>(start);
}

// Stamps the chunk with the current position as its own offset. The same bytes must be appended
// before anything else is, so children are written first and their parent's head is built
// afterwards.
void chunkHead(Writer& w, RecordBytes& r, std::int32_t count, std::int32_t kind, std::int32_t size)
{
    r.i32(static_cast<std::int32_t>(w.position));
    r.i32(count);
    r.i32(kind);
    r.i32(size);
}

// Pads an odd count with one extra word, keeping the next chunk on a multiple of 8. Three values
// give a size of 16 + 12 + 4 = 32 while the count word stays 3, so readers ignore the padding. An
// empty list still writes a head and returns a real offset.
std::int32_t writeIntArray(Writer& w, const std::vector<std::int32_t>& values)
{
    const auto count = static_cast<std::int32_t>(values.size());
    const bool odd = (count % 2) != 0;
    RecordBytes r;
    chunkHead(w, r, count, kIntArray, kHeadSize + 4 * count + (odd ? 4 : 0));
    for (std::int32_t v : values)
        r.i32(v);
    if (odd)
        r.i32(1);
    return append(w, r.bytes);
}

std::int32_t writeDoubleArray(Writer& w, const double* values, std::int64_t count)
{
    // The largest count is (2147483647 - 16) / 8 = 268435453, so the size word cannot overflow.
    // Exceeding it fails the whole file, like a failed write.
    if (count < 0 || count > (std::numeric_limits<std::int32_t>::max() - kHeadSize) / 8) {
        w.failed = true;
        return 0;
    }
    RecordBytes r;
    r.bytes.reserve(static_cast<std::size_t>(kHeadSize + 8 * count));
    chunkHead(w, r, static_cast<std::int32_t>(count), kDoubleArray, static_cast<std::int32_t>(kHeadSize + 8 * count));
    for (std::int64_t i = 0; i < count; ++i)
        r.f64(values[i]);
    return append(w, r.bytes);
}

std::int32_t writeString(Writer& w, const std::string& text)
{
    const auto length = static_cast<std::int32_t>(text.size());
    // Rounds up to whole blocks of 8: 5 characters take 8 bytes, 9 take 16. A text of exactly 8
    // gets no terminating zero, so its length has to come from the count word.
    const std::int32_t padded = (length + 7) / 8 * 8;
    RecordBytes r;
    // An empty text is the head alone, its size word counting one empty block of 8.
    chunkHead(w, r, length, kString, kHeadSize + (length == 0 ? 8 : padded));
    r.bytes.insert(r.bytes.end(), text.begin(), text.end());
    r.bytes.resize(r.bytes.size() + static_cast<std::size_t>(padded - length), 0);
    return append(w, r.bytes);
}

/// A typed record {offset, 0, type, size} with its fields, entered in the directory.
std::int32_t writeRecord(Writer& w, std::int32_t type, const RecordBytes& fields)
{
    RecordBytes r;
    chunkHead(w, r, 0, type, kHeadSize + static_cast<std::int32_t>(fields.bytes.size()));
    r.bytes.insert(r.bytes.end(), fields.bytes.begin(), fields.bytes.end());
    const std::int32_t at = append(w, r.bytes);
    // A record that failed to write must stay out of the directory, which would otherwise list
    // offset 0.
    if (at != 0)
        w.records.emplace_back(at, type);
    return at;
}

/// A record of a count and an int array of offsets (composites, triangle sets); nothing for an
/// empty list.
std::int32_t writeListRecord(Writer& w, std::int32_t type, const std::vector<std::int32_t>& offsets)
{
    if (offsets.empty())
        return 0;
    // The array goes first because the record needs its offset. The record then has the length at
    // +16 and the array at +20, where readComposite and readTriangles look for it.
    const std::int32_t array = writeIntArray(w, offsets);
    if (array == 0)
        return 0;
    RecordBytes f;
    f.i32(static_cast<std::int32_t>(offsets.size()));
    f.i32(array);
    return writeRecord(w, type, f);
}

// Multiplies the point as a row vector, with the translation in elements 12 to 14. With an
// identity whose element 12 is 5, (1, 2, 3) becomes (6, 2, 3). Elements 3, 7, 11 and 15 are not
// used, so there is no perspective divide.
void place(const Writer& w, double* xyz)
{
    if (!w.matrixSet)
        return;
    const double* m = w.matrix;
    // The inputs are copied out first, since the loop overwrites xyz while the later coordinates
    // still need the old values.
    const double x = xyz[0];
    const double y = xyz[1];
    const double z = xyz[2];
    for (int j = 0; j < 3; ++j)
        xyz[j] = x * m[j] + y * m[4 + j] + z * m[8 + j] + m[12 + j];
}

// Works on a copy so that the caller's geometry is not moved by being exported.
std::vector<double> placedPoints(const Writer& w, const double* points, std::int64_t pointCount)
{
    std::vector<double> out(points, points + 3 * pointCount);
    for (std::int64_t i = 0; i < pointCount; ++i)
        place(w, out.data() + 3 * i);
    return out;
}

/// The Bezier form of a curve entity the file can carry: Bezier curves, lines and the conics
/// (converted within kPmCurveFitTol); false for any other kind.
bool curveData(PmGeom* geometry, SpBezier& out)
{
    // Trim curves and composite members come straight from lists, so a null entry is treated as a
    // kind that cannot be carried.
    if (geometry == nullptr)
        return false;
    switch (geometry->isA()) {
    case kPmBezierId:
        out = static_cast<PmBezier*>(geometry)->bezierData();
        break;
    case kPmLineId:
        out = SpBezier(static_cast<PmLine*>(geometry)->lineData());
        break;
    case kPmArcId:
        out = SpBezier(static_cast<PmArc*>(geometry)->arcData(), kPmCurveFitTol);
        break;
    case kPmCircleId:
        out = SpBezier(static_cast<PmCircle*>(geometry)->circleData(), kPmCurveFitTol);
        break;
    case kPmEllipseId:
        out = SpBezier(static_cast<PmEllipse*>(geometry)->ellipseData(), kPmCurveFitTol);
        break;
    case kPmEllArcId:
        out = SpBezier(static_cast<PmEllArc*>(geometry)->ellarcData(), kPmCurveFitTol);
        break;
    default:
        return false;
    }
    // An empty curve is refused too, so the knots and points written afterwards are not those of a
    // curve without points.
    return out.numberOfPoint() > 0;
}

/// A curve record (204): knots, control points (placed when asked), record. 0 when the knots
/// cannot be written.
std::int32_t writeCurve(Writer& w, const SpBezier& curve, bool placed)
{
    const std::int32_t knots = writeDoubleArray(w, curve.getknotp(), curve.numberOfKnot());
    if (knots == 0)
        return 0;
    const std::int64_t n = curve.numberOfPoint();
    // The temporary vector lives until the full expression ends, so its data pointer stays valid
    // throughout the write. Keeping that pointer beyond this statement would leave it dangling.
    const std::int32_t points = placed ? writeDoubleArray(w, placedPoints(w, curve.getcvp(), n).data(), 3 * n)
                                       : writeDoubleArray(w, curve.getcvp(), 3 * n);
    RecordBytes f;
    f.i32(curve.getnc());
    f.i32(curve.getns());
    f.i32(knots);
    f.i32(points);
    return writeRecord(w, kImsCurveRecord, f);
}

/// A composite record (205) of the curves: 0 when there is none or one is of a kind the file
/// cannot carry.
std::int32_t writeComposite(Writer& w, const std::vector<PmGeom*>& curves, bool& refused)
{
    std::vector<std::int32_t> offsets;
    for (PmGeom* g : curves) {
        SpBezier curve;
        if (!curveData(g, curve)) {
            // One member that cannot be carried drops the whole composite. Curves written before
            // it stay in the file with no composite referring to them. An empty composite also
            // gives 0, but without setting refused.
            refused = true;
            return 0;
        }
        offsets.push_back(writeCurve(w, curve, /*placed=*/true));
    }
    return writeListRecord(w, kImsCompositeRecord, offsets);
}

// Gives each triangle its own array of 9 doubles, three corners of x, y, z, already placed. The
// corner buffer is local, so placing it in turn leaves the mesh unmoved.
std::int32_t writeTriangles(Writer& w, PmPolygonSurface* mesh)
{
    std::vector<std::int32_t> offsets;
    double corners[9];
    mesh->InitGetPolygon();
    while (mesh->GetNextTrianglePolygon(corners) != 0) {
        for (int k = 0; k < 3; ++k)
            place(w, corners + 3 * k);
        offsets.push_back(writeDoubleArray(w, corners, 9));
    }
    return writeListRecord(w, kImsTriangleRecord, offsets);
}

/// The trimming face (202) with its loops (203) and their parameter curves, written as they are.
std::int32_t writeFace(Writer& w, PmFace* face)
{
    std::vector<std::int32_t> loopOffsets;
    // List items that are not loops are passed over and leave no entry in the array.
    for (PmObject* item : pmListItems<PmObject>(face->curveList())) {
        if (item == nullptr || item->isA() != kPmLoopId)
            continue;
        auto* loop = static_cast<PmLoop*>(item);
        std::vector<std::int32_t> curveOffsets;
        for (PmObject* c : pmListItems<PmObject>(loop->curveList())) {
            SpBezier curve;
            // A curve that cannot be converted leaves a 0 in its position; readCurve turns that
            // offset down and the loop keeps its other curves. Placement is off because the matrix
            // acts on points in space, not on the surface's parameters.
            curveOffsets.push_back(curveData(static_cast<PmGeom*>(c), curve) ? writeCurve(w, curve, /*placed=*/false)
                                                                             : 0);
        }
        const std::int32_t array = writeIntArray(w, curveOffsets);
        if (array == 0) {
            loopOffsets.push_back(0);
            continue;
        }
        RecordBytes f;
        f.i32(loop->loopDirection());
        f.i32(array);
        loopOffsets.push_back(writeRecord(w, kImsTrimLoopRecord, f));
    }
    // A face without loops still yields an empty array and a real record, so the patch comes back
    // as a trimmed surface rather than a plain one.
    const std::int32_t array = writeIntArray(w, loopOffsets);
    if (array == 0)
        return 0;
    RecordBytes f;
    f.i32(array);
    f.i32(0);
    return writeRecord(w, kImsFaceRecord, f);
}

std::int32_t writePatch(Writer& w, const SpBezPatch& patch, PmFace* face)
{
    // The knots, points and face are all written before the record's fields are gathered, so each
    // offset is known by then and points back to an earlier place in the file.
    const std::int32_t uKnots = writeDoubleArray(w, patch.getuknotp(), patch.numberOfKnotU());
    const std::int32_t wKnots = writeDoubleArray(w, patch.getwknotp(), patch.numberOfKnotW());
    const std::int64_t n = patch.numberOfPoint();
    const std::int32_t points = writeDoubleArray(w, placedPoints(w, patch.getcvp(), n).data(), 3 * n);
    // Offset 0 marks an untrimmed patch, and readPatch picks the class of surface to build from
    // it.
    const std::int32_t faceOffset = face != nullptr ? writeFace(w, face) : 0;
    RecordBytes f;
    f.i32(patch.getnu());
    f.i32(patch.getnw());
    f.i16(static_cast<std::int16_t>(patch.getnpu()));
    f.i16(static_cast<std::int16_t>(patch.getnpw()));
    f.i32(uKnots);
    f.i32(wKnots);
    f.i32(points);
    f.i32(faceOffset);
    // Six 16-bit words that fill the record up to its 40 field bytes. readPatch hands the first
    // two, at +44 and +46, to umesh and wmesh, so a surface read back gets 3 and 3; it does not
    // read the other four.
    for (std::int16_t s : {3, 3, 255, 0, 128, 128})
        f.i16(s);
    return writeRecord(w, kImsPatchRecord, f);
}

/// The record of one loop entry's surface: its offset (0 when nothing was written) and false
/// when the surface is of a kind the file cannot carry.
std::int32_t writeSurface(Writer& w, PmGeom* surface, bool& refused)
{
    // Composites are recognised before the switch, through isComposit instead of a type number,
    // and their members must all be curves that curveData accepts.
    if (surface->isComposit() != 0) {
        auto* composite = static_cast<PmComposit*>(surface);
        std::vector<PmGeom*> members;
        for (PmObject* m : pmListItems<PmObject>(composite->memberList()))
            members.push_back(static_cast<PmGeom*>(m));
        return writeComposite(w, members, refused);
    }
    switch (surface->isA()) {
    case kPmPolygonSurfaceId:
        return writeTriangles(w, static_cast<PmPolygonSurface*>(surface));
    case kPmBezPatchId:
        return writePatch(w, static_cast<PmBezPatch*>(surface)->bezierPatchData(), nullptr);
    case kPmBezSurfId: {
        auto* trimmed = static_cast<PmBezSurf*>(surface);
        return writePatch(w, trimmed->bezierPatchData(), static_cast<PmFace*>(trimmed->getFace()));
    }
    case kPmBezierId:
    case kPmLineId:
    case kPmArcId:
    case kPmCircleId:
    case kPmEllipseId:
    case kPmEllArcId:
        // A curve travels as a composite of one member.
        return writeComposite(w, {surface}, refused);
    default:
        refused = true;
        return 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Reading

struct View {
    // Bounds-checked access to the file's bytes. It refers to the vector without owning it, so it
    // must not outlive the Reader's data or be used after that is replaced. The number readers
    // check nothing themselves: has or record must have passed for the range first.
    View(const std::vector<std::uint8_t>& bytes, bool reversed) :
        data(bytes), swapped(reversed), remaining(2 * static_cast<std::int64_t>(bytes.size()))
    {
    }

    const std::vector<std::uint8_t>& data;
    bool swapped;
    /// Bytes of arrays still to be copied out. A file as written refers to every array once, so
    /// one pass copies at most the file; arrays referred to over and over stop here.
    mutable std::int64_t remaining;

    // Takes the bytes off the budget, or refuses and leaves it as it was. The budget belongs to
    // one View: a file of 1000 bytes allows 2000 bytes of arrays, and each new View starts afresh.
    [[nodiscard]] bool spend(std::int64_t bytes) const
    {
        if (bytes > remaining)
            return false;
        remaining -= bytes;
        return true;
    }

    [[nodiscard]] bool has(std::int64_t offset, std::int64_t size) const
    {
        // Comparing the size with what is left after the offset avoids a sum that could overflow.
        // Offset 0 is refused, so a reference to nothing fails here without a special case in the
        // callers.
        return offset > 0 && size >= 0 && offset <= static_cast<std::int64_t>(data.size()) &&
               size <= static_cast<std::int64_t>(data.size()) - offset;
    }
    [[nodiscard]] std::int32_t i32(std::int64_t offset) const
    {
        std::uint32_t v = platform::loadU32(data.data() + offset);
        // The bytes are loaded in the order the writer uses and turned round afterwards when the
        // file has the other order.
        return static_cast<std::int32_t>(swapped ? __builtin_bswap32(v) : v);
    }
    [[nodiscard]] std::int16_t i16(std::int64_t offset) const
    {
        std::uint16_t v = platform::loadU16(data.data() + offset);
        return static_cast<std::int16_t>(swapped ? __builtin_bswap16(v) : v);
    }
    [[nodiscard]] double f64(std::int64_t offset) const
    {
        std::uint64_t v = platform::loadU64(data.data() + offset);
        return std::bit_cast<double>(swapped ? __builtin_bswap64(v) : v);
    }
    /// The typed record at offset when it has this type and at least `fieldBytes` after its head.
    [[nodiscard]] bool record(std::int64_t offset, std::int32_t type, std::int32_t fieldBytes) const
    {
        if (!has(offset, kHeadSize + fieldBytes))
            return false;
        // The size word has to cover the fields as well as the file does; otherwise the bytes read
        // as fields could belong to the next chunk.
        return i32(offset + 8) == type && i32(offset + 12) >= kHeadSize + fieldBytes;
    }
    /// A double array chunk holding at least `needed` values: its first `needed` values.
    [[nodiscard]] bool doubles(std::int64_t offset, std::int64_t needed, std::vector<double>& out) const
    {
        // The order matters: the head must lie within the file before its words are read, and the
        // budget is charged last so that a refused array costs nothing. On refusal, out is left
        // unchanged.
        if (needed < 0 || !has(offset, kHeadSize) || i32(offset + 8) != kDoubleArray || i32(offset + 4) < needed ||
            !has(offset + kHeadSize, 8 * needed) || !spend(8 * needed))
            return false;
        out.resize(static_cast<std::size_t>(needed));
        for (std::int64_t i = 0; i < needed; ++i)
            out[static_cast<std::size_t>(i)] = f64(offset + kHeadSize + 8 * i);
        return true;
    }
    [[nodiscard]] bool ints(std::int64_t offset, std::vector<std::int32_t>& out) const
    {
        if (!has(offset, kHeadSize) || i32(offset + 8) != kIntArray)
            return false;
        // The count is widened to 64 bits before it is multiplied by 4, so a large value from the
        // file cannot wrap and pass the range check.
        const std::int64_t count = i32(offset + 4);
        if (count < 0 || !has(offset + kHeadSize, 4 * count) || !spend(4 * count))
            return false;
        out.resize(static_cast<std::size_t>(count));
        for (std::int64_t i = 0; i < count; ++i)
            out[static_cast<std::size_t>(i)] = i32(offset + kHeadSize + 4 * i);
        return true;
    }
};

/// A Bezier curve entity from a curve record, or null.
PmBezier* readCurve(const View& v, std::int64_t offset)
{
    if (!v.record(offset, kImsCurveRecord, 16))
        return nullptr;
    const std::int64_t order = v.i32(offset + 16);
    const std::int64_t segments = v.i32(offset + 20);
    // Bounding the product by the file size keeps it within int and rules out counts the file
    // could not hold. Order 4 with 2 segments then asks for 3 knots and 3 * 4 * 2 = 24
    // coordinates.
    if (order < 2 || segments < 1 || order * segments > static_cast<std::int64_t>(v.data.size()))
        return nullptr;
    std::vector<double> knots;
    std::vector<double> points;
    if (!v.doubles(v.i32(offset + 24), segments + 1, knots) ||
        !v.doubles(v.i32(offset + 28), 3 * order * segments, points))
        return nullptr;
    SpBezier curve;
    if (curve.initialize(static_cast<int>(order), static_cast<int>(segments), knots.data(), points.data(), 0) != 0)
        return nullptr;
    curve.checkCloseAndSet();
    return new PmBezier(curve);
}

// Tolerant inside, strict at the top: a damaged loop or curve is skipped, but a damaged face
// record or loop array gives null, and readPatch then rejects the whole surface instead of
// returning it untrimmed.
PmFace* readFace(const View& v, std::int64_t offset)
{
    std::vector<std::int32_t> loops;
    if (!v.record(offset, kImsFaceRecord, 8) || !v.ints(v.i32(offset + 16), loops))
        return nullptr;
    auto* face = new PmFace();
    for (std::int32_t loopOffset : loops) {
        std::vector<std::int32_t> curves;
        if (!v.record(loopOffset, kImsTrimLoopRecord, 8) || !v.ints(v.i32(loopOffset + 20), curves))
            continue;
        auto* loop = new PmLoop(v.i32(loopOffset + 16));
        for (std::int32_t curveOffset : curves)
            if (PmBezier* curve = readCurve(v, curveOffset))
                loop->addPCurve(curve);
        face->addPCurve(loop);
    }
    return face;
}

PmGeom* readPatch(const View& v, std::int64_t offset)
{
    if (!v.record(offset, kImsPatchRecord, 40))
        return nullptr;
    const std::int64_t nu = v.i32(offset + 16);
    const std::int64_t nw = v.i32(offset + 20);
    const std::int64_t npu = v.i16(offset + 24);
    const std::int64_t npw = v.i16(offset + 26);
    // Each count is bounded by the file before they are multiplied, so that the product cannot
    // wrap past 64 bits into a small number.
    const auto bytes = static_cast<std::int64_t>(v.data.size());
    // With nu = nw = 4, npu = 2 and npw = 3 there are 96 points, so 288 coordinates, 3 knots in
    // one direction and 4 in the other are asked for below. The bound is coarse, as a point takes
    // 24 bytes; doubles makes the exact check.
    if (nu < 2 || nw < 2 || npu < 1 || npw < 1 || nu > bytes || nw > bytes || nu * nw > bytes ||
        nu * nw * npu * npw > bytes)
        return nullptr;
    std::vector<double> uKnots;
    std::vector<double> wKnots;
    std::vector<double> points;
    if (!v.doubles(v.i32(offset + 28), npu + 1, uKnots) || !v.doubles(v.i32(offset + 32), npw + 1, wKnots) ||
        !v.doubles(v.i32(offset + 36), 3 * nu * nw * npu * npw, points))
        return nullptr;
    SpBezPatch patch;
    // The patch record has no fields for these two arguments, so they are passed as zeros.
    const int type[2] = {0, 0};
    const int navel[2][2] = {{0, 0}, {0, 0}};
    if (patch.initialize(type, navel, static_cast<int>(nu), static_cast<int>(nw), points.data(), static_cast<int>(npu),
                         static_cast<int>(npw), uKnots.data(), wKnots.data()) != 0)
        return nullptr;
    const std::int32_t faceOffset = v.i32(offset + 40);
    PmSurface* surface = nullptr;
    if (faceOffset != 0) {
        PmFace* face = readFace(v, faceOffset);
        if (face == nullptr)
            return nullptr;
        auto* trimmed = new PmBezSurf(patch, face);
        SpBox box;
        (void)trimmed->actualBoundary(box, kBoundaryToleranceMm);
        trimmed->setBoundary(box);
        surface = trimmed;
    } else {
        surface = new PmBezPatch(patch);
    }
    surface->umesh(v.i16(offset + 44));
    surface->wmesh(v.i16(offset + 46));
    return surface;
}

// Unreadable members are skipped, so the result may be an empty composite but is null only when
// the record or its array is bad. The array's own count is used, not the one at +16.
PmGeom* readComposite(const View& v, std::int64_t offset)
{
    std::vector<std::int32_t> members;
    if (!v.record(offset, kImsCompositeRecord, 8) || !v.ints(v.i32(offset + 20), members))
        return nullptr;
    auto* composite = new PmComposit();
    for (std::int32_t m : members)
        if (PmBezier* curve = readCurve(v, m))
            composite->addMember(curve);
    return composite;
}

PmGeom* readTriangles(const View& v, std::int64_t offset)
{
    std::vector<std::int32_t> arrays;
    if (!v.record(offset, kImsTriangleRecord, 8) || !v.ints(v.i32(offset + 20), arrays))
        return nullptr;
    std::vector<double> corners;
    corners.reserve(9 * arrays.size());
    std::vector<double> one;
    // An array that cannot be read drops just its own triangle. The count passed to the mesh comes
    // from the corners gathered, so it matches what is added.
    for (std::int32_t a : arrays)
        if (v.doubles(a, 9, one))
            corners.insert(corners.end(), one.begin(), one.end());
    if (corners.empty())
        return nullptr;
    // The mesh takes its box at construction, before any triangle is added, so the bounds are
    // found first: minima in 0 to 2, maxima in 3 to 5. Both start from the first corner, and i % 3
    // selects the axis: i = 4 is the second corner's y and updates elements 1 and 4.
    double box[6] = {corners[0], corners[1], corners[2], corners[0], corners[1], corners[2]};
    for (std::size_t i = 0; i < corners.size(); ++i) {
        box[i % 3] = std::min(box[i % 3], corners[i]);
        box[3 + i % 3] = std::max(box[3 + i % 3], corners[i]);
    }
    const auto count = static_cast<int>(corners.size() / 9);
    auto* mesh = new PmPolygonSurface(count, box);
    for (int t = 0; t < count; ++t)
        (void)mesh->AddStlPolygonEx(corners.data() + 9 * t, nullptr);
    return mesh;
}

PmGeom* readSurface(const View& v, std::int64_t offset)
{
    // The type word cannot be read until the head is known to lie inside the file; this also turns
    // offset 0 into null.
    if (!v.has(offset, kHeadSize))
        return nullptr;
    switch (v.i32(offset + 8)) {
    case kImsPatchRecord:
        return readPatch(v, offset);
    case kImsCompositeRecord:
        return readComposite(v, offset);
    case kImsTriangleRecord:
        return readTriangles(v, offset);
    default:
        return nullptr;
    }
}

// Forgets the file handle without closing it, so the caller must have closed the file first, and
// must have finished with path, which is cleared as well.
void resetWriter(Writer& w)
{
    w = Writer{};
}

// Returns 0 when the file is open, -1 when it cannot be opened or read, -2 when it is too short or
// has the wrong magic number, and -3 when writing was never completed. The mode becomes 1 only on
// success, and the import functions do nothing without it.
int beginReading(ImsContext& ctx, const char* path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return -1;
    Reader& r = ctx.reader;
    r.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad())
        return -1;
    if (r.data.size() < static_cast<std::size_t>(kHeadSize)) {
        r = Reader{};
        return -2;
    }
    // Read without a View because the byte order is what this comparison decides.
    const std::uint32_t magic = platform::loadU32(r.data.data());
    if (magic == kMagic)
        r.swapped = false;
    else if (magic == __builtin_bswap32(kMagic))
        r.swapped = true;
    else {
        r = Reader{};
        return -2;
    }
    const View v{r.data, r.swapped};
    // The writer leaves the word at 12 as zero until everything else is written, so any other
    // value than 1 marks an unfinished file.
    if (v.i32(8) > 1 && v.i32(12) != 1) {
        r = Reader{};
        return -3;
    }
    // Done before the early return below, because im_object__import_loop indexes the buckets
    // without checking how many there are.
    r.buckets.assign(kBuckets, {});
    const auto size = static_cast<std::int64_t>(r.data.size());
    // The directory is found from the end: the last four bytes hold its count, and the pairs of
    // offset and type stand just before them.
    const std::int64_t count = v.i32(size - 4);
    if (count < 0 || 8 * count > size - 4) {
        ctx.mode = 1;
        return 0; // no usable directory: a file without loops
    }
    const std::int64_t directory = size - 4 - 8 * count;
    for (std::int64_t k = 0; k < count; ++k) {
        const std::int32_t offset = v.i32(directory + 8 * k);
        // The type is checked in the directory and again in the record itself, so an entry
        // pointing at something else is passed over.
        if (v.i32(directory + 8 * k + 4) != kImsLoopRecord || !v.record(offset, kImsLoopRecord, 12))
            continue;
        const RegisteredLoop entry{v.i32(offset + 16), v.i32(offset + 20), v.i32(offset + 24)};
        // Must be the same formula as in im_object__import_loop. Body 2, loop 5 gives 405, and so
        // does body 1, loop 405, which is why the lookup compares both numbers as well. The
        // arithmetic is 64-bit so that extreme numbers cannot overflow.
        const std::int64_t key = static_cast<std::int64_t>(entry.body) * 400 + entry.loop - 400;
        // The remainder takes the sign of the key in C++, so it is shifted into range: body 0,
        // loop 0 gives -400, which lands in bucket 601.
        const std::int64_t bucket = ((key % kBuckets) + kBuckets) % kBuckets;
        r.buckets[static_cast<std::size_t>(bucket)].push_back(entry);
    }
    ctx.mode = 1;
    return 0;
}

int beginWriting(ImsContext& ctx, const char* path)
{
    Writer& w = ctx.writer;
    w.file = std::fopen(path, "wb");
    if (w.file == nullptr)
        return -1;
    w.path = path;
    RecordBytes header;
    header.i32(static_cast<std::int32_t>(kMagic));
    header.i32(static_cast<std::int32_t>(static_cast<std::uint32_t>(std::time(nullptr))));
    header.i32(kVersion);
    // The zeros include the completion word at 12 and the two counts after it, which finishWriting
    // fills in.
    header.bytes.resize(kHeaderSize, 0);
    (void)append(w, header.bytes);
    if (w.failed) {
        std::fclose(w.file);
        std::error_code ec;
        std::filesystem::remove(w.path, ec);
        resetWriter(w);
        return -1;
    }
    ctx.mode = 2;
    return 0;
}

// Writes what was held back, children before parents: planes, then each body's loops and the body,
// then the model, then the directory. The file is closed and the Writer reset whatever the
// outcome, and a failed file is deleted.
int finishWriting(Writer& w)
{
    std::vector<std::int32_t> planeOffsets;
    for (const WorkingPlane& p : w.planes) {
        const std::int32_t name = writeString(w, p.name);
        const std::int32_t matrix = writeDoubleArray(w, p.matrix, 16);
        RecordBytes f;
        f.i32(p.number);
        f.i32(p.value);
        f.i32(name);
        f.i32(matrix);
        planeOffsets.push_back(writeRecord(w, kImsPlaneRecord, f));
    }
    std::vector<std::int32_t> bodyOffsets;
    for (const Body& b : w.bodies) {
        std::vector<std::int32_t> loopOffsets;
        for (const LoopEntry& e : b.loops) {
            RecordBytes f;
            f.i32(e.body);
            f.i32(e.loop);
            f.i32(e.surfaceOffset);
            f.i32(0);
            // These records are what the reader looks up. Body and loop numbers are repeated in
            // each one, so importing does not need the body or model records.
            loopOffsets.push_back(writeRecord(w, kImsLoopRecord, f));
        }
        const std::int32_t loops = writeIntArray(w, loopOffsets);
        const std::int32_t name = writeString(w, b.name);
        RecordBytes f;
        f.i32(b.number);
        f.i32(name);
        f.i32(loops);
        for (int k = 0; k < 3; ++k)
            f.i32(0);
        bodyOffsets.push_back(writeRecord(w, kImsBodyRecord, f));
    }
    if (w.hasModel) {
        const std::int32_t name = writeString(w, w.modelName);
        const std::int32_t bodies = writeIntArray(w, bodyOffsets);
        const std::int32_t planes = writeIntArray(w, planeOffsets);
        RecordBytes f;
        f.i32(name);
        f.i32(bodies);
        f.i32(planes);
        f.i32(0);
        // Nothing refers to the model record; a failed write stays in the writer's sticky error.
        (void)writeRecord(w, kImsModelRecord, f);
    }
    RecordBytes directory;
    // The directory runs from the newest record to the oldest. The reader fills its buckets in
    // that order and walks them backwards, which returns a loop's surfaces in the order they were
    // added.
    for (auto it = w.records.rbegin(); it != w.records.rend(); ++it) {
        directory.i32(it->first);
        directory.i32(it->second);
    }
    directory.i32(static_cast<std::int32_t>(w.records.size()));
    (void)append(w, directory.bytes);

    // Has to stay the last write: setting the completion word earlier would let a file cut short
    // pass as whole. The three words overwrite the header at 12, 16 and 20.
    if (!w.failed) {
        RecordBytes words;
        words.i32(1);
        words.i32(w.loopCount);
        words.i32(w.emptyCount);
        if (std::fseek(w.file, 12, SEEK_SET) != 0 ||
            std::fwrite(words.bytes.data(), 1, words.bytes.size(), w.file) != words.bytes.size())
            w.failed = true;
    }
    // Closing flushes buffered data, so a full disk may show up only here; the result counts as
    // much as that of a write.
    if (std::fclose(w.file) != 0)
        w.failed = true;
    w.file = nullptr;
    const bool ok = !w.failed;
    if (!ok) {
        std::error_code ec;
        std::filesystem::remove(w.path, ec);
    }
    resetWriter(w);
    return ok ? 0 : -1;
}

} // namespace

int im_object__begin(const char* path, int mode)
{
    ImsContext& ctx = context();
    // A file still being written was never completed: it goes, rather than being marked whole.
    if (ctx.mode == 2 && ctx.writer.file != nullptr) {
        std::fclose(ctx.writer.file);
        std::error_code ec;
        std::filesystem::remove(ctx.writer.path, ec);
    }
    // Everything but the registered callback is cleared before the arguments are looked at, so a
    // refused call leaves the context idle and a previously opened file is gone from it.
    ctx.mode = 0;
    resetWriter(ctx.writer);
    ctx.reader = Reader{};
    if (path == nullptr)
        return -1;
    switch (mode) {
    case 1:
        return beginReading(ctx, path);
    case 2:
        return beginWriting(ctx, path);
    default:
        return -1;
    }
}

// Has to be called after im_object__begin, which clears the matrix. It applies to surfaces when
// their loop is ended, not when they are added, so changing it in between affects surfaces already
// added. A null matrix is refused and the earlier one stays in force.
int im_object__affine_matrix(const double* matrix)
{
    Writer& w = context().writer;
    if (matrix == nullptr)
        return -1;
    std::copy(matrix, matrix + 16, w.matrix);
    w.matrixSet = true;
    return 0;
}

// Starts the model that bodies and planes belong to; without it those calls return -1. Calling it
// again drops the bodies and planes gathered so far, though surfaces already streamed stay in the
// file.
int im_object__export_model(int /*number*/, const char* name)
{
    Writer& w = context().writer;
    w.hasModel = true;
    w.modelName = name != nullptr ? name : "";
    w.bodies.clear();
    w.planes.clear();
    w.currentBody = -1;
    w.loopFirst = w.loopLast = -1;
    return 0;
}

int im_object__export_working_plane(int planeNumber, const char* name, int planeValue, const double* matrix)
{
    Writer& w = context().writer;
    if (!w.hasModel)
        return -1;
    WorkingPlane p;
    p.number = planeNumber;
    p.value = planeValue;
    p.name = name != nullptr ? name : "";
    if (matrix != nullptr)
        std::copy(matrix, matrix + 16, p.matrix);
    // Inserted at the front, so the planes are written with the latest first.
    w.planes.insert(w.planes.begin(), std::move(p));
    return 0;
}

int im_object__export_body(int bodyNumber, const char* name)
{
    Writer& w = context().writer;
    if (!w.hasModel)
        return -1;
    w.bodies.push_back(Body{bodyNumber, name != nullptr ? name : "", {}});
    w.currentBody = static_cast<int>(w.bodies.size()) - 1;
    // Closes the open loop, whose indices refer to the previous body. Surfaces of a loop not yet
    // ended are then never written, so end the loop before starting another body.
    w.loopFirst = w.loopLast = -1;
    return 0;
}

int im_object__export_loop(int loopNumber)
{
    Writer& w = context().writer;
    if (w.currentBody < 0)
        return -1;
    Body& body = w.bodies[static_cast<std::size_t>(w.currentBody)];
    // The entry is added without a surface, so a loop that never gets one still leaves a record.
    // Starting a loop moves the open range, so the previous one must have been ended.
    body.loops.push_back(LoopEntry{body.number, loopNumber, nullptr, 0});
    w.loopFirst = w.loopLast = static_cast<int>(body.loops.size()) - 1;
    return 0;
}

// The first surface fills the entry made by im_object__export_loop; each further one gets a new
// entry. The pointer must have been a PmGeom pointer when it was converted to void*, since the
// cast back adjusts nothing.
int im_object__export_loop_add_a_surface(void* surface)
{
    Writer& w = context().writer;
    if (w.currentBody < 0 || w.loopLast < 0)
        return -1;
    Body& body = w.bodies[static_cast<std::size_t>(w.currentBody)];
    LoopEntry& last = body.loops[static_cast<std::size_t>(w.loopLast)];
    if (last.surface == nullptr) {
        last.surface = static_cast<PmGeom*>(surface);
        return 0;
    }
    // The new entry is built in full before the vector grows; last may dangle after this line and
    // must not be used again.
    body.loops.push_back(LoopEntry{last.body, last.loop, static_cast<PmGeom*>(surface), 0});
    w.loopLast = static_cast<int>(body.loops.size()) - 1;
    return 0;
}

int im_object__export_loop_end_surface()
{
    Writer& w = context().writer;
    if (w.currentBody < 0 || w.loopFirst < 0)
        return -1;
    Body& body = w.bodies[static_cast<std::size_t>(w.currentBody)];
    bool refused = false;
    for (int i = w.loopFirst; i <= w.loopLast; ++i) {
        LoopEntry& e = body.loops[static_cast<std::size_t>(i)];
        // Counts entries, not loop numbers: a loop with three surfaces adds 3.
        ++w.loopCount;
        if (e.surface == nullptr) {
            ++w.emptyCount;
            continue;
        }
        // A refused surface keeps offset 0 and the remaining ones are still written. The refusal
        // shows in this call's result alone, as it does not set failed, so im_object__end can
        // still succeed.
        e.surfaceOffset = writeSurface(w, e.surface, refused);
        e.surface = nullptr;
    }
    w.loopFirst = w.loopLast = -1;
    return refused || w.failed ? -1 : 0;
}

// Completes a file being written, or releases the bytes of one being read. When writing, the
// result must be checked, because -1 means the file has been removed. Calling it while idle does
// no harm and returns 0.
int im_object__end()
{
    ImsContext& ctx = context();
    const int mode = ctx.mode;
    ctx.mode = 0;
    if (mode == 2)
        return finishWriting(ctx.writer);
    ctx.reader = Reader{};
    return 0;
}

void im_object__import_use_registration(void (*callback)(void*))
{
    context().callback = callback;
}

// Goes bucket by bucket, so loops arrive in order of their hash, not of their place in the file;
// within a bucket the oldest record comes first. One View serves the whole pass, so all surfaces
// share its copying budget.
void im_object__import_loop_all()
{
    ImsContext& ctx = context();
    if (ctx.mode != 1)
        return;
    const View v{ctx.reader.data, ctx.reader.swapped};
    for (const auto& bucket : ctx.reader.buckets)
        for (auto it = bucket.rbegin(); it != bucket.rend(); ++it) {
            if (it->surfaceOffset == 0)
                continue;
            PmGeom* surface = readSurface(v, it->surfaceOffset);
            if (surface == nullptr)
                continue;
            // The callback takes over the reference to the surface; without a callback it is
            // released here. The callback must not call im_object__begin or im_object__end, as
            // both replace the buckets and bytes this loop is still using.
            if (ctx.callback != nullptr)
                ctx.callback(surface);
            else
                surface->unref();
        }
}

// Returns null when no file is open for reading or no record matches. Each call builds new surface
// objects, so asking twice for the same loop gives two independent sets.
IMSurfSet* im_object__import_loop(int bodyNumber, int loopNumber)
{
    ImsContext& ctx = context();
    if (ctx.mode != 1)
        return nullptr;
    const std::int64_t key = static_cast<std::int64_t>(bodyNumber) * 400 + loopNumber - 400;
    const auto& bucket = ctx.reader.buckets[static_cast<std::size_t>(((key % kBuckets) + kBuckets) % kBuckets)];
    std::vector<std::int32_t> offsets;
    for (auto it = bucket.rbegin(); it != bucket.rend(); ++it)
        if (it->body == bodyNumber && it->loop == loopNumber)
            offsets.push_back(it->surfaceOffset);
    if (offsets.empty())
        return nullptr;
    const View v{ctx.reader.data, ctx.reader.swapped};
    auto* set = new IMSurfSet;
    set->bodyNumber = bodyNumber;
    set->loopNumber = loopNumber;
    set->surfaceCount = static_cast<int>(offsets.size());
    set->surfaces = new PmGeom*[offsets.size()];
    // Empty and unreadable surfaces keep a null slot, so surfaceCount equals the number of
    // records, and callers must test each pointer.
    for (std::size_t i = 0; i < offsets.size(); ++i)
        set->surfaces[i] = offsets[i] != 0 ? readSurface(v, offsets[i]) : nullptr;
    return set;
}

// Frees the array and the set but not the surfaces, so the caller must have taken over or released
// each of them beforehand.
void im_object__free_surf_set(IMSurfSet* set)
{
    if (set == nullptr)
        return;
    delete[] set->surfaces;
    delete set;
}
