// One light source of the shape model's render settings, with its 112-byte stored image:
// kind (int32) at 0, the defined and auxiliary flags at 4 and 5, two reserved bytes, then
// position, direction, colour and four further settings as little-endian doubles from 8.
#pragma once

#include "kernel/values/SpCoord3.h"

#include <cstddef>
#include <cstdint>

struct SfLight {
    /// Bytes of the stored image.
    static constexpr std::size_t kImageSize = 112;

    /// No light: kind -1, flags and reserved bytes 0, direction (0, 0, 1), the rest 0.
    SfLight() { direction.set(0.0, 0.0, 1.0); }

    /// Writes the image (kImageSize bytes).
    void writeImage(std::uint8_t* out) const;
    /// Reads an image, keeping its auxiliary flag and reserved bytes: false (record unchanged)
    /// when fewer than kImageSize bytes are given.
    bool readImage(const std::uint8_t* in, std::size_t size);
    /// Ambient light of that colour: 0 (nothing changed) when a component lies outside [0, 1],
    /// else kind 1, defined 1 and 1.
    int setAmbient(double red, double green, double blue);
    /// Directional light along `along`, with the same colour check; kind 2.
    int setDirectional(const SpCoord3& along, double red, double green, double blue);
    /// Takes every member of other except the reserved bytes, which stay as they are.
    void duplicateFrom(const SfLight& other);

    std::int32_t kind = -1; ///< -1 none, 1 ambient (colour only), 2 directional
    std::uint8_t defined = 0;
    std::uint8_t auxFlag = 0;
    std::uint8_t reserved[2] = {0, 0};
    SpCoord3 position;
    SpCoord3 direction;
    double color[3] = {0.0, 0.0, 0.0};
    double parameters[4] = {0.0, 0.0, 0.0, 0.0};
};
