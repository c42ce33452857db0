// Registry functions over the two hive files.
#include "app/document/RegistryAccess.h"

#include "platform/CNumber.h"

#include <cmath>
#include <memory>

namespace {

constexpr std::size_t kMaxValueBytes = 260;

platform::Registry* g_pInstalledRegistry = nullptr;

bool toHive(RegRoot root, platform::Hive& hive)
{
    switch (root) {
    case RegRoot::CurrentUser:
        hive = platform::Hive::CurrentUser;
        return true;
    case RegRoot::LocalMachine:
        hive = platform::Hive::LocalMachine;
        return true;
    case RegRoot::ClassesRoot:
        return false;
    }
    return false;
}

bool readValue(RegRoot root, const std::string& key, const std::string& name, platform::RegistryValue& value)
{
    platform::Hive hive;
    if (!toHive(root, hive))
        return false;
    return AppRegistry().getValue(hive, key, name, value) == platform::RegistryStatus::Ok;
}

bool isShortString(const platform::RegistryValue& value, std::string& text)
{
    // A Windows string value carries its NUL: the limit counts it.
    return value.asString(text) && text.size() + 1 <= kMaxValueBytes;
}

} // namespace

platform::Registry& AppRegistry()
{
    if (g_pInstalledRegistry != nullptr)
        return *g_pInstalledRegistry;
    static platform::Registry usual;
    return usual;
}

void UseRegistry(platform::Registry* registry)
{
    g_pInstalledRegistry = registry;
}

bool RegKeyExists(RegRoot root, const std::string& key)
{
    platform::Hive hive;
    return toHive(root, hive) && AppRegistry().keyExists(hive, key);
}

bool RegReadDword(RegRoot root, const std::string& key, const std::string& name, std::int32_t& value)
{
    platform::RegistryValue stored;
    if (!readValue(root, key, name, stored))
        return false;
    if (std::uint32_t dword = 0; stored.asDword(dword)) {
        value = static_cast<std::int32_t>(dword);
        return true;
    }
    std::string text;
    if (stored.type != platform::RegistryType::String || !isShortString(stored, text))
        return false;
    // "%d": white space, a sign and digits; whatever follows is not read.
    std::int64_t number = 0;
    std::size_t used = 0;
    if (!platform::parseInt64Prefix(text, number, used) || number < INT32_MIN || number > INT32_MAX)
        return false;
    value = static_cast<std::int32_t>(number);
    return true;
}

std::string RegGuidText(const platform::Guid& guid)
{
    return guid.toRpcString();
}

bool ParseRegGuid(const std::string& text, platform::Guid& guid)
{
    return platform::Guid::fromRpcString(text, guid) || platform::Guid::fromString(text, guid);
}

bool ParseRegistryNumber(const std::string& text, double& value)
{
    std::string dotted = text;
    if (const std::size_t comma = dotted.find(','); comma != std::string::npos && dotted.find('.') == std::string::npos)
        dotted[comma] = '.';
    std::size_t used = 0;
    double number = 0.0;
    if (!platform::parseDoublePrefix(dotted, number, used) || !std::isfinite(number))
        return false;
    value = number;
    return true;
}

bool RegReadDouble(RegRoot root, const std::string& key, const std::string& name, double& value)
{
    platform::RegistryValue stored;
    std::string text;
    if (!readValue(root, key, name, stored) || stored.type != platform::RegistryType::String ||
        !isShortString(stored, text))
        return false;
    (void)ParseRegistryNumber(text, value);
    return true;
}

bool RegReadString(RegRoot root, const std::string& key, const std::string& name, std::string& value)
{
    platform::RegistryValue stored;
    std::string text;
    if (!readValue(root, key, name, stored) || stored.type != platform::RegistryType::String ||
        !isShortString(stored, text))
        return false;
    value = text;
    return true;
}

bool RegWriteDword(const std::string& key, const std::string& name, std::uint32_t value)
{
    return AppRegistry().setDword(platform::Hive::CurrentUser, key, name, value) == platform::RegistryStatus::Ok;
}

bool RegWriteString(const std::string& key, const std::string& name, const std::string& text)
{
    return AppRegistry().setString(platform::Hive::CurrentUser, key, name, text) == platform::RegistryStatus::Ok;
}

bool RegWriteDouble(const std::string& key, const std::string& name, double value)
{
    return RegWriteString(key, name, platform::formatC("%lf", value));
}

int RegCopyTree(const std::string& source, const std::string& destination, bool overwrite, bool fromCurrentUser)
{
    const platform::Hive from = fromCurrentUser ? platform::Hive::CurrentUser : platform::Hive::LocalMachine;
    const platform::RegistryStatus status =
        AppRegistry().copyTree(from, source, platform::Hive::CurrentUser, destination, overwrite);
    return status == platform::RegistryStatus::Ok ? 0 : -1;
}

int IsEqualTol(const double* a, const double* b, const double* eps)
{
    return std::fabs(*a - *b) < *eps ? 1 : 0;
}

int IsLessTol(const double* a, const double* b, const double* eps)
{
    return *b - *a > *eps ? 1 : 0;
}

int IsGreaterTol(const double* a, const double* b, const double* eps)
{
    return *a - *b > *eps ? 1 : 0;
}
