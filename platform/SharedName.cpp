// Sanitising of shared object names. The per-user prefix keeps one user's objects apart from
// another's and also means the component can never be "." or "..".
#include "platform/SharedName.h"

#include "platform/Check.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr std::size_t kMaxKeptBytes = 160;

bool isKept(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
}

std::uint64_t fnv1a(std::string_view bytes)
{
    std::uint64_t h = 1469598103934665603ull;
    for (char c : bytes) {
        h ^= static_cast<std::uint8_t>(c);
        h *= 1099511628211ull;
    }
    return h;
}

// ".<namespace>" from $CARVONA_OBJECT_NAMESPACE, or empty.
std::string objectNamespace()
{
    constexpr std::size_t kMaxNamespaceBytes = 32;
    const char* value = std::getenv("CARVONA_OBJECT_NAMESPACE");
    std::string kept;
    for (const char* c = value; c != nullptr && *c != '\0' && kept.size() < kMaxNamespaceBytes; ++c) {
        if (isKept(*c) && *c != '.')
            kept.push_back(*c);
    }
    return kept.empty() ? std::string() : "." + kept;
}

} // namespace

std::string sharedObjectName(std::string_view kind, std::string_view name)
{
    for (char c : kind)
        CARVONA_CHECK(c >= 'a' && c <= 'z', "object kinds are lower-case words");
    constexpr std::string_view kLocalPrefix = "Local\\";
    if (name.substr(0, kLocalPrefix.size()) == kLocalPrefix)
        name.remove_prefix(kLocalPrefix.size());

    std::string kept;
    bool changed = name.size() > kMaxKeptBytes;
    for (char c : name.substr(0, kMaxKeptBytes)) {
        if (isKept(c)) {
            kept.push_back(c);
        } else {
            kept.push_back('_');
            changed = true;
        }
    }
    std::string result = "/carvona-" + std::to_string(static_cast<unsigned long>(geteuid())) + objectNamespace() + "-" +
                         std::string(kind) + "-" + kept;
    if (changed) {
        static constexpr char kDigits[] = "0123456789abcdef";
        const std::uint64_t hash = fnv1a(name);
        result.push_back('~');
        for (int shift = 60; shift >= 0; shift -= 4)
            result.push_back(kDigits[(hash >> shift) & 0xF]);
    }
    CARVONA_CHECK(result.find('/', 1) == std::string::npos && result.size() <= 240,
                  "a shared object name must stay one short path component");
    return result;
}

namespace {

// $XDG_RUNTIME_DIR when it is an absolute folder, else /tmp.
std::filesystem::path socketFolder()
{
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/') {
        std::error_code error;
        if (std::filesystem::is_directory(runtime, error))
            return runtime;
    }
    return "/tmp";
}

} // namespace

std::string localSocketPath(std::string_view name)
{
    return (socketFolder() / sharedObjectName("socket", name).substr(1)).string();
}

bool isOwnSocket(const std::string& path)
{
    struct stat info { };
    return lstat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) && info.st_uid == geteuid();
}

bool isSocketPeerCurrentUser(long long descriptor)
{
    if (descriptor < 0)
        return false;
    struct ucred peer { };
    socklen_t size = sizeof(peer);
    return getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           size == sizeof(peer) && peer.uid == geteuid();
}

void removeNamespaceObjects()
{
    const std::string space = objectNamespace();
    if (space.empty())
        return;
    const std::string prefix = "carvona-" + std::to_string(static_cast<unsigned long>(geteuid())) + space + "-";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", error)) {
        const std::string file = entry.path().filename().string();
        if (file.compare(0, prefix.size(), prefix) == 0)
            std::filesystem::remove(entry.path(), error);
    }
    // The local sockets of the namespace: a server that ended without closing leaves its file.
    for (const auto& entry : std::filesystem::directory_iterator(socketFolder(), error)) {
        const std::string file = entry.path().filename().string();
        if (file.compare(0, prefix.size(), prefix) == 0 && isOwnSocket(entry.path().string()))
            std::filesystem::remove(entry.path(), error);
    }
}

} // namespace platform
