// Registry access for the stock view setting.
#include "core/sim/ViewRegistry.h"

#include "platform/CNumber.h"
#include "platform/Registry.h"

namespace {

// Ordered from parent to child, because Open creates missing keys in this order; the last entry
// must stay equal to kFacettaKey, which ReadDouble reads from.
constexpr const char* kKeyChain[] = {"SoftWare", "SoftWare\\Pellmark inc.", "SoftWare\\Pellmark inc.\\TOOLS",
                                     "SoftWare\\Pellmark inc.\\TOOLS\\Facetta"};
constexpr const char* kFacettaKey = "SoftWare\\Pellmark inc.\\TOOLS\\Facetta";
constexpr std::size_t kMaxValueBytes = 128;

} // namespace

ViewRegistry::ViewRegistry(platform::Registry* registry) : external_(registry) { }

ViewRegistry::~ViewRegistry()
{
    Close();
    // Only the registry made on demand by registry() is deleted; one passed to the constructor
    // stays with the caller.
    delete own_;
}

platform::Registry& ViewRegistry::registry()
{
    if (external_)
        return *external_;
    if (!own_)
        own_ = new platform::Registry();
    return *own_;
}

int ViewRegistry::Open(bool readOnly)
{
    Close();
    auto& reg = registry();
    if (!reg.keyExists(platform::Hive::CurrentUser, kKeyChain[0]))
        return 0;
    // Starts at 1 because the root key was tested above and is never created here.
    for (std::size_t i = 1; i < std::size(kKeyChain); ++i) {
        if (reg.keyExists(platform::Hive::CurrentUser, kKeyChain[i]))
            continue;
        if (readOnly || reg.createKey(platform::Hive::CurrentUser, kKeyChain[i]) != platform::RegistryStatus::Ok)
            return 0;
    }
    open_ = true;
    return 1;
}

void ViewRegistry::Close()
{
    open_ = false;
}

int ViewRegistry::ReadDouble(const std::string& name, double defaultValue, double& out)
{
    // Set before anything can fail, so out holds a usable number even when 0 is returned.
    out = defaultValue;
    if (!Open(true))
        return 0;
    std::string text;
    if (registry().getString(platform::Hive::CurrentUser, kFacettaKey, name, text) != platform::RegistryStatus::Ok)
        return 0;
    if (text.size() > kMaxValueBytes)
        text.resize(kMaxValueBytes);
    double value = 0.0;
    std::size_t used = 0;
    // Text that is empty or all blanks gives npos, which must be tested before substr, since
    // substr would throw on it.
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos || !platform::parseDoublePrefix(std::string_view(text).substr(first), value, used) ||
        used == 0)
        return 0;
    out = value;
    return 1;
}

int ViewRegistry::ReadFatten(double& out)
{
    return ReadDouble("Fatten0", 1.0, out);
}
