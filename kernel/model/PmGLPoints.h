// Display-side objects: the points or shaded polygons that entities hand out to be drawn, the
// grid of a work coordinate system, and a hash set of object keys with a taken/pending flag.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmGeom.h"
#include "kernel/values/TpArray.h"

#include <cstdint>
#include <vector>

class SpPolyg3v_list;

inline constexpr int kPmGLPointsId = 1361;
inline constexpr int kPmGridId = 1302;
inline constexpr int kPmHashPtrId = 51;
inline constexpr int kPmPtrId = 52;

/// Display-only geometry: a float polyline, or an owned list of shaded polygons. Not saved.
class KQ_EXPORT PmGLPoints : public PmGeom {
public:
    /// The points form a polyline in array order.
    static constexpr std::int16_t kPolyline = 2;
    /// The polygon list is the content.
    static constexpr std::int16_t kPolygons = 21;

    PmGLPoints() { initMember(0); }
    explicit PmGLPoints(int kind) { initMember(kind); }
    PmGLPoints(const PmGLPoints&) = delete;
    /// Copies kind, dimension and points; each object keeps its own polygon list.
    PmGLPoints& operator=(const PmGLPoints& other);

    /// Makes the array n points long; returns n times the dimension.
    int resizePoints(int n);
    /// Point i: x and y, and z when the dimension is 3.
    void setPoint(int i, double x, double y, double z);
    void setPoint(int i, const float* xyz);
    /// Takes ownership of a polygon list (kind 21), releasing the one held.
    void setPolygonList(SpPolyg3v_list* list);
    SpPolyg3v_list* GetPolygonList() const { return polygons; }
    TpArray<float>& pointData() { return points; }

    int isA() const override { return kPmGLPointsId; }
    /// Kind, dimension and points; the copy has no polygons.
    PmObject* duplicate() const override;
    int geometryId() override { return 220; }
    int geometryType() override { return kGeomTypeDisplay; }
    /// Polygons: normals as directions, positions as points; otherwise the (x, y, z) triples.
    void transform(SpMat44* matrix, int kind) override;
    /// A polyline's first and last point, start first; an empty list for polygons.
    PmList* endPoint() override;
    /// 1 when p is the polyline's first point.
    int isStart(SpCoord3& p) override;
    using PmGeom::isStart;
    /// A polyline is picked on its first segment the ray meets (the segment index in index); the
    /// parameter is that segment's own. Polygons keep the default.
    int pickUpCheck(Pm_project_a_point* pick, SpMat44* view, SpMat44* second, double* parameter, double* hit,
                    int& index) override;
    /// A polyline as a line through all its points; polygons keep the default.
    int fenceCheck(CaFencePara& fence) override;

    std::int16_t kind = 0;
    std::int16_t dimension = 3;

protected:
    explicit PmGLPoints(const PmGLPoints* other);
    ~PmGLPoints() override;

private:
    void initMember(int k);
    /// Point i of the polyline (z 0 in two dimensions).
    SpCoord3 pointAt(int i) const;
    /// The polyline's points; empty for polygons.
    std::vector<SpCoord3> polylinePoints() const;
    TpArray<float> points;
    SpPolyg3v_list* polygons = nullptr;
};

/// The grid of a work coordinate system: an origin, two step vectors and two half counts.
class KQ_EXPORT PmGrid : public PmGeom {
public:
    PmGrid(const SpCoord3& origin, const SpCoord3& xStep, const SpCoord3& yStep, int xCount, int yCount);
    static PmObject* newObject() { return new PmGrid(); }

    const SpCoord3& origin() const { return gridOrigin; }
    const SpCoord3& xStep() const { return stepX; }
    const SpCoord3& yStep() const { return stepY; }
    int xCount() const { return countX; }
    int yCount() const { return countY; }

    int isA() const override { return kPmGridId; }
    int savePart(PrFile* file) override;
    int loadPart(PrFile* file) override;
    PmObject* duplicate() const override;
    int geometryId() override { return 111; }
    int geometryType() override { return kGeomTypeDisplay; }

protected:
    PmGrid() = default;
    explicit PmGrid(const PmGrid* other);
    ~PmGrid() override = default;

private:
    SpCoord3 gridOrigin, stepX, stepY;
    std::int32_t countX = 0, countY = 0;
    std::int32_t reserved1 = 0, reserved2 = 0;
};

class PmList;

/// One key of a `PmHashPtr` with its flag (1 taken, 0 pending).
class KQ_EXPORT PmPtr : public PmObject {
public:
    explicit PmPtr(std::int32_t key) : ptrKey(key) { }
    int isA() const override { return kPmPtrId; }
    /// Key and flag, so that a copied hash set keeps its entries.
    PmObject* duplicate() const override;
    int isKey(std::int32_t key) const { return key == ptrKey ? 1 : 0; }
    std::int32_t key() const { return ptrKey; }
    int flag() const { return taken; }
    /// 1 when the entry was pending and is now taken, else 0.
    int take();
    /// 1 when the entry was taken and is now pending, else 0.
    int release();

private:
    std::int32_t ptrKey;
    std::int32_t taken = 1;
};

/// A hash set of integer keys: bucket (key / 16) mod bucket count, a pending count per bucket.
class KQ_EXPORT PmHashPtr : public PmObject {
public:
    PmHashPtr() = default;
    explicit PmHashPtr(unsigned n);
    /// Same buckets, pending counts copied, every bucket list duplicated.
    explicit PmHashPtr(const PmHashPtr* other);
    PmHashPtr(const PmHashPtr&) = delete;
    PmHashPtr& operator=(const PmHashPtr&) = delete;
    ~PmHashPtr() override;

    int isA() const override { return kPmHashPtrId; }
    int bucketOf(std::int32_t key) const;
    /// A new taken entry for key; the pending count does not change.
    void add(std::int32_t key);
    /// The flag of the key's entry, 0 when there is none.
    int isTaken(std::int32_t key) const;
    /// 1 when the key's entry was taken and is now pending, else 0.
    int release(std::int32_t key);
    /// Every entry pending; returns 1.
    int resetAll();
    /// Takes the first pending entry in bucket order and returns its key; 0 when none.
    std::int32_t takeNext();
    int entryCount() const;
    int pendingCount() const;

private:
    PmPtr* find(std::int32_t key) const;
    int buckets = 0;
    std::int32_t* pending = nullptr;
    PmList** lists = nullptr;
};
