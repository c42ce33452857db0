// The record of one persistent object: framing, the base part, reserved tails, class checks.
#include "core/TAVObject.h"

#include "TestFiles.h"
#include "TestObjects.h"

#include <gtest/gtest.h>

using coretest::Bytes;
using coretest::SettingRecord;
using coretest::TempDir;

namespace {

// Checks the int sequence that a SettingRecord leaves in the stream, and how loading treats
// sequences that differ from it. Saving is compared through saveOne, which closes the file before
// reading it back whole. The load tests build the bytes by hand and start after the object id,
// since the caller consumes that before LoadObjectDataPart. They then read one more int, which
// shows exactly where the loader stopped. The last test writes several objects through the queue
// to see that each has a reference of its own.
Bytes saveOne(const TempDir& dir, TAVObject& object)
{
    const std::string path = dir.file("record.bin");
    TAVCoreObjectFile file;
    EXPECT_TRUE(file.OpenWrite(path));
    EXPECT_TRUE(object.SaveObject(file));
    file.Close();
    return coretest::readAll(path);
}

} // namespace

TEST(TAVObject, SettingsRecordLayout)
{
    SettingRecord setting;
    // All six values differ, so fields written in the wrong order can't go unnoticed.
    setting.machine = {3, 5, 7, 11, 13, 17};
    setting.flags = {true, false, true};
    setting.precision = 2;

    TempDir dir;
    const Bytes expected = coretest::ints({
        1010,                               // object id of the most derived class
        0, 1,                               // base part: 0, then the object's reference (first in this save)
        1010, 300,                          // the class's own id and version
        3, 5, 7, 11, 13, 17, 4, 1, 0, 1, 2, // count of values that follow: three flags, precision
        0x0F0F0F0F,                         // end of record
    });
    EXPECT_EQ(saveOne(dir, setting), expected);
}

TEST(TAVObject, LoadHonoursTheTrailingCount)
{
    struct Case {
        const char* name;
        std::vector<std::int32_t> tail; // after the six machine values
        bool expectedFlag0;
        std::int32_t expectedPrecision;
        std::int32_t nextValue; // what the stream holds after the data part
    };
    // The count says how many ints follow. With 4 or more they are three flags and the precision,
    // and the rest is skipped; with 1 the single value is the precision; with 0 the defaults stay,
    // false and 1.
    const Case cases[] = {
        {"count 4", {4, 1, 0, 0, 9}, true, 9, 77},
        {"count 7: three reserved values skipped", {7, 1, 0, 0, 9, 100, 200, 300}, true, 9, 77},
        {"count 1: precision only", {1, 8}, false, 8, 77},
        {"count 0", {0}, false, 1, 77},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The base part is 0 and reference 42, followed by class id, version and the six machine
        // values.
        Bytes bytes = coretest::ints({0, 42, 1010, 300, 1, 2, 3, 4, 5, 6});
        for (std::int32_t v : c.tail)
            coretest::appendInt(bytes, v);
        // A marker behind the record. With count 7, a loader that stopped after the precision
        // would leave 100 as the next value instead of 77.
        coretest::appendInt(bytes, 77);
        coretest::writeAll(dir.file("part.bin"), bytes);

        TAVCoreObjectFile file;
        EXPECT_TRUE(file.OpenRead(dir.file("part.bin")));
        SettingRecord loaded;
        ASSERT_TRUE(loaded.LoadObjectDataPart(file));
        EXPECT_EQ(loaded.machine, (std::array<std::int32_t, 6>{1, 2, 3, 4, 5, 6}));
        EXPECT_EQ(loaded.flags[0], c.expectedFlag0);
        EXPECT_EQ(loaded.precision, c.expectedPrecision);
        // Loading registers the object under the reference found in its base part, which is what
        // later lookups rely on.
        EXPECT_EQ(file.FindPointer(42), &loaded);
        std::int32_t next = 0;
        ASSERT_TRUE(file.ReadInt(next));
        EXPECT_EQ(next, c.nextValue);
    }
}

TEST(TAVObject, LoadRefusesAnotherClassBeforeReadingItsFields)
{
    struct Case {
        const char* name;
        Bytes bytes;
        std::int32_t nextValue;
    };
    // In the first case 0, 1 and 1008 are consumed and the wrong id ends the load, so 1300 comes
    // next and the version is not read.
    const Case cases[] = {
        {"other class id", coretest::ints({0, 1, 1008, 1300, 7}), 1300},
        // The base stops after its first value; the class then reads 1 where its id belongs.
        {"base part not starting with 0", coretest::ints({5, 1, 1010, 300}), 1010},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        coretest::writeAll(dir.file("part.bin"), c.bytes);
        TAVCoreObjectFile file;
        EXPECT_TRUE(file.OpenRead(dir.file("part.bin")));
        SettingRecord loaded;
        EXPECT_FALSE(loaded.LoadObjectDataPart(file));
        // Still the default, so a refused load has left the machine values alone.
        EXPECT_EQ(loaded.machine[0], -1);
        std::int32_t next = 0;
        ASSERT_TRUE(file.ReadInt(next));
        EXPECT_EQ(next, c.nextValue);
    }
}

TEST(TAVObject, CopiesNeverShareTheirSourcesReference)
{
    TempDir dir;
    const std::string path = dir.file("copies.prj");
    SettingRecord original;
    SettingRecord copied(original);
    SettingRecord assigned;
    assigned = original;

    TAVCoreObjectFile file;
    EXPECT_TRUE(file.OpenWrite(path));
    EXPECT_TRUE(file.WriteObject(&original, true));
    EXPECT_TRUE(file.WriteObject(&copied, true));
    EXPECT_TRUE(file.WriteObject(&assigned, true));
    EXPECT_EQ(file.WriteObjects(), 0);
    file.Close();

    TAVCoreObjectFile reader;
    EXPECT_TRUE(reader.OpenRead(path));
    std::int32_t refs[3];
    for (std::int32_t& r : refs)
        ASSERT_TRUE(reader.ReadPointer(r));
    // References are numbered in the order of writing. A copy that took over its source's
    // reference would repeat 1 here, and several objects would be reduced to one record.
    EXPECT_EQ(refs[0], 1);
    EXPECT_EQ(refs[1], 2);
    EXPECT_EQ(refs[2], 3);
    // Created at full size, because the reader keeps the address of each element and a growing
    // vector would move them.
    std::vector<SettingRecord> loaded(3);
    for (SettingRecord& record : loaded) {
        std::int32_t id = 0, end = 0;
        ASSERT_TRUE(reader.ReadInt(id));
        ASSERT_TRUE(record.LoadObjectDataPart(reader));
        ASSERT_TRUE(reader.ReadInt(end));
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(reader.FindPointer(refs[i]), &loaded[static_cast<std::size_t>(i)]);
}
