#include "kernel/model/SfGenSurf.h"

#include "kernel/model/ChunkIo.h"
#include "kernel/model/ObjectRefs.h"
#include "kernel/model/PmParam.h"
#include "kernel/model/PrFile.h"

#include <cstdint>

PmObject* SfGenSurf::duplicate() const
{
    auto* copy = new SfGenSurf();
    copy->copyGenSurf(this);
    return copy;
}

int SfGenSurf::savePart(PrFile* file)
{
    std::uint8_t block[kBytes];
    toBytes(block);
    return file->writeChunk(kSfGenSurfId, kBytes, block);
}

int SfGenSurf::loadPart(PrFile* file)
{
    if (loadCheck(file, kSfGenSurfId, kBytes) == 0)
        return 0;
    std::uint8_t block[kBytes];
    if (kq::readExact(file, kBytes, block))
        fromBytes(block);
    return 1;
}

SfSurfRec::SfSurfRec() : text(new PmParamStr())
{
    text->ref();
}

SfSurfRec::~SfSurfRec()
{
    if (text)
        text->unref();
}

PmObject* SfSurfRec::duplicate() const
{
    auto* copy = new SfSurfRec();
    if (text)
        copy->setName(text->getString());
    return copy;
}

int SfSurfRec::setName(const char* name)
{
    if (!text) {
        text = new PmParamStr();
        text->ref();
    }
    text->setString(name);
    return 1;
}

void SfSurfRec::registerSave()
{
    PmObject::registerSave();
    if (text)
        text->registerSave();
}

int SfSurfRec::savePart(PrFile* file)
{
    platform::ByteWriter w;
    w.i32(kq::savedIdentity(text));
    return kq::writeChunk(file, kSfSurfRecId, w);
}

int SfSurfRec::loadPart(PrFile* file)
{
    if (loadCheck(file, kSfSurfRecId, 4) == 0)
        return 0;
    std::int32_t id = 0;
    if (!file->readInt(id))
        return 1;
    if (text)
        text->unref();
    text = dynamic_cast<PmParamStr*>(kq::resolveReference(id, PmParamStr::kTypeId));
    if (text)
        text->ref();
    return 1;
}
