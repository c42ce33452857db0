// Subfigure definitions and instances.
#include "iges/entities/IgSubfigure.h"

#include "iges/entities/ParameterReader.h"
#include "iges/file/Directory.h"

// Reads subfigure definitions and their instances, and resolves the directory numbers they hold
// into entities on request. Parsing stores only those numbers; the directory is looked up when a
// member or the definition is asked for, so getParameters must come first.
int IgSubfigureDefinition::last_error = 0;

IgSubfigureDefinition::IgSubfigureDefinition(Directory* entry) : IgEntity(entry) { }

IgEntity* IgSubfigureDefinition::craeteInstance(Directory* entry)
{
    return new IgSubfigureDefinition(entry);
}

int IgSubfigureDefinition::getParameters()
{
    ParameterReader in(getParameterRecordBuffer());
    if (!in.typeIs(308))
        return -2;
    depth = in.integer();
    name = in.string();
    const int claimed = in.integer();
    bool capped = false;
    // The claimed count is checked against the record before members is sized; capped tells that
    // it was not accepted as written.
    number_of_entities = in.checkedCount(claimed, 1, capped);
    in.integers(members, number_of_entities);
    // A definition without members is an error too, though depth, name and the members read stay
    // set.
    if (capped || number_of_entities == 0) {
        last_error = 2004;
        return 2004;
    }
    return 0;
}

IgEntity* IgSubfigureDefinition::getTranslateEntity(int i)
{
    if (i < 0 || i >= number_of_entities)
        return nullptr;
    const Directory* member = Directory::getDirectory(members[i]);
    return member ? member->createEntity() : nullptr;
}

IgSingularSubfigureInstance::IgSingularSubfigureInstance(Directory* entry) : IgEntity(entry) { }

IgEntity* IgSingularSubfigureInstance::craeteInstance(Directory* entry)
{
    return new IgSingularSubfigureInstance(entry);
}

int IgSingularSubfigureInstance::getParameters()
{
    ParameterReader in(getParameterRecordBuffer());
    if (!in.typeIs(408))
        return -2;
    definition = in.integer();
    x = in.real();
    y = in.real();
    z = in.real();
    scale = in.real();
    return 0;
}

IgEntity* IgSingularSubfigureInstance::GetSubFigureDefinition()
{
    const Directory* entry = Directory::getDirectory(definition);
    if (!entry)
        return nullptr;
    // One yes is enough: null is returned only when neither the instance's own directory entry nor
    // the definition's is a translate target.
    if (!isTranslateTarget(directory(), 2) && !isTranslateTarget(entry, 1))
        return nullptr;
    return entry->createEntity();
}
