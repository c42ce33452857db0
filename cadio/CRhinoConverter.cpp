#include "cadio/CRhinoConverter.h"

#include "cadio/tri/KqRhinoConvMgr.h"
#include "cadio/tri/PMAGlib.h"
#include "kernel/milling/KQWorkbay.h"

#include <cstdio>
#include <memory>
#include <utility>

CRhinoConverter::CRhinoConverter(std::string input, std::string output, double toleranceMm) :
    input_(std::move(input)), output_(std::move(output)), toleranceMm_(toleranceMm)
{
}

bool CRhinoConverter::convertOnce()
{
    std::unique_ptr<KQWorkbay> made;
    if (document_ == nullptr) {
        made = std::make_unique<KQWorkbay>();
        made->NewDocument();
    }
    KQWorkbay* document = document_ != nullptr ? document_ : made.get();
    auto* glib = new kqtri::PMAGlib(document);
    glib->Ref();
    // The reference goes on every way out, exceptions included.
    const std::unique_ptr<kqtri::PMAGlib, void (*)(kqtri::PMAGlib*)> held(glib, [](kqtri::PMAGlib* g) { g->Unref(); });
    if (glib->InputRhinoFile(input_) != 0)
        return false;
    if (glib->Doit() != 0)
        return false;
    std::printf("変換正常!!!\n");
    return true;
}

bool CRhinoConverter::run(bool retry)
{
    retry_ = retry;
    kqtri::KqRhinoConvMgr& manager = kqtri::KqRhinoConvMgr::Instance();
    const TriangleConversion conversion{
        [&manager](double t) {
            manager.Clear();
            manager.m_tolerance = t;
        },
        [this] { return convertOnce(); },
        [&manager]() -> kqtri::KqTriMdl& { return manager.GetTriMdl(); },
        input_,
    };
    return convertWithRetry(conversion, output_, toleranceMm_, retry_, sizeLimit_, retryFactor_);
}
