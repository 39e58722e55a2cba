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
#include <utility>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

// The few socket calls in which Winsock and POSIX differ. Sockets are not inherited by the
// programs a test starts: a copy there would keep a connection open that was closed here.
#ifdef _WIN32
using Socket = SOCKET;
constexpr Socket noSocket = INVALID_SOCKET;
constexpr int noSignal = 0;

int socketError() { return ::WSAGetLastError(); }
bool retryLater(int error) { return error == WSAEWOULDBLOCK || error == WSAEINTR; }
const std::error_category &socketErrors() { return std::system_category(); }
void closeSocket(Socket socket) { ::closesocket(socket); }

Socket openSocket(int type)
{
    static const bool started = [] {
        WSADATA data;
        return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    if (!started)
        return noSocket;
    return ::WSASocketW(AF_INET, type, 0, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
}

Socket acceptSocket(Socket listening)
{
    const Socket socket = ::accept(listening, nullptr, nullptr);
    if (socket != noSocket)
        ::SetHandleInformation(reinterpret_cast<HANDLE>(socket), HANDLE_FLAG_INHERIT, 0);
    return socket;
}

void setNonBlockingMode(Socket socket)
{
    u_long one = 1;
    ::ioctlsocket(socket, FIONBIO, &one);
}

int pollSockets(std::vector<pollfd> &fds, int timeout) { return ::WSAPoll(fds.data(), ULONG(fds.size()), timeout); }
#else
using Socket = int;
constexpr Socket noSocket = -1;
// Writing to a connection the peer has closed then fails with EPIPE instead of ending the test
// program with SIGPIPE.
constexpr int noSignal = MSG_NOSIGNAL;

int socketError() { return errno; }
bool retryLater(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }
const std::error_category &socketErrors() { return std::generic_category(); }
void closeSocket(Socket socket) { ::close(socket); }
Socket openSocket(int type) { return ::socket(AF_INET, type | SOCK_CLOEXEC, 0); }
Socket acceptSocket(Socket listening) { return ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC); }
void setNonBlockingMode(Socket socket) { ::fcntl(socket, F_SETFL, ::fcntl(socket, F_GETFL) | O_NONBLOCK); }
int pollSockets(std::vector<pollfd> &fds, int timeout) { return ::poll(fds.data(), fds.size(), timeout); }
#endif

// The default argument reads the last socket error at the call, so a caller that closes sockets
// first must save the error and pass it.
[[noreturn]] void fail(const char *what, int error = socketError())
{
    throw std::system_error(error, socketErrors(), what);
}

// Marks the socket as closed, so a second call does nothing and cannot close a descriptor number
// the system has given out again.
void closeFd(Socket &fd)
{
    if (fd != noSocket)
        closeSocket(fd);
    fd = noSocket;
}

// Without TCP_NODELAY the system could hold back small writes while it waits for an
// acknowledgement, adding a delay of its own to the one being simulated.
void setNonBlockingWithoutDelay(Socket fd)
{
    setNonBlockingMode(fd);
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char *>(&one), sizeof one);
}

sockaddr_in loopback(std::uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

// The casts come before the shifts because a byte promotes to int, where 0x80 << 24 would not fit.
// The bytes 00 00 00 0B give 11.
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

    // Collects eight bytes, a packet's length and code, and then skips the rest of that packet.
    // The counters are members because a packet may be split over several reads. Reading stops for
    // good at the start-up message or once the stream is opaque.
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
        // A header or body begun in an earlier read starts before these bytes, so the part of it
        // found here begins at 0.
        std::size_t start = (headerLength_ > 0) ? 0 : none;
        for (std::size_t i = 0; i < n && !opaque_;) {
            // These answers have no length, so they must be taken off before a byte is read as a
            // message type. The request was counted when it was read from the client, before it
            // was passed on, so its answer cannot arrive uncounted.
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
                    // The answer to COMMIT has length 11, which counts the length field itself and
                    // leaves 7 for the text and its closing zero byte.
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
                // The 7 takes in the closing zero byte, so the whole tag must match: ROLLBACK or
                // COMMIT PREPARED does not.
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
        // The length includes the eight bytes already read: an SSLRequest of 8 leaves nothing to
        // skip, a CancelRequest of 16 leaves 8.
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

    // Looks at the front alone, so bytes keep their order even when the delay is shortened while
    // some are held.
    bool headDue(Clock::time_point now) const { return !held.empty() && held.front().due <= now; }
    void clear()
    {
        held.clear();
        heldBytes = 0;
    }
};

} // namespace

// The proxy's thread runs run() and alone works on links until it has been joined; the test's
// thread reaches it through the atomics and wake(). Bytes go from readInto() into a Direction,
// wait there until due, and leave through writeDue(). The counts and records are shared, so both
// threads take countsMutex for them.
struct WireProxy::State {
    std::uint16_t serverPort = 0;
    Limits limits;
    Socket listenFd = noSocket;
    // A datagram socket sending to itself: what the poll wakes up for besides the sockets.
    Socket wakeFd = noSocket;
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
        Socket client = noSocket;
        Socket server = noSocket;
        Direction up;   // client to server
        Direction down; // server to client
        bool closing = false; // one side is gone: pass on what is held, read nothing more
        // Set when bytes are written to the server and cleared by its next bytes, so several
        // writes before an answer make one round trip.
        bool awaitingAnswer = false;
        PgStream stream;
    };
    std::list<Link> links;
    std::thread thread;

    // One byte makes the poll return. The socket does not block, so a full buffer cannot hold up
    // the caller, and then a wake-up is already waiting.
    void wake()
    {
        const char one = 1;
        ::send(wakeFd, &one, 1, 0);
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
    d->listenFd = openSocket(SOCK_STREAM);
    if (d->listenFd == noSocket)
        fail("wire proxy: socket");
    const int one = 1;
    ::setsockopt(d->listenFd, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char *>(&one), sizeof one);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    if (::bind(d->listenFd, reinterpret_cast<sockaddr *>(&address), sizeof address) < 0 || ::listen(d->listenFd, 128) < 0) {
        // Saved first, as closing the socket may change the last error. A constructor that throws
        // runs no destructor, so the socket must be closed here.
        const int error = socketError();
        closeFd(d->listenFd);
        fail("wire proxy: listen", error);
    }
    setNonBlockingMode(d->listenFd);
    ::getsockname(d->listenFd, reinterpret_cast<sockaddr *>(&address), &length);
    // bind() was given port 0, so only getsockname() can tell which port the system chose.
    d->port = ntohs(address.sin_port);
    d->wakeFd = openSocket(SOCK_DGRAM);
    sockaddr_in wakeAddress = loopback(0);
    length = sizeof wakeAddress;
    // Bound to a free port and then connected to that same address, the socket receives what it
    // sends.
    if (d->wakeFd == noSocket || ::bind(d->wakeFd, reinterpret_cast<sockaddr *>(&wakeAddress), sizeof wakeAddress) < 0
        || ::getsockname(d->wakeFd, reinterpret_cast<sockaddr *>(&wakeAddress), &length) < 0
        || ::connect(d->wakeFd, reinterpret_cast<sockaddr *>(&wakeAddress), sizeof wakeAddress) < 0) {
        const int error = socketError();
        closeFd(d->listenFd);
        closeFd(d->wakeFd);
        fail("wire proxy: wake-up socket", error);
    }
    setNonBlockingMode(d->wakeFd);
    d->thread = std::thread([state = d.get()] { state->run(); });
}

WireProxy::~WireProxy()
{
    // The flag is set before the wake-up so that the thread sees it when the poll returns, and the
    // sockets are closed only after the join, when nothing polls them any more.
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
    // Each direction gets half: 5 ms become 2500 microseconds each way. Bytes already held keep
    // the time they were given.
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

// Used up by the first COMMIT answer found on any connection; no wake-up is needed, since the flag
// matters only when server bytes arrive.
void WireProxy::dropNextCommitAnswer() { d->dropCommit = true; }

long long WireProxy::commitAnswersDropped() const { return d->dropped; }

void WireProxy::refuseConnections(bool refuse)
{
    d->refusing = refuse;
}

void WireProxy::dropAllConnections()
{
    // Set before the wake-up, or the thread could look too early and go back to sleep. The thread
    // does the closing, so this call may return before the connections are closed.
    d->dropAll = true;
    d->wake();
}

void WireProxy::State::run()
{
    std::vector<pollfd> fds;
    // Each link's entries in fds, the client's and the server's; a socket already closed
    // has none.
    constexpr std::size_t unwatched = std::size_t(-1);
    std::vector<std::pair<std::size_t, std::size_t>> watched;
    const auto watch = [&](Socket socket, short events) {
        if (socket == noSocket)
            return unwatched;
        fds.push_back({socket, events, 0});
        return fds.size() - 1;
    };
    const auto eventsAt = [&](std::size_t at) { return at == unwatched ? short(0) : fds[at].revents; };
    while (!stopping) {
        if (dropAll.exchange(false)) {
            for (auto &link : links)
                finish(link);
            links.remove_if([](const Link &link) { return link.client == noSocket; });
        }
        const Clock::time_point now = Clock::now();
        int timeout = -1;
        fds.clear();
        watched.clear();
        fds.push_back({wakeFd, POLLIN, 0});
        fds.push_back({listenFd, POLLIN, 0});
        for (const Link &link : links) {
            short client = 0;
            short server = 0;
            // A full direction is not read, so further bytes stay in the system's buffers and in
            // the end slow the sender down.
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
                    // Rounded up, so 300 microseconds become 1 ms; rounded down to 0 the poll
                    // would return at once, over and over, until the bytes are due.
                    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(direction->held.front().due - now);
                    timeout = timeout < 0 ? int(wait.count()) : std::min(timeout, int(wait.count()));
                }
            }
            watched.emplace_back(watch(link.client, client), watch(link.server, server));
        }
        if (pollSockets(fds, timeout) < 0 && !retryLater(socketError()))
            break;
        if (fds[0].revents) {
            char wakes[64];
            while (::recv(wakeFd, wakes, sizeof wakes, 0) > 0) {
            }
        }
        // pump() may finish a link but leaves it in the list, so links and watched stay in step;
        // finished links are removed after the walk.
        auto at = watched.begin();
        for (Link &link : links) {
            pump(link, eventsAt(at->first), eventsAt(at->second));
            ++at;
        }
        links.remove_if([](const Link &link) { return link.client == noSocket; });
        // Comes last, because a new link has no entry in watched yet.
        if (fds[1].revents)
            acceptAll();
    }
}

void WireProxy::State::acceptAll()
{
    for (;;) {
        Socket client = acceptSocket(listenFd);
        if (client == noSocket)
            return;
        if (refusing || int(links.size()) >= limits.connections) {
            {
                // Counted before the client can see the refusal.
                std::lock_guard lock(countsMutex);
                ++refused;
            }
            closeFd(client);
            continue;
        }
        // The server is on this machine: its connect is as quick as a local call.
        Socket server = openSocket(SOCK_STREAM);
        sockaddr_in address = loopback(serverPort);
        if (server == noSocket || ::connect(server, reinterpret_cast<sockaddr *>(&address), sizeof address) < 0) {
            closeFd(server);
            closeFd(client);
            continue;
        }
        // Only after connect(): on a non-blocking socket that call would return before the
        // connection stands and be taken for a failure.
        setNonBlockingWithoutDelay(client);
        setNonBlockingWithoutDelay(server);
        Link &link = links.emplace_back();
        link.client = client;
        link.server = server;
        std::lock_guard lock(countsMutex);
        link.id = ++lastId;
        ++accepted;
        records[link.id] = Connection{link.id, 0, true};
    }
}

// Reads first and writes afterwards, so with no delay set the bytes can go out in the same pass. A
// closing link is finished only once both directions are empty, so that what one side sent last is
// passed on first.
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
    // With 10000 bytes held of a limit of 12000, at most 2000 are read.
    const std::size_t room = limits.bytesPerDirection - direction.heldBytes;
    const auto n = ::recv(fromClient ? link.client : link.server, buffer, int(std::min(sizeof buffer, room)), 0);
    if (n < 0 && retryLater(socketError()))
        return true;
    // An end of stream or an error stops reading on both sides, but the link lives on until the
    // held bytes are written.
    if (n <= 0) {
        link.closing = true;
        return true;
    }
    const auto *bytes = reinterpret_cast<const unsigned char *>(buffer);
    std::size_t keep = std::size_t(n);
    if (fromClient) {
        link.stream.clientBytes(bytes, keep);
    } else {
        // Counted before the bytes are queued, so a client that has its answer finds the round
        // trip already in the count.
        if (link.awaitingAnswer)
            counted(link);
        // Called for each read, even when no drop is asked for, because finding a COMMIT depends
        // on the messages before it. The flag is tested second, so that only a COMMIT answer uses
        // it up.
        const std::size_t commit = link.stream.serverBytes(bytes, keep);
        if (commit != PgStream::none && dropCommit.exchange(false)) {
            ++dropped;
            // What came before the answer still goes to the client: found at 12 of 40 bytes, the
            // first 12 are kept. At 0 nothing is queued from this read. The client then sees its
            // connection end without learning that the COMMIT took place.
            keep = commit;
            closeFd(link.server);
            // Bytes still held for the closed server would make writeDue() fail and finish the
            // link before the client had its part.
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
    const Socket fd = toServer ? link.server : link.client;
    const Clock::time_point now = Clock::now();
    while (direction.headDue(now)) {
        Chunk &chunk = direction.held.front();
        const auto n = ::send(fd, chunk.bytes.data() + chunk.sent, int(chunk.bytes.size() - chunk.sent), noSignal);
        if (n < 0 && retryLater(socketError()))
            return true;
        if (n < 0) {
            finish(link);
            return false;
        }
        if (toServer)
            link.awaitingAnswer = true;
        // After 10000 of 16384 bytes the next send starts at 10000, and the freed room lets
        // readInto() take more.
        chunk.sent += std::size_t(n);
        direction.heldBytes -= std::size_t(n);
        if (chunk.sent == chunk.bytes.size())
            direction.held.pop_front();
    }
    return true;
}

// Only marks the link, through its closed client socket, for run() to remove, as run() may still
// be walking the list. Whatever is held in either direction is thrown away. A second call does no
// harm, since closed sockets are skipped.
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
