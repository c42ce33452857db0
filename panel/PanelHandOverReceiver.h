// The receiving end of the main program's hand-over: command files to send wait in the panel's
// pending list. A message is an int32 count n (2 to 1024, little-endian) and n bytes: a path
// with its NUL. It is taken only whole, only from a program of the same user and only when it
// names an existing regular file (the file is deleted once it was sent); it is answered with an
// int32 1. Anything else is dropped unanswered.
#pragma once

#include <QObject>

#include <functional>
#include <string>

class QLocalServer;
class QLocalSocket;

class PanelHandOverReceiver : public QObject {
    Q_OBJECT
public:
    static constexpr int kMinBytes = 2;
    static constexpr int kMaxBytes = 1024;

    /// `accept` gets each path taken.
    explicit PanelHandOverReceiver(std::function<void(const std::string& path)> accept, QObject* parent = nullptr);
    ~PanelHandOverReceiver() override;

    /// Listens on the panel's socket (the user's alone); false when that fails.
    bool listen();
    /// The socket the main program reaches the panel at.
    [[nodiscard]] static std::string socketPath();

private:
    void receive(QLocalSocket* socket);

    std::function<void(const std::string&)> accept_;
    QLocalServer* server_;
};
