// Curves of the patch entities: edges and iso-parameter meshes for display and picking, the
// trimming loops mapped into space, and the mapping of space curves into a patch's (u, w) plane
// that builds a trimmed surface from boundary curves.
#include "kernel/surfaces/PmBezSurf.h"

#include "kernel/model/PmBezier.h"
#include "kernel/model/PmComposit.h"
#include "kernel/model/PmD2Result.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmPCset.h"
#include "kernel/numeric/PmNumTolerance.h"
#include "kernel/values/SpArrayI.h"
#include "kernel/values/SpBezier.h"

#include <cstdio>
#include <vector>

namespace {

// The runs of a trimmed face along an iso line are cut where the line meets the face's loops,
// found in the parameter plane to the kernel's equality (parameter units, 1e-6).
constexpr double kRunTolerance = 1e-6;

// Millimetres: the precision that a point's projection asks of the patch's nearest-point
// search, the 0.001 mm a machine resolves. The search refines to its own fixed tolerance and
// takes this as a request only.
constexpr double kProjectionPrecisionMm = 0.001;

// Collapsed-edge flags: 0 edge w = 0, 1 edge w = 1, 2 edge u = 0, 3 edge u = 1.
bool collapsed(SpBezPatch& p, int edge)
{
    return p.getnavel()[edge] != 0;
}

// Callers get one null to test for both kinds of failure: a non-zero status from the patch and a
// curve whose getns() is below 1.
PmBezier* isoCurve(const SpBezPatch& p, int direction, double t)
{
    SpBezier iso;
    if (p.getIsoCurve(iso, direction, t) != 0 || iso.getns() < 1)
        return nullptr;
    return new PmBezier(iso);
}

// Takes a reference and gives it straight back, so an object that nobody holds yet is let go,
// while one held elsewhere keeps its count. Null is accepted, so the failure paths can pass
// composites that were never created.
void release(PmObject* object)
{
    if (object == nullptr)
        return;
    object->ref();
    object->unref();
}

// The display form of a curve for the display composite, the curve itself for picking.
PmGeom* shown(PmGeom* curve, bool display)
{
    if (!display)
        return curve;
    PmGeom* drawn = curve->drawingGeom();
    // drawingGeom may hand back the curve itself. Releasing it then would let go of the very
    // object about to be returned, so the source goes only when a different object, or null, came
    // back.
    if (drawn != curve)
        release(curve);
    return drawn;
}

// Copies the pointers out so that callers loop without depending on the list's cursor. No
// references are taken: the list must stay alive while the items are in use. A null or empty list
// gives an empty vector.
std::vector<PmObject*> itemsOf(PmList* list)
{
    std::vector<PmObject*> items;
    // The loop reads an item before it advances, so top() has to succeed first.
    if (list != nullptr && list->top() != 0) {
        do {
            items.push_back(list->item());
        } while (list->next() != 0);
    }
    return items;
}

// Edges u = 0, u = 1, w = 0, w = 1, each in its own direction, collapsed ones left out.
PmList* edgeCurves(SpBezPatch& p)
{
    auto* edges = new PmList();
    const struct {
        int direction, flag;
        double at;
    } order[4] = {{0, 2, 0.0}, {0, 3, 1.0}, {1, 0, 0.0}, {1, 1, 1.0}};
    // Direction 0 holds u fixed and pairs with flags 2 and 3, direction 1 holds w fixed and pairs
    // with flags 0 and 1. An edge that yields no curve is left out and the others are still
    // returned, unlike createEdgeCurve, which then gives up.
    for (const auto& e : order) {
        if (collapsed(p, e.flag))
            continue;
        if (PmBezier* curve = isoCurve(p, e.direction, e.at))
            edges->appendLast(curve);
    }
    return edges;
}

// The extended edges of a surface as a composite, or null when it has none.
PmComposit* extendedComposite(PmSurface* surface, bool display)
{
    PmList* edges = surface->getExtendedEdgeList();
    if (edges == nullptr)
        return nullptr;
    // The list is held across the loop because the copied item pointers are good only as long as
    // it lives.
    edges->ref();
    auto* composite = new PmComposit();
    for (PmObject* item : itemsOf(edges)) {
        auto* curve = static_cast<PmGeom*>(item);
        if (!display) {
            composite->addMember(curve);
        } else if (PmGeom* drawn = curve->drawingGeom()) {
            composite->addMember(drawn);
        }
    }
    edges->unref();
    return composite;
}

// Display or pick composite of an untrimmed patch: direction marker, iso meshes, border.
PmGeom* patchComposite(PmSurface* surface, SpBezPatch& p, bool display)
{
    if (p.isInitialized() == 0)
        return nullptr;
    auto* result = new PmCompSurf();
    SpBezier iso, part;
    // The marker is the piece from u = 0.05 to u = 0.1 of the line w = 0.05, a short stroke beside
    // the corner (0, 0) that shows which way u runs.
    const double range[2] = {0.05, 0.1};
    if (p.getIsoCurve(iso, 1, 0.05) != 0 || iso.abstractByDefArea(part, range) != 0) {
        release(result);
        return nullptr;
    }
    result->directionMarker(shown(new PmBezier(part), display));
    // Shared by both directions, so up to four edges end up in one composite, whereas each
    // direction gets a mesh of its own.
    PmComposit* border = nullptr;
    const int counts[2] = {surface->umesh(), surface->wmesh()};
    const int lowFlag[2] = {2, 0}, highFlag[2] = {3, 1};
    for (int direction = 0; direction < 2; ++direction) {
        PmComposit* mesh = nullptr;
        // A mesh count of 3 gives n = 4 and lines at 0, 0.25, 0.5, 0.75 and 1. The two end lines
        // are border, the three between are mesh. A count of 0 still gives both border lines.
        const int n = counts[direction] + 1;
        for (int i = 0; i <= n; ++i) {
            if ((i == 0 && collapsed(p, lowFlag[direction])) || (i == n && collapsed(p, highFlag[direction])))
                continue;
            PmBezier* curve = isoCurve(p, direction, static_cast<double>(i) / n);
            if (curve == nullptr) {
                // The mesh and border of this pass are not yet attached to the result, so they are
                // released separately. A mesh from the first direction already went to the result
                // and is no longer reachable through this variable.
                release(mesh);
                release(border);
                release(result);
                return nullptr;
            }
            // A reference to the chosen pointer, so that the creation below fills in mesh or
            // border itself. A composite is made only for a first curve, and null afterwards means
            // there were none.
            PmComposit*& into = i > 0 && i < n ? mesh : border;
            if (into == nullptr)
                into = new PmComposit();
            into->addMember(shown(curve, display));
        }
        if (mesh != nullptr) {
            if (direction == 0) {
                result->meshListU(mesh);
            } else {
                result->meshListW(mesh);
            }
        }
    }
    if (border != nullptr)
        result->mapFace(border);
    if (surface->isExtended() != 0) {
        if (PmComposit* extended = extendedComposite(surface, display))
            result->extendedEdge(extended);
    }
    return result;
}

// The static state of the projection of space points onto a patch.
const SpBezPatch* projectionPatch = nullptr;
// XyzToUwmap is passed as a plain function and reads its patch and tolerance from these two
// variables. SimpleMapping sets both before it maps anything, and two mappings must not overlap.
double projectionTolerance = 0.0;

} // namespace

// ---- PmBezPatch ------------------------------------------------------------------------------

PmGeom* PmBezPatch::createEdgeCurve()
{
    auto* composite = new PmComposit();
    // The order and the reversals make one closed walk around the unit square: (0,0) to (1,0), to
    // (1,1), to (0,1) and back to (0,0). A collapsed edge can be skipped without a gap, since its
    // ends meet in space.
    const struct {
        int direction, flag;
        double at;
        bool reversed;
    } order[4] = {{1, 0, 0.0, false}, {0, 3, 1.0, false}, {1, 1, 1.0, true}, {0, 2, 0.0, true}};
    for (const auto& e : order) {
        if (collapsed(patch, e.flag))
            continue;
        SpBezier iso;
        if (patch.getIsoCurve(iso, e.direction, e.at) != 0 || iso.getns() < 1) {
            release(composite);
            return nullptr;
        }
        if (e.reversed)
            iso.reverseDirection();
        composite->addMember(new PmBezier(iso));
    }
    return composite;
}

PmList* PmBezPatch::getEdgeCurve()
{
    return edgeCurves(patch);
}

PmList* PmBezPatch::getShapeCurve(double /*tolerance*/, int loop)
{
    // An untrimmed patch has no loops to number, so a negative index means its edges and any other
    // index gives null.
    return loop < 0 ? getEdgeCurve() : nullptr;
}

PmGeom* PmBezPatch::drawingGeom()
{
    return patchComposite(this, patch, true);
}

PmGeom* PmBezPatch::createPickTestGeometry()
{
    return patchComposite(this, patch, false);
}

// ---- PmBezSurf -------------------------------------------------------------------------------

PmList* PmBezSurf::getEdgeCurve()
{
    // These are the four edges of the whole patch. The trimming loops play no part here;
    // getShapeCurve gives those.
    SpBezPatch copy(patch);
    return edgeCurves(copy);
}

PmBezSurfLoopInfo* PmBezSurf::GetLoopInfo(int index)
{
    if (face == nullptr || index < 0 || index >= GetNumberOfLoops())
        return nullptr;
    // mapCurve is handed on without a patch, so each method here that uses it first points ent at
    // its own patch.
    ent = &patch;
    double error = 0.0;
    PmBezSurfLoopInfo* info =
        static_cast<PmLoop*>(face->getItemByOrder(index))->GetTrimCurves(mapCurve, kPmCurveFitTol, &error);
    info->loopNo = index;
    return info;
}

PmList* PmBezSurf::getShapeCurve(double tolerance, int loop)
{
    if (face == nullptr)
        return nullptr;
    ent = &patch;
    if (loop >= 0) {
        // A null entry and one that is not a PmLoop both come out of the cast as null.
        auto* item = dynamic_cast<PmLoop*>(face->getItemByOrder(loop));
        if (item == nullptr)
            return nullptr;
        double error = 0.0;
        return item->mapCurveList(mapCurve, tolerance, &error);
    }
    // A negative index gathers all loops in face order, by calling this method once per loop. A
    // loop that gives no list is passed over, so positions in the result do not tell which loop a
    // curve came from.
    auto* all = new PmList();
    const int loops = GetNumberOfLoops();
    for (int i = 0; i < loops; ++i) {
        PmList* curves = getShapeCurve(tolerance, i);
        if (curves == nullptr)
            continue;
        curves->ref();
        for (PmObject* item : itemsOf(curves))
            all->appendLast(item);
        curves->unref();
    }
    return all;
}

PmGeom* PmBezSurf::createEdgeCurve()
{
    if (face == nullptr)
        return nullptr;
    ent = &patch;
    double error = 0.0;
    PmGeom* mapped = face->mapThenCreate(mapCurve, 0.01, &error);
    if (mapped == nullptr)
        return nullptr;
    // Held while its members are turned into their display forms, then let go. Members without a
    // display form are dropped.
    mapped->ref();
    auto* composite = new PmComposit();
    for (PmObject* item : itemsOf(static_cast<PmComposit*>(mapped)->memberList())) {
        if (PmGeom* drawn = static_cast<PmGeom*>(item)->drawingGeom())
            composite->addMember(drawn);
    }
    mapped->unref();
    return composite;
}

PmGeom* PmBezSurf::trimmedComposite(bool display)
{
    if (patch.isInitialized() == 0)
        return nullptr;
    auto* result = new PmCompSurf();
    ent = &patch;
    if (face != nullptr) {
        double error = 0.0;
        // Picking asks for a mapping ten times coarser than display does, and takes the mapped
        // composite as it is, where display rebuilds it from drawn forms.
        auto* mapped = static_cast<PmComposit*>(face->mapThenCreate(mapCurve, display ? 0.01 : 0.1, &error));
        if (mapped != nullptr) {
            if (!display) {
                result->mapFace(mapped);
            } else if (mapped->memberList() == nullptr) {
                release(mapped);
                release(result);
                return nullptr;
            } else {
                auto* boundary = new PmComposit();
                for (PmObject* item : itemsOf(mapped->memberList())) {
                    if (PmGeom* drawn = static_cast<PmGeom*>(item)->drawingGeom())
                        boundary->addMember(drawn);
                }
                release(mapped);
                result->mapFace(boundary);
            }
        }
    }
    result->extendedEdge(isExtended() != 0 ? extendedComposite(this, display) : nullptr);
    if (face != nullptr) {
        const int counts[2] = {umesh(), wmesh()};
        for (int direction = 0; direction < 2; ++direction) {
            PmComposit* mesh = nullptr;
            const int n = counts[direction] + 1;
            // Starts at 1 and stops before n: the border comes from the mapped loops, so the lines
            // at 0 and 1 are not drawn here.
            for (int i = 1; i < n; ++i) {
                const double t = static_cast<double>(i) / n;
                // A line of fixed u is vertical in the parameter plane and its runs are ranges of
                // w (y); a line of fixed w has ranges of u (x). A line crossing a hole between 0.3
                // and 0.7 gives two runs, 0 to 0.3 and 0.7 to 1, and so two pieces.
                Pm_d2_result_type1* runs = direction == 0 ? face->d2ProductOfVertical(t, kRunTolerance)
                                                          : face->d2ProductOfHorizon(t, kRunTolerance);
                if (runs == nullptr)
                    continue;
                SpBezier iso;
                if (patch.getIsoCurve(iso, direction, t) == 0 && iso.getns() > 0) {
                    for (Pm_d2_result_type1* r = runs; r != nullptr; r = r->next) {
                        const double range[2] = {direction == 0 ? r->ymin : r->xmin,
                                                 direction == 0 ? r->ymax : r->xmax};
                        SpBezier piece;
                        if (range[0] >= range[1] || iso.abstractByDefArea(piece, range) != 0)
                            continue;
                        if (mesh == nullptr)
                            mesh = new PmComposit();
                        mesh->addMember(shown(new PmBezier(piece), display));
                    }
                }
                // The walk above uses its own pointer, so runs still marks the head and the whole
                // list is freed, also when the iso line could not be had.
                node_list__free(runs);
            }
            if (mesh != nullptr) {
                if (direction == 0) {
                    result->meshListU(mesh);
                } else {
                    result->meshListW(mesh);
                }
            }
        }
    }
    return result;
}

PmGeom* PmBezSurf::drawingGeom()
{
    return trimmedComposite(true);
}

PmGeom* PmBezSurf::createPickTestGeometry()
{
    return trimmedComposite(false);
}

PmBezSurf* PmBezSurf::stripOuterLoop()
{
    if (face == nullptr || GetNumberOfLoops() < 2)
        return nullptr;
    // Works on a duplicate so that this surface's face keeps its loop. Holes run opposite to outer
    // loops, hence the reversal before the copy becomes the sole loop of the new face. Only the
    // loop at index 1 is used, however many follow.
    auto* hole = static_cast<PmLoop*>(face->getItemByOrder(1)->duplicate());
    hole->reverse();
    auto* single = new PmFace();
    single->addPCurve(hole);
    return new PmBezSurf(patch, single);
}

PmList* PmBezSurf::getStripLoopsShapeCurve(double tolerance, SpArrayI& loops, SpArrayI& curves, int flag)
{
    if (face == nullptr)
        return nullptr;
    auto* result = new PmList();
    const int count = GetNumberOfLoops();
    for (int i = 0; i < count; ++i) {
        PmList* taken = nullptr;
        // A non-zero flag takes the loop's own curves in the parameter plane, zero takes them
        // mapped into space to the tolerance.
        if (flag != 0) {
            PmList* own = static_cast<PmLoop*>(face->getItemByOrder(i))->curveList();
            taken = own != nullptr ? static_cast<PmList*>(own->duplicate()) : nullptr;
        } else {
            taken = getShapeCurve(tolerance, i);
        }
        if (taken == nullptr)
            continue;
        taken->ref();
        const std::vector<PmObject*> items = itemsOf(taken);
        for (int j = 0; j < static_cast<int>(items.size()); ++j) {
            bool stripped = false;
            for (int k = 0; k < loops.arraySize() && k < curves.arraySize(); ++k) {
                // loops and curves are read as pairs, up to the shorter array, with -1 standing
                // for a whole loop. With loops {0, 1} and curves {2, -1}, curve 2 of loop 0 and
                // all of loop 1 are left out.
                stripped = stripped || (loops[k] == i && (curves[k] == j || curves[k] == -1));
            }
            if (!stripped)
                result->appendLast(items[j]);
        }
        taken->unref();
    }
    return result;
}

int PmBezSurf::XyzToUwmap(double* xyz, double* uw, double* onPatch, int mode, int* edge, int*, int*)
{
    if (edge != nullptr)
        *edge = -1;
    double found[2] = {0.0, 0.0};
    double nearest[3] = {0, 0, 0};
    if (projectionPatch->getNearestPoint(kProjectionPrecisionMm, xyz, projectionTolerance > 0.0 ? 1 : 0,
                                         projectionTolerance, found, nearest) == -1) {
        return -1;
    }
    uw[0] = found[0];
    uw[1] = found[1];
    // The caller's uw needs room for three doubles, not two.
    uw[2] = 0.0;
    if (onPatch != nullptr) {
        for (int k = 0; k < 3; ++k)
            onPatch[k] = nearest[k];
    }
    // The outputs are already written at this point, so callers must judge success by the return
    // value and not by uw.
    if (mode > 0) {
        std::printf("pm_patch_surface__convert_xyz_to_uw parameter error\n");
        return -1;
    }
    return 1;
}

namespace {

// The curves of one boundary mapped into the patch's (u, w) plane as a loop; null when a
// curve cannot be mapped.
PmLoop* mappedLoop(SpBezPatch* patch, BezierUwMapping project, PmList* curves, int direction, double tolerance)
{
    auto* loop = new PmLoop(direction);
    for (PmObject* item : itemsOf(curves)) {
        auto* curve = dynamic_cast<PmBezier*>(item);
        double error = 0.0;
        PmBezier* uw = curve != nullptr ? curve->mapThenCreateXyzToUw(patch, project, tolerance, &error) : nullptr;
        if (uw == nullptr) {
            // One item that is not a PmBezier, or does not map, ends the whole loop, since a
            // boundary with a piece left out would not close.
            release(loop);
            return nullptr;
        }
        loop->addPCurve(uw);
    }
    return loop;
}

} // namespace

PmBezSurf* PmBezSurf::SimpleMapping(SpBezPatch* patch, PmList* outer, PmList* inner, double tolerance,
                                    double projection)
{
    // Must come before the first mappedLoop call, whose projections read these variables.
    projectionPatch = patch;
    projectionTolerance = projection;
    PmLoop* outerLoop = mappedLoop(patch, XyzToUwmap, outer, 1, tolerance);
    if (outerLoop == nullptr)
        return nullptr;
    // Outer loops are brought to checkDirection() zero and holes, below, to non-zero, so the
    // caller may supply either sense of travel.
    if (outerLoop->checkDirection() != 0)
        outerLoop->reverse();
    auto* face = new PmFace();
    // This reference keeps the face ours while holes are added. On failure the unref discards it
    // with its loops; on success it is dropped only after the surface has been given the face.
    face->ref();
    face->addPCurve(outerLoop);
    // inner is a list of lists, one per hole. Null means no holes and an empty entry is skipped,
    // but a hole that cannot be mapped makes the whole call return null.
    for (PmObject* item : itemsOf(inner)) {
        auto* curves = static_cast<PmList*>(item);
        if (curves->countItem() < 1)
            continue;
        PmLoop* hole = mappedLoop(patch, XyzToUwmap, curves, -1, tolerance);
        if (hole == nullptr) {
            face->unref();
            return nullptr;
        }
        if (hole->checkDirection() == 0)
            hole->reverse();
        face->addPCurve(hole);
    }
    auto* surface = new PmBezSurf(*patch, face);
    face->unref();
    return surface;
}
