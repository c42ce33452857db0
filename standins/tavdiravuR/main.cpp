// tavdiravuR <CL file> <input ys4> <output ys4>: cuts one rotary stock shell along a rotary
// CL path, telling the program that started it how far it is through the progress channel.
// Exit code 0 on success, 1 on a bad command line or unreadable input, 2 when the result cannot
// be written, 3 when it was ended from outside.
#include "RotaryCutter.h"

#include "core/TAVCAMCommon.h"
#include "core/sim/Op5Sol4.h"
#include "math/TPMCLPath.h"
#include "platform/RegularFile.h"
#include "platform/SameFile.h"
#include "platform/TerminationHandler.h"

#include <cstdio>
#include <string>

namespace {

constexpr int kExitDone = 0;
constexpr int kExitBadInput = 1;
constexpr int kExitNotWritten = 2;

// Only regular files are read: a FIFO would hold the cut for ever, a device never end, a folder
// read as nothing. The result is never written over an input nor in place of a device or FIFO.
int refusedFiles(const char* clFile, const char* inputSolid, const char* outputSolid)
{
    const std::pair<const char*, const char*> inputs[] = {{"the CL file", clFile}, {"the solid", inputSolid}};
    for (const auto& [what, path] : inputs) {
        if (const std::string fault = platform::inputFileFault(path); !fault.empty()) {
            std::fprintf(stderr, "tavdiravuR: %s\n", platform::fileFaultMessage(what, path, fault).c_str());
            return kExitBadInput;
        }
    }
    if (const std::string fault = platform::outputFileFault(outputSolid); !fault.empty()) {
        std::fprintf(stderr, "tavdiravuR: %s\n", platform::fileFaultMessage("the result", outputSolid, fault).c_str());
        return kExitNotWritten;
    }
    for (const auto& [what, path] : inputs) {
        if (platform::isSameFile(outputSolid, path)) {
            std::fprintf(stderr, "tavdiravuR: the result \"%s\" would be written over %s \"%s\"\n", outputSolid, what,
                         path);
            return kExitNotWritten;
        }
    }
    return kExitDone;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: tavdiravuR <CL file> <input ys4> <output ys4>\n");
        return kExitBadInput;
    }
    if (const int refused = refusedFiles(argv[1], argv[2], argv[3]); refused != kExitDone)
        return refused;
    TPMCLPath path;
    if (!path.ReadYCLFormat(argv[1])) {
        std::fprintf(stderr, "tavdiravuR: cannot read the CL file %s\n", argv[1]);
        return kExitBadInput;
    }
    Op5Sol4 solid;
    if (!solid.ReadSolidFile(argv[2])) {
        std::fprintf(stderr, "tavdiravuR: cannot read the solid %s\n", argv[2]);
        return kExitBadInput;
    }
    // Ended from outside (a cancelled simulation), the progress channel goes with the run.
    constexpr int kExitEnded = 3;
    platform::installTerminationThread(TAVCAMCommon::ReleaseCommonShareMem, kExitEnded);
    platform::failWritesPastFileSizeLimit();
    // Without the channel the stock is still cut.
    const bool channel = TAVCAMCommon::CreateCommonShareMem();
    const long long changed = cutRotarySolid(solid, path, [channel](int done, int total) {
        if (channel)
            (void)TAVCAMCommon::WriteProgressRatio(0.0, total, done);
    });
    TAVCAMCommon::CloseCommonShareMem();
    if (!solid.WriteSolidFile(argv[3])) {
        std::fprintf(stderr, "tavdiravuR: cannot write %s\n", argv[3]);
        return kExitNotWritten;
    }
    std::printf("tavdiravuR: %lld cells cut\nCalc End\n", changed);
    return kExitDone;
}
