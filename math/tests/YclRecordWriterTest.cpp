// The YCL record writer that the engine's and the geometry kernel's CL files share: the sizes
// it gives each record head, and a file that takes its name only when it is closed whole.
#include "math/YclRecordWriter.h"

#include "platform/PrivateTempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> words(std::initializer_list<std::int32_t> values)
{
    std::vector<std::uint8_t> bytes(values.size() * 4);
    std::size_t at = 0;
    for (const std::int32_t v : values) {
        std::memcpy(bytes.data() + at, &v, 4);
        at += 4;
    }
    return bytes;
}

std::vector<std::uint8_t> fileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(YclRecordWriter, SizesEachHeadByTheTable)
{
    struct Case {
        const char* what;
        std::vector<std::uint8_t> head;
        std::int64_t bytes;
    };
    const Case cases[] = {
        {"a start", words({100}), 16},
        {"a move", words({200}), 20},
        {"the end", words({900}), 4},
        {"a comment by its length word", words({610, 12}), 20},
        {"a parameter by its length word", words({630, 8}), 16},
        {"an error record by its message length", words({999, 1, 2, 5}), 21},
        {"an unknown type", words({777}), -1},
        {"a negative length word", words({610, -4}), -1},
        {"a comment without its length word", words({610}), -1},
        {"an error record cut before its length", words({999, 1, 2}), -1},
        {"no type at all", {1, 0}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(YclRecordWriter::recordBytes(c.head), c.bytes);
    }
}

TEST(YclRecordWriter, TheFileTakesItsNameOnlyWhenClosedWhole)
{
    platform::PrivateTempFolder dir("yclwriter");
    ASSERT_TRUE(dir.ok()) << dir.error();
    const fs::path path = dir.path() / "out.ycl";
    std::ofstream(path, std::ios::binary) << "old";

    // Far more than one buffer's worth, so the pieces reach the temporary file before the close.
    std::vector<std::uint8_t> expected;
    {
        YclRecordWriter writer;
        ASSERT_TRUE(writer.open(path.string()));
        EXPECT_FALSE(writer.open(path.string())) << "a second open of an open writer";
        const std::vector<std::uint8_t> move = words({200, 1, 0, 0, 0});
        for (int k = 0; k < 10000; ++k) {
            ASSERT_TRUE(writer.write(move.data(), move.size()));
            expected.insert(expected.end(), move.begin(), move.end());
        }
        // A piece larger than the buffer, between records, keeps its place.
        std::vector<std::uint8_t> piece(100000);
        for (std::size_t k = 0; k < piece.size(); ++k)
            piece[k] = static_cast<std::uint8_t>(k * 7);
        ASSERT_TRUE(writer.write(piece.data(), piece.size()));
        expected.insert(expected.end(), piece.begin(), piece.end());
        ASSERT_TRUE(writer.write(move.data(), move.size()));
        expected.insert(expected.end(), move.begin(), move.end());
        EXPECT_EQ(writer.position(), static_cast<std::int64_t>(expected.size()));
        EXPECT_EQ(fileBytes(path), std::vector<std::uint8_t>({'o', 'l', 'd'})) << "replaced before the close";
        ASSERT_TRUE(writer.close());
        EXPECT_FALSE(writer.close()) << "a second close";
    }
    EXPECT_EQ(fileBytes(path), expected);

    // Dropped, or never closed: the earlier file stays, and no temporary file is left.
    for (const bool dropped : {true, false}) {
        SCOPED_TRACE(dropped ? "dropped" : "never closed");
        YclRecordWriter writer;
        ASSERT_TRUE(writer.open(path.string()));
        ASSERT_TRUE(writer.write("abcd", 4));
        if (dropped)
            writer.discard();
    }
    EXPECT_EQ(fileBytes(path), expected);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);

    YclRecordWriter nowhere;
    EXPECT_FALSE(nowhere.open((dir.path() / "no-such-folder" / "x.ycl").string()));
    EXPECT_FALSE(nowhere.write("abcd", 4));
    EXPECT_FALSE(nowhere.close());
}

} // namespace
