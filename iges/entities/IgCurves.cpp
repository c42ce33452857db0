// Helpers shared by the curve entity classes.
#include "iges/entities/IgCurves.h"

#include "iges/base/SgList.h"
#include "iges/convert/SgBezierCurve.h"

void transformCurves(SgList* list, const double* matrix)
{
    if (!list || !matrix || !list->top())
        return;
    do
        static_cast<SgGeometry*>(list->item())->affineConvert(matrix);
    while (list->next());
}
