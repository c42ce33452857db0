// Globally unique identifiers in the Windows GUID layout, with the Windows text forms, nil value
// and ordering, so that identifiers stored in files and hives read and sort as they always have.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

/// A GUID as Windows lays it out. The field names are the Windows ones, because files and
/// ported code name them. On disk a GUID is 16 bytes: Data1, Data2 and Data3 little-endian, then
/// the 8 bytes of Data4 as they are.
struct Guid {
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    std::array<std::uint8_t, 8> Data4{};

    static constexpr std::size_t kByteCount = 16;

    /// A new random (version 4) GUID from libuuid. Its text form shows the version digit where
    /// a Windows-made GUID shows it ("xxxxxxxx-xxxx-4xxx-...").
    [[nodiscard]] static Guid create();

    /// The nil GUID {00000000-0000-0000-0000-000000000000}.
    [[nodiscard]] static constexpr Guid nil() { return Guid{}; }

    /// True for the nil GUID.
    [[nodiscard]] bool isNil() const;

    /// Writes the 16-byte on-disk form (little-endian fields) to `out`.
    void toBytes(std::uint8_t out[kByteCount]) const;

    /// Reads the 16-byte on-disk form.
    [[nodiscard]] static Guid fromBytes(const std::uint8_t in[kByteCount]);

    /// The registry text form: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case hex digits.
    [[nodiscard]] std::string toString() const;

    /// The RPC text form: "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx", lower-case, no braces.
    [[nodiscard]] std::string toRpcString() const;

    /// Parses the registry form with braces (hex digits in either case, nothing before or
    /// after). Returns false and leaves `out` unchanged when `text` is not one.
    [[nodiscard]] static bool fromString(std::string_view text, Guid& out);

    /// Parses the RPC form without braces (hex digits in either case). Returns false and leaves
    /// `out` unchanged when `text` is not one.
    [[nodiscard]] static bool fromRpcString(std::string_view text, Guid& out);

    /// The Windows order: Data1, then Data2, then Data3, then the bytes of Data4 in turn, each
    /// compared as unsigned. Returns -1, 0 or 1.
    [[nodiscard]] static int compare(const Guid& a, const Guid& b);

    friend bool operator==(const Guid& a, const Guid& b) = default;
    friend bool operator<(const Guid& a, const Guid& b) { return compare(a, b) < 0; }
};

} // namespace platform

template <> struct std::hash<platform::Guid> {
    std::size_t operator()(const platform::Guid& guid) const noexcept;
};
