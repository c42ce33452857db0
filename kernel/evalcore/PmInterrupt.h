// The kernel's global cancel flag: long computations poll it and stop when it is raised.
// Another thread (a user interface) may raise it at any time; it is an atomic int.
#pragma once

#include "kernel/KqExport.h"

class KQ_EXPORT PmInterrupt {
public:
    /// 1 when a stop was asked for, else 0.
    static int IsStop();
    static void Stop();
    static void Reset();
};

/// C forms of the same.
int pm_interrupt__get_flag();
void pm_interrupt__stop();
void pm_interrupt__reset();
