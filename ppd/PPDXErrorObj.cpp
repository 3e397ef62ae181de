/*
 * Builds parse errors whose description is looked up by code, optionally with the keyword they
 * concern; an empty keyword reads back as null.
 */
#include "ppd/PPDXErrorObj.h"

#include "ppd/PPDErrorTexts.h"

PPDXErrorObj::PPDXErrorObj(const int16_t& code, const bool& fatal)
    : CError(code, PPDErrorDescription(code), fatal) {}

PPDXErrorObj::PPDXErrorObj(const int16_t& code, const CString& keyword, const bool& fatal)
    : CError(code, PPDErrorDescription(code), fatal), mKeyword(keyword) {}

const char* PPDXErrorObj::Keyword() const {
    return mKeyword.Empty() ? nullptr : static_cast<const char*>(mKeyword);
}
