// The tool-centre surface of a target as a mesh over the block grid of the Z-map, one block
// active at a time. This holds the model's layout: block counts, the grid pitch with its
// fractions, the quadtree levels of a block and the tool that the surface offsets.
#pragma once

#include "core/engine/IofObject.h"

#include <cstdint>
#include <string>
#include <vector>

class IofContactPoint;
class IofZmap;

class IofMeshModel : public IofObject {
public:
    static constexpr int kMaxLevels = 9;

    /// `pagingPath` null: a temporary model without a paging file. The cache budget is
    /// `cacheMegabytes` * 1,000,000 bytes; 0 or less keeps no block besides the active one.
    IofMeshModel(const char* pagingPath, int cacheMegabytes);
    ~IofMeshModel() override;

    IofMeshModel(const IofMeshModel&) = delete;
    IofMeshModel& operator=(const IofMeshModel&) = delete;

    /// Lays out the block grid and the levels of a block. 0, or -1 bad block counts, -2 / -3 a
    /// segment count not positive / odd, -4 a level count outside 1..9.
    int Initialize(int blocksX, int blocksY, int segmentCount, int levelCount, IofZmap* zmap,
                   IofContactPoint* contact, int toolKind, double toolDiameter,
                   double cornerRadius);

    /// Makes block (ix, iy) active: 0 active, 1 never built (no block active), negative on
    /// failure.
    int ActivateBlock(int ix, int iy);

    double m_box[6] = {1e9, 1e9, 1e9, -1e9, -1e9, -1e9};
    int m_nBlockX = 0;
    int m_nBlockY = 0;
    std::int64_t m_nCacheBytes = 0;
    /// p, 2p, 4p, p/2, p/3, p/4, p/5, p/10, p/20.
    double m_dPitch[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    int m_nDotX = 0;
    int m_nDotY = 0;
    int m_nLevelCount = 0;
    /// Grid cells on a side of a level-k square, k = 1..L at index k - 1.
    int m_levelCells[kMaxLevels] = {};
    /// Side length of a level-k square.
    double m_levelSize[kMaxLevels] = {};
    int m_nToolKind = 0;
    double m_dToolDiameter = 0.0;
    double m_dCornerRadius = 0.0;
    std::string m_pagingPath;
    /// "IofMesh_" and the process id: the name under which the paging file's lock is logged.
    std::string m_mutexName;
    IofZmap* m_pZmap = nullptr;
    IofContactPoint* m_pContact = nullptr;
    bool m_bCellFaces = false;
    bool m_bBorderDetail = true;

private:
    bool m_bHasPath = false;
    /// Per block (iy * nbx + ix): 0 never built, otherwise built.
    std::vector<std::int64_t> m_blockState;
};
