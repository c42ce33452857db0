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

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <thread>

namespace {

namespace fs = std::filesystem;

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
        const std::string path = dir.path(name);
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

TEST_F(WorkFolder, FileWithoutSurfacesWritesNothingAndIsNotRetried)
{
    igestest::IgesBuilder b;
    b.add({110, 0, "110,0.,0.,0.,1.,0.,0.;"});
    const std::string input = dir.write("line.igs", b.build());
    CIgesConverter converter(input, dir.path("line.tvm"), 0.01);
    EXPECT_TRUE(converter.run(/*retry=*/true));
    EXPECT_DOUBLE_EQ(igesConversion().toleranceMm, 0.01);
    EXPECT_FALSE(fs::exists(dir.path("line.tvm")));
}

// An entity whose saving throws, as running out of memory might end it; it notes whether the
// document file had been begun by then. It is written under a name of its own, which the
// unwinding save still moves to "temp.tvm", where the conversion has to remove it.
class UnsavableEntity : public SfEntity {
public:
    explicit UnsavableEntity(bool& documentBegun) : documentBegun_(documentBegun) {}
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
    int runToEnd(const std::string& input, const std::string& output)
    {
        EXPECT_TRUE(start(input, output, "0.01")) << child.error();
        EXPECT_EQ(child.wait(120000), platform::Process::WaitResult::Exited);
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

TEST_F(Program, CancelMidTranslationLeavesNothingBehind)
{
    // A torus at a fine tolerance translates for seconds.
    const std::string input = dir.path("torus.igs");
    ASSERT_TRUE(igestest::writeOutside(
        igestest::nurbsConverted(BRepPrimAPI_MakeTorus(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 20, 6).Shape()),
        input, false));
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
