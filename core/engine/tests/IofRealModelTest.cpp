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

} // namespace

TEST(IofRealModel, SpiderPathsStayOnTheExactSurface)
{
    const char* const spider = "/usr/share/assimp/models/STL/Spider_binary.stl";
    if (!std::filesystem::exists(spider))
        GTEST_SKIP() << "assimp-testmodels is not installed";
    IofTargetShape original;
    ASSERT_EQ(original.SetShape(spider, 2), 0);
    std::vector<double> tris = enginetest::shapeTriangles(original);
    for (double& c : tris)
        c *= 10;
    const std::string path = enginetest::writeFile("spider10.stl", enginetest::binaryStl(enginetest::splitTriangles(tris)));
    SetPathPrecision(1);

    const ToolCase tools[] = {{"ball", InvOffset::BALL, 6, 3}, {"flat", InvOffset::FLAT, 6, 0}, {"radius", InvOffset::RADIUS, 6, 1}};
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
