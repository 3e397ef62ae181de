// A stand-in Tavrel server for the secure-access tests: an independent loopback peer (plain
// sockets, its own reading of the request) that records each request record byte for byte and
// answers each connection with scripted reply pieces.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "voskan/tests/LoopbackPeer.h"

struct PeerAnswer {
    std::vector<std::string> pieces;   // sent one after another, each in its own segment
    bool hang = false;                 // answers nothing and waits for the client to go
    std::chrono::milliseconds gap{20}; // between two pieces
};

class TavrelServerPeer {
public:
    explicit TavrelServerPeer(std::vector<PeerAnswer> answers)
        : mAnswers(std::move(answers)),
          mPeer([this](int fd) { Serve(fd); }, static_cast<int>(mAnswers.size())) {}

    unsigned short Port() const { return mPeer.Port(); }
    // The requests received so far (waits for the peer to finish first).
    std::vector<std::string> Requests() {
        mPeer.Join();
        std::lock_guard<std::mutex> lock(mMutex);
        return mRequests;
    }

private:
    void Serve(int fd) {
        std::string header = LoopbackPeer::ReadExactly(fd, 8);
        std::string request = header;
        if (header.size() == 8) {
            size_t length = 0;
            for (int i = 4; i < 8; ++i)
                length = length << 8 | static_cast<unsigned char>(header[i]);
            request += LoopbackPeer::ReadExactly(fd, length);
        }
        const PeerAnswer& answer = mAnswers[mServed++];
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mRequests.push_back(request);
        }
        if (answer.hang) {
            LoopbackPeer::AwaitClose(fd);
            return;
        }
        for (const std::string& piece : answer.pieces) {
            LoopbackPeer::SendAll(fd, piece);
            std::this_thread::sleep_for(answer.gap);
        }
    }

    std::vector<PeerAnswer> mAnswers;
    size_t mServed = 0;
    std::mutex mMutex;
    std::vector<std::string> mRequests;
    LoopbackPeer mPeer;
};

// A port on 127.0.0.1 where nothing listens: connecting to it is refused.
inline unsigned short RefusingPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    struct sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}
