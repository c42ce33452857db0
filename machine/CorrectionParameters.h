// The correction parameter file: the probing numbers of its "jig" and "detection_pin" sections,
// and the step list of each measurement, one section per measurement label.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace machine {

/// One step of a measurement: its type and the texts of the axes X, Y, Z, A, B, C and S (empty
/// when the step does not give the axis).
struct CorrectionStep {
    std::string type;
    std::string axes[7];
};

struct CorrectionParameters {
    std::string path;
    std::string expectedVersion;
    // The texts as read; empty until read.
    std::string version, machine, diameter, moveSpeed, touchSpeed, releaseSpeed, releaseLength, repeat;

    // In 1/1000 mm, except the speeds (the machine's speed values) and the count of touches.
    std::int32_t probeDiameter = 4000;
    std::int32_t moveSpeedValue = 3600;
    std::int32_t touchSpeedValue = 120;
    std::int32_t releaseSpeedValue = 60;
    std::int32_t releaseLengthValue = 1000;
    std::int32_t repeatCount = 3;

    /// Loads the two fixed sections of `file`: 0, 9 when they cannot be read or hold a line or
    /// key that does not belong there, 10 when the file's VERSION is not `expected` (without case).
    std::int32_t load(const std::string& file, const std::string& expected);

    /// The steps of section `label` in file order; nothing when the section is empty or absent
    /// or a line is not a step.
    [[nodiscard]] std::optional<std::vector<CorrectionStep>> readSteps(const std::string& label) const;
};

/// The C library's leading-number reading: a leading integer (white space and sign allowed), the
/// rest ignored; 0 when none.
[[nodiscard]] std::int32_t leadingInt(const std::string& text);
/// A leading decimal number, truncated toward zero; 0 when none.
[[nodiscard]] std::int32_t leadingDecimal(const std::string& text);

} // namespace machine
