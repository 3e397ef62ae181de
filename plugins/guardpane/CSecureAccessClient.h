// The secure-access check of a job: asks the Tavrel server whether secure access is on and which
// of user name, password and account number it requires, has it check the user's entries, and
// runs the dialogs around the two exchanges. One client lives for one check or one address
// dialog; everything runs on the main thread and the network calls block (each reply within the
// client's time-out).
//
// Both exchanges send one "SCAC" record on a new connection and read a raw reply:
//   settings:   field "100"                        -> "200" + 521-byte SSecureAccessOptions,
//                                                     "300" (no settings)
//   validation: fields "101", user TAB password TAB account CR
//                                                   -> "201" valid, "301" + six wrong-field
//                                                     flags, "300" (error)
#pragma once

#include <memory>

#include "CTCPIPClient.h"
#include "SSecureAccessOptions.h"
#include "platform/hitoolbox/Carbon.h"

class CTavrelOptions;
struct TavrelOptionsData;

class CSecureAccessClient {
public:
    static constexpr UInt16 kSecureAccessPort = 8163;
    static constexpr size_t kWrongFieldsSize = 7; // six flags and a terminator
    // The 'STR#' lists of the dialogs.
    static constexpr SInt16 kErrorStrings = 228;      // 2 unreachable, 3 no settings, 7 bad address
    static constexpr SInt16 kRequiredStrings = 229;   // 1 required, 2 optional
    static constexpr SInt16 kWrongFieldStrings = 230; // 1 user, 2 password, 3 account

    // A client on the panel's option record, for its server address. The entries are copied
    // from the record's owner, password and account number.
    explicit CSecureAccessClient(CTavrelOptions* panel, UInt16 port = kSecureAccessPort,
                                 UInt32 timeToWait = CTCPIPClient::kTimeToWait);
    CSecureAccessClient(const CSecureAccessClient&) = delete;
    CSecureAccessClient& operator=(const CSecureAccessClient&) = delete;
    ~CSecureAccessClient();

    // --- the exchanges
    // Fetches the settings into the client: true with them; false when they could not be had
    // (an unreachable server, "300" or a short status leave every requirement on).
    bool GetSecureAccessSettings();
    // Has the server check the entries: true when valid. wrongFields (kWrongFieldsSize bytes)
    // gets the six flags of a refusal; *commError tells whether the exchange failed.
    bool DoValidateSecureAccessInfo(char* wrongFields, bool* commError);

    // --- the check and its dialogs
    // The whole check: true lets the job go.
    bool DoSecureAccessValidation();
    bool DoValidateDocInfo();
    // The server-address dialog over parent: false when cancelled or the address cannot be
    // reached.
    bool DoIPAddressDialog(WindowRef parent);
    // The secure-access dialog: true when it ended cancelled.
    bool DoSecureAccessDlg();
    // Reads the dialog's three fields into the entries.
    void GetSecureAccessInfo(WindowRef window);
    // Validates the entries, telling the user about a refusal or a failure on window.
    bool ValidateSecureAccessInfo(WindowRef window, bool* commError);
    // Takes the address of the 'IPad' dialog's field and tries to connect to it.
    bool ValidateIPAddress(WindowRef window);

    // The entries and the record's server address, each at most 255 characters.
    void GetUserInfo(Str255 user, Str255 password, Str255 account, Str255 address) const;

    // The error window (a sheet on parent when one is given) with text.
    void ShowErrMsgDlg(ConstStr255Param text, WindowRef parent);
    // The validation message for the marked wrong fields (a sheet on parent when one is given).
    void ShowValidationErrMsg(const char* wrongFields, WindowRef parent);
    // Labels the dialog's fields required or optional as the settings say.
    void SetSecureAccessReqOptCtrls(WindowRef window);
    // Item index of the 'STR#' list id along the resource chain; empty when there is none.
    static void GetIndStringSafely(Str255 dest, SInt16 id, SInt16 index);

    // Command handlers of the windows: "SecureAccessWindow" ('saOK', 'saCL'), the error
    // windows ('aeOK'), the validation message ('vaOK') and the 'IPad' dialog ('ipOK', 'ipCL').
    // userData is the window's DialogState.
    struct DialogState {
        CSecureAccessClient* client = nullptr;
        WindowRef window = nullptr;
        WindowRef parent = nullptr; // shown as a sheet on it
        bool accepted = false;
    };
    static OSStatus SecureAccessDlgEventHandler(EventHandlerCallRef, EventRef event,
                                                void* userData);
    static OSStatus SecureAccessErrorDlgEventHandler(EventHandlerCallRef, EventRef event,
                                                     void* userData);
    static OSStatus SecureAccessValidationErrDlgEventHandler(EventHandlerCallRef, EventRef event,
                                                             void* userData);
    static OSStatus IPAddressDlgEventHandler(EventHandlerCallRef, EventRef event, void* userData);

    const SSecureAccessOptions& GetSecureAccessOptions() const { return mSecureAccessOpts; }
    CTCPIPClient& GetConnection() { return *mTCPIPConnection; }
    // Replaces the entries (each cut to 255 characters).
    void SetUserInfo(const char* user, const char* password, const char* account);

private:
    void RequireAll();
    bool ReceiveSettings();
    bool SendValidationRequest();
    void ShowErrorText(SInt16 index, WindowRef parent);
    bool EntriesComplete() const;

    // The option record's side (CSecureAccessClientRecord.cpp).
    void LoadEntriesFromRecord();
    void RecordServerAddress(char* address, size_t size) const;
    void SetRecordServerAddress(const char* address);
    bool RecordFirstConnection() const;
    void SetRecordFirstConnection(bool first);
    WindowRef RecordPrinterWindow() const;
    // The address stored for the printer in the per-user printer address list (empty when
    // none), and the entry of a newly typed one.
    void StoredPrinterAddress(char* address, size_t size) const;
    void StorePrinterAddress(const char* typed);
    CFStringRef CopyRawPrinterName() const;
    // The bundle whose "Tavrel" file holds the windows.
    static CFStringRef TavrelBundleID();

    SSecureAccessOptions mSecureAccessOpts{};
    CTavrelOptions* mPanel;                // borrowed
    TavrelOptionsData* mTavrelOptionsData; // the panel's record
    std::unique_ptr<CTCPIPClient> mTCPIPConnection;
    Str255 mUserID = {};
    Str255 mUserPassword = {};
    Str255 mUserAcctNumber = {};
};
