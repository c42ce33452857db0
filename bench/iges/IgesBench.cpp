// Reading the surfaces of an IGES file: a filleted block with twenty holes (86 faces), every
// surface converted to a B-spline, written as trimmed surfaces and as a B-rep solid. igesconv
// parses the file and translates it with translators that ask every face for its patch set and
// its parameter-space trimming loops; the outside CAD library reads the same file and
// transfers its roots. Its meshing of the transferred solid is reported on its own.
#include "iges/base/SgList.h"
#include "iges/convert/SgBezierSurface.h"
#include "iges/convert/SgLoop.h"
#include "iges/entities/IgBrep.h"
#include "iges/entities/IgTrimming.h"
#include "iges/file/Directory.h"
#include "iges/file/Factory.h"
#include "iges/file/SgIgesFile.h"
#include "iges/tests/IgesFixture.h"
#include "iges/tests/OutsideShapes.h"
#include "platform/ScratchFile.h"

#include <BRepMesh_IncrementalMesh.hxx>
#include <BRepTools.hxx>
#include <IGESControl_Reader.hxx>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>
#include <string>

namespace {

struct Files {
    igestest::TempDir dir;
    std::string faces = dir.path("block-faces.igs");
    std::string brep = dir.path("block-brep.igs");
    Files()
    {
        const TopoDS_Shape block = igestest::nurbsConverted(igestest::filletedBlock());
        igestest::writeOutside(block, faces, false);
        igestest::writeOutside(block, brep, true);
    }
};

const Files& files()
{
    static const Files f;
    return f;
}

int patches = 0;
int loops = 0;
long cells = 0;

void release(SgObject* object)
{
    if (object) {
        object->ref();
        object->unref();
    }
}

// A face: its patch set and its loops in parameter space (the way the importer asks first).
void takeFace(IgEntity* face)
{
    SgBezierSurface* patch = face->getBezierPatch();
    patches += patch ? 1 : 0;
    cells += patch ? patch->getnpu() * patch->getnpw() : 0;
    release(patch);
    SgLoop* outer = face->getOuterBoundary(1);
    loops += outer ? 1 : 0;
    release(outer);
    release(face->getInnerBoundary(1));
}

int translateTrimmed(IgEntity* entity, double*)
{
    auto* trimmed = static_cast<IgTrimmedSurface*>(entity);
    SgTrimmedBezierSurface* t = trimmed->getTrimmedSurface();
    patches += t && t->patch() ? 1 : 0;
    cells += t && t->patch() ? t->patch()->getnpu() * t->patch()->getnpw() : 0;
    loops += t && t->parameterFace() ? 1 : 0;
    release(t);
    return 0;
}

int translateSolid(IgEntity* entity, double*)
{
    IgEntity* shellEntity = static_cast<IgSolidBrep*>(entity)->shellEntity();
    if (!shellEntity)
        return -1;
    shellEntity->ref();
    auto* shell = static_cast<IgShell*>(shellEntity);
    for (int i = 0; i < shell->numberOfFaces(); ++i)
        if (IgEntity* face = shell->faceEntity(i)) {
            face->ref();
            takeFace(face);
            face->unref();
        }
    shellEntity->unref();
    return 0;
}

void readOurs(benchmark::State& state, const std::string& path, bool brep)
{
    Factory::setTranslator(144, 0, translateTrimmed);
    Factory::setTranslator(186, 0, translateSolid);
    // The library's progress lines go to standard output: silenced while timing.
    std::optional<platform::SilencedStdout> silenced(std::in_place);
    int visited = 0;
    for (auto _ : state) {
        patches = loops = 0;
        cells = 0;
        auto* file = new SgIgesFile();
        file->ref();
        if (file->targetFile(path.c_str()) != 0 || file->parse() != 0) {
            state.SkipWithError("cannot read the file");
            file->unref();
            break;
        }
        file->translate(0, 0);
        visited = patches;
        // The writer may file every entity under one dependent group, which the translation
        // loop does not descend into; the faces are then taken from the directory.
        if (patches == 0)
            for (int i = 0; i < Directory::numberOfDirectory(); ++i) {
                const Directory* entry = Directory::getDirectoryTable(i);
                const int type = entry->entityType();
                if (type != (brep ? 186 : 144))
                    continue;
                IgEntity* e = entry->createEntity();
                if (!e)
                    continue;
                e->ref();
                brep ? translateSolid(e, nullptr) : translateTrimmed(e, nullptr);
                e->unref();
            }
        file->unref();
    }
    silenced.reset();
    state.counters["patches"] = patches;
    state.counters["by_loop"] = visited;
    state.counters["trimmed"] = loops;
    state.counters["bicubics"] = static_cast<double>(cells);
}

void BM_Igesconv_Faces(benchmark::State& state)
{
    readOurs(state, files().faces, false);
}
void BM_Igesconv_Brep(benchmark::State& state)
{
    readOurs(state, files().brep, true);
}

void readOutside(benchmark::State& state, const std::string& path)
{
    int shapes = 0;
    for (auto _ : state) {
        IGESControl_Reader reader;
        reader.ReadFile(path.c_str());
        reader.TransferRoots();
        shapes = reader.NbShapes();
        benchmark::DoNotOptimize(shapes);
    }
    state.counters["shapes"] = shapes;
}

void BM_Outside_Faces(benchmark::State& state)
{
    readOutside(state, files().faces);
}
void BM_Outside_Brep(benchmark::State& state)
{
    readOutside(state, files().brep);
}

void BM_Outside_Mesh(benchmark::State& state)
{
    IGESControl_Reader reader;
    reader.ReadFile(files().brep.c_str());
    reader.TransferRoots();
    const TopoDS_Shape shape = reader.OneShape();
    for (auto _ : state) {
        BRepMesh_IncrementalMesh mesh(shape, 0.001, true, 0.5, false);
        benchmark::DoNotOptimize(mesh.IsDone());
        BRepTools::Clean(shape);
    }
}

} // namespace

BENCHMARK(BM_Igesconv_Faces)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Outside_Faces)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Igesconv_Brep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Outside_Brep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Outside_Mesh)->Unit(benchmark::kMillisecond);
