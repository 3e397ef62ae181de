// Every named thing of the parsed PPD model: property pages, groups and controls. An element
// carries its PPD keyword, its translated display name, a visible flag and its parent, and decides
// whether it is shown under the display options.
#pragma once

#include "platform/cf/CoreFoundation.h"

class CString;
class Settings;

// Which elements container walks visit: bit 0 includes orphans, bit 1 includes hidden elements.
typedef UInt32 _DISPLAY_OPTIONS_;
enum : _DISPLAY_OPTIONS_ {
    kDisplayVisibleOnly = 0x0,
    kDisplayIncludeOrphans = 0x1,
    kDisplayIncludeHidden = 0x2,
    kDisplayAll = 0x3,
};

// A four-character settings tag ('KyWd') as the 32-bit number the store is keyed by.
constexpr UInt32 PPDXTag(const char (&code)[5]) {
    return (UInt32(UInt8(code[0])) << 24) | (UInt32(UInt8(code[1])) << 16) |
           (UInt32(UInt8(code[2])) << 8) | UInt32(UInt8(code[3]));
}

class PPDXElement {
public:
    PPDXElement();
    // An empty or null keyword leaves the element without keyword. The display name is retained;
    // a null one is tolerated (the element then has no display name and UserName() is "").
    PPDXElement(const char* keyword, CFStringRef localName, const bool& visible);
    // Restores keyword ('KyWd'), display name ('LcCF'), visible flag ('isVs', when 4 bytes) and
    // the parent's keyword ('PrNm'), which is kept apart until the model resolves the hierarchy.
    PPDXElement(Settings& settings, const SInt32& id);
    virtual ~PPDXElement() = 0;

    PPDXElement(const PPDXElement&) = delete;
    PPDXElement& operator=(const PPDXElement&) = delete;

    const char* Keyword() const;          // null when there is none
    CFStringRef CFStringUserName() const; // owned by the element; may be null
    const char* UserName() const;         // system-encoding text, converted once and cached

    bool IsVisible() const { return mVisible != 0; }
    bool IsOrphan() const { return mParent == nullptr; }
    PPDXElement* GetParent() const { return mParent; }
    void SetParent(PPDXElement* parent) { mParent = parent; }

    bool operator==(const PPDXElement& other) const; // both keywords exist and are equal
    bool operator==(const char* keyword) const;      // keyword exists, text non-null, equal

    // Options 0: visible and not an orphan; 1: visible; 2: not an orphan; other values: true.
    virtual bool OkayToDisplay(const _DISPLAY_OPTIONS_& options) const;
    // Writes 'KyWd', 'LcNm', 'LcCF', 'isVs' and 'PrNm' under `id`; stops at the first failing
    // item and returns its result (0 on success).
    virtual OSErr Save(Settings& settings, const SInt32& id);

    // After a restore: the keyword of the parent this element had when it was saved, until the
    // model has resolved (or given up on) the hierarchy. Null otherwise.
    const char* RestoredParentKeyword() const;
    void ForgetRestoredParentKeyword();

    // Settings helpers shared by the model classes and their containers.
    // Adds an item; returns the store's result.
    static OSErr AddItem(Settings& settings, UInt32 tag, SInt32 id, const void* data, SInt32 size);
    static OSErr AddInt32Item(Settings& settings, UInt32 tag, SInt32 id, SInt32 value);
    // Reads a number whose stored item is exactly 4 (2) bytes, byte-order corrected; returns 0
    // and sets `value`, or a non-zero result and leaves `value` alone.
    static OSErr GetInt32Item(Settings& settings, UInt32 tag, SInt32 id, SInt32& value);
    static OSErr GetInt16Item(Settings& settings, UInt32 tag, SInt32 id, SInt16& value);
    // True when the item exists.
    static bool HasItem(Settings& settings, UInt32 tag, SInt32 id);
    // A new block (new[]) with the item's bytes and its length; null and 0 when missing or empty.
    static unsigned char* GetBlockItem(Settings& settings, UInt32 tag, SInt32 id, SInt32& length);
    // How many items the store holds: the most elements a count read from it can stand for.
    static UInt32 StoreItemCount(Settings& settings);

protected:
    // Replaces the display name (retained) and drops the cached text.
    void SetLocalName(CFStringRef localName);

private:
    CString* mKeyword = nullptr;
    mutable CString* mUserName = nullptr; // cached display text
    CFStringRef mLocalName = nullptr;
    UInt32 mVisible = 0;
    PPDXElement* mParent = nullptr;
    CString* mParentKeyword = nullptr; // only between a restore and the hierarchy's resolution
};
