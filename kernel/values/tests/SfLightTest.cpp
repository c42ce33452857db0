// The light record's stored image.
#include "kernel/values/SfLight.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(SfLight, FreshImageAndRoundTrip)
{
    const SfLight light;
    std::uint8_t image[SfLight::kImageSize];
    light.writeImage(image);
    for (std::size_t i = 0; i < SfLight::kImageSize; ++i) {
        std::uint8_t expected = 0;
        // The first four bytes are 0xFF, which as a two's complement integer is -1, the kind of a
        // fresh record; further down, the bytes 2, 0, 0, 0 read back as kind 2.
        if (i < 4)
            expected = 0xFF;
        // Bytes 48 to 55 spell the double 1.0, 0x3FF0000000000000, low byte first; it comes back
        // as the direction's z.
        if (i == 54)
            expected = 0xF0;
        if (i == 55)
            expected = 0x3F;
        EXPECT_EQ(image[i], expected) << "byte " << i;
    }

    // A stored record keeps its auxiliary flag and reserved bytes; a duplicate zeroes reserved.
    image[0] = 2;
    image[1] = image[2] = image[3] = 0;
    image[4] = 1;
    image[5] = 7;
    image[6] = 0xAB;
    image[7] = 0xCD;
    SfLight read;
    ASSERT_TRUE(read.readImage(image, sizeof image));
    EXPECT_EQ(read.kind, 2);
    EXPECT_EQ(read.auxFlag, 7);
    EXPECT_EQ(read.reserved[1], 0xCD);
    EXPECT_EQ(read.direction.zcd(), 1.0);
    std::uint8_t again[SfLight::kImageSize];
    read.writeImage(again);
    for (std::size_t i = 0; i < SfLight::kImageSize; ++i)
        EXPECT_EQ(again[i], image[i]) << i;
    SfLight copy;
    copy.duplicateFrom(read);
    EXPECT_EQ(copy.auxFlag, 7);
    EXPECT_EQ(copy.reserved[0], 0);
    EXPECT_EQ(copy.kind, 2);
    // An image one byte short is refused.
    EXPECT_FALSE(copy.readImage(image, SfLight::kImageSize - 1));
}

} // namespace
