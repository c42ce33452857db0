// Handing a file from a second start of the program to the running one. The running main window
// listens on a local socket named from its window class "TAV Main Window" and the user (readable
// and writable by the user only); a second start sends one frame of exactly 1024 bytes holding
// the path with its terminating NUL and waits for a one-byte acknowledgement.
#pragma once

#include <QByteArray>
#include <QObject>

#include <functional>
#include <string>

class QLocalServer;
class QLocalSocket;

inline constexpr int kHandOverFrameBytes = 1024;
inline constexpr const char* kMainWindowClass = "TAV Main Window";

/// The socket path of the running main window.
[[nodiscard]] std::string HandOverSocketPath();

/// The frame for `path`, or empty when the path does not fit (more than 1023 bytes).
[[nodiscard]] QByteArray MakeHandOverFrame(const std::string& path);
/// The path a received frame holds; false when the frame is not exactly 1024 bytes with a NUL.
[[nodiscard]] bool ReadHandOverFrame(const QByteArray& frame, std::string& path);

/// What became of a path sent to the running main window.
enum class HandOverResult {
    Taken,    ///< the window took it and opens it
    Refused,  ///< the window answered that it cannot take a file now
    TooLong,  ///< the path does not fit a frame (more than 1023 bytes)
    NoWindow, ///< no window of ours listens
    NoAnswer, ///< the window did not answer in time
};

/// Sends `path` to the running main window and waits for its answer (at most `timeoutMs`).
[[nodiscard]] HandOverResult SendToRunningInstance(const std::string& path, int timeoutMs);

/// The receiving end, owned by the main window. Each connection may deliver one frame; a frame
/// that is short, oversized or without a NUL is dropped unread.
class HandOverServer : public QObject {
    Q_OBJECT
public:
    /// `handler` gets each whole frame and answers whether it was taken.
    HandOverServer(std::function<bool(const QByteArray&)> handler, QObject* parent = nullptr);
    ~HandOverServer() override;
    /// Starts listening, replacing a socket file left by a program that ended without closing
    /// it (only one instance runs: the single-instance mutex says so). False when that fails.
    bool listen();

private:
    void accept();
    void receive(QLocalSocket* socket);

    std::function<bool(const QByteArray&)> handler_;
    QLocalServer* server_;
};
