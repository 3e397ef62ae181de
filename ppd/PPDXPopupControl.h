// A PPD option with a list of choices: pick-one (one choice at a time) or pick-many. The value is
// a 1-based item number; 0 means no item. The current item is the one last chosen that is still
// selected; a popup with no selection has no current item and produces no PostScript.
#pragma once

#include "ppd/PPDXControl.h"

class CString;

// One choice of a popup. A plain record: whoever fills it hands it to a popup (or to Rebuild),
// which owns it from then on and deletes its fields.
struct _PopupItem {
    _PopupItem() = default;
    ~_PopupItem();
    _PopupItem(const _PopupItem&) = delete;
    _PopupItem& operator=(const _PopupItem&) = delete;

    // The local name as system-encoding text, made on first request and kept; null without one.
    const char* displayName();

    CString* keyword = nullptr;          // the option keyword, owned
    CFStringRef localName = nullptr;     // the option's translation, owned (one reference)
    unsigned char* postScript = nullptr; // owned, new[], not terminated
    SInt32 psLength = 0;                 // bytes of postScript
    UInt32 selected = 0;                 // non-zero when selected
    char* display = nullptr;             // cached text of localName, owned (new[])
};

// Deletes the _PopupItem records of a list and empties it.
void DeletePopupItems(PointerList& items);

class PPDXPopupControl : public PPDXControl {
public:
    PPDXPopupControl();
    // `items` holds _PopupItem*: they are taken over in order (the caller empties its list
    // without deleting them). `defaultKeyword` is taken over and, when given, selected.
    PPDXPopupControl(const char* keyword, CFStringRef localName, PointerList& flags,
                     const bool& visible, const bool& pickMany, PointerList& items,
                     CString* defaultKeyword);
    // The control items, then 'PCMS', 'PCDK', 'PCIC' and each item's 'PCIK', 'PCFN' (or 'PCIN'),
    // 'PCIP', 'PCIS' under id × 100 + index; items from the 101st on come from the packed item
    // 'PCXI'. The item count is capped by what the store holds.
    PPDXPopupControl(Settings& settings, const SInt32& id);
    ~PPDXPopupControl() override;

    UInt32 ItemCount() const;
    _PopupItem* FirstItem();                // resets the cursor; null when there are none
    _PopupItem* NextItem();                 // null after the last
    void AppendPopupItem(_PopupItem* item); // takes ownership; null is ignored
    _PopupItem* CurrentItem() const { return mCurrent; }

    // The number of the first selected item; 0 when none.
    SInt32 GetValue() const;
    // Item n becomes selected and current, every other item is deselected. A number outside
    // 1..ItemCount() deselects every item and leaves no current item.
    void SetValue(SInt32 n);
    SInt32 DefaultValue() const; // number of the default item, 0 when none
    void ResetToDefaultValue() override;
    const char* GetDefaultKeyword() const; // null when none

    // Pick-one: the (last) item with `keyword` gets `on` and every other item is deselected.
    // Pick-many: the first item with `keyword` gets `on`. True when an item has the keyword.
    bool SetKeywordSelect(const char* keyword, const bool& on);
    bool IsKeywordSelected(const char* keyword) const;
    bool CanSelectMultipleItems() const { return mPickMany != 0; }

    // The wrapped feature block of the first item with `keyword` (option text: the keyword).
    // 0 for a null keyword or no such item. Same contract as PostScript.
    SInt32 GetKeywordPSData(const char* keyword, unsigned char* buffer, SInt32 capacity);
    // The item's local name as system-encoding text (valid while the control exists); null
    // when there is no such item or it has no local name.
    const char* GetKeywordLocalName(const char* keyword);
    CFStringRef GetKeywordCFLocalName(const char* keyword) const; // owned by the item

    // A new string with the current item's keyword; "" without a current item.
    CFStringRef GetCurrentControlValueString() override;
    // Chooses the item whose keyword equals the text; no such item changes nothing.
    void SetCurrentControlWithCFString(CFStringRef value) override;

    // The current item's feature block; 0 without a current item.
    SInt32 PostScript(unsigned char* buffer, SInt32 capacity) override;

    OSErr Save(Settings& settings, const SInt32& id) override;
    // Reapplies every item's selected flag; the last selected item becomes current.
    OSErr Restore(Settings& settings, const SInt32& id) override;

    // Replaces display name, items and default at run time (server-defined choices). The new
    // default is selected; the item chosen before stays chosen when the new items still hold
    // its keyword. Takes over `items` and `defaultKeyword`; always true.
    bool Rebuild(const char* displayName, PointerList& items, CString* defaultKeyword);

private:
    _PopupItem* ItemWithKeyword(const char* keyword) const;
    void DeleteItems();
    void SettleCurrent(); // current item := itself when still selected, else first selected

    UInt32 mPickMany = 0;
    CString* mDefaultKeyword = nullptr;
    PointerList mItems; // _PopupItem*, owned
    PointerListItr mItemCursor;
    _PopupItem* mCurrent = nullptr;
};
