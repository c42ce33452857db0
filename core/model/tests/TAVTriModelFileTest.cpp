// The model file: exact bytes, read-back, and hand-built files with one fault each.
#include "core/model/TAVTriModel.h"

#include "core/model/ModelFileIO.h"
#include "core/model/tests/ModelTestFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>

namespace {

/// Little-endian record builder for hand-made model files.
class Bytes {
public:
    Bytes& i32(std::int32_t v)
    {
        for (int i = 0; i < 4; ++i)
            s_ += char(std::uint32_t(v) >> (8 * i));
        return *this;
    }
    Bytes& f64(double v)
    {
        std::uint64_t u;
        std::memcpy(&u, &v, 8);
        for (int i = 0; i < 8; ++i)
            s_ += char(u >> (8 * i));
        return *this;
    }
    Bytes& text(const std::string& t)
    {
        s_ += t;
        return *this;
    }
    Bytes& header(const std::string& name = "FormatPMModel", std::int32_t total = 0)
    {
        return i32(0).i32(std::int32_t(name.size())).text(name).i32(1).i32(4).i32(total);
    }
    Bytes& triangle(double base)
    {
        i32(1001);
        for (int i = 0; i < 9; ++i)
            f64(base + i);
        return *this;
    }
    Bytes& end() { return i32(10000).i32(8).text("EndModel"); }
    const std::string& str() const { return s_; }

private:
    std::string s_;
};

TAVTriModel twoAndZero()
{
    TAVTriModel m;
    TAVTriSurface s;
    s.AddTriangle(TPMVec3D(0, 1, 2), TPMVec3D(3, 4, 5), TPMVec3D(6, 7, 8));
    s.AddTriangle(TPMVec3D(10, 11, 12), TPMVec3D(13, 14, 15), TPMVec3D(16, 17, 18));
    m.AddTriSurface(s);
    m.AddTriSurface(TAVTriSurface());
    return m;
}

} // namespace

TEST(TAVTriModelFile, TwoAndZeroTrianglesGiveTheExactBytesAndReadBackAsOneSurface)
{
    TempFolder dir;
    const std::string path = dir.file("m.mdl");
    ASSERT_TRUE(twoAndZero().WriteModel(path.c_str()));

    const std::string expected =
        Bytes().header("FormatPMModel", 2).i32(1000).i32(2).triangle(0).triangle(10).i32(1000).i32(0).end().str();
    const std::string written = readAll(path);
    EXPECT_EQ(written.size(), 217u);
    EXPECT_EQ(written, expected);

    TAVTriModel back;
    ASSERT_TRUE(back.ReadModel(path.c_str()));
    ASSERT_EQ(back.GetSurfaceNumber(), 1);
    ASSERT_EQ(back.GetTriCountList().GetSize(), 1);
    EXPECT_EQ(back.GetTriCountList()[0], 2);
    EXPECT_EQ(back.GetTriangle(1).V2.z, 18.0);
    EXPECT_EQ(back.GetBox3D().max.x, 16.0);
    EXPECT_EQ(back.GetSurface(0).GetMinMax().min.y, 1.0);
}

TEST(TAVTriModelFile, HandBuiltFiles)
{
    struct Case {
        const char* name;
        std::string bytes;
        bool ok;
        std::vector<int> counts; // the count list after a successful read
    };
    const Case cases[] = {
        {"first tag 1 is not a model file", Bytes().i32(1).i32(4).i32(0).end().str(), false, {}},
        {"second tag must be the count record",
         Bytes().i32(0).i32(3).text("abc").i32(2).i32(4).i32(0).str(),
         false,
         {}},
        {"a format name is not compared",
         Bytes().header("Whatever").i32(1000).i32(1).triangle(0).i32(1000).i32(0).end().str(),
         true,
         {1}},
        {"format length beyond the file", Bytes().i32(0).i32(1000).text("abc").str(), false, {}},
        {"negative format length", Bytes().i32(0).i32(-8).header().str(), false, {}},
        // A model is whole or refused: a file cut short was machined as the smaller part it held.
        {"header only is cut short", Bytes().header().str(), false, {}},
        {"cut off after triangles",
         Bytes().header().i32(1000).i32(1).triangle(0).i32(1000).i32(2).triangle(1).triangle(2).str(),
         false,
         {}},
        {"cut off inside a triangle record",
         Bytes().header().i32(1000).i32(1).triangle(0).i32(1000).i32(1).i32(1001).f64(1).str(),
         false,
         {}},
        {"fewer triangles than the count record gives",
         Bytes().header("FormatPMModel", 3).i32(1000).i32(2).triangle(0).triangle(1).end().str(),
         false,
         {}},
        {"fewer triangles than a surface record gives",
         Bytes().header("FormatPMModel", 1).i32(1000).i32(2).triangle(0).end().str(),
         false,
         {}},
        {"bytes after the end record", Bytes().header().i32(1000).i32(1).triangle(0).end().i32(0).str(), false, {}},
        {"a lone unknown tag is skipped",
         Bytes().header().i32(1000).i32(2).triangle(0).i32(77).triangle(1).end().str(),
         true,
         {2}},
        {"a surface count the file cannot hold",
         Bytes().header().i32(1000).i32(0x7fffffff).triangle(0).end().str(),
         false,
         {}},
        {"a total the file cannot hold",
         Bytes().header("FormatPMModel", 0x7fffffff).i32(1000).i32(1).triangle(0).end().str(),
         false,
         {}},
        {"a negative announced count", Bytes().header().i32(1000).i32(-5).triangle(0).end().str(), false, {}},
        {"empty surfaces in the file are dropped",
         Bytes()
             .header()
             .i32(1000)
             .i32(0)
             .i32(1000)
             .i32(1)
             .triangle(0)
             .i32(1000)
             .i32(0)
             .i32(1000)
             .i32(2)
             .triangle(1)
             .triangle(2)
             .end()
             .str(),
         true,
         {1, 3}},
        {"empty file", std::string(), false, {}},
    };
    TempFolder dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("case.mdl");
        writeAll(path, c.bytes);
        TAVTriModel m;
        TAVTriSurface before;
        before.AddTriangle(TPMVec3D(-1, -1, -1), TPMVec3D(-2, -1, -1), TPMVec3D(-1, -2, -1));
        m.AddTriSurface(before);
        std::string why;
        EXPECT_EQ(m.ReadModel(path.c_str(), &why), c.ok);
        // The check without the triangles says what the reading says.
        EXPECT_EQ(TAVTriModel::CheckModelFile(path.c_str(), 1e9), c.ok ? std::string() : why);
        if (!c.ok) {
            EXPECT_EQ(m.GetTriNumber(), 1); // untouched
            continue;
        }
        ASSERT_EQ(m.GetTriCountList().GetSize(), int(c.counts.size()));
        for (std::size_t i = 0; i < c.counts.size(); ++i)
            EXPECT_EQ(m.GetTriCountList()[int(i)], c.counts[i]);
    }
}

namespace {

/// Writes `bytes` as the model file `path` and expects its check to say what the read model says
/// of its corners (reach 2000); returns that, empty for a file of usable corners.
std::string expectCheckAsRead(const std::string& path, const std::string& bytes)
{
    writeAll(path, bytes);
    TAVTriModel m;
    EXPECT_TRUE(m.ReadModel(path.c_str()));
    std::string want = m.NotFiniteCorner();
    if (want.empty())
        want = m.CornerBeyond(2000);
    EXPECT_EQ(TAVTriModel::CheckModelFile(path.c_str(), 2000), want);
    return want;
}

} // namespace

// The check of a model file without its triangles names the corner the read model names: the
// first corner that is no finite number anywhere in the file before the first one beyond the
// reach, and a whole file of usable corners passes.
TEST(TAVTriModelFile, CheckNamesTheCornerTheReadModelNames)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::vector<std::vector<double>> triangles;
    };
    const Case cases[] = {
        {"usable", {{0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 1, 1, 0, 1, 0, 1, 1}}},
        {"beyond, then not finite", {{0, 0, 0, 3000, 0, 0, 0, 1, 0}, {0, 0, 0, 1, nan, 0, 0, 1, 0}}},
        {"not finite after a corner beyond in one triangle", {{0, 0, 0, -2500, 0, 0, 0, inf, 0}}},
        {"beyond only, in the second corner", {{0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 0, 0, 1, 0, 0, 0, 1, 2001}}},
    };
    TempFolder dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b;
        b.header("FormatPMModel", static_cast<std::int32_t>(c.triangles.size()))
            .i32(1000)
            .i32(static_cast<std::int32_t>(c.triangles.size()));
        for (const std::vector<double>& t : c.triangles) {
            b.i32(1001);
            for (const double v : t)
                b.f64(v);
        }
        const std::string want = expectCheckAsRead(dir.file("check.mdl"), b.end().str());
        EXPECT_EQ(want.empty(), std::string(c.name) == "usable") << want;
    }
}

// A model of many triangles is checked in pieces: the first fault of the whole file is named
// wherever the pieces' faults lie, as the model read whole names it.
TEST(TAVTriModelFile, CheckOfManyTrianglesNamesTheFirstFaultOfTheFile)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr int kTriangles = 40000;
    struct Fault {
        int triangle; // 0 up
        int coordinate;
        double value;
    };
    struct Case {
        const char* name;
        std::vector<Fault> faults;
    };
    const Case cases[] = {
        {"beyond early, not finite late", {{3, 4, 2500}, {37000, 0, nan}}},
        {"not finite early, beyond late", {{9000, 8, nan}, {30000, 1, -2500}}},
        {"beyond in two places", {{39999, 2, 2001}, {25000, 5, 2600}}},
        {"not finite in two places", {{20000, 7, nan}, {12345, 3, std::numeric_limits<double>::infinity()}}},
        {"the last triangle alone", {{kTriangles - 1, 6, nan}}},
    };
    TempFolder dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes b;
        b.header("FormatPMModel", kTriangles).i32(1000).i32(kTriangles);
        for (int t = 0; t < kTriangles; ++t) {
            b.i32(1001);
            for (int k = 0; k < 9; ++k) {
                double v = (t % 100) * 0.5 + k;
                for (const Fault& f : c.faults)
                    if (f.triangle == t && f.coordinate == k)
                        v = f.value;
                b.f64(v);
            }
        }
        EXPECT_FALSE(expectCheckAsRead(dir.file("many.mdl"), b.end().str()).empty());
    }
}

TEST(TAVTriModelFile, WriterFailuresLeaveNoFileBehind)
{
    TempFolder dir;
    const std::string path = dir.file("m.mdl");
    TAVTriModel empty;
    writeAll(path, "keep");
    EXPECT_FALSE(empty.WriteModel(path.c_str()));
    EXPECT_EQ(readAll(path), "keep");

    EXPECT_FALSE(twoAndZero().WriteModel(dir.file("no/such/folder/m.mdl").c_str()));
    EXPECT_FALSE(TAVTriModel().ReadModel(dir.file("missing.mdl").c_str()));

    // The final name is a folder: the rename fails, and the partial file is removed.
    const std::string folder = dir.file("taken");
    std::filesystem::create_directory(folder);
    std::filesystem::create_directory(folder + "/x");
    EXPECT_FALSE(twoAndZero().WriteModel(folder.c_str()));
    EXPECT_FALSE(twoAndZero().WriteBinarySTLModel(folder.c_str()));
    EXPECT_FALSE(twoAndZero().WriteTxtSTLModel(folder.c_str()));
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, 2); // m.mdl and the folder
}

namespace {

TEST(TAVTriModelFile, TwoWritersOfOneNameEachWriteAFileOfTheirOwn)
{
    // Two runs writing the same model name at once shared one temporary name: the second
    // emptied the first one's file, and the name got a mix of both.
    TempFolder dir;
    const std::string path = dir.file("m.mdl");
    const std::string first(3 << 20, 'a'), second = "second";
    tavmodel::ReplacingFile a, b;
    ASSERT_TRUE(a.open(path.c_str()));
    ASSERT_TRUE(b.open(path.c_str()));
    a.append(first);
    b.append(second);
    ASSERT_TRUE(a.commit());
    EXPECT_EQ(readAll(path), first);
    ASSERT_TRUE(b.commit());
    EXPECT_EQ(readAll(path), second);
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, 1);
}

} // namespace
