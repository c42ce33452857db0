// Instances of the array template whose element types live at the bottom of the kernel.
#include "kernel/values/SpTriangle.h"

template class TpArray<int>;
template class TpArray<float>;
template class TpArray<SpTriangle>;
