// The tokenizer every parser routine reads PPD lines with. Each case is a piece of a PPD file in
// the standard Adobe forms: its first line is tokenised the way the parser does (a line read
// from the file, a stream made over it), with the file as the source of continuation lines.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ppd/PPDStream.h"
#include "ppd/PPDX.h"

namespace {

// Parse does nothing here; an object of this class is needed only because GetQuotedString,
// GetPostscriptString and SetLineSource are called on an instance, while NextToken is called as
// PPDX::NextToken.
class TokenizerPPDX : public PPDX {
public:
    void Parse() override {}
};

// Chooses the reader a step calls: kToken calls PPDX::NextToken, kQuoted calls GetQuotedString and
// kPostScript calls GetPostscriptString.
enum Op { kToken, kQuoted, kPostScript };

// One reader call on the stream of a case's first line, with its expected result; the steps of a
// case share that stream, so each one starts where the previous one stopped.
struct Step {
    Op op;
    const char* delimiters; // kToken
    bool strip;             // kToken
    // For kToken an empty expect also means NextToken must return false, as in the extra steps
    // after "Envelope" and after "*End".
    const char* expect;     // token or value (the PostScript value with its line feed)
    // The test presets its variable to 'x', so an expected '\0' shows that NextToken wrote it.
    char ended = '\0';      // kToken: the delimiter that ended the token
    size_t size = 0;        // buffer size; 0 for the parser's usual one
    bool truncated = false; // kQuoted, kPostScript
};

// A fixture text, the reads made on its first line, and the line the file gives afterwards, which
// shows how many continuation lines the value readers used.
struct Case {
    const char* name;
    std::string file;
    std::vector<Step> steps;
    const char* nextLine; // what the parser reads next from the file; null at its end
};

// Builds a token step; size and truncated keep their defaults.
Step Tok(const char* delimiters, bool strip, const char* expect, char ended) {
    return Step{kToken, delimiters, strip, expect, ended};
}
// Delimiters and strip are null and false because the quoted reader takes neither; ended is not
// checked for value steps.
Step Quoted(const char* expect) {
    return Step{kQuoted, nullptr, false, expect};
}
// A PostScript step; an empty expect here means an empty value, not a failed read, as with
// "^PageSizeLegal".
Step PS(const char* expect) {
    return Step{kPostScript, nullptr, false, expect};
}

// Ends a main keyword at a blank, tab or colon; "*OpenUI" ends at ' ' and "*PPD-Adobe" at ':'.
const char* const kKeyword = " \t:";
// An option or sub-keyword stops at '/' when a translation follows, as "*InputSlot", or at ':'
// when none does, as "A4".
const char* const kKey = "/:";
// The translation runs up to the colon and is read with strip false; "Paper Source" keeps its
// inner blank.
const char* const kTranslation = ":";
// Used for the UI type after the colon; in every case here its token runs to the line end and
// reports '\0'.
const char* const kUIType = ";(;)";
// Takes the rest of the line; with strip "English  " becomes "English", without it "  bar" keeps
// its leading blanks.
const char* const kRestOfLine = "\n\r";
// Blank- or tab-separated words, as in *UIConstraints; the delimiter that ended each word is
// reported, ' ' or '\t'.
const char* const kWords = " \t";

// A single line of 300 characters: 200 'a' then 100 'b'. The expected value has no line feed
// inside this run, so if the line is read in pieces they must be joined as they stand.
const std::string kLongPostScript = std::string(200, 'a') + std::string(100, 'b');
// The value opens with a line feed because the quote ends the first line, and every line,
// including "end" before the closing quote, ends with one: 1 + 300 + 1 + 3 + 1 = 306 characters.
const std::string kLongPostScriptValue = "\n" + kLongPostScript + "\nend\n";

// PostScript values gain a line feed after their last line ("a\nb" gives "a\nb\n") while quoted
// values do not; empty lines inside a PostScript value are dropped ("a\n\n\nb" gives "a\nb\n"); a
// "*%" prefix inside a value is removed; CR and CRLF line ends both become a single line feed.
std::vector<Case> Cases() {
    // An unclosed value ends at a line that starts a new entry, and that line is consumed as well,
    // so after "*OpenUI *Duplex: PickOne" the file gives "*CloseUI: *Duplex"; a lone "*" line does
    // not end the value.
    return {
        {"Header",
         "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n",
         {Tok(kKeyword, true, "*PPD-Adobe", ':'), Quoted("4.3")},
         "*FormatVersion: \"4.3\""},
        {"OpenUIWithoutTranslation",
         "*OpenUI *PageSize: PickOne\n*OrderDependency: 10\n",
         {Tok(kKeyword, true, "*OpenUI", ' '), Tok(kKey, true, "*PageSize", ':'),
          Tok(kUIType, true, "PickOne", '\0')},
         "*OrderDependency: 10"},
        {"OpenUIWithTranslation",
         "*OpenUI *InputSlot/Paper Source: PickOne\n",
         {Tok(kKeyword, true, "*OpenUI", ' '), Tok(kKey, true, "*InputSlot", '/'),
          Tok(kTranslation, false, "Paper Source", ':'), Tok(kUIType, true, "PickOne", '\0')},
         nullptr},
        {"OptionWithTranslation",
         "*PageSize Letter/US Letter: \"<</PageSize[612 792]/ImagingBBox null>>setpagedevice\"\n"
         "*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n",
         {Tok(kKeyword, true, "*PageSize", ' '), Tok(kKey, true, "Letter", '/'),
          Tok(kTranslation, false, "US Letter", ':'),
          PS("<</PageSize[612 792]/ImagingBBox null>>setpagedevice\n")},
         "*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\""},
        {"OptionWithoutTranslation",
         "*PageSize A4: \"<</PageSize[595 842]>>setpagedevice\"\n",
         {Tok(kKeyword, true, "*PageSize", ' '), Tok(kKey, true, "A4", ':'),
          PS("<</PageSize[595 842]>>setpagedevice\n")},
         nullptr},
        {"DefaultLine",
         "*DefaultPageSize: Letter\n",
         {Tok(kKeyword, true, "*DefaultPageSize", ':'), Tok(kKey, true, "Letter", '\0')},
         nullptr},
        {"ValueSpanningLines",
         "*Duplex DuplexNoTumble/Long Edge: \"\n<</Duplex true/Tumble false>>\n"
         "setpagedevice\"\n*End\n*Duplex None/Off: \"\"\n",
         {Tok(kKeyword, true, "*Duplex", ' '), Tok(kKey, true, "DuplexNoTumble", '/'),
          Tok(kTranslation, false, "Long Edge", ':'),
          PS("\n<</Duplex true/Tumble false>>\nsetpagedevice\n")},
         "*End"},
        {"ValueSpanningLinesStartsOnFirst",
         "*JCLOpenUI: \"@PJL SET A=1\n@PJL SET B=2\"\n*End\n",
         {Tok(kKeyword, true, "*JCLOpenUI", ':'), PS("@PJL SET A=1\n@PJL SET B=2\n")},
         "*End"},
        {"EmptyLinesInsideValue",
         "*Foo Bar: \"a\n\n\nb\"\n*End\n",
         {Tok(kKeyword, true, "*Foo", ' '), Tok(kKey, true, "Bar", ':'), PS("a\nb\n")},
         "*End"},
        {"CommentLinesInsideVendorValue",
         "*%VYRDeNotes1: \"line one\n*%line two\"\n*%VYRFlags *Notes2: Spooler\n",
         {Tok(kKeyword, true, "*%VYRDeNotes1", ':'), PS("line one\nline two\n")},
         "*%VYRFlags *Notes2: Spooler"},
        {"RunsOfBlanksAndTabs",
         "*OpenUI \t  *Duplex/Two-Sided:\t PickOne  \n",
         {Tok(kKeyword, true, "*OpenUI", ' '), Tok(kKey, true, "*Duplex", '/'),
          Tok(kTranslation, false, "Two-Sided", ':'), Tok(kUIType, true, "PickOne", '\0')},
         nullptr},
        {"BlanksBeforeFirstToken",
         "  \t*CloseUI:  *Duplex\n",
         {Tok(kKeyword, true, "*CloseUI", ':'), Tok(kWords, true, "*Duplex", '\0')},
         nullptr},
        {"UnstrippedTokenKeepsBlanks",
         "*Foo:  bar\n",
         {Tok(kKeyword, false, "*Foo", ':'), Tok(kRestOfLine, false, "  bar", '\0')},
         nullptr},
        {"ConstraintWords",
         "*UIConstraints: *Duplex   *PageSize\tEnvelope\n",
         {Tok(kKeyword, true, "*UIConstraints", ':'), Tok(kWords, true, "*Duplex", ' '),
          Tok(kWords, true, "*PageSize", '\t'), Tok(kWords, true, "Envelope", '\0'),
          Tok(kWords, true, "", '\0')},
         nullptr},
        {"Comment",
         "*% Copyright 2003 Vanta Systems: all rights\n*%\n",
         {Tok(kKeyword, true, "*%", ' '),
          Tok(kRestOfLine, true, "Copyright 2003 Vanta Systems: all rights", '\0')},
         "*%"},
        {"VendorFlags",
         "*%VYRFlags *KWDuplex: Command|Spooler\n",
         {Tok(kKeyword, true, "*%VYRFlags", ' '), Tok(kKeyword, true, "*KWDuplex", ':'),
          Tok("|:\"", true, "Command", '|'), Tok("|:\"", true, "Spooler", '\0')},
         nullptr},
        {"End",
         "*End\n",
         {Tok(kKeyword, true, "*End", '\0'), Tok(kKeyword, true, "", '\0')},
         nullptr},
        {"LanguageKeywords",
         "*LanguageVersion: English  \n*LanguageEncoding: ISOLatin1\n",
         {Tok(kKeyword, true, "*LanguageVersion", ':'), Tok(kRestOfLine, true, "English", '\0')},
         "*LanguageEncoding: ISOLatin1"},
        {"SymbolValue",
         "*PageSize Legal/US Legal: ^PageSizeLegal\n*PageSize A5: \"a5\"\n",
         {Tok(kKeyword, true, "*PageSize", ' '), Tok(kKey, true, "Legal", '/'),
          Tok(kTranslation, false, "US Legal", ':'), PS("")},
         "*PageSize A5: \"a5\""},
        {"HexInTranslation",
         "*InputSlot Tray1/<54726179> 1: \"1 setinputslot\"\n",
         {Tok(kKeyword, true, "*InputSlot", ' '), Tok(kKey, true, "Tray1", '/'),
          Tok(kTranslation, false, "<54726179> 1", ':'), PS("1 setinputslot\n")},
         nullptr},
        {"HexInQuotedValue",
         "*ModelName: \"Tavrel <5A>ul-ii\"\n",
         {Tok(kKeyword, true, "*ModelName", ':'), Quoted("Tavrel <5A>ul-ii")},
         nullptr},
        {"EmptyQuotedValue",
         "*FileVersion: \"\"\n",
         {Tok(kKeyword, true, "*FileVersion", ':'), Quoted("")},
         nullptr},
        {"TextAfterClosingQuote",
         "*ModelName: \"Zul\" trailing words\n",
         {Tok(kKeyword, true, "*ModelName", ':'), Quoted("Zul"),
          Tok(kWords, true, "trailing", ' ')},
         nullptr},
        {"QuotedSpanningLinesJoinedWithLineFeed",
         "*ShortNickName: \"Tavrel\nZul-ii\"\n*Next\n",
         {Tok(kKeyword, true, "*ShortNickName", ':'), Quoted("Tavrel\nZul-ii")},
         "*Next"},
        {"UnclosedQuotedEndsBeforeNextEntry",
         "*ModelName: \"Tavrel\n*OpenUI *Duplex: PickOne\n*CloseUI: *Duplex\n",
         {Tok(kKeyword, true, "*ModelName", ':'), Quoted("Tavrel")},
         "*CloseUI: *Duplex"},
        {"UnclosedPostScriptEndsAtEndOfFile",
         "*Foo Bar: \"a\nb",
         {Tok(kKeyword, true, "*Foo", ' '), Tok(kKey, true, "Bar", ':'), PS("a\nb\n")},
         nullptr},
        {"UnclosedPostScriptEndsBeforeNextEntry",
         "*Foo Bar: \"a\n*\nb\n*CloseUI: *Foo\n*End\n",
         {Tok(kKeyword, true, "*Foo", ' '), Tok(kKey, true, "Bar", ':'), PS("a\n*\nb\n")},
         "*End"},
        {"CRLFLineEnds",
         "*OpenUI *Duplex/Two-Sided: PickOne\r\n*Duplex None: \"\r\na\"\r\n*End\r\n",
         {Tok(kKeyword, true, "*OpenUI", ' '), Tok(kKey, true, "*Duplex", '/'),
          Tok(kTranslation, false, "Two-Sided", ':'), Tok(kUIType, true, "PickOne", '\0')},
         "*Duplex None: \""},
        {"CRLFInsideValue",
         "*Duplex None: \"\r\na\r\nb\"\r\n*End\r\n",
         {Tok(kKeyword, true, "*Duplex", ' '), Tok(kKey, true, "None", ':'), PS("\na\nb\n")},
         "*End"},
        {"LoneCRLineEnds",
         "*Foo Bar: \"\ra\rb\"\r*End\r",
         {Tok(kKeyword, true, "*Foo", ' '), Tok(kKey, true, "Bar", ':'), PS("\na\nb\n")},
         "*End"},
        {"LongPostScriptLineJoinedWithoutLineFeed",
         "*Foo Bar: \"\n" + kLongPostScript + "\nend\"\n*End\n",
         {Tok(kKeyword, true, "*Foo", ' '), Tok(kKey, true, "Bar", ':'),
          PS(kLongPostScriptValue.c_str())},
         "*End"},
    };
}

// Reproduces the parser's reading: the first line is read into a buffer of kMinLineBuffer, a
// stream is made over it, and the file stream becomes the line source from which the value readers
// pull continuation lines.
TEST(Tokenizer, RealPPDLines) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        // This stream supplies both the first line and the continuation lines, so its position
        // after the first GetLine determines where continuation begins.
        PPDStream file(c.file.data(), static_cast<int32_t>(c.file.size()));
        char line[PPDStream::kMinLineBuffer];
        // Reading the first line before SetLineSource makes the continuation lines start at the
        // file's second line.
        file.GetLine(line, sizeof(line));
        // The stream covers only the text up to the terminator, so a token that reaches the line
        // end reports '\0'.
        PPDStream lineStream(line, static_cast<int32_t>(std::strlen(line)));
        TokenizerPPDX ppd;
        ppd.SetLineSource(&file);

        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            SCOPED_TRACE("step " + std::to_string(i));
            if (s.op == kToken) {
                char token[PPDX::kTokenSize];
                // Not a valid expected delimiter, so a stale value cannot pass the check.
                char ended = 'x';
                const bool ok = PPDX::NextToken(lineStream, token, sizeof(token), s.delimiters,
                                                s.strip, &ended);
                // True only when a non-empty token was found; an exhausted line gives false and an
                // empty token.
                EXPECT_EQ(ok, s.expect[0] != '\0');
                EXPECT_EQ(std::string(token), std::string(s.expect));
                EXPECT_EQ(ended, s.ended);
            } else {
                // Filled with '#' rather than zeros, so the terminator check below fails if the
                // reader leaves the value unterminated.
                std::vector<char> value(s.op == kQuoted ? 257 : 4097, '#');
                // Preset to true, so the expected false shows the reader cleared it.
                bool truncated = true;
                const int32_t n =
                    s.op == kQuoted
                        ? ppd.GetQuotedString(lineStream, value.data(), value.size(), &truncated)
                        : ppd.GetPostscriptString(lineStream, value.data(), value.size(),
                                                  &truncated);
                // On failure this returns from the whole test, skipping the remaining cases, since
                // n is used as an index below.
                ASSERT_GE(n, 0);
                EXPECT_EQ(std::string(value.data(), size_t(n)), std::string(s.expect));
                // The reader must terminate the value right after its n characters.
                EXPECT_EQ(value[size_t(n)], '\0');
                EXPECT_FALSE(truncated);
            }
        }

        // Reads the line after whatever the readers consumed, to compare with nextLine.
        char next[PPDStream::kMinLineBuffer];
        // GetLine can return false at end of file yet still fill a last line that has no line end,
        // so a non-empty buffer also counts as more input.
        const bool more = file.GetLine(next, sizeof(next)) || next[0] != '\0';
        // A null nextLine means the file must be used up; otherwise only a prefix is compared, so
        // a trailing CR or blanks left in the line do not matter.
        if (c.nextLine == nullptr)
            EXPECT_FALSE(more) << "next line: " << next;
        else
            EXPECT_EQ(std::string(next).substr(0, std::strlen(c.nextLine)),
                      std::string(c.nextLine));
    }
}

// The size passed to a reader includes the terminator: 7 bytes keep "Tavrel" (6 characters) and
// set truncated, while 19 bytes hold all 18 characters of "Tavrel Zul-ii 5000" exactly. For
// PostScript the final line feed is always kept, so 18 bytes give "abcde\n" rather than the full
// "abcdef\n".
TEST(Tokenizer, ValuesLongerThanTheBufferAreCutAndReported) {
    const std::string file = "*ModelName: \"Tavrel Zul-ii 5000\"\n*Foo Bar: \"0123456789\n"
                             "abcdef\"\n";
    struct {
        Op op;
        size_t size;
        const char* expect;
        bool truncated;
    } cases[] = {
        {kQuoted, 7, "Tavrel", true},
        {kQuoted, 19, "Tavrel Zul-ii 5000", false},
        {kPostScript, 8, "012345\n", true}, // room for the line feed and terminator
        {kPostScript, 19, "0123456789\nabcdef\n", false},
        {kPostScript, 18, "0123456789\nabcde\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expect);
        PPDStream source(file.data(), static_cast<int32_t>(file.size()));
        char line[PPDStream::kMinLineBuffer];
        source.GetLine(line, sizeof(line));
        // PostScript cases skip the *ModelName line, so the stream covers "*Foo Bar: \"0123456789"
        // and the source then gives "abcdef\"".
        if (c.op == kPostScript)
            source.GetLine(line, sizeof(line));
        PPDStream lineStream(line, static_cast<int32_t>(std::strlen(line)));
        TokenizerPPDX ppd;
        ppd.SetLineSource(&source);
        // Exactly sized heap buffers: a write past the end is caught by the sanitizer build.
        std::unique_ptr<char[]> buffer(new char[c.size]);
        // Preset to false, so the cases that expect true show the reader set it.
        bool truncated = false;
        // The whole line, keyword included, is handed to the readers here, so they must find the
        // opening quote themselves.
        const int32_t n =
            c.op == kQuoted ? ppd.GetQuotedString(lineStream, buffer.get(), c.size, &truncated)
                            : ppd.GetPostscriptString(lineStream, buffer.get(), c.size, &truncated);
        EXPECT_EQ(std::string(buffer.get(), size_t(n)), c.expect);
        EXPECT_EQ(truncated, c.truncated);
        // The terminator always fits inside the given size, however long the value is.
        EXPECT_LT(size_t(n), c.size);
        EXPECT_EQ(buffer[size_t(n)], '\0');
    }
}

TEST(Tokenizer, LongTokenIsCutAndTheRestOfItDropped) {
    // A token longer than the buffer keeps its first 255 characters; the next token starts
    // after the delimiter, not inside the cut token.
    const std::string text = "*" + std::string(300, 'x') + ": rest";
    PPDStream stream(text.data(), static_cast<int32_t>(text.size()));
    char token[PPDX::kTokenSize];
    char ended = '\0';
    EXPECT_TRUE(PPDX::NextToken(stream, token, sizeof(token), kKeyword, true, &ended));
    // That is the "*" and 254 of the 300 'x' characters.
    EXPECT_EQ(std::string(token), text.substr(0, 255));
    // The delimiter reported is the colon that follows the dropped characters, not the character
    // where the cut fell.
    EXPECT_EQ(ended, ':');
    EXPECT_TRUE(PPDX::NextToken(stream, token, sizeof(token), kKeyword, true, &ended));
    // Strip removes the blank after the colon.
    EXPECT_STREQ(token, "rest");
}

// Without SetLineSource there are no continuation lines, so an unclosed value stops at the end of
// the line it starts on.
TEST(Tokenizer, UnclosedValueWithoutLineSourceEndsWithItsLine) {
    const char line[] = "*ModelName: \"Tavrel";
    PPDStream lineStream(line, static_cast<int32_t>(std::strlen(line)));
    TokenizerPPDX ppd;
    char value[64];
    // The call leaves out the truncation flag; the result is the length of "Tavrel".
    EXPECT_EQ(ppd.GetQuotedString(lineStream, value, sizeof(value)), 6);
    EXPECT_STREQ(value, "Tavrel");
}

// A null buffer or a size of 0 makes NextToken return false, and the value readers return 0, as
// GetPostscriptString does with a size of 1.
TEST(Tokenizer, NoBufferReadsNothing) {
    const char line[] = "*Foo: \"bar\"";
    PPDStream lineStream(line, static_cast<int32_t>(std::strlen(line)));
    TokenizerPPDX ppd;
    char token[4];
    EXPECT_FALSE(PPDX::NextToken(lineStream, nullptr, 16, kKeyword, true));
    EXPECT_FALSE(PPDX::NextToken(lineStream, token, 0, kKeyword, true));
    EXPECT_EQ(ppd.GetQuotedString(lineStream, nullptr, 16), 0);
    EXPECT_EQ(ppd.GetPostscriptString(lineStream, token, 1), 0);
    // Nothing was consumed.
    EXPECT_TRUE(PPDX::NextToken(lineStream, token, sizeof(token), kKeyword, true));
    // The 4-byte buffer holds three characters and the terminator, so "*Foo" is cut to "*Fo".
    EXPECT_STREQ(token, "*Fo");
}

// The two strip functions edit the string in place; ParseMainKeyword copies whatever follows the
// first '/' into out and returns whether a slash was found, leaving out empty when there is none.
TEST(Tokenizer, StripAndMainKeyword) {
    struct {
        const char* text;
        const char* leading;
        const char* trailing;
        const char* afterSlash;
        bool slash;
    } cases[] = {
        {" \t*PageSize/Page Size \t", "*PageSize/Page Size \t", " \t*PageSize/Page Size",
         "Page Size \t", true},
        {"Letter", "Letter", "Letter", "", false},
        {"", "", "", "", false},
        {"a/b/c", "a/b/c", "a/b/c", "b/c", true},
        {"\t\t", "", "", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        char text[64];
        // Restored before each strip, since StripLeadingWhiteSpace changed the buffer.
        std::strcpy(text, c.text);
        PPDX::StripLeadingWhiteSpace(text);
        EXPECT_STREQ(text, c.leading);
        std::strcpy(text, c.text);
        PPDX::StripTrailingWhiteSpace(text);
        EXPECT_STREQ(text, c.trailing);
        char out[64];
        EXPECT_EQ(PPDX::ParseMainKeyword(c.text, out, sizeof(out)), c.slash);
        EXPECT_STREQ(out, c.afterSlash);
    }
    // The copy is cut to fit: three characters of "Paper Source" and the terminator.
    char small[4];
    EXPECT_TRUE(PPDX::ParseMainKeyword("*InputSlot/Paper Source", small, sizeof(small)));
    EXPECT_STREQ(small, "Pap");
    // A null pointer must be accepted without any effect.
    PPDX::StripLeadingWhiteSpace(nullptr);
    PPDX::StripTrailingWhiteSpace(nullptr);
}

} // namespace
