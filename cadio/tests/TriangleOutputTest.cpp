// The end of the IGES and 3DM conversions: display polygons into the triangle store, the copy
// into the triangle model file, and the one retry at half the tolerance for small models.
#include "cadio/CTriangleStore.h"
#include "cadio/TriangleOutput.h"

#include "core/model/TAVTriModel.h"
#include "kernel/values/SpPolyg3v.h"
#include "platform/PrivateTempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A chain of display polygons, each given as its points (the normals are not looked at).
SpPolyg3v_list* chain(const std::vector<std::vector<kqtri::KqVector3D>>& polygons)
{
    SpPolyg3v_list* head = nullptr;
    for (auto p = polygons.rbegin(); p != polygons.rend(); ++p) {
        auto* node = new SpPolyg3v_list;
        std::vector<float[6]> vertices(p->size());
        for (std::size_t i = 0; i < p->size(); ++i) {
            const float v[6] = {float((*p)[i].x), float((*p)[i].y), float((*p)[i].z), 0, 0, 1};
            std::copy(v, v + 6, vertices[i]);
        }
        node->polygonData().setVertex(static_cast<int>(p->size()), vertices.data());
        head = node->link(head);
    }
    return head;
}

// A square of side `size` at height z as one surface's polygon list.
std::vector<std::vector<kqtri::KqVector3D>> square(double size, double z)
{
    return {{{0, 0, z}, {size, 0, z}, {size, size, z}, {0, size, z}}};
}

class TriangleOutputTest : public testing::Test {
protected:
    ~TriangleOutputTest() override { CTriangleStore::instance().clear(); }

    platform::PrivateTempFolder folder{"carvona-tristore"};
    const std::string output = (folder.path() / "out.mdl").string();
};

TEST_F(TriangleOutputTest, StoreKeepsSurfacesWithTrianglesInTheirOrder)
{
    CTriangleStore& store = CTriangleStore::instance();
    store.clear();
    EXPECT_TRUE(store.addPolygons(nullptr));
    const std::vector<std::vector<std::vector<kqtri::KqVector3D>>> surfaces = {
        square(10, 1),
        {{{0, 0, 2}, {1, 0, 2}}, {{0, 0, 2}, {1, 0, 2}, {2, 0, 2}}}, // no area: left out
        {{{0, 0, 3}, {1, 0, 3}, {0, 1, 3}}, {{0, 0, 3}, {-1, 0, 3}, {0, -1, 3}}},
    };
    for (const auto& polygons : surfaces) {
        SpPolyg3v_list* list = chain(polygons);
        EXPECT_TRUE(store.addPolygons(list));
        SpPolyg3v_list::deleteList(list);
    }
    ASSERT_EQ(store.model().GetSurfaceNumber(), 2);

    ASSERT_EQ(copyAndWrite(store.model(), output, /*retry=*/false, kRetrySizeLimit), CopyResult::Done);
    TAVTriModel written;
    ASSERT_TRUE(written.ReadModel(output.c_str()));
    ASSERT_EQ(written.GetSurfaceNumber(), 2);
    EXPECT_EQ(written.GetSurface(0).GetTriNumber(), 2);
    EXPECT_EQ(written.GetSurface(1).GetTriNumber(), 2);
    EXPECT_EQ(written.GetTriangle(2)[0].z, 3.0);
    // The copy releases the source surfaces.
    EXPECT_EQ(store.model().GetTriSurface(0).GetTriNumber(), 0);
}

TEST_F(TriangleOutputTest, SmallModelsAreConvertedOnceMoreAtHalfTheTolerance)
{
    struct Case {
        const char* what;
        double size; // of the model at the first attempt; the second gives size / 2
        bool retry;
        std::vector<double> tolerances; // of the attempts made
        double writtenSize;             // 0: nothing written, and the conversion fails
    };
    const Case cases[] = {
        {"4.9 long: twice, the second written though smaller still", 4.9, true, {0.02, 0.01}, 2.45},
        {"exactly 5.0: once", 5.0, true, {0.02}, 5.0},
        {"4.9 without retry: once", 4.9, false, {0.02}, 4.9},
        // A run without a model does not pass for one.
        {"no triangles: once, nothing written, failed", 0.0, true, {0.02}, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(output);
        std::vector<double> attempts;
        CTriangleStore& store = CTriangleStore::instance();
        const auto attempt = [&] {
            attempts.push_back(store.tolerance());
            const double size = attempts.size() == 1 ? c.size : c.size / 2;
            if (size > 0.0) {
                SpPolyg3v_list* list = chain(square(size, 0));
                EXPECT_TRUE(store.addPolygons(list));
                SpPolyg3v_list::deleteList(list);
            }
            return true;
        };
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(convertStoreWithRetry(attempt, output, 0.02, c.retry, "in.igs"), c.writtenSize > 0.0);
        const std::string console = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(console, c.writtenSize > 0.0 ? ""
                                               : "TAVCADIO: in.igs holds no surface that gives triangles; no model was "
                                                 "written\n");
        EXPECT_EQ(attempts, c.tolerances);
        ASSERT_EQ(fs::exists(output), c.writtenSize > 0.0);
        if (c.writtenSize > 0.0) {
            TAVTriModel written;
            ASSERT_TRUE(written.ReadModel(output.c_str()));
            EXPECT_NEAR(written.GetBox3D().GetMaxRange(false), c.writtenSize, 1e-6);
        }
    }
}

TEST_F(TriangleOutputTest, FailedAttemptOrWriteFailsTheConversion)
{
    EXPECT_FALSE(convertStoreWithRetry([] { return false; }, output, 0.01, true));
    const auto tenLong = [] {
        SpPolyg3v_list* list = chain(square(10, 0));
        const bool added = CTriangleStore::instance().addPolygons(list);
        SpPolyg3v_list::deleteList(list);
        return added;
    };
    EXPECT_FALSE(convertStoreWithRetry(tenLong, (folder.path() / "none" / "out.mdl").string(), 0.01, true));
    EXPECT_TRUE(convertStoreWithRetry(tenLong, output, 0.01, true));
    EXPECT_TRUE(fs::exists(output));
}

} // namespace
