#include "diravu/lib/OptimiserRun.h"

#include "core/sim/Op5Sol3.h"
#include "diravu/lib/Messages.h"
#include "platform/Registry.h"

#include <cstdlib>
#include <filesystem>
#include <span>

namespace tavdiravu {
namespace {

constexpr std::string_view kToolSafetyKey = "SOFTWARE\\pellmark inc.\\TOOLS\\process";
constexpr int kRunningStatus = 3;
constexpr int kDefaultAnimationColour = 0x2154367;

// Ends the run from anywhere below run() with its code.
struct RunEnd {
    int code;
};

} // namespace

OptimiserRun::OptimiserRun(std::ostream& console, platform::Registry& registry)
    : console_(console), registry_(registry)
{
}

OptimiserRun::~OptimiserRun() = default;

void OptimiserRun::listPrint(std::string_view text)
{
    console_ << text;
    console_.flush();
    if (list_.is_open()) {
        list_ << text;
        list_.flush();
    }
}

void OptimiserRun::reportMessage(int code, std::string_view detail, bool isError)
{
    std::string line = isError ? "ERROR : " : "WARNING : ";
    line += messageText(code);
    if (!detail.empty()) {
        line += " [ ";
        line += detail;
        line += " ] ";
    }
    line += '\n';
    listPrint(line);
    if (isError)
        throw RunEnd{runCodeForError(code)};
    status_ = kRunWarned;
    if (parameters_.integer("WARN-MODE") == 1)
        throw RunEnd{kRunStopped};
}

int OptimiserRun::run(const std::vector<std::string>& arguments)
{
    int code = 0;
    try {
        start(arguments);
        code = status_ == kRunningStatus ? kRunFinished : status_;
    } catch (const RunEnd& end) {
        code = end.code;
    }
    if (list_.is_open()) {
        list_.flush();
        list_.close();
    }
    return code;
}

void OptimiserRun::start(const std::vector<std::string>& arguments)
{
    std::vector<std::string> a = arguments;
    a.resize(std::max<std::size_t>(a.size(), 5));
    const std::string& ylk = a[0];

    parameters_.clear();
    const bool ylkRead = parameters_.readFile(ylk, /*plain=*/false);
    parameters_.readCcmFile(ylk);

    ParameterStore& p = parameters_;
    if (p.given("TOOL_EDGE_WIDTH") && p.real("TOOL_EDGE_WIDTH") > 1e-8 && p.given("THROUGH-H")
        && p.real("THROUGH-H") > 1e-8 && !p.given("THROUGH-D"))
        p.setReal("THROUGH-D", p.real("DIAM") - 2 * p.real("TOOL_EDGE_WIDTH"));
    if (!ylkRead)
        reportMessage(5181, ylk, /*isError=*/true);

    p.setFileArguments(a[1], a[2], a[3], a[4]);
    p.derive();
    // The output solid is looked at as an override too; it holds no "=" and is passed over.
    p.applyOverrides(std::span<const std::string>(a).subspan(4));

    if (p.given("OUTPUT-LIST")) {
        list_.open(p.text("OUTPUT-LIST"), std::ios::binary | std::ios::trunc);
        if (!list_.is_open())
            reportMessage(311, p.text("OUTPUT-LIST"), /*isError=*/true);
    }

    if (const ParameterError error = p.check())
        reportMessage(error.code, error.path, /*isError=*/true);

    if (p.integer("INCH-MODE") == 1)
        tolerances_ = RunTolerances{0.00001, 1e-10, 1000000};

    if ((p.integer("MODE") == 0 && p.integer("FEED-MODE") != 0) || p.integer("AUTO-CLEAR") != 0
        || p.given("CUT-ZMAX") || p.given("CUT-ZMIN"))
        p.setInteger("MODE", 1, /*markGiven=*/false);
    if (p.real("LINE-DIV") < tolerances_.workingMm)
        p.setReal("LINE-DIV", tolerances_.large, /*markGiven=*/false);

    loadSolid();
    const double cellMm = solid_->header.pitchX;
    if (!p.given("ARC-TOL") || p.real("ARC-TOL") < tolerances_.workingMm)
        p.setReal("ARC-TOL", cellMm / 5, /*markGiven=*/false);

    if (!std::ifstream(p.text("INPUT-CL"), std::ios::binary))
        reportMessage(5161, p.text("INPUT-CL"), /*isError=*/true);

    int colour = solid_->header.mergeCount % 3 + 5;
    if (colour < 1 || colour > 7)
        colour = 7;
    p.setInteger("COLOR", colour, /*markGiven=*/false);
    ++solid_->header.mergeCount;

    if (p.integer("FEED-MODE") % 10 == 2 && p.integer("FEED-TYPE") == 1) {
        for (int band = 0; band <= 9; ++band) {
            const std::string key = "FEED" + std::to_string(band);
            p.setReal(key, p.real("CUT-FEED") / 100 * p.real(key), /*markGiven=*/false);
        }
    }
    if (p.integer("ANIM-COLOR") == 0)
        p.setInteger("ANIM-COLOR", kDefaultAnimationColour, /*markGiven=*/false);
    if (p.integer("CUT-PLANE") != 0) {
        p.setInteger("SHANK-CHECK", 0, /*markGiven=*/false);
        p.setReal("LINE-DIV", tolerances_.large, /*markGiven=*/false);
    }

    readToolSafety();
    shankSafetyMm_ = p.real("TOOL_SAFETY") * cellMm;
    tool_.build(p, shankSafetyMm_, tolerances_.workingMm);
}

void OptimiserRun::loadSolid()
{
    solid_ = std::make_unique<Op5Sol3>();
    const std::string& path = parameters_.text("INPUT-SOLID");
    // The check has refused a missing file; one that cannot be read leaves an empty grid.
    (void)solid_->ReadSolidFile(path);
    if (parameters_.integer("ERROR-CLEAR") == 1) {
        // Interference marks of earlier runs sit above the cell class in each flag byte.
        for (std::uint8_t& flags : solid_->code)
            flags &= 0x0f;
    }
}

void OptimiserRun::readToolSafety()
{
    std::string text;
    double value = 0;
    bool read = false;
    if (registry_.getString(platform::Hive::LocalMachine, kToolSafetyKey, "ToolSafety", text)
        == platform::RegistryStatus::Ok) {
        char* end = nullptr;
        value = std::strtod(text.c_str(), &end);
        read = end != text.c_str();
    }
    if (!read) {
        parameters_.setReal("TOOL_SAFETY", 0, /*markGiven=*/false);
        return;
    }
    parameters_.setReal("TOOL_SAFETY", value < 0 ? 0 : value);
}

} // namespace tavdiravu
