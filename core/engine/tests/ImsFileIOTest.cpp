// IMS surface-patch files built byte by byte, in native and reversed byte order, and with
// offsets that point outside the file.
#include "core/engine/ImsFileIO.h"
#include "core/engine/IofTargetShape.h"
#include "core/engine/tests/EngineTestUtil.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

namespace {

// Builds small IMS files in memory and checks what ImsFileIO and IofTargetShape read from them.
// The builder appends records to one byte string, whose size doubles as the file offset of the
// next record, so a record is written before the one that points to it. Patch and Composite both
// end in Table, which notes its own offset for the directory that Finish appends. The tests write
// the bytes to disk, open and scan them, and falsify single fields to see bad entries dropped
// while good ones survive.
class ImsBuilder {
public:
    explicit ImsBuilder(bool swap, std::int32_t version = 2, std::int32_t bom = 1) : m_swap(swap)
    {
        Int(0x696d7366);
        Int(12345);
        Int(version);
        Int(bom);
        Int(0);
        Int(0);
        // Records start at offset 4096. Their lengths are multiples of 8, so the doubles behind a
        // 16-byte record header stay 8-byte aligned in the file.
        m_data.resize(4096, '\0');
    }

    /// A patch of n triangles, each an array of 9 corner values listed in an int array;
    /// `arrayCount` overrides the element count of the triangles' arrays.
    void Patch(std::int32_t key, const std::vector<double>& corners, int arrayCount = -1)
    {
        const std::int32_t n = static_cast<std::int32_t>(corners.size() / 9);
        std::vector<std::int32_t> arrays;
        for (std::int32_t t = 0; t < n; ++t) {
            arrays.push_back(Here());
            // Only the count word follows arrayCount: the length stays 88 and nine doubles still
            // follow.
            Header(arrayCount < 0 ? 9 : arrayCount, 2, 16 + 8 * 9);
            for (int k = 0; k < 9; ++k)
                Double(corners[static_cast<std::size_t>(9 * t + k)]);
        }
        const std::int32_t list = Here();
        // An odd list gets one filler word, counted in the length but not in n: one triangle gives
        // 16 + 4 * 2 = 24 bytes.
        Header(n, 1, 16 + 4 * (n + n % 2));
        for (std::int32_t a : arrays)
            Int(a);
        if (n % 2 != 0)
            Int(1);
        const std::int32_t ent = Here();
        Header(0, 301, 24);
        Int(n);
        Int(list);
        Table(key, ent);
    }

    /// A composite of no curves: a 24-byte record where a surface is read as 56 bytes.
    void Composite(std::int32_t key)
    {
        const std::int32_t ent = Here();
        Header(0, 205, 24);
        Int(0);
        Int(0);
        Table(key, ent);
    }

    // The entity offset is stored unchecked, so a test can point it outside the file.
    void Table(std::int32_t key, std::int32_t entity)
    {
        const std::int32_t at = Here();
        Header(1, 103, 32);
        Int(key);
        Int(1);
        Int(entity);
        Int(0);
        m_dir.push_back(at);
    }

    // Int appends only to m_data, so the directory is written there and then swapped out, which
    // leaves m_data as it was before the call. The count must come last: a test overwrites it as
    // the final four bytes.
    std::string Finish()
    {
        std::string out = m_data;
        std::swap(out, m_data);
        for (std::int32_t d : m_dir) {
            Int(d);
            Int(103);
        }
        Int(static_cast<std::int32_t>(m_dir.size()));
        std::swap(out, m_data);
        return out;
    }

private:
    std::int32_t Here() const { return static_cast<std::int32_t>(m_data.size()); }
    void Header(std::int32_t count, std::int32_t type, std::int32_t length)
    {
        // Here() is taken before anything is appended, so the first word is the record's own
        // offset.
        Int(Here());
        Int(count);
        Int(type);
        Int(length);
    }
    void Int(std::int32_t v)
    {
        std::uint32_t u = static_cast<std::uint32_t>(v);
        if (m_swap)
            u = __builtin_bswap32(u);
        enginetest::putU32(m_data, u);
    }
    void Double(double d)
    {
        // Low byte first unless reversed: 1.0 ends in the bytes f0 3f, or starts with 3f f0 when
        // swapped.
        std::uint64_t u = std::bit_cast<std::uint64_t>(d);
        if (m_swap)
            u = __builtin_bswap64(u);
        for (int i = 0; i < 8; ++i)
            m_data.push_back(static_cast<char>((u >> (8 * i)) & 0xff));
    }

    bool m_swap;
    std::string m_data;
    std::vector<std::int32_t> m_dir;
};

// The last z is 0.5 for every x, so p[8] has the same expected value whichever patch is returned.
std::vector<double> triangle(double x)
{
    return {x, 0, 0, x + 1, 0, 0, x, 1, 0.5};
}

} // namespace

TEST(ImsFileIOTest, NativeAndReversedFilesReadAlike)
{
    for (bool swap : {false, true}) {
        SCOPED_TRACE(swap);
        ImsBuilder b(swap);
        b.Patch(1, triangle(0));
        b.Patch(2, triangle(5));
        b.Patch(3, {}); // triangle count 0: neither counted nor returned
        b.Patch(4, triangle(10));
        b.Composite(5); // too short for a surface: skipped
        const auto path = enginetest::writeFile(swap ? "swapped.ims" : "native.ims", b.Finish());
        ImsFileIO ims;
        ASSERT_EQ(ims.Open(path.c_str(), 1), 0);
        EXPECT_EQ(ims.IsSwapped(), swap);
        ims.Scan();
        EXPECT_EQ(ims.GetPatchCount(), 3);
        EXPECT_EQ(ims.GetSurfaceCount(), 0);
        int n = 0;
        int points = 0;
        const double* p = ims.GetPatch(1, n, points);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(n, 1);
        EXPECT_EQ(points, 3);
        EXPECT_EQ(p[8], 0.5);
        EXPECT_EQ(ims.GetPatch(4, n, points), nullptr);
        ims.Close();

        IofTargetShape shape;
        ASSERT_EQ(shape.SetShape(path.c_str(), 1), 0);
        EXPECT_EQ(shape.m_nFaceCount, 3);
    }
}

TEST(ImsFileIOTest, OpenFailures)
{
    ImsFileIO ims;
    EXPECT_EQ(ims.Open(enginetest::writeFile("bom.ims", ImsBuilder(false, 2, 0).Finish()).c_str(), 1), -3);
    // At 4200 bytes this is longer than the builder's smallest file of 4100, so the wrong first
    // word is what differs, not a short length.
    EXPECT_EQ(ims.Open(enginetest::writeFile("magic.ims", std::string(4200, 'x')).c_str(), 1), -2);
    EXPECT_EQ(ims.Open((enginetest::scratchDir() / "none.ims").string().c_str(), 1), -1);
}

TEST(ImsFileIOTest, ArraysShorterThanTheirEntityAreSkipped)
{
    ImsBuilder b(false);
    b.Patch(1, triangle(0), 4); // says 4 doubles, the patch needs 9
    b.Patch(2, triangle(5));
    // Adding even 16 to this offset overflows a signed 32-bit integer.
    b.Table(3, 0x7ffffff0); // entity far outside the file
    std::string bytes = b.Finish();
    ImsFileIO ims;
    ASSERT_EQ(ims.Open(enginetest::writeFile("short.ims", bytes).c_str(), 1), 0);
    testing::internal::CaptureStdout();
    ims.Scan();
    (void)testing::internal::GetCapturedStdout();
    EXPECT_EQ(ims.GetPatchCount(), 1);

    // A directory count larger than the file.
    bytes.replace(bytes.size() - 4, 4, std::string("\xff\xff\xff\x0f", 4));
    // Open still succeeds, as the false count of 268435455 entries shows only in Scan.
    ASSERT_EQ(ims.Open(enginetest::writeFile("dir.ims", bytes).c_str(), 1), 0);
    ims.Scan();
    EXPECT_EQ(ims.GetPatchCount(), 0);

    IofTargetShape shape;
    enginetest::CapturedLog log("ims0.log");
    log.attach(shape);
    // Here -2 means that no patch was read, unlike the -2 Open gives for a wrong first word.
    EXPECT_EQ(shape.SetShape(enginetest::writeFile("dir2.ims", bytes).c_str(), 1), -2);
    EXPECT_EQ(log.text(), "### IofTargetShape::ReadImsFile : Patch Surface count = 0\n"
                          "### IofTargetShape::SetShape : status = -2\n");
}
