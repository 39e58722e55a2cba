// SPDX-License-Identifier: MIT
#include "WireProxy.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <deque>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const char *what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

void closeFd(int &fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

void setNonBlocking(int fd)
{
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

sockaddr_in loopback(std::uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

std::uint32_t bigEndian32(const unsigned char *p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// Follows both sides of one PostgreSQL conversation far enough to find the server's
// CommandComplete of a COMMIT. The client is read only during the start-up (length-prefixed
// packets with no type byte), to know which of the server's first bytes are one-byte answers
// to an SSL or GSS encryption request; the server's side is read message by message (a type
// byte and a length). Once encryption is accepted the bytes are opaque.
class PgStream {
public:
    static constexpr std::size_t none = std::size_t(-1);

    void clientBytes(const unsigned char *p, std::size_t n)
    {
        for (std::size_t i = 0; i < n && !clientStarted_ && !opaque_;) {
            if (clientHeaderLength_ < 8) {
                clientHeader_[clientHeaderLength_++] = p[i++];
                if (clientHeaderLength_ == 8)
                    startPacket();
                continue;
            }
            const std::size_t take = std::min<std::size_t>(clientSkip_, n - i);
            i += take;
            clientSkip_ -= take;
            if (clientSkip_ == 0)
                clientHeaderLength_ = 0;
        }
    }

    // Where in these bytes the CommandComplete of a COMMIT starts (0 when its first bytes came
    // in an earlier read), or none.
    std::size_t serverBytes(const unsigned char *p, std::size_t n)
    {
        std::size_t start = (headerLength_ > 0) ? 0 : none;
        for (std::size_t i = 0; i < n && !opaque_;) {
            if (headerLength_ == 0 && singleByteAnswers_ > 0) {
                --singleByteAnswers_;
                // 'S' or 'G': the rest is encrypted.
                if (p[i++] != 'N')
                    opaque_ = true;
                continue;
            }
            if (headerLength_ < 5) {
                if (headerLength_ == 0)
                    start = i;
                header_[headerLength_++] = p[i++];
                if (headerLength_ == 5) {
                    const std::uint32_t length = bigEndian32(header_ + 1);
                    if (length < 4) {
                        opaque_ = true; // not a conversation this can follow
                        break;
                    }
                    bodyLeft_ = length - 4;
                    tag_.clear();
                    if (bodyLeft_ == 0)
                        headerLength_ = 0;
                }
                continue;
            }
            const std::size_t take = std::min<std::size_t>(bodyLeft_, n - i);
            if (header_[0] == 'C' && tag_.size() < 16)
                tag_.append(reinterpret_cast<const char *>(p + i), std::min<std::size_t>(take, 16 - tag_.size()));
            i += take;
            bodyLeft_ -= take;
            if (bodyLeft_ == 0) {
                headerLength_ = 0;
                if (header_[0] == 'C' && tag_ == std::string("COMMIT", 7))
                    return start;
            }
        }
        return none;
    }

private:
    void startPacket()
    {
        const std::uint32_t length = bigEndian32(clientHeader_);
        const std::uint32_t code = bigEndian32(clientHeader_ + 4);
        if (code == 80877103 || code == 80877104) // SSLRequest, GSSENCRequest
            ++singleByteAnswers_;
        else if (code != 80877102) // anything but a CancelRequest: the start-up message
            clientStarted_ = true;
        clientSkip_ = length > 8 ? length - 8 : 0;
        if (clientSkip_ == 0)
            clientHeaderLength_ = 0;
    }

    bool opaque_ = false;
    bool clientStarted_ = false;
    unsigned char clientHeader_[8] = {};
    int clientHeaderLength_ = 0;
    std::size_t clientSkip_ = 0;
    int singleByteAnswers_ = 0;
    unsigned char header_[5] = {};
    int headerLength_ = 0;
    std::size_t bodyLeft_ = 0;
    std::string tag_;
};

struct Chunk {
    std::string bytes;
    std::size_t sent = 0;
    Clock::time_point due;
};

// Bytes read from one socket, held until due, then written to the other.
struct Direction {
    std::deque<Chunk> held;
    std::size_t heldBytes = 0;

    bool headDue(Clock::time_point now) const { return !held.empty() && held.front().due <= now; }
    void clear()
    {
        held.clear();
        heldBytes = 0;
    }
};

} // namespace

struct WireProxy::State {
    std::uint16_t serverPort = 0;
    Limits limits;
    int listenFd = -1;
    int wakeFd = -1;
    std::uint16_t port = 0;
    std::atomic<long long> halfDelayMicros{0};
    std::atomic<bool> stopping{false};
    std::atomic<bool> dropAll{false};
    std::atomic<bool> refusing{false};
    std::atomic<bool> dropCommit{false};
    std::atomic<long long> dropped{0};

    mutable std::mutex countsMutex;
    long long total = 0;
    long long accepted = 0;
    long long refused = 0;
    std::map<int, Connection> records;
    int lastId = 0;

    struct Link {
        int id = 0;
        int client = -1;
        int server = -1;
        Direction up;   // client to server
        Direction down; // server to client
        bool closing = false; // one side is gone: pass on what is held, read nothing more
        bool awaitingAnswer = false;
        PgStream stream;
    };
    std::list<Link> links;
    std::thread thread;

    void wake()
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] auto ignored = ::write(wakeFd, &one, sizeof one);
    }

    void run();
    void acceptAll();
    void pump(Link &link, short clientEvents, short serverEvents);
    bool readInto(Link &link, bool fromClient);
    bool writeDue(Link &link, bool toServer);
    void finish(Link &link);
    void counted(Link &link);
};

WireProxy::WireProxy(std::uint16_t serverPort, std::chrono::milliseconds roundTripDelay)
    : WireProxy(serverPort, roundTripDelay, Limits{})
{
}

WireProxy::WireProxy(std::uint16_t serverPort, std::chrono::milliseconds roundTripDelay, Limits limits)
    : d(std::make_unique<State>())
{
    d->serverPort = serverPort;
    d->limits = limits;
    setRoundTripDelay(roundTripDelay);
    d->listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (d->listenFd < 0)
        fail("wire proxy: socket");
    const int one = 1;
    ::setsockopt(d->listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address = loopback(0);
    if (::bind(d->listenFd, reinterpret_cast<sockaddr *>(&address), sizeof address) < 0 || ::listen(d->listenFd, 128) < 0) {
        closeFd(d->listenFd);
        fail("wire proxy: listen");
    }
    socklen_t length = sizeof address;
    ::getsockname(d->listenFd, reinterpret_cast<sockaddr *>(&address), &length);
    d->port = ntohs(address.sin_port);
    d->wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (d->wakeFd < 0) {
        closeFd(d->listenFd);
        fail("wire proxy: eventfd");
    }
    d->thread = std::thread([state = d.get()] { state->run(); });
}

WireProxy::~WireProxy()
{
    d->stopping = true;
    d->wake();
    d->thread.join();
    for (auto &link : d->links) {
        closeFd(link.client);
        closeFd(link.server);
    }
    closeFd(d->listenFd);
    closeFd(d->wakeFd);
}

std::uint16_t WireProxy::port() const { return d->port; }

void WireProxy::setRoundTripDelay(std::chrono::milliseconds delay)
{
    d->halfDelayMicros = std::chrono::duration_cast<std::chrono::microseconds>(delay).count() / 2;
}

long long WireProxy::roundTrips() const
{
    std::lock_guard lock(d->countsMutex);
    return d->total;
}

long long WireProxy::connectionsAccepted() const
{
    std::lock_guard lock(d->countsMutex);
    return d->accepted;
}

long long WireProxy::connectionsRefused() const
{
    std::lock_guard lock(d->countsMutex);
    return d->refused;
}

std::vector<WireProxy::Connection> WireProxy::connections() const
{
    std::lock_guard lock(d->countsMutex);
    std::vector<Connection> all;
    for (const auto &[id, record] : d->records)
        all.push_back(record);
    return all;
}

void WireProxy::resetCounts()
{
    std::lock_guard lock(d->countsMutex);
    d->total = 0;
    d->accepted = 0;
    d->refused = 0;
    for (auto it = d->records.begin(); it != d->records.end();) {
        if (it->second.open) {
            it->second.roundTrips = 0;
            ++it;
        } else {
            it = d->records.erase(it);
        }
    }
}

void WireProxy::dropNextCommitAnswer() { d->dropCommit = true; }

long long WireProxy::commitAnswersDropped() const { return d->dropped; }

void WireProxy::refuseConnections(bool refuse)
{
    d->refusing = refuse;
}

void WireProxy::dropAllConnections()
{
    d->dropAll = true;
    d->wake();
}

void WireProxy::State::run()
{
    std::vector<pollfd> fds;
    while (!stopping) {
        if (dropAll.exchange(false)) {
            for (auto &link : links)
                finish(link);
            links.remove_if([](const Link &link) { return link.client < 0; });
        }
        const Clock::time_point now = Clock::now();
        int timeout = -1;
        fds.clear();
        fds.push_back({wakeFd, POLLIN, 0});
        fds.push_back({listenFd, POLLIN, 0});
        for (const Link &link : links) {
            short client = 0;
            short server = 0;
            if (!link.closing && link.up.heldBytes < limits.bytesPerDirection)
                client |= POLLIN;
            if (!link.closing && link.down.heldBytes < limits.bytesPerDirection)
                server |= POLLIN;
            for (const Direction *direction : {&link.up, &link.down}) {
                if (direction->held.empty())
                    continue;
                if (direction->headDue(now)) {
                    // Due but not written: the socket was full.
                    (direction == &link.up ? server : client) |= POLLOUT;
                } else {
                    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(direction->held.front().due - now);
                    timeout = timeout < 0 ? int(wait.count()) : std::min(timeout, int(wait.count()));
                }
            }
            fds.push_back({link.client, client, 0});
            fds.push_back({link.server, server, 0});
        }
        if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR)
            break;
        if (fds[0].revents) {
            std::uint64_t count;
            [[maybe_unused]] auto ignored = ::read(wakeFd, &count, sizeof count);
        }
        std::size_t at = 2;
        for (Link &link : links) {
            pump(link, fds[at].revents, fds[at + 1].revents);
            at += 2;
        }
        links.remove_if([](const Link &link) { return link.client < 0; });
        if (fds[1].revents)
            acceptAll();
    }
}

void WireProxy::State::acceptAll()
{
    for (;;) {
        int client = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return;
        if (refusing || int(links.size()) >= limits.connections) {
            {
                // Counted before the client can see the refusal.
                std::lock_guard lock(countsMutex);
                ++refused;
            }
            ::close(client);
            continue;
        }
        // The server is on this machine: its connect is as quick as a local call.
        int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = loopback(serverPort);
        if (server < 0 || ::connect(server, reinterpret_cast<sockaddr *>(&address), sizeof address) < 0) {
            closeFd(server);
            ::close(client);
            continue;
        }
        setNonBlocking(client);
        setNonBlocking(server);
        Link &link = links.emplace_back();
        link.client = client;
        link.server = server;
        std::lock_guard lock(countsMutex);
        link.id = ++lastId;
        ++accepted;
        records[link.id] = Connection{link.id, 0, true};
    }
}

void WireProxy::State::pump(Link &link, short clientEvents, short serverEvents)
{
    const short readable = POLLIN | POLLHUP | POLLERR;
    if (!link.closing && (clientEvents & readable) && !readInto(link, true))
        return;
    if (!link.closing && (serverEvents & readable) && !readInto(link, false))
        return;
    if (!writeDue(link, true) || !writeDue(link, false))
        return;
    if (link.closing && link.up.held.empty() && link.down.held.empty())
        finish(link);
}

// False when the link is finished.
bool WireProxy::State::readInto(Link &link, bool fromClient)
{
    char buffer[16384];
    Direction &direction = fromClient ? link.up : link.down;
    const std::size_t room = limits.bytesPerDirection - direction.heldBytes;
    const ssize_t n = ::recv(fromClient ? link.client : link.server, buffer, std::min(sizeof buffer, room), 0);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return true;
    if (n <= 0) {
        link.closing = true;
        return true;
    }
    const auto *bytes = reinterpret_cast<const unsigned char *>(buffer);
    std::size_t keep = std::size_t(n);
    if (fromClient) {
        link.stream.clientBytes(bytes, keep);
    } else {
        if (link.awaitingAnswer)
            counted(link);
        const std::size_t commit = link.stream.serverBytes(bytes, keep);
        if (commit != PgStream::none && dropCommit.exchange(false)) {
            ++dropped;
            keep = commit;
            closeFd(link.server);
            link.up.clear();
            link.closing = true;
        }
    }
    if (keep > 0) {
        const Clock::time_point due = Clock::now() + std::chrono::microseconds(halfDelayMicros.load());
        direction.held.push_back(Chunk{std::string(buffer, keep), 0, due});
        direction.heldBytes += keep;
    }
    return true;
}

// False when the link is finished.
bool WireProxy::State::writeDue(Link &link, bool toServer)
{
    Direction &direction = toServer ? link.up : link.down;
    const int fd = toServer ? link.server : link.client;
    const Clock::time_point now = Clock::now();
    while (direction.headDue(now)) {
        Chunk &chunk = direction.held.front();
        const ssize_t n = ::send(fd, chunk.bytes.data() + chunk.sent, chunk.bytes.size() - chunk.sent, MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EINTR))
            return true;
        if (n < 0) {
            finish(link);
            return false;
        }
        if (toServer)
            link.awaitingAnswer = true;
        chunk.sent += std::size_t(n);
        direction.heldBytes -= std::size_t(n);
        if (chunk.sent == chunk.bytes.size())
            direction.held.pop_front();
    }
    return true;
}

void WireProxy::State::finish(Link &link)
{
    closeFd(link.client);
    closeFd(link.server);
    link.up.clear();
    link.down.clear();
    std::lock_guard lock(countsMutex);
    if (auto it = records.find(link.id); it != records.end())
        it->second.open = false;
}

void WireProxy::State::counted(Link &link)
{
    link.awaitingAnswer = false;
    std::lock_guard lock(countsMutex);
    ++total;
    if (auto it = records.find(link.id); it != records.end())
        ++it->second.roundTrips;
}
