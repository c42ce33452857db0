// Display state of drawable job objects without OpenGL: names, flags, colour, and the data part.
#include "core/TAVPresentableObject.h"

#include "core/TAVAISInfo.h"
#include "core/TAVCoreObjectFile.h"

#include "TestFiles.h"

#include <gtest/gtest.h>

using coretest::Bytes;
using coretest::TempDir;

namespace {

/// Lets a test give an object a list name that is not valid.
class WithoutList : public TAVPresentableObject {
public:
    // Runs after the base constructor, so it replaces the name that the object was given there.
    WithoutList(int name) { aisIndex = name; }
};

} // namespace

TEST(TAVPresentableObject, NamesComeInPairsFromOneGrowingCounter)
{
    TAVPresentableObject first;
    TAVPresentableObject second(0x00FF00u);
    EXPECT_GT(first.GetAISIndex(), 1000);
    EXPECT_EQ(first.GetAISIndex2(), first.GetAISIndex() + 1);
    EXPECT_EQ(second.GetAISIndex(), first.GetAISIndex() + 2);
    EXPECT_EQ(second.GetAISIndex2(), first.GetAISIndex() + 3);
    // The counter holds the next name to hand out: with n as the first object's name, two objects
    // take n to n + 3, which leaves n + 4.
    EXPECT_EQ(TAVAISInfo::GetAISIndexCount(), first.GetAISIndex() + 4);
    first.SetAISIndex(5);
    first.SetAISIndex2(6);
    // Renaming the first object must neither touch the second one nor draw on the counter.
    EXPECT_EQ(second.GetAISIndex(), first.GetAISIndex() + 2);
    EXPECT_EQ(second.GetAISColor(), 0x00FF00u);
}

TEST(TAVPresentableObject, DefaultsColourAndFlags)
{
    TAVPresentableObject object;
    EXPECT_TRUE(object.IsDisplay());
    EXPECT_EQ(object.GetAISColor(), 0xFF0000u);
    EXPECT_FALSE(object.IsDspProhibition());
    EXPECT_EQ(object.ObjectID(), 1009);
    EXPECT_EQ(object.ObjectVersion(), 200);

    object.SetAISColor(0x00336699u); // red 0x99, green 0x66, blue 0x33
    const TPMVec3D rgb = object.GetAISOpenGLColor();
    EXPECT_DOUBLE_EQ(rgb.x, 0x99 / 255.0);
    EXPECT_DOUBLE_EQ(rgb.y, 0x66 / 255.0);
    EXPECT_DOUBLE_EQ(rgb.z, 0x33 / 255.0);

    object.Erase();
    EXPECT_FALSE(object.IsDisplay());
    object.SetIsDisplay(true);
    EXPECT_TRUE(object.IsDisplay());
    object.SetIsDspProhibition(true);
    TAVPresentableObject copy(object);
    EXPECT_TRUE(copy.IsDspProhibition());
    EXPECT_EQ(copy.GetAISColor(), 0x00336699u);
}

TEST(TAVPresentableObject, WithoutAValidListItIsNeverShown)
{
    // Zero and a negative number stand for the two kinds of name that are not valid.
    for (int name : {0, -1}) {
        SCOPED_TRACE(name);
        WithoutList object(name);
        object.SetIsDisplay(true);
        EXPECT_FALSE(object.IsDisplay());
        // Asked a second time, because the first refusal must not leave a state in which the next
        // request succeeds.
        object.SetIsDisplay(true);
        EXPECT_FALSE(object.IsDisplay());
    }
}

TEST(TAVPresentableObject, DataPartLayoutAndRoundTrip)
{
    TempDir dir;
    const std::string path = dir.file("presentable.bin");
    TAVPresentableObject object(0x00123456u);
    // Both flags are moved away from their defaults, so a load that skipped them would be noticed
    // below.
    object.Erase();
    object.SetIsDspProhibition(true);
    {
        TAVCoreObjectFile file;
        EXPECT_TRUE(file.OpenWrite(path));
        EXPECT_TRUE(object.SaveObject(file));
        // Closed before the bytes are compared, so that the whole stream is in the file.
        file.Close();
    }
    // The second 1009 opens the object's own part: id, version 200, shown flag 0, the colour,
    // prohibition flag 1 and a reserved count of 0.
    EXPECT_EQ(coretest::readAll(path), coretest::ints({1009, 0, 1, 1009, 200, 0, 0x00123456, 1, 0, 0x0F0F0F0F}));

    TAVCoreObjectFile file;
    EXPECT_TRUE(file.OpenRead(path));
    std::int32_t id = 0;
    // LoadObjectDataPart starts behind the leading class id, so the id has to be consumed here
    // first.
    ASSERT_TRUE(file.ReadInt(id));
    TAVPresentableObject loaded;
    const int namesBefore = loaded.GetAISIndex();
    ASSERT_TRUE(loaded.LoadObjectDataPart(file));
    EXPECT_FALSE(loaded.IsDisplay());
    EXPECT_EQ(loaded.GetAISColor(), 0x00123456u);
    EXPECT_TRUE(loaded.IsDspProhibition());
    // List names are not part of the stream; the loaded object keeps the pair it was constructed
    // with.
    EXPECT_EQ(loaded.GetAISIndex(), namesBefore);
}

TEST(TAVPresentableObject, LoadCases)
{
    struct Case {
        const char* name;
        Bytes part;
        bool expectedResult;
        std::uint32_t expectedColor;
        std::int32_t nextValue; // 0: the stream must be at its end
    };
    // The expected next value shows how far a load got. With the foreign id 1003 it stops before
    // the version, so 200 is still unread and the colour keeps its default. In the part that is
    // cut short, the colour was stored before the reserved values ran out, so it stays changed
    // although the load fails.
    const Case cases[] = {
        {"reserved count 3 is skipped", coretest::ints({0, 9, 1009, 200, 1, 0x00ABCDEF, 0, 3, 7, 8, 9, 55}), true,
         0x00ABCDEF, 55},
        {"reserved count 0", coretest::ints({0, 9, 1009, 200, 1, 0x00ABCDEF, 0, 0, 55}), true, 0x00ABCDEF, 55},
        {"later version accepted", coretest::ints({0, 9, 1009, 999, 1, 0x00ABCDEF, 0, 0, 55}), true, 0x00ABCDEF, 55},
        {"other class id", coretest::ints({0, 9, 1003, 200, 1, 0x00ABCDEF, 0, 0}), false, 0xFF0000, 200},
        {"cut short in the reserved values", coretest::ints({0, 9, 1009, 200, 1, 0x00ABCDEF, 0, 3, 7}), false,
         0x00ABCDEF, 0},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same file is rewritten for each case; writeAll truncates it, so no bytes of a longer
        // earlier case remain.
        coretest::writeAll(dir.file("part.bin"), c.part);
        TAVCoreObjectFile file;
        EXPECT_TRUE(file.OpenRead(dir.file("part.bin")));
        TAVPresentableObject loaded;
        EXPECT_EQ(loaded.LoadObjectDataPart(file), c.expectedResult);
        EXPECT_EQ(loaded.GetAISColor(), c.expectedColor);
        std::int32_t next = 0;
        // The success of this read doubles as the end-of-stream check: it must fail exactly when
        // no value is expected.
        EXPECT_EQ(file.ReadInt(next), c.nextValue != 0);
        if (c.nextValue != 0) {
            EXPECT_EQ(next, c.nextValue);
        }
    }
}
