// Reads one YCL cutter-location file completely into memory as a list of display entries
// (points, straight moves, arcs, move-class marks, segment headers and an end entry), with the
// coordinates placed by an optional matrix and lowered to the tool tip by the cutter's corner
// radius, and walks them for drawing: the entry now current gives its geometry and its move
// class (colour), rapid or feed (style) and kind of geometry (type).
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/MapFile.h"
#include "kernel/model/PmObject.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

class KQ_EXPORT KQCLfile : public PmObject {
public:
    /// Blocks that hold the entries; a file that needs more fails to load.
    static constexpr int kPoolBlocks = 10;
    /// Size of the record buffer: longer comments and messages are cut to it.
    static constexpr int kRecordBufferBytes = 512;
    /// Kinds of entries.
    static constexpr int kPointEntry = 10;
    static constexpr int kLineEntry = 20;
    static constexpr int kArcEntry = 21;
    static constexpr int kColorMarkEntry = 50;
    static constexpr int kMarkEntry = 63;
    static constexpr int kSegmentEntry = 70;
    static constexpr int kPathEndEntry = 71;
    static constexpr int kEndEntry = 90;
    static constexpr int kErrorEndEntry = 99;
    static constexpr int kLinkEntry = 255;
    /// Values of `type`.
    static constexpr int kTypeStartPoint = 0;
    static constexpr int kTypeLine = 1;
    static constexpr int kTypeArc = 2;
    static constexpr int kTypeCircle = 3;
    static constexpr int kTypeSegmentStart = 4;
    static constexpr int kTypeEnd = -1;

    /// Empty: no entries, identity matrix, ready 0.
    KQCLfile();
    ~KQCLfile() override;
    // The pool blocks belong to one reader: copies are made by duplicate only.
    KQCLfile(const KQCLfile&) = delete;
    KQCLfile& operator=(const KQCLfile&) = delete;

    /// Loads the file with the placement matrix applied, or without it. Results of loadFile.
    int loadFileWithMatrix(const char* path);
    int loadFileWithoutMatrix(const char* path);

    /// Copies 16 doubles, row by row, into the placement matrix (used from the next load); 0.
    int initialMatrix(const double* matrix);
    double* getMatrix() { return matrix.data(); }

    /// Puts the walk on the first point entry: 0; -1 when there is none before the end of the
    /// entries; -5 when an end entry comes before any point.
    virtual int reset();
    /// Steps to the next stop of the walk: 0; 1 at the end entry; -1 at the end of the entries.
    virtual int next();

    /// The payload of the current entry when it is a line (end point) or an arc (end point,
    /// centre, normal, radius, start point); null otherwise.
    [[nodiscard]] double* position();
    /// The 12 values of the walk; the first three are the current point.
    [[nodiscard]] double* current() { return currentValues.data(); }
    /// The current entry, to be handed back to SkipSegment.
    [[nodiscard]] const char* GetCurrentPointer() const;
    /// Makes `entry` current as the start of segment `segmentNumber` with that colour, style and
    /// start point (three values): 0; -1 when the entry is null or not one of the loaded entries.
    int SkipSegment(int segmentNumber, const char* entry, int colour, int style, const double* start);

    [[nodiscard]] int ready() const { return static_cast<std::int8_t>(readyState); }
    [[nodiscard]] int recordCount() const { return records; }
    [[nodiscard]] int color() const { return static_cast<std::int8_t>(colour); }
    [[nodiscard]] int style() const { return static_cast<std::int8_t>(lineStyle); }
    [[nodiscard]] int type() const { return static_cast<std::int8_t>(entryType); }
    [[nodiscard]] int zCount() const { return zLevels; }
    [[nodiscard]] int currentZCount() const { return currentZLevel; }
    [[nodiscard]] int lineCount() const { return lines; }
    [[nodiscard]] int arcCount() const { return arcs; }
    [[nodiscard]] int entityCount() const { return lines + arcs; }
    [[nodiscard]] double currentZValue() const { return currentZ; }
    /// The path of the last load; null before one.
    [[nodiscard]] const char* filePath() const { return hasPath ? path.c_str() : nullptr; }
    [[nodiscard]] double cutterRadius() const { return cornerRadius; }
    [[nodiscard]] int versionNo() const { return version; }
    [[nodiscard]] int cutterFlag() const { return cutter; }
    [[nodiscard]] int numberOfSegment() const { return segments; }
    [[nodiscard]] int getCurrentSegmentNo() const { return currentSegment; }
    [[nodiscard]] int typeOfSegment() const { return segmentType; }
    /// The segment's height when its type is above 0, else 0.
    [[nodiscard]] double segmentHeight() const { return segmentType > 0 ? segmentZ : 0.0; }

    [[nodiscard]] int GetError() const { return errorFlag; }
    [[nodiscard]] int GetErrorStatus() const { return errorStatus; }
    [[nodiscard]] int GetErrorCamProcNo() const { return errorProcess; }
    [[nodiscard]] char* GetErrorMessage() { return errorMessage.data(); }

    /// -1 when the file of the last load cannot be examined; 1 when its modification time
    /// differs from the one it had when loaded; 0 otherwise.
    int timeCheck() const;
    /// Stores the four last-point values; 0.
    int setValue(float x, float y, float z, float w);
    /// Does nothing; 0.
    int dumpMemory() const { return 0; }

    /// Byte-order hooks applied to every word taken from the file: the file is little-endian,
    /// so they change nothing on a little-endian machine.
    static void Intel_Integer(int* value);
    static void Intel_float(float* value);

    /// A reader holding a copy of every entry, walk state and path.
    PmObject* duplicate() const override;

protected:
    /// Reads the file into entries. 0 on success; -1 when the file cannot be examined or the
    /// pool runs out; -2 when a block cannot be allocated; -3 when the file cannot be opened;
    /// -5 when the end record comes before any point. On failure ready stays 0.
    virtual int loadFile(const char* path);

private:
    struct Record;
    // An entry's place: block index and byte offset in the block.
    struct Place {
        int block = 0;
        std::uint32_t offset = 0;
        bool operator==(const Place&) const = default;
    };

    bool readRecord(Record& record);
    bool readWords(void* to, std::int64_t bytes);
    bool skipBytes(std::int64_t bytes);
    void closeStream();
    void releasePool();
    int appendEntry(int kind, int flags, int colourValue, const void* payload, int payloadBytes);
    int acceptRecord(const Record& record);
    void convertPoint(double& x, double& y, double& z, bool singlePrecision) const;

    [[nodiscard]] const char* at(Place place) const;
    [[nodiscard]] int kindAt(Place place) const;
    [[nodiscard]] int flagsAt(Place place) const;
    // Follows a link entry at `place` to the next block's start.
    [[nodiscard]] Place settle(Place place) const;
    // The entry after `place`, links followed; takes the colour of a colour mark stepped over.
    Place stepOver(Place place);
    [[nodiscard]] bool atEnd(Place place) const { return place == endOfEntries; }
    void readDoubles(Place place, int first, int count, double* to) const;

    std::array<double, 16> matrix{};
    std::array<double, 12> currentValues{};
    // The current entry's payload, copied out for position().
    std::array<double, 13> positionValues{};
    std::uint8_t colour = 0;
    std::uint8_t lineStyle = 0;
    std::uint8_t entryType = 0;
    std::uint8_t readyState = 0;
    std::array<MapFile, kPoolBlocks> pool;
    int blocksUsed = 0;
    std::uint32_t blockSize = 0;
    Place endOfEntries;
    Place currentEntry;
    Place writePlace;
    int records = 0;
    std::string path;
    bool hasPath = false;
    std::FILE* stream = nullptr;
    std::int64_t bytesLeft = 0;
    std::uint8_t matrixFlag = 0;
    int zLevels = 0;
    int currentZLevel = 0;
    int lines = 0;
    int arcs = 0;
    double currentZ = 0.0;
    double cornerRadius = 0.0;
    int version = 0;
    int cutter = 0;
    std::array<float, 4> lastPointValues{};
    std::int64_t timeStamp = 0;
    int segments = 0;
    int currentSegment = 0;
    int segmentType = 0;
    double segmentZ = 0.0;
    int segmentStart = 0;
    std::array<double, 3> previousPoint{};
    // The position the next move of the file starts from, while loading.
    std::array<double, 3> loadPosition{};
    int errorFlag = 0;
    int errorStatus = 0;
    int errorProcess = 0;
    std::array<char, 256> errorMessage{};
    std::array<std::uint8_t, kRecordBufferBytes> recordBuffer{};
};
