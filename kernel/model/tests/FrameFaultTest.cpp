// Faults in the frame of records and chunks: each is reported, and what follows it in the file
// stays readable.
#include "kernel/model/PmList.h"
#include "kernel/model/PmParam.h"
#include "kernel/model/PrFile.h"
#include "kernel/model/PrHash.h"

#include "kernel/model/tests/ObjectStream.h"
#include "kernel/numeric/KernelNotes.h"

#include "platform/ByteWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs a table of faults, each a function that builds a damaged stream or object, passes it to the
// loader or saver and describes what is left. The single test compares four things for each row:
// the text on standard output, the kernel's notes, the returned result and that description. Notes
// are emptied and output is captured before each run, so one row cannot affect the next. The
// helper here turns a list of words into the bytes of a stream.
std::vector<std::uint8_t> ints(std::initializer_list<std::int32_t> values)
{
    platform::ByteWriter w;
    for (std::int32_t v : values)
        w.i32(v);
    return w.take();
}

// A list whose kept count has gone wrong.
struct MiscountedList : PmList {
    // Writes the kept count directly, without touching the cells, so the two disagree.
    void setStoredCount(int n) { count_ = n; }
};

struct Fault {
    const char* name;
    int (*run)(std::string& detail); // the result; `detail` what the file holds afterwards
    const char* output;
    const char* note; // on the kernel's channel of notes, or none
    int result;
    const char* detail;
};

int wrongChunkId(std::string& detail)
{
    // The chunk with id 33 takes 8 bytes of head and 8 of payload. Position 16 afterwards is
    // therefore the head {31, 8}, where reading can go on.
    PrFile file(ints({33, 8, 1, 2, 31, 8}));
    PmParam p;
    const int result = p.loadCheck(&file, 31, 8);
    detail = "at " + std::to_string(file.tell());
    return result;
}

int endOfFile(std::string& detail)
{
    PrFile file(ints({31, 8}));
    // Skips the 8 bytes there are, so the check finds no head to read; it answers -1 and the
    // position stays at 8.
    file.skip(8);
    PmParam p;
    const int result = p.loadCheck(&file, 31);
    detail = "at " + std::to_string(file.tell());
    return result;
}

// A display record, then a text parameter that a list refers to.
int unknownRecord(std::string& detail)
{
    // The list's chunk names two items as pairs of class and identity, 1361 and 34. Class 1361
    // stands in that pair and in its own record head, and the message is expected twice. Its two
    // chunks are passed over, and the text record behind them still loads: 0x00636261, low byte
    // first, is "abc" with its closing zero. The list ends up with one item.
    const kqtest::LoadedObjects loaded(
        ints({4,    0x00C00010, 4,    16, 1361, 0x00C00020, 34, 0x00C00030,                                 //
              1361, 0x00C00020, 1002, 48, 0,    0,          0,  0,          0,         0, 0, 0, 0, 0, 0, 0, //
              1361, 4,          7,                                                                          //
              34,   0x00C00030, 31,   8,  5,    0,          34, 4,          0x00636261}));
    auto* list = static_cast<PmList*>(loaded.object(1));
    auto* text = list ? static_cast<PmParamStr*>(list->topItem()) : nullptr;
    detail = text ? std::string("then ") + text->getString() : "nothing after it";
    return list ? list->itemCount() : -1;
}

int miscountedList(std::string& detail)
{
    MiscountedList list;
    for (int i = 0; i < 4; ++i)
        list.append(new PmParam(i));
    // Four items were appended, so the kept count is now one too high.
    list.setStoredCount(5);
    const std::vector<std::int32_t> words = kqtest::words(kqtest::saveObjects({&list}));
    // The list's record head, then its chunk.
    detail = "chunk {" + std::to_string(words.at(2)) + ", " + std::to_string(words.at(3)) + "}, items";
    // Words 4 to 11 are four pairs of class id and identity, 4 * 8 = 32 bytes; the step of 2 picks
    // the class ids. A fifth pair would have made the length 40.
    for (std::size_t i = 4; i < 12; i += 2)
        detail += " " + std::to_string(words.at(i));
    return list.itemCount();
}

int shortIntArray(std::string& detail)
{
    // The first chunk is well formed; the second has length 6, which is not a whole number of
    // 4-byte integers, so the load answers 0 and the array stays empty.
    PrFile file(ints({31, 8, 1, 0, 32, 6, 0, 0}));
    PmParamArrayI p;
    const int result = p.loadPart(&file);
    detail = std::to_string(p.array().arraySize()) + " ints";
    return result;
}

int identityOfAnotherClass(std::string& detail)
{
    PrHash table(PrHash::kDocumentBuckets);
    PmObject* list = table.resolve(0x00C00040, 4);
    // The identity already stands for an object of class 4, so asking for it as class 113 gives
    // null and a note. The note prints the identity in decimal: 0x00C00040 is 12582976.
    PmObject* asked = table.resolve(0x00C00040, 113);
    detail = std::string(list ? "list made" : "no list") + (asked ? ", other class given" : ", none");
    const int check = table.checkId(0x00C00040, 113);
    // Nothing took a reference on the list made above, so the table has to drop it.
    table.releaseUnreferenced();
    return check;
}

TEST(ObjectFile, FrameFaultsAreReportedAndTheRestStaysReadable)
{
    const Fault faults[] = {
        {"chunk {33, 8} where (31, 8) expected", wrongChunkId, "ERROR : ID (31:33) : LEN (8:8)\n", nullptr, 0, "at 16"},
        {"expected id at the end of the file", endOfFile, "ERROR : FileEnd ID (31) POS (8)\n", nullptr, -1, "at 8"},
        {"record of a class the factory does not make", unknownRecord,
         "ERROR : PrPtr::newObject id=1361\nERROR : PrPtr::newObject id=1361\n", nullptr, 1, "then abc"},
        {"list kept count 5, 4 cells", miscountedList, "PmList count ERROR ! 4:5\n", nullptr, 4,
         "chunk {4, 32}, items 31 31 31 31"},
        {"integer array chunk of length 6", shortIntArray, "", nullptr, 0, "0 ints"},
        {"identity entered as a list, asked as an entity list", identityOfAnotherClass, "",
         "ERROR : PrHash::resolve id=12582976 class=113 : stored as 4", -1, "list made, none"},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.name);
        std::string detail;
        (void)kernelNotes().take();
        testing::internal::CaptureStdout();
        const int result = f.run(detail);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), f.output);
        // A row without a note expects an empty list, so a stray note fails it too.
        EXPECT_EQ(kernelNotes().take(), f.note ? std::vector<std::string>{f.note} : std::vector<std::string>{});
        EXPECT_EQ(result, f.result);
        EXPECT_EQ(detail, f.detail);
    }
}

} // namespace
