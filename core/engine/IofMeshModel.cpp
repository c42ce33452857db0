#include "core/engine/IofMeshModel.h"

#include "core/engine/IofZmap.h"

#include <algorithm>

#include <unistd.h>

IofMeshModel::IofMeshModel(const char* pagingPath, int cacheMegabytes)
    : m_nCacheBytes(static_cast<std::int64_t>(cacheMegabytes) * 1000000)
{
    if (pagingPath) {
        m_bHasPath = true;
        m_pagingPath = pagingPath;
        m_mutexName = "IofMesh_" + std::to_string(static_cast<long>(getpid()));
    }
}

IofMeshModel::~IofMeshModel() = default;

int IofMeshModel::Initialize(int blocksX, int blocksY, int segmentCount, int levelCount,
                             IofZmap* zmap, IofContactPoint* contact, int toolKind,
                             double toolDiameter, double cornerRadius)
{
    if (blocksX <= 0 || blocksY <= 0) {
        m_log << "### IofMeshModel::Initialize : BlockCount error\n";
        return -1;
    }
    if (segmentCount <= 0) {
        m_log << "### IofMeshModel::Initialize : SegmentCount error\n";
        return -2;
    }
    if (segmentCount % 2 != 0) {
        m_log << "### IofMeshModel::Initialize : SegmentCount error(2)\n";
        return -3;
    }
    if (levelCount <= 0 || levelCount > kMaxLevels) {
        m_log << "### IofMeshModel::Initialize : LevelCount error\n";
        return -4;
    }
    m_nBlockX = blocksX;
    m_nBlockY = blocksY;
    m_blockState.assign(static_cast<std::size_t>(blocksX) * blocksY, 0);
    m_pZmap = zmap;
    m_pContact = contact;
    const double p = zmap ? zmap->m_dPitch : 0.0;
    const double fractions[9] = {p, 2 * p, 4 * p, p / 2, p / 3, p / 4, p / 5, p / 10, p / 20};
    std::copy(fractions, fractions + 9, m_dPitch);
    m_nDotX = zmap ? zmap->m_nDotX : 0;
    m_nDotY = zmap ? zmap->m_nDotY : 0;
    m_nLevelCount = levelCount;
    int cells = segmentCount;
    for (int k = 0; k < levelCount; ++k) {
        m_levelCells[k] = cells;
        m_levelSize[k] = cells * p;
        cells /= 2;
    }
    m_nToolKind = toolKind;
    m_dToolDiameter = toolDiameter;
    m_dCornerRadius = cornerRadius;
    return 0;
}

int IofMeshModel::ActivateBlock(int ix, int iy)
{
    if (m_nBlockX <= 0 || m_nBlockY <= 0) {
        m_log << "### IofMeshModel::ActivateBlock : status = -1\n";
        return -1;
    }
    if (ix < 0 || ix >= m_nBlockX || iy < 0 || iy >= m_nBlockY) {
        m_log << "### IofMeshModel::ActivateBlock : status = -1\n";
        return -1;
    }
    return m_blockState[static_cast<std::size_t>(iy) * m_nBlockX + ix] == 0 ? 1 : 0;
}
