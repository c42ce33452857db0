// The CL file reader: tool-tip conversion, move classes, segments, the end and error records,
// records it does not show, and hostile files that must end cleanly.
#include "kernel/milling/cl/KQCLfile.h"

#include "kernel/milling/cl/tests/ClBytes.h"
#include "kernel/numeric/KernelNotes.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using P = std::array<float, 3>;

// One stop of the walk.
struct Step {
    int type;
    int colour;
    int style;
    double from[3];
    double to[3];
};

// The states of a walk from reset to the end entry (or the end of the entries).
std::vector<Step> walk(KQCLfile& file)
{
    std::vector<Step> steps;
    if (file.reset() != 0)
        return steps;
    int result = 0;
    do {
        Step step{file.type(), file.color(), file.style(), {}, {}};
        const double* from = file.current();
        std::copy(from, from + 3, step.from);
        if (const double* to = file.position())
            std::copy(to, to + 3, step.to);
        steps.push_back(step);
        result = file.next();
    } while (result == 0);
    if (result == 1)
        steps.push_back(Step{file.type(), file.color(), file.style(), {}, {}});
    return steps;
}

struct FileReader {
    cltest::Folder folder;
    KQCLfile* reader = new KQCLfile;

    FileReader() { reader->ref(); }
    ~FileReader() { reader->unref(); }
    int load(const cltest::Bytes& bytes, const std::string& name = "cut.ycl")
    {
        return reader->loadFileWithoutMatrix(folder.write(name, bytes.data).c_str());
    }
};

TEST(KQCLfileTest, CutterCommentLowersTheMovesToTheToolTip)
{
    struct Case {
        const char* comment; // null: no cutter comment
        double radius;
    };
    const Case cases[] = {
        {"F DIAM=6.000,RADI=3.000", 3.0},          {"F DIAM=3,RADI=1.5", 1.5},
        {"F DIAM=6,RADI=1,RADI=2.5", 2.5}, // the last item wins
        {"RADI=3 without the cutter prefix", 0.0}, {nullptr, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comment ? c.comment : "no comment");
        cltest::Bytes bytes;
        if (c.comment)
            bytes.comment(c.comment);
        bytes.start(0, 0, 20).move(1, 1, 2, 10).end();
        FileReader f;
        ASSERT_EQ(f.load(bytes), 0);
        EXPECT_EQ(f.reader->ready(), 1);
        EXPECT_DOUBLE_EQ(f.reader->cutterRadius(), c.radius);
        const auto steps = walk(*f.reader);
        ASSERT_EQ(steps.size(), 3u);
        EXPECT_EQ(steps[1].type, KQCLfile::kTypeLine);
        EXPECT_DOUBLE_EQ(steps[1].from[2], 20.0 - c.radius);
        EXPECT_DOUBLE_EQ(steps[1].to[0], 1.0);
        EXPECT_DOUBLE_EQ(steps[1].to[1], 2.0);
        EXPECT_DOUBLE_EQ(steps[1].to[2], 10.0 - c.radius);
        EXPECT_EQ(steps[2].type, KQCLfile::kTypeEnd);
    }
}

TEST(KQCLfileTest, ArcsCirclesAndZeroRadiusArcs)
{
    cltest::Bytes bytes;
    bytes.comment("F DIAM=4,RADI=2")
        .start(10, 0, 5)
        .arc(0, 0, P{0, 10, 5}.data(), P{0, 0, 5}.data(), P{0, 0, 1}.data())  // clockwise quarter: normal flipped
        .arc(1, 0, P{0, 10, 5}.data(), P{0, 5, 5}.data(), P{0, 0, 1}.data())  // back at its start: a full circle
        .arc(1, 0, P{1, 10, 5}.data(), P{1, 10, 5}.data(), P{0, 0, 1}.data()) // radius 0: passed over
        .move(1, 2, 10, 5)
        .end();
    (void)kernelNotes().take();
    FileReader f;
    ASSERT_EQ(f.load(bytes), 0);
    EXPECT_EQ(kernelNotes().take(), std::vector<std::string>{"skip arc data "}) << "said to the program, once";
    EXPECT_EQ(f.reader->arcCount(), 3);
    EXPECT_EQ(f.reader->lineCount(), 1);
    EXPECT_EQ(f.reader->entityCount(), 4);

    ASSERT_EQ(f.reader->reset(), 0);
    ASSERT_EQ(f.reader->next(), 0);
    ASSERT_EQ(f.reader->type(), KQCLfile::kTypeArc);
    const double* arc = f.reader->position();
    const double expected[13] = {0, 10, 3, 0, 0, 3, 0, 0, -1, 10, 10, 0, 3};
    for (int i = 0; i < 13; ++i)
        EXPECT_NEAR(arc[i], expected[i], 1e-12) << "value " << i;

    ASSERT_EQ(f.reader->next(), 0);
    EXPECT_EQ(f.reader->type(), KQCLfile::kTypeCircle);
    EXPECT_DOUBLE_EQ(f.reader->position()[9], 5.0);
    EXPECT_DOUBLE_EQ(f.reader->position()[10], 0.0);
    EXPECT_DOUBLE_EQ(f.reader->position()[11], 6.283185307179586);

    // The zero-radius arc is no stop: the line follows.
    ASSERT_EQ(f.reader->next(), 0);
    EXPECT_EQ(f.reader->type(), KQCLfile::kTypeLine);
    EXPECT_DOUBLE_EQ(f.reader->position()[0], 2.0);
    EXPECT_EQ(f.reader->next(), 1);
    EXPECT_EQ(f.reader->next(), -1);
}

TEST(KQCLfileTest, MoveClassesAndStyles)
{
    cltest::Bytes bytes;
    bytes.code(400)
        .start(0, 0, 10)
        .move(0, 0, 0, 5) // approach rapid
        .code(450)
        .move(1, 1, 0, 5) // escape feed
        .code(550)
        .move(1, 2, 0, 5) // cutting
        .code(500)
        .move(0, 3, 0, 5) // link rapid
        .code(535)
        .move(1, 4, 0, 5) // a mark: the class stays
        .end();
    FileReader f;
    ASSERT_EQ(f.load(bytes), 0);
    const auto steps = walk(*f.reader);
    ASSERT_EQ(steps.size(), 7u);
    const int colours[] = {2, 2, 1, 0, 2, 2};
    const int styles[] = {1, 1, 0, 0, 1, 0};
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(steps[i].colour, colours[i]);
        EXPECT_EQ(steps[i].style, styles[i]);
    }
}

TEST(KQCLfileTest, SegmentsStartFromThePointBeforeTheirHeader)
{
    cltest::Bytes bytes;
    bytes.version(12)
        .zmode(1)
        .start(0, 0, 10)
        .segment(3, 4.5f)
        .move(1, 5, 0, 10) // a move right after the header
        .segment(0, 7.0f)
        .code(550)
        .move(1, 5, 5, 10) // a code between header and move
        .end();
    FileReader f;
    ASSERT_EQ(f.load(bytes), 0);
    EXPECT_EQ(f.reader->versionNo(), 12);
    EXPECT_EQ(f.reader->cutterFlag(), 1);
    EXPECT_EQ(f.reader->numberOfSegment(), 2);
    ASSERT_EQ(f.reader->reset(), 0);

    ASSERT_EQ(f.reader->next(), 0);
    EXPECT_EQ(f.reader->type(), KQCLfile::kTypeSegmentStart);
    EXPECT_EQ(f.reader->getCurrentSegmentNo(), 0);
    EXPECT_EQ(f.reader->typeOfSegment(), 3);
    EXPECT_DOUBLE_EQ(f.reader->segmentHeight(), 4.5);

    ASSERT_EQ(f.reader->next(), 0);
    EXPECT_EQ(f.reader->type(), KQCLfile::kTypeLine);
    EXPECT_DOUBLE_EQ(f.reader->current()[0], 0.0);
    EXPECT_DOUBLE_EQ(f.reader->position()[0], 5.0);

    ASSERT_EQ(f.reader->next(), 0);
    EXPECT_EQ(f.reader->type(), KQCLfile::kTypeSegmentStart);
    EXPECT_EQ(f.reader->getCurrentSegmentNo(), 1);
    EXPECT_DOUBLE_EQ(f.reader->segmentHeight(), 0.0); // type 0 carries no height
    const char* secondStart = f.reader->GetCurrentPointer();

    // Each move is handed out once, from where the one before ended.
    ASSERT_EQ(f.reader->next(), 0);
    EXPECT_EQ(f.reader->type(), KQCLfile::kTypeLine);
    EXPECT_DOUBLE_EQ(f.reader->current()[0], 5.0);
    EXPECT_DOUBLE_EQ(f.reader->current()[1], 0.0);
    EXPECT_DOUBLE_EQ(f.reader->position()[1], 5.0);
    EXPECT_EQ(f.reader->next(), 1);

    // Jumping back to the second segment's start walks it again from the given point.
    const double start[3] = {7, 8, 9};
    EXPECT_EQ(f.reader->SkipSegment(1, nullptr, 0, 0, start), -1);
    ASSERT_EQ(f.reader->SkipSegment(1, secondStart, 2, 1, start), 0);
    EXPECT_EQ(f.reader->type(), KQCLfile::kTypeSegmentStart);
    EXPECT_EQ(f.reader->color(), 2);
    ASSERT_EQ(f.reader->next(), 0);
    EXPECT_EQ(f.reader->color(), 0);
    EXPECT_DOUBLE_EQ(f.reader->current()[0], 7.0);
    EXPECT_DOUBLE_EQ(f.reader->position()[1], 5.0);
    const char outside = 0;
    EXPECT_EQ(f.reader->SkipSegment(1, &outside, 0, 0, start), -1);

    // An address inside an entry is the caller's mistake; the walk still ends in the blocks.
    ASSERT_EQ(f.reader->SkipSegment(1, secondStart + 4, 0, 0, start), 0);
    for (int steps = 0; f.reader->next() == 0; ++steps)
        ASSERT_LT(steps, 100);
}

TEST(KQCLfileTest, EndsOfTheData)
{
    FileReader f;
    // Without an end record: loaded, but the walk is not reset.
    ASSERT_EQ(f.load(cltest::Bytes().start(0, 0, 0).move(1, 1, 0, 0), "open.ycl"), 0);
    EXPECT_EQ(f.reader->ready(), 2);
    EXPECT_EQ(walk(*f.reader).size(), 2u);

    // Without a point before the end record.
    EXPECT_EQ(f.load(cltest::Bytes().move(1, 1, 0, 0).end(), "nopoint.ycl"), -5);
    EXPECT_EQ(f.reader->ready(), 0);

    // An error record ends the data; its message is cut to 255 characters.
    const std::string message(300, 'm');
    ASSERT_EQ(f.load(cltest::Bytes().start(0, 0, 0).i(999).i(7).i(-3).i(300).text(message).move(1, 1, 1, 1), "err.ycl"),
              0);
    EXPECT_EQ(f.reader->ready(), 1);
    EXPECT_EQ(f.reader->GetError(), 1);
    EXPECT_EQ(f.reader->GetErrorStatus(), -3);
    EXPECT_EQ(f.reader->GetErrorCamProcNo(), 7);
    EXPECT_EQ(std::string(f.reader->GetErrorMessage()), message.substr(0, 255));
    EXPECT_EQ(f.reader->lineCount(), 0);
    EXPECT_EQ(f.reader->recordCount(), 2);

    // A following load starts clean.
    ASSERT_EQ(f.load(cltest::Bytes().start(0, 0, 0).end(), "plain.ycl"), 0);
    EXPECT_EQ(f.reader->GetError(), 0);
    EXPECT_EQ(f.reader->GetErrorMessage()[0], '\0');

    EXPECT_EQ(f.reader->loadFileWithoutMatrix(f.folder.path("missing.ycl").c_str()), -1);
    EXPECT_EQ(f.reader->loadFileWithoutMatrix(f.folder.path("").c_str()), -1); // a folder
}

TEST(KQCLfileTest, RecordsOfOtherKindsAreSteppedOverWhole)
{
    // Payload words of skipped records look like move records; they must not be read as moves.
    cltest::Bytes bytes;
    bytes.start(0, 0, 0)
        .i(240)
        .i(16)
        .i(200)
        .i(1)
        .f(9)
        .f(9) // spline, by its length word
        .i(201)
        .i(200)
        .i(1)
        .f(8)
        .f(8)
        .f(8)
        .i(0)
        .i(0) // 32 bytes
        .i(301)
        .i(100) // 8 bytes
        .i(620) // 4 bytes
        .i(890)
        .i(630)
        .i(8)
        .i(200)
        .i(100) // parameter comment
        .i(311)
        .i(210)
        .move(1, 1, 0, 0)
        .end();
    FileReader f;
    ASSERT_EQ(f.load(bytes), 0);
    EXPECT_EQ(f.reader->lineCount(), 1);
    EXPECT_EQ(f.reader->arcCount(), 0);
    const auto steps = walk(*f.reader);
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_DOUBLE_EQ(steps[1].to[0], 1.0);
}

TEST(KQCLfileTest, MatrixPlacesPointsAndTurnsNormals)
{
    // A quarter turn about z (row vectors: x' = -y, y' = x) and a shift of (100, 0, 0).
    const double matrix[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 100, 0, 0, 1};
    cltest::Bytes bytes;
    bytes.start(1, 0, 0).arc(1, 0, P{0, 1, 0}.data(), P{0, 0, 0}.data(), P{1, 0, 0}.data()).end();
    cltest::Folder folder;
    KQCLfile reader;
    reader.initialMatrix(matrix);
    ASSERT_EQ(reader.loadFileWithMatrix(folder.write("m.ycl", bytes.data).c_str()), 0);
    EXPECT_DOUBLE_EQ(reader.current()[0], 100.0);
    EXPECT_DOUBLE_EQ(reader.current()[1], 1.0);
    ASSERT_EQ(reader.next(), 0);
    const double* arc = reader.position();
    EXPECT_DOUBLE_EQ(arc[0], 99.0);  // end (0, 1) -> (99, 0)
    EXPECT_DOUBLE_EQ(arc[3], 100.0); // centre
    EXPECT_DOUBLE_EQ(arc[6], 0.0);   // normal (1, 0, 0) -> (0, 1, 0), not shifted
    EXPECT_DOUBLE_EQ(arc[7], 1.0);

    ASSERT_EQ(reader.loadFileWithoutMatrix(folder.write("m.ycl", bytes.data).c_str()), 0);
    EXPECT_DOUBLE_EQ(reader.current()[0], 1.0);
}

TEST(KQCLfileTest, LargeFilesSpanSeveralBlocksAndCopiesStandAlone)
{
    // Arc entries take more room than their records: the entries spill into further blocks.
    cltest::Bytes bytes;
    bytes.start(1, 0, 0);
    const int arcs = 3000;
    for (int i = 0; i < arcs; ++i) {
        const float x = i % 2 == 0 ? -1.0f : 1.0f;
        bytes.arc(1, 0, P{x, 0, 0}.data(), P{0, 0, 0}.data(), P{0, 0, 1}.data()).code(i % 2 == 0 ? 550 : 410);
    }
    bytes.end();
    FileReader f;
    ASSERT_EQ(f.load(bytes), 0);
    auto steps = walk(*f.reader);
    ASSERT_EQ(steps.size(), static_cast<std::size_t>(arcs + 2));
    for (int i = 1; i <= arcs; ++i) {
        ASSERT_EQ(steps[static_cast<std::size_t>(i)].type, KQCLfile::kTypeArc) << i;
        // The code after each arc colours the next one; the first keeps the initial class.
        ASSERT_EQ(steps[static_cast<std::size_t>(i)].colour, i == 1 || i % 2 == 0 ? 0 : 2) << i;
        ASSERT_DOUBLE_EQ(steps[static_cast<std::size_t>(i)].to[0], i % 2 == 1 ? -1.0 : 1.0) << i;
    }

    ASSERT_EQ(f.reader->reset(), 0);
    ASSERT_EQ(f.reader->next(), 0);
    auto* copy = static_cast<KQCLfile*>(f.reader->duplicate());
    ASSERT_NE(copy, nullptr);
    copy->ref();
    f.reader->unref();
    f.reader = new KQCLfile; // the original and its blocks are gone
    f.reader->ref();
    EXPECT_EQ(copy->type(), KQCLfile::kTypeArc);
    int stops = 1;
    while (copy->next() == 0)
        ++stops;
    EXPECT_EQ(stops, arcs);
    EXPECT_EQ(walk(*copy).size(), steps.size());
    copy->unref();
}

TEST(KQCLfileTest, TimeCheckSeesARewrite)
{
    FileReader f;
    EXPECT_EQ(f.reader->timeCheck(), -1);
    const std::string path = f.folder.write("t.ycl", cltest::Bytes().start(0, 0, 0).end().data);
    ASSERT_EQ(f.reader->loadFileWithoutMatrix(path.c_str()), 0);
    EXPECT_EQ(f.reader->timeCheck(), 0);
    std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(2));
    EXPECT_EQ(f.reader->timeCheck(), 1);
    std::filesystem::remove(path);
    EXPECT_EQ(f.reader->timeCheck(), -1);
}

// Files that lie about their lengths end the data where they stop making sense; nothing is read
// outside the record buffer (run under AddressSanitizer).
TEST(KQCLfileTest, HostileFilesEndCleanly)
{
    struct Case {
        const char* name;
        cltest::Bytes bytes;
        int ready;
        int lines;
    };
    const std::string longComment = "F DIAM=6,RADI=2.5," + std::string(4000, 'x') + ",RADI=9";
    std::vector<Case> cases;
    cases.push_back({"length beyond the file", cltest::Bytes().start(0, 0, 0).i(610).i(400).i(0), 2, 0});
    cases.push_back({"negative length", cltest::Bytes().start(0, 0, 0).i(630).i(-8).i(550).move(1, 1, 1, 1), 2, 0});
    cases.push_back({"message of a million bytes",
                     cltest::Bytes().start(0, 0, 0).i(999).i(1).i(2).i(1000000).text("abc").zeros(5), 2, 0});
    cases.push_back({"negative message length", cltest::Bytes().start(0, 0, 0).i(999).i(1).i(2).i(-4).end(), 2, 0});
    cases.push_back({"truncated spline", cltest::Bytes().start(0, 0, 0).i(240).i(200).i(4).i(3), 2, 0});
    cases.push_back({"truncated move", cltest::Bytes().start(0, 0, 0).move(1, 1, 1, 1).i(200).i(1).f(3), 2, 1});
    cases.push_back({"comment longer than the buffer",
                     cltest::Bytes().comment(longComment).start(0, 0, 0).move(1, 1, 1, 1).end(), 1, 1});
    cases.push_back({"parameter record shorter than its sub-code",
                     cltest::Bytes().start(0, 0, 0).i(630).i(0).move(1, 1, 1, 1).end(), 1, 1});
    cases.push_back({"trailing partial word", cltest::Bytes().start(0, 0, 0).end().text("ab"), 1, 0});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileReader f;
        ASSERT_EQ(f.load(c.bytes), 0);
        EXPECT_EQ(f.reader->ready(), c.ready);
        EXPECT_EQ(f.reader->lineCount(), c.lines);
        walk(*f.reader);
    }
    // The first RADI= item of a cut comment still counts.
    FileReader f;
    ASSERT_EQ(f.load(cases[6].bytes), 0);
    EXPECT_DOUBLE_EQ(f.reader->cutterRadius(), 2.5);

    // Random bytes after a valid start, and valid files cut at every length.
    std::mt19937 random(62);
    cltest::Bytes whole;
    whole.comment("F DIAM=6,RADI=3")
        .code(400)
        .start(0, 0, 10)
        .segment(1, 2)
        .move(0, 1, 1, 1)
        .arc(1, 0, P{3, 1, 1}.data(), P{2, 1, 1}.data(), P{0, 0, 1}.data())
        .i(999)
        .i(3)
        .i(4)
        .i(6)
        .text("failed")
        .end();
    for (std::size_t cut = 0; cut < whole.data.size(); ++cut) {
        cltest::Bytes part;
        part.data.assign(whole.data.begin(), whole.data.begin() + static_cast<long>(cut));
        KQCLfile reader;
        reader.loadFileWithoutMatrix(f.folder.write("cut.ycl", part.data).c_str());
        walk(reader);
    }
    // Every word of a valid file at the limits of its type: lengths, counts, codes and
    // coordinates (a float made NaN or huge).
    for (std::size_t at = 0; at + 4 <= whole.data.size(); at += 4) {
        for (const std::int32_t value :
             {std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min(), -1, 0}) {
            SCOPED_TRACE(testing::Message() << "word " << at / 4 << " = " << value);
            cltest::Bytes damaged = whole;
            std::memcpy(damaged.data.data() + at, &value, 4);
            KQCLfile reader;
            reader.loadFileWithoutMatrix(f.folder.write("limit.ycl", damaged.data).c_str());
            walk(reader);
        }
    }
    const std::int32_t words[] = {100, 200, 210, 610, 630, 900, 999, 240, 600, 550, -1, 0, 4, 8, 12};
    for (int round = 0; round < 300; ++round) {
        cltest::Bytes noise;
        noise.start(0, 0, 0);
        const int count = static_cast<int>(random() % 60);
        for (int i = 0; i < count; ++i)
            noise.i(random() % 3 == 0 ? static_cast<std::int32_t>(random()) : words[random() % std::size(words)]);
        KQCLfile reader;
        reader.loadFileWithoutMatrix(f.folder.write("noise.ycl", noise.data).c_str());
        walk(reader);
    }
}

} // namespace
