// Bundles: the registry, the directory layout and the localised string tables.
#include "platform/cf/CFBundle.h"

#include "platform/cf/CFData.h"
#include "platform/cf/CFPropertyList.h"
#include "platform/cf/CFRuntime.h"
#include "platform/cf/CFStringUTF8.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Bundle object holding a canonical directory, its layout and its info dictionary, and caching
// parsed string tables by name. The destructor releases the info dictionary and every cached
// table, which the bundle owns.
struct __CFBundle : CFRuntimeBase {
    __CFBundle() : CFRuntimeBase(typeID()) {}
    ~__CFBundle() override {
        CFRelease(info);
        for (auto& table : tables) {
            CFRelease(table.second);
        }
    }
    // The class is registered once, the first time any bundle type id is asked for; the
    // function-local static makes that registration happen only once even across threads.
    static CFTypeID typeID() {
        static CFTypeID id = _CFRuntimeRegisterClass("CFBundle");
        return id;
    }
    std::string cfDescription() const override { return "<CFBundle " + root + ">"; }

    std::string root;      // canonical absolute path of the bundle directory
    // True when the bundle uses Contents/Info.plist and Contents/Resources; false for a flat
    // layout with Info.plist and resources at the root.
    bool contents = false; // the Contents/ layout
    CFDictionaryRef info = nullptr;
    // Guards tables only; the registry mutex guards the maps of bundles.
    std::mutex tableMutex;
    std::map<std::string, CFDictionaryRef> tables; // by table name
};

namespace {

// Process-wide bundle table, guarded by mutex. byPath is keyed by canonical root. byIdentifier
// keeps the first bundle registered for each identifier. main is the bundle set by
// _CFBundleSetMainBundle, and programBundle is the one found from the running executable.
struct Registry {
    std::mutex mutex;
    std::map<std::string, __CFBundle*> byPath;
    std::map<std::string, __CFBundle*> byIdentifier;
    __CFBundle* main = nullptr;
    __CFBundle* programBundle = nullptr;
};

Registry& registry() {
    static Registry* r = new Registry; // bundles live until the process ends
    return *r;
}

bool isDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

std::string utf8(CFStringRef s) {
    if (s == nullptr || CFGetTypeID(s) != CFStringGetTypeID()) {
        return {};
    }
    return CFStringToUTF8(s);
}

// Appends to out without clearing it, reading 16 KiB at a time. Returns false when the file cannot
// be opened or a read error occurs.
bool readFile(const std::string& path, std::vector<UInt8>& out) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return false;
    }
    UInt8 buffer[16384];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        out.insert(out.end(), buffer, buffer + n);
    }
    bool ok = std::ferror(f) == 0;
    std::fclose(f);
    return ok;
}

CFURLRef urlForPath(const std::string& path, bool directory) {
    return CFURLCreateFromFileSystemRepresentation(nullptr,
                                                   reinterpret_cast<const UInt8*>(path.data()),
                                                   static_cast<CFIndex>(path.size()), directory);
}

// A missing or unreadable file gives NULL with *malformed false. A file that does not parse as a
// property list, or whose top level is not a dictionary, gives NULL with *malformed true.
CFDictionaryRef readInfo(const std::string& path, bool* malformed) {
    *malformed = false;
    std::vector<UInt8> bytes;
    if (!readFile(path, bytes)) {
        return nullptr;
    }
    CFDataRef data = CFDataCreate(nullptr, bytes.data(), static_cast<CFIndex>(bytes.size()));
    CFPropertyListRef plist = data ? CFPropertyListCreateWithData(
                                         nullptr, data, kCFPropertyListImmutable, nullptr, nullptr)
                                   : nullptr;
    CFRelease(data);
    if (plist == nullptr || CFGetTypeID(plist) != CFDictionaryGetTypeID()) {
        CFRelease(plist);
        *malformed = true;
        return nullptr;
    }
    return static_cast<CFDictionaryRef>(plist);
}

// Makes a bundle object for a canonical directory path. Call with the registry locked.
__CFBundle* makeBundle(const std::string& root) {
    // The Contents layout is chosen when either Contents/Info.plist or a Contents directory
    // exists. For example, /x/App with /x/App/Contents reads /x/App/Contents/Info.plist.
    bool contents = exists(root + "/Contents/Info.plist") || isDirectory(root + "/Contents");
    std::string infoPath = contents ? root + "/Contents/Info.plist" : root + "/Info.plist";
    bool malformed = false;
    CFDictionaryRef info = readInfo(infoPath, &malformed);
    // A malformed Info.plist refuses the bundle, while a missing one gives an empty info
    // dictionary, so info is never NULL for a bundle that exists.
    if (malformed) {
        return nullptr;
    }
    if (info == nullptr) {
        info = CFDictionaryCreate(nullptr, nullptr, nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                  &kCFTypeDictionaryValueCallBacks);
    }
    auto* b = new __CFBundle;
    b->root = root;
    b->contents = contents;
    b->info = info;
    return b;
}

// Caller must hold the registry mutex. byPath is overwritten, but an identifier already taken by
// another bundle keeps its first owner.
void registerBundle(__CFBundle* b) {
    Registry& r = registry();
    r.byPath[b->root] = b;
    std::string id = utf8(CFBundleGetIdentifier(b));
    if (!id.empty() && r.byIdentifier.count(id) == 0) {
        r.byIdentifier[id] = b;
    }
}

// The Contents layout always answers Contents/Resources, even when that directory is missing. A
// flat bundle uses Resources only if that is a directory, else the root itself.
std::string resourcesDir(const __CFBundle* b) {
    if (b->contents) {
        return b->root + "/Contents/Resources";
    }
    return isDirectory(b->root + "/Resources") ? b->root + "/Resources" : b->root;
}

// Candidate folders for a resource, in search order.
std::vector<std::string> searchDirs(const __CFBundle* b, const std::string& subDir) {
    std::string res = resourcesDir(b);
    std::string sub = subDir.empty() ? std::string() : "/" + subDir;
    // With resources directory R and subDir "img", the order is R/img, R/English.lproj/img,
    // R/en.lproj/img, R/Base.lproj/img.
    return {res + sub, res + "/English.lproj" + sub, res + "/en.lproj" + sub,
            res + "/Base.lproj" + sub};
}

std::string findResource(const __CFBundle* b, const std::string& file, const std::string& sub) {
    // A name that contains a slash, or is "." or "..", is refused so the lookup stays inside the
    // candidate folders.
    if (file.empty() || file.find('/') != std::string::npos || file == "." || file == "..") {
        return {};
    }
    for (const std::string& dir : searchDirs(b, sub)) {
        std::string path = dir + "/" + file;
        if (exists(path)) {
            return path;
        }
    }
    return {};
}

// ---- String tables ----

class StringsParser {
public:
    explicit StringsParser(const std::string& text) : mText(text) {}

    // Reads entries of the form key = value; or a bare key; (which maps the key to itself) until
    // the text ends. Later duplicates replace earlier ones through CFDictionarySetValue. Returns
    // false on the first syntax error, leaving error() and line() set.
    bool parse(CFMutableDictionaryRef dict) {
        for (;;) {
            if (!skipSpace()) {
                return false;
            }
            if (mPos >= mText.size()) {
                return true;
            }
            std::string key, value;
            if (!readString(key)) {
                return false;
            }
            if (!skipSpace()) {
                return false;
            }
            // A key followed directly by ';' uses the key as its own value.
            if (peek() == ';') {
                ++mPos;
                value = key;
            } else {
                if (peek() != '=') {
                    return fail("'=' or ';' expected after a key");
                }
                ++mPos;
                if (!skipSpace() || !readString(value) || !skipSpace()) {
                    return fail("a value expected after '='");
                }
                if (peek() != ';') {
                    return fail("';' expected after a value");
                }
                ++mPos;
            }
            CFStringRef k = CFStringCreateWithCString(nullptr, key.c_str(), kCFStringEncodingUTF8);
            CFStringRef v =
                CFStringCreateWithCString(nullptr, value.c_str(), kCFStringEncodingUTF8);
            // The C strings are built from bytes that may come from octal escapes, so conversion
            // can fail on invalid UTF-8.
            if (k == nullptr || v == nullptr) {
                CFRelease(k);
                CFRelease(v);
                return fail("text that is not valid Unicode");
            }
            CFDictionarySetValue(dict, k, v);
            CFRelease(k);
            CFRelease(v);
        }
    }

    const std::string& error() const { return mError; }
    int line() const { return mLine; }

private:
    char peek() const { return mPos < mText.size() ? mText[mPos] : '\0'; }

    // Only the first failure is kept, so later errors caused by it do not hide the cause.
    bool fail(const char* what) {
        if (mError.empty()) {
            mError = what;
        }
        return false;
    }

    // Skips blanks, line ends and comments; false for an unterminated comment.
    bool skipSpace() {
        while (mPos < mText.size()) {
            char c = mText[mPos];
            if (c == '\n') {
                ++mLine;
                ++mPos;
            } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
                ++mPos;
            } else if (c == '/' && mPos + 1 < mText.size() && mText[mPos + 1] == '*') {
                size_t end = mText.find("*/", mPos + 2);
                if (end == std::string::npos) {
                    return fail("unterminated comment");
                }
                for (size_t i = mPos; i < end; ++i) {
                    mLine += mText[i] == '\n';
                }
                mPos = end + 2;
            } else if (c == '/' && mPos + 1 < mText.size() && mText[mPos + 1] == '/') {
                // The newline ending a // comment is left for the next pass of the loop, so it is
                // still counted in mLine.
                while (mPos < mText.size() && mText[mPos] != '\n') {
                    ++mPos;
                }
            } else {
                break;
            }
        }
        return true;
    }

    // Characters allowed in a string written without quotes; anything else ends it.
    static bool unquotedChar(char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '.' || c == '$' || c == ':' || c == '/' || c == '-';
    }

    // Encodes one code point as UTF-8; 0xE9, for example, becomes the two bytes C3 A9.
    static void appendUtf8(std::string& out, char32_t cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }

    // Four hexadecimal digits at mPos; -1 when they are not there.
    long hex4() {
        // mPos moves only when all four digits are valid, so a failed read leaves the position
        // unchanged. "00e9" gives 0xE9.
        if (mPos + 4 > mText.size()) {
            return -1;
        }
        long v = 0;
        for (int i = 0; i < 4; ++i) {
            char c = mText[mPos + i];
            int d = (c >= '0' && c <= '9')   ? c - '0'
                    : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                    : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                             : -1;
            if (d < 0) {
                return -1;
            }
            v = v * 16 + d;
        }
        mPos += 4;
        return v;
    }

    bool readString(std::string& out) {
        out.clear();
        if (mPos >= mText.size()) {
            return fail("a string expected");
        }
        // An unquoted string is the longest run of unquotedChar characters and does not count as
        // an error when it stops at any other character.
        if (mText[mPos] != '"') {
            size_t start = mPos;
            while (mPos < mText.size() && unquotedChar(mText[mPos])) {
                ++mPos;
            }
            if (mPos == start) {
                return fail("a string expected");
            }
            out = mText.substr(start, mPos - start);
            return true;
        }
        ++mPos;
        while (mPos < mText.size()) {
            char c = mText[mPos++];
            if (c == '"') {
                return true;
            }
            if (c == '\n') {
                ++mLine;
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            // A backslash as the last character ends the loop and reports an unterminated string.
            if (mPos >= mText.size()) {
                break;
            }
            char e = mText[mPos++];
            switch (e) {
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case 'a':
                out += '\a';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'v':
                out += '\v';
                break;
            case 'U':
            case 'u': {
                long cp = hex4();
                if (cp < 0) {
                    return fail("\\U must be followed by four hexadecimal digits");
                }
                if (cp >= 0xD800 && cp < 0xDC00 && mPos + 6 <= mText.size() &&
                    mText[mPos] == '\\' && (mText[mPos + 1] == 'U' || mText[mPos + 1] == 'u')) {
                    size_t save = mPos;
                    mPos += 2;
                    long low = hex4();
                    if (low >= 0xDC00 && low < 0xE000) {
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    } else {
                        // Not a low surrogate: the position is restored so the second escape is
                        // read again on its own.
                        mPos = save;
                    }
                }
                if (cp >= 0xD800 && cp < 0xE000) {
                    cp = 0xFFFD; // an unpaired surrogate
                }
                appendUtf8(out, static_cast<char32_t>(cp));
                break;
            }
            default:
                // Up to three octal digits are read and the value is kept to one byte, then
                // encoded as a code point: \351 is 233, or 0xE9, which is written as two UTF-8
                // bytes.
                if (e >= '0' && e <= '7') {
                    int v = e - '0';
                    for (int i = 0;
                         i < 2 && mPos < mText.size() && mText[mPos] >= '0' && mText[mPos] <= '7';
                         ++i) {
                        v = v * 8 + (mText[mPos++] - '0');
                    }
                    appendUtf8(out, static_cast<char32_t>(v & 0xFF));
                } else {
                    if (e == '\n') {
                        ++mLine;
                    }
                    out += e; // \" \\ \' and any other character stand for themselves
                }
            }
        }
        return fail("unterminated string");
    }

    // A reference, so the text must outlive the parser.
    const std::string& mText;
    size_t mPos = 0;
    int mLine = 1;
    std::string mError;
};

CFStringRef makeError(const std::string& what, int line) {
    return CFStringCreateWithFormat(nullptr, nullptr, CFSTR("%s on line %d"), what.c_str(), line);
}

// The lookup runs under tableMutex. A missing or unparseable file caches an empty dictionary, so
// each table name is read from disk at most once per bundle. The returned table is owned by the
// bundle and is not retained for the caller.
CFDictionaryRef tableFor(__CFBundle* b, const std::string& name) {
    std::lock_guard<std::mutex> lock(b->tableMutex);
    auto it = b->tables.find(name);
    if (it != b->tables.end()) {
        return it->second;
    }
    CFDictionaryRef table = nullptr;
    std::string path = findResource(b, name + ".strings", std::string());
    std::vector<UInt8> bytes;
    if (!path.empty() && readFile(path, bytes)) {
        CFDataRef data = CFDataCreate(nullptr, bytes.data(), static_cast<CFIndex>(bytes.size()));
        table = data ? _CFBundleCreateStringsTableFromData(data, nullptr) : nullptr;
        CFRelease(data);
    }
    if (table == nullptr) {
        table = CFDictionaryCreate(nullptr, nullptr, nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                   &kCFTypeDictionaryValueCallBacks);
    }
    b->tables[name] = table;
    return table;
}

__CFBundle* bundleObject(CFBundleRef bundle) {
    return static_cast<__CFBundle*>(_CFRuntimeObjectOfType(bundle, __CFBundle::typeID()));
}

std::string programBundleRoot() {
    char exe[PATH_MAX];
    // readlink does not NUL-terminate, so the returned length is used to build the string.
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) {
        return {};
    }
    std::string path(exe, static_cast<size_t>(n));
    std::string dir = path.substr(0, path.rfind('/'));
    const std::string macos = "/Contents/MacOS";
    // An executable in X/Contents/MacOS gives X as the root: /opt/App/Contents/MacOS/app gives
    // /opt/App. Any other executable gives its directory: /usr/bin/tool gives /usr/bin, and /tool
    // gives "/".
    if (dir.size() > macos.size() &&
        dir.compare(dir.size() - macos.size(), macos.size(), macos) == 0) {
        return dir.substr(0, dir.size() - macos.size());
    }
    return dir.empty() ? "/" : dir;
}

} // namespace

CFTypeID CFBundleGetTypeID(void) {
    return __CFBundle::typeID();
}

CFBundleRef CFBundleCreate(CFAllocatorRef, CFURLRef bundleURL) {
    UInt8 path[PATH_MAX];
    if (bundleURL == nullptr ||
        !CFURLGetFileSystemRepresentation(bundleURL, true, path, sizeof path)) {
        return nullptr;
    }
    char canonical[PATH_MAX];
    // realpath gives every spelling of the same directory one registry key.
    if (::realpath(reinterpret_cast<const char*>(path), canonical) == nullptr ||
        !isDirectory(canonical)) {
        return nullptr;
    }
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.byPath.find(canonical);
    // An existing bundle is returned with one more reference; with the same canonical path, a
    // second create gives the same object.
    if (it != r.byPath.end()) {
        CFRetain(it->second);
        return it->second;
    }
    __CFBundle* b = makeBundle(canonical);
    if (b == nullptr) {
        return nullptr;
    }
    registerBundle(b); // the registry keeps the first reference
    CFRetain(b);
    return b;
}

// Returns the registered bundle without retaining it; only bundles already created or found
// through the main bundle are known here.
CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef bundleID) {
    std::string id = utf8(bundleID);
    if (id.empty()) {
        return nullptr;
    }
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.byIdentifier.find(id);
    return it == r.byIdentifier.end() ? nullptr : it->second;
}

CFBundleRef CFBundleGetMainBundle(void) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.mutex);
    // A bundle set through _CFBundleSetMainBundle takes precedence over the one found from the
    // executable.
    if (r.main != nullptr) {
        return r.main;
    }
    // The bundle found from the executable is kept once found. If makeBundle fails, programBundle
    // stays NULL and the next call tries again. The result is returned without a retain.
    if (r.programBundle == nullptr) {
        std::string root = programBundleRoot();
        if (root.empty()) {
            return nullptr;
        }
        auto it = r.byPath.find(root);
        if (it != r.byPath.end()) {
            r.programBundle = it->second;
        } else {
            r.programBundle = makeBundle(root);
            if (r.programBundle != nullptr) {
                registerBundle(r.programBundle);
            }
        }
    }
    return r.programBundle;
}

// The new bundle is retained before the lock is taken, and the old one is released after the lock
// is dropped, so any destructor work runs outside the registry mutex.
void _CFBundleSetMainBundle(CFBundleRef bundle) {
    Registry& r = registry();
    if (bundle != nullptr) {
        CFRetain(bundle);
    }
    __CFBundle* old = nullptr;
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        old = r.main;
        r.main = bundleObject(bundle);
    }
    CFRelease(old);
}

// Only a string value under CFBundleIdentifier counts; any other type gives NULL.
CFStringRef CFBundleGetIdentifier(CFBundleRef bundle) {
    __CFBundle* b = bundleObject(bundle);
    if (b == nullptr) {
        return nullptr;
    }
    CFTypeRef id = CFDictionaryGetValue(b->info, CFSTR("CFBundleIdentifier"));
    return id != nullptr && CFGetTypeID(id) == CFStringGetTypeID() ? static_cast<CFStringRef>(id)
                                                                   : nullptr;
}

CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key) {
    __CFBundle* b = bundleObject(bundle);
    return b && key ? CFDictionaryGetValue(b->info, key) : nullptr;
}

CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle) {
    __CFBundle* b = bundleObject(bundle);
    return b ? urlForPath(b->root, true) : nullptr;
}

CFURLRef CFBundleCopySupportFilesDirectoryURL(CFBundleRef bundle) {
    __CFBundle* b = bundleObject(bundle);
    if (b == nullptr) {
        return nullptr;
    }
    return urlForPath(b->contents ? b->root + "/Contents" : b->root, true);
}

CFURLRef CFBundleCopyResourcesDirectoryURL(CFBundleRef bundle) {
    __CFBundle* b = bundleObject(bundle);
    if (b == nullptr) {
        return nullptr;
    }
    std::string dir = resourcesDir(b);
    return isDirectory(dir) ? urlForPath(dir, true) : nullptr;
}

CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle) {
    __CFBundle* b = bundleObject(bundle);
    if (b == nullptr) {
        return nullptr;
    }
    // The executable name comes from CFBundleExecutable. A name containing a slash is refused, and
    // the file must exist for a URL to be returned.
    std::string name = utf8(static_cast<CFStringRef>(
        CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("CFBundleExecutable"))));
    if (name.empty() || name.find('/') != std::string::npos) {
        return nullptr;
    }
    std::string path = (b->contents ? b->root + "/Contents/MacOS/" : b->root + "/") + name;
    return exists(path) ? urlForPath(path, false) : nullptr;
}

CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef resourceName,
                                 CFStringRef resourceType, CFStringRef subDirName) {
    __CFBundle* b = bundleObject(bundle);
    std::string name = utf8(resourceName);
    if (b == nullptr || name.empty()) {
        return nullptr;
    }
    std::string type = utf8(resourceType);
    std::string sub = utf8(subDirName);
    // A subdirectory containing ".." is refused, so a lookup cannot climb out of the resources
    // directory.
    if (sub.find("..") != std::string::npos) {
        return nullptr;
    }
    // The type is joined with a dot: name "icon" and type "png" look up icon.png. The URL is in
    // directory form when the match is a directory.
    std::string path = findResource(b, type.empty() ? name : name + "." + type, sub);
    return path.empty() ? nullptr : urlForPath(path, isDirectory(path));
}

CFStringRef CFBundleCopyLocalizedString(CFBundleRef bundle, CFStringRef key, CFStringRef value,
                                        CFStringRef tableName) {
    // A non-empty value is the fallback; otherwise the key is. The result is always retained for
    // the caller.
    CFStringRef fallback = value != nullptr && CFStringGetLength(value) > 0 ? value : key;
    __CFBundle* b = bundleObject(bundle);
    if (b == nullptr || key == nullptr) {
        return fallback ? static_cast<CFStringRef>(CFRetain(fallback)) : nullptr;
    }
    // A NULL table name means "Localizable", which is read from Localizable.strings. Only values
    // that are strings are returned from the table.
    std::string table = tableName ? utf8(tableName) : std::string("Localizable");
    if (table.empty() || table.find('/') != std::string::npos) {
        return static_cast<CFStringRef>(CFRetain(fallback));
    }
    CFTypeRef found = CFDictionaryGetValue(tableFor(b, table), key);
    if (found != nullptr && CFGetTypeID(found) == CFStringGetTypeID()) {
        return static_cast<CFStringRef>(CFRetain(found));
    }
    return static_cast<CFStringRef>(CFRetain(fallback));
}

CFDictionaryRef _CFBundleCreateStringsTableFromData(CFDataRef data, CFStringRef* errorString) {
    if (errorString != nullptr) {
        *errorString = nullptr;
    }
    if (data == nullptr) {
        return nullptr;
    }
    const UInt8* bytes = CFDataGetBytePtr(data);
    CFIndex length = CFDataGetLength(data);
    CFStringRef text = nullptr;
    // Data that starts with either UTF-16 byte-order mark is decoded as UTF-16; all other data is
    // decoded as UTF-8. Empty data gives no text and ends up as an empty dictionary.
    if (length >= 2 &&
        ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF))) {
        text = CFStringCreateWithBytes(nullptr, bytes, length, kCFStringEncodingUTF16, true);
    } else {
        text = CFStringCreateWithBytes(nullptr, bytes, length, kCFStringEncodingUTF8, true);
    }
    if (length > 0 && text == nullptr) {
        if (errorString != nullptr) {
            *errorString = CFSTR("the table is neither UTF-8 nor UTF-16 with a byte-order mark");
        }
        return nullptr;
    }
    std::string utf8Text = text ? utf8(text) : std::string();
    CFRelease(text);
    if (utf8Text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        utf8Text.erase(0, 3); // a UTF-8 byte-order mark left in the text
    }
    size_t first = utf8Text.find_first_not_of(" \t\r\n");
    // Text that begins, after leading whitespace, like an XML property list is parsed from the
    // original bytes as a property list, and must be a dictionary.
    if (first != std::string::npos &&
        (utf8Text.compare(first, 5, "<?xml") == 0 || utf8Text.compare(first, 6, "<plist") == 0 ||
         utf8Text.compare(first, 9, "<!DOCTYPE") == 0)) {
        CFPropertyListRef plist =
            CFPropertyListCreateWithData(nullptr, data, kCFPropertyListImmutable, nullptr, nullptr);
        if (plist == nullptr || CFGetTypeID(plist) != CFDictionaryGetTypeID()) {
            CFRelease(plist);
            if (errorString != nullptr) {
                *errorString = CFSTR("the property list is not a dictionary");
            }
            return nullptr;
        }
        return static_cast<CFDictionaryRef>(plist);
    }
    CFMutableDictionaryRef dict = CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    StringsParser parser(utf8Text);
    if (!parser.parse(dict)) {
        if (errorString != nullptr) {
            *errorString = makeError(parser.error(), parser.line());
        }
        CFRelease(dict);
        return nullptr;
    }
    return dict;
}
