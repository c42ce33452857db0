// The program's registry functions: typed reads from the user's or the machine's hive, writes
// to the user's hive, the seeding copy of a key tree, and the tolerance comparisons that go
// with them. Reads accept HKCU and HKLM; writes always go to HKCU.
#pragma once

#include "platform/Guid.h"
#include "platform/Registry.h"

#include <cstdint>
#include <string>

/// The registry roots the program names.
enum class RegRoot { ClassesRoot, CurrentUser, LocalMachine };

/// The registry the program uses: the hives at their usual places, or the one installed by
/// `UseRegistry`.
[[nodiscard]] platform::Registry& AppRegistry();
/// Makes `registry` the program's registry (tests point it at temporary hives); null goes back
/// to the usual hives. The caller keeps it alive while it is in use.
void UseRegistry(platform::Registry* registry);

/// True when `root` is HKCU or HKLM and the key exists there; false for any other root.
[[nodiscard]] bool RegKeyExists(RegRoot root, const std::string& key);
/// A DWORD, or a string holding a decimal integer ("12"; "3.5" reads 3); false when missing,
/// of another type, longer than 260 bytes, or not starting with a number. `value` changes only
/// on true.
[[nodiscard]] bool RegReadDword(RegRoot root, const std::string& key, const std::string& name, std::int32_t& value);
/// A string holding a number, with '.' or ',' as decimal mark. False unless the value is a
/// string of at most 260 bytes; true then even when no number starts it (`value` unchanged).
[[nodiscard]] bool RegReadDouble(RegRoot root, const std::string& key, const std::string& name, double& value);
/// A string of at most 260 bytes.
[[nodiscard]] bool RegReadString(RegRoot root, const std::string& key, const std::string& name, std::string& value);
/// Writes under HKCU, creating the key; true when the hive was written.
[[nodiscard]] bool RegWriteDword(const std::string& key, const std::string& name, std::uint32_t value);
[[nodiscard]] bool RegWriteString(const std::string& key, const std::string& name, const std::string& text);
/// Writes the number as "%lf" text (always with '.').
[[nodiscard]] bool RegWriteDouble(const std::string& key, const std::string& name, double value);
/// Copies the tree `source` (of HKCU when `fromCurrentUser`, else of HKLM) to `destination` of
/// HKCU. Without `overwrite` an existing destination key is left as it is, sub-keys and all.
/// 0 when done or skipped, -1 when the source is missing or the hive cannot be written.
int RegCopyTree(const std::string& source, const std::string& destination, bool overwrite, bool fromCurrentUser);

/// Decimal text in the registry: parsed with either '.' or ',' as the decimal mark. False when
/// no number starts the text.
[[nodiscard]] bool ParseRegistryNumber(const std::string& text, double& value);

/// A GUID as the program stores it in the registry: the RPC text form, lower-case without
/// braces ("xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx").
[[nodiscard]] std::string RegGuidText(const platform::Guid& guid);
/// A GUID stored in either text form: the RPC form, or the braced form that earlier versions
/// wrote. False, with `guid` unchanged, for anything else.
[[nodiscard]] bool ParseRegGuid(const std::string& text, platform::Guid& guid);

/// 1 when |a - b| < eps, else 0.
int IsEqualTol(const double* a, const double* b, const double* eps);
/// 1 when b - a > eps, else 0.
int IsLessTol(const double* a, const double* b, const double* eps);
/// 1 when a - b > eps, else 0.
int IsGreaterTol(const double* a, const double* b, const double* eps);
