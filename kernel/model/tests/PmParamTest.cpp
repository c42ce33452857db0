// Named parameter records: their chunks, read-back and copies.
#include "kernel/model/PmParam.h"
#include "kernel/model/PrFile.h"

#include "kernel/model/tests/ObjectStream.h"

#include "platform/ByteWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The object's chunks, without its record head.
std::vector<std::uint8_t> savedPart(PmObject& object)
{
    std::vector<std::uint8_t> stream = kqtest::saveObjects({&object});
    // The record head is two 32-bit words, the type and the id, hence 8 bytes.
    stream.erase(stream.begin(), stream.begin() + 8);
    return stream;
}

// Builds an expected or hand-made stream: the words first, then raw bytes. The tail has an
// explicit length because it may hold a NUL in the middle or at the end.
std::vector<std::uint8_t> bytes(std::initializer_list<std::int32_t> words, const char* tail = "",
                                std::size_t tailBytes = 0)
{
    platform::ByteWriter w;
    for (std::int32_t v : words)
        w.i32(v);
    w.bytes(tail, tailBytes);
    return w.take();
}

TEST(PmParam, ChunksOfEachKind)
{
    PmParamStr text("abc", 5);
    text.setValue(9);
    // The first chunk holds number and value. The text length 4 counts the closing NUL, which is
    // why the empty text below still has a length of 1.
    EXPECT_EQ(savedPart(text), bytes({31, 8, 5, 9, 34, 4}, "abc", 4));

    PmParamInt integer(42, -2);
    EXPECT_EQ(savedPart(integer), bytes({31, 8, -2, 0, 33, 8, 42, 0}));

    // Three elements filled with 7, under number 1: the chunk length is 3 * 4 = 12 bytes.
    PmParamArrayI array(3, 7, 1);
    EXPECT_EQ(savedPart(array), bytes({31, 8, 1, 0, 32, 12, 7, 7, 7}));

    PmParamStr empty;
    EXPECT_EQ(savedPart(empty), bytes({31, 8, 0, 0, 34, 1}, "", 1));

    EXPECT_EQ(text.paramType(), 1);
    EXPECT_EQ(integer.paramType(), 3);
    EXPECT_EQ(array.paramType(), 7);
    EXPECT_EQ(PmParam(3).paramType(), 0);
}

TEST(PmParam, ReadBackAndLengthRules)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> stream;
        int result;
        const char* text; // for the text cases
        int ints;         // for the array cases
    };
    const Case textCases[] = {
        {"text up to its NUL", bytes({31, 8, 4, 1, 34, 6}, "ab\0cd", 6), 1, "ab", 0},
        {"text without NUL ends with the chunk", bytes({31, 8, 4, 1, 34, 2, 0x7a7a}), 1, "zz", 0},
        {"text longer than the file", bytes({31, 8, 4, 1, 34, 40}, "xy", 2), 1, "xy", 0},
        {"other chunk", bytes({31, 8, 4, 1, 33, 8, 0, 0}), 0, "", 0},
    };
    for (const Case& c : textCases) {
        SCOPED_TRACE(c.name);
        PrFile file(c.stream);
        PmParamStr p;
        // Loading may print messages for the odd streams. They are swallowed here and not checked.
        testing::internal::CaptureStdout();
        EXPECT_EQ(p.loadPart(&file), c.result);
        testing::internal::GetCapturedStdout();
        EXPECT_STREQ(p.getString(), c.text);
        // Holds for the failed case too: the number chunk is read before the text chunk is
        // refused, so a failed load can leave the object partly changed.
        EXPECT_EQ(p.number(), 4);
    }
    // An array length must not be negative, must be a multiple of 4 and must fit in the file. A
    // text longer than the file is cut short and accepted, but the array with 400 bytes announced
    // and one int present is refused.
    const Case arrayCases[] = {
        {"three ints", bytes({31, 8, 4, 1, 32, 12, 1, 2, 3}), 1, nullptr, 3},
        {"no ints", bytes({31, 8, 4, 1, 32, 0}), 1, nullptr, 0},
        {"length 6", bytes({31, 8, 4, 1, 32, 6, 1, 2}), 0, nullptr, 0},
        {"negative length", bytes({31, 8, 4, 1, 32, -4, 1}), 0, nullptr, 0},
        {"longer than the file", bytes({31, 8, 4, 1, 32, 400, 1}), 0, nullptr, 0},
    };
    for (const Case& c : arrayCases) {
        SCOPED_TRACE(c.name);
        PrFile file(c.stream);
        PmParamArrayI p(1, 5, 0);
        EXPECT_EQ(p.loadPart(&file), c.result);
        // The element count is checked only after a successful load; the array starts with one
        // element, so 3 and 0 both show a change.
        if (c.result) {
            EXPECT_EQ(p.array().arraySize(), c.ints);
        }
    }

    // A short file: the id-and-length check at the end lets the values stay and goes on.
    PrFile shortFile(bytes({31, 8, 6}));
    PmParamInt integer(3, 8);
    testing::internal::CaptureStdout();
    // The file stops after 12 bytes, in the middle of the number chunk. The 6 that is present is
    // not taken over: number 8 and integer 3 stay, and the load still returns 1.
    EXPECT_EQ(integer.loadPart(&shortFile), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR : FileEnd ID (33) POS (12)\n");
    EXPECT_EQ(integer.number(), 8);
    EXPECT_EQ(integer.integer(), 3);
}

TEST(PmParam, DuplicatesCarryNumberValueAndData)
{
    PmParamInt integer(42, 3);
    integer.setValue(11);
    auto* i = static_cast<PmParamInt*>(integer.duplicate());
    EXPECT_EQ(i->number(), 3);
    EXPECT_EQ(i->value(), 11);
    EXPECT_EQ(i->integer(), 42);
    // The copy starts without references and does not take over the count of its source.
    EXPECT_EQ(i->refCount(), 0);
    i->unref();

    PmParamStr text("name", 6);
    auto* t = static_cast<PmParamStr*>(text.duplicate());
    // The source is changed after the copy was made, so a shared text buffer would show up as
    // "changed" in the copy. The array below is tested the same way.
    text.setString("changed");
    EXPECT_STREQ(t->getString(), "name");
    EXPECT_EQ(t->number(), 6);
    t->unref();

    PmParamArrayI array(2, 4, 9);
    auto* a = static_cast<PmParamArrayI*>(array.duplicate());
    array.array()[0] = 0;
    EXPECT_EQ(a->array()[0], 4);
    EXPECT_EQ(a->array().arraySize(), 2);
    a->unref();
}

} // namespace
