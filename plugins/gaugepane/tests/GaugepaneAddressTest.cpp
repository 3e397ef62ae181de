// Gaugepane's data object stores the server address the user entered in the per-user list; a
// list that cannot be saved is told to the user, and the address is not taken as stored.
#include "plugins/gaugepane/tests/GaugepaneTestSupport.h"

#include "pdeutils/PDEBundle.h"
#include "pdeutils/PDEIdentity.h"
#include "pdeutils/tests/UnsavableAddressList.h"
#include "plugins/gaugepane/PDEData.h"

namespace {

using namespace gaugepane_test;
using address_list_test::AlertsShown;
using address_list_test::kAddressNotStored;
using address_list_test::MakeUnsavableList;

class GaugepaneAddress : public GaugepaneDialog {};

TEST_F(GaugepaneAddress, AnAddressThatCannotBeStoredIsToldToTheUser) {
    Open(); // the dialog's session names the printer
    PDEBundle::InitBundle(GetBundleRef());
    MakeUnsavableList(mHome.string());
    PDEData data(mDialog->Session(), nullptr, nullptr);
    ASSERT_TRUE(data.Valid());
    _ClearAlertRecords();
    EXPECT_FALSE(data.SetTolvanePrinterAddress(nullptr, "10.0.0.7"));
    EXPECT_EQ(AlertsShown(), kAddressNotStored);

    fs::remove(mHome.string() + kTolvanePrinterListPath + ".unreadable-7");
    EXPECT_TRUE(data.SetTolvanePrinterAddress(nullptr, "10.0.0.7"));
    data.ResetTolvanePrinterList();
    EXPECT_EQ(
        CFStringToUTF8(data.GetTolvanePrinterAddress(
            CFRef<CFStringRef>(CFStringCreateWithCString(nullptr, kPrinter, kCFStringEncodingUTF8))
                .get())),
        "10.0.0.7");
    _ClearAlertRecords();
}

} // namespace
