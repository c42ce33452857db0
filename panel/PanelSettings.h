// The panel's settings that last from one run to the next: display unit, folders, the selected
// machine and its queue, and the Output to File dialog's list of 50 files.
#pragma once

#include <array>
#include <string>
#include <vector>

class CSettingsStore;

struct PanelSettings {
    static constexpr int kSavedFiles = 50;

    int unit = 0;
    std::string openFolder;
    std::string dataFolder;
    int modelId = 11;
    std::string printerName;
    int savedCount = 0;
    std::array<std::string, kSavedFiles> savedFiles;

    /// Reads every value (`installRoot` is the open folder's default). The 50 list values are
    /// written back at once, so that all of them exist afterwards.
    void load(CSettingsStore& store, const std::string& installRoot);
    /// Writes every value back.
    void save(CSettingsStore& store) const;
    /// The first savedCount list entries (at most 50).
    [[nodiscard]] std::vector<std::string> savedList() const;
    /// Makes `files` the saved list: the count and the 50 slots, the rest empty.
    void setSavedList(const std::vector<std::string>& files);
};
