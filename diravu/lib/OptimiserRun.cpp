#include "diravu/lib/OptimiserRun.h"

#include "core/sim/Op5Sol3.h"
#include "diravu/lib/Messages.h"
#include "diravu/lib/RunLoop.h"
#include "diravu/lib/TextFormat.h"
#include "platform/ByteCursor.h"
#include "platform/FileSetReplacement.h"
#include "platform/NoFollowFile.h"
#include "platform/Registry.h"
#include "platform/RegularFile.h"
#include "platform/SameFile.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <vector>

namespace tavdiravu {
namespace {

constexpr std::string_view kToolSafetyKey = "SOFTWARE\\pellmark inc.\\TOOLS\\process";
constexpr int kRunningStatus = 3;
constexpr int kDefaultAnimationColour = 0x2154367;

// Ends the run from anywhere below run() with its code.
struct RunEnd {
    int code;
};

// Why a ys3 file that Op5Sol3 would not read cannot be read: its size against its header's counts.
std::string unreadableSolid(const std::string& path)
{
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    std::ifstream in(path, std::ios::binary);
    if (error || !in)
        return "cannot be read";
    std::vector<std::uint8_t> head(Op5SolidHeader::kBytes);
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    if (!in)
        return format("holds %ju bytes, less than its %zu-byte header", size, Op5SolidHeader::kBytes);
    platform::ByteCursor cursor(head.data(), head.size());
    Op5SolidHeader header;
    (void)header.read(cursor);
    if (header.cols < 0 || header.rows < 0)
        return format("claims %d x %d cells", header.cols, header.rows);
    const std::int64_t cellBytes = std::int64_t(header.cols) * header.rows * 9;
    if (std::uintmax_t(cellBytes) > size - Op5SolidHeader::kBytes)
        return format("claims %d x %d cells, %lld bytes, but holds %ju bytes after its header", header.cols,
                      header.rows, static_cast<long long>(cellBytes), size - Op5SolidHeader::kBytes);
    return format("has %d x %d cells, more than memory holds", header.cols, header.rows);
}

// Why a solid that was read cannot be cut: no cells, or a grid that lies at no finite place.
std::string unusableSolid(const Op5SolidHeader& h)
{
    if (h.cols == 0 || h.rows == 0)
        return format("holds no cells (%d x %d)", h.cols, h.rows);
    if (!(std::isfinite(h.pitchX) && h.pitchX > 0 && std::isfinite(h.pitchY) && h.pitchY > 0))
        return format("has a cell pitch of %g x %g mm, not a positive number", double(h.pitchX), double(h.pitchY));
    const double farX = h.originX + double(h.cols) * h.pitchX, farY = h.originY + double(h.rows) * h.pitchY;
    if (!(std::isfinite(h.originX) && std::isfinite(h.originY) && std::isfinite(float(farX)) &&
          std::isfinite(float(farY)) && std::isfinite(h.minZ) && std::isfinite(h.maxZ)))
        return format("reaches from (%g, %g, %g) to (%g, %g, %g), beyond any number it can hold", double(h.originX),
                      double(h.originY), double(h.minZ), farX, farY, double(h.maxZ));
    return {};
}

} // namespace

OptimiserRun::OptimiserRun(std::ostream& console, std::ostream& errors, platform::Registry& registry) :
    console_(console), errors_(errors), registry_(registry)
{
}

OptimiserRun::~OptimiserRun() = default;

void OptimiserRun::listPrint(std::string_view text)
{
    print(console_, text);
}

void OptimiserRun::print(std::ostream& stream, std::string_view text)
{
    stream << text;
    stream.flush();
    if (list_) {
        (void)std::fwrite(text.data(), 1, text.size(), list_.get());
        (void)std::fflush(list_.get());
    }
}

std::string OptimiserRun::messageLine(const char* kind, int code, std::string_view detail)
{
    std::string line = kind;
    line += messageText(code);
    if (!detail.empty()) {
        line += " [ ";
        line += detail;
        line += " ] ";
    }
    line += '\n';
    return line;
}

void OptimiserRun::failRun(int code, std::string_view detail)
{
    print(errors_, messageLine("ERROR : ", code, detail));
    throw RunEnd{runCodeForError(code)};
}

void OptimiserRun::reportWarning(int code, std::string_view detail)
{
    print(console_, messageLine("WARNING : ", code, detail));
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
        {32, 10002, "SHANK-CHECK"},      {16, 10001, "G00-CHECK"},         {128, 10004, "AP-CHECK"},
        {256, 10005, "ADAPT-CHECK"},     {65536, 10006, "HOLDER-CHECK"},   {131072, 10007, "HOLDER-CHECK"},
        {262144, 10008, "HOLDER-CHECK"}, {524288, 10009, "HOLDER-CHECK"},  {2097152, 10018, "HOLDER-CHECK"},
        {64, 10003, "HOLDER-CHECK"},     {1048576, 10012, "HOLDER-CHECK"}, {16777216, 10041, "CONNECT-CHECK"},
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

void OptimiserRun::reportArc(const float s[3], const float c[3], const float e[3], double startRadius, double endRadius)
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
    list_.reset();
    return code;
}

void OptimiserRun::start(const std::vector<std::string>& arguments)
{
    std::vector<std::string> a = arguments;
    a.resize(std::max<std::size_t>(a.size(), 5));
    const std::string& ylk = a[0];
    linkPath_ = ylk;
    refuseSpecialInput("the link file", ylk, 5181);

    parameters_.clear();
    const bool ylkRead = parameters_.readFile(ylk, /*plain=*/false);
    const int fromLink = parameters_.valuesStored();
    parameters_.readCcmFile(ylk);

    ParameterStore& p = parameters_;
    if (p.given("TOOL_EDGE_WIDTH") && p.real("TOOL_EDGE_WIDTH") > 1e-8 && p.given("THROUGH-H") &&
        p.real("THROUGH-H") > 1e-8 && !p.given("THROUGH-D"))
        p.setReal("THROUGH-D", p.real("DIAM") - 2 * p.real("TOOL_EDGE_WIDTH"));
    if (!ylkRead)
        failRun(5181, ylk);

    p.setFileArguments(a[1], a[2], a[3], a[4]);
    p.derive();
    // The output solid is looked at as an override too; it holds no "=" and is passed over.
    p.applyOverrides(std::span<const std::string>(a).subspan(4));
    // The inputs as the overrides leave them: INPUT-CL= and INPUT-SOLID= are read as well.
    refuseSpecialInput("the input CL file", p.text("INPUT-CL"), 5161);
    refuseSpecialInput("the input solid", p.text("INPUT-SOLID"), 5003);
    // The list file is made before anything is read, and every message goes into it from then on.
    refuseSharedFile("the list file", "OUTPUT-LIST", 311);
    openListFile();
    refuseSharedFile("the output CL file", "OUTPUT-CL", 5002);
    refuseSharedFile("the output solid", "OUTPUT-SOLID", 5153);
    // A run killed between the renames of its pair left the rest of it beside the names: it is
    // put in place now, so the names hold one run's pair whatever this run then does.
    platform::FileSetReplacement::completeInterruptedSets({p.text("OUTPUT-CL"), p.text("OUTPUT-SOLID")});

    if (const ParameterError error = p.check())
        failRun(error.code, error.path);
    // An empty or damaged link file would otherwise run with every value at 0.
    if (fromLink == 0)
        failRun(5181, ylk + ": no value of the sections TOOL, CONDITION, APPROAH or OPTIMIZE");

    if (p.integer("INCH-MODE") == 1)
        tolerances_ = RunTolerances{0.00001, 1e-10, 1000000};

    if ((p.integer("MODE") == 0 && p.integer("FEED-MODE") != 0) || p.integer("AUTO-CLEAR") != 0 ||
        p.given("CUT-ZMAX") || p.given("CUT-ZMIN"))
        p.setInteger("MODE", 1, /*markGiven=*/false);
    if (p.real("LINE-DIV") < tolerances_.workingMm)
        p.setReal("LINE-DIV", tolerances_.large, /*markGiven=*/false);

    loadSolid();
    const double cellMm = solid_->header.pitchX;
    if (!p.given("ARC-TOL") || p.real("ARC-TOL") < tolerances_.workingMm)
        p.setReal("ARC-TOL", cellMm / 5, /*markGiven=*/false);

    if (!std::ifstream(p.text("INPUT-CL"), std::ios::binary))
        failRun(5161, p.text("INPUT-CL"));
    // A CL file holds at least its header and end records: one of no bytes was cut off or never
    // written, and would pass for a path that cuts nothing.
    if (std::error_code unknown; std::filesystem::file_size(p.text("INPUT-CL"), unknown) == 0 && !unknown)
        failRun(5161, p.text("INPUT-CL") + ": the file is empty (0 bytes)");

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

void OptimiserRun::refuseSpecialInput(const char* what, const std::string& path, int message)
{
    // Only regular files are read: a FIFO would block the run before a word, a device never
    // end. A missing input is said where it is read, the outputs where they are checked.
    std::error_code missing;
    if (path.empty() || !std::filesystem::exists(path, missing))
        return;
    if (const std::string fault = platform::inputFileFault(path); !fault.empty())
        failRun(message, platform::fileFaultMessage(what, path, fault));
}

namespace {

struct RunFile {
    const char* what;
    std::string path;
};

} // namespace

std::string OptimiserRun::fileOfTheRun(const std::string& path, std::string_view except) const
{
    const ParameterStore& p = parameters_;
    const auto given = [&p](const char* key) { return p.given(key) ? p.text(key) : std::string(); };
    std::vector<RunFile> files = {
        {"the link file", linkPath_},
        {"the input CL file", given("INPUT-CL")},
        {"the input solid", given("INPUT-SOLID")},
        {"the output CL file", given("OUTPUT-CL")},
        {"the output solid", given("OUTPUT-SOLID")},
        {"the list file", given("OUTPUT-LIST")},
    };
    // The link file's companion is read where it is there.
    std::error_code missing;
    if (const std::string ccm = ParameterStore::ccmPath(linkPath_);
        !ccm.empty() && std::filesystem::exists(ccm, missing))
        files.push_back({"the link file's companion", ccm});
    for (const RunFile& file : files) {
        if (file.path.empty() || file.what == except)
            continue;
        if (platform::isSameFile(path, file.path))
            return std::string(file.what) + " \"" + file.path + "\"";
    }
    return {};
}

void OptimiserRun::refuseSharedFile(const char* what, const char* key, int message)
{
    // An output written over an input destroys it before (the list file, opened first) or
    // after it is read; two outputs under one name lose one of them.
    if (!parameters_.given(key))
        return;
    const std::string& path = parameters_.text(key);
    if (const std::string other = fileOfTheRun(path, what); !other.empty())
        failRun(message, std::string(what) + " \"" + path + "\" is " + other);
}

void OptimiserRun::openListFile()
{
    const ParameterStore& p = parameters_;
    if (!p.given("OUTPUT-LIST"))
        return;
    const std::string& path = p.text("OUTPUT-LIST");
    if (const std::string fault = platform::outputFileFault(path); !fault.empty())
        failRun(311, platform::fileFaultMessage("the list file", path, fault));
    // Made anew in place of what stood there: a link under the name is replaced, not followed.
    list_.reset(platform::createReplacingFile(path));
    if (!list_)
        failRun(311, path);
}

void OptimiserRun::loadSolid()
{
    solid_ = std::make_unique<Op5Sol3>();
    const std::string& path = parameters_.text("INPUT-SOLID");
    // A stock that cannot be read or placed is refused here, not cut as nothing and lost on writing.
    if (!solid_->ReadSolidFile(path))
        failRun(5003, path + ": " + unreadableSolid(path));
    if (const std::string fault = unusableSolid(solid_->header); !fault.empty())
        failRun(5003, path + ": " + fault);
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
    if (registry_.getString(platform::Hive::LocalMachine, kToolSafetyKey, "ToolSafety", text) ==
        platform::RegistryStatus::Ok) {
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
