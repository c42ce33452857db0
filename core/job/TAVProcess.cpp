// Settings, duplication and the persistent form of a machining process.
#include "core/job/TAVProcess.h"

#include "conddb/TAVdbToolInfo.h"
#include "core/TAVCoreObjectFile.h"
#include "core/job/TAVFile.h"
#include "core/job/TAVMolderFlask.h"
#include "core/job/TAVSupport.h"
#include "core/model/TAVWorkModel.h"

#include <cmath>
#include <filesystem>
#include <system_error>

namespace {

// The error_code overload reports a missing or locked file through its argument instead of
// throwing. ~TAVProcess relies on this, because an exception leaving a destructor ends the
// program.
void removeFileQuietly(const std::string& path)
{
    if (path.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

/// A name beside `path` that no file has yet ("a_1.ycl", "a_2.ycl", ...), so that a duplicated
/// process never owns, and later deletes, its source's files.
std::string freshSibling(const std::string& path)
{
    // An unset name stays unset, so the duplicate names no file of that kind and its destructor
    // has none to delete.
    if (path.empty())
        return path;
    const std::filesystem::path original(path);
    for (int n = 1;; ++n) {
        // Each try starts from the original path again, so the sequence is a_1.ycl, a_2.ycl and
        // not a_1_2.ycl. The directory is kept, as only the file name part is replaced.
        std::filesystem::path candidate = original;
        candidate.replace_filename(original.stem().string() + "_" + std::to_string(n) + original.extension().string());
        std::error_code ignored;
        // On an error exists() returns false, so a path that cannot be examined counts as free and
        // ends the loop. Only a name is chosen here; no file is created.
        if (!std::filesystem::exists(candidate, ignored))
            return candidate.string();
    }
}

} // namespace

TAVProcess::TAVProcess()
{
    isDisplay = false;
    color = 0x00FF00;
    clPath.Clear();
}

// With cut face 4, the angle of -1 makes GetCuttingOptAngle return -1, so IsOptAngleCutting stays
// false until SetOptAngle or a load supplies a positive angle.
TAVProcess::TAVProcess(const std::uint32_t& color_) : TAVProcess()
{
    color = color_;
    cutAngle = -1.0;
}

// This does not run the default constructor, so colour and display flag stay as the base class
// sets them. A null source leaves the member defaults from the class declaration.
TAVProcess::TAVProcess(const TAVProcess* source)
{
    if (source == nullptr)
        return;
    copySettings(*source);
    // copySettings has just stored the source's own names. They must be replaced before this
    // object can be destroyed, since the destructor deletes whatever files the three names point
    // to.
    yclFileName = freshSibling(yclFileName);
    ylkFileName = freshSibling(ylkFileName);
    prnFileName = freshSibling(prnFileName);
    if (!source->clPath.IsEmpty())
        clPath = source->clPath;
}

// Copies member by member, so a new setting must be added here too or duplicates silently lose it.
// The frame pointer is left out because both destructors would delete the same frame; the path is
// left to the caller. The file names are copied unchanged, and the caller has to replace them.
void TAVProcess::copySettings(const TAVProcess& s)
{
    cutMode = s.cutMode;
    cutMethod = s.cutMethod;
    cutType = s.cutType;
    startPosition = s.startPosition;
    toolType = s.toolType;
    cutFace = s.cutFace;
    cutRange = s.cutRange;
    scanAngle = s.scanAngle;
    axis4Mode = s.axis4Mode;
    cutFeed = s.cutFeed;
    apFeed = s.apFeed;
    spindle = s.spindle;
    outPutFlag = s.outPutFlag;
    slopeFlag = s.slopeFlag;
    mgnFlag = s.mgnFlag;
    zPitch = s.zPitch;
    xyPitch = s.xyPitch;
    margin = s.margin;
    toolDia = s.toolDia;
    cornerR = s.cornerR;
    toolTipWidth = s.toolTipWidth;
    toolTipAngle = s.toolTipAngle;
    toolTipLength = s.toolTipLength;
    cutAngle = s.cutAngle;
    regions = s.regions;
    currentRegion = s.currentRegion;
    dwellTime = s.dwellTime;
    holes = s.holes;
    currentHole = s.currentHole;
    holeInfo = s.holeInfo;
    startX = s.startX;
    startY = s.startY;
    startZ = s.startZ;
    mgnLeft = s.mgnLeft;
    mgnRight = s.mgnRight;
    mgnTop = s.mgnTop;
    mgnBtm = s.mgnBtm;
    slopeAngle = s.slopeAngle;
    leftX = s.leftX;
    rightX = s.rightX;
    startAngle = s.startAngle;
    endAngle = s.endAngle;
    yclFileName = s.yclFileName;
    ylkFileName = s.ylkFileName;
    prnFileName = s.prnFileName;
    processName = s.processName;
    toolName = s.toolName;
    toolMaterial = s.toolMaterial;
    writeCLPath = s.writeCLPath;
    toolID = s.toolID;
}

TAVProcess::~TAVProcess()
{
    delete molderFlask;
    removeFileQuietly(yclFileName);
    removeFileQuietly(ylkFileName);
    removeFileQuietly(prnFileName);
}

int TAVProcess::ObjectID() const
{
    return TAVObjectIds::kProcess;
}

int TAVProcess::ObjectVersion() const
{
    return TAVObjectIds::kProcessVersion;
}

void TAVProcess::SetToolInfo(TAVdbToolInfo& info)
{
    toolID = info.m_uuid;
    toolName = info.m_strName;
    toolDia = info.m_lfDiameter;
    cornerR = info.m_lfTipRadius;
    toolTipWidth = info.m_lfTipWidth;
    toolTipAngle = info.m_lfTipAngle;
    toolTipLength = info.m_lfBladeLength;
    // The stored number is cast without a range check. The enum has a fixed 32-bit underlying
    // type, so numbers without an enumerator are still valid values and are kept as they are.
    toolType = TAVPRO_TOOLTYPE(info.m_nType);
}

// Roughing and finishing need axis4Mode to be exactly 0 or 1, while drilling ignores it. For
// example, finishing with axis4Mode 1 gives Scan4AxisFinish, which is 1.
TAVProcess::TAVCuttingMode TAVProcess::GetYlkCuttingMode() const
{
    if (cutMode == CUTMODE_ROUGH && axis4Mode == 0)
        return ZLevelRough;
    if (cutMode == CUTMODE_ROUGH && axis4Mode == 1)
        return Scan4AxisRough;
    if (cutMode == CUTMODE_FINISH && axis4Mode == 0)
        return Finish;
    if (cutMode == CUTMODE_FINISH && axis4Mode == 1)
        return Scan4AxisFinish;
    if (cutMode == CUTMODE_DRILL)
        return Drilling;
    // Reached for a mode or axis value outside the known ones, which a loaded file can bring in
    // because the numbers are read unchecked.
    return None;
}

double TAVProcess::GetCuttingOptAngle() const
{
    // The enum declares no enumerators, so the face is compared by its number.
    switch (static_cast<std::int32_t>(cutFace)) {
    case 1:
        return 180.0;
    case 2:
        return 270.0;
    case 3:
        return 90.0;
    case 4:
        return cutAngle;
    default:
        return 0.0;
    }
}

double TAVProcess::GetFloatValue(const double& v)
{
    // Rounding works on the magnitude and the sign is put back afterwards, so positive and
    // negative values round alike: -1.236 becomes 1.241, then 124.1, floored to 124, and the
    // result is -1.24.
    const double magnitude = std::floor((std::fabs(v) + 0.005) * 100.0) / 100.0;
    return v > 0.0 ? magnitude : -magnitude;
}

// The order of the writes is the file format: LoadObjectDataPart reads the same fields in the same
// order, so a change here needs the matching change there and a way to tell older files apart. The
// && chains stop at the first failed write, and ok carries that failure through the later steps.
bool TAVProcess::SaveObjectDataPart(TAVCoreObjectFile& f)
{
    // The base part's result is not this part's: a failed write throws, and a false says only
    // that no file is open for writing, which this part's own first write reports too.
    static_cast<void>(TAVPresentableObject::SaveObjectDataPart(f));
    const bool hasPath = !clPath.IsEmpty();
    bool ok = f.WriteInt(TAVObjectIds::kProcess) && f.WriteInt(TAVObjectIds::kProcessVersion) && f.WriteInt(cutMode) &&
              f.WriteInt(cutMethod) && f.WriteInt(cutType) && f.WriteInt(startPosition) && f.WriteInt(toolType) &&
              f.WriteInt(cutFace) && f.WriteInt(cutRange) && f.WriteInt(axis4Mode) && f.WriteDouble(cutFeed) &&
              f.WriteDouble(apFeed) && f.WriteInt(spindle) && f.WriteInt(outPutFlag ? 1 : 0) &&
              f.WriteInt(slopeFlag ? 1 : 0) && f.WriteInt(mgnFlag ? 1 : 0) && f.WriteDouble(zPitch) &&
              f.WriteDouble(xyPitch) && f.WriteDouble(margin) && f.WriteDouble(toolDia) && f.WriteDouble(cornerR) &&
              f.WriteDouble(toolTipWidth) && f.WriteDouble(toolTipAngle) && f.WriteDouble(toolTipLength) &&
              f.WriteDouble(cutAngle) && f.WriteInt(static_cast<std::int32_t>(regions.size()));
    for (const TAVPRO_REGION_INFO& r : regions) {
        ok = ok && f.WriteInt(r.cutDepth) && f.WriteDouble(r.startHeight) && f.WriteDouble(r.endHeight) &&
             f.WriteDouble(r.minX) && f.WriteDouble(r.minY) && f.WriteDouble(r.maxX) && f.WriteDouble(r.maxY);
    }
    ok = ok && f.WriteInt(currentRegion) && f.WriteDouble(startX) && f.WriteDouble(startY) && f.WriteDouble(startZ) &&
         f.WriteDouble(mgnLeft) && f.WriteDouble(mgnRight) && f.WriteDouble(mgnTop) && f.WriteDouble(mgnBtm) &&
         f.WriteDouble(slopeAngle) && f.WriteDouble(leftX) && f.WriteDouble(rightX) && f.WriteDouble(startAngle) &&
         f.WriteDouble(endAngle) && f.WriteString(yclFileName) && f.WriteString(ylkFileName) &&
         f.WriteString(prnFileName) && f.WriteString(processName) && f.WriteString(toolName) &&
         f.WriteString(toolMaterial) && f.WriteGUID(toolID) && f.WriteInt(hasPath ? 1 : 0);
    // Saving also clears the flag that a load may have set, whether or not the writes so far
    // succeeded.
    writeCLPath = false;
    // The 1 is a count: the loader reads that many scan angle values after it.
    ok = ok && f.WriteInt(1) && f.WriteInt(scanAngle);
    // Dwell time and holes are stored for drilling alone. The loader tests the cut mode it has
    // already read to know whether this block follows.
    if (ok && cutMode == CUTMODE_DRILL) {
        ok = f.WriteInt(dwellTime) && f.WriteInt(static_cast<std::int32_t>(holes.size()));
        for (const TAVPRO_POSITION_INFO& h : holes) {
            ok = ok && f.WriteDouble(h.x) && f.WriteDouble(h.y) && f.WriteInt(h.cutDepth) &&
                 f.WriteDouble(h.startHeight) && f.WriteDouble(h.endHeight);
        }
        ok = ok && f.WriteInt(currentHole);
    }
    return ok;
}

namespace {

// Reads through a plain integer and assigns after success, so a failed read leaves value
// untouched. The number is not checked against the enumerators.
template <typename Enum> bool readEnum(TAVCoreObjectFile& f, Enum& value)
{
    std::int32_t raw = 0;
    if (!f.ReadInt(raw))
        return false;
    value = static_cast<Enum>(raw);
    return true;
}

bool readFlag(TAVCoreObjectFile& f, bool& value)
{
    std::int32_t raw = 0;
    if (!f.ReadInt(raw))
        return false;
    value = raw != 0;
    return true;
}

/// A count read from the file: refused when negative. The records it announces are read one by
/// one, so a count larger than the file fails at the first missing record.
bool readCount(TAVCoreObjectFile& f, std::int32_t& count)
{
    return f.ReadInt(count) && count >= 0;
}

} // namespace

// Fields are assigned as they are read, so after a false return the object can hold a mixture of
// loaded and earlier values.
bool TAVProcess::LoadObjectDataPart(TAVCoreObjectFile& f)
{
    // The base part's result is not this part's: a file cut short fails this part's first read
    // too, and a false says no more than that.
    static_cast<void>(TAVPresentableObject::LoadObjectDataPart(f));
    std::int32_t id = 0;
    std::int32_t version = 0;
    if (!f.ReadInt(id) || id != TAVObjectIds::kProcess || !f.ReadInt(version))
        return false;
    // Older files differ in three ways: one cut depth directly after the cut range, a single
    // region without a count, and no scan angle or hole data used at the end.
    const bool old = version < TAVObjectIds::kProcessVersion;
    if (!readEnum(f, cutMode) || !readEnum(f, cutMethod) || !readEnum(f, cutType) || !readEnum(f, startPosition) ||
        !readEnum(f, toolType) || !readEnum(f, cutFace) || !readEnum(f, cutRange))
        return false;
    TAVPRO_CUTDEPTH oldCutDepth = CUTDEPTH_BOTTOM;
    // In the old layout this value stands before axis4Mode. It has to be read at this point to
    // keep the following reads aligned, and is held until the region is built.
    if (old && !readEnum(f, oldCutDepth))
        return false;
    if (!f.ReadInt(axis4Mode) || !f.ReadDouble(cutFeed) || !f.ReadDouble(apFeed) || !f.ReadInt(spindle) ||
        !readFlag(f, outPutFlag) || !readFlag(f, slopeFlag) || !readFlag(f, mgnFlag) || !f.ReadDouble(zPitch) ||
        !f.ReadDouble(xyPitch) || !f.ReadDouble(margin) || !f.ReadDouble(toolDia) || !f.ReadDouble(cornerR) ||
        !f.ReadDouble(toolTipWidth) || !f.ReadDouble(toolTipAngle) || !f.ReadDouble(toolTipLength) ||
        !f.ReadDouble(cutAngle))
        return false;
    if (old) {
        TAVPRO_REGION_INFO r;
        r.cutDepth = oldCutDepth;
        if (!f.ReadDouble(r.startHeight) || !f.ReadDouble(r.endHeight) || !f.ReadDouble(r.minX) ||
            !f.ReadDouble(r.minY) || !f.ReadDouble(r.maxX) || !f.ReadDouble(r.maxY))
            return false;
        regions.assign(1, r);
        currentRegion = 0;
    } else {
        // A new process already has one all-zero region. Without clearing, it would stay in front
        // and shift each loaded region by one index.
        regions.clear();
        std::int32_t count = 0;
        if (!readCount(f, count))
            return false;
        for (std::int32_t i = 0; i < count; ++i) {
            TAVPRO_REGION_INFO r;
            if (!readEnum(f, r.cutDepth) || !f.ReadDouble(r.startHeight) || !f.ReadDouble(r.endHeight) ||
                !f.ReadDouble(r.minX) || !f.ReadDouble(r.minY) || !f.ReadDouble(r.maxX) || !f.ReadDouble(r.maxY))
                return false;
            regions.push_back(r);
        }
        if (!f.ReadInt(currentRegion))
            return false;
    }
    if (!f.ReadDouble(startX) || !f.ReadDouble(startY) || !f.ReadDouble(startZ) || !f.ReadDouble(mgnLeft) ||
        !f.ReadDouble(mgnRight) || !f.ReadDouble(mgnTop) || !f.ReadDouble(mgnBtm) || !f.ReadDouble(slopeAngle) ||
        !f.ReadDouble(leftX) || !f.ReadDouble(rightX) || !f.ReadDouble(startAngle) || !f.ReadDouble(endAngle) ||
        !f.ReadString(yclFileName) || !f.ReadString(ylkFileName) || !f.ReadString(prnFileName) ||
        !f.ReadString(processName) || !f.ReadString(toolName) || !f.ReadString(toolMaterial) || !f.ReadGUID(toolID))
        return false;
    std::int32_t pathFlag = 0;
    if (!f.ReadInt(pathFlag))
        return false;
    // The path itself is not in this data, only the note that one existed. The flag stays set
    // until ReadCLCondition or the next save.
    writeCLPath = pathFlag == 1;
    std::int32_t trailing = 0;
    // Data that ends here is accepted: the count becomes 0 and the scan angle keeps its present
    // value.
    if (!f.ReadInt(trailing))
        trailing = 0;
    // Old files stop here, so scan angle, dwell time and holes keep the values the object had
    // before loading.
    if (old)
        return true;
    // Each value overwrites the one before, so the last counts. A count of zero or less reads
    // nothing.
    for (std::int32_t i = 0; i < trailing; ++i)
        if (!readEnum(f, scanAngle))
            return false;
    if (cutMode == CUTMODE_DRILL) {
        std::int32_t count = 0;
        if (!f.ReadInt(dwellTime) || !readCount(f, count))
            return false;
        // Clearing waits until the count has been read, so a bad count leaves the existing holes
        // in place.
        holes.clear();
        for (std::int32_t i = 0; i < count; ++i) {
            TAVPRO_POSITION_INFO h;
            if (!f.ReadDouble(h.x) || !f.ReadDouble(h.y) || !readEnum(f, h.cutDepth) || !f.ReadDouble(h.startHeight) ||
                !f.ReadDouble(h.endHeight))
                return false;
            holes.push_back(h);
        }
        if (!f.ReadInt(currentHole))
            return false;
    }
    return true;
}

void TAVProcess::SetMolderFlask(TAVMolderFlask* frame)
{
    // Passing the frame already held must not delete it, or the pointer stored next would dangle.
    // Passing null deletes the held frame and leaves the process without one.
    if (frame != molderFlask)
        delete molderFlask;
    molderFlask = frame;
}

void TAVProcess::UpdateMolderFlask(TAVFile* document)
{
    if (document == nullptr)
        return;
    if (molderFlask == nullptr)
        molderFlask = new TAVMolderFlask();
    molderFlask->SetUpDisplay(document, this);
}

void TAVProcess::UpdateMolderFlask()
{
    // The frame reuses the area and radii it stored earlier, so after a change to the job's model
    // the overload taking the job is the one to call.
    if (molderFlask != nullptr)
        molderFlask->SetUpDisplay(this);
}

void TAVProcess::UpdateModel(TAVFile* document)
{
    if (document == nullptr)
        return;
    // One angle is computed and used for model, support and stock alike, which keeps the three
    // turned the same way.
    const double angle = GetCuttingOptAngle();
    // False only for a model without surfaces: there is nothing to draw, and the view shows
    // no model either way.
    if (TAVModel* target = document->GetModel())
        static_cast<void>(target->CreateAISObject(angle));
    if (TAVSupport* support = document->GetSupport(); support != nullptr && support->IsDisplay()) {
        // UpdateDisplay takes a triangle model as an argument. A local one serves here, and
        // whatever it holds afterwards is dropped.
        TAVTriModel scratch;
        support->UpdateDisplay(scratch, document, angle);
        scratch.Clear();
    }
    if (TAVWorkModel* work = document->GetWorkModel())
        work->UpdateDisplay(document, angle);
}
