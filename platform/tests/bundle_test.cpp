// Bundles: registration by identifier, the directory layouts, resource URLs and localised string
// tables with their file format.
#include <gtest/gtest.h>

#include <string>

#include "platform/cf/CoreFoundation.h"

namespace {

// Fixture bundles live under the pdeutils folder of the test data root.
std::string fixture(const std::string& rel) {
    return std::string(VYR_TESTDATA) + "/pdeutils/" + rel;
}

// The final true marks the path as a directory, as bundle URLs are.
CFURLRef dirURL(const std::string& path) {
    return CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(path.data()), (CFIndex)path.size(), true);
}

// Releases the URL once the bundle exists and returns null when the folder is no bundle.
CFBundleRef open(const char* rel) {
    CFURLRef url = dirURL(fixture(rel));
    CFBundleRef bundle = CFBundleCreate(nullptr, url);
    CFRelease(url);
    return bundle;
}

// Null, or a string that cannot be copied out, reads as "". The buffer starts empty, so a missing
// string and an empty one look alike.
std::string text(CFStringRef s) {
    char buffer[1024] = "";
    if (s != nullptr) {
        CFStringGetCString(s, buffer, sizeof buffer, kCFStringEncodingUTF8);
    }
    return buffer;
}

// Takes ownership of the URL and releases it, so callers pass the result of a Copy call straight
// in. Null gives "".
std::string path(CFURLRef url) {
    char buffer[4096] = "";
    if (url != nullptr) {
        CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(buffer),
                                         sizeof buffer);
        CFRelease(url);
    }
    return buffer;
}

// Opening one directory twice, even with a trailing slash, must return the same bundle object that
// the identifier lookup returns.
TEST(Bundle, RegisteredByIdentifierAndDirectory) {
    CFBundleRef a = open("TestPDE.plugin");
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(CFEqual(CFBundleGetIdentifier(a), CFSTR("com.vanta.test.print.pde.TestPane")));
    EXPECT_EQ(CFBundleGetBundleWithIdentifier(CFSTR("com.vanta.test.print.pde.TestPane")), a);
    CFBundleRef again = open("TestPDE.plugin/"); // the same directory
    EXPECT_EQ(again, a);
    EXPECT_TRUE(
        CFEqual(CFBundleGetValueForInfoDictionaryKey(a, CFSTR("CFBundleName")), CFSTR("TestPane")));
    EXPECT_EQ(CFBundleGetBundleWithIdentifier(CFSTR("com.vanta.nobody")), nullptr);
    // A folder that does not exist yields no bundle at all.
    EXPECT_EQ(open("no-such.plugin"), nullptr);
    CFRelease(again);
    CFRelease(a);
    // The registry keeps bundles for the process.
    EXPECT_NE(CFBundleGetBundleWithIdentifier(CFSTR("com.vanta.test.print.pde.TestPane")), nullptr);
}

// A Contents-style bundle puts support files in Contents, resources in Contents/Resources and the
// executable in Contents/MacOS. Resource lookup searches English.lproj, and a name that climbs out
// with "../" finds nothing even when the file exists.
TEST(Bundle, FoldersAndResourceURLs) {
    CFBundleRef b = open("TestPDE.plugin");
    ASSERT_NE(b, nullptr);
    std::string root = path(CFBundleCopyBundleURL(b));
    EXPECT_EQ(path(CFBundleCopySupportFilesDirectoryURL(b)), root + "/Contents");
    EXPECT_EQ(path(CFBundleCopyResourcesDirectoryURL(b)), root + "/Contents/Resources");
    EXPECT_EQ(path(CFBundleCopyExecutableURL(b)), root + "/Contents/MacOS/TestPane");
    EXPECT_EQ(path(CFBundleCopyResourceURL(b, CFSTR("Dialogs"), CFSTR("strings"), nullptr)),
              root + "/Contents/Resources/English.lproj/Dialogs.strings");
    EXPECT_EQ(CFBundleCopyResourceURL(b, CFSTR("Missing"), CFSTR("png"), nullptr), nullptr);
    EXPECT_EQ(CFBundleCopyResourceURL(b, CFSTR("../Info"), CFSTR("plist"), nullptr), nullptr);
    CFRelease(b);

    // A flat bundle has Resources directly under its root, and its localised strings come from
    // there.
    CFBundleRef flat = open("FlatBundle");
    ASSERT_NE(flat, nullptr);
    std::string flatRoot = path(CFBundleCopyBundleURL(flat));
    EXPECT_EQ(path(CFBundleCopyResourcesDirectoryURL(flat)), flatRoot + "/Resources");
    CFStringRef title =
        CFBundleCopyLocalizedString(flat, CFSTR("PDE Panel Title"), nullptr, nullptr);
    EXPECT_EQ(text(title), "Flat Options");
    CFRelease(title);
    CFRelease(flat);
}

struct LookupCase {
    const char* table; // null: Localizable
    const char* key;
    const char* value; // default value given, may be null
    const char* expected;
};

class LocalizedStrings : public ::testing::TestWithParam<LookupCase> {};

// Builds CFStrings for the non-null fields, looks the key up, and releases every non-null object
// including the result.
TEST_P(LocalizedStrings, Lookup) {
    const LookupCase& c = GetParam();
    CFBundleRef b = open("TestPDE.plugin");
    ASSERT_NE(b, nullptr);
    CFStringRef key = CFStringCreateWithCString(nullptr, c.key, kCFStringEncodingUTF8);
    CFStringRef table =
        c.table ? CFStringCreateWithCString(nullptr, c.table, kCFStringEncodingUTF8) : nullptr;
    CFStringRef value =
        c.value ? CFStringCreateWithCString(nullptr, c.value, kCFStringEncodingUTF8) : nullptr;
    CFStringRef result = CFBundleCopyLocalizedString(b, key, value, table);
    EXPECT_EQ(text(result), c.expected);
    for (CFTypeRef r : {(CFTypeRef)key, (CFTypeRef)table, (CFTypeRef)value, (CFTypeRef)result}) {
        if (r != nullptr) {
            CFRelease(r);
        }
    }
    CFRelease(b);
}

// With no table the Localizable table is used. A missing key returns the key itself when the
// default is null or empty, and the default otherwise. The Shorthand entry maps to its own key.
// Keys must match exactly, trailing space included. Tables are separate: a key from Localizable is
// missing in Dialogs. A table that is missing or named with "../" falls back to the key.
INSTANTIATE_TEST_SUITE_P(
    Tables, LocalizedStrings,
    ::testing::Values(LookupCase{nullptr, "PDE Panel Title", nullptr, "Test Options"},
                      LookupCase{nullptr, "Greeting", nullptr, "Hello, \"world\""},
                      LookupCase{nullptr, "Tabbed", nullptr, "one\ttwo\nthree"},
                      LookupCase{nullptr, "Accented", nullptr, "Caf\xC3\xA9 Cr\xC3\xA8me"},
                      LookupCase{nullptr, "Empty", nullptr, ""},
                      LookupCase{nullptr, "Unquoted", nullptr, "plain_value"},
                      LookupCase{nullptr, "Shorthand", nullptr, "Shorthand"},
                      LookupCase{nullptr, "No such key", nullptr, "No such key"},
                      LookupCase{nullptr, "No such key", "", "No such key"},
                      LookupCase{nullptr, "No such key", "Fallback", "Fallback"},
                      LookupCase{"Dialogs", "Cancel", nullptr, "Stop \xE2\x80\x94 now"},
                      LookupCase{"Dialogs", "PDE Panel Title", nullptr, "PDE Panel Title"},
                      LookupCase{"Localized File Resource Name", "String Desired ", nullptr,
                                 "Test Pane Custom Title"},
                      LookupCase{"NoSuchTable", "OK", nullptr, "OK"},
                      LookupCase{"../Info", "OK", nullptr, "OK"}));

// The same key resolves to each bundle's own Localizable value.
TEST(Bundle, EachBundleHasItsOwnTables) {
    CFBundleRef a = open("TestPDE.plugin");
    CFBundleRef b = open("OtherPDE.plugin");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    CFStringRef ta = CFBundleCopyLocalizedString(a, CFSTR("PDE Panel Title"), nullptr, nullptr);
    CFStringRef tb = CFBundleCopyLocalizedString(b, CFSTR("PDE Panel Title"), nullptr, nullptr);
    EXPECT_EQ(text(ta), "Test Options");
    EXPECT_EQ(text(tb), "Other Options");
    CFRelease(ta);
    CFRelease(tb);
    CFRelease(a);
    CFRelease(b);
}

// _CFBundleSetMainBundle overrides the main bundle, and passing null brings back a bundle other
// than the override.
TEST(Bundle, MainBundleCanBeSet) {
    EXPECT_NE(CFBundleGetMainBundle(), nullptr); // the program's folder
    CFBundleRef b = open("OtherPDE.plugin");
    _CFBundleSetMainBundle(b);
    EXPECT_EQ(CFBundleGetMainBundle(), b);
    _CFBundleSetMainBundle(nullptr);
    EXPECT_NE(CFBundleGetMainBundle(), b);
    CFRelease(b);
}

struct TableCase {
    const char* name;
    std::string bytes;
    const char* key;      // null: the table must be refused
    const char* expected; // the key's text, or part of the error
};

class StringsFormat : public ::testing::TestWithParam<TableCase> {};

// Parses raw bytes without a bundle. A refused table must be null with an error containing the
// expected part. An accepted one must give the key's text, and a missing key reads as "".
TEST_P(StringsFormat, Parses) {
    const TableCase& c = GetParam();
    CFDataRef data = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(c.bytes.data()),
                                  (CFIndex)c.bytes.size());
    CFStringRef error = nullptr;
    CFDictionaryRef table = _CFBundleCreateStringsTableFromData(data, &error);
    CFRelease(data);
    if (c.key == nullptr) {
        EXPECT_EQ(table, nullptr);
        EXPECT_NE(text(error).find(c.expected), std::string::npos) << text(error);
    } else {
        ASSERT_NE(table, nullptr) << text(error);
        CFStringRef key = CFStringCreateWithCString(nullptr, c.key, kCFStringEncodingUTF8);
        EXPECT_EQ(text((CFStringRef)CFDictionaryGetValue(table, key)), c.expected);
        CFRelease(key);
        CFRelease(table);
    }
    if (error != nullptr) {
        CFRelease(error);
    }
}

// Writes a big-endian BOM, then a zero byte before each character. That is correct UTF-16BE only
// for ASCII: "a" becomes FE FF 00 61.
std::string utf16be(const std::string& ascii) {
    std::string out = "\xFE\xFF";
    for (char ch : ascii) {
        out += '\0';
        out += ch;
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Format, StringsFormat,
    ::testing::Values(
        TableCase{"Plain", "\"a\" = \"b\";", "a", "b"},
        TableCase{"Comments", "/* c\n */ // line\n\"a\" /* x */ = // y\n \"b\" ;", "a", "b"},
        TableCase{"LaterWins", "\"a\" = \"1\";\n\"a\" = \"2\";", "a", "2"},
        TableCase{"Escapes", "\"a\" = \"q\\\" b\\\\ \\101\";", "a", "q\" b\\ A"},
        TableCase{"SurrogatePair", "\"a\" = \"\\UD83D\\UDE00\";", "a", "\xF0\x9F\x98\x80"},
        TableCase{"Utf8Bom", "\xEF\xBB\xBF\"a\" = \"b\";", "a", "b"},
        TableCase{"Utf16BigEndian", utf16be("\"a\" = \"b\";"), "a", "b"},
        TableCase{"XmlPlist",
                  "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key>"
                  "<string>b</string></dict></plist>",
                  "a", "b"},
        TableCase{"EmptyFile", "", "missing", ""},
        TableCase{"UnterminatedString", "\"a\" = \"b;\n", nullptr, "unterminated string"},
        TableCase{"MissingSemicolon", "\"a\" = \"b\"\n\"c\" = \"d\";", nullptr, "line 2"},
        TableCase{"UnterminatedComment", "\"a\" = \"b\"; /* open", nullptr, "comment"},
        TableCase{"BadUnicodeEscape", "\"a\" = \"\\U12\";", nullptr, "hexadecimal"},
        TableCase{"NotUtf8", "\"a\" = \"\xFF\xFE\xFD\";", nullptr, "UTF"}),
    [](const ::testing::TestParamInfo<TableCase>& info) { return info.param.name; });

} // namespace
