// A machine-information library for the database editor tests: three installed machines,
//   machine 3 "Mill-A" level 100, spindle 31 (largest tool 6 mm)
//   machine 8 "Mill-B" level 200, spindle 81 (largest tool 10 mm)
//   machine 9 "Mill-C" level 200, spindle 91 (largest tool 6 mm)
#include <cstdint>
#include <cstring>

namespace {

bool known(std::int32_t id)
{
    return id == 3 || id == 8 || id == 9;
}

const char* nameOf(std::int32_t id)
{
    return id == 3 ? "Mill-A" : id == 8 ? "Mill-B" : "Mill-C";
}

} // namespace

extern "C" {

std::int32_t EnumMachine(std::int32_t capacity, std::int32_t ids[])
{
    const std::int32_t all[] = {3, 8, 9};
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
    std::strcpy(name, nameOf(id));
    return 0;
}

std::int32_t GetMachineInfo(std::int32_t id, std::int32_t, std::int32_t* level, double* minFeed, double* maxFeed,
                            double* resolution, double stroke[3])
{
    if (!known(id))
        return -1;
    *level = id == 3 ? 100 : 200;
    *minFeed = 10.0;
    *maxFeed = 3000.0;
    *resolution = 0.01;
    stroke[0] = stroke[1] = stroke[2] = 100.0;
    return 0;
}

std::int32_t EnumSpindle(std::int32_t machine, std::int32_t, std::int32_t capacity, std::int32_t ids[])
{
    if (!known(machine) || capacity < 1)
        return 0;
    ids[0] = machine * 10 + 1;
    return 1;
}

std::int32_t GetSpindleInfo(std::int32_t id, char* name, std::int32_t* minSpeed, std::int32_t* maxSpeed,
                            double* toolLimit)
{
    std::strcpy(name, "S");
    *minSpeed = 3000;
    *maxSpeed = 12000;
    *toolLimit = id == 81 ? 10.0 : 6.0;
    return 0;
}

} // extern "C"
