// What a program accepts as a file to read or a name to write: a regular file only. A FIFO blocks
// its reader, a device such as /dev/zero never ends, and writing a model over /dev/full or a FIFO
// would replace the node itself by a file; every program refuses them in the same words. Also
// the stamp that tells whether a file changed while it was being read.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace platform {

/// Why `path` cannot be read as an input file; empty when it is a regular file (symbolic links
/// followed) that can be opened for reading. It is opened without blocking, so a FIFO or a
/// device is never waited on. The reason follows the file's name in a message:
/// "is not a regular file (it is a FIFO)", "cannot be opened: No such file or directory".
[[nodiscard]] std::string inputFileFault(const std::filesystem::path& path);

/// Reads the whole of the regular file `path` (links followed) into `bytes`, when it holds at most
/// `maxBytes`; empty on success, else the reason in the words of inputFileFault, or "is larger
/// than the N bytes such a file can be" for a file that is (or grows while it is read) larger.
/// A FIFO or a device is refused without being waited on or read.
[[nodiscard]] std::string readRegularFile(const std::filesystem::path& path, std::uint64_t maxBytes,
                                          std::vector<std::uint8_t>& bytes);

/// Opens `path` for binary reading when inputFileFault finds nothing against it, in one step (a
/// name that turns into a FIFO between a check and an open can never block the reader); null
/// with `fault` holding the reason otherwise. The caller closes the stream.
[[nodiscard]] std::FILE* openInputFile(const std::filesystem::path& path, std::string& fault);

/// Why `path` cannot be taken as an output name; empty when nothing stands there (or only a
/// link to nothing) or it is a regular file, which the writers replace. A folder, a device, a
/// FIFO or a socket, directly or behind a link, is refused with "is not a regular file (it is
/// a device)" and the like.
[[nodiscard]] std::string outputFileFault(const std::filesystem::path& path);

/// "<what> "<path>" <fault>": the one-line message for a fault above, such as
/// `the STL file "in.stl" is not a regular file (it is a FIFO)`.
[[nodiscard]] std::string fileFaultMessage(const std::string& what, const std::filesystem::path& path,
                                           const std::string& fault);

/// What identifies one state of a file's contents: the file, its size and its last change.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;

    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

/// The stamp of the file at `path` (links followed); none when it cannot be examined.
[[nodiscard]] std::optional<FileStamp> fileStamp(const std::filesystem::path& path);
/// The stamp of an open file descriptor; none when it cannot be examined.
[[nodiscard]] std::optional<FileStamp> fileStamp(int descriptor);
/// The stamp of an open stream's file; none when it cannot be examined.
[[nodiscard]] std::optional<FileStamp> fileStamp(std::FILE* file);

} // namespace platform
