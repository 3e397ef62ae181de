// The shared plug-in entry, driven as the print dialog drives it: the Testpane bundle (built from
// the entry and the smallest panel) is loaded through the plug-in registry by the host library.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/cf/CFStringUTF8.h"
#include "tools/pdehost/PDEBundleLoader.h"
#include "tools/pdehost/PrintDialog.h"

namespace {

using pdehost::DialogResult;
using pdehost::HostOptions;
using pdehost::PDEBundleFactory;

const char* const kTestpaneID = "com.vanta.print.pde.Testpane";
const char* const kTestpaneFactory = "F254630A-E914-43E4-BFB7-B7BB00FF5995";

std::string Text(CFStringRef s) {
    return s == nullptr ? "<null>" : CFStringToUTF8(s);
}

std::string Sample() {
    return std::string(VYR_TESTDATA) + "/ppd/sample.ppd";
}

class EntryTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(pdehost::LoadPDEBundle(VYR_TESTPANE_BUNDLE, mFactory, error)) << error;
    }
    void TearDown() override { pdehost::ReleaseFactory(mFactory); }

    CFIndex LiveInstances() const {
        return _CFPlugInGetInstanceCountForFactory(mFactory.factoryID);
    }

    PlugInIntf* NewInterface() {
        PlugInIntf* intf = nullptr;
        std::string error;
        EXPECT_TRUE(pdehost::CreatePDEInterface(mFactory, intf, error)) << error;
        return intf;
    }

    PDEBundleFactory mFactory;
};

TEST_F(EntryTest, FactoryIsFoundByTheTypeInTheBundlesInfoPlist) {
    EXPECT_EQ(mFactory.identifier, kTestpaneID);
    EXPECT_EQ(mFactory.factoryName, "TestpanePluginFactory");
    CFStringRef id = CFUUIDCreateString(kCFAllocatorDefault, mFactory.factoryID);
    EXPECT_EQ(Text(id), kTestpaneFactory);
    CFRelease(id);

    // A type the bundle does not list makes no instance.
    CFUUIDRef other =
        CFUUIDCreateFromString(kCFAllocatorDefault, CFSTR("00112233-4455-6677-8899-AABBCCDDEEFF"));
    EXPECT_EQ(CFPlugInInstanceCreate(kCFAllocatorDefault, mFactory.factoryID, other), nullptr);
    CFRelease(other);
}

TEST_F(EntryTest, InstanceCountsItsReferencesAndUnregistersAtTheLast) {
    const CFIndex before = LiveInstances();
    std::string error;
    IUnknownVTbl** instance = pdehost::CreateFactoryInstance(mFactory, error);
    ASSERT_NE(instance, nullptr) << error;
    EXPECT_EQ((*instance)->_reserved, nullptr);
    EXPECT_EQ(LiveInstances(), before + 1);

    EXPECT_EQ((*instance)->AddRef(instance), 2u);

    // IUnknown: the same instance, one more reference.
    LPVOID same = nullptr;
    EXPECT_EQ((*instance)->QueryInterface(instance, CFUUIDGetUUIDBytes(kIUnknownUUID), &same),
              S_OK);
    EXPECT_EQ(same, instance);

    // Any other identifier: nothing, E_NOINTERFACE.
    LPVOID none = reinterpret_cast<LPVOID>(0x1);
    CFUUIDRef unknown =
        CFUUIDCreateFromString(kCFAllocatorDefault, CFSTR("A996FD7E-B738-11D3-8519-0050E4603278"));
    EXPECT_EQ((*instance)->QueryInterface(instance, CFUUIDGetUUIDBytes(unknown), &none),
              HRESULT(0x80000004));
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ((*instance)->QueryInterface(instance, CFUUIDGetUUIDBytes(unknown), nullptr),
              E_INVALIDARG);
    CFRelease(unknown);

    // The PDE interface: a new object with its own count.
    LPVOID intf = nullptr;
    EXPECT_EQ((*instance)->QueryInterface(instance, pdehost::PDEInterfaceIDBytes(), &intf), S_OK);
    ASSERT_NE(intf, nullptr);
    auto* pde = static_cast<PlugInIntf*>(intf);
    EXPECT_EQ(pde->refCount, 1u);

    EXPECT_EQ((*instance)->Release(instance), 2u);
    EXPECT_EQ((*instance)->Release(instance), 1u);
    EXPECT_EQ(LiveInstances(), before + 1);
    EXPECT_EQ((*instance)->Release(instance), 0u);
    EXPECT_EQ(LiveInstances(), before);

    // The interface lives on after the instance is gone.
    PMPlugInAPIVersion version{};
    EXPECT_EQ(pde->vtable->GetAPIVersion(pde, &version), noErr);
    PlugInIntf* p = pde;
    EXPECT_EQ(pde->vtable->Release(&p), noErr);
    EXPECT_EQ(p, nullptr);
}

// The dialog reaches the operations by their slot: each slot is called here by its position.
TEST_F(EntryTest, TenOperationsInTheirSlots) {
    static_assert(sizeof(PlugInIntfVTable) == 10 * sizeof(void*));
    PlugInIntf* intf = NewInterface();
    ASSERT_NE(intf, nullptr);
    void* const* slots = reinterpret_cast<void* const*>(intf->vtable);
    for (int i = 0; i < 10; ++i) {
        EXPECT_NE(slots[i], nullptr) << i;
    }

    // 0 Retain, 1 Release.
    auto retain = reinterpret_cast<OSStatus (*)(PlugInIntf*)>(slots[0]);
    auto release = reinterpret_cast<OSStatus (*)(PlugInIntf**)>(slots[1]);
    EXPECT_EQ(retain(intf), noErr);
    EXPECT_EQ(intf->refCount, 2u);
    PlugInIntf* copy = intf;
    EXPECT_EQ(release(&copy), noErr);
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(intf->refCount, 1u);

    // 2 GetAPIVersion: build 1.0, base 1.0.
    auto version = reinterpret_cast<OSStatus (*)(PlugInIntf*, PMPlugInAPIVersion*)>(slots[2]);
    PMPlugInAPIVersion v{9, 9, 9, 9};
    EXPECT_EQ(version(intf, &v), noErr);
    EXPECT_EQ(v.buildVersionMajor, 1u);
    EXPECT_EQ(v.buildVersionMinor, 0u);
    EXPECT_EQ(v.baseVersionMajor, 1u);
    EXPECT_EQ(v.baseVersionMinor, 0u);
    EXPECT_EQ(version(intf, nullptr), paramErr);

    // 3 Prologue.
    auto prologue = reinterpret_cast<OSStatus (*)(PMPDEContext*, OSType*, CFStringRef*,
                                                  CFStringRef*, UInt32*, UInt32*)>(slots[3]);
    PMPDEContext context = nullptr;
    OSType creator = 0;
    CFStringRef kind = nullptr;
    CFStringRef title = nullptr;
    UInt32 width = 0, height = 0;
    EXPECT_EQ(prologue(&context, &creator, &kind, &title, &width, nullptr), paramErr);
    EXPECT_EQ(prologue(nullptr, &creator, &kind, &title, &width, &height), paramErr);
    ASSERT_EQ(prologue(&context, &creator, &kind, &title, &width, &height), noErr);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(creator, 0x54455354u); // 'TEST'
    EXPECT_EQ(Text(kind), kTestpaneID);
    EXPECT_EQ(Text(title), "Test Panel");
    EXPECT_EQ(width, 400u);
    EXPECT_EQ(height, 100u);
    CFRelease(kind); // the kind is the caller's; the title stays the panel's

    // 4 Initialize ... 9 Terminate, each recognised by what it does without a context.
    auto initialize = reinterpret_cast<OSStatus (*)(PMPDEContext, PMPDEFlags*, PMPDERef, ControlRef,
                                                    PMPrintSession)>(slots[4]);
    auto sync = reinterpret_cast<OSStatus (*)(PMPDEContext, PMPrintSession, Boolean)>(slots[5]);
    auto summary = reinterpret_cast<OSStatus (*)(PMPDEContext, CFArrayRef*, CFArrayRef*)>(slots[6]);
    auto open = reinterpret_cast<OSStatus (*)(PMPDEContext)>(slots[7]);
    auto close = reinterpret_cast<OSStatus (*)(PMPDEContext)>(slots[8]);
    auto terminate = reinterpret_cast<OSStatus (*)(PMPDEContext, OSStatus)>(slots[9]);
    EXPECT_EQ(initialize(context, nullptr, nullptr, nullptr, nullptr), 1); // no session
    EXPECT_EQ(sync(context, nullptr, false), -30879);                      // no session
    CFArrayRef titles = reinterpret_cast<CFArrayRef>(0x1);
    CFArrayRef values = reinterpret_cast<CFArrayRef>(0x1);
    EXPECT_EQ(summary(context, &titles, &values), noErr); // no lines: both null
    EXPECT_EQ(titles, nullptr);
    EXPECT_EQ(values, nullptr);
    EXPECT_EQ(summary(context, nullptr, &values), -9530);
    EXPECT_EQ(open(context), noErr);
    EXPECT_EQ(close(context), noErr);
    EXPECT_EQ(terminate(context, noErr), noErr);

    copy = intf;
    EXPECT_EQ(release(&copy), noErr);
}

TEST_F(EntryTest, EveryContextOperationWithoutAContextGivesMinus9530) {
    PlugInIntf* intf = NewInterface();
    ASSERT_NE(intf, nullptr);
    PlugInIntfVTable* t = intf->vtable;
    CFArrayRef titles = nullptr;
    CFArrayRef values = nullptr;
    const OSStatus results[] = {
        t->Initialize(nullptr, nullptr, nullptr, nullptr, nullptr),
        t->Sync(nullptr, nullptr, true),
        t->GetSummaryText(nullptr, &titles, &values),
        t->Open(nullptr),
        t->Close(nullptr),
        t->Terminate(nullptr, noErr),
    };
    for (OSStatus result : results) {
        EXPECT_EQ(result, -9530);
    }
    auto release = t->Release; // the table goes with the object
    PlugInIntf* copy = intf;
    EXPECT_EQ(release(&copy), noErr);
    // Releasing nothing is harmless.
    EXPECT_EQ(release(nullptr), noErr);
    EXPECT_EQ(release(&copy), noErr);
}

// ---- Through the whole dialog ----

DialogResult RunTestpane(HostOptions options) {
    options.bundles = {VYR_TESTPANE_BUNDLE};
    DialogResult result;
    std::string error;
    EXPECT_TRUE(pdehost::RunDialog(options, result, error)) << error;
    EXPECT_EQ(result.panels.size(), 1u);
    pdehost::RemoveJobDataFiles(result); // their records are in the result
    return result;
}

struct MoveCase {
    const char* name;
    bool sheet;
    SInt16 top;
    std::vector<SInt16> tops; // the tops the window is moved to, in order
};

class WindowMoveTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(WindowMoveTest, OpenMovesAFreeWindowUpInStepsOfFour) {
    const MoveCase& c = GetParam();
    HostOptions options;
    options.sheet = c.sheet;
    options.windowTop = c.top;
    DialogResult result = RunTestpane(options);
    EXPECT_EQ(result.panels[0].StatusOf("Open"), noErr);
    std::vector<SInt16> tops;
    for (const auto& [left, top] : result.windowMoves) {
        EXPECT_EQ(left, 100); // the left edge stays
        tops.push_back(top);
    }
    EXPECT_EQ(tops, c.tops);
}

std::vector<SInt16> TopsFrom(SInt16 first, SInt16 last) {
    std::vector<SInt16> tops;
    for (SInt16 t = first; t >= last; t = SInt16(t - 4)) {
        tops.push_back(t);
    }
    return tops;
}

INSTANTIATE_TEST_SUITE_P(Dialog, WindowMoveTest,
                         ::testing::Values(MoveCase{"free200", false, 200, TopsFrom(199, 63)},
                                           MoveCase{"free66", false, 66, {65, 61}},
                                           MoveCase{"free62", false, 62, {61}},
                                           MoveCase{"free61", false, 61, {}},
                                           MoveCase{"sheet", true, 200, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EntryDialogTest, UnsupportedPrinterGetsNoPanelAndLosesTheJobDataKey) {
    HostOptions options;
    options.ppd = std::string(VYR_SOURCE_DIR) + "/plugins/common/tests/data/unsupported.ppd";
    pdehost::HostSetting own;
    own.key = std::string("VYR.PSData.") + kTestpaneID;
    own.text = "/tmp/Vanta.temp1";
    pdehost::HostSetting other;
    other.key = "VYR.PSData.com.vanta.print.pde.Other";
    other.text = "/tmp/Vanta.temp2";
    options.settings = {own, other};
    DialogResult result = RunTestpane(options);
    const pdehost::PanelRun& panel = result.panels[0];
    EXPECT_EQ(panel.StatusOf("Initialize"), 1);
    EXPECT_EQ(panel.StatusOf("Sync", 12345), 12345); // a panel not shown is not synced
    EXPECT_EQ(panel.StatusOf("Terminate"), noErr);
    EXPECT_EQ(result.ticketXML.find(own.key), std::string::npos);
    EXPECT_NE(result.ticketXML.find(other.key), std::string::npos);
}

// Loads Testpane into the dialog and starts it (Initialize, Open), for calls made directly.
void StartTestpane(pdehost::PrintDialog& dialog) {
    std::string error;
    ASSERT_TRUE(dialog.Setup(error)) << error;
    ASSERT_TRUE(dialog.Load(VYR_TESTPANE_BUNDLE, error)) << error;
    dialog.Start();
}

// A reinitialising Sync parses the printer's PPD afresh; a PPD the plug-in does not serve gives
// no model there either.
TEST(EntryDialogTest, ReinitialiseOnAnUnsupportedPrinterBuildsNothing) {
    HostOptions options;
    options.ppd = std::string(VYR_SOURCE_DIR) + "/plugins/common/tests/data/unsupported.ppd";
    pdehost::PrintDialog dialog(options);
    ASSERT_NO_FATAL_FAILURE(StartTestpane(dialog));
    pdehost::PanelRun& panel = dialog.Result().panels[0];
    ASSERT_EQ(panel.StatusOf("Initialize"), 1);
    PlugInIntfVTable* table = panel.intf->vtable;
    EXPECT_EQ(table->Sync(panel.context, dialog.Session(), true), memFullErr);
    CFArrayRef titles = nullptr;
    CFArrayRef values = nullptr;
    EXPECT_EQ(table->GetSummaryText(panel.context, &titles, &values), noErr);
    EXPECT_EQ(titles, nullptr);
    EXPECT_EQ(values, nullptr);
    EXPECT_EQ(table->Sync(panel.context, dialog.Session(), false), noErr); // nothing to commit
    dialog.Finish();
}

TEST(EntryDialogTest, CommitsWriteTheJobAndTheSummaryIsCollected) {
    HostOptions options;
    options.ppd = Sample();
    options.syncCount = 2;
    DialogResult result = RunTestpane(options);
    const pdehost::PanelRun& panel = result.panels[0];
    std::vector<std::string> expected = {"Retain", "GetAPIVersion", "Prologue", "Initialize",
                                         "Open",   "Sync",          "Sync",     "GetSummaryText",
                                         "Close",  "Terminate",     "Release",  "Release"};
    std::vector<std::string> calls;
    for (const pdehost::PDECall& call : panel.calls) {
        calls.push_back(call.operation);
        EXPECT_EQ(call.status, noErr) << call.operation;
    }
    EXPECT_EQ(calls, expected);
    ASSERT_FALSE(panel.summary.empty());
    EXPECT_EQ(panel.summary[0].first, "Testpane");
    EXPECT_EQ(panel.summary[0].second, "Test Panel");
    // Each commit's job ticket holds only its own record.
    ASSERT_EQ(result.jobData.size(), 1u);
    EXPECT_EQ(result.jobData[0].key, std::string("VYR.PSData.") + kTestpaneID);
    ASSERT_EQ(result.jobData[0].records.size(), 1u);
    EXPECT_EQ(result.jobData[0].records[0].site, 70);
    EXPECT_EQ(result.jobData[0].records[0].bytes, "% Testpane commit\n");
    EXPECT_NE(result.ticketXML.find("com.vanta.testpane.Commits"), std::string::npos);
}

// The host's scripted actions reach the panel's controls and handlers as the user's would.
TEST(EntryDialogTest, ScriptedActionsPlayTheUser) {
    HostOptions options;
    std::string error;
    ASSERT_TRUE(pdehost::ParseArguments({"--set", "Test:1=1", "--set", "Test:2=typed text", "--set",
                                         "Test:3=2", "--press", "abcd", "--click", "Test:4",
                                         "--set", "Test:1=1", "x"},
                                        options, error))
        << error;
    DialogResult result = RunTestpane(options);
    std::vector<std::pair<std::string, std::string>> expected = {
        {"Testpane", "Test Panel"},
        {"Check", "1"},         // clicked once; the second --set finds it set already
        {"Text", "typed text"}, // the field's text
        {"Choice", "2"},        // the group's second button
        {"Hits", "3"},          // check box, radio group, push button
        {"Command", "rset"},    // the push button's command came after the pressed one
        {"Map at build", "current"},
        {"Map now", "current"},
    };
    EXPECT_EQ(result.panels[0].summary, expected);
    ASSERT_EQ(result.actions.size(), 6u);
    for (const pdehost::PDECall& action : result.actions) {
        EXPECT_EQ(action.status, noErr) << action.operation;
    }
}

// The bundle's resource map is current while the panel builds its model and gives its summary,
// the file current before is current again between the calls, and the map is closed with the
// panel.
TEST(EntryDialogTest, ResourceMapIsCurrentWhileInUseAndClosedAfter) {
    const SInt16 before = CurResFile();
    DialogResult result = RunTestpane(HostOptions());
    const auto& summary = result.panels[0].summary;
    ASSERT_EQ(summary.size(), 8u);
    EXPECT_EQ(summary[6], std::make_pair(std::string("Map at build"), std::string("current")));
    EXPECT_EQ(summary[7], std::make_pair(std::string("Map now"), std::string("current")));
    EXPECT_EQ(CurResFile(), before);
    Str255 text = {0};
    GetIndString(text, 128, 1);
    EXPECT_EQ(text[0], 0) << "the map is still open";
}

// A reinitialising Sync puts back the user pane's bounds that Initialize found before the pane
// is rebuilt: the pane, which grows its container at each build, keeps its size.
TEST(EntryDialogTest, ReinitialisingSyncKeepsThePanesSize) {
    HostOptions options;
    options.ppd = Sample();
    pdehost::PrintDialog dialog(options);
    ASSERT_NO_FATAL_FAILURE(StartTestpane(dialog));
    pdehost::PanelRun& panel = dialog.Result().panels[0];
    ASSERT_EQ(panel.StatusOf("Initialize"), noErr);
    Rect initialized;
    GetControlBounds(panel.userPane, &initialized);
    EXPECT_EQ(initialized.bottom - initialized.top, 120); // 100 given, 20 grown
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(panel.intf->vtable->Sync(panel.context, dialog.Session(), true), noErr);
        Rect bounds;
        GetControlBounds(panel.userPane, &bounds);
        EXPECT_EQ(bounds.top, initialized.top);
        EXPECT_EQ(bounds.left, initialized.left);
        EXPECT_EQ(bounds.bottom, initialized.bottom);
        EXPECT_EQ(bounds.right, initialized.right);
    }
    dialog.Finish();
    pdehost::RemoveJobDataFiles(dialog.Result());
}

// A bundle whose interface-builder file or resource map is missing: Prologue gets no valid
// panel (-9530, no context, nothing leaked) and the dialog goes on; Retain reports a failed open
// of the interface-builder file. Run in a separate pdehost process, where this copy is the only
// bundle with its identifier.
TEST(EntryDialogTest, PanelWithoutItsWindowsOrResourceMapGivesNoContext) {
    namespace fs = std::filesystem;
    struct {
        const char* removed;
        const char* retain;
    } cases[] = {
        {"Testpane.nib.plist", "Retain -> -"},
        {"StringLists.plist", "Retain -> 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.removed);
        fs::path dir = fs::temp_directory_path() / ("pdehost-entry-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::path bundle = dir / "Testpane.plugin";
        fs::copy(VYR_TESTPANE_BUNDLE, bundle, fs::copy_options::recursive);
        for (const auto& entry : fs::recursive_directory_iterator(bundle / "Contents/Resources")) {
            if (entry.path().filename() == c.removed) {
                fs::remove(entry.path());
            }
        }
        std::string command = std::string(VYR_PDEHOST) + " " + bundle.string() + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string output;
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) {
            output.append(buffer, n);
        }
        int status = pclose(pipe);
        fs::remove_all(dir);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
        EXPECT_NE(output.find(c.retain), std::string::npos) << output;
        EXPECT_NE(output.find("Prologue -> -9530"), std::string::npos) << output;
        EXPECT_EQ(output.find("Initialize"), std::string::npos) << output;
        EXPECT_NE(output.find("Release -> 0"), std::string::npos) << output;
    }
}

} // namespace
