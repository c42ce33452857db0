// Running a program under a memory ceiling: the address space of the process is limited and the
// program replaces it, so that a test can show how a program behaves when memory runs out.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

/// Limits this process's address space to `bytes` and replaces it by `program` (argv[0] is the
/// program, then `arguments`). Returns only when that fails, with a console line saying why.
void execWithAddressSpaceLimit(std::uint64_t bytes, const std::filesystem::path& program,
                               const std::vector<std::string>& arguments);

} // namespace platform
