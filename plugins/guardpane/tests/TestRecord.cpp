// The option record's side of the secure-access client for the tests: a record with the fields
// the client reads and writes.
#include "TestRecord.h"

#include <cstring>

namespace {

// Copies at most size - 1 bytes of text and always ends dest with a NUL, so size must be 1 or
// more; for example size 4 and "abcdef" give "abc".
void CopyText(char* dest, size_t size, const char* text) {
    size_t n = strnlen(text, size - 1);
    memcpy(dest, text, n);
    dest[n] = '\0';
}

} // namespace

// With no record nothing is set; otherwise the record's owner, password and account go to
// SetUserInfo together.
void CSecureAccessClient::LoadEntriesFromRecord() {
    if (mTavrelOptionsData)
        SetUserInfo(mTavrelOptionsData->owner.c_str(), mTavrelOptionsData->password.c_str(),
                    mTavrelOptionsData->account.c_str());
}

// With no record the caller gets an empty string rather than a failure.
void CSecureAccessClient::RecordServerAddress(char* address, size_t size) const {
    CopyText(address, size, mTavrelOptionsData ? mTavrelOptionsData->serverAddress.c_str() : "");
}

// This and the setters and getters below use the record without a check, so a record must be
// attached first.
void CSecureAccessClient::SetRecordServerAddress(const char* address) {
    mTavrelOptionsData->serverAddress = address;
}

bool CSecureAccessClient::RecordFirstConnection() const {
    return mTavrelOptionsData->firstConnection;
}

void CSecureAccessClient::SetRecordFirstConnection(bool first) {
    mTavrelOptionsData->firstConnection = first;
}

WindowRef CSecureAccessClient::RecordPrinterWindow() const {
    return mTavrelOptionsData->window;
}

CFStringRef CSecureAccessClient::TavrelBundleID() {
    return CFSTR("com.vanta.print.pde.Guardpane");
}
