// The automatic corrections against a machine model with a jig: the nominal magazine and rotary
// runs with what they write, the touch scan's arithmetic, and the faults that must stop a run.
#include "machine/CedarControlAPI.h"
#include "machine/CorrectionRun.h"

#include "CorrectionFixture.h"
#include "FakeUsbBus.h"
#include "MachineModel.h"
#include "SimulatorProcess.h"

#include "platform/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using machine::test::FakeUsbBus;
using Words = std::vector<std::int32_t>;

// Runs the corrections through the real controller and port classes on a fake bus, whose machine
// model touches a jig made of boxes. Each test seeds registers and a parameter file, starts a run
// and then checks the result code, the registers, the log and the transcript of transfers. The
// fixture's reset() restores the nominal state, so table cases change just what they are about.
// The scan tests further down reuse that fixture but drive a CorrectionRun directly with scripted
// contacts. This address must agree with the path FixedPort returns, or the bus refuses to open.
const platform::UsbPrinterAddress kAddress{"Velmor", "Cedar", "COR1", -1};

// Skips the lookup of an installed printer: whatever the port is called, it resolves to the fake
// machine's path.
class FixedPort final : public machine::CUSBRemoteControlPort {
public:
    using CUSBRemoteControlPort::CUSBRemoteControlPort;
    bool ResolveDevicePath(const std::string& /*name*/, std::string& path) override
    {
        path = "usb://Velmor/Cedar?serial=COR1";
        return true;
    }
};

using machine::test::parameterText;

class CorrectionRunTest : public testing::Test {
public:
    void SetUp() override
    {
        machine::test::isolateNamedObjects();
        port.SetName("Cedar corrections " + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        (void)controller.SwapPort(&port);
        ASSERT_TRUE(port.Open());
        ASSERT_NE(controller.ReadProtocolVersion(), 0xFFFF);
        // Comes last so that the transfers of opening the port and reading the version are cleared
        // from the transcript.
        reset();
    }

    /// Each case of a table starts from the same machine and an empty transcript.
    void reset()
    {
        // Each case of a table starts from the same machine.
        setJig(1000);
        model.scenario().coverOpen = false;
        model.scenario().requestFailed = false;
        model.scenario().fatalAfterReads = -1;
        model.scenario().machineState = 2;
        model.setRegister(0x3FD8, {1});
        // Nominal sensor height, inside the accepted range whose ends, 16600 and 26600,
        // MagazineFaults tries.
        model.setRegisterWords(0x3FE1, {0, 0, 21600});
        model.setRegisterWords(0x3A01, {70800});
        model.setRegisterWords(0x3FE9, {50000});
        model.setRegisterWords(0x0284, {0, 0, 0, 0, 0, 0});
        model.setRegisterWords(0x0252, {0, 0, 0, 0, 0, 0});
        // State 1 counts as corrected; with 2 here a rotary run ends with 18.
        model.setRegisterWords(0x3FE6, {1});
        // Six different values, so a test can tell which axes a run replaced and which it carried
        // over.
        model.setRegisterWords(0x3202, {1, 2, 3, 4, 5, 6});
        writeParameters(parameterText());
        bus.transcript.clear();
    }

    /// The jig; the second axis point stands `gap` higher than the first, the back face's first
    /// half `backRise` higher than its second.
    void setJig(int gap, int backRise = 0)
    {
        // Each box is given by its low and high corner. The axis bar and the back face are split
        // in two so that one half can be raised: a gap of 1000 puts the second bar top at 91000
        // against 90000.
        model.setJig({
            {{164000, 337000, 0}, {178000, 351000, 100000}},           // pin M1
            {{320000, 337000, 0}, {334000, 351000, 100000}},           // pin M2
            {{300000, 100000, 0}, {340000, 200000, 60000}},            // rotary tilt face
            {{40000, 230000, 0}, {150000, 250000, 90000}},             // axis bar, first point
            {{150000, 230000, 0}, {260000, 250000, 90000 + gap}},      // axis bar, second point
            {{55000, 380000, 0}, {70000, 420000, 74550}},              // vice
            {{370000, 100000, 0}, {390000, 150000, 60000 + backRise}}, // back face
            {{370000, 150000, 0}, {390000, 200000, 60000}},
        });
    }

    void writeParameters(const std::string& text) { std::ofstream(parameters) << text; }

    std::vector<std::string> logLines() const
    {
        std::vector<std::string> lines;
        // Reads the file afresh on each call, so it shows what has been logged up to now.
        std::ifstream in(logFile);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line.size() > 20 ? line.substr(20) : line); // without the time stamp
        return lines;
    }

    bool logged(const std::string& text) const
    {
        // Compares whole lines without the time stamp, so the expected text must match to the last
        // character.
        const auto lines = logLines();
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }

    /// Whether a request without data (a command or a read) went to `reg`.
    bool requested(std::uint16_t reg) const
    {
        // The pattern relies on the text FakeUsbBus writes for a transfer: the kind at the start
        // of the line and the register as four lower-case hex digits.
        char value[16];
        std::snprintf(value, sizeof(value), "value=%04x", reg);
        const auto lines = bus.transcript.lines();
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.rfind("control-out", 0) == 0 && line.find(value) != std::string::npos;
        });
    }

    /// Index of the first data write to `reg` in the transcript, -1 when none.
    long firstWrite(std::uint16_t reg) const
    {
        // Transfers of four bytes are passed over because they carry no register data. The space
        // after the 4 in the pattern keeps lengths such as 40 from being taken for 4.
        char value[16];
        std::snprintf(value, sizeof(value), "value=%04x", reg);
        const auto lines = bus.transcript.lines();
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].rfind("control-out", 0) == 0 && lines[i].find(value) != std::string::npos &&
                lines[i].find("bytes=4 ") == std::string::npos)
                return static_cast<long>(i);
        return -1;
    }

    std::int32_t magazine(bool clearFirst = false, CorrectionAbortQuery abort = nullptr, std::int32_t user = 0)
    {
        // Uses the current values of the two path members, so a fault case can redirect a run by
        // assigning them first.
        return cedar.ExecuteMagazineCorrection(parameters.c_str(), logFile.c_str(), 1, abort, user, clearFirst);
    }

    std::int32_t rotary(bool setOriginY = false, bool resetOriginA = false)
    {
        return cedar.ExecuteRotaryAxisCorrection(parameters.c_str(), logFile.c_str(), 2, nullptr, 0, setOriginY,
                                                 resetOriginA, false);
    }

    // Declaration order matters from here on: the paths are built from the folder, the bus refers
    // to the model, the port and the controller to the bus and clock, and cedar to the controller.
    // Destruction runs the other way round.
    platform::test::TempFolder folder;
    std::string parameters = (folder.path() / "correction.ini").string();
    std::string logFile = (folder.path() / "correction.log").string();
    machinesim::MachineModel model;
    FakeUsbBus bus{model, kAddress};
    platform::ManualClock clock;
    FixedPort port{bus, clock};
    machine::CTrelkRemoteController controller{"Velmor Cedar", bus, clock};
    machine::CedarControlAPI cedar{controller, clock};
};

/// A fault put into the machine, the result it must give and a line the log must hold.
struct FaultCase {
    const char* name;
    // Called after reset(), just before the run.
    std::function<void(CorrectionRunTest&)> arrange;
    std::int32_t result;
    // Null when the case has no log line to check.
    const char* line;
};

TEST_F(CorrectionRunTest, NominalMagazineRunWritesTheStockers)
{
    ASSERT_EQ(magazine(), 0) << logLines().back();
    for (int i = 1; i <= 6; ++i) {
        SCOPED_TRACE(i);
        // X and Y stay 0 and Z is 28400 for each of the six stockers.
        EXPECT_EQ(model.registerWords(static_cast<std::uint16_t>(0x3640 + i)), (Words{0, 0, 102000 - 73600}));
    }
    // The same 28400 by another sum: 70800 is the length seeded in register 0x3A01, and 70800 +
    // 2800 = 73600.
    EXPECT_EQ(model.registerWords(0x3640), (Words{0, 0, 102000 - 70800 - 2800}));
    EXPECT_EQ(model.registerWords(0x3FE6), (Words{1})) << "flagged corrected";
    const auto lines = bus.transcript.lines();
    // Searches from the end for the last transfer that carried data. Register 0x0276 has to be
    // that one, so nothing may be written after it.
    const auto last = std::find_if(lines.rbegin(), lines.rend(), [](const std::string& line) {
        return line.rfind("control-out", 0) == 0 && line.find("bytes=4 ") == std::string::npos;
    });
    ASSERT_NE(last, lines.rend());
    EXPECT_NE(last->find("value=0276"), std::string::npos);
    EXPECT_EQ(model.registerBytes(0x0276), (std::vector<std::uint8_t>{0xFF}));
    EXPECT_EQ(logLines().back(), "ExecuteMagazineCorrection(): Finished. (0:CORRECTION_RESULT_SUCCESS)");
    // X is the pin's low face, 164000. Z is the section's -45000 plus the base of 135000, which
    // gives 90000.
    EXPECT_TRUE(logged("<RESULT> M1_X1: 164000 344000 90000"));
}

TEST_F(CorrectionRunTest, MagazineFaults)
{
    // Limits are tested from both sides where it matters: 16599 fails while 16600 passes. The pin
    // width is the Y size of the box, so 350799 - 337000 = 13799 fails for M1, while M2 passes
    // with 13000.
    const FaultCase cases[] = {
        {"sensor too low",
         [](auto& t) {
             t.model.setRegisterWords(0x3FE1, {0, 0, 16599});
         },
         7, "TOOL-SENSOR-Z-POSITION-OUT-OF-RANGE. (z=16599)"},
        {"sensor lowest",
         [](auto& t) {
             t.model.setRegisterWords(0x3FE1, {0, 0, 16600});
         },
         0, nullptr},
        {"sensor highest",
         [](auto& t) {
             t.model.setRegisterWords(0x3FE1, {0, 0, 26600});
         },
         0, nullptr},
        {"pin too long", [](auto& t) { t.model.setRegisterWords(0x3A01, {72801}); }, 11, "selectToolLength = 72801"},
        {"cover open", [](auto& t) { t.model.scenario().coverOpen = true; }, 4, nullptr},
        {"machine cancel", [](auto& t) { t.model.setRegister(0x3FD8, {0}); }, 19, nullptr},
        {"no parameter file", [](auto& t) { t.parameters = (t.folder.path() / "none.ini").string(); }, 9, nullptr},
        {"pin width 13799",
         [](auto& t) {
             t.model.setJig(
                 {{{164000, 337000, 0}, {178000, 350799, 100000}}, {{320000, 337000, 0}, {334000, 351000, 100000}}});
         },
         17, nullptr},
        {"M2 width is not checked",
         [](auto& t) {
             t.model.setJig(
                 {{{164000, 337000, 0}, {178000, 351000, 100000}}, {{320000, 337000, 0}, {334000, 350000, 100000}}});
         },
         0, nullptr},
        {"request failed", [](auto& t) { t.model.scenario().requestFailed = true; }, 6, nullptr},
        {"fatal stop during the run",
         [](auto& t) {
             t.model.scenario().fatalAfterReads = 60;
             // Two words with the low byte first, which the log shows as 0x0012 0x0034.
             t.model.setRegister(0x02C8, {0x12, 0x00, 0x34, 0x00});
         },
         2, "ExecuteMagazineCorrection(): Fatal error detected. (0x0012 0x0034)"},
        {"log folder missing", [](auto& t) { t.logFile = (t.folder.path() / "no" / "x.log").string(); }, 0, nullptr},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        // Starts each case without a log, so a matching line can only come from this case's run.
        std::filesystem::remove(logFile);
        c.arrange(*this);
        EXPECT_EQ(magazine(), c.result);
        if (c.line != nullptr) {
            EXPECT_TRUE(logged(c.line));
        }
        // The measured length has to be followed directly by the error line, so the two are
        // checked as neighbours.
        if (c.result == 11) {
            const auto lines = logLines();
            const auto length = std::find(lines.begin(), lines.end(), c.line);
            ASSERT_NE(length, lines.end());
            EXPECT_NE((length + 1)->find("ERROR (CORRECTION_RESULT_DETECTION_PIN_UNDETECTED)"), std::string::npos);
        }
        // Two cases redirect these paths. They must be back before the next reset(), which writes
        // the nominal parameters to whatever file the member names.
        parameters = (folder.path() / "correction.ini").string();
        logFile = (folder.path() / "correction.log").string();
    }
}

TEST_F(CorrectionRunTest, NullParameterFileNamesTheFirstSection)
{
    // Without a file name the run still opens its log and reports the first section it needed.
    EXPECT_EQ(cedar.ExecuteMagazineCorrection(nullptr, logFile.c_str(), 1, nullptr, 0, false), 9);
    EXPECT_TRUE(logged("TrelkRVWCorrectionControl L137: ERROR (CORRECTION_RESULT_INIFILE_LOAD_ERROR): LABEL = "
                       "M1_X1_DECENTERING"));
}

TEST_F(CorrectionRunTest, PinsAtOneXWriteNoStocker)
{
    // Only M1 stands in the jig and the M2 sections are moved to its X of 171000, so both pins are
    // measured on the same box and their X distance is 0.
    model.setJig({{{164000, 337000, 0}, {178000, 351000, 100000}}});
    writeParameters(parameterText(171000));
    EXPECT_EQ(magazine(), 7);
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(firstWrite(static_cast<std::uint16_t>(0x3640 + i)), -1) << i;
    EXPECT_EQ(model.registerWords(0x3646), (Words{0, 0, 0})) << "stocker 6 holds only the head-side offset";
}

// How many abort queries are still answered with 0. With 3, the first three calls return 0 and the
// fourth returns 1.
std::int32_t g_abortAfter = 0;
std::int32_t countdownAbort(std::int32_t)
{
    return --g_abortAfter < 0 ? 1 : 0;
}

TEST_F(CorrectionRunTest, AbortStopsTheMotionOrTurnsSuccessIntoCancel)
{
    g_abortAfter = 3;
    EXPECT_EQ(magazine(false, countdownAbort), 5);
    EXPECT_TRUE(requested(0x0273)) << "the motion was stopped";

    // Answered only at the finish: the abort query is asked once per idle poll and once at the end.
    reset();
    std::int32_t polls = 0;
    // The query is a plain function pointer, so the lambda cannot capture; it reaches the local
    // count through this static pointer instead.
    static std::int32_t* counter = nullptr;
    counter = &polls;
    ASSERT_EQ(magazine(false, [](std::int32_t) { return ++*counter, 0; }), 0);
    // With N polls in a full run, N - 1 answers of 0 leave the 1 for the last poll. This needs the
    // second run to poll as often as the first, hence the reset() before it.
    g_abortAfter = polls - 1;
    reset();
    EXPECT_EQ(magazine(false, countdownAbort), 5);
    EXPECT_FALSE(requested(0x0273)) << "nothing was moving";
}

TEST_F(CorrectionRunTest, RotaryRunWritesItsResultsInOrder)
{
    model.setRegisterWords(0x3FE6, {2});
    EXPECT_EQ(rotary(), 18) << "the magazine is not corrected";
    EXPECT_TRUE(logged("ExecuteRotaryAxisCorrection(): Finished. (18:CORRECTION_RESULT_UNCORRECTION_MAGAZINE)"));

    reset();
    ASSERT_EQ(rotary(), 0) << logLines().back();
    // X is the position of the P1 sections and Y the middle of the bar's sides, (230000 + 250000)
    // / 2. Z belongs to the bar top at 90000.
    const Words u = {60000, 240000, 82000};
    // The second point is 1000 higher, as the jig's gap sets it.
    EXPECT_EQ(model.registerWords(0x3FF8), (Words{60000, 240000, 82000, 240000, 240000, 83000}));
    // Only X and Z are replaced because setOriginY is false; 2, 4, 5 and 6 are the values seeded
    // in 0x3202.
    EXPECT_EQ(model.registerWords(0x3106), (Words{u[0], 2, u[2], 4, 5, 6})) << "origin";
    EXPECT_EQ(model.registerWords(0x3202), (Words{u[0], 2, u[2], 4, 5, 6})) << "external offset";
    EXPECT_TRUE(logged("POSITION_/_ORIGIN : 60000 2 82000 4 5 6"));
    EXPECT_TRUE(logged("A-AXIS-ORIGINAL-USER-ORIGIN : 60000 240000 82000 0 0 0"));
    // Starting at -1 also catches a missing write: firstWrite() then returns -1, which is not
    // greater.
    long previous = -1;
    for (const std::uint16_t reg : {0x3FF9, 0x3FE8, 0x3FD6, 0x3107, 0x3335, 0x3FF3, 0x0285}) {
        const long at = firstWrite(reg);
        EXPECT_GT(at, previous) << std::hex << reg;
        previous = at;
    }
}

TEST_F(CorrectionRunTest, RotaryFaults)
{
    // The tilt and gap limits are inclusive. The back face is touched at Y 120000 and 180000, so a
    // rise of 629 over 60000 is atan(629 / 60000) = 0.6006 degrees and 630 is 0.6016, matching 600
    // and 601 in thousandths of a degree. A gap of -1001 lowers P2 from 82000 to 80999.
    const FaultCase cases[] = {
        {"front tilt 8000",
         [](auto& t) {
             t.model.setRegisterWords(0x0284, {0, 0, 0, 8000, 0, 0});
         },
         0, nullptr},
        {"front tilt 8001",
         [](auto& t) {
             t.model.setRegisterWords(0x0284, {0, 0, 0, 8001, 0, 0});
         },
         7, "A-AXIS-LIMIT-OFFSET: OUT OF RANGE. (offset=8001, limit=+-8000)"},
        {"points 1000 apart", [](auto& t) { t.setJig(-1000); }, 0, nullptr},
        {"points 1001 apart", [](auto& t) { t.setJig(-1001); }, 7,
         "A-AXIS-P1/P2-(Z)-POINTS-GAP-ERROR. (gap=1001, P1.z=82000, P2.z=80999)"},
        {"back tilt 600", [](auto& t) { t.setJig(1000, 629); }, 0, nullptr},
        {"back tilt 601", [](auto& t) { t.setJig(1000, 630); }, 7,
         "A-AXIS-BACK-SIDE-OFFSET-(BASE): OUT OF RANGE. (offset=601, limit=+-600)"},
        {"tool too short", [](auto& t) { t.model.setRegisterWords(0x3FE9, {47999}); }, 11, "currentToolLength = 47999"},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        std::filesystem::remove(logFile);
        c.arrange(*this);
        EXPECT_EQ(rotary(), c.result);
        if (c.line != nullptr) {
            EXPECT_TRUE(logged(c.line));
        }
    }
}

TEST_F(CorrectionRunTest, TotalGoesOnWhenTheMagazineStateIsNotZero)
{
    // The state that ends a rotary run on its own with 18 does not stop the total correction.
    model.setRegisterWords(0x3FE6, {2});
    EXPECT_EQ(
        cedar.ExecuteTotalCorrection(parameters.c_str(), logFile.c_str(), 3, nullptr, 0, false, false, false, false), 0)
        << logLines().back();
    EXPECT_EQ(model.registerWords(0x3FEE), (Words{1}));
}

} // namespace

namespace {

/// Touch scans and step lists on their own, with contacts scripted into the machine.
class TouchScanTest : public CorrectionRunTest {
public:
    // Has no abort query and loads no parameter file by itself, so the plain scans use the default
    // diameter and repeat count.
    machine::CorrectionRun run{controller, clock, nullptr, 0};

    machine::Vector6 scan(const std::vector<std::vector<std::int32_t>>& contacts, machine::Vector6 start,
                          const machine::Vector6& target, std::int32_t expected = 0)
    {
        // Sets the machine's present position, from which the scan takes its start; the direction
        // follows from start and target.
        model.setRegisterWords(0x0252, Words(start.begin(), start.end()));
        model.scriptContacts(contacts);
        machine::Vector6 result{};
        EXPECT_EQ(run.touchScan(target, result), expected);
        return result;
    }
};

TEST_F(TouchScanTest, NearestTouchAndTheRadius)
{
    // Of three touches the one nearest the start counts, then the radius of 2000 is applied in the
    // direction of travel. Along -X that is 5003 - 2000 = 3003, along +X 4990 + 2000 = 6990. A
    // first contact equal to the start is returned unchanged, without a radius and without using
    // the second contact.
    const struct {
        const char* name;
        std::vector<std::vector<std::int32_t>> contacts;
        machine::Vector6 start, target, result;
    } cases[] = {
        {"along -X the largest touch, less the radius",
         {{5000, 0, 0}, {5003, 0, 0}, {4998, 0, 0}},
         {20000, 0, 0},
         {0, 0, 0},
         {3003, 0, 0}},
        {"along +X the smallest, plus the radius",
         {{5000, 0, 0}, {4990, 0, 0}, {5010, 0, 0}},
         {0, 0, 0},
         {20000, 0, 0},
         {6990, 0, 0}},
        {"along Y only Y is corrected",
         {{7, 5000, 9}, {7, 5000, 9}, {7, 5000, 9}},
         {7, 0, 9},
         {7, 9000, 9},
         {7, 7000, 9}},
        {"along Z nothing is corrected", {{1, 2, 500}, {1, 2, 500}, {1, 2, 500}}, {1, 2, 9000}, {1, 2, 0}, {1, 2, 500}},
        {"contact at the start ends at once",
         {{100, 200, 300}, {1, 1, 1}},
         {100, 200, 300},
         {0, 200, 300},
         {100, 200, 300}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(scan(c.contacts, c.start, c.target), c.result);
    }
}

TEST_F(TouchScanTest, ScanStatusAfterAGoodRead)
{
    model.scenario().scanStatus = -4;
    // The status of -4 does not spoil a scan whose position was read: the result is 0 and X is
    // 5000 - 2000. The other axes of the expected vector are zero.
    EXPECT_EQ(scan({{5000, 0, 0}, {5000, 0, 0}, {5000, 0, 0}}, {20000, 0, 0}, {0, 0, 0}), (machine::Vector6{3000}));
    model.scenario().scanStatus = 0;
}

TEST_F(TouchScanTest, AbsoluteStepTargetsAboveTheBaseAndIsClamped)
{
    writeParameters(parameterText() +
                    "[Z_ONLY]\nMOVE_ABSOLUTE=Z10\n[HIGH]\nMOVE_ABSOLUTE=Z90000\n[UNKNOWN]\nWAIT=X5\n");
    ASSERT_EQ(run.parameters().load(parameters, "1.0"), 0);
    model.setRegisterWords(0x0252, {1000, 2000, 3000, 0, 0, 0});
    machine::Vector6 result{};
    ASSERT_EQ(run.runStepList("Z_ONLY", {5, 6, 7, 0, 0, 0}, result), 0);
    // X and Y are not named in the step and keep their present position; the base's 5 and 6 are
    // not added. Z is 10 + 7 + 135000 = 135017.
    EXPECT_EQ(model.position(), (Words{1000, 2000, 10 + 7 + 135000, 0, 0, 0}));
    ASSERT_EQ(run.runStepList("HIGH", {0, 0, 0, 0, 0, 0}, result), 0);
    // Unclamped, Z would be 90000 + 135000 = 225000; it stops at 200000.
    EXPECT_EQ(model.position()[2], 100000 - -100000) << "Z stops at upper less lower";
    ASSERT_EQ(run.runStepList("UNKNOWN", {0, 0, 0, 0, 0, 0}, result), 0);
    EXPECT_EQ(result, machine::Vector6{}) << "an unknown step only moves in place";
}

} // namespace
