// The machine's one-minute load average, which the benchmarks print beside their figures: on a
// shared machine other work takes cores away, and a figure means little without it.
#pragma once

#include <fstream>

namespace bench {

/// The one-minute load average from /proc/loadavg, or -1 where it cannot be read.
inline double loadAverage()
{
    std::ifstream in("/proc/loadavg");
    double load = -1;
    in >> load;
    return load;
}

} // namespace bench
