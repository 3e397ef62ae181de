/*
 * Tests the root model class through RootPPDX, which gives PPDX an empty Parse and opens its
 * protected steps. The PCFileName check runs three ways on the same bytes: on an exact-size
 * buffer, through ValidateFileName on a written file, and through a model built on that file.
 * Further tests cover reference counting and how validity follows the parsed flag, the error list
 * and AllErrorsFatal. Others read the document keywords from a fixture file, save the model to
 * Settings and build it back from them, including from settings that lack the root entries.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ppd/PPDErrorCodes.h"
#include "ppd/PPDFile.h"
#include "ppd/PPDFileStream.h"
#include "ppd/PPDStream.h"
#include "ppd/PPDX.h"
#include "ppd/PPDXErrorObj.h"
#include "ppd/Settings.h"
#include "ppd/TextConverter.h"
#include "ppd/tests/PPDTextTestSupport.h"

namespace {

// The root with an empty Parse, and the protected steps the vendor model takes.
class RootPPDX : public PPDX {
public:
    using PPDX::PPDX;
    // Does nothing, so a model in these tests counts as parsed only when SetParsed says so.
    void Parse() override {}
    using PPDX::AddError;
    using PPDX::SetParsed;

    // Reads the file line by line as the parser does and hands every line to the document
    // keywords.
    void ReadKeywords() {
        // The local stream is the line source only while the loop runs, and the source is reset to
        // null before the method returns and the stream is destroyed.
        PPDFileStream file(GetFile(), true);
        SetLineSource(&file);
        char line[PPDStream::kMinLineBuffer];
        while (!file.Bad()) {
            const bool complete = file.GetLine(line, sizeof(line));
            // A call with no complete line and no text is the end of the file. A last line without
            // an end still has text and is parsed.
            if (!complete && line[0] == '\0')
                break;
            // Each line is tokenized from its own memory stream. The first token, up to a blank,
            // tab or colon, is the keyword. The error object the keyword parser returns, if any,
            // is deleted at once.
            PPDStream lineStream(line, static_cast<int32_t>(std::strlen(line)));
            char keyword[kTokenSize];
            if (NextToken(lineStream, keyword, sizeof(keyword), " \t:", true))
                delete ParsePSKeywords(lineStream, keyword);
        }
        SetLineSource(nullptr);
    }
};

// The array retains each new string through the standard callbacks, so the local references are
// released and the caller owns only the array.
CFArrayRef NewNames(std::vector<const char*> names) {
    std::vector<const void*> values;
    for (const char* n : names)
        values.push_back(CFStringCreateWithCString(nullptr, n, kCFStringEncodingUTF8));
    CFArrayRef array =
        CFArrayCreate(nullptr, values.data(), CFIndex(values.size()), &kCFTypeArrayCallBacks);
    for (const void* v : values)
        CFRelease(v);
    return array;
}

// Fixture files are found under the directory named by VYR_TESTDATA.
std::string Fixture(const char* name) {
    return std::string(VYR_TESTDATA) + "/ppd/" + name;
}

// A file of `size` bytes whose *PCFileName line ends exactly at `lineEnd` (the byte after the
// closing quote), the rest filled with comment lines.
std::string FileWithKeywordEndingAt(size_t lineEnd, size_t size) {
    // The line is 25 bytes. For lineEnd 4096 the bytes before it are cut to 4070, an LF follows at
    // 4070 and the line fills 4071 to 4095. The rest is fill lines, cut or padded with LF to
    // exactly size bytes.
    const std::string line = "*PCFileName: \"TZ5000.PPD\"";
    std::string bytes = "*PPD-Adobe: \"4.3\"\n";
    while (bytes.size() < lineEnd - line.size() - 1)
        bytes += "*% fill\n";
    bytes.resize(lineEnd - line.size() - 1, '%');
    bytes += "\n" + line;
    while (bytes.size() < size)
        bytes += "\n*% fill";
    bytes.resize(size, '\n');
    return bytes;
}

// Each case gives the file bytes, the accepted names and the expected result. The value must be
// the exact quoted name, letter case included, on a line that starts with the keyword. A keyword
// inside a comment does not count. Cases with lineEnd 4096 and 4097 put the closing quote on the
// last byte read and one past it.
TEST(PCFileNameCheck, WhereTheKeywordStandsAndWhatItNames) {
    const std::string header = "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n";
    struct {
        const char* name;
        std::string bytes;
        std::vector<const char*> accepted;
        bool expected;
    } cases[] = {
        {"keyword at start", "*PCFileName: \"TZ5000.PPD\"\n*End\n", {"TZ5000.PPD"}, true},
        {"in the header", header + "*PCFileName: \"TZ5000.PPD\"\n", {"TZ5000.PPD"}, true},
        {"blanks and tabs around the colon",
         header + "*PCFileName \t:\t \"TZ5000.PPD\"\n",
         {"TZ5000.PPD"},
         true},
        {"CR line ends",
         "*PPD-Adobe: \"4.3\"\r*PCFileName: \"TZ5000.PPD\"\r",
         {"TZ5000.PPD"},
         true},
        {"second accepted name",
         header + "*PCFileName: \"TZ6000.PPD\"\n",
         {"TZ5000.PPD", "TZ6000.PPD"},
         true},
        {"keyword at end of file", header + "*PCFileName: \"TZ5000.PPD\"", {"TZ5000.PPD"}, true},
        {"value cut by the end of file",
         header + "*PCFileName: \"TZ5000.PP",
         {"TZ5000.PPD"},
         false},
        {"keyword is the last bytes", header + "*PCFileName", {"TZ5000.PPD"}, false},
        {"colon is the last byte", header + "*PCFileName:", {"TZ5000.PPD"}, false},
        {"file value is a prefix of the accepted name",
         header + "*PCFileName: \"TZ50\"\n",
         {"TZ5000.PPD"},
         false},
        {"accepted name is a prefix of the file value",
         header + "*PCFileName: \"TZ5000.PPD\"\n",
         {"TZ50"},
         false},
        {"file value holds the accepted name",
         header + "*PCFileName: \"XTZ5000.PPDX\"\n",
         {"TZ5000.PPD"},
         false},
        {"letter case differs", header + "*PCFileName: \"tz5000.ppd\"\n", {"TZ5000.PPD"}, false},
        {"value without quotes", header + "*PCFileName: TZ5000.PPD\n", {"TZ5000.PPD"}, false},
        {"keyword inside a comment does not count",
         header + "*% *PCFileName: \"TZ5000.PPD\"\n*PCFileName: \"OTHER.PPD\"\n",
         {"TZ5000.PPD"},
         false},
        {"the real line after a comment",
         header + "*% *PCFileName: \"X\"\n*PCFileName: \"OTHER.PPD\"\n",
         {"OTHER.PPD"},
         true},
        {"no keyword", header, {"TZ5000.PPD"}, false},
        {"empty file", "", {"TZ5000.PPD"}, false},
        {"shorter than the keyword", "*PC", {"TZ5000.PPD"}, false},
        {"value closes on the last byte read",
         FileWithKeywordEndingAt(4096, 5000),
         {"TZ5000.PPD"},
         true},
        {"value closes one byte past the bytes read",
         FileWithKeywordEndingAt(4097, 5000),
         {"TZ5000.PPD"},
         false},
        {"keyword beyond the bytes read",
         FileWithKeywordEndingAt(4200, 5000),
         {"TZ5000.PPD"},
         false},
        {"file of exactly the bytes read",
         FileWithKeywordEndingAt(4000, 4096),
         {"TZ5000.PPD"},
         true},
    };
    ScratchDir dir;
    ASSERT_FALSE(dir.Path().empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CFRef<CFArrayRef> names(NewNames(c.accepted));

        // The bytes in a heap block of exactly their size: any read beyond them is caught by
        // the sanitizer build.
        const size_t n = std::min(c.bytes.size(), PPDX::kPCFileNameSearchSize);
        // n caps long files at kPCFileNameSearchSize bytes. An empty file still gets a one-byte
        // block so new[] has a size, while n stays 0.
        std::unique_ptr<unsigned char[]> exact(new unsigned char[n == 0 ? 1 : n]);
        std::memcpy(exact.get(), c.bytes.data(), n);
        EXPECT_EQ(PPDX::ValidatePCFileNameInBuffer(names.get(), exact.get(), n), c.expected);

        // And through the file, as the model checks it.
        const std::string path = dir.Write("check.ppd", c.bytes);
        CFRef<CFURLRef> url(ScratchDir::URL(path));
        // With a URL and no PPDFile the check works from the URL. The model built on the same URL
        // must give the same answer through IsValidPrinterName.
        EXPECT_EQ(PPDX::ValidateFileName(url.get(), names.get(), nullptr), c.expected);
        RootPPDX model(url.get(), names.get());
        EXPECT_EQ(model.IsValidPrinterName(), c.expected);
    }
}

// A missing file fails the check, both static and through the model.
TEST(PCFileNameCheck, MissingFileAndNoNames) {
    ScratchDir dir;
    CFRef<CFURLRef> missing(ScratchDir::URL(dir.PathOf("missing.ppd")));
    CFRef<CFArrayRef> names(NewNames({"TZ5000.PPD"}));
    EXPECT_FALSE(PPDX::ValidateFileName(missing.get(), names.get(), nullptr));
    RootPPDX model(missing.get(), names.get());
    EXPECT_FALSE(model.IsValidPrinterName());

    // Without accepted names there is nothing to check: the file is not even opened.
    EXPECT_TRUE(PPDX::ValidateFileName(missing.get(), nullptr, nullptr));
    RootPPDX unchecked(missing.get(), nullptr);
    EXPECT_TRUE(unchecked.IsValidPrinterName());

    // A name that is no string is passed over.
    const void* values[] = {kCFBooleanTrue, CFSTR("TZ5000.PPD")};
    // The boolean entry is skipped and the string still matches, given either the URL or an
    // already built PPDFile. With the PPDFile, its data fork is closed after the check.
    CFRef<CFArrayRef> mixed(CFArrayCreate(nullptr, values, 2, &kCFTypeArrayCallBacks));
    const std::string path = dir.Write("ok.ppd", "*PCFileName: \"TZ5000.PPD\"\n");
    CFRef<CFURLRef> url(ScratchDir::URL(path));
    EXPECT_TRUE(PPDX::ValidateFileName(url.get(), mixed.get(), nullptr));
    PPDFile file(url.get());
    EXPECT_TRUE(PPDX::ValidateFileName(nullptr, mixed.get(), &file));
    EXPECT_FALSE(file.dataForkOpen());
}

// Retain returns the object itself. After two Retains the first Release returns false and the
// second true.
TEST(PPDXRoot, RetainAndRelease) {
    auto* once = new RootPPDX;
    EXPECT_TRUE(once->Release()); // a new object starts at 0

    auto* shared = new RootPPDX;
    EXPECT_EQ(shared->Retain(), shared);
    shared->Retain();
    EXPECT_FALSE(shared->Release());
    EXPECT_TRUE(shared->Release());
}

// IsValidPPD needs the parsed flag and no fatal error. With AllErrorsFatal on, any error counts as
// fatal, but an empty list still passes.
TEST(PPDXRoot, ValidityFollowsParsedStateAndErrors) {
    struct {
        const char* name;
        bool parsed;
        std::vector<std::pair<int16_t, bool>> errors; // code, fatal
        bool allFatal;
        bool expected;
    } cases[] = {
        {"not parsed", false, {}, false, false},
        {"parsed without errors", true, {}, false, true},
        {"non-fatal error", true, {{PPDErr_NoDefaultValueFlag, false}}, false, true},
        {"fatal error",
         true,
         {{PPDErr_NoDefaultValueFlag, false}, {PPDErr_FileError, true}},
         false,
         false},
        {"non-fatal error, all errors fatal",
         true,
         {{PPDErr_NoDefaultValueFlag, false}},
         true,
         false},
        {"no errors, all errors fatal", true, {}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RootPPDX model;
        model.SetParsed(c.parsed);
        for (const auto& [code, fatal] : c.errors)
            model.AddError(new PPDXErrorObj(code, fatal));
        model.AllErrorsFatal(c.allFatal);
        EXPECT_EQ(model.IsValidPPD(), c.expected);
    }
}

// Before ReadKeywords the model has no PCFileName, text converter or string encoding. Afterwards a
// repeated keyword holds its last value, and a valid converter exists whose string encoding equals
// TextConverter's current one.
TEST(PPDXRoot, DocumentKeywordsFromAFile) {
    CFRef<CFURLRef> url(ScratchDir::URL(Fixture("tokenizer/keywords.ppd")));
    RootPPDX model(url.get(), nullptr);
    EXPECT_EQ(model.PCFileName(), nullptr);
    EXPECT_EQ(model.GetTextConverter(), nullptr);
    EXPECT_EQ(model.GetStringTextEncoding(), 0u);

    model.ReadKeywords();
    EXPECT_STREQ(model.FormatVersion(), "4.3");
    EXPECT_STREQ(model.FileVersion(), "1.3"); // the repeated keyword replaced "1.2"
    EXPECT_STREQ(model.PCFileName(), "TZ5000.PPD");
    EXPECT_STREQ(model.ModelName(), "Tavrel Zul-ii 5000");
    EXPECT_STREQ(model.LanguageVersion(), "English");
    EXPECT_STREQ(model.LanguageEncoding(), "ISOLatin1");
    ASSERT_NE(model.GetTextConverter(), nullptr);
    EXPECT_TRUE(model.GetTextConverter()->ValidConverter());
    EXPECT_EQ(model.GetStringTextEncoding(), TextConverter::GetCurrentEncoding());
}

// The original must pass the name check and read its keywords before Save. A null buffer passed to
// Settings::Get reports the size of the saved file location in size.
TEST(PPDXRoot, SaveAndRestoreRoundTrip) {
    const std::string fixture = Fixture("tokenizer/keywords.ppd");
    CFRef<CFURLRef> url(ScratchDir::URL(fixture));
    CFRef<CFArrayRef> accepted(NewNames({"TZ5000.PPD"}));
    CFRef<CFArrayRef> refused(NewNames({"TZ9000.PPD"}));

    RootPPDX original(url.get(), accepted.get());
    ASSERT_TRUE(original.IsValidPrinterName());
    original.ReadKeywords();
    Settings settings;
    ASSERT_TRUE(original.Save(settings));
    SInt32 size = 0;
    EXPECT_EQ(settings.Get(PPDX::kRootTag, PPDX::kFileSpecId, nullptr, size, false), noErr);
    EXPECT_EQ(size, 70);

    struct {
        const char* name;
        CFURLRef url;
        CFArrayRef names;
        bool nameValid;
    } cases[] = {
        {"with the URL", url.get(), accepted.get(), true},
        {"from the saved location", nullptr, accepted.get(), true},
        {"without names", nullptr, nullptr, true},
        {"refused name", url.get(), refused.get(), false},
    };
    // A restore with no URL finds the file through the saved location, and a restore without names
    // skips the check. A name outside the accepted list still restores the saved PCFileName.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RootPPDX restored(settings, c.url, c.names);
        EXPECT_FALSE(restored.IsValidPPD()); // the vendor model marks it parsed
        EXPECT_EQ(restored.IsValidPrinterName(), c.nameValid);
        ASSERT_NE(restored.GetFile(), nullptr);
        EXPECT_TRUE(restored.GetFile()->exists());
        EXPECT_STREQ(restored.PCFileName(), "TZ5000.PPD");
        if (!c.nameValid) {
            // Nothing more is read for a printer the plug-in does not support.
            EXPECT_EQ(restored.ModelName(), nullptr);
            EXPECT_EQ(restored.GetTextConverter(), nullptr);
            continue;
        }
        EXPECT_STREQ(restored.FormatVersion(), "4.3");
        EXPECT_STREQ(restored.FileVersion(), "1.3");
        EXPECT_STREQ(restored.ModelName(), "Tavrel Zul-ii 5000");
        EXPECT_STREQ(restored.LanguageVersion(), "English");
        EXPECT_STREQ(restored.LanguageEncoding(), "ISOLatin1");
        EXPECT_NE(restored.GetTextConverter(), nullptr);
        // Saving the restored model gives as many entries as the original save.
        Settings again;
        EXPECT_TRUE(restored.Save(again));
        EXPECT_EQ(again.Count(), settings.Count());
    }

    // Settings holding only a PCFileName entry restore nothing: no PCFileName and no error list.
    Settings unmarked;
    unmarked.Add(PPDX::kRootTag, PPDX::kPCFileNameId, "TZ5000.PPD", 10);
    RootPPDX nothing(unmarked, url.get(), accepted.get());
    EXPECT_FALSE(nothing.IsValidPPD());
    EXPECT_EQ(nothing.PCFileName(), nullptr);
    EXPECT_EQ(nothing.GetErrors(), nullptr);
}

} // namespace
