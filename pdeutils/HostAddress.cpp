// Host-name resolution over the system resolver (IPv4).
#include "pdeutils/HostAddress.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>

namespace {

// A dotted address in the inet_addr forms ("10.1.2.3", "10.258", "0x0a.1.2.3"); false otherwise.
bool parseDotted(const char* text, UInt32* address) {
    struct in_addr in;
    // inet_aton accepts the short and hex forms listed above, and its result is already in network
    // byte order.
    if (text == nullptr || inet_aton(text, &in) == 0) {
        return false;
    }
    *address = in.s_addr;
    return true;
}

} // namespace

UInt32 InetToAddr(const char* text) {
    UInt32 address = 0;
    // 0xFFFFFFFF marks text that is not a dotted address.
    return parseDotted(text, &address) ? address : 0xFFFFFFFFu;
}

OSStatus LookupHostAddress(const char* name, HostAddressRecord* record) {
    if (name == nullptr || record == nullptr) {
        return kHostInvalidArgument;
    }
    // The record is cleared first, so length, port and padding are 0, and a failed lookup leaves
    // it all zero.
    std::memset(record, 0, sizeof *record);
    UInt32 address = 0;
    // Dotted text is taken as it is and never reaches the resolver.
    if (parseDotted(name, &address)) {
        record->family = AF_INET;
        std::memcpy(record->addr, &address, 4);
        return noErr;
    }
    struct addrinfo hints;
    std::memset(&hints, 0, sizeof hints);
    // Only IPv4 is asked for. Fixing the socket type keeps each address from appearing once per
    // socket type.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    struct addrinfo* found = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &found) != 0 || found == nullptr) {
        return kHostNotResolved;
    }
    OSStatus result = kHostNotResolved;
    for (struct addrinfo* a = found; a != nullptr; a = a->ai_next) {
        // The first IPv4 entry large enough for a sockaddr_in is taken. If none qualifies, the
        // result stays kHostNotResolved.
        if (a->ai_family == AF_INET && a->ai_addrlen >= sizeof(struct sockaddr_in)) {
            const auto* sin = reinterpret_cast<const struct sockaddr_in*>(a->ai_addr);
            record->family = AF_INET;
            std::memcpy(record->addr, &sin->sin_addr.s_addr, 4);
            result = noErr;
            break;
        }
    }
    // The list is freed whether or not an address was found.
    freeaddrinfo(found);
    return result;
}

bool ResolveHostToAddrString(const char* name, char* buffer, size_t size) {
    if (buffer == nullptr || size == 0) {
        return false;
    }
    buffer[0] = '\0';
    HostAddressRecord record;
    if (LookupHostAddress(name, &record) != noErr) {
        return false;
    }
    int n = std::snprintf(buffer, size, "%u.%u.%u.%u", record.addr[0], record.addr[1],
                          record.addr[2], record.addr[3]);
    if (n < 0 || static_cast<size_t>(n) >= size) {
        buffer[0] = '\0';
        return false;
    }
    return true;
}

bool ResolveHostToAddr(const char* name, UInt32* address) {
    HostAddressRecord record;
    if (address == nullptr || LookupHostAddress(name, &record) != noErr) {
        return false;
    }
    // The four bytes are copied as they are, keeping network order without assuming any alignment
    // of `address`.
    std::memcpy(address, record.addr, 4);
    return true;
}
