// The registry of entity types and forms: their names, the class that reads each one and the
// caller's callbacks that translate it. Entries live for the process and are never removed.
#pragma once

#include "iges/base/UtString.h"

class Directory;
class IgEntity;

class Factory {
public:
    using Creator = IgEntity* (*)(Directory*);
    using Callback = int (*)(IgEntity*);
    using Translator = int (*)(IgEntity*, double*);

    /// Number of hash buckets.
    static constexpr int kBuckets = 281;

    /// The bucket of (type, form): (type * 100 + form) modulo 281, never negative.
    static int makeIndex(int type, int form);
    /// The entry of (type, form), or null; forms above 5000 of types 302, 402 and 406 are
    /// looked up as 5001.
    static Factory* lookup(int type, int form);
    static void setCreator(int type, int form, Creator creator);
    static void setTranslator(int type, int form, Translator translator);
    static void setBreforeTranslate(int type, int form, Callback callback);
    static void setAfterTranslate(int type, int form, Callback callback);
    /// Registers a name pair, creating the entry or renaming an existing one.
    static void setName(int type, const char* typeName, int form, const char* formName);

    const char* entityTypeName() const { return type_name; }
    const char* entityName() const { return form_name; }
    int doTranslate(IgEntity* entity, double* matrix);
    void doPreTranslate(IgEntity* entity);
    int doMainTranslate(IgEntity* entity, double* matrix);
    void doPostTranslate(IgEntity* entity);

    int entity_type = 0;
    UtString type_name;
    int form = 0;
    UtString form_name;
    Creator creator = nullptr;
    Callback before_translate = nullptr;
    Translator translator = nullptr;
    Callback after_translate = nullptr;
    Factory* next = nullptr;

private:
    static Factory* find(int type, int form);
    static Factory* findOrCreate(int type, int form);
};
