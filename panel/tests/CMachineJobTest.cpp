// The command strings of a movement and what a job does with a channel that fails.
#include "panel/CFileSendJob.h"
#include "panel/CMachineJob.h"

#include "platform/tests/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using Strings = std::vector<std::string>;

/// Records what reaches it; fails the write numbered `failAt` (1-based; 0 never) and opens only
/// when `opens`.
struct Recording {
    // Holds the strings that were accepted, in order; a refused write is not among them.
    Strings writes;
    std::string document;
    bool opens = true;
    int failAt = 0;
    bool closed = false;
    bool cancelled = false;
};

// Stands in for the print channel of a job. What it sees goes into a Recording that belongs to the
// test, so the results can still be read whatever the job does with the stream itself.
class RecordingStream final : public CPrintStream {
public:
    explicit RecordingStream(Recording& record) : record_(record) { }
    bool open(const std::string& documentName) override
    {
        record_.document = documentName;
        return record_.opens;
    }
    bool close() override
    {
        record_.closed = true;
        return true;
    }
    void cancel() override { record_.cancelled = true; }
    bool writeBytes(const char* data, std::size_t length) override
    {
        // The write at hand has the number of accepted writes plus one. With failAt 3 two strings
        // pass and the third is refused; since a refusal adds nothing, a further try would be
        // refused too.
        if (static_cast<int>(record_.writes.size()) + 1 == record_.failAt)
            return false;
        record_.writes.emplace_back(data, length);
        return true;
    }

private:
    Recording& record_;
};

PrintStreamFactory recordInto(Recording& record)
{
    // The string given to the factory is ignored. The lambda holds a reference, so `record` must
    // outlive the job's use of the channel.
    return [&record](const std::string&) { return std::make_unique<RecordingStream>(record); };
}

TEST(CMachineJobTest, CommandStringsByKindOfMove)
{
    struct Case {
        const char* name;
        // A jog goes straight to the target, even with afterOutput set and x changing.
        bool jog;
        // When false, a string with Z0,0,0 between ^PR and ^PA comes before "!PZ0,0;".
        bool skipZRaise;
        double speed;
        // Chooses between "!MC0;" and "!MC1;".
        bool spindleOn;
        // When false the move is direct although x changes, as in the last row from 0 to 400.
        bool liftAllowed;
        bool afterOutput;
        // Compared with the target's x: 0 to 400 is lifted, 400 to 400 is direct unless
        // afterOutput is set. The rest of the previous position keeps the job's defaults.
        int previousX;
        int target[3];
        Strings expected;
    };
    // A lifted move ends in three strings: the raise with 6050, the target's x and y at z 0, then
    // the target itself at a third of the speed. 15.0 gives V5.0, and 7.0 gives 2.33, written as
    // V2.3.
    const Case cases[] = {
        {"jog +X from the origin",
         true,
         true,
         15.0,
         false,
         true,
         false,
         0,
         {100, 0, 0},
         {"^DF;", "!MC0;", "!PZ0,0;", "V15.0;Z100,0,0;"}},
        {"previous z not 0 raises Z first",
         true,
         false,
         15.0,
         false,
         true,
         false,
         0,
         {100, 0, -40},
         {"^DF;", "!MC0;", "V15.0;^PR;Z0,0,0;^PA;", "!PZ0,0;", "V15.0;Z100,0,-40;"}},
        {"move changing x is lifted",
         false,
         true,
         15.0,
         false,
         true,
         false,
         0,
         {400, 0, -80},
         {"^DF;", "!MC0;", "!PZ0,0;", "V15.0;^PR;Z0,0,6050;^PA;", "V15.0;Z400,0,0;", "V5.0;Z400,0,-80;"}},
        {"low speed descends at a third",
         false,
         true,
         7.0,
         false,
         true,
         false,
         0,
         {400, 0, -80},
         {"^DF;", "!MC0;", "!PZ0,0;", "V7.0;^PR;Z0,0,6050;^PA;", "V7.0;Z400,0,0;", "V2.3;Z400,0,-80;"}},
        {"move in place is direct",
         false,
         true,
         15.0,
         false,
         true,
         false,
         400,
         {400, 0, -80},
         {"^DF;", "!MC0;", "!PZ0,0;", "V15.0;Z400,0,-80;"}},
        {"after Output a move in place is lifted",
         false,
         true,
         15.0,
         false,
         true,
         true,
         400,
         {400, 0, -80},
         {"^DF;", "!MC0;", "!PZ0,0;", "V15.0;^PR;Z0,0,6050;^PA;", "V15.0;Z400,0,0;", "V5.0;Z400,0,-80;"}},
        {"a jog is never lifted",
         true,
         true,
         15.0,
         false,
         true,
         true,
         0,
         {100, 100, 0},
         {"^DF;", "!MC0;", "!PZ0,0;", "V15.0;Z100,100,0;"}},
        {"spindle switch is direct",
         false,
         true,
         15.0,
         true,
         false,
         false,
         0,
         {400, 0, 0},
         {"^DF;", "!MC1;", "!PZ0,0;", "V15.0;Z400,0,0;"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMachineJob job;
        job.skipZRaise = c.skipZRaise;
        job.speed = c.speed;
        job.spindleOn = c.spindleOn;
        job.liftAllowed = c.liftAllowed;
        job.afterOutput = c.afterOutput;
        job.previousX = c.previousX;
        EXPECT_EQ(job.commands(c.target, c.jog), c.expected);
    }
}

TEST(CMachineJobTest, EachStringOneWriteAndAFailedWriteWithdrawsTheDocument)
{
    const int target[3] = {100, 0, 0};
    Recording ok;
    // No field but the channel is set, so the strings below also pin the defaults: speed 15.0,
    // spindle off, no raise of Z.
    CMachineJob job;
    job.channel = recordInto(ok);
    ASSERT_TRUE(job.run(target, /*jog=*/true));
    EXPECT_EQ(ok.writes, (Strings{"^DF;", "!MC0;", "!PZ0,0;", "V15.0;Z100,0,0;"}));
    EXPECT_EQ(ok.document, "");
    EXPECT_TRUE(ok.closed);
    EXPECT_FALSE(ok.cancelled);

    Recording broken;
    // Two strings have gone out when the third fails, so the document has to be cancelled and not
    // closed.
    broken.failAt = 3;
    job.channel = recordInto(broken);
    EXPECT_FALSE(job.run(target, true));
    EXPECT_TRUE(broken.cancelled) << "half a command sequence must never reach the machine";
    EXPECT_FALSE(broken.closed);

    Recording closedQueue;
    closedQueue.opens = false;
    job.channel = recordInto(closedQueue);
    EXPECT_FALSE(job.run(target, true));
    // A channel that does not open must get no write at all.
    EXPECT_TRUE(closedQueue.writes.empty());
}

TEST(CFileSendJobTest, ThousandByteBlocksUpToTheirFirstZero)
{
    platform::test::TempFolder folder;
    const auto path = folder.path() / "a.prn";
    std::string text(1000, 'Z');
    // The length is given because a plain C string would end at the zero. The file has 1005 bytes:
    // a full block, then five bytes of which "ab" is sent.
    text += std::string("ab\0cd", 5);
    // The temporary stream is closed at the end of the statement, so the job reads a complete
    // file.
    std::ofstream(path, std::ios::binary) << text;

    Recording record;
    CFileSendJob job;
    job.documentName = "a";
    job.channel = recordInto(record);
    ASSERT_TRUE(job.run(path.string()));
    EXPECT_EQ(record.writes, (Strings{std::string(1000, 'Z'), "ab"}));
    EXPECT_EQ(record.document, "a");

    // A file of exactly 1000 bytes ends with an empty write.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(1000, 'V');
    Recording exact;
    job.channel = recordInto(exact);
    ASSERT_TRUE(job.run(path.string()));
    EXPECT_EQ(exact.writes, (Strings{std::string(1000, 'V'), ""}));

    Recording broken;
    // The file still holds exactly 1000 bytes, so the second write is the empty one; its failure
    // withdraws the document like any other.
    broken.failAt = 2;
    job.channel = recordInto(broken);
    EXPECT_FALSE(job.run(path.string()));
    EXPECT_TRUE(broken.cancelled);
    EXPECT_FALSE(job.run((folder.path() / "missing.prn").string()));
}

} // namespace
