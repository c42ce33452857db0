// The DXF reader end to end: files written by an outside DXF writer (testdata/dxf, made by
// make_fixtures.py) converted into model files, and hand-made hostile texts that must end cleanly.
#include "cadio/CDXFReader.h"

#include "cadio/CDXFElement.h"
#include "cadio/CDXFPolyline.h"
#include "core/TAVCAMCommon.h"
#include "core/model/TAVTriModel.h"
#include "kernel/milling/KQLayerInfo.h"
#include "kernel/milling/KQWorkbay.h"
#include "kernel/model/PmPolygonSurface.h"
#include "math/TPMTriangle.h"
#include "platform/PhysicalMemory.h"
#include "platform/PrivateTempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The full path is also what the run prints, so FixturesGiveTheirTriangles searches the console
// for this same string.
std::string fixture(const std::string& name)
{
    return std::string(CADIO_DXF_FOLDER) + "/" + name;
}

// Binary mode keeps the platform from translating line ends, so two files compare byte for byte. A
// file that cannot be opened gives an empty string rather than an error, so a caller has to rule
// out emptiness before it compares.
std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// GoogleTest builds a new object of this class for each test, so each one works in a folder of its
// own and no model file passes from one test to another. Files do stay between the steps within
// one test. A step that checks for a missing file therefore needs a name not yet written to, or
// the earlier file removed first.
class DxfFiles : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no conversion starts without a
    // usable folder.
    void SetUp() override { ASSERT_TRUE(dir.ok()) << dir.error(); }
    std::string out(const std::string& name = "model.tvm") const { return (dir.path() / name).string(); }

    /// Converts a fixture; the result of the run.
    int convertFile(const std::string& name, const std::string& output)
    {
        // Each run gets a new reader, registered as the current one before it starts, so nothing
        // held in the reader object carries over from the conversion before.
        CDXFReader reader;
        CDXFReader::setCurrent(&reader);
        return reader.run(fixture(name), output);
    }
    /// Converts a text, handed over from a buffer of exactly its size (a string's terminating
    /// zero would hide a read one byte past the end); the result of the run.
    int convertText(const std::string& text, const std::string& output)
    {
        // For the empty text the vector holds nothing and its data() may be null, so the reader
        // then gets a view of size 0 that may have no address behind it.
        const std::vector<char> exact(text.begin(), text.end());
        CDXFReader reader;
        CDXFReader::setCurrent(&reader);
        return reader.runText(std::string_view(exact.data(), exact.size()), output.c_str());
    }
    /// The model at `path`; fails the test when it cannot be read.
    TAVTriModel model(const std::string& path)
    {
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. After a failed read the model is still returned, and the caller's own
        // checks then run on whatever was loaded.
        TAVTriModel m;
        EXPECT_TRUE(m.ReadModel(path.c_str())) << path;
        return m;
    }

    // Being a member, the folder is made together with the test object, before SetUp looks at its
    // state.
    platform::PrivateTempFolder dir{"dxf-test"};
};

// Looks at the three corners of each triangle and stops at the first match, so a test need not
// know the order in which triangles or their corners were written. An empty model gives false.
bool hasCorner(const TAVTriModel& m, double x, double y, double z)
{
    // An absolute tolerance on each axis, not a distance. It absorbs the rounding of a rotation,
    // where the cosine of 90 degrees comes out near 1e-17 instead of 0, and is far smaller than
    // the gaps between the corners tested.
    constexpr double kTol = 1e-9;
    for (int i = 0; i < m.GetTriNumber(); ++i) {
        const TPMTriangle& t = m.GetTriangle(i);
        for (int v = 0; v < 3; ++v) {
            if (std::fabs(t[v].x - x) < kTol && std::fabs(t[v].y - y) < kTol && std::fabs(t[v].z - z) < kTol)
                return true;
        }
    }
    return false;
}

TEST_F(DxfFiles, FixturesGiveTheirTriangles)
{
    // A count of 0 selects the other branch of the loop, which expects kNoFaces, a console line
    // and no file instead of a model.
    struct Case {
        const char* file;
        int triangles; // 0: nothing is written, and the run says so
    };
    const Case cases[] = {
        {"face_triangle.dxf", 1},                            // third corner repeated as the fourth
        {"face_quad.dxf", 2},         {"mesh_open.dxf", 12}, // 3 x 4 vertices: 2 x 3 x 2
        {"mesh_closed.dxf", 24},                             // closed both ways: 2 x 4 x 3
        {"mesh_open_r2010.dxf", 12},                         // the same written with handles and subclass markers
        {"polyface_triangle.dxf", 1},                        // a face record whose fourth index is 0
        {"nested_blocks.dxf", 1},     {"nested_blocks_r2010.dxf", 1},
        {"no_faces.dxf", 0}, // an insert of an undefined block and a 2D polyline
        {"lines_circles.dxf", 0},     {"mixed_lf.dxf", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // One output name per fixture, so the check that nothing was written cannot meet the model
        // of an earlier case.
        const std::string output = out(std::string(c.file) + ".tvm");
        if (c.triangles == 0) {
            ::testing::internal::CaptureStderr();
            EXPECT_EQ(convertFile(c.file, output), CDXFReader::kNoFaces);
            const std::string console = ::testing::internal::GetCapturedStderr();
            // The message must name the input by the path given to the run, so that a user
            // converting several files can tell which one was empty.
            EXPECT_NE(console.find(fixture(c.file) + " holds no faces"), std::string::npos) << console;
            EXPECT_FALSE(fs::exists(output));
            continue;
        }
        // Fatal on purpose: without a finished run there is no model for the next line to read.
        ASSERT_EQ(convertFile(c.file, output), CDXFReader::kDone);
        EXPECT_EQ(model(output).GetTriNumber(), c.triangles);
    }
}

TEST_F(DxfFiles, NestedBlocksPlaceInnerFirstThenOuter)
{
    // INNER's corner (1, 0, 0), scaled by 2 inside OUTER, which sits at (10, 0, 0).
    for (const char* file : {"nested_blocks.dxf", "nested_blocks_r2010.dxf"}) {
        SCOPED_TRACE(file);
        ASSERT_EQ(convertFile(file, out()), CDXFReader::kDone);
        const TAVTriModel m = model(out());
        // Scale comes before the shift: 1 x 2 + 10 = 12. Shifting first would give (1 + 10) x 2 =
        // 22. In the same way (10, 2, 0) is where a corner at (0, 1, 0) lands.
        EXPECT_TRUE(hasCorner(m, 12, 0, 0));
        EXPECT_TRUE(hasCorner(m, 10, 2, 0));
        // The corner as the block defines it must not appear: a block's faces are written only
        // where a reference places them.
        EXPECT_FALSE(hasCorner(m, 1, 0, 0));
    }
}

TEST_F(DxfFiles, RotatedInsertTurnsCounterClockwise)
{
    // Block B's corner (2, 0, 0) turned by 90 degrees and put at (20, 0, 0).
    ASSERT_EQ(convertFile("mixed_lf.dxf", out()), CDXFReader::kDone);
    const TAVTriModel m = model(out());
    // Counter-clockwise, (2, 0, 0) becomes (0, 2, 0), and the shift makes it (20, 2, 0). A
    // clockwise turn would give (20, -2, 0), so the sign of the angle is tested as well as its
    // size.
    EXPECT_TRUE(hasCorner(m, 20, 2, 0));
    // This is where a corner at (0, 2, 0) goes: it turns to (-2, 0, 0), and 20 - 2 = 18.
    EXPECT_TRUE(hasCorner(m, 18, 0, 0));
}

TEST_F(DxfFiles, LineEndsAndBlanksReadTheSame)
{
    ASSERT_EQ(convertFile("mixed_lf.dxf", out("lf.tvm")), CDXFReader::kDone);
    const std::string lf = readAll(out("lf.tvm"));
    // Without this, two unreadable or empty outputs would compare equal and the test would pass on
    // nothing.
    ASSERT_FALSE(lf.empty());
    for (const char* file : {"mixed_crlf.dxf", "mixed_blanks.dxf"}) {
        SCOPED_TRACE(file);
        ASSERT_EQ(convertFile(file, out("other.tvm")), CDXFReader::kDone);
        // The whole files are compared, not just their triangle counts. This also requires that a
        // model file holds nothing that differs between runs, such as a time or the name of its
        // source.
        EXPECT_EQ(readAll(out("other.tvm")), lf);
    }
}

TEST_F(DxfFiles, InputAndOutputFailures)
{
    EXPECT_EQ(convertFile("missing.dxf", out()), CDXFReader::kNotOpened);
    // The output's parent folders do not exist. The run has to report that it could not write,
    // which also means it does not create missing folders.
    EXPECT_EQ(convertFile("face_quad.dxf", (dir.path() / "no" / "such" / "m.tvm").string()), CDXFReader::kNotWritten);
    // Counted faces that are all degenerate leave nothing to write.
    const std::string flat = "0\nSECTION\n2\nENTITIES\n0\n3DFACE\n10\n1\n11\n1\n12\n1\n13\n1\n0\nENDSEC\n0\nEOF\n";
    // The four corners all lie at (1, 0, 0), since groups left out stay 0. The face is counted, so
    // the result is kNotWritten; kNoFaces is kept for texts in which nothing was counted.
    EXPECT_EQ(convertText(flat, out()), CDXFReader::kNotWritten);
    EXPECT_FALSE(fs::exists(out()));
}

// ---- hostile texts ----

/// A polygon mesh header with flags, M and N, then the given vertices (x, y).
std::string meshText(int flags, const std::string& m, const std::string& n, int vertices)
{
    // M and N are strings so that a test can claim sizes no int holds. Nothing ties them to the
    // number of vertices that follow, and that mismatch is what several cases are about. Four
    // vertices lie at (0, 0), (1, 0), (0, 1) and (1, 1), enough for one cell of a 2 x 2 mesh,
    // which is two triangles.
    std::string s = "0\nSECTION\n2\nENTITIES\n0\nPOLYLINE\n66\n1\n70\n" + std::to_string(flags) + "\n71\n" + m +
                    "\n72\n" + n + "\n";
    for (int v = 0; v < vertices; ++v)
        s += "0\nVERTEX\n10\n" + std::to_string(v % 2) + "\n20\n" + std::to_string(v / 2) + "\n30\n0\n70\n64\n";
    return s + "0\nSEQEND\n0\nENDSEC\n0\nEOF\n";
}

// One triangle with corners (x, 0), (x + 1, 0) and (x, 1); the fourth corner repeats the third.
// Faces whose x differ by 2 or more do not touch. The text starts at a code line and ends with a
// line end, so faces can be joined directly.
std::string face(double x)
{
    const std::string a = std::to_string(x), b = std::to_string(x + 1);
    return "0\n3DFACE\n10\n" + a + "\n20\n0\n30\n0\n11\n" + b + "\n21\n0\n31\n0\n12\n" + a + "\n22\n1\n32\n0\n13\n" +
           a + "\n23\n1\n33\n0\n";
}

// The base point is the origin, so the content keeps its coordinates when the block is placed. The
// content must end with a line end, or its last value would run into the ENDBLK group.
std::string block(const std::string& name, const std::string& content)
{
    return "0\nBLOCK\n2\n" + name + "\n10\n0\n20\n0\n30\n0\n" + content + "0\nENDBLK\n";
}

// A plain reference without scale, rotation or array groups. The text stops inside the entity, so
// groups appended to it still belong to this reference;
// ArrayReferencesPlaceTheirFirstCopyAndNameTheRest relies on that.
std::string insert(const std::string& name, double x)
{
    return "0\nINSERT\n2\n" + name + "\n10\n" + std::to_string(x) + "\n20\n0\n30\n0\n";
}

// The blocks come before the entities that refer to them, and both sections are closed. Either
// argument may hold several pieces joined together.
std::string drawing(const std::string& blocks, const std::string& entities)
{
    return "0\nSECTION\n2\nBLOCKS\n" + blocks + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities +
           "0\nENDSEC\n0\nEOF\n";
}

TEST_F(DxfFiles, HostileTextsEndCleanly)
{
    // C0 is placed by the entities at depth 1, so C63 is the 64th level and the last one placed:
    // 64 faces, at x = 0, 2, ... 126. The reference to C64 is the one left out. C99 refers to an
    // undefined C100, which placing never reaches.
    std::string chain; // 100 blocks, each holding a face and placing the next one step along x
    for (int b = 0; b < 100; ++b)
        chain += block("C" + std::to_string(b), face(0) + insert("C" + std::to_string(b + 1), 2));
    struct Case {
        const char* what;
        std::string text;
        int result;
        int triangles;       // -1: no file
        // Found by substring, so the wording of the reader's messages is part of what is tested,
        // and changing a message means changing it here too.
        const char* message; // part of a console line, or null
    };
    // The results separate three endings without a model: kNoFaces when nothing was counted,
    // kNotWritten when faces were counted but none could be placed, kBadFile when the text is
    // refused. The 1000 x 1000 mesh claims 2 x 999 x 999 = 1996002 faces on four vertices, so it
    // is counted and then yields nothing. In the polyface case the last record, (-1, 3, 4, 999),
    // uses -1 as vertex 1: the half (1, 3, 4) stays and the half with 999 goes, two triangles in
    // all.
    const Case cases[] = {
        {"mesh of 1000 x 1000 with 4 vertices", meshText(16, "1000", "1000", 4), CDXFReader::kNotWritten, -1,
         "none of the faces"},
        {"mesh of 2 x 1000000 closed, 4 vertices", meshText(16 | 1 | 32, "2", "1000000", 4), CDXFReader::kNotWritten,
         -1, "none of the faces"},
        {"mesh of 2 x 2 with 4 vertices", meshText(16, "2", "2", 4), CDXFReader::kDone, 2, nullptr},
        {"mesh sizes 0 and negative", meshText(16 | 1 | 32, "0", "-5", 4), CDXFReader::kNoFaces, -1, "holds no faces"},
        {"mesh sizes past int", meshText(16, "99999999999", "99999999999", 4), CDXFReader::kBadFile, -1, "more faces"},
        {"polyface indices 0 and 999",
         "0\nSECTION\n2\nENTITIES\n0\nPOLYLINE\n70\n64\n"
         "0\nVERTEX\n10\n0\n20\n0\n30\n0\n70\n192\n0\nVERTEX\n10\n1\n20\n0\n30\n0\n70\n192\n"
         "0\nVERTEX\n10\n1\n20\n1\n30\n0\n70\n192\n0\nVERTEX\n10\n0\n20\n1\n30\n0\n70\n192\n"
         "0\nVERTEX\n70\n128\n71\n1\n72\n2\n73\n3\n"           // kept
         "0\nVERTEX\n70\n128\n71\n1\n72\n0\n73\n3\n"           // a corner of 0: dropped
         "0\nVERTEX\n70\n128\n71\n1\n72\n999\n73\n3\n"         // past the vertices: dropped
         "0\nVERTEX\n70\n128\n71\n-1\n72\n3\n73\n4\n74\n999\n" // first half kept
         "0\nSEQEND\n0\nENDSEC\n0\nEOF\n",
         CDXFReader::kDone, 2, nullptr},
        {"block inserting itself", drawing(block("A", face(0) + insert("A", 5)), insert("A", 0)), CDXFReader::kDone, 1,
         "blocks inserted into themselves are left out (references: 1, the first in block \"A\")"},
        {"two blocks inserting each other",
         drawing(block("A", face(0) + insert("B", 5)) + block("B", face(0) + insert("A", 5)), insert("A", 0)),
         CDXFReader::kDone, 2, "inserted into themselves"},
        // B, counted while A waits for it, finds A still open; it counts A's face all the same.
        {"a face reached only through blocks placing each other",
         drawing(block("A", face(0) + insert("B", 5)) + block("B", insert("A", 5)) + block("C", insert("B", 0)),
                 insert("C", 0)),
         CDXFReader::kDone, 1, "inserted into themselves are left out (references: 1, the first in block \"B\")"},
        {"blocks nested 100 deep", drawing(chain, insert("C0", 0)), CDXFReader::kDone, CDXFReader::kMaxNesting,
         "more than 64 deep within each other are left out (references: 1, the first to block \"C64\")"},
        {"a reference of scale NaN",
         drawing(block("A", face(0)), "0\nINSERT\n2\nA\n10\n0\n20\n0\n30\n0\n41\nnan\n42\nnan\n43\nnan\n"),
         CDXFReader::kNotWritten, -1,
         "none of its 1 faces lies at finite coordinates, the first the reference to block \"A\" with scale (nan, nan, "
         "nan)"},
        {"a reference of scale 1e308", drawing(block("A", face(5)), "0\nINSERT\n2\nA\n41\n1e308\n42\n1e308\n"),
         CDXFReader::kNotWritten, -1, "with scale (1e+308, 1e+308, 1) at (0, 0, 0)"},
        {"one good reference and one turned by NaN",
         drawing(block("A", face(0)), insert("A", 0) + "0\nINSERT\n2\nA\n50\nnan\n"), CDXFReader::kDone, 1,
         "block references whose placement is no finite number are left out (references: 1, the first the reference "
         "to block \"A\" with rotation nan)"},
        {"a corner placed beyond any double",
         drawing(block("A", face(5)), insert("A", 0) + "0\nINSERT\n2\nA\n41\n1e308\n"), CDXFReader::kDone, 1,
         "triangles with a corner that is no finite number are left out (triangles: 1, the first with a corner at "
         "(inf, 0, 0), placed through the reference to block \"A\" with scale (1e+308, 1, 1)"},
        // A text cut short is never taken for a smaller drawing, wherever inside a section it ends.
        {"cut inside a face", "0\nSECTION\n2\nENTITIES\n" + face(0) + face(3).substr(0, face(3).find("13\n")),
         CDXFReader::kBadFile, -1,
         "ends inside its ENTITIES section, before the section's ENDSEC: the file is cut short"},
        {"cut after a code line", "0\nSECTION\n2\nENTITIES\n" + face(0) + "0", CDXFReader::kBadFile, -1,
         "ends inside its ENTITIES section"},
        {"cut inside a value", "0\nSECTION\n2\nENTITIES\n" + face(0) + face(3).substr(0, face(3).find("13\n") + 7),
         CDXFReader::kBadFile, -1, "ends inside its ENTITIES section"},
        {"cut between faces", "0\nSECTION\n2\nENTITIES\n" + face(0) + face(3), CDXFReader::kBadFile, -1,
         "ends inside its ENTITIES section"},
        {"cut inside a block", "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nA\n" + face(0), CDXFReader::kBadFile, -1,
         "ends inside its BLOCKS section"},
        {"cut inside the tables", "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n", CDXFReader::kBadFile, -1,
         "ends inside its TABLES section"},
        {"cut inside the objects after the entities",
         "0\nSECTION\n2\nENTITIES\n" + face(0) + "0\nENDSEC\n0\nSECTION\n2\nOBJECTS\n0\nDICTIONARY\n5\nC\n",
         CDXFReader::kBadFile, -1, "ends inside its OBJECTS section"},
        // Every section whole, only the EOF group missing: nothing of the drawing is lost.
        {"no EOF after the last section", "0\nSECTION\n2\nENTITIES\n" + face(0) + face(3) + "0\nENDSEC\n",
         CDXFReader::kDone, 2, "ends without an EOF group after its last section; what was read is used"},
        {"code line abc", "0\nSECTION\n2\nENTITIES\n" + face(0) + "abc\nx\n0\nENDSEC\n0\nEOF\n", CDXFReader::kBadFile,
         -1, "group code expected, found \"abc\""},
        {"empty file", "", CDXFReader::kNoFaces, -1, "the DXF text is empty"},
        {"only lines", "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n11\n1\n0\nENDSEC\n0\nEOF\n", CDXFReader::kNoFaces, -1,
         "the DXF text holds no faces (3D faces, polygon or polyface meshes); nothing was written"},
        {"no entities section", "0\nSECTION\n2\nHEADER\n0\nENDSEC\n0\nEOF\n", CDXFReader::kNoFaces, -1,
         "and no ENTITIES section"},
        {"byte order mark first",
         std::string("\xEF\xBB\xBF") + "0\nSECTION\n2\nENTITIES\n" + face(0) + "0\nENDSEC\n0\nEOF\n", CDXFReader::kDone,
         1, nullptr},
        {"number past a double",
         "0\nSECTION\n2\nENTITIES\n" + face(0) + "0\n3DFACE\n10\n1e999\n11\n1\n12\n1\n22\n1\n0\nENDSEC\n0\nEOF\n",
         CDXFReader::kDone, 1, "(triangles: 2, the first with a corner at (inf, 0, 0))\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the first ten characters name the file, so some cases share one: both texts
        // starting "mesh of 2 " do. The case that expects no file has to come first, or it would
        // find the model written by the other. Keep this in mind when adding or moving cases.
        const std::string output = out(std::string(c.what).substr(0, 10) + ".tvm");
        ::testing::internal::CaptureStderr();
        const int result = convertText(c.text, output);
        const std::string console = ::testing::internal::GetCapturedStderr();
        // Not fatal, so a wrong result still lets the file and console checks below report what
        // actually happened.
        EXPECT_EQ(result, c.result);
        if (c.triangles < 0) {
            EXPECT_FALSE(fs::exists(output));
        } else if (fs::exists(output)) {
            // Read only when the file is there, so a missing model is reported once and plainly
            // instead of as a failed read followed by a wrong count.
            EXPECT_EQ(model(output).GetTriNumber(), c.triangles);
        } else {
            ADD_FAILURE() << "no model written";
        }
        if (c.message) {
            EXPECT_NE(console.find(c.message), std::string::npos) << console;
        }
    }
}

/// Blocks C0 ... C(levels - 1), each placing the next, the last holding a face; the entities
/// place C0 `references` times. The face lies `levels` references deep.
std::string blockChain(int levels, bool deepestFirst, int references = 1)
{
    // The blocks are kept apart until the end because only their order in the text changes with
    // deepestFirst; names and references stay the same. With levels = 1 the single block C0 holds
    // the face itself.
    std::vector<std::string> blocks;
    for (int b = 0; b < levels; ++b) {
        const std::string next = "C" + std::to_string(b + 1);
        blocks.push_back(block("C" + std::to_string(b), b + 1 < levels ? insert(next, 0) : face(0)));
    }
    if (deepestFirst)
        std::reverse(blocks.begin(), blocks.end());
    std::string entities;
    // References stand 3 apart and a face is 1 wide, so the copies do not overlap and each adds
    // one triangle.
    for (int r = 0; r < references; ++r)
        entities += insert("C0", 3 * r);
    std::string all;
    for (const std::string& b : blocks)
        all += b;
    return drawing(all, entities);
}

// Thirty doublings make the count 2^30 = 1073741824, still below the int limit of 2147483647, so
// the message can give it exactly instead of a capped value.
TEST_F(DxfFiles, FacesPastWhatAModelCanHoldAreRefusedBeforePlacing)
{
    // Blocks D0 ... D29, each placing the next one twice, the last holding one face: 2^30 faces
    // in a few kilobytes, each holding its mesh record and triangle in memory.
    const std::int64_t faces = std::int64_t{1} << 30;
    // Works out the limit from the same memory size and bytes per face that the reader exposes,
    // because the number printed depends on the machine running the test.
    const std::int64_t held =
        static_cast<std::int64_t>(platform::physicalMemoryBytes() / CDXFReader::kLeastBytesPerFace);
    // With this much memory the text would be within the limit, and the conversion would go on to
    // place what it can instead of refusing.
    if (held >= faces)
        GTEST_SKIP() << "this machine's memory holds 2^30 triangles";
    std::string blocks;
    for (int b = 0; b < 30; ++b) {
        const std::string next = "D" + std::to_string(b + 1);
        // The offsets let many faces coincide, which does not matter because nothing is placed
        // here; only the count is used.
        blocks += block("D" + std::to_string(b), insert(next, 0) + insert(next, 1));
    }
    blocks += block("D30", face(0));
    ::testing::internal::CaptureStderr();
    // kBadFile rather than kNotWritten: the drawing is refused as a whole, not cut down to what
    // fits.
    EXPECT_EQ(convertText(drawing(blocks, insert("D0", 0)), out()), CDXFReader::kBadFile);
    const std::string console = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(fs::exists(out()));
    EXPECT_NE(console.find("the DXF text places 1073741824 faces, more faces than the " + std::to_string(held) +
                           " a model can hold"),
              std::string::npos)
        << console;
}

TEST_F(DxfFiles, OneDepthRuleForBlocksWithinBlocks)
{
    // Faces up to 64 references deep are placed, deeper ones left out with one line, in
    // whatever order the blocks are defined; a file left with no face says why and fails.
    struct Case {
        int levels;
        int references;
        int result;
        int triangles; // -1: no file
    };
    // The entities' reference to C0 is depth 1, so with 64 levels the face in C63 is just inside
    // the limit, and with 65 the face in C64 is just outside. The chain of 20000 must end with the
    // same result and message as the one of 65, which rules out work that fails on long chains of
    // definitions.
    const Case cases[] = {
        {1, 1, CDXFReader::kDone, 1},
        {64, 3, CDXFReader::kDone, 3},
        {65, 1, CDXFReader::kNotWritten, -1},
        {66, 3, CDXFReader::kNotWritten, -1},
        {20000, 1, CDXFReader::kNotWritten, -1},
    };
    for (const Case& c : cases) {
        // A block may be defined before or after the one that refers to it. Both orders are run,
        // so a depth measured while reading cannot depend on what was already known.
        for (const bool deepestFirst : {false, true}) {
            SCOPED_TRACE(std::to_string(c.levels) + (deepestFirst ? " deepest first" : " outermost first"));
            ::testing::internal::CaptureStderr();
            const int result = convertText(blockChain(c.levels, deepestFirst, c.references), out());
            const std::string console = ::testing::internal::GetCapturedStderr();
            EXPECT_EQ(result, c.result);
            // Fatal, since the lines below read and remove the file. It relies on the previous
            // round having removed its model.
            ASSERT_EQ(fs::exists(out()), c.triangles >= 0);
            if (c.triangles >= 0) {
                EXPECT_EQ(model(out()).GetTriNumber(), c.triangles);
                fs::remove(out());
                EXPECT_EQ(console, "");
                continue;
            }
            // Each reference to C0 runs down the chain and meets the reference to C64 once, so
            // three references in the entities are reported as three left out.
            const std::string deep = "the DXF text: blocks placed more than 64 deep within each other are left out "
                                     "(references: " +
                                     std::to_string(c.references) + ", the first to block \"C64\")\n";
            EXPECT_NE(console.find(deep), std::string::npos) << console;
            // The first and the last match being the same means one occurrence. Both searches also
            // agree when the text is absent, so the check above is needed as well.
            EXPECT_EQ(console.find(deep), console.rfind(deep)) << "said more than once";
            EXPECT_NE(console.find("the DXF text: no face is left to place; nothing was written"), std::string::npos);
        }
    }
}

TEST_F(DxfFiles, PlacementsInsideOthersStopAtTheirBudget)
{
    // Blocks D0 ... D(levels - 1), each placing the next twice (side by side, so that no two
    // faces meet), the last holding one face: a few kilobytes that double with every level.
    // Past the budget the references are left out, said once, and the rest is written.
    struct Case {
        int levels;
        bool cut;
    };
    // Ten levels need 2 + 4 + ... + 1024 = 2046 placements inside others, far below the budget.
    // Twenty would need 2097150, while the budget for 41 references is 100000 + 100 x 41 = 104100.
    for (const Case c : {Case{10, false}, Case{20, true}}) {
        SCOPED_TRACE(c.levels);
        std::string blocks;
        for (int b = 0; b < c.levels; ++b) {
            const std::string next = "D" + std::to_string(b + 1);
            // The step is 4 at the deepest level and doubles with each level above it. For ten
            // levels it runs from 2048 at D0 down to 4 at D9, always more than the width of
            // everything below, so the copies lie apart.
            const double step = std::ldexp(2.0, c.levels - b);
            blocks += block("D" + std::to_string(b), insert(next, 0) + insert(next, step));
        }
        blocks += block("D" + std::to_string(c.levels), face(0));
        ::testing::internal::CaptureStderr();
        const int result = convertText(drawing(blocks, insert("D0", 0)), out());
        const std::string console = ::testing::internal::GetCapturedStderr();
        // Reaching the budget is not a failure: the run still ends with kDone and writes what was
        // placed before it.
        ASSERT_EQ(result, CDXFReader::kDone) << console;
        const int triangles = model(out()).GetTriNumber();
        fs::remove(out());
        // The references counted are those in the text, not the placements: two in each of the D
        // blocks above the last and one in the entities, 41 for twenty levels.
        const std::string said = "the DXF text: block references inside placed blocks past 100000 placements and "
                                 "100 for each of the file's " +
                                 std::to_string(2 * c.levels + 1) + " references are left out (references: ";
        if (!c.cut) {
            EXPECT_EQ(triangles, 1 << c.levels);
            EXPECT_EQ(console, "");
            continue;
        }
        EXPECT_GT(triangles, 0);
        // Each face lies in the deepest block and so costs at least one nested placement, which
        // makes the budget an upper bound for the triangles. The exact number is left open, as it
        // depends on how the placements were spent on the way down.
        EXPECT_LE(triangles, CDXFReader::kNestedPlacements + 100 * (2 * c.levels + 1));
        EXPECT_NE(console.find(said), std::string::npos) << console;
        EXPECT_EQ(console.find(said), console.rfind(said)) << "said more than once";
    }
}

TEST_F(DxfFiles, ArrayReferencesPlaceTheirFirstCopyAndNameTheRest)
{
    // Groups 70 and 71 ask for columns x rows copies, 44 and 45 for their spacing: the first
    // copy is placed, the others are named once for the whole file.
    struct Case {
        const char* groups;
        int leftOut;
    };
    // The number left out is columns x rows - 1: 3 x 2 - 1 = 5, and 4 columns with no row group
    // count as one row, so 3. Sizes of 0 or below act as 1, so the last case is a plain reference
    // with nothing to report.
    const Case cases[] = {
        {"70\n3\n71\n2\n44\n10\n45\n10\n", 5},
        {"70\n4\n44\n10\n", 3},
        {"71\n1\n70\n1\n", 0},
        {"70\n0\n71\n-2\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.groups);
        // The groups are appended to each reference's open text, so both references are arrays.
        // Two of them are needed to show that the message adds up the whole file.
        const std::string arrays = insert("B", 0) + c.groups + insert("B", 5) + c.groups;
        ::testing::internal::CaptureStderr();
        const int result = convertText(drawing(block("B", face(0)), arrays), out());
        const std::string console = ::testing::internal::GetCapturedStderr();
        ASSERT_EQ(result, CDXFReader::kDone) << console;
        // One triangle per reference, whatever size of array it asks for.
        EXPECT_EQ(model(out()).GetTriNumber(), 2);
        fs::remove(out());
        if (c.leftOut == 0) {
            EXPECT_EQ(console, "");
            continue;
        }
        // The sum over both references, 10 for the first case, while the block named belongs to
        // the first reference alone.
        const std::string said = "the DXF text: the copies of block reference arrays (groups 70 and 71) after the "
                                 "first are left out (copies: " +
                                 std::to_string(2 * c.leftOut) + ", the first of the reference to block \"B\"";
        EXPECT_NE(console.find(said), std::string::npos) << console;
        // Searching for the bare words "left out" also catches a second message with different
        // wording or numbers.
        EXPECT_EQ(console.find("left out"), console.rfind("left out")) << "said more than once";
    }
}

TEST_F(DxfFiles, OnlyTheLastEntitiesSectionIsPlaced)
{
    // Both sections are counted; the faces come from the last one, whatever the first held.
    const std::string text = "0\nSECTION\n2\nENTITIES\n" + face(0) + face(10) + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" +
                             face(100) + "0\nENDSEC\n0\nEOF\n";
    ASSERT_EQ(convertText(text, out()), CDXFReader::kDone);
    const TAVTriModel m = model(out());
    // The first section held two faces and the last holds one, so a count of 1 shows that the
    // sections were neither added up nor mixed.
    EXPECT_EQ(m.GetTriNumber(), 1);
    // The far corner of face(100), at x = 100 + 1.
    EXPECT_TRUE(hasCorner(m, 101, 0, 0));
}

TEST_F(DxfFiles, EachFaceStartsFromNothing)
{
    // The second face names three corners: its fourth is the origin, whatever the first had.
    const std::string text = "0\nSECTION\n2\nENTITIES\n"
                             "0\n3DFACE\n8\nA\n10\n10\n20\n10\n30\n10\n11\n11\n21\n10\n31\n10\n"
                             "12\n12\n22\n11\n32\n10\n13\n13\n23\n13\n33\n13\n"
                             "0\n3DFACE\n10\n20\n20\n20\n30\n20\n11\n21\n21\n20\n31\n20\n12\n21\n22\n21\n32\n20\n"
                             "0\nENDSEC\n0\nEOF\n";
    ASSERT_EQ(convertText(text, out()), CDXFReader::kDone);
    const TAVTriModel m = model(out());
    // Both faces have four different corners, so each gives two triangles. A fourth corner left
    // over from the first face would also give four, so the corner checks below decide.
    EXPECT_EQ(m.GetTriNumber(), 4);
    // Only the second face can bring in the origin. Had its fourth corner been carried over, it
    // would be (13, 13, 13) instead.
    EXPECT_TRUE(hasCorner(m, 0, 0, 0));
    EXPECT_TRUE(hasCorner(m, 13, 13, 13));
}

TEST(DxfReader, SurfaceRoomDoesNotTrustTheCount)
{
    // 2 x 999 x 999 faces claimed by a few hundred bytes: the surface starts small.
    const std::string text = meshText(16, "1000", "1000", 4);
    CDXFReader reader;
    CDXFReader::setCurrent(&reader);
    // These tests call the two steps of a conversion separately: readSections reads and counts,
    // then buildSurface places the faces into a document. The order matters, as the second step
    // works from what the first has stored in the reader.
    ASSERT_EQ(reader.readSections(text), CDXFReader::kDone);
    EXPECT_EQ(reader.countedFaces(), 2 * 999 * 999);
    KQWorkbay document;
    document.NewDocument();
    PmPolygonSurface* surface = reader.buildSurface(document);
    ASSERT_NE(surface, nullptr);
    // The room must not follow the count of 1996002, or a few bytes of text could demand a huge
    // allocation before a single face was known to exist.
    EXPECT_LE(surface->polygonCapacity(), 512);
    // Cells of a mesh 1000 wide need vertices from the next row, and the text has only four, so
    // none of the claimed faces is added.
    EXPECT_EQ(surface->NumberOfPolygon(), 0);
    // Gives back the reference that buildSurface handed to the caller; the document keeps one of
    // its own.
    surface->unref();
}

TEST(DxfReader, FacesBeyondTheFirstRoomAreAllKept)
{
    // Twelve levels of blocks, each placing the one below twice: 2048 faces from about 1.5 KB of
    // text, four times the room the surface starts with. Face k lands at x = 2k.
    std::string blocks = block("L0", face(0));
    for (int level = 1; level <= 11; ++level) {
        const std::string below = "L" + std::to_string(level - 1);
        // Each level shifts its second copy by 2, 4, ... 2048, so the choices made on the way down
        // form the binary digits of the face's place. The last face has all of them: 2 + 4 + ... +
        // 2048 = 4094.
        blocks += block("L" + std::to_string(level), insert(below, 0) + insert(below, 1 << level));
    }
    const std::string text = drawing(blocks, insert("L11", 0));
    CDXFReader reader;
    CDXFReader::setCurrent(&reader);
    ASSERT_EQ(reader.readSections(text), CDXFReader::kDone);
    ASSERT_EQ(reader.countedFaces(), 2048);
    KQWorkbay document;
    document.NewDocument();
    PmPolygonSurface* surface = reader.buildSurface(document);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->NumberOfPolygon(), 2048);
    // A set keeps one entry per position, so a face written twice in place of a lost one shows up
    // as a smaller size even when the polygon count is right.
    std::set<double> starts;
    // Sets the walk over the polygons to the start; GetNextTrianglePolygon then steps on by itself
    // until it returns 0.
    surface->InitGetPolygon();
    double xyz[9];
    // The nine numbers are three corners of x, y, z, so x stands at 0, 3 and 6. The smallest x is
    // the face's left edge, independent of which corner comes first.
    while (surface->GetNextTrianglePolygon(xyz) != 0)
        starts.insert(std::min({xyz[0], xyz[3], xyz[6]}));
    EXPECT_EQ(starts.size(), 2048u);
    // Exact comparison is sound here: the positions are sums of small whole numbers, which a
    // double holds without rounding.
    EXPECT_EQ(*starts.begin(), 0.0);
    EXPECT_EQ(*starts.rbegin(), 4094.0);
    surface->unref();
}

TEST(DxfReader, SurfaceGoesOnLayerDxfBody)
{
    const std::string text = "0\nSECTION\n2\nENTITIES\n" + face(0) + "0\nENDSEC\n0\nEOF\n";
    CDXFReader reader;
    CDXFReader::setCurrent(&reader);
    ASSERT_EQ(reader.readSections(text), CDXFReader::kDone);
    KQWorkbay document;
    document.NewDocument();
    PmPolygonSurface* surface = reader.buildSurface(document);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->NumberOfPolygon(), 1);
    KQLayerInfo* layers = document.GetLayerInfo();
    ASSERT_NE(layers, nullptr);
    SpString name;
    // The layer must be the current one, not merely present in the table, which is why its index
    // is asked for here. Fatal, because the name is only worth comparing after a successful
    // lookup.
    ASSERT_TRUE(layers->GetLayerName(layers->GetCurrentLayerIndex(), name));
    EXPECT_STREQ(name, "dxf_body");
    EXPECT_GE(surface->refCount(), 2); // ours and the document's entity
    surface->unref();
}

TEST(DxfReader, ProgressStaysInItsWindow)
{
    // The counting pass maps 0..100000 faces into 0..90 (at counts divisible by 10); a mesh
    // claiming two million ends at 90.
    const std::string suffix = std::to_string(::testing::UnitTest::GetInstance()->random_seed());
    // The names go in before the shared memory is created under them, and the window of 0 to 90 is
    // set before a reader reports progress.
    TAVCAMCommon::UseObjectNames("CarvonaDxfTestMem" + suffix, "CarvonaDxfTestSem" + suffix);
    ASSERT_TRUE(TAVCAMCommon::CreateCommonShareMem());
    TAVCAMCommon::SetProgressMinMax(0, 90);
    struct Case {
        std::string text;
        std::int32_t value;
    };
    std::string faces; // 20 triangles: 20 x 90 / 100000 truncates to 0
    for (int i = 0; i < 20; ++i)
        faces += face(i);
    // The face counts follow 2 x (M - 1) x (N - 1): 101 x 501 vertices give 2 x 100 x 500 =
    // 100000, exactly the end of the window, and 101 x 101 give 20000 x 90 / 100000 = 18. The
    // cases share one progress value, so the 0 at the end, after 18, has to be set by its own run
    // and cannot be left over.
    const Case cases[] = {
        {meshText(16, "1001", "1001", 4), 90}, // 2000000 faces
        {meshText(16, "101", "501", 4), 90},   // exactly 100000 faces
        {meshText(16, "101", "101", 4), 18},   // 20000 faces
        {"0\nSECTION\n2\nENTITIES\n" + faces + "0\nENDSEC\n0\nEOF\n", 0},
    };
    for (const Case& c : cases) {
        CDXFReader reader;
        CDXFReader::setCurrent(&reader);
        ASSERT_EQ(reader.readSections(c.text), CDXFReader::kDone);
        // Starts at a value outside the window, so a call that succeeds without filling it in is
        // noticed.
        std::int32_t value = -1;
        ASSERT_TRUE(TAVCAMCommon::GetProgressRatio(value));
        EXPECT_EQ(value, c.value);
    }
    TAVCAMCommon::CloseCommonShareMem();
}

TEST(DxfReader, ReadLineEndsAtCrLfOrCrLf)
{
    // Covers a CR LF pair taken as one end, a lone LF, a lone CR, and a last line with no end at
    // all, which still counts as a line.
    const std::string text = "a\r\nb\nc\rd\n\re";
    CDXFReader::Cursor cursor{text.data(), text.size(), 0};
    std::vector<std::string> lines;
    // The loop ends only if readLine moves the cursor on each call, also for an empty line.
    while (!cursor.atEnd())
        lines.emplace_back(CDXFReader::readLine(cursor));
    // "\n\r" is two line ends: an empty line between d and e.
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c", "d", "", "e"}));
}

TEST(DxfReader, GroupCodesAndValues)
{
    struct Case {
        const char* text;
        int status;
        int code;
        const char* value;
    };
    // A status of 0 means a whole group was read. A code line with no leading number, an empty one
    // or one beyond int is kGroupError, while a missing code or value line is kGroupEnd. Blanks
    // around the code and the value are dropped.
    const Case cases[] = {
        {"  10 \t\n 1.5  \n", 0, 10, "1.5"},
        {"-5\nx\n", 0, -5, "x"},
        {"12abc\nv\n", 0, 12, "v"}, // read as "%d" reads it
        {"abc\nv\n", CDXFReader::kGroupError, 0, ""},
        {"\nv\n", CDXFReader::kGroupError, 0, ""},
        {"99999999999\nv\n", CDXFReader::kGroupError, 0, ""},
        {"10\n", CDXFReader::kGroupEnd, 0, ""},
        {"", CDXFReader::kGroupEnd, 0, ""},
    };
    CDXFReader reader;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Both the cursor and the value returned point into this string, so it has to live until
        // the checks are done.
        const std::string text = c.text;
        CDXFReader::Cursor cursor{text.data(), text.size(), 0};
        int code = 0;
        std::string_view value;
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(reader.readGroup(cursor, code, value), c.status);
        ::testing::internal::GetCapturedStderr();
        if (c.status == 0) {
            EXPECT_EQ(code, c.code);
            EXPECT_EQ(value, c.value);
            // The value's line end must be consumed too, or the next call would take the rest of
            // this group for a code line.
            EXPECT_EQ(cursor.pos, text.size());
        }
    }
}

TEST(DxfReader, KeywordTable)
{
    // The numbers are fixed identities, so a new keyword must not shift the existing ones.
    // Matching takes the whole word and its case: 3DFACE and 3DLINE share a beginning yet differ,
    // and 3dface is unknown, which gives -1.
    CDXFReader reader;
    EXPECT_EQ(reader.keywordId("SECTION"), 1);
    EXPECT_EQ(reader.keywordId("3DFACE"), 22);
    EXPECT_EQ(reader.keywordId("3DLINE"), 63);
    EXPECT_EQ(reader.keywordId("EOF"), 62);
    EXPECT_EQ(reader.keywordId("MESH"), -1);
    EXPECT_EQ(reader.keywordId("3dface"), -1);
}

TEST(DxfValues, ReadAsAtofAndAtoi)
{
    EXPECT_EQ(dxfvalue::toDouble("1.25"), 1.25);
    EXPECT_EQ(dxfvalue::toDouble("+2.5"), 2.5);
    // The longest valid start is used and the rest ignored: -3e2 is read and the x dropped. Text
    // with no number at the start gives 0 instead of an error.
    EXPECT_EQ(dxfvalue::toDouble("-3e2x"), -300.0);
    EXPECT_EQ(dxfvalue::toDouble("abc"), 0.0);
    // An overflow has to stay infinite rather than be cut to the largest double, because the check
    // for corners that are no finite number depends on seeing it.
    EXPECT_TRUE(std::isinf(dxfvalue::toDouble("1e999")));
    // Short and long digit runs, the 15 digits that the exact division takes and the lengths
    // beyond it, other forms and trailing junk: the same double as strtod, bit for bit.
    for (const char* text : {"0",
                             "-0",
                             "7",
                             "0.1",
                             "-0.3",
                             ".5",
                             "5.",
                             "-.25",
                             "62.250000",
                             "-3.123456",
                             "1234",
                             "12345678",
                             "123456789",
                             "0.00000001",
                             "00000000.00000001",
                             "1234.5678",
                             "12345678.1234567",
                             "99999999.9999999",
                             "999999999999999",
                             "9999999999999999",
                             "0.1234567890123456",
                             "123456789012345.6",
                             "4503599627370497",
                             "9007199254740993",
                             "0.30000000000000004",
                             "1.7976931348623157",
                             "2.2250738585072014",
                             "1e5",
                             "1.5E-3",
                             "12345678x",
                             "1234:678",
                             "12/45678",
                             "9.99999999999999999999999",
                             "00000000000000000000012.5"}) {
        SCOPED_TRACE(text);
        const double expected = std::strtod(text, nullptr);
        const double got = dxfvalue::toDouble(text);
        // Comparing bits also tells -0 from 0, which == treats as equal.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(expected))
            << got << " vs " << expected;
    }
    EXPECT_EQ(dxfvalue::toInt("64"), 64);
    EXPECT_EQ(dxfvalue::toInt("-7z"), -7);
    EXPECT_EQ(dxfvalue::toInt("x"), 0);
    // Values past int stop at the nearest limit instead of wrapping, so an oversized mesh
    // dimension stays huge and is refused rather than turning into a small or negative one.
    EXPECT_EQ(dxfvalue::toInt("99999999999"), 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int literal.
    EXPECT_EQ(dxfvalue::toInt("-99999999999"), -2147483647 - 1);
}

TEST(DxfElements, FaceCounts)
{
    struct Case {
        const char* what;
        int flags, m, n;
        std::int64_t faces;
    };
    // An open direction has one cell fewer than vertices, a closed one as many, and each cell
    // gives two triangles: open 2 x 2 x 3 = 12, closed in M 2 x 3 x 3 = 18, closed in N 2 x 2 x 4
    // = 16. The last case comes to 7999992000002, which is capped at the largest int.
    const Case cases[] = {
        {"open 3 x 4", 16, 3, 4, 12},
        {"closed in M", 16 | 1, 3, 4, 18},
        {"closed in N", 16 | 32, 3, 4, 16},
        {"closed both", 16 | 1 | 32, 3, 4, 24},
        {"2D polyline", 0, 3, 4, 0},
        {"empty mesh", 16, 0, 0, 0},
        {"beyond int", 16, 2000000, 2000000, 2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* p = new CDXFPolyline;
        // The object is reference counted: the test takes a reference before using it and gives it
        // back at the end of the round.
        p->ref();
        // The values go in as text under their group codes, the same form in which they stand in a
        // file, so number parsing is part of what is tested.
        p->setGroup(70, std::to_string(c.flags));
        p->setGroup(71, std::to_string(c.m));
        p->setGroup(72, std::to_string(c.n));
        EXPECT_EQ(p->faceCount(), c.faces);
        p->unref();
    }
}

} // namespace
