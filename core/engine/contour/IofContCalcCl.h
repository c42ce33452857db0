// Operations on the constant-Z contour polylines of the offset mesh: the two local smoothing
// filters for the cranks and zigzags that slicing a faceted mesh leaves, and the piece info that
// lets contour pieces traced block by block be joined into whole contours.
#pragma once

#include "core/engine/IofCalcCl.h"

#include <functional>
#include <list>
#include <vector>

class IofCutMeshModel;
class IofHoPolyline;
class IofMeshModel;

/// One contour piece of a mesh block and how its ends sit on the block's border.
struct ContPieceInfo {
    struct Block {
        int column = 0;
        int row = 0;
    };
    ContPieceInfo() = default;
    ~ContPieceInfo();
    ContPieceInfo(const ContPieceInfo&) = delete;
    ContPieceInfo& operator=(const ContPieceInfo&) = delete;

    int column = -1;
    int row = -1;
    IofHoPolyline* polyline = nullptr; // owned
    short kind[2] = {0, 0};            // start, end
    int neighbourCount[2] = {0, 0};
    Block neighbours[2][3];
    int borderRun[2] = {0, 0}; // reused as trim counts by the join
    int joinMark = 0;
};

class IofContCalcCl : public IofCalcCl {
public:
    IofContCalcCl() = default;
    ~IofContCalcCl() override = default;

    /// Shrinks short cranks (a middle segment of at most 2 mesh pitches between two opposite
    /// bends). 0, or -1 for a null polyline.
    int CrankSmoothing(IofHoPolyline* polyline, const IofMeshModel* mesh);
    /// The same filter with the crank length limit given directly.
    int CrankSmoothing(IofHoPolyline* polyline, double pitch);
    /// Flattens small zigzags. 0, or -1 for a null polyline.
    int CrankSmoothing(IofHoPolyline* polyline);
    /// The piece info of a piece of block (column, row) of an nx by ny grid, block box
    /// {x0, y0, z0, x1, y1}; null for a null or too short polyline, or an open piece with an end
    /// inside the block.
    ContPieceInfo* CreateContInfo(int nx, int ny, int column, int row, const double box[5], IofHoPolyline* polyline);
    /// True when the polyline reaches beyond max(size, 0.1) in its box or between two points.
    static bool IsPolylineWiderThan(const IofHoPolyline* polyline, double size);

    using Chain = std::list<ContPieceInfo*>;

    /// Joins the contour pieces of one level into whole contours (`out` receives new
    /// polylines). On success every piece info is deleted and `pieces` is empty. 0, or -1 no
    /// pieces, -2 / -3 ordering or joint failure, -4 / -5 an open contour without ends.
    int ConcatContour(IofCutMeshModel* cut, std::list<ContPieceInfo*>& pieces, std::list<IofHoPolyline*>& out);
    /// ConcatContour for each level `levels[j]` of `pieces`, into the list of `out` of the same
    /// index, its status into `statuses[j]`: the pieces are chained and their joints refined
    /// level by level on the calling thread (each joint registers its region with the contact
    /// model), then each level's chains are made into its contours on `threads` threads, each
    /// level on its own, so that no level's contours depend on the thread count. `after(level)`
    /// then runs on the same thread for each level that joined (status 0).
    void ConcatLevels(IofCutMeshModel* cut, std::vector<std::list<ContPieceInfo*>>& pieces,
                      const std::vector<int>& levels, int threads, std::vector<std::list<IofHoPolyline*>>& out,
                      std::vector<int>& statuses, const std::function<void(int level)>& after = {});
    /// Chains pieces meeting on shared block borders (points within `tol`), then across gaps.
    int RecovOrderContInfo(int nx, int ny, const std::list<ContPieceInfo*>& pieces, double tol,
                           std::list<Chain>& chains);
    /// True when e continues v on a shared border; both are trimmed to the shared point.
    bool JoinContPieces(ContPieceInfo* v, ContPieceInfo* e, double tol);
    static bool IsChainOnGridBorder(int nx, int ny, const Chain& chain);
    /// Chains the pending (open) chains across gaps below 1.0. 0, -1, -2.
    int RecoverOrderContInfo(std::list<Chain>& pending, std::list<Chain>& chains);
    /// Grows `work` from its end (or start) with the nearest pending chains. 1 still open,
    /// 0 closed, -1 no chain to grow.
    int GetRecoverContInfo(bool atEnd, std::list<Chain>& pending, std::list<Chain>& work);
    /// Replaces each joint of a chain by a refined, smoothed joint piece. 0, -1, -2. On a
    /// failure the joint pieces made are deleted and `chains` is empty; the pieces that were
    /// chained are not deleted (they stay the caller's).
    int JoinOrderContInfo(IofCutMeshModel* cut, std::list<Chain>& chains);
    /// One polyline from the pieces of a chain, small knots removed; null for an empty chain.
    IofHoPolyline* ConcatContourOnce(const Chain& chain);
    /// Moves the points of a joint polyline onto the exact mesh (0, or non-zero on failure).
    virtual int RefineJoint(IofCutMeshModel* cut, IofHoPolyline* joint);

private:
    /// ConcatContour's first part: the pieces chained and the joints refined. Every piece
    /// is then in a chain of `chains` or deleted, and `pieces` is empty. 0, -1, -2, -3; on a
    /// failure every piece stays in `pieces` and `chains` is empty.
    int JoinLevelPieces(IofCutMeshModel* cut, std::list<ContPieceInfo*>& pieces, std::list<Chain>& chains);
    /// ConcatContour's second part: one polyline from each chain, kept when it is a contour.
    /// Every chain's pieces are deleted. Touches nothing but the chains and `out`. 0 or -4.
    int ConcatChains(const IofMeshModel& mesh, std::list<Chain>& chains, std::list<IofHoPolyline*>& out);
};
