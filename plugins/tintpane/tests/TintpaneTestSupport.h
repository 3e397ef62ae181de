// Helpers of Tintpane's model tests: fixture PPDs, server popups, texts and job records.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pdeutils/VYRJobTicket.h"
#include "platform/cf/CFRef.h"
#include "platform/cf/CFStringUTF8.h"
#include "ppd/CString.h"
#include "ppd/PPDXControls.h"
#include "ppd/PPDXPopupControl.h"
#include "ppd/VYRPPD.h"

namespace tintpanetest {

// "sample.ppd" is looked up in the ppd folder of the shared VYR_TESTDATA tree. Any other name is
// taken straight from the Tintpane test data, so "one-mode.ppd" becomes VYR_TINTPANE_TESTDATA +
// "/one-mode.ppd".
inline std::string Fixture(const std::string& name) {
    if (name == "sample.ppd")
        return std::string(VYR_TESTDATA) + "/ppd/sample.ppd";
    return std::string(VYR_TINTPANE_TESTDATA) + "/" + name;
}

inline CFRef<CFURLRef> FixtureURL(const std::string& name) {
    const std::string path = Fixture(name);
    // The path bytes go in with isDirectory false, and the CFRef takes the created URL.
    return CFRef<CFURLRef>(CFURLCreateFromFileSystemRepresentation(
        nullptr, reinterpret_cast<const UInt8*>(path.c_str()), CFIndex(path.size()), false));
}

inline std::unique_ptr<VYRPPD> Parse(const std::string& name) {
    // The PPD is parsed with kParseAll. An invalid parse is only a non-fatal expectation that
    // names the fixture, and the PPD is still returned so the caller's own checks can run.
    auto ppd = std::make_unique<VYRPPD>(FixtureURL(name).get(), kParseAll, nullptr);
    EXPECT_TRUE(ppd->IsValidPPD()) << name;
    return ppd;
}

// The per-user address list of `home` giving the host's printer the server `address`, two-way
// communication on.
inline void SaveServerAddress(const std::filesystem::path& home, const std::string& address) {
    // The folder must exist before the ofstream opens the file; otherwise the stream fails without
    // a word and the model finds no list.
    std::filesystem::create_directories(home / "Library/Preferences");
    // Writes a single array of three entries in this order: the printer's name, the address, and
    // the true flag for two-way communication.
    std::ofstream(home / "Library/Preferences/VYR.TolvanePrinter.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array>"
        << "<string>Vanta Zul-ii</string><string>" << address << "</string><true/>"
        << "</array></plist>\n";
}

inline std::string Text(CFStringRef text) {
    // Null maps to "(null)" so comparisons in the tests fail with readable text.
    return text != nullptr ? CFStringToUTF8(text) : "(null)";
}

// A server popup `keyword` in the colour roll-down with the options, `chosen` selected.
inline PPDXPopupControl* AddServerPopup(VYRPPD& ppd, const char* keyword,
                                        const std::vector<std::string>& options,
                                        const char* chosen) {
    // Each option becomes one _PopupItem whose keyword is that option, kept in the order given.
    PointerList items;
    for (const std::string& option : options) {
        auto* item = new _PopupItem;
        item->keyword = new CString(option.c_str());
        items.PushBack(item);
    }
    PPDXPopupControl* popup = ppd.PPDCreatePopupMenu(
        "VKTintSmith", keyword, keyword, items, chosen != nullptr ? new CString(chosen) : nullptr);
    EXPECT_NE(popup, nullptr);
    return popup;
}

inline PPDXPopupControl* Popup(VYRPPD& ppd, const char* keyword) {
    return ppd.GetControls()->FindPopup(keyword, true);
}

// The PostScript an item convention call gives, written into a buffer of exactly that size.
template <typename Source> std::string Written(Source&& source) {
    // Two-call convention: the first call, with no buffer, must return the needed size as a
    // negative number. For -42 a 42-byte string is made, and the second call with that buffer must
    // return 42.
    const SInt32 size = source(nullptr, 0);
    EXPECT_LT(size, 0);
    std::string bytes(size_t(-size), '\0');
    EXPECT_EQ(source(reinterpret_cast<unsigned char*>(bytes.data()), -size), -size);
    return bytes;
}

using Record = std::pair<SInt32, std::string>;

inline std::vector<Record> Records(const VYRJobTicket& ticket) {
    std::vector<Record> records;
    CFArrayRef array = ticket.Records();
    // The array alternates a site number and its data, so it is walked in pairs. A trailing
    // unpaired element is skipped because i + 1 must stay below the count, and a null array gives
    // an empty result.
    for (CFIndex i = 0; array != nullptr && i + 1 < CFArrayGetCount(array); i += 2) {
        SInt32 site = 0;
        CFNumberGetValue(static_cast<CFNumberRef>(CFArrayGetValueAtIndex(array, i)),
                         kCFNumberSInt32Type, &site);
        auto data = static_cast<CFDataRef>(CFArrayGetValueAtIndex(array, i + 1));
        records.emplace_back(site,
                             std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(data)),
                                         size_t(CFDataGetLength(data))));
    }
    return records;
}

// The first line of each record.
inline std::vector<Record> Heads(const VYRJobTicket& ticket) {
    std::vector<Record> heads = Records(ticket);
    // find gives npos when there is no newline, so substr then keeps the whole record.
    for (Record& r : heads)
        r.second = r.second.substr(0, r.second.find('\n'));
    return heads;
}

} // namespace tintpanetest
