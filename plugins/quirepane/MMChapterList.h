// MMChapterList: the chapter starts as a list of page numbers, split from the text at ",".
// The panel never creates one; it keeps no PPD controls and leaves Duplicate to a subclass.
#pragma once

#include "plugins/quirepane/MMDataModel.h"

class MMChapterList : public MMDataModel {
public:
    explicit MMChapterList(MMMainEntryController& controller, VYRPPD* ppd = nullptr);
    ~MMChapterList() override;

    // Keeps the text (retained) and splits it; a null text is ignored.
    void SetStartPageString(CFStringRef text);
    CFStringRef GetStartPageString() const { return mStartPages.get(); }
    // The number of parts; 0 without text.
    int32_t NumChapters() const { return int32_t(mParts.size()); }
    // The leading number of part i; -2 when there is no part i or its number is 0.
    int32_t GetChapterStart(int32_t i) const;

private:
    CFRef<CFStringRef> mStartPages;
    std::vector<std::string> mParts;
};
