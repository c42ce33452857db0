// tavdiravuR <CL file> <input ys4> <output ys4>: cuts one rotary stock shell along a rotary
// CL path, telling the program that started it how far it is through the progress channel.
// Exit code 0 on success, 1 on a bad command line or unreadable input, 2 when the result cannot
// be written, 3 when it was ended from outside.
#include "RotaryCutter.h"

#include "core/TAVCAMCommon.h"
#include "core/sim/Op5Sol4.h"
#include "math/TPMCLPath.h"
#include "platform/TerminationHandler.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: tavdiravuR <CL file> <input ys4> <output ys4>\n");
        return 1;
    }
    TPMCLPath path;
    if (!path.ReadYCLFormat(argv[1])) {
        std::fprintf(stderr, "tavdiravuR: cannot read the CL file %s\n", argv[1]);
        return 1;
    }
    Op5Sol4 solid;
    if (!solid.ReadSolidFile(argv[2])) {
        std::fprintf(stderr, "tavdiravuR: cannot read the solid %s\n", argv[2]);
        return 1;
    }
    // Ended from outside (a cancelled simulation), the progress channel goes with the run.
    constexpr int kExitEnded = 3;
    platform::installTerminationThread(TAVCAMCommon::ReleaseCommonShareMem, kExitEnded);
    // Without the channel the stock is still cut.
    const bool channel = TAVCAMCommon::CreateCommonShareMem();
    const int changed = cutRotarySolid(solid, path, [channel](int done, int total) {
        if (channel)
            (void)TAVCAMCommon::WriteProgressRatio(0.0, total, done);
    });
    TAVCAMCommon::CloseCommonShareMem();
    if (!solid.WriteSolidFile(argv[3])) {
        std::fprintf(stderr, "tavdiravuR: cannot write %s\n", argv[3]);
        return 2;
    }
    std::printf("tavdiravuR: %d cells cut\nCalc End\n", changed);
    return 0;
}
