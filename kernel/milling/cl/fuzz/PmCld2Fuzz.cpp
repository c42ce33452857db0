// Feeds arbitrary bytes as a YCL file to the record reader, the paged loader and the parsed
// file, then walks, draws, picks, edits and traces what was loaded: no access outside the page,
// the record buffers or the spliced blocks, and no endless walk.
#include "kernel/milling/cl/PmClBuff.h"
#include "kernel/milling/cl/PmClTrace.h"
#include "kernel/milling/cl/PmCoord3.h"
#include "kernel/milling/cl/PmPath.h"
#include "kernel/milling/cl/PmSegment.h"
#include "kernel/model/PmArrowContour3d.h"
#include "kernel/model/PmList.h"
#include "kernel/model/TwCanvas.h"
#include "platform/PrivateTempFolder.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

void keep(TwCanvas*, const char*) { }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static platform::PrivateTempFolder folder("pmcld2fuzz");
    static const std::string path = (folder.path() / "input.ycl").string();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);

    {
        PmClBuff buff(path.c_str());
        if (buff.openCld(1) != 0) {
            buff.setRureziion(1);
            std::int32_t* rec = nullptr;
            for (int i = 0; i < 100000 && buff.readBuff(&rec) > 0; ++i) { }
        }
    }

    auto* trace = new PmClTrace(path.c_str());
    trace->ref();
    if (trace->openCld(1, 0) != 0 && trace->calcBoundary() != 0) {
        TwCanvas canvas;
        PmAttr attr;
        trace->drawData2(&canvas, attr, 1);
        auto* results = new PmList;
        results->ref();
        trace->pickData2(&canvas, 0, 0, attr, results);
        if (results->top() != 0) {
            PmCoord3 a(SpCoord3(1, 2, 3)), b(SpCoord3(4, 5, 6));
            PmCoord3* points[2] = {&a, &b};
            trace->moveData(static_cast<PmPath*>(results->item()), 2, points);
        }
        results->unref();
        PmList* segs = trace->getSegList();
        if (segs->top() != 0)
            trace->removeSeg(static_cast<PmSegment*>(segs->item()));
        trace->calcBoundary(attr);
        trace->recalcBoundary(attr);
        trace->traceStart(&canvas, attr, keep);
        PmObject* copy = trace->duplicate();
        copy->ref();
        copy->unref();
    }
    trace->unref();
    return 0;
}
