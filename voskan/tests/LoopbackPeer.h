// An independent TCP peer on 127.0.0.1 for the endpoint tests, written with plain sockets (it
// does not use the library's framing). It listens on an ephemeral port and runs a script on
// each connection it accepts, in its own thread. Every wait it makes is bounded.
#pragma once

#include <arpa/inet.h>
#include <functional>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

class LoopbackPeer {
public:
    static constexpr int kWaitMs = 5000;

    // Runs script on each of the first `connections` connections accepted.
    explicit LoopbackPeer(std::function<void(int fd)> script, int connections = 1) {
        mListen = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        struct sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (mListen < 0 || bind(mListen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            listen(mListen, 8) != 0 ||
            getsockname(mListen, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            return;
        mPort = ntohs(a.sin_port);
        mThread = std::thread([this, script, connections] {
            for (int i = 0; i < connections; ++i) {
                struct pollfd p {
                    mListen, POLLIN, 0
                };
                if (poll(&p, 1, kWaitMs) != 1)
                    return;
                int fd = accept4(mListen, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd < 0)
                    return;
                struct timeval tv {
                    kWaitMs / 1000, 0
                };
                setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
                setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
                int on = 1;
                setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                script(fd);
                close(fd);
            }
        });
    }
    ~LoopbackPeer() {
        Join();
        if (mListen >= 0)
            close(mListen);
    }
    void Join() {
        if (mThread.joinable())
            mThread.join();
    }
    unsigned short Port() const { return mPort; }

    // Reads exactly n bytes (less when the connection ends or the wait runs out).
    static std::string ReadExactly(int fd, size_t n) {
        std::string out;
        char buf[4096];
        while (out.size() < n) {
            ssize_t k = recv(fd, buf, std::min(sizeof buf, n - out.size()), 0);
            if (k <= 0)
                break;
            out.append(buf, static_cast<size_t>(k));
        }
        return out;
    }
    static void SendAll(int fd, const std::string& data) {
        size_t at = 0;
        while (at < data.size()) {
            ssize_t k = send(fd, data.data() + at, data.size() - at, MSG_NOSIGNAL);
            if (k <= 0)
                return;
            at += static_cast<size_t>(k);
        }
    }
    // Waits (bounded) until the other side closes.
    static void AwaitClose(int fd) {
        char c;
        while (recv(fd, &c, 1, 0) > 0) {
        }
    }

private:
    int mListen = -1;
    unsigned short mPort = 0;
    std::thread mThread;
};
