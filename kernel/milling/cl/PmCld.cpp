/*
 * Reading goes through a C stream and writing through output_; openCld opens just one of them, and
 * the other methods tell from the open one what is allowed. A read grows in stages, from the type
 * word to the head to the full size, and a failure at any stage puts the stream back. The version
 * and comment writers build a whole record in memory and hand it to the sized writeCld. A
 * successful read or write does not clear error_, so the return value has to be looked at before
 * the error number.
 */
#include "kernel/milling/cl/PmCld.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <ctime>

namespace ycl {

int headBytes(std::int32_t type)
{
    if (type == kError)
        return 16;
    const bool lengthWord = type == kSpline || type == kComment || type == kComment611 || type == kParam;
    return lengthWord ? 8 : 4;
}

// The memory behind head must hold headBytes(head[0]) bytes, which is 16 for a 999 record, because
// that whole span is handed on.
std::int64_t recordBytes(const std::int32_t* head)
{
    return YclRecordWriter::recordBytes(
        {reinterpret_cast<const std::uint8_t*>(head), static_cast<std::size_t>(headBytes(head[0]))});
}

} // namespace ycl

namespace {

constexpr std::int32_t kVersionCode = 301;
constexpr std::int32_t kCutterCode = 302;
constexpr std::int32_t kParamComment = 200;

// Weekday names of the header line, fixed whatever the locale.
constexpr std::array<const char*, 7> kWeekdays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

std::string fileNamePart(const std::string& path)
{
    // Either separator counts, whichever comes last; a path that ends in one gives an empty name.
    const auto cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

} // namespace

PmCld::PmCld(const char* path) : path_(path != nullptr ? path : ""), buffer_(kInitialBuffer / 4) { }

PmCld::~PmCld()
{
    if (file_ != nullptr)
        std::fclose(file_);
    // What was written stays, as a closed file would.
    if (output_.isOpen() && !output_.close())
        error_ = kWriteFailed;
}

int PmCld::pm_cld__read(void* buffer, int size, int count, std::FILE* stream)
{
    if (size <= 0 || count <= 0)
        return 0;
    // Counts whole items only. The record reader asks for one item of n bytes, so a result of 1
    // means that all n bytes arrived.
    return static_cast<int>(
        std::fread(buffer, static_cast<std::size_t>(size), static_cast<std::size_t>(count), stream));
}

int PmCld::pm_cld__write(const void* buffer, int size, int count, std::FILE* stream)
{
    if (size <= 0 || count <= 0)
        return 0;
    return static_cast<int>(
        std::fwrite(buffer, static_cast<std::size_t>(size), static_cast<std::size_t>(count), stream));
}

int PmCld::openCld(int mode)
{
    if (isOpen()) {
        error_ = kAlreadyOpen;
        return 0;
    }
    // Only the low byte decides: mode 256 becomes 0 and opens for writing.
    mode_ = static_cast<std::uint8_t>(mode & 0xff);
    fileSize_ = 0;
    if (mode_ == 0) {
        if (!output_.open(path_)) {
            error_ = kOpenFailed;
            return 0;
        }
        return 1;
    }
    file_ = std::fopen(path_.c_str(), "rb");
    if (file_ == nullptr) {
        error_ = kOpenFailed;
        return 0;
    }
    // If the seek fails, fileSize_ stays 0 and readCld then refuses records longer than their
    // head.
    if (std::fseek(file_, 0, SEEK_END) == 0) {
        fileSize_ = std::ftell(file_);
        std::rewind(file_);
    }
    return 1;
}

void PmCld::growBuffer(int bytes, int keep)
{
    if (bytes <= capacity_)
        return;
    // Rounded up to whole words: 1030 bytes take 258 words, or 1032 bytes. Swapping the storage
    // invalidates record pointers handed out earlier.
    std::vector<std::int32_t> larger(static_cast<std::size_t>((bytes + 3) / 4));
    std::memcpy(larger.data(), buffer_.data(), static_cast<std::size_t>(std::min(keep, capacity_)));
    buffer_.swap(larger);
    capacity_ = bytes;
}

int PmCld::readCld(std::int32_t** record)
{
    if (!isOpen()) {
        error_ = kNotOpen;
        return -1;
    }
    if (mode_ == 0) {
        error_ = kReadFromWriteFile;
        return -2;
    }
    const long start = std::ftell(file_);
    // A record that cannot be read whole leaves the stream at its start, so reading never goes
    // on inside its payload as if that were further records.
    auto refuse = [&](bool bad) {
        if (bad)
            error_ = kBadRecord;
        std::fseek(file_, start, SEEK_SET);
        return 0;
    };
    std::uint8_t* bytes = reinterpret_cast<std::uint8_t*>(buffer_.data());
    // Fewer than four bytes left count as the end of the data, so error_ is not touched; a cut
    // after the type word is reported as a bad record.
    if (pm_cld__read(bytes, 4, 1, file_) != 1)
        return refuse(false);
    const int head = ycl::headBytes(buffer_[0]);
    if (head > 4 && pm_cld__read(bytes + 4, head - 4, 1, file_) != 1)
        return refuse(true);
    const std::int64_t size = ycl::recordBytes(buffer_.data());
    if (size < 0) {
        // An unknown type or a negative length is damage, not the end of the data: the caller
        // must be able to tell the two apart.
        (void)dataSize(buffer_.data());
        return refuse(true);
    }
    if (size < head)
        return refuse(true);
    // With 20 bytes left from the record's start, a claimed size of 24 is refused here before
    // memory is taken for it. The size includes the head, so it is compared with what is left from
    // start and not from the current position.
    if (size > head) {
        // The claimed length must fit in what is left of the file before the buffer grows.
        if (size > fileSize_ - start)
            return refuse(true);
        // The head must survive the move to new storage, since only the bytes after it are read
        // next, and the byte pointer has to be fetched again.
        growBuffer(static_cast<int>(size), head);
        bytes = reinterpret_cast<std::uint8_t*>(buffer_.data());
        if (pm_cld__read(bytes + head, static_cast<int>(size) - head, 1, file_) != 1)
            return refuse(true);
    }
    *record = buffer_.data();
    return static_cast<int>(size);
}

int PmCld::writeCld(std::int32_t* record)
{
    const int size = dataSize(record);
    // No error number is set for a record that cannot be sized; the caller sees only the 0 and the
    // console line.
    if (size <= 0)
        return 0;
    return writeCld(size, record);
}

int PmCld::writeCld(int size, const void* record)
{
    if (!isOpen()) {
        error_ = kNotOpen;
        return 0;
    }
    if (mode_ != 0) {
        error_ = kWriteToReadFile;
        return 0;
    }
    // The size is taken as given and not compared with the record's own head, so the caller
    // answers for the two agreeing.
    if (size <= 0)
        return 0;
    if (!output_.write(record, static_cast<std::size_t>(size))) {
        error_ = kWriteFailed;
        return 0;
    }
    return 1;
}

int PmCld::closeCld()
{
    if (!isOpen()) {
        error_ = kNotOpen;
        return 0;
    }
    // Something is open at this point, so a null file_ means it is the output.
    if (file_ == nullptr) {
        // A failed write, close or rename leaves the path as it was and no temporary file.
        if (!output_.close()) {
            error_ = kWriteFailed;
            return 0;
        }
        return 1;
    }
    std::fclose(file_);
    file_ = nullptr;
    return 1;
}

int PmCld::rewindCld()
{
    if (!isOpen()) {
        error_ = kNotOpen;
        return 0;
    }
    if (file_ == nullptr) {
        error_ = kReadFromWriteFile;
        return 0;
    }
    std::rewind(file_);
    return 1;
}

int PmCld::size()
{
    error_ = kNoError;
    if (!isOpen()) {
        error_ = kNotOpen;
        return 0;
    }
    if (file_ == nullptr)
        return static_cast<int>(output_.position());
    // Remembered so that a size query between two reads does not disturb the sequence of records.
    const long here = std::ftell(file_);
    std::fseek(file_, 0, SEEK_END);
    const long end = std::ftell(file_);
    std::fseek(file_, here, SEEK_SET);
    return static_cast<int>(end);
}

int PmCld::position() const
{
    if (output_.isOpen())
        return static_cast<int>(output_.position());
    return file_ != nullptr ? static_cast<int>(std::ftell(file_)) : 0;
}

int PmCld::dataSize(const std::int32_t* record) const
{
    const std::int64_t size = ycl::recordBytes(record);
    // The size is worked out in 64 bits, so a length too large for an int lands in the error
    // branch and does not wrap to a small or negative number.
    if (size >= 0 && size <= 0x7fffffff)
        return static_cast<int>(size);
    const int offset = position();
    std::printf("CL data error [ADDRESS 0x%X = %d  0x%8.8X = %d]\n", static_cast<unsigned>(offset), offset,
                static_cast<unsigned>(record[0]), record[0]);
    return 0;
}

int PmCld::getVersion(int* version301, int* version302, int cachedOnly)
{
    *version301 = version301_;
    *version302 = version302_;
    // One known version is enough to skip the search; the other is then reported as -1. After a
    // search, the stream stands behind the records that were read, not where the caller left it.
    if (version301_ >= 0 || version302_ >= 0 || cachedOnly != 0)
        return 1;
    if (rewindCld() == 0)
        return 0;
    // Two records suffice for what writeVersion puts at the very start of a file. A version found
    // in the first record stays cached even if the second read fails and the result is 0.
    for (int i = 0; i < 2; ++i) {
        std::int32_t* record = nullptr;
        const int size = readCld(&record);
        if (size <= 0)
            return 0;
        if (record[0] != ycl::kParam || size < 16)
            continue;
        if (record[2] == kVersionCode)
            *version301 = version301_ = record[3];
        if (record[2] == kCutterCode)
            *version302 = version302_ = record[3];
    }
    return 1;
}

int PmCld::writeVersion(int version301, int version302)
{
    // A negative version is skipped and does not count as a failure, so two negative ones write
    // nothing and return 1. The second record is tried even when the first failed.
    int ok = 1;
    if (version301 >= 0) {
        // The length word counts the bytes after itself: 8 for the code and the value, 16 with the
        // two leading words.
        std::int32_t record[4] = {ycl::kParam, 8, kVersionCode, version301};
        ok &= writeCld(16, record);
    }
    if (version302 >= 0) {
        std::int32_t record[4] = {ycl::kParam, 8, kCutterCode, version302};
        ok &= writeCld(16, record);
    }
    return ok;
}

int PmCld::writeComment(const char* text, int plain)
{
    const std::size_t n = text != nullptr ? std::strlen(text) : 0;
    // Five characters are padded to 8, four stay at 4. Text that fills its last word therefore has
    // no terminating zero, and a reader must go by the length word.
    const std::int32_t padded = static_cast<std::int32_t>((n + 3) / 4 * 4);
    std::vector<std::uint8_t> bytes;
    auto word = [&](std::int32_t w) {
        std::uint8_t b[4];
        std::memcpy(b, &w, 4);
        bytes.insert(bytes.end(), b, b + 4);
    };
    if (plain != 0) {
        word(ycl::kComment);
        word(padded);
    } else {
        word(ycl::kParam);
        // The extra 8 bytes are the code word and the four spaces: five characters give a length
        // of 16 and a record of 24 bytes.
        word(padded + 8);
        word(kParamComment);
        bytes.insert(bytes.end(), 4, ' ');
    }
    bytes.insert(bytes.end(), text, text + n);
    bytes.resize(bytes.size() + static_cast<std::size_t>(padded) - n, 0);
    return writeCld(static_cast<int>(bytes.size()), bytes.data());
}

int PmCld::writeNameDate()
{
    return writeNameDate(std::chrono::system_clock::now());
}

int PmCld::writeNameDate(std::chrono::system_clock::time_point when)
{
    // The name goes first, and its result is kept so that the date comment is still tried after a
    // failure.
    const int first = writeComment(("F CLFILE=" + fileNamePart(path_)).c_str(), 1);
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&t, &local);
    char line[64];
    // The precision in %2.2d forces two digits, so month 3 is written as 03.
    std::snprintf(line, sizeof line, "F DATE=%d/%2.2d/%2.2d %s %2.2d:%2.2d", local.tm_year + 1900, local.tm_mon + 1,
                  local.tm_mday, kWeekdays[static_cast<std::size_t>(local.tm_wday % 7)], local.tm_hour, local.tm_min);
    const int second = writeComment(line, 1);
    return first != 0 ? second : 0;
}
