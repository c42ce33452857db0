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

bool hasMcnExtension(const std::filesystem::path& path)
{
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".mcn";
}

} // namespace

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
    if (platform::readIniValue(path, kSection, "eID", text))
        id = leadingInt(text);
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
    std::error_code failed;
    for (const auto& entry : std::filesystem::directory_iterator(folder, failed)) {
        if (!hasMcnExtension(entry.path()) || !entry.is_regular_file(failed))
            continue;
        auto profile = std::make_unique<CMachineProfile>();
        (void)profile->read(entry.path());
        profiles_.push_back(std::move(profile));
    }
    // The folder's order is the file system's; sorting by name as well makes the list and the
    // profile found for a shared id the same on every machine.
    std::stable_sort(profiles_.begin(), profiles_.end(), [](const auto& a, const auto& b) {
        return a->id != b->id ? a->id < b->id : a->name < b->name;
    });
    return find(requiredId) != nullptr;
}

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
        limits.stepsPerMm[axis] = std::max(1, truncatedInt(1.0 / resolution[axis]));
        limits.areaMin[axis] = truncatedInt(limits.stepsPerMm[axis] * minimum[axis]);
        limits.areaMax[axis] = leadingInt(platform::formatC("%f", limits.stepsPerMm[axis] * maximum[axis]));
    }
    return limits;
}

int clampToArea(long long value, int minimum, int maximum)
{
    if (value <= minimum)
        return minimum;
    if (value >= maximum)
        return maximum;
    return static_cast<int>(value);
}
