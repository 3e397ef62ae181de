// Helpers of Quirepane's model tests: fixture PPDs, the plug-in's string tables, a key/value
// store behind the save and restore callbacks, the alerts shown, summary lines as text and a
// recording window.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/cf/CFRef.h"
#include "platform/cf/CFStringUTF8.h"
#include "platform/hitoolbox/HeadlessHost.h"
#include "plugins/quirepane/MMBlankModel.h"
#include "plugins/quirepane/MMCoverModel.h"
#include "plugins/quirepane/MMEntryWindow.h"
#include "plugins/quirepane/MMMainEntryController.h"
#include "plugins/quirepane/MMPageRangeModel.h"
#include "plugins/quirepane/MMSettingsIO.h"
#include "plugins/quirepane/MMText.h"
#include "ppd/VYRPPD.h"

namespace quirepane_test {

inline std::string Fixture(const std::string& name) {
    return std::string(VYR_QUIREPANE_TESTDATA) + "/" + name;
}

inline CFRef<CFURLRef> PathURL(const std::string& path, bool directory = false) {
    return CFRef<CFURLRef>(CFURLCreateFromFileSystemRepresentation(
        kCFAllocatorDefault, reinterpret_cast<const UInt8*>(path.c_str()), CFIndex(path.size()),
        directory));
}

inline std::unique_ptr<VYRPPD> OpenPPD(const std::string& name) {
    CFRef<CFURLRef> url = PathURL(Fixture(name));
    auto ppd = std::make_unique<VYRPPD>(url.get(), kParseAll, nullptr);
    EXPECT_TRUE(ppd->IsValidPPD()) << name;
    return ppd;
}

// The plug-in's resources folder as a bundle: its English.lproj holds "MMLocalizable".
inline CFBundleRef ResourcesBundle() {
    static CFBundleRef bundle = [] {
        CFRef<CFURLRef> url = PathURL(VYR_QUIREPANE_RESOURCES, true);
        return CFBundleCreate(kCFAllocatorDefault, url.get());
    }();
    return bundle;
}

// Keys and values as UTF-8 text, behind the controller's and the models' callbacks. Its reader
// is the ticket's (MMDictionaryReader) over the pairs as they are when it is made: a missing
// key gives 0 and no value.
struct KeyStore {
    std::map<std::string, std::string> pairs;
    mutable size_t reads = 0;

    MMSaveFunc Writer() {
        return [this](CFStringRef key, CFStringRef value) {
            pairs[CFStringToUTF8(key)] = CFStringToUTF8(value);
            return OSStatus(noErr);
        };
    }
    MMRestoreFunc Reader() const {
        auto dictionary = std::make_shared<CFRef<CFMutableDictionaryRef>>(CFDictionaryCreateMutable(
            nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
        for (const auto& [key, value] : pairs) {
            CFDictionarySetValue(dictionary->get(), MMCFString(key).get(), MMCFString(value).get());
        }
        MMRestoreFunc read = MMDictionaryReader(dictionary->get());
        return [this, dictionary, read](CFStringRef key, CFStringRef* value) {
            ++reads;
            return read(key, value);
        };
    }
};

// The messages of the alerts shown since there were `before` (_CountAlerts).
inline std::vector<std::string> AlertsSince(ItemCount before) {
    std::vector<std::string> messages;
    for (ItemCount i = before; i < _CountAlerts(); ++i) {
        CFStringRef message = nullptr;
        if (_CopyAlertRecord(i, nullptr, &message, nullptr, nullptr) == noErr) {
            messages.push_back(CFStringToUTF8(message));
            CFRelease(message);
        }
    }
    return messages;
}

// What the panel tells of a restore that cut a setup to `kept` entries.
inline std::string CutSetupAlert(int32_t kept) {
    return "The saved mixed-media setup was larger than a setup holds: " + std::to_string(kept) +
           " of its items were kept.";
}

using Lines = std::vector<std::pair<std::string, std::string>>;

// The summary pairs a call fills, as text.
template <typename Fill> Lines Summary(Fill fill) {
    CFRef<CFMutableArrayRef> titles(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    CFRef<CFMutableArrayRef> values(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
    fill(titles.get(), values.get());
    Lines lines;
    EXPECT_EQ(CFArrayGetCount(titles.get()), CFArrayGetCount(values.get()));
    for (CFIndex i = 0; i < CFArrayGetCount(titles.get()); ++i) {
        auto title = static_cast<CFStringRef>(CFArrayGetValueAtIndex(titles.get(), i));
        auto value = static_cast<CFStringRef>(CFArrayGetValueAtIndex(values.get(), i));
        lines.emplace_back(CFStringToUTF8(title), CFStringToUTF8(value));
    }
    return lines;
}

// A window that records what the controller asks of it. Column c shows the control keyword
// columns[c]; masks are given per entry type.
class FakeWindow : public MMEntryWindow {
public:
    explicit FakeWindow(std::vector<std::string>* log) : mLog(log) {}
    ~FakeWindow() override { mLog->push_back("deleted"); }

    OSStatus OpenUI() override {
        mLog->push_back("OpenUI");
        return openStatus;
    }
    void CloseUI() override { mLog->push_back("CloseUI"); }
    void AppendRow(int32_t id) override { mLog->push_back("AppendRow " + std::to_string(id)); }
    void Restore(int32_t count) override { mLog->push_back("Restore " + std::to_string(count)); }
    void RemoveAll() override { mLog->push_back("RemoveAll"); }
    uint32_t GetControlMap(MMDataModelType type) override {
        auto found = masks.find(type);
        return found != masks.end() ? found->second : 0;
    }
    std::string GetColumnKeyword(int32_t column) override {
        return column >= 0 && size_t(column) < columns.size() ? columns[size_t(column)] : "";
    }

    OSStatus openStatus = noErr;
    std::map<MMDataModelType, uint32_t> masks;
    std::vector<std::string> columns;

private:
    std::vector<std::string>* mLog;
};

// A page range 1-5,7 on heavy paper, punched; a blank before page 5 not punched; the front
// cover printed on both sides; chapters 1 and 10, finished separately.
inline void AddExample(MMMainEntryController& controller) {
    VYRPPD* ppd = controller.GetPPDManager();
    auto range = std::make_unique<MMPageRangeModel>(controller, ppd);
    range->SetPagesFromText("1-5,7");
    range->SetControlValue(0, 2);
    range->SetControlValue(3, kMMBooleanTrue);
    controller.AddRange(std::move(range));
    auto blank = std::make_unique<MMBlankModel>(controller, ppd);
    blank->SetBlankPageNum("5");
    blank->SetWhereBlankPage(int32_t(MMBlankWhere::Before));
    blank->SetControlValue(2, kMMBooleanFalse);
    controller.AddRange(std::move(blank));
    auto cover = std::make_unique<MMCoverModel>(controller, ppd);
    cover->MakeFront();
    cover->SetControlValue(2, 2);
    controller.AddRange(std::move(cover));
    controller.SetChaptersString("1,10");
    controller.SetFinishingSeperate(1);
}

// A controller on the mixed-media fixture with the plug-in's strings.
class ControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(ResourcesBundle(), nullptr);
        mPPD = OpenPPD("mixed.ppd");
        mController = std::make_unique<MMMainEntryController>(mPPD.get(), kMMFeatureFormat,
                                                              ResourcesBundle());
    }

    std::unique_ptr<VYRPPD> mPPD;
    std::unique_ptr<MMMainEntryController> mController;
};

} // namespace quirepane_test
