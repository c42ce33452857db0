// Machine command (PRN) files read back into CL paths.
#include "math/TPMPRNReader.h"
#include "platform/ScratchFile.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "math/TPMCLPath.h"

namespace {

namespace fs = std::filesystem;

// A wrong point count ends this helper through ASSERT_EQ before the loop, so no index beyond the
// shorter list is read. The caller still goes on, because the assertion returns from the helper
// alone.
void expectPoints(const TPMCLPathElm& elm, const std::vector<TPMVec3D>& want)
{
    ASSERT_EQ(elm.GetSize(), static_cast<int>(want.size()));
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_TRUE(elm.GetPoint(static_cast<int>(i)).IsEqual(want[i], 1e-9)) << "point " << i;
}

TEST(TPMPRNReaderTest, HomeSpeedAndTwoMoves)
{
    // The first ^IN and the speed command each add the home position; the second ^IN ends it.
    struct Case {
        const char* name;
        const char* text;
    };
    // The four texts hold the same commands, so one expected path serves all of them: line ends
    // between commands must change nothing, and the trailing Z1,1,1 must add no sixth point.
    const Case cases[] = {
        {"one line", "^IN;V10;Z100,200,0;Z300,200,0;^IN;"},
        {"LF line ends", "^IN;\nV10;\nZ100,200,0;\nZ300,200,0;\n^IN;\n"},
        {"CRLF line ends", "^IN;\r\nV10;\r\nZ100,200,0;\r\nZ300,200,0;\r\n^IN;\r\n"},
        {"commands after the end are ignored", "^IN;V10;Z100,200,0;Z300,200,0;^IN;Z1,1,1;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPMCLPath path;
        TPMPRNReader::Parse(path, c.text);
        ASSERT_EQ(path.GetSize(), 1);
        const TPMCLPathElm& elm = path.GetElm(0);
        // Coordinates in the text are hundredths of a millimetre, so Z100,200,0 becomes (1, 2, 0).
        // Home is (0, 0, 105).
        expectPoints(elm, {{0, 0, 105}, {0, 0, 105}, {1, 2, 0}, {3, 2, 0}, {0, 0, 105}});
        float feed = 0;
        ASSERT_TRUE(elm.GetFeed(feed));
        // The speed is given per second and stored per minute: V10 gives 10 * 60 = 600.
        EXPECT_EQ(feed, 600.0f);
        EXPECT_EQ(elm.GetElmMode(), 550);
        EXPECT_EQ(elm.GetSegmentID(), 0);
        int unit = -1;
        path.GetMainFeed(feed, unit);
        EXPECT_EQ(feed, 600.0f);
    }
}

TEST(TPMPRNReaderTest, RelativeMovesAddToThePreviousPosition)
{
    TPMCLPath path;
    // There is no ^IN and no speed command here, so no home point appears. After ^PR the two moves
    // add up, 0 + 1 = 1 and 1 + 1 = 2, and after ^PA the same text means x = 1 again.
    TPMPRNReader::Parse(path, "^PR;Z100,0,0;Z100,0,0;^PA;Z100,0,0;");
    ASSERT_EQ(path.GetSize(), 1);
    expectPoints(path.GetElm(0), {{1, 0, 0}, {2, 0, 0}, {1, 0, 0}});
}

TEST(TPMPRNReaderTest, ExtendedMoveWithRotation)
{
    TPMCLPath path;
    // X1000 and Z500 are 10 mm and 5 mm. The 90 degree turn leaves x alone and carries the height
    // of 5 onto +y.
    TPMPRNReader::Parse(path, "!ZEX1000,A90,Z500;");
    ASSERT_EQ(path.GetSize(), 1);
    const TPMVec3D p = path.GetElm(0).GetPoint(0);
    EXPECT_DOUBLE_EQ(p.x, 10.0);
    EXPECT_DOUBLE_EQ(p.y, 5.0);
    // The cosine of 90 degrees is not exactly zero in floating point, hence the tolerance.
    EXPECT_NEAR(p.z, 0.0, 1e-12);
}

TEST(TPMPRNReaderTest, ExtendedMoveKeepsUnnamedCoordinatesInMillimetres)
{
    TPMCLPath path;
    // The axis letter may be lower case. An axis that is not named keeps its last value: z500
    // changes only z to 5, and X-50 then changes only x to -0.5.
    TPMPRNReader::Parse(path, "Z100,200,300;!ZEz500;!ZEX-50;");
    ASSERT_EQ(path.GetSize(), 1);
    expectPoints(path.GetElm(0), {{1, 2, 3}, {1, 2, 5}, {-0.5, 2, 5}});
}

TEST(TPMPRNReaderTest, SpeedChangesStartNewElementsAndJunkIsSkipped)
{
    TPMCLPath path;
    // Text without a number reads as 0 and trailing letters are dropped, so Zfoo,1x still makes
    // the move (0, 0.01, 0). @junk and !ZZ1 add no point.
    TPMPRNReader::Parse(path, "^IN;!VS10;Z0,0,0;Zfoo,1x;V5;Z100,0,0;@junk;!ZZ1;");
    ASSERT_EQ(path.GetSize(), 2);
    float feed = 0;
    ASSERT_TRUE(path.GetElm(0).GetFeed(feed));
    EXPECT_EQ(feed, 600.0f);
    expectPoints(path.GetElm(0), {{0, 0, 105}, {0, 0, 105}, {0, 0, 0}, {0, 0.01, 0}});
    ASSERT_TRUE(path.GetElm(1).GetFeed(feed));
    EXPECT_EQ(feed, 300.0f);
    // The element begun by V5 repeats the last position of the one before, so the two paths join
    // without a gap.
    expectPoints(path.GetElm(1), {{0, 0.01, 0}, {1, 0, 0}});
    int unit = 0;
    path.GetMainFeed(feed, unit);
    EXPECT_EQ(feed, 300.0f); // set by every speed command until the first element is stored
}

TEST(TPMPRNReaderTest, FilesOnDisk)
{
    // The process id keeps test runs that go on at the same time out of each other's directory.
    const fs::path dir = fs::temp_directory_path() / ("tpmprn-files-" + std::to_string(platform::currentProcessId()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string name = (dir / "OutPut1.prn").string();
    // The unnamed stream is closed at the end of this statement, so the whole text is on disk
    // before it is read. Binary mode keeps each CRLF exactly as written.
    std::ofstream(name, std::ios::binary) << "^IN;\r\nV10;\r\nZ100,200,0;\r\nZ300,200,0;\r\n^IN;\r\n";

    TPMCLPath path;
    path.SetClearanceZ(12);
    ASSERT_TRUE(path.ReadPRNFormat(name.c_str()));
    EXPECT_EQ(path.GetSize(), 1);
    EXPECT_EQ(path.GetElm(0).GetSize(), 5);
    // Reading replaces the elements but not the clearance height set beforehand.
    EXPECT_EQ(path.GetClearanceZ(), 12);

    EXPECT_FALSE(path.ReadPRNFormat((dir / "missing.prn").string().c_str()));
    EXPECT_EQ(path.GetSize(), 1); // left as it was
    fs::remove_all(dir);
}

} // namespace
