// The caller's pause and resume requests arrive as signals: SIGUSR1 pauses, SIGUSR2 resumes.
#pragma once

namespace tavdiravu {

class OptimiserRun;

// Routes SIGUSR1 and SIGUSR2 to the run's control state until uninstalled. One run at a time.
void installControlSignals(OptimiserRun& run);
void uninstallControlSignals();

} // namespace tavdiravu
