// Property lists. Both forms are read here and the XML form is written here: libplist 2.2's XML
// reader turns malformed values into defaults without a word (an integer "abc" reads as 0, bad
// base64 as empty data, a key without value vanishes), its binary reader aborts the process on
// some malformed input, and its XML writer emits carriage returns raw, which every XML reader
// turns into line feeds. libplist writes the binary form.
#include "platform/cf/CFInternal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>
#include <plist/plist.h>

namespace {

// Shared nesting limit for checkTree and both readers. The root has depth 0, so 513 levels pass
// and the next level fails.
constexpr int kMaxDepth = 512;
// checkTree without the limits of a particular format (deep copies).
constexpr CFPropertyListFormat kAnyFormat = 0;

// ---- Validity ----

bool xmlCharAllowed(char32_t cp) {
    // The characters XML 1.0 allows: tab, line feed, carriage return and the listed ranges. This
    // leaves out the other C0 controls, surrogates and the two code points just below 0x10000.
    return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) ||
           (cp >= 0xE000 && cp <= 0xFFFD) || cp >= 0x10000;
}

// Decodes the UTF-8 into code points and tests each one. checkTree calls it only for the XML
// format; binary strings may carry any code point.
bool xmlTextAllowed(const std::string& utf8) {
    for (char32_t cp : cf::utf8ToUtf32(utf8)) {
        if (!xmlCharAllowed(cp)) {
            return false;
        }
    }
    return true;
}

// Seconds since 1970 of a CFDate, when it is a whole-second-or-finer instant of years 1-9999.
bool dateInXmlRange(CFAbsoluteTime t) {
    // Moves CF's reference date to the Unix epoch before comparing. NaN and the infinities fail
    // isfinite, so they cannot reach the time_t conversion in dateText.
    const double unix = t + kCFAbsoluteTimeIntervalSince1970;
    return std::isfinite(unix) && unix >= -62135596800.0 && unix < 253402300800.0;
}

// Checks depth first and stops at the first problem, which it describes in why. format selects the
// leaf limits; kAnyFormat keeps only the structural checks (depth, string keys, property-list
// types). A container that holds itself recurses until it passes kMaxDepth.
bool checkTree(CFTypeRef v, CFPropertyListFormat format, int depth, std::string& why) {
    if (depth > kMaxDepth) {
        why = "the property list is nested too deeply (or holds itself)";
        return false;
    }
    const CFTypeID type = CFGetTypeID(v);
    switch (type) {
    case kCFRuntimeTypeIDString: {
        const std::string& text = cf::textOf(static_cast<CFStringRef>(v));
        // Deep copies accept any string content, including NULs and control characters.
        if (format == kAnyFormat) {
            return true;
        }
        // Refused for both formats. toPlist and the XML writer handle text as C strings or through
        // c_str(), so anything after a NUL would be lost.
        if (text.find('\0') != std::string::npos) {
            why = "a string holds a NUL character";
            return false;
        }
        if (format == kCFPropertyListXMLFormat_v1_0 && !xmlTextAllowed(text)) {
            why = "a string holds a control character that XML cannot carry";
            return false;
        }
        return true;
    }
    case kCFRuntimeTypeIDNumber:
    case kCFRuntimeTypeIDBoolean:
    case kCFRuntimeTypeIDData:
        return true;
    case kCFRuntimeTypeIDDate: {
        const CFAbsoluteTime t = CFDateGetAbsoluteTime(static_cast<CFDateRef>(v));
        if (format == kAnyFormat) {
            return true;
        }
        // Binary dates pass through the int32_t cast in toPlist, so their whole seconds must fit
        // 32 bits. XML dates pass through dateText, which prints a four-digit year.
        const bool ok = format == kCFPropertyListBinaryFormat_v1_0
                            ? std::isfinite(t) && t >= -2147483648.0 && t < 2147483648.0
                            : dateInXmlRange(t);
        if (!ok) {
            why = "a date lies outside the range the format can hold";
        }
        return ok;
    }
    case kCFRuntimeTypeIDArray: {
        const CFIndex n = CFArrayGetCount(static_cast<CFArrayRef>(v));
        for (CFIndex k = 0; k < n; ++k) {
            if (!checkTree(CFArrayGetValueAtIndex(static_cast<CFArrayRef>(v), k), format, depth + 1,
                           why)) {
                return false;
            }
        }
        return true;
    }
    case kCFRuntimeTypeIDDictionary: {
        bool ok = true;
        // forEach cannot stop early, so once ok turns false the rest of the entries return at
        // once.
        asDictionary(v)->forEach([&](const void* key, const void* value) {
            if (!ok) {
                return;
            }
            // Only string keys are allowed. The key is then checked like any string, so XML keys
            // obey the same character rules as values.
            if (CFGetTypeID(key) != kCFRuntimeTypeIDString) {
                why = "a dictionary key is not a string";
                ok = false;
                return;
            }
            ok = checkTree(key, format, depth + 1, why) && checkTree(value, format, depth + 1, why);
        });
        return ok;
    }
    default:
        // A null value is named as such; any other non-property-list type is reported by its
        // runtime class name.
        why = v == nullptr ? "a value is NULL"
                           : std::string("a ") + _CFRuntimeGetClassName(type) +
                                 " is not a property list type";
        return false;
    }
}

// ---- Base64 ----

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Packs three bytes into 24 bits and emits four 6-bit symbols. A one-byte tail gives two symbols
// and "==", a two-byte tail three symbols and "=". For 4 input bytes the loop encodes bytes 0 to
// 2, leaving i at 3, and then i + 1 == 4 takes the one-byte tail: 8 characters in all.
std::string base64Encode(const std::vector<UInt8>& in) {
    std::string out;
    // The exact output length, a whole number of four-symbol groups: 5 bytes give (5 + 2) / 3 * 4
    // = 8.
    out.reserve((in.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        const UInt32 v = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
        out.push_back(kBase64[(v >> 18) & 63]);
        out.push_back(kBase64[(v >> 12) & 63]);
        out.push_back(kBase64[(v >> 6) & 63]);
        out.push_back(kBase64[v & 63]);
    }
    if (i + 1 == in.size()) {
        const UInt32 v = in[i] << 16;
        out.push_back(kBase64[(v >> 18) & 63]);
        out.push_back(kBase64[(v >> 12) & 63]);
        out += "==";
    } else if (i + 2 == in.size()) {
        const UInt32 v = (in[i] << 16) | (in[i + 1] << 8);
        out.push_back(kBase64[(v >> 18) & 63]);
        out.push_back(kBase64[(v >> 12) & 63]);
        out.push_back(kBase64[(v >> 6) & 63]);
        out.push_back('=');
    }
    return out;
}

// Strict: the alphabet, white space anywhere, '=' padding only at the end.
bool base64Decode(std::string_view in, std::vector<UInt8>& out) {
    // Each symbol adds 6 bits, and a byte is emitted whenever 8 bits are held, so the leftover
    // bits of the last group are dropped unchecked. In "QQ==" two symbols give 12 bits: one byte
    // out, 4 bits left over; 4 symbols with 2 pads pass the checks below.
    out.clear();
    UInt32 acc = 0;
    int bits = 0;
    int pad = 0;
    size_t symbols = 0;
    for (char c : in) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            continue;
        }
        if (c == '=') {
            ++pad;
            ++symbols;
            continue;
        }
        // Once a '=' has been seen, any alphabet symbol fails, so padding can only end the text
        // (white space may still follow it).
        if (pad > 0) {
            return false; // data after padding
        }
        const char* p = strchr(kBase64, c);
        // strchr also matches the terminating NUL of kBase64, which is why an embedded '\0' needs
        // its own test.
        if (c == '\0' || p == nullptr) {
            return false;
        }
        acc = (acc << 6) | static_cast<UInt32>(p - kBase64);
        bits += 6;
        ++symbols;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<UInt8>((acc >> bits) & 0xFF));
        }
    }
    // More than two pads, or padding that does not complete a four-symbol group, fails. Unpadded
    // input is accepted.
    if (pad > 2 || (pad > 0 && symbols % 4 != 0)) {
        return false;
    }
    // A lone trailing symbol cannot encode a byte.
    return (symbols - static_cast<size_t>(pad)) % 4 != 1;
}

// ---- XML writer ----

void escapeText(std::string& out, const std::string& text) {
    // Escapes only what element text needs. Quotes stay raw because the writer puts text only
    // between tags, never inside attributes.
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '\r':
            out += "&#13;"; // a raw CR would read back as LF
            break;
        default:
            out.push_back(c);
        }
    }
}

// NaN and the infinities are written as words that parseReal reads back; finite values use
// cf::formatDouble.
std::string realText(double d) {
    if (std::isnan(d)) {
        return "nan";
    }
    if (std::isinf(d)) {
        return d > 0 ? "+infinity" : "-infinity";
    }
    return cf::formatDouble(d);
}

// Floors to whole seconds, so XML drops fractions of a second. gmtime_r breaks the Unix time into
// UTC fields, which give the fixed 20-character form that parseDate reads.
std::string dateText(CFAbsoluteTime t) {
    const double unix = std::floor(t + kCFAbsoluteTimeIntervalSince1970);
    const time_t secs = static_cast<time_t>(unix);
    struct tm parts;
    gmtime_r(&secs, &parts);
    char buf[64];
    snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02dZ", parts.tm_year + 1900,
             parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return buf;
}

// Writes one value indented by depth tabs; containers recurse with depth + 1 and close at their
// own indent. It handles no errors itself, so it relies on checkTree having accepted the tree
// first.
void writeXml(std::string& out, CFTypeRef v, int depth) {
    const std::string indent(static_cast<size_t>(depth), '\t');
    out += indent;
    switch (CFGetTypeID(v)) {
    case kCFRuntimeTypeIDString:
        out += "<string>";
        escapeText(out, cf::textOf(static_cast<CFStringRef>(v)));
        out += "</string>\n";
        break;
    case kCFRuntimeTypeIDNumber: {
        const __CFNumber* n = asNumber(v);
        // Integers are printed in decimal from the 64-bit field; reals go through realText.
        out += n->isFloat ? "<real>" + realText(n->d) + "</real>\n"
                          : "<integer>" + std::to_string(n->i) + "</integer>\n";
        break;
    }
    case kCFRuntimeTypeIDBoolean:
        out += CFBooleanGetValue(static_cast<CFBooleanRef>(v)) ? "<true/>\n" : "<false/>\n";
        break;
    case kCFRuntimeTypeIDDate:
        out += "<date>" + dateText(CFDateGetAbsoluteTime(static_cast<CFDateRef>(v))) + "</date>\n";
        break;
    // The base64 text is split into 76-character lines at the element's own indent; base64Decode
    // skips that white space when reading. Empty data writes an opening and closing tag with
    // nothing between them.
    case kCFRuntimeTypeIDData: {
        const std::string b64 = base64Encode(asData(v)->bytes);
        out += "<data>\n";
        constexpr size_t kLine = 76;
        for (size_t pos = 0; pos < b64.size(); pos += kLine) {
            out += indent + b64.substr(pos, kLine) + "\n";
        }
        out += indent + "</data>\n";
        break;
    }
    case kCFRuntimeTypeIDArray: {
        const __CFArray* a = asArray(v);
        // Empty containers are written as self-closing tags, which parseArray and parseDict
        // accept.
        if (a->values.empty()) {
            out += "<array/>\n";
            break;
        }
        out += "<array>\n";
        for (const void* item : a->values) {
            writeXml(out, item, depth + 1);
        }
        out += indent + "</array>\n";
        break;
    }
    case kCFRuntimeTypeIDDictionary: {
        const __CFDictionary* d = asDictionary(v);
        if (d->count == 0) {
            out += "<dict/>\n";
            break;
        }
        out += "<dict>\n";
        // Keys are written in forEach's order, and each key is escaped just like string text.
        d->forEach([&](const void* key, const void* value) {
            out += indent + "\t<key>";
            escapeText(out, cf::textOf(static_cast<CFStringRef>(key)));
            out += "</key>\n";
            writeXml(out, value, depth + 1);
        });
        out += indent + "</dict>\n";
        break;
    }
    default:
        break; // excluded by checkTree
    }
}

// ---- Building CF values ----

CFTypeRef makeStringValue(std::string text, CFOptionFlags options) {
    // Only MutableContainersAndLeaves makes strings mutable; MutableContainers keeps leaves
    // immutable.
    return options == kCFPropertyListMutableContainersAndLeaves
               ? static_cast<CFTypeRef>(cf::makeMutableString(std::move(text)))
               : static_cast<CFTypeRef>(cf::makeString(std::move(text)));
}

// Wraps the bytes directly in a __CFData, moving them in without a copy, with mutability set by
// the same rule as strings.
CFTypeRef makeDataValue(std::vector<UInt8> bytes, CFOptionFlags options) {
    auto* d = new __CFData;
    d->bytes = std::move(bytes);
    d->isMutable = options == kCFPropertyListMutableContainersAndLeaves;
    return d;
}

CFTypeRef makeInteger(SInt64 v) {
    return CFNumberCreate(nullptr, kCFNumberSInt64Type, &v);
}

CFTypeRef makeReal(double v) {
    return CFNumberCreate(nullptr, kCFNumberFloat64Type, &v);
}

// Built with the mutable creator and then frozen unless a mutable option was asked for. Both
// mutable options make containers mutable.
__CFArray* makeArray(CFOptionFlags options) {
    auto* a = static_cast<__CFArray*>(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    a->isMutable = options != kCFPropertyListImmutable;
    return a;
}

__CFDictionary* makeDictionary(CFOptionFlags options) {
    auto* d = static_cast<__CFDictionary*>(CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    d->isMutable = options != kCFPropertyListImmutable;
    return d;
}

// Both readers use this instead of add, so a key repeated in a file never makes a second entry.
void dictionarySet(__CFDictionary* d, CFTypeRef key, CFTypeRef value) {
    const long idx = d->find(key);
    if (idx >= 0) {
        d->replaceAt(static_cast<size_t>(idx), value); // a repeated key: the last one wins
    } else {
        d->add(key, value);
    }
}

// ---- XML reader ----

class XmlReader {
public:
    // Keeps a view of the text, which must stay alive while the reader is used;
    // CFPropertyListCreateWithData passes its own UTF-8 copy.
    XmlReader(std::string_view text, CFOptionFlags options) : s_(text), options_(options) {}

    // On failure the partly built tree is released, and the message gets the line of the first
    // failure.
    CFTypeRef parse(std::string& error) {
        CFTypeRef result = nullptr;
        if (parseDocument(result)) {
            return result;
        }
        CFRelease(result);
        error = error_ + " (line " + std::to_string(line()) + ")";
        return nullptr;
    }

private:
    struct Tag {
        std::string name;
        bool closing = false;
        bool empty = false; // <name/>
    };

    // Records only the first failure and where it happened, so failures reported while unwinding
    // do not replace it. It always returns false, so callers can write `return fail(...)`.
    bool fail(const std::string& why) {
        if (error_.empty()) {
            error_ = why;
            errorPos_ = pos_;
        }
        return false;
    }

    size_t line() const {
        size_t n = 1;
        for (size_t i = 0; i < errorPos_ && i < s_.size(); ++i) {
            n += s_[i] == '\n';
        }
        return n;
    }

    bool atEnd() const { return pos_ >= s_.size(); }
    // substr clamps at the end of the text, so a pattern that runs past it compares shorter and
    // does not match.
    bool startsWith(std::string_view p) const { return s_.substr(pos_, p.size()) == p; }

    void skipSpace() {
        while (!atEnd() &&
               (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r')) {
            ++pos_;
        }
    }

    // On a miss the cursor moves to the end, so the reported line is the last one.
    bool skipPast(std::string_view end, const char* what) {
        const size_t hit = s_.find(end, pos_);
        if (hit == std::string_view::npos) {
            pos_ = s_.size();
            return fail(std::string("unterminated ") + what);
        }
        pos_ = hit + end.size();
        return true;
    }

    // White space, comments and processing instructions between elements.
    bool skipMisc() {
        while (true) {
            skipSpace();
            if (startsWith("<!--")) {
                if (!skipPast("-->", "comment")) {
                    return false;
                }
            } else if (startsWith("<?")) {
                if (!skipPast("?>", "processing instruction")) {
                    return false;
                }
            } else {
                return true;
            }
        }
    }

    // Skips quoted literals whole and counts square brackets, so a '>' inside a literal or an
    // internal subset does not end the DOCTYPE. In `<!DOCTYPE p [<!ENTITY a "x>">]>` only the last
    // '>' ends it. Declarations are skipped, not applied.
    bool skipDoctype() {
        pos_ += 9; // "<!DOCTYPE"
        int brackets = 0;
        while (!atEnd()) {
            const char c = s_[pos_++];
            if (c == '"' || c == '\'') {
                const size_t close = s_.find(c, pos_);
                if (close == std::string_view::npos) {
                    break;
                }
                pos_ = close + 1;
            } else if (c == '[') {
                ++brackets;
            } else if (c == ']') {
                --brackets;
            } else if (c == '>' && brackets <= 0) {
                return true;
            }
        }
        return fail("unterminated DOCTYPE");
    }

    // ASCII letters, digits and a few marks only; a tag name with any other character fails as a
    // malformed tag.
    static bool isNameChar(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-' || c == '.' || c == ':';
    }

    // At '<': reads a start, end or empty-element tag (attributes checked and ignored).
    bool readTag(Tag& tag) {
        // Expects to be at '<'. The name is read first, then either the end of the tag, a "/>", or
        // one attribute per loop pass.
        if (atEnd() || s_[pos_] != '<') {
            return fail("expected an element");
        }
        ++pos_;
        tag = Tag();
        if (!atEnd() && s_[pos_] == '/') {
            tag.closing = true;
            ++pos_;
        }
        while (!atEnd() && isNameChar(s_[pos_])) {
            tag.name.push_back(s_[pos_++]);
        }
        if (tag.name.empty()) {
            return fail("malformed tag");
        }
        while (true) {
            skipSpace();
            if (atEnd()) {
                return fail("unterminated tag <" + tag.name + ">");
            }
            if (s_[pos_] == '>') {
                ++pos_;
                return true;
            }
            // "/>" is allowed only on start tags; an end tag may hold nothing but white space
            // before '>'.
            if (s_[pos_] == '/' && !tag.closing) {
                ++pos_;
                if (atEnd() || s_[pos_] != '>') {
                    return fail("malformed tag <" + tag.name + ">");
                }
                ++pos_;
                tag.empty = true;
                return true;
            }
            if (tag.closing) {
                return fail("malformed end tag </" + tag.name + ">");
            }
            // attribute="value"
            size_t start = pos_;
            // The attribute name is required; attributes are checked for shape and then dropped.
            while (!atEnd() && isNameChar(s_[pos_])) {
                ++pos_;
            }
            if (pos_ == start) {
                return fail("malformed attribute in <" + tag.name + ">");
            }
            skipSpace();
            if (atEnd() || s_[pos_] != '=') {
                return fail("malformed attribute in <" + tag.name + ">");
            }
            ++pos_;
            skipSpace();
            if (atEnd() || (s_[pos_] != '"' && s_[pos_] != '\'')) {
                return fail("malformed attribute in <" + tag.name + ">");
            }
            const char quote = s_[pos_++];
            // The value runs to the matching quote and is not examined, so entities in it are
            // never expanded.
            const size_t close = s_.find(quote, pos_);
            if (close == std::string_view::npos) {
                return fail("unterminated attribute in <" + tag.name + ">");
            }
            pos_ = close + 1;
        }
    }

    // Reads the next tag and requires it to be exactly `</name>`; a start tag or another name
    // fails.
    bool expectEnd(const std::string& name) {
        Tag tag;
        if (!readTag(tag)) {
            return false;
        }
        if (!tag.closing || tag.name != name) {
            return fail("expected </" + name + ">");
        }
        return true;
    }

    // Called at '&'; the ';' must come within 12 characters. "&#13;" gives the decimal code point
    // 13, a carriage return, which is appended directly and so escapes appendRaw's line-end
    // normalisation. That is how escapeText's "&#13;" reads back as CR.
    bool appendReference(std::string& out) {
        const size_t semi = s_.find(';', pos_);
        if (semi == std::string_view::npos || semi - pos_ > 12) {
            return fail("malformed character reference");
        }
        const std::string_view ref = s_.substr(pos_ + 1, semi - pos_ - 1);
        pos_ = semi + 1;
        if (ref == "lt") {
            out.push_back('<');
        } else if (ref == "gt") {
            out.push_back('>');
        } else if (ref == "amp") {
            out.push_back('&');
        } else if (ref == "quot") {
            out.push_back('"');
        } else if (ref == "apos") {
            out.push_back('\'');
        } else if (ref.size() >= 2 && ref[0] == '#') {
            // Only a lowercase 'x' selects hex; in "&#X41;" from_chars meets 'X' in base 10 and
            // fails.
            const bool hex = ref[1] == 'x';
            const std::string_view digits = ref.substr(hex ? 2 : 1);
            UInt32 cp = 0;
            const auto r =
                std::from_chars(digits.data(), digits.data() + digits.size(), cp, hex ? 16 : 10);
            // Out-of-range values, surrogates and characters XML forbids are refused, so the text
            // built from references is valid UTF-8 and carries only allowed characters.
            if (digits.empty() || r.ec != std::errc() || r.ptr != digits.data() + digits.size() ||
                cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || !xmlCharAllowed(cp)) {
                return fail("malformed character reference");
            }
            cf::appendUtf8(out, cp);
        } else {
            return fail("unknown entity &" + std::string(ref) + ";");
        }
        return true;
    }

    // Character data up to the end tag </name>, which is consumed.
    bool readText(const std::string& name, std::string& out) {
        // Starts just after the start tag. The first '<' that opens neither CDATA nor a comment
        // must be `</name>`, so any element nested in text fails.
        out.clear();
        while (true) {
            if (atEnd()) {
                return fail("unterminated <" + name + ">");
            }
            const char c = s_[pos_];
            if (c == '<') {
                if (startsWith("<![CDATA[")) {
                    const size_t close = s_.find("]]>", pos_ + 9);
                    if (close == std::string_view::npos) {
                        return fail("unterminated CDATA section");
                    }
                    // CDATA content is taken literally, with '&' and '<' left as they are, apart
                    // from line-end normalisation.
                    appendRaw(out, s_.substr(pos_ + 9, close - pos_ - 9));
                    pos_ = close + 3;
                    continue;
                }
                if (startsWith("<!--")) {
                    if (!skipPast("-->", "comment")) {
                        return false;
                    }
                    continue;
                }
                return expectEnd(name);
            }
            if (c == '&') {
                if (!appendReference(out)) {
                    return false;
                }
                continue;
            }
            // A run of plain text up to the next '<' or '&', or to the end of the text when
            // neither follows.
            const size_t next = s_.find_first_of("<&", pos_);
            appendRaw(out, s_.substr(pos_, next == std::string_view::npos ? s_.npos : next - pos_));
            pos_ = next == std::string_view::npos ? s_.size() : next;
        }
    }

    // Literal text: line ends normalised to LF as XML requires.
    static void appendRaw(std::string& out, std::string_view raw) {
        // "a\r\nb\rc" becomes "a\nb\nc": a CR LF pair or a lone CR becomes one LF.
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '\r') {
                out.push_back('\n');
                if (i + 1 < raw.size() && raw[i + 1] == '\n') {
                    ++i;
                }
            } else {
                out.push_back(raw[i]);
            }
        }
    }

    bool parseDocument(CFTypeRef& result) {
        // A document may begin with these three bytes; they are skipped before anything else.
        if (startsWith("\xEF\xBB\xBF")) {
            pos_ += 3;
        }
        if (!skipMisc()) {
            return false;
        }
        // At most one DOCTYPE, and only before the root element.
        if (startsWith("<!DOCTYPE")) {
            if (!skipDoctype() || !skipMisc()) {
                return false;
            }
        }
        Tag tag;
        if (!readTag(tag)) {
            return false;
        }
        if (tag.closing) {
            return fail("unexpected </" + tag.name + ">");
        }
        // The <plist> wrapper is optional: a bare value as the root element is read the same way.
        // Inside the wrapper there must be exactly one value, then `</plist>`.
        if (tag.name == "plist") {
            if (tag.empty) {
                return fail("empty <plist>");
            }
            if (!skipMisc()) {
                return false;
            }
            Tag inner;
            if (!readTag(inner)) {
                return false;
            }
            // `<plist></plist>` holds no value and fails.
            if (inner.closing) {
                return fail("empty <plist>");
            }
            if (!parseValue(inner, 0, result) || !skipMisc() || !expectEnd("plist")) {
                return false;
            }
        } else if (!parseValue(tag, 0, result)) {
            return false;
        }
        if (!skipMisc()) {
            return false;
        }
        // Only white space, comments and processing instructions may follow the root.
        if (!atEnd()) {
            return fail("content after the property list");
        }
        return true;
    }

    // Clears result first, so on failure the caller releases only what was built, which is at most
    // a partial container.
    bool parseValue(const Tag& tag, int depth, CFTypeRef& result) {
        result = nullptr;
        if (tag.closing) {
            return fail("unexpected </" + tag.name + ">");
        }
        if (depth > kMaxDepth) {
            return fail("nested too deeply");
        }
        const std::string& n = tag.name;
        if (n == "dict") {
            return parseDict(tag, depth, result);
        }
        if (n == "array") {
            return parseArray(tag, depth, result);
        }
        // A true or false element is either empty or followed directly by its end tag;
        // "<true>x</true>" fails because expectEnd finds text instead of a tag.
        if (n == "true" || n == "false") {
            if (!tag.empty && !expectEnd(n)) {
                return false;
            }
            result = n == "true" ? kCFBooleanTrue : kCFBooleanFalse;
            return true;
        }
        std::string text;
        // An empty element gives empty text: `<string/>` is "", `<data/>` is empty data, and
        // `<integer/>` is malformed.
        if (!tag.empty && !readText(n, text)) {
            return false;
        }
        if (n == "string") {
            // References always give valid UTF-8, but raw bytes in the document might not.
            if (!cf::utf8Valid(text)) {
                return fail("a string is not valid UTF-8");
            }
            result = makeStringValue(std::move(text), options_);
            return true;
        }
        if (n == "data") {
            std::vector<UInt8> bytes;
            if (!base64Decode(text, bytes)) {
                return fail("malformed base64 in <data>");
            }
            result = makeDataValue(std::move(bytes), options_);
            return true;
        }
        if (n == "integer") {
            return parseInteger(trim(text), result);
        }
        if (n == "real") {
            return parseReal(trim(text), result);
        }
        if (n == "date") {
            return parseDate(trim(text), result);
        }
        return fail("unknown element <" + n + ">");
    }

    // Carriage returns are not trimmed. Raw CRs have already become LF in appendRaw, and a CR
    // written as "&#13;" stays and makes a number malformed.
    static std::string_view trim(std::string_view t) {
        while (!t.empty() && (t.front() == ' ' || t.front() == '\t' || t.front() == '\n')) {
            t.remove_prefix(1);
        }
        while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\n')) {
            t.remove_suffix(1);
        }
        return t;
    }

    // Reads an optional sign and an optional "0x" prefix, then digits into a uint64. "0x" alone is
    // too short for the prefix test, so it parses in base 10, stops at 'x' and fails. "0x-1" fails
    // because unsigned from_chars takes no sign.
    bool parseInteger(std::string_view t, CFTypeRef& result) {
        bool negative = false;
        if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
            negative = t[0] == '-';
            t.remove_prefix(1);
        }
        int base = 10;
        if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
            base = 16;
            t.remove_prefix(2);
        }
        uint64_t magnitude = 0;
        const auto r = std::from_chars(t.data(), t.data() + t.size(), magnitude, base);
        if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size()) {
            return fail("malformed <integer>");
        }
        // Negative values may reach 2^63. For "-9223372036854775808" the subtraction wraps to the
        // same bit pattern, which casts to the smallest SInt64.
        if (negative ? magnitude > 9223372036854775808ULL : magnitude > 9223372036854775807ULL) {
            return fail("<integer> out of range");
        }
        const SInt64 v =
            negative ? static_cast<SInt64>(0 - magnitude) : static_cast<SInt64>(magnitude);
        result = makeInteger(v);
        return true;
    }

    // The special words are matched without regard to case against a lowercased copy; all other
    // text is parsed from the original.
    bool parseReal(std::string_view t, CFTypeRef& result) {
        std::string lowerText;
        for (char c : t) {
            lowerText.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c);
        }
        double v;
        if (lowerText == "nan") {
            v = std::nan("");
        } else if (lowerText == "inf" || lowerText == "+inf" || lowerText == "infinity" ||
                   lowerText == "+infinity") {
            v = HUGE_VAL;
        } else if (lowerText == "-inf" || lowerText == "-infinity") {
            v = -HUGE_VAL;
        } else {
            std::string_view d = t;
            bool negative = false;
            if (!d.empty() && (d[0] == '+' || d[0] == '-')) {
                negative = d[0] == '-';
                d.remove_prefix(1);
            }
            // After the sign there must be a digit or '.', so "e5", "+-1" or leading space fail,
            // and from_chars never sees a sign.
            if (d.empty() || !((d[0] >= '0' && d[0] <= '9') || d[0] == '.')) {
                return fail("malformed <real>");
            }
            const auto r =
                std::from_chars(d.data(), d.data() + d.size(), v, std::chars_format::general);
            if (r.ptr != d.data() + d.size() ||
                (r.ec != std::errc() && r.ec != std::errc::result_out_of_range)) {
                return fail("malformed <real>");
            }
            // Standard from_chars leaves v unset when out of range, so the direction of the
            // exponent decides the result: "1e-400" becomes 0.0, "1e400" infinity, and "-1e-400"
            // becomes -0.0 after the sign.
            if (r.ec == std::errc::result_out_of_range) {
                // The nearest double: 0 for an underflow, infinity for an overflow.
                const size_t e = d.find_first_of("eE");
                v = e != std::string_view::npos && e + 1 < d.size() && d[e + 1] == '-' ? 0.0
                                                                                       : HUGE_VAL;
            }
            if (negative) {
                v = -v;
            }
        }
        result = makeReal(v);
        return true;
    }

    // Reads exactly count decimal digits from pos; false when any is not a digit or when the text
    // is too short.
    static bool digitsAt(std::string_view t, size_t pos, size_t count, int& value) {
        if (pos + count > t.size()) {
            return false;
        }
        value = 0;
        for (size_t i = pos; i < pos + count; ++i) {
            if (t[i] < '0' || t[i] > '9') {
                return false;
            }
            value = value * 10 + (t[i] - '0');
        }
        return true;
    }

    // Accepts only the 20-character UTC form, with no fraction and no offset. Day 31 is allowed in
    // every month and second 60 is allowed, and timegm carries overflow forward:
    // "2021-02-30T00:00:00Z" becomes 2 March.
    bool parseDate(std::string_view t, CFTypeRef& result) {
        // YYYY-MM-DDTHH:MM:SSZ
        int year, month, day, hour, minute, second;
        if (t.size() != 20 || !digitsAt(t, 0, 4, year) || t[4] != '-' ||
            !digitsAt(t, 5, 2, month) || t[7] != '-' || !digitsAt(t, 8, 2, day) || t[10] != 'T' ||
            !digitsAt(t, 11, 2, hour) || t[13] != ':' || !digitsAt(t, 14, 2, minute) ||
            t[16] != ':' || !digitsAt(t, 17, 2, second) || t[19] != 'Z' || month < 1 ||
            month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) {
            return fail("malformed <date>");
        }
        struct tm parts {};
        parts.tm_year = year - 1900;
        parts.tm_mon = month - 1;
        parts.tm_mday = day;
        parts.tm_hour = hour;
        parts.tm_min = minute;
        parts.tm_sec = second;
        // timegm reads the fields as UTC; the result is then moved from the Unix epoch to CF's
        // reference date.
        const time_t secs = timegm(&parts);
        result =
            CFDateCreate(nullptr, static_cast<double>(secs) - kCFAbsoluteTimeIntervalSince1970);
        return true;
    }

    // result is set before any item is read, so on failure the caller releases the partial array.
    // An item that failed partway is still appended, so it is released with the array.
    bool parseArray(const Tag& tag, int depth, CFTypeRef& result) {
        __CFArray* a = makeArray(options_);
        result = a;
        if (tag.empty) {
            return true;
        }
        while (true) {
            if (!skipMisc()) {
                return false;
            }
            Tag item;
            if (!readTag(item)) {
                return false;
            }
            if (item.closing) {
                // A stray end tag inside an array, such as `</dict>`, fails here.
                return item.name == "array" ? true : fail("expected </array>");
            }
            CFTypeRef value = nullptr;
            const bool ok = parseValue(item, depth + 1, value);
            if (value != nullptr) {
                a->values.push_back(value); // the array takes over the reference
            }
            if (!ok) {
                return false;
            }
        }
    }

    // Reads alternating <key> and value elements until `</dict>`; an empty `<key/>` gives the key
    // "".
    bool parseDict(const Tag& tag, int depth, CFTypeRef& result) {
        __CFDictionary* d = makeDictionary(options_);
        result = d;
        if (tag.empty) {
            return true;
        }
        while (true) {
            if (!skipMisc()) {
                return false;
            }
            Tag keyTag;
            if (!readTag(keyTag)) {
                return false;
            }
            if (keyTag.closing) {
                return keyTag.name == "dict" ? true : fail("expected </dict>");
            }
            if (keyTag.name != "key") {
                return fail("expected <key> in <dict>, found <" + keyTag.name + ">");
            }
            std::string keyText;
            if (!keyTag.empty && !readText("key", keyText)) {
                return false;
            }
            if (!cf::utf8Valid(keyText)) {
                return fail("a key is not valid UTF-8");
            }
            if (!skipMisc()) {
                return false;
            }
            Tag valueTag;
            if (!readTag(valueTag)) {
                return false;
            }
            // `<key>k</key></dict>` fails here, naming the key that has no value.
            if (valueTag.closing) {
                return fail("<key>" + keyText + "</key> has no value");
            }
            CFTypeRef value = nullptr;
            const bool ok = parseValue(valueTag, depth + 1, value);
            // The failed value is released here, while the partial dictionary travels up through
            // result.
            if (!ok) {
                CFRelease(value);
                return false;
            }
            // Keys are always built immutable, whatever the mutability option. After dictionarySet
            // the dictionary holds its own references, so both local ones are dropped.
            CFStringRef key = cf::makeString(keyText);
            dictionarySet(d, key, value);
            CFRelease(key);
            CFRelease(value);
        }
    }

    // A view of the caller's UTF-8 text; pos_ is the read cursor, and error_ and errorPos_ keep
    // the first failure.
    std::string_view s_;
    size_t pos_ = 0;
    CFOptionFlags options_;
    std::string error_;
    size_t errorPos_ = 0;
};

// Converts text in another encoding named by the XML declaration to UTF-8.
bool documentAsUtf8(std::string_view doc, std::string& utf8, std::string& error) {
    // Only a document that starts exactly with "<?xml" is examined. The encoding is the first
    // quoted value after "encoding" in the declaration. The declaration stays in the converted
    // text, and XmlReader skips it as a processing instruction.
    if (doc.substr(0, 5) != "<?xml") {
        utf8.assign(doc);
        return true;
    }
    // Without "?>", decl is the whole document, so the search below may look past the declaration.
    const size_t end = doc.find("?>");
    const std::string_view decl = doc.substr(0, end);
    const size_t at = decl.find("encoding");
    if (at == std::string_view::npos) {
        utf8.assign(doc);
        return true;
    }
    const size_t q = decl.find_first_of("\"'", at);
    const size_t close = q == std::string_view::npos ? q : decl.find(decl[q], q + 1);
    if (close == std::string_view::npos) {
        error = "malformed XML declaration";
        return false;
    }
    CFStringRef name = cf::makeString(std::string(decl.substr(q + 1, close - q - 1)));
    const CFStringEncoding enc = CFStringConvertIANACharSetNameToEncoding(name);
    CFRelease(name);
    if (enc == kCFStringEncodingUTF8) {
        utf8.assign(doc);
        return true;
    }
    // An unknown encoding name, or bytes that do not decode in the named encoding, fails rather
    // than being read as UTF-8.
    if (enc == kCFStringEncodingInvalidId ||
        !cf::decodeBytes(reinterpret_cast<const UInt8*>(doc.data()), doc.size(), enc, true, utf8)) {
        error = "the document is not in the encoding its declaration names";
        return false;
    }
    return true;
}

// ---- Binary form ----

plist_t toPlist(CFTypeRef v) {
    // Builds the libplist tree for plist_to_bin; the caller frees the root. Keys and strings go
    // through c_str(), which is why checkTree refuses NULs for this format.
    switch (CFGetTypeID(v)) {
    case kCFRuntimeTypeIDString:
        return plist_new_string(cf::textOf(static_cast<CFStringRef>(v)).c_str());
    case kCFRuntimeTypeIDNumber: {
        const __CFNumber* n = asNumber(v);
        // Integers are handed over as uint64 carrying the signed bit pattern.
        return n->isFloat ? plist_new_real(n->d) : plist_new_uint(static_cast<uint64_t>(n->i));
    }
    case kCFRuntimeTypeIDBoolean:
        return plist_new_bool(CFBooleanGetValue(static_cast<CFBooleanRef>(v)));
    case kCFRuntimeTypeIDData: {
        const auto& bytes = asData(v)->bytes;
        return plist_new_data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }
    case kCFRuntimeTypeIDDate: {
        const double t = CFDateGetAbsoluteTime(static_cast<CFDateRef>(v));
        const double secs = std::floor(t);
        // Whole seconds come from floor, so a negative time such as -0.25 gives -1 and 750000
        // microseconds. The modulo keeps the rounded fraction below 1000000.
        return plist_new_date(static_cast<int32_t>(secs),
                              static_cast<int32_t>(std::lround((t - secs) * 1e6) % 1000000));
    }
    case kCFRuntimeTypeIDArray: {
        plist_t a = plist_new_array();
        for (const void* item : asArray(v)->values) {
            plist_array_append_item(a, toPlist(item));
        }
        return a;
    }
    case kCFRuntimeTypeIDDictionary: {
        plist_t d = plist_new_dict();
        asDictionary(v)->forEach([&](const void* key, const void* value) {
            plist_dict_set_item(d, cf::textOf(static_cast<CFStringRef>(key)).c_str(),
                                toPlist(value));
        });
        return d;
    }
    default:
        return nullptr; // excluded by checkTree
    }
}

// Reads the binary form ("bplist00"). Every offset, length and reference is checked against
// the data; a reference cycle, an object of a kind CF has no type for (null, set) or too much
// work (shared containers copied over and over) is an error. libplist's own reader aborts the
// process on some malformed input (a key holding a NUL), so it is not used for reading.
class BinaryReader {
public:
    // Reads the caller's bytes in place without copying them; they must outlive the reader.
    BinaryReader(const UInt8* p, size_t n, CFOptionFlags options)
        : p_(p), n_(n), options_(options) {}

    // The trailer is read first, because it sizes every table that readObject uses.
    CFTypeRef parse(std::string& error) {
        CFTypeRef result = nullptr;
        if (!readTrailer() || !readObject(top_, 0, result)) {
            CFRelease(result);
            error = error_;
            return nullptr;
        }
        return result;
    }

    // Drops the cache's own references; every value handed out was retained separately.
    ~BinaryReader() {
        for (CFTypeRef v : cache_) {
            CFRelease(v);
        }
    }

private:
    bool fail(const std::string& why) {
        if (error_.empty()) {
            error_ = why;
        }
        return false;
    }

    // Big-endian: the bytes 0x01 0x02 read with bytes = 2 give 0x0102 = 258. Callers check the
    // bounds first.
    uint64_t readUnsigned(size_t at, int bytes) const {
        uint64_t v = 0;
        for (int k = 0; k < bytes; ++k) {
            v = (v << 8) | p_[at + static_cast<size_t>(k)];
        }
        return v;
    }

    // The last 32 bytes hold the offset size at byte 6, the reference size at byte 7, then 8-byte
    // counts for the objects, the top index and the offset-table position. The table must lie
    // between the 8-byte header and the trailer, and count * offsetSize_ must fit there; dividing
    // avoids overflow.
    bool readTrailer() {
        if (n_ < 8 + 32 || memcmp(p_, "bplist00", 8) != 0) {
            return fail("too short for a binary property list");
        }
        const size_t t = n_ - 32;
        offsetSize_ = p_[t + 6];
        refSize_ = p_[t + 7];
        const uint64_t count = readUnsigned(t + 8, 8);
        top_ = readUnsigned(t + 16, 8);
        const uint64_t table = readUnsigned(t + 24, 8);
        if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8 || count == 0 ||
            top_ >= count || table < 8 || table > t || count > (t - table) / offsetSize_) {
            return fail("malformed trailer");
        }
        tableEnd_ = table;
        offsets_.resize(count);
        for (uint64_t k = 0; k < count; ++k) {
            const uint64_t off = readUnsigned(table + k * offsetSize_, offsetSize_);
            // Every object starts after the header and before the offset table, so its marker byte
            // is always in bounds.
            if (off < 8 || off >= table) {
                return fail("object offset outside the object area");
            }
            offsets_[k] = off;
        }
        state_.assign(count, 0);
        cache_.assign(count, nullptr);
        // Caps readObject calls. A 1000-byte file with 1-byte references gives 2 * (1000 + 1) =
        // 2002, below the floor, so 65536 applies.
        maxWork_ = std::max<uint64_t>(2 * (n_ / static_cast<uint64_t>(refSize_) + 1), 1u << 16);
        return true;
    }

    // Bytes [at, at + len) lie inside the object area.
    bool has(uint64_t at, uint64_t len) const { return at <= tableEnd_ && len <= tableEnd_ - at; }

    // The count in a marker's low nibble, or (nibble 15) the integer object after it.
    bool readCount(uint64_t& at, UInt8 marker, uint64_t& count) {
        // Nibbles 0 to 14 are the count. Nibble 15 is followed by an integer object: for the bytes
        // 0x10 0x20 the size exponent 0 means one byte, so the count is 0x20 = 32 and at moves two
        // bytes on.
        count = marker & 0x0F;
        if (count != 0x0F) {
            return true;
        }
        if (!has(at, 1) || (p_[at] & 0xF0) != 0x10 || (p_[at] & 0x0F) > 3) {
            return fail("malformed length");
        }
        const int bytes = 1 << (p_[at] & 0x0F);
        if (!has(at + 1, static_cast<uint64_t>(bytes))) {
            return fail("length beyond the data");
        }
        count = readUnsigned(at + 1, bytes);
        at += 1 + static_cast<uint64_t>(bytes);
        return true;
    }

    // A reference is an index into the offset table, read with refSize_ bytes; out-of-range
    // indices fail.
    bool readRef(uint64_t at, uint64_t& ref) {
        ref = readUnsigned(at, refSize_);
        if (ref >= offsets_.size()) {
            return fail("object reference out of range");
        }
        return true;
    }

    // Fills out with a new reference on success. On failure out is null or a partial container
    // that the caller releases.
    bool readObject(uint64_t ref, int depth, CFTypeRef& out) {
        out = nullptr;
        if (depth > kMaxDepth) {
            return fail("nested too deeply");
        }
        // Without shared containers every reference is visited once; a file that shares
        // containers (a few bytes can describe millions of copies) is stopped here.
        if (++work_ > maxWork_) {
            // Cache hits count too, so a small file that reaches the same container many times is
            // stopped.
            return fail("too many objects");
        }
        // state_ is 1 only for containers still open on the current path, so meeting one again
        // means a cycle.
        if (state_[ref] == 1) {
            return fail("an object contains itself");
        }
        // A shared immutable object read earlier is handed out again with one more retain instead
        // of being rebuilt.
        if (cache_[ref] != nullptr) {
            out = CFRetain(cache_[ref]);
            return true;
        }
        uint64_t at = offsets_[ref];
        const UInt8 marker = p_[at++];
        const UInt8 kind = marker & 0xF0;
        const UInt8 low = marker & 0x0F;
        bool shareable = true; // immutable results can be handed out again for the same ref
        switch (kind) {
        case 0x00:
            // Of this kind only 0x08 and 0x09 are accepted, as false and true; every other marker
            // fails.
            if (marker == 0x08 || marker == 0x09) {
                out = marker == 0x09 ? kCFBooleanTrue : kCFBooleanFalse;
                break;
            }
            return fail("an object of a kind property lists do not hold");
        case 0x10: {
            // The low nibble is the log2 of the byte count: 0 to 3 give 1, 2, 4 or 8 bytes, and 4
            // gives 16.
            if (low > 4 || !has(at, uint64_t{1} << low)) {
                return fail("malformed integer");
            }
            SInt64 v;
            if (low == 4) { // 16 bytes: only values that fit 64 bits are accepted
                const uint64_t hi = readUnsigned(at, 8);
                const uint64_t lo = readUnsigned(at + 8, 8);
                // A 16-byte value is accepted only when the high half is the sign extension of the
                // low half, that is all zeros over a non-negative low half or all ones over a
                // negative one.
                if (!(hi == 0 && lo <= 0x7FFFFFFFFFFFFFFFULL) &&
                    !(hi == ~uint64_t{0} && lo > 0x7FFFFFFFFFFFFFFFULL)) {
                    return fail("integer out of range");
                }
                v = static_cast<SInt64>(lo);
            } else if (low == 3) {
                v = static_cast<SInt64>(readUnsigned(at, 8));
            } else {
                // One-, two- and four-byte integers are always non-negative; eight bytes are taken
                // as two's complement.
                v = static_cast<SInt64>(readUnsigned(at, 1 << low)); // 1, 2, 4 bytes: unsigned
            }
            out = makeInteger(v);
            break;
        }
        case 0x20: {
            if ((low != 2 && low != 3) || !has(at, uint64_t{1} << low)) {
                return fail("malformed real");
            }
            double d;
            // A 4-byte real is read as a float and widened to double.
            if (low == 2) {
                const UInt32 bits = static_cast<UInt32>(readUnsigned(at, 4));
                float f;
                memcpy(&f, &bits, 4);
                d = f;
            } else {
                const uint64_t bits = readUnsigned(at, 8);
                memcpy(&d, &bits, 8);
            }
            out = makeReal(d);
            break;
        }
        case 0x30: {
            // Only the 8-byte double form is accepted; NaN and the infinities are refused.
            if (marker != 0x33 || !has(at, 8)) {
                return fail("malformed date");
            }
            const uint64_t bits = readUnsigned(at, 8);
            double d;
            memcpy(&d, &bits, 8);
            if (!std::isfinite(d)) {
                return fail("malformed date");
            }
            out = CFDateCreate(nullptr, d);
            break;
        }
        case 0x40:
        case 0x50:
        case 0x60:
        case 0x70: {
            uint64_t count;
            if (!readCount(at, marker, count)) {
                return false;
            }
            // For UTF-16 text the count is in 2-byte units. Comparing count with tableEnd_ / unit
            // first keeps count * unit from overflowing.
            const uint64_t unit = kind == 0x60 ? 2 : 1;
            if (count > tableEnd_ / unit || !has(at, count * unit)) {
                return fail("string or data beyond the data");
            }
            const char* bytes = reinterpret_cast<const char*>(p_ + at);
            if (kind == 0x40) {
                out = makeDataValue(std::vector<UInt8>(p_ + at, p_ + at + count), options_);
                // Mutable leaves are not shared, so each reference gets its own object to change.
                shareable = options_ != kCFPropertyListMutableContainersAndLeaves;
                break;
            }
            std::string text;
            if (kind == 0x60) {
                std::u16string units(static_cast<size_t>(count), u'\0');
                for (uint64_t k = 0; k < count; ++k) {
                    // UTF-16 units are stored big-endian and converted to UTF-8 before the string
                    // is made.
                    units[k] = static_cast<char16_t>(readUnsigned(at + 2 * k, 2));
                }
                text = cf::utf16ToUtf8(units);
            } else {
                text.assign(bytes, static_cast<size_t>(count));
                // One kind must be pure ASCII and the other valid UTF-8; invalid bytes fail
                // instead of being replaced.
                if (kind == 0x50 ? !cf::isAscii(text) : !cf::utf8Valid(text)) {
                    return fail("malformed string");
                }
            }
            out = makeStringValue(std::move(text), options_);
            shareable = options_ != kCFPropertyListMutableContainersAndLeaves;
            break;
        }
        case 0x80: {
            if (!has(at, static_cast<uint64_t>(low) + 1)) {
                return fail("malformed uid");
            }
            // The value may take low + 1 bytes, up to 8, and is read as SInt64.
            if (low > 7) {
                return fail("uid out of range");
            }
            // Keyed-archive references read as the Mac reads them: {"CF$UID" = n}.
            CFTypeRef n = makeInteger(static_cast<SInt64>(readUnsigned(at, low + 1)));
            __CFDictionary* d = makeDictionary(options_);
            dictionarySet(d, CFSTR("CF$UID"), n);
            CFRelease(n);
            out = d;
            // The wrapper dictionary is shared only when the result is immutable.
            shareable = options_ == kCFPropertyListImmutable;
            break;
        }
        case 0xA0:
        case 0xD0: {
            uint64_t count;
            if (!readCount(at, marker, count)) {
                return false;
            }
            const uint64_t refs = kind == 0xD0 ? 2 : 1;
            // A dictionary holds count key references followed by count value references, so refs
            // is 2. The division bound again keeps the multiplication from overflowing.
            if (count > tableEnd_ / (refs * refSize_) || !has(at, count * refs * refSize_)) {
                return fail("container beyond the data");
            }
            // Marked open while its children are read and cleared afterwards. A container reached
            // again by another path is therefore no cycle, and it reads again, counting toward
            // work_.
            state_[ref] = 1;
            const bool ok =
                kind == 0xA0 ? readArray(at, count, depth, out) : readDict(at, count, depth, out);
            state_[ref] = 0;
            if (!ok) {
                CFRelease(out); // the part read so far
                out = nullptr;
                return false;
            }
            // Containers are cached only when immutable, because mutable ones must not be shared
            // between parents.
            shareable = options_ == kCFPropertyListImmutable;
            break;
        }
        default:
            return fail("an object of a kind property lists do not hold");
        }
        // The cache keeps its own reference, released in the destructor.
        if (shareable) {
            cache_[ref] = CFRetain(out);
        }
        return true;
    }

    // out holds the array from the start, so on failure readObject releases the part already read.
    bool readArray(uint64_t at, uint64_t count, int depth, CFTypeRef& out) {
        __CFArray* a = makeArray(options_);
        out = a;
        for (uint64_t k = 0; k < count; ++k) {
            uint64_t child;
            CFTypeRef value = nullptr;
            if (!readRef(at + k * refSize_, child) || !readObject(child, depth + 1, value)) {
                return false;
            }
            a->values.push_back(value);
        }
        return true;
    }

    // Key references fill the first count slots and value references the next count. Keys must
    // read as strings; anything else fails.
    bool readDict(uint64_t at, uint64_t count, int depth, CFTypeRef& out) {
        __CFDictionary* d = makeDictionary(options_);
        out = d;
        for (uint64_t k = 0; k < count; ++k) {
            uint64_t keyRef;
            uint64_t valueRef;
            if (!readRef(at + k * refSize_, keyRef) ||
                !readRef(at + (count + k) * refSize_, valueRef)) {
                return false;
            }
            CFTypeRef key = nullptr;
            if (!readObject(keyRef, depth + 1, key)) {
                return false;
            }
            if (CFGetTypeID(key) != kCFRuntimeTypeIDString) {
                CFRelease(key);
                return fail("a dictionary key is not a string");
            }
            CFTypeRef value = nullptr;
            if (!readObject(valueRef, depth + 1, value)) {
                CFRelease(key);
                return false;
            }
            // In this mode the key was read as a mutable string, so an immutable copy replaces it.
            if (options_ == kCFPropertyListMutableContainersAndLeaves) {
                CFStringRef frozen = cf::makeString(cf::textOf(static_cast<CFStringRef>(key)));
                CFRelease(key);
                key = frozen; // keys stay immutable
            }
            dictionarySet(d, key, value);
            CFRelease(key);
            CFRelease(value);
        }
        return true;
    }

    const UInt8* p_;
    size_t n_;
    CFOptionFlags options_;
    int offsetSize_ = 0;
    int refSize_ = 0;
    uint64_t top_ = 0;
    // The start of the offset table, which is also where the object area ends; has() measures
    // every read against it.
    uint64_t tableEnd_ = 0;
    std::vector<uint64_t> offsets_;
    std::vector<char> state_; // 1 while the object's container is being read
    std::vector<CFTypeRef> cache_;
    // Counts every readObject call, including cache hits, against maxWork_.
    uint64_t work_ = 0;
    uint64_t maxWork_ = 0;
    std::string error_;
};

// Does nothing when the caller passed no error pointer; otherwise the message becomes the new
// CFError's description.
void setError(CFErrorRef* error, CFIndex code, const std::string& message) {
    if (error == nullptr) {
        return;
    }
    CFStringRef text = cf::makeString(message);
    const void* keys[] = {kCFErrorDescriptionKey};
    const void* values[] = {text};
    CFDictionaryRef info = CFDictionaryCreate(
        nullptr, keys, values, 1, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    *error = CFErrorCreate(nullptr, kCFErrorDomainCocoa, code, info);
    CFRelease(info);
    CFRelease(text);
}

// Rebuilds the tree with the requested mutability, with keys always immutable; numbers, booleans
// and dates are shared by a retain. Other types give null, which CFPropertyListCreateDeepCopy
// rules out beforehand.
CFTypeRef deepCopy(CFTypeRef v, CFOptionFlags options) {
    switch (CFGetTypeID(v)) {
    case kCFRuntimeTypeIDString:
        return makeStringValue(cf::textOf(static_cast<CFStringRef>(v)), options);
    case kCFRuntimeTypeIDData:
        return makeDataValue(asData(v)->bytes, options);
    case kCFRuntimeTypeIDNumber:
    case kCFRuntimeTypeIDBoolean:
    case kCFRuntimeTypeIDDate:
        return CFRetain(v); // immutable
    case kCFRuntimeTypeIDArray: {
        __CFArray* a = makeArray(options);
        for (const void* item : asArray(v)->values) {
            a->values.push_back(deepCopy(item, options));
        }
        return a;
    }
    case kCFRuntimeTypeIDDictionary: {
        __CFDictionary* d = makeDictionary(options);
        asDictionary(v)->forEach([&](const void* key, const void* value) {
            CFTypeRef k = deepCopy(key, kCFPropertyListImmutable);
            CFTypeRef c = deepCopy(value, options);
            d->add(k, c);
            CFRelease(k);
            CFRelease(c);
        });
        return d;
    }
    default:
        return nullptr;
    }
}

} // namespace

// Only the XML and binary formats are checked; any other format value gives false.
Boolean CFPropertyListIsValid(CFPropertyListRef plist, CFPropertyListFormat format) {
    if (format != kCFPropertyListXMLFormat_v1_0 && format != kCFPropertyListBinaryFormat_v1_0) {
        return false;
    }
    std::string why;
    return checkTree(plist, format, 0, why);
}

// *error is cleared first. options must be 0, and checkTree runs before either writer, so the
// writers never meet an invalid tree.
CFDataRef CFPropertyListCreateData(CFAllocatorRef, CFPropertyListRef plist,
                                   CFPropertyListFormat format, CFOptionFlags options,
                                   CFErrorRef* error) {
    if (error != nullptr) {
        *error = nullptr;
    }
    if (format != kCFPropertyListXMLFormat_v1_0 && format != kCFPropertyListBinaryFormat_v1_0) {
        setError(error, kCFPropertyListWriteStreamError,
                 "Property list format " + std::to_string(format) + " cannot be written");
        return nullptr;
    }
    std::string why;
    if (options != 0 || !checkTree(plist, format, 0, why)) {
        setError(error, kCFPropertyListWriteStreamError,
                 "Property list invalid for format: " + (why.empty() ? "bad options" : why));
        return nullptr;
    }
    if (format == kCFPropertyListXMLFormat_v1_0) {
        // A fixed header, followed by the root written at depth 0 with no indent.
        std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                          "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                          "<plist version=\"1.0\">\n";
        writeXml(out, plist, 0);
        out += "</plist>\n";
        return CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(out.data()),
                            static_cast<CFIndex>(out.size()));
    }
    // The binary form is left to libplist; a null buffer from plist_to_bin is reported as a write
    // error.
    plist_t root = toPlist(plist);
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &bytes, &length);
    plist_free(root);
    if (bytes == nullptr) {
        setError(error, kCFPropertyListWriteStreamError, "Binary serialisation failed");
        return nullptr;
    }
    CFDataRef data = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes), length);
    plist_to_bin_free(bytes);
    return data;
}

// The XML form with no options and no error detail.
CFDataRef CFPropertyListCreateXMLData(CFAllocatorRef allocator, CFPropertyListRef plist) {
    return CFPropertyListCreateData(allocator, plist, kCFPropertyListXMLFormat_v1_0, 0, nullptr);
}

// Chooses the binary reader from the "bplist" prefix and the XML reader otherwise, and reports the
// form found through format.
CFPropertyListRef CFPropertyListCreateWithData(CFAllocatorRef, CFDataRef data,
                                               CFOptionFlags options, CFPropertyListFormat* format,
                                               CFErrorRef* error) {
    if (error != nullptr) {
        *error = nullptr;
    }
    const __CFData* d = asData(data);
    if (d == nullptr || d->bytes.empty()) {
        setError(error, kCFPropertyListReadCorruptError, "Cannot parse a NULL or zero-length data");
        return nullptr;
    }
    // Any option value above MutableContainersAndLeaves is treated as that option.
    if (options > kCFPropertyListMutableContainersAndLeaves) {
        options = kCFPropertyListMutableContainersAndLeaves;
    }
    const std::string_view text(reinterpret_cast<const char*>(d->bytes.data()), d->bytes.size());
    std::string why;
    // A "bplist" prefix with any version other than "00" gets its own error code rather than a
    // corrupt-data error.
    if (text.substr(0, 6) == "bplist") {
        if (text.substr(0, 8) != "bplist00") {
            setError(error, kCFPropertyListReadUnknownVersionError,
                     "Unknown binary property list version");
            return nullptr;
        }
        BinaryReader reader(d->bytes.data(), d->bytes.size(), options);
        CFTypeRef result = reader.parse(why);
        if (result == nullptr) {
            setError(error, kCFPropertyListReadCorruptError,
                     "Malformed binary property list: " + why);
            return nullptr;
        }
        if (format != nullptr) {
            *format = kCFPropertyListBinaryFormat_v1_0;
        }
        return result;
    }
    std::string utf8;
    if (!documentAsUtf8(text, utf8, why)) {
        setError(error, kCFPropertyListReadCorruptError, "Malformed XML property list: " + why);
        return nullptr;
    }
    // After the optional three leading bytes and white space, the first character must be '<';
    // anything else is neither of the readable forms.
    size_t first = 0;
    if (utf8.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        first = 3;
    }
    while (first < utf8.size() && strchr(" \t\r\n", utf8[first]) != nullptr) {
        ++first;
    }
    if (first >= utf8.size() || utf8[first] != '<') {
        setError(error, kCFPropertyListReadCorruptError,
                 "Not a property list in a readable format (XML or binary)");
        return nullptr;
    }
    XmlReader reader(utf8, options);
    CFTypeRef result = reader.parse(why);
    if (result == nullptr) {
        setError(error, kCFPropertyListReadCorruptError, "Malformed XML property list: " + why);
        return nullptr;
    }
    if (format != nullptr) {
        *format = kCFPropertyListXMLFormat_v1_0;
    }
    return result;
}

// The older interface: the CFError's description is copied into *errorString on failure, and the
// error itself is released here.
CFPropertyListRef CFPropertyListCreateFromXMLData(CFAllocatorRef allocator, CFDataRef xmlData,
                                                  CFOptionFlags mutabilityOption,
                                                  CFStringRef* errorString) {
    if (errorString != nullptr) {
        *errorString = nullptr;
    }
    CFErrorRef error = nullptr;
    CFPropertyListRef result =
        CFPropertyListCreateWithData(allocator, xmlData, mutabilityOption, nullptr, &error);
    if (result == nullptr && errorString != nullptr && error != nullptr) {
        *errorString = CFErrorCopyDescription(error);
    }
    CFRelease(error);
    return result;
}

// Checked with kAnyFormat, so strings and dates outside either format's limits still copy. Null
// when the value is not a property list.
CFPropertyListRef CFPropertyListCreateDeepCopy(CFAllocatorRef, CFPropertyListRef propertyList,
                                               CFOptionFlags mutabilityOption) {
    std::string why;
    if (!checkTree(propertyList, kAnyFormat, 0, why)) {
        return nullptr;
    }
    return deepCopy(propertyList, mutabilityOption);
}
