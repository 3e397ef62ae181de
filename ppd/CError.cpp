/*
 * Builds an error from its parts and returns its description, or null when that text is empty.
 */
#include "ppd/CError.h"

CError::CError(int16_t code, const char* description, bool fatal)
    : mCode(code), mDescription(description), mFatal(fatal) {}

const char* CError::Description() const {
    return mDescription.Empty() ? nullptr : static_cast<const char*>(mDescription);
}
