// One machining process of a job: a roughing, finishing or drilling pass with its cutting
// settings, tool, machining regions or holes, the names of its files in the job's work space and
// its cutter-location path.
#pragma once

#include "core/TAVPresentableObject.h"
#include "core/engine/IofPathPrecision.h"
#include "core/sim/SimProcessInfo.h"
#include "math/TPMCLPath.h"
#include "math/TPMHoleInfo.h"
#include "platform/Guid.h"

#include <cstdint>
#include <string>
#include <vector>

class TAVCoreObjectFile;
class TAVFile;
class TAVMolderFlask;
class TAVdbToolInfo;

// SetPathPrecision and GetPathPrecision: the kernel's precision level.

/// Object id 1003, version 1300. Regions and holes are addressed by index; -1 means the current
/// one, any other index outside the list throws std::out_of_range and changes nothing.
///
/// The process owns the files it names: destroying it deletes its YCL, YLK and PRN files. It
/// cannot be copied by value (a copy would share the frame and display lists); duplicate a
/// process with the constructor from a pointer.
class TAVProcess : public TAVPresentableObject, public SimProcessInfo {
public:
    enum TAVPRO_CUTMODE : std::int32_t { CUTMODE_ROUGH = 0, CUTMODE_FINISH = 1, CUTMODE_DRILL = 2 };
    enum TAVPRO_CUTMETHOD : std::int32_t { CUTMETHOD_SCAN = 0, CUTMETHOD_ONEWAY = 1, CUTMETHOD_CONTOUR = 3 };
    enum TAVPRO_CUTTYPE : std::int32_t {};
    enum TAVPRO_STARTPOSITION : std::int32_t {};
    enum TAVPRO_TOOLTYPE : std::int32_t { TOOLTYPE_BALL = 1, TOOLTYPE_TAPER = 3 };
    enum TAVPRO_CUTFACE : std::int32_t {};
    enum TAVPRO_CUTRANGE : std::int32_t { CUTRANGE_WHOLE = 0, CUTRANGE_REGIONS = 1 };
    enum TAVPRO_SCANANGLEMODE : std::int32_t {};
    enum TAVPRO_CUTDEPTH : std::int32_t { CUTDEPTH_BOTTOM = 0, CUTDEPTH_OWN = 1, CUTDEPTH_ZERO = 2 };
    enum TAVCuttingMode : std::int32_t {
        ZLevelRough = 0,
        Scan4AxisFinish = 1,
        Scan4AxisRough = 2,
        Finish = 3,
        Drilling = 4,
        None = 5,
    };

    /// A machining rectangle with its depth rule.
    struct TAVPRO_REGION_INFO {
        double minX = 0.0;
        double minY = 0.0;
        double maxX = 0.0;
        double maxY = 0.0;
        TAVPRO_CUTDEPTH cutDepth = CUTDEPTH_BOTTOM;
        double startHeight = 0.0;
        double endHeight = 0.0;
    };
    /// A drilling position with its depth rule.
    struct TAVPRO_POSITION_INFO {
        double x = 0.0;
        double y = 0.0;
        TAVPRO_CUTDEPTH cutDepth = CUTDEPTH_BOTTOM;
        double startHeight = 0.0;
        double endHeight = 0.0;
    };

    /// Defaults: one all-zero region, no hole (current hole -1), output and margin flags set,
    /// hidden, green (0x00FF00).
    TAVProcess();
    /// The defaults with `color` and a cutting angle of -1.
    explicit TAVProcess(const std::uint32_t& color);
    /// Duplicates `source`: settings, regions, holes, angles, tool; its CL path only when it has
    /// elements. Its file names are fresh names beside the source's ("a_1.ycl"), never the
    /// source's own. The duplicate draws new display lists, is shown, blue, has no frame.
    explicit TAVProcess(const TAVProcess* source);
    TAVProcess(const TAVProcess&) = delete;
    TAVProcess& operator=(const TAVProcess&) = delete;
    /// Deletes the frame and the YCL, YLK and PRN files named by the process (errors ignored).
    ~TAVProcess() override;

    [[nodiscard]] int ObjectID() const override;
    [[nodiscard]] int ObjectVersion() const override;
    [[nodiscard]] bool SaveObjectDataPart(TAVCoreObjectFile& file) override;
    [[nodiscard]] bool LoadObjectDataPart(TAVCoreObjectFile& file) override;

    // Settings.
    [[nodiscard]] TAVPRO_CUTMODE GetCutMode() const { return cutMode; }
    /// Stores the mode and resets the holes: one all-zero hole (current 0) for drilling, none
    /// (current -1) otherwise. Regions are kept.
    void SetCutMode(const TAVPRO_CUTMODE& mode);
    [[nodiscard]] TAVPRO_CUTMETHOD GetCutMethod() const { return cutMethod; }
    void SetCutMethod(const TAVPRO_CUTMETHOD& v) { cutMethod = v; }
    [[nodiscard]] TAVPRO_CUTTYPE GetCutType() const { return cutType; }
    void SetCutType(const TAVPRO_CUTTYPE& v) { cutType = v; }
    [[nodiscard]] TAVPRO_STARTPOSITION GetStartPosition() const { return startPosition; }
    void SetStartPosition(const TAVPRO_STARTPOSITION& v) { startPosition = v; }
    [[nodiscard]] TAVPRO_TOOLTYPE GetToolType() const { return toolType; }
    void SetToolType(const TAVPRO_TOOLTYPE& v) { toolType = v; }
    [[nodiscard]] TAVPRO_CUTFACE GetCutFace() const { return cutFace; }
    void SetCutFace(const TAVPRO_CUTFACE& v) { cutFace = v; }
    [[nodiscard]] TAVPRO_CUTRANGE GetCutRange() const { return cutRange; }
    void SetCutRange(const TAVPRO_CUTRANGE& v) { cutRange = v; }
    [[nodiscard]] TAVPRO_SCANANGLEMODE GetScanAngle() const { return scanAngle; }
    void SetScanAngle(const TAVPRO_SCANANGLEMODE& v) { scanAngle = v; }
    [[nodiscard]] std::int32_t Get4AxisMode() const { return axis4Mode; }
    /// Marks the process as a 4-axis (rotary) process.
    void Set4AxisMode() { axis4Mode = 1; }
    [[nodiscard]] double GetCutFeed() const { return cutFeed; }
    void SetCutFeed(const double& v) { cutFeed = v; }
    [[nodiscard]] double GetAPFeed() const { return apFeed; }
    void SetAPFeed(const double& v) { apFeed = v; }
    [[nodiscard]] std::int32_t GetSpindle() const { return spindle; }
    void SetSpindle(const std::int32_t& v) { spindle = v; }
    [[nodiscard]] bool GetOutPutFlag() const { return outPutFlag; }
    void SetOutPutFlag(const bool& v) { outPutFlag = v; }
    [[nodiscard]] bool GetSlopeFlag() const { return slopeFlag; }
    void SetSlopeFlag(const bool& v) { slopeFlag = v; }
    [[nodiscard]] bool GetMgnFlag() const { return mgnFlag; }
    void SetMgnFlag(const bool& v) { mgnFlag = v; }
    [[nodiscard]] double GetZPitch() const { return zPitch; }
    void SetZPitch(const double& v) { zPitch = v; }
    [[nodiscard]] double GetXYPitch() const { return xyPitch; }
    void SetXYPitch(const double& v) { xyPitch = v; }
    [[nodiscard]] double GetMargin() const { return margin; }
    void SetMargin(const double& v) { margin = v; }
    [[nodiscard]] double GetToolDia() const { return toolDia; }
    void SetToolDia(const double& v) { toolDia = v; }
    [[nodiscard]] double GetCornerR() const { return cornerR; }
    void SetCornerR(const double& v) { cornerR = v; }
    [[nodiscard]] double GetToolTipWidth() const { return toolTipWidth; }
    void SetToolTipWidth(const double& v) { toolTipWidth = v; }
    /// Degrees.
    [[nodiscard]] double GetToolTipAngle() const { return toolTipAngle; }
    void SetToolTipAngle(const double& v) { toolTipAngle = v; }
    [[nodiscard]] double GetToolTipLength() const { return toolTipLength; }
    void SetToolTipLength(const double& v) { toolTipLength = v; }
    /// Degrees: the angle of cut face 4.
    [[nodiscard]] double GetCutAngle() const { return cutAngle; }
    void SetOptAngle(const double& v) { cutAngle = v; }
    [[nodiscard]] std::int32_t GetCurrentRegionIdx() const { return currentRegion; }
    void SetCurrentRegionIdx(std::int32_t index) { currentRegion = index; }
    [[nodiscard]] std::int32_t GetDwellTime() const { return dwellTime; }
    void SetDwellTime(const std::int32_t& v) { dwellTime = v; }
    [[nodiscard]] std::int32_t GetCurrentHoleIndex() const { return currentHole; }
    void SetCurrentHoleIndex(std::int32_t index) { currentHole = index; }
    [[nodiscard]] std::vector<TPMHoleInfo> GetHoleInfo() const { return holeInfo; }
    void SetHoleInfo(const std::vector<TPMHoleInfo>& v) { holeInfo = v; }
    [[nodiscard]] double GetStartX() const { return startX; }
    [[nodiscard]] double GetStartY() const { return startY; }
    void SetStartZ(const double& v) { startZ = v; }
    [[nodiscard]] double GetMgnLeft() const { return mgnLeft; }
    void SetMgnLeft(const double& v) { mgnLeft = v; }
    [[nodiscard]] double GetMgnRight() const { return mgnRight; }
    void SetMgnRight(const double& v) { mgnRight = v; }
    [[nodiscard]] double GetMgnTop() const { return mgnTop; }
    void SetMgnTop(const double& v) { mgnTop = v; }
    [[nodiscard]] double GetMgnBtm() const { return mgnBtm; }
    void SetMgnBtm(const double& v) { mgnBtm = v; }
    [[nodiscard]] double GetSlopeAngle() const { return slopeAngle; }
    void SetSlopeAngle(const double& v) { slopeAngle = v; }
    [[nodiscard]] double GetLeftX() const { return leftX; }
    void SetLeftX(const double& v) { leftX = v; }
    [[nodiscard]] double GetRightX() const { return rightX; }
    void SetRightX(const double& v) { rightX = v; }
    [[nodiscard]] double GetStartAngle() const { return startAngle; }
    void SetStartAngle(const double& v) { startAngle = v; }
    [[nodiscard]] double GetEndAngle() const { return endAngle; }
    void SetEndAngle(const double& v) { endAngle = v; }
    [[nodiscard]] std::string GetYCLFileName() const override { return yclFileName; }
    void SetYCLFileName(const std::string& v) { yclFileName = v; }
    [[nodiscard]] std::string GetYLKFileName() const override { return ylkFileName; }
    void SetYlkFileName(const std::string& v) { ylkFileName = v; }
    [[nodiscard]] std::string GetPrnFileName() const { return prnFileName; }
    void SetPrnFileName(const std::string& v) { prnFileName = v; }
    [[nodiscard]] std::string GetProcessName() const { return processName; }
    void SetProcessName(const std::string& v) { processName = v; }
    [[nodiscard]] std::string GetToolName() const { return toolName; }
    void SetToolName(const std::string& v) { toolName = v; }
    [[nodiscard]] std::string GetToolMaterial() const { return toolMaterial; }
    void SetToolMaterial(const std::string& v) { toolMaterial = v; }
    [[nodiscard]] const platform::Guid& GetToolID() const { return toolID; }
    void SetToolID(const platform::Guid& v) { toolID = v; }
    /// Copies a database tool: id, name, diameter, corner radius, tip width, angle and length,
    /// type. Feeds, pitches and tool material are not touched.
    void SetToolInfo(TAVdbToolInfo& info);

    /// The link file's cutting mode: roughing 0 (2 on the rotary axis), finishing 3 (1 on the
    /// rotary axis), drilling 4, anything else 5.
    [[nodiscard]] TAVCuttingMode GetYlkCuttingMode() const;
    /// Rotation of the cut face in degrees: face 1 180, 2 270, 3 90, 4 the cutting angle, else 0.
    [[nodiscard]] double GetCuttingOptAngle() const;
    [[nodiscard]] bool IsOptAngleCutting() const { return GetCuttingOptAngle() > 0.0; }
    /// `v` to two decimals, halves away from zero (0 gives -0).
    [[nodiscard]] static double GetFloatValue(const double& v);
    [[nodiscard]] bool Posting() const { return false; }

    // Regions.
    [[nodiscard]] std::int32_t GetRegionCount() const { return static_cast<std::int32_t>(regions.size()); }
    [[nodiscard]] double GetMinX(std::int32_t index) const { return region(index).minX; }
    [[nodiscard]] double GetMinY(std::int32_t index) const { return region(index).minY; }
    [[nodiscard]] double GetMaxX(std::int32_t index) const { return region(index).maxX; }
    [[nodiscard]] double GetMaxY(std::int32_t index) const { return region(index).maxY; }
    [[nodiscard]] TAVPRO_CUTDEPTH GetCutDepth(std::int32_t index) const { return region(index).cutDepth; }
    [[nodiscard]] double GetStartHeight(std::int32_t index) const { return region(index).startHeight; }
    [[nodiscard]] double GetEndHeight(std::int32_t index) const { return region(index).endHeight; }
    void SetMinX(const double& v, std::int32_t index) { region(index).minX = v; }
    void SetMinY(const double& v, std::int32_t index) { region(index).minY = v; }
    void SetMaxX(const double& v, std::int32_t index) { region(index).maxX = v; }
    void SetMaxY(const double& v, std::int32_t index) { region(index).maxY = v; }
    void SetCutDepth(const TAVPRO_CUTDEPTH& v, std::int32_t index) { region(index).cutDepth = v; }
    void SetStartHeight(const double& v, std::int32_t index) { region(index).startHeight = v; }
    void SetEndHeight(const double& v, std::int32_t index) { region(index).endHeight = v; }
    [[nodiscard]] double GetCurrentMinX() const { return GetMinX(-1); }
    [[nodiscard]] double GetCurrentMinY() const { return GetMinY(-1); }
    [[nodiscard]] double GetCurrentMaxX() const { return GetMaxX(-1); }
    [[nodiscard]] double GetCurrentMaxY() const { return GetMaxY(-1); }
    [[nodiscard]] TAVPRO_CUTDEPTH GetCurrentCutDepth() const { return GetCutDepth(-1); }
    [[nodiscard]] double GetCurrentStartHeight() const { return GetStartHeight(-1); }
    [[nodiscard]] double GetCurrentEndHeight() const { return GetEndHeight(-1); }
    /// Appends a copy of `info` and makes it current.
    void CreateNewBoxRegion(TAVPRO_REGION_INFO& info);
    /// Removes the current region (which must be valid) and makes region 0 current.
    void DeleteCurrentRegion();
    void DeleteBoxRegion(std::int32_t index);
    /// True when some region's rectangle is within 0.005 of `info`'s on every side.
    [[nodiscard]] bool IsExistSameXYRegion(TAVPRO_REGION_INFO& info) const;
    void SetAllCutDepth(const TAVPRO_CUTDEPTH& mode, const double& start, const double& end);

    // Holes.
    [[nodiscard]] std::int32_t GetHoleCount() const { return static_cast<std::int32_t>(holes.size()); }
    [[nodiscard]] double GetHolePositionX(std::int32_t index) const { return hole(index).x; }
    [[nodiscard]] double GetHolePositionY(std::int32_t index) const { return hole(index).y; }
    [[nodiscard]] TAVPRO_CUTDEPTH GetHoleCutDepth(std::int32_t index) const { return hole(index).cutDepth; }
    [[nodiscard]] double GetHoleStartHeight(std::int32_t index) const { return hole(index).startHeight; }
    [[nodiscard]] double GetHoleEndHeight(std::int32_t index) const { return hole(index).endHeight; }
    void SetHolePositionX(const double& v, std::int32_t index) { hole(index).x = v; }
    void SetHolePositionY(const double& v, std::int32_t index) { hole(index).y = v; }
    void SetHoleCutDepth(const TAVPRO_CUTDEPTH& v, std::int32_t index) { hole(index).cutDepth = v; }
    void SetHoleStartHeight(const double& v, std::int32_t index) { hole(index).startHeight = v; }
    void SetHoleEndHeight(const double& v, std::int32_t index) { hole(index).endHeight = v; }
    void CreateNewHole(TAVPRO_POSITION_INFO& info);
    /// Removes the current hole (which must be valid) and makes hole 0 current.
    void DeleteCurrentHole();
    void DeleteHole(std::int32_t index);
    [[nodiscard]] bool IsExistSameXYHole(TAVPRO_POSITION_INFO& info) const;
    void SetAllHoleCutDepth(const TAVPRO_CUTDEPTH& mode, const double& start, const double& end);

    /// The lowest end height of the regions (modes 0, 1; only region 0 for a whole-area
    /// process) or holes (mode 2); 0 for other modes. Throws std::out_of_range with none.
    [[nodiscard]] double GetLastEndHeight() const;
    /// Rebuilds the hole information from the holes: start and end from each hole's depth mode
    /// (0: top and `bottom0`, 1: its own heights, 2: top and `bottom2`), tool diameter, depth.
    void ConvertToHoleInfo(double top, double bottom0, double bottom2);

    // CL path.
    /// The path when it has elements, else null.
    [[nodiscard]] TPMCLPath* GetCLPath() override;
    /// Output flag set and no path yet.
    [[nodiscard]] bool IsCreatePath() const { return outPutFlag && clPath.IsEmpty(); }
    /// Reads the YCL file into the path; false when it cannot be read.
    [[nodiscard]] bool ReadCLPath();
    /// Empties the path and the contents of its display list.
    void ClearCLPath();
    /// 0 for an empty path; else the machining time with `feedFactor` as the path's fast feed.
    double CalcCuttingTime(const float& feedFactor);
    /// True after loading a process that had a path, until `ReadCLCondition`.
    [[nodiscard]] bool IsWriteCLPath() const { return writeCLPath; }
    void ReadCLCondition() { writeCLPath = false; }
    /// Compiles the path into the main display list; with `twoDecimals` 1 the vertices are
    /// rounded to two decimals. False, compiling nothing, for an empty path.
    [[nodiscard]] bool CreateCLAISObject(std::int32_t twoDecimals);

    /// The frame drawn around the stock for this process; null until one is given or built.
    [[nodiscard]] TAVMolderFlask* GetMolderFlask() const { return molderFlask; }
    /// Takes ownership of `frame`; a different frame held before is deleted.
    void SetMolderFlask(TAVMolderFlask* frame);
    /// Builds the frame from the job and this process, creating it first when there is none.
    /// Nothing for a null job. Needs a current OpenGL context for the frame's display list.
    void UpdateMolderFlask(TAVFile* document);
    /// Rebuilds the frame from this process alone; nothing without a frame.
    void UpdateMolderFlask();
    /// Turns the job's target model, its shown support and its stock to this process's cut
    /// face. Nothing for a null job. Needs a current OpenGL context.
    void UpdateModel(TAVFile* document);

private:
    TAVPRO_REGION_INFO& region(std::int32_t index);
    const TAVPRO_REGION_INFO& region(std::int32_t index) const;
    TAVPRO_POSITION_INFO& hole(std::int32_t index);
    const TAVPRO_POSITION_INFO& hole(std::int32_t index) const;
    void copySettings(const TAVProcess& source);

    TAVPRO_CUTMODE cutMode = CUTMODE_ROUGH;
    TAVPRO_CUTMETHOD cutMethod = TAVPRO_CUTMETHOD(2);
    TAVPRO_CUTTYPE cutType = TAVPRO_CUTTYPE(4);
    TAVPRO_STARTPOSITION startPosition = TAVPRO_STARTPOSITION(0);
    TAVPRO_TOOLTYPE toolType = TOOLTYPE_BALL;
    TAVPRO_CUTFACE cutFace = TAVPRO_CUTFACE(0);
    TAVPRO_CUTRANGE cutRange = CUTRANGE_WHOLE;
    TAVPRO_SCANANGLEMODE scanAngle = TAVPRO_SCANANGLEMODE(2);
    std::int32_t axis4Mode = 0;
    double cutFeed = 0.0;
    double apFeed = 0.0;
    std::int32_t spindle = 0;
    bool outPutFlag = true;
    bool slopeFlag = false;
    bool mgnFlag = true;
    double zPitch = 0.0;
    double xyPitch = 0.0;
    double margin = 0.0;
    double toolDia = 0.0;
    double cornerR = 0.0;
    double toolTipWidth = 0.0;
    double toolTipAngle = 0.0;
    double toolTipLength = 0.0;
    double cutAngle = 0.0;
    std::vector<TAVPRO_REGION_INFO> regions{TAVPRO_REGION_INFO{}};
    std::int32_t currentRegion = 0;
    std::int32_t dwellTime = 0;
    std::vector<TAVPRO_POSITION_INFO> holes;
    std::int32_t currentHole = -1;
    std::vector<TPMHoleInfo> holeInfo;
    double startX = 0.0;
    double startY = 0.0;
    double startZ = 0.0;
    double mgnLeft = 0.0;
    double mgnRight = 0.0;
    double mgnTop = 0.0;
    double mgnBtm = 0.0;
    double slopeAngle = 0.0;
    double leftX = 0.0;
    double rightX = 0.0;
    double startAngle = 0.0;
    double endAngle = 0.0;
    std::string yclFileName;
    std::string ylkFileName;
    std::string prnFileName;
    std::string processName;
    std::string toolName;
    std::string toolMaterial;
    platform::Guid toolID;
    TPMCLPath clPath;
    bool writeCLPath = false;
    TAVMolderFlask* molderFlask = nullptr;
};
