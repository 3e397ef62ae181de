// CFURL: parsing, resolution against a base, file-path conversion and path manipulation.
#include "platform/cf/CFInternal.h"

#include <cstring>
#include <functional>
#include <unistd.h>

namespace {

// The RFC 3986 unreserved set, which never needs escaping.
bool isUnreserved(UInt8 c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// The RFC 3986 reserved delimiters. The test for 0 matters because strchr would otherwise match
// the string's terminator.
bool isReserved(UInt8 c) {
    return c != 0 && strchr(":/?#[]@!$&'()*+,;=", c) != nullptr;
}

// Characters a file path keeps unescaped in a URL.
bool isPathSafe(UInt8 c) {
    return isUnreserved(c) || (c != 0 && strchr("/:@!$&'()*+,;=", c));
}

// Writes one byte as %XX in uppercase hexadecimal, for example a space as "%20".
void appendEscape(std::string& out, UInt8 b) {
    static const char kHex[] = "0123456789ABCDEF";
    out.push_back('%');
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 0xF]);
}

std::string escapePath(std::string_view bytes) {
    std::string out;
    for (char ch : bytes) {
        const UInt8 b = static_cast<UInt8>(ch);
        if (isPathSafe(b)) {
            out.push_back(ch);
        } else {
            appendEscape(out, b);
        }
    }
    return out;
}

// Replaces every %XX except those that decode to an ASCII character in `keep` (left as they
// are); false for a malformed escape.
bool unescape(std::string_view in, std::string& out, std::string_view keep = {}) {
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '%') {
            out.push_back(in[i]);
            continue;
        }
        if (i + 2 >= in.size()) {
            return false;
        }
        const int hi = cf::hexValue(in[i + 1]);
        const int lo = cf::hexValue(in[i + 2]);
        if (hi < 0 || lo < 0) {
            return false;
        }
        const char c = static_cast<char>(hi * 16 + lo);
        if (static_cast<UInt8>(c) < 0x80 && keep.find(c) != std::string_view::npos) {
            out.append(in.substr(i, 3));
        } else {
            out.push_back(c);
        }
        i += 2;
    }
    return true;
}

std::string lower(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c + 32);
        }
    }
    return s;
}

// RFC 3986 5.2.4.
std::string removeDotSegments(std::string_view path) {
    std::string in(path);
    std::string out;
    while (!in.empty()) {
        if (in.rfind("../", 0) == 0) {
            in.erase(0, 3);
        } else if (in.rfind("./", 0) == 0) {
            in.erase(0, 2);
        } else if (in.rfind("/./", 0) == 0) {
            in.erase(0, 2);
        } else if (in == "/.") {
            in = "/";
        } else if (in.rfind("/../", 0) == 0 || in == "/..") {
            in = in == "/.." ? "/" : in.substr(3);
            const size_t cut = out.rfind('/');
            out.erase(cut == std::string::npos ? 0 : cut);
        } else if (in == "." || in == "..") {
            in.clear();
        } else {
            // Searching from index 1 skips a leading '/', so the slash and the segment after it
            // move to out together.
            const size_t next = in.find('/', 1);
            out += in.substr(0, next);
            in.erase(0, next == std::string::npos ? in.size() : next);
        }
    }
    return out;
}

// host holds the whole authority, including any user info and port. tail is the query and
// fragment, starting with its '?' or '#'.
struct Parts {
    std::string scheme;
    bool hasAuthority = false;
    std::string host;
    std::string path;
    std::string tail;
};

// Splits a URL reference. False when it holds characters a URL cannot hold unescaped.
bool split(std::string_view s, Parts& p) {
    for (size_t i = 0; i < s.size(); ++i) {
        const UInt8 c = static_cast<UInt8>(s[i]);
        if (c == '%') {
            if (i + 2 >= s.size()) {
                return false;
            }
            if (cf::hexValue(s[i + 1]) < 0 || cf::hexValue(s[i + 2]) < 0) {
                return false;
            }
            continue;
        }
        if (!isUnreserved(c) && !isReserved(c)) {
            return false;
        }
    }
    size_t pos = 0;
    const size_t colon = s.find(':');
    if (colon != std::string_view::npos && colon > 0) {
        bool scheme = (s[0] >= 'a' && s[0] <= 'z') || (s[0] >= 'A' && s[0] <= 'Z');
        for (size_t i = 1; scheme && i < colon; ++i) {
            const char c = s[i];
            scheme = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '+' || c == '-' || c == '.';
        }
        if (scheme) {
            p.scheme = lower(std::string(s.substr(0, colon)));
            pos = colon + 1;
        }
    }
    if (s.substr(pos, 2) == "//") {
        p.hasAuthority = true;
        const size_t end = s.find_first_of("/?#", pos + 2);
        p.host =
            std::string(s.substr(pos + 2, end == std::string_view::npos ? s.npos : end - pos - 2));
        pos = end == std::string_view::npos ? s.size() : end;
    }
    const size_t end = s.find_first_of("?#", pos);
    p.path = std::string(s.substr(pos, end == std::string_view::npos ? s.npos : end - pos));
    p.tail = end == std::string_view::npos ? std::string() : std::string(s.substr(end));
    return true;
}

// RFC 3986 5.2.2 (non-strict parsers excluded).
Parts resolve(const Parts& ref, const __CFURL& base) {
    if (!ref.scheme.empty()) {
        Parts t = ref;
        t.path = removeDotSegments(ref.path);
        return t;
    }
    Parts t;
    t.scheme = base.scheme;
    if (ref.hasAuthority) {
        t.hasAuthority = true;
        t.host = ref.host;
        t.path = removeDotSegments(ref.path);
        t.tail = ref.tail;
        return t;
    }
    t.hasAuthority = base.hasAuthority;
    t.host = base.host;
    if (ref.path.empty()) {
        t.path = base.path;
        t.tail = ref.tail.empty() ? base.tail : ref.tail;
        if (!ref.tail.empty() && ref.tail[0] == '#' && !base.tail.empty() && base.tail[0] == '?') {
            t.tail = base.tail.substr(0, base.tail.find('#')) + ref.tail; // keep the query
        }
        return t;
    }
    if (ref.path[0] == '/') {
        t.path = removeDotSegments(ref.path);
    } else {
        std::string merged;
        // A base with an authority but an empty path is treated as "/", so "x" becomes "/x".
        if (base.hasAuthority && base.path.empty()) {
            merged = "/" + ref.path;
        } else {
            const size_t cut = base.path.rfind('/');
            merged = (cut == std::string::npos ? std::string() : base.path.substr(0, cut + 1)) +
                     ref.path;
        }
        t.path = removeDotSegments(merged);
    }
    t.tail = ref.tail;
    return t;
}

// Rebuilds the text as scheme ":" "//" host path tail. That text is what equality and hashing
// compare. The URL owns the CFString made from it and releases it in the destructor.
CFURLRef makeURL(const Parts& p) {
    auto* u = new __CFURL;
    u->scheme = p.scheme;
    u->hasAuthority = p.hasAuthority;
    u->host = p.host;
    u->path = p.path;
    u->tail = p.tail;
    std::string text;
    if (!p.scheme.empty()) {
        text = p.scheme + ":";
    }
    if (p.hasAuthority) {
        text += "//" + p.host;
    }
    text += p.path + p.tail;
    u->text = text;
    u->string = cf::makeString(text);
    return u;
}

CFURLRef withPath(const __CFURL* u, std::string path) {
    Parts p;
    p.scheme = u->scheme;
    p.hasAuthority = u->hasAuthority;
    p.host = u->host;
    p.path = std::move(path);
    p.tail = u->tail;
    return makeURL(p);
}

bool isFileURL(const __CFURL* u) {
    return u->scheme == "file";
}

// A file URL from raw path bytes (made absolute against the current directory).
CFURLRef fileURL(std::string path, bool isDirectory) {
    if (path.empty()) {
        return nullptr;
    }
    if (path[0] != '/') {
        std::string cwd(4096, '\0');
        if (getcwd(cwd.data(), cwd.size()) == nullptr) {
            return nullptr;
        }
        cwd.resize(strlen(cwd.c_str()));
        path = cwd + (cwd.size() > 0 && cwd.back() == '/' ? "" : "/") + path;
    }
    if (isDirectory && path.back() != '/') {
        path.push_back('/');
    }
    Parts p;
    p.scheme = "file";
    p.hasAuthority = true;
    p.path = escapePath(path);
    return makeURL(p);
}

// The decoded path without a trailing '/' (except the root); false for a malformed escape.
bool fileSystemPath(const __CFURL* u, std::string& out) {
    if (!unescape(u->path, out)) {
        return false;
    }
    // Strips trailing slashes but keeps the root. For example "/a/b//" gives "/a/b".
    while (out.size() > 1 && out.back() == '/') {
        out.pop_back();
    }
    return true;
}

// The encoded path split into (directory part with trailing '/', last component, trailing '/').
struct PathSplit {
    std::string dir;
    std::string last;
    bool trailingSlash = false;
};

// For example "/a/b/" gives dir "/a/", last "b" and trailingSlash true. "/" keeps its slash,
// giving dir "/" and an empty last component.
PathSplit splitPath(const std::string& path) {
    PathSplit s;
    std::string p = path;
    if (p.size() > 1 && p.back() == '/') {
        s.trailingSlash = true;
        p.pop_back();
    }
    const size_t cut = p.rfind('/');
    if (cut == std::string::npos) {
        s.last = p;
    } else {
        s.dir = p.substr(0, cut + 1);
        s.last = p.substr(cut + 1);
    }
    return s;
}

// Decoded bytes can be any value, so text that is not valid UTF-8 yields null rather than a
// string.
CFStringRef stringFromBytes(const std::string& bytes) {
    return cf::utf8Valid(bytes) ? cf::makeString(bytes) : nullptr;
}

} // namespace

__CFURL::~__CFURL() {
    CFRelease(string);
}

bool __CFURL::cfEqual(const CFRuntimeBase& other) const {
    return text == static_cast<const __CFURL&>(other).text;
}

CFHashCode __CFURL::cfHash() const {
    return std::hash<std::string>()(text);
}

CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef, CFStringRef filePath,
                                       CFURLPathStyle pathStyle, Boolean isDirectory) {
    // Only the POSIX path style is accepted.
    if (asString(filePath) == nullptr || pathStyle != kCFURLPOSIXPathStyle) {
        return nullptr;
    }
    return fileURL(cf::textOf(filePath), isDirectory);
}

CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef, const UInt8* buffer,
                                                 CFIndex bufLen, Boolean isDirectory) {
    if (buffer == nullptr || bufLen <= 0) {
        return nullptr;
    }
    std::string path(reinterpret_cast<const char*>(buffer), static_cast<size_t>(bufLen));
    // The path ends at the first NUL byte inside bufLen.
    const size_t nul = path.find('\0');
    if (nul != std::string::npos) {
        path.resize(nul);
    }
    return fileURL(path, isDirectory);
}

CFURLRef CFURLCreateWithString(CFAllocatorRef, CFStringRef URLString, CFURLRef baseURL) {
    if (asString(URLString) == nullptr) {
        return nullptr;
    }
    Parts p;
    if (!split(cf::textOf(URLString), p)) {
        return nullptr;
    }
    const __CFURL* base = asURL(baseURL);
    // A base is used only when it has a scheme; otherwise the reference is kept as it was parsed.
    // Dot segments are removed only from a reference that has its own scheme.
    if (base != nullptr && !base->scheme.empty()) {
        return makeURL(resolve(p, *base));
    }
    if (!p.scheme.empty()) {
        p.path = removeDotSegments(p.path);
    }
    return makeURL(p);
}

CFURLRef CFURLCreateWithBytes(CFAllocatorRef, const UInt8* URLBytes, CFIndex length,
                              CFStringEncoding encoding, CFURLRef baseURL) {
    CFStringRef s = CFStringCreateWithBytes(nullptr, URLBytes, length, encoding, false);
    if (s == nullptr) {
        return nullptr;
    }
    CFURLRef u = CFURLCreateWithString(nullptr, s, baseURL);
    CFRelease(s);
    return u;
}

CFURLRef CFURLCopyAbsoluteURL(CFURLRef relativeURL) {
    // A URL keeps no base, because creation has already resolved it. So the absolute URL is the
    // same object with one more reference.
    return static_cast<CFURLRef>(CFRetain(asURL(relativeURL)));
}

CFStringRef CFURLGetString(CFURLRef anURL) {
    const __CFURL* u = asURL(anURL);
    return u != nullptr ? u->string : nullptr;
}

CFStringRef CFURLCopyScheme(CFURLRef anURL) {
    const __CFURL* u = asURL(anURL);
    return u != nullptr && !u->scheme.empty() ? cf::makeString(u->scheme) : nullptr;
}

CFStringRef CFURLCopyHostName(CFURLRef anURL) {
    const __CFURL* u = asURL(anURL);
    if (u == nullptr || !u->hasAuthority) {
        return nullptr;
    }
    std::string host = u->host;
    // Drops user info up to the last '@', then the brackets of an IP literal or else a ":port".
    // For example "user@[::1]:80" gives "::1".
    const size_t at = host.rfind('@');
    if (at != std::string::npos) {
        host.erase(0, at + 1);
    }
    if (!host.empty() && host[0] == '[') {
        const size_t close = host.find(']');
        host = host.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    } else {
        const size_t colon = host.find(':');
        if (colon != std::string::npos) {
            host.resize(colon);
        }
    }
    std::string decoded;
    if (host.empty() || !unescape(host, decoded)) {
        return nullptr;
    }
    return stringFromBytes(decoded);
}

SInt32 CFURLGetPortNumber(CFURLRef anURL) {
    const __CFURL* u = asURL(anURL);
    if (u == nullptr || !u->hasAuthority) {
        return -1;
    }
    std::string host = u->host;
    const size_t at = host.rfind('@');
    if (at != std::string::npos) {
        host.erase(0, at + 1);
    }
    const size_t close = host.rfind(']');
    const size_t colon = host.rfind(':');
    // Digits after the last ':' count only when that colon is outside the brackets and is followed
    // by 1 to 5 characters. For example "h:8080" gives 8080, while "h:" and "[::1]" give -1.
    if (colon == std::string::npos || (close != std::string::npos && colon < close) ||
        colon + 1 >= host.size() || host.size() - colon > 6) {
        return -1;
    }
    SInt32 port = 0;
    for (size_t i = colon + 1; i < host.size(); ++i) {
        if (host[i] < '0' || host[i] > '9') {
            return -1;
        }
        port = port * 10 + (host[i] - '0');
    }
    return port <= 65535 ? port : -1;
}

CFStringRef CFURLCopyPath(CFURLRef anURL) {
    const __CFURL* u = asURL(anURL);
    return u != nullptr ? cf::makeString(u->path) : nullptr;
}

CFStringRef CFURLCopyFileSystemPath(CFURLRef anURL, CFURLPathStyle pathStyle) {
    const __CFURL* u = asURL(anURL);
    if (u == nullptr || pathStyle != kCFURLPOSIXPathStyle ||
        (!u->scheme.empty() && !isFileURL(u))) {
        return nullptr;
    }
    std::string path;
    if (!fileSystemPath(u, path)) {
        return nullptr;
    }
    return stringFromBytes(path);
}

Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean, UInt8* buffer, CFIndex maxBufLen) {
    const __CFURL* u = asURL(url);
    if (buffer == nullptr || maxBufLen <= 0) {
        return false;
    }
    // Any failure after this point leaves an empty C string in the buffer.
    buffer[0] = 0;
    std::string path;
    if (u == nullptr || (!u->scheme.empty() && !isFileURL(u)) || !fileSystemPath(u, path) ||
        path.find('\0') != std::string::npos || static_cast<CFIndex>(path.size()) >= maxBufLen) {
        return false;
    }
    memcpy(buffer, path.data(), path.size());
    buffer[path.size()] = 0;
    return true;
}

Boolean CFURLHasDirectoryPath(CFURLRef anURL) {
    const __CFURL* u = asURL(anURL);
    return u != nullptr && !u->path.empty() && u->path.back() == '/';
}

CFStringRef CFURLCopyLastPathComponent(CFURLRef url) {
    const __CFURL* u = asURL(url);
    if (u == nullptr) {
        return nullptr;
    }
    // The root's last component is "/" itself.
    if (u->path == "/") {
        return cf::makeString("/");
    }
    std::string decoded;
    if (!unescape(splitPath(u->path).last, decoded)) {
        return nullptr;
    }
    return stringFromBytes(decoded);
}

CFStringRef CFURLCopyPathExtension(CFURLRef url) {
    const __CFURL* u = asURL(url);
    if (u == nullptr) {
        return nullptr;
    }
    std::string last;
    if (!unescape(splitPath(u->path).last, last)) {
        return nullptr;
    }
    const size_t dot = last.rfind('.');
    // A leading dot, as in ".profile", and a trailing dot both mean there is no extension.
    if (dot == std::string::npos || dot == 0 || dot + 1 == last.size()) {
        return nullptr;
    }
    return stringFromBytes(last.substr(dot + 1));
}

CFURLRef CFURLCreateCopyAppendingPathComponent(CFAllocatorRef, CFURLRef url,
                                               CFStringRef pathComponent, Boolean isDirectory) {
    const __CFURL* u = asURL(url);
    if (u == nullptr || asString(pathComponent) == nullptr) {
        return nullptr;
    }
    std::string path = u->path;
    if (path.empty() || path.back() != '/') {
        path.push_back('/');
    }
    // The component is escaped before it is appended. For example "a b" is added as "a%20b".
    path += escapePath(cf::textOf(pathComponent));
    if (isDirectory && path.back() != '/') {
        path.push_back('/');
    }
    return withPath(u, path);
}

CFURLRef CFURLCreateCopyDeletingLastPathComponent(CFAllocatorRef, CFURLRef url) {
    const __CFURL* u = asURL(url);
    if (u == nullptr) {
        return nullptr;
    }
    if (u->path == "/" || u->path.empty()) {
        return withPath(u, u->path);
    }
    const PathSplit s = splitPath(u->path);
    // For example "/a/b" gives "/a/". A single relative component with no '/' gives "./".
    return withPath(u, s.dir.empty() ? std::string("./") : s.dir);
}

CFURLRef CFURLCreateCopyAppendingPathExtension(CFAllocatorRef, CFURLRef url,
                                               CFStringRef extension) {
    const __CFURL* u = asURL(url);
    if (u == nullptr || asString(extension) == nullptr || u->path == "/" || u->path.empty()) {
        return nullptr;
    }
    const PathSplit s = splitPath(u->path);
    // The extension goes before any trailing slash. For example "/a/b/" with "txt" gives
    // "/a/b.txt/".
    return withPath(u, s.dir + s.last + "." + escapePath(cf::textOf(extension)) +
                           (s.trailingSlash ? "/" : ""));
}

CFURLRef CFURLCreateCopyDeletingPathExtension(CFAllocatorRef, CFURLRef url) {
    const __CFURL* u = asURL(url);
    if (u == nullptr) {
        return nullptr;
    }
    PathSplit s = splitPath(u->path);
    const size_t dot = s.last.rfind('.');
    if (dot == std::string::npos || dot == 0) {
        // With no dot, or only a leading one, the same URL is returned with one more reference.
        return static_cast<CFURLRef>(CFRetain(url));
    }
    s.last.resize(dot);
    return withPath(u, s.dir + s.last + (s.trailingSlash ? "/" : ""));
}

CFStringRef CFURLCreateStringByReplacingPercentEscapes(CFAllocatorRef, CFStringRef originalString,
                                                       CFStringRef charactersToLeaveEscaped) {
    if (asString(originalString) == nullptr) {
        return nullptr;
    }
    // With no set to leave escaped, no escape is decoded and the original string comes back
    // retained.
    if (charactersToLeaveEscaped == nullptr) {
        return static_cast<CFStringRef>(CFRetain(originalString));
    }
    const std::string& in = cf::textOf(originalString);
    const std::string& keep = cf::textOf(charactersToLeaveEscaped);
    std::string out;
    if (!unescape(in, out, keep)) {
        return nullptr;
    }
    return stringFromBytes(out);
}

CFStringRef CFURLCreateStringByAddingPercentEscapes(CFAllocatorRef, CFStringRef originalString,
                                                    CFStringRef charactersToLeaveUnescaped,
                                                    CFStringRef legalURLCharactersToBeEscaped,
                                                    CFStringEncoding encoding) {
    if (asString(originalString) == nullptr) {
        return nullptr;
    }
    const std::string& leave = cf::textOf(charactersToLeaveUnescaped);
    const std::string& escape = cf::textOf(legalURLCharactersToBeEscaped);
    cf::Encoder enc(encoding);
    if (!enc.valid()) {
        return nullptr;
    }
    std::string out;
    for (char32_t cp : cf::utf8ToUtf32(cf::textOf(originalString))) {
        if (cp < 0x80) {
            const char c = static_cast<char>(cp);
            const bool legal =
                isUnreserved(static_cast<UInt8>(c)) || isReserved(static_cast<UInt8>(c));
            // An ASCII character passes unescaped if it is in the leave set, or if it is legal in
            // a URL and not in the set to escape. Every other character is encoded and each
            // resulting byte is escaped. For example a space in UTF-8 becomes "%20".
            if (leave.find(c) != std::string::npos ||
                (legal && escape.find(c) == std::string::npos)) {
                out.push_back(c);
                continue;
            }
        }
        std::string bytes;
        if (!enc.encode(cp, bytes)) {
            return nullptr;
        }
        for (char b : bytes) {
            appendEscape(out, static_cast<UInt8>(b));
        }
    }
    return cf::makeString(out);
}
