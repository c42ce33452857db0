// Text and binary STL: our own files, hand-made faulty ones, and STL files written by others.
#include "core/model/TAVTriModel.h"

#include "core/TAVCAMCommon.h"
#include "core/model/tests/ModelTestFiles.h"
#include "platform/NamedSemaphore.h"
#include "platform/Process.h"
#include "platform/SharedMemory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace {

// Checks the STL readers and writers of the triangle model against texts and byte strings built in
// memory, and against a sample mesh and a converter program if they are installed. The helpers
// below build well-formed files; the tests write them to a temporary folder, often after damaging
// one spot, read them back and compare triangle counts, coordinates, boxes and fault texts. Many
// cases start with a model that already holds a triangle, which shows whether a read replaces,
// extends or leaves it. The progress test alone also needs named shared memory, which it creates
// and removes itself.
const std::string kSpiderAscii = "/usr/share/assimp/models/STL/Spider_ascii.stl";
const std::string kSpiderBinary = "/usr/share/assimp/models/STL/Spider_binary.stl";
const std::string kAdmesh = "/usr/bin/admesh";

// One facet takes seven lines, and the line numbers in the expected fault texts depend on that.
// Its vertices are (x, 1.5, -20), (x+1, 1.5, -20) and (x+2, 1.5, -20); std::to_string writes x
// with six decimals, so 3 appears as 3.000000.
std::string textFacet(const char* indent, double x, const char* eol = "\n")
{
    std::string s = std::string("facet normal 0 0 1") + eol + indent + "outer loop" + eol;
    for (int v = 0; v < 3; ++v)
        s += std::string(indent) + indent + "vertex " + std::to_string(x + v) + " 1.5 -2e1" + eol;
    return s + indent + "endloop" + eol + "endfacet" + eol;
}

std::string textSTL(int facets, const char* indent = "  ", const char* eol = "\n")
{
    std::string s = std::string("solid test") + eol;
    for (int i = 0; i < facets; ++i)
        s += textFacet(indent, i, eol);
    return s + "endsolid test" + eol;
}

// Copies the bit pattern and appends it lowest byte first by shifting, so the bytes are
// little-endian whatever the host's order.
void putF32(std::string& s, float f)
{
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    for (int i = 0; i < 4; ++i)
        s += char(u >> (8 * i));
}

/// A binary STL with `announced` in the header and `facets` facets of vertices (i, i+1, i+2).
std::string binarySTL(std::uint32_t announced, int facets)
{
    // The layout is 80 header bytes, a four-byte count and 50 bytes per facet: 12 for the normal,
    // 36 for the vertices and 2 attribute bytes. The tests compute their patch offsets from these
    // sizes.
    std::string s(80, 'x');
    for (int i = 0; i < 4; ++i)
        s += char(announced >> (8 * i));
    for (int f = 0; f < facets; ++f) {
        for (int i = 0; i < 3; ++i)
            putF32(s, 0.0f);
        // The nine coordinates of facet f are the consecutive numbers f to f+8, so V0.x is f, V1.x
        // is f+3 and V2.z is f+8. A facet read into the wrong place is therefore recognisable by
        // its values.
        for (int i = 0; i < 9; ++i)
            putF32(s, float(f + i));
        s += std::string(2, '\0');
    }
    return s;
}

TAVTriModel oneTriangle(const TPMVec3D& a, const TPMVec3D& b, const TPMVec3D& c)
{
    TAVTriModel m;
    TAVTriSurface s;
    s.AddTriangle(a, b, c);
    m.AddTriSurface(s);
    return m;
}

// The count list holds running totals, not the size of each surface: surfaces of 100001 and 1
// triangles give {100001, 100002}.
std::vector<int> counts(const TAVTriModel& m)
{
    std::vector<int> out;
    out.reserve(static_cast<std::size_t>(m.GetTriCountList().GetSize()));
    for (int i = 0; i < m.GetTriCountList().GetSize(); ++i)
        out.push_back(m.GetTriCountList()[i]);
    return out;
}

} // namespace

TEST(TAVTriModelTextSTL, WritesTheFixedLayout)
{
    TempFolder dir;
    const std::string path = dir.file("t.stl");
    // The edges (2, 0, 0) and (0, 0.5, 1.25) have the cross product (0, -2.5, 1) of length
    // 2.692582, which gives the normal (0, -0.928477, 0.371391) expected below.
    const TAVTriModel m = oneTriangle(TPMVec3D(0, 0, 0), TPMVec3D(2, 0, 0), TPMVec3D(0, 0.5, 1.25));
    ASSERT_TRUE(m.WriteTxtSTLModel(path.c_str()));
    EXPECT_EQ(readAll(path), "solid Write Relievo\n"
                             "facet normal  0.000000  -0.928477  0.371391\n"
                             "  outer loop\n"
                             "    vertex 0.000000 0.000000 0.000000\n"
                             "    vertex 2.000000 0.000000 0.000000\n"
                             "    vertex 0.000000 0.500000 1.250000\n"
                             "  endloop\n"
                             "endfacet\n"
                             "endsolid \n");
    // A model without triangles is refused instead of being written as an empty solid.
    EXPECT_FALSE(TAVTriModel().WriteTxtSTLModel(path.c_str()));
}

TEST(TAVTriModelTextSTL, ReadsWhatOthersWrite)
{
    struct Case {
        const char* name;
        std::string text;
        bool ok;
        std::vector<int> counts;
        const char* fault; // part of the reason given for a failed read
    };
    std::string badVertex = textSTL(2);
    badVertex.replace(badVertex.rfind("1.5 -2e1"), 8, "1.5 oops");
    std::string shortVertex = textSTL(1);
    shortVertex.replace(shortVertex.find("1.5 -2e1"), 8, "1.5");
    std::string noEnd = textSTL(2);
    noEnd.resize(noEnd.rfind("endsolid"));
    std::string cutInLoop = textSTL(2);
    cutInLoop.resize(cutInLoop.rfind("  endloop"));
    std::string cutInVertices = textSTL(2);
    cutInVertices.resize(cutInVertices.rfind("    vertex"));
    // Keeps "-2" of "-2e1", which is still a valid number but a different one. The read has to
    // fail because the facet never ends, since the value itself looks fine.
    std::string cutInNumber = textSTL(2);
    cutInNumber.resize(cutInNumber.rfind("-2e1") + 2);
    const std::string upper = "SOLID  Untitled1\n  FACET NORMAL  0.00000000E+00  0.00000000E+00  1.00000000E+00\n"
                              "    OUTER LOOP\n      VERTEX -1.96850394E+00  1.96850394E+00  1.96850394E+00\n"
                              "      VERTEX -1.96850394E+00 -1.96850394E+00  1.96850394E+00\n"
                              "      VERTEX  1.96850394E+00 -1.96850394E+00  1.96850394E+00\n"
                              "    ENDLOOP\n  ENDFACET\nENDSOLID  Untitled1\n";
    const std::string mixed = "Solid x\r\nFacet Normal 0 0 1\r\nOuter Loop\r\nVertex 0 0 0\r\nVERTEX 1 0 0\r\n"
                              "vertex 0 1 0\r\nEndLoop\r\nEndFacet\r\nEndSolid x\r\n";
    const Case cases[] = {
        {"plain", textSTL(3), true, {3}, nullptr},
        {"tab indents and CRLF", textSTL(2, "\t", "\r\n"), true, {2}, nullptr},
        {"upper-case keywords and exponents", upper, true, {1}, nullptr},
        {"mixed-case keywords", mixed, true, {1}, nullptr},
        {"three solids", textSTL(2) + textSTL(1) + upper, true, {4}, nullptr},
        {"solids with blank lines between", textSTL(1) + "\n  \n" + mixed, true, {2}, nullptr},
        {"a vertex line that is not a number fails the read",
         badVertex,
         false,
         {},
         "line 13: \"vertex 3.000000 1.5 oops\""},
        {"a vertex line with two numbers fails the read",
         shortVertex,
         false,
         {},
         "line 4: \"vertex 0.000000 1.5\" is not"},
        {"no endsolid line", noEnd, false, {}, "ends at line 15 without the \"endsolid\" of the solid of line 1"},
        {"the second solid without endsolid", textSTL(1) + noEnd, false, {}, "of the solid of line 10"},
        {"cut off after the last vertex", cutInLoop, false, {}, "ends at line 13 inside a facet"},
        {"cut off among the vertices", cutInVertices, false, {}, "ends at line 12 inside a facet"},
        {"cut off inside a number", cutInNumber, false, {}, "inside a facet"},
        {"loops without facet lines (nothing announced)",
         "solid\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\nendfacet\nendsolid\n",
         true,
         {1},
         nullptr},
        {"no facets at all", "solid empty\nendsolid empty\n", false, {}, "no facets"},
        {"signs and exponents",
         "solid\nfacet normal 0 0 0\nouter loop\nvertex +1 -2 3e-1\nvertex 1.5E2 .5 -0\nvertex 0 0 "
         "0\nendloop\nendfacet\nendsolid\n",
         true,
         {1},
         nullptr},
    };
    TempFolder dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("case.stl");
        writeAll(path, c.text);
        // The triangle held beforehand must vanish in every case. A successful text read replaces
        // the model, and a read that fails on the content leaves it empty, which is why the
        // failing cases expect no counts.
        TAVTriModel m = oneTriangle(TPMVec3D(9, 9, 9), TPMVec3D(8, 9, 9), TPMVec3D(9, 8, 9));
        std::string fault;
        EXPECT_EQ(m.ReadTxtSTLModel(path.c_str(), &fault), c.ok);
        EXPECT_EQ(counts(m), c.counts);
        // Only a part of the reason is compared, so the rest of the wording may change without
        // breaking the test.
        if (c.fault) {
            EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
        }
    }
    TAVTriModel m;
    writeAll(dir.file("s.stl"), upper);
    ASSERT_TRUE(m.ReadTxtSTLModel(dir.file("s.stl").c_str()));
    EXPECT_EQ(m.GetTriangle(0).V0.x, -1.96850394);
    EXPECT_EQ(m.GetTriangle(0).V1.y, -1.96850394);
    // Covers number forms that a simple parser may miss: a leading plus, a missing digit before
    // the point, a signed zero and exponents in either case. The comparisons below are exact, so
    // 3e-1 must become the same double as the literal 0.3.
    writeAll(dir.file("s.stl"), "solid\nfacet normal 0 0 0\nouter loop\nvertex +1 -2 3e-1\nvertex 1.5E2 .5 -0\nvertex "
                                "0 0 0\nendloop\nendfacet\nendsolid\n");
    ASSERT_TRUE(m.ReadTxtSTLModel(dir.file("s.stl").c_str()));
    EXPECT_EQ(m.GetTriangle(0).V0.x, 1.0);
    EXPECT_EQ(m.GetTriangle(0).V0.y, -2.0);
    EXPECT_EQ(m.GetTriangle(0).V0.z, 0.3);
    EXPECT_EQ(m.GetTriangle(0).V1.x, 150.0);
    EXPECT_EQ(m.GetTriangle(0).V1.y, 0.5);
    EXPECT_FALSE(m.ReadTxtSTLModel(dir.file("missing.stl").c_str()));
    EXPECT_EQ(m.GetTriNumber(), 1); // a file that cannot be opened leaves the model
}

TEST(TAVTriModelSTL, LargeFilesSplitIntoSurfacesOf100001)
{
    TempFolder dir;
    // The two sizes sit on either side of the split: 100001 facets still fit one surface, and one
    // more starts a second surface holding a single triangle.
    for (const int n : {100001, 100002}) {
        SCOPED_TRACE(n);
        std::string text = "solid big\n";
        // Takes only the header and the count from the helper; the loop appends the 50-byte
        // facets. They are all zeros, so degenerate triangles must be counted like others.
        std::string binary = binarySTL(std::uint32_t(n), 0);
        for (int i = 0; i < n; ++i) {
            text += "facet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\nendfacet\n";
            binary += std::string(12, '\0') + std::string(36, '\0') + std::string(2, '\0');
        }
        text += "endsolid big\n";
        writeAll(dir.file("big.stl"), text);
        writeAll(dir.file("big.bin.stl"), binary);
        const std::vector<int> expected = n == 100001 ? std::vector<int>{100001} : std::vector<int>{100001, 100002};
        TAVTriModel t;
        ASSERT_TRUE(t.ReadTxtSTLModel(dir.file("big.stl").c_str()));
        EXPECT_EQ(counts(t), expected);
        TAVTriModel b;
        ASSERT_TRUE(b.ReadBinarySTLModel(dir.file("big.bin.stl").c_str()));
        EXPECT_EQ(counts(b), expected);
    }
}

TEST(TAVTriModelBinarySTL, WritesHeaderFacetsAndZeroNormalOfADegenerateTriangle)
{
    TempFolder dir;
    const std::string path = dir.file("b.stl");
    // All three corners coincide, so the cross product has length zero. The file must then hold a
    // zero normal, not the NaN that dividing by that length would give.
    TAVTriModel m = oneTriangle(TPMVec3D(1, 1, 1), TPMVec3D(1, 1, 1), TPMVec3D(1, 1, 1));
    TAVTriSurface s;
    s.AddTriangle(TPMVec3D(0, 0, 0), TPMVec3D(4, 0, 0), TPMVec3D(0, 2, 0));
    m.AddTriSurface(s);
    ASSERT_TRUE(m.WriteBinarySTLModel(path.c_str()));
    // The title is 24 characters long and the 56 zero bytes fill it up to the 80 of the header.
    std::string expected = "BinarySTL Conv TriModel " + std::string(56, '\0');
    // The explicit length is needed because the literal contains zero bytes; without it the string
    // would end after the first byte. The count 2 covers the triangles of both surfaces.
    expected += std::string("\x02\0\0\0", 4);
    for (float f : {0.f, 0.f, 0.f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f})
        putF32(expected, f);
    expected += std::string(2, '\0');
    for (float f : {0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 4.f, 0.f, 0.f, 0.f, 2.f, 0.f})
        putF32(expected, f);
    expected += std::string(2, '\0');
    EXPECT_EQ(readAll(path), expected);
    EXPECT_FALSE(TAVTriModel().WriteBinarySTLModel(path.c_str()));
}

TEST(TAVTriModelBinarySTL, ReadsByBytesNotByTheAnnouncedCount)
{
    struct Case {
        const char* name;
        std::string bytes;
        bool ok;
        int triangles; // after the call, the one triangle held before included
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::string nanFirst = binarySTL(2, 2);
    // Offset 84 + 12 + 4 * 7 is V2.y of the first facet. A NaN there makes the read fail.
    std::memcpy(&nanFirst[84 + 12 + 4 * 7], &nan, 4);
    std::string nanLater = binarySTL(2, 2);
    // One facet further on, this is V0.z of the second facet, where a NaN is accepted and the
    // triangle stays in the model.
    std::memcpy(&nanLater[84 + 50 + 12 + 4 * 2], &nan, 4);
    std::string cut = binarySTL(3, 3);
    // One missing byte makes the third facet incomplete. The two whole ones are read and join the
    // triangle already held, giving 3.
    cut.resize(cut.size() - 1);
    const Case cases[] = {
        {"10 announced, 12 there", binarySTL(10, 12), true, 13},
        {"cut in the last facet", cut, true, 3},
        {"NaN in the first facet", nanFirst, false, 1},
        {"NaN in a later facet is kept", nanLater, true, 3},
        {"zero announced", binarySTL(0, 2), false, 1},
        {"negative announced", binarySTL(0x80000000u, 2), false, 1},
        {"header only", binarySTL(5, 0), false, 1},
        {"short header", std::string(50, 'x'), false, 1},
    };
    TempFolder dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("case.stl");
        writeAll(path, c.bytes);
        TAVTriModel m = oneTriangle(TPMVec3D(9, 9, 9), TPMVec3D(8, 9, 9), TPMVec3D(9, 8, 9));
        EXPECT_EQ(m.ReadBinarySTLModel(path.c_str()), c.ok);
        // Unlike the text reader, the binary reader adds to the model: 12 facets and the one held
        // make 13, and a failed read leaves that one in place.
        EXPECT_EQ(m.GetTriNumber(), c.triangles);
        int total = 0;
        for (int s = 0; s < m.GetSurfaceNumber(); ++s)
            total += m.GetSurface(s).GetTriNumber();
        EXPECT_EQ(total, c.triangles);
    }
}

TEST(TAVTriModelBinarySTL, LargeFilesKeepFacetOrderAndBoxesAcrossSurfaces)
{
    // Several surfaces, a NaN in the first facet of a later surface (kept), a facet cut short
    // at the end (dropped), and a model that already holds a surface.
    constexpr int kFacets = 250003;
    // The count announces only 10 facets, so the size of the file has to decide how many are read.
    std::string bytes = binarySTL(10, kFacets);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::memcpy(&bytes[84 + 100001 * 50 + 12 + 4 * 3], &nan, 4); // V1.x of facet 100001
    // 30 bytes are less than the 50 of a facet, so they must not become a triangle.
    bytes += std::string(30, '\0');
    TempFolder dir;
    const std::string path = dir.file("order.stl");
    writeAll(path, bytes);
    // Every thread count reads the same model: all surfaces on this thread, two workers taking
    // turns, one worker per hardware thread.
    for (const int threads : {1, 2, 0}) {
        SCOPED_TRACE(threads);
        TAVTriModel m = oneTriangle(TPMVec3D(-1, -1, -1), TPMVec3D(-2, -1, -1), TPMVec3D(-1, -2, -1));
        ASSERT_TRUE(m.ReadBinarySTLModel(path.c_str(), threads));
        // The held triangle keeps its own surface. The 250003 facets then fill surfaces of 100001,
        // 100001 and 50001, which gives the running totals 1, 100002, 200003 and 250004.
        EXPECT_EQ(counts(m), (std::vector<int>{1, 100002, 200003, 250004}));
        int f = 0;
        // Starts at 1 to skip the surface held before. The facet index f runs on across surfaces,
        // so a block placed in the wrong surface shows up at once.
        for (int s = 1; s < m.GetSurfaceNumber(); ++s) {
            SCOPED_TRACE(s);
            const TAVTriSurface& surface = m.GetSurface(s);
            const int first = f;
            for (const TPMTriangle& t : surface.GetTriangles()) {
                // Checked apart because a NaN compares unequal to everything, so the test of the
                // other facets would report it as out of place.
                if (f == 100001)
                    EXPECT_TRUE(std::isnan(t.V1.x));
                else if (t.V0.x != f || t.V1.x != f + 3 || t.V2.z != f + 8) // EXACT: small integers
                    ADD_FAILURE() << "facet " << f << " out of place";
                ++f;
            }
            // For the second surface read this also shows that the NaN in its first facet does not
            // spoil the box: the minimum is still that facet's V0.x, 100001.
            EXPECT_EQ(surface.GetMinMax().min.x, first);
            EXPECT_EQ(surface.GetMinMax().max.z, f - 1 + 8);
        }
        EXPECT_EQ(f, kFacets);
        // The whole box joins old and new parts: its minimum comes from the triangle held before
        // and its maximum from the last facet read.
        EXPECT_EQ(m.GetBox3D().min.x, -2);
        EXPECT_EQ(m.GetBox3D().max.z, kFacets - 1 + 8);
    }
}

TEST(TAVTriModelSTL, ProgressGoesToTheSharedBlock)
{
    const std::string suffix = std::to_string(::testing::UnitTest::GetInstance()->random_seed());
    const std::string block = "CarvonaModelTestMem" + suffix;
    const std::string semaphore = "CarvonaModelTestSem" + suffix;
    // The names have to be set before the block is created, so that the test works on a block of
    // its own.
    TAVCAMCommon::UseObjectNames(block, semaphore);
    ASSERT_TRUE(TAVCAMCommon::CreateCommonShareMem());
    struct Case {
        int facets;
        std::int32_t max;
        std::int32_t last; // the value of the last facet index divisible by 10
    };
    // Progress is the facet index scaled to the maximum and cut to a whole number: 20 * 100 / 25
    // is 80, and 200000 * 1000 / 200005 is 999.97, so 999.
    const Case cases[] = {
        {25, 100, 80},       // facet 20 of 25
        {200005, 1000, 999}, // facet 200000 of 200005, in the last of two surfaces
    };
    TempFolder dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.facets);
        TAVCAMCommon::SetProgressMinMax(0, c.max);
        writeAll(dir.file("p.stl"), binarySTL(std::uint32_t(c.facets), c.facets));
        TAVTriModel m;
        // The checks in this loop are EXPECTs, which do not leave the test, so a failure still
        // reaches the clean-up of the block and the semaphore.
        EXPECT_TRUE(m.ReadBinarySTLModel(dir.file("p.stl").c_str()));
        std::int32_t value = -1;
        EXPECT_TRUE(TAVCAMCommon::GetProgressRatio(value));
        EXPECT_EQ(value, c.last);
    }
    EXPECT_TRUE(TAVCAMCommon::CloseCommonShareMem());
    platform::NamedSemaphore::remove(semaphore);
    platform::SharedMemory::remove(block);
}

TEST(TAVTriModelSTL, SpiderInAsciiAndBinaryIsTheSameMesh)
{
    if (!std::filesystem::exists(kSpiderAscii) || !std::filesystem::exists(kSpiderBinary))
        GTEST_SKIP() << "assimp-testmodels is not installed";
    TAVTriModel ascii;
    TAVTriModel binary;
    ASSERT_TRUE(ascii.ReadTxtSTLModel(kSpiderAscii.c_str()));
    ASSERT_TRUE(binary.ReadBinarySTLModel(kSpiderBinary.c_str()));
    ASSERT_EQ(ascii.GetTriNumber(), 1368);
    ASSERT_EQ(binary.GetTriNumber(), 1368);
    for (int i = 0; i < 1368; ++i) {
        for (int v = 0; v < 3; ++v) {
            for (int c = 0; c < 3; ++c) {
                const double a = ascii.GetTriangle(i)[v][c];
                const double b = binary.GetTriangle(i)[v][c];
                // The binary file holds 32-bit floats and the text file decimals, so the values
                // agree only to rounding. The tolerance grows with the coordinate but never falls
                // below 1e-6, which keeps values near zero comparable.
                ASSERT_NEAR(a, b, 1e-6 * std::max(1.0, std::fabs(a))) << i << ' ' << v << ' ' << c;
            }
        }
    }

    // Our binary STL of it has the same size, and another program reads it as 1368 facets.
    TempFolder dir;
    const std::string ours = dir.file("spider.stl");
    ASSERT_TRUE(ascii.WriteBinarySTLModel(ours.c_str()));
    // 84 bytes of header and count plus 1368 facets of 50 bytes make 68484.
    EXPECT_EQ(std::filesystem::file_size(ours), 68484u);
    TAVTriModel again;
    ASSERT_TRUE(again.ReadBinarySTLModel(ours.c_str()));
    EXPECT_EQ(again.GetTriNumber(), 1368);

    // The checks above have already run by now; only the comparison with the other program is left
    // out.
    if (!std::filesystem::exists(kAdmesh))
        GTEST_SKIP() << "admesh is not installed";
    const std::string converted = dir.file("admesh.stl");
    platform::Process admesh;
    // With --no-check the program converts without checking or repairing the mesh, so the facets
    // can be compared by count and by index.
    ASSERT_TRUE(admesh.start(kAdmesh, {"--no-check", "--write-ascii-stl=" + converted, ours})) << admesh.error();
    ASSERT_EQ(admesh.wait(60000), platform::Process::WaitResult::Exited);
    EXPECT_EQ(admesh.exitCode(), 0);
    TAVTriModel fromAdmesh;
    ASSERT_TRUE(fromAdmesh.ReadTxtSTLModel(converted.c_str()));
    ASSERT_EQ(fromAdmesh.GetTriNumber(), 1368);
    // Samples every 97th facet, with a wider tolerance because the values have passed through
    // floats and another program's decimal text.
    for (int i = 0; i < 1368; i += 97)
        EXPECT_NEAR(fromAdmesh.GetTriangle(i).V1.y, again.GetTriangle(i).V1.y, 1e-4);
}

namespace {

// A file counts as binary when its size is exactly 84 + 50 * count. Two facets announced need 184
// bytes; with three present the file has 234, so it is taken for text and the read fails.
// ReadBinarySTLModel, called directly, is more lenient and accepts such a mismatch.
TEST(TAVTriModelSTL, KindIsBinaryOnlyWhenTheSizeMatchesTheFacetCount)
{
    TempFolder dir;
    struct Case {
        const char* what;
        std::string bytes;
        bool binary;
        int triangles; // read by ReadSTLModel; -1 when it fails
    };
    // A text STL is long enough to look like a binary one with some count at offset 80 and a
    // first facet of finite numbers: only its size tells.
    const Case cases[] = {
        {"text", textSTL(3), false, 3},
        {"binary", binarySTL(2, 2), true, 2},
        {"binary without facets", binarySTL(0, 0), true, -1},
        {"binary with a facet too many", binarySTL(2, 3), false, -1},
        {"binary cut short", binarySTL(3, 2), false, -1},
        {"shorter than a header", std::string(50, 'x'), false, -1},
    };
    // Detection and reading are checked separately because they can differ: 84 bytes with a count
    // of 0 are recognised as binary, yet the read fails for lack of facets.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.file("model.stl");
        writeAll(path, c.bytes);
        EXPECT_EQ(TAVTriModel::IsBinarySTLFile(path.c_str()), c.binary);
        TAVTriModel model;
        EXPECT_EQ(model.ReadSTLModel(path.c_str()), c.triangles >= 0);
        if (c.triangles >= 0) {
            EXPECT_EQ(model.GetTriNumber(), c.triangles);
        }
    }
    EXPECT_FALSE(TAVTriModel::IsBinarySTLFile(dir.file("missing.stl").c_str()));
}

TEST(TAVTriModelSTL, SpiderInAsciiImportsAsText)
{
    if (!std::filesystem::exists(kSpiderAscii) || !std::filesystem::exists(kSpiderBinary))
        GTEST_SKIP() << "assimp-testmodels is not installed";
    EXPECT_FALSE(TAVTriModel::IsBinarySTLFile(kSpiderAscii.c_str()));
    EXPECT_TRUE(TAVTriModel::IsBinarySTLFile(kSpiderBinary.c_str()));
    for (const std::string& path : {kSpiderAscii, kSpiderBinary}) {
        SCOPED_TRACE(path);
        TAVTriModel model;
        ASSERT_TRUE(model.ReadSTLModel(path.c_str()));
        EXPECT_EQ(model.GetTriNumber(), 1368);
        // A loose bound on the width of the mesh: bytes decoded in the wrong format could give the
        // right count but hardly coordinates of a sensible size.
        EXPECT_LT(model.GetBox3D().GetMax().x - model.GetBox3D().GetMin().x, 1000.0);
    }
}

} // namespace
