// The library's application object: owns the predictor machine from library load to unload.
#pragma once

#include "predict/CPredictMachine.h"

namespace predict {

class CDllApp {
public:
    CDllApp();
    /// Cancels and joins a worker that still runs, so the library never goes away under it.
    ~CDllApp();

    /// Start-up of the library. Nothing needs initialising on this platform (there is no
    /// socket layer to start), so it always succeeds.
    bool InitInstance();

    CPredictMachine& machine() { return machine_; }

    /// The one application object of the library.
    static CDllApp& Instance();

private:
    CPredictMachine machine_;
};

} // namespace predict
