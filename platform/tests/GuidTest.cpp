// GUID byte and text forms, the nil value and the Windows ordering.
#include "platform/Guid.h"

#include <gtest/gtest.h>

#include <set>
#include <unordered_set>

namespace platform {
namespace {

const Guid kSample{0x12345678, 0x9ABC, 0xDEF0, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};

TEST(GuidTest, NilIsAllZeroAndIsNil)
{
    EXPECT_TRUE(Guid::nil().isNil());
    EXPECT_TRUE(Guid{}.isNil());
    EXPECT_FALSE(kSample.isNil());
    EXPECT_EQ(Guid::nil().toString(), "{00000000-0000-0000-0000-000000000000}");
    EXPECT_EQ(Guid::nil().toRpcString(), "00000000-0000-0000-0000-000000000000");
}

TEST(GuidTest, TextFormsAreTheWindowsOnes)
{
    EXPECT_EQ(kSample.toString(), "{12345678-9ABC-DEF0-0123-456789ABCDEF}");
    EXPECT_EQ(kSample.toRpcString(), "12345678-9abc-def0-0123-456789abcdef");
}

TEST(GuidTest, BytesAreLittleEndianFieldsThenData4)
{
    std::uint8_t bytes[16];
    kSample.toBytes(bytes);
    const std::uint8_t expected[16] = {0x78, 0x56, 0x34, 0x12, 0xBC, 0x9A, 0xF0, 0xDE,
                                       0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(bytes[i], expected[i]) << "byte " << i;
    EXPECT_EQ(Guid::fromBytes(expected), kSample);
}

TEST(GuidTest, TextRoundTripOfNewGuids)
{
    for (int i = 0; i < 100; ++i) {
        const Guid guid = Guid::create();
        SCOPED_TRACE(guid.toString());
        EXPECT_FALSE(guid.isNil());
        Guid parsed;
        ASSERT_TRUE(Guid::fromString(guid.toString(), parsed));
        EXPECT_EQ(parsed, guid);
        Guid parsedRpc;
        ASSERT_TRUE(Guid::fromRpcString(guid.toRpcString(), parsedRpc));
        EXPECT_EQ(parsedRpc, guid);
        std::uint8_t bytes[16];
        guid.toBytes(bytes);
        EXPECT_EQ(Guid::fromBytes(bytes), guid);
        // Version 4 shows as the first digit of the third group, as in a Windows-made GUID.
        EXPECT_EQ(guid.toString()[15], '4');
    }
}

TEST(GuidTest, NewGuidsDiffer)
{
    std::unordered_set<Guid> seen;
    for (int i = 0; i < 1000; ++i)
        EXPECT_TRUE(seen.insert(Guid::create()).second);
}

TEST(GuidTest, ParsingAcceptsEitherCase)
{
    Guid parsed;
    ASSERT_TRUE(Guid::fromString("{12345678-9abc-DEF0-0123-456789abcdef}", parsed));
    EXPECT_EQ(parsed, kSample);
}

TEST(GuidTest, ParsingRejectsMalformedText)
{
    struct Case {
        const char* text;
        bool registryForm;
    };
    const Case kCases[] = {
        {"", true},
        {"{}", true},
        {"12345678-9ABC-DEF0-0123-456789ABCDEF", true},    // braces missing
        {"{12345678-9ABC-DEF0-0123-456789ABCDEF", true},   // closing brace missing
        {"{12345678-9ABC-DEF0-0123-456789ABCDEF}x", true}, // trailing text
        {"{12345678-9ABC-DEF0-0123-456789ABCDEG}", true},  // not a hex digit
        {"{12345678-9ABC-DEF0-0123_456789ABCDEF}", true},  // wrong separator
        {"{1234567-89ABC-DEF0-0123-456789ABCDEF}", true},  // dash misplaced
        {"{+2345678-9ABC-DEF0-0123-456789ABCDEF}", true},  // sign
        {"{12345678-9ABC-DEF0-0123-456789ABCDEF}", false}, // braces in the RPC form
        {"12345678-9abc-def0-0123-456789abcde", false},    // short
        {"12345678-9abc-def0-0123-456789abcdef0", false},  // long
        {" 2345678-9abc-def0-0123-456789abcdef", false},   // space
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        Guid parsed = kSample;
        const bool ok = c.registryForm ? Guid::fromString(c.text, parsed) : Guid::fromRpcString(c.text, parsed);
        EXPECT_FALSE(ok);
        EXPECT_EQ(parsed, kSample) << "a failed parse must leave the output unchanged";
    }
}

TEST(GuidTest, CompareFollowsTheWindowsFieldOrder)
{
    struct Case {
        const char* name;
        Guid a;
        Guid b;
        int expected;
    };
    const Case kCases[] = {
        {"equal", kSample, kSample, 0},
        {"nil before anything", Guid::nil(), kSample, -1},
        // Data1 is compared as a number, not as its little-endian bytes.
        {"Data1 numeric", Guid{0x00000100, 0, 0, {}}, Guid{0x000000FF, 0, 0, {}}, 1},
        {"Data1 unsigned", Guid{0x80000000, 0, 0, {}}, Guid{0x7FFFFFFF, 0, 0, {}}, 1},
        {"Data1 before Data2", Guid{1, 0xFFFF, 0, {}}, Guid{2, 0, 0, {}}, -1},
        {"Data2 numeric", Guid{1, 0x0100, 0, {}}, Guid{1, 0x00FF, 0, {}}, 1},
        {"Data2 before Data3", Guid{1, 1, 0xFFFF, {}}, Guid{1, 2, 0, {}}, -1},
        {"Data3 unsigned", Guid{1, 1, 0x8000, {}}, Guid{1, 1, 0x7FFF, {}}, 1},
        {"Data3 before Data4", Guid{1, 1, 1, {0xFF}}, Guid{1, 1, 2, {0x00}}, -1},
        {"Data4 bytes unsigned", Guid{1, 1, 1, {0x80}}, Guid{1, 1, 1, {0x7F}}, 1},
        {"Data4 first byte first", Guid{1, 1, 1, {0, 0xFF}}, Guid{1, 1, 1, {1, 0}}, -1},
        {"Data4 last byte", Guid{1, 1, 1, {0, 0, 0, 0, 0, 0, 0, 2}}, Guid{1, 1, 1, {0, 0, 0, 0, 0, 0, 0, 1}}, 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Guid::compare(c.a, c.b), c.expected);
        EXPECT_EQ(Guid::compare(c.b, c.a), -c.expected);
        EXPECT_EQ(c.a < c.b, c.expected < 0);
        EXPECT_EQ(c.a == c.b, c.expected == 0);
    }
}

TEST(GuidTest, SortsInAnOrderedSet)
{
    const std::set<Guid> sorted{Guid{2, 0, 0, {}}, Guid::nil(), Guid{1, 5, 0, {}}};
    auto it = sorted.begin();
    EXPECT_TRUE(it->isNil());
    EXPECT_EQ((++it)->Data1, 1u);
    EXPECT_EQ((++it)->Data1, 2u);
}

} // namespace
} // namespace platform
