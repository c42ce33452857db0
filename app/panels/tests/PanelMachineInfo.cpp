// A machine-information library for the panel tests: a rotary unit reports a circular stock
// limit of the size in CARVONA_TEST_ROTARY_SIZE (mm); without the variable it reports none.
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" {

std::int32_t GetYZSizeRotationUnit(std::int32_t id, bool* circular, double* zLimit, double* yLimit, double* further,
                                   double* size)
{
    const char* text = std::getenv("CARVONA_TEST_ROTARY_SIZE");
    if (id == 0 || text == nullptr)
        return -1;
    const double value = std::stod(text);
    *circular = true;
    *zLimit = value;
    *yLimit = value;
    *further = 0.0;
    *size = value;
    return 0;
}

} // extern "C"
