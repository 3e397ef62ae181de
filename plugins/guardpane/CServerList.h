// The print servers found on the local network for the Accessories pane: a service browser for
// "_tavrel_remote_ui._tcp." on the run loop, and two parallel lists of the found addresses and
// service names. Row n of the pane's data browser (columns 'bNam' and 'ipAd') is entry n - 1 of
// both lists. A service with several IPv4 addresses gives a row for each; a service without one
// gives none; a removed service's rows go; a service reported again adds no row twice.
#pragma once

#include <functional>
#include <vector>

#include "platform/cf/CFRef.h"
#include "platform/cf/CoreFoundation.h"
#include "platform/hitoolbox/Carbon.h"
#include "platform/netservices/CFNetServices.h"

enum : DataBrowserPropertyID {
    kServerNameProperty = 0x624E616D,    // 'bNam'
    kServerAddressProperty = 0x69704164, // 'ipAd'
};

class CServerList {
public:
    static constexpr const char* kServiceType = "_tavrel_remote_ui._tcp.";
    // How long resolving one found service may hold the run loop's thread.
    static constexpr CFTimeInterval kResolveTimeout = 2.0;

    CServerList();
    // Stops, unschedules and releases the browser.
    ~CServerList();
    CServerList(const CServerList&) = delete;
    CServerList& operator=(const CServerList&) = delete;

    // Starts the search of the default domains on the current run loop (common modes).
    bool StartBrowsing();
    // Shows the rows in `browser` (a data browser with the two columns) and reports a selected
    // row's address to `onSelect`.
    void AttachBrowser(ControlRef browser, std::function<void(CFStringRef address)> onSelect);

    // The browser's notice: true when the rows changed.
    bool HandleService(CFOptionFlags flags, CFNetServiceRef service);
    static void NetServicesCallback(CFNetServiceBrowserRef browser, CFOptionFlags flags,
                                    CFTypeRef service, CFStreamError* error, void* info);

    CFIndex Count() const { return CFArrayGetCount(mAddresses.get()); }
    CFStringRef NameAt(CFIndex index) const;
    CFStringRef AddressAt(CFIndex index) const;
    // The rows whose address equals `address`, ignoring case.
    std::vector<DataBrowserItemID> ItemsWithAddress(CFStringRef address) const;

    // "%u.%u.%u.%u" of a 16-byte IPv4 socket address; null for any other data.
    static CFStringRef CreateIPv4AddressString(CFDataRef socketAddress);

    static OSStatus DataBrowserItemDataGet(ControlRef browser, DataBrowserItemID item,
                                           DataBrowserPropertyID property,
                                           DataBrowserItemDataRef data, Boolean setValue);
    static void DataBrowserItemChanged(ControlRef browser, DataBrowserItemID item,
                                       DataBrowserItemNotification message);

private:
    bool Add(CFStringRef name, CFStringRef address);
    bool RemoveNamed(CFStringRef name);
    void ShowRows() const;

    CFRef<CFMutableArrayRef> mAddresses;
    CFRef<CFMutableArrayRef> mNames;
    CFRef<CFNetServiceBrowserRef> mBrowser;
    ControlRef mDataBrowser = nullptr;
    std::function<void(CFStringRef)> mOnSelect;
};
