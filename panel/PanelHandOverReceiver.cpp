/*
 * Takes one file path per connection over a local socket and passes it to the accept_ callback. A
 * message is a four-byte length followed by the path and its NUL. receive() returns without
 * consuming anything until the whole message has arrived, so it can be called again as data comes
 * in. The "handled" property marks a socket that is finished, whether refused or accepted.
 */
#include "panel/PanelHandOverReceiver.h"

#include "app/gui/CopyDataChannel.h"

#include "platform/SharedName.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QVariant>

#include <cstdint>
#include <filesystem>

namespace {

/// The name the main program finds the panel by.
constexpr const char* kWindowName = "IsDashpadWindow";
constexpr int kLengthBytes = 4;
/// A sender that has not sent its whole message by then is dropped.
constexpr int kReceiveMs = 5000;
constexpr std::int32_t kAnswer = 1;

// Assembles the length with the low byte first, whatever the byte order of the processor: 05 01 00
// 00 gives 5 + 256 = 261. At least four bytes must be present.
std::int32_t readInt32(const QByteArray& bytes)
{
    std::uint32_t bits = 0;
    for (int i = 0; i < kLengthBytes; ++i)
        bits |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    return static_cast<std::int32_t>(bits);
}

void refuse(QLocalSocket* socket)
{
    // Marked before abort(), so that a further receive() for this socket returns at once.
    socket->setProperty("handled", true);
    socket->abort();
}

} // namespace

PanelHandOverReceiver::PanelHandOverReceiver(std::function<void(const std::string&)> accept, QObject* parent) :
    QObject(parent), accept_(std::move(accept)), server_(new QLocalServer(this))
{
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, [this] {
        gui::acceptConnections(*server_, this, kReceiveMs, [this](QLocalSocket* socket) { receive(socket); });
    });
}

PanelHandOverReceiver::~PanelHandOverReceiver()
{
    // Stops listening while accept_ still exists; the server object itself is deleted later as a
    // child of this one.
    server_->close();
}

std::string PanelHandOverReceiver::socketPath()
{
    return platform::localSocketPath(kWindowName);
}

bool PanelHandOverReceiver::listen()
{
    return gui::listenForUser(*server_, socketPath());
}

void PanelHandOverReceiver::receive(QLocalSocket* socket)
{
    if (socket->property("handled").toBool() || socket->bytesAvailable() < kLengthBytes)
        return;
    // The sender's user is checked before the content of the message is looked at.
    if (!platform::isSocketPeerCurrentUser(socket->socketDescriptor())) {
        refuse(socket);
        return;
    }
    // Peeking leaves the length in the buffer, so a call that finds the message incomplete can
    // start over from the same bytes.
    const std::int32_t length = readInt32(socket->peek(kLengthBytes));
    if (length < kMinBytes || length > kMaxBytes) {
        refuse(socket);
        return;
    }
    if (socket->bytesAvailable() < kLengthBytes + length)
        return; // more may come; a sender that stops short is dropped by the timer
    (void)socket->read(kLengthBytes);
    const QByteArray data = socket->read(length);
    // The path and its NUL, and nothing after it.
    if (data.back() != '\0' || data.indexOf('\0') != length - 1) {
        refuse(socket);
        return;
    }
    const std::string path(data.constData(), static_cast<std::size_t>(length - 1));
    std::error_code failed;
    // symlink_status() does not follow links, so a symbolic link is refused even when it points to
    // a regular file. A path that cannot be examined is refused as well, without an exception.
    if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, failed))) {
        refuse(socket);
        return;
    }
    // Set before the callback, so that a receive() arriving while it runs cannot deliver the same
    // path twice.
    socket->setProperty("handled", true);
    accept_(path);
    // The answer has the same low-byte-first form as the length, 01 00 00 00, and is written only
    // once accept_ has returned.
    QByteArray answer(kLengthBytes, '\0');
    answer[0] = static_cast<char>(kAnswer);
    socket->write(answer);
    socket->flush();
    socket->disconnectFromServer();
}
