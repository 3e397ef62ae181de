// A window with the Accessories pane's server list: a data browser with the columns 'bNam' and
// 'ipAd' shown by a CServerList, recording the addresses a selection reports.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CServerList.h"
#include "platform/cf/CFStringUTF8.h"

namespace guardpane_test {

class ServerListWindow {
public:
    // The columns are added before the browser is attached, and each reported address is turned
    // into UTF-8 and appended to selected.
    ServerListWindow() {
        Rect bounds{0, 0, 300, 400};
        CreateNewWindow(kDocumentWindowClass, kWindowNoAttributes, &bounds, &window);
        Rect inner{10, 10, 200, 390};
        CreateDataBrowserControl(window, &inner, kDataBrowserListView, &browser);
        AddColumn(kServerNameProperty, CFSTR("Name"));
        AddColumn(kServerAddressProperty, CFSTR("Address"));
        list.AttachBrowser(
            browser, [this](CFStringRef address) { selected.push_back(CFStringToUTF8(address)); });
        ShowWindow(window);
    }
    ~ServerListWindow() { DisposeWindow(window); }

    ItemCount Rows() const {
        ItemCount n = 0;
        // Counts items directly under the root, in any state, without recursing.
        GetDataBrowserItemCount(browser, kDataBrowserNoItem, false, kDataBrowserItemAnyState, &n);
        return n;
    }
    std::string Cell(DataBrowserItemID item, DataBrowserPropertyID property) const {
        CFStringRef text = nullptr;
        // A copied text must be released; an item that doesn't exist leaves text null and yields
        // "".
        _CopyDataBrowserItemText(browser, item, property, &text);
        std::string utf8 = text != nullptr ? CFStringToUTF8(text) : "";
        if (text != nullptr) {
            CFRelease(text);
        }
        return utf8;
    }
    // "name address" of every row, in order.
    std::vector<std::string> Table() const {
        std::vector<std::string> rows;
        // Assumes the list's item IDs run from 1 to the row count, with no gaps.
        for (DataBrowserItemID i = 1; i <= Rows(); ++i) {
            rows.push_back(Cell(i, kServerNameProperty) + " " + Cell(i, kServerAddressProperty));
        }
        return rows;
    }

    // These fields are public so tests can click the browser and read the list and the reported
    // addresses directly.
    WindowRef window = nullptr;
    ControlRef browser = nullptr;
    CServerList list;
    std::vector<std::string> selected;

private:
    void AddColumn(DataBrowserPropertyID property, CFStringRef title) {
        DataBrowserListViewColumnDesc d{};
        // Every column is text, between 100 and 200 pixels wide, and goes after the existing ones.
        d.propertyDesc = {property, kDataBrowserTextType, 0};
        d.headerBtnDesc.version = kDataBrowserListViewLatestHeaderDesc;
        d.headerBtnDesc.minimumWidth = 100;
        d.headerBtnDesc.maximumWidth = 200;
        d.headerBtnDesc.titleString = title;
        AddDataBrowserListViewColumn(browser, &d, kDataBrowserListViewAppendColumn);
    }
};

} // namespace guardpane_test
