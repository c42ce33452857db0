// Cutting mode to strategy.
#include "core/strategy/StrategyRunner.h"

#include "core/linkfile/TAVCuttingProjectInfo.h"
#include "core/strategy/TAVCL4AxisScanCP.h"
#include "core/strategy/TAVCL4AxisScanRoughCP.h"
#include "core/strategy/TAVCLFinishCP.h"
#include "core/strategy/TAVCLFixedCycleCP.h"
#include "core/strategy/StrategyNotes.h"
#include "core/strategy/TAVCLZLScRoughCP.h"
#include "math/TPMYCLFile.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>
#include <type_traits>
#include <utility>

namespace {

// A run that makes no path must leave no file of its own under the YCL name: the Z-level engine
// closes its file with the abort records in place, and a file a run leaves half made would be
// taken for a path. What stood there before the run, and was not touched, stays.
class YclFileGuard {
public:
    explicit YclFileGuard(std::string name) : m_name(std::move(name)), m_before(stamp()) { }
    ~YclFileGuard()
    {
        if (m_kept || m_name.empty() || stamp() == m_before)
            return;
        std::error_code ignored;
        std::filesystem::remove(m_name, ignored);
    }
    YclFileGuard(const YclFileGuard&) = delete;
    YclFileGuard& operator=(const YclFileGuard&) = delete;

    void keep() { m_kept = true; }
    /// True when the run wrote the file: it stands under the name and is not what stood there.
    [[nodiscard]] bool written() const { return !m_name.empty() && stamp().exists && stamp() != m_before; }
    [[nodiscard]] const std::string& name() const { return m_name; }

private:
    struct Stamp {
        bool exists = false;
        std::uintmax_t size = 0;
        std::filesystem::file_time_type written{};
        bool operator==(const Stamp&) const = default;
    };
    Stamp stamp() const
    {
        Stamp s;
        std::error_code error;
        if (m_name.empty() || !std::filesystem::is_regular_file(m_name, error))
            return s;
        s.exists = true;
        s.size = std::filesystem::file_size(m_name, error);
        s.written = std::filesystem::last_write_time(m_name, error);
        return s;
    }

    std::string m_name;
    Stamp m_before;
    bool m_kept = false;
};

// The YCL name the strategy will write, read by a record of its own kind; empty when the link
// file does not read (the strategy then fails before writing anything).
template <class Strategy> std::string yclFileNameOf(const char* ylkFileName)
{
    Strategy record(ylkFileName);
    try {
        return record.ReadYLK() ? record.GetYCLFileName() : std::string();
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        return {};
    }
}

// The strategy's name, as its notes begin.
template <class Strategy> const char* StrategyNameOf();
template <> const char* StrategyNameOf<TAVCLFixedCycleCP>()
{
    return "TAVCLFixedCycleCP";
}
template <> const char* StrategyNameOf<TAVCL4AxisScanCP>()
{
    return "TAVCL4AxisScanCP";
}
template <> const char* StrategyNameOf<TAVCL4AxisScanRoughCP>()
{
    return "TAVCL4AxisScanRoughCP";
}
template <> const char* StrategyNameOf<TAVCLZLScRoughCP>()
{
    return "TAVCLZLScRoughCP";
}
template <> const char* StrategyNameOf<TAVCLFinishCP>()
{
    return "TAVCLFinishCP";
}

template <class Strategy> StrategyRunner::Result execute(const char* ylkFileName)
{
    YclFileGuard guard(yclFileNameOf<Strategy>(ylkFileName));
    Strategy strategy(ylkFileName);
    if (!strategy.Execute())
        return StrategyRunner::Result::NoPath;
    // A strategy may end well and leave no path: areas beyond the part, heights that meet no
    // level, a scan that found nothing to cut. Such a run is no path made, and its file (or an
    // earlier run's, which this one did not write) must not be taken for one.
    if (!guard.written() || !StrategyRunner::holdsACut(guard.name())) {
        StrategyNotes::add(std::string(StrategyNameOf<Strategy>()) + ": the calculation made no cutting move (" +
                           (guard.written() ? "the YCL file " + guard.name() + " it wrote holds none)"
                                            : "it wrote no YCL file " + guard.name() + ")"));
        return StrategyRunner::Result::NoPath;
    }
    guard.keep();
    return StrategyRunner::Result::PathWritten;
}

// Calls `use` with a null pointer to the strategy class of `mode`; false, without a call, for a
// mode that has no strategy.
template <class Use> bool withStrategyOf(TAVCuttingMode mode, Use&& use)
{
    switch (mode) {
    case TAV_CUTTING_FIXED_CYCLE:
        use(static_cast<TAVCLFixedCycleCP*>(nullptr));
        return true;
    case TAV_CUTTING_4AXIS_FINISH:
        use(static_cast<TAVCL4AxisScanCP*>(nullptr));
        return true;
    case TAV_CUTTING_4AXIS_ROUGH:
        use(static_cast<TAVCL4AxisScanRoughCP*>(nullptr));
        return true;
    case TAV_CUTTING_ZLEVEL_ROUGH:
        use(static_cast<TAVCLZLScRoughCP*>(nullptr));
        return true;
    case TAV_CUTTING_FINISH:
        use(static_cast<TAVCLFinishCP*>(nullptr));
        return true;
    case TAV_CUTTING_NONE:
        return false;
    }
    return false;
}

} // namespace

StrategyRunner::Result StrategyRunner::run(const char* ylkFileName, TAVCuttingMode& mode)
{
    TAVCuttingProjectInfo modeReader(ylkFileName);
    if (!modeReader.ReadCuttingMode())
        return Result::LinkFileUnreadable;
    mode = modeReader.GetCuttingMode();
    Result result = Result::ModeNotAvailable;
    (void)withStrategyOf(mode,
                         [&](auto* kind) { result = execute<std::remove_pointer_t<decltype(kind)>>(ylkFileName); });
    return result;
}

std::string StrategyRunner::yclFileName(const char* ylkFileName)
{
    TAVCuttingProjectInfo modeReader(ylkFileName);
    if (!modeReader.ReadCuttingMode())
        return {};
    std::string name;
    (void)withStrategyOf(modeReader.GetCuttingMode(),
                         [&](auto* kind) { name = yclFileNameOf<std::remove_pointer_t<decltype(kind)>>(ylkFileName); });
    return name;
}

bool StrategyRunner::holdsACut(const std::string& yclFileName)
{
    // The file was just written whole: it is read only up to its first cut.
    return TPMYCLFile::HasCuttingMove(yclFileName.c_str());
}
