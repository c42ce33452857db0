// The translators of the surface and structure entities: patches and trimmed surfaces are
// tessellated into the polygon sink; planes and B-rep faces also go into the document;
// solids, shells, groups and subfigures translate their members. Also the three surface
// generators igesconv calls for ruled, revolved and tabulated surfaces, and the registration.
#include "cadio/iges/IgesTranslators.h"

#include "cadio/iges/IgesTranslatorSupport.h"

#include "iges/base/SgList.h"
#include "iges/convert/SgBezierCurve.h"
#include "iges/convert/SgBezierSurface.h"
#include "iges/convert/SgLoop.h"
#include "iges/entities/IgAnalyticSurface.h"
#include "iges/entities/IgBrep.h"
#include "iges/entities/IgEntity.h"
#include "iges/entities/IgGroup.h"
#include "iges/entities/IgPlane.h"
#include "iges/entities/IgSubfigure.h"
#include "iges/entities/IgSurfaceOfRevolution.h"
#include "iges/entities/IgSurfaces.h"
#include "iges/entities/IgTrimming.h"
#include "iges/file/Directory.h"
#include "iges/file/Factory.h"
#include "iges/file/SgResult.h"
#include "kernel/evalcore/PmInterrupt.h"
#include "kernel/freeform/PmPolygonBudget.h"
#include "kernel/model/CaGenSurf.h"
#include "kernel/model/PmBezier.h"
#include "kernel/model/PmGLPoints.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmPCset.h"
#include "kernel/surfaces/PmBezSurf.h"
#include "kernel/surfaces/PmPlane.h"
#include "kernel/tools/GtSrevS.h"
#include "kernel/tools/GtTrimSurf.h"
#include "kernel/values/SpAngle.h"
#include "kernel/values/SpBox.h"
#include "kernel/values/SpCoord3.h"
#include "kernel/values/SpMat44.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

using namespace igestranslate;

namespace {

/// Patches of more control points than this per direction are reduced before use: the
/// trimming's nearest-point search takes at most this many.
constexpr int kMaxPatchOrder = 8;
/// Patches per direction the reduction may make at least (the patch set is cut first).
constexpr int kReductionRoom = 64;
/// Shortest parameter interval the reduction splits.
constexpr double kReductionMinSpan = 1e-4;
/// Trimming in model space: trim tolerance and whisker length for trimmed surfaces and for
/// B-rep faces.
constexpr double kTrimTolSurface = 0.05;
constexpr double kWhiskerSurface = 0.25;
// Both trimming paths run before tessellateSurface applies the matrix and the unit scale, so these
// tolerances and whisker lengths measure in the file's own unit, not in millimetres.
constexpr double kTrimTolFace = 1.0;
constexpr double kWhiskerFace = 1.0;
/// Most extra orders of the curve list tried when trimming fails.
constexpr int kMaxTrimRotations = 5;
/// Tolerance of the box of a trimmed surface placed in the document.
constexpr double kBoundaryTolerance = 0.005;
/// Limits of a revolved generatrix narrower than this give no surface.
constexpr double kMinGeneratrixSpan = 1e-5;
constexpr double kTwoPi = 6.283185307179586;

/// a x b under the row-vector rule: a is applied first. Either may be null.
std::vector<double> compose(const double* a, const double* b)
{
    // No matrix on either side gives an empty vector, which matrixOrNull turns back into null. "No
    // transformation" so passes through a chain of compositions without becoming an identity that
    // would be multiplied at every level.
    if (!a && !b)
        return {};
    if (!a)
        return std::vector<double>(b, b + 16);
    if (!b)
        return std::vector<double>(a, a + 16);
    const SpMat44 product = SpMat44::concat(SpMat44(a), SpMat44(b));
    const double* p = product;
    // The product is a local object, so its 16 values are copied into the vector before it goes.
    return std::vector<double>(p, p + 16);
}

// The pointer looks into the vector: it holds as long as the vector lives and is not resized.
// Callers keep the vector in a named local across the call that uses the matrix.
double* matrixOrNull(std::vector<double>& m)
{
    return m.empty() ? nullptr : m.data();
}

/// A face of parameter-space loops, the first loop outer (direction 0) and the others holes
/// (1); the number of outer curves in *outerCurves.
PmFace* parameterFace(const std::vector<SgLoop*>& loops, int* outerCurves)
{
    // The face is returned as a bare new object; parameterTrimmed puts it in a holder at once.
    auto* face = new PmFace();
    *outerCurves = 0;
    bool first = true;
    for (SgLoop* loop : loops) {
        // A null loop still yields an empty PmLoop and still ends the turn of the first one. A
        // missing outer loop therefore never promotes the first hole to direction 0.
        auto* pmLoop = new PmLoop(first ? 0 : 1);
        if (loop && loop->contourList()) {
            for (SgList_Cell* c = loop->contourList()->getTop(); c; c = c->next()) {
                // A curve that cannot be converted is skipped and not counted, so the count is
                // also 0 when the outer loop has curves but none of them could be used.
                if (PmBezier* curve = newCurve(static_cast<SgBezierCurve*>(c->item()))) {
                    pmLoop->addPCurve(curve);
                    if (first)
                        ++*outerCurves;
                }
            }
        }
        face->addPCurve(pmLoop);
        first = false;
    }
    return face;
}

// The loops are borrowed from the list without taking references: whoever holds the list, or the
// face that owns it, must keep it until the vector is no longer used. A null list gives an empty
// vector.
std::vector<SgLoop*> loopsOf(SgList* list)
{
    std::vector<SgLoop*> loops;
    if (list)
        for (SgList_Cell* c = list->getTop(); c; c = c->next())
            loops.push_back(static_cast<SgLoop*>(c->item()));
    return loops;
}

/// The loops with the one enclosing the largest area first. Every hole lies inside the outer
/// boundary, so a listed inner loop larger than the outer one is the true outer boundary (some
/// writers list a hole first on faces whose boundary runs along the seam); the two exchange
/// places and turn to run counter-clockwise (outer) and clockwise (inner) in the unit square.
std::vector<SgLoop*> outerLoopFirst(std::vector<SgLoop*> loops)
{
    // The area is signed, positive for a counter-clockwise loop. A null loop or one without curves
    // counts as 0, so it can never be picked as the largest.
    auto areaOf = [](SgLoop* loop) {
        return loop && loop->contourList() && loop->contourList()->getTop() ? loop->d2_calc_areap() : 0.0;
    };
    // With one loop there is nothing to exchange, and a null first loop stays first, which makes
    // parameterTrimmed use the plain patch.
    if (loops.size() < 2 || !loops.front())
        return loops;
    const double outerArea = std::abs(areaOf(loops.front()));
    std::size_t largest = 0;
    double largestArea = outerArea;
    for (std::size_t i = 1; i < loops.size(); ++i)
        if (const double a = std::abs(areaOf(loops[i])); a > largestArea) {
            largest = i;
            largestArea = a;
        }
    // The small relative margin keeps the listed order when two areas differ by rounding: with an
    // outer area of 0.5, a hole must exceed 0.5000000005 to replace it. A first loop without
    // curves has area 0, so a loop of measurable area takes its place.
    if (largest == 0 || !(largestArea > outerArea * (1.0 + 1e-9)))
        return loops;
    std::swap(loops.front(), loops[largest]);
    // Directions are corrected after the exchange and only when there was one. Example: a first
    // loop of area 0.1 and a listed hole of -0.9 change places, then both are reversed, giving 0.9
    // in front and -0.1 behind. The reversal acts on the caller's loop objects, as the vector only
    // copies pointers.
    if (areaOf(loops.front()) < 0.0)
        loops.front()->reverse_replacep();
    if (areaOf(loops[largest]) > 0.0)
        loops[largest]->reverse_replacep();
    return loops;
}

/// The trimmed surface of the patch by parameter-space loops, or the plain patch when the
/// outer loop has no curve.
PmSurface* parameterTrimmed(const SpBezPatch& patch, const std::vector<SgLoop*>& loops)
{
    int outerCurves = 0;
    KernelHeld<PmFace> face(parameterFace(outerLoopFirst(loops), &outerCurves));
    // Without a usable outer curve the holes are dropped as well, since the plain patch carries no
    // face. The caller must hold the returned surface.
    PmSurface* surface = outerCurves > 0 ? static_cast<PmSurface*>(new PmBezSurf(patch, face.object))
                                         : static_cast<PmSurface*>(new PmBezPatch(patch));
    setMesh(surface);
    return surface;
}

/// Tessellates a copy, so that the surface itself stays unscaled for the document.
void tessellateCopy(PmSurface* surface, const double* matrix)
{
    // tessellateSurface moves and scales the surface it is given in place. Callers run this before
    // placeSurface: once placed, the surface already carries the matrix, and a copy of it would be
    // moved twice.
    KernelHeld<PmSurface> copy(static_cast<PmSurface*>(surface->duplicate()));
    if (copy.object)
        tessellateSurface(copy.object, matrix);
}

/// Transforms a surface for the document and computes its box.
void placeSurface(IgEntity* entity, PmSurface* surface, const double* matrix)
{
    // The surface is changed in place, so a caller whose geometry is already moved must pass null,
    // as translatePlane does.
    if (matrix) {
        SpMat44 m(matrix);
        surface->transform(&m, 1);
    }
    // The box is taken after the transformation, so that it fits the surface where it is placed. A
    // plain patch is not a PmBezSurf and gets no box here.
    if (auto* trimmed = dynamic_cast<PmBezSurf*>(surface)) {
        SpBox box;
        trimmed->actualBoundary(box, kBoundaryTolerance);
        trimmed->setBoundary(box);
    }
    addToDocument(entity, surface);
}

// Used when trimming failed: the boundary curves go into the document under the entity's sequence
// number, so the edges are there although the surface is untrimmed.
void placeLoopCurves(const std::vector<SgLoop*>& loops, int sequence)
{
    for (SgLoop* loop : loops) {
        if (!loop || !loop->contourList())
            continue;
        for (SgList_Cell* c = loop->contourList()->getTop(); c; c = c->next())
            if (PmBezier* curve = newCurve(static_cast<SgBezierCurve*>(c->item()))) {
                KernelHeld<PmBezier> held(curve);
                addAuxiliaryCurve(curve, sequence);
            }
    }
}

/// Trims the patch by the model-space loops (the first outer): the trimmed surface (one
/// reference for the caller), or null when every order of the outer curves failed.
PmSurface* trimInModelSpace(PmBezPatch* base, const std::vector<SgLoop*>& loops, double trimTol, double whisker,
                            PmSurface** toolSurface)
{
    IgesConversion& state = igesConversion();
    // The curves' references go however the trimming ends, an exception of the tool included.
    struct HeldCurves {
        // These lists are filled through the references declared below, and each curve gets its
        // reference before it is stored, so the destructor releases exactly what was taken.
        std::vector<PmBezier*> outer;
        std::vector<PmBezier*> inner;
        ~HeldCurves()
        {
            for (PmBezier* c : outer)
                c->unref();
            for (PmBezier* c : inner)
                c->unref();
        }
    } held;
    std::vector<PmBezier*>& outer = held.outer;
    std::vector<PmBezier*>& inner = held.inner;
    for (std::size_t i = 0; i < loops.size(); ++i) {
        SgLoop* loop = loops[i];
        // The index decides which list a curve joins. If the first loop is null, the outer list
        // stays empty and the curves of later loops are still treated as holes.
        if (!loop || !loop->contourList())
            continue;
        for (SgList_Cell* c = loop->contourList()->getTop(); c; c = c->next())
            if (PmBezier* curve = newCurve(static_cast<SgBezierCurve*>(c->item()))) {
                curve->ref();
                (i == 0 ? outer : inner).push_back(curve);
            }
    }
    const int count = static_cast<int>(outer.size());
    // With 3 outer curves the attempts are 0, 1 and 2; with 10 they stop after attempt 5. With no
    // outer curve this is -1, so the loop below never runs and the result is null.
    const int rotations = std::min(count - 1, kMaxTrimRotations);
    PmSurface* result = nullptr;
    for (int attempt = 0; attempt <= rotations && !result; ++attempt) {
        KernelHeld<PmList> curves(new PmList());
        // Each attempt starts the chain one curve later but keeps its cyclic order: with 4 curves,
        // attempt 1 gives 1, 2, 3, 0. The curves therefore still join head to tail, and the hole
        // curves keep their place behind them.
        for (int k = 0; k < count; ++k)
            curves.object->append(outer[(k + attempt) % count]);
        for (PmBezier* c : inner)
            curves.object->append(c);
        CaGenSurf settings;
        settings.tolerance(state.trimToolTolerance);
        KernelHeld<GtTrimSurf> tool(new GtTrimSurf(settings));
        tool.object->setTrimTol(trimTol);
        tool.object->setHigeLength(whisker);
        // The count passed here covers the outer curves alone, although the list also holds the
        // hole curves; that is why the outer ones must come first in the list.
        tool.object->setEntryList(base, curves.object, count, 0);
        const int done = state.trimRunner ? state.trimRunner(*tool.object) : tool.object->doit();
        PmSurface* made = tool.object->getTrimSurface();
        // Success needs both the return value 1 and a surface. The extra reference is taken before
        // the holder of the tool goes out of scope at the end of this pass, so the surface
        // outlives the tool that made it.
        if (done == 1 && made) {
            made->ref();
            result = made;
        } else if (made && toolSurface && !*toolSurface) {
            // The surface of the first failed attempt that made one is kept with a reference of
            // its own. It may be set even when a later attempt succeeds, so the caller must
            // release it in both cases.
            made->ref();
            *toolSurface = made;
        }
    }
    return result;
}

/// Restricts a Bezier curve of n points (three doubles each, `stride` doubles apart) in place
/// to its parameter interval [a, b] by two de Casteljau cuts.
void restrictCurve(double* p, int n, int stride, double a, double b)
{
    // Needs 0 <= a < b <= 1. Example with n = 2, values 0 and 10, a = 0.25 and b = 0.5: the first
    // cut gives 0 and 5, then t = 0.5 gives 2.5 and 5, the values of the original line at a and b.
    auto at = [p, stride](int i) { return p + i * stride; };
    // The left part at b: each level keeps its first point.
    for (int r = 1; r < n; ++r)
        for (int i = n - 1; i >= r; --i)
            for (int d = 0; d < 3; ++d)
                at(i)[d] = (1.0 - b) * at(i - 1)[d] + b * at(i)[d];
    // At b = 0 the first cut has already drawn all points onto the first one, and a / b would
    // divide by zero.
    if (b <= 0.0)
        return;
    // The right part of that at a / b: each level keeps its last point.
    const double t = a / b;
    // Working in place depends on the direction of the inner loops: the first cut runs i downwards
    // because it reads point i - 1 of the previous level, this one runs upwards because it reads
    // point i + 1. Turned round, either would mix levels.
    for (int r = 1; r < n; ++r)
        for (int i = 0; i < n - r; ++i)
            for (int d = 0; d < 3; ++d)
                at(i)[d] = (1.0 - t) * at(i)[d] + t * at(i + 1)[d];
}

/// The same surface with every patch cut into mu x mw patches of the same orders, so that the
/// reduction, which makes at most as many patches per direction as it is given, has room.
bool splitPatches(SpBezPatch& patch, int mu, int mw)
{
    // The getters give control points per patch (nu, nw) and patches per direction (npu, npw). The
    // new arrays are built apart from the patch, which is overwritten only by the initialize call
    // at the end.
    const int nu = patch.getnu(), nw = patch.getnw(), npu = patch.getnpu(), npw = patch.getnpw();
    const int cell = 3 * nu * nw;
    const int nupu = npu * mu, nupw = npw * mw;
    // The cast comes first so that the whole product is computed as size_t and not as int, which
    // many patches of high order could overflow.
    std::vector<double> points(static_cast<std::size_t>(cell) * nupu * nupw);
    std::vector<double> uknots(nupu + 1), wknots(nupw + 1);
    const double* uk = patch.getuknotp();
    const double* wk = patch.getwknotp();
    // Each patch writes both its end knots, so an inner knot is written twice and the next patch's
    // start value stays; the very last knot comes from s = mu. Example: knots 0, 1, 3 with mu = 2
    // become 0, 0.5, 1, 2, 3.
    for (int i = 0; i < npu; ++i)
        for (int s = 0; s <= mu; ++s)
            uknots[i * mu + s] = uk[i] + (uk[i + 1] - uk[i]) * s / mu;
    for (int j = 0; j < npw; ++j)
        for (int s = 0; s <= mw; ++s)
            wknots[j * mw + s] = wk[j] + (wk[j + 1] - wk[j]) * s / mw;
    for (int i = 0; i < npu; ++i)
        for (int j = 0; j < npw; ++j) {
            // Patches are stored with the w index running fastest: patch (i, j) is cell i * npw +
            // j.
            const double* source = patch.getcvp() + static_cast<std::size_t>(cell) * (i * npw + j);
            for (int s = 0; s < mu; ++s)
                for (int t = 0; t < mw; ++t) {
                    // The pieces keep that order over the finer grid. Example with npw = 2, mu =
                    // 2, mw = 3: piece s = 0, t = 2 of patch (1, 1) goes to cell 2 * 6 + 3 + 2 =
                    // 17.
                    double* out = points.data() + static_cast<std::size_t>(cell) * ((i * mu + s) * nupw + j * mw + t);
                    std::copy(source, source + cell, out);
                    // Inside a cell w also runs fastest, so a row along w is contiguous and starts
                    // at 3 * nw * a. Piece t = 1 of mw = 4 is restricted to [0.25, 0.5].
                    for (int a = 0; a < nu; ++a)
                        restrictCurve(out + 3 * nw * a, nw, 3, double(t) / mw, double(t + 1) / mw);
                    // A line along u takes one point from each row, hence the stride of 3 * nw. It
                    // works on the rows already cut along w, so the two passes together give the
                    // piece of the patch in both directions.
                    for (int b = 0; b < nw; ++b)
                        restrictCurve(out + 3 * b, nu, 3 * nw, double(s) / mu, double(s + 1) / mu);
                }
        }
    // The types and navel values are copied to locals because initialize is called on the same
    // patch they are read from.
    const int type[2] = {patch.gettype()[0], patch.gettype()[1]};
    const int* n = patch.getnavel();
    const int navel[2][2] = {{n[0], n[1]}, {n[2], n[3]}};
    return patch.initialize(type, navel, nu, nw, points.data(), nupu, nupw, uknots.data(), wknots.data()) == 0;
}

} // namespace

namespace igestranslate {

// The mesh counts come from the conversion state and belong to the surface object, so they are set
// again on a surface that the trimming tool made.
void setMesh(PmSurface* surface)
{
    surface->umesh(igesConversion().umesh);
    surface->wmesh(igesConversion().wmesh);
}

// Gives null for a null curve as well as for one that cannot be converted, so callers may pass the
// result of a failed cast. The new curve comes without a holder: the caller must hold or reference
// it.
PmBezier* newCurve(SgBezierCurve* curve)
{
    SpBezier bezier;
    if (!curve || !igesCurveToSpBezier(*curve, bezier))
        return nullptr;
    return new PmBezier(bezier);
}

// The way back from igesPatchToSpBezPatch, needed because a generator must return the reader's own
// patch type. The caller takes over the new surface. The const_casts serve getters that are not
// declared const.
SgBezierSurface* toReaderPatch(const SpBezPatch& patch)
{
    auto* surface = new SgBezierSurface();
    const SpBezPatch& p = patch;
    int type[2] = {const_cast<SpBezPatch&>(p).gettype()[0], const_cast<SpBezPatch&>(p).gettype()[1]};
    const int* n = const_cast<SpBezPatch&>(p).getnavel();
    const int navel[2][2] = {{n[0], n[1]}, {n[2], n[3]}};
    surface->initialize(type, navel, p.getnu(), p.getnw(), p.getcvp(), p.getnpu(), p.getnpw(), p.getuknotp(),
                        p.getwknotp());
    return surface;
}

/// The guide swept about the axis through (origin, axis) from angle a to b (radians) by the
/// revolution tool, u around the axis and w along the guide: false when it makes no surface.
bool revolveGuide(const SpBezier& guide, double* origin, double* axis, double a, double b, SpBezPatch& out)
{
    CaGenSurf settings;
    settings.tolerance(igesConversion().revolutionTolerance);
    KernelHeld<PmBezier> guideCurve(new PmBezier(guide));
    KernelHeld<GtSrevS> tool(new GtSrevS(settings));
    tool.object->setGuideEntity(guideCurve.object);
    tool.object->setOrigin(origin);
    tool.object->setVector(axis);
    tool.object->setAngle(SpAngle(a, 0), SpAngle(b, 0));
    if (tool.object->doit() != 0 || !tool.object->surafceList())
        return false;
    // Only the first surface in the tool's list is used. The output is written on the last step,
    // so it keeps its former value whenever this returns false.
    auto* surface = dynamic_cast<PmSurface*>(tool.object->surafceList()->topItem());
    if (!surface)
        return false;
    out = surface->getPatchData();
    return true;
}

} // namespace igestranslate

bool igesPatchToSpBezPatch(const SgBezierSurface& patch, SpBezPatch& out)
{
    if (!patch.isEvaluable())
        return false;
    // The patch is set up with zero types and navel values; setType and setNavel then fill them
    // in, which needs the control points in place. The same pair is called again whenever the
    // patch is replaced.
    const int type[2] = {0, 0};
    const int navel[2][2] = {{0, 0}, {0, 0}};
    auto& p = const_cast<SgBezierSurface&>(patch);
    if (out.initialize(type, navel, p.getnu(), p.getnw(), p.getcvp(), p.getnpu(), p.getnpw(), p.getuknotp(),
                       p.getwknotp()) != 0)
        return false;
    out.setType();
    out.setNavel();
    if (out.getnu() > kMaxPatchOrder || out.getnw() > kMaxPatchOrder) {
        // Within t after scaling: the patch is still in the file's unit here.
        IgesConversion& state = igesConversion();
        // The reduction works on a copy: if the cut or the reduction fails, the output keeps its
        // full order and the conversion still succeeds. The tolerance is brought to the file's
        // unit, so 0.1 mm in a file in inches becomes 0.1 / 25.4, about 0.0039.
        SpBezPatch reduced(out);
        double error = 0.0;
        // Example: 1 patch is cut into 64, 10 patches into 6 each, giving 60. Beyond 64 patches
        // the integer division gives 0, and the maximum with 1 leaves them uncut.
        if (splitPatches(reduced, std::max(1, kReductionRoom / reduced.getnpu()),
                         std::max(1, kReductionRoom / reduced.getnpw())) &&
            reduced.reducePatch(state.toleranceMm / igesUnitScale(state.unitFlag), 0, 0, kReductionMinSpan, &error) ==
                0) {
            out = reduced;
            out.setType();
            out.setNavel();
        }
    }
    return true;
}

namespace {

// Grows the model's box, and its largest extent, by the surface's.
void growModelBox(PmSurface* surface)
{
    IgesConversion& state = igesConversion();
    SpBox surfaceBox;
    // A surface that cannot give its box leaves the model's box and extent as they were.
    if (surface->getBoundary(surfaceBox) != 0)
        return;
    const double* box = surfaceBox;
    double* model = state.modelBoxMm;
    // A minimum above the maximum marks a box that has taken nothing yet; the first surface then
    // replaces all six values instead of being merged with the marker.
    const bool first = model[0] > model[3];
    for (int axis = 0; axis < 3; ++axis) {
        model[axis] = first ? box[axis] : std::min(model[axis], box[axis]);
        model[3 + axis] = first ? box[3 + axis] : std::max(model[3 + axis], box[3 + axis]);
        // An infinite or undefined difference is kept out of the extent, which would otherwise
        // pass the limit that tessellateSurface tests.
        if (std::isfinite(model[3 + axis] - model[axis]))
            state.modelExtentMm = std::max(state.modelExtentMm, model[3 + axis] - model[axis]);
    }
}

// The translation loop stops on a cancel and once the polygon budget was passed.
int translationStops()
{
    // Registered with SgIges::interrupter at the end of registerIgesTranslators. Besides a cancel,
    // it reports the two limits that tessellateSurface records in the conversion state.
    const IgesConversion& state = igesConversion();
    return PmInterrupt::IsStop() || state.budgetExceeded || state.modelBeyondTolerance ? 1 : 0;
}

} // namespace

bool tessellateSurface(PmSurface* surface, const double* matrix)
{
    IgesConversion& state = igesConversion();
    // Once a limit has been passed, later surfaces are refused before they are moved or scaled.
    // The false result is not turned into an error by the translators here; the flags in the state
    // carry the reason.
    if (state.budgetExceeded || state.modelBeyondTolerance)
        return false;
    // The matrix comes first because its translation is in the file's unit. In a file in inches, a
    // point at 1 moved by 2 lands at 3 and then at 76.2 mm; scaling first would give 25.4 + 2.
    if (matrix) {
        SpMat44 m(matrix);
        surface->transform(&m, 1);
    }
    const double scale = igesUnitScale(state.unitFlag);
    if (scale != 1.0) {
        SpMat44 m(scale);
        surface->transform(&m, 1);
    }
    growModelBox(surface);
    // The extent covers all surfaces so far, not just this one, so a small surface far from the
    // others can also pass the limit. The test must follow the scaling, as the box and the
    // tolerance are in millimetres, and precede the tessellation it is meant to prevent.
    if (state.modelExtentMm > kMostExtentPerTolerance * state.toleranceMm) {
        state.modelBeyondTolerance = true;
        return false;
    }
    // This is a static value shared by all surfaces, so it is set right before each tessellation:
    // a tolerance of 0.1 mm gives 0.2.
    PmSurface::polygon_resol = 2.0 * state.toleranceMm;
    KernelHeld<PmGeom> polygons(surface->createPolygonWithNormal());
    // A surface that would pass the budget stops at once, with none of its polygons kept.
    if (PmPolygonBudget::exceeded()) {
        state.budgetExceeded = true;
        return false;
    }
    auto* points = dynamic_cast<PmGLPoints*>(polygons.object);
    if (!points || !points->GetPolygonList() || !state.polygonSink)
        return false;
    // A surface counts as tessellated only when the sink accepts its polygons; having made them is
    // not enough.
    const bool handed = state.polygonSink(points->GetPolygonList());
    state.surfacesTessellated += handed ? 1 : 0;
    return handed;
}

int translatePatch(IgEntity* entity, double* matrix)
{
    // An invisible entity is a success with nothing made, not an error.
    if (!entity->isVisible())
        return 0;
    SgHeld<SgBezierSurface> patch(entity->isOffsetSurface() ? entity->getOffsetBezierPatch()
                                                            : entity->getBezierPatch());
    if (!patch) {
        // No patch and no error code means there was nothing to make, and that returns 0. Only a
        // recorded error becomes a failure.
        const int code = entity->getLastError();
        return code != 0 ? fail(code) : 0;
    }
    SpBezPatch kernelPatch;
    if (!igesPatchToSpBezPatch(*patch, kernelPatch))
        return fail(kIgesNoData);
    KernelHeld<PmBezPatch> surface(new PmBezPatch(kernelPatch));
    setMesh(surface.object);
    tessellateSurface(surface.object, matrix);
    return 0;
}

int translateTrimmedSurface(IgEntity* entity, double* matrix)
{
    if (!entity->isVisible())
        return 0;
    if (PmInterrupt::IsStop())
        return fail(kIgesInterrupted);
    auto* trimmedEntity = static_cast<IgTrimmedBase*>(entity);
    const int surfaceType = entityTypeOf(trimmedEntity->surface);
    if (isPlaneType(surfaceType)) {
        // The face must stay held until planeFace has returned, because the loops in the vector
        // belong to it. A missing face gives an empty vector.
        SgHeld<SgFace> face(entity->getFace());
        KernelHeld<PmBezSurf> surface(planeFace(trimmedEntity->surface, loopsOf(face ? face->loopList() : nullptr)));
        if (!surface.object)
            return leaveOutFace(surfaceType, kIgesNoBaseSurface);
        tessellateSurface(surface.object, matrix);
        return 0;
    }
    SgHeld<SgTrimmedBezierSurface> trimmed(entity->getTrimmedSurface());
    if (!trimmed)
        return failWithEntityError(entity, kIgesNoData);
    SgHeld<SgBezierSurface> base(entity->isOffsetSurface() ? entity->getOffsetBezierPatch() : nullptr);
    // For an offset surface the trimmed surface's own patch is passed over in favour of the offset
    // one. Either way this pointer is borrowed, from one of the two holders above, which both last
    // to the end of the function.
    SgBezierSurface* basePatch = entity->isOffsetSurface() ? base.get() : trimmed->patch();
    SpBezPatch kernelPatch;
    if (!basePatch || !igesPatchToSpBezPatch(*basePatch, kernelPatch))
        return leaveOutFace(surfaceType, kIgesNoBaseSurface);

    if (IgEntity::use_trim_curve_type == 1) {
        // Loops in parameter space are used directly and end the work here. Without them AddFaceC
        // runs first, and the model-space face is read only after it.
        if (trimmed->parameterFace()) {
            KernelHeld<PmSurface> surface(parameterTrimmed(kernelPatch, loopsOf(trimmed->parameterFace()->loopList())));
            tessellateSurface(surface.object, matrix);
            return 0;
        }
        trimmedEntity->AddFaceC(trimmed.get());
    }
    // No model-space face gives an empty vector; trimAndTessellate then tessellates the whole
    // patch and reports kIgesNoData.
    const std::vector<SgLoop*> loops =
        trimmed->modelFace() ? loopsOf(trimmed->modelFace()->loopList()) : std::vector<SgLoop*>();
    return trimAndTessellate(basePatch, kernelPatch, loops, surfaceType, matrix, entity);
}

// The patch comes in both forms: the reader's for orienting the loops, the kernel's for trimming
// and tessellating. The entity may be null, in which case nothing goes into the document. The
// loops stay the caller's, but their curves may be turned round here.
int trimAndTessellate(SgBezierSurface* basePatch, const SpBezPatch& kernelPatch, const std::vector<SgLoop*>& loops,
                      int surfaceType, double* matrix, IgEntity* entity)
{
    KernelHeld<PmBezPatch> patchSurface(new PmBezPatch(kernelPatch));
    setMesh(patchSurface.object);
    if (loops.empty() || !loops.front()) {
        tessellateSurface(patchSurface.object, matrix);
        return fail(kIgesNoData);
    }
    SgLoop* outer = loops.front();
    // An outer loop without curves is handled apart from a missing one: the patch goes to the
    // document if there is an entity, and nothing is tessellated.
    if (!outer->contourList() || outer->contourList()->countItem() == 0) {
        if (entity)
            placeSurface(entity, patchSurface.object, nullptr);
        return fail(kIgesNoData);
    }
    // check_outer_loop orients the model-space loops and hands over the measured uw loop.
    if (SgLoop* uw = outer->check_outer_loop(basePatch))
        uw->unref();
    // Holes go through the same call before the trimming reads their curves. The loop it returns
    // carries a reference that must be released; only the effect on the model-space loop is
    // wanted.
    for (std::size_t i = 1; i < loops.size(); ++i)
        if (loops[i])
            if (SgLoop* uw = loops[i]->check_outer_loop(basePatch))
                uw->unref();
    PmSurface* toolSurface = nullptr;
    PmSurface* made = trimInModelSpace(patchSurface.object, loops, kTrimTolSurface, kWhiskerSurface, &toolSurface);
    if (made) {
        // An earlier attempt may have left its surface here although a later one succeeded.
        if (toolSurface)
            toolSurface->unref();
        setMesh(made);
        tessellateSurface(made, matrix);
        made->unref();
        return 0;
    }
    // The untrimmed patch stands in, moved like the trimmed one would have been.
    ++igesConversion().facesUntrimmed[surfaceType];
    // The surface the tool left behind is preferred to the plain patch; the patch is used when no
    // attempt made any surface.
    PmSurface* fallback = toolSurface ? toolSurface : patchSurface.object;
    tessellateSurface(fallback, matrix);
    if (toolSurface)
        toolSurface->unref();
    if (entity)
        placeLoopCurves(loops, entity->directorySequenceNumber());
    return fail(kIgesTrimFailed);
}

namespace {

/// A B-rep face on a cylinder, cone, sphere or torus whose loops have model-space curves only.
int roundFaceFromModelLoops(IgEntity* entity, int surfaceSequence, int surfaceType, double* matrix)
{
    // Both boundaries are asked for with 0, the model-space curves. analyticFacePatch turns them
    // into loops over the parameters of the patch it makes, so the face can be trimmed like one
    // that came with parameter curves.
    SgHeld<IgEntity> base(IgEntity::createInstanceFromDirectorySequence(surfaceSequence));
    SgHeld<SgLoop> outer(entity->getOuterBoundary(0));
    SgHeld<SgList> inner(entity->getInnerBoundary(0));
    std::vector<SgLoop*> loops = loopsOf(inner.get());
    if (outer)
        loops.insert(loops.begin(), outer.get());
    std::vector<SgLoop*> unitLoops;
    SgHeld<SgBezierSurface> patch(
        base ? analyticFacePatch(*static_cast<IgAnalyticSurface*>(base.get()), loops, unitLoops) : nullptr);
    // The new loops are put into holders before the early returns that follow, so they are
    // released on every path, also when there is no patch.
    std::vector<std::unique_ptr<SgHeld<SgLoop>>> held;
    held.reserve(unitLoops.size());
    for (SgLoop* loop : unitLoops)
        held.push_back(std::make_unique<SgHeld<SgLoop>>(loop));
    SpBezPatch kernelPatch;
    if (!patch || !igesPatchToSpBezPatch(*patch, kernelPatch))
        return leaveOutFace(surfaceType, kIgesNoBaseSurface);
    if (PmInterrupt::IsStop())
        return fail(kIgesInterrupted);
    KernelHeld<PmSurface> surface(parameterTrimmed(kernelPatch, unitLoops));
    // The copy is tessellated before the original is placed, because placing applies the matrix to
    // the original.
    tessellateCopy(surface.object, matrix);
    placeSurface(entity, surface.object, matrix);
    return 0;
}

} // namespace

// The cases are tried in a fixed order: a plane, a round surface without an outer parameter loop,
// an outer parameter loop, then model-space loops. The last two need a usable patch, so a failed
// patch ends the work before them, while a round face may still get one from its loops.
int translateFace(IgEntity* entity, double* matrix)
{
    IgesConversion& state = igesConversion();
    const int surfaceSequence = static_cast<IgFace*>(entity)->surface;
    const int surfaceType = entityTypeOf(surfaceSequence);
    if (isPlaneType(surfaceType)) {
        // The argument chooses the kind of curve: 0 for model space, 1 for the surface's
        // parameters. The outer loop is then put in front of the holes, as planeFace expects it
        // there.
        SgHeld<SgLoop> outer(entity->getOuterBoundary(0));
        SgHeld<SgList> inner(entity->getInnerBoundary(0));
        std::vector<SgLoop*> loops = loopsOf(inner.get());
        if (outer)
            loops.insert(loops.begin(), outer.get());
        KernelHeld<PmBezSurf> surface(planeFace(surfaceSequence, loops));
        if (!surface.object)
            return leaveOutFace(surfaceType, kIgesNoBaseSurface);
        tessellateCopy(surface.object, matrix);
        placeSurface(entity, surface.object, matrix);
        return 0;
    }
    SgHeld<SgBezierSurface> patch(entity->getBezierPatch());
    if (surfaceType == 192 || surfaceType == 194 || surfaceType == 196 || surfaceType == 198) {
        // Without parameter-space curves in every loop the patch is made over the model-space
        // loops carried onto the surface's parameters: trimming a whole turn by them in model
        // space would keep both sides of a seam.
        SgHeld<SgLoop> parameterOuter(patch ? entity->getOuterBoundary(1) : nullptr);
        // This is also reached when the entity gave no patch at all, since no parameter loop is
        // asked for then.
        if (!parameterOuter)
            return roundFaceFromModelLoops(entity, surfaceSequence, surfaceType, matrix);
    }
    SpBezPatch kernelPatch;
    if (!patch || !igesPatchToSpBezPatch(*patch, kernelPatch)) {
        ++state.facesLeftOut[surfaceType];
        // A patch that exists but cannot be converted is reported as missing data; without a
        // patch, the entity's own error takes precedence if it has one.
        return patch ? fail(kIgesNoData) : failWithEntityError(entity, kIgesNoData);
    }

    SgHeld<SgLoop> outerUw(entity->getOuterBoundary(1));
    if (outerUw) {
        if (PmInterrupt::IsStop())
            return fail(kIgesInterrupted);
        SgHeld<SgList> innerUw(entity->getInnerBoundary(1));
        std::vector<SgLoop*> loops{outerUw.get()};
        for (SgLoop* l : loopsOf(innerUw.get()))
            loops.push_back(l);
        KernelHeld<PmSurface> surface(parameterTrimmed(kernelPatch, loops));
        tessellateCopy(surface.object, matrix);
        placeSurface(entity, surface.object, matrix);
        return 0;
    }
    SgHeld<SgLoop> outerXyz(entity->getOuterBoundary(0));
    KernelHeld<PmBezPatch> patchSurface(new PmBezPatch(kernelPatch));
    setMesh(patchSurface.object);
    // Without any outer loop the whole patch is the face and counts as success. It does not go
    // into the document, so it may be scaled in place without a copy.
    if (!outerXyz) {
        tessellateSurface(patchSurface.object, matrix);
        return 0;
    }
    SgHeld<SgList> innerXyz(entity->getInnerBoundary(0));
    std::vector<SgLoop*> loops{outerXyz.get()};
    for (SgLoop* l : loopsOf(innerXyz.get())) {
        // The holes get their direction and joints put in order before trimInModelSpace reads
        // their curves; the outer loop is oriented by check_outer_loop below.
        l->adjust_curve_direction();
        l->adjust_connecting();
        loops.push_back(l);
    }
    if (SgLoop* uw = outerXyz->check_outer_loop(patch.get()))
        uw->unref();
    PmSurface* toolSurface = nullptr;
    PmSurface* made = trimInModelSpace(patchSurface.object, loops, kTrimTolFace, kWhiskerFace, &toolSurface);
    // Unlike trimAndTessellate, a failed face falls back to the plain patch, so the tool's surface
    // is released at once whatever the outcome.
    if (toolSurface)
        toolSurface->unref();
    if (made) {
        setMesh(made);
        tessellateCopy(made, matrix);
        placeSurface(entity, made, matrix);
        made->unref();
        return 0;
    }
    // The whole patch stands in for the face in both the polygons and the document, and the loop
    // curves are added so that the intended edges can still be seen.
    ++state.facesUntrimmed[surfaceType];
    tessellateCopy(patchSurface.object, matrix);
    placeSurface(entity, patchSurface.object, matrix);
    placeLoopCurves(loops, entity->directorySequenceNumber());
    return fail(kIgesTrimFailed);
}

int translateSolid(IgEntity* entity, double* matrix)
{
    auto* solid = static_cast<IgSolidBrep*>(entity);
    IgEntity* shell = solid->shellEntity();
    if (!shell)
        return failWithEntityError(entity, kIgesNoData);
    // The matrix is handed on unchanged, and the outcome of the shell does not alter the result of
    // the solid.
    translateMember(shell, solid->shell, matrix);
    return 0;
}

int translateShell(IgEntity* entity, double* matrix)
{
    auto* shell = static_cast<IgShell*>(entity);
    for (int i = 0; i < shell->numberOfFaces(); ++i) {
        // Tested before each face, so a cancel takes effect between faces and those already
        // translated stay.
        if (PmInterrupt::IsStop())
            return fail(kIgesInterrupted);
        if (IgEntity* face = shell->faceEntity(i))
            translateMember(face, shell->facePointer(i), matrix);
    }
    return 0;
}

int translateGroup(IgEntity* entity, double* matrix)
{
    auto* group = static_cast<IgGroup*>(entity);
    if (group->numberOfMember() <= 0)
        return fail(kIgesNoData);
    const UtIntArray& members = group->getGroupMemberSeq();
    for (int i = 0; i < group->numberOfMember(); ++i) {
        const Directory* entry = Directory::getDirectory(members[i]);
        // Independent members are left to the main translation loop; taking them here as well
        // would translate them twice.
        if (!entry || !entry->isLogicalDependent())
            continue;
        IgEntity* member = group->getTranslateEntity(i);
        if (!member)
            continue;
        // Applied to a point in this order: the member's own matrix, the group's, then the
        // enclosing one. Both vectors stay alive until translateMember returns, as it receives a
        // pointer into the second.
        std::vector<double> own = compose(member->getMatrix(), group->applyGroupMatrix());
        std::vector<double> m = compose(matrixOrNull(own), matrix);
        translateMember(member, members[i], matrixOrNull(m));
    }
    return 0;
}

int translateOrderedGroup(IgEntity* entity, double* matrix)
{
    auto* group = static_cast<IgGroup*>(entity);
    if (group->numberOfMember() <= 0)
        return fail(kIgesNoData);
    std::vector<double> m = compose(group->applyGroupMatrix(), matrix);
    // The flag is part of the shared conversion state, so it is raised only around the members and
    // lowered before returning. Unlike translateGroup, this passes on just the group's and the
    // enclosing matrix and does not test whether a member is dependent.
    igesConversion().arcWithoutMatrix = 1;
    const UtIntArray& members = group->getGroupMemberSeq();
    for (int i = 0; i < group->numberOfMember(); ++i)
        if (IgEntity* member = group->getTranslateEntity(i))
            translateMember(member, members[i], matrixOrNull(m));
    igesConversion().arcWithoutMatrix = 0;
    return 0;
}

int translateSubfigure(IgEntity* entity, double* matrix)
{
    auto* instance = static_cast<IgSingularSubfigureInstance*>(entity);
    SgHeld<IgEntity> definitionEntity(instance->GetSubFigureDefinition());
    if (!definitionEntity)
        return fail(kIgesInterrupted);
    auto* definition = static_cast<IgSubfigureDefinition*>(definitionEntity.get());
    if (definition->number_of_entities <= 0)
        return fail(kIgesNoData);
    // The scale must act before the move: with scale 2 and x = 10, a point at 3 goes to 2 * 3 + 10
    // = 16, whereas moving first would give 26.
    SpMat44 move(SpCoord3(instance->x, instance->y, instance->z));
    // An omitted scale reads as 0, which would collapse the figure: IGES means 1 then.
    SpMat44 scale(instance->scale != 0.0 ? instance->scale : 1.0);
    // A member point p lands at own(s p + (x, y, z)), then goes through the enclosing matrix.
    std::vector<double> m = compose(scale, move);
    m = compose(matrixOrNull(m), instance->getMatrix());
    // The result is built in a new vector before it replaces the old one, so reading from and
    // assigning to the same variable works. Scale and move are never null, so the matrix is never
    // empty and its data can be passed directly below.
    m = compose(matrixOrNull(m), matrix);
    const UtIntArray& members = definition->getSubFigureMemberSeq();
    for (int i = 0; i < definition->number_of_entities; ++i)
        if (IgEntity* member = definition->getTranslateEntity(i))
            translateMember(member, members[i], m.data());
    return 0;
}

// --- Planes ----------------------------------------------------------------------------------

int translatePlane(IgEntity* entity, double* matrix)
{
    auto* plane = static_cast<IgPlane*>(entity);
    std::vector<double> m = compose(plane->getMatrix(), matrix);
    SpCoord3 origin, normal;
    // The origin and normal come back with the matrix already applied, so the plane made from them
    // must not be transformed again.
    if (!planeOf(entity, matrixOrNull(m), origin, normal))
        return fail(kIgesNoData);
    // A missing or non-positive symbol size gives a plane drawn 10 wide and high.
    const double size = plane->symbolSize() > 0.0 ? plane->symbolSize() : 10.0;
    KernelHeld<PmPlane> pmPlane(new PmPlane(origin, normal, size, size));
    if (!plane->IsBoundedPlane()) {
        addToDocument(entity, pmPlane.object);
        return 0;
    }
    if (PmInterrupt::IsStop())
        return fail(kIgesInterrupted);
    SgHeld<SgList> boundary(plane->getBoundaryCurves(nullptr, nullptr));
    if (!boundary || boundary->countItem() == 0)
        return failWithEntityError(entity, kIgesNoData);
    CurveLoops curves;
    // All boundary curves go into this single loop, the outer one.
    curves.loops.emplace_back();
    for (SgList_Cell* c = boundary->getTop(); c; c = c->next()) {
        PmBezier* curve = newCurve(static_cast<SgBezierCurve*>(c->item()));
        if (!curve)
            continue;
        curves.add(curves.loops.back(), curve);
        // The curves are still in the entity's own coordinates, while the plane was made in its
        // final place. Without this step the boundary would lie off its plane.
        if (!m.empty()) {
            SpMat44 mm(m.data());
            curve->transform(&mm, 0);
        }
    }
    KernelHeld<PmBezSurf> surface(trimmedPlane(pmPlane.object->planeData(), curves));
    if (!surface.object)
        return fail(kIgesNoData);
    // Null because plane and curves both carry the matrix by now; passing it would move the face
    // twice.
    placeSurface(entity, surface.object, nullptr);
    return 0;
}

// --- Generators ------------------------------------------------------------------------------

SgBezierSurface* generateRuledSurface(IgRuledSurface* entity)
{
    SgHeld<SgGeometry> first(entity->getFirstCurve(), SgTakeReference{});
    SgHeld<SgGeometry> second(entity->getSecondCurve(), SgTakeReference{});
    if (first && first->isPoint())
        std::fprintf(stderr, "RULED FIRST CURVE IS POINT\n");
    if (second && second->isPoint())
        std::fprintf(stderr, "RULED SECOND CURVE IS POINT\n");
    return nullptr;
}

SgBezierSurface* generateTabulatedCylinder(IgTabulatedCylinder* entity)
{
    SgHeld<SgGeometry> directrix(entity->getGeneratrixCurve(), SgTakeReference{});
    auto* curve = dynamic_cast<SgBezierCurve*>(directrix.get());
    KernelHeld<PmBezier> placed(newCurve(curve));
    if (!placed.object)
        return nullptr;
    // The directrix and its shifted copy are recorded as auxiliary curves under the entity's
    // sequence number; no patch is returned.
    const int sequence = entity->directorySequenceNumber();
    addAuxiliaryCurve(placed.object, sequence);
    SpCoord3 start;
    placed.object->bezierData().startPoint(start);
    const double* end = entity->terminatePoint();
    KernelHeld<PmBezier> moved(new PmBezier(placed.object->bezierData()));
    // The shift leads from the start of the directrix to the terminate point: a start at (1, 0, 0)
    // and an end at (1, 0, 5) give (0, 0, 5). The second curve is a copy, so the first stays where
    // it is.
    SpMat44 shift(SpCoord3(end[0] - start.px, end[1] - start.py, end[2] - start.pz));
    moved.object->transform(&shift, 0);
    addAuxiliaryCurve(moved.object, sequence);
    return nullptr;
}

SgBezierSurface* generateRevolvedSurface(IgSurfaceOfRevolution* entity)
{
    double origin[3], axis[3];
    if (entity->getAxisVector(origin, axis) != 0)
        return nullptr;
    SgHeld<SgGeometry> generatrix(entity->getGeneratrixCurve(), SgTakeReference{});
    auto* curve = dynamic_cast<SgBezierCurve*>(generatrix.get());
    SpBezier guide;
    if (!curve || !igesCurveToSpBezier(*curve, guide))
        return nullptr;
    double limits[2], whole[2];
    // The limits are turned into fractions of the whole curve's domain: limits 1 to 3 on a domain
    // from 0 to 4 give 0.25 to 0.75. If either domain is unavailable or the whole one has no
    // length, the full curve is revolved, which also avoids a division by zero.
    if (entity->GetBaseCurveDomain(limits, 0) == 0 && entity->GetBaseCurveDomain(whole, 1) == 0 &&
        whole[1] - whole[0] > 0.0) {
        double range[2] = {(limits[0] - whole[0]) / (whole[1] - whole[0]),
                           (limits[1] - whole[0]) / (whole[1] - whole[0])};
        if (std::fabs(range[1] - range[0]) < kMinGeneratrixSpan)
            return nullptr;
        // Limits beyond the curve, or a cut that fails, leave the guide uncut rather than giving
        // no surface.
        const bool inside = range[0] >= 0.0 && range[0] <= 1.0 && range[1] >= 0.0 && range[1] <= 1.0;
        SpBezier part;
        if (inside && guide.abstractByDefArea(part, range) == 0)
            guide = part;
    }
    double a = entity->startAngle(), b = entity->endAngle();
    // A full turn reaches the tool as equal angles. Both 0 to 0 and 0 to 2 pi end as 0 to 0: equal
    // angles are first pulled a whole turn apart, then a span of a whole turn is folded back onto
    // the start.
    if (std::fabs(b - a) < 1e-6)
        b -= kTwoPi;
    if (std::fabs(b - a) >= kTwoPi)
        b = a;
    // The start must not lie above the end: 270 to 90 degrees becomes -90 to 90, the same half
    // turn with rising angles.
    if (b < a)
        a -= kTwoPi;
    SpBezPatch patch;
    if (!revolveGuide(guide, origin, axis, a, b, patch))
        return nullptr;
    // The code passed to directChange depends on two static settings of IgEntity shared by all
    // revolved surfaces; it stays 0 when srev_uw_swap is set or the direction is none of those
    // listed.
    int code = 0;
    if (!IgEntity::srev_uw_swap) {
        switch (IgEntity::srev_uw_direction) {
        case 0:
            code = 2;
            break;
        case 1:
            code = 7;
            break;
        case 2:
            code = 6;
            break;
        default:
            code = 0;
            break;
        }
    }
    patch.directChange(code);
    return toReaderPatch(patch);
}

// --- Groups without a translator --------------------------------------------------------------

namespace {

/// Group forms whose parameters are a member count and the members' pointers and that have
/// no translator: unordered with back pointers (1), ordered with (14) and without (15).
bool isPlainGroupForm(int form)
{
    return form == 1 || form == 14 || form == 15;
}

bool hasTranslator(int type, int form)
{
    // A factory entry can exist without a translator, so both are tested.
    const Factory* entry = Factory::lookup(type, form);
    return entry && entry->translator;
}

} // namespace

int translateUntranslatedGroupMembers()
{
    // A set, so that a member listed by several groups is translated once.
    std::set<int> members;
    const int n = Directory::numberOfDirectory();
    for (int i = 0; i < n; ++i) {
        Directory* entry = Directory::getDirectoryTable(i);
        // The second test skips a plain form as soon as a translator is registered for it, so its
        // members are not translated both there and here.
        if (!entry || entry->entityType() != 402 || !isPlainGroupForm(entry->formNo()) ||
            hasTranslator(402, entry->formNo()))
            continue;
        SgHeld<IgGroupWithoutBackPointer> group(new IgGroupWithoutBackPointer(entry));
        // A group whose parameters cannot be read is passed over, and the remaining groups are
        // still searched.
        if (group->checkParameterRange() != 0 || group->getParameters() != 0)
            continue;
        for (int k = 0; k < group->numberOfMember(); ++k)
            members.insert(group->getGroupMemberSeq()[k]);
    }
    int translated = 0;
    // The second pass follows the directory, not the order of the groups, and does not start when
    // no members were found.
    for (int i = 0; i < n && !members.empty(); ++i) {
        Directory* entry = Directory::getDirectoryTable(i);
        if (!entry || !members.count(entry->sequenceNo()))
            continue;
        // The loop took the independent ones already; groups are not nested here.
        if (SgIges::isTranslateTarget(entry, 0) || entry->entityType() == 402 ||
            !hasTranslator(entry->entityType(), entry->formNo()))
            continue;
        // On an interrupt the count of members handled so far is returned.
        if (SgIges::isInterrupt())
            break;
        IgEntity* entity = entry->createEntity();
        const int sequence = entry->sequenceNo();
        // An entity that cannot be created still gets a start and an end message with the error,
        // so the failure is reported under its sequence number.
        if (!entity) {
            SgIges::msgStart(sequence);
            SgIges::msgEnd(sequence, Directory::getLastErrorStatic());
            continue;
        }
        // No matrix is passed, so the members keep the position their own data give them. The
        // count below includes members whose translation failed.
        translateMember(entity, sequence, nullptr);
        ++translated;
    }
    return translated;
}

// --- Registration ----------------------------------------------------------------------------

void registerIgesTranslators()
{
    // One row gives one translator for several forms of an entity type. A form that is not listed
    // stays without a translator, and translateUntranslatedGroupMembers relies on that for the
    // plain group forms of type 402.
    struct Entry {
        int type;
        std::vector<int> forms;
        Factory::Translator translator;
    };
    const Entry table[] = {
        {100, {0}, translateArc},
        {102, {0}, translateComposite},
        {104, {0, 1, 2, 3}, translateConic},
        {106, {1, 2, 11, 12}, translateCopiousData},
        {108, {-1, 0, 1}, translatePlane},
        {110, {0}, translateLine},
        {112, {0}, translateBezierCurves},
        {114, {0}, translatePatch},
        {116, {0}, translatePoint},
        {118, {0, 1}, translatePatch},
        {120, {0}, translatePatch},
        {122, {0}, translatePatch},
        {126, {0, 1, 2, 3, 4, 5}, translateBezierCurves},
        {128, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, translatePatch},
        {140, {0}, translatePatch},
        {143, {0}, translateTrimmedSurface},
        {144, {0}, translateTrimmedSurface},
        {186, {0}, translateSolid},
        {402, {7}, translateGroup},
        {402, {16}, translateOrderedGroup},
        {408, {0}, translateSubfigure},
        {510, {1}, translateFace},
        {514, {1, 2}, translateShell},
    };
    // This must have run before hasTranslator is asked or any entity is translated, since both
    // depend on what the factory holds.
    for (const Entry& e : table)
        for (int form : e.forms)
            Factory::setTranslator(e.type, form, e.translator);
    // The generators are registered per entity class and not per type and form, because they
    // supply patches and do not translate entities.
    IgRuledSurface::setupGenerator(generateRuledSurface);
    IgSurfaceOfRevolution::setupGenerator(generateRevolvedSurface);
    IgTabulatedCylinder::setupGenerator(generateTabulatedCylinder);
    IgAnalyticSurface::setupGenerator(generateAnalyticSurface);
    SgIges::interrupter(translationStops);
}
