// The IGES file in memory. It is read whole rather than mapped, so a file that shrinks while
// it is being read cannot fault the reader; a zeroed margin after the last byte lets record
// code look at a full 80 columns of the last record without reading past the buffer.
#pragma once

#include <string>
#include <vector>

class UtMapFile {
public:
    /// Bytes of zeros kept after the file's contents.
    static constexpr int kMarginBytes = 168;

    UtMapFile() = default;
    UtMapFile(const UtMapFile&) = delete;
    UtMapFile& operator=(const UtMapFile&) = delete;
    virtual ~UtMapFile();

    /// Closes what is open and reads the file; 0 on success, -2 when it cannot be read.
    int open(const char* path);
    void close();
    /// First byte, or null when closed.
    const char* address() const { return opened_ ? bytes_.data() : nullptr; }
    long long size() const { return size_; }
    const std::string& name() const { return name_; }

private:
    std::vector<char> bytes_;
    long long size_ = 0;
    bool opened_ = false;
    std::string name_;
};
