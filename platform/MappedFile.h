// A whole file mapped read-only into memory, for readers that walk large text or binary files
// with a cursor instead of copying them into buffers first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/RegularFile.h"

namespace platform {

/// Maps one regular file for reading (private, read-only, read-ahead hinted for a walk from the
/// start). Move-only; the mapping goes with the object. An empty file opens with size() 0 and a
/// null data(): there is nothing to map.
///
/// A file cut shorter while it is mapped would end the process with SIGBUS at the first read
/// past its new end; here the pages from there on read as zeros instead, and changed() says
/// so. Readers walk the mapping as they would, then ask changed() before they use what they
/// read.
class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    /// Maps `path`, dropping any earlier mapping. False, with error() naming the file and the
    /// reason, when it cannot be opened, is not a regular file or cannot be mapped.
    [[nodiscard]] bool open(const std::filesystem::path& path);
    /// Drops the mapping.
    void close();
    /// Gives back the memory of the whole pages inside bytes [from, to) of a file already walked
    /// past: they stay readable and, when read again, come back from the file. Ranges outside
    /// the file are cut to it.
    void release(std::size_t from, std::size_t to);

    [[nodiscard]] bool isOpen() const { return open_; }
    [[nodiscard]] const std::uint8_t* data() const { return data_; }
    [[nodiscard]] std::size_t size() const { return size_; }
    [[nodiscard]] const std::string& error() const { return error_; }
    /// True when the file is no longer what was mapped: it was cut shorter (a read met its new
    /// end), or its size or contents changed since it was opened. What was read from the
    /// mapping is then not the file.
    [[nodiscard]] bool changed() const;

private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    bool open_ = false;
    int fd_ = -1;   // kept open to see whether the file changes
    int slot_ = -1; // where the bus-error handler finds the mapping
    std::string error_;
    std::optional<FileStamp> stamp_; // the file as it was opened
};

} // namespace platform
