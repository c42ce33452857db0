// The triangle mesh of the system: the shape that is machined, shown, simulated and exchanged
// between programs, with its model file ("FormatPMModel" ... "EndModel") and STL files.
#pragma once

#include "core/model/TAVModelOrigin.h"
#include "core/model/TAVTriSurface.h"
#include "math/TPMBox3D.h"
#include "math/TPMIntArray.h"
#include "math/TPMTriangle.h"
#include "math/TPMTrsf.h"
#include "math/TPMVec3D.h"

#include <string>
#include <vector>

class TPMZMap;

/// A list of surfaces, a cumulative triangle-count list (entry s = triangles in surfaces 0..s)
/// that addresses a triangle by one global index, and the box of the whole mesh.
///
/// States: "current" after `Setting`, `AddTriMdl`, `Copy` of a current model or a series of
/// `AddTriSurface`; "moved" after `Transform` and the placement operations (model box current,
/// surface boxes not); "stale" after edits through `GetSurface` until `Setting` runs. The
/// operations that walk global indices need a current count list.
class TAVTriModel {
public:
    /// Surfaces of a read STL file hold at most this many triangles plus one.
    static constexpr int kSTLSurfaceLimit = 100000;

    /// No surfaces, empty count list, empty box.
    TAVTriModel() = default;
    TAVTriModel(const TAVTriModel&) = default;
    TAVTriModel& operator=(const TAVTriModel&) = default;
    TAVTriModel(TAVTriModel&&) noexcept = default;
    TAVTriModel& operator=(TAVTriModel&&) noexcept = default;
    ~TAVTriModel() = default;

    /// Removes every surface, empties the count list and makes the box empty.
    void Clear();
    /// `Clear`, then copies the surfaces, count list and box of `other`.
    void Copy(const TAVTriModel& other);
    /// Appends a copy of `surface` (box as it stands), extends the count list and merges the box
    /// of each of its triangles into the model box.
    void AddTriSurface(const TAVTriSurface& surface);
    /// The same, taking the surface's triangles over instead of copying them.
    void AddTriSurface(TAVTriSurface&& surface);
    /// Appends copies of all surfaces of `other`, then `Setting`.
    void AddTriMdl(const TAVTriModel& other);
    /// Recomputes the count list, every surface box and the model box. A model without surfaces
    /// only loses its count list; its box stays as it was.
    void Setting();

    int GetSurfaceNumber() const { return static_cast<int>(m_Surfaces.size()); }
    /// Surface s, 0 <= s < GetSurfaceNumber() (checked).
    TAVTriSurface& GetSurface(int s);
    const TAVTriSurface& GetSurface(int s) const;
    /// The total number of triangles (the last entry of the count list; 0 when it is empty).
    int GetTriNumber() const;
    /// The triangle at global index i, 0 <= i < GetTriNumber() (checked).
    const TPMTriangle& GetTriangle(int i) const;
    bool IsEmpty() const { return m_Surfaces.empty(); }
    /// The first triangle (counted from 1 over all surfaces) with a corner that is no finite
    /// number, 0 when there is none; `corner` gets that corner. Such a corner puts the model
    /// nowhere: every reader refuses a model that has one.
    long long FirstTriangleNotFinite(TPMVec3D& corner) const;
    /// "triangle N has a corner at (x, y, z), which is no finite point" for the first such
    /// triangle (`what` names it: "facet" in an STL file); empty when every corner is finite.
    std::string NotFiniteCorner(const char* what = "triangle") const;
    /// The first triangle (counted from 1) with a corner that is no finite number or lies more
    /// than `reachMm` from the origin along an axis, 0 when there is none; `corner` gets it.
    long long FirstTriangleBeyond(double reachMm, TPMVec3D& corner) const;
    /// "triangle N has a corner at (x, y, z), beyond the R mm from the origin that a model may
    /// reach" for the first such triangle; empty when there is none.
    std::string CornerBeyond(double reachMm, const char* what = "triangle") const;
    TPMBox3D GetBox3D() const { return m_Box; }
    /// The cumulative count list.
    const TPMIntArray& GetTriCountList() const { return m_TriCountList; }

    /// Transforms every vertex and rebuilds the model box; surface boxes are left as they were.
    void Transform(const TPMTrsf& trsf);
    /// Turns the model by `angleDeg` about the X direction through `point`.
    void TransformIndexCutting(double angleDeg, const TPMVec3D& point);
    /// Moves the reference point of the box chosen by `type` (a `TAVModelOrigin` value, as
    /// stored in projects; any other value places by the origin itself) and `centre` to -offset.
    void TAVInitalSetting(bool centre, const TPMVec3D& offset, int type);
    /// Smallest and largest vertex distance from the X axis (sqrt(9.999e9) and 0 without
    /// triangles).
    void GetInOutR(double& inner, double& outer) const;

    /// Rasterises the model seen from above into `map` at `pitch` (mm): the grid covers the
    /// model box, every node keeps the highest triangle over it, uncovered nodes keep the map's
    /// no-height value. False when the grid cannot be set up or allocated.
    [[nodiscard]] bool MakeZMapModel(TPMZMap& map, double pitch) const;

    /// Model file. The writer refuses a model without surfaces and reports write errors; the
    /// file appears under its name only when complete. The reader takes a model whole or not at
    /// all: it fails on a foreign header, on a file cut short (no end record, a record cut off,
    /// fewer triangles than the count record or a surface record gives), on a count the file
    /// cannot hold and on bytes after the end record; the model is then unchanged, and `fault`,
    /// when given, says why.
    [[nodiscard]] bool WriteModel(const char* path) const;
    [[nodiscard]] bool ReadModel(const char* path, std::string* fault = nullptr);
    /// Why ReadModel refuses the model file at `path`, or else what NotFiniteCorner and then
    /// CornerBeyond(`reachMm`) say of the model it reads, without keeping its triangles; empty
    /// for a whole model of finite corners within the reach.
    [[nodiscard]] static std::string CheckModelFile(const char* path, double reachMm);
    /// Text STL ("solid" ... "endsolid"). The reader takes the keywords in any case, LF and CRLF
    /// line ends, and every solid of a file into one model. It fails on a vertex line that is not
    /// three numbers, on a file that ends inside a facet or before the "endsolid" of its last
    /// solid (cut short), and on a file without facets; `fault`, when given, then says why, with
    /// the line and what it holds.
    [[nodiscard]] bool WriteTxtSTLModel(const char* path) const;
    [[nodiscard]] bool ReadTxtSTLModel(const char* path, std::string* fault = nullptr);
    /// Binary STL (80-byte header, facet count, 50-byte facets). The reader appends to the
    /// surfaces the model already holds. Its surfaces are read side by side on up to `threads`
    /// threads (0: one per hardware thread).
    [[nodiscard]] bool WriteBinarySTLModel(const char* path) const;
    [[nodiscard]] bool ReadBinarySTLModel(const char* path, int threads = 0);
    /// True when `path` is a binary STL: its size is exactly 84 + 50 x the facet count at
    /// offset 80. Anything else (a text STL, a short or unreadable file) is not.
    [[nodiscard]] static bool IsBinarySTLFile(const char* path);
    /// Reads an STL file of either kind, deciding the kind by `IsBinarySTLFile`: what every
    /// importer calls, so that all of them take one file the same way.
    [[nodiscard]] bool ReadSTLModel(const char* path);

private:
    /// Raises the nodes of `map` under `triangle` to its height; vertical triangles are skipped.
    static void UpDateZMapByTriangle(const TPMTriangle& triangle, TPMZMap& map);
    /// Number of "facet normal" lines in a text STL, in any case and in all its solids; 0 when
    /// unreadable.
    int GetFacetNumber(const char* path);
    /// The facet count field of a binary STL; 0 when the file or its header is short.
    int GetFacetNumber_Binary(const char* path);
    /// The texts of NotFiniteCorner and CornerBeyond for `triangle` (counted from 1) and `corner`.
    static std::string notFiniteMessage(long long triangle, const TPMVec3D& corner, const char* what);
    static std::string beyondMessage(long long triangle, const TPMVec3D& corner, double reachMm, const char* what);
    /// Appends `surface` to the surfaces without touching the count list and empties it. Its
    /// box is computed here, while its triangles are still in the cache.
    void flushWorkingSurface(TAVTriSurface& surface);
    /// `Setting` after a reader: the boxes of the surfaces from `firstRead` on were computed by
    /// `flushWorkingSurface`; the ones before are recomputed.
    void settingAfterRead(int firstRead);

    std::vector<TAVTriSurface> m_Surfaces;
    TPMIntArray m_TriCountList;
    TPMBox3D m_Box;
};
