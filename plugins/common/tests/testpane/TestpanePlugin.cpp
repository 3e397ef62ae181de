// Testpane: a small panel on the shared entry, for the entry's and the host's tests. It moves the
// dialog window on Open, builds its pane from its window-description file (a check box, an edit
// field, a radio group, a push button with a command), counts the hits and takes the commands
// that reach it, keeps a count of its commits in the print settings ticket, adds one job record
// per commit and shows its controls' state in its summary lines. Like a pane that lays itself out
// from the room it is given, each build makes the user pane 20 pixels taller; its last summary
// lines tell whether its resource map was current when the model was built and when the summary
// is asked for.
#include "pdeutils/JobTicket.h"
#include "pdeutils/PDEIdentity.h"
#include "pdeutils/VYRJobTicket.h"
#include "plugins/common/PDEInterface.h"
#include "plugins/common/PDEPanel.h"
#include "plugins/common/PDEPluginIdentity.h"

#include <new>
#include <string>

namespace {

constexpr OSType kTestSignature = 0x54657374; // 'Test'

class TestpanePanel : public PDEPanel {
public:
    ~TestpanePanel() override {
        for (EventHandlerRef handler : mHandlers) {
            if (handler != nullptr) {
                RemoveEventHandler(handler);
            }
        }
    }

protected:
    OSStatus BuildModel(VYRJobTicket&, PrintSettingsTicket&) override {
        mHasModel = true;
        mMapCurrentAtBuild = OwnMapCurrent();
        GrowUserPane();
        return BuildPane();
    }
    OSStatus RebuildModel(VYRJobTicket&, PrintSettingsTicket&) override {
        mHasModel = true;
        GrowUserPane();
        return mPaneBuilt ? OSStatus(noErr) : BuildPane();
    }
    OSStatus CommitModel(VYRJobTicket& jobTicket, PrintSettingsTicket& settings) override {
        ++mCommits;
        static const char record[] = "% Testpane commit\n";
        if (!jobTicket.Add(70, record, sizeof(record) - 1)) {
            return memFullErr;
        }
        return settings.Set(GetBundleID(), CFSTR("com.vanta.testpane.Commits"), mCommits, false);
    }
    int GetSummaryLine(CFMutableStringRef title, CFMutableStringRef value) override {
        static const char* const titles[] = {"Testpane", "Check",   "Text",         "Choice",
                                             "Hits",     "Command", "Map at build", "Map now"};
        if (mLine >= 8 || (mLine > 0 && !mPaneBuilt)) {
            mLine = 0;
            return 0;
        }
        CFStringAppendCString(title, titles[mLine], kCFStringEncodingUTF8);
        switch (mLine) {
        case 0:
            CFStringReplaceAll(value, mTitle ? mTitle.get() : CFSTR(""));
            break;
        case 1:
            AppendNumber(value, GetControl32BitValue(Control(1)));
            break;
        case 2: {
            CFStringRef text = nullptr;
            if (GetControlData(Control(2), kControlEntireControl, kControlEditTextCFStringTag,
                               sizeof(text), &text, nullptr) == noErr &&
                text != nullptr) {
                CFStringAppend(value, text);
                CFRelease(text);
            }
            break;
        }
        case 3:
            AppendNumber(value, GetControl32BitValue(Control(3)));
            break;
        case 4:
            AppendNumber(value, mHits);
            break;
        case 5:
            for (int shift = 24; shift >= 0; shift -= 8) {
                char c[2] = {char((mLastCommand >> shift) & 0xFF), 0};
                CFStringAppendCString(value, mLastCommand != 0 ? c : "", kCFStringEncodingUTF8);
            }
            break;
        case 6:
            AppendCurrent(value, mMapCurrentAtBuild);
            break;
        case 7:
            AppendCurrent(value, OwnMapCurrent());
            break;
        }
        ++mLine;
        return 1;
    }
    bool HasModel() const override { return mHasModel; }
    // The pane's controls belong to the dialog's user pane and stay with it.
    void DeleteModel() override { mHasModel = false; }

private:
    // The controls of the "Testpane" window, moved into the dialog's user pane.
    OSStatus BuildPane() {
        WindowRef window = nullptr;
        OSStatus status = CreateWindowFromNib(mNibRef, CFSTR("Testpane"), &window);
        if (status != noErr) {
            return status;
        }
        ControlRef root = nullptr;
        UInt16 count = 0;
        GetRootControl(window, &root);
        CountSubControls(root, &count);
        for (UInt16 i = 0; i < count && status == noErr; ++i) {
            ControlRef control = nullptr;
            status = GetIndexedSubControl(root, 1, &control);
            if (status == noErr) {
                status = EmbedControl(control, mParentUserPane);
            }
        }
        DisposeWindow(window);
        if (status != noErr) {
            return status;
        }
        static const EventTypeSpec hit = {kEventClassControl, kEventControlHit};
        static const EventTypeSpec command = {kEventClassCommand, kEventCommandProcess};
        InstallControlEventHandler(mParentUserPane, HandleEvent, 1, &hit, this, &mHandlers[0]);
        InstallWindowEventHandler(GetControlOwner(mParentUserPane), HandleEvent, 1, &command, this,
                                  &mHandlers[1]);
        mPaneBuilt = true;
        return noErr;
    }

    ControlRef Control(SInt32 id) const {
        ControlID controlID = {kTestSignature, id};
        ControlRef control = nullptr;
        GetControlByID(GetControlOwner(mParentUserPane), &controlID, &control);
        return control;
    }

    // The bundle's map is the current resource file, and its string list answers.
    bool OwnMapCurrent() const {
        Str255 text = {0};
        GetIndString(text, 128, 1);
        return mResFile != -1 && CurResFile() == mResFile && text[0] != 0;
    }

    void GrowUserPane() {
        Rect bounds;
        GetControlBounds(mParentUserPane, &bounds);
        bounds.bottom = SInt16(bounds.bottom + 20);
        SetControlBounds(mParentUserPane, &bounds);
    }

    static void AppendCurrent(CFMutableStringRef string, bool current) {
        CFStringAppendCString(string, current ? "current" : "not current", kCFStringEncodingUTF8);
    }

    static void AppendNumber(CFMutableStringRef string, SInt32 n) {
        CFStringAppendCString(string, std::to_string(n).c_str(), kCFStringEncodingUTF8);
    }

    // Counts the hits that reach the pane and takes the window's commands.
    static OSStatus HandleEvent(EventHandlerCallRef, EventRef event, void* userData) {
        auto* panel = static_cast<TestpanePanel*>(userData);
        if (GetEventClass(event) == kEventClassControl) {
            ++panel->mHits;
            return eventNotHandledErr;
        }
        HICommand command{};
        if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr,
                              sizeof(command), nullptr, &command) != noErr) {
            return eventNotHandledErr;
        }
        panel->mLastCommand = command.commandID;
        return noErr;
    }

    bool mHasModel = false;
    bool mPaneBuilt = false;
    bool mMapCurrentAtBuild = false;
    int mLine = 0;
    SInt32 mCommits = 0;
    SInt32 mHits = 0;
    UInt32 mLastCommand = 0;
    EventHandlerRef mHandlers[2] = {nullptr, nullptr};
};

} // namespace

const PDEPluginIdentity gPDEPluginIdentity = {
    0x54455354 /* 'TEST' */,
    kVYRVendorPrefix ".print.pde.Testpane",
    "Testpane",
    400,
    100,
    true,
    true,
    true,
};

PDEPanel* CreatePDEPanel() {
    return new (std::nothrow) TestpanePanel();
}

PDE_EXPORT void* TestpanePluginFactory(CFAllocatorRef allocator, CFUUIDRef typeID) {
    return PDEPluginFactory(allocator, typeID);
}
