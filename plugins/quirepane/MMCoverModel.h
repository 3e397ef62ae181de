// MMCoverModel: the front or the back cover. Its page-range text holds the localised name of
// its side.
#pragma once

#include "plugins/quirepane/MMDataModel.h"

class MMCoverModel : public MMDataModel {
public:
    explicit MMCoverModel(MMMainEntryController& controller, VYRPPD* ppd = nullptr);

    std::unique_ptr<MMDataModel> Duplicate() const override;
    OSStatus Serialize(const MMSaveFunc& save, const std::string& prefix) const override;
    OSStatus GetSummaryText(CFMutableArrayRef titles, CFMutableArrayRef values) const override;
    OSStatus Restore(const MMRestoreFunc& restore, const std::string& prefix) override;

    virtual void MakeFront();
    virtual void MakeBack();
    virtual bool isFrontCover() const { return mFront != 0; }

private:
    uint8_t mFront = 0;
};
