#include "kernel/model/SfModel.h"

#include "kernel/model/ChunkIo.h"
#include "kernel/model/ObjectRefs.h"
#include "kernel/model/PrFile.h"
#include "kernel/model/PrHash.h"
#include "kernel/model/SfEntity.h"
#include "kernel/model/SfGroup.h"
#include "kernel/numeric/KernelNotes.h"

#include <algorithm>
#include <cstdio>

namespace {

/// Pseudo-identity under which a load makes one fresh group list for models whose stored one
/// is unusable.
constexpr std::uint32_t kFreshGroupList = 0xFFFFFFFFu;
/// Entity numbers a loaded model may use whatever its size (512 blocks of the table).
constexpr std::int64_t kMinNumberRoom = std::int64_t{1} << 20;

} // namespace

// --- SfEntList ---

void SfEntList::registerSave()
{
    // A list met again (an entity's own list naming it, in a damaged file) is not walked again.
    if (!hash_entity || hash_entity->identityOf(this) != 0)
        return;
    PmObject::registerSave();
    for (Cell* c = first_; c; c = c->next) {
        auto* e = dynamic_cast<SfEntity*>(c->item);
        if (e && e->isEffective() != 0)
            e->registerSave();
    }
}

int SfEntList::savePart(PrFile* file)
{
    platform::ByteWriter w;
    for (Cell* c = first_; c; c = c->next) {
        auto* e = dynamic_cast<SfEntity*>(c->item);
        if (!e || e->isEffective() == 0)
            continue;
        w.i32(kSfEntityId);
        w.i32(kq::savedIdentity(e));
    }
    return kq::writeChunk(file, PmList::kTypeId, w);
}

// --- SfEntityTable ---

void SfEntityTable::expand(int count)
{
    while (static_cast<int>(blocks.size()) < count)
        blocks.emplace_back(kBlockSlots, nullptr);
}

void SfEntityTable::setEntity(int number, SfEntity* e)
{
    if (number < 0)
        return;
    expand(number / kBlockSlots + 1);
    blocks[number / kBlockSlots][number % kBlockSlots] = e;
}

void SfEntityTable::clearEntity(int number)
{
    if (number >= 0 && number / kBlockSlots < blockCount())
        blocks[number / kBlockSlots][number % kBlockSlots] = nullptr;
}

SfEntity* SfEntityTable::entity(int number) const
{
    if (number < 0 || number / kBlockSlots >= blockCount())
        return nullptr;
    return blocks[number / kBlockSlots][number % kBlockSlots];
}

int SfEntityTable::compact()
{
    int i = 0;
    const int end = kBlockSlots * blockCount();
    for (int j = 1; j < end; ++j) {
        SfEntity* e = entity(j);
        if (!e)
            continue;
        ++i;
        if (j != i) {
            clearEntity(j);
            e->entityNo(i);
            setEntity(i, e);
        }
    }
    return i;
}

// --- SfModel ---

SfModel::~SfModel()
{
    kq::release(list);
    kq::release(groups);
    kq::release(table);
    kq::release(templ);
}

void SfModel::setupList()
{
    if (!list)
        list = kq::held(new SfEntList());
    if (!groups)
        groups = kq::held(new SfGroupList());
    if (!table)
        table = kq::held(new SfEntityTable());
    if (!templ) {
        templ = kq::held(new SfEntity());
        table->setEntity(0, templ);
    }
}

SfEntity* SfModel::newEntity()
{
    return templ ? static_cast<SfEntity*>(templ->duplicate()) : new SfEntity();
}

int SfModel::addList(SfEntity* e)
{
    if (lastNo == 0xFFFFFFFFu) {
        kernelNotes().add("ERROR COUNTOUR OVER FLOW");
        return -1;
    }
    setupList();
    ++lastNo;
    e->entityNo(static_cast<int>(lastNo));
    list->append(e);
    table->setEntity(static_cast<int>(lastNo), e);
    return 0;
}

int SfModel::removeList(SfEntity* e)
{
    if (table)
        table->clearEntity(e->entityNo());
    return list && list->remove(e) ? 0 : -1;
}

void SfModel::removeSet(SfEntity* e)
{
    if (table)
        table->clearEntity(e->entityNo());
    e->setEffective(2);
}

int SfModel::removeEntity(PmObject* object, void* /*unused*/)
{
    // Anything but an entity in the model list came from a damaged file: it goes as well.
    auto* e = dynamic_cast<SfEntity*>(object);
    return !e || e->isEffective() == 2 ? 1 : 0;
}

int SfModel::removeNoEffectEntity()
{
    return list ? list->removeOnConditionWhileAtEnd(&SfModel::removeEntity, nullptr) : 0;
}

SfEntity* SfModel::getSfEntity(int number) const
{
    return table ? table->entity(number) : nullptr;
}

int SfModel::compact()
{
    if (!table)
        return 0;
    const int n = table->compact();
    lastNo = static_cast<std::uint32_t>(n);
    return n;
}

int SfModel::countGroup()
{
    if (!groups)
        return 1;
    groups->clearCount();
    // Entities beyond the table do not exist: the walk ends with it.
    const std::uint32_t end = std::min<std::uint32_t>(
        lastNo, table ? static_cast<std::uint32_t>(table->blockCount()) * SfEntityTable::kBlockSlots : 0);
    for (std::uint32_t n = 1; n <= end; ++n) {
        SfEntity* e = getSfEntity(static_cast<int>(n));
        if (e && e->group() != 0)
            groups->countUp(e->group());
    }
    return 1;
}

void SfModel::registerSave()
{
    PmObject::registerSave();
    if (list)
        list->registerSave();
    if (groups)
        groups->registerSave();
    if (templ)
        templ->registerSave();
}

int SfModel::savePart(PrFile* file)
{
    platform::ByteWriter w;
    w.i32(kq::savedIdentity(list));
    w.i32(kq::savedIdentity(groups));
    w.i32(0); // the table is rebuilt on loading
    w.i32(kq::savedIdentity(templ));
    w.i32(reserved);
    w.u32(lastNo);
    return kq::writeChunk(file, kSfModelId, w);
}

int SfModel::loadPart(PrFile* file)
{
    if (loadCheck(file, kSfModelId, 24) == 0)
        return 0;
    std::int32_t words[6] = {};
    for (std::int32_t& word : words)
        if (!file->readInt(word))
            return 1; // the file ended: the model stays as made
    PrHash* h = hash_entity;
    if (!h)
        return 0;
    const auto listId = static_cast<std::uint32_t>(words[0]);
    const auto groupId = static_cast<std::uint32_t>(words[1]);
    const auto templateId = static_cast<std::uint32_t>(words[3]);

    kq::release(list);
    if (listId != 0) {
        if (h->checkId(listId, kSfEntListId) == 1) {
            list = kq::held(dynamic_cast<SfEntList*>(h->resolve(listId, kSfEntListId)));
        } else if (auto* plain = dynamic_cast<PmList*>(h->resolve(listId, PmList::kTypeId))) {
            // The list's record came first and made a plain list: carry its items over into a
            // model list and let the identity stand for that from now on.
            plain->ref();
            list = kq::held(new SfEntList(plain));
            plain->unref();
            h->setObject(listId, kSfEntListId, list);
        }
    }
    kq::release(groups);
    if (groupId != 0) {
        PmObject* g = h->checkId(groupId, kSfGroupListId) == 1 ? h->resolve(groupId, kSfGroupListId) : nullptr;
        groups = dynamic_cast<SfGroupList*>(g);
        if (!groups)
            groups = dynamic_cast<SfGroupList*>(h->resolve(kFreshGroupList, kSfGroupListId));
        kq::held(groups);
    }
    kq::release(templ);
    if (templateId != 0)
        templ = kq::held(dynamic_cast<SfEntity*>(h->resolve(templateId, kSfEntityId)));
    reserved = words[4];
    lastNo = static_cast<std::uint32_t>(words[5]);
    return 1;
}

int SfModel::registerLoad()
{
    if (!list)
        list = kq::held(new SfEntList());
    if (!table)
        table = kq::held(new SfEntityTable());
    table->setEntity(0, templ);

    // Numbers index the table: one outside 1 .. the last number given, or far beyond what
    // the list's entities could have used, comes from a damaged file and would only make the
    // table huge. Such entities, and anything in the list that is not an entity, are dropped.
    const std::int64_t highest =
        std::min<std::int64_t>(lastNo, std::max<std::int64_t>(kMinNumberRoom, std::int64_t{64} * list->countItem()));
    bool dropped = false;
    if (list->top()) {
        do {
            auto* e = dynamic_cast<SfEntity*>(list->item());
            if (!e) {
                dropped = true;
            } else if (!e->geometry() || e->entityNo() < 1 || e->entityNo() > highest || table->entity(e->entityNo())) {
                std::printf("ERROR (SfModel) : Entity.No.%d\n", e->entityNo());
                e->setEffective(2);
                dropped = true;
            } else {
                table->setEntity(e->entityNo(), e);
            }
        } while (list->next());
    }
    // The load's table still names the dropped entities until the load ends: they leave the
    // list (and so die) in finishLoad, not while other objects are being completed.
    if (dropped)
        purgeAfterLoad = true;
    if (dropped && !hash_entity)
        finishLoad();
    return 1;
}

void SfModel::finishLoad()
{
    if (purgeAfterLoad)
        removeNoEffectEntity();
    purgeAfterLoad = false;
}

PmObject* SfModel::duplicate() const
{
    auto* copy = new SfModel();
    if (groups)
        copy->groups = kq::held(static_cast<SfGroupList*>(groups->duplicate()));
    if (templ)
        copy->templ = kq::held(static_cast<SfEntity*>(templ->duplicate()));
    copy->table = kq::held(new SfEntityTable());
    copy->table->setEntity(0, copy->templ);
    if (list) {
        copy->list = kq::held(new SfEntList());
        if (list->top()) {
            do {
                auto* e = dynamic_cast<SfEntity*>(list->item());
                if (!e || e->isEffective() == 0)
                    continue;
                auto* d = static_cast<SfEntity*>(e->duplicate());
                copy->list->appendLast(d);
                copy->table->setEntity(d->entityNo(), d);
            } while (list->next());
        }
    }
    copy->reserved = reserved;
    copy->lastNo = lastNo;
    return copy;
}
