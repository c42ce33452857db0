// The surface of revolution entity (120). So far only its class-wide switch: whether the
// swept surface is shrunk to the generatrix's extent, set from the sending system's name.
#pragma once

#include "iges/entities/IgEntity.h"

class IgSurfaceOfRevolution : public IgEntity {
public:
    /// 1 unless the file comes from a system without known conventions.
    static int shrink_surface;
};
