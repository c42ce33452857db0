// The optimiser's parameter store: one value and one "given" flag per slot of the parameter
// table, filled from the link file, its ".ccm" companion, the file arguments and the
// KEY=VALUE overrides, then completed and checked.
#pragma once

#include "diravu/lib/ParameterTable.h"

#include <array>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace tavdiravu {

// No milling tool is a metre across (a larger value is a damaged file, in millimetres or inches).
inline constexpr double kLargestToolDiameter = 1000;

// The outcome of the parameter check: code 0 when the set is usable, otherwise the message code
// and, where the message names one, the file concerned.
struct ParameterError {
    int code = 0;
    std::string path;
    [[nodiscard]] explicit operator bool() const { return code != 0; }
};

class ParameterStore {
public:
    // Every value and every given flag back to 0.
    void clear();

    // Stores a value under its long key the way a parameter-file line does. Unknown keys,
    // empty values and values beginning with "UNDEF" change nothing. A number that is not
    // finite, or a tool diameter that is negative or above kLargestToolDiameter, is not stored
    // either: the first such value is kept for check() to refuse. (A diameter of 0 is the
    // pointed tip of a tapered tool.)
    void setByKey(std::string_view key, std::string_view value);

    // Reads a parameter file. A plain file (".ccm") is read whole; a link file only inside its
    // sections TOOL, CONDITION, APPROAH and OPTIMIZE. False when the file cannot be opened.
    [[nodiscard]] bool readFile(const std::filesystem::path& path, bool plain);
    // How many values setByKey has stored since clear().
    [[nodiscard]] int valuesStored() const { return valuesStored_; }

    // Reads the ".ccm" file beside a link file when there is one.
    void readCcmFile(const std::string& ylkPath);
    // The companion of a link file: its name with the last four characters replaced by ".ccm";
    // empty for a name shorter than that.
    [[nodiscard]] static std::string ccmPath(const std::string& ylkPath);

    // The four file arguments, in the order input CL, input solid, output CL, output solid; the
    // first empty one ends the step. Then OUTPUT-LIST defaults to OUTPUT-CL with ".lst".
    void setFileArguments(std::string_view inputCl, std::string_view inputSolid, std::string_view outputCl,
                          std::string_view outputSolid);

    // KEY=VALUE overrides in order; an argument without "=" is skipped, an empty one ends them.
    void applyOverrides(std::span<const std::string> arguments);

    // Values that follow from others (feed mode, interpolation and slow-down modes, run mode).
    void derive();

    // Checks the set and settles the values the run relies on; the first failure is returned.
    // A value setByKey refused is error 5181 naming where it came from, the key and the value.
    [[nodiscard]] ParameterError check();

    // Access by either key of a row; an unknown key is a programming error.
    [[nodiscard]] int integer(std::string_view key) const;
    [[nodiscard]] double real(std::string_view key) const;
    [[nodiscard]] const std::string& text(std::string_view key) const;
    [[nodiscard]] bool given(std::string_view key) const;
    void setInteger(std::string_view key, int value, bool markGiven = true);
    void setReal(std::string_view key, double value, bool markGiven = true);
    void setText(std::string_view key, std::string value, bool markGiven = true);
    void clearGiven(std::string_view key);

private:
    [[nodiscard]] const ParameterRow& row(std::string_view key, ParameterType type) const;
    [[nodiscard]] const ParameterRow& row(std::string_view key) const;
    bool& givenFlag(const ParameterRow& row);

    std::string source_; // the file or the command line setByKey is reading from
    std::string refused_;
    int valuesStored_ = 0;
    std::array<std::string, kStringSlots> texts_{};
    std::array<bool, kStringSlots> textGiven_{};
    std::array<int, kIntegerSlots> integers_{};
    std::array<bool, kIntegerSlots> integerGiven_{};
    std::array<double, kDoubleSlots> reals_{};
    std::array<bool, kDoubleSlots> realGiven_{};
};

} // namespace tavdiravu
