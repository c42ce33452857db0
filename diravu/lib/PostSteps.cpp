#include "diravu/lib/PostSteps.h"

#include "diravu/lib/Messages.h"
#include "diravu/lib/ParameterStore.h"
#include "platform/Process.h"
#include "platform/Registry.h"

#include <cstdio>
#include <random>

namespace tavdiravu {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kAuxiliaryKey = "SOFTWARE\\pellmark inc.\\TOOLS\\cmmain";

std::string fixed6(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

// A program name from a parameter runs only as a bare name inside the auxiliary folder.
bool isBareProgramName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    for (const char c : name) {
        if (c == '/' || c == '\\' || c == '"' || c == '\'' || static_cast<unsigned char>(c) < 0x20)
            return false;
    }
    return true;
}

fs::path makePrivateFolder()
{
    std::random_device seed;
    std::mt19937_64 random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        fs::path candidate = fs::temp_directory_path() / ("opt" + std::to_string(random() % 1000000000));
        std::error_code error;
        // create_directory fails on an existing name, so the folder is ours alone.
        if (fs::create_directory(candidate, error)) {
            fs::permissions(candidate, fs::perms::owner_all, fs::perm_options::replace, error);
            return candidate;
        }
    }
    return {};
}

} // namespace

PostSteps::PostSteps(ParameterStore& parameters, platform::Registry& registry) :
    parameters_(parameters), registry_(registry)
{
}

PostSteps::~PostSteps()
{
    if (!folder_.empty()) {
        std::error_code error;
        fs::remove_all(folder_, error);
    }
}

fs::path PostSteps::auxiliaryFolder() const
{
    std::string folder;
    if (registry_.getString(platform::Hive::LocalMachine, kAuxiliaryKey, "exec", folder) !=
        platform::RegistryStatus::Ok)
        return {};
    return folder;
}

fs::path PostSteps::temporary(const char* extension)
{
    if (folder_.empty())
        folder_ = makePrivateFolder();
    return folder_ / ("opt" + std::to_string(++temporaryCount_) + extension);
}

bool PostSteps::resolveProgram(const char* nameKey, const char* defaultName, fs::path& program)
{
    std::string name = defaultName;
    if (parameters_.given(nameKey))
        name = parameters_.text(nameKey);
    if (!isBareProgramName(name))
        return false;
    const fs::path folder = auxiliaryFolder();
    program = folder.empty() ? fs::path(name) : folder / name;
    return true;
}

std::string PostSteps::source() const
{
    const ParameterStore& p = parameters_;
    const bool fromOutput = p.integer("MODE") != 0 || p.integer("REDU-MODE") != 0 || p.integer("SLOW-MOD") != 0;
    return fromOutput ? p.text("OUTPUT-CL") : p.text("INPUT-CL");
}

int PostSteps::execute(const AuxiliaryCall& call)
{
    platform::Process child;
    if (!child.start(call.program, call.arguments))
        return -1;
    while (child.wait(1000) == platform::Process::WaitResult::Timeout) { }
    return child.exitCode();
}

void PostSteps::takeOver(const fs::path& result)
{
    const fs::path output = parameters_.text("OUTPUT-CL");
    std::error_code error;
    fs::remove(output, error);
    fs::rename(result, output, error);
    if (error) { // another file system: copy instead
        fs::copy_file(result, output, fs::copy_options::overwrite_existing, error);
        fs::remove(result, error);
    }
}

int PostSteps::run()
{
    const ParameterStore& p = parameters_;
    if (p.integer("REDU-MODE") != 0) {
        if (const int code = runRurezi())
            return code;
    }
    if (p.integer("SLOW-MOD") % 16 != 0) {
        if (const int code = runSlow())
            return code;
    }
    if (p.integer("CLARC-MODE") != 0) {
        if (const int code = runPathfit())
            return code;
    }
    return 0;
}

int PostSteps::runRurezi()
{
    ParameterStore& p = parameters_;
    AuxiliaryCall call;
    if (!resolveProgram("REDU-NAME", "Rurezi", call.program))
        return kRunAuxiliaryFailed;
    call.arguments = {source(), p.text("OUTPUT-CL")};
    static constexpr std::pair<const char*, const char*> kOptions[] = {
        {"-A", "REDU-ALLOW"}, {"-L", "REDU-LENG"}, {"-T", "REDU-VECT"}, {"-X", "REDU-AMIN"}, {"-Y", "REDU-AMAX"}};
    for (const auto& [option, key] : kOptions) {
        if (p.given(key))
            call.arguments.push_back(option + fixed6(p.real(key)));
    }
    if (p.integer("INCH-MODE") != 0)
        call.arguments.push_back("-I1");
    const int code = execute(call);
    if (code < 0)
        return kRunAuxiliaryFailed;
    if (code != 0)
        p.setInteger("REDU-MODE", 0, /*markGiven=*/false);
    return 0;
}

int PostSteps::runSlow()
{
    ParameterStore& p = parameters_;
    AuxiliaryCall call;
    if (!resolveProgram("SLOW-NAME", "slow", call.program))
        return kRunAuxiliaryFailed;
    const fs::path result = temporary(".ycl");
    call.arguments = {source(), result.string()};
    if (p.given("SLOW-ANG"))
        call.arguments.push_back("-A" + fixed6(p.real("SLOW-ANG")));
    if (p.given("SLOW-LEN"))
        call.arguments.push_back("-L" + fixed6(p.real("SLOW-LEN")));
    if (p.given("SLOW-FEED")) {
        const double feed =
            p.integer("SLOW-FMODE") == 1 ? p.real("SLOW-FEED") * p.real("CUT-FEED") / 100 : p.real("SLOW-FEED");
        call.arguments.push_back("-F" + fixed6(feed));
    }
    if (p.integer("SLOW-COLOR") > 0)
        call.arguments.push_back("-C" + std::to_string(p.integer("SLOW-COLOR")));
    const int mode = p.integer("SLOW-MOD");
    call.arguments.push_back("-G" + std::to_string(mode % 16 - 1));
    if (mode & 16)
        call.arguments.push_back("-W");
    if (mode & 32)
        call.arguments.push_back("-M1");
    if (p.integer("INCH-MODE") != 0)
        call.arguments.push_back("-I1");
    const int code = execute(call);
    if (code < 0)
        return kRunAuxiliaryFailed;
    if (code != 0)
        p.setInteger("SLOW-MOD", 0, /*markGiven=*/false);
    else
        takeOver(result);
    return 0;
}

int PostSteps::runPathfit()
{
    ParameterStore& p = parameters_;
    AuxiliaryCall call;
    const bool named = p.given("CLARC-NAME");
    if (!resolveProgram("CLARC-NAME", "pathfit", call.program))
        return kRunAuxiliaryFailed;
    fs::path listing;
    if (!named) {
        listing = temporary(".txt");
        call.arguments.push_back("OUTPUT=" + listing.string());
        if (!p.given("PATHFIT-P"))
            p.setText("PATHFIT-P", (auxiliaryFolder() / "pathfitDef.para").string());
    }
    const fs::path result = temporary(".ycl");
    call.arguments.push_back(source());
    call.arguments.push_back(result.string());
    if (p.given("PATHFIT-P")) {
        call.arguments.push_back(p.text("PATHFIT-P"));
        call.arguments.push_back(fixed6(p.real("CLARC-TOL")));
        if (p.integer("CLARC-MODE") != 1) {
            call.arguments.push_back("NURBS");
        } else if (p.given("OPT_ARC_RATE_MODE")) {
            call.arguments.push_back("ARC_OPT");
            call.arguments.push_back(fixed6(p.real("CLARC-RAD")));
            call.arguments.push_back(p.given("CLARC-CALC") ? std::to_string(p.integer("CLARC-CALC")) : "0");
            call.arguments.push_back(fixed6(p.real("OPT_ARC_SHORT_LENGTH")));
            call.arguments.push_back(std::to_string(p.integer("OPT_ARC_RATE_MODE")));
        } else {
            call.arguments.push_back("ARC");
            call.arguments.push_back(fixed6(p.real("CLARC-RAD")));
            call.arguments.push_back(p.given("CLARC-CALC") ? "1" : "0");
        }
    } else {
        call.arguments.push_back(fixed6(p.real("CLARC-TOL")));
        call.arguments.push_back(fixed6(p.real("CLARC-RAD")));
        call.arguments.push_back(p.given("CLARC-CALC") ? std::to_string(p.integer("CLARC-CALC")) : "-2");
        call.arguments.push_back(fixed6(p.real("CLARC-TOL")));
        if (p.integer("INCH-MODE") != 0)
            call.arguments.push_back("1");
    }
    const int code = execute(call);
    if (!listing.empty()) {
        std::error_code error;
        fs::remove(listing, error);
    }
    if (code < 0)
        return kRunAuxiliaryFailed;
    if (code == 0)
        takeOver(result);
    return 0;
}

} // namespace tavdiravu
