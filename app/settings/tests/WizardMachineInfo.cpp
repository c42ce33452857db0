// A machine-information library for the wizard and settings-sheet tests, with the models whose
// rules differ:
//   machine 2  "Maple"    options 2: changer 41 (stock 4, 6, 8), table 22
//   machine 6  "Aspen"    options 3: rotary units 31, 32; changer 46 (stock 4, 8); table 22
//   machine 9  "Poplar"   options 1: rotary units 6, 31; tables 10, 11, 12, 13
//   machine 14 "Willow"   options 2: changer 4 (stock 10); tables 22, 23
//   machine 15 "Spruce"   options 0: the library lists neither spindles nor tables
// Machine m lists the spindles 10m+1 and 10m+2 ("S-<id>"), option bits ignored.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

// Answers every machine query from constants and keeps no state between calls. A caller first
// lists ids, then passes them to the calls that describe a machine, spindle, table, rotary unit or
// tool changer. Results go into buffers the caller supplies. Enumerations return the number of ids
// written and name lookups return 0 for no match, while the describing calls that can fail return
// -1.
void copyName(char* out, const char* name)
{
    // strncpy fills the rest of the 127 bytes with zeros, so even a short name writes 128 bytes
    // and each name buffer must be that large. A longer name is cut and gets its end from the next
    // line.
    std::strncpy(out, name, 127);
    out[127] = '\0';
}

bool known(std::int32_t id)
{
    return id == 2 || id == 6 || id == 9 || id == 14 || id == 15;
}

/// Looked up here, never through the exported entry, which a program's own symbol could hide.
const char* machineName(std::int32_t id)
{
    // An id outside the list also ends up as "Spruce", so callers check known() first or loop over
    // listed ids.
    return id == 2 ? "Maple" : id == 6 ? "Aspen" : id == 9 ? "Poplar" : id == 14 ? "Willow" : "Spruce";
}

} // namespace

extern "C" {

// Returns how many ids were written, not how many exist: a capacity of 3 gives 2, 6, 9 and the
// answer 3.
std::int32_t EnumMachine(std::int32_t capacity, std::int32_t ids[])
{
    const std::int32_t all[] = {2, 6, 9, 14, 15};
    std::int32_t n = 0;
    for (std::int32_t id : all) {
        if (n < capacity)
            ids[n++] = id;
    }
    return n;
}

std::int32_t GetMachineName(std::int32_t id, char* name)
{
    if (!known(id))
        return -1;
    copyName(name, machineName(id));
    return 0;
}

std::int32_t GetMachineIdFromName(const char* name)
{
    for (std::int32_t id : {2, 6, 9, 14, 15}) {
        if (std::strcmp(machineName(id), name) == 0)
            return id;
    }
    return 0;
}

// Drops everything up to the first blank, so "Vendor Maple" finds machine 2. A name with two
// blanks keeps its last two words and matches no model.
std::int32_t GetMachineIdFromDriverName(const char* name)
{
    const char* blank = std::strchr(name, ' ');
    const char* model = blank != nullptr ? blank + 1 : name;
    for (std::int32_t id : {2, 6, 9, 14, 15}) {
        if (std::strcmp(machineName(id), model) == 0)
            return id;
    }
    return 0;
}

std::int32_t GetMachineInfo(std::int32_t id, std::int32_t, std::int32_t* level, double* minFeed, double* maxFeed,
                            double* resolution, double stroke[3])
{
    // An unknown id returns before any output is written. The level of a known machine is its own
    // id.
    if (!known(id))
        return -1;
    *level = id;
    *minFeed = 10.0;
    *maxFeed = 1000.0;
    *resolution = 0.01;
    stroke[0] = 200.0;
    stroke[1] = 150.0;
    stroke[2] = 60.0;
    return 0;
}

// Bit 1 goes with rotary units and bit 2 with a changer, so machine 6, which has both, answers 3.
// The values must agree with EnumRotationUnit and GetATCOption below.
std::int32_t GetMachineOption(std::int32_t id)
{
    switch (id) {
    case 2:
        return 2;
    case 6:
        return 3;
    case 9:
        return 1;
    case 14:
        return 2;
    default:
        return 0;
    }
}

bool IsEnableWorkSense(std::int32_t)
{
    return false;
}

bool IsFileOutput(std::int32_t)
{
    return false;
}

std::int32_t EnumSpindle(std::int32_t machine, std::int32_t, std::int32_t capacity, std::int32_t ids[])
{
    // All or nothing: room for fewer than two ids gives none. Machine 9 yields 91 and 92.
    if (!known(machine) || machine == 15 || capacity < 2)
        return 0;
    ids[0] = 10 * machine + 1;
    ids[1] = 10 * machine + 2;
    return 2;
}

std::int32_t GetSpindleInfo(std::int32_t id, char* name, std::int32_t* minSpeed, std::int32_t* maxSpeed,
                            double* toolLimit)
{
    char text[32];
    std::snprintf(text, sizeof text, "S-%d", id);
    copyName(name, text);
    *minSpeed = 3000;
    *maxSpeed = 12000;
    *toolLimit = 6.0;
    return 0;
}

std::int32_t EnumTable(std::int32_t machine, std::int32_t capacity, std::int32_t ids[])
{
    // The largest list has four tables, and less room is refused for every machine, even one with
    // a single table.
    if (capacity < 4)
        return 0;
    switch (machine) {
    case 2:
    case 6:
        ids[0] = 22;
        return 1;
    case 9:
        ids[0] = 10;
        ids[1] = 11;
        ids[2] = 12;
        ids[3] = 13;
        return 4;
    case 14:
        ids[0] = 22;
        ids[1] = 23;
        return 2;
    default:
        return 0;
    }
}

std::int32_t GetTableStroke(std::int32_t table, std::int32_t, std::int32_t, char* name, double stroke[3],
                            double* further)
{
    char text[32];
    std::snprintf(text, sizeof text, "T-%d", table);
    copyName(name, text);
    // Smaller on each axis than the 200, 150, 60 that GetMachineInfo reports.
    stroke[0] = 180.0;
    stroke[1] = 140.0;
    stroke[2] = 50.0;
    *further = 0.0;
    return 0;
}

// There is no capacity argument, so the caller's array needs room for two ids.
std::int32_t EnumRotationUnit(std::int32_t machine, std::int32_t ids[])
{
    if (machine == 6) {
        ids[0] = 31;
        ids[1] = 32;
        return 2;
    }
    if (machine == 9) {
        ids[0] = 6;
        ids[1] = 31;
        return 2;
    }
    return 0;
}

std::int32_t GetRotationUnitOption(std::int32_t machine)
{
    // Names the first unit that EnumRotationUnit lists for the machine, or 0 when it has none.
    return machine == 6 ? 31 : machine == 9 ? 6 : 0;
}

std::int32_t GetATCOption(std::int32_t machine)
{
    return machine == 2 ? 41 : machine == 6 ? 46 : machine == 14 ? 4 : 0;
}

std::int32_t GetRotationUnitInfoEx(std::int32_t id, char* name, bool* cylinder, double stroke[3], double* further,
                                   double clamp[2], bool* strokeApplies)
{
    char text[32];
    std::snprintf(text, sizeof text, "R-%d", id);
    copyName(name, text);
    *cylinder = true;
    stroke[0] = 120.0;
    stroke[1] = 80.0;
    stroke[2] = 40.0;
    *further = 0.0;
    clamp[0] = 0.0;
    clamp[1] = 0.0;
    *strokeApplies = false;
    // The id is judged last, so an unknown unit returns -1 with its outputs already filled.
    return id == 6 || id == 31 || id == 32 ? 0 : -1;
}

// Fills only the first count entries of sizes, which needs room for three. An unknown changer
// still gets a name, with a count of 0 and -1.
std::int32_t GetATCInfo(std::int32_t id, char* name, std::int32_t* count, std::int32_t sizes[])
{
    char text[32];
    std::snprintf(text, sizeof text, "C-%d", id);
    copyName(name, text);
    switch (id) {
    case 41:
        *count = 3;
        sizes[0] = 4;
        sizes[1] = 6;
        sizes[2] = 8;
        return 0;
    case 46:
        *count = 2;
        sizes[0] = 4;
        sizes[1] = 8;
        return 0;
    case 4:
        *count = 1;
        sizes[0] = 10;
        return 0;
    default:
        *count = 0;
        return -1;
    }
}

} // extern "C"
