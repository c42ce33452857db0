// Rotary-axis scan finishing: the model is turned about X and scanned along X at a series of
// angles (X scan) or around the axis at a series of X positions (Y scan); the passes become one
// CL path of 4-axis points (X, H, A), written as the process's YCL file.
#pragma once

#include "core/engine/IofContactPoint.h"
#include "core/linkfile/TAVCalc4AxisScanCPInfo.h"
#include "core/strategy/RotaryMoveRefine.h"
#include "math/TPMCLPath.h"
#include "math/TPMMinMax.h"
#include "math/TPMPntsLine.h"
#include "math/TPMPntsLineGroup.h"
#include "math/TPMTool.h"
#include "math/TPMTrsf.h"

#include <functional>
#include <map>
#include <memory>
#include <vector>

class IofTargetShape;
class RotaryStripIndex;
class TAVTriModel;
class TPMTriangle;

class TAVCL4AxisScanCP : public TAVCalc4AxisScanCPInfo {
public:
    /// The record on the link file `ylkFileName`; no working objects yet.
    explicit TAVCL4AxisScanCP(const char* ylkFileName);
    /// Copies the record, the numbers, the tools, the profiles and the computed path; the copy
    /// makes its own model and kernel objects when it runs.
    TAVCL4AxisScanCP(const TAVCL4AxisScanCP& other);
    TAVCL4AxisScanCP& operator=(const TAVCL4AxisScanCP& other);
    ~TAVCL4AxisScanCP() override;

    /// Reads the link file, computes the path and writes it as the YCL file (an empty path when
    /// nothing was cut), reporting progress 0, 5 .. 95 and 99. False when the link file cannot
    /// be read, the parameters are refused (a plane pitch or Z pitch not above 0, equal heights,
    /// an X range under 0.001 for the X scan, equal angles for the Y scan, a tolerance under
    /// 1e-12, a model that lies on the axis), the model cannot be read, the tool is refused by
    /// the contact kernel, or the YCL file cannot be written.
    virtual bool Execute();
    /// Only the path calculation, on a record that `Setting` has prepared.
    bool CalcScanPath();
    /// Releases the path, the model and the kernel objects.
    void Clear();

    /// The computed path, or null.
    [[nodiscard]] const TPMCLPath* GetCLPath() const { return m_pCLPath.get(); }

    /// Threads that project the scan's angles (0: one per core). The path is the same for any
    /// count.
    void SetThreadCount(int threads) { m_threads = threads; }
    /// False: every angle turns every triangle of the model (the plain form, kept as the oracle
    /// of the sorted candidates).
    void SetUseStripIndex(bool use) { m_useStripIndex = use; }
    /// False: every exact height of the moves around the axis turns the model's strip again,
    /// however often its X and angle were asked for (the plain form, kept as the oracle of the
    /// heights kept per strip).
    void SetReuseTurnedHeights(bool reuse) { m_reuseTurnedHeights = reuse; }

    // Geometry of the scans, public for the tests of the strategies.
    /// (X, H sin A, H cos A).
    static TPMVec3D Conv4AxisPos(const TPMVec3D& p);
    /// (x, z, angle) of a turned Cartesian point.
    static TPMVec3D Set4AxisPos(const TPMVec3D& p, const double& angle);
    static void Conv4AxisInfo(const TPMVec3D& p, double& radius, double& x, TPMVec3D& dir);
    static void RotateTriangle(const TPMTrsf& trsf, TPMTriangle& triangle);
    /// The smallest and largest distance of a vertex of `model` from the X axis; 9.999e9 and 0
    /// for a model without triangles.
    static void GetModelR(const TAVTriModel& model, double& rMin, double& rMax);
    /// Keeps the pieces of a Cartesian line above `low`; a part below becomes the straight run
    /// between its crossings; nothing above gives the straight line at `low` between the ends.
    static void TrimLowerZElm(const double& low, const TPMPntsLine& in, TPMPntsLine& out);
    static void TrimLowerZElm(const double& low, TPMPntsLine& line);
    /// Lifts the parts above `upper` to the escape height, then drops the lifted ends.
    static void TrimUpperZ(double upper, double escape, TPMPntsLine& line);
    static void TrimUpperZXZA(double upper, double escape, TPMPntsLine& line);
    static void DeleteUpperZBothEnd(double height, TPMPntsLine& line, bool useH);
    static void OptimizeRapidTraverse(double height, TPMPntsLine& line);
    static bool CheckCrossPointByZPlane(const double& height, const TPMVec3D& p0, const TPMVec3D& p1, double tol);
    static bool CheckCrossPointByZPlane(double height, double h0, double h1, double tol);
    static TPMVec3D GetCrossPointByZPlane(const double& height, const TPMVec3D& p0, const TPMVec3D& p1);
    /// Where the chord between two 4-axis points of one X meets the circle of radius `radius`.
    static bool GetCrossPointAtoB(double radius, const TPMVec3D& p0, const TPMVec3D& p1, TPMVec3D& out);
    static bool CheckAngle(const TPMVec3D& p0, const TPMVec3D& p1, const TPMVec3D& p2, const double& limit);
    static bool CheckPrjAngle(const TPMVec3D& p0, const TPMVec3D& p1, const TPMVec3D& p2, const double& limit);
    static bool GetConstXCalcPoint(const double& x, const TPMPntsLineGroup& group, TPMVec3D& out, double unused = 0.0);
    static bool GetXPosition(double x, const TPMPntsLineGroup& group, int& lineIndex, double& fraction);
    static bool GetYPosition(double angle, const TPMPntsLine& line, double& index);

protected:
    /// The kernel objects of one projecting thread: the turned strip of the model and the
    /// contact heights on it.
    struct ScanContext {
        std::unique_ptr<IofTargetShape> shape;
        std::unique_ptr<IofContactPoint> contact;
        bool hasTriangles = false;
        std::vector<double> records;
        std::vector<std::int32_t> candidates;
        std::vector<std::int32_t> ids;
        /// The element that gave the last height, which starts the next query.
        IofContactPoint::QueryHint hint;
        ScanContext();
        ScanContext(ScanContext&&) noexcept;
        ScanContext& operator=(ScanContext&&) noexcept;
        ~ScanContext();
    };
    /// One angle's work: fills `line` from the context set up for the angle. False on a kernel
    /// failure.
    using AngleProjection = std::function<bool(ScanContext&, double angle, TPMPntsLine& line)>;
    /// Receives the angles' lines in angle order. False stops the scan.
    using AngleResult = std::function<bool(int index, double angle, TPMPntsLine& line)>;

    virtual bool Setting();
    virtual bool CalcPath();
    virtual bool CalcPathDirX();
    virtual bool CalcPathDirY();

    bool CheckParam();
    bool SettingMdlInfo();
    bool InitalizeCLPath();
    bool CalcCuttingConnectForXScan(const bool& onStartHeight);
    bool CalcPathScanYGroup(TPMPntsLineGroup& lines, double clearance);
    /// The common set-up of `Setting` (all but the final raise of the start height).
    bool SettingCommon();

    // Geometry (members).
    void GetModelR(double& rMin, double& rMax);
    bool GetRangeModel(const TPMMinMax& range, TAVTriModel& out);
    bool SettingModel(const TPMBox3D& box, const TPMTrsf& trsf, const TAVTriModel* model);
    void CalcProjctionDirXLine(const TPMPntsLine& line, double pitch, TPMPntsLineGroup& group, bool& reduce,
                               bool trimUpper);
    bool CalcProjctionPos(const TPMVec3D& position, TPMVec3D& out);
    void GetAxisZProjectPoint(const TPMVec3D& position, TPMVec3D& out);

    // The same on a context; false on a kernel failure.
    bool SettingModelOn(ScanContext& ctx, const TPMBox3D& box, const TPMTrsf& trsf, const TAVTriModel* model) const;
    /// The projection of a sampling line. The rough form refines at 1/10 of the pitch and only
    /// across height jumps, without the turn test and without the upper trimming. With `refine`
    /// the finished line gets exact points where a move between two of its points would go
    /// under the exact heights (`RefineAlongX`).
    bool ProjectLineOn(ScanContext& ctx, const TPMPntsLine& line, double pitch, TPMPntsLine& out, bool reduce,
                       bool trimUpper, bool rough = false, bool refine = false) const;
    /// Splits a Cartesian line at its crossings of the height `h` (as `TrimLowerZElm` does):
    /// each crossing point ends one piece and starts the next.
    static void SplitAtHeight(double h, const TPMPntsLine& in, TPMPntsLineGroup& pieces);
    /// The height of the first point of `piece` further than the crossing tolerance from `h`
    /// lies above `h` (`above`) or below it.
    static bool PieceSide(const TPMPntsLine& piece, double h, bool above);
    bool ProjectPosOn(ScanContext& ctx, const TPMVec3D& position, TPMVec3D& out) const;
    /// Tool-tip height over (x, y) of the turned strip; a position without contact lies on
    /// CAM_END_HEIGHT. False on a kernel error.
    bool ProjectPoint(ScanContext& ctx, double x, double y, double& z) const;
    /// Sets the query region of the context's contact object; false on a kernel error.
    bool SetQueryBox(ScanContext& ctx, const double box[6]) const;
    /// Runs `project` for every angle, several angles at once, after turning the model (or
    /// `model`) by each angle into the scan box, and hands the lines to `take` in angle order.
    bool ForEachAngle(const TPMBox3D& box, const TAVTriModel* model, const std::vector<double>& angles,
                      const AngleProjection& project, const AngleResult& take);
    /// Puts exact points into a projected line (Cartesian, in the model of the context's turn)
    /// wherever the straight move between two of its points goes under the exact heights,
    /// raised to CAM_END_HEIGHT, by more than the refinement tolerance. Moves from or to a
    /// point above `upper` (lifted to the escape height) are left as they are. False on a
    /// kernel error.
    bool RefineAlongX(ScanContext& ctx, TPMPntsLine& line, double upper) const;
    /// Puts exact points into a projected line (as `RefineAlongX`) where a straight move between
    /// two of its points crosses one of `levels` at a place where the exact height, raised to
    /// CAM_END_HEIGHT, stands above that level by more than the refinement tolerance: a level
    /// cut from the line then starts and ends where the surface meets the level, not on a chord
    /// across a cliff's edge. A point that lies on a level (where the line was cut onto the end
    /// height) under the surface goes up onto it, and the place along the level where the
    /// surface comes down to it goes in. False on a kernel error.
    bool RefineLevelCrossings(ScanContext& ctx, TPMPntsLine& line, const std::vector<double>& levels) const;
    /// An exact tool-tip height at an X and an angle (not raised to any floor), found on the
    /// model turned by that angle.
    struct KnownHeight {
        double x = 0.0;
        double angleRad = 0.0;
        double z = 0.0;
    };
    /// The same for 4-axis lines of one X each, whose moves turn A and change H together:
    /// `floors[i]` is the height under which line i never goes; `margin` widens the strip of
    /// the model that is turned for an exact height. With `raisePoints` a point of a line
    /// under its exact height (raised to the floor) by more than the tolerance is first raised
    /// onto it: the points of roughing passes around the axis are read off level cuts of
    /// passes along it, between their points. `known` are heights found already, at the X of
    /// a line: they are taken as they are instead of turning the strip for them (unless the
    /// heights are not kept, `SetReuseTurnedHeights(false)`). False on a kernel error.
    bool RefineAroundAxis(const std::vector<TPMPntsLine*>& lines, const std::vector<double>& floors, double margin,
                          bool raisePoints = false, const std::vector<KnownHeight>& known = {});
    /// The limits of the refinement for the tool of the scan.
    [[nodiscard]] rotaryrefine::Limits RefineLimits() const;
    /// Runs `work` for 0 .. count - 1 on the contexts of the threads; false when any is false.
    bool RunOnContexts(int count, const std::function<bool(ScanContext&, int)>& work);
    /// `SettingModelOn` with the candidate index given (null: every triangle is turned).
    bool SettingModelWith(ScanContext& ctx, const TPMBox3D& box, const TPMTrsf& trsf, const TAVTriModel& model,
                          const RotaryStripIndex* index) const;
    /// Prepares the candidate index of `model` for `box` at the current height floor.
    void PrepareStripIndex(const TPMBox3D& box, const TAVTriModel* model);
    [[nodiscard]] double HeightFloor() const;
    /// The sampling pitch along a pass: the stock tool's diameter (or the taper's two thirds)
    /// over 20, limited to [lo, hi].
    [[nodiscard]] double SamplingPitch(double lo, double hi) const;
    [[nodiscard]] TPMPntsLine SamplingLine(double pitch) const;
    /// The angles a0, a0 + step, ... below a1 + 0.00001 (at most one in single-angle mode).
    [[nodiscard]] std::vector<double> ScanAngles(double a0, double a1, double step, bool single) const;

    // Pass output and links.
    bool SafetyConect();
    void CopyCuttingElement(TPMCLPath* path, const TPMPntsLine* pass, double clearance);
    void SetG00NextElmForXScan(int& index, double& angle, double& clearance, TPMPntsLineGroup& passes);
    bool SetG01NextElmForXScan(int& index, double& angle, double& clearance, TPMPntsLineGroup& passes);
    bool SetG01NextElmForXScan(const TPMPntsLine* pass, double clearance);
    void SetG00NextElmForYScan(const TPMPntsLine* pass, double& clearance, int& segmentId);
    bool SetG01NextElmForYScan(const TPMPntsLine* pass, double clearance);
    bool GetConnectLineForXScan(double& fromAngle, double& toAngle, double& x, TPMPntsLine& link);
    bool GetConnectLineForYScan(double& fromX, double& toX, double& angle, TPMPntsLine& link);
    bool ConenctFinelEscape(double& clearance);

    /// A polyline element of `points` with a CL code, feed and spindle speed.
    static TPMCLPathElm MakeElm(const TPMPntsLine& points, int code, float feed, int spindle);
    [[nodiscard]] float MainFeed() const;
    /// The plunge from (X, clearance, A) to `first` (two elements when the approach height
    /// lies below the clearance).
    void AddPlunge(std::vector<TPMCLPathElm>& out, const TPMVec3D& first, double clearance) const;

    /// How far a move between two points of a pass may go under the exact heights before an
    /// exact point is put in between.
    static constexpr double kRefineTolMm = 0.002;

    double m_RureziionTol = 0.001;
    double m_ApproachDist = 0.0;
    double m_HalfPlungeFeed = 0.0;
    TPMTool m_StockTool;
    TPMTool m_BaseTool;
    double m_ChordTol = 0.0001;
    double m_ModelRMin = 0.0;
    double m_ModelRMax = 0.0;
    std::unique_ptr<TPMCLPath> m_pCLPath;
    std::unique_ptr<TAVTriModel> m_pTargetModel;
    /// The working target shape and contact object (`TargetShape`, `ContactPoint`).
    ScanContext m_context;
    std::map<double, TPMPntsLineGroup> m_ConnectProfiles;

    /// Set when a projection met a kernel error; the scan then fails.
    bool m_kernelFailed = false;

private:
    int m_threads = 0;
    bool m_useStripIndex = true;
    bool m_reuseTurnedHeights = true;
    std::vector<ScanContext> m_workers;
    std::vector<std::unique_ptr<RotaryStripIndex>> m_stripIndexes;
};
