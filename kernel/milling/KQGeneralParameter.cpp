// General parameter records and their chunk.
#include "kernel/milling/KQGeneralParameter.h"

#include "kernel/model/ChunkIo.h"
#include "kernel/model/PrFile.h"

#include <algorithm>

// Keeps numbered integer and real slots and turns them into one chunk and back. Each setter raises
// a high-water mark for its array; savePart writes the marks with the slots and loadPart restores
// them. Slot calls answer 0 for success and -1 for a bad slot, while savePart and loadPart answer
// nonzero for success and 0 for failure.
KQGeneralParameter::KQGeneralParameter(int id, int integers, int reals) :
    id_(id), integers_(std::max(1, integers)), reals_(std::max(1, reals))
{
}

PmObject* KQGeneralParameter::duplicate() const
{
    auto* copy = new KQGeneralParameter;
    copy->id_ = id_;
    copy->subId_ = subId_;
    copy->maxInteger_ = maxInteger_;
    copy->maxReal_ = maxReal_;
    copy->integers_ = integers_;
    copy->reals_ = reals_;
    return copy;
}

int KQGeneralParameter::setSubID(int subId)
{
    const int old = subId_;
    subId_ = subId;
    return old;
}

int KQGeneralParameter::getInteger(int slot, int& value) const
{
    // The array's size is the bound, not the high-water mark, so a slot that was never set can
    // still be read.
    if (slot < 0 || slot >= integers_.arraySize())
        return -1;
    value = integers_[slot];
    return 0;
}

int KQGeneralParameter::getReal(int slot, double& value) const
{
    if (slot < 0 || slot >= reals_.arraySize())
        return -1;
    value = reals_[slot];
    return 0;
}

int KQGeneralParameter::setInteger(int slot, int value)
{
    if (slot < 0 || slot >= integers_.arraySize())
        return -1;
    integers_[slot] = value;
    // The mark only rises: setting slot 3 and then slot 1 leaves it at 3.
    maxInteger_ = std::max(maxInteger_, slot);
    return 0;
}

int KQGeneralParameter::setReal(int slot, double value)
{
    if (slot < 0 || slot >= reals_.arraySize())
        return -1;
    reals_[slot] = value;
    maxReal_ = std::max(maxReal_, slot);
    return 0;
}

int KQGeneralParameter::changeIntegerSize(int size)
{
    integers_.resize(size);
    return 0;
}

int KQGeneralParameter::changeRealSize(int size)
{
    reals_.resize(size);
    return 0;
}

int KQGeneralParameter::savePart(PrFile* file)
{
    const int ni = integers_.arraySize(), nr = reals_.arraySize();
    platform::ByteWriter w;
    w.i32(id_);
    w.i32(subId_);
    w.i32(maxInteger_);
    w.i32(maxReal_);
    // Each array is preceded by its length in bytes, not its slot count: three integers are
    // announced as 12.
    w.i32(4 * ni);
    for (int i = 0; i < ni; ++i)
        w.i32(integers_[i]);
    w.i32(8 * nr);
    for (int i = 0; i < nr; ++i)
        w.f64(reals_[i]);
    // The stored length is 40 + the arrays' bytes, sixteen more than the fields written.
    return file->writeInt(kTypeId) && file->writeInt(40 + 4 * ni + 8 * nr) &&
           file->write(static_cast<int>(w.size()), w.data().data()) != 0;
}

int KQGeneralParameter::loadPart(PrFile* file)
{
    // For two integers and one real the length is 40 + 8 + 8 = 56, and the skip further down comes
    // to 56 - 16 - (24 + 8 + 8) = 0.
    const int length = loadCheck(file, kTypeId);
    if (length < 0)
        return 0;
    std::int32_t head[4];
    for (std::int32_t& v : head)
        if (!file->readInt(v))
            return 0;
    std::int32_t intBytes = 0;
    // Checked before the array is sized from it, so a damaged length can't ask for more than the
    // file still holds; 10 is refused as no whole number of integers.
    if (!file->readInt(intBytes) || intBytes < 0 || intBytes % 4 != 0 || intBytes > file->left())
        return 0;
    SpArrayI integers(intBytes / 4);
    for (int i = 0; i < intBytes / 4; ++i)
        if (!file->readInt(integers[i]))
            return 0;
    std::int32_t realBytes = 0;
    if (!file->readInt(realBytes) || realBytes < 0 || realBytes % 8 != 0 || realBytes > file->left())
        return 0;
    SpArrayD reals(realBytes / 8);
    // The guard keeps reals[0] from being addressed in an empty array.
    if (realBytes > 0 && !kq::readDoubles(file, &reals[0], realBytes / 8))
        return 0;
    // Skip anything a longer record carries beyond the fields read (the length counts 16 extra).
    file->skip(length - 16 - (24 + intBytes + realBytes));
    // Members change only from here on, so a failed load leaves the record's old contents in
    // place.
    id_ = head[0];
    subId_ = head[1];
    maxInteger_ = head[2];
    maxReal_ = head[3];
    integers_ = integers;
    reals_ = reals;
    return 1;
}
