// Frames over a local socket between two starts of the program.
#include "app/shell/InstanceHandOver.h"

#include "app/gui/CopyDataChannel.h"

#include "platform/SharedName.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QVariant>

namespace {

constexpr int kConnectMs = 1000;
/// A client that has not sent its frame by then is dropped.
constexpr int kReceiveMs = 2000;
constexpr char kTaken = 1;
constexpr char kNotTaken = 0;

} // namespace

std::string HandOverSocketPath()
{
    return platform::localSocketPath(kMainWindowClass);
}

QByteArray MakeHandOverFrame(const std::string& path)
{
    if (path.size() + 1 > static_cast<std::size_t>(kHandOverFrameBytes))
        return {};
    QByteArray frame(kHandOverFrameBytes, '\0');
    std::copy(path.begin(), path.end(), frame.begin());
    return frame;
}

bool ReadHandOverFrame(const QByteArray& frame, std::string& path)
{
    if (frame.size() != kHandOverFrameBytes)
        return false;
    const qsizetype end = frame.indexOf('\0');
    if (end < 0)
        return false;
    path.assign(frame.constData(), static_cast<std::size_t>(end));
    return true;
}

HandOverResult SendToRunningInstance(const std::string& path, int timeoutMs)
{
    const QByteArray frame = MakeHandOverFrame(path);
    if (frame.isEmpty())
        return HandOverResult::TooLong;
    const std::string server = HandOverSocketPath();
    if (!platform::isOwnSocket(server))
        return HandOverResult::NoWindow; // nobody of ours listens there
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(server));
    if (!socket.waitForConnected(kConnectMs))
        return HandOverResult::NoWindow;
    if (socket.write(frame) != frame.size() || !socket.waitForBytesWritten(timeoutMs))
        return HandOverResult::NoAnswer;
    if (!socket.waitForReadyRead(timeoutMs))
        return HandOverResult::NoAnswer;
    const QByteArray answer = socket.read(1);
    socket.disconnectFromServer();
    return answer.size() == 1 && answer[0] == kTaken ? HandOverResult::Taken : HandOverResult::Refused;
}

HandOverServer::HandOverServer(std::function<bool(const QByteArray&)> handler, QObject* parent) :
    QObject(parent), handler_(std::move(handler)), server_(new QLocalServer(this))
{
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &HandOverServer::accept);
}

HandOverServer::~HandOverServer()
{
    server_->close();
}

bool HandOverServer::listen()
{
    return gui::listenForUser(*server_, HandOverSocketPath());
}

void HandOverServer::accept()
{
    gui::acceptConnections(*server_, this, kReceiveMs, [this](QLocalSocket* socket) { receive(socket); });
}

void HandOverServer::receive(QLocalSocket* socket)
{
    if (socket->property(gui::kHandledProperty).toBool())
        return;
    const qint64 available = socket->bytesAvailable();
    if (available < kHandOverFrameBytes)
        return; // more may come; a sender that stops short is dropped by the timer
    socket->setProperty(gui::kHandledProperty, true);
    const QByteArray frame = socket->readAll();
    std::string ignored;
    bool taken = false;
    if (available == kHandOverFrameBytes && ReadHandOverFrame(frame, ignored)) {
        QPointer<QLocalSocket> guard(socket);
        taken = handler_(frame);
        if (guard == nullptr)
            return;
    }
    const char answer = taken ? kTaken : kNotTaken;
    socket->write(&answer, 1);
    socket->flush();
    socket->disconnectFromServer();
}
