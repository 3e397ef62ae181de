// PPDXErrorObj: one parse error: code, description looked up by code, fatal flag, the keyword
// it concerns and the line of the file it was found on.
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

    // The file line (counted from 1) the error was found on; 0 when it concerns no line (the
    // model as a whole, or a file that could not be read).
    int32_t Line() const { return mLine; }
    void SetLine(int32_t line) { mLine = line > 0 ? line : 0; }

private:
    CString mKeyword;
    int32_t mLine = 0;
};
