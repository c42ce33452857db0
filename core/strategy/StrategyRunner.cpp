// Cutting mode to strategy.
#include "core/strategy/StrategyRunner.h"

#include "core/linkfile/TAVCuttingProjectInfo.h"
#include "core/strategy/TAVCL4AxisScanCP.h"
#include "core/strategy/TAVCL4AxisScanRoughCP.h"
#include "core/strategy/TAVCLFinishCP.h"
#include "core/strategy/TAVCLFixedCycleCP.h"
#include "core/strategy/TAVCLZLScRoughCP.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>
#include <utility>

namespace {

// A run that makes no path must leave no file of its own under the YCL name: the Z-level engine
// closes its file with the abort records in place, and a file a run leaves half made would be
// taken for a path. What stood there before the run, and was not touched, stays.
class YclFileGuard {
public:
    explicit YclFileGuard(std::string name) : m_name(std::move(name)), m_before(stamp()) {}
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
template <class Strategy>
std::string yclFileName(const char* ylkFileName)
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

template <class Strategy>
StrategyRunner::Result execute(const char* ylkFileName)
{
    YclFileGuard guard(yclFileName<Strategy>(ylkFileName));
    Strategy strategy(ylkFileName);
    if (!strategy.Execute())
        return StrategyRunner::Result::NoPath;
    guard.keep();
    return StrategyRunner::Result::PathWritten;
}

} // namespace

StrategyRunner::Result StrategyRunner::run(const char* ylkFileName, TAVCuttingMode& mode)
{
    TAVCuttingProjectInfo modeReader(ylkFileName);
    if (!modeReader.ReadCuttingMode())
        return Result::LinkFileUnreadable;
    mode = modeReader.GetCuttingMode();
    switch (mode) {
    case TAV_CUTTING_FIXED_CYCLE:
        return execute<TAVCLFixedCycleCP>(ylkFileName);
    case TAV_CUTTING_4AXIS_FINISH:
        return execute<TAVCL4AxisScanCP>(ylkFileName);
    case TAV_CUTTING_4AXIS_ROUGH:
        return execute<TAVCL4AxisScanRoughCP>(ylkFileName);
    case TAV_CUTTING_ZLEVEL_ROUGH:
        return execute<TAVCLZLScRoughCP>(ylkFileName);
    case TAV_CUTTING_FINISH:
        return execute<TAVCLFinishCP>(ylkFileName);
    case TAV_CUTTING_NONE:
        return Result::ModeNotAvailable;
    }
    return Result::ModeNotAvailable;
}
