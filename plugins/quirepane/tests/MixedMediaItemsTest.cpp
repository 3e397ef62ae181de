// The All Pages items: which PPDs give a valid list, the items' values, names and PostScript,
// and the data object's summary lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/quirepane/MixedMediaData.h"
#include "plugins/quirepane/MixedMediaPPDItemList.h"
#include "plugins/quirepane/tests/QuirepaneTestSupport.h"

namespace {

using namespace quirepane_test;

// The list holds the three options in the roll-down's order; a missing option leaves it
// invalid, a control of another kind in the roll-down invalid and empty. The scan does not change
// the PPD library's display options.
TEST(MixedMediaItemsTest, WhichPPDsGiveAValidList) {
    // Each case names a PPD, whether its list is valid and how many items it holds: noslot.ppd
    // lacks one option and keeps two, otherkind.ppd keeps none.
    const struct {
        const char* ppd;
        bool valid;
        UInt32 items;
    } kCases[] = {{"mixed.ppd", true, 3}, {"noslot.ppd", false, 2}, {"otherkind.ppd", false, 0}};
    for (const auto& c : kCases) {
        std::unique_ptr<VYRPPD> ppd = OpenPPD(c.ppd);
        // The library's display options are global, so they are read before the list is built and
        // compared after it.
        const _DISPLAY_OPTIONS_ before = VYRPPD::Options();
        MixedMediaPPDItemList list(ppd.get(), true);
        EXPECT_EQ(VYRPPD::Options(), before) << c.ppd;
        EXPECT_EQ(list.isValid(), c.valid) << c.ppd;
        EXPECT_EQ(list.count(), c.items) << c.ppd;
    }
    std::unique_ptr<VYRPPD> ppd = OpenPPD("mixed.ppd");
    MixedMediaPPDItemList list(ppd.get(), true);
    std::vector<std::string> keywords;
    // getFirstFeature restarts the walk and getNextFeature returns nullptr after the last item.
    for (MixedMediaItem* item = list.getFirstFeature(); item != nullptr;
         item = list.getNextFeature()) {
        keywords.push_back(item->getFeatureKeyword());
    }
    EXPECT_EQ(keywords, (std::vector<std::string>{"*KWMediaType", "*InputSlot", "*PageSize"}));
    // The lookup by display name returns the same item pointer as the input-slot accessor.
    EXPECT_EQ(list.findByItemName("Paper Source"), list.inputSlotItem());
    EXPECT_TRUE(list.featureIsAvailable("*PageSize"));
    EXPECT_FALSE(list.featureIsAvailable("*KWPunch"));
    // A null PPD empties the list, so it no longer has all its items.
    list.setPPD(nullptr);
    EXPECT_EQ(list.count(), 0u);
    EXPECT_FALSE(list.hasAllItems());
}

TEST(MixedMediaItemsTest, ValuesNamesAndPostScript) {
    std::unique_ptr<VYRPPD> ppd = OpenPPD("mixed.ppd");
    MixedMediaPPDItemList list(ppd.get(), true);
    MixedMediaItem* media = list.mediaTypeItem();
    ASSERT_NE(media, nullptr);
    // Values count from 1 while names count from 0: value 1 is Plain Paper, name 2 is
    // Transparency, name 3 is past the end and empty, and an unknown keyword gives value 0.
    EXPECT_EQ(media->itemCount(), 3);
    EXPECT_EQ(media->getValue(), 1);
    EXPECT_EQ(media->getNthItemName(2), "Transparency");
    EXPECT_EQ(media->getNthItemName(3), "");
    EXPECT_EQ(media->getValueByKeyword("Heavy"), 2);
    EXPECT_EQ(media->getValueByKeyword("Glossy"), 0);
    media->setValue(2);
    EXPECT_EQ(media->getValueKeyword(), "Heavy");
    EXPECT_EQ(media->getValueItemName(), "Heavy Paper");

    const std::string block =
        "%%BeginFeature: *KWMediaType Heavy\n<</MediaType (Heavy)>>setpagedevice\n%%EndFeature\n";
    const SInt32 length = SInt32(block.size());
    // With no buffer, or one a byte short, the call returns minus the length needed and writes
    // nothing, as the untouched 'x' bytes show; a buffer of exactly that length takes the whole
    // block with no terminator.
    EXPECT_EQ(media->getFeaturePostScript(nullptr, 0), -length);
    std::string small(size_t(length - 1), 'x');
    EXPECT_EQ(
        media->getFeaturePostScript(reinterpret_cast<unsigned char*>(small.data()), length - 1),
        -length);
    EXPECT_EQ(small, std::string(size_t(length - 1), 'x'));
    std::string buffer(size_t(length), '\0');
    EXPECT_EQ(media->getFeaturePostScript(reinterpret_cast<unsigned char*>(buffer.data()), length),
              length);
    EXPECT_EQ(buffer, block);

    // Defaults bring the media item back to value 1 after it was set to 2.
    list.setToDefaults();
    EXPECT_EQ(media->getValue(), 1);
}

// One line per item, then the end; the next call starts again.
TEST(MixedMediaItemsTest, SummaryLinesOfTheItems) {
    ASSERT_NE(ResourcesBundle(), nullptr);
    std::unique_ptr<VYRPPD> ppd = OpenPPD("mixed.ppd");
    MixedMediaData data(ppd.get(), nullptr, ResourcesBundle());
    ASSERT_TRUE(data.Valid());
    ASSERT_NE(data.GetController(), nullptr);
    EXPECT_EQ(data.GetController()->GetNumRanges(), 0);
    // Collects lines until GetSummaryLine returns something other than 1; every line returned must
    // report more as true.
    auto lines = [&data] {
        Lines result;
        for (;;) {
            CFRef<CFMutableStringRef> title(CFStringCreateMutable(nullptr, 0));
            CFRef<CFMutableStringRef> value(CFStringCreateMutable(nullptr, 0));
            bool more = false;
            if (data.GetSummaryLine(title.get(), value.get(), more) != 1) {
                return result;
            }
            EXPECT_TRUE(more);
            result.emplace_back(CFStringToUTF8(title.get()), CFStringToUTF8(value.get()));
        }
    };
    const Lines expected = {
        {"Media Type", "Plain Paper"}, {"Paper Source", "Auto Select"}, {"Page Size", "US Letter"}};
    EXPECT_EQ(lines(), expected);
    // A second full pass gives the same lines, so reaching the end resets the walk.
    EXPECT_EQ(lines(), expected);
}

} // namespace
