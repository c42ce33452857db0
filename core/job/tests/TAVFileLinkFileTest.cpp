// Preparing a process for the calculation program: the values that reach the link file for each
// cutting mode, the calculation model beside it, and numbers written with a decimal point under
// a locale whose decimal separator is a comma.
#include "core/job/TAVFile.h"

#include "core/job/TAVProcess.h"
#include "core/model/TAVTriModel.h"
#include "core/tests/TestFiles.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using coretest::TempDir;
namespace fs = std::filesystem;

/// Switches the whole process to German number formatting for one test, and back.
class GermanLocale {
public:
    GermanLocale()
    {
        const char* current = std::setlocale(LC_ALL, nullptr);
        previous = current != nullptr ? current : "C";
        active = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    ~GermanLocale() { std::setlocale(LC_ALL, previous.c_str()); }
    bool active = false;

private:
    std::string previous;
};

/// A 20 x 20 x 10 block (two triangles on top, two at the bottom), placed centred on load.
void writeBlockModel(const std::string& path)
{
    TAVTriSurface surface;
    for (double z : {-5.0, 5.0}) {
        surface.AddTriangle(TPMVec3D(-10, -10, z), TPMVec3D(10, -10, z), TPMVec3D(10, 10, z));
        surface.AddTriangle(TPMVec3D(-10, -10, z), TPMVec3D(10, 10, z), TPMVec3D(-10, 10, z));
    }
    surface.SettingBox();
    TAVTriModel model;
    model.AddTriSurface(surface);
    ASSERT_TRUE(model.WriteModel(path.c_str()));
}

/// The value of the first item `key` in a link file (the text after the key's column).
std::string itemValue(const std::string& ylk, const std::string& key)
{
    std::ifstream in(ylk);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first != key)
            continue;
        std::string rest;
        std::getline(words, rest);
        const std::size_t start = rest.find_first_not_of(' ');
        return start == std::string::npos ? std::string() : rest.substr(start);
    }
    return "<missing " + key + ">";
}

struct LinkFileJob : ::testing::Test {
    LinkFileJob()
    {
        fs::create_directories(workSpace);
        file.SetTargetWorkSpaceName(workSpace, true);
        writeBlockModel(workSpace + "/block.mdl");
        EXPECT_EQ(file.OpenTavMdlFile(workSpace + "/block.mdl", true), 0);
        process.SetYlkFileName(workSpace + "/process001.ylk");
        process.SetYCLFileName(workSpace + "/process001.ycl");
        process.SetProcessName("P1");
        process.SetToolType(TAVProcess::TOOLTYPE_BALL);
        process.SetToolDia(6.0);
        process.SetCutFeed(300.0);
        process.SetZPitch(1.0);
        process.SetXYPitch(0.5);
    }
    std::string ylk() const { return workSpace + "/process001.ylk"; }

    TempDir dir;
    std::string workSpace = dir.file("ws");
    TAVFile file;
    TAVProcess process;
};

TEST_F(LinkFileJob, EachModeWritesItsValuesWithDecimalPoints)
{
    GermanLocale german;
    if (!german.active)
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
    struct Case {
        const char* what;
        TAVProcess::TAVPRO_CUTMODE cutMode;
        bool fourAxis;
        TAVProcess::TAVPRO_CUTDEPTH depth;
        double endHeight;
        const char* mode;
        std::vector<std::pair<const char*, const char*>> items;
    };
    const Case cases[] = {
        {"finishing, scan angle mode 1",
         TAVProcess::CUTMODE_FINISH,
         false,
         TAVProcess::CUTDEPTH_BOTTOM,
         0.0,
         "3",
         {{"FIN_DIVIDE_ANGLE", "5.050000"}, {"TOOL_RADI", "3.000000"}, {"FIN_REMOVE_TOL", "1.500000"}}},
        {"rotary finishing, whole area",
         TAVProcess::CUTMODE_FINISH,
         true,
         TAVProcess::CUTDEPTH_BOTTOM,
         0.0,
         "1",
         {{"CAM_START_ANGLE", "0.000000"}, {"CAM_END_ANGLE", "360.000000"}, {"TOOL_RADI", "3.000000"}}},
        {"rotary roughing to zero below 0.01",
         TAVProcess::CUTMODE_ROUGH,
         true,
         TAVProcess::CUTDEPTH_ZERO,
         -1.0,
         "2",
         {{"CAM_END_HEIGHT", "0.010000"}, {"TOOL_RADI", "3.000000"}}},
        {"Z-level roughing",
         TAVProcess::CUTMODE_ROUGH,
         false,
         TAVProcess::CUTDEPTH_BOTTOM,
         0.0,
         "0",
         {{"CUT_UP_DOWN", "1"}, {"TOOL_RADI", "3.000000"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TAVProcess p;
        p.SetYlkFileName(ylk());
        p.SetYCLFileName(workSpace + "/process001.ycl");
        p.SetToolType(TAVProcess::TOOLTYPE_BALL);
        p.SetToolDia(6.0);
        p.SetCutFeed(300.0);
        p.SetCutMode(c.cutMode);
        p.SetScanAngle(TAVProcess::TAVPRO_SCANANGLEMODE(1));
        if (c.fourAxis)
            p.Set4AxisMode();
        p.SetCutDepth(c.depth, 0);
        p.SetEndHeight(c.endHeight, 0);
        ASSERT_TRUE(file.WriteYLKFile(&p, {}));
        EXPECT_EQ(itemValue(ylk(), "CUTTING_MODE"), c.mode);
        for (const auto& [key, value] : c.items)
            EXPECT_EQ(itemValue(ylk(), key), value) << key;
        EXPECT_EQ(itemValue(ylk(), "YCLFILE_NAME"), "\"" + workSpace + "/process001.ycl\"");
        p.SetYlkFileName("");
        p.SetYCLFileName("");
    }
}

TEST_F(LinkFileJob, FinishingModelGetsAFloorUnderTheModel)
{
    process.SetCutMode(TAVProcess::CUTMODE_FINISH);
    process.SetMargin(0.2);
    ASSERT_TRUE(file.WriteYLKFile(&process, {}));
    EXPECT_EQ(file.GetCalcModelPath(), workSpace + "/CalcModel.mdl");
    TAVTriModel written;
    ASSERT_TRUE(written.ReadModel(file.GetCalcModelPath().c_str()));
    EXPECT_EQ(written.GetSurfaceNumber(), 2);
    EXPECT_NEAR(written.GetBox3D().min.z, -5.2, 1e-9);
    // Without a frame the area reaches 6.85 past the model in X and Y.
    EXPECT_NEAR(file.GetCalcArea().min.x, -16.85, 1e-9);
    EXPECT_NEAR(file.GetCalcArea().max.z, 5.0, 1e-9);
    EXPECT_EQ(itemValue(ylk(), "MODEL"), file.GetCalcModelPath());
}

TEST_F(LinkFileJob, DrillingHolesAndClearance)
{
    process.SetCutMode(TAVProcess::CUTMODE_DRILL); // one hole of depth mode 0 at (0, 0)
    process.SetToolDia(3.0);
    process.SetHolePositionX(4.0, 0);
    process.SetHolePositionY(5.0, 0);
    ASSERT_TRUE(file.WriteYLKFile(&process, {false, true}));
    // No stock is shown, so the work top is 0; the hole runs down to the model's bottom.
    EXPECT_EQ(itemValue(ylk(), "HOLE_POS_X"), "4.000000");
    EXPECT_EQ(itemValue(ylk(), "HOLE_POS_Z"), "0.000000");
    EXPECT_EQ(itemValue(ylk(), "HOLE_DEPTH"), "5.000000");
    EXPECT_EQ(itemValue(ylk(), "CUT_R_HEIGHT"), "3.000000");
    EXPECT_EQ(itemValue(ylk(), "CAM_CLEARANCE_Z"), "9.000000");
}

TEST_F(LinkFileJob, FailuresReportFalseAndKeepTheLocale)
{
    GermanLocale german;
    if (!german.active)
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed";
    // A work space that is gone: the calculation model cannot be written.
    file.SetTargetWorkSpaceName(dir.file("gone"), false);
    EXPECT_FALSE(file.WriteYLKFile(&process, {}));
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "de_DE.UTF-8");
    EXPECT_FALSE(fs::exists(ylk()));

    file.SetTargetWorkSpaceName(workSpace, false);
    process.SetCutMode(TAVProcess::TAVPRO_CUTMODE(7)); // no link file for this mode
    EXPECT_FALSE(file.WriteYLKFile(&process, {}));
    EXPECT_EQ(file.LinkFileError(), "");
    process.SetCutMode(TAVProcess::CUTMODE_ROUGH);
    process.DeleteBoxRegion(0); // nothing left to describe, and the reason is kept
    EXPECT_FALSE(file.WriteYLKFile(&process, {}));
    EXPECT_EQ(file.LinkFileError(), "TAVProcess: region index out of range");
    EXPECT_FALSE(file.WriteYLKFile(nullptr, {}));

    TAVFile noModel;
    noModel.SetTargetWorkSpaceName(workSpace, false);
    EXPECT_FALSE(noModel.SetCalcModel(&process));
}

TEST_F(LinkFileJob, ReopeningTheModelFileKeepsItUntilTheJobEnds)
{
    // The replaced model owns the same file; the file must outlive it.
    ASSERT_EQ(file.OpenTavMdlFile(workSpace + "/block.mdl", false), 0);
    EXPECT_TRUE(fs::exists(workSpace + "/block.mdl"));
    EXPECT_NE(file.GetWorkModel(), nullptr);
    {
        TAVFile other;
        other.SetTargetWorkSpaceName(dir.file("other"), false);
        // A model file outside the job's work space is the user's and stays.
        ASSERT_EQ(other.OpenTavMdlFile(workSpace + "/block.mdl", true), 0);
    }
    EXPECT_TRUE(fs::exists(workSpace + "/block.mdl"));
}

} // namespace
