// Solids and faces written by an outside CAD library (as they are and with every surface a
// B-spline, as trimmed surfaces and as B-rep solids, one in inches): every face gives a patch
// set trimmed by its loops (or the documented fall-back), and each face's area, each solid's
// total area and a B-rep solid's volume agree with what the outside library reads.
#include "iges/base/SgList.h"
#include "iges/convert/SgBezierSurface.h"
#include "iges/convert/SgLoop.h"
#include "iges/entities/IgBrep.h"
#include "iges/entities/IgSplineCurves.h"
#include "iges/entities/IgSurfaces.h"
#include "iges/entities/IgTrimming.h"
#include "iges/file/Directory.h"
#include "iges/tests/IgesTestSupport.h"
#include "iges/tests/OutsideShapes.h"
#include "iges/tests/SurfaceArea.h"

#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <IGESControl_Reader.hxx>
#include <IGESData_IGESEntity.hxx>
#include <IGESData_IGESModel.hxx>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

using namespace igestest;

namespace {

constexpr double kRelative = 1e-3;
// The outside library integrates adaptively to this relative accuracy (its default Gauss rule
// is off by some tenths of a per cent on rational surfaces).
constexpr double kOracleEpsilon = 1e-7;

int surfaceTypeOf(int sequence)
{
    const Directory* entry = sequence ? Directory::getDirectory(sequence) : nullptr;
    return entry ? entry->entityType() : 0;
}

// A list holding the loops of a model-space face in parameter space, each oriented the way the
// importer leaves it (outer counter-clockwise, inner clockwise).
SgList* mappedLoops(SgBezierSurface* patch, const std::vector<SgLoop*>& modelLoops)
{
    auto* list = new SgList();
    for (SgLoop* loop : modelLoops) {
        loop->check_outer_loop(patch)->unref(); // corrects the model-space loop
        SgLoop* uw = loop->check_outer_loop(patch);
        list->appendLast(uw);
        uw->unref();
    }
    return list;
}

struct FaceResult {
    bool computed = false;
    double area = 0.0;
    double volume = 0.0;
};

// Our patch and loops for one face entity (144 or 510).
FaceResult measure(IgEntity* face, bool brep)
{
    FaceResult r;
    const int surface = brep ? static_cast<IgFace*>(face)->surface : static_cast<IgTrimmedSurface*>(face)->surface;
    Ref<SgBezierSurface> patch(face->getBezierPatch());
    const int type = surfaceTypeOf(surface);
    if (type != 128) {
        // No generator is installed here and analytic B-rep surfaces have no class: the
        // importer reports the face instead.
        EXPECT_FALSE(patch) << "surface type " << type;
        return r;
    }
    EXPECT_TRUE(patch);
    if (!patch)
        return r;
    auto integrate = [&](SgList* loops) {
        r.area = faceIntegral(*patch, areaElement, loops);
        r.volume = faceIntegral(*patch, volumeElement, loops);
        r.computed = true;
    };
    std::vector<SgLoop*> modelLoops;
    if (!brep) {
        auto* trimmed = static_cast<IgTrimmedSurface*>(face);
        Ref<SgFace> uw(trimmed->getFaceBCurve());
        if (uw) {
            integrate(uw->loopList());
            return r;
        }
        Ref<SgFace> model(trimmed->getFace());
        if (!model) {
            Ref<SgList> list(new SgList());
            list->append(SgLoop::unitSquare());
            integrate(list.get());
            return r;
        }
        for (SgList_Cell* c = model->loopList()->getTop(); c; c = c->next())
            modelLoops.push_back(static_cast<SgLoop*>(c->item()));
        Ref<SgList> mapped(mappedLoops(patch.get(), modelLoops));
        integrate(mapped.get());
        return r;
    }
    Ref<SgLoop> outer(face->getOuterBoundary(1));
    if (outer) {
        Ref<SgList> list(new SgList());
        list->appendLast(outer.get());
        Ref<SgList> inner(face->getInnerBoundary(1));
        if (inner)
            for (SgList_Cell* c = inner->getTop(); c; c = c->next())
                list->appendLast(c->item());
        integrate(list.get());
        return r;
    }
    Ref<SgLoop> model(face->getOuterBoundary(0));
    EXPECT_TRUE(model);
    Ref<SgList> inner(face->getInnerBoundary(0));
    if (model)
        modelLoops.push_back(model.get());
    if (inner)
        for (SgList_Cell* c = inner->getTop(); c; c = c->next())
            modelLoops.push_back(static_cast<SgLoop*>(c->item()));
    Ref<SgList> mapped(mappedLoops(patch.get(), modelLoops));
    integrate(mapped.get());
    return r;
}

struct Oracle {
    IGESControl_Reader reader;
    bool read(const std::string& path) { return reader.ReadFile(path.c_str()) == IFSelect_RetDone; }
    // The area the outside library gives the shape of one entity.
    double entityArea(int sequence)
    {
        const Handle(IGESData_IGESEntity) entity = reader.IGESModel()->Entity((sequence + 1) / 2);
        reader.ClearShapes();
        if (!reader.TransferEntity(entity) || reader.NbShapes() == 0)
            return -1.0;
        GProp_GProps props;
        BRepGProp::SurfaceProperties(reader.OneShape(), props, kOracleEpsilon);
        return props.Mass();
    }
    TopoDS_Shape all()
    {
        reader.ClearShapes();
        reader.TransferRoots();
        return reader.OneShape();
    }
};

struct Variant {
    bool nurbs;
    bool brep;
    bool inch;
};

class OutsideSurfaceFiles : public ::testing::TestWithParam<Variant> {
protected:
    void SetUp() override { SgGeometry::tolerance = 1e-5; }
    void TearDown() override { SgGeometry::tolerance = 0.001; }
    TempDir dir;
};

} // namespace

TEST_P(OutsideSurfaceFiles, FacesAreasAndVolumesAgreeWithTheOutsideReader)
{
    const Variant v = GetParam();
    const double scale = v.inch ? 25.4 : 1.0;
    for (const OutsideShape& shape : outsideShapes()) {
        if (v.inch && shape.name != "box" && shape.name != "cylinder cut by an inclined plane")
            continue;
        SCOPED_TRACE(shape.name);
        const std::string path = dir.path("model.igs");
        ASSERT_TRUE(writeOutside(v.nurbs ? nurbsConverted(shape.shape) : shape.shape, path, v.brep, v.inch));
        ParsedFile parsed(path);
        ASSERT_EQ(parsed.code, 0);
        Oracle oracle;
        ASSERT_TRUE(oracle.read(path));

        // Shell orientation of every face (B-rep): the solid's flag times the shell's.
        std::map<int, int> faceSign;
        for (int i = 0; i < Directory::numberOfDirectory(); ++i) {
            const Directory* entry = Directory::getDirectoryTable(i);
            if (entry->entityType() != 186)
                continue;
            Ref<IgEntity> solid(entry->createEntity());
            auto* s = static_cast<IgSolidBrep*>(solid.get());
            Ref<IgEntity> shellEntity(s->shellEntity());
            ASSERT_TRUE(shellEntity);
            auto* shell = static_cast<IgShell*>(shellEntity.get());
            for (int f = 0; f < shell->numberOfFaces(); ++f)
                faceSign[shell->facePointer(f)] = (shell->faceOrientation(f) ? 1 : -1) * (s->orientation ? 1 : -1);
        }

        int faces = 0, computed = 0;
        double total = 0.0, volume = 0.0;
        for (int i = 0; i < Directory::numberOfDirectory(); ++i) {
            const Directory* entry = Directory::getDirectoryTable(i);
            if (entry->entityType() != (v.brep ? 510 : 144))
                continue;
            ++faces;
            SCOPED_TRACE("face DE " + std::to_string(entry->sequenceNo()));
            Ref<IgEntity> face(entry->createEntity());
            ASSERT_TRUE(face);
            const FaceResult r = measure(face.get(), v.brep);
            if (!r.computed)
                continue;
            ++computed;
            const double area = std::abs(r.area) * scale * scale;
            total += area;
            volume += faceSign.count(entry->sequenceNo()) ? faceSign[entry->sequenceNo()] * r.volume : 0.0;
            const double expected = oracle.entityArea(entry->sequenceNo());
            if (expected > 0.0) {
                EXPECT_NEAR(area, expected, kRelative * expected);
            }
        }
        EXPECT_GT(faces, 0);
        if (v.nurbs) {
            EXPECT_EQ(computed, faces);
        }
        if (computed != faces)
            continue;
        const TopoDS_Shape whole = oracle.all();
        GProp_GProps surfaceProps;
        BRepGProp::SurfaceProperties(whole, surfaceProps, kOracleEpsilon);
        EXPECT_NEAR(total, surfaceProps.Mass(), kRelative * surfaceProps.Mass());
        if (v.brep && shape.solid) {
            GProp_GProps volumeProps;
            BRepGProp::VolumeProperties(whole, volumeProps, kOracleEpsilon);
            const double ours = volume * scale * scale * scale;
            EXPECT_NEAR(ours, volumeProps.Mass(), kRelative * std::abs(volumeProps.Mass()));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, OutsideSurfaceFiles,
                         ::testing::Values(Variant{false, false, false}, Variant{false, true, false},
                                           Variant{true, false, false}, Variant{true, true, false},
                                           Variant{true, false, true}, Variant{true, true, true}),
                         [](const auto& info) {
                             return std::string(info.param.nurbs ? "Nurbs" : "AsIs") +
                                    (info.param.brep ? "Brep" : "Faces") + (info.param.inch ? "Inch" : "");
                         });

TEST(OutsideSurfaceModelSpace, ModelSpaceLoopsTrimTheFacesToo)
{
    // The same faces trimmed the importer's other way: model-space loops oriented against the
    // patch by check_outer_loop, then mapped into the parameter square by the library. On a
    // closed patch the loop check_outer_loop measured (seam sides decided) is used; that is
    // checked on the cylinders, whose loops run along the seam and around the closed direction.
    SgGeometry::tolerance = 1e-5;
    TempDir dir;
    int mappedFaces = 0, seamFaces = 0;
    for (const OutsideShape& shape : outsideShapes()) {
        SCOPED_TRACE(shape.name);
        const std::string path = dir.path("model.igs");
        ASSERT_TRUE(writeOutside(nurbsConverted(shape.shape), path, false));
        ParsedFile parsed(path);
        ASSERT_EQ(parsed.code, 0);
        Oracle oracle;
        ASSERT_TRUE(oracle.read(path));
        for (int i = 0; i < Directory::numberOfDirectory(); ++i) {
            const Directory* entry = Directory::getDirectoryTable(i);
            if (entry->entityType() != 144)
                continue;
            SCOPED_TRACE("face DE " + std::to_string(entry->sequenceNo()));
            Ref<IgEntity> face(entry->createEntity());
            Ref<SgBezierSurface> patch(face->getBezierPatch());
            ASSERT_TRUE(patch);
            const bool closed = patch->gettype()[0] || patch->gettype()[1];
            if (closed && shape.name.find("cylinder") == std::string::npos)
                continue;
            Ref<SgFace> model(face->getFace());
            ASSERT_TRUE(model);
            Ref<SgList> loops(new SgList());
            bool seam = false;
            for (SgList_Cell* c = model->loopList()->getTop(); c; c = c->next()) {
                auto* loop = static_cast<SgLoop*>(c->item());
                loop->check_outer_loop(patch.get())->unref();
                if (!closed) {
                    Ref<SgLoop> uw(patch->convert_xyz_loop_to_uw_loop(loop, 1e-4, 0.0));
                    ASSERT_TRUE(uw);
                    loops->appendLast(uw.get());
                    continue;
                }
                SgLoop* measured = loop->check_outer_loop(patch.get());
                loops->appendLast(measured);
                measured->unref();
                seam = true;
            }
            ++(seam ? seamFaces : mappedFaces);
            const double area = faceIntegral(*patch, areaElement, loops.get());
            const double expected = oracle.entityArea(entry->sequenceNo());
            EXPECT_NEAR(area, expected, kRelative * expected);
        }
    }
    EXPECT_GT(mappedFaces, 40);
    EXPECT_GE(seamFaces, 2);
    SgGeometry::tolerance = 0.001;
}

namespace {

void release(SgObject* object)
{
    if (object) {
        object->ref();
        object->unref();
    }
}

} // namespace

TEST(OutsideSurfaceCutFiles, SurfaceFilesCutShortEndWithACode)
{
    // A plate with holes as trimmed surfaces and as a B-rep, cut short at every 211th byte:
    // whatever entries remain convert or fail with a code.
    testing::internal::CaptureStdout();
    TempDir dir;
    const TopoDS_Shape plate = nurbsConverted(outsideShapes()[6].shape);
    int converted = 0;
    for (bool brep : {false, true}) {
        const std::string path = dir.path("whole.igs");
        ASSERT_TRUE(writeOutside(plate, path, brep));
        std::ifstream in(path, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        const std::string whole = bytes.str();
        // With the original terminate record put back, so that the counts promise records the
        // file no longer holds.
        const std::string terminate = whole.substr(whole.rfind('\n', whole.size() - 2) + 1);
        for (std::size_t cut = 0; cut < whole.size(); cut += 211) {
            Ref<SgIgesFile> file(new SgIgesFile());
            const std::string part = dir.write("cut.igs", whole.substr(0, cut) + "\n" + terminate);
            if (file->targetFile(part.c_str()) != 0 || file->parse() != 0)
                continue;
            for (int i = 0; i < Directory::numberOfDirectory(); ++i) {
                IgEntity* entity = Directory::getDirectoryTable(i)->createEntity();
                if (!entity)
                    continue;
                entity->ref();
                SgBezierSurface* patch = entity->getBezierPatch();
                converted += patch ? 1 : 0;
                release(patch);
                for (int uw = 0; uw <= 1; ++uw) {
                    release(entity->getOuterBoundary(uw));
                    release(entity->getInnerBoundary(uw));
                }
                release(entity->getTrimmedSurface());
                entity->unref();
            }
        }
    }
    testing::internal::GetCapturedStdout();
    EXPECT_GT(converted, 0);
}
