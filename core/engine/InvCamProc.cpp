/*
 * Runs a roughing calculation from the link file and target shape to the CL file, one milling area
 * after another. InvCamRunRoughing calls Initialize once, which opens the log and CL file, loads
 * the parameter table and creates the InvOffset object that borrows both files. For each area,
 * PreProc turns the table into Z levels, tool, feeds and boundaries and loads the shape, then
 * MainProc calculates. Failures travel as false plus m_nResultCode, which decides between skipping
 * an area and stopping. EndCalc closes the log last. InvCamContourLine shares the setup but ends
 * in a mesh and its contour.
 */
#include "core/engine/InvCamProc.h"

#include "core/TAVCAMCommon.h"
#include "core/engine/ImsFileIO.h"
#include "core/engine/InvCamParameter.h"
#include "core/engine/InvLinkFile.h"
#include "core/engine/InvOffset.h"
#include "core/engine/IofConfigFile.h"
#include "core/engine/IofHoPolyline.h"
#include "core/engine/IofLogFile.h"
#include "core/engine/IofMeshModel.h"
#include "core/engine/IofTargetShape.h"
#include "core/engine/IofTolerances.h"
#include "core/engine/contour/ContourState.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>

namespace {

constexpr double kPi = 3.141592653589793;
/// Degrees: a taper angle under this is a straight tool (a cone's side under it would stand
/// within 1e-5 mm per mm of upright, under what any bound sees).
constexpr double kLeastTaperDeg = 0.001;
/// mm: the finest path tolerance a job can ask for; a smaller one is taken as this. Under it
/// the refinement would chase the rounding of the exact heights.
constexpr double kFinestPathTolMm = 1e-6;

std::string withExtension(const std::string& path, const char* extension)
{
    // Only the last extension is exchanged: "out/part.nc" gives "out/part.log", and a name without
    // an extension gets one appended.
    return std::filesystem::path(path).replace_extension(extension).string();
}

// A closed rectangle (x0, y0) (x0, y1) (x1, y1) (x1, y0) (x0, y0).
std::unique_ptr<IofHoPolyline> rectangle(double x0, double y0, double x1, double y1)
{
    auto poly = std::make_unique<IofHoPolyline>(0.0, 5);
    poly->AddPoint({x0, y0}, true, ioftol::kPolylinePointMm);
    poly->AddPoint({x0, y1}, true, ioftol::kPolylinePointMm);
    poly->AddPoint({x1, y1}, true, ioftol::kPolylinePointMm);
    poly->AddPoint({x1, y0}, true, ioftol::kPolylinePointMm);
    // The fifth point repeats the first and closes the outline.
    poly->AddPoint({x0, y0}, false, ioftol::kPolylinePointMm);
    poly->UpdateBox();
    return poly;
}

} // namespace

bool IofWriteProgressRatio(int ratio)
{
    // Through the progress channel's bounded wait: a holder that died frees its unit, and one
    // that hangs costs this write, not the calculation.
    return TAVCAMCommon::WriteProgressRatio(ratio);
}

// ---------------------------------------------------------------------------------------------

InvCamProc::InvCamProc() = default;

// m_pMesh and m_pInvOffset are owned raw pointers; the mesh is deleted before the object that
// created it.
InvCamProc::~InvCamProc()
{
    delete m_pMesh;
    delete m_pInvOffset;
}

void InvCamProc::SetLinkFileName(const std::string& name)
{
    m_linkFileName = name;
    // The bit records that a name was given, even an empty one; the two setters below do the same
    // with their own bits.
    m_nFileBits |= kLinkFileBit;
}

void InvCamProc::SetTargetShapeName(const std::string& name)
{
    m_targetShapeName = name;
    m_nFileBits |= kTargetShapeBit;
}

void InvCamProc::SetClFileName(const std::string& name)
{
    m_clFileName = name;
    m_nFileBits |= kClFileBit;
}

// The order matters: the configuration supplies m_nZmapType for CreateInvOffset, and OpenFiles
// creates the log and CL file whose pointers are handed on there. The result is true even when the
// link file could not be read; m_pParam is then null, the area count is 0 and SetCondition refuses
// to run.
bool InvCamProc::Initialize()
{
    {
        const IofConfigFile config =
            m_configPath.empty() ? IofConfigFile("Config.iof") : IofConfigFile::FromPath(m_configPath);
        // Values outside the range are pulled to its ends: 50 becomes 100 and 5000 becomes 2000. A
        // missing entry leaves the member to GetInt alone, with no clamping.
        if (config.GetInt("cache_size", m_nCacheSize))
            m_nCacheSize = std::clamp(m_nCacheSize, 100, 2000);
        if (config.GetInt("Zmap_type", m_nZmapType) && m_nZmapType != 0 && m_nZmapType != 1)
            m_nZmapType = 1;
    }
    OpenFiles();
    // The calculation runs without its log when the log cannot be opened: the run's lines
    // then go nowhere, and what needs the log asks IsOpen.
    const bool logged = m_pLog->Open();
    m_procLog.Attach(m_pLog.get());
    if (logged) {
        m_pLog->Start("Tierpath.exe", nullptr, 1);
        m_pLog->StartLap();
    }
    m_procLog << "### InvCamProc::Initialize() Start \n";
    CreateInvOffset();
    m_procLog << "### InvCamProc::Initialize() End \n";
    return true;
}

bool InvCamProc::OpenFiles()
{
    // The log and paging file take their names from this stem, the CL file's name unless
    // m_derivedFilesName is set. A log name set beforehand is kept.
    const std::string& stem = m_derivedFilesName.empty() ? m_clFileName : m_derivedFilesName;
    if (m_logFileName.empty())
        m_logFileName = withExtension(stem, ".log");
    m_pLog = std::make_unique<IofLogFile>(m_logFileName.c_str());
    SetClFile(new IofClFile(m_clFileName.c_str()));
    auto* link = new InvLinkFile(m_linkFileName.c_str());
    SetLinkFile(link);
    m_targetShape = m_targetShapeName;
    SetCalcParam();
    // m_pParam takes ownership of the table, or becomes null when the link file did not open.
    m_pParam.reset(link->ReadCamParameter());
    m_pagingFileName = withExtension(stem, ".pgf");
    return true;
}

// Needs OpenFiles to have run. The new object holds plain pointers to the log and the CL file;
// EndCalc has to clear the log pointers before m_pLog is destroyed, or they would dangle.
bool InvCamProc::CreateInvOffset()
{
    delete m_pInvOffset;
    m_pInvOffset = new InvOffset(m_nZmapType);
    m_pInvOffset->m_log.Attach(m_pLog.get());
    m_pInvOffset->m_pInfoLog = m_pLog.get();
    m_pInvOffset->m_pClFile = GetClFile();
    return true;
}

// Replaces an earlier mesh, then fills it block by block. CreateIofMesh sets m_nBlockX and
// m_nBlockY through the pointers, so the loops must follow it. If a block fails, the partly filled
// mesh stays in m_pMesh until the next call or the destructor deletes it.
bool InvCamProc::CreateMeshModel()
{
    delete m_pMesh;
    m_pMesh = nullptr;
    if (!m_pInvOffset)
        return false;
    m_pMesh = m_pInvOffset->CreateIofMesh(&m_nBlockX, &m_nBlockY, m_pagingFileName.c_str(), m_nCacheSize, true);
    if (!m_pMesh)
        return false;
    for (int y = 0; y < m_nBlockY; ++y)
        for (int x = 0; x < m_nBlockX; ++x)
            if (m_pInvOffset->SetBlockMesh(x, y, m_pMesh, 1, 0) != 0)
                return false;
    return true;
}

// The return value tells whether the log was open and flushed without error, not whether the
// calculation succeeded; `ok` is only written into the log. Without a log it returns 0.
int InvCamProc::EndCalc(bool ok)
{
    m_procLog << "ResultCode =" << (ok ? 1 : 0) << "\n";
    if (!m_pLog)
        return 0;
    m_pLog->End("TierPath.exe", ok ? 1 : 0);
    // The flush result has to be taken here, since the stream goes away with m_pLog.reset() below.
    const bool closed = m_pLog->IsOpen() && static_cast<bool>(m_pLog->Stream().flush());
    // Nothing writes into the log once it is closed.
    m_procLog.Attach(nullptr);
    if (m_pInvOffset) {
        m_pInvOffset->m_log.Attach(nullptr);
        m_pInvOffset->m_pInfoLog = nullptr;
    }
    m_pLog.reset();
    return closed ? 1 : 0;
}

// Returns a string literal, so the caller must not free it. Codes without a case get the default
// text.
const char* InvCamProc::GetResultMessage(int code)
{
    switch (code) {
    case kCalcClFailed:
        return "Warning!! Failed to Create CL Data!!\n";
    case kNoClData:
        return "Warning!! No CL Data!!\n";
    case kClWriteFailed:
        return "Error!! Failed to Write CL File!!\n";
    case kContourFailed:
        return "Error!! Failed to Create Contour!!\n";
    case kMeshFailed:
        return "Error!! Failed to Create Mesh Model!!\n";
    case kMillingAreaFailed:
        return "Error!! Failed to Create Milling Area!!\n";
    default:
        return "Another Error!!\n";
    }
}

void InvCamProc::GetResultMessage(int code, char* buffer, std::size_t size)
{
    if (!buffer || size == 0)
        return;
    const char* text = GetResultMessage(code);
    // One byte is kept for the terminator, so a long text is cut but still ends in zero: with size
    // 10, "Another Error!!" becomes "Another E".
    const std::size_t n = std::min(std::strlen(text), size - 1);
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
}

void InvCamProc::WriteLog(const char* text)
{
    // A null text is logged as an empty line.
    if (m_procLog.IsOpen())
        m_procLog << (text ? text : "") << "\n";
}

void InvCamProc::SetStepProgress(int percent)
{
    // Maps 0 to 100 percent onto m_progressLower..m_progressUpper: with limits 20 and 60, 50
    // percent writes 40.
    if (m_bStepProgress)
        WriteProgress(m_progressLower + static_cast<int>(percent / 100.0 * (m_progressUpper - m_progressLower)));
}

void InvCamProc::SetRangeProgress(int start, int end, int value)
{
    // Equal ends would divide by zero below. Otherwise `value` is scaled by its place between
    // them: limits 20 and 60, start 10, end 30 and value 15 give 20 + 40 / 20 * 5 = 30. A value
    // outside start..end is not clamped.
    if (!m_bStepProgress || end == start)
        return;
    WriteProgress(m_progressLower + static_cast<int>(static_cast<double>(m_progressUpper - m_progressLower) /
                                                     (end - start) * (value - start)));
}

// Reports done/total as a share of the span from..to by one of two routes: the step window when
// m_bStepProgress is set, else the relative window of the progress channel. Both compare with
// m_lastWorkProgress, so calls that do not move the whole number write nothing.
void InvCamProc::SetWorkProgress(int from, int to, double done, double total)
{
    // Written as a negated test so that NaN is turned away together with zero and negative totals.
    if (!(total > 0))
        return;
    // One of four parts done, with from 20 and to 60, gives 30 percent.
    const double percent = from + (to - from) * std::clamp(done / total, 0.0, 1.0);
    if (m_bStepProgress) {
        const int value = m_progressLower + static_cast<int>(percent / 100.0 * (m_progressUpper - m_progressLower));
        if (value != m_lastWorkProgress)
            WriteProgress(value);
        m_lastWorkProgress = value;
        return;
    }
    // A negative m_relativeLow switches this route off.
    if (m_relativeLow < 0)
        return;
    // Whole points of the strategy's window: finer writes would only load the channel.
    const double relative = m_relativeLow + (m_relativeHigh - m_relativeLow) * percent / 100.0;
    const int window = TAVCAMCommon::GetProgressMax() - TAVCAMCommon::GetProgressMin();
    // This value only detects a change; what is sent is `relative`. With m_relativeLow 40,
    // m_relativeHigh 60 and 50 percent, relative is 50, which in a channel window of 10..50 is 30.
    const int value = TAVCAMCommon::GetProgressMin() + static_cast<int>(relative / 100.0 * window);
    if (value != m_lastWorkProgress)
        (void)TAVCAMCommon::WriteProgressRatioRelative(relative);
    m_lastWorkProgress = value;
}

// ---------------------------------------------------------------------------------------------

InvCamZLScRoughing::InvCamZLScRoughing() = default;

InvCamZLScRoughing::~InvCamZLScRoughing()
{
    FreeLevelContours();
}

// Prepares a run whose boundaries come from the parameter table: the cleared area file name makes
// GetMillingAreaFromIMS return false. pathFile names the log and paging file, and m_bModelFile
// changes the kind that TargetShapeKind returns. Call it before Initialize, which uses these
// names.
void InvCamZLScRoughing::SetStrategyFiles(const std::string& linkFile, const std::string& modelFile,
                                          const std::string& clFile, const std::string& pathFile)
{
    SetLinkFileName(linkFile);
    SetTargetShapeName(modelFile);
    SetClFileName(clFile);
    m_derivedFilesName = pathFile;
    m_areaFileName.clear();
    m_bModelFile = true;
}

int InvCamZLScRoughing::GetMillingAreaCount() const
{
    int count = 0;
    if (m_pParam)
        m_pParam->GetInt("CAM_AREA_COUNT", count);
    return count;
}

bool InvCamZLScRoughing::SetMillingArea(int area)
{
    // Areas count from 0. A refused number leaves the previous area selected.
    if (area < 0 || area >= GetMillingAreaCount())
        return false;
    m_nCurrentArea = area;
    return true;
}

// SetCondition comes first: it rejects a missing table or offset object and sets the tool and
// stock there before the shape is loaded.
bool InvCamZLScRoughing::PreProc()
{
    m_procLog << "### InvCamZLScRoughing::PreProc [" << m_nCurrentArea << "] Start \n";
    if (!SetCondition()) {
        m_procLog << "### InvCamZLScRoughing::PreProc Error! SetCondition() \n";
        return false;
    }
    if (!SetTargetShape()) {
        m_procLog << "### InvCamZLScRoughing::PreProc Error! SetTargetShape() \n";
        return false;
    }
    return true;
}

bool InvCamZLScRoughing::MainProc(bool first, bool last)
{
    const bool ok = DoCalc(first, last);
    m_procLog << "### InvCamZLScRoughing::MainProc(bool,bool) [" << m_nCurrentArea
              << (ok ? "] End (DoCalc ResultCode = " : "] Terminated! (DoCalc ResultCode = ") << m_nResultCode << ")\n";
    return ok;
}

// A name ending in .stl, in upper or lower case, gives 2, and other names give 1. With
// m_bModelFile set, a name of four or more characters gives -99 whatever its extension.
int InvCamZLScRoughing::TargetShapeKind() const
{
    const std::string& name = m_targetShapeName;
    int kind = 1;
    if (name.size() > 3) {
        std::string tail = name.substr(name.size() - 4);
        for (char& c : tail)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (tail == ".STL")
            kind = 2;
        if (m_bModelFile)
            kind = -99;
    }
    return kind;
}

bool InvCamZLScRoughing::SetTargetShape()
{
    m_procLog << "### InvCamZLScRoughing::SetTargetShape [" << m_nCurrentArea << "] Start \n";
    if (!m_pInvOffset || m_pInvOffset->SetTargetShape(m_targetShapeName.c_str(), TargetShapeKind()) != 0) {
        m_procLog << "### InvCamProc::SetTargetShape [" << m_nCurrentArea << "] Fail !!!\n";
        return false;
    }
    double zEnd = 0;
    // The box value is only ever lowered to the area's end height: with m_box[2] at 0, a CAM_Z_END
    // of -5 makes it -5, while 3 leaves it at 0.
    if (m_pParam && m_pParam->GetDouble("CAM_Z_END", m_nCurrentArea, zEnd) && m_pInvOffset->m_pTarget &&
        zEnd < m_pInvOffset->m_pTarget->m_box[2])
        m_pInvOffset->m_pTarget->m_box[2] = zEnd;
    m_procLog << "### InvCamProc::SetTargetShape [" << m_nCurrentArea << "] End \n";
    return true;
}

// Fills `levels` from top downwards, ending on the bottom. Top 10, bottom 0 and pitch 3 give 10,
// 7, 4, 1, 0; pitch 5 gives 10, 5, 0. When top is not above bottom, top is the only level, and the
// pitch is not examined.
bool InvCamZLScRoughing::ComputeZLevels(double top, double bottom, double pitch, std::vector<double>& levels)
{
    levels.clear();
    if (top <= bottom) {
        levels.push_back(top);
        return true;
    }
    if (pitch > top - bottom) {
        levels = {top, bottom};
        return true;
    }
    // A pitch of 0 or below would never reach the bottom.
    if (!(pitch > 0))
        return false;
    double value = top;
    for (int k = 1; value >= bottom; ++k) {
        levels.push_back(value);
        // Each height is computed from the top rather than from the previous level, so rounding
        // does not add up over many levels.
        value = top - k * pitch;
    }
    // `value` is now the first height below the bottom. If it lies a full pitch below, the last
    // level already met the bottom and adding it would double that level; for pitch 3 above, value
    // is -2, |3 - 2| = 1 and the bottom is added.
    if (std::fabs(pitch - std::fabs(value - bottom)) > ioftol::kSameHeightMm)
        levels.push_back(bottom);
    return true;
}

// Translates the table into the members for the current area and passes tool and stock to the
// offset object. It can run again for each area, as the level lists are cleared first. Its
// failures set m_nResultCode to -1 and return false.
bool InvCamZLScRoughing::SetCondition()
{
    m_zLevels.clear();
    m_levelHeights.clear();
    m_levelContours.clear();
    if (!m_pParam || !m_pInvOffset) {
        m_procLog << "### InvCamZLScRoughing::SetCondition : no parameter table\n";
        m_nResultCode = -1;
        return false;
    }
    const InvCamParameter& p = *m_pParam;
    // gi and gd read global entries only and yield 0 for a key that is absent or of the other
    // kind.
    auto gi = [&](const char* key) {
        int v = 0;
        p.GetInt(key, v);
        return v;
    };
    auto gd = [&](const char* key) {
        double v = 0;
        p.GetDouble(key, v);
        return v;
    };

    if (gi("CUT_UP_DOWN") == 1)
        contour::SetContDirectionMode(1);

    int status = 0;
    // A tapered tool is passed as FLAT with its bottom diameter, the angle in radians and the
    // taper diameter. m_toolDiam takes the taper diameter, which the approach and escape distances
    // below then use.
    if (gd("TOOL_TAPER_ANG") > kLeastTaperDeg) {
        m_toolDiam = gd("TOOL_TAPER_DIAM");
        m_toolShape = kFlat;
        status = m_pInvOffset->SetTool(InvOffset::FLAT, gd("TOOL_TAPER_BOTTOM_DIAM"), 0.0, 1,
                                       gd("TOOL_TAPER_ANG") / 180 * kPi, gd("TOOL_TAPER_DIAM"));
    } else {
        // A straight tool uses the shape, diameter and radius already in the members; TOOL_DIAM
        // and TOOL_RADI are not read here.
        status = m_pInvOffset->SetTool(m_toolShape, m_toolDiam, m_toolRadi, 0, 0.0, 0.0);
    }
    if (status != 0) {
        m_nResultCode = -1;
        m_procLog << "### IofScan::DoCalc : status = -3\n";
        return false;
    }
    // TOOL_COOLING 0 and 1 both give 0, and 2 gives 1.
    m_nCoolant = std::max(gi("TOOL_COOLING") - 1, 0);
    const double stock = m_stock < 0 ? 0.0 : m_stock;
    m_pInvOffset->stock = stock;
    m_pInvOffset->stock2 = stock + gd("CAM_SHAPE_ADJUST");

    m_reductionTol = kReductionTolMm;
    m_reductionAngle = 5.0 / 180.0 * kPi;
    m_pathTol = gd("CUT_RUREZIION");
    // Zero means not given and becomes 0.01; other values under the floor, negative ones included,
    // become 1e-6.
    if (m_pathTol == 0)
        m_pathTol = 0.01;
    else if (m_pathTol < kFinestPathTolMm)
        m_pathTol = kFinestPathTolMm;

    // The per-area values the strategies write for every area; a missing one fails the area.
    static const char* const kAreaKeys[] = {"CAM_Z_START",       "CAM_Z_END",         "CAM_WORKAREA_MINX",
                                            "CAM_WORKAREA_MINY", "CAM_WORKAREA_MAXX", "CAM_WORKAREA_MAXY"};
    // Checking here lets the later reads, among them those in CreateAreaBoundary, ignore the
    // result of GetDouble.
    for (const char* key : kAreaKeys) {
        double v = 0;
        if (!p.GetDouble(key, m_nCurrentArea, v)) {
            m_procLog << "### InvCamZLScRoughing::SetCondition : no " << key << " for area " << m_nCurrentArea << "\n";
            m_nResultCode = -1;
            return false;
        }
    }
    double zStart = 0;
    double zEnd = 0;
    p.GetDouble("CAM_Z_START", m_nCurrentArea, zStart);
    p.GetDouble("CAM_Z_END", m_nCurrentArea, zEnd);
    m_zPitch = gd("CUT_Z_PITCH");
    // Both ends are raised by m_toolRadi, as the clearance is below. Their difference stays the
    // same, so the pitch can be compared with the unshifted heights afterwards.
    if (!ComputeZLevels(zStart + m_toolRadi, zEnd + m_toolRadi, m_zPitch, m_zLevels)) {
        m_procLog << "### InvCamZLScRoughing::SetCondition : bad CUT_Z_PITCH = " << m_zPitch << "\n";
        m_nResultCode = -1;
        return false;
    }
    // A pitch beyond the area's height is one level, and the ramp into it descends no more than
    // that height: a pitch of 999999 ramped down kilometres (a 349 MB path of a 20 mm part).
    if (zStart - zEnd > 0 && m_zPitch > zStart - zEnd)
        m_zPitch = zStart - zEnd;

    m_clearance = gd("CAM_CLEARANCE_Z") + m_toolRadi;
    m_planeFeed = gd("TOOL_FEED_RATE");
    m_xyFeed = gd("CUT_XY_RATE");
    m_contFeed = gd("CUT_CONT_RATE");
    m_nTravelDirection = gi("CUT_PLANE_TRAVEL_DIREC");
    m_nZCutMode = gi("CUT_Z_CUT_MODE");
    m_nSlantFlag = gi("CUT_SLANT_FLAG");
    m_planePitch = gd("CUT_PLANE_PITCH");
    m_slantAngle = gd("CUT_SLANT_ANG") / 180.0 * kPi;
    m_slantFeed = gd("CUT_SLANT_RATE");
    m_slantLimitLeng = m_slantPitchMin = m_slantGapMin = 0.05;
    m_bAppZ1 = gi("APP_Z_FLAG") != 0;
    m_appZLeng1 = gd("APP_Z_LENG1");
    m_appZRate1 = gd("APP_Z_RATE1");
    m_bAppZ2 = gi("APP_Z_FLAG2") != 0;
    m_appZLeng2 = gd("APP_Z_LENG2");
    m_appZRate2 = gd("APP_Z_RATE2");
    m_bAppXy = gi("APP_XY3_FLAG") != 0;
    m_appXyRate = gd("APP_XY3_RATE");
    // Half the tool diameter plus one plane pitch: diameter 10 and pitch 4 give 9. The escape
    // distance uses the same sum.
    m_appXyDist = m_toolDiam / 2 + m_planePitch;
    m_bEscZ = gi("ESC_Z_FLAG") != 0;
    m_escZLeng = gd("ESC_Z_LENG");
    m_escZRate = gd("ESC_Z_RATE");
    m_bEscXy = gi("ESC_XY3_FLAG") != 0;
    m_escXyRate = gd("ESC_XY3_RATE");
    m_escXyDist = m_toolDiam / 2 + m_planePitch;
    // With CON_MOVE_FLAG at 0 the length limit is the tool diameter instead of CON_MAX_LENG.
    m_conMaxLeng = gi("CON_MOVE_FLAG") != 0 ? gd("CON_MAX_LENG") : m_toolDiam;
    m_conFeed = gd("CON_XY_RATE");
    m_slantSafeDist = gd("CUT_SLANT_SAFE_DISTANCE");
    if (m_slantSafeDist > 0) {
        m_slantSafeDist5 = m_slantSafeDist / 5;
    } else {
        m_slantSafeDist = m_slantSafeDist5 = 0;
    }
    m_nContOptFlag = gi("CUT_CONT_OPT_FLAG");
    // The table holds a percentage: 80 becomes 0.8.
    m_contOptRate = gd("CUT_CONT_OPT_RATE") / 100;
    // Twice the pitch, truncated and then held within 5..100: pitch 1.2 gives 2 and so 5, pitch 8
    // gives 16.
    m_nShortcutCapacity = std::clamp(static_cast<int>(2 * m_planePitch), 5, 100);

    // The rectangles are the fallback when no area file is named or it yields no curve. A named
    // file that does not open returns true, so no rectangles are built then.
    if (!GetMillingAreaFromIMS())
        CreateAreaBoundary();
    return true;
}

void InvCamZLScRoughing::CreateAreaBoundary()
{
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    const int a = m_nCurrentArea;
    if (m_pParam) {
        m_pParam->GetDouble("CAM_WORKAREA_MINX", a, x0);
        m_pParam->GetDouble("CAM_WORKAREA_MINY", a, y0);
        m_pParam->GetDouble("CAM_WORKAREA_MAXX", a, x1);
        m_pParam->GetDouble("CAM_WORKAREA_MAXY", a, y1);
    }
    m_pWorkArea = rectangle(x0, y0, x1, y1);
    int flag = 0;
    if (m_pParam)
        m_pParam->GetInt("CAM_MILLINGAREA_FLAG", flag);
    // A nonzero flag can only have come from the table, so m_pParam is not null here. A milling
    // limit missing for this area leaves the work area's value in its variable.
    if (flag != 0) {
        m_pParam->GetDouble("CAM_MILLINGAREA_MINX", a, x0);
        m_pParam->GetDouble("CAM_MILLINGAREA_MINY", a, y0);
        m_pParam->GetDouble("CAM_MILLINGAREA_MAXX", a, x1);
        m_pParam->GetDouble("CAM_MILLINGAREA_MAXY", a, y1);
        m_pMillingArea = rectangle(x0, y0, x1, y1);
    } else {
        // Without limits of its own, the milling area is the work area widened by 2 on each side:
        // 0..100 becomes -2..102.
        m_pMillingArea = rectangle(x0 - 2, y0 - 2, x1 + 2, y1 + 2);
    }
}

// Takes at most the first two polylines of the area file: type 1 becomes the work area, other
// types the milling area. True means the caller must not build rectangles.
bool InvCamZLScRoughing::GetMillingAreaFromIMS()
{
    if (m_areaFileName.empty())
        return false;
    ImsFileIO ims;
    if (ims.Open(m_areaFileName.c_str(), 1) != 0)
        return true; // the boundaries stay as they are
    ims.Scan();
    int flag = 0;
    if (m_pParam)
        m_pParam->GetInt("CAM_MILLINGAREA_FLAG", flag);
    bool any = false;
    bool firstIsWorkArea = false;
    for (int curve = 1; curve <= 2; ++curve) {
        int n = 0;
        int type = 0;
        const double* points = ims.GetPolyline(curve, n, type);
        if (!points || n < 1) {
            // With a single curve that is the work area, the milling area becomes a copy of it,
            // whatever CAM_MILLINGAREA_FLAG says.
            if (curve == 2 && firstIsWorkArea)
                m_pMillingArea = std::make_unique<IofHoPolyline>(*m_pWorkArea);
            break;
        }
        auto poly = std::make_unique<IofHoPolyline>(0.0, n);
        // Each point takes three doubles, of which only x and y are used.
        for (int i = 0; i < n; ++i)
            poly->AddPoint({points[3 * i], points[3 * i + 1]}, true, ioftol::kPolylinePointMm);
        poly->UpdateBox();
        if (type == 1) {
            firstIsWorkArea = curve == 1;
            // With the flag at 0 the work curve also serves as milling area, until a second curve
            // of another type replaces it. The copy has to be made before `poly` is moved from.
            if (flag == 0)
                m_pMillingArea = std::make_unique<IofHoPolyline>(*poly);
            m_pWorkArea = std::move(poly);
        } else {
            m_pMillingArea = std::move(poly);
        }
        any = true;
    }
    ims.Close();
    return any;
}

// ---------------------------------------------------------------------------------------------

InvCamContourLine::InvCamContourLine()
{
    // Turns SetStepProgress and SetRangeProgress into no-ops and sends SetWorkProgress down its
    // relative route.
    m_bStepProgress = false;
}

InvCamContourLine::~InvCamContourLine() = default;

bool InvCamContourLine::DoCalclate(int area)
{
    // Must precede SetMillingArea, which checks the number against the count in the table loaded
    // here.
    Initialize();
    SetMillingArea(area);
    if (!SetCondition()) {
        m_procLog << "### InvCamContourLine::DoCalclate Error! SetCondition() \n";
        return false;
    }
    if (!SetTargetShape()) {
        m_procLog << "### InvCamContourLine::DoCalclate Error! SetTargetShape() \n";
        return false;
    }
    // The mesh is created only after tool, stock and shape are set on the offset object, and the
    // contour only if the mesh succeeded.
    return CreateMeshModel() && CreateContour();
}

// ---------------------------------------------------------------------------------------------

bool InvCamRunRoughing(InvCamZLScRoughing& engine)
{
    TAVCAMCommon::WriteProgressRatio(5);
    TAVCAMCommon::SetProgressMinMax(5, 90);
    if (!engine.CheckFileNames())
        return false;
    engine.Initialize();
    const int n = engine.GetMillingAreaCount();
    int skipped = 0;
    bool first = true;
    bool fatal = false;
    for (int i = 0; i < n; ++i) {
        // The areas share the range 5..90 evenly. For two areas the windows are 5..47 and 47..90:
        // each upper end is the next lower end, so the bar neither jumps nor falls back.
        TAVCAMCommon::SetProgressMinMax(static_cast<int>(5 + i * 85.0 / n), static_cast<int>(5 + (i + 1) * 85.0 / n));
        TAVCAMCommon::WriteProgressRatio(TAVCAMCommon::GetProgressMin());
        engine.SetMillingArea(i);
        // Cleared for each area, so that a code left by an earlier one cannot decide between
        // skipping and stopping.
        engine.m_nResultCode = 0;
        if (engine.PreProc() && engine.MainProc(first, i == n - 1)) {
            // `first` stays true until an area succeeds, so after a skipped area the next one is
            // still passed as the first.
            first = false;
        } else if (engine.m_nResultCode == InvCamProc::kNoClData) {
            ++skipped;
        } else {
            // A failure with any code other than kNoClData ends the loop, and the remaining areas
            // are not run.
            fatal = true;
            break;
        }
    }
    TAVCAMCommon::SetProgressMinMax(0, 100);
    bool ok = true;
    // A count of 0 or below runs no area: nothing was cut, which is no success.
    if (n <= 0 || skipped == n) {
        engine.WriteLog("Failure in all areas...");
        ok = false;
    }
    if (fatal) {
        engine.WriteLog("A fatal error occurs...");
        ok = false;
    }
    const std::string logName = engine.m_logFileName;
    // Closes the log, so the messages above must be written before it and the removal below must
    // come after it. A failed run returns early and keeps its log.
    engine.EndCalc(ok);
    if (!ok)
        return false;
    std::error_code ec;
    // The error_code overload does not throw on a failed removal, so a log that cannot be deleted
    // does not turn success into failure.
    std::filesystem::remove(logName, ec);
    return true;
}
