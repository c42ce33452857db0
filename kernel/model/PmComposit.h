// Composite geometry: an entity made of member entities kept in a list, with a box that is
// the union of the members' boxes, answering the geometry interface by asking its members in
// order. Also the two composites built here: the display and pick composite of a surface and
// the display composite of a work coordinate system.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmGeom.h"

#include <cstdint>

class PmList;

inline constexpr int kPmComposit = 1221;
inline constexpr int kPmCompSurf = 1211;
inline constexpr int kPmCompWorkC = 1301;

class KQ_EXPORT PmComposit : public PmGeomB {
public:
    /// Nesting of composites a file may hold: a document's are a few deep, and the operations
    /// that walk members recurse once a level.
    static constexpr int kMaxLoadedNesting = 256;

    PmComposit() = default;
    PmComposit(const PmComposit&) = delete;
    PmComposit& operator=(const PmComposit&) = delete;

    /// A new empty composite (the argument is not used).
    static PmObject* newObject() { return new PmComposit(); }
    static PmObject* newObject(PmObject* /*unused*/) { return new PmComposit(); }

    /// Appends a member after the list's cursor: 0, or -1 for a plane or for the composite
    /// itself or a composite that holds it (directly or through member composites), which are
    /// refused: a composite among its own members would be walked without end.
    int addMember(PmGeom* geometry);
    /// Replaces the member list (null leaves the composite without one, with a message). A
    /// list that holds the composite itself, or a composite that holds it, is refused with a
    /// note on `kernelNotes()`, and the composite keeps its list.
    void setMemberList(PmList* list);
    /// True when `target` is among the members, directly or through member composites at any
    /// depth. Walks each composite once, without recursion.
    bool holds(const PmGeom* target);
    int memberCount();
    /// true when some member (a point, a boxed geometry, a composite holding one) gives the
    /// composite a box; false for none, when the box held is only the default one.
    bool hasBoundary();
    /// 1 when a member is a surface, or (flag 0) a polygon surface; a composite member
    /// answers for itself and ends the search.
    int HasSurface(int excludePolygonSurfaces);
    /// The member point nearest to p: 0 with the member's index, parameter, point and
    /// distance; -1 without members or result.
    int getNearestPoint(const SpCoord3& p, int& index, double& parameter, SpCoord3& nearest, double& distance);
    const std::uint8_t* attributes() const { return attribute; }

    int isA() const override { return kPmComposit; }
    void registerSave() override;
    int savePart(PrFile* file) override;
    int loadPart(PrFile* file) override;
    /// A member list that leads back to the composite, or composites nested deeper than
    /// `kMaxLoadedNesting` below it (a damaged file), is dropped, and the load in progress is
    /// marked damaged (`PrHash::markDamaged`).
    int registerLoad() override;
    /// A deep copy: members duplicated.
    PmObject* duplicate() const override;
    int changeArrangement(Pm_geom_arrangement kind, double* extra) override;
    PmGeom* createPolygonWithNormal() override;
    int geometryId() override { return 100; }
    int geometryType() override { return kGeomTypeComposite; }
    PmGeom* drawingGeom() override;
    int isComposit() override { return 1; }
    /// The first member hit: 1 with its position in index, -1 when none.
    int pickUpCheck(Pm_project_a_point* pick, SpMat44* view, SpMat44* second, double* parameter, double* point,
                    int& index) override;
    /// The members' common answer; 0 when they differ or one answers 0; -999 without members.
    int fenceCheck(CaFencePara& fence) override;
    double length() override;
    /// Members in reverse order, each reversed.
    void reverseGeom() override;
    /// Moves each geometry once per move of the outermost composite, however many lists
    /// below it hold the geometry.
    void transform(SpMat44* matrix, int kind) override;

    virtual PmList* memberList() { return members; }
    /// As `pickUpCheck`, the hit's position in path[0] and the member's own index in path[1].
    virtual int pickUpCheckComposit(Pm_project_a_point* pick, SpMat44* view, SpMat44* second, double* parameter,
                                    double* point, int* path);
    virtual PmList* makeDrawGeomList() { return nullptr; }

protected:
    /// Copies box and attribute bytes; deep also duplicates the members, else no list.
    PmComposit(const PmComposit* other, bool deep);
    ~PmComposit() override;
    /// Recomputes the box from the members.
    void newBoundarySet();
    /// The box becomes the union of the members' boxes (nothing without members); the walk
    /// moves the list's cursor only when asked to.
    void unionOfMembers(bool withCursor);

    PmList* members = nullptr;
    std::uint8_t attribute[4] = {};

private:
    /// Composites inside composites, the deepest chain below this one (0 for none), walked
    /// without recursion; each composite is measured once a load.
    int nestingDepth();
    int loadDepth_ = -1; // the measure of this load; -1 unknown, -2 being walked
};

/// The display and pick composite of a Bezier patch or trimmed surface. Not restored from files.
class KQ_EXPORT PmCompSurf : public PmComposit {
public:
    PmCompSurf() = default;
    static PmObject* newObject() { return new PmCompSurf(); }
    static PmObject* newObject(PmObject* /*unused*/) { return new PmCompSurf(); }

    int isA() const override { return kPmCompSurf; }
    PmObject* duplicate() const override;
    int geometryId() override { return 104; }
    /// The face's boundary curves.
    PmComposit* drawContour() { return mapFacePart; }
    PmComposit* extendedEdges() const { return extended; }
    PmGeom* markerGeom() const { return marker; }
    PmComposit* meshPartU() const { return meshU; }
    PmComposit* meshPartW() const { return meshW; }
    /// Tries the face boundary (path code 4), extended edges (5), direction marker (3), u
    /// iso-curves (1), w iso-curves (2): 1 at the first hit, else -1.
    virtual int pickUpCheckSurface(Pm_project_a_point* pick, SpMat44* view, SpMat44* second, double* parameter,
                                   double* point, int* path);

    // Each setter replaces its part (one reference) and adds the new one as a member.
    void meshListU(PmComposit* part);
    void meshListW(PmComposit* part);
    void mapFace(PmComposit* part);
    void extendedEdge(PmComposit* part);
    void directionMarker(PmGeom* part);

protected:
    ~PmCompSurf() override;

private:
    // Replaces a part: a reference on the new one, the old one released, the new one added.
    template <class T> void setPart(T*& slot, T* part)
    {
        if (part != nullptr)
            part->ref();
        if (slot != nullptr)
            slot->unref();
        slot = part;
        if (part != nullptr)
            addMember(part);
    }
    PmComposit* meshU = nullptr;
    PmComposit* meshW = nullptr;
    PmGeom* marker = nullptr;
    PmComposit* mapFacePart = nullptr;
    PmComposit* extended = nullptr;
};

/// The display composite of a work coordinate system: three axes and the work-plane lines,
/// and possibly a grid among its members.
class KQ_EXPORT PmCompWorkC : public PmComposit {
public:
    PmCompWorkC() = default;
    static PmObject* newObject() { return new PmCompWorkC(); }

    /// Axis 0, 1 or 2; null outside.
    PmGeom* getAxis(int i) const { return i >= 0 && i < 3 ? axes[i] : nullptr; }
    PmGeom* getPlaneLines() const { return plane; }
    /// The first member that is a grid (geometry id 111), or null.
    PmGeom* getGrid();
    /// Axes 0 to 2 (index set to the axis number), then the plane (index 3).
    virtual int pickUpCheckWorkC(Pm_project_a_point* pick, SpMat44* view, SpMat44* second, double* parameter,
                                 double* point, int& index);

    int isA() const override { return kPmCompWorkC; }
    void registerSave() override;
    int savePart(PrFile* file) override;
    int loadPart(PrFile* file) override;
    int registerLoad() override;
    PmObject* duplicate() const override;
    int geometryId() override { return 105; }

    /// The setters replace a part (one reference) and add the new one as a member.
    void axisGeom(int i, PmGeom* axis);
    void planeGeom(PmGeom* lines);

protected:
    ~PmCompWorkC() override;

private:
    PmGeom* axes[3] = {};
    PmGeom* plane = nullptr;
    // Identities read from the file, resolved once every record has been read.
    std::int32_t loadedParts[4] = {};
};
