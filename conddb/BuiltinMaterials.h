// Private to conddb: the 16 built-in materials, by GUID, with their string-table ids and texts.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace conddb {

struct BuiltinMaterial {
    /// GUID in the RPC text form.
    const char* guid;
    std::int32_t resourceId;
    /// The name in the main program's string table (UTF-8).
    const char* text;
};

/// The built-in materials in the order the database registers them.
std::span<const BuiltinMaterial> builtinMaterials();

/// The string-table text of `resourceId`, empty when it is not one of the built-in materials.
std::string builtinMaterialText(std::int32_t resourceId);

} // namespace conddb
