#include "diravu/lib/OptimiserRun.h"

#include "core/sim/Op5Sol3.h"
#include "diravu/lib/Messages.h"
#include "diravu/lib/RunLoop.h"
#include "platform/Registry.h"

#include <cmath>
#include <cstdio>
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

void OptimiserRun::reportInterference(int kinds, const float a[3], const float b[3], std::string_view trailer)
{
    struct Kind {
        int bit;
        int label;
        const char* stopKey;
    };
    static constexpr Kind kKinds[] = {
        {32, 10002, "SHANK-CHECK"},       {16, 10001, "G00-CHECK"},        {128, 10004, "AP-CHECK"},
        {256, 10005, "ADAPT-CHECK"},      {65536, 10006, "HOLDER-CHECK"},  {131072, 10007, "HOLDER-CHECK"},
        {262144, 10008, "HOLDER-CHECK"},  {524288, 10009, "HOLDER-CHECK"}, {2097152, 10018, "HOLDER-CHECK"},
        {64, 10003, "HOLDER-CHECK"},      {1048576, 10012, "HOLDER-CHECK"}, {16777216, 10041, "CONNECT-CHECK"},
    };
    std::string line = "WARNING : ";
    bool stop = parameters_.integer("WARN-MODE") == 1;
    bool first = true;
    for (const Kind& k : kKinds) {
        if (!(kinds & k.bit))
            continue;
        if (!first)
            line += ',';
        first = false;
        line += messageText(k.label);
        if (parameters_.integer(k.stopKey) == 2)
            stop = true;
    }
    line += ' ';
    line += messageText(kinds == 16777216 && parameters_.integer("CONNECT-CLEAR") != 0 ? 10042 : 10011);
    const double unit = parameters_.integer("INCH-MODE") == 2 ? 25.399986284 : 1.0;
    char where[200];
    const double apart = std::fabs(a[0] - b[0]) + std::fabs(a[1] - b[1]) + std::fabs(a[2] - b[2]);
    if (apart > 0.001)
        std::snprintf(where, sizeof where, " (%.3f, %.3f, %.3f) - (%.3f, %.3f, %.3f)", a[0] / unit, a[1] / unit,
                      a[2] / unit, b[0] / unit, b[1] / unit, b[2] / unit);
    else
        std::snprintf(where, sizeof where, " (%.3f, %.3f, %.3f)", a[0] / unit, a[1] / unit, a[2] / unit);
    line += where;
    if (trailer.empty()) {
        line += '\n';
        listPrint(line);
    } else {
        listPrint(line);
        listPrint(" " + std::string(trailer) + "\n");
    }
    status_ = kRunWarned;
    if (stop)
        throw RunEnd{kRunStopped};
}

void OptimiserRun::reportArc(const float s[3], const float c[3], const float e[3], double startRadius,
                             double endRadius)
{
    char text[400];
    std::snprintf(text, sizeof text,
                  "WARNING : 円弧の始終点 START(%.3f, %.3f, %.3f) CENTER(%.3f, %.3f, %.3f) END(%.3f %.3f %.3f)\n"
                  "          半径%.3lf %.3lf\n",
                  s[0], s[1], s[2], c[0], c[1], c[2], e[0], e[1], e[2], startRadius, endRadius);
    listPrint(text);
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
    linkPath_ = ylk;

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

    RunLoop loop(*this, p, *solid_, tool_, shankSafetyMm_, observer_);
    loop.run();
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
