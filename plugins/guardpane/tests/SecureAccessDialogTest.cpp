// The secure-access check and its dialogs through the toolkit, the user played by scripts and
// the server by a loopback peer.
#include <string>

#include "CSecureAccessClient.h"
#include "DialogTestSupport.h"
#include "TavrelControls.h"
#include "TavrelServerPeer.h"
#include "TestPanel.h"
#include "voskan/CUtilsPB.h"

using namespace guardpane_test;

namespace {

// The server's settings reply: secure access on or off and the three requirements.
PeerAnswer Settings(bool on, bool user, bool password, bool account) {
    std::string record(521, '\0');
    record[1] = on;
    record[2] = user;
    record[4] = password;
    record[5] = account;
    record.replace(9, 18, "Ask the help desk.");
    record.replace(265, 16, "help@example.com");
    return {{"200", record}};
}

std::string Validation(const std::string& entries) {
    std::string body =
        std::string("\0\x03", 2) + "101" + '\0' + static_cast<char>(entries.size()) + entries;
    return std::string("SCAC\0\0\0", 7) + static_cast<char>(body.size()) + body;
}

void PutScrapText(const std::string& text) {
    ScrapRef scrap = nullptr;
    ClearCurrentScrap();
    GetCurrentScrap(&scrap);
    PutScrapFlavor(scrap, kScrapFlavorTypeText, kScrapFlavorMaskNone, Size(text.size()),
                   text.data());
}

const char kRequired[] = "Required";
const char kOptional[] = "Optional";
const char kNoSettings[] =
    "The secure-access settings could not be obtained from the print server.";

using ThreadedSecureAccessDialog = DialogTest;

constexpr UInt32 kPrintCommand = FourCC("prnt");

// The print dialog's window with its default Print button, whose command the window counts.
struct PrintWindow {
    PrintWindow() {
        Rect bounds{0, 0, 700, 700};
        CreateNewWindow(kDocumentWindowClass, 0, &bounds, &window);
        Rect buttonBounds{650, 600, 670, 680};
        CreatePushButtonControl(window, &buttonBounds, CFSTR("Print"), &button);
        SetControlCommandID(button, kPrintCommand);
        SetWindowDefaultButton(window, button);
        const EventTypeSpec process{kEventClassCommand, kEventCommandProcess};
        InstallWindowEventHandler(window, CountPrint, 1, &process, &printed, nullptr);
    }
    ~PrintWindow() { DisposeWindow(window); }
    static OSStatus CountPrint(EventHandlerCallRef, EventRef event, void* count) {
        HICommand command{};
        GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command,
                          nullptr, &command);
        if (command.commandID != kPrintCommand)
            return eventNotHandledErr;
        ++*static_cast<int*>(count);
        return noErr;
    }
    WindowRef window = nullptr;
    ControlRef button = nullptr;
    int printed = 0;
};

// Sets a field's text as a program would, past its key filter (the password data of a password
// field).
void SetFieldText(WindowRef window, SInt32 id, const std::string& text, bool password) {
    CFRef<CFStringRef> s(
        CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(text.data()),
                                CFIndex(text.size()), kCFStringEncodingUTF8, false));
    CFStringRef value = s.get();
    SetControlData(Control(window, "SecA", id), kControlEntireControl,
                   password ? kControlEditTextPasswordCFStringTag : kControlEditTextCFStringTag,
                   sizeof value, &value);
}

std::string Text(ConstStr255Param text) {
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

} // namespace

TEST_F(ThreadedSecureAccessDialog, ChecksThatNeedNoDialog) {
    struct Case {
        const char* name;
        std::vector<PeerAnswer> answers;
        const char *owner, *password, *account;
        bool expected;
    };
    const Case cases[] = {
        {"secure access off on the server", {Settings(false, true, true, true)}, "", "", "", true},
        {"stored entries the server accepts",
         {Settings(true, true, true, true), {{"201"}}},
         "anna",
         "pw12",
         "4711",
         true},
        {"only the required entries stored",
         {Settings(true, true, false, false), {{"201"}}},
         "anna",
         "",
         "",
         true},
        {"a communication error while validating lets the job go",
         {Settings(true, true, true, true), {{"300"}}},
         "anna",
         "pw12",
         "4711",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TavrelServerPeer peer(c.answers);
        TestPanel panel(c.owner, c.password, c.account, "127.0.0.1");
        CSecureAccessClient client(panel.get(), peer.Port());
        Script user({}); // no window may come up
        EXPECT_EQ(client.DoValidateDocInfo(), c.expected);
        EXPECT_EQ(peer.Requests().size(), c.answers.size());
    }
}

TEST_F(ThreadedSecureAccessDialog, SettingsThatCannotBeHadFailTheCheck) {
    TavrelServerPeer peer({{{"300"}}});
    TestPanel panel("", "", "", "127.0.0.1");
    CSecureAccessClient client(panel.get(), peer.Port());
    UInt32 beeps = _SysBeepCount();
    std::string shown;
    Script user({[&](WindowRef w) {
        ASSERT_TRUE(Has(w, "Aerr", 10));
        shown = Shown(w, "Aerr", 10);
        WindowRef parent = nullptr;
        EXPECT_EQ(GetSheetWindowParent(w, &parent), windowWrongStateErr);
        Click(w, "aeOK");
    }});
    EXPECT_FALSE(client.DoValidateDocInfo());
    EXPECT_TRUE(user.Finished());
    EXPECT_EQ(shown, kNoSettings);
    EXPECT_EQ(_SysBeepCount() - beeps, 1u);
}

// The dialog shows which fields the server requires, takes the entries and has them validated.
TEST_F(ThreadedSecureAccessDialog, DialogShowsRequiredFieldsAndValidates) {
    TavrelServerPeer peer({Settings(true, true, false, true), {{"201"}}});
    TestPanel panel("anna", "", "", "127.0.0.1");
    CSecureAccessClient client(panel.get(), peer.Port());
    Script user({[&](WindowRef w) {
        ASSERT_TRUE(Has(w, "SecA", 10));
        EXPECT_EQ(Shown(w, "SecA", 13), kRequired);
        EXPECT_EQ(Shown(w, "SecA", 14), kOptional);
        EXPECT_EQ(Shown(w, "SecA", 15), kRequired);
        EXPECT_EQ(Shown(w, "SecA", 10), "anna");
        ControlRef focus = nullptr;
        GetKeyboardFocus(w, &focus);
        EXPECT_EQ(focus, Control(w, "SecA", 10));
        Type(w, "SecA", 11, "pw12");
        EXPECT_EQ(Password(w, "SecA", 11), "pw12");
        EXPECT_EQ(Shown(w, "SecA", 11), "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2");
        Type(w, "SecA", 12, "4711");
        Click(w, "saOK");
    }});
    EXPECT_TRUE(client.DoValidateDocInfo());
    EXPECT_TRUE(user.Finished());
    std::vector<std::string> requests = peer.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1], Validation("anna\tpw12\t4711\r"));
    Str255 name, password, account, address;
    client.GetUserInfo(name, password, account, address);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(password + 1), password[0]), "pw12");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(account + 1), account[0]), "4711");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(address + 1), address[0]), "127.0.0.1");
}

// A refusal shows the validation message, on the dialog as a sheet, and the dialog stays open.
TEST_F(ThreadedSecureAccessDialog, RefusalShowsTheMessageAndKeepsTheDialogOpen) {
    TavrelServerPeer peer(
        {Settings(true, true, true, true), {{"301", "001000"}}, {{"301", "100010"}}, {{"201"}}});
    TestPanel panel("anna", "wrong", "4711", "127.0.0.1");
    CSecureAccessClient client(panel.get(), peer.Port());
    WindowRef dialog = nullptr;
    Script user({
        [&](WindowRef w) { // the stored entries were refused: the message, without a parent
            ASSERT_TRUE(Has(w, "vald", 10));
            EXPECT_EQ(Shown(w, "vald", 10), "The password is not valid.");
            EXPECT_EQ(Shown(w, "vald", 11), "Ask the help desk.");
            EXPECT_EQ(Shown(w, "vald", 12), "help@example.com");
            Click(w, "vaOK");
        },
        [&](WindowRef w) {
            dialog = w;
            ASSERT_TRUE(Has(w, "SecA", 11));
            Type(w, "SecA", 11, "pw12");
            Click(w, "saOK");
        },
        [&](WindowRef w) { // refused again: the sheet lists the user name and the account
            ASSERT_TRUE(Has(w, "vald", 10));
            WindowRef parent = nullptr;
            EXPECT_EQ(GetSheetWindowParent(w, &parent), noErr);
            EXPECT_EQ(parent, dialog);
            EXPECT_EQ(Shown(w, "vald", 10),
                      "The user name is not valid.\rThe account number is not valid.");
            Click(w, "vaOK");
        },
        [&](WindowRef w) {
            EXPECT_EQ(w, dialog);
            EXPECT_TRUE(IsWindowVisible(w));
            Click(w, "saOK");
        },
    });
    EXPECT_TRUE(client.DoValidateDocInfo());
    EXPECT_TRUE(user.Finished());
    EXPECT_EQ(peer.Requests().size(), 4u);
}

TEST_F(ThreadedSecureAccessDialog, CancelAndCommunicationErrorEndTheDialogCancelled) {
    struct Case {
        const char* name;
        std::vector<PeerAnswer> answers;
        std::vector<Script::Step> steps;
        std::string error; // the error sheet's text, if one comes up
    };
    std::string error;
    const Case cases[] = {
        {"Cancel", {Settings(true, true, true, true)}, {[](WindowRef w) { Click(w, "saCL"); }}, ""},
        {"the server drops the connection",
         {Settings(true, true, true, true), {{}}},
         {[](WindowRef w) {
              Type(w, "SecA", 10, "anna");
              Click(w, "saOK");
          },
          [&](WindowRef w) {
              ASSERT_TRUE(Has(w, "Aerr", 10));
              error = Shown(w, "Aerr", 10);
              Click(w, "aeOK");
          }},
         kNoSettings},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        error.clear();
        TavrelServerPeer peer(c.answers);
        TestPanel panel("", "", "", "127.0.0.1");
        CSecureAccessClient client(panel.get(), peer.Port());
        Script user(c.steps);
        EXPECT_FALSE(client.DoValidateDocInfo());
        EXPECT_TRUE(user.Finished());
        EXPECT_EQ(peer.Requests().size(), c.answers.size());
        EXPECT_EQ(error, c.error);
    }
}

// The fields take no more than their limits, only letters and digits for the password, and no
// TAB or CR from a paste.
TEST_F(ThreadedSecureAccessDialog, FieldsKeepTheirLimits) {
    TavrelServerPeer peer({Settings(true, true, true, true)});
    TestPanel panel("", "", "", "127.0.0.1");
    CSecureAccessClient client(panel.get(), peer.Port());
    UInt32 beeps = 0;
    Script user({[&](WindowRef w) {
        UInt32 before = _SysBeepCount();
        Type(w, "SecA", 10, "abcdefghijklmnopqrstuvwxyz");
        EXPECT_EQ(Shown(w, "SecA", 10), "abcdefghijklmnopqrstuvwx");
        Type(w, "SecA", 11, "ab!c 123456789");
        EXPECT_EQ(Password(w, "SecA", 11), "abc12345");
        Type(w, "SecA", 11, "");
        PutScrapText("ab;cd");
        EXPECT_EQ(Press(w, kHICommandPaste), noErr); // refused, as typing would be
        EXPECT_EQ(Password(w, "SecA", 11), "");
        PutScrapText("Secret7");
        EXPECT_EQ(Press(w, kHICommandPaste), noErr);
        EXPECT_EQ(Password(w, "SecA", 11), "Secret7");
        Type(w, "SecA", 12, "");
        ASSERT_EQ(_PasteText(w, "12\t34\r56"), noErr);
        EXPECT_EQ(Shown(w, "SecA", 12), "123456");
        ASSERT_EQ(_PasteText(w, std::string(40, '7').c_str()), noErr);
        EXPECT_EQ(Shown(w, "SecA", 12).size(), 32u);
        // The limit counts the record's bytes: 20 "é" (40 bytes) keep 16, never half of one.
        Type(w, "SecA", 12, "");
        std::string kept, rest;
        for (int i = 0; i < 20; ++i)
            (i < 16 ? kept : rest) += "\xC3\xA9";
        ASSERT_EQ(_PasteText(w, (kept + rest).c_str()), noErr);
        EXPECT_EQ(Shown(w, "SecA", 12), kept);
        beeps = _SysBeepCount() - before;
        Click(w, "saCL");
    }});
    EXPECT_FALSE(client.DoValidateDocInfo());
    EXPECT_EQ(beeps, 2u + 6u + 1u + 1u + 1u + 1u); // two letters, six keys, four pastes
}

// The 'IPad' server-address dialog: an address that connects is stored; one that does not
// shows the error on the dialog, which stays open.
TEST_F(ThreadedSecureAccessDialog, AddressDialogStoresAnAddressThatConnects) {
    struct Case {
        const char* name;
        bool accepting;
    };
    for (const Case& c : {Case{"accepting peer", true}, Case{"refusing peer", false}}) {
        SCOPED_TRACE(c.name);
        TavrelServerPeer peer(c.accepting ? std::vector<PeerAnswer>{{{}, true}}
                                          : std::vector<PeerAnswer>{});
        TestPanel panel("", "", "", "");
        panel.Data().initialConnection = true;
        CSecureAccessClient client(panel.get(), c.accepting ? peer.Port() : RefusingPort());
        WindowRef window = nullptr;
        ASSERT_EQ(CUtilsPB::GetWindowFromNIB(CFSTR("IPAddressWindow"), &window,
                                             CFSTR("com.vanta.print.pde.Guardpane"),
                                             CFSTR("Tavrel")),
                  noErr);
        CSecureAccessClient::DialogState state{&client, window, nullptr, false};
        const EventTypeSpec commands{kEventClassCommand, kEventCommandProcess};
        InstallWindowEventHandler(window, CSecureAccessClient::IPAddressDlgEventHandler, 1,
                                  &commands, &state, nullptr);
        std::string error;
        std::vector<Script::Step> steps{[](WindowRef w) {
            Type(w, "IPad", 10, "127.0.0.1");
            Click(w, "ipOK");
        }};
        if (!c.accepting) {
            steps.push_back([&](WindowRef w) {
                error = Shown(w, "Aerr", 10);
                Click(w, "aeOK");
            });
            steps.push_back([&](WindowRef w) {
                EXPECT_EQ(w, window);
                Click(w, "ipCL");
            });
        }
        Script user(steps);
        ShowWindow(window);
        RunAppModalLoopForWindow(window);
        DisposeWindow(window);
        EXPECT_TRUE(user.Finished());
        EXPECT_EQ(state.accepted, c.accepting);
        EXPECT_EQ(panel.ServerAddress(), "127.0.0.1");
        EXPECT_EQ(panel.Data().initialConnection, !c.accepting);
        EXPECT_EQ(error, c.accepting ? ""
                                     : "No print server answers at this address. Enter another "
                                       "address.");
    }
}

// The panel's side of secure access (the default button's check): an accepted user's entries
// come back into the record and are saved; a refusal reports false so the button does nothing.
TEST_F(ThreadedSecureAccessDialog, PanelCheckSavesAcceptedEntriesAndRefusesOtherwise) {
    {
        // The connection test, the settings, the validation.
        TavrelServerPeer peer({{}, Settings(true, true, true, true), {{"201"}}});
        TestPanel panel("anna", "pw12", "4711", "127.0.0.1");
        panel.get()->SetSecureAccessPort(peer.Port());
        Script user({}); // stored entries the server accepts: no window comes up
        EXPECT_TRUE(panel.get()->DoSecureAccess());
        EXPECT_EQ(peer.Requests().size(), 3u);
        CFStringRef domain = panel.get()->ModelInfo().GetTavrelPrefName();
        CFRef<CFPropertyListRef> account(
            CFPreferencesCopyAppValue(CFSTR("TavrelInfo_AccountNumberText"), domain));
        CFRef<CFPropertyListRef> address(
            CFPreferencesCopyAppValue(CFSTR("TavrelInfo_ServerIPAddressText"), domain));
        ASSERT_TRUE(account && address);
        EXPECT_TRUE(CFEqual(account.get(), CFSTR("4711")));
        EXPECT_TRUE(CFEqual(address.get(), CFSTR("127.0.0.1")));
    }
    {
        TestPanel panel("anna", "pw12", "4711", "127.0.0.1");
        panel.get()->SetSecureAccessPort(RefusingPort());
        Script user({[&](WindowRef w) { // the server cannot be reached: its message, then OK
            ASSERT_TRUE(Has(w, "Aerr", 10));
            Click(w, "aeOK");
        }});
        EXPECT_FALSE(panel.get()->DoSecureAccess());
        EXPECT_TRUE(user.Finished());
    }
}

// The secure-access panel's check on the print dialog's default button, in a window with the
// panes installed: nothing is stored, so the user types the entries into the dialog. Refused (the
// user gives up), the click is consumed and the button does nothing; accepted, the entries come
// back into the panel, are saved, and the button acts.
TEST_F(ThreadedSecureAccessDialog, DefaultButtonActsOnlyWhenSecureAccessIsGranted) {
    struct Case {
        const char* name;
        std::vector<std::string> verdict; // on the typed entries
        bool acts;
    };
    const Case cases[] = {{"refused", {"301", "001000"}, false}, {"accepted", {"201"}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The connection test, the settings, the verdict on the typed entries.
        std::vector<PeerAnswer> answers{{}, Settings(true, true, true, true), {c.verdict}};
        TavrelServerPeer peer(answers);
        PrintWindow print;
        ASSERT_NE(print.button, nullptr);
        WindowRef window = print.window;
        ControlRef button = print.button;
        const int& printed = print.printed;
        {
            TestPanel panel("", "", "", "", window, "Tavrel Zul-ii SA");
            CTavrelOptions& options = *panel.get();
            OpenedPPD ppd("TavrelZulSA.ppd");
            ASSERT_NE(ppd.Get(), nullptr);
            options.SetCUPSPPD(ppd.Take());
            ASSERT_EQ(options.InstallTavrelControlsInUI(), noErr);
            ASSERT_TRUE(options.IsSecureAccessOn());
            options.SetSecureAccessPort(peer.Port());
            options.SetTavrelTextEditField(kInfoSig, kServerAddressField, "127.0.0.1", false);
            options.Data().initialConnection = false;
            std::vector<Script::Step> steps{[](WindowRef w) {
                Type(w, "SecA", 10, "anna");
                Type(w, "SecA", 11, "pw12");
                Type(w, "SecA", 12, "4711");
                Click(w, "saOK");
            }};
            if (!c.acts) { // refused: the sheet, then Cancel on the dialog
                steps.push_back([](WindowRef w) {
                    ASSERT_TRUE(Has(w, "vald", 10));
                    Click(w, "vaOK");
                });
                steps.push_back([](WindowRef w) { Click(w, "saCL"); });
            }
            Script user(steps);
            ASSERT_EQ(_ClickControl(button, kControlButtonPart, 0), noErr);
            EXPECT_TRUE(user.Finished());
            EXPECT_EQ(printed, c.acts ? 1 : 0);
            EXPECT_EQ(peer.Requests().size(), answers.size());
            CFStringRef domain = options.ModelInfo().GetTavrelPrefName();
            CFRef<CFPropertyListRef> account(
                CFPreferencesCopyAppValue(CFSTR("TavrelInfo_AccountNumberText"), domain));
            if (c.acts) {
                EXPECT_EQ(panel.ServerAddress(), "127.0.0.1");
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(options.Data().password + 1),
                                      options.Data().password[0]),
                          "pw12");
                ASSERT_TRUE(account);
                EXPECT_TRUE(CFEqual(account.get(), CFSTR("4711")));
            } else {
                EXPECT_FALSE(account);
            }
        }
    }
}

// The entries that come back from the secure-access dialog go into the record under the Info
// pane's rules, whatever reached the dialog's fields: an owner the preferences cannot store or
// longer than its 24 bytes, a password the scrambler cannot carry and an account number longer
// than its field are not taken, and the user is told of each; the server's acceptance stands.
TEST_F(ThreadedSecureAccessDialog, EntriesFromTheDialogFollowTheInfoRules) {
    std::string e12; // twelve "é": 24 bytes
    for (int i = 0; i < 12; ++i)
        e12 += "\xC3\xA9";
    struct Case {
        std::string owner, password, account; // put into the dialog's fields
        std::string keptOwner, keptPassword, keptAccount;
        ItemCount alerts;
    } const cases[] = {
        {"Ann\xEF\xBF\xBF", "pw-12", std::string(40, '7'), "", "", "", 3},
        {"a" + std::string(24, 'b'), "pw12", "4711", "", "pw12", "4711", 1},
        {"a" + e12, "pw12", std::string(32, '7'), "", "pw12", std::string(32, '7'), 1},
        {std::string(24, 'b'), "pw12", "4711", std::string(24, 'b'), "pw12", "4711", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.owner);
        TavrelServerPeer peer({{}, Settings(true, true, true, true), {{"201"}}});
        TestPanel panel("", "", "", "127.0.0.1");
        panel.get()->SetSecureAccessPort(peer.Port());
        const ItemCount alertsBefore = _CountAlerts();
        Script user({[&c](WindowRef w) {
            SetFieldText(w, 10, c.owner, false);
            SetFieldText(w, 11, c.password, true);
            SetFieldText(w, 12, c.account, false);
            Click(w, "saOK");
        }});
        EXPECT_TRUE(panel.get()->DoSecureAccess());
        EXPECT_TRUE(user.Finished());
        EXPECT_EQ(Text(panel.Data().owner), c.keptOwner);
        EXPECT_EQ(Text(panel.Data().password), c.keptPassword);
        EXPECT_EQ(Text(panel.Data().accountNumber), c.keptAccount);
        EXPECT_EQ(_CountAlerts() - alertsBefore, c.alerts);
    }
}

// A panel released without Terminate takes its handlers on the print dialog's window and default
// button with it: a later paste is not the panel's to handle, and the default button acts without
// a secure-access exchange of the freed panel.
TEST_F(ThreadedSecureAccessDialog, APanelReleasedWithoutTerminateLeavesNoHandlers) {
    PrintWindow print;
    ASSERT_NE(print.button, nullptr);
    {
        TestPanel panel("", "", "", "127.0.0.1", print.window, "Tavrel Zul-ii SA");
        OpenedPPD ppd("TavrelZulSA.ppd");
        ASSERT_NE(ppd.Get(), nullptr);
        panel.get()->SetCUPSPPD(ppd.Take());
        ASSERT_EQ(panel.get()->InstallTavrelControlsInUI(), noErr);
        ASSERT_TRUE(panel.get()->IsSecureAccessOn());
        panel.get()->SelectTab(6); // the Info pane, whose fields stay in the window
    }
    ControlRef owner = Control(print.window, "info", kOwnerField);
    ASSERT_NE(owner, nullptr);
    ASSERT_EQ(SetKeyboardFocus(print.window, owner, kControlFocusNextPart), noErr);
    PutScrapText("Ann");
    EXPECT_EQ(Press(print.window, kHICommandPaste), eventNotHandledErr);
    EXPECT_EQ(Shown(print.window, "info", kOwnerField), "");
    Script user({}); // no secure-access dialog comes up
    ASSERT_EQ(_ClickControl(print.button, kControlButtonPart, 0), noErr);
    EXPECT_EQ(print.printed, 1);
}
