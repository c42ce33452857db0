// The milling environment and core settings: their persistent forms (with the older levels) and
// the machine comparison that decides whether processes must be recalculated.
#include "core/job/TAVCoreSetting.h"
#include "core/job/TAVMillingEnv.h"

#include "core/TAVCoreObjectFile.h"
#include "core/job/TAVSupport.h"
#include "core/model/TAVWorkModel.h"
#include "core/tests/TestFiles.h"

#include <gtest/gtest.h>

namespace {

using coretest::Bytes;
using coretest::TempDir;

Bytes saveBytes(const TempDir& dir, TAVObject& object)
{
    const std::string path = dir.file("part.bin");
    TAVCoreObjectFile out;
    // The check is non-fatal because gtest's ASSERT macros cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(out.OpenWrite(path));
    object.SaveObjectDataPart(out);
    // The file is closed before it is read back, so that what was written has reached it. The name
    // is fixed, so a second call in the same directory replaces the earlier part.
    out.Close();
    return coretest::readAll(path);
}

bool loadBytes(const TempDir& dir, const Bytes& bytes, TAVObject& into)
{
    const std::string path = dir.file("load.bin");
    coretest::writeAll(path, bytes);
    TAVCoreObjectFile in;
    EXPECT_TRUE(in.OpenRead(path));
    // The loader's own result is passed on, which lets a test expect a refusal as well as a
    // success.
    return into.LoadObjectDataPart(in);
}

TEST(TAVMillingEnvPersistence, RoundTripKeepsEverySection)
{
    TempDir dir;
    TAVMillingEnv env;
    env.EnqSetWorkShape(0);
    env.SetScaleRatio(1, 55.0);
    env.SetCuttingMaterial(platform::Guid::create());
    env.SetModelZPos(3);
    env.SetPP3TransVec(TPMVec3D(1, 2, 3));
    TAVMillingEnv::WorkValues work;
    work.clampType = 2;
    work.rightClampLength = 7.5;
    env.SetWorkValues(work);
    TAVMillingEnv::SupportValues support;
    support.depth = 4.0;
    support.values = {1, 2, 3, 4};
    // The last array element is set and checked because it is the one that goes wrong if fewer
    // positions are read than were written.
    support.positions[3] = TPMVec3D(9, 8, 7);
    env.SetSupportValues(support);

    TAVMillingEnv loaded;
    ASSERT_TRUE(loadBytes(dir, saveBytes(dir, env), loaded));
    EXPECT_EQ(loaded.EnqGetWorkShape(), 0);
    EXPECT_EQ(loaded.GetScaleRatio(1), 55.0);
    EXPECT_TRUE(loaded.IsEqualCuttingMaterial(env.GetCuttingMaterial()));
    EXPECT_EQ(loaded.GetModelZPos(), 3);
    EXPECT_EQ(loaded.GetPP3TransVec(), TPMVec3D(1, 2, 3));
    EXPECT_EQ(loaded.GetWorkValues().rightClampLength, 7.5);
    EXPECT_EQ(loaded.GetWorkValues().clampType, 2);
    EXPECT_EQ(loaded.GetSupportValues().depth, 4.0);
    EXPECT_EQ(loaded.GetSupportValues().values[3], 4.0);
    EXPECT_EQ(loaded.GetSupportValues().positions[3], TPMVec3D(9, 8, 7));
}

TEST(TAVMillingEnvPersistence, Level37LoadsTheSupportDefaults)
{
    TempDir dir;
    TAVMillingEnv env;
    env.SetModelZPos(4);
    Bytes bytes = saveBytes(dir, env);
    // The extension level sits after the second-edit translation, 428 bytes into the part.
    constexpr std::size_t kLevelOffset = 428;
    ASSERT_GT(bytes.size(), kLevelOffset + 4);
    ASSERT_EQ(Bytes(bytes.begin() + kLevelOffset, bytes.begin() + kLevelOffset + 4), coretest::ints({39}));
    // The level and whatever follows it are dropped, and the new level 37 becomes the last value.
    // A loader that tried to read support values after it would run out of data.
    bytes.resize(kLevelOffset);
    coretest::appendInt(bytes, 37);

    TAVMillingEnv loaded;
    ASSERT_TRUE(loadBytes(dir, bytes, loaded));
    const TAVMillingEnv::SupportValues& s = loaded.GetSupportValues();
    // These defaults come from loading an older level. They differ from an environment that never
    // received a support, whose size is -1.
    EXPECT_EQ(s.size, 5.0);
    EXPECT_EQ(s.depth, 5.0);
    EXPECT_EQ(s.values, (std::array<double, 4>{-10.0, 10.0, -10.0, 10.0}));
    EXPECT_EQ(loaded.GetModelZPos(), 1); // level 37 carries no Z position
}

TEST(TAVMillingEnvPersistence, RefusesAnotherId)
{
    TempDir dir;
    TAVCoreSetting settings;
    TAVMillingEnv env;
    // The bytes are a complete, well-formed part, but of another class, so the load has to fail on
    // identity and not on length.
    EXPECT_FALSE(loadBytes(dir, saveBytes(dir, settings), env));
}

TEST(TAVCoreSettingPersistence, RoundTripAndShortTrailingCount)
{
    TempDir dir;
    TAVCoreSetting settings;
    settings.SetMachineData(14, 2, 9, 1, 6, 11);
    settings.SetExpertMode(true, false, true);
    settings.SetPathPrecision(2);
    TAVCoreSetting loaded;
    ASSERT_TRUE(loadBytes(dir, saveBytes(dir, settings), loaded));
    std::int32_t m, s, r, a, st, t, precision;
    loaded.GetMachineData(m, s, r, a, st, t);
    // Six different numbers are used, so that two values exchanged on saving, loading or reading
    // back would show up.
    EXPECT_EQ((std::array<std::int32_t, 6>{m, s, r, a, st, t}), (std::array<std::int32_t, 6>{14, 2, 9, 1, 6, 11}));
    bool c, y, l;
    loaded.GetExpertMode(c, y, l);
    EXPECT_TRUE(c);
    EXPECT_FALSE(y);
    EXPECT_TRUE(l);
    loaded.GetPathPrecision(precision);
    EXPECT_EQ(precision, 2);

    // A part whose count is 2: the machine values load, flags and precision stay.
    Bytes bytes = saveBytes(dir, settings);
    // Five 32-bit integers, 20 bytes, are cut from the end and three take their place: the count 2
    // and two values of 1. The machine values lie ahead of the cut and remain as saved.
    bytes.resize(bytes.size() - 5 * 4);
    for (std::int32_t v : {2, 1, 1})
        coretest::appendInt(bytes, v);
    TAVCoreSetting shortPart;
    ASSERT_TRUE(loadBytes(dir, bytes, shortPart));
    EXPECT_EQ(shortPart.GetMachineID(), 14);
    shortPart.GetExpertMode(c, y, l);
    // The value right after the count is 1, yet the flag stays false: with the short count it is
    // not taken over. The precision likewise shows a new object's 1 and not the 2 saved before.
    EXPECT_FALSE(c);
    shortPart.GetPathPrecision(precision);
    EXPECT_EQ(precision, 1);
}

TEST(TAVCoreSettingCompare, SpindleAndAtcStockRules)
{
    struct Case {
        const char* what;
        // Both arrays follow the argument order of SetMachineData. In the cases below index 1 is
        // the spindle, 3 the ATC, 4 the stock and 5 the table.
        std::array<std::int32_t, 6> stored;
        std::array<std::int32_t, 6> given;
        bool same;
        // This count is separate from the result. A changed spindle alone gives false with a count
        // of 0, so a count of 0 does not prove that the machines are equal.
        std::int32_t differences;
    };
    const Case cases[] = {
        {"equal", {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}, true, 0},
        {"spindle only", {1, 2, 3, 4, 5, 6}, {1, 9, 3, 4, 5, 6}, false, 0},
        {"stock without ATC", {1, 2, 3, 0, 5, 6}, {1, 2, 3, 0, 8, 6}, true, 0},
        {"stock with ATC", {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 8, 6}, false, 1},
        {"machine and table", {1, 2, 3, 4, 5, 6}, {7, 2, 3, 4, 5, 8}, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TAVCoreSetting settings;
        settings.SetMachineData(c.stored[0], c.stored[1], c.stored[2], c.stored[3], c.stored[4], c.stored[5]);
        // Starting from -1 shows that the call writes the count even when it is 0.
        std::int32_t count = -1;
        // The result is true when the given machine matches the stored one, the opposite of what
        // the name suggests. A different stock is ignored while the ATC value is 0: 5 against 8
        // still gives true.
        EXPECT_EQ(
            settings.IsResetProcess(c.given[0], c.given[1], c.given[2], c.given[3], c.given[4], c.given[5], count),
            c.same);
        EXPECT_EQ(count, c.differences);
    }
}

TEST(TAVMillingEnvSupport, SupportPlacementTravelsThroughTheEnvironment)
{
    TAVSupport placed;
    const TPMVec3D pos[4] = {TPMVec3D(1, 2, 3), TPMVec3D(4, 5, 6), TPMVec3D(7, 8, 9), TPMVec3D(-1, -2, -3)};
    const double length[4] = {11, 12, 13, 14};
    placed.SetRetriveData(6.0, 4.0, -20.0, 21.0, -22.0, 23.0, pos, length);

    TAVMillingEnv env;
    env.SetSupportMethod(nullptr); // nothing taken over
    EXPECT_EQ(env.GetSupportValues().size, -1.0);
    env.SetSupportMethod(&placed);
    const TAVMillingEnv::SupportValues& v = env.GetSupportValues();
    EXPECT_EQ(v.size, 6.0);
    EXPECT_EQ(v.depth, 4.0);
    EXPECT_EQ(v.values, (std::array<double, 4>{-20.0, 21.0, -22.0, 23.0}));
    // The first position and its length are kept in fields of their own, apart from the positions
    // array.
    EXPECT_EQ(v.firstPosition, TPMVec3D(1, 2, 3));
    EXPECT_EQ(v.firstPositionValue, 11.0);
    EXPECT_EQ(v.positions[3], TPMVec3D(-1, -2, -3));

    // Through the stream and back into a fresh support.
    TempDir dir;
    TAVMillingEnv loaded;
    ASSERT_TRUE(loadBytes(dir, saveBytes(dir, env), loaded));
    // A null target is answered with false, and the environment can still fill a real support
    // afterwards.
    EXPECT_FALSE(loaded.GetSupportMethod(nullptr));
    TAVSupport restored;
    ASSERT_TRUE(loaded.GetSupportMethod(&restored));
    double size = 0, depth = 0, left = 0, right = 0, front = 0, back = 0;
    TPMVec3D gotPos[4];
    double gotLength[4] = {};
    restored.GetRetriveData(size, depth, left, right, front, back, gotPos, gotLength);
    EXPECT_EQ((std::array<double, 6>{size, depth, left, right, front, back}),
              (std::array<double, 6>{6.0, 4.0, -20.0, 21.0, -22.0, 23.0}));
    // This compares all four positions and lengths after the whole trip from support to
    // environment, file, second environment and new support.
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(gotPos[k], pos[k]);
        EXPECT_EQ(gotLength[k], length[k]);
    }
}

TEST(TAVMillingEnvWork, WorkSettingsTravelThroughTheEnvironment)
{
    TAVWorkModel stock;
    stock.SetWorkSize(TPMVec3D(40, 30, 20));
    stock.SetWorkRadius(12.5);
    stock.SetIs4Axis(true);
    stock.SetIsClamp(true);
    // With both clamps active the right length of 7.5 reaches the environment, which gives the
    // later change of type something to suppress.
    stock.SetWorkClampType(TAVWorkModel::TAV_CLAMP_BOTH);
    stock.SetClampLength(6.0, 7.5);
    TAVMillingEnv env;
    env.SetWorkMethod(&stock);
    EXPECT_EQ(env.GetWorkValues().rightClampLength, 7.5);

    // Clamp type 1 keeps only the left length, whatever the environment stored.
    TAVMillingEnv::WorkValues values = env.GetWorkValues();
    // The change is made on a copy and has to be set back. The copy still carries the right length
    // 7.5, so the 0 found in the restored stock comes from the clamp type.
    values.clampType = TAVWorkModel::TAV_CLAMP_LEFT;
    env.SetWorkValues(values);
    TAVWorkModel restored;
    env.GetWorkMethod(&restored);
    EXPECT_EQ(restored.GetWorkSize(), TPMVec3D(40, 30, 20));
    EXPECT_EQ(restored.GetWorkRadius(), 12.5);
    EXPECT_TRUE(restored.Is4AxisMode());
    EXPECT_EQ(restored.GetLeftClampLegth(), 6.0);
    EXPECT_EQ(restored.GetRightClampLegth(), 0.0);

    env.SetWorkMethod(nullptr);
    // Passing a null stock is not ignored: it clears the created mark that tells whether work
    // settings are present.
    EXPECT_FALSE(env.GetWorkValues().created);
    // Nothing is checked after this call; it has to accept a null target and return.
    env.GetWorkMethod(nullptr);
}

} // namespace
