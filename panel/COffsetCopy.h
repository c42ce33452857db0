// The copy of a command file shifted by the operator's reference point: the coordinates of the
// three-axis moves ("Z x,y,z") and of the pen moves ("PU"/"PD" x,y and "PZ" z) get the origin's
// steps added; everything else is copied as it stands. Progress and cancel go by blocks of 256
// bytes, so that the bar moves and a cancel is honoured during long files; the copy is written
// only once the whole source was read, so a cancelled or failed run leaves no copy.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

class COffsetCopy {
public:
    enum Result : int { Failed = -1, Cancelled = 0, Written = 1 };
    /// Bytes per block: progress counts blocks, and each block ends at its first zero byte.
    static constexpr std::size_t kBlockBytes = 256;

    COffsetCopy(int originX, int originY, int originZ) : offset_{originX, originY, originZ} {}

    /// Shifts the file `source` into `folder` (which must be the caller's own) as its name with
    /// "_mod" before the extension, and gives the copy's path. `progress`, when given, is told
    /// the block range once (0 to upper) and each block's number; `cancel`, when given, is
    /// looked at before every block. Failed when the source cannot be read or the copy cannot
    /// be written (nothing is left behind); Cancelled when cancel was set.
    [[nodiscard]] Result write(const std::filesystem::path& source, const std::filesystem::path& folder,
                               std::filesystem::path& copy,
                               const std::function<void(int position, int upper)>& progress = {},
                               const std::atomic<bool>* cancel = nullptr);

    /// Shifts one block read (bytes after a zero byte are dropped), appending the commands it
    /// completes to output(); the text after the last command stays for the next block.
    void feed(std::string_view block);
    /// Ends the input: a last command without a separator is shifted and appended; output() is
    /// complete only then.
    void finish();
    [[nodiscard]] const std::string& output() const { return output_; }

    /// The copy's file name for `name`: "_mod" before the last "." when there is one after the
    /// first character, else at the end.
    [[nodiscard]] static std::string copyName(const std::string& name);

private:
    /// feed() without the zero-byte rule.
    void feedText(std::string_view more);
    void command(std::string_view text);
    void threeAxis(std::string_view text);
    /// Makes sure what `inputBytes` more input can become fits behind the output so far.
    void makeRoom(std::size_t inputBytes);
    void put(std::string_view text);
    void twoAxis(std::string_view text);

    int offset_[3];
    std::string carry_;
    /// The output so far is its first used_ bytes; finish() cuts it to that.
    std::string output_;
    std::size_t used_ = 0;
    static constexpr std::size_t kMaxGrowth = 24;
    std::string block_;
};
