// The light record's stored image, written and read field by field in little-endian order.
#include "kernel/values/SfLight.h"

#include <cstring>
#include <initializer_list>

namespace {

// Turns a light record into its fixed byte image and back, and sets the record up as an ambient or
// a directional light. The put and get helpers work by shifts on integers, so the image comes out
// the same on hosts of either byte order. writeImage and readImage must agree on the order of the
// thirteen doubles, since the image carries no field tags.
void putU32(std::uint8_t* at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t getU32(const std::uint8_t* at)
{
    std::uint32_t v = 0;
    // The cast comes before the shift because a bare byte is promoted to int, where a top byte of
    // 0x80 or more would run into the sign bit.
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(at[i]) << (8 * i);
    return v;
}

void putDouble(std::uint8_t* at, double d)
{
    std::uint64_t v = 0;
    // Copying the bits gives the integer to shift without a pointer cast that would break aliasing
    // rules.
    std::memcpy(&v, &d, sizeof v);
    for (int i = 0; i < 8; ++i)
        at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

double getDouble(const std::uint8_t* at)
{
    std::uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v |= static_cast<std::uint64_t>(at[i]) << (8 * i);
    double d = 0.0;
    std::memcpy(&d, &v, sizeof d);
    return d;
}

bool isUnitColour(double red, double green, double blue)
{
    // The test is written as a negated range so that a NaN, which fails both comparisons, is
    // refused as well.
    for (double c : {red, green, blue})
        if (!(c >= 0.0 && c <= 1.0))
            return false;
    return true;
}

} // namespace

int SfLight::setAmbient(double red, double green, double blue)
{
    if (!isUnitColour(red, green, blue))
        return 0;
    kind = 1;
    color[0] = red;
    color[1] = green;
    color[2] = blue;
    defined = 1;
    return 1;
}

int SfLight::setDirectional(const SpCoord3& along, double red, double green, double blue)
{
    if (!isUnitColour(red, green, blue))
        return 0;
    // Position and parameters keep their earlier values; only the kind, direction, colour and
    // defined flag are set.
    kind = 2;
    direction = along;
    color[0] = red;
    color[1] = green;
    color[2] = blue;
    defined = 1;
    return 1;
}

void SfLight::writeImage(std::uint8_t* out) const
{
    // Kind -1 goes out as four 0xFF bytes and the signed cast in readImage restores it.
    putU32(out, static_cast<std::uint32_t>(kind));
    out[4] = defined;
    out[5] = auxFlag;
    out[6] = reserved[0];
    out[7] = reserved[1];
    const double values[13] = {position.xcd(),  position.ycd(), position.zcd(), direction.xcd(), direction.ycd(),
                               direction.zcd(), color[0],       color[1],       color[2],        parameters[0],
                               parameters[1],   parameters[2],  parameters[3]};
    // Thirteen doubles from offset 8 end at 8 + 13 * 8 = 112, which is kImageSize.
    for (int i = 0; i < 13; ++i)
        putDouble(out + 8 + 8 * i, values[i]);
}

bool SfLight::readImage(const std::uint8_t* in, std::size_t size)
{
    // The size is checked before the first member is written, so a refused image changes nothing;
    // bytes past the image are ignored.
    if (in == nullptr || size < kImageSize)
        return false;
    kind = static_cast<std::int32_t>(getU32(in));
    defined = in[4];
    auxFlag = in[5];
    reserved[0] = in[6];
    reserved[1] = in[7];
    double v[13];
    for (int i = 0; i < 13; ++i)
        v[i] = getDouble(in + 8 + 8 * i);
    position.set(v[0], v[1], v[2]);
    direction.set(v[3], v[4], v[5]);
    for (int i = 0; i < 3; ++i)
        color[i] = v[6 + i];
    for (int i = 0; i < 4; ++i)
        parameters[i] = v[9 + i];
    return true;
}

void SfLight::duplicateFrom(const SfLight& other)
{
    kind = other.kind;
    defined = other.defined;
    auxFlag = other.auxFlag;
    position = other.position;
    direction = other.direction;
    for (int i = 0; i < 3; ++i)
        color[i] = other.color[i];
    for (int i = 0; i < 4; ++i)
        parameters[i] = other.parameters[i];
}
