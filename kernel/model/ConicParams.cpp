// Parameter order and point lists of the conic entities.
#include "kernel/model/ConicParams.h"

#include "kernel/evalcore/PmArray.h"
#include "kernel/model/ChunkIo.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmPoint.h"
#include "kernel/values/SpAngle.h"
#include "kernel/values/SpArrayD.h"
#include "kernel/values/SpDoublePolyg3v.h"
#include "platform/LittleEndian.h"

#include <cmath>
#include <cstdint>

namespace kq {

void orderArcParams(SpArrayD& values, double start, double end)
{
    if (values.arraySize() < 1)
        return;
    ParamSortPack(values, /*direction=*/1);
    // Sorting alone gives the wrong order across angle 0. For an arc from 5 to 1 the cuts 0.5 and
    // 5.5 must come out as 5.5, 0.5, the order in which the arc meets them.
    sp_param__rotate_from(values, start, end);
}

int angleInsideArc(double start, double end, double t)
{
    // The ends are settled first, because a t equal to an end would tie with it in the sort.
    if (std::fabs(t - start) < SpAngle::kEqualTolerance || std::fabs(t - end) < SpAngle::kEqualTolerance)
        return 1;
    SpArrayD three;
    three.resize(3);
    three[0] = start, three[1] = end, three[2] = t;
    // For an arc from 5 to 1, t = 6 is ordered 5, 6, 1 and lies in the middle, so it is inside; t
    // = 3 is ordered 3, 5, 1 and is outside.
    orderArcParams(three, start, end);
    return std::fabs(three[1] - t) < SpAngle::kEqualTolerance ? 1 : 0;
}

// A count of 0 or less gives an empty list, not null.
PmList* pointList(int count, const std::function<void(int, SpCoord3&)>& at)
{
    auto* list = new PmList();
    for (int k = 0; k < count; ++k) {
        SpCoord3 p;
        at(k, p);
        list->append(new PmPoint(p));
    }
    return list;
}

void swapArrangement(SpCoord3& p, int kind)
{
    switch (kind) {
    case 0:
        p.swapXY();
        break;
    case 1:
        p.swapXZ();
        break;
    case 2:
        p.swapYZ();
        break;
    default:
        break;
    }
}

int writeDoublesChunk(PrFile* file, int id, const double* values, int n)
{
    platform::ByteWriter w;
    w.reserve(static_cast<std::size_t>(8 * n));
    for (int i = 0; i < n; ++i)
        w.f64(values[i]);
    return writeChunk(file, id, w);
}

int storeDoubles(void* destination, const double* values, int n)
{
    auto* out = static_cast<std::uint8_t*>(destination);
    for (int i = 0; i < n; ++i)
        platform::storeDouble(out + 8 * i, values[i]);
    return 1;
}

} // namespace kq
