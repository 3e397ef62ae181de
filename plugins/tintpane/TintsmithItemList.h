// A linked list of colour feature items, owning them.
#pragma once

#include "pdeutils/PtrLinkList.h"

#include <string>
#include <utility>
#include <vector>

class TintsmithItem;

class TintsmithItemList : public PtrLinkList {
public:
    TintsmithItemList() = default;
    ~TintsmithItemList() override = default;

    TintsmithItem* first() const;
    static TintsmithItem* next(const TintsmithItem* item);

    // The item whose feature display name, or feature keyword, equals the text; null when none.
    virtual TintsmithItem* findByItemName(const char* name) const;
    virtual TintsmithItem* findByKeyword(const char* keyword) const;
    virtual bool featureIsAvailable(const char* keyword) const;
    // The first item of the expert index; null when none.
    TintsmithItem* findByIndex(SInt32 index) const;
    virtual UInt32 getTintsmithErr() const { return mError; }
    // Every item to its default option.
    virtual void setToDefaults();
    virtual bool isValid() const { return mValid; }
    // The feature keyword of the item at `position` (from 0); null past the end.
    virtual const char* Keyword(UInt32 position) const;

    // Keeps every item's current option keyword and enabled flag; restoreSettings puts both
    // back.
    void saveSettings();
    void restoreSettings();

protected:
    bool mValid = false;
    UInt32 mError = 0;

private:
    struct Saved {
        TintsmithItem* item;
        std::string keyword;
        bool enabled;
    };
    std::vector<Saved> mSaved;
};
