// A process's cutting-optimiser values: the fixed settings, tool and holder data, initial values
// read from a text file, and the text files written for the programs that work on a computed
// CL file (the optimiser's parameter file, the interference check's header and tool files).
#include "kernel/milling/KQProfile.h"

#include "kernel/milling/KQCamParameter.h"
#include "kernel/milling/KeyValueLines.h"
#include "platform/CNumber.h"
#include "platform/ReplaceFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

namespace {

// Handed to platform::replaceFile with each of the three files written here, so they share one
// suffix for the temporary name.
constexpr const char* kTemporarySuffix = ".part";

// Both row tables draw on this one set. Each writer's switch has a case for every rule but prints
// nothing for those that belong to the other file, so a row given the wrong kind of rule drops out
// of the output without an error. A new rule needs a case in both switches.
enum class Rule {
    Text,         // one of the call's file names
    EmptyText,    // an empty text
    Optimiser,    // the optimiser value of the source key
    Process,      // the process value of the source key
    Edge,         // the process's cutter length as a real, 0 when it cannot be read
    Holder,       // the optimiser real, 0 while the holder check is off
    One,          // always 1
    EscapeLength, // approach lengths 1 and 2 added
    Zero,         // tool file: "0.0"
    ZeroInteger,  // tool file: "0"
};

// A null source means the row's own key is read. The argument counts only for Rule::Text rows,
// where it indexes the names array of FileOutOptimizeParameters and must stay within 0..5; other
// rows leave it at 0.
struct Row {
    const char* key;
    Rule rule;
    const char* source = nullptr; // the key read, when it is not the key written
    int argument = 0;             // the file name's place among the call's names
};

// The optimiser parameter file, row by row.
constexpr Row kOptimiserRows[] = {
    {"INPUT-CL", Rule::Text, nullptr, 0},
    {"OUTPUT-CL", Rule::Text, nullptr, 1},
    {"INPUT-SOLID", Rule::Text, nullptr, 2},
    {"OUTPUT-SOLID", Rule::Text, nullptr, 3},
    {"OUTPUT-LIST", Rule::Text, nullptr, 4},
    {"SOLID-COMMENT", Rule::EmptyText},
    {"REDU-NAME", Rule::EmptyText},
    {"SLOW-NAME", Rule::EmptyText},
    {"CLARC-NAME", Rule::EmptyText},
    {"INTERF-FILE", Rule::Text, nullptr, 5},
    {"COLOR", Rule::Optimiser},
    {"DIAM", Rule::Process, "cm_cutter_size"},
    {"RADIUS", Rule::Process, "cm_cutter_radius"},
    {"BOTTOM-DIAM", Rule::Optimiser},
    {"EDGE", Rule::Edge, "cm_cutter_length"},
    {"SHANK-DIAM", Rule::Optimiser},
    {"SHANK-LEN", Rule::Optimiser},
    {"TOOL-LEN", Rule::Optimiser},
    {"CHUCK-DIAM1", Rule::Holder},
    {"CHUCK-LEN1", Rule::Holder},
    {"CHUCK-DIAM2", Rule::Holder},
    {"CHUCK-LEN2", Rule::Holder},
    {"CHUCK-DIAM3", Rule::Holder},
    {"CHUCK-LEN3", Rule::Holder},
    {"HOLDER-DIAM", Rule::Holder},
    {"LIFE", Rule::Optimiser},
    {"G00-CHECK", Rule::Optimiser},
    {"SHANK-CHECK", Rule::One},
    {"HOLDER-CHECK", Rule::One},
    {"AP-CHECK", Rule::Optimiser},
    {"ADAPT-CHECK", Rule::Optimiser},
    {"HOLE-MODE", Rule::Optimiser},
    {"WARN-MODE", Rule::Optimiser},
    {"INCH-MODE", Rule::Optimiser},
    {"MODE", Rule::Optimiser},
    {"OPT-MODE", Rule::Optimiser},
    {"LINE-DIV", Rule::Optimiser},
    {"ARC-TOL", Rule::Optimiser},
    {"NOCUT-LEN", Rule::Optimiser},
    {"SAFETY-DIST", Rule::Optimiser},
    {"AP1-FLAG", Rule::Optimiser},
    {"AP1-LEN", Rule::Optimiser},
    {"AP1-FEED", Rule::Process, "cm_approach_zh1_speed"},
    {"AP2-FLAG", Rule::Optimiser},
    {"AP2-LEN", Rule::Optimiser},
    {"AP2-FEED", Rule::Process, "cm_approach_zh2_speed"},
    {"ESC_FLAG", Rule::Optimiser},
    {"ESC-LEN", Rule::EscapeLength},
    {"ESC-FEED", Rule::Process, "cm_escape_zh_speed"},
    {"CUT-AP", Rule::Optimiser},
    {"AUTO-CLEAR", Rule::Optimiser},
    {"AUTO-CL-XY", Rule::Optimiser},
    {"AUTO-CL-Z", Rule::Optimiser},
    {"AUTO-CL-G00", Rule::Optimiser},
    {"FEED-MODE", Rule::Optimiser},
    {"FEED-TYPE", Rule::Optimiser},
    {"CUT-FEED", Rule::Optimiser},
    {"STEP0", Rule::Optimiser},
    {"STEP1", Rule::Optimiser},
    {"STEP2", Rule::Optimiser},
    {"STEP3", Rule::Optimiser},
    {"STEP4", Rule::Optimiser},
    {"STEP5", Rule::Optimiser},
    {"STEP6", Rule::Optimiser},
    {"STEP7", Rule::Optimiser},
    {"STEP8", Rule::Optimiser},
    {"FEED0", Rule::Optimiser},
    {"FEED1", Rule::Optimiser},
    {"FEED2", Rule::Optimiser},
    {"FEED3", Rule::Optimiser},
    {"FEED4", Rule::Optimiser},
    {"FEED5", Rule::Optimiser},
    {"FEED6", Rule::Optimiser},
    {"FEED7", Rule::Optimiser},
    {"FEED8", Rule::Optimiser},
    {"FEED9", Rule::Optimiser},
    {"ANIM-MODE", Rule::Optimiser},
    {"ANIM-STEP", Rule::Optimiser},
    {"ANIM-TIMER", Rule::Optimiser},
    {"ANIM-COLOR", Rule::Optimiser},
    {"SLOW-MOD", Rule::Optimiser},
    {"SLOW-COLOR", Rule::Optimiser},
    {"SLOW-NUM", Rule::Optimiser},
    {"SLOW-ANG", Rule::Optimiser},
    {"SLOW-LEN", Rule::Optimiser},
    {"SLOW-FEED", Rule::Optimiser},
    {"REDU-MODE", Rule::Optimiser},
    {"REDU-ALLOW", Rule::Optimiser},
    {"REDU-LENG", Rule::Optimiser},
    {"REDU-VECT", Rule::Optimiser},
    {"REDU-AMAX", Rule::Optimiser},
    {"REDU-AMIN", Rule::Optimiser},
    {"CLARC-MODE", Rule::Optimiser},
    {"CLARC-CALC", Rule::Optimiser},
    {"CLARC-TOL", Rule::Optimiser},
    {"CLARC-RAD", Rule::Optimiser},
    {"CUT-PLANE", Rule::Optimiser},
    {"ORIGIN-X", Rule::Optimiser},
    {"ORIGIN-Y", Rule::Optimiser},
    {"ORIGIN-Z", Rule::Optimiser},
    {"AIRCUT-CONN", Rule::Optimiser},
};
// Ties the table to a fixed row count, so a row lost or doubled in an edit stops the build. A
// deliberate change to the table has to change this number too.
static_assert(std::size(kOptimiserRows) == 101);

// The interference check's tool file, row by row.
constexpr Row kToolRows[] = {
    {"DIAM", Rule::Process, "cm_cutter_size"},
    {"RADIUS", Rule::Process, "cm_cutter_radius"},
    {"THROUGH-D", Rule::Zero},
    {"THROUGH-H", Rule::Zero},
    {"EDGE", Rule::Process, "cm_cutter_length"},
    {"SHANK-DIAM", Rule::Optimiser},
    {"TAPER-REF", Rule::ZeroInteger},
    {"TAPER-Z", Rule::Zero},
    {"TAPER-ANG", Rule::Zero},
    {"TAPER-DIAM", Rule::Zero},
    {"SHANK-LEN", Rule::Optimiser},
    {"TOOL-LEN", Rule::Optimiser},
    {"CHUCK-DIAM1", Rule::Optimiser},
    {"CHUCK-LEN1", Rule::Optimiser},
    {"CHUCK-UND1", Rule::Optimiser, "CHUCK-DIAM1"},
    {"CHUCK-H1", Rule::Zero},
    {"CHUCK-TAPR1", Rule::Zero},
    {"CHUCK-DIAM2", Rule::Optimiser},
    {"CHUCK-LEN2", Rule::Optimiser},
    {"CHUCK-UND2", Rule::Optimiser, "CHUCK-DIAM2"},
    {"CHUCK-H2", Rule::Zero},
    {"CHUCK-TAPR2", Rule::Zero},
    {"HOLDER-DIAM", Rule::Optimiser},
    {"HOLDER-LEN", Rule::Zero},
    {"HOLDER-UND", Rule::Optimiser, "HOLDER-DIAM"},
    {"HOLDER-H", Rule::Zero},
    {"HOLDER-TAPR", Rule::Zero},
    {"QUIL-DIAM", Rule::Zero},
    {"RPM", Rule::Process, "cm_cutter_rpm"},
    {"CUT-FEED", Rule::Optimiser},
    {"F_HELICAL", Rule::Zero},
    {"F_SPIRAL", Rule::Zero},
    {"F_CONECT", Rule::Zero},
    {"AP1-FEED", Rule::Zero},
    {"AP2-FEED", Rule::Zero},
    {"F_APPHRZ", Rule::Zero},
    {"F_APPARC", Rule::Zero},
    {"ESC-FEED", Rule::Zero},
    {"ESC-LEN", Rule::Zero},
    {"F_ESCHRZ", Rule::Zero},
    {"F_ESCARC", Rule::Zero},
    {"F_AIRZ", Rule::Zero},
    {"F_AIRHRZ", Rule::Zero},
    {"ADAP1-FEED", Rule::Zero},
    {"ADAP1-LEN", Rule::Zero},
    {"ADAP2-FEED", Rule::Zero},
    {"ADAP2-LEN", Rule::Zero},
};
// The chuck and holder rows here use Rule::Optimiser, so their stored sizes are written even while
// HOLDER-CHECK is 0, unlike the same rows of the optimiser parameter file.
static_assert(std::size(kToolRows) == 47);

// For example, CHUCK-UND1 reads CHUCK-DIAM1 and so repeats that diameter, while COLOR has no
// source and reads COLOR.
const char* sourceOf(const Row& row)
{
    return row.source ? row.source : row.key;
}

// A value as the optimiser's programs read it: "%lf" for a key that reads as a real, else "%d"
// for one that reads as an integer, else a single blank.
template <typename Reader> std::string valueText(const char* key, Reader read)
{
    // The variable's type picks the reader's overload, and a return of 0 means the key was read.
    // The real is tried first, so a key that both overloads accept is written with six decimals:
    // 12.5 gives "12.500000".
    double real = 0.0;
    if (read(key, real) == 0)
        return platform::formatC("%lf", real);
    int integer = 0;
    if (read(key, integer) == 0)
        return platform::formatC("%d", integer);
    // The row is still written for an unreadable key, with nothing but blanks after the equals
    // sign, so the number and order of lines do not depend on which values exist.
    return " ";
}

// An unreadable key counts as 0, which lets callers add and subtract lengths without checking each
// read.
double optimiserReal(const KQProfile& process, const char* key)
{
    double value = 0.0;
    return process.GetOptValue(key, value) == 0 ? value : 0.0;
}

// The counterpart for process values, with the same fallback to 0; it looks through the process's
// own blocks, not the optimiser block.
double processReal(const KQProfile& process, const char* key)
{
    double value = 0.0;
    return process.GetValue(key, value) == 0 ? value : 0.0;
}

// SetToolData and SetHolderData both store their result through here, so neither can leave a
// negative shank length.
void setShankLength(KQProfile& process, double length)
{
    process.SetOptValue("SHANK-LEN", std::max(length, 0.0), 0);
}

} // namespace

// The whole text is built in memory before the file is touched. The rows show the values stored at
// this moment, so tool data, holder data, initial values and fixed switches must be set before the
// call.
int KQProfile::FileOutOptimizeParameters(const char* path, const char* inputCl, const char* outputCl,
                                         const char* inputSolid, const char* outputSolid, const char* outputList,
                                         const char* interfFile)
{
    if (!path)
        return -1;
    // The order must match the argument numbers in the table's Text rows: 0 is INPUT-CL, 4 is
    // OUTPUT-LIST and 5 is INTERF-FILE.
    const char* names[] = {inputCl, outputCl, inputSolid, outputSolid, outputList, interfFile};
    // Starts at 0, so without a stored value the holder check counts as off. The value only
    // governs the Holder rows; the HOLDER-CHECK row itself is written as 1 either way.
    int holderCheck = 0;
    (void)GetOptValue("HOLDER-CHECK", holderCheck);
    // The auto& parameter lets valueText call the same lambda with a double and then an int, each
    // reaching the matching GetOptValue overload.
    auto optimiser = [this](const char* key, auto& value) { return GetOptValue(key, value); };
    auto processValue = [this](const char* key, auto& value) { return GetValue(key, value); };

    std::string text;
    for (const Row& row : kOptimiserRows) {
        switch (row.rule) {
        case Rule::Text:
        case Rule::EmptyText: {
            // EmptyText rows carry the default argument 0, so the rule has to be tested before
            // indexing; otherwise SOLID-COMMENT and its like would receive the INPUT-CL name. A
            // null name becomes "" because %s must not be given a null pointer.
            const char* name = row.rule == Rule::Text ? names[row.argument] : nullptr;
            platform::appendFormatC(text, "%s   = \"%s\"\n", row.key, name ? name : "");
            break;
        }
        case Rule::Optimiser:
            platform::appendFormatC(text, "%s = %s\n", row.key, valueText(sourceOf(row), optimiser).c_str());
            break;
        case Rule::Process:
            platform::appendFormatC(text, "%s = %s\n", row.key, valueText(sourceOf(row), processValue).c_str());
            break;
        // Differs from Process when the cutter length cannot be read: this prints 0.000000 instead
        // of a blank. It uses row.source directly, so an Edge row must name its source.
        case Rule::Edge:
            platform::appendFormatC(text, "%s = %lf\n", row.key, processReal(*this, row.source));
            break;
        // With the check off, a stored CHUCK-DIAM1 of 63 is written as 0.000000; the stored value
        // itself is not changed.
        case Rule::Holder:
            platform::appendFormatC(text, "%s = %lf\n", row.key,
                                    holderCheck == 0 ? 0.0 : optimiserReal(*this, row.key));
            break;
        case Rule::One:
            platform::appendFormatC(text, "%s = %d\n", row.key, 1);
            break;
        // The length is derived, not read from an ESC-LEN value: AP1-LEN 3 and AP2-LEN 2 give
        // 5.000000. A length that cannot be read adds 0.
        case Rule::EscapeLength:
            platform::appendFormatC(text, "%s = %lf\n", row.key,
                                    optimiserReal(*this, "AP1-LEN") + optimiserReal(*this, "AP2-LEN"));
            break;
        case Rule::Zero:
        case Rule::ZeroInteger:
            break; // tool file rows only
        }
    }
    return platform::replaceFile(path, text.data(), text.size(), kTemporarySuffix) ? 0 : -1;
}

// The header names the tool file, yet is written before it. A result of -2 therefore leaves a new
// header whose INF-TOOL entry may point to a tool file that is absent or from an earlier run.
int KQProfile::FileOutCltovlParameters(const char* headerPath, const char* toolPath, const char* solid, const char* cl,
                                       const char*, double safeValue)
{
    if (!headerPath)
        return -1;
    const std::string header =
        platform::formatC("INPUT-SOLID=\"%s\"\nINPUT-CL=\"%s\"\nINF-TOOL=\"%s\"\nSAFE-VALUE= %lf\nINCH_DATA=1.0\n",
                          solid ? solid : "", cl ? cl : "", toolPath ? toolPath : "", safeValue);
    // A failure here returns before the tool file is touched.
    if (!platform::replaceFile(headerPath, header.data(), header.size(), kTemporarySuffix))
        return -1;
    // Tested only after the header is written, so a null tool path still yields a header, with
    // INF-TOOL="", and the result -2.
    if (!toolPath)
        return -2;

    auto optimiser = [this](const char* key, auto& value) { return GetOptValue(key, value); };
    auto processValue = [this](const char* key, auto& value) { return GetValue(key, value); };
    std::string text;
    for (const Row& row : kToolRows) {
        // These lines have no blank before the equals sign, "KEY= value", where the optimiser
        // parameter file has "KEY = value".
        switch (row.rule) {
        case Rule::Optimiser:
            platform::appendFormatC(text, "%s= %s\n", row.key, valueText(sourceOf(row), optimiser).c_str());
            break;
        case Rule::Process:
            platform::appendFormatC(text, "%s= %s\n", row.key, valueText(sourceOf(row), processValue).c_str());
            break;
        case Rule::Zero:
            platform::appendFormatC(text, "%s= 0.0\n", row.key);
            break;
        case Rule::ZeroInteger:
            platform::appendFormatC(text, "%s= 0\n", row.key);
            break;
        case Rule::Text:
        case Rule::EmptyText:
        case Rule::Edge:
        case Rule::Holder:
        case Rule::One:
        case Rule::EscapeLength:
            break; // optimiser file rows only
        }
    }
    return platform::replaceFile(toolPath, text.data(), text.size(), kTemporarySuffix) ? 0 : -2;
}

// Values go straight to the optimiser block, and the reader's result is returned as it is. Without
// an optimiser block every line is passed over, but the result still tells whether the file was
// read.
int KQProfile::LoadInitialValueOptParams(const char* path)
{
    return readKeyValueLines(path, [this](const char* key, const char* value) {
        if (!optimizer || !value)
            return;
        // The block decides how the text is converted: type 1 as an integer, type 2 as a real. Any
        // other type means the line is ignored.
        const int type = optimizer->GetOptParameterType(key);
        if (type == 1) {
            int v = 0;
            // Stored only after a successful conversion; otherwise the initial 0 of v would
            // overwrite the value already in the block.
            if (platform::scanC(value, "%d", &v) == 1)
                optimizer->SetOptParameter(key, v);
        } else if (type == 2) {
            double v = 0.0;
            if (platform::scanC(value, "%lf", &v) == 1)
                optimizer->SetOptParameter(key, v);
        }
    });
}

// HOLDER-CHECK is not among these switches, so the Holder rows depend on what was stored for it
// elsewhere. The SHANK-CHECK 0 set here does not show in the parameter file, where that row is
// written as 1.
int KQProfile::SetFixedOptParams()
{
    static constexpr std::pair<const char*, int> kFixed[] = {
        {"G00-CHECK", 1}, {"AP-CHECK", 0}, {"SHANK-CHECK", 0}, {"WARN-MODE", 0},   {"HOLE-MODE", 0},
        {"AP1-FLAG", 1},  {"AP2-FLAG", 1}, {"ESC_FLAG", 1},    {"AUTO-CL-G00", 1},
    };
    for (const auto& [key, value] : kFixed)
        SetOptValue(key, value, 0);
    return 0;
}

// With tool length 120, optimiser tool length 100 and shank length 50, SHANK-LEN becomes 50 - (120
// - 100) = 30; with shank length 15 it would be -5 and is stored as 0. The tool length is used
// only for this difference and is not stored here.
int KQProfile::SetToolData(double toolLength, double shankDiameter, double shankLength, double optToolLength)
{
    // Kept so that SetHolderData can work out the shank length again later. Touch 0 keeps the
    // change from requiring new CL data.
    SetValue("cm_shank_length", shankLength, /*touch=*/0);
    SetOptValue("SHANK-DIAM", shankDiameter, 0);
    SetOptValue("TOOL-LEN", optToolLength, 0);
    // The shank shows below the holder by what the optimiser's shorter tool leaves of it.
    setShankLength(*this, shankLength - (toolLength - optToolLength));
    return 0;
}

// Call it after SetToolData, since it reads back the cm_shank_length and TOOL-LEN stored there.
// The tool length comes from cm_tool_length, so both methods agree only if that equals the length
// given to SetToolData.
int KQProfile::SetHolderData(int, const double* holder)
{
    // Without holder data nothing changes, SHANK-LEN included, and the result is still 0.
    if (!holder)
        return 0;
    // The order is that of the caller's array, chuck 3 before chuck 1 and each diameter before its
    // length. Reordering the keys would store sizes under the wrong chuck.
    static constexpr const char* kKeys[] = {"HOLDER-DIAM", "CHUCK-DIAM3", "CHUCK-LEN3", "CHUCK-DIAM2",
                                            "CHUCK-LEN2",  "CHUCK-DIAM1", "CHUCK-LEN1"};
    // Reads seven values without a length check, so the caller's array must hold at least that
    // many.
    for (int i = 0; i < 7; ++i)
        SetOptValue(kKeys[i], holder[i], 0);
    // The holder sizes play no part in this formula. If TOOL-LEN cannot be read it counts as 0, so
    // shank 50 and tool 120 give 50 - 120 = -70, stored as 0.
    setShankLength(*this, processReal(*this, "cm_shank_length") -
                              (processReal(*this, "cm_tool_length") - optimiserReal(*this, "TOOL-LEN")));
    return 0;
}
