/*
 * A client-side IPv4 TCP endpoint built on a non-blocking socket. ConfigureTCP stores the address
 * and port in network byte order, and Open connects to them. Read and Write retry after EINTR and,
 * when the socket would block, wait in WaitFor until it is ready or the time-out passes. Close
 * resets the descriptor to -1 and clears mConnected; the destructor and every Open call it first.
 */
#include "voskan/CBSDSock.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

#ifdef MSG_NOSIGNAL
// With MSG_NOSIGNAL available, each send suppresses SIGPIPE itself.
constexpr int kSendFlags = MSG_NOSIGNAL;
#else
constexpr int kSendFlags = 0; // SO_NOSIGPIPE is set on the socket instead
#endif

} // namespace

CBSDSock::CBSDSock(CCommMgr* manager) : CTCP(manager) {}

CBSDSock::~CBSDSock() {
    Close();
}

void CBSDSock::SetTimeToWait(UInt32 seconds, UInt32 microseconds) {
    // Surplus microseconds carry into seconds; for example, (1, 2500000) gives 3 s and 500000 µs.
    mWaitSeconds = seconds + microseconds / 1000000;
    mWaitMicroseconds = microseconds % 1000000;
}

OSErr CBSDSock::ConfigureTCP(const char* address, UInt16 port) {
    struct in_addr parsed {};
    if (!address || port == 0 || inet_pton(AF_INET, address, &parsed) != 1) {
        // INADDR_NONE marks the address as unusable, so Open refuses until a valid configuration
        // is given.
        mIPAddress = INADDR_NONE;
        return paramErr;
    }
    mIPAddress = parsed.s_addr;
    mIPPort = htons(port);
    return noErr;
}

// Only the port changes; the stored address is kept.
OSErr CBSDSock::ConfigureTCP(UInt16 port) {
    if (port == 0)
        return paramErr;
    mIPPort = htons(port);
    return noErr;
}

CComm* CBSDSock::Clone() {
    return new CBSDSock(mCommMgrPtr);
}

bool CBSDSock::WaitFor(short events) {
    using Clock = std::chrono::steady_clock;
    // The deadline is fixed once, so retries after EINTR never extend the total wait.
    const auto deadline = Clock::now() + std::chrono::seconds(mWaitSeconds) +
                          std::chrono::microseconds(mWaitMicroseconds);
    for (;;) {
        // Rounding up turns, say, 0.4 ms left into 1 ms rather than 0, which would poll without
        // waiting.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left < 0)
            left = 0;
        struct pollfd p {};
        p.fd = mSocket;
        p.events = events;
        // The wait is capped so the millisecond count fits poll's int argument.
        int n = poll(&p, 1, left > 1000000000 ? 1000000000 : static_cast<int>(left));
        if (n > 0)
            return true; // ready, or an error the next call reports
        // A result of 0 is the time-out; any error other than EINTR also fails the wait.
        if (n == 0 || errno != EINTR)
            return false;
    }
}

OSErr CBSDSock::Open() {
    Close();
    // INADDR_ANY is rejected as well, along with a missing address or port.
    if (mIPAddress == INADDR_NONE || mIPAddress == INADDR_ANY || mIPPort == 0)
        return kVoskanCommErr;

    // The socket is non-blocking, so connect returns EINPROGRESS and the wait stays bounded by the
    // time-out.
    mSocket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP);
    if (mSocket < 0) {
        mSocket = -1;
        return kVoskanCommErr;
    }
    int on = 1;
    bool ok = setsockopt(mSocket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0;
#ifdef SO_NOSIGPIPE
    ok = ok && setsockopt(mSocket, SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on) == 0;
#endif
    if (ok) {
        struct sockaddr_in to {};
        to.sin_family = AF_INET;
        to.sin_port = mIPPort;
        to.sin_addr.s_addr = mIPAddress;
        if (connect(mSocket, reinterpret_cast<const struct sockaddr*>(&to), sizeof to) != 0) {
            // After a pending connect, a writable socket means it finished; SO_ERROR then tells
            // whether it succeeded.
            ok = (errno == EINPROGRESS || errno == EINTR) && WaitFor(POLLOUT);
            int error = 0;
            socklen_t len = sizeof error;
            ok = ok && getsockopt(mSocket, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0;
        }
    }
    if (!ok) {
        // Close on any failure, so no descriptor is left open.
        Close();
        return kVoskanCommErr;
    }
    mConnected = true;
    return noErr;
}

void CBSDSock::Close() {
    if (mSocket != -1) {
        close(mSocket);
        mSocket = -1;
    }
    mConnected = false;
}

OSErr CBSDSock::Read(char* buf, SInt32 max, SInt32* got) {
    if (got)
        *got = 0;
    if (!buf || !got || max < 1)
        return paramErr;
    if (mSocket == -1)
        return kVoskanCommErr;
    for (;;) {
        ssize_t n = recv(mSocket, buf, static_cast<size_t>(max), 0);
        if (n > 0) {
            *got = static_cast<SInt32>(n);
            return noErr;
        }
        if (n == 0)
            return kVoskanCommErr; // the peer closed
        if (errno == EINTR)
            continue;
        // On EAGAIN it waits for input and then retries recv; otherwise it fails.
        if ((errno != EAGAIN && errno != EWOULDBLOCK) || !WaitFor(POLLIN))
            return kVoskanCommErr;
    }
}

OSErr CBSDSock::Write(const char* buf, SInt32 n) {
    if (n < 0 || (!buf && n > 0))
        return paramErr;
    if (mSocket == -1)
        return kVoskanCommErr;
    SInt32 sent = 0;
    while (sent < n) {
        // send may take only part of the buffer, so the loop continues from where it stopped.
        ssize_t k = send(mSocket, buf + sent, static_cast<size_t>(n - sent), kSendFlags);
        if (k > 0) {
            sent += static_cast<SInt32>(k);
            continue;
        }
        if (k < 0 && errno == EINTR)
            continue;
        // A send of 0 bytes counts as failure; the errno test is then skipped by short-circuiting.
        if (k == 0 || (errno != EAGAIN && errno != EWOULDBLOCK) || !WaitFor(POLLOUT))
            return kVoskanCommErr;
    }
    return noErr;
}
