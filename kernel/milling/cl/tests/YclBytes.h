// Builds YCL cutter-location files word by word for the reader tests: each call appends one
// record as the calculation program writes it.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

// The record calls are put together from word, real and text, which append just a piece, so a test
// can also build records that have no call of their own. The appending calls return the builder
// and can be chained; bytes stand in the order of the calls.
class YclBytes {
public:
    YclBytes& word(std::int32_t value)
    {
        // Copies the value as it lies in memory, so the file has the byte order of the machine
        // running the test.
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
        data.insert(data.end(), bytes, bytes + 4);
        return *this;
    }
    YclBytes& real(float value)
    {
        std::int32_t bits = 0;
        // Keeps the bit pattern and does not convert the number: 1.0f is stored as 0x3F800000, not
        // as 1.
        std::memcpy(&bits, &value, 4);
        return word(bits);
    }
    YclBytes& text(std::string_view chars, std::size_t paddedBytes)
    {
        std::string padded(chars);
        // Fills up with zeros, but also cuts the text if paddedBytes is smaller than its length.
        padded.resize(paddedBytes, '\0');
        data.insert(data.end(), padded.begin(), padded.end());
        return *this;
    }

    YclBytes& point(float x, float y, float z) { return word(100).real(x).real(y).real(z); }
    /// Mode 1 cutting feed, 0 rapid.
    YclBytes& line(int mode, float x, float y, float z)
    {
        return word(200).word(mode).real(x).real(y).real(z);
    }
    /// Direction 1 counter-clockwise about the normal, 0 clockwise.
    YclBytes& arc(int direction, const float (&end)[3], const float (&centre)[3],
                  const float (&normal)[3])
    {
        // The record is 12 words long: these three, then end, centre and normal with three reals
        // each.
        word(210).word(direction).word(0);
        for (float v : end)
            real(v);
        for (float v : centre)
            real(v);
        for (float v : normal)
            real(v);
        return *this;
    }
    YclBytes& comment(std::string_view chars)
    {
        // Rounds up to whole words: 5 characters give 8, 4 stay 4 and 0 stays 0. The padded length
        // is the one stored.
        const std::size_t padded = (chars.size() + 3) / 4 * 4;
        return word(610).word(static_cast<std::int32_t>(padded)).text(chars, padded);
    }
    /// A CL code: the following moves belong to its class.
    YclBytes& code(int clCode) { return word(630).word(4).word(clCode); }
    // The length counts the bytes behind the length word: three words, 12 bytes.
    YclBytes& segment(int type, float height) { return word(630).word(12).word(600).word(type).real(height); }
    YclBytes& version(int value) { return word(630).word(8).word(301).word(value); }
    YclBytes& cutterFlag(int value) { return word(630).word(8).word(302).word(value); }
    YclBytes& end() { return word(900); }
    YclBytes& error(int process, int status, std::string_view message)
    {
        // The message is not padded, so with 5 characters the record is 21 bytes and the next one
        // starts off a word boundary.
        return word(999).word(process).word(status).word(static_cast<std::int32_t>(message.size()))
            .text(message, message.size());
    }

    /// Writes the bytes to `folder`/`name`; the path.
    std::string writeTo(const std::filesystem::path& folder, const std::string& name) const
    {
        const std::filesystem::path path = folder / name;
        // Binary mode keeps bytes of value 10 from being changed on platforms that translate line
        // ends. The stream closes on return, so the caller can open the file at once.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        return path.string();
    }

    std::vector<std::uint8_t> data;
};
