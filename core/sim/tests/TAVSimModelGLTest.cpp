// The display lists of the simulated stock, drawn in an off-screen context and looked at from
// straight above (or below): where the stock is, at which height, and that clearing drops them.
#include "core/sim/TAVSimModel.h"

#include "core/TAVCoreObjectFile.h"
#include "core/sim/Op5Sol5N.h"
#include "core/sim/tests/SimTestFiles.h"
#include "core/tests/EglContext.h"
#include "math/TPMCLPath.h"
#include "math/TPMZMap.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <array>
#include <cmath>

namespace {

/// Renders into a framebuffer object with an orthographic camera looking down -Z (or up +Z),
/// one pixel per `mmPerPixel`, the world window starting at (x0, y0).
class StockRenderGL : public ::testing::Test {
protected:
    static constexpr int kWidth = 240;
    static constexpr int kHeight = 160;
    static constexpr double kDepthRangeMm = 100.0;

    void SetUp() override
    {
        ASSERT_TRUE(context.ok()) << context.error();
        auto proc = [](const char* name) { return eglGetProcAddress(name); };
        auto genFramebuffers = reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(proc("glGenFramebuffers"));
        auto bindFramebuffer = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(proc("glBindFramebuffer"));
        auto genRenderbuffers = reinterpret_cast<PFNGLGENRENDERBUFFERSPROC>(proc("glGenRenderbuffers"));
        auto bindRenderbuffer = reinterpret_cast<PFNGLBINDRENDERBUFFERPROC>(proc("glBindRenderbuffer"));
        auto storage = reinterpret_cast<PFNGLRENDERBUFFERSTORAGEPROC>(proc("glRenderbufferStorage"));
        auto attach = reinterpret_cast<PFNGLFRAMEBUFFERRENDERBUFFERPROC>(proc("glFramebufferRenderbuffer"));
        auto status = reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSPROC>(proc("glCheckFramebufferStatus"));
        ASSERT_TRUE(genFramebuffers && bindFramebuffer && genRenderbuffers && bindRenderbuffer && storage && attach &&
                    status);
        GLuint fbo = 0, buffers[2] = {};
        genFramebuffers(1, &fbo);
        bindFramebuffer(GL_FRAMEBUFFER, fbo);
        genRenderbuffers(2, buffers);
        bindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
        storage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
        attach(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers[0]);
        bindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
        storage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kWidth, kHeight);
        attach(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, buffers[1]);
        ASSERT_EQ(status(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
        glDrawBuffer(GL_COLOR_ATTACHMENT0);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glViewport(0, 0, kWidth, kHeight);
    }

    /// Draws the model's base list in its own colour, unlit, over a black background.
    void render(TAVSimModel& model, double x0, double y0, double mmPerPixel, bool fromBelow = false)
    {
        x0_ = x0;
        y0_ = y0;
        mmPerPixel_ = mmPerPixel;
        fromBelow_ = fromBelow;
        glClearColor(0, 0, 0, 1);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDisable(GL_LIGHTING);
        glDisable(GL_CULL_FACE);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(x0, x0 + kWidth * mmPerPixel, y0, y0 + kHeight * mmPerPixel, -kDepthRangeMm, kDepthRangeMm);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        if (fromBelow)
            glScaled(1.0, 1.0, -1.0); // nearest is then the lowest point
        const TPMVec3D c = model.GetAISOpenGLColor();
        glColor3d(c.x, c.y, c.z);
        model.Display();
        glFinish();
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }

    [[nodiscard]] std::array<int, 3> colourAt(double x, double y) const
    {
        GLubyte rgba[4] = {};
        glReadPixels(px(x), py(y), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return {rgba[0], rgba[1], rgba[2]};
    }

    /// Height of the nearest surface drawn at (x, y); NaN where nothing was drawn.
    [[nodiscard]] double heightAt(double x, double y) const
    {
        GLfloat depth = 1.0f;
        glReadPixels(px(x), py(y), 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        if (depth >= 1.0f)
            return std::nan("");
        const double zEye = -kDepthRangeMm * (2.0 * depth - 1.0); // inverse of the ortho depth map
        return fromBelow_ ? -zEye : zEye;
    }

    [[nodiscard]] int px(double x) const { return int(std::floor((x - x0_) / mmPerPixel_)); }
    [[nodiscard]] int py(double y) const { return int(std::floor((y - y0_) / mmPerPixel_)); }

    static constexpr std::array<int, 3> kStockColour{255, 255, 128}; // the stock's 0x80FFFF
    static constexpr std::array<int, 3> kBackground{0, 0, 0};

    coretest::EglContext context;
    double x0_ = 0, y0_ = 0, mmPerPixel_ = 1;
    bool fromBelow_ = false;
};

bool listExists(int list)
{
    return list > 0 && glIsList(GLuint(list)) == GL_TRUE;
}

} // namespace

TEST_F(StockRenderGL, CutHeightMapShowsTheGrooveAndClearDeletesTheList)
{
    TAVSimModel model(3);
    ASSERT_TRUE(model.InitalBase3AxisModel(TPMBox3D(TPMVec3D(0, 0, 0), TPMVec3D(20, 12, 10))));
    SimTestProcess process;
    model.SetProcessInfo(&process);
    // A flat 4 mm tool along X at y = 6, its tip 5 mm deep.
    TPMCLPath path;
    path.SetToolDia(4.0);
    path.SetToolConerR(0.0);
    TPMCLPathElm elm;
    elm.SetElmMode(550);
    elm.AddPoint(-5.0, 6.0, 5.0);
    elm.AddPoint(25.0, 6.0, 5.0);
    path.AddElm(elm);
    ASSERT_TRUE(model.CuttingMdl(&path));

    ASSERT_TRUE(model.CreateAISObject(false));
    const int list = model.GetAISIndex();
    ASSERT_TRUE(listExists(list));
    render(model, -2.0, -2.0, 0.1);
    struct Probe {
        const char* where;
        double x, y;
        std::array<int, 3> colour;
        double height; // NaN: nothing drawn
    };
    const Probe probes[] = {
        {"top before the groove", 10.0, 2.0, kStockColour, 10.0},
        {"groove bottom", 10.0, 6.0, kStockColour, 5.0},
        {"groove bottom near the end", 19.5, 6.2, kStockColour, 5.0},
        {"top after the groove", 3.0, 10.5, kStockColour, 10.0},
        {"outside the stock", -1.5, 6.0, kBackground, std::nan("")},
        {"beyond the far corner", 21.5, 13.5, kBackground, std::nan("")},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.where);
        EXPECT_EQ(colourAt(p.x, p.y), p.colour);
        const double h = heightAt(p.x, p.y);
        if (std::isnan(p.height))
            EXPECT_TRUE(std::isnan(h)) << h;
        else
            EXPECT_NEAR(h, p.height, 0.01);
    }

    model.Clear();
    EXPECT_FALSE(listExists(list));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(StockRenderGL, HeightMapFansAndEdgeQuadsCoverEveryCellAndTheUnderside)
{
    // Nodes on a plane z = 1 + 0.5 x + 0.25 y: every fan and edge quad lies in it, so any pixel
    // over the map reads the plane's height; a missing cell shows as background.
    struct Case {
        int nX, nY;
    };
    const Case cases[] = {{5, 5}, {6, 6}, {6, 5}, {5, 6}, {2, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.nX << " x " << c.nY << " nodes");
        TAVSimModel model(3);
        ASSERT_TRUE(model.InitalBase3AxisModel(TPMBox3D(TPMVec3D(0, 0, 0), TPMVec3D(5, 5, 5))));
        TPMZMap& map = *model.GetZMap();
        map.Clear();
        ASSERT_TRUE(map.SetParam(TPMVec2D(0.0, 0.0), 2.0, 2.0, c.nX, c.nY));
        ASSERT_TRUE(map.AllocZMap());
        for (int i = 0; i < c.nX; ++i)
            for (int j = 0; j < c.nY; ++j)
                map.SetZ(i, j, float(1.0 + 0.5 * map.GetX(i) + 0.25 * map.GetY(j)));
        ASSERT_TRUE(model.CreateZMapAISObject());

        const double xMax = 2.0 * (c.nX - 1), yMax = 2.0 * (c.nY - 1);
        render(model, -1.0, -1.0, 0.1);
        for (double x = 0.05; x < xMax; x += 0.7)
            for (double y = 0.05; y < yMax; y += 0.7)
                ASSERT_NEAR(heightAt(x, y), 1.0 + 0.5 * x + 0.25 * y, 0.02) << x << ", " << y;
        EXPECT_TRUE(std::isnan(heightAt(xMax + 0.5, yMax + 0.5)));

        render(model, -1.0, -1.0, 0.1, /*fromBelow=*/true);
        for (double x = 0.05; x < xMax; x += 1.3)
            for (double y = 0.05; y < yMax; y += 1.3)
                ASSERT_NEAR(heightAt(x, y), 1.0, 0.02) << x << ", " << y;
    }
}

TEST_F(StockRenderGL, IndexBlankThenCutSolidWithTheUncutBorder)
{
    SimTempFolder dir;
    TAVSimModel model(5);
    model.SetTargetDirName(dir.path().string());
    const TPMBox3D stock(TPMVec3D(0, 0, 0), TPMVec3D(20, 12, 10));
    const TPMBox3D work(TPMVec3D(4, 3, 0), TPMVec3D(16, 9, 10));
    model.SetIndexWorkRange(work, stock);
    ASSERT_TRUE(model.InitalBaseIndexModel(work));

    // Right after the initialisation: the plain stock box.
    ASSERT_TRUE(model.CreateAISObject(false));
    render(model, -2.0, -2.0, 0.1);
    EXPECT_EQ(colourAt(1.0, 1.0), kStockColour);
    EXPECT_NEAR(heightAt(1.0, 1.0), 10.0, 0.01);
    EXPECT_NEAR(heightAt(10.0, 6.0), 10.0, 0.01);
    EXPECT_EQ(colourAt(21.0, 6.0), kBackground);
    render(model, -2.0, -2.0, 0.1, /*fromBelow=*/true);
    EXPECT_NEAR(heightAt(10.0, 6.0), 0.0, 0.01);

    // The solid itself, lowered in one cell band as a cut would, with the border outside the
    // work range added as boxes and the faces kept for the view file.
    Op5Sol5N& solid = *model.GetIndexSolid();
    for (int col = 0; col < solid.header.cols; ++col)
        for (int row = 0; row < solid.header.rows; ++row) {
            const float y = solid.cellY(row);
            if (y > 5.0f && y < 7.0f && solid.pointCount(solid.index(col, row)) == 2)
                solid.pointsOf(solid.index(col, row))[0].z = 5.0f;
        }
    ASSERT_TRUE(model.CreateIndexAISObject(/*viewPolygons=*/true));
    EXPECT_GT(model.GetViewTriModel().GetSurfaceNumber(), 1); // the solid plus the border boxes
    ASSERT_TRUE(model.CreatePolygonAISObject(model.GetAISIndex(), /*doubled=*/false));
    render(model, -2.0, -2.0, 0.1);
    EXPECT_NEAR(heightAt(1.0, 6.0), 10.0, 0.01);  // border box in X
    EXPECT_NEAR(heightAt(10.0, 1.0), 10.0, 0.01); // border box in Y
    EXPECT_NEAR(heightAt(10.0, 4.0), 10.0, 0.05); // uncut solid
    EXPECT_NEAR(heightAt(10.0, 6.0), 5.0, 0.05);  // the lowered band
    EXPECT_EQ(colourAt(10.0, 6.0), kStockColour);
    EXPECT_EQ(colourAt(21.0, 6.0), kBackground);
}

TEST_F(StockRenderGL, ViewFileListsAndTheOwnedWireListAreDeletedByClear)
{
    SimTempFolder dir;
    TAVSimModel writer(5);
    writer.SetTargetDirName(dir.path().string());
    TAVTriSurface surface;
    surface.MakeSurfaceByBox(TPMBox3D(TPMVec3D(0, 0, 0), TPMVec3D(10, 10, 3)));
    writer.GetViewTriModel().AddTriSurface(surface);
    TPMPntsLine outline;
    for (const auto& p : {TPMVec3D(0, 0, 3), TPMVec3D(10, 0, 3), TPMVec3D(10, 10, 3), TPMVec3D(0, 10, 3)})
        outline.AddPoint(p);
    writer.GetWireLines().AddElm(outline);
    ASSERT_TRUE(writer.WriteViewModel("view.tsm"));

    // The data part of a stock whose wire list is shown and owned, as a saved job holds it.
    TAVSimModel source(5);
    source.SetWireMdlIndex(1);
    {
        TAVCoreObjectFile out;
        ASSERT_TRUE(out.OpenWrite(dir.file("part.bin")));
        ASSERT_TRUE(source.SaveObjectDataPart(out));
        out.Close();
    }
    Bytes part;
    {
        std::ifstream in(dir.file("part.bin"), std::ios::binary);
        part.b.assign(std::istreambuf_iterator<char>(in), {});
    }
    // 1005, 200, axis mode, wire index, wire view mode: set the last to 1.
    bool patched = false;
    for (std::size_t k = 0; k + 20 <= part.b.size() && !patched; k += 4) {
        std::int32_t v[5];
        std::memcpy(v, part.b.data() + k, sizeof v);
        if (v[0] == 1005 && v[1] == 200 && v[2] == 5 && v[3] == 1 && v[4] == 0) {
            part.b[k + 16] = 1;
            patched = true;
        }
    }
    ASSERT_TRUE(patched);
    part.save(dir.file("part.bin"));

    TAVSimModel model(5);
    {
        TAVCoreObjectFile in;
        ASSERT_TRUE(in.OpenRead(dir.file("part.bin")));
        ASSERT_TRUE(model.LoadObjectDataPart(in));
    }
    ASSERT_TRUE(model.GetWireMdlViewMode());
    const int wireList = int(glGenLists(1));
    model.SetWireMdlIndex(wireList);
    ASSERT_TRUE(model.ReadViewModel(dir.file("view.tsm")));
    ASSERT_TRUE(model.CreateViewAISObject());
    EXPECT_TRUE(listExists(model.GetAISIndex()));
    EXPECT_TRUE(listExists(wireList));
    EXPECT_EQ(model.GetBoundingBox().GetMax().z, 3.0);

    // Half a pixel off the grid, so the outline at y = 0 runs through pixel centres.
    render(model, -2.05, -2.05, 0.1);
    EXPECT_EQ(colourAt(5.0, 5.0), kStockColour);
    EXPECT_NEAR(heightAt(5.0, 5.0), 3.0, 0.01);

    // The outline loop drawn alone lights the pixels along the box's top edges.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glColor3d(1.0, 1.0, 1.0);
    model.DisplayWireMdl();
    glFinish();
    EXPECT_EQ(colourAt(5.0, 0.0), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(colourAt(5.0, 5.0), kBackground);

    const int baseList = model.GetAISIndex();
    model.Clear();
    EXPECT_FALSE(listExists(baseList));
    EXPECT_FALSE(listExists(wireList));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
