// Real IGES files written by an outside CAD library (lines, circles, arcs, ellipses, B-spline
// curves, a wire in inches): every curve entity must convert, and every sampled point of our
// Bezier curves must lie on the curve the outside library reads from the same entity. The same
// files, cut short at every 97th byte, must end with a code and never crash.
#include "iges/base/SgList.h"
#include "iges/convert/SgBezierCurve.h"
#include "iges/entities/IgEntity.h"
#include "iges/file/Directory.h"
#include "iges/file/Factory.h"
#include "iges/tests/IgesTestSupport.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <GC_MakeArcOfEllipse.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <IGESControl_Controller.hxx>
#include <IGESControl_Reader.hxx>
#include <IGESControl_Writer.hxx>
#include <IGESData_IGESEntity.hxx>
#include <IGESData_IGESModel.hxx>
#include <Interface_Static.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <gp_Ax2.hxx>
#include <gp_Circ.hxx>
#include <gp_Elips.hxx>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

using namespace igestest;

namespace {

// Largest distance allowed between a sampled point and the outside curve, in model units. It is
// ten times the 1e-5 that the fixture sets as SgGeometry::tolerance.
constexpr double kOnCurve = 1e-4;

// Both knot layouts give a clamped cubic on six poles, so the multiplicities must add up to 6 + 3
// + 1 = 10: 4+2+4 or 4+1+1+4. Changing the poles or the degree means changing the knots too, or
// the constructor throws.
Handle(Geom_BSplineCurve) bspline(bool rational, bool doubleKnot)
{
    TColgp_Array1OfPnt poles(1, 6);
    const double xyz[6][3] = {{0, 0, 0}, {10, 20, 5}, {30, 20, -5}, {40, 0, 0}, {50, -20, 3}, {70, -10, 0}};
    for (int i = 0; i < 6; ++i)
        poles.SetValue(i + 1, gp_Pnt(xyz[i][0], xyz[i][1], xyz[i][2]));
    TColStd_Array1OfReal weights(1, 6);
    // With i % 3 the rational weights run 1.0, 1.3, 1.6, 1.0, 1.3, 1.6. They have to differ,
    // because equal weights describe a plain polynomial curve.
    for (int i = 0; i < 6; ++i)
        weights.SetValue(i + 1, rational ? 1.0 + 0.3 * (i % 3) : 1.0);
    if (doubleKnot) {
        TColStd_Array1OfReal knots(1, 3);
        TColStd_Array1OfInteger mults(1, 3);
        knots.SetValue(1, 0);
        knots.SetValue(2, 0.4);
        knots.SetValue(3, 1);
        mults.SetValue(1, 4);
        // Multiplicity 2 on a cubic lowers the continuity at 0.4 from C2 to C1, and leaves two
        // spans where the other layout has three.
        mults.SetValue(2, 2);
        mults.SetValue(3, 4);
        return new Geom_BSplineCurve(poles, weights, knots, mults, 3);
    }
    TColStd_Array1OfReal knots(1, 4);
    TColStd_Array1OfInteger mults(1, 4);
    const double k[4] = {0, 0.3, 0.7, 1.0};
    const int m[4] = {4, 1, 1, 4};
    for (int i = 0; i < 4; ++i) {
        knots.SetValue(i + 1, k[i]);
        mults.SetValue(i + 1, m[i]);
    }
    return new Geom_BSplineCurve(poles, weights, knots, mults, 3);
}

// Writes a model of every curve kind; in inches when `inch`, as a wire when `wire`.
void writeModel(const std::string& path, bool inch)
{
    IGESControl_Controller::Init();
    BRep_Builder builder;
    TopoDS_Compound model;
    builder.MakeCompound(model);
    auto add = [&](const TopoDS_Shape& s) { builder.Add(model, s); };
    add(BRepBuilderAPI_MakeEdge(gp_Pnt(1, 2, 3), gp_Pnt(40, -5, 12)));
    // The normal and the x direction are already perpendicular (0.3 * 1 - 0.2 * 0 - 1 * 0.3 = 0),
    // so the start angles of the curves built on this frame count from exactly the direction
    // given.
    const gp_Ax2 tilted(gp_Pnt(5, 5, 2), gp_Dir(0.3, -0.2, 1), gp_Dir(1, 0, -0.3));
    add(BRepBuilderAPI_MakeEdge(new Geom_Circle(gp_Circ(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 25))));
    add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(gp_Circ(tilted, 12), 0.3, 2.2, true).Value()));
    // The start angle is greater than the end angle, so this arc runs through angle zero and
    // sweeps 1.0 + 2 pi - 5.5, about 1.78 radians.
    add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(gp_Circ(gp_Ax2(), 8), 5.5, 1.0, true).Value()));
    add(BRepBuilderAPI_MakeEdge(new Geom_Ellipse(gp_Elips(tilted, 30, 12))));
    add(BRepBuilderAPI_MakeEdge(
        GC_MakeArcOfEllipse(gp_Elips(gp_Ax2(gp_Pnt(3, 4, 0), gp_Dir(0, 0, 1), gp_Dir(1, 1, 0)), 20, 7), 0.5, 3.5, true)
            .Value()));
    add(BRepBuilderAPI_MakeEdge(bspline(false, false)));
    add(BRepBuilderAPI_MakeEdge(bspline(true, false)));
    add(BRepBuilderAPI_MakeEdge(bspline(false, true)));
    // A closed wire of lines and an arc.
    BRepBuilderAPI_MakeWire wire;
    // Each edge starts where the one before ends, since MakeWire can only add an edge that touches
    // the wire built so far. The arc is a half circle of radius 10 about (20, 10, 0).
    wire.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(20, 0, 0)));
    wire.Add(
        BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(gp_Pnt(20, 0, 0), gp_Pnt(30, 10, 0), gp_Pnt(20, 20, 0)).Value()));
    wire.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(20, 20, 0), gp_Pnt(0, 0, 0)));
    add(wire.Wire());
    IGESControl_Writer writer(inch ? "INCH" : "MM", 0);
    writer.AddShape(model);
    writer.ComputeModel();
    // A fatal assertion leaves only this helper, not the test that called it. The caller carries
    // on and meets the failure again when it parses the file.
    ASSERT_TRUE(writer.Write(path.c_str()));
}

// The outside library's edges of the entity with this DE number.
std::vector<TopoDS_Edge> outsideEdges(IGESControl_Reader& reader, int sequence)
{
    const Handle(IGESData_IGESModel) model = reader.IGESModel();
    // A directory entry takes two lines, so DE numbers are odd while the model counts entities
    // from 1: DE 1 is entity 1, DE 7 is entity 4.
    const Handle(Standard_Transient) entity = model->Entity((sequence + 1) / 2);
    // The reader collects shapes across transfers. Without this, edges of entities transferred
    // earlier would stay in the result and a point could be matched to the wrong curve.
    reader.ClearShapes();
    std::vector<TopoDS_Edge> edges;
    if (!reader.TransferEntity(entity))
        return edges;
    for (int i = 1; i <= reader.NbShapes(); ++i)
        for (TopExp_Explorer e(reader.Shape(i), TopAbs_EDGE); e.More(); e.Next())
            edges.push_back(TopoDS::Edge(e.Current()));
    return edges;
}

// Returns the smallest distance to any of the edges. If no edge has a 3D curve the result stays at
// 1e300, which fails the caller's bound instead of passing unnoticed.
double distanceToEdges(const gp_Pnt& p, const std::vector<TopoDS_Edge>& edges)
{
    double best = 1e300;
    for (const TopoDS_Edge& edge : edges) {
        double first = 0, last = 0;
        const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, first, last);
        if (curve.IsNull())
            continue;
        // Projection finds only perpendicular feet, so the end points are measured separately. For
        // a line from (0,0,0) to (20,0,0), the point (-3,4,0) has no foot on it and its distance
        // of 5 comes from the first end.
        best = std::min({best, p.Distance(curve->Value(first)), p.Distance(curve->Value(last))});
        // The range keeps the projection on the trimmed part; otherwise a point on the unused rest
        // of a circle would count as lying on the arc.
        GeomAPI_ProjectPointOnCurve projection(p, curve, first, last);
        if (projection.NbPoints() > 0)
            best = std::min(best, projection.LowerDistance());
    }
    return best;
}

class OutsideReaderFiles : public ::testing::Test {
protected:
    void SetUp() override { SgGeometry::tolerance = 1e-5; }
    // The tolerance is static and outlives the fixture, so it is set back here for tests that run
    // later in the same program.
    void TearDown() override { SgGeometry::tolerance = 0.001; }
    TempDir dir;
};

} // namespace

TEST_F(OutsideReaderFiles, EveryCurveLiesOnTheOutsideReadersCurve)
{
    const std::string path = dir.path("curves.igs");
    writeModel(path, /*inch=*/false);
    ParsedFile parsed(path);
    ASSERT_EQ(parsed.code, 0);
    // In the IGES global section flag 2 stands for millimetres and flag 1 for inches.
    EXPECT_EQ(SgIges::getUnitFlag(), 2);
    IGESControl_Reader reader;
    ASSERT_EQ(reader.ReadFile(path.c_str()), IFSelect_RetDone);

    int checked = 0;
    std::vector<int> kinds;
    for (int i = 0; i < Directory::numberOfDirectory(); ++i) {
        const Directory* entry = Directory::getDirectoryTable(i);
        const int type = entry->entityType();
        // Type 112 is converted when it occurs, but the check after the loop does not require it.
        const bool curve = type == 100 || type == 102 || type == 104 || type == 110 || type == 112 || type == 126;
        // The writer puts everything into a plain group and marks it dependent: check every
        // curve entity, not only those the translation loop would visit.
        if (!curve)
            continue;
        SCOPED_TRACE("DE " + std::to_string(entry->sequenceNo()) + " type " + std::to_string(type));
        Ref<IgEntity> entity(entry->createEntity());
        ASSERT_TRUE(entity);
        // A composite curve (102) hands out its pieces through getBoundaryCurves; the other types
        // use getBezierCurve.
        Ref<SgList> list(type == 102 ? entity->getBoundaryCurves(nullptr, nullptr)
                                     : entity->getBezierCurve(nullptr, nullptr));
        ASSERT_TRUE(list) << "last error " << entity->getLastError();
        ASSERT_GT(list->countItem(), 0);
        const std::vector<TopoDS_Edge> edges = outsideEdges(reader, entry->sequenceNo());
        ASSERT_FALSE(edges.empty());
        double worst = 0;
        list->top();
        // The body reads an item before anything tests for the end, so it relies on the count
        // asserted above.
        do {
            const auto* c = static_cast<SgBezierCurve*>(list->item());
            // 101 samples, with both ends of the parameter range, 0 and 1, included.
            for (int s = 0; s <= 100; ++s) {
                double p[3];
                ASSERT_EQ(c->get_point_vectorp(s / 100.0, p), 1);
                worst = std::max(worst, distanceToEdges(gp_Pnt(p[0], p[1], p[2]), edges));
            }
        } while (list->next());
        EXPECT_LT(worst, kOnCurve);
        kinds.push_back(type);
        ++checked;
    }
    // Guards against passing with nothing checked: a type that the file lacks or the filter skips
    // fails here.
    for (int type : {100, 102, 104, 110, 126})
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), type), kinds.end()) << type;
    // A lower bound, not an exact count: the model has nine single curves besides the wire.
    EXPECT_GE(checked, 8);
}

TEST_F(OutsideReaderFiles, InchFileReportsItsUnit)
{
    const std::string path = dir.path("inch.igs");
    writeModel(path, /*inch=*/true);
    ParsedFile parsed(path);
    ASSERT_EQ(parsed.code, 0);
    EXPECT_EQ(SgIges::getUnitFlag(), 1);
}

namespace {

// Has the signature of a translator so that it can be registered with Factory, and is also called
// directly. Both conversions are tried on every entity whatever its type; the results are dropped
// when the Refs go out of scope.
int convertEverything(IgEntity* entity, double*)
{
    Ref<SgList> curves(entity->getBezierCurve(nullptr, nullptr));
    Ref<SgList> boundary(entity->getBoundaryCurves(nullptr, nullptr));
    return 0;
}

} // namespace

TEST_F(OutsideReaderFiles, FilesCutShortEndWithACode)
{
    const std::string path = dir.path("whole.igs");
    writeModel(path, /*inch=*/false);
    // Binary mode keeps line ends as they are, so the cut positions are true byte offsets.
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // The search for the last record starts at size - 2 to step over the final newline: in
    // "AAA\nTTT\n" it finds offset 3 and yields "TTT\n".
    const std::string whole = bytes.str();
    for (int type : {100, 102, 104, 110, 126})
        Factory::setTranslator(type, type == 104 ? 1 : 0, convertEverything);
    // Each cut as it is (no terminate record), and with the original terminate record put
    // back, so that the counts promise records the file no longer holds.
    const std::string terminate = whole.substr(whole.rfind('\n', whole.size() - 2) + 1);
    int parsedCuts = 0;
    testing::internal::CaptureStdout();
    // The first cut is at 0, so an empty file is tried too. With 81-byte records (80 columns and a
    // newline) a step of 97 lands 16 columns further along each time, so cuts fall inside records
    // as well as between them.
    for (std::size_t cut = 0; cut < whole.size(); cut += 97) {
        for (const std::string& bytes : {whole.substr(0, cut), whole.substr(0, cut) + "\n" + terminate}) {
            Ref<SgIgesFile> file(new SgIgesFile());
            const std::string part = dir.write("cut.igs", bytes);
            int code = file->targetFile(part.c_str());
            if (code == 0)
                code = file->parse();
            // Translation needs a complete parse, but the loop over the directory below runs
            // whatever the code was.
            if (code == 0) {
                ++parsedCuts;
                file->translate(0, 0);
            }
            // Whatever directory entries were read convert or fail cleanly.
            for (int i = 0; i < Directory::numberOfDirectory(); ++i)
                if (IgEntity* entity = Directory::getDirectoryTable(i)->createEntity()) {
                    // The pointer is bare here, so the reference is taken and given back by hand
                    // around the conversion.
                    entity->ref();
                    convertEverything(entity, nullptr);
                    entity->unref();
                }
            // The code comes from targetFile if that failed, otherwise from parse; what translate
            // returns is not examined.
            EXPECT_TRUE(code == 0 || code == 4 || code == 13 || code == 14 || code == 15 || code == -1)
                << "cut at " << cut << ": " << code;
        }
    }
    // Ends the capture and discards the text, so that a failure of the last expectation is printed
    // again.
    testing::internal::GetCapturedStdout();
    // Some cuts keep every directory record and lose only parameter data.
    EXPECT_GT(parsedCuts, 0);
}
