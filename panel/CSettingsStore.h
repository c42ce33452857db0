// Where the panel keeps its settings: one section at a time, either below the panel's key of the
// user's registry (HKCU "Software\Velmor Corporation\DpAlder\<section>") or in an INI file, which
// is only ever read.
#pragma once

#include "platform/Registry.h"

#include <filesystem>
#include <optional>
#include <string>

class CSettingsStore {
public:
    /// Bound to `registry` under HKCU `appKey` ("Software\<company>\<program>").
    CSettingsStore(platform::Registry& registry, std::string appKey);
    /// Bound to the INI file `iniPath`; writes fail.
    explicit CSettingsStore(std::filesystem::path iniPath);

    void setSection(std::string section) { section_ = std::move(section); }
    [[nodiscard]] const std::string& section() const { return section_; }

    /// The value of `key` in the current section; `fallback` when it is missing or of another
    /// type (an INI value is read as a leading integer).
    [[nodiscard]] int readInt(const std::string& key, int fallback) const;
    [[nodiscard]] std::string readString(const std::string& key, const std::string& fallback) const;
    /// Stores a DWORD or a string value; false when it could not be saved (or for an INI file).
    bool writeInt(const std::string& key, int value);
    bool writeString(const std::string& key, const std::string& value);

    /// Collects the registry writes that follow until commit(), which saves them in one step
    /// (one lock, one write of the hive) and returns whether that worked.
    void beginBatch();
    bool commit();

private:
    [[nodiscard]] std::string keyPath() const;

    platform::Registry* registry_ = nullptr;
    std::string appKey_;
    std::filesystem::path iniPath_;
    std::string section_;
    std::optional<platform::RegistryBatch> batch_;
};
