// Whether two names name one file: an output must never be written over an input of the same
// run, nor two outputs of a run over each other, however their names are spelt.
#pragma once

#include <filesystem>

namespace platform {

/// True when `a` and `b` are one file: the same file when both exist (hard links too), else the
/// same path once each is made absolute with ".", ".." and links of its folders resolved.
[[nodiscard]] bool isSameFile(const std::filesystem::path& a, const std::filesystem::path& b);

} // namespace platform
