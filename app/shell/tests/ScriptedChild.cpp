// A program that stands in for the calculation or the import program in the runner tests, as
// the environment scripts it:
//   CARVONA_TEST_ARGS      a file to which each start appends its arguments, one line each
//   CARVONA_TEST_PROGRESS  progress values written in turn ("3,4,12,13,50,-1")
//   CARVONA_TEST_OUTPUT    the index of the argument naming a file to write (the import's model)
//   CARVONA_TEST_SLEEP_MS  how long to wait before ending
//   CARVONA_TEST_EXIT      the exit code
// Progress goes to the channel named by TAVCAM_PROGRESS_BLOCK and TAVCAM_PROGRESS_SEMAPHORE.
#include "core/TAVCAMCommon.h"

#include <chrono>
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
    TAVCAMCommon::CreateCommonShareMem();
    std::stringstream values(variable("CARVONA_TEST_PROGRESS"));
    for (std::string value; std::getline(values, value, ',');) {
        TAVCAMCommon::WriteProgressRatio(std::atoi(value.c_str()));
        // Long enough for the runner, which polls without pause in the tests, to read each one.
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
    if (const std::string index = variable("CARVONA_TEST_OUTPUT"); !index.empty() && std::atoi(index.c_str()) < argc)
        std::ofstream(argv[std::atoi(index.c_str())]) << "written";
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(variable("CARVONA_TEST_SLEEP_MS").c_str())));
    TAVCAMCommon::CloseCommonShareMem();
    return std::atoi(variable("CARVONA_TEST_EXIT").c_str());
}
