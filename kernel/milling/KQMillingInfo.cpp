// The milling data root: its lists, counters and record.
#include "kernel/milling/KQMillingInfo.h"

#include "kernel/model/ChunkIo.h"
#include "kernel/model/ObjectRefs.h"
#include "kernel/model/PmList.h"
#include "kernel/model/PrFile.h"

KQMillingInfo::KQMillingInfo()
    : workPieces_(kq::held(new PmList)), projects_(kq::held(new PmList))
{
}

KQMillingInfo::~KQMillingInfo()
{
    kq::release(workPieces_);
    kq::release(projects_);
}

void KQMillingInfo::registerSave()
{
    PmObject::registerSave();
    if (projects_)
        projects_->registerSave();
    if (workPieces_)
        workPieces_->registerSave();
}

int KQMillingInfo::savePart(PrFile* file)
{
    platform::ByteWriter w;
    for (double m : margins_)
        w.f64(m);
    w.i32(kq::savedIdentity(projects_));
    w.i32(kq::savedIdentity(workPieces_));
    w.i32(currentWorkPiece_);
    w.i32(currentProject_);
    w.i32(nextProject_);
    w.i32(nextWorkPiece_);
    w.i32(nextProfile_);
    return kq::writeChunk(file, kTypeId, w);
}

int KQMillingInfo::loadPart(PrFile* file)
{
    if (loadCheck(file, kTypeId, kChunkLength) != 1)
        return 0;
    double margins[6];
    std::int32_t ints[7] = {};
    if (!kq::readDoubles(file, margins, 6))
        return 0;
    for (std::int32_t& v : ints)
        if (!file->readInt(v))
            return 0;
    auto* projects = dynamic_cast<PmList*>(kq::resolveReference(ints[0], PmList::kTypeId));
    auto* workPieces = dynamic_cast<PmList*>(kq::resolveReference(ints[1], PmList::kTypeId));
    for (int i = 0; i < 6; ++i)
        margins_[i] = margins[i];
    kq::release(projects_);
    kq::release(workPieces_);
    projects_ = kq::held(projects ? projects : new PmList);
    workPieces_ = kq::held(workPieces ? workPieces : new PmList);
    currentWorkPiece_ = ints[2];
    currentProject_ = ints[3];
    nextProject_ = ints[4];
    nextWorkPiece_ = ints[5];
    nextProfile_ = ints[6];
    return 1;
}

PmObject* KQMillingInfo::duplicate() const
{
    auto* copy = new KQMillingInfo;
    for (int i = 0; i < 6; ++i)
        copy->margins_[i] = margins_[i];
    kq::release(copy->workPieces_);
    kq::release(copy->projects_);
    copy->workPieces_ = kq::held(workPieces_ ? static_cast<PmList*>(workPieces_->duplicate()) : new PmList);
    copy->projects_ = kq::held(projects_ ? static_cast<PmList*>(projects_->duplicate()) : new PmList);
    copy->currentWorkPiece_ = currentWorkPiece_;
    copy->currentProject_ = currentProject_;
    copy->nextProject_ = nextProject_;
    copy->nextWorkPiece_ = nextWorkPiece_;
    copy->nextProfile_ = nextProfile_;
    return copy;
}

void KQMillingInfo::GetMarginOfNewWorkPiece(double* a, double* b, double* c) const
{
    double* out[3] = {a, b, c};
    for (int k = 0; k < 3; ++k)
        if (out[k]) {
            out[k][0] = margins_[2 * k];
            out[k][1] = margins_[2 * k + 1];
        }
}

void KQMillingInfo::SetMarginOfNewWorkPiece(const double* a, const double* b, const double* c)
{
    const double* in[3] = {a, b, c};
    for (int k = 0; k < 3; ++k)
        if (in[k]) {
            margins_[2 * k] = in[k][0];
            margins_[2 * k + 1] = in[k][1];
        }
}
