// bench-view: one frame of the main window's 3D view (`RenderScene`) with a 1,000,000-triangle
// model and a 1,000,000-point tool path, 1280 x 800, in an off-screen EGL context, against
//   - ClientArrays: a plain OpenGL 1.1 client-array draw (glDrawArrays) of the same triangles
//     (vertices and normals) and the same path strips, and
//   - DisplayListsOnly: a bare frame that only clears and calls the model's and the path's
//     display lists, to show what the view adds around them.
// Every frame ends with glFinish, so the times are whole frames. Ratios are read from the
// reported times (RenderScene / ClientArrays must stay at most 1.5).
#include "app/document/CCarvonaDoc.h"
#include "app/shell/CCarvonaView.h"

#include "core/job/TAVFile.h"
#include "core/job/TAVProcess.h"
#include "core/job/TAVProject.h"
#include "core/model/TAVModel.h"
#include "core/model/TAVTriModel.h"
#include "core/model/TAVTriSurface.h"
#include "core/view/tests/OffscreenHost.h"
#include "math/TPMYCLFile.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

namespace fs = std::filesystem;

// These sizes keep the three benchmarks comparable: the strip offsets in ClientArrays rely on
// kStripPoints points in each strip, and the host, the view and the frame all use the same width
// and height.
constexpr int kWidth = 1280;
constexpr int kHeight = 800;
constexpr int kGrid = 500;    // 500 x 1000 quads, two triangles each: 1,000,000 triangles
constexpr int kStrips = 1000; // 1000 strips of 1000 points: 1,000,000 points
constexpr int kStripPoints = 1000;
constexpr int kSurfaceTriangles = 100000;

// Puts a finished job straight into the document through the inherited member, so the scene needs
// no job file of its own to open.
class BenchDocument : public CCarvonaDoc {
public:
    void AdoptJob(std::unique_ptr<TAVFile> job) { m_pTAVFile = std::move(job); }
};

/// A wavy height field of 1,000,000 triangles over 100 x 200 mm.
double heightAt(double x, double y)
{
    // Stays within -5 to 5 mm. Model and path both take their z from here, so the path follows the
    // surface.
    return 5.0 * std::sin(x * 0.2) * std::cos(y * 0.1);
}

// Holds everything the three benchmarks share: the view with its job, the two display lists and
// the same geometry as float arrays. The constructor stops early when there is no host, leaving
// `ok` false and the arrays empty, so `ok` must be checked before anything else is used.
struct Scene {
    Scene()
    {
        // QApplication keeps references to argc and argv for its whole life, so they are static
        // and not locals of the constructor.
        static int argc = 1;
        static char name[] = "bench-view";
        static char* argv[] = {name, nullptr};
        // The 0 keeps a platform the caller has already set. It must come before QApplication,
        // which reads the variable when it is built.
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        application = std::make_unique<QApplication>(argc, argv);
        // The process id keeps the folders of two runs at the same time apart.
        folder = fs::temp_directory_path() / ("bench-view-" + std::to_string(QCoreApplication::applicationPid()));
        fs::create_directories(folder);
        view = std::make_unique<CCarvonaView>(&document);
        // Comes before the model and the path because display lists can only be made with an
        // OpenGL context.
        ok = view->AttachHost(&host, kWidth, kHeight);
        if (!ok)
            return;

        // The model, through its file as an import brings it.
        TAVTriModel triangles;
        TAVTriSurface surface;
        // Cells are 0.2 mm in x and 0.2 * 0.2 = 0.04 mm in y, so 500 x 1000 of them cover 100 x 40
        // mm, the area the path strips run over.
        const double step = 0.2;
        for (int i = 0; i < kGrid; ++i) {
            for (int j = 0; j < 2 * kGrid; ++j) {
                const double x0 = i * step, x1 = (i + 1) * step, y0 = j * step * 0.2, y1 = (j + 1) * step * 0.2;
                const TPMVec3D a(x0, y0, heightAt(x0, y0)), b(x1, y0, heightAt(x1, y0));
                const TPMVec3D c(x1, y1, heightAt(x1, y1)), d(x0, y1, heightAt(x0, y1));
                surface.AddTriangle(a, b, c);
                surface.AddTriangle(a, c, d);
                // Triangles come in pairs, so a surface is full at exactly 100,000, after 50,000
                // cells. The 500,000 cells make ten surfaces, and the check after the loops finds
                // a remainder only if the constants change.
                if (surface.GetTriNumber() >= kSurfaceTriangles) {
                    triangles.AddTriSurface(surface);
                    surface = TAVTriSurface();
                }
            }
        }
        if (surface.GetTriNumber() > 0)
            triangles.AddTriSurface(surface);
        auto job = std::make_unique<TAVFile>();
        job->SetTargetWorkSpaceName(folder.string(), true);
        const std::string modelFile = (folder / "wave.mdl").string();
        // Each step needs the one before it, and the first failure skips the rest and leaves `ok`
        // false.
        ok = triangles.WriteModel(modelFile.c_str()) && job->OpenTavMdlFile(modelFile, true) == 0 &&
             job->GetModel()->CreateAISObject(0.0);

        // The path: parallel strips over the model, read back from its YCL file.
        TPMCLPath path;
        for (int s = 0; s < kStrips; ++s) {
            TPMCLPathElm strip;
            for (int p = 0; p < kStripPoints; ++p) {
                // Points run from 0 to 99.9 mm in x and strips from 0 to 39.96 mm in y, 1 mm above
                // the surface.
                const double x = p * 0.1;
                const double y = s * 0.04;
                strip.AddPoint(TPMVec3D(x, y, heightAt(x, y) + 1.0));
            }
            path.AddElm(strip);
        }
        auto* process = new TAVProcess;
        process->SetProcessName("finish");
        process->SetYCLFileName((folder / "path.ycl").string());
        // The file name has to be set first, since both the write and the read back depend on it.
        // A failure of the model carries over through `ok` and skips the path's file and list.
        ok = ok && TPMYCLFile::Write(path, process->GetYCLFileName().c_str(), TPMYCLFile::LocalTimeNow()) &&
             process->ReadCLPath() && process->CreateCLAISObject(0);
        process->SetIsDisplay(true);
        job->GetTAVProject()->Append(process);
        // Both list numbers are fetched before the job is moved into the document, after which
        // `job` is null.
        modelList = static_cast<GLuint>(job->GetModel()->GetAISIndex());
        pathList = static_cast<GLuint>(process->GetAISIndex());
        document.AdoptJob(std::move(job));
        // Sent only once the document holds the job, so that a view told of it can find it there.
        document.UpdateAllViews(kHintNewJob);

        // The same geometry as client arrays.
        for (int k = 0; k < triangles.GetSurfaceNumber(); ++k) {
            for (const TPMTriangle& t : triangles.GetSurface(k).GetTriangles()) {
                TPMVec3D n = t.GetNorVec();
                // Lighting needs unit normals. No cell is flat in x or y, so the length is never
                // zero here.
                n = n / n.Length();
                for (const TPMVec3D& v : {t.V0, t.V1, t.V2}) {
                    vertices.insert(vertices.end(),
                                    {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)});
                    // The facet normal is stored once per corner because the normal array is read
                    // in step with the vertices: 3,000,000 entries in each.
                    normals.insert(normals.end(),
                                   {static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z)});
                }
            }
        }
        // Strips are packed end to end without separators, so strip 3 starts at point 3000.
        for (int s = 0; s < path.GetSize(); ++s) {
            const TPMCLPathElm& strip = path.GetElm(s);
            for (int p = 0; p < strip.GetSize(); ++p)
                points.insert(points.end(), {static_cast<float>(strip[p].x), static_cast<float>(strip[p].y),
                                             static_cast<float>(strip[p].z)});
        }
    }
    ~Scene()
    {
        // The view goes first, while the document and host it was given pointers to still exist.
        // The error code keeps a failed removal from throwing out of the destructor.
        view.reset();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    // Declared first and so destroyed last, after the document and the host.
    std::unique_ptr<QApplication> application;
    fs::path folder;
    viewtest::OffscreenHost host{kWidth, kHeight};
    BenchDocument document;
    std::unique_ptr<CCarvonaView> view;
    bool ok = false;
    GLuint modelList = 0;
    GLuint pathList = 0;
    std::vector<float> vertices;
    std::vector<float> normals;
    std::vector<float> points;
};

// The scene is built on the first call, which each benchmark makes before its timing loop, so the
// building is never part of a frame time.
Scene& scene()
{
    static Scene instance;
    return instance;
}

void RenderScene(benchmark::State& state)
{
    Scene& s = scene();
    if (!s.ok) {
        state.SkipWithError("no off-screen OpenGL context or scene");
        return;
    }
    // There is no glFinish in this loop: the view's own frame must end with one for the times to
    // compare.
    for (auto _ : state)
        s.view->RenderScene();
}

void ClientArrays(benchmark::State& state)
{
    Scene& s = scene();
    if (!s.ok) {
        state.SkipWithError("no off-screen OpenGL context or scene");
        return;
    }
    // All state is set and undone within the frame, so each pass starts alike and pays the same
    // cost.
    for (auto _ : state) {
        s.view->Viewer()->PreDrawGL();
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_NORMAL_ARRAY);
        glVertexPointer(3, GL_FLOAT, 0, s.vertices.data());
        glNormalPointer(GL_FLOAT, 0, s.normals.data());
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(s.vertices.size() / 3));
        // The path has no normals. Left on, the array would feed triangle normals to its points.
        glDisableClientState(GL_NORMAL_ARRAY);
        glDisable(GL_LIGHTING);
        glVertexPointer(3, GL_FLOAT, 0, s.points.data());
        for (int strip = 0; strip < kStrips; ++strip)
            glDrawArrays(GL_LINE_STRIP, strip * kStripPoints, kStripPoints);
        glDisableClientState(GL_VERTEX_ARRAY);
        // Waits until the drawing is done; without it the loop would time only the handing over of
        // commands.
        glFinish();
    }
}

void DisplayListsOnly(benchmark::State& state)
{
    Scene& s = scene();
    if (!s.ok) {
        state.SkipWithError("no off-screen OpenGL context or scene");
        return;
    }
    // Uses the same start of frame and light as ClientArrays, so the two differ only in how the
    // geometry reaches OpenGL.
    for (auto _ : state) {
        s.view->Viewer()->PreDrawGL();
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        glCallList(s.modelList);
        glDisable(GL_LIGHTING);
        glCallList(s.pathList);
        glFinish();
    }
}

} // namespace

// At least two seconds of frames per benchmark steadies the averages that the ratios are taken
// from.
BENCHMARK(RenderScene)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(ClientArrays)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(DisplayListsOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);
