// A set of files replaced together: a writer killed between two of its renames has its set
// completed by the next writer, so the names never keep one file of each run.
#include "platform/FileSetReplacement.h"

#include "platform/TerminationHandler.h"

#include "TestSupport.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace platform {
namespace {

std::string contents(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> names(const std::filesystem::path& folder)
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
}

// Writes the new pair, each file through a writer of its own that replaces the set's name, and
// puts it in place; `stopAt` stops the process at that point of the commit.
int writeNewPair(const std::filesystem::path& folder, const char* stopAt)
{
    if (stopAt != nullptr)
        ::setenv("CARVONA_STOP_AT", stopAt, 1);
    FileSetReplacement set;
    std::string error;
    for (const char* name : {"o.ycl", "o.ys3"}) {
        const std::filesystem::path beside = set.add(folder / name, ".writing", error);
        const std::string text = std::string("new ") + name;
        if (beside.empty() || !replaceFile(beside, text.data(), text.size(), ".part"))
            return 1;
    }
    return set.commit(error) ? 0 : 2;
}

TEST(FileSetReplacementTest, AKillBetweenTheRenamesIsCompletedByTheNextWriter)
{
    const test::TempFolder folder;
    struct Case {
        const char* stopAt; // where the writer is killed; null: it runs to its end
        const char* clBeforeNext;
        const char* solidBeforeNext;
    };
    const Case cases[] = {
        {nullptr, "new o.ycl", "new o.ys3"},
        {"renamed o.ycl", "new o.ycl", "earlier o.ys3"},
        {"renamed o.ys3", "new o.ycl", "new o.ys3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stopAt ? c.stopAt : "no kill");
        std::ofstream(folder.path() / "o.ycl") << "earlier o.ycl";
        std::ofstream(folder.path() / "o.ys3") << "earlier o.ys3";
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(writeNewPair(folder.path(), c.stopAt));
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, WUNTRACED), child);
        if (c.stopAt != nullptr) {
            ASSERT_TRUE(WIFSTOPPED(status)) << status;
            ::kill(child, SIGKILL);
            ASSERT_EQ(::waitpid(child, &status, 0), child);
        } else {
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
        EXPECT_EQ(contents(folder.path() / "o.ycl"), c.clBeforeNext);
        EXPECT_EQ(contents(folder.path() / "o.ys3"), c.solidBeforeNext);

        // The next writer of either name finishes the set and sweeps what the kill left.
        FileSetReplacement::completeInterruptedSets({folder.path() / "o.ys3"});
        FileSetReplacement::completeInterruptedSets({folder.path() / "o.ycl", folder.path() / "o.ys3"});
        FileSetReplacement next;
        std::string error;
        ASSERT_FALSE(next.add(folder.path() / "o.ycl", ".writing", error).empty()) << error;
        ASSERT_FALSE(next.add(folder.path() / "o.ys3", ".writing", error).empty()) << error;
        EXPECT_EQ(contents(folder.path() / "o.ycl"), "new o.ycl");
        EXPECT_EQ(contents(folder.path() / "o.ys3"), "new o.ys3");
    }
    EXPECT_EQ(names(folder.path()), (std::vector<std::string>{"o.ycl", "o.ys3"}));
}

TEST(FileSetReplacementTest, AJournalCutShortRenamesNothing)
{
    // Killed while it wrote its journal, before any rename: the earlier pair stays, and what
    // the run wrote goes with the sweep.
    const test::TempFolder folder;
    std::ofstream(folder.path() / "o.ycl") << "earlier o.ycl";
    const std::string dead = std::to_string(test::goneProcessId());
    std::ofstream(folder.path() / ("o.ycl.writing." + dead + ".0")) << "new o.ycl";
    std::ofstream(folder.path() / ("o.ycl.set." + dead + ".1"))
        << "carvona file set 1\n"
        << (folder.path() / ("o.ycl.writing." + dead + ".0")).string() << "\n"
        << (folder.path() / "o.ycl").string() << "\n";
    FileSetReplacement::completeInterruptedSets({folder.path() / "o.ycl"});
    EXPECT_EQ(contents(folder.path() / "o.ycl"), "earlier o.ycl");
    FileSetReplacement next;
    std::string error;
    ASSERT_FALSE(next.add(folder.path() / "o.ycl", ".writing", error).empty()) << error;
    EXPECT_EQ(names(folder.path()).size(), 2u) << "o.ycl and the new run's own file";
}

} // namespace
} // namespace platform
