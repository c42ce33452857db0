// Item-level reading and writing of condition-database files. Reading works on a copy of the
// file in memory so that every length is checked against the bytes left; writing goes to a
// temporary file beside the target so that a failed save never damages the file already there.
#include "conddb/CTAVdbFile.h"

#include "platform/NoFollowFile.h"
#include "platform/RegularFile.h"
#include "platform/TextCodec.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

static_assert(std::endian::native == std::endian::little,
              "database items are stored little-endian; this build assumes a little-endian host");

std::string describeOffset(const std::string& file, std::size_t offset)
{
    return "\"" + file + "\" at offset " + std::to_string(offset) + ": ";
}

} // namespace

CTAVdbFile::~CTAVdbFile()
{
    discardWrite();
}

void CTAVdbFile::beginOpen(const std::string& name)
{
    if (m_bOpen)
        Close();
    m_strFileName = name;
    m_data.clear();
    m_nOffset = 0;
    m_bFailed = false;
}

void CTAVdbFile::OpenForRead(const std::string& name)
{
    beginOpen(name);
    // Only a regular file of a size a database can have is read: a FIFO would keep the program
    // waiting, a device such as /dev/zero would be read until memory ran out.
    const std::string fault = platform::readRegularFile(name, kMaxFileBytes, m_data);
    if (fault.rfind("cannot be opened", 0) == 0)
        throw CTAVdbFileException{CTAVdbFileException::kOpenFailed, "\"" + name + "\": cannot be opened for reading"};
    if (!fault.empty())
        throw CTAVdbFileException{CTAVdbFileException::kOpenFailed, "\"" + name + "\" " + fault};
    m_bOpen = true;
    m_bReadable = true;
}

void CTAVdbFile::OpenForWrite(const std::string& name)
{
    beginOpen(name);

    // A hidden file of this process's own in the target's folder: the final rename stays on one
    // file system and so replaces the target in one step, and the next save removes what a
    // killed one left.
    const std::filesystem::path target(name);
    std::filesystem::path temp;
    m_pWriteFile =
        platform::createFileBeside(target.parent_path() / ("." + target.filename().string()), temp, ".saving");
    m_strTempName = temp.string();
    if (m_pWriteFile == nullptr) {
        m_strTempName.clear();
        throw CTAVdbFileException{CTAVdbFileException::kCreateFailed,
                                  "\"" + name + "\": cannot create a file in its folder"};
    }
    m_bOpen = true;
    m_bWritable = true;
}

bool CTAVdbFile::Close()
{
    const bool wasWritable = m_bWritable;
    m_bOpen = false;
    m_bReadable = false;
    m_bWritable = false;
    m_data.clear();
    m_data.shrink_to_fit();
    m_nOffset = 0;
    if (!wasWritable)
        return true;

    const bool failedBefore = m_bFailed;
    std::FILE* file = m_pWriteFile;
    m_pWriteFile = nullptr;
    const bool flushed = std::fflush(file) == 0 && std::ferror(file) == 0;
    const bool closed = std::fclose(file) == 0;
    if (failedBefore || !flushed || !closed) {
        discardWrite();
        throw CTAVdbFileException{CTAVdbFileException::kWriteOrTextFailed,
                                  "\"" + m_strFileName + "\": writing failed; the file was not changed"};
    }
    std::error_code error;
    std::filesystem::rename(m_strTempName, std::filesystem::path(m_strFileName), error);
    if (error) {
        discardWrite();
        throw CTAVdbFileException{CTAVdbFileException::kWriteOrTextFailed,
                                  "\"" + m_strFileName + "\": cannot replace it: " + error.message()};
    }
    m_strTempName.clear();
    return true;
}

void CTAVdbFile::discardWrite() noexcept
{
    if (m_pWriteFile != nullptr) {
        std::fclose(m_pWriteFile);
        m_pWriteFile = nullptr;
    }
    if (!m_strTempName.empty()) {
        std::error_code ignored;
        std::filesystem::remove(m_strTempName, ignored);
        m_strTempName.clear();
    }
    m_bOpen = false;
    m_bWritable = false;
}

void CTAVdbFile::writeBytes(const void* data, std::size_t count)
{
    if (m_bFailed || std::fwrite(data, 1, count, m_pWriteFile) != count) {
        m_bFailed = true;
        throw CTAVdbFileException{CTAVdbFileException::kWriteOrTextFailed, "\"" + m_strFileName + "\": write failed"};
    }
}

bool CTAVdbFile::writeItem(const void* data, std::size_t count)
{
    if (!m_bWritable)
        return false;
    writeBytes(data, count);
    return true;
}

bool CTAVdbFile::WriteInt(std::int32_t value)
{
    return writeItem(&value, 4);
}

bool CTAVdbFile::WriteDouble(double value)
{
    return writeItem(&value, 8);
}

bool CTAVdbFile::WriteUUID(const platform::Guid& value)
{
    std::uint8_t bytes[platform::Guid::kByteCount];
    value.toBytes(bytes);
    return writeItem(bytes, sizeof bytes);
}

bool CTAVdbFile::WriteString(const std::string& value)
{
    if (!m_bWritable)
        return false;
    // The length item counts the terminating zero byte.
    if (value.size() >= static_cast<std::size_t>(INT32_MAX)) {
        m_bFailed = true;
        throw CTAVdbFileException{CTAVdbFileException::kWriteOrTextFailed,
                                  "\"" + m_strFileName + "\": text too long to store"};
    }
    if (!WriteInt(static_cast<std::int32_t>(value.size() + 1)))
        return false;
    writeBytes(value.data(), value.size());
    const char zero = 0;
    writeBytes(&zero, 1);
    return true;
}

void CTAVdbFile::Fail(int code, const std::string& what) const
{
    throw CTAVdbFileException{code, describeOffset(m_strFileName, m_nOffset) + what};
}

bool CTAVdbFile::readBytes(void* out, std::size_t count)
{
    if (m_bFailed || count > BytesLeft())
        return false;
    std::memcpy(out, m_data.data() + m_nOffset, count);
    m_nOffset += count;
    return true;
}

void CTAVdbFile::readItem(void* out, std::size_t count, int code, const char* expected)
{
    if (readBytes(out, count))
        return;
    m_bFailed = true;
    Fail(code, std::string("expected ") + expected + ", found " + std::to_string(BytesLeft()) + " bytes");
}

bool CTAVdbFile::ReadInt(std::int32_t& value)
{
    if (!m_bReadable || m_bFailed || BytesLeft() == 0)
        return false;
    readItem(&value, 4, CTAVdbFileException::kNumberFailed, "a 4-byte integer");
    return true;
}

bool CTAVdbFile::ReadDouble(double& value)
{
    if (!m_bReadable)
        return false;
    readItem(&value, 8, CTAVdbFileException::kNumberFailed, "an 8-byte real");
    // No length, feed or angle of a database is infinite or no number: the record is damaged,
    // and its value would reach every calculation that uses it.
    if (!std::isfinite(value)) {
        m_nOffset -= 8;
        m_bFailed = true;
        Fail(CTAVdbFileException::kDamagedRecord,
             std::string("expected a finite 8-byte real, found ") + (std::isnan(value) ? "NaN" : "an infinite one"));
    }
    return true;
}

bool CTAVdbFile::ReadUUID(platform::Guid& value)
{
    if (!m_bReadable)
        return false;
    std::uint8_t bytes[platform::Guid::kByteCount];
    readItem(bytes, sizeof bytes, CTAVdbFileException::kWriteOrTextFailed, "a 16-byte GUID");
    value = platform::Guid::fromBytes(bytes);
    return true;
}

bool CTAVdbFile::ReadString(std::string& value)
{
    if (!m_bReadable)
        return false;
    std::int32_t length = 0;
    const std::size_t start = m_nOffset;
    if (m_bFailed || BytesLeft() < 4 || !readBytes(&length, 4)) {
        m_bFailed = true;
        Fail(CTAVdbFileException::kWriteOrTextFailed, "expected the length of a text, found the end of the file");
    }
    if (length < 1 || static_cast<std::size_t>(length) > BytesLeft()) {
        m_bFailed = true;
        throw CTAVdbFileException{CTAVdbFileException::kWriteOrTextFailed,
                                  describeOffset(m_strFileName, start) + "text length " + std::to_string(length) +
                                      " is not between 1 and the " + std::to_string(BytesLeft()) + " bytes left"};
    }
    const char* text = reinterpret_cast<const char*>(m_data.data() + m_nOffset);
    const void* zero = std::memchr(text, 0, static_cast<std::size_t>(length));
    const std::size_t textLength = zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - text)
                                                   : static_cast<std::size_t>(length);
    value = platform::decodeFileText(std::string_view(text, textLength));
    m_nOffset += static_cast<std::size_t>(length);
    return true;
}
