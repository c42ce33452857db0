// Questions answered on the active block of a tool-centre mesh: scan polylines along a
// direction, and constant-Z contour lines.
#pragma once

#include "core/engine/IofElements.h"
#include "core/engine/IofHoPolyline.h"
#include "core/engine/IofMeshModel.h"
#include "core/engine/IofObject.h"

#include <functional>
#include <vector>

class IofCutMeshModel : public IofObject {
public:
    explicit IofCutMeshModel(IofMeshModel* mesh) : m_pMesh(mesh) { }
    ~IofCutMeshModel() override = default;

    /// Cuts the active block with vertical planes one `pitch` apart, normal to the scan
    /// direction, the first being the first pitch multiple from `start` that meets the block.
    /// Each plane that crosses the mesh gives one polyline running along `direction` (the
    /// polylines with at least two points, in plane order). 0, or -1 no active block,
    /// -2 a direction shorter than ioftol::kShortMm, -3 a pitch below 1e-4 mm (`lines` emptied).
    int GetScanPolyline(const IofPoint2d& start, const IofPoint2d& direction, double pitch,
                        std::vector<IofPolyline>& lines);

    /// Crossing of the segment P1 P2 with the plane n.X = d: 1 at P1, 2 at P2, 3 inside,
    /// 0 the segment lies in the plane, -1 no crossing.
    static int IntersectPlane(const IofPoint3d& p1, const IofPoint3d& p2, const double plane[4], IofPoint3d& out);

    /// Cuts the active block at each height (from the top down) into contour lines, list i
    /// receiving the contours at height i; a height whose tracing meets an inconsistent mesh
    /// gets an empty list and its index in `failed`. With `detail` the corners of every
    /// contour are moved onto the exact tool-centre surface; a contour whose corners cannot
    /// be placed stays as traced (logged as status -7). 0, 1 when `failed` is not empty, or
    /// -1, -2, -4, -5.
    int GetContPolyline(const std::vector<double>& heights, std::vector<std::vector<IofHoPolyline>>& contours,
                        std::vector<int>& failed, bool detail);
    /// Removes tiny closed contours, merging those of up to four points into a neighbour.
    int MergeSmallLoops(std::vector<IofHoPolyline>& list) const;
    /// Moves the corners of a contour at its height onto the exact tool-centre surface.
    /// 0 or -1..-4.
    int SetContDetailPoint(IofHoPolyline* contour, bool setTarget);

    // Exact contact walks.
    /// A walk along a segment toward (Down) or away from (Up) where the exact surface is below
    /// height z. `shrink`: 1 the start, 2 the end, 3 both are moved in a little.
    struct Walk {
        IofPoint2d start;
        IofPoint2d end;
        double z = 0.0;
        double step = 0.0;
        int shrink = 0;
        bool refine = true;
        IofPoint2d out;
    };
    /// 0 found, 1 not found, -1 / -2 a failed query (in the walk / the refinement).
    int GetContactPntDown(Walk& w);
    int GetContactPntUp(Walk& w);
    /// Shrinks a segment and divides it into equal steps no longer than `step`. 0, or 1 when
    /// it is too short.
    static int DivideSegment(int mode, IofPoint2d& a, IofPoint2d& b, IofPoint2d& d, double& step, int& count);
    /// Keeps Q inside P's cell of the coarse grid. 0 inside or moved, 1 unchanged, -1.
    int CheckContCalcPnt(const IofPoint2d& p, IofPoint2d& q);
    /// 1 when the segments cross (with `touching`, also when they touch at an end).
    static int IntersectSegments2d(const IofHoLine& a, const IofHoLine& b, IofPoint2d& out, bool touching, double tol);
    /// True when the point lies on a coarse grid line and `d` runs along it.
    bool IsOnCoarseGridLine(const IofPoint2d& p, const IofPoint2d& d) const;

    // Corner refinement.
    int GetContDetailPntTotu(const IofPoint2d& p0, const IofPoint2d& p1, double z, const IofPoint2d& da,
                             const IofPoint2d& db, const IofPoint2d& dc, std::vector<IofPoint2d>& out);
    int GetContDetailPntHeko(const IofPoint2d& p0, const IofPoint2d& p1, double z, const IofPoint2d& da,
                             const IofPoint2d& db, const IofPoint2d& dc, std::vector<IofPoint2d>& out);
    int GetContDetailPntHeko1(const IofPoint2d& p0, const IofPoint2d& p1, double z, const IofPoint2d& da,
                              const IofPoint2d& db, const IofPoint2d& dc, double step, IofPoint2d& out);
    /// 0, 1 when a point of the legs lies in the material (the corner belongs to another free
    /// region and gets no points), or negative.
    int GetContDetailPntHeko2(const IofPoint2d& p0, const IofPoint2d& x, const IofPoint2d& p1, double z, double step,
                              std::vector<IofPoint2d>& out);
    int GetContDetailPntHeko3(const std::vector<IofPoint2d>& in, const IofPoint2d& first, const IofPoint2d& last,
                              double z, double step, std::vector<IofPoint2d>& out);
    int CheckDetailContour(IofHoPolyline* contour, double z);
    /// Holds a contour at its height off the exact tool-centre surface: where one of its
    /// points, or a point along a segment sampled at most `spacing` apart, lies over the
    /// surface higher than the height plus `tolerance` (the material it bounds), it is moved,
    /// or the segment broken, onto the exact contour beside it on the free side. The ends of an
    /// open piece stay. The contact model must hold the contour's region. 0, or -1 a failed
    /// query (the contour unchanged).
    ///
    /// With `touch` the contour is held on the surface both ways, as a finishing pass must be:
    /// a point, or a sample, lower than the height less `tolerance` over the surface (a chord
    /// that cuts across the corner a crease makes in the contour) is moved, or the segment
    /// broken, onto the exact contour beside it on the material's side, and every segment is
    /// sampled at least at its middle.
    int KeepContourOffSurface(IofHoPolyline& contour, double tolerance, double spacing, bool touch = false);
    /// KeepContourOffSurface for each of `contours` on all cores, the longest first: each
    /// changes its own contour only, so they come out as on one core. `progress`, when given,
    /// is told on the calling thread how many are done of how many. 0, or -1 when a query of
    /// some contour failed.
    int KeepContoursOffSurface(const std::vector<IofHoPolyline*>& contours, double tolerance, double spacing,
                               bool touch, const std::function<void(int done, int count)>& progress = {});
    /// Holds a polyline of tool-centre points on the exact surface: a point more than
    /// `tolerance` below it is raised onto it, and one more than `tolerance` above it (where
    /// something is under the tool) lowered onto it; where a point along a segment, sampled
    /// at most `spacing` apart, lies that far below, the exact point over it is put in, and
    /// so is the exact point at a crease that a segment's neighbours show it straddles, where
    /// the segment stands over it by more than `tolerance` (looked at again for the segments
    /// that the exact points put in make). The contact model must hold the polyline's region.
    /// 0, or -1 a failed query (the polyline then is not to be used). Safe to call from several
    /// threads at once.
    int KeepPolylineOffSurface(std::vector<IofPoint3d>& points, double tolerance, double spacing) const;
    /// Readies the exact queries that KeepPolylineOffSurface makes along `polylines` on several
    /// threads at once, on all cores; the results do not change. Not while it runs.
    void PrepareKeepOffSurface(const std::vector<std::vector<IofPoint3d>>& polylines) const;
    /// Lets the contact model hold the active block's region. 0 or negative.
    int HoldActiveBlockContact();

    IofMeshModel* m_pMesh;

private:
    /// The exact height over p: 0 found, 1 nothing under the tool, negative on failure.
    int ExactZ(const IofPoint2d& p, double& z) const;
    double CoarseCell() const;
    /// Where a contour meets a face's boundary: an inner point of an edge (kind 0) or a vertex
    /// at the height (kind 1), with the neighbour points on either side.
    struct Crossing {
        int kind = 0;
        IofMeshIndex element = kIofNone;
        IofPoint3d point;
        IofPoint3d before;
        IofPoint3d after;
    };
    struct ContourState;

    void OrientedRing(IofMeshIndex face, bool forward, std::vector<IofMeshIndex>& ring) const;
    /// The vertices of ring edge `k` as the face runs it in the direction of travel.
    void OrientedEnds(IofMeshIndex face, const std::vector<IofMeshIndex>& ring, std::size_t k, bool forward,
                      IofMeshIndex& a, IofMeshIndex& b) const;
    int GetEdgeCrossing(double z, IofMeshIndex face, const std::vector<IofMeshIndex>& ring, std::size_t index,
                        bool forward, Crossing& c) const;
    void ClassifyLevelEdge(double z, IofMeshIndex edge, int codes[2]) const;
    /// GetContPolyline at one height into `list`, its corners not yet refined: 0, 1 when the
    /// mesh is inconsistent there (the list emptied), or -4, -5. Safe to call for several
    /// heights at once.
    int CutLevel(double z, std::vector<IofHoPolyline>& list);
    int Get1stContLine(ContourState& st, double z, IofMeshIndex face, Crossing seg[2]);
    int TraceContLine(ContourState& st, double z, IofMeshIndex face, const Crossing seg[2], bool forward,
                      IofHoPolyline& line);
    int GetNextContLine0(ContourState& st, double z, IofMeshIndex face, IofMeshIndex edge, bool forward,
                         IofHoPolyline& line, Crossing& next);
    int GetNextContLine1(ContourState& st, double z, IofMeshIndex face, IofMeshIndex vertex, bool forward,
                         IofHoPolyline& line, Crossing& next);
    void SetFaceMarkIfSingle(ContourState& st, double z, IofMeshIndex face, const std::vector<IofMeshIndex>& ring,
                             std::size_t from, std::size_t to);
    void LogBlock();

    struct Segment {
        IofPoint3d a;
        IofPoint3d b;
    };
    void GetScanEntryEdges(const IofPoint3d& advance, const IofPoint3d& scan, std::vector<Segment>& sides) const;
    /// Follows the plane from `entry` on the block border across the faces; false when no
    /// face starts there.
    bool TraceScanPolyline(const double plane[4], const IofPoint3d& entry, IofPolyline& line);
};
