// The optimiser's static parameter table: every key with its type and storage slot.
#pragma once

#include <optional>
#include <string_view>

namespace tavdiravu {

enum class ParameterType { String = 0, Integer = 1, Double = 2 };

struct ParameterRow {
    std::string_view longKey;  // empty: the row can never be set from a file or override
    std::string_view shortKey; // the name the program itself uses; empty when it is the long key
    ParameterType type;
    int slot;
};

inline constexpr int kStringSlots = 16;
inline constexpr int kIntegerSlots = 128;
inline constexpr int kDoubleSlots = 144;

// The first row whose long key equals key exactly (case-sensitive); files and overrides use it.
[[nodiscard]] const ParameterRow* findByLongKey(std::string_view key);

// The row named by either of its keys; the program's own code uses it.
[[nodiscard]] const ParameterRow* findByAnyKey(std::string_view key);

} // namespace tavdiravu
