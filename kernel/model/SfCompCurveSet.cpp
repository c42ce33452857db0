/*
 * Stores two kinds of record data for the object file: a fixed block of bytes with a counted
 * reference to another object, and a set of curve elements with a height and a range. Each element
 * carries a section and a corner specification, whose spec value says which of its figure number
 * or measure applies. The edit methods reach an element through at() and change nothing when it
 * gives null. Whole-array changes build a new array and pass it to replace, which owns and frees
 * the storage.
 */
#include "kernel/model/SfCompCurveSet.h"

#include "kernel/model/ChunkIo.h"
#include "kernel/model/PmParam.h"
#include "kernel/model/PrFile.h"
#include "platform/ByteCursor.h"
#include "platform/LittleEndian.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

// ---- SfCamTravel ----

SfCamTravel::~SfCamTravel()
{
    if (object != nullptr)
        object->unref();
}

void SfCamTravel::setReferenced(PmObject* other)
{
    // The new object is referenced before the old one is let go, so setting the object already
    // held cannot delete it in between.
    if (other != nullptr)
        other->ref();
    if (object != nullptr)
        object->unref();
    object = other;
}

// The referenced object has to be registered too, so that savePart has an identity to write for
// it.
void SfCamTravel::registerSave()
{
    PmObject::registerSave();
    if (object != nullptr)
        object->registerSave();
}

int SfCamTravel::savePart(PrFile* file)
{
    platform::ByteWriter w;
    w.bytes(travel, sizeof travel);
    // The identity follows directly behind the travel bytes; the zero word after it is ignored on
    // loading.
    w.i32(kq::savedIdentity(object));
    w.i32(0);
    return kq::writeChunk(file, kSfCamTravelId, w);
}

int SfCamTravel::loadPart(PrFile* file)
{
    if (loadCheck(file, kSfCamTravelId, 96) != 1)
        return 0;
    std::uint8_t raw[96];
    if (!kq::readExact(file, 96, raw))
        return 0;
    std::memcpy(travel, raw, sizeof travel);
    setReferenced(kq::resolveReference(platform::loadI32(raw + kRecordBytes), 34));
    return 1;
}

// The referenced object is duplicated as well, so the copy does not share it with the original.
PmObject* SfCamTravel::duplicate() const
{
    auto* copy = new SfCamTravel();
    std::memcpy(copy->travel, travel, sizeof travel);
    if (object != nullptr)
        copy->setReferenced(object->duplicate());
    return copy;
}

// ---- SfCompCurveSet ----

namespace {

// Three doubles, the count and a zero word: 24 + 4 + 4 bytes.
constexpr int kHeadBytes = 32;
// Two doubles, two 32-bit and two 16-bit integers make 28 bytes, which leaves 4 for the reserved
// ones. loadPart computes with this size, so it must agree with what putElement writes.
constexpr int kElementBytes = 32;

// Written field by field, so the file does not depend on how the struct is laid out in memory.
// takeElement must read the same fields in the same order.
void putElement(platform::ByteWriter& w, const SfCurveSetElement& e)
{
    w.f64(e.sectionAngle);
    w.f64(e.cornerRadius);
    w.i32(e.sectionFigure);
    w.i32(e.cornerFigure);
    w.i16(e.sectionSpec);
    w.i16(e.cornerSpec);
    w.bytes(e.reserved, sizeof e.reserved);
}

SfCurveSetElement takeElement(platform::ByteCursor& c)
{
    SfCurveSetElement e;
    e.sectionAngle = c.f64();
    e.cornerRadius = c.f64();
    e.sectionFigure = c.i32();
    e.cornerFigure = c.i32();
    e.sectionSpec = c.i16();
    e.cornerSpec = c.i16();
    c.bytes(e.reserved, sizeof e.reserved);
    return e;
}

} // namespace

SfCompCurveSet::SfCompCurveSet(int n)
{
    if (n > 0)
        replace(new SfCurveSetElement[static_cast<std::size_t>(n)], n);
}

// The elements go into an array of their own, so later edits of one set do not reach the other.
SfCompCurveSet::SfCompCurveSet(const SfCompCurveSet* other)
{
    if (other->count > 0 && other->items != nullptr) {
        z = other->z;
        top = other->top;
        bottom = other->bottom;
        auto* copy = new SfCurveSetElement[static_cast<std::size_t>(other->count)];
        std::copy(other->items, other->items + other->count, copy);
        replace(copy, other->count);
    }
}

SfCompCurveSet::~SfCompCurveSet()
{
    delete[] items;
}

PmObject* SfCompCurveSet::duplicate() const
{
    return new SfCompCurveSet(this);
}

// Takes ownership of `array`, which must come from new[] and must not be the present array, since
// that is deleted first. A null array forces the count to 0, whatever `n` says, so loops up to
// `count` need no null test.
void SfCompCurveSet::replace(SfCurveSetElement* array, int n)
{
    delete[] items;
    items = array;
    count = array != nullptr ? n : 0;
}

int SfCompCurveSet::savePart(PrFile* file)
{
    platform::ByteWriter w;
    w.f64(z);
    w.f64(top);
    w.f64(bottom);
    const int n = items != nullptr ? count : 0;
    w.i32(n);
    w.i32(0);
    for (int i = 0; i < n; ++i)
        putElement(w, items[i]);
    return kq::writeChunk(file, kSfCompCurveSetId, w);
}

int SfCompCurveSet::loadPart(PrFile* file)
{
    const int length = loadCheck(file, kSfCompCurveSetId);
    if (length < kHeadBytes)
        return 0;
    std::uint8_t head[kHeadBytes];
    if (!kq::readExact(file, kHeadBytes, head))
        return 0;
    platform::ByteCursor c(head, sizeof head);
    const double readZ = c.f64();
    const double readTop = c.f64();
    const double readBottom = c.f64();
    // A negative count passes the test below, reads no elements and ends as an empty set.
    const std::int32_t n = c.i32();
    // The count must fit in the chunk.
    if (n > (length - kHeadBytes) / kElementBytes)
        return 0;
    SfCurveSetElement* array = nullptr;
    if (n > 0) {
        std::vector<std::uint8_t> raw(static_cast<std::size_t>(n) * kElementBytes);
        if (!kq::readExact(file, static_cast<int>(raw.size()), raw.data()))
            return 0;
        platform::ByteCursor e(raw.data(), raw.size());
        array = new SfCurveSetElement[static_cast<std::size_t>(n)];
        for (int i = 0; i < n; ++i)
            array[i] = takeElement(e);
    }
    // Bytes behind the last element are skipped so that the file stands at the end of the chunk:
    // length 100 with 2 elements leaves 100 - 32 - 64 = 4.
    const int rest = length - kHeadBytes - (n > 0 ? n * kElementBytes : 0);
    if (rest > 0)
        file->skip(rest);
    // Members change only from here on, after every read has succeeded; a failed load leaves the
    // set as it was.
    z = readZ;
    top = readTop;
    bottom = readBottom;
    replace(array, n);
    return 1;
}

int SfCompCurveSet::clearAllSpecs()
{
    clearSectionSpecs();
    return clearCornerSpecs();
}

int SfCompCurveSet::clearSectionSpecs()
{
    for (int i = 0; i < count; ++i)
        clearSectionSpec(i);
    return 0;
}

int SfCompCurveSet::clearCornerSpecs()
{
    for (int i = 0; i < count; ++i)
        clearCornerSpec(i);
    return 0;
}

int SfCompCurveSet::clearSpecs(int index)
{
    clearSectionSpec(index);
    return clearCornerSpec(index);
}

// The angle keeps its old value; with spec 0 it no longer counts.
int SfCompCurveSet::clearSectionSpec(int index)
{
    if (SfCurveSetElement* e = at(index)) {
        e->sectionSpec = 0;
        e->sectionFigure = 0;
    }
    return 0;
}

int SfCompCurveSet::clearCornerSpec(int index)
{
    if (SfCurveSetElement* e = at(index)) {
        e->cornerSpec = 0;
        e->cornerFigure = 0;
    }
    return 0;
}

// Spec 1 selects the figure number and spec 2 the angle. Both section setters leave the other
// value standing, so the spec has to be read first to know which one applies.
int SfCompCurveSet::setSectionFigure(int index, int figure)
{
    if (SfCurveSetElement* e = at(index)) {
        e->sectionSpec = 1;
        e->sectionFigure = figure;
    }
    return 0;
}

int SfCompCurveSet::setSectionAngle(int index, double angle)
{
    if (SfCurveSetElement* e = at(index)) {
        e->sectionSpec = 2;
        e->sectionAngle = angle;
    }
    return 0;
}

// Unlike the section setters, the two corner setters reset the value they do not select: the
// radius to 0.0 here, the figure to 0 in setCornerRadius.
int SfCompCurveSet::setCornerFigure(int index, int figure)
{
    if (SfCurveSetElement* e = at(index)) {
        e->cornerSpec = 1;
        e->cornerRadius = 0.0;
        e->cornerFigure = figure;
    }
    return 0;
}

int SfCompCurveSet::setCornerRadius(int index, double radius)
{
    if (SfCurveSetElement* e = at(index)) {
        e->cornerSpec = 2;
        e->cornerRadius = radius;
        e->cornerFigure = 0;
    }
    return 0;
}

int SfCompCurveSet::setContourZ(double value)
{
    z = value;
    return 0;
}

int SfCompCurveSet::setRangeTop(double value)
{
    top = value;
    return 0;
}

int SfCompCurveSet::setRangeBottom(double value)
{
    bottom = value;
    return 0;
}

int SfCompCurveSet::reverseElements()
{
    if (count <= 0 || items == nullptr)
        return 0;
    // Built as a second array because replace deletes the old one. Elements move whole, so each
    // section specification stays with its corner specification: A B C becomes C B A.
    auto* array = new SfCurveSetElement[static_cast<std::size_t>(count)];
    std::reverse_copy(items, items + count, array);
    replace(array, count);
    return 1;
}

int SfCompCurveSet::rotateElements(int flag)
{
    if (count <= 0 || items == nullptr)
        return 0;
    auto* array = new SfCurveSetElement[static_cast<std::size_t>(count)];
    std::copy(items, items + count, array);
    // A nonzero flag brings the last element to the front, A B C D to D A B C; zero sends the
    // first to the end, giving B C D A. A single element stays as it is.
    if (flag != 0)
        std::rotate(array, array + count - 1, array + count);
    else
        std::rotate(array, array + 1, array + count);
    replace(array, count);
    return 1;
}

int SfCompCurveSet::hasSpecs()
{
    for (int i = 0; i < count; ++i)
        if (items[i].sectionSpec != 0 || items[i].cornerSpec != 0)
            return 1;
    return 0;
}

int SfCompCurveSet::figureExists(int /*figure*/)
{
    return 0;
}

// Asking can change the element: a figure specification whose figure does not exist is cleared
// first, and the caller then gets spec 0 and figure 0. An angle specification is returned
// unchecked.
int SfCompCurveSet::sectionSpec(int index, int& figure, double& angle)
{
    SfCurveSetElement* e = at(index);
    // Returns 0 without touching the output arguments, whereas an element with no specification
    // also gives 0 but does set them.
    if (e == nullptr)
        return 0;
    if (e->sectionSpec == 1 && figureExists(e->sectionFigure) == 0)
        clearSectionSpec(index);
    figure = e->sectionFigure;
    angle = e->sectionAngle;
    return e->sectionSpec;
}

int SfCompCurveSet::cornerSpec(int index, int& figure, double& radius)
{
    SfCurveSetElement* e = at(index);
    if (e == nullptr)
        return 0;
    // Clearing works in place, so `e` stays valid and the lines below read the cleared values.
    if (e->cornerSpec == 1 && figureExists(e->cornerFigure) == 0)
        clearCornerSpec(index);
    figure = e->cornerFigure;
    radius = e->cornerRadius;
    return e->cornerSpec;
}

void SfCompCurveSet::print()
{
    std::printf("＊＊＊＊ ＳｆＣｏｍｐｃｕｒｖｅＳｅｔのデータ ＊＊＊＊\n");
    std::printf("輪郭のＺ値　　　　　　=%lf\n", z);
    std::printf("形状の有効範囲　上面　=%lf\n", top);
    std::printf("形状の有効範囲　下面　=%lf\n", bottom);
    std::printf("要素数は　　　　　　　=%d\n", count);
    std::printf("＊＊＊＊＊＊＊＊＊＊＊＊＊＊＊＊＊＊＊＊＊＊＊＊＊＊＊＊\n");
    for (int i = 0; i < count; ++i) {
        const SfCurveSetElement& e = items[i];
        std::printf("断面図形の指定 =%d , コーナーＲの指定 = %d\n", e.sectionSpec, e.cornerSpec);
        std::printf("断面の角度 = %lf ,コーナーＲの値 = %lf\n", e.sectionAngle, e.cornerRadius);
        std::printf("断面図形の図形番号 =%d ,コーナーＲの図形番号 = %d\n", e.sectionFigure, e.cornerFigure);
        std::printf("－－－－－－－－－－－－－－－－－－－－－\n");
    }
}
