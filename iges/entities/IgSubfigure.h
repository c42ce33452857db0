// Subfigures: the definition (308), a named set of member entities, and its singular
// instance (408), which places the definition with a translation and a scale.
#pragma once

#include "iges/base/UtArray.h"
#include "iges/base/UtString.h"
#include "iges/entities/IgEntity.h"

class IgSubfigureDefinition : public IgEntity {
public:
    explicit IgSubfigureDefinition(Directory* entry);
    static IgEntity* craeteInstance(Directory* entry);
    int getLastError() const override { return last_error; }
    int getParameters() override;
    const UtIntArray& getSubFigureMemberSeq() const { return members; }
    /// The entity of member i, or null.
    IgEntity* getTranslateEntity(int i);

    int depth = 0;
    UtString name;
    int number_of_entities = 0;
    UtIntArray members;
    static int last_error;
};

class IgSingularSubfigureInstance : public IgEntity {
public:
    explicit IgSingularSubfigureInstance(Directory* entry);
    static IgEntity* craeteInstance(Directory* entry);
    int getParameters() override;
    /// The definition's entity when it is to be translated, else null.
    IgEntity* GetSubFigureDefinition();

    int definition = 0;
    double x = 0, y = 0, z = 0;
    /// An omitted scale reads as 0.
    double scale = 0;
};
