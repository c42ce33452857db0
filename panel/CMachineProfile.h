// Machine profiles: one ".mcn" file per machine the panel can drive (section "MachineProfile"),
// with its id, name, working area, resolution and speeds, and the list of all profiles found in
// the profile folder at start.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

struct Triple {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

class CMachineProfile {
public:
    /// The longest name kept, in bytes.
    static constexpr std::size_t kMaxNameBytes = 35;

    /// Reads every key of section "MachineProfile" from `path`; a missing file, section or key
    /// leaves the value it replaces (a new profile holds the defaults). Always succeeds.
    bool read(const std::filesystem::path& path);

    int id = 12;
    /// What is wrong with the id the file gives, naming its eID: empty when it reads as an id.
    std::string idFault;
    std::string name = "Alder";
    Triple areaMinMm{0.0, 0.0, -60.5};
    Triple areaMaxMm{203.20, 152.40, 0.0};
    Triple resolutionMm{0.025, 0.025, 0.025};
    Triple minSpeed{0.1, 0.1, 0.1};
    Triple maxSpeed{15.0, 15.0, 15.0};
};

/// Reads "x,y,z" as "%lf,%lf,%lf" does in the C locale (blanks before each number, none before a
/// comma): the values read in order replace those of `triple`, the rest stay.
void scanTriple(const std::string& text, Triple& triple);

class CProfileList {
public:
    /// The model id the panel cannot start without.
    static constexpr int kRequiredId = 11;

    /// Reads every file with the extension ".mcn" (any letter case) in `folder`, sorted by id
    /// and then by name. False when there is none or none has `requiredId` (`problem` says
    /// why); the caller shows message 3000 with it and ends.
    [[nodiscard]] bool load(int requiredId, const std::filesystem::path& folder);
    /// After a failed `load`: why, naming the folder, and each file whose id is wrong.
    [[nodiscard]] const std::string& problem() const { return problem_; }
    /// The first profile with `id`, or null.
    [[nodiscard]] const CMachineProfile* find(int id) const;
    [[nodiscard]] const std::vector<std::unique_ptr<CMachineProfile>>& profiles() const { return profiles_; }

private:
    std::vector<std::unique_ptr<CMachineProfile>> profiles_;
    std::vector<std::filesystem::path> files_; // where each profile was read, in the same order
    std::string problem_;
};

/// The limits the panel takes from a profile, in machine steps.
struct ProfileLimits {
    int stepsPerMm[3] = {40, 40, 40};
    int areaMin[3] = {0, 0, -2420};
    int areaMax[3] = {8128, 6096, 0};
};

/// Steps per mm = integer part of 1 / resolution (at least 1, so that a broken resolution never
/// divides by zero later); area min = integer part of steps × min; area max = steps × max
/// printed with "%f" and read back as an integer.
[[nodiscard]] ProfileLimits profileLimits(const CMachineProfile& profile);

/// `value` kept inside the area: at or below `minimum` gives minimum, at or above `maximum`
/// gives maximum.
[[nodiscard]] int clampToArea(long long value, int minimum, int maximum);
