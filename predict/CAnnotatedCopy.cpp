// The annotated copy of a command file.
#include "predict/CAnnotatedCopy.h"

#include <charconv>
#include <cstring>

namespace predict {

namespace {

// "%10ld": right-aligned in ten columns, C locale digits.
void appendField(std::string& out, std::uint64_t value)
{
    // A 64-bit value has at most 20 digits, so the conversion always fits and its error code needs
    // no check.
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    const std::size_t n = static_cast<std::size_t>(result.ptr - digits);
    if (n < 10)
        out.append(10 - n, ' ');
    out.append(digits, n);
}

} // namespace

// The cancel function is called without a null check, so it must be given.
CAnnotatedCopy::CAnnotatedCopy(std::FILE* input, std::FILE* output, std::vector<tagRecord> records,
                               bool (*cancel)(void*), void* cancelContext) :
    input_(input),
    output_(output), records_(std::move(records)), cancel_(cancel), cancelContext_(cancelContext)
{
}

std::string CAnnotatedCopy::FormatHeader(std::uint64_t totalSeconds, std::uint64_t outputLength)
{
    std::string s = "(@QCL SET TOTALTIME=";
    appendField(s, totalSeconds);
    s += ',';
    appendField(s, outputLength);
    s += ')';
    return s;
}

std::string CAnnotatedCopy::FormatProgressLine(std::uint64_t elapsedSeconds, std::uint64_t outputOffset)
{
    std::string s = "\r\n(@QCL SET PROGRESSTIME=";
    appendField(s, elapsedSeconds);
    s += ',';
    appendField(s, outputOffset);
    s += ")\r\n";
    return s;
}

// The total must be known before copying starts, because Elapsed() subtracts from it.
bool CAnnotatedCopy::Make()
{
    stream_.Open();
    stream_.Attach(input_);
    if (std::fseek(output_, 0, SEEK_SET) != 0)
        return false;
    total_ = CPredictRecord::RemainingSeconds(records_.data(), records_.size(), 0);
    lastEmitted_ = 0;
    const bool ok = WriteAnnotatedCopy();
    stream_.Close();
    return ok;
}

// One failed write makes every later call fail too; the position advances regardless, so it means
// nothing after a failure.
bool CAnnotatedCopy::Write(const void* bytes, std::size_t length)
{
    if (length != 0 && std::fwrite(bytes, 1, length, output_) != length)
        writeFailed_ = true;
    outputPosition_ += length;
    return !writeFailed_;
}

// With 100 seconds in all and 70 left from the consumed input offset on, this gives 30.
std::uint64_t CAnnotatedCopy::Elapsed() const
{
    return total_ - CPredictRecord::RemainingSeconds(records_.data(), records_.size(), stream_.GetConsumed());
}

// Input gathers in pending_ and is written behind a progress line once enough time has passed, so
// each line precedes the block it describes. A placeholder holds the header's room until the
// totals are known.
bool CAnnotatedCopy::WriteAnnotatedCopy()
{
    static const char kPlaceholder[] = "(@QCL SET TOTALTIME=##########,##########)";
    outputPosition_ = 0;
    if (!Write(kPlaceholder, kHeaderLength))
        return false;
    // The cancel request is looked at once per kilobyte: as prompt as per byte for a caller
    // that polls every 100 ms, without a call for every byte of a multi-megabyte file.
    std::size_t sinceCancelCheck = 0;
    for (;;) {
        const std::uint8_t* bytes = nullptr;
        const std::size_t n = stream_.PeekSpan(bytes);
        if (n == 0)
            break;
        // A newline or ';' is where a progress line may go in; '(' starts a comment, which is
        // copied whole so that no line splits it.
        std::size_t i = 0;
        while (i < n && bytes[i] != '\n' && bytes[i] != ';' && bytes[i] != '(')
            ++i;
        if (i == n) {
            pending_.append(reinterpret_cast<const char*>(bytes), n);
            stream_.Skip(n);
        } else {
            const std::uint8_t c = bytes[i];
            pending_.append(reinterpret_cast<const char*>(bytes), i + 1);
            stream_.Skip(i + 1);
            if (c == '(') {
                commentOffset_ = stream_.GetReadOffset() - 1;
                if (!CopyComment())
                    return false;
            } else {
                const std::uint64_t elapsed = Elapsed();
                if (elapsed - lastEmitted_ > kMinimumGapSeconds) {
                    if (!WriteProgressLine())
                        return false;
                    lastEmitted_ = elapsed;
                }
            }
        }
        sinceCancelCheck += i + 1;
        if (sinceCancelCheck >= 1024) {
            sinceCancelCheck = 0;
            if (cancel_(cancelContext_))
                return false;
        }
    }
    // An empty span can also mean a read error, and a short file may never have reached the check
    // in the loop.
    if (cancel_(cancelContext_) || std::ferror(input_))
        return false;
    if (!WriteProgressLine())
        return false;
    const std::string header = FormatHeader(total_, outputPosition_);
    // A number of more than ten digits would lengthen the header and overwrite the text after it.
    if (header.size() != kHeaderLength) {
        headerTooShort_ = true;
        return false;
    }
    if (std::fseek(output_, 0, SEEK_SET) != 0)
        return false;
    if (std::fwrite(header.data(), 1, header.size(), output_) != header.size())
        return false;
    // Buffered bytes may fail to reach the file only here, so the flush decides the result.
    return std::fflush(output_) == 0;
}

bool CAnnotatedCopy::CopyComment()
{
    // The caller has already taken the opening parenthesis. For "(a(b)c)" the depth goes 1, 2, 1,
    // 0, and only the last ')' ends the comment.
    int depth = 1;
    for (;;) {
        const int c = stream_.GetChar();
        if (c < 0) {
            endedInsideComment_ = std::ferror(input_) == 0;
            return false;
        }
        pending_.push_back(static_cast<char>(c));
        if (c == '(')
            ++depth;
        else if (c == ')' && --depth == 0)
            return !cancel_(cancelContext_);
        if (cancel_(cancelContext_))
            return false;
    }
}

bool CAnnotatedCopy::WriteProgressLine()
{
    // The offset is where the block will end, counting this line itself: at position 42 with 100
    // pending bytes and a 49-byte line it is 191.
    const std::string line = FormatProgressLine(Elapsed(), pending_.size() + outputPosition_ + kProgressLineLength);
    if (!Write(line.data(), line.size()) || !Write(pending_.data(), pending_.size()))
        return false;
    pending_.clear();
    return true;
}

} // namespace predict
