// The IGES conversion as a whole: the retry of small parts at half the tolerance, and TAVCADIO
// run as a process on files written by the outside CAD library, truncated ones and a cancel,
// after which nothing of the run is left in the working folder.
#include "cadio/CIgesConverter.h"
#include "cadio/CadTempFolder.h"
#include "cadio/iges/IgesTranslators.h"
#include "core/model/TAVTriModel.h"
#include "iges/entities/IgEntity.h"
#include "iges/tests/IgesFixture.h"
#include "iges/tests/OutsideShapes.h"
#include "kernel/model/SfEntity.h"
#include "kernel/model/SfModel.h"
#include "kernel/tools/GtTrimSurf.h"
#include "platform/Process.h"
#include "platform/tests/SlowBuild.h"

#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBndLib.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS.hxx>
#include <TopExp_Explorer.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <gtest/gtest.h>

#include <cstdlib>

#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <thread>

namespace {

namespace fs = std::filesystem;

double modelArea(const TAVTriModel& model)
{
    double area = 0.0;
    for (int i = 0; i < model.GetTriNumber(); ++i) {
        const TPMTriangle& t = model.GetTriangle(i);
        const double u[3] = {t.V1.x - t.V0.x, t.V1.y - t.V0.y, t.V1.z - t.V0.z};
        const double v[3] = {t.V2.x - t.V0.x, t.V2.y - t.V0.y, t.V2.z - t.V0.z};
        area += 0.5 * std::sqrt(std::pow(u[1] * v[2] - u[2] * v[1], 2) + std::pow(u[2] * v[0] - u[0] * v[2], 2) +
                                std::pow(u[0] * v[1] - u[1] * v[0], 2));
    }
    return area;
}

class WorkFolder : public ::testing::Test {
protected:
    igestest::TempDir dir;
    fs::path previous = fs::current_path();
    void SetUp() override { fs::current_path(dir.path("")); }
    void TearDown() override
    {
        CadTempFolder::remove();
        fs::current_path(previous);
    }
    std::string writeBox(double x, const std::string& name)
    {
        std::string path = dir.path(name);
        EXPECT_TRUE(igestest::writeOutside(
            igestest::nurbsConverted(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), x, 2, 1).Shape()), path, false));
        return path;
    }
    std::vector<std::string> leftOver(const std::vector<std::string>& keep) const
    {
        std::vector<std::string> names;
        for (const fs::directory_entry& e : fs::directory_iterator(dir.path("")))
            if (std::find(keep.begin(), keep.end(), e.path().filename().string()) == keep.end())
                names.push_back(e.path().filename().string());
        return names;
    }
};

TEST_F(WorkFolder, PartsBelowTheSizeLimitAreConvertedOnceMoreAtHalfTheTolerance)
{
    struct Case {
        double lengthMm;
        double lastToleranceMm;
    };
    const Case cases[] = {{4.9, 0.005}, {5.0, 0.01}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lengthMm);
        const std::string input = writeBox(c.lengthMm, "box.igs");
        const std::string output = dir.path("box.tvm");
        fs::remove(output);
        CIgesConverter converter(input, output, 0.01);
        ASSERT_TRUE(converter.run(/*retry=*/true));
        EXPECT_DOUBLE_EQ(igesConversion().toleranceMm, c.lastToleranceMm);
        TAVTriModel model;
        ASSERT_TRUE(model.ReadModel(output.c_str()));
        EXPECT_EQ(model.GetTriNumber(), 12);
        CadTempFolder::remove();
        EXPECT_EQ(leftOver({"box.igs", "box.tvm"}), std::vector<std::string>{});
    }
}

/// What stands beside a face that is left out.
enum class Beside { Nothing, PlaneFace, UntrimmedPatch };

/// Adds a trimmed surface over the plane z = 0, trimmed to the rectangle from (0, 0) to
/// (width, height), each corner as written into the file.
void addPlaneRectangle(igestest::IgesBuilder& b, const std::string& width, const std::string& height)
{
    auto dependent = [](int type, std::string params) {
        igestest::Entity e{type, 0, std::move(params)};
        e.subordinate = 1;
        return e;
    };
    const int plane = b.add(dependent(108, "108,0.,0.,1.,0.,0,0.,0.,0.,0.;"));
    std::string members;
    const std::string corners[5][2] = {{"0.", "0."}, {width, "0."}, {width, height}, {"0.", height}, {"0.", "0."}};
    for (int i = 0; i < 4; ++i)
        members +=
            "," + std::to_string(b.add(dependent(110, "110," + corners[i][0] + "," + corners[i][1] + ",0.," +
                                                          corners[i + 1][0] + "," + corners[i + 1][1] + ",0.;")));
    const int composite = b.add(dependent(102, "102,4" + members + ";"));
    const int onSurface =
        b.add(dependent(142, "142,0," + std::to_string(plane) + ",0," + std::to_string(composite) + ",2;"));
    b.add({144, 0, "144," + std::to_string(plane) + ",1,0," + std::to_string(onSurface) + ";"});
}

/// A trimmed surface over a ruled surface, which gives no patch, and beside it a 10 x 5
/// rectangle trimmed from a plane entity, or an untrimmed 4 x 4 B-spline patch.
std::string facesLeftOutFile(Beside beside)
{
    igestest::IgesBuilder b;
    auto dependent = [](int type, std::string params) {
        igestest::Entity e{type, 0, std::move(params)};
        e.subordinate = 1;
        return e;
    };
    const int rail1 = b.add(dependent(110, "110,0.,0.,0.,10.,0.,0.;"));
    const int rail2 = b.add(dependent(110, "110,0.,5.,0.,10.,5.,0.;"));
    const int ruled = b.add(dependent(118, "118," + std::to_string(rail1) + "," + std::to_string(rail2) + ",0,0;"));
    b.add({144, 0, "144," + std::to_string(ruled) + ",0,0,0;"});
    if (beside == Beside::UntrimmedPatch)
        b.add({128, 0,
               "128,1,1,1,1,0,0,1,0,0,0.,0.,1.,1.,0.,0.,1.,1.,1.,1.,1.,1.,0.,0.,0.,4.,0.,0.,0.,4.,0.,4.,4.,0.,"
               "0.,1.,0.,1.;"});
    if (beside == Beside::PlaneFace)
        addPlaneRectangle(b, "10.", "5.");
    return b.build();
}

// A plane face whose boundary reaches beyond the coordinates any model has (a corner at 1e300,
// where a matrix or a point gone wrong puts it) bounds nothing: it is left out at once, where
// splitting its parameter square down to the tolerance took a minute, and the face beside it
// is kept.
TEST_F(WorkFolder, PlaneFacesBoundedBeyondAnyModelAreLeftOut)
{
    igestest::IgesBuilder b;
    addPlaneRectangle(b, "10.", "5.");
    addPlaneRectangle(b, "10.", "1.E300");
    const std::string input = dir.write("far.igs", b.build());
    const std::string output = dir.path("far.tvm");
    CIgesConverter converter(input, output, 0.01);
    testing::internal::CaptureStderr();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(converter.run(/*retry=*/false));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const std::string console = testing::internal::GetCapturedStderr();
    EXPECT_NE(console.find("1 faces on unsupported or degenerate surfaces left out: 1 on Plane (108)"),
              std::string::npos)
        << console;
    TAVTriModel model;
    ASSERT_TRUE(model.ReadModel(output.c_str()));
    EXPECT_NEAR(modelArea(model), 50.0, 1e-6);
    // A bound for a hang, not a speed check.
    EXPECT_LT(seconds, 30.0);
}

// Faces whose surface gives no patch are named on the console with their count; when nothing
// else gave a surface either the conversion fails instead of writing nothing as a success.
TEST_F(WorkFolder, FacesOnUnsupportedSurfacesAreNamedAndAModelOfNoneFails)
{
    struct Case {
        const char* name;
        Beside beside;
        bool converted;
        double areaMm2;
    };
    const Case cases[] = {
        {"ruled face alone", Beside::Nothing, false, 0.0},
        {"beside a plane face", Beside::PlaneFace, true, 50.0},
        {"beside an untrimmed patch", Beside::UntrimmedPatch, true, 16.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string input = dir.write("faces.igs", facesLeftOutFile(c.beside));
        const std::string output = dir.path("faces.tvm");
        CIgesConverter converter(input, output, 0.01);
        testing::internal::CaptureStderr();
        // The untrimmed patch is below the size limit: the retry at half the tolerance does not
        // name the faces again.
        const bool converted = converter.run(/*retry=*/true);
        const std::string console = testing::internal::GetCapturedStderr();
        EXPECT_EQ(converted, c.converted);
        const std::string note = "1 faces on unsupported or degenerate surfaces left out: 1 on Ruled Surface (118)";
        const std::size_t at = console.find(note);
        EXPECT_NE(at, std::string::npos) << console;
        EXPECT_EQ(console.find(note, at + 1), std::string::npos) << console;
        TAVTriModel model;
        EXPECT_EQ(model.ReadModel(output.c_str()), c.converted);
        if (c.converted) {
            EXPECT_NEAR(modelArea(model), c.areaMm2, 1e-6);
        }
        fs::remove(output);
    }
}

TEST_F(WorkFolder, FileWithoutSurfacesFailsSayingSoAndIsNotRetried)
{
    // Nothing to write is no model: the run fails and says why instead of ending as done.
    igestest::IgesBuilder b;
    b.add({110, 0, "110,0.,0.,0.,1.,0.,0.;"});
    const std::string input = dir.write("line.igs", b.build());
    CIgesConverter converter(input, dir.path("line.tvm"), 0.01);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(converter.run(/*retry=*/true));
    const std::string console = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(console.find(input + " holds no surface that gives triangles; no model was written"), std::string::npos)
        << console;
    EXPECT_DOUBLE_EQ(igesConversion().toleranceMm, 0.01);
    EXPECT_FALSE(fs::exists(dir.path("line.tvm")));
}

// A bilinear patch 10 mm square, slightly twisted, as a rational B-spline surface (128).
const char* const kTenMillimetrePatch =
    "128,1,1,1,1,0,0,1,0,0,0.,0.,1.,1.,0.,0.,1.,1.,1.,1.,1.,1.,0.,0.,0.,10.,0.,0.,0.,10.,0.,10.,10.,1.,"
    "0.,1.,0.,1.;";

// The tessellation grows without bound as the tolerance nears 0: an attempt may make only so
// many polygons, and a tolerance that asks for more is refused with the frame's tolerance line,
// which names a tolerance that then converts. The model's size alone refuses nothing.
TEST_F(WorkFolder, TolerancesThatAskForMorePolygonsThanTheBudgetAreRefused)
{
    igestest::IgesBuilder b;
    b.add({128, 0, kTenMillimetrePatch});
    const std::string input = dir.write("patch.igs", b.build());
    constexpr std::int64_t kBudget = 20000;
    const auto convert = [&](double toleranceMm, std::string& console) {
        fs::remove(dir.path("patch.tvm"));
        CIgesConverter converter(input, dir.path("patch.tvm"), toleranceMm);
        converter.setPolygonBudget(kBudget);
        ::testing::internal::CaptureStderr();
        const bool converted = converter.run(/*retry=*/true);
        console = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(fs::exists(dir.path("patch.tvm")), converted);
        return converted;
    };
    std::string console;
    EXPECT_TRUE(convert(0.01, console)) << console;
    for (const double refusedMm : {1e-6, 1e-7}) {
        SCOPED_TRACE(refusedMm);
        ASSERT_FALSE(convert(refusedMm, console));
        const std::string said = "asks for more than the 40000 triangles this machine's memory lets an import make; "
                                 "a tolerance of ";
        const std::size_t at = console.find(said);
        ASSERT_NE(at, std::string::npos) << console;
        const double named = std::strtod(console.c_str() + at + said.size(), nullptr);
        EXPECT_GT(named, refusedMm);
        // The tolerance named converts.
        EXPECT_TRUE(convert(named, console)) << named << "\n" << console;
    }
    // Finer than a billionth of the patch, it is refused before anything is tessellated.
    ASSERT_FALSE(convert(1e-300, console));
    EXPECT_NE(console.find("the tolerance \"1e-300\" is finer than a billionth of the model, which reaches 10 mm"),
              std::string::npos)
        << console;
}

TEST_F(WorkFolder, LargeRealModelConvertsAtTheDefaultTolerance)
{
    // A 38 m assembly of an outside writer: refused at 0.01 by a floor of a millionth of its
    // size, though it converts in seconds.
    const fs::path hammer = "/usr/share/opencascade/data/iges/hammer.iges";
    if (!fs::exists(hammer))
        GTEST_SKIP() << hammer << " is not installed";
    ::testing::internal::CaptureStderr();
    CIgesConverter converter(hammer.string(), dir.path("hammer.tvm"), 0.01);
    const bool converted = converter.run(/*retry=*/true);
    const std::string console = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(converted) << console;
    TAVTriModel model;
    ASSERT_TRUE(model.ReadModel(dir.path("hammer.tvm").c_str()));
    EXPECT_GT(model.GetBox3D().GetMaxRange(false), 30000.0);
}

// Entities holding numbers that are no finite values are left out and named with the file;
// when that leaves no surface, the run fails instead of ending as if the file were empty.
TEST_F(WorkFolder, EntitiesWithNumbersThatAreNoFiniteValuesAreNamedAndLeftOut)
{
    struct Case {
        const char* what;
        std::vector<igestest::Entity> entities;
        bool converted;
        const char* console;
    };
    const std::string nanPatch =
        "128,1,1,1,1,0,0,1,0,0,0.,0.,1.,1.,0.,0.,1.,1.,1.,1.,1.,1.,0.,0.,0.,10.,0.,0.,0.,NaN,0.,"
        "10.,10.,1.,0.,1.,0.,1.;";
    const std::string nanMatrix = "124,1.,0.,0.,NaN,0.,1.,0.,0.,0.,0.,1.,0.;";
    const Case cases[] = {
        {"beside a patch",
         {{110, 0, "110,0.,0.,0.,1.0D999,0.,0.;"}, {128, 0, kTenMillimetrePatch}},
         true,
         "entities with a number that is no finite value are left out: 1, the first DIR [1] with \"1.0D999\""},
        {"alone",
         {{110, 0, "110,NaN,0.,0.,1.,0.,0.;"}, {126, 0, "126,1,1,0,0,1,0,0.,0.,1.,1.,1.,1.,Inf,0.,0.,1.,1.,0.,0.,1.;"}},
         false,
         "entities with a number that is no finite value are left out: 2, the first DIR [1] with \"NaN\""},
        {"in the patch", {{128, 0, nanPatch}}, false, "no surface is left to make a model of; nothing was written"},
        // Placed as if untransformed, the patch would lie where it never was.
        {"in the matrix placing the patch",
         {{124, 0, nanMatrix}, {128, 0, kTenMillimetrePatch, 1}},
         false,
         "entities with a number that is no finite value are left out: 2, the first DIR [1] with \"NaN\""},
        {"in the matrix placing one of two patches",
         {{128, 0, kTenMillimetrePatch}, {124, 0, nanMatrix}, {128, 0, kTenMillimetrePatch, 3}},
         true,
         "entities with a number that is no finite value are left out: 2, the first DIR [3] with \"NaN\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        igestest::IgesBuilder b;
        for (const igestest::Entity& entity : c.entities)
            b.add(entity);
        const std::string input = dir.write("numbers.igs", b.build());
        fs::remove(dir.path("numbers.tvm"));
        CIgesConverter converter(input, dir.path("numbers.tvm"), 0.01);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(converter.run(/*retry=*/true), c.converted);
        const std::string console = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(fs::exists(dir.path("numbers.tvm")), c.converted);
        EXPECT_NE(console.find(input + ": " + c.console), std::string::npos) << console;
    }
}

// A face or a shell written as a B-rep without its solid: the outside writer marks it dependent
// although nothing holds it, so the translation loop passes over it. Converting to nothing
// without a word would pass for a file without surfaces; the run fails and says why.
TEST_F(WorkFolder, BrepFacesAndShellsThatNothingPlacesAreNamed)
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 40, 30, 20).Shape();
    TopExp_Explorer face(box, TopAbs_FACE), shell(box, TopAbs_SHELL);
    ASSERT_TRUE(face.More() && shell.More());
    struct Case {
        const char* what;
        TopoDS_Shape shape;
        bool converted;
    };
    const Case cases[] = {
        {"a face", face.Current(), false},
        {"a shell", shell.Current(), false},
        {"the solid", box, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string input = dir.path("lone.igs");
        ASSERT_TRUE(igestest::writeOutside(c.shape, input, /*brep=*/true, false));
        fs::remove(dir.path("lone.tvm"));
        CIgesConverter converter(input, dir.path("lone.tvm"), 0.05);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(converter.run(/*retry=*/true), c.converted);
        const std::string console = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(fs::exists(dir.path("lone.tvm")), c.converted);
        EXPECT_EQ(console.find(input + ": no surface was made: its ") != std::string::npos, !c.converted) << console;
    }
}

// An entity whose saving throws, as running out of memory might end it; it notes whether the
// document file had been begun by then. It is written under a name of its own, which the
// unwinding save still moves to "temp.tvm", where the conversion has to remove it.
class UnsavableEntity : public SfEntity {
public:
    explicit UnsavableEntity(bool& documentBegun) : documentBegun_(documentBegun) { }
    int savePart(PrFile*) override
    {
        documentBegun_ = !fs::is_empty(CadTempFolder::path());
        throw std::runtime_error("no room left");
    }

private:
    bool& documentBegun_;
};

// Trimming in model space runs the replaceable trimming tool, through which an exception gets
// into the conversion.
class ThrowingConversion : public WorkFolder {
protected:
    void SetUp() override
    {
        WorkFolder::SetUp();
        IgEntity::use_trim_curve_type = 0;
    }
    void TearDown() override
    {
        IgEntity::use_trim_curve_type = 1;
        igesConversion().trimRunner = nullptr;
        WorkFolder::TearDown();
    }
};

TEST_F(ThrowingConversion, ExceptionFailsTheRunAndLeavesNoTemporaries)
{
    bool documentBegun = false;
    struct Case {
        const char* what;
        std::function<int(GtTrimSurf&)> runner;
        const char* message;
    };
    const Case cases[] = {
        {"while translating", [](GtTrimSurf&) -> int { throw std::runtime_error("trimming lost"); },
         "stopped: trimming lost"},
        {"while saving the document",
         [&documentBegun, added = false](GtTrimSurf& tool) mutable {
             if (!added)
                 igesConversion().model->addList(new UnsavableEntity(documentBegun));
             added = true;
             return tool.doit();
         },
         "stopped: no room left"},
    };
    const std::string input = writeBox(10, "box.igs");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        igesConversion().trimRunner = c.runner;
        CIgesConverter converter(input, dir.path("box.tvm"), 0.01);
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(converter.run(/*retry=*/true));
        const std::string console = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(console.find(c.message), std::string::npos) << console;
        EXPECT_FALSE(fs::exists(dir.path("box.tvm")));
        // The private folder itself goes with the frame.
        EXPECT_TRUE(fs::is_empty(CadTempFolder::path()));
        CadTempFolder::remove();
    }
    EXPECT_TRUE(documentBegun);
}

// A face the trimming tool cannot trim in any order of its curves is made of its whole surface,
// as before, and named on the console as faces left out are.
TEST_F(ThrowingConversion, FacesTheToolCannotTrimAreNamed)
{
    igesConversion().trimRunner = [](GtTrimSurf&) { return 0; };
    const std::string input = writeBox(10, "box.igs");
    CIgesConverter converter(input, dir.path("box.tvm"), 0.01);
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(converter.run(/*retry=*/true));
    const std::string console = ::testing::internal::GetCapturedStderr();
    const std::string note = "6 faces that could not be trimmed are made of their whole surface: 6 on Rational "
                             "B-Spline Surface (128)";
    const std::size_t at = console.find(note);
    EXPECT_NE(at, std::string::npos) << console;
    EXPECT_EQ(console.find(note, at + 1), std::string::npos) << console;
}

TEST(IgesConverterSettings, ToleranceGivesRevolutionToleranceAndResolution)
{
    EXPECT_NEAR(CIgesConverter::revolutionTolerance(0.01), 0.0911, 1e-4);
    EXPECT_DOUBLE_EQ(CIgesConverter::polygonResolution(0.01), 0.02);
}

// --- TAVCADIO as a process -------------------------------------------------------------------

class Program : public WorkFolder {
protected:
    platform::Process child;
    bool start(const std::string& input, const std::string& output, const std::string& tolerance)
    {
        return child.start(TAVCADIO_PROGRAM, {"2", input, output, tolerance}, dir.path(""));
    }
    /// Runs TAVCADIO on the IGES file to its end within `limitMs`: its exit code (-1 when it
    /// did not end in time) and what it said on standard error.
    int runSaying(const std::string& input, const std::string& output, const std::string& tolerance,
                  std::uint32_t limitMs, std::string& said)
    {
        const std::string console = dir.path("console.txt");
        EXPECT_TRUE(child.start(TAVCADIO_PROGRAM, {"2", input, output, tolerance}, dir.path(""), console))
            << child.error();
        const bool ended = child.wait(platform::test::slowBuildMs(limitMs)) == platform::Process::WaitResult::Exited;
        if (!ended)
            child.terminate(-1);
        std::ifstream in(console);
        said.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        in.close();
        fs::remove(console);
        EXPECT_TRUE(ended) << input << " did not end within " << limitMs << " ms";
        return ended ? child.exitCode() : -1;
    }
    /// The model written under `output` has the shape's own area, within `share` of it; the
    /// model is removed.
    void expectShapeArea(const std::string& output, const TopoDS_Shape& shape, double share)
    {
        TAVTriModel model;
        ASSERT_TRUE(model.ReadModel(dir.path(output).c_str()));
        GProp_GProps properties;
        BRepGProp::SurfaceProperties(shape, properties);
        EXPECT_NEAR(modelArea(model), properties.Mass(), share * properties.Mass());
        fs::remove(dir.path(output));
    }
    int runToEnd(const std::string& input, const std::string& output)
    {
        EXPECT_TRUE(start(input, output, "0.01")) << child.error();
        // Only a guard against a hang: a real part takes half a minute on a quiet machine and
        // several times that when every test runs at once, so the wait stops short of CTest's own.
        const bool ended = child.wait(platform::test::slowBuildMs(400000)) == platform::Process::WaitResult::Exited;
        EXPECT_TRUE(ended) << input << " did not convert in time";
        if (!ended) // a hung converter must not outlive the test and write into the next one's folder
            child.terminate(-1);
        return child.exitCode();
    }
};

TEST_F(Program, ConvertedAndTruncatedFilesLeaveNothingBehind)
{
    const TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 60, 40, 5).Shape();
    const std::string input = dir.path("plate.igs");
    ASSERT_TRUE(igestest::writeOutside(igestest::nurbsConverted(plate), input, false));
    EXPECT_EQ(runToEnd(input, "plate.tvm"), 0);
    TAVTriModel model;
    ASSERT_TRUE(model.ReadModel(dir.path("plate.tvm").c_str()));
    EXPECT_EQ(model.GetTriNumber(), 12);
    EXPECT_EQ(leftOver({"plate.igs", "plate.tvm"}), std::vector<std::string>{});

    std::string text;
    {
        std::ifstream in(input, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string truncated = dir.write("truncated.igs", text.substr(0, text.size() / 2));
    EXPECT_EQ(runToEnd(truncated, "truncated.tvm"), 255);
    EXPECT_EQ(leftOver({"plate.igs", "plate.tvm", "truncated.igs"}), std::vector<std::string>{});
}

// A tolerance no machine and no later step can use is refused before anything is read: one
// 10 mm patch at 1e-300 went to the kernel's finest division for minutes, gigabytes of memory
// and a model of gigabytes. The finest tolerance taken still converts.
TEST_F(Program, TolerancesFinerThanAnyMachineCutsAreRefusedAtOnce)
{
    igestest::IgesBuilder b;
    b.add({128, 0, kTenMillimetrePatch});
    const std::string input = dir.write("one-patch.igs", b.build());
    // The same patch 500 m wide, as a file in the wrong unit or a matrix gone wrong gives it.
    igestest::IgesBuilder far;
    far.add({128, 0,
             "128,1,1,1,1,0,0,1,0,0,0.,0.,1.,1.,0.,0.,1.,1.,1.,1.,1.,1.,0.,0.,0.,5.E5,0.,0.,0.,5.E5,0.,5.E5,5.E5,"
             "1.,0.,1.,0.,1.;"});
    const std::string farInput = dir.write("far-patch.igs", far.build());
    const std::string finer = "\" is finer than any machine cuts or the geometry kernel tells points apart by; a "
                              "tolerance of 1e-06 or more is taken";
    const std::string beyond = "\" is finer than a billionth of the model, which reaches 500000 mm, far beyond what a "
                               "calculation or the view takes; a tolerance of 0.0005 or more is taken";
    struct Case {
        const std::string* input;
        const char* tolerance;
        const std::string* refusal; // null: converted
    };
    const Case cases[] = {{&input, "1e-300", &finer},
                          {&input, "0.0000001", &finer},
                          {&input, "0.01", nullptr},
                          {&farInput, "0.0001", &beyond}};
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.input + " at " + c.tolerance);
        fs::remove(dir.path("patch.tvm"));
        std::string said;
        EXPECT_EQ(runSaying(*c.input, "patch.tvm", c.tolerance, 20000, said), c.refusal ? 255 : 0) << said;
        EXPECT_EQ(fs::exists(dir.path("patch.tvm")), c.refusal == nullptr);
        if (c.refusal) {
            EXPECT_NE(said.find(std::string("the tolerance \"") + c.tolerance + *c.refusal), std::string::npos) << said;
        }
    }
}

// Parts of flat, cylindrical, conical, spherical and toroidal faces as the outside library
// writes them: as trimmed surfaces over planes and surfaces of revolution, and as B-rep solids
// over plane, cylinder, cone, sphere and torus surfaces. Every face is in the model: its area
// and box are the exact ones of the part.
TEST_F(Program, PartsOnPlanesAndRoundSurfacesKeepEveryFace)
{
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 40, 30, 20).Shape();
    const TopoDS_Shape bore = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(20, 15, -1), gp_Dir(0, 0, 1)), 8, 22).Shape();
    const TopoDS_Shape column = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 10, 20).Shape();
    const TopoDS_Shape tip = BRepPrimAPI_MakeCone(gp_Ax2(gp_Pnt(0, 0, 20), gp_Dir(0, 0, 1)), 10, 0, 15).Shape();
    const TopoDS_Shape ball = BRepPrimAPI_MakeSphere(gp_Pnt(1, 2, 3), 15).Shape();
    const TopoDS_Shape above = BRepPrimAPI_MakeBox(gp_Pnt(-50, -50, 8), 100, 100, 100).Shape();
    struct Case {
        const char* name;
        TopoDS_Shape shape;
        bool inch = false;
    };
    const Case cases[] = {
        {"box with a through hole", BRepAlgoAPI_Cut(block, bore).Shape()},
        {"cylinder with a cone on top", BRepAlgoAPI_Fuse(column, tip).Shape()},
        // The writer keeps millimetres in the loops of the cylinder and the cone.
        {"cylinder with a cone on top in inches", BRepAlgoAPI_Fuse(column, tip).Shape(), true},
        {"sphere cut by a plane", BRepAlgoAPI_Cut(ball, above).Shape()},
        {"torus quarter", BRepPrimAPI_MakeTorus(gp_Ax2(gp_Pnt(5, 0, 0), gp_Dir(0, 0, 1)), 20, 6, M_PI / 2).Shape()},
        // Whole turns both ways round, about a tilted axis.
        {"tilted whole torus", BRepPrimAPI_MakeTorus(gp_Ax2(gp_Pnt(1, 2, 3), gp_Dir(1, 1, 2)), 15, 4).Shape()},
    };
    // As trimmed surfaces, as a B-rep solid, and as a B-rep solid whose loops have model-space
    // curves only (their faces are carried onto the surfaces' parameters point by point).
    struct Form {
        const char* name;
        bool brep;
        bool parameterCurves;
    };
    const Form forms[] = {{" as trimmed surfaces", false, true},
                          {" as a B-rep solid", true, true},
                          {" as a B-rep solid without parameter-space curves", true, false}};
    for (const Case& c : cases)
        for (const Form& form : forms) {
            SCOPED_TRACE(std::string(c.name) + form.name);
            const std::string input = dir.path("part.igs");
            ASSERT_TRUE(igestest::writeOutside(c.shape, input, form.brep, c.inch, form.parameterCurves));
            ASSERT_EQ(runToEnd(input, "part.tvm"), 0);
            TAVTriModel model;
            ASSERT_TRUE(model.ReadModel(dir.path("part.tvm").c_str()));
            GProp_GProps properties;
            BRepGProp::SurfaceProperties(c.shape, properties);
            EXPECT_NEAR(modelArea(model), properties.Mass(), 0.005 * properties.Mass());
            Bnd_Box exact;
            BRepBndLib::AddOptimal(c.shape, exact, /*useTriangulation=*/false, /*useShapeTolerance=*/false);
            std::array<double, 6> box{};
            exact.Get(box[0], box[1], box[2], box[3], box[4], box[5]);
            const TPMBox3D got = model.GetBox3D();
            const double gotBox[6] = {got.min.x, got.min.y, got.min.z, got.max.x, got.max.y, got.max.z};
            for (int i = 0; i < 6; ++i)
                EXPECT_NEAR(gotBox[i], box[i], 0.05) << "box coordinate " << i;
            fs::remove(dir.path("part.tvm"));
        }
}

// Shapes whose faces lie on B-spline surfaces closed in one direction, written as trimmed
// surfaces with and without their loops' parameter-space curves. Without them every boundary
// curve is carried onto the surface's parameters, and one that runs along the seam comes back on
// both sides of it: each face keeps its region all the same (the side of a cylinder, the wall of
// a hole were left out, reported as trimmed).
TEST_F(Program, TrimmedSurfacesOverClosedSplineSurfacesKeepEveryFace)
{
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 30, 20, 8).Shape();
    const TopoDS_Shape bore = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(15, 10, -1), gp_Dir(0, 0, 1)), 5, 10).Shape();
    struct Case {
        const char* name;
        TopoDS_Shape shape;
    };
    const Case cases[] = {
        {"cylinder", BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 5, 10).Shape()},
        {"quarter torus", BRepPrimAPI_MakeTorus(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 20, 6, M_PI / 2).Shape()},
        {"sphere", BRepPrimAPI_MakeSphere(gp_Pnt(0, 0, 0), 5).Shape()},
        {"block with a round hole", BRepAlgoAPI_Cut(block, bore).Shape()},
        {"plate with two holes", igestest::outsideShapes()[6].shape},
    };
    for (const Case& c : cases)
        for (const bool parameterCurves : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (parameterCurves ? " with" : " without") + " parameter-space curves");
            const TopoDS_Shape shape = igestest::nurbsConverted(c.shape);
            const std::string input = dir.path("closed.igs");
            ASSERT_TRUE(igestest::writeOutside(shape, input, /*brep=*/false, /*inch=*/false, parameterCurves));
            std::string said;
            ASSERT_EQ(runSaying(input, "closed.tvm", "0.01", 120000, said), 0) << said;
            EXPECT_EQ(said.find("left out"), std::string::npos) << said;
            expectShapeArea("closed.tvm", shape, 0.01);
        }
}

// Real parts shipped with the outside library, of planes, cylinders, cones, spheres and tori,
// written as B-rep solids whose loops have model-space curves only: every face is carried onto
// its surface's parameters, and the model's area is the part's own.
TEST_F(Program, RealPartsWithoutParameterSpaceCurvesKeepEveryFace)
{
    const char* parts[] = {"/usr/share/opencascade/data/occ/Axis_of_bearing.brep",
                           "/usr/share/opencascade/data/occ/Pump_Nut.brep"};
    for (const char* part : parts) {
        SCOPED_TRACE(part);
        if (!fs::exists(part))
            GTEST_SKIP() << "the outside library's sample parts are not installed";
        TopoDS_Shape shape;
        BRep_Builder builder;
        ASSERT_TRUE(BRepTools::Read(shape, part, builder));
        const std::string input = dir.path("part.igs");
        ASSERT_TRUE(igestest::writeOutside(shape, input, /*brep=*/true, /*inch=*/false, /*parameterCurves=*/false));
        ASSERT_EQ(runToEnd(input, "part.tvm"), 0);
        expectShapeArea("part.tvm", shape, 0.005);
    }
}

TEST_F(Program, CancelMidTranslationLeavesNothingBehind)
{
    // A torus at a fine tolerance translates for seconds.
    const std::string input = dir.path("torus.igs");
    ASSERT_TRUE(igestest::writeOutside(
        igestest::nurbsConverted(BRepPrimAPI_MakeTorus(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 20, 6).Shape()), input,
        false));
    ASSERT_TRUE(start(input, "torus.tvm", "0.0005")) << child.error();
    // The private folder appears when the translation starts.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (leftOver({"torus.igs"}).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_FALSE(leftOver({"torus.igs"}).empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_TRUE(child.terminateGracefully(-100, 5000));
    EXPECT_EQ(leftOver({"torus.igs"}), std::vector<std::string>{});
}

} // namespace
