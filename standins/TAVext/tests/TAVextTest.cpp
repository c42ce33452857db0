// The machine-information stand-in through its exported entries, as the program loads it: every
// model a driver serves is found from its printer driver's name, the file-output machines from
// none, and the ids the program's rules name (the jewellery models' tables and units, the
// machine with its own tool changer) are what those rules take them for.
#include "platform/DynamicLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using IdFromNameFn = std::int32_t (*)(const char*);
using NameFn = std::int32_t (*)(std::int32_t, char*);
using EnumFn = std::int32_t (*)(std::int32_t, std::int32_t*);
using EnumForMachineFn = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t*);
using EnumSpindleFn = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t, std::int32_t*);
using EnumRotaryFn = std::int32_t (*)(std::int32_t, std::int32_t*);
using OptionFn = std::int32_t (*)(std::int32_t);
using PredicateFn = bool (*)(std::int32_t);
using MachineInfoFn = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t*, double*, double*, double*, double*);
using SpindleInfoFn = std::int32_t (*)(std::int32_t, char*, std::int32_t*, std::int32_t*, double*);
using TableStrokeFn = std::int32_t (*)(std::int32_t, std::int32_t, std::int32_t, char*, double*, double*);
using RotaryInfoFn = std::int32_t (*)(std::int32_t, char*, bool*, double*, double*, double*, bool*);
using AtcInfoFn = std::int32_t (*)(std::int32_t, char*, std::int32_t*, std::int32_t*);

class TAVextTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(library.load("TAVext.dll")) << library.error(); }

    template <typename Fn> Fn entry(const char* name)
    {
        Fn fn = library.function<Fn>(name);
        EXPECT_NE(fn, nullptr) << name;
        return fn;
    }

    std::string machineName(std::int32_t id)
    {
        char name[128] = {};
        return entry<NameFn>("GetMachineName")(id, name) == 0 ? name : "";
    }

    std::vector<std::int32_t> tables(std::int32_t machine)
    {
        std::int32_t ids[50] = {};
        const std::int32_t n = entry<EnumForMachineFn>("EnumTable")(machine, 50, ids);
        return {ids, ids + std::max(n, 0)};
    }

    std::vector<std::int32_t> rotaryUnits(std::int32_t machine)
    {
        std::int32_t ids[20] = {};
        const std::int32_t n = entry<EnumRotaryFn>("EnumRotationUnit")(machine, ids);
        return {ids, ids + std::max(n, 0)};
    }

    platform::DynamicLibrary library;
};

bool holds(const std::vector<std::int32_t>& ids, std::int32_t id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

TEST_F(TAVextTest, EveryDriverModelIsFoundFromItsPrinterDriver)
{
    struct Case {
        const char* driver;
        std::int32_t id;
        const char* name;
    };
    // Ids 1 to 7 are those of the built-in table; a file-output machine has no driver.
    const Case cases[] = {
        {"Velmor Hazel", 1, "Hazel"},
        {"Velmor Alder", 2, "Alder"},
        {"Velmor Poplar", 3, "Poplar"},
        {"Velmor Aspen", 4, "Aspen"},
        {"Velmor Larch", 5, "Larch"},
        {"Velmor Spruce(A)", 6, "Spruce(A)"},
        {"Velmor Maple", 8, "Maple"},
        {"Velmor Willow", 9, "Willow"},
        {"Velmor Willow-S", 10, "Willow-S"},
        {"Velmor Hawthorn", 11, "Hawthorn"},
        {"Velmor Aspen-A", 12, "Aspen-A"},
        {"Velmor Birch", 13, "Birch"},
        {"Velmor Cedar", 14, "Cedar"},
        {"Cedar", 14, "Cedar"},
        {"Velmor Rowan", 7, "Rowan"},
        {"Velmor QCL-1 Mill", 0, ""},
        {"Velmor Walnut", 0, ""},
        {"Other Cedar", 0, ""},
        {"", 0, ""},
    };
    const auto fromDriver = entry<IdFromNameFn>("GetMachineIdFromDriverName");
    const auto fileOutput = entry<PredicateFn>("IsFileOutput");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driver);
        EXPECT_EQ(fromDriver(c.driver), c.id);
        if (c.id > 0) {
            EXPECT_EQ(machineName(c.id), c.name);
            EXPECT_FALSE(fileOutput(c.id)) << "a machine with a driver takes its files by its own route";
        }
    }
    EXPECT_EQ(fromDriver(nullptr), 0);
    EXPECT_TRUE(fileOutput(15)) << "a mill of any make: its command files go into a folder";
    EXPECT_EQ(entry<IdFromNameFn>("GetMachineIdFromName")("QCL-1 Mill"), 15);
}

TEST_F(TAVextTest, EveryListedMachineLoadsWithItsOwnUnits)
{
    std::int32_t ids[50] = {};
    const std::int32_t count = entry<EnumFn>("EnumMachine")(50, ids);
    ASSERT_EQ(count, 15);
    EXPECT_EQ(entry<EnumFn>("EnumMachine")(3, ids), 3) << "the capacity is kept";
    (void)entry<EnumFn>("EnumMachine")(50, ids);
    const auto info = entry<MachineInfoFn>("GetMachineInfo");
    const auto option = entry<OptionFn>("GetMachineOption");
    const auto enumSpindle = entry<EnumSpindleFn>("EnumSpindle");
    const auto spindleInfo = entry<SpindleInfoFn>("GetSpindleInfo");
    const auto tableStroke = entry<TableStrokeFn>("GetTableStroke");
    const auto rotaryOption = entry<OptionFn>("GetRotationUnitOption");
    const auto atcOption = entry<OptionFn>("GetATCOption");
    const auto atcInfo = entry<AtcInfoFn>("GetATCInfo");
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t id = ids[i];
        SCOPED_TRACE(machineName(id));
        std::int32_t level = 0;
        double minFeed = 0.0, maxFeed = 0.0, resolution = 0.0, stroke[3] = {};
        ASSERT_EQ(info(id, 0, &level, &minFeed, &maxFeed, &resolution, stroke), 0);
        EXPECT_GT(maxFeed, minFeed);
        EXPECT_GT(minFeed, 0.0);
        EXPECT_GT(resolution, 0.0);
        EXPECT_GT(stroke[2], 0.0);
        // A spindle without units, and one for every unit the machine takes.
        const std::int32_t bits = option(id);
        for (std::int32_t units : {0, 1, 2, 3}) {
            if ((units & bits) != units)
                continue;
            std::int32_t spindles[50] = {};
            EXPECT_GT(enumSpindle(id, units, 50, spindles), 0) << "units " << units;
            char name[128] = {};
            std::int32_t lo = 0, hi = 0;
            double limit = 0.0;
            EXPECT_EQ(spindleInfo(spindles[0], name, &lo, &hi, &limit), 0);
            EXPECT_LE(lo, hi);
            EXPECT_GT(limit, 0.0);
        }
        const std::vector<std::int32_t> own = tables(id);
        ASSERT_FALSE(own.empty());
        for (std::int32_t table : own) {
            char name[128] = {};
            double further = 0.0;
            EXPECT_EQ(tableStroke(table, 0, 0, name, stroke, &further), 0) << "table " << table;
            EXPECT_STRNE(name, "");
        }
        // The option bits and the units agree: a unit exactly where the bit is set.
        EXPECT_EQ(rotaryOption(id) != 0, (bits & 1) != 0);
        EXPECT_EQ(rotaryUnits(id).empty(), (bits & 1) == 0);
        if (rotaryOption(id) != 0) {
            EXPECT_TRUE(holds(rotaryUnits(id), rotaryOption(id)));
        }
        EXPECT_EQ(atcOption(id) != 0, (bits & 2) != 0);
        if (atcOption(id) != 0) {
            char name[128] = {};
            std::int32_t n = 0, sizes[10] = {};
            EXPECT_EQ(atcInfo(atcOption(id), name, &n, sizes), 0);
            EXPECT_GT(n, 0);
        }
    }
}

TEST_F(TAVextTest, TheIdsOfTheProgramsRulesAreTheirModelsOwn)
{
    // The two Willow models (9, 10) and the Hawthorn (11) take the tables and units of their
    // clamp choices; the Cedar (14) comes with its own changer 4, the Spruce(A) (6) with one of
    // two magazine sizes.
    for (std::int32_t willow : {9, 10}) {
        SCOPED_TRACE(willow);
        EXPECT_EQ(machineName(willow).rfind("Willow", 0), 0u);
        EXPECT_EQ(tables(willow), (std::vector<std::int32_t>{10, 11}));
        for (std::int32_t unit : {6, 7, 8, 9, 10, 11, 13, 19})
            EXPECT_TRUE(holds(rotaryUnits(willow), unit)) << unit;
    }
    EXPECT_EQ(machineName(11), "Hawthorn");
    EXPECT_EQ(tables(11), (std::vector<std::int32_t>{12, 13}));
    for (std::int32_t unit : {21, 22, 23, 24, 25, 26, 36})
        EXPECT_TRUE(holds(rotaryUnits(11), unit)) << unit;
    EXPECT_EQ(machineName(14), "Cedar");
    EXPECT_EQ(entry<OptionFn>("GetATCOption")(14), 4);
    EXPECT_EQ(machineName(5), "Larch");
    EXPECT_EQ(machineName(6), "Spruce(A)");
    EXPECT_EQ(machineName(7), "Rowan");
    EXPECT_EQ(tables(8), (std::vector<std::int32_t>{1, 2})) << "the Maple tells its table 1 or 2";

    // The Cedar: the spindle range and magazine of its time predictor.
    std::int32_t spindles[50] = {};
    ASSERT_GT(entry<EnumSpindleFn>("EnumSpindle")(14, 3, 50, spindles), 0);
    char name[128] = {};
    std::int32_t lo = 0, hi = 0;
    double limit = 0.0;
    ASSERT_EQ(entry<SpindleInfoFn>("GetSpindleInfo")(spindles[0], name, &lo, &hi, &limit), 0);
    EXPECT_EQ(lo, 4500);
    EXPECT_EQ(hi, 15000);
    std::int32_t n = 0, sizes[10] = {};
    ASSERT_EQ(entry<AtcInfoFn>("GetATCInfo")(4, name, &n, sizes), 0);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(sizes[0], 6);
    ASSERT_EQ(entry<AtcInfoFn>("GetATCInfo")(1, name, &n, sizes), 0);
    EXPECT_EQ(n, 2);

    // Cylinder stock goes with a unit that takes it, and unknown ids fail.
    bool cylinder = false, applies = true;
    double stroke[3] = {}, further = 0.0, clamp[2] = {};
    const auto unitInfo = entry<RotaryInfoFn>("GetRotationUnitInfoEx");
    ASSERT_EQ(unitInfo(14, name, &cylinder, stroke, &further, clamp, &applies), 0);
    EXPECT_TRUE(cylinder);
    EXPECT_EQ(unitInfo(99, name, &cylinder, stroke, &further, clamp, &applies), -1);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(machineName(99), "");
    EXPECT_EQ(entry<OptionFn>("GetMachineOption")(99), 0);
}

} // namespace
