// Polyline group editing.
#include "math/TPMPntsLineGroup.h"

#include <algorithm>

// Keeps a group's polylines in order and edits them in place or by whole-value copy.
TPMPntsLineGroup::TPMPntsLineGroup()
{
    lines_.reserve(100);
}

void TPMPntsLineGroup::EraseLast()
{
    if (!lines_.empty())
        lines_.pop_back();
}

void TPMPntsLineGroup::Copy(const TPMPntsLineGroup& group)
{
    if (&group != this)
        lines_ = group.lines_;
}

void TPMPntsLineGroup::Reverse()
{
    // Pieces A-B, C-D become D-C, B-A: one path walked backwards.
    std::reverse(lines_.begin(), lines_.end());
    for (TPMPntsLine& line : lines_)
        line.Reverse();
}
