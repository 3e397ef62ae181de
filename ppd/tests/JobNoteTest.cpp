/*
 * Tests PPDXJobNote, the free-text control whose notes are put into the PostScript it emits.
 * MakeNote builds a visible note with an empty flag list and a 64-byte maximum. Most tests compare
 * the whole feature block that PostScriptOf returns. The cases cover which comment line each
 * keyword or flag adds, how the text is escaped in PostScript strings and flattened on comment
 * lines, and the 511-byte cut. They also cover the size query and buffer check of PostScript,
 * conversion of the default text to UTF-8, the flag-word table, visibility, and the Save and
 * Restore round trip.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/cf/CFStringUTF8.h"
#include "ppd/CString.h"
#include "ppd/PPDXJobNote.h"
#include "ppd/PointerList.h"
#include "ppd/Settings.h"
#include "ppd/tests/ModelTestSupport.h"

namespace {

using modeltest::Block;
using modeltest::PostScriptOf;

// By default the note has no flags and its text is taken as ISOLatin1.
std::unique_ptr<PPDXJobNote> MakeNote(const char* keyword, const std::string& code,
                                      const char* text, JobNoteFlag noteFlags = 0,
                                      const char* encoding = "ISOLatin1") {
    PointerList flags;
    const SInt32 length = static_cast<SInt32>(code.size());
    const bool visible = true;
    const SInt32 maxLength = 64;
    const SInt32 minLength = 0;
    return std::make_unique<PPDXJobNote>(keyword, CFSTR("Notes"), flags, Block(code), length, text,
                                         encoding, visible, maxLength, noteFlags, minLength);
}

// Lets a comparison tell a null string apart from an empty one.
std::string StringOf(CFStringRef s) {
    return s == nullptr ? "<none>" : CFStringToUTF8(s);
}

TEST(JobNote, PostScriptBytes) {
    // 600 bytes is more than a comment line keeps; the expected comment line holds only the first
    // 511.
    const std::string text600(600, 'n');
    const std::string text511(511, 'n');
    struct {
        const char* name;
        const char* keyword;
        JobNoteFlag flags;
        std::string code;
        const char* notes;
        std::string expected;
    } cases[] = {
        {"Notes1 comment line", "*Notes1", 0, "", "Hello",
         "%%BeginFeature: *Notes1 Hello\n%%VYRCustom1: Hello\n%%EndFeature\n"},
        {"Notes2 comment line", "*Notes2", 0, "", "Adieu",
         "%%BeginFeature: *Notes2 Adieu\n%%VYRCustom2: Adieu\n%%EndFeature\n"},
        {"Instruc comment line", "*Instruc", 0, "", "Fold",
         "%%BeginFeature: *Instruc Fold\n%%VYRCustom3: Fold\n%%EndFeature\n"},
        {"other keyword", "*KWAccount", 0, "", "4711",
         "%%BeginFeature: *KWAccount 4711\n%%EmptyOption\n\n%%EndFeature\n"},
        {"Resume whatever the keyword", "*Notes1", kJobNoteResume, "", "s3cret",
         "%%BeginFeature: *Notes1 s3cret\n%%PersPassword: s3cret\n%%EndFeature\n"},
        {"Member", "*KWDept", kJobNoteMember, "", "42",
         "%%BeginFeature: *KWDept 42\n%%DeptPassword: 42\n%%EndFeature\n"},
        {"line ends cannot end the comment lines", "*Notes1", 0, "",
         "one\r\n%%EndFeature\nshowpage\rtwo",
         "%%BeginFeature: *Notes1 one  %%EndFeature showpage two\n"
         "%%VYRCustom1: one  %%EndFeature showpage two\n%%EndFeature\n"},
        {"placeholder in a PostScript string", "*Notes1", 0, "(<*Notes1>) VYRnote\n",
         "a) showpage (b\\",
         "%%BeginFeature: *Notes1 a) showpage (b\\\n(a\\) showpage \\(b\\\\) VYRnote\n"
         "%%EndFeature\n"},
        {"placeholder in other letter case", "*Notes1", 0, "(<*NOTES1>) VYRnote\n", "Hi",
         "%%BeginFeature: *Notes1 Hi\n(Hi) VYRnote\n%%EndFeature\n"},
        {"line end in a PostScript string", "*Notes1", 0, "(<*Notes1>) VYRnote\n", "a\nb",
         "%%BeginFeature: *Notes1 a b\n(a\\nb) VYRnote\n%%EndFeature\n"},
        {"placeholder in a comment line of the code", "*Notes1", 0, "%%VYRNote: <*Notes1>\n",
         "x\nquit", "%%BeginFeature: *Notes1 x quit\n%%VYRNote: x quit\n%%EndFeature\n"},
        {"value holding the placeholder", "*Notes1", 0, "(<*Notes1>) VYRnote\n", "<*Notes1>",
         "%%BeginFeature: *Notes1 <*Notes1>\n(<*Notes1>) VYRnote\n%%EndFeature\n"},
        {"code without final line feed", "*Notes1", 0, "(<*Notes1>) VYRnote", "Hi",
         "%%BeginFeature: *Notes1 Hi\n(Hi) VYRnote\n%%EndFeature\n"},
        {"600-byte text", "*Notes2", 0, "", text600.c_str(),
         "%%BeginFeature: *Notes2 " + text600 + "\n%%VYRCustom2: " + text511 + "\n%%EndFeature\n"},
        {"empty notes", "*Notes1", 0, "", "", ""},
        {"no notes", "*Notes1", 0, "", nullptr, ""},
        {"no keyword", nullptr, 0, "", "Hello", ""},
    };
    // With no code, *Notes1, *Notes2 and *Instruc each add their own VYRCustom comment line, and
    // any other keyword adds %%EmptyOption and an empty line. The Resume and Member flags add
    // password lines whatever the keyword. Each carriage return and line feed becomes one space,
    // so "\r\n" turns into two spaces. Empty text, null text or a null keyword produce no output
    // at all.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Inside a PostScript string, parentheses and backslashes get a backslash and a line feed
        // becomes \n. The placeholder matches in any letter case, the inserted value is not
        // searched again, and code without a final line feed gets one.
        auto note = MakeNote(c.keyword, c.code, c.notes, c.flags);
        EXPECT_EQ(PostScriptOf(*note), c.expected);
    }
}

TEST(JobNote, LongUtf8TextIsNotCutInsideACharacter) {
    // 510 ASCII bytes and a two-byte character: the cut at 511 bytes would split it.
    const std::string text = std::string(510, 'n') + "\xC3\xA9";
    // The text is 512 bytes, so the comment line keeps the 510 ASCII bytes and drops the whole
    // two-byte character.
    auto note = MakeNote("*Notes1", "", text.c_str());
    const std::string block = PostScriptOf(*note);
    EXPECT_NE(block.find("%%VYRCustom1: " + std::string(510, 'n') + "\n"), std::string::npos);
}

TEST(JobNote, TwoCallContractAtBufferBoundaries) {
    // Block sizes of 1024 and 1025 check both sides of a 1024-byte length.
    for (const size_t target : {size_t(1024), size_t(1025)}) {
        SCOPED_TRACE(target);
        const std::string head = "%%BeginFeature: *Notes1 Hello\n";
        const std::string tail = "(Hello) VYRnote\n%%EndFeature\n";
        // The 3 covers "% " and the line feed around the pad. For 1024 the head is 30 bytes and
        // the tail 29, so the pad is 1024 - 30 - 29 - 3 = 962 bytes.
        const std::string pad(target - head.size() - tail.size() - 3, 'p');
        const std::string expected = head + "% " + pad + "\n" + tail;
        ASSERT_EQ(expected.size(), target);

        auto note = MakeNote("*Notes1", "% " + pad + "\n(<*Notes1>) VYRnote\n", "Hello");
        // A null buffer of size 0 only asks how many bytes the block needs.
        ASSERT_EQ(note->PostScript(nullptr, 0), SInt32(target));
        std::unique_ptr<unsigned char[]> exact(new unsigned char[target]);
        EXPECT_EQ(note->PostScript(exact.get(), SInt32(target)), SInt32(target));
        EXPECT_EQ(std::string(reinterpret_cast<char*>(exact.get()), target), expected);

        std::vector<unsigned char> shortBuffer(target + 1, 0xA5);
        // One byte short returns kPPDXBufferTooSmall. The 0xA5 fill over all target + 1 bytes
        // shows that nothing was written, not even part of the block.
        EXPECT_EQ(note->PostScript(shortBuffer.data(), SInt32(target - 1)), kPPDXBufferTooSmall);
        for (unsigned char b : shortBuffer)
            ASSERT_EQ(b, 0xA5);
    }
}

TEST(JobNote, TextChangesReachThePostScript) {
    auto note = MakeNote("*Notes1", "(<*Notes1>) VYRnote\n", "first");
    EXPECT_EQ(PostScriptOf(*note),
              "%%BeginFeature: *Notes1 first\n(first) VYRnote\n%%EndFeature\n");
    // SetNotes replaces the text, and the next PostScript uses it.
    note->SetNotes("second");
    EXPECT_EQ(PostScriptOf(*note),
              "%%BeginFeature: *Notes1 second\n(second) VYRnote\n%%EndFeature\n");
    // Setting the value from a CFString changes the notes as well.
    note->SetCurrentControlWithCFString(CFSTR("third"));
    EXPECT_STREQ(note->GetNotes(), "third");
    EXPECT_EQ(PostScriptOf(*note),
              "%%BeginFeature: *Notes1 third\n(third) VYRnote\n%%EndFeature\n");
    // Reset goes back to the text given at construction.
    note->ResetToDefaultValue();
    EXPECT_STREQ(note->GetNotes(), "first");
    EXPECT_STREQ(note->GetDefaultNotes(), "first");
    EXPECT_NE(note->GetNotes(), note->GetDefaultNotes()); // a copy of its own
    EXPECT_EQ(PostScriptOf(*note),
              "%%BeginFeature: *Notes1 first\n(first) VYRnote\n%%EndFeature\n");
    note->SetNotes(nullptr);
    EXPECT_EQ(note->GetNotes(), nullptr);
    // Without notes the block is empty, and PostScript asks for 0 bytes.
    EXPECT_EQ(note->PostScript(nullptr, 0), 0);
    modeltest::CFText value(note->GetCurrentControlValueString());
    // With no notes, the value string reads as empty text.
    EXPECT_EQ(value.Text(), "");
}

TEST(JobNote, DefaultTextFromThePPDIsKeptInUtf8) {
    struct {
        const char* encoding;
        const char* text;
        const char* notes;
        const char* value;
    } cases[] = {
        {"ISOLatin1", "Caf\xE9", "Caf\xC3\xA9", "Caf\xC3\xA9"},
        {"MacStandard", "Caf\x8E", "Caf\xC3\xA9", "Caf\xC3\xA9"},
        {"ISOLatin1", "Caf\xC3\xA9", "Caf\xC3\xA9", "Caf\xC3\xA9"}, // already UTF-8
        // An encoding nobody knows: the bytes stay, and the value string still exists.
        {"NoSuchEncoding", "Caf\xE9", "Caf\xE9", "Caf\xC3\xA9"},
    };
    // Each row gives the encoding named for the text, the raw default text, the notes expected
    // after conversion and the value string expected.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoding);
        auto note = MakeNote("*Notes1", "", c.text, 0, c.encoding);
        EXPECT_STREQ(note->GetNotes(), c.notes);
        EXPECT_STREQ(note->GetDefaultNotes(), c.notes);
        CFStringRef value = note->GetCurrentControlValueString();
        // For the unknown encoding the notes keep the raw bytes, yet the value string equals the
        // one from the first ISOLatin1 row.
        EXPECT_EQ(StringOf(value), c.value);
        // The test owns the returned string and releases it.
        CFRelease(value);
    }
}

TEST(JobNote, FlagWordsAndQueries) {
    // Words of the table, their bits and the extension levels that accept them.
    EXPECT_EQ(PPDXJobNote::FlagWordIndex("Alpha"), 0);
    EXPECT_EQ(PPDXJobNote::FlagWordIndex("OnOfSwitch"), 9);
    EXPECT_EQ(PPDXJobNote::FlagWordIndex("MinLength"), 22);
    // Words are looked up by exact, case-sensitive name; a lower-case spelling or null gives -1.
    EXPECT_EQ(PPDXJobNote::FlagWordIndex("alpha"), -1);
    EXPECT_EQ(PPDXJobNote::FlagWordIndex(nullptr), -1);
    for (size_t i = 0; i < PPDXJobNote::kFlagWordCount; ++i)
        EXPECT_EQ(PPDXJobNote::kFlagWords[i].bit, JobNoteFlag(1) << i);
    struct {
        UInt32 level;
        int lastAccepted;
    } levels[] = {{0, 8}, {1, 11}, {2, 14}, {3, 22}, {0xFFFFFFFF, 22}};
    for (const auto& l : levels)
        for (int i = 0; i < int(PPDXJobNote::kFlagWordCount); ++i)
            EXPECT_EQ(PPDXJobNote::FlagWordAccepted(i, l.level), i <= l.lastAccepted)
                << "level " << l.level << " word " << i;

    auto typed = MakeNote("*Notes1", "", "", kJobNoteAlpha | kJobNoteNumeric | kJobNoteRequired);
    EXPECT_TRUE(typed->IsAlpha());
    EXPECT_TRUE(typed->IsNumeric());
    EXPECT_TRUE(typed->IsRequired());
    EXPECT_FALSE(typed->IsPassword());
    // With Alpha and Numeric set the note is not any-text, but Required alone leaves it any-text.
    EXPECT_FALSE(typed->IsAnyText());
    auto required = MakeNote("*Notes1", "", "", kJobNoteRequired);
    EXPECT_TRUE(required->IsAnyText());
}

TEST(JobNote, ShownByVisibilityNeverHiddenAsOrphan) {
    PointerList flags;
    const bool hidden = false;
    // A hidden note with no code and no encoding.
    PPDXJobNote invisible("*Notes1", CFSTR("Notes"), flags, nullptr, 0, "x", nullptr, hidden, 8, 0,
                          0);
    auto visible = MakeNote("*Notes1", "", "x"); // an orphan: it has no parent
    ASSERT_TRUE(visible->IsOrphan());
    // Orphan state plays no part for a note. The visible orphan is shown under every option, while
    // the hidden note is shown only where bit 2 is set, in options 2, 3 and 7.
    const _DISPLAY_OPTIONS_ options[] = {0, 1, 2, 3, 7};
    const bool invisibleShown[] = {false, false, true, true, true};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_TRUE(visible->OkayToDisplay(options[i])) << options[i];
        EXPECT_EQ(invisible.OkayToDisplay(options[i]), invisibleShown[i]) << options[i];
    }
}

TEST(JobNote, SaveAndRestoreRoundTrip) {
    PointerList flags;
    // A Spooler entry in the flag list makes the note report IsSpooler, and restore keeps it.
    flags.PushBack(new CString("Spooler"));
    const std::string code = "(<*Notes2>) VYRnote\n";
    const bool visible = true;
    PPDXJobNote original("*Notes2", CFSTR("Instructions"), flags, Block(code), SInt32(code.size()),
                         "default text", "ISOLatin1", visible, 40,
                         kJobNoteAlpha | kJobNoteMinLength, 3);
    original.SetNotes("typed (by user)");
    original.SetNotesOnValue(true);
    Settings settings;
    ASSERT_EQ(original.Save(settings, 5002), noErr);

    // The restored note gets back its keyword, its flag list, both texts, both length limits, its
    // flags and NotesOnValue from slot 5002.
    PPDXJobNote restored(settings, 5002, "ISOLatin1");
    EXPECT_EQ(restored.Type(), kPPDXJobNote);
    EXPECT_STREQ(restored.Keyword(), "*Notes2");
    EXPECT_TRUE(restored.IsSpooler());
    EXPECT_STREQ(restored.GetNotes(), "typed (by user)");
    EXPECT_STREQ(restored.GetDefaultNotes(), "default text");
    EXPECT_EQ(restored.MaxLength(), 40);
    EXPECT_EQ(restored.MinLength(), 3);
    EXPECT_EQ(restored.Flags(), kJobNoteAlpha | kJobNoteMinLength);
    EXPECT_TRUE(restored.GetNotesOnValue());
    // Restored and original emit the same block, with the typed text's parentheses escaped in the
    // PostScript string.
    EXPECT_EQ(PostScriptOf(restored), PostScriptOf(original));
    EXPECT_EQ(PostScriptOf(restored),
              "%%BeginFeature: *Notes2 typed (by user)\n(typed \\(by user\\)) VYRnote\n"
              "%%EndFeature\n");

    // Restore reapplies only the notes; without saved notes the note has none.
    auto existing = MakeNote("*Notes2", code, "other");
    EXPECT_EQ(existing->Restore(settings, 5002), noErr);
    EXPECT_STREQ(existing->GetNotes(), "typed (by user)");
    Settings empty;
    EXPECT_EQ(existing->Restore(empty, 5002), noErr);
    EXPECT_EQ(existing->GetNotes(), nullptr);
    // With its notes cleared by the empty store, the note needs 0 bytes of PostScript.
    EXPECT_EQ(existing->PostScript(nullptr, 0), 0);
}

} // namespace
