// The IGES conversion: the document and the triangle store around one pass of igesconv with our
// translators, the temporaries in the run's private folder, and the retry at half the tolerance.
#include "cadio/CIgesConverter.h"

#include "cadio/CCadConverter.h"
#include "cadio/CTriangleStore.h"
#include "cadio/CadTempFolder.h"
#include "cadio/TriangleOutput.h"
#include "cadio/iges/IgesFileTranslation.h"
#include "cadio/iges/IgesTranslators.h"
#include "iges/file/Directory.h"
#include "kernel/evalcore/PmInterrupt.h"
#include "kernel/milling/KQWorkbay.h"
#include "platform/CNumber.h"
#include "platform/ScratchFile.h"

#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <utility>

namespace {

/// The document file name of every run; saved in the private folder and deleted again.
constexpr const char* kDocumentFileName = "temp.tvm";

/// Leaves the conversion state without document, sink or open map file however an attempt ends.
struct AttemptState {
    ~AttemptState()
    {
        IgesConversion& state = igesConversion();
        if (state.mapFile) {
            std::fclose(state.mapFile);
            state.mapFile = nullptr;
        }
        state.model = nullptr;
        state.polygonSink = nullptr;
    }
};

} // namespace

CIgesConverter::CIgesConverter(std::string input, std::string output, double toleranceMm)
    : input_(std::move(input)), output_(std::move(output)), toleranceMm_(toleranceMm)
{
}

double CIgesConverter::revolutionTolerance(double toleranceMm)
{
    return igesRevolutionTolerance(toleranceMm);
}

bool CIgesConverter::run(bool retry)
{
    retry_ = retry;
    return convertStoreWithRetry([this] { return convertOnce(CTriangleStore::instance().tolerance()); }, output_,
                                 toleranceMm_, retry_);
}

bool CIgesConverter::reportRefusedNumbers()
{
    const std::map<int, std::string>& refused = Directory::refusedNumbers();
    if (refused.empty())
        return true;
    if (!numbersReported_) {
        const auto& [sequence, text] = *refused.begin();
        std::fprintf(stderr,
                     "TAVCADIO: %s: entities with a number that is no finite value are left out: %zu, the first DIR [%d] "
                     "with \"%s\"\n",
                     input_.c_str(), refused.size(), sequence, text.c_str());
        numbersReported_ = true;
    }
    if (CTriangleStore::instance().model().GetSurfaceNumber() > 0)
        return true;
    std::fprintf(stderr, "TAVCADIO: %s: no surface is left to make a model of; nothing was written\n", input_.c_str());
    return false;
}

bool CIgesConverter::convertOnce(double toleranceMm)
{
    IgesConversion& state = igesConversion();
    state.reset();
    state.toleranceMm = toleranceMm;
    state.requestedToleranceMm = toleranceMm_;
    state.revolutionTolerance = revolutionTolerance(toleranceMm);
    AttemptState cleanup;
    std::string documentPath;
    try {
        const std::string folder = CadTempFolder::path().string();
        const std::string pid = std::to_string(platform::currentProcessId());
        documentPath = folder + "/" + kDocumentFileName;
        IgesFileRun run;
        run.input = input_;
        run.logPath = folder + "/igeslog." + pid;
        run.mapPath = folder + "/gmap." + pid;
        // The maps are the user's, beside the input in the working folder.
        run.layerMapPath = "layerMap";
        run.colorMapPath = "colorMap";

        auto document = std::make_unique<KQWorkbay>();
        document->NewDocument();
        state.model = document->GetModelRoot();
        state.polygonSink = [](SpPolyg3v_list* polygons) { return CTriangleStore::instance().addPolygons(polygons); };
        if (const int code = translateIgesFile(run)) {
            std::fprintf(stderr, "TAVCADIO: %s cannot be read as IGES (error %d)\n", input_.c_str(), code);
            std::remove(documentPath.c_str());
            return false;
        }
        if (state.toleranceFloorMm > 0.0) {
            std::remove(documentPath.c_str());
            CCadConverter::reportRefusedTolerance(platform::formatC("%g", toleranceMm_), state.toleranceFloorMm,
                                                  kMinToleranceShareOfSize);
            return false;
        }
        if (!PmInterrupt::IsStop())
            document->SaveDocument(documentPath.c_str(), 0, nullptr);
        std::remove(documentPath.c_str());
        if (const std::string note = igesFacesLeftOutNote(state); !note.empty()) {
            if (!facesReported_)
                std::fprintf(stderr, "TAVCADIO: %s\n", note.c_str());
            facesReported_ = true;
            // Writing nothing would pass for a file without surfaces, and a path would be cut
            // as if the faces were not there.
            if (state.surfacesTessellated == 0) {
                std::fprintf(stderr, "TAVCADIO: no face of %s could be converted\n", input_.c_str());
                return false;
            }
        }
        if (state.dependentBrepsUnreached > 0) {
            std::fprintf(stderr,
                         "TAVCADIO: %s: no surface was made: its %d B-rep solids, shells and faces are all marked "
                         "dependent on other entities, and no independent entity reaches them; nothing was written\n",
                         input_.c_str(), state.dependentBrepsUnreached);
            return false;
        }
        return reportRefusedNumbers();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "TAVCADIO: IGES conversion of %s stopped: %s\n", input_.c_str(), error.what());
    } catch (...) {
        std::fprintf(stderr, "TAVCADIO: IGES conversion of %s stopped by an error\n", input_.c_str());
    }
    if (!documentPath.empty())
        std::remove(documentPath.c_str());
    return false;
}
