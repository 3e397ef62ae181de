// The panel's side of the secure-access client: the Info fields of its option record, the print
// dialog's window and the per-user printer address list.
#include "CSecureAccessClient.h"

#include <cstring>
#include <string>

#include "CTavrelOptions.h"
#include "pdeutils/VYRTolvanePrinterPList.h"
#include "platform/cf/CFStringUTF8.h"

namespace {

// At most size - 1 bytes are copied and the result is always terminated, so size must be at least
// 1. For example, size 256 with a 300-byte text keeps 255 bytes.
void CopyText(char* dest, size_t size, const char* text, size_t length) {
    size_t n = std::min(length, size - 1);
    memcpy(dest, text, n);
    dest[n] = '\0';
}

} // namespace

void CSecureAccessClient::LoadEntriesFromRecord() {
    const TavrelOptionsData& record = *mTavrelOptionsData;
    // Each copy takes the length byte plus that many bytes, so the entries become exact Str255
    // copies of the record's fields.
    memcpy(mUserID, record.owner, 1 + record.owner[0]);
    memcpy(mUserPassword, record.password, 1 + record.password[0]);
    memcpy(mUserAcctNumber, record.accountNumber, 1 + record.accountNumber[0]);
}

void CSecureAccessClient::RecordServerAddress(char* address, size_t size) const {
    const UInt8* text = mTavrelOptionsData->serverAddress;
    CopyText(address, size, reinterpret_cast<const char*>(text + 1), text[0]);
}

void CSecureAccessClient::SetRecordServerAddress(const char* address) {
    UInt8* field = mTavrelOptionsData->serverAddress;
    // Addresses longer than 255 bytes are cut to fit the length byte.
    field[0] = static_cast<UInt8>(strnlen(address, 255));
    memcpy(field + 1, address, field[0]);
}

bool CSecureAccessClient::RecordFirstConnection() const {
    return mTavrelOptionsData->initialConnection;
}

void CSecureAccessClient::SetRecordFirstConnection(bool first) {
    mTavrelOptionsData->initialConnection = first;
}

WindowRef CSecureAccessClient::RecordPrinterWindow() const {
    return mPanel->GetWindow();
}

void CSecureAccessClient::StoredPrinterAddress(char* address, size_t size) const {
    address[0] = '\0';
    VYRTolvanePrinterPList& list = mPanel->PrinterList();
    // With an invalid list or no entry for the printer, the address stays empty, and
    // DoIPAddressDialog falls back to the record's address.
    CFStringRef stored =
        list.Valid() ? list.Find(mPanel->ModelInfo().GetTavrelRawPrinterName()) : nullptr;
    if (stored) {
        std::string text = CFStringToUTF8(stored);
        CopyText(address, size, text.data(), text.size());
    }
}

void CSecureAccessClient::StorePrinterAddress(const char* typed) {
    CFRef<CFStringRef> address(CFStringCreateWithCString(nullptr, typed, kCFStringEncodingUTF8));
    VYRTolvanePrinterPList& list = mPanel->PrinterList();
    list.Store(mPanel->ModelInfo().GetTavrelRawPrinterName(), address.get(), true);
}

CFStringRef CSecureAccessClient::CopyRawPrinterName() const {
    CFStringRef name = mPanel->ModelInfo().GetTavrelRawPrinterName();
    // The name is retained so the caller owns it; DoIPAddressDialog releases it through CFRef.
    return name ? static_cast<CFStringRef>(CFRetain(name)) : nullptr;
}

CFStringRef CSecureAccessClient::TavrelBundleID() {
    return CModelInfo::GetTavrelBundleID();
}
