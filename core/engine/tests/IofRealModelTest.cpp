// Scan lines and refined contours of a real model checked against the independent drop: the
// bare tool never cuts the model at a path point, and where the surface is not steep the
// points lie on the exact tool-centre surface of the tool with its stock.
#include "core/engine/InvOffset.h"
#include "core/engine/IofContactPoint.h"
#include "core/engine/IofCutMeshModel.h"
#include "core/engine/IofPathPrecision.h"
#include "core/engine/IofTargetShape.h"
#include "core/engine/tests/BruteForceDrop.h"
#include "core/engine/tests/EngineTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

namespace {

struct ToolCase {
    const char* name;
    int kind;
    double diameter;
    double radius;
};

constexpr double kStock = 0.3;
constexpr double kTan60 = 1.7320508075688772;
constexpr const char* kSpider = "/usr/share/assimp/models/STL/Spider_binary.stl";

/// assimp's spider scaled ten times as an STL file of the test folder, its triangles into
/// `tris`; empty when the spider cannot be read.
std::string writeSpiderTimesTen(std::vector<double>& tris)
{
    IofTargetShape original;
    if (original.SetShape(kSpider, 2) != 0)
        return {};
    tris = enginetest::shapeTriangles(original);
    for (double& c : tris)
        c *= 10;
    return enginetest::writeFile("spider10.stl", enginetest::binaryStl(enginetest::splitTriangles(tris)));
}

} // namespace

TEST(IofRealModel, SpiderPathsStayOnTheExactSurface)
{
    if (!std::filesystem::exists(kSpider))
        GTEST_SKIP() << "assimp-testmodels is not installed";
    std::vector<double> tris;
    const std::string path = writeSpiderTimesTen(tris);
    ASSERT_FALSE(path.empty());
    SetPathPrecision(1);

    const ToolCase tools[] = {
        {"ball", InvOffset::BALL, 6, 3}, {"flat", InvOffset::FLAT, 6, 0}, {"radius", InvOffset::RADIUS, 6, 1}};
    for (int type : {1, 2}) {
        for (const ToolCase& tool : tools) {
            SCOPED_TRACE(std::string(tool.name) + " type " + std::to_string(type));
            InvOffset inv(type);
            ASSERT_EQ(inv.SetTool(tool.kind, tool.diameter, tool.radius, 0, 0, 0), 0);
            inv.stock = inv.stock2 = kStock;
            ASSERT_EQ(inv.SetTargetShape(path.c_str(), 2), 0);
            int nx = 0, ny = 0;
            std::unique_ptr<IofMeshModel> model(inv.CreateIofMesh(&nx, &ny, nullptr, 500, true));
            ASSERT_TRUE(model);
            const double rb = tool.diameter / 2 - tool.radius;
            const double r = tool.radius;
            int steepSkipped = 0;
            int checked = 0;
            // Exact height of the tool with its stock, and whether the surface is gentle there.
            const auto exact = [&](double x, double y, double& z) {
                IofPoint3d q{x, y, 0};
                return model->m_pContact->GetContactZ(q) == 0 ? (z = q.z, true) : false;
            };
            // Gentle: less steep than 60 degrees at the point and one grid pitch around it, so
            // that a fold just beside the point (which the mesh rounds over a pitch) counts as
            // steep.
            const double pitch = model->m_dPitch[0];
            const auto slopeBelow60 = [&](double x, double y) {
                const double h = 0.02;
                double zx0, zx1, zy0, zy1;
                if (!exact(x - h, y, zx0) || !exact(x + h, y, zx1) || !exact(x, y - h, zy0) || !exact(x, y + h, zy1))
                    return false;
                return std::hypot((zx1 - zx0) / (2 * h), (zy1 - zy0) / (2 * h)) < kTan60;
            };
            const auto gentle = [&](double x, double y) {
                return slopeBelow60(x, y) && slopeBelow60(x - pitch, y) && slopeBelow60(x + pitch, y) &&
                       slopeBelow60(x, y - pitch) && slopeBelow60(x, y + pitch);
            };
            const auto check = [&](const IofPoint3d& p, bool contour) {
                ++checked;
                const double bare = enginetest::dropOnTriangles(tris, rb, r, p.x, p.y);
                EXPECT_LE(bare, p.z + 1e-4) << "the bare tool cuts the model at " << p.x << ", " << p.y;
                if (!gentle(p.x, p.y)) {
                    ++steepSkipped;
                    return;
                }
                double z = 0;
                ASSERT_TRUE(exact(p.x, p.y, z));
                EXPECT_NEAR(p.z, z, 0.01) << (contour ? "contour" : "scan") << " point " << p.x << ", " << p.y;
            };
            for (int iy = 0; iy < ny; ++iy) {
                for (int ix = 0; ix < nx; ++ix) {
                    ASSERT_EQ(inv.SetBlockMesh(ix, iy, model.get(), 1, 0), 0);
                    IofCutMeshModel cut(model.get());
                    std::vector<IofPolyline> lines;
                    ASSERT_EQ(cut.GetScanPolyline({0, 0}, {1, 0}, 2.0, lines), 0);
                    for (const auto& l : lines)
                        for (std::size_t k = 0; k < l.m_points.size(); k += 7)
                            check(l.m_points[k], false);
                    const std::vector<double> heights = {28, 22, 16, 10, 4};
                    std::vector<std::vector<IofHoPolyline>> contours;
                    std::vector<int> failed;
                    ASSERT_EQ(cut.GetContPolyline(heights, contours, failed, true), 0);
                    for (std::size_t i = 0; i < heights.size(); ++i)
                        for (const auto& c : contours[i])
                            for (int k = 0; k < c.m_nCount; k += 5)
                                check({c.m_pPoints[k].x, c.m_pPoints[k].y, heights[i]}, true);
                }
            }
            EXPECT_GT(checked, 500);
            EXPECT_GT(checked - steepSkipped, 200) << "too few gentle points compared";
        }
    }
}

// The heights of a block are cut on all cores, each with marks of its own: every contour, point
// for point, is the one a single thread traces, at heights a millimetre apart over the spider
// (scaled ten times), whose legs give many contours at a height.
TEST(IofRealModel, SpiderContoursAreTheSameOnOneThreadAndOnAll)
{
    if (!std::filesystem::exists(kSpider))
        GTEST_SKIP() << "assimp-testmodels is not installed";
    std::vector<double> tris;
    const std::string path = writeSpiderTimesTen(tris);
    ASSERT_FALSE(path.empty());
    SetPathPrecision(1);
    InvOffset inv(2);
    ASSERT_EQ(inv.SetTool(InvOffset::BALL, 6, 3, 0, 0, 0), 0);
    ASSERT_EQ(inv.SetTargetShape(path.c_str(), 2), 0);
    int nx = 0, ny = 0;
    std::unique_ptr<IofMeshModel> model(inv.CreateIofMesh(&nx, &ny, nullptr, 500, true));
    ASSERT_TRUE(model);
    std::vector<double> heights;
    const double* const box = inv.m_pTarget->m_box;
    for (double z = box[5] + 2.5; z > box[2]; z -= 1.0)
        heights.push_back(z);
    std::size_t contours = 0;
    for (int iy = 0; iy < ny; ++iy)
        for (int ix = 0; ix < nx; ++ix) {
            SCOPED_TRACE(ix * 1000 + iy);
            ASSERT_EQ(inv.SetBlockMesh(ix, iy, model.get(), 1, 0), 0);
            IofCutMeshModel cut(model.get());
            std::vector<std::vector<IofHoPolyline>> one, all;
            std::vector<int> failedOne, failedAll;
            model->m_nThreads = 1;
            const int statusOne = cut.GetContPolyline(heights, one, failedOne, true);
            model->m_nThreads = 0;
            ASSERT_EQ(cut.GetContPolyline(heights, all, failedAll, true), statusOne);
            EXPECT_EQ(failedAll, failedOne);
            ASSERT_EQ(all.size(), one.size());
            for (std::size_t i = 0; i < one.size(); ++i) {
                ASSERT_EQ(all[i].size(), one[i].size()) << "height " << heights[i];
                for (std::size_t c = 0; c < one[i].size(); ++c) {
                    ASSERT_EQ(all[i][c].m_nCount, one[i][c].m_nCount);
                    for (int k = 0; k < one[i][c].m_nCount; ++k) {
                        EXPECT_EQ(all[i][c].m_pPoints[k].x, one[i][c].m_pPoints[k].x); // EXACT
                        EXPECT_EQ(all[i][c].m_pPoints[k].y, one[i][c].m_pPoints[k].y); // EXACT
                    }
                }
                contours += one[i].size();
            }
        }
    EXPECT_GT(contours, 40u) << "too few contours to share out";
}
