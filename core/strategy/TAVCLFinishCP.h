// 3-axis finishing strategy: parallel scans, constant-Z contours, crossed scans, contours plus the
// scans they leave uncovered, or scans without their steep parts, taken over the tool-centre
// surface of the target model, cleaned, ordered and linked area by area and written as the
// process's YCL file.
//
// The operations are spread over several sources: life cycle and set-up (TAVCLFinishCP.cpp),
// drivers and builders (TAVCLFinishCPDriver.cpp), division, sorting and clean-up
// (TAVCLFinishCPDivide.cpp), grouping, level order, merging and removal with their geometric
// queries (TAVCLFinishCPGroup.cpp), and linking (TAVCLFinishCPLink.cpp).
#pragma once

#include "core/linkfile/TAVCalcFinishCLCPInfo.h"
#include "math/TPMCLPath.h"
#include "math/TPMCLPathElm.h"
#include "math/TPMTool.h"
#include "math/TPMVec3D.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

class InvCamContourLine;
class InvOffset;
class IofContactPoint;
class IofHoPolyline;
class IofMeshModel;
class IofTargetShape;
class TPMPlane;

/// A group of neighbouring scan passes.
struct GroupRecord {
    std::vector<TPMCLPathElm> Elms;
    int Direction = 0; ///< 0 passes along X, 1 otherwise
};

/// Elements that share one lowest Z (one contour level).
struct ZSortElmList {
    std::vector<TPMCLPathElm> Elms;
    double Z = 0.0;
};

/// The probe that finds the height of a feed link by lowering the tool onto the target model.
class ContactProbe {
public:
    /// Binds a new contact query to `target` (which must outlive the probe).
    explicit ContactProbe(const IofTargetShape* target);
    ~ContactProbe();
    ContactProbe(const ContactProbe&) = delete;
    ContactProbe& operator=(const ContactProbe&) = delete;

    /// Tool of diameter d and corner radius r, stock `offset`, reduction tolerance `tol`.
    /// The contact kernel's status (0 accepted).
    int SetTool(double d, double r, double offset, double tol);
    /// Tapered tool: bottom and top diameter and taper height.
    int SetTaperTool(double bottomDiameter, double topDiameter, double height, double offset, double tol);
    /// Samples `in` every `SamplePitch` and drops the tool at each sample into `out`. A sample
    /// with nothing under the tool keeps the last height; false when a query fails (the link
    /// then cannot be trusted to clear the model).
    bool ProbePolyline(const TPMPntsLine& in, TPMPntsLine& out);
    /// The highest tool height along b-c, at least max(b.z, c.z). False when nothing was probed
    /// or a query failed (`QueryFailed` then tells which).
    bool GetLinkHeight(const TPMVec3D& b, const TPMVec3D& c, double& height);
    /// GetLinkHeight for a link inside the filed region (`Covers`), its failure in `failed`;
    /// it changes nothing, so links are probed on several threads at once.
    bool GetCoveredLinkHeight(const TPMVec3D& b, const TPMVec3D& c, double& height, bool& failed) const;
    /// Whether the region filed last holds the link b-c, so that probing it files nothing.
    bool Covers(const TPMVec3D& b, const TPMVec3D& c) const;

    /// Files the faces of the model within `region` (min x, y, z, max x, y, z) for the queries;
    /// a polyline inside it is then probed without filing again. False when filing fails.
    bool Register(const double region[6]);

    /// The last `GetLinkHeight` met a failed contact query.
    bool QueryFailed = false;

    double Tolerance = 0.005;
    double Offset = 0.0;
    TPMTool Tool;
    double SamplePitch = 0.5;
    std::unique_ptr<IofContactPoint> ContactPoint;

private:
    /// Drops the tool at each of `samples` into `out`, as ProbePolyline does in a filed region.
    bool ProbeSamples(const TPMPntsLine& samples, TPMPntsLine& out) const;
    double LinkSamplePitch() const;
    static bool LinkHeightOf(const TPMPntsLine& probed, bool failed, double& height);

    bool m_registered = false;
    double m_region[6] = {0, 0, 0, 0, 0, 0};
};

class TAVCLFinishCP : public TAVCalcFinishCLCPInfo {
public:
    /// The record on the link file (read later, by `Execute`); scans run along X until the link
    /// file says otherwise.
    explicit TAVCLFinishCP(const char* linkFile);
    /// Copies every parameter, value and path; the inverse-offset set-up and mesh stay with the
    /// original (the copy builds its own when it runs).
    TAVCLFinishCP(const TAVCLFinishCP& other);
    TAVCLFinishCP& operator=(const TAVCLFinishCP& other);
    ~TAVCLFinishCP() override;

    /// The whole job: every cutting area by FIN_CALC_TYPE, then the YCL file. False when the
    /// link file cannot be read, an area fails, the type is not 0 to 4, FIN_STARTPOS is not 0
    /// to 3, or the file cannot be written; no YCL file is written then.
    [[nodiscard]] bool Execute();
    /// Per-area set-up: box, depth type, heights and pitches of area `area`.
    void InitializeParameter(int area);
    /// Contour polylines are taken as they come, without thinning.
    void NoRureziion() { m_ReducePoints = false; }

    // Set-up (public for the tests of the strategy).
    /// Area box, lifted heights, start corner and far point. False for FIN_STARTPOS outside 0-3.
    bool SettingAreaData();
    /// Scan end, pick width and remainder for the scan direction (dirX, dirY).
    void SetUpReverseCalc(const double& dirX, const double& dirY);
    /// The inverse-offset set-up (unless kept) and its mesh. False when the tool or the target
    /// model is refused.
    bool CalcModel();
    /// Links to and from the start point and writes `path` as the YCL file; the path is left
    /// without elements.
    [[nodiscard]] bool Create3DPath(TPMCLPath* path);
    /// The kernel's tool shape code for TOOL_DIAM and TOOL_RADI: 0 ball, 1 flat, 2 corner radius.
    int ToolShapeCode() const;
    /// The height list from `top` down by `pitch` while at least `bottom`, `bottom` appended when
    /// it lies below the last; empty when top < bottom or the pitch is not positive.
    static std::vector<double> MakeHeights(double top, double bottom, double pitch);
    /// The fine contour pitch for the current (flipped) FIN_DIVIDE_ANGLE; 0 when none is run.
    double FinePitch() const;

    // Element file: count, then per element point count, CL code, group id and the points.
    [[nodiscard]] bool WriteElmData(const char* fileName, const TPMCLPath& path) const;
    /// Stops at the end of the file: a count that the bytes left cannot hold fails the read.
    [[nodiscard]] bool ReadElmData(const char* fileName, TPMCLPath& path) const;
    [[nodiscard]] bool DebugReadingPathMode(const char* scanFile, const char* constFile);

    // Path patterns and their builders.
    bool CalcConst();
    bool CalcScan();
    bool CalcScanScan();
    bool CalcConstScan();
    bool CalcAngleScan();
    [[nodiscard]] bool CreateConst();
    [[nodiscard]] bool CreateScan();
    [[nodiscard]] bool CreateScanScan();
    [[nodiscard]] bool CreateConstScan();
    [[nodiscard]] bool CreateConstOnly();
    [[nodiscard]] bool CreateModelConst(TPMCLPath* path, double pitch);
    bool ExecuteZScanPath();
    /// The contour method's second contour run, at the fine pitch, into m_FineConstPath; true
    /// also when it does not run or fails (the coarse contours then decide alone), false when
    /// its contours cannot be taken.
    bool RunFineContours(const std::string& ylk);
    bool ExecuteXScanPath();

    // Intake (public for the benchmark, which times the stages one by one).
    /// Scan lines of every block along (dx, dy) into `target`; `cellFaces` is the block
    /// building mode.
    bool ScanIntake(TPMCLPath& target, double dx, double dy, int cellFaces);
    /// Scan lines of the active block, with the extra line through the scan end.
    bool ScanBlock(TPMCLPath& target, double dx, double dy);
    /// Constant-Z contours of every block at `heights` into `target`. False when a block cannot
    /// be built or its tracing fails; heights dropped for a broken mesh are reported on stderr.
    bool ContourIntake(TPMCLPath& target, const std::vector<double>& heights);
    /// How far under the exact surface a cutting move may reach before the intake puts the
    /// exact points in: the path tolerance as read, which the later thinning may add to.
    double SurfaceTolerance() const { return GetReadRureziion() > 0 ? GetReadRureziion() : kDefaultSurfaceTolMm; }
    static constexpr double kDefaultSurfaceTolMm = 0.01;
    static constexpr double kSurfaceSpacingMm = 0.1;
    static constexpr double kContourSpacingMm = 0.1;

    // Division, sorting and clean-up.
    bool ProcessingConst(std::list<IofHoPolyline*>& polylines, const bool& addOffset, const double& offset);
    bool ProcessingConst(TPMCLPath* path, std::list<IofHoPolyline*>& polylines, const bool& addOffset,
                         const double& offset);
    bool DivideAngle();
    bool DivideTrim();
    bool Divide(const TPMCLPath* contours);
    bool GetOmitArea(const TPMCLPath* path, std::vector<TPMCLPathElm>& loops);
    bool IsEqualConstElm(const TPMCLPathElm& a, const TPMCLPathElm& b) const;
    bool Sort();
    /// `Sort` with (true) or without (false) the spatial index of the pass ends: the same order
    /// either way; the plain form is the index's oracle.
    bool SortPasses(bool indexed);
    bool SortGroupIndex();
    bool RemoveMinuteElem(TPMCLPath* path);

    // Grouping, level order, merging and removal.
    bool Grouping();
    /// Orders the elements of `path` (the work path when null) level by level from the top.
    /// With `keepLevels` the levels keep copies of their elements for `RemovePath`; without,
    /// they are left empty (a path whose levels are sorted again before any removal).
    bool ZSort(TPMCLPath* path, bool keepLevels = true);
    bool Merge(bool& more, TPMCLPath* path);
    /// The merge loop: `Merge` until nothing more joins.
    void MergeAll(TPMCLPath* path);
    bool OmitArea(const int& mode, TPMCLPath* path);
    bool RemovePath(const TPMCLPath* contours);
    bool IsRemovePath(const TPMCLPath* contours, std::vector<TPMCLPathElm>& pieces);
    void ZSORT_InsertElm(const TPMCLPathElm& elm);
    void ZSORT_ClearElmLists();

    // Geometric queries.
    bool AppendToGroup(GroupRecord& group, const TPMCLPathElm& pass, double planePitch, double zPitch) const;
    static bool IsSpanOverlap(const GroupRecord& group, const TPMCLPathElm& p, const TPMCLPathElm& q);
    void MoreSamplingPoint(const TPMPntsLine& line, const double& minDist2, TPMPntsLine& samples) const;
    bool GetNearestConst(std::vector<TPMCLPathElm>& upper, std::vector<TPMCLPathElm>& lower, const double& height);
    static bool GetNearPntOmitPlane(const std::vector<TPMCLPathElm>& listA, const std::vector<TPMCLPathElm>& listB,
                                    const TPMVec3D& p, const TPMPlane& plane, TPMVec3D& nearA, TPMVec3D& nearB);
    static bool GetLengthPoint(const TPMCLPathElm& elm, const double& length, TPMVec3D& point);
    static bool GetCheckPoints(const TPMCLPathElm& elm, const int& step, std::vector<TPMVec3D>& points);
    static int AppendRemoveRun(int start, int end, const std::vector<bool>& flags, const TPMPntsLine& samples,
                               const TPMCLPathElm& elm, std::vector<TPMCLPathElm>& out);
    static bool CollectEndPoints(const TPMVec3D& a, const TPMVec3D& b, const TPMVec3D& c, const TPMPntsLine& line,
                                 TPMPntsLine& out);
    static TPMVec3D GetListFirstPoint(const std::vector<TPMCLPathElm>& list);
    static TPMVec3D GetListLastPoint(const std::vector<TPMCLPathElm>& list);

    // Linking.
    void ZigZag();
    void OneWay();
    void EdgeTrim();
    bool InsertConnect(TPMCLPath* path);
    void InsertConnect_Pick(const TPMCLPathElm* from, const TPMCLPathElm* to, const double& limit,
                            const double& approach, double& height, std::vector<TPMCLPathElm>& out) const;
    void InsertConnect_G00(const TPMCLPathElm* from, const TPMCLPathElm* to, const double& limit,
                           const double& approach, std::vector<TPMCLPathElm>& out) const;
    static int IsOnLine(const TPMCLPathElm* a, const TPMCLPathElm* b);
    static int GetDistLine(const TPMCLPathElm* a, const TPMCLPathElm* b, double& dist);
    bool InsertSafety(TPMCLPath* path);
    static int AddPoint(TPMCLPathElm& elm, const TPMVec3D& p);
    static double MaxDouble(double a, double b) { return a > b ? a : b; }
    /// The probe's tool diameter and corner radius for TOOLDIAM_RATE_COLCHECK.
    void ProbeTool(double& d, double& r) const;

    // Data, in the order the strategy keeps it.
    std::vector<GroupRecord> m_GroupList;
    bool m_ReducePoints = true;
    std::unique_ptr<InvOffset> m_InvOffset;
    std::unique_ptr<IofMeshModel> m_MeshModel;
    std::unique_ptr<TPMCLPath> m_ResultPath;
    std::unique_ptr<TPMCLPath> m_WorkPath;
    std::unique_ptr<TPMCLPath> m_FineConstPath;
    double m_PickPitch = 0.0;
    double m_ZPickPitch = 0.0;
    double m_EdgeTrimLength = 0.1;
    double m_AreaBoxMin[3] = {-1, -1, -1};
    double m_AreaBoxMax[3] = {1, 1, 1};
    int m_BlockNumberX = 1;
    int m_BlockNumberY = 1;
    int m_NextSegmentID = 0;
    int m_NextGroupID = 0;
    bool m_KeepModel = false;
    std::vector<double> m_ConstHeights;
    double m_FarPoint[2] = {0, 0};
    TPMVec3D m_AreaLow{0, 0, 0};
    TPMVec3D m_AreaHigh{0, 0, 0};
    double m_ScanStart[2] = {0, 0};
    double m_ScanEnd[2] = {0, 0};
    double m_PickWidth = 0.0;
    bool m_PickRemainder = false;
    std::unique_ptr<TPMCLPath> m_ConstPath;
    std::unique_ptr<TPMCLPath> m_ScanPath;
    std::unique_ptr<TPMCLPath> m_CrossScanPathA;
    std::unique_ptr<TPMCLPath> m_CrossScanPathB;
    std::vector<ZSortElmList> m_ZSortLists;
    /// The set-up comes from the contour-line engine: `Execute` skips `CalcModel`.
    bool m_SharedModel = false;
    int m_AreaIndex = 0;
    int m_CutDepthType = 0;
    double m_StartZ = 0.0;
    double m_EndZ = 0.0;
    double m_CutMinX = 0.0, m_CutMinY = 0.0, m_CutMaxX = 0.0, m_CutMaxY = 0.0;

    /// Test hook: the contour tracing fails as the kernel reports a broken trace.
    bool m_ForceTraceFailure = false;
    /// `RemovePath` finds contour crossings through a plan grid of the levels (false: by cutting
    /// every contour, the grid's oracle). The same passes either way.
    bool m_IndexedRemoval = true;

    /// A new empty path with the strategy's path settings.
    std::unique_ptr<TPMCLPath> NewPath() const;

private:
    struct LevelSearch;
    struct LevelMarks;
    bool IsRemovePathWith(const TPMCLPath* contours, std::vector<TPMCLPathElm>& pieces, const LevelSearch* search,
                          LevelMarks* levelMarks) const;
    void CopyFrom(const TAVCLFinishCP& other);
    /// Orients the work path for FIN_CUTTINGWAY.
    void Orient();
    void NumberByPosition(TPMCLPath& path) const;
    /// The contour passes of the area from the contour-line engine, then the scans with them.
    [[nodiscard]] bool CreateConstPasses(bool withScan);
    /// A contour-line engine set up on `linkFile` and the job's model and CL file names; with
    /// `cut` its contours are the passes cut, held on the surface both ways.
    std::unique_ptr<InvCamContourLine> RunContourEngine(const std::string& linkFile, bool cut);
    /// Takes the contours of an engine into `path` through `ProcessingConst`, merged and in
    /// level order. False when the engine made no contour lists.
    bool TakeEngineContours(InvCamContourLine& engine, TPMCLPath& path);
    std::vector<std::unique_ptr<InvCamContourLine>> m_Engines;
};
