// The check's first-connection path and the two-way server-address dialog, through the toolkit
// with a scripted user, a loopback peer for the server and a fresh home for the printer address
// list.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "CSecureAccessClient.h"
#include "DialogTestSupport.h"
#include "TavrelServerPeer.h"
#include "TestPanel.h"
#include "pdeutils/VYRTolvanePrinterPList.h"
#include "platform/hitoolbox/HeadlessHost.h"

using namespace guardpane_test;

namespace {

constexpr const char* kPrinter = "Tavrel Zul-ii SA";

// The printer's address in the list file.
std::string Listed() {
    VYRTolvanePrinterPList list;
    CFRef<CFStringRef> name(CFStringCreateWithCString(nullptr, kPrinter, kCFStringEncodingUTF8));
    CFStringRef address = list.Find(name.get());
    return address ? CFStringToUTF8(address) : "(not listed)";
}

using ThreadedAddressDialog = DialogTest;

// A panel for the printer kPrinter.
struct PrinterPanel : TestPanel {
    explicit PrinterPanel(const char* address, WindowRef window = nullptr)
        : TestPanel("", "", "", address, window, kPrinter) {}
};

// Types the address into the two-way dialog and presses one of its buttons.
Script::Step Answer(const char* address, const char (&button)[5], std::string* shown = nullptr) {
    return [=](WindowRef w) {
        ASSERT_TRUE(Has(w, "paed", 0));
        if (shown)
            *shown = Shown(w, "paed", 0);
        Type(w, "paed", 0, address);
        Click(w, button);
    };
}

} // namespace

TEST_F(ThreadedAddressDialog, EnteredAddressIsStoredAndTried) {
    struct Case {
        const char* name;
        const char* typed;
        bool accepting; // the peer at the address
        bool expected;
        const char* address; // the record's afterwards
        bool firstConnection;
    };
    const Case cases[] = {
        {"an address that refuses", "127.0.0.1", false, false, "127.0.0.1", true},
        {"an address that connects", "127.0.0.1", true, true, "127.0.0.1", false},
        {"a host name", "localhost", true, true, "127.0.0.1", false},
        {"an empty address", "", false, true, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TavrelServerPeer peer(c.accepting ? std::vector<PeerAnswer>{{{}, true}}
                                          : std::vector<PeerAnswer>{});
        PrinterPanel panel("10.0.0.9");
        panel.Data().initialConnection = true;
        CSecureAccessClient client(panel.get(), c.accepting ? peer.Port() : RefusingPort());
        std::string shown;
        Script user({Answer(c.typed, "ok  ", &shown)});
        EXPECT_EQ(client.DoIPAddressDialog(nullptr), c.expected);
        EXPECT_TRUE(user.Finished());
        EXPECT_EQ(shown, "10.0.0.9"); // nothing listed yet: the record's address
        EXPECT_EQ(panel.ServerAddress(), c.address);
        EXPECT_EQ(panel.Data().initialConnection, c.firstConnection);
        EXPECT_EQ(Listed(), c.typed); // as typed
    }
}

TEST_F(ThreadedAddressDialog, StartsFromTheListedAddressAndCancelChangesNothing) {
    PrinterPanel panel("10.0.0.9");
    {
        CFRef<CFStringRef> name(
            CFStringCreateWithCString(nullptr, kPrinter, kCFStringEncodingUTF8));
        panel.get()->PrinterList().Add(name.get(), CFSTR("192.0.2.7"), true);
    }
    CSecureAccessClient client(panel.get(), RefusingPort());
    std::string shown;
    Script user({Answer("127.0.0.1", "not!", &shown)});
    EXPECT_FALSE(client.DoIPAddressDialog(nullptr));
    EXPECT_EQ(shown, "192.0.2.7");
    EXPECT_EQ(panel.ServerAddress(), "10.0.0.9");
    EXPECT_EQ(Listed(), "(not listed)"); // never saved
}

// A list holding a control character, and one that does not parse: the typed address is stored
// with the printers that could be read, and the old list is kept under another name with an
// alert that says where.
TEST_F(ThreadedAddressDialog, AnUnreadableListIsKeptAsideAndTheAddressStored) {
    const std::pair<std::string, const char*> files[] = {
        {"<plist version=\"1.0\"><array><string>Other</string><string>a\x01</string><true/>"
         "<string>Lab</string><string>10.1.1.1</string><true/></array></plist>",
         "10.1.1.1"},
        {"not a property list", "(not listed)"},
    };
    for (const auto& [file, lab] : files) {
        PrinterPanel panel("");
        const std::string list = std::string(std::getenv("HOME")) + kTolvanePrinterListPath;
        std::filesystem::create_directories(std::filesystem::path(list).parent_path());
        std::ofstream(list, std::ios::binary) << file;
        _ClearAlertRecords();
        CSecureAccessClient client(panel.get(), RefusingPort());
        Script user({Answer("127.0.0.1", "ok  ")});
        client.DoIPAddressDialog(nullptr);
        EXPECT_EQ(Listed(), "127.0.0.1");
        VYRTolvanePrinterPList after;
        EXPECT_EQ(after.Find(CFSTR("Lab")) ? CFStringToUTF8(after.Find(CFSTR("Lab")))
                                           : "(not listed)",
                  lab);
        std::ifstream kept(list + ".unreadable", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), file);
        CFStringRef where = nullptr;
        ASSERT_EQ(_CountAlerts(), 1u);
        ASSERT_EQ(_CopyAlertRecord(0, nullptr, nullptr, &where, nullptr), noErr);
        EXPECT_EQ(CFStringToUTF8(where), list + ".unreadable");
        CFRelease(where);
    }
}

TEST_F(ThreadedAddressDialog, CheckStartsWithTheAddressDialogOnTheFirstConnection) {
    // The address dialog, then the settings: secure access is off on the server.
    std::string settings(521, '\0');
    TavrelServerPeer peer({{{}, true}, {{"200", settings}}});
    Rect bounds{100, 100, 400, 600};
    WindowRef printerWindow = nullptr;
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardHandlerAttribute, &bounds,
                              &printerWindow),
              noErr);
    {
        PrinterPanel panel("", printerWindow);
        panel.Data().initialConnection = true;
        CSecureAccessClient client(panel.get(), peer.Port());
        Script user({Answer("127.0.0.1", "ok  ")});
        EXPECT_TRUE(client.DoSecureAccessValidation());
        EXPECT_TRUE(user.Finished());
        EXPECT_FALSE(panel.Data().initialConnection);
        EXPECT_EQ(peer.Requests().size(), 2u);
    }
    DisposeWindow(printerWindow);
}

TEST_F(ThreadedAddressDialog, UnreachableServerFailsTheCheckWithItsMessage) {
    TestPanel panel("", "", "", "127.0.0.1");
    CSecureAccessClient client(panel.get(), RefusingPort());
    std::string shown;
    Script user({[&](WindowRef w) {
        shown = Shown(w, "Aerr", 10);
        Click(w, "aeOK");
    }});
    EXPECT_FALSE(client.DoSecureAccessValidation());
    EXPECT_EQ(shown, "The print server cannot be reached. Check the server address and try again.");
}
