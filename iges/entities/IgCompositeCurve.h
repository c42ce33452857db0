// The composite curve entity (102): an ordered chain of constituent curves.
#pragma once

#include "iges/base/UtArray.h"
#include "iges/entities/IgEntity.h"

class IgCompositeCurve : public IgEntity {
public:
    explicit IgCompositeCurve(Directory* entry);
    static IgEntity* craeteInstance(Directory* entry);
    int getLastError() const override { return last_error; }
    static int getLastErrorStatic() { return last_error; }
    int getParameters() override;
    /// The entity of constituent i, or null (2004 outside the composite).
    IgEntity* getTranslateEntity(int i);
    /// The curves of all constituents in order, or null when any of them fails (or the
    /// composite contains itself: 2004).
    SgList* getBoundaryCurves(double* u, double* w) override;

    int n = 0;
    UtIntArray constituents;
    static int last_error;
};
