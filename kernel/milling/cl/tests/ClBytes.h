// Building YCL byte streams by hand for the CL tests, and a private folder to put them in.
#pragma once

#include "platform/PrivateTempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace cltest {

/// A little-endian YCL stream built word by word.
class Bytes {
public:
    Bytes& i(std::int32_t v) { return raw(&v, 4); }
    Bytes& f(float v) { return raw(&v, 4); }
    Bytes& d(double v) { return raw(&v, 8); }
    Bytes& text(std::string_view s) { return raw(s.data(), s.size()); }
    Bytes& zeros(std::size_t n)
    {
        data.resize(data.size() + n, 0);
        return *this;
    }
    // Each builder method ends up here or in zeros(), and returning the object lets calls chain.
    // The bytes are copied as the host holds them, so the stream is little-endian only on a
    // little-endian host.
    Bytes& raw(const void* p, std::size_t n)
    {
        const auto* b = static_cast<const std::uint8_t*>(p);
        data.insert(data.end(), b, b + n);
        return *this;
    }
    // Common records.
    Bytes& start(float x, float y, float z) { return i(100).f(x).f(y).f(z); }
    Bytes& move(int feed, float x, float y, float z) { return i(200).i(feed).f(x).f(y).f(z); }
    // The second word of a 630 record counts the payload bytes after it: 4 for a lone code, 8 for
    // a sub-code and value, 12 for a segment.
    Bytes& code(std::int32_t c) { return i(630).i(4).i(c); }
    Bytes& version(std::int32_t v) { return i(630).i(8).i(301).i(v); }
    Bytes& zmode(std::int32_t v) { return i(630).i(8).i(302).i(v); }
    Bytes& segment(int flag, float level) { return i(630).i(12).i(600).i(flag).f(level); }
    Bytes& feed(float f) { return i(310).i(0).f(f); }
    Bytes& comment(std::string_view s)
    {
        // Rounds up to whole words so the next record starts aligned: 5 characters give 8, hence
        // three zeros; 8 stay 8, and empty text stays 0.
        const auto padded = static_cast<std::int32_t>((s.size() + 3) / 4 * 4);
        return i(610).i(padded).text(s).zeros(static_cast<std::size_t>(padded) - s.size());
    }
    // Twelve words with no length word: three integers, then nine floats.
    Bytes& arc(int sense, int plane, const float end[3], const float centre[3], const float normal[3])
    {
        i(210).i(sense).i(plane);
        for (int k = 0; k < 3; ++k)
            f(end[k]);
        for (int k = 0; k < 3; ++k)
            f(centre[k]);
        for (int k = 0; k < 3; ++k)
            f(normal[k]);
        return *this;
    }
    Bytes& end() { return i(900); }

    std::vector<std::uint8_t> data;
};

/// The words of a byte stream (its length a multiple of 4).
inline std::vector<std::int32_t> words(const std::vector<std::uint8_t>& bytes)
{
    // The division drops a trailing partial word: 10 bytes give 2 words, and the copy below takes
    // just 8 bytes.
    std::vector<std::int32_t> out(bytes.size() / 4);
    std::memcpy(out.data(), bytes.data(), out.size() * 4);
    return out;
}

inline float asFloat(std::int32_t w)
{
    float f;
    // Copying the bits avoids the undefined behaviour of reading an integer through a float
    // pointer; 0x3F800000 becomes 1.0.
    std::memcpy(&f, &w, 4);
    return f;
}

class Folder {
public:
    // EXPECT is used because gtest's ASSERT macros return from the function, which a constructor
    // does not allow.
    Folder() : folder_("cltest") { EXPECT_TRUE(folder_.ok()) << folder_.error(); }
    std::string path(const std::string& name) const { return (folder_.path() / name).string(); }
    std::string write(const std::string& name, const std::vector<std::uint8_t>& bytes) const
    {
        std::string p = path(name);
        // Opening truncates an existing file, so a name can be reused; the stream closes on
        // return, before the caller uses the path.
        std::ofstream out(p, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return p;
    }
    std::vector<std::uint8_t> read(const std::string& name) const
    {
        std::ifstream in(path(name), std::ios::binary);
        // Stream-buffer iterators keep whitespace bytes; a file that cannot be opened yields an
        // empty vector.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

private:
    platform::PrivateTempFolder folder_;
};

} // namespace cltest
