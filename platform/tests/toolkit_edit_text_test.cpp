// Edit texts beyond typing: password fields (their password data apart from the bullets they
// show), pastes, and the validation procedure that runs after a paste.
#include "ToolkitTestSupport.h"

#include <cstdio>
#include <string>
#include <unistd.h>

using namespace toolkit_test;

namespace {

// Reads the password as a CFString through the password CFString tag. On a field that has no
// password data the call fails and the marker string is returned instead, which is what an
// ordinary field gives (see the end of the password test).
std::string passwordText(ControlRef c) {
    CFStringRef s = nullptr;
    if (GetControlData(c, kControlEntireControl, kControlEditTextPasswordCFStringTag, sizeof s, &s,
                       nullptr) != noErr) {
        return "(no password)";
    }
    // The returned string is wrapped in a CFRef before its text is taken.
    CFRef<CFStringRef> held(s);
    return text(s);
}

// Copies the raw bytes of a tag into a 64-byte buffer. The result's length is the size
// GetControlData reports, so no terminator is relied on. On error it returns "(none)".
std::string bytesOf(ControlRef c, ControlDataTag tag) {
    char buf[64] = {};
    Size size = 0;
    if (GetControlData(c, kControlEntireControl, tag, sizeof buf, buf, &size) != noErr) {
        return "(none)";
    }
    return std::string(buf, static_cast<size_t>(size));
}

// Counts calls of noDigits. The paste test resets it just before pasting, so it then counts only
// validations caused from that point.
int gValidations = 0;

// Takes digits out, as a field that wants no digits would.
void noDigits(ControlRef c) {
    // Rewrites the whole text with every '0' to '9' byte removed. For example, "hA1\tBo" becomes
    // "hA\tBo" and the tab stays.
    ++gValidations;
    std::string t = controlText(c), kept;
    for (char ch : t) {
        if (ch < '0' || ch > '9') {
            kept += ch;
        }
    }
    SetControlData(c, kControlEntireControl, kControlEditTextTextTag,
                   static_cast<Size>(kept.size()), kept.data());
}

// Refuses every key. The paste test installs it to show that pasted text still arrives.
ControlKeyFilterResult blockAll(ControlRef, SInt16*, SInt16*, UInt16*) {
    return kControlKeyFilterBlockKey;
}

class EditTextTest : public ToolkitTest {
protected:
    // Creates a Unicode edit field in w_ and gives it keyboard focus, so _TypeText and _PasteText
    // reach this field. A later call moves the focus to the newer field.
    ControlRef field(bool password) {
        Rect r{10, 10, 30, 200};
        ControlRef c = nullptr;
        EXPECT_EQ(CreateEditUnicodeTextControl(w_, &r, nullptr, password, nullptr, &c), noErr);
        SetKeyboardFocus(w_, c, kControlFocusNextPart);
        return c;
    }
    TestWindow w_;
};

} // namespace

// Keys of two, three and four bytes go into the text at the insertion point; a backspace takes
// a whole surrogate pair. A text someone holds keeps what it was when it was handed out.
TEST_F(EditTextTest, TypingMultiByteTextEditsAtTheInsertionPoint) {
    // The typed bytes hold, in order, one-, two-, three- and four-byte characters and then a 'b',
    // so each width is inserted in turn.
    ControlRef c = field(false);
    ASSERT_EQ(_TypeText(w_, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"
                            "b"),
              noErr);
    EXPECT_EQ(controlText(c), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"
                              "b");
    CFStringRef held = nullptr;
    ASSERT_EQ(GetControlData(c, kControlEntireControl, kControlEditTextCFStringTag, sizeof held,
                             &held, nullptr),
              noErr);
    CFRef<CFStringRef> keep(held);
    // The two backspaces remove the 'b' and then the whole four-byte character. The two \x1c bytes
    // move the insertion point back past two characters, so the new two-byte character lands right
    // after the 'a'.
    ASSERT_EQ(_TypeText(w_, "\b\b\x1c\x1c\xC3\x9F"), noErr);
    EXPECT_EQ(controlText(c), "a\xC3\x9F\xC3\xA9\xE2\x82\xAC");
    // The string fetched before the edits still reads as it did then, so the control replaced its
    // text rather than changing the handed-out string.
    EXPECT_EQ(text(held), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"
                          "b");
    ControlEditTextSelectionRec sel{};
    GetControlData(c, kControlEntireControl, kControlEditTextSelectionTag, sizeof sel, &sel,
                   nullptr);
    // The insertion point counts characters, not bytes: it sits after the 'a' and the newly
    // inserted character.
    EXPECT_EQ(sel.selStart, 2);
    EXPECT_EQ(sel.selEnd, 2);
}

TEST_F(EditTextTest, PasswordFieldShowsBulletsAndKeepsThePassword) {
    ControlRef c = field(true);
    // The backspace removes the '1', so the stored password is "ab2". The field shows one bullet
    // per character.
    ASSERT_EQ(_TypeText(w_, "ab1\b2"), noErr);
    EXPECT_EQ(passwordText(c), "ab2");
    EXPECT_EQ(bytesOf(c, kControlEditTextPasswordTag), "ab2");
    // The shown text is three bullets of three bytes each, both through controlText and through
    // the raw text tag.
    EXPECT_EQ(controlText(c), "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2");
    EXPECT_EQ(bytesOf(c, kControlEditTextTextTag), "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2");

    const char bytes[] = "secret";
    // Six bytes, the length of "secret" without its terminator.
    ASSERT_EQ(SetControlData(c, kControlEntireControl, kControlEditTextPasswordTag, 6, bytes),
              noErr);
    EXPECT_EQ(passwordText(c), "secret");
    CFRef<CFStringRef> pin = cf("1234");
    CFStringRef pinText = pin.get();
    ASSERT_EQ(SetControlData(c, kControlEntireControl, kControlEditTextPasswordCFStringTag,
                             sizeof pinText, &pinText),
              noErr);
    // A password set as a CFString reads back through the byte tag as well. The shown text becomes
    // one three-byte bullet per character, which is 12 bytes for "1234".
    EXPECT_EQ(bytesOf(c, kControlEditTextPasswordTag), "1234");
    EXPECT_EQ(controlText(c).size(), 4u * 3u);

    // An ordinary field has no password data; its text is what it shows.
    ControlRef plain = field(false);
    // field(false) moved the focus, so these keys go to the plain field and not the password
    // field.
    _TypeText(w_, "ab");
    EXPECT_EQ(passwordText(plain), "(no password)");
    EXPECT_EQ(bytesOf(plain, kControlEditTextPasswordTag), "(none)");
    EXPECT_EQ(controlText(plain), "ab");
}

TEST_F(EditTextTest, PasteReplacesTheSelectionAndRunsTheValidation) {
    ControlRef c = field(false);
    // The filter blocks every key, yet the paste below still lands, because a paste is not typed.
    ControlKeyFilterUPP filter = blockAll; // a paste is not typed: no key filter sees it
    ControlEditTextValidationUPP validation = noDigits;
    ASSERT_EQ(SetControlData(c, kControlEntireControl, kControlEditTextKeyFilterTag, sizeof filter,
                             &filter),
              noErr);
    ASSERT_EQ(SetControlData(c, kControlEntireControl, kControlEditTextValidationProcTag,
                             sizeof validation, &validation),
              noErr);
    CFRef<CFStringRef> start = cf("hello");
    CFStringRef startText = start.get();
    SetControlData(c, kControlEntireControl, kControlEditTextCFStringTag, sizeof startText,
                   &startText);
    // The selection covers "ell" in "hello". Pasting "A1\tB" over it gives "hA1\tBo", and the
    // validation then removes the '1'.
    ControlEditTextSelectionRec sel{1, 4};
    SetControlData(c, kControlEntireControl, kControlEditTextSelectionTag, sizeof sel, &sel);
    gValidations = 0;
    ASSERT_EQ(_PasteText(w_, "A1\tB"), noErr);
    // One paste runs the validation exactly once.
    EXPECT_EQ(gValidations, 1);
    EXPECT_EQ(controlText(c), "hA\tBo");
    ASSERT_EQ(_TypeText(w_, "x"), noErr); // typing does not run it
    EXPECT_EQ(gValidations, 1);

    // The installed procedure can be read back through the same tag.
    ControlEditTextValidationUPP installed = nullptr;
    GetControlData(c, kControlEntireControl, kControlEditTextValidationProcTag, sizeof installed,
                   &installed, nullptr);
    EXPECT_EQ(installed, validation);

    // A lone 0xFF byte is not valid UTF-8, so the paste is refused with paramErr.
    const char notUTF8[] = "\xFF";
    EXPECT_EQ(_PasteText(w_, notUTF8), paramErr);
    ClearKeyboardFocus(w_);
    // With no field focused there is nowhere to paste.
    EXPECT_EQ(_PasteText(w_, "x"), errCouldntSetFocus);
}

TEST_F(EditTextTest, WindowDescriptionsMarkPasswordFields) {
    struct Case {
        const char* name;
        const char* kind;
        OSStatus expected;
    };
    // The same window description, including its Password key, is written once with an edit-text
    // kind and once with a static-text kind. Only the edit-text version loads.
    const Case cases[] = {{"edit text", "eutx", noErr},
                          {"static text", "stxt", kIBCarbonRuntimeObjectNotOfRequestedType}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // mkstemp replaces the XXXXXX with a unique suffix and opens the file.
        char path[] = "/tmp/password-nib-XXXXXX";
        int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        std::string plist =
            std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                        "<key>Windows</key><dict><key>W</key><dict><key>Bounds</key><array>"
                        "<integer>0</integer><integer>0</integer><integer>100</integer>"
                        "<integer>100</integer></array><key>Controls</key><array><dict>"
                        "<key>Kind</key><string>") +
            c.kind +
            "</string><key>Bounds</key><array><integer>0</integer><integer>0</integer>"
            "<integer>20</integer><integer>90</integer></array><key>Signature</key>"
            "<string>test</string><key>ID</key><integer>1</integer><key>Password</key><true/>"
            "</dict></array></dict></dict></dict></plist>";
        ASSERT_EQ(write(fd, plist.data(), plist.size()), static_cast<ssize_t>(plist.size()));
        close(fd);
        IBNibRef nib = nullptr;
        EXPECT_EQ(_CreateNibReferenceWithURL(fileURL(path).get(), &nib), c.expected);
        // The file is removed whether or not loading succeeded, since the nib has already read it
        // or failed.
        unlink(path);
        // The static-text case fails to load and leaves nib null, so it stops here.
        if (nib == nullptr) {
            continue;
        }
        WindowRef w = nullptr;
        ASSERT_EQ(CreateWindowFromNib(nib, cf("W").get(), &w), noErr);
        DisposeNibReference(nib);
        ControlRef f = controlByID(w, fourCC("test"), 1);
        CFRef<CFStringRef> pin = cf("42");
        CFStringRef pinText = pin.get();
        // On a field described as a password field, setting the ordinary CFString text stores the
        // password, which passwordText then reads back.
        SetControlData(f, kControlEntireControl, kControlEditTextCFStringTag, sizeof pinText,
                       &pinText);
        EXPECT_EQ(passwordText(f), "42");
        DisposeWindow(w);
    }
}
