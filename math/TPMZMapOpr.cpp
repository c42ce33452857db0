// Cell-by-cell map operations, map growth from a reference and coarse maps of maxima.
#include "math/TPMZMapOpr.h"

#include <algorithm>
#include <cmath>

// Combines and reshapes height maps node by node. Most operations first check that both maps are
// filled and share a domain, then write heights in one of them; trimming also works across
// differing grids by sampling heights at plan positions. Growth flags the filled nodes, then an
// operator object that shares the target's rows and flags copies reference heights outward ring by
// ring. Enlarging and coarsening build a new grid instead, and the enlarged rows are handed back
// to the map itself.
TPMZMapOpr::TPMZMapOpr(const TPMZMap& target)
{
    ShareRows(target);
}

// Lets go of the borrowed rows before the base destructor runs, so they stay with the target map.
TPMZMapOpr::~TPMZMapOpr()
{
    ReleaseRows();
}

namespace {
// Once this holds, node (i, j) means the same plan position in both maps, so callers index both
// with one pair of loops.
bool sameFilled(const TPMZMap& a, const TPMZMap& b)
{
    return a.IsEffectiveZMap() && b.IsEffectiveZMap() && a.IsSameDomain(b);
}
} // namespace

bool TPMZMap::Merge(const TPMZMap& other) const
{
    if (!sameFilled(*this, other))
        return false;
    for (int i = 0; i < GetNi(); ++i)
        for (int j = 0; j < GetNj(); ++j)
            if (other.m_z[i][j] > m_z[i][j])
                m_z[i][j] = other.m_z[i][j];
    return true;
}

// Empties nodes of `other`, not of this map. The test is strict: with tol 0.01, heights 5.000 and
// 5.005 clear the node, while a tol of 0 clears nothing.
bool TPMZMap::Diff(TPMZMap& other, double tol) const
{
    if (!sameFilled(*this, other))
        return false;
    for (int i = 0; i < GetNi(); ++i)
        for (int j = 0; j < GetNj(); ++j)
            if (std::fabs(other.m_z[i][j] - m_z[i][j]) < tol)
                other.m_z[i][j] = m_noZPos;
    return true;
}

// Changes `other` against this map. With tol 0.1, mode 1 lowers a 5 over a 3 to 3; any other mode
// empties a 3 lying under a 5. Differences within tol are left alone.
bool TPMZMap::Trim(TPMZMap& other, double tol, int mode) const
{
    if (!IsEffectiveZMap() || !other.IsEffectiveZMap())
        return false;
    if (IsSameDomain(other)) {
        for (int i = 0; i < GetNi(); ++i) {
            for (int j = 0; j < GetNj(); ++j) {
                float& o = other.m_z[i][j];
                if (mode == 1) {
                    if (o - tol > m_z[i][j])
                        o = m_z[i][j];
                } else if (m_z[i][j] > o + tol) {
                    o = m_noZPos;
                }
            }
        }
        return true;
    }
    // The grids differ, so this map is sampled at each node position of `other`: the minimum when
    // lowering, the maximum when emptying. Nodes where sampling finds no height stay unchanged.
    for (int i = 0; i < other.GetNi(); ++i) {
        for (int j = 0; j < other.GetNj(); ++j) {
            float& o = other.m_z[i][j];
            double z;
            if (mode == 1) {
                if (GetMinZ(other.GetX(i), other.GetY(j), z) && z < o - tol)
                    o = static_cast<float>(z);
            } else if (GetMaxZ(other.GetX(i), other.GetY(j), z) && o + tol < z) {
                o = m_noZPos;
            }
        }
    }
    return true;
}

// The mirror of Trim: here this map is changed and `other` is the limit.
bool TPMZMap::Trimed(const TPMZMap& other, double tol, int mode)
{
    if (!IsEffectiveZMap() || !other.IsEffectiveZMap())
        return false;
    const bool same = IsSameDomain(other);
    for (int i = 0; i < GetNi(); ++i) {
        for (int j = 0; j < GetNj(); ++j) {
            float& h = m_z[i][j];
            double z;
            if (mode == 1) {
                // On a shared domain the comma expression stores the node's height in z and yields
                // true, which skips the sampling.
                const bool found = same ? (z = other.m_z[i][j], true) : other.GetMinZ(GetX(i), GetY(j), z);
                if (found && z < h - tol)
                    h = static_cast<float>(z);
            } else {
                const bool found = same ? (z = other.m_z[i][j], true) : other.GetMaxZ(GetX(i), GetY(j), z);
                if (found && z > h + tol)
                    h = m_noZPos;
            }
        }
    }
    return true;
}

bool TPMZMap::Projection(const TPMZMap& other)
{
    if (!sameFilled(*this, other))
        return false;
    for (int i = 0; i < GetNi(); ++i)
        for (int j = 0; j < GetNj(); ++j)
            if (IsEffectiveZ(i, j))
                m_z[i][j] = other.m_z[i][j];
    return true;
}

bool TPMZMap::UpdateFlagCollar(const TPMZMap& other, unsigned char flag)
{
    if (m_flag == nullptr || !sameFilled(*this, other))
        return false;
    for (int i = 0; i < GetNi(); ++i)
        for (int j = 0; j < GetNj(); ++j)
            if (!IsNoZPos(m_z[i][j]) && !IsNoZPos(other.m_z[i][j]))
                m_flag[i][j] = flag;
    return true;
}

// With `flag` true, keeps heights only where `other` has one too; with false, only where `other`
// is empty.
bool TPMZMap::MapCheck(const TPMZMap& other, bool flag)
{
    if (!sameFilled(*this, other))
        return false;
    for (int i = 0; i < GetNi(); ++i)
        for (int j = 0; j < GetNj(); ++j)
            if (IsEffectiveZ(i, j) && other.IsNoZPos(other.m_z[i][j]) == flag)
                m_z[i][j] = m_noZPos;
    return true;
}

long long TPMZMapOpr::ExpandPass(const TPMZMap& reference, bool spreadAtOnce)
{
    long long filled = 0;
    unsigned char** refFlag = reference.GetFlagMap();
    // Border cells are not used as sources, which keeps i + di and j + dj inside the grid; they
    // can still be filled as neighbours.
    for (int i = 1; i < GetNi() - 1; ++i) {
        for (int j = 1; j < GetNj() - 1; ++j) {
            if (m_flag[i][j] == 0)
                continue;
            for (int di = -1; di <= 1; ++di) {
                for (int dj = -1; dj <= 1; ++dj) {
                    if (di == 0 && dj == 0)
                        continue;
                    const int ni = i + di;
                    const int nj = j + dj;
                    if (refFlag[ni][nj] == 0 || m_flag[ni][nj] == 1)
                        continue;
                    m_z[ni][nj] = reference.GetZ(ni, nj);
                    // Without `spreadAtOnce` the flag stays 0, so a node reached from several
                    // flagged cells is counted each time. The result serves to tell whether
                    // anything was filled.
                    ++filled;
                    // Flagging at once lets cells later in the scan grow from this node within the
                    // same pass.
                    if (spreadAtOnce)
                        m_flag[ni][nj] = 1;
                }
            }
        }
    }
    return filled;
}

bool TPMZMap::ExpandByRefZMap(TPMZMap& reference, double distance)
{
    if (!sameFilled(*this, reference) || !AllocFlagMap() || !reference.AllocFlagMap())
        return false;
    UnitFlagMap(1, 0);
    reference.UnitFlagMap(1, 0);
    const bool limited = distance > 0.00001;
    // The counter is tested after a pass, so if WholePitches gives 3, steps starts at 4 and up to
    // five passes run. Without a limit, growth ends when a pass fills nothing.
    long long steps = limited ? static_cast<long long>(TPMMap2D::WholePitches(distance, GetDx())) + 1 : 0;
    {
        // Built after the flags are allocated, because it shares them, and scoped to end before
        // they are deleted.
        TPMZMapOpr op(*this);
        for (;;) {
            if (op.ExpandPass(reference, /*spreadAtOnce=*/!limited) == 0)
                break;
            if (limited && --steps < 0)
                break;
            // Flags the ring just filled, so the next pass can grow from it.
            UnitFlagMap(1, 0);
        }
    }
    DeleteFlagMap();
    reference.DeleteFlagMap();
    return true;
}

bool TPMZMap::ExpandBlockByRefZMap(TPMZMap& reference, int /*count*/)
{
    if (!sameFilled(*this, reference) || !AllocFlagMap() || !reference.AllocFlagMap())
        return false;
    UnitFlagMap(1, 0);
    reference.UnitFlagMap(1, 0);
    {
        TPMZMapOpr op(*this);
        op.ExpandPass(reference, /*spreadAtOnce=*/false);
    }
    DeleteFlagMap();
    reference.DeleteFlagMap();
    return true;
}

bool TPMZMap::BaseExpand(double margin)
{
    if (margin < 0.0 || m_z == nullptr)
        return false;
    // The extra cell gives even a zero margin a border of one node per side. With ex = 3, 10
    // columns become 16, and moving the origin back by 3 pitches keeps old nodes at their plan
    // positions.
    const int ex = static_cast<int>(TPMMap2D::WholePitches(margin, GetDx())) + 1;
    const int ey = static_cast<int>(TPMMap2D::WholePitches(margin, GetDy())) + 1;
    TPMZMap grown;
    grown.m_noZPos = m_noZPos;
    grown.m_viewZ = m_viewZ;
    // Until this succeeds only `grown` has been touched, so a failure leaves the map as it was.
    if (!grown.SetParam(TPMVec2D(GetOx() - ex * GetDx(), GetOy() - ey * GetDy()), GetDx(), GetDy(), GetNi() + 2 * ex,
                        GetNj() + 2 * ey) ||
        !grown.AllocZMap())
        return false;
    grown.AllSetZ(m_noZPos);
    for (int i = 0; i < GetNi(); ++i)
        for (int j = 0; j < GetNj(); ++j)
            if (IsEffectiveZ(i, j))
                grown.m_z[i + ex][j + ey] = m_z[i][j];
    // The flag bytes belonged to the old grid; they go with it.
    DeleteFlagMap();
    DeleteZMap();
    m_grid = grown.m_grid;
    m_z = grown.m_z;
    m_zRows = grown.m_zRows;
    // The rows now belong to this map; clearing the pointer keeps the destructor of `grown` from
    // freeing them.
    grown.m_z = nullptr;
    grown.m_zRows = 0;
    return true;
}

bool TPMZMap::MakeRoughMap(double pitch, TPMZMap& out) const
{
    if (m_z == nullptr || &out == this)
        return false;
    const double q = std::trunc(pitch / GetDx());
    // Written as a negated comparison so that NaN fails too; the bound keeps the cast to int in
    // range.
    if (!(std::fabs(q) < 1e9))
        return false;
    // Rounds up to whole pitches unless the pitch is already a multiple: with dx 0.5, pitch 1.2
    // gives c = 3 and pitch 1.0 gives c = 2.
    int c = static_cast<int>(q) + 1;
    if (std::fabs(pitch - q * GetDx()) < 0.0001)
        c = static_cast<int>(q);
    if (c == 0)
        return out.Copy(*this, /*withFlags=*/false);
    if (c < 0)
        return false;
    out.Clear();
    out.m_noZPos = m_noZPos;
    out.m_viewZ = m_viewZ;
    const int ni = GetNi() / c + 1;
    const int nj = GetNj() / c + 1;
    if (!out.SetParam(m_grid.GetOp(), c * GetDx(), c * GetDy(), ni, nj) || !out.AllocZMap())
        return false;
    out.AllSetZ(m_noZPos);
    const int half = c / 2;
    for (int I = 0; I < ni; ++I) {
        // Windows reach one node past half a coarse pitch, so neighbours overlap and no peak
        // between them is lost. For c = 3, node 1 covers 1 to 5 and node 2 covers 4 to 8. As I * c
        // never exceeds GetNi(), the clamped window always holds a node.
        const int i0 = std::max(0, I * c - half - 1);
        const int i1 = std::min(GetNi() - 1, I * c + half + 1);
        for (int J = 0; J < nj; ++J) {
            const int j0 = std::max(0, J * c - half - 1);
            const int j1 = std::min(GetNj() - 1, J * c + half + 1);
            float best = m_z[i0][j0];
            for (int i = i0; i <= i1; ++i)
                for (int j = j0; j <= j1; ++j)
                    best = std::max(best, m_z[i][j]);
            out.m_z[I][J] = best;
        }
    }
    return true;
}
