// A whole CL file held in memory as one page of 32-bit words and read record by record from
// there. Files in the opposite byte order are turned round, files already packed to whole words
// load as they stand, others are re-packed record by record. Edits of the parsed file splice
// blocks of records in through link words that name a block of this object's block table.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class PmSegment;

class KQ_EXPORT PmCld2 : public PmObject {
public:
    enum Error : int { kNoError = 0, kOpenFailed = 1, kAlreadyLoaded = 2 };
    /// Link words that exist only in memory: a filler, a jump to word 0 of a block and a jump to
    /// a word of a block. Blocks are named by their index in the block table (0 = the page).
    static constexpr std::int32_t kFiller = 800;
    static constexpr std::int32_t kJump = 810;
    static constexpr std::int32_t kJumpTo = 820;
    static constexpr int kInitialRecordWords = 256;
    /// Room the re-packing of a file adds to its page, in words.
    static constexpr int kRepackRoom = 2048;

    explicit PmCld2(const char* path);
    ~PmCld2() override;
    // One page and one block table per object; `duplicate` copies them.
    PmCld2(const PmCld2&) = delete;
    PmCld2& operator=(const PmCld2&) = delete;

    /// Loads the file (mode non-zero) or prepares for writing (mode 0: call `allocPage`). At
    /// most limitBytes / 4 words when limitBytes > 0. 1; 0 with error 2 when data are loaded, 1
    /// when the file cannot be opened, and 0 for a file shorter than 16 bytes.
    int openCld(int mode, int limitBytes);
    /// Copies the next record into the record buffer: 1, or 0 at the end of the data. Fillers are
    /// skipped and jumps followed; a jump outside the table, a jump back into the page at or
    /// before the place reading left it, or a record running past its block ends the data.
    int readCld(std::int32_t** record);
    /// Appends the record packed to whole words (length word rounded up, padding zero).
    int writeCld(const std::int32_t* record);
    /// Appends size / 4 words to the page: 1, or 0 when the page would overflow.
    int writeCld(int size, const std::int32_t* record);
    int closeCld() { return 1; }
    /// To word 0 of the page: 1.
    int rewindCld();
    [[nodiscard]] int size() const { return count_ * 4; }
    [[nodiscard]] int position() const { return pos_; }
    void position(int wordPosition)
    {
        pos_ = wordPosition;
        pageMark_ = -1;
    }
    /// Moves to a word of a block known to the table (the page or a spliced block): 1, or 0 and
    /// nothing moves for a block the table does not hold.
    int position(const std::int32_t* block, int wordPosition);
    /// To the place the segment recorded: 1, or 0 when its block is not in the table.
    int position(const PmSegment* segment);
    [[nodiscard]] const char* fileName() const { return path_.c_str(); }
    /// Record size in bytes by the YCL table; an unknown type or a negative length word prints a
    /// "CL data error" line and counts as one word.
    int dataSize(const std::int32_t* record) const;
    [[nodiscard]] int errorNo() const { return error_; }
    int getVersion(int* version301, int* version302, int cachedOnly);
    int writeVersion(int version301, int version302);
    /// Appends {610, L, text, zero bytes to a multiple of 4}: 1, or 0 when the page is full.
    int writeComment(const char* text);
    /// A new page of `words` words (the old one is released), current, read position 0.
    int allocPage(int words);
    /// A new object with a word-for-word copy of the page and of every spliced block.
    [[nodiscard]] PmObject* duplicate() const override;

    /// The block being read and its table index.
    [[nodiscard]] std::int32_t* currentBlock() const { return blocks_[current_].words; }
    /// Words of the last record delivered by `readCld`.
    [[nodiscard]] int recordWords() const { return recordWords_; }
    [[nodiscard]] int pageCapacity() const { return pageCapacity_; }
    [[nodiscard]] int wordCount() const { return count_; }
    [[nodiscard]] std::int32_t* page() const { return blocks_[0].words; }
    /// Enters a block of `size` words into the table; `keeper` (may be null) is referenced until
    /// this object goes, so the words stay valid. Returns the block's index.
    int addBlock(std::int32_t* words, int size, PmObject* keeper);
    /// The table index of a block, or -1.
    [[nodiscard]] int blockIndex(const std::int32_t* block) const;
    [[nodiscard]] std::int32_t* blockAt(int index) const;
    /// Words that can be read in a block: the data in the page, the whole of a spliced block.
    [[nodiscard]] int blockWords(int index) const;

protected:
    /// Takes over a copy of the other's data: path, mode, error, page and blocks.
    void copyDataFrom(const PmCld2& other);

private:
    struct Block {
        std::int32_t* words = nullptr;
        int size = 0;
        PmObject* keeper = nullptr;
        std::vector<std::int32_t> owned;
    };
    void dropBlocks();
    int repack(int words);

    std::string path_;
    std::uint8_t mode_ = 1;
    std::uint8_t error_ = kNoError;
    int current_ = 0;
    std::unique_ptr<std::int32_t[]> page_;
    int pageCapacity_ = 0;
    int count_ = 0;
    int pos_ = 0;
    /// Page word of the last jump taken out of the page (-1 none): reading may come back to the
    /// page only behind it, so links can never lead round in a circle.
    int pageMark_ = -1;
    std::vector<std::int32_t> record_;
    int recordWords_ = 0;
    int version301_ = -1;
    int version302_ = -1;
    std::vector<Block> blocks_;
};
