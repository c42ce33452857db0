// Clearing a set of polyline groups.
#include "math/TPMPntsLineGroupSet.h"

void TPMPntsLineGroupSet::AllClear()
{
    for (TPMPntsLineGroup& group : *this)
        group.Clear();
    clear();
}
