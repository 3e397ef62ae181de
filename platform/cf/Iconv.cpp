/*
 * Wraps one iconv descriptor: the constructor opens it, the destructor closes it only when opening
 * succeeded, and convert and reset pass straight through to iconv.
 */
#include "platform/cf/Iconv.h"

namespace cf {

Iconv::Iconv(const char* to, const char* from) : mCd(iconv_open(to, from)) {}

Iconv::~Iconv() {
    if (valid()) {
        iconv_close(mCd);
    }
}

size_t Iconv::convert(char** in, size_t* inLeft, char** out, size_t* outLeft) const {
    return iconv(mCd, in, inLeft, out, outLeft);
}

void Iconv::reset() const {
    iconv(mCd, nullptr, nullptr, nullptr, nullptr);
}

bool iconvAvailable(const char* to, const char* from) {
    return Iconv(to, from).valid();
}

} // namespace cf
