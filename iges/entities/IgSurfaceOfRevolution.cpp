// The surface of revolution entity.
#include "iges/entities/IgSurfaceOfRevolution.h"

int IgSurfaceOfRevolution::shrink_surface = 1;
