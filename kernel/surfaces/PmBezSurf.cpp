// The patch entities: their shared patch chunk, placement, loops of the trimmed surface and its
// bounds by a cell tree over the patches.
#include "kernel/surfaces/PmBezSurf.h"

#include "kernel/model/ChunkIo.h"
#include "kernel/model/PmGLPoints.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PrFile.h"
#include "kernel/model/PmPCset.h"
#include "kernel/evalcore/PmBezierPatch.h"
#include "kernel/numeric/KernelNotes.h"
#include "kernel/values/SpBox.h"
#include "kernel/values/SpMat44.h"
#include "kernel/values/SpPolyg3v.h"
#include "platform/ByteCursor.h"
#include "platform/CNumber.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

// Millimetres: the box of a trimmed surface moved by a general transform is found anew to
// within this (cells that cannot widen it by more are passed over); the 0.001 mm a machine
// resolves, as close as anything that reads the box needs, and a finer bound visits more cells.
constexpr double kTransformedBoxTolMm = 0.001;

// The patch chunk of both entities: counts, type pair, navel flags, points, knots.
int savePatch(PrFile* file, int id, SpBezPatch& p)
{
    platform::ByteWriter w;
    w.reserve(static_cast<size_t>(p.dataSize()));
    // The fixed head of the chunk is 32 bytes: four 16-bit counts (8) and six 32-bit values (24).
    // loadPatch reads the fields back in this same order, so both must change together. A count
    // above 65535 would not survive the 16 bits.
    w.u16(static_cast<std::uint16_t>(p.getnu()));
    w.u16(static_cast<std::uint16_t>(p.getnw()));
    w.u16(static_cast<std::uint16_t>(p.getnpu()));
    w.u16(static_cast<std::uint16_t>(p.getnpw()));
    for (int i = 0; i < 2; ++i)
        w.i32(p.gettype()[i]);
    for (int i = 0; i < 4; ++i)
        w.i32(p.getnavel()[i]);
    // A surface whose patch was never set (its record damaged) has counts of 0 and no arrays:
    // it saves its counts alone.
    if (p.getcvp() != nullptr && p.getuknotp() != nullptr && p.getwknotp() != nullptr) {
        const double* cv = p.getcvp();
        for (int i = 0; i < 3 * p.numberOfPoint(); ++i)
            w.f64(cv[i]);
        for (int i = 0; i < p.numberOfKnotU(); ++i)
            w.f64(p.getuknotp()[i]);
        for (int i = 0; i < p.numberOfKnotW(); ++i)
            w.f64(p.getwknotp()[i]);
    }
    // writeChunk's non-zero result is narrowed to 1, the success value that savePart passes on.
    return kq::writeChunk(file, id, w) != 0 ? 1 : 0;
}

// Reads the patch chunk; the stored length bounds what is read, the counts must fit in it.
int loadPatch(PmObject* self, PrFile* file, int id, SpBezPatch& p)
{
    const int length = self->loadCheck(file, id);
    if (length < 0)
        return 0;
    // Anything under 32 bytes cannot hold the counts, types and navel flags, and a length beyond
    // the rest of the file cannot be real. Both are refused before the buffer is allocated.
    if (length < 32 || length > file->left()) {
        kernelNotes().add(platform::formatC("ERROR : patch chunk length %d", length));
        file->skip(length);
        return 0;
    }
    std::vector<std::uint8_t> bytes(static_cast<size_t>(length));
    if (!kq::readExact(file, length, bytes.data()))
        return 0;
    platform::ByteCursor c(bytes.data(), bytes.size());
    const int nu = c.u16(), nw = c.u16(), npu = c.u16(), npw = c.u16();
    int type[2];
    int navel[2][2];
    for (int& t : type)
        t = c.i32();
    for (auto& row : navel) {
        for (int& v : row)
            v = c.i32();
    }
    // Three coordinates per control point, nu * nw points in each of npu * npw patches, and one
    // knot more than patches each way. With nu = nw = 4 and a single patch that is 48 + 2 + 2 = 52
    // doubles, so 32 + 416 = 448 bytes are needed.
    const long points = 3L * nu * nw * npu * npw;
    const long needed = 32 + 8 * (points + npu + 1 + npw + 1);
    // Only a shortage is refused. Spare bytes at the end of a longer chunk are ignored, having
    // been read from the file with the rest.
    if (needed > length) {
        kernelNotes().add(platform::formatC("ERROR : patch chunk length %d, counts need %ld", length, needed));
        return 0;
    }
    std::vector<double> cv(static_cast<size_t>(points)), uk(static_cast<size_t>(npu) + 1),
        wk(static_cast<size_t>(npw) + 1);
    for (double& v : cv)
        v = c.f64();
    for (double& v : uk)
        v = c.f64();
    for (double& v : wk)
        v = c.f64();
    // The cursor is tested first, so values from a failed read never reach the patch. initialize
    // reports success as 0, the reverse of this function's 1.
    if (!c.ok() || p.initialize(type, navel, nu, nw, cv.data(), npu, npw, uk.data(), wk.data()) != 0)
        return 0;
    return 1;
}

// Swaps two coordinates of one point in place: kind 0 swaps x and y, 1 x and z, 2 y and z. Kind 1
// turns (1, 2, 3) into (3, 2, 1); any other kind leaves the point alone.
void swapCoords(double* p, int kind)
{
    static const int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    if (kind < 0 || kind > 2)
        return;
    std::swap(p[pairs[kind][0]], p[pairs[kind][1]]);
}

void arrange(SpBezPatch& patch, int kind)
{
    double* cv = patch.getcvp();
    for (int i = 0; i < patch.numberOfPoint(); ++i)
        swapCoords(cv + 3 * i, kind);
}

// A Bezier surface lies in the convex hull of its control points, so this box contains the surface
// but may be larger than it.
SpBox netBox(const SpBezPatch& patch)
{
    SpBox box;
    patch.boundingBox(box);
    return box;
}

} // namespace

// ---- PmBezPatch ------------------------------------------------------------------------------

PmBezPatch::PmBezPatch(const SpBezPatch& source) : patch(source)
{
    boundary = netBox(patch);
}

PmBezPatch::PmBezPatch(const int type[2], const int navel[2][2], int nu, int nw, const double* points, int npu, int npw,
                       const double* uknots, const double* wknots)
{
    // A constructor returns no status: when the arrays are refused the object still exists, with
    // boundary left at its default.
    if (patch.initialize(type, navel, nu, nw, points, npu, npw, uknots, wknots) == 0)
        boundary = netBox(patch);
}

int PmBezPatch::savePart(PrFile* file)
{
    // The base class part goes first, and loadPart reads in that order; a failure there ends the
    // save before the patch chunk is written.
    if (PmSurface::savePart(file) == 0)
        return 0;
    return savePatch(file, kPmBezPatchId, patch);
}

int PmBezPatch::loadPart(PrFile* file)
{
    if (PmSurface::loadPart(file) == 0)
        return 0;
    return loadPatch(this, file, kPmBezPatchId, patch);
}

int PmBezPatch::changeArrangement(Pm_geom_arrangement kind, double* /*extra*/)
{
    arrange(patch, kind);
    boundary = netBox(patch);
    return 0;
}

void PmBezPatch::transform(SpMat44* matrix, int /*kind*/)
{
    // An affine map applied to the control points moves the surface exactly. The box is taken
    // afterwards because it is read from the moved net.
    patch.affineConvert(matrix);
    boundary = netBox(patch);
}

SpPolyg3v_list* PmBezPatch::paintPolygon(double resolution, int /*loop*/)
{
    return patch.surfaceToPolygon(resolution);
}

PmGeom* PmBezPatch::createPolygonWithNormal()
{
    auto* points = new PmGLPoints(21);
    points->setPolygonList(paintPolygon(polygon_resol, 1));
    return points;
}

// ---- PmBezSurf -------------------------------------------------------------------------------

PmBezSurf::PmBezSurf(const SpBezPatch& source, PmFace* trim) : patch(source)
{
    face = trim;
    // A null face is allowed and leaves the surface without loops; actualBoundary then falls back
    // to the net's box.
    if (face != nullptr)
        face->ref();
    boundary = netBox(patch);
}

PmBezSurf::PmBezSurf(const int type[2], const int navel[2][2], int nu, int nw, const double* points, int npu, int npw,
                     const double* uknots, const double* wknots, PmFace* trim)
{
    // The reference is taken before the arrays are checked, so the face is held even when
    // initialize refuses them.
    face = trim;
    if (face != nullptr)
        face->ref();
    if (patch.initialize(type, navel, nu, nw, points, npu, npw, uknots, wknots) == 0)
        boundary = netBox(patch);
}

PmGeom* PmBezSurf::newUntrimmedPatch()
{
    return new PmBezPatch(patch);
}

int PmBezSurf::savePart(PrFile* file)
{
    if (PmSurface::savePart(file) == 0)
        return 0;
    return savePatch(file, kPmBezSurfId, patch);
}

int PmBezSurf::loadPart(PrFile* file)
{
    if (PmSurface::loadPart(file) == 0)
        return 0;
    return loadPatch(this, file, kPmBezSurfId, patch);
}

int PmBezSurf::changeArrangement(Pm_geom_arrangement kind, double* /*extra*/)
{
    arrange(patch, kind);
    // The corners are swapped rather than taken from the net, which would lose a tighter box of
    // the trimmed region. Swapping the same pair in both keeps lo below hi: a high corner (10, 20,
    // 5) becomes (20, 10, 5) for kind 0.
    swapCoords(&boundary.lo.px, kind);
    swapCoords(&boundary.hi.px, kind);
    return 0;
}

void PmBezSurf::transform(SpMat44* matrix, int kind)
{
    patch.affineConvert(matrix);
    // Moving two opposite corners suits only a matrix that keeps the box parallel to the axes,
    // such as a translation. Turned 45 degrees about z, corners (0, 0, 0) and (10, 10, 0) would
    // both land on x = 0 and the width would vanish.
    if (kind == 1) {
        SpCoord3 lo = boundary.lo, hi = boundary.hi;
        matrix->affineConvertPointVector(lo);
        matrix->affineConvertPointVector(hi);
        boundary = SpBox(lo, hi);
    } else {
        actualBoundary(boundary, kTransformedBoxTolMm);
    }
}

PmGeom* PmBezSurf::createPolygonWithNormal()
{
    SpPolyg3v_list* list = paintOuterLoops();
    // Tested before the display array is created, so nothing has to be released on this return.
    if (list == nullptr)
        return nullptr;
    auto* points = new PmGLPoints(21);
    points->setPolygonList(list);
    return points;
}

int PmBezSurf::actualBoundary(SpBox& box, double tolerance)
{
    if (face != nullptr)
        return FastSetBound(box, tolerance);
    box = netBox(patch);
    return 0;
}

int PmBezSurf::GetNumberOfLoops()
{
    if (face == nullptr || face->curveList() == nullptr)
        return 0;
    return face->curveList()->countItem();
}

int PmBezSurf::outerLoopCount()
{
    return face != nullptr ? face->outerLoopCount() : 0;
}

int PmBezSurf::hasInnerLoop()
{
    // Every loop that is not outer counts as a hole: 3 loops with 1 outer give 1. Without a face
    // both counts are 0 and so is the answer.
    return GetNumberOfLoops() != outerLoopCount() ? 1 : 0;
}

int PmBezSurf::isEnableStripLoops(int count, const int* numbers)
{
    if (face == nullptr || face->curveList() == nullptr)
        return 0;
    const int loops = GetNumberOfLoops();
    // Refuses a surface with a single loop, and any request that would leave no loop or just one.
    // Of 4 loops, 3 or 4 numbers are refused, while 1 or 2 go on to the outer loop test below.
    if (loops == 1 || count == loops || loops - count == 1)
        return 0;
    const int outer = face->getOuterLoopNo();
    for (int i = 0; i < count; ++i) {
        if (numbers[i] == outer)
            return 0;
    }
    return 1;
}

int PmBezSurf::stripLoops(int count, const int* numbers)
{
    if (face == nullptr || face->curveList() == nullptr)
        return 0;
    // All numbers are resolved before anything is removed. A bad number therefore leaves the face
    // unchanged, and no removal can alter which loop a later number refers to.
    std::vector<PmGeom*> doomed;
    for (int i = 0; i < count; ++i) {
        PmGeom* loop = face->getItemByOrder(numbers[i]);
        if (loop == nullptr || loop->geometryId() != 103)
            return 0;
        doomed.push_back(loop);
    }
    for (PmGeom* loop : doomed) {
        // A failed removal is only printed; the remaining loops are still processed and the result
        // stays 1. The conditions of isEnableStripLoops are not tested here, so a caller that
        // depends on them must ask first.
        if (face->curveList()->remove(loop) == 0)
            std::printf("PmBezSurf::stripLoops(),ILLEGAL CASE.\n");
    }
    return 1;
}
