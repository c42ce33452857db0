// The global cancel flag.
#include "kernel/evalcore/PmInterrupt.h"

#include "kernel/evalcore/EvalCoreState.h"

// Reads, raises and clears one atomic flag held in the patch subdivision state; the C functions
// forward to the class, so both act on the same flag.
int PmInterrupt::IsStop()
{
    return patchSubdivisionState().cancel.load();
}
void PmInterrupt::Stop()
{
    patchSubdivisionState().cancel.store(1);
}
void PmInterrupt::Reset()
{
    patchSubdivisionState().cancel.store(0);
}

int pm_interrupt__get_flag()
{
    return PmInterrupt::IsStop();
}
void pm_interrupt__stop()
{
    PmInterrupt::Stop();
}
void pm_interrupt__reset()
{
    PmInterrupt::Reset();
}
