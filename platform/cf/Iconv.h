// One iconv conversion descriptor: the platform's only place that opens and closes one. Not for
// use outside platform/.
#pragma once

#include <iconv.h>

namespace cf {

class Iconv {
public:
    // Opens a conversion from `from` to `to` (iconv names); see valid().
    Iconv(const char* to, const char* from);
    ~Iconv();
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    bool valid() const { return mCd != reinterpret_cast<iconv_t>(-1); }
    // iconv(3) on the descriptor; all-null arguments reset its shift state.
    size_t convert(char** in, size_t* inLeft, char** out, size_t* outLeft) const;
    void reset() const;

private:
    iconv_t mCd;
};

// Whether iconv converts between the two.
bool iconvAvailable(const char* to, const char* from);

} // namespace cf
