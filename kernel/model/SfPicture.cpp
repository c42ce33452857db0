/*
 * Builds display records from an entity, a work coordinate system or a free geometry, and keeps
 * their attributes and selection state in narrow integer fields. A picture owns one reference to
 * each geometry it holds; later changes go through replaceHeld and the destructor gives the
 * references back. Calculations use the source geometry where one was kept and otherwise fall back
 * on the drawing form, so the way a picture was made or updated decides what they see. The two
 * location records at the end are independent of pictures and read and write fixed-size chunks.
 */
#include "kernel/model/SfPicture.h"

#include "kernel/evalcore/PmTolerance.h"
#include "kernel/model/ChunkIo.h"
#include "kernel/model/ObjectRefs.h"
#include "kernel/model/PmComposit.h"
#include "kernel/model/PmGeom.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PmPoint.h"
#include "kernel/model/PrFile.h"
#include "kernel/model/SfEntity.h"
#include "kernel/model/SfWorkC.h"
#include "platform/ByteCursor.h"

#include <algorithm>
#include <cstring>

namespace {

/// Replaces a held geometry: the new one referenced, the old one released.
void replaceHeld(PmGeom*& slot, PmGeom* geometry)
{
    // The new geometry is referenced before the old one is released: if both are the same object,
    // the other order could destroy it in between.
    kq::held(geometry);
    kq::release(slot);
    slot = geometry;
}

} // namespace

SfPicture::SfPicture() = default;

SfPicture::SfPicture(SfEntity* entity)
{
    // The geometry is used without a check, so the entity must have one. calc_ stays null here
    // until updateEntity sets it.
    PmGeom* g = entity->geometry();
    entityNo_ = entity->entityNo();
    entityId_ = static_cast<std::uint16_t>(g->geometryId());
    visible_ = static_cast<std::uint8_t>(entity->visibleFlag());
    lineColor_ = static_cast<std::uint8_t>(entity->lineColor());
    lineStyle_ = static_cast<std::uint8_t>(entity->lineStyle());
    fillStyle_ = static_cast<std::uint8_t>(entity->fillStyle());
    fillColor_ = static_cast<std::uint8_t>(entity->fillColor());
    layerNo_ = static_cast<std::uint16_t>(entity->layerNo());
    drawing_ = kq::held(entity->createDrawingGeom());
}

SfPicture::SfPicture(const SfWorkC* workC, const SfWorkCStat* state, int color)
{
    // The entity number stays 0 and all visibility bits stay set, as the member defaults give
    // them.
    entityId_ = kWorkCPictureId;
    lineColor_ = static_cast<std::uint8_t>(color);
    lineStyle_ = 1;
    fillColor_ = 7;
    fillStyle_ = 1;
    layerNo_ = 0;
    drawing_ = kq::held(static_cast<PmGeom*>(workC->createDrawingGeom(state)));
}

SfPicture::SfPicture(PmGeom* geometry, int lineColor, int lineStyle, int fillColor, int fillStyle)
{
    entityId_ = static_cast<std::uint16_t>(geometry->geometryId());
    lineColor_ = static_cast<std::uint8_t>(lineColor);
    lineStyle_ = static_cast<std::uint8_t>(lineStyle);
    fillColor_ = static_cast<std::uint8_t>(fillColor);
    fillStyle_ = static_cast<std::uint8_t>(fillStyle);
    layerNo_ = 0;
    drawing_ = kq::held(geometry->drawingGeom());
    // Only for these drawing forms is the source kept; for others calcGeom answers the drawing
    // form.
    if (drawing_ && (drawing_->geometryId() == 8 || drawing_->isComposit()))
        calc_ = kq::held(geometry);
}

// Unlike the copy constructor, this one duplicates the drawing geometry. shading_ and calc_ are
// left at null, so calcGeom of the copy answers the duplicate.
SfPicture::SfPicture(const SfPicture* other) :
    PmObject(other), entityNo_(other->entityNo_), drawing_(kq::heldDuplicate(other->drawing_)),
    entityId_(other->entityId_), lineColor_(other->lineColor_), lineStyle_(other->lineStyle_),
    fillColor_(other->fillColor_), fillStyle_(other->fillStyle_), markerType_(other->markerType_),
    layerNo_(other->layerNo_), visible_(other->visible_), selection_(other->selection_), selectIn_(other->selectIn_),
    mark_(other->mark_), flag_(other->flag_)
{
    // Without this the copy would start with the default 95 for each view.
    std::memcpy(viewBytes_, other->viewBytes_, sizeof viewBytes_);
}

SfPicture::~SfPicture()
{
    kq::release(drawing_);
    kq::release(shading_);
    kq::release(calc_);
}

PmObject* SfPicture::duplicate() const
{
    return new SfPicture(this);
}

int SfPicture::selectIn(int v)
{
    // Stores the low eight bits but returns v as given: 256 stores 0 and returns 256. mark and
    // flag do the same.
    selectIn_ = static_cast<std::uint8_t>(v);
    return v;
}

int SfPicture::mark(int v)
{
    mark_ = static_cast<std::uint8_t>(v);
    return v;
}

int SfPicture::flag(int v)
{
    flag_ = static_cast<std::uint8_t>(v);
    return v;
}

int SfPicture::setVisible(int mask)
{
    visible_ = static_cast<std::uint8_t>(mask);
    return mask;
}

int SfPicture::setVisible(int bits, int on)
{
    if (on)
        visible_ = static_cast<std::uint8_t>(visible_ | bits);
    else
        visible_ = static_cast<std::uint8_t>(visible_ & ~bits);
    // Tells whether the whole mask is full, not whether the given bits are set: clearing bit 4 of
    // 255 leaves 251 and returns 0, setting it again returns 1.
    return visible();
}

int SfPicture::viewVisible(int view) const
{
    // A view switched off can still answer non-zero: the default 95 becomes 94, so test bit 0 for
    // visibility.
    return view >= 0 && view < 8 ? viewBytes_[view] : 0;
}

int SfPicture::setViewVisible(int view, int on)
{
    if (view < -1 || view > 7)
        return -1;
    // View -1 widens the range to 0 to 7; any other valid view gives a range of one.
    const int first = view < 0 ? 0 : view;
    const int last = view < 0 ? 7 : view;
    for (int i = first; i <= last; ++i)
        viewBytes_[i] = static_cast<std::uint8_t>(on ? viewBytes_[i] | 1 : viewBytes_[i] & ~1);
    return viewBytes_[first] & 1;
}

int SfPicture::select(int n)
{
    // The sum is formed as int and then limited, so it cannot wrap: 254 + 3 gives 255, and 1 - 5
    // gives 0.
    selection_ = n == 0 ? 0 : static_cast<std::uint8_t>(std::clamp(selection_ + n, 0, 255));
    return selection_;
}

int SfPicture::updateEntity(SfEntity* entity)
{
    PmGeom* g = entity->geometry();
    // An entity without geometry gets id 0.
    entityId_ = static_cast<std::uint16_t>(g ? g->geometryId() : 0);
    replaceHeld(drawing_, entity->createDrawingGeom());
    // From now on calcGeom answers the entity's own geometry, which the entity constructor did not
    // keep. The entity number and the shading polygon are not touched.
    replaceHeld(calc_, g);
    layerNo_ = static_cast<std::uint16_t>(entity->layerNo());
    return 0;
}

void SfPicture::changeDrawingGeom(PmGeom* geometry)
{
    // A kept calc_ is not changed, so calcGeom goes on answering the earlier source geometry.
    replaceHeld(drawing_, geometry);
}

void SfPicture::replacePolygon(PmGeom* geometry)
{
    replaceHeld(shading_, geometry);
}

int SfPicture::getEndPoints(SpCoord3& start, SpCoord3& end)
{
    if (entityId_ == 3 || entityId_ == 5 || drawing_ == nullptr)
        return -1;
    // The list is held for the walk and released after it, so a list made just for this call is
    // freed.
    PmList* points = kq::held(drawing_->endPoint());
    // A closed curve's two ends both answer as its start: the second one is its end.
    bool haveStart = false;
    if (points && points->top()) {
        do {
            SpCoord3 c = static_cast<PmPoint*>(points->item())->pointData();
            // The points may come in either order: one that is not the start goes to end, even
            // when it is listed first.
            if (!haveStart && drawing_->isStart(c)) {
                start = c;
                haveStart = true;
            } else {
                end = c;
            }
        } while (points->next());
    }
    kq::release(points);
    // For a closed curve both outputs have been written by now, although the result is -1.
    return start.distance(end) < kPmPointTol ? -1 : 0;
}

void SfLocData::reset()
{
    pos = SpCoord3();
    code_ = 0;
    word = 0;
}

int SfLocData::savePart(PrFile* file)
{
    platform::ByteWriter w;
    kq::putCoord(w, pos);
    w.u8(code_);
    // Three zero bytes fill up the code so that the record has 32 bytes: 24 for the point, 1 + 3,
    // and 4 for the word.
    w.zeros(3);
    w.i32(word);
    return kq::writeChunk(file, kSfLocDataId, w);
}

int SfLocData::loadPart(PrFile* file)
{
    if (loadCheck(file, kSfLocDataId, 32) != 1)
        return 0;
    unsigned char b[32];
    // The whole record is read before a field changes, so a short file returns 0 and leaves the
    // object as it was.
    if (!kq::readExact(file, 32, b))
        return 0;
    platform::ByteCursor c(b, sizeof b);
    const double x = c.f64(), y = c.f64(), z = c.f64();
    pos.set(x, y, z);
    code_ = c.u8();
    c.skip(3);
    word = c.i32();
    return 1;
}

void SfPicData::reset()
{
    // The inherited location is cleared too, although savePart does not store it.
    SfLocData::reset();
    values[0] = values[1] = values[2] = 0;
    byte = 0;
}

int SfPicData::savePart(PrFile* file)
{
    platform::ByteWriter w;
    for (std::int32_t v : values)
        w.i32(v);
    // With the padding this makes the 16 bytes that loadPart expects: 3 * 4 + 1 + 3.
    w.u8(byte);
    w.zeros(3);
    return kq::writeChunk(file, kSfPicDataId, w);
}

int SfPicData::loadPart(PrFile* file)
{
    if (loadCheck(file, kSfPicDataId, 16) != 1)
        return 0;
    unsigned char b[16];
    if (!kq::readExact(file, 16, b))
        return 0;
    platform::ByteCursor c(b, sizeof b);
    for (std::int32_t& v : values)
        v = c.i32();
    // The three padding bytes were already taken from the file with the block, so they need no
    // skip. The inherited position and code keep their values.
    byte = c.u8();
    return 1;
}
