// The loop-property file: little-endian int32 words, a 12-byte head {magic, record count, start
// record} and 12-byte records.
#include "kernel/milling/ZeDuvLoopPropertyFile.h"

#include "platform/LittleEndian.h"

#include <fstream>
#include <iterator>

namespace {

// Words go out byte by byte through storeI32, so the file is little-endian on any machine. A
// failure can leave part of the list written.
bool putWords(std::FILE* file, std::initializer_list<std::int32_t> words)
{
    for (std::int32_t w : words) {
        unsigned char b[4];
        platform::storeI32(b, w);
        if (std::fwrite(b, 1, 4, file) != 4)
            return false;
    }
    return true;
}

} // namespace

ZeDuvLoopPropertyFile::~ZeDuvLoopPropertyFile()
{
    (void)close();
}

ZeDuvLoopPropertyFile::ZeDuvLoopPropertyFile(const ZeDuvLoopPropertyFile& other)
{
    *this = other;
}

ZeDuvLoopPropertyFile& ZeDuvLoopPropertyFile::operator=(const ZeDuvLoopPropertyFile& other)
{
    if (this == &other)
        return *this;
    loopCount = other.loopCount;
    position = other.position;
    view = other.view;
    // The pointer must refer to this object's own vector; other.firstRecord would dangle once the
    // other file is closed.
    firstRecord = view.empty() ? nullptr : view.data();
    startPosition = other.startPosition;
    reading = other.reading;
    return *this;
}

int ZeDuvLoopPropertyFile::create(const char* path)
{
    (void)close();
    if (path == nullptr)
        return -1;
    file = std::fopen(path, "wb");
    if (file == nullptr)
        return -1;
    position = 0;
    // The two zeros hold the places of the record count, which close fills in, and of the start
    // record, which startLoop fills in.
    if (!putWords(file, {static_cast<std::int32_t>(kMagic), 0, 0})) {
        std::fclose(file);
        file = nullptr;
        return -1;
    }
    return 0;
}

int ZeDuvLoopPropertyFile::loopProperty(int body, int loop, int property)
{
    if (file == nullptr)
        return -1;
    if (!putWords(file, {body, loop, property}))
        return -1;
    // While writing, position is the number of records written; while reading, it is the 0-based
    // index of the current one.
    ++position;
    return 0;
}

int ZeDuvLoopPropertyFile::writeWordAt(long offset, std::int32_t value)
{
    if (std::fseek(file, offset, SEEK_SET) != 0)
        return -1;
    const bool ok = putWords(file, {value});
    // Goes back to the end even after a failed write, since the next record is appended wherever
    // the file stands.
    if (std::fseek(file, 0, SEEK_END) != 0 || !ok)
        return -1;
    return 0;
}

int ZeDuvLoopPropertyFile::startLoop(int body, int loop, int property)
{
    if (loopProperty(body, loop, property) != 0)
        return -1;
    // loopProperty has already counted the record, so position is its 1-based number: a first
    // record marked as start writes 1 at offset 8. A later startLoop overwrites it.
    return writeWordAt(8, position);
}

int ZeDuvLoopPropertyFile::close()
{
    if (file != nullptr) {
        // The file is let go even when its count cannot be written: it cannot be finished.
        const bool counted = writeWordAt(4, position) == 0 && std::fflush(file) == 0;
        const bool closed = std::fclose(file) == 0;
        file = nullptr;
        if (!counted || !closed)
            return -1;
    }
    view.clear();
    view.shrink_to_fit();
    firstRecord = nullptr;
    reading = false;
    return 0;
}

int ZeDuvLoopPropertyFile::open(const char* path)
{
    (void)close();
    if (path == nullptr)
        return -1;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return -1;
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.size() < static_cast<std::size_t>(kHeadSize))
        return -1;
    const std::int32_t count = platform::loadI32(bytes.data() + 4);
    // The product is taken in 64 bits so that a large count cannot wrap around. A count of 2 needs
    // 24 bytes after the head, a file of at least 36; extra bytes are accepted.
    if (count < 0 || static_cast<std::uint64_t>(count) * kRecordSize > bytes.size() - kHeadSize)
        return -1;
    view.resize(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        const unsigned char* p = bytes.data() + kHeadSize + static_cast<std::size_t>(i) * kRecordSize;
        view[static_cast<std::size_t>(i)] = {platform::loadI32(p), platform::loadI32(p + 4), platform::loadI32(p + 8)};
    }
    loopCount = count;
    startPosition = platform::loadI32(bytes.data() + 8);
    position = 0;
    firstRecord = view.empty() ? nullptr : view.data();
    reading = true;
    return 0;
}

int ZeDuvLoopPropertyFile::top()
{
    if (!reading)
        return -1;
    position = 0;
    return 0;
}

int ZeDuvLoopPropertyFile::next()
{
    // With three records, position 2 is the last: next fails there and the position stays, so get
    // still returns that record.
    if (!reading || position + 1 >= loopCount)
        return -1;
    ++position;
    return 0;
}

ZeDuvLoopProperty* ZeDuvLoopPropertyFile::get()
{
    if (!reading || position < 0 || position >= loopCount)
        return nullptr;
    return firstRecord + position;
}
