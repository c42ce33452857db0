/*
 * Moves a conversion's triangles into a TAVTriModel, writes that as the output file and decides
 * whether the conversion runs again. `convertWithRetry` drives the loop: reset, attempt, then
 * `copyAndWrite`, whose result ends the loop or, for TooSmall, starts another pass at a scaled
 * tolerance. `convertStoreWithRetry` binds these steps to the shared triangle store.
 */
#include "cadio/TriangleOutput.h"

#include "cadio/CTriangleStore.h"
#include "core/model/TAVTriModel.h"
#include "kernel/evalcore/PmInterrupt.h"

#include <cstdio>

namespace {

TPMVec3D toVec(const kqtri::KqVector3D& p)
{
    return TPMVec3D(p.x, p.y, p.z);
}

} // namespace

CopyResult copyAndWrite(kqtri::KqTriMdl& source, const std::string& output, bool retry, double sizeLimit)
{
    TAVTriModel model;
    TAVTriSurface surface;
    // The count is read again on each pass, so `ClearSurface` must leave the emptied surface in
    // its slot; were it removed, the next one would be skipped.
    for (int i = 0; i < source.GetSurfaceNumber(); ++i) {
        surface.Clear();
        const kqtri::KqTriSurface& from = source.GetTriSurface(i);
        surface.Reserve(from.GetTriNumber());
        for (int j = 0; j < from.GetTriNumber(); ++j) {
            const kqtri::KqTriangle& t = from.GetTriangle(j);
            surface.AddTriangle(toVec(t.p[0]), toVec(t.p[1]), toVec(t.p[2]));
        }
        if (surface.GetTriNumber() > 0)
            model.AddTriSurface(surface);
        // The source goes surface by surface, so that it and the copy are never both whole.
        source.ClearSurface(i);
    }
    if (model.IsEmpty())
        return CopyResult::Empty;
    model.Setting();
    // The limit itself passes: at 5.0 an extent of 4.9 is too small, one of 5.0 is written. The
    // source is already emptied here, so a retry has to convert anew.
    if (retry && model.GetBox3D().GetMaxRange(/*xyOnly=*/false) < sizeLimit)
        return CopyResult::TooSmall;
    // A cancelled run writes nothing.
    if (PmInterrupt::IsStop())
        return CopyResult::Failed;
    const bool written = model.WriteModel(output.c_str());
    std::printf("WriteTxtSTLModel??\n");
    // A cancel that came first keeps the old file: the run says it was cancelled.
    if (!written && !PmInterrupt::IsStop())
        std::fprintf(stderr, "TAVCADIO: cannot write the model file %s\n", output.c_str());
    return written ? CopyResult::Done : CopyResult::Failed;
}

bool convertWithRetry(const TriangleConversion& conversion, const std::string& output, double toleranceMm, bool retry,
                      double sizeLimit, double factor)
{
    for (;;) {
        conversion.reset(toleranceMm);
        if (!conversion.attempt())
            return false;
        switch (copyAndWrite(conversion.model(), output, retry, sizeLimit)) {
        case CopyResult::Done:
            conversion.reset(toleranceMm);
            return true;
        case CopyResult::Failed:
            return false;
        case CopyResult::Empty:
            if (!PmInterrupt::IsStop())
                std::fprintf(stderr, "TAVCADIO: %s holds no surface that gives triangles; no model was written\n",
                             conversion.input.empty() ? "the file" : conversion.input.c_str());
            conversion.reset(toleranceMm);
            return false;
        case CopyResult::TooSmall:
            // With `retry` off the next copy cannot return TooSmall, so there are at most two
            // attempts: 0.01, then 0.005 at a factor of 0.5.
            toleranceMm *= factor;
            retry = false;
            break;
        }
    }
}

bool convertStoreWithRetry(const std::function<bool()>& attempt, const std::string& output, double toleranceMm,
                           bool retry, const std::string& input)
{
    CTriangleStore& store = CTriangleStore::instance();
    const TriangleConversion conversion{
        [&store](double t) {
            // Destroys the model object, so the model is fetched by callback after each attempt; a
            // reference kept across resets would dangle.
            store.clear();
            store.setTolerance(t);
        },
        attempt,
        [&store]() -> kqtri::KqTriMdl& { return store.model(); },
        input,
    };
    return convertWithRetry(conversion, output, toleranceMm, retry);
}
