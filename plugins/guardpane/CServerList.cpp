/*
 * Keeps the servers found by network-service browsing and shows them in a data browser control.
 * The browser runs on the current run loop; its callback resolves each service, turns its IPv4
 * socket addresses into dotted text, and stores each name and address pair at the same index of
 * two parallel arrays. A removal drops every pair with that name. Each change rebuilds the rows,
 * whose item IDs are index plus one. The cell and selection callbacks reach the list through the
 * control's reference, and a selected row's address goes to the function given to AttachBrowser.
 */
#include "CServerList.h"

#include <cstddef>
#include <cstdio>
#include <sys/socket.h>

#include "pdeutils/HostAddress.h"

namespace {

constexpr CFIndex kListCapacityHint = 10;

// The browser hands over the support library's socket-address layout.
static_assert(sizeof(NetServiceSocketAddress4) == sizeof(HostAddressRecord));
// These checks let CreateIPv4AddressString copy the browser's raw address bytes into a
// HostAddressRecord and read family and addr where they really are. Any layout mismatch stops the
// build.
static_assert(offsetof(NetServiceSocketAddress4, family) == offsetof(HostAddressRecord, family));
static_assert(offsetof(NetServiceSocketAddress4, addr) == offsetof(HostAddressRecord, addr));

CFMutableArrayRef createList() {
    return CFArrayCreateMutable(kCFAllocatorDefault, kListCapacityHint, &kCFTypeArrayCallBacks);
}

// The comparison is exact and case-sensitive unless flags are given.
bool sameText(CFStringRef a, CFStringRef b, CFStringCompareFlags flags = 0) {
    return CFStringCompare(a, b, flags) == kCFCompareEqualTo;
}

// An out-of-range index, such as a stale item ID, gives null instead of reading past the array.
CFStringRef stringAt(CFArrayRef list, CFIndex index) {
    if (index < 0 || index >= CFArrayGetCount(list)) {
        return nullptr;
    }
    return static_cast<CFStringRef>(CFArrayGetValueAtIndex(list, index));
}

} // namespace

// Both arrays start empty and are always changed together, so they keep the same length.
CServerList::CServerList() : mAddresses(createList()), mNames(createList()) {}

CServerList::~CServerList() {
    // A browser exists only after StartBrowsing. It is stopped, unscheduled and invalidated so its
    // callback can no longer reach this destroyed object.
    if (mBrowser) {
        CFNetServiceBrowserStopSearch(mBrowser.get(), nullptr);
        CFNetServiceBrowserUnscheduleFromRunLoop(mBrowser.get(), CFRunLoopGetCurrent(),
                                                 kCFRunLoopCommonModes);
        CFNetServiceBrowserInvalidate(mBrowser.get());
    }
}

bool CServerList::StartBrowsing() {
    // The info pointer is this, so the list must outlive the browser, which the destructor
    // ensures.
    CFNetServiceClientContext context{0, this, nullptr, nullptr, nullptr};
    mBrowser.reset(CFNetServiceBrowserCreate(kCFAllocatorDefault, NetServicesCallback, &context));
    CFNetServiceBrowserScheduleWithRunLoop(mBrowser.get(), CFRunLoopGetCurrent(),
                                           kCFRunLoopCommonModes);
    CFRef<CFStringRef> type(
        CFStringCreateWithCString(kCFAllocatorDefault, kServiceType, kCFStringEncodingUTF8));
    CFStreamError error{};
    // The empty domain asks for the default domains. The result says only whether the search
    // started; the error details are dropped.
    return CFNetServiceBrowserSearchForServices(mBrowser.get(), CFSTR(""), type.get(), &error);
}

void CServerList::AttachBrowser(ControlRef browser,
                                std::function<void(CFStringRef address)> onSelect) {
    mDataBrowser = browser;
    mOnSelect = std::move(onSelect);
    // The static callbacks recover the list from the control's reference, so it is set before the
    // callbacks and the first rows.
    SetControlReference(browser, reinterpret_cast<SRefCon>(this));
    DataBrowserCallbacks callbacks;
    InitDataBrowserCallbacks(&callbacks);
    callbacks.u.v1.itemDataCallback = NewDataBrowserItemDataUPP(DataBrowserItemDataGet);
    callbacks.u.v1.itemNotificationCallback =
        NewDataBrowserItemNotificationUPP(DataBrowserItemChanged);
    SetDataBrowserCallbacks(browser, &callbacks);
    ShowRows();
}

void CServerList::NetServicesCallback(CFNetServiceBrowserRef, CFOptionFlags flags,
                                      CFTypeRef service, CFStreamError*, void* info) {
    // Only service objects are handled; any other result type is ignored.
    if (CFGetTypeID(service) == CFNetServiceGetTypeID()) {
        static_cast<CServerList*>(info)->HandleService(flags, (CFNetServiceRef)service);
    }
}

bool CServerList::HandleService(CFOptionFlags flags, CFNetServiceRef service) {
    CFStringRef name = CFNetServiceGetName(service);
    // Domain notices and unnamed services are ignored. A removal drops every pair with that name,
    // whatever its address.
    if ((flags & kCFNetServiceFlagIsDomain) != 0 || name == nullptr) {
        return false;
    }
    if ((flags & kCFNetServiceFlagRemove) != 0) {
        return RemoveNamed(name);
    }
    CFStreamError error{};
    // This resolve blocks for up to kResolveTimeout; a failed resolve adds nothing.
    if (!CFNetServiceResolveWithTimeout(service, kResolveTimeout, &error)) {
        return false;
    }
    CFArrayRef addressing = CFNetServiceGetAddressing(service);
    bool changed = false;
    for (CFIndex i = 0; addressing != nullptr && i < CFArrayGetCount(addressing); ++i) {
        auto data = static_cast<CFDataRef>(CFArrayGetValueAtIndex(addressing, i));
        CFRef<CFStringRef> address(CreateIPv4AddressString(data));
        // Each IPv4 address becomes its own row. Add is written before changed, so it runs for
        // every address even after an earlier one has been added.
        changed = (address && Add(name, address.get())) || changed;
    }
    return changed;
}

CFStringRef CServerList::CreateIPv4AddressString(CFDataRef socketAddress) {
    if (socketAddress == nullptr ||
        CFDataGetLength(socketAddress) != static_cast<CFIndex>(sizeof(HostAddressRecord))) {
        return nullptr;
    }
    HostAddressRecord record;
    CFDataGetBytes(socketAddress, CFRangeMake(0, sizeof record), reinterpret_cast<UInt8*>(&record));
    if (record.family != AF_INET) {
        return nullptr;
    }
    // snprintf cuts at the buffer, which holds a 15-character dotted quad and its terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", record.addr[0], record.addr[1], record.addr[2],
                  record.addr[3]);
    return CFStringCreateWithCString(kCFAllocatorDefault, text, kCFStringEncodingASCII);
}

bool CServerList::Add(CFStringRef name, CFStringRef address) {
    for (CFIndex i = 0; i < Count(); ++i) {
        // A duplicate needs the same name and the same address, compared case-sensitively; the
        // same name with a new address adds a row.
        if (sameText(NameAt(i), name) && sameText(AddressAt(i), address)) {
            return false;
        }
    }
    CFArrayAppendValue(mAddresses.get(), address);
    CFArrayAppendValue(mNames.get(), name);
    ShowRows();
    return true;
}

bool CServerList::RemoveNamed(CFStringRef name) {
    bool changed = false;
    // Removing from the end keeps the indices of the pairs not yet visited unchanged.
    for (CFIndex i = Count() - 1; i >= 0; --i) {
        if (sameText(NameAt(i), name)) {
            CFArrayRemoveValueAtIndex(mAddresses.get(), i);
            CFArrayRemoveValueAtIndex(mNames.get(), i);
            changed = true;
        }
    }
    if (changed) {
        ShowRows();
    }
    return changed;
}

// Items are numbered by position, so the rows are made afresh after each change.
void CServerList::ShowRows() const {
    if (mDataBrowser == nullptr) {
        return;
    }
    RemoveDataBrowserItems(mDataBrowser, kDataBrowserNoItem, 0, nullptr,
                           kDataBrowserItemNoProperty);
    // A null item list asks for IDs 1 through Count, matching index plus one.
    AddDataBrowserItems(mDataBrowser, kDataBrowserNoItem, static_cast<ItemCount>(Count()), nullptr,
                        kDataBrowserItemNoProperty);
}

CFStringRef CServerList::NameAt(CFIndex index) const {
    return stringAt(mNames.get(), index);
}

CFStringRef CServerList::AddressAt(CFIndex index) const {
    return stringAt(mAddresses.get(), index);
}

std::vector<DataBrowserItemID> CServerList::ItemsWithAddress(CFStringRef address) const {
    std::vector<DataBrowserItemID> items;
    for (CFIndex i = 0; address != nullptr && i < Count(); ++i) {
        if (sameText(AddressAt(i), address, kCFCompareCaseInsensitive)) {
            // The match ignores case, unlike the duplicate check in Add; for example, a match at
            // index 2 gives item 3.
            items.push_back(static_cast<DataBrowserItemID>(i + 1));
        }
    }
    return items;
}

OSStatus CServerList::DataBrowserItemDataGet(ControlRef browser, DataBrowserItemID item,
                                             DataBrowserPropertyID property,
                                             DataBrowserItemDataRef data, Boolean setValue) {
    if (setValue) {
        return errDataBrowserPropertyNotSupported; // the cells are not edited
    }
    auto* list = reinterpret_cast<CServerList*>(GetControlReference(browser));
    // Item 1 is index 0. A stale or zero ID falls outside the range in stringAt and gives
    // errDataBrowserPropertyNotFound.
    CFIndex index = static_cast<CFIndex>(item) - 1;
    CFStringRef text = nullptr;
    if (property == kServerNameProperty) {
        text = list->NameAt(index);
    } else if (property == kServerAddressProperty) {
        text = list->AddressAt(index);
    }
    return text != nullptr ? SetDataBrowserItemDataText(data, text)
                           : OSStatus(errDataBrowserPropertyNotFound);
}

void CServerList::DataBrowserItemChanged(ControlRef browser, DataBrowserItemID item,
                                         DataBrowserItemNotification message) {
    auto* list = reinterpret_cast<CServerList*>(GetControlReference(browser));
    CFStringRef address = list->AddressAt(static_cast<CFIndex>(item) - 1);
    // The address is passed on only for a selection of a live row when a callback is set. The
    // string is borrowed from the array, not retained.
    if (message == kDataBrowserItemSelected && address != nullptr && list->mOnSelect) {
        list->mOnSelect(address);
    }
}
