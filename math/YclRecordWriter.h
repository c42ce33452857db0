// Writes one YCL file record by record, for the classes that stream a cutter-location file
// rather than encode a whole path: records are sized by the YCL length table, gathered in a
// buffer and handed in large pieces to a temporary file of the run's own beside the final name
// (platform::FileReplacement), which takes the name only when every byte was written and the
// file closed. A reader never meets half a file, and nothing planted under a fixed temporary
// name is written through.
#pragma once

#include "platform/ReplaceFile.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

class YclRecordWriter {
public:
    YclRecordWriter();
    ~YclRecordWriter();
    YclRecordWriter(const YclRecordWriter&) = delete;
    YclRecordWriter& operator=(const YclRecordWriter&) = delete;

    /// Byte size of the record that `head` begins with, by the YCL table: the table's length of
    /// a fixed-size type, the length word plus 8 for 240, 610, 611 and 630, the message length
    /// plus 16 for 999. -1 for a type the table does not know, a negative length word, or a
    /// head too short to hold the length word its type needs.
    [[nodiscard]] static std::int64_t recordBytes(std::span<const std::uint8_t> head);

    /// Creates the temporary file beside `path`. False when one is open already or the file
    /// cannot be made (the path names no regular file, the folder refuses it).
    [[nodiscard]] bool open(const std::string& path);
    [[nodiscard]] bool isOpen() const { return open_; }
    /// Appends `size` bytes. False when nothing is open or the bytes gathered so far could not
    /// be handed to the file; the close then fails too.
    [[nodiscard]] bool write(const void* bytes, std::size_t size);
    /// Puts the file in place of the path. False when nothing is open or a write, the close or
    /// the rename failed: the path is then left as it was and no temporary file stays.
    [[nodiscard]] bool close();
    /// Drops what was written: the path stays as it was.
    void discard();
    /// Why the open, a write or the close failed: the file and the system's reason; empty
    /// while none has.
    [[nodiscard]] const std::string& error() const { return output_.error(); }
    /// Bytes written since the file was opened.
    [[nodiscard]] std::int64_t position() const { return position_; }

private:
    bool flush();

    platform::FileReplacement output_;
    std::vector<std::uint8_t> pending_; // the buffer, its first used_ bytes not yet handed on
    std::size_t used_ = 0;
    std::int64_t position_ = 0;
    bool open_ = false;
    bool failed_ = false;
};
