// Reading only what really lies in a folder: regular files open, links and folders do not.
#include "platform/NoFollowFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(NoFollowFile, OpensRegularFilesOnly)
{
    const fs::path dir = fs::temp_directory_path() / ("carvona-nofollow-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir / "folder");
    std::ofstream(dir / "real.txt") << "real";
    fs::create_symlink(dir / "real.txt", dir / "link.txt");
    fs::create_symlink(dir / "none.txt", dir / "dangling.txt");

    struct Case {
        const char* name;
        bool opens;
    };
    const Case cases[] = {
        {"real.txt", true}, {"link.txt", false}, {"dangling.txt", false}, {"folder", false}, {"none.txt", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::FILE* file = platform::openRegularFileNoFollow(dir / c.name);
        EXPECT_EQ(file != nullptr, c.opens);
        if (file != nullptr) {
            char text[8] = {};
            EXPECT_EQ(std::fread(text, 1, sizeof text, file), 4u);
            EXPECT_EQ(std::string(text), "real");
            std::fclose(file);
        }
    }
    fs::remove_all(dir);
}

} // namespace
