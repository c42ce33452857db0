/*
 * Turns a folder of profile files into a sorted list and derives whole-step limits from a profile.
 * load() collects the .mcn paths, has read() fill one profile from each, sorts profiles and paths
 * together and then needs find() to succeed for the required id. Values a file lacks keep their
 * defaults and do not stop the load. profileLimits() and clampToArea() keep no state and work only
 * on what the caller passes.
 */
#include "panel/CMachineProfile.h"

#include "platform/CNumber.h"
#include "platform/IniFile.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {

constexpr const char* kSection = "MachineProfile";

/// A double as an int with the C conversion's truncation, saturated instead of undefined where
/// the value does not fit.
int truncatedInt(double value)
{
    if (std::isnan(value))
        return 0;
    // The range tests must come before the cast, which is undefined for a double that no int can
    // hold. An infinite value, such as 1 / 0 from a zero resolution, ends here as INT_MAX.
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

/// atoi in the C locale, saturated.
int leadingInt(const std::string& text)
{
    std::int64_t value = 0;
    std::size_t used = 0;
    if (!platform::parseInt64Prefix(text, value, used))
        return 0;
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

/// True when `text` begins with a whole number (after blanks and a sign) that no int holds.
bool beyondIntRange(const std::string& text)
{
    std::size_t at = text.find_first_not_of(" \t");
    if (at != std::string::npos && (text[at] == '+' || text[at] == '-'))
        ++at;
    // Text without a leading digit is not a range fault, so "abc" returns false here. Once a digit
    // is known to be there, a failed parse below can be counted as a number too large to read.
    if (at == std::string::npos || at >= text.size() || !std::isdigit(static_cast<unsigned char>(text[at])))
        return false;
    std::int64_t value = 0;
    std::size_t used = 0;
    return !platform::parseInt64Prefix(text, value, used) || value < INT_MIN || value > INT_MAX;
}

bool hasMcnExtension(const std::filesystem::path& path)
{
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".mcn";
}

} // namespace

// Each value is stored as soon as it is read, so a text that breaks off keeps what came before:
// "5,6" sets x and y and leaves z alone, and an empty text changes nothing.
void scanTriple(const std::string& text, Triple& triple)
{
    double* targets[3] = {&triple.x, &triple.y, &triple.z};
    std::string_view rest = text;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            if (rest.empty() || rest.front() != ',')
                return;
            rest.remove_prefix(1);
        }
        double value = 0.0;
        std::size_t used = 0;
        if (!platform::parseDoublePrefix(rest, value, used))
            return;
        *targets[i] = value;
        rest.remove_prefix(used);
    }
}

bool CMachineProfile::read(const std::filesystem::path& path)
{
    std::string text;
    if (platform::readIniValue(path, kSection, "eID", text)) {
        // The id is set even when it is out of range; idFault then carries the explanation that
        // load() puts into its message.
        id = leadingInt(text);
        if (beyondIntRange(text))
            idFault = "its eID \"" + text + "\" is beyond the range of an id";
    }
    if (platform::readIniValue(path, kSection, "szName", text)) {
        if (text.size() > kMaxNameBytes)
            text.resize(kMaxNameBytes);
        name = text;
    }
    const std::pair<const char*, Triple*> triples[] = {
        {"vAreaMin", &areaMinMm}, {"vAreaMax", &areaMaxMm}, {"vReso", &resolutionMm},
        {"vMinSpeed", &minSpeed}, {"vMaxSpeed", &maxSpeed},
    };
    for (const auto& [key, triple] : triples) {
        if (platform::readIniValue(path, kSection, key, text))
            scanTriple(text, *triple);
    }
    return true;
}

bool CProfileList::load(int requiredId, const std::filesystem::path& folder)
{
    profiles_.clear();
    files_.clear();
    problem_.clear();
    std::error_code failed;
    std::vector<std::filesystem::path> files;
    // The error_code forms report a folder that cannot be read through `failed` instead of
    // throwing. An error in the middle of the scan also ends the loop, and the check after it
    // rejects the partial list.
    for (std::filesystem::directory_iterator it(folder, failed), end; !failed && it != end; it.increment(failed)) {
        // A separate error code keeps one entry whose type cannot be read from ending the whole
        // scan; that entry is just skipped.
        std::error_code notRegular;
        if (hasMcnExtension(it->path()) && it->is_regular_file(notRegular))
            files.push_back(it->path());
    }
    if (failed) {
        problem_ = "\"" + folder.string() + "\": " + failed.message();
        return false;
    }
    for (const std::filesystem::path& file : files) {
        auto profile = std::make_unique<CMachineProfile>();
        (void)profile->read(file);
        profiles_.push_back(std::move(profile));
    }
    // The folder's order is the file system's; sorting by name as well makes the list and the
    // profile found for a shared id the same on every machine.
    std::vector<std::size_t> order(profiles_.size());
    // Indices are sorted rather than the profiles, so that the same order can then be applied to
    // both profiles_ and files_, which must stay parallel.
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
        const CMachineProfile& pa = *profiles_[a];
        const CMachineProfile& pb = *profiles_[b];
        return pa.id != pb.id ? pa.id < pb.id : pa.name < pb.name;
    });
    std::vector<std::unique_ptr<CMachineProfile>> sorted;
    for (const std::size_t i : order) {
        sorted.push_back(std::move(profiles_[i]));
        files_.push_back(files[i]);
    }
    profiles_ = std::move(sorted);
    // From here on the sorted list is kept even when the required id is missing, and the message
    // below is built from it.
    if (find(requiredId) != nullptr)
        return true;

    if (profiles_.empty()) {
        problem_ = "\"" + folder.string() + "\" holds no machine profile (a .mcn file)";
        return false;
    }
    problem_ =
        "none of the machine profiles in \"" + folder.string() + "\" has the id " + std::to_string(requiredId) + ":";
    for (std::size_t i = 0; i < profiles_.size(); ++i) {
        const CMachineProfile& profile = *profiles_[i];
        problem_ += (i == 0 ? " \"" : ", \"") + files_[i].filename().string() + "\" ";
        problem_ += profile.idFault.empty() ? "has " + std::to_string(profile.id) : profile.idFault;
    }
    return false;
}

// The list is searched in its sorted order, so among profiles sharing an id the one whose name
// sorts first is returned. The pointer belongs to the list and is invalid after the next load().
const CMachineProfile* CProfileList::find(int id) const
{
    for (const auto& profile : profiles_) {
        if (profile->id == id)
            return profile.get();
    }
    return nullptr;
}

ProfileLimits profileLimits(const CMachineProfile& profile)
{
    ProfileLimits limits;
    const Triple* resolutions = &profile.resolutionMm;
    const double resolution[3] = {resolutions->x, resolutions->y, resolutions->z};
    const double minimum[3] = {profile.areaMinMm.x, profile.areaMinMm.y, profile.areaMinMm.z};
    const double maximum[3] = {profile.areaMaxMm.x, profile.areaMaxMm.y, profile.areaMaxMm.z};
    for (int axis = 0; axis < 3; ++axis) {
        // With the default resolution of 0.025 this gives 40 steps per mm, and the default area
        // minimum of -60.5 mm becomes -2420 steps.
        limits.stepsPerMm[axis] = std::max(1, truncatedInt(1.0 / resolution[axis]));
        limits.areaMin[axis] = truncatedInt(limits.stepsPerMm[axis] * minimum[axis]);
        // Printing rounds to six decimals before the fraction is dropped, so a product that falls
        // just short, such as 8127.9999999, still gives 8128 and not 8127.
        limits.areaMax[axis] = leadingInt(platform::formatC("%f", limits.stepsPerMm[axis] * maximum[axis]));
    }
    return limits;
}

// The wide parameter lets a caller add two ints without overflow before clamping. After both tests
// the value lies between two ints, so the cast loses nothing.
int clampToArea(long long value, int minimum, int maximum)
{
    if (value <= minimum)
        return minimum;
    if (value >= maximum)
        return maximum;
    return static_cast<int>(value);
}
