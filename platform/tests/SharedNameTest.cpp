// Program-given object names become one safe, distinct path component in the user's namespace.
#include "platform/SharedName.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {
namespace {

std::string prefix(const std::string& kind)
{
    return "/carvona-" + std::to_string(geteuid()) + "-" + kind + "-";
}

TEST(SharedNameTest, PlainNamesStayReadable)
{
    EXPECT_EQ(sharedObjectName("mutex", "Carvona1.0"), prefix("mutex") + "Carvona1.0");
    EXPECT_EQ(sharedObjectName("event", "ENABLE-DND"), prefix("event") + "ENABLE-DND");
    EXPECT_EQ(sharedObjectName("mem", "TAVCommon_Mem"), prefix("mem") + "TAVCommon_Mem");
}

TEST(SharedNameTest, LocalPrefixIsTheSessionNamespace)
{
    EXPECT_EQ(sharedObjectName("event", "Local\\TAV-OUTPUT"), sharedObjectName("event", "TAV-OUTPUT"));
}

TEST(SharedNameTest, HostileNamesStayOneComponent)
{
    const std::string kNames[] = {
        "..",
        ".",
        "../../etc/passwd",
        "/",
        "a/b",
        "Global\\Mill_COM",
        "Global\\..\\..\\x",
        std::string("nul\0inside", 10),
        "IPC Memory for Mill",
        "\xE5\xB7\xA5\xE5\x85\xB7",
        std::string(1000, '/'),
        std::string(1000, 'a'),
    };
    for (const std::string& name : kNames) {
        SCOPED_TRACE(name);
        const std::string result = sharedObjectName("mutex", name);
        EXPECT_EQ(result.rfind(prefix("mutex"), 0), 0u);
        EXPECT_EQ(result.find('/', 1), std::string::npos);
        EXPECT_EQ(result.find('\0'), std::string::npos);
        EXPECT_EQ(result.find('\\'), std::string::npos);
        EXPECT_LE(result.size(), 240u);
        EXPECT_NE(result.substr(1), ".");
        EXPECT_NE(result.substr(1), "..");
    }
}

TEST(SharedNameTest, DistinctNamesStayDistinct)
{
    const std::string kNames[] = {
        "a/b",
        "a\\b",
        "a_b",
        "a b",
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): split so that the escape ends before the b
        "a\xff"
        "b",
        "a/b~",
        "Global\\X",
        "Global/X",
        "Global_X",
        std::string(200, 'a'),
        std::string(201, 'a'),
        std::string(200, 'a') + "b",
        "a_b~0000000000000000",
    };
    std::set<std::string> seen;
    for (const std::string& name : kNames)
        EXPECT_TRUE(seen.insert(sharedObjectName("mutex", name)).second) << name;
}

TEST(SharedNameTest, KindsAreSeparateNamespaces)
{
    EXPECT_NE(sharedObjectName("mutex", "X"), sharedObjectName("event", "X"));
}

// A namespace keeps whole programs apart (tests run several side by side); its own unsafe bytes
// are dropped, so it can neither add a path component nor merge into the kind.
TEST(SharedNameTest, NamespaceFromTheEnvironmentSeparatesPrograms)
{
    const std::string plain = sharedObjectName("mutex", "Carvona1.0");
    const std::string plainSocket = localSocketPath("TAV Main Window");
    ASSERT_EQ(setenv("CARVONA_OBJECT_NAMESPACE", "t1/../x.y", 1), 0);
    const std::string spaced = sharedObjectName("mutex", "Carvona1.0");
    const std::string spacedSocket = localSocketPath("TAV Main Window");
    ASSERT_EQ(unsetenv("CARVONA_OBJECT_NAMESPACE"), 0);
    EXPECT_EQ(spaced, "/carvona-" + std::to_string(geteuid()) + ".t1xy-mutex-Carvona1.0");
    EXPECT_NE(spacedSocket, plainSocket);
    EXPECT_EQ(sharedObjectName("mutex", "Carvona1.0"), plain);
}

TEST(SharedNameTest, OnlyASocketOfTheUserCountsAsOwn)
{
    EXPECT_FALSE(isOwnSocket("/nonexistent/socket"));
    EXPECT_FALSE(isOwnSocket("/proc/self/exe")) << "not a socket";
}

TEST(SharedNameTest, SocketPathIsOneFileInTheRuntimeFolder)
{
    const std::string path = localSocketPath("TAV Main Window");
    const std::string file = path.substr(path.rfind('/') + 1);
    EXPECT_EQ(file, sharedObjectName("socket", "TAV Main Window").substr(1));
    EXPECT_EQ(path[0], '/');
}

} // namespace
} // namespace platform

namespace {

// A socket file left at `path`, as a server that ended without closing leaves it.
bool leaveSocketAt(const std::string& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (fd < 0 || path.size() >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return bound;
}

} // namespace

// A test program that gave itself a namespace takes its sockets with it at the end, and only
// its own: another namespace's socket and a file that is no socket stay.
TEST(SharedNameTest, RemovingANamespaceTakesItsSocketsToo)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("carvona-sockets-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    ASSERT_EQ(setenv("XDG_RUNTIME_DIR", folder.c_str(), 1), 0);
    ASSERT_EQ(setenv("CARVONA_OBJECT_NAMESPACE", "other", 1), 0);
    const std::string others = platform::localSocketPath("TAV Main Window");
    ASSERT_EQ(setenv("CARVONA_OBJECT_NAMESPACE", "mine", 1), 0);
    const std::string mine = platform::localSocketPath("TAV Main Window");
    const std::string notASocket = platform::localSocketPath("IsDashpadWindow");
    ASSERT_TRUE(leaveSocketAt(others));
    ASSERT_TRUE(leaveSocketAt(mine));
    std::ofstream(notASocket) << "a file";

    platform::removeNamespaceObjects();

    EXPECT_FALSE(std::filesystem::exists(mine));
    EXPECT_TRUE(std::filesystem::exists(others));
    EXPECT_TRUE(std::filesystem::exists(notASocket));
    ASSERT_EQ(unsetenv("CARVONA_OBJECT_NAMESPACE"), 0);
    ASSERT_EQ(unsetenv("XDG_RUNTIME_DIR"), 0);
    std::filesystem::remove_all(folder);
}
