// Command files through the tests' own print server: byte for byte, chunked as read, nothing at
// the machine when the queue refuses or the file fails part-way; the print stream's own rules
// (default queue, a write with no printer) and the queue information the output side shows.
#include "app/output/SpoolFileToPrinter.h"

#include "app/gui/ScriptedServices.h"
#include "app/output/CPrintSpool.h"
#include "app/document/AppRoutines.h"
#include "app/document/tests/ScriptedProgram.h"
#include "app/document/tests/AppTestSupport.h"

#include "platform/PrinterQueues.h"
#include "platform/tests/TestPrintServer.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;
using platform::test::TestPrintServer;

/// Counts the chunks it is given instead of printing them.
class RecordingSpool final : public CPrintSpool {
public:
    int Write(std::string_view text) override
    {
        chunks.push_back(text.size());
        return 1;
    }
    std::vector<std::size_t> chunks;
};

class SpoolFileToPrinterTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.running()) << server.error();
        ASSERT_TRUE(server.addQueue("Mill", "Velmor Mill Driver")) << server.error();
    }

    fs::path commandFile(const std::string& name, const std::string& bytes)
    {
        fs::path path = folder.path() / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    static std::string patterned(std::size_t size)
    {
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>(i % 7 == 0 ? 0 : 'A' + i % 26);
        return bytes;
    }

    platform::test::TempFolder folder;
    TestPrintServer server;
    gui::ScriptedMessageService messages;
    gui::ScriptedFileService files;
    app::test::ScriptedProgram program{messages, files};
};

TEST_F(SpoolFileToPrinterTest, FilesArriveByteForByte)
{
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"one chunk exactly", patterned(1000)},
        {"zero bytes inside", std::string("G90\0\0\0M30\r\n", 11)},
        {"several chunks", patterned(2501)},
    };
    int jobs = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path path = commandFile("job.prn", c.bytes);
        ASSERT_TRUE(SpoolFileToPrinter("Mill", path.string()));
        const int id = ++jobs; // a fresh server numbers its jobs from 1
        ASSERT_EQ(server.waitForJobEnd(id), TestPrintServer::kJobCompleted);
        const auto captured = server.capturedJob(id);
        ASSERT_TRUE(captured);
        EXPECT_EQ(captured->bytes, c.bytes);
        EXPECT_EQ(captured->title, path.string());
        fs::remove(path);
    }
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(SpoolFileToPrinterTest, ChunksFollowTheReads)
{
    const struct {
        std::size_t size;
        std::vector<std::size_t> chunks;
    } cases[] = {
        {0, {0}},
        {999, {999}},
        {1000, {1000, 0}},
        {2500, {1000, 1000, 500}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        RecordingSpool spool;
        EXPECT_TRUE(CopyFileToSpool(spool, commandFile("c.prn", patterned(c.size)).string()));
        EXPECT_EQ(spool.chunks, c.chunks);
    }
}

TEST_F(SpoolFileToPrinterTest, EmptyFileClosesAnEmptyJob)
{
    ASSERT_TRUE(SpoolFileToPrinter("Mill", commandFile("empty.prn", "").string()));
    EXPECT_GE(server.waitForJobEnd(1), TestPrintServer::kJobCanceled);
    EXPECT_TRUE(server.capturedJobIds().empty());
}

TEST_F(SpoolFileToPrinterTest, RefusingQueueGetsNothing)
{
    ASSERT_TRUE(server.rejectJobs("Mill"));
    EXPECT_FALSE(SpoolFileToPrinter("Mill", commandFile("a.prn", "M30\r\n").string()));
    EXPECT_EQ(server.jobState(1), TestPrintServer::kJobUnknown);
    EXPECT_FALSE(SpoolFileToPrinter("NoSuchQueue", commandFile("a.prn", "M30\r\n").string()));
    EXPECT_TRUE(server.capturedJobIds().empty());
}

TEST_F(SpoolFileToPrinterTest, UnreadableFileWithdrawsTheJobBegunForIt)
{
    // A missing file fails quietly; a folder opens but every read fails, which is shown.
    const struct {
        const char* name;
        std::string path;
        std::size_t boxes;
    } cases[] = {
        {"missing", (folder.path() / "missing.prn").string(), 0},
        {"read error", folder.path().string(), 1},
    };
    int id = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(SpoolFileToPrinter("Mill", c.path));
        EXPECT_EQ(server.waitForJobEnd(++id), TestPrintServer::kJobCanceled);
        EXPECT_EQ(messages.shown().size(), c.boxes);
    }
    EXPECT_EQ(messages.shown().back().text.toStdString(), "The file " + folder.path().string() + " could not be read.");
    EXPECT_TRUE(server.capturedJobIds().empty());
}

TEST_F(SpoolFileToPrinterTest, StreamTakesTheDefaultQueueAndRefusesBytesWithoutAJob)
{
    CPrintSpool withoutDefault;
    EXPECT_EQ(withoutDefault.Open(), 0);

    ASSERT_TRUE(server.setDefaultQueue("Mill"));
    CPrintSpool spool;
    ASSERT_NE(spool.Open(), 0) << spool.GetError();
    EXPECT_EQ(spool.m_strPrinterName, "Mill");
    ASSERT_NE(spool.Write("G28\r\n"), 0);
    ASSERT_NE(spool.Close(), 0);
    ASSERT_EQ(server.waitForJobEnd(spool.GetJobId()), TestPrintServer::kJobCompleted);
    EXPECT_EQ(server.capturedJob(spool.GetJobId())->title, "OutputData");

    CPrintSpool closed;
    EXPECT_EQ(closed.WriteString("X10 Y20"), 0) << "the bytes would go nowhere";
    EXPECT_EQ(closed.Write(""), 1);
    EXPECT_TRUE(messages.shown().empty());
}

TEST_F(SpoolFileToPrinterTest, AJobBrokenOffAfterItsFirstBytesPrintsNothing)
{
    int id = 0;
    {
        CPrintSpool spool;
        spool.m_strPrinterName = "Mill";
        ASSERT_NE(spool.Open("part.prn"), 0) << spool.GetError();
        ASSERT_NE(spool.Write("G28\r\nG01 X10"), 0);
        id = spool.GetJobId();
    } // the caller gave up before Close
    EXPECT_EQ(server.waitForJobEnd(id), TestPrintServer::kJobCanceled);
    EXPECT_TRUE(server.capturedJobIds().empty());
}

TEST_F(SpoolFileToPrinterTest, PrinterInfoGivesDriverAndPort)
{
    platform::PrinterQueue info;
    ASSERT_TRUE(GetPrinterInfo("Mill", info));
    EXPECT_EQ(info.makeAndModel, "Velmor Mill Driver");
    EXPECT_EQ(info.deviceUri, server.deviceUri());
    EXPECT_FALSE(GetPrinterInfo("Lathe", info));
}

} // namespace
