// TAVCADIO as the main program runs it: a real process, its exit codes as the caller sees them
// (their low 8 bits), what it writes and whether it touches the progress block.
#include "cadio/CCadConverter.h"
#include "cadio/tests/ChildProgressChannel.h"

#include "core/TAVCAMCommon.h"
#include "core/model/TAVTriModel.h"
#include "platform/NamedSemaphore.h"
#include "platform/PrivateTempFolder.h"
#include "platform/Process.h"
#include "platform/SharedMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kSpiders = CADIO_SPIDER_FOLDER;

// A minimal IGES file; the frame refuses its tolerances before anything reads it.
const char* const kIgesText = "                                                                        S      1\n";

class CCadConverterTest : public testing::Test {
protected:
    // Runs TAVCADIO (or `program` in front of it) in the work folder and returns its exit code.
    int run(const std::vector<std::string>& arguments, const fs::path& program = TAVCADIO_PROGRAM)
    {
        platform::Process child;
        EXPECT_TRUE(child.start(program, arguments, work.path())) << child.error();
        EXPECT_EQ(child.wait(60000), platform::Process::WaitResult::Exited);
        return child.exitCode();
    }

    fs::path write(const std::string& name, const std::string& bytes)
    {
        fs::path path = work.path() / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Names in the work folder other than the inputs the test put there.
    std::vector<std::string> leftOver(const std::vector<fs::path>& inputs) const
    {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(work.path())) {
            bool input = false;
            for (const fs::path& in : inputs)
                input = input || entry.path() == in;
            if (!input)
                names.push_back(entry.path().filename().string());
        }
        return names;
    }

    ChildProgressChannel channel;
    const std::string& block = channel.block;
    platform::PrivateTempFolder work{"carvona-cadio"};
    const std::string output = (work.path() / "TavMdl.Mdl").string();
};

TEST_F(CCadConverterTest, ArgumentsExitCodesAndOutput)
{
    const fs::path stl = kSpiders / "Spider_binary.stl";
    const fs::path iges = write("part.igs", kIgesText);
    const fs::path empty = write("empty.stl", "");
    std::ifstream ascii(kSpiders / "Spider_ascii.stl", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(ascii), std::istreambuf_iterator<char>()};
    const fs::path cut = write("cut.stl", text.substr(0, text.size() / 2));
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        int exitCode;
        bool model;
    };
    const Case cases[] = {
        {"program plus 2", {"3", stl.string()}, 255, false},
        {"program plus 6", {"3", stl.string(), output, "0.01", "x", "y"}, 255, false},
        {"type 4 converts nothing", {"4", stl.string(), output}, 0, false},
        {"STL without a tolerance", {"3", stl.string(), output}, 0, true},
        {"STL ignores a tolerance that is no number", {"3", stl.string(), output, "x"}, 0, true},
        {"empty STL", {"3", empty.string(), output}, 255, false},
        {"text STL cut short", {"3", cut.string(), output}, 255, false},
        {"IGES tolerance 0", {"2", iges.string(), output, "0"}, 255, false},
        {"IGES tolerance -1", {"2", iges.string(), output, "-1"}, 255, false},
        {"IGES tolerance x", {"2", iges.string(), output, "x"}, 255, false},
        {"3DM tolerance nan", {"1", iges.string(), output, "nan"}, 255, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(output);
        EXPECT_EQ(run(c.arguments), c.exitCode);
        EXPECT_EQ(fs::exists(output), c.model);
        if (c.model) {
            TAVTriModel model;
            ASSERT_TRUE(model.ReadModel(output.c_str()));
            EXPECT_EQ(model.GetTriNumber(), 1368);
        }
        fs::remove(output);
        EXPECT_EQ(leftOver({iges, empty, cut}), std::vector<std::string>{});
    }
}

TEST_F(CCadConverterTest, WrongArgumentCountNeverMakesTheProgressBlock)
{
    // A program that ends cleanly takes the named objects it made with it, so the block can
    // only be looked for here, after the usage error.
    EXPECT_EQ(run({"3", "a.stl"}), 255);
    EXPECT_FALSE(platform::SharedMemory::remove(block));
}

// The frame called in a child of the test (its signal handlers and its progress block go with
// the child), which ends with the frame's exit code and its standard output copied to standard
// error, where the death test reads it.
[[noreturn]] void runFrameAndExit(const std::vector<std::string>& arguments)
{
    std::vector<const char*> argv{"TAVCADIO"};
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    testing::internal::CaptureStdout();
    const int code = CCadConverter::run(static_cast<int>(argv.size()), argv.data());
    std::fputs(testing::internal::GetCapturedStdout().c_str(), stderr);
    std::exit(code);
}

using CCadConverterDeathTest = CCadConverterTest;

TEST_F(CCadConverterDeathTest, ConsoleSaysWhyNothingWasConverted)
{
    const std::string empty = write("empty.dxf", "").string();
    const std::string nanScale =
        write("nan.dxf", "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nA\n0\n3DFACE\n11\n1\n22\n1\n0\nENDBLK\n"
                         "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nA\n41\nnan\n"
                         "0\nENDSEC\n0\nEOF\n")
            .string();
    // A face 65 block references deep.
    std::string chain = "0\nSECTION\n2\nBLOCKS\n";
    for (int b = 0; b < 65; ++b) {
        chain += "0\nBLOCK\n2\nC" + std::to_string(b) + "\n";
        chain += b < 64 ? "0\nINSERT\n2\nC" + std::to_string(b + 1) + "\n" : "0\n3DFACE\n11\n1\n22\n1\n";
        chain += "0\nENDBLK\n";
    }
    const std::string deep =
        write("deep.dxf", chain + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nINSERT\n2\nC0\n0\nENDSEC\n0\nEOF\n").string();
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        const char* console;
    };
    const Case cases[] = {
        {{"4", "a.stl", output}, 0, "file type 4 is none of 0 to 3; nothing was converted"},
        {{"2", "a.igs", output, "x"}, 255, "the tolerance \"x\" is not a positive number"},
        {{"2", "a.igs", output, "-1"}, 255, "the tolerance \"-1\" is not a positive number"},
        {{"1", "a.3dm", output, "nan"}, 255, "the tolerance \"nan\" is not a positive number"},
        {{"0", empty, output}, 255, "empty.dxf is empty"},
        {{"0", nanScale, output},
         255,
         "nan.dxf: none of its 2 faces lies at finite coordinates, the first the reference "
         "to block \"A\" with scale \\(nan, 1, 1\\)"},
        {{"0", deep, output}, 255, "deep.dxf: blocks placed more than 64 deep within each other are left out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[0] + " " + c.arguments.back());
        EXPECT_EXIT(runFrameAndExit(c.arguments), testing::ExitedWithCode(c.exitCode), c.console);
    }
    EXPECT_FALSE(fs::exists(output));
}

TEST_F(CCadConverterDeathTest, OnlyRegularFilesAreReadOrReplaced)
{
    // A FIFO as the input blocked the run, /dev/zero grew it past gigabytes, and a FIFO or a
    // device named as the output was replaced by a model file.
    const std::string stl = (kSpiders / "Spider_binary.stl").string();
    const fs::path fifo = work.path() / "fifo";
    ASSERT_EQ(run({fifo.string()}, "/usr/bin/mkfifo"), 0);
    const fs::path deviceLink = work.path() / "null.mdl";
    fs::create_symlink("/dev/null", deviceLink);
    const fs::path folder = work.path() / "folder";
    fs::create_directory(folder);
    struct Case {
        std::vector<std::string> arguments;
        std::string console;
    };
    const Case cases[] = {
        {{"3", fifo.string(), output},
         "the input file \"" + fifo.string() + "\" is not a regular file \\(it is a FIFO\\)"},
        {{"0", fifo.string(), output}, "is not a regular file \\(it is a FIFO\\)"},
        {{"2", fifo.string(), output}, "is not a regular file \\(it is a FIFO\\)"},
        {{"3", "/dev/zero", output}, "the input file \"/dev/zero\" is not a regular file \\(it is a device\\)"},
        {{"1", folder.string(), output}, "is not a regular file \\(it is a folder\\)"},
        {{"3", stl, fifo.string()},
         "the model file \"" + fifo.string() + "\" is not a regular file \\(it is a FIFO\\)"},
        {{"3", stl, deviceLink.string()},
         "the model file \"" + deviceLink.string() + "\" is not a regular file \\(it is a device\\)"},
        {{"3", stl, folder.string()}, "is not a regular file \\(it is a folder\\)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments[0] + " " + c.arguments[1] + " " + c.arguments[2]);
        EXPECT_EXIT(runFrameAndExit(c.arguments), testing::ExitedWithCode(255), c.console);
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_symlink(deviceLink));
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_FALSE(fs::exists(output));
}

[[maybe_unused]] void putU32(std::string& bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

TEST_F(CCadConverterTest, AFileSizeLimitEndsTheRunSayingWhyAndLeavesNothing)
{
    // 8 KiB of the shell's limit (blocks of 512 bytes), far below the spider's model; the limit
    // sends SIGXFSZ, which ended the run without a word and left its temporary file.
    const std::string script = "ulimit -f 16; exec \"$0\" \"$@\"";
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run({"-c", script, TAVCADIO_PROGRAM, "3", (kSpiders / "Spider_binary.stl").string(), output}, "/bin/sh"),
              CCadConverter::kExitFailed & 0xff);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("TAVCADIO: cannot write the model file " + output), std::string::npos) << said;
    EXPECT_EQ(leftOver({}), std::vector<std::string>{});
}

TEST_F(CCadConverterTest, OutOfMemoryEndsWithTwoAndNoModel)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than any limit allows";
#else
    // 2 million facets of distinct points: 100 MB of STL and well over 150 MB as a model.
    constexpr std::uint32_t kFacets = 2'000'000;
    std::string bytes(80, ' ');
    putU32(bytes, kFacets);
    bytes.reserve(84 + std::size_t{50} * kFacets);
    for (std::uint32_t f = 0; f < kFacets; ++f) {
        const float x = static_cast<float>(f % 2000), y = static_cast<float>(f / 2000);
        const float values[12] = {0, 0, 1, x, y, 0, x + 1, y, 0, x, y + 1, 0};
        bytes.append(reinterpret_cast<const char*>(values), sizeof values);
        bytes.append(2, '\0');
    }
    const fs::path stl = write("large.stl", bytes);
    bytes = std::string();
    constexpr double kLimitBytes = 160.0 * 1024 * 1024;
    const std::string limit = std::to_string(kLimitBytes);
    // The same limit leaves room for a small model: what fails below is memory, not start-up.
    ASSERT_EQ(run({limit, TAVCADIO_PROGRAM, "3", (kSpiders / "Spider_binary.stl").string(), output}, CADIO_LIMITED_RUN),
              0);
    fs::remove(output);
    EXPECT_EQ(run({limit, TAVCADIO_PROGRAM, "3", stl.string(), output}, CADIO_LIMITED_RUN),
              CCadConverter::kExitOutOfMemory);
    EXPECT_FALSE(fs::exists(output));
#endif
}

TEST_F(CCadConverterTest, DxfFilesEndAsTheReaderSays)
{
    const fs::path dxf = CADIO_DXF_FOLDER;
    const fs::path badCode = write("bad.dxf", "0\nSECTION\n2\nENTITIES\nabc\nx\n0\nENDSEC\n0\nEOF\n");
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        int exitCode;
        int triangles; // -1: no model
    };
    const Case cases[] = {
        {"type abc reads as DXF", {"abc", (dxf / "nested_blocks.dxf").string(), output}, 0, 1},
        {"DXF with a tolerance it ignores", {"0", (dxf / "mesh_closed.dxf").string(), output, "x"}, 0, 24},
        {"only lines and circles", {"0", (dxf / "lines_circles.dxf").string(), output}, 255, -1},
        {"group code abc", {"0", badCode.string(), output}, 255, -1},
        {"missing file", {"0", (work.path() / "none.dxf").string(), output}, 255, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(output);
        EXPECT_EQ(run(c.arguments), c.exitCode);
        ASSERT_EQ(fs::exists(output), c.triangles >= 0);
        if (c.triangles >= 0) {
            TAVTriModel model;
            ASSERT_TRUE(model.ReadModel(output.c_str()));
            EXPECT_EQ(model.GetTriNumber(), c.triangles);
        }
    }
}

TEST_F(CCadConverterTest, LargeDxfOutOfMemoryEndsWithTwo)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than any limit allows";
#else
    // 400000 quads of distinct corners (800000 triangles): 80 MB of text whose triangles, kept,
    // merged and written, take far more than the limit leaves after the mapping.
    std::string text = "0\nSECTION\n2\nENTITIES\n";
    for (int f = 0; f < 400000; ++f) {
        const std::string x = std::to_string(f % 1000 * 2), y = std::to_string(f / 1000 * 2);
        const std::string x1 = std::to_string(f % 1000 * 2 + 1), y1 = std::to_string(f / 1000 * 2 + 1);
        text += "0\n3DFACE\n8\n0\n10\n" + x + "\n20\n" + y + "\n30\n0.000000\n11\n" + x1 + "\n21\n" + y +
                "\n31\n0.000000\n12\n" + x1 + "\n22\n" + y1 + "\n32\n0.500000\n13\n" + x + "\n23\n" + y1 +
                "\n33\n0.250000\n";
    }
    text += "0\nENDSEC\n0\nEOF\n";
    const fs::path large = write("large.dxf", text);
    text = std::string();
    const std::string limit = std::to_string(160.0 * 1024 * 1024);
    ASSERT_EQ(run({limit, TAVCADIO_PROGRAM, "0", (fs::path(CADIO_DXF_FOLDER) / "mesh_open.dxf").string(), output},
                  CADIO_LIMITED_RUN),
              0);
    fs::remove(output);
    EXPECT_EQ(run({limit, TAVCADIO_PROGRAM, "0", large.string(), output}, CADIO_LIMITED_RUN),
              CCadConverter::kExitOutOfMemory);
    EXPECT_FALSE(fs::exists(output));
#endif
}

} // namespace
