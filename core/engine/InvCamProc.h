// The engine's process layer: start-up from the three file names, the per-area protocol
// (conditions and levels, target shape, calculation), the end of the run with the calculation
// log, the result codes and the engine's progress writes. Two strategies drive it: the Z-level
// roughing over all milling areas (`InvCamRunRoughing`) and the contour-line run of one area.
#pragma once

#include "core/engine/contour/ContourRecords.h"
#include "core/engine/contour/InvContourMap.h"
#include "core/engine/contour/InvCutZoneTree.h"
#include "core/engine/contour/IofContCalcCl.h"
#include "core/engine/contour/PocketTypes.h"

#include <list>
#include <memory>
#include <string>
#include <vector>

class InvCamParameter;
class InvOffset;
class IofLogFile;
class IofMeshModel;
class IofHoPolyline;

/// Writes one ratio into the progress block; false when there is none (the run goes on).
bool IofWriteProgressRatio(int ratio);

class InvCamProc : public IofContCalcCl {
public:
    static constexpr unsigned kLinkFileBit = 0x001;
    static constexpr unsigned kTargetShapeBit = 0x010;
    static constexpr unsigned kClFileBit = 0x100;

    enum ResultCode {
        kCalcClFailed = 1,
        kNoClData = 2,
        kClWriteFailed = 14,
        kContourFailed = 21,
        kMeshFailed = 24,
        kMillingAreaFailed = 25,
    };

    InvCamProc();
    ~InvCamProc() override;

    void SetLinkFileName(const std::string& name);
    void SetTargetShapeName(const std::string& name);
    void SetClFileName(const std::string& name);
    /// True only when all three names were given.
    bool CheckFileNames() const { return m_nFileBits == (kLinkFileBit | kTargetShapeBit | kClFileBit); }

    /// Reads "Config.iof", opens the files and the log, creates the inverse-offset object.
    virtual bool Initialize();
    [[nodiscard]] virtual bool OpenFiles();
    [[nodiscard]] virtual bool CreateInvOffset();
    virtual bool SetTargetShape() = 0;
    virtual bool SetCondition() = 0;
    /// Builds the offset mesh block by block. False when the mesh or a block fails.
    [[nodiscard]] virtual bool CreateMeshModel();
    [[nodiscard]] virtual bool CreateContour() { return false; }

    /// "ResultCode =", the end banner; closes the log. Returns the close result.
    int EndCalc(bool ok);
    /// The text of a result code, with its terminating zero, into `buffer`.
    static void GetResultMessage(int code, char* buffer, std::size_t size);
    static const char* GetResultMessage(int code);
    /// The text and a line end while the log is open.
    void WriteLog(const char* text);

    void SetStepProgress(int percent);
    void SetRangeProgress(int start, int end, int value);
    /// The work between two step values `from` and `to` of the engine's 0 to 100 is `done` of
    /// `total` items (levels, blocks, contours): moves the bar that far, where the run reports
    /// progress at all, and only when its value changes.
    void SetWorkProgress(int from, int to, double done, double total);
    /// Runs whose step progress is off report their work within this span of the strategy's
    /// progress window (relative, 0 to 100) instead; nothing when not set.
    void SetRelativeProgressSpan(double low, double high)
    {
        m_relativeLow = low;
        m_relativeHigh = high;
    }

    /// Where "Config.iof" is read from; the running program's folder unless set.
    void SetConfigPath(const std::string& path) { m_configPath = path; }

    std::string m_linkFileName;
    std::string m_targetShapeName;
    std::string m_clFileName;
    // What the log and paging files are named after; the CL file when empty.
    std::string m_derivedFilesName;
    unsigned m_nFileBits = 0;
    std::string m_logFileName;
    std::unique_ptr<IofLogFile> m_pLog;
    std::unique_ptr<InvCamParameter> m_pParam;
    int m_nResultCode = 0;
    InvOffset* m_pInvOffset = nullptr; // owned unless taken over by the caller
    IofMeshModel* m_pMesh = nullptr;   // owned
    std::string m_pagingFileName;
    int m_nCacheSize = 500;
    int m_nZmapType = 1;
    int m_nBlockX = 1;
    int m_nBlockY = 1;
    int m_progressLower = 0;
    int m_progressUpper = 100;
    /// Off for the contour-line run.
    bool m_bStepProgress = true;
    double m_relativeLow = -1;
    double m_relativeHigh = -1;
    int m_lastWorkProgress = -1;

protected:
    /// Hands one value of the engine's window to the progress block.
    virtual void WriteProgress(int ratio) { (void)IofWriteProgressRatio(ratio); }

    LogFile m_procLog; // the calculation log of the run

private:
    std::string m_configPath;
};

class InvCamZLScRoughing : public InvCamProc {
public:
    InvCamZLScRoughing();
    ~InvCamZLScRoughing() override;

    /// The files as a strategy hands them over: its link file, the job's target model (read as
    /// the binary triangle model file) and its CL file; the milling areas come from the link file.
    /// The log and paging files are named after `pathFile` (the strategy's YCL name, when the CL
    /// file is a temporary one beside it), or after the CL file when it is empty.
    void SetStrategyFiles(const std::string& linkFile, const std::string& modelFile, const std::string& clFile,
                          const std::string& pathFile = {});

    int GetMillingAreaCount() const;
    bool SetMillingArea(int area);
    bool PreProc();
    bool MainProc(bool first, bool last);

    bool SetTargetShape() override;
    bool SetCondition() override;
    void CreateAreaBoundary();
    bool GetMillingAreaFromIMS();
    /// Shape kind of the target name: 1 IMS, 2 a ".STL" name, -99 the model file (flag set).
    int TargetShapeKind() const;
    /// Cutting heights from top down to bottom, one pitch apart, bottom last. False for a
    /// pitch of 0 or below that would have to be stepped.
    static bool ComputeZLevels(double top, double bottom, double pitch, std::vector<double>& levels);

    /// The calculation of the current area: sets the result code, true on success.
    virtual bool DoCalc(bool first, bool last);
    /// Closed constant-Z contours of every level into m_levelContours. False when the mesh
    /// cannot be sliced or a level cannot be joined within the retry limit.
    [[nodiscard]] bool CreateContour() override;
    /// Breaks every level contour where it strays into the material further than the surface
    /// tolerance, onto the exact tool-centre contour; with m_touchSurface also where it stands
    /// off the surface that far. False when a query fails.
    bool KeepContoursOffSurface(IofCutMeshModel& cut);
    /// Splits every level contour that crosses itself into simple loops: the largest stays,
    /// and of the others those that bound material or free space of their own (see
    /// keepsSplitLoop); the slivers of a fold go.
    void SplitCrossedContours();
    /// Heights of the horizontal faces of all blocks, highest first, one per 0.001; their
    /// count, -2 a block mesh failed, -3 its faces could not be read.
    int GetHorizontalHeights(std::vector<double>& heights);
    /// The same over the blocks of any mesh of `offset`, building each block that is not built.
    static int GetHorizontalHeights(InvOffset& offset, IofMeshModel* mesh, int blocksX, int blocksY,
                                    std::vector<double>& heights);
    /// Raises each work height within 0.001 of a horizontal face by 0.005, so that no level
    /// slices a flat face exactly.
    static void ShiftOffHorizontalFaces(const std::vector<double>& horizontal, std::vector<double>& work);
    [[nodiscard]] bool CreateMillingArea();
    /// Links the level contours into nesting trees, smooths them, thins each and clips it to
    /// its parent, and smooths again. False when a reduction fails.
    [[nodiscard]] virtual bool CreateContourMap();
    /// Cut zones of every level, top level first, in the cut-zone tree; false when a level's
    /// zones fail.
    [[nodiscard]] bool CreateCutZone();
    [[nodiscard]] bool CreateCLData_Start();
    [[nodiscard]] bool CreateCLData_TraceArea(bool notFirst);
    [[nodiscard]] bool CreateCLData_End(bool last);
    [[nodiscard]] bool CreateCLData_Finish();
    void AbortCalc();
    /// The path of one zone of the tree; throws on a CL write or pipeline failure. Returns 0.
    int CreateCLData_CutZone(InvCutZoneTree& node, bool notFirst);
    /// Whether the zone gets a pocket path of its own (the others are skipped or marked).
    bool CutsPocketPath(const contour::ZonePolygon& outer) const;
    /// The pocket-path parameters of a zone at height z, the tool coming from `base`.
    contour::ZonePathParams ZonePathParamsAt(double z, const IofPoint3d& base) const;
    /// The closed zones the trace will reach that get a pocket path, in the trace's order: their
    /// paths do not depend on where the tool comes from, and are made ahead of the trace.
    std::vector<const InvCutZoneTree*> ClosedZonesInTraceOrder(bool notFirst);
    /// Writes the zone and the path parameters to "CutZoneNNNN.txt" in the diagnostic folder
    /// the environment names (CARVONA_DIAG_DIR); nothing without one or when the file exists.
    void DumpCutZone(const InvCutZoneTree& node, const contour::ZonePathParams& prm);
    void CreateCLData_Approach(double targetZ, bool coolantOn);
    void CreateCLData_Escape(double targetZ);
    void FreeLevelContours();

    static constexpr int kCutZoneFailed = 22;
    static constexpr int kRetryLimit = 10;
    /// Test hook: a level index whose pieces are treated as never joining (-1 none).
    int m_nForceOpenLevel = -1;
    /// Threads that make the closed zones' paths ahead of the trace: 0 for every core the
    /// process may use; with one, they are all made on the calling thread before the trace.
    /// Test hook: below 0 none is made ahead, each is made as the trace reaches its zone.
    int m_nPathThreads = 0;

    std::string m_areaFileName;
    int m_nCurrentArea = 0;
    bool m_bModelFile = false;
    std::vector<double> m_levelHeights;
    std::vector<std::list<IofHoPolyline*>*> m_levelContours;

    // Conditions of the current area.
    std::vector<double> m_zLevels;
    int m_nCoolant = 0;
    double m_clearance = 0;
    double m_zPitch = 0;
    double m_planeFeed = 0;
    double m_xyFeed = 0;
    double m_contFeed = 0;
    int m_nTravelDirection = 0;
    int m_nZCutMode = 0;
    int m_nSlantFlag = 0;
    double m_planePitch = 0;
    double m_slantAngle = 0;
    double m_slantFeed = 0;
    double m_slantLimitLeng = 0.05;
    double m_slantPitchMin = 0.05;
    double m_slantGapMin = 0.05;
    bool m_bAppZ1 = false;
    double m_appZLeng1 = 0, m_appZRate1 = 0;
    bool m_bAppZ2 = false;
    double m_appZLeng2 = 0, m_appZRate2 = 0;
    bool m_bAppXy = false;
    double m_appXyRate = 0, m_appXyDist = 0;
    bool m_bEscZ = false;
    double m_escZLeng = 0, m_escZRate = 0;
    bool m_bEscXy = false;
    double m_escXyRate = 0, m_escXyDist = 0;
    double m_conMaxLeng = 0;
    double m_conFeed = 0;
    double m_slantSafeDist = 0, m_slantSafeDist5 = 0;
    int m_nContOptFlag = 0;
    double m_contOptRate = 0;
    int m_nShortcutCapacity = 5;
    /// How far above a contour's height the exact surface may lie under it (the tool that far
    /// into the stock it leaves), and how far apart the contour is checked.
    double m_surfaceTol = 0.01;
    static constexpr double kSurfaceSpacing = 0.25;
    /// Whether the contours are cut as they stand (a finishing pass, held on the surface both
    /// ways) rather than bounding the stock (held off it only), and how far apart they are
    /// checked.
    bool m_touchSurface = false;
    double m_surfaceSpacing = kSurfaceSpacing;
    /// mm: how far a point may lie off the chord that the reduction of a pass's contours drops
    /// it for: half the tightest bound a path keeps (0.002 mm).
    static constexpr double kReductionTolMm = 0.001;
    double m_reductionTol = kReductionTolMm;
    double m_reductionAngle = 0;
    double m_pathTol = 0.01;
    std::unique_ptr<IofHoPolyline> m_pWorkArea;
    std::unique_ptr<IofHoPolyline> m_pMillingArea;

    // Calculation state of the current area.
    std::unique_ptr<contour::ElemListSet> m_pAreaLoops;
    struct LevelZones {
        int level = 0;
        std::unique_ptr<contour::ZoneRegionSet> regions;
    };
    std::vector<LevelZones> m_zones; // owns the regions the zones point at
    std::unique_ptr<InvCutZoneTree> m_pZoneTree;
    /// A zone's path made ahead of the trace, with its status.
    struct MadePath {
        std::unique_ptr<contour::PathPntListPair> pair;
        int status = 0;
    };
    class PathsAhead;
    /// The closed zones' paths being made beside the trace; set while the trace runs.
    PathsAhead* m_pPathsAhead = nullptr;
    std::unique_ptr<InvContourMap> m_pContourMap;
    /// Zones inserted into the tree.
    int m_nZoneCount = 0;
    IofPoint3d m_curPos;
    bool m_bNothingCut = true;
    int m_nLastLevel = -1;
};

class InvCamContourLine : public InvCamZLScRoughing {
public:
    InvCamContourLine();
    ~InvCamContourLine() override;
    bool DoCalclate(int area);
};

/// The Z-level roughing run as its strategy drives it: every milling area in turn, the
/// failure lines, the end of the log. True on success; the log file is then deleted.
bool InvCamRunRoughing(InvCamZLScRoughing& engine);
