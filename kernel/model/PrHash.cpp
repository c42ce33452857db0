// Identity table, record writing and the record loop of the object file.
#include "kernel/model/PrHash.h"

#include "kernel/model/PmSurface.h"
#include "kernel/model/PrFactory.h"
#include "kernel/model/PrFile.h"
#include "kernel/model/SfEntity.h"
#include "kernel/model/SfModel.h"
#include "kernel/numeric/KernelNotes.h"
#include "kernel/values/SpBezPatch.h"
#include "platform/CNumber.h"

#include <algorithm>
#include <cstdio>

PrPtr::PrPtr(std::uint32_t key, int classId, PmObject* object) : classId_(classId), key_(key), object_(object) { }

PrPtr::PrPtr(std::uint32_t key, int classId) : PrPtr(key, classId, nullptr) { }

PmObject* PrPtr::newObject()
{
    if (!object_) {
        object_ = PrFactory::make(classId_);
        if (!object_)
            std::printf("ERROR : PrPtr::newObject id=%d\n", classId_);
    }
    return object_;
}

PrHash::PrHash(int bucketCount) : bucketCount_(bucketCount > 0 ? static_cast<std::uint32_t>(bucketCount) : 1) { }

PrHash::PrHash() = default;

PrHash::~PrHash()
{
    releaseUnreferenced();
}

std::int64_t PrHash::IdentityIndex::numberOf(std::uint32_t identity) const
{
    if (identity <= kFirstIdentity || (identity - kFirstIdentity) % kIdentityStep != 0)
        return -1;
    return (identity - kFirstIdentity) / kIdentityStep;
}

std::size_t PrHash::IdentityIndex::slotOf(std::uint32_t identity) const
{
    // Fibonacci hashing: the top bits of the product spread identities over the table.
    return static_cast<std::size_t>((identity * 0x9E3779B97F4A7C15ull) >> shift_);
}

PrPtr* PrHash::IdentityIndex::find(std::uint32_t identity) const
{
    const std::int64_t k = numberOf(identity);
    if (k >= 0 && static_cast<std::size_t>(k) < counted_.size() && counted_[static_cast<std::size_t>(k)])
        return counted_[static_cast<std::size_t>(k)];
    if (slots_.empty())
        return nullptr;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = slotOf(identity);; i = (i + 1) & mask) {
        const Slot& slot = slots_[i];
        if (!slot.entry || slot.identity == identity)
            return slot.entry;
    }
}

void PrHash::IdentityIndex::reserve(std::size_t entries)
{
    countedLimit_ = std::max(countedLimit_, 2 * (countedEntries_ + entries) + 1024);
}

void PrHash::IdentityIndex::grow(std::size_t entries)
{
    std::size_t capacity = 64;
    int bits = 6;
    while (capacity < 2 * entries) {
        capacity *= 2;
        ++bits;
    }
    std::vector<Slot> old(capacity, Slot{0, nullptr});
    old.swap(slots_);
    shift_ = 64 - bits;
    used_ = 0;
    for (const Slot& slot : old)
        if (slot.entry)
            insert(slot.entry);
}

void PrHash::IdentityIndex::insert(PrPtr* entry)
{
    const std::uint32_t identity = entry->key();
    if (find(identity))
        return; // an older entry of the same identity wins
    // Counted numbers stay below twice the entries the array holds (or is reserved for), so
    // that a made-up number cannot make the array large.
    const std::int64_t k = numberOf(identity);
    if (k >= 0 && static_cast<std::size_t>(k) < countedLimit_) {
        const auto at = static_cast<std::size_t>(k);
        if (at >= counted_.size())
            counted_.resize(std::max(at + 1, std::min(countedLimit_, 2 * counted_.size())), nullptr);
        counted_[at] = entry;
        ++countedEntries_;
        countedLimit_ = std::max(countedLimit_, 2 * countedEntries_ + 1024);
        return;
    }
    if (2 * (used_ + 1) > slots_.size())
        grow(used_ + 1);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = slotOf(identity);; i = (i + 1) & mask) {
        Slot& slot = slots_[i];
        if (!slot.entry) {
            slot = Slot{identity, entry};
            ++used_;
            return;
        }
    }
}

PrPtr* PrHash::insert(std::uint32_t identity, int classId, PmObject* object)
{
    PrPtr* entry = &entries_.emplace_back(identity, classId, object);
    byIdentity_.insert(entry);
    return entry;
}

std::vector<PrPtr*> PrHash::tableOrder()
{
    // A counting sort by bucket keeps the entered order inside each bucket.
    std::vector<std::size_t> start(bucketCount_ + 1, 0);
    for (const PrPtr& entry : entries_)
        ++start[(entry.key_ / 16) % bucketCount_ + 1];
    for (std::uint32_t b = 0; b < bucketCount_; ++b)
        start[b + 1] += start[b];
    std::vector<PrPtr*> order(entries_.size());
    for (PrPtr& entry : entries_)
        order[start[(entry.key_ / 16) % bucketCount_]++] = &entry;
    return order;
}

PrPtr* PrHash::find(std::uint32_t identity) const
{
    return byIdentity_.find(identity);
}

PmObject* PrHash::objectOf(std::uint32_t identity) const
{
    const PrPtr* entry = identity != 0 ? find(identity) : nullptr;
    return entry ? entry->object_ : nullptr;
}

void PrHash::registerObject(PmObject* object)
{
    if (!object || byObject_.contains(object))
        return;
    // Identities stay unique below the all-ones value, which stands for "a fresh object".
    if (nextIdentity_ > 0xFFFFFFFFu - 2 * kIdentityStep) {
        kernelNotes().add("ERROR : PrHash::registerObject too many objects");
        return;
    }
    nextIdentity_ += kIdentityStep;
    byObject_.emplace(object, insert(nextIdentity_, 0, object));
}

std::uint32_t PrHash::identityOf(const PmObject* object) const
{
    if (!object)
        return 0;
    const auto found = byObject_.find(object);
    return found == byObject_.end() ? 0 : found->second->key_;
}

void PrHash::add(std::uint32_t identity, int classId, PmObject* object)
{
    insert(identity, classId, object);
}

PmObject* PrHash::resolve(std::uint32_t identity, int classId)
{
    if (identity == 0)
        return nullptr;
    PrPtr* entry = find(identity);
    if (!entry)
        entry = insert(identity, classId, nullptr);
    // Callers cast what they get to the class they asked for: an identity that the file
    // uses as two classes must not hand one class's object to the other. Both the class an
    // entry was made as and the object's own answer count: a model list is made as one and
    // answers, and is stored, as a plain list.
    const int madeAs = entry->classId_;
    if (madeAs != classId && !(entry->object_ && entry->object_->isA() == classId)) {
        kernelNotes().add(
            platform::formatC("ERROR : PrHash::resolve id=%u class=%d : stored as %d", identity, classId, madeAs));
        return nullptr;
    }
    if (entry->object_)
        return entry->object_;
    PmObject* made = entry->newObject();
    if (made)
        made_.push_back(made->ref());
    return made;
}

void PrHash::resolveInto(PmObject*& slot, std::uint32_t identity, int classId)
{
    if (slot)
        slot->unref();
    slot = nullptr;
    if (identity == 0)
        return;
    slot = resolve(identity, classId);
    if (slot)
        slot->ref();
}

int PrHash::checkId(std::uint32_t identity, int classId) const
{
    if (identity == 0)
        return 0;
    const PrPtr* entry = find(identity);
    if (!entry || entry->classId_ == classId)
        return 1;
    return entry->object_ ? -1 : -2;
}

int PrHash::setObject(std::uint32_t identity, int classId, PmObject* object)
{
    if (identity == 0)
        return 0;
    // The table hands the object out from now on, so it holds it like one it made.
    if (object)
        made_.push_back(object->ref());
    if (PrPtr* entry = find(identity)) {
        entry->classId_ = classId;
        entry->object_ = object;
    } else {
        add(identity, classId, object);
    }
    return 1;
}

bool PrHash::writeRecord(PrFile* file, PrPtr* entry)
{
    entry->pending_ = false;
    PmObject* object = entry->object_;
    const bool head = file->writeInt(object->isA()) != 0 && file->writeInt(static_cast<std::int32_t>(entry->key_)) != 0;
    return head && object->savePart(file) != 0;
}

int PrHash::saveObject(PrFile* file, PmObject* object)
{
    const auto found = byObject_.find(object);
    if (!object || found == byObject_.end())
        return 0;
    PrPtr* entry = found->second;
    if (!entry->pending_)
        return 1;
    return writeRecord(file, entry) ? 1 : 0;
}

int PrHash::saveAll(PrFile* file)
{
    int result = 1;
    for (PrPtr* entry : tableOrder()) {
        if (!entry->pending_ || !entry->object_)
            continue;
        if (!writeRecord(file, entry)) {
            std::printf("ERROR PrHash::saveAll %X : %d\n", entry->key_, entry->object_->isA());
            result = 0;
        }
    }
    return result;
}

int PrHash::registerLoadAll()
{
    for (PrPtr* entry : tableOrder())
        if (entry->object_)
            entry->object_->registerLoad();
    return 1;
}

namespace {

// The geometry an entity of the model gets for a loaded object, or null when the object is
// not geometry the model collects. A trimmed surface gives a new untrimmed patch of its data.
PmGeom* collectedGeometry(PmObject* object)
{
    const int id = object->isA();
    auto* geometry = dynamic_cast<PmGeom*>(object);
    if (!geometry)
        return nullptr;
    if ((id >= 1101 && id <= 1151) || id == 1231)
        return geometry;
    if (id != 1201 && id != 1202)
        return nullptr;
    auto* surface = dynamic_cast<PmSurface*>(object);
    SpBezPatch* patch = surface ? &surface->getPatchData() : nullptr; // 1201 and 1202 have one
    if (!patch || !patch->isInitialized())
        return nullptr;
    return id == 1201 ? geometry : surface->newUntrimmedPatch();
}

} // namespace

int PrHash::collectGeometry(SfModel* model)
{
    if (!model)
        return 0;
    model->setupList();
    int made = 0;
    for (PrPtr* entry : tableOrder()) {
        PmGeom* geometry = entry->object_ ? collectedGeometry(entry->object_) : nullptr;
        if (!geometry)
            continue;
        // The entity holds the only reference on a patch made here, so the patch goes with it.
        SfEntity* entity = model->newEntity();
        entity->geometry(geometry);
        model->addList(entity);
        ++made;
    }
    std::printf("num=%d\n", made);
    return made;
}

void PrHash::releaseUnreferenced()
{
    for (PrPtr& entry : entries_)
        entry.object_ = nullptr;
    // Each object goes at its own unref at the latest: until then the table's hold keeps it,
    // so every unref below meets a live object.
    std::vector<PmObject*> made;
    made.swap(made_);
    for (PmObject* object : made)
        object->unref();
}

int PrHash::skipRecord(PrFile* file, int typeId)
{
    for (;;) {
        std::int32_t id = 0, second = 0;
        if (!file->readInt(id) || !file->readInt(second))
            return 0;
        const auto length = static_cast<std::uint32_t>(second);
        if (length > kMaxChunkLength) {
            file->seek(-kChunkHeadBytes, 1);
            return 1;
        }
        file->skip(length);
        if (id == typeId)
            return 1;
    }
}

int PrHash::loadRecords(PrFile* file)
{
    // A record takes at least a head and a chunk head; most take far more.
    byIdentity_.reserve(entries_.size() + static_cast<std::size_t>(file->left() / 64));
    int loaded = 0;
    for (;;) {
        std::int32_t typeId = 0, identity = 0;
        if (!file->readInt(typeId) || !file->readInt(identity))
            break;
        PmObject* object = resolve(static_cast<std::uint32_t>(identity), typeId);
        if (!object) {
            if (!skipRecord(file, typeId))
                break;
            continue;
        }
        if (!object->loadPart(file))
            break;
        ++loaded;
    }
    return loaded;
}
