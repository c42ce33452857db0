#include "math/YclRecordWriter.h"

#include "math/TPMYCLFile.h"
#include "platform/LittleEndian.h"

#include <cstring>

namespace {

// Records are handed to the file in pieces of this size rather than one write each.
constexpr std::size_t kWriteBuffer = 64 * 1024;

constexpr std::int32_t kErrorRecord = 999;

} // namespace

YclRecordWriter::YclRecordWriter() = default;

YclRecordWriter::~YclRecordWriter()
{
    // A file never closed was never finished: it must not take the name.
    discard();
}

std::int64_t YclRecordWriter::recordBytes(std::span<const std::uint8_t> head)
{
    if (head.size() < 4)
        return -1;
    const std::int32_t type = platform::loadI32(head.data());
    const std::int32_t table = TPMYCLFile::RecordLength(type);
    if (table == TPMYCLFile::kUnknownRecord)
        return -1;
    if (table != TPMYCLFile::kVariableRecord)
        return table;
    // The error record carries its message length in its fourth word, the others in their
    // second; the head before the message or payload is 16 or 8 bytes.
    const std::size_t word = type == kErrorRecord ? 3 : 1;
    if (head.size() < 4 * (word + 1))
        return -1;
    const std::int64_t length = platform::loadI32(head.data() + 4 * word);
    if (length < 0)
        return -1;
    return length + (type == kErrorRecord ? 16 : 8);
}

bool YclRecordWriter::open(const std::string& path)
{
    if (open_)
        return false;
    // A name of the run's own, made exclusively: a link or a file left under a fixed name
    // beside the target is never written through, and two runs never share one.
    if (!output_.create(path, ".part"))
        return false;
    pending_.resize(kWriteBuffer);
    used_ = 0;
    position_ = 0;
    failed_ = false;
    open_ = true;
    return true;
}

bool YclRecordWriter::flush()
{
    if (!output_.write(pending_.data(), used_))
        failed_ = true;
    used_ = 0;
    return !failed_;
}

bool YclRecordWriter::write(const void* bytes, std::size_t size)
{
    if (!open_)
        return false;
    // A record is copied into the buffer's free room (a path writes a million of them); what
    // does not fit goes after the buffer's bytes are handed on.
    if (size > pending_.size() - used_) {
        if (!flush())
            return false;
        if (size > pending_.size()) {
            position_ += static_cast<std::int64_t>(size);
            if (!output_.write(bytes, size))
                failed_ = true;
            return !failed_;
        }
    }
    std::memcpy(pending_.data() + used_, bytes, size);
    used_ += size;
    position_ += static_cast<std::int64_t>(size);
    return !failed_;
}

bool YclRecordWriter::close()
{
    if (!open_)
        return false;
    open_ = false;
    // A failed write, close or rename leaves the target as it was and no temporary file.
    if (!flush()) {
        output_.discard();
        return false;
    }
    return output_.commit();
}

void YclRecordWriter::discard()
{
    if (!open_)
        return;
    open_ = false;
    used_ = 0;
    output_.discard();
}
