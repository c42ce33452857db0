// An ordered list of region outlines.
#include "math/TPMLineGroupSet.h"

void TPMLineGroupSet::AllClear()
{
    for (TPMLineGroup& group : *this)
        group.Clear();
    clear();
}
