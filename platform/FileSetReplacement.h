// Replacing several files as one: a run whose outputs belong together (a CL file and the solid it
// cut) writes each beside its name and renames them into place under a journal, so that a run
// killed between two renames has its set completed by the next writer of the same names. The
// names then hold the earlier set or the new one, never one of each.
#pragma once

#include "platform/ReplaceFile.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

/// The files of one set, each a FileReplacement of its own, and the journal that puts them in
/// place together.
class FileSetReplacement {
public:
    FileSetReplacement() = default;
    FileSetReplacement(const FileSetReplacement&) = delete;
    FileSetReplacement& operator=(const FileSetReplacement&) = delete;

    /// Completes the sets that a writer now gone began to put in place beside any of `targets`:
    /// a journal written whole names every file of its set, and each that was not yet renamed
    /// is renamed over its name now. A journal cut short (the writer was killed while it wrote
    /// it, before any rename) is removed and its files are left to the sweep of the temporaries.
    /// Call it before the first add() for the same names.
    static void completeInterruptedSets(const std::vector<std::filesystem::path>& targets);

    /// Adds `target` to the set: the name to write it under until commit (created, empty, under
    /// "<target><suffix>.<pid>.<n>"); a writer may replace that name with a file of its own.
    /// The same target added again gives the same name. Empty, with `error` saying why, when
    /// the target is no regular file's name or the file cannot be made.
    [[nodiscard]] std::filesystem::path add(const std::filesystem::path& target, std::string_view suffix,
                                            std::string& error);

    /// Renames every file of the set over its target, under a journal beside the first. False,
    /// with `error` naming the first that failed, when the journal cannot be written (nothing
    /// is renamed) or a rename fails; the files not put in place are removed.
    [[nodiscard]] bool commit(std::string& error);

    /// The targets added, in their order.
    [[nodiscard]] std::vector<std::filesystem::path> targets() const;

private:
    struct Member {
        std::filesystem::path target;
        std::unique_ptr<FileReplacement> file;
    };
    std::vector<Member> members_;
};

} // namespace platform
