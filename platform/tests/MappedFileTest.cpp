// Whole-file read-only mappings: contents as on disk, the empty file, and what cannot be mapped.
#include "platform/MappedFile.h"
#include "platform/PrivateTempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(MappedFileTest, MapsContentsEmptyFilesAndRefusesWhatIsNoFile)
{
    platform::PrivateTempFolder folder("carvona-mapped");
    ASSERT_TRUE(folder.ok());
    const fs::path full = folder.path() / "full.bin";
    const std::string bytes("ab\0cd\xff", 6);
    std::ofstream(full, std::ios::binary) << bytes;
    std::ofstream(folder.path() / "empty.bin").close();

    platform::MappedFile mapped;
    ASSERT_TRUE(mapped.open(full)) << mapped.error();
    ASSERT_EQ(mapped.size(), bytes.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(mapped.data()), mapped.size()), bytes);

    // Moving hands the mapping on; the source is left closed.
    platform::MappedFile moved(std::move(mapped));
    EXPECT_FALSE(mapped.isOpen()); // NOLINT(bugprone-use-after-move): the moved-from state is under test
    EXPECT_EQ(moved.size(), bytes.size());

    platform::MappedFile empty;
    ASSERT_TRUE(empty.open(folder.path() / "empty.bin")) << empty.error();
    EXPECT_EQ(empty.size(), 0u);
    EXPECT_EQ(empty.data(), nullptr);

    for (const fs::path& bad : {folder.path() / "missing.bin", folder.path()}) {
        SCOPED_TRACE(bad.string());
        platform::MappedFile none;
        EXPECT_FALSE(none.open(bad));
        EXPECT_FALSE(none.isOpen());
        EXPECT_NE(none.error().find(bad.string()), std::string::npos);
    }
}

TEST(MappedFileTest, ReleasedPagesReadTheSameAgain)
{
    platform::PrivateTempFolder folder("carvona-mapped");
    ASSERT_TRUE(folder.ok());
    const fs::path path = folder.path() / "pages.bin";
    std::string bytes(5 * 65536 + 123, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 + i / 4096);
    std::ofstream(path, std::ios::binary) << bytes;

    platform::MappedFile mapped;
    ASSERT_TRUE(mapped.open(path)) << mapped.error();
    const auto text = [&mapped] { return std::string(reinterpret_cast<const char*>(mapped.data()), mapped.size()); };
    ASSERT_EQ(text(), bytes);
    // Unaligned edges, a range past the end, an empty and a reversed range.
    mapped.release(100, 3 * 65536 + 5);
    mapped.release(4 * 65536 + 1, bytes.size() + 99999);
    mapped.release(7, 7);
    mapped.release(9000, 10);
    EXPECT_EQ(text(), bytes);
    mapped.release(0, bytes.size());
    EXPECT_EQ(text(), bytes);

    platform::MappedFile closed;
    closed.release(0, 100); // nothing mapped: nothing to do
}

TEST(MappedFileTest, FileCutOrRewrittenWhileMappedReadsAsZerosAndSaysSo)
{
    platform::PrivateTempFolder folder("carvona-mapped");
    ASSERT_TRUE(folder.ok());
    const fs::path path = folder.path() / "cut.bin";
    const std::string bytes(4 * 65536, 'x');
    std::ofstream(path, std::ios::binary) << bytes;

    platform::MappedFile mapped;
    ASSERT_TRUE(mapped.open(path)) << mapped.error();
    EXPECT_FALSE(mapped.changed());
    // Cut to one page while mapped: a read past the new end raised SIGBUS and ended the process.
    fs::resize_file(path, 4096);
    const volatile std::uint8_t* data = mapped.data();
    EXPECT_EQ(data[0], 'x');
    EXPECT_EQ(data[bytes.size() - 1], 0);
    EXPECT_EQ(data[2 * 65536], 0);
    EXPECT_TRUE(mapped.changed());
    mapped.close();
    EXPECT_FALSE(mapped.changed());

    // Written to in place, at the same size: the size or the change time tells.
    std::ofstream(path, std::ios::binary) << bytes;
    ASSERT_TRUE(mapped.open(path)) << mapped.error();
    (void)mapped.data()[0];
    {
        std::fstream rewrite(path, std::ios::binary | std::ios::in | std::ios::out);
        rewrite.seekp(10);
        rewrite << "changed";
    }
    fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(2));
    EXPECT_TRUE(mapped.changed());
}

} // namespace
