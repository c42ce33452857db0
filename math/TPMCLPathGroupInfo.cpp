// One group of a CL path's elements.
#include "math/TPMCLPathGroupInfo.h"

void TPMCLPathGroupInfo::Clear()
{
    m_groupId = 0;
    m_indices.Clear();
}
