/*
 * Gives each PPD element a keyword, a localized name, a visibility flag and a parent keyword. It
 * reads these from the settings store, writes them back, and decides which elements each display
 * option shows. The store helpers check an item's size before reading it, so a missing or wrongly
 * sized item fails and leaves the caller's value unchanged. The element owns its keyword, its
 * parent-keyword string and its cached user-name string, and holds one retain on its localized
 * name.
 */
#include "ppd/PPDXElement.h"

#include <cstring>
#include <new>

#include "ppd/CString.h"
#include "ppd/Settings.h"
#include "ppd/TextConverter.h"

namespace {

// Items are keyed by these tags together with the element's id. Save writes all five; the settings
// constructor reads back the keyword, the 'LcCF' name, visibility and the parent.
constexpr UInt32 kKeywordTag = PPDXTag("KyWd");
constexpr UInt32 kLocalNameTextTag = PPDXTag("LcNm");
constexpr UInt32 kLocalNameTag = PPDXTag("LcCF");
constexpr UInt32 kVisibleTag = PPDXTag("isVs");
constexpr UInt32 kParentTag = PPDXTag("PrNm");

// A keyword is kept only when it has text.
CString* NewKeyword(const char* keyword) {
    // An empty keyword is stored as null, so Keyword() returns null and keyword equality fails
    // rather than matching another empty keyword.
    if (keyword == nullptr || keyword[0] == '\0')
        return nullptr;
    return new (std::nothrow) CString(keyword);
}

} // namespace

PPDXElement::PPDXElement() = default;

PPDXElement::PPDXElement(const char* keyword, CFStringRef localName, const bool& visible)
    : mKeyword(NewKeyword(keyword)), mVisible(visible ? 1 : 0) {
    // The caller keeps its own reference. The element takes one retain, which the destructor or
    // SetLocalName releases.
    if (localName != nullptr)
        mLocalName = static_cast<CFStringRef>(CFRetain(localName));
}

PPDXElement::PPDXElement(Settings& settings, const SInt32& id) {
    mKeyword = GetSettingsString(settings, kKeywordTag, id);
    // An empty stored keyword is dropped, the same rule NewKeyword applies, so both constructors
    // agree.
    if (mKeyword != nullptr && mKeyword->Empty()) {
        delete mKeyword;
        mKeyword = nullptr;
    }
    mLocalName = GetSettingsCFString(settings, kLocalNameTag, id);
    // Kept until the element is placed under a parent; meanwhile Save writes it back.
    mParentKeyword = GetSettingsString(settings, kParentTag, id);
    SInt32 visible = 0;
    // Visibility changes only when a 4-byte item is present; otherwise it keeps its initial value.
    // Any non-zero stored value counts as visible.
    if (GetInt32Item(settings, kVisibleTag, id, visible) == noErr)
        mVisible = visible != 0 ? 1 : 0;
}

PPDXElement::~PPDXElement() {
    delete mKeyword;
    delete mUserName;
    delete mParentKeyword;
    if (mLocalName != nullptr)
        CFRelease(mLocalName);
}

const char* PPDXElement::Keyword() const {
    return mKeyword != nullptr ? static_cast<const char*>(*mKeyword) : nullptr;
}

CFStringRef PPDXElement::CFStringUserName() const {
    return mLocalName;
}

const char* PPDXElement::UserName() const {
    // The localized name is converted once and cached. The pointer returned stays valid until
    // SetLocalName or the destructor deletes the cache. With no name, or on a failed allocation,
    // "" is returned and nothing is cached, so a later call tries again.
    if (mUserName == nullptr) {
        if (mLocalName == nullptr)
            return "";
        // Four bytes per character hold any character in the system encoding.
        const CFIndex size = CFStringGetLength(mLocalName) * 4 + 1;
        // Example: a 5-character name gets a 21-byte buffer, 20 bytes for the characters and one
        // for the terminator.
        char* text = new (std::nothrow) char[size_t(size)];
        if (text == nullptr)
            return "";
        TextConverter::CFStringToCstring(mLocalName, text, size);
        mUserName = new (std::nothrow) CString(text);
        delete[] text;
        if (mUserName == nullptr)
            return "";
    }
    const char* text = *mUserName;
    return text != nullptr ? text : "";
}

void PPDXElement::SetLocalName(CFStringRef localName) {
    // Retaining before releasing means that passing the current name again does not free it in
    // between. The cached user name is dropped so the next UserName converts the new name.
    if (localName != nullptr)
        CFRetain(localName);
    if (mLocalName != nullptr)
        CFRelease(mLocalName);
    mLocalName = localName;
    delete mUserName;
    mUserName = nullptr;
}

bool PPDXElement::operator==(const PPDXElement& other) const {
    // Two elements without keywords are never equal.
    return mKeyword != nullptr && other.mKeyword != nullptr && *mKeyword == *other.mKeyword;
}

bool PPDXElement::operator==(const char* keyword) const {
    return mKeyword != nullptr && keyword != nullptr && *mKeyword == keyword;
}

bool PPDXElement::OkayToDisplay(const _DISPLAY_OPTIONS_& options) const {
    switch (options) {
    case kDisplayVisibleOnly:
        return IsVisible() && !IsOrphan();
    case kDisplayIncludeOrphans:
        return IsVisible();
    case kDisplayIncludeHidden:
        return !IsOrphan();
    default:
        return true;
    }
}

// Items are written in a fixed order, and the first failure returns at once. The name is written
// twice: as converted text under 'LcNm' and in external form under 'LcCF'. A failed external
// conversion skips 'LcCF' without an error.
OSErr PPDXElement::Save(Settings& settings, const SInt32& id) {
    OSErr result = noErr;
    if (mKeyword != nullptr) {
        result = AddItem(settings, kKeywordTag, id, static_cast<const char*>(*mKeyword),
                         SInt32(mKeyword->Size()));
        if (result != noErr)
            return result;
    }
    if (mLocalName != nullptr) {
        const char* text = UserName();
        result = AddItem(settings, kLocalNameTextTag, id, text, SInt32(std::strlen(text)));
        if (result != noErr)
            return result;
        SInt32 length = 0;
        unsigned char* external = CFStringToExternal(mLocalName, &length);
        if (external != nullptr) {
            result = AddItem(settings, kLocalNameTag, id, external, length);
            delete[] external;
            if (result != noErr)
                return result;
        }
    }
    result = AddInt32Item(settings, kVisibleTag, id, SInt32(mVisible));
    if (result != noErr)
        return result;
    // The parent's keyword; an element restored but not yet placed keeps the one it was saved
    // with, so saving it again loses nothing.
    const char* parent = mParent != nullptr ? mParent->Keyword() : RestoredParentKeyword();
    // A missing or empty parent writes no item, so the result is that of the visibility item.
    if (parent != nullptr && parent[0] != '\0')
        result = AddItem(settings, kParentTag, id, parent, SInt32(std::strlen(parent)));
    return result;
}

const char* PPDXElement::RestoredParentKeyword() const {
    return mParentKeyword != nullptr ? static_cast<const char*>(*mParentKeyword) : nullptr;
}

void PPDXElement::ForgetRestoredParentKeyword() {
    delete mParentKeyword;
    mParentKeyword = nullptr;
}

OSErr PPDXElement::AddItem(Settings& settings, UInt32 tag, SInt32 id, const void* data,
                           SInt32 size) {
    return settings.Add(tag, id, data, size);
}

OSErr PPDXElement::AddInt32Item(Settings& settings, UInt32 tag, SInt32 id, SInt32 value) {
    return AddItem(settings, tag, id, &value, SInt32(sizeof value));
}

// Any size other than 4 gives paramErr. `value` is written only after a successful read, so
// callers can preset a default.
OSErr PPDXElement::GetInt32Item(Settings& settings, UInt32 tag, SInt32 id, SInt32& value) {
    SInt32 size = 0;
    OSErr result = OSErr(settings.Get(tag, id, nullptr, size, false));
    if (result != noErr)
        return result;
    if (size != SInt32(sizeof(SInt32)))
        return paramErr;
    SInt32 read = 0;
    result = OSErr(settings.Get(tag, id, &read, size, true));
    if (result == noErr)
        value = read;
    return result;
}

OSErr PPDXElement::GetInt16Item(Settings& settings, UInt32 tag, SInt32 id, SInt16& value) {
    SInt32 size = 0;
    OSErr result = OSErr(settings.Get(tag, id, nullptr, size, false));
    if (result != noErr)
        return result;
    if (size != SInt32(sizeof(SInt16)))
        return paramErr;
    SInt16 read = 0;
    result = OSErr(settings.Get(tag, id, &read, size, true));
    if (result == noErr)
        value = read;
    return result;
}

bool PPDXElement::HasItem(Settings& settings, UInt32 tag, SInt32 id) {
    SInt32 size = 0;
    // Only the size probe is made; the item's content is not read.
    return settings.Get(tag, id, nullptr, size, false) == noErr;
}

// The block is new[] and the caller releases it with delete[]. A missing, empty, unallocatable or
// short-read item gives null with length 0.
unsigned char* PPDXElement::GetBlockItem(Settings& settings, UInt32 tag, SInt32 id,
                                         SInt32& length) {
    length = 0;
    SInt32 size = 0;
    if (settings.Get(tag, id, nullptr, size, false) != noErr || size <= 0)
        return nullptr;
    unsigned char* block = new (std::nothrow) unsigned char[size_t(size)];
    if (block == nullptr)
        return nullptr;
    SInt32 got = size;
    if (settings.Get(tag, id, block, got, false) != noErr || got != size) {
        delete[] block;
        return nullptr;
    }
    length = size;
    return block;
}

UInt32 PPDXElement::StoreItemCount(Settings& settings) {
    return UInt32(settings.Count());
}
