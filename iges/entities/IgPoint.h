// The point entity (116).
#pragma once

#include "iges/entities/IgEntity.h"

class IgPoint : public IgEntity {
public:
    explicit IgPoint(Directory* entry);
    static IgEntity* craeteInstance(Directory* entry);
    int getParameters() override;
    /// A new point as read (no matrix applied, sequence number 0).
    SgPoint* getPointData() override;
    const double* point() const { return xyz; }

    double xyz[3] = {0, 0, 0};
    int display_symbol = 0;
};
