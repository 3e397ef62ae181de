// Random file names.
#include "pdeutils/RandomFileName.h"

#include <atomic>
#include <cerrno>
#include <string>
#include <sys/random.h>

namespace {

std::atomic<RandomFileNumberSource> gSource{nullptr};

// 32 bits from the kernel's random source: a name nobody can guess ahead, and a name space no
// local user can fill with planted files.
UInt32 kernelRandom() {
    UInt32 number = 0;
    ssize_t got = 0;
    do {
        got = ::getrandom(&number, sizeof number, 0);
    } while (got < 0 && errno == EINTR);
    return number;
}

} // namespace

void SetRandomFileNumberSource(RandomFileNumberSource source) {
    gSource.store(source);
}

CFStringRef CreateRandomFileName(const char* prefix, char* buffer, size_t size) {
    RandomFileNumberSource source = gSource.load();
    UInt32 number = source ? source() : kernelRandom();
    std::string name = (prefix ? std::string(prefix) : std::string()) + std::to_string(number);
    if (buffer != nullptr) {
        if (name.size() + 1 > size) {
            if (size > 0) {
                buffer[0] = '\0';
            }
            return nullptr;
        }
        name.copy(buffer, name.size());
        buffer[name.size()] = '\0';
    }
    return CFStringCreateWithCString(nullptr, name.c_str(), kCFStringEncodingMacRoman);
}
