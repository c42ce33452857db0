// The search of closed contours among the curves of a milling document: from one picked curve
// it follows chains of curves whose ends meet and records each chain that comes back to the
// start point. The plain search walks the visible curves as they are; the evolution search
// first flattens them onto a plane and limits the chain depth by the number of curves.
// Both stop at a node budget, since the number of chains grows exponentially at junctions.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/values/SpBezier.h"
#include "kernel/values/SpCoord3.h"
#include "kernel/values/TpArray.h"

#include <vector>

class KQWorkbay;
class PmGeom;
class PmList;
class SfPicture;
class SpMat44;

/// A source curve of the evolution search: its picture (not owned) and the curve mapped onto
/// the plane and flattened to z = 0.
struct KQ_EXPORT KQSearchContourSourceCurveElement {
    SfPicture* picture = nullptr;
    SpBezier curve;
};

/// One node of the search tree: one curve of a chain. The tree owns its nodes.
struct KQ_EXPORT KQSearchContourTree {
    KQSearchContourTree* parent = nullptr;
    int closed = 0;      ///< 1 when this node closes a contour
    int sourceIndex = 0; ///< index of the curve among the sources (evolution search)
    SfPicture* picture = nullptr;
    SpCoord3 start;   ///< first point of the curve in chain direction
    SpCoord3 end;     ///< last point of the curve in chain direction
    int reversed = 0; ///< 1 when the chain runs through the curve from its end
    int childCount = 0;
    std::vector<KQSearchContourTree*> children;
};

class KQ_EXPORT KQSearchContour {
public:
    /// End points closer than this join (mm): the 0.001 mm a machine resolves, so ends drawn
    /// to meet join and ends a tool could tell apart do not; it is also the side of the cells
    /// that the end points are hashed into.
    static constexpr double kJoinDistance = 0.001;
    /// Curves within this of each other are the same curve (mm): ten times the join distance,
    /// so a curve found twice over two routes, each within its own rounding, is kept once.
    static constexpr double kSameCurve = 0.01;
    /// A join whose tangents are this close to opposite turns back (rad): some 0.57 degrees, a
    /// cusp the tool would have to reverse at, while a sharp corner still joins.
    static constexpr double kTurnBackAngle = 0.01;
    /// Source curves shorter than this are left out of the evolution search (mm): ten times
    /// the join distance, slivers that would only multiply the search's nodes.
    static constexpr double kMinSourceLength = 0.01;
    /// Nodes one search may make before it stops with the contours found so far.
    static constexpr int kDefaultNodeBudget = 200000;

    KQSearchContour() = default;
    virtual ~KQSearchContour();
    KQSearchContour(const KQSearchContour&) = delete;
    KQSearchContour& operator=(const KQSearchContour&) = delete;

    /// Plain search from the start picture among the document's visible curves; returns the
    /// number of contours found.
    int SearchContour(KQWorkbay* document, SfPicture* start);
    /// Evolution search over the curves mapped by `mapping` and flattened; the number of
    /// contours found, 0 when no picture yields a source curve.
    int SearchContourEvolution(KQWorkbay* document, SpMat44& mapping, SfPicture* start);
    [[nodiscard]] int GetContourCount() const { return contourCount; }
    /// The entity numbers of the n-th contour (newest first) from the closing curve back to the
    /// start curve: 0, or -1 for n outside 0 .. count - 1.
    int GetContourEntityNo(int n, int& count, TpArray<int>& entities) const;
    /// Drops the tree and the results (the sources stay). Returns 0.
    int Clear();

    /// Whether the last search stopped at the node budget.
    [[nodiscard]] bool IsNodeBudgetReached() const { return budgetReached; }

protected:
    int CreateTree(PmList* pictures, KQSearchContourTree* node);
    int CreateTreeEvolution(KQSearchContourTree* node);
    /// 0 when no node from `node` up to the root has the picture, 1 when the root has it,
    /// 2 when another node has it.
    int BackTraceTree(KQSearchContourTree* node, SfPicture* picture);
    /// True when the node's end is the root's start.
    bool LoopCheck(KQSearchContourTree* node);
    void AddResult(KQSearchContourTree* node);
    /// Fills the sources from the pictures mapped by `mapping`; returns their count (0 and the
    /// sources unchanged for an empty list).
    int CreatePlanemappingCurve(PmList* pictures, SpMat44& mapping);
    /// The Bezier data of a Bezier curve; 0 with an empty curve for lines, arcs and elliptic
    /// arcs; -1 for anything else.
    int GetBezierCurve(PmGeom* geometry, SpBezier& curve);

    int sourceCount = 0;
    TpArray<KQSearchContourSourceCurveElement> sources;
    KQSearchContourTree* root = nullptr;
    int contourCount = 0;
    /// Closing nodes, oldest first (the newest is the first result).
    std::vector<KQSearchContourTree*> results;

private:
    /// What a search step knows of a candidate curve.
    struct Candidate {
        SfPicture* picture = nullptr;
        PmGeom* curve = nullptr;
        SpCoord3 a; ///< start point
        SpCoord3 b; ///< end point
    };

    class EndPointIndex;

    /// The curve a picture stands for: the entity's own geometry in the document (a picture
    /// draws lines as point arrays), else what the picture computes with.
    PmGeom* curveOf(SfPicture* picture) const;
    KQSearchContourTree* newRoot(SfPicture* start);
    /// The new child, or null when the node budget is spent (no child added).
    KQSearchContourTree* addChild(KQSearchContourTree* node, const Candidate& c, bool reversed, int sourceIndex);
    /// True when the candidate repeats the curve of the node or of one of its children.
    bool repeatsCurve(KQSearchContourTree* node, const Candidate& c) const;
    /// The child's join: 0 none, 1 forward, 2 reversed (taken when both ends meet).
    static int joinOf(const KQSearchContourTree* node, const Candidate& c);
    bool turnsBack(const KQSearchContourTree* node, const Candidate& c, bool reversed) const;
    void releaseTree();
    void reportBudget() const;

    KQWorkbay* document = nullptr;
    int nodeBudget = kDefaultNodeBudget;
    int nodesMade = 0;
    bool budgetReached = false;
    /// Depth of the evolution search's chain; the search gives up beyond `sourceCount`.
    static int evolutionDepth;
};
