// Fuzz target: arbitrary bytes as a link file, read by the reader's section, item and plural
// walk and by every parameter record. Reading may fail or report a bad area index; it must never
// crash, hang or read out of bounds.
#include "core/engine/InvLinkFile.h"
#include "core/linkfile/TAVCalc4AxisScanCPInfo.h"
#include "core/linkfile/TAVCalcFinishCLCPInfo.h"
#include "core/linkfile/TAVCalcFixedCycleCLCPInfo.h"
#include "core/linkfile/TAVZLScRoughingCPInfo.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

const std::string& scratchFile()
{
    static const std::string path = (std::filesystem::temp_directory_path() /
                                     ("carvona-linkfile-fuzz-" + std::to_string(std::random_device{}()) + ".ylk"))
                                        .string();
    return path;
}

void walk(const std::string& path)
{
    InvLinkFile reader(path.c_str());
    if (!reader.Open())
        return;
    std::vector<std::string> tokens;
    while (reader.ReadNextSection("HEADER SECTION", tokens) == 0) {
        const std::string word = tokens.front();
        for (;;) {
            tokens.clear();
            unsigned char plural = 0;
            if (reader.ReadNextItem(word.c_str(), plural, tokens) != 0)
                break;
            if (plural) {
                tokens.clear();
                while (reader.ReadNextPluralData(tokens) == 0)
                    tokens.clear();
            }
        }
        tokens.clear();
    }
}

template <typename Record> void readRecord(const std::string& path)
{
    Record record(path.c_str());
    try {
        // A fuzzed file may be refused or read; only crashes, leaks and undefined behaviour count.
        static_cast<void>(record.ReadYLK());
    } catch (const std::out_of_range&) {
        // An area index or count the file cannot back: the documented failure.
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string& path = scratchFile();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    walk(path);
    TAVCuttingProjectInfo modeOnly(path.c_str());
    // Refused or read, both are right for a fuzzed file; the run looks for crashes only.
    static_cast<void>(modeOnly.ReadCuttingMode());
    readRecord<TAVZLScRoughingCPInfo>(path);
    readRecord<TAVCalc4AxisScanCPInfo>(path);
    readRecord<TAVCalcFinishCLCPInfo>(path);
    readRecord<TAVCalcFixedCycleCLCPInfo>(path);
    std::remove(path.c_str());
    return 0;
}
