// Target mesh and its readers: vertex merging, edge topology, vertex kinds, the box query, the
// failure lines of the readers and faces with unusable coordinates.
#include "core/engine/IofBasePolygon.h"
#include "core/engine/IofTargetShape.h"
#include "core/engine/IofZmap.h"
#include "core/engine/tests/BruteForceDrop.h"
#include "core/engine/tests/EngineTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>

using enginetest::binaryStl;
using enginetest::CapturedLog;
using enginetest::textStl;
using enginetest::writeFile;

namespace {

std::vector<IofEdge*> allEdges(IofTargetShape& shape)
{
    std::vector<IofEdge*> edges;
    IofFaceList* f = nullptr;
    IofEdgeList* e = nullptr;
    IofVertexList* v = nullptr;
    (void)shape.GetTargetFig(nullptr, 0, &f, &e, &v);
    IofFigListForEach(e, [&](IofEdge* edge) { edges.push_back(edge); });
    IofTargetShape::FreeFigLists(&f, &e, &v);
    return edges;
}

// A square pyramid: apex (0, 0, 5) over the base corners (+-5, +-5, 0).
std::vector<std::vector<double>> pyramid()
{
    return {{-5, -5, 0, 5, -5, 0, 0, 0, 5},
            {5, -5, 0, 5, 5, 0, 0, 0, 5},
            {5, 5, 0, -5, 5, 0, 0, 0, 5},
            {-5, 5, 0, -5, -5, 0, 0, 0, 5}};
}

} // namespace

TEST(IofTargetShapeTest, VertexBuckets)
{
    const double a[3] = {1.23, 4.56, 7.89};
    IofTargetShape shape;
    EXPECT_EQ(IofTargetShape::PrimaryBucket(a), 62000);
    EXPECT_EQ(shape.SecondaryBucket(a), -1);
    const double b[3] = {0.09995, 0.05, 0};
    const double c[3] = {0.10005, 0.05, 0};
    EXPECT_EQ(IofTargetShape::PrimaryBucket(b), 0);
    EXPECT_EQ(IofTargetShape::PrimaryBucket(c), 10000);
    EXPECT_EQ(shape.SecondaryBucket(b), 100001);
    EXPECT_EQ(shape.SecondaryBucket(c), 100001);
}

// Far-out and non-finite coordinates from a file must still land in a bucket of the table
// (they once overflowed the key into a negative bucket).
TEST(IofTargetShapeTest, FarOutCoordinatesStayInTheTable)
{
    IofTargetShape shape;
    const double cases[][3] = {{2.2e17, 0, 0}, {-1e300, 5, 1e20}, {NAN, INFINITY, -INFINITY}};
    for (const auto& p : cases) {
        const int primary = IofTargetShape::PrimaryBucket(p);
        EXPECT_GE(primary, 0);
        EXPECT_LT(primary, 100000);
        const int second = shape.SecondaryBucket(p);
        EXPECT_TRUE(second == -1 || (second >= 100000 && second < 200000)) << second;
    }
}

TEST(IofTargetShapeTest, CornersWithinPointToleranceMerge)
{
    struct Case {
        double dx;
        int vertices;
        int edges;
        bool shared;
    };
    const Case cases[] = {{0.0009, 4, 5, true}, {0.0011, 6, 6, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx);
        const auto path = writeFile(
            "merge.stl", binaryStl({{0, 0, 0, 10, 0, 0, 0, 10, 1}, {10 + c.dx, 0, 0, 10, 10, 1, c.dx, 10, 1}}, '\xff'));
        IofTargetShape shape;
        ASSERT_EQ(shape.SetShape(path.c_str(), 2), 0);
        EXPECT_EQ(shape.m_nVertexCount, c.vertices);
        EXPECT_EQ(shape.m_nEdgeCount, c.edges);
        int twoFaced = 0;
        for (IofEdge* e : allEdges(shape))
            twoFaced += e->face1 && e->face2;
        EXPECT_EQ(twoFaced, c.shared ? 1 : 0);
    }
}

TEST(IofTargetShapeTest, PointsAcrossACellBorderMeetInTheSecondaryBucket)
{
    IofTargetShape shape;
    const double pts[] = {0.09995, 0.05, 0, 5, 0.05, 0, 5, 5, 0.5, 0.10005, 0.05, 0, 5, 5, 0.5, 0, 5, 0.5};
    ASSERT_EQ(shape.SetShapeInRange(pts, 6), 0);
    EXPECT_EQ(shape.m_nVertexCount, 4);
}

TEST(IofTargetShapeTest, DownwardTriangleIsTurnedUp)
{
    IofTargetShape shape;
    const double pts[] = {0, 0, 0, 0, 10, 0, 10, 0, 0};
    ASSERT_EQ(shape.SetShapeInRange(pts, 3), 0);
    const IofFace& f = shape.m_pMeshList->meshes[0].firstFace->items[0];
    EXPECT_NEAR(f.plane[2], 1.0, 1e-12);
    EXPECT_EQ(f.vertex[1]->x, 10.0);
    EXPECT_EQ(f.vertex[2]->y, 10.0);
}

TEST(IofTargetShapeTest, PyramidKindsAndRidges)
{
    const auto path = writeFile("pyramid.stl", textStl(pyramid()));
    IofTargetShape shape;
    ASSERT_EQ(shape.SetShape(path.c_str(), 2), 0);
    EXPECT_EQ(shape.m_nFaceCount, 4);
    EXPECT_EQ(shape.m_nVertexCount, 5);
    EXPECT_EQ(shape.m_nEdgeCount, 8);
    for (IofVertexBlock* b = shape.m_pMeshList->meshes[0].firstVertex; b; b = b->next)
        for (int i = 0; i < b->count; ++i) {
            const IofVertex& v = b->items[i];
            EXPECT_EQ(v.kind, v.z == 5 ? 1 : 0) << v.x << "," << v.y;
        }
    for (IofEdge* e : allEdges(shape))
        EXPECT_EQ(e->concave, 0); // ridges of a pyramid are convex
    EXPECT_NEAR(shape.m_box[5], 5.0001, 1e-5);
}

TEST(IofTargetShapeTest, ValleyIsConcaveAndFlatTopVertexIsTop)
{
    IofTargetShape shape;
    // Two faces sloping towards the valley line x = 0, and a flat plateau piece.
    const double pts[] = {-5, 0, 5,  0, 0, 0, 0, 10, 0,  -5, 0, 5,  0, 10, 0, -5, 10, 5, 0, 0, 0,  5, 0,
                          5,  5, 10, 5, 0, 0, 0, 5,  10, 5,  0, 10, 0, 5,  0, 5,  8,  0, 5, 8, 10, 5};
    ASSERT_EQ(shape.SetShapeInRange(pts, 15), 0);
    int concave = 0;
    for (IofEdge* e : allEdges(shape))
        if (e->concave) {
            ++concave;
            EXPECT_EQ(e->vertex1->x, 0.0);
        }
    EXPECT_EQ(concave, 1);
    for (IofVertexBlock* b = shape.m_pMeshList->meshes[0].firstVertex; b; b = b->next)
        for (int i = 0; i < b->count; ++i)
            if (b->items[i].x == 8.0) {
                EXPECT_EQ(b->items[i].kind, 2);
            }
}

TEST(IofTargetShapeTest, BoxQuery)
{
    const auto path = writeFile("pyramid2.stl", textStl(pyramid()));
    IofTargetShape shape;
    CapturedLog log("fig.log");
    log.attach(shape);
    ASSERT_EQ(shape.SetShape(path.c_str(), 2), 0);
    IofFaceList* f = nullptr;
    IofEdgeList* e = nullptr;
    IofVertexList* v = nullptr;
    // A box touching the x = 5 face boxes only at their edge.
    const double box[6] = {5.0001, -1, 0, 6, 1, 0};
    EXPECT_EQ(shape.GetTargetFig(box, 2, &f, &e, &v), 0);
    int faces = 0;
    IofFigListForEach(f, [&](IofFace*) { ++faces; });
    EXPECT_EQ(faces, 3);
    EXPECT_EQ(e, nullptr);
    IofTargetShape::FreeFigLists(&f, &e, &v);

    IofFaceList* keep = reinterpret_cast<IofFaceList*>(0x1);
    EXPECT_EQ(shape.GetTargetFig(box, 4, &keep, &e, &v), -1);
    EXPECT_EQ(keep, reinterpret_cast<IofFaceList*>(0x1));
    EXPECT_EQ(log.text(), "### IofTargetShape::GetTargetFig : status = -1\n");
}

TEST(IofTargetShapeTest, ReaderFailures)
{
    struct Case {
        const char* name;
        std::string bytes;
        int kind;
        int status;
        const char* log;
    };
    std::string tabbed = textStl({{0, 0, 0, 1, 0, 0, 0, 1, 0}, {5, 0, 0, 6, 0, 0, 5, 1, 0}});
    for (std::size_t p = tabbed.find("  "); p != std::string::npos; p = tabbed.find("  "))
        tabbed.replace(p, 2, "\t");
    const Case cases[] = {
        {"vn.obj", "v 0 0 0\nvn 0 0 1\n", -1, -10,
         "### IofTargetShape::ReadObjFile : InputFile vertex error\n### IofTargetShape::SetShape : status = -10\n"},
        {"slash.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/1/1 2/2/2 3/3/3\n", -1, -10,
         "### IofTargetShape::ReadObjFile : InputFile face error\n### IofTargetShape::SetShape : status = -10\n"},
        {"range.obj", "v 0 0 0\nv 1 0 0\nf 1 2 3\n", -1, -10,
         "### IofTargetShape::ReadObjFile : InputFile face error\n### IofTargetShape::SetShape : status = -10\n"},
        {"short.stl", "solid x\nendsolid x\n", 2, -3,
         "### IofTargetShape::ReadSTLFile : Not STL File error\n### IofTargetShape::ReadSTLFile : status = -3\n"},
        {"tabs.stl", tabbed, 2, -3, "### IofTargetShape::SetShape : TargetShape is empty.\n"},
        {"bad.mdl", std::string(8, '\x07'), -99, -99, "### IofTargetShape::SetShape : status = -99\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IofTargetShape shape;
        CapturedLog log(std::string(c.name) + ".log");
        log.attach(shape);
        EXPECT_EQ(shape.SetShape(writeFile(c.name, c.bytes).c_str(), c.kind), c.status);
        EXPECT_EQ(log.text(), c.log);
    }
    IofTargetShape shape;
    CapturedLog log("missing.log");
    log.attach(shape);
    EXPECT_EQ(shape.SetShape((enginetest::scratchDir() / "nope.stl").string().c_str(), 2), -3);
    EXPECT_EQ(log.text(), "### IofTargetShape::ReadSTLFile : InputFile Open error\n"
                          "### IofTargetShape::ReadSTLFile : status = -3\n");
}

TEST(IofTargetShapeTest, TextStlBlankLineEndsReadingAndMixedCaseFacetIsSkipped)
{
    std::string text =
        textStl({{0, 0, 0, 1, 0, 0, 0, 1, 0}, {5, 0, 0, 6, 0, 0, 5, 1, 0}, {9, 0, 0, 10, 0, 0, 9, 1, 0}});
    const std::size_t first = text.find("  facet");
    const std::size_t second = text.find("  facet", first + 5);
    text.replace(text.find("facet", second), 5, "Facet");
    const std::size_t third = text.find("  facet", second + 5);
    text.insert(third, "\n");
    IofTargetShape shape;
    ASSERT_EQ(shape.SetShape(writeFile("blank.stl", text).c_str(), 2), 0);
    EXPECT_EQ(shape.m_nFaceCount, 1);
}

TEST(IofTargetShapeTest, BinaryDetectedFromTriangleBytesAndTinyTriangleDropped)
{
    // ASCII header, but the first corner holds a negative float (top bit set).
    const auto path =
        writeFile("bin.stl", binaryStl({{-1, -1, 0, 4, 0, 0, 0, 4, 0}, {0, 0, 0, 0.0005, 0.0005, 0.0005, 3, 3, 3}}));
    IofTargetShape shape;
    ASSERT_EQ(shape.SetShape(path.c_str(), 2), 0);
    EXPECT_EQ(shape.m_nFaceCount, 1);
}

// A binary box with zero normals and round coordinates: no byte of its records has its top bit
// set, and it was taken for text and refused. Its size, head and 50 bytes a facet as counted,
// says it is binary; so does that of a single facet, shorter than 160 bytes.
TEST(IofTargetShapeTest, BinaryKnownByItsSizeWhateverItsBytes)
{
    std::vector<std::vector<double>> box;
    const double corner[8][3] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0},
                                 {0, 0, 2}, {2, 0, 2}, {2, 2, 2}, {0, 2, 2}};
    const int quads[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
    for (const auto& q : quads)
        for (const auto& t : {std::array<int, 3>{q[0], q[1], q[2]}, std::array<int, 3>{q[0], q[2], q[3]}}) {
            std::vector<double> tri;
            for (int k : t)
                tri.insert(tri.end(), corner[k], corner[k] + 3);
            box.push_back(tri);
        }
    const std::string bytes = binaryStl(box);
    ASSERT_EQ(std::count_if(bytes.begin() + 80, bytes.end(), [](char b) { return (b & 0x80) != 0; }), 0);
    IofTargetShape binary, text;
    ASSERT_EQ(binary.SetShape(writeFile("box.stl", bytes).c_str(), 2), 0);
    ASSERT_EQ(text.SetShape(writeFile("text.stl", textStl(box)).c_str(), 2), 0);
    EXPECT_GT(binary.m_nFaceCount, 0);
    EXPECT_EQ(binary.m_nFaceCount, text.m_nFaceCount); // the same triangles as the text file
    EXPECT_EQ(binary.m_nVertexCount, text.m_nVertexCount);

    IofTargetShape one;
    ASSERT_EQ(one.SetShape(writeFile("one.stl", binaryStl({box[2]})).c_str(), 2), 0); // the top's first half
    EXPECT_EQ(one.m_nFaceCount, 1);
}

using enginetest::modelFileHeader;

TEST(IofTargetShapeTest, ModelFileSkipsSurfaceCount)
{
    std::string s = modelFileHeader(1);
    enginetest::putU32(s, 1000);
    enginetest::putU32(s, 1001); // the count, never taken for a tag
    for (int t = 0; t < 1001; ++t) {
        enginetest::putU32(s, 1001);
        const double x = (t % 50) * 2.0;
        const double y = (t / 50) * 2.0;
        for (double c : {x, y, 0.0, x + 1, y, 0.0, x, y + 1, 0.5})
            enginetest::putF64(s, c);
    }
    enginetest::putU32(s, 10000);
    enginetest::putU32(s, 8);
    s += "EndModel";
    IofTargetShape shape;
    ASSERT_EQ(shape.SetShape(writeFile("model.mdl", s).c_str(), -99), 0);
    EXPECT_EQ(shape.m_nFaceCount, 1001);
}

TEST(IofTargetShapeTest, ModelFileThatIsNotWholeIsNotRead)
{
    // Two triangles in one surface, then the end record; each case damages it once. A file cut
    // short was read as the part it held up to the cut.
    const auto model = [](std::int32_t total, std::int32_t inSurface, int triangles, bool end) {
        std::string s = modelFileHeader(total);
        enginetest::putU32(s, 1000);
        enginetest::putU32(s, static_cast<std::uint32_t>(inSurface));
        for (int t = 0; t < triangles; ++t) {
            enginetest::putU32(s, 1001);
            for (double c : {0.0 + t, 0.0, 0.0, 1.0 + t, 0.0, 0.0, 0.0 + t, 1.0, 0.5})
                enginetest::putF64(s, c);
        }
        if (end) {
            enginetest::putU32(s, 10000);
            enginetest::putU32(s, 8);
            s += "EndModel";
        }
        return s;
    };
    struct Case {
        const char* name;
        std::string bytes;
        int status;
    };
    const Case cases[] = {
        {"whole", model(2, 2, 2, true), 0},
        {"no end record", model(2, 2, 2, false), -99},
        {"cut inside a triangle", model(2, 2, 2, true).substr(0, 120), -99},
        {"fewer triangles than the count", model(3, 3, 2, true), -99},
        {"a count the file cannot hold", model(0x7fffffff, 2, 2, true), -99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IofTargetShape shape;
        EXPECT_EQ(shape.SetShape(writeFile("model.mdl", c.bytes).c_str(), -99), c.status);
    }
}

TEST(IofTargetShapeTest, VertexAndObjFiles)
{
    IofTargetShape a;
    ASSERT_EQ(a.SetShape(writeFile("tri.vtx", "0 0 0\n1 0 0\n0 1 0\n").c_str(), 0), 0);
    EXPECT_EQ(a.m_nFaceCount, 1);
    IofTargetShape b;
    ASSERT_EQ(
        b.SetShape(writeFile("quad.obj", "# quad\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3\nf 1 3 4\n").c_str(), -1),
        0);
    EXPECT_EQ(b.m_nFaceCount, 2);
    EXPECT_EQ(b.m_nEdgeCount, 5);
}

// A face with a corner far out, infinite or not a number is skipped and named in the log; the
// rest of the model loads with a finite box, and block Z-maps over it work, also far from the
// damaged face.
TEST(IofTargetShapeTest, UnusableCoordinatesSkipTheirFace)
{
    struct Case {
        std::string path;
        int kind;
        const char* log;
    };
    const std::string dir = ENGINE_TESTDATA;
    const Case cases[] = {
        {dir + "/far-vertex.stl", 2,
         "### IofTargetShape::ReadSTLFile : facet 2 skipped (coordinate not finite or beyond 1e9 mm)\n"},
        {dir + "/inf-corner.stl", 2,
         "### IofTargetShape::ReadSTLFile : facet 2 skipped (coordinate not finite or beyond 1e9 mm)\n"},
        {dir + "/nan-point.mdl", -99,
         "### IofTargetShape::ReadModelFile : triangle 2 skipped (coordinate not finite or beyond 1e9 mm)\n"},
        {writeFile("huge.stl", textStl({{0, 0, 1, 20, 0, 1, 20, 20, 1}, {0, 0, 1, 20, 20, 1, 0, 20, 1}})
                                   .replace(0, 0,
                                            "solid x\n  facet normal 0 0 1\n    outer loop\n"
                                            "      vertex 1e400 0 0\n      vertex 1 0 0\n"
                                            "      vertex 0 1 0\n    endloop\n  endfacet\n")),
         2, "### IofTargetShape::ReadSTLFile : facet 1 skipped (coordinate not finite or beyond 1e9 mm)\n"},
        {writeFile("inf.obj", "v 0 0 1\nv 20 0 1\nv 20 20 1\nv 0 20 1\nv inf 0 0\nf 1 2 3\nf 1 5 2\nf 1 3 4\n"), -1,
         "### IofTargetShape::ReadObjFile : vertex 5 skipped (coordinate not finite or beyond 1e9 mm)\n"
         "### IofTargetShape::ReadObjFile : face 2 skipped (coordinate not finite or beyond 1e9 mm)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        IofTargetShape shape;
        CapturedLog log("unusable.log");
        log.attach(shape);
        ASSERT_EQ(shape.SetShape(c.path.c_str(), c.kind), 0);
        EXPECT_EQ(log.text(), c.log);
        EXPECT_EQ(shape.m_nFaceCount, 2);
        const double box[6] = {0, 0, 1, 20, 20, 1};
        for (int k = 0; k < 6; ++k)
            EXPECT_NEAR(shape.m_box[k], box[k], 0.001) << k;
        for (int type : {1, 2}) {
            IofBasePolygon poly(type);
            ASSERT_EQ(poly.Create(1, 0.5, 0, 0, 0), 0);
            IofZmap z(type);
            ASSERT_EQ(enginetest::bindBlock(z, shape, poly, 15, 15, 11, 11, 0.1), 0);
            ASSERT_EQ(z.CreateZmap(0, 0, 1), 0) << "type " << type;
            for (float h : z.m_heights)
                EXPECT_NEAR(h, 1.5, 1e-4);
            z.ClearTargetFig();
        }
    }
}

// Vertex merging and edges on a model made to stress them: corners jittered by up to 0.0015 mm
// around the 0.1 mm cell borders of the vertex keys, so that many are ambiguous and the newest
// of several candidates must win, and a fan of 40 triangles around one vertex. The mesh must be
// the one a plain table of 200,000 bucket lists gives, searched newest first.
TEST(IofTargetShapeTest, MergingMatchesPlainBucketLists)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> jitter(-0.0015, 0.0015);
    std::vector<double> pts;
    auto corner = [&](int i, int j) {
        pts.insert(pts.end(),
                   {i * 0.1 + jitter(rng), j * 0.1 + jitter(rng), 0.02 * ((i * 7 + j * 3) % 5) + jitter(rng)});
    };
    for (int pass = 0; pass < 3; ++pass)
        for (int j = 0; j < 12; ++j)
            for (int i = 0; i < 12; ++i) {
                corner(i, j), corner(i + 1, j), corner(i, j + 1);
                corner(i + 1, j), corner(i + 1, j + 1), corner(i, j + 1);
            }
    for (int k = 0; k < 40; ++k) {
        const double a0 = 2 * M_PI * k / 40, a1 = 2 * M_PI * (k + 1) / 40;
        pts.insert(pts.end(),
                   {5, 5, 1, 5 + std::cos(a0), 5 + std::sin(a0), 0.5, 5 + std::cos(a1), 5 + std::sin(a1), 0.5});
    }

    // The plain table: vertex ids in bucket lists, newest first.
    IofTargetShape keys;
    std::vector<std::vector<int>> buckets(IofTargetShape::kVertexBuckets);
    std::vector<std::array<double, 3>> vertices;
    std::vector<std::array<int, 3>> faces;
    auto find = [&](const double* p) {
        auto search = [&](int b) {
            for (auto it = buckets[b].rbegin(); it != buckets[b].rend(); ++it) {
                const auto& v = vertices[*it];
                if (std::fabs(v[0] - p[0]) < 0.001 && std::fabs(v[1] - p[1]) < 0.001 && std::fabs(v[2] - p[2]) < 0.001)
                    return *it;
            }
            return -1;
        };
        const int found = search(IofTargetShape::PrimaryBucket(p));
        const int second = keys.SecondaryBucket(p);
        return found >= 0 || second < 0 ? found : search(second);
    };
    for (std::size_t t = 0; t < pts.size(); t += 9) {
        std::array<int, 3> ids;
        for (int c = 0; c < 3; ++c)
            ids[c] = find(&pts[t + 3 * c]);
        for (int c = 0; c < 3; ++c) {
            if (ids[c] >= 0)
                continue;
            const double* p = &pts[t + 3 * c];
            ids[c] = static_cast<int>(vertices.size());
            vertices.push_back({p[0], p[1], p[2]});
            buckets[IofTargetShape::PrimaryBucket(p)].push_back(ids[c]);
            if (const int second = keys.SecondaryBucket(p); second >= 0)
                buckets[second].push_back(ids[c]);
        }
        faces.push_back(ids);
    }

    IofTargetShape shape;
    ASSERT_EQ(shape.SetShapeInRange(pts.data(), static_cast<int>(pts.size() / 3)), 0);
    ASSERT_EQ(shape.m_nFaceCount, static_cast<int>(faces.size()));
    EXPECT_EQ(shape.m_nVertexCount, static_cast<int>(vertices.size()));
    EXPECT_LT(shape.m_nVertexCount, static_cast<int>(pts.size() / 3) / 2); // merging happened
    std::map<const IofVertex*, int> idOf;
    std::map<std::pair<int, int>, const IofEdge*> edgeOf;
    std::size_t k = 0;
    for (const IofFaceBlock* b = shape.m_pMeshList->meshes[0].firstFace; b; b = b->next)
        for (int i = 0; i < b->count; ++i, ++k) {
            const IofFace& f = b->items[i];
            for (int c = 0; c < 3; ++c) {
                const auto& want = vertices[faces[k][c]];
                EXPECT_EQ(f.vertex[c]->x, want[0]);
                EXPECT_EQ(f.vertex[c]->y, want[1]);
                EXPECT_EQ(f.vertex[c]->z, want[2]);
                const auto [it, fresh] = idOf.emplace(f.vertex[c], faces[k][c]);
                EXPECT_EQ(it->second, faces[k][c]) << "face " << k << " corner " << c;
                // One edge per pair of vertices, joining the face's corners.
                const int a = faces[k][c], e = faces[k][(c + 1) % 3];
                const auto [eit, newEdge] = edgeOf.emplace(std::minmax(a, e), f.edge[c]);
                EXPECT_EQ(eit->second, f.edge[c]);
                EXPECT_TRUE((f.edge[c]->vertex1 == f.vertex[c] && f.edge[c]->vertex2 == f.vertex[(c + 1) % 3]) ||
                            (f.edge[c]->vertex2 == f.vertex[c] && f.edge[c]->vertex1 == f.vertex[(c + 1) % 3]));
            }
        }
    EXPECT_EQ(shape.m_nEdgeCount, static_cast<int>(edgeOf.size()));
}

namespace {

// Everything of a shape that a contact query reads, in record order (vertices, faces, edges),
// vertices and faces named by their place in their blocks.
std::vector<double> describe(const IofTargetShape& shape)
{
    std::vector<double> out;
    if (!shape.m_pMeshList)
        return out;
    const IofMesh& mesh = shape.m_pMeshList->meshes[0];
    std::map<const void*, int> place;
    int n = 0;
    for (const IofVertexBlock* b = mesh.firstVertex; b; b = b->next)
        for (int i = 0; i < b->count; ++i)
            place[&b->items[i]] = n++;
    n = 0;
    for (const IofFaceBlock* b = mesh.firstFace; b; b = b->next)
        for (int i = 0; i < b->count; ++i)
            place[&b->items[i]] = n++;
    auto at = [&](const void* p) { return p ? place.at(p) : -1.0; };
    for (const IofVertexBlock* b = mesh.firstVertex; b; b = b->next)
        for (int i = 0; i < b->count; ++i) {
            const IofVertex& v = b->items[i];
            out.insert(out.end(), {v.x, v.y, v.z, double(v.kind), double(v.allConcave), double(v.edgeCount)});
        }
    for (const IofFaceBlock* b = mesh.firstFace; b; b = b->next)
        for (int i = 0; i < b->count; ++i) {
            const IofFace& f = b->items[i];
            out.insert(out.end(), f.plane, f.plane + 4);
            out.insert(out.end(), f.box, f.box + 6);
            for (int c = 0; c < 3; ++c)
                out.insert(out.end(), {at(f.vertex[c]), at(f.edge[c]->face1), at(f.edge[c]->face2),
                                       at(f.edge[c]->vertex1), at(f.edge[c]->vertex2), double(f.edge[c]->concave)});
        }
    for (const IofEdgeBlock* b = mesh.firstEdge; b; b = b->next)
        for (int i = 0; i < b->count; ++i) {
            const IofEdge& e = b->items[i];
            out.insert(out.end(), e.box, e.box + 6);
            out.insert(out.end(), {at(e.vertex1), at(e.vertex2), at(e.face1), at(e.face2)});
        }
    out.insert(out.end(), shape.m_box, shape.m_box + 6);
    out.insert(out.end(), {double(shape.m_nFaceCount), double(shape.m_nEdgeCount), double(shape.m_nVertexCount)});
    return out;
}

} // namespace

// Corners numbered by the caller build exactly the shape that searching for shared corners
// builds: a pyramid with a valley beside it, a downward triangle turned up (its numbers swap
// with its corners), a degenerate and a vertical triangle left out, and a seam whose two
// copies of a corner differ by 1e-12 but carry one number.
TEST(IofTargetShapeTest, NumberedCornersBuildTheSearchedShape)
{
    std::vector<double> pts;
    for (const auto& t : pyramid())
        pts.insert(pts.end(), t.begin(), t.end());
    const double seam = 5.0 + 1e-12;
    const double more[] = {5,    -5, 0, 12,     0, 3, 5,  5,  0, // valley beside the pyramid
                           seam, 5,  0, 12,     8, 1, 14, 4,  2, // downward, seam copy of (5, 5, 0)
                           12,   8,  1, 14,     4, 2, 16, 9,  2, // on the turned triangle's new corners
                           0,    0,  5, 0.0005, 0, 5, 3,  3,  3, // degenerate: two corners within the tolerance
                           -5,   -5, 0, -5,     5, 0, -5, 0,  4, // vertical: no face
                           -5,   5,  0, -9,     0, 1, -5, -5, 0};
    pts.insert(pts.end(), std::begin(more), std::end(more));
    std::map<std::array<double, 3>, int> numberOf;
    std::vector<std::int32_t> ids;
    for (std::size_t c = 0; c < pts.size(); c += 3) {
        const std::array<double, 3> key = {pts[c] == seam ? 5.0 : pts[c], pts[c + 1], pts[c + 2]};
        ids.push_back(numberOf.emplace(key, static_cast<int>(numberOf.size())).first->second);
    }
    const int count = static_cast<int>(pts.size() / 3);
    IofTargetShape searched, numbered;
    ASSERT_EQ(searched.SetShapeInRange(pts.data(), count), 0);
    ASSERT_EQ(numbered.SetShapeInRangeNumbered(pts.data(), ids.data(), count, static_cast<int>(numberOf.size())), 0);
    EXPECT_EQ(searched.m_nFaceCount, 8);
    EXPECT_EQ(describe(numbered), describe(searched));
    // Built again on the same object (numbers left over from the last build would join
    // unrelated corners).
    ASSERT_EQ(numbered.SetShapeInRangeNumbered(pts.data(), ids.data(), count, static_cast<int>(numberOf.size())), 0);
    EXPECT_EQ(describe(numbered), describe(searched));
}

namespace {

template <class T> std::vector<T*> listed(const IofFigList<T>* list)
{
    std::vector<T*> items;
    IofFigListForEach(list, [&](T* item) { items.push_back(item); });
    return items;
}

} // namespace

// The grid's query, and the scan on the cores that a box over most of a large model takes, must
// hand out the plain scan's lists in the scan's order (the Z-map's and the contact filing's
// results follow that order), on real models, for boxes small and large, on the model's border,
// beyond it and upside down, after the model is replaced, and on any number of threads (a vertex
// or edge that faces of two threads' blocks bring is listed at the first).
TEST(IofTargetShapeTest, GridQueryGivesTheScansListsInOrder)
{
    for (const int threads : {0, 2}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        const char* models[] = {"/usr/share/assimp/models/STL/Wuson.stl",
                                "/usr/share/opencascade/data/stl/TR12J_OCC.stl"};
        IofTargetShape shape;
        shape.m_nBuildThreads = threads;
        std::mt19937 random(7);
        int modelsRead = 0;
        for (const char* model : models) {
            if (shape.SetShape(model, 2) != 0)
                continue;
            SCOPED_TRACE(model);
            ++modelsRead;
            ASSERT_GT(shape.m_nFaceCount, 2500); // enough for the grid
            const double* m = shape.m_box;
            const double w = m[3] - m[0];
            const double h = m[4] - m[1];
            std::vector<std::array<double, 6>> boxes = {
                {m[0] - 1, m[1] - 1, m[2], m[0] - 0.5, m[1] - 0.5, m[5]},             // beyond the model
                {m[0] + w / 2, m[1] + h / 2, m[2], m[0] + w / 3, m[1] + h / 3, m[5]}, // upside down
                {m[3] - w / 10, m[4] - h / 10, m[2], m[3] + 5, m[4] + 5, m[5]},       // over the corner
                {m[0] + w / 2, m[1], m[2], m[0] + w / 2, m[4], m[5]},                 // a line across
                {m[0] - 1, m[1] - 1, m[2], m[3] + 1, m[4] + 1, m[5]},                 // the whole model
            };
            std::uniform_real_distribution<double> unit(0.0, 1.0);
            for (int i = 0; i < 40; ++i) {
                const double share = i < 30 ? 0.02 + 0.2 * unit(random) : 0.5 + 0.4 * unit(random);
                const double x = m[0] + (1 - share) * w * unit(random);
                const double y = m[1] + (1 - share) * h * unit(random);
                boxes.push_back({x, y, m[2], x + share * w, y + share * h, m[5]});
            }
            for (std::size_t b = 0; b < boxes.size(); ++b) {
                for (int kind = 0; kind <= 3; ++kind) {
                    SCOPED_TRACE("box " + std::to_string(b) + " kind " + std::to_string(kind));
                    IofFaceList* f[2] = {};
                    IofEdgeList* e[2] = {};
                    IofVertexList* v[2] = {};
                    const int grid = shape.GetTargetFig(boxes[b].data(), kind, &f[0], &e[0], &v[0]);
                    const int scan = shape.GetTargetFigByScan(boxes[b].data(), kind, &f[1], &e[1], &v[1]);
                    EXPECT_EQ(grid, scan);
                    EXPECT_EQ(listed(f[0]), listed(f[1]));
                    EXPECT_EQ(listed(e[0]), listed(e[1]));
                    EXPECT_EQ(listed(v[0]), listed(v[1]));
                    for (int k = 0; k < 2; ++k)
                        IofTargetShape::FreeFigLists(&f[k], &e[k], &v[k]);
                }
            }
        }
        if (modelsRead == 0)
            GTEST_SKIP() << "neither assimp-testmodels nor occt-misc is installed";
    }
}

namespace {

using Triangles = std::vector<std::vector<double>>;

std::vector<double> flat(const Triangles& tris)
{
    std::vector<double> pts;
    for (const std::vector<double>& t : tris)
        pts.insert(pts.end(), t.begin(), t.end());
    return pts;
}

/// The shape of `tris` as SetShapeInRangeNumbered builds it, each point numbered by its
/// coordinates.
void buildNumbered(IofTargetShape& shape, const std::vector<double>& pts)
{
    std::map<std::array<double, 3>, int> numberOf;
    std::vector<std::int32_t> ids;
    for (std::size_t c = 0; c < pts.size(); c += 3)
        ids.push_back(numberOf.emplace(std::array{pts[c], pts[c + 1], pts[c + 2]}, int(numberOf.size())).first->second);
    ASSERT_EQ(shape.SetShapeInRangeNumbered(pts.data(), ids.data(), int(pts.size() / 3), int(numberOf.size())), 0);
}

/// The edges of no face, each as its two ends (lower coordinates first), sorted.
std::vector<std::array<double, 6>> looseEdges(IofTargetShape& shape)
{
    std::vector<std::array<double, 6>> loose;
    for (const IofEdge* e : allEdges(shape)) {
        if (e->face1 || e->face2)
            continue;
        std::array<double, 3> a = {e->vertex1->x, e->vertex1->y, e->vertex1->z};
        std::array<double, 3> b = {e->vertex2->x, e->vertex2->y, e->vertex2->z};
        if (b < a)
            std::swap(a, b);
        loose.push_back({a[0], a[1], a[2], b[0], b[1], b[2]});
    }
    std::sort(loose.begin(), loose.end());
    return loose;
}

} // namespace

// Upright triangles are no faces. Their sides enter the shape as edges of no face only where
// they hold the tool and nothing else does: no face has them, no upright triangle lies over
// them (a wall's diagonal and foot), and they are not plumb (the upper corner holds the tool
// there); only the corners of those edges become vertices. So a closed model's shape is the one
// without its upright triangles, while an open rim, a fin's top folded from two upright
// triangles and the slanted sides of a lone triangle stay. Read by searching and by numbers.
TEST(IofTargetShapeTest, UprightTrianglesGiveOnlyTheSidesThatHoldTheTool)
{
    // Sides within the tolerance of plumb: 0.0002 over 3 mm.
    const double lean = 0.0002;
    const Triangles floorAndWall = {{-10, -10, 0, 10, -10, 0, 10, 10, 0},
                                    {-10, -10, 0, 10, 10, 0, -10, 10, 0},
                                    {10, -10, 0, 10, 10, 0, 10, 10, 3},
                                    {10, -10, 0, 10, 10, 3, 10, -10, 3}};
    struct Case {
        const char* name;
        Triangles tris;
        int faces, edges, vertices;
        std::vector<std::array<double, 6>> loose;
    };
    const Case cases[] = {
        {"a closed box: the walls add nothing", enginetest::boxTriangles(10, 10, 5), 4, 10, 8, {}},
        {"a sheet: its open rim on top",
         {{0, -5, 1, 0, 5, 1, lean, 5, 4}, {0, -5, 1, lean, 5, 4, lean, -5, 4}},
         0,
         1,
         2,
         {{lean, -5, 4, lean, 5, 4}}},
        {"a wall on a floor, open at the top", floorAndWall, 2, 6, 6, {{10, -10, 3, 10, 10, 3}}},
        {"a fin: two upright triangles under one top side",
         {{0, -5, 4, 0, 5, 4, 0, 0, 1}, {0, -5, 4, 0, 5, 4, 0, 2, 0}},
         0,
         1,
         2,
         {{0, -5, 4, 0, 5, 4}}},
        {"a lone triangle: its slanted sides, not its foot",
         {{0, -5, 0, 0, 5, 0, 0, 0, 4}},
         0,
         2,
         3,
         {{0, -5, 0, 0, 0, 4}, {0, 0, 4, 0, 5, 0}}},
        {"a needle: its sides plumb or under it, no shape", {{0, 0, 0, 0, 0.002, 0, 0, 0, 30}}, 0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> pts = flat(c.tris);
        IofTargetShape searched, numbered;
        ASSERT_EQ(searched.SetShapeInRange(pts.data(), int(pts.size() / 3)), 0);
        buildNumbered(numbered, pts);
        for (IofTargetShape* shape : {&searched, &numbered}) {
            SCOPED_TRACE(shape == &searched ? "searched" : "numbered");
            EXPECT_EQ(shape->m_nFaceCount, c.faces);
            EXPECT_EQ(shape->m_nEdgeCount, c.edges);
            EXPECT_EQ(shape->m_nVertexCount, c.vertices);
            EXPECT_EQ(looseEdges(*shape), c.loose);
            EXPECT_EQ(shape->m_pMeshList != nullptr, c.faces + c.edges > 0);
        }
    }

    // The box query finds the sheet's rim and the corner inside its box, and nothing away from it.
    IofTargetShape sheet;
    ASSERT_EQ(sheet.SetShape(writeFile("sheet.stl", textStl(cases[1].tris)).c_str(), 2), 0);
    const double query[6] = {-1, 4, 0, 1, 6, 5};
    IofFaceList* f = nullptr;
    IofEdgeList* e = nullptr;
    IofVertexList* v = nullptr;
    ASSERT_EQ(sheet.GetTargetFig(query, 0, &f, &e, &v), 0);
    EXPECT_FALSE(f);
    EXPECT_EQ(listed(e).size(), 1u);
    ASSERT_EQ(listed(v).size(), 1u);
    EXPECT_EQ(listed(v)[0]->y, 5);
    IofTargetShape::FreeFigLists(&f, &e, &v);
    const double away[6] = {5, 4, 0, 6, 6, 5};
    EXPECT_EQ(sheet.GetTargetFig(away, 0, &f, &e, &v), 1);
}

// A sheet 20 mm high over a floor, upright (in the plane y = 0) with a slanted open top. Its
// right side leans in by 5e-6 mm over the sheet, which so does not cover it: more than a point, but its direction's
// horizontal part (2.5e-7) is too small for the edge drawing to sweep a tool across, and the software Z-map with a
// corner radius gave up ("DrawRadiusEdge : status = -2"; a full-size roughing of the cast
// housing made no path). Every tool's grid, software and exact, must draw and keep to the
// exact drop on every triangle, the upright ones too.
TEST(IofTargetShapeTest, LooseEdgesAreDrawnByEveryTool)
{
    const double lean = 5e-6;
    const Triangles tris = {{-6, -6, 0, 16, -6, 0, 16, 6, 0},
                            {-6, -6, 0, 16, 6, 0, -6, 6, 0},
                            {0, 0, 1, 10, 0, 1, 10 - lean, 0, 21},
                            {0, 0, 1, 10 - lean, 0, 21, 0, 0, 19}};
    const std::vector<double> pts = flat(tris);
    IofTargetShape shape;
    ASSERT_EQ(shape.SetShapeInRange(pts.data(), int(pts.size() / 3)), 0);
    EXPECT_EQ(looseEdges(shape).size(), 1u);
    struct Tool {
        const char* name;
        double diameter, corner, angleRad, lengthMm;
    };
    constexpr Tool kTools[] = {{"flat", 6.0, 0.0, 0, 0},
                               {"ball", 6.0, 3.0, 0, 0},
                               {"radius", 6.0, 1.0, 0, 0},
                               {"tapered ball", 0.6, 0.3, 0.3, 1.5},
                               {"tapered flat", 0.4, 0.0, 0.3, 2.0}};
    // No dot stands exactly a tool radius from the sheet, where either side of the rim may touch.
    const double x0 = -3.95, y0 = -3.95, pitch = 0.2;
    const int nx = 91, ny = 41;
    for (const Tool& t : kTools)
        for (int type : {1, 2}) {
            SCOPED_TRACE(std::string(t.name) + (type == 1 ? ", software" : ", exact"));
            CapturedLog log("loose-edges.log");
            log.attach(shape);
            IofBasePolygon poly(type);
            ASSERT_EQ(poly.Create(t.diameter, t.corner, t.angleRad, t.lengthMm, 0), 0);
            IofZmap z(type);
            log.attach(z);
            ASSERT_EQ(enginetest::bindBlock(z, shape, poly, x0, y0, nx, ny, pitch), 0);
            ASSERT_EQ(z.CreateZmap(0, 0, 1), 0) << log.text();
            const double tol = type == 1 ? 0.002 : 1e-4;
            const enginetest::TaperedTool judge(t.diameter / 2 - t.corner, t.corner, t.angleRad, t.lengthMm);
            int off = 0;
            for (int j = 0; j < ny; ++j)
                for (int i = 0; i < nx; ++i) {
                    const double x = x0 + i * pitch, y = y0 + j * pitch;
                    double want = shape.m_box[2];
                    for (std::size_t k = 0; k < pts.size(); k += 9)
                        want = std::max(want, t.angleRad > 0
                                                  ? enginetest::dropTaperedOnTriangle(&pts[k], judge, x, y)
                                                  : enginetest::dropOnTriangle(&pts[k], judge.rb, judge.r, x, y));
                    const double got = z.m_heights[static_cast<std::size_t>(j) * nx + i];
                    if (std::fabs(got - want) > tol && ++off <= 5)
                        ADD_FAILURE() << "at " << x << ", " << y << ": " << got << " against " << want;
                }
            EXPECT_EQ(off, 0);
            z.ClearTargetFig();
        }
}

using enginetest::binaryStlCorners;

namespace {

/// A model file of `corners` (nine coordinates a triangle) in two surface records.
std::string modelFileOf(const std::vector<double>& corners)
{
    const int total = int(corners.size() / 9);
    return enginetest::modelFileOf(corners, {total / 3, total - total / 3});
}

/// The shape of `corners` added one triangle at a time, the coincident ones left out as the
/// readers do, with its edges and kinds made one face at a time.
void addOneByOne(IofTargetShape& plain, const std::vector<double>& corners)
{
    plain.m_nBuildThreads = 1;
    IofMesh* mesh = plain.NewMesh();
    IofVertexBlock* vblock = nullptr;
    IofFaceBlock* fblock = nullptr;
    const auto coincide = [&](const double* a, const double* b) {
        return std::fabs(a[0] - b[0]) < plain.m_dPointTol && std::fabs(a[1] - b[1]) < plain.m_dPointTol &&
               std::fabs(a[2] - b[2]) < plain.m_dPointTol;
    };
    for (std::size_t t = 0; t < corners.size() / 9; ++t) {
        const double* p = &corners[9 * t];
        if (!coincide(p, p + 3) && !coincide(p + 3, p + 6) && !coincide(p, p + 6))
            (void)plain.AddTriangle(mesh, vblock, fblock, p, p + 3, p + 6);
    }
    plain.FinishMesh();
    ASSERT_EQ(plain.SetShape(nullptr, 99), 0); // no file: the edges and kinds of what was added
}

/// Reads `corners` written as a model file named `name`, and expects the shape of the same
/// triangles added one by one: the same vertices, faces and edges in the same order with the
/// same values. The one-by-one shape's vertex count.
int expectReadAsOneByOne(const std::vector<double>& corners, const char* name)
{
    IofTargetShape read;
    EXPECT_EQ(read.SetShape(writeFile(name, modelFileOf(corners)).c_str(), -99), 0);
    IofTargetShape plain;
    addOneByOne(plain, corners);
    EXPECT_GT(read.m_nFaceCount, 0);
    EXPECT_EQ(read.m_nVertexCount, plain.m_nVertexCount);
    EXPECT_EQ(read.m_nEdgeCount, plain.m_nEdgeCount);
    EXPECT_TRUE(describe(read) == describe(plain));
    return plain.m_nVertexCount;
}

} // namespace

TEST(IofTargetShapeTest, ModelFileGivesTheShapeOfItsTrianglesAddedOneByOne)
{
    // A real model's facets written as a model file in two surfaces: read (on all cores where
    // the model is large), it is the shape of the same triangles added one at a time.
    const char* const models[] = {"/usr/share/assimp/models/STL/Wuson.stl",
                                  "/usr/share/assimp/models/STL/Spider_binary.stl",
                                  "/usr/share/opencascade/data/stl/TR12J_OCC64K.stl"};
    int modelsRead = 0;
    for (const char* model : models) {
        const std::vector<double> corners = binaryStlCorners(model);
        if (corners.empty())
            continue;
        SCOPED_TRACE(model);
        ++modelsRead;
        expectReadAsOneByOne(corners, "real.mdl");
    }
    if (modelsRead == 0)
        GTEST_SKIP() << "neither occt-misc nor assimp-testmodels is installed";
}

// Every real model at hand, text and binary STL, read on several threads and on one: the same
// vertices, faces and edges in the same order with the same values.
TEST(IofTargetShapeTest, RealModelsReadOnCoresAsOneByOne)
{
    const char* const models[] = {
        "/usr/share/opencascade/data/stl/TR12J_OCC.stl", "/usr/share/opencascade/data/stl/TR12J_OCC64K.stl",
        "/usr/share/opencascade/data/stl/bearing.stl",   "/usr/share/opencascade/data/stl/head.stl",
        "/usr/share/opencascade/data/stl/motor.stl",     "/usr/share/opencascade/data/stl/propeller.stl",
        "/usr/share/opencascade/data/stl/sh2.stl",       "/usr/share/opencascade/data/stl/video_part.stl",
        "/usr/share/assimp/models/STL/3DSMaxExport.STL", "/usr/share/assimp/models/STL/Wuson.stl"};
    int modelsRead = 0;
    for (const char* model : models) {
        IofTargetShape one;
        one.m_nBuildThreads = 1;
        if (one.SetShape(model, 2) != 0)
            continue;
        SCOPED_TRACE(model);
        ++modelsRead;
        const std::vector<double> want = describe(one);
        for (const int threads : {2, 7}) {
            IofTargetShape many;
            many.m_nBuildThreads = threads;
            ASSERT_EQ(many.SetShape(model, 2), 0);
            EXPECT_TRUE(describe(many) == want) << threads << " threads";
        }
    }
    if (modelsRead == 0)
        GTEST_SKIP() << "neither occt-misc nor assimp-testmodels is installed";
}

// Corners near each other but not equal take the one-by-one search in the triangles' order: a
// real model with a quarter of its corners moved by less and by more than the point tolerance
// (across the 0.1 mm cells of the vertex keys too), triangles repeated, turned over, collapsed
// to a line or to a point and stood upright on its edges reads on all cores as one by one.
TEST(IofTargetShapeTest, NearCornersReadOnCoresAsOneByOne)
{
    const char* const models[] = {"/usr/share/opencascade/data/stl/TR12J_OCC.stl",
                                  "/usr/share/assimp/models/STL/Wuson.stl"};
    int modelsRead = 0;
    for (const char* model : models) {
        const std::vector<double> real = binaryStlCorners(model);
        if (real.empty())
            continue;
        SCOPED_TRACE(model);
        ++modelsRead;
        std::mt19937 random(7);
        const double moves[] = {0, 0.0003, -0.0004, 0.0007, -0.0009, 0.0012};
        std::vector<double> corners;
        const std::size_t triangles = real.size() / 9;
        // Enough triangles that the small model is read on the cores too.
        for (int copy = 0; corners.size() / 9 < 5000; ++copy)
            for (std::size_t t = 0; t < triangles; ++t) {
                double p[9];
                for (int k = 0; k < 9; ++k)
                    p[k] = real[9 * t + std::size_t(k)] + (k % 3 == 0 ? 300.0 * copy : 0.0);
                for (int c = 0; c < 3; ++c)
                    if (random() % 4 == 0)
                        for (int k = 0; k < 3; ++k)
                            p[3 * c + k] += moves[random() % 6];
                if (random() % 8 == 0) // onto a key cell's border
                    p[0] = std::round(p[0] * 10.0) / 10.0 + moves[random() % 6];
                switch (random() % 40) {
                case 0: // collapsed to a line
                    for (int k = 0; k < 3; ++k)
                        p[6 + k] = (p[k] + p[3 + k]) / 2;
                    break;
                case 1: // two corners within the tolerance
                    for (int k = 0; k < 3; ++k)
                        p[3 + k] = p[k] + 0.0005;
                    break;
                case 2: // stood upright on its first side
                    p[6] = p[0];
                    p[7] = p[1];
                    p[8] = p[2] + 4.0;
                    break;
                default:
                    break;
                }
                corners.insert(corners.end(), p, p + 9);
                if (random() % 30 == 0) // repeated, then turned over
                    corners.insert(corners.end(), p, p + 9);
                if (random() % 30 == 0)
                    corners.insert(corners.end(), {p[0], p[1], p[2], p[6], p[7], p[8], p[3], p[4], p[5]});
            }
        // Corners were joined by the tolerance, not only where they are equal.
        std::set<std::array<double, 3>> points;
        for (std::size_t k = 0; k < corners.size(); k += 3)
            points.insert({corners[k], corners[k + 1], corners[k + 2]});
        EXPECT_LT(expectReadAsOneByOne(corners, "near.mdl") + 1000, static_cast<int>(points.size()));
    }
    if (modelsRead == 0)
        GTEST_SKIP() << "neither occt-misc nor assimp-testmodels is installed";
}

// Real models read whole: the faces, their edges and vertices are those of a shape of the faces
// alone, in the same order (so a closed part's paths stay as they were), and what the upright
// triangles add comes after them: edges of no face, none within the upright tolerance of plumb,
// which a corner-radius tool's software Z-map draws. The video part's upright end walls meet
// the chamfers beside them at corners that no chamfer face has, Wuson's tail is a sheet in its
// plane of symmetry, and the cast housing has one such side.
TEST(IofTargetShapeTest, RealModelsKeepTheirFacesAndAddDrawableLooseEdges)
{
    const char* const models[] = {"/usr/share/opencascade/data/stl/video_part.stl",
                                  "/usr/share/assimp/models/STL/Wuson.stl",
                                  "/usr/share/opencascade/data/stl/TR12J_OCC64K.stl"};
    int modelsRead = 0;
    for (const char* model : models) {
        IofTargetShape shape;
        if (shape.SetShape(model, 2) != 0)
            continue;
        SCOPED_TRACE(model);
        ++modelsRead;
        const std::vector<double> tris = enginetest::shapeTriangles(shape);
        IofTargetShape plain;
        ASSERT_EQ(plain.SetShapeInRange(tris.data(), int(tris.size() / 3)), 0);
        ASSERT_EQ(shape.m_nFaceCount, plain.m_nFaceCount);
        const std::vector<IofEdge*> edges = allEdges(shape), plainEdges = allEdges(plain);
        ASSERT_GT(edges.size(), plainEdges.size());
        const auto ends = [](const IofEdge* e) {
            return std::array{e->vertex1->x, e->vertex1->y, e->vertex1->z,      e->vertex2->x,
                              e->vertex2->y, e->vertex2->z, double(e->concave), e->face2 ? 1.0 : 0.0};
        };
        for (std::size_t k = 0; k < plainEdges.size(); ++k)
            ASSERT_EQ(ends(edges[k]), ends(plainEdges[k])) << "edge " << k;
        for (std::size_t k = plainEdges.size(); k < edges.size(); ++k) {
            const IofEdge* e = edges[k];
            EXPECT_FALSE(e->face1 || e->face2) << "edge " << k;
            const double dx = e->vertex2->x - e->vertex1->x, dy = e->vertex2->y - e->vertex1->y,
                         dz = e->vertex2->z - e->vertex1->z;
            EXPECT_GE(std::hypot(dx, dy), shape.m_dFlatTol * std::sqrt(dx * dx + dy * dy + dz * dz)) << "edge " << k;
        }
        IofFaceList* f = nullptr;
        IofEdgeList* e = nullptr;
        IofVertexList* v[2] = {nullptr, nullptr};
        (void)shape.GetTargetFig(nullptr, 2, &f, nullptr, &v[0]);
        IofTargetShape::FreeFigLists(&f, &e, nullptr);
        (void)plain.GetTargetFig(nullptr, 2, &f, nullptr, &v[1]);
        IofTargetShape::FreeFigLists(&f, &e, nullptr);
        const std::vector<IofVertex*> vertices = listed(v[0]), plainVertices = listed(v[1]);
        ASSERT_GE(vertices.size(), plainVertices.size());
        for (std::size_t k = 0; k < plainVertices.size(); ++k)
            ASSERT_EQ((std::array{vertices[k]->x, vertices[k]->y, vertices[k]->z}),
                      (std::array{plainVertices[k]->x, plainVertices[k]->y, plainVertices[k]->z}))
                << "vertex " << k;
        IofTargetShape::FreeFigLists(nullptr, nullptr, &v[0]);
        IofTargetShape::FreeFigLists(nullptr, nullptr, &v[1]);

        // A block around the first loose edge.
        const IofEdge* first = edges[plainEdges.size()];
        IofBasePolygon poly(1);
        ASSERT_EQ(poly.Create(6.0, 1.0, 0, 0, 0), 0);
        IofZmap z(1);
        ASSERT_EQ(enginetest::bindBlock(z, shape, poly, first->vertex1->x - 5, first->vertex1->y - 5, 101, 101, 0.1),
                  0);
        EXPECT_EQ(z.CreateZmap(0, 0, 1), 0);
        z.ClearTargetFig();
    }
    if (modelsRead == 0)
        GTEST_SKIP() << "neither occt-misc nor assimp-testmodels is installed";
}
