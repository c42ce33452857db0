#include "cadio/CCadConverter.h"

#include "cadio/CDXFReader.h"
#include "cadio/CIgesConverter.h"
#include "cadio/CRhinoConverter.h"
#include "cadio/CStlConverter.h"
#include "cadio/CadTempFolder.h"
#include "core/TAVCAMCommon.h"
#include "iges/base/IgesNotes.h"
#include "kernel/evalcore/PmInterrupt.h"
#include "kernel/numeric/KernelNotes.h"
#include "platform/CNumber.h"
#include "platform/RegularFile.h"
#include "platform/TerminationHandler.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>

namespace {

constexpr int kArgumentsWithoutTolerance = 4; // program name included
constexpr int kArgumentsWithTolerance = 5;
// After a cancel the run has this long to stop by itself before its temporary folder is removed
// and it is ended; the main program waits two seconds before it kills.
constexpr unsigned kCancelGraceSeconds = 1;

void stopKernel()
{
    PmInterrupt::Stop();
}

// Tests that run several imports side by side give each its own progress channel, as for tavcam.
void useChannelOfEnvironment()
{
    const char* block = std::getenv("TAVCAM_PROGRESS_BLOCK");
    const char* semaphore = std::getenv("TAVCAM_PROGRESS_SEMAPHORE");
    if (block && *block && semaphore && *semaphore)
        TAVCAMCommon::UseObjectNames(block, semaphore);
}

bool convertsSomething(std::int32_t type)
{
    return type >= CCadConverter::kTypeDxf && type <= CCadConverter::kTypeStl;
}

// Only regular files are read and written: a FIFO would block the run, a device such as
// /dev/zero never ends, and a device or FIFO named as the output would be replaced by a file.
std::string fileFault(const CCadConverter& record)
{
    if (!convertsSomething(record.type))
        return {};
    if (const std::string fault = platform::inputFileFault(record.input); !fault.empty())
        return platform::fileFaultMessage("the input file", record.input, fault);
    if (const std::string fault = platform::outputFileFault(record.output); !fault.empty())
        return platform::fileFaultMessage("the model file", record.output, fault);
    return {};
}

bool usesTolerance(std::int32_t type)
{
    return type == CCadConverter::kTypeRhino || type == CCadConverter::kTypeIges;
}

int runGuarded(int argc, const char* const* argv)
{
    if (argc != kArgumentsWithoutTolerance && argc != kArgumentsWithTolerance) {
        std::fprintf(stderr, "usage: TAVCADIO type input output [tolerance]\n");
        throw CCadConverter::kExitFailed;
    }
    useChannelOfEnvironment();
    if (!TAVCAMCommon::CreateCommonShareMem())
        throw CCadConverter::kExitNoProgressBlock;
    TAVCAMCommon::SetProgressMinMax(0, CCadConverter::kProgressMax);

    CCadConverter record;
    record.type = std::atoi(argv[1]); // a type that is no number reads as 0, DXF
    record.output = argv[3];
    record.input = argv[2];
    if (argc == kArgumentsWithTolerance) {
        double tolerance = 0.0;
        const bool parsed = platform::parseDouble(argv[4], tolerance);
        // Only the tessellating converters use it; there it must be a positive number.
        if (usesTolerance(record.type) && (!parsed || !std::isfinite(tolerance) || tolerance <= 0.0)) {
            CCadConverter::reportRefusedTolerance(argv[4]);
            return CCadConverter::kExitFailed;
        }
        if (usesTolerance(record.type) && tolerance < CCadConverter::kFinestToleranceMm) {
            CCadConverter::reportTooFineTolerance(argv[4]);
            return CCadConverter::kExitFailed;
        }
        if (parsed)
            record.toleranceMm = tolerance;
    }

    if (const std::string fault = fileFault(record); !fault.empty()) {
        std::fprintf(stderr, "TAVCADIO: %s\n", fault.c_str());
        return CCadConverter::kExitFailed;
    }

    // The model is the run's result: a cancel before it is put in place leaves the old file (a
    // forced end also takes the temporary file it was being written to); one that comes after
    // is too late, and the run ends as done.
    platform::setTerminationResultFile(record.output);
    const bool converted = record.convert();
    CadTempFolder::remove();
    if (PmInterrupt::IsStop() && !platform::terminationResultCommitted()) {
        std::fprintf(stderr, "TAVCADIO: cancelled\n");
        return CCadConverter::kExitFailed;
    }
    if (!converted)
        return CCadConverter::kExitFailed;
    if (!TAVCAMCommon::CloseCommonShareMem())
        throw CCadConverter::kExitProgressNotClosed;
    return CCadConverter::kExitDone;
}

} // namespace

bool CCadConverter::convert() const
{
    switch (type) {
    case kTypeDxf: {
        CDXFReader reader;
        CDXFReader::setCurrent(&reader); // block references find their blocks through it
        return reader.run(input, output) == CDXFReader::kDone;
    }
    case kTypeRhino: {
        CRhinoConverter converter(input, output, toleranceMm);
        return converter.run(/*retry=*/true);
    }
    case kTypeIges: {
        CIgesConverter converter(input, output, toleranceMm);
        return converter.run(/*retry=*/true);
    }
    case kTypeStl: {
        CStlConverter converter(input, output);
        return converter.run();
    }
    default:
        std::printf("TAVCADIO: file type %d is none of 0 to 3; nothing was converted\n", type);
        return true;
    }
}

void CCadConverter::reportRefusedTolerance(const std::string& text, double leastMm, std::int64_t mostTriangles,
                                           bool leastPasses)
{
    if (leastMm > 0.0)
        std::fprintf(stderr,
                     "TAVCADIO: the tolerance \"%s\" asks for more than the %lld triangles this machine's memory "
                     "lets an import make; %s %g%s\n",
                     text.c_str(), static_cast<long long>(mostTriangles), leastPasses ? "a tolerance of" : "so does",
                     leastMm, leastPasses ? " or more keeps within them" : "");
    else
        std::fprintf(stderr, "TAVCADIO: the tolerance \"%s\" is not a positive number\n", text.c_str());
}

void CCadConverter::reportTooFineTolerance(const std::string& text)
{
    std::fprintf(stderr,
                 "TAVCADIO: the tolerance \"%s\" is finer than any machine cuts or the geometry kernel tells points "
                 "apart by; a tolerance of %g or more is taken\n",
                 text.c_str(), kFinestToleranceMm);
}

void CCadConverter::reportToleranceBelowModel(const std::string& text, double extentMm, double leastMm)
{
    std::fprintf(stderr,
                 "TAVCADIO: the tolerance \"%s\" is finer than a billionth of the model, which reaches %g mm, far "
                 "beyond what a calculation or the view takes; a tolerance of %g or more is taken\n",
                 text.c_str(), extentMm, leastMm);
}

int CCadConverter::run(int argc, const char* const* argv)
{
    // What the geometry libraries note goes to standard error as it comes, among the program's
    // own words.
    const auto toStandardError = [](const std::string& note) { std::fprintf(stderr, "%s\n", note.c_str()); };
    kernelNotes().setSink(toStandardError);
    igesNotes().setSink(toStandardError);
    // The cancel flag lives in the kernel; touching it first makes it before any signal can come.
    PmInterrupt::Reset();
    platform::installTerminationHandler(stopKernel, kCancelGraceSeconds, kExitFailed);
    // A file-size limit fails the model's write as a full disk does.
    platform::failWritesPastFileSizeLimit();
    int code = kExitOtherError;
    try {
        code = runGuarded(argc, argv);
    } catch (int thrown) {
        code = thrown;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "TAVCADIO: out of memory\n");
        code = kExitOutOfMemory;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "TAVCADIO: %s\n", error.what());
        code = kExitOtherError;
    } catch (...) {
        std::fprintf(stderr, "TAVCADIO: stopped by an error of no known kind\n");
        code = kExitOtherError;
    }
    CadTempFolder::remove();
    return code;
}
