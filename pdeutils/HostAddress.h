// Host names and dotted IPv4 addresses.
#pragma once

#include "platform/cf/MacTypes.h"

// The BSD IPv4 socket address layout (16 bytes).
struct HostAddressRecord {
    UInt8 length;  // 0
    UInt8 family;  // 2 for IPv4
    UInt16 port;   // 0
    UInt8 addr[4]; // network byte order
    UInt8 zero[8];
};
static_assert(sizeof(HostAddressRecord) == 16, "the record keeps the socket address layout");

enum : OSStatus {
    kHostInvalidArgument = 22, // EINVAL
    kHostNotResolved = 65,     // EHOSTUNREACH
};

// The dotted address as a 32-bit value in network byte order; all bits set (255.255.255.255)
// when the text is not a dotted address.
UInt32 InetToAddr(const char* text);
// Clears the record, then takes a dotted address as it is (without asking the resolver) or
// resolves the name and copies the first IPv4 address. 22 for a null argument, 65 when the name
// does not resolve, 0 on success.
OSStatus LookupHostAddress(const char* name, HostAddressRecord* record);
// The address as "%u.%u.%u.%u" into buffer (size bytes, terminator included); false when the
// name does not resolve or the text does not fit (the buffer then holds "").
bool ResolveHostToAddrString(const char* name, char* buffer, size_t size);
// The address (network byte order); false when the name does not resolve.
bool ResolveHostToAddr(const char* name, UInt32* address);
