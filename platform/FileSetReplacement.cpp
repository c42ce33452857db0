// A set of files put in place together under a journal that the next writer completes.
//
// The journal is a text file beside the set's first target, "<target>.set.<pid>.<n>":
//
//   carvona file set 1
//   <temporary>            one pair of lines a file, absolute names
//   <target>
//   end
//
// It is written whole before the first rename and removed after the last, so a journal that
// ends with "end" and whose writer is gone names a set some of whose files may still wait
// beside their names, each whole.
#include "platform/FileSetReplacement.h"

#include "platform/RegularFile.h"

#include <fstream>
#include <system_error>

namespace platform {

namespace {

constexpr std::string_view kJournalSuffix = ".set";
constexpr std::string_view kJournalHeader = "carvona file set 1";
constexpr std::string_view kJournalEnd = "end";

// The pairs of a journal written whole, or none.
std::vector<std::pair<std::filesystem::path, std::filesystem::path>> readJournal(const std::filesystem::path& journal)
{
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> pairs;
    std::ifstream in(journal);
    std::string line;
    if (!std::getline(in, line) || line != kJournalHeader)
        return {};
    std::string target;
    while (std::getline(in, line)) {
        if (line == kJournalEnd)
            return pairs;
        if (!std::getline(in, target))
            break;
        pairs.emplace_back(line, target);
    }
    return {};
}

} // namespace

void FileSetReplacement::completeInterruptedSets(const std::vector<std::filesystem::path>& targets)
{
    for (const std::filesystem::path& target : targets) {
        if (target.empty())
            continue;
        for (const std::filesystem::path& journal : abandonedTemporaries(target, kJournalSuffix)) {
            for (const auto& [temporary, member] : readJournal(journal)) {
                std::error_code failed;
                // Renamed already, or never made: nothing waits.
                if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(temporary, failed)))
                    continue;
                if (outputFileFault(member).empty())
                    std::filesystem::rename(temporary, member, failed);
            }
            std::error_code ignored;
            std::filesystem::remove(journal, ignored);
        }
    }
}

std::filesystem::path FileSetReplacement::add(const std::filesystem::path& target, std::string_view suffix,
                                              std::string& error)
{
    for (const Member& member : members_) {
        if (member.target == target)
            return member.file->temporary();
    }
    auto file = std::make_unique<FileReplacement>();
    if (!file->create(target, suffix)) {
        error = file->error();
        return {};
    }
    members_.push_back(Member{target, std::move(file)});
    return members_.back().file->temporary();
}

bool FileSetReplacement::commit(std::string& error)
{
    if (members_.empty())
        return true;
    // A name that turned into something no file may replace fails the set before any rename.
    for (const Member& member : members_) {
        if (const std::string fault = outputFileFault(member.target); !fault.empty()) {
            error = fileFaultMessage("the output", member.target, fault);
            members_.clear();
            return false;
        }
    }
    FileReplacement journal;
    std::string text = std::string(kJournalHeader) + "\n";
    std::error_code failed;
    for (const Member& member : members_) {
        text += std::filesystem::absolute(member.file->temporary(), failed).string() + "\n";
        text += std::filesystem::absolute(member.target, failed).string() + "\n";
    }
    text += std::string(kJournalEnd) + "\n";
    if (failed || !journal.create(members_.front().target, kJournalSuffix) ||
        !journal.write(text.data(), text.size())) {
        error = failed ? members_.front().target.string() + ": " + failed.message() : journal.error();
        members_.clear();
        return false;
    }
    bool ok = true;
    for (Member& member : members_) {
        if (ok && !member.file->commit()) {
            error = member.file->error();
            ok = false;
        }
    }
    journal.discard();
    members_.clear();
    return ok;
}

std::vector<std::filesystem::path> FileSetReplacement::targets() const
{
    std::vector<std::filesystem::path> names;
    names.reserve(members_.size());
    for (const Member& member : members_)
        names.push_back(member.target);
    return names;
}

} // namespace platform
