// The loop-property file beside a job's surface-model file: one record {body, loop, property}
// per loop written there, and the position of the record that marks the start loop.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmSurface.h"

#include <cstdint>
#include <cstdio>
#include <vector>

class KQ_EXPORT ZeDuvLoopPropertyFile {
public:
    /// The first word of the file (the bytes 00 4C 46 53).
    static constexpr std::uint32_t kMagic = 0x53464C00;
    static constexpr int kHeadSize = 12;
    static constexpr int kRecordSize = 12;

    ZeDuvLoopPropertyFile() = default;
    /// Closes a file still open as `close` does.
    ~ZeDuvLoopPropertyFile();
    /// Copies the counters and a file being read (its records); a file being written stays
    /// with its writer, the copy holds none.
    ZeDuvLoopPropertyFile(const ZeDuvLoopPropertyFile& other);
    ZeDuvLoopPropertyFile& operator=(const ZeDuvLoopPropertyFile& other);

    // Writing.
    /// Creates (or empties) the file and writes the head {magic, 0, 0}: 0, or -1.
    int create(const char* path);
    /// Appends one record and counts it: 0, or -1 without an open file or when it cannot be
    /// written (then it is not counted).
    int loopProperty(int body, int loop, int property);
    /// Appends the record and marks it as the start loop (its 1-based position goes to the
    /// head): 0, or -1.
    int startLoop(int body, int loop, int property);
    /// Writing: puts the record count into the head and closes the file; -1 when the count
    /// cannot be written or the file cannot be closed (it is closed all the same). Reading:
    /// lets the records go. Returns 0; a second call does nothing.
    int close();

    // Reading.
    /// Reads the whole file: the record count at offset 4, the records from offset 12. -1 when
    /// the file cannot be read, is shorter than its head or holds fewer records than it says.
    int open(const char* path);
    [[nodiscard]] int numberOfLoop() const { return loopCount; }
    /// First record: 0, or -1 when no file is open for reading.
    int top();
    /// Following record: 0, or -1 when the current one is the last.
    int next();
    /// The current record, or null when there is none.
    [[nodiscard]] ZeDuvLoopProperty* get();

    /// The 1-based position written by the last `startLoop` of the file being read (0 none).
    [[nodiscard]] int startRecord() const { return startPosition; }

private:
    int writeWordAt(long offset, std::int32_t value);

    std::int32_t loopCount = 0;
    std::int32_t position = 0;
    std::FILE* file = nullptr;
    std::vector<ZeDuvLoopProperty> view;
    ZeDuvLoopProperty* firstRecord = nullptr;
    std::int32_t startPosition = 0;
    bool reading = false;
};
