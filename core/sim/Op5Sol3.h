// Rectangular grid solid of the stock simulation: one material column (top, bottom, cell code)
// per cell over the XY plane, exchanged with the optimiser as a ys3 file. The rotary and
// multi-segment solids derive from it and share its 1024-byte header.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

class Op5Pol;

namespace platform {
class ByteCursor;
class ByteWriter;
}

/// The 1024-byte header shared by every grid solid and its files.
struct Op5SolidHeader {
    static constexpr std::size_t kBytes = 1024;
    static constexpr std::size_t kKnownBytes = 44;

    std::int32_t version = 0;
    std::int32_t reserved = 0;
    std::int32_t cols = 0;
    std::int32_t rows = 0;
    float pitchX = 0.0f;
    float pitchY = 0.0f;
    float originX = 0.0f;
    float originY = 0.0f;
    float minZ = 0.0f;
    float maxZ = 0.0f;
    std::int32_t mergeCount = 0;
    /// Bytes 44..1023, carried unchanged (the optimiser keeps text fields there).
    std::array<std::uint8_t, kBytes - kKnownBytes> rest{};

    void write(platform::ByteWriter& out) const;
    /// Reads all 1024 bytes; false when fewer are left.
    [[nodiscard]] bool read(platform::ByteCursor& in);
};

/// Rectangular grid solid. Cell (col, row) has the linear index row * cols + col. Results of
/// type int are 1 for success and 0 for failure unless stated.
class Op5Sol3 {
public:
    static constexpr std::int32_t kVersion = 4000;
    /// The lowest bottom a ys3 read starts from; an all-empty file reads at this height.
    static constexpr float kEmptyLevel = 10000.0f;

    Op5Sol3();
    virtual ~Op5Sol3();
    Op5Sol3(const Op5Sol3&) = delete;
    Op5Sol3& operator=(const Op5Sol3&) = delete;

    /// Size of the solid's own file: cols * rows * 9 + 1024.
    virtual std::int64_t GetFileSize() const;
    /// Allocates the per-cell arrays for the current cols and rows (zeroed when `clear`).
    virtual int AllocCells(bool clear);
    virtual void FreeCells();
    /// Writes the ys3 file. 0 without cells, when cols * rows is 0 or the file cannot be written.
    [[nodiscard]] virtual int WriteSolidFile(const std::string& path);
    /// Writes the Z-map (yso) layout from top and code.
    [[nodiscard]] virtual int WriteZMapFile(const std::string& path);
    /// One text line per cell.
    [[nodiscard]] virtual int WriteText(const std::string& path);
    /// Reads a ys3 file. 0, the solid left without cells and with its old header, when the file
    /// cannot be read or its counts do not match its size.
    [[nodiscard]] virtual int ReadSolidFile(const std::string& path);
    /// Reads a Z-map (yso) layout file.
    [[nodiscard]] virtual int ReadZMapFile(const std::string& path);
    virtual float GetTop(int col, int row) const;
    virtual float GetBottom(int col, int row) const;
    virtual float GetMaxZ() const { return header.maxZ; }
    virtual float GetMinZ() const { return header.minZ; }
    /// 2 for a cell with material, 0 for an empty one.
    virtual int GetCellState(int col, int row) const;
    virtual void AddUpper(int col, int row, float z, int code);
    virtual void AddLower(int col, int row, float z, int code);
    virtual double GetVolume() const;
    virtual int AndCodes(int mask);
    virtual int ReplaceCodes(int value);

    /// Keeps the window c0..c1 x r0..r1 (inclusive) in `target`, or in place when null. 0 when
    /// the window has at most one column or row, or when the target cannot allocate.
    int Crop(int c0, int r0, int c1, int r1, Op5Sol3* target);
    /// Tops rise by d, bottoms fall by 2 d.
    void Offset(float d);
    /// Empties cells whose bottom lies above their top, then recomputes minZ and maxZ.
    void UpdateZRange();
    /// Triangle table of the solid's surface, every `step`-th cell (step < 2: every cell).
    [[nodiscard]] int CreatePolygon(Op5Pol& pol, int step);

    [[nodiscard]] std::int64_t cellCount() const { return std::int64_t(header.cols) * std::int64_t(header.rows); }
    [[nodiscard]] int index(int col, int row) const { return row * header.cols + col; }
    [[nodiscard]] bool hasCells() const { return allocated_; }
    [[nodiscard]] std::uint8_t codeAt(int col, int row) const { return code[std::size_t(index(col, row))]; }
    [[nodiscard]] float cellX(int col) const { return header.originX + float(col) * header.pitchX; }
    [[nodiscard]] float cellY(int row) const { return header.originY + float(row) * header.pitchY; }

    Op5SolidHeader header;
    std::vector<float> top;
    std::vector<float> bottom;
    std::vector<std::uint8_t> code;

protected:
    /// Reads the file and its header; restores the old header on failure.
    [[nodiscard]] bool loadFile(const std::string& path, std::vector<std::uint8_t>& bytes, Op5SolidHeader& read) const;
    /// Checks cols and rows of a header read from `bytes` against the bytes after the header.
    static bool countsFit(const Op5SolidHeader& h, const std::vector<std::uint8_t>& bytes, std::int64_t bytesPerCell);
    /// A cursor over the bytes after the header of a file that loadFile() accepted.
    static platform::ByteCursor bodyOf(const std::vector<std::uint8_t>& bytes);
    [[nodiscard]] int writeBytes(const std::string& path, const platform::ByteWriter& out) const;
    /// Opens `path` for writing and calls `writeCell` once per cell index, in order. 0 without
    /// cells or when the file cannot be written.
    [[nodiscard]] int writeCellLines(const std::string& path,
                                     const std::function<void(std::FILE*, std::int64_t)>& writeCell) const;
    /// Drops the cells, reads a Z-map file's header, tops and codes, then allocates the cells
    /// for its cols and rows; the caller fills them from `topOut`, `codeOut` and `baseLevel`.
    [[nodiscard]] int readZMapCommon(const std::string& path, std::vector<float>& topOut,
                                     std::vector<std::uint8_t>& codeOut, float& baseLevel);

    bool allocated_ = false;
};
