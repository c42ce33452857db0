/*
 * Keeps the pictures a view shows and decides which of them a click or a rubber band hits. The
 * draw model holds one list of lists, whose order is the drawing order, plus its own reference on
 * each member list, so a temporary list can be exchanged without touching the others. The detector
 * has to be set up first: setPickRay() prepares the matrices that detect() hands to the geometry,
 * and setPickRegion() fills the fence that detectInRegion() tests. That test tries the bounding
 * box first and asks the geometry itself when the box does not settle the matter.
 */
#include "kernel/model/SfDrawModel.h"

#include "kernel/evalcore/PmPick.h"
#include "kernel/evalcore/PmTolerance.h"
#include "kernel/model/ObjectRefs.h"
#include "kernel/model/PmComposit.h"
#include "kernel/model/PmGeom.h"
#include "kernel/model/PmList.h"
#include "kernel/model/SfEntity.h"
#include "kernel/model/SfPicture.h"
#include "kernel/values/SpBox.h"

#include <algorithm>

namespace {

/// Pivot (mm per pixel) below which the frame of a window pick's fence, the screen-to-model
/// matrix with the fence's first corner as origin, has no inverse: its axes are a pixel long in
/// model units, so its pivots are the pixel's size, and a pixel under a millionth of a
/// millimetre is a view that shows nothing.
constexpr double kScreenFramePivot = 1e-6;
/// A fence corner's coordinate in the fence's own frame that lies this near 0 (mm) is 0: the
/// first corner is the frame's origin and the two beside it lie on its axes, and the inverse
/// frame leaves them off by its rounding. Far under the point tolerance, far over that rounding.
constexpr double kCornerRounding = 1e-8;

PmList* newHeldList()
{
    return kq::held(new PmList());
}

// The search moves the list's own cursor and leaves it on the match, so replaceList() also changes
// where a following addList() inserts.
SfPicture* firstPictureOf(PmList* list, int entityNo)
{
    if (!list->top())
        return nullptr;
    do {
        auto* p = static_cast<SfPicture*>(list->item());
        if (p && p->entityNo() == entityNo)
            return p;
    } while (list->next());
    return nullptr;
}

int isWorkCPicture(PmObject* object, void* /*unused*/)
{
    return static_cast<SfPicture*>(object)->entityId() == kWorkCPictureId ? 1 : 0;
}

} // namespace

SfDrawModel::SfDrawModel() :
    lists(newHeldList()), pick(newHeldList()), marker(newHeldList()), system(newHeldList()), model(newHeldList()),
    extra(newHeldList())
{
    // This order is the drawing order and differs from the order of the members: system and model
    // come first, the temporary lists after them.
    for (PmList* l : {system, model, pick, marker, extra})
        lists->appendLast(l);
}

SfDrawModel::~SfDrawModel()
{
    kq::release(lists);
    kq::release(pick);
    kq::release(marker);
    kq::release(system);
    kq::release(model);
    kq::release(extra);
}

SfPicture* SfDrawModel::setWorkC(const SfWorkC* workC, const SfWorkCStat* state, int color)
{
    // The old picture goes first, so the system list never gathers several work coordinate
    // pictures. The condition casts without a check, so this list may hold nothing but SfPicture
    // objects.
    system->removeOnCondition(isWorkCPicture, nullptr);
    auto* picture = new SfPicture(workC, state, color);
    system->appendLast(picture);
    return picture;
}

SfPicture* SfDrawModel::addList(SfEntity* entity)
{
    auto* picture = new SfPicture(entity);
    model->append(picture);
    return picture;
}

SfPicture* SfDrawModel::appendList(SfEntity* entity)
{
    auto* picture = new SfPicture(entity);
    model->appendLast(picture);
    return picture;
}

int SfDrawModel::removePicture(PmObject* object, void* entityNo)
{
    return static_cast<SfPicture*>(object)->entityNo() == *static_cast<int*>(entityNo) ? 1 : 0;
}

int SfDrawModel::removePictureEff(PmObject* object, void* /*unused*/)
{
    // Bit 8 alone decides: a flag of 9 keeps the picture, a flag of 7 removes it.
    return (static_cast<SfPicture*>(object)->visibleFlag() & 8) == 0 ? 1 : 0;
}

int SfDrawModel::removeList(int entityNo)
{
    return model->removeOnCondition(removePicture, &entityNo) > 0 ? 0 : -1;
}

int SfDrawModel::removeNoEffect()
{
    return model->removeOnConditionWhileAtEnd(removePictureEff, nullptr);
}

SfPicture* SfDrawModel::replaceList(SfEntity* entity)
{
    SfPicture* picture = firstPictureOf(model, entity->entityNo());
    if (picture)
        picture->updateEntity(entity);
    return picture;
}

// Returns the address of the member, not the list, because removeTemporaryList(int) has to store a
// new list there. The system and model lists have no type here and so cannot be emptied that way.
PmList** SfDrawModel::listOfType(int type)
{
    switch (type) {
    case kMarkerListType:
        return &marker;
    case kTemporaryPickListType:
        return &pick;
    case kExtraListType:
        return &extra;
    default:
        return nullptr;
    }
}

SfPicture* SfDrawModel::addTemporaryList(SfPicture* picture, int type)
{
    if (PmList** list = listOfType(type))
        (*list)->append(picture);
    return picture;
}

int SfDrawModel::removeTemporaryList(SfPicture* picture, int type)
{
    PmList** list = listOfType(type);
    return list && (*list)->remove(picture) ? 0 : -1;
}

void SfDrawModel::removeTemporaryList(int type)
{
    PmList** list = listOfType(type);
    if (!list)
        return;
    // The list is taken out of the drawing order while this object's reference still keeps it
    // alive. Renewing the marker list turns system, model, pick, marker, extra into system, model,
    // pick, extra, marker. A list pointer fetched earlier from a getter no longer refers to the
    // current list.
    lists->remove(*list);
    kq::release(*list);
    *list = newHeldList();
    lists->appendLast(*list);
}

SfPicture* SfDrawModel::replaceTemporaryList(SfPicture* older, SfPicture* newer, int type)
{
    PmList* list = type == kMarkerListType ? marker : pick;
    if (!list->current(older))
        return nullptr;
    // swap() is not told what to replace: it relies on current() having put the cursor on the
    // older picture.
    list->swap(newer);
    return newer;
}

SfDetector::SfDetector() = default;

SfDetector::SfDetector(const SpCoord3& point, const SpCoord3& direction, double pixelSize, int pixelCount)
{
    // Within a constructor this virtual call runs the version of this class, never an override in
    // a derived one.
    setPickRay(point, direction, pixelSize, pixelCount);
}

int SfDetector::setPickRay(const SpCoord3& point, const SpCoord3& direction, double pixelSize, int pixelCount)
{
    ray.unit();
    ray.projectionMatrix(point, direction);
    inverseRay = SpMat44::inverse(ray, kSingularFrame);
    pixel = pixelSize;
    pixels = static_cast<std::int16_t>(pixelCount);
    // The aperture in model units: with 0.05 mm per pixel and 4 pixels it is 0.2 mm.
    tolerance = pixelSize * pixelCount;
    return 0;
}

// The ray matrices stay as they were, so a detect() after this call still uses the last ray, but
// with the new tolerance.
int SfDetector::setPickRegion(int x1, int y1, int x2, int y2, const SpMat44& screenToModel, const SpMat44& view,
                              double pixelSize, int pixelCount)
{
    pixel = pixelSize;
    pixels = static_cast<std::int16_t>(pixelCount);
    tolerance = pixelSize * pixelCount;
    return sf_detector__build_region(fence_, x1, y1, x2, y2, screenToModel, view, tolerance, pixelSize);
}

int SfDetector::detectPicture(SfPicture* picture)
{
    return detect(picture->drawingGeom(), picture->entityId());
}

int SfDetector::detect(PmGeom* geometry, int geometryId)
{
    hits[0] = hits[1] = hits[2] = 0;
    if (!geometry)
        return -1;
    Pm_project_a_point pick;
    pick.aperture = tolerance;
    pick.leaf_size = pixel;
    double parameter[4] = {};
    double point[3] = {};
    int result = -1;
    const bool compositeCurve =
        geometryId == 2 || (geometryId >= 21 && geometryId <= 24) || (geometryId >= 31 && geometryId <= 34);
    auto* surface = geometryId == 9 || geometryId == 10 ? dynamic_cast<PmCompSurf*>(geometry) : nullptr;
    // When the cast fails, the geometry goes through the general pickUpCheck() below and the hit
    // indices stay 0.
    auto* composite = compositeCurve ? dynamic_cast<PmComposit*>(geometry) : nullptr;
    if (surface) {
        int path[3] = {};
        result = surface->pickUpCheckSurface(&pick, &inverseRay, &ray, parameter, point, path);
        if (result == 1)
            std::copy(path, path + 3, hits);
    } else if (composite) {
        int path[2] = {};
        result = composite->pickUpCheckComposit(&pick, &inverseRay, &ray, parameter, point, path);
        if (result == 1) {
            hits[0] = 0;
            hits[1] = path[0];
        }
    } else {
        int index = 0;
        result = geometry->pickUpCheck(&pick, &inverseRay, &ray, parameter, point, index);
    }
    // Stored whatever the result, so hitPoint() is meaningful only after a return of 1.
    hit.set(point);
    return result;
}

int SfDetector::detectPictureInRegion(SfPicture* picture, int flags)
{
    return detectInRegion(picture->drawingGeom(), picture->entityId(), flags);
}

int SfDetector::detectInRegion(PmGeom* geometry, int /*geometryId*/, int flags)
{
    if (!geometry)
        return 0;
    SpBox box;
    // A box wholly inside or outside the fence settles the same for the geometry in it. A box
    // across the border proves nothing, since a slanted line can miss the window that its box
    // overlaps, so the geometry is asked.
    if (geometry->getBoundary(box) == 0) {
        const int where = classifyBox(box);
        if (where == 1 && (flags & 1))
            return 1;
        if (where == -1 && (flags & 2))
            return 1;
    }
    const int answer = geometry->fenceCheck(fence_);
    if (answer == 1)
        return flags & 1 ? 1 : 0;
    if (answer == -1)
        return flags & 2 ? 1 : 0;
    // Flag 8 is tested before flag 4 and hides the kind of crossing: for answer 4, flags 12 return
    // 1 while flags 4 return 2.
    if (flags & 8)
        return 1;
    if (flags & 4)
        return answer == 4 ? 2 : answer == 3 ? 3 : 1;
    return 0;
}

int SfDetector::setPixelCount(int n)
{
    pixels = static_cast<std::int16_t>(n);
    return pixels;
}

int SfDetector::classifyBox(const SpBox& box) const
{
    return sf_detector__classify_box(fence_, box);
}

int SfDetector::isPlanarGeometry(PmGeom* geometry, int geometryId)
{
    if (!geometry)
        return 0;
    switch (geometryId) {
    case 0:
    case 1:
    case 3:
    case 4:
    case 5:
    case 6:
    case 11:
    case 41:
        return 1;
    case 7: {
        SpCoord3 point, origin, normal;
        const int plane = geometry->getPlane(point, origin, normal);
        return plane == 1 || plane == -1 ? 1 : 0;
    }
    default:
        return 0;
    }
}

int SfDetector::isPlanarPicture(SfPicture* picture)
{
    return isPlanarGeometry(picture->drawingGeom(), picture->entityId());
}

int sf_detector__build_region(CaFencePara& fence, int x1, int y1, int x2, int y2, const SpMat44& screenToModel,
                              const SpMat44& view, double tolerance, double pixelSize)
{
    const double xmin = std::min(x1, x2), xmax = std::max(x1, x2);
    const double ymin = std::min(y1, y2), ymax = std::max(y1, y2);
    // Corners 0 and 1 are diagonal opposites; 2 and 3 lie beside corner 0. A drag between (10, 20)
    // and (50, 80), in either direction, gives (10, 80), (50, 20), (10, 20) and (50, 80).
    const SpCoord3 screen[4] = {{xmin, ymax, 0}, {xmax, ymin, 0}, {xmin, ymin, 0}, {xmax, ymax, 0}};
    for (int i = 0; i < 4; ++i) {
        fence.modelCorners[i] = screen[i];
        screenToModel.affineConvertPointVector(fence.modelCorners[i]);
    }
    fence.frame = screenToModel;
    fence.frame.setOrigin(fence.modelCorners[0]);
    for (int r = 0; r < 3; ++r)
        fence.frame.m[r][3] = 0.0;
    fence.frame.m[3][3] = 1.0;
    fence.inverseFrame = SpMat44::inverse(fence.frame, kScreenFramePivot);
    for (int i = 0; i < 4; ++i) {
        SpCoord3 local = fence.modelCorners[i];
        fence.inverseFrame.affineConvertPointVector(local);
        local.zeroRound(kCornerRounding);
        local.z() = 0.0;
        fence.localCorners[i] = local;
    }
    // The point test of the entities reads the window in the frame's own coordinates.
    fence.inverseFrame.getMatrix(fence.m);
    fence.s = 2.0;
    // Corner 0 is the origin and screen y runs from ymax to ymin, so corner 1 has a negative local
    // y. In the example it is (40, -60), hence the minus sign for a height of 60.
    fence.width = fence.localCorners[1].xcd();
    fence.height = -fence.localCorners[1].ycd();

    view.normalVector(fence.viewNormal);
    fence.degenerate[0] = fence.degenerate[1] = 0;

    const SpCoord3 e1 = fence.modelCorners[2] - fence.modelCorners[0];
    const SpCoord3 e2 = fence.modelCorners[3] - fence.modelCorners[0];
    const double a = e1.length(), b = e2.length();
    fence.edgeA = a;
    fence.edgeB = b;
    // On -1 the corners, frame and edge lengths are already new, but the edge directions, rect,
    // tolerance and local bounds are not, so the fence must not be used for tests.
    if (a < kPmPointTol && b < kPmPointTol)
        return -1;
    if (a > kPmPointTol) {
        fence.edgeU = e1;
    } else {
        // A window drawn as a line has one edge without a direction. The cross product with the
        // view normal, which must be set by now, supplies one at right angles to the other edge.
        fence.edgeU = SpCoord3::vectorProduct(e2, fence.viewNormal);
        fence.degenerate[0] = 1;
    }
    if (b > kPmPointTol) {
        fence.edgeV = e2;
    } else {
        fence.edgeV = SpCoord3::vectorProduct(e1, fence.viewNormal);
        fence.degenerate[1] = 1;
    }
    fence.edgeU.unit();
    fence.edgeV.unit();

    const SpCoord3& c0 = fence.modelCorners[0];
    // Unlike modelCorners, rect runs round the border: corners 0, 2, 1, 3.
    fence.rect[0] = c0;
    fence.rect[1] = c0 + fence.edgeU * a;
    fence.rect[2] = fence.rect[1] + fence.edgeV * b;
    fence.rect[3] = c0 + fence.edgeV * b;
    fence.tolerance = tolerance;
    fence.pixelSize = pixelSize;
    const SpCoord3& l0 = fence.localCorners[0];
    const SpCoord3& l1 = fence.localCorners[1];
    fence.localBounds[0] = std::min(l0.xcd(), l1.xcd());
    fence.localBounds[1] = std::min(l0.ycd(), l1.ycd());
    fence.localBounds[2] = std::max(l0.xcd(), l1.xcd());
    fence.localBounds[3] = std::max(l0.ycd(), l1.ycd());
    return 0;
}

int sf_detector__classify_box(const CaFencePara& fence, const SpBox& box)
{
    SpCoord3 corners[8];
    box.get8PointsOfBox(corners);
    struct Slab {
        SpCoord3 normal;
        SpCoord3 origin;
        double lower;
    };
    // Each slab measures from its far side, so inside means from lower to 0, both ends included.
    // With edgeA 10, a corner 4 along edgeU gives 4 - 10 = -6 and is inside, 12 gives 2 and is
    // above, -1 gives -11 and is below. Depth along the view plays no part.
    const Slab slabs[2] = {{fence.edgeV * -1.0, fence.rect[0], -fence.edgeB},
                           {fence.edgeU, fence.rect[1], -fence.edgeA}};
    for (const Slab& slab : slabs) {
        int above = 0, below = 0, inside = 0;
        for (const SpCoord3& c : corners) {
            const double d = (c - slab.origin).scalarProduct(slab.normal);
            if (d > 0.0)
                ++above;
            else if (d < slab.lower)
                ++below;
            else
                ++inside;
            // Returns before the second slab is tried, so 2 means that the box alone does not
            // decide.
            if ((above && below) || (inside && (above || below)))
                return 2;
        }
        if (above == 8 || below == 8)
            return -1;
    }
    return 1;
}
