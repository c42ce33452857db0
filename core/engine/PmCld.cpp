#include "core/engine/PmCld.h"

#include "math/TPMYCLFile.h"
#include "platform/LittleEndian.h"
#include "platform/ReplaceFile.h"

#include <cstdio>

namespace engine {

void PmObject::unref()
{
    if (m_refs > 0 && --m_refs == 0)
        delete this;
}

PmCld::PmCld(const char* path) : m_path(path ? path : "") { }

namespace {

// Records are handed to the file in pieces of this size rather than one write each.
constexpr std::size_t kWriteBuffer = 64 * 1024;

} // namespace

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
    m_position = 0;
    if (read != 0) {
        m_file.open(m_path, std::ios::in | std::ios::binary);
        if (!m_file.is_open()) {
            m_error = kOpenFailed;
            return 0;
        }
        return 1;
    }
    // A name of the run's own, made exclusively: a link or a file left under a fixed name
    // beside the target is never written through, and two runs never share one.
    if (!m_output.create(m_path, ".part")) {
        m_error = kOpenFailed;
        return 0;
    }
    m_written.clear();
    m_written.reserve(kWriteBuffer);
    return 1;
}

bool PmCld::flushWritten()
{
    const bool ok = m_output.write(m_written.data(), m_written.size());
    m_written.clear();
    return ok;
}

std::int32_t PmCld::dataSize(std::span<const std::uint8_t> record)
{
    auto intAt = [&](std::size_t i) -> std::int64_t {
        return record.size() >= 4 * (i + 1) ? platform::loadI32(record.data() + 4 * i) : -1;
    };
    const std::int64_t type = intAt(0);
    std::int64_t length = TPMYCLFile::kUnknownRecord;
    if (record.size() >= 4) {
        length = TPMYCLFile::RecordLength(static_cast<std::int32_t>(type));
        if (length == TPMYCLFile::kVariableRecord) {
            const std::int64_t n = type == 999 ? intAt(3) : intAt(1);
            length = n < 0 ? TPMYCLFile::kUnknownRecord : n + (type == 999 ? 16 : 8);
        }
    }
    if (length <= 0 || length > static_cast<std::int64_t>(kRecordBuffer)) {
        std::printf("CL data error [ADDRESS 0x%X = %d  0x%8.8X = %d]\n", static_cast<unsigned>(m_position),
                    static_cast<int>(m_position), static_cast<unsigned>(type), static_cast<int>(type));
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
    if (n <= 0 || static_cast<std::size_t>(n) > record.size()) {
        m_error = kBadRecord;
        return 0;
    }
    m_written.insert(m_written.end(), record.begin(), record.begin() + n);
    if (m_written.size() >= kWriteBuffer && !flushWritten()) {
        m_error = kWriteFailed;
        return 0;
    }
    m_position += n;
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
    const bool flushed = flushWritten();
    if (!flushed) {
        m_output.discard();
        m_error = kWriteFailed;
        return 0;
    }
    if (!m_output.commit()) {
        m_error = kWriteFailed;
        return 0;
    }
    return 1;
}

} // namespace engine
