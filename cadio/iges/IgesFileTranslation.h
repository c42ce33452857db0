// One pass of igesconv over an IGES file with this program's translators: the settings, the
// log and map files, parsing and the translation loop. The caller owns the document and the
// polygon sink (set in the conversion state) and removes what it asks to be written.
#pragma once

#include <string>

/// Where one pass writes and reads.
struct IgesFileRun {
    std::string input;
    /// igesconv's log ("igeslog.<pid>") and the map file ("gmap.<pid>").
    std::string logPath;
    std::string mapPath;
    /// Level and colour maps; missing files are not an error.
    std::string layerMapPath = "layerMap";
    std::string colorMapPath = "colorMap";
};

/// Translates every entity of the file into the conversion state's document and sink: 0, or
/// igesconv's error code when the file cannot be read or parsed. With the remove-temporaries
/// flag set, the map file and the log are gone afterwards.
[[nodiscard]] int translateIgesFile(const IgesFileRun& run);
