// CL element lists.
#include "math/TPMCLPathElmSet.h"

void TPMCLPathElmSet::AllClear()
{
    for (TPMCLPathElm& elm : *this)
        elm.Clear();
    clear();
}
