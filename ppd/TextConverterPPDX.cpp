// The TextConverter operations that read the PPD model root.
#include "ppd/PPDX.h"
#include "ppd/TextConverter.h"

// A null ppd passes null texts, which gives an unknown source encoding and a converter that is not
// valid.
TextConverter::TextConverter(PPDX* ppd)
    : TextConverter(ppd != nullptr ? ppd->LanguageEncoding() : nullptr,
                    ppd != nullptr ? ppd->LanguageVersion() : nullptr, GetCurrentEncoding()) {}

TextConverter::TextConverter(PPDX* ppd, const TextEncoding& output)
    : TextConverter(ppd != nullptr ? ppd->LanguageEncoding() : nullptr,
                    ppd != nullptr ? ppd->LanguageVersion() : nullptr, output) {}

// Builds no converter; a null ppd or an unknown keyword gives kUnknownEncoding.
TextEncoding TextConverter::GetPPDEncoding(PPDX* ppd) {
    return ppd != nullptr ? LanguageStringToEncoding(ppd->LanguageEncoding()) : kUnknownEncoding;
}
