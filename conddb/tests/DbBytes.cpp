// Test helpers: database bytes built item by item, files and scratch folders.
#include "DbBytes.h"

#include "platform/tests/TestData.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace conddb_test {

// Writes the low byte first whatever the byte order of the machine. The unsigned cast keeps the
// bit pattern of negative values: 10 becomes 0A 00 00 00 and -1 becomes FF FF FF FF.
DbBytes& DbBytes::i32(std::int32_t value)
{
    const auto u = static_cast<std::uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        m_bytes.push_back(static_cast<std::uint8_t>(u >> shift));
    return *this;
}

DbBytes& DbBytes::f64(double value)
{
    std::uint64_t u = 0;
    // Copying the bytes is the defined way to get at a double's bits. 1.0 is 3FF0000000000000, so
    // it is stored as six zero bytes, then F0 3F.
    std::memcpy(&u, &value, 8);
    for (int shift = 0; shift < 64; shift += 8)
        m_bytes.push_back(static_cast<std::uint8_t>(u >> shift));
    return *this;
}

DbBytes& DbBytes::guid(const platform::Guid& value)
{
    std::uint8_t bytes[platform::Guid::kByteCount];
    value.toBytes(bytes);
    m_bytes.insert(m_bytes.end(), bytes, bytes + sizeof bytes);
    return *this;
}

DbBytes& DbBytes::str(const std::string& value)
{
    // The length counts the closing zero: "abc" gives 4, the three letters and a zero byte, and an
    // empty string gives 1 and a zero byte.
    i32(static_cast<std::int32_t>(value.size() + 1));
    raw(value);
    m_bytes.push_back(0);
    return *this;
}

// Adds neither length nor terminator, which suits fixed marks such as "BDVT"; strings of a record
// go through str.
DbBytes& DbBytes::raw(const std::string& bytes)
{
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

// The argument must not be this object's own buffer, since the vector may reallocate while
// inserting.
DbBytes& DbBytes::append(const Bytes& bytes)
{
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
    return *this;
}

DbBytes& DbBytes::header(std::int32_t version, std::int32_t kind, const std::vector<std::int32_t>& items)
{
    // The item count is taken from the list, so an empty list still writes a count of 0 and the
    // header is then 16 bytes long.
    raw("BDVT").i32(version).i32(kind).i32(static_cast<std::int32_t>(items.size()));
    for (std::int32_t item : items)
        i32(item);
    return *this;
}

// The fields follow one another without names or tags, so their order here is the record's layout.
// Values that are not parameters are fixed.
DbBytes& DbBytes::tool(const platform::Guid& uuid, const std::string& name, std::int32_t userDef,
                       std::int32_t reference, std::int32_t type, double diameter)
{
    i32(10).guid(uuid).str(name);
    i32(1 /* level */).i32(userDef).i32(reference).i32(type).i32(0 /* material */);
    f64(diameter).f64(10.0 /* blade */).f64(0.0 /* tip radius */).f64(0.0 /* tip width */).f64(0.0 /* tip angle */);
    return separator();
}

DbBytes& DbBytes::material(const platform::Guid& uuid, const std::string& name, std::int32_t userDef,
                           std::int32_t builtinIndex)
{
    // The nil GUID is the last field before the separator.
    i32(20).guid(uuid).str(name).i32(1 /* level */).i32(userDef).i32(builtinIndex).guid(platform::Guid::nil());
    return separator();
}

// Data1 holds the whole of n and so keeps GUIDs distinct, even where the narrower fields wrap. For
// 100, Data2 is 301 and Data4 runs from 100 to 107.
platform::Guid testGuid(std::uint32_t n)
{
    platform::Guid guid;
    guid.Data1 = n;
    guid.Data2 = static_cast<std::uint16_t>(n * 3 + 1);
    guid.Data3 = 0x4000;
    for (int i = 0; i < 8; ++i)
        guid.Data4[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(n + static_cast<std::uint32_t>(i));
    return guid;
}

void writeFile(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A failed open also leaves the stream in a failed state, so this one check covers opening and
    // writing.
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

// A file that cannot be opened yields an empty result, the same as an empty file.
Bytes readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string readText(const std::filesystem::path& path)
{
    // Binary mode keeps line endings as they are in the file, so tests can compare them.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::filesystem::path testData(const std::string& name)
{
    return platform::test::testDataFile(name);
}

ScratchDir::ScratchDir()
{
    // A new GUID in the name keeps tests that run at the same time out of each other's folders.
    m_path = std::filesystem::temp_directory_path() / ("conddb-test-" + platform::Guid::create().toRpcString());
    std::filesystem::create_directories(m_path);
}

ScratchDir::~ScratchDir()
{
    // The overload with an error code does not throw on a failed removal, which matters in a
    // destructor; a folder that cannot be removed is left behind.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

} // namespace conddb_test
