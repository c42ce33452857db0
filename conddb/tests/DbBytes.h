// Test helpers: hand-built database file bytes and a scratch folder per test.
#pragma once

#include "platform/Guid.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace conddb_test {

using Bytes = std::vector<std::uint8_t>;

/// Appends database items exactly as the file format lays them out.
class DbBytes {
public:
    DbBytes& i32(std::int32_t value);
    DbBytes& f64(double value);
    DbBytes& guid(const platform::Guid& value);
    /// int32 (byte length + 1), the bytes, a zero byte.
    DbBytes& str(const std::string& value);
    DbBytes& raw(const std::string& bytes);
    DbBytes& append(const Bytes& bytes);

    /// "BDVT", version, kind, header items.
    DbBytes& header(std::int32_t version, std::int32_t kind, const std::vector<std::int32_t>& items = {});
    DbBytes& separator() { return i32(0x0F0F0F0F); }
    DbBytes& endMarker() { return raw("TVDB"); }

    /// A whole tool record: id 10, data part, separator.
    DbBytes& tool(const platform::Guid& uuid, const std::string& name, std::int32_t userDef, std::int32_t reference,
                  std::int32_t type, double diameter);
    /// A whole material record: id 20, data part, separator.
    DbBytes& material(const platform::Guid& uuid, const std::string& name, std::int32_t userDef,
                      std::int32_t builtinIndex);

    [[nodiscard]] const Bytes& bytes() const { return m_bytes; }

private:
    Bytes m_bytes;
};

/// A GUID whose fields are all derived from `n`, so tests can name GUIDs by number.
platform::Guid testGuid(std::uint32_t n);

void writeFile(const std::filesystem::path& path, const Bytes& bytes);
Bytes readFile(const std::filesystem::path& path);
std::string readText(const std::filesystem::path& path);
/// Fixture file from the tests' testdata folder.
std::filesystem::path testData(const std::string& name);

/// A fresh empty folder under the system's temporary folder, removed with the object.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    [[nodiscard]] std::filesystem::path path(const std::string& name) const { return m_path / name; }
    [[nodiscard]] const std::filesystem::path& root() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace conddb_test
