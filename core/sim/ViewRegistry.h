// The one view setting of the stock simulation kept in the user's registry: the widening factor
// "Fatten0" that the index merge applies to tilted cuts.
#pragma once

#include <string>

namespace platform {
class Registry;
}

/// Reads values under HKEY_CURRENT_USER\SoftWare\Pellmark inc.\TOOLS\Facetta.
class ViewRegistry {
public:
    /// Uses the user's registry, or `registry` when given (tests).
    explicit ViewRegistry(platform::Registry* registry = nullptr);
    ~ViewRegistry();
    ViewRegistry(const ViewRegistry&) = delete;
    ViewRegistry& operator=(const ViewRegistry&) = delete;

    /// Opens the key chain; when not `readOnly` the keys below "SoftWare" are created. 0 when a
    /// key is missing (read-only) or "SoftWare" is missing.
    [[nodiscard]] int Open(bool readOnly);
    void Close();
    /// out = default; then the value parsed as a number. 1 on success, 0 otherwise.
    [[nodiscard]] int ReadDouble(const std::string& name, double defaultValue, double& out);
    /// "Fatten0", default 1.0.
    [[nodiscard]] int ReadFatten(double& out);

private:
    platform::Registry& registry();

    platform::Registry* external_;
    platform::Registry* own_ = nullptr;
    bool open_ = false;
};
