// Arbitrary text as pdehost's --server-fault value.
//
// Checks: a refused text comes with a message; an accepted one names a call (the text before
// its '='), a delay of 0 to 600000 ms, a non-negative call number and a non-zero status only
// when it asked for one.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/pdehost/ServerFaultOption.h"

#define CHECK(cond)                                                                                \
    do {                                                                                           \
        if (!(cond))                                                                               \
            __builtin_trap();                                                                      \
    } while (0)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    tolvsim::Fault fault;
    std::string error;
    if (!pdehost::ParseServerFault(text, fault, error)) {
        CHECK(!error.empty());
        return 0;
    }
    CHECK(!fault.call.empty() && text.compare(0, fault.call.size() + 1, fault.call + "=") == 0);
    CHECK(fault.delayMs >= 0 && fault.delayMs <= 600000);
    CHECK(fault.nth >= 0);
    CHECK(fault.status == 0 || text.find("status:") != std::string::npos);
    return 0;
}
