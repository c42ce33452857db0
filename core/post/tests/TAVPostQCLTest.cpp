// QCL-1 output: the head line, spindle steps, 3-axis and rotary-axis files, speeds by CL code
// and the failure paths.
#include "core/post/TAVPostQCL.h"

#include "core/TAVLocale.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace {

// Builds small CL paths, posts them into a temporary folder and compares the bytes read back with
// the exact command text. A test describes its path with `elm` or `simplePath`, overrides a few
// `Machine` or `Options` fields, calls `post` and then reads `output` or `firstLine`. Those two
// read the file anew on each call, so they show the result of the latest `post`. At the default
// resolution of 0.01 mm per step, 1 mm appears as 100 in the expected text.
constexpr double kPi = 3.141592653589793;

// With these defaults a test sets just the fields it is about; the 2000 and the 15 come back in
// the head line as `Z0,0,2000` and `V15.0`.
struct Machine {
    bool endFlag = false;
    float zRetract = 2000.0f;
    float yCenter = 0.0f;
    float speed = 15.0f;
    bool spindleRange = false;
    int spindleMin = 0;
    int spindleMax = 0;
    bool startFlag = false;
};
struct Options {
    int toolSlot = 0;
    bool returnTool = false;
    TPMVec3D offset{0, 0, 0};
    bool rotaryUnit = false;
};

class TAVPostQCLTest : public ::testing::Test {
protected:
    TAVPostQCLTest()
    {
        // The random number keeps test runs side by side from sharing a folder. Only the folder is
        // made here, so `file_` does not exist until a post or a test creates it.
        std::random_device rd;
        dir_ = std::filesystem::temp_directory_path() / ("carvona-post-test-" + std::to_string(rd()));
        std::filesystem::create_directories(dir_);
        file_ = (dir_ / "out.qcl").string();
    }
    ~TAVPostQCLTest() override
    {
        // The overload with an error code does not report a failed removal by throwing; an
        // exception leaving a destructor would end the whole test program.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // `feed` is in mm per minute (600 comes out as 10.0 mm/s) and `dwell` in seconds (0.5 comes
    // out as `!DW500`). The paths below start each element at the point where the previous one
    // ended.
    static TPMCLPathElm elm(int code, float feed, std::initializer_list<TPMVec3D> points, double dwell = 0.0)
    {
        TPMCLPathElm e;
        e.SetElmMode(code);
        e.SetFeed(0, feed);
        e.SetDwellTime(dwell);
        for (const TPMVec3D& p : points)
            e.AddPoint(p);
        return e;
    }

    // `Options` comes by value because `Execute` takes its arguments by non-const reference and
    // needs variables it can bind to.
    bool post(const TPMCLPath& path, const Machine& m = {}, Options r = {}, double resolution = 0.01)
    {
        TAVPostQCL q(&path, file_.c_str(), resolution);
        // `SetMachineParameter` takes the start flag as `bool&`, which cannot bind to a field of
        // the const `m`.
        bool start = m.startFlag;
        q.SetMachineParameter(m.endFlag, m.zRetract, m.yCenter, m.speed, m.spindleRange, m.spindleMin, m.spindleMax,
                              start);
        return q.Execute(r.toolSlot, r.returnTool, r.offset, r.rotaryUnit);
    }

    std::string output() const
    {
        // Binary mode keeps the CRLF pairs; a text-mode read on Windows would turn them into
        // single line feeds and the comparisons would fail.
        std::ifstream in(file_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string firstLine() const
    {
        const std::string all = output();
        // Without a line end, `find` returns npos and the whole text counts as the first line.
        return all.substr(0, all.find("\r\n"));
    }

    static TPMCLPath simplePath(int spindle = 8000)
    {
        TPMCLPath path;
        path.SetSpindle(spindle);
        path.AddElm(elm(550, 600, {{0, 0, 1}, {1, 0, 1}}));
        return path;
    }

    std::filesystem::path dir_;
    std::string file_;
};

} // namespace

TEST_F(TAVPostQCLTest, HeadLineOfAPlainThreeAxisMachine)
{
    ASSERT_TRUE(post(simplePath()));
    EXPECT_EQ(firstLine(), ";;^IN;!MC0;V15.0;^PR;Z0,0,2000;^PA;!RC8000;!MC1;");
}

TEST_F(TAVPostQCLTest, HeadLinesByMachine)
{
    struct Case {
        const char* name;
        Machine machine;
        Options run;
        int cuttingType;
        double indexAngle;
        const char* line;
    };
    Machine start;
    start.startFlag = true;
    Machine rotary;
    rotary.yCenter = 15250.0f;
    Options slot;
    slot.toolSlot = 3;
    Options unit;
    unit.rotaryUnit = true;
    // The start flag replaces the relative retract. The index angle 45.5 is written with two
    // decimals, while the rotary-axis path starts at `!ZEA0.0` although its index angle is 30, and
    // needs no `rotaryUnit` to get the rotary commands.
    const Case cases[] = {
        {"start flag", start, {}, 0, 0.0, ";;^IN;!MC0;V15.0;^PA;!ZM0;!RC8000;!MC1;"},
        {"tool slot", {}, slot, 0, 0.0, ";;^IN;!MC0;V15.0;^PR;Z0,0,2000;^PA;J3;!RC8000;!MC1;"},
        {"rotary unit at an index angle", rotary, unit, 0, 45.5,
         ";;^IN;!MC0;V15.0;^PA;!ZM0;!ZEY15250;!ZEA45.50;!RC8000;!MC1;!ZEY0;"},
        {"rotary-axis path", rotary, {}, 2, 30.0, ";;^IN;!MC0;V15.0;^PA;!ZM0;!ZEY15250;!ZEA0.0;!RC8000;!MC1;!ZEY0;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPMCLPath path = simplePath();
        path.SetTAVCuttingType(c.cuttingType);
        path.SetTAVIndexCuttingAngle(c.indexAngle);
        ASSERT_TRUE(post(path, c.machine, c.run));
        EXPECT_EQ(firstLine(), c.line);
    }
}

TEST_F(TAVPostQCLTest, SpindleRangeMapsSpeedToSteps)
{
    struct Case {
        int min, max, spindle;
        const char* command;
    };
    // 5000 lies halfway in 3000..7000: 15 * 2000 / 4000 = 7.5, expected as step 8. Speeds outside
    // the range take the nearest end, and a range of zero width gives step 15.
    const Case cases[] = {
        {3000, 7000, 3000, "!RC0;"},  {3000, 7000, 7000, "!RC15;"}, {3000, 7000, 5000, "!RC8;"},
        {3000, 7000, 9000, "!RC15;"}, {3000, 3000, 1234, "!RC15;"}, {3000, 7000, 100, "!RC0;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spindle);
        Machine m;
        m.spindleRange = true;
        m.spindleMin = c.min;
        m.spindleMax = c.max;
        ASSERT_TRUE(post(simplePath(c.spindle), m));
        // The neighbouring commands are part of the search text, so the step must also stand in
        // its place between `^PA;` and `!MC1;`.
        EXPECT_NE(firstLine().find(std::string("^PA;") + c.command + "!MC1;"), std::string::npos) << firstLine();
    }
}

TEST_F(TAVPostQCLTest, ThreeAxisFile)
{
    // Approach, two cuts at one feed (the first with a half-second dwell), rapid moves at both
    // ends; a 0.5 mm corner radius lowers every Z and an offset of 1 mm moves X.
    TPMCLPath path;
    path.SetSpindle(8000);
    path.SetToolConerR(0.5);
    path.AddElm(elm(400, 0, {{0, 0, 10}, {11.34, 5, 10.5}}));
    path.AddElm(elm(410, 300, {{11.34, 5, 10.5}, {11.34, 5, 2.5}}));
    path.AddElm(elm(550, 600, {{11.34, 5, 2.5}, {21.34, 5, 2.5}}, 0.5));
    path.AddElm(elm(550, 600, {{21.34, 5, 2.5}, {21.34, 15, 2.5}}));
    path.AddElm(elm(451, 0, {{21.34, 15, 2.5}, {21.34, 15, 20}}));
    Options run;
    run.toolSlot = 3;
    run.returnTool = true;
    run.offset = TPMVec3D(1, 0, 0);
    ASSERT_TRUE(post(path, {}, run));
    // x = (21.34 + 1) / 0.01 = 2234 and z = (2.5 - 0.5) / 0.01 = 200. The approach reaches its x
    // and y at the retract height 2000 first, then goes down to (10.5 - 0.5) / 0.01 = 1000. The
    // second cut keeps the speed of the first, so no `V` is written for it.
    EXPECT_EQ(output(), ";;^IN;!MC0;V15.0;^PR;Z0,0,2000;^PA;J3;!RC8000;!MC1;\r\n"
                        "Z1234,500,2000;\r\n"
                        "Z1234,500,1000;\r\n"
                        "V5.0;Z1234,500,200;\r\n"
                        "V10.0;Z2234,500,200;\r\n"
                        "!DW500;\r\n"
                        "Z2234,1500,200;\r\n"
                        "!DW;\r\n"
                        "V15.0;^PR;Z0,0,2000;!MC0;J0;^IN;");

    Machine end;
    // This run uses default `Options`, so the tool return `J0;` is gone from the trailer as well.
    end.endFlag = true;
    ASSERT_TRUE(post(path, end));
    const std::string text = output();
    EXPECT_TRUE(text.ends_with("\r\nV15.0;^PA;!ZM0;!MC0;^IN;")) << text;
}

TEST_F(TAVPostQCLTest, RotaryAxisFile)
{
    // Points are (x, height above the axis, angle in radians). The first two elements are the
    // approach from the from point and are left out, as is the return at the end.
    TPMCLPath path;
    path.SetSpindle(8000);
    path.SetTAVCuttingType(2);
    path.AddElm(elm(400, 0, {{0, 50, 0}, {0, 30, 0}}));
    path.AddElm(elm(401, 0, {{0, 30, 0}, {0, 20, 0}}));
    path.AddElm(elm(410, 300, {{0, 20, 0}, {0, 10, 0}}));
    // The end height of 0.01 mm is one step at this resolution, yet the expected line has `Z0`.
    path.AddElm(elm(552, 600, {{0, 10, 0}, {5, 0.01, kPi / 2}}));
    path.AddElm(elm(550, 600, {{5, 0.01, kPi / 2}, {10, 10, kPi}}));
    path.AddElm(elm(451, 0, {{10, 10, kPi}, {10, 30, kPi}}));
    path.AddElm(elm(450, 0, {{10, 30, kPi}, {0, 50, 0}}));
    Machine m;
    m.yCenter = 15250.0f;
    Options run;
    // The 99s must leave no trace: only x is shifted, from 0 to 1 mm, which gives `X100`.
    run.offset = TPMVec3D(1, 99, 99);
    ASSERT_TRUE(post(path, m, run));
    EXPECT_EQ(output(), ";;^IN;!MC0;V15.0;^PA;!ZM0;!ZEY15250;!ZEA0.0;!RC8000;!MC1;!ZEY0;\r\n"
                        "!ZEX100;\r\n"
                        "!ZEX100Z2000A0.00;\r\n"
                        "!VZ5.0;!ZEX100Z1000A0.00;\r\n"
                        "!VZ10.0;!ZEX600Z0A90.00;\r\n"
                        "!ZEX1100Z1000A180.00;\r\n"
                        "!VZ15.0;!ZEZ2000;!MC0;^IN;");

    // For rotary-axis output the flag shows in the trailer, where the machine-zero move takes the
    // place of `!ZEZ2000;`.
    m.startFlag = true;
    ASSERT_TRUE(post(path, m, run));
    const std::string text = output();
    EXPECT_TRUE(text.ends_with("\r\n!VZ15.0;^PA;!ZM0;!MC0;^IN;")) << text;
}

TEST_F(TAVPostQCLTest, SpeedOfAnElementByItsCode)
{
    // Feed 600 mm/min is 10 mm/s; the machine speed is 15 mm/s. A cut at 1200 mm/min (20 mm/s)
    // stands before the element under test, so its speed is always written.
    struct Case {
        int code;
        const char* threeAxis;
        const char* rotary;
    };
    // 501 is the row where the two outputs differ: the element's own feed in 3-axis output, the
    // machine speed in rotary-axis output.
    const Case cases[] = {
        {550, "V10.0;", "!VZ10.0;"}, {501, "V10.0;", "!VZ15.0;"}, {552, "V10.0;", "!VZ10.0;"},
        {410, "V10.0;", "!VZ10.0;"}, {460, "V15.0;", "!VZ15.0;"}, {500, "V15.0;", "!VZ15.0;"},
        {999, "V15.0;", "!VZ15.0;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        for (const int type : {0, 2}) {
            TPMCLPath path;
            path.SetSpindle(8000);
            path.SetTAVCuttingType(type);
            path.AddElm(elm(550, 1200, {{0, 10, 0}, {1, 10, 0}}));
            path.AddElm(elm(c.code, 600, {{1, 10, 0}, {2, 10, 0}}));
            path.AddElm(elm(550, 1200, {{2, 10, 0}, {3, 10, 0}}));
            path.AddElm(elm(550, 1200, {{3, 10, 0}, {4, 10, 0}}));
            ASSERT_TRUE(post(path));
            const std::string text = output();
            // The element under test is the one that ends at x = 2 mm, so `200` right after the
            // speed ties that speed to it; its neighbours end at 100, 300 and 400.
            const std::string expected =
                type == 0 ? std::string(c.threeAxis) + "Z200," : std::string(c.rotary) + "!ZEX200Z";
            EXPECT_NE(text.find(expected), std::string::npos) << text;
        }
    }
}

TEST_F(TAVPostQCLTest, FailuresWriteNothingAndRestoreTheLanguage)
{
    SetLanguageIdSource([] { return std::optional<std::int32_t>(1041); });
    SetLanguageLocale();
    const std::string language = GetCurrentLocaleName();
    // With "C" already in force, a post that switched to "C" and did not switch back would go
    // unnoticed in the comparisons below.
    ASSERT_NE(language, "C");

    TPMCLPath invalid = simplePath();
    invalid.SetTAVCuttingType(-1);
    EXPECT_FALSE(post(invalid));
    EXPECT_FALSE(std::filesystem::exists(file_));
    EXPECT_EQ(GetCurrentLocaleName(), language);

    // The output name is taken by a folder: the rename fails and no partial file is left.
    std::filesystem::create_directories(file_ + "/x");
    EXPECT_FALSE(post(simplePath()));
    // The one entry is the blocking folder itself; a leftover temporary file would make it two.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), std::filesystem::directory_iterator()), 1);
    EXPECT_EQ(GetCurrentLocaleName(), language);

    // Here the parent folder is missing, so the output cannot even be created.
    const std::string missingFolder = (dir_ / "none" / "out.qcl").string();
    TPMCLPath path = simplePath();
    TAVPostQCL q(&path, missingFolder.c_str(), 0.01);
    int slot = 0;
    bool back = false;
    TPMVec3D offset(0, 0, 0);
    bool rotaryUnit = false;
    EXPECT_FALSE(q.Execute(slot, back, offset, rotaryUnit));

    // A path never given a spindle speed (-1) is refused with the reason; 0 is the lowest speed.
    std::filesystem::remove_all(file_);
    TPMCLPath noSpeed = simplePath(-1);
    TAVPostQCL refused(&noSpeed, file_.c_str(), 0.01);
    EXPECT_FALSE(refused.Execute(slot, back, offset, rotaryUnit));
    EXPECT_EQ(refused.GetLastError(), "the path has no spindle speed");
    EXPECT_FALSE(std::filesystem::exists(file_));

    // An empty path still gets a complete head and trailer.
    TPMCLPath empty;
    // Needed because an untouched path carries -1 and would be refused like the one above.
    empty.SetSpindle(0);
    EXPECT_TRUE(post(empty));
    EXPECT_EQ(output(), ";;^IN;!MC0;V15.0;^PR;Z0,0,2000;^PA;!RC0;!MC1;\r\nV15.0;^PR;Z0,0,2000;!MC0;^IN;");
    EXPECT_EQ(GetCurrentLocaleName(), language);
    // Removes the source installed at the start, so that it does not carry over into later tests
    // of the same process.
    SetLanguageIdSource(nullptr);
}
