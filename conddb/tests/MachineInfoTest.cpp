// The exported machine-information functions over the built-in machine table.
#include "conddb/MachineInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The capacity limits how many table rows are looked at, and disabled rows use up positions too.
// With 6, positions 0 to 5 hold ids 1 to 6, and dropping the disabled 5 leaves five ids.
TEST(MachineInfo, EnumMachineBoundsByRowPosition)
{
    struct Case {
        std::int32_t capacity;
        std::vector<std::int32_t> ids;
    };
    const Case cases[] = {
        {7, {1, 2, 3, 4, 6, 7}},
        {6, {1, 2, 3, 4, 6}}, // the row of id 7 sits at position 6
        {5, {1, 2, 3, 4}},    // the disabled row 5 takes position 4
        {0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        std::int32_t ids[16] = {};
        const std::int32_t count = EnumMachine(c.capacity, ids);
        EXPECT_EQ(std::vector<std::int32_t>(ids, ids + count), c.ids);
    }
}

TEST(MachineInfo, DisabledMachineIsHiddenButItsSpindlesAreNot)
{
    // Starts non-empty, so that the empty string expected below proves that the failing call
    // cleared it.
    char name[kMachineInfoNameSize] = "x";
    EXPECT_EQ(GetMachineName(5, name), -1);
    EXPECT_STREQ(name, "");
    std::int32_t info = 0;
    double v1 = 0, v2 = 0, v3 = 0, range[3] = {};
    EXPECT_EQ(GetMachineInfo(5, 0, &info, &v1, &v2, &v3, range), -1);
    EXPECT_EQ(info, 0);

    std::int32_t lower = 0, upper = 0;
    double limit = 0;
    // This 5 is a spindle id, whereas the 5 passed to EnumSpindle below is the id of the disabled
    // machine.
    EXPECT_EQ(GetSpindleInfo(5, name, &lower, &upper, &limit), 0);
    EXPECT_STREQ(name, "Larch T/TY");
    EXPECT_EQ(lower, 3000);
    EXPECT_EQ(upper, 12000);
    EXPECT_EQ(limit, 10.0);
    std::int32_t ids[4] = {};
    // Unit combination 0 counts the spindles of all combinations, here two, although the machine
    // itself is hidden.
    EXPECT_EQ(EnumSpindle(5, 0, 4, ids), 2);
}

TEST(MachineInfo, MachineRows)
{
    char name[kMachineInfoNameSize];
    ASSERT_EQ(GetMachineName(6, name), 0);
    EXPECT_STREQ(name, "Spruce(A)");
    std::int32_t info = 0;
    double v1 = 0, v2 = 0, v3 = 0, range[3] = {};
    // The second argument is an arbitrary 123, and the call is still expected to succeed.
    ASSERT_EQ(GetMachineInfo(7, 123, &info, &v1, &v2, &v3, range), 0);
    EXPECT_EQ(info, 200);
    EXPECT_EQ(v1, 125.0);
    EXPECT_EQ(v2, 0.017);
    EXPECT_EQ(v3, 0.01);
    EXPECT_EQ(range[0], 500.0);
    EXPECT_EQ(range[2], 155.0);

    struct Case {
        std::int32_t id;
        std::int32_t option;
        std::int32_t communication;
        std::int32_t rotaryUnit;
        std::int32_t toolChanger;
    };
    // The disabled machine 5 and the unknown 99 answer 0 everywhere, just as the valid machine 1
    // does, so a 0 does not tell whether a machine exists.
    const Case cases[] = {
        {1, 0, 0, 0, 0}, {4, 1, 0, 2, 0}, {6, 3, 0, 3, 1}, {7, 3, 1, 4, 2}, {5, 0, 0, 0, 0}, {99, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(GetMachineOption(c.id), c.option);
        EXPECT_EQ(IsEnableCommunication(c.id), c.communication);
        EXPECT_EQ(GetRotationUnitOption(c.id), c.rotaryUnit);
        EXPECT_EQ(GetATCOption(c.id), c.toolChanger);
    }
}

TEST(MachineInfo, EnumSpindleByUnitCombination)
{
    struct Case {
        std::int32_t machine;
        std::int32_t combination;
        std::int32_t capacity;
        std::int32_t count;
        std::vector<std::int32_t> written;
    };
    // For machine 6, combination 1 selects spindle 8 and combination 3 spindle 7, while 0 applies
    // no filter and gives both.
    const Case cases[] = {
        {6, 1, 10, 1, {8}}, {6, 3, 10, 1, {7}}, {6, 0, 10, 2, {7, 8}}, {7, 2, 0, 1, {}}, // counted, nothing written
        {1, 1, 10, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.machine << "/" << c.combination);
        // No spindle has the id -7, so a slot still holding it was not written.
        std::vector<std::int32_t> ids(8, -7);
        EXPECT_EQ(EnumSpindle(c.machine, c.combination, c.capacity, ids.data()), c.count);
        // The returned count can exceed what was stored: machine 7 with capacity 0 reports 1 and
        // writes 0 ids.
        const auto written = static_cast<std::size_t>(std::min(c.count, c.capacity));
        EXPECT_EQ(std::vector<std::int32_t>(ids.begin(), ids.begin() + static_cast<std::ptrdiff_t>(written)),
                  c.written);
        // The slot just past the last id must be untouched; with capacity 0 that is the very first
        // one.
        EXPECT_EQ(ids[written], -7);
    }
}

TEST(MachineInfo, UnitsAndToolChangers)
{
    char name[kMachineInfoNameSize];
    std::int32_t count = 0;
    std::int32_t values[8] = {};
    ASSERT_EQ(GetATCInfo(1, name, &count, values), 0);
    EXPECT_STREQ(name, "Egret");
    // The count tells how many entries of values are filled, here 4 and 8.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(values[0], 4);
    EXPECT_EQ(values[1], 8);
    // An unknown id also empties the name, so the text of the previous call does not linger.
    EXPECT_EQ(GetATCInfo(3, name, &count, values), -1);
    EXPECT_STREQ(name, "");

    // Starts at 9, so that the 0 expected below shows that the call wrote it.
    std::uint8_t flag = 9;
    double range[3] = {};
    ASSERT_EQ(GetRotationUnitInfo(3, name, &flag, range), 0);
    EXPECT_STREQ(name, "Badger(A)");
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(range[0], 410.0);
    // Id 0 is no rotary unit and is refused like an unknown one.
    EXPECT_EQ(GetRotationUnitInfo(0, name, &flag, range), -1);
}
