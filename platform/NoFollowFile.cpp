// O_NOFOLLOW open, then a check that what was opened is a regular file; a new file made beside
// the name and renamed over it.
#include "platform/NoFollowFile.h"

#include "platform/ReplaceFile.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::FILE* openRegularFileNoFollow(const std::filesystem::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return nullptr;
    struct stat status { };
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, "rb");
    if (file == nullptr)
        ::close(fd);
    return file;
}

std::FILE* createFileBeside(const std::filesystem::path& path, std::filesystem::path& temporary,
                            std::string_view suffix)
{
    // A private name beside the target: the rename stays in one folder, and the exclusive
    // create never opens anything that was there before.
    std::filesystem::path name;
    std::string ignored;
    const int fd = createTemporaryBeside(path, suffix, name, ignored);
    if (fd < 0)
        return nullptr;
    std::FILE* file = ::fdopen(fd, "w");
    if (file == nullptr) {
        ::unlink(name.c_str());
        ::close(fd);
        return nullptr;
    }
    temporary = name;
    return file;
}

std::FILE* createReplacingFile(const std::filesystem::path& path)
{
    std::filesystem::path temporary;
    std::FILE* file = createFileBeside(path, temporary);
    if (file == nullptr)
        return nullptr;
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        std::fclose(file);
        return nullptr;
    }
    return file;
}

} // namespace platform
