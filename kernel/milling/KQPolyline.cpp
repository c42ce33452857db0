// CAM polylines: record and work-plane display.
#include "kernel/milling/KQPolyline.h"

#include "kernel/model/ChunkIo.h"
#include "kernel/model/PmGLPoints.h"
#include "kernel/model/PrFile.h"
#include "kernel/values/SpMat44.h"

// Keeps a list of points with a closed flag and builds, copies, stores and draws it. The record
// carries the flag, the count and the byte size ahead of the points, and loading checks these
// against each other before it takes any point. Drawing works on copies, so the stored points stay
// in their own coordinates.
KQPolyline::KQPolyline(int count, const double* xyz, int closed) : closed_(closed)
{
    if (count > 0 && xyz) {
        points_.resize(count);
        for (int i = 0; i < count; ++i)
            points_[i] = SpCoord3(xyz[3 * i], xyz[3 * i + 1], xyz[3 * i + 2]);
    }
}

KQPolyline::KQPolyline(int count, const TpArray<SpCoord3>& points, int closed) : closed_(closed)
{
    // A count above the array's size is cut to it, so the copy stays inside the source.
    if (count > points.arraySize())
        count = points.arraySize();
    if (count > 0) {
        points_.resize(count);
        for (int i = 0; i < count; ++i)
            points_[i] = points[i];
    }
}

PmObject* KQPolyline::duplicate() const
{
    return new KQPolyline(points_.arraySize(), points_, closed_);
}

int KQPolyline::GetPoints(TpArray<SpCoord3>& points) const
{
    points = points_;
    return points_.arraySize();
}

int KQPolyline::savePart(PrFile* file)
{
    const int n = points_.arraySize();
    platform::ByteWriter w;
    w.i32(closed_);
    w.i32(n);
    w.i32(24 * n);
    for (int i = 0; i < n; ++i)
        kq::putCoord(w, points_[i]);
    // The stored length is 16 + the points' bytes, four more than the fields written.
    return file->writeInt(kTypeId) && file->writeInt(16 + 24 * n) &&
           file->write(static_cast<int>(w.size()), w.data().data()) != 0;
}

int KQPolyline::loadPart(PrFile* file)
{
    const int length = loadCheck(file, kTypeId);
    if (length < 0)
        return 0;
    std::int32_t closed = 0, count = 0, bytes = 0;
    if (!file->readInt(closed) || !file->readInt(count) || !file->readInt(bytes))
        return 0;
    // The point bytes must be what the count announces and must really follow.
    if (count < 0 || bytes != 24 * static_cast<std::int64_t>(count) || bytes > file->left())
        return 0;
    // The points go into a local array, so a read that fails halfway leaves the polyline
    // unchanged.
    TpArray<SpCoord3> points(count);
    for (int i = 0; i < count; ++i)
        if (!kq::readCoord(file, points[i]))
            return 0;
    // The extra four bytes of the stored length are taken off here: two points give 64 - 4 - (12 +
    // 48) = 0 to skip.
    file->skip(length - 4 - (12 + bytes));
    closed_ = closed;
    points_ = points;
    return 1;
}

PmGLPoints* KQPolyline::drawingGeomOnWorkPlane(SpMat44* first, SpMat44* second)
{
    const int n = points_.arraySize();
    // A closed triangle yields four points, the index wrapping from 3 to 0; an empty polyline
    // keeps a total of 0, so the modulo below is not reached.
    const int total = n > 0 && closed_ ? n + 1 : n;
    auto* out = new PmGLPoints(PmGLPoints::kPolyline);
    out->dimension = 3;
    out->resizePoints(total);
    for (int i = 0; i < total; ++i) {
        SpCoord3 p = points_[i % n];
        if (first)
            first->affineConvertPointVector(p);
        p.pz = 0;
        if (second)
            second->affineConvertPointVector(p);
        out->setPoint(i, p.px, p.py, p.pz);
    }
    return out;
}
