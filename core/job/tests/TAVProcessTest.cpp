// A machining process: its persistent form (current and older files), its regions and holes,
// its derived values and the files it owns.
#include "core/job/TAVProcess.h"

#include "core/TAVCoreObjectFile.h"
#include "core/tests/TestFiles.h"
#include "math/TPMCLPathElm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <stdexcept>

namespace {

using coretest::TempDir;
using P = TAVProcess;

/// Writes whatever `write` puts in a fresh object file and reads it back into `into`; true when
/// the load succeeded and the record was consumed to its end marker.
bool roundTrip(const TempDir& dir, const std::function<void(TAVCoreObjectFile&)>& write, TAVProcess& into)
{
    const std::string path = dir.file("process.bin");
    {
        // The writer sits in its own block so that it is closed and destroyed before the same path
        // is opened again for reading.
        TAVCoreObjectFile out;
        EXPECT_TRUE(out.OpenWrite(path));
        write(out);
        // The data part doesn't end itself, so the helper writes the marker. A load that takes one
        // integer too few or too many then finds something else in its place and the round trip
        // counts as failed.
        EXPECT_TRUE(out.WriteInt(TAVObjectIds::kEndOfRecord));
        out.Close();
    }
    TAVCoreObjectFile in;
    EXPECT_TRUE(in.OpenRead(path));
    // The result is kept and not asserted, because the refusal tests expect a false here. After a
    // failed load the marker is not read at all, as the position in the file means nothing then.
    const bool loaded = into.LoadObjectDataPart(in);
    std::int32_t end = 0;
    return loaded && in.ReadInt(end) && end == TAVObjectIds::kEndOfRecord;
}

// The source is not const: saving clears its path flag in memory, as the path flag test below
// checks.
bool roundTrip(const TempDir& dir, TAVProcess& from, TAVProcess& into)
{
    return roundTrip(
        dir, [&](TAVCoreObjectFile& f) { from.SaveObjectDataPart(f); }, into);
}

TEST(TAVProcessPersistence, DefaultProcessKeepsOneZeroRegionAndNoHoles)
{
    TempDir dir;
    TAVProcess saved;
    TAVProcess loaded;
    // A stale index is set on purpose. The 0 expected after the load then shows that loading
    // resets the index, where a fresh object would have had nothing to reset.
    loaded.SetCurrentRegionIdx(3);
    ASSERT_TRUE(roundTrip(dir, saved, loaded)); // no hole section: the end marker follows
    ASSERT_EQ(loaded.GetRegionCount(), 1);
    EXPECT_EQ(loaded.GetCurrentRegionIdx(), 0);
    EXPECT_EQ(loaded.GetMinX(0), 0.0);
    EXPECT_EQ(loaded.GetMaxY(0), 0.0);
    EXPECT_EQ(loaded.GetCutDepth(0), P::CUTDEPTH_BOTTOM);
    EXPECT_EQ(loaded.GetHoleCount(), 0);
    EXPECT_EQ(loaded.GetCurrentHoleIndex(), -1);
    EXPECT_EQ(loaded.GetCutMethod(), 2);
    EXPECT_EQ(loaded.GetScanAngle(), 2);
    EXPECT_TRUE(loaded.GetOutPutFlag());
    EXPECT_TRUE(loaded.GetMgnFlag());
    EXPECT_FALSE(loaded.IsWriteCLPath());
}

TEST(TAVProcessPersistence, DrillingProcessWithTwoHolesRoundTrips)
{
    TempDir dir;
    TAVProcess saved;
    // The mode has to come first: switching to drilling replaces the hole list with a single
    // default hole, so positions set earlier would be lost. Index -1 in the next calls means the
    // current hole, here that first one.
    saved.SetCutMode(P::CUTMODE_DRILL);
    saved.SetHolePositionX(4.0, -1);
    saved.SetHolePositionY(5.0, -1);
    P::TAVPRO_POSITION_INFO second{-3.5, 2.25, P::CUTDEPTH_OWN, 1.5, -6.0};
    saved.CreateNewHole(second);
    saved.SetDwellTime(250);
    // The value 1 differs from the 2 a fresh process has, so a load that skipped the field would
    // be noticed.
    saved.SetScanAngle(P::TAVPRO_SCANANGLEMODE(1));
    saved.SetYCLFileName("/ws/a.ycl");
    saved.SetProcessName("drill");
    saved.SetToolID(platform::Guid::create());
    saved.SetToolDia(3.0);

    TAVProcess loaded;
    ASSERT_TRUE(roundTrip(dir, saved, loaded));
    EXPECT_EQ(loaded.GetCutMode(), P::CUTMODE_DRILL);
    EXPECT_EQ(loaded.GetDwellTime(), 250);
    ASSERT_EQ(loaded.GetHoleCount(), 2);
    EXPECT_EQ(loaded.GetCurrentHoleIndex(), 1);
    EXPECT_EQ(loaded.GetHolePositionX(0), 4.0);
    EXPECT_EQ(loaded.GetHolePositionY(0), 5.0);
    EXPECT_EQ(loaded.GetHolePositionX(1), -3.5);
    EXPECT_EQ(loaded.GetHoleCutDepth(1), P::CUTDEPTH_OWN);
    EXPECT_EQ(loaded.GetHoleStartHeight(1), 1.5);
    EXPECT_EQ(loaded.GetHoleEndHeight(1), -6.0);
    EXPECT_EQ(loaded.GetScanAngle(), 1);
    EXPECT_EQ(loaded.GetYCLFileName(), "/ws/a.ycl");
    EXPECT_EQ(loaded.GetProcessName(), "drill");
    EXPECT_EQ(loaded.GetToolID(), saved.GetToolID());
    EXPECT_EQ(loaded.GetToolDia(), 3.0);
}

/// The data part of a process of version 1200 for a drilling process: one region in the older
/// field order, its cut-depth mode among the settings, no trailing items and no hole section.
void writeVersion1200(TAVCoreObjectFile& f, std::int32_t trailingCount)
{
    // The base part goes first. The qualified call runs exactly that class's own save, without
    // virtual dispatch, on a temporary with default values.
    EXPECT_TRUE(TAVPresentableObject().TAVPresentableObject::SaveObjectDataPart(f));
    EXPECT_TRUE(f.WriteInt(1003));
    EXPECT_TRUE(f.WriteInt(1200));
    for (std::int32_t v : {2, 0, 1, 3, 1, 0, 1}) // cut mode .. cut range
        EXPECT_TRUE(f.WriteInt(v));
    // In this version the depth mode sits among the settings, which makes nine integers (7 + 1 +
    // 1) before the first double. The version 1300 records below have eight, since there the mode
    // belongs to each region.
    EXPECT_TRUE(f.WriteInt(1)); // the region's cut-depth mode
    EXPECT_TRUE(f.WriteInt(0)); // 4-axis
    EXPECT_TRUE(f.WriteDouble(800.0));
    EXPECT_TRUE(f.WriteDouble(400.0));
    EXPECT_TRUE(f.WriteInt(12000));
    for (std::int32_t v : {1, 0, 1})
        EXPECT_TRUE(f.WriteInt(v));
    // These nine values are not checked afterwards, but they must be present, or every later field
    // would be read from the wrong place.
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(f.WriteDouble(0.5 * i));
    // No count precedes these values, so the loader has to make exactly one region of them. All
    // six differ, so two fields read in swapped order would show up in the checks.
    for (double v : {2.0, -4.0, -10.0, -11.0, 10.0, 11.0}) // start, end, minX, minY, maxX, maxY
        EXPECT_TRUE(f.WriteDouble(v));
    for (int i = 0; i < 12; ++i)
        EXPECT_TRUE(f.WriteDouble(0.0));
    for (const char* s : {"a.ycl", "a.ylk", "a.prn", "old", "tool", "HSS"})
        EXPECT_TRUE(f.WriteString(s));
    EXPECT_TRUE(f.WriteGUID(platform::Guid::nil()));
    EXPECT_TRUE(f.WriteInt(1)); // had a CL path
    // A count above zero promises that many integers after it. This function doesn't write them,
    // so a caller passing such a count has to add them itself.
    EXPECT_TRUE(f.WriteInt(trailingCount));
}

TEST(TAVProcessPersistence, Version1200BuildsOneRegionAndSkipsNewerSections)
{
    TempDir dir;
    TAVProcess loaded;
    ASSERT_TRUE(roundTrip(
        dir, [](TAVCoreObjectFile& f) { writeVersion1200(f, 0); }, loaded));
    EXPECT_EQ(loaded.GetCutMode(), P::CUTMODE_DRILL);
    ASSERT_EQ(loaded.GetRegionCount(), 1);
    EXPECT_EQ(loaded.GetCutDepth(0), P::CUTDEPTH_OWN);
    EXPECT_EQ(loaded.GetStartHeight(0), 2.0);
    EXPECT_EQ(loaded.GetEndHeight(0), -4.0);
    EXPECT_EQ(loaded.GetMinX(0), -10.0);
    EXPECT_EQ(loaded.GetMinY(0), -11.0);
    EXPECT_EQ(loaded.GetMaxX(0), 10.0);
    EXPECT_EQ(loaded.GetMaxY(0), 11.0);
    // With a trailing count of 0 the file holds no scan angle, and the 2 of a fresh process stays.
    EXPECT_EQ(loaded.GetScanAngle(), 2);
    // Loading the drilling mode is not the same as calling SetCutMode, which would leave one
    // default hole. Without a hole section the list is empty.
    EXPECT_EQ(loaded.GetHoleCount(), 0);
    EXPECT_EQ(loaded.GetToolMaterial(), "HSS");
    EXPECT_TRUE(loaded.IsWriteCLPath());
}

TEST(TAVProcessPersistence, LastOfSeveralTrailingSettingsIsTheScanAngle)
{
    TempDir dir;
    TAVProcess twoTrailing;
    ASSERT_TRUE(roundTrip(
        dir,
        [](TAVCoreObjectFile& f) {
            EXPECT_TRUE(TAVPresentableObject().TAVPresentableObject::SaveObjectDataPart(f));
            EXPECT_TRUE(f.WriteInt(1003));
            EXPECT_TRUE(f.WriteInt(1300));
            for (int i = 0; i < 8; ++i)
                EXPECT_TRUE(f.WriteInt(0));
            EXPECT_TRUE(f.WriteDouble(0));
            EXPECT_TRUE(f.WriteDouble(0));
            for (int i = 0; i < 4; ++i)
                EXPECT_TRUE(f.WriteInt(0));
            for (int i = 0; i < 9; ++i)
                EXPECT_TRUE(f.WriteDouble(0));
            EXPECT_TRUE(f.WriteInt(0)); // no regions
            EXPECT_TRUE(f.WriteInt(0));
            for (int i = 0; i < 12; ++i)
                EXPECT_TRUE(f.WriteDouble(0));
            for (int i = 0; i < 6; ++i)
                EXPECT_TRUE(f.WriteString(""));
            EXPECT_TRUE(f.WriteGUID(platform::Guid::nil()));
            EXPECT_TRUE(f.WriteInt(0));
            // The count 2 announces the 1 and the 3 that follow. Both must be consumed to reach
            // the end marker, and the later one, 3, is kept.
            EXPECT_TRUE(f.WriteInt(2));
            EXPECT_TRUE(f.WriteInt(1));
            EXPECT_TRUE(f.WriteInt(3));
        },
        twoTrailing));
    EXPECT_EQ(twoTrailing.GetScanAngle(), 3);
    // A stored count of zero is taken as it is: the region that a fresh process starts with is
    // gone after the load.
    EXPECT_EQ(twoTrailing.GetRegionCount(), 0);
}

TEST(TAVProcessPersistence, RefusesWrongIdAndNegativeCounts)
{
    TempDir dir;
    TAVProcess loaded;
    // The record stops after the version because the loader is expected to give up at the id, 1002
    // where a process has 1003.
    EXPECT_FALSE(roundTrip(
        dir,
        [](TAVCoreObjectFile& f) {
            EXPECT_TRUE(TAVPresentableObject().TAVPresentableObject::SaveObjectDataPart(f));
            EXPECT_TRUE(f.WriteInt(1002));
            EXPECT_TRUE(f.WriteInt(1300));
        },
        loaded));
    TAVProcess negative;
    EXPECT_FALSE(roundTrip(
        dir,
        [](TAVCoreObjectFile& f) {
            EXPECT_TRUE(TAVPresentableObject().TAVPresentableObject::SaveObjectDataPart(f));
            EXPECT_TRUE(f.WriteInt(1003));
            EXPECT_TRUE(f.WriteInt(1300));
            for (int i = 0; i < 8; ++i)
                EXPECT_TRUE(f.WriteInt(0));
            EXPECT_TRUE(f.WriteDouble(0));
            EXPECT_TRUE(f.WriteDouble(0));
            for (int i = 0; i < 4; ++i)
                EXPECT_TRUE(f.WriteInt(0));
            for (int i = 0; i < 9; ++i)
                EXPECT_TRUE(f.WriteDouble(0));
            // Everything before the count is well formed, so the load gets this far and the
            // refusal is due to the negative number alone.
            EXPECT_TRUE(f.WriteInt(-1)); // region count
        },
        negative));
}

TEST(TAVProcessPersistence, SavingWritesThePathFlagAndClearsTheOneInMemory)
{
    TempDir dir;
    TAVProcess withPath;
    // A YCL file is the only way into the path from outside: write one and read it back.
    TPMCLPath path;
    TPMCLPathElm elm;
    elm.AddPoint(0, 0, 0);
    elm.AddPoint(1, 0, 0);
    path.AddElm(elm);
    const std::string ycl = dir.file("p.ycl");
    ASSERT_TRUE(path.WriteYCLFormat(ycl.c_str()));
    // ReadCLPath takes its file from the stored name, so the name must be set before the call.
    withPath.SetYCLFileName(ycl);
    ASSERT_TRUE(withPath.ReadCLPath());
    ASSERT_NE(withPath.GetCLPath(), nullptr);

    TAVProcess loaded;
    ASSERT_TRUE(roundTrip(dir, withPath, loaded));
    EXPECT_TRUE(loaded.IsWriteCLPath());
    EXPECT_FALSE(withPath.IsWriteCLPath());
    TAVProcess reloaded;
    // This second trip saves an object whose flag is true but whose path is null. The false that
    // arrives in `reloaded` shows that the written value comes from the path and not from the
    // flag.
    ASSERT_TRUE(roundTrip(dir, loaded, reloaded));
    EXPECT_FALSE(reloaded.IsWriteCLPath()); // `loaded` has no path of its own yet
    EXPECT_FALSE(loaded.IsWriteCLPath());
    // Three processes now carry the same file name, and a process deletes its named files when
    // destroyed. Clearing two of the names leaves `withPath` as the only owner.
    loaded.SetYCLFileName("");
    reloaded.SetYCLFileName("");
}

TEST(TAVProcessValues, YlkCuttingModeByCutModeAndAxis)
{
    struct Case {
        std::int32_t cutMode;
        bool fourAxis;
        P::TAVCuttingMode expected;
    };
    // Modes 0 and 1 are tried with both axis settings because the result depends on them. Mode 3
    // has no cutting mode of its own and gives None.
    const Case cases[] = {
        {0, false, P::ZLevelRough},    {0, true, P::Scan4AxisRough}, {1, false, P::Finish},
        {1, true, P::Scan4AxisFinish}, {2, false, P::Drilling},      {3, false, P::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cutMode);
        TAVProcess p;
        p.SetCutMode(P::TAVPRO_CUTMODE(c.cutMode));
        if (c.fourAxis)
            p.Set4AxisMode();
        EXPECT_EQ(p.GetYlkCuttingMode(), c.expected);
    }
}

TEST(TAVProcessValues, CutFaceAnglesAndTwoDecimalRounding)
{
    TAVProcess p;
    // Indexed by face. Only face 4 returns the angle set below, 33; the others have fixed angles,
    // whatever was set.
    const double angles[] = {0.0, 180.0, 270.0, 90.0, 33.0, 0.0};
    p.SetOptAngle(33.0);
    for (int face = 0; face < 6; ++face) {
        p.SetCutFace(P::TAVPRO_CUTFACE(face));
        EXPECT_EQ(p.GetCuttingOptAngle(), angles[face]) << face;
    }
    // Rounding goes to the nearest hundredth: 1.235 becomes 1.24, and -1.234 becomes -1.23, not
    // the next lower -1.24. A value that already fits, such as -1.5, comes back unchanged.
    EXPECT_EQ(P::GetFloatValue(-1.5), -1.5);
    EXPECT_EQ(P::GetFloatValue(1.235), 1.24);
    EXPECT_EQ(P::GetFloatValue(-1.234), -1.23);
    // Zero comes back as negative zero. The comparison with 0.0 can't tell the two apart, so the
    // sign bit is checked separately.
    const double zero = P::GetFloatValue(0.0);
    EXPECT_EQ(zero, 0.0);
    EXPECT_TRUE(std::signbit(zero));
    EXPECT_EQ(TAVProcess(std::uint32_t{0x123456}).GetCutAngle(), -1.0);
}

TEST(TAVProcessRegions, IndexedAccessAndCurrentRegion)
{
    TAVProcess p;
    p.SetMinX(2.5, -1);
    EXPECT_EQ(p.GetMinX(-1), p.GetCurrentMinX());
    EXPECT_EQ(p.GetMinX(0), 2.5);
    EXPECT_THROW((void)p.GetMinX(5), std::out_of_range);
    // With one region, 1 is the first invalid index. The setter throws and doesn't add a region;
    // new ones come from CreateNewBoxRegion, which also makes them current.
    EXPECT_THROW(p.SetMaxY(1.0, 1), std::out_of_range);

    P::TAVPRO_REGION_INFO r{1.0, 2.0, 3.0, 4.0, P::CUTDEPTH_OWN, 0.0, -2.0};
    p.CreateNewBoxRegion(r);
    EXPECT_EQ(p.GetCurrentRegionIdx(), 1);
    EXPECT_EQ(p.GetCurrentMaxY(), 4.0);
    p.DeleteCurrentRegion();
    EXPECT_EQ(p.GetRegionCount(), 1);
    EXPECT_EQ(p.GetCurrentRegionIdx(), 0);
    // Even the last region can be deleted. The list is then empty, and access through the current
    // region throws as a bad index does.
    p.DeleteCurrentRegion();
    EXPECT_THROW((void)p.GetCurrentMinX(), std::out_of_range);
}

TEST(TAVProcessRegions, SameRegionWithinHalfAHundredth)
{
    TAVProcess p;
    P::TAVPRO_REGION_INFO r{1.0, 2.0, 3.0, 4.0, P::CUTDEPTH_BOTTOM, 0.0, 0.0};
    p.CreateNewBoxRegion(r);
    // Each coordinate is off by 0.004 here and by 0.0051 in `far`, just under and just over the
    // limit of 0.005.
    P::TAVPRO_REGION_INFO near{1.004, 2.004, 3.004, 4.004, P::CUTDEPTH_BOTTOM, 0.0, 0.0};
    P::TAVPRO_REGION_INFO far{1.0051, 2.0051, 3.0051, 4.0051, P::CUTDEPTH_BOTTOM, 0.0, 0.0};
    EXPECT_TRUE(p.IsExistSameXYRegion(near));
    EXPECT_FALSE(p.IsExistSameXYRegion(far));
}

TEST(TAVProcessRegions, CutModeResetsHoles)
{
    TAVProcess p;
    p.SetCutMode(P::CUTMODE_DRILL);
    P::TAVPRO_POSITION_INFO h{1.0, 1.0, P::CUTDEPTH_OWN, 1.0, 1.0};
    p.CreateNewHole(h);
    p.CreateNewHole(h);
    // Switching to drilling already supplied one hole, so two more make three. The two are
    // identical and both are kept.
    ASSERT_EQ(p.GetHoleCount(), 3);
    // Setting the mode that is already active is not a no-op: it throws away the three holes and
    // starts again with one default hole.
    p.SetCutMode(P::CUTMODE_DRILL);
    ASSERT_EQ(p.GetHoleCount(), 1);
    EXPECT_EQ(p.GetCurrentHoleIndex(), 0);
    EXPECT_EQ(p.GetHolePositionX(-1), 0.0);
    EXPECT_EQ(p.GetHoleCutDepth(-1), P::CUTDEPTH_BOTTOM);
    p.SetCutMode(P::CUTMODE_ROUGH);
    EXPECT_EQ(p.GetHoleCount(), 0);
    EXPECT_EQ(p.GetCurrentHoleIndex(), -1);
    EXPECT_EQ(p.GetRegionCount(), 1);
}

TEST(TAVProcessRegions, LastEndHeightFollowsTheCutRange)
{
    TAVProcess p;
    p.SetEndHeight(-3.0, 0);
    P::TAVPRO_REGION_INFO r{0, 0, 1, 1, P::CUTDEPTH_OWN, 0.0, -5.0};
    p.CreateNewBoxRegion(r);
    // The new region is the current one, yet the height comes from region 0 until the range covers
    // all regions; then the last region's -5 counts.
    EXPECT_EQ(p.GetLastEndHeight(), -3.0);
    p.SetCutRange(P::CUTRANGE_REGIONS);
    EXPECT_EQ(p.GetLastEndHeight(), -5.0);
    // Drilling takes precedence over the cut range, which is still set to regions: the height now
    // comes from the last hole.
    p.SetCutMode(P::CUTMODE_DRILL);
    p.SetHoleEndHeight(-7.0, 0);
    EXPECT_EQ(p.GetLastEndHeight(), -7.0);
    p.DeleteCurrentHole();
    EXPECT_THROW((void)p.GetLastEndHeight(), std::out_of_range);
}

TEST(TAVProcessRegions, HolesBecomeDrillRecordsByDepthMode)
{
    TAVProcess p;
    p.SetToolDia(3.0);
    p.SetCutMode(P::CUTMODE_DRILL);
    p.SetHolePositionX(4.0, -1);
    p.SetHolePositionY(5.0, -1);
    P::TAVPRO_POSITION_INFO zero{1.0, 1.0, P::CUTDEPTH_ZERO, 0.0, 0.0};
    P::TAVPRO_POSITION_INFO own{2.0, 2.0, P::CUTDEPTH_OWN, 6.0, 1.0};
    p.CreateNewHole(zero);
    p.CreateNewHole(own);
    // The arguments are top, bottom and zero level. The first hole has the default bottom mode: 10
    // - (-2) = 12. The second goes to the zero level: 10 - (-1) = 11. The third ignores all three
    // and uses its own heights: 6 - 1 = 5, starting at Z 6.
    p.ConvertToHoleInfo(10.0, -2.0, -1.0);
    const std::vector<TPMHoleInfo> info = p.GetHoleInfo();
    ASSERT_EQ(info.size(), 3u);
    EXPECT_EQ(info[0].GetPoint(), TPMVec3D(4, 5, 10));
    EXPECT_EQ(info[0].GetDia(), 3.0);
    EXPECT_EQ(info[0].GetDepth(), 12.0);
    EXPECT_EQ(info[1].GetDepth(), 11.0);
    EXPECT_EQ(info[2].GetPoint(), TPMVec3D(2, 2, 6));
    EXPECT_EQ(info[2].GetDepth(), 5.0);
}

TEST(TAVProcessFiles, DestructionDeletesNamedFilesAndDuplicatesCopySettings)
{
    TempDir dir;
    const std::string ycl = dir.file("keep.ycl");
    coretest::writeAll(ycl, {1, 2, 3});
    // A raw pointer lets the test choose the moment of destruction, which is what deletes the
    // file.
    auto* source = new TAVProcess;
    source->SetYCLFileName(ycl);
    source->SetCutMode(P::CUTMODE_DRILL);
    source->SetZPitch(0.75);
    source->SetProcessName("copy me");
    {
        // The duplicate lives in an inner block so that its destructor has run before the check
        // that the source's file still exists.
        TAVProcess duplicate(source);
        EXPECT_EQ(duplicate.GetZPitch(), 0.75);
        EXPECT_EQ(duplicate.GetProcessName(), "copy me");
        EXPECT_EQ(duplicate.GetHoleCount(), 1);
        // Being shown requires a positive display index, so a copy whose index is 0 or less may
        // stay hidden.
        EXPECT_TRUE(duplicate.IsDisplay() || duplicate.GetAISIndex() <= 0);
        EXPECT_EQ(duplicate.GetAISColor(), 0xFF0000u);
        EXPECT_NE(duplicate.GetAISIndex(), source->GetAISIndex());
        EXPECT_EQ(duplicate.GetYCLFileName(), dir.file("keep_1.ycl")); // never the source's file
    }
    EXPECT_TRUE(std::filesystem::exists(ycl));
    delete source;
    EXPECT_FALSE(std::filesystem::exists(ycl));
}

TEST(TAVProcessPath, CuttingTimeOfAnEmptyPathIsZero)
{
    TAVProcess p;
    // The path pointer is null here, not just an empty path, and the time is still 0 without an
    // exception.
    EXPECT_EQ(p.CalcCuttingTime(2.0f), 0.0);
    EXPECT_EQ(p.GetCLPath(), nullptr);
    EXPECT_TRUE(p.IsCreatePath());
    EXPECT_FALSE(p.CreateCLAISObject(0));
}

TEST(TAVProcessPath, PathPrecisionIsClamped)
{
    // The setting is global and belongs to no process. Its range is 0 to 2, so -4 becomes 0 and 9
    // becomes 2.
    SetPathPrecision(-4);
    EXPECT_EQ(GetPathPrecision(), 0);
    SetPathPrecision(9);
    EXPECT_EQ(GetPathPrecision(), 2);
    // A value inside the range is kept. It also stays in force for tests that run later in the
    // same program.
    SetPathPrecision(1);
    EXPECT_EQ(GetPathPrecision(), 1);
}

} // namespace
