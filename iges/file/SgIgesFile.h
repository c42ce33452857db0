// One IGES file being imported: reading it, parsing its Start, Global and Directory sections,
// the layer and colour maps, and the translation loop that hands every top-level entity to the
// caller's translators.
//
// The caller's order: construct and take a reference; targetFile; layerMapFile and
// colorMapFile; set the conversion settings; parse; read unit_flag; translate(0, 0);
// SgResult::completeTranslateAllEntity.
#pragma once

#include "iges/file/SgIges.h"
#include "iges/file/UtMapFile.h"

#include <memory>

class SgIgesFile : public SgIges {
public:
    SgIgesFile();
    ~SgIgesFile() override;

    /// Reads the file and detects its record format: 0, 4 when it cannot be read or is empty,
    /// 14 when the record format is not recognised (or the file is shorter than one record).
    int targetFile(const char* path);
    /// Start, Global and Directory sections: 0, 13 (the last record is not a terminate record),
    /// 15 (a section count is unusable or larger than the file) or -1 (the Global section cannot
    /// be read or a directory record is missing).
    virtual int parse();
    /// The translation loop over the from-th to the to-th target entries (0, 0: all).
    /// Always 0.
    virtual int translate(int from, int to);
    /// Loads a layer map (null: "./layerMap"); -1, and no map, when the file cannot be opened.
    int layerMapFile(const char* fileName);
    /// Loads a colour map (null: "./colorMap"); -1, and no map, when the file cannot be opened.
    int colorMapFile(const char* fileName);

protected:
    int preParse();
    int parseStartSection();
    int parseGlobalSection();
    /// Sets the sender-specific switches from the Global section's system id.
    void ParseBenderConfiguration();

private:
    std::unique_ptr<UtMapFile> map_file;
    const char* global_cursor = nullptr;
};
