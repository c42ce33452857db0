/*
 * Describes a box, a cylinder or cone, or a zone of a sphere by sizes, an origin at the bottom
 * centre and two axes, and turns that into outlines, cross sections and reference points. The last
 * digit of shapeCode picks the shape, and the digits above it the reference point that placeAt
 * uses. Each build method adds one composite of top, bottom and side geometry to the members and
 * sets drawKind. For boxes, boxOutline supplies the points for building, sectioning and placing
 * alike, so a change there reaches all three. Drawing leaves a text label as the last member, and
 * registerSave takes it off again before saving.
 */
#include "kernel/surfaces/PmCube.h"

#include "kernel/model/ChunkIo.h"
#include "kernel/model/PmArc.h"
#include "kernel/model/PmCircle.h"
#include "kernel/model/PmEllipse.h"
#include "kernel/model/PmLine.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmPoint.h"
#include "kernel/model/PrFile.h"
#include "kernel/numeric/PmNumTolerance.h"
#include "kernel/values/SpMat44.h"
#include "platform/ByteCursor.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace {

// Eleven doubles (88 bytes), three points (72), four ints (16) and two zone angles (16) make 192,
// the older length; four taper angles of 8 bytes bring it to 224.
constexpr int kChunkLength = 224;
constexpr int kOldChunkLength = 192;

// A text, or a composite whose first member is a text.
bool isLabel(PmObject* object)
{
    // The cast gives null for a null object and for one that is no geometry, and both count as no
    // label.
    auto* g = dynamic_cast<PmGeom*>(object);
    if (g == nullptr)
        return false;
    if (g->geometryId() == 200)
        return true;
    if (g->geometryId() != 100)
        return false;
    // The id test above is what allows the static cast. A built outline is a composite too, but
    // its first member is another composite, so it is not taken for a label.
    PmList* list = static_cast<PmComposit*>(g)->memberList();
    if (list == nullptr)
        return false;
    auto* first = dynamic_cast<PmGeom*>(list->topItem());
    return first != nullptr && first->geometryId() == 200;
}

} // namespace

// Stores the description only; geometry appears in the members when a build method runs. t must
// point to four angles, in the order +width, +depth, -width, -depth.
PmCube::PmCube(const Sizes& s, const SpCoord3& o, int shape, const SpCoord3& h, const SpCoord3& w, double z0, double z1,
               int mode, const double t[4], int label) :
    sizes(s),
    origin(o), heightAxis(h), widthAxis(w), shapeCode(shape), labelKind(label), taperMode(mode), zoneStart(z0),
    zoneEnd(z1)
{
    for (int i = 0; i < 4; ++i)
        taper[i] = t[i];
}

// A field added to the class needs a line here, and in savePart and loadPart if it is to be kept
// in a file.
PmCube::PmCube(const PmCube* other) :
    PmComposit(other, true), sizes(other->sizes), reserved1(other->reserved1), reserved2(other->reserved2),
    origin(other->origin), heightAxis(other->heightAxis), widthAxis(other->widthAxis), shapeCode(other->shapeCode),
    labelKind(other->labelKind), drawKind(other->drawKind), taperMode(other->taperMode), zoneStart(other->zoneStart),
    zoneEnd(other->zoneEnd)
{
    for (int i = 0; i < 4; ++i)
        taper[i] = other->taper[i];
}

PmObject* PmCube::duplicate() const
{
    return new PmCube(this);
}

// Takes the label off the end of the members and hands it over with a reference that the caller
// must release. Only the last member is looked at, so the label has to stay last. The bounding box
// is not updated here.
PmGeom* PmCube::takeLabel()
{
    if (members == nullptr || members->itemCount() == 0)
        return nullptr;
    PmObject* last = members->lastItem();
    if (!isLabel(last))
        return nullptr;
    // Referenced before removal, since the list may hold the last reference.
    last->ref();
    members->remove(last);
    return static_cast<PmGeom*>(last);
}

PmComposit* PmCube::createLabelGeom()
{
    SpCoord3 at = origin;
    // Kinds 2 and 5 are the cone and the box whose bottom has shrunk, as the build methods set
    // them, so the label moves from the origin to the top face. drawKind must therefore be set
    // before the label is made.
    if (drawKind == 2 || drawKind == 5)
        at += heightAxis * sizes.height;
    const char* text = "";
    if (labelKind == 0 || labelKind == 1)
        text = "WORK";
    else if (labelKind == -1)
        text = "DELETE";
    else if (labelKind == 2)
        text = "JIGU";
    auto* label = new PmComposit();
    label->addMember(new GmString(at, text, 0, 0));
    return label;
}

// Besides returning a drawing this changes the members: the label is replaced and put last again.
// Null when there are no members.
PmGeom* PmCube::drawingGeom()
{
    if (members == nullptr)
        return nullptr;
    // The label comes off before the loop, or it would be drawn once as a member and once more at
    // the end.
    PmGeom* kept = takeLabel();
    PmGeom* label = nullptr;
    if (kept != nullptr) {
        // The old label may still belong to an earlier drawing, so the new drawing gets a copy of
        // its own. Copying rather than making it anew keeps the label as it was.
        label = static_cast<PmGeom*>(kept->duplicate());
        kept->unref();
    }
    auto* drawing = new PmComposit();
    if (members->top() != 0) {
        do {
            if (auto* g = dynamic_cast<PmGeom*>(members->item())) {
                if (PmGeom* d = g->drawingGeom())
                    drawing->addMember(d);
            }
        } while (members->next() != 0);
    }
    if (label == nullptr)
        label = createLabelGeom();
    // Last in the list is where takeLabel looks for it. The same label object is then shared by
    // the members and the drawing.
    members->appendLast(label);
    newBoundarySet();
    drawing->addMember(label);
    return drawing;
}

void PmCube::registerSave()
{
    // The label is not saved; the next drawingGeom makes a new one from labelKind. The box is
    // recomputed because it had included the label, and all this comes before the base registers
    // the members.
    if (PmGeom* label = takeLabel()) {
        label->unref();
        newBoundarySet();
    }
    PmComposit::registerSave();
}

int PmCube::savePart(PrFile* file)
{
    if (PmComposit::savePart(file) == 0)
        return 0;
    platform::ByteWriter w;
    for (double v : {sizes.topWidth, sizes.topDepth, sizes.topRadiusA, sizes.topRadiusB, sizes.bottomWidth,
                     sizes.bottomDepth, sizes.bottomRadiusA, sizes.bottomRadiusB, sizes.height, reserved1, reserved2})
        w.f64(v);
    kq::putCoord(w, origin);
    kq::putCoord(w, heightAxis);
    kq::putCoord(w, widthAxis);
    // Only the shape digit is written. The reference point code in the higher digits serves
    // placeAt and is not kept.
    w.i32(shapeCode % 10);
    w.i32(labelKind);
    w.i32(drawKind);
    w.i32(taperMode);
    w.f64(zoneStart);
    w.f64(zoneEnd);
    for (double t : taper)
        w.f64(t);
    return kq::writeChunk(file, kPmCubeId, w);
}

int PmCube::loadPart(PrFile* file)
{
    if (PmComposit::loadPart(file) == 0)
        return 0;
    const int length = loadCheck(file, kPmCubeId);
    if (length < 0)
        return 0;
    std::uint8_t raw[kChunkLength] = {};
    // Lengths of 192 and of 224 or more are accepted. Anything below 192 fails the test against
    // 192, and 193 to 223 fails against 224, as such a chunk would hold only part of the taper
    // angles.
    const int head = length <= kOldChunkLength ? kOldChunkLength : kChunkLength;
    if (length < head || !kq::readExact(file, head, raw))
        return 0;
    platform::ByteCursor c(raw, sizeof raw);
    for (double* v :
         {&sizes.topWidth, &sizes.topDepth, &sizes.topRadiusA, &sizes.topRadiusB, &sizes.bottomWidth,
          &sizes.bottomDepth, &sizes.bottomRadiusA, &sizes.bottomRadiusB, &sizes.height, &reserved1, &reserved2})
        *v = c.f64();
    for (SpCoord3* p : {&origin, &heightAxis, &widthAxis}) {
        // x and y are read into variables first because C++ leaves the order of evaluating
        // arguments open; three reads within the call could swap the coordinates.
        const double x = c.f64();
        const double y = c.f64();
        p->set(x, y, c.f64());
    }
    shapeCode = c.i32();
    labelKind = c.i32();
    drawKind = c.i32();
    taperMode = c.i32();
    zoneStart = c.f64();
    zoneEnd = c.f64();
    // The older layout has a taper mode but no angles, so the mode is cleared along with them.
    if (head == kOldChunkLength) {
        taperMode = 0;
        for (double& t : taper)
            t = 0.0;
    } else {
        for (double& t : taper)
            t = c.f64();
    }
    // A longer chunk from a later writer: its tail is not ours.
    if (length > head)
        file->skip(length - head);
    return 1;
}

void PmCube::transform(SpMat44* matrix, int kind)
{
    PmComposit::transform(matrix, kind);
    // The origin moves as a point, the axes as directions.
    matrix->affineConvertPointVector(origin);
    matrix->affineConvertDirectionVector(heightAxis);
    matrix->affineConvertDirectionVector(widthAxis);
    SpCoord3 depth = SpCoord3::vectorProduct(heightAxis, widthAxis);
    // The axis is passed by value, so the stored one is untouched. The factor is the length a unit
    // vector has after the matrix: 1 for a rigid motion, which leaves the sizes alone, and 2 for a
    // uniform doubling.
    auto scaleOf = [&](SpCoord3 axis) {
        axis.unit();
        matrix->affineConvertDirectionVector(axis);
        return axis.length();
    };
    const double sW = scaleOf(widthAxis);
    const double sD = scaleOf(depth);
    const double sH = scaleOf(heightAxis);
    for (double* v : {&sizes.topWidth, &sizes.topRadiusA, &sizes.bottomWidth, &sizes.bottomRadiusA})
        *v *= sW;
    for (double* v : {&sizes.topDepth, &sizes.topRadiusB, &sizes.bottomDepth, &sizes.bottomRadiusB})
        *v *= sD;
    sizes.height *= sH;
}

namespace {

/// Degrees: a sphere zone's start or end this near the pole (0 or 180), or a zone this narrow,
/// counts as none. The same value as the point tolerance, but an angle: the zone's limits are
/// kept in degrees, and a millionth of one is far below any the user gives.
constexpr double kZoneAngleTolDeg = 1e-6;

struct Frame {
    SpCoord3 w, d, h;
};

Frame unitFrame(const SpCoord3& heightAxis, const SpCoord3& widthAxis)
{
    // Depth is height x width, which makes width, depth and height a right-handed frame when the
    // two axes are square to each other. They must not be parallel or null. Unit axes let the
    // lengths come from the sizes alone, even after a scaling transform has stretched the stored
    // axes.
    Frame f{widthAxis, SpCoord3::vectorProduct(heightAxis, widthAxis), heightAxis};
    f.w.unit();
    f.d.unit();
    f.h.unit();
    return f;
}

// One face outline: its extents along +width, +depth, -width, -depth from the face centre.
struct Extent {
    // Four separate values, since a taper may shift each side by a different amount.
    double e[4];
};

// Eight points counter-clockwise from the +width side; a corner cut back by r.
void facePoints(const Extent& x, double r, double cw, double cd, double z, const Frame& f, const SpCoord3& origin,
                SpCoord3* out)
{
    const double xp = cw + x.e[0], yp = cd + x.e[1], xm = cw - x.e[2], ym = cd - x.e[3];
    // Points 2i and 2i+1 bound the straight side i, and 2i+1 to 2i+2 cuts corner i. With half
    // sides 5 and 3 and r = 1 the first four are (5,-2), (5,2), (4,3) and (-4,3). With r = 0 the
    // two points of each corner coincide.
    const double uv[8][2] = {{xp, ym + r}, {xp, yp - r}, {xp - r, yp}, {xm + r, yp},
                             {xm, yp - r}, {xm, ym + r}, {xm + r, ym}, {xp - r, ym}};
    for (int i = 0; i < 8; ++i)
        out[i] = origin + f.w * uv[i][0] + f.d * uv[i][1] + f.h * z;
}

bool sameEdge(const SpCoord3& a, const SpCoord3& b, const SpCoord3& c, const SpCoord3& d)
{
    // The direction of an edge does not matter: a to b is the same edge as b to a.
    return ((a - c).length() <= kPmPointTol && (b - d).length() <= kPmPointTol) ||
           ((a - d).length() <= kPmPointTol && (b - c).length() <= kPmPointTol);
}

// The offsets of the taper angles at the +width, +depth, -width and -depth sides; a positive
// angle widens the top below 20 and the bottom above it.
void taperOffsets(int taperMode, const double taper[4], double height, double off[4])
{
    // Angles are in degrees. 45 degrees over a height of 10 gives an offset of 10 for taperMode 1
    // and -10 for taperMode 21.
    const double sign = taperMode < 20 ? 1.0 : -1.0;
    for (int i = 0; i < 4; ++i)
        off[i] = sign * std::tan(taper[i] * std::numbers::pi / 180.0) * height;
}

// Adds the composite when it has members, else drops it.
void addIfFilled(PmComposit* to, PmComposit* part)
{
    if (part->memberList() != nullptr && part->memberList()->itemCount() > 0)
        to->addMember(part);
    else
        static_cast<PmObject*>(part)->ref()->unref();
}

// The turn about the normal from the x axis that an ellipse derives from it to the wanted long axis.
double turnTo(const SpCoord3& normal, const SpCoord3& longAxis)
{
    // An unequal ellipse with turn 0 is asked for its axis, so the angle is measured from the same
    // zero direction that PmEllipse and PmEllArc count their turn from. Nothing of the probe is
    // kept.
    const SpEllipse3 probe(SpCoord3(), 1.0, 0.5, 0.0, normal);
    SpCoord3 x = probe.cxaxis();
    x.unit();
    SpCoord3 n = normal;
    n.unit();
    const SpCoord3 cross = SpCoord3::vectorProduct(x, longAxis);
    // Sine part over cosine part gives the signed angle in radians, from -pi to pi. Both parts
    // grow alike with the length of longAxis, so it need not be a unit vector, but it must lie in
    // the plane of the normal.
    return std::atan2(n.xcd() * cross.xcd() + n.ycd() * cross.ycd() + n.zcd() * cross.zcd(),
                      x.xcd() * longAxis.xcd() + x.ycd() * longAxis.ycd() + x.zcd() * longAxis.zcd());
}

// Corner i joins point 2i+1 to point 2i+2 (mod 8) of a face outline, a quarter turn about the
// height axis; null when the corner is sharp.
PmArc* cornerArc(const SpCoord3* q, int i, const Frame& f)
{
    const SpCoord3& a = q[(2 * i + 1) % 8];
    // The chord of a quarter circle is r times sqrt(2), so the radius is recovered from the two
    // points: (5,2) to (4,3) gives r = 1. This also works for the interpolated outlines of
    // sectionAt, where no radius is stored.
    const double r = (q[(2 * i + 2) % 8] - a).length() / std::sqrt(2.0);
    if (r <= kPmPointTol)
        return nullptr;
    // From the corner's first point the centre lies straight inward from the side that ends there.
    // For corner 0 that is against the width axis: (5,2) with r = 1 gives the centre (4,2).
    const SpCoord3 inward[4] = {f.w * -r, f.d * -r, f.w * r, f.d * r};
    const SpCoord3 c = a + inward[i];
    const double ctr[3] = {c.xcd(), c.ycd(), c.zcd()};
    const double n[3] = {f.h.xcd(), f.h.ycd(), f.h.zcd()};
    const double xa[3] = {f.w.xcd(), f.w.ycd(), f.w.zcd()};
    const double start = i * std::numbers::pi / 2;
    return new PmArc(ctr, r, n, xa, start, start + std::numbers::pi / 2);
}

} // namespace

// Fills out[0..7] with the top face and out[8..15] with the bottom one, point i standing above
// point 8 + i. Callers rely on that pairing for side edges and for interpolation.
void PmCube::boxOutline(SpCoord3 out[16]) const
{
    const Frame f = unitFrame(heightAxis, widthAxis);
    Extent top{{sizes.topWidth / 2, sizes.topDepth / 2, sizes.topWidth / 2, sizes.topDepth / 2}};
    Extent bottom{{sizes.bottomWidth / 2, sizes.bottomDepth / 2, sizes.bottomWidth / 2, sizes.bottomDepth / 2}};
    const int mode = taperMode % 10;
    // Mode 1 derives the bottom from the top and mode 2 the top from the bottom, so the stored
    // sizes of the derived face are not read. Other modes use both faces as stored.
    if (mode == 1 || mode == 2) {
        double off[4];
        taperOffsets(taperMode, taper, sizes.height, off);
        for (int i = 0; i < 4; ++i) {
            if (mode == 1)
                bottom.e[i] = top.e[i] - off[i];
            else
                top.e[i] = bottom.e[i] + off[i];
        }
    }
    // Centres of each face relative to the bottom centre, which sits on the origin.
    const double bw = (bottom.e[0] - bottom.e[2]) / 2, bd = (bottom.e[1] - bottom.e[3]) / 2;
    const double tw = (top.e[0] - top.e[2]) / 2, td = (top.e[1] - top.e[3]) / 2;
    auto centred = [](Extent x) {
        const double w = (x.e[0] + x.e[2]) / 2, d = (x.e[1] + x.e[3]) / 2;
        return Extent{{w, d, w, d}};
    };
    const bool round = shapeCode % 10 == 3;
    auto radius = [&](double r, const Extent& x) {
        if (!round)
            return 0.0;
        // The radius stops at the shorter half side, so that neighbouring corners do not overlap:
        // half sides of 5 and 3 allow at most 3.
        return std::clamp(r, 0.0, std::min(x.e[0], x.e[1]));
    };
    const Extent tc = centred(top), bc = centred(bottom);
    facePoints(tc, radius(sizes.topRadiusA, tc), tw - bw, td - bd, sizes.height, f, origin, out);
    facePoints(bc, radius(sizes.bottomRadiusA, bc), 0.0, 0.0, 0.0, f, origin, out + 8);
}

// Adds the outline to what the members already hold. Returns null, with members and drawKind
// unchanged, when every edge has shrunk to nothing.
PmComposit* PmCube::buildBox()
{
    SpCoord3 p[16];
    boxOutline(p);
    const Frame f = unitFrame(heightAxis, widthAxis);
    const bool round = shapeCode % 10 == 3;
    std::vector<std::pair<SpCoord3, SpCoord3>> made;
    int arcs = 0;
    auto addLine = [&](PmComposit* to, const SpCoord3& a, const SpCoord3& b) {
        // Edges shorter than the tolerance and edges already drawn are skipped. A sharp corner has
        // two equal points, so its two side edges become one, and the eight candidates of a plain
        // box leave four.
        if ((b - a).length() <= kPmPointTol)
            return false;
        for (const auto& e : made)
            if (sameEdge(e.first, e.second, a, b))
                return false;
        made.emplace_back(a, b);
        to->addMember(new PmLine(a, b));
        return true;
    };
    auto addCorner = [&](PmComposit* to, const SpCoord3* q, int i) {
        if (PmArc* arc = cornerArc(q, i, f)) {
            to->addMember(arc);
            // Arcs are counted apart because made holds lines only; a face rounded into a full
            // circle has no straight edge left.
            ++arcs;
        }
    };
    auto* top = new PmComposit();
    auto* bottom = new PmComposit();
    auto* sides = new PmComposit();
    int topEdges = 0, bottomEdges = 0;
    for (int i = 0; i < 4; ++i) {
        // The result counts only edges really added, so a face that has shrunk to a line counts
        // one and a point none. The top goes first, so an edge the two faces share belongs to it.
        topEdges += addLine(top, p[2 * i], p[2 * i + 1]) ? 1 : 0;
        bottomEdges += addLine(bottom, p[8 + 2 * i], p[8 + 2 * i + 1]) ? 1 : 0;
        if (round) {
            addCorner(top, p, i);
            addCorner(bottom, p + 8, i);
        }
    }
    for (int i = 0; i < 8; ++i)
        addLine(sides, p[i], p[8 + i]);
    auto* all = new PmComposit();
    for (PmComposit* part : {top, bottom, sides})
        addIfFilled(all, part);
    if (made.empty() && arcs == 0) {
        // A composite fresh from new has no owner, so taking and returning one reference is what
        // frees it.
        static_cast<PmObject*>(all)->ref()->unref();
        return nullptr;
    }
    // 13 is a rounded box, 6 a box with both faces whole, 5 one with only the top whole, and 4 one
    // whose top has shrunk.
    drawKind = round ? 13 : topEdges == 4 ? (bottomEdges == 4 ? 6 : 5) : 4;
    addMember(all);
    return all;
}

void PmCube::cylinderRadii(double& topA, double& topB, double& bottomA, double& bottomB) const
{
    topA = sizes.topRadiusA;
    topB = sizes.topRadiusB;
    bottomA = sizes.bottomRadiusA;
    bottomB = sizes.bottomRadiusB;
    const int mode = taperMode % 10;
    if (mode == 1 || mode == 2) {
        double off[4];
        taperOffsets(taperMode, taper, sizes.height, off);
        // An ellipse stays centred on the axis, so opposite offsets are averaged: 2 and 0 narrow
        // the radius by 1.
        const double dA = (off[0] + off[2]) / 2, dB = (off[1] + off[3]) / 2;
        if (mode == 1) {
            // A taper that would pass the axis stops at radius 0, which makes a cone: top radius 5
            // with offsets of 8 gives a bottom radius of 0, not -3.
            bottomA = std::max(0.0, topA - dA);
            bottomB = std::max(0.0, topB - dB);
        } else {
            topA = std::max(0.0, bottomA + dA);
            topB = std::max(0.0, bottomB + dB);
        }
    }
}

PmComposit* PmCube::buildCylinder()
{
    const Frame f = unitFrame(heightAxis, widthAxis);
    double topA, topB, bottomA, bottomB;
    cylinderRadii(topA, topB, bottomA, bottomB);
    const SpCoord3 topCentre = origin + f.h * sizes.height;
    // Quadrant points: +width, +depth, -width, -depth.
    auto quadrants = [&](const SpCoord3& c, double a, double b, SpCoord3* q) {
        q[0] = c + f.w * a;
        q[1] = c + f.d * b;
        q[2] = c - f.w * a;
        q[3] = c - f.d * b;
    };
    // An ellipse, a point where both radii vanish; true for an ellipse.
    auto addEnd = [&](PmComposit* to, const SpCoord3& c, double a, double b) {
        // Every end gives a point or an ellipse, so the composite built here is never empty and no
        // null return is needed, unlike in buildBox.
        if (a <= kPmPointTol && b <= kPmPointTol) {
            to->addMember(new PmPoint(c));
            return false;
        }
        const double ctr[3] = {c.xcd(), c.ycd(), c.zcd()};
        const double n[3] = {f.h.xcd(), f.h.ycd(), f.h.zcd()};
        // The longer radius goes first, with the turn pointing the long axis along the width or
        // the depth to match.
        if (a >= b)
            to->addMember(new PmEllipse(ctr, a, b, turnTo(f.h, f.w), n));
        else
            to->addMember(new PmEllipse(ctr, b, a, turnTo(f.h, f.d), n));
        return true;
    };
    auto* top = new PmComposit();
    auto* bottom = new PmComposit();
    auto* sides = new PmComposit();
    const bool topEllipse = addEnd(top, topCentre, topA, topB);
    const bool bottomEllipse = addEnd(bottom, origin, bottomA, bottomB);
    SpCoord3 qt[4], qb[4];
    quadrants(topCentre, topA, topB, qt);
    quadrants(origin, bottomA, bottomB, qb);
    std::vector<std::pair<SpCoord3, SpCoord3>> made;
    for (int i = 0; i < 4; ++i) {
        // A line vanishes where the two ends meet, as in a solid of no height. When the depth
        // radii are zero at both ends, the +depth and -depth lines coincide and one is kept.
        if ((qt[i] - qb[i]).length() <= kPmPointTol)
            continue;
        bool twice = false;
        for (const auto& e : made)
            twice = twice || sameEdge(e.first, e.second, qt[i], qb[i]);
        if (twice)
            continue;
        made.emplace_back(qt[i], qb[i]);
        sides->addMember(new PmLine(qt[i], qb[i]));
    }
    auto* all = new PmComposit();
    for (PmComposit* part : {top, bottom, sides})
        addIfFilled(all, part);
    // 3 has an ellipse at both ends, 2 comes to a point at the bottom, and 1 has a point at the
    // top.
    drawKind = topEllipse ? (bottomEllipse ? 3 : 2) : 1;
    addMember(all);
    return all;
}

PmComposit* PmCube::buildSphereZone()
{
    const Frame f = unitFrame(heightAxis, widthAxis);
    // a is the radius at the equator and b the one towards the poles. Zone angles run in degrees
    // from the pole on the height side, 0, to the opposite one, 180.
    const double a = sizes.topRadiusB, b = sizes.topRadiusA;
    constexpr double kDeg = std::numbers::pi / 180.0;
    // The profile's radius at an angle from the pole.
    auto radiusAt = [&](double t) {
        const double c = std::cos(t * kDeg), s = std::sin(t * kDeg);
        // Polar form of the ellipse, a b / sqrt(a² cos² t + b² sin² t): with a = 5 and b = 3 it
        // gives 3 at the pole and 5 at 90 degrees. The test below avoids 0 / 0 when the radii
        // vanish.
        const double q = std::sqrt(a * a * c * c + b * b * s * s);
        return q <= 0.0 ? 0.0 : a * b / q;
    };
    const double n[3] = {f.h.xcd(), f.h.ycd(), f.h.zcd()};
    auto addLimit = [&](PmComposit* to, double t) {
        const double r = radiusAt(t);
        const SpCoord3 c = origin + f.h * (r * std::cos(t * kDeg));
        const double ring = r * std::sin(t * kDeg);
        // At a pole the ring has no radius, and a point stands in for the circle.
        if (ring <= kPmPointTol) {
            to->addMember(new PmPoint(c));
        } else {
            const double ctr[3] = {c.xcd(), c.ycd(), c.zcd()};
            to->addMember(new PmCircle(ctr, ring, n));
        }
    };
    auto* top = new PmComposit();
    auto* bottom = new PmComposit();
    auto* sides = new PmComposit();
    addLimit(top, zoneStart);
    addLimit(bottom, zoneEnd);
    // Both comparisons are strict: a limit at exactly 90 degrees has already drawn the equator as
    // its own circle.
    if (zoneStart < 90.0 && zoneEnd > 90.0) {
        const double ctr[3] = {origin.xcd(), origin.ycd(), origin.zcd()};
        sides->addMember(new PmCircle(ctr, a, n));
    }
    // The profile arcs on the +width and -width sides, in the planes through the height axis.
    const double ctr[3] = {origin.xcd(), origin.ycd(), origin.zcd()};
    // The long axis is the height axis, or the width side when the equator is the wider.
    const double turn = b >= a ? 0.0 : std::numbers::pi / 2;
    for (const SpCoord3& side : {f.w, f.w * -1.0}) {
        if (std::max(a, b) <= kPmPointTol || zoneEnd - zoneStart <= kZoneAngleTolDeg)
            break;
        // With height x side as the normal, angles grow from the pole towards this side, so the
        // same limits serve both arcs.
        const SpCoord3 normal = SpCoord3::vectorProduct(f.h, side);
        const double nn[3] = {normal.xcd(), normal.ycd(), normal.zcd()};
        sides->addMember(new PmEllArc(ctr, std::max(a, b), std::min(a, b), turnTo(normal, b >= a ? f.h : side), nn,
                                      zoneStart * kDeg - turn, zoneEnd * kDeg - turn));
    }
    auto* all = new PmComposit();
    for (PmComposit* part : {top, bottom, sides})
        addIfFilled(all, part);
    const bool cutStart = zoneStart > kZoneAngleTolDeg, cutEnd = zoneEnd < 180.0 - kZoneAngleTolDeg;
    // 9 is the whole sphere, 10 is cut at the start only, 11 at the end only, and 12 at both.
    drawKind = cutStart ? (cutEnd ? 12 : 10) : (cutEnd ? 11 : 9);
    addMember(all);
    return all;
}

// Gives the cross section square to the height axis at the level of the given point; its sideways
// position does not matter. The result is a new list for the caller, empty rather than null where
// the plane misses the solid.
PmList* PmCube::sectionAt(const SpCoord3& at) const
{
    const Frame f = unitFrame(heightAxis, widthAxis);
    const double z = (at.xcd() - origin.xcd()) * f.h.xcd() + (at.ycd() - origin.ycd()) * f.h.ycd() +
                     (at.zcd() - origin.zcd()) * f.h.zcd();
    auto* out = new PmList();
    const double n[3] = {f.h.xcd(), f.h.ycd(), f.h.zcd()};
    const int shape = shapeCode % 10;
    // Fraction of the height, 0 at the bottom and 1 at the top. A flat solid gets 0, which avoids
    // dividing by nothing.
    const double s = sizes.height > kPmPointTol ? z / sizes.height : 0.0;
    if (shape == 2) {
        // The zone's profile ellipse: radius topRadiusB at the equator, topRadiusA to the poles.
        const double a = sizes.topRadiusB, b = sizes.topRadiusA;
        // Staying strictly within the poles also keeps the root's argument positive. With a = 10,
        // b = 5 and z = 3 the circle's radius is 10 · 0.8 = 8.
        if (b > kPmPointTol && std::abs(z) < b) {
            const double r = a * std::sqrt(1.0 - z * z / (b * b));
            const SpCoord3 c = origin + f.h * z;
            const double ctr[3] = {c.xcd(), c.ycd(), c.zcd()};
            if (r > kPmPointTol)
                out->append(new PmCircle(ctr, r, n));
        }
        return out;
    }
    if (s < 0.0 || s > 1.0)
        return out;
    if (shape == 0) {
        double topA, topB, bottomA, bottomB;
        cylinderRadii(topA, topB, bottomA, bottomB);
        // Radii change linearly with height, in line with the straight side lines of
        // buildCylinder: 2 at the bottom and 6 at the top give 3 at s = 0.25.
        const double a = bottomA + (topA - bottomA) * s, b = bottomB + (topB - bottomB) * s;
        const SpCoord3 c = origin + f.h * z;
        const double ctr[3] = {c.xcd(), c.ycd(), c.zcd()};
        if (std::max(a, b) <= kPmPointTol)
            return out;
        if (a >= b)
            out->append(new PmEllipse(ctr, a, b, turnTo(f.h, f.w), n));
        else
            out->append(new PmEllipse(ctr, b, a, turnTo(f.h, f.d), n));
        return out;
    }
    // A box: each outline point moves linearly along its side edge.
    SpCoord3 p[16], q[8];
    boxOutline(p);
    // s = 0 gives the bottom point and s = 1 the top one. The point order stays that of
    // facePoints, so cornerArc can be used on q as well.
    for (int i = 0; i < 8; ++i)
        q[i] = p[8 + i] + (p[i] - p[8 + i]) * s;
    for (int i = 0; i < 4; ++i) {
        if ((q[2 * i + 1] - q[2 * i]).length() > kPmPointTol)
            out->append(new PmLine(q[2 * i], q[2 * i + 1]));
        if (shape == 3)
            if (PmArc* arc = cornerArc(q, i, f))
                out->append(arc);
    }
    return out;
}

// Moves the solid so that the reference point named by shapeCode / 10 lands on the given point.
// Returns 0, with the origin unmoved, for an unknown code.
int PmCube::placeAt(const SpCoord3& at)
{
    // A cylinder is placed by the box around it, since referencePoint works from boxOutline, which
    // reads widths and depths. They are set to the diameters first, a face derived by taper taking
    // the values of the given one.
    if (shapeCode % 10 == 0) {
        const int mode = taperMode % 10;
        const double a0 = mode == 2 ? sizes.bottomRadiusA : sizes.topRadiusA;
        const double b0 = mode == 2 ? sizes.bottomRadiusB : sizes.topRadiusB;
        const double a1 = mode == 1 ? sizes.topRadiusA : sizes.bottomRadiusA;
        const double b1 = mode == 1 ? sizes.topRadiusB : sizes.bottomRadiusB;
        sizes.topWidth = 2 * a0;
        sizes.topDepth = 2 * b0;
        sizes.bottomWidth = 2 * a1;
        sizes.bottomDepth = 2 * b1;
    }
    SpCoord3 reference;
    if (!referencePoint(shapeCode / 10, reference))
        return 0;
    // Every outline point follows the origin one for one, so the move is the difference.
    origin = origin + (at - reference);
    return 1;
}

bool PmCube::referencePoint(int code, SpCoord3& point) const
{
    SpCoord3 p[16];
    boxOutline(p);
    const auto mean = [](const SpCoord3* q, int n) {
        SpCoord3 sum;
        for (int i = 0; i < n; ++i)
            sum = sum + q[i];
        return sum * (1.0 / n);
    };
    if (code == kReferenceBottomCentre) {
        point = origin;
    } else if (code == kReferenceTopCentre) {
        // The eight points of a face stand in pairs about its centre.
        point = mean(p, 8);
    } else if (code >= kReferenceSideCentre && code < kReferenceSideCentre + 4) {
        // Sides count from 0 as +width, +depth, -width, -depth. The mean is of the side's two top
        // and two bottom points, so it lies halfway up even when the faces differ in size.
        const int side = code - kReferenceSideCentre;
        const SpCoord3 corners[4] = {p[2 * side], p[2 * side + 1], p[8 + 2 * side], p[9 + 2 * side]};
        point = mean(corners, 4);
    } else if (code >= kReferenceTopPoint && code < kReferenceTopPoint + 8) {
        point = p[code - kReferenceTopPoint];
    } else if (code >= kReferenceBottomPoint && code < kReferenceBottomPoint + 8) {
        point = p[8 + code - kReferenceBottomPoint];
    } else {
        // The point is left as it was for a code outside these ranges.
        return false;
    }
    return true;
}
