// The first-connection path of the secure-access check and the two-way server-address dialog.
#include "CSecureAccessClient.h"

#include "pdeutils/HostAddress.h"
#include "pdeutils/UI_DialogWait.h"
#include "pdeutils/UI_TwoWayCommDialog.h"
#include "platform/cf/CFRef.h"

// When the record has no first-connection mark, the stored address is only probed by opening and
// closing a connection. If it cannot be reached, error string 2 is shown and the job stops before
// validation. On a first connection both steps always run, so the entries are validated even after
// the address dialog was cancelled, and the job goes only when both succeed.
bool CSecureAccessClient::DoSecureAccessValidation() {
    if (!RecordFirstConnection()) {
        if (!mTCPIPConnection->OpenConnection()) {
            ShowErrorText(2, nullptr);
            return false;
        }
        mTCPIPConnection->CloseConnection();
        return DoValidateDocInfo();
    }
    bool addressSet = DoIPAddressDialog(RecordPrinterWindow());
    bool validated = DoValidateDocInfo();
    return addressSet && validated;
}

bool CSecureAccessClient::DoIPAddressDialog(WindowRef parent) {
    char start[256];
    StoredPrinterAddress(start, sizeof start);
    if (!start[0])
        RecordServerAddress(start, sizeof start);
    CFRef<CFStringRef> printer(CopyRawPrinterName());
    char typed[256] = "";
    if (UI_TwoWayCommDialog::ShowTwoWayCommDialog(start, printer.get(), typed, sizeof typed, parent,
                                                  true) != kDialogOK)
        return false;
    char resolved[256] = "";
    if (typed[0])
        ResolveHostToAddrString(typed, resolved, sizeof resolved);
    SetRecordServerAddress(resolved);
    mTCPIPConnection->SetIPAddress(resolved);
    StorePrinterAddress(typed);
    // An empty entry leaves resolved empty. The record then keeps the first-connection mark, so
    // the dialog comes back on the next check, and this counts as success without any connection.
    if (!resolved[0]) {
        SetRecordFirstConnection(true);
        return true;
    }
    if (!mTCPIPConnection->OpenConnection())
        return false;
    SetRecordFirstConnection(false);
    mTCPIPConnection->CloseConnection();
    return true;
}
