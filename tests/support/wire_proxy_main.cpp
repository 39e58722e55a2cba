// SPDX-License-Identifier: MIT
// wire-proxy --to PORT [--delay-ms N] [--max-connections N]
//
// The tests' round-trip-counting proxy as a program of its own, for trying things by hand and
// for benchmarks in other processes. It prints the port it listens on, then takes one
// command a line on its standard input until that ends:
//   count        prints "<round trips> <connections accepted>"
//   reset        zeroes the counts
//   delay N      N ms added round trip from now on
//   drop-commit  loses the answer of the next COMMIT
//   drop-all     closes every connection
#include "WireProxy.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

namespace {

int usage()
{
    std::cerr << "usage: wire-proxy --to PORT [--delay-ms N] [--max-connections N]\n";
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    long to = 0;
    long delay = 0;
    WireProxy::Limits limits;
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(argv[i], "--to") && hasValue)
            to = std::strtol(argv[++i], nullptr, 10);
        else if (!std::strcmp(argv[i], "--delay-ms") && hasValue)
            delay = std::strtol(argv[++i], nullptr, 10);
        else if (!std::strcmp(argv[i], "--max-connections") && hasValue)
            limits.connections = int(std::strtol(argv[++i], nullptr, 10));
        else
            return usage();
    }
    if (to <= 0 || to > 65535 || delay < 0 || limits.connections <= 0)
        return usage();
    try {
        WireProxy proxy(static_cast<std::uint16_t>(to), std::chrono::milliseconds(delay), limits);
        std::cout << proxy.port() << std::endl;
        for (std::string line; std::getline(std::cin, line);) {
            if (line == "count")
                std::cout << proxy.roundTrips() << ' ' << proxy.connectionsAccepted() << std::endl;
            else if (line == "reset")
                proxy.resetCounts();
            else if (line.rfind("delay ", 0) == 0)
                proxy.setRoundTripDelay(std::chrono::milliseconds(std::strtol(line.c_str() + 6, nullptr, 10)));
            else if (line == "drop-commit")
                proxy.dropNextCommitAnswer();
            else if (line == "drop-all")
                proxy.dropAllConnections();
            else if (!line.empty())
                std::cerr << "wire-proxy: unknown command: " << line << '\n';
        }
    } catch (const std::exception &e) {
        std::cerr << "wire-proxy: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
