// The yso and az height-map files: exact sizes and header bytes, round trips, foreign blocks,
// and damaged files that must fail without reading past their end.
#include "math/TPMZMap.h"
#include "platform/ScratchFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Gives each test a fresh scratch directory and the same small map, plus byte-level access to the
// files written there. The accessors take absolute byte offsets and assemble or split values
// independently of the map's own reader and writer, so a layout error that the two share still
// shows up.
class ZMapFileTest : public ::testing::Test {
protected:
    // Runs before each test body. A failed ASSERT here makes gtest skip the body, so no test works
    // on a half-built map.
    void SetUp() override
    {
        // Seed, test name and process id together keep tests that run at the same time in separate
        // processes out of each other's directory.
        dir = std::filesystem::temp_directory_path() /
              ("zmapfile-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
               std::to_string(platform::currentProcessId()));
        std::filesystem::create_directories(dir);
        // 3 x 2 map, origin (1, 2), pitch 0.5 x 0.25; node (1, 1) empty.
        ASSERT_TRUE(map.SetParam(TPMVec2D(1.0, 2.0), 0.5, 0.25, 3, 2));
        ASSERT_TRUE(map.AllocZMap());
        // Heights are i + 10 * j + 0.125, so (2, 0) holds 2.125 and (0, 1) holds 10.125: all
        // differ, and swapped axes would show. Eighths are exact in a float, which is why the
        // tests can compare with EXPECT_EQ rather than a tolerance.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 2; ++j)
                map.SetZ(i, j, static_cast<float>(i + 10 * j) + 0.125f);
        map.SetZ(1, 1, map.GetNoZPos());
    }
    // gtest calls this even after a fatal failure in the body, so a failing test leaves no
    // directory behind.
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string path(const char* name) const { return (dir / name).string(); }
    // A file that cannot be opened gives an empty vector rather than an error; callers that go on
    // to index the bytes check the size first.
    static Bytes load(const std::string& p)
    {
        std::ifstream in(p, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    // Opening the stream truncates, so saving a shorter image over a longer one leaves no old
    // tail.
    static void save(const std::string& p, const Bytes& b)
    {
        std::ofstream out(p, std::ios::binary);
        out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    // Builds the value from the lowest byte up, whatever the host's byte order. There is no bounds
    // check: at + 3 must lie inside b.
    static std::int32_t i32(const Bytes& b, std::size_t at)
    {
        std::uint32_t v = 0;
        for (int k = 0; k < 4; ++k)
            v |= static_cast<std::uint32_t>(b[at + k]) << (8 * k);
        return static_cast<std::int32_t>(v);
    }
    // Copies the bit pattern through memcpy, as a pointer cast would break the aliasing rules.
    static float f32(const Bytes& b, std::size_t at)
    {
        const std::int32_t v = i32(b, at);
        float f;
        std::memcpy(&f, &v, 4);
        return f;
    }
    static double f64(const Bytes& b, std::size_t at)
    {
        double d;
        std::memcpy(&d, b.data() + at, 8); // the test host is little-endian
        return d;
    }
    static void put32(Bytes& b, std::size_t at, std::int32_t v)
    {
        for (int k = 0; k < 4; ++k)
            b[at + k] = static_cast<unsigned char>(static_cast<std::uint32_t>(v) >> (8 * k));
    }

    std::filesystem::path dir;
    TPMZMap map;
};

TEST_F(ZMapFileTest, YsoLayoutIsByteExact)
{
    const std::string p = path("a.yso");
    ASSERT_TRUE(map.WriteYsoZMap(p.c_str()));
    const Bytes b = load(p);
    // 1024 header bytes, 6 heights of 4 bytes and 6 flag bytes: 1024 + 24 + 6 = 1054. The fixed
    // offsets below rely on this size, hence ASSERT.
    ASSERT_EQ(b.size(), 1054u);
    EXPECT_EQ(i32(b, 0), 3000);
    EXPECT_EQ(i32(b, 4), 1024);
    EXPECT_EQ(i32(b, 8), 3);
    EXPECT_EQ(i32(b, 12), 2);
    EXPECT_EQ(f32(b, 16), 0.5f);
    EXPECT_EQ(f32(b, 20), 0.25f);
    EXPECT_EQ(f32(b, 24), 1.0f);
    EXPECT_EQ(f32(b, 28), 2.0f);
    EXPECT_EQ(f32(b, 32), 0.125f);
    EXPECT_EQ(f32(b, 36), 0.125f);
    // The greatest height is that of node (2, 1), 2 + 10 + 0.125; the empty node does not count
    // towards it.
    EXPECT_EQ(f32(b, 40), 12.125f);
    EXPECT_EQ(i32(b, 44), 0);
    EXPECT_EQ(i32(b, 48), 0);
    EXPECT_EQ(i32(b, 52), 1);
    // Covers the rest of the header, so a stray byte fails too. Bytes 512 to 527 are left out
    // because they are compared as four integers after the loop.
    for (std::size_t k = 56; k < 1024; ++k) {
        unsigned char expected = 0;
        if (k >= 64 && k < 256)
            expected = 0x0A;
        if (k >= 512 && k < 528)
            continue;
        ASSERT_EQ(b[k], expected) << "header byte " << k;
    }
    EXPECT_EQ(i32(b, 512), 35);
    EXPECT_EQ(i32(b, 516), 45);
    EXPECT_EQ(i32(b, 520), 50);
    EXPECT_EQ(i32(b, 524), 30);
    // Heights row by row along Y, X fastest; the empty node (1, 1) as -100000 without flags.
    EXPECT_EQ(f32(b, 1024 + 4 * 1), 1.125f);  // (1, 0)
    EXPECT_EQ(f32(b, 1024 + 4 * 3), 10.125f); // (0, 1)
    EXPECT_EQ(f32(b, 1024 + 4 * 4), -100000.0f);
    // Without a flag map, all six flag bytes are 2, the empty node's included; only its height
    // marks it as empty.
    for (std::size_t k = 1048; k < 1054; ++k)
        EXPECT_EQ(b[k], 2);
}

TEST_F(ZMapFileTest, YsoRoundTripRestoresHeightsAndEmptyCells)
{
    // Also from a read-only file (mode 0444), as a stock file from a read-only share or another
    // user's archive is. Run as root, the mode does not stop a write; as anyone else, it does.
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only" : "writable");
        const std::string p = path(readOnly ? "locked.yso" : "a.yso");
        ASSERT_TRUE(map.WriteYsoZMap(p.c_str()));
        if (readOnly)
            std::filesystem::permissions(p, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                                std::filesystem::perms::others_read);
        TPMZMap back;
        ASSERT_TRUE(back.ReadYsoZMap(p.c_str()));
        ASSERT_TRUE(back.IsSameDomain(map));
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 2; ++j)
                EXPECT_EQ(back.GetZ(i, j), map.GetZ(i, j)) << i << "," << j;
        EXPECT_EQ(back.GetViewZ(), back.GetNoZPos());
        // The flag bytes in the file do not give the map read back a flag map.
        EXPECT_FALSE(back.IsEffectiveFlagMap());
    }
}

TEST_F(ZMapFileTest, YsoFlagZeroEmptiesTheCellAndWritesViewZ)
{
    ASSERT_TRUE(map.AllocFlagMap());
    map.UnitFlagMap(1, 0);
    map.SetViewZ(-7.0f);
    const std::string p = path("f.yso");
    ASSERT_TRUE(map.WriteYsoZMap(p.c_str()));
    Bytes b = load(p);
    // Node (1, 1) is height number 1 * 3 + 1 = 4, at byte 16 of the heights. With flags present it
    // holds the view Z instead of -100000, and its flag 0 marks it as empty.
    EXPECT_EQ(f32(b, 1024 + 16), -7.0f);
    EXPECT_EQ(b[1024 + 24 + 4], 0);
    EXPECT_EQ(b[1024 + 24 + 0], 1);
    // A flag 0 on an effective node empties it on reading.
    b[1024 + 24 + 0] = 0;
    save(p, b);
    TPMZMap back;
    ASSERT_TRUE(back.ReadYsoZMap(p.c_str()));
    // The height 0.125 is still in the file for this node, so the flag alone must have emptied it.
    EXPECT_TRUE(back.IsNoZPos(back.GetZ(0, 0)));
    EXPECT_TRUE(back.IsNoZPos(back.GetZ(1, 1)));
    EXPECT_EQ(back.GetViewZ(), -7.0f); // least stored value, before the flags were applied
}

TEST_F(ZMapFileTest, AzLayoutIsByteExactAndReadsBack)
{
    const std::string p = path("a.az");
    ASSERT_TRUE(map.WriteAzMap(p.c_str()));
    const Bytes b = load(p);
    // 8 signature bytes, a header block of 50 words (200 bytes) and a data block of 47 words (188
    // bytes): 396. The data block therefore starts at 208 and holds 160 bytes of fields, 24 of
    // heights and a closing word at 392.
    ASSERT_EQ(b.size(), 396u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 8), "C21EII10");
    EXPECT_EQ(i32(b, 8), 50);
    EXPECT_EQ(i32(b, 12), 36100);
    EXPECT_EQ(std::string(b.begin() + 20, b.begin() + 24), "0100");
    EXPECT_EQ(i32(b, 8 + 36), 6);
    EXPECT_EQ(f64(b, 8 + 56), 1.0);
    EXPECT_EQ(f64(b, 8 + 72), 0.125);
    EXPECT_EQ(f64(b, 8 + 80), 2.0);
    // The largest Y is that of the last node, not of a cell edge beyond it: 2 + 1 * 0.25 = 2.25.
    EXPECT_EQ(f64(b, 8 + 88), 2.25);
    EXPECT_EQ(f64(b, 8 + 96), 12.125);
    const std::size_t d = 208;
    EXPECT_EQ(i32(b, d), 47);
    EXPECT_EQ(i32(b, d + 4), 16510);
    EXPECT_EQ(i32(b, d + 24), 6);
    EXPECT_EQ(i32(b, d + 28), 3);
    EXPECT_EQ(i32(b, d + 32), 2);
    EXPECT_EQ(std::string(b.begin() + d + 40, b.begin() + d + 56), "2003010101010101");
    EXPECT_EQ(f64(b, d + 144), 0.5);
    EXPECT_EQ(f64(b, d + 152), 0.25);
    // Height number 4 is the empty node again, but here it is stored as the map's own empty value,
    // not as -100000 as in a yso file.
    EXPECT_EQ(f32(b, d + 160 + 16), map.GetNoZPos());
    EXPECT_EQ(i32(b, 392), 0);

    TPMZMap back;
    ASSERT_TRUE(back.ReadZMap(p.c_str()));
    ASSERT_TRUE(back.IsSameDomain(map));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            EXPECT_EQ(back.GetZ(i, j), map.GetZ(i, j));
}

TEST_F(ZMapFileTest, AzSkipsALeadingForeignBlock)
{
    const std::string p = path("a.az");
    ASSERT_TRUE(map.WriteAzMap(p.c_str()));
    Bytes b = load(p);
    // Put a 3-word block of key 777 in front of the header block.
    Bytes foreign(12, 0);
    // The length counts 4-byte words and includes the length word itself, so 3 stands for all 12
    // bytes inserted.
    put32(foreign, 0, 3);
    put32(foreign, 4, 777);
    b.insert(b.begin() + 8, foreign.begin(), foreign.end());
    // And a foreign -100000 height, which reads as empty.
    const std::size_t firstHeight = 8 + 12 + 200 + 160;
    const float foreignEmpty = -100000.0f;
    std::memcpy(b.data() + firstHeight, &foreignEmpty, 4);
    save(p, b);
    TPMZMap back;
    ASSERT_TRUE(back.ReadZMap(p.c_str()));
    EXPECT_EQ(back.GetNi(), 3);
    EXPECT_TRUE(back.IsNoZPos(back.GetZ(0, 0)));
    // The last node has its right height only if the reader moved on by exactly the foreign
    // block's length.
    EXPECT_EQ(back.GetZ(2, 1), map.GetZ(2, 1));
}

TEST_F(ZMapFileTest, DamagedFilesFailCleanly)
{
    const std::string yso = path("a.yso");
    const std::string az = path("a.az");
    ASSERT_TRUE(map.WriteYsoZMap(yso.c_str()));
    ASSERT_TRUE(map.WriteAzMap(az.c_str()));
    const Bytes goodYso = load(yso);
    const Bytes goodAz = load(az);

    struct Case {
        const char* what;
        bool isYso;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*damage)(Bytes&);
    };
    const Case cases[] = {
        {"yso cut inside the header", true, [](Bytes& b) { b.resize(20); }},
        {"yso cut inside the flags", true, [](Bytes& b) { b.resize(b.size() - 1); }},
        {"yso header size not 1024", true, [](Bytes& b) { put32(b, 4, 1000); }},
        {"yso zero columns", true, [](Bytes& b) { put32(b, 8, 0); }},
        {"yso counts whose product overflows 32 bits", true,
         [](Bytes& b) {
             // 0x10000 * 0x10001 is 4295032832, which wraps to 65536 in 32 bits, so a size check
             // on the wrapped product would work with far too small a count.
             put32(b, 8, 0x10000);
             put32(b, 12, 0x10001);
         }},
        {"yso huge counts", true,
         [](Bytes& b) {
             put32(b, 8, 0x7fffffff);
             put32(b, 12, 0x7fffffff);
         }},
        {"yso zero pitch", true, [](Bytes& b) { put32(b, 16, 0); }},
        {"az without data block", false, [](Bytes& b) { b.resize(208); }},
        {"az cut inside the heights", false, [](Bytes& b) { b.resize(300); }},
        {"az huge counts", false,
         [](Bytes& b) {
             // Offsets 28 and 32 of the data block hold the node counts, 3 and 2 in the good file.
             // Multiplied in 32 bits, the two huge values would wrap to 1.
             put32(b, 208 + 28, 0x7fffffff);
             put32(b, 208 + 32, 0x7fffffff);
         }},
        {"az block of length 0", false, [](Bytes& b) { put32(b, 8, 0); }},
        {"az block of length 1 (would step back)", false, [](Bytes& b) { put32(b, 8, 1); }},
        {"az block of negative length", false, [](Bytes& b) { put32(b, 8, -2); }},
        {"az block running past the end", false, [](Bytes& b) { put32(b, 8, 1 << 30); }},
        {"az signature only", false, [](Bytes& b) { b.resize(8); }},
        {"az empty", false, [](Bytes& b) { b.clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Works on a copy, so damage does not build up from case to case.
        Bytes b = c.isYso ? goodYso : goodAz;
        c.damage(b);
        const std::string p = path("damaged");
        save(p, b);
        TPMZMap back;
        EXPECT_FALSE(back.ReadZMap(p.c_str()));
        // The same bytes go straight to the reader of their format, so a failure cannot come
        // merely from ReadZMap not recognising the file. For the cleared vector, data() may be
        // null with size 0, and the reader must cope with that.
        EXPECT_FALSE(c.isYso ? back.ReadYsoZMapBytes(b.data(), b.size()) : back.ReadAzMapBytes(b.data(), b.size()));
    }
    TPMZMap back;
    EXPECT_FALSE(back.ReadZMap(path("missing").c_str()));
}

} // namespace
