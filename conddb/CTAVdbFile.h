// One open condition-database file: the items (int32, float64, GUID, text) that the records are
// made of, read from a file held in memory and written to a temporary file that replaces the
// target only when everything was written.
#pragma once

#include "platform/Guid.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

/// A failure of the database file layer. The positive codes are the file layer's own (1 the file
/// cannot be created, 2 it cannot be opened, 10 a write failed or a text or GUID could not be
/// read, 20 a number could not be read); the negative codes are format errors found by the
/// database reader. `m_strMessage` names the file, the offset, what was expected and what found.
struct CTAVdbFileException {
    static constexpr int kCreateFailed = 1;
    static constexpr int kOpenFailed = 2;
    static constexpr int kWriteOrTextFailed = 10;
    static constexpr int kNumberFailed = 20;
    static constexpr int kBadMagic = -1;
    static constexpr int kWrongKind = -2;
    static constexpr int kUnknownRecord = -3;
    static constexpr int kDamagedRecord = -4;
    static constexpr int kBadCount = -5;
    static constexpr int kTruncated = -6;

    int m_nCode = 0;
    std::string m_strMessage;
};

class CTAVdbFile {
public:
    /// The first four bytes of every database file, "BDVT", read as a little-endian int32.
    static constexpr std::int32_t kMagic = 0x54564442;
    /// The last four bytes, "TVDB", read where the next record id would be.
    static constexpr std::int32_t kEndMarker = 0x42445654;
    /// Closes every record in a file.
    static constexpr std::int32_t kSeparator = 0x0F0F0F0F;

    CTAVdbFile() = default;
    /// Closes the file; an unfinished write is thrown away and the target stays as it was.
    ~CTAVdbFile();
    CTAVdbFile(const CTAVdbFile&) = delete;
    CTAVdbFile& operator=(const CTAVdbFile&) = delete;

    /// The largest file the reader takes: a million tools and as many conditions fill some
    /// 200 MB, where a real database holds a few hundred records.
    static constexpr std::uint64_t kMaxFileBytes = std::uint64_t{256} << 20;

    /// Reads the whole file `name` (UTF-8 path) into memory. Throws code 2 when it cannot be
    /// read, is not a regular file (a FIFO, a device, a folder) or is larger than kMaxFileBytes.
    void OpenForRead(const std::string& name);
    /// Starts writing `name`: the items go to a new temporary file in the same folder, which
    /// `Close` renames over `name`. Throws code 1 when the temporary file cannot be created.
    void OpenForWrite(const std::string& name);
    /// Closes the file and clears the flags. A file open for writing is flushed and renamed over
    /// its target; throws code 10 when that fails (the target is then untouched). Returns true.
    bool Close();

    /// Write one item; false when the file is not open for writing; throw code 10 when the write
    /// fails. A text is written as int32 (byte length + 1), its UTF-8 bytes and a zero byte.
    [[nodiscard]] bool WriteInt(std::int32_t value);
    [[nodiscard]] bool WriteDouble(double value);
    [[nodiscard]] bool WriteUUID(const platform::Guid& value);
    [[nodiscard]] bool WriteString(const std::string& value);

    /// False when the file is not open for reading or no byte is left; throws code 20 when only
    /// part of an int32 is left.
    [[nodiscard]] bool ReadInt(std::int32_t& value);
    /// Throws code 20 when the value cannot be read; false when the file is not open for reading.
    [[nodiscard]] bool ReadDouble(double& value);
    /// Throw code 10 when the item cannot be read; false when the file is not open for reading.
    /// A text's length must be at least 1 and fit in what is left; the text ends at its first
    /// zero byte and is decoded as UTF-8, or as CP932 when it is not valid UTF-8.
    [[nodiscard]] bool ReadUUID(platform::Guid& value);
    [[nodiscard]] bool ReadString(std::string& value);

    /// Throws `code` with a message naming the file and the current read offset.
    [[noreturn]] void Fail(int code, const std::string& what) const;

    [[nodiscard]] const std::string& FileName() const { return m_strFileName; }
    [[nodiscard]] bool IsOpen() const { return m_bOpen; }
    /// Bytes not yet read.
    [[nodiscard]] std::size_t BytesLeft() const { return m_data.size() - m_nOffset; }
    [[nodiscard]] std::size_t Offset() const { return m_nOffset; }

private:
    /// Closes what is open and starts over on `name` with no data and no failure.
    void beginOpen(const std::string& name);
    [[nodiscard]] bool readBytes(void* out, std::size_t count);
    /// Reads one item of `count` bytes; on too few bytes marks the file failed and throws `code`
    /// saying what was `expected`.
    void readItem(void* out, std::size_t count, int code, const char* expected);
    void writeBytes(const void* data, std::size_t count);
    /// Writes one item; false when the file is not open for writing.
    [[nodiscard]] bool writeItem(const void* data, std::size_t count);
    void discardWrite() noexcept;

    std::string m_strFileName;
    std::string m_strTempName;
    std::FILE* m_pWriteFile = nullptr;
    std::vector<std::uint8_t> m_data;
    std::size_t m_nOffset = 0;
    bool m_bOpen = false;
    bool m_bReadable = false;
    bool m_bWritable = false;
    bool m_bFailed = false;
};
