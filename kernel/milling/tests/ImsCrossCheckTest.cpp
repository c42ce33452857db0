// The kernel's IMS writer against the engine's IMS reader: a mesh target (assimp's Spider STL)
// comes back as the same triangles, a trimmed surface counts once with its trim curve, and
// damaged files end cleanly in both readers.
#include "core/engine/ImsFileIO.h"
#include "kernel/milling/ImsObject.h"
#include "kernel/milling/KQMillingInfo.h"
#include "kernel/milling/KQProject.h"
#include "kernel/milling/KQWorkbay.h"
#include "kernel/milling/tests/ImsTestFiles.h"
#include "kernel/model/PmBezier.h"
#include "kernel/model/PmPCset.h"
#include "kernel/model/PmPolygonSurface.h"
#include "kernel/surfaces/PmBezSurf.h"
#include "platform/ByteCursor.h"
#include "platform/PrivateTempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <vector>

namespace fs = std::filesystem;
using imstest::bytesOf;
using imstest::Held;
using imstest::hold;
using imstest::trimmedPatch;
using imstest::writeBytes;

namespace {

// Both spider tests check that this file exists and skip themselves when it does not.
const fs::path kSpider = "/usr/share/assimp/models/STL/Spider_binary.stl";

// Reads a binary STL: an 80-byte header, a 32-bit facet count, then 50 bytes per facet. The
// corners are buffered first because the mesh constructor wants the bounding box, which is known
// only after the last facet.
Held<PmPolygonSurface> spider()
{
    std::ifstream in(kSpider, std::ios::binary);
    const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), {}};
    platform::ByteCursor c(file.data(), file.size());
    c.skip(80);
    const auto facets = static_cast<int>(c.u32());
    std::vector<double> corners(9 * static_cast<std::size_t>(facets));
    // The limits start inverted, so the first corner read replaces both the minimum and the
    // maximum on each axis.
    double box[6] = {1e30, 1e30, 1e30, -1e30, -1e30, -1e30};
    for (int t = 0; t < facets; ++t) {
        // The 12 bytes are the facet's stored normal, which is not used.
        c.skip(12);
        for (int k = 0; k < 9; ++k) {
            double& v = corners[9 * static_cast<std::size_t>(t) + k];
            v = c.f32();
            // k % 3 is the axis: k = 7, the y of the third corner, updates box[1] and box[4].
            box[k % 3] = std::min(box[k % 3], v);
            box[3 + k % 3] = std::max(box[3 + k % 3], v);
        }
        // Passes the two attribute bytes that close a facet; without this every later facet would
        // be read out of step.
        c.skip(2);
    }
    // An EXPECT, because ASSERT macros cannot be used in a function that returns a value.
    EXPECT_TRUE(c.ok());
    auto mesh = hold(new PmPolygonSurface(facets, box));
    for (int t = 0; t < facets; ++t)
        (void)mesh->AddStlPolygonEx(corners.data() + 9 * t, nullptr);
    return mesh;
}

/// Counts the trim curves the reader walks.
class CurveCounter : public ImsFileIO {
public:
    void OnCurve(const std::vector<double>&, const std::vector<double>&) override { ++curves; }
    int curves = 0;
};

} // namespace

TEST(ImsCrossCheck, SpiderAndTrimmedSurfaceReadBackByTheEngine)
{
    if (!fs::exists(kSpider))
        GTEST_SKIP() << kSpider << " is missing (package assimp-testmodels)";
    platform::PrivateTempFolder folder("imsx");
    const fs::path path = folder.path() / "sur0001.ims";
    auto mesh = spider();
    // The count asserted here is the one the reader must report below.
    ASSERT_EQ(mesh->NumberOfPolygon(), 1312);
    auto trimmed = trimmedPatch();
    ASSERT_EQ(im_object__begin(path.c_str(), 2), 0);
    ASSERT_EQ(im_object__export_model(1, "MODEL"), 0);
    ASSERT_EQ(im_object__export_body(1, "BODY"), 0);
    // The null entry makes loop 2 an empty one: it is begun and ended with no surface added.
    for (auto [loop, surface] : {std::pair<int, PmGeom*>{0, mesh.get()}, {1, trimmed.get()}, {2, nullptr}}) {
        ASSERT_EQ(im_object__export_loop(loop), 0);
        if (surface != nullptr) {
            ASSERT_EQ(im_object__export_loop_add_a_surface(surface), 0);
        }
        ASSERT_EQ(im_object__export_loop_end_surface(), 0);
    }
    ASSERT_EQ(im_object__end(), 0);

    // The native order must come first: the second pass overwrites the same file with the reversed
    // form of its bytes.
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        if (reversed)
            writeBytes(path, imstest::byteReversed(bytesOf(path)));
        CurveCounter ims;
        ASSERT_EQ(ims.Open(path.c_str(), 1), 0);
        EXPECT_EQ(ims.IsSwapped(), reversed);
        testing::internal::CaptureStdout(); // the empty loop is reported
        ims.Scan();
        // The exact text also shows that the message comes once and that the other two loops print
        // nothing.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "error surface \n");
        // The triangle mesh is what counts as a patch here; the trimmed surface must not appear
        // among the plain surfaces as well.
        EXPECT_EQ(ims.GetPatchCount(), 1);
        EXPECT_EQ(ims.GetTrimmedSurfaceCount(), 1);
        EXPECT_EQ(ims.GetSurfaceCount(), 0);
        EXPECT_EQ(ims.curves, 1);
        int n = 0;
        int pointCount = 0;
        // Patch numbers start at 1.
        const double* read = ims.GetPatch(1, n, pointCount);
        ASSERT_NE(read, nullptr);
        ASSERT_EQ(n, 1312);
        EXPECT_EQ(pointCount, 3 * 1312);
        double corners[9];
        // Restarts the mesh's own iteration, which the previous pass has run to its end.
        mesh->InitGetPolygon();
        for (int t = 0; mesh->GetNextTrianglePolygon(corners) != 0; ++t)
            for (int k = 0; k < 9; ++k)
                ASSERT_EQ(read[9 * t + k], corners[k]) << "triangle " << t;
        ims.Close();
    }
}

TEST(ImsCrossCheck, SpiderJobOfTheDocumentReadBackByTheEngine)
{
    if (!fs::exists(kSpider))
        GTEST_SKIP() << kSpider << " is missing (package assimp-testmodels)";
    platform::PrivateTempFolder folder("imsx");
    KQWorkbay bay;
    ASSERT_EQ(bay.NewDocument(), 0);
    KQMillingInfo* milling = bay.GetMillingRoot();
    const double size[3] = {100, 60, 20};
    const double position[3] = {-50, -30, -20};
    const int projectId = bay.NewProject("set-up", milling->NewWorkPiece("stock", size, position), false);
    const int processId = milling->NewProfile(1, "finish", projectId);
    auto mesh = spider();
    ASSERT_EQ(bay.AddEntity(mesh.get(), 0, 0), 0);
    // The call is made for its side effect, the sur0001.ims opened below; the returned array is
    // owned here and freed with delete[].
    std::unique_ptr<char[]> args(bay.FileOutCamParameter(folder.path().c_str(), projectId, processId));
    ASSERT_NE(args, nullptr);

    CurveCounter ims;
    ASSERT_EQ(ims.Open((folder.path() / "sur0001.ims").c_str(), 1), 0);
    ims.Scan();
    EXPECT_EQ(ims.GetPatchCount(), 1);
    int n = 0;
    int pointCount = 0;
    const double* read = ims.GetPatch(1, n, pointCount);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(n, 1312);
    // The corners are placed by the project's work-to-model matrix (row vectors).
    const double* m = milling->GetProject(projectId)->GetWorkToModelMatrix();
    double corners[9];
    mesh->InitGetPolygon();
    for (int t = 0; mesh->GetNextTrianglePolygon(corners) != 0; ++t)
        for (int k = 0; k < 9; ++k) {
            // p is the corner that k falls in and j the axis: k = 4 gives p = corners + 3 and j =
            // 1, so the expected y is x * m[1] + y * m[5] + z * m[9] + m[13].
            const double* p = corners + 3 * (k / 3);
            const int j = k % 3;
            ASSERT_DOUBLE_EQ(read[9 * t + k], p[0] * m[j] + p[1] * m[4 + j] + p[2] * m[8 + j] + m[12 + j])
                << "triangle " << t;
        }
}

TEST(ImsCrossCheck, DamagedFilesEndCleanlyInBothReaders)
{
    platform::PrivateTempFolder folder("imsx");
    const fs::path path = folder.path() / "sur.ims";
    const double box[6] = {0, 0, 0, 4, 4, 4};
    auto mesh = hold(new PmPolygonSurface(4, box));
    // Triangle t spans x from t to t + 1, so the last one ends at 4, the limit of the box.
    for (int t = 0; t < 4; ++t) {
        const double xyz[9] = {double(t), 0, 0, t + 1.0, 0, 0, double(t), 1, 0.5};
        ASSERT_EQ(mesh->AddStlPolygonEx(xyz, nullptr), 0);
    }
    auto trimmed = trimmedPatch();
    ASSERT_EQ(im_object__begin(path.c_str(), 2), 0);
    ASSERT_EQ(im_object__export_model(1, "MODEL"), 0);
    ASSERT_EQ(im_object__export_body(1, "BODY"), 0);
    ASSERT_EQ(im_object__export_loop(0), 0);
    ASSERT_EQ(im_object__export_loop_add_a_surface(mesh.get()), 0);
    ASSERT_EQ(im_object__export_loop_add_a_surface(trimmed.get()), 0);
    ASSERT_EQ(im_object__export_loop_end_surface(), 0);
    ASSERT_EQ(im_object__end(), 0);
    const auto good = bytesOf(path);

    // Each surface handed to the callback carries a reference that must be released here.
    im_object__import_use_registration([](void* s) { static_cast<PmGeom*>(s)->unref(); });
    // The fixed seed makes every run damage the same bytes.
    std::mt19937 random(6164);
    for (int round = 0; round < 400; ++round) {
        auto b = good;
        // Even rounds cut the file short, by at least one byte and at most to nothing.
        if (round % 2 == 0)
            b.resize(std::uniform_int_distribution<std::size_t>(0, good.size() - 1)(random));
        else
            for (int k = 0; k < 3; ++k)
                b[std::uniform_int_distribution<std::size_t>(4096, good.size() - 5)(random)] =
                    static_cast<std::uint8_t>(random());
        writeBytes(path, b);
        CurveCounter ims;
        // Refusing the file is as good an outcome as reading it.
        if (ims.Open(path.c_str(), 1) == 0) {
            testing::internal::CaptureStdout();
            ims.Scan();
            (void)testing::internal::GetCapturedStdout();
            int n = 0;
            int pointCount = 0;
            // Whatever number of patches the scan settled on, each one counted must be
            // retrievable.
            for (int i = 1; i <= ims.GetPatchCount(); ++i)
                ASSERT_NE(ims.GetPatch(i, n, pointCount), nullptr);
            ims.Close();
        }
        if (im_object__begin(path.c_str(), 1) == 0) {
            im_object__import_loop_all();
            EXPECT_EQ(im_object__end(), 0);
        }
    }
    // The registration outlives this test, so it is cleared for those that follow.
    im_object__import_use_registration(nullptr);
}
