/*
 * Keeps each parameter as two counted text objects and gathers parameters in a counted list that
 * is searched by name. Numbers become text on entry, so a value is held and saved as a string
 * whatever it was set from. For saving, registerSave passes down to the held objects and savePart
 * then writes their identities, not their contents; loadPart turns those identities back into
 * objects. A search moves the list's own cursor, so it disturbs a walk going on over the same
 * list.
 */
#include "kernel/model/SfParam.h"

#include "kernel/model/ChunkIo.h"
#include "kernel/model/ObjectRefs.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmParam.h"
#include "kernel/model/PrFile.h"
#include "platform/CNumber.h"

#include <cstring>
#include <string>

SfParam::SfParam() : nameText(kq::held(new PmParamStr())), valueText(kq::held(new PmParamStr())) { }

SfParam::~SfParam()
{
    kq::release(nameText);
    kq::release(valueText);
}

PmObject* SfParam::duplicate() const
{
    auto* copy = new SfParam();
    // Read through the accessors, so a text that a load left null becomes an empty one in the
    // copy.
    copy->set(name(), value());
    return copy;
}

int SfParam::set(const char* name, const char* value)
{
    nameText->setString(name);
    valueText->setString(value);
    return 1;
}

int SfParam::set(const char* name, int value)
{
    return set(name, platform::formatC("%d", value).c_str());
}

// Digits after the sixth decimal are lost: 0.0000004 is kept as "0.000000".
int SfParam::set(const char* name, double value)
{
    // Formatted into a text of its own size: large values keep every digit.
    return set(name, platform::formatC("%lf", value).c_str());
}

const char* SfParam::name() const
{
    return nameText ? nameText->getString() : "";
}

const char* SfParam::value() const
{
    return valueText ? valueText->getString() : "";
}

void SfParam::registerSave()
{
    PmObject::registerSave();
    if (nameText)
        nameText->registerSave();
    if (valueText)
        valueText->registerSave();
}

int SfParam::savePart(PrFile* file)
{
    platform::ByteWriter w;
    w.i32(kq::savedIdentity(nameText));
    w.i32(kq::savedIdentity(valueText));
    return kq::writeChunk(file, kSfParamId, w);
}

int SfParam::loadPart(PrFile* file)
{
    if (loadCheck(file, kSfParamId, 8) == 0)
        return 0;
    std::int32_t ids[2] = {};
    // Both identities are read before anything is released, so a record that ends early leaves the
    // present texts in place.
    if (!file->readInt(ids[0]) || !file->readInt(ids[1]))
        return 1;
    kq::release(nameText);
    kq::release(valueText);
    // An object of another type gives null here, which name() answers as an empty string.
    nameText = kq::held(dynamic_cast<PmParamStr*>(kq::resolveReference(ids[0], PmParamStr::kTypeId)));
    valueText = kq::held(dynamic_cast<PmParamStr*>(kq::resolveReference(ids[1], PmParamStr::kTypeId)));
    return 1;
}

SfParamList::SfParamList() : params(kq::held(new PmList())) { }

SfParamList::~SfParamList()
{
    kq::release(params);
}

PmObject* SfParamList::duplicate() const
{
    auto* copy = new SfParamList();
    if (params) {
        // The constructor has already made an empty list; it must be released before the duplicate
        // takes its place.
        kq::release(copy->params);
        copy->params = kq::held(static_cast<PmList*>(params->duplicate()));
    }
    return copy;
}

SfParam* SfParamList::find(const char* name)
{
    if (!params || !params->top())
        return nullptr;
    do {
        auto* p = dynamic_cast<SfParam*>(params->item());
        // A null name is searched as the empty one. On a match the cursor stays on the parameter
        // found.
        if (p && std::strcmp(p->name(), name ? name : "") == 0)
            return p;
    } while (params->next());
    return nullptr;
}

int SfParamList::appendLast(SfParam* param)
{
    // Names are not checked, so a second parameter of the same name stays hidden from find until
    // the first is gone.
    return params ? params->appendLast(param) : 0;
}

int SfParamList::removeByName(const char* name)
{
    SfParam* p = find(name);
    // A match proves that params is not null, since find answers null without a list.
    return p ? params->remove(p) : 0;
}

int SfParamList::replace(SfParam* param)
{
    SfParam* old = find(param->name());
    if (!old)
        return 0;
    // remove() without argument works on the current item, so the old parameter is made current
    // first.
    params->current(old);
    params->remove();
    return params->append(param);
}

int SfParamList::contains(SfParam* param)
{
    // Asks for this very object; a different parameter of the same name does not count.
    return params && params->current(param) ? 1 : 0;
}

void SfParamList::registerSave()
{
    PmObject::registerSave();
    if (params)
        params->registerSave();
}

int SfParamList::savePart(PrFile* file)
{
    platform::ByteWriter w;
    w.i32(kq::savedIdentity(params));
    // The second word keeps the record at the 8 bytes loadPart checks for; it is read there and
    // ignored.
    w.i32(0);
    return kq::writeChunk(file, kSfParamListId, w);
}

int SfParamList::loadPart(PrFile* file)
{
    if (loadCheck(file, kSfParamListId, 8) == 0)
        return 0;
    std::int32_t id = 0, ignored = 0;
    if (!file->readInt(id) || !file->readInt(ignored))
        return 1;
    kq::release(params);
    params = kq::held(dynamic_cast<PmList*>(kq::resolveReference(id, PmList::kTypeId)));
    return 1;
}
