// The registry of the Windows build, kept as two text hive files in the ".reg" export format:
// HKEY_CURRENT_USER in $XDG_CONFIG_HOME/velmor/user.reg, HKEY_LOCAL_MACHINE in
// $CARVONA_MACHINE_HIVE or <prefix>/etc/velmor/machine.reg. Key and value names compare without
// regard to ASCII case, as in the Windows registry.
//
// Every change is saved at once: under an exclusive flock on "<hive>.lock" the hive file is read
// again, the change is applied to what it holds now, and the result is written to a temporary
// file in the same folder, flushed (fsync) and renamed over the hive. So readers never see a
// half-written file, and two programs that write different values into one hive keep both. A
// hive file that cannot be parsed is reported with its path and line and is never written over.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class Hive { CurrentUser, LocalMachine };

struct RegistryKeyNode;  // a parsed key (Registry.cpp)
struct RegistryHiveFile; // one hive's file, lock and cache (Registry.cpp)

/// Value types, numbered as the Windows registry numbers them (REG_SZ 1, REG_BINARY 3, ...).
/// Other numbers read from a hive file are kept as they are.
enum class RegistryType : std::uint32_t {
    String = 1,
    ExpandString = 2,
    Binary = 3,
    Dword = 4,
    MultiString = 7,
    Qword = 11,
};

/// One named value. `name` is empty for the key's default value ("@" in the file). Strings are
/// UTF-8 bytes without a terminating NUL; a DWORD is 4 bytes little-endian.
struct RegistryValue {
    std::string name;
    RegistryType type = RegistryType::Binary;
    std::vector<std::uint8_t> data;

    [[nodiscard]] static RegistryValue dword(std::string name, std::uint32_t value);
    [[nodiscard]] static RegistryValue string(std::string name, std::string_view text);
    [[nodiscard]] static RegistryValue binary(std::string name, std::vector<std::uint8_t> bytes);
    /// The DWORD; false when the value is not a 4-byte DWORD.
    [[nodiscard]] bool asDword(std::uint32_t& value) const;
    /// The text; false when the value is not a string.
    [[nodiscard]] bool asString(std::string& text) const;
    friend bool operator==(const RegistryValue&, const RegistryValue&) = default;
};

enum class RegistryStatus {
    Ok,
    NotFound,        ///< the key or value does not exist
    WrongType,       ///< the value exists with another type
    BadHive,         ///< the hive file cannot be parsed; it is left as it is
    IoError,         ///< the hive file or its folder cannot be read or written
    InvalidArgument, ///< a key path with an empty component, or a name with a line break
};

/// A set of changes saved to one hive in one step (one lock, one write).
class RegistryBatch {
public:
    void createKey(std::string_view keyPath);
    void setValue(std::string_view keyPath, RegistryValue value);
    void setDword(std::string_view keyPath, std::string_view name, std::uint32_t value);
    void setString(std::string_view keyPath, std::string_view name, std::string_view text);
    void setBinary(std::string_view keyPath, std::string_view name, std::vector<std::uint8_t> bytes);
    /// Deletes a value; a missing one is passed over.
    void deleteValue(std::string_view keyPath, std::string_view name);
    /// Deletes a key with all its sub-keys; a missing one is passed over.
    void deleteKey(std::string_view keyPath);
    [[nodiscard]] bool empty() const { return changes_.empty(); }

private:
    friend class Registry;
    enum class Kind { CreateKey, SetValue, DeleteValue, DeleteKey };
    struct Change {
        Kind kind;
        std::string keyPath;
        RegistryValue value;
        bool mustExist = false;
    };
    std::vector<Change> changes_;
};

/// The two hives. Key paths are relative to the hive's root and use '\' between keys
/// ("Software\Velmor Corporation\Carvona 1.1\Settings"); leading and trailing '\' are ignored.
/// Thread-safe. Hive files that do not exist read as empty hives; the first change makes them.
class Registry {
public:
    /// The hives at their usual places (see hivePath), resolved now from the environment.
    Registry();
    /// The hives at the given files.
    Registry(std::filesystem::path userHive, std::filesystem::path machineHive);
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    /// HKCU: $XDG_CONFIG_HOME/velmor/user.reg ($XDG_CONFIG_HOME unset, empty or relative:
    /// ~/.config). HKLM: $CARVONA_MACHINE_HIVE, else <install prefix>/etc/velmor/machine.reg.
    [[nodiscard]] static std::filesystem::path defaultHivePath(Hive hive);
    [[nodiscard]] const std::filesystem::path& hivePath(Hive hive) const;

    [[nodiscard]] bool keyExists(Hive hive, std::string_view keyPath);
    /// Names of the direct sub-keys, in case-insensitive alphabetical order.
    [[nodiscard]] RegistryStatus subkeys(Hive hive, std::string_view keyPath, std::vector<std::string>& names);
    /// The key's values in the order they were first set.
    [[nodiscard]] RegistryStatus values(Hive hive, std::string_view keyPath, std::vector<RegistryValue>& values);

    [[nodiscard]] RegistryStatus getValue(Hive hive, std::string_view keyPath, std::string_view name,
                                          RegistryValue& value);
    /// Typed reads: WrongType when the value has another type. The output changes only on Ok.
    [[nodiscard]] RegistryStatus getDword(Hive hive, std::string_view keyPath, std::string_view name,
                                          std::uint32_t& value);
    [[nodiscard]] RegistryStatus getString(Hive hive, std::string_view keyPath, std::string_view name,
                                           std::string& text);
    [[nodiscard]] RegistryStatus getBinary(Hive hive, std::string_view keyPath, std::string_view name,
                                           std::vector<std::uint8_t>& bytes);

    /// Reads as the application does: from HKCU when the value is there, else from HKLM.
    /// `from`, when given, says which hive answered. A damaged HKCU hive is reported, not
    /// passed over.
    [[nodiscard]] RegistryStatus findValue(std::string_view keyPath, std::string_view name, RegistryValue& value,
                                           Hive* from = nullptr);
    [[nodiscard]] RegistryStatus findDword(std::string_view keyPath, std::string_view name, std::uint32_t& value);

    /// Creates the key and its missing parents; Ok when it exists already.
    [[nodiscard]] RegistryStatus createKey(Hive hive, std::string_view keyPath);
    /// Sets a value, creating the key and its parents when missing.
    [[nodiscard]] RegistryStatus setValue(Hive hive, std::string_view keyPath, RegistryValue value);
    [[nodiscard]] RegistryStatus setDword(Hive hive, std::string_view keyPath, std::string_view name,
                                          std::uint32_t value);
    [[nodiscard]] RegistryStatus setString(Hive hive, std::string_view keyPath, std::string_view name,
                                           std::string_view text);
    [[nodiscard]] RegistryStatus setBinary(Hive hive, std::string_view keyPath, std::string_view name,
                                           std::vector<std::uint8_t> bytes);
    /// Deletes one value; NotFound (nothing written) when it does not exist.
    [[nodiscard]] RegistryStatus deleteValue(Hive hive, std::string_view keyPath, std::string_view name);
    /// Deletes a key with all its sub-keys; NotFound when it does not exist. The root cannot be
    /// deleted (InvalidArgument).
    [[nodiscard]] RegistryStatus deleteKey(Hive hive, std::string_view keyPath);
    /// Applies every change of `batch` in order and saves once.
    [[nodiscard]] RegistryStatus apply(Hive hive, const RegistryBatch& batch);

    /// Copies the tree at `fromKey` of `fromHive` to `toKey` of `toHive`, values with their
    /// types, in one save. With `overwrite` false a destination key that exists already is
    /// passed over with its whole subtree (a first run seeds only what is missing); with true,
    /// values are written over. NotFound when the source key does not exist.
    [[nodiscard]] RegistryStatus copyTree(Hive fromHive, std::string_view fromKey, Hive toHive, std::string_view toKey,
                                          bool overwrite);

    /// Moves a hive file that cannot be parsed out of the way, to "<hive>.damaged.<n>" (the
    /// first n not taken; nothing is written over), so that the hive starts afresh while the
    /// user's file stays for a look. Ok with `keptAs` empty when the hive is good or missing;
    /// Ok with `keptAs` and `reason` (file, line and what is wrong) when it was moved; IoError
    /// when it could not be read or moved (then it stays where it is).
    [[nodiscard]] RegistryStatus setAsideDamaged(Hive hive, std::filesystem::path& keptAs, std::string& reason);

    /// What the last failed call on this object found (file, line and reason for BadHive).
    [[nodiscard]] std::string lastError() const;

private:
    using Node = RegistryKeyNode;
    using Modification = std::function<RegistryStatus(Node& root, std::string& message)>;

    [[nodiscard]] RegistryHiveFile& hiveFile(Hive hive) const;
    [[nodiscard]] RegistryStatus readTree(Hive hive, std::shared_ptr<const Node>& tree);
    [[nodiscard]] RegistryStatus fail(RegistryStatus status, std::string message);
    [[nodiscard]] RegistryStatus findKey(Hive hive, std::string_view keyPath, std::shared_ptr<const Node>& tree,
                                         const Node*& key);
    [[nodiscard]] RegistryStatus modify(Hive hive, const Modification& change);

    std::unique_ptr<RegistryHiveFile> user_;
    std::unique_ptr<RegistryHiveFile> machine_;
    mutable std::mutex errorGuard_;
    std::string lastError_;
};

} // namespace platform
