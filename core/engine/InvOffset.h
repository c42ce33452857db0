// Entry object of the inverse-offset kernel: a target shape, a tool and the stock allowances
// give the Z-map grid (pitch, blocks, dots per block, segments, detail levels), the tool
// polygon, the block Z-map, the contact-point object and the block mesh of the tool-centre
// surface.
#pragma once

#include "core/engine/IofObject.h"

class IofBasePolygon;
class IofContactPoint;
class IofMeshModel;
class IofTargetShape;
class IofZmap;

class InvOffset : public IofObject {
public:
    enum ToolKind { BALL = 0, FLAT = 1, RADIUS = 2 };

    explicit InvOffset(int zmapType);
    ~InvOffset() override;

    InvOffset(const InvOffset&) = delete;
    InvOffset& operator=(const InvOffset&) = delete;

    /// Loads the target: kind 2 STL, 1 IMS, 0 vertex file, -1 OBJ, -99 triangle model file.
    /// 0 or -1.
    int SetTargetShape(const char* path, int kind);
    /// Taper kind 0: none; 1: `taperValue` is the diameter at the top of the taper; other
    /// positive kinds: the taper length. 0 or -1..-6.
    int SetTool(int toolKind, double diameter, double cornerRadius, int taperKind, double taperAngle,
                double taperValue);
    /// Builds the polygon, the Z-map and the contact object and returns a new mesh model owned
    /// by the caller (deleted before this object), or null.
    IofMeshModel* CreateIofMesh(int* blockCountX, int* blockCountY, const char* pagingPath, int cacheMegabytes,
                                bool margin);
    /// Makes block (ix, iy) of `model` exist: activated when built before, built otherwise.
    /// 0 or -1..-3. Where block (nextX, nextY) is to be built next, its Z-map is drawn beside
    /// the later stages of this one's (nothing for a block outside the grid).
    int SetBlockMesh(int ix, int iy, IofMeshModel* model, int borderDetail, int cellFaces, int nextX = -1,
                     int nextY = -1);
    /// The 3D box of block (ix, iy). 0 or -1..-3.
    int SetBlock(int ix, int iy, double box[6]);

    int InitializeBlock(bool margin);
    int CalcBlockSize(double a, double b, int n);
    double GetCuspStep() const;
    void LogConditionInfo();
    void LogZmapInfo();

    IofTargetShape* m_pTarget = nullptr;
    int m_nToolKind = BALL;
    double m_dDiameter = 0.0;
    double m_dCornerRadius = 0.0;
    double m_dTaperAngle = 0.0;
    double m_dTaperLength = 0.0;
    double m_dTaperRadius = 0.0;
    /// Allowance that governs the grid pitch.
    double stock = 0.0;
    /// Allowance added to the tool when drawing and when computing contact heights.
    double stock2 = 0.0;
    IofBasePolygon* m_pPolygon = nullptr;
    IofZmap* m_pZmap = nullptr;
    int m_nZmapType;
    int m_nBlockX = 0;
    int m_nBlockY = 0;
    double m_origin[3] = {0, 0, 0};
    double m_dPitch = 0.0;
    int m_nDotX = 0;
    int m_nDotY = 0;
    int m_nSegment = 0;
    int m_nDetailLevel = 0;
    IofContactPoint* m_pContact = nullptr;
};
