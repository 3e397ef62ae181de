/*
 * Keeps a popup's choices as a list of owned _PopupItem records (keyword, local name, PostScript
 * code, selected flag), with mCurrent pointing at one selected item and mItemCursor serving
 * FirstItem/NextItem. Items arrive from a parsed list (whose pointers the control takes over) or
 * from a settings store, and every addition goes through AppendPopupItem. Every selection change
 * ends in SettleCurrent, so mCurrent is either a selected item or null, and PostScript writes only
 * that item's code. Save writes the first hundred items under their own ids and packs any others
 * into one block, and both the store constructor and Restore read that same layout back.
 */
#include "ppd/PPDXPopupControl.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "ppd/CString.h"
#include "ppd/Settings.h"
#include "ppd/TextConverter.h"

namespace {

// Control-level tags, stored under the control's own id; the item tags below are stored under each
// item's id from ItemId.
constexpr UInt32 kMarkerTag = PPDXTag("PopC");
constexpr UInt32 kPickManyTag = PPDXTag("PCMS");
constexpr UInt32 kDefaultTag = PPDXTag("PCDK");
constexpr UInt32 kItemCountTag = PPDXTag("PCIC");
constexpr UInt32 kItemKeywordTag = PPDXTag("PCIK");
constexpr UInt32 kItemNameTag = PPDXTag("PCFN");
// Only ever read, as a fallback when no external-form name is stored for an item: a C string taken
// in the system encoding. Save never writes it.
constexpr UInt32 kItemNameTextTag = PPDXTag("PCIN");
constexpr UInt32 kItemPostScriptTag = PPDXTag("PCIP");
constexpr UInt32 kItemSelectedTag = PPDXTag("PCIS");
// Items beyond the first hundred, packed into one item under the control's own id, so that
// their ids cannot run into those of the next control's items.
constexpr UInt32 kPackedItemsTag = PPDXTag("PCXI");

// Items under id × 100 + index, as stores have always held them.
constexpr UInt32 kItemsPerId = 100;

// How many items may be stored under their own ids for a control saved under `id`; the rest are
// packed. An id whose item ids would not fit in 32 bits packs all of them.
UInt32 SeparateItemLimit(SInt32 id) {
    // (INT32_MAX - 99) / 100 is 21474835, and id 21474835 gives item ids up to 2147483599, which
    // still fit. Id 21474836 would need 2147483699, so it packs every item, as does any negative
    // id.
    if (id < 0 || id > (INT32_MAX - SInt32(kItemsPerId - 1)) / SInt32(kItemsPerId))
        return 0;
    return kItemsPerId;
}

SInt32 ItemId(SInt32 id, UInt32 index) {
    // Only called with index below SeparateItemLimit(id), which keeps the result in range; for
    // example, id 7 and index 3 give 703.
    return id * SInt32(kItemsPerId) + SInt32(index);
}

bool KeywordIs(const _PopupItem* item, const char* keyword) {
    // A null item, a null keyword object or a keyword object with null text never matches.
    return item != nullptr && item->keyword != nullptr &&
           static_cast<const char*>(*item->keyword) != nullptr && *item->keyword == keyword;
}

// ---- packed items: per item, big-endian 32-bit lengths and values ----
//   keyword length, keyword bytes, local-name length, local name (external form),
//   PostScript length, PostScript bytes, selected flag.

void PutU32(std::vector<unsigned char>& out, UInt32 value) {
    // Most significant byte first: 0x01020304 becomes 01 02 03 04.
    out.push_back(UInt8(value >> 24));
    out.push_back(UInt8(value >> 16));
    out.push_back(UInt8(value >> 8));
    out.push_back(UInt8(value));
}

void PutBytes(std::vector<unsigned char>& out, const void* bytes, UInt32 length) {
    // The length prefix is written even for zero, so a missing field still takes four bytes and
    // the reader stays aligned; bytes may be null only when length is 0.
    PutU32(out, length);
    const auto* p = static_cast<const unsigned char*>(bytes);
    if (length > 0)
        out.insert(out.end(), p, p + length);
}

class PackedReader {
public:
    // Null data or a non-positive length leaves mLength at 0, so every read fails at once.
    PackedReader(const unsigned char* data, SInt32 length)
        : mData(data), mLength(data != nullptr && length > 0 ? size_t(length) : 0) {}

    bool U32(UInt32& value) {
        // mPos never passes mLength, so this subtraction cannot wrap, unlike mPos + 4.
        if (mLength - mPos < 4)
            return false;
        value = (UInt32(mData[mPos]) << 24) | (UInt32(mData[mPos + 1]) << 16) |
                (UInt32(mData[mPos + 2]) << 8) | UInt32(mData[mPos + 3]);
        mPos += 4;
        return true;
    }
    // A length-prefixed run: points into the data; false when it runs past the end.
    bool Bytes(const unsigned char*& bytes, UInt32& length) {
        // Comparing against the remaining bytes keeps a huge stored length from wrapping the
        // position.
        if (!U32(length) || length > mLength - mPos)
            return false;
        bytes = mData + mPos;
        mPos += length;
        return true;
    }

private:
    const unsigned char* mData;
    size_t mLength;
    size_t mPos = 0;
};

// One packed item; false when the data ends early (the item is then not made).
bool ReadPackedItem(PackedReader& reader, _PopupItem*& made, UInt32& selected) {
    // All four fields are read before anything is allocated, so a truncated item allocates
    // nothing.
    const unsigned char* keyword = nullptr;
    const unsigned char* name = nullptr;
    const unsigned char* code = nullptr;
    UInt32 keywordLength = 0, nameLength = 0, codeLength = 0;
    if (!reader.Bytes(keyword, keywordLength) || !reader.Bytes(name, nameLength) ||
        !reader.Bytes(code, codeLength) || !reader.U32(selected))
        return false;
    // When allocation fails the reader has still moved past the item: the call answers true with
    // made null, so the caller skips this item but can go on to the next.
    made = nullptr;
    auto* item = new (std::nothrow) _PopupItem;
    if (item == nullptr)
        return true;
    if (keywordLength > 0)
        item->keyword = new (std::nothrow)
            CString(std::string(reinterpret_cast<const char*>(keyword), keywordLength).c_str());
    // Lengths above INT32_MAX cannot be passed as SInt32, so such a name is skipped.
    if (nameLength > 0 && nameLength <= UInt32(INT32_MAX))
        item->localName = ExtenalToCFString(name, SInt32(nameLength));
    if (codeLength > 0 && codeLength <= UInt32(INT32_MAX)) {
        item->postScript = new (std::nothrow) unsigned char[codeLength];
        if (item->postScript != nullptr) {
            std::memcpy(item->postScript, code, codeLength);
            item->psLength = SInt32(codeLength);
        }
    }
    item->selected = selected != 0 ? 1 : 0;
    made = item;
    return true;
}

// The per-item reads of a restore, each done with one look into the store: a popup of n items
// makes some 4n of them.

// A 32-bit number; the results of PPDXElement::GetInt32Item.
OSErr ReadInt32(Settings& settings, UInt32 tag, SInt32 id, SInt32& value) {
    // The value changes only on noErr with exactly four bytes. A missing item returns its error
    // untouched, and a size mismatch gives paramErr even when the read itself succeeded.
    SInt32 read = 0;
    SInt32 size = sizeof read;
    const OSErr result = settings.Get(tag, id, &read, size, true);
    if (result == collectionItemNotFoundErr)
        return result;
    if (size != SInt32(sizeof read))
        return paramErr;
    if (result == noErr)
        value = read;
    return result;
}

// The bytes as a new block (the caller's), as PPDXElement::GetBlockItem gives them.
unsigned char* ReadBlock(Settings& settings, UInt32 tag, SInt32 id, SInt32& length) {
    // Tries a 512-byte local buffer first. When the store answers paramErr with a larger size, it
    // allocates exactly that size and reads again, and that second read must return the same size.
    // An error or an empty item gives null and length 0.
    length = 0;
    unsigned char local[512];
    SInt32 size = sizeof local;
    OSErr result = settings.Get(tag, id, local, size, false);
    if (result == paramErr && size > SInt32(sizeof local)) {
        auto* block = new (std::nothrow) unsigned char[size_t(size)];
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
    if (result != noErr || size <= 0)
        return nullptr;
    auto* block = new (std::nothrow) unsigned char[size_t(size)];
    if (block == nullptr)
        return nullptr;
    std::memcpy(block, local, size_t(size));
    length = size;
    return block;
}

} // namespace

// ---- _PopupItem ----

_PopupItem::~_PopupItem() {
    // The item owns every member: the keyword CString, one reference to the CFString, the code and
    // the cached display text.
    delete keyword;
    if (localName != nullptr)
        CFRelease(localName);
    delete[] postScript;
    delete[] display;
}

const char* _PopupItem::displayName() {
    // Converts the local name lazily and caches it in display; the extra byte is for the
    // terminator. The result stays owned by the item. If the allocation fails, the next call tries
    // again.
    if (display == nullptr && localName != nullptr) {
        const CFStringEncoding encoding = CFStringGetSystemEncoding();
        const CFIndex size =
            CFStringGetMaximumSizeForEncoding(CFStringGetLength(localName), encoding) + 1;
        if (size <= 0)
            return nullptr;
        display = new (std::nothrow) char[size_t(size)];
        if (display != nullptr)
            TextConverter::CFStringToCstring(localName, display, SInt32(size));
    }
    return display;
}

// ---- PPDXPopupControl ----

PPDXPopupControl::PPDXPopupControl() : mItemCursor(mItems.End()) {
    // Starting the cursor at End makes NextItem answer null before FirstItem has been called.
    mType = kPPDXPopup;
}

PPDXPopupControl::PPDXPopupControl(const char* keyword, CFStringRef localName, PointerList& flags,
                                   const bool& visible, const bool& pickMany, PointerList& items,
                                   CString* defaultKeyword)
    : PPDXControl(keyword, localName, flags, nullptr, 0, visible), mPickMany(pickMany ? 1 : 0),
      mDefaultKeyword(defaultKeyword), mItemCursor(mItems.End()) {
    // The control takes over every item pointer and empties the caller's list, so the caller must
    // not delete the items. It also takes over defaultKeyword, which the destructor deletes. The
    // default keyword, when present, becomes the initial selection.
    mType = kPPDXPopup;
    for (PointerListItr it = items.Begin(); it != items.End(); ++it)
        AppendPopupItem(static_cast<_PopupItem*>(*it));
    items.MakeEmpty();
    if (GetDefaultKeyword() != nullptr)
        SetKeywordSelect(GetDefaultKeyword(), true);
}

PPDXPopupControl::PPDXPopupControl(Settings& settings, const SInt32& id)
    : PPDXControl(settings, id), mItemCursor(mItems.End()) {
    mType = kPPDXPopup;
    SInt32 value = 0;
    // Pick-many is overwritten only when the read succeeds.
    if (GetInt32Item(settings, kPickManyTag, id, value) == noErr)
        mPickMany = value != 0 ? 1 : 0;
    mDefaultKeyword = GetSettingsString(settings, kDefaultTag, id);

    SInt32 count = 0;
    // A missing or non-positive count leaves the popup with no items.
    if (GetInt32Item(settings, kItemCountTag, id, count) != noErr || count <= 0)
        return;
    // Every stored item takes at least one store item (or packed bytes, below): a larger count
    // is not what the store holds.
    const UInt32 separate =
        std::min({UInt32(count), SeparateItemLimit(id), StoreItemCount(settings)});
    // Points into the keyword of an item that mItems owns, so it stays valid through the
    // constructor. Each later selected item replaces it, so the last selected item in the store
    // wins.
    const char* lastSelected = nullptr;
    for (UInt32 index = 0; index < separate; ++index) {
        const SInt32 itemId = ItemId(id, index);
        auto* item = new (std::nothrow) _PopupItem;
        // A failed allocation drops only that item; later items keep reading their own ids because
        // index still advances.
        if (item == nullptr)
            continue;
        item->keyword = GetSettingsString(settings, kItemKeywordTag, itemId);
        item->localName = GetSettingsCFString(settings, kItemNameTag, itemId);
        if (item->localName == nullptr) {
            CString* text = GetSettingsString(settings, kItemNameTextTag, itemId);
            if (text != nullptr && static_cast<const char*>(*text) != nullptr)
                item->localName = CFStringCreateWithCString(kCFAllocatorDefault, *text,
                                                            CFStringGetSystemEncoding());
            delete text;
        }
        // With no stored code, postScript is null and psLength is 0.
        item->postScript = ReadBlock(settings, kItemPostScriptTag, itemId, item->psLength);
        SInt32 selected = 0;
        if (ReadInt32(settings, kItemSelectedTag, itemId, selected) == noErr)
            item->selected = selected != 0 ? 1 : 0;
        AppendPopupItem(item);
        if (item->selected != 0 && item->keyword != nullptr)
            lastSelected = *item->keyword;
    }
    // Example: a count of 150 under id 5 gives 100 separate items (ids 500 to 599) and 50 packed
    // ones.
    if (UInt32(count) > separate) {
        SInt32 length = 0;
        unsigned char* packed = GetBlockItem(settings, kPackedItemsTag, id, length);
        PackedReader reader(packed, length);
        for (UInt32 index = separate; index < UInt32(count); ++index) {
            _PopupItem* item = nullptr;
            UInt32 selected = 0;
            // Truncated data ends the loop, so the popup can hold fewer items than count.
            if (!ReadPackedItem(reader, item, selected))
                break;
            if (item == nullptr)
                continue;
            AppendPopupItem(item);
            if (item->selected != 0 && item->keyword != nullptr)
                lastSelected = *item->keyword;
        }
        delete[] packed;
    }
    // In a single-pick popup this clears every other selection, leaving only the last stored
    // choice.
    if (lastSelected != nullptr)
        SetKeywordSelect(lastSelected, true);
    // Makes mCurrent a selected item, or null, even when nothing was reselected.
    SettleCurrent();
}

PPDXPopupControl::~PPDXPopupControl() {
    DeleteItems();
    delete mDefaultKeyword;
}

void DeletePopupItems(PointerList& items) {
    // Empties the list as well, so the same pointers are never deleted twice.
    for (PointerListItr it = items.Begin(); it != items.End(); ++it)
        delete static_cast<_PopupItem*>(*it);
    items.MakeEmpty();
}

void PPDXPopupControl::DeleteItems() {
    DeletePopupItems(mItems);
    // The cursor and mCurrent would otherwise point at freed items.
    mItemCursor = mItems.End();
    mCurrent = nullptr;
}

UInt32 PPDXPopupControl::ItemCount() const {
    return mItems.Size();
}

_PopupItem* PPDXPopupControl::FirstItem() {
    mItemCursor = mItems.Begin();
    // FirstItem and NextItem share mItemCursor, so two walks over the items cannot interleave.
    return mItemCursor != mItems.End() ? static_cast<_PopupItem*>(*mItemCursor) : nullptr;
}

_PopupItem* PPDXPopupControl::NextItem() {
    if (mItemCursor == mItems.End())
        return nullptr;
    ++mItemCursor;
    return mItemCursor != mItems.End() ? static_cast<_PopupItem*>(*mItemCursor) : nullptr;
}

void PPDXPopupControl::AppendPopupItem(_PopupItem* item) {
    // Null items are dropped here; SettleCurrent, GetValue and SetValue dereference items without
    // a null check and rely on this.
    if (item != nullptr)
        mItems.PushBack(item);
}

_PopupItem* PPDXPopupControl::ItemWithKeyword(const char* keyword) const {
    // When several items share a keyword, the first one in list order is returned.
    if (keyword == nullptr)
        return nullptr;
    for (ConstPointerListItr it = mItems.Begin(); it != mItems.End(); ++it) {
        auto* item = static_cast<_PopupItem*>(const_cast<void*>(*it));
        if (KeywordIs(item, keyword))
            return item;
    }
    return nullptr;
}

void PPDXPopupControl::SettleCurrent() {
    // Keeps mCurrent while it is still selected; otherwise takes the first selected item in list
    // order, or null when none is selected.
    if (mCurrent != nullptr && mCurrent->selected != 0)
        return;
    mCurrent = nullptr;
    for (PointerListItr it = mItems.Begin(); it != mItems.End(); ++it) {
        auto* item = static_cast<_PopupItem*>(*it);
        if (item->selected != 0) {
            mCurrent = item;
            return;
        }
    }
}

SInt32 PPDXPopupControl::GetValue() const {
    // Positions are 1-based and the first selected item counts. With items A, B and C and only B
    // selected, the result is 2; with nothing selected it is 0.
    SInt32 number = 1;
    for (ConstPointerListItr it = mItems.Begin(); it != mItems.End(); ++it, ++number) {
        if (static_cast<const _PopupItem*>(*it)->selected != 0)
            return number;
    }
    return 0;
}

void PPDXPopupControl::SetValue(SInt32 n) {
    SInt32 number = 1;
    // Leaves at most one item selected, even in a pick-many popup. An n of 0, a negative n or an n
    // beyond the count clears every selection and leaves mCurrent null.
    mCurrent = nullptr;
    for (PointerListItr it = mItems.Begin(); it != mItems.End(); ++it, ++number) {
        auto* item = static_cast<_PopupItem*>(*it);
        item->selected = number == n ? 1 : 0;
        if (number == n)
            mCurrent = item;
    }
}

SInt32 PPDXPopupControl::DefaultValue() const {
    // Gives 0 when there is no default or its keyword is not among the items, so
    // ResetToDefaultValue then clears every selection.
    const char* keyword = GetDefaultKeyword();
    if (keyword == nullptr)
        return 0;
    SInt32 number = 1;
    for (ConstPointerListItr it = mItems.Begin(); it != mItems.End(); ++it, ++number) {
        if (KeywordIs(static_cast<const _PopupItem*>(*it), keyword))
            return number;
    }
    return 0;
}

void PPDXPopupControl::ResetToDefaultValue() {
    SetValue(DefaultValue());
}

const char* PPDXPopupControl::GetDefaultKeyword() const {
    return mDefaultKeyword != nullptr ? static_cast<const char*>(*mDefaultKeyword) : nullptr;
}

bool PPDXPopupControl::SetKeywordSelect(const char* keyword, const bool& on) {
    if (keyword == nullptr)
        return false;
    // Single-pick: every item with the keyword gets the new state, every other item is cleared,
    // and mCurrent ends at the last match. Pick-many: only the first match changes and the others
    // stay as they are. With on false the matched item is deselected, and SettleCurrent then moves
    // mCurrent to the first selected item, or null. The result says whether any item matched.
    bool found = false;
    for (PointerListItr it = mItems.Begin(); it != mItems.End(); ++it) {
        auto* item = static_cast<_PopupItem*>(*it);
        if (KeywordIs(item, keyword)) {
            item->selected = on ? 1 : 0;
            mCurrent = item;
            found = true;
            if (mPickMany != 0)
                break;
        } else if (mPickMany == 0) {
            item->selected = 0;
        }
    }
    SettleCurrent();
    return found;
}

bool PPDXPopupControl::IsKeywordSelected(const char* keyword) const {
    if (keyword == nullptr)
        return false;
    for (ConstPointerListItr it = mItems.Begin(); it != mItems.End(); ++it) {
        auto* item = static_cast<const _PopupItem*>(*it);
        // True when any item with the keyword is selected, not only the first one.
        if (KeywordIs(item, keyword) && item->selected != 0)
            return true;
    }
    return false;
}

SInt32 PPDXPopupControl::GetKeywordPSData(const char* keyword, unsigned char* buffer,
                                          SInt32 capacity) {
    // Works for any item, whether or not it is selected; a negative psLength is passed on as 0.
    _PopupItem* item = ItemWithKeyword(keyword);
    if (item == nullptr)
        return 0;
    const SInt32 length = item->psLength > 0 ? item->psLength : 0;
    return GeneratePSOutputData(buffer, capacity, item->postScript, length, keyword, true);
}

const char* PPDXPopupControl::GetKeywordLocalName(const char* keyword) {
    _PopupItem* item = ItemWithKeyword(keyword);
    // The text is owned by the item and cached there.
    return item != nullptr ? item->displayName() : nullptr;
}

CFStringRef PPDXPopupControl::GetKeywordCFLocalName(const char* keyword) const {
    // Returned without a retain; the reference stays owned by the item.
    _PopupItem* item = ItemWithKeyword(keyword);
    return item != nullptr ? item->localName : nullptr;
}

CFStringRef PPDXPopupControl::GetCurrentControlValueString() {
    // With no current item the answer is an empty string; either way the caller releases the new
    // string.
    const char* keyword = "";
    if (mCurrent != nullptr && mCurrent->keyword != nullptr &&
        static_cast<const char*>(*mCurrent->keyword) != nullptr)
        keyword = *mCurrent->keyword;
    CFStringRef value =
        CFStringCreateWithCString(kCFAllocatorDefault, keyword, kCFStringEncodingASCII);
    // Latin-1 maps every byte value, so keywords with bytes above 127 still produce a string.
    if (value == nullptr) // not ASCII: keep every byte rather than answer nothing
        value = CFStringCreateWithCString(kCFAllocatorDefault, keyword, kCFStringEncodingISOLatin1);
    return value;
}

void PPDXPopupControl::SetCurrentControlWithCFString(CFStringRef value) {
    if (value == nullptr)
        return;
    const CString text(value);
    if (static_cast<const char*>(text) == nullptr)
        return;
    SInt32 number = 1;
    // The first matching item is chosen through SetValue, which clears every other selection even
    // in a pick-many popup; a value that matches no item leaves the selection unchanged.
    for (PointerListItr it = mItems.Begin(); it != mItems.End(); ++it, ++number) {
        if (KeywordIs(static_cast<_PopupItem*>(*it), text)) {
            SetValue(number);
            return;
        }
    }
}

SInt32 PPDXPopupControl::PostScript(unsigned char* buffer, SInt32 capacity) {
    // Only the current item is written; a popup with no current item or no current keyword writes
    // nothing and returns 0.
    if (mCurrent == nullptr || mCurrent->keyword == nullptr ||
        static_cast<const char*>(*mCurrent->keyword) == nullptr)
        return 0;
    const SInt32 length = mCurrent->psLength > 0 ? mCurrent->psLength : 0;
    return GeneratePSOutputData(buffer, capacity, mCurrent->postScript, length, *mCurrent->keyword,
                                true);
}

OSErr PPDXPopupControl::Save(Settings& settings, const SInt32& id) {
    // Writes in a fixed order and returns at the first error, leaving what was already written in
    // the store.
    OSErr result = PPDXControl::Save(settings, id);
    if (result != noErr)
        return result;
    const UInt8 present = 1;
    if ((result = AddItem(settings, kMarkerTag, id, &present, 1)) != noErr)
        return result;
    if ((result = AddInt32Item(settings, kPickManyTag, id, SInt32(mPickMany))) != noErr)
        return result;
    if (mDefaultKeyword != nullptr && static_cast<const char*>(*mDefaultKeyword) != nullptr) {
        result = AddItem(settings, kDefaultTag, id, static_cast<const char*>(*mDefaultKeyword),
                         SInt32(mDefaultKeyword->Size()));
        if (result != noErr)
            return result;
    }
    // With no items no count is written, and the store constructor then makes no items.
    if (mItems.Empty())
        return noErr;
    if ((result = AddInt32Item(settings, kItemCountTag, id, SInt32(mItems.Size()))) != noErr)
        return result;

    // Can be 0 for negative or very large ids, in which case every item goes into the packed
    // block.
    const UInt32 separate = SeparateItemLimit(id);
    std::vector<unsigned char> packed;
    UInt32 index = 0;
    for (PointerListItr it = mItems.Begin(); it != mItems.End(); ++it, ++index) {
        auto* item = static_cast<_PopupItem*>(*it);
        const char* keyword =
            item->keyword != nullptr ? static_cast<const char*>(*item->keyword) : nullptr;
        SInt32 nameLength = 0;
        // CFStringToExternal returns a new block, which both branches delete.
        unsigned char* name =
            item->localName != nullptr ? CFStringToExternal(item->localName, &nameLength) : nullptr;
        const bool hasCode = item->postScript != nullptr && item->psLength > 0;
        if (index >= separate) {
            // The field order here must match ReadPackedItem: keyword, name, code, selected flag.
            PutBytes(packed, keyword, keyword != nullptr ? UInt32(std::strlen(keyword)) : 0);
            PutBytes(packed, name, name != nullptr ? UInt32(nameLength) : 0);
            PutBytes(packed, item->postScript, hasCode ? UInt32(item->psLength) : 0);
            PutU32(packed, item->selected != 0 ? 1 : 0);
            delete[] name;
            continue;
        }
        const SInt32 itemId = ItemId(id, index);
        // result is always noErr on entry to each pass, since any error returns. An item without a
        // keyword writes no keyword item, and the store constructor then gives it a null keyword.
        if (keyword != nullptr)
            result =
                AddItem(settings, kItemKeywordTag, itemId, keyword, SInt32(std::strlen(keyword)));
        if (result == noErr && name != nullptr)
            result = AddItem(settings, kItemNameTag, itemId, name, nameLength);
        delete[] name;
        if (result == noErr && hasCode)
            result =
                AddItem(settings, kItemPostScriptTag, itemId, item->postScript, item->psLength);
        if (result == noErr)
            result = AddInt32Item(settings, kItemSelectedTag, itemId, item->selected != 0 ? 1 : 0);
        if (result != noErr)
            return result;
    }
    if (!packed.empty()) {
        // AddItem takes an SInt32 length, so a larger block cannot be stored.
        if (packed.size() > size_t(INT32_MAX))
            return paramErr;
        result = AddItem(settings, kPackedItemsTag, id, packed.data(), SInt32(packed.size()));
    }
    return result;
}

OSErr PPDXPopupControl::Restore(Settings& settings, const SInt32& id) {
    // Restores only the selected flags, matching stored entries to the present items by position.
    // Packed items are fully decoded to keep the reader in step, and then thrown away. The first
    // error stops the loop, and the items already visited keep their new flags.
    const UInt32 separate = SeparateItemLimit(id);
    SInt32 length = 0;
    unsigned char* packed = nullptr;
    PackedReader reader(nullptr, 0);
    OSErr result = noErr;
    const char* lastSelected = nullptr;
    UInt32 index = 0;
    for (PointerListItr it = mItems.Begin(); it != mItems.End(); ++it, ++index) {
        auto* item = static_cast<_PopupItem*>(*it);
        UInt32 selected = 0;
        if (index < separate) {
            SInt32 value = 0;
            result = ReadInt32(settings, kItemSelectedTag, ItemId(id, index), value);
            if (result != noErr)
                break;
            selected = value != 0 ? 1 : 0;
        } else {
            if (index == separate) {
                // The packed block is fetched once, when the first item beyond the separate limit
                // is reached.
                packed = GetBlockItem(settings, kPackedItemsTag, id, length);
                if (packed == nullptr) {
                    SInt32 size = 0;
                    // Asking again with no buffer tells a missing block, whose error is returned,
                    // from one that is present but empty.
                    result = OSErr(settings.Get(kPackedItemsTag, id, nullptr, size, false));
                    if (result == noErr)
                        result = paramErr; // present but empty
                    break;
                }
                reader = PackedReader(packed, length);
            }
            _PopupItem* stored = nullptr;
            if (!ReadPackedItem(reader, stored, selected)) {
                result = paramErr;
                break;
            }
            delete stored;
        }
        item->selected = selected;
        if (selected != 0 && item->keyword != nullptr)
            lastSelected = *item->keyword;
    }
    delete[] packed;
    // The last selected choice is reapplied only after a full restore, but mCurrent is settled in
    // every case.
    if (result == noErr && lastSelected != nullptr)
        SetKeywordSelect(lastSelected, true);
    SettleCurrent();
    return result;
}

bool PPDXPopupControl::Rebuild(const char* displayName, PointerList& items,
                               CString* defaultKeyword) {
    // The choice to keep, copied before the items go; none when nothing is chosen.
    const std::string chosen = mCurrent != nullptr && mCurrent->keyword != nullptr &&
                                       static_cast<const char*>(*mCurrent->keyword) != nullptr
                                   ? std::string(static_cast<const char*>(*mCurrent->keyword))
                                   : std::string();

    // The local name is replaced only when the new display name differs from the current user name
    // or there is none; the reference made here is released after SetLocalName.
    if (displayName != nullptr &&
        (CFStringUserName() == nullptr || std::strcmp(UserName(), displayName) != 0)) {
        CFStringRef name = CFStringCreateWithCString(kCFAllocatorDefault, displayName,
                                                     CFStringGetSystemEncoding());
        if (name != nullptr) {
            SetLocalName(name);
            CFRelease(name);
        }
    }

    // The old items and the old default keyword are freed, and the new ones are taken over; the
    // caller's list is emptied.
    DeleteItems();
    for (PointerListItr it = items.Begin(); it != items.End(); ++it)
        AppendPopupItem(static_cast<_PopupItem*>(*it));
    items.MakeEmpty();
    delete mDefaultKeyword;
    mDefaultKeyword = defaultKeyword;

    // Example: the earlier choice is A4 and the new items are Letter and A4, with Letter the
    // default. Single-pick ends with only A4 selected. Pick-many ends with both selected and A4 as
    // current.
    if (GetDefaultKeyword() != nullptr)
        SetKeywordSelect(GetDefaultKeyword(), true);
    // The earlier choice wins when it is still offered; otherwise the default holds.
    if (!chosen.empty() && ItemWithKeyword(chosen.c_str()) != nullptr)
        SetKeywordSelect(chosen.c_str(), true);
    // Always true.
    return true;
}
