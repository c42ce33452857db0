// Height-map storage, copying and the point and safety-height queries.
#include "math/TPMZMap.h"

#include "math/TavMathDefs.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {
// Tolerance around the marker. Neighbouring floats near -9.999e9 lie 1024 apart, so with the
// default marker this amounts to an exact match.
constexpr double kEmptyTol = 1e-7;
// As a double this is 448 below kDefaultNoZPos, so IsNoZPos does not take it for the default
// marker. Code here recognises it by comparing with kUnsetLimit.
constexpr double kUnset = -9.999e9;
constexpr double kUnsetLimit = -9e9;

// `count` must be the row count used at allocation. Resetting both references makes a second call
// harmless. A non-null array is itself deleted even when `count` is 0.
template <typename T> void freeRows(T**& rows, int& count)
{
    if (rows != nullptr) {
        for (int i = 0; i < count; ++i)
            delete[] rows[i];
        delete[] rows;
    }
    rows = nullptr;
    count = 0;
}

// Existing rows are kept without comparing their size with ni and nj, so a caller that changes the
// grid has to free them first.
template <typename T> bool allocRows(T**& rows, int& count, int ni, int nj)
{
    if (ni <= 0 || nj <= 0)
        return false;
    if (rows != nullptr)
        return true;
    T** fresh = new (std::nothrow) T*[static_cast<std::size_t>(ni)]();
    if (fresh == nullptr)
        return false;
    for (int i = 0; i < ni; ++i) {
        fresh[i] = new (std::nothrow) T[static_cast<std::size_t>(nj)];
        if (fresh[i] == nullptr) {
            // Only rows 0 to i-1 exist here. If row 3 fails, three rows and the pointer array are
            // freed, while the caller's `rows` and `count` stay untouched.
            int made = i;
            freeRows(fresh, made);
            return false;
        }
    }
    rows = fresh;
    count = ni;
    return true;
}

// The sampling step of the safety-height queries.
double safetyStep(double dx)
{
    // A pitch of 0.5 gives 0.1, and a pitch of 0.2 gives 0.04.
    return dx > 0.4 ? 0.1 : dx / 5.0;
}
} // namespace

TPMZMap::TPMZMap() = default;

TPMZMap::~TPMZMap()
{
    Clear();
}

bool TPMZMap::SetParam(const TPMVec2D& origin, double dx, double dy, int ni, int nj, float** rows)
{
    DeleteZMap();
    if (!m_grid.SetParam(origin, dx, dy, ni, nj))
        return false;
    // Ownership passes only after the grid is accepted; on rejection the caller still owns `rows`.
    m_z = rows;
    m_zRows = rows != nullptr ? ni : 0;
    return true;
}

bool TPMZMap::SetParam(const TPMVec2D& p0, const TPMVec2D& p1, double dx, double dy)
{
    DeleteZMap();
    return m_grid.SetParam(p0, p1, dx, dy, /*snap=*/false);
}

bool TPMZMap::AllocZMap()
{
    return allocRows(m_z, m_zRows, m_grid.GetNi(), m_grid.GetNj());
}

bool TPMZMap::AllocFlagMap()
{
    return allocRows(m_flag, m_flagRows, m_grid.GetNi(), m_grid.GetNj());
}

void TPMZMap::DeleteZMap()
{
    freeRows(m_z, m_zRows);
}

void TPMZMap::DeleteFlagMap()
{
    freeRows(m_flag, m_flagRows);
}

void TPMZMap::Clear()
{
    DeleteZMap();
    DeleteFlagMap();
    m_noZPos = kDefaultNoZPos;
    m_viewZ = kDefaultNoZPos;
    m_grid.Clear();
}

void TPMZMap::SetZMap(float** rows)
{
    m_z = rows;
    // The row count comes from the current grid, so the grid must be set before rows are adopted.
    m_zRows = rows != nullptr ? m_grid.GetNi() : 0;
}

void TPMZMap::SetFlagMap(unsigned char** rows)
{
    m_flag = rows;
    m_flagRows = rows != nullptr ? m_grid.GetNi() : 0;
}

void TPMZMap::ShareRows(const TPMZMap& target)
{
    // This has to come before the pointers are taken: CopyParam frees the heights held at that
    // moment, which would otherwise be the target's.
    CopyParam(target);
    m_z = target.m_z;
    m_flag = target.m_flag;
    m_zRows = 0;
    m_flagRows = 0;
}

// Needed before the destructor or Clear runs on a sharing map, because zero row counts alone would
// not stop freeRows from deleting the target's pointer arrays.
void TPMZMap::ReleaseRows()
{
    m_z = nullptr;
    m_flag = nullptr;
    m_zRows = 0;
    m_flagRows = 0;
}

bool TPMZMap::CopyParam(const TPMZMap& other)
{
    DeleteZMap();
    // A map of unset grid copies as unset; the first form would refuse its zero pitches.
    if (!m_grid.SetParam(other.m_grid.GetOp(), other.GetDx(), other.GetDy(), other.GetNi(), other.GetNj()))
        m_grid.Clear();
    m_noZPos = other.m_noZPos;
    m_viewZ = other.m_viewZ;
    return true;
}

bool TPMZMap::CopyZMapData(const TPMZMap& other)
{
    // Equal domains make the row sizes agree, so heights already allocated here can be overwritten
    // in place.
    if (!IsSameDomain(other) || other.m_z == nullptr)
        return false;
    if (!AllocZMap())
        return false;
    const std::size_t rowBytes = sizeof(float) * static_cast<std::size_t>(GetNj());
    for (int i = 0; i < GetNi(); ++i)
        std::memcpy(m_z[i], other.m_z[i], rowBytes);
    return true;
}

bool TPMZMap::CopyFlagMapData(const TPMZMap& other)
{
    if (!IsSameDomain(other) || other.m_flag == nullptr)
        return false;
    if (!AllocFlagMap())
        return false;
    for (int i = 0; i < GetNi(); ++i)
        std::memcpy(m_flag[i], other.m_flag[i], static_cast<std::size_t>(GetNj()));
    return true;
}

bool TPMZMap::Copy(const TPMZMap& other, bool withFlags)
{
    // Clear would destroy the source if a map were copied onto itself.
    if (&other == this)
        return true;
    Clear();
    CopyParam(other);
    // The rows are sized by the grid that CopyParam has just set. A source without heights makes
    // the following CopyZMapData return false.
    if (!AllocZMap())
        return false;
    if (!CopyZMapData(other))
        return false;
    if (withFlags && other.m_flag != nullptr) {
        if (!AllocFlagMap())
            return false;
        CopyFlagMapData(other);
    }
    return true;
}

TPMZMap* TPMZMap::Clone() const
{
    auto* copy = new (std::nothrow) TPMZMap;
    // Clone therefore also returns null for a map that has no heights.
    if (copy != nullptr && !copy->Copy(*this, /*withFlags=*/false)) {
        delete copy;
        return nullptr;
    }
    return copy;
}

TPMVec3D TPMZMap::GetPoint(int i, int j) const
{
    // Heights must exist and i and j must be in range; nothing is checked here.
    return TPMVec3D(GetX(i), GetY(j), m_z[i][j]);
}

bool TPMZMap::IsNoZPos(double z) const
{
    return std::fabs(z - m_noZPos) < kEmptyTol;
}

int TPMZMap::GetValueMapNumber() const
{
    if (m_z == nullptr)
        return 0;
    int count = 0;
    for (int i = 0; i < GetNi(); ++i)
        for (int j = 0; j < GetNj(); ++j)
            if (!IsNoZPos(m_z[i][j]))
                ++count;
    return count;
}

void TPMZMap::AllSetZ(float z)
{
    if (m_z == nullptr)
        return;
    for (int i = 0; i < GetNi(); ++i)
        std::fill_n(m_z[i], GetNj(), z);
}

void TPMZMap::InitalizeFlagMap(unsigned char flag)
{
    if (m_flag == nullptr)
        return;
    for (int i = 0; i < GetNi(); ++i)
        std::memset(m_flag[i], flag, static_cast<std::size_t>(GetNj()));
}

void TPMZMap::UnitFlagMap(unsigned char a, unsigned char b)
{
    if (m_flag == nullptr || m_z == nullptr)
        return;
    for (int i = 0; i < GetNi(); ++i)
        for (int j = 0; j < GetNj(); ++j)
            m_flag[i][j] = IsNoZPos(m_z[i][j]) ? b : a;
}

void TPMZMap::Reverse()
{
    if (m_z == nullptr)
        return;
    // The marker changes sign too, so cells that were empty no longer match m_noZPos until a
    // second Reverse restores them or SetNoZPos is given the negated value.
    for (int i = 0; i < GetNi(); ++i)
        for (int j = 0; j < GetNj(); ++j)
            m_z[i][j] = -m_z[i][j];
}

void TPMZMap::TranslateZ(double dz)
{
    if (m_z == nullptr)
        return;
    const float step = static_cast<float>(dz);
    for (int i = 0; i < GetNi(); ++i)
        for (int j = 0; j < GetNj(); ++j)
            m_z[i][j] += step;
}

void TPMZMap::GetMinMaxZ(double& minZ, double& maxZ) const
{
    minZ = maxZ = kUnset;
    if (m_z == nullptr)
        return;
    for (int i = 0; i < GetNi(); ++i) {
        for (int j = 0; j < GetNj(); ++j) {
            const double h = m_z[i][j];
            if (IsNoZPos(h))
                continue;
            // The limit test lets the first effective height replace kUnset. With heights 3 and
            // then 5, the first sets both results to 3 and the second raises only maxZ.
            if (h < minZ || minZ < kUnsetLimit)
                minZ = h;
            if (h > maxZ || maxZ < kUnsetLimit)
                maxZ = h;
        }
    }
}

// Picks the cell (i0..i1, j0..j1) that the bilinear queries read. A point within one pitch
// before the first node uses the first node alone; the last node pairs with itself.
bool TPMZMap::SetCellChoice(double x, double y, int& i0, int& i1, int& j0, int& j1) const
{
    if (m_z == nullptr || GetNi() < 1)
        return false;
    // With n = 4, k = -1 gives nodes 0 and 0, k = 2 gives 2 and 3, k = 3 gives 3 and 3, and k = 4
    // is refused.
    auto choose = [](int k, int n, int& k0, int& k1) {
        if (k == -1) {
            k0 = k1 = 0;
        } else if (k >= 0 && k < n - 1) {
            k0 = k;
            k1 = k + 1;
        } else if (k == n - 1) {
            k0 = k1 = k;
        } else {
            return false;
        }
        return true;
    };
    return choose(m_grid.GetIDown(x), GetNi(), i0, i1) && choose(m_grid.GetJDown(y), GetNj(), j0, j1);
}

bool TPMZMap::GetMapZ(double x, double y, double& z) const
{
    int i0, i1, j0, j1;
    if (!SetCellChoice(x, y, i0, i1, j0, j1))
        return false;
    // Interpolation parameters are measured from the floor node, which is node -1 for a point
    // just before the grid; that node's values are those of node 0.
    const int iFloor = m_grid.GetIDown(x);
    const int jFloor = m_grid.GetJDown(y);
    const double ty = (y - (jFloor * GetDy() + GetOy())) / GetDy();
    // Blends along j on both i rows, then along i between the two results. Heights 10 and 20 with
    // ty = 0.25 give 12.5. Where a node is paired with itself, the parameter has no effect.
    const double a = (1.0 - ty) * m_z[i0][j0] + ty * m_z[i0][j1];
    const double b = (1.0 - ty) * m_z[i1][j0] + ty * m_z[i1][j1];
    const double tx = (x - (iFloor * GetDx() + GetOx())) / GetDx();
    z = (1.0 - tx) * a + tx * b;
    return true;
}

double TPMZMap::GetMapZ(const TPMVec2D& p) const
{
    return GetMapZ(p.x, p.y);
}

double TPMZMap::GetMapZ(double x, double y) const
{
    double z = m_noZPos;
    // Outside the grid the marker is returned, so callers can test the result with IsNoZPos.
    if (!GetMapZ(x, y, z))
        return m_noZPos;
    return z;
}

bool TPMZMap::GetMinZ(double x, double y, double& z) const
{
    int i0, i1, j0, j1;
    if (!SetCellChoice(x, y, i0, i1, j0, j1))
        return false;
    // Empty corners are not skipped: with the default marker, one of them is enough to make the
    // result the marker.
    z = std::min({m_z[i0][j0], m_z[i0][j1], m_z[i1][j0], m_z[i1][j1]});
    return true;
}

bool TPMZMap::GetMaxZ(double x, double y, double& z) const
{
    int i0, i1, j0, j1;
    if (!SetCellChoice(x, y, i0, i1, j0, j1))
        return false;
    // With the default marker an empty corner loses to an ordinary height. Four empty corners
    // still return true, with the marker in z.
    z = std::max({m_z[i0][j0], m_z[i0][j1], m_z[i1][j0], m_z[i1][j1]});
    return true;
}

double TPMZMap::GetMinZ(double x, double y) const
{
    double z = m_noZPos;
    if (!GetMinZ(x, y, z))
        return m_noZPos;
    return z;
}

double TPMZMap::GetSaftyHeight(const TPMVec3D& from, const TPMVec3D& to) const
{
    const double step = safetyStep(GetDx());
    // Starting from the higher end means samples off the map, or over empty cells at the default
    // marker, cannot lower the result.
    double result = std::max(from.z, to.z);
    // The segment is sampled as a constant-pitch densification: m equal steps, none longer
    // than the sampling step, both ends included.
    const TPMVec3D d = to - from;
    int m = 1;
    if (d.Length2() > step * step)
        m = static_cast<int>(std::min(d.Length() / step, 2.0e9)) + 1;
    for (int k = 0; k <= m; ++k) {
        // The last sample is `to` itself, so rounding cannot move the end point.
        const TPMVec3D p = k == m ? to : from + d * (static_cast<double>(k) / m);
        double z;
        if (GetMaxZ(p.x, p.y, z) && z > result)
            result = z;
    }
    return result;
}

double TPMZMap::GetSafetyHeightByG00(const TPMVec3D& rates, const TPMVec3D& from, const TPMVec3D& to) const
{
    // The knee is the point where the rapid move changes direction, computed from both ends and
    // the axis rates.
    const TPMVec3D knee = TPMVec3D().GetHighSpeedPoint(from, to, rates);
    double result = kUnset;
    // A knee that coincides with either end adds no separate legs; result then stays at kUnset and
    // the direct segment decides.
    if (!knee.IsEqual(from, tavmath::kEqualTol) && !knee.IsEqual(to, tavmath::kEqualTol))
        result = std::max(GetSaftyHeight(from, knee), GetSaftyHeight(knee, to));
    // The direct segment is included even when there is a knee, so the result covers both the bent
    // and the straight route.
    return std::max(result, GetSaftyHeight(from, to));
}
