/*
 * Opens, writes and closes a CL data file through one object that either reads or writes. openCld
 * fixes the mode in m_read, and writeCld and closeCld branch on it. Each record passes through
 * dataSize before any byte reaches the writer. A failed open, write or close returns 0 and leaves
 * its code in m_error, which a later success does not reset.
 */
#include "core/engine/PmCld.h"

#include "platform/LittleEndian.h"

#include <cstdio>

namespace engine {

// Does nothing at a count of zero, so an object that was never referenced is not deleted here.
// After the call that takes the count from 1 to 0 the pointer is dead.
void PmObject::unref()
{
    if (m_refs > 0 && --m_refs == 0)
        delete this;
}

PmCld::PmCld(const char* path) : m_path(path ? path : "") { }

// Closing here discards the result; a caller that must know whether the file was completed calls
// closeCld first.
PmCld::~PmCld()
{
    if (isOpen())
        closeCld();
}

std::int32_t PmCld::openCld(std::int32_t read)
{
    if (isOpen()) {
        m_error = kAlreadyOpen;
        return 0;
    }
    m_read = read;
    if (read != 0) {
        m_file.open(m_path, std::ios::in | std::ios::binary);
        if (!m_file.is_open()) {
            m_error = kOpenFailed;
            return 0;
        }
        return 1;
    }
    if (!m_output.open(m_path)) {
        m_error = kOpenFailed;
        return 0;
    }
    return 1;
}

std::int32_t PmCld::dataSize(std::span<const std::uint8_t> record)
{
    const std::int64_t length = YclRecordWriter::recordBytes(record);
    if (length <= 0 || length > static_cast<std::int64_t>(kRecordBuffer)) {
        const std::int64_t at = m_output.position();
        const std::int32_t type = record.size() >= 4 ? platform::loadI32(record.data()) : -1;
        std::printf("CL data error [ADDRESS 0x%X = %d  0x%8.8X = %d]\n", static_cast<unsigned>(at),
                    static_cast<int>(at), static_cast<unsigned>(type), static_cast<int>(type));
        return 0;
    }
    return static_cast<std::int32_t>(length);
}

std::int32_t PmCld::writeCld(std::span<const std::uint8_t> record)
{
    if (!isOpen()) {
        m_error = kNotOpen;
        return 0;
    }
    if (m_read != 0) {
        m_error = kReadMode;
        return 0;
    }
    // A record of a type outside the table, or cut short, is refused rather than lost quietly.
    const std::int32_t n = dataSize(record);
    // The span may be longer than the record: of a 100-byte span holding a 40-byte record, only
    // the first 40 bytes are written.
    if (n <= 0 || static_cast<std::size_t>(n) > record.size()) {
        m_error = kBadRecord;
        return 0;
    }
    if (!m_output.write(record.data(), static_cast<std::size_t>(n))) {
        m_error = kWriteFailed;
        return 0;
    }
    return 1;
}

std::int32_t PmCld::closeCld()
{
    if (!isOpen()) {
        m_error = kNotOpen;
        return 0;
    }
    if (m_read != 0) {
        m_file.close();
        return 1;
    }
    // A failed write, close or rename leaves the target as it was and no temporary file.
    if (!m_output.close()) {
        m_error = kWriteFailed;
        return 0;
    }
    return 1;
}

} // namespace engine
