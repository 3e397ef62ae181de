// PPDXErrorObj: one parse error: code, description looked up by code, fatal flag and the
// keyword it concerns.
#pragma once

#include <cstdint>

#include "ppd/CError.h"
#include "ppd/CString.h"

class PPDXErrorObj : public CError {
public:
    PPDXErrorObj() = default;
    PPDXErrorObj(const int16_t& code, const bool& fatal);
    PPDXErrorObj(const int16_t& code, const CString& keyword, const bool& fatal);
    PPDXErrorObj(const PPDXErrorObj& other) = default;
    PPDXErrorObj& operator=(const PPDXErrorObj& other) = default;

    // The keyword, or null when the error concerns none.
    const char* Keyword() const;

private:
    CString mKeyword;
};
