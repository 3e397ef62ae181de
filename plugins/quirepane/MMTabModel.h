// MMTabModel: a tab sheet inserted at a page, with its text and font. The panel never creates
// one; it keeps no PPD controls and leaves Duplicate to a subclass.
#pragma once

#include "plugins/quirepane/MMBlankModel.h"
#include "plugins/quirepane/MMDataModel.h"

class MMTabModel : public MMDataModel {
public:
    explicit MMTabModel(MMMainEntryController& controller, VYRPPD* ppd = nullptr);
    ~MMTabModel() override;

    void SetTabPageNumber(int32_t page) { mTabPageNumber = page; }
    // Takes 0 to 2 (MMBlankWhere); ignores any other value.
    void SetTabPageLocation(int32_t where);
    void SetFontSize(int32_t size) { mFontSize = size; }
    void SetTabText(const std::string& text) { mTabText = text; }
    void SetFontName(const std::string& name) { mFontName = name; }

    int32_t TabPageNumber() const { return mTabPageNumber; }
    MMBlankWhere TabPageLocation() const { return mTabLocation; }
    int32_t FontSize() const { return mFontSize; }
    const std::string& TabText() const { return mTabText; }
    const std::string& FontName() const { return mFontName; }

private:
    int32_t mTabPageNumber = 0;
    MMBlankWhere mTabLocation = MMBlankWhere::Neither;
    std::string mTabText;
    std::string mFontName;
    int32_t mFontSize = 10;
};
