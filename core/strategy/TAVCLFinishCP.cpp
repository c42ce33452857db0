// Finishing strategy: construction, copying, the per-area set-up, the inverse-offset set-up and
// mesh, the output of the job's path and the element file of test paths.
#include "core/strategy/TAVCLFinishCP.h"

#include "core/engine/InvCamProc.h"
#include "core/engine/InvOffset.h"
#include "core/engine/IofMeshModel.h"
#include "core/strategy/BesideThread.h"
#include "core/strategy/KernelWorkers.h"
#include "core/strategy/StrategyNotes.h"
#include "math/TPMYCLFile.h"
#include "platform/ByteCursor.h"
#include "platform/ByteWriter.h"
#include "platform/ReplaceFile.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

// The pair (1, 0) set here is the direction that SetUpReverseCalc recognises as a scan along X.
TAVCLFinishCP::TAVCLFinishCP(const char* linkFile) : TAVCalcFinishCLCPInfo(linkFile)
{
    SetDirX(1.0);
    SetDirY(0.0);
}

TAVCLFinishCP::TAVCLFinishCP(const TAVCLFinishCP& other) : TAVCalcFinishCLCPInfo(other)
{
    CopyFrom(other);
}

TAVCLFinishCP& TAVCLFinishCP::operator=(const TAVCLFinishCP& other)
{
    // CopyFrom begins by dropping the mesh, the set-up and the engines, so assigning a strategy to
    // itself would lose them without this guard.
    if (this != &other) {
        TAVCalcFinishCLCPInfo::operator=(other);
        CopyFrom(other);
    }
    return *this;
}

TAVCLFinishCP::~TAVCLFinishCP()
{
    // The mesh before its set-up, the set-up before the engines whose logs it still names.
    m_MeshModel.reset();
    m_InvOffset.reset();
    m_Engines.clear();
}

namespace {

// Deep copy, so that two strategies never own the same path; a path not yet made stays null in the
// copy.
std::unique_ptr<TPMCLPath> clonePath(const std::unique_ptr<TPMCLPath>& path)
{
    return path ? std::make_unique<TPMCLPath>(*path) : nullptr;
}

} // namespace

// Shared by the copy constructor and the assignment. Members are listed by hand, so a field added
// to the class must be added here too, or a copy keeps its default and an assignment keeps the old
// value. The mesh goes before the set-up, as in the destructor.
void TAVCLFinishCP::CopyFrom(const TAVCLFinishCP& other)
{
    m_MeshModel.reset();
    m_InvOffset.reset();
    m_Engines.clear();
    m_GroupList = other.m_GroupList;
    m_ReducePoints = other.m_ReducePoints;
    m_ResultPath = clonePath(other.m_ResultPath);
    m_WorkPath = clonePath(other.m_WorkPath);
    m_FineConstPath = clonePath(other.m_FineConstPath);
    m_PickPitch = other.m_PickPitch;
    m_ZPickPitch = other.m_ZPickPitch;
    m_EdgeTrimLength = other.m_EdgeTrimLength;
    std::copy(std::begin(other.m_AreaBoxMin), std::end(other.m_AreaBoxMin), m_AreaBoxMin);
    std::copy(std::begin(other.m_AreaBoxMax), std::end(other.m_AreaBoxMax), m_AreaBoxMax);
    m_BlockNumberX = other.m_BlockNumberX;
    m_BlockNumberY = other.m_BlockNumberY;
    m_NextSegmentID = other.m_NextSegmentID;
    m_NextGroupID = other.m_NextGroupID;
    m_KeepModel = other.m_KeepModel;
    m_ConstHeights = other.m_ConstHeights;
    std::copy(std::begin(other.m_FarPoint), std::end(other.m_FarPoint), m_FarPoint);
    m_AreaLow = other.m_AreaLow;
    m_AreaHigh = other.m_AreaHigh;
    std::copy(std::begin(other.m_ScanStart), std::end(other.m_ScanStart), m_ScanStart);
    std::copy(std::begin(other.m_ScanEnd), std::end(other.m_ScanEnd), m_ScanEnd);
    m_PickWidth = other.m_PickWidth;
    m_PickRemainder = other.m_PickRemainder;
    m_ConstPath = clonePath(other.m_ConstPath);
    m_ScanPath = clonePath(other.m_ScanPath);
    m_CrossScanPathA = clonePath(other.m_CrossScanPathA);
    m_CrossScanPathB = clonePath(other.m_CrossScanPathB);
    m_ZSortLists = other.m_ZSortLists;
    // The copy has no set-up of its own yet: it builds one when it runs.
    m_SharedModel = false;
    m_AreaIndex = other.m_AreaIndex;
    m_CutDepthType = other.m_CutDepthType;
    m_StartZ = other.m_StartZ;
    m_EndZ = other.m_EndZ;
    m_CutMinX = other.m_CutMinX;
    m_CutMinY = other.m_CutMinY;
    m_CutMaxX = other.m_CutMaxX;
    m_CutMaxY = other.m_CutMaxY;
    m_ForceTraceFailure = other.m_ForceTraceFailure;
    m_IndexedRemoval = other.m_IndexedRemoval;
}

std::unique_ptr<TPMCLPath> TAVCLFinishCP::NewPath() const
{
    auto path = std::make_unique<TPMCLPath>();
    path->CopyParam(*this);
    return path;
}

// Run this before SettingAreaData for each area: it reloads the unlifted heights, which that
// method then raises in place. When there is no cutting box the four limits keep their former
// values; when there are no heights both become zero.
void TAVCLFinishCP::InitializeParameter(int area)
{
    m_AreaIndex = area;
    TPMBox3D box;
    if (GetCuttingBox(area, box)) {
        m_CutMinX = box.min.x;
        m_CutMinY = box.min.y;
        m_CutMaxX = box.max.x;
        m_CutMaxY = box.max.y;
    }
    m_CutDepthType = GetCutDepth(area);
    if (!GetStartEndHeight(area, m_StartZ, m_EndZ))
        m_StartZ = m_EndZ = 0.0;
    m_PickPitch = GetXYPitch();
    // The Z pick pitch is a fifth wider than the Z pitch: a pitch of 0.5 gives 0.6.
    m_ZPickPitch = GetZPitch() * 1.2;
}

// Works on the values InitializeParameter left. The box takes its Z range before the heights are
// lifted, so the order of these steps matters. The lift adds to the members, so a second call
// without InitializeParameter between them would raise the heights twice.
bool TAVCLFinishCP::SettingAreaData()
{
    m_AreaBoxMin[0] = m_CutMinX;
    m_AreaBoxMin[1] = m_CutMinY;
    m_AreaBoxMin[2] = m_EndZ;
    m_AreaBoxMax[0] = m_CutMaxX;
    m_AreaBoxMax[1] = m_CutMaxY;
    m_AreaBoxMax[2] = m_StartZ;
    m_AreaLow = TPMVec3D(m_CutMinX, m_CutMinY, 0.0);
    m_AreaHigh = TPMVec3D(m_CutMaxX, m_CutMaxY, 0.0);
    const double r = GetToolConerR();
    // With a corner radius of 3, a start height of 10 and an end height of 0, depth type 0 gives
    // 14.5 and 3, and another type gives 13 and 3. The area box still holds 10 and 0.
    m_StartZ += m_CutDepthType != 0 ? r : 1.5 * r;
    m_EndZ += r;
    constexpr double kFar = 1000.0;
    // Odd codes start at the X maximum, codes 2 and 3 at the Y maximum, and the far point lies
    // 1000 further out on both axes. For an area from (0, 0) to (100, 50), code 1 starts at (100,
    // 0) with the far point at (1100, -1000). An unknown code fails only after the box and the
    // heights have been changed.
    switch (GetStartPos()) {
    case 0:
        m_ScanStart[0] = m_CutMinX;
        m_ScanStart[1] = m_CutMinY;
        m_FarPoint[0] = m_CutMinX - kFar;
        m_FarPoint[1] = m_CutMinY - kFar;
        return true;
    case 1:
        m_ScanStart[0] = m_CutMaxX;
        m_ScanStart[1] = m_CutMinY;
        m_FarPoint[0] = m_CutMaxX + kFar;
        m_FarPoint[1] = m_CutMinY - kFar;
        return true;
    case 2:
        m_ScanStart[0] = m_CutMinX;
        m_ScanStart[1] = m_CutMaxY;
        m_FarPoint[0] = m_CutMinX - kFar;
        m_FarPoint[1] = m_CutMaxY + kFar;
        return true;
    case 3:
        m_ScanStart[0] = m_CutMaxX;
        m_ScanStart[1] = m_CutMaxY;
        m_FarPoint[0] = m_CutMaxX + kFar;
        m_FarPoint[1] = m_CutMaxY + kFar;
        return true;
    default:
        return false;
    }
}

// Needs the start corner from SettingAreaData. The scan end is the corner reached by crossing the
// area at right angles to the scan, and the width is that distance. A direction not within 0.01 of
// (1, 0) counts as a scan along Y, and this includes (-1, 0).
void TAVCLFinishCP::SetUpReverseCalc(const double& dirX, const double& dirY)
{
    const int pos = GetStartPos();
    double width = 0.0;
    if (std::fabs(dirX - 1.0) < 0.01 && std::fabs(dirY) < 0.01) {
        const double farY = pos == 0 || pos == 1 ? m_CutMaxY : m_CutMinY;
        m_ScanEnd[0] = m_ScanStart[0];
        m_ScanEnd[1] = farY;
        width = std::fabs(m_ScanStart[1] - farY);
    } else {
        const double farX = pos == 0 || pos == 2 ? m_CutMaxX : m_CutMinX;
        m_ScanEnd[0] = farX;
        m_ScanEnd[1] = m_ScanStart[1];
        width = std::fabs(m_ScanStart[0] - farX);
    }
    m_PickWidth = width;
    // Tells whether the pitch leaves part of the width over: a width of 50 leaves 2 at pitch 4, so
    // true, and nothing at pitch 5, so false. Remainders under 0.01 are ignored, and a zero pitch
    // gives NaN, which compares false.
    m_PickRemainder = std::fmod(width, GetXYPitch()) >= 0.01;
}

int TAVCLFinishCP::ToolShapeCode() const
{
    const double d = GetToolDia(), r = GetToolConerR();
    // The ball test comes first and compares the radius with half the diameter: diameter 10 is a
    // ball with radius 5, flat with radius 0 and a corner radius tool with radius 1.
    if (std::fabs(d * 0.5 - r) < 1e-7)
        return InvOffset::BALL;
    if (r > -1e-5 && r < 1e-5)
        return InvOffset::FLAT;
    return InvOffset::RADIUS;
}

bool TAVCLFinishCP::CalcModel()
{
    // The old mesh goes first, because the set-up it was made from may be replaced just below.
    m_MeshModel.reset();
    // With the model kept, the existing set-up is meshed again and SettingAreaData is not called,
    // so the heights are not lifted from here.
    if (!m_KeepModel) {
        m_InvOffset = std::make_unique<InvOffset>(1);
        int status = 0;
        if (IsTipTaper()) {
            // The taper is passed as a flat tool with its half angle in radians: radii 1 and 3
            // over a length of 20 give diameters 2 and 6 and atan(0.1), about 5.7 degrees.
            const PmToolTaper& t = GetToolTaper();
            status = m_InvOffset->SetTool(InvOffset::FLAT, 2.0 * t.lowerRad, 0.0, 1,
                                          std::atan((t.upperRad - t.lowerRad) / t.length), 2.0 * t.upperRad);
        } else {
            status = m_InvOffset->SetTool(ToolShapeCode(), GetToolDia(), GetToolConerR(), 0, 0.0, 0.0);
        }
        if (status != 0)
            return false;
        // A negative margin is taken as no stock.
        m_InvOffset->stock = m_InvOffset->stock2 = std::max(GetMgn(), 0.0);
        if (!SettingAreaData())
            return false;
        if (m_InvOffset->SetTargetShape(GetTargetMdlName().c_str(), -99) != 0)
            return false;
    }
    if (!m_InvOffset)
        return false;
    // The paging file sits beside the link file under the same name, with the extension .pgf.
    const std::string paging = std::filesystem::path(GetYlkFileName()).replace_extension(".pgf").string();
    m_MeshModel.reset(m_InvOffset->CreateIofMesh(&m_BlockNumberX, &m_BlockNumberY, paging.c_str(), 500, true));
    return m_MeshModel != nullptr;
}

// A null path returns before anything is released. After that the mesh, set-up and engines are
// gone even when the write fails, so CalcModel must run again before they are used. Both threads
// are joined on leaving, so the caller never meets a release still under way.
bool TAVCLFinishCP::Create3DPath(TPMCLPath* path)
{
    if (!path)
        return false;
    // The path is whole: the kernel's mesh, maps and contact lists and the engines go back to
    // the system on a thread of their own while the file is written, in the order the
    // destructor takes them, rather than on this thread after it.
    const auto release = [this] {
        m_MeshModel.reset();
        m_InvOffset.reset();
        m_Engines.clear();
    };
    // From here to the end of the method nothing may touch the mesh, the set-up or the engines,
    // since another thread is resetting them.
    const std::jthread releasing = startBeside(release);
    path->CopyParam(*this);
    // An empty path gets no links but is still written.
    if (!path->IsEmpty())
        path->ClearanceConect(nullptr, 0.0, false, true);
    // Once its last record is written, the path's elements go on another thread while the file
    // takes its name (a name replaced can wait for the file to reach the disk), rather than on
    // this thread after it. The path is left without elements.
    TPMCLPathElmSet written;
    // The element set and this lambda are declared before the thread that uses them, so they are
    // destroyed only after it has been joined.
    const auto letGo = [&written] { written = TPMCLPathElmSet(); };
    std::jthread lettingGo;
    const auto encoded = [&] {
        written = path->TakeElms();
        lettingGo = startBeside(letGo);
    };
    // The writer formats numbers without the process locale, so the locale is left alone.
    if (TPMYCLFile::Write(*path, GetYCLFileName().c_str(), TPMYCLFile::LocalTimeNow(), {}, KernelWorkers(), encoded))
        return true;
    StrategyNotes::add("TAVCLFinishCP: the YCL file " + GetYCLFileName() + " cannot be written");
    return false;
}

bool TAVCLFinishCP::WriteElmData(const char* fileName, const TPMCLPath& path) const
{
    // An empty path counts as success without touching the disk, so a file already under that name
    // stays as it was.
    if (path.IsEmpty())
        return true;
    platform::ByteWriter out;
    // The layout is a 4-byte count, then 12 bytes for each element and 24 for each of its points:
    // two elements of two points take 4 + 2 * (12 + 48) = 124 bytes. ReadElmData depends on this
    // order.
    out.i32(path.GetSize());
    for (int i = 0; i < path.GetSize(); ++i) {
        const TPMCLPathElm& e = path.GetElm(i);
        out.i32(e.GetPointNumber());
        out.i32(e.GetElmMode());
        out.i32(e.GetGroupID());
        for (int k = 0; k < e.GetPointNumber(); ++k) {
            out.f64(e[k].x);
            out.f64(e[k].y);
            out.f64(e[k].z);
        }
    }
    return platform::replaceFile(fileName, out.data().data(), out.size(), ".writing");
}

// The path is emptied first and filled as elements are read, so after a failure it may hold the
// elements before the break. Bytes after the last element are not checked.
bool TAVCLFinishCP::ReadElmData(const char* fileName, TPMCLPath& path) const
{
    path.ElmClear();
    std::ifstream file(fileName, std::ios::binary);
    if (!file)
        return false;
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    platform::ByteCursor in(bytes.data(), bytes.size());
    const std::int32_t count = in.i32();
    // Every element takes at least 12 bytes: a count beyond what is left is no element file.
    if (!in.ok() || count < 0 || static_cast<std::size_t>(count) > in.left() / 12)
        return false;
    TPMCLPathElm work;
    for (std::int32_t i = 0; i < count; ++i) {
        work.Clear();
        const std::int32_t points = in.i32();
        work.SetElmMode(in.i32());
        work.SetGroupID(in.i32());
        // A point takes three 8-byte values: with 60 bytes left at most two fit, so a count of
        // three is refused before the loop starts.
        if (!in.ok() || points < 0 || static_cast<std::size_t>(points) > in.left() / 24)
            return false;
        for (std::int32_t k = 0; k < points; ++k) {
            // Declarators are evaluated from left to right, which keeps x, y, z in file order;
            // calls placed directly in the argument list would have no fixed order.
            const double x = in.f64(), y = in.f64(), z = in.f64();
            work.AddPoint(x, y, z);
        }
        path.AddElm(work);
    }
    return in.ok();
}

// Expects the area values from InitializeParameter, whose heights are lifted here. The contour
// file is read first, and if that fails the scan file is not opened.
bool TAVCLFinishCP::DebugReadingPathMode(const char* scanFile, const char* constFile)
{
    (void)SettingAreaData();
    if (!m_ConstPath)
        m_ConstPath = std::make_unique<TPMCLPath>();
    if (!m_ScanPath)
        m_ScanPath = std::make_unique<TPMCLPath>();
    m_ConstPath->CopyParam(*this);
    m_ScanPath->CopyParam(*this);
    return ReadElmData(constFile, *m_ConstPath) && ReadElmData(scanFile, *m_ScanPath);
}
