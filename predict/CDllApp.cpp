// The library's application object.
#include "predict/CDllApp.h"

#include "predict/SimClock.h"

namespace predict {

namespace {
CDllApp theApp;
}

CDllApp::CDllApp()
{
    InitInstance();
}

CDllApp::~CDllApp()
{
    CancelFlag.store(true);
    machine_.Join();
}

bool CDllApp::InitInstance()
{
    return true;
}

CDllApp& CDllApp::Instance()
{
    return theApp;
}

} // namespace predict
