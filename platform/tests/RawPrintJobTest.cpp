// Raw jobs and the queue list against the tests' own print server: bytes arrive unchanged, a
// job that is withdrawn or refused leaves nothing at the printer.
#include "platform/RawPrintJob.h"

#include "platform/PrinterQueues.h"
#include "platform/tests/TestPrintServer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string_view>

namespace {

using platform::RawPrintJob;
using platform::test::TestPrintServer;

class RawPrintJobTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.running()) << server.error();
        ASSERT_TRUE(server.addQueue("Mill", "Velmor Mill Driver")) << server.error();
    }

    TestPrintServer server;
};

TEST_F(RawPrintJobTest, ChunksArriveByteForByteUnderTheTitle)
{
    const std::string first("G90\r\n\0X1", 8);
    const std::string second(3000, '\x7f');
    RawPrintJob job;
    ASSERT_TRUE(job.begin("Mill", "/work/Output/Job/a.prn")) << job.error();
    ASSERT_TRUE(job.write(first));
    ASSERT_TRUE(job.write({}));
    ASSERT_TRUE(job.write(second));
    ASSERT_TRUE(job.finish()) << job.error();
    EXPECT_FALSE(job.isOpen());
    EXPECT_EQ(server.waitForJobEnd(job.jobId()), TestPrintServer::kJobCompleted);
    const auto captured = server.capturedJob(job.jobId());
    ASSERT_TRUE(captured);
    EXPECT_EQ(captured->bytes, first + second);
    EXPECT_EQ(captured->title, "/work/Output/Job/a.prn");
}

TEST_F(RawPrintJobTest, AServerThatStopsAnsweringFailsTheJobAfterTheStallTimeOut)
{
    // A 20 MB job whose server stops 1 MB in: the sender sat in send() for ever, or reported
    // the job sent while the server was still stopped.
    constexpr auto kStall = std::chrono::milliseconds(2000);
    // In the tests' own session the kernel went on with the frozen server when the group the
    // tests ran in lost its last parent outside it (the shell that started them ended), and
    // the job went through.
    ASSERT_EQ(getsid(server.pid()), server.pid()) << "the server shares the tests' session";
    struct Case {
        const char* name;
        std::size_t bytesBeforeStop;
    };
    for (const Case c : {Case{"while it is written", std::size_t{1} << 20}, Case{"as it ends", 3000}}) {
        SCOPED_TRACE(c.name);
        RawPrintJob job;
        job.setStallTimeout(kStall);
        ASSERT_TRUE(job.begin("Mill", "stalled.prn")) << job.error();
        const std::string chunk(64 * 1024, 'G');
        std::size_t sent = 0;
        bool ok = true;
        while (ok && sent < c.bytesBeforeStop) {
            const std::size_t size = std::min(chunk.size(), c.bytesBeforeStop - sent);
            ok = job.write(std::string_view(chunk).substr(0, size));
            sent += size;
        }
        ASSERT_TRUE(ok) << job.error();
        ASSERT_TRUE(server.freeze());
        const auto stopped = std::chrono::steady_clock::now();
        const bool large = c.bytesBeforeStop > chunk.size();
        while (ok && large && sent < (std::size_t{20} << 20)) {
            ok = job.write(chunk);
            sent += chunk.size();
        }
        if (ok)
            ok = job.finish();
        const auto waited = std::chrono::steady_clock::now() - stopped;
        EXPECT_FALSE(ok) << "reported sent while the server was stopped";
        EXPECT_NE(job.error().find("does not answer"), std::string::npos) << job.error();
        EXPECT_LT(waited, 6 * kStall) << "the failure came " << std::chrono::duration<double>(waited).count()
                                      << " s on";
        const int id = job.jobId();
        job.cancel();
        ASSERT_TRUE(server.thaw());
        // A document broken off is never printed; one sent whole may still be, once the server
        // answers again.
        if (large) {
            EXPECT_NE(server.waitForJobEnd(id, std::chrono::seconds(5)), TestPrintServer::kJobCompleted);
        }
    }
}

TEST_F(RawPrintJobTest, EmptyJobIsClosedAndPrintsNothing)
{
    RawPrintJob job;
    ASSERT_TRUE(job.begin("Mill", "empty")) << job.error();
    ASSERT_TRUE(job.write({}));
    ASSERT_TRUE(job.finish()) << job.error();
    EXPECT_FALSE(job.isOpen());
    // The server ends a job without a document by itself; the printer never sees it.
    EXPECT_GE(server.waitForJobEnd(job.jobId()), TestPrintServer::kJobCanceled);
    EXPECT_FALSE(server.capturedJob(job.jobId()));
}

TEST_F(RawPrintJobTest, CancelledOrAbandonedJobNeverReachesThePrinter)
{
    int cancelledId = 0;
    {
        RawPrintJob job;
        ASSERT_TRUE(job.begin("Mill", "cancelled"));
        ASSERT_TRUE(job.write("G01 X1\r\n"));
        job.cancel();
        EXPECT_FALSE(job.isOpen());
        EXPECT_FALSE(job.write("more"));
        EXPECT_FALSE(job.finish());
        cancelledId = job.jobId();
    }
    int abandonedId = 0;
    {
        RawPrintJob job;
        ASSERT_TRUE(job.begin("Mill", "abandoned"));
        ASSERT_TRUE(job.write("G01 X2\r\n"));
        abandonedId = job.jobId();
    } // the destructor withdraws it
    for (const int id : {cancelledId, abandonedId}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(server.waitForJobEnd(id), TestPrintServer::kJobCanceled);
        EXPECT_FALSE(server.capturedJob(id));
    }
}

TEST_F(RawPrintJobTest, RefusedOrMissingQueueBeginsNoJob)
{
    ASSERT_TRUE(server.rejectJobs("Mill")) << server.error();
    RawPrintJob job;
    EXPECT_FALSE(job.begin("Mill", "refused"));
    EXPECT_FALSE(job.error().empty());
    EXPECT_FALSE(job.isOpen());
    EXPECT_FALSE(job.begin("NoSuchQueue", "missing"));
    EXPECT_TRUE(server.capturedJobIds().empty());
}

TEST_F(RawPrintJobTest, EmptyQueueNameMeansTheDefaultQueue)
{
    RawPrintJob job;
    EXPECT_FALSE(job.begin("", "no default yet"));
    EXPECT_EQ(platform::defaultPrinterQueue(), "");

    ASSERT_TRUE(server.addQueue("Other"));
    ASSERT_TRUE(server.setDefaultQueue("Other")) << server.error();
    EXPECT_EQ(platform::defaultPrinterQueue(), "Other");
    ASSERT_TRUE(job.begin("", "to the default")) << job.error();
    EXPECT_EQ(job.queue(), "Other");
    ASSERT_TRUE(job.write("M30\r\n"));
    ASSERT_TRUE(job.finish());
    EXPECT_EQ(server.waitForJobEnd(job.jobId()), TestPrintServer::kJobCompleted);
}

TEST_F(RawPrintJobTest, QueueListGivesDriverAndPort)
{
    std::vector<platform::PrinterQueue> queues;
    ASSERT_TRUE(platform::listPrinterQueues(queues));
    ASSERT_EQ(queues.size(), 1u);
    EXPECT_EQ(queues[0].name, "Mill");
    EXPECT_EQ(queues[0].makeAndModel, "Velmor Mill Driver");
    EXPECT_EQ(queues[0].deviceUri, server.deviceUri());
    platform::PrinterQueueDetails mill;
    ASSERT_TRUE(platform::findPrinterQueue("Mill", mill));
    EXPECT_EQ(mill.queue.deviceUri, server.deviceUri());
    EXPECT_EQ(mill.state, platform::kPrinterStateIdle);

    ASSERT_TRUE(server.describeQueue("Mill", "Bench mill in room 2")) << server.error();
    ASSERT_TRUE(server.stopQueue("Mill")) << server.error();
    ASSERT_TRUE(platform::findPrinterQueue("Mill", mill));
    EXPECT_EQ(mill.info, "Bench mill in room 2");
    EXPECT_NE(mill.state, platform::kPrinterStateIdle);
    std::string error;
    EXPECT_FALSE(platform::findPrinterQueue("mill", mill, &error)) << "queue names are exact";
    EXPECT_NE(error.find("mill"), std::string::npos);
}

} // namespace
