// Frames of bytes between our programs over local sockets.
#include "app/gui/CopyDataChannel.h"

#include "platform/SharedName.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <QVariant>

#include <filesystem>

namespace gui {

namespace {

constexpr int kConnectMs = 1000;
/// A sender that has not sent its whole frame by then is dropped.
constexpr int kReceiveMs = 5000;
constexpr int kLengthBytes = 4;

QByteArray int32Bytes(std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    QByteArray bytes(kLengthBytes, '\0');
    for (int i = 0; i < kLengthBytes; ++i)
        bytes[i] = static_cast<char>((bits >> (8 * i)) & 0xFFu);
    return bytes;
}

std::int32_t readInt32(const QByteArray& bytes)
{
    std::uint32_t bits = 0;
    for (int i = 0; i < kLengthBytes; ++i)
        bits |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
    return static_cast<std::int32_t>(bits);
}

} // namespace

bool isCopyDataReceiverListening(const std::string& socketPath)
{
    if (!platform::isOwnSocket(socketPath))
        return false;
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(socketPath));
    const bool connected = socket.waitForConnected(kConnectMs);
    socket.abort();
    return connected;
}

bool sendCopyData(const std::string& socketPath, const QByteArray& data, int timeoutMs, std::int32_t& answer)
{
    if (data.isEmpty() || data.size() > kMaxCopyDataBytes || !platform::isOwnSocket(socketPath))
        return false;
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(socketPath));
    if (!socket.waitForConnected(kConnectMs))
        return false;
    const QByteArray frame = int32Bytes(static_cast<std::int32_t>(data.size())) + data;
    if (socket.write(frame) != frame.size() || !socket.waitForBytesWritten(timeoutMs))
        return false;
    while (socket.bytesAvailable() < kLengthBytes) {
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    }
    answer = readInt32(socket.read(kLengthBytes));
    socket.disconnectFromServer();
    return true;
}

CopyDataReceiver::CopyDataReceiver(std::function<std::int32_t(const QByteArray&)> handler, QObject* parent) :
    QObject(parent), handler_(std::move(handler)), server_(new QLocalServer(this))
{
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &CopyDataReceiver::accept);
}

CopyDataReceiver::~CopyDataReceiver()
{
    server_->close();
}

bool CopyDataReceiver::listen(const std::string& socketPath)
{
    return listenForUser(*server_, socketPath);
}

void CopyDataReceiver::accept()
{
    acceptConnections(*server_, this, kReceiveMs, [this](QLocalSocket* socket) { receive(socket); });
}

bool listenForUser(QLocalServer& server, const std::string& socketPath)
{
    const QString path = QString::fromStdString(socketPath);
    QLocalServer::removeServer(path);
    if (!server.listen(path))
        return false;
    std::error_code ignored;
    std::filesystem::permissions(socketPath, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::replace, ignored);
    return true;
}

void acceptConnections(QLocalServer& server, QObject* context, int dropAfterMs,
                       const std::function<void(QLocalSocket*)>& receive)
{
    while (QLocalSocket* socket = server.nextPendingConnection()) {
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        const QPointer<QLocalSocket> guard(socket);
        // Queued: a receiver that shows a box runs a nested event loop, in which the socket
        // may be deleted (its sender gave up); returning into the socket's own signal code
        // afterwards would use freed memory.
        const auto deliver = [receive, guard] {
            if (guard != nullptr)
                receive(guard.data());
        };
        QObject::connect(socket, &QLocalSocket::readyRead, context, deliver, Qt::QueuedConnection);
        QTimer::singleShot(dropAfterMs, context, [guard] {
            if (guard != nullptr && !guard->property(kHandledProperty).toBool())
                guard->abort();
        });
        if (socket->bytesAvailable() > 0)
            QMetaObject::invokeMethod(context, deliver, Qt::QueuedConnection);
    }
}

void CopyDataReceiver::receive(QLocalSocket* socket)
{
    if (socket->property(kHandledProperty).toBool() || socket->bytesAvailable() < kLengthBytes)
        return;
    const std::int32_t length = readInt32(socket->peek(kLengthBytes));
    if (length < 1 || length > kMaxCopyDataBytes) {
        socket->setProperty(kHandledProperty, true);
        socket->abort();
        return;
    }
    if (socket->bytesAvailable() < kLengthBytes + length)
        return; // more may come; a sender that stops short is dropped by the timer
    socket->setProperty(kHandledProperty, true);
    (void)socket->read(kLengthBytes);
    const QByteArray data = socket->read(length);
    QPointer<QLocalSocket> guard(socket);
    const std::int32_t answer = handler_(data);
    if (guard == nullptr)
        return;
    socket->write(int32Bytes(answer));
    socket->flush();
    socket->disconnectFromServer();
}

} // namespace gui
