// Feeds arbitrary bytes to the reader of cups-files.conf that names the print spooler's user
// (whose read access job-data files get). The name it gives is one word: never empty, no blank,
// no line end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "pdeutils/SpoolerAccess.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string user = SpoolerUserName(text);
    if (user.empty() || user.find_first_of(" \t\r\n") != std::string::npos) {
        std::abort();
    }
    return 0;
}
