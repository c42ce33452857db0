// The entity registry: a chained hash table of 281 buckets, new entries in front.
#include "iges/file/Factory.h"

#include "iges/entities/IgEntity.h"
#include "iges/file/FactoryNames.h"
#include "iges/file/SgResult.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <deque>

namespace {

// Keeps names and callbacks for each (type, form) pair and runs a translation through the entry it
// belongs to. The deque owns the entries, while the buckets and next links only point into it, so
// adding an entry leaves pointers already handed out valid. Lookups and callback setters first
// make sure the built-in names are registered. A translation runs the before callback, the
// translator and the after callback in that order, and only the translator's result is returned.
struct Registry {
    std::array<Factory*, Factory::kBuckets> buckets{};
    std::deque<Factory> entries; // stable addresses
};

Registry& registry()
{
    // Created on first use, so static initialisers may call it, and never deleted, so entries
    // outlive static destruction.
    static Registry* table = [] {
        auto* r = new Registry();
        return r;
    }();
    return *table;
}

// The built-in names are registered once, before the first use of the registry.
void ensureNames()
{
    static const bool done = [] {
        registerBuiltinEntityNames();
        return true;
    }();
    (void)done;
}

// Loading the library registers the names, as a caller may look them up before anything else.
const bool names_at_load = [] {
    ensureNames();
    return true;
}();

} // namespace

int Factory::makeIndex(int type, int form)
{
    // Different pairs can share a key: (1, 100) and (2, 0) both give 200, so find() compares both
    // numbers. The remainder takes the key's sign, hence the correction: key -1 goes to bucket
    // 280.
    const std::int64_t key = static_cast<std::int64_t>(type) * 100 + form;
    const std::int64_t r = key % kBuckets;
    return static_cast<int>(r < 0 ? r + kBuckets : r);
}

Factory* Factory::find(int type, int form)
{
    for (Factory* f = registry().buckets[makeIndex(type, form)]; f; f = f->next)
        if (f->entity_type == type && f->form == form)
            return f;
    return nullptr;
}

Factory* Factory::findOrCreate(int type, int form)
{
    if (Factory* f = find(type, form))
        return f;
    Registry& r = registry();
    Factory& entry = r.entries.emplace_back();
    entry.entity_type = type;
    entry.form = form;
    entry.type_name = "";
    entry.form_name = "";
    const int bucket = makeIndex(type, form);
    entry.next = r.buckets[bucket];
    r.buckets[bucket] = &entry;
    return &entry;
}

Factory* Factory::lookup(int type, int form)
{
    ensureNames();
    // Form 5002 is looked up as 5001, while 5000 stays as it is. The setters do not fold forms, so
    // a creator for this whole range must be set under 5001.
    if ((type == 302 || type == 402 || type == 406) && form > 5000)
        form = 5001;
    return find(type, form);
}

void Factory::setName(int type, const char* typeName, int form, const char* formName)
{
    // No ensureNames() here: the built-in registration calls this method, and would re-enter a
    // static that is still being initialised.
    Factory* f = findOrCreate(type, form);
    f->type_name = typeName;
    f->form_name = formName;
}

void Factory::setCreator(int type, int form, Creator creator)
{
    ensureNames();
    findOrCreate(type, form)->creator = creator;
}

void Factory::setTranslator(int type, int form, Translator translator)
{
    ensureNames();
    findOrCreate(type, form)->translator = translator;
}

void Factory::setBreforeTranslate(int type, int form, Callback callback)
{
    ensureNames();
    // Does not create an entry, unlike setTranslator(): for an unknown pair the callback is
    // dropped after the message.
    Factory* f = find(type, form);
    if (!f) {
        std::printf("Must be called before Factory::setTranslator()\n");
        return;
    }
    f->before_translate = callback;
}

void Factory::setAfterTranslate(int type, int form, Callback callback)
{
    ensureNames();
    Factory* f = find(type, form);
    if (!f) {
        std::printf("Must be called before Factory::setTranslator()\n");
        return;
    }
    f->after_translate = callback;
}

int Factory::doTranslate(IgEntity* entity, double* matrix)
{
    doPreTranslate(entity);
    const int result = doMainTranslate(entity, matrix);
    doPostTranslate(entity);
    return result;
}

void Factory::doPreTranslate(IgEntity* entity)
{
    SgResult::startTranslate(entity->directorySequenceNumber());
    if (before_translate)
        before_translate(entity);
}

int Factory::doMainTranslate(IgEntity* entity, double* matrix)
{
    // A missing translator is reported as an error, yet doTranslate() still goes on to the post
    // step, so each start is matched by a completion.
    if (!translator) {
        SgResult::faitalError(2005);
        return 2005;
    }
    return translator(entity, matrix);
}

void Factory::doPostTranslate(IgEntity* entity)
{
    SgResult::completeTranslate();
    if (after_translate)
        after_translate(entity);
}
