// The copy of a command file shifted by the operator's reference point: the coordinates of the
// three-axis moves ("Z x,y,z") and of the pen moves ("PU"/"PD" x,y and "PZ" z) get the origin's
// steps added; everything else is copied as it stands. The file is read in blocks of 256 bytes,
// so that progress moves and a cancel is honoured during long files; the copy is written only
// once the whole source was read, so a cancelled or failed run leaves no copy.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

class COffsetCopy {
public:
    enum Result : int { Failed = -1, Cancelled = 0, Written = 1 };
    /// Bytes read per block.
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
    /// Ends the input: a last command without a separator is shifted and appended.
    void finish();
    [[nodiscard]] const std::string& output() const { return output_; }

    /// The copy's file name for `name`: "_mod" before the last "." when there is one after the
    /// first character, else at the end.
    [[nodiscard]] static std::string copyName(const std::string& name);

private:
    void command(std::string_view text);
    void threeAxis(std::string_view text);
    void twoAxis(std::string_view text);
    void shiftedNumber(std::string_view part, long long offset);

    int offset_[3];
    std::string carry_;
    std::string output_;
    std::string block_;
};
