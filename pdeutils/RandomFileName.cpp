// Random file names.
#include "pdeutils/RandomFileName.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <random>
#include <string>
#include <unistd.h>

namespace {

std::atomic<RandomFileNumberSource> gSource{nullptr};

// Seeded from the system's entropy source in each process, again after a fork, so that a
// child never repeats its parent's names.
UInt16 processRandom() {
    static std::mutex mutex;
    static std::mt19937 engine;
    static pid_t seededFor = 0;
    std::lock_guard<std::mutex> lock(mutex);
    if (seededFor != ::getpid()) {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device()};
        engine.seed(seed);
        seededFor = ::getpid();
    }
    return static_cast<UInt16>(engine() & 0xFFFF);
}

} // namespace

void SetRandomFileNumberSource(RandomFileNumberSource source) {
    gSource.store(source);
}

CFStringRef CreateRandomFileName(const char* prefix, char* buffer, size_t size) {
    RandomFileNumberSource source = gSource.load();
    unsigned number = source ? source() : processRandom();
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
