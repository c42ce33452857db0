// Whole-file read-only mappings: contents as on disk, the empty file, and what cannot be mapped.
#include "platform/MappedFile.h"
#include "platform/PrivateTempFolder.h"

#include <gtest/gtest.h>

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
    EXPECT_FALSE(mapped.isOpen());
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

} // namespace
