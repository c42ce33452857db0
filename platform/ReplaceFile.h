// Replacing a file in one step: the new contents go to a temporary file beside the target, which
// is renamed over it only when everything was written, so a reader never meets half a file and a
// failed write leaves the previous file as it was. Each temporary file has a name of its own,
// made exclusively, so two runs that write the same target never write into one file; the name
// carries the process that writes it, so a later run removes what a killed one left.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// Creates a new, empty regular file beside `target` under "<target><suffix>.<pid>.<n>", a name
/// no other run or thread uses, exclusively (never taking over what stands there, a link
/// included), and returns its descriptor with `temporary` naming it. The temporaries of the same
/// target and suffix that a process now gone left (a run killed while it wrote) are removed
/// first. -1, with `error` saying why, when no such file can be made. With `cleanupSlot`, the
/// name is given to the forced end's removal (registerTerminationTemporary) before the file is
/// made, so a kill at any moment leaves no file behind; the slot is -1 when nothing was made.
[[nodiscard]] int createTemporaryBeside(const std::filesystem::path& target, std::string_view suffix,
                                        std::filesystem::path& temporary, std::string& error,
                                        int* cleanupSlot = nullptr);

/// The regular files beside `target` named "<target><suffix>.<pid>.<n>" (or built on such a name)
/// whose process `pid` is gone: what killed writers left.
[[nodiscard]] std::vector<std::filesystem::path> abandonedTemporaries(const std::filesystem::path& target,
                                                                      std::string_view suffix);
/// Removes the files beside `target` named "<target><suffix>.<pid>.<n>" (and anything a writer
/// built on such a name, "<target><suffix>.<pid>.<n>.part.<pid>.<n>") whose process `pid` is
/// gone. Files of live processes, this one included, and every other name stay.
void removeAbandonedTemporaries(const std::filesystem::path& target, std::string_view suffix);

/// A new file being written beside its target (createTemporaryBeside). It is removed unless it
/// is moved into place, and a forced end of the program (TerminationHandler) removes it too.
class FileReplacement {
public:
    FileReplacement() = default;
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    /// Creates the temporary file for `target`. False, with error() saying why, when the target
    /// names something other than a regular file (a device, a FIFO, a folder: see
    /// outputFileFault) or the temporary file cannot be created.
    [[nodiscard]] bool create(const std::filesystem::path& target, std::string_view suffix);
    /// Writes all `size` bytes; false on any failure (a full disk), which the commit then
    /// reports too.
    [[nodiscard]] bool write(const void* data, std::size_t size);
    /// Closes the file and renames it over the target (moveIntoPlace). False, with the
    /// temporary file removed and the target as it was, when any write, the close or the rename
    /// failed.
    [[nodiscard]] bool commit();
    /// Closes and removes the temporary file; the target stays as it was.
    void discard();

    /// The open file's descriptor, for writers that hand it to a library; -1 when none is open.
    [[nodiscard]] int descriptor() const { return fd_; }
    /// Gives the descriptor to a caller that closes it itself (a library that took it over);
    /// the file is then committed or discarded by name only.
    int releaseDescriptor();
    [[nodiscard]] const std::filesystem::path& temporary() const { return temporary_; }
    [[nodiscard]] const std::string& error() const { return error_; }

private:
    void forget();

    int fd_ = -1;
    int cleanupSlot_ = -1;
    bool failed_ = false;
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    std::string error_;
};

/// Writes `size` bytes from `data` to a temporary file beside `target` (a FileReplacement with
/// `temporarySuffix`), closes it and renames it over `target`. False when the target is not a
/// regular file's name, the temporary file cannot be created or written, or the rename fails;
/// the temporary file is then removed and `target` is left as it was.
[[nodiscard]] bool replaceFile(const std::filesystem::path& target, const void* data, std::size_t size,
                               std::string_view temporarySuffix);

/// Renames the finished, closed `temporary` over `target`: the last step of a replacement, for
/// writers that stream into the temporary file themselves. False when `target` names something
/// other than a regular file (a device, a FIFO, a folder: outputFileFault), which a rename would
/// replace for every program that uses it, when the rename fails, or when the target is the
/// run's result file and the run was asked to stop first (TerminationHandler); the temporary
/// file is then removed, `target` is left as it was and `error` (when given) says why.
[[nodiscard]] bool moveIntoPlace(const std::filesystem::path& temporary, const std::filesystem::path& target,
                                 std::string* error = nullptr);

} // namespace platform
