// TAVCADIO: the CAD import program as the main program starts it:
//
//   TAVCADIO <type> "<input>" "<output model file>" <tolerance>
//
// Type 3 (STL) is converted through TAVCore's triangle model, with progress on the shared
// channel (named by TAVCAM_PROGRESS_BLOCK and TAVCAM_PROGRESS_SEMAPHORE when both are set, as
// for tavcam); the other types (DXF 0, 3DM 1, IGES 2) and anything unreadable end with exit code 1
// and no output, which the main program reports as data it cannot open.
#include "core/TAVCAMCommon.h"
#include "core/model/TAVTriModel.h"
#include "platform/CNumber.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

namespace {

constexpr int kExitDone = 0;
constexpr int kExitNotConverted = 1;
constexpr int kExitOutOfMemory = 2;
constexpr int kTypeStl = 3;

std::string unquoted(std::string text)
{
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    return text;
}

int convert(int type, const std::string& input, const std::string& output)
{
    if (type != kTypeStl) {
        std::fprintf(stderr, "TAVCADIO: import type %d is not available in this build\n", type);
        return kExitNotConverted;
    }
    TAVCAMCommon::WriteProgressRatio(10);
    TAVTriModel model;
    if (!model.ReadSTLModel(input.c_str()) || model.IsEmpty()) {
        std::fprintf(stderr, "TAVCADIO: %s is not a readable STL file\n", input.c_str());
        return kExitNotConverted;
    }
    TAVCAMCommon::WriteProgressRatio(60);
    if (!model.WriteModel(output.c_str())) {
        std::fprintf(stderr, "TAVCADIO: cannot write %s\n", output.c_str());
        return kExitNotConverted;
    }
    TAVCAMCommon::WriteProgressRatio(100);
    return kExitDone;
}

} // namespace

int main(int argc, char** argv)
{
    std::int32_t type = -1;
    double tolerance = 0.0;
    if (argc != 5 || !platform::parseInt(unquoted(argv[1]), type) || !platform::parseDouble(unquoted(argv[4]), tolerance)) {
        std::fprintf(stderr, "usage: TAVCADIO <type> \"<input>\" \"<output>\" <tolerance>\n");
        return kExitNotConverted;
    }
    // Tests running side by side name a channel of their own, as they do for tavcam.
    const char* block = std::getenv("TAVCAM_PROGRESS_BLOCK");
    const char* semaphore = std::getenv("TAVCAM_PROGRESS_SEMAPHORE");
    if (block && *block && semaphore && *semaphore)
        TAVCAMCommon::UseObjectNames(block, semaphore);
    TAVCAMCommon::CreateCommonShareMem();
    int code = kExitNotConverted;
    try {
        code = convert(type, unquoted(argv[2]), unquoted(argv[3]));
    } catch (const std::bad_alloc&) {
        code = kExitOutOfMemory;
    }
    TAVCAMCommon::CloseCommonShareMem();
    return code;
}
