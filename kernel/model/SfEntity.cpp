/*
 * Implements the document entity: one record of numbers, flags and marks, with counted references
 * to a geometry and two lists. The constructors, the geometry setter and loading take a reference
 * on what they store, and the destructor gives these back. Saving runs in two passes, since
 * registerSave() must have given the referenced objects their identities before savePart() writes
 * them. Loading resolves those identities back to objects, and registerLoad() then drops a list
 * that leads back to its own entity.
 */
#include "kernel/model/SfEntity.h"

#include "kernel/model/ChunkIo.h"
#include "kernel/model/ObjectRefs.h"
#include "kernel/model/PmGeom.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PrFile.h"
#include "kernel/model/PrHash.h"
#include "kernel/numeric/KernelNotes.h"
#include "platform/ByteCursor.h"

#include <cstdint>
#include <vector>

namespace {

// The extra 4 bytes hold the geometry's class number, which stands before the record. The reads in
// loadPart() add up to 4 + 48 = 52 bytes.
constexpr int kChunkLength = 4 + SfEntity_data::kStoredBytes;

} // namespace

SfEntity::SfEntity() = default;

SfEntity::SfEntity(PmGeom* g)
{
    data.geometry = g;
    if (g)
        g->ref();
}

SfEntity::SfEntity(const SfEntity* other)
{
    copyData(other);
    // Set after copyData(), so that the copy ends up holding its own duplicates and shares neither
    // geometry nor lists with the other entity.
    data.geometry = kq::heldDuplicate(other->data.geometry);
    data.secondList = kq::heldDuplicate(other->data.secondList);
    data.auxList = kq::heldDuplicate(other->data.auxList);
}

SfEntity::~SfEntity()
{
    kq::release(data.geometry);
    kq::release(data.secondList);
    kq::release(data.auxList);
}

SfEntity& SfEntity::operator=(const SfEntity& other)
{
    PmObject::operator=(other);
    data = other.data;
    return *this;
}

PmObject* SfEntity::duplicate() const
{
    return new SfEntity(this);
}

PmGeom* SfEntity::geometry(PmGeom* g)
{
    // The new reference comes before the release: if g is the geometry already held, releasing
    // first could destroy it.
    if (g)
        g->ref();
    kq::release(data.geometry);
    data.geometry = g;
    return g;
}

int SfEntity::pictureType()
{
    if (!data.geometry)
        return -1;
    switch (data.geometry->geometryId()) {
    case 0:
        return 2;
    case 9:
    case 10:
        return 1;
    default:
        return 0;
    }
}

PmGeom* SfEntity::createDrawingGeom()
{
    return data.geometry ? data.geometry->drawingGeom() : nullptr;
}

int SfEntity::isSelectable()
{
    return isEffective() && isVisible() && isDetectable() ? 1 : 0;
}

int SfEntity::isChainSelectable()
{
    if (!data.geometry)
        return 0;
    // Composite curves and surfaces give 0 here even when isSelectable() accepts them.
    switch (data.geometry->geometryId()) {
    case 1: // line
    case 4: // arc
    case 6: // elliptic arc
    case 7: // Bezier curve
        return isSelectable();
    default:
        return 0;
    }
}

void SfEntity::appMarking(int mark)
{
    if (mark >= 0 && mark < 8)
        data.marks[mark] = 1;
}

void SfEntity::appMarkingOff(int mark)
{
    if (mark >= 0 && mark < 8)
        data.marks[mark] = 0;
}

int SfEntity::isAppMarking(int mark)
{
    return mark >= 0 && mark < 8 ? data.marks[mark] : 0;
}

int SfEntity::CheckLayerNumber()
{
    // Asking for the layer also settles a pending change: with layer 3 and pending 7 it returns 7,
    // and later calls keep returning 7. As 0 means nothing pending, a move to layer 0 cannot be
    // requested this way.
    if (data.pendingLayer != 0) {
        data.layerNo = data.pendingLayer;
        data.pendingLayer = 0;
    }
    return data.layerNo;
}

int SfEntity::setVisible(int bits, int on)
{
    if (on)
        data.visible = static_cast<std::uint8_t>(data.visible | bits);
    else
        data.visible = static_cast<std::uint8_t>(data.visible & ~bits);
    // Reports 1 only when all eight bits are set: clearing bit 4 of 255 leaves 251 and returns 0,
    // setting it again returns 1.
    return data.visible == 255 ? 1 : 0;
}

int SfEntity::addAux(PmObject* object)
{
    if (!data.auxList) {
        data.auxList = new PmList();
        data.auxList->ref();
    }
    data.auxList->append(object);
    return 1;
}

int SfEntity::removeAux(PmObject* object)
{
    if (!data.auxList)
        return 0;
    data.auxList->top();
    // The result is not passed on: the method returns 1 whenever a list exists, even if the object
    // was not in it.
    data.auxList->remove(object);
    return 1;
}

namespace {

// True when the list holds `target`, directly or through the lists, and the entities' own
// lists, within it.
bool listReaches(PmList* list, const PmObject* target)
{
    return pmListReaches(list, target, [](PmObject* item, std::vector<PmList*>& lists) {
        if (auto* e = dynamic_cast<SfEntity*>(item)) {
            lists.push_back(e->secondList());
            lists.push_back(e->record().auxList);
        }
    });
}

} // namespace

int SfEntity::registerLoad()
{
    // An entity held by its own list would form a circle of references, and its count could never
    // fall to zero. Such a list is given up, while the entity itself still loads.
    for (PmList** slot : {&data.secondList, &data.auxList}) {
        if (*slot == nullptr || !listReaches(*slot, this))
            continue;
        kernelNotes().add("ERROR : SfEntity::registerLoad an entity's list holds the entity");
        kq::release(*slot);
        if (hash_entity != nullptr)
            hash_entity->markDamaged();
    }
    return PmObject::registerLoad();
}

void SfEntity::registerSave()
{
    if (!hash_entity || hash_entity->identityOf(this) != 0)
        return; // met again through one of its own lists
    // The entity registers itself before its lists, so that a path leading back here finds an
    // identity and stops instead of recursing without end.
    PmObject::registerSave();
    if (data.geometry)
        data.geometry->registerSave();
    if (data.secondList)
        data.secondList->registerSave();
    if (data.auxList)
        data.auxList->registerSave();
}

int SfEntity::savePart(PrFile* file)
{
    // The record field by field, the references as the identities of this save, the spare
    // bytes zero.
    platform::ByteWriter w;
    // Written first because loadPart() needs the class as well as the identity to find the
    // geometry; the lists have a fixed class. The order of all fields must match the reads there.
    w.i32(data.geometry ? data.geometry->isA() : 0);
    w.i32(data.entityNo);
    w.i32(data.constuctionNo);
    w.i32(kq::savedIdentity(data.geometry));
    w.i32(kq::savedIdentity(data.secondList));
    w.i32(kq::savedIdentity(data.auxList));
    w.u8(data.effective);
    w.u8(data.visible);
    w.u8(data.detectable);
    w.u8(data.spare1);
    w.bytes(data.marks, 8);
    w.u8(data.lineColor);
    w.u8(data.lineStyle);
    w.u8(data.pendingLayer);
    w.u8(data.penNo);
    w.u8(data.fillColor);
    w.u8(data.fillStyle);
    w.u16(data.layerNo);
    w.u16(data.group);
    w.bytes(data.spare2, 6);
    return kq::writeChunk(file, kSfEntityId, w);
}

int SfEntity::loadPart(PrFile* file)
{
    if (loadCheck(file, kSfEntityId, kChunkLength) == 0)
        return 0;
    std::uint8_t raw[kChunkLength];
    if (!kq::readExact(file, kChunkLength, raw))
        return 1; // the file ended: the entity keeps its constructed values
    platform::ByteCursor c(raw, sizeof raw);
    const std::int32_t geometryClass = c.i32();
    SfEntity_data d;
    d.entityNo = c.i32();
    d.constuctionNo = c.i32();
    const std::int32_t geometryId = c.i32();
    const std::int32_t secondId = c.i32();
    const std::int32_t auxId = c.i32();
    d.effective = c.u8();
    d.visible = c.u8();
    d.detectable = c.u8();
    d.spare1 = c.u8();
    c.bytes(d.marks, 8);
    d.lineColor = c.u8();
    d.lineStyle = c.u8();
    d.pendingLayer = c.u8();
    d.penNo = c.u8();
    d.fillColor = c.u8();
    d.fillStyle = c.u8();
    d.layerNo = c.u16();
    d.group = c.u16();
    c.bytes(d.spare2, 6);

    // Released before the record is overwritten, since the assignment below replaces the only
    // pointers to the old objects.
    kq::release(data.geometry);
    kq::release(data.secondList);
    kq::release(data.auxList);
    data = d;
    // An object of another class becomes null through the cast, so a reference of the wrong kind
    // leaves the slot empty.
    data.geometry = dynamic_cast<PmGeom*>(kq::resolveReference(geometryId, geometryClass));
    data.secondList = dynamic_cast<PmList*>(kq::resolveReference(secondId, PmList::kTypeId));
    data.auxList = dynamic_cast<PmList*>(kq::resolveReference(auxId, PmList::kTypeId));
    for (PmObject* held : {static_cast<PmObject*>(data.geometry), static_cast<PmObject*>(data.secondList),
                           static_cast<PmObject*>(data.auxList)})
        if (held)
            held->ref();
    return 1;
}
