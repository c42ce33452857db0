// Points, text labels and dimensions.
#include "kernel/model/PmPoint.h"

#include "kernel/evalcore/PmPick.h"
#include "kernel/model/ChunkIo.h"
#include "kernel/model/GtIntersect.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PrFile.h"
#include "kernel/numeric/PmNumTolerance.h"
#include "kernel/values/SpMat44.h"
#include "kernel/values/SpRelation.h"
#include "platform/CNumber.h"
#include "platform/LittleEndian.h"

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

// ---- PmPoint ----

PmPoint::PmPoint(const double* xyz)
{
    point.set(xyz);
}
PmPoint::PmPoint(const SpCoord3& p) : point(p) { }
PmPoint::PmPoint(const PmPoint* other) : PmGeom(other), point(other->point) { }

int PmPoint::savePart(PrFile* file)
{
    // The base chunk comes first here and in loadPart; the two must keep the same order.
    if (PmGeom::savePart(file) == 0)
        return 0;
    platform::ByteWriter w;
    kq::putCoord(w, point);
    return kq::writeChunk(file, kPmPointId, w);
}

int PmPoint::loadPart(PrFile* file)
{
    if (PmGeom::loadPart(file) == 0)
        return 0;
    // 24 bytes are the three doubles of the coordinate.
    if (loadCheck(file, kPmPointId, 24) == 0)
        return 0;
    kq::readCoord(file, point);
    return 1;
}

PmObject* PmPoint::duplicate() const
{
    return new PmPoint(this);
}

// Exchanges two coordinates in place: (1, 2, 3) becomes (2, 1, 3) for kind 0, (3, 2, 1) for kind 1
// and (1, 3, 2) for kind 2. Other kinds leave the point alone, and the result is 0 in every case.
int PmPoint::changeArrangement(Pm_geom_arrangement kind, double* /*extra*/)
{
    switch (kind) {
    case 0:
        point.swapXY();
        break;
    case 1:
        point.swapXZ();
        break;
    case 2:
        point.swapYZ();
        break;
    default:
        break;
    }
    return 0;
}

int PmPoint::getBoundary(SpBox& box)
{
    box = SpBox(point, point);
    return 0;
}

int PmPoint::pickUpCheck(Pm_project_a_point* pick, SpMat44* view, SpMat44* /*second*/, double* parameter, double* hit,
                         int& /*index*/)
{
    // Works on a copy, because the conversion overwrites its argument and the stored point must
    // stay in model space.
    SpCoord3 seen = point;
    view->affineConvertPointVector(seen);
    // The aperture is a square around the view's origin with its edge excluded, and depth plays no
    // part. With aperture 5, a point seen at (4, -4) is hit and one at (5, 0) is missed.
    if (std::fabs(seen.xcd()) < pick->aperture && std::fabs(seen.ycd()) < pick->aperture) {
        *parameter = 0.0;
        // The hit is reported in model space, not as seen through the view. A miss leaves hit and
        // parameter untouched.
        hit[0] = point.xcd();
        hit[1] = point.ycd();
        hit[2] = point.zcd();
        return 1;
    }
    return -1;
}

int PmPoint::fenceCheck(CaFencePara& fence)
{
    return fence.checkPoint(point);
}

GtIntersect* PmPoint::intersect(SpCoord3& p)
{
    return newGtIntersect(this, p);
}
GtIntersect* PmPoint::intersect(PmGeom* other)
{
    return newGtIntersect(this, other, 0);
}

// Start and end coincide, so the list has a single entry. It is a new point, so changing it does
// not move this one.
PmList* PmPoint::endPoint()
{
    auto* list = new PmList();
    list->append(new PmPoint(point));
    return list;
}

PmPoint* PmPoint::centerPoint()
{
    return new PmPoint(point);
}
PmPoint* PmPoint::originPoint()
{
    return new PmPoint(point);
}

// Start, end and the entity as a whole are the same place here, so this test, isEnd and isOnEntity
// make one comparison within kPmPointTol.
int PmPoint::isStart(SpCoord3& p)
{
    return p.equ(point, kPmPointTol);
}
int PmPoint::isEnd(SpCoord3& p)
{
    return p.equ(point, kPmPointTol);
}
int PmPoint::isOnEntity(SpCoord3& p)
{
    return p.equ(point, kPmPointTol);
}

void PmPoint::tangentVector(double& t, SpCoord3& out, int flag)
{
    point.tangentVector(t, out, flag);
}
int PmPoint::directionVectorOfStart(SpCoord3& out, int flag)
{
    return point.directionVectorOfStart(out, flag);
}
int PmPoint::directionVectorOfEnd(SpCoord3& out, int flag)
{
    return point.directionVectorOfEnd(out, flag);
}

void PmPoint::transform(SpMat44* matrix, int /*kind*/)
{
    point.affineConvert(matrix);
}

// The destination must have room for the 24 bytes that geomDataSize reports: x at 0, y at 8, z at
// 16.
int PmPoint::geomData(void* destination)
{
    auto* out = static_cast<std::uint8_t*>(destination);
    platform::storeDouble(out, point.xcd());
    platform::storeDouble(out + 8, point.ycd());
    platform::storeDouble(out + 16, point.zcd());
    return 1;
}

// ---- GmString ----

GmString::GmString(const double* xyz, const char* s, int a, int b) : PmPoint(xyz), text(s)
{
    textFlags[0] = static_cast<std::uint8_t>(a);
    textFlags[1] = static_cast<std::uint8_t>(b);
}

GmString::GmString(const SpCoord3& p, const char* s, int a, int b) : PmPoint(p), text(s)
{
    textFlags[0] = static_cast<std::uint8_t>(a);
    textFlags[1] = static_cast<std::uint8_t>(b);
}

GmString::GmString(const SpCoord3& p, double number, int digits, int a, int b) : PmPoint(p)
{
    textFlags[0] = static_cast<std::uint8_t>(a);
    textFlags[1] = static_cast<std::uint8_t>(b);
    setValueText(number, digits);
}

GmString::GmString(const GmString* other) : PmPoint(other), text(other->text)
{
    std::memcpy(textFlags, other->textFlags, sizeof textFlags);
}

// A negative digit count is taken as 0: 12.5 with 3 digits becomes "12.500", 12.25 with -1 becomes
// "12".
void GmString::setValueText(double number, int digits)
{
    // Formatted into a string of its own size: a huge value or digit count is shown whole.
    text = platform::formatC("%.*f", digits < 0 ? 0 : digits, number).c_str();
}

int GmString::savePart(PrFile* file)
{
    if (PmPoint::savePart(file) == 0)
        return 0;
    platform::ByteWriter w;
    w.bytes(textFlags, 4);
    // The terminating NUL is stored too, so "abc" makes a chunk of 4 flag bytes and 4 text bytes.
    w.bytes(static_cast<const char*>(text), static_cast<std::size_t>(text.length()) + 1);
    return kq::writeChunk(file, kGmStringChunkId, w);
}

int GmString::loadPart(PrFile* file)
{
    if (PmPoint::loadPart(file) == 0)
        return 0;
    const int length = loadCheck(file, kGmStringChunkId);
    if (length < 0)
        return 0;
    if (length < 4 || file->left() < length) {
        file->skip(length); // too short for its flags, or cut off: nothing usable in it
        // A chunk too short for the flags still counts as loaded, with flags and text left as they
        // were. One that has its flags but runs past the end of the file fails the load.
        return length < 4 ? 1 : 0;
    }
    // The extra zero byte ends the text even when the chunk holds no NUL. With length 4 the text
    // starts right on that byte and comes out empty.
    std::vector<char> raw(static_cast<std::size_t>(length) + 1, '\0');
    if (!kq::readExact(file, length, raw.data()))
        return 0;
    std::memcpy(textFlags, raw.data(), 4);
    text = raw.data() + 4; // up to the first NUL or the chunk's end
    return 1;
}

PmObject* GmString::duplicate() const
{
    return new GmString(this);
}

int GmString::textPick(Pm_project_a_point* pick, SpMat44* view, double* parameter, double* hit)
{
    SpCoord3 seen = point;
    view->affineConvertPointVector(seen);
    const double a = pick->aperture, pixel = pick->leaf_size;
    const double x = seen.xcd(), y = seen.ycd();
    const double width = 8.0 * pixel * text.length();
    // The anchor is the upper left corner of the box. With a leaf size of 1, an aperture of 2 and
    // 5 characters, x must lie between -2 and 42 and y between -20 and 2, measured from the ray to
    // the anchor as the view shows it.
    if (-a < x && x < width + a && -a - 18.0 * pixel < y && y < a) {
        *parameter = 0.0;
        // Wherever the text was touched, the hit is its anchor in model space.
        hit[0] = point.xcd();
        hit[1] = point.ycd();
        hit[2] = point.zcd();
        return 1;
    }
    return -1;
}

int GmString::pickUpCheck(Pm_project_a_point* pick, SpMat44* view, SpMat44* /*second*/, double* parameter, double* hit,
                          int& /*index*/)
{
    return textPick(pick, view, parameter, hit);
}

// ---- PmDim ----

namespace {

constexpr std::uint8_t kDefaultDimStyle[16] = {8, 4, 7, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};

} // namespace

PmDim::PmDim()
{
    std::memcpy(dimStyle, kDefaultDimStyle, sizeof dimStyle);
}

// Delegates to the default constructor so that the style bytes are filled before the anchor, flag
// and text are set.
PmDim::PmDim(const SpCoord3& anchor, double v) : PmDim()
{
    point = anchor;
    textFlags[0] = 1;
    value = v;
    setValueText(v, 3);
}

// With any deep other than 1 the copy has no entity; drawingGeom relies on this to attach a
// different one.
PmDim::PmDim(const PmDim* other, int deep) : GmString(other), value(other->value), dimSpare(other->dimSpare)
{
    std::memcpy(dimStyle, other->dimStyle, sizeof dimStyle);
    if (deep == 1 && other->measured != nullptr) {
        setDimEntity(static_cast<PmGeom*>(other->measured->duplicate()));
    }
}

PmDim::~PmDim()
{
    if (measured != nullptr)
        measured->unref();
}

void PmDim::setDimEntity(PmGeom* entity)
{
    // The new entity is referenced before the old one is released. Setting the entity already held
    // would otherwise drop what may be its last reference before taking it again.
    if (entity != nullptr)
        entity->ref();
    if (measured != nullptr)
        measured->unref();
    measured = entity;
}

void PmDim::registerSave()
{
    GmString::registerSave();
    // The entity is registered as well, because savePart writes just its type and identity, not
    // its data.
    if (measured != nullptr)
        measured->registerSave();
}

int PmDim::savePart(PrFile* file)
{
    if (GmString::savePart(file) == 0)
        return 0;
    platform::ByteWriter w;
    // The fields add up to the 36 bytes loadPart asks for: value at 0, style at 8, type at 24,
    // identity at 28, spare at 32.
    w.f64(value);
    w.bytes(dimStyle, sizeof dimStyle);
    w.i32(measured != nullptr ? measured->isA() : 0);
    w.i32(kq::savedIdentity(measured));
    w.i32(dimSpare);
    return kq::writeChunk(file, kPmDimId, w);
}

int PmDim::loadPart(PrFile* file)
{
    if (GmString::loadPart(file) == 0)
        return 0;
    if (loadCheck(file, kPmDimId, 36) == 0)
        return 0;
    std::uint8_t raw[36];
    if (!kq::readExact(file, 36, raw))
        return 1;
    value = platform::loadDouble(raw);
    std::memcpy(dimStyle, raw + 8, sizeof dimStyle);
    const int typeId = platform::loadI32(raw + 24);
    const std::int32_t identity = platform::loadI32(raw + 28);
    dimSpare = platform::loadI32(raw + 32);
    PmObject* entity = kq::resolveReference(identity, typeId);
    // A reference that yields no geometry becomes null here, which leaves the dimension without an
    // entity.
    setDimEntity(dynamic_cast<PmGeom*>(entity));
    return 1;
}

PmObject* PmDim::duplicate() const
{
    return new PmDim(this, 1);
}

int PmDim::getBoundary(SpBox& box)
{
    PmPoint::getBoundary(box);
    SpBox entityBox;
    // The entity's box counts only when getBoundary reports 0; otherwise the box stays at the
    // anchor. The extent of the text is not included.
    if (measured != nullptr && measured->getBoundary(entityBox) == 0)
        box.marge(entityBox);
    return 0;
}

PmGeom* PmDim::drawingGeom()
{
    // The copy is shallow, so the entity is not duplicated just to be replaced by its drawing
    // form. That form may be null.
    auto* copy = new PmDim(this, 0);
    if (measured != nullptr)
        copy->setDimEntity(measured->drawingGeom());
    return copy;
}

int PmDim::pickUpCheck(Pm_project_a_point* pick, SpMat44* view, SpMat44* second, double* parameter, double* hit,
                       int& index)
{
    // The entity is tried first, and only a result of 1 ends the search. When the text is hit
    // instead, index is not set by that test.
    if (measured != nullptr && measured->pickUpCheck(pick, view, second, parameter, hit, index) == 1)
        return 1;
    return textPick(pick, view, parameter, hit);
}

int PmDim::fenceCheck(CaFencePara& fence)
{
    if (measured != nullptr && measured->fenceCheck(fence) == 1)
        return 1;
    // Without a hit on the entity the anchor decides; the text box is not tested against the
    // fence.
    return PmPoint::fenceCheck(fence);
}

// The entity is transformed before it is measured, so the text shows its new size. Without an
// entity, or with a type not listed below, only the geometry moves and the text stays.
void PmDim::transform(SpMat44* matrix, int kind)
{
    PmPoint::transform(matrix, kind);
    if (measured == nullptr)
        return;
    measured->transform(matrix, kind);
    // The measure comes from the entity's flat record: an arc's angles are its doubles 10
    // and 11, an elliptic arc's long radius its double 3.
    switch (measured->isA()) {
    case 1111:
        setValueText(measured->length(), 3);
        break;
    case 1131:
    case 1141: {
        std::vector<std::uint8_t> raw(static_cast<std::size_t>(std::max(measured->geomDataSize(), 0)));
        // 96 bytes are 12 doubles, just enough for index 11 to exist. A shorter record, or one
        // that cannot be delivered, keeps the old text.
        if (raw.size() < 96 || measured->geomData(raw.data()) == 0)
            break;
        if (measured->isA() == 1141) {
            setValueText(platform::loadDouble(raw.data() + 3 * 8), 3);
        } else {
            const double start = platform::loadDouble(raw.data() + 10 * 8);
            const double end = platform::loadDouble(raw.data() + 11 * 8);
            // An end below the start means the arc passes through zero, so a full turn is added.
            // From 270 to 90 degrees, held in radians, this gives 360 - 270 + 90 = 180, shown as
            // "180.000". Equal angles give 0, not a full circle.
            const double included = end < start ? 2.0 * std::numbers::pi - start + end : end - start;
            setValueText(included * 180.0 / std::numbers::pi, 3);
        }
        break;
    }
    default:
        break;
    }
}
