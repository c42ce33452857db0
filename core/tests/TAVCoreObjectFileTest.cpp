// Object graphs: references, the root and member queues, and re-linking after a load.
#include "core/TAVCoreObjectFile.h"

#include "TestFiles.h"
#include "TestObjects.h"

#include <gtest/gtest.h>

#include <memory>

using coretest::Bytes;
using coretest::Container;
using coretest::SettingRecord;
using coretest::TempDir;

namespace {

/// Reads records as a project loader does: the id picks the class, then the data part, then the
/// end marker; stops at the owner's end marker.
std::vector<std::unique_ptr<TAVObject>> loadRecords(TAVCoreObjectFile& file)
{
    std::vector<std::unique_ptr<TAVObject>> objects;
    std::int32_t id = 0;
    // ReadInt returns false at a clean end, so a file without an end marker stops the loop too.
    while (file.ReadInt(id)) {
        std::unique_ptr<TAVObject> object;
        // The id is read here because LoadObjectDataPart starts after it. An unknown id has
        // already been consumed when the loop breaks, so the caller goes on with the value that
        // follows it.
        if (id == 1010)
            object = std::make_unique<SettingRecord>();
        else if (id == 5001)
            object = std::make_unique<Container>();
        else
            break;
        object->LoadObjectDataPart(file);
        std::int32_t end = 0;
        EXPECT_TRUE(file.ReadInt(end));
        // The file keeps the address of each loaded object for FindPointer. Holding the objects by
        // unique_ptr leaves those addresses valid when the vector grows; storing them by value
        // would not.
        objects.push_back(std::move(object));
    }
    return objects;
}

} // namespace

TEST(TAVCoreObjectFile, GraphRoundTripRelinksReferences)
{
    TempDir dir;
    const std::string path = dir.file("graph.prj");
    SettingRecord a, b;
    a.machine[0] = 100;
    b.machine[0] = 200;
    Container list;
    // One child appears twice and one is null, to check that sharing and gaps both survive the
    // round trip.
    list.children = {&a, &b, &a, nullptr};
    SettingRecord alone;
    alone.machine[0] = 300;

    {
        TAVCoreObjectFile file;
        EXPECT_TRUE(file.OpenWrite(path));
        EXPECT_TRUE(file.WriteInt(0x00020304)); // the owner's header
        EXPECT_TRUE(file.WriteInt(2));
        // WriteObject puts only a reference into the stream, here 1 and then 2 for the next root.
        // The records themselves follow in WriteObjects.
        EXPECT_TRUE(file.WriteObject(&list, true));
        EXPECT_TRUE(file.WriteObject(&alone, true));
        // Saving the list brings in its children, whose records come after those of the roots:
        // list, alone, a, b.
        EXPECT_EQ(file.WriteObjects(), 0);
        EXPECT_TRUE(file.WriteInt(-1)); // the owner's end marker
        file.Close();
    }

    TAVCoreObjectFile file;
    EXPECT_TRUE(file.OpenRead(path));
    std::int32_t header = 0, count = 0, listRef = 0, aloneRef = 0;
    ASSERT_TRUE(file.ReadInt(header));
    ASSERT_TRUE(file.ReadInt(count));
    ASSERT_TRUE(file.ReadPointer(listRef));
    ASSERT_TRUE(file.ReadPointer(aloneRef));
    EXPECT_EQ(listRef, 1);
    EXPECT_EQ(aloneRef, 2);
    const auto objects = loadRecords(file);
    ASSERT_EQ(objects.size(), 4u); // list, alone, then a and b once each

    // References can be looked up only once loadRecords has run, since loading a record is what
    // registers its object.
    auto* loadedList = dynamic_cast<Container*>(file.FindPointer(listRef));
    auto* loadedAlone = dynamic_cast<SettingRecord*>(file.FindPointer(aloneRef));
    ASSERT_NE(loadedList, nullptr);
    ASSERT_NE(loadedAlone, nullptr);
    EXPECT_EQ(loadedAlone->machine[0], 300);
    // The list's record comes before those of its children, so its references can be turned into
    // pointers only after all records are loaded.
    ASSERT_TRUE(loadedList->RemapPointer(file));
    ASSERT_EQ(loadedList->children.size(), 4u);
    auto* loadedA = dynamic_cast<SettingRecord*>(loadedList->children[0]);
    auto* loadedB = dynamic_cast<SettingRecord*>(loadedList->children[1]);
    ASSERT_NE(loadedA, nullptr);
    ASSERT_NE(loadedB, nullptr);
    EXPECT_EQ(loadedA->machine[0], 100);
    EXPECT_EQ(loadedB->machine[0], 200);
    // The same address, not just equal values: a was stored once and is shared again after the
    // load.
    EXPECT_EQ(loadedList->children[2], loadedA);
    EXPECT_EQ(loadedList->children[3], nullptr);
}

TEST(TAVCoreObjectFile, ObjectWrittenTwiceLeavesTwoReferencesAndOneRecord)
{
    TempDir dir;
    const std::string path = dir.file("twice.prj");
    SettingRecord setting;
    {
        TAVCoreObjectFile file;
        EXPECT_TRUE(file.OpenWrite(path));
        EXPECT_TRUE(file.WriteObject(&setting, true));
        EXPECT_TRUE(file.WriteObject(&setting, true));
        EXPECT_TRUE(file.WriteObject(nullptr, true));
        EXPECT_EQ(file.WriteObjects(), 0);
        file.Close();
    }
    // The repeated object gets its first reference again, and a null pointer is written as 0.
    Bytes expected = coretest::ints({1, 1, 0});
    // One record only: object id, the base part (0 and reference 1), class id and version, six
    // machine values (five of -1 and a 0), then count 4 for three flags and the precision, and the
    // end marker.
    const Bytes record = coretest::ints({1010, 0, 1, 1010, 300, -1, -1, -1, -1, -1, 0, 4, 0, 0, 0, 1, 0x0F0F0F0F});
    expected.insert(expected.end(), record.begin(), record.end());
    EXPECT_EQ(coretest::readAll(path), expected);
}

TEST(TAVCoreObjectFile, FailedSaveAmongRootsStillWritesMembers)
{
    TempDir dir;
    const std::string path = dir.file("fail.prj");
    coretest::FailingRecord failing;
    SettingRecord member;
    Container holder;
    holder.children = {&member};
    {
        TAVCoreObjectFile file;
        EXPECT_TRUE(file.OpenWrite(path));
        EXPECT_TRUE(file.WriteObject(&holder, true));  // reference 1, queues member (2) when saved
        EXPECT_TRUE(file.WriteObject(&failing, true)); // reference 3
        // The failure is remembered in the result but doesn't stop the queue: the member's record
        // is still written.
        EXPECT_EQ(file.WriteObjects(), -1);
        file.Close();
    }
    TAVCoreObjectFile file;
    EXPECT_TRUE(file.OpenRead(path));
    std::int32_t r = 0;
    // Both root references must be read past to reach the first record; their values don't matter
    // here.
    ASSERT_TRUE(file.ReadPointer(r));
    ASSERT_TRUE(file.ReadPointer(r));
    const auto objects = loadRecords(file); // holder; the failing record's id stops the walk
    ASSERT_EQ(objects.size(), 1u);
    std::int32_t next = 0;
    ASSERT_TRUE(file.ReadInt(next)); // the member's record follows the failed one
    EXPECT_EQ(next, 1010);
}

TEST(TAVCoreObjectFile, ReferencePrimitivesAndLookups)
{
    TempDir dir;
    const std::string path = dir.file("refs.bin");
    // One whole reference, 7, and a single byte of a second one.
    coretest::writeAll(path, {7, 0, 0, 0, 1});
    TAVCoreObjectFile file;
    SettingRecord object;
    std::int32_t r = 0;
    // Without an open file both directions return false and nothing is thrown.
    EXPECT_FALSE(file.WritePointer(&object));
    EXPECT_FALSE(file.ReadPointer(r));
    EXPECT_TRUE(file.OpenRead(path));
    EXPECT_FALSE(file.WritePointer(&object));
    EXPECT_FALSE(file.WriteObject(&object, true));
    ASSERT_TRUE(file.ReadPointer(r));
    EXPECT_EQ(r, 7);
    int code = 0;
    try {
        EXPECT_TRUE(file.ReadPointer(r)); // one byte left
    } catch (const TAVCoreObjectFileException& e) {
        code = e.code;
    }
    EXPECT_EQ(code, 20);
    // Reset so that the second throw has to set the code itself. Unlike ReadInt, ReadPointer
    // throws at a clean end too.
    code = 0;
    try {
        EXPECT_TRUE(file.ReadPointer(r)); // at the end
    } catch (const TAVCoreObjectFileException& e) {
        code = e.code;
    }
    EXPECT_EQ(code, 20);

    // Reading a reference doesn't register anything; that takes RegisterPointer.
    EXPECT_EQ(file.FindPointer(7), nullptr);
    SettingRecord first, second;
    file.RegisterPointer(7, &first);
    // The first registration of a reference wins, and a later one for the same number is ignored.
    file.RegisterPointer(7, &second);
    EXPECT_EQ(file.FindPointer(7), &first);
    EXPECT_EQ(file.FindPointer(8), nullptr);
}

TEST(TAVCoreObjectFile, FailedReferenceWriteThrows10)
{
    TAVCoreObjectFile file;
    ASSERT_TRUE(file.OpenWrite("/dev/full"));
    SettingRecord object;
    // 100000 references of 4 bytes make 400000 bytes. If the buffer took them all, the code would
    // stay 0 and the test would fail.
    int code = 0;
    try {
        // The buffer takes a few references before the device refuses them.
        for (int i = 0; i < 100000; ++i)
            EXPECT_TRUE(file.WritePointer(&object));
    } catch (const TAVCoreObjectFileException& e) {
        code = e.code;
    }
    EXPECT_EQ(code, 10);
}
