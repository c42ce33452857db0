// The numeric layer's constant block and tolerance register: the only state of kernel/numeric
// that lives between calls. Single-threaded, as the whole kernel.
#include "kernel/numeric/NumericState.h"

#include "kernel/numeric/PmNumTolerance.h"

namespace {

PmNumConstants constants;
PmNumWork work;

// Levels 1 to 5 of the tolerance register; level 0 is the global epsilon of the constant block.
constexpr double kToleranceLevels[6] = {0.0, 0.01, 0.1, 1e-5, 1e-5, 1e-5};

// Fills the constant block during the library's static initialisation, before any exported
// function can run.
struct ConstantsLoader {
    ConstantsLoader() { pm_num__init_constants(); }
} loader;

} // namespace

int pm_num__init_constants()
{
    constants.pi = 3.141592653589793;
    constants.twoPi = constants.pi + constants.pi;
    constants.halfPi = 1.5707963267948966;
    constants.threeHalfPi = constants.pi + constants.halfPi;
    constants.epsilon = kPmPointTol;
    return 0;
}

const PmNumConstants& pm_num__constants()
{
    return constants;
}

double pm_tolerance__get(const int& level)
{
    if (level >= 1 && level <= 5)
        return kToleranceLevels[level];
    return constants.epsilon;
}

PmNumWork& pm_num__work()
{
    return work;
}
