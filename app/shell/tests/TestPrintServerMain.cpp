// The tests' own print server as a program, for walking through the program by hand and for the
// pictures: starts it with one capturing queue per argument "<queue>=<driver>", prints the
// server's socket (what CUPS_SERVER must hold) and its capture folder, and serves until its
// standard input closes.
//   Usage: carvona-test-print-server larch-1="Velmor Larch" cedar-1="Velmor Cedar"
#include "platform/tests/TestPrintServer.h"

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    platform::test::TestPrintServer server;
    if (!server.running()) {
        std::fprintf(stderr, "carvona-test-print-server: %s\n", server.error().c_str());
        return 1;
    }
    for (int i = 1; i < argc; ++i) {
        const std::string queue = argv[i];
        const std::size_t equals = queue.find('=');
        if (equals == std::string::npos || !server.addQueue(queue.substr(0, equals), queue.substr(equals + 1))) {
            std::fprintf(stderr, "carvona-test-print-server: cannot add \"%s\": %s\n", argv[i], server.error().c_str());
            return 2;
        }
    }
    std::cout << server.socketPath().string() << "\n" << server.captureFolder().string() << std::endl;
    for (std::string line; std::getline(std::cin, line);) { }
    return 0;
}
