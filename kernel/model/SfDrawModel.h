// What a view of a kernel document shows and how a user picks from it. The draw model holds
// five lists of pictures (system, model, temporary pick, marker and extra list); the detector
// decides which pictures a click ray or a rubber band hits.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmObject.h"
#include "kernel/values/SpCoord3.h"
#include "kernel/values/SpMat44.h"
#include "kernel/values/SpRelation.h"

#include <cstdint>

class PmGeom;
class PmList;
class SfEntity;
class SfPicture;
class SfWorkC;
class SfWorkCStat;
class SpBox;

inline constexpr int kSfDrawModelId = 182;

/// List types of the temporary lists.
inline constexpr int kMarkerListType = 3;
inline constexpr int kTemporaryPickListType = 4;
inline constexpr int kExtraListType = 6;

class KQ_EXPORT SfDrawModel : public PmObject {
public:
    SfDrawModel();
    SfDrawModel(const SfDrawModel&) = delete;
    SfDrawModel& operator=(const SfDrawModel&) = delete;

    int isA() const override { return kSfDrawModelId; }
    /// Draw models are not copied: null.
    PmObject* duplicate() const override { return nullptr; }

    /// The five lists in drawing order; no reference added (likewise for the getters below).
    virtual PmList* drawingListList() { return lists; }
    PmList* modelList() { return model; }
    PmList* temporaryPickList() { return pick; }
    PmList* markerList() { return marker; }
    PmList* systemList() { return system; }

    /// Replaces the work coordinate picture of the system list; the new picture.
    virtual SfPicture* setWorkC(const SfWorkC* workC, const SfWorkCStat* state, int color);
    /// A new picture of the entity inserted after the model list's cursor.
    virtual SfPicture* addList(SfEntity* entity);
    /// The same, appended at the end.
    SfPicture* appendList(SfEntity* entity);
    /// Removes the first picture of that entity number: 0, or -1 when there is none.
    virtual int removeList(int entityNo);
    /// Refreshes the first picture of the entity's number from it; that picture or null.
    virtual SfPicture* replaceList(SfEntity* entity);
    /// Removes every picture that is no longer effective; returns how many went.
    int removeNoEffect();

    static int removePicture(PmObject* object, void* entityNo);
    static int removePictureEff(PmObject* object, void* unused);

    /// Adds to the marker (3), temporary pick (4) or extra (6) list; other types add nothing.
    SfPicture* addTemporaryList(SfPicture* picture, int type);
    /// 0 when removed from that list, -1 otherwise.
    int removeTemporaryList(SfPicture* picture, int type);
    /// Replaces the whole list of that type by a new empty one, last in the drawing order.
    void removeTemporaryList(int type);
    /// Puts newer in older's place in the marker list (type 3) or the temporary pick list;
    /// newer, or null when older is not there.
    SfPicture* replaceTemporaryList(SfPicture* older, SfPicture* newer, int type);

protected:
    ~SfDrawModel() override;

private:
    PmList** listOfType(int type);

    PmList* lists = nullptr;
    PmList* pick = nullptr;
    PmList* marker = nullptr;
    PmList* system = nullptr;
    PmList* model = nullptr;
    PmList* extra = nullptr;
};

/// Decides hits for one selection command: set up once by a ray or a rubber band, then asked
/// for every picture.
class KQ_EXPORT SfDetector {
public:
    SfDetector();
    SfDetector(const SpCoord3& point, const SpCoord3& direction, double pixelSize, int pixelCount);
    virtual ~SfDetector() = default;

    /// Returns 0.
    virtual int setPickRay(const SpCoord3& point, const SpCoord3& direction, double pixelSize, int pixelCount);
    /// Builds the fence of the screen rectangle: 0, or -1 when it is a point.
    virtual int setPickRegion(int x1, int y1, int x2, int y2, const SpMat44& screenToModel, const SpMat44& view,
                              double pixelSize, int pixelCount);
    virtual int detectPicture(SfPicture* picture);
    /// 1 hit (the hit point kept), else the geometry's answer; -1 without geometry.
    virtual int detect(PmGeom* geometry, int geometryId);
    virtual int detectPictureInRegion(SfPicture* picture, int flags);
    /// Flags: 1 accept inside, 2 accept outside, 4 report crossings by kind, 8 accept
    /// anything else. 1 (or a crossing kind) when accepted, else 0.
    virtual int detectInRegion(PmGeom* geometry, int geometryId, int flags);
    virtual int setPixelCount(int n);
    virtual int pixelCount() const { return pixels; }
    /// 1 inside the fence, -1 outside, 2 across.
    virtual int classifyBox(const SpBox& box) const;

    int hitIndex1() const { return hits[0]; }
    int hitIndex2() const { return hits[1]; }
    int hitIndex3() const { return hits[2]; }
    const SpCoord3& hitPoint() const { return hit; }
    const CaFencePara& fence() const { return fence_; }

    /// 1 for geometry lying in a plane by its kind (a Bezier curve by its points), else 0.
    static int isPlanarGeometry(PmGeom* geometry, int geometryId);
    static int isPlanarPicture(SfPicture* picture);

private:
    CaFencePara fence_;
    SpCoord3 hit;
    SpMat44 inverseRay;
    SpMat44 ray;
    double pixel = 0.0;
    double tolerance = 0.0;
    std::int16_t pixels = 0;
    std::int32_t hits[3] = {};
};

/// Builds the fence of a screen rectangle (see `SfDetector::setPickRegion`).
KQ_EXPORT int sf_detector__build_region(CaFencePara& fence, int x1, int y1, int x2, int y2,
                                        const SpMat44& screenToModel, const SpMat44& view, double tolerance,
                                        double pixelSize);
/// 1 when the box lies inside the fence, -1 wholly beside it, 2 across its border.
KQ_EXPORT int sf_detector__classify_box(const CaFencePara& fence, const SpBox& box);
