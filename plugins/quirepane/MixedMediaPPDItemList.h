// The All Pages items: the first "*KWMediaType", "*InputSlot" and "*PageSize" controls of the
// PPD's "VKPaperSource" roll-down, listed in the order met. The list is valid when the roll-down
// holds only popup and boolean controls, at least one, and all three were found.
#pragma once

#include "pdeutils/PtrLinkList.h"
#include "plugins/quirepane/MixedMediaItem.h"

#include <memory>
#include <string>

class VYRPPD;

// The items are held in a linked list that is replaced as a whole when the list is emptied.
class MixedMediaItemList {
public:
    MixedMediaItemList();
    virtual ~MixedMediaItemList();
    MixedMediaItemList(const MixedMediaItemList&) = delete;
    MixedMediaItemList& operator=(const MixedMediaItemList&) = delete;
    virtual MixedMediaItem* findByItemName(const std::string& displayName) const;
    virtual MixedMediaItem* findByKeyword(const std::string& keyword) const;
    virtual bool featureIsAvailable(const std::string& keyword) const;
    virtual bool isValid() const { return mValid; }
    virtual OSStatus saveSettings() { return noErr; }
    virtual OSStatus restoreSettings() { return noErr; }

    // Walks the items; the list keeps the current one.
    MixedMediaItem* getFirstFeature();
    MixedMediaItem* getNextFeature();
    // The item whose pane popup is `popup`; null for none.
    MixedMediaItem* findByPopup(ControlRef popup) const;
    UInt32 count() const { return mItems->count(); }

protected:
    // Appends the item (taken over).
    void append(MixedMediaItem* item);
    // Deletes every item.
    void clear();
    bool mValid = false;

private:
    template <typename Match> MixedMediaItem* find(Match match) const;

    std::unique_ptr<PtrLinkList> mItems;
    LinkElement_Dual* mCurrent = nullptr;
};

class MixedMediaPPDItemList : public MixedMediaItemList {
public:
    // With a PPD and `initialise`, runs initialize.
    MixedMediaPPDItemList(VYRPPD* ppd, bool initialise);

    virtual void setToDefaults();
    // Scans the roll-down afresh; the list's validity.
    virtual bool initialize();
    // Stores the PPD and empties the list.
    virtual void setPPD(VYRPPD* ppd);
    virtual bool rebuildFeatureList() { return initialize(); }
    virtual void resetFeatureList();

    MixedMediaItem* mediaTypeItem() const { return mMediaType; }
    MixedMediaItem* pageSizeItem() const { return mPageSize; }
    MixedMediaItem* inputSlotItem() const { return mInputSlot; }
    // True when the list holds all three items.
    bool hasAllItems() const;

    static bool isKWMediaType(const char* keyword);
    static bool isPaperSource(const char* keyword);
    static bool isPageSize(const char* keyword);

private:
    // Adds the control as an item when it is the first of one of the three kinds; false for a
    // control that is neither popup nor boolean.
    bool consider(PPDXControl* control);

    VYRPPD* mPPD;
    MixedMediaItem* mMediaType = nullptr;
    MixedMediaItem* mPageSize = nullptr;
    MixedMediaItem* mInputSlot = nullptr;
};
