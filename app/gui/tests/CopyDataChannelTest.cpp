// The byte-frame channel between programs: a whole frame is answered with the receiver's
// number; empty, oversized and short frames are never handed on; nobody listening is a plain
// failure. Senders run on a thread of their own while this thread serves the receiver.
#include "app/gui/CopyDataChannel.h"

#include "platform/SharedName.h"

#include <QCoreApplication>
#include <QLocalSocket>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

namespace {

using namespace std::chrono_literals;

/// Runs `work` on a thread while this thread serves events; its result.
template <typename Work> auto whileServing(Work work)
{
    auto result = std::async(std::launch::async, work);
    while (result.wait_for(5ms) != std::future_status::ready)
        QCoreApplication::processEvents();
    return result.get();
}

/// Writes `bytes` raw and tells whether any answer came before the receiver hung up.
bool rawFrameAnswered(const std::string& path, const QByteArray& bytes)
{
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(path));
    if (!socket.waitForConnected(1000))
        return false;
    socket.write(bytes);
    socket.waitForBytesWritten(1000);
    if (!socket.waitForReadyRead(3000))
        return false;
    return socket.bytesAvailable() > 0;
}

class CopyDataChannelTest : public testing::Test {
protected:
    CopyDataChannelTest() { EXPECT_TRUE(receiver.listen(path)); }

    std::string path = platform::localSocketPath("CopyDataChannelTest");
    std::vector<QByteArray> received;
    gui::CopyDataReceiver receiver{[this](const QByteArray& data) {
        received.push_back(data);
        return static_cast<std::int32_t>(-data.size());
    }};
};

TEST_F(CopyDataChannelTest, WholeFrameIsAnsweredWithTheReceiversNumber)
{
    const QByteArray path0("/spool/tavp_0000_a.prn\0", 23);
    std::int32_t answer = 0;
    ASSERT_TRUE(whileServing([&] { return gui::sendCopyData(path, path0, 3000, answer); }));
    EXPECT_EQ(answer, -23);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], path0);
    EXPECT_TRUE(whileServing([&] { return gui::isCopyDataReceiverListening(path); }));
}

TEST_F(CopyDataChannelTest, BadFramesAreNeverHandedOn)
{
    std::int32_t answer = 0;
    EXPECT_FALSE(gui::sendCopyData(path, QByteArray(), 1000, answer));
    EXPECT_FALSE(gui::sendCopyData(path, QByteArray(gui::kMaxCopyDataBytes + 1, 'x'), 1000, answer));
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"length zero", QByteArray("\0\0\0\0", 4)},
        {"negative length", QByteArray("\xff\xff\xff\xff"
                                       "abc",
                                       7)},
        {"oversized length", QByteArray("\x01\x00\x01\x00"
                                        "abc",
                                        7)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(whileServing([&] { return rawFrameAnswered(path, c.bytes); }));
    }
    EXPECT_TRUE(received.empty());
}

TEST(CopyDataChannelNobody, SendToNobodyFails)
{
    const std::string nobody = platform::localSocketPath("CopyDataChannelTest nobody");
    std::int32_t answer = 7;
    EXPECT_FALSE(gui::isCopyDataReceiverListening(nobody));
    EXPECT_FALSE(gui::sendCopyData(nobody, "x", 1000, answer));
    EXPECT_EQ(answer, 7);
}

} // namespace
