// The secure-access settings the Tavrel server sends in answer to a settings request: 521 raw
// bytes, kept in this layout. Flags are non-zero for on.
#pragma once

#include "platform/cf/MacTypes.h"

struct SSecureAccessOptions {
    UInt8 eSecureAccessSetting;
    UInt8 bEnableSecureAccess; // secure access is on
    UInt8 bUserID;             // a user name is required
    UInt8 bUserIDVerify;
    UInt8 bPassword;   // a password is required
    UInt8 bAcctNumber; // an account number is required
    UInt8 bAcctNumberVerify;
    UInt8 bExemptPM;
    UInt8 bExemptDFJobs;
    // Zero-terminated texts on the wire; length-prefixed once received.
    UInt8 strClientErrorMsg[256];
    UInt8 strEmailAddress[256];
};
static_assert(sizeof(SSecureAccessOptions) == 521, "the record keeps the server's layout");
