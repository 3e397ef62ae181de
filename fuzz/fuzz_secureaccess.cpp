// The secure-access client reading what the Tavrel server answers: a loopback peer sends the input
// as its reply to each connection (then closes), and the client runs both exchanges, the settings
// request and the validation of the user's entries. The texts it keeps must stay within their
// records, and the wrong-field flags within their buffer.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "CSecureAccessClient.h"
#include "fuzz/guard_panel.h"

namespace {

using fuzzsupport::Check;

constexpr int kExchanges = 2;
constexpr int kAcceptWaitMs = 5000;

// The listening socket on a free loopback port, made once.
int Listener(UInt16* port) {
    static UInt16 bound = 0;
    static const int fd = [] {
        int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        Check(s >= 0 && bind(s, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
              listen(s, kExchanges) == 0 &&
              getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0);
        bound = ntohs(address.sin_port);
        return s;
    }();
    *port = bound;
    return fd;
}

// Each connection gets the whole reply, then the peer stops writing and waits for the client to
// hang up.
void Serve(int listener, const std::vector<uint8_t>& reply) {
    for (int n = 0; n < kExchanges; ++n) {
        pollfd waiting = {listener, POLLIN, 0};
        if (poll(&waiting, 1, kAcceptWaitMs) != 1)
            return;
        int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        for (size_t sent = 0; sent < reply.size();) {
            ssize_t w = send(fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
            if (w <= 0)
                break;
            sent += static_cast<size_t>(w);
        }
        shutdown(fd, SHUT_WR);
        char drain[512];
        while (recv(fd, drain, sizeof drain, 0) > 0) {
        }
        close(fd);
    }
}

// A length-prefixed text holds exactly the server's text: no terminator inside its length.
void CheckText(const UInt8* field) {
    Check(std::memchr(field + 1, 0, field[0]) == nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::ClearHome();
    UInt16 port = 0;
    const int listener = Listener(&port);
    std::unique_ptr<CTavrelOptions> panel = fuzzguard::Panel();
    Check(CTavrelOptions::SetText(panel->Data().serverAddress, "127.0.0.1", 255));
    std::thread peer(Serve, listener, std::vector<uint8_t>(data, data + size));
    {
        CSecureAccessClient client(panel.get(), port, 2);
        client.SetUserInfo("user", "Secret7", "4711");
        if (client.GetSecureAccessSettings()) {
            CheckText(client.GetSecureAccessOptions().strClientErrorMsg);
            CheckText(client.GetSecureAccessOptions().strEmailAddress);
        }
        char wrongFields[CSecureAccessClient::kWrongFieldsSize + 1];
        std::memset(wrongFields, 0x5A, sizeof wrongFields);
        bool commError = false;
        client.DoValidateSecureAccessInfo(wrongFields, &commError);
        Check(strnlen(wrongFields, CSecureAccessClient::kWrongFieldsSize) <
              CSecureAccessClient::kWrongFieldsSize);
        Check(wrongFields[CSecureAccessClient::kWrongFieldsSize] == 0x5A); // nothing past it
    }
    peer.join();
    return 0;
}
