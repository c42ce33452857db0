/*
 * Moves the panel's settings between the PanelSettings fields and a CSettingsStore, where
 * setSection picks the section for the calls that follow it. load and save spell out the same
 * sections and keys, so a key renamed in one must be renamed in the other.
 */
#include "panel/PanelSettings.h"

#include "panel/CSettingsStore.h"

#include <algorithm>
#include <vector>

namespace {

std::string cutDataKey(int index)
{
    return "szCutData" + std::to_string(index);
}

} // namespace

void PanelSettings::load(CSettingsStore& store, const std::string& installRoot)
{
    store.setSection("Preference");
    unit = store.readInt("nUnit", 0);
    store.setSection("Folder");
    openFolder = store.readString("szOpen", installRoot);
    dataFolder = store.readString("szData", "");
    store.setSection("Machine");
    modelId = store.readInt("nID", 11);
    printerName = store.readString("szDriver", "");
    store.setSection("Data");
    savedCount = store.readInt("snCutDataNum", 0);
    // The empty default creates a slot that was missing; one that exists gets its own value back.
    store.beginBatch();
    for (int i = 0; i < kSavedFiles; ++i) {
        savedFiles[i] = store.readString(cutDataKey(i), "");
        store.writeString(cutDataKey(i), savedFiles[i]);
    }
    (void)store.commit();
}

void PanelSettings::save(CSettingsStore& store) const
{
    store.beginBatch();
    store.setSection("Preference");
    store.writeInt("nUnit", unit);
    store.setSection("Folder");
    store.writeString("szOpen", openFolder);
    store.writeString("szData", dataFolder);
    store.setSection("Machine");
    store.writeInt("nID", modelId);
    store.writeString("szDriver", printerName);
    store.setSection("Data");
    store.writeInt("snCutDataNum", savedCount);
    for (int i = 0; i < kSavedFiles; ++i)
        store.writeString(cutDataKey(i), savedFiles[i]);
    (void)store.commit();
}

std::vector<std::string> PanelSettings::savedList() const
{
    // The stored count is taken over unchecked by load, so it is bounded here to keep the range
    // inside the array: -3 gives an empty list, 70 gives 50 entries.
    const int count = std::clamp(savedCount, 0, kSavedFiles);
    return {savedFiles.begin(), savedFiles.begin() + count};
}

void PanelSettings::setSavedList(const std::vector<std::string>& files)
{
    // Of 60 files the first 50 are kept; with 2, slots 2 to 49 are emptied.
    savedCount = static_cast<int>(std::min<std::size_t>(files.size(), kSavedFiles));
    for (int i = 0; i < kSavedFiles; ++i)
        savedFiles[i] = i < savedCount ? files[i] : std::string();
}
