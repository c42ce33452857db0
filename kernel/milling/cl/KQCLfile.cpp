// Loading a YCL file into display entries and walking them.
#include "kernel/milling/cl/KQCLfile.h"

#include "kernel/numeric/KernelNotes.h"
#include "math/TPMYCLFile.h"
#include "platform/CNumber.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace {

// Each pool entry starts with this head: record number in bytes 0 to 3, then kind, flags, colour
// and a zero byte. A link entry keeps the next block's index where the others keep the record
// number.
constexpr int kHeadBytes = 8;
// The arc entry: the 8-byte head and 13 doubles, 8 + 104 = 112. It must grow with any larger
// payload, because the room left in a block is reckoned from it.
constexpr int kLargestEntry = 112;
constexpr int kMinimumBlockBytes = 4096;
// A block is closed while the largest entry and the link to the next block still fit.
constexpr std::uint32_t kBlockReserve = kLargestEntry + kHeadBytes;
// Marks an entry at which next() halts. Points, lines and usable arcs carry it; entries without it
// are walked over, apart from segment headers and end entries, which next() recognises by kind.
constexpr int kStopFlag = 0x01;
constexpr int kRapidFlag = 0x20;
constexpr double kZeroCoordinate = 1e-8;
constexpr double kFullTurnRad = 6.283185307179586;
constexpr int kMessageChars = 255;

constexpr std::int32_t kRecordPoint = 100;
constexpr std::int32_t kRecordLine = 200;
constexpr std::int32_t kRecordArc = 210;
constexpr std::int32_t kRecordComment = 610;
constexpr std::int32_t kRecordParameter = 630;
constexpr std::int32_t kRecordEnd = 900;
constexpr std::int32_t kRecordError = 999;

// Sizes must agree with what acceptRecord hands to appendEntry, since stepOver finds the next
// entry by them alone. Marks, path ends and end entries have a head only, hence 0.
int payloadBytes(int kind)
{
    switch (kind) {
    case KQCLfile::kPointEntry:
    case KQCLfile::kLineEntry:
        return 3 * 8;
    case KQCLfile::kArcEntry:
        return 13 * 8;
    case KQCLfile::kSegmentEntry:
        return 12;
    default:
        return 0;
    }
}

// Entry kind of the records the reader knows; 0 for the others.
int recordKind(std::int32_t type)
{
    switch (type) {
    case 100:
        return 10;
    case 110:
        return 11;
    case 120:
        return 12;
    case 130:
        return 13;
    case 140:
        return 14;
    case 150:
        return 15;
    case 151:
        return 16;
    case 200:
        return 20;
    case 210:
        return 21;
    case 220:
        return 22;
    case 230:
        return 23;
    case 300:
        return 30;
    case 310:
        return 31;
    case 311:
        return 32;
    case 400:
        return 40;
    case 410:
        return 41;
    case 500:
        return 50;
    case 510:
        return 51;
    case 600:
        return 60;
    case 610:
        return 61;
    case 611:
        return 64;
    case 620:
        return 62;
    case 630:
        return 63;
    case 900:
        return 90;
    case 910:
        return 91;
    case 999:
        return 99;
    default:
        return 0;
    }
}

std::int64_t modificationTime(const std::string& path, bool& ok)
{
    std::error_code error;
    const auto time = std::filesystem::last_write_time(path, error);
    ok = !error;
    return ok ? static_cast<std::int64_t>(time.time_since_epoch().count()) : 0;
}

} // namespace

// One record as read: its type, its kind and its first bytes in the record buffer (the type
// word first); bytes past what the file gave read as zero.
struct KQCLfile::Record {
    std::int32_t type = 0;
    int kind = 0;
    const std::uint8_t* data = nullptr;
    int bytes = 0;

    // Index counts 4-byte words from the start of the record, so word(0) is the type. memcpy
    // avoids reading an int through a byte pointer.
    [[nodiscard]] std::int32_t word(int index) const
    {
        int value = 0;
        std::memcpy(&value, data + 4 * index, 4);
        Intel_Integer(&value);
        return value;
    }
    [[nodiscard]] float real(int index) const
    {
        float value = 0;
        std::memcpy(&value, data + 4 * index, 4);
        Intel_float(&value);
        return value;
    }
};

KQCLfile::KQCLfile()
{
    // Sets elements 0, 5, 10 and 15, the diagonal of a 4 x 4 identity matrix.
    for (int i = 0; i < 4; ++i)
        matrix[5 * i] = 1.0;
}

KQCLfile::~KQCLfile()
{
    closeStream();
    releasePool();
}

void KQCLfile::Intel_Integer(int* value)
{
    if constexpr (std::endian::native == std::endian::big) {
        const auto bits = static_cast<std::uint32_t>(*value);
        *value = static_cast<int>((bits >> 24) | ((bits >> 8) & 0xff00u) | ((bits << 8) & 0xff0000u) | (bits << 24));
    }
}

void KQCLfile::Intel_float(float* value)
{
    int bits = std::bit_cast<int>(*value);
    Intel_Integer(&bits);
    *value = std::bit_cast<float>(bits);
}

int KQCLfile::loadFileWithMatrix(const char* filePathText)
{
    // Set before loading because coordinates are transformed while the entries are written. A
    // matrix given through initialMatrix afterwards does not change entries already loaded.
    matrixFlag = 1;
    return loadFile(filePathText);
}

int KQCLfile::loadFileWithoutMatrix(const char* filePathText)
{
    matrixFlag = 0;
    return loadFile(filePathText);
}

int KQCLfile::initialMatrix(const double* values)
{
    std::copy(values, values + 16, matrix.begin());
    return 0;
}

void KQCLfile::closeStream()
{
    if (stream)
        std::fclose(stream);
    stream = nullptr;
    bytesLeft = 0;
}

void KQCLfile::releasePool()
{
    // Goes over the whole pool and not just blocksUsed, so a block mapped before it was counted is
    // released too. Places and entry addresses taken earlier are invalid from here on.
    for (MapFile& block : pool)
        block.unmap();
    blocksUsed = 0;
    endOfEntries = currentEntry = writePlace = Place{};
}

// Keeps bytesLeft in step with the stream position, which is what readRecord checks claimed
// lengths against. A request beyond it fails without touching the file.
bool KQCLfile::readWords(void* to, std::int64_t bytes)
{
    if (bytes < 0 || bytes > bytesLeft)
        return false;
    if (bytes == 0)
        return true;
    if (std::fread(to, 1, static_cast<std::size_t>(bytes), stream) != static_cast<std::size_t>(bytes))
        return false;
    bytesLeft -= bytes;
    return true;
}

bool KQCLfile::skipBytes(std::int64_t bytes)
{
    if (bytes < 0 || bytes > bytesLeft)
        return false;
    if (bytes > 0 && std::fseek(stream, static_cast<long>(bytes), SEEK_CUR) != 0)
        return false;
    bytesLeft -= bytes;
    return true;
}

// False at the end of the data: the end of the file, or a record that the file cuts short or
// whose length cannot be right (negative, or beyond the bytes left), which ends the data there.
bool KQCLfile::readRecord(Record& record)
{
    if (!stream)
        return false;
    // One buffer serves all records, so a Record's data is good only until the next call. Clearing
    // it first keeps words of the previous record from showing through in a shorter one.
    recordBuffer.fill(0);
    std::uint8_t* buffer = recordBuffer.data();
    if (!readWords(buffer, 4))
        return false;
    record = Record{};
    record.data = buffer;
    record.type = record.word(0);
    record.kind = recordKind(record.type);
    record.bytes = 4;
    auto broken = [&](const char* what, std::int64_t claimed) {
        kernelNotes().add(platform::formatC("CL file %s: record %d %s %lld, %lld bytes left", path.c_str(), record.type,
                                            what, static_cast<long long>(claimed), static_cast<long long>(bytesLeft)));
        return false;
    };

    // An error record has three words after its type: process, status and message length, followed
    // by the message itself.
    if (record.type == kRecordError) {
        if (!readWords(buffer + 4, 12))
            return broken("cut short at", 12);
        record.bytes = 16;
        const std::int32_t length = record.word(3);
        if (length < 0 || length > bytesLeft)
            return broken("message length", length);
        // The array has 256 zeroed chars, so a message of 255 still ends in a zero. With a length
        // of 300, 255 bytes are kept and 45 skipped.
        const int kept = std::min(length, kMessageChars);
        std::array<char, 256> message{};
        if (!readWords(message.data(), kept) || !skipBytes(length - kept))
            return broken("message length", length);
        errorFlag = 1;
        errorProcess = record.word(1);
        errorStatus = record.word(2);
        errorMessage = message;
        return true;
    }

    const std::int32_t size = TPMYCLFile::RecordLength(record.type);
    if (size == TPMYCLFile::kUnknownRecord)
        return true; // one word: the next read starts at the following word
    if (size == TPMYCLFile::kVariableRecord) {
        if (!readWords(buffer + 4, 4))
            return broken("cut short at", 4);
        const std::int32_t length = record.word(1);
        if (length < 0 || length > bytesLeft)
            return broken("length", length);
        // What does not fit the buffer is skipped: a comment keeps its first bytes.
        const std::int32_t kept = std::min(length, kRecordBufferBytes - 8);
        if (!readWords(buffer + 8, kept) || !skipBytes(length - kept))
            return broken("length", length);
        record.bytes = 8 + kept;
        return true;
    }
    // The record length includes the type word, which has already been read.
    if (!readWords(buffer + 4, size - 4))
        return broken("cut short, needs", size);
    record.bytes = size;
    return true;
}

// Writes one entry at writePlace and moves it on, opening a new block when needed. Returns 0, -1
// when the pool has no block left, or -2 when a block cannot be mapped. The payload is copied, so
// the caller's buffer may be temporary.
int KQCLfile::appendEntry(int kind, int flags, int colourValue, const void* payload, int bytes)
{
    // The reserve is 112 + 8 = 120 bytes. In a block of 4096 an entry may still start at offset
    // 3976, while one due at 3984 goes to the next block and leaves a link at 3984.
    if (blockSize - writePlace.offset < kBlockReserve) {
        if (blocksUsed == kPoolBlocks) {
            kernelNotes().add("NO MORE MEMORY POOL");
            return -1;
        }
        // The new block is mapped before the link is written, so a failure leaves the entries so
        // far unchanged.
        if (pool[blocksUsed].mapMemory(blockSize) != 0)
            return -2;
        char* link = pool[writePlace.block].mapPointer() + writePlace.offset;
        std::memset(link, 0, kHeadBytes);
        const std::int32_t nextBlock = blocksUsed;
        std::memcpy(link, &nextBlock, 4);
        link[4] = static_cast<char>(kLinkEntry);
        writePlace = Place{blocksUsed, 0};
        ++blocksUsed;
    }
    char* entry = pool[writePlace.block].mapPointer() + writePlace.offset;
    const std::int32_t recordNo = records;
    std::memcpy(entry, &recordNo, 4);
    entry[4] = static_cast<char>(kind);
    entry[5] = static_cast<char>(flags);
    entry[6] = static_cast<char>(colourValue);
    entry[7] = 0;
    if (bytes > 0)
        std::memcpy(entry + kHeadBytes, payload, static_cast<std::size_t>(bytes));
    writePlace.offset += static_cast<std::uint32_t>(kHeadBytes + bytes);
    return 0;
}

void KQCLfile::convertPoint(double& x, double& y, double& z, bool singlePrecision) const
{
    if (singlePrecision)
        z = static_cast<float>(static_cast<float>(z) - static_cast<float>(cornerRadius));
    else
        z -= cornerRadius;
    if (matrixFlag) {
        const auto& m = matrix;
        // Copies are needed because x and y are overwritten while the later lines still use the
        // old values.
        const double px = x, py = y, pz = z;
        x = px * m[0] + py * m[4] + pz * m[8] + m[12];
        y = px * m[1] + py * m[5] + pz * m[9] + m[13];
        z = px * m[2] + py * m[6] + pz * m[10] + m[14];
    }
}

// The entry for an accepted record: 0, or the pool's failure.
int KQCLfile::acceptRecord(const Record& record)
{
    // Counted before the entry is written, so the first accepted record has number 1, and marks
    // and segment headers take numbers as well as moves.
    ++records;
    if (record.type == kRecordParameter) {
        const std::int32_t code = record.word(2);
        // Codes 400 to 599 set a colour, except 531 to 549, which leave a plain mark. For example
        // 420 gives colour 2, 470 gives 1, 520 gives 2 and 560 gives 0.
        if (code >= 400 && code <= 599 && !(code >= 531 && code <= 549)) {
            const int markColour = code < 450 ? 2 : code < 500 ? 1 : code <= 530 ? 2 : 0;
            return appendEntry(kColorMarkEntry, 0, markColour, nullptr, 0);
        }
        if (code >= 531 && code <= 549)
            return appendEntry(kMarkEntry, 0, 0, nullptr, 0);
        if (code == 610)
            return appendEntry(kPathEndEntry, 0, 0, nullptr, 0);
        // Segment header: index, type word, height.
        std::array<std::uint8_t, 12> header{};
        // Indexes start at 0. Only code 600 gets this far, as loadFile lets through no parameter
        // codes other than 400 to 599, 600 and 610.
        const std::int32_t index = segments++;
        const std::int32_t typeWord = record.word(3);
        const float height = record.real(4);
        std::memcpy(header.data(), &index, 4);
        std::memcpy(header.data() + 4, &typeWord, 4);
        std::memcpy(header.data() + 8, &height, 4);
        return appendEntry(kSegmentEntry, 0, 0, header.data(), 12);
    }
    if (record.type == kRecordPoint) {
        double point[3] = {record.real(1), record.real(2), record.real(3)};
        convertPoint(point[0], point[1], point[2], /*singlePrecision=*/true);
        for (int i = 0; i < 3; ++i) {
            lastPointValues[static_cast<std::size_t>(i)] = static_cast<float>(point[i]);
            // The end of the latest move, already shifted and transformed. Lines and arcs update
            // it too, and an arc takes its start point from it because the arc record has none.
            loadPosition[static_cast<std::size_t>(i)] = point[i];
        }
        return appendEntry(kPointEntry, kStopFlag, 0, point, sizeof point);
    }
    if (record.type == kRecordLine) {
        ++lines;
        double point[3] = {record.real(2), record.real(3), record.real(4)};
        convertPoint(point[0], point[1], point[2], /*singlePrecision=*/true);
        std::copy(point, point + 3, loadPosition.begin());
        // In a line record word 1 comes before the coordinates, and zero there marks the move as
        // rapid; next() turns the flag into lineStyle 1.
        const int flags = kStopFlag | (record.word(1) == 0 ? kRapidFlag : 0);
        return appendEntry(kLineEntry, flags, 0, point, sizeof point);
    }
    // Whatever is not a parameter, point or line is read as an arc. This relies on loadFile's
    // filter, so a record type let through there needs its own branch above.
    ++arcs;
    // Arc: end point, centre, normal, radius, start point.
    double arc[13];
    // Words 3 to 11 hold end point, centre and normal. Magnitudes below 1e-8 become exactly 0.
    for (int i = 0; i < 9; ++i) {
        const double value = record.real(3 + i);
        arc[i] = std::fabs(value) < kZeroCoordinate ? 0.0 : value;
    }
    convertPoint(arc[0], arc[1], arc[2], /*singlePrecision=*/false);
    convertPoint(arc[3], arc[4], arc[5], /*singlePrecision=*/false);
    // Word 1 gives the direction of travel: zero reverses the normal, so a single sense of
    // rotation about the stored normal serves both directions.
    if (record.word(1) == 0)
        for (int i = 6; i < 9; ++i)
            arc[i] = -arc[i];
    // The normal is a direction, so it goes through the 3 x 3 part only, without the translation
    // and without the corner radius shift.
    if (matrixFlag) {
        const auto& m = matrix;
        const double nx = arc[6], ny = arc[7], nz = arc[8];
        arc[6] = nx * m[0] + ny * m[4] + nz * m[8];
        arc[7] = nx * m[1] + ny * m[5] + nz * m[9];
        arc[8] = nx * m[2] + ny * m[6] + nz * m[10];
    }
    // Measured after the transformation, so a matrix that scales also scales the radius.
    arc[9] = std::hypot(arc[0] - arc[3], arc[1] - arc[4], arc[2] - arc[5]);
    const double chord = std::hypot(arc[0] - loadPosition[0], arc[1] - loadPosition[1], arc[2] - loadPosition[2]);
    int flags = kStopFlag;
    std::copy(loadPosition.begin(), loadPosition.end(), arc + 10);
    // An arc that ends where it starts is a full circle. Its start x and y are replaced by 0 and a
    // full turn, the exact pair that next() tests for, so these two constants must stay the same
    // in both places.
    if (chord < kZeroCoordinate) {
        arc[10] = 0.0;
        arc[11] = kFullTurnRad;
    } else if (arc[9] < kZeroCoordinate) {
        kernelNotes().add("skip arc data ");
        // An arc with no radius keeps its entry but loses the stop flag, so next() passes over it.
        // Its end still becomes loadPosition, from which a following arc starts.
        flags = 0;
    }
    std::copy(arc, arc + 3, loadPosition.begin());
    return appendEntry(kArcEntry, flags, 0, arc, sizeof arc);
}

// Reads the whole file into the pool and closes it again. 0 means loaded, with readyState 1 when
// an end or error record closed the data and 2 when it just ran out. Failures are -1 for no path,
// no file size or a full pool, -2 for a block that cannot be mapped, -3 for a file that cannot be
// opened and -5 when the end record comes before a point.
int KQCLfile::loadFile(const char* filePathText)
{
    segments = currentSegment = segmentType = 0;
    segmentZ = 0.0;
    path.clear();
    hasPath = false;
    closeStream();
    records = zLevels = lines = arcs = version = cutter = 0;
    currentZ = -999999.0;
    cornerRadius = 0.0;
    errorFlag = errorStatus = errorProcess = 0;
    errorMessage.fill(0);
    readyState = 0;
    loadPosition.fill(0.0);
    if (!filePathText)
        return -1;

    std::error_code error;
    const std::uintmax_t fileBytes = std::filesystem::file_size(filePathText, error);
    if (error)
        return -1;
    releasePool();
    // One block of the file's size, kept between 4096 bytes and 1 GiB: a file of 1000 bytes gets
    // 4096. Entries can take more room than their records, since coordinates become doubles, and
    // the further blocks take up the rest.
    blockSize = static_cast<std::uint32_t>(
        std::max<std::uintmax_t>(kMinimumBlockBytes, std::min<std::uintmax_t>(fileBytes, 1u << 30)));
    bool timeOk = false;
    // Taken before the contents are read, so that a change made during the load is still seen by
    // timeCheck.
    timeStamp = modificationTime(filePathText, timeOk);
    if (pool[0].mapMemory(blockSize) != 0)
        return -2;
    blocksUsed = 1;
    path = filePathText;
    hasPath = true;
    stream = std::fopen(filePathText, "rb");
    if (!stream)
        return -3;
    bytesLeft = static_cast<std::int64_t>(fileBytes);

    Record record;
    while (true) {
        if (!readRecord(record)) {
            closeStream();
            // No end entry is written here and the walk is not started: currentEntry stays where
            // releasePool put it, so a caller that wants the first point calls reset().
            endOfEntries = writePlace;
            readyState = 2;
            return 0;
        }
        if (record.type == kRecordEnd || record.type == kRecordError) {
            ++records;
            const int kind = record.type == kRecordEnd ? kEndEntry : kErrorEndEntry;
            if (const int failed = appendEntry(kind, 0, 0, nullptr, 0); failed != 0) {
                closeStream();
                return failed;
            }
            // Has to come after the end entry is written and before reset(), whose walk is bounded
            // by endOfEntries.
            endOfEntries = writePlace;
            closeStream();
            if (reset() == -5)
                return -5;
            readyState = 1;
            return 0;
        }
        if (record.type == kRecordComment) {
            const auto* text = reinterpret_cast<const char*>(record.data + 8);
            // The length is limited to the bytes kept, because a comment that fills the buffer has
            // no zero after it.
            const std::string_view comment(text, strnlen(text, static_cast<std::size_t>(record.bytes - 8)));
            if (comment.starts_with("F DIAM=")) {
                // The last RADI= that parses wins: "F DIAM=10 RADI=1 RADI=2" gives 2. The radius
                // applies to the records that follow, not to entries already written.
                for (std::size_t at = comment.find("RADI="); at != std::string_view::npos;
                     at = comment.find("RADI=", at + 1)) {
                    double radius = 0.0;
                    std::size_t used = 0;
                    if (platform::parseDoublePrefix(comment.substr(at + 5), radius, used))
                        cornerRadius = radius;
                }
            }
            continue;
        }
        if (record.type == kRecordParameter) {
            const std::int32_t code = record.word(2);
            if (code == 301) {
                version = record.word(3);
                continue;
            }
            if (code == 302) {
                cutter = record.word(3);
                continue;
            }
            // Decides which parameters become entries. acceptRecord takes the remaining codes as a
            // segment header, so a code added here needs a case there.
            if (!(code >= 400 && code <= 599) && code != 600 && code != 610)
                continue;
        } else if (record.type != kRecordPoint && record.type != kRecordLine && record.type != kRecordArc) {
            continue;
        }
        if (const int failed = acceptRecord(record); failed != 0) {
            closeStream();
            return failed;
        }
    }
}

const char* KQCLfile::at(Place place) const
{
    return pool[static_cast<std::size_t>(place.block)].mapPointer() + place.offset;
}

int KQCLfile::kindAt(Place place) const
{
    return static_cast<std::uint8_t>(at(place)[4]);
}

int KQCLfile::flagsAt(Place place) const
{
    return static_cast<std::uint8_t>(at(place)[5]);
}

// Turns a place that may hold a link into the place of a real entry, or endOfEntries. The end is
// tested before the kind is read, because nothing has been written at the end place.
KQCLfile::Place KQCLfile::settle(Place place) const
{
    while (!atEnd(place) && kindAt(place) == kLinkEntry) {
        std::int32_t nextBlock = 0;
        std::memcpy(&nextBlock, at(place), 4);
        // Links only ever point forward; anything else means the walk was put off an entry.
        if (nextBlock <= place.block || nextBlock >= blocksUsed)
            return endOfEntries;
        place = Place{nextBlock, 0};
    }
    return place;
}

// Moves to the entry after `place`, following links. Leaving a colour mark sets the current
// colour, which is why the method is not const and why walks must go entry by entry. An arc
// advances by 112 bytes, a segment header by 20.
KQCLfile::Place KQCLfile::stepOver(Place place)
{
    const int kind = kindAt(place);
    if (kind == kColorMarkEntry)
        colour = static_cast<std::uint8_t>(at(place)[6]);
    place.offset += static_cast<std::uint32_t>(kHeadBytes + payloadBytes(kind));
    if (atEnd(place))
        return place;
    // Entries start with room for the largest one left in their block, links with room for
    // themselves; a walk put off its entries ends here rather than read past the block.
    if (place.offset + kHeadBytes > blockSize ||
        (kindAt(place) != kLinkEntry && place.offset + kBlockReserve > blockSize))
        return endOfEntries;
    return settle(place);
}

void KQCLfile::readDoubles(Place place, int first, int count, double* to) const
{
    std::memcpy(to, at(place) + kHeadBytes + 8 * first, 8 * static_cast<std::size_t>(count));
}

// Puts the walk on the first point entry and loads its coordinates. Returns 0, -5 when an end
// entry comes first, or -1 when there are no entries or no point before the data ends. Colour
// marks ahead of the point still take effect.
int KQCLfile::reset()
{
    currentSegment = segmentType = 0;
    segmentZ = 0.0;
    segmentStart = 0;
    currentZLevel = 0;
    if (blocksUsed == 0)
        return -1;
    for (Place place = settle(Place{}); !atEnd(place); place = stepOver(place)) {
        const int kind = kindAt(place);
        if (kind == kEndEntry || kind == kErrorEndEntry)
            return -5;
        if (kind == kPointEntry) {
            currentEntry = place;
            lineStyle = 1;
            entryType = kTypeStartPoint;
            readDoubles(place, 0, 3, currentValues.data());
            return 0;
        }
    }
    return -1;
}

// Advances to the next move or segment header: 0 for either, 1 at an end entry, -1 when there is
// nothing further. Afterwards currentValues starts with the point the move begins at, and
// position() gives the move itself.
int KQCLfile::next()
{
    if (blocksUsed == 0 || atEnd(currentEntry))
        return -1;
    std::copy_n(currentValues.begin(), 3, previousPoint.begin());
    const Place start = currentEntry;
    const int startKind = kindAt(start);
    if (startKind == kPointEntry || startKind == kLineEntry)
        readDoubles(start, 0, 3, currentValues.data());
    else if (startKind == kArcEntry)
        readDoubles(start, 0, 12, currentValues.data());

    // The first step after a segment header: a move that directly follows the header is kept,
    // so that it is still drawn from the point before the header. The flag is used up either
    // way, so that no move is handed out twice.
    Place stop;
    // Take line A, a segment header, line B. The first call reports the header and puts
    // currentEntry on B. The second finds B directly after the header, stops on it and restores
    // A's point as the start; without this it would step past B and the move would be lost.
    const bool keepStart = segmentStart && (flagsAt(start) & kStopFlag);
    segmentStart = 0;
    for (Place place = stepOver(start);; place = stepOver(place)) {
        if (keepStart) {
            stop = start;
            std::copy(previousPoint.begin(), previousPoint.end(), currentValues.begin());
            break;
        }
        // currentEntry is left unchanged, so position() still answers for the last move.
        if (atEnd(place))
            return -1;
        const int kind = kindAt(place);
        if (kind == kSegmentEntry) {
            std::int32_t index = 0, typeWord = 0;
            float height = 0;
            const char* header = at(place) + kHeadBytes;
            std::memcpy(&index, header, 4);
            std::memcpy(&typeWord, header + 4, 4);
            std::memcpy(&height, header + 8, 4);
            currentSegment = index;
            segmentType = typeWord;
            segmentZ = height;
            // Goes to the entry after the header, which may be a mark and not a move; then the
            // next call has no start to keep and walks on from there.
            currentEntry = stepOver(place);
            entryType = static_cast<std::uint8_t>(kTypeSegmentStart);
            segmentStart = 1;
            return 0;
        }
        // Colour marks, plain marks, path ends and arcs without the stop flag fall through and are
        // stepped over.
        if ((flagsAt(place) & kStopFlag) || kind == kEndEntry || kind == kErrorEndEntry) {
            stop = place;
            break;
        }
    }

    currentEntry = stop;
    const int kind = kindAt(stop);
    if (kind == kLineEntry) {
        entryType = static_cast<std::uint8_t>(kTypeLine);
        lineStyle = (flagsAt(stop) & kRapidFlag) ? 1 : 0;
    } else if (kind == kArcEntry) {
        double start2[2];
        readDoubles(stop, 10, 2, start2);
        // EXACT: a full circle is marked by these two values, stored as they are.
        const bool circle = start2[0] == 0.0 && start2[1] == kFullTurnRad;
        entryType = static_cast<std::uint8_t>(circle ? kTypeCircle : kTypeArc);
    } else if (kind == kEndEntry || kind == kErrorEndEntry) {
        entryType = 255;
        return 1;
    }
    return 0;
}

// Gives the values of the current line (3 doubles) or arc (13), or null on other entries. The
// result points into this object and is overwritten by the next successful call.
double* KQCLfile::position()
{
    if (blocksUsed == 0 || atEnd(currentEntry))
        return nullptr;
    const int kind = kindAt(currentEntry);
    if (kind != kLineEntry && kind != kArcEntry)
        return nullptr;
    // Entries are written at 4-byte steps inside malloc'ed blocks; payloads of points, lines
    // and arcs start at multiples of 8 except after a segment header, so they are handed out
    // through an aligned copy.
    readDoubles(currentEntry, 0, kind == kArcEntry ? 13 : 3, positionValues.data());
    return positionValues.data();
}

const char* KQCLfile::GetCurrentPointer() const
{
    return blocksUsed == 0 ? nullptr : at(currentEntry);
}

// Resumes the walk at an address obtained from GetCurrentPointer, with the colour, style and start
// point that a walk up to there would have set. Returns -1 when the address is outside the blocks
// or past the end. Addresses belong to this object and this load: a duplicate has blocks of its
// own.
int KQCLfile::SkipSegment(int segmentNumber, const char* entry, int colourValue, int style, const double* start)
{
    if (!entry)
        return -1;
    // Compared as integers, since ordering pointers into separate blocks is not defined by the
    // language.
    const auto address = reinterpret_cast<std::uintptr_t>(entry);
    for (int block = 0; block < blocksUsed; ++block) {
        const auto base = reinterpret_cast<std::uintptr_t>(pool[static_cast<std::size_t>(block)].mapPointer());
        if (address < base || address >= base + blockSize)
            continue;
        const Place place{block, static_cast<std::uint32_t>(address - base)};
        if (block > endOfEntries.block || (block == endOfEntries.block && place.offset > endOfEntries.offset))
            return -1;
        if (place != endOfEntries && place.offset + kBlockReserve > blockSize)
            return -1;
        currentEntry = place;
        colour = static_cast<std::uint8_t>(colourValue);
        lineStyle = static_cast<std::uint8_t>(style);
        if (start)
            std::copy(start, start + 3, currentValues.begin());
        entryType = static_cast<std::uint8_t>(kTypeSegmentStart);
        currentSegment = segmentNumber;
        return 0;
    }
    return -1;
}

// 1 when the file's modification time differs from the one noted at load, earlier or later, 0 when
// it is the same, -1 when no file was loaded or its time cannot be read.
int KQCLfile::timeCheck() const
{
    if (!hasPath)
        return -1;
    bool ok = false;
    const std::int64_t now = modificationTime(path, ok);
    if (!ok)
        return -1;
    return now != timeStamp ? 1 : 0;
}

int KQCLfile::setValue(float x, float y, float z, float w)
{
    lastPointValues = {x, y, z, w};
    return 0;
}

// Makes a copy with its own blocks, owned by the caller, or null when a block cannot be mapped.
// Places are a block index and an offset, not addresses, so they are valid in the copy unchanged,
// and the copy goes on walking from the same entry.
PmObject* KQCLfile::duplicate() const
{
    auto* copy = new KQCLfile;
    copy->matrix = matrix;
    copy->currentValues = currentValues;
    copy->colour = colour;
    copy->lineStyle = lineStyle;
    copy->entryType = entryType;
    copy->readyState = readyState;
    copy->blockSize = blockSize;
    for (int block = 0; block < blocksUsed; ++block) {
        MapFile& target = copy->pool[static_cast<std::size_t>(block)];
        if (target.mapMemory(blockSize) != 0) {
            delete copy;
            return nullptr;
        }
        std::memcpy(target.mapPointer(), pool[static_cast<std::size_t>(block)].mapPointer(), blockSize);
        copy->blocksUsed = block + 1;
    }
    copy->endOfEntries = endOfEntries;
    copy->currentEntry = currentEntry;
    copy->writePlace = writePlace;
    copy->records = records;
    copy->path = path;
    copy->hasPath = hasPath;
    copy->matrixFlag = matrixFlag;
    copy->zLevels = zLevels;
    copy->currentZLevel = currentZLevel;
    copy->lines = lines;
    copy->arcs = arcs;
    copy->currentZ = currentZ;
    copy->cornerRadius = cornerRadius;
    copy->version = version;
    copy->cutter = cutter;
    copy->lastPointValues = lastPointValues;
    copy->timeStamp = timeStamp;
    copy->segments = segments;
    copy->currentSegment = currentSegment;
    copy->segmentType = segmentType;
    copy->segmentZ = segmentZ;
    copy->segmentStart = segmentStart;
    copy->previousPoint = previousPoint;
    copy->loadPosition = loadPosition;
    copy->errorFlag = errorFlag;
    copy->errorStatus = errorStatus;
    copy->errorProcess = errorProcess;
    copy->errorMessage = errorMessage;
    return copy;
}
