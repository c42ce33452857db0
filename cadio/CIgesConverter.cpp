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
#include "kernel/freeform/PmPolygonBudget.h"
#include "kernel/milling/KQWorkbay.h"
#include "platform/CNumber.h"
#include "platform/PhysicalMemory.h"
#include "platform/ScratchFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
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
        PmPolygonBudget::set(-1);
    }
};

// Surfaces the translation tessellates: the independent ones of the surface types, and every
// B-rep face (they belong to shells, which are).
int surfacesToTessellate()
{
    int count = 0;
    for (int i = 0; i < Directory::numberOfDirectory(); ++i) {
        const Directory* entry = Directory::getDirectoryTable(i);
        if (entry == nullptr)
            continue;
        switch (entry->entityType()) {
        case 510:
            ++count;
            break;
        case 114:
        case 120:
        case 128:
        case 140:
        case 143:
        case 144:
            count += entry->isNoDependent() ? 1 : 0;
            break;
        default:
            break;
        }
    }
    return count;
}

} // namespace

CIgesConverter::CIgesConverter(std::string input, std::string output, double toleranceMm) :
    input_(std::move(input)), output_(std::move(output)), toleranceMm_(toleranceMm)
{
}

std::int64_t CIgesConverter::defaultPolygonBudget()
{
    const std::uint64_t memory = platform::physicalMemoryBytes();
    const std::int64_t half = memory > 0 ? static_cast<std::int64_t>(memory / 2) : std::int64_t{1} << 32;
    // A model holds at most a 32-bit count of triangles, two to a polygon.
    return std::min<std::int64_t>(half / kBytesPerPolygon, std::numeric_limits<std::int32_t>::max() / 2);
}

double CIgesConverter::budgetOverrun() const
{
    // The polygons the attempt would have made: those made and refused so far, spread over
    // the surfaces still to come as over those done.
    const IgesConversion& state = igesConversion();
    const double made = static_cast<double>(PmPolygonBudget::taken() + PmPolygonBudget::refused());
    const double done = std::max(1, state.surfacesTessellated + 1);
    const double estimate = made * std::max(1.0, surfacesToTessellate() / done);
    // A surface's polygons fall with the tolerance as 1 / t, but its division counts go in
    // powers of two, which can leave up to four times that: eight times the share over the
    // budget leaves the result within half of it.
    const double share = estimate / static_cast<double>(std::max<std::int64_t>(1, state.polygonBudget));
    return std::max(4.0, 8.0 * share);
}

void CIgesConverter::refuseTolerance(double attemptToleranceMm)
{
    // The tolerance named must be one that converts: each candidate is tried (an attempt that
    // passes the budget stops there, so a try costs little) until one keeps within it. A count
    // that meets the kernel's finest division no longer falls with the tolerance, which the
    // tries find out too.
    constexpr int kTries = 8;
    // Division counts at the kernel's finest no longer fall with the tolerance: a try that
    // made about as many polygons as the one before goes on from a millionth of the model's
    // size, where no count is that fine.
    constexpr double kStalled = 0.5;
    constexpr double kUnstalledShareOfSize = 1e-6;
    const std::int64_t budget = igesConversion().polygonBudget;
    double madeBefore = polygonsAsked_;
    double candidate = attemptToleranceMm * overrun_;
    bool passes = false;
    probing_ = true;
    for (int attempt = 0; attempt < kTries && !PmInterrupt::IsStop(); ++attempt) {
        CTriangleStore::instance().clear();
        passes = convertOnce(candidate);
        if (passes || !igesConversion().budgetExceeded)
            break;
        const double madeNow = polygonsAsked_;
        candidate *= overrun_;
        if (madeNow > kStalled * madeBefore)
            candidate = std::max(candidate, kUnstalledShareOfSize * igesConversion().modelExtentMm);
        madeBefore = madeNow;
    }
    probing_ = false;
    CTriangleStore::instance().clear();
    // In the user's terms (the retry runs at a fraction of the tolerance), two significant
    // digits, rounded up.
    const double named = candidate * (toleranceMm_ / attemptToleranceMm);
    const double unit = std::pow(10.0, std::floor(std::log10(named)) - 1.0);
    CCadConverter::reportRefusedTolerance(platform::formatC("%g", toleranceMm_), std::ceil(named / unit) * unit,
                                          2 * budget, passes);
}

double CIgesConverter::revolutionTolerance(double toleranceMm)
{
    return igesRevolutionTolerance(toleranceMm);
}

bool CIgesConverter::run(bool retry)
{
    retry_ = retry;
    return convertStoreWithRetry([this] { return convertOnce(CTriangleStore::instance().tolerance()); }, output_,
                                 toleranceMm_, retry_, input_);
}

bool CIgesConverter::reportRefusedNumbers()
{
    const std::map<int, std::string>& refused = Directory::refusedNumbers();
    if (refused.empty())
        return true;
    if (!numbersReported_) {
        const auto& [sequence, text] = *refused.begin();
        std::fprintf(
            stderr,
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
    state.polygonBudget = polygonBudget_ >= 0 ? polygonBudget_ : defaultPolygonBudget();
    PmPolygonBudget::set(state.polygonBudget);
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
        if (state.modelBeyondTolerance) {
            std::remove(documentPath.c_str());
            if (!probing_)
                CCadConverter::reportToleranceBelowModel(platform::formatC("%g", toleranceMm_), state.modelExtentMm,
                                                         state.modelExtentMm / kMostExtentPerTolerance *
                                                             (toleranceMm_ / toleranceMm));
            return false;
        }
        if (state.budgetExceeded) {
            std::remove(documentPath.c_str());
            // Taken now: the budget is cleared when the attempt ends.
            overrun_ = budgetOverrun();
            polygonsAsked_ = static_cast<double>(PmPolygonBudget::taken() + PmPolygonBudget::refused());
            if (!probing_)
                refuseTolerance(toleranceMm);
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
