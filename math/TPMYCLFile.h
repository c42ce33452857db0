// The YCL cutter-location file: a flat stream of little-endian records (a header carrying the
// path settings, text comments, the moves, an end block) that the calculation program writes per
// machining process and the core library reads back into the process's CL path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TPMCLPath;

/// Reader and writer of YCL files. Each call keeps its running state to itself, so several files
/// can be handled at once from different threads.
class TPMYCLFile {
public:
    /// Runs `body(begin, end)` over pieces of [0, count) that together cover it, on as many
    /// threads as the caller gives it and in any order, and returns when all have run. The
    /// library has no threads of its own: a program hands its pool down.
    using ParallelFor = std::function<void(int count, const std::function<void(int begin, int end)>& body)>;

    /// Longest data part of a variable-length record, in bytes. Longer records are malformed.
    static constexpr std::int32_t kMaxRecordData = 1016;

    /// `RecordLength` of a record whose length is its second int + 8 (240, 610, 611, 630) or
    /// its fourth int + 16 (999).
    static constexpr std::int32_t kVariableRecord = -1;
    /// `RecordLength` of a type the table does not know.
    static constexpr std::int32_t kUnknownRecord = 0;
    /// Total length in bytes (type code included) of a fixed-length record of type `code`;
    /// kVariableRecord or kUnknownRecord otherwise. Writers size their records by it, and the
    /// reader steps over an unknown type's code alone.
    [[nodiscard]] static std::int32_t RecordLength(std::int32_t code);

    /// Writes `path` to `fileName`, stamped with the local time `when` (its year, month, day,
    /// weekday, hour and minute). The file is written beside its final name and renamed into place
    /// only when every byte was written and closed, so a failure leaves any earlier file intact.
    /// False when anything fails.
    /// `closingComments` are written as comment records after the moves, before the end records
    /// (the summary lines a calculation leaves there). With `parallel`, the moves are encoded in
    /// pieces on the threads it runs them on; the bytes are the same. `encoded`, when given, is
    /// called once the last record is handed to the file, before the file is closed and put in
    /// place (whether or not every byte was written; not when the file cannot be begun): `path` is
    /// not read after it, so the caller may let go of it while the name is replaced, which can
    /// wait on the disk.
    [[nodiscard]] static bool Write(const TPMCLPath& path, const char* fileName, const std::tm& when,
                                    const std::vector<std::string>& closingComments = {},
                                    const ParallelFor& parallel = {}, const std::function<void()>& encoded = {});
    /// The bytes of the file that `Write` makes. `fileName` gives the name recorded in the file
    /// (its folders are dropped).
    [[nodiscard]] static std::vector<std::uint8_t> Encode(const TPMCLPath& path, std::string_view fileName,
                                                          const std::tm& when,
                                                          const std::vector<std::string>& closingComments = {});

    /// Replaces `path` by the contents of a YCL file, read a piece at a time. False when the file
    /// cannot be opened (the path is left as it was) or read, or when its contents do not decode
    /// (the path is left cleared).
    /// `comments`, when given, receives the text of every comment record in file order (none
    /// when the contents do not decode).
    /// With `parallel`, the file is read whole and decoded as `Decode` does with it.
    [[nodiscard]] static bool Read(TPMCLPath& path, const char* fileName, std::vector<std::string>* comments = nullptr,
                                   const ParallelFor& parallel = {});
    /// The same from bytes in memory. A file is well formed when every record is complete, no
    /// variable-length record claims a negative length or more than 1016 data bytes, every
    /// parameter record holds the data its sub-code needs, and the end record (900) is reached.
    /// With `parallel`, one pass through the records makes the elements and notes where their
    /// points lie, and the points are put in afterwards in pieces of elements on the threads it
    /// runs them on; the path is the same.
    [[nodiscard]] static bool Decode(TPMCLPath& path, const std::uint8_t* data, std::size_t size,
                                     std::vector<std::string>* comments = nullptr, const ParallelFor& parallel = {});

    /// True when the YCL file holds a cutting element (a code of class Cutting): the file is read
    /// and decoded up to that element only, so a path just written is not read back whole to
    /// learn that it cuts. False when the file cannot be read, holds no cutting element, or does
    /// not decode up to one.
    [[nodiscard]] static bool HasCuttingMove(const char* fileName);

    /// The current local time, for stamping a file.
    static std::tm LocalTimeNow();
};
