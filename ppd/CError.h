// CError: an error number with a description text and a fatal flag.
#pragma once

#include <cstdint>

#include "ppd/CString.h"

class CError {
public:
    CError() = default;
    CError(int16_t code, const char* description, bool fatal);
    CError(const CError& other) = default;
    CError& operator=(const CError& other) = default;

    bool operator==(int16_t code) const { return mCode == code; }
    bool operator!=(int16_t code) const { return mCode != code; }

    int16_t Code() const { return mCode; }
    // The text, or null when it is empty.
    const char* Description() const;
    void Description(const char* text) { mDescription = text; }
    bool IsFatal() const { return mFatal; }

protected:
    int16_t mCode = 0;
    CString mDescription;
    bool mFatal = false;
};
