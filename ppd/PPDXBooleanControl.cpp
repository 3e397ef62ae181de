/*
 * Keeps a two-state PPD option: the current and default states as 0 or 1, plus a display text and
 * a PostScript block for each state, all owned by the object and freed in the destructor. It is
 * built either from parsed values or from a settings store keyed by the control id. Save writes
 * the base control items first and then this class's items under the tags below, and Restore later
 * reapplies only the current state. PostScript output goes through the base class's feature
 * wrapper, with the option name of the current state.
 */
#include "ppd/PPDXBooleanControl.h"

#include "ppd/CString.h"
#include "ppd/Settings.h"

namespace {
// Settings tags of the boolean items, each stored under the control's id. The marker item holds a
// single byte of value 1.
constexpr UInt32 kMarkerTag = PPDXTag("BlnC");
constexpr UInt32 kValueTag = PPDXTag("BCcV");
constexpr UInt32 kDefaultTag = PPDXTag("BCdV");
constexpr UInt32 kTrueTextTag = PPDXTag("BCtT");
constexpr UInt32 kFalseTextTag = PPDXTag("BCfT");
constexpr UInt32 kTruePSTag = PPDXTag("BtPT");
constexpr UInt32 kFalsePSTag = PPDXTag("BfPT");

// Null-tolerant view of an optional text, so the display-text accessors return null when no text
// was given.
const char* TextOf(const CString* text) {
    return text != nullptr ? static_cast<const char*>(*text) : nullptr;
}

// Writes a text item only when there is text. An absent text, or one whose character pointer is
// null, counts as success, so Save goes on with the next item.
OSErr AddText(Settings& settings, UInt32 tag, SInt32 id, const CString* text) {
    if (text == nullptr || static_cast<const char*>(*text) == nullptr)
        return noErr;
    return PPDXElement::AddItem(settings, tag, id, static_cast<const char*>(*text),
                                SInt32(text->Size()));
}
} // namespace

PPDXBooleanControl::PPDXBooleanControl() {
    mType = kPPDXBoolean;
}

// A PostScript block that is null or has a non-positive length is recorded with length 0, so Save
// and PostScript treat it as absent. The pointer is still kept and released by the destructor. The
// base control gets no PostScript of its own.
PPDXBooleanControl::PPDXBooleanControl(const char* keyword, CFStringRef localName,
                                       PointerList& flags, const bool& visible, CString* trueText,
                                       unsigned char* truePS, const SInt32& truePSLength,
                                       CString* falseText, unsigned char* falsePS,
                                       const SInt32& falsePSLength, const bool& defaultValue)
    : PPDXControl(keyword, localName, flags, nullptr, 0, visible), mValue(defaultValue ? 1 : 0),
      mDefault(defaultValue ? 1 : 0), mTrueText(trueText), mFalseText(falseText), mTruePS(truePS),
      mTruePSLength(truePS != nullptr && truePSLength > 0 ? truePSLength : 0), mFalsePS(falsePS),
      mFalsePSLength(falsePS != nullptr && falsePSLength > 0 ? falsePSLength : 0) {
    mType = kPPDXBoolean;
}

// Items missing from the store leave the member defaults: value and default stay 0. Any nonzero
// stored number counts as true, so a stored 5 becomes 1.
PPDXBooleanControl::PPDXBooleanControl(Settings& settings, const SInt32& id)
    : PPDXControl(settings, id) {
    mType = kPPDXBoolean;
    mTrueText = GetSettingsString(settings, kTrueTextTag, id);
    mFalseText = GetSettingsString(settings, kFalseTextTag, id);
    SInt32 value = 0;
    if (GetInt32Item(settings, kValueTag, id, value) == noErr)
        mValue = value != 0 ? 1 : 0;
    if (GetInt32Item(settings, kDefaultTag, id, value) == noErr)
        mDefault = value != 0 ? 1 : 0;
    mTruePS = GetBlockItem(settings, kTruePSTag, id, mTruePSLength);
    mFalsePS = GetBlockItem(settings, kFalsePSTag, id, mFalsePSLength);
}

PPDXBooleanControl::~PPDXBooleanControl() {
    delete mTrueText;
    delete mFalseText;
    delete[] mTruePS;
    delete[] mFalsePS;
}

const char* PPDXBooleanControl::TrueDisplayText() const {
    return TextOf(mTrueText);
}

const char* PPDXBooleanControl::FalseDisplayText() const {
    return TextOf(mFalseText);
}

// The string is created here, so the caller owns it. ASCII covers both fixed words.
CFStringRef PPDXBooleanControl::GetCurrentControlValueString() {
    return CFStringCreateWithCString(kCFAllocatorDefault, IsTrue() ? "True" : "False",
                                     kCFStringEncodingASCII);
}

// Compares only the first four UTF-16 units and lowercases ASCII capitals. "TRUE", "True" and
// "trueish" switch the control on. "yes", "1", null and anything shorter than four characters
// switch it off. Every mismatching unit clears on, so one differing unit is enough.
void PPDXBooleanControl::SetCurrentControlWithCFString(CFStringRef value) {
    bool on = false;
    if (value != nullptr && CFStringGetLength(value) >= 4) {
        UniChar first[4] = {};
        CFStringGetCharacters(value, CFRangeMake(0, 4), first);
        static const char kTrue[] = "true";
        on = true;
        for (int i = 0; i < 4; ++i) {
            UniChar c = first[i];
            if (c >= 'A' && c <= 'Z')
                c = UniChar(c - 'A' + 'a');
            if (c != UniChar(kTrue[i]))
                on = false;
        }
    }
    mValue = on ? 1 : 0;
}

// Passes the stored block of the current state, its option name and wrap set to true. When the
// block is absent, GeneratePSOutputData still emits the wrapper around a single line feed.
SInt32 PPDXBooleanControl::PostScript(unsigned char* buffer, SInt32 capacity) {
    if (IsTrue())
        return GeneratePSOutputData(buffer, capacity, mTruePS, mTruePSLength, "True", true);
    return GeneratePSOutputData(buffer, capacity, mFalsePS, mFalsePSLength, "False", true);
}

// The order defines the store layout: base items, then the marker byte, the two states, the texts
// and the blocks. The first failure is returned and later items are not written. Absent texts and
// empty blocks are skipped, so the settings constructor finds them missing.
OSErr PPDXBooleanControl::Save(Settings& settings, const SInt32& id) {
    OSErr result = PPDXControl::Save(settings, id);
    if (result != noErr)
        return result;
    const UInt8 present = 1;
    if ((result = AddItem(settings, kMarkerTag, id, &present, 1)) != noErr)
        return result;
    if ((result = AddInt32Item(settings, kValueTag, id, mValue)) != noErr)
        return result;
    if ((result = AddInt32Item(settings, kDefaultTag, id, mDefault)) != noErr)
        return result;
    if ((result = AddText(settings, kTrueTextTag, id, mTrueText)) != noErr)
        return result;
    if ((result = AddText(settings, kFalseTextTag, id, mFalseText)) != noErr)
        return result;
    if (mTruePS != nullptr && mTruePSLength > 0 &&
        (result = AddItem(settings, kTruePSTag, id, mTruePS, mTruePSLength)) != noErr)
        return result;
    if (mFalsePS != nullptr && mFalsePSLength > 0)
        result = AddItem(settings, kFalsePSTag, id, mFalsePS, mFalsePSLength);
    return result;
}

// Only the current state is reread. A missing item returns its error and leaves mValue unchanged,
// while the default, texts and blocks keep what the object already holds.
OSErr PPDXBooleanControl::Restore(Settings& settings, const SInt32& id) {
    SInt32 value = 0;
    const OSErr result = GetInt32Item(settings, kValueTag, id, value);
    if (result == noErr)
        mValue = value != 0 ? 1 : 0;
    return result;
}
