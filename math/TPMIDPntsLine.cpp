// Identifier handling of grouped polylines.
#include "math/TPMIDPntsLine.h"

// Copies or resets the grouping parameters apart from the points; Clear is the one method here
// that touches both.
void TPMIDPntsLine::CopyParam(const TPMIDPntsLine& other)
{
    groupId_ = other.groupId_;
    clIndex_ = other.clIndex_;
    subGroupId_ = other.subGroupId_;
    priority_ = other.priority_;
}

void TPMIDPntsLine::Clear()
{
    TPMPntsLine::Clear();
    groupId_ = 0;
    clIndex_ = 0;
    subGroupId_ = 0;
    priority_.Clear();
}
