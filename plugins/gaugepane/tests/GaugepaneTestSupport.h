// Gaugepane's dialog fixture: the print dialog over the Gaugepane bundle with a home of its own
// (the per-user address list) and the simulated servers, waiting for the refresh's completion,
// and reading the pane's controls and drawing.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "pdeutils/ProgressHandler.h"
#include "pdeutils/VYRTolvanePrinterPList.h"
#include "platform/cf/CFRef.h"
#include "platform/cf/CFStringUTF8.h"
#include "platform/hitoolbox/Carbon.h"
#include "platform/hitoolbox/HeadlessHost.h"
#include "platform/quickdraw/QDDisplayList.h"
#include "platform/tolv/TolvSim.h"
#include "tools/pdehost/PrintDialog.h"
#include "tools/pdehost/tests/HostTestSupport.h"

namespace gaugepane_test {

namespace fs = std::filesystem;
using pdehost::DialogResult;
using pdehost::HostAction;
using pdehost::HostOptions;

// The printer name that StoreAddress and StoredAddress use as the key in the home's address list.
inline const char* const kPrinter = "Vanta Zul-ii";

// The sample PPD without the lines naming `drop` (special options it should not have).
inline std::string SamplePPDWithout(const fs::path& folder, const std::vector<std::string>& drop) {
    // Reads the sample PPD from the test data folder and writes every line to gauge.ppd in
    // `folder`, overwriting any earlier copy; an empty `drop` copies every line, and a sample that
    // cannot be opened gives an empty file.
    std::ifstream in(std::string(VYR_TESTDATA) + "/ppd/sample.ppd");
    fs::path out = folder / "gauge.ppd";
    std::ofstream file(out);
    std::string line;
    while (std::getline(in, line)) {
        bool keep = true;
        for (const std::string& d : drop) {
            // The match is a substring search, so dropping "Duplex" also removes a line with
            // "VYRSpecialOption *DuplexMode"; a line is kept only when no name in `drop` matches.
            keep = keep && line.find("VYRSpecialOption *" + d) == std::string::npos;
        }
        if (keep) {
            file << line << "\n";
        }
    }
    return out.string();
}

class GaugepaneDialog : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder name joins the process id and the test's name, so concurrent runs and
        // separate tests never share a home; any leftover from an earlier run with the same name
        // is removed first.
        mHome = fs::temp_directory_path() /
                ("gaugepane-" + std::to_string(getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(mHome);
        fs::create_directories(mHome);
        // If HOME was unset, mOldHome stays empty and TearDown sets HOME to the empty string.
        if (const char* home = std::getenv("HOME")) {
            mOldHome = home;
        }
        // From here on, the address list under test reads and writes below mHome.
        setenv("HOME", mHome.c_str(), 1);
        tolvsim::Reset();
    }
    void TearDown() override {
        // Finishes a dialog the test left open before destroying it; HOME is restored and the
        // folder removed only after the dialog is gone.
        if (mDialog != nullptr && !mFinished) {
            Finish();
        }
        mDialog.reset();
        tolvsim::ClearFaults();
        setenv("HOME", mOldHome.c_str(), 1);
        fs::remove_all(mHome);
        // Drops events the dialog left on the main queue so they do not reach the next test.
        FlushEventQueue(GetMainEventQueue());
    }

    // Stores the printer's server address (and two-way flag) in the home's address list.
    void StoreAddress(const char* address, bool twoWay = false) {
        // ASSERT in a helper returns from this helper only; the calling test carries on after a
        // failed Add or Save.
        VYRTolvanePrinterPList list;
        CFRef<CFStringRef> name(
            CFStringCreateWithCString(nullptr, kPrinter, kCFStringEncodingUTF8));
        CFRef<CFStringRef> text(CFStringCreateWithCString(nullptr, address, kCFStringEncodingUTF8));
        ASSERT_TRUE(list.Add(name.get(), text.get(), twoWay));
        ASSERT_TRUE(list.Save());
    }
    std::string StoredAddress(bool* twoWay = nullptr) {
        VYRTolvanePrinterPList list;
        CFRef<CFStringRef> name(
            CFStringCreateWithCString(nullptr, kPrinter, kCFStringEncodingUTF8));
        if (twoWay != nullptr) {
            *twoWay = list.getIPEnabled(name.get());
        }
        // Looks up the entry keyed by kPrinter.
        return CFStringToUTF8(list.Find(name.get()));
    }

    // The dialog with the panel open; `answers` play the dialogs it shows.
    void Open(std::string ppd = "", std::vector<std::string> answers = {},
              std::string settingsFile = "", std::vector<pdehost::HostSetting> settings = {}) {
        HostOptions options;
        options.ppd = ppd;
        options.settingsFile = settingsFile;
        options.settings = std::move(settings);
        options.home = mHome.string();
        options.reinitialize = mReinitialize;
        // Each answer goes through the host's own argument parser, so it uses the command-line
        // syntax; only the first parsed answer is kept.
        for (const std::string& a : answers) {
            std::vector<std::string> args = {"--answer", a, VYR_GAUGEPANE_BUNDLE};
            std::string error;
            HostOptions parsed;
            ASSERT_TRUE(pdehost::ParseArguments(args, parsed, error)) << error;
            options.answers.push_back(parsed.answers.at(0));
        }
        // The count is taken before the dialog exists, so the refresh started by Start also counts
        // as a new completion.
        mCompletionsBefore = _CountDispatchedCommands(kCompletionCommand);
        mDialog = std::make_unique<pdehost::PrintDialog>(options);
        mFinished = false;
        std::string error;
        // Setup, Load and Start must run in this order; if an assertion stops here, mDialog is
        // still set and TearDown finishes it.
        ASSERT_TRUE(mDialog->Setup(error)) << error;
        ASSERT_TRUE(mDialog->Load(VYR_GAUGEPANE_BUNDLE, error)) << error;
        mDialog->Start();
    }

    // Pumps the main queue until one more refresh completed (bounded: 20 s).
    bool WaitForCompletion() {
        // 400 waits of 0.05 s bound the wait to 20 s.
        for (int i = 0; i < 400; ++i) {
            if (_CountDispatchedCommands(kCompletionCommand) > mCompletionsBefore) {
                // Storing the new count makes the next call wait for a further completion; pumping
                // lets the completion's handling run before the test reads the pane.
                mCompletionsBefore = _CountDispatchedCommands(kCompletionCommand);
                _PumpEvents();
                return true;
            }
            _WaitForEvents(0.05);
        }
        return false;
    }

    const DialogResult& Finish() {
        // Set first so TearDown does not finish the dialog a second time.
        mFinished = true;
        return pdehost::testsupport::FinishDialog(*mDialog);
    }

    std::vector<std::pair<std::string, std::string>> Summary() {
        // Throws when the dialog reported no panels.
        return Finish().panels.at(0).summary;
    }

    WindowRef Window() const { return mDialog->Window(); }

    // Gives nullptr when the window has no control with this id.
    ControlRef Control(OSType signature, SInt32 id) const {
        ControlID cid = {signature, id};
        ControlRef control = nullptr;
        GetControlByID(Window(), &cid, &control);
        return control;
    }
    Rect Bounds(OSType signature, SInt32 id) const {
        Rect r{0, 0, 0, 0};
        GetControlBounds(Control(signature, id), &r);
        return r;
    }
    std::string Label(SInt32 id, OSType signature = 0) const {
        ControlRef control = Control(signature, id);
        CFStringRef text = nullptr;
        if (control == nullptr ||
            GetControlData(control, kControlEntireControl, kControlStaticTextCFStringTag,
                           sizeof text, &text, nullptr) != noErr) {
            // "(none)" covers both a missing control and one whose text cannot be read.
            return "(none)";
        }
        std::string s = CFStringToUTF8(text);
        CFRelease(text);
        return s;
    }
    bool Visible(OSType signature, SInt32 id) const {
        ControlRef control = Control(signature, id);
        return control != nullptr && IsControlVisible(control);
    }
    // The drawing recorded for the window's port; ClearDrawing empties it, so a later call shows
    // only what was drawn since.
    std::vector<qd::DisplayItem> Drawing() const {
        return qd::displayList(GetWindowPort(Window()));
    }
    void ClearDrawing() const { qd::clearDisplayList(GetWindowPort(Window())); }

    fs::path mHome;
    std::string mOldHome;
    std::unique_ptr<pdehost::PrintDialog> mDialog;
    bool mFinished = false;
    bool mReinitialize = false; // Sync with reinitialisation between Initialize and Open
    ItemCount mCompletionsBefore = 0;
};

} // namespace gaugepane_test
