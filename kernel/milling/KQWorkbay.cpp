// The milling document facade: document lifecycle, entities and pictures, picking, the model
// box and the layer tables that travel in the status list.
#include "kernel/milling/KQWorkbay.h"

#include "kernel/milling/KQGeneralParameter.h"
#include "kernel/milling/KQLayerInfo.h"
#include "kernel/milling/KQMillingInfo.h"
#include "kernel/milling/KQPictureSearch.h"
#include "kernel/milling/KQProject.h"
#include "kernel/milling/KQWorkPiece.h"
#include "kernel/model/ObjectRefs.h"
#include "kernel/model/PmGeom.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmSurface.h"
#include "kernel/model/PrRootNode.h"
#include "kernel/model/SfDrawModel.h"
#include "kernel/model/SfEntity.h"
#include "kernel/model/SfModel.h"
#include "kernel/model/SfPicture.h"
#include "kernel/values/SpBox.h"
#include "kernel/values/SpCoord3.h"
#include "kernel/values/SpMat44.h"

#include <algorithm>
#include <cmath>

namespace {

// Must match the constant in KQWorkPiece.cpp, since both files search the same status list by this
// name.
constexpr char kLayerListName[] = "__layer__";
/// Line colour of every entity the facade adds.
constexpr int kEntityLineColor = 14;
/// A box under this on all three axes is a point as far as the model box goes (mm).
constexpr double kTinyExtentMm = 0.0001;
/// The visibility bit a hidden layer clears on entities and pictures.
constexpr int kLayerHiddenBit = 4;
/// Region picking: mode 1 accepts what lies inside, 5 also what crosses the fence.
constexpr int kRegionInside = 1;
constexpr int kRegionInsideOrCrossing = 5;

/// A list the milling root hands out (count 0): held while walked, released after.
class OwnedList {
public:
    // Holding raises the count from 0 to 1, and the destructor's release brings it back to 0,
    // which frees the list. Copying is deleted because a second owner would release the same hold
    // again.
    explicit OwnedList(PmList* list) : list_(kq::held(list)) { }
    ~OwnedList() { kq::release(list_); }
    OwnedList(const OwnedList&) = delete;
    OwnedList& operator=(const OwnedList&) = delete;
    template <class T> std::vector<T*> items() const { return pmListItems<T>(list_); }

private:
    PmList* list_;
};

/// The document's own saved layer list: the first "__layer__" list of work id 0. Work pieces
/// keep their lists under the same name with their own ids.
PmListTag* documentLayerList(PmList* status)
{
    for (PmObject* item : pmListItems<PmObject>(status)) {
        // The status list holds objects of other types too, and the type id has to be checked
        // before the static_cast.
        if (item->isA() != PmListTag::kTypeId)
            continue;
        auto* tag = static_cast<PmListTag*>(item);
        if (!(tag->name() == kLayerListName))
            continue;
        KQLayerInfo probe;
        probe.GetLayerInfo(tag);
        // The id is known only after the list has been read into a table. 0 stands for the
        // document, so a piece's list with id 3 is passed over.
        if (probe.GetWorkId() == 0)
            return tag;
    }
    return nullptr;
}

} // namespace

KQWorkbay::KQWorkbay() = default;

KQWorkbay::~KQWorkbay()
{
    kq::release(root_);
    kq::release(display_);
    kq::release(layers_);
    // The index is a plain object without a reference count, hence delete instead of release.
    delete index_;
}

void KQWorkbay::replaceDisplay()
{
    kq::release(display_);
    display_ = kq::held(new SfDrawModel);
}

// Goes together with replaceDisplay: the index leads from entity numbers to pictures of the
// display list, and after replacing only the display it would still lead to the old pictures.
void KQWorkbay::replaceIndex()
{
    delete index_;
    index_ = new KQPictureSearch;
}

void KQWorkbay::replaceLayers(KQLayerInfo* table)
{
    // Held before the old table is released, so that passing the current table is harmless: its
    // count goes from 1 to 2 and back to 1. The other order would free it at 0 and then store it.
    kq::held(table);
    kq::release(layers_);
    layers_ = table;
}

// Document lifecycle --------------------------------------------------------------------------

int KQWorkbay::NewDocument()
{
    kq::release(root_);
    root_ = kq::held(new PrRootNode);
    root_->checkRoot();
    replaceDisplay();
    replaceIndex();
    replaceLayers(new KQLayerInfo);
    return 0;
}

int KQWorkbay::openWith(const char* path, bool withMillingInfo)
{
    // The previous document is let go before the load, so there is nothing to return to when
    // loading fails.
    kq::release(root_);
    root_ = kq::held(new PrRootNode);
    const int loaded = withMillingInfo ? root_->loadFromFile(path) : root_->loadFromFileWithoutMillingInfo(path);
    if (loaded == PrRootNode::kLoadFailed)
        return -1;
    // The layer table comes first because BuildPicture asks it which layers are visible.
    // BuildMillingPicture then makes the drawings that KQWorkPiece::loadPart does not make.
    CheckLayerTable();
    BuildPicture();
    BuildMillingPicture();
    return 0;
}

int KQWorkbay::OpenDocument(const char* path)
{
    return openWith(path, true);
}

int KQWorkbay::OpenDocumentWithoutMillingInfo(const char* path)
{
    return openWith(path, false);
}

int KQWorkbay::SaveDocument(const char* path, int previewLength, void* preview)
{
    if (!root_)
        return -1;
    // The layer tables are stored through the status list, so they must be written into it before
    // the root is saved. The result is not looked at: a document without a layer table is still
    // saved.
    SaveLayerTable();
    return root_->saveToFile(path, previewLength, preview) ? 0 : -1;
}

// Works without an open document by making a root for the call. That root stays afterwards, but no
// display list comes with it; NewDocument or BuildPicture makes one.
void* KQWorkbay::GetPreviewDIB(const char* path)
{
    if (!root_)
        root_ = kq::held(new PrRootNode);
    return root_->GetPrevirewDIB(path);
}

// Entities and pictures -----------------------------------------------------------------------

SfPicture* KQWorkbay::pictureOf(SfEntity* entity)
{
    // A picture draws the entity's geometry: an entity without one gets none.
    if (!display_ || !index_ || !entity || !entity->geometry())
        return nullptr;
    SfPicture* picture = display_->addList(entity);
    if (!picture)
        return nullptr;
    // The picture and the index take the number the entity has at this moment, so it must have its
    // final number before it gets a picture.
    picture->entityNo(entity->entityNo());
    index_->add(entity->entityNo(), picture);
    return picture;
}

// The result speaks only of the entity: it is 0 even when a picture was asked for and could not be
// made, as for an entity without geometry.
int KQWorkbay::AddEntity(SfEntity* entity, int buildPicture)
{
    if (!root_ || !display_ || !root_->getModel() || !entity)
        return -1;
    root_->getModel()->addList(entity);
    entity->lineColor(kEntityLineColor);
    if (buildPicture != 0)
        pictureOf(entity);
    return 0;
}

// -1 means there is no document to add to, -2 that the model gave no entity. A negative layer
// number leaves the layer the new entity came with, and the layer table is not extended here.
int KQWorkbay::AddEntity(PmGeom* geometry, int buildPicture, int layerNo)
{
    if (!root_ || !display_ || !root_->getModel())
        return -1;
    SfEntity* entity = root_->getModel()->newEntity();
    if (!entity)
        return -2;
    entity->geometry(geometry);
    if (layerNo >= 0)
        entity->layerNo(layerNo);
    return AddEntity(entity, buildPicture);
}

// Adds the entity to the model but, unlike AddEntity, sets no line colour and makes no picture.
// CreatePicture can do the latter afterwards.
SfEntity* KQWorkbay::NewEntity(PmGeom* geometry)
{
    if (!root_ || !display_ || !root_->getModel())
        return nullptr;
    SfEntity* entity = root_->getModel()->newEntity();
    if (!entity)
        return nullptr;
    entity->geometry(geometry);
    root_->getModel()->addList(entity);
    return entity;
}

SfPicture* KQWorkbay::CreatePicture(SfEntity* entity)
{
    return pictureOf(entity);
}

SfEntity* KQWorkbay::GetEntity(int entityNo) const
{
    SfModel* model = GetModelRoot();
    return model ? model->getSfEntity(entityNo) : nullptr;
}

SfPicture* KQWorkbay::GetPicture(int entityNo) const
{
    // The cast relies on the index being filled with pictures only, as pictureOf and BuildPicture
    // do.
    return index_ ? static_cast<SfPicture*>(index_->find(entityNo)) : nullptr;
}

SfModel* KQWorkbay::GetModelRoot() const
{
    return root_ ? root_->getModel() : nullptr;
}

KQMillingInfo* KQWorkbay::GetMillingRoot()
{
    return root_ ? root_->GetMillingInfo() : nullptr;
}

int KQWorkbay::UseDriveSurface(int use)
{
    useDriveSurface_ = use != 0 ? 1 : 0;
    return useDriveSurface_;
}

// A positive result is the new project's id. 0 means there is no milling root or is passed on from
// it, and negative values are failures.
int KQWorkbay::NewProject(const char* name, int workPieceId, bool takeTable)
{
    KQMillingInfo* milling = GetMillingRoot();
    if (!milling)
        return 0;
    const int id = milling->NewProject(name, workPieceId);
    if (id <= 0)
        return id;
    KQProject* project = milling->GetProject(id);
    if (!project)
        return -1;
    if (layers_) {
        // The project starts from the document's layers. With takeTable, the document's table is
        // then refreshed from the project's, so this order matters.
        project->SetLayerTable(layers_);
        if (takeTable)
            project->GetLayerTable(layers_);
    }
    return id;
}

// General parameters --------------------------------------------------------------------------

KQGeneralParameter* KQWorkbay::GetGeneralParameter(int id, int subId) const
{
    PmList* list = root_ ? root_->getParamList() : nullptr;
    for (PmObject* item : pmListItems<PmObject>(list)) {
        if (item->isA() != KQGeneralParameter::kTypeId)
            continue;
        auto* record = static_cast<KQGeneralParameter*>(item);
        if (record->getID() == id && record->getSubID() == subId)
            return record;
    }
    return nullptr;
}

// Null has two meanings: the record was added as a new one, or there was no list or no record. A
// non-null result is the replaced record, and the caller must release it.
KQGeneralParameter* KQWorkbay::SetGeneralParameter(KQGeneralParameter* record)
{
    PmList* list = root_ ? root_->getParamList() : nullptr;
    if (!list || !record)
        return nullptr;
    KQGeneralParameter* old = GetGeneralParameter(record->getID(), record->getSubID());
    if (!old) {
        list->appendLast(record);
        return nullptr;
    }
    // The list lets go of the old record; the reference taken here is the caller's.
    old->ref();
    // swap acts on the current item, so the old record is made current first. The new record then
    // takes over its place in the list instead of going to the end.
    list->current(old);
    list->swap(record);
    return old;
}

// Pictures and display polygons ---------------------------------------------------------------

int KQWorkbay::BuildPicture()
{
    // Display and index start empty together, so pictures from before this call are no longer
    // found by number.
    replaceDisplay();
    replaceIndex();
    SfModel* model = GetModelRoot();
    PmList* entities = model ? model->modelList() : nullptr;
    if (!entities)
        return -1;
    for (SfEntity* entity : pmListItems<SfEntity>(entities)) {
        if (!entity->geometry())
            continue;
        SfPicture* picture = display_->addList(entity);
        if (!picture)
            continue;
        // Without a layer table every entity counts as hidden. The bit is cleared on the picture
        // and on the entity, so that both agree.
        if (!layers_ || !layers_->IsVisible(entity->layerNo())) {
            picture->setVisible(kLayerHiddenBit, 0);
            entity->setVisible(kLayerHiddenBit, 0);
        }
        index_->add(entity->entityNo(), picture);
    }
    return 0;
}

int KQWorkbay::BuildMillingPicture()
{
    KQMillingInfo* milling = GetMillingRoot();
    if (!milling)
        return 0;
    OwnedList work(milling->GetWorkList());
    // A piece without a boundary gets no drawing and does not stop the others.
    for (KQWorkPiece* piece : work.items<KQWorkPiece>())
        piece->CreateDrawingGeomtery();
    return 0;
}

int KQWorkbay::BuildPolygon(double factor)
{
    double box[6] = {};
    // Measured afresh, not from the cache, since the resolution has to fit the present model. A
    // negative count also covers a missing model, so GetModelRoot() below can be used without a
    // test.
    const int count = GetBoundary(box, false);
    if (count < 0)
        return -1;
    // With no box to measure the kernel's present resolution stays in force.
    if (count > 0) {
        const double dx = box[3] - box[0], dy = box[4] - box[1], dz = box[5] - box[2];
        // The resolution is the box diagonal times the factor: a box of 300 by 400 by 0 has the
        // diagonal 500, and a factor of 0.001 gives 0.5.
        polygonResolution_ = std::sqrt(dx * dx + dy * dy + dz * dz) * factor;
    } else {
        polygonResolution_ = PmSurface::polygon_resol;
    }
    // The resolution is a static of PmSurface, not a parameter, so it has to be set before the
    // polygons are made.
    PmSurface::polygon_resol = polygonResolution_;
    for (SfEntity* entity : pmListItems<SfEntity>(GetModelRoot()->modelList()))
        CreateTrianglePolygon(entity);
    polygonsBuilt_ = 1;
    return 0;
}

// Having no geometry or getting no polygon counts as success, since there is nothing to show. -2
// means a polygon was made but the entity has no picture to take it.
int KQWorkbay::CreateTrianglePolygon(SfEntity* entity)
{
    PmGeom* geometry = entity ? entity->geometry() : nullptr;
    PmGeom* polygon = geometry ? geometry->createPolygonWithNormal() : nullptr;
    if (!polygon)
        return 0;
    SfPicture* picture = GetPicture(entity->entityNo());
    if (!picture) {
        // Nobody holds the new polygon yet (a surface may hand out itself, already held).
        kq::held(polygon);
        kq::release(polygon);
        return -2;
    }
    picture->replacePolygon(polygon);
    return 0;
}

int KQWorkbay::RebuildPolygon(SfEntity* entity)
{
    // The static is shared by all documents, so this document's own value is put back before the
    // polygon is made.
    PmSurface::polygon_resol = polygonResolution_;
    return CreateTrianglePolygon(entity);
}

// Selection and picking -----------------------------------------------------------------------

PmList* KQWorkbay::CollectEntity(double* p1, double* p2, double tolerance, int pixelCount)
{
    PmList* pictures = display_ ? display_->modelList() : nullptr;
    if (!pictures)
        return nullptr;
    const SpCoord3 from(p1[0], p1[1], p1[2]);
    const SpCoord3 through(p2[0], p2[1], p2[2]);
    SfDetector detector;
    // The ray starts at p1 and its direction is the difference p2 - p1, so p2 is a point on the
    // ray and not a direction.
    detector.setPickRay(from, through - from, tolerance, pixelCount);
    PmList* hits = nullptr;
    for (SfPicture* picture : pmListItems<SfPicture>(pictures)) {
        if (!picture->visible() || picture->entityNo() == 0)
            continue;
        if (detector.detect(picture->drawingGeom(), picture->entityId()) != 1)
            continue;
        // Hits are marked as a side effect, and marks from earlier calls are not cleared here.
        picture->mark(1);
        // The list is made at the first hit, so null means nothing was hit, or there is no
        // display. The pictures in it belong to the display list as well.
        if (!hits)
            hits = new PmList;
        hits->appendLast(picture);
    }
    return hits;
}

int KQWorkbay::RegionSelectionEntity(int type, int keep, int x1, int y1, int x2, int y2, double* screenToModel,
                                     double* view, double tolerance, int pixelCount)
{
    PmList* pictures = display_ ? display_->modelList() : nullptr;
    if (!pictures)
        return 0;
    SfDetector detector;
    detector.setPickRegion(x1, y1, x2, y2, SpMat44(screenToModel), SpMat44(view), tolerance, pixelCount);
    // Types 2 and 3 also accept what crosses the fence; any other type accepts only what lies
    // inside.
    const int mode = (type == 2 || type == 3) ? kRegionInsideOrCrossing : kRegionInside;
    int selected = 0;
    for (SfPicture* picture : pmListItems<SfPicture>(pictures)) {
        if (!picture->visible() || picture->entityNo() == 0)
            continue;
        // Deselected before the test, so without keep only the hits end up selected. Pictures
        // skipped above keep their state, and with keep the result counts this call's hits, not
        // the whole selection.
        if (keep == 0)
            picture->select(0);
        if (detector.detectInRegion(picture->drawingGeom(), picture->entityId(), mode) != 1)
            continue;
        picture->select(1);
        ++selected;
    }
    return selected;
}

int KQWorkbay::ResetSelection(int entityNo)
{
    // 0 stands for all pictures. A number without a picture is not an error.
    if (entityNo != 0) {
        if (SfPicture* picture = GetPicture(entityNo))
            picture->select(0);
        return 0;
    }
    PmList* pictures = display_ ? display_->modelList() : nullptr;
    for (SfPicture* picture : pmListItems<SfPicture>(pictures))
        picture->select(0);
    return 0;
}

// Bounding box --------------------------------------------------------------------------------

int KQWorkbay::GetBoundary(double* box, bool useCache)
{
    // The cache is not checked against the entities, so a caller who needs the present extent
    // passes false. A call that measures stores its result for later ones.
    if (useCache && boundaryCached_) {
        std::copy(cachedBox_, cachedBox_ + 6, box);
        return cachedCount_;
    }
    SfModel* model = GetModelRoot();
    PmList* entities = model ? model->modelList() : nullptr;
    if (!entities)
        return -1;
    int count = 0;
    for (SfEntity* entity : pmListItems<SfEntity>(entities)) {
        if (!entity->isVisible() || !entity->isEffective() || !entity->geometry())
            continue;
        SpBox part;
        if (entity->geometry()->getBoundary(part) != 0)
            continue;
        const double extent[3] = {part.xmax() - part.xmin(), part.ymax() - part.ymin(), part.zmax() - part.zmin()};
        if (extent[0] < kTinyExtentMm && extent[1] < kTinyExtentMm && extent[2] < kTinyExtentMm)
            continue;
        const double lo[3] = {part.xmin(), part.ymin(), part.zmin()};
        const double hi[3] = {part.xmax(), part.ymax(), part.zmax()};
        for (int axis = 0; axis < 3; ++axis) {
            // The first part overwrites whatever the caller's box held, and later ones widen it: x
            // from 0 to 10 and then from -5 to 3 gives -5 to 10.
            box[axis] = count == 0 ? lo[axis] : std::min(box[axis], lo[axis]);
            box[axis + 3] = count == 0 ? hi[axis] : std::max(box[axis + 3], hi[axis]);
        }
        ++count;
    }
    // With a count of 0 the box still holds what the caller passed in, and the cache keeps just
    // that. Only the count tells whether the box means anything.
    std::copy(box, box + 6, cachedBox_);
    boundaryCached_ = true;
    cachedCount_ = count;
    return count;
}

// Layer tables --------------------------------------------------------------------------------

int KQWorkbay::CheckLayerTable()
{
    auto* table = new KQLayerInfo;
    // Installed before it is filled, because ScanLayerNo works on layers_. The local pointer stays
    // good as layers_ holds the table.
    replaceLayers(table);
    PmList* status = root_ ? root_->getStatus() : nullptr;
    if (PmListTag* saved = documentLayerList(status))
        table->GetLayerInfo(saved);
    // A negative index means no current layer came from a saved list, so the layers are gathered
    // from the entities.
    if (table->GetCurrentLayerIndex() < 0)
        ScanLayerNo();
    KQMillingInfo* milling = GetMillingRoot();
    if (!milling)
        return 0;
    OwnedList work(milling->GetWorkList());
    for (KQWorkPiece* piece : work.items<KQWorkPiece>()) {
        // A piece or project with a saved list of its own reads it; the others start from the
        // document's table.
        if (!piece->SyncLayerTable(true, status))
            piece->SetLayerTable(table);
        OwnedList projects(milling->GetProjectList(piece->GetWorkPieceId()));
        for (KQProject* project : projects.items<KQProject>())
            if (!project->SyncLayerTable(true))
                project->SetLayerTable(table);
    }
    // Done last because it changes the document's table to that of the current project or, without
    // one, of the current piece. Done earlier, pieces and projects without a saved list would
    // inherit those layers instead.
    if (KQProject* project = milling->GetProject(milling->GetCurrentProjectId()))
        project->GetLayerTable(table);
    else if (KQWorkPiece* piece = milling->GetWorkPiece(milling->GetCurrentWorkPiecId()))
        piece->GetLayerTable(table);
    return 0;
}

int KQWorkbay::SaveLayerTable()
{
    if (!layers_)
        return -1;
    PmList* status = root_ ? root_->getStatus() : nullptr;
    if (!status)
        return -1;
    KQMillingInfo* milling = GetMillingRoot();
    if (milling) {
        OwnedList work(milling->GetWorkList());
        for (KQWorkPiece* piece : work.items<KQWorkPiece>()) {
            // false means save: the piece replaces its own list in the status list.
            piece->SyncLayerTable(false, status);
            OwnedList projects(milling->GetProjectList(piece->GetWorkPieceId()));
            for (KQProject* project : projects.items<KQProject>())
                project->SyncLayerTable(false);
        }
    }
    if (PmListTag* saved = documentLayerList(status)) {
        // An existing document list is written into again, so no second one with work id 0 is
        // appended.
        layers_->CreateSaveList(saved, 0);
    } else {
        auto* tag = new PmListTag(kLayerListName);
        layers_->CreateSaveList(tag, 0);
        status->appendLast(tag);
    }
    return 0;
}

int KQWorkbay::ScanLayerNo()
{
    SfModel* model = GetModelRoot();
    if (!layers_ || !model)
        return 0;
    int added = 0;
    int lastLayer = -1;
    for (SfEntity* entity : pmListItems<SfEntity>(model->modelList())) {
        lastLayer = entity->CheckLayerNumber();
        if (layers_->IsExist(lastLayer))
            continue;
        layers_->NewLayer(lastLayer);
        // The current layer ends up as the last one newly found: entities on layers 3, 3 and 7 add
        // two layers to an empty table and leave 7 current.
        layers_->SetCurrentLayerIndex(lastLayer);
        ++added;
    }
    // Starting from an empty table, one added layer means all entities lie on it, so lastLayer is
    // that layer: 3, 3, 3 makes 3 the default. Without entities a default layer is created.
    if (added == 0)
        layers_->CreateDefaultLayer();
    else if (added == 1)
        layers_->SetDefaultLayer(lastLayer);
    return 0;
}

void KQWorkbay::ChangeCurrentLayer(int projectId)
{
    KQMillingInfo* milling = GetMillingRoot();
    if (!milling || !layers_)
        return;
    // A positive id that matches no project changes nothing; it does not fall back to the current
    // work piece. The document's table is updated in place.
    if (projectId > 0) {
        if (KQProject* project = milling->GetProject(projectId))
            project->GetLayerTable(layers_);
    } else if (KQWorkPiece* piece = milling->GetWorkPiece(milling->GetCurrentWorkPiecId())) {
        piece->GetLayerTable(layers_);
    }
}

void KQWorkbay::ReplaceLayerInfo(KQLayerInfo* table)
{
    // The document holds the given table itself, not a copy, so later changes by the caller show
    // in the document.
    replaceLayers(table);
    KQMillingInfo* milling = GetMillingRoot();
    if (!milling)
        return;
    const int currentPiece = milling->GetCurrentWorkPiecId();
    const int currentProject = milling->GetCurrentProjectId();
    OwnedList work(milling->GetWorkList());
    for (KQWorkPiece* piece : work.items<KQWorkPiece>()) {
        // Only the active owner takes the new table; all others roll back with it. With piece 2
        // and project 5 current, project 5 takes the table and piece 2 rolls back, because a
        // current project goes before its piece.
        if (piece->GetWorkPieceId() == currentPiece && currentProject <= 0)
            piece->SetLayerTable(table);
        else
            piece->RollbackLayerTable(table);
        OwnedList projects(milling->GetProjectList(piece->GetWorkPieceId()));
        for (KQProject* project : projects.items<KQProject>()) {
            if (project->GetProjectId() == currentProject)
                project->SetLayerTable(table);
            else
                project->RollbackLayerTable(table);
        }
    }
}

// Unlike ReplaceLayerInfo, this reaches only the current project or, without one, the current
// piece. The result is that owner's answer, which for a work piece is false.
bool KQWorkbay::SetLayerInfo(KQLayerInfo* table)
{
    bool result = false;
    if (KQMillingInfo* milling = GetMillingRoot(); milling && table) {
        if (KQProject* project = milling->GetProject(milling->GetCurrentProjectId()))
            result = project->SetLayerTable(table);
        else if (KQWorkPiece* piece = milling->GetWorkPiece(milling->GetCurrentWorkPiecId()))
            result = piece->SetLayerTable(table);
    }
    if (table) {
        // The values are copied into the document's table, or a duplicate is installed if there is
        // none. Either way the caller's table stays separate.
        if (layers_)
            layers_->GetLayerInfo(table, false);
        else
            replaceLayers(static_cast<KQLayerInfo*>(table->duplicate()));
    }
    return result;
}
