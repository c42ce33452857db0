// The milling document facade: documents made, saved and opened again, entities with their
// layers, colours and pictures, picking, the model box and the layer tables kept per work piece.
#include "kernel/milling/KQWorkbay.h"

#include "kernel/milling/KQGeneralParameter.h"
#include "kernel/milling/KQLayerInfo.h"
#include "kernel/milling/KQMillingInfo.h"
#include "kernel/milling/KQPictureSearch.h"
#include "kernel/milling/KQProject.h"
#include "kernel/milling/KQWorkPiece.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmParam.h"
#include "kernel/model/PmPoint.h"
#include "kernel/model/PmPolygonSurface.h"
#include "kernel/model/PmSurface.h"
#include "kernel/model/SfDrawModel.h"
#include "kernel/model/SfEntity.h"
#include "kernel/model/SfModel.h"
#include "kernel/model/SfPicture.h"
#include "kernel/model/PrRootNode.h"
#include "kernel/model/tests/ObjectStream.h"
#include "kernel/values/SpString.h"
#include "platform/PrivateTempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using kqtest::Held;

// The protected steps are reached the way a derived document class reaches them.
class Workbay : public KQWorkbay {
public:
    using KQWorkbay::BuildPicture;
    using KQWorkbay::CreateTrianglePolygon;
};

// Returns a new line owned by the caller. Most tests hand it straight to the workbay; where the
// workbay refuses it, the test keeps it in a Held.
PmLine* line(double x0, double y0, double z0, double x1, double y1, double z1)
{
    return new PmLine(SpCoord3(x0, y0, z0), SpCoord3(x1, y1, z1));
}

/// Two triangles forming the unit square with its corner at (x, y, z).
PmPolygonSurface* square(double x, double y, double z)
{
    // The box is the lower corner followed by the upper one. The square is flat, so both have the
    // same z.
    const double box[6] = {x, y, z, x + 1, y + 1, z};
    auto* surface = new PmPolygonSurface(8, box);
    // The square is split along the diagonal from (x, y) to (x + 1, y + 1). Both triangles run
    // counter-clockwise seen from +z, so they face the same way.
    const double a[9] = {x, y, z, x + 1, y, z, x + 1, y + 1, z};
    const double b[9] = {x, y, z, x + 1, y + 1, z, x, y + 1, z};
    surface->AddStlPolygonEx(a, nullptr);
    surface->AddStlPolygonEx(b, nullptr);
    return surface;
}

// Returns the string by value. A caller that passes c_str() of the result directly may do so only
// within the same full expression; tests that need the path again store it first.
std::string fileIn(const platform::PrivateTempFolder& folder, const char* name)
{
    return (folder.path() / name).string();
}

} // namespace

TEST(Workbay, WithoutADocumentNothingIsSavedOrAdded)
{
    platform::PrivateTempFolder folder("workbay");
    KQWorkbay bay;
    const std::string path = fileIn(folder, "never.tvm");
    EXPECT_EQ(bay.SaveDocument(path.c_str(), 0, nullptr), -1);
    EXPECT_FALSE(std::filesystem::exists(path));
    // The geometry stays in a Held because the workbay refuses it twice, so the test must release
    // it itself.
    Held<PmLine> geometry(line(0, 0, 0, 1, 0, 0));
    EXPECT_EQ(bay.AddEntity(geometry.p, 1, 0), -1);
    EXPECT_EQ(bay.NewEntity(geometry.p), nullptr);
    double box[6] = {};
    EXPECT_EQ(bay.GetBoundary(box, false), -1);
    EXPECT_EQ(bay.GetModelRoot(), nullptr);
    EXPECT_EQ(bay.GetMillingRoot(), nullptr);
}

TEST(Workbay, AddedEntitiesTakeLayerColourAndPictureAsAsked)
{
    KQWorkbay bay;
    ASSERT_EQ(bay.NewDocument(), 0);
    ASSERT_NE(bay.GetModelRoot(), nullptr);
    // A new document has no current layer, which is reported as -1. That is separate from the
    // default layer 1 that an entity gets when -1 is passed below.
    EXPECT_EQ(bay.GetLayerInfo()->GetCurrentLayerIndex(), -1);

    struct Case {
        const char* what;
        int picture;
        int layer;
        int expectedLayer;
    };
    const Case cases[] = {
        {"layer -1 keeps the default layer, no picture", 0, -1, 1},
        {"layer 3, no picture", 0, 3, 3},
        {"layer 0 with a picture", 1, 0, 0},
    };
    // Entity numbers start at 1 and follow the order of adding, so this counter predicts the
    // number for the lookups by GetEntity and GetPicture.
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(bay.AddEntity(line(0, 0, 0, 1, 0, 0), c.picture, c.layer), 0);
        ++number;
        SfEntity* entity = bay.GetEntity(number);
        ASSERT_NE(entity, nullptr);
        EXPECT_EQ(entity->layerNo(), c.expectedLayer);
        // AddEntity sets colour 14 whatever the layer or picture argument, so the same value is
        // expected in each row.
        EXPECT_EQ(entity->lineColor(), 14);
        SfPicture* picture = bay.GetPicture(number);
        if (c.picture == 0) {
            EXPECT_EQ(picture, nullptr);
        } else {
            ASSERT_NE(picture, nullptr);
            EXPECT_EQ(picture->entityNo(), number);
        }
    }

    // The entity overload colours too; NewEntity numbers without colour or picture.
    SfEntity* own = bay.GetModelRoot()->newEntity();
    own->geometry(line(0, 0, 0, 0, 1, 0));
    EXPECT_EQ(bay.AddEntity(own, 1), 0);
    // The three rows above took numbers 1 to 3. The number is assigned when the entity is added,
    // so `own` gets 4 here although it was created earlier.
    EXPECT_EQ(own->entityNo(), 4);
    EXPECT_EQ(own->lineColor(), 14);
    EXPECT_NE(bay.GetPicture(4), nullptr);
    SfEntity* plain = bay.NewEntity(line(0, 0, 0, 0, 0, 1));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->entityNo(), 5);
    EXPECT_NE(plain->lineColor(), 14);
    EXPECT_EQ(bay.GetPicture(5), nullptr);
    // CreatePicture also enters the picture in the document: GetPicture(5) gave null just before
    // and now returns the same object.
    SfPicture* made = bay.CreatePicture(plain);
    EXPECT_EQ(made, bay.GetPicture(5));
}

TEST(Workbay, ModelBoxSkipsTinyEntitiesAndTheCacheKeepsTheFirstBox)
{
    KQWorkbay bay;
    bay.NewDocument();
    bay.AddEntity(line(0, 0, 0, 10, 5, 2), 0, -1);
    // A point far away and a line shorter than 0.0001 on every axis do not widen the box.
    const double far[3] = {100, 100, 100};
    // A point has no extent on any axis, so it falls under the same rule as the tiny line. If it
    // counted, the upper corner would move to (100, 100, 100).
    bay.AddEntity(new PmPoint(far), 0, -1);
    bay.AddEntity(line(-50, -50, -50, -50.00005, -50.00005, -50.00005), 0, -1);
    // A hidden entity does not count either.
    SfEntity* hidden = bay.NewEntity(line(-20, 0, 0, -10, 0, 0));
    hidden->setVisible(4, 0);

    double box[6] = {};
    // The result is the number of entities that shaped the box. Of the four added, only the first
    // line counts, so it is 1.
    EXPECT_EQ(bay.GetBoundary(box, true), 1);
    const double expected[6] = {0, 0, 0, 10, 5, 2};
    for (int i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(box[i], expected[i]) << i;

    // This line reaches beyond the stored box. With `true` the old box comes back, still with x
    // from 0 and a count of 1; with `false` the box is worked out again, giving x from -5 and a
    // count of 2. The upper z stays 2 because the new line ends at z = 0.
    bay.AddEntity(line(-5, -5, -5, 0, 0, 0), 0, -1);
    double cached[6] = {};
    EXPECT_EQ(bay.GetBoundary(cached, true), 1);
    EXPECT_DOUBLE_EQ(cached[0], 0.0);
    double fresh[6] = {};
    EXPECT_EQ(bay.GetBoundary(fresh, false), 2);
    EXPECT_DOUBLE_EQ(fresh[0], -5.0);
    EXPECT_DOUBLE_EQ(fresh[5], 2.0);
}

TEST(Workbay, OpenOfAMissingFileFailsAndLeavesAnEmptyRoot)
{
    platform::PrivateTempFolder folder("workbay");
    KQWorkbay bay;
    bay.NewDocument();
    // A failed open does not bring back the document made before it: afterwards there is no model
    // root, as in a workbay that never had a document.
    EXPECT_EQ(bay.OpenDocument(fileIn(folder, "missing.tvm").c_str()), -1);
    EXPECT_EQ(bay.GetModelRoot(), nullptr);
    EXPECT_EQ(bay.OpenDocumentWithoutMillingInfo(fileIn(folder, "missing.tvm").c_str()), -1);
    EXPECT_EQ(bay.GetPreviewDIB(fileIn(folder, "missing.tvm").c_str()), nullptr);
}

TEST(Workbay, SavedDocumentOpensWithLayersPicturesAndPreview)
{
    platform::PrivateTempFolder folder("workbay");
    const std::string path = fileIn(folder, "doc.tvm");
    {
        KQWorkbay bay;
        bay.NewDocument();
        KQLayerInfo* layers = bay.GetLayerInfo();
        const int body = layers->NewLayer("dxf_body");
        const int hiddenLayer = layers->NewLayer("hidden");
        layers->SetCurrentLayerIndex(body);
        layers->SetVisible(body, true);
        layers->SetVisible(hiddenLayer, false);
        bay.AddEntity(line(0, 0, 0, 1, 0, 0), 0, body);
        bay.AddEntity(line(0, 1, 0, 1, 1, 0), 0, hiddenLayer);
        // The array has room for the four characters and a terminating zero, but the save is told
        // 4, so only "BMPx" belongs to the preview.
        char preview[5] = "BMPx";
        // The first workbay goes out of scope right after this save, so everything checked below
        // must come from the file.
        ASSERT_EQ(bay.SaveDocument(path.c_str(), 4, preview), 0);
    }
    KQWorkbay bay;
    ASSERT_EQ(bay.OpenDocument(path.c_str()), 0);
    KQLayerInfo* layers = bay.GetLayerInfo();
    ASSERT_NE(layers, nullptr);
    SpString name;
    // The current layer is checked by name and not by number, so the test does not depend on how
    // layers are numbered after loading.
    ASSERT_TRUE(layers->GetLayerName(layers->GetCurrentLayerIndex(), name));
    EXPECT_TRUE(name == "dxf_body");

    SfPicture* shown = bay.GetPicture(1);
    SfPicture* hidden = bay.GetPicture(2);
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(hidden, nullptr);
    // Both entities were added without pictures, so these pictures were made while opening. The
    // picture of the entity on the hidden layer starts out invisible.
    EXPECT_EQ(shown->visible(), 1);
    EXPECT_EQ(hidden->visible(4), 0);
    EXPECT_EQ(bay.GetEntity(2)->isVisible(), 0);

    void* preview = bay.GetPreviewDIB(path.c_str());
    ASSERT_NE(preview, nullptr);
    // The string is built from exactly four bytes because nothing here promises a terminating zero
    // in the buffer.
    EXPECT_EQ(std::string(static_cast<const char*>(preview), 4), "BMPx");
    // The preview belongs to the caller and is released with free, not delete.
    std::free(preview);
}

TEST(Workbay, OpenedFileWithoutLayerListGetsLayersFromItsEntities)
{
    platform::PrivateTempFolder folder("workbay");
    const std::string path = fileIn(folder, "old.tvm");
    {
        // A document whose table has no layer: only the entities say which layer they are on.
        KQWorkbay bay;
        bay.NewDocument();
        // Layer 7 is used without ever being created in the layer table, so the table saved with
        // this document has no entry for it.
        bay.AddEntity(line(0, 0, 0, 1, 0, 0), 0, 7);
        bay.AddEntity(line(0, 1, 0, 1, 1, 0), 0, 7);
        ASSERT_EQ(bay.SaveDocument(path.c_str(), 0, nullptr), 0);
    }
    KQWorkbay bay;
    ASSERT_EQ(bay.OpenDocument(path.c_str()), 0);
    // The saved table had no current layer, so the entities' layer became the table.
    EXPECT_TRUE(bay.GetLayerInfo()->IsExist(7));
    EXPECT_EQ(bay.GetLayerInfo()->GetCurrentLayerIndex(), 7);
}

// A document whose saved layer list names layer 2147483647 (which overflowed the table's growth)
// or 1e8 (which took 6 GB): it opens with the layers it can have.
TEST(Workbay, OpenedFileWithAHugeLayerNumberKeepsTheOtherLayers)
{
    platform::PrivateTempFolder folder("workbay");
    const std::string path = fileIn(folder, "huge.tvm");
    {
        // The file is built from raw nodes because the layer table itself refuses such numbers, as
        // the last check of this test shows. A workbay therefore could not produce this layer
        // list.
        Held<PrRootNode> root(new PrRootNode);
        root->checkRoot();
        auto* list = new PmListTag("__layer__");
        // Each entry is a text parameter with a name, a number and a value. Entries are appended
        // at the end, so the list keeps the order of the calls below.
        auto add = [&](const char* text, int number, int value) {
            auto* p = new PmParamStr(text, number);
            p->setValue(value);
            list->appendLast(p);
        };
        add("work_id", -2, 0);
        // The entry numbered -1 carries the current layer as its value, here 4, which is what
        // GetCurrentLayerIndex must return after opening. The entries with numbers of 0 or more
        // are the layers themselves.
        add("__layer__", -1, 4);
        add("huge", 2147483647, 1);
        add("big", 100000000, 1);
        add("four", 4, 1);
        root->getStatus()->appendLast(list);
        // The root reports success as 1, unlike SaveDocument, which returns 0.
        ASSERT_EQ(root->saveToFile(path.c_str(), 0, nullptr), 1);
    }
    KQWorkbay bay;
    ASSERT_EQ(bay.OpenDocument(path.c_str()), 0);
    KQLayerInfo* layers = bay.GetLayerInfo();
    // Both huge entries are dropped one by one and loading goes on: "four" comes after them in the
    // list and is still read.
    EXPECT_EQ(layers->GetLayerCount(), 1);
    EXPECT_TRUE(layers->IsExist("four"));
    EXPECT_EQ(layers->GetCurrentLayerIndex(), 4);
    // The size bound shows that the table was not grown towards the dropped numbers; an index of 4
    // needs only a few slots.
    EXPECT_LE(layers->GetSize(), 20);
    // The limit also holds for layers created by a call, which answers -1 instead of growing the
    // table.
    EXPECT_EQ(layers->NewLayer(2147483647), -1);
}

TEST(Workbay, WorkPieceLayerTableSurvivesTheDocumentsOwn)
{
    // The document's list and the work piece's list share the name "__layer__"; saving the
    // document's table must not overwrite the work piece's.
    platform::PrivateTempFolder folder("workbay");
    const std::string path = fileIn(folder, "pieces.tvm");
    {
        KQWorkbay bay;
        bay.NewDocument();
        const double size[3] = {50, 40, 30}, position[3] = {0, 0, 0};
        KQMillingInfo* milling = bay.GetMillingRoot();
        const int piece = milling->NewWorkPiece("stock", size, position);
        ASSERT_GT(piece, 0);
        milling->SetCurrentWorkPiecId(piece);
        // The test holds its own reference to this table, which ends with the block. The work
        // piece is checked only after reopening, from what was saved.
        Held<KQLayerInfo> own(new KQLayerInfo);
        own->NewLayer("piece-layer");
        own->SetCurrentLayerIndex(0);
        milling->GetWorkPiece(piece)->SetLayerTable(own.p);
        bay.GetLayerInfo()->NewLayer("doc-a");
        bay.GetLayerInfo()->NewLayer("doc-b");
        // The two tables differ in names and in current index, 0 for the piece and 1 for the
        // document, so a mix-up on saving would show.
        bay.GetLayerInfo()->SetCurrentLayerIndex(1);
        ASSERT_EQ(bay.SaveDocument(path.c_str(), 0, nullptr), 0);
    }
    KQWorkbay bay;
    ASSERT_EQ(bay.OpenDocument(path.c_str()), 0);
    // The piece is the first one made in a new document, so it is looked up as number 1 after
    // loading.
    KQWorkPiece* piece = bay.GetMillingRoot()->GetWorkPiece(1);
    ASSERT_NE(piece, nullptr);
    ASSERT_NE(piece->GetLayerInfo(), nullptr);
    // Checked in both directions: the piece still has its own layer and has not taken over one of
    // the document's, while the document's table came back too.
    EXPECT_TRUE(piece->GetLayerInfo()->IsExist("piece-layer"));
    EXPECT_FALSE(piece->GetLayerInfo()->IsExist("doc-b"));
    EXPECT_TRUE(bay.GetLayerInfo()->IsExist("doc-b"));
}

TEST(Workbay, RayAndRegionPickTheVisiblePictures)
{
    KQWorkbay bay;
    bay.NewDocument();
    // Pictures are picked by their drawing form: a triangle mesh draws as itself.
    bay.AddEntity(square(2, 2, 0), 1, -1);  // inside the band 0..10
    bay.AddEntity(square(20, 2, 0), 1, -1); // outside it
    SfPicture* inside = bay.GetPicture(1);
    SfPicture* outside = bay.GetPicture(2);

    // Straight down onto the edge x = 3 of the inside square.
    double p1[3] = {3, 2.5, 5}, p2[3] = {3, 2.5, 4};
    // The ray is given by two points, here from z = 5 towards z = 4, so it runs down and meets the
    // square at z = 0, beyond the second point. The hit lies on the edge, not inside a triangle.
    PmList* hits = bay.CollectEntity(p1, p2, 0.1, 3);
    ASSERT_NE(hits, nullptr);
    EXPECT_EQ(hits->countItem(), 1);
    EXPECT_EQ(hits->topItem(), inside);
    // A pick by ray marks the picture, a state separate from the selection tested further down.
    EXPECT_EQ(inside->isMark(), 1);
    // The caller deletes the list. The pictures in it stay alive, since `inside` is used again
    // below.
    delete hits;
    double q1[3] = {50, 50, 5}, q2[3] = {50, 50, 6};
    // Nothing lies under (50, 50). The result is then a null pointer, not an empty list, so
    // callers must test it before use.
    EXPECT_EQ(bay.CollectEntity(q1, q2, 0.1, 3), nullptr);

    // With both matrices the identity, the region 0 to 10 applies directly to model coordinates:
    // the square from 2 to 3 is within it and the one starting at x = 20 is not.
    double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    outside->select(1);
    // The second argument decides about the earlier selection: 1 keeps it and 0 clears it first.
    // The result is 1 here although two pictures are selected afterwards, so the one merely kept
    // is not counted.
    EXPECT_EQ(bay.RegionSelectionEntity(1, 1, 0, 0, 10, 10, identity, identity, 1.0, 3), 1);
    EXPECT_EQ(inside->isSelect(), 1);
    EXPECT_EQ(outside->isSelect(), 1); // kept
    EXPECT_EQ(bay.RegionSelectionEntity(1, 0, 0, 0, 10, 10, identity, identity, 1.0, 3), 1);
    EXPECT_EQ(outside->isSelect(), 0); // deselected first

    EXPECT_EQ(bay.ResetSelection(1), 0);
    EXPECT_EQ(inside->isSelect(), 0);
    // Both pictures are selected again so that the call with 0 has something to clear. The sum is
    // zero only if neither remains selected.
    outside->select(1);
    inside->select(1);
    bay.ResetSelection(0);
    EXPECT_EQ(inside->isSelect() + outside->isSelect(), 0);
}

TEST(Workbay, LinesArePickedThroughTheirDisplayPoints)
{
    KQWorkbay bay;
    bay.NewDocument();
    // The first line runs along y = 3 from x = 2 to 8, and the ray below meets it in the middle,
    // at (5, 3). The second lies at y = 30, away from the ray and outside the region 0 to 10.
    bay.AddEntity(new PmLine(SpCoord3(2, 3, 0), SpCoord3(8, 3, 0)), 1, -1);
    bay.AddEntity(new PmLine(SpCoord3(2, 30, 0), SpCoord3(8, 30, 0)), 1, -1);
    SfPicture* near = bay.GetPicture(1);
    SfPicture* far = bay.GetPicture(2);

    double p1[3] = {5, 3, 5}, p2[3] = {5, 3, 4};
    PmList* hits = bay.CollectEntity(p1, p2, 0.1, 3);
    ASSERT_NE(hits, nullptr);
    EXPECT_EQ(hits->countItem(), 1);
    EXPECT_EQ(hits->topItem(), near);
    delete hits;

    double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The line is found by region as well as by ray. The earlier ray pick only marked it, so the
    // selection checked next comes from this call.
    EXPECT_EQ(bay.RegionSelectionEntity(1, 0, 0, 0, 10, 10, identity, identity, 1.0, 3), 1);
    EXPECT_EQ(near->isSelect(), 1);
    EXPECT_EQ(far->isSelect(), 0);
}

TEST(Workbay, PolygonsAreBuiltForPicturedSurfacesAtTheBoxResolution)
{
    // The resolution is a static value shared by all surfaces in the process. It is saved here and
    // put back at the end so that later tests do not run with this one's value.
    const double before = PmSurface::polygon_resol;
    Workbay bay;
    bay.NewDocument();
    bay.AddEntity(square(0, 0, 0), 1, -1);
    bay.AddEntity(square(0, 0, 1), 0, -1); // no picture
    // The argument is a fraction of the model's diagonal, not a length: 0.01 of sqrt(3) gives a
    // resolution of about 0.01732.
    ASSERT_EQ(bay.BuildPolygon(0.01), 0);
    EXPECT_EQ(bay.IsPolygonCreated(), 1);
    // The two squares span (0,0,0)..(1,1,1): diagonal sqrt(3).
    EXPECT_NEAR(PmSurface::polygon_resol, std::sqrt(3.0) * 0.01, 1e-12);
    ASSERT_NE(bay.GetPicture(1), nullptr);
    EXPECT_NE(bay.GetPicture(1)->shadingGeom(), nullptr);
    // The second square was added without a picture, so there is nothing to attach a polygon to
    // and the step answers -2.
    EXPECT_EQ(bay.CreateTrianglePolygon(bay.GetEntity(2)), -2);
    // A wrong value is put in on purpose: the check after RebuildPolygon passes only if that call
    // works out the resolution from the model box again.
    PmSurface::polygon_resol = 0.5;
    EXPECT_EQ(bay.RebuildPolygon(bay.GetEntity(1)), 0);
    EXPECT_NEAR(PmSurface::polygon_resol, std::sqrt(3.0) * 0.01, 1e-12);
    PmSurface::polygon_resol = before;
}

TEST(Workbay, GeneralParametersAreReplacedByIdAndSubId)
{
    KQWorkbay bay;
    bay.NewDocument();
    auto* first = new KQGeneralParameter(7, 1, 1);
    // Null means that nothing was replaced. The same holds for `other`, which shares id 7 but has
    // sub-id 2 and so is kept beside the first.
    EXPECT_EQ(bay.SetGeneralParameter(first), nullptr);
    auto* other = new KQGeneralParameter(7, 1, 1);
    other->setSubID(2);
    EXPECT_EQ(bay.SetGeneralParameter(other), nullptr);
    // `first` was never given a sub-id, and it is found under 0.
    EXPECT_EQ(bay.GetGeneralParameter(7, 0), first);
    EXPECT_EQ(bay.GetGeneralParameter(7, 2), other);

    auto* second = new KQGeneralParameter(7, 1, 1);
    KQGeneralParameter* old = bay.SetGeneralParameter(second);
    ASSERT_EQ(old, first);
    // On replacement the document gives up the old object and its remaining reference passes to
    // the caller, who must release it, as the next line does.
    EXPECT_EQ(old->refCount(), 1); // the caller's now
    old->unref();
    EXPECT_EQ(bay.GetGeneralParameter(7, 0), second);
    EXPECT_EQ(bay.GetGeneralParameter(8, 0), nullptr);
}

TEST(Workbay, NewProjectTakesTheDocumentsLayerTable)
{
    KQWorkbay bay;
    // The two refusals differ: 0 without a document and -1 when there is a document but no work
    // piece to use.
    EXPECT_EQ(bay.NewProject("none", 0, false), 0);
    bay.NewDocument();
    EXPECT_EQ(bay.NewProject("no piece", 0, false), -1);
    const double size[3] = {50, 40, 30}, position[3] = {0, 0, 0};
    const int piece = bay.GetMillingRoot()->NewWorkPiece("stock", size, position);
    bay.GetMillingRoot()->SetCurrentWorkPiecId(piece);
    bay.GetLayerInfo()->NewLayer("cut");
    // The piece is again given as 0, yet the call now succeeds because a current work piece has
    // been set. The layer "cut" must be created before this line, since the project takes the
    // table as it is at this moment.
    const int id = bay.NewProject("first", 0, true);
    ASSERT_GT(id, 0);
    KQProject* project = bay.GetMillingRoot()->GetProject(id);
    ASSERT_NE(project->GetLayerTableObject(), nullptr);
    EXPECT_TRUE(project->GetLayerTableObject()->IsExist("cut"));
    // The project has a table object of its own with the same layer in it, not a pointer to the
    // document's table.
    EXPECT_NE(project->GetLayerTableObject(), bay.GetLayerInfo());
}

TEST(PictureIndex, ChainsKeepKeysApartAndReleaseTheirObjects)
{
    Held<PmPoint> a(new PmPoint(SpCoord3(0, 0, 0)));
    Held<PmPoint> b(new PmPoint(SpCoord3(1, 0, 0)));
    {
        KQPictureSearch index;
        EXPECT_EQ(index.find(5), nullptr);
        EXPECT_EQ(index.remove(5), 0);
        index.add(5, a.p);
        // Keys that differ by the number of buckets land in the same chain, so the lookups below
        // must compare the full key and not stop at the first entry of the chain.
        index.add(5 + KQPictureSearch::kBuckets, b.p); // same chain
        // One reference is held by the test and one by the index.
        EXPECT_EQ(a->refCount(), 2);
        EXPECT_EQ(index.find(5), a.p);
        EXPECT_EQ(index.find(5 + KQPictureSearch::kBuckets), b.p);
        // Replacing releases the old object and takes a reference to the new one, so `a` drops to
        // 1. `b` is now stored under two keys.
        EXPECT_EQ(index.replace(5, b.p), 1);
        EXPECT_EQ(a->refCount(), 1);
        EXPECT_EQ(index.find(5), b.p);
        // Key 6 was never added, so replace reports 0. Removing the other key of the shared chain
        // afterwards must leave key 5 in place.
        EXPECT_EQ(index.replace(6, a.p), 0);
        EXPECT_EQ(index.remove(5 + KQPictureSearch::kBuckets), 1);
        EXPECT_EQ(index.find(5), b.p);
        // `b` had 3 references after the replacement, the test's and one for each key. The removal
        // gave one back, leaving 2.
        EXPECT_EQ(b->refCount(), 2);
    }
    // The index was destroyed at the end of the block and released the entry still stored under
    // key 5, so only the test's reference is left.
    EXPECT_EQ(b->refCount(), 1);
}
