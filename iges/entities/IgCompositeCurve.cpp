// Composite curves.
#include "iges/entities/IgCompositeCurve.h"

#include "iges/base/SgList.h"
#include "iges/convert/SgBezierCurve.h"
#include "iges/entities/IgCurves.h"
#include "iges/entities/ParameterReader.h"
#include "iges/file/SgResult.h"

int IgCompositeCurve::last_error = 0;

IgCompositeCurve::IgCompositeCurve(Directory* entry) : IgEntity(entry) { }

IgEntity* IgCompositeCurve::craeteInstance(Directory* entry)
{
    return new IgCompositeCurve(entry);
}

int IgCompositeCurve::getParameters()
{
    ParameterReader in(getParameterRecordBuffer());
    if (!in.typeIs(102))
        return -2;
    const int claimed = in.integer();
    bool capped = false;
    n = in.checkedCount(claimed, 1, capped);
    in.integers(constituents, n);
    if (capped) {
        last_error = 2004;
        return 2004;
    }
    return 0;
}

IgEntity* IgCompositeCurve::getTranslateEntity(int i)
{
    last_error = 0;
    if (i < 0 || i >= n) {
        last_error = 2004;
        return nullptr;
    }
    IgEntity* entity = createInstanceFromDirectorySequence(constituents[i]);
    if (!entity)
        last_error = IgEntity::getLastErrorStatic();
    return entity;
}

SgList* IgCompositeCurve::getBoundaryCurves(double* u, double* w)
{
    last_error = 0;
    if (n == 0)
        return nullptr;
    IgReferenceGuard guard(directorySequenceNumber());
    if (!guard.entered()) {
        last_error = 2004;
        return nullptr;
    }
    auto* result = new SgList();
    const double* m = getMatrix();
    for (int i = 0; i < n; ++i) {
        IgEntity* member = createInstanceFromDirectorySequence(constituents[i]);
        if (!member) {
            last_error = IgEntity::getLastErrorStatic();
            result->unref();
            return nullptr;
        }
        member->ref();
        SgResult::startTranslate(member->directorySequenceNumber());
        SgList* curves = member->getBezierCurve(u, w);
        SgResult::completeTranslate();
        if (!curves) {
            if (last_error == 0)
                last_error = member->getLastError() ? member->getLastError() : 2004;
            member->unref();
            result->unref();
            return nullptr;
        }
        curves->ref();
        transformCurves(curves, m);
        if (curves->top())
            do
                result->append(curves->item());
            while (curves->next());
        curves->unref();
        member->unref();
    }
    return result;
}
