/*
 * Keeps the optimiser's parameters as typed values, each with a flag telling whether it was given,
 * and turns raw settings into a consistent set. Link file, companion file and command line all
 * feed one setter, where a later source overwrites an earlier one. The run clears the store, reads
 * the files, sets the file arguments, derives modes, applies overrides and then checks. Values
 * filled in by the program mostly leave the flag alone, so later tests can still tell them from
 * the user's. A refused number is only remembered while reading and is reported by the check.
 */
#include "diravu/lib/ParameterStore.h"

#include "platform/Check.h"
#include "platform/RegularFile.h"
#include "platform/SameFile.h"

#include <cerrno>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tavdiravu {
namespace {

// Slack for comparing sums of lengths. It equals the run's default working tolerance but stays the
// same in inch mode, as the run picks its finer tolerances only after check().
constexpr double kWorkingToleranceMm = 0.0001;

// "%d": leading blanks, a sign and digits; whatever follows is ignored.
bool parseInteger(const std::string& text, int& value)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    const long parsed = std::strtol(begin, &end, 10);
    // No digits were consumed: the caller's value stays untouched. "12.7" gives 12, "abc" gives
    // false.
    if (end == begin)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

// "%lf": as above for a floating-point number.
bool parseDouble(const std::string& text, double& value)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtod also accepts "inf" and "nan" and returns infinity on overflow; setByKey() filters
    // those out.
    const double parsed = std::strtod(begin, &end);
    if (end == begin)
        return false;
    value = parsed;
    return true;
}

bool startsWith(std::string_view text, std::string_view prefix)
{
    // substr() clamps to the length of the text, so a text shorter than the prefix compares
    // unequal instead of reading past its end.
    return text.substr(0, prefix.size()) == prefix;
}

std::string feedKey(int band)
{
    return "FEED" + std::to_string(band);
}
std::string stepKey(int band)
{
    return "STEP" + std::to_string(band);
}

} // namespace

// Assigning a fresh store resets values, given flags, the stored count and the remembered refusal
// together, so nothing of an earlier run is left.
void ParameterStore::clear()
{
    *this = ParameterStore{};
}

const ParameterRow& ParameterStore::row(std::string_view key) const
{
    const ParameterRow* found = findByAnyKey(key);
    CARVONA_CHECK(found != nullptr, "unknown optimiser parameter");
    return *found;
}

const ParameterRow& ParameterStore::row(std::string_view key, ParameterType type) const
{
    // A slot is an index into the array of its own type only, so the type must be checked before
    // the slot is used.
    const ParameterRow& found = row(key);
    CARVONA_CHECK(found.type == type, "optimiser parameter read with the wrong type");
    return found;
}

bool& ParameterStore::givenFlag(const ParameterRow& r)
{
    switch (r.type) {
    case ParameterType::String:
        return textGiven_[r.slot];
    case ParameterType::Integer:
        return integerGiven_[r.slot];
    case ParameterType::Double:
        return realGiven_[r.slot];
    }
    CARVONA_CHECK(false, "bad parameter type");
}

int ParameterStore::integer(std::string_view key) const
{
    return integers_[row(key, ParameterType::Integer).slot];
}
double ParameterStore::real(std::string_view key) const
{
    return reals_[row(key, ParameterType::Double).slot];
}
const std::string& ParameterStore::text(std::string_view key) const
{
    return texts_[row(key, ParameterType::String).slot];
}

bool ParameterStore::given(std::string_view key) const
{
    // The cast lets this const method share the slot selection of givenFlag(); the flag is only
    // read here.
    return const_cast<ParameterStore*>(this)->givenFlag(row(key));
}

// With markGiven false the flag keeps its state: a default does not pass for a user's setting, and
// a flag already set is not cleared. setReal() and setText() work the same way.
void ParameterStore::setInteger(std::string_view key, int value, bool markGiven)
{
    const ParameterRow& r = row(key, ParameterType::Integer);
    integers_[r.slot] = value;
    if (markGiven)
        integerGiven_[r.slot] = true;
}

void ParameterStore::setReal(std::string_view key, double value, bool markGiven)
{
    const ParameterRow& r = row(key, ParameterType::Double);
    reals_[r.slot] = value;
    if (markGiven)
        realGiven_[r.slot] = true;
}

void ParameterStore::setText(std::string_view key, std::string value, bool markGiven)
{
    const ParameterRow& r = row(key, ParameterType::String);
    texts_[r.slot] = std::move(value);
    if (markGiven)
        textGiven_[r.slot] = true;
}

// Only the flag is dropped; the stored value remains and must be reset separately where it
// matters.
void ParameterStore::clearGiven(std::string_view key)
{
    givenFlag(row(key)) = false;
}

// The one entry for settings in text form. Unknown keys, empty values, values starting with
// "UNDEF" and unparsable numbers are passed over silently, leaving what an earlier source stored.
void ParameterStore::setByKey(std::string_view key, std::string_view value)
{
    if (key.empty())
        return;
    const ParameterRow* r = findByLongKey(key);
    if (r == nullptr || value.empty() || startsWith(value, "UNDEF"))
        return;
    const std::string valueText(value);
    switch (r->type) {
    case ParameterType::Integer: {
        int parsed = 0;
        if (!parseInteger(valueText, parsed))
            return;
        // The taper reference is read as 0 lower face / 1 upper face and kept the other way round;
        // the rapid mode's 0 and 1 are kept toggled as well.
        if (key == "TOOL_TAPER_ORIGIN")
            parsed = parsed == 0 ? 1 : 0;
        else if (key == "OPT_G00_MODE" && (parsed == 0 || parsed == 1))
            parsed = 1 - parsed;
        integers_[r->slot] = parsed;
        integerGiven_[r->slot] = true;
        // Counts successful stores, so a key set twice counts twice. The run reads the count after
        // the link file and refuses a link file that stored nothing.
        ++valuesStored_;
        return;
    }
    case ParameterType::Double: {
        double parsed = 0;
        if (!parseDouble(valueText, parsed))
            return;
        const bool diameter = key == "OPT_TOOL_DIAM";
        // A non-finite number, or a tool diameter below 0 or above the limit, is not stored. Only
        // the first refusal is kept, with its source, key and text; check() later reports it as
        // 5181.
        if (!std::isfinite(parsed) || (diameter && !(parsed >= 0 && parsed <= kLargestToolDiameter))) {
            if (refused_.empty())
                refused_ = source_ + ": " + std::string(key) + " " + valueText;
            return;
        }
        reals_[r->slot] = parsed;
        realGiven_[r->slot] = true;
        ++valuesStored_;
        return;
    }
    case ParameterType::String: {
        std::string stored = valueText;
        if (stored.size() >= 2 && stored.front() == '"' && stored.back() == '"') {
            // A bare pair of quotes holds no text and counts as not given. Otherwise exactly one
            // quote is taken off each end.
            if (stored.size() == 2)
                return;
            stored = stored.substr(1, stored.size() - 2);
        }
        texts_[r->slot] = std::move(stored);
        textGiven_[r->slot] = true;
        ++valuesStored_;
        return;
    }
    }
}

// Returns false only when the file cannot be opened; true does not mean that a value was stored.
bool ParameterStore::readFile(const std::filesystem::path& path, bool plain)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    source_ = path.string();
    // Only -1 means that lines are skipped. A plain file starts at 4, so its lines count without
    // any section header.
    int section = plain ? 4 : -1;
    // The names are matched letter for letter, so "APPROAH" must keep this spelling to match its
    // section.
    static constexpr std::string_view kSections[] = {"TOOL", "CONDITION", "APPROAH", "OPTIMIZE"};
    std::string line;
    while (std::getline(in, line)) {
        if (startsWith(line, "SECTION")) {
            // Skips the seven letters of "SECTION" and the separator after them.
            const std::string_view rest = line.size() > 8 ? std::string_view(line).substr(8) : std::string_view();
            for (int i = 0; i < 4; ++i) {
                if (rest.find(kSections[i]) != std::string_view::npos) {
                    section = i;
                    break;
                }
            }
            continue;
        }
        if (startsWith(line, "ENDSECTION")) {
            // A plain file has no outside to return to, so the end mark leaves it readable.
            if (!plain)
                section = -1;
            continue;
        }
        if (section == -1 || startsWith(line, "#"))
            continue;
        // With '=' made a blank, "KEY=VALUE", "KEY = VALUE" and "KEY VALUE" all split into the
        // same two words. The carriage return of a CRLF line counts as a blank too and stays out
        // of the value.
        for (char& c : line) {
            if (c == '=')
                c = ' ';
        }
        std::istringstream words(line);
        std::string key;
        std::string value;
        if (words >> key >> value)
            setByKey(key, value);
    }
    return true;
}

std::string ParameterStore::ccmPath(const std::string& ylkPath)
{
    // The last four characters are replaced whatever they are: "part.ylk" gives "part.ccm", and a
    // name under four characters gives an empty path.
    return ylkPath.size() < 4 ? std::string() : ylkPath.substr(0, ylkPath.size() - 4) + ".ccm";
}

void ParameterStore::readCcmFile(const std::string& ylkPath)
{
    // The companion is optional, so a failed open is ignored. Read after the link file, its values
    // win.
    if (const std::string ccm = ccmPath(ylkPath); !ccm.empty())
        (void)readFile(ccm, /*plain=*/true);
}

void ParameterStore::setFileArguments(std::string_view inputCl, std::string_view inputSolid, std::string_view outputCl,
                                      std::string_view outputSolid)
{
    const std::string_view values[] = {inputCl, inputSolid, outputCl, outputSolid};
    const std::string_view keys[] = {"INPUT-CL", "INPUT-SOLID", "OUTPUT-CL", "OUTPUT-SOLID"};
    for (int i = 0; i < 4; ++i) {
        // The first empty argument ends the method: later ones are not looked at and no list file
        // name is derived.
        if (values[i].empty())
            return;
        setText(keys[i], std::string(values[i]));
    }
    // "out.ycl" gives "out.lst", unless a file already named the list. Overrides come later, so
    // they do not change the name derived here.
    if (given("OUTPUT-CL") && !given("OUTPUT-LIST")) {
        std::filesystem::path list(text("OUTPUT-CL"));
        list.replace_extension(".lst");
        setText("OUTPUT-LIST", list.string());
    }
}

void ParameterStore::applyOverrides(std::span<const std::string> arguments)
{
    source_ = "the command line";
    for (const std::string& argument : arguments) {
        if (argument.empty())
            return;
        // Splits at the first '=', so the value may itself contain one. Unlike a file line, the
        // value is not cut at blanks.
        const std::size_t equals = argument.find('=');
        if (equals == std::string::npos)
            continue;
        setByKey(std::string_view(argument).substr(0, equals), std::string_view(argument).substr(equals + 1));
    }
}

// Runs before the overrides, so it sees only the values of the files and the file arguments, and
// an override can still replace what it derives.
void ParameterStore::derive()
{
    const int feedMode = integer("FEED-MODE");
    // Modes 3 to 9 are kept as read; anything else is recomputed to 0, 2 or 12. 2 and 12 share the
    // last digit that check() tests.
    if (feedMode < 3 || feedMode > 9) {
        int derived = 0;
        if (integer("OPT_VARI_FEED") == 1)
            derived = integer("OPT_VARI_SUBJECT") != 0 ? 2 : 12;
        setInteger("FEED-MODE", derived);
    }
    setInteger("CLARC-MODE", integer("OPT_COMP_FLAG") == 1 ? 1 : 0);

    int slowMode = 0;
    if (integer("OPT_COR_SLOW_FLAG") == 1) {
        // The added 1 keeps mode 0 apart from "off". Mode 1 with both flags set gives 2 + 16 + 32
        // = 50.
        slowMode = integer("OPT_COR_SLOW_MODE") + 1;
        if (integer("OPT_COR_FAST_FLAG") == 1)
            slowMode += 16;
        if (integer("OPT_COR_CON_FLAG") == 1)
            slowMode += 32;
    }
    setInteger("SLOW-MOD", slowMode, /*markGiven=*/false);

    const int mode = integer("MODE");
    // Any non-zero mode becomes 2, so only 0, 1 or 2 leaves this method.
    if (mode != 0)
        setInteger("MODE", 2, /*markGiven=*/false);
    else if (integer("AUTO-CLEAR") == 1 || integer("OPT_VARI_FEED") == 1)
        setInteger("MODE", 1, /*markGiven=*/false);

    if (given("OPT_VARI_OUTER_FEED_FLAG") && integer("OPT_VARI_OUTER_FEED_FLAG") == 1) {
        if (integer("OPT_VARI_FEED") == 1 && !given("OUTER-FEED"))
            setReal("OUTER-FEED", 110.0);
        else if (integer("OPT_VARI_FEED") == 0)
            setInteger("OPT_VARI_OUTER_FEED_FLAG", 0, /*markGiven=*/false);
    }
}

// Returns the first fault found, so the order of the tests decides which message appears. It also
// changes the store, filling defaults and correcting values that later steps use.
ParameterError ParameterStore::check()
{
    if (!refused_.empty())
        return {5181, refused_};
    const int mode = integer("MODE");
    if (mode != 2)
        setInteger("OPT-MODE", 0, /*markGiven=*/false);

    if (!given("INPUT-CL"))
        return {5001, {}};
    // Only mode 2 needs an output CL file; in other modes it may be left out.
    if (!given("OUTPUT-CL") && mode == 2)
        return {5002, {}};
    if (!given("INPUT-SOLID"))
        return {5003, {}};
    std::error_code error;
    if (!std::filesystem::exists(text("INPUT-CL"), error))
        return {5001, text("INPUT-CL")};
    if (!std::filesystem::exists(text("INPUT-SOLID"), error))
        return {5003, text("INPUT-SOLID")};
    // A device or a FIFO under an output's name would be replaced by a file.
    for (const auto& [key, code] : {std::pair{"OUTPUT-CL", 5002}, std::pair{"OUTPUT-SOLID", 5153}}) {
        if (!given(key))
            continue;
        if (const std::string fault = platform::outputFileFault(text(key)); !fault.empty())
            return {code, text(key) + ": " + fault};
    }
    // The solid would be written over the CL file, or the CL file over the solid.
    if (given("OUTPUT-CL") && given("OUTPUT-SOLID") && platform::isSameFile(text("OUTPUT-CL"), text("OUTPUT-SOLID")))
        return {5002, text("OUTPUT-CL") + ": the output CL file and the output solid are one file"};

    if (mode == 2 && given("SAFETY-DIST") && real("SAFETY-DIST") < 0.01)
        return {5011, {}};
    // Twice the radius may equal the diameter: 5 on 10 passes, 6 on 10 fails.
    if (given("DIAM") && given("RADIUS") && 2 * real("RADIUS") > real("DIAM"))
        return {5022, {}};
    if ((given("EDGE") || given("SHANK-LEN")) &&
        real("TOOL-LEN") + kWorkingToleranceMm < real("SHANK-LEN") + real("EDGE"))
        return {5023, {}};

    // An edge length under 0.01 is treated like one not given; the shank check further down uses
    // the same result.
    const bool edgeMissing = !given("EDGE") || real("EDGE") < 0.01;
    int feedMode = integer("FEED-MODE");
    if ((feedMode % 10 == 2 || feedMode % 10 == 3 || mode == 1 || mode == 3) && edgeMissing)
        return {5024, {}};
    // The stored 0 matters to the run, which turns MODE 0 into 1 for a non-zero FEED-MODE.
    if (feedMode == 10) {
        feedMode = 0;
        setInteger("FEED-MODE", 0, /*markGiven=*/false);
    }

    if (feedMode % 10 == 2) {
        // Here the band feeds are percentages of CUT-FEED, which the run converts later: 80 of
        // 1000 becomes 800.
        if (integer("FEED-TYPE") == 1 && !given("CUT-FEED"))
            return {5051, {}};
        if (!given("FEED0"))
            return {5032, {}};
        // Nine steps separate ten feeds, so STEPn needs FEEDn+1. Bands go upwards because a
        // missing step copies its feed onwards: with FEED1 at 60 and no steps from STEP1 on, FEED2
        // to FEED9 all become 60. The copy replaces even a given feed.
        for (int band = 0; band <= 8; ++band) {
            const std::string step = stepKey(band);
            const std::string nextFeed = feedKey(band + 1);
            if (given(step)) {
                if (!given(nextFeed))
                    return {5032, {}};
                if (!(real(step) > 0 && real(step) <= 100))
                    return {5041, {}};
            } else {
                setReal(nextFeed, real(feedKey(band)), /*markGiven=*/false);
                setReal(step, 100, /*markGiven=*/false);
            }
        }
    } else if (feedMode % 10 == 1 && !given("CUT-FEED")) {
        return {5051, {}};
    }

    if (integer("SHANK-CHECK") != 0 && edgeMissing)
        return {5024, {}};

    static constexpr std::pair<std::string_view, std::string_view> kMoves[] = {
        {"AP1-LEN", "AP1-FEED"}, {"AP2-LEN", "AP2-FEED"}, {"ESC-LEN", "ESC-FEED"}};
    for (const auto& [length, feed] : kMoves) {
        // A move without a feed is dropped by setting its length to 0. A given feed strictly
        // between -1 and 1 becomes 100, while -1 itself is kept.
        if (real(length) > 0 && !given(feed))
            setReal(length, 0, /*markGiven=*/false);
        if (given(feed) && real(feed) > -1 && real(feed) < 1)
            setReal(feed, 100, /*markGiven=*/false);
    }

    if (integer("G00-CHECK") == 3 && !given("AP1-FEED") && !given("AP2-FEED"))
        return {5032, {}};
    if (given("CUT-ZMAX") && given("CUT-ZMIN") && real("CUT-ZMIN") > real("CUT-ZMAX"))
        return {5026, {}};

    if (mode == 0) {
        setReal("CUT-TOL", 0, /*markGiven=*/false);
        // The flag must be cleared explicitly, since setting the value above does not touch it. In
        // other modes a tolerance beyond 1 either way becomes 0 but still counts as given.
        clearGiven("CUT-TOL");
    } else if (given("CUT-TOL") && std::fabs(real("CUT-TOL")) > 1) {
        setReal("CUT-TOL", 0, /*markGiven=*/false);
    }

    if (feedMode % 10 == 3) {
        if (!given("CUT-VOLUME"))
            return {5072, {}};
        if (given("FEED-RATIO"))
            setReal("FEED-RATIO", std::clamp(real("FEED-RATIO"), 0.0, 50.0), /*markGiven=*/false);
        else
            setReal("FEED-RATIO", 10, /*markGiven=*/false);
    }

    if (integer("NUM-EDGE") < 1)
        setInteger("NUM-EDGE", 1, /*markGiven=*/false);
    if (integer("ROTATION") < 1)
        setInteger("ROTATION", 1, /*markGiven=*/false);
    // An empty error tests as false in the run, which then carries on.
    return {};
}

} // namespace tavdiravu
