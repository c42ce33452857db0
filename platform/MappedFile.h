// A whole file mapped read-only into memory, for readers that walk large text or binary files
// with a cursor instead of copying them into buffers first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace platform {

/// Maps one regular file for reading (private, read-only, read-ahead hinted for a walk from the
/// start). Move-only; the mapping goes with the object. An empty file opens with size() 0 and a
/// null data(): there is nothing to map.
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

private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    bool open_ = false;
    std::string error_;
};

} // namespace platform
