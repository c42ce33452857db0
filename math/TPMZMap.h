// Height map on a regular grid: one float height per node, an optional flag byte per node and a
// marker value meaning "no height here". The 3-axis stock of the simulation, the tool maps and the
// safety heights of path linking all live on it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "math/TPMMap2D.h"
#include "math/TPMVec2D.h"
#include "math/TPMVec3D.h"

class TPMPntsLine;
class TPMTool;

/// Height map. Heights are kept as Ni rows (one per i) of Nj floats, so the natural index is
/// [i][j]. A cell is empty when |height - NoZPos| < 1e-7, effective otherwise.
class TPMZMap {
public:
    /// The default empty-cell and view marker: the float nearest to -9.999e9.
    static constexpr float kDefaultNoZPos = -9998999552.0f;

    TPMZMap();
    virtual ~TPMZMap();
    /// Maps own their row arrays; copy them with `Copy` or `Clone`.
    TPMZMap(const TPMZMap&) = delete;
    TPMZMap& operator=(const TPMZMap&) = delete;

    // ---- grid and storage -------------------------------------------------------------------
    /// Frees the heights, sets the grid and adopts `rows` (Ni rows of Nj floats, each made with
    /// new[], the array too; may be null). False, heights null, when the grid is rejected.
    bool SetParam(const TPMVec2D& origin, double dx, double dy, int ni, int nj, float** rows = nullptr);
    /// Frees the heights and sets the grid covering p0 .. p1 at the pitches, without snapping.
    bool SetParam(const TPMVec2D& p0, const TPMVec2D& p1, double dx, double dy);
    /// Allocates Ni rows of Nj floats (uninitialised); true at once when heights exist. False,
    /// nothing left allocated, when an allocation fails or the grid is unset.
    bool AllocZMap();
    /// The same for the flag bytes.
    bool AllocFlagMap();
    void DeleteZMap();
    void DeleteFlagMap();
    /// Frees both arrays, resets the markers and zeroes the grid.
    void Clear();
    /// Takes the other map's grid and markers; the current heights are freed. Always true.
    bool CopyParam(const TPMZMap& other);
    /// Copies every height of a map on the same grid, allocating when needed.
    bool CopyZMapData(const TPMZMap& other);
    /// Copies every flag of a map on the same grid that has flags, allocating when needed.
    bool CopyFlagMapData(const TPMZMap& other);
    /// Makes this map a copy of `other`, flags included when asked for and present.
    bool Copy(const TPMZMap& other, bool withFlags);
    /// A new heap map holding a copy of this one (no flags); the caller deletes it. Null when
    /// the copy cannot be allocated.
    TPMZMap* Clone() const;

    // ---- cells ------------------------------------------------------------------------------
    void SetZ(int i, int j, float z) { m_z[i][j] = z; }
    float& GetZ(int i, int j) { return m_z[i][j]; }
    const float& GetZ(int i, int j) const { return m_z[i][j]; }
    float** GetZMap() const { return m_z; }
    /// Replaces the row array without freeing the old one; the map owns `rows` afterwards.
    void SetZMap(float** rows);
    float* GetZMapArray(int i) const { return m_z[i]; }
    void SetFlag(int i, int j, unsigned char flag) { m_flag[i][j] = flag; }
    unsigned char GetMode(int i, int j) const { return m_flag[i][j]; }
    unsigned char** GetFlagMap() const { return m_flag; }
    /// Replaces the flag row array without freeing the old one; the map owns `rows` afterwards.
    void SetFlagMap(unsigned char** rows);
    unsigned char* GetFlagArray(int i) const { return m_flag[i]; }
    /// Bytes of heights: Ni*Nj*4, or ni*nj*4.
    int GetMemSize() const { return GetMemSize(m_grid.GetNi(), m_grid.GetNj()); }
    static int GetMemSize(int ni, int nj) { return ni * nj * 4; }
    /// (X of i, Y of j, height of node (i, j)).
    TPMVec3D GetPoint(int i, int j) const;

    void SetNoZPos(float z) { m_noZPos = z; }
    float GetNoZPos() const { return m_noZPos; }
    void SetViewZ(float z) { m_viewZ = z; }
    float GetViewZ() const { return m_viewZ; }
    bool IsNoZPos(double z) const;
    bool IsEffectiveZ(double z) const { return !IsNoZPos(z); }
    bool IsEffectiveZ(int i, int j) const { return !IsNoZPos(m_z[i][j]); }
    bool IsEffectiveZMap() const { return m_z != nullptr; }
    bool IsEffectiveFlagMap() const { return m_flag != nullptr; }
    /// Number of effective cells.
    int GetValueMapNumber() const;
    bool IsValueMap() const { return GetValueMapNumber() > 0; }
    void AllSetZ(float z);
    /// Sets every flag (nothing without a flag map).
    void InitalizeFlagMap(unsigned char flag);
    /// Flag b on empty cells, a on effective ones (the flag map must exist).
    void UnitFlagMap(unsigned char a, unsigned char b);
    /// Negates every height, markers included.
    void Reverse();
    /// Adds dz (rounded to float) to every height, markers included.
    void TranslateZ(double dz);

    // ---- grid access ------------------------------------------------------------------------
    int GetNi() const { return m_grid.GetNi(); }
    int GetNj() const { return m_grid.GetNj(); }
    double GetDx() const { return m_grid.GetDx(); }
    double GetDy() const { return m_grid.GetDy(); }
    double GetOx() const { return m_grid.GetOx(); }
    double GetOy() const { return m_grid.GetOy(); }
    double GetX(int i) const { return m_grid.GetX(i); }
    double GetY(int j) const { return m_grid.GetY(j); }
    bool IsSameDomain(const TPMZMap& other) const { return m_grid.IsSameDomain(other.m_grid); }

    // ---- queries ----------------------------------------------------------------------------
    /// Least and greatest effective height; -9.999e9 for both without effective cells.
    void GetMinMaxZ(double& minZ, double& maxZ) const;
    /// Bilinear height at (x, y); false, z unchanged, outside the grid (a point within one
    /// pitch before the first node takes the first node's values).
    bool GetMapZ(double x, double y, double& z) const;
    double GetMapZ(const TPMVec2D& p) const;
    double GetMapZ(double x, double y) const;
    /// Least / greatest of the four corner heights of the cell `GetMapZ` would use.
    bool GetMinZ(double x, double y, double& z) const;
    bool GetMaxZ(double x, double y, double& z) const;
    double GetMinZ(double x, double y) const;
    /// Highest surface point under the straight move from -> to (at least the higher end).
    double GetSaftyHeight(const TPMVec3D& from, const TPMVec3D& to) const;
    /// Highest surface point under a rapid move whose axes run at `rates`.
    double GetSafetyHeightByG00(const TPMVec3D& rates, const TPMVec3D& from, const TPMVec3D& to) const;

    // ---- cutting and interference (operator TPMZMapCheck) ----------------------------------
    /// Lowers the map under a ball of radius r whose centre follows the path.
    void CuttingUpdateMapByBall(const TPMPntsLine& path, const double& r, bool mark, int id);
    /// Lowers the map under a flat end of radius r whose bottom centre follows the path.
    void CuttingUpdateMapByFlat(const TPMPntsLine& path, const double& r, bool mark, int id);
    /// Lowers the map under a corner-radius cutter (tool radius rt, corner radius rc).
    void CuttingUpdateMapByRadius(const TPMPntsLine& path, const double& rt, const double& rc, bool mark, int id,
                                  int id2);
    /// Lowers the map under a tapered end (radii r1 below, r2 above, length l).
    void CuttingUpdateMapByTaper(const TPMPntsLine& path, const double& r1, const double& r2, const double& l,
                                 bool mark, int id);
    /// Lowers the map under the shank and holder steps of the tool; true when a point was applied.
    bool CuttingUpdateMapByTool(const TPMPntsLine& path, const TPMTool& tool, const TPMZMap* reference, bool mark,
                                int shankId, int holderId);
    /// True when a ball of radius r at p does not dig into the map.
    bool CollisionCheckBall(const TPMVec3D& p, const double& r);
    bool CollisionLineCheckBall(const TPMVec3D& from, const TPMVec3D& to, const double& r);
    bool CollisionBallCheck(const TPMPntsLine& path, const double& r);
    /// As above; the interfering path points go to `hits`; true when there are none.
    bool CollisionBallCheck(const TPMPntsLine& path, const double& r, TPMPntsLine& hits);
    /// Slice check of a path in a vertical plane: axis 0 all points share X, 1 share Y.
    bool CollisionSpeedLineCheck(const TPMPntsLine& path, const double& r, int axis);

    // ---- offsets and map operations ---------------------------------------------------------
    /// The offsets are false when the grids differ or their tables cannot be allocated (then
    /// `out` is unchanged); their tables never outgrow the map, whatever the radius.
    /// Raises `out` by the ball offset of radius r of this surface.
    bool OffsetBall(double r, TPMZMap& out) const;
    /// Raises `out` by the flat-disc offset of radius r.
    bool OffsetFlat(double r, TPMZMap& out) const;
    /// Raises `out` by the offset of a tapered cutter (narrow end r1 down, r2 up, length l).
    bool OffsetTaper(double r1, double r2, double l, TPMZMap& out) const;
    /// Raises `out` by the offset of a cutter of diameter d and corner radius cr.
    bool OffsetRound(double d, double cr, TPMZMap& out) const;
    /// Ball offset in place.
    bool Offset(double r);
    /// Corner-radius offset in place.
    bool OffsetRound(double d, double cr);
    /// The surface a tool leaves when its reference point follows this surface.
    bool CuttingMap(const TPMTool& tool, TPMZMap& out) const;
    bool CuttingMap(double d, double cr, TPMZMap& out) const;
    /// The surface left after machining this surface with the tool and allowance t.
    bool AfterCuttingMap(const TPMTool& tool, double t, TPMZMap& out) const;
    bool AfterCuttingMap(double d, double cr, double t, TPMZMap& out) const;
    /// this = max(this, other) cell by cell (changes this map although const).
    bool Merge(const TPMZMap& other) const;
    /// Empties the other map's cells that equal this map's within tol.
    bool Diff(TPMZMap& other, double tol) const;
    /// Trims the other map by this one (mode 1 lowers, other modes empty).
    bool Trim(TPMZMap& other, double tol, int mode) const;
    /// Trims this map by the other one.
    bool Trimed(const TPMZMap& other, double tol, int mode);
    /// Every effective cell takes the other map's value.
    bool Projection(const TPMZMap& other);
    /// Sets this map's flag where both maps are effective.
    bool UpdateFlagCollar(const TPMZMap& other, unsigned char flag);
    /// Empties effective cells where the other map is empty (flag true) or effective (false).
    bool MapCheck(const TPMZMap& other, bool flag);
    /// Fills empty cells from the reference around the effective region, up to a distance.
    bool ExpandByRefZMap(TPMZMap& reference, double distance);
    /// One ring of cells filled from the reference.
    bool ExpandBlockByRefZMap(TPMZMap& reference, int count);
    /// Grows the map by empty nodes on every side, at least margin wide.
    bool BaseExpand(double margin);
    /// A coarser map of maxima at about the given pitch.
    bool MakeRoughMap(double pitch, TPMZMap& out) const;

    // ---- files ------------------------------------------------------------------------------
    [[nodiscard]] bool WriteYsoZMap(const char* path) const;
    [[nodiscard]] bool ReadYsoZMap(const char* path);
    [[nodiscard]] bool WriteAzMap(const char* path) const;
    /// Reads a yso file, or else an az file.
    [[nodiscard]] bool ReadZMap(const char* path);
    /// The same readers over bytes in memory (the file readers load the file and call these).
    [[nodiscard]] bool ReadYsoZMapBytes(const unsigned char* data, std::size_t size);
    [[nodiscard]] bool ReadAzMapBytes(const unsigned char* data, std::size_t size);

protected:
    /// Operator objects work on another map's rows without owning them.
    void ShareRows(const TPMZMap& target);
    /// Lets go of shared rows so that the destructor frees nothing.
    void ReleaseRows();

    TPMMap2D m_grid;
    float** m_z = nullptr;
    unsigned char** m_flag = nullptr;
    float m_noZPos = kDefaultNoZPos;
    float m_viewZ = kDefaultNoZPos;

private:
    bool SetCellChoice(double x, double y, int& i0, int& i1, int& j0, int& j1) const;

    // Row counts the arrays were allocated with; they free with these, never with a later Ni.
    int m_zRows = 0;
    int m_flagRows = 0;
};
