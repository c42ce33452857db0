// A machine-information library that knows the maker's models, for the machine-list tests:
//   1 "Maple", 2 "Aspen", 3 "Poplar", 5 "Larch", 7 "Hazel", 8 "Willow", 12 "Cedar", 20 "Mill-F" (file
//   output). Driver names are read after their first blank. Table 70 is Hazel's only table;
//   Maple lists none, Cedar two (80, 81).
#include <cstdint>
#include <cstring>

namespace {

struct Row {
    std::int32_t id;
    const char* name;
};

constexpr Row kRows[] = {{1, "Maple"}, {2, "Aspen"},  {3, "Poplar"}, {5, "Larch"},
                         {7, "Hazel"}, {8, "Willow"}, {12, "Cedar"}, {20, "Mill-F"}};

} // namespace

extern "C" {

std::int32_t EnumMachine(std::int32_t capacity, std::int32_t ids[])
{
    std::int32_t n = 0;
    for (const Row& row : kRows) {
        if (n < capacity)
            ids[n++] = row.id;
    }
    return n;
}

std::int32_t GetMachineName(std::int32_t id, char* name)
{
    for (const Row& row : kRows) {
        if (row.id == id) {
            std::strncpy(name, row.name, 127);
            name[127] = '\0';
            return 0;
        }
    }
    return -1;
}

std::int32_t GetMachineIdFromName(const char* name)
{
    for (const Row& row : kRows) {
        if (std::strcmp(row.name, name) == 0)
            return row.id;
    }
    return 0;
}

std::int32_t GetMachineIdFromDriverName(const char* name)
{
    const char* blank = std::strchr(name, ' ');
    return GetMachineIdFromName(blank != nullptr ? blank + 1 : name);
}

bool IsFileOutput(std::int32_t id)
{
    return id == 20;
}

std::int32_t EnumTable(std::int32_t machine, std::int32_t capacity, std::int32_t ids[])
{
    if (machine == 7 && capacity >= 1) {
        ids[0] = 70;
        return 1;
    }
    if (machine == 12 && capacity >= 2) {
        ids[0] = 80;
        ids[1] = 81;
        return 2;
    }
    return 0;
}

} // extern "C"
