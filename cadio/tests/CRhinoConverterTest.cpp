// The 3DM conversion end to end: fixtures written by rhino3dm, read by the Node reader that
// TAVCADIO runs, written as the triangle model; and what a missing reader or a cancel leaves.
#include "cadio/CRhinoConverter.h"
#include "cadio/CadTempFolder.h"
#include "cadio/tests/ChildProgressChannel.h"
#include "cadio/tri/KqRhinoConvMgr.h"
#include "cadio/tri/PMAGlib.h"

#include "core/model/TAVTriModel.h"
#include "platform/PrivateTempFolder.h"
#include "platform/Process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <iterator>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The reader folder lies beside the program, and the fixtures are written with the rhino3dm module
// found in it.
const fs::path kReaderFolder = fs::path(TAVCADIO_PROGRAM).parent_path() / "read3dm";

// Runs the program to its end with `folder` as working folder. The EXPECTs record a failed start
// or a timeout but do not stop, so the caller still gets a code and should compare it.
int runProgram(const fs::path& program, const std::vector<std::string>& arguments, const fs::path& folder)
{
    platform::Process child;
    EXPECT_TRUE(child.start(program, arguments, folder)) << child.error();
    EXPECT_EQ(child.wait(60000), platform::Process::WaitResult::Exited);
    return child.exitCode();
}

// Lists the folder itself, not its subfolders' contents; a subfolder left behind counts as one
// name.
std::vector<std::string> namesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory iterator gives entries in no specified order, so without the sort a comparison
    // with a fixed list could fail by chance.
    std::sort(names.begin(), names.end());
    return names;
}

// The fixtures are made once for the suite and shared, so tests must only read them. gtest builds
// a new object for each test, which gives each one its own work folder, output path and progress
// channel.
class CRhinoConverterTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Created here rather than in the initializer of the static member, so a run that filters
        // out this suite makes no folder and starts no Node.
        fixtures = std::make_unique<platform::PrivateTempFolder>("carvona-3dm");
        // The script gets the path of the rhino3dm module first and the folder for the fixtures
        // second. Exit code 0 is asserted because the tests build on these files.
        ASSERT_EQ(runProgram("node",
                             {CADIO_TESTS_FOLDER "/make3dm.mjs",
                              (kReaderFolder / "node_modules" / "rhino3dm" / "rhino3dm.js").string(),
                              fixtures->path().string()},
                             fixtures->path()),
                  0);
    }
    static void TearDownTestSuite() { fixtures.reset(); }

    static fs::path fixture(const char* name) { return fixtures->path() / name; }

    // Runs TAVCADIO on a 3DM file in the work folder; the model read back, if any.
    int convert(const fs::path& input, TAVTriModel& model, const fs::path& program = TAVCADIO_PROGRAM)
    {
        // A model of an earlier call would otherwise pass for the result of this one. Removing a
        // file that does not exist is no error here.
        fs::remove(output);
        // The program works inside the work folder, so files it leaves in its current folder show
        // up in namesIn(work.path()).
        const int code = runProgram(program, {"1", input.string(), output.string(), "0.01"}, work.path());
        // After a failed conversion `model` keeps what it held before; callers that expect failure
        // check the code and the missing output instead.
        if (fs::exists(output)) {
            EXPECT_TRUE(model.ReadModel(output.c_str()));
        }
        return code;
    }

    static inline std::unique_ptr<platform::PrivateTempFolder> fixtures;
    ChildProgressChannel channel;
    platform::PrivateTempFolder work{"carvona-3dm-work"};
    // Must stay declared after `work`: members are initialized in declaration order, and this one
    // calls work.path().
    const fs::path output = work.path() / "TavMdl.Mdl";
};

TEST_F(CRhinoConverterTest, MeshesBecomeSurfacesInFileOrder)
{
    struct Point {
        double x, y, z;
    };
    // Both vectors hold one entry per expected surface and must have the same length, since the
    // loop below indexes them with the same number.
    struct Case {
        const char* file;
        std::vector<int> trianglesPerSurface;
        std::vector<Point> firstPoints; // of each surface, in millimetres
    };
    // The progress is read from the channel after each child has ended, so it has to be open
    // before the first one starts.
    ASSERT_TRUE(channel.keepOpen());
    // The three unit files differ only in scale: first corners at (1, 2, 3) and (2, 2, 3) become
    // 1000, 2000, 3000 and 2000, 2000, 3000 from metres, and 25.4, 50.8, 76.2 and 50.8, 50.8, 76.2
    // from inches, while the file without a unit stays at 1, 2, 3 and 2, 2, 3.
    const Case cases[] = {
        {"quad.3dm", {2}, {{0, 0, 0}}},
        // 2 x 2 is below the size limit: read a second time, written all the same.
        {"small-quad.3dm", {2}, {{0, 0, 0}}},
        {"two-meshes.3dm", {1, 2}, {{0, 0, 1}, {0, 0, 2}}},
        // The blocks' own objects are no surfaces; each reference is one, nested blocks placed in it.
        {"blocks.3dm", {2, 3, 3}, {{0, 0, 5}, {20, 0, 100}, {0, 20, 200}}},
        // Scaled to millimetres, references included; a file without a unit keeps its numbers.
        {"metres.3dm", {2, 2}, {{1000, 2000, 3000}, {2000, 2000, 3000}}},
        {"inches.3dm", {2, 2}, {{25.4, 50.8, 76.2}, {50.8, 50.8, 76.2}}},
        {"no-unit.3dm", {2, 2}, {{1, 2, 3}, {2, 2, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TAVTriModel model;
        ASSERT_EQ(convert(fixture(c.file), model), 0);
        // Asserted, not just expected: the loop runs to the model's own surface count, and one
        // surface too many would index past the end of the expected vectors.
        ASSERT_EQ(model.GetSurfaceNumber(), static_cast<int>(c.trianglesPerSurface.size()));
        for (int s = 0; s < model.GetSurfaceNumber(); ++s) {
            SCOPED_TRACE(s);
            EXPECT_EQ(model.GetSurface(s).GetTriNumber(), c.trianglesPerSurface[std::size_t(s)]);
            // The first corner of the first triangle stands for the surface's position. It shows
            // order, block placement and unit scale, which the triangle counts alone would not.
            const auto& first = model.GetSurface(s).GetTriangle(0)[0];
            const Point& want = c.firstPoints[std::size_t(s)];
            EXPECT_NEAR(first.x, want.x, 1e-9);
            EXPECT_NEAR(first.y, want.y, 1e-9);
            EXPECT_NEAR(first.z, want.z, 1e-9);
        }
        // The model is the one file allowed to remain, so a temporary file left in the work folder
        // by the conversion fails here.
        EXPECT_EQ(namesIn(work.path()), std::vector<std::string>{"TavMdl.Mdl"});
        // The last progress of the conversion, 80 %, in the program's window of 0..90.
        std::int32_t progress = -1;
        EXPECT_TRUE(TAVCAMCommon::GetProgressRatio(progress));
        // 80 % of a window that ends at 90 is 0.8 * 90 = 72.
        EXPECT_EQ(progress, 72);
    }
}

// A file that is not 3DM and a program without its reader both end with exit code 255 and no
// model. The second is then repeated in this process, where the console text can be captured.
TEST_F(CRhinoConverterTest, NoThreeDmFileOrNoReaderFails)
{
    const fs::path text = work.path() / "not.3dm";
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the child opens the file.
    std::ofstream(text) << "solid x\nendsolid x\n";
    TAVTriModel model;
    EXPECT_EQ(convert(text, model), 255);
    EXPECT_FALSE(fs::exists(output));

    // A TAVCADIO with its libraries but without the reader beside it.
    platform::PrivateTempFolder alone("carvona-3dm-alone");
    const fs::path copy = alone.path() / "TAVCADIO";
    fs::copy_file(TAVCADIO_PROGRAM, copy);
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(TAVCADIO_PROGRAM).parent_path())) {
        // Searching anywhere in the name also finds versioned libraries such as libx.so.3. The
        // read3dm folder does not match and so stays absent from the new folder, which is the
        // point of the setup.
        if (entry.path().filename().string().find(".so") != std::string::npos)
            fs::create_symlink(entry.path(), alone.path() / entry.path().filename());
    }
    EXPECT_EQ(convert(fixture("quad.3dm"), model, copy), 255);
    EXPECT_FALSE(fs::exists(output));
    // Only the input written above is left: neither failed run put anything of its own into the
    // work folder.
    EXPECT_EQ(namesIn(work.path()), std::vector<std::string>{"not.3dm"});

    // In-process, for the message.
    kqtri::KqRhinoConvMgr& manager = kqtri::KqRhinoConvMgr::Instance();
    // The manager is one instance for the whole process, so the script path is saved here and put
    // back below; otherwise later in-process conversions would look for a reader that does not
    // exist.
    const fs::path kept = manager.readerScript();
    // Nothing was created under this name: the folder holds the copied program and the library
    // links only.
    manager.setReaderScript(alone.path() / "read3dm.mjs");
    testing::internal::CaptureStderr();
    CRhinoConverter converter(fixture("quad.3dm").string(), output.string(), 0.01);
    const bool converted = converter.run(/*retry=*/true);
    const std::string console = testing::internal::GetCapturedStderr();
    manager.setReaderScript(kept);
    EXPECT_FALSE(converted);
    EXPECT_NE(console.find("3DM import unavailable"), std::string::npos) << console;
}

// Each bad input must produce its own message exactly once, and not the one about an unavailable
// import, which belongs to a missing reader.
TEST_F(CRhinoConverterTest, RefusedOrMissingFileIsSaidOnceForWhatItIs)
{
    const fs::path text = work.path() / "not.3dm";
    std::ofstream(text) << "solid x\nendsolid x\n";
    const fs::path missing = work.path() / "missing.3dm";
    struct Case {
        fs::path input;
        std::string said;
    };
    const Case cases[] = {
        {text, text.string() + " is not a 3DM file"},
        {missing, "3DM: cannot open " + missing.string() + ": No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        testing::internal::CaptureStderr();
        CRhinoConverter converter(c.input.string(), output.string(), 0.01);
        const bool converted = converter.run(/*retry=*/true);
        const std::string console = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(converted);
        EXPECT_FALSE(fs::exists(output));
        const std::size_t at = console.find(c.said);
        // Asserted because the next search starts at `at + 1`, which has no meaning if the text
        // was not found.
        ASSERT_NE(at, std::string::npos) << console;
        // Starting one character after the first hit finds any second occurrence, so a message
        // repeated by a second attempt fails.
        EXPECT_EQ(console.find(c.said, at + 1), std::string::npos) << console;
        EXPECT_EQ(console.find("unavailable"), std::string::npos) << console;
    }
}

// Sums half the length of the cross product of two edges of each triangle. Corners (0,0,0),
// (10,0,0), (0,10,0) give a product of length 100 and an area of 50. The areas carry no sign, so
// overlapping or reversed triangles add up instead of cancelling; a surface without triangles
// gives 0.
double surfaceArea(const TAVTriSurface& surface)
{
    double area = 0.0;
    for (int j = 0; j < surface.GetTriNumber(); ++j) {
        const auto& t = surface.GetTriangle(j);
        const TPMVec3D u = t[1] - t[0], v = t[2] - t[0];
        area += 0.5 * std::sqrt(std::pow(u.y * v.z - u.z * v.y, 2) + std::pow(u.z * v.x - u.x * v.z, 2) +
                                std::pow(u.x * v.y - u.y * v.x, 2));
    }
    return area;
}

// Breps and extrusions saved without render meshes: each face is its NURBS surface trimmed by
// the edges of its loops, tessellated at the tolerance, in file order; every face comes, with
// the shape's own area, a closed surface's faces along their seams and at their poles too.
TEST_F(CRhinoConverterTest, BrepsWithoutRenderMeshesAreTessellated)
{
    constexpr double kPi = 3.14159265358979323846;
    // `faces` is the number of consecutive surfaces in the model that belong to the shape; their
    // areas are added before the comparison.
    struct Shape {
        const char* what;
        int faces;
        double areaMm2;
    };
    // Radius 5 and height 10: the side is 2 * pi * 5 * 10 = 314.16, the two caps together 2 * pi *
    // 25 = 157.08, in all 471.24.
    const double cylinder = 2 * kPi * 5 * 10 + 2 * kPi * 25;
    // The entries must follow the order of the objects in the file, because the loop below hands
    // out the model's surfaces one after another. The areas are the exact ones: 314.16 for the
    // sphere of radius 5, 2 * (600 + 240 + 160) = 2000 for the box, and 4 * pi * pi * 20 * 6 =
    // 4737.4 for the torus of radii 20 and 6.
    const Shape breps[] = {{"cylinder", 3, cylinder},
                           {"sphere", 1, 4 * kPi * 25},
                           {"box", 6, 2 * (30 * 20 + 30 * 8 + 20 * 8)},
                           {"extrusion", 3, 2 * kPi * 3 * 4 + 2 * kPi * 9},
                           {"torus", 1, 4 * kPi * kPi * 20 * 6},
                           {"cylinder placed by a block", 3, cylinder}};
    const Shape sphereAndMesh[] = {{"sphere", 1, 4 * kPi * 25}, {"quad", 1, 100}};
    struct Case {
        const char* file;
        const Shape* shapes;
        std::size_t count;
    };
    const Case cases[] = {{"breps.3dm", breps, std::size(breps)},
                          {"sphere-and-mesh.3dm", sphereAndMesh, std::size(sphereAndMesh)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        CRhinoConverter converter(fixture(c.file).string(), output.string(), 0.01);
        const bool converted = converter.run(/*retry=*/true);
        const std::string console = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
        // The conversion ran in this process, so its temporary folder is removed here, before the
        // assertion below can leave the test.
        CadTempFolder::remove();
        ASSERT_TRUE(converted) << console;
        // A face that was dropped or left untrimmed is reported on the console, so the absence of
        // both texts is checked besides the areas.
        EXPECT_EQ(console.find("skipped"), std::string::npos) << console;
        EXPECT_EQ(console.find("could not be trimmed"), std::string::npos) << console;
        TAVTriModel model;
        ASSERT_TRUE(model.ReadModel(output.c_str()));
        int surface = 0;
        for (std::size_t k = 0; k < c.count; ++k) {
            const Shape& shape = c.shapes[k];
            SCOPED_TRACE(shape.what);
            double area = 0.0;
            // The second condition keeps the loop inside the model when surfaces are missing; the
            // area comparison then fails in place of a read past the end.
            for (int f = 0; f < shape.faces && surface < model.GetSurfaceNumber(); ++f)
                area += surfaceArea(model.GetSurface(surface++));
            // Flat triangles only approximate a curved face, hence the 1 %. A lost face still
            // shows: the box's smallest, 20 x 8 = 160 of 2000, is already 8 %.
            EXPECT_NEAR(area, shape.areaMm2, 0.01 * shape.areaMm2);
        }
        // Surfaces left over after the last shape fail here, since no area above has counted them.
        EXPECT_EQ(surface, model.GetSurfaceNumber());
    }
}

// Parts that cannot be taken over do not fail the conversion: it succeeds with the rest, and a
// line on the console names what was left out or assumed.
TEST_F(CRhinoConverterTest, WhatIsLeftOutIsNamedOnTheConsole)
{
    struct Case {
        const char* file;
        std::vector<const char*> lines;
        // Triangles of the whole model, over all its surfaces.
        int triangles;
    };
    const Case cases[] = {
        {"odd-blocks.3dm",
         {"3DM object 71 (InstanceReference): blocks nested deeper than 64 levels are left out",
          "3DM object 72 (InstanceReference): triangles placed at no finite point are left out",
          "3DM object 72 (InstanceReference) has no mesh: skipped"},
         2},
        {"custom-unit.3dm", {"3DM file in a custom unit of unknown size: its coordinates are taken as millimetres"}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // In-process; the reader's console is this process's, captured with it.
        testing::internal::CaptureStdout();
        CRhinoConverter converter(fixture(c.file).string(), output.string(), 0.01);
        const bool converted = converter.run(/*retry=*/true);
        // These notes are looked for on standard output, whereas the refusals in the other tests
        // are looked for on standard error.
        const std::string console = testing::internal::GetCapturedStdout();
        CadTempFolder::remove();
        EXPECT_TRUE(converted);
        // Each line has to appear somewhere in the output; their order and other output between
        // them are not checked.
        for (const char* line : c.lines)
            EXPECT_NE(console.find(line), std::string::npos) << console;
        TAVTriModel model;
        ASSERT_TRUE(model.ReadModel(output.c_str()));
        EXPECT_EQ(model.GetTriNumber(), c.triangles);
    }
}

// Hands hand-made bytes straight to the parser, without Node or a file. The counts in a stream are
// claims, and each must agree with the bytes that really follow.
TEST_F(CRhinoConverterTest, ReaderStreamIsCheckedBeforeItIsUsed)
{
    // A version 1 stream: magic, version, number of surfaces, then one triangle count and zeros as
    // coordinates. A triangle takes 3 corners of 3 doubles, so stream(1, 1, 9) is 4 + 12 + 72 = 88
    // bytes. The triangle count is written once, even when two surfaces are claimed.
    const auto stream = [](std::uint32_t surfaces, std::uint32_t triangles, std::size_t doubles) {
        std::string bytes = "3DMT";
        for (const std::uint32_t word : {1u, surfaces, triangles})
            bytes.append(reinterpret_cast<const char*>(&word), 4);
        bytes.append(doubles * 8, '\0');
        return bytes;
    };
    // A version 2 stream of one surface of `kind`: the words, then `doubles` zeros.
    const auto kinded = [](std::uint32_t kind, const std::vector<std::uint32_t>& words, std::size_t doubles) {
        // Version 2 puts a kind before the data of each surface; the count of surfaces is fixed at
        // 1 here.
        std::string bytes = "3DMT";
        for (const std::uint32_t word : {2u, 1u, kind})
            bytes.append(reinterpret_cast<const char*>(&word), 4);
        for (const std::uint32_t word : words)
            bytes.append(reinterpret_cast<const char*>(&word), 4);
        bytes.append(doubles * 8, '\0');
        return bytes;
    };
    // A face: the surface's words and doubles, then the loop's words and doubles.
    const auto face = [&kinded](const std::vector<std::uint32_t>& surface, std::size_t surfaceDoubles,
                                const std::vector<std::uint32_t>& loops, std::size_t loopDoubles) {
        // A face has kind 1. Its words are two degrees and two point counts. The doubles are
        // degree + count - 1 knots for each direction and 4 per point: degree 1 with 2 x 2 points
        // needs 2 + 2 + 16. The loop's words are loops, curves, degree and points, and one
        // straight curve needs 2 + 8 doubles.
        std::string bytes = kinded(1, surface, surfaceDoubles);
        for (const std::uint32_t word : loops)
            bytes.append(reinterpret_cast<const char*>(&word), 4);
        bytes.append(loopDoubles * 8, '\0');
        return bytes;
    };
    struct Case {
        const char* what;
        std::string bytes;
        bool ok;
    };
    // The refused entries each break one thing in an otherwise well-formed stream. The huge counts
    // also test the size arithmetic: 0x40000000 squared is 2^60 points, and at 32 bytes each the
    // product, 2^65, no longer fits in 64 bits.
    const Case cases[] = {
        {"one surface of one triangle", stream(1, 1, 9), true},
        {"a count beyond the stream", stream(1, 0x10000000, 9), false},
        {"a triangle cut short", stream(1, 1, 8), false},
        {"bytes after the end", stream(1, 1, 10), false},
        {"a surface missing", stream(2, 1, 9), false},
        {"wrong magic", "3DMX" + stream(0, 0, 0).substr(4), false},
        {"empty", "", false},
        // Version 2: each surface with its kind; a face of a bilinear patch and one loop of one
        // straight curve.
        {"a face", face({1, 1, 2, 2}, 2 + 2 + 16, {1, 1, 1, 2}, 2 + 8), true},
        {"a face of degree 0", face({0, 1, 2, 2}, 1 + 2 + 16, {1, 1, 1, 2}, 2 + 8), false},
        {"a face claiming more points than the stream holds", face({1, 1, 0x40000000, 0x40000000}, 20, {}, 0), false},
        {"a face claiming more loops than the stream holds", face({1, 1, 2, 2}, 20, {0x10000000}, 0), false},
        {"a face whose curve is cut short", face({1, 1, 2, 2}, 20, {1, 1, 1, 2}, 2 + 7), false},
        {"a surface of an unknown kind", kinded(7, {}, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kqtri::KqTriMdl model;
        std::string error;
        EXPECT_EQ(kqtri::PMAGlib::parseStream(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size(),
                                              model, error),
                  c.ok)
            << error;
        // An error text is given exactly when the stream is refused, so the text can be relied on
        // to explain a false result.
        EXPECT_EQ(error.empty(), c.ok);
    }
}

TEST_F(CRhinoConverterTest, ReaderThatGivesNothingOrNeverEndsFailsSayingWhy)
{
    // Stand-ins for the reader: one that reads no surface at all (a damaged file it passed
    // over), one that never ends (a damaged file its library spins on).
    struct Case {
        const char* what;
        const char* script;
        std::chrono::milliseconds timeBase; // the stand-in that ends must never meet its bound,
                                            // however long Node takes to start on a busy machine
        const char* said;
    };
    // The first script writes to process.argv[3], the second argument after the script's own path,
    // so it depends on the manager passing the output path there. The second expected text
    // contains the bound of 1 s that goes with a base of 300 ms; changing the base may change that
    // text.
    const Case cases[] = {
        {"no surface",
         "import { writeFileSync } from 'node:fs';\n"
         "writeFileSync(process.argv[3], Buffer.from([0x33, 0x44, 0x4d, 0x54, 1, 0, 0, 0, 0, 0, 0, 0]));\n",
         std::chrono::milliseconds(20000), "quad.3dm holds no surface that gives triangles; no model was written\n"},
        {"never ends", "for (;;) {}\n", std::chrono::milliseconds(300),
         "quad.3dm was not read: the 3DM reader was still at it after 1 s and was stopped; the file is damaged or "
         "more than it can read\n"},
    };
    kqtri::KqRhinoConvMgr& manager = kqtri::KqRhinoConvMgr::Instance();
    // Saved for the same reason as in the test of the missing reader: the manager outlives this
    // test.
    const fs::path kept = manager.readerScript();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        manager.setReaderTimeBase(c.timeBase);
        const fs::path script = work.path() / "stand-in.mjs";
        // Opening the stream truncates the file, so the second script replaces the first under the
        // same name.
        std::ofstream(script) << c.script;
        manager.setReaderScript(script);
        testing::internal::CaptureStderr();
        const auto started = std::chrono::steady_clock::now();
        CRhinoConverter converter(fixture("quad.3dm").string(), output.string(), 0.01);
        const bool converted = converter.run(/*retry=*/true);
        const auto took = std::chrono::steady_clock::now() - started;
        const std::string console = testing::internal::GetCapturedStderr();
        CadTempFolder::remove();
        EXPECT_FALSE(converted);
        EXPECT_FALSE(fs::exists(output));
        EXPECT_NE(console.find(c.said), std::string::npos) << console;
        // A reader that loops forever would never return by itself, so finishing within 30 s shows
        // that it was stopped.
        EXPECT_LT(took, std::chrono::seconds(30));
    }
    manager.setReaderScript(kept);
    // The time base is not read beforehand but set to a fixed 20 s, which then holds for the
    // conversions that follow in this process.
    manager.setReaderTimeBase(std::chrono::milliseconds(20000));
}

// Cancels a running conversion at two moments, to meet it at different stages. The input lies in
// the fixtures' folder, so the work folder has to be completely empty afterwards.
TEST_F(CRhinoConverterTest, CancelLeavesNothingInTheWorkingFolder)
{
    for (const int afterMs : {20, 150}) {
        SCOPED_TRACE(afterMs);
        platform::Process child;
        ASSERT_TRUE(child.start(TAVCADIO_PROGRAM, {"1", fixture("two-meshes.3dm").string(), output.string(), "0.01"},
                                work.path()));
        std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
        child.terminateGracefully(-100, 5000);
        // The child may have finished its model before the cancel reached it. With that file gone,
        // any name still listed is a leftover of the conversion.
        fs::remove(output); // the main program drops a model of a cancelled import itself
        EXPECT_EQ(namesIn(work.path()), std::vector<std::string>{});
    }
}

} // namespace
