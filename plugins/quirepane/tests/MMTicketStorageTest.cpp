// The mixed-media setup in a print session's print settings ticket, the cancel cache of each
// controller and the job record at site 81.
#include "QuirepaneTestSupport.h"

#include "pdeutils/JobTicket.h"
#include "pdeutils/VYRJobTicket.h"
#include "plugins/quirepane/MMBlankModel.h"
#include "plugins/quirepane/MMCoverModel.h"
#include "plugins/quirepane/MMPageRangeModel.h"
#include "plugins/quirepane/MMTicketStorage.h"

namespace {

using namespace quirepane_test;
using Dictionary = std::map<std::string, std::string>;

const char* const kPresetsKey = "com.vanta.print.pde.Quirepane.MixedMediaKey";

std::string Feature(const std::string& key, const std::string& value) {
    return "%%BeginFeature: " + key + " " + value + "\n%%EndFeature\n";
}

// A print session for the fixture PPD with its print settings ticket, and a controller.
class TicketStorageTest : public ControllerTest {
protected:
    void SetUp() override {
        ControllerTest::SetUp();
        CFRef<CFURLRef> url = PathURL(Fixture("mixed.ppd"));
        ASSERT_EQ(PCSessionCreateWithPPD(CFSTR("Vanta"), url.get(), nullptr, &mSession), noErr);
        mTicket = std::make_unique<PrintSettingsTicket>(mSession);
        ASSERT_TRUE(mTicket->Valid());
    }
    void TearDown() override {
        mTicket.reset();
        PMRelease(mSession);
    }

    std::unique_ptr<MMMainEntryController> NewController() {
        return std::make_unique<MMMainEntryController>(mPPD.get(), kMMFeatureFormat,
                                                       ResourcesBundle());
    }

    // The ticket's mixed-media dictionary as text; empty when there is none.
    Dictionary TicketDictionary() {
        CFDictionaryRef presets = nullptr;
        mTicket->Get(MMCFString(kPresetsKey).get(), presets);
        Dictionary pairs;
        CFIndex count = presets != nullptr ? CFDictionaryGetCount(presets) : 0;
        std::vector<const void*> keys(static_cast<size_t>(count));
        std::vector<const void*> values(static_cast<size_t>(count));
        if (count > 0) {
            CFDictionaryGetKeysAndValues(presets, keys.data(), values.data());
        }
        for (CFIndex i = 0; i < count; ++i) {
            pairs[CFStringToUTF8(static_cast<CFStringRef>(keys[size_t(i)]))] =
                CFStringToUTF8(static_cast<CFStringRef>(values[size_t(i)]));
        }
        return pairs;
    }

    PMPrintSession mSession = nullptr;
    std::unique_ptr<PrintSettingsTicket> mTicket;
};

TEST_F(TicketStorageTest, TheTicketDictionaryOfTheExample) {
    AddExample(*mController);
    EXPECT_EQ(SaveMMPresets(*mController, *mTicket, CFSTR("")), noErr);
    EXPECT_EQ(TicketDictionary(), (Dictionary{
                                      {"SaveNum0.NumDataModels", "3"},
                                      {"SaveNum0.0.Type", "PageRangeModel"},
                                      {"SaveNum0.0.DataModelArraySize", "4"},
                                      {"SaveNum0.0.ControlValue.*KWMediaType", "2"},
                                      {"SaveNum0.0.ControlValue.*InputSlot", "-1"},
                                      {"SaveNum0.0.ControlValue.*PageSize", "-1"},
                                      {"SaveNum0.0.ControlValue.*KWPunch", "2"},
                                      {"SaveNum0.0.PageRangeString", "1-5,7"},
                                      {"SaveNum0.0.PageRangeArraySize", "2"},
                                      {"SaveNum0.0.PageRangeStart.0", "1"},
                                      {"SaveNum0.0.PageRangeEnd.0", "5"},
                                      {"SaveNum0.0.PageRangeStart.1", "7"},
                                      {"SaveNum0.0.PageRangeEnd.1", "-5"},
                                      {"SaveNum0.1.Type", "Blank"},
                                      {"SaveNum0.1.DataModelArraySize", "3"},
                                      {"SaveNum0.1.ControlValue.*KWMediaType", "-1"},
                                      {"SaveNum0.1.ControlValue.*InputSlot", "-1"},
                                      {"SaveNum0.1.ControlValue.*KWPunch", "1"},
                                      {"SaveNum0.1.PageRangeString", "^5"},
                                      {"SaveNum0.1.BlankPageNumber", "5"},
                                      {"SaveNum0.1.blankWhere", "1"},
                                      {"SaveNum0.2.Type", "Cover"},
                                      {"SaveNum0.2.DataModelArraySize", "3"},
                                      {"SaveNum0.2.ControlValue.*KWMediaType", "-1"},
                                      {"SaveNum0.2.ControlValue.*InputSlot", "-1"},
                                      {"SaveNum0.2.ControlValue.*KWMMCover", "2"},
                                      {"SaveNum0.2.PageRangeString", "Front"},
                                      {"SaveNum0.2.isFrontCover", "1"},
                                      {"SaveNum0.ChapterString", "1,10"},
                                      {"SaveNum0.FinishSeperately", "1"},
                                  }));
}

TEST_F(TicketStorageTest, ARoundTripThroughTheTicket) {
    AddExample(*mController);
    mController->RemoveRange(0);
    ASSERT_EQ(SaveMMPresets(*mController, *mTicket, CFSTR("")), noErr);
    std::unique_ptr<MMMainEntryController> restored = NewController();
    EXPECT_EQ(RestoreMMPresets(*restored, *mTicket), noErr);
    // Saved as entries 0 and 1: the positions close up.
    EXPECT_EQ(restored->GetCompleteOutput(),
              Feature("*SubsetFinishing", "True") + Feature("*Chapters", "1,10") +
                  Feature("*RangeNum0", "^5") + Feature("*RangeProp0_0", "KWMMInsType:Blank") +
                  Feature("*RangeProp0_3", "KWPunch:False") + Feature("*RangeNum1", "1") +
                  Feature("*RangeProp1_3", "KWMMCover:Both"));
}

TEST_F(TicketStorageTest, BooleansAndAnUnsetPopupKeepTheirMeaning) {
    auto model = std::make_unique<MMPageRangeModel>(*mController, mPPD.get());
    model->AppendPage(3);
    model->SetControlValue(3, kMMBooleanTrue); // *KWPunch
    model->SetControlValue(4, kMMValueUnset);  // *KWStapler
    model->SetControlValue(1, 2);              // *InputSlot
    mController->AddRange(std::move(model));
    auto blank = std::make_unique<MMBlankModel>(*mController, mPPD.get());
    blank->SetControlValue(2, kMMBooleanFalse); // *KWPunch
    mController->AddRange(std::move(blank));
    ASSERT_EQ(SaveMMPresets(*mController, *mTicket, CFSTR("")), noErr);

    std::unique_ptr<MMMainEntryController> restored = NewController();
    RestoreMMPresets(*restored, *mTicket);
    MMDataModel* range = restored->GetNthRange(0);
    ASSERT_NE(range, nullptr);
    EXPECT_EQ(range->GetControlValue(3), kMMBooleanTrue);
    EXPECT_EQ(range->GetControlValue(4), kMMValueUnset);
    EXPECT_EQ(range->GetControlSelectionDisplayName(4), "Document Default");
    EXPECT_EQ(restored->GetNthRange(1)->GetControlValue(2), kMMBooleanFalse);
    EXPECT_EQ(restored->GetCompleteOutput(),
              Feature("*SubsetFinishing", "False") + Feature("*Chapters", "") +
                  Feature("*RangeNum0", "3") + Feature("*RangeProp0_1", "InputSlot:Tray1") +
                  Feature("*RangeProp0_3", "KWPunch:True") + Feature("*RangeNum1", "1^") +
                  Feature("*RangeProp1_0", "KWMMInsType:Blank") +
                  Feature("*RangeProp1_3", "KWPunch:False"));
    Lines lines =
        Summary([&](CFMutableArrayRef t, CFMutableArrayRef v) { range->GetSummaryText(t, v); });
    EXPECT_EQ(lines.at(6), (std::pair<std::string, std::string>{"Stapling", "Document Default"}));
}

TEST_F(TicketStorageTest, WithoutDictionaryTheControllerStartsEmpty) {
    std::unique_ptr<MMMainEntryController> controller = NewController();
    RestoreMMPresets(*controller, *mTicket);
    EXPECT_EQ(controller->GetMMArraySize(), 0);
    EXPECT_EQ(controller->GetChaptersString(), "");
    EXPECT_EQ(controller->GetFinishingSeperate(), 0);
    EXPECT_TRUE(TicketDictionary().empty());
}

TEST_F(TicketStorageTest, CancelPutsBackTheSetupCachedWhenTheWindowOpened) {
    AddExample(*mController);
    const std::string before = mController->GetCompleteOutput();
    CacheCurrentMMSettings(*mController);
    mController->AddRange(std::make_unique<MMPageRangeModel>(*mController, mPPD.get()));
    mController->RemoveRange(1);
    mController->SetChaptersString("4");
    EXPECT_EQ(ResetMMFromCache(*mController), noErr);
    EXPECT_EQ(mController->GetCompleteOutput(), before);

    // Cached afresh: the first cache leaves nothing behind.
    mController->RemoveRange(0);
    CacheCurrentMMSettings(*mController);
    mController->SetFinishingSeperate(0);
    ResetMMFromCache(*mController);
    EXPECT_EQ(mController->GetMMArraySize(), 2);
    EXPECT_EQ(mController->GetFinishingSeperate(), 1);

    EraseCachedMMSettings(*mController);
    mController->SetChaptersString("9");
    EXPECT_EQ(ResetMMFromCache(*mController), -1);
    EXPECT_EQ(mController->GetChaptersString(), "9");
    EXPECT_EQ(mController->GetMMArraySize(), 2);
}

TEST_F(TicketStorageTest, TwoControllersEachKeepTheirOwnCache) {
    AddExample(*mController);
    CacheCurrentMMSettings(*mController);
    std::unique_ptr<MMMainEntryController> other = NewController();
    other->SetChaptersString("2");
    CacheCurrentMMSettings(*other);
    other->SetChaptersString("3");
    EXPECT_EQ(ResetMMFromCache(*other), noErr);
    EXPECT_EQ(other->GetChaptersString(), "2");
    EXPECT_EQ(other->GetMMArraySize(), 0);

    std::unique_ptr<MMMainEntryController> third = NewController();
    EXPECT_EQ(ResetMMFromCache(*third), -1);
    third.reset();
    other.reset();
    // The first controller's setup and cache outlive the others.
    mController->SetChaptersString("8");
    EXPECT_EQ(ResetMMFromCache(*mController), noErr);
    EXPECT_EQ(mController->GetChaptersString(), "1,10");
    EXPECT_EQ(mController->GetMMArraySize(), 3);
}

TEST_F(TicketStorageTest, TheJobRecordHoldsTheCompleteOutput) {
    VYRJobTicket job(mTicket.get(), CFSTR("VYR.PSData.com.vanta.print.pde.Quirepane"));
    ASSERT_TRUE(job.Valid());
    EXPECT_EQ(OutMMPostscriptData(*mController, job), noErr);
    ASSERT_EQ(job.RecordCount(), 1u);
    auto site = static_cast<CFNumberRef>(CFArrayGetValueAtIndex(job.Records(), 0));
    auto data = static_cast<CFDataRef>(CFArrayGetValueAtIndex(job.Records(), 1));
    SInt32 number = 0;
    CFNumberGetValue(site, kCFNumberSInt32Type, &number);
    EXPECT_EQ(number, kMMPostScriptSite);
    std::string bytes(reinterpret_cast<const char*>(CFDataGetBytePtr(data)),
                      size_t(CFDataGetLength(data)));
    EXPECT_EQ(bytes, "%%BeginFeature: *SubsetFinishing False\n%%EndFeature\n"
                     "%%BeginFeature: *Chapters \n%%EndFeature\n");

    VYRJobTicket invalid(nullptr, CFSTR("VYR.PSData.com.vanta.print.pde.Quirepane"));
    EXPECT_EQ(OutMMPostscriptData(*mController, invalid), paramErr);
}

} // namespace
