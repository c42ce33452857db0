// One pass of igesconv with this program's translators.
#include "cadio/iges/IgesFileTranslation.h"

#include "cadio/iges/IgesTranslators.h"
#include "iges/base/SgGeometry.h"
#include "iges/convert/SgBezierCurve.h"
#include "iges/entities/IgTrimming.h"
#include "iges/file/Directory.h"
#include "iges/file/SgIgesFile.h"
#include "iges/file/SgResult.h"
#include "kernel/evalcore/PmInterrupt.h"

#include <cstdio>

namespace {

/// Closes the map file and removes the temporaries however the pass ends.
struct PassFiles {
    const IgesFileRun& run;
    explicit PassFiles(const IgesFileRun& r) : run(r) { }
    ~PassFiles()
    {
        IgesConversion& state = igesConversion();
        if (state.mapFile) {
            std::fclose(state.mapFile);
            state.mapFile = nullptr;
        }
        SgResult::completeTranslateAllEntity();
        if (state.removeTemporaries) {
            std::remove(run.mapPath.c_str());
            SgResult::remove();
            std::remove(run.logPath.c_str());
        }
    }
};

} // namespace

int translateIgesFile(const IgesFileRun& run)
{
    IgesConversion& state = igesConversion();
    registerIgesTranslators();
    SgHeld<SgIgesFile> file(new SgIgesFile());
    SgResult::fileoutLogMessage(run.logPath.c_str());
    state.skipInvisible = 1;
    PassFiles files(run);
    if (const int code = file->targetFile(run.input.c_str()))
        return code;
    state.removeTemporaries = 1;
    file->layerMapFile(run.layerMapPath.c_str());
    file->colorMapFile(run.colorMapPath.c_str());
    SgGeometry::tolerance = state.igesTolerance;
    IgTrimmedSurface::remove_micro_curve_length = state.minTrimCurveLength;
    SgBezierCurve::g1_continuance_angle = state.g1AngleRad;
    if (const int code = file->parse())
        return code;
    state.unitFlag = SgIges::unit_flag;
    // The reader approximates curves in the file's units: its tolerance is the same length
    // there (0.01 mm is 0.00039 inches).
    SgGeometry::tolerance = state.igesTolerance / igesUnitScale(state.unitFlag);
    state.mapFile = std::fopen(run.mapPath.c_str(), "w");
    if (state.mapFile) {
        std::fprintf(state.mapFile, "SOURCE IGES FILE : %s\n", run.input.c_str());
        std::fprintf(state.mapFile, "DIR-SEQ -> C3-ENT\n");
    }
    file->translate(0, 0);
    if (!PmInterrupt::IsStop())
        translateUntranslatedGroupMembers();
    // Some writers mark a lone face or shell dependent although nothing in the file holds it;
    // the loop passes over it, and the file would convert to nothing without saying why.
    if (state.surfacesTessellated == 0) {
        for (int i = 0; i < Directory::numberOfDirectory(); ++i) {
            const Directory* entry = Directory::getDirectoryTable(i);
            const int type = entry ? entry->entityType() : 0;
            if ((type == 186 || type == 514 || type == 510) && !entry->isNoDependent())
                ++state.dependentBrepsUnreached;
        }
    }
    return 0;
}
