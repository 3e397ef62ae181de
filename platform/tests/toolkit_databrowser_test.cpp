// The data browser: columns, items, selection by call and by click, the callbacks, and drawing
// into the window's display list.
#include "ToolkitTestSupport.h"
#include "platform/quickdraw/QDDisplayList.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

using namespace toolkit_test;

namespace {

// Exercises the data browser's list view through a fixture window holding one browser with a name
// and an address column, and checks what reaches the test's callbacks and the window's display
// list. Every callback finds a shared Recorder through the control reference. Item data and custom
// drawing read its cells, notifications are appended to its notes, and hit testing and tracking
// answer from its refuseHit and tracking. Tests add items and select by call or by simulated
// click. They then compare the recorded notifications, the selection read back item by item, and
// the drawn items against rects traced from the browser's bounds and column widths.
constexpr DataBrowserPropertyID kName = fourCC("bNam");
constexpr DataBrowserPropertyID kAddress = fourCC("ipAd");
constexpr DataBrowserPropertyID kRange = 2001; // a custom column
// An item id with all bits set; compare sorts it before every other item.
constexpr DataBrowserItemID kDefaultRow = 0xFFFFFFFFU;

using Note = std::pair<DataBrowserItemID, DataBrowserItemNotification>;

// What the callbacks saw and what they answer; found through the browser's reference.
struct Recorder {
    // Kept in the order the notification callback received them.
    std::vector<Note> notes;
    // Text keyed by item and property: itemData serves it and drawItem draws it, and a missing key
    // is treated as a cell with no data.
    std::map<std::pair<DataBrowserItemID, DataBrowserPropertyID>, std::string> cells;
    std::vector<std::pair<DataBrowserItemID, Rect>> drawn; // custom cells
    // One state per entry of drawn, at the same index.
    std::vector<DataBrowserItemState> drawnStates;
    // The item that hitTest refuses; with kDataBrowserNoItem, no item the tests add is refused.
    DataBrowserItemID refuseHit = kDataBrowserNoItem;
    DataBrowserTrackingResult tracking = kDataBrowserContentHit;
    // Runs after the note is recorded, so it can act on the browser in the middle of a
    // notification, as the window-disposing test does.
    std::function<void(ControlRef, DataBrowserItemID, DataBrowserItemNotification)> onNote;
};

// Works only once SetControlReference has stored a Recorder, so the reference must be set before
// callbacks are installed or items are added.
Recorder& recorderOf(ControlRef browser) {
    return *static_cast<Recorder*>(GetControlReference(browser));
}

// Only reads are answered. A set, or a cell with no text in cells, gives
// errDataBrowserPropertyNotSupported, which _CopyDataBrowserItemText passes on.
OSStatus itemData(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property,
                  DataBrowserItemDataRef data, Boolean setValue) {
    if (setValue) {
        return errDataBrowserPropertyNotSupported;
    }
    auto& cells = recorderOf(browser).cells;
    auto it = cells.find({item, property});
    if (it == cells.end()) {
        return errDataBrowserPropertyNotSupported;
    }
    return SetDataBrowserItemDataText(data, cf(it->second.c_str()).get());
}

void notification(ControlRef browser, DataBrowserItemID item, DataBrowserItemNotification message) {
    Recorder& r = recorderOf(browser);
    r.notes.emplace_back(item, message);
    if (r.onNote) {
        r.onNote(browser, item, message);
    }
}

// Entry rows first by id, the default row (all bits set) first of all.
Boolean compare(ControlRef, DataBrowserItemID one, DataBrowserItemID two, DataBrowserPropertyID) {
    // The default row ranks 0 and every other id ranks as itself, so items added as 3, 1,
    // kDefaultRow, 2 show as kDefaultRow, 1, 2, 3.
    auto rank = [](DataBrowserItemID id) { return id == kDefaultRow ? 0 : id; };
    return rank(one) < rank(two);
}

// Paints a selected row and draws the cell's text, as a list with custom columns does.
void drawItem(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property,
              DataBrowserItemState state, const Rect* rect, SInt16, Boolean) {
    Recorder& r = recorderOf(browser);
    // Records before drawing, so the rect and state are kept even for cells with no text.
    r.drawn.emplace_back(item, *rect);
    r.drawnStates.push_back(state);
    if ((state & kDataBrowserItemIsSelected) != 0) {
        // The selected paint reaches the window's display list as a paintRect with the primary
        // highlight brush, which the custom-cell test looks for on item 2's rect.
        SetThemePen(kThemeBrushPrimaryHighlightColor, 32, true);
        PaintRect(rect);
    }
    auto it = r.cells.find({item, property});
    if (it != r.cells.end()) {
        // The text uses the cell's rect as given, with no inset, so its rect starts at the
        // column's left edge of 10.
        DrawThemeTextBox(cf(it->second.c_str()).get(), kThemeViewsFont, kThemeStateActive, false,
                         rect, teFlushLeft, nullptr);
    }
}

Boolean hitTest(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID, const Rect*,
                const Rect*) {
    // Refuses only the item in refuseHit; a refused hit leaves the click with no selection and no
    // double-click note.
    return item != recorderOf(browser).refuseHit;
}

DataBrowserTrackingResult track(ControlRef browser, DataBrowserItemID, DataBrowserPropertyID,
                                const Rect*, Point, EventModifiers) {
    return recorderOf(browser).tracking;
}

// Builds a movable column with the given width limits and the latest header version; the column
// test overwrites the version, and version 1 is refused there.
DataBrowserListViewColumnDesc column(DataBrowserPropertyID property, DataBrowserPropertyType type,
                                     CFStringRef title, UInt16 minWidth, UInt16 maxWidth) {
    DataBrowserListViewColumnDesc d{};
    d.propertyDesc = {property, type, kDataBrowserListViewMovableColumn};
    d.headerBtnDesc.version = kDataBrowserListViewLatestHeaderDesc;
    d.headerBtnDesc.minimumWidth = minWidth;
    d.headerBtnDesc.maximumWidth = maxWidth;
    d.headerBtnDesc.titleString = title;
    d.headerBtnDesc.initialOrder = kDataBrowserOrderIncreasing;
    return d;
}

bool sameRect(const Rect& a, const Rect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// Reports in the order of all; ids the browser lacks, such as 7, are never selected.
std::vector<DataBrowserItemID> selection(ControlRef browser, std::vector<DataBrowserItemID> all) {
    std::vector<DataBrowserItemID> out;
    for (DataBrowserItemID id : all) {
        if (IsDataBrowserItemSelected(browser, id)) {
            out.push_back(id);
        }
    }
    return out;
}

// A window with a browser at (20, 10) of two text columns, name (width 100) and address (80).
class DataBrowserTest : public ToolkitTest {
protected:
    void SetUp() override {
        // Top 20 and left 10; the height is the header plus four rows, so at most four rows show.
        Rect bounds{20, 10, 20 + kDataBrowserHeaderHeight + 4 * kDataBrowserRowHeight, 400};
        ASSERT_EQ(CreateDataBrowserControl(window_, &bounds, kDataBrowserListView, &browser_),
                  noErr);
        // Set before the callbacks so that the first notification already finds the Recorder.
        SetControlReference(browser_, &recorder_);
        DataBrowserCallbacks callbacks;
        InitDataBrowserCallbacks(&callbacks);
        callbacks.u.v1.itemDataCallback = NewDataBrowserItemDataUPP(itemData);
        callbacks.u.v1.itemNotificationCallback = NewDataBrowserItemNotificationUPP(notification);
        ASSERT_EQ(SetDataBrowserCallbacks(browser_, &callbacks), noErr);
        auto name = column(kName, kDataBrowserTextType, CFSTR("Name"), 100, 200);
        auto address = column(kAddress, kDataBrowserTextType, CFSTR("Address"), 80, 200);
        // Appended in order: name spans x 10 to 110 at its minimum width of 100, and address spans
        // 110 to 190 at its 80.
        ASSERT_EQ(AddDataBrowserListViewColumn(browser_, &name, kDataBrowserListViewAppendColumn),
                  noErr);
        ASSERT_EQ(
            AddDataBrowserListViewColumn(browser_, &address, kDataBrowserListViewAppendColumn),
            noErr);
    }

    void addItems(std::vector<DataBrowserItemID> ids) {
        ASSERT_EQ(AddDataBrowserItems(browser_, kDataBrowserNoItem, ids.size(), ids.data(),
                                      kDataBrowserItemNoProperty),
                  noErr);
        // The added-item notes are dropped so each test's checks start from an empty list.
        recorder_.notes.clear();
    }

    // Makes `kRange` a custom column in front with the custom callbacks and the compare.
    void useCustomColumn() {
        auto range = column(kRange, kDataBrowserCustomType, CFSTR("Page Range"), 90, 280);
        // Position 0 puts the column in front, so at its minimum width of 90 its cells span x 10
        // to 100.
        ASSERT_EQ(AddDataBrowserListViewColumn(browser_, &range, 0), noErr);
        DataBrowserCustomCallbacks custom;
        InitDataBrowserCustomCallbacks(&custom);
        custom.u.v1.drawItemCallback = NewDataBrowserDrawItemUPP(drawItem);
        custom.u.v1.hitTestCallback = NewDataBrowserHitTestUPP(hitTest);
        custom.u.v1.trackingCallback = NewDataBrowserTrackingUPP(track);
        ASSERT_EQ(SetDataBrowserCustomCallbacks(browser_, &custom), noErr);
    }

    // Returns the list and clears it, so each call sees only what was drawn since the last one;
    // tests call it once just to drop earlier drawing.
    std::vector<qd::DisplayItem> drawn() {
        CGrafPtr port = GetWindowPort(window_);
        auto items = qd::displayList(port);
        qd::clearDisplayList(port);
        return items;
    }

    TestWindow window_;
    ControlRef browser_ = nullptr;
    Recorder recorder_;
};

} // namespace

TEST_F(DataBrowserTest, ColumnsAreCheckedAddedInPlaceAndRemoved) {
    struct Case {
        const char* name;
        DataBrowserPropertyID property;
        DataBrowserPropertyType type;
        UInt32 version;
        OSStatus expected;
    };
    // Refused: a property the browser already has, 1023, an unknown type, and header version 1.
    // Version 0 is accepted.
    const Case cases[] = {
        {"new text column", 3000, kDataBrowserTextType, 0, noErr},
        {"new custom column", 3001, kDataBrowserCustomType, 0, noErr},
        {"property the browser has", kName, kDataBrowserTextType, 0, paramErr},
        {"browser's own property", 1023, kDataBrowserTextType, 0, paramErr},
        {"unknown type", 3002, fourCC("icon"), 0, paramErr},
        {"unknown header version", 3003, kDataBrowserTextType, 1, paramErr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = column(c.property, c.type, nullptr, 10, 50);
        d.headerBtnDesc.version = c.version;
        EXPECT_EQ(AddDataBrowserListViewColumn(browser_, &d, 1), c.expected);
    }
    // Each accepted column went to position 1, pushing the earlier ones right.
    const DataBrowserPropertyID order[] = {kName, 3001, 3000, kAddress};
    UInt32 count = 0;
    ASSERT_EQ(GetDataBrowserTableViewColumnCount(browser_, &count), noErr);
    ASSERT_EQ(count, 4u);
    // Columns are read by position, from 0 to count - 1; position 4 is past the end.
    for (UInt32 i = 0; i < count; ++i) {
        DataBrowserPropertyID p = 0;
        GetDataBrowserTableViewColumnProperty(browser_, i, &p);
        EXPECT_EQ(p, order[i]) << i;
    }
    DataBrowserPropertyID p = 0;
    EXPECT_EQ(GetDataBrowserTableViewColumnProperty(browser_, 4, &p),
              errDataBrowserPropertyNotFound);

    // A removed column cannot be removed again.
    EXPECT_EQ(RemoveDataBrowserTableViewColumn(browser_, 3000), noErr);
    EXPECT_EQ(RemoveDataBrowserTableViewColumn(browser_, 3000), errDataBrowserPropertyNotFound);
    GetDataBrowserTableViewColumnCount(browser_, &count);
    EXPECT_EQ(count, 3u);

    DataBrowserListViewHeaderDesc header{};
    ASSERT_EQ(GetDataBrowserListViewHeaderDesc(browser_, kAddress, &header), noErr);
    // The description comes back with a title the caller owns, hence the CFRelease.
    EXPECT_EQ(text(header.titleString), "Address");
    CFRelease(header.titleString);
    EXPECT_EQ(header.minimumWidth, 80);
    EXPECT_EQ(header.maximumWidth, 200);
    DataBrowserPropertyFlags flags = 0;
    GetDataBrowserPropertyFlags(browser_, kAddress, &flags);
    // The flags are the ones column() set: movable only.
    EXPECT_EQ(flags, kDataBrowserListViewMovableColumn);
}

TEST_F(DataBrowserTest, ColumnWidthsStayWithinTheirLimits) {
    struct Case {
        UInt16 asked;
        UInt16 kept;
    };
    UInt16 width = 0;
    GetDataBrowserTableViewNamedColumnWidth(browser_, kName, &width);
    EXPECT_EQ(width, 100); // a new column takes its minimum
    // Asked widths are clamped to the column's limits of 100 and 200: 20 becomes 100, 900 becomes
    // 200, and 150 and 200 stay as asked.
    for (Case c : {Case{150, 150}, Case{20, 100}, Case{900, 200}, Case{200, 200}}) {
        SCOPED_TRACE(c.asked);
        ASSERT_EQ(SetDataBrowserTableViewNamedColumnWidth(browser_, kName, c.asked), noErr);
        GetDataBrowserTableViewNamedColumnWidth(browser_, kName, &width);
        EXPECT_EQ(width, c.kept);
    }
    EXPECT_EQ(SetDataBrowserTableViewNamedColumnWidth(browser_, 4242, 10),
              errDataBrowserPropertyNotFound);
}

TEST_F(DataBrowserTest, ItemsAreAddedOnceAndRemovedWithNotifications) {
    // NULL items: 1 to n.
    ASSERT_EQ(AddDataBrowserItems(browser_, kDataBrowserNoItem, 3, nullptr, 0), noErr);
    // Each added item is notified, in id order.
    EXPECT_EQ(recorder_.notes, (std::vector<Note>{{1, kDataBrowserItemAdded},
                                                  {2, kDataBrowserItemAdded},
                                                  {3, kDataBrowserItemAdded}}));
    recorder_.notes.clear();
    // An item the browser has, and item 0, are not added; the others are.
    const DataBrowserItemID more[] = {2, 0, kDefaultRow};
    // The call reports errDataBrowserItemNotAdded yet still adds kDefaultRow. Only the duplicate 2
    // and item 0 are skipped, which gives 3 + 1 = 4 items.
    EXPECT_EQ(AddDataBrowserItems(browser_, kDataBrowserNoItem, 3, more, 0),
              errDataBrowserItemNotAdded);
    EXPECT_EQ(recorder_.notes, (std::vector<Note>{{kDefaultRow, kDataBrowserItemAdded}}));
    ItemCount n = 0;
    GetDataBrowserItemCount(browser_, kDataBrowserNoItem, false, kDataBrowserItemAnyState, &n);
    EXPECT_EQ(n, 4u);

    const DataBrowserItemID selected[] = {3};
    SetDataBrowserSelectedItems(browser_, 1, selected, kDataBrowserItemsAssign);
    GetDataBrowserItemCount(browser_, kDataBrowserNoItem, false, kDataBrowserItemIsSelected, &n);
    EXPECT_EQ(n, 1u);
    recorder_.notes.clear();

    // Removing a selected item drops it from the selection; an unknown one is reported.
    const DataBrowserItemID gone[] = {3, 9};
    // Item 3 is removed even though 9 is unknown, and its removal is notified before the selection
    // change it causes.
    EXPECT_EQ(RemoveDataBrowserItems(browser_, kDataBrowserNoItem, 2, gone, 0),
              errDataBrowserItemNotFound);
    EXPECT_EQ(recorder_.notes,
              (std::vector<Note>{{3, kDataBrowserItemRemoved},
                                 {kDataBrowserNoItem, kDataBrowserSelectionSetChanged}}));
    GetDataBrowserItemCount(browser_, kDataBrowserNoItem, false, kDataBrowserItemIsSelected, &n);
    EXPECT_EQ(n, 0u);
    DataBrowserItemState state = 1;
    // A removed item has no state to read.
    EXPECT_EQ(GetDataBrowserItemState(browser_, 3, &state), errDataBrowserItemNotFound);

    // numItems 0 removes every item.
    EXPECT_EQ(RemoveDataBrowserItems(browser_, kDataBrowserNoItem, 0, nullptr, 0), noErr);
    GetDataBrowserItemCount(browser_, kDataBrowserNoItem, false, kDataBrowserItemAnyState, &n);
    EXPECT_EQ(n, 0u);
    // With every item gone there is no item 1 to add under.
    EXPECT_EQ(AddDataBrowserItems(browser_, 1, 1, nullptr, 0), errDataBrowserItemNotFound);
}

TEST_F(DataBrowserTest, SelectionOperations) {
    struct Case {
        const char* name;
        DataBrowserSetOption op;
        std::vector<DataBrowserItemID> items;
        std::vector<DataBrowserItemID> expected;
    };
    // Each case starts from {1, 2} selected. Toggle turns 2 off and 3 on, giving {1, 3}. Remove
    // drops 1 and ignores 4, which was not selected. An assign that names the unknown 7 keeps only
    // 4.
    const Case cases[] = {
        {"add", kDataBrowserItemsAdd, {3}, {1, 2, 3}},
        {"assign", kDataBrowserItemsAssign, {3}, {3}},
        {"assign nothing", kDataBrowserItemsAssign, {}, {}},
        {"toggle", kDataBrowserItemsToggle, {2, 3}, {1, 3}},
        {"remove", kDataBrowserItemsRemove, {1, 4}, {2}},
        {"unknown items are ignored", kDataBrowserItemsAssign, {7, 4}, {4}},
    };
    addItems({1, 2, 3, 4});
    const std::vector<DataBrowserItemID> all{1, 2, 3, 4, 7};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DataBrowserItemID start[] = {1, 2};
        SetDataBrowserSelectedItems(browser_, 2, start, kDataBrowserItemsAssign);
        ASSERT_EQ(SetDataBrowserSelectedItems(browser_, c.items.size(), c.items.data(), c.op),
                  noErr);
        EXPECT_EQ(selection(browser_, all), c.expected);
    }
    // 9 is not a set option, so the call returns paramErr.
    EXPECT_EQ(SetDataBrowserSelectedItems(browser_, 0, nullptr, 9), paramErr);
}

TEST_F(DataBrowserTest, SelectionNotifiesDeselectedThenSelectedThenTheSet) {
    addItems({1, 2, 3});
    const DataBrowserItemID first[] = {1, 2};
    SetDataBrowserSelectedItems(browser_, 2, first, kDataBrowserItemsAssign);
    recorder_.notes.clear();
    const DataBrowserItemID next[] = {3, 2};
    // Going from {1, 2} to {3, 2}, only the changes are notified: 1 deselected before 3 selected.
    // Item 2, selected before and after, gets no note, and the set change comes once, last.
    SetDataBrowserSelectedItems(browser_, 2, next, kDataBrowserItemsAssign);
    EXPECT_EQ(recorder_.notes,
              (std::vector<Note>{{1, kDataBrowserItemDeselected},
                                 {3, kDataBrowserItemSelected},
                                 {kDataBrowserNoItem, kDataBrowserSelectionSetChanged}}));
    // The same selection again changes nothing and tells nothing.
    recorder_.notes.clear();
    SetDataBrowserSelectedItems(browser_, 2, next, kDataBrowserItemsAssign);
    EXPECT_TRUE(recorder_.notes.empty());
}

TEST_F(DataBrowserTest, TheAnchorFollowsDisplayOrder) {
    // first and last start at 9 so the checks show the call writes kDataBrowserNoItem when nothing
    // is selected.
    DataBrowserItemID first = 9, last = 9;
    ASSERT_EQ(GetDataBrowserSelectionAnchor(browser_, &first, &last), noErr);
    EXPECT_EQ(first, kDataBrowserNoItem);
    EXPECT_EQ(last, kDataBrowserNoItem);

    // With the compare callback the default row comes first, whatever the order of adding.
    DataBrowserCallbacks callbacks;
    InitDataBrowserCallbacks(&callbacks);
    callbacks.u.v1.itemDataCallback = itemData;
    callbacks.u.v1.itemCompareCallback = NewDataBrowserItemCompareUPP(compare);
    SetDataBrowserCallbacks(browser_, &callbacks);
    // The rows follow the compare callback, not the order of adding.
    addItems({3, 1, kDefaultRow, 2});
    const DataBrowserItemID shown[] = {kDefaultRow, 1, 2, 3};
    for (ItemCount row = 0; row < 4; ++row) {
        DataBrowserItemID item = 0;
        // Rows are numbered from 0; row 4 is past the four items.
        ASSERT_EQ(_GetDataBrowserItemAtRow(browser_, row, &item), noErr);
        EXPECT_EQ(item, shown[row]) << row;
    }
    DataBrowserItemID item = 0;
    EXPECT_EQ(_GetDataBrowserItemAtRow(browser_, 4, &item), errDataBrowserItemNotFound);

    // The anchor's first and last are the first and last selected rows in display order, not in
    // the order given.
    const DataBrowserItemID picked[] = {3, kDefaultRow, 2};
    SetDataBrowserSelectedItems(browser_, 3, picked, kDataBrowserItemsAssign);
    GetDataBrowserSelectionAnchor(browser_, &first, &last);
    EXPECT_EQ(first, kDefaultRow);
    EXPECT_EQ(last, 3u);
}

TEST_F(DataBrowserTest, ClicksSelectAsTheFlagsSay) {
    struct Case {
        const char* name;
        DataBrowserSelectionFlags flags;
        EventModifiers modifiers;
        DataBrowserItemID clicked;
        std::vector<DataBrowserItemID> expected; // selected before: 1
    };
    // The four flags together make 15, the value read back at the end.
    const DataBrowserSelectionFlags kSingle = kDataBrowserDragSelect | kDataBrowserSelectOnlyOne |
                                              kDataBrowserResetSelection |
                                              kDataBrowserCmdTogglesSelection; // 15
    // Each click starts with item 1 selected. Shift extends the selection unless
    // kDataBrowserSelectOnlyOne is set. With kDataBrowserCmdTogglesSelection, command toggles the
    // clicked item, so clicking the selected 1 leaves nothing selected; without that flag, command
    // acts as a plain click and replaces the selection.
    const Case cases[] = {
        {"plain click replaces", 0, 0, 2, {2}},
        {"shift click extends", 0, shiftKey, 2, {1, 2}},
        {"shift click with only one replaces", kSingle, shiftKey, 2, {2}},
        {"always extend", kDataBrowserAlwaysExtendSelection, 0, 3, {1, 3}},
        {"command click toggles off", kSingle, cmdKey, 1, {}},
        {"command click toggles on", kDataBrowserCmdTogglesSelection, cmdKey, 3, {1, 3}},
        {"command click without the flag replaces", 0, cmdKey, 3, {3}},
    };
    addItems({1, 2, 3});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DataBrowserItemID one[] = {1};
        SetDataBrowserSelectedItems(browser_, 1, one, kDataBrowserItemsAssign);
        SetDataBrowserSelectionFlags(browser_, c.flags);
        // The value after the property is the click count, 1 here, followed by the modifier keys.
        ASSERT_EQ(_ClickDataBrowserItem(browser_, c.clicked, kName, 1, c.modifiers), noErr);
        EXPECT_EQ(selection(browser_, {1, 2, 3}), c.expected);
    }
    DataBrowserSelectionFlags flags = 0;
    SetDataBrowserSelectionFlags(browser_, kSingle);
    GetDataBrowserSelectionFlags(browser_, &flags);
    EXPECT_EQ(flags, 15u);
}

TEST_F(DataBrowserTest, ADoubleClickSelectsThenNotifies) {
    addItems({1, 2});
    // A click count of 2 selects item 2 and notifies just as a single click would, then adds the
    // double-click note last.
    ASSERT_EQ(_ClickDataBrowserItem(browser_, 2, kAddress, 2, 0), noErr);
    EXPECT_EQ(recorder_.notes,
              (std::vector<Note>{{2, kDataBrowserItemSelected},
                                 {kDataBrowserNoItem, kDataBrowserSelectionSetChanged},
                                 {2, kDataBrowserItemDoubleClicked}}));
    // An unknown item (5) or an unknown column (4242) is refused before anything is selected.
    EXPECT_EQ(_ClickDataBrowserItem(browser_, 5, kAddress, 2, 0), errDataBrowserItemNotFound);
    EXPECT_EQ(_ClickDataBrowserItem(browser_, 1, 4242, 2, 0), errDataBrowserPropertyNotFound);

    // A browser the user cannot reach takes no clicks.
    recorder_.notes.clear();
    DisableControl(browser_);
    // A disabled or hidden browser returns noErr but selects and notifies nothing.
    EXPECT_EQ(_ClickDataBrowserItem(browser_, 1, kName, 2, 0), noErr);
    EXPECT_TRUE(recorder_.notes.empty());
    EnableControl(browser_);
    HideControl(browser_);
    EXPECT_EQ(_ClickDataBrowserItem(browser_, 1, kName, 2, 0), noErr);
    EXPECT_TRUE(recorder_.notes.empty());
}

TEST_F(DataBrowserTest, CustomCellsAskHitTestAndTracking) {
    struct Case {
        const char* name;
        DataBrowserItemID refuseHit;
        DataBrowserTrackingResult tracking;
        bool selected;
        bool doubleClicked;
    };
    // A click on item 2's custom cell selects and double-clicks only when hitTest accepts the row
    // and tracking answers kDataBrowserContentHit. A refused hit, kDataBrowserNothingHit or
    // kDataBrowserStopTracking leaves the item unselected with no double-click note.
    const Case cases[] = {
        {"content hit", kDataBrowserNoItem, kDataBrowserContentHit, true, true},
        {"hit test refuses the row", 2, kDataBrowserContentHit, false, false},
        {"tracking hits nothing", kDataBrowserNoItem, kDataBrowserNothingHit, false, false},
        {"tracking stops", kDataBrowserNoItem, kDataBrowserStopTracking, false, false},
    };
    useCustomColumn();
    addItems({1, 2});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with nothing selected and no notes.
        SetDataBrowserSelectedItems(browser_, 0, nullptr, kDataBrowserItemsAssign);
        recorder_.notes.clear();
        recorder_.refuseHit = c.refuseHit;
        recorder_.tracking = c.tracking;
        ASSERT_EQ(_ClickDataBrowserItem(browser_, 2, kRange, 2, 0), noErr);
        EXPECT_EQ(IsDataBrowserItemSelected(browser_, 2), c.selected);
        bool doubled = !recorder_.notes.empty() &&
                       recorder_.notes.back() == Note{2, kDataBrowserItemDoubleClicked};
        EXPECT_EQ(doubled, c.doubleClicked);
    }
    // A text column of the same browser takes the click without the custom callbacks.
    recorder_.refuseHit = 2;
    // The name column is a text column, so hitTest is not asked and the click selects item 2
    // although refuseHit names it.
    _ClickDataBrowserItem(browser_, 2, kName, 1, 0);
    EXPECT_TRUE(IsDataBrowserItemSelected(browser_, 2));
}

TEST_F(DataBrowserTest, ADoubleClickMayDisposeOfTheWindow) {
    addItems({1});
    WindowRef other = nullptr;
    Rect bounds{0, 0, 200, 400};
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowNoAttributes, &bounds, &other), noErr);
    ControlRef browser = nullptr;
    ASSERT_EQ(CreateDataBrowserControl(other, &bounds, kDataBrowserListView, &browser), noErr);
    auto name = column(kName, kDataBrowserTextType, CFSTR("Name"), 100, 200);
    AddDataBrowserListViewColumn(browser, &name, kDataBrowserListViewAppendColumn);
    // This second browser shares recorder_ with the fixture's, so its notes land in the same list.
    SetControlReference(browser, &recorder_);
    DataBrowserCallbacks callbacks;
    InitDataBrowserCallbacks(&callbacks);
    callbacks.u.v1.itemNotificationCallback = notification;
    SetDataBrowserCallbacks(browser, &callbacks);
    AddDataBrowserItems(browser, kDataBrowserNoItem, 1, nullptr, 0);
    recorder_.notes.clear();
    // Disposes of the window, and the browser in it, from inside the selected notification.
    recorder_.onNote = [&](ControlRef, DataBrowserItemID, DataBrowserItemNotification message) {
        if (message == kDataBrowserItemSelected) {
            DisposeWindow(other);
        }
    };
    EXPECT_EQ(_ClickDataBrowserItem(browser, 1, kName, 2, 0), noErr);
    // The click stops after the note whose handler disposed of the browser: no selection-set or
    // double-click note follows, and the call still returns noErr.
    EXPECT_EQ(recorder_.notes, (std::vector<Note>{{1, kDataBrowserItemSelected}}));
    // The browser went with its window, so its reference is no longer a control.
    EXPECT_EQ(AddDataBrowserItems(browser, kDataBrowserNoItem, 1, nullptr, 0),
              errInvalidControlRef);
}

TEST_F(DataBrowserTest, ItemDataComesFromTheCallback) {
    addItems({1});
    // The cells are filled after the item was added, and the reads below still return them.
    recorder_.cells[{1, kName}] = "Office";
    recorder_.cells[{1, kAddress}] = "10.0.0.7";
    struct Case {
        DataBrowserPropertyID property;
        OSStatus status;
        const char* text;
    };
    for (Case c : {Case{kName, noErr, "Office"}, Case{kAddress, noErr, "10.0.0.7"},
                   Case{3000, errDataBrowserPropertyNotSupported, "(null)"}}) {
        SCOPED_TRACE(c.property);
        CFStringRef s = nullptr;
        // The missing cell's error from itemData comes back from the copy call, and s may stay
        // null, hence the guard before CFRelease.
        EXPECT_EQ(_CopyDataBrowserItemText(browser_, 1, c.property, &s), c.status);
        EXPECT_EQ(text(s), c.text);
        if (s != nullptr) {
            CFRelease(s);
        }
    }
}

TEST_F(DataBrowserTest, OtherControlsAndDisposedOnesAreRefused) {
    ControlRef button = nullptr;
    Rect r{0, 0, 20, 80};
    CreatePushButtonControl(window_, &r, cf("OK").get(), &button);
    ItemCount n = 0;
    // A push button is a control but not a browser, so data-browser calls on it return
    // errDataBrowserNotConfigured.
    EXPECT_EQ(AddDataBrowserItems(button, kDataBrowserNoItem, 1, nullptr, 0),
              errDataBrowserNotConfigured);
    EXPECT_EQ(GetDataBrowserItemCount(button, kDataBrowserNoItem, false, 0, &n),
              errDataBrowserNotConfigured);
    EXPECT_FALSE(IsDataBrowserItemSelected(button, 1));
    DisposeControl(button);
    // Once disposed of, the same reference is refused as a control.
    EXPECT_EQ(SetDataBrowserSelectionFlags(button, 0), errInvalidControlRef);
    // A view style other than the list view is refused.
    EXPECT_EQ(CreateDataBrowserControl(window_, &r, fourCC("clmv"), &button), paramErr);
}

TEST_F(DataBrowserTest, TextColumnsDrawHeadersCellsAndTheSelection) {
    addItems({1, 2});
    recorder_.cells[{1, kName}] = "Office";
    recorder_.cells[{2, kName}] = "A printer with a very long service name";
    recorder_.cells[{2, kAddress}] = "10.0.0.8";
    const DataBrowserItemID selected[] = {2};
    SetDataBrowserSelectedItems(browser_, 1, selected, kDataBrowserItemsAssign);
    // Drops earlier drawing so the list read below holds only what Draw1Control draws.
    drawn();

    struct Expected {
        qd::Op op;
        Rect rect;
        const char* text;
        SInt16 brush;
    };
    const SInt16 row0 = 20 + kDataBrowserHeaderHeight;
    const SInt16 row1 = row0 + kDataBrowserRowHeight;
    // Cell text is the views font (12 points: 6 pixels a unit), cut to the width less 4.
    const Expected expected[] = {
        {qd::Op::text, {20, 10, row0, 110}, "Name", kThemeBrushBlack},
        {qd::Op::text, {20, 110, row0, 190}, "Address", kThemeBrushBlack},
        {qd::Op::text, {row0, 12, row1, 108}, "Office", kThemeBrushBlack},
        {qd::Op::paintRect,
         {row1, 10, row1 + kDataBrowserRowHeight, 110},
         "",
         kThemeBrushPrimaryHighlightColor},
        {qd::Op::text,
         {row1, 12, row1 + kDataBrowserRowHeight, 108},
         "A printer with \u2026",
         kThemeBrushBlack},
        {qd::Op::paintRect,
         {row1, 110, row1 + kDataBrowserRowHeight, 190},
         "",
         kThemeBrushPrimaryHighlightColor},
        {qd::Op::text,
         {row1, 112, row1 + kDataBrowserRowHeight, 188},
         "10.0.0.8",
         kThemeBrushBlack},
    };
    // Headers span the full column widths; cell text is inset 2 on each side, x 12 to 108 in the
    // name column. 100 - 4 = 96 holds 16 units of 6, so the long name keeps 15 units plus the
    // ellipsis. The selected row paints each cell over the full column width before its text. Item
    // 1 has no address text, so nothing is drawn there.
    Draw1Control(browser_);
    auto items = drawn();
    ASSERT_EQ(items.size(), std::size(expected));
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i].op, expected[i].op);
        EXPECT_TRUE(sameRect(items[i].rect, expected[i].rect));
        EXPECT_EQ(items[i].text, expected[i].text);
        EXPECT_EQ(items[i].themeBrush, expected[i].brush);
    }

    // An inactive browser shows its selection in the secondary highlight.
    DeactivateControl(browser_);
    EXPECT_FALSE(IsControlActive(browser_));
    Draw1Control(browser_);
    items = drawn();
    ASSERT_EQ(items.size(), std::size(expected));
    // Item 3 is the first selected paint, and its brush switches to the secondary highlight while
    // the browser is inactive.
    EXPECT_EQ(items[3].themeBrush, kThemeBrushSecondaryHighlightColor);
    ActivateControl(browser_);
    EXPECT_TRUE(IsControlActive(browser_));
}

TEST_F(DataBrowserTest, CustomCellsAreDrawnByTheCallbackIntoTheDisplayList) {
    useCustomColumn();
    DataBrowserCallbacks callbacks;
    InitDataBrowserCallbacks(&callbacks);
    callbacks.u.v1.itemDataCallback = itemData;
    callbacks.u.v1.itemCompareCallback = compare;
    SetDataBrowserCallbacks(browser_, &callbacks);
    // Five rows: the browser has room for four below its header.
    addItems({1, 2, kDefaultRow, 3, 4});
    // The compare puts kDefaultRow first, so the four visible rows are kDefaultRow, 1, 2 and 3,
    // and item 4 falls below them. Item 3 has no range text.
    recorder_.cells[{kDefaultRow, kRange}] = "Body";
    recorder_.cells[{1, kRange}] = "1-5";
    recorder_.cells[{2, kRange}] = "7";
    const DataBrowserItemID selected[] = {2};
    SetDataBrowserSelectedItems(browser_, 1, selected, kDataBrowserItemsAssign);
    drawn();

    Draw1Control(browser_);
    const SInt16 top = 20 + kDataBrowserHeaderHeight;
    // Each custom cell spans the custom column's x 10 to 100, and the rows follow one another 18
    // apart in display order.
    const std::pair<DataBrowserItemID, Rect> cells[] = {
        {kDefaultRow, {top, 10, SInt16(top + 18), 100}},
        {1, {SInt16(top + 18), 10, SInt16(top + 36), 100}},
        {2, {SInt16(top + 36), 10, SInt16(top + 54), 100}},
        {3, {SInt16(top + 54), 10, SInt16(top + 72), 100}},
    };
    ASSERT_EQ(recorder_.drawn.size(), std::size(cells));
    for (size_t i = 0; i < std::size(cells); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(recorder_.drawn[i].first, cells[i].first);
        EXPECT_TRUE(sameRect(recorder_.drawn[i].second, cells[i].second));
        // Only item 2, the selected one, is drawn with kDataBrowserItemIsSelected.
        EXPECT_EQ(recorder_.drawnStates[i],
                  cells[i].first == 2 ? kDataBrowserItemIsSelected : kDataBrowserItemNoState);
        Rect r{};
        // The cell rect the browser reports matches the rect it passed to drawItem.
        ASSERT_EQ(_GetDataBrowserCellRect(browser_, cells[i].first, kRange, &r), noErr);
        EXPECT_TRUE(sameRect(r, cells[i].second));
    }
    // What the callback drew is in the window's display list, in the window's coordinates.
    auto items = drawn();
    std::vector<std::string> texts;
    bool painted = false;
    for (const qd::DisplayItem& item : items) {
        // Left 10 picks the custom column's text: its header, then the callback's cell text, which
        // has no inset. Item 3 has no cell, so it adds nothing.
        if (item.op == qd::Op::text && item.rect.left == 10) {
            texts.push_back(item.text);
        }
        // The paint on item 2's cell must use the primary highlight brush that drawItem chooses
        // for a selected state.
        if (item.op == qd::Op::paintRect && sameRect(item.rect, cells[2].second)) {
            painted = item.themeBrush == kThemeBrushPrimaryHighlightColor;
        }
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"Page Range", "Body", "1-5", "7"}));
    EXPECT_TRUE(painted);

    // Updating one row redraws only its cells.
    recorder_.drawn.clear();
    recorder_.cells[{1, kRange}] = "1-6";
    const DataBrowserItemID one[] = {1};
    // Item 1's text was changed in cells; updating only item 1 calls drawItem again for that one
    // custom cell and no other.
    ASSERT_EQ(
        UpdateDataBrowserItems(browser_, kDataBrowserNoItem, 1, one, 0, kDataBrowserItemNoProperty),
        noErr);
    ASSERT_EQ(recorder_.drawn.size(), 1u);
    EXPECT_EQ(recorder_.drawn[0].first, 1u);
    items = drawn();
    ASSERT_FALSE(items.empty());
    // Item 1 is not selected, so the update draws no paint before its text and the new text comes
    // first.
    EXPECT_EQ(items.front().text, "1-6");
    // A hidden browser draws nothing.
    HideControl(browser_);
    Draw1Control(browser_);
    EXPECT_TRUE(drawn().empty());
}
