/*
 * Reads and writes single values of the current section, from the registry when registry_ is set
 * and otherwise from the INI file. The constructor used decides this for the life of the object.
 * Between beginBatch() and commit() registry writes are only collected, while reads still go to
 * the registry and do not see them.
 */
#include "panel/CSettingsStore.h"

#include "platform/CNumber.h"
#include "platform/IniFile.h"
#include "platform/Registry.h"

#include <algorithm>
#include <climits>

namespace {

/// The INI form's string values are cut as the profile functions' buffer cut them.
constexpr std::size_t kMaxIniStringBytes = 259;

} // namespace

CSettingsStore::CSettingsStore(platform::Registry& registry, std::string appKey) :
    registry_(&registry), appKey_(std::move(appKey))
{
}

CSettingsStore::CSettingsStore(std::filesystem::path iniPath) : iniPath_(std::move(iniPath)) { }

std::string CSettingsStore::keyPath() const
{
    return appKey_ + "\\" + section_;
}

int CSettingsStore::readInt(const std::string& key, int fallback) const
{
    if (registry_ != nullptr) {
        std::uint32_t value = 0;
        if (registry_->getDword(platform::Hive::CurrentUser, keyPath(), key, value) != platform::RegistryStatus::Ok)
            return fallback;
        // The DWORD is taken back as a signed number, the reverse of the cast in writeInt(): -1 is
        // stored as 0xFFFFFFFF and read as -1.
        return static_cast<int>(value);
    }
    std::string text;
    if (!platform::readIniValue(iniPath_, section_, key, text))
        return fallback;
    std::int64_t value = 0;
    std::size_t used = 0;
    // An INI key that exists but does not start with a number gives 0; the fallback is for a
    // missing key only.
    if (!platform::parseInt64Prefix(text, value, used))
        return 0;
    // Larger numbers stop at the int limits, so 3000000000 becomes 2147483647.
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

std::string CSettingsStore::readString(const std::string& key, const std::string& fallback) const
{
    std::string text;
    if (registry_ != nullptr) {
        if (registry_->getString(platform::Hive::CurrentUser, keyPath(), key, text) != platform::RegistryStatus::Ok)
            return fallback;
        return text;
    }
    if (!platform::readIniValue(iniPath_, section_, key, text))
        return fallback;
    if (text.size() > kMaxIniStringBytes)
        text.resize(kMaxIniStringBytes);
    return text;
}

void CSettingsStore::beginBatch()
{
    // Replaces a batch that is still open, whose collected writes are then lost.
    batch_.emplace();
}

bool CSettingsStore::commit()
{
    // Without an open batch there is nothing to save, which counts as success.
    if (!batch_)
        return true;
    const bool saved =
        registry_ != nullptr && registry_->apply(platform::Hive::CurrentUser, *batch_) == platform::RegistryStatus::Ok;
    // The batch is dropped even after a failed save, so later writes go directly to the registry
    // again.
    batch_.reset();
    return saved;
}

bool CSettingsStore::writeInt(const std::string& key, int value)
{
    if (registry_ != nullptr && batch_) {
        // The key path is fixed at this moment, so one batch can span several sections. True here
        // means only that the value was queued; commit() tells whether it was saved.
        batch_->setDword(keyPath(), key, static_cast<std::uint32_t>(value));
        return true;
    }
    return registry_ != nullptr &&
           registry_->setDword(platform::Hive::CurrentUser, keyPath(), key, static_cast<std::uint32_t>(value)) ==
               platform::RegistryStatus::Ok;
}

bool CSettingsStore::writeString(const std::string& key, const std::string& value)
{
    if (registry_ != nullptr && batch_) {
        batch_->setString(keyPath(), key, value);
        return true;
    }
    return registry_ != nullptr &&
           registry_->setString(platform::Hive::CurrentUser, keyPath(), key, value) == platform::RegistryStatus::Ok;
}
