// A job record that cannot be made is reported (-108); the job never gets an empty record in
// its place. The PostScript of longcode.ppd's front X offset is longer than the job ticket's
// fixed buffer, so the record needs a heap block, whose allocation is made to fail here.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "pdeutils/JobTicket.h"
#include "pdeutils/VYRJobTicket.h"
#include "plugins/shiftpane/ImageShiftData.h"
#include "ppd/PPDXControls.h"
#include "ppd/PPDXRangeControl.h"
#include "ppd/VYRPPD.h"

namespace {
std::atomic<std::size_t> gFailingSize{0};
} // namespace

// While gFailingSize is set, a block of exactly that size asked for without exceptions is not
// given.
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    if (gFailingSize != 0 && size == gFailingSize) {
        return nullptr;
    }
    try {
        return ::operator new[](size);
    } catch (...) {
        return nullptr;
    }
}

namespace {

class JobRecordFailureTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string path = std::string(VYR_SHIFTPANE_TESTDATA) + "/longcode.ppd";
        CFURLRef url = CFURLCreateFromFileSystemRepresentation(
            kCFAllocatorDefault, reinterpret_cast<const UInt8*>(path.c_str()), CFIndex(path.size()),
            false);
        ASSERT_EQ(PCSessionCreateWithPPD(CFSTR("Vanta"), url, nullptr, &mSession), noErr);
        mPPD = std::make_unique<VYRPPD>(url, kParseAll, nullptr);
        CFRelease(url);
        mData = std::make_unique<ImageShiftData>(*mPPD);
        ASSERT_TRUE(mData->ControlsPresent());
        ASSERT_TRUE(mData->Enable());
        mSettings = std::make_unique<PrintSettingsTicket>(mSession);
    }
    void TearDown() override {
        gFailingSize = 0;
        mSettings.reset();
        mData.reset();
        mPPD.reset();
        PMRelease(mSession);
    }

    PMPrintSession mSession = nullptr;
    std::unique_ptr<VYRPPD> mPPD;
    std::unique_ptr<ImageShiftData> mData;
    std::unique_ptr<PrintSettingsTicket> mSettings;
};

TEST_F(JobRecordFailureTest, RecordThatCannotBeMadeIsReported) {
    VYRJobTicket jobTicket(mSettings.get(), CFSTR("VYR.PSData.test"));
    ASSERT_TRUE(jobTicket.Valid());
    // The block for the front X record: the size of its PostScript.
    PPDXRangeControl* frontX = mPPD->GetControls()->FindRangeControl("*KWImageFrontX", true);
    ASSERT_NE(frontX, nullptr);
    SInt32 size = frontX->PostScript(nullptr, 0);
    ASSERT_GT(size, 1024);
    gFailingSize = std::size_t(size);
    EXPECT_EQ(mData->OutPostscriptData(jobTicket), -108);
    gFailingSize = 0;
    // The switch's two records, and nothing for the offset that failed or after it.
    ASSERT_EQ(jobTicket.RecordCount(), 2u);
    CFArrayRef records = jobTicket.Records();
    for (CFIndex i = 1; i < CFArrayGetCount(records); i += 2) {
        auto data = static_cast<CFDataRef>(CFArrayGetValueAtIndex(records, i));
        EXPECT_GT(CFDataGetLength(data), 0);
    }
}

TEST_F(JobRecordFailureTest, LongRecordIsWrittenWhole) {
    VYRJobTicket jobTicket(mSettings.get(), CFSTR("VYR.PSData.test"));
    EXPECT_EQ(mData->OutPostscriptData(jobTicket), noErr);
    ASSERT_EQ(jobTicket.RecordCount(), 6u); // switch keyword and block, four offsets
    auto frontX = static_cast<CFDataRef>(CFArrayGetValueAtIndex(jobTicket.Records(), 5));
    std::string text(reinterpret_cast<const char*>(CFDataGetBytePtr(frontX)),
                     size_t(CFDataGetLength(frontX)));
    EXPECT_GT(text.size(), 1024u);
    EXPECT_EQ(text.rfind("%%BeginFeature: *KWImageFrontX 0\n", 0), 0u);
    EXPECT_NE(text.find("% padding line 20"), std::string::npos);
    EXPECT_EQ(text.substr(text.size() - 13), "%%EndFeature\n");
}

} // namespace
