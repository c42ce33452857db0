// The IGES translation: files written by the outside CAD library tessellate to the same
// surfaces as the library's own mesh of them; hand-made files show the settings, the entities
// that add no triangles, colours, groups and the trimming's retries and fall-back.
#include "cadio/iges/tests/IgesImportSupport.h"

#include "iges/convert/SgBezierSurface.h"
#include "iges/entities/IgEntity.h"
#include "iges/file/Directory.h"
#include "iges/file/SgIgesFile.h"
#include "iges/file/SgResult.h"
#include "iges/tests/IgesFixture.h"
#include "iges/tests/OutsideShapes.h"
#include "kernel/model/PmBezier.h"
#include "kernel/model/SfEntity.h"
#include "kernel/model/SfModel.h"
#include "kernel/surfaces/PmBezSurf.h"
#include "kernel/tools/GtTrimSurf.h"
#include "kernel/values/SpBezPatch.h"
#include "kernel/values/SpBox.h"
#include "platform/HeapUsage.h"

#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <GeomAPI_PointsToBSpline.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Ax1.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <set>

namespace {

using cadiotest::Mesh;
using cadiotest::OutsideMesh;
using cadiotest::Translation;

constexpr double kTolMm = 0.01;

TopoDS_Shape plateWithFourHoles()
{
    TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 60, 40, 5).Shape();
    for (double x : {12.0, 48.0})
        for (double y : {10.0, 30.0})
            plate = BRepAlgoAPI_Cut(plate,
                                    BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, y, -1), gp_Dir(0, 0, 1)), 4, 7).Shape())
                        .Shape();
    return plate;
}

/// A spline from the axis out and back onto it, turned a full turn about z: a closed body.
TopoDS_Shape revolvedSpline()
{
    TColgp_Array1OfPnt points(1, 5);
    points.SetValue(1, gp_Pnt(0, 0, 0));
    points.SetValue(2, gp_Pnt(6, 0, 2));
    points.SetValue(3, gp_Pnt(8, 0, 6));
    points.SetValue(4, gp_Pnt(5, 0, 10));
    points.SetValue(5, gp_Pnt(0, 0, 12));
    GeomAPI_PointsToBSpline fit(points);
    const TopoDS_Edge edge = BRepBuilderAPI_MakeEdge(fit.Curve()).Edge();
    return BRepPrimAPI_MakeRevol(edge, gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1))).Shape();
}

class Folder : public ::testing::Test {
protected:
    igestest::TempDir dir;
    /// Writes the shape with every surface as a B-spline (128), or as it is.
    std::string write(const TopoDS_Shape& shape, const std::string& name, bool brep = false, bool inch = false,
                      bool nurbs = true)
    {
        std::string path = dir.path(name);
        EXPECT_TRUE(igestest::writeOutside(nurbs ? igestest::nurbsConverted(shape) : shape, path, brep, inch));
        return path;
    }
    std::string folder() { return dir.path(""); }
};

void expectBoxNear(const std::array<double, 6>& actual, const std::array<double, 6>& expected, double tol)
{
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(actual[i], expected[i], tol) << "box coordinate " << i;
}

TEST(IgesSettings, RevolutionToleranceNeverFallsBelowTheTolerance)
{
    struct Case {
        double t;
        double expected;
    };
    const Case cases[] = {
        {0.01, 0.0911}, // |0.01 log10(0.05)| x 7
        {0.05, 0.2107}, // |0.05 log10(0.25)| x 7
        {0.2, 0.2},     // the formula gives 0 here
        {0.19, 0.19},   // and 0.0296 near it
        {2.0, 2.0},     // from 1 on the tolerance itself
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_NEAR(igesRevolutionTolerance(c.t), c.expected, 1e-4);
    }
}

TEST(IgesSettings, ColourNumbersMapIntoTheTable)
{
    const std::pair<int, int> cases[] = {{20, 1}, {0, 7}, {-4, 7}, {1, 7}, {2, 2}, {16, 15}, {17, 7}, {32, 7}};
    for (auto [iges, kernel] : cases) {
        SCOPED_TRACE(iges);
        EXPECT_EQ(igesKernelColour(iges), kernel);
    }
}

TEST(IgesSettings, UnitFlagsScaleSurfacesToMillimetres)
{
    const std::pair<int, double> cases[] = {{1, 25.4}, {2, 1.0}, {10, 10.0}, {4, 1.0}, {0, 1.0}};
    for (auto [flag, scale] : cases) {
        SCOPED_TRACE(flag);
        EXPECT_DOUBLE_EQ(igesUnitScale(flag), scale);
    }
}

TEST(IgesPatches, PatchesOfMoreThanEightPointsAreReducedWithinTheTolerance)
{
    // One patch of 10 x 10 points over 100 x 100: a wavy sheet.
    constexpr int n = 10;
    std::vector<double> points;
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b) {
            points.push_back(100.0 * a / (n - 1));
            points.push_back(100.0 * b / (n - 1));
            points.push_back(8.0 * std::sin(0.7 * a) * std::cos(0.5 * b));
        }
    const double knots[2] = {0.0, 1.0};
    const int type[2] = {0, 0};
    const int navel[2][2] = {{0, 0}, {0, 0}};
    SgHeld<SgBezierSurface> reader(new SgBezierSurface());
    reader->initialize(type, navel, n, n, points.data(), 1, 1, knots, knots);
    igesConversion().reset();
    igesConversion().toleranceMm = 0.01;
    SpBezPatch kernel;
    ASSERT_TRUE(igesPatchToSpBezPatch(*reader, kernel));
    EXPECT_LE(kernel.getnu(), 4);
    EXPECT_LE(kernel.getnw(), 4);
    EXPECT_GT(kernel.getnpu() * kernel.getnpw(), 1);
    for (int i = 0; i <= 20; ++i)
        for (int j = 0; j <= 20; ++j) {
            double expected[3], actual[3];
            reader->get_point_vectorp(i / 20.0, j / 20.0, expected);
            kernel.getPointVector(i / 20.0, j / 20.0, actual);
            EXPECT_LT(std::hypot(expected[0] - actual[0], expected[1] - actual[1], expected[2] - actual[2]), 0.01)
                << i << " " << j;
        }
}

TEST_F(Folder, BoxWrittenInInchesIsScaledBy25_4)
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 10, 20, 30).Shape();
    const std::string path = write(box, "box-inch.igs", false, /*inch=*/true);
    Translation t(path, kTolMm, folder());
    ASSERT_EQ(t.result, 0);
    EXPECT_EQ(igesConversion().unitFlag, 1);
    // The outside writer converts the millimetre shape to inches; we scale back.
    expectBoxNear(t.mesh.box(), {0, 0, 0, 10, 20, 30}, 1e-6);
    EXPECT_NEAR(t.mesh.area(), 2 * (200 + 300 + 600), 1e-6);
}

struct ShapeCase {
    const char* name;
    TopoDS_Shape (*make)();
};

TopoDS_Shape cylinder()
{
    return BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(3, 4, 5), gp_Dir(0, 0, 1)), 12, 30).Shape();
}

TopoDS_Shape torus()
{
    return BRepPrimAPI_MakeTorus(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 20, 6).Shape();
}

/// Two cylinders crossing at right angles: the upright one's face has a hole on its seam, and
/// the outside writer lists the other hole as its outer boundary.
TopoDS_Shape crossedCylinders()
{
    const TopoDS_Shape upright = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, -30), gp_Dir(0, 0, 1)), 10, 60).Shape();
    const TopoDS_Shape across = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(-30, 0, 0), gp_Dir(1, 0, 0)), 7, 60).Shape();
    return BRepAlgoAPI_Fuse(upright, across).Shape();
}

class OutsideShapes : public Folder, public ::testing::WithParamInterface<ShapeCase> { };

TEST_P(OutsideShapes, MatchTheOutsideMeshInBoxAndArea)
{
    const std::string path = write(GetParam().make(), std::string(GetParam().name) + ".igs");
    Translation t(path, kTolMm, folder());
    ASSERT_EQ(t.result, 0);
    const OutsideMesh reference(path, kTolMm);
    ASSERT_TRUE(reference.ok);
    ASSERT_GT(t.mesh.triangles(), 0u);
    expectBoxNear(t.mesh.box(), reference.box, 0.02);
    EXPECT_NEAR(t.mesh.area(), reference.area, 0.01 * reference.area);
}

INSTANTIATE_TEST_SUITE_P(Faces, OutsideShapes,
                         ::testing::Values(ShapeCase{"cylinder", cylinder}, ShapeCase{"torus", torus},
                                           ShapeCase{"plate", plateWithFourHoles},
                                           ShapeCase{"crossedCylinders", crossedCylinders}),
                         [](const auto& info) { return std::string(info.param.name); });

/// True when a triangle reaches into the open part of a hole (axis along z at (x, y)).
bool anyTriangleInHole(const Mesh& mesh, double x, double y, double radius)
{
    for (const auto& s : mesh.surfaces)
        for (const auto& tri : s) {
            const double cx = (tri[0][0] + tri[1][0] + tri[2][0]) / 3, cy = (tri[0][1] + tri[1][1] + tri[2][1]) / 3;
            if (std::hypot(cx - x, cy - y) < radius - 0.05)
                return true;
        }
    return false;
}

TEST_F(Folder, PlateHolesStayEmptyAndSolidModeGivesTheSameArea)
{
    const std::string faces = write(plateWithFourHoles(), "plate-faces.igs");
    const std::string solid = write(plateWithFourHoles(), "plate-solid.igs", /*brep=*/true);
    Translation a(faces, kTolMm, folder());
    Translation b(solid, kTolMm, folder());
    ASSERT_EQ(a.result, 0);
    ASSERT_EQ(b.result, 0);
    for (double x : {12.0, 48.0})
        for (double y : {10.0, 30.0}) {
            EXPECT_FALSE(anyTriangleInHole(a.mesh, x, y, 4)) << x << " " << y;
            EXPECT_FALSE(anyTriangleInHole(b.mesh, x, y, 4)) << x << " " << y;
        }
    ASSERT_GT(b.mesh.triangles(), 0u);
    EXPECT_NEAR(b.mesh.area(), a.mesh.area(), 0.01 * a.mesh.area());
}

TEST_F(Folder, TrimmedSurfacesInAPlainGroupGiveTheSameModel)
{
    // The outside writer puts every trimmed surface into an unordered group (402 form 1) as a
    // dependent member; the same file with the surfaces independent is the model without it.
    const std::string grouped = write(plateWithFourHoles(), "plate.igs");
    std::string text = cadiotest::readFile(grouped);
    ASSERT_TRUE(cadiotest::hasPlainGroup(text));
    ASSERT_TRUE(cadiotest::trimmedSurfacesDependent(text, /*detach=*/true));
    const std::string alone = dir.write("plate-alone.igs", text);
    Translation a(alone, kTolMm, folder());
    Translation b(grouped, kTolMm, folder());
    ASSERT_EQ(b.result, 0);
    ASSERT_EQ(a.mesh.surfaces.size(), 10u); // six sides and four holes
    ASSERT_EQ(a.mesh.surfaces.size(), b.mesh.surfaces.size());
    EXPECT_EQ(a.mesh.triangles(), b.mesh.triangles());
    EXPECT_NEAR(a.mesh.area(), b.mesh.area(), 1e-9 * a.mesh.area());
}

TEST_F(Folder, RevolvedSplineClosesItsSeam)
{
    // Written as it is: a trimmed surface of revolution (120) of a spline (126) in the x-z
    // plane, so the seam lies in the half-plane y = 0, x > 0.
    const std::string path = write(revolvedSpline(), "revolved.igs", false, false, /*nurbs=*/false);
    Translation t(path, kTolMm, folder());
    ASSERT_EQ(t.result, 0);
    ASSERT_GT(t.mesh.triangles(), 0u);
    // Merge vertices at 1e-6 and count the seam's edges used by one triangle only.
    std::map<std::array<long long, 3>, int> ids;
    std::vector<cadiotest::Point> points;
    auto id = [&](const cadiotest::Point& p) {
        const std::array<long long, 3> key{std::llround(p[0] * 1e6), std::llround(p[1] * 1e6),
                                           std::llround(p[2] * 1e6)};
        const auto [it, added] = ids.emplace(key, static_cast<int>(ids.size()));
        if (added)
            points.push_back(p);
        return it->second;
    };
    std::map<std::pair<int, int>, int> edges;
    for (const auto& s : t.mesh.surfaces)
        for (const auto& tri : s)
            for (int k = 0; k < 3; ++k) {
                const int a = id(tri[k]), b = id(tri[(k + 1) % 3]);
                if (a != b)
                    ++edges[{std::min(a, b), std::max(a, b)}];
            }
    auto onSeam = [&](int v) { return std::fabs(points[v][1]) < 1e-6 && points[v][0] > 1e-6; };
    int seamEdges = 0, open = 0;
    for (const auto& [edge, uses] : edges)
        if (onSeam(edge.first) && onSeam(edge.second)) {
            ++seamEdges;
            open += uses == 1 ? 1 : 0;
        }
    EXPECT_GT(seamEdges, 10);
    EXPECT_EQ(open, 0);
    const OutsideMesh reference(path, kTolMm);
    EXPECT_NEAR(t.mesh.area(), reference.area, 0.01 * reference.area);
}

TEST_F(Folder, ThinTorusInInchesMatchesItsMillimetreTwin)
{
    // The generatrix circle (2 mm) is approximated in the file's units: in inches within the
    // same length, not within 0.01 inches.
    const TopoDS_Shape thin = BRepPrimAPI_MakeTorus(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 10, 2).Shape();
    const std::string mm = write(thin, "torus-mm.igs", false, false, /*nurbs=*/false);
    const std::string inch = write(thin, "torus-inch.igs", false, /*inch=*/true, /*nurbs=*/false);
    Translation a(mm, kTolMm, folder());
    Translation b(inch, kTolMm, folder());
    ASSERT_EQ(b.result, 0);
    ASSERT_GT(a.mesh.triangles(), 0u);
    expectBoxNear(b.mesh.box(), a.mesh.box(), 0.02);
    EXPECT_NEAR(b.mesh.area(), a.mesh.area(), 0.002 * a.mesh.area());
}

TEST_F(Folder, RevolvedArcsKeepTheirFacesWhereTheOutsideLibraryHasThem)
{
    // Written as they are: surfaces of revolution of arcs that pass angle 0 (the sphere's
    // meridian from -72 to 72 degrees) or close (the torus' circle), and the hole's cylinder
    // placed by a mirroring matrix (124 form 1).
    const ShapeCase cases[] = {
        {"sphere with a hole",
         [] {
             const TopoDS_Shape sphere = BRepPrimAPI_MakeSphere(gp_Pnt(0, 0, 0), 20).Shape();
             const TopoDS_Shape hole =
                 BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, -30), gp_Dir(0, 0, 1)), 6, 60).Shape();
             return BRepAlgoAPI_Cut(sphere, hole).Shape();
         }},
        {"torus", torus},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = write(c.make(), "revolved-arc.igs", false, false, /*nurbs=*/false);
        Translation t(path, kTolMm, folder());
        ASSERT_EQ(t.result, 0);
        const OutsideMesh reference(path, kTolMm);
        ASSERT_TRUE(reference.ok);
        expectBoxNear(t.mesh.box(), reference.box, 0.02);
        EXPECT_NEAR(t.mesh.area(), reference.area, 0.01 * reference.area);
    }
}

TEST_F(Folder, DamagedCopiesOfARealFileTranslateWithoutHarm)
{
    // Fields of a plate's faces and B-rep files, with B-spline surfaces and with planes and
    // cylinders, overwritten at random (fixed seed): each copy translates to some result, never
    // a crash; a curve bulging out of its parameter square was released twice once.
    const TopoDS_Shape plate = plateWithFourHoles();
    std::mt19937 random(20261218);
    const char alphabet[] = "0123456789-.,;E +";
    for (bool nurbs : {true, false})
        for (bool brep : {false, true}) {
            const std::string text =
                cadiotest::readFile(write(plate, brep ? "brep.igs" : "faces.igs", brep, /*inch=*/false, nurbs));
            for (int copy = 0; copy < 15; ++copy) {
                SCOPED_TRACE(copy);
                std::string damaged = text;
                for (int edits = 1 + static_cast<int>(random() % 5); edits > 0; --edits)
                    damaged[random() % damaged.size()] = alphabet[random() % (sizeof alphabet - 1)];
                Translation t(dir.write("damaged.igs", damaged), kTolMm, folder());
                EXPECT_GE(t.mesh.area(), 0.0);
            }
        }
}

// --- Hand-made files -----------------------------------------------------------------------

/// A bilinear 128 patch over the unit square scaled by `size`, in the plane z = 0.
std::string planarPatch(double size)
{
    const std::string s = std::to_string(size);
    return "128,1,1,1,1,0,0,1,0,0,0.,0.,1.,1.,0.,0.,1.,1.,1.,1.,1.,1.,0.,0.,0.," + s + ",0.,0.,0.," + s + ",0.," + s +
           "," + s + ",0.,0.,1.,0.,1.;";
}

// A B-rep torus quarter at a tolerance of 7 mm: its tube is made of quarter circles however
// coarse the tolerance, where one piece of a whole turn had handles of no finite length and the
// face was lost. Its two end discs and the tube are there, with most of the area.
TEST_F(Folder, TorusFaceAtACoarseToleranceKeepsItsTube)
{
    const TopoDS_Shape quarter =
        BRepPrimAPI_MakeTorus(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 20, 6, M_PI / 2).Shape();
    const double exactMm2 = 2.0 * M_PI * 6.0 * 20.0 * M_PI / 2.0 + 2.0 * M_PI * 36.0;
    Translation t(write(quarter, "torus.igs", /*brep=*/true, /*inch=*/false, /*nurbs=*/false), 7.0, folder());
    ASSERT_EQ(t.result, 0);
    EXPECT_EQ(t.mesh.surfaces.size(), 3u);
    EXPECT_GT(t.mesh.area(), 0.7 * exactMm2);
    EXPECT_LT(t.mesh.area(), exactMm2);
}

// A trimmed surface over a cylinder surface (192), trimmed by parameter-space curves in its own
// parameters (degrees about the axis, distance along it): half a turn of radius 10, 5 high.
TEST_F(Folder, TrimmedCylinderSurfaceTakesItsWindowFromTheBoundary)
{
    igestest::IgesBuilder b;
    auto dependent = [](int type, std::string params, int form = 0) {
        igestest::Entity e{type, form, std::move(params)};
        e.subordinate = 1;
        return e;
    };
    const int location = b.add(dependent(116, "116,1.,2.,3.;"));
    const int axis = b.add(dependent(123, "123,0.,0.,2.;"));
    const int reference = b.add(dependent(123, "123,1.,0.,0.;"));
    const int cylinder = b.add(dependent(
        192, "192," + std::to_string(location) + "," + std::to_string(axis) + ",10.," + std::to_string(reference) + ";",
        1));
    std::string members;
    const double corners[5][2] = {{0, 0}, {180, 0}, {180, 5}, {0, 5}, {0, 0}};
    for (int i = 0; i < 4; ++i)
        members +=
            "," + std::to_string(b.add(dependent(
                      110, "110," + std::to_string(corners[i][0]) + "," + std::to_string(corners[i][1]) + ",0.," +
                               std::to_string(corners[i + 1][0]) + "," + std::to_string(corners[i + 1][1]) + ",0.;")));
    const int composite = b.add(dependent(102, "102,4" + members + ";"));
    const int onSurface =
        b.add(dependent(142, "142,0," + std::to_string(cylinder) + "," + std::to_string(composite) + ",0,1;"));
    b.add({144, 0, "144," + std::to_string(cylinder) + ",1,0," + std::to_string(onSurface) + ";"});
    Translation t(dir.write("cylinder.igs", b.build()), kTolMm, folder());
    ASSERT_EQ(t.result, 0);
    EXPECT_NEAR(t.mesh.area(), M_PI * 10.0 * 5.0, 0.005 * M_PI * 10.0 * 5.0);
    expectBoxNear(t.mesh.box(), {-9.0, 2.0, 3.0, 11.0, 12.0, 8.0}, 0.05);
}

TEST_F(Folder, RuledAndTabulatedSurfacesAddNoTriangles)
{
    igestest::IgesBuilder b;
    const int first = b.add({110, 0, "110,0.,0.,0.,10.,0.,0.;", 0, 1});
    const int second = b.add({110, 0, "110,0.,5.,0.,10.,5.,0.;", 0, 1});
    b.add({118, 0, "118," + std::to_string(first) + "," + std::to_string(second) + ",0,0;"});
    b.add({122, 0, "122," + std::to_string(first) + ",0.,0.,7.;"});
    b.add({128, 0, planarPatch(4)});
    Translation t(dir.write("ruled.igs", b.build()), kTolMm, folder());
    ASSERT_EQ(t.result, 0);
    // Only the patch gives triangles.
    ASSERT_EQ(t.mesh.surfaces.size(), 1u);
    EXPECT_NEAR(t.mesh.area(), 16.0, 1e-9);
    // The tabulated cylinder leaves its directrix and the moved copy on the auxiliary layer.
    int auxiliary = 0;
    for (SfEntity* e : pmListItems<SfEntity>(t.model->modelList()))
        auxiliary += e->layerNo() == kAuxiliaryLayer && e->lineColor() == kAuxiliaryColour ? 1 : 0;
    EXPECT_EQ(auxiliary, 2);
}

TEST_F(Folder, TranslatingAgainHoldsOnToNoMoreMemory)
{
    // Ruled, tabulated and revolved surfaces take their defining curves from other entities;
    // every curve made for them is let go again. Each translation of this file once kept some
    // 3 KB; the heap's free-list caches move its count by some hundred bytes.
    igestest::IgesBuilder b;
    const int first = b.add({110, 0, "110,0.,0.,0.,10.,0.,0.;", 0, 1});
    const int second = b.add({110, 0, "110,0.,5.,0.,10.,5.,0.;", 0, 1});
    const int axis = b.add({110, 0, "110,0.,0.,0.,0.,0.,1.;", 0, 1});
    const int generatrix = b.add({126, 0,
                                  "126,3,3,1,0,1,0,0.,0.,0.,0.,1.,1.,1.,1.,1.,1.,1.,1.,"
                                  "2.,0.,0.,4.,0.,1.,4.,0.,3.,2.,0.,4.,0.,1.,0.,0.,1.;",
                                  0, 1});
    for (int copy = 0; copy < 4; ++copy) {
        b.add({118, 0, "118," + std::to_string(first) + "," + std::to_string(second) + ",0,0;"});
        b.add({122, 0, "122," + std::to_string(first) + ",0.,0.,7.;"});
        b.add({120, 0, "120," + std::to_string(axis) + "," + std::to_string(generatrix) + ",0.,3.;"});
    }
    const std::string path = dir.write("generated.igs", b.build());
    constexpr double kCoarseMm = 0.1;
    {
        Translation once(path, kCoarseMm, folder());
        ASSERT_EQ(once.result, 0);
        ASSERT_EQ(once.mesh.surfaces.size(), 4u); // the revolved surfaces
    }
    const std::size_t before = platform::heapBytesInUse();
    for (int again = 0; again < 10; ++again)
        Translation t(path, kCoarseMm, folder());
    EXPECT_LT(platform::heapBytesInUse(), before + 4096);
}

TEST_F(Folder, BlankedSurfacesAddNothingAndColoursMapThroughTheTable)
{
    igestest::IgesBuilder b;
    igestest::Entity blanked{128, 0, planarPatch(3)};
    blanked.blank = 1;
    b.add(blanked);
    b.add({144, 0, "144," + std::to_string(1) + ",1,0,0;"});
    b.entities.back().blank = 1;
    igestest::Entity line{110, 0, "110,0.,0.,0.,10.,0.,0.;"};
    line.color = 20;
    line.level = 7;
    b.add(line);
    Translation t(dir.write("blanked.igs", b.build()), kTolMm, folder());
    ASSERT_EQ(t.result, 0);
    EXPECT_EQ(t.mesh.triangles(), 0u);
    const std::vector<SfEntity*> placed = pmListItems<SfEntity>(t.model->modelList());
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0]->lineColor(), 1);
    EXPECT_EQ(placed[0]->layerNo(), 7);
}

/// The placed entities of a translation: kernel geometry id (7 Bezier curve, 1 point, ...) and
/// layer, in document order.
std::vector<std::pair<int, int>> placed(const Translation& t)
{
    std::vector<std::pair<int, int>> out;
    for (SfEntity* e : pmListItems<SfEntity>(t.model->modelList()))
        out.emplace_back(e->geometry()->geometryId(), e->layerNo());
    return out;
}

TEST_F(Folder, CurvesPointsAndPlanesGoIntoTheDocument)
{
    // Geometry ids of the kernel: Bezier curve, point, plane.
    constexpr int kCurve = 7, kPoint = 0, kPlane = 11;
    struct Case {
        const char* what;
        std::vector<igestest::Entity> entities;
        /// Geometry ids of the placed entities in order.
        std::vector<int> placedIds;
    };
    const Case cases[] = {
        {"line", {{110, 0, "110,0.,0.,0.,10.,0.,0.;"}}, {kCurve}},
        {"degenerate line", {{110, 0, "110,1.,1.,1.,1.,1.,1.;"}}, {}},
        {"arc and circle",
         {{100, 0, "100,0.,0.,0.,5.,0.,0.,5.;"}, {100, 0, "100,1.,0.,0.,5.,0.,5.,0.;"}},
         {kCurve, kCurve}},
        {"ellipse", {{104, 1, "104,1.,0.,4.,0.,0.,-4.,0.,2.,0.,2.,0.;"}}, {kCurve}},
        {"copious data, 3 points in a plane", {{106, 1, "106,1,3,0.,0.,0.,1.,0.,1.,1.;"}}, {kCurve, kCurve}},
        {"copious data, 2 points in space", {{106, 2, "106,2,2,0.,0.,0.,1.,1.,1.;"}}, {kCurve}},
        {"point and one out of range", {{116, 0, "116,1.,2.,3.,0;"}, {116, 0, "116,2000000.,0.,0.,0;"}}, {kPoint}},
        {"B-spline curve", {{126, 0, "126,1,1,0,0,1,0,0.,0.,1.,1.,1.,1.,0.,0.,0.,5.,0.,0.,0.,1.,0.,0.,1.;"}}, {kCurve}},
        {"composite of two lines",
         {{110, 0, "110,0.,0.,0.,1.,0.,0.;", 0, 1}, {110, 0, "110,1.,0.,0.,1.,1.,0.;", 0, 1}, {102, 0, "102,2,1,3;"}},
         {kCurve, kCurve}},
        {"unbounded plane", {{108, 0, "108,0.,0.,1.,2.,0,0.,0.,2.,5.;"}}, {kPlane}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        igestest::IgesBuilder b;
        for (const auto& e : c.entities)
            b.add(e);
        Translation t(dir.write("curves.igs", b.build()), kTolMm, folder());
        ASSERT_EQ(t.result, 0);
        std::vector<int> ids;
        for (auto [id, layer] : placed(t))
            ids.push_back(id);
        EXPECT_EQ(ids, c.placedIds);
        EXPECT_EQ(t.mesh.triangles(), 0u);
    }
}

TEST_F(Folder, BoundedPlaneBecomesATrimmedSurfaceInTheDocument)
{
    igestest::IgesBuilder b;
    // A circle of radius 3 about (1, 1) at z = 2 bounds the plane z = 2.
    const int circle = b.add({100, 0, "100,2.,1.,1.,4.,1.,4.,1.;", 0, 1});
    b.add({108, 1, "108,0.,0.,1.,2.," + std::to_string(circle) + ",1.,1.,2.,5.;"});
    Translation t(dir.write("plane.igs", b.build()), kTolMm, folder());
    ASSERT_EQ(t.result, 0);
    const std::vector<SfEntity*> entities = pmListItems<SfEntity>(t.model->modelList());
    ASSERT_EQ(entities.size(), 1u);
    auto* surface = dynamic_cast<PmBezSurf*>(entities[0]->geometry());
    ASSERT_NE(surface, nullptr);
    SpBox box;
    surface->actualBoundary(box, 0.001);
    EXPECT_NEAR(box.lo.px, -2, 0.01);
    EXPECT_NEAR(box.hi.py, 4, 0.01);
    EXPECT_NEAR(box.lo.pz, 2, 1e-9);
    EXPECT_NEAR(box.hi.pz, 2, 1e-9);
}

TEST_F(Folder, SubfigureAndGroupMembersArePlacedWithTheirPlacement)
{
    igestest::IgesBuilder b;
    // A subfigure of one line from (0, 0, 0) to (1, 0, 0), placed at (10, 20, 30) at scale 2.
    const int line = b.add({110, 0, "110,0.,0.,0.,1.,0.,0.;", 0, 1});
    igestest::Entity definition{308, 0, "308,0,3HFIG,1," + std::to_string(line) + ";", 0, 1};
    definition.use = 2;
    const int figure = b.add(definition);
    b.add({408, 0, "408," + std::to_string(figure) + ",10.,20.,30.,2.;"});
    // A group of one logically dependent line.
    const int member = b.add({110, 0, "110,0.,5.,0.,1.,5.,0.;", 0, 2});
    b.add({402, 7, "402,1," + std::to_string(member) + ";"});
    Translation t(dir.write("figure.igs", b.build()), kTolMm, folder());
    ASSERT_EQ(t.result, 0);
    const std::vector<SfEntity*> entities = pmListItems<SfEntity>(t.model->modelList());
    ASSERT_EQ(entities.size(), 2u);
    auto* placedLine = dynamic_cast<PmBezier*>(entities[0]->geometry());
    ASSERT_NE(placedLine, nullptr);
    const SpCoord3 start = placedLine->startP(), end = placedLine->endP();
    EXPECT_NEAR(start.px, 10, 1e-9);
    EXPECT_NEAR(start.py, 20, 1e-9);
    EXPECT_NEAR(start.pz, 30, 1e-9);
    EXPECT_NEAR(end.px - start.px, 2, 1e-9);
    auto* groupLine = dynamic_cast<PmBezier*>(entities[1]->geometry());
    ASSERT_NE(groupLine, nullptr);
    EXPECT_NEAR(groupLine->startP().py, 5, 1e-9);
}

// References that run in a circle: each file's cycle is cut where it closes, once per path into
// it, and everything outside the cycle is still placed.
TEST_F(Folder, CyclesOfReferencesAreCutAndTheRestIsPlaced)
{
    igestest::Entity dependentLine{110, 0, "110,0.,0.,0.,1.,0.,0.;", 0, 1};
    auto definition = [](const std::string& params) {
        igestest::Entity e{308, 0, params, 0, 1};
        e.use = 2;
        return e;
    };
    struct Case {
        const char* what;
        igestest::IgesBuilder file;
        int cutSequence;
        std::size_t linesPlaced;
    };
    std::vector<Case> cases;
    {
        // 1: a composite curve whose first constituent is itself, then a line.
        igestest::IgesBuilder b;
        b.add({102, 0, "102,2,1,3;"});
        b.add(dependentLine);
        cases.push_back({"composite listing itself", b, 1, 1});
    }
    {
        // 1 -> 3 -> 5 -> 1: three composites in a ring, the first with a line of its own.
        igestest::IgesBuilder b;
        b.add({102, 0, "102,2,3,7;"});
        b.add({102, 0, "102,1,5;", 0, 1});
        b.add({102, 0, "102,1,1;", 0, 1});
        b.add(dependentLine);
        cases.push_back({"ring of three composites", b, 1, 1});
    }
    {
        // Definitions 1 (a line and an instance of 3) and 3 (an instance of 1), both instances
        // independent: each instance places the line once before its cycle closes.
        igestest::IgesBuilder b;
        b.add(definition("308,0,1HA,2,9,7;"));
        b.add(definition("308,0,1HB,1,5;"));
        b.add({408, 0, "408,1,0.,0.,0.,1.;"});
        b.add({408, 0, "408,3,0.,0.,0.,1.;"});
        b.add(dependentLine);
        cases.push_back({"two subfigures placing each other", b, 5, 2});
    }
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        (void)igesNotes().take();
        Translation t(dir.write("cycle.igs", c.file.build()), kTolMm, folder());
        const std::string console = igestest::notesText();
        ASSERT_EQ(t.result, 0);
        EXPECT_EQ(pmListItems<SfEntity>(t.model->modelList()).size(), c.linesPlaced);
        const std::string message = "IGES: DIR [" + std::to_string(c.cutSequence) + "] ";
        EXPECT_NE(console.find(message), std::string::npos) << console;
        EXPECT_EQ(console.find("refers back"), console.rfind("refers back")) << "said once: " << console;
    }
}

// 40 subfigures, each definition holding the next one's instance and the last one a line, every
// instance independent (as some writers mark them). Only the instances within 31 levels of the
// line reach it; the others stop at the depth limit, which is said once for the whole file.
TEST_F(Folder, SubfiguresNestedBeyondTheDepthLimitAreLeftOutWithOneMessage)
{
    constexpr int kLevels = 40;
    igestest::IgesBuilder b;
    for (int k = 0; k < kLevels; ++k) {
        const int self = 4 * k + 1;
        const int member = k + 1 < kLevels ? self + 6 : 4 * kLevels + 1;
        igestest::Entity definition{308, 0, "308,0,1HA,1," + std::to_string(member) + ";", 0, 1};
        definition.use = 2;
        b.add(definition);
        b.add({408, 0, "408," + std::to_string(self) + ",0.,0.,1.,1.;"});
    }
    b.add({110, 0, "110,0.,0.,0.,1.,0.,0.;", 0, 1});
    (void)igesNotes().take();
    Translation t(dir.write("chain.igs", b.build()), kTolMm, folder());
    const std::string console = igestest::notesText();
    ASSERT_EQ(t.result, 0);
    const std::vector<SfEntity*> placed = pmListItems<SfEntity>(t.model->modelList());
    EXPECT_EQ(placed.size(), std::size_t{IgEntity::kMaxTranslationDepth - 1});
    // Every placement lifts the line by 1: the deepest one placed lies 31 levels up.
    double highest = 0.0;
    for (SfEntity* e : placed)
        highest = std::max(highest, dynamic_cast<PmBezier*>(e->geometry())->startP().pz);
    EXPECT_NEAR(highest, IgEntity::kMaxTranslationDepth - 1, 1e-9);
    EXPECT_EQ(console.find("nested deeper"), console.rfind("nested deeper")) << console;
    EXPECT_NE(console.find("nested deeper than 32 levels"), std::string::npos) << console;
    EXPECT_EQ(console.find("Woops"), std::string::npos) << console;
}

// --- Trimming in model space: retries and the fall-back -------------------------------------

class ModelSpaceTrim : public Folder {
protected:
    void SetUp() override { IgEntity::use_trim_curve_type = 0; }
    void TearDown() override
    {
        IgEntity::use_trim_curve_type = 1;
        igesConversion().trimRunner = nullptr;
    }
};

/// The area of one 144 of the plate trimmed in parameter space (the reference) and in model
/// space with the given runner.
TEST_F(ModelSpaceTrim, FailingFirstOrderIsRetriedAfterOneRotation)
{
    const TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 30, 20, 4).Shape();
    const TopoDS_Shape holed =
        BRepAlgoAPI_Cut(plate, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(15, 10, -1), gp_Dir(0, 0, 1)), 5, 6).Shape())
            .Shape();
    const std::string path = write(holed, "holed.igs");
    IgEntity::use_trim_curve_type = 1;
    Translation reference(path, kTolMm, folder());
    IgEntity::use_trim_curve_type = 0;

    int calls = 0;
    igesConversion().trimRunner = [&calls](GtTrimSurf& tool) { return ++calls == 1 ? 0 : tool.doit(); };
    Translation retried(path, kTolMm, folder());
    ASSERT_EQ(retried.result, 0);
    EXPECT_GT(calls, 1);
    EXPECT_NEAR(retried.mesh.area(), reference.mesh.area(), 0.01 * reference.mesh.area());
    int auxiliary = 0;
    for (SfEntity* e : pmListItems<SfEntity>(retried.model->modelList()))
        auxiliary += e->layerNo() == kAuxiliaryLayer ? 1 : 0;
    // Only the first surface failed once; every surface ended trimmed.
    EXPECT_EQ(auxiliary, 0);
}

TEST_F(ModelSpaceTrim, TrimmingThatNeverSucceedsTessellatesTheUntrimmedPatch)
{
    const TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 30, 20, 4).Shape();
    const TopoDS_Shape holed =
        BRepAlgoAPI_Cut(plate, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(15, 10, -1), gp_Dir(0, 0, 1)), 5, 6).Shape())
            .Shape();
    const std::string path = write(holed, "holed.igs");
    int calls = 0;
    igesConversion().trimRunner = [&calls](GtTrimSurf&) {
        ++calls;
        return 0;
    };
    Translation t(path, kTolMm, folder());
    ASSERT_EQ(t.result, 0);
    // The top and bottom faces lose their hole: the untrimmed patches are at least the whole
    // rectangle each.
    double top = 0.0;
    for (const auto& s : t.mesh.surfaces) {
        double a = 0.0;
        bool flatTop = true;
        for (const auto& tri : s) {
            a += cadiotest::triangleArea(tri[0], tri[1], tri[2]);
            flatTop = flatTop && std::fabs(tri[0][2] - 4) < 1e-6;
        }
        if (flatTop && !s.empty())
            top = a;
    }
    EXPECT_GE(top, 30 * 20 - 1e-6);
    int auxiliary = 0;
    for (SfEntity* e : pmListItems<SfEntity>(t.model->modelList()))
        auxiliary += e->layerNo() == kAuxiliaryLayer && e->lineColor() == kAuxiliaryColour ? 1 : 0;
    EXPECT_GT(auxiliary, 0);
}

TEST_F(ModelSpaceTrim, TrimmedSurfaceTranslatorRecords2012WhenTrimmingNeverSucceeds)
{
    const TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 30, 20, 4).Shape();
    const std::string path = write(plate, "plate.igs");
    igesConversion().trimRunner = [](GtTrimSurf&) { return 0; };
    // Parse only, then call the translator on the first trimmed surface.
    Translation setup(path, kTolMm, folder());
    SgHeld<SgIgesFile> file(new SgIgesFile());
    ASSERT_EQ(file->targetFile(path.c_str()), 0);
    ASSERT_EQ(file->parse(), 0);
    IgEntity* trimmed = nullptr;
    for (int i = 0; i < Directory::numberOfDirectory() && !trimmed; ++i)
        if (Directory::getDirectoryTable(i)->entityType() == 144)
            trimmed = Directory::getDirectoryTable(i)->createEntity();
    ASSERT_NE(trimmed, nullptr);
    SgHeld<IgEntity> held(trimmed);
    Mesh mesh;
    igesConversion().polygonSink = [&mesh](SpPolyg3v_list* l) { return cadiotest::collectPolygons(mesh, l); };
    SgResult::startTranslate(trimmed->directorySequenceNumber());
    EXPECT_EQ(translateTrimmedSurface(trimmed, nullptr), kIgesTrimFailed);
    SgResult::completeTranslate();
    EXPECT_EQ(mesh.surfaces.size(), 1u);
    igesConversion().polygonSink = nullptr;
}

} // namespace
