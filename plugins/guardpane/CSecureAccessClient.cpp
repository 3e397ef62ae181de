#include "CSecureAccessClient.h"

#include <cstring>
#include <string>

#include "CTavrelOptions.h"
#include "platform/cf/CFRef.h"

namespace {

constexpr SInt32 kStatusLen = 3;
constexpr SInt32 kWrongFieldsLen = 6;
constexpr char kSettingsRequest[] = "100";
constexpr char kValidationRequest[] = "101";

bool IsStatus(const char* status, const char* code) {
    return memcmp(status, code, kStatusLen) == 0;
}

bool IsUTF8(const UInt8* bytes, size_t n) {
    CFRef<CFStringRef> s(CFStringCreateWithBytes(nullptr, bytes, static_cast<CFIndex>(n),
                                                 kCFStringEncodingUTF8, false));
    return s.get() != nullptr;
}

// A zero-terminated text in a 256-byte field of the server's record, made length-prefixed in
// place. A text without terminator keeps its first 255 bytes; when it is UTF-8, a character that
// would be cut in two is left out whole, so that the rest still reads as UTF-8 (a legacy text is
// shown in its own encoding, whatever its last byte).
void ToLengthPrefixed(UInt8* field) {
    size_t n = strnlen(reinterpret_cast<const char*>(field), 255);
    if (n == 255 && field[n] != 0 && !IsUTF8(field, n)) {
        size_t start = n;
        while (start > n - 3 && (field[start] & 0xC0) == 0x80) {
            --start; // back to the first byte of the character that straddles the cut
        }
        if (start < n && IsUTF8(field, start)) {
            n = start;
        }
    }
    memmove(field + 1, field, n);
    field[0] = static_cast<UInt8>(n);
}

// Appends an entry and its separator to the validation text. TAB and CR separate the entries,
// so inside an entry they become blanks.
void AppendEntry(std::string* text, ConstStr255Param entry, char separator) {
    for (int i = 1; i <= entry[0]; ++i) {
        char c = static_cast<char>(entry[i]);
        text->push_back(c == '\t' || c == '\r' ? ' ' : c);
    }
    text->push_back(separator);
}

void CopyEntry(Str255 dest, const char* text) {
    size_t n = text ? strnlen(text, 255) : 0;
    memcpy(dest + 1, text ? text : "", n);
    dest[0] = static_cast<UInt8>(n);
}

} // namespace

CSecureAccessClient::CSecureAccessClient(CTavrelOptions* panel, UInt16 port, UInt32 timeToWait)
    : mPanel(panel), mTavrelOptionsData(&panel->Data()) {
    char address[256];
    RecordServerAddress(address, sizeof address);
    mTCPIPConnection = std::make_unique<CTCPIPClient>(address, port, timeToWait);
    LoadEntriesFromRecord();
}

CSecureAccessClient::~CSecureAccessClient() = default;

void CSecureAccessClient::SetUserInfo(const char* user, const char* password, const char* account) {
    CopyEntry(mUserID, user);
    CopyEntry(mUserPassword, password);
    CopyEntry(mUserAcctNumber, account);
}

// Without a usable answer every requirement is switched on, so that the user is asked for
// everything.
void CSecureAccessClient::RequireAll() {
    mSecureAccessOpts.bEnableSecureAccess = 1;
    mSecureAccessOpts.bUserID = 1;
    mSecureAccessOpts.bPassword = 1;
    mSecureAccessOpts.bAcctNumber = 1;
}

bool CSecureAccessClient::GetSecureAccessSettings() {
    if (!mTCPIPConnection->OpenConnection()) {
        RequireAll();
        return false;
    }
    bool received = ReceiveSettings();
    mTCPIPConnection->CloseConnection();
    return received;
}

// Sends the settings request and takes the reply.
bool CSecureAccessClient::ReceiveSettings() {
    char status[kStatusLen];
    SInt32 got = 0;
    bool answered = mTCPIPConnection->Write(kSettingsRequest, kStatusLen, true) == 0 &&
                    mTCPIPConnection->Read(status, kStatusLen, &got) == 0;
    if (answered && IsStatus(status, "200")) {
        SSecureAccessOptions received;
        if (mTCPIPConnection->Read(reinterpret_cast<char*>(&received), sizeof received, &got))
            return false;
        mSecureAccessOpts = received;
        ToLengthPrefixed(mSecureAccessOpts.strClientErrorMsg);
        ToLengthPrefixed(mSecureAccessOpts.strEmailAddress);
        return true;
    }
    if (!answered || IsStatus(status, "300"))
        RequireAll();
    return false;
}

bool CSecureAccessClient::DoValidateSecureAccessInfo(char* wrongFields, bool* commError) {
    wrongFields[0] = '\0';
    *commError = false;
    if (!mTCPIPConnection->OpenConnection()) {
        *commError = true;
        return false;
    }
    char status[kStatusLen];
    SInt32 got = 0;
    bool valid = false;
    if (!SendValidationRequest() || mTCPIPConnection->Read(status, kStatusLen, &got) != 0 ||
        IsStatus(status, "300")) {
        *commError = true;
    } else if (IsStatus(status, "201")) {
        valid = true;
    } else if (IsStatus(status, "301")) {
        *commError = mTCPIPConnection->Read(wrongFields, kWrongFieldsLen, &got) != 0;
        wrongFields[*commError ? 0 : kWrongFieldsLen] = '\0';
    }
    mTCPIPConnection->CloseConnection();
    return valid;
}

bool CSecureAccessClient::SendValidationRequest() {
    std::string text;
    AppendEntry(&text, mUserID, '\t');
    AppendEntry(&text, mUserPassword, '\t');
    AppendEntry(&text, mUserAcctNumber, '\r');
    return mTCPIPConnection->Write(kValidationRequest, kStatusLen, false) == 0 &&
           mTCPIPConnection->Write(text.data(), static_cast<SInt32>(text.size()), true) == 0;
}

bool CSecureAccessClient::EntriesComplete() const {
    const SSecureAccessOptions& o = mSecureAccessOpts;
    return (!o.bUserID || mUserID[0]) && (!o.bPassword || mUserPassword[0]) &&
           (!o.bAcctNumber || mUserAcctNumber[0]);
}

// A communication error during this validation lets the job go: the server checks access again
// when the job arrives.
bool CSecureAccessClient::DoValidateDocInfo() {
    if (!GetSecureAccessSettings()) {
        ShowErrorText(3, nullptr);
        return false;
    }
    if (!mSecureAccessOpts.bEnableSecureAccess)
        return true;
    if (EntriesComplete()) {
        char wrongFields[kWrongFieldsSize];
        bool commError = false;
        if (DoValidateSecureAccessInfo(wrongFields, &commError) || commError)
            return true;
        ShowValidationErrMsg(wrongFields, nullptr);
    }
    return !DoSecureAccessDlg();
}

void CSecureAccessClient::GetUserInfo(Str255 user, Str255 password, Str255 account,
                                      Str255 address) const {
    memcpy(user, mUserID, 1 + mUserID[0]);
    memcpy(password, mUserPassword, 1 + mUserPassword[0]);
    memcpy(account, mUserAcctNumber, 1 + mUserAcctNumber[0]);
    char text[256];
    RecordServerAddress(text, sizeof text);
    CopyEntry(address, text);
}
