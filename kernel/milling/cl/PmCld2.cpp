/*
 * Holds a CL file as one page of words, loaded or appended to, and hands its records out one at a
 * time as copies in a buffer. openCld either takes the words directly, swaps their bytes, or has
 * the page rebuilt record by record through PmCld. readCld then walks from the current block and
 * word, following link words through the block table. Entry 0 of that table is the page and later
 * entries are spliced blocks. For writing, allocPage has to come before the writeCld calls.
 */
#include "kernel/milling/cl/PmCld2.h"

#include "kernel/milling/cl/PmCld.h"
#include "kernel/milling/cl/PmSegment.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// 630 as written in the opposite byte order.
constexpr std::uint32_t kReversedParam = 0x76020000u;
// Both codes stand in word 2 of a parameter record and tell which version number word 3 carries.
constexpr std::int32_t kVersionCode = 301;
constexpr std::int32_t kCutterCode = 302;
// Words of a record head before its size is known.
int headWords(std::int32_t type)
{
    return ycl::headBytes(type) / 4;
}
// Words past a record that are cleared in the record buffer, so a caller reading a field the
// record does not have sees 0 rather than the rest of an earlier record.
constexpr int kClearedTail = 16;

// Reverses the four bytes: 0x76020000 becomes 0x00000276, which is 630.
std::uint32_t byteSwap(std::uint32_t w)
{
    return (w >> 24) | ((w >> 8) & 0xff00u) | ((w << 8) & 0xff0000u) | (w << 24);
}

} // namespace

PmCld2::PmCld2(const char* path) : path_(path != nullptr ? path : ""), record_(kInitialRecordWords)
{
    // Entry 0 exists from the start, with null words until a page is allocated, so index 0 can
    // name the page in links.
    blocks_.push_back(Block{});
}

PmCld2::~PmCld2()
{
    dropBlocks();
}

void PmCld2::dropBlocks()
{
    // Entry 0 is skipped because page_ owns its words. For the others this gives back the
    // reference addBlock took, if there was a keeper.
    for (std::size_t i = 1; i < blocks_.size(); ++i) {
        if (blocks_[i].keeper != nullptr)
            blocks_[i].keeper->unref();
    }
    blocks_.resize(1);
}

int PmCld2::addBlock(std::int32_t* words, int size, PmObject* keeper)
{
    Block b;
    b.words = words;
    b.size = std::max(0, size);
    b.keeper = keeper;
    if (keeper != nullptr)
        keeper->ref();
    blocks_.push_back(std::move(b));
    return static_cast<int>(blocks_.size()) - 1;
}

int PmCld2::blockIndex(const std::int32_t* block) const
{
    // Before a page exists entry 0 holds null, so a null block would otherwise match it.
    if (block == nullptr)
        return -1;
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
        if (blocks_[i].words == block)
            return static_cast<int>(i);
    }
    return -1;
}

std::int32_t* PmCld2::blockAt(int index) const
{
    if (index < 0 || index >= static_cast<int>(blocks_.size()))
        return nullptr;
    return blocks_[static_cast<std::size_t>(index)].words;
}

int PmCld2::blockWords(int index) const
{
    if (index < 0 || index >= static_cast<int>(blocks_.size()))
        return 0;
    // The size stored for the page is its capacity, but only the words below count_ hold data, so
    // spare room is not read as records.
    return index == 0 ? std::min(count_, pageCapacity_) : blocks_[static_cast<std::size_t>(index)].size;
}

int PmCld2::allocPage(int words)
{
    if (words < 0)
        return 0;
    // At least one word is allocated, so page_ is non-null even for 0 words and the tests for a
    // loaded page still work.
    page_ = std::make_unique<std::int32_t[]>(static_cast<std::size_t>(std::max(words, 1)));
    pageCapacity_ = words;
    blocks_[0].words = page_.get();
    blocks_[0].size = words;
    current_ = 0;
    pos_ = 0;
    pageMark_ = -1;
    return 1;
}

int PmCld2::openCld(int mode, int limitBytes)
{
    if (page_ != nullptr) {
        error_ = kAlreadyLoaded;
        return 0;
    }
    pos_ = 0;
    count_ = 0;
    mode_ = static_cast<std::uint8_t>(mode & 0xff);
    if (mode_ == 0)
        return 1;
    std::FILE* file = std::fopen(path_.c_str(), "rb");
    if (file == nullptr) {
        error_ = kOpenFailed;
        return 0;
    }
    std::fseek(file, 0, SEEK_END);
    const long length = std::ftell(file);
    // Counts whole words: a limit of 10 bytes gives 2, and odd bytes at the end of the file are
    // left out.
    long n = length / 4;
    if (limitBytes > 0 && limitBytes / 4 < n)
        n = limitBytes / 4;
    std::int32_t head[4];
    std::rewind(file);
    if (length > 0x7ffffff0L || std::fread(head, 4, 4, file) != 4) {
        std::fclose(file);
        return 0;
    }
    std::rewind(file);
    // The first word alone settles the byte order, while a packed file must also show version code
    // 301 with a value of 3 or more. Anything else goes to repack, as its records need not end on
    // word boundaries.
    const bool reversed = static_cast<std::uint32_t>(head[0]) == kReversedParam;
    const bool packed = head[0] == ycl::kParam && head[2] == kVersionCode && head[3] >= 3;
    if (reversed || packed) {
        allocPage(static_cast<int>(n));
        count_ = static_cast<int>(std::fread(page_.get(), 4, static_cast<std::size_t>(n), file));
        std::fclose(file);
        if (reversed) {
            for (int i = 0; i < count_; ++i) {
                page_[static_cast<std::size_t>(i)] =
                    static_cast<std::int32_t>(byteSwap(static_cast<std::uint32_t>(page_[static_cast<std::size_t>(i)])));
            }
        }
        return 1;
    }
    std::fclose(file);
    return repack(static_cast<int>(n));
}

int PmCld2::repack(int words)
{
    // Rounding a record up to whole words can add up to 3 bytes, so the result may need more words
    // than the file has.
    allocPage(words + kRepackRoom);
    PmCld in(path_.c_str());
    if (in.openCld(1) == 0)
        return 1;
    for (;;) {
        std::int32_t* rec = nullptr;
        if (in.readCld(&rec) <= 0)
            break;
        // A record that does not fit ends the copying; those before it stay in the page and the
        // result is still 1.
        if (writeCld(rec) == 0)
            break;
        // Tested after the write, so the end record itself is part of the page.
        if (rec[0] == ycl::kEnd)
            break;
    }
    in.closeCld();
    return 1;
}

int PmCld2::dataSize(const std::int32_t* record) const
{
    const std::int64_t size = ycl::recordBytes(record);
    if (size >= 0 && size <= 0x7fffffff)
        return static_cast<int>(size);
    std::printf("CL data error [ADDRESS 0x%X = %d  0x%8.8X = %d]\n", static_cast<unsigned>(pos_ * 4), pos_ * 4,
                static_cast<unsigned>(record[0]), record[0]);
    // One word lets a reader step over the bad word and try the next.
    return 4;
}

int PmCld2::readCld(std::int32_t** record)
{
    // Each jump is taken at most this often per record: more means the links run in a circle.
    const int maxJumps = 2 * static_cast<int>(blocks_.size()) + 4;
    int jumps = 0;
    auto endOfData = [&] {
        current_ = 0;
        pos_ = count_;
        return 0;
    };
    for (;;) {
        const int limit = blockWords(current_);
        // Reaching the end of a block without a jump leaves the position as it is, so records
        // appended to the page later can be read on from here.
        if (pos_ < 0 || pos_ >= limit)
            return pos_ < 0 ? endOfData() : 0;
        const std::int32_t* words = blocks_[static_cast<std::size_t>(current_)].words;
        const std::int32_t type = words[pos_];
        if (type == kFiller) {
            ++pos_;
            continue;
        }
        if (type == kJump || type == kJumpTo) {
            const int need = type == kJump ? 2 : 3;
            if (pos_ + need > limit || ++jumps > maxJumps)
                return endOfData();
            const std::int32_t target = words[pos_ + 1];
            const std::int32_t at = type == kJump ? 0 : words[pos_ + 2];
            if (target < 0 || target >= static_cast<int>(blocks_.size()) || at < 0 || at > blockWords(target))
                return endOfData();
            // A jump at page word 100 sets the mark to 100: a later link to page word 101 is
            // followed, one to word 100 ends the data.
            if (current_ == 0)
                pageMark_ = pos_;
            if (target == 0 && at <= pageMark_)
                return endOfData();
            current_ = target;
            pos_ = at;
            continue;
        }
        const int head = headWords(type);
        // The head must lie inside the block before dataSize looks at the length in it.
        if (pos_ + head > limit)
            return endOfData();
        const int n = (dataSize(words + pos_) + 3) / 4;
        if (n > limit - pos_)
            return endOfData();
        // Growing may move the buffer and the next read overwrites it, so a delivered pointer is
        // good only until the next readCld.
        if (static_cast<int>(record_.size()) < n + kClearedTail)
            record_.resize(static_cast<std::size_t>(n + kClearedTail));
        std::memcpy(record_.data(), words + pos_, static_cast<std::size_t>(n) * 4);
        std::fill(record_.begin() + n, record_.begin() + n + kClearedTail, 0);
        pos_ += n;
        recordWords_ = n;
        *record = record_.data();
        return 1;
    }
}

int PmCld2::writeCld(int size, const std::int32_t* record)
{
    if (size < 0)
        return 0;
    // Rounds down: 10 bytes would append only 2 words, so records must be padded before they come
    // here.
    const int n = size / 4;
    if (page_ == nullptr || n > pageCapacity_ - count_)
        return 0;
    std::memcpy(page_.get() + count_, record, static_cast<std::size_t>(n) * 4);
    count_ += n;
    return 1;
}

int PmCld2::writeCld(const std::int32_t* record)
{
    const int size = dataSize(record);
    // A record larger than the room left is refused before it is copied.
    if (page_ == nullptr || size / 4 >= pageCapacity_ - count_ + 1)
        return 0;
    const int padded = (size + 3) / 4 * 4;
    std::vector<std::int32_t> copy(static_cast<std::size_t>(padded / 4), 0);
    std::memcpy(copy.data(), record, static_cast<std::size_t>(size));
    // The stored length must cover the padding, or a reader would look for the next record too
    // early. A two-word-head record of 13 bytes grows to 16, so its length word becomes 8; an
    // error record keeps its length in word 3, after which the data start at byte 16.
    if (padded != size) {
        const std::int32_t type = record[0];
        if (type == ycl::kError)
            copy[3] = padded - 16;
        else if (headWords(type) == 2)
            copy[1] = padded - 8;
    }
    return writeCld(padded, copy.data());
}

int PmCld2::rewindCld()
{
    current_ = 0;
    pos_ = 0;
    pageMark_ = -1;
    return 1;
}

int PmCld2::position(const std::int32_t* block, int wordPosition)
{
    const int index = blockIndex(block);
    if (index < 0)
        return 0;
    current_ = index;
    // The word is not checked here; readCld ends the data for a negative one or one past the
    // block. The mark is cleared because it belongs to the walk that was left.
    pos_ = wordPosition;
    pageMark_ = -1;
    return 1;
}

int PmCld2::position(const PmSegment* segment)
{
    if (segment == nullptr)
        return 0;
    return position(segment->block(), segment->wordPosition());
}

int PmCld2::getVersion(int* version301, int* version302, int cachedOnly)
{
    *version301 = version301_;
    *version302 = version302_;
    // Known values are returned without reading. With cachedOnly set, -1 in both means that no
    // version has been read yet.
    if (version301_ >= 0 || version302_ >= 0 || cachedOnly != 0)
        return 1;
    rewindCld();
    // Looks at the first two records only and leaves the read position behind them, so a walk over
    // all data has to rewind afterwards.
    for (int i = 0; i < 2; ++i) {
        std::int32_t* rec = nullptr;
        if (readCld(&rec) == 0)
            return 0;
        if (rec[0] != ycl::kParam || recordWords_ < 4)
            continue;
        if (rec[2] == kVersionCode)
            *version301 = version301_ = rec[3];
        if (rec[2] == kCutterCode)
            *version302 = version302_ = rec[3];
    }
    return 1;
}

int PmCld2::writeVersion(int version301, int version302)
{
    if (version301 >= 0) {
        const std::int32_t rec[4] = {ycl::kParam, 8, kVersionCode, version301};
        writeCld(16, rec);
    }
    if (version302 >= 0) {
        const std::int32_t rec[4] = {ycl::kParam, 8, kCutterCode, version302};
        writeCld(16, rec);
    }
    return 1;
}

int PmCld2::writeComment(const char* text)
{
    const std::size_t n = text != nullptr ? std::strlen(text) : 0;
    // A text of 5 bytes is padded to 8, giving a record of 4 words. One of exactly 4 bytes gets no
    // zero after it, so readers must go by the length word.
    const std::size_t padded = (n + 3) / 4 * 4;
    std::vector<std::int32_t> rec(2 + padded / 4, 0);
    rec[0] = ycl::kComment;
    rec[1] = static_cast<std::int32_t>(padded);
    if (n > 0)
        std::memcpy(rec.data() + 2, text, n);
    return writeCld(static_cast<int>(rec.size() * 4), rec.data());
}

void PmCld2::copyDataFrom(const PmCld2& other)
{
    path_ = other.path_;
    mode_ = other.mode_;
    error_ = other.error_;
    // Blocks are released and entry 0 is cleared along with the old page, so no entry keeps
    // pointing at freed words.
    dropBlocks();
    page_.reset();
    blocks_[0] = Block{};
    pageCapacity_ = 0;
    if (other.page_ != nullptr) {
        allocPage(other.pageCapacity_);
        std::memcpy(page_.get(), other.page_.get(), static_cast<std::size_t>(other.pageCapacity_) * 4);
    }
    count_ = other.count_;
    // Spliced blocks are copied too, so the copy's links lead into its own words.
    for (std::size_t i = 1; i < other.blocks_.size(); ++i) {
        const Block& from = other.blocks_[i];
        Block b;
        b.owned.assign(from.words, from.words + from.size);
        b.size = from.size;
        b.words = b.owned.data();
        // Moving a vector keeps its storage, so words still points into owned. Blocks are added in
        // the source's order, which keeps the indices inside the jump words valid.
        blocks_.push_back(std::move(b));
    }
    current_ = 0;
    pos_ = 0;
    record_.assign(kInitialRecordWords, 0);
    // Forgotten, so the next getVersion reads them from the copied data.
    version301_ = version302_ = -1;
}

PmObject* PmCld2::duplicate() const
{
    auto* copy = new PmCld2(path_.c_str());
    copy->copyDataFrom(*this);
    return copy;
}
