// Plain and gzip job streams; see the header for the byte encoding.
#include "core/TAVCoreFileIO.h"

#include "platform/LittleEndian.h"
#include "platform/TextCodec.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// zlib takes unsigned lengths; larger blocks go through in pieces.
constexpr std::size_t kMaxGzipPiece = 1u << 30;

// A text longer than this is read in pieces, so that a damaged count costs no more memory
// than the bytes that really follow it.
constexpr std::size_t kTextPiece = 64 * 1024;

// Marked as never returning, so the code after each failed check runs only when the check passed.
[[noreturn]] void fail(std::int32_t code)
{
    throw TAVCoreFileIOException{code};
}

} // namespace

// The result is dropped because an exception leaving a destructor would end the program. A writer
// that must know whether its last bytes arrived calls `Close` first.
TAVCoreFileIO::~TAVCoreFileIO()
{
    (void)closeHandles();
}

bool TAVCoreFileIO::OpenWrite(const std::string& path)
{
    // The two openers are passed as lambdas so that only the one chosen by `isGzip` runs.
    return openWrite([&] { return gzopen(path.c_str(), "wb"); }, [&] { return std::fopen(path.c_str(), "wb"); }, path);
}

bool TAVCoreFileIO::OpenWriteDescriptor(int descriptor, const std::string& name)
{
    // Only one lambda may run here, since either call would make its stream the owner of the same
    // descriptor.
    return openWrite([&] { return gzdopen(descriptor, "wb"); }, [&] { return fdopen(descriptor, "wb"); }, name);
}

// Closes any stream still open, then clears `isOpen` before trying the new one, so a throwing open
// leaves an object that refuses reads and writes. The name and mode flags change only after
// success.
template <typename OpenGzip, typename OpenPlain>
bool TAVCoreFileIO::openWrite(OpenGzip openGzip, OpenPlain openPlain, const std::string& name)
{
    (void)closeHandles();
    isOpen = false;
    if (isGzip)
        gzipFile = openGzip();
    else
        plainFile = openPlain();
    // `closeHandles` has set both pointers to null, so a non-null one can only come from the
    // opener just called.
    if (gzipFile == nullptr && plainFile == nullptr)
        fail(1);
    fileName = name;
    isOpen = true;
    isWrite = true;
    isRead = false;
    return true;
}

bool TAVCoreFileIO::OpenRead(const std::string& path)
{
    (void)closeHandles();
    isOpen = false;
    gzipFile = gzopen(path.c_str(), "rb");
    if (gzipFile == nullptr)
        fail(2);
    fileName = path;
    isOpen = true;
    isRead = true;
    isWrite = false;
    return true;
}

bool TAVCoreFileIO::Close()
{
    // Taken before the state is cleared. Only a written stream turns a failed close into an
    // exception; for a reader the result is ignored.
    const bool wasWriting = isOpen && isWrite;
    const bool flushed = closeHandles();
    // Cleared before the possible throw, so the object counts as closed either way and a second
    // `Close` simply returns true.
    isOpen = false;
    if (wasWriting && !flushed)
        fail(10);
    return true;
}

// Both pointers become null even when closing fails, because the library call has released the
// handle by then. That makes repeated calls harmless, and the destructor, `Close` and both opens
// rely on it.
bool TAVCoreFileIO::closeHandles()
{
    bool ok = true;
    if (plainFile != nullptr) {
        // The close call stands left of `&&`, so it runs whatever `ok` holds.
        ok = std::fclose(plainFile) == 0 && ok;
        plainFile = nullptr;
    }
    if (gzipFile != nullptr) {
        ok = gzclose(gzipFile) == Z_OK && ok;
        gzipFile = nullptr;
    }
    return ok;
}

void TAVCoreFileIO::writeRaw(const void* block, std::size_t length)
{
    if (length == 0)
        return;
    if (plainFile != nullptr) {
        if (std::fwrite(block, 1, length, plainFile) != length)
            fail(10);
        return;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(block);
    while (length > 0) {
        // A block of 2.5 GiB goes out as 1 GiB, 1 GiB and 0.5 GiB; each piece also fits the int
        // that `gzwrite` returns.
        const std::size_t piece = std::min(length, kMaxGzipPiece);
        const int written = gzwrite(gzipFile, bytes, static_cast<unsigned>(piece));
        // `gzwrite` reports an error as 0, and no piece is empty here, so 0 cannot mean success.
        if (written <= 0)
            fail(10);
        bytes += written;
        length -= static_cast<std::size_t>(written);
    }
}

// A short count is no error here: each caller decides whether the end of the stream is acceptable.
// The code is a parameter because texts and GUIDs fail with 10, numbers and raw blocks with 20.
std::size_t TAVCoreFileIO::readRaw(void* buffer, std::size_t length, std::int32_t errorCode)
{
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < length) {
        const std::size_t piece = std::min(length - done, kMaxGzipPiece);
        const int got = gzread(gzipFile, bytes + done, static_cast<unsigned>(piece));
        if (got < 0)
            fail(errorCode);
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

bool TAVCoreFileIO::WriteBytes(const void* block, std::size_t length)
{
    if (!canWrite())
        return false;
    writeRaw(block, length);
    return true;
}

bool TAVCoreFileIO::WriteInt(std::int32_t value)
{
    if (!canWrite())
        return false;
    std::uint8_t bytes[4];
    platform::storeI32(bytes, value);
    writeRaw(bytes, sizeof bytes);
    return true;
}

bool TAVCoreFileIO::WriteDouble(double value)
{
    if (!canWrite())
        return false;
    std::uint64_t bits = 0;
    // Shifting the copied bits fixes the byte order whatever the machine uses. 1.0 has the bits
    // 0x3FF0000000000000 and is stored as six 00 bytes, then F0, then 3F.
    std::memcpy(&bits, &value, sizeof bits);
    std::uint8_t bytes[8];
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    writeRaw(bytes, sizeof bytes);
    return true;
}

bool TAVCoreFileIO::WriteString(const std::string& text)
{
    if (!canWrite())
        return false;
    // The count includes the terminating 0; a text that does not fit an int32 cannot be stored.
    if (text.size() >= static_cast<std::size_t>(INT32_MAX))
        fail(10);
    std::uint8_t count[4];
    // "AB" is stored as count 3, then A, B and 0; an empty text as count 1 and a single 0.
    platform::storeI32(count, static_cast<std::int32_t>(text.size() + 1));
    writeRaw(count, sizeof count);
    writeRaw(text.c_str(), text.size() + 1);
    return true;
}

bool TAVCoreFileIO::WriteGUID(const platform::Guid& guid)
{
    if (!canWrite())
        return false;
    std::uint8_t bytes[platform::Guid::kByteCount];
    guid.toBytes(bytes);
    writeRaw(bytes, sizeof bytes);
    return true;
}

bool TAVCoreFileIO::ReadBytes(void* buffer, std::size_t length, int& count)
{
    if (!canRead())
        return false;
    // Capped because `count` is an int; a caller wanting more has to call again. At the end of the
    // stream `count` becomes 0 and the result is false.
    const std::size_t got = readRaw(buffer, std::min<std::size_t>(length, INT_MAX), 20);
    count = static_cast<int>(got);
    return got > 0;
}

bool TAVCoreFileIO::ReadInt(std::int32_t& value)
{
    if (!canRead())
        return false;
    std::uint8_t bytes[4];
    const std::size_t got = readRaw(bytes, sizeof bytes, 20);
    // No byte at all is a clean end, so a caller can read numbers until false comes back; one to
    // three bytes mean a cut value and throw.
    if (got == 0)
        return false;
    if (got != sizeof bytes)
        fail(20);
    value = platform::loadI32(bytes);
    return true;
}

bool TAVCoreFileIO::ReadDouble(double& value)
{
    if (!canRead())
        return false;
    std::uint8_t bytes[8];
    if (readRaw(bytes, sizeof bytes, 20) != sizeof bytes)
        fail(20);
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= static_cast<std::uint64_t>(bytes[i]) << (8 * i);
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

bool TAVCoreFileIO::ReadString(std::string& text)
{
    return ReadString(text, std::numeric_limits<std::size_t>::max());
}

bool TAVCoreFileIO::ReadString(std::string& text, std::size_t maxBytes)
{
    if (!canRead())
        return false;
    std::uint8_t countBytes[4];
    if (readRaw(countBytes, sizeof countBytes, 10) != sizeof countBytes)
        fail(10);
    const std::int32_t count = platform::loadI32(countBytes);
    // The sign is tested before the cast: -1 would become the largest `size_t`, which the limit
    // passed by the overload without `maxBytes` would let through. Zero is refused because even an
    // empty text counts its terminator.
    if (count <= 0 || static_cast<std::size_t>(count) > maxBytes)
        fail(10);

    // The count comes from the file: grow the buffer only as the bytes really arrive.
    std::vector<char> bytes;
    std::size_t wanted = static_cast<std::size_t>(count);
    while (wanted > 0) {
        // A count of 150000 is read as 65536, 65536 and 18928 bytes.
        const std::size_t piece = std::min(wanted, kTextPiece);
        const std::size_t old = bytes.size();
        bytes.resize(old + piece);
        if (readRaw(bytes.data() + old, piece, 10) != piece)
            fail(10);
        wanted -= piece;
    }
    // When the block holds no 0 byte, `end` is the end of the buffer and all of it is taken as
    // text.
    const auto end = std::find(bytes.begin(), bytes.end(), '\0');
    text = platform::decodeFileText(std::string_view(bytes.data(), static_cast<std::size_t>(end - bytes.begin())));
    return true;
}

bool TAVCoreFileIO::ReadGUID(platform::Guid& guid)
{
    if (!canRead())
        return false;
    std::uint8_t bytes[platform::Guid::kByteCount];
    if (readRaw(bytes, sizeof bytes, 10) != sizeof bytes)
        fail(10);
    // Assigned only after all bytes came, so a throw leaves the caller's GUID unchanged.
    guid = platform::Guid::fromBytes(bytes);
    return true;
}
