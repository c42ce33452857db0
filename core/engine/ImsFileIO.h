// Reader of the kernel's IMS surface-patch files: indexes the entity table, counts the kinds of
// entities and hands out the triangles of patches and the points of polylines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ImsFileIO {
public:
    ImsFileIO();
    virtual ~ImsFileIO();

    ImsFileIO(const ImsFileIO&) = delete;
    ImsFileIO& operator=(const ImsFileIO&) = delete;

    /// Mode 1 (reading). 0 success, -1 not readable, -2 bad magic, -3 byte-order mark wrong.
    [[nodiscard]] int Open(const char* path, int mode);
    /// Sets the four counters by walking every entity once.
    void Scan();
    /// Releases the file and the entity table.
    void Close();

    virtual void OnBeginLoops() { }
    virtual void OnEndLoop() { }
    virtual void OnBeginLoop() { }
    /// A trim curve's two double arrays.
    virtual void OnCurve(const std::vector<double>&, const std::vector<double>&) { }
    /// A patch with its corners (pointCount = 3n points, 9n doubles).
    virtual void OnPatch(const std::vector<double>& points, int pointCount);
    virtual int GetPatchCount() const { return m_nPatchCount; }
    /// The i-th patch (1-based): 9n doubles, valid until the next Get or destruction; null past
    /// the last patch.
    virtual const double* GetPatch(int i, int& n, int& pointCount);
    virtual void OnPolyline(const std::vector<double>& points, int n, int kind);
    virtual int GetPolylineCount() const { return m_nPolylineCount; }
    /// The i-th polyline (1-based): 3n doubles, or null.
    virtual const double* GetPolyline(int i, int& n, int& kind);
    virtual void OnTrimmedSurface() { ++m_nTrimmedSurfaceCount; }
    virtual int GetTrimmedSurfaceCount() const { return m_nTrimmedSurfaceCount; }
    virtual void OnSurface() { ++m_nSurfaceCount; }
    virtual int GetSurfaceCount() const { return m_nSurfaceCount; }

    bool IsSwapped() const { return m_bSwap; }

    static constexpr int kBuckets = 1001;
    static constexpr std::uint32_t kMagic = 0x696d7366;

private:
    struct Entry {
        std::int32_t key1;
        std::int32_t key2;
        std::int32_t offset;
    };

    [[nodiscard]] bool ReadInt(std::int64_t offset, std::int32_t& value) const;
    [[nodiscard]] bool ReadDouble(std::int64_t offset, double& value) const;
    /// Reads the array record at `offset`; at least `minCount` elements must be present and
    /// inside the file, else false.
    [[nodiscard]] bool ReadDoubleArray(std::int64_t offset, std::int64_t minCount, std::vector<double>& out) const;
    [[nodiscard]] bool ReadIntArray(std::int64_t offset, std::vector<std::int32_t>& out) const;
    [[nodiscard]] bool ReadRecordType(std::int64_t offset, std::int32_t& type) const;
    /// Whether the record at `offset` lies in the file up to `fieldsEnd` and its size word
    /// covers the fields read.
    bool RecordHolds(std::int64_t offset, std::int64_t fieldsEnd) const;
    /// A triangle record: its count and the 9n corner values gathered from its per-triangle
    /// arrays; false when any of them cannot be read.
    [[nodiscard]] bool ReadTriangles(std::int64_t offset, std::int32_t& n, std::vector<double>& out) const;
    void ReadSurface(std::int64_t offset);
    template <class F> void ForEachEntity(F&& f) const;

    int m_nPatchCount = 0;
    int m_nTrimmedSurfaceCount = 0;
    int m_nSurfaceCount = 0;
    int m_nPolylineCount = 0;
    std::vector<double> m_lastArray;
    bool m_bSwap = false;
    std::vector<unsigned char> m_data;
    std::vector<std::vector<Entry>> m_table;
};
