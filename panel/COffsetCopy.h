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
    enum Result : int { Refused = -2, Failed = -1, Cancelled = 0, Written = 1 };
    /// Bytes per block: progress counts blocks, and each block ends at its first zero byte.
    static constexpr std::size_t kBlockBytes = 256;

    COffsetCopy(int originX, int originY, int originZ) : offset_{originX, originY, originZ} { }

    /// Shifts the file `source` into `folder` (which must be the caller's own) as its name with
    /// "_mod" before the extension, and gives the copy's path. `progress`, when given, is told
    /// the block range once (0 to upper) and each block's number; `cancel`, when given, is
    /// looked at before every block. Failed when the source cannot be read or the copy cannot
    /// be written (nothing is left behind); Cancelled when cancel was set; Refused, with
    /// refusal() naming the line, when a command holds a number that cannot be moved exactly
    /// (see refusal()). Nothing is written unless Written.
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
    /// Why the copy cannot be made, empty while it can: a number to be moved that is not a whole
    /// number standing alone (a fraction, a second sign, letters or a second number with it, a
    /// line that ends with a carriage return alone) or that moved lies outside the machine's
    /// 32-bit range. "line 3: the command "Z10.5,0,0;" cannot be moved by the origin exactly: it
    /// holds a fraction, ..."; once set, nothing more is shifted.
    [[nodiscard]] const std::string& refusal() const { return refusal_; }

    /// The copy's file name for `name`: "_mod" before the last "." when there is one after the
    /// first character, else at the end.
    [[nodiscard]] static std::string copyName(const std::string& name);

private:
    void reset();
    /// feed() without the zero-byte rule.
    void feedText(std::string_view more);
    void command(std::string_view text);
    void threeAxis(std::string_view text);
    void twoAxis(std::string_view text);
    /// Writes `number` (a part from its number on) moved by `offset`, with the separator the
    /// part ends with (`separators`, the part's flags); false, with the refusal set, when it
    /// cannot be moved exactly. `signBefore`: the copied prefix ends with a sign.
    bool shift(std::string_view number, bool signBefore, unsigned separators, long long offset);
    void refuse(const std::string& why);
    /// Room for `bytes` more behind the output so far; where they go.
    char* room(std::size_t bytes);
    void put(std::string_view text);

    int offset_[3];
    /// The text after the last whole command; its first scanned_ bytes have been looked at, the
    /// last of them of the class previous_.
    std::string pending_;
    std::size_t scanned_ = 0;
    unsigned char previous_ = 0;
    /// The output so far is its first used_ bytes; finish() cuts it to that.
    std::string output_;
    std::size_t used_ = 0;
    /// The line of the command being shifted, and its text, for a refusal.
    int line_ = 1;
    std::string_view command_;
    std::string refusal_;
};
