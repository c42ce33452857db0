// A machine-information library with a small table of its own, for the settings tests:
//   machine 1 "Mill-R"  options 1 (rotary unit), file output, spindle 11, table 21, unit 31
//   machine 2 "Mill-C"  options 2 (tool changer), spindle 12, table 22, changer 41 (4, 6, 8)
// Rotary unit 31 reports a circular limit of diameter 50 (Z limit 20, Y limit 40) and a depth
// limit of 12.5; unit 32 a rectangular one (Z 35, Y 45) and no depth limit.
// Machine 3 "Hazel" is known by name only (not listed): the print queue that carries the
// file-output machines. Driver names are read after their first blank.
// Changer 49 reports more magazine sizes than the buffer holds: the caller must not trust it.
#include <cstdint>
#include <cstring>

namespace {

void copyName(char* out, const char* name)
{
    std::strncpy(out, name, 127);
    out[127] = '\0';
}

} // namespace

extern "C" {

std::int32_t EnumMachine(std::int32_t capacity, std::int32_t ids[])
{
    const std::int32_t all[] = {1, 2};
    std::int32_t n = 0;
    for (std::int32_t id : all) {
        if (n < capacity)
            ids[n++] = id;
    }
    return n;
}

std::int32_t GetMachineName(std::int32_t id, char* name)
{
    if (id < 1 || id > 3)
        return -1;
    copyName(name, id == 1 ? "Mill-R" : id == 2 ? "Mill-C" : "Hazel");
    return 0;
}

std::int32_t GetMachineIdFromName(const char* name)
{
    return std::strcmp(name, "Mill-R") == 0   ? 1
           : std::strcmp(name, "Mill-C") == 0 ? 2
           : std::strcmp(name, "Hazel") == 0  ? 3
                                              : 0;
}

std::int32_t GetMachineIdFromDriverName(const char* name)
{
    const char* blank = std::strchr(name, ' ');
    return GetMachineIdFromName(blank != nullptr ? blank + 1 : name);
}

std::int32_t GetMachineInfo(std::int32_t id, std::int32_t, std::int32_t* level, double* minFeed, double* maxFeed,
                            double* resolution, double stroke[3])
{
    if (id != 1 && id != 2)
        return -1;
    *level = 100 * id;
    *minFeed = 10.0;
    *maxFeed = 1000.0 * id;
    *resolution = 0.01;
    stroke[0] = 200.0;
    stroke[1] = 150.0;
    stroke[2] = 60.0;
    return 0;
}

std::int32_t GetMachineOption(std::int32_t id)
{
    return id == 1 ? 1 : id == 2 ? 2 : 0;
}

bool IsEnableWorkSense(std::int32_t id)
{
    return id == 2;
}

bool IsFileOutput(std::int32_t id)
{
    return id == 1;
}

std::int32_t EnumSpindle(std::int32_t machine, std::int32_t, std::int32_t capacity, std::int32_t ids[])
{
    if ((machine != 1 && machine != 2) || capacity < 1)
        return 0;
    ids[0] = 10 + machine;
    return 1;
}

std::int32_t GetSpindleInfo(std::int32_t id, char* name, std::int32_t* minSpeed, std::int32_t* maxSpeed,
                            double* toolLimit)
{
    if (id != 11 && id != 12)
        return -1;
    copyName(name, id == 11 ? "S-6" : "S-10");
    *minSpeed = 3000;
    *maxSpeed = 12000;
    *toolLimit = id == 11 ? 6.0 : 10.0;
    return 0;
}

std::int32_t EnumTable(std::int32_t machine, std::int32_t capacity, std::int32_t ids[])
{
    if ((machine != 1 && machine != 2) || capacity < 1)
        return 0;
    ids[0] = 20 + machine;
    return 1;
}

std::int32_t GetTableStroke(std::int32_t table, std::int32_t, std::int32_t, char* name, double stroke[3],
                            double* further)
{
    if (table != 21 && table != 22)
        return -1;
    copyName(name, table == 21 ? "T-R" : "T-C");
    stroke[0] = 180.0;
    stroke[1] = 140.0;
    stroke[2] = 50.0;
    *further = 1.5;
    return 0;
}

std::int32_t EnumRotationUnit(std::int32_t machine, std::int32_t ids[])
{
    if (machine != 1)
        return 0;
    ids[0] = 31;
    return 1;
}

std::int32_t GetRotationUnitOption(std::int32_t)
{
    return 1;
}

std::int32_t GetATCOption(std::int32_t)
{
    return 1;
}

std::int32_t GetRotationUnitInfoEx(std::int32_t id, char* name, bool* cylinder, double stroke[3], double* further,
                                   double clamp[2], bool* strokeApplies)
{
    if (id != 31)
        return -1;
    copyName(name, "R-31");
    *cylinder = true;
    stroke[0] = 120.0;
    stroke[1] = 80.0;
    stroke[2] = 40.0;
    *further = 0.0;
    clamp[0] = 12.5;
    clamp[1] = 7.5;
    *strokeApplies = true;
    return 0;
}

std::int32_t GetATCInfo(std::int32_t id, char* name, std::int32_t* count, std::int32_t sizes[])
{
    if (id == 41) {
        copyName(name, "C-41");
        *count = 3;
        sizes[0] = 4;
        sizes[1] = 6;
        sizes[2] = 8;
        return 0;
    }
    if (id == 49) {
        copyName(name, "C-49");
        for (int i = 0; i < 10; ++i)
            sizes[i] = i + 1;
        *count = 99;
        return 0;
    }
    return -1;
}

std::int32_t GetYZSizeRotationUnit(std::int32_t id, bool* circular, double* zLimit, double* yLimit, double* further,
                                   double* size)
{
    if (id != 31 && id != 32)
        return -1;
    *circular = id == 31;
    *zLimit = id == 31 ? 20.0 : 35.0;
    *yLimit = id == 31 ? 40.0 : 45.0;
    *further = 0.0;
    *size = 50.0;
    return 0;
}

std::int32_t GetLimitDepth(std::int32_t id, double* depth)
{
    *depth = id == 31 ? 12.5 : 0.0;
    return id == 31 || id == 32 ? 0 : -1;
}

} // extern "C"
