// Engine base objects: the calculation log's texts, "Config.iof" lines, horizontal polylines
// and the angle helpers.
#include "core/engine/IofConfigFile.h"
#include "core/engine/IofHoPolyline.h"
#include "core/engine/IofLogFile.h"
#include "core/engine/IofVector.h"
#include "core/engine/tests/EngineTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using enginetest::CapturedLog;
using enginetest::writeFile;

TEST(IofLogFileTest, ElapsedTimeAndEndBanner)
{
    CapturedLog log("elapsed.log");
    // 3725 seconds are 1 * 3600 + 2 * 60 + 5, written as 01:02:05.
    log.get()->WriteElapsed("* Calc Total Time = ", 1000, 1000 + 3725);
    (void)log.get()->Start("Tierpath.exe", nullptr, 1);
    EXPECT_EQ(log.get()->End("TierPath.exe", 0), 0);
    const std::string text = log.text();
    EXPECT_NE(text.find("\n* Calc Total Time = 01:02:05\n"), std::string::npos);
    // The search for the total time further down starts from this status line, because
    // WriteElapsed has already put the same label earlier in the text.
    EXPECT_NE(text.find("\n* Calc Status = 0\n"), std::string::npos);
    // The total time is written even for a failed run when the report flag is set.
    EXPECT_NE(text.find("* Calc Total Time = ", text.find("* Calc Status = 0")), std::string::npos);
    EXPECT_NE(text.find("----- << TierPath.exe >> ----------    End at "), std::string::npos);
}

TEST(IofLogFileTest, ClosedLogWritesNothing)
{
    // The log is given a path but is not opened. Text sent to it through an attached object is
    // dropped, and the file is not even created.
    IofLogFile log((enginetest::scratchDir() / "never.log").string().c_str());
    IofObject obj;
    obj.m_log.Attach(&log);
    obj.m_log << "### lost\n";
    EXPECT_FALSE(std::filesystem::exists(log.Path()));
}

TEST(IofConfigFileTest, FirstLineWinsAndCommentsAreSkipped)
{
    const auto path = writeFile("Config1.iof", "   # cache_size 100\ncache_size 300\n\nZmap_type 0\ncache_size 800\n");
    const IofConfigFile config = IofConfigFile::FromPath(path);
    // The starting values differ from those in the file, so a lookup that succeeds without storing
    // anything would show up. The commented 100 is skipped despite its leading blanks, and the
    // later 800 does not replace 300.
    int cache = 500;
    int type = 1;
    ASSERT_TRUE(config.GetInt("cache_size", cache));
    ASSERT_TRUE(config.GetInt("Zmap_type", type));
    EXPECT_EQ(cache, 300);
    EXPECT_EQ(type, 0);
    int other = 7;
    // Keys are case-sensitive. A failed lookup leaves the variable alone, so callers can load it
    // with their default first.
    EXPECT_FALSE(config.GetInt("Cache_size", other));
    EXPECT_EQ(other, 7);
}

TEST(IofConfigFileTest, OverlongLineEndsReading)
{
    // The line of 300 characters stops the reading but not the load: the entry before it stays
    // usable, and Zmap_type after it is never seen.
    const auto path = writeFile("Config2.iof", "cache_size 300\n" + std::string(300, 'x') + "\nZmap_type 0\n");
    const IofConfigFile config = IofConfigFile::FromPath(path);
    int type = 1;
    EXPECT_EQ(config.GetCount(), 1);
    EXPECT_FALSE(config.GetInt("Zmap_type", type));
}

TEST(IofHoPolylineTest, CapacityAndGrowth)
{
    // A requested capacity is held between 0 and 10000. With 0 no array is allocated, and the
    // first AddPoint has to make one.
    IofHoPolyline big(5.0, 20000);
    EXPECT_EQ(big.m_nCapacity, 10000);
    EXPECT_EQ(big.GetZ(), 5.0);
    IofHoPolyline none(0.0, -3);
    EXPECT_EQ(none.m_nCapacity, 0);
    EXPECT_EQ(none.m_pPoints, nullptr);
    none.AddPoint({0, 0}, false, 0.0001);
    EXPECT_EQ(none.m_nCapacity, 2);
    none.AddPoint({1, 0}, false, 0.0001);
    none.AddPoint({2, 0}, false, 0.0001);
    EXPECT_EQ(none.m_nCapacity, 4);
    // With the flag set, a point too near the last stored one is dropped: this one is about
    // 0.00007 away, under the tolerance 0.0001. The next is measured from (2, 0), not from the
    // dropped point, and is kept.
    none.AddPoint({2.00005, 0.00005}, true, 0.0001);
    EXPECT_EQ(none.m_nCount, 3);
    none.AddPoint({2.0001, 0}, true, 0.0001);
    EXPECT_EQ(none.m_nCount, 4);
}

TEST(IofHoPolylineTest, ClosedTangentsAndTransform)
{
    IofHoPolyline square(1.0, 0);
    // The first corner is repeated at the end; IsClosed depends on the two end points meeting
    // within the tolerance.
    for (IofPoint2d p : {IofPoint2d{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}})
        square.AddPoint(p, false, 0.0001);
    EXPECT_TRUE(square.IsClosed(0.0001));
    IofPoint2d t;
    ASSERT_TRUE(square.GetTangentAt2d({0, 0}, t));
    EXPECT_NEAR(t.x, 0.0, 1e-12);
    EXPECT_NEAR(t.y, -1.0, 1e-12); // the last edge runs down to the start

    IofHoPolyline open(1.0, 0);
    for (IofPoint2d p : {IofPoint2d{0, 0}, {1, 0}, {1, 1}})
        open.AddPoint(p, false, 0.0001);
    EXPECT_FALSE(open.IsClosed(0.0001));
    // An open polyline has no edge arriving at its start, so the tangent there comes from the
    // first edge, (0, 0) to (1, 0).
    ASSERT_TRUE(open.GetTangentAt2d({0, 0}, t));
    EXPECT_NEAR(t.x, 1.0, 1e-12);

    // This turns Y into Z, so corners with y = 0 and y = 1 would end at different heights, while
    // the polyline holds one Z for all its points.
    IofTransform rotX;
    rotX.axisY = {0, 0, 1};
    rotX.axisZ = {0, -1, 0};
    square.Transform(rotX);
    EXPECT_EQ(square.m_pPoints[2].y, 1.0); // heights would differ: unchanged
}

TEST(IofVectorTest, AnglesAndIntersections)
{
    const double x[2] = {1, 0};
    const double y[2] = {0, 1};
    const double mx[2] = {-1, 0};
    EXPECT_NEAR(IofVectorAngle2d(x, y), std::numbers::pi / 2, 1e-12);
    EXPECT_NEAR(IofVectorAngle2d(x, mx), std::numbers::pi, 1e-12);
    const double X[3] = {1, 0, 0};
    const double Y[3] = {0, 1, 0};
    const double Z[3] = {0, 0, 1};
    const double mZ[3] = {0, 0, -1};
    EXPECT_NEAR(IofVectorAngleAround(X, Y, Z), std::numbers::pi / 2, 1e-12);
    // The angle is measured counter-clockwise about the given axis and can exceed pi: turning the
    // axis round changes pi / 2 into 2 pi - pi / 2.
    EXPECT_NEAR(IofVectorAngleAround(X, Y, mZ), 3 * std::numbers::pi / 2, 1e-12);

    const double P[2] = {0, 0};
    const double C[2] = {0, 1};
    double a[2];
    double b[2];
    // The line y = 0 passes 1 below the centre, so it cuts the radius 2 circle at x = -sqrt(4 - 1)
    // and +sqrt(4 - 1); the first result is the one further back along the direction. A radius of
    // 0.5 does not reach the line and gives 0.
    EXPECT_EQ(IofLineCircle2d(P, x, C, 2.0, a, b), 2);
    EXPECT_NEAR(a[0], -std::sqrt(3.0), 1e-12);
    EXPECT_EQ(IofLineCircle2d(P, x, C, 0.5, a, b), 0);
    // Parallel lines have no single crossing point and return -1.
    EXPECT_EQ(IofIntersectLines2d(P, x, C, x, a), -1);
}
