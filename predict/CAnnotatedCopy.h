// Writes the annotated copy of a command file: a total-time header, then the input's bytes in
// chunks, each chunk led by a progress line with the elapsed seconds and the output offset
// behind it. Progress lines go only at statement ends (line ends and ';' outside comments)
// and only after more than 30 predicted seconds.
#pragma once

#include "predict/CPredictRecord.h"
#include "predict/CPredictStream.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace predict {

class CAnnotatedCopy {
public:
    static constexpr std::size_t kHeaderLength = 42;
    static constexpr std::size_t kProgressLineLength = 49;
    static constexpr std::uint64_t kMinimumGapSeconds = 30;
    /// The largest value a ten-column field of the header and progress lines holds.
    static constexpr std::uint64_t kLargestHeaderValue = 9'999'999'999;

    /// `cancel(context)` is asked after every byte; true ends the copy with failure.
    CAnnotatedCopy(std::FILE* input, std::FILE* output, std::vector<tagRecord> records, bool (*cancel)(void*),
                   void* cancelContext);

    /// Reads the input from its start and writes the whole copy; false on a read or write
    /// failure or a cancel.
    bool Make();
    /// Percent of the input copied so far; safe from any thread.
    int GetPercent() const { return stream_.GetPercent(); }
    /// After a failed Make: the input ended inside a comment, opened at `commentOffset()`.
    bool endedInsideComment() const { return endedInsideComment_; }
    std::uint64_t commentOffset() const { return commentOffset_; }
    /// After a failed Make: writing the output failed.
    bool writeFailed() const { return writeFailed_; }
    /// After a failed Make: the copy's length did not fit in its header.
    bool headerTooShort() const { return headerTooShort_; }
    /// The input ended before the length it had when the copy began.
    bool inputCutShort() const { return stream_.cutShort(); }
    /// Bytes of the copy written so far.
    std::uint64_t outputLength() const { return outputPosition_; }

    /// "(@QCL SET TOTALTIME=%10ld,%10ld)" (42 bytes).
    static std::string FormatHeader(std::uint64_t totalSeconds, std::uint64_t outputLength);
    /// "\r\n(@QCL SET PROGRESSTIME=%10ld,%10ld)\r\n" (49 bytes).
    static std::string FormatProgressLine(std::uint64_t elapsedSeconds, std::uint64_t outputOffset);

private:
    bool WriteAnnotatedCopy();
    bool CopyComment();
    bool WriteProgressLine();
    bool Write(const void* bytes, std::size_t length);
    std::uint64_t Elapsed() const;

    std::FILE* input_;
    std::FILE* output_;
    std::vector<tagRecord> records_;
    CPredictStream stream_;
    std::string pending_;
    std::uint64_t total_ = 0;
    std::uint64_t lastEmitted_ = 0;
    std::uint64_t outputPosition_ = 0;
    bool (*cancel_)(void*);
    void* cancelContext_;
    bool writeFailed_ = false;
    bool endedInsideComment_ = false;
    bool headerTooShort_ = false;
    std::uint64_t commentOffset_ = 0;
};

} // namespace predict
