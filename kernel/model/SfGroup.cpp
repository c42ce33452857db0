#include "kernel/model/SfGroup.h"

#include "kernel/model/ChunkIo.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PrFile.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

SfGroup::SfGroup(const SfGroup* other) : PmParamStr(other), members(other->members), word(other->word) { }

PmObject* SfGroup::duplicate() const
{
    return new SfGroup(this);
}

int SfGroup::savePart(PrFile* file)
{
    if (!PmParamStr::savePart(file))
        return 0;
    platform::ByteWriter w;
    w.i32(members);
    w.i32(word);
    return kq::writeChunk(file, kSfGroupId, w);
}

int SfGroup::loadPart(PrFile* file)
{
    if (!PmParamStr::loadPart(file))
        return 0;
    if (loadCheck(file, kSfGroupId, 8) == 0)
        return 0;
    std::int32_t m = 0, w = 0;
    if (file->readInt(m) && file->readInt(w)) {
        members = m;
        word = w;
    }
    return 1;
}

SfGroupList::SfGroupList()
{
    for (PmList*& b : buckets) {
        b = new PmList();
        b->ref();
    }
}

SfGroupList::SfGroupList(const SfGroupList* other) : SfGroupList()
{
    slots = other->slots;
    for (int i = 0; i < slots.arraySize(); ++i)
        if (slots[i])
            addGroup(slots[i], 1);
}

SfGroupList::~SfGroupList()
{
    for (PmList* b : buckets)
        b->unref();
}

PmObject* SfGroupList::duplicate() const
{
    return new SfGroupList(this);
}

int SfGroupList::hashName(const char* name)
{
    unsigned sum = 0;
    for (const char* p = name ? name : ""; *p; ++p)
        sum += static_cast<unsigned char>(*p);
    return static_cast<int>(sum % kBuckets);
}

int SfGroupList::addGroup(SfGroup* g, int flags)
{
    if (flags & 2) {
        const int number = g->number();
        if (number >= 0) {
            if (number >= slots.arraySize()) {
                const int old = slots.arraySize();
                slots.resize(number + 10);
                for (int i = old; i < slots.arraySize(); ++i)
                    slots[i] = nullptr;
            }
            slots[number] = g;
        }
    }
    if (flags & 1)
        buckets[hashName(g->getString())]->appendLast(g);
    return 1;
}

SfGroup* SfGroupList::newGroup(const char* name)
{
    int number = slots.arraySize() == 0 ? 1 : slots.arraySize();
    for (int i = 1; i < slots.arraySize(); ++i)
        if (!slots[i]) {
            number = i;
            break;
        }
    auto* g = new SfGroup(name, number);
    addGroup(g, 3);
    return g;
}

int SfGroupList::removeGroup(SfGroup* g)
{
    g->ref(); // the bucket may hold the last reference
    buckets[hashName(g->getString())]->remove(g);
    int result = 0;
    const int number = g->number();
    if (number >= 0 && number < slots.arraySize()) {
        if (slots[number] == g)
            slots[number] = nullptr;
        result = 1;
    }
    g->unref();
    return result;
}

int SfGroupList::purgeGroups()
{
    int kept = 0;
    for (int i = 0; i < slots.arraySize(); ++i) {
        SfGroup* g = slots[i];
        if (!g)
            continue;
        if (g->memberCount() != 0)
            ++kept;
        else
            removeGroup(g);
    }
    return kept;
}

int SfGroupList::renameGroup(SfGroup* g, const char* name)
{
    g->ref();
    removeGroup(g);
    g->setString(name);
    addGroup(g, 3);
    g->unref();
    return 1;
}

SfGroup* SfGroupList::group(int number) const
{
    return number >= 0 && number < slots.arraySize() ? slots[number] : nullptr;
}

SfGroup* SfGroupList::findGroup(const char* name) const
{
    PmList* bucket = buckets[hashName(name)];
    const char* wanted = name ? name : "";
    if (!bucket->top())
        return nullptr;
    do {
        auto* g = static_cast<SfGroup*>(bucket->item());
        if (std::strcmp(g->getString(), wanted) == 0)
            return g;
    } while (bucket->next());
    return nullptr;
}

int SfGroupList::clearCount()
{
    for (int i = 0; i < slots.arraySize(); ++i)
        if (slots[i])
            slots[i]->memberCount(0);
    return 1;
}

int SfGroupList::countUp(int number)
{
    SfGroup* g = group(number);
    if (!g)
        return -1;
    g->memberCount(g->memberCount() + 1);
    return g->memberCount();
}

void SfGroupList::registerSave()
{
    PmObject::registerSave();
    for (int i = 0; i < slots.arraySize(); ++i)
        if (slots[i])
            slots[i]->registerSave();
}

int SfGroupList::registerLoad()
{
    for (int i = 0; i < slots.arraySize(); ++i)
        if (slots[i])
            addGroup(slots[i], 1);
    return 1;
}

int SfGroupList::savePart(PrFile* file)
{
    platform::ByteWriter w;
    for (int i = 0; i < slots.arraySize(); ++i)
        w.i32(kq::savedIdentity(slots[i]));
    return kq::writeChunk(file, kSfGroupListId, w);
}

int SfGroupList::loadPart(PrFile* file)
{
    std::int32_t id = 0, length = 0;
    if (!file->readInt(id) || !file->readInt(length))
        return 0;
    if (id != kSfGroupListId || length < 0) {
        file->skip(length);
        return 1;
    }
    const int n = static_cast<int>(std::min<std::int64_t>(length, file->left()) / 4);
    slots.resize(n);
    for (int i = 0; i < n; ++i) {
        std::int32_t identity = 0;
        file->readInt(identity);
        auto* g = dynamic_cast<SfGroup*>(kq::resolveReference(identity, kSfGroupId));
        slots[i] = g;
        if (g)
            g->setNumber(i); // the buckets take their references in registerLoad
    }
    file->skip(length - 4 * n);
    return 1;
}
