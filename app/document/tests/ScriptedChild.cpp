// A program that stands in for the calculation or the import program in the runner tests, as
// the environment scripts it:
//   CARVONA_TEST_ARGS      a file to which each start appends its arguments, one line each
//   CARVONA_TEST_PROGRESS  progress values written in turn ("3,4,12,13,50,-1")
//   CARVONA_TEST_OUTPUT    the index of the argument naming a file to write (the import's model)
//   CARVONA_TEST_WRITE     files to write before any progress, separated by '|' (what a
//                          calculation has begun); "%p" in a name stands for the process id
//   CARVONA_TEST_SLEEP_MS  how long to wait before ending
//   CARVONA_TEST_STDERR    a line to write on standard error before ending
//   CARVONA_TEST_STDERR_FILL  that many lines of filler written on standard error before it
//   CARVONA_TEST_EXIT      the exit code
// Progress goes to the channel named by TAVCAM_PROGRESS_BLOCK and TAVCAM_PROGRESS_SEMAPHORE.
#include "core/TAVCAMCommon.h"
#include "platform/ScratchFile.h"
#include "platform/SharedMemory.h"

#include <atomic>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

std::string variable(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

} // namespace

int main(int argc, char** argv)
{
    if (const std::string file = variable("CARVONA_TEST_ARGS"); !file.empty()) {
        std::ofstream out(file, std::ios::app);
        for (int i = 1; i < argc; ++i)
            out << (i > 1 ? "|" : "") << argv[i];
        out << '\n';
    }
    const std::string block = variable("TAVCAM_PROGRESS_BLOCK");
    const std::string semaphore = variable("TAVCAM_PROGRESS_SEMAPHORE");
    if (!block.empty() && !semaphore.empty())
        TAVCAMCommon::UseObjectNames(block, semaphore);
    // As the calculation does: without the runner's channel the child still runs its script.
    (void)TAVCAMCommon::CreateCommonShareMem();
    // The block as the runner sees it: each value is held until the runner has taken it (its
    // unread mark, the block's first byte, cleared), so no value is lost however busy the
    // machine is. A runner that stops reading (a cancelled run) is given up on after ten seconds.
    platform::SharedMemory view;
    const bool watched = !block.empty() && view.openExisting(block, TAVCAMCommon::kBlockBytes);
    std::stringstream begun(variable("CARVONA_TEST_WRITE"));
    for (std::string file; std::getline(begun, file, '|');) {
        if (const std::size_t at = file.find("%p"); at != std::string::npos)
            file.replace(at, 2, std::to_string(platform::currentProcessId()));
        std::ofstream(file) << "begun";
    }
    std::stringstream values(variable("CARVONA_TEST_PROGRESS"));
    for (std::string value; std::getline(values, value, ',');) {
        TAVCAMCommon::WriteProgressRatio(std::atoi(value.c_str()));
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (watched && std::atomic_ref<unsigned char>(*static_cast<unsigned char*>(view.data())).load() != 0 &&
               std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (!watched)
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
    if (const std::string index = variable("CARVONA_TEST_OUTPUT"); !index.empty() && std::atoi(index.c_str()) < argc)
        std::ofstream(argv[std::atoi(index.c_str())]) << "written";
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(variable("CARVONA_TEST_SLEEP_MS").c_str())));
    for (int i = std::atoi(variable("CARVONA_TEST_STDERR_FILL").c_str()); i > 0; --i)
        std::fputs("filler of a child that says much on its way\n", stderr);
    if (const std::string said = variable("CARVONA_TEST_STDERR"); !said.empty())
        std::fprintf(stderr, "%s\n", said.c_str());
    TAVCAMCommon::CloseCommonShareMem();
    return std::atoi(variable("CARVONA_TEST_EXIT").c_str());
}
