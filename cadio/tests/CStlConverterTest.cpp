// STL conversion: which files read as binary and which as text, and that both kinds of the same
// mesh give the same triangle model.
#include "cadio/CStlConverter.h"

#include "core/model/TAVTriModel.h"
#include "platform/PrivateTempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Writes the lowest byte first, as binary STL requires, whatever the byte order of the host: 6
// becomes 06 00 00 00.
void putU32(std::string& bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// Copies the bit pattern, not the value: 2.0F is 0x40000000 and is stored as 00 00 00 40.
void putFloat(std::string& bytes, float value)
{
    std::uint32_t word = 0;
    std::memcpy(&word, &value, sizeof word);
    putU32(bytes, word);
}

// A binary STL of `facets` triangles (0,0,z) (s,0,z) (0,s,z) with s = 2 or 8 and z = 2 k: each
// of these floats is 0, 2, 8, 32 or 128, whose bytes are all below 0x80.
std::string binaryStl(const std::string& header, int facets, int announced = -1)
{
    std::string bytes = header;
    // Makes the header exactly 80 bytes, padding a short one with spaces and cutting a long one.
    bytes.resize(80, ' ');
    // A negative `announced` writes the true count; any other value, 0 included, goes into the
    // count field and may contradict the facets that follow.
    putU32(bytes, static_cast<std::uint32_t>(announced < 0 ? facets : announced));
    const float sides[] = {2.0F, 8.0F};
    // Picked by f % 6 while the side is picked by f % 2, so the fifth facet has s = 2 and z = 128.
    // The corner test below relies on these two numbers.
    const float heights[] = {0.0F, 2.0F, 8.0F, 32.0F, 128.0F, 0.0F};
    for (int f = 0; f < facets; ++f) {
        const float s = sides[f % 2];
        const float z = heights[f % 6];
        // Three zeros for the normal, then the three corners. With the two bytes appended below a
        // facet takes 12 * 4 + 2 = 50 bytes, so 3 facets make 84 + 150 = 234.
        const float values[12] = {0, 0, 0, 0, 0, z, s, 0, z, 0, s, z};
        for (const float v : values)
            putFloat(bytes, v);
        bytes.append(2, '\0');
    }
    return bytes;
}

// A text STL of a single facet; the name stands in both the first and the last line.
std::string textStl(const std::string& name)
{
    return "solid " + name +
           "\n facet normal 0 0 1\n  outer loop\n   vertex 0 0 0\n   vertex 1 0 0\n"
           "   vertex 0 1 0\n  endloop\n endfacet\nendsolid " +
           name + "\n";
}

class CStlConverterTest : public testing::Test {
protected:
    fs::path write(const std::string& name, const std::string& bytes)
    {
        fs::path path = folder.path() / name;
        // Binary mode keeps the bytes as given, and the temporary stream is closed before the path
        // is returned, so the converter sees the whole file.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Converts and reads the written model back; -1 when the conversion failed.
    int convertedTriangles(const fs::path& input, TAVTriModel& model)
    {
        // The output is named after the input, so case0.stl gives case0.stl.mdl. A name may be
        // used again within a test only while its conversions fail, because a model from an
        // earlier success would break the check for a missing output.
        const fs::path output = folder.path() / (input.filename().string() + ".mdl");
        CStlConverter converter(input.string(), output.string());
        if (!converter.run()) {
            EXPECT_FALSE(fs::exists(output));
            return -1;
        }
        EXPECT_TRUE(model.ReadModel(output.c_str()));
        return model.GetTriNumber();
    }

    platform::PrivateTempFolder folder{"carvona-stl"};
};

// A size that matches the count makes a file binary even if its header starts with "solid": 84 + 6
// * 50 = 384 bytes for 6 facets.
TEST_F(CStlConverterTest, KindFollowsTheSizeTheFacetCountGives)
{
    const std::string japaneseName = "\xe9\x83\xa8\xe5\x93\x81"; // bytes above 0x7F
    struct Case {
        const char* what;
        std::string bytes;
        bool binary;
        int triangles; // -1: the conversion fails
    };
    // With 6 facets in 384 bytes, a count of 9 would need 534, so the file is refused. A count of
    // 4 needs just 284, and all 6 whole facets are taken rather than the 4 announced.
    const Case cases[] = {
        {"3 facets in 234 bytes, shorter than 256", binaryStl("made by a test", 3), true, 3},
        {"6 facets whose header starts with solid, all bytes ASCII", binaryStl("solid part", 6), true, 6},
        {"text with a name in a multi-byte encoding", textStl(japaneseName), false, 1},
        {"text shorter than 256 bytes", textStl("p"), false, 1},
        {"binary cut short of its count", binaryStl("x", 3).substr(0, 200), false, -1},
        // Whole facets, but fewer than the header announces: cut short, never a smaller model.
        {"binary of 6 facets announcing 9, a byte above 0x7F in its header", binaryStl("\xff" + japaneseName, 6, 9),
         true, -1},
        {"binary of 6 facets announcing 4, a byte above 0x7F in its header", binaryStl("\xff" + japaneseName, 6, 4),
         true, 6},
        {"ASCII binary of 6 facets announcing 9", binaryStl("solid part", 6, 9), false, -1},
        {"empty file", "", false, -1},
    };
    // Keeps the first label true: if the facet layout in binaryStl changed, the case would no
    // longer test a binary file below 256 bytes.
    ASSERT_EQ(cases[0].bytes.size(), 234u);
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path input = write("case" + std::to_string(index++) + ".stl", c.bytes);
        // This converter is only asked for the kind and never run, so it needs no output path.
        CStlConverter converter(input.string(), "");
        EXPECT_EQ(converter.isBinary(), c.binary);
        EXPECT_EQ(converter.isText(), !c.binary);
        TAVTriModel model;
        EXPECT_EQ(convertedTriangles(input, model), c.triangles);
    }
    CStlConverter missing((folder.path() / "missing.stl").string(), (folder.path() / "m.mdl").string());
    // A file that cannot be opened must not count as text.
    EXPECT_FALSE(missing.isText());
    EXPECT_FALSE(missing.run());
}

// A binary STL shorter than the text test is read as text first; when its header announces more
// facets than it holds, the refusal says it is cut short rather than that it holds no facets.
TEST_F(CStlConverterTest, ShortBinaryAnnouncingMoreFacetsIsNamedCutShort)
{
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The sizes are 84 + 100 = 184, then 200, which is two whole facets and 16 bytes of the third,
    // and 84 for the header and count alone.
    const Case cases[] = {
        {"2 whole facets announcing 3", binaryStl("x", 2, 3)},
        {"3 facets cut inside the third", binaryStl("x", 3).substr(0, 200)},
        {"a header announcing 1 and no facet", binaryStl("x", 0, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Guards the premise of the test: each case has to stay below the length of the text test.
        ASSERT_LT(c.bytes.size(), 256u);
        // One name serves all cases, since each conversion fails and leaves no output behind.
        const fs::path input = write("short.stl", c.bytes);
        testing::internal::CaptureStderr();
        TAVTriModel model;
        EXPECT_EQ(convertedTriangles(input, model), -1);
        const std::string console = testing::internal::GetCapturedStderr();
        EXPECT_NE(console.find("the file is cut short"), std::string::npos) << console;
        EXPECT_EQ(console.find("holds no"), std::string::npos) << console;
    }
}

TEST_F(CStlConverterTest, SpiderAsTextAndAsBinaryGiveTheSameModel)
{
    const fs::path spiders = CADIO_SPIDER_FOLDER;
    TAVTriModel fromBinary;
    TAVTriModel fromText;
    // The counts are asserted because the loop below reads 1368 triangles from both models.
    ASSERT_EQ(convertedTriangles(spiders / "Spider_binary.stl", fromBinary), 1368);
    ASSERT_EQ(convertedTriangles(spiders / "Spider_ascii.stl", fromText), 1368);
    double worst = 0.0;
    for (int i = 0; i < 1368; ++i) {
        for (int k = 0; k < 3; ++k) {
            const TPMVec3D a = fromBinary.GetTriangle(i)[k];
            const TPMVec3D b = fromText.GetTriangle(i)[k];
            // Triangles are compared by index and corner, so a different order in one of the
            // models fails as well. Keeping the largest difference gives one result in place of
            // 1368 * 9 = 12312 checks.
            worst = std::max({worst, std::abs(a.x - b.x), std::abs(a.y - b.y), std::abs(a.z - b.z)});
        }
    }
    // The slack allows for coordinates rounded when they were written as decimal text.
    EXPECT_LT(worst, 1e-6);
}

TEST_F(CStlConverterTest, TextOfOtherWritersAndTextCutShort)
{
    // Written in upper case with exponents, a cube of 2 x 1.9685 (two inches in tenths).
    const fs::path block = "/usr/share/doc/admesh/examples/block.stl";
    // The sample comes from an installed package. Without it the whole test is skipped, the cut
    // file included, as that one is made from the same text.
    if (!fs::exists(block))
        GTEST_SKIP() << "admesh is not installed";
    TAVTriModel model;
    ASSERT_EQ(convertedTriangles(block, model), 12);
    EXPECT_NEAR(model.GetBox3D().GetMin().x, -1.96850394, 1e-9);
    EXPECT_NEAR(model.GetBox3D().GetMax().z, 1.96850394, 1e-9);

    std::ifstream in(block, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Half of the bytes ends the text before its closing lines, wherever exactly the cut falls.
    const fs::path cut = write("cut.stl", text.substr(0, text.size() / 2));
    testing::internal::CaptureStderr();
    EXPECT_EQ(convertedTriangles(cut, model), -1);
    const std::string console = testing::internal::GetCapturedStderr();
    // The expected text stops before the line number, which depends on the contents of the
    // installed file.
    EXPECT_NE(console.find(cut.string() + " is refused: the file ends at line"), std::string::npos) << console;
    EXPECT_NE(console.find("cut short"), std::string::npos) << console;
}

TEST_F(CStlConverterTest, CornersThatAreNoFiniteNumberRefuseTheFile)
{
    std::string binaryNan = binaryStl("x", 6);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The offset is 84 for header and count, 4 * 50 for the facets before, 12 for the normal and 4
    // * 4 for the four floats ahead of it, 312 in all. The size stays the same, so the file is
    // still read as binary.
    std::memcpy(&binaryNan[84 + 4 * 50 + 12 + 4 * 4], &nan, 4); // facet 5, second corner's y
    std::string text = textStl("t");
    // Replaces the 12 characters of the second corner, which occur once in the text.
    text.replace(text.find("vertex 1 0 0"), 12, "vertex 1 0 inf");
    struct Case {
        const char* what;
        std::string bytes;
        const char* console;
    };
    // Facets are numbered from 1 in the messages. The fifth one has its second corner at (s, 0, z)
    // = (2, 0, 128), so with the replaced y it reads (2, nan, 128).
    const Case cases[] = {
        {"binary, NaN in a later facet", binaryNan, "facet 5 has a corner at (2, nan, 128)"},
        {"text, an infinite coordinate", text, "facet 1 has a corner at (1, 0, inf)"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path input = write("far" + std::to_string(index++) + ".stl", c.bytes);
        TAVTriModel model;
        testing::internal::CaptureStderr();
        EXPECT_EQ(convertedTriangles(input, model), -1);
        const std::string console = testing::internal::GetCapturedStderr();
        EXPECT_NE(console.find(input.string() + " is refused: " + c.console), std::string::npos) << console;
    }
}

// The input is valid and the folder of the output does not exist, so the failure can come only
// from writing. The converter is built directly because convertedTriangles chooses an output path
// of its own.
TEST_F(CStlConverterTest, UnwritableOutputFails)
{
    const fs::path input = write("one.stl", textStl("one"));
    CStlConverter converter(input.string(), (folder.path() / "no-such-folder" / "out.mdl").string());
    EXPECT_FALSE(converter.run());
}

} // namespace
