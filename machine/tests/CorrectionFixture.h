// The parameter file the correction tests measure their jig with: pins M1 and M2, the rotary
// unit's tilt faces, axis bar and vice, each found by a move and a scan.
#pragma once

#include <sstream>
#include <string>

namespace machine::test {

/// A scan section: move to (x, y, z) given as absolute step values, then scan by (dx, dy, dz).
inline std::string scanSection(const std::string& label, int x, int y, int z, const char* scan)
{
    std::ostringstream out;
    out << "[" << label << "]\nMOVE_ABSOLUTE=X" << x << " Y" << y << " Z" << z << "\nSCAN_RELATIVE=" << scan << "\n";
    return out.str();
}

/// The sections that find a pin's two X sides, two Y sides and top around centre (cx, cy).
inline std::string pinSections(const std::string& prefix, int cx, int cy)
{
    return scanSection(prefix + "X1", cx - 21000, cy, -45000, "X20000") +
           scanSection(prefix + "X2", cx + 21000, cy, -45000, "X-20000") +
           scanSection(prefix + "Y1", cx, cy - 24000, -45000, "Y20000") +
           scanSection(prefix + "Y2", cx, cy + 24000, -45000, "Y-20000") +
           scanSection(prefix + "Z", cx, cy, -20000, "Z-30000");
}

inline std::string parameterText(int pin2X = 327000, int repeat = 2)
{
    std::string text =
        "[jig]\nVERSION=1.0\nMACHINE=Cedar\n[detection_pin]\nDIAMETER=4000\nREPEAT=" + std::to_string(repeat) + "\n";
    text += scanSection("M1_X1_DECENTERING", 150000, 344000, -45000, "X20000") +
            scanSection("M1_Y1_DECENTERING", 171000, 320000, -45000, "Y20000") +
            scanSection("M1_X1_DECENTERING_180", 150000, 344000, -45000, "X20000") +
            scanSection("M1_Y1_DECENTERING_180", 171000, 320000, -45000, "Y20000");
    text += pinSections("M1_", 171000, 344000) + pinSections("M2_", pin2X, 344000);
    // Rotary unit: a tilt face, the axis bar and the vice.
    text += scanSection("A_Z2", 320000, 120000, -60000, "Z-30000") +
            scanSection("A_Z1", 320000, 180000, -60000, "Z-30000") +
            scanSection("A_REVERSE_Z1", 380000, 120000, -60000, "Z-30000") +
            scanSection("A_REVERSE_Z2", 380000, 180000, -60000, "Z-30000");
    for (const auto& [point, x] : {std::pair{"A_P1_", 60000}, std::pair{"A_P2_", 240000}}) {
        text += scanSection(std::string(point) + "Y1", x, 200000, -60000, "Y40000") +
                scanSection(std::string(point) + "Y2", x, 280000, -60000, "Y-40000") +
                scanSection(std::string(point) + "Z", x, 152500, -20000, "Z-30000");
    }
    text += scanSection("A_VICE_TOP_Z", 62000, 400000, -40000, "Z-30000") +
            scanSection("A_VICE_TOP_X", 40000, 400000, -65000, "X20000");
    return text;
}

/// The jig those sections touch, as simulator scenario lines.
inline const char* kScenarioJig = "box 164000 337000 0 178000 351000 100000\n"
                                  "box 320000 337000 0 334000 351000 100000\n"
                                  "box 300000 100000 0 340000 200000 60000\n"
                                  "box 40000 230000 0 260000 250000 90000\n"
                                  "box 55000 380000 0 70000 420000 74550\n"
                                  "box 370000 100000 0 390000 200000 60000\n";

} // namespace machine::test
