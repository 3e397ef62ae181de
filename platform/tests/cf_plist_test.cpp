// Property lists: XML and binary round trips, Python's plistlib as an independent reader and
// writer, malformed input, mutability and validity.
#include "platform/cf/CoreFoundation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Copies the string's bytes into new data that the caller must release. A std::string built from a
// plain C string literal has already stopped at its first NUL.
CFDataRef dataOf(const std::string& s) {
    return CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(s.data()),
                        static_cast<CFIndex>(s.size()));
}

// Reads the data's full length rather than stopping at a NUL, so binary plists survive intact. The
// result is a copy, and the data stays owned by the caller.
std::string bytesOf(CFDataRef d) {
    return std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(d)),
                       static_cast<size_t>(CFDataGetLength(d)));
}

// A tree with every property-list type, including text XML could mangle.
CFDictionaryRef makeSample() {
    // Returned retained, for the caller to release. Each value is released right after insertion
    // because the dictionary's type callbacks retain it, so the dictionary ends up holding the
    // only reference.
    CFMutableDictionaryRef root = CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    // The text holds XML's special characters and a CR LF pair. An XML reader folds a raw CR LF
    // into LF, so the writer must escape the CR for the Python check to see \r\n again.
    CFStringRef text = CFStringCreateWithCString(nullptr, "Caf\xC3\xA9 <&> \xE2\x82\xAC\r\nend",
                                                 kCFStringEncodingUTF8);
    CFDictionarySetValue(root, CFSTR("text"), text);
    CFRelease(text);
    // Below the 32-bit range, so a writer that narrowed integers would be caught here.
    const SInt64 big = -9000000000LL;
    CFNumberRef n = CFNumberCreate(nullptr, kCFNumberSInt64Type, &big);
    CFDictionarySetValue(root, CFSTR("integer"), n);
    CFRelease(n);
    // 0.1 has no exact binary value, so the round trip only matches if the real is written with
    // enough digits to parse back to the same double.
    const double r = 0.1;
    n = CFNumberCreate(nullptr, kCFNumberDoubleType, &r);
    CFDictionarySetValue(root, CFSTR("real"), n);
    CFRelease(n);
    CFDictionarySetValue(root, CFSTR("flag"), kCFBooleanTrue);
    // 0xFF and 0xFE are not valid UTF-8, so this data cannot pass through XML as text and needs
    // base64.
    const UInt8 raw[] = {0, 1, 2, 0xFF, 0xFE};
    CFDataRef data = CFDataCreate(nullptr, raw, sizeof raw);
    CFDictionarySetValue(root, CFSTR("data"), data);
    CFRelease(data);
    // Seconds from the absolute reference time. 600000000 s is 6944 days plus 38400 s, which is
    // the 10:40:00 time of day the Python test expects.
    CFDateRef date = CFDateCreate(nullptr, 600000000.0);
    CFDictionarySetValue(root, CFSTR("date"), date);
    CFRelease(date);
    CFMutableArrayRef list = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    CFArrayAppendValue(list, kCFBooleanFalse);
    // An empty dictionary nested in an array checks that empty containers are written and read
    // back rather than dropped.
    CFMutableDictionaryRef empty = CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    CFArrayAppendValue(list, empty);
    CFRelease(empty);
    CFDictionarySetValue(root, CFSTR("list"), list);
    CFRelease(list);
    return root;
}

TEST(CFPropertyList, XmlRoundTripKeepsEveryValueAndTheKeyOrder) {
    CFDictionaryRef sample = makeSample();
    CFDataRef xml = CFPropertyListCreateXMLData(nullptr, sample);
    ASSERT_NE(xml, nullptr);
    const std::string doc = bytesOf(xml);
    // rfind with start 0 can only match at position 0, so this is a prefix test. The header,
    // DOCTYPE and plist element must come first, and the first key must be "text", the first one
    // inserted.
    EXPECT_EQ(doc.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC "
                        "\"-//Apple//DTD PLIST 1.0//EN\" "
                        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist "
                        "version=\"1.0\">\n<dict>\n\t<key>text</key>\n",
                        0),
              0u);
    EXPECT_NE(doc.find("<integer>-9000000000</integer>"), std::string::npos);
    // Insertion order is kept in the output: "text" was added first and "list" last.
    EXPECT_LT(doc.find("<key>text</key>"), doc.find("<key>list</key>"));

    // Zero is only a starting value; the reader overwrites it with the format it detects.
    CFPropertyListFormat format = 0;
    CFErrorRef error = nullptr;
    CFPropertyListRef back =
        CFPropertyListCreateWithData(nullptr, xml, kCFPropertyListImmutable, &format, &error);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(error, nullptr);
    EXPECT_EQ(format, kCFPropertyListXMLFormat_v1_0);
    // CFEqual compares the whole tree, so the date, the data and the nested empty dictionary must
    // all come back equal.
    EXPECT_TRUE(CFEqual(back, sample));
    CFRelease(back);
    CFRelease(xml);
    CFRelease(sample);
}

TEST(CFPropertyList, BinaryRoundTrip) {
    CFDictionaryRef sample = makeSample();
    CFErrorRef error = nullptr;
    CFDataRef bin =
        CFPropertyListCreateData(nullptr, sample, kCFPropertyListBinaryFormat_v1_0, 0, &error);
    ASSERT_NE(bin, nullptr);
    // Binary output starts with the eight-byte magic "bplist00", the same header the bplist helper
    // below writes.
    EXPECT_EQ(bytesOf(bin).substr(0, 8), "bplist00");
    CFPropertyListFormat format = 0;
    CFPropertyListRef back =
        CFPropertyListCreateWithData(nullptr, bin, kCFPropertyListImmutable, &format, &error);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(format, kCFPropertyListBinaryFormat_v1_0);
    EXPECT_TRUE(CFEqual(back, sample));
    CFRelease(back);
    CFRelease(bin);
    CFRelease(sample);
}

// Runs python3 with the given arguments (no shell) and returns its standard output, or nullopt
// when python3 cannot run.
bool runPython(const std::vector<std::string>& args, std::string& out) {
    // fds[0] is the read end kept by the parent; fds[1] is the write end that becomes the child's
    // standard output.
    int fds[2];
    if (pipe(fds) != 0) {
        return false;
    }
    const pid_t pid = fork();
    // In the child, stdout is pointed at the pipe and both original descriptors are closed, so the
    // only write end left is the child's stdout.
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        std::vector<char*> argv;
        // argv[0] names the program, the caller's strings follow, and a null pointer ends the list
        // as execvp requires. The c_str pointers stay valid because args outlives the exec.
        argv.push_back(const_cast<char*>("python3"));
        for (const std::string& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        execvp("python3", argv.data());
        // Reached only if execvp fails. _exit skips the child's copies of exit handlers and stdio
        // buffers, and status 127 makes the parent return false.
        _exit(127);
    }
    // The parent must drop its write end, otherwise read never sees end of file and the loop
    // blocks forever.
    close(fds[1]);
    char buf[4096];
    ssize_t n;
    // Reads until end of file or an error, appending to whatever out already holds.
    while ((n = read(fds[0], buf, sizeof buf)) > 0) {
        out.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // True only when python3 ran and exited with status 0. A signal or a non-zero exit gives
    // false, while out may still hold partial output.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string tempPath(const char* name) {
    // Uses TMPDIR if set, falling back to /tmp. The process id is appended directly to the name so
    // concurrent test processes get distinct files.
    const char* dir = getenv("TMPDIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/" + name + std::to_string(getpid());
}

TEST(CFPropertyList, PythonPlistlibReadsWhatWeWrite) {
    CFDictionaryRef sample = makeSample();
    CFDataRef xml = CFPropertyListCreateXMLData(nullptr, sample);
    const std::string path = tempPath("cf_plist_out");
    // The temporary ofstream is flushed and closed at the end of this statement, before python3
    // opens the file.
    std::ofstream(path, std::ios::binary) << bytesOf(xml);
    CFRelease(xml);
    CFRelease(sample);

    std::string out;
    // The script prints the keys in order, then each value in a fixed textual form. ascii escapes
    // non-ASCII characters, repr gives the shortest text that reads back as the same float, and
    // hex spells out the bytes.
    const bool ran = runPython(
        {"-c",
         "import plistlib,sys\n"
         "d=plistlib.load(open(sys.argv[1],'rb'))\n"
         "print(ascii(list(d.keys())))\n"
         "print(ascii(d['text']), d['integer'], repr(d['real']), d['flag'], d['data'].hex())\n"
         "print(d['date'].isoformat(), ascii(d['list']))\n",
         path},
        out);
    // Removed before any skip, so a skipped run leaves no file behind.
    unlink(path.c_str());
    // Skips only when python3 failed and printed nothing. A script that fails after printing falls
    // through, so the comparison shows what it did print.
    if (!ran && out.empty()) {
        GTEST_SKIP() << "python3 with plistlib is not available";
    }
    EXPECT_EQ(out, "['text', 'integer', 'real', 'flag', 'data', 'date', 'list']\n"
                   "'Caf\\xe9 <&> \\u20ac\\r\\nend' -9000000000 0.1 True 000102fffe\n"
                   "2020-01-06T10:40:00 [False, {}]\n");
}

TEST(CFPropertyList, ReadsWhatPythonPlistlibWrites) {
    const std::string path = tempPath("cf_plist_in");
    std::string ignored;
    // Python writes the file itself; its output is unused and only the exit status matters.
    const bool ran = runPython(
        {"-c",
         "import plistlib,sys,datetime\n"
         "d={'Name':'\\u00e9t\\u00e9','Count':42,'Ratio':-1.5,'On':False,'Blob':b'\\x00\\x10',"
         "'When':datetime.datetime(2004,2,29,12,0,0),'Items':[1,'two',[]]}\n"
         "plistlib.dump(d,open(sys.argv[1],'wb'))\n",
         path},
        ignored);
    // Here any failure skips, since there is no output to compare.
    if (!ran) {
        GTEST_SKIP() << "python3 with plistlib is not available";
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    unlink(path.c_str());
    // Reads the bytes plistlib wrote, which are XML by default, through the same entry point the
    // round-trip tests use.
    CFDataRef data = dataOf(ss.str());
    CFPropertyListRef plist =
        CFPropertyListCreateWithData(nullptr, data, kCFPropertyListImmutable, nullptr, nullptr);
    CFRelease(data);
    ASSERT_NE(plist, nullptr);
    ASSERT_EQ(CFGetTypeID(plist), CFDictionaryGetTypeID());
    CFDictionaryRef d = static_cast<CFDictionaryRef>(plist);
    // Expects a direct pointer to the string's UTF-8 bytes; a null result fails the comparison.
    EXPECT_STREQ(
        CFStringGetCStringPtr(static_cast<CFStringRef>(CFDictionaryGetValue(d, CFSTR("Name"))),
                              kCFStringEncodingUTF8),
        "\xC3\xA9t\xC3\xA9");
    int count = 0;
    CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(d, CFSTR("Count"))),
                     kCFNumberIntType, &count);
    EXPECT_EQ(count, 42);
    double ratio = 0;
    CFNumberGetValue(static_cast<CFNumberRef>(CFDictionaryGetValue(d, CFSTR("Ratio"))),
                     kCFNumberDoubleType, &ratio);
    EXPECT_EQ(ratio, -1.5);
    EXPECT_EQ(CFDictionaryGetValue(d, CFSTR("On")), kCFBooleanFalse);
    EXPECT_EQ(CFDataGetLength(static_cast<CFDataRef>(CFDictionaryGetValue(d, CFSTR("Blob")))), 2);
    // The expected value converts seconds counted from 1970 into seconds from the absolute-time
    // origin that CFDate counts from.
    EXPECT_EQ(CFDateGetAbsoluteTime(static_cast<CFDateRef>(CFDictionaryGetValue(d, CFSTR("When")))),
              1078056000.0 - kCFAbsoluteTimeIntervalSince1970);
    // The empty nested list still counts as one of the three items.
    EXPECT_EQ(CFArrayGetCount(static_cast<CFArrayRef>(CFDictionaryGetValue(d, CFSTR("Items")))), 3);
    CFRelease(plist);
}

// One malformed input. name becomes the test-case suffix, and text is read as a NUL-terminated
// string, so no input here can contain a NUL byte.
struct Malformed {
    const char* name;
    const char* text;
};

// Covers empty input, XML structure errors, bad scalar values, bad encoding, and binary inputs
// that carry the magic but cannot form a valid file.
const Malformed kMalformed[] = {
    {"Empty", ""},
    {"NotXml", "garbage"},
    {"UnclosedArray", "<plist><array><string>x</string></plist>"},
    {"KeyWithoutValue", "<plist><dict><key>a</key></dict></plist>"},
    {"ValueWithoutKey", "<plist><dict><string>x</string></dict></plist>"},
    {"IntegerText", "<plist><integer>abc</integer></plist>"},
    {"IntegerOverflow", "<plist><integer>99999999999999999999</integer></plist>"},
    {"RealWithComma", "<plist><real>1,5</real></plist>"},
    {"BadBase64", "<plist><data>!!!</data></plist>"},
    {"BadDate", "<plist><date>yesterday</date></plist>"},
    {"UnknownEntity", "<plist><string>a&bogus;b</string></plist>"},
    {"UnknownElement", "<plist><thing/></plist>"},
    {"TwoRoots", "<plist><true/><false/></plist>"},
    {"TrailingContent", "<plist><true/></plist>junk"},
    {"MismatchedEnd", "<plist><string>x</data></plist>"},
    {"UnterminatedComment", "<plist><!-- x <true/></plist>"},
    {"InvalidUtf8", "<plist><string>\xC3(</string></plist>"},
    {"BadBinary", "bplist00\x01\x02\x03"},
    {"UnknownBinaryVersion", "bplist99xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
};

class MalformedPropertyList : public ::testing::TestWithParam<Malformed> {};

TEST_P(MalformedPropertyList, GivesNullAndAnError) {
    // dataOf receives the text only up to its first NUL.
    CFDataRef data = dataOf(GetParam().text);
    CFErrorRef error = nullptr;
    EXPECT_EQ(CFPropertyListCreateWithData(nullptr, data, 0, nullptr, &error), nullptr);
    ASSERT_NE(error, nullptr);
    // Integer division accepts any code from 3840 to 3849.
    EXPECT_EQ(CFErrorGetCode(error) / 10, 384); // 3840 / 3841: read errors
    CFRelease(error);
    CFStringRef errorString = nullptr;
    // The older entry point reports failure as a string rather than a CFError, and it is given the
    // binary cases too.
    EXPECT_EQ(CFPropertyListCreateFromXMLData(nullptr, data, 0, &errorString), nullptr);
    ASSERT_NE(errorString, nullptr);
    // The message must be non-empty, not just non-null.
    EXPECT_GT(CFStringGetLength(errorString), 0);
    CFRelease(errorString);
    CFRelease(data);
}

// Each case's name becomes its test name, so the names must be unique and valid identifiers.
INSTANTIATE_TEST_SUITE_P(Inputs, MalformedPropertyList, ::testing::ValuesIn(kMalformed),
                         [](const auto& info) { return std::string(info.param.name); });

// A binary property list from serialised objects (offsets and references one byte wide).
std::string bplist(const std::vector<std::string>& objects, UInt8 top = 0) {
    // Layout: the eight-byte header, the objects back to back, an offset table of one byte per
    // object, then a 32-byte trailer.
    std::string out = "bplist00";
    std::vector<size_t> offsets;
    for (const std::string& o : objects) {
        // Each object's offset from the start of the output. Offsets are stored in one byte each
        // below, so every object must start within the first 256 bytes.
        offsets.push_back(out.size());
        out += o;
    }
    // Where the offset table begins; the trailer's last field points here.
    const size_t table = out.size();
    for (size_t off : offsets) {
        out.push_back(static_cast<char>(off));
    }
    // The trailer holds six unused zero bytes, then the two size bytes, then three 64-bit values.
    out += std::string(6, '\0');
    out.push_back(1); // offset size
    out.push_back(1); // reference size
    // Writes v big-endian, most significant byte first.
    auto put64 = [&](uint64_t v) {
        for (int k = 7; k >= 0; --k) {
            out.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
        }
    };
    // Object count, index of the top object, and offset of the offset table, in that order. With
    // one 2-byte object the table sits at 10 and the output is 8 + 2 + 1 + 32 = 43 bytes.
    put64(objects.size());
    put64(top);
    put64(table);
    return out;
}

// Wraps the bytes and frees the data at once. The result belongs to the caller to release, and
// error receives any failure.
CFPropertyListRef readBinary(const std::string& bytes, CFOptionFlags options, CFErrorRef* error) {
    CFDataRef data = dataOf(bytes);
    CFPropertyListRef p = CFPropertyListCreateWithData(nullptr, data, options, nullptr, error);
    CFRelease(data);
    return p;
}

TEST(CFPropertyListBinary, RejectsHostileStructure) {
    using namespace std::string_literals;
    // The s-suffixed literals keep embedded NUL bytes that a plain C string would cut off.
    // TopObjectOutOfRange names index 3 in a one-object file. TrailerOnly is the magic followed by
    // 32 zero bytes, so its sizes and object count are all zero.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"SelfContainingArray", bplist({"\xA1\x00"s})},
        {"DictionaryWithNumberKey", bplist({"\xD1\x01\x01"s, "\x10\x05"s})},
        {"ReferenceOutOfRange", bplist({"\xA1\x07"s})},
        {"NullObject", bplist({"\x00"s})},
        {"StringPastTheEnd", bplist({"\x5F\x10\xFF"s})},
        {"TopObjectOutOfRange", bplist({"\x09"s}, 3)},
        {"TrailerOnly", "bplist00"s + std::string(32, '\0')},
    };
    for (const auto& c : cases) {
        CFErrorRef error = nullptr;
        // Each case must both return null and set an error; the case name tags the failure
        // message.
        EXPECT_EQ(readBinary(c.bytes, 0, &error), nullptr) << c.name;
        // ASSERT stops at the first case without an error, so later cases do not run.
        ASSERT_NE(error, nullptr) << c.name;
        CFRelease(error);
    }
}

TEST(CFPropertyListBinary, KeyHoldingANulIsReadNotFatal) {
    using namespace std::string_literals;
    CFErrorRef error = nullptr;
    // Object 0 is read as the top dictionary. Its key is the two-byte text "a" followed by a NUL,
    // and the last object is its value.
    CFPropertyListRef p = readBinary(bplist({"\xD1\x01\x02"s,
                                             "\x52"
                                             "a\0"s,
                                             "\x09"s}),
                                     0, &error);
    ASSERT_NE(p, nullptr);
    const void* key = nullptr;
    // The key buffer holds a single pointer, so this call relies on the dictionary having exactly
    // one entry.
    CFDictionaryGetKeysAndValues(static_cast<CFDictionaryRef>(p), &key, nullptr);
    // A length of 2 shows the NUL is kept inside the key rather than ending it.
    EXPECT_EQ(CFStringGetLength(static_cast<CFStringRef>(key)), 2);
    EXPECT_EQ(CFPropertyListCreateXMLData(nullptr, p), nullptr); // XML cannot carry a NUL
    CFRelease(p);
}

TEST(CFPropertyListBinary, SharedContainersCannotMultiplyWithoutBound) {
    // 24 arrays, each holding the next one twice: 2^24 leaves if every reference were copied.
    std::vector<std::string> objects;
    for (int k = 0; k < 24; ++k) {
        // Array k refers to object k+1 twice, and object 24 is the only leaf. The header and
        // objects take 8 + 24 * 3 + 2 = 82 bytes, so the one-byte offsets fit.
        objects.push_back(std::string("\xA2") + static_cast<char>(k + 1) +
                          static_cast<char>(k + 1));
    }
    objects.push_back("\x10\x01");
    const std::string bytes = bplist(objects);
    CFErrorRef error = nullptr;
    CFPropertyListRef shared = readBinary(bytes, kCFPropertyListImmutable, &error);
    ASSERT_NE(shared, nullptr); // immutable objects are shared, as the file shares them
    CFRelease(shared);
    // The same bytes read with mutable containers must be refused with an error instead of being
    // built out in full.
    EXPECT_EQ(readBinary(bytes, kCFPropertyListMutableContainers, &error), nullptr);
    ASSERT_NE(error, nullptr);
    CFRelease(error);
}

TEST(CFPropertyList, AcceptsWhatXmlAllows) {
    // Exercises optional XML features: a byte order mark, a declaration without an encoding, a
    // comment, and a SYSTEM doctype. The array adds a CDATA section, hex and decimal character
    // references, an empty string element, a space-padded hex integer, an exponent real, nan, and
    // whitespace-split base64.
    const char* doc = "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- c -->\n"
                      "<!DOCTYPE plist SYSTEM \"x\">\n<plist version=\"1.0\">"
                      "<array><string><![CDATA[<raw>]]>&#x20AC;&#233;&quot;</string>"
                      "<string/><integer> 0x1F </integer><real>-1e3</real><real>nan</real>"
                      "<data>AA\n  E=</data></array></plist>";
    CFDataRef data = dataOf(doc);
    CFArrayRef a =
        static_cast<CFArrayRef>(CFPropertyListCreateWithData(nullptr, data, 0, nullptr, nullptr));
    CFRelease(data);
    ASSERT_NE(a, nullptr);
    // Six values: two strings, the integer, two reals and the data.
    ASSERT_EQ(CFArrayGetCount(a), 6);
    // CDATA keeps "<raw>" literal, and the references add the euro sign, é and a double quote.
    EXPECT_STREQ(CFStringGetCStringPtr(static_cast<CFStringRef>(CFArrayGetValueAtIndex(a, 0)),
                                       kCFStringEncodingUTF8),
                 "<raw>\xE2\x82\xAC\xC3\xA9\"");
    EXPECT_EQ(CFStringGetLength(static_cast<CFStringRef>(CFArrayGetValueAtIndex(a, 1))), 0);
    int i = 0;
    CFNumberGetValue(static_cast<CFNumberRef>(CFArrayGetValueAtIndex(a, 2)), kCFNumberIntType, &i);
    // 0x1F is 31, so the padding spaces are trimmed and the 0x prefix is read as hexadecimal.
    EXPECT_EQ(i, 31);
    double d = 0;
    // Element 3 (-1e3) is parsed but not checked; element 4 must read as NaN.
    CFNumberGetValue(static_cast<CFNumberRef>(CFArrayGetValueAtIndex(a, 4)), kCFNumberDoubleType,
                     &d);
    EXPECT_TRUE(std::isnan(d));
    // Whitespace inside data is ignored. "AAE=" is four base64 characters with one pad, which
    // decodes to 2 bytes.
    EXPECT_EQ(CFDataGetLength(static_cast<CFDataRef>(CFArrayGetValueAtIndex(a, 5))), 2);
    CFRelease(a);
}

TEST(CFPropertyList, MutabilityOptions) {
    CFDataRef xml =
        dataOf("<plist><dict><key>k</key><array><string>s</string></array></dict></plist>");
    // The same document is read three ways; only the mutability of the results differs.
    for (CFOptionFlags option : {kCFPropertyListImmutable, kCFPropertyListMutableContainers,
                                 kCFPropertyListMutableContainersAndLeaves}) {
        CFDictionaryRef d = static_cast<CFDictionaryRef>(
            CFPropertyListCreateWithData(nullptr, xml, option, nullptr, nullptr));
        ASSERT_NE(d, nullptr);
        // The const_cast lets the test try an edit on whatever it got. An immutable result is
        // expected to stay unchanged, as the counts below check.
        CFMutableArrayRef a = const_cast<CFMutableArrayRef>(
            static_cast<CFArrayRef>(CFDictionaryGetValue(d, CFSTR("k"))));
        CFArrayAppendValue(a, CFSTR("added"));
        // Only mutable containers grow: 1 element for an immutable read, 2 after the append
        // otherwise.
        EXPECT_EQ(CFArrayGetCount(a), option == kCFPropertyListImmutable ? 1 : 2);
        // Element 0 is still the original "s" in every mode, because the append went to the end.
        CFMutableStringRef s =
            const_cast<CFMutableStringRef>(static_cast<CFStringRef>(CFArrayGetValueAtIndex(a, 0)));
        CFStringAppend(s, CFSTR("!"));
        // The string becomes "s!" only when leaves are mutable as well.
        EXPECT_EQ(CFStringGetLength(s),
                  option == kCFPropertyListMutableContainersAndLeaves ? 2 : 1);

        // The copy is requested as immutable whatever d is. It must compare equal yet hold a
        // different array object.
        CFPropertyListRef copy = CFPropertyListCreateDeepCopy(nullptr, d, kCFPropertyListImmutable);
        EXPECT_TRUE(CFEqual(copy, d));
        EXPECT_NE(CFDictionaryGetValue(static_cast<CFDictionaryRef>(copy), CFSTR("k")), a);
        CFRelease(copy);
        CFRelease(d);
    }
    CFRelease(xml);
}

TEST(CFPropertyList, RefusesWhatIsNotAPropertyList) {
    // A URL is not a property-list type. It is used both as a value inside d and on its own.
    CFURLRef url = CFURLCreateWithString(nullptr, CFSTR("file:///x"), nullptr);
    CFMutableDictionaryRef d = CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                         &kCFTypeDictionaryValueCallBacks);
    CFDictionarySetValue(d, CFSTR("url"), url);
    CFMutableDictionaryRef numberKey = CFDictionaryCreateMutable(
        nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    const int one = 1;
    CFNumberRef n = CFNumberCreate(nullptr, kCFNumberIntType, &one);
    // A number used as a key makes the dictionary invalid, even though its value is a valid type.
    CFDictionarySetValue(numberKey, n, n);
    CFStringRef control = CFStringCreateWithCString(nullptr, "bell\x07", kCFStringEncodingUTF8);

    // Three invalid roots: a dictionary holding a URL, a dictionary with a number key, and the URL
    // alone. Each must fail validation, serialisation and deep copy.
    for (CFTypeRef bad : {static_cast<CFTypeRef>(d), static_cast<CFTypeRef>(numberKey),
                          static_cast<CFTypeRef>(url)}) {
        EXPECT_FALSE(CFPropertyListIsValid(bad, kCFPropertyListXMLFormat_v1_0));
        CFErrorRef error = nullptr;
        EXPECT_EQ(CFPropertyListCreateData(nullptr, bad, kCFPropertyListXMLFormat_v1_0, 0, &error),
                  nullptr);
        ASSERT_NE(error, nullptr);
        CFRelease(error);
        // Deep copy returns null as well, so it rejects the same objects the writers do.
        EXPECT_EQ(CFPropertyListCreateDeepCopy(nullptr, bad, 0), nullptr);
    }
    // A control character XML cannot carry: refused for XML, kept by the binary form.
    EXPECT_FALSE(CFPropertyListIsValid(control, kCFPropertyListXMLFormat_v1_0));
    EXPECT_TRUE(CFPropertyListIsValid(control, kCFPropertyListBinaryFormat_v1_0));
    // The XML convenience writer also refuses the control character and returns null.
    EXPECT_EQ(CFPropertyListCreateXMLData(nullptr, control), nullptr);
    // A plain boolean passes, so the check does not reject everything.
    EXPECT_TRUE(CFPropertyListIsValid(kCFBooleanTrue, kCFPropertyListXMLFormat_v1_0));

    // n is still held by numberKey and url by d, so each object is released once per create and
    // freed when its last holder goes.
    CFRelease(control);
    CFRelease(n);
    CFRelease(numberKey);
    CFRelease(d);
    CFRelease(url);
}

} // namespace
