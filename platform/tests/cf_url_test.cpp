// CFURL: file paths, URL strings, path manipulation.
#include "platform/cf/CoreFoundation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// Converts a borrowed CFString to std::string for comparisons. A null reference prints as "<null>"
// and a string with no direct UTF-8 pointer prints as "<?>", so a failed call shows up in the
// assertion message instead of crashing.
std::string text(CFStringRef s) {
    if (s == nullptr) {
        return "<null>";
    }
    const char* p = CFStringGetCStringPtr(s, kCFStringEncodingUTF8);
    return p != nullptr ? p : "<?>";
}

// Text of a new string, released here.
std::string take(CFStringRef s) {
    // The text is copied out before CFRelease, so the returned value never points into freed
    // storage; a null input skips the release.
    std::string t = text(s);
    if (s != nullptr) {
        CFRelease(s);
    }
    return t;
}

// A POSIX path with a space, UTF-8 accented letters and a literal percent sign must come back
// unchanged through every accessor.
TEST(CFURLFilePath, RoundTripsPathsWithSpacesAndAccents) {
    const char* path = "/tmp/Vanta Print/r\xC3\xA9sum\xC3\xA9 100%.ppd";
    CFStringRef p = CFStringCreateWithCString(nullptr, path, kCFStringEncodingUTF8);
    CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, p, kCFURLPOSIXPathStyle, false);
    CFRelease(p);
    ASSERT_NE(url, nullptr);
    // The URL string escapes each byte that is not allowed: the space as %20, each two-byte é as
    // %C3%A9 and the percent sign itself as %25, so decoding cannot misread it as an escape.
    EXPECT_EQ(text(CFURLGetString(url)), "file:///tmp/Vanta%20Print/r%C3%A9sum%C3%A9%20100%25.ppd");
    // Decoding reverses every escape exactly, giving back the original UTF-8 path byte for byte.
    EXPECT_EQ(take(CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle)), path);
    EXPECT_EQ(take(CFURLCopyLastPathComponent(url)), "r\xC3\xA9sum\xC3\xA9 100%.ppd");
    EXPECT_EQ(take(CFURLCopyPathExtension(url)), "ppd");
    EXPECT_EQ(take(CFURLCopyScheme(url)), "file");

    UInt8 buf[64];
    // The path is well under 64 bytes, so its NUL-terminated byte form fits this buffer.
    ASSERT_TRUE(CFURLGetFileSystemRepresentation(url, true, buf, sizeof buf));
    EXPECT_STREQ(reinterpret_cast<char*>(buf), path);
    const size_t need = strlen(path) + 1;
    // need counts the terminating NUL, so a buffer one byte short must fail while an exact fit
    // succeeds.
    EXPECT_FALSE(CFURLGetFileSystemRepresentation(url, true, buf, static_cast<CFIndex>(need - 1)));
    EXPECT_TRUE(CFURLGetFileSystemRepresentation(url, true, buf, static_cast<CFIndex>(need)));

    // Building from raw bytes, whose length excludes the NUL, must give a URL equal to the one
    // built from a CFString.
    CFURLRef same = CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(path), static_cast<CFIndex>(strlen(path)), false);
    EXPECT_TRUE(CFEqual(url, same));
    CFRelease(same);
    CFRelease(url);
}

TEST(CFURLFilePath, DirectoriesAndRelativePaths) {
    // The last argument marks a directory: it adds a trailing slash to the URL string but not to
    // the path copied back out.
    CFURLRef dir = CFURLCreateWithFileSystemPath(nullptr, CFSTR("/Library/Printers"),
                                                 kCFURLPOSIXPathStyle, true);
    EXPECT_EQ(text(CFURLGetString(dir)), "file:///Library/Printers/");
    EXPECT_TRUE(CFURLHasDirectoryPath(dir));
    EXPECT_EQ(take(CFURLCopyFileSystemPath(dir, kCFURLPOSIXPathStyle)), "/Library/Printers");
    // Appending to a directory URL must not double the slash, and the file component appended next
    // gets no trailing slash.
    CFURLRef contents =
        CFURLCreateCopyAppendingPathComponent(nullptr, dir, CFSTR("Contents"), true);
    CFURLRef plist =
        CFURLCreateCopyAppendingPathComponent(nullptr, contents, CFSTR("Info.plist"), false);
    EXPECT_EQ(text(CFURLGetString(plist)), "file:///Library/Printers/Contents/Info.plist");
    // Deleting the last component of .../Contents/Info.plist must yield a URL equal to contents,
    // trailing slash included.
    CFURLRef up = CFURLCreateCopyDeletingLastPathComponent(nullptr, plist);
    EXPECT_TRUE(CFEqual(up, contents));
    // Only the text after the final dot is dropped; the extension appended next brings its own dot
    // before "strings".
    CFURLRef noExt = CFURLCreateCopyDeletingPathExtension(nullptr, plist);
    EXPECT_EQ(text(CFURLGetString(noExt)), "file:///Library/Printers/Contents/Info");
    CFURLRef withExt = CFURLCreateCopyAppendingPathExtension(nullptr, noExt, CFSTR("strings"));
    EXPECT_EQ(take(CFURLCopyLastPathComponent(withExt)), "Info.strings");
    for (CFURLRef u : {dir, contents, plist, up, noExt, withExt}) {
        CFRelease(u);
    }

    // The root has no parent segment, so its last component and its path are both "/".
    CFURLRef root = CFURLCreateWithFileSystemPath(nullptr, CFSTR("/"), kCFURLPOSIXPathStyle, true);
    EXPECT_EQ(take(CFURLCopyLastPathComponent(root)), "/");
    EXPECT_EQ(take(CFURLCopyFileSystemPath(root, kCFURLPOSIXPathStyle)), "/");
    CFRelease(root);

    // A relative path is resolved against the working directory, which is read here to build the
    // expected absolute path.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    CFURLRef rel =
        CFURLCreateWithFileSystemPath(nullptr, CFSTR("sub/x.txt"), kCFURLPOSIXPathStyle, false);
    // When cwd is the root no separator is added, which avoids the expected value becoming
    // "//sub/x.txt".
    EXPECT_EQ(take(CFURLCopyFileSystemPath(rel, kCFURLPOSIXPathStyle)),
              std::string(cwd) + (std::string(cwd) == "/" ? "" : "/") + "sub/x.txt");
    CFRelease(rel);

    // An empty path yields no URL at all.
    EXPECT_EQ(CFURLCreateWithFileSystemPath(nullptr, CFSTR(""), kCFURLPOSIXPathStyle, false),
              nullptr);
}

TEST(CFURLString, FileURLsDecodeAndOtherSchemesKeepTheirText) {
    // From a URL string, the file system path is percent-decoded, while CFURLCopyPath keeps the
    // escapes as written.
    CFURLRef f = CFURLCreateWithString(nullptr, CFSTR("file:///tmp/a%20b/c%C3%A9.ppd"), nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(take(CFURLCopyFileSystemPath(f, kCFURLPOSIXPathStyle)), "/tmp/a b/c\xC3\xA9.ppd");
    EXPECT_EQ(take(CFURLCopyPath(f)), "/tmp/a%20b/c%C3%A9.ppd");
    CFRelease(f);

    // For a non-file scheme, the host, port and query must survive as text.
    CFURLRef ipp =
        CFURLCreateWithString(nullptr, CFSTR("ipp://printer.local:631/printers/q?x=1"), nullptr);
    ASSERT_NE(ipp, nullptr);
    EXPECT_EQ(text(CFURLGetString(ipp)), "ipp://printer.local:631/printers/q?x=1");
    EXPECT_EQ(take(CFURLCopyHostName(ipp)), "printer.local");
    EXPECT_EQ(CFURLGetPortNumber(ipp), 631);
    // Only file URLs map to a file system path; an ipp URL has none, so both the path copy and the
    // byte representation fail.
    EXPECT_EQ(CFURLCopyFileSystemPath(ipp, kCFURLPOSIXPathStyle), nullptr);
    UInt8 buf[64];
    EXPECT_FALSE(CFURLGetFileSystemRepresentation(ipp, true, buf, sizeof buf));
    CFRelease(ipp);

    // Each string must be refused: a raw space, an escape cut short, an escape with non-hex
    // digits, and angle brackets.
    for (CFStringRef bad : {CFSTR("file:///a b"), CFSTR("file:///a%2"), CFSTR("file:///a%zz"),
                            CFSTR("http://x/<y>")}) {
        EXPECT_EQ(CFURLCreateWithString(nullptr, bad, nullptr), nullptr) << text(bad);
    }
}

// Relative references follow the usual URL resolution. A bare name replaces the last segment, ".."
// climbs one level from /a/b/, "./f/" stays in /a/b/ and keeps its slash, a leading slash replaces
// the whole path, and an absolute URL ignores the base.
TEST(CFURLString, RelativeReferencesResolveAgainstTheBase) {
    CFURLRef base = CFURLCreateWithString(nullptr, CFSTR("file:///a/b/c.plist"), nullptr);
    const struct {
        CFStringRef ref;
        const char* expected;
    } cases[] = {
        {CFSTR("d.plist"), "file:///a/b/d.plist"}, {CFSTR("../e"), "file:///a/e"},
        {CFSTR("./f/"), "file:///a/b/f/"},         {CFSTR("/g"), "file:///g"},
        {CFSTR("http://h/i"), "http://h/i"},
    };
    for (const auto& c : cases) {
        CFURLRef u = CFURLCreateWithString(nullptr, c.ref, base);
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(text(CFURLGetString(u)), c.expected);
        CFRelease(u);
    }
    CFRelease(base);
}

TEST(CFURLEscapes, ReplaceAndAdd) {
    // An empty set of characters to leave escaped means every escape is decoded, %2F included.
    EXPECT_EQ(
        take(CFURLCreateStringByReplacingPercentEscapes(nullptr, CFSTR("a%20b%2Fc"), CFSTR(""))),
        "a b/c");
    // The third argument lists characters whose escapes stay encoded, so %2F survives here while
    // %20 is decoded.
    EXPECT_EQ(
        take(CFURLCreateStringByReplacingPercentEscapes(nullptr, CFSTR("a%20b%2Fc"), CFSTR("/"))),
        "a b%2Fc");
    // %FF decodes to a byte that can never be valid UTF-8, so the whole conversion fails.
    EXPECT_EQ(CFURLCreateStringByReplacingPercentEscapes(nullptr, CFSTR("%FF"), CFSTR("")),
              nullptr);
    // Space, é and the forced "?" are escaped; "/" is left alone because it is not in the forced
    // set.
    EXPECT_EQ(take(CFURLCreateStringByAddingPercentEscapes(nullptr, CFSTR("a b/\xC3\xA9?"), nullptr,
                                                           CFSTR("?"), kCFStringEncodingUTF8)),
              "a%20b/%C3%A9%3F");
}

} // namespace
