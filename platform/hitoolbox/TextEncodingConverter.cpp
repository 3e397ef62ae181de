// Text Encoding Converter and text-to-Unicode converter over iconv. Both share one converter
// core: iconv does the work; an incomplete character at the end of an input is kept and
// completed by the next input; an iconv EILSEQ is told apart as malformed input or an unmappable
// character by decoding the offending bytes on their own.
#include "platform/hitoolbox/TextEncodingConverter.h"

#include "platform/cf/Iconv.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// Base 0x0100 (Unicode) plus format 2 (UTF-8) in bits 26-31: 2 << 26 is 0x08000000, and adding
// 0x0100 gives 0x08000100.
constexpr TextEncoding kUTF8 = 0x08000100;
// Convert keeps at most this many trailing bytes of an incomplete character for the next call; a
// longer tail counts as malformed.
constexpr size_t kMaxPending = 16; // longer than any character of the supported encodings

// Copies out the first byte in memory of the value 1, which is 1 only on a little-endian host.
bool HostIsLittleEndian() {
    const UInt16 probe = 1;
    unsigned char first;
    std::memcpy(&first, &probe, 1);
    return first == 1;
}

// The iconv name of an encoding, or an empty string when it is not supported.
std::string IconvName(TextEncoding encoding) {
    TextEncodingBase base = GetTextEncodingBase(encoding);
    TextEncodingFormat format = GetTextEncodingFormat(encoding);
    // The Unicode bases 0x0100-0x010F choose by format. The 16-bit and 32-bit host-order formats
    // pick LE or BE from the host, and an unknown format gives no name.
    if (base >= 0x0100 && base <= 0x010F) { // the Unicode bases
        bool little = HostIsLittleEndian();
        switch (format) {
        case kUnicode16BitFormat:
            return little ? "UTF-16LE" : "UTF-16BE";
        case kUnicodeUTF7Format:
            return "UTF-7";
        case kUnicodeUTF8Format:
            return "UTF-8";
        case kUnicode32BitFormat:
            return little ? "UTF-32LE" : "UTF-32BE";
        case kUnicodeUTF16BEFormat:
            return "UTF-16BE";
        case kUnicodeUTF16LEFormat:
            return "UTF-16LE";
        case kUnicodeUTF32BEFormat:
            return "UTF-32BE";
        case kUnicodeUTF32LEFormat:
            return "UTF-32LE";
        default:
            return "";
        }
    }
    // The ISO 8859 part number is the low byte of the base: 0x0209 gives "ISO-8859-9" and 0x0210
    // gives "ISO-8859-16". Base 0x020C gives no name.
    if (base >= 0x0201 && base <= 0x0210 && base != 0x020C) {
        return "ISO-8859-" + std::to_string(base - 0x0200);
    }
    // Bases 0x0500-0x0508 index the table in order: 0x0500 gives CP1252, 0x0501 gives CP1250, and
    // 0x0508 gives CP1258.
    if (base >= 0x0500 && base <= 0x0508) {
        static const char* const kWindows[] = {"CP1252", "CP1250", "CP1251", "CP1253", "CP1254",
                                               "CP1255", "CP1256", "CP1257", "CP1258"};
        return kWindows[base - 0x0500];
    }
    switch (base) {
    case kTextEncodingMacRoman:
        return "MACINTOSH";
    case kTextEncodingMacCyrillic:
        return "MAC-CYRILLIC";
    case kTextEncodingMacCentralEurRoman:
        return "MAC-CENTRALEUROPE";
    case kTextEncodingMacIcelandic:
        return "MAC-IS";
    case kTextEncodingDOSLatinUS:
        return "CP437";
    case kTextEncodingDOSJapanese:
        return "CP932";
    case kTextEncodingUS_ASCII:
        return "ASCII";
    case kTextEncodingEUC_JP:
        return "EUC-JP";
    case kTextEncodingEUC_CN:
        return "EUC-CN";
    case kTextEncodingEUC_KR:
        return "EUC-KR";
    case kTextEncodingShiftJIS:
        return "SHIFT_JIS";
    case kTextEncodingBig5:
        return "BIG5";
    default:
        return "";
    }
}

// True when the bytes at `p` do not begin a valid character of `sourceName`.
bool IsMalformed(const std::string& sourceName, const unsigned char* p, size_t length) {
    // Decodes to UTF-32LE with room for one character, so only the first character at p is tried.
    // A probe that cannot be opened counts as malformed.
    cf::Iconv probe("UTF-32LE", sourceName.c_str());
    if (!probe.valid()) {
        return true;
    }
    char out[8];
    char* in = const_cast<char*>(reinterpret_cast<const char*>(p));
    size_t inLeft = length;
    char* outPtr = out;
    size_t outLeft = 4; // room for exactly one character
    size_t result = probe.convert(&in, &inLeft, &outPtr, &outLeft);
    // The bytes are malformed only when iconv failed with nothing written. E2BIG, or a failure
    // after one character was written, means the first character decoded, so the EILSEQ seen by
    // Convert came from the output side and the character is unmappable.
    return result == static_cast<size_t>(-1) && errno != E2BIG && outLeft == 4;
}

// Outcome of one Convert call. inputUsed counts only bytes of the caller's new input, never bytes
// kept from an earlier call. outputMade counts bytes written, fallbacks included.
struct ConvertResult {
    OSStatus status = noErr;
    size_t inputUsed = 0;
    size_t outputMade = 0;
    bool usedFallbacks = false;
};

class Converter {
public:
    // status is set on every path. Null is returned when IconvName cannot name either encoding,
    // when allocation fails, or when iconv cannot open the pair.
    static Converter* Create(TextEncoding from, TextEncoding to, OSStatus& status) {
        std::string fromName = IconvName(from);
        std::string toName = IconvName(to);
        if (fromName.empty() || toName.empty()) {
            status = kTECNoConversionPathErr;
            return nullptr;
        }
        auto* converter = new (std::nothrow) Converter(fromName, toName);
        if (converter == nullptr) {
            status = memFullErr;
            return nullptr;
        }
        if (!converter->mCd.valid()) {
            delete converter;
            status = kTECNoConversionPathErr;
            return nullptr;
        }
        status = noErr;
        return converter;
    }

    // Clears the iconv shift state and any kept bytes, as if a new text were starting.
    void Reset() {
        mCd.reset();
        mPending.clear();
    }

    bool HasPending() const { return !mPending.empty(); }

    // Forgets the kept bytes of an incomplete character; returns how many there were.
    size_t DropPending() {
        size_t count = mPending.size();
        mPending.clear();
        mCd.reset();
        return count;
    }

    // Converts input into output. With `more` an incomplete character at the end is kept for the
    // next call (and counted as used); without it that character is malformed. `fallback` is the
    // output encoding's replacement character, written in place of malformed bytes when given.
    ConvertResult Convert(const unsigned char* input, size_t inputLength, unsigned char* output,
                          size_t outputLength, bool more, const std::string* fallback) {
        ConvertResult result;
        std::vector<unsigned char> joined;
        const unsigned char* work = input;
        size_t workLength = inputLength;
        // Kept bytes go in front of the new input in one buffer, so a character split across calls
        // is decoded whole.
        const size_t pendingLength = mPending.size();
        if (pendingLength > 0) {
            joined = mPending;
            joined.insert(joined.end(), input, input + inputLength);
            work = joined.data();
            workLength = joined.size();
        }
        char* in = const_cast<char*>(reinterpret_cast<const char*>(work));
        size_t inLeft = workLength;
        char* out = reinterpret_cast<char*>(output);
        size_t outLeft = outputLength;
        std::vector<unsigned char> newPending;
        while (inLeft > 0) {
            // A return other than failure means iconv consumed all the remaining input.
            if (mCd.convert(&in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1)) {
                break;
            }
            int err = errno;
            if (err == E2BIG) {
                result.status = kTECOutputBufferFullStatus;
                break;
            }
            // in points at the byte where iconv stopped; inLeft counts that byte and everything
            // after it.
            const auto* at = reinterpret_cast<const unsigned char*>(in);
            bool incomplete = err == EINVAL;
            // An incomplete character counts as malformed unless the next branch keeps it.
            // IsMalformed is consulted only after EILSEQ, to tell bad input from an unmappable
            // character.
            bool malformed = incomplete || IsMalformed(mFrom, at, inLeft);
            // Kept bytes are reported as used, so the caller does not pass them again. For
            // example, 6 input bytes ending in the first 2 bytes of a 3-byte UTF-8 character give
            // inputUsed 6 and leave 2 bytes in mPending.
            if (incomplete && more && inLeft <= kMaxPending) {
                newPending.assign(at, at + inLeft);
                in += inLeft;
                inLeft = 0;
                break;
            }
            // A fallback replaces one byte at a time, so each byte of a bad sequence yields one
            // replacement. If the replacement does not fit, the call stops with output full before
            // skipping that byte.
            if (malformed && fallback != nullptr) {
                if (outLeft < fallback->size()) {
                    result.status = kTECOutputBufferFullStatus;
                    break;
                }
                std::memcpy(out, fallback->data(), fallback->size());
                out += fallback->size();
                outLeft -= fallback->size();
                ++in;
                --inLeft;
                result.usedFallbacks = true;
                continue;
            }
            // An unmappable character is never replaced; the loop stops with in left on its first
            // byte.
            result.status = malformed ? kTextMalformedInputErr : kTECUnmappableElementErr;
            break;
        }
        size_t consumed = workLength - inLeft;
        // consumed includes the bytes kept from the last call. For example, 2 kept bytes and 5 new
        // bytes, all consumed, give consumed 7 and inputUsed 5.
        if (consumed >= pendingLength) {
            result.inputUsed = consumed - pendingLength;
            mPending = std::move(newPending);
        } else {
            // Stopped inside the bytes kept from the last call: none of this input was used.
            mPending.erase(mPending.begin(), mPending.begin() + static_cast<long>(consumed));
            result.inputUsed = 0;
        }
        result.outputMade = outputLength - outLeft;
        return result;
    }

    // Writes the closing shift sequence; an incomplete character still kept is malformed.
    OSStatus Flush(unsigned char* output, size_t outputLength, size_t& made) {
        char* out = reinterpret_cast<char*>(output);
        size_t outLeft = outputLength;
        made = 0;
        // Calling with null input asks iconv to write the sequence that returns it to its initial
        // shift state. With no output buffer this step is skipped.
        if (output != nullptr &&
            mCd.convert(nullptr, nullptr, &out, &outLeft) == static_cast<size_t>(-1)) {
            if (errno == E2BIG) {
                // Returns before Reset, so the kept bytes stay in place and the caller can flush
                // again with more room.
                return kTECOutputBufferFullStatus;
            }
        }
        made = outputLength - outLeft;
        bool partial = HasPending();
        Reset();
        // Bytes still kept at this point mean the text ended inside a character.
        return partial ? static_cast<OSStatus>(kTextMalformedInputErr)
                       : static_cast<OSStatus>(noErr);
    }

    const std::string& ToName() const { return mTo; }

private:
    // iconv takes the target name first, so mCd converts from `from` to `to`.
    Converter(std::string from, std::string to)
        : mCd(to.c_str(), from.c_str()), mFrom(std::move(from)), mTo(std::move(to)) {}

    cf::Iconv mCd;
    std::string mFrom;
    std::string mTo;
    std::vector<unsigned char> mPending;
};

} // namespace

// Owns its converter; TECDisposeConverter deletes both.
struct OpaqueTECObjectRef {
    Converter* converter;
};

// Owns its converter; DisposeTextToUnicodeInfo deletes both.
struct OpaqueTextToUnicodeInfo {
    Converter* converter;
};

namespace {

// A new converter between two encodings held by a new opaque object of type Object; *result is
// cleared first and set only on success.
template <class Object>
OSStatus NewConverterObject(TextEncoding from, TextEncoding to, Object** result) {
    if (result == nullptr) {
        return paramErr;
    }
    *result = nullptr;
    OSStatus status = noErr;
    Converter* converter = Converter::Create(from, to, status);
    if (converter == nullptr) {
        return status;
    }
    // If the wrapper cannot be allocated, the converter is deleted and *result stays null.
    auto* object = new (std::nothrow) Object{converter};
    if (object == nullptr) {
        delete converter;
        return memFullErr;
    }
    *result = object;
    return noErr;
}

} // namespace

TextEncoding CreateTextEncoding(TextEncodingBase encodingBase, TextEncodingVariant encodingVariant,
                                TextEncodingFormat encodingFormat) {
    // Each field is masked to its width before shifting, so an oversized variant or format cannot
    // spill into a neighbouring field. For example, CreateTextEncoding(0x0100, 0, 2) gives
    // 0x08000100.
    return (encodingBase & 0xFFFFU) | ((encodingVariant & 0x3FFU) << 16) |
           ((encodingFormat & 0x3FU) << 26);
}

TextEncodingBase GetTextEncodingBase(TextEncoding encoding) {
    return encoding & 0xFFFFU;
}

TextEncodingFormat GetTextEncodingFormat(TextEncoding encoding) {
    return (encoding >> 26) & 0x3FU;
}

TextEncoding GetApplicationTextEncoding(void) {
    return kUTF8;
}

OSStatus UpgradeScriptInfoToTextEncoding(ScriptCode iTextScriptID, LangCode, RegionCode,
                                         ConstStr255Param, TextEncoding* oEncoding) {
    if (oEncoding == nullptr) {
        return paramErr;
    }
    // Only the script code decides the result. *oEncoding is left untouched on paramErr.
    switch (iTextScriptID) {
    case smSystemScript:
    case smCurrentScript:
    case kTextScriptDontCare:
        *oEncoding = kUTF8;
        return noErr;
    case smRoman:
        *oEncoding = kTextEncodingMacRoman;
        return noErr;
    case smCyrillic:
        *oEncoding = kTextEncodingMacCyrillic;
        return noErr;
    case smCentralEuroRoman:
        *oEncoding = kTextEncodingMacCentralEurRoman;
        return noErr;
    default:
        return paramErr;
    }
}

OSStatus TECCreateConverter(TECObjectRef* newEncodingConverter, TextEncoding inputEncoding,
                            TextEncoding outputEncoding) {
    return NewConverterObject(inputEncoding, outputEncoding, newEncodingConverter);
}

OSStatus TECDisposeConverter(TECObjectRef encodingConverter) {
    if (encodingConverter == nullptr) {
        return paramErr;
    }
    delete encodingConverter->converter;
    delete encodingConverter;
    return noErr;
}

OSStatus TECConvertText(TECObjectRef encodingConverter, ConstTextPtr inputBuffer,
                        ByteCount inputBufferLength, ByteCount* actualInputLength,
                        TextPtr outputBuffer, ByteCount outputBufferLength,
                        ByteCount* actualOutputLength) {
    // Both counts are zeroed before the checks, so a caller sees 0 even on paramErr. A null buffer
    // is accepted only with a zero length.
    if (actualInputLength != nullptr) {
        *actualInputLength = 0;
    }
    if (actualOutputLength != nullptr) {
        *actualOutputLength = 0;
    }
    if (encodingConverter == nullptr || actualInputLength == nullptr ||
        actualOutputLength == nullptr || (inputBuffer == nullptr && inputBufferLength > 0) ||
        (outputBuffer == nullptr && outputBufferLength > 0)) {
        return paramErr;
    }
    // more is always true here: a character split at the end of the buffer is kept inside the
    // converter and reported as used. No fallback is given, so malformed input stops the call.
    ConvertResult result = encodingConverter->converter->Convert(
        inputBuffer, inputBufferLength, outputBuffer, outputBufferLength, true, nullptr);
    *actualInputLength = static_cast<ByteCount>(result.inputUsed);
    *actualOutputLength = static_cast<ByteCount>(result.outputMade);
    return result.status;
}

OSStatus TECFlushText(TECObjectRef encodingConverter, TextPtr outputBuffer,
                      ByteCount outputBufferLength, ByteCount* actualOutputLength) {
    if (actualOutputLength != nullptr) {
        *actualOutputLength = 0;
    }
    if (encodingConverter == nullptr || actualOutputLength == nullptr ||
        (outputBuffer == nullptr && outputBufferLength > 0)) {
        return paramErr;
    }
    size_t made = 0;
    // Flush's status is passed straight through: output full, or malformed when bytes of an
    // incomplete character were still kept.
    OSStatus status = encodingConverter->converter->Flush(outputBuffer, outputBufferLength, made);
    *actualOutputLength = static_cast<ByteCount>(made);
    return status;
}

OSStatus CreateTextToUnicodeInfoByEncoding(TextEncoding iEncoding,
                                           TextToUnicodeInfo* oTextToUnicodeInfo) {
    // The target is the Unicode base with format 0, which IconvName turns into UTF-16 in host byte
    // order.
    return NewConverterObject(
        iEncoding, CreateTextEncoding(kTextEncodingUnicodeDefault, 0, kUnicode16BitFormat),
        oTextToUnicodeInfo);
}

OSStatus DisposeTextToUnicodeInfo(TextToUnicodeInfo* ioTextToUnicodeInfo) {
    if (ioTextToUnicodeInfo == nullptr || *ioTextToUnicodeInfo == nullptr) {
        return paramErr;
    }
    delete (*ioTextToUnicodeInfo)->converter;
    delete *ioTextToUnicodeInfo;
    *ioTextToUnicodeInfo = nullptr;
    return noErr;
}

OSStatus ConvertFromTextToUnicode(TextToUnicodeInfo iTextToUnicodeInfo, ByteCount iSourceLen,
                                  ConstLogicalAddress iSourceStr, OptionBits iControlFlags,
                                  ItemCount iOffsetCount, const ByteOffset[],
                                  ItemCount* oOffsetCount, ByteOffset[], ByteCount iOutputBufLen,
                                  ByteCount* oSourceRead, ByteCount* oUnicodeLen,
                                  UniChar oUnicodeStr[]) {
    if (oOffsetCount != nullptr) {
        *oOffsetCount = 0;
    }
    if (oSourceRead != nullptr) {
        *oSourceRead = 0;
    }
    if (oUnicodeLen != nullptr) {
        *oUnicodeLen = 0;
    }
    if (iTextToUnicodeInfo == nullptr || oSourceRead == nullptr || oUnicodeLen == nullptr ||
        iOffsetCount != 0 || (iSourceStr == nullptr && iSourceLen > 0) ||
        (oUnicodeStr == nullptr && iOutputBufLen > 0)) {
        return paramErr;
    }
    Converter* converter = iTextToUnicodeInfo->converter;
    // Without KeepInfo each call starts fresh: shift state and any bytes kept by an earlier call
    // are dropped.
    if (!(iControlFlags & kUnicodeKeepInfoMask)) {
        converter->Reset();
    }
    // U+FFFD in host byte order, two bytes, which matches the host-order UTF-16 output. It is
    // built once, on first use.
    static const std::string kReplacement = [] {
        const UniChar fffd = 0xFFFD;
        return std::string(reinterpret_cast<const char*>(&fffd), sizeof(fffd));
    }();
    // Only an unterminated text may keep an incomplete last character. Otherwise that character is
    // malformed and becomes a fallback or an error.
    bool unterminated = (iControlFlags & kUnicodeStringUnterminatedMask) != 0;
    ConvertResult result = converter->Convert(
        static_cast<const unsigned char*>(iSourceStr), iSourceLen,
        reinterpret_cast<unsigned char*>(oUnicodeStr), iOutputBufLen, unterminated,
        (iControlFlags & kUnicodeUseFallbacksMask) ? &kReplacement : nullptr);
    size_t used = result.inputUsed;
    OSStatus status = result.status;
    // Unlike TECConvertText, bytes kept inside the converter are handed back as unread. For
    // example, 5 source bytes whose last 2 start a character give inputUsed 5. DropPending then
    // returns 2, so *oSourceRead is 3 and the status is kTECPartialCharErr.
    if (converter->HasPending()) {
        // An unterminated text stopped in the middle of a character: leave those bytes unread
        // for the caller to pass again with what follows.
        used -= converter->DropPending();
        if (status == noErr) {
            status = kTECPartialCharErr;
        }
    }
    *oSourceRead = static_cast<ByteCount>(used);
    *oUnicodeLen = static_cast<ByteCount>(result.outputMade);
    // An error or partial-character status takes precedence over the fallback status.
    if (status == noErr && result.usedFallbacks) {
        status = kTECUsedFallbacksStatus;
    }
    return status;
}
