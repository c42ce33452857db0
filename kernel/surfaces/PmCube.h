// The stock block: a composite whose members draw a block of material (a work block, a deleted
// block or a jig) described by an origin, a height and a width axis, top and bottom sizes, corner
// radii, taper angles and a sphere zone. While displayed its last member is a text label naming
// its kind; labels are never saved.
#pragma once

#include "kernel/KqExport.h"
#include "kernel/model/PmComposit.h"
#include "kernel/values/SpCoord3.h"

inline constexpr int kPmCubeId = 1232;

class KQ_EXPORT PmCube : public PmComposit {
public:
    struct Sizes {
        double topWidth = 0, topDepth = 0, topRadiusA = 0, topRadiusB = 0;
        double bottomWidth = 0, bottomDepth = 0, bottomRadiusA = 0, bottomRadiusB = 0;
        double height = 0;
    };

    /// An empty composite, for the object factory; loadPart supplies the values.
    PmCube() = default;
    /// The full block, with no members; reserved values and drawKind 0.
    PmCube(const Sizes& sizes, const SpCoord3& origin, int shapeCode, const SpCoord3& heightAxis,
           const SpCoord3& widthAxis, double zoneStart, double zoneEnd, int taperMode, const double taper[4],
           int labelKind);
    PmCube(const PmCube&) = delete;
    PmCube& operator=(const PmCube&) = delete;

    static PmObject* newObject() { return new PmCube(); }

    /// A new composite holding a text at the origin (lifted by the height for drawKind 2 and 5):
    /// "WORK", "DELETE", "JIGU" or empty by labelKind.
    PmComposit* createLabelGeom();

    /// The sixteen outline points of a box, eight on the top then eight on the bottom, each face
    /// running counter-clockwise about the height axis from the +width side; pairs that meet at a
    /// corner coincide unless the corner is rounded (shape 3). Taper modes 1 and 2 derive one
    /// face from the other; the bottom outline is centred on the origin.
    void boxOutline(SpCoord3 out[16]) const;
    /// Builds the box wireframe (top, bottom and side composites in one composite, which also
    /// becomes a member of the block) and sets drawKind 4, 5, 6 or 13; null when no edge is made.
    PmComposit* buildBox();

    /// Builds the elliptic-cylinder wireframe: the top and bottom ellipses (a point where both
    /// radii vanish) and the side lines between their quadrant points; taper modes 1 and 2
    /// derive the bottom or the top radii. Sets drawKind 1 (no ellipse), 2 (top only) or 3.
    PmComposit* buildCylinder();

    /// Builds the sphere-zone wireframe about the origin: the circles at the zone limits (a point
    /// at a pole), the two elliptic profile arcs between them (radius topRadiusA towards the
    /// poles, topRadiusB at the equator) and the equator when the zone crosses it. Angles count
    /// from the pole on the height axis. Sets drawKind 9 (whole), 10, 11 (cut at the start or the
    /// end) or 12 (cut at both).
    PmComposit* buildSphereZone();

    /// A new list of the curves where the block meets the plane across the height axis through
    /// the given point: the box outline (lines and corner arcs) or the ellipse interpolated along
    /// the side edges, or the sphere zone's circle; empty outside the block.
    PmList* sectionAt(const SpCoord3& at) const;

    /// Reference points, the tens of shapeCode: the bottom centre (the origin itself), the top
    /// centre, the centres of the four sides (+width, +depth, -width, -depth: 2 to 5), and the
    /// eight outline points of the top (10 to 17) and of the bottom (20 to 27) in boxOutline's
    /// order.
    static constexpr int kReferenceBottomCentre = 0;
    static constexpr int kReferenceTopCentre = 1;
    static constexpr int kReferenceSideCentre = 2;
    static constexpr int kReferenceTopPoint = 10;
    static constexpr int kReferenceBottomPoint = 20;

    /// Places the block at a point by its reference point (the tens of shapeCode): the origin
    /// moves so that the reference point lies at `at`, with sizes, axes and tapers unchanged. An
    /// elliptic cylinder first takes its four sizes from twice the radii of the end the taper
    /// mode keeps (each end its own without a taper), so that its reference points are those of
    /// the box around it. 1 when placed; 0 for a code that names no point, the origin unmoved.
    int placeAt(const SpCoord3& at);
    /// Reference point `code` of the block as it stands; false for a code that names no point.
    bool referencePoint(int code, SpCoord3& point) const;

    int isA() const override { return kPmCubeId; }
    /// Takes the label out of the member list, then registers as a composite.
    void registerSave() override;
    int savePart(PrFile* file) override;
    int loadPart(PrFile* file) override;
    /// Members duplicated, every field copied.
    PmObject* duplicate() const override;
    int geometryId() override { return 106; }
    /// A new composite of the members' drawings and the label, which also becomes the block's
    /// last member; null without a member list.
    PmGeom* drawingGeom() override;
    /// Members, origin and axes transformed; sizes scaled by the axes' scales.
    void transform(SpMat44* matrix, int kind) override;

    Sizes sizes;
    double reserved1 = 0.0;
    double reserved2 = 0.0;
    SpCoord3 origin;
    SpCoord3 heightAxis;
    SpCoord3 widthAxis;
    int shapeCode = 0;
    int labelKind = 0;
    int drawKind = 0;
    int taperMode = 0;
    double zoneStart = 0.0;
    double zoneEnd = 0.0;
    double taper[4] = {};

protected:
    explicit PmCube(const PmCube* other);
    ~PmCube() override = default;

private:
    /// Removes the last member when it is a label and returns it (with the list's reference
    /// handed over), else null.
    PmGeom* takeLabel();
    /// The cylinder's end radii after the taper mode derived one end from the other.
    void cylinderRadii(double& topA, double& topB, double& bottomA, double& bottomB) const;
};
