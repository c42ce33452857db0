// Chunks of the named parameter records.
#include "kernel/model/PmParam.h"

#include "kernel/model/PrFile.h"

#include "platform/ByteWriter.h"

#include <algorithm>
#include <string>

// Stores parameter records as chains of chunks. A derived record first lets the base write number
// and value under id 31, then adds one chunk under its own id with its integer, text or array.
// Loading runs through the chunks in that same order, so a change to the order or size on one side
// needs the same change on the other. The array record alone has to check a variable length before
// it resizes its storage.
PmParam::PmParam(const PmParam* other) :
    PmObject(other), number_(other ? other->number_ : 0), value_(other ? other->value_ : 0)
{
}

int PmParam::savePart(PrFile* file)
{
    platform::ByteWriter w;
    w.i32(number_);
    w.i32(value_);
    return file->writeChunk(kTypeId, 8, w.data().data());
}

int PmParam::loadPart(PrFile* file)
{
    // At the end of the file the reads below deliver nothing and the values stay.
    if (loadCheck(file, kTypeId, 8) == 0)
        return 0;
    // Both words go into locals first, so a record cut off after the number changes neither
    // member.
    std::int32_t number = number_, value = value_;
    if (file->readInt(number) && file->readInt(value)) {
        number_ = number;
        value_ = value;
    }
    return 1;
}

int PmParamInt::savePart(PrFile* file)
{
    platform::ByteWriter w;
    w.i32(integer_);
    w.i32(reserved_);
    const int base = PmParam::savePart(file);
    // The base chunk must have succeeded before this one is written; a failure of either gives 0.
    return base && file->writeChunk(kTypeId, 8, w.data().data()) ? 1 : 0;
}

int PmParamInt::loadPart(PrFile* file)
{
    PmParam::loadPart(file);
    if (loadCheck(file, kTypeId, 8) == 0)
        return 0;
    std::int32_t integer = integer_, reserved = reserved_;
    if (file->readInt(integer) && file->readInt(reserved)) {
        integer_ = integer;
        reserved_ = reserved;
    }
    return 1;
}

PmObject* PmParamInt::duplicate() const
{
    auto* copy = new PmParamInt(integer_, number());
    copy->setValue(value());
    return copy;
}

PmParamStr::PmParamStr(const PmParamStr* other) : PmParam(other), text_(other ? other->text_ : SpString()) { }

int PmParamStr::savePart(PrFile* file)
{
    const int base = PmParam::savePart(file);
    return base && saveTextChunk(file, kTypeId, text_) ? 1 : 0;
}

int PmParamStr::loadPart(PrFile* file)
{
    PmParam::loadPart(file);
    return loadTextChunk(file, kTypeId, text_);
}

PmObject* PmParamStr::duplicate() const
{
    return new PmParamStr(this);
}

PmParamArrayI::PmParamArrayI(int count, int fill, int number) : PmParam(number)
{
    // A negative count gives an empty array instead of a negative size.
    array_.resize(std::max(count, 0));
    for (int i = 0; i < array_.arraySize(); ++i)
        array_[i] = fill;
}

int PmParamArrayI::savePart(PrFile* file)
{
    const int base = PmParam::savePart(file);
    platform::ByteWriter w;
    for (int i = 0; i < array_.arraySize(); ++i)
        w.i32(array_[i]);
    return base && file->writeChunk(kTypeId, static_cast<int>(w.size()), w.data().data()) ? 1 : 0;
}

int PmParamArrayI::loadPart(PrFile* file)
{
    PmParam::loadPart(file);
    const int length = loadCheck(file, kTypeId);
    // Checked before the resize, so a bad length neither allocates nor disturbs the present array.
    // Length 12 gives three ints, 10 is refused, and 0 gives an empty array.
    if (length < 0 || length % 4 != 0 || length > file->left())
        return 0;
    array_.resize(length / 4);
    for (int i = 0; i < length / 4; ++i) {
        std::int32_t v = 0;
        file->readInt(v);
        array_[i] = v;
    }
    return 1;
}

PmObject* PmParamArrayI::duplicate() const
{
    auto* copy = new PmParamArrayI(0, 0, number());
    // The constructor takes the number but no value, so the value is set separately.
    copy->setValue(value());
    copy->array_ = array_;
    return copy;
}
