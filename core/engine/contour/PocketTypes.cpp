// Move buffer and contour-set helpers of the pocket path.
#include "core/engine/contour/PocketTypes.h"

namespace contour {

// Moves have different widths, so the index is found by walking back from the end of the
// coordinates. For a line, a ramp point and a line (7 numbers), `back` = 1 gives end = 5 and at =
// 2.
bool PathBuffer::endPnt(int back, Pnt& out) const
{
    int i = count() - 1 - back;
    if (i < 0)
        return false;
    int end = static_cast<int>(coords.size());
    for (int k = count() - 1; k > i; --k)
        end -= MoveWidth(moves[k].code);
    int at = end - MoveWidth(moves[i].code);
    out = {coords[at], coords[at + 1]};
    return true;
}

void PathBuffer::truncate(int n)
{
    int end = static_cast<int>(coords.size());
    for (int k = count() - 1; k >= n; --k)
        end -= MoveWidth(moves[k].code);
    moves.resize(n);
    coords.resize(end);
}

int ContSet::start(int c) const
{
    int s = 0;
    for (int i = 0; i < c; ++i)
        s += size(i);
    return s;
}

// Contours marked done count too; an index past the last element gives -1.
int ContSet::contourOf(int e) const
{
    int s = 0;
    for (int c = 0; c < n; ++c) {
        s += size(c);
        if (e < s)
            return c;
    }
    return -1;
}

} // namespace contour
